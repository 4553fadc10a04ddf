// The extra MP3 options dialog, the list-file writer, the mux-file wizard and the splitter
// dialog on the real windows, with the real settings file, job list and splitter program.
#include "ULanguage.h"
#include "DialogSupport.h"
#include "IniFile.h"
#include "JobRow.h"
#include "LanguageStrings.h"
#include "SideToolSupport.h"
#include "UExeBrowser.h"
#include "UFileLstWriter.h"
#include "UKDmuxFile.h"
#include "UKaparto.h"
#include "ULame.h"
#include "UMain.h"
#include "UMainGlobals.h"
#include "DosCommand.h"
#include "ZolvaneApp.h"
#include "ModalAnswer.h"

#include <QtTest>
#include <QtWidgets>

using namespace SideTools;

namespace {

// Joins a fixture's relative path to the fixtures folder named at build time by
// ZOLVANE_FIXTURES_DIR. The folder and the slash are joined as literals when the code is compiled,
// so "tools/short.mp3" becomes that folder followed by "/tools/short.mp3".
QString Fixture(const QString &relative)
{
    return QStringLiteral(ZOLVANE_FIXTURES_DIR "/") + relative;
}

// Returns an empty array when the file cannot be opened. A missing file therefore compares like an
// empty one, and byte comparisons fail with a readable difference instead of crashing.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds a child widget by its object name. qFatal stops the whole run with the missing name rather
// than returning null, so a renamed control is reported at once instead of crashing in whichever
// test touches it first.
template <typename T> T *In(QWidget *window, const char *name)
{
    T *w = window->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// One recorded call to the file-dialog hook. Tests use it to check which kind of dialog was asked
// for, its filter text and the filter index it was opened with.
struct DialogCall {
    FileDialogKind kind;
    QString name;
    QString filter;
    int filterIndex;
};

} // namespace

class TestSideTools : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Every file-dialog request made since the last init(), in call order. Tests read first() for
    // the opening dialog and last() for the most recent one.
    QList<DialogCall> m_dialogs;
    // The hook takes answers from the front of this list. Once the list is used up it also answers
    // with an empty list, so an unqueued dialog behaves as cancelled.
    QList<QStringList> m_answers; // the file dialogs' answers, in order; empty = cancel
    // Each message given to MessageHook, as its text plus the error flag. True marks an error and
    // false an information message, which the "missing channels" check relies on.
    QList<QPair<QString, bool>> m_messages;
    // Texts the command runner reports through its hook. A successful splitter run is expected to
    // leave this empty.
    QStringList m_runnerMessages;

