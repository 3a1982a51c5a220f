// Every record's strict read (fromJson of each model), over the JSON of the
// fuzzer's bytes as the daemon would send it. A record refuses what it cannot
// read with ReplyShape::Error (a chat message with ChatMessage::FormatError):
// any other exception would escape the holders' handlers. A record that
// writes itself back must read its own writing, to the same writing.

#include "fuzz_support.h"

#include "core/json.h"
#include "core/models/business_procedure.h"
#include "core/models/chat_message.h"
#include "core/models/coffre_document.h"
#include "core/models/crm_contact.h"
#include "core/models/crm_interaction.h"
#include "core/models/devis_document.h"
#include "core/models/devis_ligne.h"
#include "core/models/devis_template.h"
#include "core/models/reply_shape.h"
#include "core/models/sandbox_file.h"
#include "core/models/scheduled_task.h"
#include "core/models/tresorerie_entry.h"

#include <cstdlib>

namespace {

// What a record wrote must read back, to the same writing.
template <class Read, class Write>
void readBack(const Json& value, Read read, Write write)
{
    const Json written = write(read(value));
    bool same = false;
    try {
        same = write(read(written)) == written;
    } catch (...) {
    }
    if (!same)
        std::abort();
}

template <class Record>
void readBack(const Json& value)
{
    readBack(value, [](const Json& v) { return Record::fromJson(v); },
             [](const Record& r) { return r.toJson(); });
}

void readLignes(const Json& value)
{
    readBack(value, [](const Json& v) { return DevisLignes::fromJson(v); },
             [](const QList<DevisLigne>& l) { return DevisLignes::toJson(l); });
}

void read(unsigned record, const Json& value)
{
    switch (record) {
    case 0: BusinessProcedure::fromJson(value); break;
    case 1: readBack<ChatMessage>(value); break;
    case 2: CoffreDocument::fromJson(value); break;
    case 3: CrmContact::fromJson(value); break;
    case 4: CrmInteraction::fromJson(value); break;
    case 5: readBack<DevisDocument>(value); break;
    case 6: readBack<DevisLigne>(value); break;
    case 7: readLignes(value); break;
    case 8: readBack<DevisTemplate>(value); break;
    case 9: SandboxFile::fromJson(value); break;
    case 10: ScheduledTask::fromJson(value); break;
    case 11: readBack<TresorerieEntry>(value); break;
    case 12: TresorerieStats::fromJson(value); break;
    }
}
constexpr unsigned kRecords = 13;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const unsigned record = FuzzSupport::choose(data, size, kRecords);
    Json value;
    try {
        value = JsonUtil::parse(FuzzSupport::view(data, size));
    } catch (const JsonUtil::ParseError&) {
        return 0;
    }
    try {
        read(record, value);
    } catch (const ReplyShape::Error&) {
    } catch (const ChatMessage::FormatError&) {
        if (record != 1)
            throw;
    }
    return 0;
}
