// Plays a signal through the sound output on a worker thread.
//
// Create it suspended, give it one image with CreateWav, set OnTerminate if
// wanted, then Start. It ends when the sound's duration has passed, or within
// one 50 ms poll after Terminate, and then deletes itself (free on terminate).
#pragma once

#include "Thread.h"
#include "Windows.h"

#include <cstdint>
#include <vector>

class PlayThreadT : public TThread {
public:
    explicit PlayThreadT(bool createSuspended);
    ~PlayThreadT() override;

    // Builds the 16-bit PCM image of the samples, normalised to 32000, and
    // its duration. 0, or -100 for bad arguments or a thread already started.
    int CreateWav(float* samples, unsigned n, unsigned rate);

    // The image (empty when none, or after a played run) and its duration.
    const std::vector<std::uint8_t>& WaveImage() const { return wave_; }
    std::uint32_t Duration() const { return duration_; }

    // Hands the end of the run to the main thread: OnTerminate becomes a
    // PostMessage of msg (wParam, lParam) to hwnd, so the window handles it
    // in its message loop. Set before Start.
    void PostTerminationNotice(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    void Execute() override;

private:
    std::vector<std::uint8_t> wave_;
    std::uint32_t duration_ = 0; // milliseconds
};
