// The channel's mode chains under its analog input (decimation or not, the
// envelope demodulators, the weightings) and the channel's handling of
// arriving data: spectra into the history ring with their times, the level of
// the level endpoint, and stored spectra converted into display values.
#include "Fennic3DChainSupport.h"
#include "Fennic3DRigSupport.h"

#include "ComCtrls.h"
#include "FennicSignalFrames.h"
#include "SpectrumFeed.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZWeighting.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

using fennic3d_rig::ClassOf;
using fennic3d_rig::Num;

// The modules from the input down to the endpoint, with the parameters the
// chain chose, "input > A > B(x)"; "" when the endpoint hangs nowhere.
std::string PathTo(VAZEndpoint* endpoint) {
    std::vector<std::string> names;
    for (VAZModule* m = endpoint->GetParent(); m != nullptr; m = m->GetParent()) {
        std::string name = ClassOf(*m);
        if (auto* d = dynamic_cast<TVRTPFIRd*>(m))
            name += "(" + Num(d->GetCutOffFrequency1()) + ")";
        else if (auto* w = dynamic_cast<TVRIIRWeight*>(m))
            name += "(" + std::to_string(w->GetFilterType()) + ")";
        else if (dynamic_cast<VAZInput*>(m) != nullptr)
            name = "input";
        names.insert(names.begin(), name);
    }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " > ") + name;
    return text;
}

class ChannelChainTest : public ::testing::Test {
protected:
    explicit ChannelChainTest(bool microphones = false)
        : rig(RigOptions{450, 1, 2048.0, 8.0, 4, microphones, 0}) {
        channel().GetInput24()->ChangeInput(0);
        rig.form->blockTime = 1.0;
        rig.form->overlap = 0.5;
        rig.form->windowIndex = 1;
        rig.form->triggerMode = 0;
    }
    Fennic3DChannel& channel() { return *rig.Channel(); }

    Fennic3DRig rig;
};

TEST_F(ChannelChainTest, ModeChainsUnderTheInput) {
    struct Case {
        int mode;
        double fMax;
        bool rectify;
        const char* path;
    } cases[] = {
        // fs/4 = 512 Hz equal to fmax: no decimator (strictly above only).
        {0, 512.0, false, "input > TVRFFTPro > VAZWeightF"},
        {0, 500.0, false, "input > TVRTPFIRd(500) > TVRFFTPro > VAZWeightF"},
        // Envelope band 100..400 Hz: 400 Hz is below fs/4, so decimated
        // first; the demodulated signal is decimated again to fmax.
        {1, 100.0, false,
         "input > TVRTPFIRd(400) > TVRTPIIR > TVRHPIIR > TVRIIRHilbert > VAZMag > TVRTPFIRd(100) "
         "> TVRFFTPro"},
        {1, 100.0, true,
         "input > TVRTPFIRd(400) > TVRTPIIR > TVRHPIIR > VAZRect > TVRTPFIRd(100) > TVRFFTPro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", fmax " << c.fMax);
        rig.form->mode = c.mode;
        channel().FMax = c.fMax;
        channel().EnvelopeLow = 100.0;
        channel().EnvelopeHigh = 400.0;
        channel().EnvelopeRectify = c.rectify;
        channel().BuildChain();
        EXPECT_EQ(c.path, PathTo(channel().SpectrumEndpoint));
        auto* fft = dynamic_cast<TVRFFTPro*>(channel().SpectrumEndpoint->GetParent());
        if (fft == nullptr && channel().SpectrumEndpoint->GetParent() != nullptr)
            fft = dynamic_cast<TVRFFTPro*>(channel().SpectrumEndpoint->GetParent()->GetParent());
        ASSERT_NE(nullptr, fft);
        EXPECT_DOUBLE_EQ(0.5, fft->GetOverlapping());
        channel().DetachEndpoints();
        EXPECT_EQ("", PathTo(channel().SpectrumEndpoint));
    }
    // A mode outside the three builds nothing.
    rig.form->mode = 3;
    channel().BuildChain();
    EXPECT_EQ(nullptr, channel().SpectrumEndpoint->GetParent());
}

class AcousticChainTest : public ChannelChainTest {
protected:
    AcousticChainTest() : ChannelChainTest(true) {}
};

TEST_F(AcousticChainTest, WeightingInFrontOfTheDecimation) {
    ASSERT_NE(nullptr, channel().AcousticFrame);
    struct Case {
        int weighting; // the frame's value: 0 lin, 1 A, 2 B, 3 C
        const char* path;
    } cases[] = {
        {0, "input > TVRTPFIRd(500) > TVRFFTPro > VAZWeightF"},
        {1, "input > TVRIIRWeight(13) > TVRTPFIRd(500) > TVRFFTPro > VAZWeightF"},
        {3, "input > TVRIIRWeight(15) > TVRTPFIRd(500) > TVRFFTPro > VAZWeightF"},
    };
    rig.form->mode = Fennic3DChannel::ModeAcoustics;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weighting);
        channel().AcousticFrame->Weighting = c.weighting;
        channel().FMax = 500.0;
        channel().BuildChain();
        EXPECT_EQ(c.path, PathTo(channel().SpectrumEndpoint));
        channel().DetachEndpoints();
    }
}

