#pragma once
// The review of a PDF before it is imported into the vault: what the
// daemon's analysis proposes (name, category, date, tags, notes, and a
// cash-flow entry with its direction, amount, label and category), corrected
// by the user in the import dialog, then handed back as a PdfImportData.
//
// The analysis comes from outside: a member of the wrong type counts as
// absent (logged), so the dialog always opens. With the treasury box ticked
// the amount is checked as the entry dialog checks it (a number above 0,
// else "Montant invalide") and the dialog stays open with what was typed.
// Made by CoffreScreenState for each import; the dialog only lays it out.

#include "core/json.h"

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QtQml/qqml.h>
#include <optional>

struct PdfImportData {
    QString nom;
    QString categorie;
    qint64 dateUnix = 0;
    QStringList tags;
    QString notes;
    bool createTreso = false;
    QString typeFlux;
    std::optional<double> montant;
    QString libelle;
    QString categorieTreso;
};

class PdfImportDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by CoffreScreenState")
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    // The starting texts of the fields (constant: the fields own what is typed).
    Q_PROPERTY(QString nom READ nom CONSTANT)
    Q_PROPERTY(QString tagsText READ tagsText CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(QString montant READ montant CONSTANT)
    Q_PROPERTY(QString libelle READ libelle CONSTANT)
    // The five vault categories' labels and the chosen one.
    Q_PROPERTY(QStringList categorieLabels READ categorieLabels CONSTANT)
    Q_PROPERTY(QStringList categorieIcons READ categorieIcons CONSTANT)
    Q_PROPERTY(int categorieIndex READ categorieIndex NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(double dateUnix READ dateUnixForQml NOTIFY changed)
    Q_PROPERTY(QDate minimumDate READ minimumDate CONSTANT)
    Q_PROPERTY(QDate maximumDate READ maximumDate CONSTANT)
    Q_PROPERTY(bool createTreso READ createTreso WRITE setCreateTreso NOTIFY changed)
    // 0 "Sortie (dépense)", 1 "Entrée (recette)".
    Q_PROPERTY(int fluxIndex READ fluxIndex NOTIFY changed)
    Q_PROPERTY(QStringList categoriesTreso READ categoriesTreso NOTIFY changed)
    Q_PROPERTY(int categorieTresoIndex READ categorieTresoIndex NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    PdfImportDialogState(const QString& fileName, const Json& analysis, QObject* parent = nullptr);

    // The file name without its last "." and what follows (the whole name
    // when it has none).
    static QString baseName(const QString& fileName);
    // `id` when it is one of the five vault categories, else "autre".
    static QString validCoffreCategorie(const QString& id);
    // `category` when the flow offers it, else "autre".
    static QString validTresoCategorie(const QString& category, const QString& flow);
    // Split at every ",", trimmed, empty parts dropped, order kept.
    static QStringList tagsOf(const QString& text);

    const QString& fileName() const { return m_fileName; }
    const QString& nom() const { return m_nom; }
    const QString& tagsText() const { return m_tagsText; }
    const QString& notes() const { return m_notes; }
    const QString& montant() const { return m_montant; }
    const QString& libelle() const { return m_libelle; }
    static QStringList categorieLabels();
    static QStringList categorieIcons();
    const QString& categorie() const { return m_categorie; }
    int categorieIndex() const;
    qint64 dateUnix() const { return m_dateUnix; }
    QString dateText() const;
    QDate minimumDate() const { return QDate(2000, 1, 1); }
    QDate maximumDate() const { return QDate(2099, 1, 1); }
    bool createTreso() const { return m_createTreso; }
    void setCreateTreso(bool on);
    const QString& typeFlux() const { return m_typeFlux; }
    int fluxIndex() const;
    QStringList categoriesTreso() const;
    const QString& categorieTreso() const { return m_categorieTreso; }
    int categorieTresoIndex() const;
    const QString& errorText() const { return m_error; }

    Q_INVOKABLE void setCategorieIndex(int index);
    // A change of flow keeps a treasury category it offers, else "autre".
    Q_INVOKABLE void setFluxIndex(int index);
    Q_INVOKABLE void setCategorieTresoIndex(int index);
    // A day picked: its local midnight, in Unix seconds.
    Q_INVOKABLE void setPickedDate(double unixSeconds);

    // Checks the fields as typed; true (and submitted()) when the import can
    // go on. An empty name refuses silently (the button is off then).
    Q_INVOKABLE bool submit(const QString& nom, const QString& tags, const QString& notes,
                            const QString& montant, const QString& libelle);
    // The dialog was closed without importing.
    Q_INVOKABLE void cancel();

    // What the last accepted submit() gave.
    const PdfImportData& answer() const { return m_answer; }

Q_SIGNALS:
    void changed();
    void submitted();
    void cancelled();

private:
    double dateUnixForQml() const { return double(m_dateUnix); }

    QString m_fileName;
    QString m_nom;
    QString m_tagsText;
    QString m_notes;
    QString m_montant;
    QString m_libelle;
    QString m_categorie;
    qint64 m_dateUnix = 0;
    bool m_createTreso = false;
    QString m_typeFlux;
    QString m_categorieTreso;
    QString m_error;
    PdfImportData m_answer;
    bool m_finished = false;
};
