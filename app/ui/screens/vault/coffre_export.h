#pragma once
// The accounting export as the vault screen shows it: the daemon's summary
// of "export.comptabilite" (the folder it wrote and what it counted), the
// result dialog's rows, and the e-mail that announces the export to the
// accountant (its subject and HTML body, drafted by "devis.create_draft").
//
// The summary comes from outside: a member of the wrong type takes its
// default (logged), a count with a fraction loses it. The folder path goes
// into the HTML escaped, so that a "<" or "&" in a folder name reads as
// itself and cannot change the message.

#include "core/json.h"

#include <QDate>
#include <QString>
#include <QVariantList>

struct CoffreExportSummary {
    QString chemin;
    qint64 facturesCount = 0;
    qint64 devisCount = 0;
    qint64 tresorerieCount = 0;
    qint64 documentsCount = 0;

    static CoffreExportSummary fromJson(const Json& result);
    // The result dialog's rows in order: [{icon, label, value}] for
    // "Factures", "Devis", "Mouvements trésorerie", "Documents copiés".
    QVariantList stats() const;
    QVariantMap toVariantMap() const;
    static CoffreExportSummary fromVariantMap(const QVariantMap& map);
};

namespace CoffreExportEmail {

// "Export comptabilité QUORVAL - dd/MM/yyyy"
QString subject(const QDate& day);
// The HTML document of the message, for the export of `day`.
QString body(const QDate& day, const CoffreExportSummary& summary);

} // namespace CoffreExportEmail
