/*
 * Implements the job list's widget-free rules as free functions over file names, probe readers and
 * naming choices. Extension tests pick a probe kind, and the probe text builders turn a reader's
 * fields into the row's description head and unrounded seconds. Output names, save filters and
 * accepted extensions all derive from the page and engine in NamingChoice, and the extension list
 * reuses OutputNameFor, so a change there moves OutputExtensionsFor and OutputNameFittingPage too.
 * Folder scans and name checks call the POSIX directory and stat functions directly, and AddReport
 * gathers failures that AddReportText joins into one message.
 */
#include "JobListRules.h"

#include "AC3.h"
#include "DTS.h"
#include "MPEGaudio.h"
#include "OggVorbis.h"
#include "WAVfile.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <limits>

namespace {

QString Text(const std::string &s)
{
    // Decodes reader strings with the local 8-bit codec; passing the size keeps the whole string
    // rather than stopping at a zero byte.
    return QString::fromLocal8Bit(s.data(), qsizetype(s.size()));
}

QString RatePieces(long long bitRate, long long sampleRate)
{
    // Gives "448 kbps - 48000 hz - " for 448 and 48000; the trailing separator lets the caller
    // append the next piece directly.
    return QString::number(bitRate) + QStringLiteral(" kbps - ") + QString::number(sampleRate)
           + QStringLiteral(" hz - ");
}

} // namespace

// ---- Which probe takes a file ----------------------------------------------------------------

ProbeKind ProbeKindOfAddedFile(const QString &lowerExt)
{
    // Matching is exact, so the caller must pass the extension lower-cased with its dot; "AC3", or
    // "ac3" without the dot, gives None.
    if (lowerExt == QLatin1String(".ac3"))
        return ProbeKind::AC3;
    if (lowerExt == QLatin1String(".dts"))
        return ProbeKind::DTS;
    if (lowerExt == QLatin1String(".mpa") || lowerExt == QLatin1String(".mp1")
        || lowerExt == QLatin1String(".mp2") || lowerExt == QLatin1String(".mp3"))
        return ProbeKind::MPEG;
    if (lowerExt == QLatin1String(".ogg"))
        return ProbeKind::Vorbis;
    if (lowerExt == QLatin1String(".wav"))
        return ProbeKind::WAV;
    if (lowerExt == QLatin1String(".avi"))
        return ProbeKind::AVI;
    return ProbeKind::None;
}

ProbeKind ProbeKindOfListLine(const QString &lowerExt)
{
    // Reuses the added-file mapping and then narrows it: DTS and AVI fall to the default None, and
    // ".mp1" is dropped from the MPEG group.
    switch (ProbeKindOfAddedFile(lowerExt)) {
    case ProbeKind::AC3: return ProbeKind::AC3;
    case ProbeKind::WAV: return ProbeKind::WAV;
    case ProbeKind::Vorbis: return ProbeKind::Vorbis;
    case ProbeKind::MPEG:
        return lowerExt == QLatin1String(".mp1") ? ProbeKind::None : ProbeKind::MPEG;
    default: return ProbeKind::None;
    }
}

bool IsListOrMuxFile(const QString &path)
{
    const QString ext = LowerFileExt(path);
    return ext == QLatin1String(".lst") || ext == QLatin1String(".mux");
}

bool IsMuxFile(const QString &path)
{
    return LowerFileExt(path) == QLatin1String(".mux");
}

// ---- Row texts of the probes -----------------------------------------------------------------

int RoundedSeconds(double seconds)
{
    // NaN and infinities give 0 instead of reaching the int conversion, which is undefined for
    // them.
    if (!std::isfinite(seconds))
        return 0;
    const double r = std::nearbyint(seconds); // the default rounding mode: half to even
    // Clamps at the int limits before converting, since converting an out-of-range double to int
    // is undefined; 3e9 gives INT_MAX.
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Under half to even, 2.5 ends at 2 and 3.5 at 4.
    return int(r);
}

