/*
 * Lays out a business document as a tree of nodes and has it written as PDF bytes.
 * generateDevisPdf() calls _render(), which takes the fonts, puts the header, client block, table,
 * totals and notes in a list of flow items, and hands that list to PdfDocumentWriter::write() with
 * a callback that builds the footer from a page number and a page count. The local helpers copy
 * font faces into text styles and stack optional texts with their gaps. pdfFileName() and
 * amountDue() stand apart from the layout.
 */
#include "pdf_service.h"

#include "core/log.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/pdf_document_writer.h"
#include "core/services/formats.h"

#include <QImage>

using namespace PdfLayout;

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
// QMarginsF takes left, top, right, bottom, so the larger 50 is at the foot of the page.
const QMarginsF kPageMargins(40, 40, 40, 50);
// In points on the page; decodedLogo() also derives its pixel limit from it.
constexpr qreal kLogoHeight = 48;
// A logo is embedded at most at this many pixels per point of its height
// (4: about 290 dots per inch), so a photograph does not swell the file.
constexpr int kLogoPixelsPerPoint = 4;
// Legal mentions longer than this are cut with "…", so that the footer
// leaves the page to the document.
constexpr int kMentionsMaxLines = 12;

QFont sized(const QFont& face, qreal points)
{
    QFont font = face;
    font.setPointSizeF(points);
    return font;
}

TextStyle style(const QFont& face, qreal points, const QColor& color)
{
    TextStyle s;
    s.font = sized(face, points);
    s.color = color;
    return s;
}

TextStyle aligned(TextStyle s, Qt::Alignment align)
{
    s.align = align;
    return s;
}

TextStyle spaced(TextStyle s, qreal letterSpacing)
{
    s.letterSpacing = letterSpacing;
    return s;
}

TextStyle lineSpaced(TextStyle s, qreal lineSpacing)
{
    s.lineSpacing = lineSpacing;
    return s;
}

// The children of a column, each only when its text is not empty, with the
// gap given before it and any gap left pending after the one before.
class Stack {
public:
    void add(NodePtr node, qreal gapBefore = 0)
    {
        // The pending gap adds to the node's own: gapAfter(6) followed by a text with a gap of 2
        // puts 8 points between them. It is cleared only when a node is really added, so an empty
        // text passes it on to the next one.
        m_children.push_back(ColumnChild{std::move(node), m_pending + gapBefore});
        m_pending = 0;
    }
    void addText(const QString& value, const TextStyle& s, qreal gapBefore = 0)
    {
        if (!value.isEmpty())
            add(text(value, s), gapBefore);
    }
    void addLabelled(const QString& label, const QString& value, const TextStyle& s,
                     qreal gapBefore)
    {
        if (!value.isEmpty())
            add(text(label + value, s), gapBefore);
    }
    void gapAfter(qreal gap) { m_pending += gap; }
    NodePtr column(Qt::Alignment align = Qt::AlignLeft, bool fillWidth = false)
    {
        // The children are moved out: call this once, after the last add.
        return PdfLayout::column(std::move(m_children), align, fillWidth);
    }

private:
    std::vector<ColumnChild> m_children;
    qreal m_pending = 0;
};

// Gives nothing for a missing, empty or unreadable logo, so the header needs a single test.
std::optional<QImage> decodedLogo(const std::optional<QByteArray>& bytes)
{
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QImage picture = QImage::fromData(*bytes);
    if (picture.isNull()) {
        Log::line(u"PdfService", QStringLiteral("Logo illisible : le PDF est produit sans logo."));
        return std::nullopt;
    }
    // 48 × 4 = 192 pixels. A picture of 600 × 400 becomes 288 × 192, its proportions kept; a lower
    // one is not enlarged.
    const int maxHeight = int(kLogoHeight) * kLogoPixelsPerPoint;
    if (picture.height() > maxHeight)
        picture = picture.scaledToHeight(maxHeight, Qt::SmoothTransformation);
    return picture;
}

QString fmtMoney(double euros)
{
    return Formats::moneyFr(euros);
}

QString fmtDiscount(double percent)
{
    // The column appears as soon as one line has a discount, so the lines without one need a cell
    // too.
    return percent > 0 ? Formats::fixed(percent, 1) + QStringLiteral(" %") : QStringLiteral("—");
}

