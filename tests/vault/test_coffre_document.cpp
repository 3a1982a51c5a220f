/*
 * Checks how vault records are read from JSON and shown. One group feeds small fixtures to
 * CoffreDocument and expects either a record or a ReplyShape::Error, through the parsed tree as
 * well as straight from a reply's document, which must agree. Another checks the texts, icons and
 * categories derived from the values. The last ones go through CoffreProvider, where a bad record
 * is left out of a list while a list of the wrong shape is refused as a whole.
 */
#include "core/json_document.h"
#include "core/models/coffre_document.h"
#include "core/models/reply_shape.h"
#include "core/providers/coffre_provider.h"
#include "support/json_compare.h"
#include "support/test_main.h"

// The vault's records read strictly from JSON fixtures, their display
// values, and a list reply with one unreadable document among good ones.
class TestCoffreDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDocumentIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        QTest::newRow("empty") << QByteArray("{}") << true;
        // Null counts as absent and an unknown key is passed over, so this record equals an empty
        // one.
        QTest::newRow("null members and unknown keys")
            << QByteArray("{'nom':null,'tags':null,'lien_devis_id':null,'autre':[1]}") << true;
        QTest::newRow("a name as a number") << QByteArray("{'nom':3}") << false;
        QTest::newRow("a tag that is a number") << QByteArray("{'tags':['a',2]}") << false;
        QTest::newRow("tags as text") << QByteArray("{'tags':'a,b'}") << false;
        // The type is checked even for a member that is not otherwise used, so a wrong reply does
        // not pass unnoticed.
        QTest::newRow("an unused link as a number") << QByteArray("{'lien_devis_id':4}") << false;
        QTest::newRow("an unused time as text") << QByteArray("{'updated_at_unix':'hier'}") << false;
        QTest::newRow("a size as text") << QByteArray("{'taille_octets':'2 Ko'}") << false;
        // 1e300 is a valid JSON number but far beyond a 64-bit integer, so it has to be refused
        // before the conversion.
        QTest::newRow("a date out of range") << QByteArray("{'date_unix':1e300}") << false;
        QTest::newRow("not an object") << QByteArray("['cf_1']") << false;
    }

    void aDocumentIsReadStrictly()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const Json object = quotedJson(json.constData());
        if (!readable) {
            // The error type is part of the check: a plain JSON exception would fail the row.
            QVERIFY_THROWS_EXCEPTION(ReplyShape::Error, CoffreDocument::fromJson(object));
            return;
        }
        const CoffreDocument d = CoffreDocument::fromJson(object);
        // The readable rows carry no usable value, so each must give the defaults: category
        // "autre", time 0 and no tags. A new readable row with a real value would not fit here.
        QCOMPARE(d, CoffreDocument());
        QCOMPARE(d.categorie(), QStringLiteral("autre"));
        QCOMPARE(d.date().toSecsSinceEpoch(), qint64(0));
        QVERIFY(d.tags().isEmpty());
    }

    // Read straight from a reply's document, a key given twice counts once,
    // at its first place and its last value, as in the tree: the same
    // record, or the same refusal.
    void aRepeatedKeyReadsAsInTheTree_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("outcome"); // the tags, or the refusal
        QTest::newRow("tags given twice")
            << QByteArray(R"({"tags":["x"],"nom":"a","tags":["y","z"]})") << QStringLiteral("y,z");
        // The number 3 is overwritten by "b" before the types are checked, so the record is
        // readable.
        QTest::newRow("a wrong first value")
            << QByteArray(R"({"nom":3,"tags":["t"],"nom":"b"})") << QStringLiteral("t");
        // The last value is null, which counts as absent: the earlier "x" does not come back.
        QTest::newRow("a null last value")
            << QByteArray(R"({"tags":["x"],"tags":null})") << QString();
        // Both keys end with a wrong value. "nom" keeps its first place and is refused first;
        // taken at its last place, it would leave "tags" to be named instead.
        QTest::newRow("the refusal at the first place")
            << QByteArray(R"({"nom":"a","tags":"t","nom":3})")
            << QStringLiteral("\"nom\" : texte attendu, reçu number");
    }

    void aRepeatedKeyReadsAsInTheTree()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, outcome);
        // Turns a record or a refusal into one text, so that both kinds of row share a single
        // comparison.
        const auto read = [](const Json& value) {
            try {
                return CoffreDocument::fromJson(value).tags().join(',');
            } catch (const ReplyShape::Error& e) {
                return QString::fromUtf8(e.what());
            }
        };
        const auto readElement = [](const JsonElement& value) {
            try {
                return CoffreDocument::fromElement(value).tags().join(',');
            } catch (const ReplyShape::Error& e) {
                return QString::fromUtf8(e.what());
            }
        };
        QCOMPARE(read(JsonUtil::parse(json)), outcome);
        // The same bytes without the tree, where repeated keys have not been merged beforehand.
        QCOMPARE(readElement(JsonUtil::Document::parse(json).root()), outcome);
    }

    void aFullDocumentKeepsItsValues()
    {
        const CoffreDocument d = CoffreDocument::fromJson(quotedJson(
            "{'id':'cf_1','nom':'Facture Point P','categorie':'archives','extension':'PDF',"
            "'taille_octets':2048.9,'date_unix':1700000000.7,'tags':['fournisseur','Q1'],"
            "'notes':'BA13','chemin':'/coffre/cf_1.pdf','lien_tresorerie_id':'tr_3',"
            "'created_at_unix':1700000000}"));
        QCOMPARE(d.id(), QStringLiteral("cf_1"));
        QCOMPARE(d.nom(), QStringLiteral("Facture Point P"));
        QCOMPARE(d.categorie(), QStringLiteral("archives")); // carried unchanged
        QCOMPARE(d.extension(), QStringLiteral("PDF"));
        // Fractions are cut, not rounded: 2048.9 gives 2048, and the date loses its .7 in the same
        // way.
        QCOMPARE(d.tailleOctets(), qint64(2048));
        QCOMPARE(d.tailleStr(), QStringLiteral("2 Ko"));
        QCOMPARE(d.dateUnix(), qint64(1700000000));
        QCOMPARE(d.tags(), (QStringList{"fournisseur", "Q1"}));
        QCOMPARE(d.chemin(), QStringLiteral("/coffre/cf_1.pdf"));
    }

    void theSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 o";
        QTest::newRow("1023") << qint64(1023) << "1023 o";
        QTest::newRow("1024") << qint64(1024) << "1 Ko";
        // 1535 / 1024 is just under 1.5 and rounds down; one byte more gives 1.5 and rounds up to
        // 2.
        QTest::newRow("1535") << qint64(1535) << "1 Ko";
        QTest::newRow("1536") << qint64(1536) << "2 Ko";
        // Exactly 2.5: halves go up to 3, where rounding to even would give 2.
        QTest::newRow("2560, halfway up") << qint64(2560) << "3 Ko";
        // The unit is chosen from the bytes before rounding, so one byte short of a megabyte reads
        // 1024 Ko and not 1.0 Mo.
        QTest::newRow("1048575") << qint64(1048575) << "1024 Ko";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 Mo";
        QTest::newRow("1572864") << qint64(1572864) << "1.5 Mo";
        // Exactly 3.25, so the half goes up at the decimal too: 3.3.
        QTest::newRow("3407872") << qint64(3407872) << "3.3 Mo";
    }

    void theSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(coffreTailleText(bytes), text);
    }

    void theIconOfAnExtension()
    {
        // The case of the extension does not matter, as "PDF" and "Docx" show.
        QCOMPARE(iconForExtension(QStringLiteral("PDF")), QStringLiteral("picture_as_pdf"));
        QCOMPARE(iconForExtension(QStringLiteral("jpeg")), QStringLiteral("image"));
        QCOMPARE(iconForExtension(QStringLiteral("Docx")), QStringLiteral("description"));
        QCOMPARE(iconForExtension(QStringLiteral("csv")), QStringLiteral("table_chart"));
        QCOMPARE(iconForExtension(QStringLiteral("7z")), QStringLiteral("folder_zip"));
        // An extension outside the table gets the generic icon, even for an archive, and so does
        // an empty one.
        QCOMPARE(iconForExtension(QStringLiteral("tar")), QStringLiteral("insert_drive_file"));
        QCOMPARE(iconForExtension(QString()), QStringLiteral("insert_drive_file"));
    }

    void theCategories()
    {
        QStringList ids;
        for (const CoffreCategorie& c : CoffeCats::all())
            ids << c.id;
        // The order is checked as well as the ids.
        QCOMPARE(ids, (QStringList{"note_frais", "facture_fournisseur", "contrat", "justificatif",
                                   "autre"}));
        QCOMPARE(CoffeCats::fromId(QStringLiteral("contrat")).label, QStringLiteral("Contrats"));
        // The lookup is exact: "Contrat" with a capital is unknown and falls back to the last
        // category's label.
        for (const char* unknown : {"Contrat", "", "facture"})
            QCOMPARE(CoffeCats::fromId(QString::fromUtf8(unknown)).label, QStringLiteral("Autres"));
    }

    void oneUnreadableDocumentIsLeftOutOfTheList()
    {
        // Starts at -1 so that the check below fails if the count is never written.
        int skipped = -1;
        const QList<CoffreDocument> docs = CoffreProvider::documentsOfReply(
            quotedJson("{'result':{'documents':[{'id':'a'},{'id':'b','tags':[1]},7,{'id':'c'}]}}"),
            &skipped);
        // "b" has a number among its tags and 7 is not an object; the other two keep their order.
        QCOMPARE(skipped, 2);
        QCOMPARE(docs.size(), qsizetype(2));
        QCOMPARE(docs[0].id(), QStringLiteral("a"));
        QCOMPARE(docs[1].id(), QStringLiteral("c"));
        // No result, or no documents: an empty vault; a wrong shape throws.
        QVERIFY(CoffreProvider::documentsOfReply(quotedJson("{}")).isEmpty());
        QVERIFY(CoffreProvider::documentsOfReply(quotedJson("{'result':{}}")).isEmpty());
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                 CoffreProvider::documentsOfReply(
                                     quotedJson("{'result':{'documents':{'id':'a'}}}")));
    }

    void aFileNameSplitsAtItsLastDot()
    {
        using P = std::pair<QString, QString>;
        // Only the last dot separates, and the extension is lowered: "PDF" becomes "pdf" while
        // "2024" stays in the name.
        QCOMPARE(CoffreProvider::splitFileName(QStringLiteral("facture.2024.PDF")),
                 P("facture.2024", "pdf"));
        // Without a dot the whole name is kept and the extension is "bin".
        QCOMPARE(CoffreProvider::splitFileName(QStringLiteral("LISEZMOI")), P("LISEZMOI", "bin"));
    }
};

QUORVAL_TEST_MAIN(TestCoffreDocument)
#include "test_coffre_document.moc"
