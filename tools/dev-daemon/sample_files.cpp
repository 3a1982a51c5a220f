/*
 * Builds small sample files in memory: ZIP, PNG, PDF, DOCX and XLSX. The two office formats are
 * ZIP packages of XML parts, so docx() and xlsx() only compose the parts and hand them to zip(),
 * which relies on crc32(), put16() and put32(). The PDF is assembled as text with a table of byte
 * offsets, and the PNG is painted and encoded by Qt. The functions share no mutable state and
 * return the finished bytes.
 */
#include "sample_files.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <array>

namespace {

// The CRC-32 that ZIP requires, computed a byte at a time from a table. Starting from all ones and
// inverting at the end makes empty data give 0, and "123456789" gives 0xCBF43926.
quint32 crc32(const QByteArray& data)
{
    // Built on the first call and kept, since the initialisation of a static local runs once.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // Eight steps, one for each bit of the index. For 128, seven shifts bring it to 1, and
            // the eighth gives 0xEDB88320.
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// ZIP fields are little-endian whatever the host: 0x0800 is written as the bytes 00 08.
void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

// Same byte order on four bytes: 0x04034b50 is written as 50 4B 03 04, the "PK" signature.
void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A ZIP package whose members are stored uncompressed, as office documents
// accept them.
QByteArray xmlText(const QString& text)
{
    // Escaping keeps characters such as "<" and "&" in a text from being read as markup: "A & B"
    // becomes "A &amp; B".
    return text.toHtmlEscaped().toUtf8();
}

const QByteArray kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

} // namespace

// One pass fills two buffers: each member's header and data go to the output, its index record to
// the directory, which is appended after the last member. Counts and name lengths must fit in 16
// bits, sizes and offsets in 32, as no ZIP64 records are written.
QByteArray SampleFiles::zip(const std::vector<std::pair<QString, QByteArray>>& members)
{
    // The hour sits above bit 11 (12 << 11 = 0x6000). The date packs years since 1980, month and
    // day: 45 << 9, 1 << 5 and 1 make 0x5A21. A fixed stamp makes equal members give equal bytes.
    constexpr quint16 kDosTime = 0x6000; // 12:00
    constexpr quint16 kDosDate = 0x5A21; // 2025-01-01
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : members) {
        const QByteArray fileName = name.toUtf8();
        // Must be read before the header is written, since the directory points at the header.
        // After a first member with a 12-byte name and 100 bytes of data, the second starts at 30
        // + 12 + 100 = 142.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0x0800); // names in UTF-8
        put16(out, 0);      // stored
        put16(out, kDosTime);
        put16(out, kDosDate);
        put32(out, crc);
        // The compressed and the plain size are the same because the data is stored as is.
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(fileName.size()));
        put16(out, 0);
        out += fileName;
        out += data;

