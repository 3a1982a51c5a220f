/*
 * Serves a small in-memory file tree to a client over the peer. The constructor may fill m_files
 * with samples, then registers handlers that read and change that one vector; folders exist only
 * as the text before a slash in a file's path. find() is the shared lookup by whole path, and
 * uploads, put() and moves go through it so that no two files share a path. Refusals go back as
 * error replies with a French text. A pointer from find() goes stale once the vector grows or
 * shrinks, so it has to be used before that.
 */
#include "sandbox_records.h"

#include "core/log.h"
#include "core/models/sandbox_file.h"
#include "sample_files.h"
#include "support/daemon_peer.h"

#include <QDateTime>
#include <algorithm>

namespace {

// Without a slash lastIndexOf gives -1, so mid(0) returns the whole name. For "web/index.html" the
// slash is at 3 and mid(4) gives "index.html". A path ending in a slash gives an empty name.
QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Gives the handlers an object to look keys up in, whatever the request holds: a missing "params",
// or one that is an array or a string, becomes an empty object. The result is a copy, so callers
// that keep iterators into it must first store it in a variable.
Json params(const Json& request)
{
    const auto it = request.find("params");
    return it != request.end() && it->is_object() ? *it : Json::object();
}

// "folder/name" where no part is empty, "." or "..".
bool isSandboxPath(const QString& path)
{
    // split keeps empty parts, so "/a", "a/" and "a//b" each yield an empty part and fail, as does
    // the empty path. A bare "name" and deeper paths such as "a/b/c" pass. A backslash in a part
    // is refused too, through isPlainName.
    const QStringList parts = path.split(u'/');
    return std::all_of(parts.begin(), parts.end(),
                       [](const QString& p) { return SandboxRecords::isPlainName(p); });
}

const char* const kMarkdownReport = R"(# Rapport d'activité 2025

Préparé par **QUORVAL** pour l'Atelier Martin, menuiserie à Lyon.

## Chiffres clés

- Chiffre d'affaires : 184 320 € HT (+12 % sur 2024)
- Devis envoyés : 96, dont 61 acceptés
- Délai moyen de paiement : 34 jours

## À suivre

1. Relancer les trois factures en retard de plus de 30 jours.
2. Préparer la saison des cuisines sur mesure (mars à juin).

> Conseil : proposer un acompte de 30 % sur les chantiers de plus de 5 000 €.

Plus d'informations sur [le site de la CMA](https://www.artisanat.fr).
)";

const char* const kAgentConfig = R"({
   "agent": "assistant-gestion",
   "langue": "fr-FR",
   "relances": {
      "delai_jours": 30,
      "ton": "courtois"
   },
   "outils": ["devis", "factures", "agenda"]
}
)";

const char* const kHistory = R"({"sessions": 12, "derniere": "2025-03-14T17:05:00"}
)";

// Fields are separated by semicolons because the amounts use a decimal comma: splitting "12450,00"
// on commas would cut it in two. The first customer's name holds a comma as well and is quoted.
const char* const kClientsCsv = "Nom;Ville;Téléphone;CA 2025 (€)\n"
                                "\"Dupont, Marie\";Lyon;04 78 12 34 56;12450,00\n"
                                "Boulangerie Charpin;Villeurbanne;04 72 33 18 90;8320,50\n"
                                "SCI Les Tilleuls;Écully;06 12 45 78 21;23100,00\n"
                                "Garage Morel;Bron;04 78 26 11 02;4790,00\n";

