#pragma once

// The main window as the gain-choice tests drive it: a transcoder in front of the build's own that
// writes down the arguments of every job, the gain box and its list set as the user sets them,
// and sessions that end as the program's exit ends them, the next one starting with the settings
// file the last one left. A test class derives from QObject first and from GainChoiceTest second.

#include "BatchWindow.h"
#include "JobListActions.h"
#include "RecordingTranscoder.h"
#include "UMain.h"
#include "UProgress.h"
#include "WindowSetUp.h"
#include "ZolvaneApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

class GainChoiceTest : public BatchWindowTest
{
protected:
    using Argv = RecordingTranscoder::Argv;

    RecordingTranscoder m_wrapper; // the recording transcoder and its records
    QStringList m_messages;        // every message the main window showed

    QCheckBox *gainBox() const { return form()->chOTAMode; }
    QComboBox *gainList() const { return form()->cbOTAMode; }

    // The gain mode ticked by the user on the named mode.
    void chooseGain(const QString &mode)
    {
        if (!gainBox()->isChecked())
            ClickBox(gainBox());
        QVERIFY(gainBox()->isChecked());
        QVERIFY(gainList()->isEnabled());
        const int item = gainList()->findText(mode);
        QVERIFY(item >= 0);
        gainList()->setCurrentIndex(item);
        emit gainList()->activated(item);
        QCOMPARE(gainList()->currentText(), mode);
    }

    // Called in initTestCase: the first session, with the build's transcoder in the settings file
    // and the recording one made.
    void startTheFirstSession()
    {
        startInAFolderOfItsOwn();
        QVERIFY(m_wrapper.Create());
        TMainForm::MessageHook = [this](QWidget *, const QString &text, bool) { m_messages << text; };
        QVERIFY(WindowSetUp::CreateWindowsWithTheBuildsTranscoder());
        showTheWindow();
    }

    // Called in init: no message yet, the recording transcoder the transcoder with no records,
    // no shutdown after the batch, and a fresh job folder.
    void startATest()
    {
        m_messages.clear();
        QVERIFY(m_wrapper.Clear());
        edKandrum()->setText(m_wrapper.Path());
        frame()->chShutdown->setChecked(false);
        m_jobs.reset(new QTemporaryDir);
    }

    // The session ends as the program's exit ends it, and the next one starts with the settings
    // file it left.
    void restartSession()
    {
        endTheBatch();
        DestroyZolvaneWindows();
        WindowSetUp::CreateWindowsFromTheSettingsFile();
        showTheWindow();
    }

    // Called in cleanupTestCase.
    void endTheLastSession()
    {
        TMainForm::MessageHook = nullptr;
        WindowSetUp::DestroyWindowsAndSettings();
    }
};