        // The index record repeats the flags, method, date, checksum and sizes of the local
        // header, so a change to one has to be made in both.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put16(directory, kDosTime);
        put16(directory, kDosDate);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(fileName.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += fileName;
    }
    // Taken before the directory is appended, so that it marks where the directory starts.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    // Readers look for this closing record from the end of the file. The member count appears
    // twice, for this disk and in total, and the final zero means that no comment follows.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(members.size()));
    put16(out, quint16(members.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// Shapes are placed as fractions of the size, so the drawing scales with it. Both dimensions must
// be positive, as a null image cannot be painted.
QByteArray SampleFiles::png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x5B, 0x6E, 0xF5));
    sky.setColorAt(1, QColor(0xB8, 0xC3, 0xFF));
    painter.fillRect(image.rect(), sky);
    // A workshop: walls, a roof and a door.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xA7, 0x26));
    painter.drawRect(width / 4, height / 2, width / 2, height / 3);
    painter.setBrush(QColor(0x8D, 0x3B, 0x1F));
    // At 800 × 600 the eaves run from x = 160 to 640 and the walls from 200 to 600, so the roof
    // overhangs by 40 on each side.
    const QPolygon roof({QPoint(width / 5, height / 2), QPoint(width / 2, height / 4),
                         QPoint(width * 4 / 5, height / 2)});
    painter.drawPolygon(roof);
    painter.setBrush(QColor(0x3E, 0x27, 0x23));
    // The door ends where the walls do: 2/3 + 1/6 and 1/2 + 1/3 of the height are both 5/6.
    painter.drawRect(width / 2 - width / 16, height * 2 / 3, width / 8, height / 6);
    // Ends the painting before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray SampleFiles::pdf(const QStringList& lines)
{
    // One A4 page in Helvetica; the texts stay within Latin-1 (WinAnsi).
    QByteArray content = "BT /F1 14 Tf 56 780 Td 18 TL\n";
    for (const QString& line : lines) {
        QByteArray escaped = line.toLatin1();
        // Parentheses delimit a PDF string, so those in the text are escaped. The backslash goes
        // first, otherwise the ones added for the parentheses would be doubled.
        escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        content += "(" + escaped + ") Tj T*\n";
    }
    content += "ET\n";
    // An object's number is its position in this list plus one, and references such as "4 0 R"
    // rely on it; reordering the list means renumbering them.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> "
        ">> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "endstream",
    };
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each offset is taken just before its object is written. The first is 9, the length of
        // the header line.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table has one entry more than there are objects, for the free entry 0: five objects make
    // "0 6".
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must take exactly 20 bytes, hence the padding to ten digits and the space before
    // the line end: 9 becomes "0000000009 00000 n ".
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Each string becomes one paragraph with a single run; xml:space="preserve" keeps its leading and
// trailing spaces. The part names, the content types and the relationship target must agree for
// the package to open.
QByteArray SampleFiles::docx(const QStringList& paragraphs)
{
    QByteArray body;
    for (const QString& p : paragraphs)
        body += "<w:p><w:r><w:t xml:space=\"preserve\">" + xmlText(p) + "</w:t></w:r></w:p>";
    return zip({
        {QStringLiteral("[Content_Types].xml"),
         kXmlHead +
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" "
             "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         kXmlHead +
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
             "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {QStringLiteral("word/document.xml"),
         kXmlHead +
             "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
             "<w:body>" +
             body + "</w:body></w:document>"},
    });
}

// Builds a workbook with one sheet. The parts form a chain: the package relationships lead to the
// workbook, whose "rId1" leads to the sheet through its own relationships file.
QByteArray SampleFiles::xlsx(const std::vector<QStringList>& rows)
{
    QByteArray sheet;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Spreadsheet rows are numbered from 1, the vector from 0.
        sheet += "<row r=\"" + QByteArray::number(qulonglong(r + 1)) + "\">";
        for (const QString& cell : rows[r]) {
            bool number = false;
            cell.toDouble(&number);
            sheet += number ? "<c><v>" + xmlText(cell) + "</v></c>"
                            : "<c t=\"inlineStr\"><is><t>" + xmlText(cell) + "</t></is></c>";
        }
        sheet += "</row>";
    }
    const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Relationship targets are relative to the folder of the part they belong to:
    // "worksheets/sheet1.xml" from the workbook means "xl/worksheets/sheet1.xml" in the package.
    return zip({
        {QStringLiteral("[Content_Types].xml"),
         kXmlHead + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                    "<Default Extension=\"rels\" "
                    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                    "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                    "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                    "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"},
        {QStringLiteral("_rels/.rels"),
         kXmlHead +
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
             relNs +
             "/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         kXmlHead + "<workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs +
             "\"><sheets>"
             "<sheet name=\"Feuille1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         kXmlHead +
             "<Relationships "
             "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"" +
             relNs +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), kXmlHead + "<worksheet xmlns=\"" + mainNs +
                                                         "\"><sheetData>" + sheet +
                                                         "</sheetData></worksheet>"},
    });
}
