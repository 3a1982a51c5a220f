#pragma once
// What the document list does besides showing its tabs: the card actions
// (duplicate, convert, cancel, delete) through DevisProvider, and the
// reminder drafts for overdue invoices, which the screen asks the daemon
// for itself ("devis.send_reminders").
//
// The screen owns it: results that come back after the screen closed are
// dropped with it. Holder failures show nothing here (the holder keeps the
// text); a failed reminders request ends the busy state and says
// "Erreur : <message>".

#include "core/json.h"
#include "core/models/devis_document.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqml.h>

class DaemonProvider;
class DevisProvider;

class DevisScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // True from the reminders request until its result dialog is closed.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    static constexpr const char* kGmailDrafts = "https://mail.google.com/mail/u/0/#drafts";

    explicit DevisScreenState(QObject* parent = nullptr);
    DevisScreenState(DevisProvider& devis, DaemonProvider& daemon, QObject* parent = nullptr);

    bool busy() const { return m_busy; }

    Q_INVOKABLE void duplicate(const QString& id);
    Q_INVOKABLE void convert(const QString& id, int echeanceJours);
    Q_INVOKABLE void cancel(const QString& id);
    Q_INVOKABLE void remove(const QString& id);

    // The confirmation's rows for the overdue invoices with an e-mail, at
    // this moment: [{title, subtitle}].
    Q_INVOKABLE QVariantList reminderRows() const;
    // The daemon drafts the reminders; `remindersDone` or `message` follows.
    Q_INVOKABLE void sendReminders();
    // The result dialog has closed.
    Q_INVOKABLE void finishReminders();
    // Opens a draft link or the drafts page in the browser: https addresses
    // only (a link from the daemon is outside input).
    Q_INVOKABLE void openLink(const QString& url);
    // The drafts page of the Gmail web mail.
    Q_INVOKABLE void openGmail() { openLink(QString::fromLatin1(kGmailDrafts)); }
    Q_INVOKABLE static bool isOpenable(const QString& url);

    // "<amount>  •  <e-mail>  •  <D> j de retard" for an overdue invoice,
    // D the whole days since its due date (0 without one).
    static QString reminderSubtitle(const DevisDocument& invoice, qint64 nowSeconds);
    // The result dialog's content from a "devis.send_reminders" reply:
    // {title, drafts: [{title, subtitle, link}], errors: [{title, subtitle}]};
    // throws ReplyShape::Error on a wrong shape.
    static QVariantMap remindersResult(const Json& reply);

Q_SIGNALS:
    void busyChanged();
    void remindersDone(const QVariantMap& result);
    // A message for the snack bar; tone "" or "error".
    void message(const QString& text, const QString& tone);

private:
    QCoro::Task<> _duplicate(QString id);
    QCoro::Task<> _convert(QString id, int days);
    QCoro::Task<> _sendReminders();
    void setBusy(bool busy);

    QPointer<DevisProvider> m_devis;
    QPointer<DaemonProvider> m_daemon;
    bool m_busy = false;
};
