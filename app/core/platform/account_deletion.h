#pragma once
// The cloud function that deletes the signed-in user's account: one HTTPS
// POST to <functions endpoint>/deleteAccount with the identity token as
// bearer. Status 200 means deleted; any other status fails with the
// answer's "error" member, or "Erreur <status>". The call is bounded by two
// time-outs (until the request is written, then until the answer is
// complete). The token is never logged.

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>

namespace AccountDeletion {

inline constexpr std::chrono::seconds kConnectTimeout{30};
inline constexpr std::chrono::seconds kResponseTimeout{60};

// The build's functions endpoint, unless a test set another.
QUrl endpoint();
// An empty address puts the build's one back.
void setEndpoint(const QUrl& url);

// Throws RequestError: general (the function's refusal, or an answer that
// is not a JSON object), timeout, or transport (TLS, network).
QCoro::Task<> deleteAccount(const QString& idToken);

} // namespace AccountDeletion
