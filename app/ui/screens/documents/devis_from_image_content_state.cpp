/*
 * Turns a picked image or PDF into a generated document. Picking remembers a name and a path;
 * generating reads the file, uploads it to the sandbox as base64, then asks the daemon to work on
 * that uploaded name. The reply leaves either a result file name, which can then be opened, or an
 * error text. Two flags tell the upload from the generation, and changed() follows each step. The
 * work runs in coroutines that can outlive this object, so they check a QPointer before touching
 * members.
 */
#include "devis_from_image_content_state.h"

#include "core/log.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/picked_file.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/sandbox_provider.h"
#include "core/request_error.h"

#include <QFileInfo>
#include <QPointer>

namespace {

const QString kOffline = QStringLiteral("Daemon non connecté.");
const QString kUnknownFailure = QStringLiteral("Erreur inconnue lors de la génération.");

// The value is what the daemon receives as "doc_type". Only the label is decoded as UTF-8; value
// and icon are read as Latin-1 and should stay ASCII.
struct DocType {
    const char* value;
    const char* label;
    const char* icon;
};
constexpr DocType kDocTypes[] = {{"auto", "Automatique", "auto_awesome"},
                                 {"devis", "Devis", "request_quote"},
                                 {"facture", "Facture", "receipt_long"},
                                 {"bon_de_commande", "Bon de commande", "shopping_cart"}};

// The file's bytes, read at most up to the limit; throws RequestError with
// the reason otherwise.
QByteArray readPicture(const QString& path)
{
    PickedFile picked = PickedFile::read(path, DevisFromImageContentState::kMaxImageBytes);
    switch (picked.status) {
    case PickedFile::Status::ok:
        break;
    case PickedFile::Status::unreadable:
        throw RequestError::general(QStringLiteral("Lecture impossible : ") + picked.error);
    case PickedFile::Status::tooLarge:
        // The limit is written out in the text, so a change of kMaxImageBytes has to be made here
        // as well.
        throw RequestError::general(QStringLiteral("Fichier trop volumineux (max 10 Mo)."));
    case PickedFile::Status::empty:
        throw RequestError::general(QStringLiteral("Le fichier est vide."));
    }
    // A member of a local is not moved implicitly on return; without std::move the whole picture
    // would be copied.
    return std::move(picked.bytes);
}

// "result"."filename" of the reply, or the failure's text to show.
std::optional<QString> filenameOf(const Json& reply, QString& failure)
{
    // A usable file name wins over an error. The failure text is set only when nothing is
    // returned: {"error":{"message":"x"}} gives "x", while an empty file name without an error
    // gives the general text.
    if (reply.is_object()) {
        const auto result = reply.find("result");
        if (result != reply.end() && result->is_object()) {
            const auto name = result->find("filename");
            // A name the screen could neither show nor open is none.
            if (name != result->end() && name->is_string() &&
                !name->get_ref<const std::string&>().empty())
                return fromStd(name->get<std::string>());
        }
        const auto error = reply.find("error");
        if (error != reply.end() && error->is_object()) {
            const auto message = error->find("message");
            if (message != error->end() && message->is_string()) {
                failure = fromStd(message->get<std::string>());
                return std::nullopt;
            }
        }
    }
    failure = kUnknownFailure;
    return std::nullopt;
}

} // namespace

const QStringList& DevisFromImageContentState::imageExtensions()
{
    static const QStringList extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"),
                                        QStringLiteral("png"),  QStringLiteral("bmp"),
                                        QStringLiteral("gif"),  QStringLiteral("webp"),
                                        QStringLiteral("heic"), QStringLiteral("pdf")};
    return extensions;
}

QVariantList DevisFromImageContentState::docTypes()
{
    QVariantList out;
    for (const DocType& t : kDocTypes)
        out << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(t.value)},
                           {QStringLiteral("label"), QString::fromUtf8(t.label)},
                           {QStringLiteral("icon"), QString::fromLatin1(t.icon)}};
    return out;
}

void DevisFromImageContentState::setDocType(const QString& type)
{
    if (busy() || type == m_docType)
        return;
    // Only a value from the table is accepted; any other leaves the current type in place without
    // a signal.
    for (const DocType& t : kDocTypes) {
        if (type == QLatin1String(t.value)) {
            m_docType = type;
            Q_EMIT changed();
            return;
        }
    }
}

void DevisFromImageContentState::pickImage()
{
    _pickImage();
}

