// The temporary files of the transcoder and the 5.1 MP3 encoder: each is made as a new file, a
// name that is taken (a browser's unfinished download "song.mp3.part", another program's file)
// is passed over for the next, and a program takes away only what it made itself, whether its
// job ends, fails or is stopped; on both ways of writing, through "<output>.part" and through an
// unnamed file linked in place under a passing name. The main window's list of the names a job
// may leave names the one the programs really take.
#include "JobOutputs.h"
#include "KandrumGrammar.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace toolrun;

namespace {

// KANDRUM_NO_TMPFILE set for the scope: the programs write through "<output>.part".
class NoUnnamedFiles {
public:
    NoUnnamedFiles() { setenv("KANDRUM_NO_TMPFILE", "1", 1); }
    ~NoUnnamedFiles() { unsetenv("KANDRUM_NO_TMPFILE"); }
};

std::string Core(const std::string &in, const std::string &out)
{
    return "-core( -input \"" + in + "\" -output \"" + out + "\" )";
}

std::vector<std::string> Args(const std::string &text) { return kandrum::SplitCommandLine(text); }

void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A list file that plays `fixture` `times` times: a job that runs for a while.
std::string LongList(const TempDir &tmp, const std::string &fixture, int times)
{
    const std::string lst = tmp.path("long.lst");
    std::ofstream l(lst, std::ios::binary);
    for (int i = 0; i < times; ++i)
        l << "\"" << Fixture(fixture) << "\"\r\n";
    return lst;
}

// Files of the user's beside an output: what a browser, or another program, keeps there.
struct UsersFiles {
    std::vector<std::pair<std::string, std::string>> files; // path, content

    void Add(const std::string &path)
    {
        files.emplace_back(path, "the user's own " + path);
        WriteText(path, files.back().second);
    }
    void ExpectKept(const std::string &when) const
    {
        for (const auto &[path, content] : files) {
            EXPECT_TRUE(Exists(path)) << when << ": " << path;
            EXPECT_EQ(ReadText(path), content) << when << ": " << path;
        }
    }
    bool Contains(const std::string &name) const
    {
        return std::any_of(files.begin(), files.end(), [&](const auto &f) { return f.first.size() >= name.size() &&
                                                                    f.first.compare(f.first.size() - name.size(), name.size(), name) == 0; });
    }
};

// The names in `folder` that are neither the user's nor among `expected`.
std::vector<std::string> Strangers(const TempDir &tmp, const UsersFiles &users, const std::vector<std::string> &expected)
{
    std::vector<std::string> left;
    for (const std::string &name : ListDir(tmp.path(""))) {
        if (!users.Contains("/" + name) && std::find(expected.begin(), expected.end(), name) == expected.end())
            left.push_back(name);
    }
    return left;
}

// Starts a program and waits for `lines` of its progress lines.
pid_t StartAndWait(const std::vector<std::string> &argv, int &fd, int lines)
{
    const pid_t pid = Start(argv.at(0), std::vector<std::string>(argv.begin() + 1, argv.end()), fd);
    std::string line;
    int seen = 0;
    while (seen < lines && ReadLine(fd, line))
        seen += line.rfind("[", 0) == 0 || line.rfind("progress:", 0) == 0;
    return pid;
}

void StopAndWait(pid_t pid, int fd)
{
    kill(-pid, SIGTERM);
    std::string line;
    while (ReadLine(fd, line)) {
    }
    close(fd);
    Wait(pid);
}

}  // namespace

