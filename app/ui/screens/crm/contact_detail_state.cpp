/*
 * Runs a contact's page: fetches the contact, turns it into texts, tints and rows for QML, and
 * sends the page's edits out. An edit never touches m_contact directly; it goes through
 * updateContact() and comes back by _load(), the one place where m_contact is replaced or reset.
 * Quotes and invoices take another path: rebuildDocuments() caches them when the id is set and
 * when DevisProvider changes. The coroutines can outlive the page, so they hold a QPointer to it
 * and test it after waiting, before they use a member again. Getters compute from m_contact when
 * read, so a change of state must end in changed().
 */
#include "contact_detail_state.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/models/crm_status.h"
#include "core/platform/link_policy.h"
#include "core/platform/url_launcher.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/services/formats.h"
#include "crm_look.h"

#include <QHash>
#include <algorithm>

namespace {

// Gives a tint the two keys QML reads; timeline() builds each of its rows on top of this map.
QVariantMap tintMap(const ContactDetailState::Tint& tint)
{
    return {{QStringLiteral("color"), tint.color}, {QStringLiteral("role"), tint.role}};
}

} // namespace

ContactDetailState::ContactDetailState(QObject* parent)
    : ContactDetailState(&HolderRegistry::instance().crm(), &HolderRegistry::instance().devis(), parent)
{
}

// Either holder may be null: without m_crm the loads and changes do nothing, without m_devis the
// document list stays empty. Only DevisProvider is followed, so the contact itself is refreshed by
// this object's own loads.
ContactDetailState::ContactDetailState(CrmProvider* crm, DevisProvider* devis, QObject* parent)
    : QObject(parent), m_crm(crm), m_devis(devis)
{
    if (m_devis)
        connect(m_devis, &DevisProvider::changed, this, &ContactDetailState::rebuildDocuments);
}

// --- what the page shows ---

QStringList ContactDetailState::headerChipsOf(const CrmContact& contact)
{
    QStringList chips{CrmStatus::labelOf(contact.status())};
    if (contact.typeRelation() != QLatin1String("pro"))
        chips.append(contact.typeRelation());
    if (contact.categorie() != QLatin1String("autre"))
        chips.append(contact.categorieInfo().second);
    return chips;
}

QString ContactDetailState::interactionCountTextOf(int count)
{
    if (count <= 0)
        return QString();
    return QString::number(count) + (count >= 2 ? QStringLiteral(" interactions") : QStringLiteral(" interaction"));
}

QVariantList ContactDetailState::extraLinesOf(const Json& extra)
{
    QVariantList out;
    // Only a JSON object has keys: it.key() below would throw on an array or a plain value.
    if (!extra.is_object())
        return out;
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // A string is taken as it is, anything else as its JSON text. A JSON null therefore
        // becomes "null" and is skipped below, and so is a string that happens to hold "null".
        const QString value = it.value().is_string() ? QString::fromStdString(it.value().get<std::string>())
                                                     : JsonUtil::dump(it.value());
        if (value.isEmpty() || value == QLatin1String("null"))
            continue;
        out.append(QVariantMap{{QStringLiteral("key"), QString::fromStdString(it.key()).replace(u'_', u' ')},
                               {QStringLiteral("value"), value}});
    }
    return out;
}

QList<DevisDocument> ContactDetailState::linkedDocuments(const QList<DevisDocument>& documents,
                                                         const QString& contactId)
{
    QList<DevisDocument> out;
    for (const DevisDocument& d : documents) {
        // A document without a contact has no value here, so the test must come before the
        // dereference.
        if (d.contactId() && *d.contactId() == contactId)
            out.append(d);
    }
    // The sort is stable so that documents with the same date keep the holder's order and do not
    // swap places from one rebuild to the next.
    std::stable_sort(out.begin(), out.end(),
                     [](const DevisDocument& a, const DevisDocument& b) { return a.dateUnix() > b.dateUnix(); });
    return out;
}

