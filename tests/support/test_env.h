#pragma once
// Shared set-up of the test executables.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace TestEnv {

// Environment for a test process: offscreen platform, UTF-8, and the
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
