#pragma once

// What the runner's tests share: the application their runs are handled in, the command line of
// the helper child (runner_child.cpp), waiting for what a run does, and the process numbers the
// child writes.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

// The application of the test program, named as the program names itself (the runner's
// messages carry that name).
class RunnerTestApplication : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_runner";
        static char *argv[] = {name, nullptr};
        m_app = new QCoreApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Zolvane"));
    }
    void TearDown() override { delete m_app; }

private:
    QCoreApplication *m_app = nullptr;
};

inline const auto *const g_runnerTestApplication = ::testing::AddGlobalTestEnvironment(new RunnerTestApplication);

// The command line of the helper program with the given steps, each quoted.
inline QByteArray Child(const std::vector<std::string> &steps)
{
    QByteArray cmd = QByteArray("\"") + RUNNER_CHILD + "\"";
    for (const std::string &s : steps)
        cmd += QByteArray(" \"") + s.c_str() + "\"";
    return cmd;
}

// Runs the event loop (sleeping while it has nothing to do) until the condition holds or the
// time is up.
inline bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 10000)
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

// The process number the child wrote after `marker` ("grandchild=", "helper="); -1 without one.
inline pid_t PidAfter(const QByteArray &marker, const QList<QByteArray> &texts)
{
    for (const QByteArray &t : texts)
        if (t.startsWith(marker))
            return pid_t(t.mid(marker.size()).toInt());
    return -1;
}
