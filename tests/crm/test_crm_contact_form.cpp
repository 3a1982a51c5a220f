/*
 * Drives CrmContactForm at three levels. The validity, tag and extra tests build it with two null
 * arguments and read its results directly. The save test builds it with no arguments after a
 * RegistryLink, submits, and compares the frame that reaches the peer. The dialog test does the
 * same work through QML, where the peer's scripted replies decide whether the dialog stays open.
 * Editing cases all start from the one stored record, so a changed key there shifts the expected
 * maps of several tables.
 */
#include "core/models/crm_contact.h"
#include "core/providers/crm_provider.h"
#include "look/qml_window.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/screens/crm/crm_contact_form.h"

#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

// Registers the statically linked QML plugin; the import of Quorval in the dialog test below
// relies on it.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// A hotel owner whose record also holds keys written by the daemon and an
// agent, a former category's field and a number.
const char* const kStored =
    "{'id':'ct_7','first_name':'Hélène','last_name':'Roux','company':'Hôtel du Port',"
    "'status':'client','type_relation':'pro','categorie':'hebergement','tags':['vip','mer'],"
    "'next_followup_unix':1767225600,"
    "'extra':{'siret':'12345678900012','nb_chambres':12,'classement':'3',"
    "'specialite':'Plomberie','source':'agent','score':0.8}}";

// Parses the record anew on each call, so no test sees another's edits. The fixture uses single
// quotes to avoid escaping every double quote, which is why it goes through quotedJson.
CrmContact stored()
{
    return CrmContact::fromJson(quotedJson(kStored));
}

} // namespace

