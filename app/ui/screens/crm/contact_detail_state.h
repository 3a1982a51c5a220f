#pragma once
// The state of a contact's page (route "/crm/:id"): the contact as the
// daemon last gave it ("crm.get"), the notes being edited, and the page's
// changes (status, follow-up date, notes, deletion), each sent through
// CrmProvider and followed by a reload of the contact. It also lays out
// what the page shows of the contact: its header chips, its business
// fields, its exchanges and its quotes and invoices (from DevisProvider,
// followed as it changes).
//
// What the page keeps through failures:
// - "Contact introuvable." only when the daemon answered that it has no
//   such contact; any other failed reload keeps the contact shown and says
//   why (a failed first load shows why, with a retry).
// - Notes being edited are never overwritten by a reload; a failed save
//   stays in the editor with the text and says so.
// - A failed deletion is said and the page stays; a failed change of
//   status or follow-up date is said (the reload shows the stored state).
// Results that arrive after the page closed are dropped.

#include "core/json.h"
#include "core/models/crm_contact.h"
#include "core/models/devis_document.h"
#include "core/providers/crm_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <optional>

class DevisProvider;

class ContactDetailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Setting it (once, from the route) starts the first load.
    Q_PROPERTY(QString contactId READ contactId WRITE setContactId NOTIFY changed)
    // A crmContact, or null before the first load and when there is none.
    Q_PROPERTY(QVariant contact READ contactForQml NOTIFY changed)
    Q_PROPERTY(bool hasContact READ hasContact NOTIFY changed)
    // True until the first load ended.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The daemon has no contact of that id.
    Q_PROPERTY(bool notFound READ notFound NOTIFY changed)
    // Why the first load failed ("" otherwise); the page offers a retry.
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool editingNotes READ editingNotes NOTIFY changed)
    // The notes editor's text (the stored notes when editing starts). Its
    // own notification: a keystroke rebuilds nothing else of the page.
    Q_PROPERTY(QString notesText READ notesText WRITE setNotesText NOTIFY notesTextChanged)
    Q_PROPERTY(bool savingNotes READ savingNotes NOTIFY changed)
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)

    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    // The header's chips: the status label, then the relation when not
    // "pro", then the category label when not "autre".
    Q_PROPERTY(QStringList headerChips READ headerChips NOTIFY changed)
    // "3 interactions", "1 interaction", "" for none.
    Q_PROPERTY(QString interactionCountText READ interactionCountText NOTIFY changed)
    Q_PROPERTY(bool showsCoordinates READ showsCoordinates NOTIFY changed)
    // [{key, value}]: the business fields with a value.
    Q_PROPERTY(QVariantList extraLines READ extraLines NOTIFY changed)
    Q_PROPERTY(bool hasExtra READ hasExtra NOTIFY changed)
    // [{id, numero, isFacture, typeText, objet, statusLabel, statusColor,
    // statusRole, amountText, dateText}], newest first.
    Q_PROPERTY(QVariantList documents READ documents NOTIFY changed)
    // [{kind, kindLabel, dateLabel, content, icon, color, role, last}].
    Q_PROPERTY(QVariantList timeline READ timeline NOTIFY changed)
    Q_PROPERTY(bool followupOverdue READ followupOverdue NOTIFY changed)
