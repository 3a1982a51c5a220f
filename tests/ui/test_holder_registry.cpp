/*
 * Checks when the HolderRegistry singleton creates its holders and in which order, as
 * createdHolders() tells it. build() makes an eager pair, the accessors make the rest at the first
 * request, and a holder's dependencies are made before it. The registry outlives each test, so
 * cleanup() tears it down after each one.
 */
#include "core/providers/observation_provider.h"
#include "core/providers/chat_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/sandbox_provider.h"
#include "support/test_main.h"

class TestHolderRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { HolderRegistry::instance().tearDown(); }

    void buildCreatesTheChatAndTheLinkItNeeds()
    {
        HolderRegistry& registry = HolderRegistry::instance();
        QVERIFY(registry.createdHolders().isEmpty());
        registry.build();
        // The list is in creation order: the chat needs the link, so the link comes first.
        QCOMPARE(registry.createdHolders(),
                 (QStringList{QStringLiteral("DaemonProvider"), QStringLiteral("ChatProvider")}));
    }

    void holdersAreCreatedOnceOnFirstRequest()
    {
        HolderRegistry& registry = HolderRegistry::instance();
        registry.build();
        SandboxProvider* sandbox = &registry.sandbox();
        DevisProvider* devis = &registry.devis();
        // Comparing addresses shows that the same object comes back, not an equal one.
        QCOMPARE(&registry.sandbox(), sandbox);
        QCOMPARE(&registry.devis(), devis);
        registry.build();  // a second build creates nothing more
        QCOMPARE(registry.createdHolders(),
                 (QStringList{QStringLiteral("DaemonProvider"), QStringLiteral("ChatProvider"),
                              QStringLiteral("SandboxProvider"), QStringLiteral("DevisProvider")}));
    }

    void theObservationsComeLastFromTheHoldersTheyRead()
    {
        HolderRegistry& registry = HolderRegistry::instance();
        // build() is not called, so this one request makes the whole chain and ChatProvider stays
        // absent.
        ObservationProvider* observations = &registry.observations();
        QCOMPARE(&registry.observations(), observations);
        QCOMPARE(registry.createdHolders(),
                 (QStringList{QStringLiteral("DaemonProvider"), QStringLiteral("CrmProvider"),
                              QStringLiteral("DevisProvider"), QStringLiteral("TresorerieProvider"),
                              QStringLiteral("ObservationProvider")}));
    }
};

QUORVAL_TEST_MAIN(TestHolderRegistry)
#include "test_holder_registry.moc"
