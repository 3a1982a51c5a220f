#pragma once
// The conversation as a list model for the agents screen: one row per
// ChatMessage, oldest first. Only ChatProvider changes it, row by row, so
// that a view keeps the bubbles it has already laid out.
//
// Roles (QML names): messageId, text, type ("user", "agent", "toolUse",
// "error"), toolStatus, toolDetail, imageB64 (texts; "" when absent), images
// (list of base64 texts; empty when none), timestamp (local date-time).

#include "chat_message.h"

#include <QAbstractListModel>
#include <vector>

class ChatMessageModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        TextRole,
        TypeRole,
        ToolStatusRole,
        ToolDetailRole,
        ImageB64Role,
        ImagesRole,
        TimestampRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_messages.size()); }
    const std::vector<ChatMessage>& messages() const { return m_messages; }
    const ChatMessage& at(int row) const { return m_messages[size_t(row)]; }

    void append(ChatMessage message);
    void replace(int row, ChatMessage message);
    void remove(int row);
    void reset(std::vector<ChatMessage> messages);

Q_SIGNALS:
    void countChanged();

private:
    std::vector<ChatMessage> m_messages;
};