// ---- Arriving data ----

constexpr float kSmallest = std::numeric_limits<float>::min();

using spectrum_feed::SpectrumSource;

// Writes the values into the source and into the buffer the endpoint copies
// them to, without running the endpoint (the test hands it to the channel
// itself).
void WriteSpectrum(SpectrumSource* source, const std::vector<std::complex<float>>& values,
                   VAZEndpoint* endpoint) {
    source->Write(values);
    auto* in = static_cast<std::complex<float>*>(endpoint->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT));
    ASSERT_NE(nullptr, in);
    std::copy(values.begin(), values.end(), in);
    endpoint->SetOBNumValuesAvailable(static_cast<unsigned int>(values.size()));
}

class ChannelDataTest : public ChannelChainTest {
protected:
    ChannelDataTest() {
        rig.form->spectraKept = 4;
        rig.form->linesInternal = 4;
        rig.form->lineSpacing = 1.0;
        rig.form->hopTime = 0.5;
        rig.form->spectrumTime = 0.0;
        channel().RebuildHistory();
        channel().AllocateHistory(1.0, 5);
        source = new SpectrumSource(5);
        source->ConnectChildModule(channel().SpectrumEndpoint,
                                   VAZDataTypeBit(channel().SpectrumEndpoint->GetNativeInput()));
    }
    // Spectrum number s: every line holds (s, 0) but line 2, which holds v.
    void Arrive(float s, std::complex<float> v = {}) {
        std::vector<std::complex<float>> values(5, {s, 0.0f});
        values[2] = v;
        WriteSpectrum(source, values, channel().SpectrumEndpoint);
        channel().ProcessData(channel().SpectrumEndpoint);
    }
    SpectrumSource* source = nullptr;
};

TEST_F(ChannelDataTest, SpectraFillTheRingWithTheirTimes) {
    for (int s = 1; s <= 5; ++s)
        Arrive(static_cast<float>(s));
    const SpectrumHistoryT& h = channel().History;
    EXPECT_TRUE(channel().NewData);
    EXPECT_EQ(5, h.Received());
    // The fifth spectrum overwrote entry 0; it is the newest and shown.
    EXPECT_EQ(1u, h.WriteIndex());
    EXPECT_EQ(0, channel().GetLastIndex());
    EXPECT_EQ(0, channel().GetShownIndex());
    EXPECT_EQ(5.0f, h.Entry(0)->data->Points()[1].real());
    EXPECT_EQ(std::complex<float>(kSmallest, 0.0f), h.Entry(0)->data->Points()[0]);
    // Times advance by the hop after each stored spectrum: 0, 0.5, ...
    EXPECT_DOUBLE_EQ(2.0, h.Entry(0)->time);
    EXPECT_DOUBLE_EQ(0.5, h.Entry(1)->time);
    EXPECT_DOUBLE_EQ(2.5, rig.form->spectrumTime);

    // Data from another module moves nothing on.
    channel().ProcessData(channel().LevelEndpoint);
    EXPECT_EQ(1u, h.WriteIndex());
    EXPECT_DOUBLE_EQ(2.5, rig.form->spectrumTime);
}

TEST_F(ChannelDataTest, UninitialisedOrWithoutHistoryTakesNothing) {
    channel().Initialised = false;
    Arrive(1.0f);
    EXPECT_EQ(0, channel().History.Received());
    EXPECT_EQ(-105, channel().UpdateAfterCycle());
    channel().Initialised = true;
    EXPECT_EQ(0, channel().UpdateAfterCycle());
    channel().History.Rebuild(0, &channel(), channel().SpectrumEndpoint);
    Arrive(1.0f);
    EXPECT_FALSE(channel().NewData);
    EXPECT_EQ(nullptr, channel().GetShownEntry());
}

