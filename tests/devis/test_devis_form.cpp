/*
 * Drives a DevisForm without any QML: each fixture-based test opens a form by id or as "new",
 * changes it through its setters, then compares its getters, its saveFields() or the params of the
 * request the peer received. FormFixture holds the link, the peer and the open call, and must
 * report ready before a form is opened. Refusals are checked twice, once on what the form shows
 * and once on the absence of a frame at the peer. The clock is fixed for the whole class, so dates
 * and ids can be compared with constants.
 */
#include "core/clock.h"
#include "core/services/formats.h"
#include "devis_form_fixture.h"
#include "support/test_main.h"
#include "ui/screens/documents/devis_form.h"
#include "ui/screens/documents/template_picker_state.h"

#include <QSignalSpy>

// The editor's form on the documents and contacts holders, against the
// test peer serving the development daemon's records (scripted replies for
// the failures): new and stored documents, prefill from a contact, lines
// and totals, the locked rules, templates and what a save sends.
namespace {

// Builds a contact from JSON text written with single quotes, which spares escaping in C++
// literals. Test functions with a local variable called contact must write ::contact to reach it.
CrmContact contact(const char* json)
{
    return CrmContact::fromJson(parse(json));
}

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, cleanupTestCase and the _data
// functions, which feed rows to the slot of the same name. The fixture is a local of each test
// that needs one, so no form or peer state passes from one test to the next.
class TestDevisForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A new document takes its date from this clock, so the expected 01/01/2026 and 31/01/2026
        // hold only while it is fixed.
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    void cleanupTestCase()
    {
        // Both sources are static, so they would outlive this object. The wall source is set and
        // cleared by a single test; clearing it here again costs nothing.
        Clock::setNowSource(nullptr);
        Clock::setWallMicrosSource(nullptr);
    }

    void aNewQuoteStartsWithOneLineAndSavesEveryField()
    {
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"));
        QVERIFY(form);
        QCOMPARE(form->title(), QStringLiteral("Nouveau Devis"));
        QVERIFY(!form->isStored() && !form->isLocked());
        // A new form opens with one blank line already there, so the setters below can address row
        // 0 without addLigne().
        QCOMPARE(form->lignes()->rowCount(), 1);
        // The id is generated, so the test can only check its prefix here and reuse the value in
        // the expected request further down.
        const LigneState& line = form->lignes()->lines().first();
        QVERIFY(line.id.startsWith(QStringLiteral("lgn-")));
        QCOMPARE(line.unite, QStringLiteral("H87"));
        QCOMPARE(line.tauxTva, 20.0);
        QCOMPARE(form->dateUnix(), kNow);
        // A quote has no due date: the getter is empty and the save sends an explicit null for
        // echeance_unix.
        QVERIFY(!form->showsEcheance());
        QVERIFY(!form->echeanceUnix());
        QCOMPARE(form->dateText(), QStringLiteral("01/01/2026"));

        // The object is trimmed when saved, so this becomes "Peinture du salon". The line's
        // description is not: its trailing space is expected in the request.
        form->setObjet(QStringLiteral("  Peinture du salon "));
        form->setClientNom(QStringLiteral("Claire Bernard"));
        form->lignes()->setDesignation(0, QStringLiteral("Peinture murs "));
        form->lignes()->setQuantite(0, QStringLiteral("2"));
        // A space as thousands separator and a decimal comma are both accepted: "1 234,5" is sent
        // as the number 1234.5.
        form->lignes()->setPrixUnitaireHt(0, QStringLiteral("1 234,5"));
        // The index is a position in the validity choices, not a number of days; index 3 is sent
        // as 60.
        form->setValiditeIndex(3);
        const Json params = f.saveAndWait(*form, QStringLiteral("devis.create"));
        // The expected object is compared whole, so a field added to the save must be added here
        // too. There is no contact_id key because no contact is linked. The lines are appended
        // separately since their id is known only at run time.
        Json expected = parse(
            "{'type_doc':'devis','status':'brouillon','objet':'Peinture du salon',"
            "'client_nom':'Claire Bernard','client_email':'','client_adresse':'','client_siret':'',"
            "'notes':'','date_unix':1767225600,'validite_jours':60,'echeance_unix':null,"
            "'taux_tva_defaut':20.0,'lignes':[]}");
        // Only the description, quantity and price were typed. The unit H87, the 20 % rate and the
        // zero discount come from the fresh line.
        expected["lignes"].push_back(Json{{"id", toStd(line.id)},
                                          {"designation", "Peinture murs "},
                                          {"quantite", 2.0},
                                          {"unite", "H87"},
                                          {"prix_unitaire_ht", 1234.5},
                                          {"taux_tva", 20.0},
                                          {"remise_pct", 0.0}});
        QCOMPARE_JSON(params, expected);
        // Stored by the daemon and listed by the holder.
        QVERIFY(f.stored([](const DevisDocument& d) { return d.objet() == u"Peinture du salon"; }));
    }

