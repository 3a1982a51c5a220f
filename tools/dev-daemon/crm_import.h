#pragma once
// The development daemon's "crm.import": a CSV of the program's own layout
// (the columns of the CRM's export, found by their names below a preamble,
// with ";", "," or tab, the follow-up as dd/MM/yyyy at local midnight),
// uploaded first to the sandbox, read into contacts.
// A row whose e-mail, or first and last name, a contact already has is
// skipped as a duplicate; a row without a name, company or e-mail is a
// warning. An Excel file is not read: the reply then has no result, only
// the error's message, as a daemon without a spreadsheet reader answers.

#include "core/json.h"

#include <QByteArray>
#include <QString>

class CrmRecords;
class DaemonPeer;
class SandboxRecords;

class CrmImport {
public:
    // The records must outlive the peer's use.
    CrmImport(CrmRecords& contacts, const SandboxRecords& sandbox);
    void install(DaemonPeer& peer);

    // The reply's result for a file's bytes: imported, skipped,
    // total_in_crm, errors.
    Json importCsv(const QByteArray& bytes);

private:
    CrmRecords& m_contacts;
    const SandboxRecords& m_sandbox;
};
