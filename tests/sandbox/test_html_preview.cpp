/*
 * Drives the preview's QML view in a real window and judges it by its title, its address and the
 * requests a loopback server received; the C++ rules behind the view are checked apart, as tables
 * of cases. init() builds a fresh window and host item for each test and cleanup() destroys them,
 * while the server lives as long as the class. Its request log therefore grows from test to test,
 * so page tests compare it with a snapshot taken at their start. initTestCase() prepares the
 * engine before the first view is made.
 */
#include "core/platform/link_policy.h"
#include "core/platform/url_launcher.h"
#include "support/loopback_http_server.h"
#include "support/qml_find.h"
#include "support/test_env.h"
#include "support/test_main.h"
#include "ui/screens/sandbox/html_preview.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>
#include <unistd.h>

// A statically linked QML plugin must be referenced from the executable, or the linker may drop it
// and "import Quorval" in kHost would fail.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// Records what it is asked to open; opens nothing.
class RecordingLauncher : public UrlLauncher {
public:
    explicit RecordingLauncher(QList<QUrl>* opened) : m_opened(opened) {}
    QCoro::Task<bool> launch(const QUrl& url, Mode) override
    {
        // A QCoro task runs eagerly up to its first suspension, so the URL is in the list by the
        // time launch() returns, even if nobody awaits the task.
        m_opened->append(url);
        co_return true;
    }

private:
    // Borrowed from the test, so the list must outlive the launcher.
    QList<QUrl>* m_opened;
};

// The view as the preview page places it, with a count of the navigations
// it was asked for.
const QByteArray kHost = R"(
import QtQuick
import Quorval
Item {
    width: 640; height: 480
    property int navigations: 0
    property alias view: loader.item
    Loader {
        id: loader
        anchors.fill: parent
        source: "qrc:/Quorval/screens/sandbox/SandboxHtmlView.qml"
    }
    Connections {
        target: loader.item
        function onNavigationRequested() { navigations++ }
    }
}
)";

} // namespace

// The HTML preview in the real web engine: the page's scripts do not run,
// and nothing it points at is fetched (a loopback server stands for the
// network); the view's settings; the link rule.
class TestHtmlPreview : public QObject {
    Q_OBJECT
    std::unique_ptr<QQuickView> m_view;
    // Owned by the fixture: component.create() hands the object to its caller, and a visual parent
    // does not delete it.
    QObject* m_host = nullptr;
    LoopbackHttpServer m_server;

