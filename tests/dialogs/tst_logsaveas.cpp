// The log window's File > Save as... through the window's own dialogs: a log saved under a name
// typed without an extension is a ".log" file, which the window's Open dialog lists and loads
// back; a name with an extension of its own is kept as typed; the question about an existing file
// is asked about the file that would really be replaced.
#include "DialogSupport.h"
#include "FixtureFiles.h"
#include "LogWindowFile.h"
#include "ModalAnswer.h"
#include "URessources.h"
#include "UMain.h"
#include "UZolvaneLog.h"
#include "WindowSetUp.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>

namespace {

QTreeWidget *LogList()
{
    return ZolvaneLog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
}

QAction *LogItem(const char *name)
{
    return ZolvaneLog->findChild<QAction *>(QString::fromLatin1(name));
}

// The names the file dialog `dialog` lists in its folder, once the folder has been read (in the
// background: a list still empty after twenty seconds is taken as it is, empty).
QStringList ListedNames(QFileDialog *dialog)
{
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    if (!view)
        return {};
    const QAbstractItemModel *model = view->model();
    [[maybe_unused]] const bool anyListed =
        QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) > 0; }, 20000);
    QStringList names;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->index(row, 0, view->rootIndex()).data().toString();
    return names;
}

} // namespace

class TestLogSaveAs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(WindowSetUp::CreateWindowsWithTheBuildsTranscoder());
        // The English texts, which every start applies first.
        MainForm->Eng->trigger();
        ZolvaneLog->show();
        QVERIFY(QTest::qWaitForWindowExposed(ZolvaneLog));
    }
    void cleanupTestCase() { WindowSetUp::DestroyWindowsAndSettings(); }

    // What the user types into the Save as dialog, and the file that is written.
    void savedUnderTheTypedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "session" << "session.log";
        QTest::newRow("the log extension") << "report.log" << "report.log";
        QTest::newRow("the log extension in capitals") << "REPORT2.LOG" << "REPORT2.LOG";
        QTest::newRow("an extension of its own") << "night.txt" << "night.txt";
        QTest::newRow("a point inside the name") << "run.2 of may" << "run.2 of may";
    }
    void savedUnderTheTypedName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        LogList()->clear();
        AddLogLine(QStringLiteral("a row to keep"), 0);
        AddLogLine(QStringLiteral("a warning to keep"), 3);
        const QList<TLogRow> rows = TZolvaneLog::RowsOfList(LogList());

        std::unique_ptr<ModalAnswer> save(ChooseFileIn(folder, typed));
        LogItem("Saveas1")->trigger();
        QCOMPARE(save->Seen, 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
        QCOMPARE(ContentOf(QDir(folder).filePath(written)), EncodeLogWindowFile(rows));
    }

    // A log saved under a bare name is listed by the window's Open dialog and loads back whole.
    void aLogSavedWithoutAnExtensionOpensAgain()
    {
        const QString folder = m_dir.filePath(QStringLiteral("reopen"));
        QVERIFY(QDir().mkpath(folder));
        LogList()->clear();
        AddLogLine(QStringLiteral("the session's only row"), 1);
        const QList<TLogRow> rows = TZolvaneLog::RowsOfList(LogList());

        std::unique_ptr<ModalAnswer> save(ChooseFileIn(folder, QStringLiteral("session")));
        LogItem("Saveas1")->trigger();
        QCOMPARE(save->Seen, 1);

        LogItem("New1")->trigger();
        QCOMPARE(LogList()->topLevelItemCount(), 0);
        QStringList listed;
        std::unique_ptr<ModalAnswer> open(new ModalAnswer([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            dialog->setDirectory(folder);
            listed = ListedNames(dialog);
            // The user picks the file the dialog lists; with none listed there is none to pick.
            if (listed.size() == 1)
                TypeFileName(dialog, listed.first());
            else
                dialog->reject();
        }));
        LogItem("Open1")->trigger();
        QCOMPARE(listed, QStringList{QStringLiteral("session.log")});
        QCOMPARE(TZolvaneLog::RowsOfList(LogList()), rows);
    }

    // Typing a bare name where a ".log" file of that name lies asks about that file: "No" leaves
    // it and shows the dialog again.
    void theReplaceQuestionNamesTheFileWithItsExtension()
    {
        const QString folder = m_dir.filePath(QStringLiteral("replace"));
        QVERIFY(QDir().mkpath(folder));
        const QString older = QDir(folder).filePath(QStringLiteral("session.log"));
        {
            QFile file(older);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("an older log");
        }
        LogList()->clear();
        AddLogLine(QStringLiteral("a newer row"), 0);

        QString question;
        int dialogs = 0;
        std::unique_ptr<ModalAnswer> answer, cancel;
        std::unique_ptr<ModalAnswer> save(new ModalAnswer([&](QWidget *w) {
            auto *dialog = qobject_cast<QFileDialog *>(w);
            QVERIFY(dialog);
            ++dialogs;
            answer.reset(new ModalAnswer([&](QWidget *m) {
                auto *box = qobject_cast<QMessageBox *>(m);
                QVERIFY(box);
                question = box->text();
                cancel.reset(new ModalAnswer([&](QWidget *again) {
                    QVERIFY(qobject_cast<QFileDialog *>(again));
                    ++dialogs;
                    static_cast<QDialog *>(again)->reject();
                }));
                box->button(QMessageBox::No)->click();
            }));
            dialog->setDirectory(folder);
            TypeFileName(dialog, QStringLiteral("session"));
        }));
        LogItem("Saveas1")->trigger();
        QVERIFY2(question.contains(QStringLiteral("session.log")), qPrintable(question));
        QCOMPARE(dialogs, 2);
        QCOMPARE(ContentOf(older), QByteArray("an older log"));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("session.log")});
    }
};

QTEST_MAIN(TestLogSaveAs)
#include "tst_logsaveas.moc"
