#pragma once
// What the CRM's charts view shows, computed from all of CrmProvider's
// contacts (whatever the search, filter or sort): the four indicators, the
// shares of statuses and of exchange kinds (the donuts), the new contacts
// of the last six months and the contacts per category (bars). Recomputed
// whenever the holder's list or the local day changes (DayWatch); "now" is
// read at each computation.
//
// Percentages are the count over the total times 100, to the nearest whole
// number with halves away from zero (0 for a total of 0). A status or kind
// outside the known ones counts in the total but has no section of its own,
// so the sections shown may add up to less than 100 %.

#include "core/models/crm_contact.h"
#include "ui/widgets/chart_data.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

class CrmProvider;

class CrmChartData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // No contact at all: the view shows only its empty state.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    // [{key, label, value, icon, color}], left to right.
    Q_PROPERTY(QVariantList kpis READ kpis NOTIFY changed)
    // [{key, label, count, color, percentText ("33%"), legendText ("(33 %)")}]
    Q_PROPERTY(QVariantList statusSections READ statusSections NOTIFY changed)
    Q_PROPERTY(QVariantList interactionSections READ interactionSections NOTIFY changed)
    // One series of six counts, oldest month first; the tooltips "3 contacts".
    Q_PROPERTY(ChartData monthly READ monthly NOTIFY changed)
    // One series of five counts; the tooltips "Artisan\n3 contacts".
    Q_PROPERTY(ChartData categories READ categories NOTIFY changed)
    // The colour of each category bar.
    Q_PROPERTY(QVariantList categoryColors READ categoryColors CONSTANT)
public:
    struct Section {
        QString key;
        QString label;
        int count = 0;
        int percent = 0;
        QColor color;
        bool operator==(const Section&) const = default;
    };
    struct Kpis {
        int contacts = 0;
        int clientRate = 0; // percent
        int overdue = 0;
        int interactions = 0;
        bool operator==(const Kpis&) const = default;
    };

    // On the registry's holder.
    explicit CrmChartData(QObject* parent = nullptr);
    CrmChartData(CrmProvider* crm, QObject* parent);

    static int percentOf(qint64 count, qint64 total);
    static Kpis kpisOf(const QList<CrmContact>& contacts, const QDateTime& now);
    // prospect, client, partenaire, inactif: those above 0, in that order.
    static QList<Section> statusSectionsOf(const QList<CrmContact>& contacts);
    // note, email, appel, rdv, devis, autre, counted over the interaction
    // lists (not the contacts' counts): those above 0, in that order.
    static QList<Section> interactionSectionsOf(const QList<CrmContact>& contacts);
    // The six months ending with that of `now`, oldest first (local time).
    static QList<QDate> lastSixMonths(const QDateTime& now);
    // Contacts created in each of those months (a creation time of 0 and
    // those outside the six months count nowhere).
    static QList<int> monthlyCountsOf(const QList<CrmContact>& contacts, const QDateTime& now);
    // artisan, commerce, hebergement, perso, autre (any other category).
    static QList<int> categoryCountsOf(const QList<CrmContact>& contacts);
    // "1 contact", "2 contacts" (0 reads singular).
    static QString contactsText(int count);

    static ChartData monthlyChart(const QList<int>& counts, const QList<QDate>& months);
    static ChartData categoryChart(const QList<int>& counts);

    bool isEmpty() const { return m_contacts.isEmpty(); }
    QVariantList kpis() const;
    QVariantList statusSections() const { return m_statusSections; }
    QVariantList interactionSections() const { return m_interactionSections; }
    const ChartData& monthly() const { return m_monthly; }
    const ChartData& categories() const { return m_categories; }
    static QVariantList categoryColors();

    // Recomputes from the holder's list (it does at every change).
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void changed();

private:
    static QVariantList sectionsForQml(const QList<Section>& sections);

    QPointer<CrmProvider> m_crm;
    QList<CrmContact> m_contacts;
    bool m_computedOnce = false;
    QDate m_computedOn;
    Kpis m_kpis;
    QVariantList m_statusSections;
    QVariantList m_interactionSections;
    ChartData m_monthly;
    ChartData m_categories;
};
