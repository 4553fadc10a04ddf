// What one run of the console runner may cost the program and leave behind, with real children:
// the lines it keeps, and the processes its child started.
#include "ChildProcess.h"
#include "DosCommand.h"
#include "ProcessMemory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

class QtEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_runner_jobs";
        static char *argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QCoreApplication *m_app = nullptr;
};

const auto *const g_qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The command line of the helper program with the given steps, each quoted.
QByteArray Child(const std::vector<std::string> &steps)
{
    QByteArray cmd = QByteArray("\"") + RUNNER_CHILD + "\"";
    for (const std::string &s : steps)
        cmd += QByteArray(" \"") + s.c_str() + "\"";
    return cmd;
}

// Runs the event loop until the condition holds or the time is up.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    QTimer wake;
    wake.setInterval(10);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    wake.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        loop.exec();
    }
    return true;
}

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
