#pragma once
// The document editor's form: everything DevisFormScreen shows and edits
// for one quote, invoice or credit note, new or stored — its status, dates,
// client, lines, totals and notes, the linked CRM contact, the document it
// was made from, and the fields map a save sends.
//
// Made by the screen with its route's arguments; once they are set it loads
// (a stored document from DevisProvider, its contact from CrmProvider, its
// origin). Everything it awaits lands only while it exists: the screen owns
// it, so a screen that has closed drops late results with it.
//
// Rules the form keeps:
// - a stored document that cannot be loaded leaves `loadError` set and can
//   never be saved (it would create a new document in its place);
// - an issued invoice or credit note (`isLocked`) keeps its content as
//   stored: only the status (never back to "brouillon"), the notes and the
//   contact change, which is what its save sends;
// - a quote is invoiced once: the conversion is offered only for a quote
//   that the stored document and the holder's invoices say is not invoiced
//   (DevisDocument::canBecomeInvoice, the list card's rule too), whatever
//   the chips show; an invoiced quote's chips are off and its save leaves
//   the status out, so that "facturé" is never saved over;
// - an invoice's due date is the document date + 30 days until the user
//   picks another, and the date shown is the date saved;
// - a number field that holds no number blocks the save;
// - while a save runs (with the cash-flow offer that may follow it, or the
//   save that comes before a conversion), no action starts;
// - the contact a save sends is the stored one until the user links or
//   unlinks another; an unlinked contact is sent as null;
// - the preview, the PDF and the e-mail show the form's content, except for
//   an issued document, which they show as stored.
//
// The actions (payment, conversion, e-mail, preview) live in
// devis_form_actions.cpp.

#include "core/completion.h"
#include "core/json.h"
#include "core/models/crm_contact.h"
#include "core/models/devis_document.h"
#include "core/models/devis_template.h"
#include "core/models/profile_data.h"
#include "ui/screens/documents/devis_form_lines.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqml.h>
#include <optional>

class CrmProvider;
class DaemonProvider;
class DevisProvider;
class ProfileProvider;
class TresorerieProvider;

