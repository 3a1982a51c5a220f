#pragma once
// Which links of shown content (previews, rendered Markdown) may leave the
// application, and opening them: web pages over http or https and e-mail
// addresses (mailto) go to the desktop's program; any other address (file,
// data, javascript, custom schemes ...) is refused and logged.

#include <QCoroTask>
#include <QUrl>

namespace LinkPolicy {

bool mayOpen(const QUrl& url);

// The rule for an address the daemon hands over to be opened (the draft of
// an e-mail in the web mail): a well-formed https address with a host.
bool isSecureWebAddress(const QString& url);

// True when the desktop took the address. Never throws.
QCoro::Task<bool> open(const QUrl& url);

} // namespace LinkPolicy
