// What a job may cost the program, through the real main window and real stand-in transcoders: a
// job that prints millions of progress lines leaves the program's memory as it found it.

#include "BatchWindow.h"
#include "DosCommand.h"
#include "ProcessMemory.h"
#include "UMain.h"
#include "UProgress.h"

#include <QTimer>
#include <QtTest>

class TestJobBounds : public QObject, public BatchWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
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
};

QTEST_MAIN(TestJobBounds)
#include "tst_job_bounds.moc"
