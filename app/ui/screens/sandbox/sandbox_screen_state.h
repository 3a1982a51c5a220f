#pragma once
// What the sandbox screen does beyond showing the holder: the file actions
// (open, download to disk, delete after a confirmation), the import of files
// from disk and the organisation of the root into folders. It lives as long
// as the screen that made it: an operation that finds it gone afterwards
// stops, and shows nothing.
//
// Messages go to the screen as snack bars (snackRequested); confirmations
// are asked with a signal and answered with answerDelete / answerOrganise.

#include "core/completion.h"
#include "core/providers/sandbox_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <optional>
#include <vector>

class SandboxScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool importing READ importing NOTIFY changed)
    Q_PROPERTY(int importDone READ importDone NOTIFY changed)
    Q_PROPERTY(int importTotal READ importTotal NOTIFY changed)
    Q_PROPERTY(QString importCurrentName READ importCurrentName NOTIFY changed)
public:
    static constexpr qint64 kMaxImportBytes = 10 * 1024 * 1024;
    // Messages without a stated duration stay 4 s.
    static constexpr int kSnackMs = 4000;

    // The holder defaults to the registry's.
    explicit SandboxScreenState(QObject* parent = nullptr);
    SandboxScreenState(SandboxProvider& provider, QObject* parent = nullptr);

    bool importing() const { return m_importing; }
    int importDone() const { return m_importDone; }
    int importTotal() const { return m_importTotal; }
    QString importCurrentName() const { return m_importCurrentName; }
    // Tests shorten the limit of an imported file's size.
    void setMaxImportBytes(qint64 bytes) { m_maxImportBytes = bytes; }

    // The actions, started without waiting; each task is returned for tests.
    Q_INVOKABLE void openFile(const QString& path) { _openFile(path); }
    // `requester` is the page that asked: the download stops if it closes.
    Q_INVOKABLE void download(const QString& path, const QString& name, QObject* requester)
    {
        _downloadSandboxFile(path, name, requester);
    }
    Q_INVOKABLE void confirmDelete(const QString& path, const QString& name)
    {
        _confirmDelete(path, name);
    }
    Q_INVOKABLE void importFiles() { _importFiles(); }
    Q_INVOKABLE void organise() { _organise(); }
    Q_INVOKABLE void answerDelete(bool confirmed);
    Q_INVOKABLE void answerOrganise(bool confirmed);

    QCoro::Task<> _openFile(const QString& path);
    QCoro::Task<> _downloadSandboxFile(const QString& path, const QString& name,
                                       QObject* requester);
    QCoro::Task<> _confirmDelete(const QString& path, const QString& name);
    QCoro::Task<> _importFiles();
    QCoro::Task<> _organise();

    // The 28 extensions sent as text (the last being Go's sources).
    static bool _isTextExtension(const QString& extension);
    // The folder a root file of that name goes to; none: it stays.
    static std::optional<QString> _destinationFolder(const QString& name);
    // The moves of the root files, in the holder's order.
    static std::vector<SandboxMove> organisationMoves(const QList<SandboxFile>& files);
    // The content and encoding a file is sent with: valid UTF-8 of a text
    // extension as text (its byte-order mark removed), anything else base64.
    struct Upload {
        QString content;
        QString encoding;
    };
    static Upload uploadFor(const QString& name, const QByteArray& bytes);

Q_SIGNALS:
    void changed();
    // tone: "success" (green), "error" or "" (plain).
    void snackRequested(const QString& text, const QString& tone, int durationMs);
    void snacksCleared();
    void deleteConfirmationRequested(const QString& name);
    // Each move as {"from", "to"}.
    void organiseConfirmationRequested(const QVariantList& moves);

private:
    void snack(const QString& text, const QString& tone = {}, int durationMs = kSnackMs);

    SandboxProvider& m_provider;
    bool m_importing = false;
    int m_importDone = 0;
    int m_importTotal = 0;
    QString m_importCurrentName;
    qint64 m_maxImportBytes = kMaxImportBytes;
    std::optional<Completion<bool>> m_deleteAnswer;
    std::optional<Completion<bool>> m_organiseAnswer;
};
