#pragma once
// The content of one sandbox file for its preview page: loads it once when
// asked (and again on retry), and tells the page what to show: a progress,
// the failure, an image, text as Markdown, JSON, a web page or plain text
// (a CSV file as its text). Lives as long as its page: a reply that comes back after the
// page closed is dropped.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>

class SandboxProvider;

class SandboxPreview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path MEMBER m_path NOTIFY changed)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY changed)
    Q_PROPERTY(QString iconType MEMBER m_iconType NOTIFY changed)
    // "loading", "error", "image", "imageError", "unavailable", "empty",
    // "html", "htmlSource", "markdown", "json" or "text".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // What the page shows as text: the file's text (cut to kMaxShownChars),
    // or the message of an image that cannot be shown.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // A line under the content when it was cut or shown another way.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY changed)
public:
    // Longer texts are shown cut, with a notice: the page stays responsive.
    static constexpr qsizetype kMaxShownChars = 100000;

    explicit SandboxPreview(QObject* parent = nullptr);
    SandboxPreview(SandboxProvider& provider, QObject* parent = nullptr);

    QString kind() const { return m_kind; }
    QString errorText() const { return m_errorText; }
    QString text() const { return m_text; }
    QString notice() const { return m_notice; }
    QString imageSource() const { return m_imageSource; }

    Q_INVOKABLE void load() { _load(); }
    QCoro::Task<> _load();
    // A link of the shown content: opened outside when the link rule allows.
    Q_INVOKABLE void openLink(const QString& url);

    // Extensions whose base64 content is shown as a picture.
    static bool isImageName(const QString& name);
    // Markdown whose pictures from anywhere but data: addresses are left out
    // (replaced by their address as text), so that showing it fetches nothing.
    static QString withoutOutsideImages(const QString& markdown);

Q_SIGNALS:
    void changed();

private:
    void showBase64(const QString& base64);
    void showText(const QString& text);

    SandboxProvider& m_provider;
    QString m_path;
    QString m_name;
    QString m_iconType = QStringLiteral("text");
    QString m_kind = QStringLiteral("loading");
    QString m_errorText;
    QString m_text;
    QString m_notice;
    QString m_imageSource;
    quint64 m_loads = 0;
};
