// The schedule strings of scheduled tasks ("daily@08:30", "days:lundi@9:00",
// "interval:15" ...), as the daemon sends them; what is read is written back.

#include "fuzz_support.h"

#include "core/models/schedule_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const ParsedSchedule parsed = Schedule::_parseScheduleString(FuzzSupport::text(data, size));
    Schedule::_parseScheduleString(Schedule::write(parsed));
    return 0;
}
