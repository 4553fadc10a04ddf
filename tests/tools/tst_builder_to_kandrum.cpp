// What the main window's command-line builder composes, the transcoder (or, for 5.1 MP3,
// the Aud-X encoder) runs: every page and engine, and every processing option.
#include "JobOutputs.h"
#include "KDCmdlGrammar.h"
#include "KandrumGrammar.h"
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <unistd.h>
#include <functional>

using namespace toolrun;

namespace {

// One case of the page test: a label for failure messages, the page the builder is on, the output
// file name, and the changes made to the base snapshot before composing.
struct Job {
    const char *what;
    KDPage page;
    const char *outputName;
    std::function<void(KDCmdlSnapshot &)> set;
};

// A snapshot with a single selected row whose input is split at its last slash, e.g. "/f/six.ac3"
// gives the folder "/f/" (slash kept) and the name "six.ac3"; with no slash at all, npos + 1 wraps
// to 0, so the folder is empty and the whole path is the name. Output goes to the temporary
// folder, and the Aud-X folder is the encoder's path without its last slash.
KDCmdlSnapshot BaseSnapshot(const TempDir &tmp, const std::string &input, const char *outputName)
{
    KDCmdlSnapshot s;
    s.edKandrum = QString::fromStdString(Transcoder());
    s.rowCount = 1;
    s.hasSelectedRow = true;
    std::string folder = input.substr(0, input.rfind('/') + 1);
    s.selectedRow.InputPath = QString::fromStdString(folder);
    s.selectedRow.Filename = QString::fromStdString(input.substr(folder.size()));
    s.selectedRow.OutputPath = QString::fromStdString(tmp.path(""));
    s.selectedRow.OutputFilename = QString::fromLatin1(outputName);
    s.AudXFolder = QByteArray::fromStdString(AudX().substr(0, AudX().rfind('/')));
    return s;
}

// The builder's row command, split as the child-process runner splits it.
std::vector<std::string> Compose(const KDCmdlSnapshot &s)
{
    // A result other than a row command only fails this expectation; the row command is still
    // split and returned, so the caller goes on with whatever it holds.
    KDCmdlResult r = KDCmdlBuild(s);
    EXPECT_EQ(r.which, KDCmdlCase::Row);
    return kandrum::SplitCommandLine(r.rowCmd.toLocal8Bit().toStdString());
}

// The first word is the program and the rest its arguments; an empty command throws from at()
// instead of running anything.
Result RunComposed(const std::vector<std::string> &argv)
{
    return Run(argv.at(0), std::vector<std::string>(argv.begin() + 1, argv.end()));
}

}  // namespace

