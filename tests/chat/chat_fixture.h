#pragma once
// A conversation holder on a ready link to the test peer, with replies that
// a test can hold back and deliver later, and the conversation read as
// short texts ("type|text|status|detail").

#include "core/providers/chat_provider.h"
#include "settings/holder_fixture.h"

#include <QCoreApplication>

struct ChatFixture : HolderFixture {
    std::unique_ptr<ChatProvider> chat;
    QList<Json> held; // requests held back, in arrival order

    ChatFixture()
    {
        chat = std::make_unique<ChatProvider>(*daemon);
        QCoreApplication::processEvents(); // the load queued by the constructor
    }
    ~ChatFixture() { chat.reset(); }

    // Requests of `method` get no answer until release().
    void hold(const QString& method)
    {
        peer.setHandler(method, [this](const Json& request) -> std::optional<Json> {
            held.append(request);
            return std::nullopt;
        });
    }
    bool waitHeld(int count)
    {
        return QTest::qWaitFor([&] { return held.size() >= count; });
    }
    void release(int index, const QString& reply)
    {
        Json result = Json::object();
        result["reply"] = toStd(reply);
        peer.answer(held[index], DaemonPeer::okReply(held[index], std::move(result)));
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([&] { return !chat->isThinking(); });
    }

    // Events pushed before it have been handled when it returns.
    void push(const QString& type, const Json& payload)
    {
        peer.pushEvent(type, payload);
        roundTrip();
    }

    static QString line(const ChatMessage& m)
    {
        return wireName(m.type()) + u'|' + m.text() + u'|' + m.toolStatus().value_or(QString()) +
               u'|' + m.toolDetail().value_or(QString());
    }
    QStringList conversation() const
    {
        QStringList out;
        for (const ChatMessage& m : chat->messages())
            out << line(m);
        return out;
    }
    QString last() const
    {
        return chat->messages().empty() ? QString() : line(chat->messages().back());
    }

    std::optional<QString> stored(const QString& key) const
    {
        return Preferences::instance().getString(key);
    }
};