void DevisFromImageContentState::generate(const QString& outputName)
{
    _generate(outputName);
}

void DevisFromImageContentState::openResult()
{
    if (m_resultFilename)
        _openFile(*m_resultFilename);
}

void DevisFromImageContentState::newDocument()
{
    // The chosen document type is kept for the next document.
    m_resultFilename.reset();
    m_picked.reset();
    Q_EMIT changed();
}

QCoro::Task<> DevisFromImageContentState::_pickImage()
{
    if (busy())
        co_return;
    QPointer<DevisFromImageContentState> self(this);
    const QStringList paths = co_await FileDialogs::instance().openFiles(
        QStringLiteral("Choisir l'image source"), false, imageExtensions());
    // Tested again after the dialog, since a generation may have started while it was open. self
    // comes first because busy() reads the object.
    if (!self || paths.isEmpty() || busy())
        co_return;
    const QString path = paths.first();
    // The name is what the sandbox and the daemon will see, the path is what is read locally. The
    // file is not opened until the generation, so one deleted in between fails there.
    m_picked = Picked{FileDialogs::plainFileName(QFileInfo(path).fileName()), path};
    m_resultFilename.reset();
    m_error.reset();
    Q_EMIT changed();
}

QCoro::Task<> DevisFromImageContentState::_generate(const QString& outputText)
{
    // Copied before the first suspension: the parameter is a reference, and the caller's string
    // may be gone when the coroutine resumes.
    const QString output = outputText.trimmed();
    if (!m_picked || busy())
        co_return;
    DaemonProvider& daemon = HolderRegistry::instance().daemon();
    if (!daemon.isConnected()) {
        m_error = kOffline;
        Q_EMIT changed();
        co_return;
    }
    QPointer<DevisFromImageContentState> self(this);
    // Copies, so the upload and the request speak of the same file and type even if the members
    // change during the awaits.
    const Picked picked = *m_picked;
    const QString docType = m_docType;
    // Set before the first await, so that the work already shows as under way when control returns
    // to the caller.
    m_uploading = true;
    m_generating = false;
    m_resultFilename.reset();
    m_error.reset();
    Q_EMIT changed();

    std::optional<QString> filename;
    QString failure;
    try {
        const QString content = QString::fromLatin1(readPicture(picked.path).toBase64());
        co_await HolderRegistry::instance().sandbox().uploadFile(
            picked.name, content, QStringLiteral("base64"), kUploadTimeout);
        // If the object is gone, only the display step is skipped. The request still goes out,
        // built from the local copies.
        if (self) {
            m_uploading = false;
            m_generating = true;
            Q_EMIT changed();
        }
        Json params = Json::object();
        // Must be the name used for the upload above, as it is how the daemon finds the picture.
        params["image_filename"] = toStd(picked.name);
        params["doc_type"] = toStd(docType);
        // Left out when blank, rather than sent as an empty name.
        if (!output.isEmpty())
            params["output_filename"] = toStd(output);
        const Json reply = co_await daemon.sendMcpRequest(QStringLiteral("devis.from_image"),
                                                          std::move(params), kGenerateTimeout);
        filename = filenameOf(reply, failure);
    } catch (const std::exception& e) {
        // Covers reading, upload and request alike. The file name stays empty, so the error branch
        // below shows this text.
        failure = RequestError::messageOf(e);
    }
    if (!self)
        co_return;
    if (filename)
        m_resultFilename = *filename;
    else {
        m_error = failure;
        Log::line(u"DevisFromImage",
                  QStringLiteral("Génération impossible : ") + Log::excerpt(failure));
    }
    // Both flags fall on success and on failure, whichever step had been reached; otherwise the
    // screen would stay blocked.
    m_uploading = false;
    m_generating = false;
    Q_EMIT changed();
}

QCoro::Task<> DevisFromImageContentState::_openFile(const QString& fileName)
{
    // The argument refers to the text inside m_resultFilename, which newDocument() can clear while
    // the file is being opened; the copy keeps the name alive.
    const QString name = fileName;
    QPointer<DevisFromImageContentState> self(this);
    try {
        co_await HolderRegistry::instance().sandbox().openFile(name);
    } catch (const std::exception& e) {
        if (self)
            Q_EMIT snackRequested(QStringLiteral("Impossible d'ouvrir : ") +
                                  RequestError::textOf(e));
    }
}
