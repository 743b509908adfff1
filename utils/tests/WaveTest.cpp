/*
 * Checks the writing of float and 16-bit PCM WAVE files and the thread that plays a signal. The
 * file tests write into a temporary directory, compare bytes at fixed offsets, and in several
 * cases let sox decode the result as a second reader. The tests that start a thread replace the
 * clock, and all but the last also the sound output, so a second of sound takes no real second.
 * These fakes are shared with the worker, so each test waits for the worker's end before its
 * locals go out of scope.
 */
#include "Wavehelper.h"
#include "wave.h"

#include "Clock.h"
#include "Logger.h"
#include "Sound.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include <csignal>

namespace fs = std::filesystem;

namespace {

class WaveFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return tmp_.file(name); }

    // gtest builds a new fixture object for each test, so the tests do not see each other's files.
    TempDirT tmp_{"px_wave"};
    const fs::path dir_ = tmp_.path();
};

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a little-endian value byte by byte, whatever the byte order of the host. The top byte is
// widened first because a byte promotes to int, and 0x80 << 24 would not fit a signed 32-bit int.
// There is no bounds check, so callers assert the file size or know the header is present.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint16_t(b[at] | b[at + 1] << 8);
}
std::string Text(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

// Output of a shell command; the WAVE files are read back with sox.
std::string Run(const std::string& command) {
    std::string out;
    // If the shell cannot be started the result is an empty string, which then fails the caller's
    // comparison.
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) {
            // Appended by count, not as a C string, because raw audio is full of zero bytes.
            out.append(buf, got);
        }
        pclose(p);
    }
    return out;
}

// A fatal assertion only leaves the function it stands in. Callers therefore wrap this in
// ASSERT_NO_FATAL_FAILURE, which ends the test itself.
void RequireSox() {
    ASSERT_EQ(std::system("sox --version >/dev/null 2>&1"), 0)
        << "sox is needed to read the WAVE files back; scripts/bootstrap installs it";
}

// Decodes the file to headerless samples of the given sox type, whose size has to match T: "f32"
// with float, "s16" with int16_t. The bytes are copied into a vector of T, which avoids reading a
// char buffer through a misaligned pointer. If sox fails, its error text is discarded and the
// vector is empty.
template <class T> std::vector<T> SoxSamples(const std::string& path, const char* type) {
    const std::string raw = Run("sox '" + path + "' -t " + type + " - 2>/dev/null");
    std::vector<T> v(raw.size() / sizeof(T));
    std::memcpy(v.data(), raw.data(), v.size() * sizeof(T));
    return v;
}

// What sox makes of the file's header: "Channels", "Sample Rate", "Duration"
// (in samples) and "Sample Encoding".
struct SoxInfoT {
    std::string channels, rate, samples, encoding;
};
// Picks single values out of the text sox prints. The padded names below copy its column layout,
// since the search needs the exact text before the colon.
SoxInfoT SoxInfo(const std::string& path) {
    const std::string text = Run("sox --i '" + path + "' 2>/dev/null");
    auto field = [&](const std::string& name, const std::string& until) {
        const auto at = text.find(name + ": ");
        if (at == std::string::npos) {
            return std::string();
        }
        const auto from = at + name.size() + 2;
        // If the end marker is missing, the count becomes huge and substr clamps it to the rest of
        // the text.
        return text.substr(from, text.find(until, from) - from);
    };
    // The duration line holds a time and then the count, as in "00:00:00.00 = 1 samples". The text
    // up to " samples" is cut out here, and the part after its last space, "1", is the count.
    const std::string duration = field("Duration       ", " samples");
    return {field("Channels       ", "\n"), field("Sample Rate    ", "\n"),
            duration.substr(duration.rfind(' ') + 1), field("Sample Encoding", "\n")};
}

// With a peak of 1 this scales to 100.75 in a 16-bit file.
const float kBetween = 100.75f / 32000.0f; // scales to 100.75

} // namespace

