/*
 * Turns a path into a name, bytes and a status in one pass; each early return leaves the bytes
 * empty, and only the last step sets ok.
 */
#include "picked_file.h"

#include <QFile>
#include <QFileInfo>

PickedFile PickedFile::read(const QString& path, qint64 maxBytes)
{
    PickedFile picked;
    picked.name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        picked.status = Status::unreadable;
        picked.error = file.errorString();
        return picked;
    }
    // The status keeps its default, empty.
    if (picked.name.isEmpty() || file.size() == 0)
        return picked;
    if (file.size() > maxBytes) {
        picked.status = Status::tooLarge;
        return picked;
    }
    // The extra byte reveals growth: with a limit of 10, a file now 12 bytes long yields 11 and is
    // refused.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) { // it grew since
        picked.status = Status::tooLarge;
        return picked;
    }
    // Nothing read is either a read error or a file emptied since the size check, which stays
    // empty.
    if (bytes.isEmpty()) {
        if (file.error() != QFileDevice::NoError) {
            picked.status = Status::unreadable;
            picked.error = file.errorString();
        }
        return picked;
    }
    picked.bytes = std::move(bytes);
    picked.status = Status::ok;
    return picked;
}
