// The identity client's reading of the service's HTTP replies: sign-in and
// sign-up (the session, then the account's look-up), and a token refresh
// of a signed-in session. Every fault of a reply is an IdentityError.
//
// Input: one byte choosing the call, one the HTTP status, then the body.

#include "fuzz_http_replies.h"

#include "core/platform/identity_client.h"

namespace {

IdentityEndpoints endpoints()
{
    const QUrl base = FuzzHttp::server().url();
    return {QStringLiteral("fuzz-key"), base, base};
}

const QByteArray kSession = R"({"localId":"uid-1","email":"a@b.fr","idToken":"t1","refreshToken":"r1",)"
                            R"("expiresIn":"3600","users":[{"createdAt":"1700000000000"}]})";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const unsigned call = FuzzSupport::choose(data, size, 3);
    const int status = FuzzHttp::chooseStatus(data, size);
    const QByteArray body = FuzzSupport::bytes(data, size);
    LoopbackHttpServer& server = FuzzHttp::server();
    // One client for the run, signed out after each input: nothing else of
    // it outlives an input.
    static IdentityClient client(endpoints(), QString());
    try {
        switch (call) {
        case 0:
            server.respond(status, body);
            FuzzHttp::run(client.signInWithEmailAndPassword(QStringLiteral("a@b.fr"), QStringLiteral("pw")));
            break;
        case 1:
            server.respond(status, body);
            FuzzHttp::run(client.createUserWithEmailAndPassword(QStringLiteral("a@b.fr"), QStringLiteral("pw")));
            break;
        case 2:
            server.respond(200, kSession);
            FuzzHttp::run(client.signInWithEmailAndPassword(QStringLiteral("a@b.fr"), QStringLiteral("pw")));
            server.respond(status, body);
            FuzzHttp::run(client.idToken(true));
            break;
        }
    } catch (const IdentityError&) {
    }
    FuzzHttp::run(client.signOut());
    return 0;
}