// Every job starts from the same base snapshot on the six-channel fixture, then its own changes
// are applied; the composed command must pass the transcoder's grammar, exit with 0, and leave
// probeable audio plus a log.
TEST(BuilderToKandrum, EveryPageAndEngineRuns)
{
    // Only the fields each lambda sets differ from the base snapshot; every other control keeps
    // its default value.
    const Job jobs[] = {
        {"AAC 3GPP", KDPage::AAC, "o.m4a", [](auto &s) { s.cbAACEncEngine = 0; s.chMonoEncodingRefEnc = true; }},
        {"AAC FAAC", KDPage::AAC, "o.aac", [](auto &s) { s.cbAACEncEngine = 1; }},
        {"AAC FAAC options", KDPage::AAC, "o.m4a", [](auto &s) {
             s.cbAACEncEngine = 1; s.rbFAACVBRMode = false; s.chFaacLowpass = true; s.chAACtoMP4 = true;
             s.chTNS = true; s.chFaacProfile = true; s.cbFaacProfile = "Main"; s.chMSCoding = false;
             s.chFaacShortBlocks = true; s.cbFaacShortBlocks = 0; }},
        {"AAC Nero", KDPage::AAC, "o.m4a", [](auto &s) { s.cbAACEncEngine = 2; s.chHint = true; s.TntComboBox1 = 2; }},
        {"AAC Nero CBR", KDPage::AAC, "o.m4a", [](auto &s) { s.cbAACEncEngine = 2; s.rbQuality = false; s.chCBR = true; }},
        {"AAC Winamp", KDPage::AAC, "o.aac", [](auto &s) { s.cbAACEncEngine = 3; s.rbMPEG2 = true; s.chCTPNS = true; }},
        {"AAC Winamp 5.1", KDPage::AAC, "o.aac", [](auto &s) {
             s.cbAACEncEngine = 3; s.rbAACOutputCh2 = false; s.rbAACOutputCh6 = true; s.cbCTFormat = 1;
             s.chOutputMode = false; s.chLFEtoLR = false; }},
        {"Vorbis quality", KDPage::Vorbis, "o.ogg", [](auto &) {}},
        {"Vorbis ABR 5.1", KDPage::Vorbis, "o.ogg", [](auto &s) {
             s.rbVORBISQuality = false; s.rbVORBISOutputCh6 = true; s.chOutputMode = false; s.chLFEtoLR = false; }},
        {"Vorbis CBR", KDPage::Vorbis, "o.ogg", [](auto &s) { s.rbVORBISQuality = false; s.rbVORBISCBRMode = true; }},
        {"AC3Enc 5.1 Intel", KDPage::AC3, "o.ac3", [](auto &s) {
             s.rbAC3Enc = true; s.rbAC3OutputCh6 = true; s.rbAC3Endians2 = true; s.chOutputMode = false; }},
        {"Aften quality", KDPage::AC3, "o.ac3", [](auto &s) { s.rbAftenBitrate = false; }},
        {"Aften bit rate", KDPage::AC3, "o.ac3", [](auto &) {}},
        {"TooLame", KDPage::MP2, "o.mp2", [](auto &) {}},
        {"MP2Enc VBR", KDPage::MP2, "o.mp2", [](auto &s) { s.rbMP2Enc = true; s.chMP2EncVBR = true; s.cbMP2EncMode = 0; }},
        {"LAME quality", KDPage::MP3, "o.mp3", [](auto &) {}},
        {"LAME CBR 230", KDPage::MP3, "o.mp3", [](auto &s) { s.rbMP3Bitrate = true; s.chMP3ABR = true; s.MP3TrackBar_Bitrate = 230; }},
        {"LAME extras", KDPage::MP3, "o.mp3", [](auto &s) {
             s.rbMP3Bitrate = true; s.chStreamsForceByte = true; s.chATHturndown = true; s.chMP3Mono = true;
             s.chStreamsErrorProtec = true; s.chFilterLowpass = true; s.edFilterLowpass = "16";
             s.chFilterSampleFreq = true; s.cbFilterSampleFreq = "32"; s.chATHignorePSY = true; s.chATHtype = true;
             s.SpEdtATHtype = "2"; s.chATHdifferent = true; s.cbVBRMode = "Fast"; }},
        {"Speex quality", KDPage::Speex, "o.spx", [](auto &) {}},
        {"Speex options", KDPage::Speex, "o.spx", [](auto &s) {
             s.rbSpeexQuality = false; s.chSpeexABR = true; s.chSpeexVBR = true; s.chSpeexEncComplex = true;
             s.chSpeexAGC = true; s.chSpeexFramesOgg = true; s.spEdFramesOgg = "3"; s.chSpeexDenoise = true; }},
        {"Flake 5.1", KDPage::Lossless, "o.flac", [](auto &s) { s.rbLossless6Ch = true; s.chOutputMode = false; }},
        {"WAV stereo", KDPage::WAV, "o.wav", [](auto &) {}},
        {"WAV 5.1", KDPage::WAV, "o.wav", [](auto &s) { s.rbWAVOutput2 = false; s.rbWAVOutput1 = true; s.chOutputMode = false; }},
        {"WAV six mono", KDPage::WAV, "o.wav", [](auto &s) { s.rbWAVOutput2 = false; s.rbWAVOutput3 = true; }},
        {"WAV six float", KDPage::WAV, "o.wav", [](auto &s) { s.rbWAVOutput2 = false; s.rbWAVOutput4 = true; }},
        {"AIFF 5.1 BE", KDPage::WAV, "o.aif", [](auto &s) { s.rbWAVOutput = false; s.rbAIFFOutput = true; s.rbWAVOutput2 = false; s.rbWAVOutput1 = true; }},
        {"AIFF 5.1 LE", KDPage::WAV, "o.aif", [](auto &s) { s.rbWAVOutput = false; s.rbAIFFOutput = true; }},
        {"AIFF 5.0", KDPage::WAV, "o.aif", [](auto &s) { s.rbWAVOutput = false; s.rbAIFFOutput = true; s.rbWAVOutput2 = false; s.rbWAVOutput3 = true; }},
        {"DD-WAV", KDPage::WAV, "o.wav", [](auto &s) { s.rbWAVOutput = false; s.rbDDWAVOutput = true; }},
    };
    // Each job gets a fresh temporary folder, so the files listed afterwards are that job's alone.
    for (const auto &j : jobs) {
        TempDir tmp;
        KDCmdlSnapshot s = BaseSnapshot(tmp, Fixture("six.ac3"), j.outputName);
        s.activePage = j.page;
        j.set(s);
        auto argv = Compose(s);
        // An ASSERT inside the loop ends the whole test, so the jobs after a failing one are not
        // run.
        ASSERT_GE(argv.size(), 2u) << j.what;
        EXPECT_EQ(argv[0], Transcoder()) << j.what;
        std::vector<std::string> args(argv.begin() + 1, argv.end());
        // The arguments are parsed before running, so a malformed option shows up as a grammar
        // error naming the job instead of only as a non-zero exit code.
        auto parsed = kandrum::ParseKandrumArguments(args);
        ASSERT_TRUE(parsed.ok) << j.what << ": " << parsed.error;
        Result r = RunComposed(argv);
        EXPECT_EQ(r.exitCode, 0) << j.what << "\n" << r.output;
        auto files = ListDir(tmp.path(""));
        EXPECT_FALSE(files.empty()) << j.what;
        // Only names ending in ".log" are skipped; names shorter than four characters are probed
        // too.
        for (const auto &f : files)
            if (f.size() < 4 || f.compare(f.size() - 4, 4, ".log") != 0)
                EXPECT_FALSE(Probe(tmp.path(f))["codec_name"].empty()) << j.what << ": " << f;
        EXPECT_TRUE(Exists(tmp.path("o.log"))) << j.what << ": the default options ask for a log";
    }
}

