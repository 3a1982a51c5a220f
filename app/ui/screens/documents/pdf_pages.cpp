/*
 * The document reads from m_buffer, which in turn points at m_bytes, so load() closes the document
 * and the buffer before replacing the bytes. Page reads are checked against pageCount(), which is
 * 0 unless the document is Ready, so a failed load leaves no valid page.
 */
#include "pdf_pages.h"

PdfPages::PdfPages(QObject* parent) : QObject(parent), m_document(new QPdfDocument(this)) {}

PdfPages::~PdfPages()
{
    // The child document is deleted by ~QObject, after m_buffer and m_bytes are gone, so it lets
    // go of them here.
    m_document->close();
}

bool PdfPages::load(const QByteArray& pdf)
{
    m_document->close();
    m_buffer.close();
    m_bytes = pdf;
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    // A buffer has a known size: the document loads before load() returns.
    m_document->load(&m_buffer);
    Q_EMIT changed();
    return m_document->status() == QPdfDocument::Status::Ready && pageCount() > 0;
}

int PdfPages::pageCount() const
{
    return m_document->status() == QPdfDocument::Status::Ready ? m_document->pageCount() : 0;
}

QSizeF PdfPages::pagePointSize(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    return m_document->pagePointSize(page);
}

QImage PdfPages::render(int page, const QSize& pixels) const
{
    if (page < 0 || page >= pageCount() || pixels.isEmpty())
        return {};
    QImage picture = m_document->render(page, pixels);
    return picture;
}
