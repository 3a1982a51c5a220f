/*
 * Loads one sandbox file and turns its content into the kind, text, notice and image source that a
 * page binds to. _load resets those fields, waits for the provider, hands the reply to showBase64
 * or showText, then emits changed once for the whole result. The path, name and icon type must be
 * set first: the name decides whether base64 counts as a picture, the icon type how text is shown.
 * A load counter lets only the latest of several overlapping loads write its result.
 */
#include "sandbox_preview.h"

#include "core/models/sandbox_file.h"
#include "core/platform/link_policy.h"
#include "core/providers/holder_registry.h"
#include "core/providers/sandbox_provider.h"
#include "core/request_error.h"
#include "ui/screens/sandbox/html_preview.h"
#include "ui/markdown_style.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

SandboxPreview::SandboxPreview(QObject* parent)
    : SandboxPreview(HolderRegistry::instance().sandbox(), parent)
{
}

SandboxPreview::SandboxPreview(SandboxProvider& provider, QObject* parent)
    : QObject(parent), m_provider(provider)
{
}

bool SandboxPreview::isImageName(const QString& name)
{
    static const QSet<QString> images{QStringLiteral("png"),  QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("gif"),
                                      QStringLiteral("webp"), QStringLiteral("bmp"),
                                      QStringLiteral("ico"),  QStringLiteral("svg")};
    return images.contains(SandboxFile::extensionOf(name));
}

QCoro::Task<> SandboxPreview::_load()
{
    QPointer<SandboxPreview> self(this);
    // Each load takes a number. If a retry starts while load 1 waits, m_loads becomes 2 and load 1
    // drops its reply when it resumes.
    const quint64 load = ++m_loads;
    m_kind = QStringLiteral("loading");
    m_errorText.clear();
    m_text.clear();
    m_notice.clear();
    m_imageSource.clear();
    Q_EMIT changed();

    // Copied because the page can assign m_path again while the read is waiting.
    const QString path = m_path;
    try {
        const SandboxFileContent content =
            co_await m_provider.readFile(path, SandboxProvider::kPreviewReadTimeout);
        // self is tested first, since m_loads belongs to the object that may be gone.
        if (!self || load != m_loads)
            co_return;
        if (content.isBase64())
            showBase64(content.base64);
        else
            showText(content.text);
    } catch (const std::exception& e) {
        // A late failure is dropped like a late reply, so it cannot replace the state of a newer
        // load.
        if (!self || load != m_loads)
            co_return;
        m_kind = QStringLiteral("error");
        m_errorText = RequestError::messageOf(e);
    }
    Q_EMIT changed();
}

void SandboxPreview::showBase64(const QString& base64)
{
    // Only pictures are drawn from bytes; other binaries are not guessed at.
    if (!isImageName(m_name)) {
        m_kind = QStringLiteral("unavailable");
        return;
    }
    // Without the abort flag, Qt skips invalid characters and would return altered bytes instead
    // of a failure.
    const auto bytes =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) {
        m_kind = QStringLiteral("imageError");
        m_text = QStringLiteral("⚠️ Image corrompue ou format non supporté.");
        return;
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    // This asks only for a readable format and a size; the pixels are not decoded here.
    if (!reader.canRead() || !reader.size().isValid()) {
        m_kind = QStringLiteral("imageError");
        m_text = QStringLiteral("⚠️ Impossible d'afficher cette image.");
        return;
    }
    m_kind = QStringLiteral("image");
    // The format comes from the bytes, not the extension: a JPEG named "a.png" gives "image/jpeg".
    // SVG needs its registered type, "svg+xml".
    const QByteArray format = reader.format() == "svg" ? "svg+xml" : reader.format();
    m_imageSource =
        QStringLiteral("data:image/%1;base64,").arg(QString::fromLatin1(format)) + base64;
}

void SandboxPreview::showText(const QString& text)
{
    if (text.isEmpty()) {
        m_kind = QStringLiteral("empty");
        return;
    }
    // Sizes count UTF-16 units: a text of exactly 100000 is shown whole, one of 100001 is cut and
    // gets the notice.
    const bool cut = text.size() > kMaxShownChars;
    const auto shown = [&] {
        m_text = cut ? text.left(kMaxShownChars) : text;
        if (cut)
            m_notice = QStringLiteral(
                           "Aperçu limité aux %1 premiers caractères : téléchargez le fichier pour "
                           "le lire en entier.")
                           .arg(QLocale(QLocale::French).toString(kMaxShownChars));
    };
    if (m_iconType == QLatin1String("html")) {
        // A page that can be shown gets its whole text, without the cut, as a cut could fall
        // inside a tag or script.
        if (HtmlPreview::canShow(text)) {
            m_kind = QStringLiteral("html");
            m_text = text;
            return;
        }
        m_kind = QStringLiteral("htmlSource");
        shown();
        m_notice = QStringLiteral(
            "Aperçu web indisponible pour ce fichier : son code source est affiché.");
        return;
    }
    if (m_iconType == QLatin1String("markdown")) {
        m_kind = QStringLiteral("markdown");
        shown();
        // Filtering comes after the cut, so it handles at most kMaxShownChars units and works on
        // the very text to be shown.
        m_text = withoutOutsideImages(m_text);
        return;
    }
    if (m_iconType == QLatin1String("json"))
        m_kind = QStringLiteral("json");
    else
        m_kind = QStringLiteral("text");
    shown();
}

QString SandboxPreview::withoutOutsideImages(const QString& markdown)
{
    return MarkdownStyle::withoutOutsideImages(markdown, QTextDocument::MarkdownDialectGitHub);
}

void SandboxPreview::openLink(const QString& url)
{
    LinkPolicy::open(QUrl(url));
}
