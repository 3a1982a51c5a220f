/*
 * Answers two requests about a document's PDF and its e-mail. install routes both method names to
 * handle, which refuses PDF generation and, for a draft, checks the fields in turn before it
 * appends anything to m_drafts, so a refused request leaves the list as it was.
 */
#include "devis_mailbox.h"

#include "support/daemon_peer.h"

#include <QByteArray>

void DevisMailbox::install(DaemonPeer& peer)
{
    installStore(
        peer, {"pdf.generate", "devis.create_draft"},
        [this](const QString& method, const Json& params) { return handle(method, params); });
}

StoreOutcome DevisMailbox::handle(const QString& method, const Json& params)
{
    if (method == QLatin1String("pdf.generate"))
        return {Json::object(), QString::fromUtf8(kNoPdf)};
    if (method != QLatin1String("devis.create_draft"))
        return {Json::object(), QStringLiteral("Méthode inconnue")};
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};

    // The address test looks only for an '@'; a missing "to" gets the same error.
    const std::optional<std::string> to = textParam(params, "to");
    if (!to || to->find('@') == std::string::npos)
        return {Json::object(), QStringLiteral("Destinataire invalide")};
    const std::optional<std::string> subject = textParam(params, "subject");
    const std::optional<std::string> body = textParam(params, "body");
    if (!subject || !body)
        return {Json::object(), QStringLiteral("Objet et corps du message attendus")};

    Json draft{{"to", *to}, {"subject", *subject}, {"body", *body}};
    // The attachment is optional (reminders come without one).
    if (const std::optional<std::string> pdf = textParam(params, "pdf_b64")) {
        // Decoding stops at the first invalid character instead of skipping it, so a damaged
        // attachment is refused whole.
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromStdString(*pdf), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return {Json::object(), QStringLiteral("Pièce jointe illisible (base64)")};
        draft["pdf_filename"] = textParam(params, "pdf_filename").value_or("document.pdf");
        // The draft records the decoded size, not the content.
        draft["pdf_bytes"] = decoded.decoded.size();
    }
    // Ids follow the list's length, read before the append: the first draft is "draft-1".
    const std::string id = "draft-" + std::to_string(m_drafts.size() + 1);
    m_drafts.push_back(draft);
    return {Json{{"draft_id", id},
                 {"draft_link", "https://mail.google.com/mail/u/0/#drafts?compose=" + id}},
            {}};
}
