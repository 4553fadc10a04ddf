// List, mux and log files and audio probes stay within bounds whatever the file holds: the real
// windows load each file in a child process of this test that runs under an address-space limit
// (512 MiB above what its windows take), with a generous time limit that only catches a hang. The
// child reports what the window showed; the test checks it here.
//
// Run as "tst_loader_bounds --child add <file>" (the main window's Add Files) or "--child log
// <file>" (the log window's File > Open), the program is that child.

#include "AudioFileStream.h"
#include "JobListRules.h"
#include "JobRow.h"
#include "LanguageStrings.h"
#include "LogWindowFile.h"
#include "ULanguage.h"
#include "UMain.h"
#include "UZolvaneLog.h"
#include "ZolvaneApp.h"

#include "BoundedChild.h"
#include "FixtureFiles.h"
#include "ModalAnswer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

using BoundedChild::MiB;
using BoundedChild::Say;
using BoundedChild::WriteSparse;

// An ID3v2.3 tag of `contentSize` bytes of frames: one picture frame that fills it.
QByteArray ID3v2WithPicture(qint64 contentSize)
{
    QByteArray frame = "APIC";
    const qint64 body = contentSize - 10;
    for (int shift : {24, 16, 8, 0})
        frame += char((body >> shift) & 0xFF);
    frame += QByteArray(2, '\0');
    QByteArray picture = QByteArray("\0image/jpeg\0\x03\0", 14);
    picture += QByteArray(body - picture.size(), '\x5A');
    frame += picture;
    QByteArray tag = QByteArray("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        tag += char((contentSize >> shift) & 0x7F);
    return tag + frame;
}

// ---- The child -------------------------------------------------------------------------------

int RunChild(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const QString path = QString::fromLocal8Bit(argv[3]);
    CreateZolvaneWindows();
    // The program's own English texts, as a start with its language files gives them.
    if (!LoadLanguage(QStringLiteral(ZOLVANE_SOURCE_DIR "/lang/English.ini")))
        return 5;
    TMainForm::MessageHook = [](QWidget *, const QString &text, bool) { Say("MESSAGE", text); };
    if (!BoundedChild::LimitAddressSpace())
        return 3;

    if (kind == QLatin1String("add")) {
        TMainForm::OpenDialog1Hook = [path](QWidget *, const QStringList &, int) { return QStringList{path}; };
        const std::uint64_t before = TAudioFileStream::Counters().BytesRead;
        MainForm->Open1Click();
        Say("BYTES", QString::number(TAudioFileStream::Counters().BytesRead - before));
        const int rows = MainForm->InputListView->topLevelItemCount();
        Say("ROWS", QString::number(rows));
        for (int i = 0; i < rows; ++i)
            Say("ROW", MainForm->InputListView->topLevelItem(i)->text(jcDescription));
    } else if (kind == QLatin1String("log")) {
        auto *list = ZolvaneLog->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        auto *open = ZolvaneLog->findChild<QAction *>(QStringLiteral("Open1"));
        if (!list || !open)
            return 4;
        const int before = list->topLevelItemCount();
        std::unique_ptr<ModalAnswer> box;
        std::unique_ptr<ModalAnswer> dialog(new ModalAnswer([&](QWidget *w) {
            box.reset(new ModalAnswer([](QWidget *m) {
                if (auto *shown = qobject_cast<QMessageBox *>(m))
                    Say("MESSAGE", shown->text());
                static_cast<QDialog *>(m)->accept();
            }));
            TypeFileName(w, path);
        }));
        open->trigger();
        Say("LOGROWS", QStringLiteral("%1 %2").arg(before).arg(list->topLevelItemCount()));
    } else {
        return 2;
    }
    TMainForm::MessageHook = nullptr;
    TMainForm::OpenDialog1Hook = nullptr;
    DestroyZolvaneWindows();
    return 0;
}

// What a child told of its load.
struct ChildReport {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QStringList messages;
    QStringList rows;
    qint64 rowCount = -1;
    qint64 bytesRead = -1;
    QString logRows;
    QString all;
};

ChildReport RunLoad(const QString &kind, const QString &path)
{
    const BoundedChild::Report child = BoundedChild::Run({QStringLiteral("--child"), kind, path});
    ChildReport report;
    report.finished = child.finished;
    report.crashed = child.crashed;
    report.exitCode = child.exitCode;
    report.all = child.all;
    report.messages = child.Values(QStringLiteral("MESSAGE"));
    report.rows = child.Values(QStringLiteral("ROW"));
    report.rowCount = child.Value(QStringLiteral("ROWS")).isNull() ? -1 : child.Value(QStringLiteral("ROWS")).toLongLong();
    report.bytesRead = child.Value(QStringLiteral("BYTES")).isNull() ? -1 : child.Value(QStringLiteral("BYTES")).toLongLong();
    report.logRows = child.Value(QStringLiteral("LOGROWS"));
    return report;
}

} // namespace

