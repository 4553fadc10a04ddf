#include "IniFile.h"

#include "RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kMaxValueLength = TIniFile::MaxValueLength;

} // namespace

namespace ini_detail {
namespace {

// "[name]" gives name; anything else is not a section header.
bool sectionName(const QString &line, QString &name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return false;
    name = t.mid(1, close - 1).trimmed();
    return true;
}

// "key=value" gives key and the raw value; comment and blank lines give false.
bool keyLine(const QString &line, QString &key, QString &value)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    if (key.isEmpty() || key.startsWith(u';'))
        return false;
    value = line.mid(eq + 1);
    return true;
}

// Names are compared without regard to case: the index keys them by their folded form.
QString nameKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

// What a line is to the index.
enum class LineKind { Blank, Other, Header, Key };

// A space of ASCII as the text's trimming sees it.
inline bool asciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The name held by the bytes [begin, end), trimmed and folded, into `folded`. Names of ASCII, which
// is nearly every name, are folded here without a decode; any other is decoded first.
void foldName(const char *begin, const char *end, QString &folded)
{
    for (const char *p = begin; p < end; ++p) {
        if (uchar(*p) >= 0x80) {
            folded = QString::fromLocal8Bit(begin, end - begin).trimmed().toCaseFolded();
            return;
        }
    }
    while (begin < end && asciiSpace(*begin))
        ++begin;
    while (end > begin && asciiSpace(end[-1]))
        --end;
    folded.resize(end - begin);
    QChar *out = folded.data();
    for (; begin < end; ++begin, ++out)
        *out = QChar(uchar(*begin >= 'A' && *begin <= 'Z' ? *begin + ('a' - 'A') : *begin));
}

// Tells what a line is and, for a header or a key, its folded name, as sectionName() and keyLine()
// do on the decoded line. The bytes that matter ('[', ']', '=', ';' and the ASCII spaces) are
// the same in the line's bytes as in its text, so a line is only decoded where a character beyond
// ASCII leads it (it may be a space of its own) or stands in its name.
LineKind classify(QByteArrayView line, QString &folded)
{
    const char *begin = line.data();
    const char *end = begin + line.size();
    const char *p = begin;
    while (p < end && asciiSpace(*p))
        ++p;
    if (p == end)
        return LineKind::Blank;
    if (uchar(*p) >= 0x80) {
        const QString text = QString::fromLocal8Bit(line);
        QString name, value;
        if (sectionName(text, name)) {
            folded = nameKey(name);
            return LineKind::Header;
        }
        if (keyLine(text, name, value)) {
            folded = nameKey(name);
            return LineKind::Key;
        }
        return text.trimmed().isEmpty() ? LineKind::Blank : LineKind::Other;
    }
    if (*p == '[') {
        if (const auto *close = static_cast<const char *>(std::memchr(p + 1, ']', size_t(end - p - 1)))) {
            foldName(p + 1, close, folded);
            return LineKind::Header;
        }
    }
    if (const auto *eq = static_cast<const char *>(std::memchr(begin, '=', size_t(end - begin)))) {
        foldName(begin, eq, folded);
        if (!folded.isEmpty() && folded.front() != u';')
            return LineKind::Key;
    }
    return LineKind::Other;
}

size_t nameHash(QStringView folded)
{
    return qHash(folded, QHashSeed::globalSeed());
}

// Keeps the first value given for a key, in one probe of the table: values are held one above
// what they stand for, so that 0 is an entry just made.
template <typename Key>
void keepFirst(QHash<Key, quint32> &table, Key key, quint32 value)
{
    quint32 &held = table[key];
    if (held == 0)
        held = value + 1;
}

// The value kept for a key, or -1.
template <typename Key>
qint64 firstOf(const QHash<Key, quint32> &table, Key key)
{
    const auto found = table.constFind(key);
    return found == table.constEnd() ? -1 : qint64(*found) - 1;
}

// One key of the index for a key's name within a section.
quint64 keyIndex(quint32 section, size_t hash)
{
    return quint64(hash) ^ ((quint64(section) + 1) * 0x9E3779B97F4A7C15ull);
}

// Where the first key of an index stands: its section (held one above, so that 0 is an entry just
// made) and its line within the section.
struct KeyAt
{
    quint32 sectionAbove = 0;
    quint32 offset = 0;
};

void keepFirstKey(QHash<quint64, KeyAt> &table, quint64 index, quint32 section, quint32 offset)
{
    KeyAt &held = table[index];
    if (held.sectionAbove == 0)
        held = KeyAt{section + 1, offset};
}

// The line within `section` of the first key of that index, or -1; -2 when that key stands in
// another section (two names met in one index).
qint64 firstKeyOf(const QHash<quint64, KeyAt> &table, quint64 index, quint32 section)
{
    const auto found = table.constFind(index);
    if (found == table.constEnd())
        return -1;
    return found->sectionAbove == section + 1 ? qint64(found->offset) : -2;
}

} // namespace

