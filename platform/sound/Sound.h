// The system's simple sound call: plays a WAVE image held in memory.
//
// Sound goes to the ALSA default device when one can be opened; without a
// device it goes to a null sink, and the notice hook (if installed) hears one
// line about it per sound started. One sound plays at a time; starting
// another or passing no image stops the current one.
#pragma once

#include "Windows.h"

#include <cstddef>
#include <cstdint>
#include <memory>

constexpr UINT SND_SYNC = 0x0000;
constexpr UINT SND_ASYNC = 0x0001;
constexpr UINT SND_NODEFAULT = 0x0002;
constexpr UINT SND_MEMORY = 0x0004;

// sound null: stops the current sound, TRUE. Otherwise only the asynchronous
// memory form (SND_ASYNC | SND_MEMORY) is supported: sound points at a RIFF
// WAVE image of 16-bit PCM or 32-bit float samples that must stay valid
// until the sound is stopped. FALSE for other forms or an image that cannot
// be played.
BOOL sndPlaySound(const void* sound, UINT flags);

struct SoundFormatT {
    unsigned channels = 1;
    unsigned rate = 0;
    unsigned bitsPerSample = 16;
    bool isFloat = false;
};

// Where sound goes. Play starts and returns; Stop returns once the samples
// are no longer touched.
class SoundOutputT {
public:
    virtual ~SoundOutputT() = default;
    virtual bool Play(const SoundFormatT& format, const std::uint8_t* data, std::size_t bytes) = 0;
    virtual void Stop() = 0;
};

// The ALSA device of that name (the default device is "default"); null when
// it cannot be opened.
std::unique_ptr<SoundOutputT> OpenAlsaSoundOutput(const char* device);

// Installs an output in place of the device (not owned; null restores the
// device). Change it only while no sound plays.
void SetSoundOutput(SoundOutputT* output);

// Receives a one-line notice when no device exists and sound goes nowhere.
using SoundNoticeHookT = void (*)(const char* text);
void SetSoundNoticeHook(SoundNoticeHookT hook);
