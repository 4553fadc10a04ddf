#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// What the main window keeps while a batch runs, without a widget: the files its jobs were given,
// the job now running with what its child printed, the ".part" files it may leave, and how each
// job ends. The rules over it are plain functions, so that they are tested as tables.

// ---- A job's files ---------------------------------------------------------------------------

// What the transcoder does with the log of a job: none, a new file, or lines added to it.
enum class JobLogMode { None, Replace, Append };

// The kind of files a job writes for its output.
struct JobFileKind {
    bool SixMono = false;              // the WAV page's six mono files instead of the output
    JobLogMode Log = JobLogMode::None;
};

// The log of an output: the output with its extension replaced by ".log".
QString JobLogPath(const QString &outputPath);
// Every file that a job writes for `outputPath`: the output (or its six mono files), then its log.
QStringList JobFilesFor(const QString &outputPath, const JobFileKind &kind);
// The files that must not exist for `outputPath` to be free: all those the job writes, except a
// log that is added to.
QStringList JobFilesThatMustBeFree(const QString &outputPath, const JobFileKind &kind);

// The longest path the system opens, in bytes of its 8-bit form.
constexpr int JobPathLimit = 4095;

// A free output of a job: `Path`, or, when no name of the job's files can fit, `Fits` false and
// `Path` the wanted path.
struct FreeJobName {
    QString Path;
    bool Fits = true;
};
// The first output path, from `wantedPath` on, none of whose files `isTaken` refuses: the wanted
// name, then name_1, name_2, ... before the extension. Every file name of the job stays within
// `nameLimit` bytes (8-bit form): a name that would pass it loses characters from the end of its
// stem, before the number and the extension. No fit when even a one-character stem passes the
// limit, or a path passes the system's.
FreeJobName FreeJobOutput(const QString &wantedPath, const JobFileKind &kind, int nameLimit,
                          const std::function<bool(const QString &)> &isTaken);

// The free outputs of the jobs of one naming pass, each exactly as FreeJobOutput gives it, in a
// time that grows with the number of jobs and not with its square, however many of them want one
// name. Within a pass what `isTaken` refuses may grow (each job's files are taken once it has
// them) but never shrinks: a number found taken stays taken. So the pass remembers, for every
// numbered name it counted through (the folder, the stem as cut for numbers of that many digits,
// the extension), the first number not yet known taken, and the next search of the same name, or
// of a longer one cut to the same stem, goes on from there.
class JobOutputNaming
{
public:
    explicit JobOutputNaming(const JobFileKind &kind) : m_kind(kind) {}

    // The free output of the next job that wants `wantedPath`: as FreeJobOutput with the pass's
    // kind of files. `isTaken` must refuse at least what it refused in the earlier calls.
    FreeJobName Next(const QString &wantedPath, int nameLimit, const std::function<bool(const QString &)> &isTaken);

    struct Counted {
        // Per numbered name, the first number whose name is not known to be taken.
        QHash<QString, qint64> FirstUntried;
        // Per wanted path, the digits of the numbers its last search ended at: the numbers with
        // fewer digits, and the name without a number, are taken.
        QHash<QString, int> DigitsReached;
    };

private:
    JobFileKind m_kind;
    Counted m_counted;
};

// ---- The ".part" files of a job --------------------------------------------------------------

// A ".part" file that a job may leave, and how it stood before the job.
struct BatchPartFile {
    QString Path;
    bool Existed = false;
};

// Of the ".part" files of an ended job as they stood `before` it and stand `now` (same order),
// those it left: they exist now and did not before it. The programs make their temporary files
// only under names that are free, so a file that was there before the job is never the job's,
// whatever happened to it meanwhile. A file that the job now running may have made (it was not
// there before that job) belongs to that job, unless the ended job is the running one.
QStringList PartFilesLeftByJob(const QList<BatchPartFile> &before, const QList<BatchPartFile> &now,
                               const QList<BatchPartFile> &runningJobParts, bool endedJobIsRunning);
// Whether a run that ended with the runner's `endStatus` and `exitCode` may have left temporary
// files: the programs take their own away when they end by themselves, also on failure; a run
// that was stopped, timed out or failed in the runner, or a child ended by a signal (exit code
// 128 and up), may have left one.
bool JobMayHaveLeftPartFiles(std::uint8_t endStatus, std::uint32_t exitCode);

// ---- The outcome of a job --------------------------------------------------------------------

// What the running job's child printed that tells how it went.
struct JobRecord {
    QString LastErrorLine; // the last complete error line, "" when none
};

// A file a complete job leaves, as it stands when the job has ended.
struct JobResultFile {
    QString Path;
    bool Exists = false;
    qint64 Size = 0;
};

// How a job ended: failed or not, and why.
struct JobOutcome {
    bool Succeeded = false;
    QString ErrorLine;                   // the child's last error line when the job failed
    std::optional<std::uint32_t> ExitCode; // when it failed with no error line, its exit code
    QString MissingOutput;               // a result file that is missing or empty
    QString RunnerFailure;               // why the runner could not run the job's program
};

// The outcome of a run that ended with the runner's `endStatus` and `exitCode`: a success only
// when the child ended by itself with exit code 0 and left every result file, none of them empty.
// `runnerFailure` is the runner's text of a run that failed in its own steps.
JobOutcome OutcomeOfJob(const JobRecord &job, std::uint8_t endStatus, std::uint32_t exitCode,
                        const QList<JobResultFile> &results, const QString &runnerFailure = QString());

// ---- The batch -------------------------------------------------------------------------------

struct BatchRun {
    // The files the batch's jobs were given (absolute paths): a later job never writes over one.
    QSet<QString> Outputs;
    bool HadFailure = false;
    // Serial of the last job started, and of the job whose run is current (0 between jobs); the
    // lines and the end notice of any other run are ignored.
    quint64 JobSerial = 0;
    quint64 CurrentJob = 0;
    // The current job's command line, its ".part" files as they stood before it, and its record.
    QByteArray CommandLine;
    QList<BatchPartFile> PartFiles;
    JobRecord Job;
    // An output name the job was refused for, "" when none.
    QString RefusedOutput;
    // The number of batch-log rows before the job's first one.
    int FirstLogRow = 0;
};

// A new batch: nothing given yet, no failure; the serial runs on.
void BeginBatch(BatchRun &run);
// A new job with its command line and ".part" snapshot; returns its serial, now current.
quint64 BeginJob(BatchRun &run, const QByteArray &commandLine, const QList<BatchPartFile> &parts);
// One complete line of the current job's child.
void RecordJobLine(BatchRun &run, const QString &line);
// The end of the current job with its outcome; the batch fails with any failed job.
void EndJob(BatchRun &run, const JobOutcome &outcome);
