#include "core/services/pdf_service.h"
#include "print_job.h"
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

// The print helper's work in this process: what it draws once the dialog is
// answered, on a printer that writes a PDF file (no test can answer the
// dialog itself), and the dialog it shows.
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

class TestPrintJob : public QObject {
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
        QCOMPARE(PrintJob::drawPages(source.document, printer, from, to), QString());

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
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("devis.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();

        QPrintDialog* shown = nullptr;
        QString title;
        int maxPage = 0;
        bool rangeAndFile = false;
        QTimer answer;
        answer.setInterval(10);
        answer.callOnTimeout([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QPrintDialog*>(w); dialog && dialog->isVisible()) {
                    shown = dialog;
                    title = dialog->windowTitle();
                    maxPage = dialog->maxPage();
                    rangeAndFile = dialog->testOption(QAbstractPrintDialog::PrintPageRange) &&
                                   dialog->testOption(QAbstractPrintDialog::PrintToFile);
                    answer.stop();
                    QTest::keyClick(dialog, Qt::Key_Escape);
                }
            }
        });
        answer.start();
        // The platform of the tests cannot size a widget window to its hints.
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
        const PrintAnswer outcome =
            PrintJob::run(file.fileName(), QStringLiteral("D-2026-001.pdf"), 0);
        QVERIFY(shown);
        QCOMPARE(int(outcome.kind), int(PrintAnswer::Kind::Cancelled));
        QCOMPARE(title, QStringLiteral("Imprimer D-2026-001.pdf"));
        QCOMPARE(maxPage, LoadedPdf(pdf).document.pageCount());
        QVERIFY(rangeAndFile);
    }
};

// A QApplication, as in the application: the print dialog is a widget.
int main(int argc, char** argv)
{
    TestEnv::prepareProcess();
    QApplication app(argc, argv);
    TestEnv::installWarningGuard();
    TestPrintJob tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return TestEnv::finish(QTest::qExec(&tc, argc, argv));
}
#include "test_print_job.moc"
