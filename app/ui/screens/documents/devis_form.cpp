/*
 * Keeps one document's editable state in members and turns it into the field map that a save
 * sends. The arguments are set first, then load() starts a coroutine that either seeds a new form
 * or copies a stored document into those members, and then resolves its contact and its origin.
 * The content setters consult isLocked() before they write, and report through changed or
 * textsChanged, with totalsChanged following every changed. Labels, due date, chips and totals are
 * computed on each read from the same members, and saveFields() reuses those functions, so what is
 * displayed and what is sent agree.
 */
#include "devis_form.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/models/devis_choices.h"
#include "core/providers/crm_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/profile_provider.h"
#include "core/providers/tresorerie_provider.h"
#include "core/services/formats.h"

namespace {

QString trimmed(const QString& s)
{
    return s.trimmed();
}

} // namespace

DevisForm::DevisForm(QObject* parent)
    : DevisForm(HolderRegistry::instance().devis(), HolderRegistry::instance().crm(),
                {&HolderRegistry::instance().daemon(), &HolderRegistry::instance().profile(),
                 &HolderRegistry::instance().tresorerie()},
                parent)
{
}

// An empty ActionHolders leaves the daemon, profile and ledger pointers null.
DevisForm::DevisForm(DevisProvider& devis, CrmProvider& crm, QObject* parent)
    : DevisForm(devis, crm, ActionHolders{}, parent)
{
}

DevisForm::DevisForm(DevisProvider& devis, CrmProvider& crm, ActionHolders actions,
                     QObject* parent)
    : QObject(parent), m_devis(&devis), m_crm(&crm), m_daemon(actions.daemon),
      m_profile(actions.profile), m_tresorerie(actions.tresorerie)
{
    // A new document is dated at the form's creation; applyDocument() overwrites this with the
    // stored date.
    m_dateUnix = nowUnix();
    // An edit inside a line touches the totals alone, while a change in the number of lines goes
    // through changed, which the next connection forwards to totalsChanged. The forwarding runs
    // one way, so the signals cannot loop.
    connect(&m_lignes, &DevisFormLines::linesEdited, this, &DevisForm::totalsChanged);
    connect(&m_lignes, &DevisFormLines::countChanged, this, &DevisForm::changed);
    // Whether the form can be saved follows its state as well as its lines.
    connect(this, &DevisForm::changed, this, &DevisForm::totalsChanged);
    // The linked invoice comes from the holder's list.
    connect(m_devis, &DevisProvider::changed, this, &DevisForm::changed);
}

DevisForm::~DevisForm() = default;

qint64 DevisForm::nowUnix()
{
    return Clock::now().toSecsSinceEpoch();
}

// Both spellings of "no stored document" must go through here, since load and title branch on it.
bool DevisForm::isNewId(const QString& id)
{
    return id.isEmpty() || id == QLatin1String("new");
}

// --- arguments ---

void DevisForm::setDocumentId(const QString& id)
{
    // Changing the id does not fetch anything by itself: _load() reads it when it runs, so it has
    // to be set before load().
    if (m_documentId == id)
        return;
    m_documentId = id;
    Q_EMIT changed();
}

void DevisForm::setTypeDoc(const QString& type)
{
    // An empty type falls back to "devis". The value counts until a stored document is loaded;
    // from then on effectiveTypeDoc() takes the document's own type.
    const QString value = type.isEmpty() ? QStringLiteral("devis") : type;
    if (m_typeDoc == value)
        return;
    m_typeDoc = value;
    Q_EMIT changed();
}

void DevisForm::setOpeningContact(const QVariant& contact)
{
    // The exact metatype is compared, so that a value merely convertible to a contact is not
    // accepted. Anything else clears the opening contact, and is logged unless it is null or
    // invalid, the normal way for QML to pass none.
    if (contact.metaType() == QMetaType::fromType<CrmContact>()) {
        setOpeningContact(contact.value<CrmContact>());
        return;
    }
    if (contact.isValid() && !contact.isNull())
        Log::line(u"DevisForm", QStringLiteral("Contact d'ouverture ignoré : %1")
                                    .arg(QString::fromLatin1(contact.typeName())));
    setOpeningContact(std::optional<CrmContact>());
}

void DevisForm::setOpeningContact(const std::optional<CrmContact>& contact)
{
    m_openingContact = contact;
    Q_EMIT changed();
}

QVariant DevisForm::openingContactForQml() const
{
    // A QVariant holding nullptr reaches QML as null, whereas an invalid QVariant would arrive as
    // undefined.
    return m_openingContact ? QVariant::fromValue(*m_openingContact) : QVariant::fromValue(nullptr);
}

