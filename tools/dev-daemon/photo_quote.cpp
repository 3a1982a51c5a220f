/*
 * Answers "devis.from_image" by writing a generated document into the sandbox. The constructor
 * registers a handler that defers its reply; after the pause it calls generate(), which checks the
 * parameters, builds the document, stores it and announces it. The handler then turns the outcome
 * into an ok or an error reply. The picture only has to exist in the sandbox, as its content is
 * never read.
 */
#include "photo_quote.h"

#include "sample_files.h"
#include "sandbox_records.h"
#include "support/daemon_peer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimer>

namespace {

// The match is exact and case-sensitive; generate() refuses a type that is not listed here.
const QStringList kDocTypes{QStringLiteral("auto"), QStringLiteral("devis"),
                            QStringLiteral("facture"), QStringLiteral("bon_de_commande")};

// "auto" falls through to "Devis", in step with defaultName(), which names such a document
// "devis_…".
QString labelOf(const QString& docType)
{
    if (docType == QLatin1String("facture"))
        return QStringLiteral("Facture");
    if (docType == QLatin1String("bon_de_commande"))
        return QStringLiteral("Bon de commande");
    return QStringLiteral("Devis");
}

} // namespace

PhotoQuote::PhotoQuote(DaemonPeer& peer, SandboxRecords& sandbox, std::chrono::milliseconds pause)
    : m_peer(peer), m_sandbox(sandbox), m_pause(pause)
{
    m_peer.setHandler(QStringLiteral("devis.from_image"),
                      [this](const Json& request) -> std::optional<Json> {
                          // The timer fires after this handler has returned, when the reference to
                          // the request may no longer be valid, so the request is copied and the
                          // copy captured.
                          const Json call = request;
                          // With the peer as context object, Qt drops the pending call if the peer
                          // is destroyed during the pause.
                          QTimer::singleShot(m_pause, &m_peer, [this, call] {
                              const Outcome outcome = generate(call.value("params", Json::object()),
                                                               QDateTime::currentSecsSinceEpoch());
                              if (outcome.error) {
                                  m_peer.answer(call, DaemonPeer::errorReply(call, outcome.error));
                                  return;
                              }
                              Json result = Json::object();
                              result["filename"] = toStd(outcome.filename);
                              m_peer.answer(call, DaemonPeer::okReply(call, result));
                          });
                          return std::nullopt; // answered after the pause
                      });
}

// Only the last extension and any folder are dropped: "auto" with "salon.v2.jpg" gives
// "devis_salon.v2.docx".
QString PhotoQuote::defaultName(const QString& docType, const QString& imageName)
{
    const QString type = docType == QLatin1String("auto") ? QStringLiteral("devis") : docType;
    return type + u'_' + QFileInfo(imageName).completeBaseName() + QStringLiteral(".docx");
}

// All checks come before the first write, so a refused request leaves the sandbox unchanged and
// pushes no event.
PhotoQuote::Outcome PhotoQuote::generate(const Json& params, qint64 now)
{
    const QString image = JsonUtil::textOr(params, "image_filename");
    const QString docType = JsonUtil::textOr(params, "doc_type", QStringLiteral("auto"));
    QString output = JsonUtil::textOr(params, "output_filename").trimmed();
    if (!kDocTypes.contains(docType))
        return {{}, QStringLiteral("Type de document inconnu : %1").arg(docType)};
    const auto& files = m_sandbox.files();
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const SandboxRecords::File& f) { return f.path == image; });
    if (image.isEmpty() || found == files.end())
        return {{}, QStringLiteral("Image introuvable dans le sandbox : %1").arg(image)};
    // A name without the extension gets it added: "plan" becomes "plan.docx", while "Plan.DOCX"
    // stays as it is.
    if (output.isEmpty())
        output = defaultName(docType, image);
    else if (!output.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive))
        output += QStringLiteral(".docx");
    // Checked after the name is completed, so the test covers the exact name to be written,
    // including one derived from the picture.
    if (!SandboxRecords::isPlainName(output))
        return {{}, QStringLiteral("Nom de fichier de sortie invalide : %1").arg(output)};

    const QByteArray document = SampleFiles::docx(
        {labelOf(docType) + QStringLiteral(" reconstitué depuis ") + image,
         QStringLiteral("Document de démonstration écrit par le daemon de développement : "
                        "aucune analyse d'image n'a lieu ici."),
         QStringLiteral("Client : à compléter"),
         QStringLiteral("Désignation — Quantité — Prix unitaire HT — TVA"),
         QStringLiteral("Prestation à reprendre de la photo — 1 — 0,00 € — 20 %"),
         QStringLiteral("Total HT : 0,00 €")});
    // The file is stored before the event goes out, so a client that reacts by reading the sandbox
    // finds it. The reply follows the event, once the caller gets the outcome.
    m_sandbox.put(output, document, now);
    Json payload = Json::object();
    payload["name"] = toStd(output);
    payload["size_bytes"] = document.size();
    payload["last_modified"] = now;
    m_peer.pushEvent(QStringLiteral("sandbox.file_changed"), payload);
    return {output, {}};
}
