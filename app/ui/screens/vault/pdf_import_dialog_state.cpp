/*
 * Turns the analysis of a PDF into the starting values of a review, follows the choices made there
 * and ends with one checked answer. The constructor reads the JSON through tolerant helpers and
 * fills each gap with a default. Choices from lists change by index through setters that emit
 * changed(), while typed texts arrive only as arguments of submit(). The review ends once: an
 * accepted submit() or a cancel() sets m_finished, and both do nothing afterwards.
 */
#include "pdf_import_dialog_state.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/models/coffre_document.h"
#include "core/models/reply_shape.h"
#include "core/models/tresorerie_entry.h"
#include "core/services/formats.h"

#include <cmath>

namespace {

const QString kEntree = QStringLiteral("entree");
const QString kSortie = QStringLiteral("sortie");
const QString kAutre = QStringLiteral("autre");

void logLine(const QString& text)
{
    Log::line(u"PdfImportDialogState", text);
}

// Null stands for three cases alike: no object, no such key, or a JSON null. The pointer leads
// into `analysis`, so it must not outlive it.
const Json* member(const Json& analysis, const char* key)
{
    if (!analysis.is_object())
        return nullptr;
    const auto it = analysis.find(key);
    return it == analysis.end() || it->is_null() ? nullptr : &*it;
}

void ignored(const char* key, const char* expected)
{
    logLine(QStringLiteral("Analyse : \"%1\" ignoré (%2 attendu)")
                .arg(QLatin1String(key), QLatin1String(expected)));
}

// A text member counts only when it is a text that is not empty.
QString textOf(const Json& analysis, const char* key)
{
    const Json* value = member(analysis, key);
    if (!value)
        return {};
    // The type is checked first because get<std::string>() throws on any other type.
    if (!value->is_string()) {
        ignored(key, "texte");
        return {};
    }
    return fromStd(value->get<std::string>());
}

std::optional<double> numberOf(const Json& analysis, const char* key)
{
    const Json* value = member(analysis, key);
    if (!value)
        return std::nullopt;
    // A number written as text, such as "12.5" in quotes, is logged and dropped, not converted.
    if (!value->is_number()) {
        ignored(key, "nombre");
        return std::nullopt;
    }
    const double number = value->get<double>();
    if (!std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

PdfImportDialogState::PdfImportDialogState(const QString& fileName, const Json& analysis,
                                           QObject* parent)
    : QObject(parent), m_fileName(fileName)
{
    const QString base = baseName(fileName);
    const QString nom = textOf(analysis, "nom");
    m_nom = nom.isEmpty() ? base : nom;
    if (const Json* tags = member(analysis, "tags")) {
        if (tags->is_array())
            m_tagsText = ReplyShape::elementsAsText(*tags).join(QStringLiteral(", "));
        else
            ignored("tags", "liste");
    }
    m_notes = textOf(analysis, "notes");
    m_categorie = validCoffreCategorie(textOf(analysis, "categorie"));
    // A date the calendar cannot show is no date: now, like a missing one.
    const std::optional<double> date = numberOf(analysis, "date_unix");
    // The fraction is cut toward zero: 1700000000.9 becomes 1700000000. The bound is tested before
    // the cast because converting a double outside the qint64 range is undefined; below 9.0e15 a
    // double also still holds whole seconds exactly.
    const double seconds = date ? std::trunc(*date) : 0;
    m_dateUnix = date && std::abs(seconds) < 9.0e15 && Formats::isShowableUnix(qint64(seconds))
                     ? qint64(seconds)
                     : Clock::now().toSecsSinceEpoch();
    // Anything but the exact text "entree" counts as an outflow. This must be set before the
    // treasury category, which is checked against the flow's list.
    m_typeFlux = textOf(analysis, "type_flux") == kEntree ? kEntree : kSortie;
    const std::optional<double> montant = numberOf(analysis, "montant_ttc");
    m_montant = montant ? Formats::fixed(*montant, 2) : QString();
    // The box starts ticked whenever a number was found, even 0 or less; submit() then refuses it
    // until it is corrected or the box is unticked.
    m_createTreso = montant.has_value();
    const QString libelle = textOf(analysis, "libelle_tresorerie");
    m_libelle = libelle.isEmpty() ? base : libelle;
    m_categorieTreso = validTresoCategorie(textOf(analysis, "categorie_tresorerie"), m_typeFlux);
}

QString PdfImportDialogState::baseName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString PdfImportDialogState::validCoffreCategorie(const QString& id)
{
    return CoffeCats::isKnown(id) ? id : kAutre;
}

QString PdfImportDialogState::validTresoCategorie(const QString& category, const QString& flow)
{
    return TresorerieCats::forFlux(flow).contains(category) ? category : kAutre;
}

// For example "facture, ,2024 " gives "facture" and "2024". Duplicates are kept.
QStringList PdfImportDialogState::tagsOf(const QString& text)
{
    QStringList tags;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString tag = part.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

QStringList PdfImportDialogState::categorieLabels()
{
    QStringList labels;
    for (const CoffreCategorie& c : CoffeCats::all())
        labels.append(c.label);
    return labels;
}

QStringList PdfImportDialogState::categorieIcons()
{
    QStringList icons;
    for (const CoffreCategorie& c : CoffeCats::all())
        icons.append(c.icon);
    return icons;
}

int PdfImportDialogState::categorieIndex() const
{
    const QList<CoffreCategorie>& all = CoffeCats::all();
    for (int i = 0; i < all.size(); ++i)
        if (all[i].id == m_categorie)
            return i;
    // An id missing from the list shows the last category.
    return int(all.size()) - 1;
}

QString PdfImportDialogState::dateText() const
{
    return Formats::date(QDateTime::fromSecsSinceEpoch(m_dateUnix));
}

void PdfImportDialogState::setCreateTreso(bool on)
{
    if (on == m_createTreso)
        return;
    m_createTreso = on;
    // The amount is no longer checked once the box is off, so its error must not stay on screen.
    if (!on)
        m_error.clear();
    Q_EMIT changed();
}

int PdfImportDialogState::fluxIndex() const
{
    return m_typeFlux == kEntree ? 1 : 0;
}

QStringList PdfImportDialogState::categoriesTreso() const
{
    return TresorerieCats::forFlux(m_typeFlux);
}

// The position is looked up in the current flow's list and is -1 when the category is not in it,
// which is why a change of flow validates the category again.
int PdfImportDialogState::categorieTresoIndex() const
{
    return int(categoriesTreso().indexOf(m_categorieTreso));
}

void PdfImportDialogState::setCategorieIndex(int index)
{
    const QList<CoffreCategorie>& all = CoffeCats::all();
    if (index < 0 || index >= all.size())
        return;
    m_categorie = all[index].id;
    Q_EMIT changed();
}

void PdfImportDialogState::setFluxIndex(int index)
{
    if (index != 0 && index != 1)
        return;
    m_typeFlux = index == 1 ? kEntree : kSortie;
    // Runs after the new flow is stored, since the old category may not exist in the new list.
    m_categorieTreso = validTresoCategorie(m_categorieTreso, m_typeFlux);
    Q_EMIT changed();
}

void PdfImportDialogState::setCategorieTresoIndex(int index)
{
    const QStringList offered = categoriesTreso();
    if (index < 0 || index >= offered.size())
        return;
    m_categorieTreso = offered[index];
    Q_EMIT changed();
}

void PdfImportDialogState::setPickedDate(double unixSeconds)
{
    if (!std::isfinite(unixSeconds))
        return;
    const QDate day = QDateTime::fromSecsSinceEpoch(qint64(unixSeconds)).date();
    // A pick at 14:30 local time is stored as 00:00 of the same local day.
    m_dateUnix = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
    Q_EMIT changed();
}

bool PdfImportDialogState::submit(const QString& nom, const QString& tags, const QString& notes,
                                  const QString& montant, const QString& libelle)
{
    if (m_finished || nom.trimmed().isEmpty())
        return false;
    // Stays empty when the box is off, whatever the amount field contains.
    std::optional<double> amount;
    if (m_createTreso) {
        amount = Formats::readNumber(montant);
        // The finite test is needed beside the comparison, since NaN <= 0 is false and would pass.
        if (!amount || !std::isfinite(*amount) || *amount <= 0) {
            m_error = QStringLiteral("Montant invalide");
            Q_EMIT changed();
            return false;
        }
    }
    m_error.clear();
    // The values are matched by position, so they must follow the member order of PdfImportData;
    // two swapped texts would still compile. Flow, label and treasury category are filled even
    // without an entry, so readers must look at createTreso first.
    m_answer = PdfImportData{nom.trimmed(), m_categorie, m_dateUnix, tagsOf(tags),
                             notes.trimmed(), m_createTreso, m_typeFlux, amount,
                             libelle.trimmed(), m_categorieTreso};
    // Set before the signals, so a cancel() called from one of their slots has no effect. The
    // answer is also complete by then for whoever handles submitted().
    m_finished = true;
    Q_EMIT changed();
    Q_EMIT submitted();
    return true;
}

// Closing the dialog after an accepted submit() lands here too and must not report a cancellation.
void PdfImportDialogState::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT cancelled();
}
