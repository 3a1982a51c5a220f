#pragma once
// Json values compared (and shown on failure) as compact text, so key order
// counts. (QCOMPARE on Json itself trips over its implicit conversions.)

#include "core/json.h"

#include <QTest>

// A JSON fixture written with single quotes ("{'id':'t1'}") for readability.
inline Json quotedJson(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

#define QCOMPARE_JSON(actual, expected) QCOMPARE(JsonUtil::dump(actual), JsonUtil::dump(expected))
