// The advanced dialog's rules without a window: key sets, the decibel ending, the normalisation
// value and the fragments built from the options.
#include "AdvancedRules.h"

#include <gtest/gtest.h>

#include <ostream>

// These overloads let gtest print QString and QByteArray values as quoted text, so a failed
// EXPECT_EQ shows readable strings.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// The Decibel set takes digits, '-' and lowercase 'd' and 'b' but not 'B' or 'D'. The Number set
// takes digits only. Both take one '.' at most: '.' into "-3db" passes, '.' into "-1.5db" does
// not. Backspace is taken even when the text already holds a point.
TEST(AdvancedKeys, EachSetTakesItsCharactersAndOnePoint)
{
    const struct {
        AdvancedKeySet set;
        char typed;
        const char *text;
        bool accepted;
    } cases[] = {
        {AdvancedKeySet::Decibel, '7', "", true},     {AdvancedKeySet::Decibel, '-', "3", true},
        {AdvancedKeySet::Decibel, 'b', "-3d", true},  {AdvancedKeySet::Decibel, 'd', "-3", true},
        {AdvancedKeySet::Decibel, 'B', "-3d", false}, {AdvancedKeySet::Decibel, 'D', "-3", false},
        {AdvancedKeySet::Decibel, 'x', "", false},    {AdvancedKeySet::Decibel, '.', "-3db", true},
        {AdvancedKeySet::Decibel, '.', "-1.5db", false}, {AdvancedKeySet::Decibel, ',', "", false},
        {AdvancedKeySet::Decibel, '\b', "-1.5db", true},
        {AdvancedKeySet::Number, '0', "", true},      {AdvancedKeySet::Number, '9', "12", true},
        {AdvancedKeySet::Number, '.', "12", true},    {AdvancedKeySet::Number, '.', "1.2", false},
        {AdvancedKeySet::Number, '-', "", false},     {AdvancedKeySet::Number, 'b', "", false},
        {AdvancedKeySet::Number, 'd', "", false},     {AdvancedKeySet::Number, ' ', "", false},
        {AdvancedKeySet::Number, '\b', "1.2", true},
    };
    // The streamed text names the typed key and the text it went into, so a failing row can be
    // found in the table.
    for (const auto &c : cases)
        EXPECT_EQ(AdvancedKeyAccepted(c.set, QLatin1Char(c.typed), QString::fromLatin1(c.text)), c.accepted)
            << "'" << c.typed << "' into \"" << c.text << "\"";
}

