#pragma once

// How other processes stand, from /proc, for tests of what a job leaves behind.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

// Running, a zombie waiting to be reaped, or gone (reaped).
enum class TProcessState { Running, Zombie, Gone };

// The fields of /proc/<pid>/stat after the name, from the state on; empty when it is gone.
inline QList<QByteArray> StatFields(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : text.mid(close + 2).split(' ');
}

inline TProcessState StateOf(pid_t pid)
{
    const QList<QByteArray> fields = StatFields(pid);
    if (fields.isEmpty())
        return TProcessState::Gone;
    return fields[0] == "Z" || fields[0] == "X" ? TProcessState::Zombie : TProcessState::Running;
}

// The parent of a process; 0 when it is gone.
inline pid_t ParentOf(pid_t pid)
{
    return pid_t(StatFields(pid).value(1).toInt());
}

// The zombies whose parent is this program.
inline QList<pid_t> OwnZombies()
{
    QList<pid_t> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        const QList<QByteArray> fields = StatFields(pid);
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toInt() == ::getpid())
            found << pid;
    }
    return found;
}

// The process number a file holds (as a shell's "echo $! > file" writes it); 0 without one.
inline pid_t PidInFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? pid_t(f.readAll().trimmed().toInt()) : 0;
}

// Ends the processes a test left running, whatever became of the test.
struct TKillAtEnd {
    QList<pid_t> Pids;
    ~TKillAtEnd()
    {
        for (pid_t pid : Pids)
            if (pid > 0 && StateOf(pid) == TProcessState::Running)
                ::kill(pid, SIGKILL);
    }
};
