/*
 * Reads real time from std::chrono and keeps one process-wide atomic pointer that decides which
 * clock GetClock hands out, so SetClock can swap it while the program runs.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
RealClockT gRealClock;
std::atomic<ClockT*> gClock{&gRealClock};
} // namespace

std::int64_t RealClockT::MonotonicMicroseconds() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t RealClockT::UnixMicroseconds() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

void RealClockT::SleepMicroseconds(std::int64_t us) {
    if (us > 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(us));
    }
}

// Dereferenced without a check, because SetClock stores the real clock for null.
ClockT& GetClock() { return *gClock.load(); }

void SetClock(ClockT* clock) { gClock.store(clock ? clock : &gRealClock); }
