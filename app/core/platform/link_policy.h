#pragma once
// Which links of shown content (previews, rendered Markdown) may leave the
// application, and opening them: web pages over http or https and e-mail
// addresses (mailto) go to the desktop's program; any other address (file,
// data, javascript, custom schemes ...) is refused and logged. Local folders
// have a door of their own (openFolder).

#include <QCoroTask>
#include <QUrl>

namespace LinkPolicy {

bool mayOpen(const QUrl& url);

// The rule for an address the daemon hands over to be opened (the draft of
// an e-mail in the web mail): a well-formed https address with a host.
bool isSecureWebAddress(const QString& url);

// True when the desktop took the address. Never throws.
QCoro::Task<bool> open(const QUrl& url);

// Shows a folder of the local disk in the desktop's file manager: only a
// folder that exists (a file, a missing path or an empty one is refused and
// logged), handed over as one local address, never through a shell. True
// when the desktop took it. Never throws.
QCoro::Task<bool> openFolder(const QString& path);

} // namespace LinkPolicy
