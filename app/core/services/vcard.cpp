/*
 * Writes contacts as vCard 3.0 text and reads vCard text back into import candidates. toVcf()
 * passes the values through vcfEscape(). parseVcf() first joins folded lines, then goes through
 * them once: it splits a line into name, parameters and value, gathers the further lines an
 * encoded value runs over, decodes the value and puts it in the one open Card. BEGIN, END and the
 * end of the text close that card, and candidateOf() turns it into a candidate or drops it.
 */
#include "vcard.h"

#include <QByteArray>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Used for e-mail and phone in both directions. On export it runs before vcfEscape(), so a line
// break is dropped rather than written as "\n".
QString withoutBreaks(QString value)
{
    value.remove(u'\r');
    value.remove(u'\n');
    return value;
}

// The raw components of a value split at the separators no backslash
// escapes; each is unescaped by the caller.
QStringList splitUnescaped(const QString& value, QChar separator)
{
    QStringList parts;
    QString part;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // The backslash and the character after it are copied together, so an escaped separator
        // does not split: "a\;b;c" at ";" gives "a\;b" and "c".
        if (c == u'\\' && i + 1 < value.size()) {
            part += c;
            part += value[++i];
        } else if (c == separator) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    // Added even when empty, so the list has at least one part and callers may read part 0
    // untested.
    parts << part;
    return parts;
}

// `text` split at `separator` outside double quotes (parameter values may
// be quoted in 4.0).
QStringList splitOutsideQuotes(const QString& text, QChar separator)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    return parts;
}

// A parameter may hold a colon between quotes, as in TEL;X="a:b":123, where the value starts after
// the second one. A result of -1 makes parseVcf() skip the line.
qsizetype colonOutsideQuotes(QStringView line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u':' && !quoted)
            return i;
    }
    return -1;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

QByteArray quotedPrintable(const QString& value)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // Both digits must be present and hexadecimal; otherwise the "=" is kept as plain text.
        // "=C3=A9" gives the bytes C3 and A9, which only the charset decoding turns into a letter.
        if (c == u'=' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 &&
            hexDigit(value[i + 2]) >= 0) {
            bytes += char(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2]));
            i += 2;
        } else if (c.unicode() < 0x80) {
            bytes += char(c.unicode());
        } else {
            bytes += QString(c).toUtf8();
        }
    }
    return bytes;
}

// Windows-1252 differs from ISO-8859-1 in 0x80..0x9F only.
QString fromWindows1252(const QByteArray& bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        // A plain char may be signed: without the cast, a byte from 0x80 up could be negative and
        // miss the range test.
        const auto u = static_cast<unsigned char>(b);
        text += u >= 0x80 && u < 0xA0 ? QChar(high[u - 0x80]) : QChar(u);
    }
    return text;
}

QString decodeCharset(const QByteArray& bytes, const QString& charset)
{
    const QString name = charset.toUpper();
    if (name == u"ISO-8859-1" || name == u"LATIN1" || name == u"ISO8859-1")
        return QString::fromLatin1(bytes);
    if (name == u"WINDOWS-1252" || name == u"CP1252")
        return fromWindows1252(bytes);
    // Other names go to Qt's converters. A name Qt does not know, like an absent one, ends in the
    // UTF-8 reading below.
    if (!name.isEmpty() && name != u"UTF-8") {
        QStringDecoder decoder(name.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return QString::fromUtf8(bytes);
}

// The properties the reader takes; the others (photos among them) are
// skipped before their value is looked at.
const QSet<QString> kRead{u"BEGIN"_s, u"END"_s,  u"FN"_s,   u"N"_s,    u"EMAIL"_s,
                          u"TEL"_s,   u"ORG"_s,  u"NOTE"_s, u"KIND"_s, u"X-ABSHOWAS"_s};

// The values of the card being read, already decoded. An empty text means not found yet, which is
// how parseVcf() takes the first filled EMAIL, TEL, ORG and NOTE.
struct Card {
    QString fullName;
    QString firstName;
    QString lastName;
    QString company;
    QString email;
    QString phone;
    QString notes;
    bool isCompany = false;
};

std::optional<ImportCandidate> candidateOf(const Card& card)
{
    ImportCandidate c;
    c.firstName = card.firstName;
    c.lastName = card.lastName;
    c.company = card.company;
    c.email = card.email;
    c.phone = card.phone;
    c.notes = card.notes;
    // FN serves only when the N property gave no name at all.
    if (c.firstName.isEmpty() && c.lastName.isEmpty() && !card.fullName.isEmpty()) {
        // A company's card: marked so, or one whose only name is its company
        // (as the export writes a contact without a person's name).
        if (card.isCompany || card.fullName == card.company) {
            if (c.company.isEmpty())
                c.company = card.fullName;
        } else {
            QStringList words = card.fullName.simplified().split(u' ', Qt::SkipEmptyParts);
            // "Jean Paul Martin" gives the first name "Jean" and the last name "Paul Martin"; a
            // single word becomes the first name.
            if (words.size() >= 2) {
                c.firstName = words.takeFirst();
                c.lastName = words.join(u' ');
            } else {
                c.firstName = card.fullName;
            }
        }
    }
    // A card with nothing but a phone number or notes is dropped.
    if (c.firstName.isEmpty() && c.lastName.isEmpty() && c.company.isEmpty() &&
        c.email.isEmpty())
        return std::nullopt;
    return c;
}

// BEGIN:VCARD or END:VCARD, any case.
bool isCardMarker(QStringView line)
{
    return line.compare(u"BEGIN:VCARD", Qt::CaseInsensitive) == 0 ||
           line.compare(u"END:VCARD", Qt::CaseInsensitive) == 0;
}

// A line of base64 alone (no blank line, no property).
bool isBase64Line(QStringView line)
{
    if (line.isEmpty())
        return false;
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
              u == u'+' || u == u'/' || u == u'='))
            return false;
    }
    return true;
}

