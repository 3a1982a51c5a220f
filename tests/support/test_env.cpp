/*
 * Prepares a test process and redirects process-wide state of the application while a test runs.
 * The message handler gathers Qt warnings in one shared list, which finish() turns into a failing
 * exit code unless takeWarnings() emptied it first. The fixture classes point the preferences
 * store or the log sink elsewhere in their constructor; the destructor sets an empty path or a
 * null sink, not the value found before, so two of a kind should not overlap.
 */
#include "support/test_env.h"

#include "core/log.h"
#include "core/platform/keyring_helper.h"
#include "core/platform/preferences.h"
#include "core/timing.h"

#include <QFile>
#include <QtGlobal>
#include <cstdio>

namespace {
QStringList& warnings()
{
    // Built on first use, so the handler finds a constructed list whenever it is called.
    static QStringList w;
    return w;
}
QtMessageHandler g_previous = nullptr;

void guard(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        warnings() << msg;
    if (g_previous)
        g_previous(type, ctx, msg);
}
} // namespace

void TestEnv::prepareProcess()
{
    // A platform chosen by the caller wins. This has to run before the QGuiApplication is
    // constructed, which reads the variable.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // An unset or unreadable number leaves ok false: "0.5" gives 0.5, while "abc", "0" and "-1"
    // give 0.01.
    bool ok = false;
    const double scale = qEnvironmentVariable("QUORVAL_TEST_TIME_SCALE").toDouble(&ok);
    Timing::setScale(ok && scale > 0 ? scale : 0.01);
    // The keychain helper of this build, not one beside the test.
    KeyringHelper::setProgram(QStringLiteral(QUORVAL_KEYRING_HELPER));
}

void TestEnv::installWarningGuard()
{
    g_previous = qInstallMessageHandler(guard);
}

QStringList TestEnv::takeWarnings()
{
    QStringList out;
    out.swap(warnings());
    return out;
}

int TestEnv::finish(int failedTests)
{
    if (!warnings().isEmpty()) {
        std::fprintf(stderr, "FAIL: %lld Qt warning(s) were printed during the run:\n",
                     static_cast<long long>(warnings().size()));
        for (const QString& w : warnings())
            std::fprintf(stderr, "  %s\n", qPrintable(w));
        // Three failed tests stay 3; none failed but two warnings give 1.
        return failedTests ? failedTests : 1;
    }
    return failedTests;
}

TempPreferences::TempPreferences() : m_path(m_dir.filePath(QStringLiteral("preferences.ini")))
{
    Preferences::setFilePath(m_path);
}

TempPreferences::~TempPreferences()
{
    Preferences::setFilePath(QString());
}

void TempPreferences::writeIni(const QByteArray& lines)
{
    // The store of the run ends first: what it still had to write goes to
    // the file before the file is replaced.
    Preferences::setFilePath(m_path);
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(m_path));
    f.write("[General]\n" + lines);
    f.close();
    Preferences::setFilePath(m_path);
}

void TempPreferences::reopen()
{
    Preferences::setFilePath(m_path);
}

UnwritablePreferences::UnwritablePreferences()
{
    const QString blocker = m_dir.filePath(QStringLiteral("file"));
    QFile f(blocker);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(blocker));
    f.close();
    m_path = blocker + QStringLiteral("/preferences.ini");
    Preferences::setFilePath(m_path);
}

UnwritablePreferences::~UnwritablePreferences()
{
    Preferences::setFilePath(QString());
}

void UnwritablePreferences::reopen()
{
    Preferences::setFilePath(m_path);
}

LogCapture::LogCapture() : m_lines(std::make_shared<QStringList>())
{
    // The sink holds its own share of the list, not this object, so a copy of it that outlives the
    // capture still appends to a valid list.
    auto lines = m_lines;
    Log::setSink([lines](const QString& line) {
        lines->append(line);
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    });
}

LogCapture::~LogCapture()
{
    Log::setSink(nullptr);
}

bool LogCapture::contains(const QString& fragment) const
{
    return count(fragment) > 0;
}

int LogCapture::count(const QString& fragment) const
{
    int n = 0;
    // A line counts once, however often it holds the fragment.
    for (const QString& l : *m_lines)
        n += l.contains(fragment) ? 1 : 0;
    return n;
}
