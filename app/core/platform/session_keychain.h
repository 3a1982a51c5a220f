#pragma once
// The one place where the kept session lives between runs: an entry of the
// desktop's keychain (Secret Service on Linux). Never a plain file: without a
// usable keychain the session is simply not kept.

#include <QCoroTask>
#include <QString>
#include <optional>

class SessionKeychain {
public:
    struct Read {
        bool ok = false;               // false: the keychain could not be used
        std::optional<QString> secret; // none: no entry
        QString error;                 // the keychain's own text when !ok
    };

    // `entry` names the entry inside the application's keychain service.
    explicit SessionKeychain(QString entry);

    QString entry() const { return m_entry; }

    QCoro::Task<Read> read() const;
    // Both return the keychain's error text, empty on success.
    QCoro::Task<QString> write(const QString& secret) const;
    QCoro::Task<QString> remove() const;

private:
    QString m_entry;
};
