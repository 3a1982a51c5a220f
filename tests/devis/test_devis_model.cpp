/*
 * Sample JSON becomes a record through fromJson, and the tests compare its accessors, computed
 * amounts and toJson output with values worked out by hand. Text written with single quotes goes
 * through parse(), while doc() builds the small documents needed by the status, due date and label
 * tests. Overdue results depend on the current time, so initTestCase sets a process-wide time
 * source before the other slots run and cleanupTestCase removes it afterwards. Reading is all or
 * nothing: a badly typed or out-of-range value must throw ReplyShape::Error, while an absent or
 * null key takes its default.
 */
#include "core/clock.h"
#include "core/models/devis_document.h"
#include "core/models/devis_template.h"
#include "core/models/wire_read.h"

#include "support/json_compare.h"
#include "support/test_main.h"
#include <climits>

#include <cmath>

// The document, line and template records: reading rules, the wire form,
// the amounts, overdue and locked, labels and colour roles. Run with a
// fixed clock and TZ=Europe/Paris.
namespace {

constexpr qint64 kNow = 1767225600; // 2026-01-01 01:00 in Paris
// A day here is a plain 86,400 seconds, so sums built on it do not move with daylight saving
// changes.
constexpr qint64 kDay = 86400;

// Turns every single quote into a double quote before parsing, which keeps the samples readable
// inside C++ literals. A sample therefore cannot hold an apostrophe in its text: it would end the
// JSON string early.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// Goes through fromJson rather than a constructor, so the document obeys the reading rules. With
// the default arguments its 30 days of validity ended 335 days before kNow: a test that gives no
// date gets a document long past its validity.
DevisDocument doc(const QString& type, const QString& status, std::optional<qint64> echeance,
                  qint64 date = kNow - 365 * kDay, int validite = 30)
{
    Json j{{"type_doc", toStd(type)},
           {"status", toStd(status)},
           {"date_unix", date},
           {"validite_jours", validite}};
    // The key is written even without a due date, as null, which the reading treats as absent.
    j["echeance_unix"] = echeance ? Json(*echeance) : Json();
    return DevisDocument::fromJson(j);
}

// Gives a value to each key that toJson writes, so a field dropped on the way in or out shows up
// in the round trip. The doubled backslash leaves a JSON newline escape in the text, since a raw
// line break inside a JSON string would not parse. The due date is kNow minus one day.
const char* const kFull =
    "{'id':'doc_7','numero':'F-2026-004','type_doc':'facture','status':'envoyée','contact_id':'ct_"
    "3',"
    "'client_nom':'Hôtel du Parc','client_email':'direction@hotelduparc.fr','client_adresse':'55 "
    "bd des Belges\\n69006 Lyon',"
    "'client_siret':'51234876500014','date_unix':1764547200,'validite_jours':45,'echeance_unix':"
    "1767139200,"
    "'objet':'Entretien "
    "annuel','lignes':[{'id':'l1','designation':'Visite','quantite':1.0,'unite':'forfait',"
    "'prix_unitaire_ht':690.0,'taux_tva':20.0,'remise_pct':0.0},{'id':'l2','designation':'Filtres "
    "🧰',"
    "'quantite':12.0,'unite':'u','prix_unitaire_ht':24.5,'taux_tva':5.5,'remise_pct':10.0}],"
    "'taux_tva_defaut':20.0,'notes':'Merci','devis_origine_id':'doc_2','created_at_unix':"
    "1764547200,"
    "'updated_at_unix':1764550800}";

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot of the same name then runs once per row, fetching columns by name; the names and
// types in QFETCH must match those given to addColumn.
class TestDevisModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The time source is shared by the whole process, so it is set once here, ahead of the
        // tests that compare dates with now.
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    void cleanupTestCase() { Clock::setNowSource(nullptr); }

