// Every name the user gives the job list becomes a row or is told, with its true reason, in the
// one message of its add: through the open dialog, list and mux lines, and drops onto the real
// window. A drop that would add nothing at all is refused while it is dragged.

#include "FixtureFiles.h"
#include "JobListActions.h"
#include "JobRow.h"
#include "LanguageStrings.h"
#include "ULanguage.h"
#include "UMain.h"
#include "UMainGlobals.h"
#include "ZolvaneApp.h"

#include "PipeGuard.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes `content` under a name given as bytes, which may be no valid text.
bool WriteBytesNamed(const QByteArray &name8, const QByteArray &content)
{
    const int fd = ::open(name8.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == ssize_t(content.size());
    ::close(fd);
    return written;
}

QMimeData *UrlsOf(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << (p.contains(QLatin1String("://")) ? QUrl(p) : QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

} // namespace

class TestJobListNames : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_messages;
    std::vector<std::string> m_pipes;

    QTreeWidget *list() const { return MainForm->InputListView; }
    int rows() const { return list()->topLevelItemCount(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The one message of the last add.
    QString told() const { return m_messages.value(m_messages.size() - 1); }

    // Whether the window takes the drag as it enters.
    bool dragEnters(const QStringList &paths)
    {
        std::unique_ptr<QMimeData> data(UrlsOf(paths));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm, &enter);
        return enter.isAccepted();
    }

    // A drop as the window system delivers one: it enters the window first.
    void drop(const QStringList &paths)
    {
        std::unique_ptr<QMimeData> data(UrlsOf(paths));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(MainForm, &dropped);
    }

    // Checks that `text` names `name` together with the start of `reason` (up to its placeholder).
    static bool tells(const QString &text, const QString &name, const QString &reason)
    {
        for (const QString &line : text.split(QStringLiteral("\r\n"))) {
            if (line.contains(name) && line.contains(reason))
                return true;
        }
        return false;
    }

    static QString reasonOf(const QString &languageText)
    {
        // The fixed words after the name's placeholder: "is not a regular file", and so on.
        return languageText.section(QStringLiteral("%1\""), 1).section(QLatin1Char('('), 0, 0).trimmed();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CreateZolvaneWindows();
        QVERIFY(LoadLanguage(QStringLiteral(ZOLVANE_SOURCE_DIR "/lang/English.ini")));
        TMainForm::MessageHook = [this](QWidget *, const QString &text, bool) { m_messages << text; };

        QVERIFY(QFile::copy(Fixture("audio/wav_sox_8k_stereo_s16.wav"), path("good.wav")));
        QVERIFY(QFile::copy(Fixture("audio/ac3_44k_stereo_96k.ac3"), path("good.ac3")));
        for (const char *name : {"pipe.wav", "pipe.lst", "pipe.ogg"}) {
            m_pipes.push_back(QFile::encodeName(path(QLatin1String(name))).toStdString());
            QVERIFY(TPipeGuard::MakePipe(m_pipes.back()));
        }
        for (const char *name : {"folder.wav", "folder.lst", "photos"})
            QVERIFY(QDir(m_dir.path()).mkdir(QLatin1String(name)));
        // A device under an audio name.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path("device.mp3")));
        for (const char *name : {"song.aac", "song.flac", "song.m4a", "notes.txt"})
            QVERIFY(QFile::copy(Fixture("audio/aac_44k_stereo_adts.aac"), path(QLatin1String(name))));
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
        m_messages.clear();
    }

    // Pipes, a device and folders under audio and list names, and a missing file, chosen in the
    // open dialog with a real file: the real file is added, the rest told in one message, each
    // with its own reason. Nothing waits on a pipe.
    void openDialogTellsEveryNameItCannotAdd()
    {
        const QString notRegular = reasonOf(LanguageStrings.NameNotRegular);
        const QString folder = reasonOf(LanguageStrings.NameIsFolder);
        QVERIFY(!notRegular.isEmpty() && !folder.isEmpty());
        const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));

        TPipeGuard guard(m_pipes, std::chrono::seconds(20));
        AddThroughOpenDialog({path("pipe.wav"), path("folder.wav"), path("device.mp3"), path("gone.wav"),
                              path("good.wav")});
        QCOMPARE(rows(), 1);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(told().startsWith(LanguageStrings.FilesNotAdded.arg(4)), qPrintable(told()));
        QVERIFY2(tells(told(), path("pipe.wav"), notRegular), qPrintable(told()));
        QVERIFY2(tells(told(), path("folder.wav"), folder), qPrintable(told()));
        QVERIFY2(tells(told(), path("device.mp3"), notRegular), qPrintable(told()));
        QVERIFY2(tells(told(), path("gone.wav"), missing), qPrintable(told()));
        for (const QString &name : {path("pipe.wav"), path("folder.wav"), path("device.mp3")})
            QVERIFY2(!tells(told(), name, missing), qPrintable(told()));

        // List names that are no list file: each told alone, as one message of its own add.
        AddThroughOpenDialog({path("pipe.lst")});
        QCOMPARE(m_messages.size(), 2);
        QVERIFY2(tells(told(), path("pipe.lst"), notRegular), qPrintable(told()));
        AddThroughOpenDialog({path("folder.lst")});
        QCOMPARE(m_messages.size(), 3);
        QVERIFY2(tells(told(), path("folder.lst"), folder), qPrintable(told()));
        QVERIFY2(!guard.Blocked(), "the window waited on a named pipe");
        QCOMPARE(rows(), 1);
    }

    // A list file's lines name files whose names are not valid text (an existing AC-3 and WAV
    // file), a missing MPEG file, a pipe and real files: the real files are added, and one message
    // tells the names that are not text as such (never as missing), the missing file as missing
    // and the pipe as no regular file.
    void listLinesAreToldWithTheirReason()
    {
        const QByteArray folder8 = QFile::encodeName(m_dir.path());
        const QByteArray ac3 = folder8 + "/caf\xe9.ac3";   // Latin-1 bytes: no valid UTF-8
        const QByteArray wav = folder8 + "/\xff\xfe take.wav";
        QVERIFY(WriteBytesNamed(ac3, ReadFixture(QStringLiteral("audio/ac3_44k_stereo_96k.ac3"))));
        QVERIFY(WriteBytesNamed(wav, ReadFixture(QStringLiteral("audio/wav_sox_8k_stereo_s16.wav"))));
        const auto removeBad = qScopeGuard([&] {
            ::unlink(ac3.constData());
            ::unlink(wav.constData());
        });
        QByteArray lines;
        for (const QByteArray &name : {QFile::encodeName(path("good.wav")), ac3, wav, QFile::encodeName(path("gone.mp3")),
                                       QFile::encodeName(path("pipe.ogg")), QFile::encodeName(path("good.ac3"))})
            lines += "\"" + name + "\"\r\n";
        lines += "\r\n";
        QFile listFile(path("mixed.lst"));
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        listFile.write(lines);
        listFile.close();

        TPipeGuard guard(m_pipes, std::chrono::seconds(20));
        AddThroughOpenDialog({path("mixed.lst")});
        QVERIFY2(!guard.Blocked(), "the window waited on a named pipe");
        QCOMPARE(rows(), 2);
        QCOMPARE(list()->topLevelItem(0)->text(jcFilename), QStringLiteral("good.wav"));
        QCOMPARE(list()->topLevelItem(1)->text(jcFilename), QStringLiteral("good.ac3"));
        QCOMPARE(m_messages.size(), 1);
        const QString missing = QString::fromLocal8Bit(std::strerror(ENOENT));
        QVERIFY2(told().contains(LanguageStrings.UndecodableNames.arg(2).arg(m_dir.path())), qPrintable(told()));
        QVERIFY2(tells(told(), path("gone.mp3"), missing), qPrintable(told()));
        QVERIFY2(tells(told(), path("pipe.ogg"), reasonOf(LanguageStrings.NameNotRegular)), qPrintable(told()));
        QCOMPARE(told().count(missing), 1);
    }

    // A mux file whose first channel cannot be read tells why.
    void muxFileTellsItsUnreadableFirstChannel()
    {
        QFile mux(path("channels.mux"));
        QVERIFY(mux.open(QIODevice::WriteOnly));
        mux.write("\"" + QFile::encodeName(path("folder.wav")) + "\"\r\n");
        for (int i = 0; i < 5; ++i)
            mux.write("\"" + QFile::encodeName(path("good.wav")) + "\"\r\n");
        mux.close();
        AddThroughOpenDialog({path("channels.mux")});
        QCOMPARE(rows(), 0);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(tells(told(), path("folder.wav"), reasonOf(LanguageStrings.NameIsFolder)), qPrintable(told()));
    }

    // A drop of nothing the list takes (a folder, files of other kinds) is refused as it enters the
    // window; one real file among them makes it welcome.
    void dragOfNothingUsableIsRefused()
    {
        const QStringList unusable{path("photos"), path("song.aac"), path("song.flac"), path("song.m4a"),
                                   path("notes.txt"), path("gone.wav"), path("pipe.wav")};
        QVERIFY(!dragEnters(unusable));
        QVERIFY(!dragEnters({path("photos")}));
        QVERIFY(!dragEnters({QStringLiteral("https://example.invalid/song.mp3")}));
        QVERIFY(dragEnters(unusable + QStringList{path("good.wav")}));
        QVERIFY(dragEnters({path("good.ac3")}));
        QCOMPARE(rows(), 0);
        QVERIFY(m_messages.isEmpty());
    }

    // A drop that mixes usable and unusable items adds the usable ones and tells the rest in one
    // message: how many, their names, and for a folder the way to add its files.
    void mixedDropAddsWhatItCanAndTellsTheRest()
    {
        const QStringList dropped{path("photos"), path("good.wav"), path("song.aac"), path("notes.txt"),
                                  path("good.ac3")};
        drop(dropped);
        QCOMPARE(rows(), 2);
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(told().startsWith(LanguageStrings.FilesNotAdded.arg(3)), qPrintable(told()));
        QVERIFY2(tells(told(), path("photos"), reasonOf(LanguageStrings.NameIsFolder)), qPrintable(told()));
        QVERIFY2(told().contains(QStringLiteral("Add Directory")), qPrintable(told()));
        const QString typeNotTaken = reasonOf(LanguageStrings.NameTypeNotTaken);
        QVERIFY(!typeNotTaken.isEmpty());
        QVERIFY2(tells(told(), path("song.aac"), typeNotTaken), qPrintable(told()));
        QVERIFY2(tells(told(), path("notes.txt"), typeNotTaken), qPrintable(told()));
    }

    // More than five names that cannot be added: the first five and how many more.
    void manyUnusableNamesAreCountedInOneMessage()
    {
        QStringList dropped{path("good.wav")};
        for (int i = 0; i < 12; ++i)
            dropped << path(QStringLiteral("absent%1.mp3").arg(i));
        drop(dropped);
        QVERIFY2(rows() == 1, qPrintable(m_messages.join(QLatin1Char('\n'))));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY2(told().startsWith(LanguageStrings.FilesNotAdded.arg(12)), qPrintable(told()));
        QVERIFY(told().contains(path("absent4.mp3")));
        QVERIFY(!told().contains(path("absent5.mp3")));
        QVERIFY(told().contains(LanguageStrings.MoreFilesNotAdded.arg(7)));
    }

    // Files of the kinds the list takes whose content their probe does not take, short or long:
    // each is told as holding no audio of its kind. A folder add passes over them quietly.
    void filesWithoutAudioAreTold()
    {
        QTemporaryDir folder;
        const struct {
            const char *name;
            QByteArray content;
            const char *kind;
        } cases[] = {
            {"short.wav", "RIFF", "WAV"},
            {"words.ac3", QByteArray("not an ac3 file ").repeated(100), "AC3"},
            {"words.dts", QByteArray("not a dts file ").repeated(100), "DTS"},
            {"words.mp2", QByteArray("not an mpeg file ").repeated(100), "MPEG"},
            {"words.ogg", QByteArray("not an ogg file ").repeated(100), "Ogg Vorbis"},
        };
        QStringList names;
        for (const auto &c : cases) {
            QFile f(folder.filePath(QLatin1String(c.name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(c.content);
            names << f.fileName();
        }
        AddThroughOpenDialog(names);
        QCOMPARE(rows(), 0);
        QCOMPARE(m_messages.size(), 1);
        for (const auto &c : cases)
            QVERIFY2(told().contains(LanguageStrings.FileHoldsNoAudio.arg(folder.filePath(QLatin1String(c.name)),
                                                                          QLatin1String(c.kind))),
                     qPrintable(told()));

        TMainForm::OpenDirDialogHook = [&](QWidget *) { return folder.path(); };
        MainForm->AddDirClick();
        QCOMPARE(rows(), 0);
        QCOMPARE(m_messages.size(), 1);

        // A folder that is gone by the time it is searched is told.
        const QString gone = folder.path();
        QVERIFY(folder.remove());
        MainForm->AddDirClick();
        TMainForm::OpenDirDialogHook = nullptr;
        QCOMPARE(m_messages.size(), 2);
        QVERIFY2(tells(told(), gone, QString::fromLocal8Bit(std::strerror(ENOENT))), qPrintable(told()));
    }

    // Add Directory passes over the other kinds of file in the folder without a word.
    void folderAddPassesOverOtherKindsQuietly()
    {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(Fixture("audio/wav_sox_8k_stereo_s16.wav"), folder.filePath("a.wav")));
        for (const char *name : {"b.aac", "c.flac", "d.txt"})
            QVERIFY(QFile::copy(Fixture("audio/aac_44k_stereo_adts.aac"), folder.filePath(QLatin1String(name))));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("e.wav")));
        TMainForm::OpenDirDialogHook = [&](QWidget *) { return folder.path(); };
        MainForm->AddDirClick();
        TMainForm::OpenDirDialogHook = nullptr;
        QCOMPARE(rows(), 1);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestJobListNames)
#include "tst_joblist_names.moc"
