#pragma once
// The state of the views that log an exchange with a contact (the quick log
// sheet of the CRM list, the interaction dialog of the contact page): the
// kind picked ("note" at first), the text typed, and the save through
// CrmProvider::addInteraction. Lives with its view: a save that ends after
// the view closed is dropped.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqml.h>

class CrmProvider;

class CrmInteractionLog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString contactId READ contactId WRITE setContactId NOTIFY changed)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY changed)
    // Not saving, and a text that is not only blanks.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // [{kind, label}]: note, email, appel, rdv, devis, autre.
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)
public:
    explicit CrmInteractionLog(QObject* parent = nullptr);
    CrmInteractionLog(CrmProvider* crm, QObject* parent);

    static QVariantList kinds();

    const QString& contactId() const { return m_contactId; }
    void setContactId(const QString& id);
    const QString& kind() const { return m_kind; }
    void setKind(const QString& kind);
    const QString& content() const { return m_content; }
    void setContent(const QString& text);
    bool canSubmit() const;
    bool saving() const { return m_saving; }

    // Saves the trimmed text with the kind; finished() tells the outcome.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();
    void finished(bool saved);

private:
    QCoro::Task<> _submit();

    QPointer<CrmProvider> m_crm;
    QString m_contactId;
    QString m_kind = QStringLiteral("note");
    QString m_content;
    bool m_saving = false;
};