    // The command-line column of the first job row. It returns an empty string when there are no
    // rows, so contains() checks fail instead of dereferencing a null item.
    QString cmd() const
    {
        QTreeWidgetItem *row = MainForm->InputListView->topLevelItem(0);
        return row ? row->text(jcCmd) : QString();
    }
    int rows() const { return MainForm->InputListView->topLevelItemCount(); }
    // Resets both durations together with the rows. Later tests compare TotalDuration with the sum
    // of RowSeconds over the rows, so a leftover total from an earlier test would break that
    // comparison.
    void clearRows()
    {
        MainForm->InputListView->clear();
        MainForm->ListDuration = 0;
        MainForm->TotalDuration = 0;
    }
    // Removes the target first because QFile::copy refuses to overwrite an existing file, and
    // several tests reuse the same names inside the one temporary folder.
    QString copy(const QString &fixture, const QString &name)
    {
        const QString target = m_dir.filePath(name);
        QFile::remove(target);
        if (!QFile::copy(Fixture(fixture), target))
            qFatal("cannot copy %s", qPrintable(fixture));
        return target;
    }
    // The settings file the application itself reads and writes. Tests delete it, create it or put
    // a folder in its place to steer the saving code.
    static QString settings() { return SettingsFilePath(); }
    // An empty folder of its own under the test's folder, with a trailing slash.
    QString freshFolder(const QString &name)
    {
        // Removing first matters because data rows and later tests reuse folder names inside the
        // same temporary directory. Without it, pieces or mux files from an earlier run would
        // still be present.
        QDir(m_dir.filePath(name)).removeRecursively();
        if (!QDir().mkpath(m_dir.filePath(name)))
            qFatal("cannot make %s", qPrintable(name));
        return m_dir.filePath(name) + QLatin1Char('/');
    }
    // Six real mono WAV files in the wizard's channel edits.
    void fillChannels(const QString &folder)
    {
        // Each edit's name doubles as its file name, so "edLF" gets folder + "edLF.wav". All six
        // files are copies of the same mono fixture.
        for (const char *name : {"edLF", "edCenter", "edFR", "edLS", "edRS", "edLFE"}) {
            const QString path = folder + QLatin1String(name) + QStringLiteral(".wav");
            QFile::remove(path);
            if (!QFile::copy(Fixture(QStringLiteral("audio/wav_ffmpeg_8k_mono_list.wav")), path))
                qFatal("cannot copy a channel file");
            In<QLineEdit>(KDMuxFileWizard, name)->setText(path);
        }
    }
    // Points the executable-browser edit at the built splitter and selects split mode. Each
    // splitter test then starts in split mode, whatever an earlier test left selected.
    void useRealSplitter()
    {
        const QString splitter = QStringLiteral(ZOLVANE_TRANSCODER_DIR "/Kaparto.exe");
        QVERIFY2(QFileInfo::exists(splitter), qPrintable(splitter));
        In<QLineEdit>(ExeBrowse, "edKaparto")->setText(splitter);
        In<QRadioButton>(KapartoForm, "rbSplit")->click();
    }
    // The short MP3 copied to `input`, the splitter dialog shown, and the copy chosen as its input
    // through the file dialog.
    [[nodiscard]] bool chooseShortMp3InSplitter(const QString &input)
    {
        // Reports failure through its return value, and [[nodiscard]] makes callers check it. The
        // answer is queued before the Input button is clicked, so the hook hands this path to the
        // dialog that click opens.
        if (!QFile::copy(Fixture(QStringLiteral("tools/short.mp3")), input))
            return false;
        KapartoForm->show();
        m_answers << QStringList{input};
        In<QPushButton>(KapartoForm, "btInput")->click();
        return true;
    }
    // Writes straight into rows 1 and 2 of the first column. This bypasses the cell editor's key
    // filter, so refused text such as "-1" or "abc" can be placed there as if pasted.
    void setBreakPoints(const QString &first, const QString &second)
    {
        auto *grid = In<QTableWidget>(KapartoForm, "StringGrid");
        grid->item(1, 0)->setText(first);
        grid->item(2, 0)->setText(second);
    }

private slots:
    // The settings file is removed before the windows are created so they start from defaults. The
    // order of steps matters: first the process, then the windows, then the English texts that
    // message comparisons depend on, and last the hooks that replace modal dialogs with
    // recordings.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile::remove(settings());
        InitZolvaneProcess();
        CreateZolvaneWindows();
        QVERIFY(MainForm && OthersLame && FileListWriter && KDMuxFileWizard && KapartoForm);
        // The English texts, which every start applies first.
        QVERIFY(LoadLanguage(QStringLiteral(":/builtin-lang/English.ini")));
        // Records the call and answers with the next queued list of paths. An empty list stands
        // for a cancelled dialog.
        FileDialogHook = [this](QWidget *, FileDialogKind kind, const QString &name, const QString &filter, int index,
                                const QString &) {
            m_dialogs << DialogCall{kind, name, filter, index};
            return m_answers.isEmpty() ? QStringList() : m_answers.takeFirst();
        };
        MessageHook = [this](QWidget *, const QString &text, bool error) { m_messages << qMakePair(text, error); };
        // The main form's own messages are swallowed. Only the side tools' messages are recorded
        // in m_messages.
        TMainForm::MessageHook = [](QWidget *, const QString &, bool) {};
        TDosCommand::SetMessageHook([this](const QString &, const QString &text) { m_runnerMessages << text; });
    }

    // The hooks are cleared before the windows are destroyed. No call made during teardown can
    // then reach lambdas that capture this test object.
    void cleanupTestCase()
    {
        FileDialogHook = nullptr;
        MessageHook = nullptr;
        TMainForm::MessageHook = nullptr;
        TDosCommand::SetMessageHook(nullptr);
        DestroyZolvaneWindows();
    }

    // Runs before every test function and before every data row. Each test therefore sees only its
    // own dialog calls, messages and queued answers.
    void init()
    {
        m_dialogs.clear();
        m_answers.clear();
        m_messages.clear();
        m_runnerMessages.clear();
    }

    // ---- Extra MP3 options ------------------------------------------------------------------

    void lameSwitchesReachTheMp3Block()
    {
        // Builds a single selected AC3 row whose output is an MP3 and opens TabSheet4. KDCmdl then
        // builds that row's command line, which must already hold a " -lame(" block before any
        // option is ticked.
        clearRows();
        auto *row = new QTreeWidgetItem(MainForm->InputListView);
        row->setText(jcInputPath, QStringLiteral("/music/"));
        row->setText(jcFilename, QStringLiteral("film.AC3"));
        row->setText(jcOutputPath, QStringLiteral("/music/"));
        row->setText(jcOutputFilename, QStringLiteral("film.mp3"));
        row->setSelected(true);
        MainForm->PageControl1->setCurrentWidget(MainForm->TabSheet4);
        MainForm->KDCmdl();
        QVERIFY2(cmd().contains(QLatin1String(" -lame(")), qPrintable(cmd()));

        // A check-box name paired with the switch text that ticking it should add to the command
        // line.
        struct Case {
            const char *box;
            QString switchText;
        };
        auto *sampleFreq = In<QComboBox>(OthersLame, "cbFilterSampleFreq");
        auto *lowpass = In<QLineEdit>(OthersLame, "edFilterLowpass");
        auto *athType = In<QSpinBox>(OthersLame, "SpEdtATHtype");
        // The value controls start disabled, and the sample-frequency list starts on "44.1". This
        // is why the cases below expect "--resample 44.1" and "--lowpass 44.1".
        QVERIFY(!sampleFreq->isEnabled() && !lowpass->isEnabled() && !athType->isEnabled());
        QCOMPARE(sampleFreq->currentText(), QStringLiteral("44.1"));

        // Each box is ticked on its own and then unticked again, so every switch is checked in
        // isolation. The leading blank keeps " -p" from matching inside a longer option.
        const Case cases[] = {
            {"chStreamsForceByte", QStringLiteral(" -x")},
            {"chStreamsErrorProtec", QStringLiteral(" -p")},
            {"chATHturndown", QStringLiteral(" --noath")},
            {"chATHignorePSY", QStringLiteral(" --athshort")},
            {"chATHignorePSYcompletely", QStringLiteral(" --athonly")},
            {"chATHdifferent", QStringLiteral(" -Y")},
            {"chFilterLowpass", QStringLiteral(" --lowpass 44.1")},
            {"chFilterSampleFreq", QStringLiteral(" --resample 44.1")},
            {"chATHtype", QStringLiteral(" --athtype 0")},
        };
        for (const Case &c : cases) {
            auto *box = In<QCheckBox>(OthersLame, c.box);
            QVERIFY2(!cmd().contains(c.switchText), c.box);
            box->setChecked(true); // the handler rebuilds the command line
            QVERIFY2(cmd().contains(c.switchText), qPrintable(QString::fromLatin1(c.box) + QLatin1Char(' ') + cmd()));
            box->setChecked(false);
            QVERIFY2(!cmd().contains(c.switchText), c.box);
        }

        // The boxes enable their controls, and the controls' values reach the block.
        In<QCheckBox>(OthersLame, "chFilterSampleFreq")->setChecked(true);
        QVERIFY(sampleFreq->isEnabled() && In<QLabel>(OthersLame, "lbFilterSampleFreq")->isEnabled());
        // setCurrentIndex does not emit activated, which Qt reserves for user choices. The signal
        // is therefore emitted by hand so the handler rebuilds the line. Index 0 is "8", so the
        // block must read " --resample 8".
        sampleFreq->setCurrentIndex(0);
        emit sampleFreq->activated(0);
        QVERIFY2(cmd().contains(QLatin1String(" --resample 8")), qPrintable(cmd()));
        In<QCheckBox>(OthersLame, "chATHtype")->setChecked(true);
        QVERIFY(athType->isEnabled());
        // setValue emits valueChanged, and the rebuilt line is expected to carry " --athtype 3".
        athType->setValue(3);
        QVERIFY2(cmd().contains(QLatin1String(" --athtype 3")), qPrintable(cmd()));
        In<QCheckBox>(OthersLame, "chFilterLowpass")->setChecked(true);
        lowpass->setFocus();
        lowpass->clear();
        // Typing "1a6.5.k" keystroke by keystroke goes through the edit's filter. The "a", the
        // second "." and the "k" are dropped, leaving "16.5".
        QTest::keyClicks(lowpass, QStringLiteral("1a6.5.k"));
        QCOMPARE(lowpass->text(), QStringLiteral("16.5")); // letters and a second point are refused
        QVERIFY2(cmd().contains(QLatin1String(" --lowpass 16.5")), qPrintable(cmd()));
        for (const char *name : {"chFilterSampleFreq", "chATHtype", "chFilterLowpass"})
            In<QCheckBox>(OthersLame, name)->setChecked(false);
        QVERIFY(!sampleFreq->isEnabled() && !athType->isEnabled() && !lowpass->isEnabled());
        // Returns the controls to the values the earlier checks started from, so a later test sees
        // the same defaults.
        sampleFreq->setCurrentIndex(7);
        lowpass->setText(QStringLiteral("44.1"));
        athType->setValue(0);
    }

    // Ticking one of the two boxes unticks the other. After turndown, then completely, only
    // completely is ticked. Ticking turndown again unticks completely, so unticking turndown
    // leaves both clear.
    void athTurnDownAndIgnorePsyCompletelyExcludeEachOther()
    {
        auto *turndown = In<QCheckBox>(OthersLame, "chATHturndown");
        auto *completely = In<QCheckBox>(OthersLame, "chATHignorePSYcompletely");
        turndown->setChecked(true);
        completely->setChecked(true);
        QVERIFY(!turndown->isChecked());
        turndown->setChecked(true);
        QVERIFY(!completely->isChecked());
        turndown->setChecked(false);
        QVERIFY(!turndown->isChecked() && !completely->isChecked());
    }

    // With no settings file present, accepting the dialog must not create one. The file is then
    // created by hand with one section, so the second accept has somewhere to write the MP3 keys.
    void lameKeysPersistOnlyWithASettingsFile()
    {
        QFile::remove(settings());
        auto *forceByte = In<QCheckBox>(OthersLame, "chStreamsForceByte");
        forceByte->setChecked(true);
        OthersLame->done(QDialog::Accepted);
        QVERIFY(!QFileInfo::exists(settings())); // nothing written without the file
        forceByte->setChecked(false);

        {
            QFile f(settings());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A minimal settings file with CRLF line ends. Only its existence matters here, not
            // the key it holds.
            f.write("[Zolvane]\r\nLanguage=English\r\n");
        }
        In<QCheckBox>(OthersLame, "chFilterSampleFreq")->setChecked(true);
        In<QComboBox>(OthersLame, "cbFilterSampleFreq")->setCurrentIndex(3);
        In<QLineEdit>(OthersLame, "edFilterLowpass")->setText(QStringLiteral("18.5"));
        In<QCheckBox>(OthersLame, "chATHtype")->setChecked(true);
        In<QSpinBox>(OthersLame, "SpEdtATHtype")->setValue(4);
        In<QCheckBox>(OthersLame, "chATHdifferent")->setChecked(true);
        // Forcebyte was unticked at the start of this step, so its stored value is expected to be
        // "0". Sample frequency index 3 and ATH type 4 are stored as numbers.
        OthersLame->done(QDialog::Accepted);

        TIniFile ini(settings());
        const QString mp3 = QStringLiteral("MP3");
        const QStringList expectedOrder = {"samplefreq_check", "samplefreq", "lowpass_check", "lowpass", "forcebyte",
                                           "errorprotec", "turndown", "ignorePSY", "ignorePSYcomp", "athdiff",
                                           "athtype_check", "athtype"};
        // ReadSection returns keys in file order. The test therefore fixes all twelve MP3 keys in
        // exactly this sequence, each box's value written after its check key.
        QCOMPARE(ini.ReadSection(mp3), expectedOrder);
        QCOMPARE(ini.ReadString(mp3, QStringLiteral("samplefreq_check"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(mp3, QStringLiteral("samplefreq"), QString()), QStringLiteral("3"));
        QCOMPARE(ini.ReadString(mp3, QStringLiteral("lowpass"), QString()), QStringLiteral("18.5"));
        QCOMPARE(ini.ReadString(mp3, QStringLiteral("forcebyte"), QString()), QStringLiteral("0"));
        QCOMPARE(ini.ReadString(mp3, QStringLiteral("athdiff"), QString()), QStringLiteral("1"));
        QCOMPARE(ini.ReadString(mp3, QStringLiteral("athtype"), QString()), QStringLiteral("4"));

        // Loading: 0 unticks, 1 ticks, another value leaves the box; index 0 selects "8".
        ini.WriteInteger(mp3, QStringLiteral("samplefreq"), 0);
        // These values are planted to test loading. Samplefreq_check 0 must untick the box.
        // Athdiff 7 is neither 0 nor 1, so it must leave that box ticked as it was set above.
        // Errorprotec 1 must tick its box.
        ini.WriteInteger(mp3, QStringLiteral("samplefreq_check"), 0);
        ini.WriteInteger(mp3, QStringLiteral("athdiff"), 7);
        ini.WriteInteger(mp3, QStringLiteral("errorprotec"), 1);
        ini.WriteString(mp3, QStringLiteral("lowpass"), QStringLiteral("12"));
        ini.WriteString(mp3, QStringLiteral("athtype"), QStringLiteral("2"));
        // FormShow reloads the MP3 keys from the settings file into the controls, running each
        // box's handler on the way.
        OthersLame->FormShow();
        QVERIFY(!In<QCheckBox>(OthersLame, "chFilterSampleFreq")->isChecked());
        QVERIFY(!In<QComboBox>(OthersLame, "cbFilterSampleFreq")->isEnabled()); // its handler ran
        QCOMPARE(In<QComboBox>(OthersLame, "cbFilterSampleFreq")->currentText(), QStringLiteral("8"));
        QVERIFY(In<QCheckBox>(OthersLame, "chATHdifferent")->isChecked());
        QVERIFY(In<QCheckBox>(OthersLame, "chStreamsErrorProtec")->isChecked());
        QCOMPARE(In<QLineEdit>(OthersLame, "edFilterLowpass")->text(), QStringLiteral("12"));
        QCOMPARE(In<QSpinBox>(OthersLame, "SpEdtATHtype")->value(), 2);

        // Unticks the boxes this test left ticked and removes the file, so later tests see neither
        // the options nor the file.
        for (const char *name : {"chATHtype", "chATHdifferent", "chStreamsErrorProtec"})
            In<QCheckBox>(OthersLame, name)->setChecked(false);
        QFile::remove(settings());
    }

    // Closing the dialog when its options cannot be stored says so with the file's path.
    void lameOptionsThatCannotBeStoredAreTold()
    {
        // A directory at the settings path makes the file exist but impossible to replace. The
        // write made on accept must then fail and report it.
        QFile::remove(settings());
        // A folder in the file's place: there is a settings file, and it cannot be replaced.
        QVERIFY(QDir().mkdir(settings()));
        In<QCheckBox>(OthersLame, "chStreamsForceByte")->setChecked(true);
        OthersLame->done(QDialog::Accepted);
        In<QCheckBox>(OthersLame, "chStreamsForceByte")->setChecked(false);
        // The folder is removed before the assertions, so a failing check cannot leave it behind
        // for later tests.
        QVERIFY(QDir().rmdir(settings()));
        QCOMPARE(m_messages.size(), 1);
        // The message carries the error flag. Its text starts with the English "Unable to write to
        // " followed by the settings path.
        QVERIFY(m_messages.first().second);
        QVERIFY2(m_messages.first().first.startsWith(QStringLiteral("Unable to write to ") + settings()),
                 qPrintable(m_messages.first().first));
    }

    // ---- List-file writer -------------------------------------------------------------------

    void listFileIsWrittenByteForByteAndLoaded()
    {
        // Three fixtures of different formats are copied into the temporary folder, so the list
        // holds real files the loader can measure.
        clearRows();
        const QString a = copy(QStringLiteral("audio/ac3_44k_stereo_96k.ac3"), QStringLiteral("one.ac3"));
        const QString b = copy(QStringLiteral("audio/mp3_cbr128_stereo.mp3"), QStringLiteral("two.mp3"));
        const QString c = copy(QStringLiteral("audio/wav_sox_8k_stereo_s16.wav"), QStringLiteral("three.wav"));
        auto *list = In<QListWidget>(FileListWriter, "FileList");
        list->clear();
        FileListWriter->show();

        // One Add dialog answers with all three paths at once, and each becomes one list entry.
        // Its filter uses the "description|patterns" form the hook receives.
        m_answers << QStringList{a, b, c};
        FileListWriter->btLstAddClick();
        QCOMPARE(m_dialogs.first().filter, QStringLiteral("All Files supported (*.*)|*.ac3;*.ogg;*.mpa;*.mp2;*.mp3;*.wav"));
        QCOMPARE(list->count(), 3);
        // List entries are stored with surrounding double quotes, exactly as they are written to
        // the file.
        QCOMPARE(list->item(0)->text(), QLatin1Char('"') + a + QLatin1Char('"'));

        const QString target = m_dir.filePath(QStringLiteral("set.lst"));
        m_answers << QStringList{m_dir.filePath(QStringLiteral("set"))}; // the default extension follows
        In<QCheckBox>(FileListWriter, "chkLst")->setChecked(true);
        // The Start button is disabled here so the test can see loading the list turn it back on.
        MainForm->bbStartProcess->setEnabled(false);
        FileListWriter->btLstSaveClick();
        // Save asks for a dialog that confirms overwriting. Its filter is the translated LST label
        // followed by " (*.lst)|*.lst".
        QCOMPARE(m_dialogs.last().kind, FileDialogKind::SaveConfirmOverwrite);
        QCOMPARE(m_dialogs.last().filter, LanguageStrings.OpenDialog_LST + QStringLiteral(" (*.lst)|*.lst"));
        // Each path is quoted and ended with CRLF in the local 8-bit encoding. An extra CRLF
        // closes the file, so three entries give four line ends.
        const QByteArray expected = '"' + a.toLocal8Bit() + "\"\r\n\"" + b.toLocal8Bit() + "\"\r\n\"" + c.toLocal8Bit()
                                    + "\"\r\n\r\n";
        QCOMPARE(ReadAll(target), expected);
        QCOMPARE(In<QLineEdit>(FileListWriter, "Edit1")->text(), target);
        QCOMPARE(rows(), 3); // loaded by Save, as the box is ticked
        QVERIFY(MainForm->bbStartProcess->isEnabled());
        // The total must equal the sum of the three rows' seconds. The 1e-6 tolerance allows for
        // floating-point summing.
        const double sum = TMainForm::RowSeconds(MainForm->InputListView->topLevelItem(0))
                           + TMainForm::RowSeconds(MainForm->InputListView->topLevelItem(1))
                           + TMainForm::RowSeconds(MainForm->InputListView->topLevelItem(2));
        QVERIFY(qAbs(MainForm->TotalDuration - sum) < 1e-6);

        // Ok does not load the list Save has just loaded, and the total is not counted twice.
        FileListWriter->btOkClick();
        // Rows and total are unchanged after Ok, which shows the list was neither appended again
        // nor counted twice.
        QCOMPARE(rows(), 3);
        QVERIFY(qAbs(MainForm->TotalDuration - sum) < 1e-6);
        QVERIFY(!FileListWriter->isVisible());
        // Unticking the load box keeps it from reaching later tests, which expect saving alone not
        // to load rows.
        In<QCheckBox>(FileListWriter, "chkLst")->setChecked(false);
    }

    // Ok with a list not yet saved: a cancelled name or a write that fails leaves the writer open
    // with its list, so nothing composed is lost; a good name then saves and loads it.
    void listOkKeepsTheListWhenNothingWasSaved_data()
    {
        // Two ways for Ok to fail to save: the name dialog is cancelled, or the chosen path cannot
        // be written.
        QTest::addColumn<QString>("how"); // "cancel" or "fail"
        QTest::newRow("name cancelled") << "cancel";
        QTest::newRow("write fails") << "fail";
    }
    void listOkKeepsTheListWhenNothingWasSaved()
    {
        QFETCH(QString, how);
        clearRows();
        // A separate folder per data row. Both rows create a file named "file" inside it.
        const QString folder = freshFolder(QStringLiteral("ok_") + how);
        const QString a = copy(QStringLiteral("audio/ogg_22k_mono.ogg"), QStringLiteral("kept.ogg"));
        auto *list = In<QListWidget>(FileListWriter, "FileList");
        list->clear();
        FileListWriter->show();
        m_answers << QStringList{a};
        In<QPushButton>(FileListWriter, "btLstAdd")->click();
        QCOMPARE(list->count(), 1);

        // A file is in the way of the folder, so nothing can be written below it.
        const QString blocked = folder + QStringLiteral("file");
        // Opening for writing creates an empty regular file, and the temporary QFile closes it
        // again. Any path below it, such as "file/x.lst", then has a file where its parent folder
        // should be.
        QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
        // An empty answer cancels the name dialog. Otherwise the answer is a path under the
        // blocking file.
        m_answers << (how == QLatin1String("cancel") ? QStringList() : QStringList{blocked + QStringLiteral("/x.lst")});
        In<QPushButton>(FileListWriter, "btOk")->click();
        QVERIFY(FileListWriter->isVisible());
        QCOMPARE(list->count(), 1);
        // No rows were loaded because nothing was saved. The list keeps its one entry and the
        // writer stays visible.
        QCOMPARE(rows(), 0);
        // Only the failed write reports LSTSavingWarning. A cancelled name dialog is silent.
        if (how == QLatin1String("fail")) {
            QCOMPARE(m_messages.size(), 1);
            QCOMPARE(m_messages.first().first, LanguageStrings.LSTSavingWarning);
        } else {
            QVERIFY(m_messages.isEmpty());
        }

        // The second Ok, given a writable name, saves, hides the writer and loads the one entry as
        // a row. The load box is unticked at this point.
        const QString target = folder + QStringLiteral("good.lst");
        m_answers << QStringList{target};
        In<QPushButton>(FileListWriter, "btOk")->click();
        QVERIFY(!FileListWriter->isVisible());
        QCOMPARE(ReadAll(target), '"' + a.toLocal8Bit() + "\"\r\n\r\n");
        QCOMPARE(rows(), 1);
    }

    // Nothing has been saved in this showing, so Ok first asks for a name and writes second.lst,
    // then loads it.
    void listOkSavesTheListOfItsOwnShowing()
    {
        clearRows();
        const QString a = copy(QStringLiteral("audio/ogg_22k_mono.ogg"), QStringLiteral("four.ogg"));
        auto *list = In<QListWidget>(FileListWriter, "FileList");
        list->clear();
        FileListWriter->show();
        m_answers << QStringList{a};
        FileListWriter->btLstAddClick();
        const QString target = m_dir.filePath(QStringLiteral("second.lst"));
        m_answers << QStringList{target};
        FileListWriter->btOkClick(); // nothing saved in this showing: Save runs first
        QCOMPARE(ReadAll(target), '"' + a.toLocal8Bit() + "\"\r\n\r\n");
        QCOMPARE(rows(), 1);
        // The job row's filename column holds the bare file name, without the quotes or the
        // folder.
        QCOMPARE(MainForm->InputListView->topLevelItem(0)->text(jcFilename), QStringLiteral("four.ogg"));

        // An empty list is never written and Ok with nothing saved loads nothing.
        clearRows();
        list->clear();
        FileListWriter->show();
        // Clearing the record here means the isEmpty check sees only what this Ok call did. An
        // empty list must open no dialog.
        m_dialogs.clear();
        FileListWriter->btOkClick();
        QVERIFY(m_dialogs.isEmpty());
        QCOMPARE(rows(), 0);

        // A write that fails keeps the former path and says so.
        list->clear();
        FileListWriter->show();
        // An entry added directly; the path it names does not have to exist for saving.
        list->addItem(QStringLiteral("\"/x.wav\""));
        // The folder in this path does not exist, so the write must fail.
        m_answers << QStringList{m_dir.filePath(QStringLiteral("no/such/folder/x.lst"))};
        FileListWriter->btLstSaveClick();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().second);
        QCOMPARE(m_messages.first().first, LanguageStrings.LSTSavingWarning);
        // After the failed write, Edit1 still shows second.lst, the path the earlier Ok saved.
        QCOMPARE(In<QLineEdit>(FileListWriter, "Edit1")->text(), target);
        FileListWriter->hide();
    }

    void listEditingKeepsASensibleSelection()
    {
        // Fills the list with three quoted entries and joins their texts with commas, for compact
        // comparisons.
        auto *list = In<QListWidget>(FileListWriter, "FileList");
        auto fill = [&] {
            list->clear();
            list->addItems({"\"a\"", "\"b\"", "\"c\""});
        };
        auto texts = [&] {
            QStringList t;
            for (int i = 0; i < list->count(); ++i)
                t << list->item(i)->text();
            return t.join(QLatin1Char(','));
        };
        fill();
        // Deleting the last entry moves the current row onto the new last entry, 1. Deleting at 0
        // stays at 0. Deleting the only remaining entry leaves no current row, -1.
        list->setCurrentRow(2);
        FileListWriter->btLstDeleteClick();
        QCOMPARE(texts(), QStringLiteral("\"a\",\"b\""));
        QCOMPARE(list->currentRow(), 1);
        list->setCurrentRow(0);
        FileListWriter->btLstDeleteClick();
        QCOMPARE(list->currentRow(), 0);
        FileListWriter->btLstDeleteClick();
        QCOMPARE(list->count(), 0);
        QCOMPARE(list->currentRow(), -1);

        fill();
        list->setCurrentRow(0);
        // Up on the first row and Down on the last row leave the order unchanged.
        FileListWriter->btLstUpClick();
        QCOMPARE(texts(), QStringLiteral("\"a\",\"b\",\"c\""));
        list->setCurrentRow(2);
        FileListWriter->btLstDownClick();
        QCOMPARE(texts(), QStringLiteral("\"a\",\"b\",\"c\""));
        // From row 2, Up swaps entries so the order becomes a,c,b and the moved entry stays
        // current at row 1. Then Down from row 0 swaps "a" past "c", giving c,a,b with current row
        // 1.
        FileListWriter->btLstUpClick();
        QCOMPARE(texts(), QStringLiteral("\"a\",\"c\",\"b\""));
        QCOMPARE(list->currentRow(), 1);
        list->setCurrentRow(0);
        FileListWriter->btLstDownClick();
        QCOMPARE(texts(), QStringLiteral("\"c\",\"a\",\"b\""));
        QCOMPARE(list->currentRow(), 1);
        list->clear();
    }

    // ---- Mux-file wizard --------------------------------------------------------------------

    void muxFileListsTheChannelsInTheFormatsOrder_data()
    {
        // Each output format paired with the channel order the mux file is expected to list. AC3
        // and VORBIS put centre second and LFE last. AAC and WAV place FR before C, with LFE
        // fourth.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("order");
        QTest::newRow("AAC") << "AAC" << "FL,FR,C,LFE,SL,SR";
        QTest::newRow("AC3") << "AC3" << "FL,C,FR,SL,SR,LFE";
        QTest::newRow("VORBIS") << "VORBIS" << "FL,C,FR,SL,SR,LFE";
        QTest::newRow("WAV") << "WAV" << "FL,FR,C,LFE,SL,SR";
    }

    void muxFileListsTheChannelsInTheFormatsOrder()
    {
        QFETCH(QString, format);
        QFETCH(QString, order);
        const QString mono = Fixture(QStringLiteral("audio/wav_ffmpeg_8k_mono_list.wav"));
        // Maps channel labels to file names in the temporary folder. The same mono fixture is
        // copied under each name.
        const QMap<QString, QString> files = {{"FL", "FL.wav"}, {"FR", "FR.wav"}, {"C", "C.wav"},
                                              {"LFE", "LFE.wav"}, {"SL", "SL.wav"}, {"SR", "SR.wav"}};
        QMap<QString, QString> paths;
        for (auto it = files.begin(); it != files.end(); ++it)
            paths[it.key()] = copy(QStringLiteral("audio/wav_ffmpeg_8k_mono_list.wav"), it.value());
        Q_UNUSED(mono);
        auto *w = KDMuxFileWizard;
        // Pick each channel by its button.
        const QList<QPair<const char *, QString>> buttons = {{"btnLF", "FL"}, {"btnCenter", "C"}, {"btnFR", "FR"},
                                                             {"btnLFE", "LFE"}, {"btnSL", "SL"}, {"btnRS", "SR"}};
        for (const auto &b : buttons) {
            m_answers << QStringList{paths[b.second]};
            In<QPushButton>(w, b.first)->click();
        }
        // The channel dialogs open with a WAV-only filter.
        QCOMPARE(m_dialogs.first().filter, QStringLiteral("WAV Files (*.wav)|*.wav"));
        // The SL button fills the edit named edLS. The check shows which edit that button writes
        // to.
        QCOMPARE(In<QLineEdit>(w, "edLS")->text(), paths["SL"]);

        // Selecting the output format decides the channel order in the written file.
        In<QComboBox>(w, "cbOutputFormat")->setCurrentText(format);
        const QString target = m_dir.filePath(QStringLiteral("five_") + format);
        // The name is given without an extension, and the wizard is expected to add ".mux" to the
        // edit.
        m_answers << QStringList{target};
        In<QPushButton>(w, "btnSave")->click();
        QCOMPARE(m_dialogs.last().filter, QStringLiteral("MUX Files (*.mux)|*.mux"));
        QCOMPARE(In<QLineEdit>(w, "edSave")->text(), target + QStringLiteral(".mux"));

        clearRows();
        // Ticking CheckBox1 makes Ok load the written mux file as one row. Disabling Start lets
        // the test see that load turn it back on.
        In<QCheckBox>(w, "CheckBox1")->setChecked(true);
        MainForm->bbStartProcess->setEnabled(false);
        w->show();
        In<QPushButton>(w, "btnOk")->click();
        QByteArray expected;
        // Builds the expected bytes from the data row's order. For AC3 that means the quoted FL,
        // C, FR, SL, SR and LFE paths, each ended with CRLF. Unlike the list file, no extra line
        // end follows.
        for (const QString &channel : order.split(QLatin1Char(',')))
            expected += '"' + paths[channel].toLocal8Bit() + "\"\r\n";
        QCOMPARE(ReadAll(target + QStringLiteral(".mux")), expected);
        QCOMPARE(rows(), 1);
        QVERIFY(MainForm->bbStartProcess->isEnabled());
        const double seconds = TMainForm::RowSeconds(MainForm->InputListView->topLevelItem(0));
        QVERIFY(seconds > 0);
        QVERIFY(qAbs(MainForm->TotalDuration - seconds) < 1e-6); // counted once
        QVERIFY(!w->isVisible());
        // Unticked again so later wizard tests do not load rows unasked.
        In<QCheckBox>(w, "CheckBox1")->setChecked(false);
    }

    // Clears all seven edits and then fills only five channels. Save must refuse with an
    // information message, not an error, and open no dialog.
    void muxSaveAsNeedsAllChannelsAndAppendsTheExtension()
    {
        auto *w = KDMuxFileWizard;
        for (const char *name : {"edLF", "edCenter", "edFR", "edLS", "edRS", "edLFE", "edSave"})
            In<QLineEdit>(w, name)->clear();
        for (const char *name : {"edLF", "edCenter", "edFR", "edLS", "edRS"})
            In<QLineEdit>(w, name)->setText(QStringLiteral("/a/") + QLatin1String(name) + QStringLiteral(".wav"));
        w->btnSaveClick();
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages.first(), qMakePair(QStringLiteral("Some Channels Files are missing."), false));
        QVERIFY(m_dialogs.isEmpty());

        In<QLineEdit>(w, "edLFE")->setText(QStringLiteral("/a/lfe.wav"));
        // ".mux" is appended to a name without it, and only then.
        const QString target = m_dir.filePath(QStringLiteral("again.mux"));
        m_answers << QStringList{target};
        w->btnSaveClick();
        QCOMPARE(In<QLineEdit>(w, "edSave")->text(), target);
        m_answers << QStringList{m_dir.filePath(QStringLiteral("again.v2"))};
        w->btnSaveClick();
        QCOMPARE(In<QLineEdit>(w, "edSave")->text(), m_dir.filePath(QStringLiteral("again.v2.mux")));
        // An empty answer cancels the dialog, and the edit keeps its previous name.
        m_answers << QStringList();
        w->btnSaveClick(); // cancelled: the name stays
        QCOMPARE(In<QLineEdit>(w, "edSave")->text(), m_dir.filePath(QStringLiteral("again.v2.mux")));

        // Ok without a name reports the missing name and keeps the wizard open.
        m_messages.clear();
        // With edSave empty, Ok must report an error and leave the wizard visible.
        In<QLineEdit>(w, "edSave")->clear();
        w->show();
        w->btnOkClick();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().second);
        QVERIFY(w->isVisible());
        w->hide();
    }

    // ---- Splitter ---------------------------------------------------------------------------

    void splitterCommandLine_data()
    {
        // Pure command-line cases. The type follows the lower-cased extension, with anything
        // unknown becoming wav. An empty splitter path gives a bare "Kaparto.exe". An empty input
        // gives the short "( \"\" \"\" )" form. Blank cells are left out, commas become points and
        // blanks are trimmed. Fix mode has no split block.
        QTest::addColumn<QString>("splitter");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("ac3 with two points")
            << "/t/Kaparto.exe" << "D:\\a\\film.ac3" << "D:\\a\\film_" << true << QStringList{"0", "600"}
            << QByteArray("\"/t/Kaparto.exe\" -core( -input \"D:\\a\\film.ac3\" -prefix \"D:\\a\\film_\" -type ac3 )"
                          " -split( 0 600 )");
        QTest::newRow("no splitter path") << "" << "/a/x.MP3" << "/a/x_" << true << QStringList{"12.5", ""}
                                          << QByteArray("\"Kaparto.exe\" -core( -input \"/a/x.MP3\" -prefix \"/a/x_\""
                                                        " -type mp3 ) -split( 12.5 )");
        QTest::newRow("empty input") << "/t/K" << "" << "/a/x_" << true << QStringList{"0", "5"}
                                     << QByteArray("\"/t/K\"( \"\" \"\" ) -split( 0 5 )");
        QTest::newRow("both cells empty") << "/t/K" << "/a/x.ogg" << "/a/x_" << true << QStringList{"", ""}
                                          << QByteArray("\"/t/K\" -core( -input \"/a/x.ogg\" -prefix \"/a/x_\" -type ogg )"
                                                        " -split( )");
        QTest::newRow("other extension is wav") << "/t/K" << "/a/x.mpa" << "/a/x_" << true << QStringList{"1"}
                                                << QByteArray("\"/t/K\" -core( -input \"/a/x.mpa\" -prefix \"/a/x_\""
                                                              " -type wav ) -split( 1 )");
        QTest::newRow("fix mode has no split block")
            << "/t/K" << "/a/x.aac" << "/a/x_" << false << QStringList{"0", "5"}
            << QByteArray("\"/t/K\" -core( -input \"/a/x.aac\" -prefix \"/a/x_\" -type aac )");
        QTest::newRow("decimal comma written with a point")
            << "/t/K" << "/a/x.mp3" << "/a/x_" << true << QStringList{"3,5", " 12,25 "}
            << QByteArray("\"/t/K\" -core( -input \"/a/x.mp3\" -prefix \"/a/x_\" -type mp3 ) -split( 3.5 12.25 )");
        QTest::newRow("mp2") << "/t/K" << "/a/x.mp2" << "/a/x_" << true << QStringList{}
                             << QByteArray("\"/t/K\" -core( -input \"/a/x.mp2\" -prefix \"/a/x_\" -type mp2 ) -split( )");
    }

    void splitterCommandLine()
    {
        QFETCH(QString, splitter);
        QFETCH(QString, input);
        QFETCH(QString, prefix);
        QFETCH(bool, split);
        QFETCH(QStringList, points);
        QFETCH(QByteArray, expected);
        // SplitterCommandLine is called directly, without any window.
        QCOMPARE(SplitterCommandLine(splitter, input, prefix, split, points), expected);
    }

    void splitterDialogProbesAndSplitsThroughTheRealSplitter()
    {
        // Uses the built splitter. Before any input the Split button is disabled and the first
        // break-point cell reads "0".
        const QString splitter = QStringLiteral(ZOLVANE_TRANSCODER_DIR "/Kaparto.exe");
        QVERIFY2(QFileInfo::exists(splitter), qPrintable(splitter));
        In<QLineEdit>(ExeBrowse, "edKaparto")->setText(splitter);
        auto *f = KapartoForm;
        QVERIFY(!In<QPushButton>(f, "btSplit")->isEnabled());
        QCOMPARE(In<QTableWidget>(f, "StringGrid")->item(1, 0)->text(), QStringLiteral("0"));

        // A 5-channel AC-3 shows 6 channels; the prefix is proposed beside the input.
        const QString input = copy(QStringLiteral("audio/ac3_48k_5ch1_384k.ac3"), QStringLiteral("film.ac3"));
        m_answers << QStringList{input};
        In<QPushButton>(f, "btInput")->click();
        // The input dialog for this first choice is expected to be opened with filter index 6.
        QCOMPARE(m_dialogs.last().filterIndex, 6);
        // The proposed prefix is the input's folder and base name plus "_", so film.ac3 gives
        // film_.
        QCOMPARE(In<QLineEdit>(f, "edOutput")->text(), m_dir.filePath(QStringLiteral("film_")));
        QCOMPARE(In<QLabel>(f, "ChanVal")->text(), QStringLiteral("6"));
        QCOMPARE(In<QLabel>(f, "BitrateVal")->text(), QStringLiteral("384 kbps"));
        QCOMPARE(In<QLabel>(f, "SampleVal")->text(), QStringLiteral("48000 hz"));
        QVERIFY(In<QPushButton>(f, "btSplit")->isEnabled());
        // Choosing the input already builds the command line, holding the default single point "
        // -split( 0 )".
        QVERIFY(QString::fromLocal8Bit(KapartoCmdLine).contains(QLatin1String(" -type ac3 ) -split( 0 )")));

        // An input its reader refuses leaves the labels as they were.
        const QString bogus = m_dir.filePath(QStringLiteral("bogus.ac3"));
        {
            // A 300-byte file of 'x' under an .ac3 name. Its reader refuses it, and the labels
            // must keep their previous values.
            QFile b(bogus);
            QVERIFY(b.open(QIODevice::WriteOnly));
            b.write(QByteArray(300, 'x'));
        }
        f->AudioFileInfo(bogus);
        QCOMPARE(In<QLabel>(f, "ChanVal")->text(), QStringLiteral("6"));

        // A PCM input cut at two break points by the real splitter.
        const QString wav = copy(QStringLiteral("audio/wav_sox_8k_stereo_s16.wav"), QStringLiteral("talk.wav"));
        m_answers << QStringList{wav};
        In<QPushButton>(f, "btInput")->click();
        QCOMPARE(In<QLabel>(f, "SampleVal")->text(), QStringLiteral("8000 hz"));
        // 8000 samples a second times 2 channels times 16 bits is 256000 bits a second, shown as
        // "256 kbps".
        QCOMPARE(In<QLabel>(f, "BitrateVal")->text(), QStringLiteral("256 kbps"));
        auto *grid = In<QTableWidget>(f, "StringGrid");
        // Typing into a cell: only digits and points are taken; committing rebuilds the line.
        f->show();
        grid->setCurrentCell(2, 0);
        grid->editItem(grid->item(2, 0));
        // editItem opens a QLineEdit inside the grid's viewport. The test types into that editor
        // directly.
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Typing "0x.0:5" drops the "x" and the ":", leaving "0.05".
        QTest::keyClicks(editor, QStringLiteral("0x.0:5"));
        QCOMPARE(editor->text(), QStringLiteral("0.05"));
        // Emitting commitData stores the editor's text into the cell without moving focus away.
        // The cell change then rebuilds both the memo and KapartoCmdLine.
        emit grid->itemDelegate()->commitData(editor);
        QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("0.05"));
        QCOMPARE(In<QPlainTextEdit>(f, "Memo2")->toPlainText(), QString::fromLocal8Bit(KapartoCmdLine));
        QCOMPARE(KapartoCmdLine, '"' + splitter.toLocal8Bit() + "\" -core( -input \"" + wav.toLocal8Bit()
                                     + "\" -prefix \"" + m_dir.filePath(QStringLiteral("talk_")).toLocal8Bit()
                                     + "\" -type wav ) -split( 0 0.05 )");
        In<QPushButton>(f, "btSplit")->click();
        // Polls for up to 20 seconds until the runner is idle and its end status is at least 7.
        // Only then is its exit code read.
        QTRY_VERIFY_WITH_TIMEOUT(!f->DosCommand()->IsRunning() && f->DosCommand()->EndStatus() >= 7, 20000);
        QCOMPARE(f->DosCommand()->ExitCode(), 0u);
        // Pieces are named with the prefix plus a two-digit number, talk_01.wav and talk_02.wav,
        // each starting with a RIFF header.
        const QByteArray first = ReadAll(m_dir.filePath(QStringLiteral("talk_01.wav")));
        const QByteArray second = ReadAll(m_dir.filePath(QStringLiteral("talk_02.wav")));
        QVERIFY(first.startsWith("RIFF") && second.startsWith("RIFF"));
        // 0.05 s of 8 kHz stereo 16-bit is 1600 bytes of samples.
        const qint64 original = QFileInfo(wav).size();
        // The 200-byte margin above the 1600 bytes of samples leaves room for the first piece's
        // header.
        QVERIFY2(first.size() > 1600 && first.size() < 1600 + 200, QByteArray::number(first.size()));
        QVERIFY(second.size() < original);

        // Fix mode rewrites the whole input as one piece.
        In<QRadioButton>(f, "rbFix")->click();
        // In fix mode the button reads "&Fix". The length box is enabled and the skip box
        // disabled.
        QCOMPARE(In<QPushButton>(f, "btSplit")->text(), QStringLiteral("&Fix"));
        QVERIFY(In<QCheckBox>(f, "chFixLength")->isEnabled() && !In<QCheckBox>(f, "chSkip")->isEnabled());
        In<QLineEdit>(f, "edOutput")->setText(m_dir.filePath(QStringLiteral("fixed_")));
        In<QPushButton>(f, "btSplit")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f->DosCommand()->IsRunning() && f->DosCommand()->EndStatus() >= 7, 20000);
        QCOMPARE(f->DosCommand()->ExitCode(), 0u);
        QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("fixed_01.wav"))));
        // Fix mode writes one piece only, so fixed_02.wav must not exist.
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("fixed_02.wav"))));
        In<QRadioButton>(f, "rbSplit")->click();
        QCOMPARE(In<QPushButton>(f, "btSplit")->text(), QStringLiteral("&Split"));

        // Both successful runs left the runner silent.
        QVERIFY(m_runnerMessages.isEmpty());

        // An input emptied by hand joins the program's name to the empty pair: no such program
        // starts, and the runner reports it.
        In<QLineEdit>(f, "edInput")->clear();
        In<QPushButton>(f, "btSplit")->click();
        // With the input cleared, the line takes the short form seen in the "empty input" data
        // row. The runner is expected to report a start failure and end with status 5.
        QVERIFY(KapartoCmdLine.startsWith('"' + splitter.toLocal8Bit() + "\"( \"\" \"\" )"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_runnerMessages.isEmpty(), 20000);
        QCOMPARE(f->DosCommand()->EndStatus(), quint8(5));
    }

    // ---- Files that are not overwritten unasked, names that survive, channels checked -------

    // The list writer and the mux wizard, each driven through its real save dialog with a name
    // typed without its extension: the question is about the file that is written.
    void saveDialogsAskAboutTheFileTheyWrite_data()
    {
        // The two tools whose Save buttons open the real save dialog. Each row names the file that
        // already exists and must be asked about.
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("written");
        QTest::newRow("list writer") << "lst" << "keep.lst";
        QTest::newRow("mux wizard") << "mux" << "keep.mux";
    }

    void saveDialogsAskAboutTheFileTheyWrite()
    {
        QFETCH(QString, tool);
        QFETCH(QString, written);
        const QString folder = freshFolder(QStringLiteral("ask_") + tool);
        // An existing file with known bytes, so the test can tell whether it was replaced.
        const QString keep = folder + written;
        QFile old(keep);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier file\r\n");
        old.close();

        QPushButton *save = nullptr;
        if (tool == QLatin1String("lst")) {
            auto *list = In<QListWidget>(FileListWriter, "FileList");
            list->clear();
            list->addItem(QLatin1Char('"') + copy(QStringLiteral("audio/ogg_22k_mono.ogg"), QStringLiteral("k.ogg"))
                          + QLatin1Char('"'));
            // Unticked so saving does not also load rows here.
            In<QCheckBox>(FileListWriter, "chkLst")->setChecked(false);
            FileListWriter->show();
            save = In<QPushButton>(FileListWriter, "btLstSave");
        } else {
            fillChannels(folder);
            KDMuxFileWizard->show();
            save = In<QPushButton>(KDMuxFileWizard, "btnSave");
        }

        // The real dialogs: "keep" is typed, the question answered No, the dialog cancelled.
        const FileDialogFunction hook = FileDialogHook;
        // With the hook cleared the tools show the real dialogs. The saved hook is put back after
        // the second save.
        FileDialogHook = nullptr;
        // Each answer is set up when the window before it has been answered.
        QString question;
        // Each ModalAnswer holds a reaction to the modal window shown next. The pointers are
        // replaced with reset as each step arms the following one.
        std::unique_ptr<ModalAnswer> type, answer, cancel;
        // Arms a reaction that records the message box's text, clicks the given button, and then
        // runs `then`, which can arm the next reaction.
        auto answerQuestion = [&](QMessageBox::StandardButton button, std::function<void()> then) {
            answer.reset(new ModalAnswer([&question, button, then](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                QVERIFY(box);
                question = box->text();
                box->button(button)->click();
                if (then)
                    then();
            }));
        };
        // The dialog shown again after No is the same window: it is typed into only once.
        int typed = 0;
        // On its first call this arms the question reaction and types "keep" without an extension.
        // Answering No arms a cancel for the dialog shown again.
        type.reset(new ModalAnswer([&](QWidget *w) {
            if (typed++)
                return;
            answerQuestion(QMessageBox::No, [&] { cancel.reset(CancelFileDialog()); });
            TypeFileName(w, folder + QStringLiteral("keep"));
        }));
        save->click();
        // The question must name keep.lst or keep.mux, the file that would be written, not the
        // bare "keep" that was typed.
        QVERIFY2(question.contains(keep), qPrintable(question));
        // The cancel reaction ran exactly once, on the dialog shown again after No.
        QVERIFY(cancel && cancel->Seen == 1);
        QCOMPARE(ReadAll(keep), QByteArray("earlier file\r\n"));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("keep")));

        // Yes replaces it.
        question.clear();
        // Resetting the counter lets the new reaction type the name on this second save.
        typed = 0;
        type.reset(new ModalAnswer([&](QWidget *w) {
            if (typed++)
                return;
            answerQuestion(QMessageBox::Yes, nullptr);
            TypeFileName(w, folder + QStringLiteral("keep"));
        }));
        save->click();
        FileDialogHook = hook;
        QVERIFY2(question.contains(keep), qPrintable(question));
        if (tool == QLatin1String("lst")) {
            // After Yes, the list writer replaced the file. Its last entry, the k.ogg line, is
            // followed by the closing blank line.
            QVERIFY(ReadAll(keep).endsWith("k.ogg\"\r\n\r\n"));
            FileListWriter->hide();
        } else {
            QCOMPARE(In<QLineEdit>(KDMuxFileWizard, "edSave")->text(), keep);
            // The dialog's name reached edSave. Ok then writes the six channel lines over the old
            // file.
            KDMuxFileWizard->btnOkClick();
            QCOMPARE(ReadAll(keep).count('\n'), 6);
        }
        // Neither a bare "keep" nor a doubled extension such as "keep.lst.lst" was created.
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("keep")));
        QVERIFY(!QFileInfo::exists(keep + QLatin1Char('.') + tool));
    }

    // A mux file name typed into the wizard's edit, not chosen through Save as.
    void muxOkAsksBeforeReplacingATypedName()
    {
        // An existing target with known bytes, named by typing into edSave rather than through
        // Save as.
        const QString folder = freshFolder(QStringLiteral("typed"));
        const QString target = folder + QStringLiteral("typed.mux");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier file\r\n");
        old.close();
        auto *w = KDMuxFileWizard;
        // The wizard is hidden and shown again, so it is shown anew for this test.
        w->hide();
        w->show();
        fillChannels(folder);
        auto *save = In<QLineEdit>(w, "edSave");
        save->clear();
        QTest::keyClicks(save, target);

        QString question;
        // Returns a new reaction that records the box's text and clicks the given button. Each
        // unique_ptr below owns one.
        auto answer = [&question](QMessageBox::StandardButton button) {
            return new ModalAnswer([&question, button](QWidget *m) {
                auto *box = qobject_cast<QMessageBox *>(m);
                QVERIFY(box);
                question = box->text();
                box->button(button)->click();
            });
        };
        // No keeps the old bytes and leaves the wizard open. Yes then writes the six lines and
        // closes it.
        std::unique_ptr<ModalAnswer> no(answer(QMessageBox::No));
        In<QPushButton>(w, "btnOk")->click();
        QVERIFY2(question.contains(target), qPrintable(question));
        QCOMPARE(ReadAll(target), QByteArray("earlier file\r\n"));
        QVERIFY(w->isVisible());

        question.clear();
        std::unique_ptr<ModalAnswer> yes(answer(QMessageBox::Yes));
        In<QPushButton>(w, "btnOk")->click();
        QVERIFY2(question.contains(target), qPrintable(question));
        QCOMPARE(ReadAll(target).count('\n'), 6);
        QVERIFY(!w->isVisible());
    }

    // A mux file name that is one of its own channel files (typed, or through another spelling of
    // the path) is refused before any question: the channel file stays as it was.
    void muxOkNeverWritesOverAChannelFile_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("spelling"); // "same" or "dotted"
        QTest::newRow("front left as typed") << "edLF" << "same";
        QTest::newRow("LFE through ./") << "edLFE" << "dotted";
    }
    void muxOkNeverWritesOverAChannelFile()
    {
        QFETCH(QString, edit);
        QFETCH(QString, spelling);
        const QString folder = freshFolder(QStringLiteral("self_") + edit);
        auto *w = KDMuxFileWizard;
        w->hide();
        w->show();
        fillChannels(folder);
        const QString channel = In<QLineEdit>(w, edit.toLatin1().constData())->text();
        const QByteArray original = ReadAll(channel);
        QString target = channel;
        // The dotted form inserts "./" after the last slash, so "folder/edLFE.wav" becomes
        // "folder/./edLFE.wav", a different spelling of the same file.
        if (spelling == QLatin1String("dotted"))
            target.insert(target.lastIndexOf(QLatin1Char('/')) + 1, QStringLiteral("./"));
        auto *save = In<QLineEdit>(w, "edSave");
        save->clear();
        QTest::keyClicks(save, target);
        clearRows();
        // A question, if one came, would be answered Yes.
        std::unique_ptr<ModalAnswer> yes(new ModalAnswer([](QWidget *m) {
            if (auto *box = qobject_cast<QMessageBox *>(m))
                box->button(QMessageBox::Yes)->click();
        }));
        In<QPushButton>(w, "btnOk")->click();
        QCOMPARE(yes->Seen, 0);
        QCOMPARE(ReadAll(channel), original);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().second);
        // The error names the path as it was typed, including the dotted spelling.
        QVERIFY2(m_messages.first().first.contains(target), qPrintable(m_messages.first().first));
        QVERIFY(w->isVisible());
        QCOMPARE(rows(), 0);
        w->hide();
    }

    // A file whose name holds a double quote: written by the list writer and the mux wizard,
    // loaded back as a job row.
    void quotedNamesSurviveWriterAndLoader()
    {
        const QString folder = freshFolder(QStringLiteral("quotes"));
        // A real copy whose file name holds two double quotes.
        const QString ogg = folder + QStringLiteral("say \"hi\".ogg");
        QVERIFY(QFile::copy(Fixture(QStringLiteral("audio/ogg_22k_mono.ogg")), ogg));

        clearRows();
        auto *list = In<QListWidget>(FileListWriter, "FileList");
        list->clear();
        FileListWriter->show();
        m_answers << QStringList{ogg};
        FileListWriter->btLstAddClick();
        // Given without an extension, the name becomes quoted.lst. The load box is ticked so
        // saving also loads the row.
        m_answers << QStringList{folder + QStringLiteral("quoted")};
        In<QCheckBox>(FileListWriter, "chkLst")->setChecked(true);
        FileListWriter->btLstSaveClick();
        In<QCheckBox>(FileListWriter, "chkLst")->setChecked(false);
        FileListWriter->hide();
        // Inside the quoted entry each double quote is doubled, so say "hi".ogg is written as say
        // ""hi"".ogg.
        QCOMPARE(ReadAll(folder + QStringLiteral("quoted.lst")),
                 '"' + folder.toLocal8Bit() + "say \"\"hi\"\".ogg\"\r\n\r\n");
        QCOMPARE(rows(), 1);
        // The loaded row shows the name with single quotes again.
        QCOMPARE(MainForm->InputListView->topLevelItem(0)->text(jcFilename), QStringLiteral("say \"hi\".ogg"));

        // The mux wizard: the front-left file gives the row its figures.
        clearRows();
        fillChannels(folder);
        const QString left = In<QLineEdit>(KDMuxFileWizard, "edLF")->text();
        const QString quotedLeft = folder + QStringLiteral("front \"left\".wav");
        // The front-left channel file is renamed to a quoted name, and the edit is pointed at the
        // new path.
        QVERIFY(QFile::rename(left, quotedLeft));
        In<QLineEdit>(KDMuxFileWizard, "edLF")->setText(quotedLeft);
        In<QLineEdit>(KDMuxFileWizard, "edSave")->setText(folder + QStringLiteral("quoted.mux"));
        In<QCheckBox>(KDMuxFileWizard, "CheckBox1")->setChecked(true);
        KDMuxFileWizard->show();
        In<QPushButton>(KDMuxFileWizard, "btnOk")->click();
        In<QCheckBox>(KDMuxFileWizard, "CheckBox1")->setChecked(false);
        // The file's first line is the front-left path, with its quotes doubled inside the
        // surrounding quotes.
        QVERIFY(ReadAll(folder + QStringLiteral("quoted.mux")).startsWith("\"" + folder.toLocal8Bit()
                                                                         + "front \"\"left\"\".wav\"\r\n"));
        QCOMPARE(rows(), 1);
        QVERIFY(TMainForm::RowSeconds(MainForm->InputListView->topLevelItem(0)) > 0);

        // The transcoder reads the same names from the mux file: the job is done.
        QProcess transcoder;
        transcoder.setProcessChannelMode(QProcess::MergedChannels);
        transcoder.start(QStringLiteral(ZOLVANE_TRANSCODER_DIR "/Kandrum.exe"),
                         {QStringLiteral("-core("), QStringLiteral("-input"), folder + QStringLiteral("quoted.mux"),
                          QStringLiteral("-output"), folder + QStringLiteral("quoted.wav"), QStringLiteral(")")});
        QVERIFY(transcoder.waitForFinished(30000));
        const QByteArray said = transcoder.readAll();
        QVERIFY2(transcoder.exitStatus() == QProcess::NormalExit && transcoder.exitCode() == 0, said.constData());
        // A result larger than 44 bytes holds more than a bare WAV header.
        QVERIFY(QFileInfo(folder + QStringLiteral("quoted.wav")).size() > 44);
    }

    void muxWizardNamesTheChannelFileThatIsMissing_data()
    {
        // Each row breaks one channel: its file is deleted, its edit is emptied, or it is replaced
        // by an MP3 under a .wav name. The row also gives the channel name the error must contain.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("how"); // "gone", "empty" or "not wav"
        QTest::addColumn<QString>("channel");
        QTest::newRow("front left gone") << "edLF" << "gone" << "Front Left Channel";
        QTest::newRow("right surround gone") << "edRS" << "gone" << "Right Surround Channel";
        QTest::newRow("centre emptied") << "edCenter" << "empty" << "Center Channel";
        QTest::newRow("LFE not a WAV file") << "edLFE" << "not wav" << "LFE Channel";
    }

    void muxWizardNamesTheChannelFileThatIsMissing()
    {
        QFETCH(QString, edit);
        QFETCH(QString, how);
        QFETCH(QString, channel);
        const QString folder = freshFolder(QStringLiteral("channels_") + edit);
        fillChannels(folder);
        auto *e = In<QLineEdit>(KDMuxFileWizard, edit.toLatin1().constData());
        const QString path = e->text();
        if (how == QLatin1String("gone"))
            QVERIFY(QFile::remove(path));
        else if (how == QLatin1String("empty"))
            e->clear();
        else
            e->setText(copy(QStringLiteral("audio/mp3_cbr128_stereo.mp3"), QStringLiteral("lfe_") + edit + ".wav"));
        const QString target = folder + QStringLiteral("five.mux");
        In<QLineEdit>(KDMuxFileWizard, "edSave")->setText(target);
        clearRows();
        KDMuxFileWizard->show();
        In<QPushButton>(KDMuxFileWizard, "btnOk")->click();
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().second);
        QVERIFY2(m_messages.first().first.contains(channel), qPrintable(m_messages.first().first));
        // An emptied edit has no path for the message to name, so only the others are checked for
        // the path.
        if (how != QLatin1String("empty"))
            QVERIFY2(m_messages.first().first.contains(e->text()), qPrintable(m_messages.first().first));
        // On the refusal no mux file is written, no row is loaded and the wizard stays open.
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(KDMuxFileWizard->isVisible());
        QCOMPARE(rows(), 0);
        KDMuxFileWizard->hide();
    }

    // The splitter on a real MP3 named like its first piece.
    void splitterNeverWritesOverItsInputAndSaysSo()
    {
        useRealSplitter();
        const QString folder = freshFolder(QStringLiteral("track"));
        // The input itself is named like the first piece of a "track_" prefix. The proposed prefix
        // is track_01_.
        const QString input = folder + QStringLiteral("track_01.mp3");
        QVERIFY(chooseShortMp3InSplitter(input));
        const QByteArray original = ReadAll(input);
        auto *f = KapartoForm;
        QCOMPARE(In<QLineEdit>(f, "edOutput")->text(), folder + QStringLiteral("track_01_"));
        setBreakPoints(QStringLiteral("0"), QStringLiteral("0.2"));

        // The user types the prefix "track_": its first piece would be the input itself.
        auto *output = In<QLineEdit>(f, "edOutput");
        // Typing the prefix "track_" would make the first piece track_01.mp3, which is the input
        // itself.
        output->clear();
        QTest::keyClicks(output, folder + QStringLiteral("track_"));
        In<QPushButton>(f, "btSplit")->click();
        // QTRY waits because the refusal may be reported only after the split has started.
        QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty(), 20000);
        QVERIFY(m_messages.last().second);
        QVERIFY2(m_messages.last().first.contains(input), qPrintable(m_messages.last().first));
        const QString memo = In<QPlainTextEdit>(f, "Memo2")->toPlainText();
        QVERIFY2(memo.contains(QLatin1String("Error")) && memo.contains(input), qPrintable(memo));
        QCOMPARE(ReadAll(input), original);
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("track_02.mp3")));

        // With the proposed prefix the split is done, and the dialog lists the pieces.
        m_messages.clear();
        // Choosing the input again restores the proposed prefix track_01_.
        m_answers << QStringList{input};
        In<QPushButton>(f, "btInput")->click();
        In<QPushButton>(f, "btSplit")->click();
        QTRY_VERIFY_WITH_TIMEOUT(In<QPlainTextEdit>(f, "Memo2")->toPlainText().contains(QLatin1String("Done:")), 20000);
        const QString done = In<QPlainTextEdit>(f, "Memo2")->toPlainText();
        // Two pieces, track_01_01.mp3 and track_01_02.mp3, are listed in the memo. The input is
        // unchanged.
        QVERIFY2(done.contains(QStringLiteral("Piece 2: \"%1track_01_02.mp3\"").arg(folder)), qPrintable(done));
        QVERIFY2(done.contains(QLatin1String("Done: 2 files written.")), qPrintable(done));
        QVERIFY(m_messages.isEmpty());
        QCOMPARE(ReadAll(input), original);
        QVERIFY(QFileInfo(folder + QStringLiteral("track_01_01.mp3")).size() > 0);

        // Choosing the input again proposes a prefix whose pieces do not exist yet.
        m_answers << QStringList{input};
        In<QPushButton>(f, "btInput")->click();
        // track_01_01.mp3 now exists, so the test expects the new proposal track_01_2_.
        QCOMPARE(In<QLineEdit>(f, "edOutput")->text(), folder + QStringLiteral("track_01_2_"));
        f->hide();
    }

    // Names holding a double quote or ending in a backslash reach the splitter as they are: the
    // input is split and the pieces carry the prefix as typed.
    void splitterTakesNamesWithQuotesAndBackslashes_data()
    {
        // File names with quotes, a blank or a trailing backslash, each split into two pieces.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("prefix"); // empty: the one proposed
        QTest::newRow("quote in the input") << "say \"hi\".mp3" << "";
        QTest::newRow("quote and blank in the prefix") << "song.mp3" << "a \" b_";
        QTest::newRow("prefix ending in a backslash") << "song.mp3" << "back\\";
        QTest::newRow("backslash before a quote") << "x\\\"y.mp3" << "";
    }
    void splitterTakesNamesWithQuotesAndBackslashes()
    {
        QFETCH(QString, input);
        QFETCH(QString, prefix);
        useRealSplitter();
        // A folder per data row, named from a hash of the row's texts so rows never share files.
        const QString folder = freshFolder(QStringLiteral("names_") + QString::number(qHash(input + prefix)));
        const QString path = folder + input;
        QVERIFY(chooseShortMp3InSplitter(path));
        auto *f = KapartoForm;
        if (!prefix.isEmpty())
            In<QLineEdit>(f, "edOutput")->setText(folder + prefix);
        const QString pieces = In<QLineEdit>(f, "edOutput")->text();
        setBreakPoints(QStringLiteral("0"), QStringLiteral("0.2"));
        In<QPushButton>(f, "btSplit")->click();
        auto *memo = In<QPlainTextEdit>(f, "Memo2");
        // Waiting for either "Done:" or "failed" ends the wait early on a failure, and the memo
        // text then shows in the next assertion.
        QTRY_VERIFY_WITH_TIMEOUT(memo->toPlainText().contains(QLatin1String("Done:"))
                                     || memo->toPlainText().contains(QLatin1String("failed")),
                                 20000);
        QVERIFY2(memo->toPlainText().contains(QLatin1String("Done: 2 files written.")), qPrintable(memo->toPlainText()));
        QVERIFY(m_messages.isEmpty());
        QVERIFY(QFileInfo(pieces + QStringLiteral("01.mp3")).size() > 0);
        QVERIFY(QFileInfo(pieces + QStringLiteral("02.mp3")).size() > 0);
        f->hide();
    }

    void splitterRefusesBreakPointsItCannotCut_data()
    {
        // Break points that must be refused before the splitter starts, each with the text the
        // error should contain. "0,9" is read as 0.9 seconds, which is past the end of an input
        // lasting about 0.57 seconds.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("told");
        // The input lasts about 0.57 s.
        QTest::newRow("beyond the end") << "0" << "5" << "beyond the end";
        QTest::newRow("at the end with a comma") << "0,2" << "0,9" << "beyond the end";
        QTest::newRow("unsorted") << "0.3" << "0.1" << "ascending order";
        QTest::newRow("negative") << "-1" << "" << "\"-1\" is not a time";
        QTest::newRow("text") << "0" << "abc" << "\"abc\" is not a time";
        QTest::newRow("two points") << "0.1.2" << "" << "\"0.1.2\" is not a time";
    }

    void splitterRefusesBreakPointsItCannotCut()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, told);
        useRealSplitter();
        const QString folder = freshFolder(QStringLiteral("points_") + QString::number(qHash(first + second)));
        const QString input = folder + QStringLiteral("song.mp3");
        QVERIFY(chooseShortMp3InSplitter(input));
        auto *f = KapartoForm;
        setBreakPoints(first, second); // as pasted: the key filter is not involved
        In<QPushButton>(f, "btSplit")->click();
        // The refusal is checked at once, without waiting, so it must be reported before any run
        // starts.
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages.first().second);
        QVERIFY2(m_messages.first().first.contains(told), qPrintable(m_messages.first().first));
        QVERIFY(In<QPlainTextEdit>(f, "Memo2")->toPlainText().contains(m_messages.first().first));
        // The splitter was not started: a run that was would still be running, since its output
        // waits for this thread.
        QVERIFY(!f->DosCommand()->IsRunning());
        // Only the input is in the folder, so no piece was written.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("song.mp3")});
        f->hide();
    }

    void splitterWritesATypedDecimalCommaAsAPoint()
    {
        useRealSplitter();
        // The current default locale is kept and German is set, so the decimal separator is a
        // comma while typing.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString folder = freshFolder(QStringLiteral("comma"));
        const QString input = folder + QStringLiteral("song.mp3");
        QVERIFY(chooseShortMp3InSplitter(input));
        auto *f = KapartoForm;
        setBreakPoints(QStringLiteral("0"), QString());
        auto *grid = In<QTableWidget>(f, "StringGrid");
        grid->setCurrentCell(2, 0);
        grid->editItem(grid->item(2, 0));
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("0,25"));
        emit grid->itemDelegate()->commitData(editor);
        // The default locale is restored before the assertions, so a failing check does not leave
        // it German for later tests.
        QLocale::setDefault(before);
        // The cell keeps "0,25" as typed, while the command line carries 0.25.
        QCOMPARE(grid->item(2, 0)->text(), QStringLiteral("0,25"));
        QVERIFY2(KapartoCmdLine.endsWith(" -split( 0 0.25 )"), KapartoCmdLine.constData());
        In<QPushButton>(f, "btSplit")->click();
        QTRY_VERIFY_WITH_TIMEOUT(In<QPlainTextEdit>(f, "Memo2")->toPlainText().contains(QLatin1String("Done:")), 20000);
        QVERIFY(m_messages.isEmpty());
        // Two pieces are written, and the second one exists.
        QVERIFY(QFileInfo(folder + QStringLiteral("song_02.mp3")).size() > 0);
        f->hide();
    }

    // A transcoder chosen in a folder that holds "kaparto.exe": the splitter path names that file,
    // and the splitter dialog runs it.
    void splitterFoundBesideTheTranscoderUnderItsOwnName()
    {
        // The folder holds a lower-case copy of the splitter and an empty file with the
        // transcoder's name, for the browse dialog to choose.
        const QString folder = freshFolder(QStringLiteral("tools"));
        QVERIFY(QFile::copy(QStringLiteral(ZOLVANE_TRANSCODER_DIR "/Kaparto.exe"), folder + QStringLiteral("kaparto.exe")));
        QFile transcoder(folder + QStringLiteral("Kandrum.exe"));
        QVERIFY(transcoder.open(QIODevice::WriteOnly));
        transcoder.close();
        // The splitter edit is cleared, so only choosing the transcoder can fill it.
        In<QLineEdit>(ExeBrowse, "edKaparto")->clear();
        {
            // The scope ends the file-chooser reaction right after the browse. Seen must be 1.
            std::unique_ptr<ModalAnswer> choose(ChooseFile(folder + QStringLiteral("Kandrum.exe")));
            ExeBrowse->btKandrumClick();
            QCOMPARE(choose->Seen, 1);
        }
        // The splitter path names the lower-case file that exists in that folder.
        QCOMPARE(In<QLineEdit>(ExeBrowse, "edKaparto")->text(), folder + QStringLiteral("kaparto.exe"));

        const QString input = folder + QStringLiteral("song.mp3");
        QVERIFY(chooseShortMp3InSplitter(input));
        auto *f = KapartoForm;
        // A single point at 0.3 seconds, and the run must write song_02.mp3.
        setBreakPoints(QStringLiteral("0.3"), QString());
        In<QPushButton>(f, "btSplit")->click();
        QTRY_VERIFY_WITH_TIMEOUT(In<QPlainTextEdit>(f, "Memo2")->toPlainText().contains(QLatin1String("Done:")), 20000);
        QVERIFY(m_runnerMessages.isEmpty());
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("song_02.mp3")));
        f->hide();
    }
};

// QTEST_MAIN builds the application object and runs the private slots in declaration order.
QTEST_MAIN(TestSideTools)
#include "tst_sidetools.moc"
