// Kandrum.exe as the batch runs it: a child process given the block command line.
#include "KandrumGrammar.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <signal.h>
#include <thread>
#include <unistd.h>

using namespace toolrun;

namespace {

// Runs the transcoder with the arguments of a command-line text, split by the
// child-process rules.
Result Kandrum(const std::string &text) { return Run(Transcoder(), kandrum::SplitCommandLine(text)); }

// Builds the -core( ... ) block every job starts with; both paths go in double quotes so a path
// with spaces stays one argument, and extra switches land inside the block, e.g. Core("a.ogg",
// "b.wav", "-6ch") gives -core( -input "a.ogg" -output "b.wav" -6ch ).
std::string Core(const std::string &in, const std::string &out, const std::string &extra = "")
{
    return "-core( -input \"" + in + "\" -output \"" + out + "\" " + extra + " )";
}

// True only for a line that begins with "Error " (rfind at position 0 is a prefix test) and holds
// the piece anywhere, so the piece turning up in a progress or other line does not count.
bool HasErrorLine(const Result &r, const std::string &piece)
{
    for (const auto &l : r.lines)
        if (l.rfind("Error ", 0) == 0 && l.find(piece) != std::string::npos)
            return true;
    return false;
}

// Seconds of a "[h:m:s:f]" stamp (f in hundredths), -1 for other lines.
double Stamp(const std::string &line)
{
    int h, m, s, f;
    char close;
    // The trailing %c takes the character right after the fourth number, so sscanf must fill all
    // five fields and that character must be the closing bracket; "[0:0:1:50:3]" gives ':' and is
    // rejected. A line must also begin with '[' to match.
    if (std::sscanf(line.c_str(), "[%d:%d:%d:%d%c", &h, &m, &s, &f, &close) != 5 || close != ']')
        return -1;
    // Example: "[01:02:03:25]" gives 3600 + 120 + 3 + 0.25 = 3723.25 seconds.
    return h * 3600 + m * 60 + s + f / 100.0;
}

std::vector<double> Stamps(const Result &r)
{
    std::vector<double> out;
    // Keeps stamps in the order the lines came; s >= 0 keeps a [00:00:00:00] stamp (0.0), which
    // the two-pass check needs in order to find the second pass's opening marker.
    for (const auto &l : r.lines)
        if (double s = Stamp(l); s >= 0)
            out.push_back(s);
    return out;
}

}  // namespace

TEST(Kandrum, RefusesWhatItCannotDoWithAnErrorLineAndExitCode)
{
    TempDir tmp;
    const std::string in = Fixture("tone_stereo.ogg");
    const std::string out = tmp.path("out.mp3");
    // One refusal: the command line, and text that its error line must contain.
    struct Case {
        std::string command;
        std::string mentions;
    } cases[] = {
        {Core(in, out) + " -lame( -b 128 -zz )", "\"-zz\""},
        {Core(in, out) + " -frob( )", "\"-frob(\""},
        {Core(tmp.path("missing.ogg"), out) + " -lame( -b 128 )", "missing.ogg"},
        {Core(in, out) + " -lame( -b 128 ) -plugin( -name /opt/fx/reverb.dll -func Apply )", "reverb.dll"},
        {Core(in, out) + " -shibatch( -eq /nowhere/Rock.eq ) -lame( -b 128 )", "Rock.eq"},
        {Core(in, tmp.path("out.m4a")) + " -kdn( -exe faac.exe -q 100 -mp4 --mpeg-vers 2 )", "--mpeg-vers 2"},
        {Core(in, tmp.path("out.aac")) + " -kdn( -exe faac.exe -q 100 --obj-type SSR )", "SSR"},
        {Core(in, out) + " -lame( -b 128 ) -soundtouch( -tempo 10 ) -ssrc( --rate 8000 )", "must stand before"},
        {Core(in, tmp.path("out.ac3")) + " -ac3enc( -b 32 -6ch )", "at least 48 kbit/s for 5.1"},
        {Core(in, tmp.path("out.mp2")) + " -toolame( -m m -b 320 )", "at most 192 kbit/s in mono"},
        {Core(in, out) + " -split( -end 0 ) -lame( -b 128 )", "no audio"},
        {Core(in, out) + " -split( -start 30 ) -lame( -b 128 )", "no audio"},
    };
    // Each refusal must give a non-zero exit, an error line naming the offending piece, and an
    // empty temporary directory: the input comes from the fixtures, so anything found there is
    // output left behind, including for the missing input whose path lies in the same directory.
    for (const auto &c : cases) {
        Result r = Kandrum(c.command);
        EXPECT_NE(r.exitCode, 0) << c.command;
        EXPECT_TRUE(HasErrorLine(r, c.mentions)) << c.command << "\n" << r.output;
        EXPECT_TRUE(ListDir(tmp.path("")).empty()) << c.command;
    }
}