// --- loading ---

void DevisForm::load()
{
    // A repeated call does nothing while a load runs or after one succeeded. After a failure
    // m_loadError is set, so the same call acts as a retry.
    if (m_loadStarted && m_loadError.isEmpty())
        return; // loaded, or loading
    m_loadStarted = true;
    m_loading = true;
    m_loadError.clear();
    Q_EMIT changed();
    // A QCoro task starts at once and keeps running when the returned task is dropped. The flags
    // above must therefore be set first: for a new form without a fetch, _load() has already
    // finished when this call returns.
    _load();
}

QCoro::Task<> DevisForm::_load()
{
    // The coroutine can outlive the form. The guard is tested after each co_await, before any
    // member is touched, because the implicit this would dangle by then.
    QPointer<DevisForm> self(this);
    if (isNewId(m_documentId)) {
        // A new form starts with one blank line at the default VAT rate, 20 unless it was changed.
        m_lignes.reset({LigneState::fresh(m_tauxTvaDefaut)});
        if (m_openingContact) {
            // Filling m_contact along with the id makes the lookup further down skip this contact.
            // The company name is preferred as client name, and the person's display name stands
            // in when there is none.
            m_contactId = m_openingContact->id();
            m_contact = m_openingContact;
            m_clientNom = m_openingContact->company().isEmpty() ? m_openingContact->displayName()
                                                                : m_openingContact->company();
            m_clientEmail = m_openingContact->email();
            Q_EMIT textsChanged();
        }
    } else {
        if (!m_devis)
            co_return;
        // A local copy lives in the coroutine frame, so the argument stays valid if the id changes
        // or the form is destroyed during the wait.
        const QString id = m_documentId;
        const std::optional<DevisDocument> doc = co_await m_devis->getDocument(id);
        if (!self)
            co_return;
        // The holder is a guarded pointer and may have gone during the wait, hence the second test
        // before its error is read. An empty reason is replaced by a generic text, because an
        // empty m_loadError would mean success and let the form be saved.
        if (!doc) {
            // Never a blank new form in its place: its save would create a
            // document instead of changing this one.
            const QString why = m_devis ? m_devis->error().value_or(QString()) : QString();
            m_loadError = why.isEmpty() ? QStringLiteral("Document introuvable") : why;
            m_loading = false;
            Q_EMIT changed();
            co_return;
        }
        // This emits changed while m_loading is still true, so the fields appear before the
        // contact and origin are known, but saving stays blocked.
        applyDocument(*doc);
    }

    // An id already held by the form wins over the stored document's. With neither, no lookup is
    // made.
    const std::optional<QString> contactToResolve =
        m_contactId ? m_contactId : (m_doc ? m_doc->contactId() : std::nullopt);
    if (contactToResolve && !m_contact && m_crm) {
        const QString id = *contactToResolve;
        const std::optional<CrmContact> contact = co_await m_crm->getContact(id);
        if (!self)
            co_return;
        // A failed lookup is not a load failure. m_contactId stays unset and the form shows no
        // contact, while saveContact() still sends the stored id.
        if (contact) {
            m_contact = contact;
            m_contactId = id;
        }
    }

    // The origin is used for display alone, so if it cannot be fetched the form simply shows no
    // origin label.
    if (m_doc && m_doc->devisOrigineId() && !m_origine && m_devis) {
        const QString id = *m_doc->devisOrigineId();
        const std::optional<DevisDocument> origine = co_await m_devis->getDocument(id);
        if (!self)
            co_return;
        m_origine = origine;
    }

    // Cleared last, once every wait is over, since canSave() and actionsEnabled() both depend on
    // it.
    m_loading = false;
    Q_EMIT changed();
}

// Writes the members directly instead of calling the setters: with m_doc set, those would refuse
// the content of an issued document. The contact is left to _load(), which has to fetch it.
void DevisForm::applyDocument(const DevisDocument& doc)
{
    m_doc = doc;
    m_objet = doc.objet();
    m_clientNom = doc.clientNom();
    m_clientEmail = doc.clientEmail();
    m_clientAdresse = doc.clientAdresse();
    m_clientSiret = doc.clientSiret();
    m_notes = doc.notes();
    m_status = doc.status();
    m_dateUnix = doc.dateUnix();
    m_validiteJours = doc.validiteJours();
    m_echeanceUnix = doc.echeanceUnix();
    m_tauxTvaDefaut = doc.tauxTvaDefaut();
    QList<LigneState> lines;
    lines.reserve(doc.lignes().size());
    for (const DevisLigne& ligne : doc.lignes())
        lines.append(LigneState::fromLigne(ligne));
    m_lignes.reset(std::move(lines));
    Q_EMIT textsChanged();
    Q_EMIT changed();
}