class TestLoaderBounds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void checkCameBack(const ChildReport &report)
    {
        QVERIFY2(report.finished, "the load did not come back");
        QVERIFY2(!report.crashed && report.exitCode == 0, qPrintable(report.all));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // List, mux and log files far larger than any the program writes are refused unread, with one
    // message that names the file and its size.
    void hugeFilesAreRefusedWithTheirSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("list file") << "add" << "huge.lst";
        QTest::newRow("mux file") << "add" << "huge.mux";
        QTest::newRow("log file") << "log" << "huge.log";
        // A name that holds a place marker of the message's own text is shown as it stands.
        QTest::newRow("list file named with %2") << "add" << "huge %2.lst";
        QTest::newRow("log file named with %2") << "log" << "huge %2.log";
    }

    void hugeFilesAreRefusedWithTheirSize()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        const qint64 size = 2048 * MiB;
        QVERIFY(WriteSparse(path(name), "\"/nowhere/a.wav\"\r\n", size));

        const ChildReport report = RunLoad(kind, path(name));
        checkCameBack(report);
        QVERIFY2(report.messages.size() == 1, qPrintable(report.all));
        QVERIFY2(report.messages.first().contains(name) && report.messages.first().contains(QString::number(size)),
                 qPrintable(report.messages.first()));
        if (kind == QLatin1String("add"))
            QCOMPARE(report.rowCount, 0);
        else
            QCOMPARE(report.logRows.section(QLatin1Char(' '), 0, 0), report.logRows.section(QLatin1Char(' '), 1, 1));
        QFile::remove(path(name));
    }

    // A log file below the size bound whose rows hold millions of empty texts (each would be a
    // cell of the list) is refused as well, with its name.
    void logOfMillionsOfTextsIsRefused()
    {
        QByteArray row;
        row += QByteArray::fromHex("ffff" "00000000" "0000"); // 65,535 sub-items, image 0, no caption
        row += QByteArray(2 * 65535, '\0');                   // each sub-item empty
        const QByteArray log = QByteArray::fromHex("f401") + row.repeated(500); // 500 rows
        QVERIFY(log.size() < LogFileMaxBytes);
        QVERIFY(WriteFile(path("texts %2.log"), log));
        const ChildReport report = RunLoad(QStringLiteral("log"), path("texts %2.log"));
        checkCameBack(report);
        QVERIFY2(report.messages.size() == 1 && report.messages.first().contains(QStringLiteral("texts %2.log")),
                 qPrintable(report.all));
        QCOMPARE(report.logRows.section(QLatin1Char(' '), 0, 0), report.logRows.section(QLatin1Char(' '), 1, 1));
    }

    // 16 MiB of empty lines between two names: both files are added, without a message.
    void emptyLinesArePassedOverCheaply()
    {
        QVERIFY(QFile::copy(Fixture("audio/wav_sox_8k_stereo_s16.wav"), path("first.wav")));
        QVERIFY(QFile::copy(Fixture("audio/wav_sox_8k_stereo_s16.wav"), path("last.wav")));
        QByteArray list = "\"" + path("first.wav").toLocal8Bit() + "\"\r\n";
        list += QByteArray(8 * MiB, '\n');
        list += QByteArray("\r\n").repeated(4 * MiB);
        list += "\"" + path("last.wav").toLocal8Bit() + "\"\r\n\r\n";
        QVERIFY(WriteFile(path("gaps.lst"), list));

        const ChildReport report = RunLoad(QStringLiteral("add"), path("gaps.lst"));
        checkCameBack(report);
        QCOMPARE(report.rowCount, 2);
        QVERIFY2(report.messages.isEmpty(), qPrintable(report.messages.join(QLatin1Char('\n'))));
    }

    // A sparse file of 8 GiB of zeros named as MPEG audio holds no frame: it adds no row and is
    // told, and its probe reads a few mebibytes of it, not the whole file.
    void hugeFilesWithoutAFrameAreProbedInAFewReads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("mp3") << "zeros.mp3";
        QTest::newRow("mp2") << "zeros.mp2";
    }

    void hugeFilesWithoutAFrameAreProbedInAFewReads()
    {
        QFETCH(QString, name);
        QVERIFY(WriteSparse(path(name), QByteArray(), 8192 * MiB));
        const ChildReport report = RunLoad(QStringLiteral("add"), path(name));
        checkCameBack(report);
        QCOMPARE(report.rowCount, 0);
        QVERIFY2(report.bytesRead >= 0 && report.bytesRead < 16 * MiB, qPrintable(QString::number(report.bytesRead)));
        // Named by the user, it is told as holding no audio.
        QVERIFY2(report.messages.size() == 1 && report.messages.first().contains(name), qPrintable(report.all));
        QFile::remove(path(name));
    }

    // Real files whose audio starts late still read: behind a 3 MB picture in their ID3v2 tag,
    // and behind 1 MB of junk.
    void lateAudioStillReads_data()
    {
        const QByteArray mp3 = ReadFixture(QStringLiteral("audio/mp3_cbr128_stereo.mp3"));
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("3 MB picture") << ID3v2WithPicture(3 * 1000 * 1000) + mp3;
        QTest::newRow("1 MB of zeros") << QByteArray(1000 * 1000, '\0') + mp3;
        QTest::newRow("1 MB of text") << QByteArray("not audio, just words ").repeated(1000 * 1000 / 22) + mp3;
    }

    void lateAudioStillReads()
    {
        QFETCH(QByteArray, content);
        QVERIFY(!content.isEmpty());
        QVERIFY(WriteFile(path("late.mp3"), content));
        const ChildReport report = RunLoad(QStringLiteral("add"), path("late.mp3"));
        checkCameBack(report);
        QCOMPARE(report.rowCount, 1);
        QVERIFY2(report.rows.value(0).startsWith(QStringLiteral("MP3 - Joint Stereo - 128 kbps - 44100 hz")),
                 qPrintable(report.all));
    }

    // A list of 30,000 real paths is far below the bound: every one becomes a row.
    void aListOfManyRealPathsLoads()
    {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("many")));
        const QByteArray source = QFile::encodeName(path("many.wav"));
        QVERIFY(QFile::copy(Fixture("audio/wav_sox_8k_stereo_s16.wav"), path("many.wav")));
        QByteArray list;
        for (int i = 0; i < 30000; ++i) {
            const QByteArray name = QFile::encodeName(path(QStringLiteral("many/take %1.wav").arg(i, 5, 10, QLatin1Char('0'))));
            QVERIFY(::link(source.constData(), name.constData()) == 0);
            list += "\"" + name + "\"\r\n";
        }
        list += "\r\n";
        QVERIFY(WriteFile(path("many.lst"), list));
        const ChildReport report = RunLoad(QStringLiteral("add"), path("many.lst"));
        checkCameBack(report);
        QCOMPARE(report.rowCount, 30000);
        QVERIFY2(report.messages.isEmpty(), qPrintable(report.messages.join(QLatin1Char('\n'))));
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);
    QApplication app(argc, argv);
    TestLoaderBounds test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loader_bounds.moc"
