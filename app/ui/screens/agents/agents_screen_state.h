#pragma once
// What the agents screen does beyond showing the holders: the composer (its
// text, the pending images, sending and stopping), attaching a file to the
// sandbox and images to the next message, dictation, the daily briefing
// once per opened screen, the hand-over of a suggestion, and opening a file
// that a tool made. It lives as long as the screen that made it: an
// operation that finds it gone afterwards stops and shows nothing.
//
// Messages go to the screen as snack bars (snackRequested); the screen
// moves the keyboard focus and the list when asked (focusComposerRequested,
// scrollToBottomRequested).

#include "core/providers/chat_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/sandbox_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqml.h>

class AgentsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QString composerText READ composerText WRITE setComposerText NOTIFY composerTextChanged)
    // Each {"data": base64, "mime", "name", "source": a data: address}.
    Q_PROPERTY(QVariantList pendingImages READ pendingImages NOTIFY changed)
    Q_PROPERTY(bool listening READ listening NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool thinking READ thinking NOTIFY changed)
    // Connected and no reply awaited.
    Q_PROPERTY(bool composerEnabled READ composerEnabled NOTIFY changed)
    // The window is narrower than kNarrowWidth (set by the screen).
    Q_PROPERTY(bool narrow READ narrow WRITE setNarrow NOTIFY changed)
    Q_PROPERTY(QString composerHint READ composerHint NOTIFY changed)
    Q_PROPERTY(bool briefingTriggered READ briefingTriggered NOTIFY changed)
    // The empty state's suggestions: {"emoji", "label", "prompt", "autoSend"}.
    Q_PROPERTY(QVariantList suggestions READ suggestions CONSTANT)

public:
    static constexpr int kNarrowWidth = 800;
    static constexpr qint64 kMaxFileBytes = 10 * 1024 * 1024;
    static constexpr qint64 kMaxImageBytes = 5 * 1024 * 1024;
    static constexpr int kSnackMs = 4000;

    // On the registry's holders.
    explicit AgentsScreenState(QObject* parent = nullptr);
    AgentsScreenState(DaemonProvider& daemon, ChatProvider& chat, SandboxProvider& sandbox,
                      QObject* parent = nullptr);
    ~AgentsScreenState() override;

    QString composerText() const { return m_composerText; }
    void setComposerText(const QString& text);
    QVariantList pendingImages() const { return m_pendingImages; }
    bool listening() const { return m_listening; }
    bool connected() const;
    bool thinking() const;
    bool composerEnabled() const { return connected() && !thinking(); }
    bool narrow() const { return m_narrow; }
    void setNarrow(bool narrow);
    QString composerHint() const
    {
        return composerHintFor(m_listening, composerEnabled(), m_narrow, thinking());
    }
    bool briefingTriggered() const { return m_briefingTriggered; }
    static QVariantList suggestions();

    // The gestures, started without waiting.
    Q_INVOKABLE void send();
    // The main Enter key without Shift: sends when the composer may.
    Q_INVOKABLE void submitFromKeyboard();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void attachFile() { _attach(); }
    Q_INVOKABLE void attachImages() { _attachImage(); }
    // Files dropped on the conversation: pictures (by their extension) to
    // the next message, other files to the sandbox, as if picked.
    Q_INVOKABLE void dropFiles(const QList<QUrl>& urls) { _dropFiles(urls); }
    Q_INVOKABLE void toggleVoice() { _toggleVoice(); }
    Q_INVOKABLE void removeImage(int index);
    // After the screen's first frame: the daily briefing, now or once the
    // link is up.
    Q_INVOKABLE void checkBriefing();
    // A suggestion of the empty state (index in `suggestions`).
    Q_INVOKABLE void pickSuggestion(int index);
    // Has the daemon open a file a tool made; `requester` is the chip that
    // asked: its failure shows only while the chip is shown.
    Q_INVOKABLE void openGeneratedFile(const QString& name, QObject* requester)
    {
        _openGeneratedFile(name, requester);
    }

    QCoro::Task<> _send();
    QCoro::Task<> _attach();
    QCoro::Task<> _attachImage();
    QCoro::Task<> _dropFiles(QList<QUrl> urls);
    QCoro::Task<> _toggleVoice();
    QCoro::Task<> _openGeneratedFile(const QString& name, QObject* requester);

    // The pending suggestion, one for the whole run: the next agents screen
    // to take it (the shown one at once) puts it in its composer.
    static void setPendingSuggestion(const QString& prompt, bool autoSend);
    static bool hasPendingSuggestion();

    static QString composerHintFor(bool listening, bool enabled, bool narrow, bool thinking);
    // "image/png", "image/gif", "image/webp", else "image/jpeg".
    static QString imageMimeFor(const QString& fileName);
    // What a drop brings, in its order: local pictures and other local
    // files, and what cannot be attached (folders, addresses that are no
    // local file).
    struct Drop {
        QStringList pictures;
        QStringList files;
        int folders = 0;
        int notLocal = 0;
    };
    static Drop sortDrop(const QList<QUrl>& urls);
    // The composer's text once a file was shared.
    static QString withFileMention(const QString& composer, const QString& fileName);

    // Tests shorten the size limits.
    void setSizeLimits(qint64 fileBytes, qint64 imageBytes)
    {
        m_maxFileBytes = fileBytes;
        m_maxImageBytes = imageBytes;
    }

Q_SIGNALS:
    void changed();
    void composerTextChanged();
    void snackRequested(const QString& text, int durationMs);
    void focusComposerRequested(bool cursorToEnd);
    void scrollToBottomRequested();

private:
    void snack(const QString& text, int durationMs = kSnackMs);
    void takePendingSuggestion();
    void applySuggestion(const QString& prompt, bool autoSend);
    void onDaemonReady();
    void triggerBriefingOnce();
    void setListening(bool listening);
    QCoro::Task<> uploadToSandbox(QString path);
    void addPictures(const QStringList& paths);

    // The holders end before the screens at exit: each read checks they live.
    QPointer<DaemonProvider> m_daemon;
    QPointer<ChatProvider> m_chat;
    QPointer<SandboxProvider> m_sandbox;
    QString m_composerText;
    QVariantList m_pendingImages;
    bool m_listening = false;
    bool m_narrow = false;
    bool m_briefingTriggered = false;
    QMetaObject::Connection m_waitForDaemon;
    qint64 m_maxFileBytes = kMaxFileBytes;
    qint64 m_maxImageBytes = kMaxImageBytes;
};
