/*
 * Turns the screen's gestures into calls on the chat, sandbox and daemon holders, the file dialogs
 * and the speech recognizer. Text and pictures gather in the composer state until a send empties
 * both and hands them to the chat, while other files are uploaded at once and leave a mention in
 * the text. Suggestions pass through one slot shared by the whole process, which a screen empties
 * when it takes the prompt. Work that waits is done in coroutines holding a QPointer to the
 * screen, tested after a wait before members are used again.
 */
#include "agents_screen_state.h"

#include "core/log.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/picked_file.h"
#include "core/platform/speech_recognizer.h"
#include "core/providers/chat_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/sandbox_provider.h"
#include "core/request_error.h"

#include <QFileInfo>
#include <QTimer>

#include <optional>

namespace {

struct Suggestion {
    const char* emoji;
    const char* label;
    const char* prompt;
    // True for prompts that are complete as they stand; false for those ending in "pour ", which
    // the user has to finish.
    bool autoSend;
};

constexpr Suggestion kSuggestions[] = {
    {"📄", "Faire un devis", "Fais-moi un devis pour ", false},
    {"💶", "Impayés", "Quelles factures sont en retard de paiement ?", true},
    {"🔔", "Relancer un client", "Rédige un mail de relance courtois pour ", false},
    {"📅", "Mon agenda", "Quels sont mes prochains rendez-vous cette semaine ?", true},
    {"✉️", "Mail client", "Rédige un mail de présentation professionnelle pour un client",
     true},
    {"📊", "Ma trésorerie", "Fais-moi le point sur ma trésorerie ce mois-ci", true},
};

// The pending suggestion of the run, and who to tell when it is set.
struct PendingSuggestion {
    // No value means nothing is pending, so even an empty prompt counts as one that waits.
    std::optional<QString> prompt;
    bool autoSend = false;
};
// The local static is built on first use and shared by all screens, so a suggestion can be set
// before any agents screen exists.
PendingSuggestion& pending()
{
    static PendingSuggestion p;
    return p;
}
// The setter is static and has no screen to emit from, so this object carries the signal to
// whichever screens are alive.
class SuggestionNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void pendingSet();
};
SuggestionNotifier& notifier()
{
    static SuggestionNotifier n;
    return n;
}

// Lower case and without the dot: sortDrop lowers a suffix before looking it up here, and the
// picture dialog gets the same list.
const QStringList kImageExtensions{QStringLiteral("png"), QStringLiteral("jpg"),
                                   QStringLiteral("jpeg"), QStringLiteral("gif"),
                                   QStringLiteral("webp")};

QString failureText(const std::exception& e)
{
    return RequestError::withoutExceptionPrefix(RequestError::messageOf(e));
}

} // namespace

AgentsScreenState::AgentsScreenState(QObject* parent)
    : AgentsScreenState(HolderRegistry::instance().daemon(), HolderRegistry::instance().chat(),
                        HolderRegistry::instance().sandbox(), parent)
{
}

AgentsScreenState::AgentsScreenState(DaemonProvider& daemon, ChatProvider& chat,
                                     SandboxProvider& sandbox, QObject* parent)
    : QObject(parent), m_daemon(&daemon), m_chat(&chat), m_sandbox(&sandbox)
{
    // The connection state, the thinking state and the hint are computed on each read, so a
    // holder's change has to be passed on for the bindings to read them again.
    connect(&daemon, &DaemonProvider::changed, this, &AgentsScreenState::changed);
    connect(&chat, &ChatProvider::changed, this, &AgentsScreenState::changed);
    // Each living screen is connected; the first one called empties the slot and the others then
    // find nothing to take.
    connect(&notifier(), &SuggestionNotifier::pendingSet, this,
            &AgentsScreenState::takePendingSuggestion);
    // A suggestion left by another screen (the dashboard) waits for this one.
    if (hasPendingSuggestion())
        QMetaObject::invokeMethod(this, &AgentsScreenState::takePendingSuggestion,
                                  Qt::QueuedConnection);
}