TEST_F(WaveFileTest, FloatFileOfOneSampleIsFullScaleWithExactHeader) {
    ASSERT_NO_FATAL_FAILURE(RequireSox());
    // The two values show that the peak is taken by magnitude and the sign is kept: 0.25 becomes
    // 1, and -3 becomes -1.
    for (float sample : {0.25f, -3.0f}) {
        const std::string path = Path("one.wav");
        ASSERT_EQ(CreateWaveFile(&sample, 1, 48000, UnicodeString(path.c_str())), 0);
        const auto b = ReadBytes(path);
        // 46 bytes of header plus one 4-byte float. The RIFF size leaves out the first 8 bytes,
        // hence 42.
        ASSERT_EQ(b.size(), 50u);
        EXPECT_EQ(Text(b, 0), "RIFF");
        EXPECT_EQ(Le32(b, 4), 42u);
        EXPECT_EQ(Text(b, 8), "WAVE");
        EXPECT_EQ(Text(b, 12), "fmt ");
        // The float format chunk is 18 bytes, 2 more than the PCM one, because it ends with an
        // extension size, which is 0 at offset 36. That moves the data tag to offset 38.
        EXPECT_EQ(Le32(b, 16), 18u);
        EXPECT_EQ(Le16(b, 20), 3u);
        EXPECT_EQ(Le16(b, 22), 1u);
        EXPECT_EQ(Le32(b, 24), 48000u);
        EXPECT_EQ(Le32(b, 28), 4u * 48000);
        EXPECT_EQ(Le16(b, 32), 4u);
        EXPECT_EQ(Le16(b, 34), 32u);
        EXPECT_EQ(Le16(b, 36), 0u);
        EXPECT_EQ(Text(b, 38), "data");
        EXPECT_EQ(Le32(b, 42), 4u);
        float written;
        std::memcpy(&written, &b[46], 4);
        EXPECT_EQ(written, sample > 0 ? 1.0f : -1.0f);

        const SoxInfoT info = SoxInfo(path);
        EXPECT_EQ(info.channels, "1");
        EXPECT_EQ(info.rate, "48000");
        EXPECT_EQ(info.samples, "1");
        EXPECT_EQ(info.encoding, "32-bit Floating Point PCM");
        EXPECT_EQ(SoxSamples<float>(path, "f32"), std::vector<float>{written});
    }
}

TEST_F(WaveFileTest, FloatFileAcrossBlocksSkipsNonFiniteSamples) {
    ASSERT_NO_FATAL_FAILURE(RequireSox());
    // 2500 samples: two whole blocks and a remainder; the peak (-4) lies in
    // the remainder, the infinities and NaN must not count.
    std::vector<float> s(2500);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = std::sin(0.01f * float(i));
    }
    // Index 2400 lies past 2 * 1024 = 2048, so a peak search that stopped after the whole blocks
    // would miss it and scale by about 1 instead of 1/4.
    s[2400] = -4.0f;
    s[10] = std::numeric_limits<float>::infinity();
    s[1500] = -std::numeric_limits<float>::infinity();
    s[2000] = std::numeric_limits<float>::quiet_NaN();
    const std::string path = Path("float.wav");
    ASSERT_EQ(CreateWaveFile(s.data(), unsigned(s.size()), 1000, UnicodeString(path.c_str())), 0);
    EXPECT_EQ(ReadBytes(path).size(), 46u + 4 * s.size());
    const auto back = SoxSamples<float>(path, "f32");
    ASSERT_EQ(back.size(), s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Non-finite samples are written as 0, so they neither set the scale nor reach the file.
        const float expected = std::isfinite(s[i]) ? s[i] / 4.0f : 0.0f;
        ASSERT_NEAR(back[i], expected, 1e-7) << "sample " << i;
    }
    EXPECT_EQ(back[2400], -1.0f);
}