class DevisForm : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    // --- what the screen is made with ---
    // The stored document's id; empty or "new" for a new document.
    Q_PROPERTY(QString documentId READ documentId WRITE setDocumentId NOTIFY changed)
    // The type of a new document.
    Q_PROPERTY(QString typeDoc READ typeDoc WRITE setTypeDoc NOTIFY changed)
    // A crmContact that prefills a new document, or null.
    Q_PROPERTY(QVariant contact READ openingContactForQml WRITE setOpeningContact NOTIFY changed)

    // --- state ---
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The failure of loading a stored document ("" when none).
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // From the PDF request of an e-mail until its draft or failure.
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(bool isStored READ isStored NOTIFY changed)
    Q_PROPERTY(QVariant document READ documentForQml NOTIFY changed)
    Q_PROPERTY(QString effectiveTypeDoc READ effectiveTypeDoc NOTIFY changed)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool isLocked READ isLocked NOTIFY changed)
    // The locked notice's text ("" when not locked).
    Q_PROPERTY(QString lockedNotice READ lockedNotice NOTIFY changed)
    // False for an issued document: its content stays as stored.
    Q_PROPERTY(bool contentEditable READ contentEditable NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY totalsChanged)

    // --- the fields ---
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    // [{value, label, selected, enabled}] for the effective type.
    Q_PROPERTY(QVariantList statusChips READ statusChips NOTIFY changed)
    Q_PROPERTY(qint64 dateUnix READ dateUnix WRITE setDateUnix NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    // Only invoices show their due date.
    Q_PROPERTY(bool showsEcheance READ showsEcheance NOTIFY changed)
    // The due date shown and saved (null when none).
    Q_PROPERTY(QVariant echeanceUnix READ echeanceUnixForQml NOTIFY changed)
    Q_PROPERTY(QString echeanceText READ echeanceText NOTIFY changed)
    Q_PROPERTY(int validiteJours READ validiteJours NOTIFY changed)
    Q_PROPERTY(QStringList validiteChoices READ validiteChoices NOTIFY changed)
    Q_PROPERTY(int validiteIndex READ validiteIndex NOTIFY changed)
    Q_PROPERTY(double tauxTvaDefaut READ tauxTvaDefaut NOTIFY changed)
    Q_PROPERTY(QString objet READ objet WRITE setObjet NOTIFY textsChanged)
    Q_PROPERTY(QString clientNom READ clientNom WRITE setClientNom NOTIFY textsChanged)
    Q_PROPERTY(QString clientEmail READ clientEmail WRITE setClientEmail NOTIFY textsChanged)
    Q_PROPERTY(QString clientAdresse READ clientAdresse WRITE setClientAdresse NOTIFY textsChanged)
    Q_PROPERTY(QString clientSiret READ clientSiret WRITE setClientSiret NOTIFY textsChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY textsChanged)
    Q_PROPERTY(DevisFormLines* lignes READ lignes CONSTANT)
    Q_PROPERTY(double totalHt READ totalHt NOTIFY totalsChanged)
    Q_PROPERTY(double totalTva READ totalTva NOTIFY totalsChanged)
    Q_PROPERTY(double totalTtc READ totalTtc NOTIFY totalsChanged)

    // --- contact and traceability ---
    Q_PROPERTY(bool hasContact READ hasContact NOTIFY changed)
    Q_PROPERTY(QString contactId READ contactIdText NOTIFY changed)
    // "<displayName>" or "<displayName> · <company>".
    Q_PROPERTY(QString contactLabel READ contactLabel NOTIFY changed)
    // The opening contact's name beside a new document's title, while it
    // stays linked ("" otherwise).
    Q_PROPERTY(QString titleContactName READ titleContactName NOTIFY changed)
    Q_PROPERTY(QString origineId READ origineId NOTIFY changed)
    Q_PROPERTY(QString origineLabel READ origineLabel NOTIFY changed)
    Q_PROPERTY(QString factureLieeId READ factureLieeId NOTIFY changed)
    Q_PROPERTY(QString factureLieeLabel READ factureLieeLabel NOTIFY changed)

    // --- the actions of a stored document ---
    // Which actions the app bar offers: the preview and the PDF for any
    // stored document, the e-mail when its stored client e-mail is not
    // empty, the conversion for a stored quote not yet invoiced (whatever
    // the status chip says), the payment for an invoice neither paid nor
    // cancelled as stored.
    Q_PROPERTY(bool offersPreview READ offersPreview NOTIFY changed)
    Q_PROPERTY(bool offersEmail READ offersEmail NOTIFY changed)
    Q_PROPERTY(bool offersConversion READ offersConversion NOTIFY changed)
    Q_PROPERTY(bool offersPayment READ offersPayment NOTIFY changed)
    // False while a save runs.
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY changed)

