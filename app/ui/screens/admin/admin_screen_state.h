#pragma once
// The administration screen's state: the user documents of the last load
// (through AuthProvider, newest first), whether deleted accounts show, the
// rows shown, and the marking of an account as deleted (then a reload).
// Lives with the screen: a load or a deletion that ends after it closed
// changes nothing.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqml.h>

class AdminScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList users READ users NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool showDeleted READ showDeleted WRITE setShowDeleted NOTIFY changed)
    // One map per account shown: "uid", "label" (the e-mail, else the uid),
    // "deleted" (bool) and "created" ("Créé : " and the date).
    Q_PROPERTY(QVariantList visibleUsers READ visibleUsers NOTIFY changed)
public:
    explicit AdminScreenState(QObject* parent = nullptr);

    QVariantList users() const { return m_users; }
    bool loading() const { return m_loading; }
    bool showDeleted() const { return m_showDeleted; }
    void setShowDeleted(bool show);
    QVariantList visibleUsers() const { return _visibleUsers(m_users, m_showDeleted); }

    static QVariantList _visibleUsers(const QVariantList& users, bool showDeleted);
    // d/M/yyyy in local time; "—" for no value or one that is no timestamp.
    static QString _formatDate(const QVariant& value);

    Q_INVOKABLE void load();
    // After the screen's confirmation: marks the account deleted, reloads,
    // then says so; a refused write is told and changes nothing.
    Q_INVOKABLE void deleteUser(const QString& uid, const QString& label);

    QCoro::Task<> _load();
    QCoro::Task<> _deleteUser(const QString& uid, const QString& label);

Q_SIGNALS:
    void changed();
    // tone: "success" or "error".
    void snackRequested(const QString& text, const QString& tone);

private:
    QVariantList m_users;
    bool m_loading = true;
    bool m_showDeleted = false;
};
