/*
 * Carries one picked file from the dialog to the daemon: _start() waits for the picker, closes the
 * dialog, reads the file, has _uploadName() find a free sandbox name, uploads the bytes as base64
 * and sends "crm.import" with that name. Much can be deleted during a wait, so the coroutine works
 * on guarded pointers of its own and tests them again after the waits. Errors from reading,
 * uploading and importing meet in one local text, which is reported once the running flag is down.
 * The counts go out last, after the contact list was refreshed.
 */
#include "crm_daemon_import.h"

#include "core/log.h"
#include "core/models/reply_shape.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/picked_file.h"
#include "core/providers/crm_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/sandbox_provider.h"
#include "core/request_error.h"
#include "crm_import_export.h"

#include <QFileInfo>
#include <QSet>

CrmDaemonImport::CrmDaemonImport(QObject* parent)
    : CrmDaemonImport(&HolderRegistry::instance().daemon(), &HolderRegistry::instance().sandbox(),
                      &HolderRegistry::instance().crm(), parent)
{
}

CrmDaemonImport::CrmDaemonImport(DaemonProvider* daemon, SandboxProvider* sandbox,
                                 CrmProvider* crm, QObject* parent)
    : QObject(parent), m_daemon(daemon), m_sandbox(sandbox), m_crm(crm)
{
}

void CrmDaemonImport::setRunning(bool running)
{
    // Without this test, setting the same value again would emit runningChanged() for nothing.
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged();
}

QString CrmDaemonImport::freeName(const QString& name, const QStringList& taken)
{
    // Both sides are case-folded, the stored names here and each candidate at its lookup, so
    // "Contacts.CSV" blocks "contacts.csv".
    QSet<QString> used;
    for (const QString& t : taken)
        used.insert(t.toCaseFolded());
    if (!used.contains(name.toCaseFolded()))
        return name;
    // "contacts.csv" → "contacts (2).csv"; a name without a dot takes the
    // number at its end.
    const qsizetype dot = name.lastIndexOf(u'.');
    // The last dot splits the name, and only when something stands before it: "a.tar.gz" gives
    // "a.tar (2).gz", while ".csv" has its dot at 0 and becomes ".csv (2)".
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    // Ends because `taken` is finite. With "contacts.csv" and "contacts (2).csv" taken, n = 2 is
    // refused and n = 3 returns "contacts (3).csv".
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix);
        if (!used.contains(candidate.toCaseFolded()))
            return candidate;
    }
}

QVariantMap CrmDaemonImport::resultOf(const Json& result)
{
    const auto count = [&](const char* key) {
        return QVariant(qlonglong(ReplyShape::integer(result, key).value_or(0)));
    };
    // mid() gives the whole list when it holds fewer than kShownErrors texts.
    const QStringList errors =
        ReplyShape::elementsAsText(ReplyShape::list(result, "errors")).mid(0, kShownErrors);
    return {{QStringLiteral("imported"), count("imported")},
            {QStringLiteral("skipped"), count("skipped")},
            {QStringLiteral("totalInCrm"), count("total_in_crm")},
            {QStringLiteral("errors"), errors}};
}

// Static and handed its sandbox, so the wait inside it never reads a CrmDaemonImport that may have
// been deleted.
QCoro::Task<QString> CrmDaemonImport::_uploadName(SandboxProvider* sandboxGiven,
                                                 const QString& nameGiven)
{
    // A coroutine keeps a reference parameter as a reference, so the text is copied before the
    // first wait.
    const QString name = nameGiven;
    QPointer<SandboxProvider> sandbox = sandboxGiven;
    // The names the sandbox has now, read afresh: the upload would replace
    // a file of the same name.
    if (!sandbox)
        throw RequestError::general(QStringLiteral("Sandbox indisponible"));
    co_await sandbox->loadFiles();
    if (!sandbox)
        throw RequestError::general(QStringLiteral("Sandbox indisponible"));
    // After a failed load the file list proves nothing about which names are taken; throwing ends
    // the import before the upload.
    if (sandbox->hasError())
        throw RequestError::general(sandbox->error().value_or(QString()));
    QStringList taken;
    for (const SandboxFile& file : sandbox->files())
        taken << file.path();
    co_return freeName(name, taken);
}