public:
    static constexpr qint64 kDefaultPaymentDelaySeconds = 30 * DevisDocument::kSecondsPerDay;

    // The holders default to the registry's.
    explicit DevisForm(QObject* parent = nullptr);
    // Without the link, the profile and the ledger: the form, its save and
    // its conversion, but no e-mail and no cash-flow entry.
    DevisForm(DevisProvider& devis, CrmProvider& crm, QObject* parent = nullptr);
    struct ActionHolders {
        DaemonProvider* daemon = nullptr;
        ProfileProvider* profile = nullptr;
        TresorerieProvider* tresorerie = nullptr;
    };
    DevisForm(DevisProvider& devis, CrmProvider& crm, ActionHolders actions,
              QObject* parent = nullptr);
    ~DevisForm() override;

    void classBegin() override {}
    // Starts the load once the screen has set the arguments.
    void componentComplete() override { load(); }

    const QString& documentId() const { return m_documentId; }
    void setDocumentId(const QString& id);
    const QString& typeDoc() const { return m_typeDoc; }
    void setTypeDoc(const QString& type);
    void setOpeningContact(const QVariant& contact);
    void setOpeningContact(const std::optional<CrmContact>& contact);

    bool loading() const { return m_loading; }
    const QString& loadError() const { return m_loadError; }
    bool saving() const { return m_saving; }
    bool sending() const { return m_sending; }
    bool isStored() const { return m_doc.has_value(); }
    const std::optional<DevisDocument>& document() const { return m_doc; }
    QString effectiveTypeDoc() const;
    QString typeLabel() const;
    QString title() const;
    bool isLocked() const;
    QString lockedNotice() const;
    bool contentEditable() const { return !isLocked(); }
    // Loaded, not failed, not saving, every number readable.
    bool canSave() const;

    const QString& status() const { return m_status; }
    // An issued document never goes back to "brouillon"; an invoiced quote
    // keeps its status.
    void setStatus(const QString& status);
    // A stored quote that is "facturé" or named as its origin by an
    // invoice of the holder.
    bool isInvoicedQuote() const;
    QVariantList statusChips() const;
    qint64 dateUnix() const { return m_dateUnix; }
    void setDateUnix(qint64 seconds);
    QString dateText() const;
    bool showsEcheance() const;
    std::optional<qint64> echeanceUnix() const;
    Q_INVOKABLE void setEcheanceUnix(qint64 seconds);
    QString echeanceText() const;
    int validiteJours() const { return m_validiteJours; }
    QStringList validiteChoices() const;
    int validiteIndex() const;
    Q_INVOKABLE void setValiditeIndex(int index);
    double tauxTvaDefaut() const { return m_tauxTvaDefaut; }

    const QString& objet() const { return m_objet; }
    void setObjet(const QString& text);
    const QString& clientNom() const { return m_clientNom; }
    void setClientNom(const QString& text);
    const QString& clientEmail() const { return m_clientEmail; }
    void setClientEmail(const QString& text);
    const QString& clientAdresse() const { return m_clientAdresse; }
    void setClientAdresse(const QString& text);
    const QString& clientSiret() const { return m_clientSiret; }
    void setClientSiret(const QString& text);
    const QString& notes() const { return m_notes; }
    void setNotes(const QString& text);

    DevisFormLines* lignes() { return &m_lignes; }
    const DevisFormLines& lignes() const { return m_lignes; }
    double totalHt() const;
    double totalTva() const;
    double totalTtc() const { return totalHt() + totalTva(); }

    bool hasContact() const { return m_contact.has_value(); }
    const std::optional<QString>& linkedContactId() const { return m_contactId; }
    QString contactIdText() const { return m_contactId.value_or(QString()); }
    QString contactLabel() const;
    QString titleContactName() const;
    QString origineId() const;
    QString origineLabel() const;
    QString factureLieeId() const;
    QString factureLieeLabel() const;

    bool offersPreview() const;
    bool offersEmail() const;
    bool offersConversion() const;
    bool offersPayment() const;
    bool actionsEnabled() const { return !m_saving && !m_loading && m_loadError.isEmpty(); }

    // --- gestures ---
    Q_INVOKABLE void load();
    Q_INVOKABLE void addLigne();
    Q_INVOKABLE void removeLigne(int row);
    // A crmContact chosen in the picker: linked, and it fills the client
    // name and e-mail only where they are empty.
    Q_INVOKABLE void linkContact(const QVariant& contact);
    void linkContact(const CrmContact& contact);
    Q_INVOKABLE void unlinkContact();
    // A devisTemplate: its object, notes, validity, rate and lines replace
    // the form's; type, status, client, contact and dates stay.
    Q_INVOKABLE void applyTemplate(const QVariant& devisTemplate);
    void applyTemplate(const DevisTemplate& t);
    // Reloads the templates from the daemon, then `templatesLoaded` with the
    // ones the picker offers.
    Q_INVOKABLE void loadTemplates();
    // The templates the picker offers, from DevisProvider's loaded ones:
    // those of the document's type, or all of them while there are fewer
    // than four.
    Q_INVOKABLE QVariantList offeredTemplates() const;
    static QList<DevisTemplate> offeredTemplates(const QList<DevisTemplate>& all,
                                                 const QString& typeDoc);

    // Saves the form (create or update); `saved` or `message` follows.
    Q_INVOKABLE void save();
    // Stores the form's content as a template named `name` (trimmed; an
    // empty name saves nothing); `message` follows.
    Q_INVOKABLE void saveAsTemplate(const QString& name);

    // What a save sends: every field of the form (but the status of an
    // invoiced quote), or for an issued document its status, notes and
    // contact alone.
    Json saveFields() const;
    Json lignesJson() const;

    // "Paiement reçu": the status becomes "payée" and the form is saved.
    Q_INVOKABLE void markPaid();
    // The offer of a cash-flow entry that follows the save of a newly paid
    // invoice, answered by the screen's dialog (closing it answers false).
    Q_INVOKABLE void answerTresorerieOffer(bool accepted);
    // "Transformer en facture", once the delay is chosen: the form is saved,
    // then the stored quote becomes an invoice due in `echeanceJours` days.
    Q_INVOKABLE void convertToFacture(int echeanceJours);
    // "Envoyer par email": the daemon's PDF of the document, then a draft to
    // its client in the user's mailbox; `draftCreated` or `message` follows.
    Q_INVOKABLE void sendByEmail();
    // Opens a draft's link in the browser: an https address only (it comes
    // from the daemon), else the mailbox's drafts page.
    Q_INVOKABLE void openDraft(const QString& link);
    // The document the preview, the PDF and the e-mail show (a
    // devisDocument; null for a new document).
    Q_INVOKABLE QVariant previewDocument() const;
    // The stored document with the form's content; the stored one itself
    // when it is issued. Only for a stored document.
    DevisDocument _buildPreviewDoc() const;

    // The cash-flow entry booked for a paid invoice (the keys in the order
    // the daemon expects), and the offer's text.
    static Json tresorerieEntryFields(const DevisDocument& invoice, const ProfileData& profile,
                                      qint64 nowUnix);
    static QString tresorerieOfferText(const DevisDocument& invoice, const ProfileData& profile);

