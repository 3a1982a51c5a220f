#pragma once
// The development daemon's stand-ins for what the real daemon does with a
// document's PDF: "pdf.generate" always fails (this daemon writes no PDF with
// electronic-invoice data, so the application shows its own local layout),
// and "devis.create_draft" keeps the draft in memory and answers with an
// https link to the drafts of the web mail, as a connected mailbox would.

#include "core/json.h"
#include "store_handlers.h"

#include <QString>

class DaemonPeer;

class DevisMailbox {
public:
    static constexpr const char* kNoPdf =
        "Génération PDF Factur-X indisponible sur le daemon de développement";

    StoreOutcome handle(const QString& method, const Json& params);
    // Answers both methods on `peer`; the mailbox must outlive the peer's use.
    void install(DaemonPeer& peer);

    // The drafts made so far: {to, subject, body, pdf_filename, pdf_bytes}.
    const Json& drafts() const { return m_drafts; }

private:
    Json m_drafts = Json::array();
};
