// The measurement cycle and the display: settling, display updates, the
// value slots, the exports, the clipboard, the status bars and the window
// drawn to a picture.
#include "MeterWindowSupport.h"

#include "Clipboard.h"
#include "Formathelper.h"
#include "TempDir.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

using pellam_window::MeterWindow;

// Drives a complete meter through its acquisition cycles and checks what reaches the slots,
// labels, clipboard, status bars and a PNG of the window. A cycle produces 0.1 s of samples, lets
// the input process them and then runs the form's step, which updates slots and value label while
// the meter is switched on. The fixture feeds a 100 Hz sine of 5 m/s², ten whole periods per
// cycle, so expected values follow from the amplitude. Time window, update rate and averaging
// window are set before SwitchOn, because the tests read the derived times right after it.
class CycleDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        amplitude = 5.0; // m/s²
        meter.SetSine(amplitude, 100.0);
        f = meter.form;
    }

    MeterWindow meter{120};
    TForm_Pellam* f = nullptr;
    double amplitude = 0.0;
};

// The remaining time is cut to whole seconds, not rounded: 1.99 gives 1, and the last second
// before the value appears reads 0.
TEST_F(CycleDisplayTest, WaitingTextCountsDownWholeSeconds) {
    const struct {
        double waitLeft;
        const char* text;
    } cases[] = {{2.7, "Warte 2 s"}, {2.0, "Warte 2 s"},  {1.99, "Warte 1 s"},
                 {1.0, "Warte 1 s"}, {0.99, "Warte 0 s"}, {0.01, "Warte 0 s"}};
    for (const auto& c : cases) {
        // ShowValue writes the waiting text only for a slot that is not ready, so the flag is
        // cleared before each case.
        f->slots[0].ready = false;
        f->waitLeft = c.waitLeft;
        f->ShowValue();
        EXPECT_EQ(f->Label_Messwert->Caption(), c.text) << c.waitLeft;
        EXPECT_EQ(f->Label_Messwert->Font().Size, 14);
        EXPECT_FALSE(f->Label_Unit->Visible());
    }
}

TEST_F(CycleDisplayTest, RmsSettlesThenFillsTheStatistics) {
    // A detector window shorter than the settling: every statistic sees
    // full windows only.
    f->VrNumEdit_TimeWindow->SetValue(0.1);
    ASSERT_EQ(f->SwitchOn(), 0);
    EXPECT_EQ(f->Label_Messwert->Caption(), "--");
    // Band 10 Hz, filter order 4, time index 0: 0.4 s of settling.
    EXPECT_DOUBLE_EQ(f->waitTime, 0.4);
    EXPECT_EQ(f->MaxMeasuringTime, 1e9);
    // Selects the statistic of slot 2, which is why the value label is compared with that slot
    // further down.
    f->ComboBox_Averaging->SetItemIndexOf(2);
    f->ComboBox_AveragingChange(f->ComboBox_Averaging);
    // One cycle uses up 0.1 s of the 0.4 s, and the 0.3 s left are cut to 0 in the text.
    meter.Cycle();
    EXPECT_EQ(f->Label_Messwert->Caption(), "Warte 0 s");
    for (const EndpointSlotT& slot : f->slots)
        EXPECT_FALSE(slot.ready);
    // The settling ends within the step after its 0.4 s.
    meter.Cycles(4);
    for (const EndpointSlotT& slot : f->slots)
        EXPECT_TRUE(slot.ready);
    // With these, 16 cycles or 1.6 s have run, well past the settling.
    meter.Cycles(11);
    // 5 / sqrt(2) is about 3.536, so the 2 % tolerance allows about 0.07 either way. The sine is
    // steady, so all statistics of its RMS must agree.
    const double rms = amplitude / std::sqrt(2.0);
    for (const EndpointSlotT& slot : f->slots)
        EXPECT_NEAR(slot.latest, rms, rms * 0.02);
    EXPECT_EQ(f->Label_Messwert->Caption(), DoubleToAmp(f->slots[2].shown));
    EXPECT_EQ(f->Label_Messwert->Font().Size, 24);
    EXPECT_TRUE(f->Label_Unit->Visible());
    EXPECT_TRUE(f->hasValues);
    // Switching off keeps the value.
    const UnicodeString shown = f->Label_Messwert->Caption();
    f->SwitchOff();
    EXPECT_EQ(f->Label_Messwert->Caption(), shown);
    // Switching off must also take every endpoint out of the processing chain, not just stop the
    // display.
    for (const EndpointSlotT& slot : f->slots)
        EXPECT_EQ(slot.endpoint->GetParent(), nullptr);
}