QCoro::Task<> CrmDaemonImport::_start(CrmImportExport* dialogGiven)
{
    QPointer<CrmImportExport> dialog = dialogGiven;
    // Tested here and again after the picker, because running is set only once a file was picked:
    // of two pickers open together, the second to return finds m_running true and stops.
    if (m_running || !m_daemon || !m_sandbox || !m_crm)
        co_return;
    QPointer<CrmDaemonImport> self(this);
    const QString title = QStringLiteral("Choisir un CSV QUORVAL / Excel");
    const QStringList extensions{QStringLiteral("csv"), QStringLiteral("xlsx"),
                                 QStringLiteral("xls")};
    QStringList paths;
    try {
        paths = co_await FileDialogs::instance().openFiles(title, false, extensions);
    } catch (const std::exception& e) {
        // Running was not set yet, so there is nothing to undo; this failure goes to the log
        // alone.
        Log::line(u"CrmDaemonImport", QStringLiteral("Choix du fichier impossible : ") +
                                          RequestError::messageOf(e));
        co_return;
    }
    // `self` has to come first: m_running at the end of the condition is a member of this object.
    if (!self || !dialog || dialog->dismissed() || paths.isEmpty() || m_running)
        co_return;
    if (!m_daemon->isConnected()) {
        Q_EMIT message(QStringLiteral("Daemon non connecté."), QString(), kMessageMs);
        co_return;
    }
    // Asked to close only now, so a cancelled pick or a daemon that is not connected leaves the
    // dialog open.
    dialog->requestClose();
    setRunning(true);
    // The holders the rest needs are its own: the screen may close meanwhile.
    QPointer<DaemonProvider> daemon = m_daemon;
    QPointer<SandboxProvider> sandbox = m_sandbox;
    QPointer<CrmProvider> crm = m_crm;

    // After the try block one of the two is filled: counts by a usable result, failure by an error
    // reply or a caught exception. The failure texts carry a prefix, so an empty one means
    // success.
    std::optional<QVariantMap> counts;
    QString failure;
    try {
        PickedFile picked = PickedFile::read(paths.first(), kMaxFileBytes);
        if (picked.status == PickedFile::Status::tooLarge)
            throw RequestError::general(QStringLiteral("fichier trop volumineux (max 10 Mo)"));
        if (picked.status == PickedFile::Status::unreadable)
            throw RequestError::general(picked.error);
        const QString name =
            co_await _uploadName(sandbox.data(), FileDialogs::plainFileName(picked.name));
        // Base64 is plain ASCII, so Latin-1 loses nothing. It grows the data by a third: the full
        // 10485760 bytes become 13981016 characters.
        const QString content = QString::fromLatin1(picked.bytes.toBase64());
        // The raw bytes are released before the upload, so they don't stay in memory beside their
        // encoded copy.
        picked.bytes.clear();
        // The daemon is tested before the upload too: without it nothing could import the uploaded
        // file.
        if (!sandbox || !daemon)
            throw RequestError::general(QStringLiteral("Daemon non connecté"));
        co_await sandbox->uploadFile(name, content, QStringLiteral("base64"), kUploadTimeout);
        if (!daemon)
            throw RequestError::general(QStringLiteral("Daemon non connecté"));
        Json params = Json::object();
        params["filename"] = name.toStdString();
        const Json reply =
            co_await daemon->sendMcpRequest(QStringLiteral("crm.import"), params, kImportTimeout);
        // Only an object under "result" counts as success. {"error": {"message": "x"}} gives
        // "Échec : x", and a reply with neither member gives "Échec : Erreur inconnue".
        const auto found = reply.find("result");
        if (found == reply.end() || !found->is_object()) {
            QString why;
            const auto error = reply.find("error");
            if (error != reply.end() && error->is_object())
                why = ReplyShape::text(*error, "message");
            failure = QStringLiteral("Échec : ") +
                      (why.isEmpty() ? QStringLiteral("Erreur inconnue") : why);
        } else {
            counts = resultOf(*found);
        }
    } catch (const std::exception& e) {
        failure = QStringLiteral("Erreur : ") + RequestError::messageOf(e);
    }
    // Reset before the refresh below, so the progress dialog doesn't stay up for that wait.
    if (self)
        setRunning(false);
    if (!failure.isEmpty()) {
        Log::line(u"CrmDaemonImport", failure);
        // A failure stands on the default background, as every snack of one.
        if (self)
            Q_EMIT message(failure, QString(), kMessageMs);
    }
    // Whatever came of it: a failed or timed-out import may have created
    // contacts all the same.
    if (crm)
        co_await crm->refresh();
    // Tested once more because the refresh was another wait.
    if (self && counts)
        Q_EMIT finished(*counts);
}
