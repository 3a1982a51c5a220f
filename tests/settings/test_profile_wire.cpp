/*
 * Checks the translation between the profile and its JSON form through the static fromWire and
 * toWire, with no daemon or provider object. Reading is lenient about absent, null and unknown
 * members but strict about types, and what is written must read back as an equal profile. The
 * tests also fix which fields decide whether a profile counts as empty.
 */
#include "core/providers/profile_provider.h"
#include "core/models/reply_shape.h"
#include "support/test_main.h"

// The business profile's wire form, read and written by ProfileProvider.
class TestProfileWire : public QObject {
    Q_OBJECT

    static Json parse(const char* text) { return Json::parse(QByteArray(text).replace('\'', '"').toStdString()); }

private Q_SLOTS:
    void readsDefaultsForAbsentAndNull()
    {
        // Null siret and absent tva_franchise give the same defaults, the unknown member is
        // ignored, and the colour keeps its letter case.
        const ProfileData p = ProfileProvider::fromWire(
            parse("{'user_name':'Léa','siret':null,'couleur_accent':'#12AB34','unknown':3}"));
        QCOMPARE(p.userName(), QStringLiteral("Léa"));
        QCOMPARE(p.siret(), QString());
        QCOMPARE(p.tvaFranchise(), false);
        QCOMPARE(p.couleurAccent(), QStringLiteral("#12AB34"));
        QVERIFY(!p.isEmpty());
        QVERIFY(ProfileProvider::fromWire(Json::object()) == ProfileData::empty());
    }

    void wrongTypesAreShapeErrors_data()
    {
        QTest::addColumn<QByteArray>("result");
        // A number is refused, not turned into text, even where its digits would make a plausible
        // siret.
        QTest::newRow("text as number") << QByteArray("{'siret':12345678900012}");
        QTest::newRow("flag as text") << QByteArray("{'tva_franchise':'oui'}");
        // 1 is not accepted in place of true.
        QTest::newRow("flag as number") << QByteArray("{'tva_franchise':1}");
        QTest::newRow("result a list") << QByteArray("[]");
    }

    void wrongTypesAreShapeErrors()
    {
        QFETCH(QByteArray, result);
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error, ProfileProvider::fromWire(parse(result.constData())));
    }

    void isEmptyLooksAtTheFiveIdentityFields_data()
    {
        QTest::addColumn<int>("filledField"); // index in the constructor
        QTest::addColumn<bool>("empty");
        // Must follow the order of the constructor's arguments: the row index i selects the
        // argument to fill, and the name is just a label.
        const char* names[] = {"userName", "companyName", "industry", "location", "description",
                               "preferences", "keyContacts", "siret", "tvaIntracom", "tvaFranchise",
                               "address", "phone", "emailPro", "formeJuridique", "mentionsLegales",
                               "couleurAccent"};
        // Rows 0 to 4 expect a profile that is not empty. From row 5 on, a filled field changes
        // nothing: with just "preferences" set, the profile still counts as empty.
        for (int i = 0; i < 16; ++i)
            QTest::newRow(names[i]) << i << (i >= 5);
    }

    void isEmptyLooksAtTheFiveIdentityFields()
    {
        QFETCH(int, filledField);
        QFETCH(bool, empty);
        // One slot per argument, so that index and position agree. Slot 9 is not passed on: for
        // that row the flag becomes true instead.
        QString t[16];
        t[filledField] = QStringLiteral("x");
        const ProfileData p(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], filledField == 9,
                            t[10], t[11], t[12], t[13], t[14], t[15]);
        QCOMPARE(p.isEmpty(), empty);
    }

    // Written in the order the daemon expects, the flag as a JSON boolean;
    // read back it gives the same value.
    void writesSixteenKeysInOrder()
    {
        // All sixteen fields are filled with different values, so two fields swapped on the way
        // out or in would break the comparison at the end.
        const ProfileData p(QStringLiteral("Léa"), QStringLiteral("Léa Menuiserie"), QStringLiteral("Menuiserie"),
                            QStringLiteral("Lyon"), QStringLiteral("Sur mesure"), QStringLiteral("Tutoiement"),
                            QStringLiteral("Bois & Co"), QStringLiteral("12345678900012"),
                            QStringLiteral("FR12345678901"), true, QStringLiteral("1 rue Neuve, 69001 Lyon"),
                            QStringLiteral("0600000000"), QStringLiteral("lea@example.fr"),
                            QStringLiteral("EI"), QStringLiteral("Dispensé d'immatriculation"),
                            QStringLiteral("#5B6EF5"));
        const Json wire = ProfileProvider::toWire(p);
        QStringList keys;
        // Walks the keys in the order they were inserted. The expected list is not alphabetical,
        // so Json must be a type that keeps this order; one that sorts its keys would fail here.
        for (auto it = wire.begin(); it != wire.end(); ++it)
            keys << fromStd(it.key());
        QCOMPARE(keys, (QStringList{"user_name", "company_name", "industry", "location", "description",
                                    "preferences", "key_contacts", "siret", "tva_intracom", "tva_franchise",
                                    "address", "phone", "email_pro", "forme_juridique", "mentions_legales",
                                    "couleur_accent"}));
        // Reading refuses numbers and texts for the flag, so writing anything but a boolean would
        // break the way back.
        QVERIFY(wire["tva_franchise"].is_boolean());
        QVERIFY(ProfileProvider::fromWire(wire) == p);
    }
};

QUORVAL_TEST_MAIN(TestProfileWire)
#include "test_profile_wire.moc"
