// Every reader walks a bounded part of a file, however large the file is and whatever its counts
// and sizes claim: a huge file costs a probe a few mebibytes of reads, never the whole file.
#include <gtest/gtest.h>

#include <functional>

#include "AACfile.h"
#include "APEtag.h"
#include "AudioFileStream.h"
#include "ID3v2.h"
#include "MPEGaudio.h"
#include "TestFiles.h"

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

// Bytes the readers of this thread read while `probe` runs.
std::uint64_t BytesReadBy(const std::function<void()> &probe)
{
    const std::uint64_t before = TAudioFileStream::Counters().BytesRead;
    probe();
    return TAudioFileStream::Counters().BytesRead - before;
}

void PutBE32(Bytes &b, std::uint32_t v)
{
    for (int shift : {24, 16, 8, 0})
        b.push_back(std::uint8_t(v >> shift));
}

Bytes Repeated(const Bytes &unit, std::size_t count)
{
    Bytes out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

} // namespace

// Each case: a large file whose walk the reader bounds, the probe, and what the reader still
// finds in it.
TEST(ReaderBounds, HugeFilesAreProbedInAFewReads)
{
    TTempDir dir;
    struct Case
    {
        const char *name;
        std::function<std::string()> make;
        std::function<void(const std::string &)> probe;
    } cases[] = {
        {"8 GiB of zeros as MPEG audio: no frame in reach, not valid",
         [&] { return dir.WriteSized("zeros.mp3", {}, 8192 * MiB); },
         [](const std::string &path) {
             TMPEGaudio mpeg;
             EXPECT_TRUE(mpeg.ReadFromFile(path));
             EXPECT_FALSE(mpeg.Valid());
         }},
        {"a variable-rate ADTS stream of 48 MiB of shortest frames: measured from its start",
         [&] {
             // MPEG-4 LC, 44100 Hz, stereo, frame length 7, buffer fullness 0x7FF (variable rate).
             return dir.Write("frames.aac", Repeated({0xFF, 0xF1, 0x50, 0x80, 0x00, 0xFF, 0xFC}, 48 * MiB / 7));
         },
         [](const std::string &path) {
             TAACfile aac;
             EXPECT_TRUE(aac.ReadFromFile(path));
             EXPECT_TRUE(aac.Valid());
             EXPECT_EQ(aac.SampleRate(), 44100);
             EXPECT_GT(aac.Frames(), 1000);
         }},
        {"an APE tag that claims 60 MiB of items in a 64 MiB file",
         [&] {
             Bytes footer;
             PutText(footer, "APETAGEX");
             PutLE32(footer, 2000);
             PutLE32(footer, std::uint32_t(60 * MiB));
             PutLE32(footer, 0xFFFFFFFFu);
             PutLE32(footer, 0);
             footer.resize(32, 0);
             return dir.WriteSparse("items.ape", {}, footer, 64 * MiB);
         },
         [](const std::string &path) {
             TAPEtag ape;
             EXPECT_TRUE(ape.ReadFromFile(path));
             EXPECT_TRUE(ape.Exists());
         }},
        {"an ID3v2 tag of 32 MiB of empty frames",
         [&] {
             const std::uint32_t size = std::uint32_t(32 * MiB);
             Bytes tag{'I', 'D', '3', 3, 0, 0};
             for (int shift : {21, 14, 7, 0})
                 tag.push_back(std::uint8_t((size >> shift) & 0x7F));
             Bytes frame{'T', 'X', 'X', 'X'};
             PutBE32(frame, 0);
             frame.resize(10, 0);
             const Bytes frames = Repeated(frame, size / 10);
             tag.insert(tag.end(), frames.begin(), frames.end());
             tag.resize(tag.size() + 4096, 0);
             return dir.Write("frames.mp3", tag);
         },
         [](const std::string &path) {
             TID3v2 id3;
             EXPECT_TRUE(id3.ReadFromFile(path));
             EXPECT_TRUE(id3.Exists());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        const std::uint64_t read = BytesReadBy([&] { c.probe(path); });
        EXPECT_LT(read, 8 * MiB);
        std::filesystem::remove(path);
    }
}

// The first MPEG frame is looked for up to a few mebibytes past the tag: real files with junk in
// front of their audio still read, and a file whose first frame lies further on is no MPEG audio.
TEST(ReaderBounds, MPEGFrameSearchReachesAFewMebibytes)
{
    TTempDir dir;
    const Bytes mp3 = ReadAll(Fixture("mp3_cbr128_stereo.mp3"));
    ASSERT_FALSE(mp3.empty());
    for (const auto &[junk, valid] : {std::pair{std::size_t(MPEG_FRAME_SEARCH_LIMIT) - 64 * 1024, true},
                                      std::pair{std::size_t(MPEG_FRAME_SEARCH_LIMIT) + 64 * 1024, false}}) {
        SCOPED_TRACE(junk);
        Bytes file(junk, 0);
        file.insert(file.end(), mp3.begin(), mp3.end());
        TMPEGaudio mpeg;
        EXPECT_TRUE(mpeg.ReadFromFile(dir.Write("late.mp3", file)));
        EXPECT_EQ(mpeg.Valid(), valid);
        if (valid)
            EXPECT_EQ(mpeg.BitRate(), 128);
    }
}
