#pragma once
// The Google Workspace and Microsoft 365 cards of the settings page: the
// services each lists, the status line's account summary, and the actions
// (add, switch, remove an account; the service and tool-group switches)
// run on SettingsProvider with their messages. Lives with its card: an
// addition that ends after the page closed shows nothing.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>

class AccountConnections : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Maps "id", "emoji", "label", "description" (and "needsAccount" for
    // Microsoft), in the order the cards show them.
    Q_PROPERTY(QVariantList googleServices READ googleServices CONSTANT)
    Q_PROPERTY(QVariantList microsoftServices READ microsoftServices CONSTANT)
    // The accounts as rows: "id" ("" when missing), "email" ("—" when
    // missing), "isActive" (false when missing).
    Q_PROPERTY(QVariantList googleAccounts READ googleAccounts NOTIFY changed)
    Q_PROPERTY(QVariantList microsoftAccounts READ microsoftAccounts NOTIFY changed)
    Q_PROPERTY(QString googleSummary READ googleSummary NOTIFY changed)
    Q_PROPERTY(QString microsoftSummary READ microsoftSummary NOTIFY changed)
public:
    explicit AccountConnections(QObject* parent = nullptr);

    static QVariantList googleServices();
    static QVariantList microsoftServices();
    QVariantList googleAccounts() const;
    QVariantList microsoftAccounts() const;
    QString googleSummary() const;
    QString microsoftSummary() const;

    // The daemon's account maps as rows (see googleAccounts).
    static QVariantList rowsOf(const QVariantList& accounts);
    // The active account's e-mail (with " (+n)" for the others) unless it
    // has none or it is `placeholder`; else "<n> compte(s) connecté(s)".
    static QString accountSummary(const QVariantList& accounts, const QString& placeholder);

    Q_INVOKABLE void addAccount(bool google);
    Q_INVOKABLE void switchAccount(bool google, const QString& id);
    Q_INVOKABLE void removeAccount(bool google, const QString& id);
    // A Google service switch: on asks for one more authorisation, off
    // explains how to withdraw it.
    Q_INVOKABLE void toggleGoogleService(bool on);
    // A Microsoft row: a local tool group is switched on the daemon; an
    // Outlook service behaves like a Google one.
    Q_INVOKABLE void toggleMicrosoftService(const QString& id, bool needsAccount, bool on);

    QCoro::Task<> _addAccount(bool google);
    QCoro::Task<> _toggleToolGroup(const QString& group, bool enabled);

Q_SIGNALS:
    void changed();
    // tone: "success" or "" (the default background); 0: the default duration.
    void snackRequested(const QString& text, const QString& tone, int durationMs);
};
