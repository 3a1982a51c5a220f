/*
 * Sets up a loopback server with one canned JSON reply, on the port taken from the build's
 * functions URL.
 */
#include "account_functions.h"

#include "core/build_config.h"

AccountFunctions::AccountFunctions(quint16 port) : m_server(port)
{
    m_server.respond(200, QByteArrayLiteral("{\"deleted\":true}"));
}

quint16 AccountFunctions::defaultPort()
{
    return quint16(QUrl(QString::fromUtf8(BuildConfig::functionsUrl)).port(0));
}
