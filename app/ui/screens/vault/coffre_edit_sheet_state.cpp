/*
 * Holds the values of one document's edit sheet and sends them to the vault when saved.
 * setDocument() loads the starting category and date, which the setters then change while
 * m_document stays as loaded. The name, notes and tags are not stored while typed: they arrive
 * with save(), which joins them with the chosen category and date in fieldsOf() and passes the
 * result to _save(). One save runs at a time, and its end is told by done() or by the error text.
 */
#include "coffre_edit_sheet_state.h"

#include "core/providers/coffre_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/services/formats.h"
#include "pdf_import_dialog_state.h"

#include <QPointer>
#include <cmath>

CoffreEditSheetState::CoffreEditSheetState(QObject* parent)
    : CoffreEditSheetState(HolderRegistry::instance().coffre(), HolderRegistry::instance().daemon(),
                           parent)
{
}

CoffreEditSheetState::CoffreEditSheetState(CoffreProvider& vault, DaemonProvider& daemon,
                                           QObject* parent)
    : QObject(parent), m_vault(vault), m_daemon(daemon)
{
    // Starts from an empty document, so the category and date agree with m_document before QML
    // sets one.
    setDocument(CoffreDocument());
}

void CoffreEditSheetState::setDocument(const QVariant& document)
{
    // The type must match exactly; a variant holding something else loads an empty document
    // instead of the previous one.
    setDocument(document.metaType() == QMetaType::fromType<CoffreDocument>()
                    ? document.value<CoffreDocument>()
                    : CoffreDocument());
}

void CoffreEditSheetState::setDocument(const CoffreDocument& document)
{
    m_document = document;
    m_categorie = document.categorie();
    m_dateUnix = document.dateUnix();
    m_error.clear();
    // Both signals come after every field is set, because their handlers read the new values back
    // at once.
    Q_EMIT loaded();
    Q_EMIT changed();
}

QString CoffreEditSheetState::title() const
{
    return m_document.nom() + QLatin1Char('.') + m_document.extension();
}

QString CoffreEditSheetState::iconName() const
{
    return iconForExtension(m_document.extension());
}

bool CoffreEditSheetState::keepsUnknownCategorie() const
{
    // Judged on the loaded document, not on the current choice, so the extra first entry stays in
    // the list after another category is picked.
    return !CoffeCats::isKnown(m_document.categorie());
}

QStringList CoffreEditSheetState::categorieLabels() const
{
    QStringList labels = PdfImportDialogState::categorieLabels();
    if (keepsUnknownCategorie())
        labels.prepend(m_document.categorie());
    return labels;
}

QStringList CoffreEditSheetState::categorieIcons() const
{
    QStringList icons = PdfImportDialogState::categorieIcons();
    if (keepsUnknownCategorie())
        icons.prepend(QStringLiteral("folder"));
    return icons;
}

int CoffreEditSheetState::categorieIndex() const
{
    // With an unknown category the known ones move down by one: the loaded category is index 0 and
    // the second known one, all[1], is index 2. Otherwise all[1] is index 1. setCategorieIndex()
    // undoes the same shift.
    const int offset = keepsUnknownCategorie() ? 1 : 0;
    if (offset && m_categorie == m_document.categorie())
        return 0;
    const QList<CoffreCategorie>& all = CoffeCats::all();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].id == m_categorie)
            return i + offset;
    return -1;
}

void CoffreEditSheetState::setCategorieIndex(int index)
{
    const int offset = keepsUnknownCategorie() ? 1 : 0;
    if (offset && index == 0) {
        m_categorie = m_document.categorie();
    } else {
        const QList<CoffreCategorie>& all = CoffeCats::all();
        // An index outside the list, such as -1 for no selection, leaves the category as it was
        // and emits nothing.
        if (index - offset < 0 || index - offset >= all.size())
            return;
        m_categorie = all[index - offset].id;
    }
    Q_EMIT changed();
}

QString CoffreEditSheetState::dateText() const
{
    return Formats::date(QDateTime::fromSecsSinceEpoch(m_dateUnix));
}

void CoffreEditSheetState::setPickedDate(double unixSeconds)
{
    // Casting NaN or an infinity to qint64 is undefined, so such a value is dropped first.
    if (!std::isfinite(unixSeconds))
        return;
    // Only the local day is kept: in a UTC zone 1741359600 (7 March 2025, 15:00) becomes
    // 1741305600, that day's 00:00.
    const QDate day = QDateTime::fromSecsSinceEpoch(qint64(unixSeconds)).date();
    m_dateUnix = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
    Q_EMIT changed();
}

Json CoffreEditSheetState::fieldsOf(const QString& nom, const QString& notes,
                                    const QString& tags) const
{
    // Built as an array first, so a document without tags sends an empty array, not null.
    Json tagList = Json::array();
    for (const QString& tag : PdfImportDialogState::tagsOf(tags))
        tagList.push_back(toStd(tag));
    Json fields = Json::object();
    fields["nom"] = toStd(nom.trimmed());
    fields["categorie"] = toStd(m_categorie);
    fields["notes"] = toStd(notes.trimmed());
    fields["tags"] = std::move(tagList);
    fields["date_unix"] = m_dateUnix;
    return fields;
}

void CoffreEditSheetState::save(const QString& nom, const QString& notes, const QString& tags)
{
    if (!m_saving)
        _save(fieldsOf(nom, notes, tags));
}

QCoro::Task<> CoffreEditSheetState::_save(const Json& fields)
{
    if (!m_daemon.isConnected()) {
        m_error = CoffreProvider::offlineMessage();
        Q_EMIT changed();
        co_return;
    }
    // Copied into the coroutine's frame: save() passes a temporary that is gone once this suspends
    // at the co_await. The id is copied too, so a document loaded meanwhile does not redirect the
    // save.
    const Json sent = fields;
    const QString id = m_document.id();
    QPointer<CoffreEditSheetState> self(this);
    // Set before the await, so that a second save() during the request is ignored.
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    const std::optional<CoffreDocument> saved = co_await m_vault.updateDocument(id, sent);
    // self is tested first, since m_dismissed cannot be read once the sheet is destroyed.
    if (!self || m_dismissed)
        co_return;
    m_saving = false;
    if (saved) {
        // saving is already false when changed() goes out, so the sheet is back at rest before
        // done() lets it close.
        Q_EMIT changed();
        Q_EMIT done();
        co_return;
    }
    const QString kept = m_vault.error().value_or(QString());
    m_error = kept.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement") : kept;
    Q_EMIT changed();
}
