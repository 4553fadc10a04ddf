/*
 * Tests the binary codec for log-window rows: EncodeLogWindowFile turns a list of TLogRow into
 * bytes, and DecodeLogWindowFile reads them back into a TLogReadResult. The layout, as the
 * expected bytes show, is a 16-bit row count, then for each row a 16-bit sub-item count, a 32-bit
 * integer, a length-prefixed caption and length-prefixed sub-items, all little-endian. Counts and
 * lengths stop at 65535, and TLogWriteLosses reports what was dropped. The decoder keeps only
 * complete rows of a cut file and can refuse files with too many texts.
 */
#include "LogWindowFile.h"

#include <gtest/gtest.h>

namespace {

// Each int is narrowed to a char, so 0xff becomes the byte 255.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A start-up report as the log-line entry writes it: no caption, one time-stamped text.
QList<TLogRow> StartupReport()
{
    // Covers a negative integer, a caption with no sub-items, empty sub-items and non-UTF-8 bytes,
    // so a round trip must be byte-exact.
    return {
        {0, "", {"[09:15:02] :  Zolvane started on Debian GNU/Linux 12 (bookworm)"}},
        {1, "", {"[09:15:02] :  Kandrum.exe is missing"}},
        {3, "", {"[09:15:03] :  caf\xc3\xa9 \xff\xfe raw bytes kept"}},
        {-7, "caption", {}},
        {2, "", {"", "second", ""}},
    };
}

} // namespace

TEST(LogWindowFile, EmptyListIsTwoZeroBytes)
{
    // With no rows, only the 16-bit row count of zero is written.
    EXPECT_EQ(EncodeLogWindowFile({}), bytes({0, 0}));
    const TLogReadResult read = DecodeLogWindowFile(bytes({0, 0}));
    EXPECT_TRUE(read.Rows.isEmpty());
    EXPECT_FALSE(read.CutShort);
}

TEST(LogWindowFile, RowLayoutIsLittleEndianWithoutPadding)
{
    const QByteArray file = EncodeLogWindowFile({{3, "ab", {"xyz"}}, {0x01020304, "", {}}});
    EXPECT_EQ(file, bytes({2, 0,                                    // two rows
                           1, 0, 3, 0, 0, 0, 2, 0, 'a', 'b', 3, 0, 'x', 'y', 'z',
                           0, 0, 4, 3, 2, 1, 0, 0}));
    // A row of the log-line entry takes 2 + 4 + 2 + 0 + 2 + n bytes.
    const QByteArray text(37, 'm');
    // 2 for the row count, then 2 (sub-item count) + 4 (integer) + 2 (caption length) + 0
    // (caption) + 2 (text length) + 37, which is 49 bytes.
    EXPECT_EQ(EncodeLogWindowFile({{0, "", {text}}}).size(), 2 + (2 + 4 + 2 + 0 + 2 + 37));
}

TEST(LogWindowFile, ReportLoadsBackIdentically)
{
    const QList<TLogRow> rows = StartupReport();
    const TLogReadResult read = DecodeLogWindowFile(EncodeLogWindowFile(rows));
    EXPECT_FALSE(read.CutShort);
    EXPECT_EQ(read.DeclaredRows, rows.size());
    EXPECT_EQ(read.Rows, rows);
}

TEST(LogWindowFile, FileCutAnywhereGivesTheCompleteRowsBeforeTheCut)
{
    const QList<TLogRow> rows = StartupReport();
    const QByteArray file = EncodeLogWindowFile(rows);
    // Where each row ends in the file.
    QList<qsizetype> rowEnds;
    // Entry n-1 is the size of the first n rows encoded alone. That is also the file offset where
    // row n ends, because only the row count's value differs, not its size.
    for (qsizetype n = 1; n <= rows.size(); ++n)
        rowEnds.append(EncodeLogWindowFile(rows.mid(0, n)).size());

    // Every cut below the full size must set CutShort, including cut 0, where even the row count
    // is missing.
    for (qsizetype cut = 0; cut < file.size(); ++cut) {
        SCOPED_TRACE(cut);
        const TLogReadResult read = DecodeLogWindowFile(file.left(cut));
        EXPECT_TRUE(read.CutShort);
        qsizetype complete = 0;
        // A row counts as complete once its end offset is at or before the cut.
        while (complete < rowEnds.size() && rowEnds.at(complete) <= cut)
            ++complete;
        EXPECT_EQ(read.Rows, rows.mid(0, complete));
    }
}

