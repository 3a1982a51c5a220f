#pragma once
// A file the user picked on disk, read whole only when it is small enough:
// its size is checked before anything is read, and a file that grew past
// the limit since is refused too. Reads at most maxBytes + 1 bytes. A file
// that cannot be opened (gone since it was picked, or not allowed) is
// unreadable, with the reason.

#include <QByteArray>
#include <QString>

struct PickedFile {
    enum class Status { ok, empty, tooLarge, unreadable };

    QString name;     // the file's own name, without its folder
    QByteArray bytes; // only when ok
    Status status = Status::empty;
    QString error; // why it could not be read (unreadable)

    static PickedFile read(const QString& path, qint64 maxBytes);
};
