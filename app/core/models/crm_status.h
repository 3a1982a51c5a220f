#pragma once
// The contact statuses as the CRM screens show them: the four statuses they
// offer with a label and a colour each (filter chips, the form's chips, the
// contact page's chip and menu), and the colour that avatars and status
// dots take from the theme.
//
// The two colour rules differ on purpose: a prospect is blue in the offered
// list but takes the theme's primary colour elsewhere, and an inactive
// contact is grey in the list but takes the theme's outline colour.

#include "core/services/color_scheme.h"

#include <QColor>
#include <QList>
#include <QString>

namespace CrmStatus {

struct Option {
    QString value;
    QString label;
    QColor color;
};

// prospect "Prospect" #2196F3, client "Client" #4CAF50, partenaire
// "Partenaire" #9C27B0, inactif "Inactif" #9E9E9E, in that order.
const QList<Option>& _statusOptions();
// The label of the status's row; a status in no row is its own text.
QString labelOf(const QString& status);

// "client" #4CAF50, "partenaire" #9C27B0, "inactif" the scheme's outline,
// "prospect" and anything else the scheme's primary (compared exactly).
QColor _statusColor(const QString& status, const ColorScheme& scheme);
// The same rule with the two theme colours given (for QML bindings, which
// then follow a change of theme).
QColor _statusColor(const QString& status, const QColor& primary, const QColor& outline);

} // namespace CrmStatus