QString ContactDetailState::documentStatusLabel(const QString& status)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("brouillon"), QStringLiteral("Brouillon")},
        {QStringLiteral("envoyé"), QStringLiteral("Envoyé")},
        {QStringLiteral("accepté"), QStringLiteral("Accepté")},
        {QStringLiteral("refusé"), QStringLiteral("Refusé")},
        {QStringLiteral("expiré"), QStringLiteral("Expiré")},
        {QStringLiteral("facturé"), QStringLiteral("Facturé")},
        {QStringLiteral("envoyée"), QStringLiteral("Envoyée")},
        {QStringLiteral("payée"), QStringLiteral("Payée")},
        {QStringLiteral("en_retard"), QStringLiteral("En retard")},
        {QStringLiteral("annulée"), QStringLiteral("Annulée")},
    };
    // A status missing from the table is shown as its raw text rather than as a blank.
    return labels.value(status, status);
}

// Sets either a fixed colour or a theme role, never both. "brouillon", "expiré", "annulée" and
// unknown statuses all end in the neutral "outline" role.
ContactDetailState::Tint ContactDetailState::documentStatusTint(const QString& status)
{
    // Not QLatin1String: the statuses carry accents.
    if (status == QStringLiteral("envoyé") || status == QStringLiteral("envoyée"))
        return {QStringLiteral("#F57C00"), {}};
    if (status == QStringLiteral("accepté") || status == QStringLiteral("payée"))
        return {QStringLiteral("#4CAF50"), {}};
    if (status == QStringLiteral("refusé") || status == QStringLiteral("en_retard"))
        return {{}, QStringLiteral("error")};
    if (status == QStringLiteral("facturé"))
        return {{}, QStringLiteral("primary")};
    return {{}, QStringLiteral("outline")};
}

// Tests the same kinds as kindTint(), so a new kind belongs in both. An unknown kind is not
// treated as "autre": it gets the note icon here and the "primary" role there.
QString ContactDetailState::kindIcon(const QString& kind)
{
    if (kind == QLatin1String("email"))
        return QStringLiteral("email");
    if (kind == QLatin1String("appel"))
        return QStringLiteral("phone");
    if (kind == QLatin1String("rdv"))
        return QStringLiteral("event");
    if (kind == QLatin1String("devis"))
        return QStringLiteral("description");
    if (kind == QLatin1String("autre"))
        return QStringLiteral("chat_bubble_outline");
    return QStringLiteral("sticky_note_2");
}

ContactDetailState::Tint ContactDetailState::kindTint(const QString& kind)
{
    if (kind == QLatin1String("email"))
        return {QStringLiteral("#2196F3"), {}};
    if (kind == QLatin1String("appel"))
        return {QStringLiteral("#4CAF50"), {}};
    if (kind == QLatin1String("rdv"))
        return {{}, QStringLiteral("tertiary")};
    if (kind == QLatin1String("devis"))
        return {QStringLiteral("#FF9800"), {}};
    if (kind == QLatin1String("autre"))
        return {{}, QStringLiteral("secondary")};
    return {{}, QStringLiteral("primary")};
}

ContactDetailState::PickerRange ContactDetailState::followupPickerRange(qint64 now,
                                                                        std::optional<qint64> followup)
{
    const qint64 first = now - kDay;
    const qint64 last = now + kPickerDaysAhead * kDay;
    // With now = 1,000,000,000 and no follow-up, the picker opens on 1,000,604,800, seven days on.
    // A follow-up ten days past, 999,136,000, lies before first (999,913,600) and is raised to it,
    // so the initial day is always one the picker can show.
    const qint64 wanted = followup.value_or(now + kDefaultFollowupDays * kDay);
    return {std::clamp(wanted, first, last), first, last};
}

QUrl ContactDetailState::mailtoUrl(const QString& email)
{
    // Blanks around the address are forgiven; a blank inside it is refused below.
    const QString address = email.trimmed();
    // Mail programs decode the address before they split it into
    // recipients and headers, so escaping alone is not enough: a value that
    // is not one plain address is not handed over at all.
    const qsizetype at = address.indexOf(u'@');
    // indexOf() gives -1 when there is no "@", so at <= 0 refuses both "name" and "@host". The
    // size test refuses "name@", and the second search refuses "a@b@c".
    if (at <= 0 || at == address.size() - 1 || address.indexOf(u'@', at + 1) >= 0)
        return {};
    for (const QChar ch : address) {
        // Other_Format covers invisible characters such as zero-width marks, which isSpace() does
        // not catch.
        if (ch.isSpace() || ch.category() == QChar::Other_Control || ch.category() == QChar::Other_Format ||
            QStringView(u",;?&<>\"").contains(ch))
            return {};
    }
    // What is left is escaped ("%" too), so that nothing decodes into a
    // separator.
    return QUrl::fromEncoded("mailto:" + QUrl::toPercentEncoding(address, "@"), QUrl::StrictMode);
}

