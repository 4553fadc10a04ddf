// The builder's case choice, template, core block and processing blocks.

#include "CmdlineFixture.h"

#include <functional>
#include <vector>

namespace {

using Setup = std::function<void(KDCmdlSnapshot &)>;

// One row of the table-driven tests. The label goes to SCOPED_TRACE so a failing expectation names
// its case, the lambda changes a fresh snapshot, and the text is the exact output the builder must
// give.
struct Case {
    const char *what;
    // Runs after the starting snapshot is made, so it sets only the fields its case is about; an
    // empty lambda keeps the starting state as it is.
    Setup setup;
    const char *expected;
};

// Gives a snapshot with no rows and no selection. In this state the builder picks the EmptyList
// case and writes a template into CommandBase instead of a row command.
KDCmdlSnapshot emptyList()
{
    KDCmdlSnapshot s = quietJob(KDPage::MP3);
    // Both the row count and the selection flag are cleared, and selectedRow is reset too. The
    // expected templates show empty quotes for input and output, so nothing of the row that
    // quietJob filled in may reach them.
    s.rowCount = 0;
    s.hasSelectedRow = false;
    s.selectedRow = {};
    return s;
}

// Each case starts from emptyList, so the result is the template: the quoted program path, then a
// -core block with empty input and output. Only the log, ID3 and WAV output-mode switches join it.
// For example, chOutputLog with chOutputLoga gives -logfilea before -noid3, but chOutputLoga
// without chOutputLog adds nothing.
TEST(CmdlineTemplate, FormsByPageLogAndProgramPath)
{
    const std::vector<Case> cases = {
        {"defaults off", [](KDCmdlSnapshot &) {},
         R"("Kandrum.exe" -core( -input "" -output "" ))"},
        {"log", [](KDCmdlSnapshot &s) { s.chOutputLog = true; },
         R"("Kandrum.exe" -core( -input "" -output "" -logfile "" ))"},
        {"log appended, no ID3",
         [](KDCmdlSnapshot &s) { s.chOutputLog = s.chOutputLoga = s.chNoID3Tags = true; },
         R"("Kandrum.exe" -core( -input "" -output "" -logfilea "" -noid3 ))"},
        {"append without log is ignored",
         [](KDCmdlSnapshot &s) { s.chOutputLoga = s.chNoID3Tags = true; },
         R"("Kandrum.exe" -core( -input "" -output "" -noid3 ))"},
        {"transcoder path quoted as typed",
         [](KDCmdlSnapshot &s) { s.edKandrum = QStringLiteral("/opt/my tools/Kandrum.exe "); },
         R"("/opt/my tools/Kandrum.exe " -core( -input "" -output "" ))"},
        {"WAV stereo", [](KDCmdlSnapshot &s) { s.activePage = KDPage::WAV; },
         R"("Kandrum.exe" -core( -input "" -output "" -2ch ))"},
        {"WAV 5.1 with log",
         [](KDCmdlSnapshot &s) {
             // The stereo radio has to be cleared as well as radio 1 ticked. The "WAV stereo" case
             // shows that the starting snapshot already yields -2ch on this page.
             s.activePage = KDPage::WAV;
             s.rbWAVOutput2 = false;
             s.rbWAVOutput1 = true;
             s.chOutputLog = true;
         },
         R"("Kandrum.exe" -core( -input "" -output "" -6chwav -logfile "" ))"},
        {"decoder and other blocks never join the template",
         [](KDCmdlSnapshot &s) {
             // Decoder, boost, resampler and tempo are ticked, and a tempo fragment is set, only
             // to show that none of their blocks is written into the template.
             s.chAzidDC = s.chBoost = s.chSSRC = s.chSoundTouchTempo = true;
             s.SoundTouchTempoArg = " -tempo 5";
         },
         R"("Kandrum.exe" -core( -input "" -output "" ))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KDCmdlSnapshot s = emptyList();
        c.setup(s);
        const KDCmdlResult r = KDCmdlBuild(s);
        // EmptyList is expected whatever the options are, because rowCount is zero in every case.
        EXPECT_EQ(r.which, KDCmdlCase::EmptyList);
        EXPECT_EQ(r.CommandBase, QByteArray(c.expected));
        // In this case only CommandBase carries text; the row command stays empty.
        EXPECT_TRUE(r.rowCmd.isEmpty());
    }
}

// Checks how the WAV format, the AIFF format or neither, together with channel radio 1 to 4, map
// to OutputModeArg. For example, AIFF with radio 3 or 4 both give -5chaiff. With neither format
// ticked, any radio gives -ddwav.
TEST(CmdlineTemplate, OutputModeSwitchByFormatAndChannels)
{
    struct Mode {
        bool wav, aiff;
        int channel; // 1..4: which of rbWAVOutput1..4 is ticked
        const char *arg;
    };
    const std::vector<Mode> modes = {
        {true, false, 1, " -6chwav"},    {true, false, 2, " -2ch"},
        {true, false, 3, " -6ch"},       {true, false, 4, " -6chfloat"},
        {false, true, 1, " -6chaiff"},   {false, true, 2, " -6chliff"},
        {false, true, 3, " -5chaiff"},   {false, true, 4, " -5chaiff"},
        {false, false, 1, " -ddwav"},    {false, false, 4, " -ddwav"},
    };
    // Exactly one of the four channel radios is ticked each time, so no radio left on by quietJob
    // can decide the result.
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.arg);
        KDCmdlSnapshot s = quietJob(KDPage::WAV);
        s.rbWAVOutput = m.wav;
        s.rbAIFFOutput = m.aiff;
        s.rbDDWAVOutput = !m.wav && !m.aiff;
        s.rbWAVOutput1 = m.channel == 1;
        s.rbWAVOutput2 = m.channel == 2;
        s.rbWAVOutput3 = m.channel == 3;
        s.rbWAVOutput4 = m.channel == 4;
        const KDCmdlResult r = KDCmdlBuild(s);
        EXPECT_EQ(r.OutputModeArg, QByteArray(m.arg));
        // The output-mode switch goes inside the -core block, after the output argument and before
        // the block's closing parenthesis.
        EXPECT_EQ(r.rowCmd, QStringLiteral("\"Kandrum.exe\" -core( -input \"/music/song.ac3\" "
                                           "-output \"/out/song.mp3\" ")
                                + QLatin1String(m.arg) + QLatin1String(" )"));
    }
    // Any other page drops the switch.
    KDCmdlSnapshot s = quietJob(KDPage::AC3);
    // On the AC3 page the channel radios are ignored and OutputModeArg comes back empty.
    s.rbWAVOutput1 = true;
    EXPECT_TRUE(KDCmdlBuild(s).OutputModeArg.isEmpty());
}