AgentsScreenState::~AgentsScreenState()
{
    // A destructor cannot suspend, so the recognizer is told to stop and its end is not waited
    // for.
    disconnect(m_waitForDaemon);
    SpeechRecognizer::instance().stop(); // not awaited
}

bool AgentsScreenState::connected() const
{
    return m_daemon && m_daemon->isConnected();
}

bool AgentsScreenState::thinking() const
{
    return m_chat && m_chat->isThinking();
}

void AgentsScreenState::setComposerText(const QString& text)
{
    // Setting the same text again emits nothing, which ends the echo when the screen writes back
    // the text it was just given.
    if (text == m_composerText)
        return;
    m_composerText = text;
    Q_EMIT composerTextChanged();
}

void AgentsScreenState::setNarrow(bool narrow)
{
    if (narrow == m_narrow)
        return;
    m_narrow = narrow;
    Q_EMIT changed();
}

void AgentsScreenState::setListening(bool listening)
{
    if (listening == m_listening)
        return;
    m_listening = listening;
    Q_EMIT changed();
}

void AgentsScreenState::snack(const QString& text, int durationMs)
{
    Q_EMIT snackRequested(text, durationMs);
}

QVariantList AgentsScreenState::suggestions()
{
    QVariantList out;
    for (const Suggestion& s : kSuggestions)
        out << QVariantMap{{QStringLiteral("emoji"), QString::fromUtf8(s.emoji)},
                           {QStringLiteral("label"), QString::fromUtf8(s.label)},
                           {QStringLiteral("prompt"), QString::fromUtf8(s.prompt)},
                           {QStringLiteral("autoSend"), s.autoSend}};
    return out;
}

QString AgentsScreenState::composerHintFor(bool listening, bool enabled, bool narrow, bool thinking)
{
    // The order decides: dictation hides every other state, then comes a usable composer, then a
    // running agent. With listening and enabled false and thinking true, the result is "Agent en
    // cours…", whatever the width.
    if (listening)
        return QStringLiteral("🎙️ Écoute...");
    if (enabled)
        return narrow ? QStringLiteral("Message...")
                      : QStringLiteral("Posez une question… (Entrée pour envoyer)");
    if (thinking)
        return QStringLiteral("Agent en cours…");
    return QStringLiteral("Connectez le daemon pour chatter");
}

QString AgentsScreenState::imageMimeFor(const QString& fileName)
{
    // For "photo.PNG" the dot is at 5, so the rest from 6 is "PNG", lowered to "png". A name
    // without a dot is compared whole and usually ends at the JPEG default.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    if (extension == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (extension == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (extension == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    return QStringLiteral("image/jpeg");
}

QString AgentsScreenState::withFileMention(const QString& composer, const QString& fileName)
{
    const QString mention = QStringLiteral("J'ai partagé le fichier **") + fileName +
                            QStringLiteral("** dans le sandbox.");
    // With "Bonjour" in the composer the mention goes on a second line; an empty composer gets the
    // mention alone, without a leading line break.
    return composer.isEmpty() ? mention : composer + u'\n' + mention;
}

// ---------------------------------------------------------------------------
// Sending

void AgentsScreenState::send()
{
    // The gate is here and not in _send, so another caller of _send has to check composerEnabled
    // itself, as applySuggestion does.
    if (composerEnabled())
        _send();
}

void AgentsScreenState::submitFromKeyboard()
{
    send();
}

void AgentsScreenState::stop()
{
    if (m_chat)
        m_chat->stopGeneration();
}