QUrl ContactDetailState::telUrl(const QString& phone)
{
    // Digits, a leading "+" and the usual separators; blanks are dropped.
    QString number;
    // "+33 6.12" becomes "+336.12". The "+" is accepted only while number is still empty: " +33"
    // passes because the blank was dropped, "(+33)" does not because "(" is already there. The
    // range test admits ASCII digits only, where QChar::isDigit() would let other scripts through.
    for (const QChar ch : phone) {
        if (ch.isSpace())
            continue;
        const bool allowed = (ch >= u'0' && ch <= u'9') || (ch == u'+' && number.isEmpty()) ||
                             QStringView(u".-()").contains(ch);
        if (!allowed)
            return {};
        number.append(ch);
    }
    // Separators alone, such as "+-", and an empty input get past the loop, so at least one digit
    // is required.
    if (!std::any_of(number.begin(), number.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; }))
        return {};
    // Only ASCII characters are left at this point, so toLatin1() loses nothing.
    return QUrl::fromEncoded("tel:" + number.toLatin1(), QUrl::StrictMode);
}

// The documents come from a holder already at hand, so they are rebuilt at once, before the
// contact is asked for. changed() is emitted even when they come out the same, because the id
// itself changed.
void ContactDetailState::setContactId(const QString& id)
{
    if (m_contactId == id)
        return;
    m_contactId = id;
    rebuildDocuments();
    Q_EMIT changed();
    reload();
}

QVariant ContactDetailState::contactForQml() const
{
    return m_contact ? QVariant::fromValue(*m_contact) : QVariant();
}

void ContactDetailState::setNotesText(const QString& text)
{
    if (m_notesText == text)
        return;
    m_notesText = text;
    Q_EMIT notesTextChanged();
}

QString ContactDetailState::initials() const
{
    return m_contact ? CrmLook::initials(*m_contact) : QString();
}

QStringList ContactDetailState::headerChips() const
{
    return m_contact ? headerChipsOf(*m_contact) : QStringList();
}

QString ContactDetailState::interactionCountText() const
{
    return m_contact ? interactionCountTextOf(m_contact->interactionCount()) : QString();
}

// Tags alone are enough to show the block, even without an e-mail or a phone.
bool ContactDetailState::showsCoordinates() const
{
    return m_contact &&
           (!m_contact->email().isEmpty() || !m_contact->phone().isEmpty() || !m_contact->tags().isEmpty());
}

QVariantList ContactDetailState::extraLines() const
{
    return m_contact ? extraLinesOf(m_contact->extra()) : QVariantList();
}

QVariantList ContactDetailState::timeline() const
{
    QVariantList out;
    if (!m_contact)
        return out;
    // The clock is read once for the whole list, so that all date labels are relative to the same
    // moment even if midnight passes during the loop.
    const QDateTime now = Clock::now();
    const QList<CrmInteraction>& list = m_contact->interactions();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const CrmInteraction& it = list[i];
        QVariantMap row = tintMap(kindTint(it.kind()));
        row.insert(QStringLiteral("kind"), it.kind());
        row.insert(QStringLiteral("kindLabel"), it.kindLabel());
        row.insert(QStringLiteral("dateLabel"), it.dateLabelAt(now));
        row.insert(QStringLiteral("content"), it.content());
        row.insert(QStringLiteral("icon"), kindIcon(it.kind()));
        // Rows keep the order of the contact's list; the flag marks its final row, which for a
        // single exchange is also the first.
        row.insert(QStringLiteral("last"), i == list.size() - 1);
        out.append(row);
    }
    return out;
}

bool ContactDetailState::followupOverdue() const
{
    // The label's rule: a follow-up set for today is due, not late, all day.
    return m_contact && m_contact->isFollowupOverdueAt(Clock::now());
}

