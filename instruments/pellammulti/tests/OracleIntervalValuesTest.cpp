// The interval values of a whole-body axis (weighted RMS, crest factor, MTVV
// and vibration dose value) from the engine modules a channel hangs under
// its weighting, against the closed forms for a sine and for a sine with a
// one-second burst.
#include "ModeWindowRig.h"
#include "OracleSupport.h"
#include "TempDir.h"

#include "VAZDetectors.h"
#include "VAZIIR.h"
#include "VAZIvDetectors.h"
#include "VAZVibWeighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using oracle_support::OracleSourceT;
using oracle_support::WeightingT;

constexpr double kOivRate = 8000.0;
// Frames of one second: the running RMS over one second ends with each.
constexpr unsigned int kOivFrame = 8000;
constexpr double kOivFrequency = 4.0;

// Asks its parent for one data type: the one value per frame of an interval
// module, or the samples of the weighting, which it keeps when asked to.
struct OivReaderT : VAZModule {
    explicit OivReaderT(VAZDataTypeT type, std::vector<double>* keep = nullptr) : keep_(keep) {
        SetType(VAZModuleType::VAZEndpointTime);
        SetNativeInput(type);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        const auto* in = static_cast<const double*>(GetParentsOutBuffer(VAZ_DT_DOUBLE));
        if (keep_ != nullptr && in != nullptr)
            keep_->insert(keep_->end(), in, in + GetParentsOBNumValuesAvailable());
        return 0;
    }

private:
    std::vector<double>* keep_;
};

const WeightingT& OivWk() {
    for (const WeightingT& w : oracle_support::Weightings())
        if (w.name == "Wk")
            return w;
    static const WeightingT none;
    ADD_FAILURE() << "Wk missing";
    return none;
}

double OivWeightAt(double f) {
    for (const oracle_support::BandT& b : OivWk().bands)
        if (b.nominal == f)
            return b.atNominal;
    ADD_FAILURE() << "no band at " << f;
    return 0.0;
}

// The Wk chain of a whole-body axis. The chain runs from the start (a
// reader keeps the weighting busy, as the first interval modules do in a
// channel); the interval modules read here are connected once the weighting
// has settled, as the window restarts them after its start delay.
struct OivAxisT {
    OivAxisT() : source(kOivRate, kOivFrame) {
        const WeightingT& w = OivWk();
        ok = VAZAutoConnect(lowPass, &source, w.f2, 2) == 1 &&
             VAZAutoConnect(highPass, lowPass, w.f1, 2) == 1 &&
             VAZAutoConnect(weight, highPass, w.type) == 1 &&
             weight->ConnectChildModule(new OivReaderT(VAZ_DT_DOUBLE, &weighted),
                                        VAZDataTypeBit(VAZ_DT_DOUBLE)) == 0;
    }
    void StartIntervals() {
        restart = weighted.size();
        ok = ok && VAZAutoConnect(rms, weight) == 1 && VAZAutoConnect(peak, weight) == 1 &&
             VAZAutoConnect(running, weight, 1.0) == 1 && VAZAutoConnect(dose, weight) == 1;
        for (VAZModule* m : {static_cast<VAZModule*>(rms), static_cast<VAZModule*>(peak),
                             static_cast<VAZModule*>(running), static_cast<VAZModule*>(dose)}) {
            ok = ok && m->ConnectChildModule(new OivReaderT(VAZ_DT_FRAME_DOUBLE),
                                             VAZDataTypeBit(VAZ_DT_FRAME_DOUBLE)) == 0;
        }
    }
    static double Value(VAZModule* m) {
        const auto* v = static_cast<const double*>(m->GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
        return v != nullptr ? v[0] * m->GetSIMultiplier() : -1.0;
    }
    // Seconds of sine of the amplitude; the largest running RMS at the
    // frame ends is kept as MTVV.
    void Send(double amplitude, int seconds) {
        source.SendSine(kOivFrequency, amplitude, 0.0, static_cast<long long>(seconds) * kOivFrame,
                        [this] {
                            if (running != nullptr)
                                mtvv = std::max(mtvv, Value(running));
                        });
    }

    OracleSourceT source;
    TVRTPIIR* lowPass = nullptr;
    TVRHPIIR* highPass = nullptr;
    TVRIIR8041* weight = nullptr;
    VAZIvTRMS* rms = nullptr;
    VAZIvPeakAbs* peak = nullptr;
    TVRTRMS* running = nullptr;
    VAZIvVDV* dose = nullptr;
    double mtvv = 0.0;
    bool ok = false;
    // The weighted samples and where the intervals restarted.
    std::vector<double> weighted;
    std::size_t restart = 0;
};

} // namespace

