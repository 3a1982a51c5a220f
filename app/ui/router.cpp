#include "router.h"

#include <QJSEngine>

Router& Router::instance()
{
    static Router* router = new Router();
    return *router;
}

Router* Router::create(QQmlEngine*, QJSEngine*)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

Router::Router(QObject* parent) : QObject(parent) {}

QString Router::location() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().location;
}

QVariant Router::extra() const
{
    return m_stack.isEmpty() ? QVariant() : m_stack.last().extra;
}

void Router::go(const QString& location, const QVariant& extra)
{
    m_stack = {{location, extra}};
    Q_EMIT changed();
}

void Router::push(const QString& location, const QVariant& extra)
{
    m_stack.append({location, extra});
    Q_EMIT changed();
}

void Router::pop(const QVariant& result)
{
    if (m_stack.size() <= 1)
        return;
    const Entry top = m_stack.takeLast();
    Q_EMIT changed();
    Q_EMIT popped(top.location, result);
}

void Router::reset()
{
    m_stack = {{QStringLiteral("/loading"), {}}};
    Q_EMIT changed();
}
