#pragma once
// File dialogs for tests: each call is recorded, and answered with what the
// test set (cancelled by default).

#include "core/platform/file_dialogs.h"

#include <QStringList>

class ScriptedDialogs : public FileDialogs {
public:
    struct Call {
        QString kind; // "open", "save" or "folder"
        QString title;
        QString suggestedName;
        bool multiple = false;
        QStringList extensions;
    };

    QCoro::Task<QStringList> openFiles(const QString& title, bool multiple,
                                       const QStringList& extensions) override
    {
        calls.push_back({QStringLiteral("open"), title, QString(), multiple, extensions});
        QStringList answer = openAnswer; // a copy: co_return would move the member
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> saveFile(const QString& title,
                                                 const QString& suggestedName,
                                                 const QStringList& extensions) override
    {
        calls.push_back({QStringLiteral("save"), title, suggestedName, false, extensions});
        std::optional<QString> answer = saveAnswer;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(const QString& title) override
    {
        calls.push_back({QStringLiteral("folder"), title, QString(), false, {}});
        std::optional<QString> answer = folderAnswer;
        co_return answer;
    }

    QStringList openAnswer;
    std::optional<QString> saveAnswer;
    std::optional<QString> folderAnswer;
    std::vector<Call> calls;
};
