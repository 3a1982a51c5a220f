/*
 * Names an import candidate for display and matches a list of candidates against the existing
 * contacts. The matching first indexes the contacts by e-mail and by name, then looks each
 * candidate up, e-mail before name, and writes the result into the candidate itself.
 */
#include "crm_import_candidate.h"

#include <QHash>

namespace {

QString personName(const QString& first, const QString& last)
{
    return (first + u' ' + last).trimmed();
}

} // namespace

QString ImportCandidate::displayName() const
{
    const QString name = personName(firstName, lastName);
    if (!name.isEmpty())
        return name;
    if (!company.isEmpty())
        return company;
    if (!email.isEmpty())
        return email;
    return QStringLiteral("?");
}

void detectDuplicates(QList<ImportCandidate>& candidates, const QList<CrmContact>& contacts)
{
    // The first contact of each e-mail and each name key, so that a large
    // file is matched in one pass over each list.
    QHash<QString, qsizetype> byEmail;
    QHash<QString, qsizetype> byName;
    byEmail.reserve(contacts.size());
    byName.reserve(contacts.size());
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const CrmContact& c = contacts[i];
        const QString email = c.email().toLower();
        // Contacts without an e-mail share the empty key; the look-up below avoids it by testing
        // the candidate's e-mail first.
        if (!byEmail.contains(email))
            byEmail.insert(email, i);
        QString key = personName(c.firstName(), c.lastName());
        if (key.isEmpty())
            key = c.company();
        // The trim matters for a company, taken as stored; personName has already trimmed a name.
        key = key.toLower().trimmed();
        if (!byName.contains(key))
            byName.insert(key, i);
    }
    for (ImportCandidate& candidate : candidates) {
        qsizetype match = -1;
        if (!candidate.email.isEmpty())
            match = byEmail.value(candidate.email, -1);
        if (match < 0) {
            // Unlike a contact's key, this one has no company fallback, so a candidate with only a
            // company is not matched here.
            const QString key = personName(candidate.firstName, candidate.lastName).toLower();
            if (!key.isEmpty())
                match = byName.value(key, -1);
        }
        if (match < 0)
            continue;
        const CrmContact& c = contacts[match];
        QString name = personName(c.firstName(), c.lastName());
        candidate.isDuplicate = true;
        candidate.selected = false;
        candidate.duplicateOf = name.isEmpty() ? c.company() : name;
    }
}
