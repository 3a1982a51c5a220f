/*
 * Turns the documents, cash-flow and CRM data held by three other providers into a short list of
 * findings, and hides those the user has dismissed. A change in any holder leads to `_recompute`,
 * which rebuilds the list through the static `compute` and emits `changed`. The dismissed ids are
 * kept apart from the findings and applied only when the list is read, so hiding one needs no new
 * computation. `_loadDismissed` has to run first: it sets `_loaded`, without which `_recompute`
 * returns at once. An account change clears the ids and, once loaded, goes through the same load
 * again.
 */
#include "observation_provider.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/log.h"
#include "core/platform/preferences.h"
#include "core/providers/crm_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/tresorerie_provider.h"
#include "core/services/formats.h"
#include "core/unix_millis.h"

#include <QTimeZone>
#include <QTimer>
#include <algorithm>

namespace {

constexpr qint64 kSecondsPerDay = 86400;

// Whole days from `seconds` (Unix seconds) to `nowMs` (milliseconds): the
// elapsed time truncated toward zero. Counted in seconds, as a record's date
// may be anywhere in ±WireRead::kMaxUnixSeconds, where seconds × 1000 does
// not fit; a day being whole seconds, the milliseconds only matter to a
// time less than a second ahead.
qint64 wholeDaysSince(qint64 seconds, qint64 nowMs)
{
    const UnixMillis now = UnixMillis::of(nowMs);
    const qint64 elapsed = now.seconds - seconds;
    // A target exactly one day ahead, seen 500 ms after second 0, gives elapsed = -86400 although
    // only 86399.5 s remain. Adding 1 gives -86399, which divides to 0 days instead of -1.
    return (elapsed < 0 && now.millis > 0 ? elapsed + 1 : elapsed) / kSecondsPerDay;
}

// French keeps the singular for 0 and 1, so the "s" starts at 2.
QString plural(qsizetype count)
{
    return count >= 2 ? QStringLiteral("s") : QString();
}

} // namespace

ObservationProvider::ObservationProvider(DevisProvider& devis, TresorerieProvider& tresorerie,
                                         CrmProvider& crm, QObject* parent)
    : QObject(parent), _devis(devis), _tresorerie(tresorerie), _crm(crm),
      _account(this, [this] { _onAccountChanged(); })
{
    // The connections are kept so that `dispose` can cut exactly these. A notification that comes
    // before the first load is harmless, as `_recompute` returns until `_loaded` is set.
    _listeners << connect(&_devis, &DevisProvider::changed, this, &ObservationProvider::_recompute)
               << connect(&_tresorerie, &TresorerieProvider::changed, this,
                          &ObservationProvider::_recompute)
               << connect(&_crm, &CrmProvider::changed, this, &ObservationProvider::_recompute);
    // Read after the constructor returns, as the store's read is not awaited.
    QTimer::singleShot(0, this, &ObservationProvider::_loadDismissed);
}

ObservationProvider::~ObservationProvider() = default;

// Clearing the list makes a second call do nothing. The account watch is not among these
// connections.
void ObservationProvider::dispose()
{
    for (const QMetaObject::Connection& c : std::as_const(_listeners))
        disconnect(c);
    _listeners.clear();
}

QList<Observation> ObservationProvider::active() const
{
    QList<Observation> shown;
    for (const Observation& o : _observations) {
        if (!_dismissed.contains(o.id()))
            shown.append(o);
    }
    return shown;
}

// Follows the same hiding rule as `active`, without building the list; false when there are no
// findings.
bool ObservationProvider::hasCritical() const
{
    return std::any_of(_observations.cbegin(), _observations.cend(), [this](const Observation& o) {
        return o.isCritical() && !_dismissed.contains(o.id());
    });
}

QVariantList ObservationProvider::activeForQml() const
{
    QVariantList out;
    for (const Observation& o : active())
        out.append(QVariant::fromValue(o));
    return out;
}

// The id names a rule, not one invoice or contact. Hiding "factures_retard" therefore keeps that
// finding hidden when its count or its severity changes later. An id already hidden is not added
// twice, but the list is still saved and `changed` emitted.
void ObservationProvider::dismiss(const QString& id)
{
    if (!_dismissed.contains(id))
        _dismissed.append(id);
    _saveDismissed();
    Q_EMIT changed();
}

