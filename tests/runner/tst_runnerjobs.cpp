// What one run of the console runner may cost the program and leave behind, with real children:
// the lines it keeps, and the processes its child started.
#include "ChildProcess.h"
#include "ProcessReaper.h"
#include "DosCommand.h"
#include "ProcessMemory.h"
#include "ProcessState.h"
#include "RunnerChild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs a command line to its end notice.
bool RunToTheEnd(TDosCommand &cmd, const QByteArray &commandLine, int timeoutMs = 60000)
{
    int notices = 0;
    cmd.OnTerminated = [&](QObject *, quint32) { ++notices; };
    cmd.CommandLine = commandLine;
    cmd.Execute();
    const bool ended = WaitUntil([&] { return notices > 0; }, timeoutMs);
    cmd.OnTerminated = nullptr;
    return ended;
}

} // namespace

// Of a run, the runner keeps the newest lines only, whatever the child prints: millions of short
// progress lines, or long lines, leave the program's memory as it was, and the last line printed
// is the last one kept.
TEST(RunnerJobs, KeepsOnlyTheNewestLines)
{
    struct Case {
        const char *name;
        std::vector<std::string> steps;
        QByteArray last;
        QByteArray first; // the oldest line kept, when known
    };
    std::vector<std::string> longLines;
    for (int i = 0; i < 40; ++i) {
        longLines.push_back("u:204800");
        longLines.push_back("w:" + std::to_string(i) + "\\n");
    }
    const Case cases[] = {
        {"four million short lines", {"f:4000000"}, "line 3999999", "line 3999000"},
        {"forty lines of 200 KiB", longLines, QByteArray(204800, 'x') + "39", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDosCommand cmd;
        long handed = 0;
        cmd.OnNewLine = [&](QObject *, const QByteArray &, TOutputType type) { handed += type == otEntireLine; };
        const long rssBefore = StatusKiB("VmRSS");
        ASSERT_GT(rssBefore, 0);
        const bool peakReset = ResetPeakMemory();
        ASSERT_TRUE(RunToTheEnd(cmd, Child(c.steps)));
        EXPECT_EQ(cmd.EndStatus(), 8);
        const long rssMost = peakReset ? StatusKiB("VmHWM") : StatusKiB("VmRSS");
        EXPECT_LT(rssMost - rssBefore, 20 * 1024) << "KiB more than before the run";

        const QList<QByteArray> &lines = cmd.Lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), MaxKeptLines);
        qsizetype bytes = 0;
        for (const QByteArray &line : lines)
            bytes += line.size();
        EXPECT_LE(bytes - lines.last().size(), MaxKeptBytes);
        EXPECT_EQ(lines.last(), c.last);
        if (!c.first.isEmpty()) {
            EXPECT_EQ(lines.size(), MaxKeptLines);
            EXPECT_EQ(lines.first(), c.first);
        }
        // Every line still reached the owner.
        EXPECT_EQ(handed, c.first.isEmpty() ? 40 : 4000000);
    }
}