QString ShownChannelCount(int channels)
{
    // The count is compared as text with "5": one digit from 5 to 9 counts the LFE channel too.
    const QString text = QString::number(channels);
    // Traced: 4 gives "4" and 5 gives "6", while 10 gives "10", since "10" sorts before "5" as
    // text.
    return text.compare(QLatin1String("5")) >= 0 ? QString::number(channels + 1) : text;
}

ProbeText AC3ProbeText(const TAC3 &reader)
{
    ProbeText t;
    // A reader reporting 5 channels at 448 kbps and 48000 Hz gives "AC3 - 6 Ch - 448 kbps - 48000
    // hz - ".
    t.DescriptionHead = QStringLiteral("AC3 - ") + ShownChannelCount(reader.Channels())
                        + QStringLiteral(" Ch - ") + RatePieces(reader.BitRate(), reader.SampleRate());
    t.Seconds = reader.Duration();
    return t;
}

ProbeText DTSProbeText(const TDTS &reader)
{
    ProbeText t;
    // Built the same way as the AC-3 head, with the DTS prefix and the same shifted channel count.
    t.DescriptionHead = QStringLiteral("DTS - ") + ShownChannelCount(reader.Channels())
                        + QStringLiteral(" Ch - ") + RatePieces(reader.BitRate(), reader.SampleRate());
    t.Seconds = reader.Duration();
    return t;
}

ProbeText MPEGProbeText(const TMPEGaudio &reader, const QString &lowerExt)
{
    const char *prefix = lowerExt == QLatin1String(".mp3")   ? "MP3 - "
                         : lowerExt == QLatin1String(".mp2") ? "MP2 - "
                                                             : "MPA - ";
    ProbeText t;
    // The channel piece is the reader's channel-mode text, not a count as on the AC-3 and DTS
    // rows.
    t.DescriptionHead = QLatin1String(prefix) + Text(reader.ChannelMode()) + QStringLiteral(" - ")
                        + RatePieces(reader.BitRate(), reader.SampleRate());
    t.Seconds = reader.Duration();
    return t;
}

ProbeText VorbisProbeText(const TOggVorbis &reader)
{
    ProbeText t;
    t.DescriptionHead = QStringLiteral("Vorbis - ") + Text(reader.ChannelMode()) + QStringLiteral(" - ")
                        + RatePieces(reader.BitRate(), reader.SampleRate());
    t.Seconds = reader.Duration();
    return t;
}

ProbeText WAVProbeText(const TWAVfile &reader)
{
    ProbeText t;
    // The kbps figure comes from bytes per second: 176400 B/s times 8 over 1000 gives 1411, the
    // integer division dropping the fraction.
    t.DescriptionHead = QStringLiteral("WAV - ") + Text(reader.ChannelMode()) + QStringLiteral(" - ")
                        + RatePieces(reader.BytesPerSecond() * 8ull / 1000ull, reader.SampleRate());
    t.Seconds = reader.Duration();
    // Only the WAV and mux builders set TempoEnabled; the AC-3, DTS, MPEG and Vorbis texts keep
    // the default false.
    t.TempoEnabled = true;
    return t;
}

ProbeText MuxProbeText(const TWAVfile &firstChannel)
{
    // The transcoder makes one channel of each file, at the first file's rate: the input is six
    // channels like the first file's one.
    const unsigned long long perFile = std::max(1ull, static_cast<unsigned long long>(firstChannel.Channels()));
    ProbeText t;
    t.DescriptionHead = QStringLiteral("WAV - 6 Ch - ")
                        + RatePieces(firstChannel.BytesPerSecond() * 6ull * 8ull / (1000ull * perFile),
                                     firstChannel.SampleRate());
    t.Seconds = firstChannel.Duration();
    t.TempoEnabled = true;
    return t;
}

