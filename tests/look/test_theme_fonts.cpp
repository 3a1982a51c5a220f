// Every Roboto face the screens use draws in Roboto at its weight and slant,
// whether the system has Roboto (its files are used) or not (the embedded
// faces are). QUORVAL_TEST_FONTS names the case the run is set up for:
// "system", or "embedded" with a font configuration that lacks Roboto.

#include "support/test_main.h"
#include "ui/theme.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace {

QRawFont fontDrawing(const QFont& font)
{
    QTextLayout layout(QStringLiteral("Devis"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return runs.size() == 1 ? runs.first().rawFont() : QRawFont();
}

} // namespace

class TestThemeFonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QByteArray setUp = qgetenv("QUORVAL_TEST_FONTS");
        QVERIFY2(setUp == "system" || setUp == "embedded", "QUORVAL_TEST_FONTS is not set");
        // Looked at before the theme registers anything.
        const bool systemHasRoboto = QFontDatabase::hasFamily(QStringLiteral("Roboto"));
        QCOMPARE(systemHasRoboto, setUp == "system");
        Theme::registerFonts(Theme::Faces::All);
    }

    void eachFaceDrawsInRoboto_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::newRow("regular") << int(QFont::Normal) << false;
        QTest::newRow("italic") << int(QFont::Normal) << true;
        QTest::newRow("medium") << int(QFont::Medium) << false;
        QTest::newRow("bold") << int(QFont::Bold) << false;
        QTest::newRow("black") << int(QFont::Black) << false;
    }
    void eachFaceDrawsInRoboto()
    {
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFont font(QStringLiteral("Roboto"));
        font.setWeight(QFont::Weight(weight));
        font.setItalic(italic);
        const QRawFont drawn = fontDrawing(font);
        QVERIFY(drawn.isValid());
        QCOMPARE(drawn.familyName(), QStringLiteral("Roboto"));
        QCOMPARE(drawn.weight(), weight);
        QCOMPARE(drawn.style(), italic ? QFont::StyleItalic : QFont::StyleNormal);
    }
};

QUORVAL_TEST_MAIN(TestThemeFonts)
#include "test_theme_fonts.moc"