TEST(Kandrum, ProgressStampsAdvanceThroughTheInputInOnePass)
{
    TempDir tmp;
    Result r = Kandrum(Core(Fixture("tone_stereo.ogg"), tmp.path("o.wav")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto stamps = Stamps(r);
    ASSERT_GE(stamps.size(), 5u);
    // Strictly increasing: an equal or lower stamp would mean the input was being read again.
    for (size_t i = 1; i < stamps.size(); ++i)
        EXPECT_GT(stamps[i], stamps[i - 1]) << "stamps must only advance in a single pass";
    // Only a second pass opens at [00:00:00:00], as the gain-mode cases check, so a first stamp
    // above zero shows no restart.
    EXPECT_GT(stamps.front(), 0.0) << "a single pass shows no restart marker";
    // The last stamp must reach the input's end, about one second for this fixture, within 0.1 s.
    EXPECT_NEAR(stamps.back(), 1.0, 0.1);
    for (const auto &l : r.lines)
        EXPECT_EQ(l.find("Error "), std::string::npos) << l;
}

TEST(Kandrum, GainModesMeasureInAFirstPassThenMarkTheSecond)
{
    TempDir tmp;
    struct Case {
        std::string block;
        double peak;  // the output's peak
    } cases[] = {
        {"-ota( -g max )", 1.0},     // PreGain
        {"-ota( -G 1 )", 1.0},       // PostGain
        {"-azid( -g 0.5 )", 0.5},    // normalisation to a level
    };
    for (const auto &c : cases) {
        std::string out = tmp.path("gain.wav");
        Result r = Kandrum(Core(Fixture("six.ac3"), out) + " " + c.block);
        ASSERT_EQ(r.exitCode, 0) << c.block << "\n" << r.output;
        auto stamps = Stamps(r);
        // A restart is any stamp lower than the one before it; markerAt keeps the index of the
        // last one, which with exactly one restart is the second pass's first stamp, and is at
        // least 1 so markerAt - 1 is a valid index.
        size_t restarts = 0, markerAt = 0;
        for (size_t i = 1; i < stamps.size(); ++i)
            if (stamps[i] < stamps[i - 1]) {
                ++restarts;
                markerAt = i;
            }
        ASSERT_EQ(restarts, 1u) << c.block;
        EXPECT_EQ(stamps[markerAt], 0.0) << "the second pass opens with [00:00:00:00]";
        // The stamp just before the drop closes the first pass, so it must sit near the input's
        // end.
        EXPECT_NEAR(stamps[markerAt - 1], 1.0, 0.1) << "the first pass went through the input";
        EXPECT_NEAR(stamps.back(), 1.0, 0.1);
        // Only the second pass writes with the gain found in the first: -g max and -G 1 must bring
        // the peak to full scale, -azid( -g 0.5 ) to half, within 0.01.
        EXPECT_NEAR(WavPeak(out), c.peak, 0.01) << c.block;
    }
    // Hybrid gain works in one pass.
    Result r = Kandrum(Core(Fixture("six.ac3"), tmp.path("h.wav")) + " -ota( -hybridgain )");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto stamps = Stamps(r);
    // is_sorted allows equal neighbours but no drop, so any restart of the stamps fails here.
    EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
}

// Every encoder block gives a real file of its format.
TEST(Kandrum, EncoderBlocksWriteTheirFormats)
{
    TempDir tmp;
    struct Case {
        std::string block, name, format, codec;
        int channels, rate;
    } cases[] = {
        {"-lame( -b 128 )", "a.mp3", "mp3", "mp3", 2, 44100},
        {"-lame( -v --vbr-new -V 2 -b 32 )", "b.mp3", "mp3", "mp3", 2, 44100},
        {"-lame( -m m --abr 64 --resample 22.05 )", "c.mp3", "mp3", "mp3", 1, 22050},
        {"-ogg( -q 0.200 )", "d.ogg", "ogg", "vorbis", 2, 44100},
        {"-ogg( -m 96 -b 128 -M 256 -6ch 1 )", "e.ogg", "ogg", "vorbis", 6, 44100},
        {"-ac3enc( -b 384 -6ch )", "f.ac3", "ac3", "ac3", 6, 44100},
        {"-kdn( -exe aften.exe -q 220 )", "g.ac3", "ac3", "ac3", 2, 44100},
        {"-toolame( -m j -b 224 )", "h.mp2", "mp3", "mp2", 2, 44100},
        {"-mp2enc( -m m -b 64 )", "i.mp2", "mp3", "mp2", 1, 44100},
        {"-mp2enc( -m s -b 80 )", "r.mp2", "mp3", "mp2", 2, 24000},  // 80 kbit/s stereo is MPEG-2's
        {"-kdn( -exe enhAacPlusEnc.exe -cbr 48 -mono )", "j.m4a", "mov,mp4,m4a,3gp,3g2,mj2", "aac", 1, 44100},
        {"-kdn( -exe faac.exe -q 100 )", "k.aac", "aac", "aac", 2, 44100},
        {"-kdn( -exe faac.exe -b 128 -mp4 -6chnew )", "l.m4a", "mov,mp4,m4a,3gp,3g2,mj2", "aac", 6, 44100},
        {"-kdn( -vbr 0.5 -hintforstreaming )", "m.m4a", "mov,mp4,m4a,3gp,3g2,mj2", "aac", 2, 44100},
        {"-vornak( -dllname WA_aac.dll  -cbr 48 -mode 4 )", "n.aac", "aac", "aac", 2, 44100},
        {"-kdn( -exe speexenc.exe --quality 8 --vbr )", "o.spx", "ogg", "speex", 2, 32000},
        {"-kdn( -exe flake.exe -level 8 )", "p.flac", "flac", "flac", 2, 44100},
        {"-kdn( -exe flake.exe -level 5 -6chnew )", "q.flac", "flac", "flac", 6, 44100},
    };
    // Each encoder block writes from the same one-second stereo input; channels and rate differ
    // from the input only where the block asks, as --resample 22.05 giving 22050 or -m m giving
    // one channel.
    for (const auto &c : cases) {
        std::string out = tmp.path(c.name);
        Result r = Kandrum(Core(Fixture("tone_stereo.ogg"), out) + " " + c.block);
        ASSERT_EQ(r.exitCode, 0) << c.block << "\n" << r.output;
        auto p = Probe(out);
        // Probe values are strings compared exactly, so channels and rate go through
        // std::to_string; the MP4 family reports the combined name written in the cases.
        EXPECT_EQ(p["format_name"], c.format) << c.block;
        EXPECT_EQ(p["codec_name"], c.codec) << c.block;
        EXPECT_EQ(p["channels"], std::to_string(c.channels)) << c.block;
        EXPECT_EQ(p["sample_rate"], std::to_string(c.rate)) << c.block;
        // Every format must keep the input's length within 0.05 s.
        EXPECT_NEAR(Duration(out), 1.0, 0.05) << c.block;
    }
}

TEST(Kandrum, EncoderSwitchesReachTheStream)
{
    TempDir tmp;
    const std::string in = Fixture("tone_stereo.ogg");
    // Intel byte order: every 16-bit word of the AC-3 stream swapped, so it starts 77 0B.
    ASSERT_EQ(Kandrum(Core(in, tmp.path("i.ac3")) + " -ac3enc( -b 192 -intel )").exitCode, 0);
    std::ifstream ac3(tmp.path("i.ac3"), std::ios::binary);
    // Zeroed first, so a file shorter than two bytes fails the compare instead of leaving
    // undefined bytes.
    unsigned char sync[2] = {};
    ac3.read(reinterpret_cast<char *>(sync), 2);
    EXPECT_EQ(sync[0], 0x77);
    EXPECT_EQ(sync[1], 0x0B);
    // MPEG-2 AAC: the ADTS headers carry the MPEG-2 identifier bit.
    ASSERT_EQ(Kandrum(Core(in, tmp.path("m.aac")) + " -vornak( -dllname WA_aac.dll  -cbr 64 -mpeg2 )").exitCode, 0);
    std::ifstream adts(tmp.path("m.aac"), std::ios::binary);
    unsigned char head[2] = {};
    adts.read(reinterpret_cast<char *>(head), 2);
    EXPECT_EQ(head[0], 0xFF);
    // In an ADTS header the second byte holds the last four sync bits, then the ID bit (mask
    // 0x08), which is 1 for MPEG-2 and 0 for MPEG-4.
    EXPECT_EQ(head[1] & 0x08, 0x08);
    // The input's tags go along, except where -noid3 asks for none.
    for (std::string name : {"t.mp3", "t.ogg"}) {
        // MP3 and Ogg each run twice under the same output name, so the -noid3 run writes over the
        // tagged file and the check reads the newer one.
        std::string block = name == "t.mp3" ? " -lame( -b 128 )" : " -ogg( -q 0.2 )";
        ASSERT_EQ(Kandrum(Core(in, tmp.path(name)) + block).exitCode, 0);
        EXPECT_EQ(Tag(tmp.path(name), "title"), "Zolvane tone") << name;
        ASSERT_EQ(Kandrum(Core(in, tmp.path(name), "-noid3") + block).exitCode, 0);
        EXPECT_EQ(Tag(tmp.path(name), "title"), "") << name;
    }
    // The constant bit rate asked for is the stream's.
    ASSERT_EQ(Kandrum(Core(in, tmp.path("c.mp2")) + " -toolame( -b 160 )").exitCode, 0);
    // bit_rate is in bits per second as text: 160 kbit/s is "160000".
    EXPECT_EQ(Probe(tmp.path("c.mp2"))["bit_rate"], "160000");
}

// The Vorbis quality runs from its lowest step (-0.2) up: each step asks the encoder for a higher
// nominal rate, the negative one included.
TEST(Kandrum, VorbisQualityStepsRaiseTheNominalRate)
{
    TempDir tmp;
    const std::string in = Fixture("tone_stereo.ogg");
    // Starting at zero, the first quality only has to give a positive rate; every later one must
    // top the one before.
    long previous = 0;
    for (const char *q : {"-0.200", "0.000", "0.500", "1.000"}) {
        // The quality text goes into the name, e.g. "q-0.200.ogg", so every run keeps its own
        // file.
        const std::string out = tmp.path(std::string("q") + q + ".ogg");
        ASSERT_EQ(Kandrum(Core(in, out) + " -ogg( -q " + q + " )").exitCode, 0) << q;
        const long rate = std::stol(Probe(out)["bit_rate"]);
        EXPECT_GT(rate, previous) << q;
        previous = rate;
    }
}

TEST(Kandrum, WavPageOutputModes)
{
    TempDir tmp;
    const std::string in = Fixture("six.ac3");
    struct Case {
        std::string mode, name, format, codec;
        int channels;
    } cases[] = {
        {"-6chwav", "a.wav", "wav", "pcm_s16le", 6},
        {"-2ch", "b.wav", "wav", "pcm_s16le", 2},
        {"-6chaiff", "c.aif", "aiff", "pcm_s16be", 6},
        {"-6chliff", "d.aif", "aiff", "pcm_s16le", 6},
        {"-5chaiff", "e.aif", "aiff", "pcm_s16be", 5},
        {"-ddwav", "f.wav", "wav", "ac3", 6},
    };
    // Each mode writes one file from the 5.1 input; -6chliff expects an AIFF container with
    // little-endian samples, -5chaiff five channels, -ddwav a WAV holding the AC-3 stream itself.
    for (const auto &c : cases) {
        std::string out = tmp.path(c.name);
        Result r = Kandrum(Core(in, out, c.mode));
        ASSERT_EQ(r.exitCode, 0) << c.mode << "\n" << r.output;
        auto p = Probe(out);
        EXPECT_EQ(p["format_name"], c.format) << c.mode;
        EXPECT_EQ(p["codec_name"], c.codec) << c.mode;
        EXPECT_EQ(p["channels"], std::to_string(c.channels)) << c.mode;
    }
    // Six mono files, 16-bit and float.
    for (std::string mode : {"-6ch", "-6chfloat"}) {
        // A fresh directory for each mode, so the count of six covers only this mode's files; the
        // base name m.wav becomes one file per channel, named m_FL.wav and so on as the mux case
        // reads them.
        TempDir six;
        Result r = Kandrum(Core(in, six.path("m.wav"), mode));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto files = ListDir(six.path(""));
        ASSERT_EQ(files.size(), 6u) << mode;
        for (const auto &f : files) {
            auto p = Probe(six.path(f));
            EXPECT_EQ(p["channels"], "1") << f;
            EXPECT_EQ(p["codec_name"], mode == "-6ch" ? "pcm_s16le" : "pcm_f32le") << f;
            // Each mono file keeps the decoded length of six.ac3, 1.024 s.
            EXPECT_NEAR(Duration(six.path(f)), 1.024, 0.01) << f;
        }
    }
}

// The processing blocks change the length, rate and channels as their options ask.
// Several resampling stages after the channels are chosen (the resampler block, and the tempo
// block's pitch and rate changes) set up for a 5.1 input written as stereo, with a downmix of the
// decoder block or without one.
TEST(Kandrum, ResamplingStagesAfterTheChannelsAreChosenSetUp)
{
    TempDir tmp;
    for (const std::string azid : {"", "-azid( -s dplii ) ", "-azid( -s stereo -L -3db ) "}) {
        SCOPED_TRACE(azid);
        const std::string out = tmp.path("r.mp3");
        // Removed first because a failed job leaves an existing output alone, so a file from the
        // previous decoder setting could otherwise pass the probe.
        std::remove(out.c_str());
        // -ssrc stands before -soundtouch here; the refusal case with -ssrc after -soundtouch
        // fails with "must stand before". The 32000 rate comes from -ssrc, the two channels from
        // the MP3 output.
        Result r = Kandrum(Core(Fixture("six.ac3"), out) + " " + azid +
                           "-ota( -g max -r 25000 29970 ) -ssrc( --rate 32000 ) -boost( /b3=5 /l=0.95 ) -lame( -b 128 ) "
                           "-soundtouch( -r 25000 29970 -tempo 10 -pitch -1 -rate 5 -quick -naa )");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        auto p = Probe(out);
        EXPECT_EQ(p["sample_rate"], "32000");
        EXPECT_EQ(p["channels"], "2");
    }
}

TEST(Kandrum, ProcessingBlocksShapeTheSignal)
{
    TempDir tmp;
    const std::string in = Fixture("six.ac3");   // 5.1, 48 kHz, 1.024 s decoded
    const double len = 1.024;
    struct Case {
        std::string blocks;
        double duration;
        int channels, rate;
    } cases[] = {
        {"-split( -start 0.25 -end 0.75 )", 0.5, 6, 48000},
        {"-split( -start 0.5 )", len - 0.5, 6, 48000},
        {"-split( -end 0.3 )", 0.3, 6, 48000},
        {"-ota( -e 500 )", len + 0.5, 6, 48000},
        {"-ota( -d 250 )", len + 0.25, 6, 48000},
        {"-ota( -d -200 )", len - 0.2, 6, 48000},
        // Appended silence ends the output: no change of tempo stretches it.
        {"-ota( -d 100 -e 400 -r 25000 29970 )", (len + 0.1) * 25 / 29.97 + 0.4, 6, 48000},
        {"-soundtouch( -tempo 25 )", len / 1.25, 6, 48000},
        {"-soundtouch( -tempo -20 -pitch 3 )", len / 0.8, 6, 48000},
        {"-soundtouch( -pitch -2 )", len, 6, 48000},
        {"-soundtouch( -rate 10 -naa )", len / 1.1, 6, 48000},
        {"-soundtouch( -r 25000 29970 )", len * 25 / 29.97, 6, 48000},
        // One frame-rate conversion, named in both blocks as the builder does for non-WAV input.
        {"-ota( -e 100 -r 25000 29970 ) -soundtouch( -r 25000 29970 -tempo 10 )", len * 25 / 29.97 / 1.1 + 0.1, 6,
         48000},
        {"-ota( -e 500 ) -split( -end 0.5 )", 1.0, 6, 48000},
        {"-ota( -e 250 ) -split( -start 0.25 -end 0.75 ) -soundtouch( -tempo 25 )", 0.5 / 1.25 + 0.25, 6, 48000},
        {"-ssrc( --rate 22050 )", len, 6, 22050},
        {"-azid( -s stereo -L -3db )", len, 2, 48000},
        {"-azid( -s dplii -c heavy )", len, 2, 48000},
        {"-azid( -s mono )", len, 1, 48000},
        {"-azid( -n1 -d 2/0 -f1 -c light -g -3db )", len, 6, 48000},
        {"-shibatch( -eq Sample.eq ) -boost( /b3=5 /l=0.95 )", len, 6, 48000},
    };
    // Expected lengths from 1.024 s: -ota( -e 500 ) gives 1.524; -soundtouch( -tempo 25 ) gives
    // 1.024 / 1.25 = 0.8192; -r 25000 29970 scales by 25 / 29.97, about 0.834, so -d 100 -e 400
    // gives 1.124 * 0.834 + 0.4, about 1.338. Silence from -e comes after cutting and tempo: -e
    // 500 with -split( -end 0.5 ) gives 0.5 + 0.5 = 1.0, the last combined case 0.5 / 1.25 + 0.25
    // = 0.65.
    for (const auto &c : cases) {
        std::string out = tmp.path("p.wav");
        Result r = Kandrum(Core(in, out) + " " + c.blocks);
        ASSERT_EQ(r.exitCode, 0) << c.blocks << "\n" << r.output;
        auto p = Probe(out);
        // Lengths may miss by up to 0.05 s; channels and rate must match exactly.
        EXPECT_NEAR(Duration(out), c.duration, 0.05) << c.blocks;
        EXPECT_EQ(p["channels"], std::to_string(c.channels)) << c.blocks;
        EXPECT_EQ(p["sample_rate"], std::to_string(c.rate)) << c.blocks;
    }
    // The boost limiter holds the peak at its limit.
    ASSERT_EQ(Kandrum(Core(in, tmp.path("b.wav")) + " -azid( --maximize ) -boost( /b3=5 /l=0.95 )").exitCode, 0);
    // --maximize raises the level so the limiter set to 0.95 has work to do; the peak must land
    // between 0.85 and 0.96.
    EXPECT_LE(WavPeak(tmp.path("b.wav")), 0.96);
    EXPECT_GE(WavPeak(tmp.path("b.wav")), 0.85);
}

TEST(Kandrum, MuxAndListFilesAreOneInput)
{
    TempDir tmp;
    // Six mono files as 5.1, in the AC-3 line order for an AC-3 output.
    Result r = Kandrum(Core(Fixture("six.mux"), tmp.path("m.ac3")) + " -ac3enc( -b 384 -6ch )");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto p = Probe(tmp.path("m.ac3"));
    EXPECT_EQ(p["channels"], "6");
    // The mux file's lines make half a second of audio, within 0.06 s.
    EXPECT_NEAR(Duration(tmp.path("m.ac3")), 0.5, 0.06);
    // For a WAV job the lines stand for FL FR C LFE SL SR: line i holds a tone of 200 * i Hz.
    TempDir six;
    ASSERT_EQ(Kandrum(Core(Fixture("six.mux"), six.path("m.wav"), "-6ch")).exitCode, 0);
    const char *names[] = {"FL", "FR", "C", "LFE", "SL", "SR"};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(WavToneHz(six.path(std::string("m_") + names[i] + ".wav")), 200.0 * (i + 1), 20) << names[i];

    // A list: its files one after the other (1.0 s and 0.5 s).
    r = Kandrum(Core(Fixture("pair.lst"), tmp.path("l.wav")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NEAR(Duration(tmp.path("l.wav")), 1.5, 0.05);
    auto stamps = Stamps(r);
    ASSERT_FALSE(stamps.empty());
    // Stamps count on across the list's files rather than starting again at each one, so the last
    // reaches 1.0 + 0.5 s.
    EXPECT_NEAR(stamps.back(), 1.5, 0.1) << "the stamps run through the whole list";

    // The audio of an AVI file.
    ASSERT_EQ(Kandrum(Core(Fixture("clip.avi"), tmp.path("v.ogg")) + " -ogg( -q 0.2 )").exitCode, 0);
    // Only the AVI's audio is taken, here encoded to Vorbis.
    EXPECT_EQ(Probe(tmp.path("v.ogg"))["codec_name"], "vorbis");
}

TEST(Kandrum, LogSwitchesWriteAndAppendTheLog)
{
    TempDir tmp;
    std::string log = tmp.path("job.log");
    std::string cmd = Core(Fixture("tone_stereo.ogg"), tmp.path("o.wav"), "-logfile \"" + log + "\"");
    ASSERT_EQ(Kandrum(cmd).exitCode, 0);
    ASSERT_EQ(Kandrum(cmd).exitCode, 0);
    // Rereads the whole log on each call and counts every occurrence, moving one byte past each
    // match before searching again.
    auto count = [&](const std::string &what) {
        std::ifstream in(log, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t n = 0;
        for (size_t p = all.find(what); p != std::string::npos; p = all.find(what, p + 1))
            ++n;
        return n;
    };
    // Two runs with -logfile but only one "Done": the second run emptied the log before writing.
    EXPECT_EQ(count("Done"), 1u) << "-logfile starts the log afresh";
    // More than three progress lines ending in "%" and CR LF.
    EXPECT_GT(count("%\r\n"), 3u) << "progress lines, CR LF";
    std::string append = Core(Fixture("tone_stereo.ogg"), tmp.path("o.wav"), "-logfilea \"" + log + "\"");
    ASSERT_EQ(Kandrum(append).exitCode, 0);
    // -logfilea keeps the earlier run's lines, so the count goes up to two.
    EXPECT_EQ(count("Done"), 2u) << "-logfilea adds to it";
    // A failing job logs its error line too.
    Kandrum(Core(tmp.path("none.wav"), tmp.path("o2.wav"), "-logfilea \"" + log + "\""));
    // The failing job's exit code is not checked; the earlier successful runs logged no error
    // line, so exactly one means the failed run wrote its own.
    EXPECT_EQ(count("Error "), 1u);
}

TEST(Kandrum, AFailedOrStoppedJobLeavesNoOutput)
{
    TempDir tmp;
    // A long list: the same second four hundred times, and a broken file at the end.
    std::string bad = tmp.path("broken.wav");
    // Begins like a RIFF file but has no valid wave structure; it joins the list only later, for
    // the failing-job half.
    std::ofstream(bad) << "RIFF, but not really a wave file";
    std::string lst = tmp.path("long.lst");
    {
        std::ofstream l(lst, std::ios::binary);
        // Four hundred copies of the one-second fixture make a list long enough that the job is
        // still running when the signal arrives.
        for (int i = 0; i < 400; ++i)
            l << "\"" << Fixture("tone_stereo.ogg") << "\"\r\n";
    }
    std::string out = tmp.path("long.flac");

    // SIGTERM can be handled by the transcoder, SIGKILL cannot; both must leave the directory
    // holding only the two inputs.
    for (int sig : {SIGTERM, SIGKILL}) {
        int fd = -1;
        auto args = kandrum::SplitCommandLine(Core(lst, out) + " -kdn( -exe flake.exe -level 12 )");
        pid_t pid = Start(Transcoder(), args, fd);
        std::string line;
        bool progressed = false;
        while (ReadLine(fd, line))
            if (Stamp(line) > 2.0) {
                progressed = true;
                break;
            }
        ASSERT_TRUE(progressed);
        // A negative pid sends the signal to the process group with that id, not only to the one
        // process.
        kill(-pid, sig);
        // Reads to end of stream so the pipe is drained before the descriptor is closed and the
        // exit status collected.
        while (ReadLine(fd, line)) {
        }
        close(fd);
        // The expected status is 128 plus the signal number: 143 for SIGTERM (15), 137 for SIGKILL
        // (9).
        EXPECT_EQ(Wait(pid), 128 + sig);
        EXPECT_EQ(ListDir(tmp.path("")), (std::vector<std::string>{"broken.wav", "long.lst"}))
            << "stopped by signal " << sig;
    }

    // A job that fails half-way through removes what it wrote, and leaves an older file alone.
    {
        std::ofstream l(lst, std::ios::binary | std::ios::app);
        // Appending the broken file makes the otherwise good list fail after its good files have
        // been processed.
        l << "\"" << bad << "\"\r\n";
    }
    // An older file at the target path; the failed job must leave its content as it was.
    std::ofstream(out) << "older output";
    Result r = Kandrum(Core(lst, out) + " -kdn( -exe flake.exe -level 0 )");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_TRUE(HasErrorLine(r, "broken.wav")) << r.output;
    std::ifstream older(out);
    std::string text;
    std::getline(older, text);
    EXPECT_EQ(text, "older output");
    // The directory must hold exactly broken.wav, long.lst and the older long.flac, so nothing
    // else the job wrote remains.
    EXPECT_EQ(ListDir(tmp.path("")).size(), 3u);
}

// Output names as long as the file system takes (255 bytes) are written whole, through unnamed
// files and through the temporary file beside the target alike, by both programs; the
// temporary names fit wherever the name does, and none stays behind.
TEST(Kandrum, NamesAsLongAsTheFileSystemTakesAreWritten)
{
    // 251 bytes plus a four-byte extension make 255.
    const std::string stem(251, 's');
    std::string accented;
    // Adds two-byte pairs while they still fit in 250 bytes: it stops at 250, so "x" gives 251 and
    // ".mp3" 255, with no character split.
    while (accented.size() + 2 <= 250)
        accented += "\xc3\xa9"; // e with an acute accent, two bytes
    accented += "x";
    for (const char *noTmpFile : {"0", "1"}) {
        // Both values of the variable are tried; the last argument 1 overwrites whatever the
        // previous round set.
        setenv("KANDRUM_NO_TMPFILE", noTmpFile, 1);
        struct Unset {
            // Clears the variable at the end of each round, also when an ASSERT returns from the
            // test early, so later tests do not inherit it.
            ~Unset() { unsetenv("KANDRUM_NO_TMPFILE"); }
        } unset;
        for (const std::string &name : {stem + ".wav", stem + ".mp3", accented + ".mp3", std::string(255, 'n')}) {
            SCOPED_TRACE(std::string("KANDRUM_NO_TMPFILE=") + noTmpFile + " " + name);
            ASSERT_EQ(name.size(), 255u);
            TempDir tmp;
            const std::string out = tmp.path(name);
            // Names ending in .mp3 get an MP3 encoder block; the others, including the 255 'n'
            // name without an extension, get none.
            const std::string encoder = name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0 ? " -lame( -b 64 )" : "";
            Result r = Kandrum(Core(Fixture("tone_stereo.ogg"), out) + encoder);
            ASSERT_EQ(r.exitCode, 0) << r.output;
            EXPECT_GT(Duration(out), 0.5);
            // Exactly the one output name must be left, so no temporary file may remain beside it.
            EXPECT_EQ(ListDir(tmp.path("")), std::vector<std::string>{name});
            // The 5.1 MP3 encoder writes through the same files.
            if (!encoder.empty()) {
                // Also a 255-byte name: 251 'a' plus ".mp3".
                const std::string audx = tmp.path(std::string(251, 'a') + ".mp3");
                Result a = toolrun::Run(AudX(), {"STRQ", Fixture("six.ac3"), audx});
                ASSERT_EQ(a.exitCode, 0) << a.output;
                EXPECT_EQ(Probe(audx)["codec_name"], "mp3");
                // The directory now holds both outputs and nothing more.
                EXPECT_EQ(ListDir(tmp.path("")).size(), 2u);
            }
        }
    }
}

TEST(TranscoderFolder, HoldsTheTranscoderAndEveryHelperFile)
{
    // A build-time macro; every helper must sit in this folder beside Kandrum.exe.
    const std::string dir = ZOLVANE_TRANSCODER_DIR;
    // access with X_OK returns 0 when the file exists and may be executed.
    EXPECT_EQ(access((dir + "/Kandrum.exe").c_str(), X_OK), 0);
    for (const char *f : {"ac3enc.dll", "azid.dll", "kdn.dll", "hip.dll", "lame_enc.dll", "libvorbis.dll",
                          "mp2enc.dll", "shibatch.dll", "soundtouch.dll", "vobinput.dll", "faac.exe",
                          "neroaacenc.exe", "enhaacplusenc.exe", "speexenc.exe", "aften.exe", "flake.exe",
                          "wa_aac.dll", "enc_aacplus.dll", "nscrt.dll", "Sample.eq"})
        EXPECT_TRUE(Exists(dir + "/" + f)) << f;
    EXPECT_EQ(access(AudX().c_str(), X_OK), 0);
}

TEST(Kandrum, EqualiserPresetShapesTheSound)
{
    TempDir tmp;
    const std::string in = Fixture("six.ac3");
    // The flat preset beside the transcoder, found by its bare name.
    ASSERT_EQ(Kandrum(Core(in, tmp.path("flat.wav")) + " -shibatch( -eq Sample.eq )").exitCode, 0);
    std::string loud = tmp.path("loud preset.eq");
    {
        std::ofstream p(loud);
        p << "# every band up by 6 dB\n";
        // Eighteen gains of 6 dB, the count the short-preset error line names.
        for (int i = 0; i < 18; ++i)
            p << "6 ";
        p << "\n";
    }
    ASSERT_EQ(Kandrum(Core(in, tmp.path("loud.wav")) + " -shibatch( -eq " + loud + " )").exitCode, 0);
    double flat = WavPeak(tmp.path("flat.wav")), louder = WavPeak(tmp.path("loud.wav"));
    ASSERT_GT(flat, 0.01);
    ASSERT_EQ(Kandrum(Core(in, tmp.path("plain.wav"))).exitCode, 0);
    // The flat preset must match a run with no equaliser to within 0.005 of peak.
    EXPECT_NEAR(flat, WavPeak(tmp.path("plain.wav")), 0.005) << "a flat preset leaves the sound as it is";
    // 6 dB is a factor of 10^(6/20), about 1.995, so the loud peak should be about twice the flat
    // one.
    EXPECT_NEAR(louder / flat, 2.0, 0.3);

    std::string shortPreset = tmp.path("short.eq");
    std::ofstream(shortPreset) << "1 2 3\n";
    Result r = Kandrum(Core(in, tmp.path("x.wav")) + " -shibatch( -eq " + shortPreset + " )");
    // Three gains instead of eighteen are refused with exit code 2 and no output file.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(HasErrorLine(r, "18 band gains")) << r.output;
    EXPECT_FALSE(Exists(tmp.path("x.wav")));
}

TEST(Kandrum, DialogueNormalisationFollowsTheAc3DialogueLevel)
{
    TempDir tmp;
    // Dialogue at -20 dBFS is brought to the -31 dBFS reference: 11 dB down.
    const std::string in = Fixture("dialnorm20.ac3");
    ASSERT_EQ(Kandrum(Core(in, tmp.path("plain.wav"))).exitCode, 0);
    ASSERT_EQ(Kandrum(Core(in, tmp.path("dnr.wav")) + " -azid( -n1 )").exitCode, 0);
    double plain = WavPeak(tmp.path("plain.wav"));
    ASSERT_GT(plain, 0.01);
    // 10^(-11/20) is about 0.282, the expected ratio of peaks with and without -n1, within 0.02.
    EXPECT_NEAR(WavPeak(tmp.path("dnr.wav")) / plain, std::pow(10.0, -11 / 20.0), 0.02);
    // At the reference level already (31): nothing changes.
    ASSERT_EQ(Kandrum(Core(Fixture("six.ac3"), tmp.path("ref.wav")) + " -azid( -n1 )").exitCode, 0);
    ASSERT_EQ(Kandrum(Core(Fixture("six.ac3"), tmp.path("ref0.wav"))).exitCode, 0);
    // six.ac3 already sits at the reference level, so -n1 must change the peak by no more than
    // 0.002.
    EXPECT_NEAR(WavPeak(tmp.path("ref.wav")), WavPeak(tmp.path("ref0.wav")), 0.002);
}
