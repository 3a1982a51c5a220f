/*
 * Runs the page's work as coroutines: loading, printing, sharing and downloading. Loading tries
 * the daemon's PDF, falls back on the local layout, and ends in "ready" or "error"; print() and
 * share() work on the resulting m_pdf and do nothing before "ready". Downloading stands apart: it
 * asks the daemon again and uses neither m_pdf nor the status. The page can be destroyed during
 * any co_await, so each coroutine holds a QPointer to it and tests that before touching members
 * again.
 */
#include "devis_pdf_page_state.h"

#include "core/log.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/print_service.h"
#include "core/platform/url_launcher.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/profile_provider.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"
#include "core/services/logo_service.h"
#include "core/services/pdf_service.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QStringList kPdfExtension{QStringLiteral("pdf")};

// The test ignores case: "a.PDF" is kept as it is, while "a" becomes "a.pdf".
QString withPdfSuffix(const QString& path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
               ? path
               : path + QStringLiteral(".pdf");
}

} // namespace

DevisPdfPageState::DevisPdfPageState(QObject* parent)
    : DevisPdfPageState(HolderRegistry::instance().daemon(), parent)
{
}

DevisPdfPageState::DevisPdfPageState(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(&daemon), m_pages(this)
{
}

DevisPdfPageState::~DevisPdfPageState() = default;

// QML calls this once the initial properties are set. It overwrites the profile, so setInputs() is
// for pages that do not go through here.
void DevisPdfPageState::componentComplete()
{
    m_profile = HolderRegistry::instance().profile().profile();
    try {
        // An unreadable logo is only logged: the page still works without one.
        m_logo = LogoService::getLogo();
    } catch (const std::exception& e) {
        Log::line(u"DevisPdfPage",
                  QStringLiteral("Logo illisible : ") + QString::fromUtf8(e.what()));
    }
}

void DevisPdfPageState::setDocument(const QVariant& document)
{
    // Only an exact DevisDocument is taken. QVariant::value() would turn another type into an
    // empty document, so anything else leaves the current one in place, without a signal.
    if (document.metaType() != QMetaType::fromType<DevisDocument>())
        return;
    m_document = document.value<DevisDocument>();
    Q_EMIT changed();
}

void DevisPdfPageState::setInputs(const DevisDocument& document, const ProfileData& profile,
                                  const std::optional<QByteArray>& logo)
{
    m_document = document;
    m_profile = profile;
    m_logo = logo;
    Q_EMIT changed();
}

QVariant DevisPdfPageState::documentForQml() const
{
    return QVariant::fromValue(m_document);
}

QString DevisPdfPageState::fileName() const
{
    return PdfService::pdfFileName(m_document.numero());
}

void DevisPdfPageState::setStatus(const QString& status, const QString& errorText)
{
    m_status = status;
    m_errorText = errorText;
    Q_EMIT changed();
}

// The two ways of having no PDF matter to the callers: _load() falls back on the local layout for
// both, while _download() stays silent on nullopt and reports an exception.
std::optional<QByteArray> DevisPdfPageState::daemonPdfOf(const Json& reply)
{
    const Json& result = ReplyShape::result(reply);
    if (!result.is_object())
        throw RequestError::general(QStringLiteral("Réponse pdf.generate illisible"));
    const auto it = result.find("pdf_b64");
    if (it == result.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw RequestError::general(QStringLiteral("pdf_b64 n'est pas un texte"));
    const std::string& text = it->get_ref<const std::string&>();
    // fromRawData() does not copy, so `text`, which lives in the reply, must outlast the decoding.
    // Without the abort option Qt would skip invalid characters and return damaged bytes.
    auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw RequestError::general(QStringLiteral("pdf_b64 n'est pas du base64 valide"));
    // Looks at the file signature only; whether the rest can be read is found out when the pages
    // are loaded.
    if (!decoded.decoded.startsWith("%PDF-"))
        throw RequestError::general(QStringLiteral("pdf_b64 ne contient pas un PDF"));
    return std::move(decoded.decoded);
}

// --- showing ---

void DevisPdfPageState::load()
{
    // The flag is never put back, so a call after an error does nothing either.
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    // A QCoro task starts at once and runs on when the returned object is dropped; the same holds
    // for the other tasks started here.
    _load();
}

QCoro::Task<> DevisPdfPageState::_load()
{
    QPointer<DevisPdfPageState> self(this);
    // Copied before the first wait: the inputs can change meanwhile, and the local layout must be
    // of the same document as the request.
    const DevisDocument document = m_document;
    const ProfileData profile = m_profile;
    const std::optional<QByteArray> logo = m_logo;
    setStatus(QStringLiteral("loading"));

    std::optional<QByteArray> pdf;
    try {
        // Thrown inside the try so that a missing daemon takes the same path to the local layout
        // as a failed request.
        if (!m_daemon)
            throw RequestError::general(QStringLiteral("Daemon non connecté"));
        const Json reply =
            co_await m_daemon->sendMcpRequest(QStringLiteral("pdf.generate"), document.toJson());
        pdf = daemonPdfOf(reply);
    } catch (const std::exception& e) {
        Log::line(u"DevisPdfPage", QStringLiteral("Erreur PDF Daemon: ") + RequestError::textOf(e));
    }
    if (!self)
        co_return;
    // Bytes with the right signature can still be unreadable; dropping them here sends the page to
    // the local layout.
    if (pdf && !m_pages.load(*pdf)) {
        Log::line(u"DevisPdfPage", QStringLiteral("Erreur PDF Daemon: PDF illisible"));
        pdf.reset();
    }
    // Also tells the code below whether m_pages is already filled: the daemon's PDF was loaded
    // just above, the local one still has to be.
    m_fromDaemon = pdf.has_value();
    if (!pdf) {
        try {
            pdf = co_await PdfService::generateDevisPdf(document, profile, logo);
        } catch (const std::exception& e) {
            if (self)
                setStatus(QStringLiteral("error"), RequestError::messageOf(e));
            co_return;
        }
        if (!self)
            co_return;
    }
    m_pdf = *pdf;
    if (!m_fromDaemon && !m_pages.load(m_pdf)) {
        setStatus(QStringLiteral("error"), QStringLiteral("Le PDF ne peut pas être affiché."));
        co_return;
    }
    setStatus(QStringLiteral("ready"));
}

void DevisPdfPageState::writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure leaves
    // an existing file as it was. A short write counts as a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RequestError::general(
            QStringLiteral("Écriture impossible : %1 (%2)").arg(path, file.errorString()));
}

