#pragma once
// The failure of a daemon request (and of the other asynchronous operations
// that follow the same rules): a general error, a time-out, or the socket's
// own transport error. Each has a French message and a text form.

#include <QString>
#include <exception>
#include <string>

class RequestError : public std::exception {
public:
    enum class Kind { General, Timeout, Transport };

    static RequestError general(const QString& message) { return {Kind::General, message}; }
    static RequestError timeout(const QString& message) { return {Kind::Timeout, message}; }
    static RequestError transport(const QString& message) { return {Kind::Transport, message}; }

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }

    // "Exception: <message>" for a general error, "TimeoutException: <message>"
    // for a time-out, the transport's own text for a transport error.
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    // Text form of any exception: RequestError::toString(), else what().
    static QString textOf(const std::exception& e);
    // The message alone: RequestError::message(), else what().
    static QString messageOf(const std::exception& e);
    // `text` with its first "Exception: " removed, as the holders keep it.
    static QString withoutExceptionPrefix(const QString& text);

private:
    RequestError(Kind kind, QString message);

    Kind m_kind;
    QString m_message;
    std::string m_what;
};
