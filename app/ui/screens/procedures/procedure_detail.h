#pragma once
// The detail sheet's state: the whole procedure, fetched when the sheet
// opens. Lives with the sheet, so a reply after it closed is dropped.

#include <QCoroTask>
#include <QObject>
#include <QQuickTextDocument>
#include <QString>
#include <QtQml/qqml.h>

class ProcedureDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Whether the whole content came back (then "Copier le contenu" works).
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(QString content READ content NOTIFY changed)
public:
    using QObject::QObject;

    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    const QString& content() const { return m_content; }

    Q_INVOKABLE void load(const QString& id);

    // Spaces the lines of a shown text (a proportion of the font's height).
    Q_INVOKABLE static void setLineHeight(QQuickTextDocument* document, qreal factor);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _load(QString id);

    bool m_loading = true;
    bool m_loaded = false;
    QString m_content;
};