// Physical lines, at LF, CR or CRLF, with folded lines (a line that starts
// with a space or a tab continues the one before) joined.
QStringList unfoldedLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    // Only one leading blank is removed, as it belongs to the fold; further ones are part of the
    // value. Empty lines are kept, because they end a base64 value.
    const auto add = [&lines](QStringView line) {
        if (!lines.isEmpty() && !line.isEmpty() && (line[0] == u' ' || line[0] == u'\t'))
            lines.last() += line.mid(1);
        else
            lines << line.toString();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' || text[i] == u'\r') {
            add(QStringView(text).mid(start, i - start));
            // CRLF is one break. Counted as two, it would put an empty line after each line, and a
            // folded line would be joined to that one.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        add(QStringView(text).mid(start));
    return lines;
}

} // namespace

QString Vcard::vcfEscape(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    // One pass over the source, so the backslashes it adds are not escaped again.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += u"\\\\"_s;
        else if (c == u',')
            out += u"\\,"_s;
        else if (c == u';')
            out += u"\\;"_s;
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\r') {
            // CR and CRLF are both written as one "\n", so they come back from vcfUnescape() as
            // LF.
            out += u"\\n"_s;
            if (i + 1 < value.size() && value[i + 1] == u'\n')
                ++i;
        } else
            out += c;
    }
    return out;
}

QString Vcard::vcfUnescape(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[i + 1];
        if (next == u'n' || next == u'N') {
            out += u'\n';
            ++i;
        } else if (next == u',' || next == u';' || next == u'\\') {
            out += next;
            ++i;
        } else {
            // For an unknown escape the backslash is kept and the next turn copies the character
            // after it, so "\x" stays "\x".
            out += c;
        }
    }
    return out;
}

QString Vcard::toVcf(const QList<CrmContact>& contacts)
{
    QString out;
    for (const CrmContact& c : contacts) {
        out += u"BEGIN:VCARD\nVERSION:3.0\n"_s;
        out += u"N:"_s + vcfEscape(c.lastName()) + u';' + vcfEscape(c.firstName()) + u";;;\n"_s;
        // trimmed() removes the joining space when one of the two names is missing.
        QString name = (c.firstName() + u' ' + c.lastName()).trimmed();
        if (name.isEmpty())
            name = c.company();
        out += u"FN:"_s + vcfEscape(name) + u'\n';
        if (!c.company().isEmpty())
            out += u"ORG:"_s + vcfEscape(c.company()) + u'\n';
        if (!c.email().isEmpty())
            out += u"EMAIL;type=INTERNET:"_s + vcfEscape(withoutBreaks(c.email())) + u'\n';
        if (!c.phone().isEmpty())
            out += u"TEL;type=CELL:"_s + vcfEscape(withoutBreaks(c.phone())) + u'\n';
        if (!c.notes().isEmpty())
            out += u"NOTE:"_s + vcfEscape(c.notes()) + u'\n';
        if (!c.tags().isEmpty()) {
            // Each tag a text value, escaped whole; the bare "," parts them.
            QStringList tags;
            for (const QString& tag : c.tags())
                tags << vcfEscape(tag);
            out += u"CATEGORIES:"_s + tags.join(u',') + u'\n';
        }
        out += u"END:VCARD\n\n"_s;
    }
    return out;
}

