/*
 * Turns the holder's contact list into the figures, donut sections and bar charts of the CRM's
 * charts view. refresh() drives it all: it runs at construction, at each notification of the
 * holder and when the day changes, skips the work if neither list nor day moved, and otherwise
 * recomputes every result before one changed() signal. The static functions do the counting and
 * depend only on their arguments, while the constant tables fix the order, labels and colours.
 * Counts per category and per month travel as plain lists matched by position, so the counting and
 * charting functions must follow the same order.
 */
#include "crm_chart_data.h"

#include "core/clock.h"
#include "core/day_watch.h"
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"
#include "core/services/formats.h"

#include <QHash>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

// One known value of a contact's or interaction's field: the key is compared with the stored text,
// the label is UTF-8 for display, and the colour is 0xRRGGBB without alpha.
struct Bucket {
    const char* key;
    const char* label;
    QRgb color;
};

// The order of the rows is the order of the donut's sections.
constexpr Bucket kStatuses[] = {
    {"prospect", "Prospect", 0x4A90D9},
    {"client", "Client", 0x4CAF50},
    {"partenaire", "Partenaire", 0x9C27B0},
    {"inactif", "Inactif", 0x9E9E9E},
};
constexpr Bucket kKinds[] = {
    {"note", "Note", 0x78909C},  {"email", "Email", 0x42A5F5}, {"appel", "Appel", 0x26A69A},
    {"rdv", "RDV", 0x7E57C2},    {"devis", "Devis", 0xFF7043}, {"autre", "Autre", 0xBDBDBD},
};
// The labels under the bars (the short "Héberg." fits the bar's width);
// the tooltips say the same.
constexpr Bucket kCategories[] = {
    {"artisan", "Artisan", 0xFF8F00},   {"commerce", "Commerce", 0x00897B},
    {"hebergement", "Héberg.", 0x3949AB}, {"perso", "Perso", 0xE91E63},
    {"autre", "Autre", 0x607D8B},
};

// The tables leave the alpha byte at zero; this fills it, so 0x4A90D9 becomes 0xFF4A90D9.
QColor opaque(QRgb rgb)
{
    return QColor::fromRgb(rgb | 0xFF000000u);
}

// Walks the table and not the hash, whose order is unspecified, so the sections keep a fixed
// order. Keys missing from the table get no section, but the caller's total still includes them:
// with 2 "client" and 1 unknown status, the one section reads 67 %.
template <size_t N>
QList<CrmChartData::Section> sectionsOf(const Bucket (&buckets)[N], const QHash<QString, int>& counts,
                                        qint64 total)
{
    QList<CrmChartData::Section> out;
    for (const Bucket& b : buckets) {
        // value() gives 0 for a key that was never counted, and the section is then left out.
        const int count = counts.value(QString::fromLatin1(b.key));
        if (count > 0)
            out.append({QString::fromLatin1(b.key), QString::fromUtf8(b.label), count,
                        CrmChartData::percentOf(count, total), opaque(b.color)});
    }
    return out;
}

} // namespace

CrmChartData::CrmChartData(QObject* parent) : CrmChartData(&HolderRegistry::instance().crm(), parent)
{
}

CrmChartData::CrmChartData(CrmProvider* crm, QObject* parent) : QObject(parent), m_crm(crm)
{
    if (m_crm)
        connect(m_crm, &CrmProvider::changed, this, &CrmChartData::refresh);
    // "Relances retard" and the six months follow the calendar.
    connect(&DayWatch::instance(), &DayWatch::dayChanged, this, &CrmChartData::refresh);
    refresh();
}

// Adding half the divisor before an integer division does the rounding. For 1 of 8, twice is 200
// and (200 + 8) / 16 gives 13, from 12.5; for 1 of 3, (200 + 3) / 6 gives 33. The sign is put back
// at the end, so -1 of 8 gives -13.
int CrmChartData::percentOf(qint64 count, qint64 total)
{
    // Keeps the division below from a zero divisor when there are no contacts or interactions.
    if (total <= 0)
        return 0;
    // count × 100 / total, halves away from zero, in whole numbers.
    const qint64 twice = 200 * count;
    const qint64 rounded = (std::abs(twice) + total) / (2 * total);
    return int(twice < 0 ? -rounded : rounded);
}