// With no finite sample other than zero there is no peak to divide by. The output still has to be
// plain zeros, not NaN.
TEST_F(WaveFileTest, SilentSignalsAreWrittenAsZeros) {
    std::vector<float> zeros = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f};
    const std::string f = Path("f.wav"), p = Path("p.wav");
    ASSERT_EQ(CreateWaveFile(zeros.data(), 4, 8000, UnicodeString(f.c_str())), 0);
    float* signals[] = {zeros.data()};
    ASSERT_EQ(CreatePCMWaveFile(signals, 4, 1, 8000, UnicodeString(p.c_str())), 0);
    const auto fb = ReadBytes(f), pb = ReadBytes(p);
    // Comparing bytes is stricter than comparing floats: -0.0f equals 0.0f as a number, but its
    // sign bit would leave a nonzero byte here.
    EXPECT_EQ(std::vector<std::uint8_t>(fb.begin() + 46, fb.end()), std::vector<std::uint8_t>(16));
    EXPECT_EQ(std::vector<std::uint8_t>(pb.begin() + 44, pb.end()), std::vector<std::uint8_t>(8));
}

TEST_F(WaveFileTest, PCMFileJoinsSignalsWithHalfASecondOfSilence) {
    ASSERT_NO_FATAL_FAILURE(RequireSox());
    std::vector<float> a = {1.0f, -2.0f, 0.5f}, b = {0.1f, 0.2f, 0.4f};
    float* signals[] = {a.data(), b.data()};
    const std::string path = Path("pcm.wav");
    ASSERT_EQ(CreatePCMWaveFile(signals, 3, 2, 8000, UnicodeString(path.c_str())), 0);

    const auto bytes = ReadBytes(path);
    // The gap is half of 8000 samples and stands only between the two signals, not after the last
    // one.
    const std::uint32_t total = 3 + 4000 + 3;
    ASSERT_EQ(bytes.size(), 44u + 2 * total);
    EXPECT_EQ(Text(bytes, 0), "RIFF");
    EXPECT_EQ(Le32(bytes, 4), 2 * total + 36);
    EXPECT_EQ(Text(bytes, 8), "WAVE");
    EXPECT_EQ(Text(bytes, 12), "fmt ");
    EXPECT_EQ(Le32(bytes, 16), 16u);
    EXPECT_EQ(Le16(bytes, 20), 1u);
    EXPECT_EQ(Le16(bytes, 22), 1u);
    EXPECT_EQ(Le32(bytes, 24), 8000u);
    EXPECT_EQ(Le32(bytes, 28), 16000u);
    EXPECT_EQ(Le16(bytes, 32), 2u);
    EXPECT_EQ(Le16(bytes, 34), 16u);
    EXPECT_EQ(Text(bytes, 36), "data");
    EXPECT_EQ(Le32(bytes, 40), 2 * total);

    const SoxInfoT info = SoxInfo(path);
    EXPECT_EQ(info.channels, "1");
    EXPECT_EQ(info.rate, "8000");
    EXPECT_EQ(info.samples, std::to_string(total));
    EXPECT_EQ(info.encoding, "16-bit Signed Integer PCM");
    const auto back = SoxSamples<std::int16_t>(path, "s16");
    ASSERT_EQ(back.size(), total);
    std::vector<std::int16_t> expected(total, 0);
    // Each signal is scaled by its own peak. The first has peak 2, so its factor is 16000, and 1,
    // -2, 0.5 become 16000, -32000, 8000.
    expected[0] = 16000;
    expected[1] = -32000;
    expected[2] = 8000;
    // The second signal starts after 3 + 4000 samples. Its peak is 0.4, so its factor is 80000,
    // and 0.1 becomes 8000.
    expected[4003] = 8000;
    expected[4004] = 16000;
    expected[4005] = 32000;
    EXPECT_EQ(back, expected);
}

