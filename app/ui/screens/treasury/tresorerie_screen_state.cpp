/*
 * Keeps the shown month and derives everything on the treasury screen from it and the provider's
 * entries. Month changes, a new time zone and the provider's `changed` signal all lead to rebuild,
 * which refills the three lists, the month's sums and the analysis together. The texts are
 * formatted on demand from those sums. The export is a coroutine that works from the bytes it
 * captured before asking for a path.
 */
#include "tresorerie_screen_state.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/platform/file_dialogs.h"
#include "core/providers/holder_registry.h"
#include "core/providers/tresorerie_provider.h"
#include "core/services/formats.h"
#include "tresorerie_ledger.h"

#include <QPointer>
#include <QSaveFile>

TresorerieScreenState::TresorerieScreenState(QObject* parent)
    : TresorerieScreenState(HolderRegistry::instance().tresorerie(), parent)
{
}

TresorerieScreenState::TresorerieScreenState(TresorerieProvider& ledger, QObject* parent)
    : QObject(parent), m_ledger(ledger)
{
    // `m_month` holds the first day of a month and must be set before rebuild, which filters by
    // it.
    m_month = TresorerieLedger::firstOfMonth(today());
    connect(&m_ledger, &TresorerieProvider::changed, this, &TresorerieScreenState::rebuild);
    // The connection covers later changes alone, so entries the provider already holds are taken
    // in here.
    rebuild();
}

void TresorerieScreenState::setTimeZone(const QTimeZone& zone)
{
    m_zone = zone;
    // The current month may differ in the new zone, so the screen returns to it instead of keeping
    // the month shown before.
    m_month = TresorerieLedger::firstOfMonth(today());
    rebuild();
}

QDate TresorerieScreenState::today() const
{
    return Clock::now().toTimeZone(m_zone).date();
}

void TresorerieScreenState::rebuild()
{
    const QList<TresorerieEntry>& all = m_ledger.entries();
    const QList<TresorerieEntry> month =
        TresorerieLedger::forMonth(all, TresorerieLedger::monthBounds(m_month, m_zone));
    QList<TresorerieEntry> in;
    QList<TresorerieEntry> out;
    // An entry that is neither incoming nor outgoing stays in the full list but appears in neither
    // of the other two.
    for (const TresorerieEntry& e : month) {
        if (e.isEntree())
            in.append(e);
        else if (e.isSortie())
            out.append(e);
    }
    const TresorerieLedger::Totals totals = TresorerieLedger::totals(month);
    m_monthEntrees = totals.entrees;
    m_monthSorties = totals.sorties;
    m_all.setEntries(month, m_zone);
    m_entrees.setEntries(in, m_zone);
    m_sorties.setEntries(out, m_zone);
    m_analysis.update(all, m_month, today(), m_zone);
    // Emitted last, once the sums, lists and analysis all describe the same month.
    Q_EMIT changed();
}

QString TresorerieScreenState::monthLabel() const
{
    return Formats::monthLabel(m_month);
}

bool TresorerieScreenState::isCurrentMonth() const
{
    const QDate now = today();
    return m_month.year() == now.year() && m_month.month() == now.month();
}

QString TresorerieScreenState::soldeText() const
{
    // This balance comes from the provider's own stats, not from the shown month, so changing
    // month does not alter it.
    return Formats::moneySigned(m_ledger.stats().solde());
}

bool TresorerieScreenState::soldeNegative() const
{
    // Reads the sign from the formatted text rather than the number, so the flag agrees with what
    // is displayed after rounding.
    return soldeText().startsWith(u'-');
}

QString TresorerieScreenState::entreesText() const
{
    return QLatin1Char('+') + Formats::moneyPlain(m_monthEntrees);
}

QString TresorerieScreenState::sortiesText() const
{
    // Outgoing amounts are summed without a sign, so the minus is added here.
    return QLatin1Char('-') + Formats::moneyPlain(m_monthSorties);
}

QString TresorerieScreenState::soldeMoisText() const
{
    return Formats::moneySigned(m_monthEntrees - m_monthSorties);
}

bool TresorerieScreenState::soldeMoisNegative() const
{
    return soldeMoisText().startsWith(u'-');
}

bool TresorerieScreenState::isLoading() const
{
    return m_ledger.isLoading();
}

void TresorerieScreenState::prevMonth()
{
    // Starting from the first of the month, addMonths never has to shorten the day, as it would
    // from 31 March to 28 February.
    m_month = m_month.addMonths(-1);
    rebuild();
}

void TresorerieScreenState::nextMonth()
{
    // Stops at the current month, so the screen cannot be stepped into a future one.
    if (isCurrentMonth())
        return;
    m_month = m_month.addMonths(1);
    rebuild();
}

void TresorerieScreenState::refresh()
{
    m_ledger.refreshInBackground();
}

QString TresorerieScreenState::exportFileName() const
{
    // March 2025 gives "tresorerie_2025_03.csv".
    return QStringLiteral("tresorerie_") + m_month.toString(QStringLiteral("yyyy_MM")) +
           QStringLiteral(".csv");
}

QString TresorerieScreenState::exportTitle() const
{
    return QStringLiteral("Exporter - ") + Formats::monthYearFr(m_month);
}

void TresorerieScreenState::exportCsv()
{
    _exportCsv();
}

QCoro::Task<> TresorerieScreenState::_exportCsv()
{
    // The object may be destroyed while the file dialog is open, hence the guard. The text, title
    // and name are all computed before the await, so a month change meanwhile does not affect the
    // export.
    QPointer<TresorerieScreenState> self(this);
    // The file's text is made from what the screen shows now.
    const QByteArray bytes = TresorerieLedger::csvOf(m_all.entries(), m_zone).toUtf8();
    const QString title = exportTitle();
    const QString name = exportFileName();
    const QStringList extensions{QStringLiteral("csv")};
    const std::optional<QString> chosen =
        co_await FileDialogs::instance().saveFile(title, name, extensions);
    // No path means no file was chosen: the export ends without a message. If the screen is gone,
    // nothing is written either.
    if (!chosen || !self)
        co_return;
    QSaveFile out(*chosen);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed export
    // leaves an existing file as it was. The byte count is compared to catch a partial write
    // before commit.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        const QString why = out.errorString();
        Log::line(u"TresorerieScreen", QStringLiteral("Export impossible vers %1 : %2").arg(*chosen, why));
        Q_EMIT snackRequested(QStringLiteral("Erreur export : %1 (%2)").arg(*chosen, why),
                              QStringLiteral("error"), QString(), 6000);
        co_return;
    }
    Q_EMIT snackRequested(QStringLiteral("Exporté : ") + *chosen, QString(), QStringLiteral("OK"), 0);
}
