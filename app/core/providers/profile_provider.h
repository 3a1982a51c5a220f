#pragma once
// The user's business profile, loaded from the daemon and saved through it.
// The current copy is replaced as a whole, never changed in place.

#include "core/json.h"
#include "core/models/profile_data.h"

#include <QCoroTask>
#include <QObject>

class DaemonProvider;

class ProfileProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(ProfileData profile READ profile NOTIFY changed)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY changed)
public:
    explicit ProfileProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~ProfileProvider() override;

    const ProfileData& profile() const { return m_profile; }
    bool isSaving() const { return m_isSaving; }

    // True when the daemon stored `data` and it became the profile.
    QCoro::Task<bool> save(ProfileData data);

    // Stops following the daemon link (the identity subscription stays).
    void dispose();

    // The wire form: "result" of "profile.get" to a profile (absent or null
    // members take their defaults; a member of another type throws
    // ReplyShape::Error), and the params of "profile.set".
    static ProfileData fromWire(const Json& result);
    static Json toWire(const ProfileData& profile);

Q_SIGNALS:
    void changed();

private:
    void _onDaemonChanged();
    void _onIdTokenChanged();
    QCoro::Task<> _load();

    DaemonProvider& m_daemon;
    ProfileData m_profile;
    bool m_isSaving = false;
    // Counts the successful saves: a load requested before the latest one
    // would put the old profile back, so its reply is dropped.
    quint64 m_savesDone = 0;
};
