#include "json_document.h"

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace dom = simdjson::dom;

namespace {

// Buffers grown past this for a large text are kept while large texts keep
// coming (a list is read again after every save and every finished tool),
// and given back once a small text comes kLargeKeptFor after the last large
// one: the link's pings see to that on the GUI thread, and a worker's
// parser goes with its thread when the pool ends it.
constexpr size_t kKeptCapacity = 256 * 1024;
constexpr std::chrono::seconds kLargeKeptFor{10};
// simdjson refuses a text whose nesting reaches its max depth.
constexpr size_t kSimdjsonDepth = size_t(JsonLimits::kMaxDepth) + 1;
// Objects up to this size look for a repeated key by comparing keys
// pairwise, larger ones through a hash set.
constexpr size_t kPairwiseKeyCheck = 32;

using Clock = std::chrono::steady_clock;

// One parser per thread (its buffers serve every text).
struct ThreadParser {
    dom::parser parser;
    Clock::time_point lastLarge;
};

ThreadParser& threadParser()
{
    thread_local ThreadParser parser;
    return parser;
}

// One spare document per thread for small texts, so that the frames read and
// dropped one after another reuse it; set once the thread's spare is gone (at
// the thread's end), so that a document freed after it (a static's, at exit)
// is freed, not kept.
thread_local bool t_spareGone = false;

struct Spare {
    std::unique_ptr<dom::document> document;
    ~Spare() { t_spareGone = true; }
};

std::unique_ptr<dom::document>& spareDocument()
{
    thread_local Spare spare;
    return spare.document;
}

// And one for large texts, shared: a large reply is read on a worker and let
// go on the GUI thread. Never destroyed, so that a document freed at exit
// finds it.
struct LargeSpare {
    std::mutex lock;
    std::unique_ptr<dom::document> document;
    Clock::time_point keptAt;
};

LargeSpare& largeSpare()
{
    static LargeSpare* const spare = new LargeSpare;
    return *spare;
}

std::unique_ptr<dom::document> takeLargeSpare()
{
    LargeSpare& spare = largeSpare();
    const std::lock_guard<std::mutex> hold(spare.lock);
    return std::move(spare.document);
}

// The large spare, when it has waited kLargeKeptFor for a large text.
std::unique_ptr<dom::document> takeStaleLargeSpare(Clock::time_point now)
{
    LargeSpare& spare = largeSpare();
    const std::lock_guard<std::mutex> hold(spare.lock);
    if (!spare.document || now - spare.keptAt < kLargeKeptFor)
        return nullptr;
    return std::move(spare.document);
}

void keepLargeSpare(std::unique_ptr<dom::document>& document)
{
    LargeSpare& spare = largeSpare();
    const std::lock_guard<std::mutex> hold(spare.lock);
    if (spare.document && spare.document->capacity() >= document->capacity())
        return;
    std::swap(spare.document, document); // the smaller one is freed by the caller
    spare.keptAt = Clock::now();
}

const char* reasonOf(simdjson::error_code error)
{
    switch (error) {
    case simdjson::EMPTY:
        return "aucune valeur";
    case simdjson::TAPE_ERROR:
    case simdjson::INCOMPLETE_ARRAY_OR_OBJECT:
        return "structure invalide ou texte coupé";
    case simdjson::STRING_ERROR:
        return "chaîne invalide";
    case simdjson::UNCLOSED_STRING:
        return "chaîne non terminée";
    case simdjson::UNESCAPED_CHARS:
        return "caractère de contrôle dans une chaîne";
    case simdjson::UTF8_ERROR:
        return "UTF-8 invalide";
    case simdjson::NUMBER_ERROR:
    case simdjson::NUMBER_OUT_OF_RANGE:
        return "nombre invalide ou hors limites";
    case simdjson::T_ATOM_ERROR:
    case simdjson::F_ATOM_ERROR:
    case simdjson::N_ATOM_ERROR:
        return "valeur attendue";
    case simdjson::MEMALLOC:
        return "mémoire insuffisante";
    default:
        return simdjson::error_message(error);
    }
}

[[noreturn]] void tooDeep()
{
    throw JsonUtil::ParseError("JSON imbriqué sur plus de " +
                               std::to_string(JsonLimits::kMaxDepth) + " niveaux");
}

[[noreturn]] void refuse(simdjson::error_code error)
{
    if (error == simdjson::DEPTH_ERROR)
        tooDeep();
    throw JsonUtil::ParseError(std::string("JSON invalide : ") + reasonOf(error));
}

[[noreturn]] void tooLarge(size_t size)
{
    throw JsonUtil::ParseError("texte JSON de " + std::to_string(size) +
                               " octets, au-delà de la limite de " +
                               std::to_string(JsonLimits::kMaxMessageBytes));
}

dom::document constantDocument(const std::string& text)
{
    dom::parser parser;
    dom::document doc;
    dom::element ignored;
    if (parser.parse_into_document(doc, text).get(ignored) != simdjson::SUCCESS)
        std::abort();
    return doc;
}

const dom::document& nullDocument()
{
    static const dom::document document = constantDocument("null");
    return document;
}

bool hasRepeatedKey(const dom::object& object, size_t size)
{
    if (size <= kPairwiseKeyCheck) {
        std::string_view keys[kPairwiseKeyCheck];
        size_t n = 0;
        for (const dom::key_value_pair member : object) {
            for (size_t i = 0; i < n; ++i)
                if (keys[i] == member.key)
                    return true;
            keys[n++] = member.key;
        }
        return false;
    }
    std::unordered_set<std::string_view> seen;
    seen.reserve(size);
    for (const dom::key_value_pair member : object)
        if (!seen.insert(member.key).second)
            return true;
    return false;
}

Json treeOf(const dom::element& value, int depth);

// `skipped`: a key left out of this object (none when empty).
Json objectToJson(const dom::object& object, int depth, std::string_view skipped = {})
{
    Json out(Json::value_t::object);
    auto& map = out.get_ref<Json::object_t&>();
    const size_t size = object.size();
    map.reserve(size);
    if (!hasRepeatedKey(object, size)) {
        for (const dom::key_value_pair member : object)
            if (skipped.empty() || member.key != skipped)
                map.emplace_back(std::string(member.key), treeOf(member.value, depth));
        return out;
    }
    // A key given twice keeps its first place and takes its last value.
    std::unordered_map<std::string_view, size_t> place;
    std::vector<std::pair<std::string_view, dom::element>> members;
    for (const dom::key_value_pair member : object) {
        const auto [it, fresh] = place.emplace(member.key, members.size());
        if (fresh)
            members.emplace_back(member.key, member.value);
        else
            members[it->second].second = member.value;
    }
    for (const auto& [key, value] : members)
        if (skipped.empty() || key != skipped)
            map.emplace_back(std::string(key), treeOf(value, depth));
    return out;
}

} // namespace

