/*
 * Turns float samples into a 16-bit PCM image in memory and plays it on a worker thread until its
 * duration has passed or the thread is told to terminate. CreateWav fills the image and duration
 * before Start, and Execute then uses them without a lock. That works because CreateWav refuses a
 * thread that has started.
 */
#include "wave.h"

#include "Clock.h"
#include "Logger.h"
#include "Sound.h"
#include "Wavehelper.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>

namespace {

constexpr std::int64_t kPollMicroseconds = 50000;
constexpr int kSourceDevice = 0;
constexpr int kLevelInfo = 0;

// The 64-bit millisecond tick count; on this system it always exists.
std::uint64_t TickCount64() {
    return static_cast<std::uint64_t>(GetClock().MonotonicMicroseconds() / 1000);
}

void LogSoundNotice(const char* text) {
    MsgToLogger(kSourceDevice, kLevelInfo, UnicodeString(text));
}

} // namespace

PlayThreadT::PlayThreadT(bool createSuspended) : TThread(createSuspended) {
    SetFreeOnTerminate(true);
    AfterConstruction();
}

// Only reached from outside when free-on-terminate was switched off; the run
// uses the image, so it has to end first.
PlayThreadT::~PlayThreadT() {
    TerminateAndWait();
}

int PlayThreadT::CreateWav(float* samples, unsigned n, unsigned rate) {
    constexpr std::uint64_t riffMax = std::numeric_limits<std::uint32_t>::max();
    // Multiplied in 64 bits: 5000000 samples at rate 1 give 5000000000 ms, which the range check
    // below must see unwrapped.
    const std::uint64_t duration = rate ? std::uint64_t(n) * 1000 / rate : 0;
    if (!samples || n == 0 || rate == 0 || Started() || 2 * std::uint64_t(rate) > riffMax ||
        2 * std::uint64_t(n) + 36 > riffMax || duration > riffMax) {
        return -100;
    }
    std::vector<std::uint8_t> image;
    try {
        image.resize(WaveFormat::PCMHeaderSize + 2 * std::size_t(n));
    } catch (const std::bad_alloc&) {
        return -100;
    }
    WaveFormat::PutPCMHeader(image.data(), n, rate);
    const double peak = WaveFormat::Peak(samples, n);
    // A silent signal has peak 0; scale 0 avoids the division and yields zeros.
    const double scale = peak > 0.0 ? WaveFormat::PCMFullScale / peak : 0.0;
    WaveFormat::ScaleToPCM16(samples, n, scale, WaveFormat::FlagsRoundClip,
                             image.data() + WaveFormat::PCMHeaderSize);
    // The members change only here, so a failed call keeps the earlier image and duration.
    wave_ = std::move(image);
    duration_ = static_cast<std::uint32_t>(duration);
    return 0;
}

void PlayThreadT::PostTerminationNotice(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    OnTerminate = [hwnd, msg, wParam, lParam](TThread*) { PostMessage(hwnd, msg, wParam, lParam); };
}

void PlayThreadT::Execute() {
    if (wave_.empty() || Terminated()) {
        return;
    }
    // The notice (no sound device) is logged on this thread.
    SetSoundNoticeHook(&LogSoundNotice);
    // SND_ASYNC returns while the sound may still be reading wave_, so the image must stay until
    // the stop call below.
    sndPlaySound(wave_.data(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT);
    const std::uint64_t start = TickCount64();
    while (!Terminated()) {
        const auto elapsed = static_cast<std::uint32_t>(TickCount64() - start);
        if (elapsed >= duration_) {
            break;
        }
        GetClock().SleepMicroseconds(kPollMicroseconds);
    }
    sndPlaySound(nullptr, 0);
    // Swapping with a temporary releases the memory, which clear() need not do.
    std::vector<std::uint8_t>().swap(wave_);
}