// The log file goes in the output folder, named after the output with everything from its last dot
// replaced by .log. For example, "my.song.v2.mp3" gives "my.song.v2.log", "song" gives "song.log"
// and "mix.v2:final" gives "mix.log". chOutputLoga picks -logfilea, but only when chOutputLog is
// also set.
TEST(CmdlineCore, RowTailsNameTheLogAfterTheOutput)
{
    struct Tail {
        bool log, loga, noid3;
        const char *outputName;
        const char *tail;
    };
    const std::vector<Tail> tails = {
        {false, false, false, "song.mp3", R"(  ))"},
        {false, true, true, "song.mp3", R"(  -noid3 ))"},
        {true, false, false, "song.mp3", R"(  -logfile "/out/song.log" ))"},
        {true, false, true, "song.mp3", R"(  -logfile "/out/song.log" -noid3 ))"},
        {true, true, false, "song.mp3", R"(  -logfilea "/out/song.log" ))"},
        {true, true, true, "song.mp3", R"(  -logfilea "/out/song.log" -noid3 ))"},
        {true, false, false, "song", R"(  -logfile "/out/song.log" ))"},
        {true, false, false, "my.song.v2.mp3", R"(  -logfile "/out/my.song.v2.log" ))"},
        {true, false, false, "mix.v2:final", R"(  -logfile "/out/mix.log" ))"},
    };
    for (const Tail &t : tails) {
        SCOPED_TRACE(t.tail);
        KDCmdlSnapshot s = quietJob();
        s.chOutputLog = t.log;
        s.chOutputLoga = t.loga;
        s.chNoID3Tags = t.noid3;
        s.selectedRow.OutputFilename = QLatin1String(t.outputName);
        const KDCmdlResult r = KDCmdlBuild(s);
        EXPECT_EQ(r.which, KDCmdlCase::Row);
        // In the Row case, CommandBase holds only the quoted program path; the whole command is in
        // rowCmd.
        EXPECT_EQ(r.CommandBase, QByteArray("\"Kandrum.exe\""));
        EXPECT_EQ(r.rowCmd, QStringLiteral("\"Kandrum.exe\" -core( -input \"/music/song.ac3\" -output \"/out/")
                                + QLatin1String(t.outputName) + QLatin1Char('"')
                                + QLatin1String(t.tail));
    }
}

