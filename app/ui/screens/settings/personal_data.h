#pragma once
// The "Mes données" card: the archive of all the user's data asked of the
// daemon and saved where the user chooses, and the deletion of the account
// (the daemon's data, then the account itself through the cloud function,
// then the sign-out). Lives with the card; a deletion that succeeds signs
// the account out even when the card has gone meanwhile.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <chrono>

class PersonalData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)
public:
    static constexpr std::chrono::seconds kExportTimeout{120};
    static constexpr std::chrono::seconds kDeleteDataTimeout{60};

    explicit PersonalData(QObject* parent = nullptr);

    bool exporting() const { return m_exporting; }
    bool deleting() const { return m_deleting; }

    Q_INVOKABLE void exportData();
    // Offline: says so. Otherwise asks the page for the typed confirmation
    // (confirmationRequested), whose yes is confirmDeletion().
    Q_INVOKABLE void requestDeletion();
    Q_INVOKABLE void confirmDeletion();
    // The confirmation's word, trimmed, exactly "SUPPRIMER".
    Q_INVOKABLE static bool isConfirmationWord(const QString& text);

    QCoro::Task<> _export();
    QCoro::Task<> _delete();

Q_SIGNALS:
    void changed();
    void confirmationRequested();
    // tone: "success", "error" or "" (the default background).
    void snackRequested(const QString& text, const QString& tone, int durationMs);

private:
    bool m_exporting = false;
    bool m_deleting = false;
};
