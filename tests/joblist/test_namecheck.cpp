// What a name given to the job list stands for, looked at without opening it.
#include "JobListRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PipeGuard.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

// Checks the verdict CheckNamedFile gives for each kind of name the job list may be handed, judged
// from the file system without opening the file. The cases cover taken and not-taken extensions,
// folders, a pipe, a link to a device, missing and dangling names, a name under a regular file, an
// empty name, a name whose bytes are not text, and overlong names. Files are made in a temporary
// folder, the pipe through TPipeGuard::MakePipe and the not-text name through ::open on raw bytes.
// A missing name also reports ENOENT in Error.
TEST(NameCheck, EveryKindOfName)
{
    QTemporaryDir dir;
    const QByteArray folder8 = QFile::encodeName(dir.path());
    const auto make = [&](const char *name) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // make writes one byte and returns the path as raw bytes, the form CheckNamedFile is given
        // here.
        return folder8 + '/' + name;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("album.wav")));
    ASSERT_TRUE(TPipeGuard::MakePipe((folder8 + "/pipe.mp3").toStdString()));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("device.ogg"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.wav")), dir.filePath(QStringLiteral("dangling.wav"))));
    const QByteArray notText = folder8 + "/caf\xe9.ac3";
    const int fd = ::open(notText.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    struct Case {
        QByteArray name;
        NameVerdict verdict;
    } cases[] = {
        {make("a.wav"), NameVerdict::Usable},
        {make("B.MP3"), NameVerdict::Usable},
        {make("c.mp1"), NameVerdict::Usable},
        {make("d.dts"), NameVerdict::Usable},
        {make("e.avi"), NameVerdict::Usable},
        {make("list.LST"), NameVerdict::Usable},
        {make("f.mux"), NameVerdict::Usable},
        {make("g.aac"), NameVerdict::TypeNotTaken},
        {make("h.flac"), NameVerdict::TypeNotTaken},
        {make("i.m4a"), NameVerdict::TypeNotTaken},
        {make("notes.txt"), NameVerdict::TypeNotTaken},
        {make("no extension"), NameVerdict::TypeNotTaken},
        {folder8 + "/album.wav", NameVerdict::Folder},
        {folder8, NameVerdict::Folder},
        {folder8 + "/pipe.mp3", NameVerdict::NotRegular},
        {folder8 + "/device.ogg", NameVerdict::NotRegular},
        {folder8 + "/gone.wav", NameVerdict::Missing},
        {folder8 + "/dangling.wav", NameVerdict::Missing},
        {folder8 + "/a.wav/under.wav", NameVerdict::Missing},
        {QByteArray(), NameVerdict::Missing},
        {notText, NameVerdict::NotText},
        {folder8 + '/' + QByteArray(5000, 'x') + ".wav", NameVerdict::TooLong},
        {folder8 + '/' + QByteArray(300, 'x') + ".wav", NameVerdict::TooLong},
    };
    // The 5000-byte name fails the 4095-byte limit. The 300-byte name also fails although the
    // whole path is far below 4095, so a limit on a single name part applies as well. Extensions
    // are matched ignoring case, as B.MP3 and list.LST show.
    for (const Case &c : cases)
        EXPECT_EQ(CheckNamedFile(c.name, 4095).Verdict, c.verdict) << c.name.toStdString();
    EXPECT_EQ(CheckNamedFile(folder8 + "/gone.wav", 4095).Error, ENOENT);
    ::unlink(notText.constData());
}
