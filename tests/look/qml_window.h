#pragma once
// Loads QML of the Quorval module into a window of its own (offscreen in
// tests, a real one under Xvfb for pictures) and finds items by name.

#include "support/qml_find.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtTest/qtestkeyboard.h>
#include <memory>

class QmlWindow {
public:
    // `qml` is the source of an Item; it fills a width × height window.
    explicit QmlWindow(const QByteArray& qml, int width = 420, int height = 860)
    {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/look-test/Harness.qml")));
        // Parented to the window before completion, so that popups find
        // the window's overlay while they are created.
        QObject* object = component.beginCreate(m_engine.rootContext());
        m_root.reset(qobject_cast<QQuickItem*>(object));
        if (!m_root) {
            delete object;
            m_errors = component.errorString();
            return;
        }
        m_window.resize(width, height);
        m_root->setParentItem(m_window.contentItem());
        m_root->setSize(QSizeF(width, height));
        component.completeCreate();
        m_window.show();
        m_exposed = QTest::qWaitForWindowExposed(&m_window);
    }

    ~QmlWindow() { m_root.reset(); }

    bool ok() const { return m_root != nullptr && m_exposed; }
    QString errors() const { return m_errors; }
    QQuickItem* root() const { return m_root.get(); }
    QQuickWindow& window() { return m_window; }
    QQmlEngine& engine() { return m_engine; }

    // The item of that name, shown or hidden, anywhere in the window (popups
    // included), searched through the item tree, since the items a
    // Repeater makes have no QObject parent.
    QQuickItem* find(const QString& objectName) const
    {
        return findIn(m_window.contentItem(), objectName);
    }
    // The item of that name; its absence ends the run (a test that names
    // an item the screen lacks cannot go on).
    QQuickItem* need(const QString& objectName) const
    {
        QQuickItem* item = find(objectName);
        if (!item)
            qFatal("no item %s", qPrintable(objectName));
        return item;
    }
    // Also non-visual objects (popups, timers) declared in the QML.
    QObject* findObject(const QString& objectName) const
    {
        return m_root ? m_root->findChild<QObject*>(objectName) : nullptr;
    }

    // Whether the popup of that name (declared in the QML or made by it) is open.
    bool isOpen(const QString& objectName) const
    {
        QObject* popup = findObject(objectName);
        return popup && popup->property("opened").toBool();
    }
    // The last message of the snack bar of that name ("" before its first).
    // Tests shorten its display to a few milliseconds, so a poll may come
    // after it closed; its text stays until the next message.
    QString snackText(const QString& barName = QStringLiteral("snackBar")) const
    {
        QObject* bar = findObject(barName);
        return bar ? bar->property("text").toString() : QString();
    }
    // The first shown item of that name (null when none shows).
    QQuickItem* shown(const QString& objectName) const
    {
        return QmlFind::item(m_window.contentItem(), objectName, QmlFind::Visibility::VisibleOnly);
    }
    // The text of the first shown item of that name ("" when none shows).
    QString shownText(const QString& objectName) const
    {
        QQuickItem* item = shown(objectName);
        return item ? item->property("text").toString() : QString();
    }

    static QQuickItem* findIn(QQuickItem* item, const QString& objectName)
    {
        return QmlFind::item(item, objectName);
    }

    // Clicks the middle of an item.
    void click(QQuickItem* item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_root;
    QString m_errors;
    bool m_exposed = false;
};
