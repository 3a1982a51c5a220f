#pragma once
// The development daemon's records for the configuration, the Google and
// Microsoft 365 connectors, the tool groups and the business profile, kept
// in memory for the run. Connecting an account needs no consent page here:
// "account_add" adds a sample account at once.

#include "core/json.h"

#include <QSet>
#include <QString>
#include <vector>

class DaemonPeer;

class SettingsRecords {
public:
    // Installs the handlers of "config.get", "browser.profile_status",
    // "google.*", "microsoft.*", "tools.prefs.*" and "profile.*" on `peer`.
    // The records must live as long as the peer answers.
    explicit SettingsRecords(DaemonPeer& peer);

private:
    struct Connector {
        QString name; // "google" or "microsoft"
        std::vector<Json> accounts;
        int added = 0;
    };

    void installConnector(DaemonPeer& peer, Connector& connector);

    Connector m_google{QStringLiteral("google")};
    Connector m_microsoft{QStringLiteral("microsoft")};
    QSet<QString> m_disabledGroups;
    Json m_profile;
};
