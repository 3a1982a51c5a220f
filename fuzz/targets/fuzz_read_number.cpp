// Formats::readNumber: what a person typed (or pasted) into a number field.

#include "fuzz_support.h"

#include "core/services/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    Formats::readNumber(FuzzSupport::text(data, size));
    return 0;
}
