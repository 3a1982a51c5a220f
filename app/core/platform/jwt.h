#pragma once
// Reading the payload of a JSON Web Token, without checking its signature:
// the tokens read here are the ones the identity service has just handed to
// this client.

#include "core/json.h"

#include <QString>
#include <optional>

namespace Jwt {

// The payload object of a three-part token; none when the token does not
// have exactly three dot-separated parts, its middle part is not base64url,
// its bytes are not UTF-8, or its text is not a JSON object.
std::optional<Json> payload(const QString& token);

} // namespace Jwt
