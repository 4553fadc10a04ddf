// The INI layer within bounds: a file larger than IniFileMaxBytes is refused unread and never
// written over, a write that would make the file larger than that is refused, and a file of
// millions of tiny lines below the bound is read, looked up and written within a bounded peak of
// memory (the time is the benchmark's: bench/settings).
#include "IniFile.h"

#include "FileMark.h"
#include "ProcessMemory.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;

class IniFileBounds : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Zolvane.ini")); }

    // `head`, then spaces up to `size` bytes (or a hole where `sparse`), then CR LF.
    void writeSized(const QByteArray &head, qint64 size, bool sparse = false) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(head), head.size());
        if (sparse) {
            ASSERT_TRUE(f.resize(size));
            return;
        }
        ASSERT_GE(size, head.size() + 2);
        ASSERT_EQ(f.write(QByteArray(size - head.size() - 2, ' ') + "\r\n"), size - head.size());
    }
    void writeRaw(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    QByteArray readRaw() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The reason and size a refused write raised, or Reason WriteFailed with size -2 when it went
// through.
std::pair<EIniFileException::TReason, qint64> Refusal(const std::function<void()> &write)
{
    try {
        write();
    } catch (const EIniFileException &error) {
        return {error.Reason, error.FileSize};
    }
    return {EIniFileException::TReason::WriteFailed, -2};
}

// A file up to the bound is read as any other; one byte more, or a sparse file of 2 GiB, is read
// as empty, without a byte of it held, and no write, single or in a save pass, replaces it.
TEST_F(IniFileBounds, AFileLargerThanTheBoundIsNeitherReadNorWrittenOver)
{
    const QByteArray head = "[Zolvane]\r\nlang=Deutsch\r\n";
    struct Case {
        const char *name;
        qint64 size;
        bool sparse;
        bool read;
    };
    const Case cases[] = {
        {"at the bound", IniFileMaxBytes, false, true},
        {"one byte above", IniFileMaxBytes + 1, false, false},
        {"2 GiB sparse", 2048 * MiB, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeSized(head, c.size, c.sparse);
        const FileMark before = MarkOf(path());
        ASSERT_TRUE(ResetPeakMemory());
        const long peakBefore = StatusKiB("VmHWM");
        const TIniFile ini(path());
        EXPECT_EQ(ini.ReadString("zolvane", "LANG", "English"), c.read ? "Deutsch" : "English");
        EXPECT_EQ(ini.SectionExists("Zolvane"), c.read);
        if (!c.read) {
            EXPECT_LT(StatusKiB("VmHWM") - peakBefore, 8 * 1024) << "a refused file was read";
            const auto single = Refusal([&] { TIniFile(path()).WriteString("Zolvane", "lang", "Polski"); });
            EXPECT_EQ(single.first, EIniFileException::TReason::TooLarge);
            EXPECT_EQ(single.second, c.size);
            TIniSavePass pass(path());
            EXPECT_EQ(pass.ReadStatus(), TReadOpenStatus::TooLarge);
            EXPECT_EQ(pass.ReadFileSize(), c.size);
            EXPECT_EQ(TIniFile(path()).ReadString("Zolvane", "lang", "English"), "English");
            TIniFile(path()).WriteString("Zolvane", "lang", "Polski");
            const auto committed = Refusal([&] { pass.Commit(); });
            EXPECT_EQ(committed.first, EIniFileException::TReason::TooLarge);
            EXPECT_EQ(committed.second, c.size);
        } else {
            TIniSavePass pass(path());
            EXPECT_EQ(pass.ReadStatus(), TReadOpenStatus::Opened);
            EXPECT_EQ(pass.ReadFileSize(), c.size);
        }
        EXPECT_TRUE(MarkOf(path()) == before);
    }
}

// A write that would make the file larger than the bound is refused, with the size it would have
// had, and the file stays as it was; a write that keeps it within the bound goes through.
TEST_F(IniFileBounds, AWriteThatWouldPassTheBoundIsRefused)
{
    const QByteArray head = "[Zolvane]\r\nlang=Deutsch\r\n";
    writeSized(head, IniFileMaxBytes);
    const FileMark before = MarkOf(path());
    const auto grown = Refusal([&] { TIniFile(path()).WriteString("Zolvane", "lang", "Nederlands"); });
    EXPECT_EQ(grown.first, EIniFileException::TReason::TooLarge);
    EXPECT_EQ(grown.second, IniFileMaxBytes + 3);
    EXPECT_TRUE(MarkOf(path()) == before);
    TIniFile(path()).WriteString("Zolvane", "lang", "Italian");
    EXPECT_EQ(TIniFile(path()).ReadString("Zolvane", "lang", ""), "Italian");
    EXPECT_EQ(QFileInfo(path()).size(), IniFileMaxBytes);

    // Lines that end in LF alone end in CR LF once written: the file would pass the bound.
    writeRaw("[Zolvane]\nlang=Deutsch\n" + QByteArray(IniFileMaxBytes / 2, '\n'));
    const FileMark lf = MarkOf(path());
    EXPECT_EQ(TIniFile(path()).ReadString("Zolvane", "lang", ""), "Deutsch");
    EXPECT_EQ(Refusal([&] { TIniFile(path()).WriteString("Zolvane", "lang", "Polski"); }).first,
              EIniFileException::TReason::TooLarge);
    EXPECT_TRUE(MarkOf(path()) == lf);
}

// A file too large is one cause, told once in a run: by the start-up's notice or by the first
// refused write, whichever comes first; a new run tells it again.
TEST_F(IniFileBounds, ATooLargeFileIsToldOnce)
{
    writeSized("[Zolvane]\r\n", 64 * MiB, true);
    const auto toldOfWrite = [this] {
        try {
            TIniFile(path()).WriteString(QStringLiteral("Zolvane"), QStringLiteral("Key"), QStringLiteral("v"));
        } catch (const EIniFileException &error) {
            return IniFailureToTell(error);
        }
        ADD_FAILURE() << "a file too large was written over";
        return false;
    };
    ForgetIniFailuresTold();
    EXPECT_TRUE(IniCauseToTell(path(), EIniFileException::TReason::TooLarge));
    EXPECT_FALSE(toldOfWrite());
    EXPECT_FALSE(toldOfWrite());
    ForgetIniFailuresTold();
    EXPECT_TRUE(toldOfWrite());
    EXPECT_FALSE(toldOfWrite());
    EXPECT_FALSE(IniCauseToTell(path(), EIniFileException::TReason::TooLarge));
    // Another cause of the same file is told on its own.
    EXPECT_TRUE(IniCauseToTell(path(), EIniFileException::TReason::NotRegular));
    EXPECT_EQ(QFileInfo(path()).size(), 64 * MiB);
}

// INI text handed over whole (a language file read already) larger than the bound reads as empty.
TEST_F(IniFileBounds, TextLargerThanTheBoundReadsAsEmpty)
{
    QByteArray text = "[MAIN]\r\nMenuFile1=&File\r\n";
    EXPECT_EQ(TIniFile::FromBytes(text).ReadString("MAIN", "MenuFile1", "none"), "&File");
    text += QByteArray(IniFileMaxBytes, '\n');
    EXPECT_EQ(TIniFile::FromBytes(text).ReadString("MAIN", "MenuFile1", "none"), "none");
}

// Files just below the bound made of millions of tiny lines: each is read, its first and last
// entries are found by the rules of any file (names without regard to case, the first of a name
// wins), a save pass adds and replaces the program's keys and adds its sections, and the file
// written keeps every line. The peak of memory stays within a bound; a hang fails by the test's
// time limit.
TEST_F(IniFileBounds, MillionsOfTinyLinesAreReadAndWrittenWithinBounds)
{
    const qint64 size = 15 * MiB;
    auto numbered = [size](const char *prefix, const char *suffix) {
        QByteArray result;
        result.reserve(size + 64);
        for (int i = 0; result.size() < size; ++i)
            result += prefix + QByteArray::number(i) + suffix;
        return result;
    };
    struct Case {
        const char *name;
        QByteArray filler;     // put inside [Zolvane], after its first key
        bool filled;           // the filler ends in a line of [Zolvane] that is not blank
        QString lastSection;   // a section of the filler found by name, or empty
        QString lastKey;       // a key of [Zolvane] in the filler found by name, or empty
        QString lastKeyValue;
    };
    const QByteArray keys = numbered("K", "=v\r\n");
    const int lastKeyNumber = keys.count('\n') - 1;
    const QByteArray sections = numbered("[S", "]\r\n");
    const int lastSectionNumber = sections.count('\n') - 1;
    const Case cases[] = {
        {"empty lines", QByteArray("\r\n").repeated(size / 2), false, {}, {}, {}},
        {"lines of one letter", QByteArray("x\r\n").repeated(size / 3), true, {}, {}, {}},
        {"distinct tiny keys", keys, true, {}, QStringLiteral("k%1").arg(lastKeyNumber), QStringLiteral("v")},
        {"one key name again and again", QByteArray("lang=again\r\n").repeated(size / 12), true, {}, {}, {}},
        {"distinct tiny sections", sections, false, QStringLiteral("s%1").arg(lastSectionNumber), {}, {}},
        {"one section name again and again", QByteArray("[Zolvane]\r\nlang=later\r\n").repeated(size / 24), false,
         {}, {}, {}},
        {"names beyond ASCII", numbered("Schlüssel", "=ü\r\n"), true, {}, QStringLiteral("SCHLÜSSEL0"),
         QStringLiteral("ü")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray content = "[Zolvane]\r\nlang=Deutsch\r\n" + c.filler + "[MP2]\r\nengine=2\r\n";
        ASSERT_LT(content.size(), IniFileMaxBytes);
        writeRaw(content);
        ASSERT_TRUE(ResetPeakMemory());
        const long peakBefore = StatusKiB("VmHWM");
        {
            const TIniFile ini(path());
            EXPECT_EQ(ini.ReadString("ZOLVANE", "Lang", ""), "Deutsch");
            EXPECT_EQ(ini.ReadInteger("mp2", "ENGINE", 0), 2);
            if (!c.lastSection.isEmpty())
                EXPECT_TRUE(ini.SectionExists(c.lastSection));
            if (!c.lastKey.isEmpty())
                EXPECT_EQ(ini.ReadString("Zolvane", c.lastKey, ""), c.lastKeyValue);
            EXPECT_FALSE(ini.ValueExists("Zolvane", "missing"));

            TIniSavePass pass(path());
            TIniFile writer(path());
            for (int i = 0; i < 300; ++i) {
                writer.WriteInteger("Zolvane", QStringLiteral("Program%1").arg(i), i);
                writer.WriteInteger(QStringLiteral("Page%1").arg(i % 8), QStringLiteral("Key%1").arg(i), i);
            }
            writer.WriteString("Zolvane", "lang", "Polski");
            writer.WriteInteger("MP2", "engine", 1);
            pass.Commit();
        }
        const long peak = StatusKiB("VmHWM") - peakBefore;
        EXPECT_LT(peak, 256 * 1024) << "peak KiB " << peak;

        const TIniFile ini(path());
        EXPECT_EQ(ini.ReadString("Zolvane", "lang", ""), "Polski");
        EXPECT_EQ(ini.ReadInteger("Zolvane", "Program299", 0), 299);
        EXPECT_EQ(ini.ReadInteger("Page3", "Key299", 0), 299);
        EXPECT_EQ(ini.ReadInteger("MP2", "engine", 0), 1);
        // Every line stays, in its place: the program's keys come after the last line of [Zolvane]
        // that is not blank, its new sections at the end.
        QByteArray program;
        for (int i = 0; i < 300; ++i)
            program += "Program" + QByteArray::number(i) + '=' + QByteArray::number(i) + "\r\n";
        QByteArray pages;
        for (int p = 0; p < 8; ++p) {
            pages += "\r\n[Page" + QByteArray::number(p) + "]\r\n";
            for (int i = p; i < 300; i += 8)
                pages += "Key" + QByteArray::number(i) + '=' + QByteArray::number(i) + "\r\n";
        }
        const QByteArray head = "[Zolvane]\r\nlang=Polski\r\n";
        const QByteArray expected = (c.filled ? head + c.filler + program : head + program + c.filler)
            + "[MP2]\r\nengine=1\r\n" + pages;
        const QByteArray written = readRaw();
        EXPECT_TRUE(written == expected) << "written " << written.size() << " bytes, " << expected.size() << " expected";
    }
}

// A file that has settled is not read again for each look-up, yet a rewrite of it, of the same
// size and with its modification time put back, is seen at the next read; so is one that replaces
// it by a rename.
TEST_F(IniFileBounds, ARewriteOfASettledFileIsSeen)
{
    writeRaw("[Zolvane]\r\nlang=Deutsch\r\n");
    QThread::msleep(3200); // older than any tick of a file system's clock
    const TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Zolvane", "lang", ""), "Deutsch");
    EXPECT_EQ(ini.ReadString("Zolvane", "lang", ""), "Deutsch");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &before), 0);
    writeRaw("[Zolvane]\r\nlang=Italian\r\n");
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), times, 0), 0);
    EXPECT_EQ(ini.ReadString("Zolvane", "lang", ""), "Italian");
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Zolvane]\r\nlang=Polski\r\n");
    }
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path()).constData()), 0);
    EXPECT_EQ(ini.ReadString("Zolvane", "lang", ""), "Polski");
}

