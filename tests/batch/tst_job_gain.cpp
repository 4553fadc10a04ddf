// The gain mode that a list or mux row's job runs with belongs to that job alone, as the delay
// that a row's name carries belongs to its row: the real main window, clicked as the user does,
// with a transcoder in front of the build's own that writes down the arguments of every job;
// then the box, and the settings file the window leaves at exit, read by the next session.

#include "GainChoiceTest.h"
#include "IniFile.h"
#include "JobListActions.h"
#include "JobRow.h"
#include "ToneWav.h"
#include "UMain.h"
#include "UProgress.h"
#include "WindowSetUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

bool HasArgument(const RecordingTranscoder::Argv &argv, const char *argument)
{
    return argv.contains(QByteArray(argument));
}

} // namespace

class TestJobGain : public QObject, public GainChoiceTest
{
    Q_OBJECT

private slots:
    void initTestCase() { startTheFirstSession(); }

    void init()
    {
        startATest();
        if (gainBox()->isChecked())
            ClickBox(gainBox());
        QVERIFY(!gainBox()->isChecked());
    }

    void cleanup()
    {
        endTheBatch();
        form()->ClearList2Click();
        form()->rbMP3Ch2->setChecked(true);
    }

    void cleanupTestCase() { endTheLastSession(); }

    // Rows [a.mux, song.wav, other.wav] with HybridGain ticked. Selected before the start, the
    // mux row shows the gain mode off, the WAV rows show it on. The mux job runs without the gain
    // mode; the two after it with it. The box shows the user's choice all through the batch and
    // after it, and the next session starts with it.
    void aMuxRowsGainIsItsJobsAlone()
    {
        form()->PageControl1->setCurrentWidget(form()->TabSheet6);
        form()->rbWAVOutput->setChecked(true);
        chooseGain(QStringLiteral("HybridGain"));

        const QString mux = WriteMuxOfTones(*m_jobs, QStringLiteral("a"), 500);
        QVERIFY(!mux.isEmpty());
        const QString song = m_jobs->filePath(QStringLiteral("song.wav"));
        const QString other = m_jobs->filePath(QStringLiteral("other.wav"));
        QVERIFY(WriteToneWavOf(song, 500, 44100, 2));
        QVERIFY(WriteToneWavOf(other, 500, 44100, 2));
        addFiles({mux, song, other});
        QCOMPARE(list()->topLevelItemCount(), 3);
        QCOMPARE(row(0)->text(jcFilename), QStringLiteral("a.mux"));

        // Each row shows the gain its job runs with, and builds the command it runs.
        QVERIFY(row(0)->isSelected());
        QVERIFY(!gainBox()->isChecked());
        QVERIFY(!row(0)->text(jcCmd).contains(QStringLiteral(" -ota(")));
        ClickJobRow(list(), 1);
        QVERIFY(gainBox()->isChecked());
        QCOMPARE(gainList()->currentText(), QStringLiteral("HybridGain"));
        QVERIFY2(row(1)->text(jcCmd).contains(QStringLiteral(" -ota( -hybridgain )")), qPrintable(row(1)->text(jcCmd)));
        ClickJobRow(list(), 0);
        QVERIFY(!gainBox()->isChecked());

        // The box as the batch shows it: at every change, and at every row of its log.
        QStringList boxDuringBatch;
        QObject guard;
        connect(gainBox(), &QCheckBox::toggled, &guard, [&](bool on) {
            if (form()->BatchRunning())
                boxDuringBatch << (on ? QStringLiteral("on") : QStringLiteral("off"));
        });
        connect(batchLog()->model(), &QAbstractItemModel::rowsInserted, &guard, [&] {
            boxDuringBatch << (gainBox()->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
        });
        runToTheEnd(m_messages);
        QVERIFY(!boxDuringBatch.isEmpty());
        QVERIFY2(!boxDuringBatch.contains(QStringLiteral("off")), qPrintable(boxDuringBatch.join(' ')));

        const QList<Argv> jobs = m_wrapper.StartedJobs();
        QCOMPARE(jobs.size(), 3);
        QCOMPARE(RecordingTranscoder::ArgumentAfter(jobs.at(0), "-input"), mux);
        QVERIFY(!HasArgument(jobs.at(0), "-ota("));
        QCOMPARE(RecordingTranscoder::ArgumentAfter(jobs.at(1), "-input"), song);
        QCOMPARE(RecordingTranscoder::ArgumentAfter(jobs.at(2), "-input"), other);
        for (int i = 1; i < 3; ++i) {
            QVERIFY(HasArgument(jobs.at(i), "-ota("));
            QVERIFY(HasArgument(jobs.at(i), "-hybridgain"));
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY2(QFileInfo(outputOf(i)).size() > 44, qPrintable(outputOf(i)));

        // After the batch, and after Quit (which selects the last row).
        QVERIFY(gainBox()->isChecked());
        QVERIFY(gainList()->isEnabled());
        QCOMPARE(gainList()->currentText(), QStringLiteral("HybridGain"));
        frame()->SpeedButtonQuit->click();
        QVERIFY(gainBox()->isChecked());
        QCOMPARE(gainList()->currentText(), QStringLiteral("HybridGain"));

        // The mux row selected at exit still leaves the user's choice in the settings file.
        ClickJobRow(list(), 0);
        QVERIFY(!gainBox()->isChecked());
        restartSession();
        const TIniFile ini(WindowSetUp::SettingsFile());
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("gain_check"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("gain"), QString()), QStringLiteral("HybridGain"));
        QVERIFY(gainBox()->isChecked());
        QCOMPARE(gainList()->currentText(), QStringLiteral("HybridGain"));
    }

    // A list row's job runs with the gain mode while the user leaves it off; the rows after it
    // run without, and the box stays off.
    void aListRowsGainIsItsJobsAlone()
    {
        form()->PageControl1->setCurrentWidget(form()->TabSheet6);
        form()->rbWAVOutput->setChecked(true);
        const QString song = m_jobs->filePath(QStringLiteral("song.wav"));
        const QString other = m_jobs->filePath(QStringLiteral("other.wav"));
        QVERIFY(WriteToneWavOf(song, 500, 44100, 2));
        QVERIFY(WriteToneWavOf(other, 500, 44100, 2));
        addFiles({song, other});
        QCOMPARE(list()->topLevelItemCount(), 2);
        // A row for the list file itself, as other windows make them, first in the list.
        QVERIFY(InsertListFileRow(list(), 0, *m_jobs, QStringLiteral("pair"), {song}));
        const QString listFile = m_jobs->filePath(QStringLiteral("pair.lst"));

        ClickJobRow(list(), 0);
        QVERIFY(gainBox()->isChecked());
        ClickJobRow(list(), 1);
        QVERIFY(!gainBox()->isChecked());

        QStringList toggles;
        QObject guard;
        connect(gainBox(), &QCheckBox::toggled, &guard, [&](bool on) { toggles << (on ? "on" : "off"); });
        QTest::mouseClick(form()->bbStartProcess, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form()->BatchRunning(), 60000);
        QVERIFY2(toggles.isEmpty(), qPrintable(toggles.join(' ')));

        const QList<Argv> jobs = m_wrapper.StartedJobs();
        QCOMPARE(jobs.size(), 3);
        QCOMPARE(RecordingTranscoder::ArgumentAfter(jobs.at(0), "-input"), listFile);
        QVERIFY(HasArgument(jobs.at(0), "-ota("));
        for (int i = 1; i < 3; ++i)
            QVERIFY(!HasArgument(jobs.at(i), "-ota("));
        QVERIFY(!gainBox()->isChecked());
        QCOMPARE(list()->topLevelItemCount(), 3);
    }

    // The 5.1 MP3 encoder applies no gain mode: its job is told as running, and the user's
    // PreGain stays in the box and in the settings file.
    void aSurroundMp3JobLeavesTheGainChoice()
    {
        form()->PageControl1->setCurrentWidget(form()->TabSheet4);
        form()->rbMP3Ch6->setChecked(true);
        chooseGain(QStringLiteral("PreGain"));
        addFiles(freshInputs({"tools/six.ac3"}));
        QCOMPARE(list()->topLevelItemCount(), 1);
        QVERIFY(gainBox()->isChecked());

        QStringList toggles;
        QStringList logRows;
        QObject guard;
        connect(gainBox(), &QCheckBox::toggled, &guard, [&](bool on) { toggles << (on ? "on" : "off"); });
        connect(batchLog()->model(), &QAbstractItemModel::rowsInserted, &guard,
                [&](const QModelIndex &, int first, int last) {
                    for (int i = first; i <= last; ++i)
                        logRows << batchLog()->topLevelItem(i)->text(2);
                });
        runToTheEnd(m_messages);
        QVERIFY2(logRows.contains(QStringLiteral("TranscodingRunning")), qPrintable(logRows.join('|')));
        QVERIFY2(!logRows.contains(QStringLiteral("PreGainProcess")), qPrintable(logRows.join('|')));
        QVERIFY2(toggles.isEmpty(), qPrintable(toggles.join(' ')));
        QVERIFY(gainBox()->isChecked());
        QCOMPARE(gainList()->currentText(), QStringLiteral("PreGain"));

        restartSession();
        const TIniFile ini(WindowSetUp::SettingsFile());
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("gain_check"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("gain"), QString()), QStringLiteral("PreGain"));
        QVERIFY(gainBox()->isChecked());
    }

