/*
 * Holds one copy of the user's profile and keeps it in step with the daemon and the signed-in
 * account. A connection with an empty profile, or a new identity token, leads to _load; the
 * absence of an account empties the copy at once. save sends the whole profile and adopts it only
 * after the daemon confirms. Both coroutines share m_savesDone, which lets a load notice that a
 * save finished while it was waiting.
 */
#include "profile_provider.h"

#include "core/log.h"
#include "core/platform/identity_service.h"
#include "core/providers/daemon_provider.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"

#include <QPointer>

ProfileProvider::ProfileProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
    connect(&m_daemon, &DaemonProvider::changed, this, &ProfileProvider::_onDaemonChanged);
    // The load below covers the account current at subscription; later
    // reports reload or clear.
    if (IdentityService* identity = IdentityService::instance())
        connect(identity, &IdentityService::idTokenChanged, this, &ProfileProvider::_onIdTokenChanged);
    // When the link is still down, _onDaemonChanged does the first load once it connects.
    if (m_daemon.isConnected())
        _load();
}

ProfileProvider::~ProfileProvider() = default;

void ProfileProvider::dispose()
{
    // A load already waiting for its reply is not cancelled and still updates the profile.
    disconnect(&m_daemon, nullptr, this, nullptr);
}

ProfileData ProfileProvider::fromWire(const Json& result)
{
    using ReplyShape::text;
    // The arguments are matched by position and nearly all are strings, so two swapped lines would
    // compile and mix up the fields. The one boolean, tva_franchise, is the tenth.
    return ProfileData(text(result, "user_name"), text(result, "company_name"),
                       text(result, "industry"), text(result, "location"),
                       text(result, "description"), text(result, "preferences"),
                       text(result, "key_contacts"), text(result, "siret"),
                       text(result, "tva_intracom"), ReplyShape::boolean(result, "tva_franchise"),
                       text(result, "address"), text(result, "phone"), text(result, "email_pro"),
                       text(result, "forme_juridique"), text(result, "mentions_legales"),
                       text(result, "couleur_accent"));
}

Json ProfileProvider::toWire(const ProfileData& p)
{
    // Every key is sent even when its text is empty, so a field the user cleared reaches the
    // daemon as "". The keys must stay the same as in fromWire.
    Json params = Json::object();
    params["user_name"] = toStd(p.userName());
    params["company_name"] = toStd(p.companyName());
    params["industry"] = toStd(p.industry());
    params["location"] = toStd(p.location());
    params["description"] = toStd(p.description());
    params["preferences"] = toStd(p.preferences());
    params["key_contacts"] = toStd(p.keyContacts());
    params["siret"] = toStd(p.siret());
    params["tva_intracom"] = toStd(p.tvaIntracom());
    params["tva_franchise"] = p.tvaFranchise();
    params["address"] = toStd(p.address());
    params["phone"] = toStd(p.phone());
    params["email_pro"] = toStd(p.emailPro());
    params["forme_juridique"] = toStd(p.formeJuridique());
    params["mentions_legales"] = toStd(p.mentionsLegales());
    params["couleur_accent"] = toStd(p.couleurAccent());
    return params;
}

void ProfileProvider::_onDaemonChanged()
{
    // The link's changed signal can come for other reasons than a connection; the empty test keeps
    // it from fetching a profile that is already loaded.
    if (m_daemon.isConnected() && m_profile.isEmpty())
        _load();
}

void ProfileProvider::_onIdTokenChanged()
{
    IdentityService* identity = IdentityService::instance();
    if (!identity || identity->currentUid().isEmpty()) {
        m_profile = ProfileData::empty();
        Q_EMIT changed();
        return;
    }
    if (m_daemon.isConnected())
        _load();
}

QCoro::Task<> ProfileProvider::_load()
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<ProfileProvider> self(this);
    Q_EMIT changed();

    // Example: a load starts at 0, a save succeeds and makes it 1, then the older reply arrives; 1
    // differs from 0, so it is ignored.
    const quint64 savesAtRequest = m_savesDone;
    std::optional<Json> reply;
    try {
        reply = co_await m_daemon.sendMcpRequest(QStringLiteral("profile.get"), Json::object());
    } catch (const std::exception&) {
        // A failed load keeps the profile as it was.
    }
    if (!self)
        co_return;

    if (reply && m_savesDone != savesAtRequest) {
        Log::line(u"ProfileProvider", QStringLiteral("profile.get antérieur au dernier enregistrement : ignoré"));
    } else if (reply) {
        try {
            // fromWire builds the complete value before the assignment, so a member of the wrong
            // type leaves the old profile intact.
            m_profile = fromWire(ReplyShape::result(*reply));
        } catch (const ReplyShape::Error& e) {
            Log::line(u"ProfileProvider",
                      QStringLiteral("Réponse inattendue de profile.get : %1").arg(QString::fromUtf8(e.what())));
        }
    }
    Q_EMIT changed();
}

// data is taken by value so that it lives in the coroutine across the wait and can then be moved
// into m_profile.
QCoro::Task<bool> ProfileProvider::save(ProfileData data)
{
    if (!m_daemon.isConnected())
        co_return false;
    QPointer<ProfileProvider> self(this);
    m_isSaving = true;
    Q_EMIT changed();

    bool stored = false;
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(QStringLiteral("profile.set"), toWire(data));
        const auto status = reply.find("status");
        // A reply without a status, or with one other than "ok", counts as not stored, though no
        // exception was thrown.
        stored = status != reply.end() && *status == "ok";
    } catch (const std::exception&) {
        // Refused or failed: the caller shows the outcome.
    }
    // The caller still learns the daemon's answer when the provider is gone; only the member
    // updates are skipped.
    if (!self)
        co_return stored;

    if (stored) {
        m_profile = std::move(data);
        ++m_savesDone;
    }
    m_isSaving = false;
    Q_EMIT changed();
    co_return stored;
}
