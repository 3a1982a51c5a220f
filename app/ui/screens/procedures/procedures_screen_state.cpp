/*
 * Turns procedures into dialog fields and back, and runs the fetch, the save and the deletion as
 * coroutines that the plain invokable methods start. The fields travel as one map: an edit emits
 * it filled through editReady, and a save turns the confirmed map into a draft. Each coroutine
 * checks after its wait that the object still exists before it emits anything. A message's tone is
 * "error" on failure and empty otherwise.
 */
#include "procedures_screen_state.h"

#include "core/platform/clipboard.h"
#include "core/providers/holder_registry.h"

#include <QPointer>

namespace {

const QString kError = QStringLiteral("error");

QVariantMap fieldsOf(const BusinessProcedure& p)
{
    // The tags become one line of text, such as "a, b", which splitTags later cuts at the commas.
    // The keys here must match those draftFrom reads.
    return {{QStringLiteral("id"), p.id()},
            {QStringLiteral("title"), p.name()},
            {QStringLiteral("content"), p.content()},
            {QStringLiteral("category"), p.category()},
            {QStringLiteral("tags"), p.tags().join(QStringLiteral(", "))}};
}

} // namespace

QString ProceduresScreenState::countLine(int shown, int total)
{
    // Plural starts at two, so zero gives "0 procédure"; 2 shown of 5 gives "2 procédures / 5
    // total".
    QString line = QString::number(shown) +
                   (shown > 1 ? QStringLiteral(" procédures") : QStringLiteral(" procédure"));
    if (total != shown)
        line += QStringLiteral(" / %1 total").arg(total);
    return line;
}

QVariantMap ProceduresScreenState::emptyFields()
{
    // Going through fieldsOf gives a creation the same keys as an edit.
    return fieldsOf(BusinessProcedure({}, {}, {}, {}, {}, {}, 0));
}

QStringList ProceduresScreenState::splitTags(const QString& text)
{
    QStringList tags;
    // Typing "a, ,b" gives the tags "a" and "b".
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            tags << tag;
    }
    return tags;
}

ProcedureDraft ProceduresScreenState::draftFrom(const QVariantMap& fields)
{
    const QString id = fields.value(QStringLiteral("id")).toString();
    const QString category = fields.value(QStringLiteral("category")).toString().trimmed();
    // An empty id becomes nullopt, which marks a creation. A blank category falls back to the
    // default one, while a blank title or content goes through as an empty string.
    return {id.isEmpty() ? std::nullopt : std::optional<QString>(id),
            fields.value(QStringLiteral("title")).toString().trimmed(),
            fields.value(QStringLiteral("content")).toString().trimmed(),
            category.isEmpty() ? BusinessProcedure::kDefaultCategory : category,
            splitTags(fields.value(QStringLiteral("tags")).toString())};
}

void ProceduresScreenState::edit(const QString& id)
{
    _edit(id);
}

void ProceduresScreenState::save(const QVariantMap& fields)
{
    _save(fields);
}

void ProceduresScreenState::remove(const QString& id)
{
    _remove(id);
}

void ProceduresScreenState::copyText(const QString& text)
{
    Clipboard::instance().setText(text);
    Q_EMIT message(QStringLiteral("Contenu copié."), QString());
}

QCoro::Task<> ProceduresScreenState::_edit(QString id)
{
    QPointer<ProceduresScreenState> self(this);
    const std::optional<BusinessProcedure> full =
        co_await HolderRegistry::instance().procedures().getFullContent(id);
    if (!self)
        co_return;
    if (!full) {
        Q_EMIT message(QStringLiteral("Impossible de charger la procédure. Daemon connecté ?"),
                       kError);
        co_return;
    }
    Q_EMIT editReady(fieldsOf(*full));
}

// The map is taken by value, as the caller's reference may not outlive the first suspension.
QCoro::Task<> ProceduresScreenState::_save(QVariantMap fields)
{
    QPointer<ProceduresScreenState> self(this);
    const ProcedureDraft draft = draftFrom(fields);
    const bool editing = draft.id.has_value();
    const bool saved = co_await HolderRegistry::instance().procedures().saveProcedure(draft);
    if (!self)
        co_return;
    if (saved)
        Q_EMIT message(editing ? QStringLiteral("Procédure mise à jour.")
                               : QStringLiteral("Procédure sauvegardée."),
                       QString());
    else
        Q_EMIT message(QStringLiteral("Erreur lors de la sauvegarde."), kError);
}

QCoro::Task<> ProceduresScreenState::_remove(QString id)
{
    QPointer<ProceduresScreenState> self(this);
    const bool deleted = co_await HolderRegistry::instance().procedures().deleteProcedure(id);
    if (!self)
        co_return;
    if (deleted)
        Q_EMIT message(QStringLiteral("Procédure supprimée."), QString());
    else
        Q_EMIT message(QStringLiteral("Erreur lors de la suppression."), kError);
}