CrmChartData::Kpis CrmChartData::kpisOf(const QList<CrmContact>& contacts, const QDateTime& now)
{
    Kpis k;
    k.contacts = int(contacts.size());
    int clients = 0;
    for (const CrmContact& c : contacts) {
        if (c.status() == QLatin1String("client"))
            ++clients;
        // The board's and the list's rule: overdue from the day after.
        if (c.isFollowupOverdueAt(now))
            ++k.overdue;
        k.interactions += c.interactionCount();
    }
    // Rounded like the donuts' shares: 3 clients among 8 contacts give 38, from 37.5.
    k.clientRate = percentOf(clients, k.contacts);
    return k;
}

QList<CrmChartData::Section> CrmChartData::statusSectionsOf(const QList<CrmContact>& contacts)
{
    QHash<QString, int> counts;
    for (const CrmContact& c : contacts)
        ++counts[c.status()];
    return sectionsOf(kStatuses, counts, contacts.size());
}

QList<CrmChartData::Section> CrmChartData::interactionSectionsOf(const QList<CrmContact>& contacts)
{
    QHash<QString, int> counts;
    qint64 total = 0;
    for (const CrmContact& c : contacts) {
        for (const CrmInteraction& i : c.interactions())
            ++counts[i.kind()];
        // Interactions of an unknown kind are part of the total, which lowers the shares of the
        // known ones.
        total += c.interactions().size();
    }
    return sectionsOf(kKinds, counts, total);
}

QList<QDate> CrmChartData::lastSixMonths(const QDateTime& now)
{
    const QDate today = now.date();
    // Counting back from the first of the month avoids the clamping of addMonths(), which turns 31
    // March minus one month into the end of February. It also yields the exact dates that
    // monthlyCountsOf() looks up.
    const QDate first(today.year(), today.month(), 1);
    QList<QDate> months;
    // On 15 March the list runs from 1 October to 1 March, across the year's end.
    for (int back = 5; back >= 0; --back)
        months.append(first.addMonths(-back));
    return months;
}

QList<int> CrmChartData::monthlyCountsOf(const QList<CrmContact>& contacts, const QDateTime& now)
{
    const QList<QDate> months = lastSixMonths(now);
    QList<int> counts(months.size(), 0);
    for (const CrmContact& c : contacts) {
        if (c.createdAtUnix() == 0)
            continue;
        // Read in the time zone of `now`, so that a contact created near midnight at a month's end
        // falls in the month that zone's calendar shows.
        const QDate created = QDateTime::fromSecsSinceEpoch(c.createdAtUnix(), now.timeZone()).date();
        const QDate month(created.year(), created.month(), 1);
        // The year is part of the comparison, so a contact created in the same month a year
        // earlier is not found and counts nowhere.
        const qsizetype at = months.indexOf(month);
        if (at >= 0)
            ++counts[at];
    }
    return counts;
}

QList<int> CrmChartData::categoryCountsOf(const QList<CrmContact>& contacts)
{
    // The catch-all is the table's last row, so "autre" has to stay at the end of kCategories.
    constexpr int kOther = int(std::size(kCategories)) - 1;
    QList<int> counts(std::size(kCategories), 0);
    for (const CrmContact& c : contacts) {
        int at = kOther;
        // The last row is not compared: "autre", an empty category and an unknown one all keep the
        // initial index, and each contact is counted exactly once.
        for (int i = 0; i < kOther; ++i) {
            if (c.categorie() == QLatin1String(kCategories[i].key))
                at = i;
        }
        ++counts[at];
    }
    return counts;
}

QString CrmChartData::contactsText(int count)
{
    return QString::number(count) + (count >= 2 ? QStringLiteral(" contacts") : QStringLiteral(" contact"));
}

namespace {

// Builds a single unnamed series; the scale follows the largest count, which is 0 when all counts
// are.
ChartData countChart(const QStringList& labels, const QList<int>& counts, const QStringList& tips)
{
    QList<qreal> values;
    int largest = 0;
    for (int c : counts) {
        values.append(c);
        largest = std::max(largest, c);
    }
    // The lambda below refers to this counter and to `tips`, so it is only usable until this
    // function returns.
    int at = 0;
    // The tooltips are given per position: ChartData asks for each value
    // in order.
    return ChartData::of(labels, {{QString(), values}}, [&tips, &at](qreal) { return tips.value(at++); },
                         ChartData::countScale(largest));
}

} // namespace