// With 1.25 updates and 10 frames per second, an update falls on every eighth frame (10 / 1.25 =
// 8). Steps 1 to 7 must leave slot 0 at zero, and steps 8 and 16 must find a value in it.
TEST_F(CycleDisplayTest, SlotsAreReadEveryDisplayUpdate) {
    float rates[2] = {1.25f, 10.0f};
    ASSERT_EQ(f->VirtF(105, rates), 0);
    ASSERT_EQ(f->FramesPerNumericUpdate, 8);
    ASSERT_EQ(f->SwitchOn(), 0);
    for (int step = 1; step <= 16; ++step) {
        meter.Cycle();
        const bool update = step % 8 == 0;
        EXPECT_EQ(f->hasValues, step >= 8) << step;
        if (update) {
            EXPECT_NE(f->slots[0].latest, 0.0) << step;
        } else if (step < 8) {
            EXPECT_EQ(f->slots[0].latest, 0.0) << step;
        }
    }
}

TEST_F(CycleDisplayTest, WindowStatisticLimitsTheMeasuringTime) {
    f->RadioButton_AvgWindow->SetChecked(true);
    f->VrNumEdit_NumAvg->SetValue(20.0);
    ASSERT_EQ(f->SwitchOn(), 0);
    // The limit is the settling plus the window: 20 values at 10 per second take 2 s, which gives
    // 2.4 s.
    EXPECT_DOUBLE_EQ(f->MaxMeasuringTime, 0.4 + 20.0 / 10.0);
    // 40 cycles are 4 s of signal, more than the limit, so the measuring time has to stop at 2.4
    // s.
    meter.Cycles(40);
    EXPECT_DOUBLE_EQ(f->MeasuringTime, f->MaxMeasuringTime);
}

// The step reads the slots in order and gives up at the first endpoint without an output buffer.
// Slot 3 lies behind the broken slot 2 and must keep its value, and the label must not change
// either.
TEST_F(CycleDisplayTest, EndpointWithoutBufferEndsTheStep) {
    ASSERT_EQ(f->SwitchOn(), 0);
    meter.Cycles(10);
    const double kept = f->slots[3].latest;
    const UnicodeString shown = f->Label_Messwert->Caption();
    // Doubling the signal makes a wrongly continued step visible, since slot 3 would then pick up
    // a different value.
    meter.SetSine(2.0 * amplitude, 100.0);
    VAZEndpoint bare;
    ASSERT_EQ(bare.GetOutBuffer(VAZ_DT_FRAME_DOUBLE), nullptr);
    VAZEndpoint* own = f->slots[2].endpoint;
    f->slots[2].endpoint = &bare;
    EXPECT_EQ(meter.Cycle(), -105);
    // The own endpoint goes back before the test ends: bare is a local object, while the form
    // lives until the fixture is destroyed. The check before this uses EXPECT, so a failure there
    // still reaches this line.
    f->slots[2].endpoint = own;
    EXPECT_EQ(f->slots[3].latest, kept);
    EXPECT_NE(f->slots[0].latest, 0.0);
    EXPECT_EQ(f->Label_Messwert->Caption(), shown);
}

TEST_F(CycleDisplayTest, StoppedMeterIgnoresTheCycle) {
    EXPECT_EQ(meter.Cycle(), 0);
    EXPECT_FALSE(f->hasValues);
    EXPECT_EQ(f->Label_Messwert->Caption(), "0");
}

