#include "devis_provider.h"

#include "daemon_provider.h"

DevisProvider::DevisProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
}

void DevisProvider::setFacturesEnRetardAvecEmail(int count)
{
    if (count == m_facturesEnRetardAvecEmail)
        return;
    m_facturesEnRetardAvecEmail = count;
    Q_EMIT changed();
}