// A viewer that runs scripts shows only the heading set by the script at the end, while one that
// does not shows the card with its remote image and links. That makes the difference visible on
// screen.
const char* const kShowcasePage = R"(<!DOCTYPE html>
<html lang="fr">
<head>
<meta charset="utf-8">
<title>Atelier Martin · Menuiserie</title>
<style>
  body { font-family: sans-serif; margin: 32px; color: #1d1b20; }
  h1 { color: #5b6ef5; }
  .carte { border: 1px solid #c8c5d0; border-radius: 12px; padding: 16px; max-width: 520px; }
</style>
</head>
<body>
<h1>Atelier Martin</h1>
<p>Menuiserie sur mesure à Lyon depuis 1998 : cuisines, escaliers, agencements.</p>
<div class="carte">
  <h2>Nos réalisations</h2>
  <img src="https://images.exemple.fr/realisations/cuisine-chene.jpg" alt="Cuisine en chêne massif">
  <p>Devis gratuit sous 48 h : <a href="mailto:contact@atelier-martin.fr">contact@atelier-martin.fr</a></p>
  <p><a href="https://www.atelier-martin.fr">www.atelier-martin.fr</a></p>
</div>
<script>document.body.innerHTML = "<h1>Page modifiée par un script</h1>";</script>
</body>
</html>
)";

// Stored at the root as "index.html", while the page above is "web/index.html". The two share a
// bare name, so only their paths tell them apart.
const char* const kDraftPage = R"(<!DOCTYPE html>
<html lang="fr"><head><meta charset="utf-8"><title>Brouillon</title></head>
<body><h1>Brouillon de page d'accueil</h1><p>À relire avant publication.</p></body></html>
)";

const char* const kAccountingXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<export periode="2025-02">
  <ecriture date="2025-02-03" compte="706000" libelle="Facture F2025-011" credit="2400.00"/>
  <ecriture date="2025-02-10" compte="607000" libelle="Achat bois chêne" debit="860.40"/>
</export>
)";

const char* const kReminderScript = R"(#!/usr/bin/env python3
"""Liste les factures en retard de plus de 30 jours."""
import datetime

RETARD = datetime.timedelta(days=30)


def en_retard(factures, aujourd_hui):
    return [f for f in factures if aujourd_hui - f["echeance"] > RETARD]
)";

const char* const kMeetingNotes = "Réunion de chantier — 12 mars\n\n"
                                  "- Pose de l'escalier prévue le 24 mars.\n"
                                  "- Le client souhaite une finition huilée plutôt que vernie.\n"
                                  "- Commander 3 plateaux de chêne de 40 mm.\n";

} // namespace

