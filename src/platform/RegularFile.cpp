/*
 * Opens and reads files only when they are regular files, and reports each refusal as a status
 * with an errno value. Every open goes through OpenDescriptor, which opens without blocking,
 * checks the type and size, then puts the descriptor into blocking mode. Paths starting with ':'
 * are Qt resources and go through QFile instead. TRegularLineReader reads a file in 64 KiB
 * buffers, caps the total read at maxBytes, and returns lines without their "\n" or a trailing
 * "\r", cut to m_maxLine bytes.
 */
#include "RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsResourceName(const QString &path)
{
    // Resource names are not on the file system, so they never reach open().
    return path.startsWith(u':');
}

TReadOpenResult Failure(TReadOpenStatus status, int error, qint64 size = -1)
{
    return TReadOpenResult{status, error, size};
}

// Opens the name without waiting and keeps the descriptor only for a regular file of at most
// `maxBytes` (any size when it is below 0).
TReadOpenResult OpenDescriptor(const QByteArray &path8, int &fd, qint64 maxBytes = -1)
{
    fd = -1;
    if (path8.isEmpty())
        return Failure(TReadOpenStatus::Missing, ENOENT);
    int opened;
    do {
        // O_NONBLOCK keeps the open of a FIFO with no writer from hanging, and O_NOCTTY keeps a
        // terminal from becoming the controlling one.
        opened = ::open(path8.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return Failure(TReadOpenStatus::Missing, error);
        // A folder opens read-only on most systems, but not everywhere; a socket never opens.
        if (error == EISDIR || error == ENXIO)
            return Failure(TReadOpenStatus::NotRegular, error);
        return Failure(TReadOpenStatus::Failed, error);
    }
    struct stat st {};
    if (::fstat(opened, &st) != 0) {
        const int error = errno;
        ::close(opened);
        return Failure(TReadOpenStatus::Failed, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(opened);
        // ReadOpenErrorText shows EISDIR as the system's text and anything else as "Not a regular
        // file".
        return Failure(TReadOpenStatus::NotRegular, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    // The size is checked only at open; the file may change afterwards, which the readers check
    // again.
    if (maxBytes >= 0 && st.st_size > maxBytes) {
        ::close(opened);
        return Failure(TReadOpenStatus::TooLarge, EFBIG, qint64(st.st_size));
    }
    // A regular file never blocks; reads go on as on any file.
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0)
        ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    fd = opened;
    return TReadOpenResult{TReadOpenStatus::Opened, 0, qint64(st.st_size)};
}

// read() that goes on after a signal.
ssize_t ReadSome(int fd, char *buffer, size_t count)
{
    ssize_t n;
    do {
        n = ::read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

TReadOpenResult OpenResource(const QString &path, QFile &file)
{
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly))
        return TReadOpenResult{TReadOpenStatus::Opened, 0};
    return Failure(TReadOpenStatus::Missing, ENOENT);
}

} // namespace

TReadOpenResult OpenRegularFile(const QByteArray &path8, QFile &file)
{
    file.close();
    int fd = -1;
    const TReadOpenResult result = OpenDescriptor(path8, fd);
    if (!result.Ok())
        return result;
    file.setFileName(QFile::decodeName(path8));
    // AutoCloseHandle hands the descriptor to the QFile, so it is closed here only when that
    // hand-over fails.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Failure(TReadOpenStatus::Failed, EIO);
    }
    return result;
}

TReadOpenResult OpenRegularFile(const QString &path, QFile &file)
{
    if (IsResourceName(path)) {
        file.close();
        return OpenResource(path, file);
    }
    // encodeName gives the 8-bit form that open() takes.
    return OpenRegularFile(QFile::encodeName(path), file);
}

TReadOpenResult ReadRegularFile(const QByteArray &path8, QByteArray &bytes, qint64 maxBytes)
{
    bytes.clear();
    int fd = -1;
    TReadOpenResult result = OpenDescriptor(path8, fd, maxBytes);
    if (!result.Ok())
        return result;
    if (result.Size > 0)
        bytes.reserve(qsizetype(result.Size));
    // Read to the end, whatever the size said: the file may have grown or shrunk since.
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ReadSome(fd, buffer, sizeof buffer);
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            bytes.clear();
            return Failure(TReadOpenStatus::Failed, error);
        }
        if (n == 0)
            break;
        // With maxBytes 100, 90 bytes held and a 20-byte read, 110 exceeds 100, so the result is
        // TooLarge with Size 101, meaning "more than maxBytes".
        if (maxBytes >= 0 && bytes.size() + n > maxBytes) {
            // It grew past what the caller takes while it was read.
            ::close(fd);
            bytes.clear();
            // squeeze releases the capacity reserved from the size reported at open.
            bytes.squeeze();
            return Failure(TReadOpenStatus::TooLarge, EFBIG, maxBytes + 1);
        }
        bytes.append(buffer, qsizetype(n));
    }
    ::close(fd);
    result.Size = bytes.size();
    return result;
}

