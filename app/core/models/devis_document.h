#pragma once
// One commercial document of the user's business: a quote ("devis"), an
// invoice ("facture") or a credit note ("avoir"), with its client, dates,
// status and priced lines, as the daemon stores it.
//
// An immutable value: a changed document is a new record (fromJson of the
// daemon's reply, or copyWith). Every derived value (totals, dates, overdue,
// locked, labels, colour role) is computed from the stored fields at each
// read; nothing is cached.
//
// QML reads it as the value type `devisDocument` (app/ui/devis_types.h):
// the fields and derived values below are its properties; the optional
// fields read as null when unset.

#include "core/json.h"
#include "core/json_element.h"
#include "core/models/devis_ligne.h"
#include "core/services/color_scheme.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariant>
#include <optional>

class DevisDocument {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString numero READ numero CONSTANT)
    Q_PROPERTY(QString typeDoc READ typeDoc CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QVariant contactId READ contactIdForQml CONSTANT)
    Q_PROPERTY(QString clientNom READ clientNom CONSTANT)
    Q_PROPERTY(QString clientEmail READ clientEmail CONSTANT)
    Q_PROPERTY(QString clientAdresse READ clientAdresse CONSTANT)
    Q_PROPERTY(QString clientSiret READ clientSiret CONSTANT)
    Q_PROPERTY(qint64 dateUnix READ dateUnix CONSTANT)
    Q_PROPERTY(int validiteJours READ validiteJours CONSTANT)
    Q_PROPERTY(QVariant echeanceUnix READ echeanceUnixForQml CONSTANT)
    Q_PROPERTY(QString objet READ objet CONSTANT)
    Q_PROPERTY(QVariantList lignes READ lignesForQml CONSTANT)
    Q_PROPERTY(double tauxTvaDefaut READ tauxTvaDefaut CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(QVariant devisOrigineId READ devisOrigineIdForQml CONSTANT)
    Q_PROPERTY(qint64 createdAtUnix READ createdAtUnix CONSTANT)
    Q_PROPERTY(qint64 updatedAtUnix READ updatedAtUnix CONSTANT)
    Q_PROPERTY(QDateTime date READ date CONSTANT)
    Q_PROPERTY(QVariant echeance READ echeanceForQml CONSTANT)
    Q_PROPERTY(double totalHt READ totalHt CONSTANT)
    Q_PROPERTY(double totalTva READ totalTva CONSTANT)
    Q_PROPERTY(double totalTtc READ totalTtc CONSTANT)
    Q_PROPERTY(bool isOverdue READ isOverdue CONSTANT)
    Q_PROPERTY(bool isLocked READ isLocked CONSTANT)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT)
    Q_PROPERTY(QString typeLabel READ typeLabel CONSTANT)
    // The Theme role to colour the status with: "tertiary", "primary",
    // "error" or "outline" (QML: Theme[doc.statusColorRole]).
    Q_PROPERTY(QString statusColorRole READ statusColorRoleName CONSTANT)
