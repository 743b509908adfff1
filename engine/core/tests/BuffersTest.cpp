/*
 * Exercises a module's output buffers and ring buffer: how large they become, how long they live,
 * how samples convert between types, and how a sliding window is written and read. In the ring
 * tests a SampleSource fills its own output buffers and starts a pass, which reaches the connected
 * WindowModule; that module calls ProcessRB, whose write and read hooks copy samples into the ring
 * and form differences. The tests then look at the output values, the linear copy of the ring, the
 * hook counters and the stored result code. Buffer sizes follow from the rates, so these are set
 * before samples are delivered.
 */
#include "EngineTestSupport.h"
#include "TestModules.h"
#include "VAZModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;

using vaz_test::kDouble;
using vaz_test::kFloat;

// The cast is unchecked, so T must be the element type that belongs to the given data type. The
// result is null when the module does not hold that buffer.
template <class T> T* Buffer(VAZModule& m, VAZDataTypeT type) {
    return static_cast<T*>(m.GetOutBuffer(type));
}

// A root whose frames are given by the test, in its digital, float and
// double buffers alike.
class SampleSource : public TestModule {
public:
    explicit SampleSource(EventLogT& log) : TestModule(log, "src", VAZModuleType::VAZInput) {}
    // The values are written before the count is checked, so a caller must pass no more than one
    // output buffer holds. The count has to be set before SignalProcessing, because the child
    // reads it from its parent. A refused count fails the assertion and leaves this function
    // without starting the pass, though the calling test carries on.
    void Deliver(const std::vector<int>& values) {
        auto* d = Buffer<std::int16_t>(*this, VAZ_DT_DIGITAL);
        auto* f = Buffer<float>(*this, VAZ_DT_FLOAT);
        auto* g = Buffer<double>(*this, VAZ_DT_DOUBLE);
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A buffer exists only while something has requested it. In the ring tests the source
            // is usually asked for a single type, so the other pointers are null.
            if (d)
                d[i] = static_cast<std::int16_t>(values[i]);
            if (f)
                f[i] = static_cast<float>(values[i]);
            if (g)
                g[i] = values[i];
        }
        ASSERT_EQ(0, SetOBNumValuesAvailable(static_cast<unsigned int>(values.size())));
        SignalProcessing();
    }
};

// Keeps a copy of its parent's samples in the ring and outputs, for every
// sample, its difference to the sample one window earlier.
class WindowModule : public TestModule {
public:
    // The usage picks the sample type of the ring, and it is kept because ProcessRB needs the same
    // value in every pass.
    WindowModule(EventLogT& log, RingBufferUsageT usage)
        : TestModule(log, "win", VAZModuleType::VAZMean), usage_(usage) {
        SetRBUsage(usage);
    }
    int SignalProcessing() override {
        // A negative result from the base class ends the pass here: the ring is left alone and no
        // child is triggered.
        const int r = VAZModule::SignalProcessing();
        if (r < 0)
            return r;
        // The result is stored instead of returned, since this method reports 0 from here on.
        // Tests must check processResult to notice a ring failure.
        processResult = ProcessRB(usage_);
        // One output value is produced for each parent sample, so the parent's count is passed on.
        // It must be set before the children are triggered, as they rely on it for their own
        // input.
        SetOBNumValuesAvailable(GetParentsOBNumValuesAvailable());
        TriggerConnectedModules();
        return 0;
    }
    // The three write hooks differ only in sample type and share one template, so a test sees the
    // same behaviour and the same counter whichever ring type is in use.
    int RBFilledWriteAction_f(const float* s, float* r, unsigned int n) override {
        return Write(s, r, n);
    }
    int RBFilledWriteAction_d(const double* s, double* r, unsigned int n) override {
        return Write(s, r, n);
    }
    int RBFilledWriteAction_i(const std::int16_t* s, std::int16_t* r, unsigned int n) override {
        return Write(s, r, n);
    }
    // The first pointer holds the samples entering the window, the second those leaving it, and
    // the third the output. Swapping the first two would flip the sign of every difference.
    int RBFilledReadAction_f(const float* e, const float* l, float* d, unsigned int n) override {
        return Read(e, l, d, n);
    }
    int RBFilledReadAction_d(const double* e, const double* l, double* d, unsigned int n) override {
        return Read(e, l, d, n);
    }
    int RBFilledReadAction_i(const std::int16_t* e, const std::int16_t* l, std::int16_t* d,
                             unsigned int n) override {
        return Read(e, l, d, n);
    }

