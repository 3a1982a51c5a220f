#pragma once
// The agents screen's pictures: a conversation with tool chips, a picture
// of a tool and Markdown, with the session panel on the left and on the
// right, a reply on its way with its progress, the greeting with its
// suggestions, the narrow window's drawer, the session menu and files
// dragged over the conversation.

#include "sandbox_shots.h"

#include <QSize>

using SizedCapture =
    std::function<bool(const QByteArray& qml, const QString& file,
                       const std::function<void(QQuickItem*)>& prepare, QSize size)>;

bool captureAgentsScreens(const QString& out, const SizedCapture& capture);