TEST_F(WaveFileTest, PCMWholeBlocksRoundAndTheLastPartialBlockTruncates) {
    ASSERT_NO_FATAL_FAILURE(RequireSox());
    struct Case {
        int n;
        float sign;
        std::int16_t last;
    };
    // 100.75 rounds to 101 in a whole block and truncates to 100 in the
    // remainder; the same toward zero for negative values.
    for (const Case c :
         {Case{2048, 1, 101}, Case{2048, -1, -101}, Case{1025, 1, 100}, Case{1025, -1, -100}}) {
        std::vector<float> s(std::size_t(c.n), c.sign * kBetween);
        // Fixes the peak at 1 in each case, so the factor is 32000 and the other samples land on
        // 100.75 or -100.75.
        s[0] = 1.0f;
        float* signals[] = {s.data()};
        const std::string path = Path("blocks.wav");
        ASSERT_EQ(CreatePCMWaveFile(signals, c.n, 1, 44100, UnicodeString(path.c_str())), 0);
        EXPECT_EQ(Le32(ReadBytes(path), 40), 2u * c.n);
        const auto back = SoxSamples<std::int16_t>(path, "s16");
        ASSERT_EQ(back.size(), std::size_t(c.n));
        EXPECT_EQ(back[0], 32000);
        // Index 1 lies in a whole block for both lengths, so it is rounded even where the last
        // sample is not.
        EXPECT_EQ(back[1], c.sign > 0 ? 101 : -101) << "n " << c.n;
        EXPECT_EQ(back.back(), c.last) << "n " << c.n;
    }
}

TEST_F(WaveFileTest, BadArgumentsWriteNothing) {
    float one = 1.0f;
    float* signals[] = {&one, nullptr};
    const std::string path = Path("bad.wav");
    const UnicodeString p(path.c_str());
    EXPECT_EQ(CreateWaveFile(nullptr, 1, 8000, p), -100);
    EXPECT_EQ(CreateWaveFile(&one, 0, 8000, p), -100);
    EXPECT_EQ(CreateWaveFile(&one, 1, 8000, UnicodeString()), -100);
    EXPECT_EQ(CreateWaveFile(&one, 1, 0, p), -100);
    // 4 bytes per sample times 1073741824 is exactly 2^32, one more than the header field can
    // hold.
    EXPECT_EQ(CreateWaveFile(&one, 1, 1073741824, p), -100);     // bytes per second overflow
    // The smallest count that is refused: 4 * 1073741815 + 38 is 4294967298, past the 32-bit limit
    // of 4294967295. The single float behind the pointer is enough because the call has to fail
    // before reading samples.
    EXPECT_EQ(CreateWaveFile(&one, 1073741815u, 8000, p), -100); // RIFF size overflow
    EXPECT_EQ(CreatePCMWaveFile(nullptr, 1, 1, 8000, p), -100);
    EXPECT_EQ(CreatePCMWaveFile(signals, 0, 1, 8000, p), -100);
    EXPECT_EQ(CreatePCMWaveFile(signals, 1, 0, 8000, p), -100);
    EXPECT_EQ(CreatePCMWaveFile(signals, 1, 2, 8000, p), -100); // null signal
    EXPECT_EQ(CreatePCMWaveFile(signals, 1, 1, -1, p), -100);
    EXPECT_EQ(CreatePCMWaveFile(signals, 1, 1, 8000, UnicodeString()), -100);
    float* many[] = {&one, &one, &one};
    // The rate alone would pass, as twice 2147483647 still fits 32 bits. The two half-second gaps
    // add about 2^31 samples, or 2^32 bytes, and only they push the size over.
    EXPECT_EQ(CreatePCMWaveFile(many, 1, 3, 2147483647, p), -100); // gaps overflow the sizes
    // All the calls above share one path, so this single check covers every one of them that was
    // given it.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(WaveFileTest, UnopenablePathsGiveMinus102AndNoFile) {
    float one = 1.0f;
    float* signals[] = {&one};
    const std::string missing = Path("no/such/dir/x.wav");
    EXPECT_EQ(CreateWaveFile(&one, 1, 8000, UnicodeString(missing.c_str())), -102);
    EXPECT_EQ(CreatePCMWaveFile(signals, 1, 1, 8000, UnicodeString(missing.c_str())), -102);
    // The missing parent directories must not be created on the way to the failure.
    EXPECT_FALSE(fs::exists(Path("no")));
    // A drive-letter path is never created, not even relative to the cwd.
    EXPECT_EQ(CreateWaveFile(&one, 1, 8000, "C:\\px_wave_test.wav"), -102);
    EXPECT_FALSE(fs::exists("C:"));
}

