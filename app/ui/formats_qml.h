#pragma once
// The formats as a QML singleton, `Formats`: the same texts as the C++
// Formats functions ("Formats.moneyPlain(doc.totalTtc)").

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

class FormatsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Formats)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE QString moneyPlain(double euros) const;
    Q_INVOKABLE QString moneyFr(double euros) const;
    Q_INVOKABLE QString numberFr(double x, int decimals = 2) const;
    Q_INVOKABLE QString fixed(double x, int decimals) const;
    Q_INVOKABLE QString quantity(double q) const;
    Q_INVOKABLE QString rate(double percent) const;
    Q_INVOKABLE QString shortestDecimal(double x) const;
    Q_INVOKABLE QString date(const QDateTime& when) const;
    // Unix seconds; 0 gives "—".
    Q_INVOKABLE QString dateOfUnix(double seconds) const;
    Q_INVOKABLE QString dateTime(const QDateTime& when) const;
    // A text whose guillemets stay with their words (FrenchText).
    Q_INVOKABLE QString frenchQuotes(const QString& text) const;
};
