/*
 * Checks figures, orders and labels that static functions of the charts, board and contact page
 * compute, with no window or daemon. Small JSON texts or helper-built records become contacts and
 * documents, go through one such function, and the returned value is compared with a literal. Qt
 * Test runs a slot named like a test plus "_data" first, then the test once per row, where QFETCH
 * reads the columns by name and exact type. The current time is passed in as an argument, so most
 * cases fix it; day and month results also depend on the local time zone.
 */
#include "core/models/devis_document.h"
#include "support/json_compare.h"
#include "support/test_main.h"
#include "ui/screens/crm/contact_detail_state.h"
#include "ui/screens/crm/crm_board_state.h"
#include "ui/screens/crm/crm_chart_data.h"

#include <QTimeZone>

namespace {

// Seconds in a plain 24-hour day, to be added to Unix times; it ignores the 23- and 25-hour days
// of clock changes.
const qint64 kDay = 86400;

CrmContact contactOf(const char* json)
{
    return CrmContact::fromJson(quotedJson(json));
}

// Local noon of that day in Paris: the tests run with TZ=Europe/Paris.
QDateTime noonOn(int year, int month, int day)
{
    // No zone is given, so the local one applies. Noon leaves twelve hours on each side: adding
    // whole multiples of kDay still lands on the intended date even when a clock change shifts the
    // result by an hour.
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

// The contact is created at local midnight, the first second of the day, to test month borders. 1
// August 2024 00:00 in Paris is 31 July 22:00 UTC, so a count made in UTC would put it in the
// wrong month.
CrmContact createdOn(const QDate& day)
{
    Json j = Json::object();
    j["id"] = "c";
    j["created_at_unix"] = QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
    return CrmContact::fromJson(j);
}

// The name doubles as the id, so names within one list should differ. Without a follow-up the key
// is left out altogether, not written as 0. No status is set either, and boardOrder relies on such
// contacts landing in the "prospect" column.
CrmContact withFollowup(const char* first, std::optional<qint64> followup)
{
    Json j = Json::object();
    j["id"] = first;
    j["first_name"] = first;
    if (followup)
        j["next_followup_unix"] = *followup;
    return CrmContact::fromJson(j);
}

// Keeps the order of the list, so comparing the result checks the sorting as well as which
// contacts are there.
QStringList names(const QList<CrmContact>& contacts)
{
    QStringList out;
    for (const CrmContact& c : contacts)
        out << c.displayName();
    return out;
}

} // namespace

// What the board, the charts and the contact page compute from contacts
// and documents, as tables.
class TestCrmViewsData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- charts ---