QCoro::Task<> AgentsScreenState::_send()
{
    const QString text = m_composerText.trimmed();
    // Pictures alone are enough for a message; blank text without pictures sends nothing and
    // leaves the composer as it is.
    if (text.isEmpty() && m_pendingImages.isEmpty())
        co_return;
    // Text and pictures are taken and cleared before the wait, so whatever the user adds during
    // the sending belongs to the next message.
    setComposerText(QString());
    Q_EMIT focusComposerRequested(false);
    QVariantList images;
    for (const QVariant& image : std::as_const(m_pendingImages)) {
        const QVariantMap map = image.toMap();
        // The chat gets only the data and its type; the name and the ready-made source address
        // stay behind.
        images << QVariantMap{{QStringLiteral("data"), map.value(QStringLiteral("data"))},
                              {QStringLiteral("mime"), map.value(QStringLiteral("mime"))}};
    }
    m_pendingImages.clear();
    Q_EMIT changed();

    QPointer<AgentsScreenState> self(this);
    if (!m_chat)
        co_return;
    co_await m_chat->sendMessage(text, images);
    if (self)
        Q_EMIT scrollToBottomRequested();
}

// ---------------------------------------------------------------------------
// Attachments

QCoro::Task<> AgentsScreenState::_attach()
{
    QPointer<AgentsScreenState> self(this);
    const QStringList paths = co_await FileDialogs::instance().openFiles(
        QStringLiteral("Joindre un fichier au chat"), false);
    if (!self || paths.isEmpty())
        co_return;
    // One file per gesture: further paths would be ignored.
    co_await uploadToSandbox(paths.first());
}

// The path is taken by value so that the coroutine owns it across its suspension.
QCoro::Task<> AgentsScreenState::uploadToSandbox(QString path)
{
    QPointer<AgentsScreenState> self(this);
    const PickedFile picked = PickedFile::read(path, m_maxFileBytes);
    switch (picked.status) {
    case PickedFile::Status::empty:
        co_return;
    case PickedFile::Status::tooLarge:
        // The text states the default limit in fixed words, so a change of kMaxFileBytes has to be
        // made here too.
        snack(QStringLiteral("⚠️ Fichier trop volumineux (max 10 Mo)."));
        co_return;
    case PickedFile::Status::unreadable:
        snack(QStringLiteral("❌ Erreur upload : lecture impossible de %1 (%2)")
                  .arg(picked.name, picked.error));
        co_return;
    case PickedFile::Status::ok:
        break;
    }
    const QString name = picked.name;
    try {
        if (!m_sandbox)
            co_return;
        // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
        co_await m_sandbox->uploadFile(name, QString::fromLatin1(picked.bytes.toBase64()),
                                       QStringLiteral("base64"), SandboxProvider::kUploadTimeout);
    } catch (const std::exception& e) {
        if (self)
            snack(QStringLiteral("❌ Erreur upload : ") + failureText(e));
        co_return;
    }
    if (!self)
        co_return;
    // The composer is read after the upload, so text typed meanwhile is kept and the mention
    // follows it.
    setComposerText(withFileMention(m_composerText, name));
    Q_EMIT focusComposerRequested(true);
}

QCoro::Task<> AgentsScreenState::_attachImage()
{
    QPointer<AgentsScreenState> self(this);
    const QStringList paths = co_await FileDialogs::instance().openFiles(
        QStringLiteral("Joindre une image à analyser"), true, kImageExtensions);
    if (!self)
        co_return;
    // A cancelled dialog needs no test of its own, as an empty list adds nothing.
    addPictures(paths);
}

void AgentsScreenState::addPictures(const QStringList& paths)
{
    for (const QString& path : paths) {
        const PickedFile picked = PickedFile::read(path, m_maxImageBytes);
        if (picked.status == PickedFile::Status::tooLarge) {
            snack(QStringLiteral("⚠️ ") + picked.name +
                  QStringLiteral(" trop volumineux (max 5 Mo)."));
            continue;
        }
        // There is no continue in this branch: the check below skips the picture, along with an
        // empty status, which gets no message.
        if (picked.status == PickedFile::Status::unreadable) {
            Log::line(u"AgentsScreen",
                      QStringLiteral("Image illisible : %1 (%2)").arg(picked.name, picked.error));
            snack(QStringLiteral("❌ Image illisible : ") + picked.name);
        }
        if (picked.status != PickedFile::Status::ok)
            continue;
        const QString data = QString::fromLatin1(picked.bytes.toBase64());
        const QString mime = imageMimeFor(picked.name);
        // The source repeats the data as "data:image/png;base64,…", so the picture can be shown
        // without reading the file again.
        m_pendingImages << QVariantMap{
            {QStringLiteral("data"), data},
            {QStringLiteral("mime"), mime},
            {QStringLiteral("name"), picked.name},
            {QStringLiteral("source"),
             QStringLiteral("data:") + mime + QStringLiteral(";base64,") + data}};
        Q_EMIT changed();
    }
}

