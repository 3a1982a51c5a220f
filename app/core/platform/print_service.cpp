#include "print_service.h"

#include "core/log.h"

#include <QApplication>
#include <QBuffer>
#include <QCoroSignal>
#include <QLibraryInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace {

std::unique_ptr<PrintService>& installed()
{
    static std::unique_ptr<PrintService> service;
    return service;
}

// Pages are drawn as pictures: at most this many dots per inch, so that a
// page stays a few tens of megabytes whatever the printer claims.
constexpr int kMaxDotsPerInch = 300;

PrintService::Outcome failed(const QString& message)
{
    Log::line(u"PrintService", message);
    return {PrintService::Outcome::Kind::Failed, message};
}

// Qt's own texts in French (the print dialog is Qt's), loaded with the first
// dialog rather than at every start-up.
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
        Log::line(u"PrintService", QStringLiteral("Textes français de Qt introuvables"));
}

} // namespace

QString DesktopPrintService::drawPages(QPdfDocument& document, QPrinter& printer, int from, int to)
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

PrintService& PrintService::instance()
{
    if (!installed()) {
        static DesktopPrintService desktop;
        return desktop;
    }
    return *installed();
}

void PrintService::setInstance(std::unique_ptr<PrintService> service)
{
    installed() = std::move(service);
}

QCoro::Task<PrintService::Outcome> DesktopPrintService::print(const QByteArray& pdf,
                                                              const QString& jobName)
{
    const QByteArray bytes = pdf;
    const QString name = jobName;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        co_return failed(QStringLiteral("Impression indisponible dans cette application"));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        co_return failed(QStringLiteral("PDF illisible, impression impossible"));

    translateQtOnce();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(name);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(false);

    // Kept until the answer is read: the signal's waiter resumes through the
    // event loop, and a dialog deleted on close would take that with it.
    const auto dialog = std::make_unique<QPrintDialog>(&printer);
    dialog->setWindowTitle(QStringLiteral("Imprimer ") + name);
    dialog->setMinMax(1, document.pageCount());
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->winId(); // makes its window, so that it can stay above the application's
    if (QWindow* above = QGuiApplication::focusWindow(); above && dialog->windowHandle())
        dialog->windowHandle()->setTransientParent(above);
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return Outcome{Outcome::Kind::Cancelled, {}};

    int from = 1;
    int to = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, to);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : to, from, to);
    }
    if (const QString problem = drawPages(document, printer, from, to); !problem.isEmpty())
        co_return failed(problem);
    Log::line(u"PrintService", QStringLiteral("Envoyé à l'impression : %1").arg(name));
    co_return Outcome{Outcome::Kind::Printed, {}};
}
