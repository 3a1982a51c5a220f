#pragma once
// What the template picker computes: each tile's initial and subtitle, and
// the deletion of a template through DevisProvider. A deletion the daemon
// accepted removes the tile (`deleted`); a failed one keeps it and says why
// (`failed`), since the template is still stored.

#include "core/models/devis_template.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqml.h>

class DevisProvider;

class TemplatePickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit TemplatePickerState(QObject* parent = nullptr);
    TemplatePickerState(DevisProvider& devis, QObject* parent = nullptr);

    // The first letter of the template's type label ("D", "F", "A").
    Q_INVOKABLE static QString initialOf(const QVariant& devisTemplate);
    // "Devis · Objet · 2 lignes"
    Q_INVOKABLE static QString subtitleOf(const QVariant& devisTemplate);
    static QString subtitleOf(const DevisTemplate& t);

    Q_INVOKABLE void remove(const QString& id);

Q_SIGNALS:
    void deleted(const QString& id);
    void failed(const QString& text);

private:
    QCoro::Task<> _remove(QString id);

    QPointer<DevisProvider> m_devis;
};
