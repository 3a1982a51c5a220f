#pragma once
// The CRM's pipeline board: one column per status (prospects, clients,
// partners, inactive contacts, in that order), built from all of
// CrmProvider's contacts with the board's own search (names, company,
// e-mail and tags; not the phone, and not the list's status filter or
// sort). Within a column the overdue follow-ups come first, then those
// with a date, then the others, each group by name. A card dropped on a
// column gives its contact that status through the holder; the board shows
// the change only once the daemon took it and the list was reloaded.

#include "core/models/crm_contact.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

class CrmProvider;

class CrmBoardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    // [{status, label, color, count, cards: [{id, contact, displayName,
    // company, initials, hasFollowup, overdue, followupText,
    // interactionCount}]}], left to right.
    Q_PROPERTY(QVariantList columns READ columns NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The contact whose move the daemon has not answered yet, or "".
    Q_PROPERTY(QString movingId READ movingId NOTIFY changed)
public:
    struct Column {
        QString status;
        QString label;
        QColor color;
        QList<CrmContact> contacts;
    };

    // On the registry's holder.
    explicit CrmBoardState(QObject* parent = nullptr);
    CrmBoardState(CrmProvider* crm, QObject* parent);

    // Whether the lowered search is in the contact's lowered display name,
    // company, e-mail or a tag (an empty search keeps everybody).
    static bool matches(const CrmContact& contact, const QString& loweredQuery);
    // Negative when `a` comes first: overdue first, then with a follow-up
    // date, then by lowered display name, code unit by code unit.
    static int byUrgency(const CrmContact& a, const CrmContact& b, const QDateTime& now);
    // The four columns; a contact of another status is in none.
    static QList<Column> columnsOf(const QList<CrmContact>& contacts, const QString& query,
                                   const QDateTime& now);
    // The follow-up badge: the contact's follow-up label without "📅 ".
    static QString badgeText(const CrmContact& contact, const QDateTime& now);

    const QString& searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    QVariantList columns() const { return m_columns; }
    bool loading() const;
    const QString& movingId() const { return m_movingId; }

    // Gives the contact the column's status (its own column too: the
    // daemon is asked all the same); moved() tells whether it took it.
    Q_INVOKABLE void moveContact(const QString& contactId, const QString& status);

Q_SIGNALS:
    void changed();
    void moved(bool ok);

private:
    void rebuild();
    QCoro::Task<> _move(QString contactId, QString status);

    QPointer<CrmProvider> m_crm;
    QString m_searchQuery;
    QVariantList m_columns;
    QString m_movingId;
};