// One total: the label right-aligned in the free width, 16 points, then the
// amount right-aligned in 90 points.
NodePtr totRow(const QString& label, double amount, const PdfFontFaces& fonts, bool isBold)
{
    TextStyle s = isBold ? style(fonts.bold, 11, PdfService::_dark)
                         : style(fonts.regular, 10, PdfService::_grey);
    s.align = Qt::AlignRight;
    s.fillWidth = true;
    std::vector<RowChild> cells;
    cells.push_back(RowChild{text(label, s), RowChild::Sizing::Flex, 1});
    cells.push_back(RowChild{spacer(0), RowChild::Sizing::Fixed, 16});
    cells.push_back(RowChild{text(fmtMoney(amount), s), RowChild::Sizing::Fixed, 90});
    return box(row(std::move(cells)), BoxStyle{QMarginsF(0, 2, 0, 2), QColor(), 0, true});
}

TableCell hCell(const QString& title, const PdfFontFaces& fonts)
{
    return TableCell{title, style(fonts.bold, 8, kWhite)};
}

bool isReservedDeviceName(const QString& name)
{
    // Only the part before the first dot counts, in any case: "nul.2024" is compared as "NUL".
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    // "COM1" to "COM9" match; "COM0" and "COM10" do not.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= u'1' && base[3] <= u'9';
}

} // namespace

QColor PdfService::_accentColor(const ProfileData& profile)
{
    QString hex = profile.couleurAccent().trimmed();
    if (hex.startsWith(QLatin1Char('#')))
        hex.remove(0, 1);
    if (hex.size() != 6)
        return _defaultAccent;
    // Each character is checked because toInt() in base 16 would also take a sign, as in "+1".
    // After this loop the three conversions below cannot fail.
    for (QChar c : hex) {
        const bool isHex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!isHex)
            return _defaultAccent;
    }
    // Channel i is the pair of digits at i × 2: "1B3F72" gives 27, 63 and 114.
    const auto channel = [&hex](int i) { return hex.mid(i * 2, 2).toInt(nullptr, 16); };
    return QColor(channel(0), channel(1), channel(2));
}

QColor PdfService::_accentLight(const ProfileData& profile)
{
    const QColor accent = _accentColor(profile);
    // A channel of 0 becomes 0.88 and one of 1 stays 1, so the result is pale for any accent. For
    // 0x1B: 27 / 255 × 0.12 + 0.88 ≈ 0.893, about 228 of 255.
    const auto light = [](float c) { return c * 0.12f + 0.88f; };
    return QColor::fromRgbF(light(accent.redF()), light(accent.greenF()), light(accent.blueF()));
}

double PdfService::amountDue(const DevisDocument& document, const ProfileData& profile)
{
    // The same test as in _buildTotaux(): change both together, or the amount given here differs
    // from the bold total on the page.
    return profile.tvaFranchise() ? document.totalHt() : document.totalTtc();
}

QString PdfService::pdfFileName(const QString& numero)
{
    // A number is one name: its separators become "_" rather than cutting it.
    QString name = numero;
    // Done before plainFileName() sees the name: "DV/2024/7" goes on as "DV_2024_7".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    name = FileDialogs::plainFileName(
        PdfLayout::printable(name).replace(QLatin1Char('\n'), QLatin1Char('_')),
        QStringLiteral("document"));
    // A leading dot hides the file.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    // File names are limited to 255 units: keep room for ".pdf" and a copy
    // number, without cutting a character in two.
    constexpr qsizetype kMaxLength = 150;
    // When the 150th unit is the first half of a surrogate pair, the cut would separate it from
    // its second half, so only 149 units are kept.
    if (name.size() > kMaxLength)
        name.truncate(name[kMaxLength - 1].isHighSurrogate() ? kMaxLength - 1 : kMaxLength);
    // Tested after the steps above, since they can change the name. "con" becomes "_con", and the
    // longest result is 151 units before the extension.
    if (isReservedDeviceName(name))
        name.prepend(QLatin1Char('_'));
    return name + QStringLiteral(".pdf");
}

