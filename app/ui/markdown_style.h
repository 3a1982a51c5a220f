#pragma once
// Shows Markdown in a TextEdit's document with the conversation's styles:
// paragraphs and list items at 14 px with a line height of 1.5 (a list's
// items close together, a gap after each paragraph), headings of levels 1 to
// 3 at 20, 17 and 15 px in bold with 1.6, a gap above, links underlined in
// `linkColor`, inline code at 12 px in a monospace font on a translucent
// black, code blocks padded in a box of the same with corners rounded 8 px,
// and block quotes indented 12 px behind a 3-pixel bar in `quoteColor`. The
// text engine draws neither a border on one side nor rounded corners, so
// the bars and the code's backgrounds are `quoteBars` and `codeBoxes`,
// rectangles in the document's coordinates that the view draws over and
// under it; the text stays one document, selected and copied as a whole.
//
// A text is styled and measured once: the result is kept in a cache shared
// by every view (keyed by the text and its styles), so that a bubble that
// scrolls back into view, or a list delegate reused for another message,
// takes the styled text from there instead of parsing the Markdown again.
//
// Raw HTML is shown as text, and a picture from anywhere but a data:
// address is shown as its address: showing a message fetches nothing.
//
//   Repeater { model: style.codeBoxes; Rectangle { radius: 8; color: style.codeBackground ... } }
//   TextEdit { id: edit; readOnly: true; textFormat: TextEdit.RichText }
//   MarkdownStyle { id: style; document: edit.textDocument; markdown: model.text; ... }
//   Repeater { model: style.quoteBars; Rectangle { x: modelData.x ... } }

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickTextDocument>
#include <QRectF>
#include <QString>
#include <QTextDocument>
#include <QVariantList>
#include <QtQml/qqml.h>

class MarkdownStyle : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY changed)
    Q_PROPERTY(QString fontFamily MEMBER m_fontFamily WRITE setFontFamily NOTIFY changed)
    Q_PROPERTY(QColor textColor MEMBER m_textColor WRITE setTextColor NOTIFY changed)
    Q_PROPERTY(QColor linkColor MEMBER m_linkColor WRITE setLinkColor NOTIFY changed)
    Q_PROPERTY(QColor quoteColor MEMBER m_quoteColor WRITE setQuoteColor NOTIFY changed)
    // Where the bars of the quotes go: rectangles ("x", "y", "width",
    // "height") in the document's coordinates, following its layout.
    Q_PROPERTY(QVariantList quoteBars READ quoteBars NOTIFY boxesChanged)
    // Where the code blocks' backgrounds go, likewise.
    Q_PROPERTY(QVariantList codeBoxes READ codeBoxes NOTIFY boxesChanged)
    // The width of the text laid out without wrapping, in pixels: the width
    // a view needs to show it without breaking a line. Measured once per
    // text, so that a view does not ask its text item for it (which lays the
    // whole text out a second time at each change).
    Q_PROPERTY(qreal naturalWidth READ naturalWidth NOTIFY boxesChanged)
    Q_PROPERTY(QColor codeBackground READ codeBackground CONSTANT)
    Q_PROPERTY(int codeRadius READ codeRadius CONSTANT)
public:
    static constexpr QTextDocument::MarkdownFeatures kFeatures = QTextDocument::MarkdownFeatures(
        QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML);

    explicit MarkdownStyle(QObject* parent = nullptr);

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString& markdown);
    void setFontFamily(const QString& family);
    void setTextColor(const QColor& color);
    void setLinkColor(const QColor& color);
    void setQuoteColor(const QColor& color);
    QVariantList quoteBars() const { return m_quoteBars; }
    QVariantList codeBoxes() const { return m_codeBoxes; }
    qreal naturalWidth() const { return m_naturalWidth; }
    static QColor codeBackground();
    // The size of the body text, in pixels; a view's own font is this size.
    static constexpr int bodyPixelSize() { return 14; }
    static constexpr int codeRadius() { return 8; }

    // The quotes' bars and the code blocks' boxes of a laid-out document
    // that `render` filled.
    struct Boxes {
        QList<QRectF> quoteBars;
        QList<QRectF> codeBoxes;
    };
    static Boxes boxesOf(QTextDocument& document);

    // Fills `document` with `markdown` in these styles.
    void render(QTextDocument& document) const;

    // Markdown whose pictures from anywhere but data: addresses are left out
    // (replaced by their address as text), so that showing it fetches nothing.
    static QString withoutOutsideImages(const QString& markdown,
                                        QTextDocument::MarkdownFeatures features);

    // Empties the cache of styled texts (the benchmarks start cold with it).
    static void clearCache();

    // A text in its styles, as the cache keeps it.
    struct Styled;

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void boxesChanged();

private:
    // Sets a value and shows the document anew when it changed: a new text
    // at once (its height counts for the list), styles once per pass of the
    // event loop (a change of theme fades every colour at each frame).
    template <class T> void update(T& member, const T& value, bool now);
    void scheduleApply();
    void apply();
    void show(const Styled& styled);
    void measureBoxes();

    bool m_complete = true; // false while QML sets the first values
    bool m_applyScheduled = false;

    QPointer<QQuickTextDocument> m_document;
    QString m_markdown;
    QString m_fontFamily;
    QColor m_textColor = Qt::black;
    QColor m_linkColor = Qt::blue;
    QColor m_quoteColor = Qt::blue;
    QVariantList m_quoteBars;
    QVariantList m_codeBoxes;
    qreal m_naturalWidth = 0;
    QMetaObject::Connection m_layoutWatch;
};