TEST_F(CycleDisplayTest, ExportRecordNeedsAnArea) {
    ASSERT_EQ(f->SwitchOn(), 0);
    meter.Cycles(10);
    int kind = 0;
    EXPECT_EQ(f->VirtF(406, &kind), -105);

    // The area is larger than the 16-byte record and filled with a pattern, so that a write past
    // the record shows up.
    unsigned char area[24];
    std::memset(area, 0xAB, sizeof area);
    ASSERT_EQ(f->VirtF(109, area), 0);
    EXPECT_EQ(f->VirtF(406, &kind), 0);
    std::int32_t head[2];
    double value = 0.0;
    // Copying the bytes out avoids reading integers and a double through a char array that need
    // not be aligned for them.
    std::memcpy(head, area, sizeof head);
    std::memcpy(&value, area + 8, sizeof value);
    EXPECT_EQ(head[0], 5);
    EXPECT_EQ(head[1], 0);
    EXPECT_EQ(value, f->slots[0].shown);
    EXPECT_NE(value, 0.0);
    EXPECT_EQ(area[16], 0xAB); // nothing beyond the record

    Clipboard()->Reset();
    // Kind 1 goes to the clipboard instead of the area, and a kind such as 7 is accepted without
    // an error.
    kind = 1;
    EXPECT_EQ(f->VirtF(406, &kind), 0);
    EXPECT_EQ(Clipboard()->AsText(), f->Label_Messwert->Caption());
    kind = 7;
    EXPECT_EQ(f->VirtF(406, &kind), 0);
    // Withdraws the area, because the array ends with this test while the form still exists.
    f->VirtF(109, nullptr);
}

TEST_F(CycleDisplayTest, FirstMeterReplacesTheClipboardOthersAppend) {
    Clipboard()->Reset();
    // The old text must be gone after the first copy, which tells replacing from appending.
    Clipboard()->SetAsText("old");
    f->Label_Messwert->SetCaption("1.234");
    f->Label_Unit->SetCaption("m/s²");
    // Command 106 gives the meter its number. Number 1 starts the clipboard text afresh, and
    // number 2 adds its value on a new line.
    int first = 1;
    f->VirtF(106, &first);
    EXPECT_EQ(f->VirtF(409, nullptr), 0);
    EXPECT_EQ(Clipboard()->AsText(), "1.234 m/s²");
    int second = 2;
    f->VirtF(106, &second);
    f->Label_Messwert->SetCaption("5.000");
    EXPECT_EQ(f->VirtF(409, nullptr), 0);
    EXPECT_EQ(Clipboard()->AsText(), "1.234 m/s²\r\n5.000 m/s²");

    f->BitBtn_AddToClipboard->Click();
    // Fatal on purpose, since back() on an empty list is undefined.
    ASSERT_FALSE(meter.manager.requests.empty());
    EXPECT_EQ(meter.manager.requests.back().first, 23u);
    EXPECT_EQ(meter.manager.requests.back().second, 120);
    Clipboard()->Reset();
}

TEST_F(CycleDisplayTest, LevelPanelsLightOnlyWhileRunning) {
    // Both flags are set before the meter runs, so the gray panels at first can only come from the
    // stopped state.
    f->channel->GetInput24()->SetOverload(true);
    f->channel->GetInput24()->SetUnderload(true);
    TStatusBar* bar = f->StatusBar_Settings;
    // Calls the draw handler for one panel and returns the brush and font colors it leaves on the
    // canvas.
    auto draw = [&](int panel) {
        f->StatusBar_DrawPanel(bar, bar->Panels()->Items(panel), bar->PanelRect(panel));
        return std::make_pair(bar->Canvas().Brush.Color, bar->Canvas().Font.Color);
    };
    EXPECT_EQ(draw(4), std::make_pair(clWindow, clGrayText));
    EXPECT_EQ(draw(3), std::make_pair(clWindow, clGrayText));
    ASSERT_EQ(f->SwitchOn(), 0);
    EXPECT_EQ(draw(4), std::make_pair(clRed, clWhite));
    EXPECT_EQ(draw(3), std::make_pair(clYellow, clBlack));
    EXPECT_EQ(draw(0).first, clBtnFace);

    TStatusBar* source = f->StatusBar_SignalSource;
    auto drawSource = [&](int panel) {
        f->StatusBar_DrawPanel(source, source->Panels()->Items(panel), source->PanelRect(panel));
        return source->Canvas().Brush.Color;
    };
    EXPECT_EQ(drawSource(0), clWindow); // accelerometer connected
    EXPECT_EQ(drawSource(1), clWindow);
    f->channel->FlashCallback(true);
    EXPECT_EQ(drawSource(1), clYellow);
    // Flashing is ended first, so that the red panel comes from the invalid input alone.
    f->channel->FlashCallback(false);
    f->channel->SetValid(false);
    EXPECT_EQ(drawSource(1), clRed);
}