    // The due date is derived from the document's date until one is set by hand; from then on it
    // stands still when the date moves.
    void anInvoiceIsDueThirtyDaysAfterItsDateUnlessAnotherIsPicked()
    {
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"), QStringLiteral("facture"));
        QVERIFY(form);
        QVERIFY(form->showsEcheance());
        // kNow is 1 January 2026, so thirty days later is 31 January. value_or(0) turns an empty
        // due date into a plain comparison failure.
        QCOMPARE(form->echeanceUnix().value_or(0), kNow + 30 * kDay);
        QCOMPARE(form->echeanceText(), QStringLiteral("31/01/2026"));
        // The date moves by 10 days and the due date with it: 10 + 30 gives day 40.
        form->setDateUnix(kNow + 10 * kDay);
        QCOMPARE(form->echeanceUnix().value_or(0), kNow + 40 * kDay);
        QCOMPARE_JSON(form->saveFields()["echeance_unix"], Json(kNow + 40 * kDay));

        // A derived due date would go back to day 30 when the date returns to kNow. Staying at day
        // 15 shows that the picked one wins.
        form->setEcheanceUnix(kNow + 15 * kDay);
        form->setDateUnix(kNow);
        QCOMPARE(form->echeanceUnix().value_or(0), kNow + 15 * kDay);
        const Json params = f.saveAndWait(*form, QStringLiteral("devis.create"));
        QCOMPARE_JSON(params["echeance_unix"], Json(kNow + 15 * kDay));
        QCOMPARE_JSON(params["type_doc"], Json("facture"));
    }

    // The client name is the company when there is one, else the person's full name. The label
    // joins both with a middle dot and drops the dot when there is no company.
    void aNewDocumentFromAContactIsPrefilled_data()
    {
        QTest::addColumn<QByteArray>("contact");
        QTest::addColumn<QString>("clientNom");
        QTest::addColumn<QString>("label");
        QTest::newRow("a company")
            << QByteArray("{'id':'ct_4','first_name':'Paul','last_name':'Moreau',"
                          "'company':'Boulangerie Moreau','email':'p@moreau.fr'}")
            << "Boulangerie Moreau"
            << "Paul Moreau · Boulangerie Moreau";
        QTest::newRow("no company: the name")
            << QByteArray("{'id':'ct_3','first_name':'Claire','last_name':'Bernard','email':'p@"
                          "moreau.fr'}")
            << "Claire Bernard"
            << "Claire Bernard";
    }

