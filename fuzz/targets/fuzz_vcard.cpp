// Vcard::parseVcf: an address-book file the user picked, into import candidates.

#include "fuzz_support.h"

#include "core/services/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const QList<ImportCandidate> candidates = Vcard::parseVcf(FuzzSupport::text(data, size));
    for (const ImportCandidate& c : candidates)
        c.displayName();
    return 0;
}
