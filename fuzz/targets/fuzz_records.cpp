// Every record's strict read (fromJson of each model), over the JSON of the
// fuzzer's bytes as the daemon would send it. A record refuses what it cannot
// read with ReplyShape::Error (a chat message with ChatMessage::FormatError):
// any other exception would escape the holders' handlers. A record that
// writes itself back must read its own writing, to the same writing.
//
// A record read straight from the reply's document (fromElement) is the
// record read from its tree (fromJson), or the same refusal, to the text.

#include "fuzz_support.h"

#include "core/json.h"
#include "core/json_document.h"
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
#include <optional>
#include <string>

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

// A read's record, or the text of its refusal.
template <class Record>
struct Outcome {
    std::optional<Record> record;
    std::string refusal;
    bool operator==(const Outcome&) const = default;
};

template <class Record, class Read, class Value>
Outcome<Record> attempt(Read read, const Value& value)
{
    try {
        return {read(value), {}};
    } catch (const ReplyShape::Error& e) {
        return {std::nullopt, e.what()};
    }
}

// `tree` is absent when the tree of the text was refused as too deep
// (simdjson's depth does not count an empty innermost container): a member
// kept as a tree may then be refused the same way, with a ParseError.
template <class Record, class FromJson, class FromElement>
void bothPaths(const Json* tree, const JsonElement& element, FromJson fromJson,
               FromElement fromElement)
{
    Outcome<Record> direct;
    try {
        direct = attempt<Record>(fromElement, element);
    } catch (const JsonUtil::ParseError&) {
        if (tree)
            throw;
        return;
    }
    if (tree && !(attempt<Record>(fromJson, *tree) == direct))
        std::abort();
}

template <class Record>
void bothPaths(const Json* tree, const JsonElement& element)
{
    bothPaths<Record>(tree, element, [](const Json& v) { return Record::fromJson(v); },
                      [](const JsonElement& e) { return Record::fromElement(e); });
}

void readTree(unsigned record, const Json& value)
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

// The records that are also read straight from a document.
void readElement(unsigned record, const Json* tree, const JsonElement& element)
{
    switch (record) {
    case 2: bothPaths<CoffreDocument>(tree, element); break;
    case 3: bothPaths<CrmContact>(tree, element); break;
    case 4: bothPaths<CrmInteraction>(tree, element); break;
    case 5: bothPaths<DevisDocument>(tree, element); break;
    case 6: bothPaths<DevisLigne>(tree, element); break;
    case 7:
        bothPaths<QList<DevisLigne>>(
            tree, element, [](const Json& v) { return DevisLignes::fromJson(v); },
            [](const JsonElement& e) { return DevisLignes::fromElement(e); });
        break;
    case 11: bothPaths<TresorerieEntry>(tree, element); break;
    case 12: bothPaths<TresorerieStats>(tree, element); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const unsigned record = FuzzSupport::choose(data, size, kRecords);
    const std::string_view text = FuzzSupport::view(data, size);
    JsonUtil::Document document;
    try {
        document = JsonUtil::Document::parse(text);
    } catch (const JsonUtil::ParseError&) {
        return 0;
    }
    std::optional<Json> value;
    try {
        value = JsonUtil::parse(text);
    } catch (const JsonUtil::ParseError&) {
    }
    readElement(record, value ? &*value : nullptr, document.root());
    if (!value)
        return 0;
    try {
        readTree(record, *value);
    } catch (const ReplyShape::Error&) {
    } catch (const ChatMessage::FormatError&) {
        if (record != 1)
            throw;
    }
    return 0;
}