SandboxRecords::SandboxRecords(DaemonPeer& peer, bool seeded)
{
    // Seeding assigns m_files as a whole, so it comes before anything else can have added a file.
    if (seeded)
        seed();

    peer.setHandler(QStringLiteral("sandbox.list"),
                    [this](const Json& request) -> std::optional<Json> {
                        Json files = Json::array();
                        // Files are listed in the order of the vector: samples first, then
                        // additions. Replacing or moving a file keeps its place, so clients that
                        // want another order must sort by the fields of entry().
                        for (const File& f : m_files)
                            files.push_back(entry(f));
                        Json result = Json::object();
                        result["files"] = std::move(files);
                        return DaemonPeer::okReply(request, std::move(result));
                    });

    peer.setHandler(QStringLiteral("sandbox.read_file"),
                    [this](const Json& request) -> std::optional<Json> {
                        const QString path = JsonUtil::textOr(params(request), "path");
                        // The path must match in full; unlike sandbox.open_file, a bare name does
                        // not reach a file inside a folder.
                        const File* file = find(path);
                        if (!file)
                            return DaemonPeer::errorReply(
                                request, QStringLiteral("Fichier introuvable : %1").arg(path));
                        Json result = Json::object();
                        // The reply carries exactly one of the two keys, chosen by the extension
                        // and not by the bytes. Text goes through fromUtf8, which replaces invalid
                        // sequences, so a binary format missing from isTextName's list would come
                        // back altered; base64 keeps each byte.
                        if (isTextName(nameOf(path)))
                            result["content"] = toStd(QString::fromUtf8(file->bytes));
                        else
                            result["content_b64"] = file->bytes.toBase64().toStdString();
                        return DaemonPeer::okReply(request, std::move(result));
                    });

    peer.setHandler(
        QStringLiteral("sandbox.upload_file"), [this](const Json& request) -> std::optional<Json> {
            const Json p = params(request);
            const QString name = JsonUtil::textOr(p, "filename");
            const QString encoding = JsonUtil::textOr(p, "encoding");
            const QString content = JsonUtil::textOr(p, "content");
            // Uploads land at the root only: a name with a slash is refused here, and
            // sandbox.reorganize is the way into a folder.
            if (!isPlainName(name))
                return DaemonPeer::errorReply(request, QStringLiteral("Nom de fichier invalide"));
            QByteArray bytes;
            if (encoding == QLatin1String("base64")) {
                // Without the abort option, characters outside the base64 alphabet would be
                // skipped and a damaged upload stored as if it were whole. With it, one bad
                // character makes the result false and nothing is stored. An empty string decodes
                // to an empty file.
                auto decoded = QByteArray::fromBase64Encoding(
                    content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!decoded)
                    return DaemonPeer::errorReply(request,
                                                  QStringLiteral("Contenu base64 invalide"));
                bytes = *decoded;
            } else if (encoding == QLatin1String("text")) {
                bytes = content.toUtf8();
            } else {
                return DaemonPeer::errorReply(
                    request, QStringLiteral("Encodage inconnu : %1").arg(encoding));
            }
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            // Uploading a name again overwrites the root file of that path and keeps its position.
            // Uploading "index.html" therefore replaces the draft and leaves "web/index.html"
            // alone, since find() compares whole paths.
            if (File* existing = find(name)) {
                existing->bytes = bytes;
                existing->modifiedUnix = now;
            } else {
                m_files.push_back({name, bytes, now});
            }
            Json result = Json::object();
            result["path"] = toStd(name);
            // Counts the stored bytes, not the characters received: the text "é" gives 2, and the
            // base64 text "AAEC" gives 3.
            result["size_bytes"] = bytes.size();
            return DaemonPeer::okReply(request, std::move(result));
        });

    peer.setHandler(QStringLiteral("sandbox.delete_file"),
                    [this](const Json& request) -> std::optional<Json> {
                        // The parameter is called "name" but is compared with the whole path, so a
                        // file in a folder needs "folder/name".
                        const QString path = JsonUtil::textOr(params(request), "name");
                        const auto before = m_files.size();
                        std::erase_if(m_files, [&](const File& f) { return f.path == path; });
                        // erase_if runs first and the size tells whether anything matched; an
                        // unchanged size means the path was unknown.
                        if (m_files.size() == before)
                            return DaemonPeer::errorReply(
                                request, QStringLiteral("Fichier introuvable : %1").arg(path));
                        return DaemonPeer::okReply(request, Json::object());
                    });

    peer.setHandler(
        QStringLiteral("sandbox.open_file"), [this](const Json& request) -> std::optional<Json> {
            const QString name = JsonUtil::textOr(params(request), "name");
            // Accepts either a full path or the bare name of a file in some folder:
            // "données/clients.csv" is found by the first test, "clients.csv" by the second. Only
            // existence is decided here, so it does not matter that "index.html" fits two files.
            const bool known =
                find(name) || std::any_of(m_files.begin(), m_files.end(),
                                          [&](const File& f) { return nameOf(f.path) == name; });
            if (!known)
                return DaemonPeer::errorReply(request,
                                              QStringLiteral("Fichier introuvable : %1").arg(name));
            // The development daemon has no desktop of its own to open files on.
            Log::line(u"DevDaemon", QStringLiteral("Ouverture demandée : %1").arg(name));
            return DaemonPeer::okReply(request, Json::object());
        });

    peer.setHandler(
        QStringLiteral("sandbox.reorganize"), [this](const Json& request) -> std::optional<Json> {
            // Kept in a variable because `moves` is an iterator into it and is used throughout the
            // loop.
            const Json p = params(request);
            const auto moves = p.find("moves");
            if (moves == p.end() || !moves->is_array())
                return DaemonPeer::errorReply(request, QStringLiteral("Paramètre moves attendu"));
            int moved = 0;
            int skipped = 0;
            // Moves are applied in order, each seeing the result of those before it. If the same
            // move of "notes-reunion.txt" to "documents/notes-reunion.txt" is sent twice, the
            // first succeeds and the second no longer finds its source: 1 moved, 1 skipped. One
            // refused move does not undo or stop the others.
            for (const Json& move : *moves) {
                const QString from = JsonUtil::textOr(move, "from");
                const QString to = JsonUtil::textOr(move, "to");
                // Only root files can be moved; a source with a folder part is counted as skipped
                // even if it exists.
                File* file = isPlainName(from) ? find(from) : nullptr;
                // The test on the target keeps paths unique, and it also skips a move of a file
                // onto its own path. Folders need no creation, as they are only part of the path.
                if (!file || !isSandboxPath(to) || find(to)) {
                    ++skipped;
                    continue;
                }
                // Writing through the pointer is sound because the loop neither adds nor removes
                // files. The bytes and modification time stay as they were.
                file->path = to;
                ++moved;
            }
            QString message = QStringLiteral("%1 fichier(s) déplacé(s).").arg(moved);
            // The second sentence is added only when something was skipped, so a full success
            // reads as one sentence. Having skipped moves is still an ok reply, not an error.
            if (skipped > 0)
                message += QStringLiteral(" %1 ignoré(s) : introuvable(s) ou déjà présent(s).")
                               .arg(skipped);
            Json result = Json::object();
            result["message"] = toStd(message);
            return DaemonPeer::okReply(request, std::move(result));
        });
}