// --- derived state ---

QString DevisForm::effectiveTypeDoc() const
{
    return m_doc ? m_doc->typeDoc() : m_typeDoc;
}

QString DevisForm::typeLabel() const
{
    return DevisDocument::labelOfType(effectiveTypeDoc());
}

QString DevisForm::title() const
{
    // The number appears once loading is over. Until then, and after a failed load, a stored
    // document reads "Modifier " and its type, and a new one "Nouveau " and its type.
    if (m_doc && !m_loading)
        return m_doc->numero();
    const bool stored = !isNewId(m_documentId);
    return (stored ? QStringLiteral("Modifier ") : QStringLiteral("Nouveau ")) + typeLabel();
}

bool DevisForm::isLocked() const
{
    return m_doc && m_doc->isLocked();
}

QString DevisForm::lockedNotice() const
{
    if (!isLocked())
        return {};
    return typeLabel() +
           QStringLiteral(" émise : le contenu est verrouillé par la loi (numérotation continue). "
                          "Vous pouvez encore changer le statut (ex. « Paiement reçu ») ou créer "
                          "un avoir pour la corriger.");
}

// Computed from the holder's current list on each call, so a quote invoiced elsewhere is noticed
// as soon as the list changes. If the holder is gone the set is empty, and the stored document
// alone decides.
QSet<QString> DevisForm::invoicedQuotes() const
{
    return DevisDocument::invoicedQuoteIds(m_devis ? m_devis->documents() : QList<DevisDocument>());
}

bool DevisForm::isInvoicedQuote() const
{
    // The type is tested first because canBecomeInvoice() being false means "already invoiced" for
    // a quote alone.
    return m_doc && m_doc->typeDoc() == QLatin1String("devis") &&
           !m_doc->canBecomeInvoice(invoicedQuotes());
}

bool DevisForm::canSave() const
{
    // An issued document may be saved whatever its lines hold, since saveFields() does not send
    // them for it.
    return !m_loading && m_loadError.isEmpty() && !m_saving && (isLocked() || m_lignes.allValid());
}

// --- fields ---

void DevisForm::setStatus(const QString& status)
{
    if (isLocked() && status == QLatin1String("brouillon"))
        return; // an issued number stays in the sequence
    if (isInvoicedQuote())
        return; // its status is the daemon's: its invoice exists
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT changed();
}

// The enabled flag mirrors the refusals in setStatus(): every chip is off for an invoiced quote,
// and "brouillon" is off for an issued document. Change both together, or a chip would look active
// and do nothing.
QVariantList DevisForm::statusChips() const
{
    QVariantList chips;
    const bool locked = isLocked();
    const bool invoiced = isInvoicedQuote();
    for (const QString& value : DevisChoices::statusesFor(effectiveTypeDoc())) {
        chips.append(QVariantMap{
            {QStringLiteral("value"), value},
            {QStringLiteral("label"), DevisDocument::labelOfStatus(value)},
            {QStringLiteral("selected"), value == m_status},
            {QStringLiteral("enabled"),
             !invoiced && !(locked && value == QLatin1String("brouillon"))}});
    }
    return chips;
}

void DevisForm::setDateUnix(qint64 seconds)
{
    // For an invoice with no picked due date, moving this date moves the due date too: 1 March
    // gives 31 March, and 2 March gives 1 April.
    if (isLocked() || m_dateUnix == seconds)
        return;
    m_dateUnix = seconds;
    Q_EMIT changed();
}

QString DevisForm::dateText() const
{
    return Formats::date(QDateTime::fromSecsSinceEpoch(m_dateUnix));
}

bool DevisForm::showsEcheance() const
{
    return effectiveTypeDoc() == QLatin1String("facture");
}

std::optional<qint64> DevisForm::echeanceUnix() const
{
    // A stored or picked date wins for every type, and the default is computed without being
    // written to the member, so it keeps following the document date.
    if (m_echeanceUnix)
        return m_echeanceUnix;
    // An invoice is due 30 days after its date unless a date was picked; an
    // issued one keeps what is stored, since its save does not send it.
    if (showsEcheance() && !isLocked())
        return m_dateUnix + kDefaultPaymentDelaySeconds;
    return std::nullopt;
}

