#pragma once
// The key-value preferences store: one INI file in the application's config
// folder, read and written through typed accessors.
//
// INI gives every value back as text in a new process, so each typed read
// accepts the text forms ("42", "true"/"false"/"1"/"0", a one-item list
// stored as a plain string, an empty list stored as "@Invalid()").
// A read returns std::nullopt when the key is absent and throws
// PreferencesError when the stored value is not of the asked type; a write
// throws PreferencesError when the store could not be written.
//
// A deferred write (setStringDeferred) puts the value in the store at once,
// so every read sees it, and writes the file once for all the deferred
// writes of kDeferredWriteDelay: a value saved at every change (a
// conversation's history) costs one file write per burst, not one each. Its
// completion fails with PreferencesError when that file write fails: await
// it to report the failure. Any immediate write, the end of the event loop
// and the end of the store write the deferred values too; a failure at the
// store's end is also logged, as those who wrote may be gone.

#include "core/completion.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;

class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Preferences {
public:
    // The store of the run. Opened on first use at filePath().
    static Preferences& instance();

    // Where the store lives: by default "preferences.ini" in the
    // application's config folder. Tests point it at a temporary file;
    // changing it reopens the store.
    static void setFilePath(const QString& path);
    static QString filePath();

    bool contains(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setInt(const QString& key, qint64 value);
    void setBool(const QString& key, bool value);
    void setDouble(const QString& key, double value);
    void setStringList(const QString& key, const QStringList& value);
    void remove(const QString& key);

    static constexpr std::chrono::milliseconds kDeferredWriteDelay{250};
    [[nodiscard]] Completion<> setStringDeferred(const QString& key, const QString& value);
    // Writes the deferred values now (the next immediate write does too).
    void flush();

    ~Preferences();

private:
    explicit Preferences(const QString& path);
    void write(const QString& key, const QVariant& value);
    void commit(const QString& key);
    void settleDeferred(const QString& failure);

    std::unique_ptr<QSettings> m_settings;
    // The deferred writes not yet in the file: the completion they share and
    // their keys (for the failure's text).
    std::optional<Completion<>> m_deferred;
    QStringList m_deferredKeys;
};
