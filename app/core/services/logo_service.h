#pragma once
// The user's company logo, kept as standard base64 text (with "=" fill) under
// "pelumar_logo_b64" in the preferences store. The bytes are those of the
// picked image file, unchanged. A failure of the store (PreferencesError) is
// passed on to the caller; a value that is not valid base64 reads as no logo.

#include <QByteArray>
#include <optional>

class LogoService {
public:
    static constexpr const char* kPreferenceKey = "pelumar_logo_b64";

    // The logo's bytes, or nothing when there is none (absent, empty or not
    // valid base64).
    static std::optional<QByteArray> getLogo();
    // Stores the bytes, replacing any earlier logo.
    static void setLogo(const QByteArray& bytes);
    static void clearLogo();

    LogoService() = delete;
};