JsonUtil::Document::Document() = default;

JsonElement JsonUtil::Document::root() const
{
    return m_dom ? m_dom->root() : nullDocument().root();
}

JsonUtil::Document::~Document()
{
    if (!m_dom)
        return;
    if (m_dom->capacity() > kKeptCapacity) {
        keepLargeSpare(m_dom);
        return;
    }
    if (t_spareGone)
        return;
    auto& spare = spareDocument();
    if (!spare)
        spare = std::move(m_dom);
}

JsonUtil::Document::Document(Document&& other) noexcept : m_dom(std::move(other.m_dom)) {}

JsonUtil::Document& JsonUtil::Document::operator=(Document&& other) noexcept
{
    if (this != &other) {
        Document gone(std::move(*this));
        m_dom = std::move(other.m_dom);
    }
    return *this;
}

JsonUtil::Document JsonUtil::Document::parse(std::string_view utf8)
{
    if (utf8.size() > size_t(JsonLimits::kMaxMessageBytes))
        tooLarge(utf8.size());
    if (utf8.size() >= 3 && utf8.substr(0, 3) == "\xEF\xBB\xBF")
        utf8.remove_prefix(3);

    ThreadParser& state = threadParser();
    dom::parser& parser = state.parser;
    const Clock::time_point now = Clock::now();
    const bool large = utf8.size() > kKeptCapacity;
    if (large) {
        state.lastLarge = now;
    } else {
        if (parser.capacity() > kKeptCapacity && now - state.lastLarge >= kLargeKeptFor)
            parser = dom::parser(); // its depth is set again below
        const std::unique_ptr<dom::document> stale = takeStaleLargeSpare(now);
    }
    if (parser.max_depth() != kSimdjsonDepth &&
        parser.allocate(dom::MINIMAL_DOCUMENT_CAPACITY, kSimdjsonDepth) != simdjson::SUCCESS)
        refuse(simdjson::MEMALLOC);
    std::unique_ptr<dom::document> dom;
    if (large)
        dom = takeLargeSpare();
    else if (!t_spareGone)
        dom = std::move(spareDocument());
    if (!dom)
        dom = std::make_unique<dom::document>();

    dom::element root;
    const simdjson::error_code error =
        parser.parse_into_document(*dom, utf8.data(), utf8.size()).get(root);
    if (error != simdjson::SUCCESS) {
        Document gone;
        gone.m_dom = std::move(dom); // back to the spare when small
        refuse(error);
    }
    Document document;
    document.m_dom = std::move(dom);
    return document;
}