// Needs only the id, not a loaded contact, so documents can show before the contact arrives or
// when its load fails. An empty id or a missing holder gives an empty list.
void ContactDetailState::rebuildDocuments()
{
    QVariantList out;
    if (m_devis && !m_contactId.isEmpty()) {
        for (const DevisDocument& d : linkedDocuments(m_devis->documents(), m_contactId)) {
            const bool facture = d.typeDoc() == QLatin1String("facture");
            const Tint tint = documentStatusTint(d.status());
            out.append(QVariantMap{{QStringLiteral("id"), d.id()},
                                   {QStringLiteral("numero"), d.numero()},
                                   {QStringLiteral("isFacture"), facture},
                                   {QStringLiteral("typeText"), facture ? QStringLiteral("Facture") : QStringLiteral("Devis")},
                                   {QStringLiteral("objet"), d.objet()},
                                   {QStringLiteral("statusLabel"), documentStatusLabel(d.status())},
                                   {QStringLiteral("statusColor"), tint.color},
                                   {QStringLiteral("statusRole"), tint.role},
                                   {QStringLiteral("amountText"), Formats::moneyFr(d.totalTtc())},
                                   {QStringLiteral("dateText"), Formats::dateOfUnix(d.dateUnix())}});
        }
    }
    // The holder signals changes to any document, including those of other contacts. Since
    // changed() makes QML read nearly all the page's properties again, it is emitted only when
    // this contact's rows differ.
    if (out == m_documents)
        return;
    m_documents = out;
    Q_EMIT changed();
}

QVariantMap ContactDetailState::followupPicker() const
{
    const PickerRange r = followupPickerRange(Clock::now().toSecsSinceEpoch(),
                                              m_contact ? m_contact->nextFollowupUnix() : std::nullopt);
    // JavaScript numbers are doubles; Unix seconds are far below 2^53, so the conversion is exact.
    return {{QStringLiteral("initial"), double(r.initial)},
            {QStringLiteral("first"), double(r.first)},
            {QStringLiteral("last"), double(r.last)}};
}

// --- what the page does ---

void ContactDetailState::fail(const QString& text)
{
    Q_EMIT message(text, QString(), kMessageMs);
}

void ContactDetailState::reload()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    if (m_crm && !m_contactId.isEmpty())
        _load();
}

QCoro::Task<> ContactDetailState::_load()
{
    QPointer<ContactDetailState> self(this);
    // Each load takes a number, and one older than the load last shown is dropped. If loads 1 and
    // 2 run and 2 ends first, m_loadShown is 2 and the late answer 1 is ignored; if 1 ends first
    // it is shown, then replaced by 2.
    const quint64 ticket = ++m_loadsStarted;
    const CrmProvider::ContactLookup found = co_await m_crm->lookupContact(m_contactId);
    if (!self || ticket < m_loadShown)
        co_return;
    m_loadShown = ticket;
    // Must be read before m_loading is cleared: it tells the first load, whose failure the page
    // shows in place, from a retry, whose failure is also sent as a message.
    const bool first = m_loading;
    m_loading = false;
    if (found.contact) {
        m_contact = found.contact;
        m_notFound = false;
        m_loadError.clear();
        // Notes being typed stay as they are.
        if (!m_editingNotes)
            setNotesText(m_contact->notes());
    } else if (!found.failure) {
        // No contact and no failure means the daemon answered that there is none. The editor is
        // closed too, since there is nothing left to save its text to.
        m_contact.reset();
        m_notFound = true;
        m_loadError.clear();
        m_editingNotes = false;
    } else if (m_contact) {
        fail(QStringLiteral("Impossible de recharger le contact : ") + *found.failure);
    } else {
        m_loadError = *found.failure;
        if (!first)
            fail(QStringLiteral("Impossible de charger le contact : ") + *found.failure);
    }
    Q_EMIT changed();
}

void ContactDetailState::changeStatus(const QString& status)
{
    if (!m_contact || !m_crm)
        return;
    // The status shown does not move yet: it follows when the reload brings the stored contact, so
    // a refused change needs no undoing here.
    CrmProvider::ContactChanges changes;
    changes.status = status;
    _changeThenLoad(m_contact->id(), changes, QStringLiteral("Le statut n'a pas pu être changé."));
}

void ContactDetailState::setFollowup(qint64 dayUnix)
{
    if (!m_contact || !m_crm)
        return;
    CrmProvider::ContactChanges changes;
    changes.nextFollowupUnix = dayUnix;
    _changeThenLoad(m_contact->id(), changes, QStringLiteral("La date de relance n'a pas pu être enregistrée."));
}

