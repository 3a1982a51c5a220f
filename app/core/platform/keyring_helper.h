#pragma once
// One run of the keychain helper program (quorval-keyring, beside the running
// executable; its protocol in keyring/keyring_protocol.h): the operation and
// the entry as its arguments (no shell), the secret on its standard input,
// its answer read back bounded in size. Awaited without blocking the event
// loop. A helper that is missing, cannot start, crashes, answers something
// unreadable or outlives kLimit gives an error text, never a hang.
//
// The application itself links no keychain library: loading one (libsecret,
// and with it GIO, GObject and libgcrypt) cost megabytes for a few calls.

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class KeyringHelper {
public:
    struct Answer {
        enum class Kind { Found, Absent, Done, Failed };
        Kind kind = Kind::Failed;
        QString text; // the secret when Found, the error text when Failed
    };

    // The runs under way for one owner, so that it can end them early.
    class Runs {
    public:
        // Kills them all, and makes every later run fail at once: for an
        // owner that ends.
        void killAll();
        void killReads();

    private:
        friend class KeyringHelper;
        struct Run {
            QPointer<QProcess> process;
            bool read = false;
        };
        QList<Run> m_runs;
        bool m_closed = false;
    };

    // `operation` is one of KeyringProtocol's kRead, kWrite, kRemove.
    static QCoro::Task<Answer> run(const std::shared_ptr<Runs>& runs, QLatin1StringView operation,
                                   const QString& entry, const QByteArray& input = {});

    // The arguments a run is given: the operation and the entry, nothing else.
    static QStringList arguments(QLatin1StringView operation, const QString& entry);

    // A helper still running after this long is killed (it normally gives
    // the keychain's own error first: a session bus call ends after 25 s). A
    // person answering the keychain's unlock prompt has the time to do so.
    static constexpr std::chrono::seconds kLimit{120};

    // The helper beside the running executable, unless tests chose another.
    static QString program();
    static void setProgram(const QString& path);
};
