// The recorder's digital channel on the scripted device: the frame OR of
// the trigger line, its run-length history, the colours of the band, its
// page with the switch and the input choice, and the band in the window's
// picture.
#include "RivloDChannel.h"
#include "RivloRigSupport.h"

#include "Chart.h"
#include "Graphics.h"
#include "TempDir.h"
#include "VAZEndpoint.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using rivlo_rig::RivloRig;

constexpr TColor kWhite = RivloDChannelT::kLowColour;
constexpr TColor kBlack = RivloDChannelT::kHighColour;
constexpr TColor kGrey = RivloDChannelT::kMixedColour;

struct BandPointT {
    double x;
    TColor colour;
};

// The points of the band as the series holds them.
std::vector<BandPointT> Band(const TChartSeries& series) {
    std::vector<BandPointT> points;
    for (int i = 0; i < series.Count(); ++i)
        points.push_back({series.XValue(i), series.ValueColor(i)});
    return points;
}

// A recorder with the digital channel switched on, its line scripted per
// sample index; runs until it is settled.
class DigitalRig {
public:
    explicit DigitalRig(std::function<bool(std::int64_t)> line,
                        std::vector<std::string> saved = {"DigitalChannel=1"})
        : rig({}, saved) {
        rig.device.SetTrigger(0, std::move(line));
        rig.SetSine(0, 1.0, 50.0);
        digital = rig.form->DigitalChannel.get();
    }
    // Switches on and runs until recording time 0 has been stored.
    void Start() {
        ASSERT_EQ(rig.SwitchOn(), 0);
        for (int i = 0; i < 400 && !(rig.form->Settled && rig.form->AxisTimeNow > 0); ++i)
            rig.Cycle();
        ASSERT_TRUE(rig.form->Settled);
    }
    const std::deque<YtValueT<int>>& History() const { return digital->DataSet->Samples(); }

    RivloRig rig;
    RivloDChannelT* digital = nullptr;
};