// Only a lowercase "db" at the very end counts as the ending. "-3dB", "-3DB" and "-3bd" get "db"
// appended, and so does "db7", whose "db" is not at the end; an empty text becomes "db".
TEST(AdvancedDecibel, AppendsTheEndingUnlessTheTextEndsInIt)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"7", "7db"},       {"", "db"},         {"d", "ddb"},     {"b", "bdb"},     {"db", "db"},
        {"-3db", "-3db"},   {"-3dB", "-3dBdb"}, {"-3DB", "-3DBdb"}, {"-3bd", "-3bddb"}, {"db7", "db7db"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecibelText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// The outcome depends on length alone: any three-character text becomes "100", whether "150",
// "1.5" or "999". Shorter texts, including the empty one, stay as they are. Four or more
// characters also stay but set TooLong, as "1000" and "99.5" show.
TEST(AdvancedNormalize, ThreeCharactersBecomeTheMaximumAndLongerTextsAreReported)
{
    const struct {
        const char *in, *out;
        bool tooLong;
    } cases[] = {
        {"150", "100", false}, {"1.5", "100", false}, {"999", "100", false}, {"100", "100", false},
        {"99", "99", false},   {"", "", false},       {"5", "5", false},     {"1000", "1000", true},
        {"99.5", "99.5", true},
    };
    for (const auto &c : cases) {
        const NormalizeOutcome outcome = NormalizeText(QString::fromLatin1(c.in));
        EXPECT_EQ(outcome.Text, QString::fromLatin1(c.out)) << c.in;
        EXPECT_EQ(outcome.TooLong, c.tooLong) << c.in;
    }
}

// The input's boxes default to unticked, so the texts set here must be ignored. The result is
// compared with a default AdvancedFragments, which needs that type's equality operator.
TEST(AdvancedFragments, AllEmptyWhileEveryBoxIsUnticked)
{
    AdvancedFragmentInput in;
    in.FRCFrom = QStringLiteral("25000");
    in.FRCTo = QStringLiteral("29970");
    in.TempoText = in.PitchText = in.RateText = QStringLiteral("10");
    in.PluginName = QStringLiteral("KD_FadeIn.dll");
    in.PluginFuncName = QStringLiteral("FadeInSlower");
    EXPECT_EQ(BuildAdvancedFragments(in), AdvancedFragments{});
}

TEST(AdvancedFragments, TickedBoxesGiveTheirSwitchesWithTheTextsAsTheyStand)
{
    AdvancedFragmentInput in;
    in.FRC = true;
    in.FRCFrom = QStringLiteral("23.976");
    in.FRCTo = QString(); // taken as it stands, even empty
    in.Tempo = true;
    in.TempoText = QStringLiteral("-95");
    in.Pitch = true;
    in.PitchText = QStringLiteral("60");
    in.Rate = true;
    in.RateText = QStringLiteral("9999"); // no range check
    in.Quicker = true;
    in.DisAntiAlias = true;
    in.PluginDLL = true;
    in.PluginName = QStringLiteral("/plug ins/\u00e9cho.dll");
    in.PluginFunc = true;
    in.PluginFuncName = QStringLiteral("Fade In");
    const AdvancedFragments f = BuildAdvancedFragments(in);
    // The expected fragment keeps a space after 23.976 although FRCTo is empty.
    EXPECT_EQ(f.FRC, QByteArray(" -r 23.976 "));
    EXPECT_EQ(f.Tempo, QByteArray(" -tempo -95"));
    EXPECT_EQ(f.Pitch, QByteArray(" -pitch 60"));
    EXPECT_EQ(f.Rate, QByteArray(" -rate 9999"));
    EXPECT_EQ(f.Quick, QByteArray(" -quick"));
    EXPECT_EQ(f.Naa, QByteArray(" -naa"));
    // The name is expected in UTF-8, with é as two bytes. The literal is split so that the hex
    // escape does not swallow the following 'c', which is itself a hex digit. Spaces in the path
    // stay unquoted.
    EXPECT_EQ(f.PluginName, QByteArray(" -name /plug ins/\xc3\xa9" "cho.dll"));
    EXPECT_EQ(f.PluginFunc, QByteArray(" -func Fade In"));
}

// A -func fragment appears only when both boxes are ticked. The DLL box alone gives just -name,
// and the function box alone gives nothing at all.
TEST(AdvancedFragments, PluginFunctionNeedsTheDllBox)
{
    const struct {
        bool dll, func;
        const char *name, *funcArg;
    } cases[] = {
        {true, true, " -name a.dll", " -func f"},
        {true, false, " -name a.dll", ""},
        {false, true, "", ""},
        {false, false, "", ""},
    };
    for (const auto &c : cases) {
        // A fresh input for each row, so no box ticked by an earlier row leaks into the next.
        AdvancedFragmentInput in;
        in.PluginDLL = c.dll;
        in.PluginFunc = c.func;
        in.PluginName = QStringLiteral("a.dll");
        in.PluginFuncName = QStringLiteral("f");
        const AdvancedFragments f = BuildAdvancedFragments(in);
        EXPECT_EQ(f.PluginName, QByteArray(c.name)) << c.dll << c.func;
        EXPECT_EQ(f.PluginFunc, QByteArray(c.funcArg)) << c.dll << c.func;
    }
}
