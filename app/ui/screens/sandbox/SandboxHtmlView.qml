import QtQuick
import QtWebEngine
import Quorval

// The HTML preview: the page drawn by the web engine with nothing of its
// own allowed (see HtmlPreview). Only the preview page loads this file, so
// the engine starts with the first HTML preview.
WebEngineView {
    id: view
    objectName: "htmlView"
    property string html
    // Whoever opens clicked links (the preview, through the link rule).
    property var linkOpener: null
    property bool _ownLoadPending: false

    backgroundColor: "white"
    settings.javascriptEnabled: false
    settings.javascriptCanOpenWindows: false
    settings.javascriptCanAccessClipboard: false
    settings.localContentCanAccessRemoteUrls: false
    settings.localContentCanAccessFileUrls: false
    settings.localStorageEnabled: false
    settings.pluginsEnabled: false
    settings.autoLoadIconsForPage: false
    settings.hyperlinkAuditingEnabled: false
    settings.dnsPrefetchEnabled: false
    settings.webGLEnabled: false
    settings.allowRunningInsecureContent: false
    settings.navigateOnDropEnabled: false
    settings.pdfViewerEnabled: false
    settings.errorPageEnabled: false
    settings.focusOnNavigationEnabled: false

    profile: WebEngineProfile {
        offTheRecord: true
        httpCacheType: WebEngineProfile.MemoryHttpCache
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
        onDownloadRequested: download => download.cancel()
    }

    onHtmlChanged: {
        _ownLoadPending = true
        loadHtml(HtmlPreview.safeDocument(html))
    }
    onNavigationRequested: request => {
        const decision = HtmlPreview.navigation(request.url, request.navigationType, request.isMainFrame,
                                                view._ownLoadPending)
        if (decision === HtmlPreview.Accept) {
            view._ownLoadPending = false
            request.accept()
            return
        }
        request.reject()
        if (decision === HtmlPreview.OpenOutside && view.linkOpener)
            view.linkOpener.openLink(request.url)
    }
    onNewWindowRequested: request => {
        if (view.linkOpener)
            view.linkOpener.openLink(request.requestedUrl)
    }
    onContextMenuRequested: request => request.accepted = true
    onFeaturePermissionRequested: (origin, feature) => grantFeaturePermission(origin, feature, false)
}
