#include "markdown_style.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <memory>
#include <vector>

namespace {

const QColor kCodeBackground(0, 0, 0, 38); // translucent black
constexpr int kQuoteBar = 3;
constexpr int kQuoteIndent = 12;
constexpr int kCodePadding = 8;
// The gaps between blocks, in pixels (a block's top margin and the one
// before it collapse into the larger): a paragraph ends with a gap, the items
// of a list stand close together, a heading stands closer to what it heads
// than to what comes before it.
constexpr int kParagraphGap = 8;
constexpr int kListItemGap = 2;
constexpr int kHeadingGapAbove = 12;
constexpr int kHeadingGapBelow = 4;
// Mark the tables that hold a quote or a code block.
constexpr int kQuoteBox = QTextFormat::UserProperty + 1;
constexpr int kCodeBox = QTextFormat::UserProperty + 2;

int quoteLevel(const QTextBlockFormat& format)
{
    return format.property(QTextFormat::BlockQuoteLevel).toInt();
}

bool isCodeBlock(const QTextBlockFormat& format)
{
    return format.hasProperty(QTextFormat::BlockCodeFence) ||
           format.hasProperty(QTextFormat::BlockCodeLanguage);
}

// A run of consecutive blocks shown in one box (a quote or a code block).
struct Run {
    int start;
    int end; // the position of the last block's last character
    bool code;
};

std::vector<Run> boxedRuns(QTextDocument& document)
{
    std::vector<Run> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        const bool code = isCodeBlock(format);
        if (!code && quoteLevel(format) == 0)
            continue;
        const int end = block.position() + block.length() - 1;
        if (!runs.empty() && runs.back().code == code && runs.back().end + 1 == block.position())
            runs.back().end = end;
        else
            runs.push_back({block.position(), end, code});
    }
    return runs;
}

// Moves a run into a one-cell table: a bar on its left for a quote, padding
// for code (the view draws the code's rounded background: a table's own is
// square).
void box(QTextDocument& document, const Run& run, const QColor& quoteColor)
{
    QTextCursor cursor(&document);
    cursor.setPosition(run.start);
    cursor.setPosition(run.end, QTextCursor::KeepAnchor);
    const QTextDocumentFragment content = cursor.selection();
    // The first block's format does not travel with the fragment.
    const QTextBlockFormat firstFormat = document.findBlock(run.start).blockFormat();
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat()); // the empty block left before the box

    QTextTableFormat table;
    table.setBorder(0);
    table.setBorderCollapse(true);
    table.setCellPadding(0);
    table.setCellSpacing(0);
    table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    table.setProperty(run.code ? kCodeBox : kQuoteBox, true);
    QTextTableCell cell = cursor.insertTable(1, 1, table)->cellAt(0, 0);
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    format.setBorder(0);
    if (run.code) {
        format.setPadding(kCodePadding);
    } else {
        // For a printed or exported copy; the view draws quoteBars.
        format.setLeftBorder(kQuoteBar);
        format.setLeftBorderBrush(quoteColor);
        format.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setLeftPadding(kQuoteIndent);
    }
    cell.setFormat(format);
    QTextCursor inside = cell.firstCursorPosition();
    inside.insertFragment(content);
    inside = cell.firstCursorPosition();
    inside.setBlockFormat(firstFormat);
}

// The styled texts, by text and styles; the cost of one is its text's
// length, and a few megabytes of text stay (some thousands of replies).
constexpr qsizetype kCacheChars = 4 * 1024 * 1024;

} // namespace

// A text in its styles, ready to be copied into a view's document.
struct MarkdownStyle::Styled {
    QTextDocumentFragment fragment;
    QTextBlockFormat firstBlock; // the first block's format does not travel with a fragment
    qreal naturalWidth = 0;
};

namespace {

QCache<QString, MarkdownStyle::Styled>& styledCache()
{
    static QCache<QString, MarkdownStyle::Styled> cache(kCacheChars);
    return cache;
}

QVariantList asMaps(const QList<QRectF>& rects)
{
    QVariantList maps;
    for (const QRectF& r : rects)
        maps << QVariantMap{{QStringLiteral("x"), r.x()},
                            {QStringLiteral("y"), r.y()},
                            {QStringLiteral("width"), r.width()},
                            {QStringLiteral("height"), r.height()}};
    return maps;
}

} // namespace

