/*
 * Checks sndPlaySound and the ALSA output, both working through the SoundOutputT interface. A
 * Recorder set as the current output captures what would be played, while PcmImage builds the WAV
 * images handed in. A refused image must not reach Play at all, which the play counter shows.
 */
#include "Sound.h"
#include "Wavehelper.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Registers itself for its own lifetime, so a test needs just a local variable.
class Recorder : public SoundOutputT {
public:
    Recorder() { SetSoundOutput(this); }
    ~Recorder() override { SetSoundOutput(nullptr); }
    bool Play(const SoundFormatT& f, const std::uint8_t* d, std::size_t n) override {
        format = f;
        data = d;
        bytes = n;
        ++plays;
        playing = true;
        return true;
    }
    void Stop() override { playing = false; }
    SoundFormatT format;
    const std::uint8_t* data = nullptr;
    std::size_t bytes = 0;
    int plays = 0;
    bool playing = false;
};

std::vector<std::uint8_t> PcmImage(std::uint32_t samples, std::uint32_t rate) {
    std::vector<std::uint8_t> image(WaveFormat::PCMHeaderSize + 2 * samples, 0);
    WaveFormat::PutPCMHeader(image.data(), samples, rate);
    return image;
}

} // namespace

TEST(Sound, PlaysAsynchronousMemoryImagesOneAtATime) {
    Recorder out;
    const auto a = PcmImage(100, 8000), b = PcmImage(10, 44100);
    ASSERT_EQ(sndPlaySound(a.data(), SND_ASYNC | SND_MEMORY | SND_NODEFAULT), TRUE);
    EXPECT_EQ(out.format.rate, 8000u);
    EXPECT_EQ(out.format.channels, 1u);
    EXPECT_EQ(out.format.bitsPerSample, 16u);
    EXPECT_FALSE(out.format.isFloat);
    // The samples are played straight from the caller's image, right after its 44-byte header, so
    // the image must outlive the playing. 100 samples of 2 bytes make the 200 below.
    EXPECT_EQ(out.data, a.data() + 44);
    EXPECT_EQ(out.bytes, 200u);
    ASSERT_EQ(sndPlaySound(b.data(), SND_ASYNC | SND_MEMORY), TRUE);
    EXPECT_EQ(out.plays, 2);
    EXPECT_EQ(out.format.rate, 44100u);
    EXPECT_EQ(sndPlaySound(nullptr, 0), TRUE);
    EXPECT_FALSE(out.playing);
}

TEST(Sound, RefusesFormsAndImagesItCannotPlay) {
    Recorder out;
    auto image = PcmImage(4, 8000);
    EXPECT_EQ(sndPlaySound(image.data(), SND_MEMORY), FALSE); // synchronous
    EXPECT_EQ(sndPlaySound("ding.wav", SND_ASYNC), FALSE);    // by file name
    auto eightBit = image;
    // Offset 34 holds the low byte of the bits per sample in a PCM header.
    eightBit[34] = 8;
    EXPECT_EQ(sndPlaySound(eightBit.data(), SND_ASYNC | SND_MEMORY), FALSE);
    auto noRiff = image;
    std::memcpy(noRiff.data(), "RIFX", 4);
    EXPECT_EQ(sndPlaySound(noRiff.data(), SND_ASYNC | SND_MEMORY), FALSE);
    auto shortRiff = image; // the data chunk claims more than the RIFF size holds
    // Bytes 4 to 7 are the little-endian RIFF size; for 4 samples of 2 bytes the full value is 36
    // + 8 = 44.
    shortRiff[4] = 20;
    shortRiff[5] = shortRiff[6] = shortRiff[7] = 0;
    EXPECT_EQ(sndPlaySound(shortRiff.data(), SND_ASYNC | SND_MEMORY), FALSE);
    EXPECT_EQ(out.plays, 0);
}

TEST(Sound, AlsaOutputPlaysAndStopsOnTheNullDevice) {
    auto output = OpenAlsaSoundOutput("null");
    if (!output) {
        GTEST_SKIP() << "ALSA has no null device here";
    }
    EXPECT_EQ(OpenAlsaSoundOutput("no-such-device"), nullptr);
    std::vector<std::uint8_t> samples(2 * 8000, 1);
    SoundFormatT format;
    format.rate = 8000;
    ASSERT_TRUE(output->Play(format, samples.data(), samples.size()));
    output->Stop(); // returns once the samples are no longer touched
    // The output can be used again after Stop; samples has to stay alive until reset has returned.
    ASSERT_TRUE(output->Play(format, samples.data(), samples.size()));
    output.reset(); // stops and closes
}
