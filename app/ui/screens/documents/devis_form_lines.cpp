/*
 * Keeps the editor's lines as typed text and shows them to QML as a list model. A setter stores
 * the new text and calls edited(), which announces the roles that depend on it and then
 * linesEdited(). Parsed numbers are not kept: data(), allValid() and toLignes() read them from the
 * text again through LigneState, so validity and amounts cannot lag behind what is typed. Rows are
 * added, removed or replaced between the model's begin and end calls, and the count and line
 * signals follow once the model is consistent.
 */
#include "devis_form_lines.h"

#include "core/clock.h"
#include "core/models/devis_choices.h"
#include "core/services/formats.h"

namespace {

constexpr double kDefaultQuantite = 1;
constexpr double kDefaultPrix = 0;
constexpr double kDefaultRemise = 0;

// The fallback serves twice: read() returns it for an empty field, value_or() for a text that is
// no number. For a quantity, "" and "abc" both give 1.
double valueOr(const QString& typed, double fallback)
{
    return LigneState::read(typed, fallback).value_or(fallback);
}

} // namespace

QString nextLigneId()
{
    static qint64 last = 0;
    const qint64 now = Clock::wallMicros();
    // Takes the clock when it has advanced, else one more than the last id. With last at 1000, a
    // clock at 1000 or set back to 990 gives 1001, so ids keep rising. The static is unguarded:
    // calls must come from one thread.
    last = now > last ? now : last + 1;
    return QStringLiteral("lgn-%1").arg(last);
}

LigneState LigneState::fresh(double tauxTva)
{
    // The price is left empty, so the field appears blank and counts as 0; quantity and discount
    // start from the texts of the member initialisers.
    LigneState line;
    line.id = nextLigneId();
    line.unite = DevisChoices::defaultUnit();
    line.tauxTva = tauxTva;
    return line;
}

LigneState LigneState::fromLigne(const DevisLigne& ligne)
{
    LigneState line;
    line.id = nextLigneId();
    line.designation = ligne.designation();
    line.quantite = Formats::shortestDecimal(ligne.quantite());
    line.unite = ligne.unite();
    line.prixUnitaireHt = Formats::shortestDecimal(ligne.prixUnitaireHt());
    line.tauxTva = ligne.tauxTva();
    line.remisePct = Formats::shortestDecimal(ligne.remisePct());
    return line;
}

std::optional<double> LigneState::read(const QString& typed, double fallback)
{
    // Blanks alone count as empty. The trimming is for this test only; readNumber() gets the text
    // as typed.
    if (typed.trimmed().isEmpty())
        return fallback;
    return Formats::readNumber(typed);
}

bool LigneState::isValid() const
{
    // Tests whether a value is present, not what it is: a typed 0 is valid.
    return read(quantite, kDefaultQuantite) && read(prixUnitaireHt, kDefaultPrix) &&
           read(remisePct, kDefaultRemise);
}

DevisLigne LigneState::toLigne() const
{
    return DevisLigne(id, designation, valueOr(quantite, kDefaultQuantite), unite,
                      valueOr(prixUnitaireHt, kDefaultPrix), tauxTva,
                      valueOr(remisePct, kDefaultRemise));
}

DevisFormLines::DevisFormLines(QObject* parent) : QAbstractListModel(parent) {}

int DevisFormLines::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, as Qt requires of list models for a valid parent.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QHash<int, QByteArray> DevisFormLines::roleNames() const
{
    // QML delegates bind to these names, so renaming one breaks them without a compile error.
    return {{LigneIdRole, "ligneId"},
            {DesignationRole, "designation"},
            {QuantiteRole, "quantite"},
            {UniteRole, "unite"},
            {PrixUnitaireHtRole, "prixUnitaireHt"},
            {TauxTvaRole, "tauxTva"},
            {RemisePctRole, "remisePct"},
            {QuantiteValidRole, "quantiteValid"},
            {PrixValidRole, "prixValid"},
            {RemiseValidRole, "remiseValid"},
            {MontantHtRole, "montantHt"},
            {UnitChoicesRole, "unitChoices"},
            {UnitIndexRole, "unitIndex"},
            {RateChoicesRole, "rateChoices"},
            {RateIndexRole, "rateIndex"}};
}

QVariant DevisFormLines::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const LigneState& line = m_lines.at(index.row());
    switch (role) {
    case LigneIdRole:
        return line.id;
    case DesignationRole:
        return line.designation;
    case QuantiteRole:
        return line.quantite;
    case UniteRole:
        return line.unite;
    case PrixUnitaireHtRole:
        return line.prixUnitaireHt;
    case TauxTvaRole:
        return line.tauxTva;
    case RemisePctRole:
        return line.remisePct;
    case QuantiteValidRole:
        return LigneState::read(line.quantite, kDefaultQuantite).has_value();
    case PrixValidRole:
        return LigneState::read(line.prixUnitaireHt, kDefaultPrix).has_value();
    case RemiseValidRole:
        return LigneState::read(line.remisePct, kDefaultRemise).has_value();
    case MontantHtRole:
        // Computed even for an invalid row: with quantity "abc" and price "50" the line counts as
        // quantity 1 at 50.
        return line.toLigne().montantHt();
    case UnitChoicesRole:
        return unitChoices(line.unite);
    case UnitIndexRole:
        return unitIndex(line.unite);
    case RateChoicesRole:
        return rateChoices(line.tauxTva);
    case RateIndexRole:
        return rateIndex(line.tauxTva);
    }
    return {};
}