// The file as sections of lines, with an index of the sections' names and of the keys of each
// section, so that a look-up does not walk a large file. Every line keeps the bytes it has in the
// file, so that a write puts back every line it does not change byte for byte, also bytes that the
// locale's encoding cannot decode.
//
// What the read gave is held once and shared by every copy (the cache, a save pass, the copy a
// nested pass keeps): the file's bytes, where each line starts, the extent of each section and the
// index. A few bytes stand for a line; none is decoded until it is read. Writes are kept beside
// it: the lines written, and the sections whose lines changed. The program's writes replace a
// key where it stands or add one after the last line of its section that is not blank (before the
// blank lines that end the section), or add a section at the end, so none of them moves a line
// that is read already: each is a step of its own, whatever the size of the file. Anything else
// (a section or key erased, a written line that would be a header) is rare, and the whole is read
// again from its bytes then.
class IniLines
{
public:
    static IniLines parse(const QByteArray &bytes)
    {
        IniLines result;
        auto base = std::make_shared<Base>();
        base->text = bytes;
        const qsizetype n = bytes.size();
        const char *data = bytes.constData();
        base->starts.reserve(size_t(std::count(data, data + n, '\n')) + 1);
        base->sections.push_back(Span{0, 0, 0}); // the lines before the first header
        QString folded;
        qsizetype start = 0;
        while (start < n) {
            const auto *newline = static_cast<const char *>(std::memchr(data + start, '\n', size_t(n - start)));
            const qsizetype end = newline ? newline - data : n;
            const auto line = quint32(base->starts.size());
            base->starts.push_back(quint32(start));
            qsizetype stop = end;
            if (stop > start && data[stop - 1] == '\r')
                --stop;
            const LineKind kind = classify(QByteArrayView(data + start, stop - start), folded);
            if (kind == LineKind::Header) {
                const auto ordinal = quint32(base->sections.size());
                base->sections.push_back(Span{line, 1, 1});
                keepFirst(base->firstSection, nameHash(folded), ordinal);
            } else {
                Span &own = base->sections.back();
                const quint32 offset = own.count++;
                if (kind != LineKind::Blank)
                    own.filled = offset + 1;
                if (kind == LineKind::Key && base->sections.size() > 1) {
                    const auto section = quint32(base->sections.size() - 1);
                    keepFirstKey(base->keys, keyIndex(section, nameHash(folded)), section, offset);
                }
            }
            start = end + 1;
        }
        result.m_base = std::move(base);
        result.m_sectionCount = quint32(result.m_base->sections.size());
        return result;
    }

    QByteArray bytes() const
    {
        QByteArray result;
        qsizetype size = m_base->text.size() + 2 * qsizetype(m_base->starts.size());
        for (const QByteArray &line : m_written)
            size += line.size() + 2;
        result.reserve(size);
        auto add = [&result](QByteArrayView line) {
            result += line;
            result += "\r\n";
        };
        for (quint32 section = 0; section < m_sectionCount; ++section) {
            if (const Changed *changed = changedSection(section)) {
                for (const quint32 reference : changed->filled)
                    add(lineOf(reference));
                for (quint32 i = 0; i < changed->blankCount; ++i)
                    add(baseLine(changed->blankFirst + i));
                for (quint32 i = 0; i < changed->blanksAdded; ++i)
                    add(QByteArrayView());
                continue;
            }
            const Span &span = m_base->sections[section];
            for (quint32 i = 0; i < span.count; ++i)
                add(baseLine(span.first + i));
        }
        return result;
    }

    // Ordinal of the first section of that name, or -1.
    qint64 findSection(const QString &section) const
    {
        const QString wanted = nameKey(section);
        const size_t hash = nameHash(wanted);
        qint64 ordinal = firstOf(m_base->firstSection, hash);
        if (ordinal < 0)
            ordinal = firstOf(m_addedFirst, hash);
        if (ordinal < 0)
            return -1;
        QString folded;
        if (classify(line(quint32(ordinal), 0), folded) == LineKind::Header && folded == wanted)
            return ordinal;
        // Another name of the same hash came first: look at every header.
        for (quint32 s = 1; s < m_sectionCount; ++s)
            if (classify(line(s, 0), folded) == LineKind::Header && folded == wanted)
                return s;
        return -1;
    }

