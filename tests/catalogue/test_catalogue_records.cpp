/*
 * Takes a `CatalogueProvider` through a whole life of one item against `CatalogueRecords`, which
 * answers the peer's catalogue requests from a stored set instead of scripted replies. The samples
 * are loaded and surveyed first; then an item is added, updated and deleted, with the provider's
 * reloaded list read after each step. Last come two refusals by the records, which reach the
 * provider as errors. The steps build on one another, so their order matters.
 */
#include "catalogue_records.h"
#include "core/providers/catalogue_provider.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"

// The development daemon's catalogue, as the holder reads and changes it.
class TestCatalogueRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHolderManagesTheSamples()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // The records are given a fixed clock, so nothing here hangs on the real time.
        CatalogueRecords records([] { return qint64(1767225600); });
        // Must precede the provider, whose constructor already asks for the list.
        records.install(f.peer);
        CatalogueProvider p(*f.daemon);
        QVERIFY(QTest::qWaitFor([&] { return p.count() > 0 && !p.isLoading(); }));
        QVERIFY(!p.error());
        QCOMPARE(p.count(), 13);
        // Sorted by name: "Évacuation" after every plain letter.
        QCOMPARE(p.items().first().nom(), QStringLiteral("Abri de jardin en bois"));
        QCOMPARE(p.items().last().nom(), QStringLiteral("Évacuation des gravats"));
        QSet<double> rates;
        QSet<QString> types;
        for (const CatalogueItem& i : p.items()) {
            rates << i.tvaTaux();
            types << i.typePrestation();
        }
        QCOMPARE(rates, (QSet<double>{20.0, 10.0, 5.5}));
        QCOMPARE(types, (QSet<QString>{"service", "vente"}));

        CatalogueDraft draft{QStringLiteral("service"),
                             QStringLiteral("Pose de parquet"),
                             QStringLiteral("Flottant, sous-couche comprise"),
                             QStringLiteral("m2"),
                             28.0,
                             10.0};
        QVERIFY(TaskWait::result(p.addItem(draft)));
        QCOMPARE(p.count(), 14);
        const auto added = std::find_if(p.items().cbegin(), p.items().cend(), [](const auto& i) {
            return i.nom() == QStringLiteral("Pose de parquet");
        });
        QVERIFY(added != p.items().cend());
        // The draft carries no id, so the item is found by name and its id copied: each later
        // change reloads the list that the iterator points into.
        const QString id = added->id();
        QCOMPARE(added->description(), draft.description);

        // An update without a description clears it.
        draft.description.reset();
        draft.prixUnitaireHt = 30.0;
        QVERIFY(TaskWait::result(p.updateItem(id, draft)));
        QVERIFY(!p.item(id)->description());
        QCOMPARE(p.item(id)->prixUnitaireHt(), 30.0);

        QVERIFY(TaskWait::result(p.deleteItem(id)));
        QCOMPARE(p.count(), 13);
        // The same id a second time: it is gone by now, so the records refuse, and the count
        // checked above stays the last word on the list.
        QVERIFY(!TaskWait::result(p.deleteItem(id)));
        QCOMPARE(p.error().value_or(QString()), QStringLiteral("Exception: Article introuvable"));
        // An empty name is sent all the same and refused by the records, as the "Exception: "
        // before the message shows.
        draft.nom.clear();
        QVERIFY(!TaskWait::result(p.addItem(draft)));
        QVERIFY(p.error()->startsWith(QStringLiteral("Exception: Article invalide")));
    }
};

QUORVAL_TEST_MAIN(TestCatalogueRecords)
#include "test_catalogue_records.moc"
