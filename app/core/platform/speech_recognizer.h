#pragma once
// Speech recognition for dictation: initialise (available or not), listen
// with settings and a result callback that tells partial from final
// results, and stop. One recogniser serves the whole run; tests install a
// scripted one. This Linux build has no French recogniser: the recogniser
// of the run reports that recognition is not available.

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class SpeechRecognizer {
public:
    enum class ListenMode { confirmation, dictation, search };

    struct ListenOptions {
        QString localeId = QStringLiteral("fr_FR");
        bool partialResults = true;
        ListenMode listenMode = ListenMode::confirmation;
        bool onDevice = false;
        bool cancelOnError = false;
        bool autoPunctuation = false;
        bool enableHaptics = false;
        // 0: the recogniser's default sample rate.
        int sampleRate = 0;
        std::chrono::milliseconds pauseFor{std::chrono::seconds(3)};
        std::chrono::milliseconds listenFor{std::chrono::seconds(30)};
    };

    // The recognised words (the best alternative, "" when there is none)
    // and whether the result is the final one.
    using ResultHandler = std::function<void(const QString& words, bool final)>;
    using ErrorHandler = std::function<void(const QString& message)>;

    virtual ~SpeechRecognizer() = default;

    // True when recognition can be used; `onError` receives the errors of
    // later listening. Throws nothing. (Handlers are taken by reference and
    // copied before any suspension: GCC 12 corrupts coroutine parameters
    // passed by value from temporaries.)
    virtual QCoro::Task<bool> initialize(const ErrorHandler& onError) = 0;
    // Starts listening; results arrive through `onResult` as they come.
    virtual QCoro::Task<> listen(const ListenOptions& options, const ResultHandler& onResult) = 0;
    // Stops listening (nothing when not listening). Throws nothing.
    virtual QCoro::Task<> stop() = 0;

    // The recogniser of the run (the unavailable one unless a test set another).
    static SpeechRecognizer& instance();
    static void setInstance(std::unique_ptr<SpeechRecognizer> recognizer); // nullptr: default
};

// No recognition engine for French is packaged for Linux: initialising
// always answers "not available", and nothing is ever heard.
class UnavailableSpeechRecognizer : public SpeechRecognizer {
public:
    QCoro::Task<bool> initialize(const ErrorHandler& onError) override;
    QCoro::Task<> listen(const ListenOptions& options, const ResultHandler& onResult) override;
    QCoro::Task<> stop() override;
};
