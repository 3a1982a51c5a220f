#pragma once
// The URL router, free of any display: the route table, matching, the
// redirect rules, and the stack of locations with their extras. The window
// shows whatever the current location's route says.
// (Skeleton: navigation only; routes and redirects are being built.)

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QVariant extra READ extra NOTIFY changed)
public:
    struct Entry {
        QString location;
        QVariant extra;
    };

    static Router& instance();
    static Router* create(QQmlEngine*, QJSEngine*);

    QString location() const;
    QVariant extra() const;
    const QVector<Entry>& stack() const { return m_stack; }

    // Replaces the current location (and everything stacked on it).
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    // Stacks a location above the current one.
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    // Leaves the top location, handing `result` to whoever pushed it.
    Q_INVOKABLE void pop(const QVariant& result = {});

    // Back to the initial state (tests).
    void reset();

Q_SIGNALS:
    void changed();
    void popped(const QString& location, const QVariant& result);

private:
    explicit Router(QObject* parent = nullptr);

    QVector<Entry> m_stack{{QStringLiteral("/loading"), {}}};
};