TEST_F(WaveFileTest, FailedWriteGivesMinus102AndRemovesTheFile) {
    // A file size limit makes the writes fail part way.
    std::vector<float> s(5000, 0.5f);
    float* signals[] = {s.data()};
    const std::string f = Path("f.wav"), p = Path("p.wav");
    // The results are stored and checked after the block, so that the assertions on them do not
    // run under the size limit.
    int floatResult = 0, pcmResult = 0;
    {
        ScopedFileSizeLimitT limit(1000);
        ASSERT_TRUE(limit.ok());
        floatResult = CreateWaveFile(s.data(), 5000, 8000, UnicodeString(f.c_str()));
        pcmResult = CreatePCMWaveFile(signals, 5000, 1, 8000, UnicodeString(p.c_str()));
    }
    EXPECT_EQ(floatResult, -102);
    EXPECT_EQ(pcmResult, -102);
    EXPECT_FALSE(fs::exists(f));
    EXPECT_FALSE(fs::exists(p));
}

// ---- the playback thread ----

namespace {

// Records what the thread plays; shared with the worker, so guarded.
class RecordingOutput : public SoundOutputT {
public:
    // Registers itself as the sound output for as long as it lives. The worker must have ended
    // before the destructor takes it away again.
    RecordingOutput() { SetSoundOutput(this); }
    ~RecordingOutput() override { SetSoundOutput(nullptr); }
    // Keeps the format and byte count but not the data pointer, so nothing here depends on how
    // long the image lives.
    bool Play(const SoundFormatT& format, const std::uint8_t*, std::size_t bytes) override {
        std::lock_guard<std::mutex> lock(mutex_);
        format_ = format;
        bytes_ = bytes;
        playing_ = true;
        ++plays_;
        return true;
    }
    void Stop() override {
        std::lock_guard<std::mutex> lock(mutex_);
        playing_ = false;
    }
    int Plays() {
        std::lock_guard<std::mutex> lock(mutex_);
        return plays_;
    }
    bool Playing() {
        std::lock_guard<std::mutex> lock(mutex_);
        return playing_;
    }
    std::size_t Bytes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }
    SoundFormatT Format() {
        std::lock_guard<std::mutex> lock(mutex_);
        return format_;
    }

private:
    std::mutex mutex_;
    SoundFormatT format_;
    std::size_t bytes_ = 0;
    bool playing_ = false;
    int plays_ = 0;
};

// A clock whose sleeps wait for the test: the worker enters a sleep, the test
// acts, then lets the sleep end. Everything behind one lock.
class GatedClock : public ClockT {
public:
    GatedClock() { SetClock(this); }
    ~GatedClock() override { SetClock(nullptr); }
    std::int64_t MonotonicMicroseconds() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return now_;
    }
    std::int64_t UnixMicroseconds() const override { return MonotonicMicroseconds(); }
    // Counts the sleep and wakes WaitForSleep, then blocks until the test releases it. Waiting
    // gives up the lock, which lets the test call the other methods meanwhile. Time moves only
    // once the sleep ends, so a blocked worker sees no progress.
    void SleepMicroseconds(std::int64_t us) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleeps_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_ >= sleeps_; });
        now_ += us;
    }
    // Waits until the worker has entered its first sleep.
    bool WaitForSleep() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The limit is real time: a worker that never sleeps makes the test fail instead of hang.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return sleeps_ > 0; });
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Far more than the worker can ever count, so later sleeps pass without blocking too.
        released_ = 1 << 30;
        changed_.notify_all();
    }
    int Sleeps() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sleeps_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t now_ = 0;
    int sleeps_ = 0;
    int released_ = 0;
};

// The amplitude stays within 0.5, so a test can plant a larger value and know that it is the peak.
std::vector<float> Tone(std::size_t n) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = 0.5f * std::sin(0.05f * float(i));
    }
    return s;
}

} // namespace

