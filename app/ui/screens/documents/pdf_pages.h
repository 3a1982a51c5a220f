#pragma once
// A PDF file held in memory for showing it page by page (Qt PDF underneath):
// its pages' sizes in points and each page drawn at a given size. The bytes
// never go to a file. PdfPageItem draws one page of it on screen.
//
// (Qt 6.4's own QML viewer only reads files, and its document type warns at
// every file it is given.)

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPdfDocument>
#include <QSizeF>
#include <QtQml/qqml.h>

class PdfPages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A PdfPages comes from the C++ state of a page.")
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
public:
    explicit PdfPages(QObject* parent = nullptr);
    ~PdfPages() override;

    // True when the bytes are a PDF of at least one page.
    bool load(const QByteArray& pdf);
    int pageCount() const;
    // A page's size in points (1/72 inch); empty out of range.
    Q_INVOKABLE QSizeF pagePointSize(int page) const;
    // The page drawn to fill `pixels` (white paper); null out of range.
    QImage render(int page, const QSize& pixels) const;

Q_SIGNALS:
    void changed();

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument* m_document;
};