    void aNewDocumentFromAContactIsPrefilled()
    {
        QFETCH(QByteArray, contact);
        QFETCH(QString, clientNom);
        QFETCH(QString, label);
        FormFixture f;
        QVERIFY(f.ready);
        // QFETCH above declares a local QByteArray named contact that hides the helper, hence the
        // leading colons.
        const CrmContact opening = ::contact(contact.constData());
        auto form = f.open(QStringLiteral("new"), QStringLiteral("devis"), opening);
        QVERIFY(form);
        QCOMPARE(form->clientNom(), clientNom);
        QCOMPARE(form->clientEmail(), QStringLiteral("p@moreau.fr"));
        QVERIFY(form->clientAdresse().isEmpty() && form->clientSiret().isEmpty());
        QCOMPARE(form->contactLabel(), label);
        // The title shows the contact the form was opened with; one linked later does not appear
        // there.
        QCOMPARE(form->titleContactName(), opening.displayName());
        QCOMPARE_JSON(form->saveFields()["contact_id"], Json(toStd(opening.id())));
        QCOMPARE(f.peer.countOf("crm.get"), 0); // already known

        // Unlinking removes the link only. The client fields it filled stay, since they are the
        // document's own content, and contact_id leaves the request altogether instead of being
        // sent as null.
        form->unlinkContact();
        QVERIFY(!form->hasContact());
        QVERIFY(form->titleContactName().isEmpty());
        QCOMPARE(form->clientNom(), clientNom);
        QVERIFY(!form->saveFields().contains("contact_id"));
    }

    // Text already typed wins over the contact's: the name stays "M. Durand" while the empty
    // e-mail is taken from the contact. The label still names the linked contact.
    void linkingAContactFillsOnlyEmptyFields()
    {
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"));
        QVERIFY(form);
        form->setClientNom(QStringLiteral("M. Durand"));
        form->linkContact(contact("{'id':'ct_8','company':'Plomberie du Sud','email':'c@pds.fr'}"));
        QCOMPARE(form->clientNom(), QStringLiteral("M. Durand"));
        QCOMPARE(form->clientEmail(), QStringLiteral("c@pds.fr"));
        QCOMPARE(form->contactLabel(), QStringLiteral("Plomberie du Sud"));
        QVERIFY(form->titleContactName().isEmpty()); // not the opening contact
    }

    // The rate index points into 0, 2.1, 5.5, 10 and 20 %, so 4 means 20 %. ht and tva are the
    // expected totals for the single line, and valid tells whether the form may be saved with that
    // text.
    void totalsFollowTheLines_data()
    {
        QTest::addColumn<QString>("quantite");
        QTest::addColumn<QString>("prix");
        QTest::addColumn<QString>("remise");
        QTest::addColumn<int>("rateIndex");
        QTest::addColumn<double>("ht");
        QTest::addColumn<double>("tva");
        QTest::addColumn<bool>("valid");
        // 2 × 10.5 = 21, less 10 % gives 18.9, and 20 % of that is 3.78.
        QTest::newRow("decimal comma, discount") << "2"
                                                 << "10,5"
                                                 << "10" << 4 << 18.9 << 3.78 << true;
        // The thousands separator here is a narrow no-break space, U+202F. The tax, 5.5 % of
        // 1234.5, is expected as 67.8975: the form's totals are not rounded to cents.
        QTest::newRow("grouped price") << "1"
                                       << "1\u202F234,50"
                                       << "0" << 2 << 1234.5 << 67.8975 << true;
        // An empty field is valid and takes its default: quantity 1, discount 0, so 1 × 100 at 10
        // % gives a tax of 10.
        QTest::newRow("empty quantity counts 1") << ""
                                                 << "100"
                                                 << "" << 3 << 100.0 << 10.0 << true;
        QTest::newRow("empty price counts 0") << "3"
                                              << ""
                                              << "0" << 4 << 0.0 << 0.0 << true;
        // Text that is no number still leaves the totals defined: the quantity falls back to 1,
        // giving 100. Only canSave() tells this case apart from an empty field.
        QTest::newRow("letters: default, and no save") << "deux"
                                                       << "100"
                                                       << "0" << 4 << 100.0 << 20.0 << false;
        // The percent sign makes the discount unreadable. It counts as 0, so the total stays 100,
        // and the save is blocked.
        QTest::newRow("bad discount") << "1"
                                      << "100"
                                      << "10 %" << 4 << 100.0 << 20.0 << false;
    }

