#include "ProcessReaper.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// How long killed processes are waited for at most.
constexpr int KillWaitMs = 1000;
// How often the processes being ended are looked at again.
constexpr int PollMs = 10;

// What the reaper keeps. Made once and never freed, so that it outlives every thread that may
// still use it while the program ends.
struct TReaper {
    std::mutex Mutex;
    std::set<pid_t> OwnChildren; // guarded by Mutex
    // Spawn scopes open, and a count of every opening and closing, read around each look at the
    // children (a sequence lock).
    std::atomic<int> Spawning{0};
    std::atomic<quint64> SpawnChanges{0};
    int WakeFd = -1;
    pid_t Self = 0;
    pid_t OwnSession = 0;
    struct sigaction Previous {};
    bool Enabled = false;
};

TReaper &Reaper()
{
    static TReaper *reaper = new TReaper;
    return *reaper;
}

std::once_flag g_enableOnce;

// The run's part of the job marks, and the jobs counted.
QByteArray RunTag()
{
    static const QByteArray tag = QByteArray::number(qulonglong(::getpid())) + '-'
                                  + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return tag;
}
std::atomic<quint64> g_jobs{0};

// The figures of one process from /proc/<pid>/stat.
struct TProcessInfo {
    pid_t Pid = 0;
    char State = 0;
    pid_t Parent = 0;
    pid_t Session = 0;
    quint64 StartTime = 0;
};

bool ReadInfo(pid_t pid, TProcessInfo *info)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[1024];
    ssize_t n;
    do {
        n = ::read(fd, buf, sizeof buf - 1);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return false;
    buf[n] = '\0';
    // "pid (name) state ppid pgrp session ...": the name may hold anything, so read from its last ')'.
    const char *close = std::strrchr(buf, ')');
    if (!close)
        return false;
    char state = 0;
    long ppid = 0, pgrp = 0, session = 0;
    unsigned long long start = 0;
    // Fields 3 to 6, then 7 to 21 skipped, then 22 (starttime).
    if (std::sscanf(close + 1, " %c %ld %ld %ld %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &state, &ppid, &pgrp, &session, &start)
        != 5)
        return false;
    info->Pid = pid;
    info->State = state;
    info->Parent = pid_t(ppid);
    info->Session = pid_t(session);
    info->StartTime = start;
    return true;
}

bool IsEnded(char state)
{
    return state == 'Z' || state == 'X';
}

// The text of a /proc file, read in pieces (the system may give it in more than one read), up to
// about `most` bytes; false when the file cannot be opened.
bool ReadProcText(const char *path, std::string *text, size_t most = std::string::npos)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[16384];
    ssize_t n;
    while (text->size() < most && ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0)
            text->append(buf, size_t(n));
    ::close(fd);
    return true;
}

// Every process of the system, or this program's children only (from the children lists of its
// threads, where the system keeps them; the whole list where it does not).
std::vector<pid_t> AllProcesses()
{
    std::vector<pid_t> pids;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return pids;
    while (dirent *entry = ::readdir(proc)) {
        const char *name = entry->d_name;
        if (name[0] >= '1' && name[0] <= '9')
            pids.push_back(pid_t(std::atol(name)));
    }
    ::closedir(proc);
    return pids;
}

std::vector<pid_t> OwnChildrenListed()
{
    std::vector<pid_t> pids;
    DIR *tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return AllProcesses();
    bool listed = false;
    while (dirent *entry = ::readdir(tasks)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[96];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/children", entry->d_name);
        std::string text;
        if (!ReadProcText(path, &text))
            continue;
        listed = true;
        const char *p = text.c_str();
        char *end = nullptr;
        for (long pid = std::strtol(p, &end, 10); end != p; pid = std::strtol(p, &end, 10)) {
            pids.push_back(pid_t(pid));
            p = end;
        }
    }
    ::closedir(tasks);
    return listed ? pids : AllProcesses();
}

// Whether the environment the process was started with holds `mark` as one whole entry.
bool CarriesMark(pid_t pid, const QByteArray &mark)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/environ", int(pid));
    std::string env;
    // An environment of several megabytes is not one a job hands down; the mark is looked for in
    // the first four.
    if (!ReadProcText(path, &env, 4 * 1024 * 1024))
        return false;
    const std::string entry(mark.constData(), size_t(mark.size()));
    for (size_t at = env.find(entry); at != std::string::npos; at = env.find(entry, at + 1)) {
        const bool starts = at == 0 || env[at - 1] == '\0';
        const bool ends = at + entry.size() == env.size() || env[at + entry.size()] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

// Reaps one child, only when it is still the ended process that was looked at.
void ReapIfStill(pid_t pid, quint64 startTime)
{
    TProcessInfo info;
    if (!ReadInfo(pid, &info) || !IsEnded(info.State) || info.Parent != Reaper().Self || info.StartTime != startTime)
        return;
    siginfo_t status{};
    int r;
    do {
        r = ::waitid(P_PID, id_t(pid), &status, WEXITED | WNOHANG);
    } while (r < 0 && errno == EINTR);
}

void Wake()
{
    const int fd = Reaper().WakeFd;
    if (fd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &one, sizeof one);
    }
}

void OnChildSignal(int sig, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    Wake();
    errno = savedErrno;
    // Whoever watched the signal before goes on seeing it.
    const struct sigaction &previous = Reaper().Previous;
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(sig, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(sig);
    }
}

} // namespace