void DevisForm::setEcheanceUnix(qint64 seconds)
{
    // An empty optional differs from any number, so picking the very date shown by default still
    // stores it. From then on, changing the document date no longer moves it.
    if (isLocked() || m_echeanceUnix == seconds)
        return;
    m_echeanceUnix = seconds;
    Q_EMIT changed();
}

QString DevisForm::echeanceText() const
{
    const std::optional<qint64> due = echeanceUnix();
    return due ? Formats::date(QDateTime::fromSecsSinceEpoch(*due)) : QStringLiteral("—");
}

QVariant DevisForm::echeanceUnixForQml() const
{
    const std::optional<qint64> due = echeanceUnix();
    return due ? QVariant(*due) : QVariant::fromValue(nullptr);
}

QStringList DevisForm::validiteChoices() const
{
    QStringList labels;
    for (int days : DevisChoices::validities())
        labels << QStringLiteral("%1 jours").arg(days);
    // A stored validity outside the standard choices gets an extra label at the end, so the picker
    // can show it. With choices 15, 30 and 60 and a stored 45, there would be four labels and "45
    // jours" would be last.
    if (!DevisChoices::validities().contains(m_validiteJours))
        labels << QStringLiteral("%1 jours").arg(m_validiteJours);
    return labels;
}

int DevisForm::validiteIndex() const
{
    const qsizetype i = DevisChoices::validities().indexOf(m_validiteJours);
    // An unlisted validity maps to the position just after the standard choices, where
    // validiteChoices() puts its label: index 3 in a list of three choices.
    return int(i >= 0 ? i : DevisChoices::validities().size());
}

void DevisForm::setValiditeIndex(int index)
{
    const auto& choices = DevisChoices::validities();
    // The extra label's index equals choices.size() and is refused here, which keeps the unlisted
    // validity in place when it is selected again.
    if (isLocked() || index < 0 || index >= choices.size() || choices.at(index) == m_validiteJours)
        return;
    m_validiteJours = choices.at(index);
    Q_EMIT changed();
}

bool DevisForm::setText(QString& field, const QString& text, bool editableWhenLocked)
{
    // Equal text is dropped without a signal, which stops a two-way QML binding from echoing back.
    // The flag is true for the notes alone, which an issued document may still change.
    if ((!editableWhenLocked && isLocked()) || field == text)
        return false;
    field = text;
    Q_EMIT textsChanged();
    return true;
}

void DevisForm::setObjet(const QString& text)
{
    setText(m_objet, text, false);
}

void DevisForm::setClientNom(const QString& text)
{
    setText(m_clientNom, text, false);
}

void DevisForm::setClientEmail(const QString& text)
{
    setText(m_clientEmail, text, false);
}

void DevisForm::setClientAdresse(const QString& text)
{
    setText(m_clientAdresse, text, false);
}

void DevisForm::setClientSiret(const QString& text)
{
    setText(m_clientSiret, text, false);
}

void DevisForm::setNotes(const QString& text)
{
    setText(m_notes, text, true);
}

double DevisForm::totalHt() const
{
    // Each line is converted again on every read, so the sum follows the text being typed. Nothing
    // is cached and no rounding is applied here.
    double sum = 0;
    for (const LigneState& line : m_lignes.lines())
        sum += line.toLigne().montantHt();
    return sum;
}

double DevisForm::totalTva() const
{
    double sum = 0;
    for (const LigneState& line : m_lignes.lines())
        sum += line.toLigne().montantTva();
    return sum;
}

// --- lines ---

void DevisForm::addLigne()
{
    if (isLocked())
        return;
    m_lignes.append(LigneState::fresh(m_tauxTvaDefaut));
}

void DevisForm::removeLigne(int row)
{
    // The last line cannot be removed, so the editor keeps at least one row to type in.
    if (isLocked() || m_lignes.rowCount() <= 1)
        return;
    m_lignes.remove(row);
}

// --- contact ---

void DevisForm::linkContact(const QVariant& contact)
{
    // Another type is ignored and the current link stays, unlike setOpeningContact(), which clears
    // on a mismatch.
    if (contact.metaType() == QMetaType::fromType<CrmContact>())
        linkContact(contact.value<CrmContact>());
}