    // Counts hook calls, not samples, so it tells whether the ring did any work but not how much.
    int writes = 0;
    int reads = 0;
    int processResult = 0;

private:
    template <class T> int Write(const T* src, T* ring, unsigned int n) {
        ++writes;
        std::copy(src, src + n, ring);
        return 0;
    }
    // A call with a null destination is still counted but writes nothing. For 16-bit samples the
    // subtraction is done in int and then narrowed, so the test data must keep differences within
    // the 16-bit range. An entering 10 with a leaving 3 gives 7.
    template <class T> int Read(const T* entering, const T* leaving, T* dest, unsigned int n) {
        ++reads;
        for (unsigned int i = 0; dest && i < n; ++i)
            dest[i] = static_cast<T>(entering[i] - leaving[i]);
        return 0;
    }
    RingBufferUsageT usage_;
};

// The log is a fixture member, so it outlives the modules that test bodies create as locals and
// that hold on to it.
class BuffersTest : public ::testing::Test {
protected:
    EventLogT log;
};

// ---------------------------------------------------------------------------
// Sizes

TEST_F(BuffersTest, TimeDomainSizeFollowsRatesAndMultiplier) {
    TestModule m(log, "m");
    m.AddOutBuffer(VAZ_DT_FRAME_DOUBLE);
    m.SetSampleRate(1000);
    m.SetFrameRate(8);
    // 1000 samples per second at 8 frames per second make 125 samples per frame, and the
    // multiplier of 3 below turns that into 375.
    EXPECT_EQ(125u, m.GetOBSize());
    ASSERT_EQ(0, m.SetOBMultiplier(3));
    EXPECT_EQ(375u, m.GetOBSize());
    // The per-frame buffer holds one value per frame (3 here).
    auto* perFrame = Buffer<double>(m, VAZ_DT_FRAME_DOUBLE);
    ASSERT_NE(nullptr, perFrame);
    perFrame[2] = 1.0;
    // A fractional frame length rounds up.
    m.SetOBMultiplier(1);
    // 1001 / 8 is 125.125, which must become 126; rounding down would leave no room for the last
    // sample of a longer frame.
    m.SetSampleRate(1001);
    EXPECT_EQ(126u, m.GetOBSize());
}

TEST_F(BuffersTest, FrequencyDomainSizeComesFromTheParent) {
    TestModule p(log, "p", VAZModuleType::VAZInput);
    p.SetSampleRate(4096);
    p.SetFrameRate(8);
    TestModule fft(log, "fft", VAZModuleType::TVRFFT);
    fft.SetOBMultiplier(2);
    // The child gets no rates from the test. With the parent at 4096 / 8 = 512 samples, its
    // multiplier of 2 gives 1024.
    p.ConnectChildModule(&fft, kFloat);
    EXPECT_EQ(512u, p.GetOBSize());
    EXPECT_EQ(1024u, fft.GetOBSize());
    // Both modules are locals and the child is destroyed first, so the link is removed while both
    // still exist.
    p.DisconnectMe(&fft);
}

// The expected time is separate from the requested one because the module may raise the request.
struct RingCase {
    unsigned int type;
    double sampleRate, frameRate, processTime;
    double expectedTime;
    unsigned int expectedProcessSize, expectedRingSize;
};

