#pragma once
// The development daemon's records for the configuration, the Google and
// Microsoft 365 connectors, the tool groups and the business profile, kept
// in memory for the run. Connecting an account needs no consent page here:
// "account_add" adds a sample account at once.

#include "core/json.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <vector>

class DaemonPeer;

class SettingsRecords {
public:
    // Installs the handlers of "config.get", "browser.profile_status",
    // "google.*", "microsoft.*", "tools.prefs.*" and "profile.*" (the logo
    // included) on `peer`.
    // The records must live as long as the peer answers.
    explicit SettingsRecords(DaemonPeer& peer);

    // A craftsman's profile and a connected Google account, for `make run`.
    void addSamples();
    // The business profile as stored ("profile.get"), and the logo's bytes
    // ("profile.set_logo"; empty when none).
    const Json& profile() const { return m_profile; }
    const QByteArray& logo() const { return m_logo; }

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
    QByteArray m_logo;
};
