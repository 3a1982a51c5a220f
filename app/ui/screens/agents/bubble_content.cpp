/*
 * Turns tool names, status strings, message text and base64 data into what a chat bubble displays.
 * The functions keep no state between calls beyond lookup tables and a pattern built on first use,
 * so they can be called in any order. A raw status passes through toolState() first, and both
 * stateWord() and generatedFile() build on its answer, which keeps the word, the state and the
 * file chip in agreement. File names go from sandboxFiles(), which finds them in text, to
 * fileIcon(), which picks an icon by extension. Picture data is handled apart from these, by
 * sniffing its first bytes.
 */
#include "bubble_content.h"

#include "core/models/sandbox_file.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>

namespace {

// Shared by the emoji table, toolLabel(), stateWord() and emphasised(), so the special treatment
// of this pseudo tool hangs on one spelling.
const QString kEscalated = QStringLiteral("model_escalated");

} // namespace

QString BubbleContent::toolEmoji(const QString& tool)
{
    // Built once, on the first call. Keys are matched whole and with their case, so a new tool
    // shows the gear until it gets an entry here.
    static const QHash<QString, QString> emoji{
        {QStringLiteral("fs_list_directory"), QStringLiteral("📁")},
        {QStringLiteral("fs_read_file"), QStringLiteral("📄")},
        {QStringLiteral("fs_write_file"), QStringLiteral("💾")},
        {QStringLiteral("fs_append_json"), QStringLiteral("➕")},
        {QStringLiteral("gmail_create_draft"), QStringLiteral("✉️")},
        {QStringLiteral("report_progress"), QStringLiteral("📊")},
        {QStringLiteral("system_get_info"), QStringLiteral("💻")},
        {QStringLiteral("camera_screenshot"), QStringLiteral("📷")},
        {QStringLiteral("browser_open"), QStringLiteral("🌐")},
        {QStringLiteral("browser_navigate"), QStringLiteral("🌐")},
        {QStringLiteral("browser_screenshot"), QStringLiteral("🖼️")},
        {QStringLiteral("image_generate"), QStringLiteral("🎨")},
        {QStringLiteral("browser_click"), QStringLiteral("🖱️")},
        {QStringLiteral("browser_type"), QStringLiteral("⌨️")},
        {QStringLiteral("office_word_create"), QStringLiteral("📝")},
        {QStringLiteral("office_word_read"), QStringLiteral("📝")},
        {QStringLiteral("office_excel_create"), QStringLiteral("📊")},
        {QStringLiteral("office_excel_read"), QStringLiteral("📊")},
        {QStringLiteral("outlook_list_emails"), QStringLiteral("📬")},
        {QStringLiteral("outlook_search_emails"), QStringLiteral("🔍")},
        {QStringLiteral("outlook_create_draft"), QStringLiteral("✉️")},
        {QStringLiteral("outlook_send_email"), QStringLiteral("📤")},
        {QStringLiteral("ms_calendar_list_events"), QStringLiteral("📅")},
        {QStringLiteral("ms_calendar_create_event"), QStringLiteral("➕")},
        {QStringLiteral("ms_calendar_update_event"), QStringLiteral("✏️")},
        {QStringLiteral("ms_calendar_delete_event"), QStringLiteral("🗑️")},
        {QStringLiteral("gmail_list_emails"), QStringLiteral("📬")},
        {QStringLiteral("gmail_search_emails"), QStringLiteral("🔍")},
        {QStringLiteral("calendar_list_events"), QStringLiteral("📅")},
        {QStringLiteral("calendar_create_event"), QStringLiteral("➕")},
        {kEscalated, QStringLiteral("⚡")},
    };
    return emoji.value(tool, QStringLiteral("⚙️"));
}

QString BubbleContent::toolLabel(const QString& tool)
{
    return tool == kEscalated ? QStringLiteral("Accélération Pro") : tool;
}

// Tests for the two special cases and lets the rest fall through: a status the code does not know,
// say "done" or "ok", counts as finished. A new status that means waiting or failing has to be
// added here, and stateWord() and generatedFile() then follow.
QString BubbleContent::toolState(const QString& status)
{
    if (status.isEmpty() || status == QLatin1String("executing"))
        return QStringLiteral("running");
    if (status == QLatin1String("error"))
        return QStringLiteral("failed");
    return QStringLiteral("finished");
}

