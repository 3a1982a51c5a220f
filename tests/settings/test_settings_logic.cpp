/*
 * Checks the computations behind the settings and administration screens as plain functions:
 * values go in, and a label, colour, picture or list comes out. No window, daemon or account is
 * involved, and the tests share no state, so their order is free. Most are table-driven, and many
 * rows hold malformed input, which must give a neutral result and not an error.
 */
#include "ui/screens/admin/admin_screen_state.h"
#include "ui/screens/settings/account_connections.h"
#include "ui/screens/settings/personal_data.h"
#include "ui/screens/settings/profile_form.h"
#include "ui/screens/settings/settings_screen_state.h"

#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTimeZone>

namespace {

// An invalid QVariant leaves its key out, so a row can tell an absent member from one with an odd
// value.
QVariantMap account(const QVariant& id, const QVariant& email, const QVariant& active)
{
    QVariantMap map;
    if (id.isValid())
        map.insert(QStringLiteral("id"), id);
    if (email.isValid())
        map.insert(QStringLiteral("email"), email);
    if (active.isValid())
        map.insert(QStringLiteral("is_active"), active);
    return map;
}

// Encodes a plain picture in memory, so the logo tests need no files.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x16, 0x65, 0x34));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Asks the image reader for the dimensions without decoding the whole picture.
QSize sizeOf(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

} // namespace

// What the settings and administration screens compute, on its own.
class TestSettingsLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initials_data()
    {
        QTest::addColumn<QVariant>("email");
        QTest::addColumn<QString>("initials");
        QTest::newRow("dot") << QVariant("jean.dupont@x.fr") << "JD";
        QTest::newRow("hyphen") << QVariant("marie-claire@x.fr") << "MC";
        // The initials stop at two letters; the third piece is ignored.
        QTest::newRow("underscore, three pieces") << QVariant("a_b_c@x.fr") << "AB";
        QTest::newRow("no separator") << QVariant("julien@x.fr") << "J";
        // The expected initial is the separator itself, the first character of the local part.
        QTest::newRow("starts with a separator") << QVariant(".martin@x.fr") << ".";
        // Nothing follows the separator, so one letter remains.
        QTest::newRow("ends with a separator") << QVariant("paul.@x.fr") << "P";
        // Without an @, the whole text is treated as the local part.
        QTest::newRow("no @") << QVariant("lea.roux") << "LR";
        QTest::newRow("empty local part") << QVariant("@x.fr") << "?";
        QTest::newRow("empty") << QVariant("") << "?";
        QTest::newRow("none") << QVariant() << "?";
        // Capitals must work beyond ASCII: é becomes É and â becomes Â.
        QTest::newRow("accented") << QVariant("élodie.ârnaud@x.fr") << "ÉÂ";
    }
    void initials()
    {
        QFETCH(QVariant, email);
        QFETCH(QString, initials);
        QCOMPARE(SettingsScreenState::initialsOf(email), initials);
    }

    void categoryCount()
    {
        // In French, zero takes the singular, so the plural starts at 2.
        QCOMPARE(SettingsScreenState::categoryCountLabel(0), QStringLiteral("0 catégorie"));
        QCOMPARE(SettingsScreenState::categoryCountLabel(1), QStringLiteral("1 catégorie"));
        QCOMPARE(SettingsScreenState::categoryCountLabel(3), QStringLiteral("3 catégories"));
    }

    void accountSummary_data()
    {
        QTest::addColumn<QVariantList>("accounts");
        QTest::addColumn<QString>("summary");
        const QVariant no;
        QTest::newRow("authorised, no account") << QVariantList{} << "0 compte connecté";
        QTest::newRow("one active") << QVariantList{account("g1", "a@x.fr", true)} << "a@x.fr";
        // The active account is named and the others are counted: two accounts give "(+1)".
        QTest::newRow("two, the active one named")
            << QVariantList{account("g1", "a@x.fr", false), account("g2", "b@x.fr", true)} << "b@x.fr (+1)";
        // The active account's e-mail is the placeholder handed to accountSummary, which
        // identifies nobody, so the summary counts accounts instead.
        QTest::newRow("placeholder e-mail")
            << QVariantList{account("g1", "Compte principal", true), account("g2", "b@x.fr", false)}
            << "2 comptes connectés";
        QTest::newRow("no active account") << QVariantList{account("g1", "a@x.fr", false)} << "1 compte connecté";
        QTest::newRow("active without e-mail") << QVariantList{account("g1", no, true)} << "1 compte connecté";
        // The text "true" must not count as active. QVariant::toBool() would turn it into true, so
        // the type has to be checked first.
        QTest::newRow("is_active not a bool") << QVariantList{account("g1", "a@x.fr", "true")} << "1 compte connecté";
    }
    void accountSummary()
    {
        QFETCH(QVariantList, accounts);
        QFETCH(QString, summary);
        QCOMPARE(AccountConnections::accountSummary(accounts, QStringLiteral("Compte principal")), summary);
    }

