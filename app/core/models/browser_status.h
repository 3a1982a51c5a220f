#pragma once
// The state of the agents' web browser as the daemon reports it.

#include <QObject>

namespace BrowserStatusType {
Q_NAMESPACE

enum class BrowserStatus { configured, autoDetected, notFound, pathInvalid, unknown };
Q_ENUM_NS(BrowserStatus)

} // namespace BrowserStatusType

using BrowserStatus = BrowserStatusType::BrowserStatus;
