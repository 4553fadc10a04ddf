#pragma once

// The main window as the batch window tests drive it: its job list, progress frame and batch log,
// files added through the job list's own dialog, a batch run to its end, and the window put back
// between tests. A test class derives from QObject first and from BatchWindowTest second.

#include "FixtureFiles.h"
#include "JobRow.h"
#include "LanguageStrings.h"
#include "MPEGaudio.h"
#include "UExeBrowser.h"
#include "UMain.h"
#include "UProgress.h"
#include "ZolvaneApp.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// The build's transcoder.
inline QString Transcoder()
{
    return QStringLiteral(ZOLVANE_TRANSCODER_DIR "/Kandrum.exe");
}

// Seconds of a valid MPEG audio file, -1 otherwise.
inline double Mp3Seconds(const QString &path)
{
    TMPEGaudio mp3;
    return mp3.ReadFromFile(QFile::encodeName(path).toStdString()) && mp3.Valid() ? mp3.Duration() : -1.0;
}

// Every message text its own key, so that each row of the batch log shows which message it is.
inline void UseKeysAsTexts()
{
    for (const TLanguageStringKey &key : LanguageStringKeys())
        LanguageStrings.*(key.Text) = QLatin1String(key.Key);
}

class BatchWindowTest
{
protected:
    QTemporaryDir m_cwd;                  // the current folder while the test program runs
    QScopedPointer<QTemporaryDir> m_jobs; // inputs and outputs of the current test

    TMainForm *form() const { return MainForm; }
    TProgressFrame *frame() const { return MainForm->ProgressFrame1; }
    QTreeWidget *list() const { return MainForm->InputListView; }
    QTreeWidget *batchLog() const { return frame()->ListViewInfos; }
    QTreeWidgetItem *row(int i) const { return list()->topLevelItem(i); }
    QString outputOf(int i) const { return row(i)->text(jcOutputPath) + row(i)->text(jcOutputFilename); }
    // The progress frame's hint, which tells how the batch ended.
    QString hint() const { return frame()->SpeedButtonStop->toolTip(); }
    QLineEdit *edKandrum() const { return ExeBrowse->findChild<QLineEdit *>(QStringLiteral("edKandrum")); }

    // Called first in initTestCase, before the windows exist: a current folder of the test's own,
    // away from the sources and the build, and the build's folder of installed programs.
    void startInAFolderOfItsOwn()
    {
        QVERIFY(m_cwd.isValid());
        QDir::setCurrent(m_cwd.path());
        qputenv("ZOLVANE_PROGRAM_FILES", QByteArray(ZOLVANE_BIN_DIR "/programfiles/"));
    }

    // The main window shown at a size that shows every control, every message text its own key.
    void showTheWindow()
    {
        form()->resize(1000, 700);
        form()->show();
        QVERIFY(QTest::qWaitForWindowExposed(form()));
        UseKeysAsTexts();
    }

    // A fresh folder for the test's inputs and outputs, with copies of the files named (below the
    // fixtures folder, or absolute); gives the copies' paths.
    QStringList freshInputs(const QStringList &files)
    {
        m_jobs.reset(new QTemporaryDir);
        QStringList paths;
        for (const QString &file : files) {
            const QString target = m_jobs->filePath(QFileInfo(file).fileName());
            if (!QFile::copy(file.startsWith(QLatin1Char('/')) ? file : Fixture(file), target))
                qWarning("cannot copy %s", qPrintable(file));
            paths << target;
        }
        return paths;
    }

    // The names in a folder, sorted; without one, the test's job folder.
    QStringList folderEntries(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QStringList folderEntries() const { return folderEntries(m_jobs->path()); }

    // File > Add Files, the files chosen in its dialog.
    void addFiles(const QStringList &files)
    {
        TMainForm::OpenDialog1Hook = [files](QWidget *, const QStringList &, int) { return files; };
        form()->Open1->trigger();
        TMainForm::OpenDialog1Hook = nullptr;
    }

    // Starts the batch and waits for its final report.
    void runBatch(int timeoutMs = 60000)
    {
        form()->bbStartProcessClick();
        QTRY_VERIFY_WITH_TIMEOUT(!form()->BatchRunning(), timeoutMs);
    }

    // A shell script named Kandrum.exe in a folder of its own under the test's folder, made the
    // transcoder: `body` runs with $out set to the job's output, which it writes itself.
    QString scriptTranscoder(const QString &folder, const QByteArray &body)
    {
        const QString path = m_jobs->filePath(folder + QStringLiteral("/Kandrum.exe"));
        if (!QDir().mkpath(QFileInfo(path).path()))
            return QString();
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            return QString();
        script.write("#!/bin/sh\n"
                     "while [ $# -gt 0 ]; do [ \"$1\" = -output ] && out=$2; shift; done\n"
                     + body);
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        edKandrum()->setText(path);
        return path;
    }

    // A path in the test's job folder.
    QString job(const QString &name) const { return m_jobs->filePath(name); }

    // Starts the batch with its button and waits for its end, which must be "Done" with no
    // message among `messages` (those the test's message hook gathered).
    void runToTheEnd(const QStringList &messages)
    {
        QTest::mouseClick(form()->bbStartProcess, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form()->BatchRunning(), 60000);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join('|')));
        QCOMPARE(hint(), QStringLiteral("Done"));
    }

    // A transcoder folder of its own in the job folder: a shell script named Kandrum.exe with
    // `body`, which finds the output after "-output" in $out, and every helper file the batch
    // start looks for beside it (links to the build's); the script's path, empty when it cannot
    // be written. The caller makes it the transcoder.
    QString transcoderWithHelpers(const QByteArray &body)
    {
        const QString folder = job(QStringLiteral("transcoder"));
        if (!QDir().mkpath(folder))
            return QString();
        const QDir build(QStringLiteral(ZOLVANE_TRANSCODER_DIR));
        for (const QString &helper : build.entryList(QDir::Files)) {
            if (helper != QLatin1String("Kandrum.exe"))
                QFile::link(build.filePath(helper), folder + QLatin1Char('/') + helper);
        }
        const QString script = folder + QStringLiteral("/Kandrum.exe");
        if (!WriteFile(script, "#!/bin/sh\n"
                               "for a; do [ \"$prev\" = -output ] && out=$a; prev=$a; done\n"
                               + body))
            return QString();
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        return script;
    }

    // The Events texts of the batch log, top to bottom.
    QStringList batchLogTexts() const
    {
        QStringList out;
        for (int i = 0; i < batchLog()->topLevelItemCount(); ++i)
            out << batchLog()->topLevelItem(i)->text(2);
        return out;
    }

    // A batch that still runs stopped and over, and the progress frame closed with Quit.
    void endTheBatch()
    {
        if (form()->BatchRunning())
            frame()->SpeedButtonStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form()->BatchRunning(), 10000);
        if (!frame()->isHidden())
            frame()->SpeedButtonQuit->click();
    }
};
