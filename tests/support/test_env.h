#pragma once
// Shared set-up of the test executables.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace TestEnv {

// Environment for a test process: the offscreen platform and the
// timing scale (QUORVAL_TEST_TIME_SCALE, 0.01 by default).
void prepareProcess();
// Every Qt warning or critical message from now on fails the run.
void installWarningGuard();
// Messages the guard caught so far (and clears them).
QStringList takeWarnings();
// Returns the exit code: non-zero when a test failed or a warning was seen.
int finish(int failedTests);

} // namespace TestEnv

// Points the preferences store at a fresh temporary file for its lifetime.
class TempPreferences {
public:
    TempPreferences();
    ~TempPreferences();
    QString path() const { return m_path; }
    // Replaces the file with an INI [General] section holding `lines`
    // ("key=value\n" ...) and reopens the store, as a new run would read it.
    void writeIni(const QByteArray& lines);
    // Opens the store anew, as the next run would.
    void reopen();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Points the preferences store at a place that cannot be written (its
// folder is a regular file, which stops even root) for its lifetime: every
// write fails, and every reopening of the store finds it empty.
class UnwritablePreferences {
public:
    UnwritablePreferences();
    ~UnwritablePreferences();
    // Opens the store anew, as the next run would.
    void reopen();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Captures the application's log lines for its lifetime.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const QStringList& lines() const { return *m_lines; }
    bool contains(const QString& fragment) const;
    int count(const QString& fragment) const;
    void clear() { m_lines->clear(); }

private:
    std::shared_ptr<QStringList> m_lines;
};