TReadOpenResult ReadRegularFile(const QString &path, QByteArray &bytes, qint64 maxBytes)
{
    if (IsResourceName(path)) {
        bytes.clear();
        QFile file;
        TReadOpenResult result = OpenResource(path, file);
        // A resource's size is known before reading, so the limit is checked without reading it.
        if (result.Ok() && maxBytes >= 0 && file.size() > maxBytes)
            return Failure(TReadOpenStatus::TooLarge, EFBIG, file.size());
        if (result.Ok()) {
            bytes = file.readAll();
            result.Size = bytes.size();
        }
        return result;
    }
    return ReadRegularFile(QFile::encodeName(path), bytes, maxBytes);
}

// ---- Line by line ----------------------------------------------------------------------------

namespace {
constexpr qsizetype LineBufferSize = 64 * 1024;
}

TRegularLineReader::~TRegularLineReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TReadOpenResult TRegularLineReader::Open(const QByteArray &path8, qint64 maxBytes)
{
    // Reopening resets every field, so one reader can go through several files.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pos = m_length = 0;
    m_end = false;
    m_error = 0;
    m_pending.clear();
    const TReadOpenResult result = OpenDescriptor(path8, m_fd, maxBytes);
    if (!result.Ok())
        return result;
    // m_left stops reading after maxBytes bytes even if the file grows past its checked size;
    // below 0 means no limit.
    m_left = maxBytes >= 0 ? maxBytes : std::numeric_limits<qint64>::max();
    if (m_buffer.size() != LineBufferSize)
        m_buffer.resize(LineBufferSize);
    return result;
}

TReadOpenResult TRegularLineReader::Open(const QString &path, qint64 maxBytes)
{
    return Open(QFile::encodeName(path), maxBytes);
}

bool TRegularLineReader::Fill()
{
    m_pos = m_length = 0;
    if (m_end || m_fd < 0)
        return false;
    // Once m_left reaches 0, nothing more is read and the reader acts as if the file had ended.
    const ssize_t n = m_left > 0 ? ReadSome(m_fd, m_buffer.data(), size_t(std::min<qint64>(m_left, LineBufferSize))) : 0;
    if (n < 0)
        m_error = errno;
    // The end of the file and a read error both close the descriptor; only m_error tells them
    // apart.
    if (n <= 0) {
        m_end = true;
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_left -= n;
    m_length = n;
    return true;
}

// The view points into m_buffer or m_pending, so it is valid only until the next call to Next,
// Fill or Open.
bool TRegularLineReader::Next(QByteArrayView &line, bool &cut)
{
    cut = false;
    m_pending.clear();
    bool partial = false; // bytes of this line came before the buffer's end
    // One trailing '\r' is dropped, so CRLF files read like LF ones.
    const auto withoutCR = [](const char *data, qsizetype size) {
        return QByteArrayView(data, size > 0 && data[size - 1] == '\r' ? size - 1 : size);
    };
    const auto keep = [&](const char *data, qsizetype size) {
        const qsizetype room = m_maxLine - m_pending.size();
        if (size > room) {
            cut = true;
            size = std::max<qsizetype>(room, 0);
        }
        m_pending.append(data, size);
    };
    for (;;) {
        if (m_pos < m_length) {
            const char *start = m_buffer.constData() + m_pos;
            const qsizetype rest = m_length - m_pos;
            const auto *end = static_cast<const char *>(std::memchr(start, '\n', size_t(rest)));
            if (end) {
                const qsizetype size = end - start;
                m_pos += size + 1;
                // Fast path: a line that lies whole in the buffer and fits m_maxLine is returned
                // as a view into the buffer, without copying.
                if (!partial && size <= m_maxLine) {
                    line = withoutCR(start, size);
                    return true;
                }
                // An over-long line keeps its first m_maxLine bytes and sets `cut`; the rest up to
                // the newline is skipped, since m_pos already moved past it.
                keep(start, size);
                line = withoutCR(m_pending.constData(), m_pending.size());
                return true;
            }
            keep(start, rest);
            partial = true;
            m_pos = m_length;
        }
        if (!Fill()) {
            // At the end, a last line without a newline is still returned. A read error drops it,
            // and an empty rest returns false.
            if (!partial || m_error != 0)
                return false;
            line = withoutCR(m_pending.constData(), m_pending.size());
            return true;
        }
    }
}

QString ReadOpenErrorText(const TReadOpenResult &result)
{
    switch (result.Status) {
    case TReadOpenStatus::Opened:
        return QString();
    case TReadOpenStatus::NotRegular:
        // A folder falls through to the system's own message for EISDIR.
        if (result.Error == EISDIR)
            break;
        return QStringLiteral("Not a regular file");
    case TReadOpenStatus::Missing:
    case TReadOpenStatus::Failed:
    case TReadOpenStatus::TooLarge:
        break;
    }
    // An Error of 0 is shown as EIO's text rather than the text for "success".
    return QString::fromLocal8Bit(std::strerror(result.Error ? result.Error : EIO));
}