// A steady sine of amplitude A over T seconds: a_w = A |W| / sqrt 2, crest
// factor sqrt 2, MTVV = a_w, VDV = A |W| (3T/8)^(1/4).
TEST(OracleIntervalValues, SteadySineGivesTheClosedForms) {
    OivAxisT axis;
    ASSERT_TRUE(axis.ok);
    const double a = 0.8;
    axis.Send(a, 12);
    axis.StartIntervals();
    ASSERT_TRUE(axis.ok);
    const int t = 8;
    axis.Send(a, t);

    const double b = a * OivWeightAt(kOivFrequency);
    const double aw = OivAxisT::Value(axis.rms);
    EXPECT_NEAR(aw, b / std::sqrt(2.0), 1e-4 * b);
    EXPECT_NEAR(OivAxisT::Value(axis.peak) / aw, std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(axis.mtvv, aw, 1e-4 * b);
    EXPECT_NEAR(OivAxisT::Value(axis.dose), b * std::pow(3.0 * t / 8.0, 0.25), 1e-4 * b);
}

// 4 s of A, 1 s of 4A, 5 s of A: the burst fills one running-RMS window, so
// MTVV is near 4 A |W| / sqrt 2 while a_w spreads the burst's energy over
// ten seconds; MTVV / a_w near 4 / sqrt(25/10), beyond the 1.5 that calls
// for the additional methods. The weighting rings at the amplitude steps, so
// the modules are held to the statistics of the weighted samples themselves
// and the closed forms to a few percent.
TEST(OracleIntervalValues, BurstRaisesMtvvBeyondOneAndAHalfTimesTheRms) {
    OivAxisT axis;
    ASSERT_TRUE(axis.ok);
    const double a = 0.5;
    axis.Send(a, 12);
    axis.StartIntervals();
    ASSERT_TRUE(axis.ok);
    axis.Send(a, 4);
    axis.Send(4.0 * a, 1);
    axis.Send(a, 5);

    // The statistics of the weighted samples since the restart.
    const std::vector<double> x(axis.weighted.begin() + static_cast<std::ptrdiff_t>(axis.restart),
                                axis.weighted.end());
    ASSERT_EQ(x.size(), 10u * kOivFrame);
    double squares = 0.0, fourth = 0.0, peak = 0.0, mtvv = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        squares += x[i] * x[i];
        fourth += x[i] * x[i] * x[i] * x[i];
        peak = std::max(peak, std::fabs(x[i]));
        if ((i + 1) % kOivFrame == 0) {
            double window = 0.0;
            for (std::size_t k = i + 1 - kOivFrame; k <= i; ++k)
                window += x[k] * x[k];
            mtvv = std::max(mtvv, std::sqrt(window / kOivFrame));
        }
    }
    const double aw = std::sqrt(squares / static_cast<double>(x.size()));
    EXPECT_NEAR(OivAxisT::Value(axis.rms), aw, 1e-9 * aw);
    EXPECT_NEAR(OivAxisT::Value(axis.peak), peak, 1e-6 * peak);
    EXPECT_NEAR(axis.mtvv, mtvv, 1e-9 * mtvv);
    const double vdv = std::pow(fourth / kOivRate, 0.25);
    EXPECT_NEAR(OivAxisT::Value(axis.dose), vdv, 1e-9 * vdv);

    const double b = a * OivWeightAt(kOivFrequency);
    EXPECT_NEAR(aw, b / std::sqrt(2.0) * std::sqrt(25.0 / 10.0), 0.03 * aw);
    EXPECT_NEAR(mtvv, 4.0 * b / std::sqrt(2.0), 0.05 * mtvv);
    EXPECT_NEAR(vdv, b * std::pow(3.0 / 8.0 * (9.0 + 256.0), 0.25), 0.05 * vdv);
    EXPECT_GT(axis.mtvv / OivAxisT::Value(axis.rms), 1.5);
}