// Takes only the ids of the current findings: a rule that first matches later in the day is still
// shown.
void ObservationProvider::dismissAll()
{
    for (const Observation& o : std::as_const(_observations)) {
        if (!_dismissed.contains(o.id()))
            _dismissed.append(o.id());
    }
    _saveDismissed();
    Q_EMIT changed();
}

QString ObservationProvider::_fmtMoney(double amount)
{
    return Formats::shortMoney(amount);
}

QString ObservationProvider::_prefKey(const QString& uid)
{
    return kPrefPrefix + Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")) +
           QLatin1Char('_') + uid;
}

// Works from its arguments alone, with no clock or member read. Each rule adds at most one
// finding, and the two cash rules exclude each other, so the list holds four at most.
QList<Observation> ObservationProvider::compute(const QList<DevisDocument>& documents,
                                                const TresorerieStats& stats,
                                                const QList<TresorerieEntry>& entries,
                                                const QList<CrmContact>& contacts,
                                                const QDateTime& now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QList<Observation> found;

    // Overdue invoices, and the oldest delay among them.
    qsizetype overdue = 0;
    double overdueAmount = 0;
    // Starts at 0, so overdue invoices that give no due date leave the finding a warning.
    qint64 days = 0;
    // Quotes sent and left without news for two weeks or more.
    qsizetype unanswered = 0;
    for (const DevisDocument& d : documents) {
        // A document counts for one rule at most: the quote test is reached only when the overdue
        // test fails.
        if (d.isUnpaidOverdueFactureAt(nowMs)) {
            ++overdue;
            overdueAmount += d.totalTtc();
            if (const std::optional<qint64> due = d.echeanceUnix())
                days = std::max(days, wholeDaysSince(*due, nowMs));
        } else if (d.isPendingQuote() &&
                   wholeDaysSince(d.updatedAtUnix(), nowMs) >= kUnansweredQuoteDays) {
            ++unanswered;
        }
    }
    if (overdue > 0) {
        // Days are whole: 29 days and 23 hours count as 29 and stay a warning, 30 full days turn
        // critical and add the delay to the detail.
        const bool critical = days >= kCriticalOverdueDays;
        QString detail = _fmtMoney(overdueAmount) + QStringLiteral(" non encaissé");
        if (critical)
            detail += QStringLiteral(" · +%1 jours de retard").arg(days);
        found.append(Observation(
            QStringLiteral("factures_retard"),
            critical ? ObservationSeverity::critical : ObservationSeverity::warning,
            QStringLiteral("%1 facture%2 en retard de paiement").arg(overdue).arg(plural(overdue)),
            detail, QStringLiteral("/devis"), QStringLiteral("warning")));
    }
    // The "14 jours" of the title is plain text and must be changed together with
    // `kUnansweredQuoteDays`. "devis" is the same in the plural, so no suffix is needed.
    if (unanswered > 0) {
        found.append(Observation(
            QStringLiteral("devis_sans_reponse"), ObservationSeverity::info,
            QStringLiteral("%1 devis sans réponse depuis 14 jours ou plus").arg(unanswered),
            QStringLiteral("Une relance pourrait accélérer la décision client"),
            QStringLiteral("/devis"), QStringLiteral("hourglass_empty")));
    }

    // The cash position: a negative balance, else the last 30 days' trend.
    const double solde = stats.solde();
    if (solde < 0) {
        found.append(Observation(QStringLiteral("solde_negatif"), ObservationSeverity::critical,
                                 QStringLiteral("Solde trésorerie négatif"),
                                 QStringLiteral("Solde actuel : ") + _fmtMoney(solde),
                                 QStringLiteral("/tresorerie"),
                                 QStringLiteral("account_balance")));
    } else {
        // In seconds, like the entries' dates. An entry dated exactly at `since` still counts.
        const qint64 since = nowMs / 1000 - kTrendWindowSeconds;
        double income = 0;
        double spending = 0;
        for (const TresorerieEntry& e : entries) {
            if (e.dateUnix() < since)
                continue;
            if (e.isEntree())
                income += e.montant();
            else if (e.isSortie())
                spending += e.montant();
        }
        // Both tests are strict. With 1000 of income the limit is 1300, so spending 1200 is silent
        // and 1400 warns. With no income any spending passes the ratio, and the minimum keeps 40
        // from raising a warning.
        if (spending > kTrendMinimumSpending && spending > kTrendSpendingRatio * income) {
            found.append(Observation(
                QStringLiteral("tresorerie_trend"), ObservationSeverity::warning,
                QStringLiteral("Dépenses supérieures aux recettes (30 jours)"),
                QStringLiteral("Sorties ") + _fmtMoney(spending) + QStringLiteral(" · Entrées ") +
                    _fmtMoney(income),
                QStringLiteral("/tresorerie"), QStringLiteral("trending_down")));
        }
    }

    // Follow-ups overdue by the CRM's own rule: by calendar day, so one due
    // today is not late yet. Today's start is found once for the whole list.
    const qint64 todayStart = CrmContact::dayStartOf(now);
    const qsizetype late = std::count_if(contacts.cbegin(), contacts.cend(), [&](const CrmContact& c) {
        return c.isFollowupOverdueFrom(todayStart);
    });
    if (late > 0) {
        found.append(Observation(
            QStringLiteral("crm_relances"), ObservationSeverity::warning,
            QStringLiteral("%1 relance%2 CRM en retard").arg(late).arg(plural(late)),
            QStringLiteral("Des contacts attendent un suivi de votre part"), QStringLiteral("/crm"),
            QStringLiteral("contacts")));
    }
    return found;
}

