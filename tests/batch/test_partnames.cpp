// The temporary names a job's program may take: for each output the names that are taken, which
// the program passes over, then the first free one, which it takes.
#include "BatchRun.h"
#include "JobOutputs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace {

QString Q(const char *text) { return QString::fromUtf8(text); }

} // namespace

TEST(PartNames, TakenNamesArePassedOverForTheFirstFreeOne)
{
    const QByteArray mp3 = R"("/k/Kandrum.exe" -core( -input "/in/a.wav" -output "/out/a.mp3" ) -lame( -b 128 ))";
    const QByteArray six = R"("/k/Kandrum.exe" -core( -input "/in/x.ac3" -output "/out/x.wav" -6ch ))";
    struct Case {
        const char *what;
        QByteArray command;
        QStringList taken;
        QStringList names;
    };
    const Case cases[] = {
        {"nothing taken", mp3, {}, {Q("/out/a.mp3.part")}},
        {"a download of the user's", mp3, {Q("/out/a.mp3.part")}, {Q("/out/a.mp3.part"), Q("/out/a.mp3.part.1")}},
        {"two taken", mp3, {Q("/out/a.mp3.part"), Q("/out/a.mp3.part.1")},
         {Q("/out/a.mp3.part"), Q("/out/a.mp3.part.1"), Q("/out/a.mp3.part.2")}},
        // Only the names from the first on count: a later one taken alone changes nothing.
        {"a later name taken", mp3, {Q("/out/a.mp3.part.1")}, {Q("/out/a.mp3.part")}},
        {"a passing name taken", mp3, {Q("/out/a.mp3.part4242")}, {Q("/out/a.mp3.part")}},
        {"one of six mono files", six, {Q("/out/x_C.wav.part")},
         {Q("/out/x.wav.part"), Q("/out/x_FL.wav.part"), Q("/out/x_FR.wav.part"), Q("/out/x_C.wav.part"),
          Q("/out/x_C.wav.part.1"), Q("/out/x_LFE.wav.part"), Q("/out/x_SL.wav.part"), Q("/out/x_SR.wav.part")}},
        {"the 5.1 MP3 encoder's", R"("/p/Aud-X/audx.exe" HGHQ "/in/six.ac3" "/out/six.mp3")",
         {Q("/out/six.mp3.part")}, {Q("/out/six.mp3.part"), Q("/out/six.mp3.part.1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QSet<QString> taken(c.taken.cbegin(), c.taken.cend());
        EXPECT_EQ(PartFilesOfCommand(c.command, {}, [&](const QString &f) { return taken.contains(f); }), c.names);
        // Without knowing what is taken: the first name of each output.
        EXPECT_EQ(PartFilesOfCommand(c.command).first(), c.names.first());
    }
}

// Where the names must be cut short to fit the folder's limit, the numbered ones are cut too and
// stay apart from each other; every name fits.
TEST(PartNames, NumberedNamesFitTheFolder)
{
    const QByteArray command = R"("/k/Kandrum.exe" -core( -input "/in/a.wav" -output "/fat/abcdefgh.mp3" ))";
    const auto limit = [](const QString &) { return 20; };
    QSet<QString> taken;
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names = PartFilesOfCommand(command, limit, [&](const QString &f) { return taken.contains(f); });
        ASSERT_EQ(names.size(), i + 1);
        EXPECT_FALSE(taken.contains(names.last()));
        EXPECT_LE(QFile::encodeName(names.last().mid(5)).size(), 20) << qPrintable(names.last());
        EXPECT_EQ(names.last(), PartFileFor(Q("/fat/abcdefgh.mp3"), PartSuffix(i), 20));
        taken.insert(names.last());
    }
    EXPECT_EQ(PartSuffix(0), Q(".part"));
    EXPECT_EQ(PartSuffix(3), Q(".part.3"));
    // Every name taken: the programs give up after as many names as the list holds.
    const QStringList all = PartFilesOfCommand(command, limit, [](const QString &) { return true; });
    EXPECT_EQ(all.size(), TemporaryNameAttempts);
}

// The runner looks for what a job left only where its program had no chance to clean up.
TEST(PartNames, OnlyARunThatDidNotEndByItselfMayLeaveTemporaryFiles)
{
    struct Case {
        std::uint8_t endStatus;
        std::uint32_t exitCode;
        bool mayHaveLeft;
    };
    const Case cases[] = {
        {8, 0, false},   // done
        {8, 3, false},   // failed, and said so
        {8, 143, true},  // ended by SIGTERM from elsewhere
        {8, 137, true},  // killed
        {9, 143, true},  // stopped
        {9, 0, true},
        {10, 137, true}, // timed out
        {7, 0, true},    // the runner lost the run
    };
    for (const Case &c : cases)
        EXPECT_EQ(JobMayHaveLeftPartFiles(c.endStatus, c.exitCode), c.mayHaveLeft) << int(c.endStatus) << " " << c.exitCode;
}