QString BubbleContent::stateWord(const QString& tool, const QString& status)
{
    // Comes before the status is looked at, so this chip shows no word even when its status is
    // "error".
    if (tool == kEscalated)
        return {};
    const QString state = toolState(status);
    if (state == QLatin1String("running"))
        return QStringLiteral("En cours…");
    if (state == QLatin1String("failed"))
        return QStringLiteral("Erreur");
    return QStringLiteral("Terminé");
}

bool BubbleContent::emphasised(const QString& tool)
{
    return tool == kEscalated || tool == QLatin1String("report_progress");
}

// Only the two creating tools qualify; the matching read tools leave no new file. The detail is
// passed on as it stands, so it is taken as a file name only once toolState() says "finished":
// while running or after an error the result is empty.
QString BubbleContent::generatedFile(const QString& tool, const QString& status,
                                     const QString& detail)
{
    const bool office =
        tool == QLatin1String("office_word_create") || tool == QLatin1String("office_excel_create");
    return office && toolState(status) == QLatin1String("finished") ? detail : QString();
}

QString BubbleContent::generatedFileEmoji(const QString& name)
{
    return name.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive) ? QStringLiteral("📝")
                                                                      : QStringLiteral("📊");
}

QStringList BubbleContent::sandboxFiles(const QString& text)
{
    // The extension must stand right before the closing backquote: `notes.md` matches,
    // `notes.md.bak` does not. The extensions sit in a non-capturing group, so captured(1) is the
    // whole name without its backquotes. Blanks inside the name are allowed, and `README.MD`
    // matches too.
    static const QRegularExpression pattern(
        QStringLiteral("`([^`]+\\.(?:md|json|html|csv|txt|xlsx|docx|pdf|py|js|ts|rs|toml|yaml|yml|"
                       "log))`"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    // The set answers "seen already?" while the list keeps the order: "`b.txt` `a.md` `b.txt`"
    // gives b.txt, a.md. Names are compared with their case, so a.md and A.md both stay.
    QSet<QString> seen;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    }
    return names;
}

QString BubbleContent::fileIcon(const QString& name)
{
    // Keys are bare lower-case extensions, the form the lookup needs from extensionOf(). The
    // values are icon names, not pictures. Some extensions that sandboxFiles() accepts, such as
    // txt, toml and log, have no entry and get the general file icon.
    static const QHash<QString, QString> icons{
        {QStringLiteral("md"), QStringLiteral("article")},
        {QStringLiteral("json"), QStringLiteral("data_object")},
        {QStringLiteral("html"), QStringLiteral("language")},
        {QStringLiteral("csv"), QStringLiteral("table_chart")},
        {QStringLiteral("xlsx"), QStringLiteral("table_chart")},
        {QStringLiteral("docx"), QStringLiteral("description")},
        {QStringLiteral("pdf"), QStringLiteral("picture_as_pdf")},
        {QStringLiteral("py"), QStringLiteral("code")},
        {QStringLiteral("js"), QStringLiteral("code")},
        {QStringLiteral("ts"), QStringLiteral("code")},
        {QStringLiteral("rs"), QStringLiteral("code")},
    };
    return icons.value(SandboxFile::extensionOf(name), QStringLiteral("insert_drive_file"));
}

QString BubbleContent::imageSource(const QString& base64)
{
    // Enough bytes for the readers to tell the format.
    constexpr qsizetype kHeadChars = 4096;
    // Four base64 characters hold three bytes, so 4096 characters end on a group boundary and
    // decode to at most 3072 bytes. The array needs a name of its own because QBuffer works on it
    // through a pointer.
    QByteArray head = QByteArray::fromBase64(base64.left(kHeadChars).toLatin1());
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    // Goes by the content, and knows only the formats for which Qt has an image plugin at run
    // time.
    QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return {};
    // Qt's format name serves as the MIME subtype, as in "png" for image/png; SVG is the
    // exception, its type being image/svg+xml.
    if (format == "svg")
        format = "svg+xml";
    return QStringLiteral("data:image/") + QString::fromLatin1(format) +
           QStringLiteral(";base64,") + base64;
}
