// What a job may cost the program, through the real main window and real stand-in transcoders: a
// job that prints millions of progress lines leaves the program's memory as it found it, and
// nothing a job or the splitter started outlives them, while a browser that a link opened runs
// on.

#include "BatchWindow.h"
#include "DosCommand.h"
#include "ProcessMemory.h"
#include "ProcessState.h"
#include "UAbout.h"
#include "UKaparto.h"
#include "UMain.h"
#include "UProgress.h"

#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <csignal>

namespace {

// The processes whose numbers files of a folder hold, by the files' name pattern.
QList<pid_t> PidsIn(const QString &folder, const QString &pattern)
{
    QList<pid_t> pids;
    for (const QString &name : QDir(folder).entryList({pattern}, QDir::Files, QDir::Name))
        pids << PidInFile(QDir(folder).filePath(name));
    return pids;
}

// What a job of the stand-ins starts before it prints its progress: a helper in a session of its
// own (as setsid starts it) and a daemon that left its parent behind (forked twice, the middle
// one gone), their numbers in files beside the output.
const QByteArray LeaveHelpers = "dir=$(dirname \"$out\")\n"
                                "setsid sleep 300 > /dev/null 2>&1 &\n"
                                "echo $! > \"$dir/helper.$$\"\n"
                                "( setsid sh -c 'sleep 300 > /dev/null 2>&1 & echo $! > \"$1\"' sh \"$dir/daemon.$$\" & )\n"
                                "while [ ! -s \"$dir/daemon.$$\" ]; do sleep 0.01; done\n"
                                "echo '[00:00:00:10] 1 %'\n";

} // namespace

class TestJobBounds : public QObject, public BatchWindowTest
{
    Q_OBJECT

    QTemporaryDir m_browser; // the stand-in desktop opener, and the browsers it started
    TKillAtEnd m_browsers;   // ended when the test is over

    QString browserRecords() const { return m_browser.filePath(QStringLiteral("records")); }
    QList<pid_t> browsers() const { return PidsIn(browserRecords(), QStringLiteral("browser.*")); }

    // Nothing of a job runs any more, and nothing is left a zombie here.
    void jobLeftNothing(const QString &folder)
    {
        const QList<pid_t> left = PidsIn(folder, QStringLiteral("helper.*")) + PidsIn(folder, QStringLiteral("daemon.*"));
        m_browsers.Pids << left;
        QVERIFY(!left.isEmpty());
        for (pid_t pid : left)
            QVERIFY2(StateOf(pid) == TProcessState::Gone, qPrintable(QString::number(pid)));
    }
    void browsersRun()
    {
        QCOMPARE(browsers().size(), 4);
        for (pid_t pid : browsers())
            QVERIFY2(StateOf(pid) == TProcessState::Running, qPrintable(QString::number(pid)));
    }
    void noZombie()
    {
        QTRY_VERIFY2_WITH_TIMEOUT(OwnZombies().isEmpty(), qPrintable(QString::number(OwnZombies().value(0))), 20000);
    }

    // A stand-in transcoder that leaves helpers, then ends or waits to be stopped.
    void helperLeavingTranscoder(bool waits)
    {
        QVERIFY(!scriptTranscoder(waits ? QStringLiteral("waits") : QStringLiteral("ends"),
                                  LeaveHelpers + "printf done > \"$out\"\n" + (waits ? "sleep 300\n" : ""))
                     .isEmpty());
    }

    // The splitter dialog with a stand-in splitter that leaves helpers in `folder`, then ends or
    // waits; Split is pressed, in Fix mode (no break points asked for).
    void splitWithHelpers(const QString &folder, bool waits)
    {
        const QString splitter = QDir(folder).filePath(QStringLiteral("Kaparto.exe"));
        QFile script(splitter);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nout='" + QDir(folder).filePath(QStringLiteral("split.out")).toLocal8Bit() + "'\n"
                     + LeaveHelpers + "echo 'Done'\n" + (waits ? "sleep 300\n" : ""));
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        ExeBrowse->findChild<QLineEdit *>(QStringLiteral("edKaparto"))->setText(splitter);
        KapartoForm->findChild<QLineEdit *>(QStringLiteral("edInput"))->setText(Fixture(QStringLiteral("tools/stereo8k.wav")));
        KapartoForm->findChild<QLineEdit *>(QStringLiteral("edOutput"))->setText(QDir(folder).filePath(QStringLiteral("piece_")));
        KapartoForm->findChild<QRadioButton *>(QStringLiteral("rbFix"))->click();
        // (Split is enabled once an input was picked in the dialog's file dialog.)
        KapartoForm->btSplitClick();
    }

