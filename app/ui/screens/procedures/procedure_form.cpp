/*
 * Checks a procedure's title and content, and offers categories for a partly typed one. Validation
 * stores one message per field, empty when the field is fine, and signals before it returns the
 * verdict. Suggestions merge the fixed list with the known categories, sort them, then filter.
 */
#include "procedure_form.h"

#include "core/providers/holder_registry.h"
#include "core/providers/procedures_provider.h"

#include <algorithm>

const QStringList& ProcedureForm::defaultCategories()
{
    static const QStringList categories{QStringLiteral("Facturation"),
                                        QStringLiteral("Commercial"),
                                        QStringLiteral("RH"),
                                        QStringLiteral("Onboarding"),
                                        QStringLiteral("Support client"),
                                        QStringLiteral("Administratif"),
                                        QStringLiteral("Logistique"),
                                        QStringLiteral("Informatique"),
                                        QStringLiteral("Général")};
    return categories;
}

bool ProcedureForm::validate(const QString& title, const QString& content)
{
    // Both fields are checked before returning, so two blank fields show both messages at once.
    m_titleError = title.trimmed().isEmpty() ? QStringLiteral("Le titre est requis") : QString();
    m_contentError =
        content.trimmed().isEmpty() ? QStringLiteral("Le contenu est requis") : QString();
    Q_EMIT changed();
    return m_titleError.isEmpty() && m_contentError.isEmpty();
}

QStringList ProcedureForm::suggestions(const QString& typed)
{
    return suggestions(typed, HolderRegistry::instance().procedures().categories());
}

QStringList ProcedureForm::suggestions(const QString& typed, const QStringList& known)
{
    // A copy, so that appending leaves the shared static list alone.
    QStringList all = defaultCategories();
    for (const QString& category : known) {
        // The comparison is exact: a known "facturation" is listed beside "Facturation".
        if (!all.contains(category))
            all << category;
    }
    std::sort(all.begin(), all.end());
    const QString wanted = typed.toLower();
    QStringList offered;
    for (const QString& category : all) {
        // Every string contains the empty one, so nothing typed keeps them all.
        if (category.toLower().contains(wanted))
            offered << category;
    }
    return offered;
}
