/*
 * Checks how ProfileProvider loads, saves and empties the profile, against a daemon peer whose
 * replies are scripted. A test scripts profile.get first and builds the provider afterwards,
 * because the constructor already sends that request. Later loads are set off by a link
 * notification or a token change, and the tests follow them by counting frames at the peer and
 * "changed" signals at the provider. Each test has its own fixture, so nothing carries over.
 */
#include "core/providers/profile_provider.h"
#include "holder_fixture.h"
#include "support/test_main.h"

namespace {

// Lets JSON be written with single quotes and no escapes. Every apostrophe becomes a double quote,
// so the texts themselves cannot contain one.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// Fills the first two constructor arguments; the other texts stay empty and the flag false.
ProfileData named(const QString& userName, const QString& company = {})
{
    return ProfileData(userName, company, {}, {}, {}, {}, {}, {}, {}, false, {}, {}, {}, {}, {}, {});
}

// The holder on a ready link, its first load (started by the constructor)
// answered.
std::unique_ptr<ProfileProvider> loadedProvider(HolderFixture& f)
{
    // Counted before construction, so the check below can ask for exactly one new request.
    const int before = f.peer.countOf("profile.get");
    auto provider = std::make_unique<ProfileProvider>(*f.daemon);
    // Can be attached only after the constructor has returned, so a start signal sent inside it is
    // missed; that is why one signal is enough below. A null result means that the load did not
    // happen as expected, and callers must check for it.
    QSignalSpy changes(provider.get(), &ProfileProvider::changed);
    // The load notifies when it starts and when its reply is in.
    if (f.peer.waitForMethod("profile.get").is_null() || f.peer.countOf("profile.get") != before + 1
        || !QTest::qWaitFor([&] { return changes.count() >= 1; }))
        return nullptr;
    return provider;
}

} // namespace

class TestProfileProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadAppliesDefaults()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // The null siret and the absent tva_franchise must both end as defaults.
        f.peer.replyOk("profile.get", parse("{'user_name':'Léa','company_name':'Léa Menuiserie','siret':null}"));
        auto p = loadedProvider(f);
        QVERIFY(p);
        QCOMPARE(p->profile().userName(), QStringLiteral("Léa"));
        QCOMPARE(p->profile().siret(), QString());
        QCOMPARE(p->profile().tvaFranchise(), false);
        // The request carries an empty object as its params, not a missing member.
        QCOMPARE_JSON(f.peer.frameOf("profile.get")->at("params"), Json::object());

        // A filled profile is not loaded again on a notification of the link.
        const int loads = f.peer.countOf("profile.get");
        // The round trip gives a load caused by the notification time to reach the peer; without
        // it, an unchanged count would prove nothing.
        f.notifyFromLink();
        f.roundTrip();
        QCOMPARE(f.peer.countOf("profile.get"), loads);
    }

    void profileThatCountsAsEmptyIsLoadedAgain()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // Neither field belongs to those isEmpty() looks at, so this profile holds data and still
        // counts as empty.
        f.peer.replyOk("profile.get", parse("{'siret':'12345678900012','tva_franchise':true}"));
        auto p = loadedProvider(f);
        QVERIFY(p);
        QVERIFY(QTest::qWaitFor([&] { return p->profile().siret() == QStringLiteral("12345678900012"); }));
        QVERIFY(p->profile().isEmpty());

        const int loads = f.peer.countOf("profile.get");
        f.notifyFromLink();
        f.roundTrip();
        // The counterpart of the test above: same notification, but one more request.
        QCOMPARE(f.peer.countOf("profile.get"), loads + 1);
    }

    void save()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("profile.get", parse("{'user_name':'Léa'}"));
        auto p = loadedProvider(f);
        QVERIFY(p);
        QVERIFY(QTest::qWaitFor([&] { return p->profile().userName() == QStringLiteral("Léa"); }));

        const ProfileData edited = named(QStringLiteral("Léa"), QStringLiteral("Léa Menuiserie"));
        bool savingSeen = false;
        // isSaving() is true just while the call runs, so it is sampled at each signal and
        // remembered in savingSeen.
        QObject::connect(p.get(), &ProfileProvider::changed, p.get(), [&] { savingSeen |= p->isSaving(); });
        QVERIFY(TaskWait::result(p->save(edited)));
        QVERIFY(savingSeen);
        QVERIFY(!p->isSaving());
        QVERIFY(p->profile() == edited);
        QCOMPARE_JSON(f.peer.frameOf("profile.set")->at("params"), ProfileProvider::toWire(edited));

        // Refused by the daemon, or answered with another status: unchanged.
        f.peer.replyError("profile.set", QStringLiteral("Profil invalide"));
        // A refused save ends with false rather than a failed task, and the profile keeps its last
        // saved value.
        QVERIFY(!TaskWait::result(p->save(named(QStringLiteral("Autre")))));
        QVERIFY(!p->isSaving());
        QVERIFY(p->profile() == edited);
        // A reply that is not an error but lacks the expected status must not pass for a success
        // either.
        f.peer.replyWithoutStatus("profile.set", parse("{'error':'pas un objet'}"));
        QVERIFY(!TaskWait::result(p->save(named(QStringLiteral("Autre")))));
        QVERIFY(!p->isSaving());
        QVERIFY(p->profile() == edited);
    }

    void saveWhileDisconnected()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);
        QVERIFY(p);
        f.daemon->disconnect();
        QVERIFY(QTest::qWaitFor([&] { return !p->isSaving(); }));
        // Signals and frames are counted from after the disconnection, so what it causes itself
        // stays out of the checks.
        QSignalSpy changes(p.get(), &ProfileProvider::changed);
        const int frames = f.peer.frames().size();

        // Refused before anything starts: no signal, no saving state, no frame sent.
        QVERIFY(!TaskWait::result(p->save(named(QStringLiteral("Léa")))));
        QCOMPARE(changes.count(), 0);
        QVERIFY(!p->isSaving());
        QCOMPARE(f.peer.frames().size(), frames);
    }

    // A load that left before a successful save must not put the old
    // profile back when its reply lands after the save.
    void loadRequestedBeforeASaveIsDropped()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        std::optional<Json> heldLoad;
        // Returning nullopt keeps the peer quiet; the request is stored so that the test can
        // answer it later, when it chooses.
        f.peer.setHandler("profile.get", [&](const Json& request) -> std::optional<Json> {
            heldLoad = request;
            return std::nullopt;
        });
        // Built directly, since loadedProvider() would wait for the reply that is being withheld.
        auto p = std::make_unique<ProfileProvider>(*f.daemon);
        QVERIFY(QTest::qWaitFor([&] { return heldLoad.has_value(); }));

        const ProfileData saved = named(QStringLiteral("Léa"), QStringLiteral("Nouvelle raison sociale"));
        QVERIFY(TaskWait::result(p->save(saved)));
        LogCapture log;
        QSignalSpy changes(p.get(), &ProfileProvider::changed);
        // The order is now load sent, save sent, save answered, load answered. "Ancienne" is older
        // than the save and must not replace "Nouvelle raison sociale".
        f.peer.answer(*heldLoad, DaemonPeer::okReply(*heldLoad, parse("{'user_name':'Léa','company_name':'Ancienne'}")));
        // Even a dropped reply ends the load with a signal. Waiting for it matters: before the
        // reply is handled, the comparison below would pass for nothing.
        QVERIFY(QTest::qWaitFor([&] { return changes.count() > 0; }));
        QVERIFY(p->profile() == saved);
        QVERIFY(log.contains(QStringLiteral("[ProfileProvider]")));

        // A load sent after the save is applied.
        f.peer.clearScripts();
        // The scripts were cleared first, so the withholding handler no longer applies and this
        // reply is sent.
        f.peer.replyOk("profile.get", parse("{'user_name':'Léa','company_name':'Depuis le daemon'}"));
        // A new token causes a load even when the profile is filled, unlike a link notification.
        f.identity.changeToken(QStringLiteral("token-2"));
        QVERIFY(QTest::qWaitFor([&] { return p->profile().companyName() == QStringLiteral("Depuis le daemon"); }));
    }

    void wrongShapedReplyIsAFailedLoad()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("profile.get", parse("{'user_name':'Léa'}"));
        auto p = loadedProvider(f);
        QVERIFY(p);
        QVERIFY(QTest::qWaitFor([&] { return !p->profile().isEmpty(); }));

        LogCapture log;
        // One field of the wrong type rejects the whole reply: the valid name "Léo" must not be
        // applied either.
        f.peer.replyOk("profile.get", parse("{'user_name':'Léo','tva_franchise':'non'}"));
        QSignalSpy changes(p.get(), &ProfileProvider::changed);
        f.identity.changeToken(QStringLiteral("token-2"));
        QVERIFY(QTest::qWaitFor([&] { return changes.count() == 2; })); // start and end of the load
        QCOMPARE(p->profile().userName(), QStringLiteral("Léa"));
        QVERIFY(log.contains(QStringLiteral("[ProfileProvider] Réponse inattendue de profile.get")));

        // An error reply is dropped the same way, without a log of its shape.
        f.peer.replyError("profile.get", QStringLiteral("Indisponible"));
        // Reset before the token changes; otherwise the two signals already counted would satisfy
        // the wait at once.
        changes.clear();
        f.identity.changeToken(QStringLiteral("token-3"));
        QVERIFY(QTest::qWaitFor([&] { return changes.count() == 2; }));
        QCOMPARE(p->profile().userName(), QStringLiteral("Léa"));
    }

    void signOutEmptiesTheProfile()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("profile.get", parse("{'user_name':'Léa','tva_franchise':true,'couleur_accent':'#123456'}"));
        auto p = loadedProvider(f);
        QVERIFY(p);
        QVERIFY(QTest::qWaitFor([&] { return !p->profile().isEmpty(); }));

        f.identity.signOut();
        // Checked without a wait: the profile is empty by the time signOut() returns. The
        // comparison with empty() and the checks on the flag and colour are needed because
        // isEmpty() ignores those two fields.
        QVERIFY(p->profile() == ProfileData::empty());
        QVERIFY(p->profile().userName().isEmpty());
        QVERIFY(!p->profile().tvaFranchise());
        QVERIFY(p->profile().couleurAccent().isEmpty());
    }
};

QUORVAL_TEST_MAIN(TestProfileProvider)
#include "test_profile_provider.moc"