    // Offset within the section of its first key of that name, or -1.
    qint64 findKey(qint64 section, const QString &key) const
    {
        const QString wanted = nameKey(key);
        const quint64 index = keyIndex(quint32(section), nameHash(wanted));
        qint64 offset = firstKeyOf(m_base->keys, index, quint32(section));
        if (offset == -1)
            offset = firstKeyOf(m_addedKeys, index, quint32(section));
        if (offset == -1)
            return -1;
        // The first key of the index in the file is the first of its name in the section when it
        // stands there and bears the name.
        QString folded;
        if (offset >= 0 && classify(line(quint32(section), quint32(offset)), folded) == LineKind::Key
            && folded == wanted)
            return offset;
        // Another name of the same index came first, in this section or another: look at every
        // line of the section.
        const quint32 count = lineCount(quint32(section));
        for (quint32 o = 1; o < count; ++o)
            if (classify(line(quint32(section), o), folded) == LineKind::Key && folded == wanted)
                return o;
        return -1;
    }

    qint64 findKeyLine(const QString &section, const QString &key, qint64 *ordinal = nullptr) const
    {
        const qint64 s = findSection(section);
        if (ordinal)
            *ordinal = s;
        return s < 0 ? -1 : findKey(s, key);
    }

    quint32 sectionCount() const { return m_sectionCount; }
    // How many lines were written since the read.
    size_t writtenLines() const { return m_written.size(); }

    quint32 lineCount(quint32 section) const
    {
        if (const Changed *changed = changedSection(section))
            return quint32(changed->filled.size()) + changed->blankCount + changed->blanksAdded;
        return m_base->sections[section].count;
    }

    // The bytes of a line, without its end.
    QByteArrayView line(quint32 section, quint32 offset) const
    {
        if (const Changed *changed = changedSection(section)) {
            if (offset < changed->filled.size())
                return lineOf(changed->filled[offset]);
            offset -= quint32(changed->filled.size());
            if (offset < changed->blankCount)
                return baseLine(changed->blankFirst + offset);
            return QByteArrayView();
        }
        return baseLine(m_base->sections[section].first + offset);
    }

    QString text(quint32 section, quint32 offset) const { return QString::fromLocal8Bit(line(section, offset)); }

    // Replaces a line (a key found by findKey); true when its bytes changed.
    bool set(qint64 section, qint64 offset, const QByteArray &bytes)
    {
        if (line(quint32(section), quint32(offset)) == QByteArrayView(bytes))
            return false;
        QString before, after;
        const LineKind was = classify(line(quint32(section), quint32(offset)), before);
        const LineKind is = classify(bytes, after);
        Changed &changed = change(quint32(section));
        changed.filled[size_t(offset)] = written(bytes);
        // A line that stands for another entry now changes the index: read the whole again.
        if (was != is || before != after)
            reread();
        return true;
    }

    // Adds a line to the section, right after its last line that is not blank.
    void addAfterLastFilled(qint64 section, const QByteArray &bytes)
    {
        QString folded;
        const LineKind kind = classify(bytes, folded);
        Changed &changed = change(quint32(section));
        changed.filled.push_back(written(bytes));
        // A blank line does not end what is filled, and a header splits the section.
        if (kind == LineKind::Blank || kind == LineKind::Header)
            reread();
        else if (kind == LineKind::Key) {
            const quint64 index = keyIndex(quint32(section), nameHash(folded));
            if (!m_base->keys.contains(index))
                keepFirstKey(m_addedKeys, index, quint32(section), quint32(changed.filled.size() - 1));
        }
    }

    // Adds a section at the end of the file with its header and a first line, after an empty line
    // when the file ends with a line that is not blank.
    void addSection(const QByteArray &header, const QByteArray &first)
    {
        const quint32 last = m_sectionCount - 1;
        const quint32 count = lineCount(last);
        QString folded;
        if (count > 0 && classify(line(last, count - 1), folded) != LineKind::Blank)
            ++change(last).blanksAdded;
        const quint32 ordinal = m_sectionCount++;
        Changed &added = m_changed[ordinal];
        added.filled.push_back(written(header));
        if (classify(header, folded) != LineKind::Header) {
            added.filled.push_back(written(first));
            reread();
            return;
        }
        const size_t hash = nameHash(folded);
        if (!m_base->firstSection.contains(hash))
            keepFirst(m_addedFirst, hash, ordinal);
        addAfterLastFilled(ordinal, first);
    }