TEST(DigitalChannel, ConstantAndToggledLinesKeepTwoRecordsAndOneColour) {
    const struct {
        const char* name;
        std::function<bool(std::int64_t)> line;
        int value;
        TColor colour;
    } cases[] = {
        {"low", [](std::int64_t) { return false; }, 1, kWhite},
        {"high", [](std::int64_t) { return true; }, 2, kBlack},
        {"toggling within every frame", [](std::int64_t i) { return i % 2 == 1; }, 3, kGrey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DigitalRig r(c.line);
        ASSERT_TRUE(r.digital->IsEnabled());
        r.Start();
        r.rig.Cycles(20);
        ASSERT_NE(r.digital->DataSet, nullptr);
        EXPECT_EQ(r.digital->FrameValue, c.value);
        // The start of the run and the record of the last frame.
        ASSERT_EQ(r.History().size(), 2u);
        EXPECT_EQ(r.History().front().Value, c.value);
        EXPECT_DOUBLE_EQ(r.History().front().Time, 0.0);
        EXPECT_EQ(r.History().back().Value, c.value);
        EXPECT_NEAR(r.History().back().Time, r.rig.form->AxisTimeNow - r.rig.form->FramePeriodDays,
                    1e-12);

        const std::vector<BandPointT> band = Band(*r.digital->Series);
        ASSERT_FALSE(band.empty());
        // Nothing before the recording: the band starts at its first bin.
        EXPECT_DOUBLE_EQ(band.front().x, 0.0);
        for (const BandPointT& p : band)
            EXPECT_EQ(p.colour, c.colour) << p.x;
        for (int i = 0; i < r.digital->Series->Count(); ++i)
            EXPECT_EQ(r.digital->Series->YValue(i), 1.0);
        // The band reaches the last frame stored.
        EXPECT_NEAR(band.back().x, r.History().back().Time, r.rig.form->TimePerPixel() + 1e-12);
    }
}

// Low for a while, then high: a new run starts at the first high frame, and
// the band turns from white to black at the bin of that frame, live and
// after the bins were rebuilt from the history alone.
TEST(DigitalChannel, ChangingLineStartsARunAndTurnsTheBandAtItsBin) {
    bool high = false;
    DigitalRig r([&high](std::int64_t) { return high; });
    r.Start();
    // The very first frame counts twice in its bin.
    OrValueT<int> first;
    double at = 0.0;
    ASSERT_NE(r.digital->DataSet->BinSet(), nullptr);
    ASSERT_TRUE(r.digital->DataSet->BinSet()->GetFirstFrom(-1.0, first, at));
    EXPECT_EQ(first.Count, 2);
    EXPECT_EQ(first.Bits, 1);
    r.rig.Cycles(15);
    const double change = r.rig.form->AxisTimeNow;
    high = true;
    r.rig.Cycles(15);
    ASSERT_EQ(r.History().size(), 3u);
    EXPECT_EQ(r.History()[0].Value, 1);
    EXPECT_EQ(r.History()[1].Value, 2);
    EXPECT_NEAR(r.History()[1].Time, change, 1e-12);
    EXPECT_EQ(r.History()[2].Value, 2);

    for (const char* pass : {"live", "rebuilt"}) {
        SCOPED_TRACE(pass);
        const std::vector<BandPointT> band = Band(*r.digital->Series);
        std::size_t turn = 0;
        for (std::size_t i = 0; i + 1 < band.size(); ++i)
            if (band[i].colour == kWhite && band[i + 1].colour == kBlack)
                turn = i + 1;
        ASSERT_GT(turn, 0u);
        // The white run is closed and the black one opened at the same x,
        // the start of the bin that holds the change.
        const double w = std::max(r.rig.form->TimePerPixel(), r.rig.form->FramePeriodDays);
        EXPECT_EQ(band[turn - 1].x, band[turn].x);
        EXPECT_LE(band[turn].x, change + 1e-12);
        EXPECT_GT(band[turn].x + w, change);
        for (std::size_t i = 0; i < band.size(); ++i)
            EXPECT_EQ(band[i].colour, i < turn ? kWhite : kBlack) << i;
        // As after a zoom: bins from the run starts only.
        r.rig.form->ApplyTimeRange();
        r.digital->RefreshSeries();
    }
}

// A line that changes from frame to frame keeps one record per change; in
// bins wider than a frame both states meet and the band turns grey.
TEST(DigitalChannel, LineTogglingWithinABinDrawsItGrey) {
    bool high = false;
    DigitalRig r([&high](std::int64_t) { return high; });
    r.Start();
    const int frames = 200;
    for (int i = 0; i < frames; ++i) {
        high = !high;
        r.rig.Cycle();
    }
    // The first frame's run start, one per change, the trailing record.
    EXPECT_EQ(r.History().size(), static_cast<std::size_t>(frames) + 2);

    TForm_Rivlo* form = r.rig.form;
    form->TimeAxis->SetMinMax(0.0, 1.0 / 24.0);
    form->ApplyTimeRange();
    ASSERT_GT(form->TimePerPixel(), 8 * form->FramePeriodDays);
    r.digital->RefreshSeries();
    const std::vector<BandPointT> band = Band(*r.digital->Series);
    ASSERT_FALSE(band.empty());
    for (const BandPointT& p : band)
        EXPECT_EQ(p.colour, kGrey) << p.x;
}

TEST(DigitalChannel, FramesWithoutSamplesRepeatTheLastValue) {
    DigitalRig r([](std::int64_t) { return true; });
    r.Start();
    r.rig.Cycles(3);
    // Another endpoint's delivery leaves the frame value alone.
    VAZEndpoint other;
    other.SetInstrument(r.rig.form, VAZ_DT_DIGITAL);
    r.digital->FrameValue = 1;
    r.digital->ProcessEndpointData(&other);
    EXPECT_EQ(r.digital->FrameValue, 1);
    // Its own endpoint without values: the run goes on.
    r.digital->FrameValue = 2;
    r.digital->DataEndpoint->DisconnectFromParent();
    r.digital->ProcessEndpointData(r.digital->DataEndpoint);
    EXPECT_EQ(r.digital->FrameValue, 2);
    r.digital->Synchronize();
    EXPECT_EQ(r.History().size(), 2u);
}

TEST(DigitalChannel, StopLetsGoOfTheInputAndRestartBeginsAFreshHistory) {
    bool high = false;
    DigitalRig r([&high](std::int64_t) { return high; });
    r.Start();
    r.rig.Cycles(5);
    high = true;
    r.rig.Cycles(5);
    ASSERT_EQ(r.History().size(), 3u);
    VAZInput* input = r.rig.inputs.front().get();
    EXPECT_TRUE(input->IsTriggerActive());
    r.rig.SwitchOff();
    EXPECT_FALSE(input->IsTriggerActive());
    r.Start();
    EXPECT_EQ(r.History().size(), 2u);
    EXPECT_EQ(r.History().front().Value, 2);
}

TEST(DigitalChannel, OneDayBackTheRunInForceIsKeptAtTheCut) {
    RivloRig rig;
    RivloDChannelT* digital = rig.form->DigitalChannel.get();
    digital->Enable();
    digital->Start(0.25);
    auto& data = *digital->DataSet;
    data.Append(1, 0.0);
    data.Append(2, 0.5);
    data.Append(1, 0.75);
    data.Append(1, 1.5);
    data.RebuildDisplayBins(0.0, 2.0, 0.25);
    digital->ForgetBefore(0.6);
    ASSERT_EQ(data.Samples().size(), 3u);
    // The high run began before the cut and still held there.
    EXPECT_EQ(data.Samples().front().Value, 2);
    EXPECT_DOUBLE_EQ(data.Samples().front().Time, 0.6);
    EXPECT_DOUBLE_EQ(data.BinSet()->Origin(), 0.5);
    // A cut that meets a record exactly keeps it as it is.
    digital->ForgetBefore(0.75);
    ASSERT_EQ(data.Samples().size(), 2u);
    EXPECT_EQ(data.Samples().front().Value, 1);
    EXPECT_DOUBLE_EQ(data.Samples().front().Time, 0.75);
}

// ---- the page ----

TEST(DigitalPage, InitialisedOffWithTheInputListHidden) {
    RivloRig rig;
    TDSignalFrame_Rvl* page = rig.form->DigitalChannel->Frame;
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->CheckBox_DInput->Checked());
    EXPECT_FALSE(page->Label_DInput->Visible());
    EXPECT_FALSE(page->ComboBox_DInputs->Visible());
    EXPECT_FALSE(rig.form->Series6->Active());
    EXPECT_FALSE(rig.form->DigitalChannel->GetInput1()->IsActive());
    // The manager's digital inputs are offered.
    EXPECT_EQ(page->ComboBox_DInputs->Items()->Count(), 4);

    page->CheckBox_DInput->Click();
    EXPECT_TRUE(rig.form->DigitalChannel->IsEnabled());
    EXPECT_TRUE(page->Label_DInput->Visible());
    EXPECT_TRUE(page->ComboBox_DInputs->Visible());
    EXPECT_TRUE(rig.form->Series6->Active());
    EXPECT_TRUE(rig.form->DigitalChannel->GetInput1()->IsActive());
    page->CheckBox_DInput->Click();
    EXPECT_FALSE(rig.form->DigitalChannel->IsEnabled());
    EXPECT_FALSE(rig.form->DigitalChannel->GetInput1()->IsActive());
}