QString AVICodecText(const QString &codecString)
{
    // Only these two codec strings are renamed; any other text, the empty one included, passes
    // through unchanged.
    if (codecString == QLatin1String("MPEG-1 Audio layer 3"))
        return QStringLiteral("MP3");
    if (codecString == QLatin1String("DTS"))
        return QStringLiteral("DTS");
    return codecString;
}

QString AVIDescription(const QString &codecString, const QString &channels, const QString &bitRate,
                       const QString &samplingRate, const QString &playTime)
{
    // The channel piece takes no blank before "Ch", so "2" gives "2Ch"; the other pieces arrive
    // already formatted by the caller.
    return AVICodecText(codecString) + QStringLiteral(" - ") + channels + QStringLiteral("Ch - ") + bitRate
           + QStringLiteral(" - ") + samplingRate + QStringLiteral(" - ") + playTime;
}

// ---- Output names ----------------------------------------------------------------------------

OutputName OutputNameFor(const NamingChoice &choice, const QString &inputFileName, int visitNumber)
{
    // Every renamed form asks for the uniqueness test; only the numbered AC-3 form below is marked
    // to be kept as it is.
    auto renamed = [&](const char *ext) {
        return OutputName{ChangeFileExt(inputFileName, QLatin1String(ext)), true};
    };
    switch (choice.Page) {
    case KDPage::AAC:
        // Engine 1 chooses by its MP4 box, engine 3 always gives raw ".aac", and every other
        // value, -1 included, falls to the default.
        switch (choice.AACEngine) {
        case 1: return renamed(choice.FAACToMP4 ? ".m4a" : ".aac");
        case 3: return renamed(".aac");
        default: return renamed(".m4a"); // 3GPP, Nero, and no engine chosen
        }
    case KDPage::AC3:
        // An input already ending in ".ac3" keeps its stem and gains the visit number: "track.ac3"
        // with visitNumber 2 gives "track 2.ac3".
        if (LowerFileExt(inputFileName) == QLatin1String(".ac3"))
            return OutputName{ChangeFileExt(inputFileName, QStringLiteral(" ") + QString::number(visitNumber)
                                                               + QStringLiteral(".ac3")),
                              false};
        return renamed(".ac3");
    case KDPage::MP2: return renamed(".mp2");
    case KDPage::MP3: return renamed(".mp3");
    case KDPage::Vorbis: return renamed(".ogg");
    case KDPage::WAV: return renamed(choice.AIFFOutput ? ".aif" : ".wav");
    case KDPage::Speex: return renamed(".spx");
    case KDPage::Lossless: return renamed(".flac");
    case KDPage::None: break;
    }
    // Reached for KDPage::None, or for any value the switch does not name: the input name itself,
    // still to be made unique.
    return OutputName{inputFileName, true};
}

SaveFilter SaveFilterFor(const NamingChoice &choice)
{
    // Every filter built here has Describe true; only the fall-through at the end returns the
    // default with Describe false.
    auto filter = [](SaveFilterText text, const char *pattern, const char *ext) {
        return SaveFilter{true, text, QLatin1String(pattern), QLatin1String(ext)};
    };
    switch (choice.Page) {
    case KDPage::AAC:
        switch (choice.AACEngine) {
        case 1:
            // Engine 1 with the MP4 box lists ".mp4" first and proposes ".mp4", while engine 2
            // lists ".m4a" first and proposes ".m4a".
            return choice.FAACToMP4 ? filter(SaveFilterText::AAC, " (*.mp4;*.m4a)|*.m4a;*.mp4", ".mp4")
                                    : filter(SaveFilterText::AAC, " (*.aac)|*.aac", ".aac");
        case 2: return filter(SaveFilterText::AAC, " (*.m4a;*.mp4)|*.m4a;*.mp4", ".m4a");
        // Engines 0 and 3 and any other value, -1 included, get the raw AAC filter.
        default: return filter(SaveFilterText::AAC, " (*.aac)|*.aac", ".aac");
        }
    case KDPage::AC3: return filter(SaveFilterText::AC3, " (*.ac3)|*.ac3", ".ac3");
    case KDPage::MP2: return filter(SaveFilterText::MP2, " (*.mp2)|*.mp2", ".mp2");
    case KDPage::MP3: return filter(SaveFilterText::MP3, " (*.mp3)|*.mp3", ".mp3");
    case KDPage::Vorbis: return filter(SaveFilterText::OGG, " (*.ogg)|*.ogg", ".ogg");
    case KDPage::WAV:
        return choice.AIFFOutput ? filter(SaveFilterText::AIFF, " (*.aif)|*.aif", ".aif")
                                 : filter(SaveFilterText::WAV, " (*.wav)|*.wav", ".wav");
    case KDPage::Speex: return filter(SaveFilterText::SPX, " (*.spx)|*.spx", ".spx");
    case KDPage::Lossless:
    case KDPage::None: break;
    }
    return SaveFilter{};
}