    void totalsFollowTheLines()
    {
        QFETCH(QString, quantite);
        QFETCH(QString, prix);
        QFETCH(QString, remise);
        QFETCH(int, rateIndex);
        QFETCH(double, ht);
        QFETCH(double, tva);
        QFETCH(bool, valid);
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"));
        QVERIFY(form);
        // The spy must exist before the edits, as it records only signals emitted after its
        // creation. The test asks for at least one signal, not one per setter.
        QSignalSpy totals(form.get(), &DevisForm::totalsChanged);
        DevisFormLines& lines = *form->lignes();
        lines.setQuantite(0, quantite);
        lines.setPrixUnitaireHt(0, prix);
        lines.setRemisePct(0, remise);
        lines.setRateIndex(0, rateIndex);
        QVERIFY(totals.count() > 0);
        // QCOMPARE compares doubles with a small relative tolerance, so results such as 18.9 need
        // not match to the last bit.
        QCOMPARE(form->totalHt(), ht);
        QCOMPARE(form->totalTva(), tva);
        QCOMPARE(form->totalTtc(), ht + tva);
        QCOMPARE(form->canSave(), valid);
        // The field keeps the text as typed.
        QCOMPARE(lines.data(lines.index(0), DevisFormLines::QuantiteRole).toString(), quantite);

        // A second line adds to the totals; the form never goes below one line.
        form->addLigne();
        // Only the price is set; the added line's quantity counts 1, so it adds exactly 50 and
        // leaves the first line's share unchanged.
        lines.setPrixUnitaireHt(1, QStringLiteral("50"));
        QCOMPARE(form->totalHt(), ht + 50);
        // The first call removes the tested line and the 50 one moves up to row 0. The second call
        // is refused because it is the last line, which the remaining total of 50 confirms.
        form->removeLigne(0);
        form->removeLigne(0);
        QCOMPARE(lines.rowCount(), 1);
        QCOMPARE(form->totalHt(), 50.0);
    }

    void anInvalidNumberBlocksTheSave()
    {
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"));
        QVERIFY(form);
        form->lignes()->setPrixUnitaireHt(0, QStringLiteral("12 €"));
        // Frames are looked up from this position on, so the traffic of opening the form is left
        // out of the search.
        const int frames = f.peer.frames().size();
        form->save();
        // save() returns before a request would reach the peer. The round trip gives such a frame
        // time to arrive, otherwise the check for its absence could pass too early.
        f.roundTrip();
        QVERIFY(!f.peer.frameOf("devis.create", frames));
        QVERIFY(!form->saving());
    }

    void aStoredDocumentOpensWithItsFieldsContactAndOrigin()
    {
        FormFixture f;
        QVERIFY(f.ready);
        // The invoice made from a quote, linked to a contact of the CRM.
        const DevisDocument* invoice = f.stored([](const DevisDocument& d) {
            // Both optional ids are part of the search because they are dereferenced below.
            return d.typeDoc() == u"facture" && d.devisOrigineId() && d.contactId();
        });
        QVERIFY(invoice);
        auto form = f.open(invoice->id());
        QVERIFY(form);
        QCOMPARE(form->title(), invoice->numero());
        QCOMPARE(form->effectiveTypeDoc(), QStringLiteral("facture"));
        QCOMPARE(form->clientNom(), invoice->clientNom());
        QCOMPARE(form->lignes()->rowCount(), invoice->lignes().size());
        const LigneState& first = form->lignes()->lines().first();
        // Line numbers are held as editable text, so the stored quantity is compared in its
        // formatted form.
        QCOMPARE(first.quantite, Formats::shortestDecimal(invoice->lignes().first().quantite()));
        QVERIFY(first.id != invoice->lignes().first().id()); // a fresh id
        QVERIFY(form->hasContact());
        QCOMPARE(form->contactIdText(), *invoice->contactId());
        QVERIFY(form->origineLabel().startsWith(QStringLiteral("Créé depuis Devis D-2026-")));
        QCOMPARE(form->origineId(), *invoice->devisOrigineId());

        // The quote it came from shows the invoice it made.
        auto quote = f.open(*invoice->devisOrigineId());
        QVERIFY(quote);
        // "facturé" is a status that no chip stands for, so the form keeps it while showing no
        // chip as selected.
        QCOMPARE(quote->status(), QStringLiteral("facturé"));
        const QVariantList chips = quote->statusChips();
        QVERIFY(std::none_of(chips.cbegin(), chips.cend(), [](const QVariant& c) {
            return c.toMap().value("selected").toBool();
        }));
        QCOMPARE(quote->factureLieeId(), invoice->id());
        QCOMPARE(quote->factureLieeLabel(), QStringLiteral("Facture liée : ") + invoice->numero());
    }