// A finished job of each program leaves the user's "<output>.part", "<output>.part.1" and a name
// shaped like a passing name as they were, and no file of its own but its output.
TEST(StandInFiles, AFinishedJobPassesOverTakenTemporaryNames)
{
    NoUnnamedFiles noUnnamed;
    struct Case {
        const char *what;
        std::string program;
        std::function<std::vector<std::string>(const TempDir &)> args;
        std::vector<std::string> outputs; // the names the job leaves
    };
    const Case cases[] = {
        {"MP3", Transcoder(),
         [](const TempDir &t) { return Args(Core(Fixture("stereo8k.wav"), t.path("song.mp3")) + " -lame( -b 64 )"); },
         {"song.mp3"}},
        {"WAV", Transcoder(), [](const TempDir &t) { return Args(Core(Fixture("tone_stereo.ogg"), t.path("song.wav"))); },
         {"song.wav"}},
        {"six mono WAV files", Transcoder(),
         [](const TempDir &t) {
             return Args("-core( -input \"" + Fixture("six.ac3") + "\" -output \"" + t.path("song.wav") + "\" -6ch )");
         },
         {"song_FL.wav", "song_FR.wav", "song_C.wav", "song_LFE.wav", "song_SL.wav", "song_SR.wav"}},
        {"5.1 MP3", AudX(),
         [](const TempDir &t) { return std::vector<std::string>{"STRQ", Fixture("six.ac3"), t.path("song.mp3")}; },
         {"song.mp3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        UsersFiles users;
        for (const std::string &output : c.outputs) {
            users.Add(tmp.path(output + ".part"));
            users.Add(tmp.path(output + ".part.1"));
            users.Add(tmp.path(output + ".part12345"));
        }
        Result r = toolrun::Run(c.program, c.args(tmp));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        for (const std::string &output : c.outputs)
            EXPECT_FALSE(Probe(tmp.path(output))["codec_name"].empty()) << output;
        users.ExpectKept("after the job");
        EXPECT_EQ(Strangers(tmp, users, c.outputs), std::vector<std::string>{});
    }
}

// A stopped job and a failed one take away the temporary file they made (the next free name,
// "<output>.part.2" here) and leave the user's, of both programs.
TEST(StandInFiles, AStoppedOrFailedJobTakesAwayOnlyItsOwnFile)
{
    NoUnnamedFiles noUnnamed;
    for (const bool audx : {false, true}) {
        SCOPED_TRACE(audx ? "5.1 MP3" : "MP3");
        TempDir tmp;
        const std::string out = tmp.path("song.mp3");
        UsersFiles users;
        users.Add(out + ".part");
        users.Add(out + ".part.1");
        const std::string lst = LongList(tmp, audx ? "six.ac3" : "tone_stereo.ogg", audx ? 300 : 400);
        const std::vector<std::string> argv =
            audx ? std::vector<std::string>{AudX(), "STRQ", lst, out}
                 : Args("\"" + Transcoder() + "\" " + Core(lst, out) + " -lame( -b 64 )");
        int fd = -1;
        const pid_t pid = StartAndWait(argv, fd, 20);
        EXPECT_TRUE(Exists(out + ".part.2")) << "the job writes under the next free name";
        users.ExpectKept("while the job runs");
        StopAndWait(pid, fd);
        users.ExpectKept("after the stop");
        EXPECT_FALSE(Exists(out + ".part.2"));
        EXPECT_FALSE(Exists(out));

        // A job that fails once its output file is made: a layer II rate that no mono stream carries.
        if (!audx) {
            Result r = toolrun::Run(Transcoder(), Args(Core(Fixture("stereo8k.wav"), tmp.path("song.mp2")) + " -toolame( -m m -b 224 )"));
            EXPECT_EQ(r.exitCode, 1) << r.output;
            users.Add(tmp.path("song.mp2.part"));
            r = toolrun::Run(Transcoder(), Args(Core(Fixture("stereo8k.wav"), tmp.path("song.mp2")) + " -toolame( -m m -b 224 )"));
            EXPECT_EQ(r.exitCode, 1) << r.output;
        }
        users.ExpectKept("after a failed job");
        EXPECT_EQ(Strangers(tmp, users, {"long.lst"}), std::vector<std::string>{});
    }
}

// Written through an unnamed file, the output is linked in place through a passing name
// "<output>.part<pid>": a file of that name is not the program's, and stays.
TEST(StandInFiles, APassingNameThatIsTakenIsPassedOver)
{
    for (const bool audx : {false, true}) {
        SCOPED_TRACE(audx ? "5.1 MP3" : "MP3");
        TempDir tmp;
        const std::string out = tmp.path("song.mp3");
        // The program runs with the shell's process id, so the file planted there has the very
        // name it links through.
        const std::string wrapper = tmp.path("run.sh");
        WriteText(wrapper, "#!/bin/sh\n"
                           "printf 'the user'\\''s own' > \"$PASSING$$\"\n"
                           "printf x > \"$PASSING$$.1\"\n"
                           "exec \"$@\"\n");
        chmod(wrapper.c_str(), 0755);
        setenv("PASSING", (out + ".part").c_str(), 1);
        std::vector<std::string> args = audx ? std::vector<std::string>{AudX(), "STRQ", Fixture("six.ac3"), out}
                                             : Args("\"" + Transcoder() + "\" " + Core(Fixture("stereo8k.wav"), out) +
                                                    " -lame( -b 64 )");
        Result r = toolrun::Run(wrapper, args);
        unsetenv("PASSING");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(Probe(out)["codec_name"], "mp3");
        int planted = 0;
        for (const std::string &name : ListDir(tmp.path(""))) {
            if (name.rfind("song.mp3.part", 0) != 0)
                continue;
            ++planted;
            EXPECT_EQ(ReadText(tmp.path(name)), name.back() == '1' && name[name.size() - 2] == '.' ? "x" : "the user's own")
                << name;
        }
        EXPECT_EQ(planted, 2);
        EXPECT_EQ(ListDir(tmp.path("")).size(), 4u);
    }
}

// The names the main window lists for a job are those the transcoder takes: the first free one,
// for a short name and for one cut short to fit the folder's limit.
TEST(StandInFiles, TheProgramKnowsWhichTemporaryNameTheJobTakes)
{
    NoUnnamedFiles noUnnamed;
    for (const std::string name : {std::string("song.mp3"), std::string(251, 's') + ".mp3"}) {
        SCOPED_TRACE(name.size());
        TempDir tmp;
        const std::string out = tmp.path(name);
        const std::string lst = LongList(tmp, "tone_stereo.ogg", 400);
        const std::string command = "\"" + Transcoder() + "\" " + Core(lst, out) + " -lame( -b 64 )";
        // The first two names are the user's.
        UsersFiles users;
        const QStringList first = PartFilesOfCommand(QByteArray::fromStdString(command));
        ASSERT_EQ(first.size(), 1);
        users.Add(first.first().toStdString());
        const auto taken = [](const QString &path) { return Exists(path.toStdString()); };
        QStringList names = PartFilesOfCommand(QByteArray::fromStdString(command), {}, taken);
        ASSERT_EQ(names.size(), 2);
        users.Add(names.last().toStdString());
        names = PartFilesOfCommand(QByteArray::fromStdString(command), {}, taken);
        ASSERT_EQ(names.size(), 3);
        const std::string own = names.last().toStdString();
        EXPECT_FALSE(Exists(own));

        int fd = -1;
        const pid_t pid = StartAndWait(Args(command), fd, 20);
        EXPECT_TRUE(Exists(own)) << own;
        StopAndWait(pid, fd);
        EXPECT_FALSE(Exists(own));
        users.ExpectKept("after the stop");
    }
}