QStringList OutputExtensionsFor(const NamingChoice &choice)
{
    switch (choice.Page) {
    case KDPage::AAC: {
        // FAAC's container follows its MP4 box, whatever the name: raw AAC or MP4 only.
        if (choice.AACEngine == 1) {
            if (choice.FAACToMP4)
                return {QStringLiteral(".m4a"), QStringLiteral(".mp4")};
            return {QStringLiteral(".aac")};
        }
        // The other engines write the container the name asks for: the naming's extension first,
        // then the others.
        const QString own = ExtractFileExt(OutputNameFor(choice, QStringLiteral("a"), 1).Name);
        QStringList all{own};
        for (const char *ext : {".aac", ".m4a", ".mp4"}) {
            if (own != QLatin1String(ext))
                all << QLatin1String(ext);
        }
        return all;
    }
    case KDPage::None: return {};
    default:
        // Every other page writes one extension; the AC-3 numbered form ends in ".ac3" as well.
        return {ExtractFileExt(OutputNameFor(choice, QStringLiteral("a.wav"), 1).Name)};
    }
}

QString OutputNameFittingPage(const NamingChoice &choice, const QString &outputName)
{
    const QStringList fitting = OutputExtensionsFor(choice);
    // An empty list means no page, where any name passes; the test ignores case, so "song.MP3"
    // stays as it is on the MP3 page, while "song.wav" there becomes "song.mp3".
    if (fitting.isEmpty() || fitting.contains(ExtractFileExt(outputName), Qt::CaseInsensitive))
        return outputName;
    // Takes the first fitting extension, which on every page is the one the naming itself gives.
    return ChangeFileExt(outputName, fitting.constFirst());
}

QStringList FilesWrittenFor(const QString &outputPath, bool sixMonoFiles)
{
    if (!sixMonoFiles)
        return {outputPath};
    // "out/movie.wav" gives the stem "out/movie" and the extension ".wav", so the first file is
    // "out/movie_FL.wav".
    const QString stem = ChangeFileExt(outputPath, QString());
    const QString ext = ExtractFileExt(outputPath);
    QStringList files;
    for (const char *channel : {"FL", "FR", "C", "LFE", "SL", "SR"})
        files << stem + QLatin1Char('_') + QLatin1String(channel) + ext;
    return files;
}

// ---- Delay in a file name --------------------------------------------------------------------