    // Pins the defaults from both sides, the accessors and the written form. An optional field
    // without a value is written as null, not left out, so the output has the same keys whatever
    // was read.
    void emptyObjectTakesEveryDefault()
    {
        const DevisDocument d = DevisDocument::fromJson(Json::object());
        QVERIFY(d.id().isEmpty() && d.numero().isEmpty() && d.clientNom().isEmpty() &&
                d.objet().isEmpty());
        QCOMPARE(d.typeDoc(), QStringLiteral("devis"));
        QCOMPARE(d.status(), QStringLiteral("brouillon"));
        QVERIFY(!d.contactId() && !d.echeanceUnix() && !d.devisOrigineId() && !d.echeance());
        QCOMPARE(d.validiteJours(), 30);
        QCOMPARE(d.tauxTvaDefaut(), 20.0);
        QVERIFY(d.lignes().isEmpty());
        QCOMPARE_JSON(
            d.toJson(),
            parse("{'id':'','numero':'','type_doc':'devis','status':'brouillon','contact_id':null,"
                  "'client_nom':'','client_email':'','client_adresse':'','client_siret':'',"
                  "'date_unix':0,'validite_jours':30,'echeance_unix':null,'objet':'','lignes':[],"
                  "'taux_tva_defaut':20.0,'notes':'','devis_origine_id':null,'created_at_unix':0,"
                  "'updated_at_unix':0}"));
        // Null is absent, and keys the record does not name are ignored.
        QVERIFY(DevisDocument::fromJson(
                    parse("{'status':null,'lignes':null,'contact_id':null,'x':[1,{}]}")) == d);
    }

    // Compares with the input itself, so reading must lose nothing and writing must add nothing.
    // The emoji in the second line lies outside the 16-bit range and takes two QString units,
    // which checks the text conversion as well.
    void fullDocumentRoundTrips()
    {
        const Json wire = parse(kFull);
        const DevisDocument d = DevisDocument::fromJson(wire);
        QCOMPARE_JSON(d.toJson(), wire);
        QCOMPARE(d.contactId().value_or(QString()), QStringLiteral("ct_3"));
        QCOMPARE(d.lignes().size(), 2);
        QCOMPARE(d.lignes()[1].designation(), QStringLiteral("Filtres 🧰"));
        // Keys in another order read the same.
        Json reversed = Json::object();
        for (auto it = wire.rbegin(); it != wire.rend(); ++it)
            reversed[it.key()] = it.value();
        QVERIFY(DevisDocument::fromJson(reversed) == d);
    }