namespace {

// `depth`: the containers around `value`. simdjson does not count an empty
// innermost container toward its depth setting: the tree's own count is
// exact.
Json treeOf(const dom::element& value, int depth)
{
    switch (value.type()) {
    case dom::element_type::OBJECT:
        if (depth >= JsonLimits::kMaxDepth)
            tooDeep();
        return objectToJson(value.get_object().value_unsafe(), depth + 1);
    case dom::element_type::ARRAY: {
        if (depth >= JsonLimits::kMaxDepth)
            tooDeep();
        const dom::array array = value.get_array().value_unsafe();
        Json out(Json::value_t::array);
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(array.size());
        for (const dom::element item : array)
            items.push_back(treeOf(item, depth + 1));
        return out;
    }
    case dom::element_type::INT64: {
        // nlohmann reads a whole number that is not negative as unsigned.
        const int64_t i = value.get_int64().value_unsafe();
        return i >= 0 ? Json(uint64_t(i)) : Json(i);
    }
    case dom::element_type::UINT64:
        return Json(value.get_uint64().value_unsafe());
    case dom::element_type::DOUBLE:
        return Json(value.get_double().value_unsafe());
    case dom::element_type::STRING:
        return Json(std::string(value.get_string().value_unsafe()));
    case dom::element_type::BOOL:
        return Json(value.get_bool().value_unsafe());
    case dom::element_type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

} // namespace

Json JsonUtil::toJson(const JsonElement& value)
{
    return treeOf(value, 0);
}

Json JsonUtil::toJsonWithout(const JsonElement& object, std::string_view key)
{
    if (!object.is_object())
        return treeOf(object, 0);
    return objectToJson(object.get_object().value_unsafe(), 1, key);
}

const JsonElement& JsonUtil::emptyObjectElement()
{
    static const dom::document document = constantDocument("{}");
    static const dom::element root = document.root();
    return root;
}

const JsonElement& JsonUtil::emptyListElement()
{
    static const dom::document document = constantDocument("[]");
    static const dom::element root = document.root();
    return root;
}

const char* JsonUtil::kindName(const JsonElement& value)
{
    switch (value.type()) {
    case dom::element_type::OBJECT:
        return "object";
    case dom::element_type::ARRAY:
        return "array";
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE:
        return "number";
    case dom::element_type::STRING:
        return "string";
    case dom::element_type::BOOL:
        return "boolean";
    case dom::element_type::NULL_VALUE:
        break;
    }
    return "null";
}