TEST(PlayThread, CreateWavBuildsTheImageAndDuration) {
    auto s = Tone(44100);
    s[7] = -0.75f; // the peak
    // Scaling by 32000 / 0.75 cancels the 0.75 and leaves 100.75, a value that tells rounding from
    // truncation.
    s[1] = 0.75f * kBetween;
    auto* t = new PlayThreadT(true);
    ASSERT_EQ(t->CreateWav(s.data(), 44100, 44100), 0);
    const auto& b = t->WaveImage();
    // 44 header bytes plus 2 * 44100. The RIFF size is 8 less, 88236.
    ASSERT_EQ(b.size(), 88244u);
    EXPECT_EQ(t->Duration(), 1000u);
    EXPECT_EQ(Text(b, 0), "RIFF");
    EXPECT_EQ(Le32(b, 4), 88236u);
    EXPECT_EQ(Le16(b, 20), 1u);
    EXPECT_EQ(Le32(b, 24), 44100u);
    EXPECT_EQ(Le32(b, 28), 88200u);
    EXPECT_EQ(Le32(b, 40), 88200u);
    EXPECT_EQ(std::int16_t(Le16(b, 44 + 2 * 7)), -32000);
    // The whole image rounds to nearest: 100.75 becomes 101.
    EXPECT_EQ(std::int16_t(Le16(b, 44 + 2 * 1)), 101);

    EXPECT_EQ(t->CreateWav(s.data(), 1000, 3000), 0);
    EXPECT_EQ(t->Duration(), 333u);                      // truncated
    // 5000000 samples at 1 per second last 5000000000 ms. The vector is much shorter than the
    // count claims, which does no harm because the call returns before it reads a sample.
    EXPECT_EQ(t->CreateWav(s.data(), 5000000, 1), -100); // duration beyond 32 bits
    EXPECT_EQ(t->CreateWav(nullptr, 10, 8000), -100);
    EXPECT_EQ(t->CreateWav(s.data(), 0, 8000), -100);
    EXPECT_EQ(t->CreateWav(s.data(), 10, 0), -100);
    EXPECT_EQ(t->Duration(), 333u); // failures keep the image
    delete t;                       // never started
}

TEST(PlayThread, PlaysForTheDurationThenStopsAndFreesTheImage) {
    struct Case {
        unsigned n, rate;
        std::int64_t advancedMs;
    };
    // The thread looks at the time every 50 ms. 1000 ms is met exactly after 20 sleeps; 1010 ms is
    // not yet reached at 1000, so a 21st sleep ends the run at 1050.
    for (const Case c : {Case{44100, 44100, 1000}, Case{1010, 1000, 1050}}) {
        ScopedManualClock clock;
        RecordingOutput output;
        auto s = Tone(c.n);
        auto* t = new PlayThreadT(true);
        EXPECT_TRUE(t->FreeOnTerminate());
        t->SetFreeOnTerminate(false); // so the test can wait for it
        std::atomic<int> ended{0};
        t->OnTerminate = [&](TThread*) { ++ended; };
        ASSERT_EQ(t->CreateWav(s.data(), c.n, c.rate), 0);
        const std::int64_t before = clock->MonotonicMicroseconds();
        t->Start();
        t->WaitFor();
        // The worker has ended: reading the manual clock is safe now.
        EXPECT_EQ(clock->MonotonicMicroseconds() - before, c.advancedMs * 1000);
        EXPECT_EQ(output.Plays(), 1);
        EXPECT_FALSE(output.Playing());
        // Only the sample data is counted, without the 44 header bytes of the image.
        EXPECT_EQ(output.Bytes(), 2u * c.n);
        EXPECT_EQ(output.Format().rate, c.rate);
        EXPECT_EQ(output.Format().bitsPerSample, 16u);
        EXPECT_EQ(ended.load(), 1);
        EXPECT_TRUE(t->WaveImage().empty());
        delete t;
    }
}

TEST(PlayThread, TerminateStopsTheSoundAtTheNextPoll) {
    GatedClock clock;
    RecordingOutput output;
    auto s = Tone(8000);
    auto* t = new PlayThreadT(true);
    t->SetFreeOnTerminate(false);
    ASSERT_EQ(t->CreateWav(s.data(), 8000, 8000), 0); // one second
    t->Start();
    // The worker starts the sound before its first sleep, so from here on the sound is known to be
    // playing.
    ASSERT_TRUE(clock.WaitForSleep());
    EXPECT_TRUE(output.Playing());
    // Terminate has to come before ReleaseAll. The other way round, the worker could run through
    // more sleeps before it saw the request.
    t->Terminate();
    clock.ReleaseAll();
    t->WaitFor();
    // The full second would take 20 sleeps. The check after the first one already ends the loop,
    // so the clock shows a single 50 ms poll.
    EXPECT_EQ(clock.Sleeps(), 1);
    EXPECT_EQ(clock.MonotonicMicroseconds(), 50000);
    EXPECT_FALSE(output.Playing());
    delete t;
}

