#pragma once
// One contact read from an address-book file (vCard) or a social network's
// CSV export, offered in the import preview before anything is created. A
// plain value: the readers fill it, `detectDuplicates` marks those already in
// the customer file, the user then ticks or unticks it.

#include "core/models/crm_contact.h"

#include <QList>
#include <QString>

struct ImportCandidate {
    QString firstName;
    QString lastName;
    QString company;
    QString email; // trimmed, lower-case
    QString phone;
    QString notes;
    bool isDuplicate = false;
    bool selected = true;
    QString duplicateOf; // the name of the contact it duplicates, as stored

    // First and last name; else the company; else the e-mail; else "?".
    QString displayName() const;

    bool operator==(const ImportCandidate&) const = default;
};

// Marks each candidate that is already a contact: the first contact with
// the same e-mail (case-blind), else the first whose name (or company, for
// a contact without a name) equals the candidate's first and last name,
// case-blind. A duplicate is unselected and names the contact it repeats.
// Candidates are not compared with one another.
void detectDuplicates(QList<ImportCandidate>& candidates, const QList<CrmContact>& contacts);
