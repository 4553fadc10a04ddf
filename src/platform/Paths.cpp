/*
 * Helpers that treat paths as text split at their last '/': folder and file-name parts,
 * extensions, a case-insensitive lookup of a name in a folder, and the file-name length a file
 * system allows. Only the last two touch the disk.
 */
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

QString ProgramFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString FolderPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "a/b.txt" has its slash at 1 and gives "a/"; "b.txt" has none and gives an empty text.
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString FileNamePart(const QString &path)
{
    // With no '/', lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString ExtractFileExt(const QString &path)
{
    const qsizetype start = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the file-name part lies in a folder name: "v1.2/file" has start 5 and dot 2, so
    // the result is empty.
    return dot >= start ? path.mid(dot) : QString();
}

QString LowerFileExt(const QString &path)
{
    return ExtractFileExt(path).toLower();
}

QString ChangeFileExt(const QString &path, const QString &extension)
{
    // With no extension, nothing is chopped and `extension` is simply appended.
    return path.chopped(ExtractFileExt(path).size()) + extension;
}

QString FindFileIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    // An exact match first: the common case, and the right one when several names differ in case.
    if (QFileInfo(dir.filePath(name)).isFile())
        return name;
    // Hidden and system entries are listed too, so dot-files are matched.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

int FileNameLimit(const QString &folder)
{
    constexpr int fallback = 255;
    QString existing = folder.isEmpty() ? QStringLiteral(".") : folder;
    // The nearest folder that exists answers for the file system the new folder would be made on.
    for (int depth = 0; depth < 256 && !QFileInfo(existing).isDir(); ++depth) {
        const QString parent = QFileInfo(existing).absolutePath();
        // The root is its own parent, so a path whose every folder is missing ends here.
        if (parent == existing || parent.isEmpty())
            return fallback;
        existing = parent;
    }
    const long limit = pathconf(QFile::encodeName(existing).constData(), _PC_NAME_MAX);
    // pathconf gives -1 on error or when there is no limit; that and implausibly large answers
    // fall back to 255.
    return limit > 0 && limit < 1 << 20 ? int(limit) : fallback;
}