// Replaces the whole list and notifies even when the findings come out the same.
void ObservationProvider::_recompute()
{
    if (!_loaded)
        return;
    _observations = compute(_devis.documents(), _tresorerie.stats(), _tresorerie.entries(),
                            _crm.contacts(), Clock::now());
    Q_EMIT changed();
}

void ObservationProvider::_loadDismissed()
{
    if (!_account.uid().isEmpty()) {
        try {
            // With nothing stored for the day, `_dismissed` is left as it is, which is why
            // `_onAccountChanged` empties it beforehand.
            const std::optional<QString> stored =
                Preferences::instance().getString(_prefKey(_account.uid()));
            if (stored) {
                const Json ids = JsonUtil::parse(*stored);
                if (!ids.is_array())
                    throw std::runtime_error("not an array");
                // Filled apart and assigned only once the whole array has been read: in ["a", 3]
                // the number throws, and "a" is not applied either.
                QStringList read;
                for (const Json& id : ids) {
                    if (!id.is_string())
                        throw std::runtime_error("an id that is not text");
                    const QString text = fromStd(id.get<std::string>());
                    if (!read.contains(text))
                        read.append(text);
                }
                _dismissed = read;
            }
        } catch (const std::exception&) {
            // An unreadable value hides nothing.
        }
    }
    // Set whatever happened above, including no account or an unreadable value; otherwise the
    // findings would never be computed.
    _loaded = true;
    _recompute();
}

void ObservationProvider::_saveDismissed()
{
    // Without an account the dismissals stay in memory for the run.
    if (_account.uid().isEmpty())
        return;
    // Made an array from the start, so that an empty list is also stored as one, the only form
    // `_loadDismissed` accepts.
    Json ids = Json::array();
    for (const QString& id : std::as_const(_dismissed))
        ids.push_back(id.toStdString());
    // A failed write is only logged: the dismissal still holds in memory and the caller goes on to
    // notify.
    try {
        Preferences::instance().setString(_prefKey(_account.uid()), JsonUtil::dump(ids));
    } catch (const std::exception& e) {
        Log::line(u"ObservationProvider",
                  QStringLiteral("Observations ignorées non enregistrées : %1")
                      .arg(QString::fromUtf8(e.what())));
    }
}

void ObservationProvider::_onAccountChanged()
{
    // Another account's day starts from its own dismissals.
    _dismissed.clear();
    // Before the first load there is nothing to redo: the read queued by the constructor is still
    // to come and will use the account current by then.
    if (_loaded)
        _loadDismissed();
}