// A single MP3 job with every processing option ticked at once, so the options must compose and
// run together.
TEST(BuilderToKandrum, EveryProcessingOptionRuns)
{
    TempDir tmp;
    KDCmdlSnapshot s = BaseSnapshot(tmp, Fixture("six.ac3"), "o.mp3");
    s.activePage = KDPage::MP3;
    s.chAzidDC = true;
    s.cbAzidDC = "Heavy";
    s.chDNR = true;
    s.chRearChan = true;
    s.cbOutputMode = "dplii";
    s.chNormalize = true;
    s.edNormalize = "95";
    s.chManGain = true;
    s.edManGain = "-2db";
    s.chEqualizer = true;
    s.chOTADelay = true;
    s.edOTADelay = "120";
    s.chOTAMode = true;
    s.cbOTAMode = "PreGain";
    s.chAppendSilence = true;
    s.edAppendSilence = "300";
    s.chSoundTouchFRC = true;
    s.chPartialEncStart = true;
    s.edPartialEncStart = "0.1";
    s.chPartialEncEnd = true;
    s.edPartialEncEnd = "0.9";
    s.chSSRC = true;
    s.cbSSRC = "32000";
    s.chBoost = true;
    s.cbBoost = 2;
    // The chained assignments tick three boxes in one statement; their argument texts are set
    // separately below.
    s.chSoundTouchTempo = s.chSoundTouchPitch = s.chSoundTouchRate = true;
    s.chSoundTouchQuicker = s.chSoundTouchDisAntiAlias = true;
    s.SoundTouchFRCArg = " -r 25000 29970";
    s.SoundTouchTempoArg = " -tempo 10";
    s.SoundTouchPitchArg = " -pitch -1";
    s.SoundTouchRateArg = " -rate 5";
    s.SoundTouchQuickArg = " -quick";
    s.SoundTouchNaaArg = " -naa";
    s.chOutputLoga = true;
    s.chNoID3Tags = true;
    auto argv = Compose(s);
    Result r = RunComposed(argv);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The sample rate must match the "32000" chosen for SSRC, and the output must be stereo.
    auto p = Probe(tmp.path("o.mp3"));
    EXPECT_EQ(p["codec_name"], "mp3");
    EXPECT_EQ(p["sample_rate"], "32000");
    EXPECT_EQ(p["channels"], "2");
    // A 0.8 s split after the delay and the frame-rate change, then the tempo and rate changes
    // (0.69 s), and 0.3 s of silence at the end; the MP3 frames add a little.
    EXPECT_GT(Duration(tmp.path("o.mp3")), 0.95);
    // Both bounds leave room for the MP3 frames' padding on top of the length worked out in the
    // comment above.
    EXPECT_LT(Duration(tmp.path("o.mp3")), 1.1);

    // A plug-in cannot run here: the job fails and says which one.
    s.chExternalPlugDLLName = true;
    // The same snapshot gets the plug-in ticked on top of every other option, so nothing but the
    // plug-in changes; exit code 4 and an "Error " line naming echo.dll are expected.
    s.PluginNameArg = " -name /opt/fx/echo.dll";
    r = RunComposed(Compose(s));
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_NE(r.output.find("Error "), std::string::npos);
    EXPECT_NE(r.output.find("echo.dll"), std::string::npos);
}