    // The delay a row's name carries is shown for that row, but is no choice of the user's: the
    // program's exit with that row selected stores none, and the next session runs a row
    // without a delay in its name without one.
    void aNamesDelayStaysWithItsRow()
    {
        form()->PageControl1->setCurrentWidget(form()->TabSheet6);
        form()->rbWAVOutput->setChecked(true);
        const QString named = m_jobs->filePath(QStringLiteral("c DELAY 500ms.wav"));
        QVERIFY(WriteToneWavOf(named, 500, 44100, 2));
        addFiles({named});
        QVERIFY(row(0)->isSelected());
        QVERIFY(form()->chOTADelay->isChecked());
        QCOMPARE(form()->edOTADelay->text(), QStringLiteral("500"));

        restartSession();
        const TIniFile ini(WindowSetUp::SettingsFile());
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("delay_check"), QString()), QStringLiteral("0"));
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("delay"), QString()), QStringLiteral("0"));
        QVERIFY(!form()->chOTADelay->isChecked());

        edKandrum()->setText(m_wrapper.Path());
        const QString plain = m_jobs->filePath(QStringLiteral("b.wav"));
        QVERIFY(WriteToneWavOf(plain, 500, 44100, 2));
        addFiles({plain});
        QVERIFY(!form()->chOTADelay->isChecked());
        QTest::mouseClick(form()->bbStartProcess, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!form()->BatchRunning(), 60000);
        const QList<Argv> jobs = m_wrapper.StartedJobs();
        QCOMPARE(jobs.size(), 1);
        QVERIFY(!HasArgument(jobs.at(0), "-d"));
    }
};

QTEST_MAIN(TestJobGain)
#include "tst_job_gain.moc"