MarkdownStyle::MarkdownStyle(QObject* parent) : QObject(parent) {}

void MarkdownStyle::componentComplete()
{
    // After the TextEdit's own completion, which sets its document from its
    // (empty) text.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_complete = true;
            apply();
        },
        Qt::QueuedConnection);
}

template <class T> void MarkdownStyle::update(T& member, const T& value, bool now)
{
    if (member == value)
        return;
    member = value;
    if (now)
        apply();
    else
        scheduleApply();
    Q_EMIT changed();
}

void MarkdownStyle::scheduleApply()
{
    if (m_applyScheduled)
        return;
    m_applyScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_applyScheduled = false;
            apply();
        },
        Qt::QueuedConnection);
}

void MarkdownStyle::setDocument(QQuickTextDocument* document)
{
    if (document == m_document)
        return;
    m_document = document;
    apply();
    Q_EMIT changed();
}

void MarkdownStyle::setMarkdown(const QString& markdown)
{
    update(m_markdown, markdown, true);
}

void MarkdownStyle::setFontFamily(const QString& family)
{
    update(m_fontFamily, family, false);
}

void MarkdownStyle::setTextColor(const QColor& color)
{
    update(m_textColor, color, false);
}

void MarkdownStyle::setLinkColor(const QColor& color)
{
    update(m_linkColor, color, false);
}

void MarkdownStyle::setQuoteColor(const QColor& color)
{
    update(m_quoteColor, color, false);
}

void MarkdownStyle::clearCache()
{
    styledCache().clear();
}

void MarkdownStyle::apply()
{
    if (!m_complete || !m_document)
        return;
    const QChar separator(0x1F);
    const QString key = m_markdown + separator + m_fontFamily + separator +
                        QString::number(m_textColor.rgba(), 16) + separator +
                        QString::number(m_linkColor.rgba(), 16) + separator +
                        QString::number(m_quoteColor.rgba(), 16);
    if (const Styled* styled = styledCache().object(key)) {
        show(*styled);
        return;
    }
    // Styled in a document of its own, then moved over in one edit: each
    // edit of a shown document lays the view out again.
    QTextDocument source;
    source.setUndoRedoEnabled(false);
    // Measured as a view shows it: no margin, the view's font.
    source.setDocumentMargin(0);
    QFont font(m_fontFamily);
    font.setPixelSize(bodyPixelSize());
    source.setDefaultFont(font);
    render(source);
    auto styled = std::make_unique<Styled>(
        Styled{QTextDocumentFragment(&source), source.begin().blockFormat(), source.idealWidth()});
    show(*styled);
    // A text larger than the whole cache is shown once and not kept.
    styledCache().insert(key, styled.release(), std::max<qsizetype>(1, m_markdown.size()));
}

void MarkdownStyle::show(const Styled& styled)
{
    QTextDocument& document = *m_document->textDocument();
    // A read-only view: an undo history would only hold a copy of each text.
    document.setUndoRedoEnabled(false);
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    all.insertFragment(styled.fragment);
    QTextCursor(&document).setBlockFormat(styled.firstBlock);
    if (!qFuzzyCompare(styled.naturalWidth, m_naturalWidth)) {
        m_naturalWidth = styled.naturalWidth;
        Q_EMIT boxesChanged();
    }
    disconnect(m_layoutWatch);
    m_layoutWatch =
        connect(document.documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                &MarkdownStyle::measureBoxes);
    measureBoxes();
}

MarkdownStyle::Boxes MarkdownStyle::boxesOf(QTextDocument& document)
{
    Boxes boxes;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    for (QTextFrame* frame : frames) {
        const QTextFrameFormat format = frame->frameFormat();
        const bool quote = format.property(kQuoteBox).toBool();
        if (!quote && !format.property(kCodeBox).toBool())
            continue;
        // The layout reports a table from inside its cell's padding, at the
        // table's own size.
        const QRectF box = layout->frameBoundingRect(frame);
        if (quote)
            boxes.quoteBars << QRectF(box.x() - kQuoteIndent, box.y(), kQuoteBar, box.height());
        else
            boxes.codeBoxes << box.translated(-kCodePadding, -kCodePadding);
    }
    return boxes;
}

