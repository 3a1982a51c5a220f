/*
 * Holds the single set of file dialogs used by the run and reduces suggested names to plain file
 * names. instance() and setInstance() share one owning pointer; when instance() finds it empty, it
 * installs a set that logs a line and answers as if the user had cancelled. plainFileName() works
 * on its arguments alone and touches none of that state.
 */
#include "file_dialogs.h"

#include "core/log.h"

namespace {

// What runs while no dialogs are installed: nothing is chosen.
class NoDialogs : public FileDialogs {
public:
    QCoro::Task<QStringList> openFiles(const QString&, bool, const QStringList&) override
    {
        Log::line(u"FileDialogs",
                  QStringLiteral("Aucune boîte de dialogue de fichiers installée."));
        co_return QStringList();
    }
    QCoro::Task<std::optional<QString>> saveFile(const QString&, const QString&,
                                                 const QStringList&) override
    {
        Log::line(u"FileDialogs",
                  QStringLiteral("Aucune boîte de dialogue de fichiers installée."));
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(const QString&) override
    {
        Log::line(u"FileDialogs",
                  QStringLiteral("Aucune boîte de dialogue de fichiers installée."));
        co_return std::nullopt;
    }
};

std::unique_ptr<FileDialogs>& current()
{
    static std::unique_ptr<FileDialogs> dialogs;
    return dialogs;
}

} // namespace

FileDialogs& FileDialogs::instance()
{
    if (!current())
        current() = std::make_unique<NoDialogs>();
    return *current();
}

// The previous dialogs are destroyed here, so a reference obtained earlier from instance() must
// not be used afterwards.
void FileDialogs::setInstance(std::unique_ptr<FileDialogs> dialogs)
{
    current() = std::move(dialogs);
}

QString FileDialogs::plainFileName(const QString& name, const QString& fallback)
{
    // lastIndexOf gives -1 when nothing is found, so a name without separators is kept whole from
    // position 0. For "a/b\c.txt" the cut is 3 and "c.txt" remains.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString plain;
    for (const QChar c : name.mid(cut + 1)) {
        if (c.category() == QChar::Other_Control || QStringLiteral("<>:\"|?*").contains(c))
            plain += u'_';
        else
            plain += c;
    }
    plain = plain.trimmed();
    // Trailing dots and spaces are dropped by some desktops, which would
    // turn "a.." into "a" there; names made of dots alone name folders.
    while (plain.endsWith(u'.') || plain.endsWith(u' '))
        plain.chop(1);
    // A name such as ".." has been chopped to nothing by now and becomes the fallback.
    return plain.isEmpty() ? fallback : plain;
}
