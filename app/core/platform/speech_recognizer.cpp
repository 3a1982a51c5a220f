/*
 * Holds the run's one recogniser and supplies the unavailable default, which answers no and ends
 * listen and stop at once.
 */
#include "speech_recognizer.h"

namespace {
std::unique_ptr<SpeechRecognizer>& current()
{
    static std::unique_ptr<SpeechRecognizer> recognizer;
    return recognizer;
}
} // namespace

SpeechRecognizer& SpeechRecognizer::instance()
{
    if (!current())
        current() = std::make_unique<UnavailableSpeechRecognizer>();
    return *current();
}

void SpeechRecognizer::setInstance(std::unique_ptr<SpeechRecognizer> recognizer)
{
    // Destroys the former recogniser, so references from instance() end here; after nullptr the
    // next instance() creates the default.
    current() = std::move(recognizer);
}

QCoro::Task<bool> UnavailableSpeechRecognizer::initialize(const ErrorHandler&)
{
    co_return false;
}

QCoro::Task<> UnavailableSpeechRecognizer::listen(const ListenOptions&, const ResultHandler&)
{
    co_return;
}

QCoro::Task<> UnavailableSpeechRecognizer::stop()
{
    co_return;
}