// The index of names reads a line as its text does: spaces beyond ASCII around a name or before
// a header, names beyond ASCII in any case, the first header or key of a name, a header before a
// key on one line, comments.
TEST_F(IniFileBounds, NamesAreFoundAsTheirTextReads)
{
    writeRaw("\xc2\xa0[Spaced]\r\n"            // a no-break space before the header
             "\xe2\x80\x83Key\xc2\xa0=spaced\r\n"  // em space and no-break space around a key
             "[\xc3\x9c" "ber]\r\n"            // Über
             "\xc3\xbc" "ber=1\r\n"            // über
             "\xc3\x9c" "BER=2\r\n"
             "[a]=b\r\n"                        // a header, not a key
             "c=[d]\r\n"
             ";e=1\r\n"
             " =empty name\r\n"
             "[Zolvane=x\r\n"                   // no closing bracket: a key "[Zolvane"
             "\xe2\x84\xaa" "elvin=k\r\n");    // KELVIN SIGN folds to k
    const TIniFile ini(path());
    struct Case {
        const char *section, *key, *value;
    };
    const Case cases[] = {
        {"spaced", "key", "spaced"},
        {"\xc3\xbc" "BER", "\xc3\x9c" "ber", "1"},
        {"A", "c", "[d]"},
        {"a", ";e", "none"},
        {"a", "", "none"},
        {"a", "[zolvane", "x"},
        {"A", "kelvin", "k"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "none"),
                  QString::fromUtf8(c.value))
            << c.section << " / " << c.key;
    EXPECT_EQ(ini.ReadSections(), QStringList({"Spaced", QString::fromUtf8("\xc3\x9c" "ber"), "a"}));
    EXPECT_EQ(ini.ReadSection("a"), QStringList({"c", "[Zolvane", QString::fromUtf8("\xe2\x84\xaa" "elvin")}));
}

