/*
 * Drives a DevisForm through its payment, conversion, e-mail and save actions, then checks what
 * the peer received against what the form signalled. Each test builds its own FormFixture,
 * requires `ready`, and opens a form by document id or as "new". Spies are attached before the
 * action under test, since they count nothing emitted earlier. Tests that look for one request
 * note the number of frames first and search from there, so that requests made while opening are
 * not matched. The pinned clock is the state shared by the whole run: initTestCase sets it before
 * the first test and cleanupTestCase takes it away after the last.
 */
#include "core/clock.h"
#include "core/services/devis_email.h"
#include "core/services/pdf_service.h"
#include "devis_form_fixture.h"
#include "support/json_compare.h"
#include "support/recording_launcher.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

// The editor's actions on the form, against the test peer serving the
// development daemon's documents, contacts, ledger and mailbox (scripted
// replies for the failures): the payment with its cash-flow entry, the
// guards while a save runs, the conversion, the e-mail with the PDF, the
// contact a save sends, and what the preview shows.
namespace {

// The tests follow this one string from the pdf.generate reply into the draft, so its content
// matters only in being valid base64: a reply that is not is refused, as aFailedEmailSaysWhy
// shows.
const QString kPdfB64 = QString::fromLatin1(QByteArray("%PDF-1.7\n%%EOF\n").toBase64());

// Parc's invoice "envoyée": 690 + 12 × 24.5 = 984 HT, 1180.80 TTC.
bool isParcInvoice(const DevisDocument& d)
{
    // The status is left out of the match, so the invoice is found before and after a payment.
    // Callers dereference the result at once, so the samples must hold such an invoice.
    return d.typeDoc() == QLatin1String("facture") && d.clientNom() == u"Hôtel du Parc";
}

// Records the form's signals from construction on. Declare it after the form and before the
// action. QSignalSpy::wait() succeeds only for a signal emitted after it is called, so tests poll
// the count instead where the signal may come within the action itself.
struct ActionSpies {
    QSignalSpy saved;
    // Argument 0 is the text shown, argument 1 its kind, "error" for a failure.
    QSignalSpy messages;
    // Argument 0 is the question to put to the user; the form then waits for
    // answerTresorerieOffer().
    QSignalSpy offers;
    // Argument 0 is the text shown, argument 1 the draft's link, to be handed to openDraft().
    QSignalSpy drafts;
    // Argument 0 is the text to show once the editor is gone.
    QSignalSpy closes;
    explicit ActionSpies(DevisForm& form)
        : saved(&form, &DevisForm::saved), messages(&form, &DevisForm::message),
          offers(&form, &DevisForm::tresorerieOfferRequested),
          drafts(&form, &DevisForm::draftCreated), closes(&form, &DevisForm::closeRequested)
    {
    }
    // Gives an empty string when nothing was reported, so that a comparison fails as a plain
    // mismatch instead of calling last() on an empty list.
    QString lastMessage() const
    {
        return messages.isEmpty() ? QString() : messages.last().at(0).toString();
    }
};

} // namespace

// A slot whose name ends in _data fills the table for the slot it is named after, which then runs
// once for each row. The fixture is built inside the test, so a row never sees what the previous
// one changed.
class TestDevisActions : public QObject {
    Q_OBJECT

