#pragma once
// The CRM's pipeline board: one column per status (prospects, clients,
// partners, inactive contacts, in that order), built from all of
// CrmProvider's contacts with the board's own search (names, company,
// e-mail and tags; not the phone, and not the list's status filter or
// sort). Within a column the overdue follow-ups come first, then those
// with a date, then the others, each group by name. A card dropped on a
// column gives its contact that status through the holder; the board shows
// the change only once the daemon took it and the list was reloaded.
//
// The columns are fixed: each has its own list model of cards, which a
// rebuild updates in place (rows of contacts still there stay, the others
// are removed or inserted), so a column and the card being dragged outlive
// the holder's notifications.

#include "core/models/crm_contact.h"
#include "core/models/crm_contact_model.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <memory>
#include <vector>

class CrmProvider;

class CrmBoardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY changed)
    // [{status, label, color, cards}], left to right, the same four for the
    // board's life; `cards` is the column's CrmContactModel (its `count`
    // and the role `contact`; cardOf gives a card's texts).
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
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
    // The same as places in `contacts`, column by column.
    static QList<std::vector<int>> rowsOf(const QList<CrmContact>& contacts, const QString& query,
                                          const QDateTime& now);
    // The follow-up badge: the contact's follow-up label without "📅 ".
    static QString badgeText(const CrmContact& contact, const QDateTime& now);

    const QString& searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString& query);
    QVariantList columns() const { return m_columns; }
    bool loading() const;
    const CrmContactModel& cardsOf(int column) const { return *m_cards[size_t(column)]; }

    // A card's face now: {id, displayName, company, initials, hasFollowup,
    // overdue, followupText, interactionCount}.
    Q_INVOKABLE QVariantMap cardOf(const CrmContact& contact) const;
    // Gives the contact the column's status (its own column too: the
    // daemon is asked all the same), at every drop, also while an earlier
    // move is still under way; moved() tells whether the daemon took it.
    Q_INVOKABLE void moveContact(const QString& contactId, const QString& status);

Q_SIGNALS:
    void changed();
    void moved(bool ok);

private:
    void rebuild();
    QCoro::Task<> _move(QString contactId, QString status);

    QPointer<CrmProvider> m_crm;
    QString m_searchQuery;
    std::vector<std::unique_ptr<CrmContactModel>> m_cards;
    QVariantList m_columns;
    bool m_loading = false;
};
