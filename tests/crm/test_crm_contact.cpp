/*
 * Checks how JSON records become contacts and interactions, and which labels these give for their
 * dates, kinds, categories and statuses. It needs no window and no daemon: records are written as
 * text with single quotes, and the label functions are handed the current time, so results do not
 * depend on the day of the run. Tests with a `_data` twin run once for each row the twin adds.
 * Follow-up labels count calendar days, while last-contact and exchange labels count elapsed time,
 * and the rows sit on the limits where the two ways differ.
 */
#include "core/models/crm_contact.h"
#include "core/models/crm_status.h"
#include "core/models/reply_shape.h"
#include "support/json_compare.h"
#include "support/test_main.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

Json parse(const char* text)
{
    // Each single quote becomes a double one, so the texts stay readable in C++ but cannot contain
    // an apostrophe.
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// A fixed zone with clock changes, so the expected days are the same on a machine set to another
// zone.
const QTimeZone kParis("Europe/Paris");

// "yyyy-MM-dd HH:mm" in Paris.
QDateTime paris(const char* text)
{
    // `fromString` reads the text in the machine's zone, so just its date and time are kept and
    // put together again in Paris.
    return QDateTime(QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm").date(),
                     QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm").time(),
                     kParis);
}

CrmContact withTimes(std::optional<qint64> followup, std::optional<qint64> lastContact)
{
    Json o = Json::object();
    // A missing time leaves the member out altogether, it is not written as null.
    if (followup)
        o["next_followup_unix"] = *followup;
    if (lastContact)
        o["last_contact_unix"] = *lastContact;
    return CrmContact::fromJson(o);
}

} // namespace

