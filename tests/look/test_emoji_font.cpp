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

// The families that draw `text` laid out in `font`, in order.
QStringList familiesDrawing(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun& run : runs)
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
        // Characters that text fonts hold too, asked in their emoji form.
        for (const char* emoji : {"✉️", "⚙️", "✏️", "⌨️", "⚠️"})
            QCOMPARE(familiesDrawing(QString::fromUtf8(emoji), roboto), QStringList{colour});
        // In a line of text, only the emoji changes font.
        QCOMPARE(familiesDrawing(QStringLiteral("✉️ Mail"), roboto),
                 (QStringList{colour, "Roboto"}));
        QCOMPARE(Theme::instance().emojiFamily(), colour);
    }
};

QUORVAL_TEST_MAIN(TestEmojiFont)
#include "test_emoji_font.moc"
