#pragma once
// One business procedure: a short Markdown document (title, category, tags)
// that the daemon keeps for the assistant, as "memory.list" and
// "memory.get" report it.

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class BusinessProcedure {
public:
    static const QString kDefaultCategory; // "Général"

    BusinessProcedure() = default;
    BusinessProcedure(QString id, QString name, QString category, QStringList tags, QString preview,
                      QString content, qint64 updatedAtUnix);

    // Absent or null members take their defaults; a member of another kind
    // (a number for a text, a time with a fraction) throws ReplyShape::Error.
    static BusinessProcedure fromJson(const Json& object);

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& category() const { return m_category; }
    const QStringList& tags() const { return m_tags; }
    // What a list shows; the whole content when the daemon gave no preview.
    const QString& preview() const { return m_preview; }
    const QString& content() const { return m_content; }
    qint64 updatedAtUnix() const { return m_updatedAtUnix; } // 0: unknown

    // The age of the last update: "" without one, "À l'instant",
    // "Il y a 5 min", "Il y a 3h", "Il y a 2j", then the date "7/3/2025".
    QString updatedLabel(const QDateTime& now) const;
    QString updatedLabel() const;

    bool operator==(const BusinessProcedure&) const = default;

private:
    QString m_id;
    QString m_name;
    QString m_category = kDefaultCategory;
    QStringList m_tags;
    QString m_preview;
    QString m_content;
    qint64 m_updatedAtUnix = 0;
};
