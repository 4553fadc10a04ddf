// A list file that names one input thousands of times, added through the real job list: every
// row is added and named in list order (name, name_1, name_2, ... around the outputs already on
// disk), the page switch names them all again, and names cut for the file system's limit keep to
// it.

#include "JobListActions.h"
#include "JobRow.h"
#include "Paths.h"
#include "UMain.h"
#include "ZolvaneApp.h"

#include <QFile>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A list file naming `input` `count` times: quoted whole paths and bare names beside the list, in
// turn, as lists written by hand and by the list-file writer hold them.
bool WriteList(const QString &listPath, const QString &input, int count)
{
    QFile list(listPath);
    if (!list.open(QIODevice::WriteOnly))
        return false;
    const QByteArray whole = "\"" + QFile::encodeName(input) + "\"\r\n";
    const QByteArray bare = QFile::encodeName(input.mid(input.lastIndexOf(QLatin1Char('/')) + 1)) + "\r\n";
    for (int i = 0; i < count; ++i)
        list.write(i % 2 ? bare : whole);
    list.write("\r\n");
    return true;
}

} // namespace

class TestDuplicateRows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_messages;

    QTreeWidget *list() const { return MainForm->InputListView; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString outputName(int row) const { return list()->topLevelItem(row)->text(jcOutputFilename); }

    // The first row whose output is not the expected one, or -1.
    int firstWrongRow(const std::function<QString(int)> &expected) const
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            if (outputName(i) != expected(i))
                return i;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CreateZolvaneWindows();
        TMainForm::MessageHook = [this](QWidget *, const QString &text, bool) { m_messages << text; };
    }

    void cleanupTestCase()
    {
        TMainForm::OpenDialog1Hook = nullptr;
        TMainForm::MessageHook = nullptr;
        DestroyZolvaneWindows();
    }

    void init()
    {
        MainForm->ClearList2Click();
        MainForm->PageControl1->setCurrentWidget(MainForm->TabSheet4);
        m_messages.clear();
    }

    // 3,000 lines of one WAV file, two earlier outputs on disk: every line is a row, every row
    // named in list order around the files there; on the VORBIS page they are named again, from
    // the start, for that page.
    void oneInputThousandsOfTimes()
    {
        constexpr int rows = 3000;
        QVERIFY(QFile::copy(QStringLiteral(ZOLVANE_FIXTURES_DIR "/audio/wav_sox_8k_stereo_s16.wav"), path("same.wav")));
        for (const char *earlier : {"same.mp3", "same_2.mp3"}) {
            QFile file(path(QLatin1String(earlier)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(WriteList(path("same.lst"), path("same.wav"), rows));

        AddThroughOpenDialog({path("same.lst")});
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
        QCOMPARE(list()->topLevelItemCount(), rows);
        QCOMPARE(outputName(0), QStringLiteral("same_1.mp3"));
        QCOMPARE(outputName(1), QStringLiteral("same_3.mp3"));
        int wrong = firstWrongRow([](int i) {
            return i == 0 ? QStringLiteral("same_1.mp3") : QStringLiteral("same_%1.mp3").arg(i + 2);
        });
        QVERIFY2(wrong < 0, qPrintable(QStringLiteral("row %1: %2").arg(wrong).arg(wrong < 0 ? QString() : outputName(wrong))));

        QTabBar *tabs = MainForm->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(MainForm->PageControl1->indexOf(MainForm->TabSheet5)).center());
        QCOMPARE(MainForm->PageControl1->currentWidget(), MainForm->TabSheet5);
        QCOMPARE(outputName(0), QStringLiteral("same.ogg"));
        wrong = firstWrongRow([](int i) { return i == 0 ? QStringLiteral("same.ogg") : QStringLiteral("same_%1.ogg").arg(i); });
        QVERIFY2(wrong < 0, qPrintable(QStringLiteral("row %1: %2").arg(wrong).arg(wrong < 0 ? QString() : outputName(wrong))));
    }

    // An input whose name is as long as the file system takes, 1,500 times: the numbered names
    // lose characters of the stem, more as the numbers grow, and every one fits.
    void longNamesKeepToTheLimit()
    {
        constexpr int rows = 1500;
        const int limit = FileNameLimit(m_dir.path() + QLatin1Char('/'));
        QVERIFY(limit > 20);
        const QString stem(limit - 4, QLatin1Char('s'));
        const QString input = path(stem + QStringLiteral(".wav"));
        QVERIFY(QFile::copy(QStringLiteral(ZOLVANE_FIXTURES_DIR "/audio/wav_sox_8k_stereo_s16.wav"), input));
        QVERIFY(WriteList(path("long.lst"), input, rows));

        AddThroughOpenDialog({path("long.lst")});
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
        QCOMPARE(list()->topLevelItemCount(), rows);
        const int wrong = firstWrongRow([&](int i) {
            if (i == 0)
                return stem + QStringLiteral(".mp3");
            const QString number = QString::number(i);
            return stem.left(stem.size() - 1 - number.size()) + QLatin1Char('_') + number + QStringLiteral(".mp3");
        });
        QVERIFY2(wrong < 0, qPrintable(QStringLiteral("row %1: %2").arg(wrong).arg(wrong < 0 ? QString() : outputName(wrong))));
        QSet<QString> names;
        for (int i = 0; i < rows; ++i) {
            QVERIFY(QFile::encodeName(outputName(i)).size() <= limit);
            names.insert(outputName(i));
        }
        QCOMPARE(names.size(), rows);
    }
};

QTEST_MAIN(TestDuplicateRows)
#include "tst_duplicate_rows.moc"