    // Integer fields accept a fractional number and drop the fraction, while decimal fields accept
    // an integer.
    void numbersReadAsTheirField_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("dateUnix");
        QTest::addColumn<double>("quantite");
        QTest::newRow("float date truncates")
            << QByteArray("{'date_unix':12.9}") << qint64(12) << 1.0;
        // Truncation goes toward zero: -12.9 gives -12, where rounding down would give -13.
        QTest::newRow("negative float date toward zero")
            << QByteArray("{'date_unix':-12.9}") << qint64(-12) << 1.0;
        QTest::newRow("integer quantity")
            << QByteArray("{'lignes':[{'quantite':2}]}") << qint64(0) << 2.0;
    }

    void numbersReadAsTheirField()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, dateUnix);
        QFETCH(double, quantite);
        const DevisDocument d = DevisDocument::fromJson(parse(json.constData()));
        QCOMPARE(d.dateUnix(), dateUnix);
        // The date rows carry no line to read a quantity from, so 1.0 is used here to match their
        // column.
        QCOMPARE(d.lignes().isEmpty() ? 1.0 : d.lignes().first().quantite(), quantite);
    }

    // One bad value rejects the document as a whole; no default replaces it and no partial record
    // comes back.
    void wrongValuesFailTheWholeRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("quantity as text") << QByteArray("{'lignes':[{'quantite':'2'}]}");
        QTest::newRow("id as number") << QByteArray("{'id':5}");
        QTest::newRow("status as boolean") << QByteArray("{'status':true}");
        QTest::newRow("contact as object") << QByteArray("{'contact_id':{}}");
        QTest::newRow("lines not a list") << QByteArray("{'lignes':{'id':'l1'}}");
        // The first line is valid, being an empty object that takes the defaults. The second one
        // alone must make the read fail.
        QTest::newRow("line not an object") << QByteArray("{'lignes':[{},'ligne']}");
        QTest::newRow("date out of range") << QByteArray("{'date_unix':1e300}");
        // This fits a qint64 as seconds, but times 1000 it is 9.3e18, above the qint64 limit of
        // about 9.22e18, so it could not become a date in milliseconds.
        QTest::newRow("due date beyond milliseconds")
            << QByteArray("{'echeance_unix':9300000000000000}");
        // This is 2^64 - 1, which the parser keeps as an unsigned number. Reading it as signed
        // without a check would turn it into -1.
        QTest::newRow("unsigned beyond qint64")
            << QByteArray("{'updated_at_unix':18446744073709551615}");
        // Fits a qint64 but not an int, whose limit is 2147483647, so the field's own range has to
        // be applied before narrowing.
        QTest::newRow("validity beyond int") << QByteArray("{'validite_jours':3000000000}");
        QTest::newRow("rate as text") << QByteArray("{'lignes':[{'taux_tva':'20'}]}");
        QTest::newRow("not an object") << QByteArray("[]");
    }

    void wrongValuesFailTheWholeRead()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                 DevisDocument::fromJson(parse(json.constData())));
    }

    // A fractional number beyond the qint64 range has no integer value: it
    // must fail even where the caller accepts the whole qint64 range (a
    // conversion would wrap it to one of the ends, which such a range keeps).
    void integersAreCheckedBeforeTheyAreTruncated_data()
    {
        // When valid is false the expected column is not looked at; those rows put 0 there.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("min");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("expected");
        constexpr qint64 lowest = std::numeric_limits<qint64>::min();
        constexpr qint64 highest = std::numeric_limits<qint64>::max();
        // The highest qint64 is 2^63 - 1, which a double cannot hold: converted, it becomes 2^63.
        // A plain "not greater than the maximum" test on doubles would therefore let this value
        // through.
        QTest::newRow("2^63 in the whole range")
            << QByteArray("9223372036854775808.0") << lowest << highest << false << qint64(0);
        QTest::newRow("1e19 in the whole range")
            << QByteArray("1e19") << lowest << highest << false << qint64(0);
        QTest::newRow("-1e19 in the whole range")
            << QByteArray("-1e19") << lowest << highest << false << qint64(0);
        // Unlike 2^63, its negative is a qint64 and has an exact double, so the lower end belongs
        // to the range.
        QTest::newRow("-2^63 is the lowest qint64")
            << QByteArray("-9223372036854775808.0") << lowest << highest << true << lowest;
        // The field's range applies to the truncated number: 100.7 becomes 100, which is within 0
        // to 100. Comparing before truncating would refuse it.
        QTest::newRow("truncated, then held to the field's range")
            << QByteArray("100.7") << qint64(0) << qint64(100) << true << qint64(100);
        QTest::newRow("past the field's range once truncated")
            << QByteArray("101.2") << qint64(0) << qint64(100) << false << qint64(0);
    }

    void integersAreCheckedBeforeTheyAreTruncated()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, min);
        QFETCH(qint64, max);
        QFETCH(bool, valid);
        QFETCH(qint64, expected);
        const Json value = Json::parse(json.toStdString());
        // Makes sure the row takes the fractional path. Without the ".0" or the exponent the
        // parser would produce an integer, and the test would prove nothing about truncation.
        QVERIFY(value.is_number_float());
        if (valid)
            QCOMPARE(WireRead::integer(value, "n", min, max), expected);
        else
            QVERIFY_THROWS_EXCEPTION(ReplyShape::Error, WireRead::integer(value, "n", min, max));
    }

    // The amount before tax is quantity × unit price less the discount, the tax is a share of that
    // reduced amount, and the total adds the two.
    void lineAmounts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("ht");
        QTest::addColumn<double>("tva");
        QTest::addColumn<double>("ttc");
        QTest::newRow("no key") << QByteArray("{}") << 0.0 << 0.0 << 0.0;
        // 2 × 100 = 200, less 10 % is 180; 20 % of 180 is 36, and 180 + 36 = 216. Tax taken before
        // the discount would give 40.
        QTest::newRow("2 × 100, 10 % off, 20 % VAT")
            << QByteArray("{'quantite':2,'prix_unitaire_ht':100,'remise_pct':10,'taux_tva':20}")
            << 180.0 << 36.0 << 216.0;
        QTest::newRow("5.5 % VAT")
            << QByteArray("{'quantite':3,'prix_unitaire_ht':40,'taux_tva':5.5}") << 120.0 << 6.6
            << 126.6;
    }

    // QCOMPARE on doubles allows a tiny relative difference, which 120 × 5.5 % needs. Against 0.0
    // that tolerance vanishes, so the row without keys must give exact zeros.
    void lineAmounts()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, ht);
        QFETCH(double, tva);
        QFETCH(double, ttc);
        const DevisLigne line = DevisLigne::fromJson(parse(json.constData()));
        QCOMPARE(line.montantHt(), ht);
        QCOMPARE(line.montantTva(), tva);
        QCOMPARE(line.totalTtc(), ttc);
    }

    void totalsSumTheLinesUnrounded()
    {
        // Neither line names a tax rate, so the default of 20 applies: 180 before tax and 36 of
        // tax each, hence 360, 72 and 432.
        const DevisDocument two = DevisDocument::fromJson(
            parse("{'lignes':[{'quantite':2,'prix_unitaire_ht':100,'remise_pct':10},"
                  "{'quantite':2,'prix_unitaire_ht':100,'remise_pct':10}]}"));
        QCOMPARE(two.totalHt(), 360.0);
        QCOMPARE(two.totalTva(), 72.0);
        QCOMPARE(two.totalTtc(), 432.0);

        const DevisDocument tenths =
            DevisDocument::fromJson(parse("{'lignes':[{'prix_unitaire_ht':0.1},{'prix_unitaire_ht':"
                                          "0.1},{'prix_unitaire_ht':0.1}]}"));
        // In doubles 0.1 + 0.1 + 0.1 is slightly above 0.3. A plain != is used because QCOMPARE
        // would accept the two as equal, and a sum rounded to cents would make this line fail.
        QVERIFY(tenths.totalHt() != 0.3);
        QVERIFY(std::fabs(tenths.totalHt() - 0.3) < 1e-12);

        // A document built without fromJson has no lines, and its sums must start from zero.
        const DevisDocument none;
        QCOMPARE(none.totalHt() + none.totalTva() + none.totalTtc(), 0.0);
    }

    void datesAreLocal()
    {
        const DevisDocument d = DevisDocument::fromJson(parse(kFull));
        QCOMPARE(d.date(), QDateTime::fromSecsSinceEpoch(1764547200));
        // Two QDateTime values are equal when they name the same instant, whatever their time
        // zone, so the comparison above cannot tell local time from UTC.
        QCOMPARE(d.date().timeSpec(), Qt::LocalTime);
        QCOMPARE(d.echeance().value(), QDateTime::fromSecsSinceEpoch(1767139200));
        // Validity is counted from the document's date and not from its due date: 1764547200 +
        // 3888000 = 1768435200, although the due date falls earlier.
        QCOMPARE(d.validityEndUnix(), 1764547200 + 45 * kDay);
    }

    // The rows fix an order of rules. Paid and cancelled are not overdue; otherwise a due date,
    // when present, decides alone; without one, only a quote that has left draft can be overdue,
    // through its validity.
    void overdue_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QVariant>("echeance"); // null: none
        QTest::addColumn<bool>("overdue");
        // A default-built QVariant is null and stands for "no due date", which keeps it apart from
        // a due date of 0.
        const QVariant none;
        const QVariant past(kNow - 1), now(kNow), future(kNow + kDay);
        QTest::newRow("sent invoice, no due date") << "facture"
                                                   << "envoyée" << none << false;
        QTest::newRow("sent invoice, due a second ago") << "facture"
                                                        << "envoyée" << past << true;
        // The comparison is strict: a document is overdue from the second after its due date.
        QTest::newRow("sent invoice, due now") << "facture"
                                               << "envoyée" << now << false;
        QTest::newRow("sent invoice, due tomorrow") << "facture"
                                                    << "envoyée" << future << false;
        QTest::newRow("paid invoice, past due") << "facture"
                                                << "payée" << past << false;
        QTest::newRow("cancelled invoice, past due") << "facture"
                                                     << "annulée" << past << false;
        // Being a draft gives no exemption once a due date is set. It matters only for quotes
        // judged on their validity, as the draft quote below shows.
        QTest::newRow("draft invoice, past due") << "facture"
                                                 << "brouillon" << past << true;
        QTest::newRow("draft credit note, past due") << "avoir"
                                                     << "brouillon" << past << true;
        QTest::newRow("credit note past validity, no due date") << "avoir"
                                                                << "envoyé" << none << false;
        QTest::newRow("draft quote a year old") << "devis"
                                                << "brouillon" << none << false;
        // Even an accepted, refused or invoiced quote counts as overdue once its validity has run
        // out; the status is not consulted beyond draft here.
        for (const char* status : {"envoyé", "accepté", "refusé", "expiré", "facturé"})
            QTest::newRow(
                qPrintable(QStringLiteral("quote %1 past validity").arg(QString::fromUtf8(status))))
                << "devis" << QString::fromUtf8(status) << none << true;
        // The document is a year old with 30 days of validity, yet a due date of tomorrow takes
        // precedence and keeps it from being overdue.
        QTest::newRow("quote follows its due date") << "devis"
                                                    << "envoyé" << future << false;
        // Statuses are compared exactly, capitals included, so this one is unknown and earns no
        // exemption.
        QTest::newRow("capital P is not paid") << "facture"
                                               << "Payée" << past << true;
    }

    void overdue()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QVariant, echeance);
        QFETCH(bool, overdue);
        const auto due =
            echeance.isNull() ? std::nullopt : std::optional<qint64>(echeance.toLongLong());
        QCOMPARE(doc(type, status, due).isOverdue(), overdue);
    }

    void quoteValidityIsFixedDays()
    {
        // Valid 30 × 86,400 s from its date: overdue one second after.
        const qint64 date = kNow - 30 * kDay;
        // The validity ends exactly at kNow, which still counts as valid. Moving the date back one
        // second puts the end at kNow - 1.
        QVERIFY(!doc("devis", "envoyé", std::nullopt, date).isOverdue());
        QVERIFY(doc("devis", "envoyé", std::nullopt, date - 1).isOverdue());
        // The extreme values the reading accepts stay defined.
        QVERIFY(
            !doc("devis", "envoyé", std::nullopt, WireRead::kMaxUnixSeconds, INT_MAX).isOverdue());
        // INT_MIN or INT_MAX days times 86,400 is about 1.9e14 seconds in size, far past 32 bits,
        // so the product has to be taken in 64 bits. A negative validity puts the end before the
        // date.
        QVERIFY(
            doc("devis", "envoyé", std::nullopt, -WireRead::kMaxUnixSeconds, INT_MIN).isOverdue());
    }

    // Invoices and credit notes lock once they leave draft, whatever they become next. Quotes stay
    // editable in the rows below, even after being accepted or invoiced.
    void locked_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("locked");
        QTest::newRow("draft invoice") << "facture"
                                       << "brouillon" << false;
        for (const char* status : {"envoyée", "payée", "en_retard", "annulée"})
            QTest::newRow(qPrintable(QStringLiteral("invoice %1").arg(QString::fromUtf8(status))))
                << "facture" << QString::fromUtf8(status) << true;
        QTest::newRow("sent credit note") << "avoir"
                                          << "envoyé" << true;
        QTest::newRow("draft credit note") << "avoir"
                                           << "brouillon" << false;
        QTest::newRow("accepted quote") << "devis"
                                        << "accepté" << false;
        QTest::newRow("invoiced quote") << "devis"
                                        << "facturé" << false;
    }

    void locked()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(bool, locked);
        QCOMPARE(doc(type, status, std::nullopt).isLocked(), locked);
    }

    // The streamed literals are read as UTF-8 into the QString columns, so the accented statuses
    // match those in the JSON.
    void labelsAndColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("role");
        QTest::newRow("brouillon") << "brouillon"
                                   << "Brouillon"
                                   << "outline";
        QTest::newRow("envoyé") << "envoyé"
                                << "Envoyé"
                                << "primary";
        QTest::newRow("envoyée") << "envoyée"
                                 << "Envoyée"
                                 << "primary";
        QTest::newRow("accepté") << "accepté"
                                 << "Accepté"
                                 << "tertiary";
        QTest::newRow("refusé") << "refusé"
                                << "Refusé"
                                << "error";
        QTest::newRow("expiré") << "expiré"
                                << "Expiré"
                                << "error";
        QTest::newRow("facturé") << "facturé"
                                 << "Facturé"
                                 << "tertiary";
        QTest::newRow("payée") << "payée"
                               << "Payée"
                               << "tertiary";
        QTest::newRow("en_retard") << "en_retard"
                                   << "En retard"
                                   << "error";
        QTest::newRow("annulée") << "annulée"
                                 << "Annulée"
                                 << "error";
        // An unrecognised status is shown unchanged with the neutral role, so a new value coming
        // over the wire still displays.
        QTest::newRow("unknown, as it is") << "Payée"
                                           << "Payée"
                                           << "outline";
        // An empty text is a value and not an absent key: it does not fall back to "brouillon".
        QTest::newRow("empty") << ""
                               << ""
                               << "outline";
    }

    void labelsAndColours()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QString, role);
        // The type is an invoice for all rows, including statuses that belong to quotes, so label
        // and role must come from the status alone.
        const DevisDocument d = doc("facture", status, std::nullopt);
        QCOMPARE(d.statusLabel(), label);
        QCOMPARE(ColorScheme::roleName(d.statusColorRole()), role);
        const ColorScheme dark = ColorScheme::tonalSpot(ColorScheme::appSeed, true);
        // The colour is looked up through the role in the scheme passed in, so it follows the
        // theme instead of being stored with the document.
        QCOMPARE(d.statusColor(dark), QColor::fromRgba(dark.color(d.statusColorRole())));
    }

    void typeLabels()
    {
        QCOMPARE(doc("facture", "brouillon", {}).typeLabel(), QStringLiteral("Facture"));
        QCOMPARE(doc("avoir", "brouillon", {}).typeLabel(), QStringLiteral("Avoir"));
        QCOMPARE(doc("devis", "brouillon", {}).typeLabel(), QStringLiteral("Devis"));
        // A type that is empty, as opposed to absent, keeps its empty value but still gets the
        // quote label.
        QCOMPARE(doc("", "brouillon", {}).typeLabel(), QStringLiteral("Devis"));
    }

    // In Changes an empty optional means "keep the current value", so this call has no way to
    // express "remove the value".
    void copyWithReplacesOnlyWhatIsGiven()
    {
        const DevisDocument d = DevisDocument::fromJson(parse(kFull));
        DevisDocument::Changes changes;
        changes.status = QStringLiteral("payée");
        // An empty list is a given value, unlike an unset optional, so it does replace the two
        // lines.
        changes.lignes = QList<DevisLigne>{};
        changes.echeanceUnix = std::nullopt; // cannot clear the due date
        const DevisDocument copy = d.copyWith(changes);
        QCOMPARE(copy.status(), QStringLiteral("payée"));
        QVERIFY(copy.lignes().isEmpty());
        QCOMPARE(copy.echeanceUnix(), d.echeanceUnix());
        QCOMPARE(copy.id(), d.id());
        QCOMPARE(copy.numero(), d.numero());
        QCOMPARE(copy.typeDoc(), d.typeDoc());
        QCOMPARE(copy.contactId(), d.contactId());
        QCOMPARE(copy.devisOrigineId(), d.devisOrigineId());
        QCOMPARE(copy.clientNom(), d.clientNom());
        // With nothing given the copy must equal the source in full, which also covers the fields
        // not compared one by one above.
        QVERIFY(d.copyWith({}) == d);
        // The source is unchanged.
        QCOMPARE(d.status(), QStringLiteral("envoyée"));
    }

    void templatesReadByTheSameRules()
    {
        const DevisTemplate empty = DevisTemplate::fromJson(Json::object());
        QCOMPARE(empty.name(), QString());
        QCOMPARE(empty.typeDoc(), QStringLiteral("devis"));
        QCOMPARE(empty.validiteJours(), 30);
        QCOMPARE(empty.tauxTvaDefaut(), 20.0);
        QVERIFY(empty.lignes().isEmpty());

        const Json wire = parse(
            "{'id':'tpl_1','name':'Entretien','type_doc':'facture','objet':'Visite',"
            "'lignes':[{'id':'l1','designation':'Visite','quantite':1.0,'unite':'forfait',"
            "'prix_unitaire_ht':120.0,'taux_tva':10.0,'remise_pct':0.0}],'notes':'',"
            "'validite_jours':15,'taux_tva_defaut':10.0,'created_at_unix':5,'updated_at_unix':6}");
        QCOMPARE_JSON(DevisTemplate::fromJson(wire).toJson(), wire);

        // A sample per kind of failure: a wrong type at the top level, a line that is not an
        // object, a number sent as text, and a date beyond the accepted range.
        for (const char* bad : {"{'name':3}", "{'lignes':[1]}", "{'validite_jours':'30'}",
                                "{'created_at_unix':1e30}"})
            QVERIFY_THROWS_EXCEPTION(ReplyShape::Error, DevisTemplate::fromJson(parse(bad)));
    }
};

// The class is declared in a .cpp file, so the moc output included below has to be compiled here,
// after the class definition.
QUORVAL_TEST_MAIN(TestDevisModel)
#include "test_devis_model.moc"
