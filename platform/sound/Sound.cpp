/*
 * Plays WAVE images from memory in the background. sndPlaySound parses the image, stops the sound
 * before it and hands the samples to the installed output, else to the default ALSA device, else
 * to a silent sink. The ALSA output feeds the device from a thread of its own, which reads
 * straight from the caller's image, so that memory must stay valid while the sound plays. One
 * mutex orders the calls that start, stop or choose an output.
 */
#include "Sound.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

// Built byte by byte, so the address needs no alignment and the byte order of the host does not
// matter.
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// Finds the format and the samples of a RIFF WAVE image. The image carries
// its own length in the RIFF header; nothing beyond it is read.
bool ParseWaveImage(const std::uint8_t* p, SoundFormatT& format, const std::uint8_t*& data,
                    std::size_t& bytes) {
    if (std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        return false;
    }
    // The RIFF length leaves out its own 8 byte header: a stored 36 means an image of 44 bytes. In
    // 64 bits the sum cannot wrap.
    const std::uint64_t end = std::uint64_t(Le32(p + 4)) + 8;
    bool haveFormat = false;
    std::uint64_t pos = 12;
    while (pos + 8 <= end) {
        const std::uint8_t* chunk = p + pos;
        const std::uint64_t size = Le32(chunk + 4);
        if (pos + 8 + size > end) {
            return false;
        }
        // Offsets count from the chunk header of 8 bytes, so the tag at 8 is the first field of
        // the body, and the 16 bytes asked for reach to the end of bitsPerSample at 22.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const std::uint16_t tag = Le16(chunk + 8);
            format.channels = Le16(chunk + 10);
            format.rate = Le32(chunk + 12);
            format.bitsPerSample = Le16(chunk + 22);
            format.isFloat = tag == 3;
            const bool pcm16 = tag == 1 && format.bitsPerSample == 16;
            const bool float32 = tag == 3 && format.bitsPerSample == 32;
            if (!(pcm16 || float32) || format.channels == 0 || format.rate == 0) {
                return false;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            bytes = static_cast<std::size_t>(size);
            // Samples that come before a format cannot be interpreted, so such an image is
            // refused.
            return haveFormat;
        }
        // Chunks start at even offsets: a body of 5 bytes moves the position by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    return false;
}

// Reports success without a sound, so a machine with no device does not look like a failed call.
class NullSoundOutputT : public SoundOutputT {
public:
    bool Play(const SoundFormatT&, const std::uint8_t*, std::size_t) override { return true; }
    void Stop() override {}
};

void SilentAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// Owns the open device and at most one writer thread. Play and Stop do not lock against each
// other; the caller has to serialise them.
class AlsaSoundOutputT : public SoundOutputT {
public:
    explicit AlsaSoundOutputT(snd_pcm_t* pcm) : pcm_(pcm) {}
    ~AlsaSoundOutputT() override {
        // The writer uses pcm_ until it is joined, so the device may be closed only afterwards.
        Stop();
        snd_pcm_close(pcm_);
    }

    bool Play(const SoundFormatT& format, const std::uint8_t* data, std::size_t bytes) override {
        // The old writer has to be gone before the device is set up again; assigning to a thread
        // that is still joinable would also end the program.
        Stop();
        const snd_pcm_format_t pcmFormat =
            format.isFloat ? SND_PCM_FORMAT_FLOAT_LE : SND_PCM_FORMAT_S16_LE;
        // The last two arguments let ALSA resample if the device lacks this rate, and ask for a
        // latency of 200000 microseconds.
        if (snd_pcm_set_params(pcm_, pcmFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                               format.rate, 1, 200000) < 0) {
            return false;
        }
        // Stereo with 16 bits gives 2 * 16 / 8 = 4 bytes. The division below drops an incomplete
        // last frame.
        const std::size_t frameBytes = std::size_t(format.channels) * format.bitsPerSample / 8;
        // Stop() above left the flag set; a writer started before this reset could leave at once.
        stop_.store(false);
        writer_ = std::thread([this, data, frameBytes, frames = bytes / frameBytes] {
            Write(data, frameBytes, frames);
        });
        return true;
    }

    void Stop() override {
        stop_.store(true);
        if (writer_.joinable()) {
            writer_.join();
        }
    }

private:
    void Write(const std::uint8_t* data, std::size_t frameBytes, std::size_t frames) {
        std::size_t done = 0;
        while (!stop_.load() && done < frames) {
            // Small portions let the loop look at stop_ often: 1024 frames last about 23 ms at
            // 44100 Hz.
            const auto chunk =
                static_cast<snd_pcm_uframes_t>(std::min<std::size_t>(frames - done, 1024));
            const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data + done * frameBytes, chunk);
            if (n < 0) {
                // Recovers from an underrun or a suspend. done has not moved, so the same frames
                // are tried again.
                if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) {
                    break;
                }
                continue;
            }
            // The device may take fewer frames than offered; the next round goes on from there.
            done += static_cast<std::size_t>(n);
        }
        // Let the device play out what it holds, unless told to stop. This
        // is the device's real time, not the process clock.
        while (!stop_.load()) {
            snd_pcm_sframes_t delay = 0;
            if (snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Discards what is still queued, which makes a stop take effect at once.
        snd_pcm_drop(pcm_);
    }

    snd_pcm_t* pcm_;
    std::atomic<bool> stop_{false};
    std::thread writer_;
};

std::mutex gMutex; // guards the state below and every call into an output
SoundOutputT* gInstalled = nullptr;
// The output that played last, or null. It may point into gDevice, so it is cleared before gDevice
// is reset.
SoundOutputT* gCurrent = nullptr;
std::unique_ptr<SoundOutputT> gDevice;
NullSoundOutputT gNullOutput;
std::atomic<SoundNoticeHookT> gNoticeHook{nullptr};

// Call with gMutex held. Stopping comes first because it joins the writer before the output can be
// destroyed.
void StopCurrentLocked() {
    if (gCurrent) {
        gCurrent->Stop();
        gCurrent = nullptr;
    }
    gDevice.reset(); // frees the device for other programs
}

} // namespace