std::optional<int> ReadInteger(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces are skipped, and only in front: a tab, or a blank after the digits, makes the
    // text unreadable.
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // "$" or "0x" switches to hexadecimal after the sign, so "-$42" reads as -66, while "0x" with
    // nothing after it fails below.
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // An empty run of digits, an empty or all-blank text included, is refused here.
    if (i >= n)
        return std::nullopt;
    long long value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Stops as soon as the magnitude passes 2^31, which keeps the long long from overflowing
        // on long runs of digits and still lets "-2147483648" through.
        if (value > 0x80000000LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // 2147483648 itself passes the loop but is refused here unless negated: "2147483648" fails,
    // "-2147483648" gives INT_MIN.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(value);
}

std::optional<int> DelayFromFileName(const QString &fileName)
{
    // lastIndexOf gives -1 when a separator is absent, so start + 1 is 0 and the whole name is
    // kept; both separators count on every platform.
    const qsizetype start = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const QString name = fileName.mid(start + 1);
    // The greedy ".* " runs to the last blank, so the capture is the last blank-free word before
    // "ms": "Movie DELAY -66ms.ac3" captures "-66", while "Delay 100 ms.wav" does not match, as
    // "ms" must follow the number directly.
    static const QRegularExpression ending(QStringLiteral("^(?:.* )?([^ ]+)ms\\.[A-Za-z0-9]{3}$"));
    const QRegularExpressionMatch match = ending.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // The capture may still be no number, as in "xms.wav", which ReadInteger refuses, so the
    // result is nullopt.
    return ReadInteger(match.captured(1));
}

// ---- List and mux files ----------------------------------------------------------------------

QByteArray DequoteLine(QByteArrayView line)
{
    // Only a quote in the very first byte counts; blanks in front of a quote leave the line
    // untouched.
    if (!line.startsWith('"'))
        return line.toByteArray();
    QByteArray result;
    result.reserve(line.size());
    // Starts after the opening quote; for a quoted name followed by other text, only the name
    // between the quotes is returned.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line.at(i) == '"') {
            // A doubled quote inside the name adds one quote, and the index skips its second byte
            // so it is not taken as the closing quote.
            if (i + 1 < line.size() && line.at(i + 1) == '"') {
                result += '"';
                ++i;
                continue;
            }
            return result; // the partner quote; anything after it is not part of the name
        }
        result += line.at(i);
    }
    // No partner quote: the line is taken as it stands.
    return line.toByteArray();
}

// ---- File-dialog filters ---------------------------------------------------------------------

QStringList DialogFilters(const QString &pairs)
{
    // Parts alternate text and patterns; an odd last part has no partner, and the loop bound drops
    // it.
    const QStringList parts = pairs.split(QLatin1Char('|'));
    // Removes one parenthesised group at the end of the text, so "Wave (*.wav)" becomes "Wave"
    // before the real patterns are put back.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts.at(i);
        text.remove(trailingPatterns);
        text = text.trimmed();
        QStringList patterns;
        // Patterns are split at semicolons and trimmed, so "*.m4a; *.mp4" gives "*.m4a *.mp4".
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!p.trimmed().isEmpty())
                patterns << p.trimmed();
        }
        // "Wave (*.wav)|*.wav" gives "Wave (*.wav)"; an empty text gives the parenthesised
        // patterns alone, with no leading blank.
        filters << (text.isEmpty() ? QString() : text + QLatin1Char(' ')) + QLatin1Char('(')
                       + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

// ---- Folder search ---------------------------------------------------------------------------

bool NameIsNotText(const QByteArray &name8)
{
    // Round-trips the name through the file-name codec: any change in the bytes shows that its
    // QString form reaches another name.
    return QFile::encodeName(QFile::decodeName(name8)) != name8;
}

