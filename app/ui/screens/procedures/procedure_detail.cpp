/*
 * Fetches one procedure's whole text in a coroutine and publishes it with two changed signals, one
 * as the wait starts and one once the reply is in. It also restyles the line spacing of a text
 * item's document.
 */
#include "procedure_detail.h"

#include "core/providers/holder_registry.h"
#include "core/providers/procedures_provider.h"

#include <QPointer>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

void ProcedureDetail::load(const QString& id)
{
    _load(id);
}

// The id is taken by value, since a caller's reference could be gone when the coroutine resumes.
QCoro::Task<> ProcedureDetail::_load(QString id)
{
    QPointer<ProcedureDetail> self(this);
    m_loading = true;
    Q_EMIT changed();
    const std::optional<BusinessProcedure> full =
        co_await HolderRegistry::instance().procedures().getFullContent(id);
    if (!self)
        co_return;
    m_loading = false;
    m_loaded = full.has_value();
    // A failed fetch also clears the text left by an earlier load.
    m_content = full ? full->content() : QString();
    Q_EMIT changed();
}

void ProcedureDetail::setLineHeight(QQuickTextDocument* document, qreal factor)
{
    if (!document)
        return;
    // After the change that called it: the text item is still laying out
    // its new text meanwhile.
    QTimer::singleShot(0, document, [document, factor] {
        QTextDocument* text = document->textDocument();
        if (!text)
            return;
        QTextBlockFormat format;
        // Proportional height is a percentage: a factor of 1.5 gives 150.
        format.setLineHeight(factor * 100, QTextBlockFormat::ProportionalHeight);
        QTextCursor edit(text);
        edit.beginEditBlock();
        for (QTextBlock block = text->begin(); block.isValid(); block = block.next())
            QTextCursor(block).mergeBlockFormat(format);
        edit.endEditBlock();
    });
}
