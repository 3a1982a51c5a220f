/*
 * Passes the application's focus state to a sink, once at start() and then at each state change
 * until stop() or destruction.
 */
#include "focus_observer.h"

#include <QGuiApplication>

FocusObserver::FocusObserver(Sink sink, QObject* parent) : QObject(parent), m_sink(std::move(sink)) {}

FocusObserver::~FocusObserver()
{
    stop();
}

void FocusObserver::start()
{
    // A second connection would report every change twice.
    if (m_connection)
        return;
    m_connection = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                           [this](Qt::ApplicationState state) { m_sink(isFocused(state)); });
    m_sink(isFocused(QGuiApplication::applicationState()));
}

void FocusObserver::stop()
{
    if (m_connection)
        disconnect(m_connection);
    m_connection = {};
}
