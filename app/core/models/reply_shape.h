#pragma once
// Strict reads of a daemon reply map. A member that is absent or null takes
// its default; a member of another type throws ReplyShape::Error, which a
// holder treats as a failed step of its own (logged, failure values), never
// as something that may escape a task nobody awaits.

#include "core/json.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <stdexcept>

namespace ReplyShape {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reply's "result"; absent or null counts as an empty object.
const Json& result(const Json& reply);

// A text member; absent or null gives `fallback`.
QString text(const Json& object, const char* key, const QString& fallback = {});
// A text member that must be there: absent or null throws too.
QString requiredText(const Json& object, const char* key);
// A whole number that fits 64 bits; absent or null gives none. A fraction
// (1.5, and 1.0 too) or a number out of range throws.
std::optional<qint64> integer(const Json& object, const char* key);
// A boolean member; absent or null gives `fallback`.
bool boolean(const Json& object, const char* key, bool fallback = false);
// A list member; absent or null gives an empty list.
const Json& list(const Json& object, const char* key);

// A value taken as text: a text as it is, any other value in its JSON form.
QString asText(const Json& value);
// Each element of a list taken as text: texts as they are, other values in
// their JSON form (the number 1 gives "1").
QStringList elementsAsText(const Json& list);
// Each element must be an object; copied with its keys as texts.
QVariantList objects(const Json& list);

} // namespace ReplyShape