void SandboxRecords::seed()
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Turns an age in minutes into a Unix time: ago(95) is now minus 5700 seconds. Longer ages are
    // written as products, so 60 * 26 is 26 hours and 60 * 24 * 3 is three days. All samples share
    // one `now`, which keeps their relative ages exact.
    const auto ago = [now](int minutes) { return now - qint64(minutes) * 60; };
    // Replaces whatever the vector held. The paths must differ from one another, as find() returns
    // only the first match and the list is not checked here.
    m_files = {
        {QStringLiteral("rapport-activite-2025.md"), kMarkdownReport, ago(12)},
        {QStringLiteral("config-agent.json"), kAgentConfig, ago(95)},
        {QStringLiteral("notes-reunion.txt"), kMeetingNotes, ago(180)},
        {QStringLiteral("index.html"), kDraftPage, ago(300)},
        {QStringLiteral("history.json"), kHistory, ago(20)},
        {QStringLiteral("web/index.html"), kShowcasePage, ago(60 * 26)},
        {QStringLiteral("données/clients.csv"), kClientsCsv, ago(60 * 30)},
        {QStringLiteral("données/suivi-chantiers.xlsx"),
         SampleFiles::xlsx(
             {{QStringLiteral("Chantier"), QStringLiteral("Client"),
               QStringLiteral("Avancement %")},
              {QStringLiteral("Cuisine chêne"), QStringLiteral("M. Dupont"), QStringLiteral("80")},
              {QStringLiteral("Escalier"), QStringLiteral("SCI Les Tilleuls"),
               QStringLiteral("35")}}),
         ago(60 * 50)},
        {QStringLiteral("données/export-compta.xml"), kAccountingXml, ago(60 * 72)},
        {QStringLiteral("documents/devis-cuisine-dupont.docx"),
         SampleFiles::docx({QStringLiteral("Devis D2025-031 — Cuisine sur mesure en chêne massif"),
                            QStringLiteral("Client : Marie Dupont, 12 rue des Lilas, 69003 Lyon"),
                            QStringLiteral("Total : 9 860,00 € HT, validité 30 jours.")}),
         ago(60 * 24 * 3)},
        {QStringLiteral("documents/facture-F2025-014.pdf"),
         SampleFiles::pdf({QStringLiteral("Atelier Martin - Facture F2025-014"),
                           QStringLiteral("Client : Boulangerie Charpin, Villeurbanne"),
                           QStringLiteral("Agencement de la boutique : 3 200,00 EUR HT"),
                           QStringLiteral("Echeance : 30 avril 2025")}),
         ago(60 * 24 * 5)},
        {QStringLiteral("scripts/relance_factures.py"), kReminderScript, ago(60 * 24 * 8)},
        {QStringLiteral("images/logo-atelier.png"), SampleFiles::png(320, 200), ago(60 * 24 * 12)},
    };
}