// --- printing and sharing what is shown ---

void DevisPdfPageState::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

void DevisPdfPageState::print()
{
    // "ready" guarantees that m_pdf is filled. m_busy is shared with share(), so the two never run
    // their dialogs together.
    if (m_status != QLatin1String("ready") || m_busy)
        return;
    _print();
}

QCoro::Task<> DevisPdfPageState::_print()
{
    QPointer<DevisPdfPageState> self(this);
    setBusy(true);
    const PrintService::Outcome outcome =
        co_await PrintService::instance().print(m_pdf, fileName());
    if (!self)
        co_return;
    setBusy(false);
    // Other outcomes end without a message.
    if (outcome.kind == PrintService::Outcome::Kind::Failed)
        Q_EMIT message(QStringLiteral("Erreur d'impression : ") + outcome.message,
                       QStringLiteral("error"));
}

void DevisPdfPageState::share()
{
    if (m_status != QLatin1String("ready") || m_busy)
        return;
    _share();
}

QCoro::Task<> DevisPdfPageState::_share()
{
    QPointer<DevisPdfPageState> self(this);
    setBusy(true);
    // Held by the coroutine, so the file gets the PDF that was shown when the user asked, whatever
    // happens to m_pdf while the dialog is open.
    const QByteArray bytes = m_pdf;
    const std::optional<QString> chosen = co_await FileDialogs::instance().saveFile(
        QString::fromUtf8(kShareTitle), fileName(), kPdfExtension);
    if (!self)
        co_return;
    // Covers the dialog only: writing and opening happen with the buttons free again.
    setBusy(false);
    if (!chosen)
        co_return;
    const QString path = withPdfSuffix(*chosen);
    try {
        writeFile(path, bytes);
    } catch (const std::exception& e) {
        Q_EMIT message(QStringLiteral("Erreur : ") + RequestError::messageOf(e),
                       QStringLiteral("error"));
        co_return;
    }
    const bool opened = co_await UrlLauncher::instance().launch(
        QUrl::fromLocalFile(path), UrlLauncher::Mode::externalApplication);
    if (!self)
        co_return;
    // A failed opening is told as an error, but the text still says where the file is, as it was
    // written.
    Q_EMIT message(
        opened ? QStringLiteral("PDF enregistré : ") + path
               : QStringLiteral("PDF enregistré, mais aucune application ne l'ouvre : ") + path,
        opened ? QString() : QStringLiteral("error"));
}

// --- the daemon's original ---

void DevisPdfPageState::downloadOriginal()
{
    // Does not look at the status or m_busy: a download can start while the page is loading or
    // shows an error.
    if (m_downloading)
        return;
    _download();
}

QCoro::Task<> DevisPdfPageState::_download()
{
    QPointer<DevisPdfPageState> self(this);
    // Everything needed after the first wait is copied here, the daemon pointer included, because
    // the work goes on when the page is gone. No member may be read again before the test of
    // `self`.
    QPointer<DaemonProvider> daemon = m_daemon;
    const DevisDocument document = m_document;
    const QString suggested = fileName();
    m_downloading = true;
    Q_EMIT changed();
    QString done;
    QString failure;
    try {
        if (!daemon)
            throw RequestError::general(QStringLiteral("Daemon non connecté"));
        const Json reply =
            co_await daemon->sendMcpRequest(QStringLiteral("pdf.generate"), document.toJson());
        // No PDF from the daemon: nothing to save (the local one is never
        // offered as the original).
        if (const std::optional<QByteArray> pdf = daemonPdfOf(reply)) {
            // Reached only once the reply has been decoded, so a bad one never opens the dialog.
            const std::optional<QString> chosen = co_await FileDialogs::instance().saveFile(
                QString::fromUtf8(kDownloadTitle), suggested, kPdfExtension);
            if (chosen) {
                const QString path = withPdfSuffix(*chosen);
                writeFile(path, *pdf);
                done = QStringLiteral("PDF sauvegardé : ") + path;
            }
        }
    } catch (const std::exception& e) {
        failure = QStringLiteral("Erreur: ") + RequestError::textOf(e);
    }
    // Only now may the page be gone: the file is written all the same.
    if (!self)
        co_return;
    m_downloading = false;
    Q_EMIT changed();
    // Both texts are empty when the daemon gave no PDF or the user chose no file; the download
    // then ends without a message.
    if (!failure.isEmpty())
        Q_EMIT message(failure, QStringLiteral("error"));
    else if (!done.isEmpty())
        Q_EMIT message(done, QString());
}