TEST_F(BuffersTest, RingSizing) {
    // For 1000 samples per second at 8 frames, a frame is 125 samples and lasts 0.125 s. The ring
    // holds the window plus one frame: 125 + 125 = 250, and 500 + 125 = 625. For the frequency
    // domain row the output size is 4096 / 8 = 512 and the window 0.25 * 4096 = 1024, so the ring
    // holds 2 * 512 + 1024 - 2 = 2046.
    const RingCase cases[] = {
        // The process time is raised to one frame period.
        {VAZModuleType::TVRTRMS, 1000, 8, 0.01, 0.125, 125, 250},
        {VAZModuleType::TVRTRMS, 1000, 8, 0.5, 0.5, 500, 625},
        // Frequency domain: twice the output size plus the window, less 2.
        {VAZModuleType::TVRFFT, 4096, 8, 0.25, 0.25, 1024, 2046},
    };
    for (const RingCase& c : cases) {
        TestModule p(log, "p", VAZModuleType::VAZInput);
        p.SetSampleRate(c.sampleRate);
        p.SetFrameRate(c.frameRate);
        TestModule m(log, "m", c.type);
        m.SetRBUsage(RB_FLOAT);
        // The module has no rates of its own here, so it must be connected before the process time
        // is set; the window in samples is worked out from the rates above it.
        p.ConnectChildModule(&m, kFloat);
        ASSERT_EQ(0, m.SetRBProcessTime_sec(c.processTime));
        EXPECT_DOUBLE_EQ(c.expectedTime, m.GetRBProcessTime()) << c.type;
        EXPECT_EQ(c.expectedProcessSize, m.GetRBProcessSize()) << c.type;
        EXPECT_EQ(c.expectedRingSize, m.GetRBSize()) << c.type;
        unsigned int size = 0;
        // The pointer argument reports how many values the linear copy holds, which is the whole
        // ring and not just the window.
        EXPECT_NE(nullptr, m.BuildLinearMemory_f(&size));
        EXPECT_EQ(c.expectedRingSize, size);
        p.DisconnectMe(&m);
    }
}

