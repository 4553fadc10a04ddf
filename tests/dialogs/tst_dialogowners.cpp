// Every dialog of the program belongs to a window, so that the window manager stacks it above that
// window and what stands above it: the command-line viewer is a tool window of the main window
// (never kept above all windows), the program's dialogs belong to the main window, and a message
// box or file dialog belongs to the window it was opened from, also when its code names none.
#include "DosCommand.h"
#include "ModalAnswer.h"
#include "UMain.h"
#include "ULameFrame.h"
#include "WindowSetUp.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>
#include <memory>

namespace {

// What the modal window that `open` brings up shows of itself, answered by closing it.
struct Seen {
    QString className;
    QString owner; // class name of the window its window belongs to, or "" for none
};

QString ClassOfWindow(const QWindow *window)
{
    if (!window)
        return QString();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return QString::fromLatin1(top->metaObject()->className());
    return QStringLiteral("?");
}

Seen OpenAndClose(const std::function<void()> &open)
{
    Seen seen;
    std::unique_ptr<ModalAnswer> answer(new ModalAnswer([&seen](QWidget *w) {
        seen.className = QString::fromLatin1(w->metaObject()->className());
        seen.owner = ClassOfWindow(w->windowHandle() ? w->windowHandle()->transientParent() : nullptr);
        // Ended without an answer (the tool paths refuse Escape and Cancel).
        static_cast<QDialog *>(w)->done(QDialog::Rejected);
    }));
    open();
    return seen;
}

} // namespace

class TestDialogOwners : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(WindowSetUp::CreateWindowsWithTheBuildsTranscoder());
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
        MainForm->Eng->trigger();
    }
    void cleanupTestCase() { WindowSetUp::DestroyWindowsAndSettings(); }

    // The viewer shown from the menu is a tool window of the main window.
    void theViewerIsAToolWindowOfTheMainWindow()
    {
        MainForm->findChild<QAction *>(QStringLiteral("EditKDCL"))->trigger();
        QWidget *viewer = CaptionlessWindow("TKDCL");
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->isVisible());
        QCOMPARE(viewer->windowType(), Qt::Tool);
        QVERIFY(!(viewer->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(viewer->windowHandle());
        QCOMPARE(viewer->windowHandle()->transientParent(), MainForm->windowHandle());
    }

    // With the viewer shown, each dialog opened from the main window belongs to the main window.
    void dialogsBelongToTheMainWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("File > Create lst File") << "MiCreateLstFile" << "TFileListWriter";
        QTest::newRow("File > Create mux File") << "MiCreatemuxFile" << "TKDMuxFileWizard";
        QTest::newRow("Go to... > Advanced Settings") << "AdvSettings" << "TAdvancedSet";
        QTest::newRow("Go to... > Exe Files Browser") << "exe" << "TExeBrowse";
        QTest::newRow("? > About") << "About1" << "TAbout";
        QTest::newRow("File > Add Files...") << "Open1" << "QFileDialog";
        QTest::newRow("Advanced Settings button") << "btnAdvSettings" << "TAdvancedSet";
        QTest::newRow("MP3 page, Other Settings") << "LameFrame1/btMP3Others" << "TOthersLame";
    }
    void dialogsBelongToTheMainWindow()
    {
        QFETCH(QString, how);
        QFETCH(QString, dialog);
        const Seen seen = OpenAndClose([how] {
            if (how.contains(QLatin1Char('/'))) {
                MainForm->PageControl1->setCurrentWidget(MainForm->TabSheet4);
                MainForm->LameFrame1->btMP3Others->click();
            } else if (auto *item = MainForm->findChild<QAction *>(how)) {
                item->trigger();
            } else {
                MainForm->findChild<QAbstractButton *>(how)->click();
            }
        });
        QCOMPARE(seen.className, dialog);
        QCOMPARE(seen.owner, QStringLiteral("TMainForm"));
    }

    // A message box opened without an owner (the runner's) belongs to the dialog that waits for
    // an answer, and else to the window the user works in.
    void aMessageBoxWithoutOwnerBelongsToTheWindowInUse()
    {
        QString wizardClass, boxClass, boxOwner;
        // Inside the wizard's loop the runner tells something; inside the message box's loop the
        // box is looked at and closed, then the wizard.
        QTimer::singleShot(0, [&] {
            auto *wizard = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            wizardClass = QString::fromLatin1(wizard->metaObject()->className());
            QTimer::singleShot(0, [&] {
                auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                if (!box)
                    return;
                boxClass = QString::fromLatin1(box->metaObject()->className());
                boxOwner = ClassOfWindow(box->windowHandle()->transientParent());
                box->accept();
            });
            TDosCommand::ShowMessage(QStringLiteral("Zolvane"), QStringLiteral("a runner's message"));
            wizard->reject();
        });
        MainForm->MiCreatemuxFile->trigger();
        QCOMPARE(wizardClass, QStringLiteral("TKDMuxFileWizard"));
        QCOMPARE(boxClass, QStringLiteral("QMessageBox"));
        QCOMPARE(boxOwner, QStringLiteral("TKDMuxFileWizard"));
    }

private:
    static QWidget *CaptionlessWindow(const char *className)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qstrcmp(top->metaObject()->className(), className) == 0)
                return top;
        return nullptr;
    }
};

QTEST_MAIN(TestDialogOwners)
#include "tst_dialogowners.moc"