    void eraseSection(qint64 section)
    {
        Changed &changed = change(quint32(section));
        changed = Changed{};
        reread();
    }

    void eraseLine(qint64 section, qint64 offset)
    {
        // A line of the filled part, as every key is.
        Changed &changed = change(quint32(section));
        changed.filled.erase(changed.filled.begin() + offset);
        reread();
    }

private:
    // Lines of a section in the file as read: `count` lines from `first`, the first `filled` of
    // them up to the last that is not blank.
    struct Span
    {
        quint32 first;
        quint32 count;
        quint32 filled;
    };

    struct Base
    {
        QByteArray text;
        std::vector<quint32> starts;   // where each line starts in text
        std::vector<Span> sections;    // [0]: the lines before the first header
        QHash<size_t, quint32> firstSection; // hash of a folded name → its first section (keepFirst())
        QHash<quint64, KeyAt> keys;    // section and hash of a folded key name → its first line
    };

    // A section whose lines changed: the lines up to its last that is not blank, each a line of
    // the file as read or, with WrittenLine, a written one; then its blank lines as read; then
    // empty lines added at its end.
    struct Changed
    {
        std::vector<quint32> filled;
        quint32 blankFirst = 0;
        quint32 blankCount = 0;
        quint32 blanksAdded = 0;
    };

    static constexpr quint32 WrittenLine = 0x80000000u;

    std::shared_ptr<const Base> m_base = std::make_shared<const Base>(Base{{}, {}, {Span{0, 0, 0}}, {}, {}});
    quint32 m_sectionCount = 1;
    std::vector<QByteArray> m_written;
    std::map<quint32, Changed> m_changed;
    QHash<size_t, quint32> m_addedFirst; // sections added since the read (by keepFirst())
    QHash<quint64, KeyAt> m_addedKeys;   // keys added since the read

    QByteArrayView baseLine(quint32 index) const
    {
        const Base &base = *m_base;
        const qsizetype start = base.starts[index];
        qsizetype end = index + 1 < base.starts.size() ? qsizetype(base.starts[index + 1]) - 1 : base.text.size();
        if (index + 1 >= base.starts.size() && end > start && base.text.at(end - 1) == '\n')
            --end;
        if (end > start && base.text.at(end - 1) == '\r')
            --end;
        return QByteArrayView(base.text.constData() + start, end - start);
    }

    QByteArrayView lineOf(quint32 reference) const
    {
        if (reference & WrittenLine)
            return QByteArrayView(m_written[reference & ~WrittenLine]);
        return baseLine(reference);
    }

    quint32 written(const QByteArray &bytes)
    {
        m_written.push_back(bytes);
        return quint32(m_written.size() - 1) | WrittenLine;
    }

    const Changed *changedSection(quint32 section) const
    {
        if (m_changed.empty())
            return nullptr;
        const auto it = m_changed.find(section);
        return it == m_changed.end() ? nullptr : &it->second;
    }

    Changed &change(quint32 section)
    {
        auto it = m_changed.find(section);
        if (it != m_changed.end())
            return it->second;
        Changed &changed = m_changed[section];
        const Span &span = m_base->sections[section];
        changed.filled.resize(span.filled);
        for (quint32 i = 0; i < span.filled; ++i)
            changed.filled[i] = span.first + i;
        changed.blankFirst = span.first + span.filled;
        changed.blankCount = span.count - span.filled;
        return changed;
    }

    // Reads the whole again from its bytes.
    void reread() { *this = parse(bytes()); }
};

} // namespace ini_detail

namespace {

using ini_detail::IniLines;
using ini_detail::keyLine;
using ini_detail::nameKey;
using ini_detail::sectionName;

// What tells one state of a file from another without reading it.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileState &) const = default;
};

// A file whose last change lies this far back is settled: a later change of it takes a later
// change time, even on a file system whose clock ticks coarsely (two seconds at most), so its
// state tells it. A file changed more recently may be changed again within the same tick, its
// state unchanged: its bytes are compared.
constexpr qint64 SettledAfterNs = 3'000'000'000;

// The state of a regular file, and whether it is settled.
bool stateOf(const QString &fileName, FileState &state, bool &settled)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    state.device = st.st_dev;
    state.inode = st.st_ino;
    state.size = st.st_size;
    state.modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    state.changedNs = qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    settled = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec - state.changedNs > SettledAfterNs;
    return true;
}

