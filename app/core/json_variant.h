#pragma once
// QVariant (what QML hands to C++) to Json: maps, lists, texts, numbers,
// booleans and null/undefined. A QVariantMap comes in key order (QML's
// objects lose theirs on the way); integers stay integers and other numbers
// floating-point. Any other value is written as its text form.

#include "core/json.h"

#include <QVariant>

namespace JsonVariant {

Json fromVariant(const QVariant& value);

} // namespace JsonVariant
