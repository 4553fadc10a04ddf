#pragma once

// A load run in a child process of the test, under an address-space limit, with a generous time
// limit that only catches a hang: the child is the test program itself, started with arguments
// that its main() recognises. The child says what it saw as lines "KEY<tab>value" on its standard
// output; the parent reads them back from the report.

#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>

#include <sys/resource.h>

namespace BoundedChild {

constexpr qint64 MiB = 1024 * 1024;
// What a load may take above what the child holds when it sets its limit.
constexpr qint64 AddressSpaceAllowance = 512 * MiB;
// Only a hang runs this long: every load under test comes back in a few seconds.
constexpr int HangGuardMs = 180'000;

// A file of `size` bytes of which only `head` is written: the rest is a hole that takes no disk.
inline bool WriteSparse(const QString &path, const QByteArray &head, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
}

// In the child: one line for the parent. Line breaks of the value become " | ".
inline void Say(const char *key, const QString &value)
{
    QString flat = value;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(QLatin1Char('\n'), QStringLiteral(" | "));
    std::printf("%s\t%s\n", key, flat.toUtf8().constData());
    std::fflush(stdout);
}

// In the child: limits its address space to what it holds now and the allowance.
inline bool LimitAddressSpace(qint64 allowance = AddressSpaceAllowance)
{
    const long sizeKiB = StatusKiB("VmSize");
    if (sizeKiB <= 0)
        return false;
    const rlim_t limit = rlim_t(sizeKiB) * 1024 + rlim_t(allowance);
    const rlimit bound{limit, limit};
    if (::setrlimit(RLIMIT_AS, &bound) != 0)
        return false;
    Say("LIMIT", QString::number(qulonglong(limit)));
    return true;
}

// What a child told, and how it ended.
struct Report {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString all; // everything it printed, for failure messages
    QList<std::pair<QString, QString>> lines;

    QStringList Values(const QString &key) const
    {
        QStringList result;
        for (const auto &line : lines)
            if (line.first == key)
                result << line.second;
        return result;
    }
    // The last value said under `key`, or a null text.
    QString Value(const QString &key) const
    {
        const QStringList values = Values(key);
        return values.isEmpty() ? QString() : values.last();
    }
    // True when the child came back by itself with exit code 0.
    bool CameBack() const { return finished && !crashed && exitCode == 0; }
};

// In the parent: runs this test program again with `arguments` and waits for it, at most the hang
// guard. One malloc arena, so that the limit bounds what the load takes and not what the threads
// of the windows keep in reserve.
inline Report Run(const QStringList &arguments, int hangGuardMs = HangGuardMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Report report;
    report.finished = child.waitForFinished(hangGuardMs);
    if (!report.finished) {
        child.kill();
        child.waitForFinished();
    }
    report.crashed = child.exitStatus() != QProcess::NormalExit;
    report.exitCode = child.exitCode();
    report.all = QString::fromUtf8(child.readAllStandardOutput()) + QString::fromUtf8(child.readAllStandardError());
    for (const QString &line : report.all.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1Char('\t')))
            continue;
        report.lines.append({line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1)});
    }
    return report;
}

} // namespace BoundedChild