// Guards both uploaded names and, part by part, the targets of moves. Only the exact names "." and
// ".." are refused, so ".env" or "a..b" pass. The backslash is refused so that a name cannot look
// like a path on Windows.
bool SandboxRecords::isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

// Takes the path as given, folder part included, and the caller supplies the time, whereas an
// upload is limited to plain names and stamped with the current time. Adding a file may move the
// vector's storage, so references obtained through files() must not be kept across a call.
void SandboxRecords::put(const QString& path, const QByteArray& bytes, qint64 modifiedUnix)
{
    if (File* file = find(path))
        *file = {path, bytes, modifiedUnix};
    else
        m_files.push_back({path, bytes, modifiedUnix});
}

// Linear search by exact, case-sensitive path; null when there is none. The pointer leads into
// m_files and lets handlers edit the file in place.
SandboxRecords::File* SandboxRecords::find(const QString& path)
{
    const auto it =
        std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.path == path; });
    return it == m_files.end() ? nullptr : &*it;
}

// Describes a file without its contents, which go only through sandbox.read_file. Extension and
// icon come from the bare name, so a dot in a folder name plays no part.
Json SandboxRecords::entry(const File& file) const
{
    const QString name = nameOf(file.path);
    Json e = Json::object();
    e["name"] = toStd(name);
    e["path"] = toStd(file.path);
    e["size_bytes"] = file.bytes.size();
    e["last_modified"] = file.modifiedUnix;
    e["extension"] = toStd(SandboxFile::extensionOf(name));
    e["icon_type"] = toStd(iconTypeFor(name));
    // Decided by folder alone: anything under "scripts/" is marked as not a deliverable, whatever
    // its type, and moving a file in or out of there changes the flag.
    e["is_deliverable"] = !file.path.startsWith(QLatin1String("scripts/"));
    return e;
}

QString SandboxRecords::iconTypeFor(const QString& name)
{
    // The application's own table for pushed files, and a few more kinds.
    const QString ext = SandboxFile::extensionOf(name);
    static const QHash<QString, QString> more{
        {QStringLiteral("doc"), QStringLiteral("word")},
        {QStringLiteral("xls"), QStringLiteral("excel")},
        {QStringLiteral("xml"), QStringLiteral("data")},
        {QStringLiteral("yaml"), QStringLiteral("data")},
    };
    // The local table is asked first and the application's answer is the fallback, so an extension
    // in both takes the local value: "xls" gives "excel" whatever the other table says.
    return more.value(ext, SandboxFile::_iconTypeFromExt(ext));
}

bool SandboxRecords::isTextName(const QString& name)
{
    // Lists the binary formats rather than the text ones, so an unknown extension, or none, counts
    // as text. A new binary sample type must be added here to be sent as base64.
    static const QStringList binary{
        QStringLiteral("png"),  QStringLiteral("jpg"),  QStringLiteral("jpeg"),
        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("ico"),
        QStringLiteral("pdf"),  QStringLiteral("docx"), QStringLiteral("doc"),
        QStringLiteral("xlsx"), QStringLiteral("xls"),  QStringLiteral("ods"),
        QStringLiteral("zip")};
    return !binary.contains(SandboxFile::extensionOf(name));
}
