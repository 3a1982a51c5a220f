#pragma once
// One tab of the document list: the documents of one type (`typeDoc`), in
// the holder's order, that the search query keeps. A document stays when
// its number, client name, client e-mail or object contains the query, all
// put in lower case (the query is not trimmed). Filtering runs in C++ on
// every keystroke: each document's four texts are lowered once per list.
//
// Each row also says which actions its card menu offers and whether the
// document is overdue (the clock read once per list). A change of the query
// removes and inserts rows rather than resetting the model, so that the
// cards still shown are not rebuilt at each keystroke.

#include "core/models/devis_document.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqml.h>

class DevisProvider;

class DevisListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString typeDoc READ typeDoc WRITE setTypeDoc NOTIFY typeDocChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Rows shown (after the search).
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // Documents of the type, whatever the search.
    Q_PROPERTY(int totalCount READ totalCount NOTIFY countChanged)
public:
    enum Role {
        DocumentRole = Qt::UserRole + 1,
        DocumentIdRole,
        OverdueRole,
        CanConvertRole,
        CanCancelRole,
        CanDeleteRole,
    };

    // What a card's menu offers.
    struct Actions {
        bool convert = false; // "Transformer en facture"
        bool cancel = false;  // "Annuler" (an issued document)
        bool remove = false;  // "Supprimer"
    };
    // "Dupliquer" always; conversion for a quote not yet invoiced
    // (DevisDocument::canBecomeInvoice, over `invoicedQuotes`); cancellation
    // for an issued document not cancelled; deletion for any document that
    // is not issued.
    static Actions actionsFor(const DevisDocument& doc, const QSet<QString>& invoicedQuotes);

    // Follows the registry's documents holder.
    explicit DevisListModel(QObject* parent = nullptr);
    // Follows `source`; nullptr: fed by setDocuments() alone.
    DevisListModel(DevisProvider* source, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QString& typeDoc() const { return m_typeDoc; }
    void setTypeDoc(const QString& type);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    int totalCount() const { return int(m_entries.size()); }

    // All documents (of every type), as the holder has them.
    void setDocuments(const QList<DevisDocument>& documents);
    const DevisDocument& documentAt(int row) const { return m_entries.at(m_shown.at(row)).doc; }

Q_SIGNALS:
    void typeDocChanged();
    void queryChanged();
    void countChanged();

private:
    struct Entry {
        DevisDocument doc;
        // numero, client name, client e-mail, objet, in lower case
        QString lowered[4];
        bool overdue = false;
    };

    void reload();
    QList<int> kept() const;
    // Moves the shown rows to `target` (both in entry order) by removals
    // and insertions.
    void applyRows(const QList<int>& target);

    QPointer<DevisProvider> m_source;
    QString m_typeDoc = QStringLiteral("devis");
    QString m_query;
    QString m_loweredQuery;
    QList<DevisDocument> m_all;
    QSet<QString> m_invoicedQuotes; // of m_all, every type
    QList<Entry> m_entries;         // the documents of the type
    QList<int> m_shown;             // indexes into m_entries, ascending
};
