/*
 * Runs two long operations for the personal data card, export and account deletion, each a
 * coroutine guarded by its own busy flag. The export asks the daemon for a base64 archive, decodes
 * it, asks for a destination and writes the file. Deletion goes in two steps for the page,
 * requestDeletion() and then confirmDeletion(), and erases the daemon's data before the account,
 * then signs out. Since the card can vanish at any wait, members are used only after a check of a
 * weak pointer, while the work itself may go on without it.
 */
#include "personal_data.h"

#include "core/log.h"
#include "core/models/reply_shape.h"
#include "core/platform/account_deletion.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/identity_service.h"
#include "core/providers/auth_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/request_error.h"

#include <QPointer>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr auto kLog = u"PersonalData";
const QString kDefaultArchiveName = QStringLiteral("export_pelumar.zip");

// Writes the whole archive at `path`, replacing what is there, on disk
// before it returns; throws RequestError with the reason otherwise.
void writeArchive(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(). A throw before that
    // discards the temporary file and leaves an existing archive untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw RequestError::general(file.errorString());
    // A short write counts as failure. The flush must come before fsync, which only sees what has
    // left Qt's own buffer.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw RequestError::general(file.errorString());
#ifdef Q_OS_UNIX
    // Done before the commit, so that the final name never points to content not yet handed to the
    // disk. The message is our own because a failed fsync does not set the file's errorString().
    if (::fsync(file.handle()) != 0)
        throw RequestError::general(QStringLiteral("écriture sur le disque impossible"));
#endif
    if (!file.commit())
        throw RequestError::general(file.errorString());
}

} // namespace

PersonalData::PersonalData(QObject* parent) : QObject(parent) {}

bool PersonalData::isConfirmationWord(const QString& text)
{
    // Case matters: " SUPPRIMER " passes, "supprimer" does not.
    return text.trimmed() == QLatin1String("SUPPRIMER");
}

void PersonalData::exportData()
{
    if (!m_exporting)
        _export();
}

QCoro::Task<> PersonalData::_export()
{
    QPointer<PersonalData> self(this);
    DaemonProvider& daemon = HolderRegistry::instance().daemon();
    if (!daemon.isConnected()) {
        Q_EMIT snackRequested(QStringLiteral("❌ Serveur non connecté. Réessayez dans un instant."),
                              QString(), 0);
        co_return;
    }
    // Set after the connection test, so the offline exit has nothing to reset, and before the
    // first wait, so exportData() refuses a second start.
    m_exporting = true;
    Q_EMIT changed();
    // Shared end of the export: clears the flag if the card still exists. Exits taken because the
    // card has gone do not need it.
    const auto finish = [&self, this] {
        if (self) {
            m_exporting = false;
            Q_EMIT changed();
        }
    };

    try {
        co_await daemon.ensureIdentified();
        const Json reply =
            co_await daemon.sendMcpRequest(QStringLiteral("privacy.export"), Json::object(), kExportTimeout);
        const Json result = ReplyShape::result(reply);
        const bool tooLarge = ReplyShape::boolean(result, "too_large");
        const QString content = ReplyShape::text(result, "content_b64");
        // An oversized or absent archive is an answer, not an exception. The daemon's own message
        // is preferred when it gives one.
        if (tooLarge || content.isEmpty()) {
            const QString message = ReplyShape::text(result, "message");
            if (self)
                Q_EMIT snackRequested(message.isEmpty()
                                          ? QStringLiteral("⚠️ Export trop volumineux. Contactez le support.")
                                          : message,
                                      QString(), 0);
            finish();
            co_return;
        }
        // Without the abort option Qt skips invalid characters, and a damaged reply would be saved
        // as a broken archive with no error.
        const auto decoded =
            QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            throw RequestError::general(QStringLiteral("archive illisible (base64 invalide)"));
        // Checked before the dialog, so that no file chooser opens for a page that has gone.
        if (!self)
            co_return;
        const QString suggested =
            FileDialogs::plainFileName(ReplyShape::text(result, "filename"), kDefaultArchiveName);
        const std::optional<QString> path = co_await FileDialogs::instance().saveFile(
            QStringLiteral("Enregistrer l'export de mes données"), suggested);
        // No destination means nothing to save: the export ends without a message.
        if (!path) {
            finish();
            co_return;
        }
        // Written before the card is checked again: the user has already chosen the place, so the
        // file is saved even if the page has closed since.
        writeArchive(*path, decoded.decoded);
        if (!self)
            co_return;
        Q_EMIT snackRequested(QStringLiteral("✅ Données exportées : ") + *path, QStringLiteral("success"), 5000);
    } catch (const std::exception& e) {
        if (self)
            Q_EMIT snackRequested(QStringLiteral("❌ Export impossible : ") + RequestError::textOf(e),
                                  QString(), 0);
    }
    // Reached after a success and after a caught exception alike, so the flag is cleared in both
    // cases.
    finish();
}

