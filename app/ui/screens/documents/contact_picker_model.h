#pragma once
// The contact picker's list: CrmProvider's contacts, in its order, that the
// query keeps (display name, company or e-mail containing it, in lower case;
// the query is not trimmed), with what each tile shows. Follows the holder.

#include "core/models/crm_contact.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqml.h>

class CrmProvider;

class ContactPickerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // What the picker says when the list is empty.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY queryChanged)
public:
    enum Role { ContactRole = Qt::UserRole + 1, DisplayNameRole, SubtitleRole, InitialRole };

    explicit ContactPickerModel(QObject* parent = nullptr);
    ContactPickerModel(CrmProvider* source, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    QString emptyText() const;
    void setContacts(const QList<CrmContact>& contacts);

    // The company (when not empty and not the display name) and the e-mail,
    // joined by " · ".
    static QString subtitleOf(const CrmContact& contact);
    // The first character of the display name in upper case, "?" when empty.
    static QString initialOf(const CrmContact& contact);

Q_SIGNALS:
    void queryChanged();
    void countChanged();

private:
    void refilter();

    QPointer<CrmProvider> m_source;
    QString m_query;
    QList<CrmContact> m_all;
    QList<CrmContact> m_shown;
};