TEST(PlayThread, WithoutImageOrAfterTerminateNothingPlays) {
    // Covers both reasons for Execute to return at once: no image was built, or Terminate came
    // before Start.
    for (bool terminateFirst : {false, true}) {
        ScopedManualClock clock;
        RecordingOutput output;
        auto s = Tone(100);
        auto* t = new PlayThreadT(true);
        t->SetFreeOnTerminate(false);
        if (terminateFirst) {
            ASSERT_EQ(t->CreateWav(s.data(), 100, 1000), 0);
            t->Terminate();
        }
        t->Start();
        t->WaitFor();
        EXPECT_EQ(output.Plays(), 0);
        // No time has passed, so the worker did not enter the polling loop either.
        EXPECT_EQ(clock->MonotonicMicroseconds(), 0);
        delete t;
    }
}

namespace {

std::mutex gLogMutex;
std::vector<std::string> gLog;
// Stores an entry as "source level text". The lock is needed because the notice is logged from the
// playback thread.
void CaptureLog(int source, int level, wchar_t* text) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back(std::to_string(source) + " " + std::to_string(level) + " " +
                   UnicodeString(text).ToUtf8());
}

// Tells the test when the thread has deleted itself.
struct Gone {
    std::mutex mutex;
    std::condition_variable cv;
    bool gone = false;
    bool handlerFirst = false;
    // Atomic because the handler sets it without taking the mutex.
    std::atomic<bool> handlerRan{false};
};

class ProbePlayThread : public PlayThreadT {
public:
    ProbePlayThread(Gone& gone) : PlayThreadT(true), gone_(gone) {}
    // Notifies while holding the lock: the waiting test cannot return and destroy the condition
    // variable before the call is done.
    ~ProbePlayThread() override {
        std::lock_guard<std::mutex> lock(gone_.mutex);
        // Records whether the handler had already run at the moment of deletion, which is the
        // order the test checks.
        gone_.handlerFirst = gone_.handlerRan.load();
        gone_.gone = true;
        gone_.cv.notify_all();
    }

private:
    Gone& gone_;
};

} // namespace

TEST(PlayThread, FreesItselfAfterTheHandlerAndLogsAMissingDevice) {
    // Left to the device: a test machine with a sound card would play.
    const bool haveDevice = OpenAlsaSoundOutput("default") != nullptr;
    ScopedManualClock clock;
    InitLogger(reinterpret_cast<void*>(&CaptureLog));
    // Needs no lock, as the thread that logs has not been started yet.
    gLog.clear();
    Gone gone;
    auto s = Tone(100);
    auto* t = new ProbePlayThread(gone);
    ASSERT_EQ(t->CreateWav(s.data(), 100, 1000), 0);
    t->OnTerminate = [&gone](TThread*) { gone.handlerRan = true; };
    t->Start(); // t may be gone from here on
    {
        std::unique_lock<std::mutex> lock(gone.mutex);
        ASSERT_TRUE(gone.cv.wait_for(lock, std::chrono::seconds(10), [&] { return gone.gone; }));
    }
    InitLogger(nullptr);
    EXPECT_TRUE(gone.handlerFirst);
    // 100 samples at 1000 per second last 100 ms, which takes two polls.
    EXPECT_GE(clock->MonotonicMicroseconds(), 100000);
    // With a device present the notice is not expected, so the log is checked only without one.
    if (!haveDevice) {
        std::lock_guard<std::mutex> lock(gLogMutex);
        ASSERT_EQ(gLog.size(), 1u);
        EXPECT_EQ(gLog[0], "0 0 No sound device; the sound plays into a null sink");
    }
}