    // Null until the Loader has made its item. The alias is read anew on each call, so callers
    // that poll see the item as soon as it exists.
    QObject* view() const { return qvariant_cast<QObject*>(m_host->property("view")); }
    bool waitLoaded()
    {
        return QTest::qWaitFor(
            [&] {
                QObject* v = view();
                return v && !v->property("loading").toBool() &&
                       v->property("loadProgress").toInt() == 100;
            },
            20000);
    }
    // A page that would change its title, fetch a picture, a style sheet and
    // a frame, and go elsewhere at once.
    QString hostilePage() const
    {
        // Every bait address is built from the server's base, each with its own path, so that a
        // line of the request log tells which element was fetched.
        const QString base = m_server.url().toString();
        // arg() replaces all four %1 markers with the one base. The title serves as the witness
        // for scripts: it stays "original" unless the inline script ran.
        return QStringLiteral(
                   "<!DOCTYPE html><html><head><title>original</title>"
                   "<link rel=\"stylesheet\" href=\"%1/style.css\">"
                   "<meta http-equiv=\"refresh\" content=\"0; url=%1/ailleurs\"></head>"
                   "<body><img src=\"%1/photo.png\"><iframe src=\"%1/cadre\"></iframe>"
                   "<script>document.title = 'changed';</script><p>Bonjour</p></body></html>")
            .arg(base);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.isListening());
        // The tests look at the request lines alone, so it does not matter that the body is no
        // real image.
        m_server.respond(200, "not a picture", "image/png");
        QVERIFY(HtmlPreview::prepare());
        // Qt WebEngine 6.4 registers a few value types of its QML module
        // with a warning each, and says once that the offscreen platform has
        // no OpenGL (it then draws in software); neither says anything about
        // this application. They come with the first view, made here.
        for (const char* type : {"CertificateError", "FullScreenRequest", "LoadingInfo"})
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^QWebEngine%1 is neither a "
                                                                   "QObject")
                                                        .arg(QLatin1String(type))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^No suitable graphics backend found")));
        // QTest fails a function whose ignored messages never arrive. The first view is thus built
        // and dropped here, inside the function that announced the four warnings, and not left to
        // the first test.
        init();
        cleanup();
        // The page's own console (the policy's refusals among it) is the
        // page's, not the application's.
        QLoggingCategory::setFilterRules(QStringLiteral("js=false"));
    }
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        // Lets the engine find the Quorval module among the compiled resources.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->resize(640, 480);
        QQmlComponent component(m_view->engine());
        component.setData(kHost, QUrl(QStringLiteral("qrc:/test/Host.qml")));
        m_host = component.create();
        QVERIFY2(m_host, qPrintable(component.errorString()));
        // create() gives the item no visual parent; without this line it would not be part of the
        // window's scene and would not be drawn.
        qobject_cast<QQuickItem*>(m_host)->setParentItem(m_view->contentItem());
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // The root item can exist before the Loader has filled its alias; the tests use view()
        // without a null check, so they must not start earlier.
        QVERIFY(QTest::qWaitFor([&] { return view() != nullptr; }));
    }
    // The host goes first because its QML engine belongs to the window and dies with it.
    void cleanup()
    {
        delete m_host;
        m_host = nullptr;
        m_view.reset();
    }

    // Sets the html property, the path on which the policy applies, and waits for two navigations:
    // the page's own load asks for one, so a count of 1 would not prove that the refresh was
    // tried.
    void theViewRunsNoScriptAndReachesNothing()
    {
        const QStringList before = m_server.requestLines();
        view()->setProperty("html", hostilePage());
        QVERIFY(waitLoaded());
        // The refresh asked to go elsewhere, and was refused.
        QVERIFY(
            QTest::qWaitFor([&] { return m_host->property("navigations").toInt() >= 2; }, 10000));
        // The refused navigation may have disturbed the loading state, so the view must be settled
        // again before its title and address are read.
        QVERIFY(waitLoaded());
        QCOMPARE(view()->property("title").toString(), QStringLiteral("original"));
        // Still a data address: had the refresh gone through, the scheme would be http.
        QCOMPARE(view()->property("url").toUrl().scheme(), QStringLiteral("data"));
        QCOMPARE(m_server.requestLines(), before);
    }

    void withoutThePolicyThePictureWouldBeFetched()
    {
        // The same page loaded as it is: proof that the server would see it.
        const QStringList before = m_server.requestLines();
        // Announces the load as the view's own. As the navigation() table shows, a data page in
        // the main frame is accepted with this flag and refused without it.
        view()->setProperty("_ownLoadPending", true);
        // Calls loadHtml directly, past the html property, so the page arrives without the policy
        // in front of it.
        QMetaObject::invokeMethod(view(), "loadHtml", Q_ARG(QString, hostilePage()),
                                  Q_ARG(QUrl, QUrl()));
        // mid(before.size()) keeps only the requests made since this test began; an earlier fetch
        // of the same picture cannot satisfy the wait.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return m_server.requestLines()
                             .mid(before.size())
                             .contains(QStringLiteral("GET /photo.png"));
                     },
                     20000),
                 qPrintable(m_server.requestLines().join(", ")));
        QVERIFY(waitLoaded());
        // Scripts stay off even then.
        QCOMPARE(view()->property("title").toString(), QStringLiteral("original"));
    }

    void theViewsSettings()
    {
        QObject* settings = qvariant_cast<QObject*>(view()->property("settings"));
        QVERIFY(settings);
        // The setting's name is passed as the failure message, since the line number would be the
        // same for all of them.
        for (const char* off :
             {"javascriptEnabled", "javascriptCanOpenWindows", "localContentCanAccessRemoteUrls",
              "localContentCanAccessFileUrls", "localStorageEnabled", "pluginsEnabled",
              "autoLoadIconsForPage", "hyperlinkAuditingEnabled", "navigateOnDropEnabled"})
            QVERIFY2(!settings->property(off).toBool(), off);
        // An off-the-record profile keeps cookies, cache and history in memory and writes none of
        // them to disk.
        QObject* profile = qvariant_cast<QObject*>(view()->property("profile"));
        QVERIFY(profile->property("offTheRecord").toBool());
    }

    void asRootWithItsSandboxOnTheEngineIsNotStarted()
    {
        if (::geteuid() != 0)
            QSKIP("needs root");
        const QByteArray kept = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        // The variable is removed for a single call and restored before the result is checked: a
        // failing QVERIFY returns at once and would leave the changed environment to the tests
        // that follow.
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        const bool shown = HtmlPreview::canShow(QStringLiteral("<p>x</p>"));
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", kept);
        QVERIFY(!shown);
        // The same document is accepted once the variable is back, so the refusal above came from
        // the environment and not from the content.
        QVERIFY(HtmlPreview::canShow(QStringLiteral("<p>x</p>")));
        // Too large for the engine's page address: the source is shown instead.
        QVERIFY(!HtmlPreview::canShow(QString(HtmlPreview::kMaxAddressBytes, u'x')));
    }

    void safeDocument_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("before"); // what stays before the policy
        QTest::newRow("no doctype") << "<p>x</p>"
                                    << "";
        QTest::newRow("doctype") << "<!DOCTYPE html><p>x</p>"
                                 << "<!DOCTYPE html>";
        // The mark, the blanks and the lower case all belong to the prefix, which ends at the ">"
        // of the doctype; the line break after it comes behind the policy.
        QTest::newRow("mark, spaces, lower case") << "\uFEFF \n<!doctype html>\n<p>x</p>"
                                                  << "\uFEFF \n<!doctype html>";
        QTest::newRow("a doctype later is no doctype") << "<p>x</p><!DOCTYPE html>"
                                                       << "";
    }
    // The policy must follow the doctype, as a tag ahead of it would put the page in quirks mode.
    // For "<!DOCTYPE html><p>x</p>" the result is those first 15 characters, the policy, then
    // "<p>x</p>" unchanged.
    void safeDocument()
    {
        QFETCH(QString, html);
        QFETCH(QString, before);
        const QString safe = HtmlPreview::safeDocument(html);
        QVERIFY(safe.startsWith(before +
                                QStringLiteral("<meta http-equiv=\"Content-Security-Policy\"")));
        QVERIFY(safe.contains(QStringLiteral("default-src 'none'")));
        QVERIFY(safe.endsWith(html.mid(before.size())));
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("ownLoadPending");
        QTest::addColumn<int>("decision");
        const int link = HtmlPreview::kLinkClicked;
        // The one accepted row: a data address, in the main frame, while the view's own load is
        // pending. The next two rows show that a later data page is refused, and that a frame is
        // refused even during that load.
        QTest::newRow("its own page")
            << "data:text/html,x" << 1 << true << true << int(HtmlPreview::Accept);
        QTest::newRow("another data page later")
            << "data:text/html,y" << 5 << true << false << int(HtmlPreview::Refuse);
        QTest::newRow("a data frame")
            << "data:text/html,y" << 5 << false << true << int(HtmlPreview::Refuse);
        QTest::newRow("a redirect")
            << "http://127.0.0.1/x" << 6 << true << false << int(HtmlPreview::Refuse);
        QTest::newRow("a form") << "http://127.0.0.1/x" << 2 << true << false
                                << int(HtmlPreview::Refuse);
        // The view does not follow a clicked link itself; the decision is to hand it to the
        // outside.
        QTest::newRow("a clicked link")
            << "https://exemple.fr" << link << true << false << int(HtmlPreview::OpenOutside);
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, mainFrame);
        QFETCH(bool, ownLoadPending);
        QFETCH(int, decision);
        QCOMPARE(int(HtmlPreview::navigation(QUrl(url), type, mainFrame, ownLoadPending)),
                 decision);
    }

    void linksGoOutOnlyByTheRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://www.exemple.fr/page" << true;
        QTest::newRow("http") << "http://exemple.fr" << true;
        QTest::newRow("mailto") << "mailto:contact@exemple.fr" << true;
        // QUrl lower-cases the scheme when it parses, so this row takes the same path as "https".
        QTest::newRow("upper-case scheme") << "HTTPS://exemple.fr" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,x" << false;
        QTest::newRow("another program") << "ms-settings:privacy" << false;
        // Parses as a URL with the scheme http and no host, so a check of the scheme alone would
        // let it through.
        QTest::newRow("http without a host") << "http:relative" << false;
        QTest::newRow("empty mailto") << "mailto:" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void linksGoOutOnlyByTheRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QList<QUrl> launched;
        UrlLauncher::setInstance(std::make_unique<RecordingLauncher>(&launched));
        LinkPolicy::open(QUrl(url));
        // Removes the launcher while the list it points to still exists, and before the
        // comparison, which returns early when it fails.
        UrlLauncher::setInstance(nullptr);
        QCOMPARE(launched.size(), opened ? 1 : 0);
    }
};

QUORVAL_TEST_MAIN(TestHtmlPreview)

#include "test_html_preview.moc"