void DevisForm::linkContact(const CrmContact& contact)
{
    m_contactId = contact.id();
    m_contact = contact;
    // Makes saveContact() send this choice instead of the stored contact. It is set for issued
    // documents too, as their contact may change while the client's name and e-mail may not.
    m_contactEdited = true;
    if (!isLocked()) {
        if (m_clientNom.isEmpty())
            m_clientNom = contact.company().isEmpty() ? contact.displayName() : contact.company();
        if (m_clientEmail.isEmpty())
            m_clientEmail = contact.email();
        Q_EMIT textsChanged();
    }
    Q_EMIT changed();
}

void DevisForm::unlinkContact()
{
    m_contact.reset();
    m_contactId.reset();
    // Without this flag saveContact() would fall back to the stored id and the unlink would be
    // lost. The client's name and e-mail keep their text.
    m_contactEdited = true;
    Q_EMIT changed();
}

QString DevisForm::contactLabel() const
{
    if (!m_contact)
        return {};
    const QString name = m_contact->displayName();
    const QString& company = m_contact->company();
    // A contact named after its company shows the name once, not twice.
    if (company.isEmpty() || company == name)
        return name;
    return name + QStringLiteral(" · ") + company;
}

QString DevisForm::titleContactName() const
{
    if (m_doc || !m_openingContact || !m_contact)
        return {};
    return m_openingContact->displayName();
}

// --- traceability ---

QString DevisForm::origineId() const
{
    return m_origine ? m_origine->id() : QString();
}

QString DevisForm::origineLabel() const
{
    if (!m_origine)
        return {};
    return QStringLiteral("Créé depuis ") + m_origine->typeLabel() + QLatin1Char(' ') +
           m_origine->numero();
}

namespace {

const DevisDocument* linkedInvoice(const DevisProvider* devis,
                                   const std::optional<DevisDocument>& doc)
{
    // The stored status is tested, not the one chosen in the chips, so selecting a status does not
    // make a link appear.
    if (!devis || !doc || doc->status() != QStringView(u"facturé"))
        return nullptr;
    for (const DevisDocument& d : devis->documents()) {
        // A document without an origin never matches, as an empty optional differs from any id.
        // The result points into the holder's list, so callers read it at once and do not keep it.
        if (d.devisOrigineId() == doc->id())
            return &d;
    }
    return nullptr;
}

} // namespace

QString DevisForm::factureLieeId() const
{
    const DevisDocument* invoice = linkedInvoice(m_devis, m_doc);
    return invoice ? invoice->id() : QString();
}

QString DevisForm::factureLieeLabel() const
{
    const DevisDocument* invoice = linkedInvoice(m_devis, m_doc);
    return invoice ? QStringLiteral("Facture liée : ") + invoice->numero() : QString();
}

// --- templates ---

QList<DevisTemplate> DevisForm::offeredTemplates(const QList<DevisTemplate>& all,
                                                 const QString& typeDoc)
{
    // Three templates of which one matches are all offered, while five of which two match give
    // those two. From four upwards the result can be empty if none has the type.
    if (all.size() < 4)
        return all;
    QList<DevisTemplate> out;
    for (const DevisTemplate& t : all) {
        if (t.typeDoc() == typeDoc)
            out.append(t);
    }
    return out;
}

void DevisForm::loadTemplates()
{
    _loadTemplates();
}

QCoro::Task<> DevisForm::_loadTemplates()
{
    if (!m_devis)
        co_return;
    QPointer<DevisForm> self(this);
    co_await m_devis->loadTemplates();
    // Emitted after a failed reload too, with whatever templates the holder has, so the picker
    // always gets an answer while the form exists.
    if (self)
        Q_EMIT templatesLoaded(offeredTemplates());
}

QVariantList DevisForm::offeredTemplates() const
{
    QVariantList out;
    if (!m_devis)
        return out;
    for (const DevisTemplate& t : offeredTemplates(m_devis->templates(), effectiveTypeDoc()))
        out.append(QVariant::fromValue(t));
    return out;
}

void DevisForm::applyTemplate(const QVariant& devisTemplate)
{
    if (devisTemplate.metaType() == QMetaType::fromType<DevisTemplate>())
        applyTemplate(devisTemplate.value<DevisTemplate>());
}