    void aStoredLineKeepsAnUnknownUnitRateOrValidityShown()
    {
        FormFixture f;
        QVERIFY(f.ready);
        // The scripted record holds a unit, a rate and a validity outside the usual choices, which
        // a plain index lookup would not find.
        f.answerWith("devis.get",
                     parse("{'id':'x1','numero':'D-1','validite_jours':21,'lignes':[{'unite':'sac',"
                           "'taux_tva':8.5,'quantite':3,'prix_unitaire_ht':12.5}]}"));
        auto form = f.open(QStringLiteral("x1"));
        QVERIFY(form);
        const DevisFormLines& lines = *form->lignes();
        const QModelIndex row = lines.index(0);
        // Whole numbers keep one decimal in the field: 3 is shown as "3.0".
        QCOMPARE(lines.data(row, DevisFormLines::QuantiteRole).toString(), QStringLiteral("3.0"));
        QCOMPARE(lines.data(row, DevisFormLines::PrixUnitaireHtRole).toString(),
                 QStringLiteral("12.5"));
        QCOMPARE(lines.data(row, DevisFormLines::UnitChoicesRole).toStringList().last(),
                 QStringLiteral("sac"));
        // The unknown unit is added after the usual ones, so their indexes do not move. The rate
        // and the validity below follow the same rule.
        QCOMPARE(lines.data(row, DevisFormLines::UnitIndexRole).toInt(), 8);
        // The inner parentheses are needed: the preprocessor would otherwise split the braced list
        // at its commas into extra macro arguments.
        QCOMPARE(lines.data(row, DevisFormLines::RateChoicesRole).toStringList(),
                 (QStringList{"0 %", "2,1 %", "5,5 %", "10 %", "20 %", "8,5 %"}));
        QCOMPARE(form->validiteChoices().last(), QStringLiteral("21 jours"));
        QCOMPARE(form->validiteIndex(), 5);
        // Kept and saved until another is picked.
        const Json line = form->saveFields()["lignes"][0];
        QCOMPARE_JSON(line["unite"], Json("sac"));
        QCOMPARE_JSON(line["taux_tva"], Json(8.5));
        QCOMPARE_JSON(form->saveFields()["validite_jours"], Json(21));
    }

