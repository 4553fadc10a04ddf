// Times the INI layer on files just below its size bound made of millions of tiny lines: the
// first read of the file (the index is built), 1,000 look-ups while the file is fresh (each
// compares the file's bytes) and once it has settled (each asks for its state), a save pass of 600
// writes with its commit, and the peak of memory the whole took above what the process held
// before. Each file waits a few seconds to settle.
#include "IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

long PeakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void ResetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

QByteArray Numbered(const char *prefix, const char *suffix, qint64 size)
{
    QByteArray result;
    result.reserve(size + 64);
    for (int i = 0; result.size() < size; ++i)
        result += prefix + QByteArray::number(i) + suffix;
    return result;
}

void Measure(const QString &path, const char *name, const QByteArray &filler)
{
    const QByteArray content = "[Zolvane]\r\nlang=Deutsch\r\n" + filler + "[MP2]\r\nengine=2\r\n";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return;
    }
    ResetPeak();
    const long before = PeakKiB();
    QElapsedTimer timer;
    timer.start();
    const TIniFile ini(path);
    ini.ReadString("Zolvane", "lang", "");
    const qint64 read = timer.nsecsElapsed() / 1000;
    timer.restart();
    for (int i = 0; i < 1000; ++i)
        ini.ReadInteger("MP2", QStringLiteral("key%1").arg(i), 0);
    const qint64 lookups = timer.nsecsElapsed() / 1000;
    QThread::msleep(3100);
    ini.ReadString("Zolvane", "lang", "");
    timer.restart();
    for (int i = 0; i < 1000; ++i)
        ini.ReadInteger("MP2", QStringLiteral("key%1").arg(i), 0);
    const qint64 settledLookups = timer.nsecsElapsed() / 1000;
    timer.restart();
    {
        TIniSavePass pass(path);
        TIniFile writer(path);
        for (int i = 0; i < 300; ++i) {
            writer.WriteInteger("Zolvane", QStringLiteral("Program%1").arg(i), i);
            writer.WriteInteger(QStringLiteral("Page%1").arg(i % 8), QStringLiteral("Key%1").arg(i), i);
        }
        pass.Commit();
    }
    const qint64 save = timer.nsecsElapsed() / 1000;
    std::printf("%-34s %9lld bytes %8lld lines: read %7lld us, 1000 look-ups %7lld us fresh, %5lld us settled, "
                "save pass %7lld us, peak +%lld KiB\n",
                name, static_cast<long long>(content.size()), static_cast<long long>(content.count('\n')),
                static_cast<long long>(read), static_cast<long long>(lookups), static_cast<long long>(settledLookups),
                static_cast<long long>(save), static_cast<long long>(PeakKiB() - before));
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Zolvane.ini"));
    const qint64 size = 15 * 1024 * 1024;
    Measure(path, "empty lines (CR LF)", QByteArray("\r\n").repeated(size / 2));
    Measure(path, "empty lines (LF)", QByteArray("\n").repeated(size / 2));
    Measure(path, "lines of one letter", QByteArray("x\r\n").repeated(size / 3));
    Measure(path, "distinct tiny keys", Numbered("K", "=\r\n", size));
    Measure(path, "one key name again and again", QByteArray("k=v\r\n").repeated(size / 5));
    Measure(path, "distinct tiny sections", Numbered("[S", "]\r\n", size));
    Measure(path, "empty sections of one name", QByteArray("[]\r\n").repeated(size / 4));
    Measure(path, "tiny sections of one key", Numbered("[", "]\r\nk=\r\n", size));
    Measure(path, "names beyond ASCII", Numbered("Schlüssel", "=\r\n", size));
    return 0;
}
