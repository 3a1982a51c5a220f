// CrmCsv::parseLinkedinCsv: a social network's export of connections (a CSV
// file under a preamble), into import candidates.

#include "fuzz_support.h"

#include "core/services/crm_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const QList<ImportCandidate> candidates = CrmCsv::parseLinkedinCsv(FuzzSupport::text(data, size));
    for (const ImportCandidate& c : candidates)
        c.displayName();
    return 0;
}
