#pragma once
// What the procedures screen does beyond laying out: the count line, the
// edit flow (the whole procedure is fetched before the dialog opens), the
// save of a confirmed dialog and the deletion after its confirmation, each
// ending in the screen's message. Destroyed with the screen, so a result
// that comes back after the user left is dropped.

#include "core/providers/procedures_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqml.h>

class ProceduresScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    // "3 procédures", "1 procédure / 3 total".
    Q_INVOKABLE static QString countLine(int shown, int total);

    // The dialog's fields for a creation: every text empty.
    Q_INVOKABLE static QVariantMap emptyFields();
    // Fetches the whole procedure, then editReady(fields); when it cannot be
    // fetched, a message instead (the list's copy may be truncated).
    Q_INVOKABLE void edit(const QString& id);
    // `fields` as the dialog confirmed them: "id" (empty for a creation),
    // "title", "content", "category", "tags" (the text typed).
    Q_INVOKABLE void save(const QVariantMap& fields);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void copyText(const QString& text);

    // The tags typed: split at commas, trimmed, empty pieces dropped.
    static QStringList splitTags(const QString& text);
    static ProcedureDraft draftFrom(const QVariantMap& fields);

Q_SIGNALS:
    void editReady(const QVariantMap& fields);
    // tone: "success", "error" or "" (the default look).
    void message(const QString& text, const QString& tone);

private:
    QCoro::Task<> _edit(QString id);
    QCoro::Task<> _save(QVariantMap fields);
    QCoro::Task<> _remove(QString id);
};