NodePtr PdfService::_buildHeader(const DevisDocument& document, const ProfileData& profile,
                                 const PdfFontFaces& fonts, const std::optional<QByteArray>& logo)
{
    const TextStyle grey9 = style(fonts.regular, 9, _grey);
    const TextStyle grey8 = style(fonts.regular, 8, _grey);

    Stack left;
    if (const std::optional<QImage> picture = decodedLogo(logo)) {
        left.add(image(*picture, kLogoHeight));
        // These 6 points wait for the next line that is printed: the company name, or the legal
        // form at 6 + 2 = 8 points when that name is empty.
        left.gapAfter(6);
    }
    left.addText(profile.companyName(), style(fonts.bold, 16, _dark));
    left.addText(profile.formeJuridique(), grey9, 2);
    left.addText(profile.userName(), style(fonts.regular, 10, _grey), 3);
    // The full address replaces the location, which is shown only when there is no address.
    if (!profile.address().isEmpty())
        left.addText(profile.address(), lineSpaced(grey9, 2), 5);
    else
        left.addText(profile.location(), grey9, 2);
    left.addLabelled(QStringLiteral("Tél : "), profile.phone(), grey9, 2);
    left.addText(profile.emailPro(), grey9, 2);
    left.addLabelled(QStringLiteral("SIRET : "), profile.siret(), grey8, 5);
    // An exempt business gets no VAT number here, in line with its totals, which show no VAT
    // amount.
    if (!profile.tvaFranchise())
        left.addLabelled(QStringLiteral("TVA : "), profile.tvaIntracom(), grey8, 2);

    Stack right;
    TextStyle badgeText = spaced(style(fonts.bold, 12, kWhite), 2);
    right.add(box(text(document.typeLabel().toUpper(), badgeText),
                  BoxStyle{QMarginsF(14, 6, 14, 6), _accentColor(profile), 6, false}));
    right.addText(document.numero(), aligned(style(fonts.bold, 17, _dark), Qt::AlignRight), 6);
    const TextStyle dateStyle = aligned(grey9, Qt::AlignRight);
    right.add(
        text(QStringLiteral("Émis le ") + Formats::dateOfUnix(document.dateUnix()), dateStyle), 4);
    // A due date takes precedence over the validity period. Without one, only the type "devis"
    // shows how many days it holds; other types show the issue date alone.
    if (const std::optional<qint64> echeance = document.echeanceUnix())
        right.add(text(QStringLiteral("Échéance : ") + Formats::dateOfUnix(*echeance), dateStyle),
                  2);
    else if (document.typeDoc() == QLatin1String("devis"))
        right.add(
            text(QStringLiteral("Validité : %1 jours").arg(document.validiteJours()), dateStyle),
            2);

    std::vector<RowChild> columns;
    columns.push_back(RowChild{left.column(), RowChild::Sizing::Flex, 1});
    columns.push_back(RowChild{spacer(0), RowChild::Sizing::Fixed, 16});
    // A very long number wraps rather than pushing the company off the page.
    columns.push_back(
        RowChild{right.column(Qt::AlignRight), RowChild::Sizing::Intrinsic, 0.55, Qt::AlignRight});
    return row(std::move(columns));
}

NodePtr PdfService::_buildClientBlock(const DevisDocument& document, const PdfFontFaces& fonts)
{
    const TextStyle grey9 = style(fonts.regular, 9, _grey);
    Stack lines;
    lines.add(text(QStringLiteral("DESTINATAIRE"), spaced(style(fonts.bold, 8, _grey), 1.2)));
    lines.gapAfter(6);
    lines.addText(document.clientNom(), style(fonts.bold, 12, _dark));
    lines.addText(document.clientEmail(), grey9, 2);
    lines.addText(document.clientAdresse(), grey9, 2);
    lines.addLabelled(QStringLiteral("SIRET : "), document.clientSiret(),
                      style(fonts.regular, 8, _grey), 2);
    return box(lines.column(Qt::AlignLeft, true),
               BoxStyle{QMarginsF(14, 14, 14, 14), _lightGrey, 6, true});
}

