// The acquisition loop of the channel manager: every Timer1 tick lets the
// front ends read their streams, gives every active input one frame and,
// when all of them are complete, advances the sample clock and pushes the
// frames through the engine to the instruments. Both editions catch up after
// a late tick with several passes: the real-time edition while its front ends
// hold complete frames, the training edition while its simulated time is
// behind the clock (its front ends produce samples on demand, so one pass per
// tick would let the simulated time fall behind on a loaded machine).
//
// "Busy" (a tick runs) and "paused" (an instrument asked for a pause) are
// separate: a pause asked for inside a tick survives the end of the tick, and
// a resume never opens the door to a second tick inside a running one.
#include "daqmanager.h"

#include "Clock.h"
#include "Controls.h"
#include "Dirhelper.h"
#include "Logger.h"
#include "OutStreamer.h"
#include "ProcessInfo.h"
#include "SysUtils.h"
#include "VAZInput.h"

#include <cmath>

namespace {

// Process times count 100 ns units.
constexpr double kProcessTimeUnit = 1e-7;
constexpr double kLateTickSeconds = 5.0;

constexpr int kSourceMaster = 3;
constexpr int kLevelWarn = 1;

constexpr int kCmdThrottle = 115;
constexpr int kCmdCycleComplete = 407;

std::int64_t ReadCounter() {
    return GetClock().MonotonicMicroseconds();
}

std::uint64_t FileTimeValue(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

} // namespace

int TForm_DAQManager::LoopDisplayRate() const {
    const int rate = host_ ? host_->GetDisplayRate() : GetWriterDisplayRate();
    // A rate below 1 would stop the clock and divide by zero.
    return rate >= 1 ? rate : 1;
}

double TForm_DAQManager::LoopSecondsSince(std::int64_t counter) const {
    return static_cast<double>(ReadCounter() - counter) * counterPeriod_;
}

void TForm_DAQManager::StartLoopClock() {
    counterPeriod_ = kCounterPeriod;
    lastCounter_ = ReadCounter();
    lastKernelTime_ = 0;
    lastUserTime_ = 0;
    healthState_ = 0;
    if (Timer1)
        Timer1->SetInterval(static_cast<unsigned>(1000 / LoopDisplayRate()));
}

std::int64_t TForm_DAQManager::BeginLoopPass() {
    if (counterPeriod_ <= 0.0)
        counterPeriod_ = kCounterPeriod;
    const std::int64_t t0 = ReadCounter();
    FILETIME kernel{}, user{};
    GetProcessTimes(&kernel, &user);
    const std::uint64_t kernelTime = FileTimeValue(kernel);
    const std::uint64_t userTime = FileTimeValue(user);

    const double delay = static_cast<double>(t0 - lastCounter_) * counterPeriod_;
    if (delay > kLateTickSeconds) {
        const double k = static_cast<double>(kernelTime - lastKernelTime_) * kProcessTimeUnit;
        const double u = static_cast<double>(userTime - lastUserTime_) * kProcessTimeUnit;
        LogLine(kSourceMaster, kLevelWarn,
                "DAQ-Loop delay " + FloatToStr(delay) + " s" + " (kernel: " + FloatToStr(k) +
                    ", user: " + FloatToStr(u) + ")");
        LogFreeDiskSize(GetDefaultDataDir());
        LogProcessStatistics();
    }
    lastCounter_ = t0;
    lastKernelTime_ = kernelTime;
    lastUserTime_ = userTime;
    return t0;
}

void TForm_DAQManager::AcquireLoopFrames(int rate, bool& anyActive, bool& allReady) {
    for (VAZInput* input : inputList_)
        input->DistributeSynchronize();

    anyActive = false;
    allReady = true;
    for (VAZInput* input : inputList_) {
        if (!input->IsActive())
            continue;
        anyActive = true;
        input->AcquireData(sampleClock_);
        allReady = allReady && (input->IsReady() || !input->IsSynced());
    }
    if (!(anyActive && allReady))
        return;

    sampleClock_ += static_cast<std::int64_t>(std::floor(10000.0 / rate + 0.2));
    VAZInput::ProcessPass(inputList_);
}

bool TForm_DAQManager::ProcessLoopMessages() {
    // The destructor does not wait for a running tick, so the messages may
    // free the manager under it.
    const std::shared_ptr<bool> alive = loopLife_.alive;
    Application->ProcessMessages();
    return *alive;
}

void TForm_DAQManager::ShowLoopLoad(double load, int rate, int passes) {
    busySeconds_ = 0.0;
    loadScale_ = rate;
    if (!host_)
        return;
    host_->UpdateLoadMeter(load);
    if (passes >= 0)
        host_->UpdateFpsDisplay(passes);
    host_->CheckRawDataSpace();
}

void TForm_DAQManager::SetLoopThrottled(bool throttled) {
    throttled_ = throttled;
    if (host_)
        host_->SendToAllInstruments(kCmdThrottle, &throttled_);
}

void TForm_DAQManager::Timer1Timer(TObject* /*Sender*/) {
    if (loopBusy_ || loopPaused_) {
        // The simulated time makes no frames up for a pause.
        if (loopPaused_)
            trainingPaceSet_ = false;
        return;
    }
    if (IsTrainingEdition()) {
        RunTrainingTick();
        return;
    }
    if (IsReplayEdition()) {
        ReplayTick();
        return;
    }
    loopBusy_ = true;

    const int rate = LoopDisplayRate();
    int n = 0;
    bool allReady = true;
    std::int64_t t0 = 0;
    for (;;) {
        t0 = BeginLoopPass();
        CheckHealth();
        bool anyActive = false;
        AcquireLoopFrames(rate, anyActive, allReady);
        const bool complete = anyActive && allReady;

        if (throttleEnabled_) {
            if (n <= 1 && throttled_)
                SetLoopThrottled(false);
            else if (n >= 2 && !throttled_)
                SetLoopThrottled(true);
        }
        const bool clockNotStarted = anyActive && sampleClock_ == 0;
        if ((allReady || clockNotStarted) && host_)
            host_->SendToAllInstruments(kCmdCycleComplete, nullptr);
        if (complete || clockNotStarted) {
            // The writer only uses differences of the cycle times.
            const double cycleTime = static_cast<double>(t0) * counterPeriod_;
            if (GetOutStreamer()->WriteCycle(-1.0, cycleTime) != 0 && host_)
                host_->UpdateRawRecording();
        }
        if (!throttleEnabled_) {
            if (complete && !ProcessLoopMessages())
                return;
            busySeconds_ += LoopSecondsSince(t0);
            if (n > 0 || allReady)
                ShowLoopLoad(busySeconds_ * loadScale_, rate, -1);
        }
        if (!complete)
            break;
        ++n;
        if (Application->Terminated()) {
            GetOutStreamer()->Close();
            break;
        }
        if (rate < n)
            break;
    }

    if (throttleEnabled_) {
        if (n > 0 && !ProcessLoopMessages())
            return;
        busySeconds_ += LoopSecondsSince(t0);
        if (n > 0 || allReady) {
            double load = busySeconds_ * loadScale_;
            if (n > 1)
                load = load * (n - 1) / n;
            ShowLoopLoad(load, rate, n);
        }
    }

    // Rounded up a little while another window is active.
    const double h = Screen->ActiveForm() == this ? 0.0 : 0.5;
    const auto interval = static_cast<unsigned>(1000.0 / rate + h);
    if (Timer1 && Timer1->Interval() != interval)
        Timer1->SetInterval(interval);

    loopBusy_ = false;
}

// No health monitor, no raw-data writer, the throttled flag is only ever
// cleared and the timer interval is left as it is. One pass, and more while
// the simulated time is behind the clock (at most display rate + 1 passes, as
// the real-time edition): a late or slow timer never makes it drift.
void TForm_DAQManager::RunTrainingTick() {
    loopBusy_ = true;
    const int rate = LoopDisplayRate();
    for (int passes = 1;; ++passes) {
        const std::int64_t clockBefore = sampleClock_;
        const std::int64_t t0 = BeginLoopPass();
        bool anyActive = false, allReady = true;
        AcquireLoopFrames(rate, anyActive, allReady);
        const bool complete = anyActive && allReady;

        if (throttleEnabled_ && throttled_)
            SetLoopThrottled(false);
        if ((allReady || (anyActive && sampleClock_ == 0)) && host_)
            host_->SendToAllInstruments(kCmdCycleComplete, nullptr);
        if (!throttleEnabled_) {
            if (complete && !ProcessLoopMessages())
                return;
            busySeconds_ += LoopSecondsSince(t0);
            ShowLoopLoad(busySeconds_ * loadScale_, rate, -1);
        }
        if (!complete) {
            trainingPaceSet_ = false;
            break;
        }
        if (!trainingPaceSet_) {
            trainingPaceSet_ = true;
            trainingPaceCounter_ = t0;
            trainingPaceClock_ = clockBefore;
        }
        if (passes > rate || Application->Terminated())
            break;
        // A pass hands over the frame that starts at its time: the next one
        // is due once the clock has reached the simulated time.
        const double elapsed = LoopSecondsSince(trainingPaceCounter_);
        const auto due = trainingPaceClock_ + static_cast<std::int64_t>(std::floor(elapsed * 1e4 + 1e-6));
        if (sampleClock_ > due)
            break;
    }
    loopBusy_ = false;
}

int TForm_DAQManager::ApplyDisplayRate() {
    const int rate = LoopDisplayRate();
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input)
                input->SetFrameRate(rate);
    if (Timer1)
        Timer1->SetInterval(static_cast<unsigned>(1000 / rate));
    return 0;
}

void TForm_DAQManager::ApplyThrottle() {
    if (!host_)
        return;
    throttleEnabled_ = host_->IsThrottleChecked();
    if (!throttleEnabled_)
        SetLoopThrottled(false);
}

void TForm_DAQManager::SetLoopLock(bool locked) {
    loopPaused_ = locked;
}
