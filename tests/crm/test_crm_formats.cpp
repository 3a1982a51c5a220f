/*
 * Checks the CRM's import and export code as text in, text out. Contacts built from JSON go
 * through the CSV and vCard writers, whose output is compared literally, read back by the vCard
 * reader, and parsed by a Node script that shares no code with them. Imported files become
 * ImportCandidate lists, which shown() flattens to one line each so that a table row can hold the
 * expected result. The last tests cover how candidates are matched against existing contacts and
 * named for display.
 */
#include "core/models/crm_contact.h"
#include "core/models/crm_import_candidate.h"
#include "core/services/crm_csv.h"
#include "core/services/csv_table.h"
#include "core/services/vcard.h"
#include "support/json_compare.h"
#include "support/test_main.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Takes JSON in single quotes. Values that contain an apostrophe go through contactOf instead.
CrmContact contact(const char* json)
{
    return CrmContact::fromJson(quotedJson(json));
}

// Takes ready-made JSON, so values such as O'Brien need no care about the single-quote notation.
CrmContact contactOf(const Json& json)
{
    return CrmContact::fromJson(json);
}

// Each candidate as "first|last|company|email|phone|notes", one a line.
QString shown(const QList<ImportCandidate>& candidates)
{
    // Nothing is escaped: a line break inside a field shows up as a line break in the result, and
    // an empty list gives an empty string. Expected texts have to be written accordingly.
    QStringList lines;
    for (const ImportCandidate& c : candidates)
        lines << QStringList{c.firstName, c.lastName, c.company, c.email, c.phone, c.notes}.join(
            u'|');
    return lines.join(u'\n');
}

// Runs the independent reader of an export on its text.
Json readByNode(const char* kind, const QString& text)
{
    // Every failure below returns a null Json, which the callers detect with is_object(), so a
    // machine without Node fails these tests rather than passing them unnoticed.
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    if (node.isEmpty()) {
        qCritical("node is needed to run the independent readers");
        return {};
    }
    // The directory is deleted when this function returns, so the process has to be done with the
    // file before then.
    QTemporaryDir dir;
    QFile file(dir.filePath(u"export"_s));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.toUtf8());
    // Closing flushes the text to disk before the other process opens it.
    file.close();
    QProcess proc;
    proc.start(node, {QStringLiteral(QUORVAL_SOURCE_DIR "/tests/crm/read_exports.cjs"),
                      QString::fromLatin1(kind), file.fileName()});
    // A reader that hangs is given up after 60 seconds, and one that ends with a non-zero code
    // counts as failed; its error output goes to the test log.
    if (!proc.waitForFinished(60000) || proc.exitCode() != 0) {
        qCritical("%s", proc.readAllStandardError().constData());
        return {};
    }
    return Json::parse(proc.readAllStandardOutput().toStdString());
}

// Contacts whose values hold every character that a format must carry.
QList<CrmContact> awkwardContacts()
{
    // Callers address these by position: 0 has nearly every field, 1 has a company alone, 2 has a
    // first name and an e-mail. The first note holds both a backslash followed by the letter n and
    // real line breaks, which an export must keep apart.
    return {
        contactOf(Json{{"first_name", "Hélène"},
                       {"last_name", "O'Brien \"Léna\""},
                       {"company", "Dupont; Fils, et Cie"},
                       {"email", "Helene@Exemple.fr"},
                       {"phone", "+33 6 12 34 56 78"},
                       {"notes", "ligne 1\\nligne 2\nligne 3\r\nfin \\ 🎉"},
                       {"tags", Json::array({"vip", "x,y", "a;b"})}}),
        contactOf(Json{{"company", "Boulangerie \\Moreau\\"}}),
        contactOf(Json{{"first_name", "Émile"}, {"email", "emile@exemple.fr"}}),
    };
}