// With empty input and output folders, the core block holds the bare file names. On the AC3 page,
// the -kdn block with aften.exe follows the -boost block.
TEST(CmdlineCore, RowWithoutInputFolderGetsItsOwnCoreBlock)
{
    KDCmdlSnapshot s = quietJob(KDPage::AC3);
    s.selectedRow.InputPath.clear();
    s.selectedRow.OutputPath.clear();
    s.chBoost = true;
    const QString expected = QStringLiteral(
        R"("Kandrum.exe" -core( -input "song.ac3" -output "song.mp3"  ) -boost( /b=3 /l=0.95 ))"
        R"( -kdn( -exe aften.exe -b 384 ))");
    // The first result is kept so that the second build can be compared with it.
    const KDCmdlResult first = KDCmdlBuild(s);
    EXPECT_EQ(first.rowCmd, expected);
    // The builder never starts from the row's earlier command, so a rebuild is the same.
    EXPECT_EQ(KDCmdlBuild(s).rowCmd, first.rowCmd);
}

// Names outside ASCII are written unchanged: the input, the output and the log name derived from
// the output.
TEST(CmdlineCore, NonAsciiNamesSurviveTheCoreBlock)
{
    KDCmdlSnapshot s = quietJob();
    s.selectedRow.Filename = QStringLiteral("Straße Ünd Café.ac3");
    s.selectedRow.OutputFilename = QStringLiteral("Straße Ünd Café.mp3");
    s.chOutputLog = true;
    EXPECT_EQ(KDCmdlBuild(s).rowCmd,
              QStringLiteral(R"("Kandrum.exe" -core( -input "/music/Straße Ünd Café.ac3" )"
                             R"(-output "/out/Straße Ünd Café.mp3"  -logfile "/out/Straße Ünd Café.log" ))"));
}

