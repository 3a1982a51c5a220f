// Jwt::payload: the claims of an identity token as the service handed it.

#include "fuzz_support.h"

#include "core/platform/jwt.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const std::optional<Json> payload = Jwt::payload(FuzzSupport::text(data, size));
    if (payload && !payload->is_object())
        std::abort();
    return 0;
}
