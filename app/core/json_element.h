#pragma once
// Outside JSON as read, named without simdjson's large header: a parsed
// text (JsonUtil::Document) and one of its values (JsonElement, simdjson's
// DOM element), which the records' readers take by const reference. What
// reads them is in core/json_document.h.

#include <QByteArray>

#include <memory>
#include <string_view>

namespace simdjson::dom {
class document;
class element;
} // namespace simdjson::dom

using JsonElement = simdjson::dom::element;

namespace JsonUtil {

// simdjson's DOM of one outside text, whose values are read on demand.
class Document {
public:
    // An empty document: its root is null.
    Document();
    ~Document();
    Document(Document&& other) noexcept;
    Document& operator=(Document&& other) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Throws JsonUtil::ParseError (core/json.h).
    static Document parse(std::string_view utf8);
    static Document parse(const QByteArray& utf8)
    {
        return parse(std::string_view(utf8.constData(), size_t(utf8.size())));
    }

    bool isEmpty() const { return !m_dom; }
    // Its values stay valid while the document lives, moved or not.
    JsonElement root() const;

private:
    std::unique_ptr<simdjson::dom::document> m_dom;
};

} // namespace JsonUtil
