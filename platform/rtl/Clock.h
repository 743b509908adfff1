// The one clock behind Now, GetTickCount, Sleep and the window timers: real
// in programs, advanced by hand in tests so nothing sleeps.
#pragma once

#include <cstdint>

class ClockT {
public:
    virtual ~ClockT() = default;
    // Monotonic time, for tick counts and timers.
    virtual std::int64_t MonotonicMicroseconds() const = 0;
    // Wall-clock time as microseconds since 1970-01-01 UTC.
    virtual std::int64_t UnixMicroseconds() const = 0;
    // Real clock: sleeps. Manual clock: advances by the time asked for.
    virtual void SleepMicroseconds(std::int64_t us) = 0;
};

class RealClockT : public ClockT {
public:
    std::int64_t MonotonicMicroseconds() const override;
    std::int64_t UnixMicroseconds() const override;
    void SleepMicroseconds(std::int64_t us) override;
};

class ManualClockT : public ClockT {
public:
    explicit ManualClockT(std::int64_t unixMicroseconds = 1767225600000000LL /* 2026-01-01 UTC */)
        : unix_(unixMicroseconds) {}
    std::int64_t MonotonicMicroseconds() const override { return mono_; }
    std::int64_t UnixMicroseconds() const override { return unix_; }
    void SleepMicroseconds(std::int64_t us) override { Advance(us); }

    void Advance(std::int64_t us) {
        if (us > 0) {
            mono_ += us;
            unix_ += us;
        }
    }
    void AdvanceMs(std::int64_t ms) { Advance(ms * 1000); }
    // Moves the wall clock only, as a user setting the system time would.
    void SetUnixMicroseconds(std::int64_t us) { unix_ = us; }

private:
    std::int64_t mono_ = 0;
    std::int64_t unix_;
};

// The process clock; a real one unless a test installed its own.
ClockT& GetClock();
// Installs a clock (not owned); nullptr restores the real one.
void SetClock(ClockT* clock);

// Installs a manual clock for the lifetime of a test scope.
class ScopedManualClock {
public:
    explicit ScopedManualClock(std::int64_t unixMicroseconds = 1767225600000000LL)
        : clock_(unixMicroseconds) {
        SetClock(&clock_);
    }
    ~ScopedManualClock() { SetClock(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;
    ManualClockT& operator*() { return clock_; }
    ManualClockT* operator->() { return &clock_; }

private:
    ManualClockT clock_;
};