struct CacheEntry
{
    QByteArray bytes;
    std::shared_ptr<const IniLines> content;
    FileState state;      // taken before the bytes were read
    bool settled = false; // the state alone tells whether the file is still as read
};

// A save pass in progress for one file: the copy that every reader and writer of that file uses
// until the pass ends.
struct PassState
{
    int depth = 0;
    std::shared_ptr<IniLines> content;
    bool dirty = false;      // the copy differs from the file
    bool unreadable = false; // the file was there but could not be read: never replace it
    TReadOpenResult read{TReadOpenStatus::Missing, 0, -1}; // how the read at the start of the pass went
};

std::mutex cacheMutex;
std::map<QString, CacheEntry> cache;
std::map<QString, PassState> passes;

// The causes told in this run, one text per cause: the file, the reason and the system's detail.
std::mutex toldMutex;
std::map<QString, QStringList> toldCauses; // by the file's one spelling

// One spelling per file, whatever path led to it.
QString passKey(const QString &fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

PassState *openPass(const QString &fileName)
{
    const auto it = passes.find(passKey(fileName));
    return it == passes.end() ? nullptr : &it->second;
}

// Reads the file and parses it, or takes the parse from the cache when the file is as it was
// parsed last time: when it was settled then and its state has not changed since, without reading
// it, so that a read of a large file is a step of its own; else when the bytes on disk are the ones
// parsed (a rewrite within one tick of the file system's clock may leave its times as they were).
// A file that exists but cannot be read sets `unreadable` (when given) and reads as empty: also a
// named pipe or a device in the file's place, which is refused without waiting for it, and a file
// larger than any INI file, which is refused before anything of it is read.
std::shared_ptr<const IniLines> loadFromDisk(const QString &fileName, bool *unreadable = nullptr,
                                             TReadOpenResult *result = nullptr)
{
    FileState state;
    bool settled = false;
    const bool known = stateOf(fileName, state, settled);
    if (known && state.size <= IniFileMaxBytes) {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto it = cache.find(fileName);
        if (it != cache.end() && it->second.settled && it->second.state == state) {
            if (result)
                *result = TReadOpenResult{TReadOpenStatus::Opened, 0, qint64(state.size)};
            return it->second.content;
        }
    }
    QByteArray bytes;
    const TReadOpenResult read = ReadRegularFile(fileName, bytes, IniFileMaxBytes);
    if (result)
        *result = read;
    if (!read.Ok()) {
        if (unreadable)
            *unreadable = read.Status != TReadOpenStatus::Missing;
        return std::make_shared<const IniLines>();
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto it = cache.find(fileName);
        if (it != cache.end() && it->second.bytes == bytes) {
            it->second.state = state;
            it->second.settled = known && settled;
            return it->second.content;
        }
    }
    auto content = std::make_shared<const IniLines>(IniLines::parse(bytes));
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache[fileName] = CacheEntry{bytes, content, state, known && settled};
    return content;
}

// The lines as a reader sees them: the pass's copy while a pass is open, else the file.
std::shared_ptr<const IniLines> load(const QString &fileName)
{
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (const PassState *pass = openPass(fileName))
            return pass->content;
    }
    return loadFromDisk(fileName);
}

void forget(const QString &fileName)
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache.erase(fileName);
}

// The lines just written as the file's bytes are kept as its parse, so that the next read does not
// parse what it wrote; lines that carry many writes (each copy of them carries them all) are
// parsed afresh now and then instead. The file has just changed: the next read still compares its
// bytes.
constexpr size_t WrittenLinesKept = 256;

void remember(const QString &fileName, const QByteArray &bytes, const IniLines &ini)
{
    auto content = std::make_shared<const IniLines>(ini.writtenLines() > WrittenLinesKept ? IniLines::parse(bytes)
                                                                                          : ini);
    std::lock_guard<std::mutex> lock(cacheMutex);
    cache[fileName] = CacheEntry{bytes, std::move(content), FileState{}, false};
}

QString cleanValue(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            value = value.mid(1, value.size() - 2);
    }
    if (value.size() > kMaxValueLength)
        value.truncate(kMaxValueLength);
    return value;
}

[[noreturn]] void refuseWrite(const QString &fileName, const QString &detail = QString())
{
    throw EIniFileException::OfFile(fileName, EIniFileException::TReason::WriteFailed, detail);
}