Q_SIGNALS:
    void changed();
    void textsChanged();
    void totalsChanged();
    // The document the daemon stored; the screen closes.
    void saved(const QVariant& document);
    void templatesLoaded(const QVariantList& offered);
    // A message for the snack bar; tone "" (neutral), "success" or "error".
    void message(const QString& text, const QString& tone);
    // Asks the screen whether to book the payment in the ledger.
    void tresorerieOfferRequested(const QString& text);
    // The e-mail's draft exists: a snack bar that stays, with "Ouvrir Gmail".
    void draftCreated(const QString& text, const QString& link);
    // The editor's work is done (a conversion): it closes, and `notice`
    // ("" for none) is shown by what comes back into view.
    void closeRequested(const QString& notice);

private:
    QCoro::Task<> _load();
    QCoro::Task<> _save();
    // The save's request alone (create or update); `saving` stays true.
    QCoro::Task<std::optional<DevisDocument>> _store();
    void _reportSaveFailure();
    QCoro::Task<> _offerTresorerieEntry(DevisDocument invoice);
    QCoro::Task<> _toFacture(int days);
    QCoro::Task<> _sendByEmail();
    QCoro::Task<> _saveAsTemplate(QString name);
    QCoro::Task<> _loadTemplates();
    void applyDocument(const DevisDocument& doc);
    bool setText(QString& field, const QString& text, bool editableWhenLocked);
    // The quotes the holder's invoices were made from.
    QSet<QString> invoicedQuotes() const;
    // What a save sends as "contact_id": nothing (left out), an id, or null
    // (the stored contact was unlinked).
    std::optional<Json> saveContact() const;
    static bool isNewId(const QString& id);
    static qint64 nowUnix();

    QVariant openingContactForQml() const;
    QVariant documentForQml() const;
    QVariant echeanceUnixForQml() const;

    QPointer<DevisProvider> m_devis;
    QPointer<CrmProvider> m_crm;
    QPointer<DaemonProvider> m_daemon;
    QPointer<ProfileProvider> m_profile;
    QPointer<TresorerieProvider> m_tresorerie;

    QString m_documentId;
    QString m_typeDoc = QStringLiteral("devis");
    std::optional<CrmContact> m_openingContact;

    bool m_loading = true;
    bool m_loadStarted = false;
    QString m_loadError;
    bool m_saving = false;
    bool m_sending = false;
    std::optional<Completion<bool>> m_offerAnswer;
    std::optional<DevisDocument> m_doc;

    QString m_status = QStringLiteral("brouillon");
    qint64 m_dateUnix = 0;
    int m_validiteJours = 30;
    std::optional<qint64> m_echeanceUnix;
    double m_tauxTvaDefaut = 20;
    QString m_objet;
    QString m_clientNom;
    QString m_clientEmail;
    QString m_clientAdresse;
    QString m_clientSiret;
    QString m_notes;
    DevisFormLines m_lignes;

    std::optional<QString> m_contactId;
    std::optional<CrmContact> m_contact;
    // The user linked or unlinked a contact since the load.
    bool m_contactEdited = false;
    std::optional<DevisDocument> m_origine;
};
