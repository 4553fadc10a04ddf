// A job never removes a file it did not make: beside "song.wav" lie the user's "song.mp3.part"
// (a browser's unfinished download), "song.mp3.part.1" and a name shaped like a passing name,
// "song.mp3.part<pid>". Through the real window and the build's transcoder and 5.1 MP3 encoder
// (or a stand-in that does not end when asked), where the output folder has no unnamed files
// (the programs' own switch takes that path), a finished, a stopped and a killed job leave
// them as they were, while the job's own temporary file goes.

#include "BatchWindow.h"
#include "DosCommand.h"
#include "JobRow.h"
#include "MainFormControls.h"
#include "ToneWav.h"
#include "UMain.h"
#include "UMainGlobals.h"
#include "WindowSetUp.h"
#include "ZolvaneApp.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

class TestTemporaryFiles : public QObject, public BatchWindowTest
{
    Q_OBJECT

    QHash<QString, QByteArray> m_users; // the user's files beside the output, with their content

    // The user's files beside `output`: a download, the next temporary name, a passing name.
    void placeUsersFiles(const QString &output)
    {
        m_users.clear();
        for (const QString &suffix : {QStringLiteral(".part"), QStringLiteral(".part.1"), QStringLiteral(".part4242")}) {
            const QString path = output + suffix;
            m_users.insert(path, "the user's own " + path.toUtf8());
            QVERIFY(WriteFile(path, m_users.value(path)));
        }
    }
    // A browser goes on writing its download while the job runs.
    void browserWritesOn(const QString &download)
    {
        QVERIFY(m_users.contains(download));
        const QByteArray more(4096, 'd');
        QVERIFY(WriteFile(download, more, QIODevice::Append));
        m_users[download] += more;
    }
    void verifyUsersFilesKept(const char *when)
    {
        for (auto it = m_users.cbegin(); it != m_users.cend(); ++it) {
            QVERIFY2(QFileInfo::exists(it.key()), qPrintable(QStringLiteral("%1: %2 is gone").arg(QLatin1String(when), it.key())));
            QVERIFY2(ContentOf(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: %2 was changed").arg(QLatin1String(when), it.key())));
        }
    }
    // The temporary names in the job folder that are not the user's.
    QStringList strangePartFiles() const
    {
        QStringList strange;
        for (const QString &name : folderEntries()) {
            if (name.contains(QLatin1String(".part")) && !m_users.contains(job(name)))
                strange << name;
        }
        return strange;
    }

    // Starts the batch and waits until the job's own file is there; gives a spy on the end of
    // the job's process (after which the runner has cleaned up behind it).
    std::unique_ptr<QSignalSpy> startAndWaitFor(const QString &ownFile)
    {
        auto ended = std::make_unique<QSignalSpy>(form(), &TMainForm::JobProcessEnded);
        form()->bbStartProcessClick();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ownFile), 20000); }();
        return ended;
    }

    void mp3Page(bool surround)
    {
        ClickTab(form()->TabSheet4);
        if (surround)
            form()->rbMP3Ch6->setChecked(true);
        else
            form()->rbMP3Ch2->setChecked(true);
        QCOMPARE(form()->rbMP3Ch6->isChecked(), surround);
    }

