#include "core/models/crm_contact.h"
#include "core/models/reply_shape.h"
#include "support/json_compare.h"
#include "support/test_main.h"

namespace {

Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

} // namespace

// The contact record as "crm.list" and "crm.get" carry it: defaults, the
// strict reading rules and the display name.
class TestCrmContact : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aContactWithOnlyAnIdTakesTheDefaults()
    {
        const CrmContact c = CrmContact::fromJson(parse("{'id':'c1','updated_at_unix':null}"));
        QCOMPARE(c.id(), QStringLiteral("c1"));
        QCOMPARE(c.status(), QStringLiteral("prospect"));
        QCOMPARE(c.typeRelation(), QStringLiteral("pro"));
        QCOMPARE(c.categorie(), QStringLiteral("autre"));
        QVERIFY(c.tags().isEmpty() && c.interactions().isEmpty());
        QVERIFY(!c.lastContactUnix() && !c.nextFollowupUnix());
        QCOMPARE(c.interactionCount(), 0);
        QCOMPARE(c.createdAtUnix(), 0);
        QVERIFY(c.extra().is_object() && c.extra().empty());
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
        QCOMPARE(c.tags(), (QStringList{"1", "vip"}));
        QCOMPARE(c.lastContactUnix().value_or(-1), 100);
        QCOMPARE(c.nextFollowupUnix().value_or(-1), 200);
        QCOMPARE(c.interactions().size(), 2);
        QCOMPARE(c.interactions().at(0).kind(), QStringLiteral("appel"));
        QCOMPARE(c.interactions().at(0).dateUnix(), 50);
        QCOMPARE(c.interactions().at(1).kind(), QStringLiteral("note"));
        QCOMPARE_JSON(c.extra(), parse("{'siret':'123','n':[1]}"));
        QCOMPARE(c.displayName(), QStringLiteral("Anne Roux"));
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        QTest::newRow("first name alone") << "Anne"
                                          << ""
                                          << "Atelier"
                                          << "Anne";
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
        Json o{
            {"first_name", toStd(first)}, {"last_name", toStd(last)}, {"company", toStd(company)}};
        QCOMPARE(CrmContact::fromJson(o).displayName(), name);
    }

    void aMemberOfTheWrongKindFailsTheRead_data()
    {
        QTest::addColumn<QByteArray>("object");
        QTest::newRow("id as a number") << QByteArray("{'id':5}");
        QTest::newRow("follow-up with a fraction") << QByteArray("{'next_followup_unix':1.5}");
        QTest::newRow("count as text") << QByteArray("{'interaction_count':'2'}");
        QTest::newRow("tags not a list") << QByteArray("{'tags':'vip'}");
        QTest::newRow("extra a list") << QByteArray("{'extra':[]}");
        QTest::newRow("interaction not an object") << QByteArray("{'interactions':[3]}");
        QTest::newRow("interaction id as a number") << QByteArray("{'interactions':[{'id':4}]}");
        QTest::newRow("updated time as text") << QByteArray("{'updated_at_unix':'hier'}");
        QTest::newRow("not an object") << QByteArray("['c1']");
    }

    void aMemberOfTheWrongKindFailsTheRead()
    {
        QFETCH(QByteArray, object);
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                 CrmContact::fromJson(parse(object.constData())));
    }
};

QUORVAL_TEST_MAIN(TestCrmContact)
#include "test_crm_contact.moc"
