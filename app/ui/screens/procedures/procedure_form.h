#pragma once
// The procedure dialog's checks and its category suggestions. Lives with
// the dialog: its messages show only after a confirmation was refused.

#include <QObject>
#include <QStringList>
#include <QtQml/qqml.h>

class ProcedureForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString titleError READ titleError NOTIFY changed)
    Q_PROPERTY(QString contentError READ contentError NOTIFY changed)
public:
    using QObject::QObject;

    QString titleError() const { return m_titleError; }
    QString contentError() const { return m_contentError; }

    // Checks the two required fields; true when both hold more than spaces.
    Q_INVOKABLE bool validate(const QString& title, const QString& content);

    // The categories offered for what is typed: the usual ones and the
    // holder's, without duplicates, in code-value order, those containing
    // the typed text (any case); all of them while nothing is typed.
    Q_INVOKABLE static QStringList suggestions(const QString& typed);
    static QStringList suggestions(const QString& typed, const QStringList& known);
    static const QStringList& defaultCategories();

Q_SIGNALS:
    void changed();

private:
    QString m_titleError;
    QString m_contentError;
};