TEST_F(BuffersTest, RingSettersRefuseBadValues) {
    TestModule m(log, "m");
    // A refused usage leaves the old one in place, here RB_NONE, and without a usage there is no
    // ring to resize, hence the different code -105.
    EXPECT_EQ(-100, m.SetRBUsage(static_cast<RingBufferUsageT>(4)));
    EXPECT_EQ(RB_NONE, m.GetRBUsage());
    EXPECT_EQ(-105, m.ResizeRingBuffer());
    m.SetRBUsage(RB_DOUBLE);
    // The first two values lie just outside the accepted range, whose upper end of 100 is accepted
    // below. NaN compares false with any bound, so a check written as "too small or too large"
    // would let it through.
    for (double t : {0.0009, 100.1, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(-100, m.SetRBProcessTime_sec(t)) << t;
    EXPECT_EQ(0, m.SetRBProcessTime_sec(100));
    EXPECT_EQ(0, m.ResizeRingBuffer());
    // Only the linear copy of the ring's own sample type can be built; asking for another type
    // gives null, not a converted copy.
    EXPECT_NE(nullptr, m.BuildLinearMemory_d());
    EXPECT_EQ(nullptr, m.BuildLinearMemory_f());
}

// ---------------------------------------------------------------------------
// Buffers held by request counts

TEST_F(BuffersTest, BufferLivesWhileAnyChildNeedsIt) {
    TestModule p(log, "p", VAZModuleType::VAZInput);
    TestModule a(log, "a");
    TestModule b(log, "b");
    p.ConnectChildModule(&a, kFloat);
    p.ConnectChildModule(&b, kFloat | kDouble);
    // Both children asked for float and one also for double, so the float buffer is held by two
    // requests and the double buffer by one.
    EXPECT_EQ(2u, p.GetRequiredCount(VAZ_DT_FLOAT));
    float* f = Buffer<float>(p, VAZ_DT_FLOAT);
    ASSERT_NE(nullptr, f);
    f[0] = 4.5f;

    // One request for float remains, so the buffer must keep both its address and its contents; a
    // child that is still connected must not lose data when a sibling leaves.
    p.DisconnectMe(&a);
    EXPECT_EQ(f, Buffer<float>(p, VAZ_DT_FLOAT));
    EXPECT_EQ(4.5f, f[0]);
    // This drops the last request for either type. Both buffers go, and the pointer f must not be
    // used from here on.
    p.DisconnectMe(&b);
    EXPECT_EQ(nullptr, p.GetOutBuffer(VAZ_DT_FLOAT));
    EXPECT_EQ(nullptr, p.GetOutBuffer(VAZ_DT_DOUBLE));
    EXPECT_EQ(0, p.GetOBConfiguration());
}

TEST_F(BuffersTest, ExplicitRequestsAndReconfiguration) {
    TestModule m(log, "m");
    // The value 8 is one past the last data type and is refused both here and by the lookup at the
    // end of the test.
    EXPECT_EQ(-100, m.AddOutBuffer(static_cast<VAZDataTypeT>(8)));
    ASSERT_EQ(0, m.AddOutBuffer(VAZ_DT_FLOAT));
    float* f = Buffer<float>(m, VAZ_DT_FLOAT);
    f[3] = 7.0f;
    // Another type joins: the existing buffer and its contents stay.
    ASSERT_EQ(0, m.AddOutBuffer(VAZ_DT_FRAME_COMPLEX));
    EXPECT_EQ(f, Buffer<float>(m, VAZ_DT_FLOAT));
    EXPECT_EQ(7.0f, f[3]);
    EXPECT_EQ(kFloat | VAZDataTypeBit(VAZ_DT_FRAME_COMPLEX), m.GetOBConfiguration());

    // A resize starts afresh: zeros and nothing available.
    m.SetOBNumValuesAvailable(5);
    // The pointer is fetched again after the resize, because the earlier one may refer to storage
    // that has been replaced.
    m.ResizeOutBuffers();
    EXPECT_EQ(0.0f, Buffer<float>(m, VAZ_DT_FLOAT)[3]);
    EXPECT_EQ(0u, m.GetOBNumValuesAvailable());

    // This call takes a bit mask of types, while AddOutBuffer takes a single type, so the two
    // arguments are not interchangeable.
    m.RemoveOutBuffers(kFloat);
    EXPECT_EQ(nullptr, m.GetOutBuffer(VAZ_DT_FLOAT));
    EXPECT_EQ(nullptr, m.GetOutBuffer(static_cast<VAZDataTypeT>(8)));
}

TEST_F(BuffersTest, UpdateRequiredOutputsMovesAChildsRequests) {
    TestModule p(log, "p", VAZModuleType::VAZInput);
    TestModule c(log, "c");
    TestModule stranger(log, "x");
    EXPECT_EQ(-100, p.UpdateRequiredOutputs(&c, kDouble)); // no children yet
    p.ConnectChildModule(&c, kFloat);
    EXPECT_EQ(-100, p.UpdateRequiredOutputs(nullptr, kDouble));
    EXPECT_EQ(-100, p.UpdateRequiredOutputs(&stranger, kDouble));

    // The new mask replaces the child's old one and is not added to it. The float request falls to
    // zero and its buffer goes, while double is created.
    ASSERT_EQ(0, p.UpdateRequiredOutputs(&c, kDouble));
    EXPECT_EQ(kDouble, p.GetOBConfiguration());
    EXPECT_EQ(nullptr, p.GetOutBuffer(VAZ_DT_FLOAT));
    EXPECT_NE(nullptr, p.GetOutBuffer(VAZ_DT_DOUBLE));
    // The stored mask must change along with the counts, because disconnecting gives back what is
    // recorded there. A stale float entry would leave the double buffer held after the child has
    // gone.
    EXPECT_EQ(kDouble, p.GetConnectedModuleList().front().requiredOutputs);
    p.DisconnectMe(&c);
    EXPECT_EQ(0, p.GetOBConfiguration());
}

TEST_F(BuffersTest, ValuesAvailableCannotExceedTheBuffer) {
    TestModule m(log, "m");
    m.SetSampleRate(1000);
    m.SetFrameRate(10);
    m.AddOutBuffer(VAZ_DT_DOUBLE);
    // 1000 / 10 gives room for 100 values, so 101 is the smallest count that must be refused and
    // 100 the largest that is accepted.
    EXPECT_EQ(-100, m.SetOBNumValuesAvailable(101));
    EXPECT_EQ(0, m.SetOBNumValuesAvailable(100));
    unsigned int n = 0;
    // The form with a second argument returns the same pointer and also reports the available
    // count, not the buffer's capacity.
    EXPECT_EQ(m.GetOutBuffer(VAZ_DT_DOUBLE), m.GetOutBuffer(VAZ_DT_DOUBLE, n));
    EXPECT_EQ(100u, n);
}

// ---------------------------------------------------------------------------
// Conversions

// A module that keeps every buffer type, two frames per buffer.
class AllBuffers : public TestModule {
public:
    explicit AllBuffers(EventLogT& log) : TestModule(log, "all") {
        // 4 samples per frame times 2 frames give 8 values per sample buffer and 2 in the
        // per-frame buffers. The rates are set before the buffers are added, so they are created
        // at that size.
        SetSampleRate(4);
        SetFrameRate(1);
        SetOBMultiplier(2);
        for (int t = 0; t < VAZ_NUM_DATA_TYPES; ++t)
            AddOutBuffer(static_cast<VAZDataTypeT>(t));
    }
};

TEST_F(BuffersTest, FromFloatEveryOtherBufferIsFilled) {
    AllBuffers m(log);
    ASSERT_EQ(8u, m.GetOBSize());
    float* f = Buffer<float>(m, VAZ_DT_FLOAT);
    // The inputs cover rounding, both overflow directions and NaN. The sixth value lies beyond the
    // count of 5 passed below and shows whether the conversion stops in time.
    const float in[] = {1.4f, -2.5f, 40000.0f, -40000.0f, std::nanf(""), 9.0f};
    std::copy(std::begin(in), std::end(in), f);

    ASSERT_EQ(0, m.CopyFromOutBuffer(VAZ_DT_FLOAT, 5));
    // Halves round away from zero, so -2.5 becomes -3. Values out of range are clamped to the
    // nearest limit and do not wrap, and NaN becomes 0.
    const std::int16_t expected16[] = {1, -3, 32767, -32768, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected16[i], Buffer<std::int16_t>(m, VAZ_DT_INT16)[i]) << i;
        // NaN is unequal to itself, so an equality check on element 4 would fail even after a
        // correct copy.
        if (i != 4) {
            EXPECT_EQ(static_cast<double>(in[i]), Buffer<double>(m, VAZ_DT_DOUBLE)[i]);
            EXPECT_EQ(cfloat(in[i], 0), Buffer<cfloat>(m, VAZ_DT_COMPLEX_FLOAT)[i]);
            EXPECT_EQ(cdouble(in[i], 0), Buffer<cdouble>(m, VAZ_DT_COMPLEX_DOUBLE)[i]);
        }
    }
    // Beyond the count nothing is touched.
    EXPECT_EQ(0.0, Buffer<double>(m, VAZ_DT_DOUBLE)[5]);
    // Per frame: the first value into element 0 only.
    EXPECT_EQ(static_cast<double>(1.4f), Buffer<double>(m, VAZ_DT_FRAME_DOUBLE)[0]);
    // There are two per-frame elements because the buffer spans two frames; the second must keep
    // its initial zero.
    EXPECT_EQ(0.0, Buffer<double>(m, VAZ_DT_FRAME_DOUBLE)[1]);
    EXPECT_EQ(cdouble(1.4f, 0), Buffer<cdouble>(m, VAZ_DT_FRAME_COMPLEX)[0]);
    EXPECT_EQ(cdouble(0, 0), Buffer<cdouble>(m, VAZ_DT_FRAME_COMPLEX)[1]);
    // The digital buffer is never filled by conversion.
    EXPECT_EQ(0, Buffer<std::int16_t>(m, VAZ_DT_DIGITAL)[0]);
}

TEST_F(BuffersTest, FromDoubleAndFromSixteenBit) {
    AllBuffers m(log);
    double* d = Buffer<double>(m, VAZ_DT_DOUBLE);
    d[0] = 0.1;
    d[1] = -32768.4;
    d[2] = 2.5;
    // The next call passes no count, so it falls back on this one.
    m.SetOBNumValuesAvailable(3);
    ASSERT_EQ(0, m.CopyFromOutBuffer(VAZ_DT_DOUBLE));
    EXPECT_EQ(0.1f, Buffer<float>(m, VAZ_DT_FLOAT)[0]);
    // 0.1 rounds to 0, 2.5 rounds away from zero to 3, and -32768.4 rounds to the lowest 16-bit
    // value.
    EXPECT_EQ((std::vector<std::int16_t>{0, -32768, 3}),
              std::vector<std::int16_t>(Buffer<std::int16_t>(m, VAZ_DT_INT16),
                                        Buffer<std::int16_t>(m, VAZ_DT_INT16) + 3));
    EXPECT_EQ(cfloat(0.1f, 0), Buffer<cfloat>(m, VAZ_DT_COMPLEX_FLOAT)[0]);
    // Comparing with the double 0.1 shows that the value did not pass through float on the way,
    // which would have changed its last digits.
    EXPECT_EQ(cdouble(0.1, 0), Buffer<cdouble>(m, VAZ_DT_COMPLEX_DOUBLE)[0]);
    EXPECT_EQ(0.1, Buffer<double>(m, VAZ_DT_FRAME_DOUBLE)[0]);

    // A second module starts with zeroed buffers, so nothing left by the conversion above can make
    // these checks pass.
    AllBuffers s(log);
    auto* i16 = Buffer<std::int16_t>(s, VAZ_DT_INT16);
    i16[0] = -7;
    i16[1] = 32767;
    ASSERT_EQ(0, s.CopyFromOutBuffer(VAZ_DT_INT16, 2));
    EXPECT_EQ(32767.0f, Buffer<float>(s, VAZ_DT_FLOAT)[1]);
    EXPECT_EQ(-7.0, Buffer<double>(s, VAZ_DT_DOUBLE)[0]);
    EXPECT_EQ(cfloat(32767, 0), Buffer<cfloat>(s, VAZ_DT_COMPLEX_FLOAT)[1]);
    EXPECT_EQ(cdouble(-7, 0), Buffer<cdouble>(s, VAZ_DT_COMPLEX_DOUBLE)[0]);
    EXPECT_EQ(cdouble(-7, 0), Buffer<cdouble>(s, VAZ_DT_FRAME_COMPLEX)[0]);
}

// A complex value turns into a real one by dropping the imaginary part: 3 - 4i gives 3 and not its
// magnitude 5. The float and 16-bit buffers are not targets of this conversion and stay at zero.
TEST_F(BuffersTest, FromComplexDoubleOnlyRealAndComplexTargets) {
    AllBuffers m(log);
    auto* c = Buffer<cdouble>(m, VAZ_DT_COMPLEX_DOUBLE);
    c[0] = cdouble(3.0, -4.0);
    c[1] = cdouble(-1.5, 2.0);
    ASSERT_EQ(0, m.CopyFromOutBuffer(VAZ_DT_COMPLEX_DOUBLE, 2));
    EXPECT_EQ(0, Buffer<std::int16_t>(m, VAZ_DT_INT16)[0]);
    EXPECT_EQ(0.0f, Buffer<float>(m, VAZ_DT_FLOAT)[0]);
    EXPECT_EQ(3.0, Buffer<double>(m, VAZ_DT_DOUBLE)[0]);
    EXPECT_EQ(-1.5, Buffer<double>(m, VAZ_DT_DOUBLE)[1]);
    EXPECT_EQ(cfloat(-1.5f, 2.0f), Buffer<cfloat>(m, VAZ_DT_COMPLEX_FLOAT)[1]);
    EXPECT_EQ(3.0, Buffer<double>(m, VAZ_DT_FRAME_DOUBLE)[0]);
    EXPECT_EQ(cdouble(3.0, -4.0), Buffer<cdouble>(m, VAZ_DT_FRAME_COMPLEX)[0]);
}

TEST_F(BuffersTest, NothingIsConvertedForZeroCountOrOtherNatives) {
    AllBuffers m(log);
    // Three buffers get nonzero values so that an unwanted conversion would show up in the double
    // or 16-bit buffer, which are checked for zero at the end.
    Buffer<float>(m, VAZ_DT_FLOAT)[0] = 5.0f;
    Buffer<double>(m, VAZ_DT_FRAME_DOUBLE)[0] = 6.0;
    Buffer<cfloat>(m, VAZ_DT_COMPLEX_FLOAT)[0] = cfloat(7, 1);
    EXPECT_EQ(0, m.CopyFromOutBuffer(VAZ_DT_FLOAT, 0));
    EXPECT_EQ(0, m.CopyFromOutBuffer(VAZ_DT_FLOAT)); // nothing available
    // These types are valid but are not converted from, so the call reports success and does
    // nothing. Only a value that is no data type, such as 8 below, is an error.
    for (unsigned char native :
         {VAZ_DT_DIGITAL, VAZ_DT_COMPLEX_FLOAT, VAZ_DT_FRAME_DOUBLE, VAZ_DT_FRAME_COMPLEX})
        EXPECT_EQ(0, m.CopyFromOutBuffer(native, 1));
    EXPECT_EQ(-100, m.CopyFromOutBuffer(8, 1));
    EXPECT_EQ(0.0, Buffer<double>(m, VAZ_DT_DOUBLE)[0]);
    EXPECT_EQ(0, Buffer<std::int16_t>(m, VAZ_DT_INT16)[0]);
}

// ---------------------------------------------------------------------------
// Ring buffer

class RingTest : public BuffersTest, public ::testing::WithParamInterface<RingBufferUsageT> {
protected:
    // 10 samples per frame, a window of 25, a ring of 35: the writes and
    // reads wrap at changing places.
    void SetUp() override {
        src.SetSampleRate(1000);
        src.SetFrameRate(100);
        win = new WindowModule(log, GetParam());
        src.ConnectChildModule(win, VAZDataTypeBit(SourceType()));
        // No module is connected below the window module, so nothing else would request its output
        // buffer, and Out reads from it without a null check.
        win->AddOutBuffer(SourceType());
        // 0.025 s at 1000 samples per second is a window of 25, and one frame of 10 more makes the
        // ring of 35.
        ASSERT_EQ(0, win->SetRBProcessTime_sec(0.025));
        ASSERT_EQ(35u, win->GetRBSize());
    }
    void TearDown() override { src.DisconnectAllChildModules(); }

    // The 16-bit ring is fed from the digital buffer and not from the one typed VAZ_DT_INT16, so
    // that usage falls into the default branch here and in the helpers below.
    VAZDataTypeT SourceType() const {
        switch (GetParam()) {
        case RB_FLOAT:
            return VAZ_DT_FLOAT;
        case RB_DOUBLE:
            return VAZ_DT_DOUBLE;
        default:
            return VAZ_DT_DIGITAL;
        }
    }
    double Out(unsigned int i) {
        switch (GetParam()) {
        case RB_FLOAT:
            return Buffer<float>(*win, VAZ_DT_FLOAT)[i];
        case RB_DOUBLE:
            return Buffer<double>(*win, VAZ_DT_DOUBLE)[i];
        default:
            return Buffer<std::int16_t>(*win, VAZ_DT_DIGITAL)[i];
        }
    }
    // Returns the values as a separate vector, so a result kept by a test does not change when the
    // module rebuilds its copy. The count n is filled in by the build call and has to be read
    // after it.
    std::vector<double> Linear() {
        std::vector<double> out;
        unsigned int n = 0;
        switch (GetParam()) {
        case RB_FLOAT: {
            float* p = win->BuildLinearMemory_f(&n);
            out.assign(p, p + n);
            break;
        }
        case RB_DOUBLE: {
            double* p = win->BuildLinearMemory_d(&n);
            out.assign(p, p + n);
            break;
        }
        default: {
            std::int16_t* p = win->BuildLinearMemory_i(&n);
            out.assign(p, p + n);
            break;
        }
        }
        return out;
    }

    SampleSource src{log};
    WindowModule* win = nullptr;
};

TEST_P(RingTest, WindowSeesTheValueOneWindowEarlierAcrossWraps) {
    std::vector<int> history;
    // 12 passes of 10 samples go round the 35 places more than three times.
    for (int pass = 0; pass < 12; ++pass) {
        std::vector<int> frame;
        for (int i = 0; i < 10; ++i)
            frame.push_back((pass * 10 + i) * (pass * 10 + i) % 997 - 400);
        history.insert(history.end(), frame.begin(), frame.end());
        src.Deliver(frame);
        ASSERT_EQ(0, win->processResult);
        for (unsigned int i = 0; i < 10; ++i) {
            // This is the sample's position in the whole stream. In pass 2, sample 5 has k = 30 -
            // 10 + 5 = 25, the first one with a real predecessor: 25 * 25 - 400 = 225, less
            // history[0] = -400, gives 625. Earlier samples are compared with the zeros of a new
            // ring. The squares matter, since a plain ramp would give the same difference
            // everywhere and hide a wrong offset.
            const std::size_t k = history.size() - 10 + i;
            const int before = k >= 25 ? history[k - 25] : 0;
            ASSERT_EQ(history[k] - before, Out(i)) << "pass " << pass << " sample " << i;
        }
    }
    EXPECT_FALSE(win->GetRBOverrun());

    // The linear copy: the last 35 samples, oldest first.
    EXPECT_EQ(std::vector<double>(history.end() - 35, history.end()), Linear());
}

TEST_P(RingTest, NoNewParentValuesMeansNoAction) {
    src.Deliver({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // The counters are compared with saved values, as the number of hook calls per pass depends on
    // how the runs are split.
    const int writes = win->writes;
    const int reads = win->reads;
    // The frame was already taken during delivery, so a further call must not store the same
    // samples again, even though the parent still reports 10 values.
    EXPECT_EQ(0, win->ProcessRB(GetParam()));
    src.SetOBNumValuesAvailable(0);
    win->SignalProcessing();
    EXPECT_EQ(0, win->processResult);
    EXPECT_EQ(writes, win->writes);
    EXPECT_EQ(reads, win->reads);
}

TEST_P(RingTest, LinearCopyIsBuiltOncePerWrite) {
    src.Deliver({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    std::vector<double> first = Linear();
    // The 10 delivered values take the newest places, 25 to 34, with the ring's initial zeros
    // before them.
    EXPECT_EQ(1.0, first[25]);
    // Marks the copy; without a new write the marked copy comes back.
    if (GetParam() == RB_FLOAT)
        win->BuildLinearMemory_f()[0] = -9;
    else if (GetParam() == RB_DOUBLE)
        win->BuildLinearMemory_d()[0] = -9;
    else
        win->BuildLinearMemory_i()[0] = -9;
    EXPECT_EQ(-9.0, Linear()[0]);
    // A write makes the marked copy out of date. With 20 values in 35 places, the first 15 entries
    // are zeros again, so the mark at index 0 must be gone.
    src.Deliver({11, 12, 13, 14, 15, 16, 17, 18, 19, 20});
    EXPECT_EQ(0.0, Linear()[0]);
}

// The copy made before a resize does not outlive it: after the ring grows or
// shrinks, the copy has the new ring's size and its values in time order.
TEST_P(RingTest, LinearCopyFollowsTheRingThroughResizes) {
    std::vector<int> history;
    int next = 1;
    auto deliver = [&] {
        std::vector<int> frame;
        for (int i = 0; i < 10; ++i)
            frame.push_back(next++);
        history.insert(history.end(), frame.begin(), frame.end());
        src.Deliver(frame);
    };
    deliver();
    ASSERT_EQ(35u, Linear().size());
    // The windows of 45 and 15 samples plus a frame of 10 give rings of 55 and then 25, one larger
    // and one smaller than the ring before it.
    for (const double seconds : {0.045, 0.015}) {
        ASSERT_EQ(0, win->SetRBProcessTime_sec(seconds));
        // The resize empties the ring, so the record of expected values starts afresh. The running
        // number goes on counting, which lets any leftover old sample stand out.
        history.clear();
        const unsigned int size = win->GetRBSize();
        std::vector<double> expected(size, 0.0);
        EXPECT_EQ(expected, Linear()) << seconds;
        for (int pass = 0; pass < 7; ++pass)
            deliver();
        // The newest values, oldest first, behind the zeros of the new ring.
        const std::size_t kept = std::min<std::size_t>(size, history.size());
        std::copy(history.end() - static_cast<std::ptrdiff_t>(kept), history.end(),
                  expected.end() - static_cast<std::ptrdiff_t>(kept));
        EXPECT_EQ(expected, Linear()) << seconds;
    }
}

TEST_P(RingTest, UnreadValuesAreNeverOverwritten) {
    // Without reads no place is released, so the ring can only fill up.
    win->SetRBReadRequested(false);
    for (int pass = 0; pass < 4; ++pass)
        src.Deliver({pass, pass, pass, pass, pass, pass, pass, pass, pass, pass});
    // 40 values for 35 places: the last 5 did not fit, and the pass ended.
    EXPECT_TRUE(win->GetRBOverrun());
    // An overrun is reported by its own flag and not through the result of ProcessRB, so both have
    // to be checked.
    EXPECT_EQ(0, win->processResult);
    // Reading by hand still works: 35 values are there to be taken, and asking for one more
    // afterwards is refused with -103.
    EXPECT_EQ(0, win->ReadRB(GetParam(), 35));
    EXPECT_EQ(-103, win->ReadRB(GetParam(), 1));
    EXPECT_EQ(-100, win->ReadRB(static_cast<RingBufferUsageT>(4), 1));
}

INSTANTIATE_TEST_SUITE_P(Usages, RingTest, ::testing::Values(RB_FLOAT, RB_DOUBLE, RB_INT16),
                         [](const auto& info) {
                             // Parameter names must be unique and made of letters, digits or
                             // underscores, as they become part of the test names.
                             return info.param == RB_FLOAT    ? std::string("Float")
                                    : info.param == RB_DOUBLE ? std::string("Double")
                                                              : std::string("Int16");
                         });

} // namespace
