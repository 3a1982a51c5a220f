#pragma once
// Durations for QML: Motion.scaled(350) is 350 ms in the application and
// what the timing hook makes of it in tests, so that animations and timers
// of the screens never make a test wait for their nominal length.

#include "core/timing.h"

#include <QObject>
#include <QtQml/qqml.h>

class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE int scaled(int nominalMs) const
    {
        return int(Timing::scaled(std::chrono::milliseconds(nominalMs)).count());
    }
};
