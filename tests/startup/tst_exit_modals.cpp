// Modal windows across whole sessions in one process: the tool-path dialog of the first showing,
// the dialogs the menus open, the exit by the close button or by File > Quit, and what the exit
// tells. One watcher answers every modal window for as long as the test runs, also after the
// windows are gone, as a user at the screen would: no window may stay on the toolkit's list of
// modal windows once it has been answered, and none may wait for an answer while the windows are
// being destroyed.
#include "IniFile.h"
#include "LanguageStrings.h"
#include "UExeBrowser.h"
#include "UMain.h"
#include "URessources.h"
#include "ZolvaneApp.h"

#include <QtTest>
#include <QtWidgets>

#include "SessionExit.h"
#include "WindowSetUp.h"

namespace {

const QString kTranscoder = QStringLiteral(ZOLVANE_TRANSCODER_DIR "/Kandrum.exe");

// A modal window as the watcher found it, before answering it.
struct Answered {
    QString name;           // objectName, or the class name of a message box
    QString text;           // a message box's text
    QString parent;         // class name of the window it was opened on, or "none"
    bool mainWindowAlive;   // whether the main window still existed
    int reportRows;         // rows in the log window when it was answered, or -1 without one
};

// Answers every modal window that is shown while it lives: the tool-path dialog with the build's
// transcoder and its OK button, a message box with OK, any other dialog by its close box.
class ModalWatcher : public QObject
{
public:
    QList<Answered> answered;

    ModalWatcher()
    {
        m_poll.setInterval(5);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            Answered seen;
            seen.name = modal->objectName().isEmpty() ? QString::fromLatin1(modal->metaObject()->className())
                                                      : modal->objectName();
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (box)
                seen.text = box->text();
            seen.parent = modal->parentWidget()
                ? QString::fromLatin1(modal->parentWidget()->window()->metaObject()->className())
                : QStringLiteral("none");
            seen.mainWindowAlive = MainForm != nullptr;
            seen.reportRows = LogListView() ? LogListView()->topLevelItemCount() : -1;
            answered << seen;
            if (box) {
                box->accept();
            } else if (modal == ExeBrowse) {
                ExeBrowse->findChild<QLineEdit *>(QStringLiteral("edKandrum"))->setText(kTranscoder);
                QMetaObject::invokeMethod(ExeBrowse, "btOkClick");
            } else {
                modal->close();
            }
        });
        m_poll.start();
    }

    QStringList names() const
    {
        QStringList list;
        for (const Answered &a : answered)
            list << a.name;
        return list;
    }

private:
    QTimer m_poll;
};

// The windows as the window tests make them: created, then the main window shown, whose first
// showing runs the start-up.
void StartSession()
{
    WindowSetUp::CreateWindowsFromTheSettingsFile();
    MainForm->show();
}

// Warning rows of the start-up report other than the one about the 5.1 MP3 encoder.
int HelperFileWarnings()
{
    int warnings = 0;
    QTreeWidget *list = LogListView();
    for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        warnings += row->data(0, LogImageIndexRole).toInt() == LogKindWarning
                    && !row->text(1).contains(QStringLiteral("Aud-X"));
    }
    return warnings;
}

void ExitBy(bool closeButton)
{
    QVERIFY(ExitThroughTheEventLoop([closeButton] {
        if (closeButton)
            MainForm->close();
        else
            MainForm->Quit1->trigger();
    }));
}

} // namespace