[[noreturn]] void refuseTooLarge(const QString &fileName, qint64 size)
{
    EIniFileException error(QStringLiteral("Unable to write to %1: at %2 bytes it is larger than any settings file "
                                           "(at most %3 bytes)")
                                .arg(fileName, QString::number(size), QString::number(IniFileMaxBytes)),
                            EIniFileException::TReason::TooLarge, fileName, QString(), QString());
    error.FileSize = size;
    throw error;
}

// A file that is there but could not be read is never written over: a pipe, a device or a folder
// in its place, a file larger than any INI file, or a file the system refuses to read.
[[noreturn]] void refuseUnreadable(const QString &fileName, const TReadOpenResult &read)
{
    if (read.Status == TReadOpenStatus::NotRegular)
        throw EIniFileException::OfFile(fileName, EIniFileException::TReason::NotRegular);
    if (read.Status == TReadOpenStatus::TooLarge)
        refuseTooLarge(fileName, read.Size);
    refuseWrite(fileName, QStringLiteral("unreadable"));
}

// A write of the file went through: what kept it from being written has gone.
void forgetCauses(const QString &fileName)
{
    std::lock_guard<std::mutex> lock(toldMutex);
    toldCauses.erase(passKey(fileName));
}

// True when the folder that holds the file refuses this process a new file (a shared install
// whose folder belongs to someone else), while the file itself exists and may be written.
bool onlyTheFileIsWritable(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0)
        return false;
    if (errno != EACCES && errno != EPERM)
        return false;
    return ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) == 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool readAll(int fd, off_t size, QByteArray &bytes)
{
    bytes.resize(qsizetype(size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return true;
}

// Writes the bytes over the file where it stands, for a folder that takes no new file beside it.
// The room for a longer text is claimed first, so that a full disk refuses the write before any
// byte has changed; the bytes then go over the old ones, the rest is cut off and the whole is
// flushed to the disk. A write that fails midway puts the old text back as far as it can.
bool writeInPlace(const QString &fileName, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st {};
    QByteArray before;
    // What stands there now is kept to be put back: only a file that an INI read would take.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= IniFileMaxBytes
        && readAll(fd, st.st_size, before);
    if (ok && bytes.size() > before.size()) {
        const int claimed = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        // A file system that cannot claim room ahead is written all the same.
        ok = claimed == 0 || claimed == EOPNOTSUPP || claimed == EINVAL;
    }
    if (ok) {
        ok = writeAll(fd, bytes) && ::ftruncate(fd, off_t(bytes.size())) == 0 && ::fsync(fd) == 0;
        if (!ok && writeAll(fd, before) && ::ftruncate(fd, off_t(before.size())) == 0)
            ::fsync(fd);
    }
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

// Replaces the file with the lines at once: a temporary file in the same folder, then a rename,
// so that a crash or a full disk never leaves a half-written file. Where the folder takes no new
// file but the file itself may be written, the file is written in place instead.
void save(const QString &fileName, const IniLines &ini)
{
    const QByteArray bytes = ini.bytes();
    // A file that no read would take again is not written: the one there stays.
    if (bytes.size() > IniFileMaxBytes)
        refuseTooLarge(fileName, bytes.size());
    forget(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (onlyTheFileIsWritable(fileName) && writeInPlace(fileName, bytes)) {
            forgetCauses(fileName);
            remember(fileName, bytes, ini);
            return;
        }
        refuseWrite(fileName, file.errorString());
    }
    bool ok = file.write(bytes) == bytes.size();
    ok = ok && file.commit();
    if (!ok) {
        const QString detail = file.errorString();
        file.cancelWriting();
        refuseWrite(fileName, detail);
    }
    forgetCauses(fileName);
    remember(fileName, bytes, ini);
}

// Applies one change: to the pass's copy while a pass is open, else to the file at once.
template <typename Change>
void modify(const QString &fileName, Change change)
{
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (PassState *pass = openPass(fileName)) {
            if (change(*pass->content))
                pass->dirty = true;
            return;
        }
    }
    bool unreadable = false;
    TReadOpenResult read;
    IniLines ini = *loadFromDisk(fileName, &unreadable, &read);
    if (unreadable)
        refuseUnreadable(fileName, read);
    if (change(ini))
        save(fileName, ini);
}

// A line break would end the line early and make the rest of the value into lines of its own.
void refuseLineBreaks(const QString &fileName, const QString &section, const QString &key, const QString &value)
{
    auto breaks = [](const QString &text) { return text.contains(u'\r') || text.contains(u'\n'); };
    if (breaks(section) || breaks(key) || breaks(value)) {
        const QString shownKey = QString(key).replace(u'\r', u' ').replace(u'\n', u' ');
        const QString shownSection = QString(section).replace(u'\r', u' ').replace(u'\n', u' ');
        throw EIniFileException(QStringLiteral("Unable to write to %1: the value of \"%2\" in [%3] holds a line break")
                                    .arg(fileName, shownKey, shownSection),
                                EIniFileException::TReason::LineBreak, fileName, shownSection, shownKey);
    }
}

} // namespace

EIniFileException::EIniFileException(const QString &message)
    : std::runtime_error(message.toLocal8Bit().toStdString())
{
}

EIniFileException::EIniFileException(const QString &message, TReason reason, const QString &fileName,
                                     const QString &section, const QString &key)
    : std::runtime_error(message.toLocal8Bit().toStdString()), Reason(reason), FileName(fileName),
      Section(section), Key(key)
{
}

EIniFileException EIniFileException::OfFile(const QString &fileName, TReason reason, const QString &detail)
{
    EIniFileException error(QStringLiteral("Unable to write to %1").arg(fileName), reason, fileName, QString(),
                            QString());
    error.Detail = detail;
    return error;
}

// ---- Causes told --------------------------------------------------------------------------------

bool IniCauseToTell(const QString &fileName, EIniFileException::TReason reason, const QString &detail)
{
    const QString cause = QString::number(int(reason)) + u':' + detail;
    std::lock_guard<std::mutex> lock(toldMutex);
    QStringList &told = toldCauses[passKey(fileName)];
    if (told.contains(cause))
        return false;
    told << cause;
    return true;
}

bool IniFailureToTell(const EIniFileException &error)
{
    // Only a refusal of the file itself has a cause that outlives the write.
    if (error.FileName.isEmpty() || error.Reason == EIniFileException::TReason::LineBreak)
        return true;
    return IniCauseToTell(error.FileName, error.Reason, error.Detail);
}

void ForgetIniFailuresTold()
{
    std::lock_guard<std::mutex> lock(toldMutex);
    toldCauses.clear();
}

// ---- Save passes ----------------------------------------------------------------------------------

struct TIniSavePass::Private
{
    QString fileName;
    bool committed = false;
    // The copy as it was when a nested pass began, put back when that pass is dropped.
    std::unique_ptr<IniLines> before;
    bool dirtyBefore = false;
};

TIniSavePass::TIniSavePass(const QString &fileName)
    : d(std::make_unique<Private>())
{
    d->fileName = fileName;
    const QString key = passKey(fileName);
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        auto it = passes.find(key);
        if (it != passes.end()) {
            PassState &pass = it->second;
            ++pass.depth;
            d->before = std::make_unique<IniLines>(*pass.content);
            d->dirtyBefore = pass.dirty;
            return;
        }
    }
    bool unreadable = false;
    TReadOpenResult read;
    auto content = std::make_shared<IniLines>(*loadFromDisk(fileName, &unreadable, &read));
    std::lock_guard<std::mutex> lock(cacheMutex);
    PassState &pass = passes[key];
    pass.depth = 1;
    pass.content = std::move(content);
    pass.unreadable = unreadable;
    pass.read = read;
}

