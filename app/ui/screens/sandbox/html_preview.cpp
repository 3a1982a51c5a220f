#include "html_preview.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QRegularExpression>
#include <unistd.h>

// Qt's own setter of the global shared context (exported by Qt GUI). The
// web engine's documented set-up asks for Qt::AA_ShareOpenGLContexts before
// the application object exists, which creates that context at start-up
// (measured: 44 ms later to the first frame and 57 MiB more memory
// under Xvfb with a software OpenGL); making it here, before the
// first web view, serves the engine the same way.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

const QString kPolicy =
    QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                   "img-src data:; style-src 'unsafe-inline'; font-src data:; media-src data:; "
                   "form-action 'none'; base-uri 'none'\">");

bool sandboxIsOff()
{
    return !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
           qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")
               .contains(QLatin1String("--no-sandbox"));
}

} // namespace

QString HtmlPreview::safeDocument(const QString& html)
{
    // After a doctype, so that the page keeps its rendering mode; before
    // anything else, so that the policy covers every element of the page.
    static const QRegularExpression doctype(QStringLiteral("^\\x{FEFF}?\\s*<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = doctype.match(html);
    const qsizetype at = match.hasMatch() ? match.capturedEnd() : 0;
    return html.left(at) + kPolicy + html.mid(at);
}

HtmlPreview::Navigation HtmlPreview::navigation(const QUrl& url, int navigationType,
                                                bool isMainFrame, bool ownLoadPending)
{
    if (ownLoadPending && isMainFrame && url.scheme() == QLatin1String("data"))
        return Accept;
    if (navigationType == kLinkClicked)
        return OpenOutside;
    return Refuse;
}

bool HtmlPreview::canShow(const QString& html)
{
    // Chromium refuses to run as root with its sandbox on, and ends the
    // whole process when asked to.
    if (::geteuid() == 0 && !sandboxIsOff())
        return false;
    return QUrl::toPercentEncoding(safeDocument(html)).size() + 64 <= kMaxAddressBytes;
}

bool HtmlPreview::prepare()
{
    if (::geteuid() == 0 && !sandboxIsOff()) {
        Log::line(u"HtmlPreview",
                  QStringLiteral("Aperçu web indisponible : l'application tourne en root."));
        return false;
    }
    if (!QOpenGLContext::globalShareContext()) {
        auto* context = new QOpenGLContext(QCoreApplication::instance());
        // Without OpenGL (offscreen) the context stays unusable and the
        // engine draws in software; it still needs one to exist.
        if (!context->create())
            Log::line(u"HtmlPreview",
                      QStringLiteral("Pas d'OpenGL : aperçu web en rendu logiciel."));
        qt_gl_set_global_share_context(context);
    }
    return true;
}
