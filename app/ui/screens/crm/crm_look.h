#pragma once
// How the CRM list shows a contact: its avatar letters, its status chip,
// its category chip and the statistics over all contacts. The status labels
// and colours come from the CRM's status table (core/models/crm_status.h);
// the category chip keeps the list's own symbols and colours.

#include "core/models/crm_contact.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>

class CrmLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // [{value, label, color}] in the table's order.
    Q_PROPERTY(QVariantList statusOptions READ statusOptions CONSTANT)
public:
    using QObject::QObject;

    static QVariantList statusOptions();

    // The first letters of the first and last names, upper-cased (either
    // may be missing); without names the company's first letter; else "?".
    Q_INVOKABLE static QString initials(const CrmContact& contact);
    // The label of the status's row, or the status itself.
    Q_INVOKABLE static QString statusLabel(const QString& status);
    Q_INVOKABLE static QColor statusColor(const QString& status, const QColor& primary,
                                          const QColor& outline);
    // 🔨 artisan, 🛒 commerce, 🏨 hebergement, 👤 perso, 💼 any other.
    Q_INVOKABLE static QString categorieSymbol(const QString& categorie);
    // Its colour; `primary` for a category outside the table.
    Q_INVOKABLE static QColor categorieColor(const QString& categorie, const QColor& primary);

    struct Stats {
        int prospects = 0;
        int clients = 0;
        int overdue = 0;
    };
    static Stats statsOf(const QList<CrmContact>& contacts, const QDateTime& now);
    // The chips of the statistics bar: [{key, icon, label}] with key
    // "prospects", "clients" and, when some are due, "overdue".
    static QVariantList statChips(const Stats& stats);
};