// The contact form: its check, its tags and `extra` maps as tables, and the
// saves it sends through the holder to the test peer, then the dialog itself.
class TestCrmContactForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two conditions must hold together: at least one of first name, last name and company is more
    // than blanks, and a "pro" contact has a SIRET that is more than blanks. "Anne" as pro with
    // three spaces therefore fails, while the same name as perso passes with none.
    void validity_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("siret");
        QTest::addColumn<bool>("valid");
        QTest::newRow("only a company, perso") << "" << "" << "acme" << "perso" << "" << true;
        QTest::newRow("names of blanks") << "  " << " \t" << "" << "perso" << "" << false;
        QTest::newRow("nothing") << "" << "" << "" << "perso" << "" << false;
        QTest::newRow("pro without SIRET") << "Anne" << "" << "" << "pro" << "" << false;
        QTest::newRow("pro with a SIRET of blanks") << "Anne" << "" << "" << "pro" << "   " << false;
        // Three digits are enough: the check asks for presence, not for a length or a checksum.
        QTest::newRow("pro with a SIRET") << "" << "Roux" << "" << "pro" << "123" << true;
        QTest::newRow("perso, SIRET not needed") << "Anne" << "" << "" << "perso" << "" << true;
    }
    void validity()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, company);
        QFETCH(QString, relation);
        QFETCH(QString, siret);
        QFETCH(bool, valid);
        // The check depends on the field values alone, so no link to the peer is set up.
        CrmContactForm form(nullptr, nullptr);
        form.setFirstName(first);
        form.setLastName(last);
        form.setCompany(company);
        form.setTypeRelation(relation);
        form.setSiret(siret);
        QCOMPARE(form.isValid(), valid);
    }

    void tagsText()
    {
        // Splitting at commas gives " vip ", " ", "chantier", "", " vip" and "". Trimming and
        // dropping the empty ones leaves three tags; a repeated tag is kept, in its typed order.
        QCOMPARE(CrmContactForm::parsedTags(QStringLiteral(" vip , ,chantier,, vip,")),
                 QStringList({QStringLiteral("vip"), QStringLiteral("chantier"), QStringLiteral("vip")}));
        QVERIFY(CrmContactForm::parsedTags(QStringLiteral(" , ")).isEmpty());
    }

    // What a save sends as `extra`: the stored keys the form does not show
    // stay as they were; the shown ones are written, or removed when left
    // empty.
    void extraKeptAndWritten_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("relation");
        QTest::addColumn<QString>("categorie");
        QTest::addColumn<QStringList>("typed"); // key=value, applied in order
        QTest::addColumn<QString>("siret");
        QTest::addColumn<QString>("expected");
        // Saving without a change still turns nb_chambres from the number 12 into the text '12',
        // because a shown field is written back from its text. The score is not shown, so it stays
        // the number 0.8.
        QTest::newRow("edited untouched")
            << true << "pro" << "" << QStringList() << "12345678900012"
            << "{'siret':'12345678900012','nb_chambres':'12','classement':'3','specialite':'Plomberie',"
               "'source':'agent','score':0.8}";
        // The SIRET is set to empty here, yet the stored one survives: for a perso contact the
        // field is not shown, so its emptiness does not count as a removal.
        QTest::newRow("switched to perso keeps the SIRET")
            << true << "perso" << "" << QStringList() << ""
            << "{'siret':'12345678900012','nb_chambres':'12','classement':'3','specialite':'Plomberie',"
               "'source':'agent','score':0.8}";
        // With commerce chosen, nb_chambres is no longer a shown field and keeps its stored number
        // 12, unlike in the rows above. The typed value is trimmed before it is written.
        QTest::newRow("another category keeps the former fields")
            << true << "pro" << "commerce" << QStringList{"type_commerce= Épicerie "}
            << "12345678900012"
            << "{'siret':'12345678900012','nb_chambres':12,'classement':'3','specialite':'Plomberie',"
               "'source':'agent','score':0.8,'type_commerce':'Épicerie'}";
        // Blanks count as empty, so classement disappears from the map instead of being stored as
        // spaces. The SIRET is trimmed from " 999 " to "999".
        QTest::newRow("a shown field emptied is removed")
            << true << "pro" << "" << QStringList{"classement=  ", "type_hebergement=Hôtel"}
            << " 999 "
            << "{'siret':'999','nb_chambres':'12','specialite':'Plomberie','source':'agent','score':0.8,"
               "'type_hebergement':'Hôtel'}";
        // The record is already in hebergement, so this is a second tap on the active chip. It
        // drops nb_chambres and classement, while specialite stays because it belongs to another
        // category.
        QTest::newRow("the category chip tapped again empties its fields")
            << true << "pro" << "hebergement" << QStringList() << "12345678900012"
            << "{'siret':'12345678900012','specialite':'Plomberie','source':'agent','score':0.8}";
        QTest::newRow("new contact, autre") << false << "pro" << "autre" << QStringList() << " 42 "
                                           << "{'siret':'42'}";
        // An empty date is not written as an empty string, and the SIRET 42 is left out because
        // the relation is perso.
        QTest::newRow("new contact, perso") << false << "perso" << "perso"
                                           << QStringList{"relation=ami", "date_naissance="} << "42"
                                           << "{'relation':'ami'}";
    }
    // Plays one user session on the form: load, relation, category, SIRET, then the typed fields.
    void extraKeptAndWritten()
    {
        QFETCH(bool, editing);
        QFETCH(QString, relation);
        QFETCH(QString, categorie);
        QFETCH(QStringList, typed);
        QFETCH(QString, siret);
        QFETCH(QString, expected);
        CrmContactForm form(nullptr, nullptr);
        form.loadContact(editing ? std::optional<CrmContact>(stored()) : std::nullopt);
        if (editing) {
            // Confirms that the stored values were loaded, so that a kept key further down cannot
            // be explained by an empty start. Index 1 is nb_chambres, already turned into text.
            QCOMPARE(form.siret(), QStringLiteral("12345678900012"));
            QCOMPARE(form.extraFields().at(1).toMap().value(QStringLiteral("value")).toString(),
                     QStringLiteral("12"));
        }
        form.setTypeRelation(relation);
        // An empty name in the table means that no chip is tapped; the contact keeps the category
        // it was loaded with.
        if (!categorie.isEmpty())
            form.chooseCategorie(categorie);
        form.setSiret(siret);
        // Typing comes after the category, since choosing one empties its fields. The value is
        // everything after the first equals sign, so it may hold further ones.
        for (const QString& entry : typed)
            form.setExtraValue(entry.section(u'=', 0, 0), entry.section(u'=', 1));
        QCOMPARE_JSON(form.parsedExtra(), quotedJson(expected.toUtf8().constData()));
    }

    // Leaving a category and coming back does not bring its values back: specialite is empty on
    // the return to artisan, although "Toiture" was typed and "Plomberie" was stored. The category
    // autre has neither fields nor a heading.
    void categorieFields()
    {
        CrmContactForm form(nullptr, nullptr);
        form.loadContact(stored());
        QCOMPARE(form.extraHeading(), QStringLiteral("Infos 🏨 Hébergement"));
        form.chooseCategorie(QStringLiteral("artisan"));
        form.setExtraValue(QStringLiteral("specialite"), QStringLiteral("Toiture"));
        form.chooseCategorie(QStringLiteral("commerce"));
        form.chooseCategorie(QStringLiteral("artisan"));
        QCOMPARE(form.extraFields().first().toMap().value(QStringLiteral("value")).toString(), QString());
        form.chooseCategorie(QStringLiteral("autre"));
        QVERIFY(form.extraFields().isEmpty());
        QCOMPARE(form.extraHeading(), QString());
    }

    // The saves as the daemon receives them, through the registry's holder.
    void savesSentToTheDaemon_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("followup"); // "keep", "clear", "none"
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("params");
        // An update carries the whole contact, including e-mail, phone and notes that the record
        // lacks, sent as empty strings.
        QTest::newRow("edit, follow-up untouched")
            << true << "keep" << "crm.update"
            << "{'id':'ct_7','first_name':'Hélène','last_name':'Roux','company':'Hôtel du Port',"
               "'email':'','phone':'','status':'client','type_relation':'pro','categorie':'hebergement',"
               "'tags':['vip','mer'],'notes':'','extra':{'siret':'12345678900012','nb_chambres':'12',"
               "'classement':'3','specialite':'Plomberie','source':'agent','score':0.8},"
               "'next_followup_unix':1767225600}";
        // Clearing sends an explicit null. This differs from the create case below, where the key
        // is absent.
        QTest::newRow("edit, follow-up cleared")
            << true << "clear" << "crm.update"
            << "{'id':'ct_7','first_name':'Hélène','last_name':'Roux','company':'Hôtel du Port',"
               "'email':'','phone':'','status':'client','type_relation':'pro','categorie':'hebergement',"
               "'tags':['vip','mer'],'notes':'','extra':{'siret':'12345678900012','nb_chambres':'12',"
               "'classement':'3','specialite':'Plomberie','source':'agent','score':0.8},"
               "'next_followup_unix':null}";
        // A create has no id and no follow-up key. The blanks typed around "Anne" and "Atelier"
        // are trimmed, and untouched fields go out with their defaults, such as the status
        // prospect.
        QTest::newRow("create without a date")
            << false << "none" << "crm.create"
            << "{'first_name':'Anne','last_name':'','company':'Atelier','email':'','phone':'',"
               "'status':'prospect','type_relation':'perso','categorie':'autre','tags':[],"
               "'notes':'','extra':{}}";
    }
    void savesSentToTheDaemon()
    {
        QFETCH(bool, editing);
        QFETCH(QString, followup);
        QFETCH(QString, method);
        QFETCH(QString, params);
        // Declared before the form, so it is also destroyed after it.
        RegistryLink link;
        QVERIFY(link.ready);
        CrmContactForm form;
        if (editing) {
            form.loadContact(stored());
            if (followup == QLatin1String("clear"))
                form.clearFollowup();
        } else {
            // An invalid QVariant stands for no contact and puts the form in creation mode.
            form.load(QVariant());
            form.setFirstName(QStringLiteral(" Anne "));
            form.setCompany(QStringLiteral("Atelier  "));
            form.setTypeRelation(QStringLiteral("perso"));
        }
        // The spy must exist before the submit to catch the signal, and the frame count is taken
        // now so that the wait starts at frames sent from here on.
        QSignalSpy finished(&form, &CrmContactForm::finished);
        const int from = int(link.peer.frames().size());
        form.submit();
        QVERIFY(form.saving());
        const Json frame = link.peer.waitForMethod(method, from);
        QVERIFY(!frame.is_null());
        QCOMPARE_JSON(frame.at("params"), quotedJson(params.toUtf8().constData()));
        // The answer arrives through the event loop, so this has to poll. The signal carries
        // success first, then the message for the user.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(finished.at(0).at(1).toString(), editing ? QStringLiteral("Contact mis à jour.")
                                                          : QStringLiteral("Contact ajouté au CRM."));
        QVERIFY(!form.saving());
    }

    // The dialog offscreen: the save button follows the check, a failed
    // save keeps it open with what was typed, a saved one closes it.
    void dialogKeepsInputOnFailure()
    {
        RegistryLink link;
        QVERIFY(link.ready);
        // Set before the first click. The daemon's own text is not what the user reads: the dialog
        // reports a general message instead.
        link.peer.replyError(QStringLiteral("crm.create"), QStringLiteral("base verrouillée"));
        // The root item records the last signal in one string, with a prefix that tells a saved
        // message from a failed one.
        QmlWindow window(R"(
            import QtQuick
            import Quorval
            Item {
                id: root
                property string said: ""
                CrmContactFormDialog {
                    objectName: "dialog"
                    onSaved: message => root.said = "saved:" + message
                    onFailed: message => root.said = "failed:" + message
                    Component.onCompleted: open()
                }
            })", 700, 900);
        QVERIFY2(window.ok(), qPrintable(window.errors()));
        QTRY_VERIFY(window.isOpen(QStringLiteral("dialog")));
        QQuickItem* save = window.need(QStringLiteral("saveButton"));
        QCOMPARE(save->property("text").toString(), QStringLiteral("Ajouter"));
        QVERIFY(!save->isEnabled());
        window.need(QStringLiteral("companyField"))->setProperty("text", QStringLiteral("Atelier Roux"));
        QVERIFY(!save->isEnabled()); // "pro" needs its SIRET
        QVERIFY(window.need(QStringLiteral("siretField"))->isVisible());
        // Emits the button's signal directly, so the test does not depend on where the button lies
        // in the window.
        QMetaObject::invokeMethod(window.need(QStringLiteral("relation_perso")), "clicked");
        QVERIFY(!window.need(QStringLiteral("siretField"))->isVisible());
        QVERIFY(save->isEnabled());

        QMetaObject::invokeMethod(save, "clicked");
        QTRY_COMPARE(window.root()->property("said").toString(),
                     QStringLiteral("failed:Erreur. Daemon connecté ?"));
        QVERIFY(window.isOpen(QStringLiteral("dialog")));
        QCOMPARE(window.need(QStringLiteral("companyField"))->property("text").toString(),
                 QStringLiteral("Atelier Roux"));
        // The button must come back after a failure, or the user could not try again with the kept
        // input.
        QVERIFY(save->isEnabled());

        // From here the same method succeeds, and the second click sends the input left from the
        // failed attempt.
        link.peer.replyOk(QStringLiteral("crm.create"));
        QMetaObject::invokeMethod(save, "clicked");
        QTRY_COMPARE(window.root()->property("said").toString(),
                     QStringLiteral("saved:Contact ajouté au CRM."));
        QTRY_VERIFY(!window.isOpen(QStringLiteral("dialog")));
    }
};

// The moc include that follows is required because the Q_OBJECT class is defined in a source file,
// not in a header.
QUORVAL_TEST_MAIN(TestCrmContactForm)
#include "test_crm_contact_form.moc"