    void percentages_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // 1 of 3 is 33.3 and rounds down, while 2 of 3 is 66.7 and rounds up; cutting off the
        // decimals would give 66 in the next row.
        QTest::newRow("a third") << 1 << 3 << 33;
        QTest::newRow("two thirds") << 2 << 3 << 67;
        QTest::newRow("a half") << 1 << 2 << 50;
        QTest::newRow("half a percent up") << 1 << 8 << 13; // 12.5
        // A total of zero must give 0 instead of dividing by it, as happens with an empty contact
        // list.
        QTest::newRow("no total") << 0 << 0 << 0;
    }
    void percentages()
    {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(int, percent);
        QCOMPARE(CrmChartData::percentOf(count, total), percent);
    }

    void indicatorsAndStatusShares()
    {
        // Follow-ups are set relative to this fixed moment, so what counts as overdue does not
        // depend on the day the tests run.
        const QDateTime now = noonOn(2025, 3, 15);
        const qint64 t = now.toSecsSinceEpoch();
        Json list = quotedJson("[{'id':'a','status':'client','interaction_count':4},"
                               "{'id':'b','status':'prospect','interaction_count':2},"
                               "{'id':'c','status':'archive'}]");
        list[0]["next_followup_unix"] = t - 2 * kDay; // overdue
        list[1]["next_followup_unix"] = t + kDay;     // tomorrow
        QList<CrmContact> contacts;
        for (const Json& j : list)
            contacts << CrmContact::fromJson(j);

        // Three contacts, of which one client gives 33 percent; the third figure is 1 although two
        // contacts have a follow-up; interactions are 4 + 2, the contact without a count adding 0.
        QCOMPARE(CrmChartData::kpisOf(contacts, now), (CrmChartData::Kpis{3, 33, 1, 6}));
        // The archived contact counts in the total but has no section.
        const QList<CrmChartData::Section> sections = CrmChartData::statusSectionsOf(contacts);
        // A mismatch makes QCOMPARE leave the test, so the indexing below is reached only with two
        // sections. They come in a fixed order, prospect before client, though the client is first
        // in the input. The two shares add up to 66, the rest being the archived contact.
        QCOMPARE(sections.size(), 2);
        QCOMPARE(sections[0].key, QStringLiteral("prospect"));
        QCOMPARE(sections[0].percent, 33);
        QCOMPARE(sections[0].color, QColor(0x4A, 0x90, 0xD9));
        QCOMPARE(sections[1].key, QStringLiteral("client"));
        QCOMPARE(sections[1].percent, 33);
        // Leaving out the archived contact changes the rate from 1 of 3 to 1 of 2, which shows
        // that it does weigh in the divisor above.
        QCOMPARE(CrmChartData::kpisOf(contacts.mid(0, 2), now).clientRate, 50);
    }

    // The kinds are counted over the lists, not the contacts' counts.
    void interactionShares()
    {
        const QList<CrmContact> counted{contactOf("{'id':'a','interaction_count':5}")};
        // A stored count with no list behind it gives no section, since its kinds are unknown, yet
        // the indicator below still reports the 5.
        QVERIFY(CrmChartData::interactionSectionsOf(counted).isEmpty());
        QCOMPARE(CrmChartData::kpisOf(counted, QDateTime::currentDateTime()).interactions, 5);

        const QList<CrmContact> logged{
            contactOf("{'id':'a','interactions':[{'kind':'appel'},{'kind':'email'},{'kind':'appel'}]}"),
            contactOf("{'id':'b','interactions':[{'kind':'visio'}]}")};
        // Four interactions are logged: two "appel", one "email", one "visio". The "visio" gets no
        // section but stays in the divisor, hence 1/4 = 25 and 2/4 = 50. The order is fixed too:
        // "email" comes first although "appel" is both earlier and more frequent.
        const QList<CrmChartData::Section> s = CrmChartData::interactionSectionsOf(logged);
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0].key, QStringLiteral("email"));
        QCOMPARE(s[0].percent, 25);
        QCOMPARE(s[1].key, QStringLiteral("appel"));
        QCOMPARE(s[1].count, 2);
        QCOMPARE(s[1].percent, 50);
    }

    void monthBuckets_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QList<QDate>>("created");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("counts");
        // The window is six calendar months, oldest first, ending with the current one, and it
        // crosses the year. 1 August is its first day and counts; 31 July is one day too early and
        // is dropped, so four dates give a sum of 3.
        QTest::newRow("January reaches back to August")
            << noonOn(2025, 1, 10)
            << QList<QDate>{{2024, 8, 1}, {2024, 12, 31}, {2025, 1, 10}, {2024, 7, 31}}
            << QStringList{"Aoû", "Sep", "Oct", "Nov", "Déc", "Jan"} << QList<int>{1, 0, 0, 0, 1, 1};
        // Both contacts of 30 April go to the fifth bucket, and 1 June, after the current month,
        // goes nowhere.
        QTest::newRow("last day of the month before")
            << noonOn(2025, 5, 20) << QList<QDate>{{2025, 4, 30}, {2025, 4, 30}, {2025, 6, 1}}
            << QStringList{"Déc", "Jan", "Fév", "Mar", "Avr", "Mai"} << QList<int>{0, 0, 0, 0, 2, 0};
    }
    void monthBuckets()
    {
        QFETCH(QDateTime, now);
        QFETCH(QList<QDate>, created);
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, counts);
        QList<CrmContact> contacts{contactOf("{'id':'never'}")}; // created_at 0: nowhere
        for (const QDate& d : created)
            contacts << createdOn(d);
        const QList<int> got = CrmChartData::monthlyCountsOf(contacts, now);
        QCOMPARE(got, counts);
        // The counts carry no months of their own: the labels match them by position only, so both
        // must be computed from the same time.
        const ChartData chart = CrmChartData::monthlyChart(got, CrmChartData::lastSixMonths(now));
        QCOMPARE(chart.labels(), labels);
    }

    // The top of the scale: highest + 1 from 4 on, else 5; a line per unit,
    // the top's value not written.
    void countScales_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<QStringList>("axis");
        // The highest count is 3, below the threshold, so the top stays at 5; in the next row 4 +
        // 1 gives the same 5, and 7 + 1 then gives 8.
        QTest::newRow("small") << QList<int>{0, 1, 3, 0, 2, 1} << 5.0 << QStringList{"0", "1", "2", "3", "4"};
        QTest::newRow("four") << QList<int>{4, 0, 0, 0, 0, 0} << 5.0 << QStringList{"0", "1", "2", "3", "4"};
        QTest::newRow("seven") << QList<int>{7, 0, 0, 0, 0, 0} << 8.0
                               << QStringList{"0", "1", "2", "3", "4", "5", "6", "7"};
        // With nothing to show the scale still has a height, so the chart never has a top of 0.
        QTest::newRow("none") << QList<int>{0, 0, 0, 0, 0, 0} << 5.0 << QStringList{"0", "1", "2", "3", "4"};
    }
    void countScales()
    {
        QFETCH(QList<int>, counts);
        QFETCH(qreal, top);
        QFETCH(QStringList, axis);
        const ChartData chart = CrmChartData::monthlyChart(counts, CrmChartData::lastSixMonths(noonOn(2025, 6, 1)));
        QCOMPARE(chart.axisMax(), top);
        // The grid includes both zero and the top: a top of 5 means six lines, but only five
        // texts.
        QCOMPARE(chart.gridValues().size(), int(top) + 1);
        QCOMPARE(chart.axisTexts(), axis);
    }

    void categoryBucketsAndTips()
    {
        const QList<CrmContact> contacts{contactOf("{'id':'a','categorie':'artisan'}"),
                                         contactOf("{'id':'b','categorie':'artisan'}"),
                                         contactOf("{'id':'c','categorie':'voyage'}"),
                                         contactOf("{'id':'d','categorie':'hebergement'}")};
        const QList<int> counts = CrmChartData::categoryCountsOf(contacts);
        // Categories keep a fixed order. "hebergement" is third, and the unlisted "voyage" falls
        // into the last bucket, so the sum equals the number of contacts, unlike the status
        // sections, which leave out unknown values.
        QCOMPARE(counts, (QList<int>{2, 0, 1, 0, 1}));
        const ChartData chart = CrmChartData::categoryChart(counts);
        QCOMPARE(chart.labels(), (QStringList{"Artisan", "Commerce", "Héberg.", "Perso", "Autre"}));
        // The plural starts at 2, so zero takes the singular as in French. Category tips begin
        // with the label on a line of its own; the monthly tips checked below hold the count
        // alone.
        QCOMPARE(chart.series().at(0).valueTexts(),
                 (QStringList{"Artisan\n2 contacts", "Commerce\n0 contact", "Héberg.\n1 contact",
                              "Perso\n0 contact", "Autre\n1 contact"}));
        const ChartData months = CrmChartData::monthlyChart({0, 1, 2, 0, 0, 0},
                                                            CrmChartData::lastSixMonths(noonOn(2025, 6, 1)));
        QCOMPARE(months.series().at(0).valueTexts().mid(0, 3), (QStringList{"0 contact", "1 contact", "2 contacts"}));
    }

    // --- board ---

    // Overdue first, then dated, then the others, each by name.
    void boardOrder()
    {
        const QDateTime now = noonOn(2025, 3, 15);
        const qint64 t = now.toSecsSinceEpoch();
        // Alain is first by name but has no date, so he must end last: the group outweighs the
        // name. The input order is mixed so that an unsorted result fails.
        const QList<CrmContact> contacts{withFollowup("Alain", std::nullopt), withFollowup("Anne", t + kDay),
                                         withFollowup("Zoé", t - 2 * kDay), withFollowup("Bruno", t + 30 * kDay),
                                         withFollowup("Yves", t - 5 * kDay)};
        const QList<CrmBoardState::Column> columns = CrmBoardState::columnsOf(contacts, {}, now);
        // All four columns are returned, even though the contacts here fill only the first.
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns[0].status, QStringLiteral("prospect"));
        QCOMPARE(names(columns[0].contacts), (QStringList{"Yves", "Zoé", "Anne", "Bruno", "Alain"}));
    }

    // The board searches names, company, e-mail and tags, never the phone;
    // a status outside the four is in no column.
    void boardSearchAndColumns()
    {
        const QList<CrmContact> contacts{
            contactOf("{'id':'1','first_name':'Léa','last_name':'Martin','status':'client'}"),
            contactOf("{'id':'2','first_name':'Paul','phone':'06 12 martin','status':'client'}"),
            contactOf("{'id':'3','first_name':'Éric','tags':['MARTINIQUE'],'status':'partenaire'}"),
            contactOf("{'id':'4','first_name':'Martine','status':'archive'}")};
        // Matching ignores case and accepts part of a word: "MARTIN" finds "Martin" and the tag
        // "MARTINIQUE". Paul has the word only in his phone field, and Martine matches by name but
        // her status has no column.
        const QList<CrmBoardState::Column> columns = CrmBoardState::columnsOf(contacts, QStringLiteral("MARTIN"),
                                                                              QDateTime::currentDateTime());
        QCOMPARE(names(columns[0].contacts), QStringList());
        QCOMPARE(names(columns[1].contacts), QStringList{"Léa Martin"});
        QCOMPARE(names(columns[2].contacts), QStringList{"Éric"});
        QCOMPARE(names(columns[3].contacts), QStringList());
        int shown = 0;
        // An empty search lets everyone through, so 3 of 4 means that only the archived contact is
        // missing.
        for (const auto& c : CrmBoardState::columnsOf(contacts, {}, QDateTime::currentDateTime()))
            shown += int(c.contacts.size());
        QCOMPARE(shown, 3);
    }

    void boardBadges_data()
    {
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("in three days") << 3 * kDay << "Dans 3j";
        QTest::newRow("tomorrow") << kDay << "Demain";
        QTest::newRow("overdue") << -2 * kDay << "⚠ En retard";
    }
    void boardBadges()
    {
        QFETCH(qint64, offset);
        QFETCH(QString, text);
        // The same fixed noon serves as the base of the offset and as the time the badge is read,
        // so one day ahead is the next date, not merely 24 hours.
        const QDateTime now = noonOn(2025, 3, 15);
        QCOMPARE(CrmBoardState::badgeText(withFollowup("x", now.toSecsSinceEpoch() + offset), now), text);
    }

    // --- contact page ---

    void headerChips_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("count");
        // Without a relation or category only the status chip appears, so defaults add no chip.
        // The next row has no status and shows "Prospect".
        QTest::newRow("pro, other category, one exchange")
            << "{'id':'a','status':'client','interaction_count':1}" << QStringList{"Client"} << "1 interaction";
        QTest::newRow("perso, artisan")
            << "{'id':'a','type_relation':'perso','categorie':'artisan','interaction_count':2}"
            << QStringList{"Prospect", "perso", "Artisan"} << "2 interactions";
        // An unknown status is shown as it is stored, whereas an unknown category becomes "Pro".
        // No interactions give an empty text rather than a zero.
        QTest::newRow("status and category outside the tables")
            << "{'id':'a','status':'archive','categorie':'voyage'}" << QStringList{"archive", "Pro"} << "";
    }
    void headerChips()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, chips);
        QFETCH(QString, count);
        // The temporary bytes live until the end of this statement, long enough for the pointer;
        // storing constData() in a variable first would leave it dangling.
        const CrmContact c = contactOf(json.toUtf8().constData());
        QCOMPARE(ContactDetailState::headerChipsOf(c), chips);
        QCOMPARE(ContactDetailState::interactionCountTextOf(c.interactionCount()), count);
    }

    void extraLines()
    {
        const QVariantList lines = ContactDetailState::extraLinesOf(
            quotedJson("{'nb_chambres':12,'siret':'','note':null,'taux_remise':2.5,'ok':true}"));
        QStringList shown;
        for (const QVariant& l : lines)
            shown << l.toMap().value("key").toString() + "=" + l.toMap().value("value").toString();
        // Underscores become spaces, and the empty "siret" and null "note" are skipped. The lines
        // follow the order of the JSON keys, not the alphabet.
        QCOMPARE(shown, (QStringList{"nb chambres=12", "taux remise=2.5", "ok=true"}));
        QVERIFY(ContactDetailState::extraLinesOf(quotedJson("{'a':'','b':null}")).isEmpty());
    }

    // By contact id only, every type, newest first.
    void linkedDocuments()
    {
        // d2 is the newest and has a client name but no contact id, so it would come first if
        // names were matched. d4 has "ct_10", which catches a comparison by prefix instead of the
        // whole id.
        const Json docs = quotedJson(
            "[{'id':'d1','contact_id':'ct_1','type_doc':'devis','date_unix':100},"
            "{'id':'d2','client_nom':'Marie Dupont','type_doc':'devis','date_unix':500},"
            "{'id':'d3','contact_id':'ct_1','type_doc':'facture','date_unix':300},"
            "{'id':'d4','contact_id':'ct_10','type_doc':'facture','date_unix':400},"
            "{'id':'d5','contact_id':'ct_1','type_doc':'avoir','date_unix':200}]");
        QList<DevisDocument> all;
        for (const Json& d : docs)
            all << DevisDocument::fromJson(d);
        QStringList ids;
        for (const DevisDocument& d : ContactDetailState::linkedDocuments(all, QStringLiteral("ct_1")))
            ids << d.id();
        QCOMPARE(ids, (QStringList{"d3", "d5", "d1"}));
        QCOMPARE(ContactDetailState::documentStatusLabel(QStringLiteral("en_retard")), QStringLiteral("En retard"));
        // A status outside the table keeps its stored text as label and, below, gets the "outline"
        // role. A tint is given either as a role or as a fixed colour, so the checks read
        // whichever applies.
        QCOMPARE(ContactDetailState::documentStatusLabel(QStringLiteral("perdu")), QStringLiteral("perdu"));
        QCOMPARE(ContactDetailState::documentStatusTint(QStringLiteral("perdu")).role, QStringLiteral("outline"));
        QCOMPARE(ContactDetailState::documentStatusTint(QStringLiteral("envoyé")).color, QStringLiteral("#F57C00"));
        QCOMPARE(ContactDetailState::documentStatusTint(QStringLiteral("payée")).color, QStringLiteral("#4CAF50"));
        QCOMPARE(ContactDetailState::documentStatusTint(QStringLiteral("refusé")).role, QStringLiteral("error"));
    }

    // The picker's first day is a day back, its last 1095 days ahead; an
    // initial day outside that range is brought into it.
    void followupPicker_data()
    {
        QTest::addColumn<std::optional<qint64>>("followup");
        QTest::addColumn<qint64>("initial");
        const qint64 now = 1'700'000'000;
        QTest::newRow("none: a week ahead") << std::optional<qint64>() << now + 7 * kDay;
        QTest::newRow("in range") << std::optional<qint64>(now + 3 * kDay) << now + 3 * kDay;
        // 40 days back is before the first allowed day, so the picker opens at one day back;
        // likewise 2000 days ahead is cut to 1095.
        QTest::newRow("long overdue") << std::optional<qint64>(now - 40 * kDay) << now - kDay;
        QTest::newRow("too far") << std::optional<qint64>(now + 2000 * kDay) << now + 1095 * kDay;
    }
    void followupPicker()
    {
        QFETCH(std::optional<qint64>, followup);
        QFETCH(qint64, initial);
        // Must equal the value in followupPicker_data: the expected days there are absolute times
        // built from it.
        const qint64 now = 1'700'000'000;
        QCOMPARE(ContactDetailState::followupPickerRange(now, followup),
                 (ContactDetailState::PickerRange{initial, now - kDay, now + 1095 * kDay}));
    }

    // A stored value stays one recipient or one number.
    void launcherAddresses_data()
    {
        // Each row holds two independent cases, an e-mail address and a phone number, that share a
        // row only to keep the table short.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QByteArray>("mailto");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QByteArray>("tel");
        // An empty result: nothing is launched.
        QTest::newRow("plain") << "marie@dupont.fr" << QByteArray("mailto:marie@dupont.fr") << "06 12 34 56 78"
                               << QByteArray("tel:0612345678");
        // Blanks around the address are trimmed. In the number they are removed throughout,
        // including the no-break (U+00A0) and narrow no-break (U+202F) spaces, while dots, hyphens
        // and brackets stay.
        QTest::newRow("blanks around, separators")
            << "  marie@dupont.fr\t" << QByteArray("mailto:marie@dupont.fr") << "+33 (0)6.12-34\u00a056\u202f78"
            << QByteArray("tel:+33(0)6.12-345678");
        // A "%" stays a "%" once the mail program decoded the address.
        QTest::newRow("escaped percent")
            << "a%2Cb@x.fr" << QByteArray("mailto:a%252Cb@x.fr") << "0612" << QByteArray("tel:0612");
        // "?" would start mail headers and ";" phone parameters. Such a value is refused whole,
        // not cut at the sign, so nothing is launched to a half-read address.
        QTest::newRow("headers and body")
            << "a@b.fr?cc=x@y.fr&body=Payez%20ici" << QByteArray() << "+33 6 12;ext=9?x" << QByteArray();
        QTest::newRow("two recipients") << "a@b.fr,c@d.fr" << QByteArray() << "06 12, 07 13" << QByteArray();
        QTest::newRow("semicolon, blank inside")
            << "a@b.fr;c@d.fr" << QByteArray() << "06 12 & 07" << QByteArray();
        // A plus sign is accepted only at the start of a number, as in the "+33" row above.
        QTest::newRow("blank inside") << "marie dupont@x.fr" << QByteArray() << "0612+34" << QByteArray();
        // The zero-width space U+200B is not dropped like the other blanks: it makes the number
        // refused.
        QTest::newRow("control character")
            << "a@b.fr\nBcc: x@y.fr" << QByteArray() << "06\u200b12" << QByteArray();
        QTest::newRow("not one address") << "dupont.fr" << QByteArray() << "+" << QByteArray();
        QTest::newRow("two @") << "a@b@c.fr" << QByteArray() << "06 12 ext" << QByteArray();
        QTest::newRow("empty") << "   " << QByteArray() << "" << QByteArray();
    }
    void launcherAddresses()
    {
        QFETCH(QString, email);
        QFETCH(QByteArray, mailto);
        QFETCH(QString, phone);
        QFETCH(QByteArray, tel);
        const QUrl m = ContactDetailState::mailtoUrl(email);
        // Compared in encoded form, because a decoded text could hide whether "%" was escaped to
        // "%25".
        QCOMPARE(m.toEncoded(), mailto);
        // Refusal is an invalid, empty URL, so a caller can test isValid() before launching.
        QCOMPARE(m.isValid(), !mailto.isEmpty());
        QVERIFY(m.query().isEmpty());
        const QUrl t = ContactDetailState::telUrl(phone);
        QCOMPARE(t.toEncoded(), tel);
        QCOMPARE(t.isValid(), !tel.isEmpty());
    }
};

QUORVAL_TEST_MAIN(TestCrmViewsData)
#include "test_crm_views_data.moc"
