#pragma once
// The catalogue: the user's priced items (services and goods with a unit
// price excluding VAT, a VAT rate and a unit), kept by the daemon and listed,
// added, changed and deleted through "catalogue.list/add/update/delete".
//
// The holder loads when it is created while the link is up, at each token
// event of a signed-in account, after each change made through it, and when
// an agent's catalogue tool finished; it does not follow the link's state.
// Signed out, the list is empty, and replies asked for before an account
// change are dropped. `error` is the last failure's whole text form
// ("Exception: ..."), cleared when an operation reaches the daemon.

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class DaemonProvider;

// One item as the daemon sends it ("tva_taux", unlike the document lines'
// "taux_tva"). Read-only: the application never writes an item whole.
class CatalogueItem {
public:
    // Throws ReplyShape::Error when a required key is missing or any key
    // has the wrong kind: "id", "nom", "unite" (texts), "prix_unitaire_ht",
    // "tva_taux" (numbers), "created_at_unix", "updated_at_unix" (whole
    // numbers, not kept); "type_prestation" defaults to "service".
    static CatalogueItem fromJson(const Json& object);

    const QString& id() const { return m_id; }
    // "service" (a service) or "vente" (sale of goods).
    const QString& typePrestation() const { return m_typePrestation; }
    const QString& nom() const { return m_nom; }
    const std::optional<QString>& description() const { return m_description; }
    double prixUnitaireHt() const { return m_prixUnitaireHt; }
    double tvaTaux() const { return m_tvaTaux; }
    const QString& unite() const { return m_unite; }

private:
    QString m_id;
    QString m_typePrestation = QStringLiteral("service");
    QString m_nom;
    std::optional<QString> m_description;
    double m_prixUnitaireHt = 0;
    double m_tvaTaux = 0;
    QString m_unite;
};

// What the user gave for an item to add or change.
struct CatalogueDraft {
    QString typePrestation;
    QString nom;
    std::optional<QString> description;
    QString unite;
    double prixUnitaireHt = 0;
    double tvaTaux = 0;
};

class CatalogueProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    explicit CatalogueProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~CatalogueProvider() override;

    // A copy, sorted by name (lower-cased, code-value order).
    QList<CatalogueItem> items() const { return m_items; }
    std::optional<CatalogueItem> item(const QString& id) const;
    int count() const { return int(m_items.size()); }
    // True while any operation runs.
    bool isLoading() const { return m_running > 0; }
    const std::optional<QString>& error() const { return m_error; }

    // None of these fail: a load keeps the list on failure, a change gives
    // false (offline at once, with "Daemon non connecté" as the error).
    QCoro::Task<> loadItems();
    QCoro::Task<bool> addItem(const CatalogueDraft& draft);
    // An empty description is sent as "", so that a change can clear it.
    QCoro::Task<bool> updateItem(const QString& id, const CatalogueDraft& draft);
    QCoro::Task<bool> deleteItem(const QString& id);

    // For QML: started without waiting.
    Q_INVOKABLE void loadItemsInBackground() { loadItems(); }
    Q_INVOKABLE void deleteItemInBackground(const QString& id) { deleteItem(id); }

    // Sorted by name compared lower-cased, in code-value order.
    static void sortByName(QList<CatalogueItem>& items);
    // The names of the agents' tools that change the catalogue.
    static bool isCatalogueTool(const QString& tool);

Q_SIGNALS:
    void changed();

private:
    static QString currentUid();
    void _onIdTokenChanged();
    void _onToolDone(const QString& tool);
    // Sends one change; true when the daemon answered "ok" (then reloads).
    QCoro::Task<bool> _change(const QString& method, const Json& params);
    void _begin();
    void _end();
    QString errorText() const { return m_error.value_or(QString()); }

    DaemonProvider& m_daemon;
    QList<CatalogueItem> m_items;
    int m_running = 0;
    std::optional<QString> m_error;
    // The account the list belongs to, and a count of account changes: a
    // reply asked for before a change is dropped.
    QString m_uid;
    quint64 m_accountEpoch = 0;
};