QList<ImportCandidate> Vcard::parseVcf(const QString& text)
{
    QList<ImportCandidate> candidates;
    const QStringList lines = unfoldedLines(text);
    std::optional<Card> card;
    // Does nothing without an open card, so BEGIN, END and the end of the text can each call it,
    // and a card is delivered once.
    const auto finish = [&] {
        if (card) {
            if (auto c = candidateOf(*card))
                candidates << *c;
        }
        card.reset();
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringView line = QStringView(lines[i]).trimmed();
        const qsizetype colon = colonOutsideQuotes(line);
        if (colon < 0)
            continue;
        const QStringView head = line.left(colon);
        const qsizetype semicolon = head.indexOf(u';');
        QStringView bareName = (semicolon < 0 ? head : head.left(semicolon)).trimmed();
        // Without a group prefix lastIndexOf() gives -1, so mid(0) keeps the whole name.
        bareName = bareName.mid(bareName.lastIndexOf(u'.') + 1); // "item1.EMAIL"
        const QString name = bareName.toString().toUpper();

        // The encoding is looked at for every property, read or not: the
        // lines a value runs over are its own, never properties.
        bool quotedPrintableValue = false;
        bool base64Value = false;
        QString charset;
        if (semicolon >= 0) {
            for (const QString& param :
                 splitOutsideQuotes(head.mid(semicolon + 1).toString(), u';')) {
                // Upper case makes the tests below ignore case; vCard 2.1 also writes the encoding
                // bare, without "ENCODING=".
                const QString p = param.trimmed().toUpper();
                if (p == u"QUOTED-PRINTABLE" || p == u"ENCODING=QUOTED-PRINTABLE")
                    quotedPrintableValue = true;
                else if (p == u"BASE64" || p == u"ENCODING=BASE64" || p == u"ENCODING=B")
                    base64Value = true;
                else if (p.startsWith(u"CHARSET="))
                    charset = p.mid(8).remove(u'"');
            }
        }
        QString value = line.mid(colon + 1).toString();
        if (quotedPrintableValue) {
            // A "=" at the end of the line is a soft line break; a card's
            // markers are never part of a value cut short.
            while (value.endsWith(u'=') && i + 1 < lines.size() &&
                   !isCardMarker(QStringView(lines[i + 1]).trimmed())) {
                // Joined before decoding, so a character whose bytes are cut by the break stays
                // whole: "Caf=C3=" and "=A9" become "Caf=C3=A9".
                value.chop(1);
                value += QStringView(lines[++i]).trimmed();
            }
            // A "=" is left here when the text ends or a card marker follows.
            if (value.endsWith(u'='))
                value.chop(1);
        } else if (base64Value) {
            // vCard 2.1 runs a base64 value over unindented lines up to a
            // blank one.
            while (i + 1 < lines.size() && isBase64Line(QStringView(lines[i + 1]).trimmed()))
                value += QStringView(lines[++i]).trimmed();
        }
        if (!kRead.contains(name))
            continue;

        if (name == u"BEGIN" || name == u"END") {
            // Markers of other objects, such as BEGIN:VCALENDAR, leave the open card as it is.
            if (value.trimmed().compare(u"VCARD"_s, Qt::CaseInsensitive) == 0) {
                // A BEGIN also closes a card that has no END, which is then still delivered.
                finish();
                if (name == u"BEGIN")
                    card.emplace();
            }
            continue;
        }
        if (!card)
            continue;

        if (quotedPrintableValue)
            value = decodeCharset(quotedPrintable(value), charset);
        else if (base64Value)
            value = decodeCharset(QByteArray::fromBase64(value.toLatin1()), charset);

        if (name == u"FN") {
            card->fullName = Vcard::vcfUnescape(value.trimmed());
        } else if (name == u"N") {
            // "Martin;Jean;;;" gives the last name "Martin" and the first name "Jean"; the rest is
            // ignored. Splitting comes before unescaping, or an escaped ";" would cut a name.
            const QStringList parts = splitUnescaped(value, u';');
            card->lastName = Vcard::vcfUnescape(parts[0].trimmed());
            card->firstName = parts.size() > 1 ? Vcard::vcfUnescape(parts[1].trimmed()) : QString();
        } else if (name == u"EMAIL" && card->email.isEmpty()) {
            card->email = withoutBreaks(Vcard::vcfUnescape(value)).trimmed().toLower();
        } else if (name == u"TEL" && card->phone.isEmpty()) {
            QString phone = value.trimmed();
            if (phone.startsWith(u"tel:"_s, Qt::CaseInsensitive)) {
                phone = phone.mid(4);
                // Without a ";" indexOf() gives -1, and left(-1) returns the whole number.
                phone = phone.left(phone.indexOf(u';')); // ";ext=" and other parameters
            } else {
                phone = Vcard::vcfUnescape(phone);
            }
            card->phone = withoutBreaks(phone).trimmed();
        } else if (name == u"ORG" && card->company.isEmpty()) {
            // Only the first component is kept: "Atelier;Ventes" gives "Atelier".
            card->company = Vcard::vcfUnescape(splitUnescaped(value, u';')[0].trimmed());
        } else if (name == u"NOTE" && card->notes.isEmpty()) {
            card->notes = Vcard::vcfUnescape(value.trimmed());
        } else if (name == u"KIND") {
            // This and X-ABSHOWAS set the same flag, so the later line decides. It counts only for
            // a card without names in N.
            card->isCompany = value.trimmed().compare(u"org"_s, Qt::CaseInsensitive) == 0;
        } else if (name == u"X-ABSHOWAS") {
            card->isCompany = value.trimmed().compare(u"COMPANY"_s, Qt::CaseInsensitive) == 0;
        }
    }
    // Delivers a last card that the text ends without closing.
    finish();
    return candidates;
}
