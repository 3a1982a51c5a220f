#pragma once
// What the catalogue's item dialog does beyond laying out: its starting
// texts (a new item, or the item of `itemId`), the checks of its fields
// (required texts, numbers read the French way or not) and the save through
// CatalogueProvider. Lives with the dialog: a save that ends after the
// dialog closed is dropped.

#include "core/providers/catalogue_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqml.h>

class CatalogueItemDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "" for a new item.
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY loaded)
    Q_PROPERTY(bool editing READ editing NOTIFY loaded)
    // The starting values of the fields (a signal of their own, so that
    // the fields' bindings never overwrite what is typed).
    Q_PROPERTY(int typeIndex READ typeIndex NOTIFY loaded)
    Q_PROPERTY(QString nom READ nom NOTIFY loaded)
    Q_PROPERTY(QString description READ description NOTIFY loaded)
    Q_PROPERTY(QString prix READ prix NOTIFY loaded)
    Q_PROPERTY(QString tva READ tva NOTIFY loaded)
    Q_PROPERTY(QString unite READ unite NOTIFY loaded)
    // Shown under the fields after a refused save ("" when fine).
    Q_PROPERTY(QString nomError READ nomError NOTIFY changed)
    Q_PROPERTY(QString prixError READ prixError NOTIFY changed)
    Q_PROPERTY(QString uniteError READ uniteError NOTIFY changed)
    Q_PROPERTY(QString tvaError READ tvaError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
public:
    // Starts as a new item's dialog.
    explicit CatalogueItemDialogState(QObject* parent = nullptr);

    // The item types offered, in this order: "service", "vente".
    static const QStringList& typeValues();
    static QStringList typeLabels();

    QString itemId() const { return m_itemId; }
    // Takes the item's values from the holder (none found: a new item's).
    void setItemId(const QString& id);
    bool editing() const { return !m_itemId.isEmpty(); }
    // -1 for a type the dialog does not offer (kept unless another is chosen).
    int typeIndex() const { return int(typeValues().indexOf(m_typePrestation)); }
    QString nom() const { return m_nom; }
    QString description() const { return m_description; }
    QString prix() const { return m_prix; }
    QString tva() const { return m_tva; }
    QString unite() const { return m_unite; }
    QString nomError() const { return m_nomError; }
    QString prixError() const { return m_prixError; }
    QString uniteError() const { return m_uniteError; }
    QString tvaError() const { return m_tvaError; }
    bool saving() const { return m_saving; }

    // Checks the fields as typed; then adds or updates the item, ending in
    // saved() or failed("Erreur : ..."). Ignored while a save runs.
    Q_INVOKABLE void save(int typeIndex, const QString& nom, const QString& description,
                          const QString& prix, const QString& unite, const QString& tva);
    // The dialog is going away: the outcome of a save still running is
    // no longer shown.
    Q_INVOKABLE void dismiss() { m_dismissed = true; }

    // The item the fields make, or none when a check fails (the errors
    // then say which).
    std::optional<CatalogueDraft> draftOf(int typeIndex, const QString& nom,
                                          const QString& description, const QString& prix,
                                          const QString& unite, const QString& tva);

Q_SIGNALS:
    void loaded();
    void changed();
    void saved();
    void failed(const QString& message);

private:
    QCoro::Task<> _save(const CatalogueDraft& values);

    QString m_itemId;
    QString m_typePrestation;
    QString m_nom;
    QString m_description;
    QString m_prix;
    QString m_tva;
    QString m_unite;
    QString m_nomError;
    QString m_prixError;
    QString m_uniteError;
    QString m_tvaError;
    bool m_saving = false;
    bool m_dismissed = false;
};