TEST(CmdlineCore, QuotesInNamesCannotEndTheArgument)
{
    // Linux names may hold double quotes; they are escaped so the name stays one argument.
    KDCmdlSnapshot s = quietJob();
    s.selectedRow.Filename = QStringLiteral("say \"hi\".ac3");
    // The output folder ends in one backslash and the output name is empty, so the output argument
    // is the folder alone. The expected text shows that backslash doubled, so it cannot escape the
    // closing quote.
    s.selectedRow.OutputPath = QStringLiteral("/out\\");
    s.selectedRow.OutputFilename.clear();
    EXPECT_EQ(KDCmdlBuild(s).rowCmd,
              QStringLiteral(R"("Kandrum.exe" -core( -input "/music/say \"hi\".ac3" -output "/out\\"  ))"));

    // On the MP3 page with rbMP3Ch2 cleared, the builder writes an audx.exe command from
    // AudXFolder instead of a Kandrum one. The input's ".AC3" comes out as ".ac3", and its quote
    // is escaped in the same way.
    KDCmdlSnapshot a = quietJob(KDPage::MP3);
    a.rbMP3Ch2 = false;
    a.AudXFolder = "/opt/Aud-X";
    a.selectedRow.Filename = QStringLiteral("a\"b.AC3");
    EXPECT_EQ(KDCmdlBuild(a).rowCmd,
              QStringLiteral(R"("/opt/Aud-X/audx.exe" STDQ "/music/a\"b.ac3" "/out/song.mp3")"));
}

// Rows exist but none is selected, so the builder takes the NoSelection case. CommandBase is only
// the program, OutputModeArg is still worked out from the WAV page, and no row command is made.
// The viewer shows the template even though CmdLineEdited and RichEdit1 are set.
TEST(CmdlineCases, RowsWithoutSelectionChangeNothingAndViewerShowsTemplate)
{
    KDCmdlSnapshot s = quietJob(KDPage::WAV);
    s.rowCount = 3;
    s.hasSelectedRow = false;
    s.chOTAViewKDCL = true;
    s.CmdLineEdited = true;
    s.RichEdit1 = QStringLiteral("edited");
    const KDCmdlResult r = KDCmdlBuild(s);
    EXPECT_EQ(r.which, KDCmdlCase::NoSelection);
    EXPECT_EQ(r.CommandBase, QByteArray("\"Kandrum.exe\""));
    EXPECT_EQ(r.OutputModeArg, QByteArray(" -2ch"));
    EXPECT_TRUE(r.rowCmd.isEmpty());
    EXPECT_TRUE(r.viewerVisible);
    EXPECT_EQ(r.viewerText, QStringLiteral(R"("Kandrum.exe" -core( -input "" -output "" -2ch ))"));
}

// The viewer text follows whatever was built: the row command when a row is selected, the template
// for an empty list. Clearing chOTAViewKDCL hides the viewer.
TEST(CmdlineCases, ViewerShowsWhatWasBuiltOnlyWhileTicked)
{
    KDCmdlSnapshot s = quietJob();
    s.chOTAViewKDCL = true;
    KDCmdlResult r = KDCmdlBuild(s);
    EXPECT_TRUE(r.viewerVisible);
    EXPECT_EQ(r.viewerText, r.rowCmd);

    KDCmdlSnapshot e = emptyList();
    e.chOTAViewKDCL = true;
    r = KDCmdlBuild(e);
    EXPECT_EQ(r.viewerText, QStringLiteral(R"("Kandrum.exe" -core( -input "" -output "" ))"));

    s.chOTAViewKDCL = false;
    EXPECT_FALSE(KDCmdlBuild(s).viewerVisible);
}

// The -azid block writes its switches in one fixed order, whatever order the flags are set in.
// Normalise at 100 becomes --maximize; any other value becomes a fraction, so 95 gives "-g 0.95".
// The compression choice is lower-cased, so "Heavy" gives "-c heavy". With no switch ticked, no
// block is written.
TEST(CmdlineBlocks, DecoderSwitchesInFixedOrder)
{
    const std::vector<Case> cases = {
        {"all off", [](KDCmdlSnapshot &) {}, ""},
        {"dynamic compression alone, heavy",
         [](KDCmdlSnapshot &s) { s.chAzidDC = true; s.cbAzidDC = QStringLiteral("Heavy"); },
         " -azid( -c heavy )"},
        {"form defaults: LFE and output mode",
         [](KDCmdlSnapshot &s) { s.chLFEtoLR = s.chOutputMode = true; },
         " -azid( -s stereo -L -3db )"},
        {"normalise to 100 maximises",
         [](KDCmdlSnapshot &s) { s.chNormalize = true; },
         " -azid( --maximize )"},
        {"normalise to 95",
         [](KDCmdlSnapshot &s) { s.chNormalize = true; s.edNormalize = QStringLiteral("95"); },
         " -azid( -g 0.95 )"},
        {"every switch, normalisation before manual gain",
         [](KDCmdlSnapshot &s) {
             // The flags are set in a different order from the one the expected switches show, so
             // the test proves the order comes from the builder.
             s.chDNR = s.chOutputMode = s.chRearChan = s.chAzidDC = s.chLFEtoLR = true;
             s.chNormalize = s.chManGain = true;
             s.cbOutputMode = QStringLiteral("dplii");
             s.cbAzidDC = QStringLiteral("Inverse");
             s.edLFEtoLR = QStringLiteral("-6db");
             s.edNormalize = QStringLiteral("90");
             s.edManGain = QStringLiteral("3db");
         },
         " -azid( -n1 -s dplii -d 2/0 -f1 -c inverse -L -6db -g 0.90 -g 3db )"},
        {"empty texts leave the switch bare",
         [](KDCmdlSnapshot &s) { s.chManGain = true; s.edManGain.clear(); },
         " -azid( -g  )"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KDCmdlSnapshot s = quietJob();
        c.setup(s);
        // afterCore leaves only what follows the core block, so each expected text is just the
        // processing blocks.
        EXPECT_EQ(afterCore(KDCmdlBuild(s)), QLatin1String(c.expected));
    }
}

// The -ota block writes delay, gain mode, silence and frame rate, in that order. Untouched delay
// and silence edits give 0. The three modes map to -hybridgain, "-g max" and "-G 1". The
// frame-rate fragment goes here for inputs that do not end in .wav; for .wav inputs, in any case
// of the extension, it goes to -soundtouch.
TEST(CmdlineBlocks, GainBlockForms)
{
    const std::vector<Case> cases = {
        {"delay", [](KDCmdlSnapshot &s) { s.chOTADelay = true; s.edOTADelay = QStringLiteral("-66"); },
         " -ota( -d -66 )"},
        {"hybrid gain",
         [](KDCmdlSnapshot &s) { s.chOTAMode = true; s.cbOTAMode = QStringLiteral("HybridGain"); },
         " -ota( -hybridgain )"},
        {"pre-gain",
         [](KDCmdlSnapshot &s) { s.chOTAMode = true; s.cbOTAMode = QStringLiteral("PreGain"); },
         " -ota( -g max )"},
        {"post-gain",
         [](KDCmdlSnapshot &s) { s.chOTAMode = true; s.cbOTAMode = QStringLiteral("PostGain"); },
         " -ota( -G 1 )"},
        {"silence", [](KDCmdlSnapshot &s) { s.chAppendSilence = true; s.edAppendSilence = QStringLiteral("500"); },
         " -ota( -e 500 )"},
        {"delay, gain, silence and frame rate of a non-WAV input",
         [](KDCmdlSnapshot &s) {
             s.chOTADelay = s.chOTAMode = s.chAppendSilence = s.chSoundTouchFRC = true;
             s.cbOTAMode = QStringLiteral("PostGain");
             s.SoundTouchFRCArg = " -r 25000 29970";
         },
         " -ota( -d 0 -G 1 -e 0 -r 25000 29970 )"},
        {"frame rate alone of a non-WAV input still converts",
         [](KDCmdlSnapshot &s) { s.chSoundTouchFRC = true; s.SoundTouchFRCArg = " -r 25000 29970"; },
         " -ota( -r 25000 29970 )"},
        {"frame rate of a WAV input goes to the tempo block",
         [](KDCmdlSnapshot &s) {
             s.selectedRow.Filename = QStringLiteral("take.WAV");
             s.chOTADelay = s.chSoundTouchFRC = true;
             s.SoundTouchFRCArg = " -r 25000 29970";
         },
         " -ota( -d 0 ) -soundtouch( -r 25000 29970 )"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KDCmdlSnapshot s = quietJob();
        c.setup(s);
        const KDCmdlResult r = KDCmdlBuild(s);
        // The expected core is built from the case's own file name, because some cases change it
        // to a WAV input.
        const QString core = QStringLiteral("\"Kandrum.exe\" -core( -input \"/music/")
                             + s.selectedRow.Filename + QLatin1String("\" -output \"/out/song.mp3\"  )");
        EXPECT_EQ(r.rowCmd, core + QLatin1String(c.expected));
    }
}

TEST(CmdlineBlocks, WavTestReadsTheSelectedRowNotTheLastNamedJob)
{
    // The snapshot carries no name of another job: the WAV test can only look at the row.
    KDCmdlSnapshot s = quietJob();
    s.selectedRow.Filename = QStringLiteral("a.wav");
    s.chSoundTouchFRC = true;
    s.SoundTouchFRCArg = " -r 25000 29970";
    EXPECT_TRUE(KDCmdlBuild(s).rowCmd.endsWith(QLatin1String("  ) -soundtouch( -r 25000 29970 )")));
    // Only the last extension counts: "a.wav.ac3" is not a WAV input, so the frame rate moves to
    // -ota.
    s.selectedRow.Filename = QStringLiteral("a.wav.ac3");
    EXPECT_TRUE(KDCmdlBuild(s).rowCmd.endsWith(QLatin1String("  ) -ota( -r 25000 29970 )")));
}

// Covers the -split, -ssrc, -shibatch and -boost blocks. cbBoost items 0, 1 and 2 give three
// different switch sets. Item -1, or any item while chBoost is off, writes no block. The equalizer
// file name is written without quotes, even with a blank in it.
TEST(CmdlineBlocks, SplitResamplerEqualizerAndBoost)
{
    const std::vector<Case> cases = {
        {"start only", [](KDCmdlSnapshot &s) { s.chPartialEncStart = true; s.edPartialEncStart = QStringLiteral("12.5"); },
         " -split( -start 12.5 )"},
        {"end only at its default", [](KDCmdlSnapshot &s) { s.chPartialEncEnd = true; },
         " -split( -end 0 )"},
        {"start and end",
         [](KDCmdlSnapshot &s) {
             s.chPartialEncStart = s.chPartialEncEnd = true;
             s.edPartialEncStart = QStringLiteral("10");
             s.edPartialEncEnd = QStringLiteral("70");
         },
         " -split( -start 10 -end 70 )"},
        {"resampler", [](KDCmdlSnapshot &s) { s.chSSRC = true; s.cbSSRC = QStringLiteral("48000"); },
         " -ssrc( --rate 48000 )"},
        {"equalizer file with a blank, unquoted",
         [](KDCmdlSnapshot &s) { s.chEqualizer = true; s.edEqualizer = QStringLiteral("My Preset.eq"); },
         " -shibatch( -eq My Preset.eq )"},
        {"boost Vemo", [](KDCmdlSnapshot &s) { s.chBoost = true; s.cbBoost = 0; }, " -boost( /b=3 /l=0.95 )"},
        {"boost Wextone", [](KDCmdlSnapshot &s) { s.chBoost = true; s.cbBoost = 1; }, " -boost( /b2=4 /l=0.95 )"},
        {"boost Pinu", [](KDCmdlSnapshot &s) { s.chBoost = true; s.cbBoost = 2; }, " -boost( /b3=5 /l=0.95 )"},
        {"boost without an item", [](KDCmdlSnapshot &s) { s.chBoost = true; s.cbBoost = -1; }, ""},
        {"boost item while unticked", [](KDCmdlSnapshot &s) { s.cbBoost = 2; }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KDCmdlSnapshot s = quietJob();
        c.setup(s);
        EXPECT_EQ(afterCore(KDCmdlBuild(s)), QLatin1String(c.expected));
    }
}

// Once any tempo-family tick opens -soundtouch, all stored fragments are appended as they stand,
// in the order FRC, tempo, pitch, rate, quick, naa. In "all six", only FRC and quick are ticked,
// yet all six appear. Fragments with no tick open nothing.
TEST(CmdlineBlocks, TempoAndPluginTakeTheFragmentsAsTheyStand)
{
    const std::vector<Case> cases = {
        {"tempo", [](KDCmdlSnapshot &s) { s.chSoundTouchTempo = true; s.SoundTouchTempoArg = " -tempo 10"; },
         " -soundtouch( -tempo 10 )"},
        {"pitch ticked while the tempo fragment is empty",
         [](KDCmdlSnapshot &s) { s.chSoundTouchPitch = true; s.SoundTouchPitchArg = " -pitch -3"; },
         " -soundtouch( -pitch -3 )"},
        {"all six fragments in order",
         [](KDCmdlSnapshot &s) {
             s.selectedRow.Filename = QStringLiteral("x.wav");
             s.chSoundTouchFRC = s.chSoundTouchQuicker = true;
             s.SoundTouchFRCArg = " -r 1 2";
             s.SoundTouchTempoArg = " -tempo 3";
             s.SoundTouchPitchArg = " -pitch 4";
             s.SoundTouchRateArg = " -rate 5";
             s.SoundTouchQuickArg = " -quick";
             s.SoundTouchNaaArg = " -naa";
         },
         " -soundtouch( -r 1 2 -tempo 3 -pitch 4 -rate 5 -quick -naa )"},
        {"non-WAV frame rate and tempo carry -r twice",
         [](KDCmdlSnapshot &s) {
             // On a non-WAV input, the frame-rate fragment goes into -ota. Because tempo also
             // opens -soundtouch, the same fragment appears there too, giving -r twice.
             s.chSoundTouchFRC = s.chSoundTouchTempo = true;
             s.SoundTouchFRCArg = " -r 25000 29970";
             s.SoundTouchTempoArg = " -tempo 4";
         },
         " -ota( -r 25000 29970 ) -soundtouch( -r 25000 29970 -tempo 4 )"},
        {"fragments alone open nothing",
         [](KDCmdlSnapshot &s) { s.SoundTouchTempoArg = " -tempo 3"; s.PluginNameArg = " -name a.dll"; }, ""},
        {"plug-in name and function",
         [](KDCmdlSnapshot &s) {
             s.chExternalPlugDLLName = s.chExternalPlugFunc = true;
             s.PluginNameArg = " -name KD_FadeIn.dll";
             s.PluginFuncArg = " -func FadeInSlower";
         },
         " -plugin( -name KD_FadeIn.dll -func FadeInSlower )"},
        {"tempo before plug-in",
         [](KDCmdlSnapshot &s) {
             // The -plugin block always follows -soundtouch when both are present.
             s.chSoundTouchDisAntiAlias = s.chExternalPlugFunc = true;
             s.SoundTouchNaaArg = " -naa";
             s.PluginFuncArg = " -func F";
         },
         " -soundtouch( -naa ) -plugin( -func F )"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KDCmdlSnapshot s = quietJob();
        c.setup(s);
        const KDCmdlResult r = KDCmdlBuild(s);
        const QString core = QStringLiteral("\"Kandrum.exe\" -core( -input \"/music/")
                             + s.selectedRow.Filename + QLatin1String("\" -output \"/out/song.mp3\"  )");
        EXPECT_EQ(r.rowCmd, core + QLatin1String(c.expected));
    }
}

// With the same options on every page, only the encoder block moves. AAC puts -kdn right after
// -azid, Vorbis puts -ogg after -ota, and Lossless puts -kdn after -boost. On the WAV page no
// encoder block appears between the shared parts.
TEST(CmdlineBlocks, FixedOrderAroundTheEncoderBlocks)
{
    auto everything = [](KDPage page) {
        KDCmdlSnapshot s = quietJob(page);
        s.chDNR = s.chEqualizer = s.chOTADelay = s.chPartialEncEnd = s.chSSRC = s.chBoost = true;
        s.chSoundTouchTempo = s.chExternalPlugDLLName = true;
        s.SoundTouchTempoArg = " -tempo 2";
        s.PluginNameArg = " -name p.dll";
        return s;
    };
    const QString head = QStringLiteral(" -azid( -n1 )");
    const QString middle = QStringLiteral(" -shibatch( -eq Sample.eq ) -ota( -d 0 )");
    const QString rest = QStringLiteral(" -split( -end 0 ) -ssrc( --rate 44100 ) -boost( /b=3 /l=0.95 )");
    const QString tail = QStringLiteral(" -soundtouch( -tempo 2 ) -plugin( -name p.dll )");

    KDCmdlSnapshot aac = everything(KDPage::AAC);
    // cbAACEncEngine 0 selects the enhAacPlusEnc.exe form of the -kdn block.
    aac.cbAACEncEngine = 0;
    EXPECT_EQ(afterCore(KDCmdlBuild(aac)),
              head + " -kdn( -exe enhAacPlusEnc.exe -cbr 48 )" + middle + rest + tail);

    const KDCmdlSnapshot ogg = everything(KDPage::Vorbis);
    EXPECT_EQ(afterCore(KDCmdlBuild(ogg)), head + middle + " -ogg( -q 0.200 )" + rest + tail);

    const KDCmdlSnapshot flac = everything(KDPage::Lossless);
    EXPECT_EQ(afterCore(KDCmdlBuild(flac)),
              head + middle + rest + " -kdn( -exe flake.exe -level 5 )" + tail);

    const KDCmdlSnapshot wav = everything(KDPage::WAV);
    // Only the ending is compared for WAV, because the core block there also carries the WAV
    // output-mode switch.
    EXPECT_TRUE(KDCmdlBuild(wav).rowCmd.endsWith(head + middle + rest + tail));
}

// While CmdLineEdited is set, a selected row's command is the RichEdit1 text with its trailing CR
// LF removed. The viewer shows the same text.
TEST(CmdlineHandEdit, EditedTextReplacesTheRebuiltRowOnly)
{
    KDCmdlSnapshot s = quietJob(KDPage::MP3);
    s.CmdLineEdited = true;
    s.RichEdit1 = QStringLiteral("\"Kandrum.exe\" -core( -input \"a\" -output \"b\" ) -my( -switch )\r\n");
    s.chOTAViewKDCL = true;
    KDCmdlResult r = KDCmdlBuild(s);
    const QString edited = QStringLiteral("\"Kandrum.exe\" -core( -input \"a\" -output \"b\" ) -my( -switch )");
    EXPECT_EQ(r.rowCmd, edited);
    EXPECT_EQ(r.viewerText, edited);

    // Option changes no longer show while the flag is set.
    s.chBoost = s.chOTADelay = true;
    s.activePage = KDPage::AC3;
    // Even a page change and newly ticked blocks leave the edited row command as it is.
    EXPECT_EQ(KDCmdlBuild(s).rowCmd, edited);

    // The empty list's template is never replaced.
    KDCmdlSnapshot e = emptyList();
    e.CmdLineEdited = true;
    e.RichEdit1 = edited;
    r = KDCmdlBuild(e);
    // For an empty list, the edited text is ignored and CommandBase stays the plain template.
    EXPECT_EQ(r.CommandBase, QByteArray(R"("Kandrum.exe" -core( -input "" -output "" ))"));
}

} // namespace
