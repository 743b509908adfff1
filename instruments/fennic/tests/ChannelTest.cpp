// The analyzer channel on its own: result sets taking spectra from their
// endpoints, the trigger level of the level endpoint, the status routines
// behind the status bar and the channel's settings keys.
#include "FennicRigSupport.h"

#include "FennicChannelStatus.h"
#include "FennicFrameFFT.h"
#include "FennicKernels.h"
#include "Formathelper.h"
#include "ComboBoxWithIndex.h"
#include "FennicSignalFrames.h"
#include "SpectrumFeed.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

// This is the smallest positive normal float, not the most negative value. The tests expect it as
// the real part of freshly allocated points and of point 0 in a copied spectrum, where a logarithm
// still gives a finite result.
constexpr float kSmallest = std::numeric_limits<float>::min();

using spectrum_feed::SpectrumSource;

// A per-frame double source for the level endpoint.
class LevelSource : public VAZModule {
public:
    // Input and output are both declared as one double per frame, the same type that Deliver asks
    // for when it fetches the output buffer.
    LevelSource() {
        SetType(VAZModuleType::VAZPeakAbs);
        SetNativeInput(VAZ_DT_FRAME_DOUBLE);
        SetNativeOutput(VAZ_DT_FRAME_DOUBLE);
    }
    // Pushes one value through the chain synchronously: when the call returns, the connected
    // endpoint has already processed it, so a test can check the result at once. A failed ASSERT
    // in here ends only this function, not the calling test.
    void Deliver(double value) {
        auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
        ASSERT_NE(nullptr, out);
        out[0] = value;
        // The count is announced before the children run, because they are called directly in the
        // loop below and must find the value available.
        SetOBNumValuesAvailable(1);
        for (const ModuleInfo& child : GetConnectedModuleList())
            child.module->SignalProcessing();
    }
};

// Hangs the endpoint under a test source, using the data type that the endpoint itself names as
// its native input. The source is handed back so that the call can wrap a new expression. The
// tests never delete it themselves; each one that uses this helper ends the chain with
// ReleaseChain.
template <class Source> Source* Under(VAZEndpoint* endpoint, Source* source) {
    source->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()));
    return source;
}

// ---- Result sets ----

TEST(ResultSetTest, AllocationAndBinWidth) {
    // The set starts without data. A bin width of 0 means that no width is known: the points
    // exist, but BinSet stays null until a positive width is set.
    FFTDataT set(nullptr, 0);
    set.Allocate(0.0, 5);
    ASSERT_TRUE(set.Data);
    EXPECT_EQ(5u, set.Data->Count());
    EXPECT_EQ(nullptr, set.Data->BinSet());
    set.SetBinWidth(0.0);
    EXPECT_EQ(nullptr, set.Data->BinSet());
    set.SetBinWidth(2.0);
    ASSERT_NE(nullptr, set.Data->BinSet());
    EXPECT_DOUBLE_EQ(2.0, set.Data->BinSet()->Width());

    // A second Allocate replaces both count and width. Index 2 is the last of the three new
    // points, so the check also shows that the fill reaches the end.
    set.Allocate(0.5, 3);
    ASSERT_NE(nullptr, set.Data->BinSet());
    EXPECT_DOUBLE_EQ(0.5, set.Data->BinSet()->Width());
    EXPECT_EQ(std::complex<float>(kSmallest, 0.0f), set.Data->Points()[2]);
    // A negative count is treated as zero and leaves an empty data object. That differs from
    // Clear, after which there is no data object at all.
    set.Allocate(1.0, -4);
    EXPECT_EQ(0u, set.Data->Count());
    set.Clear();
    EXPECT_FALSE(set.Data);
    EXPECT_FALSE(set.NewData);
    EXPECT_FALSE(set.HasData);
}

// Builds a complete rig and gives each of the four channels the input with its own index. The
// status tests rely on this pairing: rig.inputs[0] is channel 0's own input, and rig.inputs[1] is
// a foreign one to it.
class ChannelTest : public ::testing::Test {
protected:
    ChannelTest() : ChannelTest(RigOptions{}) {}
    explicit ChannelTest(RigOptions options) : rig(options) {
        for (int c = 0; c < 4; ++c) {
            FennicChannel* ch = rig.Channel(c);
            // The input is chosen first and activated afterwards, since ActivateInput works on the
            // input object that has just been switched.
            ch->GetInput24()->ChangeInput(c);
            rig.form->ActivateInput(ch->GetInput24());
        }
    }
    FennicChannel& channel(int i) { return *rig.Channel(i); }
    // Reads a status panel's text. A missing bar or a panel index past the end gives a marker
    // text, so the comparison fails with a readable message instead of dereferencing null.
    UnicodeString Panel(int c, int panel) {
        TStatusBar* bar = channel(c).StatusBar;
        if (bar == nullptr || panel >= bar->Panels()->Count())
            return "<no panel>";
        return bar->Panels()->Items(panel)->Text();
    }

