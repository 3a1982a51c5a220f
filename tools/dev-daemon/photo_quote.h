#pragma once
// The development daemon's "devis.from_image": instead of reading the
// picture (no analysis runs here), it writes a small stand-in document into
// the development sandbox after a short pause, announces it with a pushed
// "sandbox.file_changed" event, and answers with its name.

#include "core/json.h"

#include <QString>
#include <chrono>
#include <optional>

class DaemonPeer;
class SandboxRecords;

class PhotoQuote {
public:
    // Installs the handler on `peer`; both must outlive it.
    PhotoQuote(DaemonPeer& peer, SandboxRecords& sandbox,
               std::chrono::milliseconds pause = std::chrono::milliseconds(1200));

    // The name of the document written, or the error message; `now` in
    // Unix seconds.
    struct Outcome {
        QString filename;
        std::optional<QString> error;
    };
    Outcome generate(const Json& params, qint64 now);

    // "devis_chantier-durand.docx" for the picture "chantier-durand.jpg".
    static QString defaultName(const QString& docType, const QString& imageName);

private:
    DaemonPeer& m_peer;
    SandboxRecords& m_sandbox;
    std::chrono::milliseconds m_pause;
};
