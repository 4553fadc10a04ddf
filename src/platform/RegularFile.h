#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;

// How an open of a file for reading ended.
enum class TReadOpenStatus {
    Opened,     // a regular file, open for reading
    Missing,    // nothing of that name (or a folder on the way is missing)
    NotRegular, // a named pipe, a device, a socket or a folder: refused, never waited for
    Failed,     // there, but the system refused to open or read it (see Error)
    TooLarge,   // a regular file larger than the caller takes: refused before anything is read
};

struct TReadOpenResult
{
    TReadOpenStatus Status = TReadOpenStatus::Failed;
    int Error = 0; // errno of the failed call (Missing, Failed); EISDIR for a folder; EFBIG when too large
    qint64 Size = -1; // the file's size in bytes, once it was opened (also for TooLarge)
    bool Ok() const { return Status == TReadOpenStatus::Opened; }
};

// Every file the program reads is opened through here: once, without waiting, and only when it is
// a regular file. Opening a named pipe that has no writer, or some devices, would block the
// calling thread for good; so the file is opened with O_NONBLOCK and its type is taken from the
// open descriptor itself (nothing can be swapped in between a test and the open). A regular file
// is then read as usual. Names that start with ':' are the program's own resources and are read
// through Qt's resource system.

// Opens `path` into `file` (closed beforehand) for reading.
TReadOpenResult OpenRegularFile(const QString &path, QFile &file);
// The same for a name given as bytes in the system's encoding.
TReadOpenResult OpenRegularFile(const QByteArray &path8, QFile &file);

// Reads the whole of a regular file into `bytes` (emptied first). With `maxBytes` at 0 or above, a
// file larger than that is refused as TooLarge before anything is read, and a file that grows past
// it while it is read is refused as well.
TReadOpenResult ReadRegularFile(const QString &path, QByteArray &bytes, qint64 maxBytes = -1);
TReadOpenResult ReadRegularFile(const QByteArray &path8, QByteArray &bytes, qint64 maxBytes = -1);

// Reads a regular file line by line, holding one buffer of the file and one line at a time, never
// the whole file: LF or CR LF ends a line, an unterminated last line counts, an empty end does not.
// A file larger than the size given to Open is refused before anything is read; one that grows
// while it is read is read up to that size. A line longer than the line limit is not held whole: its
// first bytes stand for it and it is marked as cut.
class TRegularLineReader
{
public:
    explicit TRegularLineReader(qsizetype maxLineBytes) : m_maxLine(maxLineBytes) {}
    ~TRegularLineReader();
    TRegularLineReader(const TRegularLineReader &) = delete;
    TRegularLineReader &operator=(const TRegularLineReader &) = delete;

    TReadOpenResult Open(const QByteArray &path8, qint64 maxBytes);
    TReadOpenResult Open(const QString &path, qint64 maxBytes);

    // The next line, without its end, in `line`, which stays valid until the next call; `cut` tells
    // that the line ran past the line limit. False at the end of the file, or on a read error (then
    // Error() is not 0).
    bool Next(QByteArrayView &line, bool &cut);
    int Error() const { return m_error; }

private:
    bool Fill();

    int m_fd = -1;
    qsizetype m_maxLine;
    qint64 m_left = 0; // bytes that may still be read
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_length = 0;
    bool m_end = false;
    int m_error = 0;
    QByteArray m_pending; // a line that runs over the end of the buffer
};

// The system's text for the failure ("No such file or directory", "Permission denied", "Is a
// directory", "File too large", ...), or for a refused pipe or device "Not a regular file".
QString ReadOpenErrorText(const TReadOpenResult &result);