// The form is bound to the first input. A notification that carries the second one must return
// -100, whatever its command number.
TEST_F(CycleDisplayTest, NotificationsAboutAnotherInputAreRefused) {
    VAZInput* other = meter.inputs[1].get();
    EXPECT_EQ(f->VirtF(301, other), -100);
    EXPECT_EQ(f->VirtF(302, other), -100);
    EXPECT_EQ(f->VirtF(303, other), -100);
    EXPECT_EQ(f->VirtF(305, other), -100);
    EXPECT_EQ(f->VirtF(315, other), -100);
    EXPECT_EQ(f->ReconfigureInput(other), -100);
    EXPECT_EQ(f->VirtF(301, meter.Signal()), 0);
}

TEST_F(CycleDisplayTest, GainTextFollowsTheInput) {
    f->ComboBox_Gain->UserSelect(2);
    EXPECT_EQ(meter.Signal()->GetGain(), 2);
    EXPECT_EQ(f->StatusBar_Settings->Panels()->Items(2)->Text(), "V:100");
    // The entry after the fixed gains turns on auto-ranging. The text then shows the factor in use
    // at the moment, 10 to the power of the gain index, as index 2 gave 100.
    f->ComboBox_Gain->UserSelect(3);
    EXPECT_TRUE(meter.Signal()->IsAutoRanged());
    EXPECT_EQ(f->StatusBar_Settings->Panels()->Items(2)->Text(),
              "V:" + FloatToStr(std::pow(10.0, meter.Signal()->GetGain())));
}

// Reads the size from a PNG file's header.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Width and height are big-endian 32-bit numbers at offsets 16 and 20, so 24 bytes suffice.
    // The zero fill makes a file that cannot be read come out as 0 by 0.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto be = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be(16), be(20)};
}

TEST_F(CycleDisplayTest, WindowDrawsToPictures) {
    TempDirT dir("pellam");
    ASSERT_EQ(f->SwitchOn(), 0);
    meter.Cycles(10);
    const std::string compact = dir.file("pellam-compact.png");
    ASSERT_TRUE(f->DrawToPng(compact));
    EXPECT_EQ(PngSize(compact), std::make_pair(f->Width(), f->Height()));
    f->Button_Settings->Click();
    EXPECT_TRUE(f->Expanded);
    EXPECT_EQ(f->ClientHeight(), f->expandedHeight);
    EXPECT_EQ(f->Button_Settings->Caption(), "<< Nur Anzeige");
    const std::string expanded = dir.file("pellam-expanded.png");
    // Optional copy for looking at the picture. Its result is not checked, so a bad directory does
    // not fail the test.
    if (const char* keep = std::getenv("PELLAM_PNG_DIR"))
        f->DrawToPng(UnicodeString(std::string(keep) + "/pellam-expanded.png"));
    ASSERT_TRUE(f->DrawToPng(expanded));
    EXPECT_EQ(PngSize(expanded), std::make_pair(f->Width(), f->Height()));
    EXPECT_GT(PngSize(expanded).second, PngSize(compact).second);
    f->Button_Settings->Click();
    EXPECT_FALSE(f->Expanded);
}

} // namespace
