#pragma once
// What the conversation's bubbles show beyond a message's own fields: the
// emoji and label of a tool chip and its state, the sandbox files that an
// agent's text names, the icon of a file chip, the open-file chip of a
// generated office file, and the picture of base64 data. The QML singleton
// `BubbleContent`; the same functions for C++.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqml.h>

class BubbleContent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The emoji of a tool by its exact name; "⚙️" for any other.
    Q_INVOKABLE static QString toolEmoji(const QString& tool);
    // "Accélération Pro" for "model_escalated", else the name itself.
    Q_INVOKABLE static QString toolLabel(const QString& tool);
    // "running" for "executing" (and a step without a status, ""),
    // "failed" for "error", "finished" for any other status.
    Q_INVOKABLE static QString toolState(const QString& status);
    // "En cours…", "Erreur", "Terminé"; "" for "model_escalated".
    Q_INVOKABLE static QString stateWord(const QString& tool, const QString& status);
    // The chips of "model_escalated" and "report_progress" stand out.
    Q_INVOKABLE static bool emphasised(const QString& tool);
    // The file a finished office tool made (its detail), or "" for no chip.
    Q_INVOKABLE static QString generatedFile(const QString& tool, const QString& status,
                                             const QString& detail);
    // "📝" for a ".docx" name, else "📊".
    Q_INVOKABLE static QString generatedFileEmoji(const QString& name);

    // The names between backquotes with a known extension, each once, in
    // the order of their first appearance.
    Q_INVOKABLE static QStringList sandboxFiles(const QString& text);
    // The icon of a file chip, by extension.
    Q_INVOKABLE static QString fileIcon(const QString& name);

    // A data: address for base64 picture data, of the format its bytes
    // show; "" when they are no picture. Reads only the first bytes.
    Q_INVOKABLE static QString imageSource(const QString& base64);
};