// A whole card as an Android phone's address book exports it (vCard 2.1,
// CRLF): accents in QUOTED-PRINTABLE with soft breaks, an address label
// running over lines (one of which reads like a property), and a photo in
// base64 over unindented lines, ended by a blank line.
const QString kPhoneCard21 =
    u"BEGIN:VCARD\r\n"
    "VERSION:2.1\r\n"
    "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Fran=C3=A7ois;G=C3=A9rard;;;\r\n"
    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:G=C3=A9rard Fran=C3=A7ois\r\n"
    "X-PHONETIC-LAST-NAME:Fransoi\r\n"
    "ADR;WORK;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;12 all=C3=A9e des Ch=C3=AAnes;Lyon;;69003;=\r\n"
    "France\r\n"
    "LABEL;WORK;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Menuiserie Fran=C3=A7ois=0D=0A=\r\n"
    "TEL: 04 78 00 00 01 (atelier)=0D=0A=\r\n"
    "12 all=C3=A9e des Ch=C3=AAnes, 69003 Lyon\r\n"
    "TEL;CELL;PREF:06 12 34 56 78\r\n"
    "TEL;WORK:04 78 00 00 00\r\n"
    "EMAIL;HOME:Gerard.Francois@exemple.fr\r\n"
    "ORG;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Menuiserie Fran=C3=A7ois\r\n"
    "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Devis cuisine =C3=A0 relancer=0D=0A=\r\n"
    "Passer le matin\r\n"
    "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4GZha2VqcGVnZGF0YS0wMTIzNDU2Nzg5LWFi\r\n"
    "Y2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6LUFCQ0RF\r\n"
    "RkdISUpLTE1OT1A=\r\n"
    "\r\n"
    "END:VCARD\r\n"_s;

} // namespace

// The CRM's exchange formats: the CSV and vCard exports, the vCard and
// social-network readers and the marking of duplicates, on tables of small
// fixtures; the exports are also read back by independent parsers.
class TestCrmFormats : public QObject {
    Q_OBJECT

private slots:
    void csvLines_data()
    {
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("line");
        // 1 March 2026 10:00 in Paris.
        QTest::newRow("plain, with follow-up")
            << u"{'first_name':'Anne','last_name':'Roux','status':'client','next_followup_unix':1772355600}"_s
            << u"Anne,Roux,,,,client,,,01/03/2026"_s;
        // Zero is a real moment, so the writer has to ask whether a date is set, not whether the
        // number is non-zero. The row below gives the unset case, an empty last cell.
        QTest::newRow("follow-up at the epoch is a date")
            << u"{'status':'client','next_followup_unix':0}"_s << u",,,,,client,,,01/01/1970"_s;
        QTest::newRow("follow-up unset, null")
            << u"{'status':'client','next_followup_unix':null}"_s << u",,,,,client,,,"_s;
        // A cell is quoted only when its content calls for it, and an inner quote is doubled.
        // Without a status in the JSON, the contact counts as prospect.
        QTest::newRow("comma and quote quoted")
            << u"{'company':'Dupont, Fils','notes':'dit \\\"oui\\\"'}"_s
            << u",,\"Dupont, Fils\",,,prospect,,\"dit \"\"oui\"\"\","_s;
        // The semicolon is not the column separator, so the joined cell stays unquoted; in the
        // next row the comma inside a tag forces quotes around the whole cell.
        QTest::newRow("tags joined")
            << u"{'tags':['a','b']}"_s << u",,,,,prospect,a;b,,"_s;
        QTest::newRow("tag with a comma")
            << u"{'tags':['x,y','z']}"_s << u",,,,,prospect,\"x,y;z\",,"_s;
        // Each break becomes one space, with CR LF counted as a single break, so the four letters
        // end up as "a b c d". No break is left, so no quotes are needed.
        QTest::newRow("every kind of line break")
            << u"{'notes':'a\\nb\\r\\nc\\rd','company':'e\\rf'}"_s
            << u",,e f,,,prospect,,a b c d,"_s;
    }
    void csvLines()
    {
        QFETCH(QString, contact);
        QFETCH(QString, line);
        const QString header = u"Prénom,Nom,Entreprise,Email,Téléphone,Statut,Tags,Notes,Prochain suivi\n"_s;
        // The leading colons reach the helper function, because the fetched local string has the
        // same name and hides it.
        const QString csv = CrmCsv::toCsv({::contact(contact.toUtf8().constData())});
        QCOMPARE(csv, header + line + u'\n');
        // An export without contacts is still a table with its header.
        QCOMPARE(CrmCsv::toCsv({}), header);
    }

