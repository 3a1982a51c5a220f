#pragma once
// One finding of the observations engine for the home dashboard: which rule
// made it (its id, also the key of a dismissal), how urgent it is, its two
// lines of text, where its card leads and the symbol of its badge.
// Immutable; the engine makes a new list at each computation.

#include "core/services/color_scheme.h"

#include <QColor>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace ObservationSeverityType {
Q_NAMESPACE

// In order of urgency.
enum class ObservationSeverity { critical, warning, info };
Q_ENUM_NS(ObservationSeverity)

} // namespace ObservationSeverityType

using ObservationSeverity = ObservationSeverityType::ObservationSeverity;

class Observation {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(ObservationSeverityType::ObservationSeverity severity READ severity CONSTANT)
    Q_PROPERTY(bool isCritical READ isCritical CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(QString route READ route CONSTANT)
    // The name of the badge's icon in the application's icon set.
    Q_PROPERTY(QString icon READ icon CONSTANT)
public:
    Observation() = default;
    Observation(QString id, ObservationSeverity severity, QString title, QString detail,
                QString route, QString icon)
        : m_id(std::move(id)), m_severity(severity), m_title(std::move(title)),
          m_detail(std::move(detail)), m_route(std::move(route)), m_icon(std::move(icon))
    {
    }

    const QString& id() const { return m_id; }
    ObservationSeverity severity() const { return m_severity; }
    bool isCritical() const { return m_severity == ObservationSeverity::critical; }
    const QString& title() const { return m_title; }
    const QString& detail() const { return m_detail; }
    const QString& route() const { return m_route; }
    const QString& icon() const { return m_icon; }

    // The card's border and background in a colour scheme: critical from the
    // error roles, warning in fixed oranges, info from the primary roles.
    QColor borderColor(const ColorScheme& scheme) const;
    QColor bgColor(const ColorScheme& scheme) const;
    // The same from the roles QML holds (they fade with a change of theme).
    // A container colour that is not valid falls back to its base colour.
    Q_INVOKABLE QColor borderColorOf(const QColor& error, const QColor& primary) const;
    Q_INVOKABLE QColor bgColorOf(const QColor& errorContainer, const QColor& error,
                                 const QColor& primaryContainer, const QColor& primary) const;
    // The badge's, the arrow's and the panel's accent: error, #E65100 or primary.
    Q_INVOKABLE QColor accentColorOf(const QColor& error, const QColor& primary) const;

    bool operator==(const Observation&) const = default;

private:
    QString m_id;
    ObservationSeverity m_severity = ObservationSeverity::info;
    QString m_title;
    QString m_detail;
    QString m_route;
    QString m_icon;
};

Q_DECLARE_METATYPE(Observation)
