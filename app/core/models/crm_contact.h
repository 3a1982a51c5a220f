#pragma once
// One contact of the user's customer file (`CrmContact`) and one logged
// exchange with it (`CrmInteraction`), as the daemon's "crm.list" and
// "crm.get" replies carry them. Immutable values read strictly: a member of
// the wrong kind (a number where text is expected, an integer with a
// fraction, a list where an object is expected) fails the whole read. The
// application never writes a contact back as a whole.
//
// QML reads them as the value types `crmContact` and `crmInteraction`
// (app/ui/crm_types.h); unset optional times read as null.

#include "core/json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class CrmInteraction {
    Q_GADGET
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(qint64 dateUnix READ dateUnix CONSTANT)
public:
    // Kind "note", no content, no date (0).
    CrmInteraction() = default;

    // Throws ReplyShape::Error on a member of the wrong kind.
    static CrmInteraction fromJson(const Json& object);

    const QString& kind() const { return m_kind; }
    const QString& content() const { return m_content; }
    // Unix seconds; 0 means no date.
    qint64 dateUnix() const { return m_dateUnix; }

    bool operator==(const CrmInteraction&) const = default;

private:
    QString m_kind = QStringLiteral("note");
    QString m_content;
    qint64 m_dateUnix = 0;
};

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
public:
    // The contact of an object with only an id: status "prospect",
    // relation "pro", category "autre", everything else empty or 0.
    CrmContact() = default;

    // Throws ReplyShape::Error on a member of the wrong kind.
    static CrmContact fromJson(const Json& object);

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
    // The object as it came, values untouched.
    const Json& extra() const { return m_extra; }
    qint64 createdAtUnix() const { return m_createdAtUnix; }

    // First name, a blank and last name, trimmed; when that is empty, the
    // company (which may be empty too).
    QString displayName() const;

    bool operator==(const CrmContact&) const = default;

private:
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
    Json m_extra = Json::object();
    qint64 m_createdAtUnix = 0;
};

Q_DECLARE_METATYPE(CrmInteraction)
Q_DECLARE_METATYPE(CrmContact)
