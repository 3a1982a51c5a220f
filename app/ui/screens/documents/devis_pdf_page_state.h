#pragma once
// What the PDF page of a document does: it asks the daemon for the document's
// PDF of record ("pdf.generate") and shows it, or, when the daemon gives none
// (link down, error, a reply without a PDF, or bytes that are no PDF), the
// local layout of PdfService; it prints what it shows through the desktop's
// print dialog (PrintService), shares it (a copy saved where the user
// chooses, then opened by the desktop) and saves the daemon's PDF itself
// (the one with the electronic-invoice data; the local layout is never
// offered for saving).
//
// The page's QML owns it. The PDF shown stays in memory (PdfPages); only
// the user's own choices write it to a file. A download still writes the
// file the user chose after the page closed, without a message.

#include "core/models/devis_document.h"
#include "core/models/profile_data.h"
#include "ui/screens/documents/pdf_pages.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqml.h>
#include <optional>

class DaemonProvider;

class DevisPdfPageState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The devisDocument to show.
    Q_PROPERTY(QVariant document READ documentForQml WRITE setDocument NOTIFY changed)
    // "loading", "ready" or "error".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The pages shown, once ready.
    Q_PROPERTY(PdfPages* pages READ pages CONSTANT)
    // The document's file name ("<numero>.pdf", made safe).
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    // True while the daemon's PDF is fetched for saving.
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    // True while the print dialog or the share dialog is open.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    static constexpr const char* kDownloadTitle = "Enregistrer le PDF (Factur-X)";
    static constexpr const char* kShareTitle = "Partager le PDF";

    // The link defaults to the registry's; the profile and the logo are
    // read when the page is made (ProfileProvider::profile,
    // LogoService::getLogo).
    explicit DevisPdfPageState(QObject* parent = nullptr);
    DevisPdfPageState(DaemonProvider& daemon, QObject* parent = nullptr);
    ~DevisPdfPageState() override;

    void classBegin() override {}
    void componentComplete() override;

    void setDocument(const QVariant& document);
    // For C++ callers and tests: what the local layout is made from.
    void setInputs(const DevisDocument& document, const ProfileData& profile,
                   const std::optional<QByteArray>& logo);

    const QString& status() const { return m_status; }
    const QString& errorText() const { return m_errorText; }
    PdfPages* pages() { return &m_pages; }
    QString fileName() const;
    bool downloading() const { return m_downloading; }
    bool busy() const { return m_busy; }
    // The bytes shown ("" until ready), and whether they are the daemon's.
    const QByteArray& pdf() const { return m_pdf; }
    bool fromDaemon() const { return m_fromDaemon; }

    // Builds the PDF to show (once).
    Q_INVOKABLE void load();
    Q_INVOKABLE void print();
    Q_INVOKABLE void share();
    Q_INVOKABLE void downloadOriginal();

    // The daemon's PDF in a "pdf.generate" reply: none when "result" or
    // "pdf_b64" is absent or null; throws (RequestError) when "pdf_b64" is
    // not base64 text or its bytes are no PDF file.
    static std::optional<QByteArray> daemonPdfOf(const Json& reply);

Q_SIGNALS:
    void changed();
    // A message for the snack bar; tone "" or "error".
    void message(const QString& text, const QString& tone);

private:
    QCoro::Task<> _load();
    QCoro::Task<> _print();
    QCoro::Task<> _share();
    QCoro::Task<> _download();
    void setStatus(const QString& status, const QString& errorText = {});
    void setBusy(bool busy);
    // Writes `bytes` to `path` whole, or throws RequestError.
    static void writeFile(const QString& path, const QByteArray& bytes);
    QVariant documentForQml() const;

    QPointer<DaemonProvider> m_daemon;
    DevisDocument m_document;
    ProfileData m_profile;
    std::optional<QByteArray> m_logo;
    bool m_loadStarted = false;
    QString m_status = QStringLiteral("loading");
    QString m_errorText;
    QByteArray m_pdf;
    bool m_fromDaemon = false;
    PdfPages m_pages;
    bool m_downloading = false;
    bool m_busy = false; // printing or sharing
};
