#include <vorlik/Display.h>

#include "platform/Clock.h"

namespace vorlik {

namespace {
StopwatchClock gClock = nullptr; // null: the platform's monotonic clock
}

void setStopwatchClock(StopwatchClock clock) {
    gClock = clock;
}

double stopwatchNow() {
    return gClock ? gClock() : platform::monotonicSeconds();
}

void Stopwatch::reset() {
    if (paused)
        resume();
    startTime = stopwatchNow();
    fresh = 0;
}

double Stopwatch::elapsed() {
    if (fresh == 1) {
        fresh = 0;
        return 0.0;
    }
    double t = stopwatchNow();
    if (!paused)
        return t - startTime;
    // Fold the pause so far into startTime, read, and pause again.
    resume();
    double r = t - startTime;
    pause();
    return r;
}

void Stopwatch::pause() {
    if (paused)
        return;
    pauseTime = stopwatchNow();
    paused = true;
}

void Stopwatch::resume() {
    if (!paused)
        return;
    startTime += stopwatchNow() - pauseTime;
    paused = false;
}

} // namespace vorlik
