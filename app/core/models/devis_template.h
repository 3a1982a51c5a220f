#pragma once
// A named, reusable set of document contents (type, subject, lines, notes,
// validity, default VAT rate) kept by the daemon. An immutable value, read
// with the same strict rules as the documents. QML reads it as the value
// type `devisTemplate`.

#include "core/json.h"
#include "core/models/devis_ligne.h"

#include <QList>
#include <QMetaType>
#include <QString>

class DevisTemplate {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString typeDoc READ typeDoc CONSTANT)
    Q_PROPERTY(QString objet READ objet CONSTANT)
    Q_PROPERTY(QVariantList lignes READ lignesForQml CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(int validiteJours READ validiteJours CONSTANT)
    Q_PROPERTY(double tauxTvaDefaut READ tauxTvaDefaut CONSTANT)
    Q_PROPERTY(qint64 createdAtUnix READ createdAtUnix CONSTANT)
    Q_PROPERTY(qint64 updatedAtUnix READ updatedAtUnix CONSTANT)
public:
    // The template of a JSON object without any key: type "devis", no
    // lines, validity 30, rate 20.
    DevisTemplate() = default;
    // A template not yet stored (no id, no times).
    DevisTemplate(QString name, QString typeDoc, QString objet, QList<DevisLigne> lignes,
                  QString notes, int validiteJours, double tauxTvaDefaut);

    // Throws ReplyShape::Error on a member of the wrong kind.
    static DevisTemplate fromJson(const Json& object);
    // The ten keys in their wire order.
    Json toJson() const;

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& typeDoc() const { return m_typeDoc; }
    const QString& objet() const { return m_objet; }
    const QList<DevisLigne>& lignes() const { return m_lignes; }
    const QString& notes() const { return m_notes; }
    int validiteJours() const { return m_validiteJours; }
    double tauxTvaDefaut() const { return m_tauxTvaDefaut; }
    qint64 createdAtUnix() const { return m_createdAtUnix; }
    qint64 updatedAtUnix() const { return m_updatedAtUnix; }

    bool operator==(const DevisTemplate&) const = default;

private:
    QVariantList lignesForQml() const { return DevisLignes::toVariantList(m_lignes); }

    QString m_id;
    QString m_name;
    QString m_typeDoc = QStringLiteral("devis");
    QString m_objet;
    QList<DevisLigne> m_lignes;
    QString m_notes;
    int m_validiteJours = 30;
    double m_tauxTvaDefaut = 20;
    qint64 m_createdAtUnix = 0;
    qint64 m_updatedAtUnix = 0;
};

Q_DECLARE_METATYPE(DevisTemplate)