namespace {

// Amplitude of the burst signal at t: loud for one second from start.
double OivBurstEnvelope(double t, double start, double quiet, double loud) {
    return t >= start && t < start + 1.0 ? loud : quiet;
}

} // namespace

// The whole-body window's own run on the scripted device, Z with the burst,
// X and Y steady: it ends by its duration in one stored result whose Z
// values carry the ratio and set the shock note; the steady axes set none.
TEST(OracleIntervalValues, BurstInTheWindowsRunSetsTheShockNote) {
    using mode_rig::ModeRig;
    ModeRig<TForm_Pellam2631> rig(mode_rig::ModeRigOptions(160));
    mode_rig::AssignAll(rig);
    mode_rig::Choose(rig, 13, "00:00:10");
    auto& w = *rig.form;
    ASSERT_NE(w.currentMode, nullptr);
    ASSERT_EQ(w.currentMode->axisMask, 7u);
    TempDirT folder{"oivburst"};
    w.storageFolder = folder.upath() + "/";
    w.VrNumEdit_DelayStart->SetValue(2.0);

    // 16-bit words on this rig: strong signals keep the quantisation small.
    const double f = kOivFrequency, quiet = 10.0, loud = 100.0;
    // The burst lies in the sixth second of the measurement, whole
    // seconds of the rig's clock (8 cycles a second).
    const double burst = 2.0 + 5.0;
    for (int input = 0; input < 2; ++input)
        rig.SetSine(input, quiet, f);
    rig.SetSignal(2, [=](std::int64_t i, double rate) {
        const double t = static_cast<double>(i) / rate;
        return OivBurstEnvelope(t, burst, quiet, loud) *
               std::sin(2.0 * oracle_support::kPi * f * t);
    });
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0 + 10.0 + 1.0);
    ASSERT_FALSE(w.SwitchedOn) << "ended by its duration";
    ASSERT_EQ(w.measurementStorage.size(), 1u);
    const ResultT& r = *w.measurementStorage.back();

    const double b = OivWeightAt(f);
    const double T = 10.0;
    const double rms = b / std::sqrt(2.0) * std::sqrt((quiet * quiet * (T - 1) + loud * loud) / T);
    EXPECT_NEAR(r.value[2], rms, 0.05 * rms);
    EXPECT_NEAR(r.mtvv[2], b * loud / std::sqrt(2.0), 0.05 * b * loud);
    ASSERT_GT(r.mtvv[2] / r.value[2], 1.5);
    EXPECT_NE(r.flags & (resultShockX << 2), 0u);
    // X and Y (Wd, k 1.4): steady, their MTVV is their RMS.
    for (int axis = 0; axis < 2; ++axis)
        EXPECT_NEAR(r.mtvv[axis] / r.value[axis], 1.0, 0.03) << axis;
    EXPECT_EQ(r.flags & ((resultShockX << 0) | (resultShockX << 1)), 0u);
    EXPECT_NE(r.noteShort.ToUtf8().find("Stosshaltigkeit vorhanden."), std::string::npos)
        << r.noteShort.ToUtf8();
}