AgentsScreenState::Drop AgentsScreenState::sortDrop(const QList<QUrl>& urls)
{
    Drop drop;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            ++drop.notLocal;
            continue;
        }
        // The folder test comes before the suffix test, so a folder named "photos.png" counts as a
        // folder and not as a picture.
        const QFileInfo info(url.toLocalFile());
        if (info.isDir()) {
            ++drop.folders;
            continue;
        }
        // Only the name tells a picture, as in the pictures' dialog.
        if (kImageExtensions.contains(info.suffix().toLower()))
            drop.pictures << info.filePath();
        else
            drop.files << info.filePath();
    }
    return drop;
}

QCoro::Task<> AgentsScreenState::_dropFiles(QList<QUrl> urls)
{
    // As the attach buttons: not while offline or while the agents work.
    if (!composerEnabled())
        co_return;
    const Drop drop = sortDrop(urls);
    if (drop.notLocal > 0)
        snack(QStringLiteral("⚠️ Seuls les fichiers de cet ordinateur peuvent être joints."));
    if (drop.folders > 0)
        snack(QStringLiteral(
            "⚠️ Un dossier ne peut pas être joint : déposez les fichiers qu'il "
            "contient."));
    // Pictures are read without suspending, so the guard is needed only from the uploads on.
    addPictures(drop.pictures);
    QPointer<AgentsScreenState> self(this);
    for (const QString& path : drop.files) {
        // Uploads run one after the other, which keeps the mentions in the order of the drop. A
        // file that fails shows its own message and the next one still goes.
        co_await uploadToSandbox(path);
        if (!self)
            co_return;
    }
}

void AgentsScreenState::removeImage(int index)
{
    // The index comes from the screen, and removeAt needs one that lies within the list.
    if (index < 0 || index >= m_pendingImages.size())
        return;
    m_pendingImages.removeAt(index);
    Q_EMIT changed();
}

// ---------------------------------------------------------------------------
// Dictation

QCoro::Task<> AgentsScreenState::_toggleVoice()
{
    SpeechRecognizer& recognizer = SpeechRecognizer::instance();
    QPointer<AgentsScreenState> self(this);
    // The same gesture starts and stops: while listening it waits for the recognizer to stop, and
    // only then clears the flag.
    if (m_listening) {
        co_await recognizer.stop();
        if (self)
            setListening(false);
        co_return;
    }
    // The handlers hold the QPointer and not the bare object, because the recognizer is shared and
    // may call them after the screen is gone. The error is logged even then.
    const SpeechRecognizer::ErrorHandler onError = [self](const QString& message) {
        Log::line(u"STT", QStringLiteral("Erreur : ") + message);
        if (self)
            self->setListening(false);
    };
    const bool available = co_await recognizer.initialize(onError);
    if (!self)
        co_return;
    if (!available) {
        snack(QStringLiteral("🎤 Reconnaissance vocale non disponible sur cet appareil."));
        co_return;
    }
    setListening(true);
    const SpeechRecognizer::ResultHandler onResult = [self](const QString& words, bool final) {
        if (!self)
            return;
        // Each result replaces the whole composer text, including anything typed before the
        // dictation.
        self->setComposerText(words);
        if (final) {
            self->setListening(false);
            Q_EMIT self->focusComposerRequested(true);
        }
    };
    const SpeechRecognizer::ListenOptions options;
    co_await recognizer.listen(options, onResult);
}

