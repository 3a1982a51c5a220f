#include "request_error.h"

RequestError::RequestError(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message))
{
    m_what = toString().toStdString();
}

QString RequestError::toString() const
{
    switch (m_kind) {
    case Kind::General:
        return QStringLiteral("Exception: ") + m_message;
    case Kind::Timeout:
        return QStringLiteral("TimeoutException: ") + m_message;
    case Kind::Transport:
        return m_message;
    }
    return m_message;
}

QString RequestError::textOf(const std::exception& e)
{
    if (auto* re = dynamic_cast<const RequestError*>(&e))
        return re->toString();
    return QString::fromUtf8(e.what());
}

QString RequestError::messageOf(const std::exception& e)
{
    if (auto* re = dynamic_cast<const RequestError*>(&e))
        return re->message();
    return QString::fromUtf8(e.what());
}

QString RequestError::withoutExceptionPrefix(const QString& text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    const qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return text;
    QString out = text;
    out.remove(at, prefix.size());
    return out;
}
