#pragma once
// The development daemon's answers to the personal-data methods:
// "privacy.export" makes a ZIP archive (stored, not compressed) of what the
// other records hold at that moment, one JSON file per family, with a short
// French README; "privacy.delete_data" records the request and answers ok
// (the stand-in keeps its samples, so that the next run is populated).

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class DaemonPeer;

class PrivacyRecords {
public:
    // A file of the archive and what it holds when the export runs.
    struct Source {
        QString fileName;
        std::function<Json()> content;
    };

    explicit PrivacyRecords(std::vector<Source> sources);
    void install(DaemonPeer& peer);

    // The archive as the export sends it.
    QByteArray archive() const;
    int deletions() const { return m_deletions; }

    // A ZIP archive of the named files, stored without compression.
    static QByteArray zipStored(const std::vector<std::pair<QString, QByteArray>>& files);

private:
    std::vector<Source> m_sources;
    int m_deletions = 0;
};
