#include "keyring_helper.h"

#include "core/completion.h"
#include "core/text_cut.h"
#include "core/timing.h"
#include "keyring/keyring_protocol.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& chosenProgram()
{
    static QString path;
    return path;
}

// Error texts come from outside: one message's worth is kept.
constexpr qsizetype kMaxErrorCharacters = 300;

KeyringHelper::Answer failed(const QString& text)
{
    return {KeyringHelper::Answer::Kind::Failed, text};
}

KeyringHelper::Answer readAnswer(const QByteArray& output, int exitCode)
{
    using Kind = KeyringHelper::Answer::Kind;
    const qsizetype lineEnd = output.indexOf('\n');
    const QByteArrayView word = lineEnd < 0 ? QByteArrayView() : QByteArrayView(output).first(lineEnd);
    const QByteArray rest = lineEnd < 0 ? QByteArray() : output.mid(lineEnd + 1);
    const bool fine = exitCode == KeyringProtocol::kExitFine;
    if (fine && word == KeyringProtocol::kFound)
        return {Kind::Found, QString::fromUtf8(rest)};
    if (fine && word == KeyringProtocol::kAbsent && rest.isEmpty())
        return {Kind::Absent, {}};
    if (fine && word == KeyringProtocol::kDone && rest.isEmpty())
        return {Kind::Done, {}};
    if (exitCode == KeyringProtocol::kExitKeychainError && word == KeyringProtocol::kError) {
        const QString text = QString::fromUtf8(rest).trimmed();
        return failed(text.isEmpty() ? QStringLiteral("unknown keychain error")
                                     : TextCut::shorten(text, kMaxErrorCharacters,
                                                        kMaxErrorCharacters));
    }
    return failed(QStringLiteral("the keychain helper's answer is unreadable (exit code %1)")
                      .arg(exitCode));
}
} // namespace

void KeyringHelper::Runs::killAll()
{
    m_closed = true;
    for (const Run& run : std::as_const(m_runs))
        if (run.process)
            run.process->kill();
}

void KeyringHelper::Runs::killReads()
{
    for (const Run& run : std::as_const(m_runs))
        if (run.read && run.process)
            run.process->kill();
}

QString KeyringHelper::program()
{
    if (!chosenProgram().isEmpty())
        return chosenProgram();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quorval-keyring"));
}

void KeyringHelper::setProgram(const QString& path)
{
    chosenProgram() = path;
}

QStringList KeyringHelper::arguments(QLatin1StringView operation, const QString& entry)
{
    return {QString(operation), entry};
}

QCoro::Task<KeyringHelper::Answer> KeyringHelper::run(const std::shared_ptr<Runs>& runs,
                                                      QLatin1StringView operation,
                                                      const QString& entry, const QByteArray& input)
{
    const std::shared_ptr<Runs> owner = runs; // the argument may be a temporary
    if (owner->m_closed)
        co_return failed(QStringLiteral("the keychain is no longer used"));
    // Deleted later, not here: this may run inside one of its signals.
    auto* process = new QProcess;
    Completion<> ended;
    QByteArray output;
    bool overflowed = false;
    const auto collect = [process, &output, &overflowed] {
        if (overflowed)
            return;
        output += process->read(KeyringProtocol::kMaxAnswerBytes + 1 - output.size());
        if (output.size() > KeyringProtocol::kMaxAnswerBytes) {
            overflowed = true;
            process->kill();
        }
    };
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, collect);
    QObject::connect(process, &QProcess::finished, process, [ended]() mutable { ended.complete(); });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [ended](QProcess::ProcessError error) mutable {
                         if (error == QProcess::FailedToStart)
                             ended.complete();
                     });
    const bool isRead = operation == KeyringProtocol::kRead;
    owner->m_runs.append({process, isRead});

    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setReadChannel(QProcess::StandardOutput);
    process->start(program(), arguments(operation, entry));
    if (!input.isEmpty())
        process->write(input);
    process->closeWriteChannel();

    const bool answered = co_await ended.waitFor(Timing::scaled(kLimit));
    if (!answered) {
        process->kill();
        co_await ended.wait();
    }
    collect();

    Answer answer;
    if (process->error() == QProcess::FailedToStart)
        answer = failed(QStringLiteral("the keychain helper could not be started: %1")
                            .arg(process->errorString()));
    else if (!answered)
        answer = failed(QStringLiteral("the keychain helper did not answer within %1 s")
                            .arg(std::chrono::seconds(kLimit).count()));
    else if (overflowed)
        answer = failed(QStringLiteral("the keychain helper's answer is too long"));
    else if (process->exitStatus() != QProcess::NormalExit)
        answer = failed(QStringLiteral("the keychain helper ended abnormally"));
    else
        answer = readAnswer(output, process->exitCode());

    owner->m_runs.removeIf([process](const Runs::Run& run) { return run.process == process; });
    process->disconnect();
    process->deleteLater();
    co_return answer;
}