TEST(LogWindowFile, HugeCountsInAShortFileStopAtTheEnd)
{
    // 65535 rows announced, one row claiming 65535 sub-items and a caption of 65535 bytes.
    const TLogReadResult read = DecodeLogWindowFile(bytes({0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0, 0xff, 0xff, 'a'}));
    // Count 65535, then a row with 65535 sub-items, integer 0 and a caption length of 65535, but
    // only 'a' follows, so no row completes.
    EXPECT_TRUE(read.CutShort);
    EXPECT_EQ(read.DeclaredRows, 65535);
    EXPECT_TRUE(read.Rows.isEmpty());
}

TEST(LogWindowFile, MoreThan65535RowsKeepsTheFirst65535)
{
    QList<TLogRow> rows;
    for (int i = 0; i < 65537; ++i)
        rows.append({i % 4, "", {QByteArray::number(i)}});
    TLogWriteLosses losses;
    const TLogReadResult read = DecodeLogWindowFile(EncodeLogWindowFile(rows, &losses));
    // 65537 rows against the 65535 cap: two are dropped, and the last row kept is index 65534.
    EXPECT_EQ(losses.RowsLeftOut, 2);
    EXPECT_EQ(losses.TextsCut, 0);
    EXPECT_FALSE(read.CutShort);
    ASSERT_EQ(read.Rows.size(), 65535);
    EXPECT_EQ(read.Rows.last(), rows.at(65534));
}

TEST(LogWindowFile, TextsLongerThan65535BytesAreCutWithAMatchingLength)
{
    const QByteArray longText(70000, 'x');
    const QList<QByteArray> manySubItems(65536, QByteArray("s"));
    const QList<TLogRow> rows{{0, longText, {longText, "after"}}, {1, "", manySubItems}, {3, "", {"last"}}};
    TLogWriteLosses losses;
    const TLogReadResult read = DecodeLogWindowFile(EncodeLogWindowFile(rows, &losses));
    // Row 0's 70000-byte caption and first sub-item are both cut. Row 1 loses one of its 65536
    // sub-items. Row 2 still decodes intact, so the written counts match the written data.
    EXPECT_EQ(losses.TextsCut, 2);
    EXPECT_EQ(losses.SubItemsLeftOut, 1);
    EXPECT_EQ(losses.RowsLeftOut, 0);
    EXPECT_FALSE(read.CutShort);
    ASSERT_EQ(read.Rows.size(), 3);
    EXPECT_EQ(read.Rows[0].Caption, longText.left(65535));
    EXPECT_EQ(read.Rows[0].SubItems, (QList<QByteArray>{longText.left(65535), "after"}));
    EXPECT_EQ(read.Rows[1].SubItems.size(), 65535);
    EXPECT_EQ(read.Rows[2], rows[2]);
}

TEST(LogWindowFile, ExactlyAtTheLimitsNothingIsLost)
{
    const QList<TLogRow> rows{{0, QByteArray(65535, 'c'), {QByteArray(65535, 't')}}};
    TLogWriteLosses losses;
    EXPECT_EQ(DecodeLogWindowFile(EncodeLogWindowFile(rows, &losses)).Rows, rows);
    // 65535 itself is within range, so nothing counts as lost.
    EXPECT_FALSE(losses.Any());
}

// A decoder given a bound on texts (captions and sub-items) gives every row up to it, and no row
// at all for a file that holds more.
TEST(LogWindowFile, ABoundOnTextsRefusesAFileOfMore)
{
    const QList<QByteArray> subItems(9, QByteArray("s"));
    const QList<TLogRow> rows{{0, "", subItems}, {1, "", subItems}, {3, "", {"last"}}};
    const QByteArray file = EncodeLogWindowFile(rows);
    // Rows 0 and 1 hold a caption plus 9 sub-items each (20 texts), and row 2 holds a caption plus
    // one sub-item, 22 in all. A bound of 21 refuses the file, and no bound accepts it.
    const TLogReadResult atBound = DecodeLogWindowFile(file, 22);
    EXPECT_FALSE(atBound.TooManyTexts);
    EXPECT_EQ(atBound.Rows, rows);
    const TLogReadResult over = DecodeLogWindowFile(file, 21);
    EXPECT_TRUE(over.TooManyTexts);
    EXPECT_TRUE(over.Rows.isEmpty());
    EXPECT_FALSE(DecodeLogWindowFile(file).TooManyTexts);
}
