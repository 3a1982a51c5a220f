/*
 * Holds the state behind a form that adds or edits a catalogue item. setItemId() loads the
 * starting values, save() checks the typed texts through draftOf(), and _save() sends the draft to
 * the catalogue and reports with saved() or failed(). Whether m_itemId is empty decides between
 * adding and updating. The error texts and m_saving are announced through the one signal
 * changed().
 */
#include "catalogue_item_dialog_state.h"

#include "core/providers/holder_registry.h"
#include "core/services/formats.h"

#include <QPointer>

namespace {

const QString kRequired = QStringLiteral("Requis");
const QString kNotANumber = QStringLiteral("Nombre invalide");

// "" when the text is there: blanks count as text.
QString requiredError(const QString& text)
{
    return text.isEmpty() ? kRequired : QString();
}

// The number typed, or the error to show under its field.
std::optional<double> number(const QString& text, QString& error)
{
    // Also clears what an earlier attempt left in the field. An empty text is reported as
    // required, and only other text can be an invalid number.
    error = requiredError(text);
    if (!error.isEmpty())
        return std::nullopt;
    const std::optional<double> value = Formats::readNumber(text);
    if (!value)
        error = kNotANumber;
    return value;
}

} // namespace

CatalogueItemDialogState::CatalogueItemDialogState(QObject* parent) : QObject(parent)
{
    // An empty id loads the defaults, so the form has usable values before an item is chosen.
    setItemId(QString());
}

// The order must match typeLabels(): the form passes an index, and draftOf() looks the stored
// value up in this list.
const QStringList& CatalogueItemDialogState::typeValues()
{
    static const QStringList values{QStringLiteral("service"), QStringLiteral("vente")};
    return values;
}

QStringList CatalogueItemDialogState::typeLabels()
{
    return {QStringLiteral("Prestation de services"), QStringLiteral("Vente de marchandises")};
}

void CatalogueItemDialogState::setItemId(const QString& id)
{
    // An id the catalogue does not know is treated like an empty one: the form opens as a new
    // item, and saving adds it.
    const std::optional<CatalogueItem> item =
        id.isEmpty() ? std::nullopt : HolderRegistry::instance().catalogue().item(id);
    if (item) {
        m_itemId = id;
        m_typePrestation = item->typePrestation();
        m_nom = item->nom();
        m_description = item->description().value_or(QString());
        m_prix = Formats::shortestDecimal(item->prixUnitaireHt());
        m_tva = Formats::shortestDecimal(item->tvaTaux());
        m_unite = item->unite();
    } else {
        m_itemId.clear();
        m_typePrestation = typeValues().first();
        m_nom.clear();
        m_description.clear();
        m_prix.clear();
        m_tva = QStringLiteral("20.0");
        m_unite = QStringLiteral("forfait");
    }
    Q_EMIT loaded();
}

std::optional<CatalogueDraft>
CatalogueItemDialogState::draftOf(int typeIndex, const QString& nom, const QString& description,
                                  const QString& prix, const QString& unite, const QString& tva)
{
    // All four checks run before the return, so the user sees every problem at once. Each also
    // overwrites its earlier error, so corrected fields lose their message.
    m_nomError = requiredError(nom);
    m_uniteError = requiredError(unite);
    const std::optional<double> price = number(prix, m_prixError);
    const std::optional<double> rate = number(tva, m_tvaError);
    Q_EMIT changed();
    if (!m_nomError.isEmpty() || !m_uniteError.isEmpty() || !price || !rate)
        return std::nullopt;
    CatalogueDraft draft;
    // An index outside the list, such as -1 for no selection, keeps the type that setItemId()
    // loaded.
    draft.typePrestation = typeIndex >= 0 && typeIndex < typeValues().size()
                               ? typeValues()[typeIndex]
                               : m_typePrestation;
    draft.nom = nom;
    if (!description.isEmpty())
        draft.description = description;
    draft.unite = unite;
    draft.prixUnitaireHt = *price;
    draft.tvaTaux = *rate;
    return draft;
}

void CatalogueItemDialogState::save(int typeIndex, const QString& nom, const QString& description,
                                    const QString& prix, const QString& unite, const QString& tva)
{
    // A second press while a save is under way is ignored; otherwise a new item could be added
    // twice.
    if (m_saving)
        return;
    if (std::optional<CatalogueDraft> draft =
            draftOf(typeIndex, nom, description, prix, unite, tva))
        _save(*draft);
}

QCoro::Task<> CatalogueItemDialogState::_save(const CatalogueDraft& values)
{
    // The reference points to a local of save(), which returns at the first suspension. The copy
    // lives in the coroutine and stays valid across the await, as does the copied id.
    const CatalogueDraft draft = values;
    QPointer<CatalogueItemDialogState> self(this);
    const QString id = m_itemId;
    // Set before the first await, so the guard in save() holds as soon as control returns to the
    // event loop.
    m_saving = true;
    Q_EMIT changed();
    CatalogueProvider& catalogue = HolderRegistry::instance().catalogue();
    // Each branch awaited in a statement of its own: GCC 12 destroys what a co_await
    // inside a conditional expression leaves twice.
    bool done = false;
    if (id.isEmpty())
        done = co_await catalogue.addItem(draft);
    else
        done = co_await catalogue.updateItem(id, draft);
    // The object may have been destroyed during the await, so `self` is tested before any member
    // is read; m_dismissed comes second for that reason. In both cases no signal follows.
    if (!self || m_dismissed)
        co_return;
    // Cleared before failed() goes out, so the user can correct the form and save again.
    m_saving = false;
    Q_EMIT changed();
    if (done) {
        Q_EMIT saved();
        co_return;
    }
    const QString error = catalogue.error().value_or(QString());
    Q_EMIT failed(QStringLiteral("Erreur : ") +
                  (error.isEmpty() ? QStringLiteral("Erreur inconnue") : error));
}