    static Json franchise()
    {
        // Given to FormFixture in place of an empty profile, this makes a payment count the amount
        // without VAT.
        return quotedJson("{'company_name':'Atelier Durand','tva_franchise':true}");
    }

private Q_SLOTS:
    // The ledger entry made by a payment takes its date from this clock, which is why its
    // date_unix can be compared with kNow exactly.
    void initTestCase()
    {
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    void cleanupTestCase() { Clock::setNowSource(nullptr); }

    // --- payment ---

    void aPaymentSavesTheStatusAndOffersTheLedgerEntry_data()
    {
        QTest::addColumn<bool>("exempt");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<double>("amount");
        // The same sum as `amount`, with the two decimals and the point that the question shows.
        QTest::addColumn<QString>("amountText");
        QTest::newRow("accepted") << false << true << 1180.8 << "1180.80";
        QTest::newRow("later: no entry") << false << false << 1180.8 << "1180.80";
        // The same invoice without the 20 % added: 984.00 in the question and 984 in the ledger,
        // where the other rows have 984 × 1.2 = 1180.80.
        QTest::newRow("VAT exemption: the amount without VAT") << true << true << 984.0 << "984.00";
    }

    void aPaymentSavesTheStatusAndOffersTheLedgerEntry()
    {
        QFETCH(bool, exempt);
        QFETCH(bool, accept);
        QFETCH(double, amount);
        QFETCH(QString, amountText);
        FormFixture f(exempt ? franchise() : Json::object());
        QVERIFY(f.ready);
        // A copy, so that the id and number stay usable whatever the save does to the holder's
        // list.
        const DevisDocument invoice = *f.stored(isParcInvoice);
        auto form = f.open(invoice.id());
        QVERIFY(form && form->offersPayment());
        ActionSpies spies(*form);
        // The blanks at both ends are deliberate: the request below must carry the notes trimmed.
        form->setNotes(QStringLiteral("  Réglé par chèque "));
        const int from = f.peer.frames().size();
        form->markPaid();
        // The offer follows the save: when it arrives, devis.update has already been sent and can
        // be read from the peer.
        QVERIFY(spies.offers.wait());
        // The issued invoice sends its status, notes and contact alone.
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("devis.update"), from)->at("params"),
                      Json({{"id", toStd(invoice.id())},
                            {"status", "payée"},
                            {"notes", "Réglé par chèque"},
                            {"contact_id", "ct_7"}}));
        QCOMPARE(spies.offers.first().at(0).toString(),
                 QStringLiteral("Paiement de %1 € reçu pour %2 - Hôtel du Parc.\n\nCréer une "
                                "entrée dans la trésorerie ?")
                     .arg(amountText, invoice.numero()));
        // Nothing else starts while the offer is open.
        QVERIFY(!form->actionsEnabled());
        // Both calls must do nothing while the question is open. The count of devis.update, still
        // 1 after the answer, proves that neither sent a second one.
        form->markPaid();
        form->save();
        // `saved` is held back until the question is answered, although the new status has already
        // gone out.
        QCOMPARE(spies.saved.count(), 0);

