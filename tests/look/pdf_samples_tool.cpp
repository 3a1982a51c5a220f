// Writes the sample PDFs for a person to look at (run by scripts/screenshots.sh,
// which also renders their pages): a three-page invoice with a logo, and a
// quote in a green accent from a business exempt from VAT.
//   look_pdf_samples <output folder>

#include "core/services/pdf_service.h"
#include "support/pdf_samples.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

bool save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: look_pdf_samples <output folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const struct {
        DevisDocument document;
        ProfileData profile;
        std::optional<QByteArray> logo;
    } samples[] = {
        {PdfSamples::invoice(), PdfSamples::profile(), PdfSamples::logoPng()},
        {PdfSamples::quote(), PdfSamples::profile(QStringLiteral("#2E7D32"), true), std::nullopt},
    };
    for (const auto& s : samples) {
        const QByteArray pdf =
            QCoro::waitFor(PdfService::generateDevisPdf(s.document, s.profile, s.logo));
        const QString path = out.filePath(PdfService::pdfFileName(s.document.numero()));
        if (!save(path, pdf)) {
            std::fprintf(stderr, "[look_pdf_samples] cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
