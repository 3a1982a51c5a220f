/*
 * Holds an entry form's values and turns them into one add, update or delete request on the ledger
 * provider. setEntry fills the fields, the setters keep direction and category consistent, and
 * save passes the typed texts through fieldsOf before _save sends them. _save and _delete are
 * coroutines that share `m_saving` as their lock and `m_error` as their outcome text. After each
 * await they check that the object still exists and was not dismissed before touching it.
 */
#include "tresorerie_entry_dialog_state.h"

#include "core/clock.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/tresorerie_provider.h"
#include "core/services/formats.h"

#include <QPointer>
#include <cmath>

namespace {

const QString kEntree = QStringLiteral("entree");
const QString kSortie = QStringLiteral("sortie");

} // namespace

TresorerieEntryDialogState::TresorerieEntryDialogState(QObject* parent)
    : TresorerieEntryDialogState(HolderRegistry::instance().tresorerie(),
                                 HolderRegistry::instance().daemon(), parent)
{
}

TresorerieEntryDialogState::TresorerieEntryDialogState(TresorerieProvider& ledger,
                                                       DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_ledger(ledger), m_daemon(daemon)
{
    // The explicit optional type selects the typed overload, so a fresh dialog starts with the
    // defaults of a new entry.
    setEntry(std::optional<TresorerieEntry>());
}

void TresorerieEntryDialogState::setEntry(const QVariant& entry)
{
    // Only an exact TresorerieEntry counts. Any other variant, including an invalid one, becomes
    // nullopt and so a new entry.
    setEntry(entry.metaType() == QMetaType::fromType<TresorerieEntry>()
                 ? std::optional<TresorerieEntry>(entry.value<TresorerieEntry>())
                 : std::nullopt);
}

void TresorerieEntryDialogState::setEntry(const std::optional<TresorerieEntry>& entry)
{
    m_entry = entry;
    if (entry) {
        m_typeFlux = entry->typeFlux();
        m_montant = Formats::fixed(entry->montant(), 2);
        m_libelle = entry->libelle();
        m_categorie = entry->categorie();
        m_date = QDateTime::fromSecsSinceEpoch(entry->dateUnix());
        m_notes = entry->notes();
    } else {
        m_typeFlux = kEntree;
        m_montant.clear();
        m_libelle.clear();
        m_categorie = QStringLiteral("autre");
        m_date = Clock::now();
        m_notes.clear();
    }
    m_error.clear();
    // Two signals because the starting texts and the title listen to `loaded`, while direction,
    // category, date and error listen to `changed`. Later setters emit just `changed`, which
    // leaves the typed texts alone.
    Q_EMIT loaded();
    Q_EMIT changed();
}

QVariant TresorerieEntryDialogState::entryForQml() const
{
    return m_entry ? QVariant::fromValue(*m_entry) : QVariant();
}

QString TresorerieEntryDialogState::title() const
{
    return editing() ? QStringLiteral("Modifier le mouvement") : QStringLiteral("Nouveau mouvement");
}

int TresorerieEntryDialogState::fluxIndex() const
{
    return m_typeFlux == kEntree ? 0 : m_typeFlux == kSortie ? 1 : -1;
}

QStringList TresorerieEntryDialogState::categories() const
{
    return TresorerieCats::forFlux(m_typeFlux);
}

int TresorerieEntryDialogState::categorieIndex() const
{
    return int(TresorerieCats::forFlux(m_typeFlux).indexOf(m_categorie));
}

QString TresorerieEntryDialogState::dateText() const
{
    return Formats::date(m_date);
}

void TresorerieEntryDialogState::setFluxIndex(int index)
{
    if (index == 0 || index == 1)
        setTypeFlux(index == 0 ? kEntree : kSortie);
}

void TresorerieEntryDialogState::setTypeFlux(const QString& typeFlux)
{
    m_typeFlux = typeFlux;
    // first() needs a non-empty list, so forFlux must offer at least one category for whatever
    // direction is passed here.
    const QStringList& offered = TresorerieCats::forFlux(typeFlux);
    if (!offered.contains(m_categorie))
        m_categorie = offered.first();
    Q_EMIT changed();
}

void TresorerieEntryDialogState::setCategorieIndex(int index)
{
    const QStringList& offered = TresorerieCats::forFlux(m_typeFlux);
    m_categorie = index >= 0 && index < offered.size() ? offered[index] : offered.first();
    Q_EMIT changed();
}

void TresorerieEntryDialogState::setPickedDate(double unixSeconds)
{
    // Converting NaN or an infinity to qint64 is undefined, so such a value is dropped and the
    // current date stays.
    if (!std::isfinite(unixSeconds))
        return;
    // The day picked at local midnight: its time of day is dropped.
    const QDate day = QDateTime::fromSecsSinceEpoch(qint64(unixSeconds)).date();
    m_date = QDateTime(day, QTime(0, 0));
    Q_EMIT changed();
}

std::optional<Json> TresorerieEntryDialogState::fieldsOf(const QString& montant,
                                                         const QString& libelle,
                                                         const QString& notes)
{
    const std::optional<double> amount = Formats::readNumber(montant);
    // Zero and negative amounts are refused because the direction travels separately in
    // `type_flux`: an outgoing 80 is sent as 80 with "sortie", not as -80.
    if (!amount || !std::isfinite(*amount) || *amount <= 0) {
        m_error = QStringLiteral("Montant invalide");
        Q_EMIT changed();
        return std::nullopt;
    }
    Json fields = Json::object();
    fields["type_flux"] = toStd(m_typeFlux);
    fields["montant"] = *amount;
    fields["libelle"] = toStd(libelle.trimmed());
    fields["categorie"] = toStd(m_categorie);
    // Integer division drops the milliseconds that Clock::now() may carry: 1999 ms gives 1 s.
    fields["date_unix"] = m_date.toMSecsSinceEpoch() / 1000;
    fields["notes"] = toStd(notes.trimmed());
    return fields;
}

bool TresorerieEntryDialogState::checkLink()
{
    if (m_daemon.isConnected())
        return true;
    m_error = QStringLiteral("Daemon non connecté");
    Q_EMIT changed();
    return false;
}

void TresorerieEntryDialogState::fail()
{
    // Does not emit: the callers clear `m_saving` first, then call this and emit `changed` once
    // for both.
    const QString kept = m_ledger.error().value_or(QString());
    m_error = kept.isEmpty() ? QStringLiteral("Erreur inconnue") : kept;
}

void TresorerieEntryDialogState::save(const QString& montant, const QString& libelle,
                                      const QString& notes)
{
    if (m_saving)
        return;
    if (const std::optional<Json> fields = fieldsOf(montant, libelle, notes))
        _save(*fields);
}

QCoro::Task<> TresorerieEntryDialogState::_save(const Json& fields)
{
    if (!checkLink())
        co_return;
    // A coroutine keeps a reference parameter as a reference, and save()'s optional is gone once
    // _save first suspends. The copy lives in the coroutine frame until the request ends.
    const Json sent = fields;
    const std::optional<TresorerieEntry> entry = m_entry;
    QPointer<TresorerieEntryDialogState> self(this);
    // Set before the first await, so that a second save or a deletion started meanwhile is ignored
    // by save() and deleteEntry().
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    std::optional<TresorerieEntry> result;
    if (entry)
        result = co_await m_ledger.updateEntry(entry->id(), sent);
    else
        result = co_await m_ledger.addEntry(sent);
    // `self` is tested first: if the object is gone, reading `m_dismissed` would touch freed
    // memory.
    if (!self || m_dismissed)
        co_return;
    m_saving = false;
    if (result) {
        Q_EMIT changed();
        Q_EMIT done();
        co_return;
    }
    fail();
    Q_EMIT changed();
}

void TresorerieEntryDialogState::deleteEntry()
{
    if (!m_saving && m_entry)
        _delete();
}

QCoro::Task<> TresorerieEntryDialogState::_delete()
{
    // Tested again although deleteEntry() did so, because _delete can also be called directly and
    // dereferences `m_entry` below.
    if (!m_entry || !checkLink())
        co_return;
    // Copied before the await, so the request does not depend on `m_entry`, which setEntry may
    // replace meanwhile.
    const QString id = m_entry->id();
    QPointer<TresorerieEntryDialogState> self(this);
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    const bool deleted = co_await m_ledger.deleteEntry(id);
    if (!self || m_dismissed)
        co_return;
    m_saving = false;
    if (deleted) {
        Q_EMIT changed();
        Q_EMIT done();
        co_return;
    }
    fail();
    Q_EMIT changed();
}
