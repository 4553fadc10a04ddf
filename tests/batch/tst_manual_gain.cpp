// The gain box shows the selected list or mux row's own gain mode, while the user's choice stays
// apart from it: what changes the gain mode for the user (the advanced dialog's manual gain, a
// page switch, a preset) changes the user's choice whichever row the box shows, and every row
// after a list or mux row runs with that choice. The real main window and advanced dialog,
// opened from the menu and clicked as the user does, with a transcoder in front of the build's
// own that writes down the arguments of every job; then the settings file the window leaves at
// exit, read by the next session.

#include "GainChoiceTest.h"
#include "IniFile.h"
#include "JobListActions.h"
#include "JobRow.h"
#include "ToneWav.h"
#include "UAdvanced.h"
#include "UMain.h"
#include "UProgress.h"
#include "WindowSetUp.h"
#include "ZolvaneApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

QString StoredKey(const char *key)
{
    const TIniFile ini(WindowSetUp::SettingsFile());
    return ini.ReadString(QStringLiteral("Zolvane"), QLatin1String(key), QString());
}

template <typename T> T *Advanced(const char *name)
{
    return AdvancedSet->findChild<T *>(QLatin1String(name));
}

QString Joined(const RecordingTranscoder::Argv &argv)
{
    return QString::fromLocal8Bit(argv.join(' '));
}

} // namespace

class TestManualGain : public QObject, public GainChoiceTest
{
    Q_OBJECT

    // Go to... > Advanced Settings; `inside` acts in the dialog while it is shown, and Ok closes it.
    void inAdvancedSettings(const std::function<void()> &inside)
    {
        bool acted = false;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(AdvancedSet->isVisible());
            inside();
            acted = true;
            QTest::mouseClick(Advanced<QPushButton>("btOk"), Qt::LeftButton);
        });
        form()->AdvSettings->trigger();
        QVERIFY(acted);
        QVERIFY(!AdvancedSet->isVisible());
    }

    // A click on the tab of an encoder page.
    void clickPage(QWidget *page)
    {
        QTabBar *tabs = form()->PageControl1->tabBar();
        const int index = form()->PageControl1->indexOf(page);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QCOMPARE(form()->PageControl1->currentWidget(), page);
    }

