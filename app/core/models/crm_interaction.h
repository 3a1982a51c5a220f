#pragma once
// One logged exchange with a contact (`CrmInteraction`), as the daemon's
// contact records carry it in "interactions". An immutable value read
// strictly: a member of the wrong kind fails the read (and with it the
// contact that carried it). The application never writes it back.
//
// Its labels are computed afresh from the clock at each read; the `...At`
// forms take "now" (with its time zone) for tests and for a list that reads
// the clock once.

#include "core/json.h"
#include "core/json_element.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

class CrmInteraction {
    Q_GADGET
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(qint64 dateUnix READ dateUnix CONSTANT)
    Q_PROPERTY(QString dateLabel READ dateLabel CONSTANT)
    Q_PROPERTY(QString kindLabel READ kindLabel CONSTANT)
public:
    // Kind "note", no content, no date (0).
    CrmInteraction() = default;
    CrmInteraction(QString kind, QString content, qint64 dateUnix)
        : m_kind(std::move(kind)), m_content(std::move(content)), m_dateUnix(dateUnix)
    {
    }

    // Throws ReplyShape::Error on a member of the wrong kind.
    static CrmInteraction fromJson(const Json& object);
    // Straight from a reply's document, with the same refusals.
    static CrmInteraction fromElement(const JsonElement& object);

    const QString& kind() const { return m_kind; }
    const QString& content() const { return m_content; }
    // Unix seconds; 0 means no date.
    qint64 dateUnix() const { return m_dateUnix; }

    // "" without a date; "À l'instant" under 2 minutes (and for a date in
    // the future), "Il y a N min", "Il y a Nh", "Il y a Nj" under 7 days of
    // 24 hours, then the date as d/m/yyyy.
    QString dateLabel() const;
    QString dateLabelAt(const QDateTime& now) const;
    // "📧 Email", "📞 Appel", "📅 RDV", "📄 Devis", "💬 Autre"; "🗒 Note" for
    // "note" and any other kind.
    QString kindLabel() const { return kindLabelOf(m_kind); }
    static QString kindLabelOf(const QString& kind);

    bool operator==(const CrmInteraction&) const = default;

private:
    template <class Value>
    static CrmInteraction readFrom(const Value& object);
    QString m_kind = QStringLiteral("note");
    QString m_content;
    qint64 m_dateUnix = 0;
};

Q_DECLARE_METATYPE(CrmInteraction)