public:
    static constexpr int kMessageMs = 4000;
    static constexpr qint64 kDay = 86400;
    static constexpr qint64 kPickerDaysAhead = 1095;
    static constexpr qint64 kDefaultFollowupDays = 7;

    // A colour: a fixed one, or a role of the theme (then `color` is unset).
    struct Tint {
        QString color; // "#RRGGBB" or ""
        QString role;  // "primary", "outline", "error" ... or ""
        bool operator==(const Tint&) const = default;
    };
    struct PickerRange {
        qint64 initial;
        qint64 first;
        qint64 last;
        bool operator==(const PickerRange&) const = default;
    };

    // On the registry's holders.
    explicit ContactDetailState(QObject* parent = nullptr);
    ContactDetailState(CrmProvider* crm, DevisProvider* devis, QObject* parent);

    // --- what the page shows, from a contact ---
    static QStringList headerChipsOf(const CrmContact& contact);
    static QString interactionCountTextOf(int count);
    // The entries of `extra` in order whose value written as text is
    // neither empty nor "null"; keys with "_" written as blanks.
    static QVariantList extraLinesOf(const Json& extra);
    // The documents linked to `contactId` (exactly), newest first.
    static QList<DevisDocument> linkedDocuments(const QList<DevisDocument>& documents,
                                                const QString& contactId);
    static QString documentStatusLabel(const QString& status);
    static Tint documentStatusTint(const QString& status);
    static QString kindIcon(const QString& kind);
    static Tint kindTint(const QString& kind);
    // The date picker's days: from a day before now to 1095 days after;
    // it opens on the follow-up date, or a week ahead without one, brought
    // into that range.
    static PickerRange followupPickerRange(qint64 now, std::optional<qint64> followup);
    // The addresses handed to the launcher: "mailto:" and the trimmed
    // address, percent-encoded, only when it is one plain address (one "@",
    // no blank, control character, ",", ";", "?", "&", "<", ">" or quote);
    // "tel:" and the number without blanks, only when it holds digits, a
    // leading "+" and the separators ".-()". Invalid otherwise: the page
    // then launches nothing and says so.
    static QUrl mailtoUrl(const QString& email);
    static QUrl telUrl(const QString& phone);

    const QString& contactId() const { return m_contactId; }
    void setContactId(const QString& id);
    const std::optional<CrmContact>& contact() const { return m_contact; }
    bool hasContact() const { return m_contact.has_value(); }
    bool loading() const { return m_loading; }
    bool notFound() const { return m_notFound; }
    const QString& loadError() const { return m_loadError; }
    bool editingNotes() const { return m_editingNotes; }
    const QString& notesText() const { return m_notesText; }
    void setNotesText(const QString& text);
    bool savingNotes() const { return m_savingNotes; }
    bool deleting() const { return m_deleting; }

    QString initials() const;
    QStringList headerChips() const;
    QString interactionCountText() const;
    bool showsCoordinates() const;
    QVariantList extraLines() const;
    bool hasExtra() const { return m_contact && m_contact->hasExtra(); }
    QVariantList documents() const { return m_documents; }
    QVariantList timeline() const;
    bool followupOverdue() const;

    // --- what the page does ---
    Q_INVOKABLE void reload();
    Q_INVOKABLE void changeStatus(const QString& status);
    // {initial, first, last} in Unix seconds, for the date picker.
    Q_INVOKABLE QVariantMap followupPicker() const;
    // `dayUnix`: the chosen day's local midnight.
    Q_INVOKABLE void setFollowup(qint64 dayUnix);
    Q_INVOKABLE void clearFollowup();
    Q_INVOKABLE void startEditingNotes();
    // Leaves the editor; the stored notes come back.
    Q_INVOKABLE void cancelNotes();
    // Saves the trimmed text; the editor closes once the daemon took it.
    Q_INVOKABLE void saveNotes();
    // After the confirmation: closeRequested() once the daemon deleted it.
    Q_INVOKABLE void deleteContact();
    Q_INVOKABLE void call();
    Q_INVOKABLE void email();

Q_SIGNALS:
    void changed();
    void notesTextChanged();
    // A failure to show (snack bar), with its tone and duration.
    void message(const QString& text, const QString& tone, int durationMs);
    void closeRequested();

private:
    QVariant contactForQml() const;
    QCoro::Task<> _load();
    QCoro::Task<> _changeThenLoad(QString id, CrmProvider::ContactChanges changes, QString failureText);
    QCoro::Task<> _saveNotes(QString id, QString text);
    QCoro::Task<> _delete(QString id);
    void rebuildDocuments();
    void fail(const QString& text);

    QPointer<CrmProvider> m_crm;
    QPointer<DevisProvider> m_devis;
    QString m_contactId;
    std::optional<CrmContact> m_contact;
    bool m_loading = true;
    bool m_notFound = false;
    QString m_loadError;
    bool m_editingNotes = false;
    QString m_notesText;
    bool m_savingNotes = false;
    bool m_deleting = false;
    QVariantList m_documents;
    // Loads complete in any order: the newest one started wins.
    quint64 m_loadsStarted = 0;
    quint64 m_loadShown = 0;
};
