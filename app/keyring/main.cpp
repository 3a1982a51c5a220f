// quorval-keyring: one operation on the application's keychain per run
// (keyring_protocol.h). It exists so that the application itself never loads
// the keychain's libraries (on Linux libsecret, and with it GIO, GObject and
// libgcrypt) for the few calls of a run.

#include "keyring/keyring_protocol.h"

#include <QCoreApplication>
#include <QFile>
#include <qt6keychain/keychain.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

void answer(QByteArrayView word, const QByteArray& rest = {})
{
    std::fwrite(word.data(), 1, size_t(word.size()), stdout);
    std::fputc('\n', stdout);
    std::fwrite(rest.constData(), 1, size_t(rest.size()), stdout);
    std::fflush(stdout);
}

int usage()
{
    std::fputs("usage: quorval-keyring read|write|remove <entry>\n", stderr);
    return KeyringProtocol::kExitUsage;
}

// The secret to write, read from the standard input up to its end; nullopt
// when it is larger than a kept secret can be.
std::optional<QByteArray> secretFromInput()
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray secret;
    while (secret.size() <= KeyringProtocol::kMaxSecretBytes) {
        const QByteArray chunk = input.read(KeyringProtocol::kMaxSecretBytes + 1 - secret.size());
        if (chunk.isEmpty())
            break;
        secret += chunk;
    }
    if (secret.size() > KeyringProtocol::kMaxSecretBytes)
        return std::nullopt;
    return secret;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The names the application runs under: some keychains show them.
    QCoreApplication::setApplicationName(QStringLiteral("QUORVAL"));
    QCoreApplication::setOrganizationName(QStringLiteral("QUORVAL"));
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 || args[2].isEmpty())
        return usage();
    const QString& operation = args[1];
    const QString service = KeyringProtocol::kService;

    std::unique_ptr<QKeychain::Job> job;
    if (operation == KeyringProtocol::kRead) {
        job = std::make_unique<QKeychain::ReadPasswordJob>(service);
    } else if (operation == KeyringProtocol::kWrite) {
        const std::optional<QByteArray> secret = secretFromInput();
        if (!secret) {
            answer(KeyringProtocol::kError, "the secret to keep is unreadable or too large");
            return KeyringProtocol::kExitKeychainError;
        }
        auto write = std::make_unique<QKeychain::WritePasswordJob>(service);
        write->setTextData(QString::fromUtf8(*secret));
        job = std::move(write);
    } else if (operation == KeyringProtocol::kRemove) {
        job = std::make_unique<QKeychain::DeletePasswordJob>(service);
    } else {
        return usage();
    }
    job->setAutoDelete(false);
    // Never a plain file: without a usable keychain nothing is kept.
    job->setInsecureFallback(false);
    job->setKey(args[2]);

    QObject::connect(job.get(), &QKeychain::Job::finished, &app, [&] {
        switch (job->error()) {
        case QKeychain::NoError:
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job.get()))
                answer(KeyringProtocol::kFound, read->textData().toUtf8());
            else
                answer(KeyringProtocol::kDone);
            app.exit(KeyringProtocol::kExitFine);
            break;
        case QKeychain::EntryNotFound:
            answer(KeyringProtocol::kAbsent);
            app.exit(KeyringProtocol::kExitFine);
            break;
        default:
            answer(KeyringProtocol::kError, job->errorString().toUtf8());
            app.exit(KeyringProtocol::kExitKeychainError);
            break;
        }
    });
    job->start();
    return app.exec();
}