// The connection is tested before the confirmation is requested, so that nobody types the word for
// a deletion that cannot start.
void PersonalData::requestDeletion()
{
    if (m_deleting)
        return;
    if (!HolderRegistry::instance().daemon().isConnected()) {
        Q_EMIT snackRequested(
            QStringLiteral("❌ Serveur non connecté. Connexion requise pour supprimer les données du serveur."),
            QString(), 6000);
        return;
    }
    Q_EMIT confirmationRequested();
}

// The typed word is not examined here: the caller must have checked it with isConfirmationWord().
void PersonalData::confirmDeletion()
{
    if (!m_deleting)
        _delete();
}

QCoro::Task<> PersonalData::_delete()
{
    QPointer<PersonalData> self(this);
    // Everything the deletion needs outlives the card: once the account is
    // gone it is signed out, whether the settings page is still shown or not.
    DaemonProvider& daemon = HolderRegistry::instance().daemon();
    AuthProvider& auth = HolderRegistry::instance().auth();
    m_deleting = true;
    Q_EMIT changed();

    // Collects the reason of whichever step failed, so that one block after the try handles them
    // all.
    QString failure;
    try {
        co_await daemon.ensureIdentified();
        // Comes first, while the account still exists. A failure in a later step leaves the
        // account in place with this request already done, and a retry runs the whole sequence
        // again from here.
        co_await daemon.sendMcpRequest(QStringLiteral("privacy.delete_data"), Json::object(), kDeleteDataTimeout);
        IdentityService* identity = IdentityService::instance();
        if (!identity || identity->currentUid().isEmpty())
            throw RequestError::general(QStringLiteral("Session expirée."));
        QString token;
        // A token error is logged with its detail, then treated like an empty token, so the user
        // reads about an expired session rather than a technical reason.
        try {
            token = co_await identity->idToken(true);
        } catch (const std::exception& e) {
            Log::line(kLog, QStringLiteral("Jeton d'identité indisponible : ") + RequestError::textOf(e));
            token.clear();
        }
        if (token.isEmpty())
            throw RequestError::general(QStringLiteral("Session expirée."));
        co_await AccountDeletion::deleteAccount(token);
    } catch (const std::exception& e) {
        failure = RequestError::textOf(e);
    }

    // The log line is written in any case; only the flag and the message depend on the card.
    if (!failure.isEmpty()) {
        Log::line(kLog, QStringLiteral("Suppression du compte inachevée : ") + failure);
        if (self) {
            m_deleting = false;
            Q_EMIT changed();
            Q_EMIT snackRequested(QStringLiteral("❌ Suppression incomplète : ") + failure +
                                      QStringLiteral(". Réessayez ou contactez le support."),
                                  QString(), 6000);
        }
        co_return;
    }

    Log::line(kLog, QStringLiteral("Compte supprimé, déconnexion"));
    // A separate try, because the account is already deleted: a sign-out error must not be
    // announced as an incomplete deletion, and has its own message.
    try {
        co_await auth.signOut();
    } catch (const std::exception& e) {
        Log::line(kLog, QStringLiteral("Déconnexion après suppression impossible : ") + RequestError::textOf(e));
        if (self)
            Q_EMIT snackRequested(QStringLiteral("❌ Compte supprimé, mais déconnexion impossible : ") +
                                      RequestError::messageOf(e),
                                  QString(), 6000);
    }
    if (self) {
        m_deleting = false;
        Q_EMIT changed();
    }
}