NodePtr PdfService::_buildLignesTable(const DevisDocument& document, const PdfFontFaces& fonts,
                                      const ProfileData& profile)
{
    const QList<DevisLigne>& lignes = document.lignes();
    // One discounted line is enough to give every row the extra column. The shares, the header and
    // the rows each test this flag at the same place, just before the total, so their columns stay
    // matched.
    const bool withDiscount = std::any_of(lignes.begin(), lignes.end(),
                                          [](const DevisLigne& l) { return l.remisePct() > 0; });

    // Relative widths: they add up to 9.2, or to 10.8 with the discount, so the description goes
    // from about 43 % to 37 % of the table.
    std::vector<qreal> shares = {4, 1, 1, 1.6};
    std::vector<TableCell> header = {
        hCell(QStringLiteral("Désignation"), fonts), hCell(QStringLiteral("Qté"), fonts),
        hCell(QStringLiteral("Unité"), fonts), hCell(QStringLiteral("PU HT"), fonts)};
    if (withDiscount) {
        shares.push_back(1.6);
        header.push_back(hCell(QStringLiteral("Remise"), fonts));
    }
    shares.push_back(1.6);
    header.push_back(hCell(QStringLiteral("Total HT"), fonts));

    const TextStyle cell = style(fonts.regular, 9, _dark);
    const TextStyle number = aligned(cell, Qt::AlignRight);
    const TextStyle total = aligned(style(fonts.bold, 9, _dark), Qt::AlignRight);
    std::vector<std::vector<TableCell>> rows;
    rows.reserve(size_t(lignes.size()));
    for (const DevisLigne& l : lignes) {
        // The unit in words, as the editor and the preview show it ("Heure"
        // for "HUR"); a code the editor does not offer prints as stored.
        std::vector<TableCell> r = {{l.designation(), cell},
                                    {Formats::quantity(l.quantite()), number},
                                    {l.uniteLabel(), cell},
                                    {fmtMoney(l.prixUnitaireHt()), number}};
        if (withDiscount)
            r.push_back({fmtDiscount(l.remisePct()), number});
        r.push_back({fmtMoney(l.montantHt()), total});
        rows.push_back(std::move(r));
    }

    TableStyle table;
    table.borderWidth = 0.5;
    table.borderColor = _midGrey;
    table.headerPadding = QMarginsF(6, 6, 6, 6);
    table.cellPadding = QMarginsF(6, 5, 6, 5);
    table.headerBackground = _accentColor(profile);
    const QColor light = _accentLight(profile);
    // The tint is captured by value, so the callback does not depend on this method's locals once
    // it has returned. Even positions are white, odd ones tinted.
    table.rowBackground = [light](int position) { return position % 2 ? light : kWhite; };
    return PdfLayout::table(std::move(shares), std::move(header), std::move(rows), table);
}

NodePtr PdfService::_buildTotaux(const DevisDocument& document, const PdfFontFaces& fonts,
                                 const ProfileData& profile)
{
    Stack block;
    // Each row of totRow() spends 16 + 90 points on the gap and the amount, so 270 leaves 164 for
    // the label and 290 leaves 184.
    qreal width = 270;
    if (profile.tvaFranchise()) {
        width = 290;
        // Without VAT this is the amount to pay, hence the bold; in the other branch the bold goes
        // to the total with VAT.
        block.add(totRow(QStringLiteral("Total HT"), document.totalHt(), fonts, true));
        TextStyle note = aligned(style(fonts.regular, 8, _grey), Qt::AlignHCenter);
        note.fillWidth = true;
        block.add(box(text(QStringLiteral("TVA non applicable, art. 293B CGI"), note),
                      BoxStyle{QMarginsF(8, 5, 8, 5), _lightGrey, 4, true}),
                  6);
    } else {
        block.add(totRow(QStringLiteral("Total HT"), document.totalHt(), fonts, false));
        block.add(totRow(QStringLiteral("TVA"), document.totalTva(), fonts, false));
        block.add(rule(1, _midGrey), 4);
        block.add(totRow(QStringLiteral("Total TTC"), document.totalTtc(), fonts, true), 4);
    }
    std::vector<RowChild> pressedRight;
    // The flexible spacer takes the remaining width and pushes the block to the right.
    pressedRight.push_back(RowChild{spacer(0), RowChild::Sizing::Flex, 1});
    pressedRight.push_back(
        RowChild{block.column(Qt::AlignLeft, true), RowChild::Sizing::Fixed, width});
    return row(std::move(pressedRight));
}

