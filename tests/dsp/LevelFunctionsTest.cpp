/*
 * Pins the level helpers to exact doubles and to their behaviour on empty, null and silent input.
 * The scalar functions share one table of calls and expected results, compared without tolerance,
 * so reordering an expression in a way that changes the last bit fails. The buffer functions have
 * tests of their own, which fill the outputs with marker values first to show what was written and
 * what was left alone.
 */
#include "dsp/LevelFunctions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

TEST(LevelFunctionsTest, ConstantsKeepTheirLiterals) {
    // The two factors are rounded, so their product is not quite 1. The same drift shows in the
    // "there and back" row, where 0.5 returns as 0.5000000000000068.
    EXPECT_EQ(AmpToDbFactor * DbToAmpFactor, 0.9999999999999802);
    EXPECT_EQ(SilenceThreshold, 1e-16);
    EXPECT_EQ(MinusInfinityDb, -1e16);
}

TEST(LevelFunctionsTest, ScalarResultsAreBitExact) {
    // The squares 9 and 16 average 12.5, whose root is the expected RMS of 3.5355.
    const double r34[] = {3.0, 4.0};
    // Alternating signs tell the two averages apart: the RMS is 1.0 while the mean is 0.0.
    const double alt[] = {1.0, -1.0, 1.0, -1.0};
    const double ramp[] = {1.0, 2.0, 3.0, 4.0};
    const double neg[] = {-3.0, -5.0};
    // Neither value exceeds MinusInfinityDb, so the maximum is the same as for an empty buffer.
    const double belowFloor[] = {-2e16, -1e16};
    const double zeros[] = {0.0, 0.0};
    const double halves[] = {0.5, 0.5};
    const double zero[] = {0.0};
    const double three[] = {3.0};
    // Against b32 the differences are 0.2 and 0; their mean of 0.1 leaves a similarity of 0.9. A
    // mean difference above 1, as between 0 and 3, gives 0.0 and not a negative result.
    const double a12[] = {0.1, 0.2};
    const double b32[] = {0.3, 0.2};
    const double inf = std::numeric_limits<double>::infinity();
    // Input below the silence threshold counts as MinusInfinityDb and is not clamped to the range,
    // so its position is about -1.67e14. Exactly 1e-16 is still converted: -320 dB gives (-320 +
    // 60) / 60, about -4.33.
    const double floorPosition = (MinusInfinityDb + 60.0) / 60.0;

    struct Case {
        const char* what;
        double got;
        double expected;
    };
    // The floor passed to AmpToDb replaces only zero and negative input, so 0.0001 gives -80
    // although the floor is -60. LinearToNormalizedDb interpolates the amplitude first: halfway
    // from 1 to 100 is 50.5, or 34.07 dB of 40, hence 0.8516. AverageAmpInDb averages the
    // decibels, which makes it a geometric mean: 0.25 and 1 give 0.5, and a silent side gives 0.
    const Case table[] = {
        {"AmpToDb 1", AmpToDb(1.0, -60.0), 0.0},
        {"AmpToDb 0.5", AmpToDb(0.5, -60.0), -6.020599913279624},
        {"AmpToDb 10", AmpToDb(10.0, -60.0), 20.0},
        {"AmpToDb 0", AmpToDb(0.0, -60.0), -60.0},
        {"AmpToDb negative", AmpToDb(-0.3, -60.0), -60.0},
        {"AmpToDb below floor", AmpToDb(0.0001, -60.0), -80.0},

        {"ComputeRms 3,4", ComputeRms(r34, 2), 3.5355339059327378},
        {"ComputeRms alternating", ComputeRms(alt, 4), 1.0},
        {"ComputeRms empty", ComputeRms(r34, 0), 0.0},
        {"ComputeRms negative n", ComputeRms(r34, -1), 0.0},
        {"ComputeMean ramp", ComputeMean(ramp, 4), 2.5},
        {"ComputeMean 1,-1", ComputeMean(alt, 2), 0.0},
        {"ComputeMean empty", ComputeMean(ramp, 0), 0.0},
        {"ComputeMax negatives", ComputeMax(neg, 2), -3.0},
        {"ComputeMax empty", ComputeMax(neg, 0), MinusInfinityDb},
        {"ComputeMax at or below start", ComputeMax(belowFloor, 2), MinusInfinityDb},

        {"LinearToNormalizedDb mid", LinearToNormalizedDb(0.5, 1.0, 100.0), 0.8516456890593306},
        {"LinearToNormalizedDb lo", LinearToNormalizedDb(0.0, 1.0, 100.0), 0.0},
        {"LinearToNormalizedDb hi", LinearToNormalizedDb(1.0, 1.0, 100.0), 1.0},
        {"LinearToNormalizedDb small", LinearToNormalizedDb(0.5, 0.001, 1.0), 0.8998013606051124},

        {"AmpToNormalizedDb 1", AmpToNormalizedDb(1.0, -60.0, 0.0), 1.0},
        {"AmpToNormalizedDb 0.001", AmpToNormalizedDb(0.001, -60.0, 0.0), 0.0},
        {"AmpToNormalizedDb 0.5", AmpToNormalizedDb(0.5, -60.0, 0.0), 0.8996566681120063},
        {"AmpToNormalizedDb under threshold", AmpToNormalizedDb(9.9e-17, -60.0, 0.0),
         floorPosition},
        {"AmpToNormalizedDb negative", AmpToNormalizedDb(-0.5, -60.0, 0.0), floorPosition},
        {"AmpToNormalizedDb at threshold", AmpToNormalizedDb(1e-16, -60.0, 0.0),
         -4.333333333333334},
        {"AmpToNormalizedDbUnclamped negative", AmpToNormalizedDbUnclamped(-0.5, -60.0, 0.0),
         0.8996566681120063},
        {"AmpToNormalizedDbUnclamped 0.001", AmpToNormalizedDbUnclamped(0.001, -60.0, 0.0), 0.0},
        {"AmpToNormalizedDbUnclamped 0", AmpToNormalizedDbUnclamped(0.0, -60.0, 0.0), -inf},

        {"NormalizedDbToAmp 1", NormalizedDbToAmp(1.0, -60.0, 0.0), 1.0},
        {"NormalizedDbToAmp 0", NormalizedDbToAmp(0.0, -60.0, 0.0), 0.001000000000000137},
        {"NormalizedDbToAmp 0.5", NormalizedDbToAmp(0.5, -60.0, 0.0), 0.031622776601685956},
        {"there and back", NormalizedDbToAmp(AmpToNormalizedDb(0.5, -60.0, 0.0), -60.0, 0.0),
         0.5000000000000068},
        {"DbToAmp 0", DbToAmp(0.0), 1.0},
        {"DbToAmp -60", DbToAmp(-60.0), 0.001000000000000137},
        {"DbToAmp +12", DbToAmp(12.0), 3.981071705534863},
        {"DbToAmp -12", DbToAmp(-12.0), 0.2511886431509649},

        {"AverageAmpInDb 0.25,1", AverageAmpInDb(0.25, 1.0, -60.0, 0.0), 0.5000000000000064},
        {"AverageAmpInDb 0.01,0.04", AverageAmpInDb(0.01, 0.04, -60.0, 0.0), 0.020000000000001555},
        {"AverageAmpInDb silent a", AverageAmpInDb(0.0, 1.0, -60.0, 0.0), 0.0},
        {"AverageAmpInDb silent b", AverageAmpInDb(1.0, 1e-17, -60.0, 0.0), 0.0},

        {"ComputeSimilarity half", ComputeSimilarity(zeros, halves, 2), 0.5},
        {"ComputeSimilarity far", ComputeSimilarity(zero, three, 1), 0.0},
        {"ComputeSimilarity equal", ComputeSimilarity(ramp, ramp, 4), 1.0},
        {"ComputeSimilarity close", ComputeSimilarity(a12, b32, 2), 0.9},
        {"ComputeSimilarity empty", ComputeSimilarity(zero, three, 0), 1.0},
    };
    for (const Case& c : table) {
        // Names the row in a failure message, as the whole table shares one comparison.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
}

// A magnitude of exactly 1e-16 still counts as silent; 2e-16 of either sign does not.
TEST(LevelFunctionsTest, IsSilentUsesStrictThreshold) {
    const double quiet[] = {0.0, 1e-16, -1e-16};
    const double loud[] = {0.0, 2e-16};
    const double negativeLoud[] = {-2e-16};
    EXPECT_TRUE(IsSilent(quiet, 3));
    EXPECT_FALSE(IsSilent(loud, 2));
    EXPECT_FALSE(IsSilent(negativeLoud, 1));
    // With a length of 1 the loud second sample lies outside the buffer and must not count.
    EXPECT_TRUE(IsSilent(loud, 1));
    // A null channel is silent whatever its length, so it must be tested before a sample is read.
    EXPECT_TRUE(IsSilent(nullptr, 4));
    EXPECT_TRUE(IsSilent(loud, 0));
    EXPECT_TRUE(IsSilent(loud, -2));
}

TEST(LevelFunctionsTest, MixToMonoAveragesOrCopiesPresentChannels) {
    const double left[] = {1.0, 3.0};
    const double right[] = {3.0, 5.0};
    const double seven[] = {7.0};

    // Five old entries show that the result is resized to the two frames as well as overwritten.
    std::vector<double> out(5, -1.0);
    MixToMono(&out, left, right, 2);
    EXPECT_EQ(out, (std::vector<double>{2.0, 4.0}));

    // A lone channel is copied at full level: 7.0, not the 3.5 that averaging with silence would
    // give.
    MixToMono(&out, nullptr, seven, 1);
    EXPECT_EQ(out, (std::vector<double>{7.0}));

    MixToMono(&out, right, nullptr, 2);
    EXPECT_EQ(out, (std::vector<double>{3.0, 5.0}));

    // With no channel at all the vector is not even resized, so it keeps the two values of the
    // call before.
    MixToMono(&out, nullptr, nullptr, 1);
    EXPECT_EQ(out, (std::vector<double>{3.0, 5.0}));

    // Zero frames with channels present does resize, to nothing.
    MixToMono(&out, left, right, 0);
    EXPECT_TRUE(out.empty());
}

TEST(LevelFunctionsTest, CopyStereoSkipsOnlyNullChannels) {
    double a[] = {1.0, 2.0, 3.0};
    double b[] = {4.0, 5.0, 6.0};
    double x[] = {0.0, 0.0, 0.0};
    // The nines mark samples that no call has written.
    double y[] = {9.0, 9.0, 9.0};

    double* in[] = {a, nullptr};
    double* out[] = {x, y};
    CopyStereo(in, out, 3);
    EXPECT_EQ(std::vector<double>(x, x + 3), std::vector<double>(a, a + 3));
    // A null input leaves its output as it was; the output is not cleared.
    EXPECT_EQ(std::vector<double>(y, y + 3), std::vector<double>(3, 9.0));

    double* in2[] = {a, b};
    double* out2[] = {nullptr, y};
    CopyStereo(in2, out2, 2);
    // Only two frames are copied, so the third keeps its nine.
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{4.0, 5.0, 9.0}));

    double c[] = {8.0};
    double* in3[] = {a, b};
    double* out3[] = {c, y};
    CopyStereo(in3, out3, 0);
    EXPECT_EQ(c[0], 8.0);
    EXPECT_EQ(y[2], 9.0);
}