public:
    static constexpr qint64 kSecondsPerDay = 86400;

    // The document of a JSON object without any key (see the defaults).
    DevisDocument() = default;

    // Throws ReplyShape::Error when a member has the wrong kind of value,
    // a number is out of range, or "lignes" is not a list of objects.
    static DevisDocument fromJson(const Json& object);
    // Straight from a reply's document, with the same refusals.
    static DevisDocument fromElement(const JsonElement& object);
    // The nineteen keys in their wire order; the three optional ones as
    // null when unset.
    Json toJson() const;

    const QString& id() const { return m_id; }
    const QString& numero() const { return m_numero; }
    const QString& typeDoc() const { return m_typeDoc; }
    const QString& status() const { return m_status; }
    const std::optional<QString>& contactId() const { return m_contactId; }
    const QString& clientNom() const { return m_clientNom; }
    const QString& clientEmail() const { return m_clientEmail; }
    const QString& clientAdresse() const { return m_clientAdresse; }
    const QString& clientSiret() const { return m_clientSiret; }
    qint64 dateUnix() const { return m_dateUnix; }
    int validiteJours() const { return m_validiteJours; }
    std::optional<qint64> echeanceUnix() const { return m_echeanceUnix; }
    const QString& objet() const { return m_objet; }
    const QList<DevisLigne>& lignes() const { return m_lignes; }
    double tauxTvaDefaut() const { return m_tauxTvaDefaut; }
    const QString& notes() const { return m_notes; }
    const std::optional<QString>& devisOrigineId() const { return m_devisOrigineId; }
    qint64 createdAtUnix() const { return m_createdAtUnix; }
    qint64 updatedAtUnix() const { return m_updatedAtUnix; }

    // Local date-times of the stored seconds.
    QDateTime date() const;
    std::optional<QDateTime> echeance() const;
    // End of a quote's validity: date + validity × 86,400 s (not calendar days).
    qint64 validityEndUnix() const { return m_dateUnix + qint64(m_validiteJours) * kSecondsPerDay; }

    // Sums over the lines in order, unrounded; totalTtc sums the lines' own
    // totals.
    double totalHt() const;
    double totalTva() const;
    double totalTtc() const;

    // Against the current time (Clock::now()), read at each call.
    bool isOverdue() const;
    // Against `nowMs`, milliseconds since the epoch (one clock read for a
    // whole list).
    bool isOverdueAt(qint64 nowMs) const;
    // The rules the documents holder, the observations and the dashboard
    // share: an invoice (type "facture"); a paid one; one overdue at `nowMs`
    // and neither paid nor cancelled; a quote sent and awaiting an answer
    // (type "devis", status "envoyé").
    bool isFacture() const { return m_typeDoc == QLatin1String("facture"); }
    bool isPaidFacture() const;
    bool isUnpaidOverdueFactureAt(qint64 nowMs) const;
    bool isPendingQuote() const;
    // An issued invoice or credit note: type "facture" or "avoir" and a
    // status other than "brouillon".
    bool isLocked() const;
    // A quote stored as "facturé": it became an invoice.
    bool isInvoiced() const;
    // The quotes that an invoice among `documents` was made from (their
    // `devisOrigineId`).
    static QSet<QString> invoicedQuoteIds(const QList<DevisDocument>& documents);
    // A quote that may still become an invoice: not stored as "facturé" and
    // named by no invoice of `invoicedQuotes` (from invoicedQuoteIds). The
    // one rule of the list's card and of the editor, whatever status the
    // form shows, so that a quote is invoiced once.
    bool canBecomeInvoice(const QSet<QString>& invoicedQuotes) const;

    QString statusLabel() const;
    QString typeLabel() const;
    // The same lookups for any status or type text (the editor's chips, a
    // template's type).
    static QString labelOfStatus(const QString& status);
    static QString labelOfType(const QString& typeDoc);
    ColorScheme::Role statusColorRole() const;
    QColor statusColor(const ColorScheme& scheme) const;

    // The twelve editable fields; each one given replaces the current value,
    // each one left out keeps it (so a due date cannot be cleared here).
    struct Changes {
        std::optional<QString> status;
        std::optional<QString> clientNom;
        std::optional<QString> clientEmail;
        std::optional<QString> clientAdresse;
        std::optional<QString> clientSiret;
        std::optional<qint64> dateUnix;
        std::optional<int> validiteJours;
        std::optional<qint64> echeanceUnix;
        std::optional<QString> objet;
        std::optional<QList<DevisLigne>> lignes;
        std::optional<double> tauxTvaDefaut;
        std::optional<QString> notes;
    };
    DevisDocument copyWith(const Changes& changes) const;

    bool operator==(const DevisDocument&) const = default;

private:
    template <class Value>
    static DevisDocument readFrom(const Value& object);
    QVariant contactIdForQml() const;
    QVariant echeanceUnixForQml() const;
    QVariantList lignesForQml() const { return DevisLignes::toVariantList(m_lignes); }
    QVariant devisOrigineIdForQml() const;
    QVariant echeanceForQml() const;
    QString statusColorRoleName() const { return ColorScheme::roleName(statusColorRole()); }

    QString m_id;
    QString m_numero;
    QString m_typeDoc = QStringLiteral("devis");
    QString m_status = QStringLiteral("brouillon");
    std::optional<QString> m_contactId;
    QString m_clientNom;
    QString m_clientEmail;
    QString m_clientAdresse;
    QString m_clientSiret;
    qint64 m_dateUnix = 0;
    int m_validiteJours = 30;
    std::optional<qint64> m_echeanceUnix;
    QString m_objet;
    QList<DevisLigne> m_lignes;
    double m_tauxTvaDefaut = 20;
    QString m_notes;
    std::optional<QString> m_devisOrigineId;
    qint64 m_createdAtUnix = 0;
    qint64 m_updatedAtUnix = 0;
};

Q_DECLARE_METATYPE(DevisDocument)
