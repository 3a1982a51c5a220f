#pragma once
// What the vault's edit sheet does beyond laying out: its starting values
// (the document as it was when the sheet opened), the category, the date
// and the tags typed, and the save through CoffreProvider::updateDocument.
// The sheet closes only once the daemon accepted the change (`done`); a
// refused save keeps it open with the holder's text and everything typed,
// and while the link is down nothing is sent and it says "Daemon non
// connecté". Lives with the sheet: an outcome that comes after it closed is
// dropped.

#include "core/json.h"
#include "core/models/coffre_document.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqml.h>

class CoffreProvider;
class DaemonProvider;

class CoffreEditSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The coffreDocument being edited.
    Q_PROPERTY(QVariant document READ documentForQml WRITE setDocument NOTIFY loaded)
    // "facture.pdf", the sheet's header.
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString iconName READ iconName NOTIFY loaded)
    // Starting texts (a signal of their own, so that the fields' bindings
    // never overwrite what is typed).
    Q_PROPERTY(QString nom READ nom NOTIFY loaded)
    Q_PROPERTY(QString notes READ notes NOTIFY loaded)
    Q_PROPERTY(QString tagsText READ tagsText NOTIFY loaded)
    // The five categories' labels; a category that is none of them is kept
    // as it is and listed first, by its id, until another is chosen.
    Q_PROPERTY(QStringList categorieLabels READ categorieLabels NOTIFY changed)
    Q_PROPERTY(QStringList categorieIcons READ categorieIcons NOTIFY changed)
    Q_PROPERTY(int categorieIndex READ categorieIndex NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(double dateUnix READ dateUnixForQml NOTIFY changed)
    Q_PROPERTY(QDate minimumDate READ minimumDate CONSTANT)
    Q_PROPERTY(QDate maximumDate READ maximumDate CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
public:
    // On the registry's holders.
    explicit CoffreEditSheetState(QObject* parent = nullptr);
    CoffreEditSheetState(CoffreProvider& vault, DaemonProvider& daemon, QObject* parent = nullptr);

    void setDocument(const QVariant& document);
    void setDocument(const CoffreDocument& document);
    const CoffreDocument& document() const { return m_document; }
    QString title() const;
    QString iconName() const;
    const QString& nom() const { return m_document.nom(); }
    const QString& notes() const { return m_document.notes(); }
    QString tagsText() const { return m_document.tags().join(QStringLiteral(", ")); }
    QStringList categorieLabels() const;
    QStringList categorieIcons() const;
    int categorieIndex() const;
    const QString& categorie() const { return m_categorie; }
    qint64 dateUnix() const { return m_dateUnix; }
    QString dateText() const;
    QDate minimumDate() const { return QDate(2000, 1, 1); }
    QDate maximumDate() const { return QDate(2099, 1, 1); }
    bool saving() const { return m_saving; }
    const QString& errorText() const { return m_error; }

    Q_INVOKABLE void setCategorieIndex(int index);
    // A day picked: its local midnight, in Unix seconds.
    Q_INVOKABLE void setPickedDate(double unixSeconds);

    // The fields a save sends, in order: nom, categorie, notes, tags, date_unix.
    Json fieldsOf(const QString& nom, const QString& notes, const QString& tags) const;
    // Sends the change; ends in done() or with `errorText` set. Ignored
    // while a save runs.
    Q_INVOKABLE void save(const QString& nom, const QString& notes, const QString& tags);
    // The sheet is going away: an outcome still to come is not shown.
    Q_INVOKABLE void dismiss() { m_dismissed = true; }

    // The awaitable form (tests).
    QCoro::Task<> _save(const Json& fields);

Q_SIGNALS:
    void loaded();
    void changed();
    void done();

private:
    QVariant documentForQml() const { return QVariant::fromValue(m_document); }
    double dateUnixForQml() const { return double(m_dateUnix); }
    bool keepsUnknownCategorie() const;

    CoffreProvider& m_vault;
    DaemonProvider& m_daemon;
    CoffreDocument m_document;
    QString m_categorie;
    qint64 m_dateUnix = 0;
    bool m_saving = false;
    bool m_dismissed = false;
    QString m_error;
};
