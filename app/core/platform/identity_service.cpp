#include "identity_service.h"

#include <QPointer>

namespace {
QPointer<IdentityService>& current()
{
    static QPointer<IdentityService> s;
    return s;
}
} // namespace

IdentityService* IdentityService::instance()
{
    return current();
}

void IdentityService::setInstance(IdentityService* service)
{
    current() = service;
}
