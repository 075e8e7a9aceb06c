/*
 * Checks the one-pole smoother, whose Tick moves the current value to current * c + target * (1 -
 * c). The tests set a target, tick a number of times and compare the exact double, since the audio
 * output depends on every bit. They also fix the started flag: without it the first tick jumps to
 * the target, with it each tick glides.
 */
#include "dsp/ParamSmoother.h"

#include <gtest/gtest.h>

#include <type_traits>

static_assert(std::has_virtual_destructor_v<ParamSmoother>, "owners delete it through a pointer");

namespace {

void TickTimes(ParamSmoother& s, int n) {
    for (int i = 0; i < n; ++i)
        s.Tick();
}

} // namespace

// The last rows tell the fixed step order apart from current + (target - current) * (1 - c).
TEST(ParamSmootherTest, GlideIsBitExact) {
    struct Step {
        double initial;
        double coefficient;
        double target;
        int ticks;
        double expected;
    };
    // In the first row the factor 1 - 0.999 is itself rounded, which gives the trailing 9. For -60
    // to -6 at 0.9, three ticks shrink the distance of 54 to 54 * 0.729 = 39.366, hence -45.366.
    const Step table[] = {
        {0.0, 0.999, 1.0, 1, 0.0010000000000000009},
        {0.0, 0.999, 1.0, 2, 0.0019990000000000016},
        {0.0, 0.999, 1.0, 1000, 0.6323045752290364},
        {0.0, 0.999, 1.0, 4603, 0.9900013284067294},
        {0.0, 0.999, 3.981071705534863, 500, 1.5670336453159122},
        {-60.0, 0.9, -6.0, 3, -45.36600000000001},
        {-60.0, 0.9, -6.0, 10, -24.828635765400012},
    };
    for (const Step& step : table) {
        SCOPED_TRACE(testing::Message()
                     << step.initial << " -> " << step.target << " x" << step.ticks);
        ParamSmoother s(step.initial, step.coefficient);
        s.SetTarget(step.target);
        TickTimes(s, step.ticks);
        EXPECT_EQ(s.GetCurrent(), step.expected);
    }
}

TEST(ParamSmootherTest, GainGlideSettlesJustBelowTarget) {
    ParamSmoother s(0.0, 0.999);
    s.SetTarget(1.0);
    TickTimes(s, 30400);
    // The glide stops about 5.5e-14 short, where a thousandth of the remaining distance is lost in
    // rounding. The further 10000 ticks prove that it stays there, the standstill on which a
    // block's constant-gain part relies.
    EXPECT_EQ(s.GetCurrent(), 0.9999999999999446);
    TickTimes(s, 10000);
    EXPECT_EQ(s.GetCurrent(), 0.9999999999999446);
}

TEST(ParamSmootherTest, ConstructorsSetInitialState) {
    ParamSmoother gain(0.0, 0.999);
    EXPECT_TRUE(gain.IsStarted());
    EXPECT_EQ(gain.GetCoefficient(), 0.999);
    EXPECT_EQ(gain.GetCurrent(), 0.0);
    EXPECT_EQ(gain.GetTarget(), 0.0);

    ParamSmoother meter(-60.0, 0.9);
    EXPECT_TRUE(meter.IsStarted());
    EXPECT_EQ(meter.GetCurrent(), -60.0);
    EXPECT_EQ(meter.GetTarget(), -60.0);

    // Without an initial value the smoother is not started, so the zeros are placeholders and not
    // a level to glide from.
    ParamSmoother plain;
    EXPECT_FALSE(plain.IsStarted());
    EXPECT_EQ(plain.GetCoefficient(), 0.9);
    EXPECT_EQ(plain.GetCurrent(), 0.0);
    EXPECT_EQ(plain.GetTarget(), 0.0);
}

TEST(ParamSmootherTest, SetTargetShowsOnlyAfterNextTick) {
    ParamSmoother s(2.0, 0.5);
    s.SetTarget(4.0);
    EXPECT_EQ(s.GetCurrent(), 2.0);
    EXPECT_EQ(s.GetTarget(), 4.0);
    EXPECT_TRUE(s.IsStarted());
    s.Tick();
    // Half of 2.0 plus half of 4.0.
    EXPECT_EQ(s.GetCurrent(), 3.0);
}

TEST(ParamSmootherTest, DefaultConstructedJumpsOnceThenGlides) {
    ParamSmoother s;
    s.SetTarget(5.0);
    s.Tick();
    // The first tick takes the whole target instead of a tenth of it, and sets the flag.
    EXPECT_EQ(s.GetCurrent(), 5.0);
    EXPECT_TRUE(s.IsStarted());

    s.SetTarget(15.0);
    s.Tick();
    // From now on it glides: 5 * 0.9 + 15 * 0.1 = 6.
    EXPECT_EQ(s.GetCurrent(), 6.0);
}

TEST(ParamSmootherTest, ResetLandsAtOnceAndKeepsCoefficientAndStartedFlag) {
    ParamSmoother meter(-20.0, 0.9);
    meter.SetTarget(0.0);
    meter.Tick();
    meter.Reset(-60.0);
    EXPECT_EQ(meter.GetCurrent(), -60.0);
    EXPECT_EQ(meter.GetTarget(), -60.0);
    EXPECT_EQ(meter.GetCoefficient(), 0.9);
    EXPECT_TRUE(meter.IsStarted());
    // Reset moved the target too; otherwise these ticks would drift back towards 0.0.
    TickTimes(meter, 100);
    EXPECT_EQ(meter.GetCurrent(), -60.0);

    ParamSmoother plain;
    plain.Reset(3.0);
    EXPECT_EQ(plain.GetCurrent(), 3.0);
    EXPECT_FALSE(plain.IsStarted());
    // Reset did not start the smoother, so the next tick still jumps, to 7.0 and not to 3.4.
    plain.SetTarget(7.0);
    plain.Tick();
    EXPECT_EQ(plain.GetCurrent(), 7.0);
}

TEST(ParamSmootherTest, CoefficientZeroLandsAndOneHolds) {
    struct Case {
        double coefficient;
        double afterFirst;
        double afterSecond;
    };
    // Coefficient 0 lands on each target exactly, and 1 never leaves the initial 0.25.
    const Case table[] = {
        {0.0, 0.7, -3.25},
        {1.0, 0.25, 0.25},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.coefficient);
        ParamSmoother s(0.25, 0.5);
        s.SetCoefficient(c.coefficient);
        EXPECT_EQ(s.GetCoefficient(), c.coefficient);
        EXPECT_EQ(s.GetCurrent(), 0.25);
        s.SetTarget(0.7);
        s.Tick();
        EXPECT_EQ(s.GetCurrent(), c.afterFirst);
        s.SetTarget(-3.25);
        s.Tick();
        EXPECT_EQ(s.GetCurrent(), c.afterSecond);
    }
}
