// DevisForm's actions: saving (with the cash-flow offer of a newly paid
// invoice), the payment, the conversion of a quote, the e-mail with the
// daemon's PDF, and the document the preview and the PDF page show.

#include "devis_form.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/platform/link_policy.h"
#include "core/platform/url_launcher.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/profile_provider.h"
#include "core/models/reply_shape.h"
#include "core/providers/tresorerie_provider.h"
#include "core/request_error.h"
#include "core/services/devis_email.h"
#include "core/services/formats.h"
#include "core/services/pdf_service.h"

#include <QByteArray>

namespace {

// Exact status text: compared with the document's status and handed to setStatus(), so accent and
// case must match what the documents carry.
const QString kPaid = QStringLiteral("payée");
const QString kGmailDrafts = QStringLiteral("https://mail.google.com/mail/u/0/#drafts");

// "result"."pdf_b64" of a "pdf.generate" reply, which the e-mail needs: a
// base64 text, anything else fails the e-mail.
QString daemonPdfBase64(const Json& reply)
{
    // The text is decoded only to check it; the caller gets the original base64 back.
    // fromRawData() wraps the string's bytes without copying them, which holds because the reply
    // outlives this call. The abort flag matters: without it Qt skips illegal characters and a
    // damaged text would pass. An empty text decodes without error, hence the separate test for
    // emptiness.
    const Json& result = ReplyShape::result(reply);
    const auto it = result.is_object() ? result.find("pdf_b64") : result.end();
    if (it != result.end() && it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(text.data(), qsizetype(text.size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && !decoded.decoded.isEmpty())
            return fromStd(text);
    }
    throw RequestError::general(QStringLiteral("Le Daemon n'a pas renvoyé le PDF en Base64."));
}

} // namespace

// --- what the actions offer ---

bool DevisForm::offersPreview() const
{
    return m_doc.has_value() && !m_loading;
}

bool DevisForm::offersEmail() const
{
    // Looks at the stored client address, while _sendByEmail() takes the one the form shows and
    // tests it again.
    return offersPreview() && !m_doc->clientEmail().isEmpty();
}

bool DevisForm::offersConversion() const
{
    // The stored quote and the invoices known decide, never the status chip.
    return offersPreview() && m_doc->canBecomeInvoice(invoicedQuotes());
}

bool DevisForm::offersPayment() const
{
    // The status tested is the stored one: an invoice merely switched to "payée" in the form, not
    // yet saved, still offers the payment.
    return offersPreview() && effectiveTypeDoc() == QLatin1String("facture") &&
           m_doc->status() != kPaid && m_doc->status() != QStringLiteral("annulée");
}

// --- saving ---

void DevisForm::save()
{
    if (!canSave() || !m_devis)
        return;
    _save();
}

// Updates the document when the form holds one, creates it otherwise. It uses m_devis unchecked,
// so callers test it first, as save() and convertToFacture() do. The id and the fields are locals
// of the coroutine, so they stay alive and unchanged during the request even if the form is edited
// meanwhile.
QCoro::Task<std::optional<DevisDocument>> DevisForm::_store()
{
    const Json fields = saveFields();
    if (m_doc) {
        const QString id = m_doc->id();
        co_return co_await m_devis->updateDocument(id, fields);
    }
    co_return co_await m_devis->createDocument(fields);
}

// Shows the reason the documents' holder kept for its last failure; used after a failed save and
// after a failed conversion. Without a holder or a text, no message goes out.
void DevisForm::_reportSaveFailure()
{
    // Offline the holder keeps "Daemon non connecté" too, so a failure never
    // shows a stale text.
    const QString why = m_devis ? m_devis->error().value_or(QString()) : QString();
    if (!why.isEmpty())
        Q_EMIT message(why, QStringLiteral("error"));
}

QCoro::Task<> DevisForm::_save()
{
    // The form may be closed while a request runs. Each resumption tests this pointer before it
    // touches a member.
    QPointer<DevisForm> self(this);
    m_saving = true;
    Q_EMIT changed();

    // Taken before the store, since m_doc may hold the new status once the coroutine resumes. Only
    // the passage to paid counts: an invoice already "payée" and saved again brings no offer,
    // while a new invoice stored directly as "payée" does, because without m_doc this is false.
    const bool wasPaid = m_doc && m_doc->status() == kPaid;
    const bool isInvoice = effectiveTypeDoc() == QLatin1String("facture");
    const std::optional<DevisDocument> stored = co_await _store();
    if (!self)
        co_return;
    if (!stored) {
        m_saving = false;
        Q_EMIT changed();
        _reportSaveFailure();
        co_return;
    }
    // The save stays under way through the offer and the booking, so that
    // nothing books the payment a second time.
    if (isInvoice && stored->status() == kPaid && !wasPaid) {
        co_await _offerTresorerieEntry(*stored);
        if (!self)
            co_return;
    }
    m_saving = false;
    Q_EMIT changed();
    Q_EMIT saved(QVariant::fromValue(*stored));
}

// --- payment ---

void DevisForm::markPaid()
{
    // Refused while a save runs, so a double click cannot start a second save with its own
    // treasury offer.
    if (m_saving || !offersPayment())
        return;
    setStatus(kPaid);
    save();
}

// Uses the same PdfService::amountDue() as tresorerieEntryFields(), so the amount in the question
// is the amount booked. The client's name is added only when there is one.
QString DevisForm::tresorerieOfferText(const DevisDocument& invoice, const ProfileData& profile)
{
    QString text = QStringLiteral("Paiement de ") +
                   Formats::fixed(PdfService::amountDue(invoice, profile), 2) +
                   QStringLiteral(" € reçu pour ") + invoice.numero();
    if (!invoice.clientNom().isEmpty())
        text += QStringLiteral(" - ") + invoice.clientNom();
    return text + QStringLiteral(".\n\nCréer une entrée dans la trésorerie ?");
}

Json DevisForm::tresorerieEntryFields(const DevisDocument& invoice, const ProfileData& profile,
                                      qint64 nowUnix)
{
    // For invoice "F-12" of "Client A" the label reads "Paiement F-12 · Client A"; without a
    // client name it stops after the number.
    QString libelle = QStringLiteral("Paiement ") + invoice.numero();
    if (!invoice.clientNom().isEmpty())
        libelle += QStringLiteral(" · ") + invoice.clientNom();
    Json fields = Json::object();
    fields["type_flux"] = "entree";
    fields["montant"] = PdfService::amountDue(invoice, profile);
    fields["libelle"] = toStd(libelle);
    fields["categorie"] = "prestation";
    fields["date_unix"] = nowUnix;
    fields["notes"] =
        toStd(QStringLiteral("Créé automatiquement depuis la facture ") + invoice.numero());
    return fields;
}

// Asks through a signal, waits for answerTresorerieOffer(), then books the entry if the answer is
// yes. The invoice is taken by value because the coroutine needs it long after the call, for as
// long as the user hesitates.
QCoro::Task<> DevisForm::_offerTresorerieEntry(DevisDocument invoice)
{
    QPointer<DevisForm> self(this);
    const ProfileData profile = m_profile ? m_profile->profile() : ProfileData();
    // One offer is open at a time: an older one still waiting is answered with no, so its
    // coroutine ends without booking instead of waiting forever.
    if (m_offerAnswer)
        m_offerAnswer->complete(false);
    Completion<bool> answer;
    // Stored before the signal goes out, so that a receiver answering at once finds an offer to
    // complete.
    m_offerAnswer = answer;
    Q_EMIT tresorerieOfferRequested(tresorerieOfferText(invoice, profile));
    const bool accepted = co_await answer.wait();
    // The order counts: m_tresorerie belongs to the form and may be read only once self is known
    // to be alive.
    if (!self || !accepted || !m_tresorerie)
        co_return;
    // The clock is read after the answer, so the entry carries the moment of acceptance and not
    // that of the question.
    const Json fields = tresorerieEntryFields(invoice, profile, Clock::now().toSecsSinceEpoch());
    // Its failure stays with the ledger's holder; the editor closes either way.
    co_await m_tresorerie->addEntry(fields);
}

void DevisForm::answerTresorerieOffer(bool accepted)
{
    // The member is emptied before the waiting coroutine is completed. A second answer, or one
    // without an offer, does nothing.
    if (auto answer = std::exchange(m_offerAnswer, std::nullopt))
        answer->complete(accepted);
}

// --- conversion ---

void DevisForm::convertToFacture(int echeanceJours)
{
    // A due delay of zero or fewer days is refused silently, as is a call during a save; invalid
    // numbers get a message, since the user can correct them.
    if (m_saving || !offersConversion() || !m_devis || echeanceJours <= 0)
        return;
    if (!canSave()) {
        Q_EMIT message(QStringLiteral("Corrigez les nombres invalides avant de convertir."),
                       QStringLiteral("error"));
        return;
    }
    _toFacture(echeanceJours);
}

QCoro::Task<> DevisForm::_toFacture(int days)
{
    QPointer<DevisForm> self(this);
    m_saving = true;
    Q_EMIT changed();
    // What the form shows is what becomes the invoice: saved first.
    const std::optional<DevisDocument> stored = co_await _store();
    if (!self)
        co_return;
    std::optional<DevisDocument> invoice;
    // A failed save leaves the invoice empty and skips the conversion, so a quote is not converted
    // with contents the user no longer sees. Both failures then end in the same report below.
    if (stored && m_devis && m_doc) {
        // The quote this form holds, whatever the save's reply carried.
        const QString id = m_doc->id();
        invoice = co_await m_devis->convertToFacture(id, days);
        if (!self)
            co_return;
    }
    m_saving = false;
    Q_EMIT changed();
    if (!invoice) {
        _reportSaveFailure();
        co_return;
    }
    Q_EMIT closeRequested(QStringLiteral("Facture ") + invoice->numero() +
                          QStringLiteral(" créée"));
}

// --- e-mail ---

DevisDocument DevisForm::_buildPreviewDoc() const
{
    // Without a stored document there is nothing to copy from, so an empty one is returned;
    // previewDocument() and the e-mail check m_doc before they get here.
    if (!m_doc)
        return {};
    // An issued document is what was sent: its PDF and e-mail never show
    // edits that its save would not keep.
    if (isLocked())
        return *m_doc;
    DevisDocument::Changes changes;
    changes.objet = m_objet;
    changes.clientNom = m_clientNom;
    changes.clientEmail = m_clientEmail;
    changes.clientAdresse = m_clientAdresse;
    changes.clientSiret = m_clientSiret;
    changes.notes = m_notes;
    changes.status = m_status;
    changes.dateUnix = m_dateUnix;
    changes.validiteJours = m_validiteJours;
    changes.tauxTvaDefaut = m_tauxTvaDefaut;
    changes.echeanceUnix = echeanceUnix();
    changes.lignes = m_lignes.toLignes();
    return m_doc->copyWith(changes);
}

QVariant DevisForm::previewDocument() const
{
    // Reaches QML as null, which a binding can test, rather than as an empty document.
    if (!m_doc)
        return QVariant::fromValue(nullptr);
    return QVariant::fromValue(_buildPreviewDoc());
}

void DevisForm::sendByEmail()
{
    // Asks for offersPreview() and not offersEmail(): an address typed but not yet saved is
    // enough, and a missing one gets an explanation instead of silence.
    if (m_saving || m_sending || !offersPreview())
        return;
    _sendByEmail();
}

QCoro::Task<> DevisForm::_sendByEmail()
{
    QPointer<DevisForm> self(this);
    // One snapshot serves the PDF, the subject, the body and the file name, so edits made while
    // the daemon works cannot make them disagree.
    const DevisDocument document = _buildPreviewDoc();
    const QString to = document.clientEmail().trimmed();
    // This exit comes before m_sending is set, so there is no flag to take back.
    if (to.isEmpty()) {
        Q_EMIT message(QStringLiteral("Aucun email client. Ajoutez-en un avant d'envoyer."),
                       QString());
        co_return;
    }
    const ProfileData profile = m_profile ? m_profile->profile() : ProfileData();
    QPointer<DaemonProvider> daemon = m_daemon;
    m_sending = true;
    Q_EMIT changed();
    try {
        // Thrown rather than reported here, so that a missing daemon takes the same path as a
        // failed request: the catch resets the flag and shows the text.
        if (!daemon)
            throw RequestError::general(QStringLiteral("Daemon non connecté"));
        const Json pdfReply =
            co_await daemon->sendMcpRequest(QStringLiteral("pdf.generate"), document.toJson());
        const QString pdf = daemonPdfBase64(pdfReply);
        if (!self || !daemon)
            co_return;
        Json params = Json::object();
        params["to"] = toStd(to);
        params["subject"] = toStd(DevisEmail::subject(document));
        params["body"] = toStd(DevisEmail::_buildEmailBody(document, profile));
        params["pdf_b64"] = toStd(pdf);
        params["pdf_filename"] = toStd(PdfService::pdfFileName(document.numero()));
        const Json reply =
            co_await daemon->sendMcpRequest(QStringLiteral("devis.create_draft"), params);
        if (!self)
            co_return;
        m_sending = false;
        Q_EMIT changed();
        const Json& result = ReplyShape::result(reply);
        const auto link = result.is_object() ? result.find("draft_link") : result.end();
        if (link != result.end() && link->is_string())
            Q_EMIT draftCreated(QStringLiteral("Brouillon créé pour ") + to +
                                    QStringLiteral(" : vérifiez Gmail avant d'envoyer."),
                                fromStd(link->get<std::string>()));
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        m_sending = false;
        Q_EMIT changed();
        Q_EMIT message(QStringLiteral("Erreur : ") + RequestError::textOf(e),
                       QStringLiteral("error"));
    }
}

void DevisForm::openDraft(const QString& link)
{
    // The address comes from the daemon: only a web page over https opens.
    QString target = link;
    if (!LinkPolicy::isSecureWebAddress(target)) {
        Log::line(u"DevisForm", QStringLiteral("Lien de brouillon refusé (https seulement)"));
        // A refused link still leads the user to the drafts folder, where the draft can be found
        // by hand.
        target = kGmailDrafts;
    }
    // Strict parsing makes a malformed address invalid instead of letting QUrl repair it into
    // something other than what was checked.
    UrlLauncher::instance().launch(QUrl(target, QUrl::StrictMode),
                                   UrlLauncher::Mode::externalApplication);
}
