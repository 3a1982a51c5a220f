#pragma once
// The local PDF of a quote, an invoice or a credit note: an A4 document laid
// out on this machine from the document, the user's business profile and
// logo. The daemon's PDF ("pdf.generate", with its electronic-invoice data)
// is the document of record; this one is shown when the daemon gives none.
// Nothing is sent and no file is written here.
//
// Amounts are printed in the French form of Formats::moneyFr ("1 234,50 €":
// U+202F between digit groups, U+00A0 before the sign, so an amount never
// breaks across lines), dates with Formats::dateOfUnix (dd/MM/yyyy, "—"
// for 0), the date text the preview shows too.

#include "core/models/devis_document.h"
#include "core/models/profile_data.h"
#include "core/platform/pdf_layout.h"
#include "core/services/pdf_fonts.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QString>
#include <optional>

class PdfService {
public:
    // The PDF file's bytes. The logo is the image file's bytes (from
    // LogoService::getLogo); one that cannot be decoded is left out. Throws
    // RequestError (general) when the PDF cannot be produced.
    static QCoro::Task<QByteArray> generateDevisPdf(const DevisDocument& document,
                                                    const ProfileData& profile,
                                                    const std::optional<QByteArray>& logo);

    // The name of a document's PDF file: its number made safe as a file name
    // on every desktop system (no path separator, no character Windows
    // forbids, no reserved device name), then ".pdf".
    static QString pdfFileName(const QString& numero);

    // What the client is asked to pay, as the PDF shows it: the total without
    // VAT when the business is exempt from VAT, else the total with VAT.
    static double amountDue(const DevisDocument& document, const ProfileData& profile);

    // The colours of the page.
    static inline const QColor _dark = QColor(0x12, 0x13, 0x1A);
    static inline const QColor _grey = QColor(0x6B, 0x72, 0x80);
    static inline const QColor _lightGrey = QColor(0xF3, 0xF4, 0xF6);
    static inline const QColor _midGrey = QColor(0xD1, 0xD5, 0xDB);
    static inline const QColor _defaultAccent = QColor(0x1B, 0x3F, 0x72);

    // The profile's accent "#RRGGBB" (the "#" may be left out; blanks around
    // it are ignored); empty or anything else gives the default accent.
    static QColor _accentColor(const ProfileData& profile);
    // The accent mixed with white: each channel c becomes c × 0.12 + 0.88.
    static QColor _accentLight(const ProfileData& profile);

    PdfService() = delete;

private:
    static PdfLayout::NodePtr _buildHeader(const DevisDocument& document,
                                           const ProfileData& profile, const PdfFontFaces& fonts,
                                           const std::optional<QByteArray>& logo);
    static PdfLayout::NodePtr _buildClientBlock(const DevisDocument& document,
                                                const PdfFontFaces& fonts);
    static PdfLayout::NodePtr _buildLignesTable(const DevisDocument& document,
                                                const PdfFontFaces& fonts,
                                                const ProfileData& profile);
    static PdfLayout::NodePtr _buildTotaux(const DevisDocument& document, const PdfFontFaces& fonts,
                                           const ProfileData& profile);
    static PdfLayout::NodePtr _buildFooter(const ProfileData& profile, const PdfFontFaces& fonts,
                                           int page, int pageCount);
    static QByteArray _render(const DevisDocument& document, const ProfileData& profile,
                              const std::optional<QByteArray>& logo);
};
