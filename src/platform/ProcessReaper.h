#pragma once

// What the jobs of this program leave behind, and the orphans that land on it.
//
// A transcoder may start programs that leave its process group and session: a helper started
// with setsid, a daemon that forks twice and lets its middle process die. Ending the job's group
// does not reach them, so every process of a job carries a mark of its own in its environment
// (JobMarkName=<this run>.<the job>), which it hands down to everything it starts: the
// environment is the one trait that a program keeps, unasked, through fork, exec, a new session
// and a new process group, and /proc/<pid>/environ shows it as the process was started, whatever
// it changed afterwards. The mark is unique to the run of this program and to the job, so that
// neither another job nor another instance of the program is ever taken for this job. (A program
// that throws away its whole environment and its session loses the mark; nothing else is known
// to come from the job then.)
//
// The program is also the reaper of its descendants (PR_SET_CHILD_SUBREAPER): what they orphan is
// given to it instead of to the system's first process, so that the job's leftovers can be waited
// for once they are ended, and none stays a zombie. Orphans that do not come from a job (a
// browser whose launcher exited after a link was opened) land here too: they are never touched,
// only reaped when they end. A child of this program may be reaped here only when it is proven to
// be an orphan, never one that Qt or a runner waits for itself (Qt keeps its children's statuses
// through pidfds, and a status taken here would be lost to it):
// - a process that is in another session than this program's and does not lead its own was not
//   started by this program: a child that leaves the session of its parent does so with setsid(),
//   which makes it the leader of the new session;
// - a process that leads its own session was started by this program only through a runner (which
//   registers its child, see RegisterOwnChild) or through Qt's QProcess::startDetached (which reaps
//   its middle process before it returns), and both happen inside a TSpawnScope: a zombie that
//   leads its own session and is no runner's child is an orphan when no such scope was open while
//   the children were looked at;
// - a process in this program's own session may be a child of Qt's: it is left alone.

#include <QByteArray>

#include <sys/types.h>

// The name of the environment variable that marks the processes of a job.
constexpr const char *JobMarkName = "ZOLVANE_JOB";

// Makes this program the reaper of what its descendants orphan and starts reaping the orphans that
// end; the first call does it, later ones nothing. Called before the first job is started.
void EnableJobReaping();

// Open while this program starts a child that leads a session of its own: a runner's job (until
// the child is registered) or a detached program through Qt (QProcess::startDetached, and
// QDesktopServices::openUrl, which uses it). No child that leads its own session is reaped as an
// orphan while one is open. Every such start in the program goes through one.
class TSpawnScope
{
public:
    TSpawnScope();
    ~TSpawnScope();
    TSpawnScope(const TSpawnScope &) = delete;
    TSpawnScope &operator=(const TSpawnScope &) = delete;
};

// A child that a runner waits for itself; left alone by the reaper until it is unregistered.
void RegisterOwnChild(pid_t pid);
void UnregisterOwnChild(pid_t pid);

// A new job's mark, "JobMarkName=<this run>.<job>", as it goes into the job's environment.
QByteArray NewJobMark();

// When a process was started, in clock ticks since the system's start (field 22 of its stat);
// 0 when it is not known.
quint64 ProcessStartTime(pid_t pid);

// Ends every process that carries `mark` (an entry of NewJobMark) and was started at
// `notBefore` or later, `except` aside: each is asked to end (SIGTERM), what still runs after
// graceMs is killed (SIGKILL), and those orphaned to this program are reaped. Returns once none
// runs (or, for processes that a kill does not reach, after a short wait). Costs one look at the
// system's processes when there is nothing to end.
void EndMarkedProcesses(const QByteArray &mark, quint64 notBefore, int graceMs, pid_t except);

// Reaps, now, the orphans of this program that have ended (the reaper does it by itself whenever
// a child ends).
void ReapOrphans();