TEST_F(ChannelDataTest, StoredSpectrumAsDisplayValues) {
    rig.form->hzToUnit = 1.0;
    rig.form->unitToHz = 1.0;
    rig.form->rectifierFactor = 1.0;
    channel().AmplitudeFactor = 2.0;
    Arrive(3.0f, {0.0f, 0.0f});
    ASSERT_NE(nullptr, rig.form->frequencyAxis);
    struct Case {
        double axisLow, axisHigh; // visible range in Hz
        bool dB;
        long long first;
        std::vector<float> amplitude;
    } cases[] = {
        // Lines floor(1) .. ceil(3) − 1; line 2 is 0: −1e6 in dB.
        {1.0, 3.0, true, 1, {20.0f * std::log10(6.0f), -1e6f}},
        {1.0, 3.0, false, 1, {6.0f, 0.0f}},
        // A range beyond the 5 stored lines is limited to them.
        {2.5, 100.0, false, 2, {0.0f, 6.0f, 6.0f}},
        // Below the first line: from line 0 (the smallest float).
        {-5.0, 1.0, false, 0, {2.0f * kSmallest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.axisLow << " .. " << c.axisHigh);
        rig.form->frequencyAxis->SetMinMax(c.axisLow, c.axisHigh);
        channel().DBDisplay = c.dB;
        long long first = -1;
        const unsigned n = channel().VisibleLines(channel().GetShownIndex(), first);
        ASSERT_EQ(c.amplitude.size(), n);
        EXPECT_EQ(c.first, first);
        std::vector<float> x(n), amplitude(n), phase(n);
        ASSERT_EQ(n, channel().GetShownSpectrum(x.data(), amplitude.data(), phase.data()));
        for (unsigned i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(static_cast<float>(c.first + i), x[i]);
            EXPECT_NEAR(c.amplitude[i], amplitude[i], 1e-5f * std::abs(c.amplitude[i]));
        }
        // Any array may be left out.
        EXPECT_EQ(n, channel().GetShownSpectrum(nullptr, amplitude.data(), nullptr));
    }
    // An entry without a spectrum converts nothing.
    EXPECT_EQ(0u, channel().GetSpectrum(3, nullptr, nullptr, nullptr));
}

TEST_F(ChannelChainTest, LevelOfTheLevelEndpoint) {
    struct Case {
        double value;
        bool dB;
        double level;
    } cases[] = {
        {0.5, false, 1.0}, // × level unit factor 2
        {5.0, true, 20.0},  // 20·log10(10)
        {0.0, true, 0.0},   // no logarithm of 0
        {-1.0, true, 0.0},
    };
    Fennic3DChannel& ch = channel();
    ch.History.Rebuild(1, &ch, ch.SpectrumEndpoint);
    ch.LevelUnitFactor = 2.0;
    ASSERT_DOUBLE_EQ(1.0, ch.LevelEndpoint->GetSIMultiplier());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ch.DBDisplay = c.dB;
        auto* out = static_cast<double*>(ch.LevelEndpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
        ASSERT_NE(nullptr, out);
        out[0] = c.value;
        ch.LevelEndpoint->SetOBNumValuesAvailable(1);
        rig.form->currentLevel = -7.0;
        ch.ProcessData(ch.LevelEndpoint);
        EXPECT_DOUBLE_EQ(c.level, rig.form->currentLevel);
    }
}

} // namespace

namespace {

UnicodeString PanelText(const Fennic3DChannel& channel, int panel) {
    if (channel.StatusBar == nullptr || panel >= channel.StatusBar->Panels()->Count())
        return "<no panel>";
    return channel.StatusBar->Panels()->Items(panel)->Text();
}

TEST(ChannelStartTest, StopKeepsTheSpectraAndTheNextStartDiscardsThem) {
    Fennic3DRig rig;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(0, rig.SwitchOn());
    ASSERT_TRUE(rig.form->SwitchedOn);
    Fennic3DChannel& ch = *rig.Channel();
    const int capacity = ch.History.Capacity();
    ASSERT_EQ(rig.form->spectraKept, capacity);
    EXPECT_EQ(static_cast<unsigned>(rig.form->linesInternal + 1),
              ch.History.Entry(capacity - 1)->data->Count());
    rig.Run(2.5);
    const int received = ch.History.Received();
    ASSERT_GT(received, 0);
    // The data status: the share of the ring filled since the start.
    EXPECT_EQ(fennic3d::T("Daten") + ": " +
                  UnicodeString(std::to_string(received * 100 / capacity)) + " %",
              PanelText(ch, 7));

    ASSERT_EQ(0, rig.SwitchOff());
    EXPECT_EQ(nullptr, ch.SpectrumEndpoint->GetParent());
    EXPECT_TRUE(ch.HasLastEntry()) << "a stop keeps the spectra";

    ASSERT_EQ(0, rig.SwitchOn());
    EXPECT_EQ(0, ch.History.Received());
    EXPECT_EQ(0u, ch.History.WriteIndex());
    for (int i = 0; i < ch.History.Capacity(); ++i)
        EXPECT_FALSE(ch.History.Entry(i)->filled) << i;
    EXPECT_EQ(fennic3d::T("Daten") + ": 0 %", PanelText(ch, 7));
}

} // namespace
