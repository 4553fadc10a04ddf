// The decoder block's dynamic-range compression: one gain for every channel at each moment,
// whatever the channels' levels, along curves that compress more and more (light, normal,
// heavy) or expand (inverse).
#include "Processing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kandrum;

TEST(Compander, EveryChannelGetsTheSameGainAtEachMoment)
{
    for (const char *mode : {"light", "normal", "heavy", "inverse"}) {
        SCOPED_TRACE(mode);
        const int rate = 48000, n = rate;
        // Three channels at levels 0, -20 and -40 dB, with a loud and a quiet half.
        std::vector<std::vector<float>> in(3, std::vector<float>(n));
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < n; ++i)
                in[c][i] = float(std::pow(10.0, (-20.0 * c + (i < n / 2 ? 0 : -30)) / 20) *
                                 std::sin(2 * M_PI * (300 + 200 * c) * i / rate));
        auto out = in;
        // Frame by frame, as the transcoder hands them over.
        LinkedCompander compander(CompressionCurveNamed(mode), rate);
        for (int at = 0; at < n; at += 1024) {
            float *planes[3] = {out[0].data() + at, out[1].data() + at, out[2].data() + at};
            compander.Process(planes, 3, std::min(1024, n - at));
        }
        int compared = 0;
        for (int i = 0; i < n; ++i) {
            if (std::fabs(in[2][i]) < 1e-4f)
                continue;
            const double gain = out[0][i] / double(in[0][i]);
            EXPECT_NEAR(out[1][i] / double(in[1][i]), gain, 1e-4 * gain) << i;
            EXPECT_NEAR(out[2][i] / double(in[2][i]), gain, 1e-4 * gain) << i;
            ++compared;
        }
        EXPECT_GT(compared, n / 2);
    }
}

TEST(Compander, CurvesKeepTheirOrderOfStrength)
{
    const LinkedCompander light(CompressionCurveNamed("light"), 48000);
    const LinkedCompander normal(CompressionCurveNamed("normal"), 48000);
    const LinkedCompander heavy(CompressionCurveNamed("heavy"), 48000);
    const LinkedCompander inverse(CompressionCurveNamed("inverse"), 48000);
    // What each takes off a loud level and adds to a quiet one: more and more from light to heavy.
    const auto range = [](const LinkedCompander &c) { return 40.0 + c.GainDb(0) - c.GainDb(-40); };
    EXPECT_LT(range(light), 40.0);
    EXPECT_LT(range(normal), range(light));
    EXPECT_LT(range(heavy), range(normal));
    EXPECT_GT(range(inverse), 40.0);
    EXPECT_LT(heavy.GainDb(0), normal.GainDb(0));
    EXPECT_LT(normal.GainDb(0), light.GainDb(0));
    EXPECT_LT(light.GainDb(0), 0.0);
    // Beyond the curve's ends, the gain of its nearest point.
    EXPECT_DOUBLE_EQ(heavy.GainDb(6), heavy.GainDb(0));
    EXPECT_DOUBLE_EQ(inverse.GainDb(-120), -10.0);
    EXPECT_TRUE(CompressionCurveNamed("loud").empty());
}
