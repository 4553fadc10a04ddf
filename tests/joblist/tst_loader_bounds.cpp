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

#include "FixtureFiles.h"
#include "ModalAnswer.h"
#include "ProcessMemory.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;
// What a load may take above the child's windows.
constexpr qint64 AddressSpaceAllowance = 512 * MiB;
// Only a hang runs this long: every load here comes back in a few seconds.
constexpr int HangGuardMs = 180'000;

// A file of `size` bytes of which only `head` is written: the rest is a hole that takes no disk.
bool WriteSparse(const QString &path, const QByteArray &head, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size);
}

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

void Say(const char *key, const QString &value)
{
    QString flat = value;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(QLatin1Char('\n'), QStringLiteral(" | "));
    std::printf("%s\t%s\n", key, flat.toUtf8().constData());
    std::fflush(stdout);
}

// Limits the child's address space to what it holds now and the allowance.
bool LimitAddressSpace()
{
    const long sizeKiB = StatusKiB("VmSize");
    if (sizeKiB <= 0)
        return false;
    const rlim_t limit = rlim_t(sizeKiB) * 1024 + rlim_t(AddressSpaceAllowance);
    const rlimit bound{limit, limit};
    if (::setrlimit(RLIMIT_AS, &bound) != 0)
        return false;
    Say("LIMIT", QString::number(qulonglong(limit)));
    return true;
}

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
    if (!LimitAddressSpace())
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

// What a child told.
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
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // One malloc arena, so that the limit bounds what the load takes and not what the threads
    // of the windows keep in reserve.
    env.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), kind, path});
    ChildReport report;
    report.finished = child.waitForFinished(HangGuardMs);
    if (!report.finished) {
        child.kill();
        child.waitForFinished();
    }
    report.crashed = child.exitStatus() != QProcess::NormalExit;
    report.exitCode = child.exitCode();
    report.all = QString::fromUtf8(child.readAllStandardOutput()) + QString::fromUtf8(child.readAllStandardError());
    for (const QString &line : report.all.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('\t'), 0, 0);
        const QString value = line.section(QLatin1Char('\t'), 1);
        if (key == QLatin1String("MESSAGE"))
            report.messages << value;
        else if (key == QLatin1String("ROW"))
            report.rows << value;
        else if (key == QLatin1String("ROWS"))
            report.rowCount = value.toLongLong();
        else if (key == QLatin1String("BYTES"))
            report.bytesRead = value.toLongLong();
        else if (key == QLatin1String("LOGROWS"))
            report.logRows = value;
    }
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
        QVERIFY(WriteFile(path("texts.log"), log));
        const ChildReport report = RunLoad(QStringLiteral("log"), path("texts.log"));
        checkCameBack(report);
        QVERIFY2(report.messages.size() == 1 && report.messages.first().contains(QStringLiteral("texts.log")),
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