QColor MarkdownStyle::codeBackground()
{
    return kCodeBackground;
}

void MarkdownStyle::measureBoxes()
{
    Boxes boxes;
    if (m_document)
        boxes = boxesOf(*m_document->textDocument());
    const QVariantList bars = asMaps(boxes.quoteBars);
    const QVariantList code = asMaps(boxes.codeBoxes);
    if (bars == m_quoteBars && code == m_codeBoxes)
        return;
    m_quoteBars = bars;
    m_codeBoxes = code;
    Q_EMIT boxesChanged();
}

void MarkdownStyle::render(QTextDocument& document) const
{
    // Only "![" can bring a picture (raw HTML is text here).
    const QString markdown = m_markdown.contains(QLatin1String("!["))
                                 ? withoutOutsideImages(m_markdown, kFeatures)
                                 : m_markdown;
    document.setMarkdown(markdown, kFeatures);

    const QStringList body{m_fontFamily};
    const QStringList mono{QStringLiteral("monospace")};
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        const int heading = blockFormat.headingLevel();
        const bool code = isCodeBlock(blockFormat);
        const int quote = quoteLevel(blockFormat);
        blockFormat.setLineHeight(heading >= 1 && heading <= 3 ? 160
                                  : code                       ? 130
                                                               : 150,
                                  QTextBlockFormat::ProportionalHeight);
        if (quote > 0) // the box indents the first level
            blockFormat.setLeftMargin(kQuoteIndent * (quote - 1));
        if (!code) { // a code block's lines stand on their padding
            const QTextBlock next = block.next();
            const bool listItem = block.textList() != nullptr;
            const int above = heading >= 1 ? kHeadingGapAbove : 0;
            const int below = heading >= 1                               ? kHeadingGapBelow
                              : listItem && next.isValid() && next.textList() ? kListItemGap
                                                                          : kParagraphGap;
            blockFormat.setTopMargin(block == document.begin() ? 0 : above);
            blockFormat.setBottomMargin(next.isValid() ? below : 0);
        }
        cursor.setPosition(block.position());
        cursor.setBlockFormat(blockFormat);

        for (auto fragmentIt = block.begin(); !fragmentIt.atEnd(); ++fragmentIt) {
            const QTextFragment fragment = fragmentIt.fragment();
            if (!fragment.isValid())
                continue;
            QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat())
                continue;
            const bool inlineCode = !code && format.fontFixedPitch();
            format.setFontFamilies(code || inlineCode ? mono : body);
            static constexpr int kHeadingPx[] = {20, 17, 15};
            format.clearProperty(QTextFormat::FontSizeAdjustment);
            format.clearProperty(QTextFormat::FontPointSize);
            format.setProperty(QTextFormat::FontPixelSize, heading >= 1 && heading <= 3
                                                               ? kHeadingPx[heading - 1]
                                                           : code || inlineCode ? 12
                                                                                : 14);
            if (heading >= 1)
                format.setFontWeight(QFont::Bold);
            if (inlineCode)
                format.setBackground(kCodeBackground);
            if (format.isAnchor()) {
                format.setForeground(m_linkColor);
                format.setFontUnderline(true);
            } else {
                format.setForeground(m_textColor);
            }
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }

    // Then the boxes, from the end so that the positions before stay right.
    const std::vector<Run> runs = boxedRuns(document);
    for (auto it = runs.rbegin(); it != runs.rend(); ++it)
        box(document, *it, m_quoteColor);
}

QString MarkdownStyle::withoutOutsideImages(const QString& markdown,
                                            QTextDocument::MarkdownFeatures features)
{
    QTextDocument document;
    document.setMarkdown(markdown, features);
    struct Picture {
        int position;
        int length;
        QString source;
    };
    std::vector<Picture> outside;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            const QString source = fragment.charFormat().toImageFormat().name();
            if (!source.startsWith(QLatin1String("data:")))
                outside.push_back({fragment.position(), fragment.length(), source});
        }
    }
    if (outside.empty())
        return markdown;
    // From the end, so that the positions before stay right.
    for (auto it = outside.rbegin(); it != outside.rend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("[image : %1]").arg(it->source), QTextCharFormat());
    }
    return document.toMarkdown(features);
}
