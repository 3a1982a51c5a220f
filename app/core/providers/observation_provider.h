#pragma once
// The observations: findings drawn from the documents, cash-flow and CRM
// holders for the home dashboard (overdue invoices, quotes left unanswered,
// a negative or worsening cash position, overdue follow-ups). Nothing is
// asked of the daemon; the list is computed again, whole, each time one of
// the three holders notifies.
//
// The user may hide a finding for the rest of the day. What is hidden is
// kept per account and per calendar day in the preferences (one JSON array
// of rule ids under "obs_dismissed_<yyyy-MM-dd>_<uid>"), read when the
// holder is made and again whenever another account signs in, so that one
// account's dismissals never hide another's findings. Until that first read
// has happened nothing is computed. Failures of the store are ignored.

#include "core/models/devis_document.h"
#include "core/models/observation.h"
#include "core/models/crm_contact.h"
#include "core/models/tresorerie_entry.h"
#include "core/providers/account_watch.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>

class CrmProvider;
class DevisProvider;
class TresorerieProvider;

class ObservationProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList active READ activeForQml NOTIFY changed)
    Q_PROPERTY(bool hasCritical READ hasCritical NOTIFY changed)
public:
    static inline const QString kPrefPrefix = QStringLiteral("obs_dismissed_");
    // The thresholds of the rules.
    static constexpr qint64 kCriticalOverdueDays = 30;
    static constexpr qint64 kUnansweredQuoteDays = 14;
    static constexpr qint64 kTrendWindowSeconds = 30 * 86400;
    static constexpr double kTrendMinimumSpending = 50;
    static constexpr double kTrendSpendingRatio = 1.3;

    ObservationProvider(DevisProvider& devis, TresorerieProvider& tresorerie, CrmProvider& crm,
                        QObject* parent = nullptr);
    ~ObservationProvider() override;

    // The findings of the last computation that are not hidden, in rule order.
    QList<Observation> active() const;
    bool hasCritical() const;
    // Every finding of the last computation, hidden or not.
    const QList<Observation>& observations() const { return _observations; }
    // The ids hidden for today, in the order they were hidden.
    const QStringList& dismissed() const { return _dismissed; }
    bool isLoaded() const { return _loaded; }

    Q_INVOKABLE void dismiss(const QString& id);
    Q_INVOKABLE void dismissAll();

    // Stops following the three holders.
    void dispose();

    // Computes the list again from the three holders and notifies (nothing
    // before the day's dismissals are read).
    void _recompute();

    // The findings of the rules over plain records, at `now` (local time):
    // invoices, quotes, cash position, follow-ups, in that order.
    static QList<Observation> compute(const QList<DevisDocument>& documents,
                                      const TresorerieStats& stats,
                                      const QList<TresorerieEntry>& entries,
                                      const QList<CrmContact>& contacts, const QDateTime& now);

    // The short money form of the titles and details: "4.2k €", "950 €",
    // "−2.5k €" (Formats::shortMoney).
    static QString _fmtMoney(double amount);
    // Today's key for the account `uid`.
    static QString _prefKey(const QString& uid);

Q_SIGNALS:
    void changed();

private:
    void _loadDismissed();
    void _saveDismissed();
    void _onAccountChanged();
    QVariantList activeForQml() const;

    DevisProvider& _devis;
    TresorerieProvider& _tresorerie;
    CrmProvider& _crm;
    QStringList _dismissed;
    QList<Observation> _observations;
    bool _loaded = false;
    QList<QMetaObject::Connection> _listeners;
    AccountWatch _account;
};
