/*
 * Exposes a vector of messages to views as rows and roles. Each mutator wraps its edit in the Qt
 * notifications that belong to it, and countChanged comes last, when the vector and the view
 * already agree. The replace and remove methods expect a row from 0 to count() - 1.
 */
#include "chat_message_model.h"

int ChatMessageModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows have no children, so a valid parent reports 0.
    return parent.isValid() ? 0 : count();
}

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const
{
    // at() does not check its row, so this guard has to come first.
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const ChatMessage& m = at(index.row());
    switch (role) {
    case MessageIdRole:
        return m.id();
    case Qt::DisplayRole:
    case TextRole:
        return m.text();
    case TypeRole:
        return wireName(m.type());
    case ToolStatusRole:
        return m.toolStatus().value_or(QString());
    case ToolDetailRole:
        return m.toolDetail().value_or(QString());
    case ImageB64Role:
        return m.imageB64().value_or(QString());
    case ImagesRole:
        return m.images().value_or(QStringList());
    case TimestampRole:
        return m.timestamp();
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const
{
    return {
        {MessageIdRole, "messageId"},
        {TextRole, "text"},
        {TypeRole, "type"},
        {ToolStatusRole, "toolStatus"},
        {ToolDetailRole, "toolDetail"},
        {ImageB64Role, "imageB64"},
        {ImagesRole, "images"},
        {TimestampRole, "timestamp"},
    };
}

void ChatMessageModel::append(ChatMessage message)
{
    const int row = count();
    beginInsertRows({}, row, row);
    m_messages.push_back(std::move(message));
    endInsertRows();
    Q_EMIT countChanged();
}

void ChatMessageModel::replace(int row, ChatMessage message)
{
    m_messages[size_t(row)] = std::move(message);
    // No role list is passed, which tells views that every role may have changed.
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed);
}

void ChatMessageModel::remove(int row)
{
    beginRemoveRows({}, row, row);
    m_messages.erase(m_messages.begin() + row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void ChatMessageModel::reset(std::vector<ChatMessage> messages)
{
    // Compared before the move, because afterwards m_messages already holds the new list.
    const bool countChanges = messages.size() != m_messages.size();
    beginResetModel();
    m_messages = std::move(messages);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}
