// Emoji with a variation selector ("✉️") come out of the colour emoji font,
// like the emoji that only that font has, not out of a text font that also
// holds the character (DejaVu Sans draws U+2709 in black and white).

#include "support/test_main.h"
#include "ui/emoji_font.h"
#include "ui/theme.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

// The families that draw the characters `from` to `from + length` of
// `text` laid out in `font`.
QStringList familiesDrawing(const QString& text, const QFont& font, int from = 0, int length = -1)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    const QList<QGlyphRun> runs = layout.glyphRuns(from, length);
    for (const QGlyphRun& run : runs)
        if (!families.contains(run.rawFont().familyName()))
            families << run.rawFont().familyName();
    return families;
}

} // namespace

class TestEmojiFont : public QObject {
    Q_OBJECT

private slots:
    void colourFamilyByPreference_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the desktop's") << QStringList{"DejaVu Sans", "Noto Color Emoji"}
                                       << "Noto Color Emoji";
        QTest::newRow("the preferred of two")
            << QStringList{"Segoe UI Emoji", "Apple Color Emoji"} << "Apple Color Emoji";
        QTest::newRow("any case") << QStringList{"noto color emoji"} << "Noto Color Emoji";
        QTest::newRow("none") << QStringList{"DejaVu Sans", "Roboto"} << "";
    }
    void colourFamilyByPreference()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, chosen);
        QCOMPARE(EmojiFont::colourFamily(installed), chosen);
    }

    void selectedEmojiComeOutOfTheColourFont()
    {
        const QString colour = EmojiFont::colourFamily();
        if (colour.isEmpty())
            QSKIP("no colour emoji font on this machine");
        Theme::registerFonts(Theme::Faces::All);
        QFont roboto(QStringLiteral("Roboto"));
        roboto.setPixelSize(14);
        QCOMPARE(familiesDrawing(QStringLiteral("Mail client"), roboto),
                 QStringList{"Roboto"});
        // Characters that text fonts hold too, asked in their emoji form
        // (the selector after them, drawing nothing, may come from another).
        for (const char* emoji : {"✉️", "⚙️", "✏️", "⌨️", "⚠️"}) {
            const QStringList drawing = familiesDrawing(QString::fromUtf8(emoji), roboto, 0, 1);
            QVERIFY2(drawing == QStringList{colour}, qPrintable(emoji + (": " + drawing.join(", "))));
        }
        // In a line of text, only the emoji changes font.
        const QString line = QStringLiteral("✉️ Mail");
        QCOMPARE(familiesDrawing(line, roboto, 0, 1), QStringList{colour});
        QCOMPARE(familiesDrawing(line, roboto, 3, 4), QStringList{"Roboto"});
    }
};

QUORVAL_TEST_MAIN(TestEmojiFont)
#include "test_emoji_font.moc"