// The months decide how many labels and tooltips there are; a missing count reads as 0 in its
// tooltip.
ChartData CrmChartData::monthlyChart(const QList<int>& counts, const QList<QDate>& months)
{
    QStringList labels;
    QStringList tips;
    for (qsizetype i = 0; i < months.size(); ++i) {
        labels.append(Formats::monthChartFr(months[i].month()));
        tips.append(contactsText(counts.value(i)));
    }
    return countChart(labels, counts, tips);
}

// Expects the counts in the order of kCategories, as categoryCountsOf() returns them.
ChartData CrmChartData::categoryChart(const QList<int>& counts)
{
    QStringList labels;
    QStringList tips;
    for (qsizetype i = 0; i < qsizetype(std::size(kCategories)); ++i) {
        const QString label = QString::fromUtf8(kCategories[i].label);
        labels.append(label);
        tips.append(label + QLatin1Char('\n') + contactsText(counts.value(i)));
    }
    return countChart(labels, counts, tips);
}

QVariantList CrmChartData::categoryColors()
{
    QVariantList out;
    for (const Bucket& b : kCategories)
        out.append(opaque(b.color));
    return out;
}

// Built anew at each read from m_kpis, so it needs no cached list of its own. The overdue card is
// grey at 0 and turns orange from 1.
QVariantList CrmChartData::kpis() const
{
    const auto card = [](const char* key, const char* label, const QString& value, const char* icon,
                         QRgb color) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("label"), QString::fromUtf8(label)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("color"), opaque(color)}};
    };
    return {
        card("contacts", "Contacts", QString::number(m_kpis.contacts), "contacts", 0x4A90D9),
        card("clientRate", "Taux client", QString::number(m_kpis.clientRate) + QStringLiteral(" %"),
             "trending_up", 0x4CAF50),
        card("overdue", "Relances retard", QString::number(m_kpis.overdue), "warning",
             m_kpis.overdue >= 1 ? 0xF57C00 : 0x9E9E9E),
        card("interactions", "Interactions", QString::number(m_kpis.interactions), "forum", 0x7E57C2),
    };
}

// Flattens the sections into maps that QML can read by name, with the percentage already written
// out in its two forms.
QVariantList CrmChartData::sectionsForQml(const QList<Section>& sections)
{
    QVariantList out;
    for (const Section& s : sections)
        out.append(QVariantMap{{QStringLiteral("key"), s.key},
                               {QStringLiteral("label"), s.label},
                               {QStringLiteral("count"), s.count},
                               {QStringLiteral("color"), s.color},
                               {QStringLiteral("percentText"), QString::number(s.percent) + u'%'},
                               {QStringLiteral("legendText"),
                                QStringLiteral("(%1 %)").arg(s.percent)}});
    return out;
}

void CrmChartData::refresh()
{
    // Without a holder the results keep their initial empty values and changed() is not emitted.
    if (!m_crm)
        return;
    // The holder notifies at every keystroke of the search; the charts
    // change only with the list itself, or with the day.
    const QList<CrmContact>& contacts = m_crm->contacts();
    // One reading serves the whole computation, so the counts and the month labels agree even if
    // midnight passes meanwhile.
    const QDateTime now = Clock::now();
    // isSharedWith() compares the lists' storage, not their contents, so the test costs the same
    // for any number of contacts. It works because m_contacts holds a share of that storage: a
    // writer has to detach first, so storage still shared has not changed. The day is compared
    // too, as overdue follow-ups and the six months move with it.
    if (m_computedOnce && contacts.isSharedWith(m_contacts) && contacts.size() == m_contacts.size() &&
        now.date() == m_computedOn)
        return;
    m_computedOnce = true;
    m_computedOn = now.date();
    // This copy only shares the list's storage; it serves the comparison above and isEmpty().
    m_contacts = contacts;
    m_kpis = kpisOf(contacts, now);
    m_statusSections = sectionsForQml(statusSectionsOf(contacts));
    m_interactionSections = sectionsForQml(interactionSectionsOf(contacts));
    m_monthly = monthlyChart(monthlyCountsOf(contacts, now), lastSixMonths(now));
    m_categories = categoryChart(categoryCountsOf(contacts));
    Q_EMIT changed();
}
