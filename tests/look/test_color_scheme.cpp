// The colour scheme against the reference implementation of the Material 3
// colour science, run with node from the pinned npm package.

#include "core/services/color_scheme.h"
#include "core/services/hct.h"
#include "support/test_main.h"

#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

class TestColorScheme : public QObject {
    Q_OBJECT

    QJsonObject m_reference;
    // The app's seed, plus a red, a green and a nearly grey one (low chroma
    // and hues on both sides of 0°/360° exercise the solver's edge cases).
    const QStringList m_seeds{"0xFF5B6EF5", "0xFFB3261E", "0xFF10B981", "0xFF8B8B8C", "0xFFFFDE3F"};

private slots:
    void initTestCase()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        QVERIFY2(!node.isEmpty(), "node is needed to run the reference implementation");
        QStringList roles;
        for (auto role : ColorScheme::allRoles())
            roles << ColorScheme::roleName(role);
        QProcess proc;
        proc.setWorkingDirectory(QStringLiteral(QUORVAL_SOURCE_DIR));
        proc.start(node, QStringList{QStringLiteral(QUORVAL_SOURCE_DIR "/tests/look/reference_scheme.mjs"),
                                     roles.join(',')} +
                             m_seeds);
        QVERIFY(proc.waitForFinished(60000));
        QVERIFY2(proc.exitCode() == 0, proc.readAllStandardError().constData());
        m_reference = QJsonDocument::fromJson(proc.readAllStandardOutput()).object();
        QCOMPARE(m_reference.size(), m_seeds.size());
    }

    void matchesReferenceRoleForRole_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<bool>("dark");
        for (const QString& seed : m_seeds) {
            QTest::newRow(qPrintable(seed + " light")) << seed << false;
            QTest::newRow(qPrintable(seed + " dark")) << seed << true;
        }
    }

    void matchesReferenceRoleForRole()
    {
        QFETCH(QString, seed);
        QFETCH(bool, dark);
        const auto scheme = ColorScheme::tonalSpot(QRgb(seed.toUInt(nullptr, 16)), dark);
        const QJsonObject expected =
            m_reference[seed].toObject()[dark ? QStringLiteral("dark") : QStringLiteral("light")].toObject();
        QStringList mismatches;
        for (auto role : ColorScheme::allRoles()) {
            const QString name = ColorScheme::roleName(role);
            const QString ours = QColor(scheme.color(role)).name();
            const QString theirs = expected[name].toString();
            if (ours != theirs)
                mismatches << QStringLiteral("%1: %2, expected %3").arg(name, ours, theirs);
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join("; ")));
    }

    // The two values the application's look is checked by eye against.
    void appSeedPrimaries()
    {
        QCOMPARE(QColor(ColorScheme::tonalSpot(ColorScheme::appSeed, false).color(ColorScheme::Role::Primary)).name(),
                 QStringLiteral("#535a92"));
        QCOMPARE(QColor(ColorScheme::tonalSpot(ColorScheme::appSeed, true).color(ColorScheme::Role::Primary)).name(),
                 QStringLiteral("#bcc2ff"));
    }

    // Round trip through HCT keeps every sRGB colour (the solver's exact
    // path and its bisection path both land back on the same 8-bit value).
    void hctRoundTrip()
    {
        for (int r = 0; r < 256; r += 15)
            for (int g = 0; g < 256; g += 15)
                for (int b = 0; b < 256; b += 15) {
                    const QRgb argb = qRgb(r, g, b);
                    const Hct hct = Hct::fromArgb(argb);
                    const QRgb back = Hct::from(hct.hue(), hct.chroma(), hct.tone()).argb();
                    QVERIFY2(back == argb, qPrintable(QColor(argb).name() + " -> " + QColor(back).name()));
                }
    }
};

QUORVAL_TEST_MAIN(TestColorScheme)
#include "test_color_scheme.moc"