    void vcardText()
    {
        // Unlike the CSV, an empty vCard export has no frame at all.
        QCOMPARE(Vcard::toVcf({}), QString());
        // Line breaks are treated by field: removed from the e-mail and the phone, so "06", CR LF,
        // "01" gives 0601, but written as an escape in the note. The second contact has no values
        // and the third only a company, to show what a card contains at the least.
        const QString card = Vcard::toVcf(
            {contact("{'first_name':'Anne','last_name':'Roux','company':'A; B, C',"
                     "'email':'a@b.fr\\n','phone':'06\\r\\n01','notes':'x\\\\n\\r\\ny',"
                     "'tags':['a','x,y','p;q\\\\r']}"),
             contact("{}"), contact("{'company':'Atelier'}")});
        // N and FN appear even when empty, since vCard 3.0 requires both; the other properties are
        // left out when they have no value. FN falls back to the company when there is no name.
        // Commas between categories are separators and stay bare, while a comma inside a tag is
        // escaped.
        QCOMPARE(card, u"BEGIN:VCARD\nVERSION:3.0\nN:Roux;Anne;;;\nFN:Anne Roux\n"
                       "ORG:A\\; B\\, C\nEMAIL;type=INTERNET:a@b.fr\nTEL;type=CELL:0601\n"
                       "NOTE:x\\\\n\\ny\nCATEGORIES:a,x\\,y,p\\;q\\\\r\nEND:VCARD\n\n"
                       "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:\nEND:VCARD\n\n"
                       "BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:Atelier\nORG:Atelier\nEND:VCARD\n\n"_s);
    }

