// What the bubbles show beyond a message's fields (tool emoji, labels and
// states, the sandbox files an answer names, file icons, pictures from
// base64) and the Markdown styles of an agent's text.
#include "sample_files.h"
#include "support/test_main.h"
#include "ui/markdown_style.h"
#include "ui/screens/agents/bubble_content.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

namespace {

// A real 4 by 4 picture, as some tests need bytes that decode to an image and not just well-formed
// base64.
QString pngBase64()
{
    return QString::fromLatin1(SampleFiles::png(4, 4).toBase64());
}

// The character format of the first fragment whose text is `text`.
std::optional<QTextCharFormat> formatOf(const QTextDocument& document, const QString& text)
{
    // Goes through the blocks in document order, those inside quote and code boxes included. A
    // fragment is a run of text with one format and must match entirely: "Texte " is found with
    // its trailing space, because the run ends where the bold word begins.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == text)
                return it.fragment().charFormat();
        }
    }
    return std::nullopt;
}

} // namespace

// The functions under test are static or work on a local MarkdownStyle, so there is no init() and
// the tests share no state.
class TestBubbleContent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The emoji and the label depend on the tool, the state on the status, and the word on both.
    // The rows vary one side at a time to keep these apart.
    void toolChips_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("word");
        // An empty status counts as running, so a chip shows progress before the first status
        // arrives.
        QTest::newRow("no status yet") << "fs_read_file"
                                       << ""
                                       << "📄"
                                       << "fs_read_file"
                                       << "running"
                                       << "En cours…";
        QTest::newRow("executing") << "browser_navigate"
                                   << "executing"
                                   << "🌐"
                                   << "browser_navigate"
                                   << "running"
                                   << "En cours…";
        QTest::newRow("done") << "office_excel_create"
                              << "done"
                              << "📊"
                              << "office_excel_create"
                              << "finished"
                              << "Terminé";
        // A status without a case of its own ends up as finished: "cancelled" gives the same state
        // and word as "done".
        QTest::newRow("another word is finished") << "browser_click"
                                                  << "cancelled"
                                                  << "🖱️"
                                                  << "browser_click"
                                                  << "finished"
                                                  << "Terminé";
        QTest::newRow("error") << "ms_calendar_delete_event"
                               << "error"
                               << "🗑️"
                               << "ms_calendar_delete_event"
                               << "failed"
                               << "Erreur";
        // This tool has a label of its own in place of its name, and no word when it is finished,
        // which is why stateWord() needs the tool as well as the status.
        QTest::newRow("escalation") << "model_escalated"
                                    << "done"
                                    << "⚡"
                                    << "Accélération Pro"
                                    << "finished"
                                    << "";
        // A tool without an emoji of its own gets the gear, and its raw name serves as the label,
        // so a new tool still shows something readable.
        QTest::newRow("unknown tool") << "crm_search"
                                      << "done"
                                      << "⚙️"
                                      << "crm_search"
                                      << "finished"
                                      << "Terminé";
        QTest::newRow("a name differing in case is unknown") << "FS_READ_FILE"
                                                             << "done"
                                                             << "⚙️"
                                                             << "FS_READ_FILE"
                                                             << "finished"
                                                             << "Terminé";
    }
    void toolChips()
    {
        QFETCH(QString, tool);
        QFETCH(QString, status);
        QFETCH(QString, emoji);
        QFETCH(QString, label);
        QFETCH(QString, state);
        QFETCH(QString, word);
        QCOMPARE(BubbleContent::toolEmoji(tool), emoji);
        QCOMPARE(BubbleContent::toolLabel(tool), label);
        QCOMPARE(BubbleContent::toolState(status), state);
        QCOMPARE(BubbleContent::stateWord(tool, status), word);
    }

    // A file is offered for opening only when three things hold: the tool is one that creates
    // files, its status is done, and a name is given. Each comparison after the first breaks one
    // of them and expects an empty name.
    void emphasisAndTheOpenFileChip()
    {
        QVERIFY(BubbleContent::emphasised(QStringLiteral("report_progress")));
        QVERIFY(BubbleContent::emphasised(QStringLiteral("model_escalated")));
        QVERIFY(!BubbleContent::emphasised(QStringLiteral("fs_read_file")));

        const QString word = QStringLiteral("office_word_create");
        // The name comes back with its capitals, as it is later used to ask for the file; only the
        // choice of emoji below ignores the case of the extension.
        QCOMPARE(BubbleContent::generatedFile(word, QStringLiteral("done"),
                                              QStringLiteral("Devis.DOCX")),
                 QStringLiteral("Devis.DOCX"));
        QCOMPARE(BubbleContent::generatedFile(word, QStringLiteral("done"), QString()), QString());
        QCOMPARE(BubbleContent::generatedFile(word, QStringLiteral("executing"),
                                              QStringLiteral("a.docx")),
                 QString());
        QCOMPARE(
            BubbleContent::generatedFile(word, QStringLiteral("error"), QStringLiteral("a.docx")),
            QString());
        QCOMPARE(BubbleContent::generatedFile(QStringLiteral("office_word_read"),
                                              QStringLiteral("done"), QStringLiteral("a.docx")),
                 QString());
        QCOMPARE(BubbleContent::generatedFileEmoji(QStringLiteral("Devis.DOCX")),
                 QStringLiteral("📝"));
        QCOMPARE(BubbleContent::generatedFileEmoji(QStringLiteral("tableau.xlsx")),
                 QStringLiteral("📊"));
    }

    // A name counts when it stands between backticks and ends with one of the known extensions.
    // The rows check both conditions, then what may stand inside the name.
    void sandboxFilesNamedByAnAnswer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("files");
        // The repeated name keeps its first place and is listed once. The extension matches in
        // capitals, and the name is returned as it was written.
        QTest::newRow("each once, in order")
            << "Voir `rapport.md`, puis `data.JSON` et encore `rapport.md`."
            << QStringList{"rapport.md", "data.JSON"};
        // Three near misses: a quoted name whose extension is not accepted, an accepted extension
        // without backticks, and a quoted word without an extension.
        QTest::newRow("other extensions and bare names give none")
            << "`photo.png`, rapport.md et `notes`" << QStringList{};
        QTest::newRow("folders and spaces belong to the name")
            << "Fichier : `devis/Devis Durand.docx`" << QStringList{"devis/Devis Durand.docx"};
        // In a.md.bak the known extension is followed by more text, so the name is refused whole
        // instead of being cut down to a.md.
        QTest::newRow("the extension ends the name")
            << "`a.md.bak` `b.yml`" << QStringList{"b.yml"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void sandboxFilesNamedByAnAnswer()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, files);
        QCOMPARE(BubbleContent::sandboxFiles(text), files);
    }

    void fileIcons()
    {
        // Lists the file name and the icon name expected for it. An extension that has no icon of
        // its own and a name with no extension share the same default.
        const std::pair<const char*, const char*> rows[] = {
            {"a.md", "article"},
            {"b.JSON", "data_object"},
            {"index.html", "language"},
            {"c.csv", "table_chart"},
            {"d.xlsx", "table_chart"},
            {"e.docx", "description"},
            {"f.pdf", "picture_as_pdf"},
            {"g.py", "code"},
            {"h.rs", "code"},
            {"notes.txt", "insert_drive_file"},
            {"sans-extension", "insert_drive_file"},
        };
        // A failed QCOMPARE returns from the function, so the first wrong row hides those after
        // it.
        for (const auto& [name, icon] : rows)
            QCOMPARE(BubbleContent::fileIcon(QString::fromUtf8(name)), QString::fromUtf8(icon));
    }

    void picturesFromBase64()
    {
        const QString png = pngBase64();
        // The base64 text is kept as it is behind the prefix; it is not encoded a second time.
        QCOMPARE(BubbleContent::imageSource(png), QStringLiteral("data:image/png;base64,") + png);
        // This is valid base64, but the bytes behind it are not a picture: the decoded content is
        // looked at, and an empty source is returned instead of a broken image.
        QCOMPARE(
            BubbleContent::imageSource(QString::fromLatin1(QByteArray("pas une image").toBase64())),
            QString());
        QCOMPARE(BubbleContent::imageSource(QStringLiteral("@@@")), QString());
        QCOMPARE(BubbleContent::imageSource(QString()), QString());
    }

    void markdownStyles()
    {
        // The colours, the font and the text are set before render(), which writes the result into
        // a document that the test can inspect without any view.
        MarkdownStyle style;
        style.setFontFamily(QStringLiteral("Roboto"));
        style.setTextColor(QColor(0x11, 0x11, 0x11));
        style.setLinkColor(QColor(0x15, 0x65, 0xC0));
        style.setQuoteColor(QColor(0x5B, 0x6E, 0xF5));
        style.setMarkdown(QStringLiteral("# Titre\n\n## Sous-titre\n\nTexte **gras** et `code` "
                                         "avec [un lien](https://exemple.fr).\n\n> citée\n\n"
                                         "```\nint x;\n```\n\n<b>brut</b>\n"));
        QTextDocument document;
        style.render(document);

        const auto title = formatOf(document, QStringLiteral("Titre"));
        QVERIFY(title);
        QCOMPARE(title->font().pixelSize(), 20);
        QCOMPARE(title->fontWeight(), int(QFont::Bold));
        QCOMPARE(formatOf(document, QStringLiteral("Sous-titre"))->font().pixelSize(), 17);
        // The trailing space belongs to the fragment, which runs up to the bold word.
        const auto body = formatOf(document, QStringLiteral("Texte "));
        QCOMPARE(body->font().pixelSize(), 14);
        QCOMPARE(body->fontFamilies().toStringList(), QStringList{"Roboto"});
        QCOMPARE(body->foreground().color(), QColor(0x11, 0x11, 0x11));
        const auto code = formatOf(document, QStringLiteral("code"));
        QCOMPARE(code->font().pixelSize(), 12);
        QCOMPARE(code->fontFamilies().toStringList(), QStringList{"monospace"});
        // Inline code carries its background in the character format. The block of code further
        // down does not, and has its box computed separately.
        QVERIFY(code->background().color().alpha() > 0);
        const auto link = formatOf(document, QStringLiteral("un lien"));
        QVERIFY(link->isAnchor());
        QCOMPARE(link->anchorHref(), QStringLiteral("https://exemple.fr"));
        QCOMPARE(link->foreground().color(), QColor(0x15, 0x65, 0xC0));
        QVERIFY(link->fontUnderline());
        // The code block's line keeps its font inside its box.
        QCOMPARE(formatOf(document, QStringLiteral("int x;"))->fontFamilies().toStringList(),
                 QStringList{"monospace"});
        // One box for the quote, one for the code. The code's background is
        // the view's, rounded, around the padded lines: the text engine's
        // own would be square.
        const QList<QTextFrame*> boxes = document.rootFrame()->childFrames();
        // Both the quote and the block of code are child frames of the root, which is what lets
        // boxesOf() find them after the layout.
        QCOMPARE(boxes.size(), 2);
        for (const QTextFrame* frame : boxes)
            QVERIFY(!frame->frameFormat().hasProperty(QTextFormat::BackgroundBrush));
        // The boxes come from the laid-out document, so the width must be set before they are
        // asked for.
        document.setTextWidth(400);
        const MarkdownStyle::Boxes shown = MarkdownStyle::boxesOf(document);
        QCOMPARE(shown.quoteBars.size(), 1);
        QCOMPARE(shown.codeBoxes.size(), 1);
        const QRectF codeBox = shown.codeBoxes.first();
        QTextBlock codeBlock = document.begin();
        // Stops at the block of code, or at an invalid block if the text is not there.
        while (codeBlock.isValid() && codeBlock.text() != QLatin1String("int x;"))
            codeBlock = codeBlock.next();
        const QRectF line = document.documentLayout()->blockBoundingRect(codeBlock);
        // Takes the 8 pixels of padding off each side of the box. What is left must start exactly
        // where the line of code starts, and hold it entirely.
        const QRectF inside = codeBox.adjusted(8, 8, -8, -8);
        QCOMPARE(inside.topLeft(), line.topLeft());
        QVERIFY(inside.contains(line));
        QCOMPARE(codeBox.left(), document.documentMargin()); // the whole width
        // The box fills the text width whatever the length of the code: with a margin of 4, for
        // example, it would be 400 - 8 = 392 wide.
        QCOMPARE(codeBox.width(), 400 - 2 * document.documentMargin());
        QCOMPARE(MarkdownStyle::codeRadius(), 8);
        // Raw HTML is text.
        QVERIFY(document.toPlainText().contains(QStringLiteral("<b>brut</b>")));
    }

    // A list's items stand close together, a paragraph keeps a gap after it,
    // a heading a gap from the paragraph it heads.
    void markdownSpacing()
    {
        MarkdownStyle style;
        style.setFontFamily(QStringLiteral("Roboto"));
        style.setMarkdown(
            QStringLiteral("Avant.\n\n## Étapes\n\nTexte.\n\n- un\n- deux\n- trois\n\nFin."));
        QTextDocument document;
        style.render(document);
        document.setTextWidth(400);
        // Keyed by the text of the block, so the paragraphs in the sample must all differ; two
        // equal ones would leave only the last.
        QMap<QString, QRectF> blocks;
        for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
            blocks.insert(b.text(), document.documentLayout()->blockBoundingRect(b));
        // From one block's top to the next: its lines (at 1.5 or 1.6 times
        // their height), then the gap.
        const auto gap = [&](const char* upper, const char* lower, qreal lineHeight) {
            // Subtracts the height of the upper block's line, scaled by its line spacing, from the
            // distance between the two tops. With tops at 10 and 36, a height of 16 and a factor
            // of 1.5, the gap is 26 - 24 = 2. It fits blocks of one line, like those of the
            // sample.
            const QRectF a = blocks.value(QString::fromUtf8(upper));
            return blocks.value(QString::fromUtf8(lower)).top() - a.top() - a.height() * lineHeight;
        };
        QVERIFY2(gap("un", "deux", 1.5) <= 3 && gap("deux", "trois", 1.5) <= 3,
                 qPrintable(QString::number(gap("un", "deux", 1.5))));
        // The gap around the list is that of a paragraph: at least 7 before its first item and
        // after its last one, against at most 3 between items.
        QVERIFY(gap("Texte.", "un", 1.5) >= 7);
        QVERIFY(gap("trois", "Fin.", 1.5) >= 7);
        QVERIFY2(gap("Étapes", "Texte.", 1.6) >= 3,
                 qPrintable(QString::number(gap("Étapes", "Texte.", 1.6))));
        // The heading must stand clearly nearer to the text it heads than to the paragraph before
        // it, by more than 4 pixels.
        QVERIFY(gap("Avant.", "Étapes", 1.5) > gap("Étapes", "Texte.", 1.6) + 4);
        // The first block starts right at the document margin, with no extra gap above it.
        QCOMPARE(blocks.value(QStringLiteral("Avant.")).top(), document.documentMargin());
    }

    void picturesFromOutsideAreNeverFetched()
    {
        // A picture carried inside the text itself, placed next to an outside one so that the test
        // also shows it is left alone.
        const QString data = QStringLiteral("data:image/png;base64,") + pngBase64();
        const QString markdown =
            QStringLiteral("![suivi](https://pisteur.exemple/p.gif) et ![ok](") + data +
            QStringLiteral(")");
        // Checked first on the Markdown text alone: the outside picture becomes plain words that
        // still show its address, while the embedded one passes through unchanged.
        const QString shown =
            MarkdownStyle::withoutOutsideImages(markdown, MarkdownStyle::kFeatures);
        QVERIFY(!shown.contains(QStringLiteral("![suivi]")));
        QVERIFY(shown.contains(QStringLiteral("[image : https://pisteur.exemple/p.gif]")));
        QVERIFY(shown.contains(data));

        // Then the same text goes through render(), to check that the replacement is really
        // applied on that path and not only when the function is called directly.
        MarkdownStyle style;
        style.setMarkdown(markdown);
        QTextDocument document;
        style.render(document);
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                // An image format's name is the address the document would load its picture from,
                // so a name starting with "data:" means that nothing has to be fetched.
                if (f.isImageFormat())
                    QVERIFY(f.toImageFormat().name().startsWith(QLatin1String("data:")));
            }
        }
    }
};

// As the Q_OBJECT class lives in this .cpp, the moc file included after it supplies the code the
// test needs to link.
QUORVAL_TEST_MAIN(TestBubbleContent)
#include "test_bubble_content.moc"
