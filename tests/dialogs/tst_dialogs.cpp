/*
 * Builds the program's windows once, loads the built-in English texts, and checks the dialogs: the
 * starting state of controls other code finds by name, spin ranges and list items, captions, the
 * log window's menus, binary log format and edit actions, the Aud-X notice, the executable-path
 * dialog, and the command-line editor. Modal windows the code under test opens are answered by a
 * ModalAnswer created before the call that opens them; its callback gets the shown widget and
 * closes it, and fields such as Seen, Title, Text and Icon are then compared. Several tests
 * destroy and recreate the windows, so the global window pointers (MainForm, ZolvaneLog,
 * ExeBrowse, KDCL and the others) are looked up again each time rather than kept. The settings
 * file is removed before the first window is made and again at the end, so every run starts from
 * the layout's defaults.
 */
#include "DialogSupport.h"
#include "ModalAnswer.h"
#include "PipeGuard.h"
#include "UAdvanced.h"
#include "UAudX.h"
#include "UKDmuxFile.h"
#include "UKaparto.h"
#include "ULame.h"
#include "ULanguage.h"
#include "IniFile.h"
#include "UEditKDCL.h"
#include "UExeBrowser.h"
#include "UMain.h"
#include "UMainGlobals.h"
#include "URessources.h"
#include "UZolvaneLog.h"
#include "ZolvaneApp.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// Writes the given bytes, one "x" by default, to a new or truncated file. A failed open is
// recorded as a test failure, but QVERIFY only returns from this helper, so the calling test goes
// on running.
void WriteFile(const QString &path, const QByteArray &bytes = QByteArray("x"))
{
    // The file is closed, and its bytes written out, when this object leaves scope at the end of
    // the helper.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Gives an empty array when the file cannot be opened, so a comparison with expected bytes fails
// instead of reading from a closed file.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A row as the log-line entry makes it.
QTreeWidgetItem *AddRow(QTreeWidget *list, int image, const QString &text)
{
    // Passing the list as parent appends the item as the last top-level row; column 0 carries the
    // image index under ImageIndexRole and column 1 the text, the layout the save, copy and
    // RowsOfList code reads back.
    auto *item = new QTreeWidgetItem(list);
    item->setData(0, TZolvaneLog::ImageIndexRole, image);
    item->setText(1, text);
    return item;
}

// The main window's controls these windows work with, added when the main window has none yet.
template <typename T> T *MainControl(const char *name)
{
    // An existing control of that name is reused, so tests that run one after another never add a
    // second control with the same name, which findChild could then pick instead.
    if (T *existing = MainForm->findChild<T *>(QString::fromLatin1(name)))
        return existing;
    // Parented to the main window, so the added control is deleted with it when the windows are
    // destroyed.
    auto *control = new T(MainForm);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// Each accessor below searches the current window object on every call, because tests that
// recreate the windows leave earlier pointers dangling.
class TestDialogs : public QObject
{
    Q_OBJECT

    QTreeWidget *logList() { return ZolvaneLog->findChild<QTreeWidget *>(QStringLiteral("ListView1")); }
    // Gives null when no action of that name exists, which then fails at the first use.
    QAction *logAction(const char *name) { return ZolvaneLog->findChild<QAction *>(QString::fromLatin1(name)); }
    template <typename T> T *exeControl(const char *name)
    {
        // Finds the control among the executable dialog's children, searching nested widgets too,
        // as findChild does by default.
        return ExeBrowse->findChild<T *>(QString::fromLatin1(name));
    }

    // Holds the log, report and pipe files for the whole run; the directory and its contents are
    // deleted when the test object is destroyed.
    QTemporaryDir m_dir;

private slots:
    // Runs once, before the first test function.
    void initTestCase()
    {
        // Every later path built from m_dir needs a directory that was actually created.
        QVERIFY(m_dir.isValid());
        // Removed before the windows are made so that they read no settings from an earlier run
        // and show their layout defaults.
        QFile::remove(SettingsFilePath());
        // Creates the globals that every test reaches through their names.
        CreateZolvaneWindows();
        // The English texts, which every start applies first.
        QVERIFY(LoadLanguage(QStringLiteral(":/builtin-lang/English.ini")));
    }

    // Destroying the windows may write settings, so the file is removed only afterwards.
    void cleanupTestCase()
    {
        DestroyZolvaneWindows();
        QFile::remove(SettingsFilePath());
    }

    // Runs before each test function and each data row, so row counts in every log test start from
    // zero.
    void init() { logList()->clear(); }

    // ---- the controls other parts of the program find by name ----------------------------

    void controlsTheCommandLineBuilderReadsStartInTheirLayoutState_data()
    {
        // Names the top-level window by object name, such as "AdvancedSet".
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("kind");
        // For a combo box the state is "index:text", e.g. "1:Stereo" is item 1 of Mono, Stereo,
        // dpl, dplii as listed in spinEditRangesAndListItems.
        QTest::addColumn<QString>("state"); // checked/unchecked, text, or "index:text"
        QTest::addColumn<bool>("enabled");
        // One entry per control; an empty state means an empty edit, and enabled false marks a
        // control that starts greyed.
        const struct {
            const char *window, *control, *kind, *state;
            bool enabled;
        } rows[] = {
            {"AdvancedSet", "chLFEtoLR", "QCheckBox", "checked", true},
            {"AdvancedSet", "edLFEtoLR", "QLineEdit", "-3db", true},
            {"AdvancedSet", "chOutputMode", "QCheckBox", "checked", true},
            {"AdvancedSet", "cbOutputMode", "QComboBox", "1:Stereo", true},
            {"AdvancedSet", "chDNR", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "chNormalize", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "edNormalize", "QLineEdit", "100", false},
            {"AdvancedSet", "chRearChan", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "chManGain", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "edManGain", "QLineEdit", "0db", false},
            {"AdvancedSet", "chSoundTouchFRC", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "ed1SoundTouchFRC", "QLineEdit", "25000", false},
            {"AdvancedSet", "ed2SoundTouchFRC", "QLineEdit", "29970", false},
            {"AdvancedSet", "SpEdtSoundTouchTempo", "QSpinBox", "0", false},
            {"AdvancedSet", "SpEdtSoundTouchPitch", "QSpinBox", "0", false},
            {"AdvancedSet", "SpEdtSoundTouchRate", "QSpinBox", "0", false},
            {"AdvancedSet", "chSoundTouchQuicker", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "chSoundTouchDisAntiAlias", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "edPartialEncStart", "QLineEdit", "0", false},
            {"AdvancedSet", "edPartialEncEnd", "QLineEdit", "0", false},
            {"AdvancedSet", "edExternalPlugName", "QLineEdit", "KD_FadeIn.dll", false},
            {"AdvancedSet", "chExternalPlugFunc", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "edExternalPlugFunc", "QLineEdit", "FadeInSlower", false},
            {"AdvancedSet", "edEqualizer", "QLineEdit", "Sample.eq", false},
            {"AdvancedSet", "edAppendSilence", "QLineEdit", "0", false},
            {"AdvancedSet", "chNoID3Tags", "QCheckBox", "unchecked", true},
            {"AdvancedSet", "chOutputLog", "QCheckBox", "checked", true},
            {"AdvancedSet", "chOutputLoga", "QCheckBox", "unchecked", true},
            {"OthersLame", "cbFilterSampleFreq", "QComboBox", "7:44.1", false},
            {"OthersLame", "edFilterLowpass", "QLineEdit", "44.1", false},
            {"OthersLame", "chStreamsForceByte", "QCheckBox", "unchecked", true},
            {"OthersLame", "chATHignorePSYcompletely", "QCheckBox", "unchecked", true},
            {"OthersLame", "SpEdtATHtype", "QSpinBox", "0", false},
            {"KDMuxFileWizard", "cbOutputFormat", "QComboBox", "1:AC3", true},
            {"KDMuxFileWizard", "CheckBox1", "QCheckBox", "unchecked", true},
            {"FileListWriter", "chkLst", "QCheckBox", "unchecked", true},
            {"KapartoForm", "rbSplit", "QRadioButton", "checked", true},
            {"KapartoForm", "rbAbsolute", "QRadioButton", "checked", true},
            {"KapartoForm", "chConvert", "QCheckBox", "unchecked", false},
            {"KapartoForm", "chAdd", "QCheckBox", "unchecked", true},
            {"KapartoForm", "btSplit", "QPushButton", "&Split", false},
            {"ExeBrowse", "edKaparto", "QLineEdit", "", true},
            {"KDCL", "RichEdit1", "QTextEdit", "", true},
        };
        // Each row is named "window.control", e.g. "AdvancedSet.chLFEtoLR", so a failure names the
        // control.
        for (const auto &row : rows)
            QTest::addRow("%s.%s", row.window, row.control)
                << QString::fromLatin1(row.window) << QString::fromLatin1(row.control)
                << QString::fromLatin1(row.kind) << QString::fromLatin1(row.state) << row.enabled;
    }

    // Checks one row: the control exists under that window, has the expected class or a subclass,
    // the expected enabled flag, and the expected state.
    void controlsTheCommandLineBuilderReadsStartInTheirLayoutState()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, kind);
        QFETCH(QString, state);
        QFETCH(bool, enabled);
        // Fresh windows, as at start-up.
        DestroyZolvaneWindows();
        CreateZolvaneWindows();
        // Keeps the last top-level widget with that object name; null fails at the next check with
        // the window's name.
        QWidget *top = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == window)
                top = w;
        QVERIFY2(top, qPrintable(window));
        auto *widget = top->findChild<QWidget *>(control);
        QVERIFY2(widget, qPrintable(control));
        // inherits also accepts subclasses, so a derived control of the named kind passes.
        QVERIFY(widget->inherits(kind.toLatin1().constData()));
        QCOMPARE(widget->isEnabled(), enabled);
        // Checkable buttons are tested first, so radio buttons and check boxes compare as
        // "checked"/"unchecked" while a plain push button such as btSplit falls through to its
        // text "&Split".
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable())
            QCOMPARE(button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked"), state);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            QCOMPARE(QStringLiteral("%1:%2").arg(combo->currentIndex()).arg(combo->currentText()), state);
        else if (auto *spin = qobject_cast<QSpinBox *>(widget))
            QCOMPARE(spin->text(), state);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            QCOMPARE(edit->text(), state);
        else if (auto *push = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(push->text(), state);
        else if (auto *rich = qobject_cast<QTextEdit *>(widget))
            QCOMPARE(rich->toPlainText(), state);
    }

    // The ranges bound what the spin boxes accept, and the item lists fix the index each combo-box
    // index stands for elsewhere.
    void spinEditRangesAndListItems()
    {
        const auto spin = [](QWidget *w, const char *n) { return w->findChild<QSpinBox *>(QString::fromLatin1(n)); };
        // Tempo runs from -95 to 5000; values outside are clamped by the spin box.
        QCOMPARE(spin(AdvancedSet, "SpEdtSoundTouchTempo")->minimum(), -95);
        QCOMPARE(spin(AdvancedSet, "SpEdtSoundTouchTempo")->maximum(), 5000);
        // The spin box's inner line edit caps typing at four characters, enough for "5000" or
        // "-95".
        QCOMPARE(spin(AdvancedSet, "SpEdtSoundTouchTempo")->findChild<QLineEdit *>()->maxLength(), 4);
        QCOMPARE(spin(AdvancedSet, "SpEdtSoundTouchPitch")->minimum(), -60);
        QCOMPARE(spin(AdvancedSet, "SpEdtSoundTouchPitch")->maximum(), 60);
        QCOMPARE(spin(AdvancedSet, "SpEdtSoundTouchRate")->maximum(), 5000);
        QCOMPARE(spin(OthersLame, "SpEdtATHtype")->maximum(), 5);
        const auto items = [](QWidget *w, const char *n) {
            QStringList out;
            auto *combo = w->findChild<QComboBox *>(QString::fromLatin1(n));
            for (int i = 0; combo && i < combo->count(); ++i)
                out << combo->itemText(i);
            return out;
        };
        // Stereo is item 1 and 44.1 is item 7 below, matching the "1:Stereo" and "7:44.1" states
        // in the layout table.
        QCOMPARE(items(AdvancedSet, "cbOutputMode"), (QStringList{"Mono", "Stereo", "dpl", "dplii"}));
        QCOMPARE(items(OthersLame, "cbFilterSampleFreq"),
                 (QStringList{"8", "11.025", "12", "16", "22.05", "24", "32", "44.1", "48"}));
        QCOMPARE(items(KDMuxFileWizard, "cbOutputFormat"), (QStringList{"AAC", "AC3", "VORBIS", "WAV"}));
        // Three rows, one column; row 1 starts as "0" and row 0 is fixed text the user cannot
        // edit.
        auto *grid = KapartoForm->findChild<QTableWidget *>(QStringLiteral("StringGrid"));
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 1);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("0"));
        QVERIFY(!(grid->item(0, 0)->flags() & Qt::ItemIsEditable));
    }

    // Compares each window's title with the caption text the English language file gives it.
    void windowCaptions()
    {
        const struct {
            const char *window, *caption;
        } rows[] = {
            {"OthersLame", "Other LAME Settings"},
            {"KDMuxFileWizard", "Kandrum Mux File Wizard"},
            {"FileListWriter", "File List Writer"},
            {"DTSForm", "Tranzcode Settings"},
            {"About", "About..."},
            {"KDCL", "View & Edit Kandrum Command Line"},
            {"ZolvaneLog", "Zolvane Log"},
            {"ExeBrowse", "Executable Settings"},
            {"KapartoForm", "Kaparto Settings"},
            {"AudXForm", "Aud-X"},
        };
        // The windows were recreated by earlier tests, so each is found again by object name.
        for (const auto &row : rows) {
            QWidget *window = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(row.window))
                    window = w;
            // A missing window fails with its object name as the message.
            QVERIFY2(window, row.window);
            QCOMPARE(window->windowTitle(), QString::fromLatin1(row.caption));
        }
    }

    // ---- log window ------------------------------------------------------------------------

    void logMenusHoldTheirItemsShortcutsAndStates()
    {
        // Fresh windows, so no row selected by an earlier test changes which edit items are
        // enabled.
        DestroyZolvaneWindows();
        CreateZolvaneWindows(); // as laid out, before any selection
        // Lists a menu's actions as "objectName text [shortcut]" with " off" when disabled and "-"
        // for a separator; a missing menu gives an empty list.
        const auto menu = [](const char *name) {
            QStringList items;
            auto *m = ZolvaneLog->findChild<QMenu *>(QString::fromLatin1(name));
            for (QAction *a : m ? m->actions() : QList<QAction *>{})
                items << (a->isSeparator() ? QStringLiteral("-")
                                           : QStringLiteral("%1 %2 [%3]%4")
                                                 .arg(a->objectName(), a->text(),
                                                      a->shortcut().toString(QKeySequence::PortableText),
                                                      a->isEnabled() ? QString() : QStringLiteral(" off")));
            return items;
        };
        // The menu titles come from the loaded English texts.
        QCOMPARE(ZolvaneLog->findChild<QMenu *>(QStringLiteral("File1"))->title(), QStringLiteral("File"));
        QCOMPARE(ZolvaneLog->findChild<QMenu *>(QStringLiteral("Edit1"))->title(), QStringLiteral("Edit"));
        QCOMPARE(menu("File1"), (QStringList{"New1 New []", "Open1 Open... []", "Saveas1 Save as... []", "-",
                                             "Close1 Close []"}));
        // Cut, Copy and Delete start disabled since nothing is selected; the shortcuts are
        // recorded as the window sets them, Ctrl+V on Copy included, which later tests also check.
        QCOMPARE(menu("Edit1"), (QStringList{"Cut1 Cut [Ctrl+X] off", "Copy1 Copy [Ctrl+V] off",
                                             "Delete1 Delete [Del] off", "-", "SelectAll1 Select All [Ctrl+A]"}));
        QTreeWidget *list = logList();
        QCOMPARE(list->columnCount(), 2);
        // Column 0, 20 pixels wide, shows the row's image; column 1 holds the text.
        QCOMPARE(list->columnWidth(0), 20);
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("Time"));
        // Rows extend the selection and whole rows are selected, as the copy and cut tests rely
        // on.
        QVERIFY(list->isHeaderHidden());
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // Saves three rows, checks every byte of the file, loads it back into the emptied list and
    // saves again to the same bytes.
    void logReportSavesAndLoadsBackIdentically()
    {
        QTreeWidget *list = logList();
        AddRow(list, 0, QStringLiteral("[09:00:00] :  Zolvane started"));
        AddRow(list, 1, QStringLiteral("[09:00:01] :  Kandrum.exe is missing"));
        AddRow(list, 3, QStringLiteral("[09:00:02] :  caf\u00e9 encoder is old"));
        // The rows as raw data before saving, compared with the rows after loading.
        const QList<TLogRow> before = TZolvaneLog::RowsOfList(list);
        const QString path = m_dir.filePath(QStringLiteral("report.log"));

        // Returns true when the whole list was written.
        QVERIFY(ZolvaneLog->SaveLog(list, path));
        // The row count, then each row: its one sub-item, its image, an empty caption and the
        // text with its length, all little-endian.
        QCOMPARE(ReadFile(path), QByteArray("\x03\x00", 2)
                                     + QByteArray("\x01\x00" "\x00\x00\x00\x00" "\x00\x00" "\x1d\x00", 10)
                                     + "[09:00:00] :  Zolvane started"
                                     + QByteArray("\x01\x00" "\x01\x00\x00\x00" "\x00\x00" "\x24\x00", 10)
                                     + "[09:00:01] :  Kandrum.exe is missing"
                                     + QByteArray("\x01\x00" "\x03\x00\x00\x00" "\x00\x00" "\x22\x00", 10)
                                     + "[09:00:02] :  caf\xc3\xa9" " encoder is old");

        // Emptied first so that loading must recreate all three rows itself.
        list->clear();
        QVERIFY(ZolvaneLog->LoadLog(list, path));
        QCOMPARE(TZolvaneLog::RowsOfList(list), before);
        QCOMPARE(list->topLevelItemCount(), 3);
        const QStringList texts{QStringLiteral("[09:00:00] :  Zolvane started"),
                                QStringLiteral("[09:00:01] :  Kandrum.exe is missing"),
                                QStringLiteral("[09:00:02] :  caf\u00e9 encoder is old")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list->topLevelItem(i)->text(1), texts[i]);
            // Each loaded row gets an icon from its image index.
            QVERIFY(!list->topLevelItem(i)->icon(0).isNull());
        }
        // Saving what was loaded gives the same file again.
        const QString again = m_dir.filePath(QStringLiteral("again.log"));
        // A second save of the loaded list must match the first file byte for byte, so loading
        // loses nothing the format holds.
        QVERIFY(ZolvaneLog->SaveLog(list, again));
        QCOMPARE(ReadFile(again), ReadFile(path));
    }

    // An empty list saves as just the row count 0; loading that file removes rows already in the
    // list.
    void emptyLogIsTwoZeroBytesAndLoadingItEmptiesTheList()
    {
        QTreeWidget *list = logList();
        const QString path = m_dir.filePath(QStringLiteral("empty.log"));
        QVERIFY(ZolvaneLog->SaveLog(list, path));
        // Two bytes, both zero: the little-endian row count of an empty list.
        QCOMPARE(ReadFile(path), QByteArray(2, '\0'));

        // A row present before the load shows that loading replaces the list rather than appending
        // to it.
        AddRow(list, 0, QStringLiteral("[09:00:00] :  kept until the load"));
        QVERIFY(ZolvaneLog->LoadLog(list, path));
        QCOMPARE(list->topLevelItemCount(), 0);
    }

    // Rows with bytes that are no valid text, a negative image index, a caption and three
    // sub-items, or none, must come back unchanged through the list.
    void loadedRowsKeepTheirOwnBytes()
    {
        // Texts that are not valid in the locale's encoding, any image index, several sub-items.
        const QList<TLogRow> rows{{7, "cap\xff", {"a\xfe", "", "third"}}, {-1, "", {}}};
        const QString path = m_dir.filePath(QStringLiteral("raw.log"));
        // Written by the encoder directly, since no list row could produce these bytes through the
        // log-line entry.
        WriteFile(path, EncodeLogWindowFile(rows));
        QVERIFY(ZolvaneLog->LoadLog(logList(), path));
        QCOMPARE(TZolvaneLog::RowsOfList(logList()), rows);
    }

    // Select All selects all three rows, yet Cut takes only the first: its text goes to the
    // clipboard with CR LF and the other two rows stay.
    void cutAfterSelectAllTakesTheFirstRowOnly()
    {
        QTreeWidget *list = logList();
        AddRow(list, 0, QStringLiteral("[10:00:00] :  first"));
        AddRow(list, 1, QStringLiteral("[10:00:01] :  second"));
        AddRow(list, 3, QStringLiteral("[10:00:02] :  third"));
        // Cleared so a clipboard text from an earlier test cannot match by chance.
        QGuiApplication::clipboard()->clear();

        logAction("SelectAll1")->trigger();
        QCOMPARE(list->selectedItems().size(), 3);
        // Cut is enabled once a row is selected.
        QVERIFY(logAction("Cut1")->isEnabled());
        logAction("Cut1")->trigger();

        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[10:00:00] :  first\r\n"));
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("[10:00:01] :  second"));
    }

    // Copy and Delete take the first selected row in list order; with rows 1 and 2 selected, "two"
    // is copied and then deleted.
    void copyAndDeleteActOnTheFirstSelectedRow()
    {
        QTreeWidget *list = logList();
        AddRow(list, 0, QStringLiteral("[10:00:00] :  one"));
        AddRow(list, 1, QStringLiteral("[10:00:01] :  two"));
        QTreeWidgetItem *three = AddRow(list, 3, QStringLiteral("[10:00:02] :  three"));
        // Row 0 stays unselected so the first selected row is "two", not the list's first row.
        list->topLevelItem(1)->setSelected(true);
        three->setSelected(true);

        ZolvaneLog->Copy1Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[10:00:01] :  two\r\n"));
        // Copy leaves the list as it was.
        QCOMPARE(list->topLevelItemCount(), 3);

        ZolvaneLog->Delete1Click();
        QCOMPARE(list->topLevelItemCount(), 2);
        // After "two" is deleted, "three" moves up to index 1.
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("[10:00:02] :  three"));

        // A row of several sub-items puts each of them, followed by CR LF, on the clipboard.
        list->clearSelection();
        // Columns 1 and 2 hold "a" and "b"; column 0 is empty and is not copied.
        auto *wide = new QTreeWidgetItem(list, QStringList{QString(), QStringLiteral("a"), QStringLiteral("b")});
        wide->setSelected(true);
        ZolvaneLog->Copy1Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\r\nb\r\n"));

        // With nothing selected the three items are off and do nothing.
        list->clearSelection();
        // Updates the enabled state of the edit items as the menu does before it opens.
        ZolvaneLog->Edit1Click();
        QVERIFY(!logAction("Cut1")->isEnabled());
        QVERIFY(!logAction("Copy1")->isEnabled());
        QVERIFY(!logAction("Delete1")->isEnabled());
        ZolvaneLog->Cut1Click();
        ZolvaneLog->Delete1Click();
        // Cut and Delete with no selection remove nothing: one, three and the wide row remain.
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(logAction("Copy1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
    }

    // Drives the edit actions through key presses on the list, which reach the window's shortcuts
    // only while it is active.
    void editShortcutsWorkFromTheKeyboard()
    {
        QTreeWidget *list = logList();
        AddRow(list, 0, QStringLiteral("[10:00:00] :  one"));
        AddRow(list, 1, QStringLiteral("[10:00:01] :  two"));
        AddRow(list, 3, QStringLiteral("[10:00:02] :  three"));
        ZolvaneLog->show();
        ZolvaneLog->activateWindow();
        // Shortcuts reach an inactive window's actions only in some setups, so the test waits
        // until it is active.
        QVERIFY(QTest::qWaitForWindowActive(ZolvaneLog));
        list->setFocus();
        // Makes "two" current and selected, the row the following keys act on.
        list->setCurrentItem(list->topLevelItem(1), 1);
        // A known clipboard text shows whether a key copied anything.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));

        // Ctrl+C is no copy key here: the clipboard keeps what it held.
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QCOMPARE(list->topLevelItemCount(), 3);

        // Keys in order: Ctrl+V copies "two"; Delete removes it, leaving one and three; Ctrl+A
        // selects both without touching the clipboard; Ctrl+X cuts only the first, "one", leaving
        // one row.
        const struct {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            const char *clipboard; // after the key
            int rowsLeft;
        } steps[] = {
            {Qt::Key_V, Qt::ControlModifier, "[10:00:01] :  two\r\n", 3}, // Copy
            {Qt::Key_Delete, Qt::NoModifier, "[10:00:01] :  two\r\n", 2}, // Delete
            {Qt::Key_A, Qt::ControlModifier, "[10:00:01] :  two\r\n", 2}, // Select All
            {Qt::Key_X, Qt::ControlModifier, "[10:00:00] :  one\r\n", 1}, // Cut: the first row only
        };
        // Each key's clipboard text and row count is checked before the next key, since each step
        // works on the rows left by the one before.
        for (const auto &step : steps) {
            QTest::keyClick(list, step.key, step.modifiers);
            QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(step.clipboard));
            QCOMPARE(list->topLevelItemCount(), step.rowsLeft);
        }
        // Only "three" remains after the four keys.
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("[10:00:02] :  three"));
        // Hidden again so later tests start without the log window shown.
        ZolvaneLog->hide();
    }

    // A warning added through AddLogLine becomes a row with image index 3, an empty caption and
    // one text prefixed by the time, and copying it gives that text with CR LF.
    void rowsOfTheLogLineEntryLandInTheListAndCopyWhole()
    {
        QTreeWidgetItem *row = AddLogLine(QStringLiteral("Transcoding started"), LogKindWarning);
        // AddLogLine returns the row it added, which must be the list's only row.
        QVERIFY(row);
        QCOMPARE(logList()->topLevelItemCount(), 1);
        QCOMPARE(logList()->topLevelItem(0), row);
        row->setSelected(true);
        ZolvaneLog->Copy1Click();
        const QString copied = QGuiApplication::clipboard()->text();
        // The time part is checked only for its form, since the clock gives its digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] :  Transcoding started\r\n$"))
                     .match(copied).hasMatch(), qPrintable(copied));
        const QList<TLogRow> rows = TZolvaneLog::RowsOfList(logList());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].ImageIndex, 3);
        QCOMPARE(rows[0].Caption, QByteArray());
        QCOMPARE(rows[0].SubItems.size(), 1);
    }

    // Save as proposes "Zolvane.log" with the log filter and writes the chosen file; after New,
    // Open loads that file back.
    void saveAsProposesTheLogNameAndOpenLoadsTheChosenFile()
    {
        AddRow(logList(), 1, QStringLiteral("[12:00:00] :  through the menus"));
        const QList<TLogRow> rows = TZolvaneLog::RowsOfList(logList());
        const QString path = m_dir.filePath(QStringLiteral("menu.log"));

        QString proposed;
        QStringList filters;
        // Answers the save dialog by putting the target path into its name field and accepting.
        std::unique_ptr<ModalAnswer> save(new ModalAnswer([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // Only the first proposal is kept, should the callback run again.
            if (proposed.isEmpty())
                proposed = name->text();
            filters = dialog->nameFilters();
            name->setText(path);
            static_cast<QDialog *>(dialog)->accept();
        }));
        logAction("Saveas1")->trigger();
        QCOMPARE(proposed, QStringLiteral("Zolvane.log"));
        QCOMPARE(filters, QStringList{QStringLiteral("Log Files (*.log)")});
        // One row of one sub-item, image 1, empty caption, and a text length of 31: 14 bytes of
        // "[12:00:00] :  " plus 17 of "through the menus".
        QCOMPARE(ReadFile(path), QByteArray("\x01\x00" "\x01\x00" "\x01\x00\x00\x00" "\x00\x00" "\x1f\x00", 12)
                                     + "[12:00:00] :  through the menus");

        // New empties the list, so the rows compared next come only from the file opened.
        logAction("New1")->trigger();
        QCOMPARE(logList()->topLevelItemCount(), 0);
        std::unique_ptr<ModalAnswer> open(ChooseFile(path));
        logAction("Open1")->trigger();
        // Open showed exactly one file dialog.
        QCOMPARE(open->Seen, 1);
        QCOMPARE(TZolvaneLog::RowsOfList(logList()), rows);
    }

    // Save as onto an existing file asks first: "No" shows the dialog again and leaves the file,
    // "Yes" replaces it.
    void saveAsAsksBeforeReplacingAFile()
    {
        AddRow(logList(), 0, QStringLiteral("[12:00:00] :  kept"));
        const QString path = m_dir.filePath(QStringLiteral("older.log"));
        WriteFile(path, "an older file");

        // Runs once answering No and once answering Yes, with the same existing file.
        for (const QMessageBox::StandardButton button : {QMessageBox::No, QMessageBox::Yes}) {
            QString question;
            int dialogs = 0;
            // Declared before the save answer so they outlive the callbacks that fill them; each
            // is created just before the window it answers opens.
            std::unique_ptr<ModalAnswer> answerQuestion, cancel;
            std::unique_ptr<ModalAnswer> save(new ModalAnswer([&](QWidget *w) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                QVERIFY(dialog);
                ++dialogs;
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
                // Set up while the save dialog is open, since accepting it brings the replace
                // question up.
                answerQuestion.reset(new ModalAnswer([&](QWidget *m) {
                    auto *box = qobject_cast<QMessageBox *>(m);
                    QVERIFY(box);
                    question = box->text();
                    // After "No" the save dialog comes again: it is cancelled.
                    if (button == QMessageBox::No)
                        cancel.reset(new ModalAnswer([&](QWidget *again) {
                            QVERIFY(qobject_cast<QFileDialog *>(again));
                            ++dialogs;
                            static_cast<QDialog *>(again)->reject();
                        }));
                    box->button(button)->click();
                }));
                // Accepting with an existing file's name leads to the replace question.
                static_cast<QDialog *>(dialog)->accept();
            }));
            logAction("Saveas1")->trigger();
            // The question names the file it would replace.
            QVERIFY2(question.contains(QStringLiteral("older.log")), qPrintable(question));
            if (button == QMessageBox::No) {
                // No: the first dialog and the one shown again, and the older file stays
                // unchanged.
                QCOMPARE(dialogs, 2);
                QCOMPARE(ReadFile(path), QByteArray("an older file"));
            } else {
                QCOMPARE(dialogs, 1);
                // Yes: one dialog, and the file now holds the row "kept", text length 14 + 4 = 18.
                QCOMPARE(ReadFile(path), QByteArray("\x01\x00" "\x01\x00" "\x00\x00\x00\x00" "\x00\x00" "\x12\x00", 12)
                                             + "[12:00:00] :  kept");
            }
        }
    }

    // A missing file gives a critical "I/O Error" box naming just the file name; a folder gives a
    // box naming the full path; in both cases the list keeps its row.
    void loadingAMissingFileShowsTheIOErrorBox()
    {
        QTreeWidget *list = logList();
        AddRow(list, 0, QStringLiteral("[10:00:00] :  stays"));
        // The answer exists before the load, which opens the box and waits on it.
        std::unique_ptr<ModalAnswer> box(CloseMessageBox());
        QVERIFY(!ZolvaneLog->LoadLog(list, m_dir.filePath(QStringLiteral("nothere.log"))));
        QCOMPARE(box->Seen, 1);
        QCOMPARE(box->Title, QStringLiteral("I/O Error"));
        QCOMPARE(box->Text, QStringLiteral("File \"nothere.log\" does not exist!"));
        QCOMPARE(box->Icon, QMessageBox::Critical);
        QCOMPARE(list->topLevelItemCount(), 1);

        // A name that exists but is no readable file is reported and changes nothing either.
        std::unique_ptr<ModalAnswer> folder(CloseMessageBox());
        // The temporary directory itself stands for a name that exists but is not a readable file.
        QVERIFY(!ZolvaneLog->LoadLog(list, m_dir.path()));
        QCOMPARE(folder->Seen, 1);
        // Only the start is fixed; what follows it may vary.
        QVERIFY2(folder->Text.startsWith(QStringLiteral("Cannot open file \"%1\".").arg(m_dir.path())),
                 qPrintable(folder->Text));
        QCOMPARE(list->topLevelItemCount(), 1);
    }

    // A named pipe chosen as the log file is refused without being waited for; the list stays.
    // A hang fails the test after ten seconds instead of blocking the run.
    void loadingAPipeIsRefusedWithoutWaiting()
    {
        QTreeWidget *list = logList();
        list->clear();
        AddRow(list, 0, QStringLiteral("[10:00:00] :  stays"));
        const QString path = m_dir.filePath(QStringLiteral("pipe.log"));
        // The pipe helper takes the path in the system's file-name encoding.
        const std::string pipe = QFile::encodeName(path).toStdString();
        QVERIFY(TPipeGuard::MakePipe(pipe));
        // Created before the guard's scope, so it also answers the box shown while the guard runs.
        std::unique_ptr<ModalAnswer> box(CloseMessageBox());
        {
            // The guard's scope ends before the box checks, so it is done with the pipe before
            // they run.
            TPipeGuard guard({pipe}, std::chrono::seconds(10));
            QVERIFY(!ZolvaneLog->LoadLog(list, path));
            QVERIFY2(!guard.Blocked(), "the log window waited on a named pipe");
        }
        QCOMPARE(box->Seen, 1);
        QCOMPARE(box->Title, QStringLiteral("I/O Error"));
        QCOMPARE(box->Icon, QMessageBox::Critical);
        // The box names the file and does not say that it is missing, since the pipe does exist.
        QVERIFY2(box->Text.contains(QStringLiteral("\"pipe.log\"")) && !box->Text.contains(QStringLiteral("exist")),
                 qPrintable(box->Text));
        QCOMPARE(list->topLevelItemCount(), 1);
        // Removed so the folder holds no pipe afterwards.
        QFile::remove(path);
    }

    // A file cut three bytes short loses only the last row's text, so the two whole rows are
    // loaded, the load returns false, and the box says "2 of its 3 rows".
    void truncatedFileLoadsItsCompleteRowsAndSaysSo()
    {
        const QList<TLogRow> rows{{0, "", {"[1] :  a"}}, {1, "", {"[2] :  b"}}, {3, "", {"[3] :  c"}}};
        const QByteArray whole = EncodeLogWindowFile(rows);
        const QString path = m_dir.filePath(QStringLiteral("cut.log"));
        // Three bytes cut from the end land inside "[3] :  c", the last row's 8-byte text.
        WriteFile(path, whole.left(whole.size() - 3));

        std::unique_ptr<ModalAnswer> box(CloseMessageBox());
        QVERIFY(!ZolvaneLog->LoadLog(logList(), path));
        // The rows before the cut are kept in the list even though the load reports failure.
        QCOMPARE(TZolvaneLog::RowsOfList(logList()), rows.mid(0, 2));
        QCOMPARE(box->Seen, 1);
        QVERIFY2(box->Text.contains(QStringLiteral("cut short")), qPrintable(box->Text));
        QVERIFY(box->Text.contains(QStringLiteral("2 of its 3 rows")));

        // A file too short to hold even the row count leaves the list alone.
        WriteFile(path, QByteArray(1, '\x05'));
        std::unique_ptr<ModalAnswer> second(CloseMessageBox());
        QVERIFY(!ZolvaneLog->LoadLog(logList(), path));
        QCOMPARE(second->Seen, 1);
        // The two rows from the earlier load are still there, so the failed load left the list
        // alone.
        QCOMPARE(logList()->topLevelItemCount(), 2);
    }

    // 65536 rows, one over what the two-byte count holds, and a first text of 70000 characters,
    // over the two-byte length, are saved in part with a warning.
    void oversizeListIsSavedInPartAndTheUserIsTold()
    {
        QTreeWidget *list = logList();
        QList<QTreeWidgetItem *> items;
        // Items are made without a parent and added in one call at the end, which gives the list
        // ownership of them.
        for (int i = 0; i < 65536; ++i) {
            auto *item = new QTreeWidgetItem;
            item->setData(0, TZolvaneLog::ImageIndexRole, 0);
            item->setText(1, QString::number(i));
            items.append(item);
        }
        items.first()->setText(1, QString(70000, QLatin1Char('z')));
        list->addTopLevelItems(items);
        const QString path = m_dir.filePath(QStringLiteral("big.log"));

        std::unique_ptr<ModalAnswer> box(CloseMessageBox());
        // Saving in part still counts as success.
        QVERIFY(ZolvaneLog->SaveLog(list, path));
        QCOMPARE(box->Seen, 1);
        // One row after the first 65535 and one long text are dropped or cut, and the message
        // gives both counts.
        QVERIFY2(box->Text.contains(QStringLiteral("1 rows after the first 65535")), qPrintable(box->Text));
        QVERIFY(box->Text.contains(QStringLiteral("1 texts longer than 65535 bytes")));

        // Decodes the saved bytes directly; CutShort false means the shortened file is still
        // complete in its own right.
        const TLogReadResult read = DecodeLogWindowFile(ReadFile(path));
        QVERIFY(!read.CutShort);
        QCOMPARE(read.Rows.size(), 65535);
        // The 70000-character first text is cut to its first 65535 bytes.
        QCOMPARE(read.Rows.first().SubItems.first(), QByteArray(65535, 'z'));
        // The last saved row is index 65534, the row with text "65535" being the one dropped.
        QCOMPARE(read.Rows.last().SubItems.first(), QByteArray("65534"));
    }

    // A target inside folders that do not exist fails to save, and the box names the full path.
    void unwritableSaveTargetIsReported()
    {
        std::unique_ptr<ModalAnswer> box(CloseMessageBox());
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/x.log"));
        QVERIFY(!ZolvaneLog->SaveLog(logList(), path));
        QCOMPARE(box->Seen, 1);
        QVERIFY(box->Text.startsWith(QStringLiteral("Cannot create file \"%1\".").arg(path)));
    }

    // Close hides the log window and unticks Log1 without a toggled signal, so nothing connected
    // to Log1 runs; closing again also leaves it unticked.
    void closingTheLogWindowUnticksViewLogOnly()
    {
        // Made checkable and ticked, as it is while the log window is shown.
        auto *log1 = MainControl<QAction>("Log1");
        log1->setCheckable(true);
        log1->setChecked(true);
        int toggles = 0;
        auto connection = connect(log1, &QAction::toggled, this, [&] { ++toggles; });
        AddRow(logList(), 0, QStringLiteral("[11:00:00] :  survives"));

        ZolvaneLog->show();
        logAction("Close1")->trigger();
        QVERIFY(!ZolvaneLog->isVisible());
        QVERIFY(!log1->isChecked());
        // No toggled emission: the untick does not re-enter whatever handles Log1.
        QCOMPARE(toggles, 0);
        disconnect(connection);

        ZolvaneLog->show();
        // Hiding keeps the list's rows.
        QCOMPARE(logList()->topLevelItemCount(), 1);
        ZolvaneLog->close();
        QVERIFY(!log1->isChecked());
    }

    // ---- Aud-X notice ----------------------------------------------------------------------

    void audXOkFallsBackToStereoMp3()
    {
        // MainControl reuses or adds these radio buttons on the main window.
        auto *stereo = MainControl<QRadioButton>("rbMP3Ch2");
        auto *surround = MainControl<QRadioButton>("rbMP3Ch6");
        // The 5.1 choice stands only while the Aud-X encoder is installed.
        QTemporaryDir audx;
        // An empty audx.exe in a temporary folder is enough to let the 5.1 choice be checked.
        QFile encoder(audx.filePath(QStringLiteral("audx.exe")));
        QVERIFY(encoder.open(QIODevice::WriteOnly));
        encoder.close();
        // The global folder is saved and put back right after checking, so only the check sees the
        // temporary folder; the 5.1 choice stays checked afterwards.
        const QByteArray audxFolder = AudXFolder;
        AudXFolder = audx.path().toLocal8Bit();
        surround->setChecked(true);
        AudXFolder = audxFolder;
        QVERIFY(surround->isChecked());
        int handlerRuns = 0;
        // Adds one for each switch to on, so it counts runs of the stereo handler.
        auto connection = connect(stereo, &QRadioButton::toggled, this, [&](bool on) { handlerRuns += on; });
        AudXForm->show();
        AudXForm->findChild<QPushButton *>(QStringLiteral("btOk"))->click();
        disconnect(connection);
        QVERIFY(!AudXForm->isVisible());
        QVERIFY(stereo->isChecked());
        // OK hides the notice and switches to stereo, with one run of the stereo toggle.
        QCOMPARE(handlerRuns, 1);
    }

    // ---- tool paths ------------------------------------------------------------------------

    void programLookupIgnoresCase_data()
    {
        // File names made in a temporary folder; a trailing "/" makes a folder of that name
        // instead.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected"); // edKandrum, edKaparto, edSoX; "" = unchanged
        // The edits receive the names as they are on disk, so that the paths name real files.
        QTest::newRow("design names") << QStringList{"Kandrum.exe", "Kaparto.exe", "sox.exe"}
                                      << QStringList{"Kandrum.exe", "Kaparto.exe", "sox.exe"};
        QTest::newRow("any case") << QStringList{"KANDRUM.EXE", "kaparto.Exe", "SoX.exe"}
                                  << QStringList{"KANDRUM.EXE", "kaparto.Exe", "SoX.exe"};
        // Only "kaparto.exe" matches; "Kandrum.exe.bak" and "sox" have other names, so the
        // transcoder and SoX edits stay as set.
        QTest::newRow("only the splitter") << QStringList{"kaparto.exe", "Kandrum.exe.bak", "sox"}
                                           << QStringList{"", "kaparto.exe", ""};
        QTest::newRow("a folder of that name is no program") << QStringList{"kandrum.exe/"}
                                                             << QStringList{"", "", ""};
    }

    // Fills each edit with the program found in the folder whatever its case, under the name it
    // has on disk, and leaves an edit untouched when no matching file is there.
    void programLookupIgnoresCase()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        for (const QString &file : files) {
            if (file.endsWith(QLatin1Char('/')))
                QDir(folder).mkdir(file.chopped(1));
            else
                WriteFile(folder + file);
        }
        const char *edits[] = {"edKandrum", "edKaparto", "edSoX"};
        for (const char *edit : edits)
            exeControl<QLineEdit>(edit)->setText(QStringLiteral("/before/") + QLatin1String(edit));

        // The folder is passed with its trailing slash.
        ExeBrowse->LookInFolder(folder);
        for (int i = 0; i < 3; ++i) {
            // An empty expected entry stands for the edit's starting text; otherwise folder plus
            // the name on disk.
            const QString want = expected[i].isEmpty() ? QStringLiteral("/before/") + QLatin1String(edits[i])
                                                       : folder + expected[i];
            QCOMPARE(exeControl<QLineEdit>(edits[i])->text(), want);
            if (!expected[i].isEmpty())
                QVERIFY(QFileInfo(want).isFile());
        }
    }

    // Showing the dialog replaces a transcoder path that names no existing file with the one in
    // the program's folder, keeps the SoX path, and OK stores both.
    void showingPutsTheProgramFoldersTranscoderBack()
    {
        const QString folder = ProgramFolder();
        // Named in an odd case, so the path taken is the one on disk, "kandrum.EXE".
        const QString own = folder + QStringLiteral("kandrum.EXE");
        WriteFile(own);
        QLineEdit *kandrum = exeControl<QLineEdit>("edKandrum");
        QLineEdit *sox = exeControl<QLineEdit>("edSoX");
        kandrum->setText(QStringLiteral("/elsewhere/Kandrum.exe"));
        sox->setText(QStringLiteral("/usr/bin/sox.exe"));

        // Presses OK as soon as the dialog shows, after its showing has set the paths.
        std::unique_ptr<ModalAnswer> ok(new ModalAnswer([this](QWidget *) {
            exeControl<QPushButton>("btOk")->click();
        }));
        QCOMPARE(ExeBrowse->exec(), int(QDialog::Accepted));
        // Removed before the comparisons so it is gone even when one of them fails.
        QFile::remove(own);
        QCOMPARE(kandrum->text(), own);
        QCOMPARE(sox->text(), QStringLiteral("/usr/bin/sox.exe"));

        // OK stores the program's copy.
        const TIniFile ini(SettingsFilePath());
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("Kandrum_path"), QString()), own);
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("SoX_path"), QString()),
                 QStringLiteral("/usr/bin/sox.exe"));
    }

    // With the transcoder edit empty, showing the dialog finds Kandrum.exe in a "Kandrum" folder
    // beside the program.
    void showingFindsTheTranscoderFolderBesideTheProgram()
    {
        const QString folder = ProgramFolder() + QStringLiteral("Kandrum/");
        QVERIFY(QDir().mkpath(folder));
        WriteFile(folder + QStringLiteral("Kandrum.exe"));
        exeControl<QLineEdit>("edKandrum")->clear();

        std::unique_ptr<ModalAnswer> ok(new ModalAnswer([this](QWidget *) {
            exeControl<QPushButton>("btOk")->click();
        }));
        ExeBrowse->exec();
        // The folder is removed before the check, so it never stays behind.
        QDir(folder).removeRecursively();
        QCOMPARE(exeControl<QLineEdit>("edKandrum")->text(), folder + QStringLiteral("Kandrum.exe"));
    }

    // A transcoder the user chose elsewhere is kept when the dialog is shown again, while an empty
    // splitter edit is filled from the transcoder folder beside the program.
    void showingKeepsTheTranscoderTheUserChoseElsewhere()
    {
        // The transcoder folder beside the program holds its own transcoder and splitter.
        const QString bundled = ProgramFolder() + QStringLiteral("Kandrum/");
        QVERIFY(QDir().mkpath(bundled));
        WriteFile(bundled + QStringLiteral("Kandrum.exe"));
        WriteFile(bundled + QStringLiteral("kaparto.exe"));
        // The user's transcoder lies elsewhere; no splitter is chosen yet.
        QTemporaryDir mine;
        const QString chosen = mine.filePath(QStringLiteral("Kandrum.exe"));
        WriteFile(chosen);
        exeControl<QLineEdit>("edKaparto")->clear();
        exeControl<QLineEdit>("edKandrum")->clear();
        {
            // Answers the file dialog that the browse button opens with the user's transcoder; it
            // lives only for this block.
            std::unique_ptr<ModalAnswer> choose(ChooseFile(chosen));
            ExeBrowse->btKandrumClick();
            // The browse button opened exactly one file dialog.
            QCOMPARE(choose->Seen, 1);
        }
        QCOMPARE(exeControl<QLineEdit>("edKandrum")->text(), chosen);

        // Showing the dialog again and pressing OK keeps and stores the user's choice; the empty
        // splitter edit is filled from the transcoder folder, with the name found there.
        std::unique_ptr<ModalAnswer> ok(new ModalAnswer([this](QWidget *) {
            exeControl<QPushButton>("btOk")->click();
        }));
        ExeBrowse->exec();
        QDir(bundled).removeRecursively();
        QCOMPARE(exeControl<QLineEdit>("edKandrum")->text(), chosen);
        QCOMPARE(exeControl<QLineEdit>("edKaparto")->text(), bundled + QStringLiteral("kaparto.exe"));
        const TIniFile ini(SettingsFilePath());
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("Kandrum_path"), QString()), chosen);
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("Kaparto_path"), QString()),
                 bundled + QStringLiteral("kaparto.exe"));
    }

    // Cancelling the browse dialog changes nothing; choosing a transcoder also fills the splitter
    // and SoX edits from the same folder, under their names on disk.
    void choosingATranscoderTakesTheToolsBesideIt()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        WriteFile(folder + QStringLiteral("Kandrum.exe"));
        // Upper and mixed case names show that the match ignores case and the edits keep the names
        // on disk.
        WriteFile(folder + QStringLiteral("KAPARTO.exe"));
        WriteFile(folder + QStringLiteral("Sox.Exe"));
        // Old values that a cancelled browse must leave in place.
        exeControl<QLineEdit>("edKaparto")->setText(QStringLiteral("/old/Kaparto.exe"));
        exeControl<QLineEdit>("edSoX")->setText(QStringLiteral("/old/sox.exe"));

        {
            std::unique_ptr<ModalAnswer> cancel(CancelFileDialog());
            ExeBrowse->btKandrumClick();
            QCOMPARE(cancel->Seen, 1);
            QCOMPARE(exeControl<QLineEdit>("edKaparto")->text(), QStringLiteral("/old/Kaparto.exe"));
        }
        std::unique_ptr<ModalAnswer> choose(ChooseFile(folder + QStringLiteral("Kandrum.exe")));
        ExeBrowse->btKandrumClick();
        QCOMPARE(choose->Seen, 1);
        // The tools beside it are taken under the names they have there.
        QCOMPARE(exeControl<QLineEdit>("edKandrum")->text(), folder + QStringLiteral("Kandrum.exe"));
        QCOMPARE(exeControl<QLineEdit>("edKaparto")->text(), folder + QStringLiteral("KAPARTO.exe"));
        QCOMPARE(exeControl<QLineEdit>("edSoX")->text(), folder + QStringLiteral("Sox.Exe"));
    }

    // OK stores the three edits exactly as written: non-ASCII text, an empty string and text that
    // is no path.
    void okStoresTheThreePathsAsTheyStand()
    {
        exeControl<QLineEdit>("edKandrum")->setText(QStringLiteral("/opt/t\u00e9st/Kandrum.exe"));
        exeControl<QLineEdit>("edKaparto")->clear();
        exeControl<QLineEdit>("edSoX")->setText(QStringLiteral("not a path"));
        // Calls the OK handler directly, without showing the dialog.
        ExeBrowse->btOkClick();
        const TIniFile ini(SettingsFilePath());
        const QString s = QStringLiteral("Zolvane");
        QCOMPARE(ini.ReadString(s, QStringLiteral("Kandrum_path"), QStringLiteral("?")),
                 QStringLiteral("/opt/t\u00e9st/Kandrum.exe"));
        // The "?" default shows that the empty value was written and not left out, which
        // ValueExists confirms.
        QCOMPARE(ini.ReadString(s, QStringLiteral("Kaparto_path"), QStringLiteral("?")), QString());
        QVERIFY(ini.ValueExists(s, QStringLiteral("Kaparto_path")));
        QCOMPARE(ini.ReadString(s, QStringLiteral("SoX_path"), QStringLiteral("?")), QStringLiteral("not a path"));
    }

    // When the settings cannot be written, OK shows a critical box naming the settings file,
    // closes the dialog as accepted, and keeps the edit's text.
    void okThatCannotStoreReportsItAndStillCloses()
    {
        // A folder in the settings file's place makes every write fail.
        QFile::remove(SettingsFilePath());
        // A folder at the settings file's path.
        QVERIFY(QDir().mkdir(SettingsFilePath()));
        exeControl<QLineEdit>("edKandrum")->setText(QStringLiteral("/chosen/Kandrum.exe"));

        // OK is pressed once and the error box answered; a dialog still open after that is ended
        // from outside, which the result shows.
        std::unique_ptr<ModalAnswer> error;
        int presses = 0;
        // On the first show it sets up the answer for the error box and presses OK; any later call
        // ends the dialog as rejected, which the result would show.
        std::unique_ptr<ModalAnswer> ok(new ModalAnswer([&](QWidget *) {
            if (presses++ == 0) {
                error.reset(CloseMessageBox());
                exeControl<QPushButton>("btOk")->click();
            } else {
                ExeBrowse->done(QDialog::Rejected);
            }
        }));
        const int result = ExeBrowse->exec();
        // Removes the folder so later tests can write the settings file again.
        QDir().rmdir(SettingsFilePath());
        // Accepted shows that OK itself closed the dialog after the error.
        QCOMPARE(result, int(QDialog::Accepted));
        QVERIFY(!ExeBrowse->isVisible());
        QVERIFY(error);
        QCOMPARE(error->Icon, QMessageBox::Critical);
        QCOMPARE(error->Text, QStringLiteral("Unable to write to %1").arg(SettingsFilePath()));
        QCOMPARE(exeControl<QLineEdit>("edKandrum")->text(), QStringLiteral("/chosen/Kandrum.exe"));
    }

    // ---- command-line editor ---------------------------------------------------------------

    void leavingTheEditorUnchangedKeepsTheBuiltCommand()
    {
        // Clears the edited mark so the test starts from a command that is not marked as edited.
        ResetCommandLineEdited();
        auto *editor = KDCL->findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
        // What the builder does: clear the editor, then add the command as one line.
        editor->clear();
        // append adds the command as a paragraph of the cleared editor, as the builder does.
        editor->append(QStringLiteral("\"Kandrum.exe\" -core( -input \"\" -output \"\" )"));

        // Three focus events sent directly, without real focus changes: entering, leaving for a
        // popup such as the context menu, and really leaving.
        QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(editor, &in);
        QApplication::sendEvent(editor, &out);
        // Entering and leaving without a change leaves the mark unset.
        QVERIFY(!CommandLineEdited());

        // A change, even through the editor's context menu, marks the command as edited on leaving.
        QApplication::sendEvent(editor, &in);
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(QStringLiteral(" -extra"));
        // Leaving for a popup does not count as leaving the editor, so the mark is not set yet.
        QApplication::sendEvent(editor, &popup);
        QVERIFY(!CommandLineEdited());
        // The real leave after the change sets the mark.
        QApplication::sendEvent(editor, &out);
        QVERIFY(CommandLineEdited());

        // Once set, the mark stays, whatever the builder puts into the editor afterwards.
        editor->clear();
        editor->append(QStringLiteral("rebuilt"));
        QApplication::sendEvent(editor, &in);
        QApplication::sendEvent(editor, &out);
        QVERIFY(CommandLineEdited());
    }

    // Copy puts the editor's whole plain text on the clipboard, non-ASCII characters and both
    // lines included.
    void copyPutsTheWholeTextOnTheClipboard()
    {
        auto *editor = KDCL->findChild<QTextEdit *>(QStringLiteral("RichEdit1"));
        editor->setPlainText(QStringLiteral("\"/opt/Kandrum.exe\" -core( -input \"/m/caf\u00e9.ac3\" )\nsecond line"));
        // Cleared so only the button's copy can make the texts match.
        QGuiApplication::clipboard()->clear();
        KDCL->findChild<QPushButton *>(QStringLiteral("btCopyEditKDCL"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), editor->toPlainText());
    }

    // Run starts the batch even while the main window's start button is disabled, and leaves that
    // button as it was.
    void runStartsTheBatchWhateverTheStartButtonSays()
    {
        auto *start = MainForm->findChild<QAbstractButton *>(QStringLiteral("bbStartProcess"));
        QVERIFY(start);
        start->setEnabled(false);
        // A non-zero row index that the start must reset to 0.
        MainForm->RowIndex = 5;
        // With an empty job list the start refuses with a message of its own; that it ran at all
        // shows in the batch state it resets first.
        std::unique_ptr<ModalAnswer> box(CloseMessageBox());
        KDCL->findChild<QPushButton *>(QStringLiteral("btRunEditKDCL"))->click();
        QCOMPARE(MainForm->RowIndex, 0);
        QCOMPARE(box->Seen, 1);
        // The start button stays disabled after the run.
        QVERIFY(!start->isEnabled());
    }

    // Closing the editor or pressing Escape hides it and unticks the main window's view box.
    void closingOrCancellingUnticksTheViewBox()
    {
        // Reuses or adds the view check box on the main window.
        auto *view = MainControl<QCheckBox>("chOTAViewKDCL");
        int toggles = 0;
        auto connection = connect(view, &QCheckBox::toggled, this, [&] { ++toggles; });

        view->setChecked(true);
        KDCL->show();
        KDCL->close();
        QVERIFY(!KDCL->isVisible());
        QVERIFY(!view->isChecked());
        // Two toggles: the tick before showing and the untick on closing.
        QCOMPARE(toggles, 2); // the box's own handler ran on the untick

        view->setChecked(true);
        KDCL->show();
        // Escape works as the dialog's Cancel.
        QTest::keyClick(KDCL, Qt::Key_Escape); // the Cancel button
        QVERIFY(!KDCL->isVisible());
        QVERIFY(!view->isChecked());
        disconnect(connection);
    }

    // The editor writes its position when the windows are destroyed and the next instance opens at
    // it.
    void editorPositionIsStoredAtExitAndRestoredWhenShown()
    {
        KDCL->show();
        KDCL->move(123, 45);
        // The position read back after moving, since the window system may place it a little
        // differently from the requested point.
        const QPoint stored = KDCL->pos();
        KDCL->hide();
        DestroyZolvaneWindows(); // the editor writes its position
        const TIniFile ini(SettingsFilePath());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Zolvane"), QStringLiteral("kdcmdl_left"), -1), stored.x());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Zolvane"), QStringLiteral("kdcmdl_top"), -1), stored.y());

        CreateZolvaneWindows();
        KDCL->show();
        // Showing the new editor restores the stored point.
        QCOMPARE(KDCL->pos(), stored);
        KDCL->hide();
    }

    // A run in which the editor is never opened keeps the position stored by an earlier run.
    void editorPositionSurvivesARunThatNeverOpensIt()
    {
        // Stores a position through one run with the editor shown, then runs once without opening
        // it.
        KDCL->show();
        KDCL->move(31, 57);
        const QPoint stored = KDCL->pos();
        KDCL->hide();
        DestroyZolvaneWindows();

        CreateZolvaneWindows(); // a run without the editor
        // Destroying windows whose editor never opened must not overwrite the stored position.
        DestroyZolvaneWindows();
        const TIniFile ini(SettingsFilePath());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Zolvane"), QStringLiteral("kdcmdl_left"), -1), stored.x());
        QCOMPARE(ini.ReadInteger(QStringLiteral("Zolvane"), QStringLiteral("kdcmdl_top"), -1), stored.y());

        CreateZolvaneWindows();
        // Ticking the view box shows the editor, which may happen after the event loop runs, hence
        // the waiting check.
        auto *view = MainControl<QCheckBox>("chOTAViewKDCL");
        view->setChecked(true);
        QTRY_VERIFY(KDCL->isVisible());
        QCOMPARE(KDCL->pos(), stored);
        view->setChecked(false);
        KDCL->hide();
    }

    // A stored position that lies off the screen opens the editor on it, whatever the numbers.
    void editorStoredOffTheScreenOpensOnIt_data()
    {
        // Stored coordinates, from far off the screen to the limits of int.
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("far right, above") << 100000 << -70000;
        QTest::newRow("largest") << INT_MAX << INT_MAX;
        QTest::newRow("smallest") << INT_MIN << INT_MIN;
    }
    void editorStoredOffTheScreenOpensOnIt()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        // Hidden first so that showing applies the stored values just written.
        KDCL->hide();
        TIniFile ini(SettingsFilePath());
        ini.WriteInteger(QStringLiteral("Zolvane"), QStringLiteral("kdcmdl_left"), left);
        ini.WriteInteger(QStringLiteral("Zolvane"), QStringLiteral("kdcmdl_top"), top);
        KDCL->show();
        // The whole frame, window decoration included, must lie inside the screen's available
        // area.
        const QRect area = KDCL->screen()->availableGeometry();
        const QRect frame = KDCL->frameGeometry();
        KDCL->hide();
        // On failure the message gives the frame's top-left corner.
        QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2").arg(frame.x()).arg(frame.y())));
    }
};

// Creates the application and runs the private slots in declaration order, each test function
// after init; the moc include is needed because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