    void unescaping_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("plain");
        // The text must be read in one pass from the left. Replacing backslash-n first would find
        // one inside the doubled backslash and break the path in two.
        QTest::newRow("backslash before n") << u"C:\\\\new"_s << u"C:\\new"_s;
        QTest::newRow("line breaks") << u"a\\nb\\Nc"_s << u"a\nb\nc"_s;
        QTest::newRow("separators") << u"a\\,b\\;c"_s << u"a,b;c"_s;
        // A backslash that starts no known escape, or that ends the text, is kept as it stands.
        QTest::newRow("unknown and trailing") << u"a\\tb\\"_s << u"a\\tb\\"_s;
    }
    void unescaping()
    {
        QFETCH(QString, raw);
        QFETCH(QString, plain);
        QCOMPARE(Vcard::vcfUnescape(raw), plain);
    }

    void vcardCards_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("candidates");
        // N is the structured name, family first, and wins over FN when both are there.
        QTest::newRow("3.0, N and FN")
            << u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nom;Prénom;;;\r\nFN:X Y\r\nEND:VCARD\r\n"_s
            << u"Prénom|Nom||||"_s;
        QTest::newRow("N alone, lower-case markers")
            << u"begin:vcard\nN:Nom\nend:vcard\n"_s << u"|Nom||||"_s;
        // Without N, the first word of FN becomes the first name and the rest the last name, with
        // the double space dropped. A single word is a first name.
        QTest::newRow("FN split")
            << u"BEGIN:VCARD\nFN:Jean  Paul Martin\nEND:VCARD\nBEGIN:VCARD\nFN:Cher\nEND:VCARD"_s
            << u"Jean|Paul Martin||||\nCher|||||"_s;
        // The two properties follow opposite rules: a later FN replaces an earlier one, while the
        // first e-mail that is not empty stays. The address is trimmed and put in lower case.
        QTest::newRow("first e-mail, last FN")
            << u"BEGIN:VCARD\nFN:A\nFN:B\nEMAIL:\nEMAIL: X@Y.fr \nEMAIL:z@y.fr\nEND:VCARD"_s
            << u"B|||x@y.fr||"_s;
        // A card needs a name or a company to be offered. Of ORG, the part before the first
        // semicolon is the company; the rest names units within it.
        QTest::newRow("a phone alone is no contact, an ORG is")
            << u"BEGIN:VCARD\nTEL:0601\nEND:VCARD\nBEGIN:VCARD\nORG:Atelier;Bois\nEND:VCARD"_s
            << u"||Atelier|||"_s;
        // Splitting has to look for bare semicolons before the escapes are undone; the other order
        // would cut "Dupont; Fils" in two.
        QTest::newRow("escaped semicolons kept")
            << u"BEGIN:VCARD\nN:Dupont\\; Fils;Jean;;;\nORG:Dupont\\; Fils;Service\nEND:VCARD"_s
            << u"Jean|Dupont; Fils|Dupont; Fils|||"_s;
        // Unfolding removes the line break and exactly one space or tab. The first continuation
        // had two spaces, so one remains before "note"; the second had a single tab, so "fin" is
        // joined directly.
        QTest::newRow("folded note")
            << u"BEGIN:VCARD\nFN:A\nNOTE:une longue\r\n  note\n\tfin\nEND:VCARD"_s
            << u"A|||||une longue notefin"_s;
        // The prefix before the dot only groups properties and is ignored when the name is
        // matched.
        QTest::newRow("grouped properties")
            << u"BEGIN:VCARD\nVERSION:3.0\nN:Roux;Anne;;;\nitem1.EMAIL;type=INTERNET:anne@roux.fr\n"
               "item2.TEL;type=pref:06 01\nitem1.X-ABLabel:_$!<Other>!$_\nEND:VCARD"_s
            << u"Anne|Roux||anne@roux.fr|06 01|"_s;
        // An equals sign at the end of a line joins it with the next before decoding, even in the
        // middle of a name. The note gives no charset and is read as UTF-8, and its encoded line
        // break stays CR LF.
        QTest::newRow("2.1 quoted-printable, soft breaks")
            << u"BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Lef=C3=A8vre;H=C3=A9l=\n"
               "=C3=A8ne;;;\nNOTE;ENCODING=QUOTED-PRINTABLE:caf=C3=A9=0D=0Acr=C3=A8me\nEND:VCARD"_s
            << u"Hélène|Lefèvre||||café\r\ncrème"_s;
        // The bytes are decoded with the charset that each property names: E2 is "â" in
        // ISO-8859-1, while 8C and 80 are "Œ" and "€" in Windows-1252. The encoding may also
        // appear without the ENCODING= key.
        QTest::newRow("2.1 charsets")
            << u"BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:Ch=E2teau;=C9mile\n"
               "ORG;CHARSET=WINDOWS-1252;ENCODING=QUOTED-PRINTABLE:=8Cuvres =80\nEND:VCARD"_s
            << u"Émile|Château|Œuvres €|||"_s;
        QTest::newRow("2.1 base64")
            << u"BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1;ENCODING=BASE64:SOls6G5l\n"
               "NOTE;BASE64:Y2Fmw6k=\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\n\nEND:VCARD"_s
            << u"Hélène|||||café"_s;
        // The label contains a line that begins with "TEL:", but it belongs to the label's value.
        // The phone kept is the first real TEL property of the card.
        QTest::newRow("2.1 card of a phone")
            << kPhoneCard21
            << u"Gérard|François|Menuiserie François|gerard.francois@exemple.fr|06 12 34 56 78|"
               "Devis cuisine à relancer\r\nPasser le matin"_s;
        // Soft breaks are followed even in a property that is not imported. Otherwise the EMAIL
        // and TEL lines inside X-CUSTOM would be taken for the contact's own.
        QTest::newRow("skipped quoted-printable value, its lines its own")
            << u"BEGIN:VCARD\nVERSION:2.1\nN:Martin;Luc\n"
               "X-CUSTOM;ENCODING=QUOTED-PRINTABLE:a=\nEMAIL:faux@x.fr=\nTEL:pas =C3=A7a\n"
               "TEL;CELL:0612\nEND:VCARD"_s
            << u"Luc|Martin|||0612|"_s;
        // These continuation lines have no indent, so ordinary unfolding would miss them; the
        // value runs on until the blank line.
        QTest::newRow("2.1 base64 over unindented lines, read whole")
            << u"BEGIN:VCARD\nVERSION:2.1\nFN:Anne\nNOTE;ENCODING=BASE64;CHARSET=UTF-8:RGV2aXMgY3Vpc2luZSDDoCByZWxhbmNl\n"
               "ciBhcHLDqHMgbGUgMTUsIGFwcGVsZXIgbGUgbWF0aW4=\n\nEND:VCARD"_s
            << u"Anne|||||Devis cuisine à relancer après le 15, appeler le matin"_s;
        // KIND:org makes FN the company instead of splitting it into a person's name. The phone
        // loses its tel: scheme and the parameter after the semicolon.
        QTest::newRow("4.0 company card, tel: address")
            << u"BEGIN:VCARD\nVERSION:4.0\nKIND:org\nFN:Hôtel du Parc\nTEL;VALUE=uri;TYPE=work:tel:+33-1-23-45;ext=2\nEND:VCARD"_s
            << u"||Hôtel du Parc||+33-1-23-45|"_s;
        // Another marker with the same effect as KIND:org: the name goes to the company and the
        // first and last names stay empty.
        QTest::newRow("shown as company")
            << u"BEGIN:VCARD\nVERSION:3.0\nN:;;;;\nFN:SCI Les Tilleuls\nORG:SCI Les Tilleuls;\n"
               "X-ABShowAs:COMPANY\nEND:VCARD"_s
            << u"||SCI Les Tilleuls|||"_s;
        // A new BEGIN closes the card still open, so Paul's company and e-mail do not end up on
        // Anne. A card cut off by the end of the file is offered too.
        QTest::newRow("card without END keeps its own lines")
            << u"BEGIN:VCARD\nFN:Anne Roux\nBEGIN:VCARD\nFN:Paul\nORG:Atelier\nEMAIL:p@a.fr\nEND:VCARD\n"
               "BEGIN:VCARD\nFN:Coupée"_s
            << u"Anne|Roux||||\nPaul||Atelier|p@a.fr||\nCoupée|||||"_s;
        // Properties outside a card and lines without a colon are skipped. The colon that starts
        // the value is the first one outside quotes, so the one in "a:b" does not count.
        QTest::newRow("outside cards, garbage")
            << u"FN:Nobody\n:::\nBEGIN:VCARD\nno colon\nN;X=\"a:b\":Roux;Anne\nEND:VCARD\nEMAIL:x@y"_s
            << u"Anne|Roux||||"_s;
        // The encoded =3D becomes an equals sign, and the soft break at the very end has no line
        // to join and disappears.
        QTest::newRow("quoted-printable cut short")
            << u"BEGIN:VCARD\nFN:A\nNOTE;QUOTED-PRINTABLE:ab=3D=\n"_s << u"A|||||ab="_s;
        // The soft break must not swallow the END line, or the two contacts would merge into one.
        QTest::newRow("soft break before the card's end")
            << u"BEGIN:VCARD\nFN:A\nNOTE;QUOTED-PRINTABLE:ab=\nEND:VCARD\nBEGIN:VCARD\nFN:B\nEND:VCARD"_s
            << u"A|||||ab\nB|||||"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void vcardCards()
    {
        QFETCH(QString, file);
        QFETCH(QString, candidates);
        QCOMPARE(shown(Vcard::parseVcf(file)), candidates);
    }

    void hugeAndMalformedFiles()
    {
        // Many cards cut short, one line of megabytes: each card is itself.
        QString file;
        // None of these cards has an END, so each one is closed by the BEGIN after it.
        for (int i = 0; i < 20000; ++i)
            file += u"BEGIN:VCARD\nFN:P"_s + QString::number(i) + u'\n';
        // Closes the last of the cards above. It holds only a note, which makes no candidate, so
        // the count stays at 20000 and the last name is P19999.
        file += u"BEGIN:VCARD\nNOTE:"_s + QString(2'000'000, u'x') + u"\nEND:VCARD\n"_s;
        const QList<ImportCandidate> cards = Vcard::parseVcf(file);
        QCOMPARE(cards.size(), 20000);
        QCOMPARE(cards.last().firstName, u"P19999"_s);
        // A quote never closed swallows the header: nothing is offered.
        QVERIFY(CrmCsv::parseLinkedinCsv(u"\"First Name,Last Name\nAnne,Roux\n"_s).isEmpty());
    }

    void vcardRoundTrip()
    {
        // Export followed by import gives back the same contacts, except for two changes that the
        // loop allows for: e-mails come back in lower case and CR LF in notes comes back as LF.
        const QList<CrmContact> contacts = awkwardContacts();
        const QList<ImportCandidate> back = Vcard::parseVcf(Vcard::toVcf(contacts));
        QCOMPARE(back.size(), contacts.size());
        for (qsizetype i = 0; i < contacts.size(); ++i) {
            const CrmContact& c = contacts[i];
            // The contact with a company alone is written with that company as its FN. It must not
            // come back as a person whose first name is "Boulangerie".
            QCOMPARE(back[i].firstName, c.firstName().isEmpty() && c.lastName().isEmpty()
                                            ? QString() : c.firstName());
            QCOMPARE(back[i].lastName, c.lastName());
            QCOMPARE(back[i].company, c.company());
            QCOMPARE(back[i].email, c.email().toLower());
            QCOMPARE(back[i].phone, c.phone());
            QString notes = c.notes();
            notes.replace(u"\r\n"_s, u"\n"_s);
            QCOMPARE(back[i].notes, notes);
        }
    }

    void vcardReadByTheReferenceParser()
    {
        // The round trip above would miss a mistake made alike in the writer and the reader; here
        // the text is judged by another parser.
        const Json out = readByNode("vcf", Vcard::toVcf(awkwardContacts()));
        QVERIFY(out.is_object());
        const Json& cards = out["cards"];
        QCOMPARE(cards.size(), size_t(3));
        QCOMPARE_JSON(cards[0]["n"], Json::array({Json::array(
                                         {"O'Brien \"Léna\"", "Hélène", "", "", ""})}));
        QCOMPARE_JSON(cards[0]["org"], Json::array({"Dupont; Fils, et Cie"}));
        // The export keeps the case of the address; lower case is applied on import.
        QCOMPARE_JSON(cards[0]["email"], Json::array({"Helene@Exemple.fr"}));
        QCOMPARE_JSON(cards[0]["note"],
                      Json::array({"ligne 1\\nligne 2\nligne 3\nfin \\ 🎉"}));
        // Three tags, each read whole; this parser leaves the backslash of
        // an escaped ";" inside a list item as written.
        QCOMPARE_JSON(cards[0]["categories"], Json::array({"vip", "x,y", "a\\;b"}));
        QCOMPARE_JSON(cards[1]["fn"], Json::array({"Boulangerie \\Moreau\\"}));
        QCOMPARE_JSON(cards[2]["fn"], Json::array({"Émile"}));
    }

    void csvReadByPapaparse()
    {
        const Json out = readByNode("csv", CrmCsv::toCsv(awkwardContacts()));
        QVERIFY(out.is_object());
        QCOMPARE_JSON(out["errors"], Json::array());
        const Json& rows = out["rows"];
        // The header plus three contacts, so the contact at index 0 is found in rows[1].
        QCOMPARE(rows.size(), size_t(4));
        // The real line breaks of the note have become spaces, while the written backslash-n is
        // still two characters. The last cell is empty because no follow-up is set.
        QCOMPARE_JSON(rows[1], Json::array({"Hélène", "O'Brien \"Léna\"", "Dupont; Fils, et Cie",
                                            "Helene@Exemple.fr", "+33 6 12 34 56 78", "prospect",
                                            "vip;x,y;a;b",
                                            "ligne 1\\nligne 2 ligne 3 fin \\ 🎉", ""}));
        QCOMPARE_JSON(rows[2][2], Json("Boulangerie \\Moreau\\"));
    }

    void socialExport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("candidates");
        // Text that precedes the real header: a byte order mark, then a quoted cell with a comma
        // that runs over two lines. The reader has to get past it as CSV, not line by line.
        const QString preamble =
            u"\uFEFFNotes:\r\n\"When exporting your connection data, you may notice that some of the "
            "email addresses are missing, see\r\nthe privacy settings.\"\r\n\r\n"_s;
        // The last row has a position but no name and is dropped, whereas Paul is kept with a
        // first name alone. The position becomes a note with the prefix "Poste : ".
        QTest::newRow("export with its preamble")
            << preamble +
                   u"First Name,Last Name,URL,Email Address,Company,Position,Connected On\r\n"
                   "Anne,Roux,https://x/anne,Anne@Roux.FR,\"Atelier, Roux\",Gérante,01 Mar 2026\r\n"
                   "Paul,,https://x/paul,,,,\r\n,,https://x/none,,,Stagiaire,\r\n"_s
            << u"Anne|Roux|Atelier, Roux|anne@roux.fr||Poste : Gérante\nPaul|||||"_s;
        QTest::newRow("header alone, blank lines")
            << u"First Name,Last Name\n\n   \n"_s << QString();
        // The separator may be a semicolon, and headings are matched without regard to case or
        // surrounding spaces. Position wins over Title even though Title comes first in the file.
        QTest::newRow("French names, case and spaces, title before position")
            << u" PRÉNOM ; Nom ;Title;Courriel;Position\nÉmile ;Zola;Auteur;z@z.fr;Romancier"_s
            << u"Émile|Zola||z@z.fr||Poste : Romancier"_s;
        // Paul's row stops after one cell, and the cells it lacks are read as empty.
        QTest::newRow("quoted cell over lines, short row")
            << u"first name,last name,company\nAnne,Roux,\"Atelier\nRoux\"\nPaul"_s
            << u"Anne|Roux|Atelier\nRoux|||\nPaul|||||"_s;
        // A table without a name column is not recognised as contacts, so nothing is offered, even
        // with an e-mail there.
        QTest::newRow("no name column") << u"Notes:\nEmail,Company\na@b.fr,X\n"_s << QString();
    }
    void socialExport()
    {
        QFETCH(QString, file);
        QFETCH(QString, candidates);
        QCOMPARE(shown(CrmCsv::parseLinkedinCsv(file)), candidates);
    }

    void csvCells()
    {
        // The comma at the end of the first line opens a fourth, empty cell, while the final line
        // break adds no row.
        const CsvTable::Table t = CsvTable::read(u"a,,b,\n\"x,y\",\"q\"\"q\"\r\n"_s, 10);
        QCOMPARE(t.rows, (QList<QStringList>{{u"a"_s, u""_s, u"b"_s, u""_s},
                                             {u"x,y"_s, u"q\"q"_s}}));
        // Headings are compared trimmed and without case, which finds row 1. The last argument
        // limits how many rows are looked at: with 1, only row 0 is tried and the answer is -1.
        QCOMPARE(CsvTable::headerRow(t.rows, {u" X,Y "_s}, 2), 1);
        QCOMPARE(CsvTable::headerRow(t.rows, {u"x,y"_s}, 1), -1);
    }

    void duplicates_data()
    {
        QTest::addColumn<QString>("candidate"); // first|last|email
        QTest::addColumn<QString>("duplicateOf"); // "" when none
        QTest::newRow("e-mail, case-blind") << u"X|Y|anne@roux.fr"_s << u"Anne Roux"_s;
        // The e-mail is the stronger sign: the name is Paul Martin's, yet the candidate is marked
        // as Anne Roux.
        QTest::newRow("e-mail first, then name") << u"Paul|Martin|anne@roux.fr"_s << u"Anne Roux"_s;
        QTest::newRow("name when the e-mail matches nobody")
            << u" paul|MARTIN |p@other.fr"_s << u"Paul Martin"_s;
        // The joined name "Atelier Bois" equals the display name of a contact that has only a
        // company.
        QTest::newRow("name against a company") << u"Atelier|Bois|"_s << u"Atelier Bois"_s;
        // Some of the contacts below have no e-mail either; two empty values must not count as a
        // match.
        QTest::newRow("neither e-mail nor name") << u"||"_s << QString();
        QTest::newRow("no accent folding") << u"Emile|Zola|"_s << QString();
        // Both Zola contacts match without regard to case, and the first in the list gives its
        // name, with its capital letters.
        QTest::newRow("first of two contacts") << u"Émile|Zola|"_s << u"Émile Zola"_s;
    }
    void duplicates()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, duplicateOf);
        const QList<CrmContact> contacts{
            contact("{'first_name':'Anne','last_name':'Roux','email':'Anne@Roux.FR'}"),
            contact("{'first_name':'Paul','last_name':'Martin'}"),
            contact("{'company':'Atelier Bois'}"),
            contact("{'first_name':'Émile','last_name':'Zola','email':'one@z.fr'}"),
            contact("{'first_name':'émile','last_name':'zola','email':'two@z.fr'}"),
        };
        const QStringList parts = candidate.split(u'|');
        ImportCandidate c;
        c.firstName = parts[0];
        c.lastName = parts[1];
        c.email = parts[2];
        // The same candidate twice: both are compared with the contacts, not with each other, so
        // the second copy gets the same marks as the first.
        QList<ImportCandidate> list{c, c};
        detectDuplicates(list, contacts);
        for (const ImportCandidate& marked : list) {
            QCOMPARE(marked.duplicateOf, duplicateOf);
            QCOMPARE(marked.isDuplicate, !duplicateOf.isEmpty());
            // A duplicate is left unselected, so importing it takes a deliberate choice, while new
            // candidates come selected.
            QCOMPARE(marked.selected, duplicateOf.isEmpty());
        }
    }

    void candidateNames()
    {
        // Fields are added from the weakest to the strongest and none is taken away, so each step
        // shows that the new one wins: "?" for nothing, then e-mail, company and name. The name is
        // trimmed.
        ImportCandidate c;
        QCOMPARE(c.displayName(), u"?"_s);
        c.email = u"a@b.fr"_s;
        QCOMPARE(c.displayName(), u"a@b.fr"_s);
        c.company = u"Atelier"_s;
        QCOMPARE(c.displayName(), u"Atelier"_s);
        c.lastName = u" Roux"_s;
        QCOMPARE(c.displayName(), u"Roux"_s);
    }
};

// As in other sources that define a Q_OBJECT class, the moc output has to be included after the
// class.
QUORVAL_TEST_MAIN(TestCrmFormats)
#include "test_crm_formats.moc"
