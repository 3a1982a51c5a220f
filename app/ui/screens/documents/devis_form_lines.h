#pragma once
// The editable lines of the document editor: one row per line, in order,
// with the texts as typed (quantity, unit price, discount), the unit code
// and the VAT rate. Numbers are read with Formats::readNumber; an empty
// field counts as its default (quantity 1, price 0, discount 0), a text
// that is no number marks the field invalid: the totals then count the
// default, and the form refuses to save.

#include "core/models/devis_ligne.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqml.h>
#include <optional>

// One line as the editor holds it.
struct LigneState {
    QString id;
    QString designation;
    QString quantite = QStringLiteral("1");
    QString unite;
    QString prixUnitaireHt;
    double tauxTva = 20;
    QString remisePct = QStringLiteral("0");

    // A blank line with a fresh id, unit "H87" and the given rate.
    static LigneState fresh(double tauxTva);
    // The state of a stored line: a fresh id, its numbers in their shortest
    // decimal text ("3.0", "12.5").
    static LigneState fromLigne(const DevisLigne& ligne);

    // The value of a number field: the typed number, the default when the
    // field is empty, nullopt when it holds something else.
    static std::optional<double> read(const QString& typed, double fallback);
    bool isValid() const;
    // The line with every number read (invalid ones at their default).
    DevisLigne toLigne() const;
};

// "lgn-" followed by the wall clock in microseconds, strictly increasing
// within the run, so that lines made in the same instant differ.
QString nextLigneId();

class DevisFormLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The lines belong to a DevisForm.")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        LigneIdRole = Qt::UserRole + 1,
        DesignationRole,
        QuantiteRole,
        UniteRole,
        PrixUnitaireHtRole,
        TauxTvaRole,
        RemisePctRole,
        QuantiteValidRole,
        PrixValidRole,
        RemiseValidRole,
        MontantHtRole,
        UnitChoicesRole,
        UnitIndexRole,
        RateChoicesRole,
        RateIndexRole,
    };

    explicit DevisFormLines(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LigneState>& lines() const { return m_lines; }
    void reset(QList<LigneState> lines);
    void append(LigneState line);
    void remove(int row);
    bool allValid() const;
    QList<DevisLigne> toLignes() const;

    Q_INVOKABLE void setDesignation(int row, const QString& text);
    Q_INVOKABLE void setQuantite(int row, const QString& text);
    Q_INVOKABLE void setPrixUnitaireHt(int row, const QString& text);
    Q_INVOKABLE void setRemisePct(int row, const QString& text);
    // An index into the row's unit or rate choices (see the roles).
    Q_INVOKABLE void setUnitIndex(int row, int index);
    Q_INVOKABLE void setRateIndex(int row, int index);

    // The choices a drop-down shows: the offered ones, then the line's own
    // value when it is not among them (so a stored value stays shown).
    static QStringList unitChoices(const QString& code);
    static int unitIndex(const QString& code);
    static QStringList rateChoices(double rate);
    static int rateIndex(double rate);

Q_SIGNALS:
    void countChanged();
    // Any change of any line (the totals follow it).
    void linesEdited();

private:
    bool validRow(int row) const { return row >= 0 && row < m_lines.size(); }
    void edited(int row, const QList<int>& roles);

    QList<LigneState> m_lines;
};
