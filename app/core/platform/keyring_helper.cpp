/*
 * Runs the helper once per keychain operation and turns however it ends into one Answer. run()
 * lists the process in the owner's Runs while it awaits the result, so that killAll() and
 * killReads() can end it from outside. A process that exited goes on to readAnswer(), which
 * accepts a reply only when exit code and first line agree. The other ends become a Failed answer
 * with a text of their own.
 */
#include "keyring_helper.h"

#include "core/platform/helper_process.h"
#include "core/text_cut.h"
#include "core/timing.h"
#include "keyring/keyring_protocol.h"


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
    // Only the first line break separates the word from the rest, so a secret may hold line breaks
    // itself. Without one the word stays empty.
    const qsizetype lineEnd = output.indexOf('\n');
    const QByteArrayView word = lineEnd < 0 ? QByteArrayView() : QByteArrayView(output).first(lineEnd);
    const QByteArray rest = lineEnd < 0 ? QByteArray() : output.mid(lineEnd + 1);
    const bool fine = exitCode == KeyringProtocol::kExitFine;
    // The secret is passed on untrimmed: its white space belongs to it.
    if (fine && word == KeyringProtocol::kFound)
        return {Kind::Found, QString::fromUtf8(rest)};
    // Bytes after a word that carries no payload make the answer unreadable rather than being
    // ignored.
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
    // Never set back: run() tests it before starting a process, so a closed owner starts no more.
    m_closed = true;
    for (const Run& run : std::as_const(m_runs))
        if (run.process)
            run.process->kill();
}

void KeyringHelper::Runs::killReads()
{
    // m_closed stays as it is: writes and removals go on, and new reads may still start.
    for (const Run& run : std::as_const(m_runs))
        if (run.read && run.process)
            run.process->kill();
}

QString KeyringHelper::program()
{
    // Setting an empty path brings the default helper back.
    if (!chosenProgram().isEmpty())
        return chosenProgram();
    return HelperProcess::besideApplication(QStringLiteral("quorval-keyring"));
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
    const bool isRead = operation == KeyringProtocol::kRead;
    const QStringList args = arguments(operation, entry);
    QProcess* mine = nullptr;
    // The captured references point into this coroutine's frame, which stays alive across the
    // co_await below.
    const auto track = [&owner, &mine, isRead](QProcess* process) {
        mine = process;
        owner->m_runs.append({process, isRead});
    };
    const HelperProcess::Result run = co_await HelperProcess::run(
        program(), args, input, KeyringProtocol::kMaxAnswerBytes, Timing::forReadiness(kLimit),
        track);
    // Taken out before the result is judged, so that no co_return below leaves the finished run in
    // the list.
    owner->m_runs.removeIf([mine](const Runs::Run& r) { return r.process == mine; });

    using End = HelperProcess::Result::End;
    switch (run.end) {
    case End::FailedToStart:
        co_return failed(
            QStringLiteral("the keychain helper could not be started: %1").arg(run.error));
    case End::TimedOut:
        co_return failed(QStringLiteral("the keychain helper did not answer within %1 s")
                             .arg(std::chrono::seconds(kLimit).count()));
    case End::TooMuchOutput:
        co_return failed(QStringLiteral("the keychain helper's answer is too long"));
    case End::Crashed:
        co_return failed(QStringLiteral("the keychain helper ended abnormally"));
    // Says nothing of success yet: readAnswer() still weighs the exit code.
    case End::Exited:
        break;
    }
    co_return readAnswer(run.output, run.exitCode);
}