void DevisFormLines::reset(QList<LigneState> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
    Q_EMIT countChanged();
    Q_EMIT linesEdited();
}

void DevisFormLines::append(LigneState line)
{
    // The new row's index is the size before the insertion: with three rows, row 3 is announced.
    // Qt wants the announcement before the list changes.
    const int row = int(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(std::move(line));
    endInsertRows();
    Q_EMIT countChanged();
    Q_EMIT linesEdited();
}

void DevisFormLines::remove(int row)
{
    if (!validRow(row))
        return;
    beginRemoveRows({}, row, row);
    m_lines.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
    Q_EMIT linesEdited();
}

bool DevisFormLines::allValid() const
{
    return std::all_of(m_lines.cbegin(), m_lines.cend(),
                       [](const LigneState& line) { return line.isValid(); });
}

QList<DevisLigne> DevisFormLines::toLignes() const
{
    QList<DevisLigne> out;
    out.reserve(m_lines.size());
    for (const LigneState& line : m_lines)
        out.append(line.toLigne());
    return out;
}

// Call it after the value is stored, because views read data() again as soon as dataChanged
// arrives. The row must be valid.
void DevisFormLines::edited(int row, const QList<int>& roles)
{
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, roles);
    Q_EMIT linesEdited();
}

void DevisFormLines::setDesignation(int row, const QString& text)
{
    // An unchanged text stops here, so a field that writes back what it was just given starts no
    // new round of signals.
    if (!validRow(row) || m_lines[row].designation == text)
        return;
    m_lines[row].designation = text;
    edited(row, {DesignationRole});
}

void DevisFormLines::setQuantite(int row, const QString& text)
{
    if (!validRow(row) || m_lines[row].quantite == text)
        return;
    m_lines[row].quantite = text;
    // The validity flag and the amount are derived from this text, so they are announced with it;
    // a role left out would stay stale on screen.
    edited(row, {QuantiteRole, QuantiteValidRole, MontantHtRole});
}

void DevisFormLines::setPrixUnitaireHt(int row, const QString& text)
{
    if (!validRow(row) || m_lines[row].prixUnitaireHt == text)
        return;
    m_lines[row].prixUnitaireHt = text;
    edited(row, {PrixUnitaireHtRole, PrixValidRole, MontantHtRole});
}

void DevisFormLines::setRemisePct(int row, const QString& text)
{
    if (!validRow(row) || m_lines[row].remisePct == text)
        return;
    m_lines[row].remisePct = text;
    edited(row, {RemisePctRole, RemiseValidRole, MontantHtRole});
}

void DevisFormLines::setUnitIndex(int row, int index)
{
    const auto& units = DevisChoices::units();
    // The extra entry past the offered ones is the line's own value.
    if (!validRow(row) || index < 0 || index >= units.size())
        return;
    if (m_lines[row].unite == units.at(index).code)
        return;
    m_lines[row].unite = units.at(index).code;
    // The choices may shrink too. With three offered units, a stored foreign code sits at index 3;
    // picking index 0 makes that fourth entry disappear.
    edited(row, {UniteRole, UnitChoicesRole, UnitIndexRole});
}

void DevisFormLines::setRateIndex(int row, int index)
{
    const auto& rates = DevisChoices::rates();
    // As with the units, the index past the offered rates stands for the line's own rate, and
    // choosing it changes nothing.
    if (!validRow(row) || index < 0 || index >= rates.size())
        return;
    if (m_lines[row].tauxTva == rates.at(index))
        return;
    m_lines[row].tauxTva = rates.at(index);
    edited(row, {TauxTvaRole, RateChoicesRole, RateIndexRole});
}

QStringList DevisFormLines::unitChoices(const QString& code)
{
    QStringList labels;
    for (const DevisChoices::Unit& unit : DevisChoices::units())
        labels << unit.label;
    // unitIndex() returns the number of offered units when the code is not among them, which is
    // exactly where the extra label lands. The raw code serves as label, as no other is known for
    // it.
    if (unitIndex(code) == labels.size())
        labels << code;
    return labels;
}

int DevisFormLines::unitIndex(const QString& code)
{
    const auto& units = DevisChoices::units();
    for (int i = 0; i < units.size(); ++i) {
        if (units.at(i).code == code)
            return i;
    }
    return int(units.size());
}

QStringList DevisFormLines::rateChoices(double rate)
{
    QStringList labels;
    for (double offered : DevisChoices::rates())
        labels << Formats::rate(offered);
    // Same scheme as unitChoices(): with four offered rates, a foreign one gets index 4 and is
    // appended as the fifth entry.
    if (rateIndex(rate) == labels.size())
        labels << Formats::rate(rate);
    return labels;
}

int DevisFormLines::rateIndex(double rate)
{
    const auto& rates = DevisChoices::rates();
    for (int i = 0; i < rates.size(); ++i) {
        // Exact comparison of doubles: a rate that differs in the last bit counts as foreign and
        // gets its own entry.
        if (rates.at(i) == rate)
            return i;
    }
    return int(rates.size());
}
