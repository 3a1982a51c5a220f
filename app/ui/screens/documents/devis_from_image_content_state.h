#pragma once
// What the screen "Générer depuis une photo" does: the picture or PDF picked
// on the disk, the document type asked for, the upload of the picture into
// the sandbox and the daemon's generation of a word-processor document from
// it ("devis.from_image"), then opening the result. Lives with the screen:
// a request that ends after the user left shows nothing.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <chrono>
#include <optional>

class DevisFromImageContentState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pickedName READ pickedName NOTIFY changed)
    Q_PROPERTY(bool hasPick READ hasPick NOTIFY changed)
    // "auto", "devis", "facture" or "bon_de_commande".
    Q_PROPERTY(QString docType READ docType WRITE setDocType NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    Q_PROPERTY(bool generating READ generating NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // "" while there is none.
    Q_PROPERTY(QString resultFilename READ resultFilename NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The types offered, in order: {value, label, icon}.
    Q_PROPERTY(QVariantList docTypes READ docTypes CONSTANT)
public:
    static constexpr std::chrono::seconds kUploadTimeout{60};
    static constexpr std::chrono::seconds kGenerateTimeout{60};
    // The picture goes base64-encoded in one message of the link.
    static constexpr qint64 kMaxImageBytes = 10 * 1024 * 1024;
    // What the dialog offers.
    static const QStringList& imageExtensions();

    using QObject::QObject;

    QString pickedName() const { return m_picked ? m_picked->name : QString(); }
    bool hasPick() const { return m_picked.has_value(); }
    QString docType() const { return m_docType; }
    // Ignored while busy, and for a type not offered.
    void setDocType(const QString& type);
    bool uploading() const { return m_uploading; }
    bool generating() const { return m_generating; }
    bool busy() const { return m_uploading || m_generating; }
    QString resultFilename() const { return m_resultFilename.value_or(QString()); }
    QString error() const { return m_error.value_or(QString()); }
    static QVariantList docTypes();

    // The file dialog for one picture or PDF; a choice replaces the pick and
    // clears the result and the error. Ignored while busy.
    Q_INVOKABLE void pickImage();
    // Uploads the pick, then asks for the document; `outputName` is the
    // output field's text ("" or blanks: the daemon names the file).
    Q_INVOKABLE void generate(const QString& outputName);
    // Asks the daemon to open the generated file on the desktop.
    Q_INVOKABLE void openResult();
    // Back to an empty pick area; the type stays.
    Q_INVOKABLE void newDocument();

    // The parts of the run, for tests.
    QCoro::Task<> _pickImage();
    QCoro::Task<> _generate(const QString& outputName);
    QCoro::Task<> _openFile(const QString& name);

Q_SIGNALS:
    void changed();
    // "Impossible d'ouvrir : ..." after a failed opening.
    void snackRequested(const QString& message);

private:
    struct Picked {
        QString name;
        QString path;
    };

    std::optional<Picked> m_picked;
    QString m_docType = QStringLiteral("auto");
    bool m_uploading = false;
    bool m_generating = false;
    std::optional<QString> m_resultFilename;
    std::optional<QString> m_error;
};