void EnableJobReaping()
{
    std::call_once(g_enableOnce, [] {
        TReaper &reaper = Reaper();
        reaper.Self = ::getpid();
        reaper.OwnSession = ::getsid(0);
        ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
        reaper.WakeFd = ::eventfd(0, EFD_CLOEXEC);
        if (reaper.WakeFd < 0)
            return;
        struct sigaction action {};
        action.sa_sigaction = OnChildSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
        ::sigaction(SIGCHLD, &action, &reaper.Previous);
        reaper.Enabled = true;
        // The reaper waits for the signal's wake-ups on a thread of its own, all signals blocked.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        std::thread([] {
            for (;;) {
                uint64_t count = 0;
                const ssize_t n = ::read(Reaper().WakeFd, &count, sizeof count);
                if (n < 0 && errno != EINTR)
                    return;
                ReapOrphans();
            }
        }).detach();
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    });
}

TSpawnScope::TSpawnScope()
{
    ++Reaper().Spawning;
    ++Reaper().SpawnChanges;
}

TSpawnScope::~TSpawnScope()
{
    ++Reaper().SpawnChanges;
    --Reaper().Spawning;
    // What waited for the scope to close is looked at again.
    Wake();
}

void RegisterOwnChild(pid_t pid)
{
    std::lock_guard<std::mutex> lock(Reaper().Mutex);
    Reaper().OwnChildren.insert(pid);
}

void UnregisterOwnChild(pid_t pid)
{
    std::lock_guard<std::mutex> lock(Reaper().Mutex);
    Reaper().OwnChildren.erase(pid);
}

QByteArray NewJobMark()
{
    return QByteArray(JobMarkName) + '=' + RunTag() + '.' + QByteArray::number(++g_jobs);
}

quint64 ProcessStartTime(pid_t pid)
{
    TProcessInfo info;
    return ReadInfo(pid, &info) ? info.StartTime : 0;
}

void ReapOrphans()
{
    TReaper &reaper = Reaper();
    if (!reaper.Enabled)
        return;
    const int spawningBefore = reaper.Spawning;
    const quint64 changesBefore = reaper.SpawnChanges;
    struct TCandidate {
        pid_t Pid;
        quint64 StartTime;
        bool LeadsItsSession;
    };
    std::vector<TCandidate> ended;
    for (pid_t pid : OwnChildrenListed()) {
        TProcessInfo info;
        if (!ReadInfo(pid, &info) || !IsEnded(info.State) || info.Parent != reaper.Self)
            continue;
        // A child in this program's own session may be Qt's: left alone.
        if (info.Session == reaper.OwnSession)
            continue;
        ended.push_back({pid, info.StartTime, info.Session == pid});
    }
    // A child that leads its own session is taken for an orphan only when no spawn scope was open
    // or opened while the children were looked at; the scope's end wakes the reaper again.
    const bool leadersProven = spawningBefore == 0 && reaper.SpawnChanges == changesBefore;
    for (const TCandidate &c : ended) {
        if (c.LeadsItsSession && !leadersProven)
            continue;
        {
            std::lock_guard<std::mutex> lock(reaper.Mutex);
            if (reaper.OwnChildren.count(c.Pid))
                continue;
        }
        ReapIfStill(c.Pid, c.StartTime);
    }
}

void EndMarkedProcesses(const QByteArray &mark, quint64 notBefore, int graceMs, pid_t except)
{
    TReaper &reaper = Reaper();
    const pid_t self = ::getpid();
    const pid_t ownSession = ::getsid(0);
    std::map<pid_t, quint64> seen; // every marked process seen running, with its start time
    // The marked processes that run now. Nothing of a job is in this program's session (the job
    // has a session of its own) or older than the job.
    const auto running = [&] {
        std::vector<pid_t> found;
        for (pid_t pid : AllProcesses()) {
            if (pid == self || pid == except)
                continue;
            TProcessInfo info;
            if (!ReadInfo(pid, &info) || IsEnded(info.State) || info.StartTime < notBefore
                || info.Session == ownSession)
                continue;
            if (!CarriesMark(pid, mark))
                continue;
            seen.emplace(pid, info.StartTime);
            found.push_back(pid);
        }
        return found;
    };
    const auto sleepPoll = [] { std::this_thread::sleep_for(std::chrono::milliseconds(PollMs)); };

    std::vector<pid_t> left = running();
    if (!left.empty()) {
        // Asked first, so that a program can take away what it was writing; whatever of the job
        // is found later (a process whose parent has just ended) is asked in its turn.
        std::set<pid_t> asked;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(0, graceMs));
        while (!left.empty()) {
            for (pid_t pid : left)
                if (asked.insert(pid).second)
                    ::kill(pid, SIGTERM);
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            sleepPoll();
            left = running();
        }
        // Then killed, over and over until none is found: a kill takes effect when the process is
        // next scheduled, and a process may still have started another meanwhile.
        const auto killDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(KillWaitMs);
        while (!left.empty() && std::chrono::steady_clock::now() < killDeadline) {
            for (pid_t pid : left)
                ::kill(pid, SIGKILL);
            sleepPoll();
            left = running();
        }
    }
    // Those orphaned to this program are reaped: each was seen carrying the job's mark, so it is
    // no child that Qt or a runner waits for.
    if (reaper.Enabled)
        for (const auto &[pid, startTime] : seen)
            ReapIfStill(pid, startTime);
}