TIniSavePass::~TIniSavePass()
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    const auto it = passes.find(passKey(d->fileName));
    if (it == passes.end())
        return;
    PassState &pass = it->second;
    if (!d->committed && d->before) {
        // A nested pass that did not end well leaves the copy as it found it.
        *pass.content = std::move(*d->before);
        pass.dirty = d->dirtyBefore;
    }
    if (--pass.depth == 0)
        passes.erase(it);
}

TReadOpenStatus TIniSavePass::ReadStatus() const
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    const PassState *pass = openPass(d->fileName);
    return pass ? pass->read.Status : TReadOpenStatus::Missing;
}

qint64 TIniSavePass::ReadFileSize() const
{
    std::lock_guard<std::mutex> lock(cacheMutex);
    const PassState *pass = openPass(d->fileName);
    return pass ? pass->read.Size : -1;
}

void TIniSavePass::Commit()
{
    std::shared_ptr<IniLines> content;
    {
        std::lock_guard<std::mutex> lock(cacheMutex);
        PassState *pass = openPass(d->fileName);
        if (!pass)
            return;
        // A nested pass keeps its changes in the copy; the outer pass writes them.
        if (d->before) {
            d->committed = true;
            return;
        }
        if (pass->dirty && pass->unreadable)
            refuseUnreadable(d->fileName, pass->read);
        if (pass->dirty)
            content = pass->content;
    }
    if (content) {
        save(d->fileName, *content);
        std::lock_guard<std::mutex> lock(cacheMutex);
        if (PassState *pass = openPass(d->fileName))
            pass->dirty = false;
    }
    d->committed = true;
}

