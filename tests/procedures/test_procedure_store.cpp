/*
 * Runs the real provider against the development store behind the test peer, so that both sides
 * must agree on the messages they exchange. One test follows a procedure through its life: list,
 * full content, creation, change, deletion, then a second deletion and a save that must be
 * refused. Its steps build on each other, as the counts and the id come from the step before. The
 * other test checks the shortening of contents into previews directly, with no link.
 */
#include "core/providers/procedures_provider.h"
#include "procedure_store.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"

// The development daemon's procedures, as the holder reads them.
class TestProcedureStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHolderManagesTheSamples()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        ProcedureStore store([] { return qint64(1747224000); });
        // The store must answer on the peer before the provider asks for its list.
        store.install(f.peer);
        ProceduresProvider p(*f.daemon);
        TaskWait::result(p.refresh());
        QCOMPARE(p.totalCount(), 6);
        QVERIFY(p.categories().contains(QStringLiteral("Facturation")));

        // The list carries previews; the whole content comes with "memory.get".
        const BusinessProcedure first = p.procedures().first();
        QVERIFY(first.content().isEmpty());
        QVERIFY(first.preview().startsWith(QStringLiteral("Étapes · Créer la facture")));
        const auto full = TaskWait::result(p.getFullContent(first.id()));
        QVERIFY(full && full->content().startsWith(QStringLiteral("## Étapes\n1. Créer")));

        // An empty id in the draft asks for a new procedure. The fields are, in order, id, name,
        // content, category and tags.
        QVERIFY(TaskWait::result(p.saveProcedure({{},
                                                  QStringLiteral("Fermeture de l'atelier"),
                                                  QStringLiteral("- Couper le compresseur"),
                                                  QStringLiteral("Logistique"),
                                                  {QStringLiteral("atelier")}})));
        QCOMPARE(p.totalCount(), 7);
        // The procedure just saved comes first in the list, which is how the test gets the id that
        // the store gave it. Its preview has lost the "- " of the list item.
        const BusinessProcedure added = p.procedures().first();
        QCOMPARE(added.name(), QStringLiteral("Fermeture de l'atelier"));
        QCOMPARE(added.preview(), QStringLiteral("Couper le compresseur"));

        // With a known id the save replaces the record: the name changes and the count stays at 7.
        QVERIFY(TaskWait::result(p.saveProcedure({added.id(),
                                                  QStringLiteral("Fermeture"),
                                                  QStringLiteral("Tout éteindre"),
                                                  QStringLiteral("Général"),
                                                  {}})));
        QCOMPARE(p.procedures().first().name(), QStringLiteral("Fermeture"));
        QCOMPARE(p.totalCount(), 7);

        QVERIFY(TaskWait::result(p.deleteProcedure(added.id())));
        QCOMPARE(p.totalCount(), 6);
        // The id is gone after the first deletion, so the same call now reports failure.
        QVERIFY(!TaskWait::result(p.deleteProcedure(added.id())));
        // An id that the store does not know is refused; it does not create a procedure under that
        // id.
        QVERIFY(!TaskWait::result(p.saveProcedure(
            {QStringLiteral("inconnue"), QStringLiteral("X"), QStringLiteral("Y"), {}, {}})));
    }

    void previews_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("preview");
        // The marks at the start of each line are dropped (heading, number, dash, quote) and the
        // lines are joined with " · ".
        QTest::newRow("markers dropped") << "## Étapes\n1. Créer\n- Relancer\n> Noter"
                                         << "Étapes · Créer · Relancer · Noter";
        // 200 characters are cut to the first 140, and the ellipsis is added after them, which
        // makes 141 in all.
        QTest::newRow("long text cut")
            << QString(200, u'a') << QString(140, u'a') + QStringLiteral("…");
        QTest::newRow("empty") << ""
                               << "";
    }

    void previews()
    {
        QFETCH(QString, content);
        QFETCH(QString, preview);
        QCOMPARE(ProcedureStore::previewOf(content), preview);
    }
};

QUORVAL_TEST_MAIN(TestProcedureStore)
#include "test_procedure_store.moc"
