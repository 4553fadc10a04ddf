#pragma once

// A transcoder in front of the build's own for the batch window tests: it writes down the
// arguments of every job it is started for, waits while a ".hold" file stands beside the job's
// input (so that the user can act while a batch runs), then runs the build's transcoder with the
// same arguments.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

class RecordingTranscoder
{
public:
    // The arguments one job was started with, the program first, as the transcoder received them.
    using Argv = QList<QByteArray>;

    // Writes the script; false when it cannot be written.
    bool Create()
    {
        if (!m_folder.isValid() || !QDir().mkpath(records()))
            return false;
        QFile script(Path());
        if (!script.open(QIODevice::WriteOnly))
            return false;
        script.write("#!/bin/sh\n"
                     "records='" + records().toLocal8Bit() + "'\n"
                     "printf '%s\\0' \"$0\" \"$@\" > \"$records/part.$$\"\n"
                     "mv \"$records/part.$$\" \"$records/job-$(date +%s%N)\"\n"
                     "input=; previous=\n"
                     "for a in \"$@\"; do [ \"$previous\" = -input ] && input=$a; previous=$a; done\n"
                     "while [ -e \"$input.hold\" ]; do sleep 0.05; done\n"
                     "exec '" ZOLVANE_TRANSCODER_DIR "/Kandrum.exe' \"$@\"\n");
        script.close();
        return script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The script, named as the program wants its transcoder named.
    QString Path() const { return m_folder.filePath(QStringLiteral("Kandrum.exe")); }

    // Forgets the jobs written down so far.
    bool Clear()
    {
        QDir(records()).removeRecursively();
        return QDir().mkpath(records());
    }

    // The jobs the transcoder was started for so far, in the order they started.
    QList<Argv> StartedJobs() const
    {
        QList<Argv> jobs;
        const QDir dir(records());
        for (const QString &name : dir.entryList({QStringLiteral("job-*")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QByteArray content = f.readAll();
            if (content.endsWith('\0'))
                content.chop(1);
            jobs << content.split('\0');
        }
        return jobs;
    }

    // The value that follows `option` among a job's arguments.
    static QString ArgumentAfter(const Argv &argv, const char *option)
    {
        const qsizetype i = argv.indexOf(QByteArray(option));
        return i >= 0 && i + 1 < argv.size() ? QString::fromLocal8Bit(argv.at(i + 1)) : QString();
    }

private:
    QString records() const { return m_folder.filePath(QStringLiteral("records")); }

    QTemporaryDir m_folder;
};