private slots:
    void initTestCase() { startTheFirstSession(); }

    void init()
    {
        startATest();
        form()->PageControl1->setCurrentWidget(form()->TabSheet6);
        form()->rbWAVOutput->setChecked(true);
    }

    void cleanup()
    {
        endTheBatch();
        form()->ClearList2Click();
        // No manual gain for the next test, and the gain mode off.
        inAdvancedSettings([] {
            auto *manualGain = Advanced<QCheckBox>("chManGain");
            if (manualGain->isChecked())
                ClickBox(manualGain);
        });
        if (gainBox()->isChecked())
            ClickBox(gainBox());
    }

    void cleanupTestCase() { endTheLastSession(); }

    // HybridGain chosen, a mux row selected (the box shows it off): the manual gain ticked in
    // the advanced dialog is the user's choice for every row. The mux row still shows its gain
    // mode off; the WAV row after it shows the gain mode off too, and its job runs with the
    // manual gain alone; the next session starts with the manual gain and without the gain mode.
    void manualGainTickedOnAMuxRowTakesTheGainModeOff()
    {
        chooseGain(QStringLiteral("HybridGain"));
        const QString mux = WriteMuxOfTones(*m_jobs, QStringLiteral("a"), 500);
        QVERIFY(!mux.isEmpty());
        const QString song = m_jobs->filePath(QStringLiteral("song.wav"));
        QVERIFY(WriteToneWavOf(song, 500, 44100, 2));
        addFiles({mux, song});
        QCOMPARE(list()->topLevelItemCount(), 2);
        QVERIFY(row(0)->isSelected());
        QVERIFY(!gainBox()->isChecked());

        inAdvancedSettings([] {
            auto *manualGain = Advanced<QCheckBox>("chManGain");
            QVERIFY(manualGain->isEnabled());
            ClickBox(manualGain);
            QVERIFY(manualGain->isChecked());
        });
        QVERIFY(!gainBox()->isChecked());
        QVERIFY(!row(0)->text(jcCmd).contains(QStringLiteral(" -ota(")));

        ClickJobRow(list(), 1);
        QVERIFY2(!gainBox()->isChecked(), "the manual gain leaves the gain mode off for the other rows");
        QVERIFY(!gainList()->isEnabled());
        const QString shown = row(1)->text(jcCmd);
        QVERIFY2(shown.contains(QStringLiteral(" -g 0db")) && !shown.contains(QStringLiteral(" -ota(")), qPrintable(shown));

        ClickJobRow(list(), 0);
        runToTheEnd(m_messages);
        const QList<Argv> jobs = m_wrapper.StartedJobs();
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(RecordingTranscoder::ArgumentAfter(jobs.at(1), "-input"), song);
        QVERIFY2(jobs.at(1).contains("0db"), qPrintable(Joined(jobs.at(1))));
        QVERIFY2(!jobs.at(1).contains("-ota(") && !jobs.at(1).contains("-hybridgain"), qPrintable(Joined(jobs.at(1))));
        QVERIFY(!gainBox()->isChecked());

        restartSession();
        QCOMPARE(StoredKey("gain_check"), QStringLiteral("0"));
        QCOMPARE(StoredKey("man_gain_check"), QStringLiteral("1"));
        QVERIFY(!gainBox()->isChecked());
        QVERIFY(Advanced<QCheckBox>("chManGain")->isChecked());
        edKandrum()->setText(m_wrapper.Path());
    }

    // The gain mode off and a list row selected (the box shows it on): the manual gain, enabled
    // again by the normalisation and ticked, leaves the list row showing the gain mode it runs
    // with. A mux row selected then (the box shows it off), the advanced dialog unticks the
    // manual gain for the mux input, which brings the gain mode back as the user's choice, from
    // the page's first mode: the mux row still shows it off, the WAV row after it runs with it.
    void manualGainChangesOnlyTheUsersChoiceOnAListOrMuxRow()
    {
        chooseGain(QStringLiteral("PostGain"));
        ClickBox(gainBox());
        QVERIFY(!gainBox()->isChecked());
        const QString mux = WriteMuxOfTones(*m_jobs, QStringLiteral("a"), 500);
        QVERIFY(!mux.isEmpty());
        const QString song = m_jobs->filePath(QStringLiteral("song.wav"));
        QVERIFY(WriteToneWavOf(song, 500, 44100, 2));
        addFiles({mux, song});
        QVERIFY(InsertListFileRow(list(), 0, *m_jobs, QStringLiteral("pair"), {song}));
        QCOMPARE(list()->topLevelItemCount(), 3);
        ClickJobRow(list(), 0);
        QVERIFY(gainBox()->isChecked());

        inAdvancedSettings([] {
            auto *normalize = Advanced<QCheckBox>("chNormalize");
            ClickBox(normalize);
            ClickBox(normalize);
            QVERIFY(!normalize->isChecked());
            auto *manualGain = Advanced<QCheckBox>("chManGain");
            QVERIFY(manualGain->isEnabled());
            ClickBox(manualGain);
            QVERIFY(manualGain->isChecked());
        });
        QVERIFY2(gainBox()->isChecked(), "the list row still shows the gain mode it runs with");
        QVERIFY(row(0)->text(jcCmd).contains(QStringLiteral(" -ota(")));
        ClickJobRow(list(), 2);
        QVERIFY(!gainBox()->isChecked());
        QVERIFY(row(2)->text(jcCmd).contains(QStringLiteral(" -g 0db")));

        ClickJobRow(list(), 1);
        QVERIFY(!gainBox()->isChecked());
        inAdvancedSettings([] { QVERIFY(!Advanced<QCheckBox>("chManGain")->isChecked()); });
        QVERIFY2(!gainBox()->isChecked(), "the mux row still shows the gain mode it runs with");
        ClickJobRow(list(), 2);
        QVERIFY(gainBox()->isChecked());
        QCOMPARE(gainList()->currentText(), QStringLiteral("HybridGain"));

        ClickJobRow(list(), 0);
        runToTheEnd(m_messages);
        const QList<Argv> jobs = m_wrapper.StartedJobs();
        QCOMPARE(jobs.size(), 3);
        QVERIFY2(jobs.at(0).contains("-hybridgain"), qPrintable(Joined(jobs.at(0))));
        QVERIFY2(!jobs.at(1).contains("-ota("), qPrintable(Joined(jobs.at(1))));
        QCOMPARE(RecordingTranscoder::ArgumentAfter(jobs.at(2), "-input"), song);
        QVERIFY2(jobs.at(2).contains("-hybridgain") && !jobs.at(2).contains("0db"), qPrintable(Joined(jobs.at(2))));
        QVERIFY(gainBox()->isChecked());
    }

    void choiceRestartsAtThePagesFirstModeWhateverRowIsShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("mode");
        QTest::newRow("page switch to MP3") << QStringLiteral("page") << QStringLiteral("HybridGain");
        QTest::newRow("WAV preset") << QStringLiteral("N20WAV1") << QStringLiteral("HybridGain");
        QTest::newRow("MP3 preset") << QStringLiteral("Music1") << QStringLiteral("HybridGain");
    }

    // PostGain chosen, a mux row selected (the box shows it off): a page switch or a preset puts
    // the user's gain mode back to the page's first mode, as it does with any other row selected,
    // and the WAV row after the mux row runs with it.
    void choiceRestartsAtThePagesFirstModeWhateverRowIsShown()
    {
        QFETCH(QString, change);
        QFETCH(QString, mode);
        chooseGain(QStringLiteral("PostGain"));
        const QString mux = WriteMuxOfTones(*m_jobs, QStringLiteral("a"), 500);
        QVERIFY(!mux.isEmpty());
        const QString song = m_jobs->filePath(QStringLiteral("song.wav"));
        QVERIFY(WriteToneWavOf(song, 500, 44100, 2));
        addFiles({mux, song});
        QVERIFY(row(0)->isSelected());
        QVERIFY(!gainBox()->isChecked());

        if (change == QLatin1String("page")) {
            clickPage(form()->TabSheet4);
        } else {
            auto *preset = form()->findChild<QAction *>(change);
            QVERIFY(preset);
            preset->trigger();
        }
        QVERIFY(!gainBox()->isChecked());
        ClickJobRow(list(), 1);
        QVERIFY(gainBox()->isChecked());
        QCOMPARE(gainList()->currentText(), mode);

        ClickJobRow(list(), 0);
        runToTheEnd(m_messages);
        const QList<Argv> jobs = m_wrapper.StartedJobs();
        QCOMPARE(jobs.size(), 2);
        QVERIFY2(!jobs.at(0).contains("-ota("), qPrintable(Joined(jobs.at(0))));
        QVERIFY2(jobs.at(1).contains("-hybridgain") && !jobs.at(1).contains("-G"), qPrintable(Joined(jobs.at(1))));
        QCOMPARE(gainList()->currentText(), mode);
    }
};

QTEST_MAIN(TestManualGain)
#include "tst_manual_gain.moc"
