/*
 * Runs the sandbox holder against a peer that SandboxRecords equips to answer the sandbox methods,
 * so a change made by one request shows in the replies to later ones. One test loads the samples
 * and reads a few back as text or bytes. The other starts without them, uploads, reorganises and
 * deletes, then looks at the resulting list. The records and the holder both use the fixture, so
 * it is declared first and destroyed last.
 */
#include "core/providers/sandbox_provider.h"
#include "sandbox_records.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"
#include "ui/screens/sandbox/sandbox_screen_state.h"

#include <QSet>

// The holder against the development daemon's sandbox: what `make run`
// shows is what the holder reads.
class TestSandboxDevRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSamplesCoverEveryIconTypeAndReadBack()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxRecords records(f.peer);
        SandboxProvider p(*f.daemon);
        TaskWait::result(p.loadFiles());
        QSet<QString> types;
        for (const SandboxFile& file : p.files())
            types << file.iconType();
        // Comparing sets lets several samples share an icon type in any order, while a missing
        // type or an eleventh one still fails.
        QCOMPARE(types, (QSet<QString>{"html", "json", "markdown", "csv", "word", "excel", "pdf",
                                       "data", "code", "text"}));

        const auto read = [&](const char* path) {
            return TaskWait::result(
                p.readFile(QString::fromUtf8(path), SandboxProvider::kPreviewReadTimeout));
        };
        QVERIFY(read("données/clients.csv").text.startsWith(QStringLiteral("Nom;Ville")));
        QVERIFY(read("documents/facture-F2025-014.pdf").bytes().startsWith("%PDF-1.4"));
        QVERIFY(read("documents/devis-cuisine-dupont.docx").bytes().startsWith("PK\x03\x04"));
        // The escape \x89 stops before P, which is no hexadecimal digit, so the prefix is four
        // bytes: 0x89, P, N and G.
        QVERIFY(read("images/logo-atelier.png").bytes().startsWith("\x89PNG"));
        QCOMPARE(TaskWait::failureText(p.readFile(QStringLiteral("absent.txt"),
                                                  SandboxProvider::kPreviewReadTimeout)),
                 QStringLiteral("Exception: Fichier introuvable : absent.txt"));
    }

    void uploadsOrganiseAndDeleteChangeTheList()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // With false the samples stay out: the list checked below holds nothing but what this test
        // uploads or puts.
        SandboxRecords records(f.peer, false);
        SandboxProvider p(*f.daemon);
        TaskWait::result(p.uploadFile(QStringLiteral("plan.png"), QStringLiteral("iVBORw=="),
                                      QStringLiteral("base64"), SandboxProvider::kUploadTimeout));
        TaskWait::result(p.uploadFile(QStringLiteral("notes.md"), QStringLiteral("# é"),
                                      QStringLiteral("text"), SandboxProvider::kUploadTimeout));
        // Takes the place notes.md would move to. Two moves are planned, but this one is ignored
        // and only plan.png moves, hence 1 moved and 1 ignored in the message.
        records.put(QStringLiteral("documents/notes.md"), "déjà là", 1);
        QCOMPARE(TaskWait::failureText(p.uploadFile(QStringLiteral("../x"), QString(),
                                                    QStringLiteral("text"),
                                                    SandboxProvider::kUploadTimeout)),
                 QStringLiteral("Exception: Nom de fichier invalide"));
        TaskWait::result(p.loadFiles());

        const std::vector<SandboxMove> moves = SandboxScreenState::organisationMoves(p.files());
        QCOMPARE(moves.size(), size_t(2));
        QCOMPARE(TaskWait::result(p.reorganize(moves)),
                 QStringLiteral(
                     "1 fichier(s) déplacé(s). 1 ignoré(s) : introuvable(s) ou déjà présent(s)."));
        TaskWait::result(p.loadFiles());
        QStringList paths;
        for (const SandboxFile& file : p.files())
            paths << file.path();
        paths.sort();
        QCOMPARE(paths, (QStringList{"documents/notes.md", "images/plan.png", "notes.md"}));
        QCOMPARE(TaskWait::result(
                     p.readFile(QStringLiteral("notes.md"), SandboxProvider::kPreviewReadTimeout))
                     .text,
                 QStringLiteral("# é"));

        QVERIFY(TaskWait::result(p.deleteFile(QStringLiteral("images/plan.png"))));
        // The file went with the first call, so the same request now gives false. The holder's own
        // list is down to two entries without another load.
        QVERIFY(!TaskWait::result(p.deleteFile(QStringLiteral("images/plan.png"))));
        QCOMPARE(p.files().size(), 2);
    }
};

QUORVAL_TEST_MAIN(TestSandboxDevRecords)
#include "test_sandbox_dev_records.moc"
