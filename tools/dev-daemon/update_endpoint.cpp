/*
 * Serves one fixed JSON answer, built at construction from the build's own version.
 */
#include "update_endpoint.h"

#include "core/build_config.h"
#include "core/json.h"

UpdateEndpoint::UpdateEndpoint(quint16 port) : m_server(port)
{
    const Json answer{{"version", BuildConfig::version}, {"notes", "Version de développement"}};
    m_server.respond(200, QByteArray::fromStdString(answer.dump()));
}

quint16 UpdateEndpoint::defaultPort()
{
    // An endpoint URL without an explicit port gives 0.
    return quint16(QUrl(QString::fromUtf8(BuildConfig::updateEndpoint)).port(0));
}