// However a run ends (its child exits, fails, is stopped, times out, or the component goes with
// its window), what the child started is gone by the end notice, also a helper in a session of
// its own and a daemon that left its parent: each was ended and reaped, none stays a zombie.
TEST(RunnerJobs, NothingTheChildStartedOutlivesTheRun)
{
    enum class End { Exits, Fails, Stopped, TimesOut, Destroyed };
    struct Case {
        const char *name;
        End end;
        std::vector<std::string> steps;
        quint8 endStatus;
    };
    const Case cases[] = {
        {"the child exits", End::Exits, {"S:300000", "D:300000", "w:ready\\n", "s:200", "x:0"}, 8},
        {"the child fails", End::Fails, {"S:300000", "D:300000", "w:ready\\n", "s:200", "x:3"}, 8},
        {"the run is stopped", End::Stopped, {"S:300000", "D:300000", "w:ready\\n", "h"}, 9},
        {"the run times out", End::TimesOut, {"S:300000", "D:300000", "w:ready\\n", "h"}, 10},
        {"the component is destroyed", End::Destroyed, {"S:300000", "D:300000", "w:ready\\n", "h"}, 0},
        {"the helpers do not end when asked", End::Stopped,
         {"z:15", "S:300000", "D:300000", "d:15", "w:ready\\n", "h"}, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto cmd = std::make_unique<TDosCommand>();
        QList<QByteArray> texts;
        int notices = 0;
        TProcessState helperAtNotice = TProcessState::Running, daemonAtNotice = TProcessState::Running;
        cmd->OnNewLine = [&](QObject *, const QByteArray &text, TOutputType type) {
            if (type == otEntireLine)
                texts << text;
        };
        cmd->OnTerminated = [&](QObject *, quint32) {
            ++notices;
            helperAtNotice = StateOf(PidAfter("helper=", texts));
            daemonAtNotice = StateOf(PidAfter("daemon=", texts));
        };
        if (c.end == End::TimesOut)
            cmd->MaxTimeAfterBeginning = 1;
        cmd->CommandLine = Child(c.steps);
        cmd->Execute();
        ASSERT_TRUE(WaitUntil([&] { return texts.contains("ready"); }));
        const pid_t helper = PidAfter("helper=", texts);
        const pid_t daemon = PidAfter("daemon=", texts);
        TKillAtEnd left{{helper, daemon}};
        ASSERT_GT(helper, 0);
        ASSERT_GT(daemon, 0);
        EXPECT_EQ(StateOf(helper), TProcessState::Running);
        EXPECT_EQ(StateOf(daemon), TProcessState::Running);
        if (c.end == End::Stopped)
            cmd->Stop();
        if (c.end == End::Destroyed) {
            cmd.reset();
            EXPECT_EQ(StateOf(helper), TProcessState::Gone);
            EXPECT_EQ(StateOf(daemon), TProcessState::Gone);
        } else {
            ASSERT_TRUE(WaitUntil([&] { return notices > 0; }, 20000));
            EXPECT_EQ(cmd->EndStatus(), c.endStatus);
            EXPECT_EQ(helperAtNotice, TProcessState::Gone);
            EXPECT_EQ(daemonAtNotice, TProcessState::Gone);
        }
        EXPECT_TRUE(OwnZombies().isEmpty());
    }
}

// Only what came from a run is ended. A program started from here in another way (as a link
// opens the browser, whose launcher exits and leaves it to this program) runs on through runs
// that end, are stopped or time out; when it ends, it is reaped like every orphan that lands
// here. Children that Qt or this program started and waits for itself keep their own statuses.
TEST(RunnerJobs, WhatDidNotComeFromARunIsLeftAloneAndReaped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A run first, so that this program is the reaper of what lands on it.
    TDosCommand cmd;
    ASSERT_TRUE(RunToTheEnd(cmd, Child({"S:300000", "x:0"})));

    // Two stand-in browsers, as a launcher leaves them: one that left its session behind, one in
    // a session of its own. Each launcher exits at once.
    QList<pid_t> browsers;
    TKillAtEnd left;
    for (const char *start : {"sleep 300 &", "setsid sleep 300 &"}) {
        const QString pidFile = dir.filePath(QStringLiteral("browser%1").arg(browsers.size()));
        {
            TSpawnScope launch;
            ASSERT_TRUE(QProcess::startDetached(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QString::fromLatin1(start) + QStringLiteral(" echo $! > '%1'").arg(pidFile)}));
        }
        ASSERT_TRUE(WaitUntil([&] { return QFile(pidFile).size() > 0; }));
        const pid_t pid = PidInFile(pidFile);
        ASSERT_GT(pid, 0);
        // The browser has landed here once its launcher is gone.
        ASSERT_TRUE(WaitUntil([&] { return ParentOf(pid) == getpid(); }));
        browsers << pid;
        left.Pids << pid;
    }
    // The launchers that exited were reaped.
    EXPECT_TRUE(WaitUntil([] { return OwnZombies().isEmpty(); }));

    // Runs that end every way leave the browsers running.
    ASSERT_TRUE(RunToTheEnd(cmd, Child({"S:300000", "D:300000", "x:0"})));
    cmd.MaxTimeAfterBeginning = 1;
    ASSERT_TRUE(RunToTheEnd(cmd, Child({"S:300000", "D:300000", "h"})));
    cmd.MaxTimeAfterBeginning = 0;
    int notices = 0;
    QList<QByteArray> texts;
    cmd.OnTerminated = [&](QObject *, quint32) { ++notices; };
    cmd.OnNewLine = [&](QObject *, const QByteArray &text, TOutputType) { texts << text; };
    cmd.CommandLine = Child({"S:300000", "D:300000", "w:ready\\n", "h"});
    cmd.Execute();
    ASSERT_TRUE(WaitUntil([&] { return texts.contains("ready"); }));
    cmd.Stop();
    ASSERT_TRUE(WaitUntil([&] { return notices > 0; }));
    for (pid_t pid : std::as_const(browsers))
        EXPECT_EQ(StateOf(pid), TProcessState::Running) << pid;

    // Qt's own children and this program's direct children keep their exit statuses, while
    // orphans land here and end all along.
    for (int i = 0; i < 5; ++i) {
        {
            TSpawnScope launch;
            ASSERT_TRUE(QProcess::startDetached(QStringLiteral("/bin/sh"),
                                                {QStringLiteral("-c"), QStringLiteral("sleep 0.05 & sleep 0.02")}));
        }
        QProcess qtChild;
        qtChild.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.05; exit 7")});
        ASSERT_TRUE(qtChild.waitForFinished(10000));
        EXPECT_EQ(qtChild.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(qtChild.exitCode(), 7);
        const pid_t own = fork();
        if (own == 0) {
            usleep(50000);
            _exit(5);
        }
        WaitUntil([] { return false; }, 100);
        int status = 0;
        ASSERT_EQ(waitpid(own, &status, 0), own);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5);
    }

    // The browsers end: nothing of them stays a zombie.
    for (pid_t pid : std::as_const(browsers))
        ::kill(pid, SIGKILL);
    EXPECT_TRUE(WaitUntil([&] {
        for (pid_t pid : std::as_const(browsers))
            if (StateOf(pid) != TProcessState::Gone)
                return false;
        return true;
    }));
    EXPECT_TRUE(WaitUntil([] { return OwnZombies().isEmpty(); }));
}
