#pragma once
// One contact of the user's customer file (`CrmContact`), as the daemon's
// "crm.list" and "crm.get" replies carry it, with its exchanges
// (`CrmInteraction`). An immutable value read strictly: a member of the
// wrong kind (a number where text is expected, an integer with a fraction,
// a list where an object is expected) fails the whole read. The
// application never writes a contact back as a whole.
//
// The derived texts (follow-up and last-contact labels, category) are
// computed afresh from the clock at each read; the `...At` forms take "now"
// (with its time zone). Follow-up dates count in calendar days of that zone:
// the application sets them at local midnight, so a follow-up for today
// stays "Aujourd'hui" all day and is overdue only from the next day on.
//
// QML reads it as the value type `crmContact` (app/ui/crm_types.h); unset
// optional times read as null.

#include "core/json.h"
#include "core/json_element.h"
#include "core/json_object_text.h"
#include "core/models/crm_interaction.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class CrmContact {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString firstName READ firstName CONSTANT)
    Q_PROPERTY(QString lastName READ lastName CONSTANT)
    Q_PROPERTY(QString company READ company CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString phone READ phone CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString typeRelation READ typeRelation CONSTANT)
    Q_PROPERTY(QString categorie READ categorie CONSTANT)
    Q_PROPERTY(QStringList tags READ tags CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(QVariant lastContactUnix READ lastContactUnixForQml CONSTANT)
    Q_PROPERTY(QVariant nextFollowupUnix READ nextFollowupUnixForQml CONSTANT)
    Q_PROPERTY(int interactionCount READ interactionCount CONSTANT)
    Q_PROPERTY(QVariantList interactions READ interactionsForQml CONSTANT)
    Q_PROPERTY(QVariantMap extra READ extraForQml CONSTANT)
    Q_PROPERTY(qint64 createdAtUnix READ createdAtUnix CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QString followupLabel READ followupLabel CONSTANT)
    Q_PROPERTY(bool isFollowupOverdue READ isFollowupOverdue CONSTANT)
    Q_PROPERTY(QString lastContactLabel READ lastContactLabel CONSTANT)
    Q_PROPERTY(QString categorieEmoji READ categorieEmoji CONSTANT)
    Q_PROPERTY(QString categorieLabel READ categorieLabel CONSTANT)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT)
public:
    // The contact of an object with only an id: status "prospect",
    // relation "pro", category "autre", everything else empty or 0.
    CrmContact() = default;

    // Throws ReplyShape::Error on a member of the wrong kind.
    static CrmContact fromJson(const Json& object);
    // Straight from a reply's document, with the same refusals.
    static CrmContact fromElement(const JsonElement& object);

    const QString& id() const { return m_id; }
    const QString& firstName() const { return m_firstName; }
    const QString& lastName() const { return m_lastName; }
    const QString& company() const { return m_company; }
    const QString& email() const { return m_email; }
    const QString& phone() const { return m_phone; }
    const QString& status() const { return m_status; }
    const QString& typeRelation() const { return m_typeRelation; }
    const QString& categorie() const { return m_categorie; }
    const QStringList& tags() const { return m_tags; }
    const QString& notes() const { return m_notes; }
    std::optional<qint64> lastContactUnix() const { return m_lastContactUnix; }
    std::optional<qint64> nextFollowupUnix() const { return m_nextFollowupUnix; }
    int interactionCount() const { return m_interactionCount; }
    const QList<CrmInteraction>& interactions() const { return m_interactions; }
    // The object as it came, values untouched (built at each call: hold it
    // to look into it).
    Json extra() const { return m_extra.tree(); }
    bool hasExtra() const { return !m_extra.isEmpty(); }
    qint64 createdAtUnix() const { return m_createdAtUnix; }

    // First name, a blank and last name, trimmed; when that is empty, the
    // company (which may be empty too).
    QString displayName() const;

    // "" without a follow-up date; by calendar days from today: "⚠ En
    // retard" before today, "📅 Aujourd'hui", "📅 Demain", "📅 Dans Nj" up to
    // 6, then "📅 " and the date as d/m/yyyy.
    QString followupLabel() const { return followupLabelAt(nowForLabels()); }
    QString followupLabelAt(const QDateTime& now) const;
    // Whether the follow-up date is a day before today (none: false).
    bool isFollowupOverdue() const { return isFollowupOverdueAt(nowForLabels()); }
    bool isFollowupOverdueAt(const QDateTime& now) const;
    // The same rule against the start of today (dayStartOf(now)), found once
    // for a whole list: each date's own conversion to a calendar day is what
    // the rule costs.
    bool isFollowupOverdueFrom(qint64 todayStartUnix) const
    {
        return m_nextFollowupUnix && *m_nextFollowupUnix < todayStartUnix;
    }
    // The start of `now`'s day in its zone, as Unix seconds.
    static qint64 dayStartOf(const QDateTime& now);
    // Calendar days from today to the follow-up date (negative: overdue);
    // none without a follow-up date.
    std::optional<qint64> followupDaysAt(const QDateTime& now) const;

    // "Jamais contacté"; by whole 24-hour periods since the last contact:
    // "Aujourd'hui" (and for a date in the future), "Hier", "Il y a Nj" up
    // to 6, "Il y a N sem." up to 29 days, then the date as d/m/yyyy.
    QString lastContactLabel() const { return lastContactLabelAt(nowForLabels()); }
    QString lastContactLabelAt(const QDateTime& now) const;

    // The category's emoji and label: artisan 🔨 Artisan, commerce 🛒
    // Commerce, hebergement 🏨 Hébergement, perso 👤 Perso, "autre" and any
    // other value 💼 Pro.
    QPair<QString, QString> categorieInfo() const { return categorieInfoOf(m_categorie); }
    static QPair<QString, QString> categorieInfoOf(const QString& categorie);
    QString categorieEmoji() const { return categorieInfo().first; }
    QString categorieLabel() const { return categorieInfo().second; }
    // The status's label in the CRM's status table (its own text otherwise).
    QString statusLabel() const;

    bool operator==(const CrmContact&) const = default;

private:
    template <class Value>
    static CrmContact readFrom(const Value& object);
    static QDateTime nowForLabels();
    QVariant lastContactUnixForQml() const;
    QVariant nextFollowupUnixForQml() const;
    QVariantList interactionsForQml() const;
    QVariantMap extraForQml() const;

    QString m_id;
    QString m_firstName;
    QString m_lastName;
    QString m_company;
    QString m_email;
    QString m_phone;
    QString m_status = QStringLiteral("prospect");
    QString m_typeRelation = QStringLiteral("pro");
    QString m_categorie = QStringLiteral("autre");
    QStringList m_tags;
    QString m_notes;
    std::optional<qint64> m_lastContactUnix;
    std::optional<qint64> m_nextFollowupUnix;
    int m_interactionCount = 0;
    QList<CrmInteraction> m_interactions;
    JsonObjectText m_extra;
    qint64 m_createdAtUnix = 0;
};

Q_DECLARE_METATYPE(CrmContact)