// Lines drawn at random from the bytes that matter to a name (brackets, equals signs, semicolons,
// spaces of ASCII and beyond, letters whose case folds, bytes that are no text) are found as the
// decoded text of each line reads: a header is a trimmed line that starts with '[' and holds a
// ']', a key the trimmed text before the first '=' when it is not empty and starts with no ';',
// names are compared folded, and the first section and key of a name win.
TEST_F(IniFileBounds, RandomLinesAreFoundAsTheirTextReads)
{
    const char *const pieces[] = {"[", "]", "=", ";", " ", "\t", "\r", "a", "A", "k", "K", "\xe2\x84\xaa" /* KELVIN */,
                                  "\xc3\xbc" /* ü */, "\xc3\x9c" /* Ü */, "\xc2\xa0" /* no-break space */,
                                  "\xe3\x80\x80" /* ideographic space */, "\xff", "x", "1"};
    quint32 seed = 12345;
    auto next = [&seed](quint32 below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int round = 0; round < 3000; ++round) {
        // Headers, keys and lines of anything, each of pieces drawn at random.
        auto draw = [&](int most) {
            QByteArray drawn;
            for (int p = int(next(quint32(most) + 1)); p > 0; --p)
                drawn += pieces[next(std::size(pieces))];
            return drawn;
        };
        QByteArray bytes;
        for (int l = 1 + int(next(12)); l > 0; --l) {
            switch (next(3)) {
            case 0: bytes += draw(1) + "[" + draw(3) + "]" + draw(2); break;
            case 1: bytes += draw(3) + "=" + draw(2); break;
            default: bytes += draw(6); break;
            }
            bytes += "\n";
        }
        // What the text of the lines says.
        struct Section {
            QString folded;
            QList<std::pair<QString, QString>> keys; // folded name, trimmed value
        };
        QList<Section> sections;
        QStringList names;
        for (QByteArray line : bytes.split('\n')) {
            if (line.endsWith('\r'))
                line.chop(1);
            const QString text = QString::fromUtf8(line);
            const QString trimmed = text.trimmed();
            if (trimmed.startsWith(u'[') && trimmed.indexOf(u']') > 0) {
                const QString name = trimmed.mid(1, trimmed.indexOf(u']') - 1).trimmed();
                sections.append({name.toCaseFolded(), {}});
                names << name;
                continue;
            }
            const qsizetype eq = text.indexOf(u'=');
            const QString key = text.left(eq).trimmed();
            if (eq < 0 || key.isEmpty() || key.startsWith(u';') || sections.isEmpty())
                continue;
            sections.last().keys.append({key.toCaseFolded(), text.mid(eq + 1).trimmed()});
            names << key;
        }
        names << QStringLiteral("absent");
        const TIniFile ini = TIniFile::FromBytes(bytes);
        for (const QString &section : names) {
            const auto found = std::find_if(sections.cbegin(), sections.cend(),
                                            [&](const Section &s) { return s.folded == section.trimmed().toCaseFolded(); });
            ASSERT_EQ(ini.SectionExists(section), found != sections.cend())
                << "round " << round << " section " << section.toStdString() << " in " << bytes.toHex().toStdString();
            for (const QString &key : names) {
                QString expected = QStringLiteral("(none)");
                if (found != sections.cend()) {
                    for (const auto &entry : found->keys)
                        if (entry.first == key.trimmed().toCaseFolded()) {
                            expected = entry.second;
                            break;
                        }
                }
                ASSERT_EQ(ini.ReadString(section, key, QStringLiteral("(none)")), expected)
                    << "round " << round << " [" << section.toStdString() << "] " << key.toStdString() << " in "
                    << bytes.toHex().toStdString();
            }
        }
    }
}

// Writes that the index cannot take in a step of its own are still written as the file's rules
// say: a key whose line reads as a header, a key or a section erased.
TEST_F(IniFileBounds, WritesThatChangeTheIndexKeepTheRules)
{
    writeRaw("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    TIniFile ini(path());
    ini.WriteString("A", "[C]", "3"); // a line that reads as the header of [C]
    EXPECT_EQ(readRaw(), QByteArray("[A]\r\nx=1\r\n[C]=3\r\n\r\n[B]\r\ny=2\r\n"));
    EXPECT_TRUE(ini.SectionExists("c"));
    ini.WriteString("A", "x", "4");
    ini.WriteString("C", "z", "5");
    EXPECT_EQ(readRaw(), QByteArray("[A]\r\nx=4\r\n[C]=3\r\nz=5\r\n\r\n[B]\r\ny=2\r\n"));
    ini.EraseSection("c");
    ini.DeleteKey("B", "y");
    ini.WriteString("B", "w", "6");
    EXPECT_EQ(readRaw(), QByteArray("[A]\r\nx=4\r\n[B]\r\nw=6\r\n"));
}

} // namespace