// Unticking the stereo choice on the MP3 page sends the job to the Aud-X encoder instead of the
// transcoder: a command of exactly four words whose second is "STDQ".
TEST(BuilderToKandrum, FiveOneMp3RunsTheAudXEncoder)
{
    TempDir tmp;
    KDCmdlSnapshot s = BaseSnapshot(tmp, Fixture("six.ac3"), "o.mp3");
    s.activePage = KDPage::MP3;
    s.rbMP3Ch2 = false;
    s.SaveDialog1FileName = QString::fromStdString(tmp.path("o.mp3"));
    auto argv = Compose(s);
    ASSERT_EQ(argv.size(), 4u);
    EXPECT_EQ(argv[0], AudX());
    EXPECT_EQ(argv[1], "STDQ");
    Result r = RunComposed(argv);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The encoder's own progress output must reach 100 percent, and the probed bit rate must be
    // 128000.
    EXPECT_NE(r.output.find("progress: 100."), std::string::npos);
    EXPECT_EQ(Probe(tmp.path("o.mp3"))["bit_rate"], "128000");
}

// With tempo ticked the Aud-X command line ends with the tempo block, and the encoder
// applies it: the 5.1 MP3 job succeeds with the shorter length.
TEST(BuilderToKandrum, FiveOneMp3WithTempoRunsTheAudXEncoder)
{
    // A plain 5.1 run comes first, to measure the length the tempo run is compared with.
    TempDir tmp;
    KDCmdlSnapshot s = BaseSnapshot(tmp, Fixture("six.ac3"), "fast.mp3");
    s.activePage = KDPage::MP3;
    s.rbMP3Ch2 = false;
    s.SaveDialog1FileName = QString::fromStdString(tmp.path("fast.mp3"));
    Result plain = RunComposed(Compose(s));
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const double base = Duration(tmp.path("fast.mp3"));
    // The plain output is removed, and the removal asserted, so the tempo run's file cannot be
    // confused with the first one.
    ASSERT_EQ(std::remove(tmp.path("fast.mp3").c_str()), 0);

    s.chSoundTouchTempo = true;
    s.SoundTouchTempoArg = " -tempo 60";
    auto argv = Compose(s);
    // Tempo adds four words to the four of the plain command: "-soundtouch(", "-tempo", "60" and
    // ")".
    ASSERT_EQ(argv.size(), 8u);
    EXPECT_EQ(argv[0], AudX());
    EXPECT_EQ(std::vector<std::string>(argv.begin() + 4, argv.end()),
              (std::vector<std::string>{"-soundtouch(", "-tempo", "60", ")"}));
    Result r = RunComposed(argv);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("progress: 100."), std::string::npos);
    // The audio (1.024 s) is 1.6 times as fast; the frames' padding stays the same.
    EXPECT_NEAR(Duration(tmp.path("fast.mp3")), base - 1.024 + 1.024 / 1.6, 0.05);
}

