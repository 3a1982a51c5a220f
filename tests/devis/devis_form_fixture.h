#pragma once
// The document editor's form on real holders (documents, contacts, the
// profile and the ledger) over a live link to the test peer, which serves
// the development daemon's documents, contacts, ledger and mailbox; tests
// script the failures over them.

#include "core/providers/crm_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/profile_provider.h"
#include "core/providers/tresorerie_provider.h"
#include "crm_records.h"
#include "devis_mailbox.h"
#include "devis_records.h"
#include "settings/holder_fixture.h"
#include "stored_documents.h"
#include "tresorerie_records.h"
#include "ui/screens/documents/devis_form.h"

#include <QSignalSpy>

namespace {

constexpr qint64 kNow = 1767225600; // 2026-01-01 01:00 in Paris
constexpr qint64 kDay = 86400;

Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

struct FormFixture : HolderFixture {
    DevisRecords records{[] { return kNow; }};
    CrmRecords contacts{[] { return kNow; }};
    TresorerieRecords ledger{[] { return kNow; }};
    DevisMailbox mailbox;
    std::unique_ptr<DevisProvider> devis;
    std::unique_ptr<CrmProvider> crm;
    std::unique_ptr<ProfileProvider> profile;
    std::unique_ptr<TresorerieProvider> tresorerie;

    // `profileResult`: the "profile.get" result the profile holder loads.
    explicit FormFixture(const Json& profileResult = Json::object())
    {
        records.install(peer);
        contacts.install(peer);
        ledger.install(peer);
        mailbox.install(peer);
        answerWith(QStringLiteral("profile.get"), profileResult);
        devis = std::make_unique<DevisProvider>(*daemon);
        crm = std::make_unique<CrmProvider>(*daemon);
        profile = std::make_unique<ProfileProvider>(*daemon);
        tresorerie = std::make_unique<TresorerieProvider>(*daemon);
        const bool profileExpected = !profileResult.empty();
        ready = ready && QTest::qWaitFor([&] {
                    return !devis->documents().isEmpty() && !crm->contacts().isEmpty() &&
                           !devis->isLoading() && !tresorerie->entries().isEmpty() &&
                           (!profileExpected || !profile->profile().isEmpty());
                });
    }

    // A form made as the screen makes it, once its load has ended.
    std::unique_ptr<DevisForm> open(const QString& id,
                                    const QString& type = QStringLiteral("devis"),
                                    const std::optional<CrmContact>& contact = std::nullopt)
    {
        auto form = std::make_unique<DevisForm>(
            *devis, *crm, DevisForm::ActionHolders{daemon.get(), profile.get(), tresorerie.get()});
        form->setDocumentId(id);
        form->setTypeDoc(type);
        form->setOpeningContact(contact);
        form->componentComplete();
        if (!QTest::qWaitFor([&] { return !form->loading(); }))
            return nullptr;
        return form;
    }

    // Replaces the records' answer to `method` (their handlers come before
    // the peer's scripts).
    void answerWith(const QString& method, Json result)
    {
        peer.setHandler(method, [result](const Json& r) -> std::optional<Json> {
            return DaemonPeer::okReply(r, result);
        });
    }
    void failWith(const QString& method, const QString& message)
    {
        peer.setHandler(method, [message](const Json& r) -> std::optional<Json> {
            return DaemonPeer::errorReply(r, message);
        });
    }

    const DevisDocument* stored(const std::function<bool(const DevisDocument&)>& pick) const
    {
        return StoredDocuments::find(devis->documents(), pick);
    }
    QString firstId(const char* type, const char* status) const
    {
        return StoredDocuments::firstId(devis->documents(), type, status);
    }

    // The params of the next save's request (a cash-flow offer that
    // follows is answered "Plus tard").
    Json saveAndWait(DevisForm& form, const QString& method)
    {
        const int from = peer.frames().size();
        QSignalSpy saved(&form, &DevisForm::saved);
        const QMetaObject::Connection later =
            QObject::connect(&form, &DevisForm::tresorerieOfferRequested, &form, [&form] {
                QMetaObject::invokeMethod(
                    &form, [&form] { form.answerTresorerieOffer(false); }, Qt::QueuedConnection);
            });
        form.save();
        const bool done = QTest::qWaitFor([&] { return saved.count() == 1; });
        QObject::disconnect(later);
        if (!done)
            return Json();
        return peer.waitForMethod(method, from).value("params", Json());
    }
};

} // namespace
