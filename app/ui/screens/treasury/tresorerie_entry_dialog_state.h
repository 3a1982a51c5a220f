#pragma once
// What the treasury's entry dialog does beyond laying out: its starting
// values (a new entry, or the entry it was opened on), the direction and its
// categories, the date, the amount's check ("Montant invalide"), the save
// through TresorerieProvider (addEntry or updateEntry) and the confirmed
// deletion. The dialog closes only after the daemon accepted the change
// (`done`); a refused save or deletion keeps it open with the holder's text,
// and while the link is down nothing is sent and it says "Daemon non
// connecté". Lives with the dialog: an outcome that comes after it closed is
// dropped.

#include "core/json.h"
#include "core/models/tresorerie_entry.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqml.h>

class TresorerieProvider;
class DaemonProvider;

class TresorerieEntryDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A tresorerieEntry to change; anything else (undefined): a new entry.
    Q_PROPERTY(QVariant entry READ entryForQml WRITE setEntry NOTIFY loaded)
    Q_PROPERTY(bool editing READ editing NOTIFY loaded)
    // "Modifier le mouvement" / "Nouveau mouvement"
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    // The starting texts of the fields (a signal of their own, so that the
    // fields' bindings never overwrite what is typed).
    Q_PROPERTY(QString montant READ montant NOTIFY loaded)
    Q_PROPERTY(QString libelle READ libelle NOTIFY loaded)
    Q_PROPERTY(QString notes READ notes NOTIFY loaded)
    // 0 "entree", 1 "sortie" (any other direction shows neither segment).
    Q_PROPERTY(int fluxIndex READ fluxIndex NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
    // -1 when the category is not among those offered.
    Q_PROPERTY(int categorieIndex READ categorieIndex NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(double dateUnix READ dateUnixForQml NOTIFY changed)
    Q_PROPERTY(QDate minimumDate READ minimumDate CONSTANT)
    Q_PROPERTY(QDate maximumDate READ maximumDate CONSTANT)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    // On the registry's holders.
    explicit TresorerieEntryDialogState(QObject* parent = nullptr);
    TresorerieEntryDialogState(TresorerieProvider& ledger, DaemonProvider& daemon,
                               QObject* parent = nullptr);

    void setEntry(const QVariant& entry);
    void setEntry(const std::optional<TresorerieEntry>& entry);
    bool editing() const { return m_entry.has_value(); }
    QString title() const;
    const QString& montant() const { return m_montant; }
    const QString& libelle() const { return m_libelle; }
    const QString& notes() const { return m_notes; }
    const QString& typeFlux() const { return m_typeFlux; }
    int fluxIndex() const;
    QStringList categories() const;
    const QString& categorie() const { return m_categorie; }
    int categorieIndex() const;
    QString dateText() const;
    const QDateTime& date() const { return m_date; }
    QDate minimumDate() const { return QDate(2000, 1, 1); }
    QDate maximumDate() const { return QDate(2100, 1, 1); }
    const QString& errorText() const { return m_error; }
    bool saving() const { return m_saving; }

    // A change of direction keeps a category that the new one offers, else
    // takes its first ("prestation" or "loyer").
    Q_INVOKABLE void setFluxIndex(int index);
    void setTypeFlux(const QString& typeFlux);
    // -1 (a choice without a value) takes the list's first category.
    Q_INVOKABLE void setCategorieIndex(int index);
    // A day picked: its local midnight, in Unix seconds.
    Q_INVOKABLE void setPickedDate(double unixSeconds);

    // The key map a save sends, or none after setting "Montant invalide".
    std::optional<Json> fieldsOf(const QString& montant, const QString& libelle,
                                 const QString& notes);
    // Checks and sends; ends in done() or with `errorText` set. Ignored
    // while a save or deletion runs.
    Q_INVOKABLE void save(const QString& montant, const QString& libelle, const QString& notes);
    // After the confirmation: deletes the entry; done() once the daemon
    // accepted, else `errorText`.
    Q_INVOKABLE void deleteEntry();
    // The dialog is going away: an outcome still to come is not shown.
    Q_INVOKABLE void dismiss() { m_dismissed = true; }

    // The awaitable forms (tests).
    QCoro::Task<> _save(const Json& fields);
    QCoro::Task<> _delete();

Q_SIGNALS:
    void loaded();
    void changed();
    // The daemon accepted the change: the dialog closes.
    void done();

private:
    QVariant entryForQml() const;
    double dateUnixForQml() const { return double(m_date.toSecsSinceEpoch()); }
    bool checkLink();
    void fail();

    TresorerieProvider& m_ledger;
    DaemonProvider& m_daemon;
    std::optional<TresorerieEntry> m_entry;
    QString m_typeFlux;
    QString m_montant;
    QString m_libelle;
    QString m_categorie;
    QDateTime m_date;
    QString m_notes;
    QString m_error;
    bool m_saving = false;
    bool m_dismissed = false;
};
