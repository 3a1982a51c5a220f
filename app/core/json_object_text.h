#pragma once
// A JSON object that a record keeps as it came but seldom reads (a
// contact's free-form "extra"), held as its compact text: the tree is built
// only when asked for, so that reading a list of thousands of records
// builds and frees no tree for each. Two are equal when their trees are
// (the same object written by two writers may differ in its digits).

#include "core/json.h"
#include "core/json_element.h"

#include <string>

class JsonObjectText {
public:
    // The empty object.
    JsonObjectText() = default;
    // `object` must be a JSON object.
    static JsonObjectText of(const Json& object);
    static JsonObjectText of(const JsonElement& object);

    bool isEmpty() const { return m_text.empty(); }
    Json tree() const;

    bool operator==(const JsonObjectText& other) const;

private:
    explicit JsonObjectText(std::string text);
    std::string m_text; // compact; empty for {}
};