class TestExitModals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The program finds its language files beside it.
        QVERIFY(QDir().mkpath(ProgramFolder() + QStringLiteral("lang")));
        QFile::remove(ProgramFolder() + QStringLiteral("lang/English.ini"));
        QVERIFY(QFile::copy(QStringLiteral(ZOLVANE_BIN_DIR "/lang/English.ini"),
                            ProgramFolder() + QStringLiteral("lang/English.ini")));
    }
    void init()
    {
        QFile::remove(WindowSetUp::SettingsFile());
        TMainForm::MessageHook = nullptr;
        QVERIFY2(!QuitIsPending(), "an earlier test left a request to end an event loop");
    }

    // Sessions one after the other, each a first start without a settings file, each ended by
    // the close button or by File > Quit: every first showing waits for the tool-path dialog
    // before it writes its report (which then finds the helper files beside the chosen
    // transcoder), the same dialog shown again from the menu waits again, and the other dialogs
    // of the menus each close. After each answer, and after each exit, no window is left on the
    // list of modal windows.
    void dialogsAcrossSessions_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("close button") << true;
        QTest::newRow("File > Quit") << false;
    }
    void dialogsAcrossSessions()
    {
        QFETCH(bool, closeButton);
        ModalWatcher watcher;
        const QStringList menuItems{"exe", "AdvSettings", "About1", "MiCreateLstFile", "MiCreatemuxFile", "exe"};
        for (int session = 0; session < 3; ++session) {
            QFile::remove(WindowSetUp::SettingsFile());
            watcher.answered.clear();
            StartSession();
            QCOMPARE(watcher.names(), QStringList{QStringLiteral("ExeBrowse")});
            QCOMPARE(watcher.answered.first().reportRows, 0);
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            QCOMPARE(ExeBrowse->findChild<QLineEdit *>(QStringLiteral("edKandrum"))->text(), kTranscoder);
            QVERIFY(LogListView()->topLevelItemCount() > 0);
            QCOMPARE(HelperFileWarnings(), 0);

            for (const QString &item : menuItems) {
                const int before = watcher.answered.size();
                QAction *action = MainForm->findChild<QAction *>(item);
                QVERIFY2(action && action->isEnabled(), qPrintable(item));
                action->trigger();
                QVERIFY2(watcher.answered.size() > before, qPrintable(item));
                QVERIFY2(!watcher.answered.at(before).name.isEmpty(), qPrintable(item));
                QVERIFY2(!QApplication::activeModalWidget(), qPrintable(item));
            }

            ExitBy(closeButton);
            DestroyZolvaneWindows();
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
            QVERIFY(!QuitIsPending());
            QCOMPARE(TIniFile(WindowSetUp::SettingsFile()).ReadString(QStringLiteral("Zolvane"), QStringLiteral("Kandrum_path"), {}),
                     kTranscoder);
        }
    }

    // A value that the settings file cannot hold (a delay with a line break) is told at exit once
    // every window is gone: the message box has no window to be opened on, and no
    // window waits in its destructor while the box waits for its answer. The settings the main
    // window would have written are left out, and the program ends.
    void settingsRefusedAtExitAreToldOnceTheWindowsAreGone_data()
    {
        QTest::addColumn<bool>("closeButton");
        QTest::newRow("close button") << true;
        QTest::newRow("File > Quit") << false;
    }
    void settingsRefusedAtExitAreToldOnceTheWindowsAreGone()
    {
        QFETCH(bool, closeButton);
        QFile stored(WindowSetUp::SettingsFile());
        QVERIFY(stored.open(QIODevice::WriteOnly));
        stored.write("[Zolvane]\r\nKandrum_path=" + kTranscoder.toLocal8Bit() + "\r\n");
        stored.close();
        ModalWatcher watcher;
        // As the program runs it: the event loop shows the main window; the delay box is ticked
        // and its edit given a delay that holds a line break (typing cannot put one there: the
        // edit refuses such keys and pastes), then the user leaves.
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(MainForm && MainForm->isVisible());
            MainForm->chOTADelay->setChecked(true);
            MainForm->edOTADelay->setText(QStringLiteral("12\n34"));
            if (closeButton)
                MainForm->close();
            else
                MainForm->Quit1->trigger();
        });
        // A session that does not end fails here instead of hanging.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        guard.start(30000);
        QCOMPARE(ZolvaneSession(), 0);
        guard.stop();
        const QString told = LanguageStrings.SettingsValueLineBreak.isEmpty()
            ? QString()
            : LanguageStrings.SettingsValueLineBreak.arg(WindowSetUp::SettingsFile(), QStringLiteral("delay"),
                                                          QStringLiteral("Zolvane"));
        QCOMPARE(watcher.answered.size(), 1);
        const Answered box = watcher.answered.first();
        QCOMPARE(box.name, QStringLiteral("QMessageBox"));
        if (!told.isEmpty())
            QCOMPARE(box.text, told);
        QVERIFY2(box.text.contains(QStringLiteral("delay")), qPrintable(box.text));
        QCOMPARE(box.parent, QStringLiteral("none"));
        QVERIFY2(!box.mainWindowAlive, "the box waited for its answer while the main window was being destroyed");
        QCOMPARE(box.reportRows, -1);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(MainForm == nullptr && ExeBrowse == nullptr);
        const TIniFile ini(WindowSetUp::SettingsFile());
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("Kandrum_path"), {}), kTranscoder);
        QCOMPARE(ini.ReadString(QStringLiteral("Zolvane"), QStringLiteral("delay"), QStringLiteral("absent")),
                 QStringLiteral("absent"));
    }
};

QTEST_MAIN(TestExitModals)
#include "tst_exit_modals.moc"