// The contact record as "crm.list" and "crm.get" carry it: defaults, the
// strict reading rules and the display name.
class TestCrmContact : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aContactWithOnlyAnIdTakesTheDefaults()
    {
        // A null time is accepted here, whereas text in the same member fails the read further
        // down.
        const CrmContact c = CrmContact::fromJson(parse("{'id':'c1','updated_at_unix':null}"));
        QCOMPARE(c.id(), QStringLiteral("c1"));
        QCOMPARE(c.status(), QStringLiteral("prospect"));
        QCOMPARE(c.typeRelation(), QStringLiteral("pro"));
        QCOMPARE(c.categorie(), QStringLiteral("autre"));
        QVERIFY(c.tags().isEmpty() && c.interactions().isEmpty());
        // These two times are optional, so "never" differs from a time of 0. The creation time
        // below is a plain number and falls back to 0.
        QVERIFY(!c.lastContactUnix() && !c.nextFollowupUnix());
        QCOMPARE(c.interactionCount(), 0);
        QCOMPARE(c.createdAtUnix(), 0);
        // The default is an empty object and not null, so callers can look members up without a
        // check.
        QVERIFY(c.extra().is_object() && c.extra().empty());
        // The id does not stand in for a missing name.
        QVERIFY(c.displayName().isEmpty());
    }

    void everyFieldIsRead()
    {
        const CrmContact c = CrmContact::fromJson(parse(
            "{'id':'c2','first_name':'Anne','last_name':'Roux','company':'Atelier Roux',"
            "'email':'anne@roux.fr','phone':'06 12','status':'client','type_relation':'perso',"
            "'categorie':'artisan','tags':[1,'vip'],'notes':'n','last_contact_unix':100,"
            "'next_followup_unix':200.0,'interaction_count':2,"
            "'interactions':[{'kind':'appel','content':'Rappel','date_unix':50,'id':'i1'},{}],"
            "'extra':{'siret':'123','n':[1]},'created_at_unix':10,'unknown':{'x':1}}"));
        // A number among the tags is taken as its text, so 1 becomes "1".
        QCOMPARE(c.tags(), (QStringList{"1", "vip"}));
        QCOMPARE(c.lastContactUnix().value_or(-1), 100);
        // Written as 200.0 in the record: a number with a decimal point passes when its value is
        // whole, while 1.5 is refused.
        QCOMPARE(c.nextFollowupUnix().value_or(-1), 200);
        QCOMPARE(c.interactions().size(), 2);
        QCOMPARE(c.interactions().at(0).kind(), QStringLiteral("appel"));
        QCOMPARE(c.interactions().at(0).dateUnix(), 50);
        // The second interaction is an empty object, which is valid and takes the default kind.
        QCOMPARE(c.interactions().at(1).kind(), QStringLiteral("note"));
        // `extra` holds its own member's content and nothing else: the record's "unknown" member
        // is ignored without an error and is not collected here.
        QCOMPARE_JSON(c.extra(), parse("{'siret':'123','n':[1]}"));
        QCOMPARE(c.displayName(), QStringLiteral("Anne Roux"));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        // One name is enough to keep the company out of the display name.
        QTest::newRow("first name alone") << "Anne"
                                          << ""
                                          << "Atelier"
                                          << "Anne";
        // The spaces around the name are trimmed, so " Roux " gives "Roux" with no gap left by the
        // empty first name.
        QTest::newRow("last name alone") << ""
                                         << " Roux "
                                         << "Atelier"
                                         << "Roux";
        QTest::newRow("no names: the company") << ""
                                               << ""
                                               << "Atelier"
                                               << "Atelier";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << "";
    }

    void displayName()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, company);
        QFETCH(QString, name);
        // The three members are always present, so these rows cover empty strings. The record with
        // just an id covers absent members.
        Json o{
            {"first_name", toStd(first)}, {"last_name", toStd(last)}, {"company", toStd(company)}};
        QCOMPARE(CrmContact::fromJson(o).displayName(), name);
    }

    void aMemberOfTheWrongKindFailsTheRead_data()
    {
        QTest::addColumn<QByteArray>("object");
        // Each row breaks one thing and leaves the rest out. Absent members take defaults, so the
        // failure can come just from the one that is wrong.
        QTest::newRow("id as a number") << QByteArray("{'id':5}");
        QTest::newRow("follow-up with a fraction") << QByteArray("{'next_followup_unix':1.5}");
        QTest::newRow("count as text") << QByteArray("{'interaction_count':'2'}");
        QTest::newRow("tags not a list") << QByteArray("{'tags':'vip'}");
        QTest::newRow("extra a list") << QByteArray("{'extra':[]}");
        // The next two rows put the error inside the list, to show that it reaches the contact
        // around it.
        QTest::newRow("interaction not an object") << QByteArray("{'interactions':[3]}");
        QTest::newRow("interaction id as a number") << QByteArray("{'interactions':[{'id':4}]}");
        QTest::newRow("updated time as text") << QByteArray("{'updated_at_unix':'hier'}");
        QTest::newRow("not an object") << QByteArray("['c1']");
    }

    void aMemberOfTheWrongKindFailsTheRead()
    {
        QFETCH(QByteArray, object);
        // The type matters: an exception of an unrelated type does not pass as a refused record.
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                 CrmContact::fromJson(parse(object.constData())));
    }

    void aBadInteractionFailsItsContact()
    {
        // The contact fails as a whole; the bad entry is not skipped to save the others.
        QVERIFY_THROWS_EXCEPTION(
            ReplyShape::Error,
            CrmContact::fromJson(parse("{'interactions':[{'date_unix':1700000000.5}]}")));
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                 CrmInteraction::fromJson(parse("{'kind':['appel']}")));
    }

    // Follow-up dates are set at local midnight: they count in calendar days
    // of the zone, across a change of clock too.
    void followupLabelsCountCalendarDays_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("followup");
        QTest::addColumn<QString>("label");
        // Nine hours after the follow-up time it is still today, so not overdue.
        QTest::newRow("today at midnight, in the morning")
            << paris("2026-03-10 09:00") << paris("2026-03-10 00:00") << u"📅 Aujourd'hui"_s;
        QTest::newRow("today, a minute before midnight")
            << paris("2026-03-10 23:59") << paris("2026-03-10 00:00") << u"📅 Aujourd'hui"_s;
        // Thirty minutes ahead, but on the next date, which makes it tomorrow.
        QTest::newRow("tomorrow, half an hour away")
            << paris("2026-03-10 23:30") << paris("2026-03-11 00:00") << u"📅 Demain"_s;
        // Two minutes are enough to be overdue once midnight lies between them.
        QTest::newRow("yesterday, two minutes ago")
            << paris("2026-03-10 00:01") << paris("2026-03-09 23:59") << u"\u26A0 En retard"_s;
        QTest::newRow("six days") << paris("2026-03-10 09:00") << paris("2026-03-16 00:00")
                                  << u"📅 Dans 6j"_s;
        // From the seventh day on the date replaces the count, without leading zeros.
        QTest::newRow("seven days: the date")
            << paris("2026-03-10 09:00") << paris("2026-03-17 00:00") << u"📅 17/3/2026"_s;
        // Twelve hours are left on the 28th and the 29th has 23, so 35 hours in all. Dividing by
        // 24 would give one day, but the dates are two apart.
        QTest::newRow("over the spring clock change (35 hours)")
            << paris("2026-03-28 12:00") << paris("2026-03-30 00:00") << u"📅 Dans 2j"_s;
        // 24 and a half hours have passed since midnight, more than a usual day, and the date is
        // still the same.
        QTest::newRow("the autumn day of 25 hours")
            << paris("2026-10-25 23:30") << paris("2026-10-25 00:00") << u"📅 Aujourd'hui"_s;
        // Midnight in Paris on the 10th is 23:00 on the 9th in UTC. The zone of `now` decides the
        // calendar, so the same instants read as overdue here.
        QTest::newRow("the same instants read in UTC")
            << paris("2026-03-10 09:00").toTimeZone(QTimeZone::utc()) << paris("2026-03-10 00:00")
            << u"\u26A0 En retard"_s;
    }

    void followupLabelsCountCalendarDays()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, followup);
        QFETCH(QString, label);
        // The contact stores seconds since the epoch, so the zone of the `followup` column is lost
        // at this point.
        const CrmContact c = withTimes(followup.toSecsSinceEpoch(), std::nullopt);
        QCOMPARE(c.followupLabelAt(now), label);
        // The flag and the label must agree on every row, so the expected flag is read from the
        // label.
        QCOMPARE(c.isFollowupOverdueAt(now), label.contains(u"retard"));
        const CrmContact none = withTimes(std::nullopt, std::nullopt);
        QCOMPARE(none.followupLabelAt(now), QString());
        QVERIFY(!none.isFollowupOverdueAt(now));
    }

    void lastContactAndExchangeLabels_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("label");
        constexpr qint64 d = 86400;
        // Nearly a day ahead, at 08:59 on the next date, and still shown as today.
        QTest::newRow("contact: in the future") << "contact" << -(d - 60) << u"Aujourd'hui"_s;
        // 23 hours before 09:00 is 10:00 on the previous date. It reads as today because a full
        // day has not elapsed, unlike the follow-up labels.
        QTest::newRow("contact: 23 h") << "contact" << 23 * 3600LL << u"Aujourd'hui"_s;
        QTest::newRow("contact: a day") << "contact" << d << u"Hier"_s;
        // The five extra seconds are dropped, since whole days are counted.
        QTest::newRow("contact: 6 days") << "contact" << 6 * d + 5 << u"Il y a 6j"_s;
        QTest::newRow("contact: 7 days") << "contact" << 7 * d << u"Il y a 1 sem."_s;
        // Weeks are whole too: 29 / 7 gives 4. One day more and the date takes over.
        QTest::newRow("contact: 29 days") << "contact" << 29 * d << u"Il y a 4 sem."_s;
        QTest::newRow("contact: 30 days") << "contact" << 30 * d << u"8/2/2026"_s;
        // Ninety seconds make one whole minute, which still reads as just now.
        QTest::newRow("exchange: 90 s") << "exchange" << 90LL << u"À l'instant"_s;
        QTest::newRow("exchange: in the future") << "exchange" << -3600LL << u"À l'instant"_s;
        QTest::newRow("exchange: 59 min") << "exchange" << 59 * 60LL << u"Il y a 59 min"_s;
        // Rounded down, so one minute short of a day is 23 hours.
        QTest::newRow("exchange: 23 h 59") << "exchange" << 23 * 3600LL + 59 * 60
                                            << u"Il y a 23h"_s;
        QTest::newRow("exchange: 6 days") << "exchange" << 6 * d << u"Il y a 6j"_s;
        // Exchanges have no labels in weeks: at seven days they go straight to the date, where a
        // last contact says one week.
        QTest::newRow("exchange: 7 days") << "exchange" << 7 * d << u"3/3/2026"_s;
    }

    void lastContactAndExchangeLabels()
    {
        QFETCH(QString, which);
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, label);
        const QDateTime now = paris("2026-03-10 09:00");
        // A negative `secondsAgo` puts the moment after `now`.
        const qint64 when = now.toSecsSinceEpoch() - secondsAgo;
        if (which == u"contact") {
            QCOMPARE(withTimes(std::nullopt, when).lastContactLabelAt(now), label);
            QCOMPARE(withTimes(std::nullopt, std::nullopt).lastContactLabelAt(now),
                     u"Jamais contacté"_s);
        } else {
            QCOMPARE(CrmInteraction(u"appel"_s, QString(), when).dateLabelAt(now), label);
            // An interaction without a date has an empty label, while a contact without one says
            // so in words.
            QCOMPARE(CrmInteraction().dateLabelAt(now), QString());
        }
    }

    void kindCategoryAndStatusTables()
    {
        // The last two rows fall back to the note label: an unknown kind, and a known one in
        // another case, since the match is exact.
        const QList<std::pair<QString, QString>> kinds = {
            {"email", u"📧 Email"_s}, {"appel", u"📞 Appel"_s}, {"rdv", u"📅 RDV"_s},
            {"devis", u"📄 Devis"_s}, {"autre", u"💬 Autre"_s}, {"note", u"\U0001F5D2 Note"_s},
            {"visite", u"\U0001F5D2 Note"_s}, {"Email", u"\U0001F5D2 Note"_s}};
        for (const auto& [kind, label] : kinds)
            QCOMPARE(CrmInteraction::kindLabelOf(kind), label);

        // An unknown category such as "restaurant" gets the same pair as "autre".
        const QList<std::tuple<QString, QString, QString>> categories = {
            {"artisan", u"🔨"_s, "Artisan"},       {"commerce", u"🛒"_s, "Commerce"},
            {"hebergement", u"🏨"_s, u"Hébergement"_s}, {"perso", u"👤"_s, "Perso"},
            {"autre", u"💼"_s, "Pro"},             {"restaurant", u"💼"_s, "Pro"}};
        for (const auto& [categorie, emoji, label] : categories)
            QCOMPARE(CrmContact::categorieInfoOf(categorie), qMakePair(emoji, label));

        QStringList offered;
        // Value, label and colour are joined into one text, so a single comparison also fixes the
        // number and order of the options.
        for (const CrmStatus::Option& o : CrmStatus::_statusOptions())
            offered << o.value + '=' + o.label + '=' + o.color.name();
        QCOMPARE(offered, (QStringList{"prospect=Prospect=#2196f3", "client=Client=#4caf50",
                                       "partenaire=Partenaire=#9c27b0", "inactif=Inactif=#9e9e9e"}));
        // A status outside the table is shown as it is, not replaced by a default label.
        QCOMPARE(CrmStatus::labelOf(u"archivé"_s), u"archivé"_s);
        // Arbitrary colours that differ from those in the table, so a result shows whether it came
        // from an argument or from the table.
        const QColor primary(1, 2, 3), outline(4, 5, 6);
        QCOMPARE(CrmStatus::_statusColor(u"client"_s, primary, outline), QColor(0x4C, 0xAF, 0x50));
        QCOMPARE(CrmStatus::_statusColor(u"partenaire"_s, primary, outline),
                 QColor(0x9C, 0x27, 0xB0));
        // The inactive status takes the caller's outline colour here, not the grey of its option.
        // Prospects likewise take the primary colour and not their option's blue.
        QCOMPARE(CrmStatus::_statusColor(u"inactif"_s, primary, outline), outline);
        QCOMPARE(CrmStatus::_statusColor(u"prospect"_s, primary, outline), primary);
        // The capital letter makes this an unknown status, and those fall back to the primary
        // colour.
        QCOMPARE(CrmStatus::_statusColor(u"Client"_s, primary, outline), primary);
    }
};

QUORVAL_TEST_MAIN(TestCrmContact)
#include "test_crm_contact.moc"