// The ".part" file that the program takes away after a killed job is the one the transcoder
// writes, for a name of any length.
TEST(BuilderToKandrum, TheProgramKnowsTheTranscodersPartFile)
{
    // Four hundred copies of the same tone in one list file make the job run long enough to be
    // killed partway.
    TempDir tmp;
    const std::string lst = tmp.path("long.lst");
    {
        std::ofstream l(lst, std::ios::binary);
        for (int i = 0; i < 400; ++i)
            l << "\"" << Fixture("tone_stereo.ogg") << "\"\r\n";
    }
    // Set with overwrite for the whole test; the Unset guard removes it at scope exit, also when
    // an ASSERT returns early.
    setenv("KANDRUM_NO_TMPFILE", "1", 1);
    struct Unset {
        ~Unset() { unsetenv("KANDRUM_NO_TMPFILE"); }
    } unset;
    // A short name and one of 255 characters (251 'w' plus ".wav"), so the part-file name is
    // checked when it must fit a long output name.
    for (const std::string name : {std::string("short.wav"), std::string(251, 'w') + ".wav"}) {
        SCOPED_TRACE(name.size());
        KDCmdlSnapshot s = BaseSnapshot(tmp, lst, name.c_str());
        s.activePage = KDPage::WAV;
        s.rbWAVOutput = true;
        s.rbWAVOutput2 = true;
        const KDCmdlResult built = KDCmdlBuild(s);
        // The program's own idea of the part file for this command; exactly one is expected.
        const QStringList parts = PartFilesOfCommand(built.rowCmd.toLocal8Bit());
        ASSERT_EQ(parts.size(), 1);
        const std::vector<std::string> argv = kandrum::SplitCommandLine(built.rowCmd.toLocal8Bit().toStdString());
        int fd = -1;
        const pid_t pid = Start(argv.at(0), std::vector<std::string>(argv.begin() + 1, argv.end()), fd);
        std::string line;
        int progress = 0;
        // Reads until 20 lines starting with "[" have been seen, or until the output ends, so the
        // job is well under way before the part file is checked.
        while (progress < 20 && ReadLine(fd, line))
            progress += line.rfind("[", 0) == 0;
        EXPECT_TRUE(Exists(parts.first().toStdString())) << parts.first().toStdString();
        // A negative pid sends SIGTERM to the process group whose number is pid.
        kill(-pid, SIGTERM);
        // The output is read to its end before the descriptor is closed and the child is waited
        // for.
        while (ReadLine(fd, line)) {
        }
        close(fd);
        Wait(pid);
        // After the killed job, the part file the program named must be gone.
        EXPECT_FALSE(Exists(parts.first().toStdString()));
    }
}
