#include "core/platform/print_service.h"
#include "core/services/pdf_service.h"
#include "support/pdf_samples.h"
#include "support/task_wait.h"
#include "support/test_env.h"

#include <QApplication>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>

#include <QBuffer>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>

// What the desktop print service draws once the dialog is answered, on a
// printer that writes a PDF file (no test can answer the dialog itself).
namespace {

struct LoadedPdf {
    QByteArray bytes;
    QBuffer buffer;
    QPdfDocument document;
    explicit LoadedPdf(QByteArray pdf) : bytes(std::move(pdf))
    {
        buffer.setBuffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        document.load(&buffer);
    }
};

// The share of a picture's pixels that are not white.
double inkOf(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    qint64 ink = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ink += qGray(line[x]) < 200;
    }
    return double(ink) / double(rgb.width() * rgb.height());
}

} // namespace

class TestPrintService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theChosenPagesArePrintedWithTheirContent_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("all three") << 1 << 3;
        QTest::newRow("the last two") << 2 << 3;
        QTest::newRow("one") << 2 << 2;
    }

    void theChosenPagesArePrintedWithTheirContent()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        LoadedPdf source(
            TaskWait::result(PdfService::generateDevisPdf(PdfSamples::invoice(),
                                                          PdfSamples::profile(), std::nullopt),
                             30000));
        QCOMPARE(source.document.pageCount(), 3);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("imprimé.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QCOMPARE(DesktopPrintService::drawPages(source.document, printer, from, to), QString());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        LoadedPdf printed(file.readAll());
        QCOMPARE(printed.document.pageCount(), to - from + 1);
        for (int i = 0; i < printed.document.pageCount(); ++i) {
            // Each printed page looks like its page of the document.
            const QImage want = source.document.render(from - 1 + i, QSize(119, 168));
            const QImage got = printed.document.render(i, QSize(119, 168));
            QVERIFY2(inkOf(got) > 0.01, qPrintable(QString::number(i)));
            QVERIFY2(std::abs(inkOf(got) - inkOf(want)) < 0.3 * inkOf(want),
                     qPrintable(QStringLiteral("page %1: %2 against %3")
                                    .arg(i)
                                    .arg(inkOf(got))
                                    .arg(inkOf(want))));
        }
    }

    // The dialog answered, the print ends (it once waited for ever after a
    // cancel, and the page's print button stayed off).
    void aCancelledDialogEndsThePrint()
    {
        const QByteArray pdf = TaskWait::result(
            PdfService::generateDevisPdf(PdfSamples::quote(), PdfSamples::profile(), std::nullopt));
        QPrintDialog* shown = nullptr;
        QTimer answer;
        answer.setInterval(10);
        answer.callOnTimeout([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QPrintDialog*>(w); dialog && dialog->isVisible()) {
                    shown = dialog;
                    answer.stop();
                    QTest::keyClick(dialog, Qt::Key_Escape);
                }
            }
        });
        answer.start();
        // The platform of the tests cannot size a widget window to its hints.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        DesktopPrintService service;
        const PrintService::Outcome outcome =
            TaskWait::result(service.print(pdf, QStringLiteral("D-2026-001.pdf")), 10000);
        QVERIFY(shown);
        QCOMPARE(int(outcome.kind), int(PrintService::Outcome::Kind::Cancelled));
    }
};

// A QApplication, as in the application: the print dialog is a widget.
int main(int argc, char** argv)
{
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::installWarningGuard();
    TestPrintService tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return TestEnv::finish(QTest::qExec(&tc, argc, argv));
}
#include "test_print_service.moc"