private slots:
    void initTestCase()
    {
        startInAFolderOfItsOwn();
        QVERIFY(WindowSetUp::CreateWindowsWithTheBuildsTranscoder());
        TMainForm::MessageHook = [](QWidget *, const QString &, bool) {};
        form()->show();
        QVERIFY(QTest::qWaitForWindowExposed(form()));
    }

    void init()
    {
        m_jobs.reset(new QTemporaryDir);
        QVERIFY(m_jobs->isValid());
        edKandrum()->setText(Transcoder());
        form()->chOTAMode->setChecked(false);
        form()->chOTADelay->setChecked(false);
        qputenv("KANDRUM_NO_TMPFILE", "1");
    }

    void cleanup()
    {
        endTheBatch();
        form()->ClearList2Click();
        qunsetenv("KANDRUM_NO_TMPFILE");
        mp3Page(false);
    }

    void cleanupTestCase()
    {
        TMainForm::MessageHook = nullptr;
        WindowSetUp::DestroyWindowsAndSettings();
    }

    // A finished job writes its output through the next free temporary name and leaves the
    // user's files as they were: the transcoder, the 5.1 MP3 encoder, the transcoder writing
    // through an unnamed file whose passing name (with the program's process id) the user's file
    // has taken, and the transcoder while a browser begins a download under the first free
    // temporary name just as the job starts.
    void aFinishedJobKeepsTheUsersFiles_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("surround");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QByteArray>("planted"); // the name the user's file takes as the job starts
        QTest::newRow("transcoder") << QStringLiteral("song.wav") << false << false << QByteArray();
        QTest::newRow("5.1 MP3 encoder") << QStringLiteral("song.ac3") << true << false << QByteArray();
        QTest::newRow("transcoder through an unnamed file")
            << QStringLiteral("song.wav") << false << true << QByteArray("$out.part$$");
        QTest::newRow("a download begun as the job starts")
            << QStringLiteral("song.wav") << false << false << QByteArray("$out.part.2");
    }
    void aFinishedJobKeepsTheUsersFiles()
    {
        QFETCH(QString, input);
        QFETCH(bool, surround);
        QFETCH(bool, unnamed);
        QFETCH(QByteArray, planted);
        const QString path = job(input);
        if (surround)
            QVERIFY(QFile::copy(Fixture(QStringLiteral("tools/six.ac3")), path));
        else
            QVERIFY(WriteToneWav(path, 2));
        const QString output = job(QStringLiteral("song.mp3"));
        placeUsersFiles(output);
        if (unnamed)
            qunsetenv("KANDRUM_NO_TMPFILE");
        if (!planted.isEmpty()) {
            // The user's file appears as the transcoder starts (with its process id).
            const QString script = transcoderWithHelpers("printf 'the user'\\''s own' > \"" + planted + "\"\n"
                                                  "exec '" ZOLVANE_TRANSCODER_DIR "/Kandrum.exe' \"$@\"\n");
            QVERIFY(!script.isEmpty());
            edKandrum()->setText(script);
        }
        mp3Page(surround);
        addFiles({path});
        QCOMPARE(outputOf(0), output);

        runBatch(60000);
        QCOMPARE(hint(), QStringLiteral("Done"));
        QVERIFY2(Mp3Seconds(output) > 0.5, qPrintable(output));
        verifyUsersFilesKept("after the job");
        const QStringList strange = strangePartFiles();
        if (!planted.isEmpty()) {
            // The file planted as the job started is the user's too.
            QCOMPARE(strange.size(), 1);
            QCOMPARE(ContentOf(job(strange.first())), QByteArray("the user's own"));
        } else {
            QVERIFY2(strange.isEmpty(), qPrintable(strange.join(QLatin1Char(' '))));
        }
        frame()->SpeedButtonQuit->click();
    }

    // A stopped job takes away its own temporary file (the next free name) and nothing else,
    // also while a browser goes on writing its download beside it; of the transcoder and of the
    // 5.1 MP3 encoder.
    void aStoppedJobKeepsTheUsersFiles_data()
    {
        QTest::addColumn<bool>("surround");
        QTest::newRow("transcoder") << false;
        QTest::newRow("5.1 MP3 encoder") << true;
    }
    void aStoppedJobKeepsTheUsersFiles()
    {
        QFETCH(bool, surround);
        QString input;
        if (surround) {
            // Five minutes of 5.1 (a mux file that takes one mono file for every channel), at the
            // encoder's slowest quality: a job that runs a few seconds.
            const QString mono = job(QStringLiteral("mono.wav"));
            QVERIFY(WriteToneWavOf(mono, 300000, 48000, 1));
            input = job(QStringLiteral("song.mux"));
            QVERIFY(WriteFile(input, QByteArray('"' + mono.toUtf8() + "\"\r\n").repeated(6)));
            auto *quality = form()->findChild<QWidget *>(QStringLiteral("AuXFrame1"))->findChild<QComboBox *>(QStringLiteral("cbMode"));
            QVERIFY(quality);
            quality->setCurrentIndex(3);
        } else {
            input = job(QStringLiteral("song.wav"));
            QVERIFY(WriteToneWav(input, 300));
        }
        const QString output = job(QStringLiteral("song.mp3"));
        placeUsersFiles(output);
        mp3Page(surround);
        addFiles({input});
        QCOMPARE(outputOf(0), output);

        const auto ended = startAndWaitFor(output + QStringLiteral(".part.2"));
        QVERIFY(!QTest::currentTestFailed());
        verifyUsersFilesKept("while the job runs");
        browserWritesOn(output + QStringLiteral(".part"));
        frame()->SpeedButtonStop->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended->count(), 1, 20000);
        verifyUsersFilesKept("after the stop");
        QVERIFY(!QFileInfo::exists(output));
        const QStringList strange = strangePartFiles();
        QVERIFY2(strange.isEmpty(), qPrintable(strange.join(QLatin1Char(' '))));
    }

    // A job that does not end when asked is killed, and the runner takes away the temporary file
    // it made (it too passed over the taken names), not the user's, which a browser wrote on
    // meanwhile.
    void aKilledJobsFileGoesTheUsersStay()
    {
        const QString input = job(QStringLiteral("song.wav"));
        QVERIFY(WriteToneWav(input, 2));
        const QString output = job(QStringLiteral("song.mp3"));
        placeUsersFiles(output);
        const QString deaf = transcoderWithHelpers("trap '' TERM\n"
                                            "set -C\n"
                                            "n=\n"
                                            "until (: > \"$out.part$n\") 2>/dev/null; do n=.$((${n#.}+1)); done\n"
                                            "printf partial >> \"$out.part$n\"\n"
                                            "echo '[00:00:00:10] 1 %'\n"
                                            "while :; do sleep 1; done\n");
        QVERIFY(!deaf.isEmpty());
        edKandrum()->setText(deaf);
        mp3Page(false);
        addFiles({input});
        QCOMPARE(outputOf(0), output);

        const auto ended = startAndWaitFor(output + QStringLiteral(".part.2"));
        QVERIFY(!QTest::currentTestFailed());
        browserWritesOn(output + QStringLiteral(".part"));
        frame()->SpeedButtonStop->click();
        QTRY_COMPARE_WITH_TIMEOUT(ended->count(), 1, 20000);
        verifyUsersFilesKept("after the kill");
        QVERIFY(!QFileInfo::exists(output + QStringLiteral(".part.2")));
        const QStringList strange = strangePartFiles();
        QVERIFY2(strange.isEmpty(), qPrintable(strange.join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestTemporaryFiles)
#include "tst_temporary_files.moc"