    FennicRig rig;
};

// NewData acts as a latch: the first spectrum sets it, and further spectra only raise the sample
// counter until the flag is lowered again. Both modes go through the same steps and differ only in
// what happens to the engine's own buffer.
TEST_F(ChannelTest, SpectraAreTakenOncePerCycleAndCountedEachTime) {
    struct Case {
        int mode;
        std::complex<float> firstPoint; // what point 0 of the copy holds
    } cases[] = {{0, {kSmallest, 0.0f}}, {1, {kSmallest, 0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        rig.form->AnalysisMode = c.mode;
        FennicChannel& ch = channel(0);
        ch.AllocateDataSets(1.0, 4);
        // Both modes run on the same channel, so the counter has to start from zero in each pass
        // for the expected 6 and 12 to hold.
        ch.SampleCounter = 0;
        FFTDataT* set = ch.ResultSet(0);
        auto* source = Under(set->Endpoint, new SpectrumSource(4));
        source->Deliver({{5.0f, 1.0f}, {1.0f, 2.0f}, {3.0f, 4.0f}, {6.0f, 0.0f}});
        EXPECT_TRUE(set->NewData);
        EXPECT_TRUE(set->HasData);
        // Four points count as 6 samples, which matches 2 * (4 - 1), the length of a real
        // transform with four lines.
        EXPECT_EQ(6, ch.SampleCounter);
        // The source sent 5 + 1i for point 0, yet the copy holds the tiny filler in both modes.
        // The remaining points arrive unchanged, as point 2 shows.
        EXPECT_EQ(c.firstPoint, set->Data->Points()[0]);
        EXPECT_EQ(std::complex<float>(3.0f, 4.0f), set->Data->Points()[2]);
        // The DC line of the engine buffer is cleared in mode 0 only.
        unsigned int n = 0;
        // This is the endpoint's buffer, not the channel's copy. It has to be read before the next
        // delivery overwrites it.
        auto* engine = static_cast<std::complex<float>*>(
            set->Endpoint->GetOutBuffer(VAZ_DT_COMPLEX_FLOAT, n));
        ASSERT_NE(nullptr, engine);
        EXPECT_EQ(c.mode == 0 ? std::complex<float>(0.0f, 0.0f) : std::complex<float>(5.0f, 1.0f),
                  engine[0]);

        // A second spectrum in the same cycle is counted, not copied.
        source->Deliver({{7.0f, 0.0f}, {7.0f, 0.0f}, {7.0f, 0.0f}, {7.0f, 0.0f}});
        EXPECT_EQ(12, ch.SampleCounter);
        EXPECT_EQ(std::complex<float>(3.0f, 4.0f), set->Data->Points()[2]);
        // After the window's cycle it is taken again.
        set->NewData = false;
        source->Deliver({{7.0f, 0.0f}, {7.0f, 0.0f}, {7.0f, 0.0f}, {7.0f, 0.0f}});
        EXPECT_EQ(std::complex<float>(7.0f, 0.0f), set->Data->Points()[2]);
        // The next pass connects a new source to the same endpoint, so the old chain has to go
        // first.
        ch.ReleaseChain();
    }
}

// While OrderAxis is set, allocating, taking and clearing data concern the order set alone. The
// frequency sets keep their 8 points through all of it, so they are still there when the axis is
// switched back.
TEST_F(ChannelTest, OrderAnalysisUsesOnlyTheOrderSet) {
    FennicChannel& ch = channel(0);
    ch.AllocateDataSets(1.0, 8);
    rig.form->OrderAxis = true;
    // It is the same call as before, but it now reaches only the order set: 16 points there, while
    // the sets below kOrder stay at 8.
    ch.AllocateDataSets(0.25, 16);
    EXPECT_EQ(16u, ch.ResultSet(FennicChannel::kOrder)->Data->Count());
    for (int s = 0; s < FennicChannel::kOrder; ++s)
        EXPECT_EQ(8u, ch.ResultSet(s)->Data->Count()) << s;
    // A spectrum at set 0's endpoint is not taken while orders are shown.
    auto* source = Under(ch.ResultSet(0)->Endpoint, new SpectrumSource(8));
    source->Deliver(std::vector<std::complex<float>>(8, {1.0f, 0.0f}));
    EXPECT_FALSE(ch.ResultSet(0)->NewData);
    ch.ClearDataSets();
    EXPECT_FALSE(ch.ResultSet(FennicChannel::kOrder)->Data);
    EXPECT_TRUE(ch.ResultSet(0)->Data);
    ch.ReleaseChain();
    rig.form->OrderAxis = false;
}

// A delivered level is multiplied by LevelFactor and the endpoint's SI multiplier before it
// reaches the window: 0.25 * 2 gives the 0.5 in the first check. With the unit text "dB" the
// product is then converted to decibels.
TEST_F(ChannelTest, LevelEndpointSetsTheWindowsTriggerLevel) {
    FennicChannel& ch = channel(0);
    ch.LevelFactor = 2.0;
    auto* source = Under(ch.LevelEndpoint, new LevelSource);
    source->Deliver(0.25);
    EXPECT_DOUBLE_EQ(0.5 * ch.LevelEndpoint->GetSIMultiplier(), rig.form->TriggerLevelValue);

    ASSERT_NE(nullptr, ch.SignalFrame);
    const UnicodeString unit = ch.SignalFrame->UnitText;
    ch.SignalFrame->UnitText = "dB";
    // This factor cancels the SI multiplier, so the delivered 10 reaches the logarithm as it is:
    // 20 * log10(10) = 20.
    ch.LevelFactor = 1.0 / ch.LevelEndpoint->GetSIMultiplier();
    source->Deliver(10.0);
    EXPECT_NEAR(20.0, rig.form->TriggerLevelValue, 1e-9);
    // Zero has no logarithm. The window gets 0.0 for it rather than minus infinity.
    source->Deliver(0.0);
    EXPECT_DOUBLE_EQ(0.0, rig.form->TriggerLevelValue);
    ch.SignalFrame->UnitText = unit;

    ch.Active = false;
    // An inactive channel turns the endpoint away with this return value. The method is called
    // directly here because Deliver does not pass return values on.
    EXPECT_EQ(-105, ch.ProcessEndpointData(ch.LevelEndpoint));
    ch.ReleaseChain();
}

// This is the way back from the window's level to the channel's units. Linear: 40 / 4 = 10. In dB
// the level is first turned into a linear value and then divided: 10^(40 / 20) = 100, and 100 / 4
// = 25. The result is therefore linear in both cases.
TEST_F(ChannelTest, TriggerLevelInChannelUnits) {
    FennicChannel& ch = channel(0);
    ASSERT_NE(nullptr, ch.SignalFrame);
    rig.form->TriggerLevel = 40.0;
    ch.LevelFactor = 4.0;
    EXPECT_DOUBLE_EQ(10.0, ch.GetTriggerLevel());
    const UnicodeString unit = ch.SignalFrame->UnitText;
    ch.SignalFrame->UnitText = "dB";
    EXPECT_DOUBLE_EQ(25.0, ch.GetTriggerLevel());
    ch.SignalFrame->UnitText = unit;
}

TEST_F(ChannelTest, ExportColumnsOfTheVisibleLines) {
    FennicChannel& ch = channel(0);
    ch.AllocateDataSets(2.0, 8);
    FFTDataT& set = *ch.CurrentResult;
    set.SIMultiplier = 0.5;
    set.HasData = true;
    auto points = set.Data->Points();
    points[2] = {3.0f, 4.0f};
    points[3] = {0.0f, -2.0f};
    points[4] = {0.0f, 0.0f};
    ch.UnitFactor = 4.0;
    // The axis limits are in the displayed unit, so the 4 and 9 of the line count have to be
    // divided by the unit factor to select the same lines.
    rig.form->Chart1->BottomAxis()->SetMinMax(4.0 / rig.form->GetFrequencyUnitFactor(),
                                              9.0 / rig.form->GetFrequencyUnitFactor());
    // Lines floor(4 / 2) = 2 to ceil(9 / 2) - 1 = 4.
    ASSERT_EQ(3, CountLinesInRange(*set.Data, 4.0, 9.0));
    struct Case {
        bool dB;
        float amplitude[3];
    } cases[] = {
        {false, {10.0f, 4.0f, 0.0f}},
        {true, {20.0f, static_cast<float>(20.0 * std::log10(4.0)), -1e6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dB);
        ch.DBDisplay = c.dB;
        // FillExportColumns is given no length, so each array must have room for all lines in the
        // axis range. That is why the line count above is an ASSERT: with more than three lines
        // the call would write past the end.
        float x[3] = {}, amplitude[3] = {}, phase[3] = {};
        ch.FillExportColumns(x, amplitude, phase);
        const double toUnit = rig.form->GetOrderFactor();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(static_cast<float>((2 + i) * 2.0 * toUnit), x[i]) << i;
            EXPECT_NEAR(c.amplitude[i], amplitude[i], 1e-4) << i;
        }
        // The phase is in degrees and does not depend on the dB switch: 3 + 4i gives about 53.13,
        // and -2i gives -90.
        EXPECT_NEAR(std::atan2(4.0, 3.0) * 180.0 / std::numbers::pi, phase[0], 1e-4);
        EXPECT_NEAR(-90.0, phase[1], 1e-4);
    }
    // Null columns are skipped.
    float amplitude[3] = {};
    // DBDisplay is still on from the last case, so the expected amplitude is 20 and not 10.
    ch.FillExportColumns(nullptr, amplitude, nullptr);
    EXPECT_NEAR(20.0, amplitude[0], 1e-4);
}

// Clearing does not empty the series. It leaves two points, (0, 0) and (100000, 0), which draw a
// flat line, and it also removes the mark text, the marks' visibility and the peak list.
TEST_F(ChannelTest, ClearedSpectrumIsAFlatZeroLine) {
    FennicChannel& ch = channel(0);
    ASSERT_NE(nullptr, ch.SpectrumSeries);
    ASSERT_NE(nullptr, ch.PhaseSeries);
    for (int i = 0; i < 5; ++i) {
        ch.SpectrumSeries->AddXY(i, 1.0 + i);
        ch.PhaseSeries->AddXY(i, 10.0);
    }
    ch.SpectrumSeries->Marks()->Item(1).Text = "f = 1 Hz";
    ch.SpectrumSeries->Marks()->Visible = true;
    ch.Peaks.resize(3);
    ch.ClearSpectrum();
    // The casts give both pointers one common type, which a braced list in a range-based for loop
    // requires.
    for (TChartSeries* series : {static_cast<TChartSeries*>(ch.SpectrumSeries),
                                 static_cast<TChartSeries*>(ch.PhaseSeries)}) {
        ASSERT_EQ(2, series->Count());
        EXPECT_DOUBLE_EQ(0.0, series->XValues()->Value(0));
        EXPECT_DOUBLE_EQ(100000.0, series->XValues()->Value(1));
        EXPECT_DOUBLE_EQ(0.0, series->YValues()->Value(0));
        EXPECT_DOUBLE_EQ(0.0, series->YValues()->Value(1));
    }
    EXPECT_EQ("", ch.SpectrumSeries->Marks()->ItemOf(1).Text.ToUtf8());
    EXPECT_FALSE(ch.SpectrumSeries->Marks()->Visible);
    EXPECT_TRUE(ch.Peaks.empty());
}

// ---- Status routines ----

// A host over a real channel that counts repaints and sets the mode.
class CountingHost : public FennicStatusHostT {
public:
    // Only a reference is kept, so the channel must outlive the host. The tests pass a channel of
    // the fixture's rig, which lives until the test has ended.
    explicit CountingHost(FennicChannel& channel) : channel_(channel) {}
    InstrumentChannelT* StatusChannel() override { return &channel_; }
    TStatusBar* StatusBarOfChannel() override { return channel_.StatusBar; }
    int StatusAnalysisMode() const override { return mode; }
    void RepaintStatus() override { ++repaints; }

    // This mode is independent of the window's AnalysisMode. A test that sets it changes only what
    // the status routines see through the host.
    int mode = 1;
    int repaints = 0;

private:
    FennicChannel& channel_;
};

// The text is type and serial joined by a blank, and both the return value and the panel must show
// it. The connected flag follows the mode too: the same "KS80" counts as a sensor in mode 1 and as
// none in mode 5.
TEST_F(ChannelTest, SensorTextByDescriptionAndMode) {
    CountingHost host(channel(0));
    Sensor& sensor = *rig.sensors[0];
    struct Case {
        int mode;
        const char* type; // empty type and serial: no description
        bool connected;
        std::string text;
    } cases[] = {
        {1, "KS80", true, "KS80 1001"},
        {1, "", false, "<kein Sensor>"},
        // Mode 5 needs a microphone, whatever the description.
        {5, "KS80", true, "<kein Mikrofon>"},
        {5, "", false, "<kein Mikrofon>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        host.mode = c.mode;
        sensor.SetType(c.type);
        // The condition looks at the first character of the type, so an empty type also blanks the
        // serial and the sensor has no description at all.
        sensor.SetSerial(*c.type != 0 ? "1001" : "");
        EXPECT_EQ(c.text, UpdateSensorStatus(host).ToUtf8());
        EXPECT_EQ(c.connected, channel(0).GetInput24()->IsSensorConnected());
        EXPECT_EQ(c.text, Panel(0, StatusPanel::Sensor).ToUtf8());
    }
    // Through the channel with the window's mode.
    sensor.SetType("KS80");
    sensor.SetSerial("1001");
    rig.form->AnalysisMode = 1;
    channel(0).UpdateSensorStatus();
    EXPECT_EQ("KS80 1001", Panel(0, StatusPanel::Sensor).ToUtf8());
}

// Without an input there is nothing to describe: the routine returns an empty text and leaves the
// panel untouched, instead of writing the "no sensor" text.
TEST_F(ChannelTest, WithoutAnInputTheSensorTextStays) {
    CountingHost host(channel(0));
    channel(0).SetStatusText(StatusPanel::Sensor, "Sensor");
    channel(0).GetInput24()->ClearInput();
    EXPECT_EQ("", UpdateSensorStatus(host).ToUtf8());
    EXPECT_EQ("Sensor", Panel(0, StatusPanel::Sensor).ToUtf8());
}

class MicrophoneChannelTest : public ChannelTest {
protected:
    // The options have to pass through the base constructor, because the rig is built from them
    // there, before the body of this class could change anything.
    MicrophoneChannelTest() : ChannelTest(RigOptions{410, 4, 2048.0, 8.0, 4, true, 0}) {}
};

// This is the counterpart of the mode 5 rows in SensorTextByDescriptionAndMode: with a microphone
// on the input, the same mode shows the description and reports a connected sensor.
TEST_F(MicrophoneChannelTest, MicrophoneShowsItsDescriptionInMode5) {
    CountingHost host(channel(1));
    host.mode = 5;
    EXPECT_EQ("MK250 1002", UpdateSensorStatus(host).ToUtf8());
    EXPECT_TRUE(channel(1).GetInput24()->IsSensorConnected());
}

// One body serves both states through pointers to the setter, the update routine and the query. An
// update returns true and repaints only when the channel's stored flag really changes, in either
// direction.
TEST_F(ChannelTest, OverloadAndUnderloadRepaintOnlyOnChange) {
    struct Case {
        const char* name;
        int (VAZInput::*set)(bool);
        bool (*update)(FennicStatusHostT&, VAZInput*);
        bool (InstrumentInputT::*flag)() const;
    } cases[] = {
        {"overload", &VAZInput::SetOverload, &UpdateOverload, &InstrumentInputT::IsOverload},
        {"underload", &VAZInput::SetUnderload, &UpdateUnderload, &InstrumentInputT::IsUnderload},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case starts the repaint count at zero.
        CountingHost host(channel(0));
        // Both inputs are put into the state. The refusal for the foreign input below can
        // therefore not come from that input lacking the state.
        VAZInput* own = rig.inputs[0].get();
        VAZInput* other = rig.inputs[1].get();
        (own->*c.set)(true);
        (other->*c.set)(true);
        // Another channel's input changes nothing here.
        EXPECT_FALSE(c.update(host, other));
        EXPECT_EQ(0, host.repaints);
        EXPECT_TRUE(c.update(host, own));
        EXPECT_TRUE((channel(0).GetInput24()->*c.flag)());
        EXPECT_EQ(1, host.repaints);
        // The same state again: no repaint.
        EXPECT_FALSE(c.update(host, own));
        EXPECT_EQ(1, host.repaints);
        (own->*c.set)(false);
        EXPECT_TRUE(c.update(host, own));
        EXPECT_FALSE((channel(0).GetInput24()->*c.flag)());
        EXPECT_EQ(2, host.repaints);
        // A null input is accepted and changes nothing.
        EXPECT_FALSE(c.update(host, nullptr));
        (other->*c.set)(false);
    }
}

// The device's validity reaches an input only when the input processes a signal, so both run once
// after the device is changed. After that the rule is the same as for overload: foreign inputs are
// ignored, and one change gives one repaint.
TEST_F(ChannelTest, ValidityFollowsTheChannelsOwnInput) {
    CountingHost host(channel(0));
    VAZInput* own = rig.inputs[0].get();
    rig.device.SetChannelValid(0, false);
    rig.device.SetChannelValid(1, false);
    own->SignalProcessing();
    rig.inputs[1]->SignalProcessing();
    ASSERT_FALSE(own->IsValid());
    EXPECT_FALSE(UpdateValidity(host, rig.inputs[1].get()));
    EXPECT_TRUE(channel(0).IsValid());
    EXPECT_TRUE(UpdateValidity(host, own));
    EXPECT_FALSE(channel(0).IsValid());
    EXPECT_FALSE(UpdateValidity(host, own));
    EXPECT_EQ(1, host.repaints);
    rig.device.SetChannelValid(0, true);
    rig.device.SetChannelValid(1, true);
}

TEST_F(ChannelTest, InputStatusShowsTheChosenSourceForTheOwnInputOnly) {
    // The trigger list's item is the channel index plus one. Item 0 is a separate entry with the
    // prefix "In: ", which is checked with channel 3 only.
    struct Case {
        int channel;
        int item;           // trigger list item that names the channel
        const char* prefix; // its text before the source
    } cases[] = {{0, 1, "1 - "}, {3, 4, "4 - "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        FennicChannel& ch = channel(c.channel);
        ASSERT_NE(nullptr, ch.SignalFrame);
        TComboBox* box = ch.SignalFrame->ComboBox_Inputs;
        ASSERT_NE(nullptr, box);
        VAZInput* own = rig.inputs[static_cast<std::size_t>(c.channel)].get();
        VAZInput* other = rig.inputs[static_cast<std::size_t>(c.channel == 0 ? 1 : 0)].get();
        // The panel takes the text the list showed before its refill.
        box->Items()->Clear();
        box->Items()->Add("vorher");
        box->SetItemIndex(0);
        ch.SetStatusText(StatusPanel::Input, "Gerät");
        ch.UpdateInputStatus(other);
        EXPECT_EQ("Gerät", Panel(c.channel, StatusPanel::Input).ToUtf8());
        // The call for the foreign input has already refilled the list with the own input's
        // description, although the panel stayed as it was. The text is saved now because the next
        // call moves exactly this text into the panel.
        const UnicodeString shown = box->Text();
        EXPECT_EQ(ch.GetInput24()->GetInputDescription(own), shown);
        ch.UpdateInputStatus(own);
        EXPECT_EQ(shown, Panel(c.channel, StatusPanel::Input));
        TComboBoxWithIndex* trigger = rig.form->ComboBoxWithIndex_Trigger;
        ASSERT_NE(nullptr, trigger->GetItem(0, c.item));
        EXPECT_EQ(c.prefix + shown.ToUtf8(), trigger->GetItem(0, c.item)->Text.ToUtf8());
        if (c.channel == 3) {
            ASSERT_NE(nullptr, trigger->GetItem(0, 0));
            EXPECT_EQ("In: " + shown.ToUtf8(), trigger->GetItem(0, 0)->Text.ToUtf8());
        }
    }
}

TEST_F(ChannelTest, AmplitudeParameterTextAndFactor) {
    FennicChannel& ch = channel(0);
    // The factors start from the effective value of a sine: 1 effective is about 1.414 peak and
    // 2.828 peak to peak. The order of the rows matters, since the last two expect what row 2 left
    // behind.
    struct Case {
        int parameter;
        const char* text;
        double factor;
    } cases[] = {
        {0, "Spitz.", std::sqrt(2.0)},
        {1, "Eff.", 1.0},
        {2, "SpSp.", 2.0 * std::sqrt(2.0)},
        // Outside the list: the last state stays.
        {3, "SpSp.", 2.0 * std::sqrt(2.0)},
        {-1, "SpSp.", 2.0 * std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameter);
        ch.SetAmplitudeParameter(c.parameter);
        EXPECT_DOUBLE_EQ(c.factor, ch.ParameterFactor);
        EXPECT_EQ(c.text, Panel(0, StatusPanel::Parameter).ToUtf8());
    }
}

TEST_F(ChannelTest, DataProgressInTheLastPanel) {
    FennicChannel& ch = channel(0);
    ch.Color = 0x00AA00;
    ch.ShowStarted();
    EXPECT_EQ("Daten: 0 %", Panel(0, StatusPanel::Progress).ToUtf8());
    // The process data must be computed before the sample rate, measuring time and overlap are
    // read below.
    ASSERT_TRUE(rig.form->FftFrame->ComputeProcessData());
    const double rate = rig.form->GetSampleRateUsed();
    const double time = rig.form->GetMeasuringTime();
    ASSERT_GT(rate, 0.0);
    ASSERT_GT(time, 0.0);
    const double overlap = rig.form->FftFrame->Overlap;
    // Samples for 40 % of the measuring time.
    ch.SampleCounter = static_cast<std::int64_t>(0.4 * time * rate / (1.0 - overlap));
    // The cast above cuts off the fraction, so the exact percentage is worked out again from the
    // counter instead of assuming 40. It then goes through the same formatter as the panel text.
    const double percent = ch.SampleCounter / rate * (1.0 - overlap) / time * 100.0;
    UnicodeString value;
    DoubleToEngineering(percent, value);
    ch.UpdateStatus();
    EXPECT_EQ("Daten: " + value.ToUtf8() + " %", Panel(0, StatusPanel::Progress).ToUtf8());
    EXPECT_FALSE(ch.DataComplete);
    // Three times about 40 % would be about 120 %. The display stops at 100 and DataComplete is
    // set, which then holds the text even when the counter falls back to 0.
    ch.SampleCounter *= 3;
    ch.UpdateStatus();
    EXPECT_TRUE(ch.DataComplete);
    EXPECT_EQ("Daten: 100 %", Panel(0, StatusPanel::Progress).ToUtf8());
    // Complete data are not counted again.
    ch.SampleCounter = 0;
    ch.UpdateStatus();
    EXPECT_EQ("Daten: 100 %", Panel(0, StatusPanel::Progress).ToUtf8());
    ch.GreyStatus();
    EXPECT_EQ(clGray, ch.StatusBar->Font().Color);
}

// ---- Settings ----

using fennic_rig::Text;

// The channel's own lines (the frames' lines come first).
std::vector<std::string> OwnLines(const TStringList& lines) {
    // Picks lines by their key and keeps their order. The blank at the end of each key is needed:
    // without it "Color" would also match "Color2" lines, and those would be listed twice.
    std::vector<std::string> own;
    for (const std::string& line : Text(lines))
        for (const char* key : {"YMin ", "YMax ", "PhaseMin ", "PhaseMax ", "PhaseRange ",
                                "Color ", "Color2 "})
            if (line.rfind(key, 0) == 0)
                own.push_back(line);
    return own;
}

TEST_F(ChannelTest, SettingsKeysCarryTheChannelIndex) {
    FennicChannel& ch = channel(2);
    ch.Color = 0x112233;
    ch.Color2 = 0x445566;
    ch.PhaseRange = 1;
    TStringList lines;
    // With -1 the keys carry the channel's own index, 2 here. An index from 0 up replaces it, as
    // the second call shows by writing channel 2's values under 0.
    ch.WriteSettings(&lines, -1);
    const std::vector<std::string> own = OwnLines(lines);
    ASSERT_EQ(7u, own.size());
    const char* keys[] = {"YMin 2=", "YMax 2=", "PhaseMin 2=", "PhaseMax 2=", "PhaseRange 2=",
                          "Color 2=", "Color2 2="};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(0u, own[i].rfind(keys[i], 0)) << own[i];
    EXPECT_EQ("PhaseRange 2=1", own[4]);
    // Colours are written as decimal numbers: 0x112233 appears as 1122867.
    EXPECT_EQ("Color 2=" + std::to_string(0x112233), own[5]);
    // The own lines come last.
    EXPECT_EQ(own.back(), Text(lines).back());

    TStringList other;
    ch.WriteSettings(&other, 0);
    EXPECT_EQ("Color2 0=" + std::to_string(0x445566), Text(other).back());
}

// Each channel gets its own colours and axis range, so a mix-up of indices would show. All four
// write into one list, and each reader channel must pick out its own keys from it.
TEST_F(ChannelTest, SettingsRoundTripIntoAnotherWindow) {
    for (int c = 0; c < 4; ++c) {
        FennicChannel& ch = channel(c);
        ch.Color = 0x010203 * (c + 1);
        ch.Color2 = 0x0A0B0C + c;
        ch.PhaseRange = c % 3;
        if (ch.ValueAxis != nullptr)
            AxisParmsT(0.0, 2.0 * (c + 1)).set_axis(ch.ValueAxis);
    }
    TStringList written;
    for (int c = 0; c < 4; ++c)
        channel(c).WriteSettings(&written, -1);

    FennicRig second;
    ConfigIOT reader(&written);
    for (int c = 0; c < 4; ++c)
        second.Channel(c)->ReadSettings(reader);
    TStringList again;
    for (int c = 0; c < 4; ++c)
        second.Channel(c)->WriteSettings(&again, -1);
    EXPECT_EQ(Text(written), Text(again));
    // Comparing the texts alone would also pass if a value were missing from both lists. These two
    // checks tie the result to the values set above: 0x030609 and 2 for channel 2.
    EXPECT_EQ(0x010203 * 3, second.Channel(2)->Color);
    EXPECT_EQ(2, second.Channel(2)->PhaseRange);
}

TEST_F(ChannelTest, MissingOrBadKeysKeepTheCurrentValues) {
    FennicChannel& ch = channel(1);
    ch.Color = 0x123456;
    ch.Color2 = 0x654321;
    ch.PhaseRange = 2;
    TStringList lines;
    // Only the first line takes effect. The second has a value out of range, and the third belongs
    // to channel 0, so PhaseRange and Color2 of channel 1 keep what was set above.
    lines.Add("Color 1=255");
    lines.Add("PhaseRange 1=7");
    lines.Add("Color2 0=1");
    ConfigIOT reader(&lines);
    ch.ReadSettings(reader);
    EXPECT_EQ(255, ch.Color);
    EXPECT_EQ(0x654321, ch.Color2);
    EXPECT_EQ(2, ch.PhaseRange);
}

// Of the two colours only Color stays with the target, and its series keeps showing it. Color2 and
// PhaseRange are taken over from the source.
TEST_F(ChannelTest, CopyingSettingsKeepsTheTargetsColour) {
    FennicChannel& source = channel(0);
    FennicChannel& target = channel(1);
    source.Color = 0x0000FF;
    source.Color2 = 0x00FF00;
    source.PhaseRange = 2;
    target.Color = 0xFF0000;
    target.PhaseRange = 0;
    source.CopySettingsTo(&target);
    EXPECT_EQ(0xFF0000, target.Color);
    ASSERT_NE(nullptr, target.SpectrumSeries);
    EXPECT_EQ(0xFF0000, target.SpectrumSeries->SeriesColor());
    EXPECT_EQ(0x00FF00, target.Color2);
    EXPECT_EQ(2, target.PhaseRange);
    // The source is left alone.
    EXPECT_EQ(0x0000FF, source.Color);
}

// CurrentResult and CurrentEndpoint always have to name the same set, so both are checked after a
// switch. An estimator index out of range is ignored. The order view does not overwrite the chosen
// estimator, which is why ShowFrequencyData finds its way back to the coherence set.
TEST_F(ChannelTest, EstimatorAndOrderDataChooseTheShownSet) {
    FennicChannel& ch = channel(0);
    ch.ShowEstimator(FennicChannel::kCoherence);
    EXPECT_EQ(ch.ResultSet(FennicChannel::kCoherence), ch.CurrentResult);
    EXPECT_EQ(ch.CurrentResult->Endpoint, ch.CurrentEndpoint);
    ch.ShowEstimator(9);
    EXPECT_EQ(FennicChannel::kCoherence, ch.GetEstimator());
    ch.ShowOrderData();
    EXPECT_EQ(ch.ResultSet(FennicChannel::kOrder), ch.CurrentResult);
    EXPECT_EQ(ch.CurrentResult->Endpoint, ch.CurrentEndpoint);
    ch.ShowFrequencyData();
    EXPECT_EQ(ch.ResultSet(FennicChannel::kCoherence), ch.CurrentResult);
}

} // namespace
