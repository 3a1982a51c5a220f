/*
 * Converts a QVariant to Json by its metatype id, calling itself for each list element and map
 * entry.
 */
#include "json_variant.h"

#include <QVariantList>
#include <QVariantMap>
#include <cmath>

Json JsonVariant::fromVariant(const QVariant& value)
{
    // Tested before the type, so that a null variant becomes JSON null and not the false, zero or
    // empty text its type would convert to.
    if (!value.isValid() || value.isNull())
        return Json();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // The cast decides the Json kind: signed here, unsigned for the group below.
        return qint64(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return quint64(value.toULongLong());
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // JSON has no NaN or infinity, so both become null.
        return std::isfinite(d) ? Json(d) : Json();
    }
    case QMetaType::QString:
        return toStd(value.toString());
    case QMetaType::QVariantMap: {
        Json out = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out[toStd(it.key())] = fromVariant(it.value());
        return out;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json out = Json::array();
        for (const QVariant& element : value.toList())
            out.push_back(fromVariant(element));
        return out;
    }
    default:
        return toStd(value.toString());
    }
}