    void accountRowsTakeDefaults()
    {
        // The first account has no members at all. The second has the number 7 as its id, which
        // gives an empty id and not "7".
        const QVariantList rows = AccountConnections::rowsOf({account({}, {}, {}), account(7, "a@x.fr", true)});
        QCOMPARE(rows[0].toMap(), (QVariantMap{{"id", ""}, {"email", "—"}, {"isActive", false}}));
        QCOMPARE(rows[1].toMap(), (QVariantMap{{"id", ""}, {"email", "a@x.fr"}, {"isActive", true}}));
    }

    // The card counts what the daemon sent (blanks too); the sheet counts
    // what is typed once trimmed, and saves it trimmed.
    void profileCounts()
    {
        const ProfileData onlyPlaces({}, {}, QStringLiteral("BTP"), QStringLiteral("  "), {}, {}, {}, {},
                                     QStringLiteral("FR1"), true, {}, {}, {}, {}, QStringLiteral("x"), {});
        QVERIFY(!onlyPlaces.isEmpty());
        // Two are counted, the industry and the blank location. The VAT number, the flag and the
        // legal text are filled as well but stay out of this count.
        QCOMPARE(ProfileCard::_countFilled(onlyPlaces), 2);
        // The same two values, counted after trimming: the blank one drops out.
        QCOMPARE(ProfileForm::countFilled({QStringLiteral("BTP"), QStringLiteral("  "), QString()}), 1);

        // Keys missing from the form are allowed. "  Julien " is saved as "Julien", and a text of
        // blanks as an empty one.
        const ProfileData saved = ProfileForm::profileOf(
            {{"user_name", "  Julien "}, {"location", "   "}, {"tva_intracom", " FR44 "}, {"tva_franchise", true},
             {"couleur_accent", " #166534 "}});
        QCOMPARE(saved.userName(), QStringLiteral("Julien"));
        QCOMPARE(saved.location(), QString());
        QCOMPARE(saved.tvaIntracom(), QStringLiteral("FR44"));
        QVERIFY(saved.tvaFranchise());
        QCOMPARE(saved.couleurAccent(), QStringLiteral("#166534"));
    }