void ContactDetailState::clearFollowup()
{
    if (!m_contact || !m_crm)
        return;
    CrmProvider::ContactChanges changes;
    // Removal has a flag of its own because an unset nextFollowupUnix is also what a change of
    // status or notes carries.
    changes.clearFollowup = true;
    _changeThenLoad(m_contact->id(), changes, QStringLiteral("La date de relance n'a pas pu être supprimée."));
}

// Takes its arguments by value: the coroutine resumes after the caller has returned, when
// references to its locals would dangle. The reload runs after a failure as well, so the page ends
// on what is stored.
QCoro::Task<> ContactDetailState::_changeThenLoad(QString id, CrmProvider::ContactChanges changes,
                                                  QString failureText)
{
    QPointer<ContactDetailState> self(this);
    const bool ok = co_await m_crm->updateContact(id, changes);
    if (!self)
        co_return;
    if (!ok)
        fail(failureText);
    co_await _load();
}

void ContactDetailState::startEditingNotes()
{
    if (!m_contact || m_editingNotes)
        return;
    m_editingNotes = true;
    setNotesText(m_contact->notes());
    Q_EMIT changed();
}

void ContactDetailState::cancelNotes()
{
    // While a save runs its outcome decides whether the editor closes, so a cancel is ignored
    // until then.
    if (!m_editingNotes || m_savingNotes)
        return;
    m_editingNotes = false;
    setNotesText(m_contact ? m_contact->notes() : QString());
    Q_EMIT changed();
}

void ContactDetailState::saveNotes()
{
    if (!m_contact || !m_crm || !m_editingNotes || m_savingNotes)
        return;
    _saveNotes(m_contact->id(), m_notesText.trimmed());
}

QCoro::Task<> ContactDetailState::_saveNotes(QString id, QString text)
{
    QPointer<ContactDetailState> self(this);
    // Set before the first wait, hence before saveNotes() returns, so a second call finds it set
    // and sends nothing.
    m_savingNotes = true;
    Q_EMIT changed();
    CrmProvider::ContactChanges changes;
    changes.notes = text;
    const bool ok = co_await m_crm->updateContact(id, changes);
    if (!self)
        co_return;
    m_savingNotes = false;
    // Editing must end before _load() runs, as a load leaves the text alone while it is on; this
    // is how the trimmed, stored notes replace what was typed. After a failure editing stays on,
    // so the same reload keeps the text.
    if (ok)
        m_editingNotes = false;
    else
        fail(QStringLiteral("Les notes n'ont pas pu être enregistrées."));
    Q_EMIT changed();
    co_await _load();
}

void ContactDetailState::deleteContact()
{
    if (!m_contact || !m_crm || m_deleting)
        return;
    // The id is copied into the coroutine, so a reload that replaces m_contact meanwhile cannot
    // change which contact is deleted.
    _delete(m_contact->id());
}

QCoro::Task<> ContactDetailState::_delete(QString id)
{
    QPointer<ContactDetailState> self(this);
    m_deleting = true;
    Q_EMIT changed();
    const bool ok = co_await m_crm->deleteContact(id);
    if (!self)
        co_return;
    // Cleared whatever the outcome, so that after a failure the deletion can be tried again.
    m_deleting = false;
    Q_EMIT changed();
    if (ok)
        Q_EMIT closeRequested();
    else
        fail(QStringLiteral("❌ Impossible de supprimer le contact. Vérifiez la connexion."));
}

void ContactDetailState::call()
{
    if (!m_contact || m_contact->phone().isEmpty())
        return;
    const QUrl url = telUrl(m_contact->phone());
    // telUrl() returns an empty URL for a number it refuses, and an empty QUrl is not valid. A
    // contact without a number is left in silence above; only an unusable one is reported.
    if (url.isValid())
        UrlLauncher::instance().launch(url, UrlLauncher::Mode::externalApplication);
    else
        fail(QStringLiteral("Numéro de téléphone invalide"));
}

void ContactDetailState::email()
{
    if (!m_contact || m_contact->email().isEmpty())
        return;
    const QUrl url = mailtoUrl(m_contact->email());
    if (url.isValid())
        LinkPolicy::open(url);
    else
        fail(QStringLiteral("Adresse e-mail invalide"));
}