TEST(DigitalPage, UserChangesRestartARunningRecorderOnceAndAStoppedOneNever) {
    const struct {
        const char* name;
        bool running;
        std::function<void(TDSignalFrame_Rvl&)> act;
    } cases[] = {
        {"tick while running", true, [](TDSignalFrame_Rvl& p) { p.CheckBox_DInput->Click(); }},
        {"tick while stopped", false, [](TDSignalFrame_Rvl& p) { p.CheckBox_DInput->Click(); }},
        {"input while running", true,
         [](TDSignalFrame_Rvl& p) { p.ComboBox_DInputs->UserSelect(2); }},
        {"input while stopped", false,
         [](TDSignalFrame_Rvl& p) { p.ComboBox_DInputs->UserSelect(2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RivloRig rig;
        TDSignalFrame_Rvl* page = rig.form->DigitalChannel->Frame;
        if (c.running) {
            ASSERT_EQ(rig.SwitchOn(), 0);
        }
        const int notices = rig.manager.Count(3);
        c.act(*page);
        // Off and on again: two notices; none while stopped.
        EXPECT_EQ(rig.manager.Count(3) - notices, c.running ? 2 : 0);
        EXPECT_EQ(rig.form->IsRunning(), c.running);
    }
    // A tick while running records from then on.
    RivloRig rig;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.form->DigitalChannel->Frame->CheckBox_DInput->Click();
    EXPECT_NE(rig.form->DigitalChannel->DataSet, nullptr);
    // The chosen input is the one the digital endpoint hangs under.
    rig.form->DigitalChannel->Frame->ComboBox_DInputs->UserSelect(2);
    EXPECT_EQ(rig.form->DigitalChannel->GetInput1()->GetCurrentInput(), rig.inputs[2].get());
    EXPECT_TRUE(rig.inputs[2]->IsTriggerActive());
}

// Which digital input the saved settings choose: the channel's own input by
// name, else the one the creation lines name; anything unknown leaves the
// list alone.
TEST(DigitalPage, SettingsChooseTheInputAndSwitch) {
    RivloRig probe;
    auto name = [&probe](int i) { return probe.inputs[static_cast<std::size_t>(i)]->GetDChannelID().ToUtf8(); };
    const struct {
        std::vector<std::string> lines;
        int input; // -1: as before (input 0)
        bool on;
    } cases[] = {
        {{"DigitalChannel=1", "DChInput=" + name(2), "DInput 0=" + name(1)}, 2, true},
        {{"DigitalChannel=1", "DInput 0=" + name(3)}, 3, true},
        {{"DigitalChannel=0", "DChInput=", "DInput 0=" + name(1)}, 1, false},
        {{"DigitalChannel=1", "DChInput=Sys9 nirgends"}, -1, true},
        {{"DigitalChannel=1", "DInput 0=Sys9 nirgends"}, -1, true},
        {{"Version=1.7", "DigiChannel=1", "DChInput=" + name(3)}, 3, true},
        {{"Version=1.7", "DigitalChannel=1"}, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines.back());
        RivloRig rig({}, c.lines);
        RivloDChannelT* digital = rig.form->DigitalChannel.get();
        EXPECT_EQ(digital->IsEnabled(), c.on);
        const int want = c.input < 0 ? 0 : c.input;
        EXPECT_EQ(digital->Frame->ComboBox_DInputs->ItemIndex(), want);
        if (c.on) {
            EXPECT_EQ(digital->GetInput1()->GetCurrentInput(),
                      rig.inputs[static_cast<std::size_t>(want)].get());
        }

        // Written back: the switch and the chosen input's name, which reads
        // back to the same choice.
        TStringList written = rig.Written();
        EXPECT_EQ(written.Values("DigitalChannel"), c.on ? "1" : "0");
        EXPECT_EQ(written.Values("DChInput").ToUtf8(), name(want));
    }
}

// ---- the picture ----

TEST(DigitalPicture, WindowPngShowsTheBandInItsColours) {
    int phase = 0; // 0 mixed, 1 high
    DigitalRig r([&phase](std::int64_t i) { return phase == 1 || i % 2 == 1; });
    r.Start();
    r.rig.Cycles(40);
    phase = 1;
    r.rig.Cycles(40);
    TForm_Rivlo* form = r.rig.form;

    TempDirT dir("rivlo");
    const std::string file = dir.file("digital.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
    TBitmap picture;
    ASSERT_TRUE(LoadBitmapFromPng(picture, UnicodeString(file)));
    ASSERT_EQ(picture.Width(), form->Width());

    const TPoint at = form->ScreenToClient(form->Chart1->ClientToScreen(TPoint{0, 0}));
    TAreaSeries* band = form->Series6;
    const int y = at.Y + band->CalcYPosValue(0.5);
    const double frame = form->FramePeriodDays;
    const double mixed = 20 * frame, highPart = 60 * frame;
    EXPECT_EQ(picture.Pixel(at.X + band->CalcXPosValue(mixed), y), ColorToRGB(kGrey));
    EXPECT_EQ(picture.Pixel(at.X + band->CalcXPosValue(highPart), y), ColorToRGB(kBlack));
    // Above the band the plot shows through.
    EXPECT_NE(picture.Pixel(at.X + band->CalcXPosValue(highPart), at.Y + band->CalcYPosValue(3.0)),
              ColorToRGB(kBlack));
}

} // namespace