    void accentColours_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("colour");
        // This colour is also the fallback for refused input, so here the accepted column is the
        // one that tells; the next row shows a true conversion.
        QTest::newRow("Marine in lower case, no #") << "1b3f72" << "#1b3f72" << "#1b3f72";
        QTest::newRow("with #, case kept") << "#A0b1C2" << "#A0b1C2" << "#a0b1c2";
        QTest::newRow("five digits") << "12345" << "" << "#1b3f72";
        QTest::newRow("seven digits") << "1234567" << "" << "#1b3f72";
        QTest::newRow("not hexadecimal") << "zz00zz" << "" << "#1b3f72";
        QTest::newRow("two #") << "##123456" << "" << "#1b3f72";
        // Six characters that a number parser would read as a signed value, so each character has
        // to be checked as a digit.
        QTest::newRow("signed") << "+12345" << "" << "#1b3f72";
        QTest::newRow("empty") << "" << "" << "#1b3f72";
    }
    void accentColours()
    {
        QFETCH(QString, typed);
        QFETCH(QString, accepted);
        QFETCH(QString, colour);
        QCOMPARE(ProfileForm::acceptedHex(typed), accepted);
        // QColor::name() writes lower case, hence "#a0b1c2" for the typed "#A0b1C2".
        QCOMPARE(ProfileForm::_toColor(typed).name(), colour);
    }

    void paletteAndLightness()
    {
        QVERIFY(ProfileForm::inPalette(QStringLiteral("#1b3f72")));
        // No colour chosen counts as part of the palette, so it is not treated as a custom one.
        QVERIFY(ProfileForm::inPalette(QString()));
        QVERIFY(!ProfileForm::inPalette(QStringLiteral("#123456")));
        QVERIFY(ProfileForm::_isLight(QColor(Qt::white)));
        QVERIFY(ProfileForm::_isLight(QColor(0xFF, 0xEB, 0x3B)));
        QVERIFY(!ProfileForm::_isLight(QColor(0x1B, 0x3F, 0x72)));
        // With equal channels, any weighting that adds up to one gives 160, so this grey sits
        // right on the limit.
        QVERIFY(!ProfileForm::_isLight(QColor(160, 160, 160))); // exactly 160 is not light
    }

    // A picture is accepted as it is; a huge one is scaled down to 1024
    // (a PNG, so that transparency survives); anything else is refused.
    void logoChecks()
    {
        const QByteArray small = png(300, 120);
        // The bytes must come back identical: a picture small enough is not encoded again.
        QCOMPARE(ProfileForm::_prepareLogo(small).bytes, std::optional<QByteArray>(small));

        const ProfileForm::LogoCheck huge = ProfileForm::_prepareLogo(png(4000, 1000));
        QVERIFY(huge.bytes);
        // The longer side goes from 4000 to 1024, a factor of 0.256, which takes the height from
        // 1000 to 256 and keeps the proportions.
        QCOMPARE(sizeOf(*huge.bytes), QSize(1024, 256));

        // The second sample starts with a genuine PNG signature and has no picture behind it, so
        // looking at the first bytes is not enough: the data has to be decoded.
        for (const QByteArray& notAPicture :
             {QByteArray("%PDF-1.4 not a picture"), QByteArray("\x89PNG\r\n\x1a\n broken", 16), QByteArray()}) {
            const ProfileForm::LogoCheck refused = ProfileForm::_prepareLogo(notAPicture);
            QVERIFY(!refused.bytes);
            QCOMPARE(refused.error, QStringLiteral("Ce fichier n'est pas une image lisible (PNG, JPEG, GIF ou BMP)."));
        }
    }

    void confirmationWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << "SUPPRIMER" << true;
        // Blanks and tabs around the word are forgiven; letter case and extra characters are not.
        QTest::newRow("spaces around") << "  SUPPRIMER \t" << true;
        QTest::newRow("lower case") << "supprimer" << false;
        QTest::newRow("full stop") << "SUPPRIMER." << false;
        QTest::newRow("empty") << "" << false;
    }
    void confirmationWord()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(PersonalData::isConfirmationWord(typed), accepted);
    }

    void adminDates_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("timestamp")
            << QVariant(QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC)) << "5/3/2025";
        QTest::newRow("none") << QVariant() << "—";
        // A readable date is still refused when it is a text: only a date-time value is formatted.
        QTest::newRow("a text") << QVariant("2025-03-05") << "—";
        // A number is not taken as seconds since 1970.
        QTest::newRow("a number") << QVariant(1741176000) << "—";
        // The variant does hold a QDateTime, so a type check alone would let it through; the
        // date-time's own validity counts too.
        QTest::newRow("invalid time") << QVariant(QDateTime()) << "—";
    }
    void adminDates()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(AdminScreenState::_formatDate(value), text);
    }

    void adminVisibleUsers()
    {
        // One user is marked deleted, one has nothing but a uid, and one has another status. Only
        // "deleted" hides a user; a missing status does not.
        const QVariantList users{
            QVariantMap{{"uid", "u1"}, {"email", "a@x.fr"}, {"status", "deleted"}},
            QVariantMap{{"uid", "u2"}},
            QVariantMap{{"uid", "u3"}, {"email", "c@x.fr"}, {"status", "active"}},
        };
        const QVariantList shown = AdminScreenState::_visibleUsers(users, false);
        // u1 is left out, so u2 moves up to index 0 in the checks below.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].toMap().value("label").toString(), QStringLiteral("u2")); // no e-mail: the uid
        QCOMPARE(shown[0].toMap().value("created").toString(), QStringLiteral("Créé : —"));
        // With deleted users included, the list keeps the order of the input, and the "deleted"
        // flag tells the screen which ones to mark.
        const QVariantList all = AdminScreenState::_visibleUsers(users, true);
        QCOMPARE(all.size(), 3);
        QVERIFY(all[0].toMap().value("deleted").toBool());
        QVERIFY(!all[2].toMap().value("deleted").toBool());
    }
};

QUORVAL_TEST_MAIN(TestSettingsLogic)
#include "test_settings_logic.moc"