namespace {

// The kind of a folder add's pattern that the name matches, and the pattern's place in the
// search order; -1 for none.
int FolderPatternOf(const QByteArray &name8, ProbeKind &kind)
{
    static const struct {
        const char *suffix;
        ProbeKind kind;
    } patterns[] = {{".ac3", ProbeKind::AC3}, {".wav", ProbeKind::WAV},  {".mpa", ProbeKind::MPEG},
                    {".mp2", ProbeKind::MPEG}, {".mp3", ProbeKind::MPEG}, {".ogg", ProbeKind::Vorbis}};
    // A name shorter than four bytes cannot hold a dot and three characters.
    if (name8.size() < 4)
        return -1;
    // Only the last four bytes are compared, lower-cased, so "A.WAV" matches index 1 with the kind
    // WAV.
    const QByteArray suffix = name8.right(4).toLower();
    for (int i = 0; i < int(std::size(patterns)); ++i) {
        if (suffix == patterns[i].suffix) {
            kind = patterns[i].kind;
            // The index is the pattern's place in the probe order, which the caller uses as its
            // bucket.
            return i;
        }
    }
    return -1;
}

// A regular file, or a link to one; asks the system only where the listing does not tell.
bool IsRegularEntry(int folderFd, const dirent *entry)
{
    // DT_REG answers without a system call; every other known type but a link is refused at once.
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st {};
    // Flags 0 follow links, so a link counts when its target is a regular file, and a dangling one
    // fails the call.
    return ::fstatat(folderFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// Calls `take` with each entry of the folder but "." and ".."; false when it cannot be listed,
// with the reason in `error` when given.
template <typename Take>
bool ForEachEntry(const QString &folder, Take take, int *error = nullptr)
{
    // An empty folder string lists the working folder.
    const QByteArray folder8 = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR *dir = ::opendir(folder8.constData());
    if (!dir) {
        if (error)
            *error = errno;
        return false;
    }
    // The folder's descriptor lets take resolve entry names relative to this folder, as
    // IsRegularEntry does with fstatat.
    const int fd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Skips exactly "." and ".."; other names starting with a dot still reach take.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        take(fd, entry);
    }
    ::closedir(dir);
    return true;
}

} // namespace

FolderListing ListFolderForAdd(const QString &folder)
{
    FolderListing listing;
    struct Found {
        QString name;
        QString key; // lower-cased, for the order
    };
    // Six buckets, one per pattern index from FolderPatternOf, keep the matches grouped in probe
    // order.
    std::vector<Found> byPattern[6];
    // Set as matches arrive; an empty bucket keeps None, but it appends nothing, so that value is
    // never read.
    ProbeKind kinds[6] = {};
    listing.Listed = ForEachEntry(folder, [&](int fd, const dirent *entry) {
        const QByteArray name8(entry->d_name);
        // Hidden files are not listed.
        if (name8.startsWith('.'))
            return;
        ProbeKind kind = ProbeKind::None;
        const int pattern = FolderPatternOf(name8, kind);
        // The cheap name test runs first, so only a matching name can cost an fstatat.
        if (pattern < 0 || !IsRegularEntry(fd, entry))
            return;
        // Such names are counted instead of listed, since no path built from their decoded text
        // reaches the file.
        if (NameIsNotText(name8)) {
            ++listing.Undecodable;
            return;
        }
        kinds[pattern] = kind;
        const QString name = QFile::decodeName(name8);
        byPattern[pattern].push_back(Found{name, name.toLower()});
    }, &listing.Error);
    for (int i = 0; i < 6; ++i) {
        std::vector<Found> &found = byPattern[i];
        // Sorted by the lower-cased key, ties broken by the exact name, so "A.wav" comes before
        // "a.wav" on every run.
        std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
            const int byKey = a.key.compare(b.key);
            return byKey != 0 ? byKey < 0 : a.name < b.name;
        });
        for (const Found &f : found)
            listing.Matches.append(FolderMatch{f.name, kinds[i]});
    }
    return listing;
}

std::optional<QSet<QString>> FolderEntryNames(const QString &folder)
{
    QSet<QString> names;
    const bool listed = ForEachEntry(folder, [&](int, const dirent *entry) {
        // fromRawData wraps the entry's bytes without copying them; they are used only before
        // readdir moves on.
        const QByteArray name8 = QByteArray::fromRawData(entry->d_name, qsizetype(std::strlen(entry->d_name)));
        QString name = QFile::decodeName(name8);
        // Only a decoding that had to replace bytes can have lost some.
        if (name.contains(QChar::ReplacementCharacter) && NameIsNotText(name8))
            return;
        names.insert(std::move(name));
    });
    if (!listed)
        return std::nullopt;
    return names;
}

