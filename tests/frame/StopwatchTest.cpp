// The stopwatch read through a settable clock: every moment is set by the
// test, so the readings are exact and nothing sleeps.
#include "TestSupport.h"

#include <vorlik/Display.h>

using namespace vorlik;
using namespace vorlik::test;

namespace {

// Fixture for the readings under a fake clock: a test moves time with clock.advance(), then
// compares elapsed() exactly.
class StopwatchTest : public ::testing::Test {
protected:
    // Declared before the stopwatch, so the fake is already in place when watch is constructed and
    // outlives it.
    FakeClock clock; // 1000.0 s; all values below are exact binary fractions
    Stopwatch watch;
};

// Counting starts at the first elapsed(), not at construction, so the 123.25 s before it are not
// measured.
TEST_F(StopwatchTest, FirstReadingOfAFreshStopwatchIsExactlyZero) {
    clock.advance(123.25);
    EXPECT_EQ(watch.elapsed(), 0.0);
    EXPECT_EQ(watch.fresh, 0);
    EXPECT_FALSE(watch.paused);
}

TEST_F(StopwatchTest, ResetBeforeTheFirstReadingMeasures) {
    watch.reset();
    EXPECT_EQ(watch.fresh, 0);
    clock.advance(2.5);
    EXPECT_EQ(watch.elapsed(), 2.5);
    clock.advance(0.25);
    EXPECT_EQ(watch.elapsed(), 2.75);
    watch.reset();
    EXPECT_EQ(watch.elapsed(), 0.0);
    clock.advance(1.0);
    EXPECT_EQ(watch.elapsed(), 1.0);
}

// reset() drops both the second counted and the pause itself, so no resume() is needed before time
// counts again.
TEST_F(StopwatchTest, ResetOnAPausedStopwatchRunsFromTheReset) {
    watch.reset();
    clock.advance(1.0);
    watch.pause();
    clock.advance(4.0);
    watch.reset();
    EXPECT_FALSE(watch.paused);
    EXPECT_EQ(watch.elapsed(), 0.0);
    clock.advance(3.0);
    EXPECT_EQ(watch.elapsed(), 3.0);
}

TEST_F(StopwatchTest, SecondPauseKeepsTheMomentOfTheFirst) {
    watch.reset();
    clock.advance(1.0);
    watch.pause();
    clock.advance(2.0);
    // The pauses fall at 1.0 and 3.0 s and the resume at 6.0; if this call moved the pause's
    // start, the reading would be 3.0 instead of 1.0.
    watch.pause();
    clock.advance(3.0);
    watch.resume();
    // Only the second before the first pause was counted.
    EXPECT_EQ(watch.elapsed(), 1.0);
    clock.advance(0.5);
    EXPECT_EQ(watch.elapsed(), 1.5);
}

TEST_F(StopwatchTest, ResumeOnARunningStopwatchChangesNothing) {
    watch.reset();
    clock.advance(2.0);
    watch.resume();
    EXPECT_FALSE(watch.paused);
    clock.advance(1.0);
    EXPECT_EQ(watch.elapsed(), 3.0);
}

TEST_F(StopwatchTest, ReadingsDuringOnePauseAreEqualAndKeepItPaused) {
    watch.reset();
    clock.advance(2.0);
    watch.pause();
    clock.advance(1.0);
    double first = watch.elapsed();
    EXPECT_TRUE(watch.paused);
    clock.advance(5.0);
    double second = watch.elapsed();
    EXPECT_TRUE(watch.paused);
    EXPECT_EQ(first, 2.0);
    EXPECT_EQ(second, 2.0);
    // The pause still ends where the readings say: counting goes on from 2.0.
    clock.advance(0.5);
    // Paused from 2.0 to 8.5 s: the reading at 9.5 leaves out those 6.5 and gives 3.0.
    watch.resume();
    clock.advance(1.0);
    EXPECT_EQ(watch.elapsed(), 3.0);
}

TEST_F(StopwatchTest, PauseOfDSecondsLowersTheReadingByD) {
    const double pauses[] = {0.0, 0.125, 1.5, 60.0};
    for (double d : pauses) {
        SCOPED_TRACE(d);
        // Both share one clock and reset at one moment, so only the pause can separate them: for d
        // = 1.5 they read 2.75 and 1.25.
        Stopwatch paused, running;
        paused.reset();
        running.reset();
        clock.advance(0.75);
        paused.pause();
        clock.advance(d);
        paused.resume();
        clock.advance(0.5);
        EXPECT_EQ(running.elapsed() - paused.elapsed(), d);
        EXPECT_EQ(paused.elapsed(), 1.25);
    }
}

TEST(StopwatchDefaultClock, NullRestoresAMonotonicClock) {
    {
        FakeClock frozen;
        ASSERT_EQ(stopwatchNow(), 1000.0);
    }
    setStopwatchClock(nullptr);
    const double start = stopwatchNow();
    double previous = start;
    // Stops at the first change; the bound lets a clock that stands still fail the check below
    // instead of looping forever.
    for (int i = 0; i < 1000000 && previous == start; ++i) {
        double now = stopwatchNow();
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_GT(previous, start); // it moves: not the fake's frozen moment
    Stopwatch watch;
    watch.reset();
    double last = 0.0;
    for (int i = 0; i < 1000; ++i) {
        double e = watch.elapsed();
        // Neighbouring readings may be equal, so only a step backwards, or a first reading below
        // zero, fails.
        ASSERT_GE(e, last);
        last = e;
    }
}

} // namespace
