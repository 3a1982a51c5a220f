#include "print_job.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>
#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Pages are drawn as pictures: at most this many dots per inch, so that a
// page stays a few tens of megabytes whatever the printer claims.
constexpr int kMaxDotsPerInch = 300;

PrintAnswer failed(const QString& message)
{
    return {PrintAnswer::Kind::Failed, message};
}

// Qt's own texts in French: the print dialog is Qt's.
void translateQtOnce()
{
    static bool done = false;
    if (std::exchange(done, true))
        return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        qInfo("[PrintJob] Textes français de Qt introuvables");
}

} // namespace

QString PrintJob::drawPages(QPdfDocument& document, QPrinter& printer, int from, int to)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("L'imprimante refuse le document");
    const int dpi = std::min(printer.resolution(), kMaxDotsPerInch);
    for (int page = from; page <= to; ++page) {
        if (page > from && !printer.newPage())
            return QStringLiteral("L'imprimante refuse une nouvelle page");
        const QSizeF points = document.pagePointSize(page - 1);
        const QRectF area = painter.viewport();
        // The page scaled to fit the printable area, its proportions kept.
        const qreal scale =
            std::min(area.width() / points.width(), area.height() / points.height());
        const QSizeF shown = points * scale;
        const QRectF target(area.x() + (area.width() - shown.width()) / 2, area.y(), shown.width(),
                            shown.height());
        const QSize pixels = (points * dpi / 72.0).toSize();
        const QImage picture = document.render(page - 1, pixels);
        if (picture.isNull())
            return QStringLiteral("Page %1 illisible").arg(page);
        painter.drawImage(target, picture);
    }
    painter.end();
    return {};
}

PrintAnswer PrintJob::run(const QString& pdfPath, const QString& jobName, WId above)
{
    QPdfDocument document;
    document.load(pdfPath);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return failed(QStringLiteral("PDF illisible, impression impossible"));

    translateQtOnce();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(false);

    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Imprimer ") + jobName);
    dialog.setMinMax(1, document.pageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The application's window, as the dialog's transient parent: the
    // dialog stays above it as it did when it was the application's own.
    std::unique_ptr<QWindow> application(above ? QWindow::fromWinId(above) : nullptr);
    dialog.winId(); // makes its window, so that it can be given a parent
    if (application && dialog.windowHandle())
        dialog.windowHandle()->setTransientParent(application.get());
    const int result = dialog.exec();
    if (dialog.windowHandle())
        dialog.windowHandle()->setTransientParent(nullptr);
    if (result != QDialog::Accepted)
        return {PrintAnswer::Kind::Cancelled, {}};

    int from = 1;
    int to = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, to);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : to, from, to);
    }
    if (const QString problem = drawPages(document, printer, from, to); !problem.isEmpty())
        return failed(problem);
    return {PrintAnswer::Kind::Printed, {}};
}