// ---- Names the user gives -------------------------------------------------------------------

NameCheck CheckNamedFile(const QByteArray &name8, qsizetype maxLength)
{
    // The checks run from cheap to costly: emptiness, length and encoding come before any stat
    // call.
    if (name8.isEmpty())
        return {NameVerdict::Missing, ENOENT};
    // maxLength comes from the caller: a 5000-byte name with maxLength 4096 gets TooLong and
    // ENAMETOOLONG without a system call.
    if (name8.size() > maxLength)
        return {NameVerdict::TooLong, ENAMETOOLONG};
    if (NameIsNotText(name8))
        return {NameVerdict::NotText, 0};
    struct stat st {};
    // stat follows links, so a link is judged by its target, and a dangling link comes back as
    // ENOENT, Missing.
    if (::stat(name8.constData(), &st) != 0) {
        const int error = errno;
        // ENOTDIR, a file standing where the path needs a folder, counts as missing like ENOENT.
        if (error == ENOENT || error == ENOTDIR)
            return {NameVerdict::Missing, error};
        if (error == ENAMETOOLONG)
            return {NameVerdict::TooLong, error};
        return {NameVerdict::Failed, error};
    }
    if (S_ISDIR(st.st_mode))
        return {NameVerdict::Folder, EISDIR};
    if (!S_ISREG(st.st_mode))
        return {NameVerdict::NotRegular, 0};
    const QString name = QFile::decodeName(name8);
    // The kind test reuses the added-file mapping, so AVI and DTS names pass here too, as do
    // ".lst" and ".mux" names.
    if (IsListOrMuxFile(name) || ProbeKindOfAddedFile(LowerFileExt(name)) != ProbeKind::None)
        return {NameVerdict::Usable, 0};
    return {NameVerdict::TypeNotTaken, 0};
}

// ---- Add reports -----------------------------------------------------------------------------

void AddReport::AddMessage(const QString &text, bool error)
{
    Messages << text;
    // AnyError never turns back to false: one error among many messages keeps it set.
    AnyError = AnyError || error;
}

void AddReport::AddUndecodable(const QString &folder, int count)
{
    // Zero or negative counts leave the report unchanged, so no folder is listed with nothing to
    // report.
    if (count <= 0)
        return;
    // m_folderAt holds each folder's index in UndecodableFolders, so a folder met again adds to
    // its first entry: "/a" with 2 and then 3 gives one pair ("/a", 5).
    const auto at = m_folderAt.constFind(folder);
    if (at != m_folderAt.cend()) {
        UndecodableFolders[*at].second += count;
        return;
    }
    m_folderAt.insert(folder, UndecodableFolders.size());
    UndecodableFolders.append({folder, count});
}

QString AddReportText(const AddReport &report, const AddReportTexts &texts, int shown)
{
    // A single failure with no folder counts is returned as its own message, without the header
    // line.
    if (report.UndecodableFolders.isEmpty() && report.Messages.size() == 1)
        return report.Messages.constFirst();
    QStringList lines;
    for (const auto &folder : report.UndecodableFolders)
        lines << QString(texts.UndecodableNames).arg(folder.second).arg(folder.first);
    if (!report.Messages.isEmpty()) {
        if (!lines.isEmpty())
            lines << QString();
        lines << QString(texts.FilesNotAdded).arg(report.Messages.size());
        // A negative `shown` counts as 0, leaving the header and the "more" line; with 8 messages
        // and `shown` 5, five are listed and the last line tells 3 more.
        const int count = std::min<int>(std::max(shown, 0), int(report.Messages.size()));
        for (int i = 0; i < count; ++i)
            lines << report.Messages.at(i);
        if (report.Messages.size() > count)
            lines << QString(texts.MoreFilesNotAdded).arg(report.Messages.size() - count);
    }
    // The lines are joined with CR LF, a blank line separating the folder counts from the file
    // messages.
    return lines.join(QStringLiteral("\r\n"));
}
