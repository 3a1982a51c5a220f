/*
 * Tile texts are computed from a DevisTemplate alone, with QVariant forms for QML. Deletion is a
 * coroutine that waits for the provider, then reports either deleted or failed.
 */
#include "template_picker_state.h"

#include "core/models/devis_document.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"

TemplatePickerState::TemplatePickerState(QObject* parent)
    : TemplatePickerState(HolderRegistry::instance().devis(), parent)
{
}

TemplatePickerState::TemplatePickerState(DevisProvider& devis, QObject* parent)
    : QObject(parent), m_devis(&devis)
{
}

QString TemplatePickerState::initialOf(const QVariant& devisTemplate)
{
    // A variant holding another type yields a default-constructed template, whose type then gives
    // the letter.
    return DevisDocument::labelOfType(devisTemplate.value<DevisTemplate>().typeDoc()).left(1);
}

QString TemplatePickerState::subtitleOf(const DevisTemplate& t)
{
    QString text = DevisDocument::labelOfType(t.typeDoc());
    if (!t.objet().isEmpty())
        text += QStringLiteral(" · ") + t.objet();
    const qsizetype n = t.lignes().size();
    // Zero stays singular as in French: "0 ligne", "1 ligne", "2 lignes".
    text += QStringLiteral(" · %1 ligne%2").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString());
    return text;
}

QString TemplatePickerState::subtitleOf(const QVariant& devisTemplate)
{
    return subtitleOf(devisTemplate.value<DevisTemplate>());
}

void TemplatePickerState::remove(const QString& id)
{
    _remove(id);
}

QCoro::Task<> TemplatePickerState::_remove(QString id)
{
    if (!m_devis)
        co_return;
    // The screen can close during the wait, so this guard is tested before a member is touched
    // again.
    QPointer<TemplatePickerState> self(this);
    const bool removed = co_await m_devis->deleteTemplate(id);
    if (!self)
        co_return;
    if (removed) {
        Q_EMIT deleted(id);
        co_return;
    }
    // The provider may also have gone during the wait; the text then falls back to "erreur
    // inconnue".
    const QString why = m_devis ? m_devis->error().value_or(QString()) : QString();
    Q_EMIT failed(QStringLiteral("Suppression impossible : ") +
                  (why.isEmpty() ? QStringLiteral("erreur inconnue") : why));
}