// ---- The file -------------------------------------------------------------------------------------

TIniFile::TIniFile(const QString &fileName)
    : m_fileName(fileName)
{
}

TIniFile TIniFile::FromBytes(const QByteArray &bytes, const QString &fileName)
{
    TIniFile ini(fileName);
    ini.m_content = std::make_shared<const IniLines>(bytes.size() <= IniFileMaxBytes ? IniLines::parse(bytes)
                                                                                       : IniLines());
    return ini;
}

std::shared_ptr<const ini_detail::IniLines> TIniFile::Lines() const
{
    return m_content ? m_content : load(m_fileName);
}

void TIniFile::RefuseWriteToCopy() const
{
    if (m_content)
        refuseWrite(m_fileName);
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const auto loaded = Lines();
    const IniLines &ini = *loaded;
    qint64 ordinal = -1;
    const qint64 at = ini.findKeyLine(section, key, &ordinal);
    if (at < 0)
        return defaultValue;
    QString k, v;
    keyLine(ini.text(quint32(ordinal), quint32(at)), k, v);
    return cleanValue(v);
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    QString text = ReadString(section, key, QString()).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text.remove(0, 1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text.remove(0, 2);
    }
    if (text.isEmpty())
        return defaultValue;
    // Only digits of the base may follow: a second sign, a blank or a second prefix is bad text.
    for (const QChar c : text) {
        const bool digit = (c >= u'0' && c <= u'9')
            || (base == 16 && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
        if (!digit)
            return defaultValue;
    }
    bool ok = false;
    const qlonglong magnitude = text.toLongLong(&ok, base);
    if (!ok)
        return defaultValue;
    // A hexadecimal text names the bits of a 32-bit value, as "$FFFFFFFF" for -1.
    if (base == 16 && !negative && magnitude <= 0xFFFFFFFFLL)
        return int(quint32(magnitude));
    const qlonglong value = negative ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX)
        return defaultValue;
    return int(value);
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    RefuseWriteToCopy();
    refuseLineBreaks(m_fileName, section, key, value);
    const QByteArray line = (key.trimmed() + u'=' + value).toLocal8Bit();
    modify(m_fileName, [&](IniLines &ini) {
        const qint64 ordinal = ini.findSection(section);
        if (ordinal < 0) {
            ini.addSection((u'[' + section.trimmed() + u']').toLocal8Bit(), line);
            return true;
        }
        const qint64 at = ini.findKey(ordinal, key);
        if (at >= 0)
            return ini.set(ordinal, at, line);
        // After the section's last non-blank line, so a blank line before the next section stays.
        ini.addAfterLastFilled(ordinal, line);
        return true;
    });
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString &section) const
{
    return Lines()->findSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    return Lines()->findKeyLine(section, key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
    const auto loaded = Lines();
    const IniLines &ini = *loaded;
    QStringList result;
    QSet<QString> seen;
    QString name;
    for (quint32 s = 1; s < ini.sectionCount(); ++s)
        if (sectionName(ini.text(s, 0), name) && !seen.contains(nameKey(name))) {
            seen.insert(nameKey(name));
            result << name;
        }
    return result;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    const auto loaded = Lines();
    const IniLines &ini = *loaded;
    QStringList result;
    const qint64 ordinal = ini.findSection(section);
    if (ordinal < 0)
        return result;
    const quint32 count = ini.lineCount(quint32(ordinal));
    QString k, v;
    for (quint32 i = 1; i < count; ++i)
        if (keyLine(ini.text(quint32(ordinal), i), k, v))
            result << k;
    return result;
}

void TIniFile::EraseSection(const QString &section)
{
    RefuseWriteToCopy();
    modify(m_fileName, [&](IniLines &ini) {
        const qint64 ordinal = ini.findSection(section);
        if (ordinal < 0)
            return false;
        ini.eraseSection(ordinal);
        return true;
    });
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    RefuseWriteToCopy();
    modify(m_fileName, [&](IniLines &ini) {
        qint64 ordinal = -1;
        const qint64 at = ini.findKeyLine(section, key, &ordinal);
        if (at < 0)
            return false;
        ini.eraseLine(ordinal, at);
        return true;
    });
}