// ---------------------------------------------------------------------------
// Daily briefing

void AgentsScreenState::checkBriefing()
{
    if (m_briefingTriggered)
        return;
    if (!m_daemon)
        return;
    if (m_daemon->isConnected()) {
        triggerBriefingOnce();
        return;
    }
    // The stored connection tests true while it is active, so calling this again before the link
    // is up does not connect twice.
    if (!m_waitForDaemon)
        m_waitForDaemon =
            connect(m_daemon, &DaemonProvider::changed, this, &AgentsScreenState::onDaemonReady);
}

void AgentsScreenState::onDaemonReady()
{
    // The daemon's signal reports other changes too, so the wait goes on until the link is really
    // up.
    if (!connected())
        return;
    disconnect(m_waitForDaemon);
    m_waitForDaemon = {};
    triggerBriefingOnce();
}

void AgentsScreenState::triggerBriefingOnce()
{
    if (m_briefingTriggered)
        return;
    // Set before the signal and the chat call, so that a slot which comes back here finds the
    // briefing already started.
    m_briefingTriggered = true;
    Q_EMIT changed();
    if (m_chat)
        m_chat->startDailyBriefing();
}

// ---------------------------------------------------------------------------
// Suggestions

void AgentsScreenState::setPendingSuggestion(const QString& prompt, bool autoSend)
{
    // A newer suggestion replaces one not yet taken. The slot is filled before the signal because
    // the receivers read it at once.
    pending() = {prompt, autoSend};
    Q_EMIT notifier().pendingSet();
}

bool AgentsScreenState::hasPendingSuggestion()
{
    return pending().prompt.has_value();
}

void AgentsScreenState::pickSuggestion(int index)
{
    if (index < 0 || index >= int(std::size(kSuggestions)))
        return;
    const Suggestion& s = kSuggestions[index];
    // Uses the same slot as a suggestion from another screen, so both reach the composer by one
    // path.
    setPendingSuggestion(QString::fromUtf8(s.prompt), s.autoSend);
}

void AgentsScreenState::takePendingSuggestion()
{
    // Reading and emptying in one step keeps a second screen, or the queued call from the
    // constructor, from applying the same prompt again.
    PendingSuggestion taken = std::exchange(pending(), PendingSuggestion{});
    if (!taken.prompt)
        return;
    // After the frame, like the rest of a rebuild.
    QTimer::singleShot(0, this, [this, prompt = *taken.prompt, autoSend = taken.autoSend] {
        // The timer has this screen as its context, so the call is dropped if the screen is
        // destroyed first; the prompt is captured by value.
        applySuggestion(prompt, autoSend);
    });
}

void AgentsScreenState::applySuggestion(const QString& prompt, bool autoSend)
{
    setComposerText(prompt);
    // When the composer is disabled, an automatic prompt such as "Mon agenda" stays in the
    // composer with the focus, ready to be sent by hand.
    if (autoSend && composerEnabled())
        _send();
    else
        Q_EMIT focusComposerRequested(true);
}

// ---------------------------------------------------------------------------
// Files made by tools

QCoro::Task<> AgentsScreenState::_openGeneratedFile(const QString& nameIn, QObject* requester)
{
    // Copied because the parameter is a reference and the gesture returns at the first suspension,
    // while the opening still goes on.
    const QString name = nameIn;
    QPointer<AgentsScreenState> self(this);
    // Without a requester the screen stands in for it, so a null pointer later on means that the
    // chip was destroyed, not that none was given.
    QPointer<QObject> chip(requester ? requester : this);
    try {
        if (!m_sandbox)
            co_return;
        co_await m_sandbox->openFile(name);
    } catch (const std::exception& e) {
        if (self && chip)
            snack(QStringLiteral("Erreur ouverture : ") + failureText(e));
    }
}

#include "agents_screen_state.moc"
