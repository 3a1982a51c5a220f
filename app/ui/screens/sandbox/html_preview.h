#pragma once
// What keeps the HTML preview a picture of the page and nothing more. The
// page is shown by a web view (Qt WebEngine, loaded on the first HTML
// preview, not at start-up) with JavaScript, remote access and local file
// access off; on top of that:
// - safeDocument() puts a content security policy first in the page, so that
//   the engine fetches nothing: no remote image, style, font, frame or
//   script, only what the page itself holds inline or as data: addresses;
// - navigation() lets the view load the page it was given and nothing else;
//   a clicked link goes to the link rule (http, https, mailto) instead.
// The web view needs a shared OpenGL context before its first use; prepare()
// makes one then, so that start-up does not pay for it.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

class HtmlPreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Navigation { Refuse, Accept, OpenOutside };
    Q_ENUM(Navigation)

    // The engine takes its page as a data: address of at most 2 MiB.
    static constexpr qsizetype kMaxAddressBytes = 2 * 1024 * 1024;

    using QObject::QObject;

    Q_INVOKABLE static QString safeDocument(const QString& html);
    // `navigationType` is the view's (0: a clicked link). `ownLoadPending`
    // is true from the view's loadHtml until its page was accepted.
    Q_INVOKABLE static Navigation navigation(const QUrl& url, int navigationType, bool isMainFrame,
                                             bool ownLoadPending);
    // False where the engine cannot start safely (as root without its
    // sandbox switched off) or the page is too large for it: the page's
    // source is shown instead.
    Q_INVOKABLE static bool canShow(const QString& html);
    // Called before the first web view is made; true when one may be made.
    Q_INVOKABLE static bool prepare();

    static constexpr int kLinkClicked = 0;
};