private slots:
    void initTestCase()
    {
        // A desktop opener of the test's own comes first in the path: the "browser" it starts
        // leaves it at once, once in the opener's session and once in a session of its own.
        QVERIFY(m_browser.isValid());
        QVERIFY(QDir().mkpath(browserRecords()));
        QFile opener(m_browser.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\n"
                     "records='" + browserRecords().toLocal8Bit() + "'\n"
                     "sleep 300 > /dev/null 2>&1 &\n"
                     "echo $! > \"$records/part.$$\" && mv \"$records/part.$$\" \"$records/browser.$$.1\"\n"
                     "setsid sleep 300 > /dev/null 2>&1 &\n"
                     "echo $! > \"$records/part.$$\" && mv \"$records/part.$$\" \"$records/browser.$$.2\"\n");
        opener.close();
        QVERIFY(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
        qputenv("PATH", m_browser.path().toLocal8Bit() + ':' + qgetenv("PATH"));

        startInAFolderOfItsOwn();
        InitZolvaneProcess();
        CreateZolvaneWindows();
        QVERIFY(MainForm && ExeBrowse);
        TMainForm::MessageHook = [](QWidget *, const QString &text, bool) { qWarning("message: %s", qPrintable(text)); };
        UseKeysAsTexts();
        // MP3 in stereo, which needs no encoder file beside a stand-in transcoder.
        form()->PageControl1->setCurrentWidget(form()->TabSheet4);
        form()->rbMP3Ch2->setChecked(true);
    }

    void cleanup() { endTheBatch(); form()->ClearList2Click(); }

    void cleanupTestCase()
    {
        // The browsers end when the user closes them: they are reaped then, none left a zombie.
        m_browsers.Pids << browsers();
        for (pid_t pid : browsers())
            ::kill(pid, SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(m_browsers.Pids.begin(), m_browsers.Pids.end(),
                                             [](pid_t pid) { return StateOf(pid) == TProcessState::Gone; }),
                                 20000);
        noZombie();
    }

    // A long job of a chatty transcoder: four million short progress lines. The window shows
    // them as they come, and the program holds no more memory for them while the job runs, nor
    // after it; the runner keeps only the newest lines.
    void millionsOfProgressLinesLeaveTheMemoryFlat()
    {
        addFiles(freshInputs({QStringLiteral("tools/stereo8k.wav")}));
        QVERIFY(!scriptTranscoder(QStringLiteral("chatty"),
                                  "awk 'BEGIN { for (i = 1; i <= 4000000; i++)"
                                  " printf \"[00:00:%02d:00] %d %%\\n\", i % 60, i % 100 }'\n"
                                  "printf done > \"$out\"\n")
                     .isEmpty());
        const long rssBefore = StatusKiB("VmRSS");
        QVERIFY(rssBefore > 0);
        const bool peakReset = ResetPeakMemory();
        long rssMost = rssBefore;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] {
            rssMost = qMax(rssMost, StatusKiB("VmRSS"));
            // Far past the bound: end the batch rather than the machine.
            if (rssMost - rssBefore > 2 * 1024 * 1024 && form()->BatchRunning())
                frame()->SpeedButtonStop->click();
        });
        sampler.start(50);
        runBatch(300000);
        sampler.stop();
        if (peakReset)
            rssMost = qMax(rssMost, StatusKiB("VmHWM"));
        const long rssAfter = StatusKiB("VmRSS");
        QCOMPARE(hint(), QStringLiteral("Done"));
        qInfo("memory above the start: %ld KiB at most while the job ran, %ld KiB after the batch",
              rssMost - rssBefore, rssAfter - rssBefore);
        QVERIFY2(rssMost - rssBefore < 20 * 1024, qPrintable(QStringLiteral("%1 KiB more while the job ran").arg(rssMost - rssBefore)));
        QVERIFY2(rssAfter - rssBefore < 20 * 1024, qPrintable(QStringLiteral("%1 KiB more after the batch").arg(rssAfter - rssBefore)));
        // The newest lines are kept, the last one last.
        const QList<QByteArray> &lines = form()->DosCommand1->Lines();
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.size() <= MaxKeptLines);
        QCOMPARE(lines.last(), QByteArray("[00:00:40:00] 0 %"));
        frame()->SpeedButtonQuit->click();
    }

    // A job's helper in a session of its own and its daemon are gone when the job ends, and when
    // it is stopped, before the batch goes on. A browser that a link opened meanwhile (from the
    // About box, from Help) runs on, though its opener's exit left it to this program, and
    // nothing stays a zombie here.
    void whatAJobStartedEndsWithIt()
    {
        addFiles(freshInputs({QStringLiteral("tools/stereo8k.wav")}));
        helperLeavingTranscoder(false);
        runBatch();
        QCOMPARE(hint(), QStringLiteral("Done"));
        jobLeftNothing(m_jobs->path());
        noZombie();
        frame()->SpeedButtonQuit->click();

        // Links open the browser; its opener exits at once and leaves it here.
        About->Label5Click();
        form()->ForumLink1Click();
        QTRY_COMPARE_WITH_TIMEOUT(browsers().size(), 4, 20000);
        for (pid_t pid : browsers())
            QTRY_COMPARE_WITH_TIMEOUT(ParentOf(pid), getpid(), 20000);
        browsersRun();
        noZombie();

        form()->ClearList2Click();
        addFiles(freshInputs({QStringLiteral("tools/stereo8k.wav")}));
        helperLeavingTranscoder(true);
        form()->bbStartProcessClick();
        QTRY_VERIFY_WITH_TIMEOUT(PidsIn(m_jobs->path(), QStringLiteral("daemon.*")).size() == 1, 20000);
        QVERIFY(form()->BatchRunning());
        frame()->SpeedButtonStop->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form()->BatchRunning(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!form()->DosCommand1->IsRunning(), 20000);
        // The stopped job's end is waited for in the background; its helpers go with it.
        QTRY_VERIFY_WITH_TIMEOUT(StateOf(PidsIn(m_jobs->path(), QStringLiteral("helper.*")).value(0)) == TProcessState::Gone, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(StateOf(PidsIn(m_jobs->path(), QStringLiteral("daemon.*")).value(0)) == TProcessState::Gone, 20000);
        jobLeftNothing(m_jobs->path());
        browsersRun();
        noZombie();
    }

    // The splitter's run follows the same rules: what it started is gone when it ends.
    void whatTheSplitterStartedEndsWithIt()
    {
        QTemporaryDir folder;
        splitWithHelpers(folder.path(), false);
        // Ended by itself, and its run is over: the end status is told as the child ends, the
        // clean-up of what it started follows before the run is over.
        QTRY_VERIFY_WITH_TIMEOUT(KapartoForm->DosCommand()->EndStatus() == 8 && !KapartoForm->DosCommand()->IsRunning(), 20000);
        jobLeftNothing(folder.path());
        browsersRun();
        noZombie();
    }

    // At exit, a job and a split that still run are ended with everything they started; the
    // browser runs on.
    void exitEndsWhatTheRunsStarted()
    {
        QTemporaryDir splitFolder;
        splitWithHelpers(splitFolder.path(), true);
        addFiles(freshInputs({QStringLiteral("tools/stereo8k.wav")}));
        helperLeavingTranscoder(true);
        form()->bbStartProcessClick();
        QTRY_VERIFY_WITH_TIMEOUT(PidsIn(m_jobs->path(), QStringLiteral("daemon.*")).size() == 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(PidsIn(splitFolder.path(), QStringLiteral("daemon.*")).size() == 1, 20000);
        QVERIFY(form()->BatchRunning() && KapartoForm->DosCommand()->IsRunning());

        DestroyZolvaneWindows();
        jobLeftNothing(m_jobs->path());
        jobLeftNothing(splitFolder.path());
        browsersRun();
        noZombie();

        // A new session for what follows.
        CreateZolvaneWindows();
        QVERIFY(MainForm);
        form()->PageControl1->setCurrentWidget(form()->TabSheet4);
        form()->rbMP3Ch2->setChecked(true);
    }
};

QTEST_MAIN(TestJobBounds)
#include "tst_job_bounds.moc"