    // Two ways to fail: the daemon answers that the id does not exist, or there is no link to ask
    // through. Each has its own text on the form.
    void aDocumentThatCannotBeLoadedOffersNoSave_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unknown id") << "error"
                                    << "Document introuvable";
        QTest::newRow("link down") << "offline"
                                   << "Daemon non connecté";
    }

    void aDocumentThatCannotBeLoadedOffersNoSave()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        FormFixture f;
        QVERIFY(f.ready);
        if (kind == u"offline") {
            f.daemon->disconnect();
            // The form must be opened after the link is seen as down, or it could still send its
            // request and fail in another way.
            QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        }
        auto form = f.open(QStringLiteral("doc_999"));
        QVERIFY(form);
        QCOMPARE(form->loadError(), shown);
        QVERIFY(!form->isStored());
        QVERIFY(!form->canSave());
        // With no record loaded there is no number to use as title, so the generic one for editing
        // is shown.
        QCOMPARE(form->title(), QStringLiteral("Modifier Devis"));
        const int frames = f.peer.frames().size();
        // Called directly although canSave() is false: save() has to refuse by itself. Both
        // methods are checked below, so a failed load can neither overwrite a record nor create a
        // blank one.
        form->save();
        if (kind != u"offline")
            f.roundTrip();
        QVERIFY(!f.peer.frameOf("devis.create", frames) && !f.peer.frameOf("devis.update", frames));
    }

    void anIssuedInvoiceChangesOnlyItsStatusNotesAndContact()
    {
        FormFixture f;
        QVERIFY(f.ready);
        // The filter leaves out paid and cancelled invoices and those with a contact, so that
        // setting "payée" and linking one further down are real changes.
        const DevisDocument* issued = f.stored([](const DevisDocument& d) {
            return d.typeDoc() == u"facture" && d.isLocked() && d.status() != u"annulée" &&
                   d.status() != u"payée" && !d.contactId();
        });
        QVERIFY(issued);
        auto form = f.open(issued->id());
        QVERIFY(form);
        QVERIFY(form->isLocked());
        QVERIFY(!form->contentEditable());
        QVERIFY(form->lockedNotice().startsWith(
            QStringLiteral("Facture émise : le contenu est verrouillé")));

        // The content stays as stored.
        const QString objet = form->objet();
        // These calls are ignored without an error. The comparisons below are with the stored
        // record, so a setter that let one change through would show up.
        form->setObjet(QStringLiteral("Autre chose"));
        form->setClientNom(QStringLiteral("Autre client"));
        form->setDateUnix(kNow - 99 * kDay);
        form->setEcheanceUnix(kNow + 99 * kDay);
        form->addLigne();
        form->applyTemplate(DevisTemplate(QStringLiteral("M"), QStringLiteral("facture"),
                                          QStringLiteral("x"), {}, QString(), 30, 20));
        QCOMPARE(form->objet(), objet);
        QCOMPARE(form->clientNom(), issued->clientNom());
        QCOMPARE(form->dateUnix(), issued->dateUnix());
        QCOMPARE(form->echeanceUnix(), issued->echeanceUnix());
        QCOMPARE(form->lignes()->rowCount(), issued->lignes().size());

        // Never back to draft: the number stays in the sequence.
        const QVariantMap draftChip = form->statusChips().first().toMap();
        // The draft chip is still listed but disabled. setStatus() refuses the value as well, so
        // the rule does not rest on the chips alone.
        QCOMPARE(draftChip.value("value").toString(), QStringLiteral("brouillon"));
        QVERIFY(!draftChip.value("enabled").toBool());
        const QString before = form->status();
        form->setStatus(QStringLiteral("brouillon"));
        QCOMPARE(form->status(), before);

        form->setStatus(QStringLiteral("payée"));
        form->setNotes(QStringLiteral(" Réglé par virement "));
        form->linkContact(contact("{'id':'ct_7','company':'Hôtel du Parc'}"));
        // When locked, the form sends these three fields and nothing else, so the update cannot
        // touch the issued content. The notes are trimmed as for a draft.
        QCOMPARE_JSON(form->saveFields(),
                      parse("{'status':'payée','notes':'Réglé par virement','contact_id':'ct_7'}"));
        const Json params = f.saveAndWait(*form, QStringLiteral("devis.update"));
        QCOMPARE_JSON(params, Json({{"id", toStd(issued->id())},
                                    {"status", "payée"},
                                    {"notes", "Réglé par virement"},
                                    {"contact_id", "ct_7"}}));
    }

    // The lock depends on the stored status, not on the chip picked since: choosing "envoyée" on a
    // draft leaves the content editable and the lines in the save.
    void aDraftInvoiceIsNotLockedWhateverItsChip()
    {
        FormFixture f;
        QVERIFY(f.ready);
        const DevisDocument* draft = f.stored([](const DevisDocument& d) {
            return d.typeDoc() == u"facture" && d.status() == u"brouillon";
        });
        QVERIFY(draft);
        auto form = f.open(draft->id());
        QVERIFY(form);
        form->setStatus(QStringLiteral("envoyée"));
        QVERIFY(!form->isLocked());
        QVERIFY(form->saveFields().contains("lignes"));
        // Its due date, stored or not, is the one it saves.
        QCOMPARE_JSON(form->saveFields()["echeance_unix"],
                      Json(draft->echeanceUnix().value_or(draft->dateUnix() + 30 * kDay)));
    }

    void aFailedSaveSaysWhyAndKeepsTheForm()
    {
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"));
        QVERIFY(form);
        // The refusal is scripted before save(), as the reply may be processed as soon as the
        // event loop runs.
        f.failWith("devis.create", QStringLiteral("Base indisponible"));
        QSignalSpy messages(form.get(), &DevisForm::message);
        QSignalSpy saved(form.get(), &DevisForm::saved);
        form->save();
        // The reply cannot have been handled yet, since no event loop has run since save(). This
        // is the moment to see the form busy.
        QVERIFY(form->saving());
        QVERIFY(!form->canSave()); // one save at a time
        QVERIFY(messages.wait());
        QCOMPARE(messages.first().at(0).toString(), QStringLiteral("Base indisponible"));
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("error"));
        QCOMPARE(saved.count(), 0);
        // After a failure the form is ready for another try, and saved has not been emitted, so
        // nothing closes the editor.
        QVERIFY(!form->saving() && form->canSave());
    }

    // With the clock frozen, time alone cannot tell ids apart. Fifty converted lines and one fresh
    // one must give 51 entries; a repeated id would collapse in the set and lower the count.
    void linesMadeInTheSameInstantHaveTheirOwnIds()
    {
        Clock::setWallMicrosSource([] { return qint64(1767225600000000); });
        QSet<QString> ids;
        QList<DevisLigne> many;
        for (int i = 0; i < 50; ++i)
            many.append(DevisLigne());
        for (const DevisLigne& l : many)
            ids.insert(LigneState::fromLigne(l).id);
        ids.insert(LigneState::fresh(20).id);
        // Cleared before the comparison, because a failing QCOMPARE returns from the function at
        // once and would leave the frozen source in place.
        Clock::setWallMicrosSource(nullptr);
        QCOMPARE(ids.size(), 51);
    }

    // Up to three templates, all are offered whatever their type. From four on, only those of the
    // document's type remain: here three give 3 and four give 1.
    void templatesOfferedFollowTheTypeOnceThereAreFour()
    {
        const auto t = [](const char* name, const char* type) {
            return DevisTemplate(QString::fromLatin1(name), QString::fromLatin1(type), {}, {}, {},
                                 30, 20);
        };
        const QList<DevisTemplate> three{t("a", "devis"), t("b", "devis"), t("c", "facture")};
        QCOMPARE(DevisForm::offeredTemplates(three, QStringLiteral("facture")).size(), 3);
        QList<DevisTemplate> four = three;
        four.insert(0, t("d", "devis"));
        const auto offered = DevisForm::offeredTemplates(four, QStringLiteral("facture"));
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().name(), QStringLiteral("c"));

        // Makes n default lines; the subtitle uses only how many there are.
        const auto lines = [](int n) { return QList<DevisLigne>(n); };
        QCOMPARE(TemplatePickerState::subtitleOf(
                     DevisTemplate({}, QStringLiteral("facture"), {}, lines(1), {}, 30, 20)),
                 QStringLiteral("Facture · 1 ligne"));
        // The object appears between type and count when it is not empty. The count follows French
        // usage, where zero takes the singular: "0 ligne", but "2 lignes".
        QCOMPARE(TemplatePickerState::subtitleOf(DevisTemplate(
                     {}, QStringLiteral("devis"), QStringLiteral("Toiture"), lines(0), {}, 30, 20)),
                 QStringLiteral("Devis · Toiture · 0 ligne"));
        QCOMPARE(TemplatePickerState::subtitleOf(
                     DevisTemplate({}, QStringLiteral("avoir"), {}, lines(2), {}, 30, 20)),
                 QStringLiteral("Avoir · 2 lignes"));
    }

    void applyingATemplateReplacesTheContentAndKeepsTheClient()
    {
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"), QStringLiteral("devis"),
                           contact("{'id':'ct_1','first_name':'Martin','last_name':'Dupont'}"));
        QVERIFY(form);
        QSignalSpy messages(form.get(), &DevisForm::message);
        // This template has no lines. The form then keeps one line, made with the template's 10 %
        // rate, instead of being left empty.
        form->applyTemplate(DevisTemplate(QStringLiteral("Vide"), QStringLiteral("devis"),
                                          QStringLiteral("Toiture"), {},
                                          QStringLiteral("Sous réserve"), 45, 10));
        QCOMPARE(form->objet(), QStringLiteral("Toiture"));
        QCOMPARE(form->notes(), QStringLiteral("Sous réserve"));
        QCOMPARE(form->validiteJours(), 45);
        QCOMPARE(form->tauxTvaDefaut(), 10.0);
        QCOMPARE(form->lignes()->rowCount(), 1);
        QCOMPARE(form->lignes()->lines().first().tauxTva, 10.0);
        // A template carries no client, so the name and the link from the opening contact stay as
        // they were.
        QCOMPARE(form->clientNom(), QStringLiteral("Martin Dupont"));
        QCOMPARE(form->contactIdText(), QStringLiteral("ct_1"));
        QCOMPARE(messages.first().at(0).toString(), QStringLiteral("Modèle « Vide » appliqué"));

        const DevisLigne l1(QStringLiteral("t1"), QStringLiteral("Tuiles"), 40,
                            QStringLiteral("MTK"), 35, 10, 0);
        // Two rows, not three: the template's lines replace the current one. Each is 40 × 35 =
        // 1400, hence a total of 2800.
        form->applyTemplate(DevisTemplate(QStringLiteral("Toit"), QStringLiteral("devis"), {},
                                          {l1, l1}, {}, 30, 10));
        QCOMPARE(form->lignes()->rowCount(), 2);
        QCOMPARE(form->lignes()->lines().at(1).quantite, QStringLiteral("40.0"));
        QCOMPARE(form->totalHt(), 2800.0);
    }

    void savingAsATemplateSendsTheFormsContent()
    {
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"), QStringLiteral("facture"));
        QVERIFY(form);
        form->setObjet(QStringLiteral(" Entretien "));
        form->setNotes(QStringLiteral(" À réception "));
        form->lignes()->setDesignation(0, QStringLiteral("Visite"));
        QSignalSpy messages(form.get(), &DevisForm::message);
        // A name made of spaces is empty once trimmed, so no request is sent.
        form->saveAsTemplate(QStringLiteral("   "));
        f.roundTrip();
        QCOMPARE(f.peer.countOf("devis.template.save"), 0);

        form->saveAsTemplate(QStringLiteral(" Entretien annuel "));
        QVERIFY(messages.wait());
        QCOMPARE(messages.last().at(0).toString(),
                 QStringLiteral("Modèle « Entretien annuel » sauvegardé ✓"));
        const Json params = f.peer.frameOf("devis.template.save")->at("params");
        // Name, object and notes are all sent trimmed, and the type is the form's own.
        QCOMPARE_JSON(params["name"], Json("Entretien annuel"));
        QCOMPARE_JSON(params["type_doc"], Json("facture"));
        QCOMPARE_JSON(params["objet"], Json("Entretien"));
        QCOMPARE_JSON(params["notes"], Json("À réception"));
        QCOMPARE_JSON(params["lignes"][0]["designation"], Json("Visite"));

        // Unlike a failed document save, this failure shows a fixed text and not the daemon's
        // reason. last() is needed because the spy still holds the earlier success message.
        f.failWith("devis.template.save", QStringLiteral("Refusé"));
        form->saveAsTemplate(QStringLiteral("Autre"));
        QVERIFY(messages.wait());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Erreur lors de la sauvegarde"));
    }
};

// The class is declared in a .cpp file, so the generated moc code has to be included after it for
// Q_OBJECT to link.
QUORVAL_TEST_MAIN(TestDevisForm)
#include "test_devis_form.moc"
