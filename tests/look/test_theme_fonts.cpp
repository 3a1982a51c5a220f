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
        // As the application does: the first faces before the window, the
        // others after, before anything else reads the font database.
        Theme::registerFonts(Theme::Faces::FirstFrame);
        Theme::registerFonts(Theme::Faces::All);
        // The system's Roboto has faces the application does not embed.
        const bool systemHasRoboto =
            QFontDatabase::styles(QStringLiteral("Roboto")).contains(QStringLiteral("Light"));
        QCOMPARE(systemHasRoboto, setUp == "system");
    }

    // Each weight and slant the screens ask for, and the face that draws it:
    // semibold, which Roboto lacks, in the bold face as the screens were drawn.
    void eachFaceDrawsInRoboto_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("face");
        QTest::newRow("regular") << int(QFont::Normal) << false << "Regular";
        QTest::newRow("italic") << int(QFont::Normal) << true << "Italic";
        QTest::newRow("medium") << int(QFont::Medium) << false << "Medium";
        QTest::newRow("semibold") << int(QFont::DemiBold) << false << "Bold";
        QTest::newRow("bold") << int(QFont::Bold) << false << "Bold";
        QTest::newRow("black") << int(QFont::Black) << false << "Black";
    }
    void eachFaceDrawsInRoboto()
    {
        QFETCH(int, weight);
        QFETCH(bool, italic);
        QFETCH(QString, face);
        QFont font(QStringLiteral("Roboto"));
        font.setWeight(QFont::Weight(weight));
        font.setItalic(italic);
        const QRawFont drawn = fontDrawing(font);
        QVERIFY(drawn.isValid());
        QCOMPARE(drawn.familyName(), QStringLiteral("Roboto"));
        QCOMPARE(drawn.styleName(), face);
    }
};

QUORVAL_TEST_MAIN(TestThemeFonts)
#include "test_theme_fonts.moc"