std::unique_ptr<SoundOutputT> OpenAlsaSoundOutput(const char* device) {
    static std::once_flag quiet;
    // The handler applies to the whole process, so it is set once, before the first open can
    // report an error.
    std::call_once(quiet, [] { snd_lib_error_set_handler(&SilentAlsaErrors); });
    snd_pcm_t* pcm = nullptr;
    if (!device || snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        return nullptr;
    }
    return std::make_unique<AlsaSoundOutputT>(pcm);
}

void SetSoundOutput(SoundOutputT* output) {
    std::lock_guard<std::mutex> lock(gMutex);
    // The pointer is not owned. It is used from the next sndPlaySound on; a sound already playing
    // stays on its output.
    gInstalled = output;
}

void SetSoundNoticeHook(SoundNoticeHookT hook) {
    gNoticeHook.store(hook);
}

BOOL sndPlaySound(const void* sound, UINT flags) {
    std::unique_lock<std::mutex> lock(gMutex);
    if (!sound) {
        StopCurrentLocked();
        return TRUE;
    }
    // Both flags are required: other sources and blocking play are refused.
    if ((flags & (SND_ASYNC | SND_MEMORY)) != (SND_ASYNC | SND_MEMORY)) {
        return FALSE;
    }
    SoundFormatT format;
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    if (!ParseWaveImage(static_cast<const std::uint8_t*>(sound), format, data, bytes)) {
        return FALSE;
    }
    // Done only after the image has parsed, so a malformed one leaves the current sound playing.
    StopCurrentLocked();
    SoundOutputT* output = gInstalled;
    bool noDevice = false;
    if (!output) {
        gDevice = OpenAlsaSoundOutput("default");
        if (gDevice) {
            output = gDevice.get();
        } else {
            noDevice = true;
            output = &gNullOutput;
        }
    }
    // gCurrent is still null here, so a failed start leaves nothing for a later stop to touch.
    if (!output->Play(format, data, bytes)) {
        gDevice.reset();
        return FALSE;
    }
    gCurrent = output;
    lock.unlock(); // the hook may log, and logging may do anything
    if (SoundNoticeHookT hook = gNoticeHook.load(); noDevice && hook) {
        hook("No sound device; the sound plays into a null sink");
    }
    return TRUE;
}
