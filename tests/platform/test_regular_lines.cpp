// Reading a regular file line by line within a size bound, and the bound of a whole-file read.
#include "RegularFile.h"

#include <QFile>
#include <QTemporaryDir>

#include "PipeGuard.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct Line {
    QByteArray text;
    bool cut = false;
    bool operator==(const Line &other) const { return text == other.text && cut == other.cut; }
};

std::ostream &operator<<(std::ostream &out, const Line &line)
{
    return out << '"' << line.text.toStdString() << '"' << (line.cut ? " cut" : "");
}

class RegularLines : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString write(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("lines.lst"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(content), content.size());
        return path;
    }

    // Every line of the file, with its cut mark.
    static std::vector<Line> linesOf(const QString &path, qsizetype maxLine, qint64 maxBytes = 1 << 30)
    {
        TRegularLineReader reader(maxLine);
        EXPECT_TRUE(reader.Open(path, maxBytes).Ok());
        std::vector<Line> lines;
        QByteArrayView line;
        bool cut = false;
        while (reader.Next(line, cut))
            lines.push_back(Line{line.toByteArray(), cut});
        EXPECT_EQ(reader.Error(), 0);
        return lines;
    }
};

TEST_F(RegularLines, LineEndsEmptyLinesAndTheLastLine)
{
    struct Case {
        QByteArray content;
        std::vector<Line> lines;
    } cases[] = {
        {"\"a\"\r\n\"b\"\r\n\r\n", {{"\"a\""}, {"\"b\""}, {""}}},
        {"a\nb", {{"a"}, {"b"}}},
        {"", {}},
        {"\n\n\r\n", {{""}, {""}, {""}}},
        {"only\r", {{"only"}}},
        {"a\r\rb\n", {{"a\r\rb"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(linesOf(write(c.content), 100), c.lines) << c.content.toStdString();
}

// Lines that cross the reader's buffer, and lines past the limit: a long line is cut to its first
// bytes and marked, and the next line is read whole.
TEST_F(RegularLines, LongLinesAndLinesAcrossTheBuffer)
{
    const QByteArray across = QByteArray(64 * 1024 - 3, 'x');
    EXPECT_EQ(linesOf(write(across + "\r\nabcdef\r\nnext\r\n"), 1 << 20),
              (std::vector<Line>{{across}, {"abcdef"}, {"next"}}));

    const QByteArray huge = QByteArray(300 * 1024, 'y');
    EXPECT_EQ(linesOf(write("short\n" + huge + "\nafter\n" + huge), 1000),
              (std::vector<Line>{{"short"}, {QByteArray(1000, 'y'), true}, {"after"}, {QByteArray(1000, 'y'), true}}));
    EXPECT_EQ(linesOf(write("12345\n123456\n"), 5), (std::vector<Line>{{"12345"}, {"12345", true}}));
}

// A file larger than the bound is refused with its size before anything is read, by the line
// reader and by the whole-file read alike; pipes and folders are refused without waiting.
TEST_F(RegularLines, BoundsAndFilesThatAreNoFiles)
{
    const QString path = write(QByteArray(5000, '\n'));
    TRegularLineReader reader(100);
    TReadOpenResult opened = reader.Open(path, 4999);
    EXPECT_EQ(opened.Status, TReadOpenStatus::TooLarge);
    EXPECT_EQ(opened.Size, 5000);
    EXPECT_EQ(opened.Error, EFBIG);
    opened = reader.Open(path, 5000);
    EXPECT_TRUE(opened.Ok());
    EXPECT_EQ(opened.Size, 5000);

    QByteArray bytes = "left over";
    const TReadOpenResult whole = ReadRegularFile(path, bytes, 100);
    EXPECT_EQ(whole.Status, TReadOpenStatus::TooLarge);
    EXPECT_EQ(whole.Size, 5000);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(ReadRegularFile(path, bytes, 5000).Ok());
    EXPECT_EQ(bytes.size(), 5000);

    const QString pipe = dir.filePath(QStringLiteral("pipe.lst"));
    ASSERT_TRUE(TPipeGuard::MakePipe(QFile::encodeName(pipe).toStdString()));
    TPipeGuard guard({QFile::encodeName(pipe).toStdString()}, std::chrono::seconds(10));
    EXPECT_EQ(reader.Open(pipe, 1 << 20).Status, TReadOpenStatus::NotRegular);
    EXPECT_EQ(reader.Open(dir.path(), 1 << 20).Status, TReadOpenStatus::NotRegular);
    EXPECT_EQ(reader.Open(dir.filePath(QStringLiteral("none.lst")), 1 << 20).Status, TReadOpenStatus::Missing);
    EXPECT_FALSE(guard.Blocked());
}

} // namespace