        // Either answer releases `saved`. Polling the count covers both ways it can come: within
        // the call on a refusal, or later, once the ledger entry is made.
        form->answerTresorerieOffer(accept);
        QVERIFY(QTest::qWaitFor([&] { return spies.saved.count() == 1; }));
        QCOMPARE(f.peer.countOf(QStringLiteral("devis.update")), 1);
        // Empty when no tresorerie.add arrived since `from`, which is what "later" must leave
        // behind.
        const std::optional<Json> entry = f.peer.frameOf(QStringLiteral("tresorerie.add"), from);
        if (!accept) {
            QVERIFY(!entry);
            return;
        }
        QVERIFY(entry);
        Json expected = Json::object();
        expected["type_flux"] = "entree";
        expected["montant"] = amount;
        expected["libelle"] = toStd("Paiement " + invoice.numero() + " · Hôtel du Parc");
        expected["categorie"] = "prestation";
        // The moment of the payment, not the date of the invoice.
        expected["date_unix"] = kNow;
        expected["notes"] = toStd("Créé automatiquement depuis la facture " + invoice.numero());
        QCOMPARE_JSON(entry->at("params"), expected);
        // The editor closes once the ledger has the entry.
        QCOMPARE(f.tresorerie->entries().size(), qsizetype(f.ledger.entries().size()));
        // The holder puts the new entry at the head of its list, ahead of the older ones.
        QCOMPARE(f.tresorerie->entries().first().libelle(), QString::fromStdString(expected["libelle"].get<std::string>()));
    }

    // What triggers the offer is the change to "payée", not the status itself: paid to paid gives
    // none, while a new invoice saved directly as paid gives one.
    void onlyANewlyPaidInvoiceIsOffered()
    {
        FormFixture f;
        QVERIFY(f.ready);
        // Already paid when stored: saving it again offers nothing.
        auto paid = f.open(f.firstId("facture", "payée"));
        QVERIFY(paid && !paid->offersPayment());
        ActionSpies spies(*paid);
        paid->save();
        QVERIFY(spies.saved.wait());
        // Checking after `saved` is enough: an offer would have come before it, since `saved`
        // waits for the answer.
        QCOMPARE(spies.offers.count(), 0);

        // A new invoice saved with its chip on "payée" is offered.
        auto created = f.open(QStringLiteral("new"), QStringLiteral("facture"));
        // The first spies listen to the other form, so the new one needs its own.
        ActionSpies newSpies(*created);
        created->setStatus(QStringLiteral("payée"));
        created->save();
        QVERIFY(newSpies.offers.wait());
        created->answerTresorerieOffer(false);
        // A refusal has no ledger entry to wait for, so `saved` is emitted before
        // answerTresorerieOffer() returns.
        QCOMPARE(newSpies.saved.count(), 1);
    }

    // --- failures of a save or a conversion ---

    void anOfflineSaveOrConversionSaysTheLinkIsDown_data()
    {
        QTest::addColumn<bool>("convert");
        QTest::newRow("save") << false;
        QTest::newRow("conversion") << true;
    }

    // Provokes two failures in a row on the same form. The second must report the broken link and
    // not the text left by the first. A conversion begins with a save, so both rows meet the same
    // broken link.
    void anOfflineSaveOrConversionSaysTheLinkIsDown()
    {
        QFETCH(bool, convert);
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(f.firstId("devis", "envoyé"));
        QVERIFY(form);
        ActionSpies spies(*form);
        // An earlier failure left another text in the holder.
        f.failWith(QStringLiteral("devis.update"), QStringLiteral("Erreur ancienne"));
        form->save();
        QVERIFY(spies.messages.wait());
        QCOMPARE(spies.lastMessage(), QStringLiteral("Erreur ancienne"));

        f.peer.closeClients();
        // The peer closes its side, but the client learns of it only when its event loop runs.
        // Without this wait the action could start on a link still believed to be up.
        QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        if (convert)
            form->convertToFacture(30);
        else
            form->save();
        // Counts to two because the first message is already recorded, and because this one may be
        // emitted before the action returns.
        QVERIFY(QTest::qWaitFor([&] { return spies.messages.count() == 2; }));
        QCOMPARE(spies.lastMessage(), QStringLiteral("Daemon non connecté"));
        QCOMPARE(spies.messages.last().at(1).toString(), QStringLiteral("error"));
        QVERIFY(form->actionsEnabled());
        // The sum is zero only if the form neither claimed a save nor asked to close.
        QCOMPARE(spies.saved.count() + spies.closes.count(), 0);
    }

    // --- conversion ---

    void aConversionSavesTheFormFirst()
    {
        FormFixture f;
        QVERIFY(f.ready);
        const QString quoteId = f.firstId("devis", "envoyé");
        auto form = f.open(quoteId);
        QVERIFY(form && form->offersConversion());
        ActionSpies spies(*form);
        // An edit that is not saved yet: finding it on the invoice at the end shows that the
        // conversion worked from the saved form.
        form->setObjet(QStringLiteral("Salle de bain, version 2"));
        const int from = f.peer.frames().size();
        form->convertToFacture(30);
        // The form is busy from the call until the conversion ends, so no other action can slip
        // between the save and the conversion.
        QVERIFY(!form->actionsEnabled());
        QVERIFY(spies.closes.wait());
        // Method names in order of arrival, cut to those since `from`. If the conversion went
        // first, the invoice would be made from the old text.
        const QStringList sent = f.peer.methods().mid(from);
        QVERIFY(sent.indexOf(QStringLiteral("devis.update")) <
                sent.indexOf(QStringLiteral("devis.to_facture")));
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("devis.to_facture"), from)->at("params"),
                      Json({{"id", toStd(quoteId)}, {"echeance_jours", 30}}));
        // The invoice has an id of its own; devisOrigineId is what leads back to the quote.
        const DevisDocument* invoice = f.stored([&](const DevisDocument& d) {
            return d.devisOrigineId() == quoteId && d.typeDoc() == QLatin1String("facture");
        });
        QVERIFY(invoice);
        QCOMPARE(invoice->objet(), QStringLiteral("Salle de bain, version 2"));
        QCOMPARE(spies.closes.first().at(0).toString(),
                 QStringLiteral("Facture ") + invoice->numero() + QStringLiteral(" créée"));
    }

    void aRefusedConversionKeepsTheEditorOpen()
    {
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(f.firstId("devis", "envoyé"));
        ActionSpies spies(*form);
        // Only the conversion is scripted to fail, so the save before it goes through. The
        // daemon's text must then be shown as it is and the form must be usable again.
        f.failWith(QStringLiteral("devis.to_facture"), QStringLiteral("Devis déjà facturé"));
        form->convertToFacture(45);
        QVERIFY(spies.messages.wait());
        QCOMPARE(spies.lastMessage(), QStringLiteral("Devis déjà facturé"));
        QCOMPARE(spies.closes.count(), 0);
        QVERIFY(form->actionsEnabled());
    }

    // A quote is invoiced once: whatever its chips show, a quote stored as
    // invoiced, with an invoice made from it, or converted while the editor
    // is open, is neither offered nor sent a conversion, and a save leaves
    // its status to the daemon.
    void anInvoicedQuoteIsNeverConvertedAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("storedStatus"); // after the save
        QTest::newRow("stored as invoiced") << "stored" << QStringLiteral("facturé");
        QTest::newRow("its status put back, its invoice still there")
            << "put back" << QStringLiteral("accepté");
        QTest::newRow("converted while the editor was open")
            << "converted meanwhile" << QStringLiteral("facturé");
    }

    // Each row reaches the same situation, a quote that already has its invoice, by another way.
    // The form must then hold to it through its offer, a direct call and a save.
    void anInvoicedQuoteIsNeverConvertedAgain()
    {
        QFETCH(QString, how);
        QFETCH(QString, storedStatus);
        FormFixture f;
        QVERIFY(f.ready);
        // The row that converts meanwhile must start from a quote that can still be converted; the
        // other two start from one that already has an invoice.
        const QString quoteId =
            f.firstId("devis", how == u"converted meanwhile" ? "envoyé" : "facturé");
        // Goes through the holder before the form opens. The status then no longer tells that the
        // quote was invoiced; only the invoice's devisOrigineId does.
        if (how == u"put back") // what a save over an invoiced quote's status once left
            QVERIFY(
                TaskWait::result(f.devis->updateDocument(quoteId, parse("{'status':'accepté'}"))));
        auto form = f.open(quoteId);
        QVERIFY(form);
        if (how == u"converted meanwhile") {
            QVERIFY(form->offersConversion());
            // Done through the holder, not the form. The form was opened while a conversion was
            // still offered, and has to notice the new invoice without being reopened.
            QVERIFY(TaskWait::result(f.devis->convertToFacture(quoteId, 30)));
        }
        // Makes sure the setup worked: without an invoice made from this quote, the checks below
        // would prove nothing.
        QVERIFY(f.stored([&](const DevisDocument& d) { return d.devisOrigineId() == quoteId; }));
        const qsizetype invoices = f.devis->factures().size();
        QVERIFY(!form->offersConversion());
        form->setStatus(QStringLiteral("accepté")); // one tap on "Accepté"
        QVERIFY(!form->offersConversion());
        ActionSpies spies(*form);
        // One conversion has already been sent in the "converted meanwhile" row, so the count is
        // compared with this starting value and not with 0.
        const int conversions = f.peer.countOf(QStringLiteral("devis.to_facture"));
        // Called directly, as if the button were still there: the action must refuse by itself.
        // Actions still enabled right afterwards show that nothing was started.
        form->convertToFacture(30);
        QVERIFY(form->actionsEnabled());

        const Json saved = f.saveAndWait(*form, QStringLiteral("devis.update"));
        // The chip says "accepté", yet the request has no status member, so the stored status
        // stands: still "facturé" in the third row, although the form was opened on "envoyé".
        QVERIFY(saved.is_object() && !saved.contains("status"));
        QCOMPARE(f.peer.countOf(QStringLiteral("devis.to_facture")), conversions);
        QCOMPARE(spies.closes.count(), 0);
        QCOMPARE(f.devis->factures().size(), invoices);
        QCOMPARE(f.stored([&](const DevisDocument& d) { return d.id() == quoteId; })->status(),
                 storedStatus);
    }

    // The conversion converts the quote the form holds, whatever the save's
    // reply says; a save answered without the document fails it, so that
    // nothing is converted, above all not the id "".
    void theConversionConvertsTheQuoteTheFormHolds_data()
    {
        QTest::addColumn<QByteArray>("updateResult");
        QTest::addColumn<bool>("converted");
        QTest::newRow("no document") << QByteArray("null") << false;
        QTest::newRow("a document without its id") << QByteArray("{'numero':'D-1'}") << false;
        // The reply names doc_999, but devis.to_facture must still carry the id of the quote that
        // was opened.
        QTest::newRow("another document") << QByteArray("{'id':'doc_999'}") << true;
    }

    void theConversionConvertsTheQuoteTheFormHolds()
    {
        QFETCH(QByteArray, updateResult);
        QFETCH(bool, converted);
        FormFixture f;
        QVERIFY(f.ready);
        const QString quoteId = f.firstId("devis", "envoyé");
        auto form = f.open(quoteId);
        QVERIFY(form && form->offersConversion());
        ActionSpies spies(*form);
        // Replaces the daemon's own reply to the save that convertToFacture() makes first.
        f.answerWith(QStringLiteral("devis.update"), parse(updateResult.constData()));
        form->convertToFacture(30);
        // Both outcomes end by enabling the actions again, whereas the signals differ, so this is
        // the condition that serves every row. It cannot hold too early, because the call itself
        // disables them.
        QVERIFY(QTest::qWaitFor([&] { return form->actionsEnabled(); }));
        if (!converted) {
            QCOMPARE(spies.lastMessage(), QStringLiteral("Réponse du daemon sans document"));
            QCOMPARE(f.peer.countOf(QStringLiteral("devis.to_facture")), 0);
            QCOMPARE(spies.closes.count(), 0);
            return;
        }
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("devis.to_facture"))->at("params"),
                      Json({{"id", toStd(quoteId)}, {"echeance_jours", 30}}));
        // The close request is awaited separately, since the actions may be enabled before it is
        // emitted.
        QVERIFY(QTest::qWaitFor([&] { return spies.closes.count() == 1; }));
    }

    // --- e-mail ---

    void anEmailCarriesTheDaemonsPdfAndTheFormsContent()
    {
        FormFixture f;
        QVERIFY(f.ready);
        // Keeps the link recorded in state->asked instead of opening it on the desktop.
        InstalledLauncher launcher;
        f.answerWith(QStringLiteral("pdf.generate"), Json{{"pdf_b64", toStd(kPdfB64)}});
        const DevisDocument quote = *f.stored([](const DevisDocument& d) {
            return d.typeDoc() == QLatin1String("devis") && d.clientNom() == u"Martin Dupont";
        });
        auto form = f.open(quote.id());
        QVERIFY(form && form->offersEmail());
        ActionSpies spies(*form);
        // Not saved: the e-mail shows it all the same.
        form->setObjet(QStringLiteral("Salle de bain"));
        // The price is entered as text, as typed in the field, and must come out as the number 400
        // in the document below.
        form->lignes()->setPrixUnitaireHt(0, QStringLiteral("400"));
        const int from = f.peer.frames().size();
        form->sendByEmail();
        // True as soon as the call returns, and false again by the time the draft is announced.
        QVERIFY(form->sending());
        QVERIFY(spies.drafts.wait());
        QVERIFY(!form->sending());

        // The document as the form shows it, unsaved edits included. It serves as reference for
        // both the PDF request and the e-mail body, so the two cannot disagree.
        const DevisDocument shown = form->_buildPreviewDoc();
        QCOMPARE(shown.objet(), QStringLiteral("Salle de bain"));
        QCOMPARE(shown.lignes().first().prixUnitaireHt(), 400.0);
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("pdf.generate"), from)->at("params"),
                      shown.toJson());
        Json draft = Json::object();
        draft["to"] = "martin.dupont@orange.fr";
        draft["subject"] = toStd("Devis n° " + quote.numero() + " - Salle de bain");
        // An empty profile matches a fixture built without one; the body is then signed
        // "L'équipe".
        draft["body"] = toStd(DevisEmail::_buildEmailBody(shown, ProfileData()));
        draft["pdf_b64"] = toStd(kPdfB64);
        draft["pdf_filename"] = toStd(quote.numero() + ".pdf");
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("devis.create_draft"), from)->at("params"),
                      draft);
        QCOMPARE(spies.drafts.first().at(0).toString(),
                 QStringLiteral("Brouillon créé pour martin.dupont@orange.fr : vérifiez Gmail "
                                "avant d'envoyer."));
        // The stored document is not changed.
        QCOMPARE(f.stored([&](const DevisDocument& d) { return d.id() == quote.id(); })->objet(),
                 quote.objet());

        // The link comes from the daemon's reply and travels in the signal; the form opens it only
        // on this call.
        form->openDraft(spies.drafts.first().at(1).toString());
        QCOMPARE(launcher.state->asked,
                 QStringList{"external https://mail.google.com/mail/u/0/#drafts?compose=draft-1"});
    }

    void onlyAnHttpsDraftLinkOpens_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://mail.example.org/d/1"
                               << "https://mail.example.org/d/1";
        // A link that is not https is not simply dropped: Gmail's drafts page opens in its place,
        // where the draft can still be found.
        QTest::newRow("http") << "http://mail.example.org/d/1"
                              << "https://mail.google.com/mail/u/0/#drafts";
        QTest::newRow("a file") << "file:///etc/passwd"
                                << "https://mail.google.com/mail/u/0/#drafts";
        QTest::newRow("a script") << "javascript:alert(1)"
                                  << "https://mail.google.com/mail/u/0/#drafts";
    }

    // No e-mail is needed: openDraft() judges the link it is given, so an empty new form will do.
    void onlyAnHttpsDraftLinkOpens()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        InstalledLauncher launcher;
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(QStringLiteral("new"));
        form->openDraft(link);
        QCOMPARE(launcher.state->asked, QStringList{"external " + opened});
    }

    void aFailedEmailSaysWhy_data()
    {
        // Names the branch of the test that prepares the failure.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no PDF in the reply")
            << "nopdf"
            << "Erreur : Exception: Le Daemon n'a pas renvoyé le PDF en Base64.";
        // Text that does not decode counts as no PDF at all, hence the same message as the row
        // above.
        QTest::newRow("a PDF that is no base64")
            << "badpdf"
            << "Erreur : Exception: Le Daemon n'a pas renvoyé le PDF en Base64.";
        QTest::newRow("the daemon refuses the PDF")
            << "pdferror" << QString("Erreur : Exception: ") + DevisMailbox::kNoPdf;
        QTest::newRow("the draft times out")
            << "drafttimeout"
            << "Erreur : TimeoutException: Timeout sur devis.create_draft après 60s";
        QTest::newRow("link down") << "offline"
                                   << "Erreur : Exception: Daemon non connecté";
        // The only row without the "Erreur :" prefix: it asks the user to complete the form, and
        // nothing was attempted.
        QTest::newRow("no recipient") << "norecipient"
                                      << "Aucun email client. Ajoutez-en un avant d'envoyer.";
    }

    void aFailedEmailSaysWhy()
    {
        QFETCH(QString, script);
        QFETCH(QString, shown);
        FormFixture f;
        QVERIFY(f.ready);
        auto form = f.open(f.firstId("devis", "envoyé"));
        ActionSpies spies(*form);
        const QString pdf = QStringLiteral("pdf.generate");
        // Optional, so that only the timeout row shortens the waits, and declared here so that
        // they stay short until the test ends. The message still speaks of 60s, far longer than
        // the 5 s qWaitFor allows by default.
        std::optional<ShortReadinessWaits> shortWaits;
        if (script == QLatin1String("nopdf"))
            f.answerWith(pdf, Json::object());
        else if (script == QLatin1String("badpdf"))
            f.answerWith(pdf, Json{{"pdf_b64", "%%% pas du base64 %%%"}});
        else if (script == QLatin1String("drafttimeout")) {
            f.answerWith(pdf, Json{{"pdf_b64", toStd(kPdfB64)}});
            f.peer.replyNever(QStringLiteral("devis.create_draft"));
            shortWaits.emplace();
        } else if (script == QLatin1String("offline")) {
            f.peer.closeClients();
            QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        } else if (script == QLatin1String("norecipient"))
            form->setClientEmail(QStringLiteral("   "));
        // Taken after the setup, so that the missing recipient can be shown to send nothing: the
        // count must not move.
        const int from = f.peer.frames().size();
        form->sendByEmail();
        // Not wait(): a missing recipient can be reported before sendByEmail() returns.
        QVERIFY(QTest::qWaitFor([&] { return !spies.messages.isEmpty(); }));
        QCOMPARE(spies.lastMessage(), shown);
        QVERIFY(!form->sending());
        QCOMPARE(spies.drafts.count(), 0);
        if (script == QLatin1String("norecipient"))
            QCOMPARE(f.peer.frames().size(), from);
    }

    void anIssuedDocumentIsMailedAsStored()
    {
        FormFixture f;
        QVERIFY(f.ready);
        const DevisDocument invoice = *f.stored(isParcInvoice);
        auto form = f.open(invoice.id());
        QVERIFY(form && form->isLocked());
        form->setNotes(QStringLiteral("Note pas encore enregistrée"));
        form->setStatus(QStringLiteral("payée"));
        // The document is locked, so neither the pending note nor the new status may reach what is
        // shown or mailed. Both accessors must return the stored invoice, compared as a whole.
        QCOMPARE(form->_buildPreviewDoc(), invoice);
        QCOMPARE(form->previewDocument().value<DevisDocument>(), invoice);
    }

    void aNumberWithSeparatorsNamesASafeAttachment()
    {
        FormFixture f;
        QVERIFY(f.ready);
        f.answerWith(QStringLiteral("pdf.generate"), Json{{"pdf_b64", toStd(kPdfB64)}});
        // The odd number lives only in the scripted devis.get reply, under the real invoice's id,
        // so the form loads it while the stored invoice keeps its own.
        Json odd = f.stored(isParcInvoice)->toJson();
        odd["numero"] = "FAC/2026\\..:12";
        f.answerWith(QStringLiteral("devis.get"), odd);
        auto form = f.open(JsonUtil::textOr(odd, "id"));
        ActionSpies spies(*form);
        const int from = f.peer.frames().size();
        form->sendByEmail();
        QVERIFY(spies.drafts.wait());
        const Json params =
            f.peer.frameOf(QStringLiteral("devis.create_draft"), from)->at("params");
        QCOMPARE(JsonUtil::textOr(params, "pdf_filename"),
                 PdfService::pdfFileName(QStringLiteral("FAC/2026\\..:12")));
        // Comparing with pdfFileName() shows only that both sides use the same rule; this checks
        // that the rule does remove the slash.
        QVERIFY(!JsonUtil::textOr(params, "pdf_filename").contains(QLatin1Char('/')));
    }

    // --- the contact a save sends ---

    void unlinkingOrRelinkingTheStoredContactIsSaved_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("sent"); // the "contact_id" member sent
        QTest::newRow("unchanged") << "" << QByteArray("'ct_1'");
        QTest::newRow("unlinked") << "unlink" << QByteArray("null");
        QTest::newRow("another") << "relink" << QByteArray("'ct_4'");
        // A contact that could not be loaded is not one the user removed, so the save must repeat
        // the stored id instead of sending null.
        QTest::newRow("not fetched: still the stored one") << "unfetched" << QByteArray("'ct_1'");
    }

    void unlinkingOrRelinkingTheStoredContactIsSaved()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, sent);
        FormFixture f;
        QVERIFY(f.ready);
        // Has to be scripted before the form opens, because opening is what fetches the contact.
        if (change == QLatin1String("unfetched"))
            f.failWith(QStringLiteral("crm.get"), QStringLiteral("Contact introuvable"));
        const QString id = f.stored([](const DevisDocument& d) {
                                return d.clientNom() == u"Martin Dupont";
                            })->id();
        auto form = f.open(id);
        QCOMPARE(form->hasContact(), change != QLatin1String("unfetched"));
        // The contact at index 3 is the fourth sample, ct_4. The two remaining rows change
        // nothing.
        if (change == QLatin1String("unlink"))
            form->unlinkContact();
        else if (change == QLatin1String("relink"))
            form->linkContact(f.crm->contacts().at(3));
        const Json params = f.saveAndWait(*form, QStringLiteral("devis.update"));
        // at() throws when the member is missing, so unlinking must send an explicit null; leaving
        // contact_id out would not pass.
        QCOMPARE_JSON(params.at("contact_id"), quotedJson(sent.constData()));
        const DevisDocument* stored =
            f.stored([&](const DevisDocument& d) { return d.id() == id; });
        QCOMPARE(stored->contactId().value_or(QStringLiteral("none")),
                 change == QLatin1String("unlink")   ? QStringLiteral("none")
                 : change == QLatin1String("relink") ? QStringLiteral("ct_4")
                                                     : QStringLiteral("ct_1"));
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below it; without it
// the meta-object is undefined at link time.
QUORVAL_TEST_MAIN(TestDevisActions)
#include "test_devis_actions.moc"