NodePtr PdfService::_buildFooter(const ProfileData& profile, const PdfFontFaces& fonts, int page,
                                 int pageCount)
{
    Stack footer;
    footer.add(rule(0.5, _midGrey));
    // Stays pending until the mentions or, without them, the page line, so the rule is followed by
    // the same 6 points either way.
    footer.gapAfter(6);
    if (!profile.mentionsLegales().isEmpty()) {
        TextStyle mentions = lineSpaced(style(fonts.regular, 7, _grey), 1.5);
        mentions.maxLines = kMentionsMaxLines;
        footer.add(text(profile.mentionsLegales(), mentions));
        footer.gapAfter(3);
    }
    TextStyle pageStyle = aligned(style(fonts.regular, 8, _grey), Qt::AlignRight);
    pageStyle.fillWidth = true;
    footer.add(text(
        QStringLiteral("Document généré par QUORVAL  •  Page %1 / %2").arg(page).arg(pageCount),
        pageStyle));
    return footer.column(Qt::AlignLeft, true);
}

QByteArray PdfService::_render(const DevisDocument& document, const ProfileData& profile,
                               const std::optional<QByteArray>& logo)
{
    const PdfFontFaces fonts = PdfFonts::faces();
    std::vector<PdfFlowItem> body;
    const auto add = [&body](NodePtr node, bool keepWithNext = false) {
        body.push_back(PdfFlowItem{std::move(node), false, keepWithNext});
    };
    // Spacers carry true in the second field where content carries false, which lets the writer
    // tell them apart.
    const auto gap = [&body](qreal height) { body.push_back(PdfFlowItem{spacer(height), true}); };

    add(_buildHeader(document, profile, fonts, logo));
    gap(20);
    add(rule(1, _midGrey));
    gap(16);
    add(_buildClientBlock(document, fonts));
    if (!document.objet().isEmpty()) {
        gap(12);
        TextStyle subject = style(fonts.bold, 10, _dark);
        add(box(text(QStringLiteral("Objet : ") + document.objet(), subject),
                BoxStyle{QMarginsF(12, 8, 12, 8), _lightGrey, 5, true}));
    }
    gap(20);
    // Without lines there is no table, and the gaps of 20 and 14 follow each other.
    if (!document.lignes().isEmpty())
        add(_buildLignesTable(document, fonts, profile));
    gap(14);
    add(_buildTotaux(document, fonts, profile));
    if (!document.notes().isEmpty()) {
        gap(24);
        Stack heading;
        heading.add(rule(1, _midGrey));
        heading.add(
            text(QStringLiteral("NOTES & CONDITIONS"), spaced(style(fonts.bold, 8, _grey), 1.2)),
            10);
        // The only item with the third field set: it asks for the heading to stay with what
        // follows rather than end a page.
        add(heading.column(Qt::AlignLeft, true), true);
        gap(6);
        add(text(document.notes(), lineSpaced(style(fonts.regular, 9, _grey), 3)));
    }

    PdfDocumentWriter::Info info;
    info.title = document.typeLabel() + QLatin1Char(' ') + document.numero();
    info.author =
        profile.companyName().isEmpty() ? QStringLiteral("QUORVAL") : profile.companyName();
    info.creator = QStringLiteral("QUORVAL");
    // The profile and the fonts are captured by reference, so the callback may be used only while
    // this call runs. That holds here because the bytes are complete when write() returns.
    const auto footer = [&profile, &fonts](int page, int count) {
        return _buildFooter(profile, fonts, page, count);
    };
    return PdfDocumentWriter::write(std::move(body), footer, kPageMargins, info);
}

// The parameters are references, and a coroutine does not extend the life of what they refer to. A
// QCoro::Task starts at once and nothing is awaited before the result, so a later co_await placed
// ahead of _render() would break this. An exception from _render() is held by the task and reaches
// the caller when it is awaited.
QCoro::Task<QByteArray> PdfService::generateDevisPdf(const DevisDocument& document,
                                                     const ProfileData& profile,
                                                     const std::optional<QByteArray>& logo)
{
    // Laid out at once, on the caller's thread, before anything can change
    // the arguments.
    co_return _render(document, profile, logo);
}
