#pragma once
// The daemon's import of a CSV or Excel file of the program's own layout,
// started from the import/export dialog and carried on by the CRM screen:
// the file is picked, uploaded to the sandbox under a name no sandbox file
// has (it never replaces one), then "crm.import" reads it there. `running`
// holds the screen's progress dialog up until the daemon answered or the
// import failed; the contact list is reloaded afterwards whatever the
// outcome, since a failed or timed-out import may have created some.
//
// The screen owns it: what comes back after the screen closed is dropped.

#include "core/json.h"
#include "crm_import_export.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <chrono>

class CrmProvider;
class DaemonProvider;
class SandboxProvider;

class CrmDaemonImport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;
    static constexpr std::chrono::seconds kUploadTimeout{60};
    static constexpr std::chrono::seconds kImportTimeout{30};
    // The result dialog lists at most this many of the daemon's warnings.
    static constexpr int kShownErrors = 10;
    static constexpr int kMessageMs = 4000;

    // On the registry's holders.
    explicit CrmDaemonImport(QObject* parent = nullptr);
    CrmDaemonImport(DaemonProvider* daemon, SandboxProvider* sandbox, CrmProvider* crm,
                    QObject* parent);

    bool running() const { return m_running; }

    // From the dialog's "CSV / Excel" tile; nothing happens once the dialog
    // is gone when the file has been picked.
    Q_INVOKABLE void start(CrmImportExport* dialog) { _start(dialog); }
    QCoro::Task<> _start(CrmImportExport* dialog);

    // `name`, or "name (2).ext", "name (3).ext" ... : the first that none of
    // `taken` is (compared case-blind, as desktops keep names).
    static QString freeName(const QString& name, const QStringList& taken);
    // The members of "crm.import"'s result the dialog shows: imported,
    // skipped, total_in_crm (absent: 0) and errors (the first ten texts).
    // Throws ReplyShape::Error on a member of the wrong type.
    static QVariantMap resultOf(const Json& result);

Q_SIGNALS:
    void runningChanged();
    void message(const QString& text, const QString& tone, int durationMs);
    // The daemon's counts (see resultOf) for the result dialog.
    void finished(const QVariantMap& result);

private:
    void setRunning(bool running);
    static QCoro::Task<QString> _uploadName(SandboxProvider* sandbox, const QString& name);

    QPointer<DaemonProvider> m_daemon;
    QPointer<SandboxProvider> m_sandbox;
    QPointer<CrmProvider> m_crm;
    bool m_running = false;
};