void DevisForm::applyTemplate(const DevisTemplate& t)
{
    if (isLocked())
        return;
    // The members are written directly so that one textsChanged covers all the texts. The lock was
    // already checked above.
    m_objet = t.objet();
    m_notes = t.notes();
    m_validiteJours = t.validiteJours();
    m_tauxTvaDefaut = t.tauxTvaDefaut();
    QList<LigneState> lines;
    for (const DevisLigne& ligne : t.lignes())
        lines.append(LigneState::fromLigne(ligne));
    // The rate was replaced just before, so the blank line takes the template's: a template at 10
    // without lines gives one line at 10.
    if (lines.isEmpty())
        lines.append(LigneState::fresh(m_tauxTvaDefaut));
    m_lignes.reset(std::move(lines));
    Q_EMIT textsChanged();
    Q_EMIT changed();
    Q_EMIT message(QStringLiteral("Modèle « %1 » appliqué").arg(t.name()), QString());
}

// The lock is not checked, because an issued document's content may serve as a template and the
// document itself is not changed.
void DevisForm::saveAsTemplate(const QString& name)
{
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        return;
    if (!m_lignes.allValid()) {
        Q_EMIT message(QStringLiteral("Corrigez les nombres invalides avant d'enregistrer."),
                       QStringLiteral("error"));
        return;
    }
    _saveAsTemplate(trimmedName);
}

// The name is taken by value so that it is kept in the coroutine frame. A reference would dangle
// after the first suspension, when the caller's local is gone.
QCoro::Task<> DevisForm::_saveAsTemplate(QString name)
{
    if (!m_devis)
        co_return;
    QPointer<DevisForm> self(this);
    // Built before the wait, so edits made while the request runs do not reach the template.
    const DevisTemplate fields(name, effectiveTypeDoc(), trimmed(m_objet), m_lignes.toLignes(),
                               trimmed(m_notes), m_validiteJours, m_tauxTvaDefaut);
    const std::optional<DevisTemplate> stored = co_await m_devis->saveTemplate(fields);
    if (!self)
        co_return;
    if (stored)
        Q_EMIT message(QStringLiteral("Modèle « %1 » sauvegardé ✓").arg(name),
                       QStringLiteral("success"));
    else
        Q_EMIT message(QStringLiteral("Erreur lors de la sauvegarde"), QStringLiteral("error"));
}

// --- saving ---

std::optional<Json> DevisForm::saveContact() const
{
    // With "c1" stored and its fetch failed, m_contactId is empty and unedited, so "c1" is sent
    // again. After an unlink the edited flag selects the empty id, and the stored one turns the
    // result into a JSON null. A new document without a contact has neither, so the key is left
    // out.
    const std::optional<QString> stored = m_doc ? m_doc->contactId() : std::nullopt;
    // A contact that could not be fetched at the load is still the stored
    // one: only the user's own link or unlink changes it.
    const std::optional<QString> contactId = m_contactEdited ? m_contactId
                                                             : (stored ? stored : m_contactId);
    if (contactId)
        return Json(toStd(*contactId));
    if (stored)
        return Json(); // unlinked
    return std::nullopt;
}

Json DevisForm::lignesJson() const
{
    return DevisLignes::toJson(m_lignes.toLignes());
}

Json DevisForm::saveFields() const
{
    Json fields = Json::object();
    // The branch follows the stored document's lock, so choosing another status in the form does
    // not change which fields are sent.
    if (isLocked()) {
        fields["status"] = toStd(m_status);
        fields["notes"] = toStd(trimmed(m_notes));
    } else {
        fields["type_doc"] = toStd(effectiveTypeDoc());
        // An invoiced quote's status stays the daemon's: a stale form never
        // puts "facturé" back to another status.
        if (!isInvoicedQuote())
            fields["status"] = toStd(m_status);
        fields["objet"] = toStd(trimmed(m_objet));
        fields["client_nom"] = toStd(trimmed(m_clientNom));
        fields["client_email"] = toStd(trimmed(m_clientEmail));
        fields["client_adresse"] = toStd(trimmed(m_clientAdresse));
        fields["client_siret"] = toStd(trimmed(m_clientSiret));
        fields["notes"] = toStd(trimmed(m_notes));
        fields["date_unix"] = m_dateUnix;
        fields["validite_jours"] = m_validiteJours;
        // Read through the function, not the member, so that an invoice's computed 30-day default
        // is saved as displayed. A document without a due date sends an explicit null.
        const std::optional<qint64> due = echeanceUnix();
        fields["echeance_unix"] = due ? Json(*due) : Json();
        fields["taux_tva_defaut"] = m_tauxTvaDefaut;
        fields["lignes"] = lignesJson();
    }
    if (const std::optional<Json> contact = saveContact())
        fields["contact_id"] = *contact;
    return fields;
}

QVariant DevisForm::documentForQml() const
{
    return m_doc ? QVariant::fromValue(*m_doc) : QVariant::fromValue(nullptr);
}
