#pragma once

// What shows that a file was left alone: whether it is there, its inode, size, change time and
// first bytes. Two marks taken before and after a step are equal when the step did not touch it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

struct FileMark {
    bool exists = false;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 changedNs = -1;
    QByteArray head;
    bool operator==(const FileMark &) const = default;
};

inline FileMark MarkOf(const QString &path)
{
    FileMark mark;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return mark;
    mark.exists = true;
    mark.inode = st.st_ino;
    mark.size = st.st_size;
    mark.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly))
        mark.head = f.read(4096);
    return mark;
}
