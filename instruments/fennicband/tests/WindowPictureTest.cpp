// The band analyzer window drawn to a picture while it measures: two
// channels stacked in the chart, each channel's bars in its own strip with
// the sine's band standing out, the limit line of the chosen curve, and the
// channels' status bars in the channel colours. FENNICBAND_PNG_DIR keeps a
// copy of the picture for a look. The brand footer stays readable for every
// brand in both views.
#include "BrandFooterCheck.h"
#include "FennicBandChannelSupport.h"
#include "FennicBandFrameCursor.h"
#include "FennicBandFrameVCNano.h"
#include "FennicBandRigSupport.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Graphics.h"
#include "PictureCheck.h"
#include "StdCtrls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>

namespace {

using fennicband_rig::FennicBandRig;

// The control's rectangle in the form's client coordinates.
TRect InForm(TForm* form, TControl* control) {
    const TPoint a = form->ScreenToClient(control->ClientToScreen(TPoint{0, 0}));
    return TRect{a.X, a.Y, a.X + control->Width(), a.Y + control->Height()};
}

using fennicband_rig::AccelerationFor;

using fennicband_test::BandNear;

TEST(WindowPicture, StackedChannelsDrawBarsLimitLineAndStatusBars) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    ASSERT_EQ(form->Mode, ModeVC);
    rig.AddChannel();
    // Both amplitude axes over 1 to 100000 um/s.
    rig.Apply({rig.InputLine(1, 1), "YMin 0=1", "YMax 0=100000", "YMin 1=1", "YMax 1=100000"});
    ASSERT_EQ(form->NumChannels, 2);
    // Channel 1 against the VC-A curve; channel 2 without a curve.
    TFrame_VCNanoLimit* vc = rig.Channel(0)->VCFrame;
    ASSERT_NE(vc, nullptr);
    vc->ComboBox->UserSelect(2);
    ASSERT_TRUE(vc->IsShown());
    // Velocities of some mm/s: inside the axes' range and well above the
    // converter's resolution for the rig's accelerometers.
    const double hz[2] = {10.0, 40.0};
    rig.SetSine(0, AccelerationFor(20e-3, hz[0]), hz[0]);
    rig.SetSine(1, AccelerationFor(5e-3, hz[1]), hz[1]);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.RunUntilSettled();
    rig.Run(1.0);

    // Band cursors beside the sines' bands: cursor 1 at 25 Hz, cursor 2 at 63 Hz.
    const double cursorHz[2] = {25.0, 63.0};
    TFrame_CursorFyxB* panels[2] = {form->Frame_Cursor1, form->Frame_Cursor2};
    for (int k = 0; k < 2; ++k) {
        panels[k]->GroupBoxClick(panels[k]->GroupBox);
        TCursorTool* tool = form->Cursors[static_cast<std::size_t>(k)].Tool;
        tool->SetXValue(cursorHz[k]);
        const int band = form->SnapCursor(k);
        form->ChartTool_CursorChange(tool, 0, 0, tool->XValue(), 0.0, tool->Series, band);
    }
    rig.Run(0.5);
    // The panels read the measured bands; the difference panel shows.
    EXPECT_NE(panels[0]->Label_rmsK[0]->Caption(), "--");
    EXPECT_NE(panels[1]->Label_rmsK[1]->Caption(), "--");
    EXPECT_TRUE(form->Frame_CursorDiff->Visible());

    TempDirT dir("fennicband");
    const std::string file = dir.file("fennicband.png");
    ASSERT_TRUE(form->DrawToPng(UnicodeString(file)));
    EXPECT_EQ(PngFileSize(file), std::make_pair(form->Width(), form->Height()));
    if (const char* keep = std::getenv("FENNICBAND_PNG_DIR"))
        form->DrawToPng(UnicodeString(std::string(keep) + "/fennicband.png"));

    TBitmap picture;
    form->PaintTo(picture);
    ASSERT_EQ(picture.Width(), form->Width());
    const TRect chart = InForm(form, form->Chart1);
    const TRect inner = form->Chart1->ChartRect();
    const TRect plot{chart.Left + inner.Left, chart.Top + inner.Top, chart.Left + inner.Right,
                     chart.Top + inner.Bottom};
    ASSERT_GT(plot.Width(), 100);
    ASSERT_GT(plot.Height(), 100);
    const int strip = plot.Height() / 2;
    // Inside the plot, clear of the axis lines along its left edge.
    auto stripRect = [&](int c) {
        return TRect{plot.Left + 3, plot.Top + strip * c, plot.Right - 1,
                     plot.Top + strip * (c + 1)};
    };

    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        FennicBandChannelT* ch = rig.Channel(c);
        const TColor colour = ColorToRGB(ch->Color);
        // The bars stand in the channel's own strip and never reach below it.
        EXPECT_GT(CountPixelsOfColour(picture, colour, stripRect(c)), 100);
        if (c == 0) {
            EXPECT_EQ(CountPixelsOfColour(picture, colour, stripRect(1)), 0);
        }
        // The sine's band is the tallest bar, filled in the channel colour.
        const int band = BandNear(form, hz[c]);
        const TRect sine = ch->RMSSeries->BarBounds(band);
        ASSERT_FALSE(sine.IsEmpty());
        for (int i = 0; i < ch->RMSSeries->Count(); ++i) {
            if (i != band) {
                EXPECT_LT(ch->RMSSeries->BarBounds(i).Height(), sine.Height()) << i;
            }
        }
        EXPECT_EQ(
            picture.Pixel(chart.Left + (sine.Left + sine.Right) / 2, chart.Top + sine.Top + 3),
            colour);
        // The status bar writes in the channel colour while measuring.
        TStatusBar* status = form->StatusBars[static_cast<std::size_t>(c)];
        ASSERT_NE(status, nullptr);
        EXPECT_FALSE(status->Panels()->Items(0)->Text().IsEmpty());
        EXPECT_GT(CountPixelsOfColour(picture, colour, InForm(form, status)), 10);
    }

    // Each cursor line crosses both strips in its colour.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        TCursorTool* tool = form->Cursors[static_cast<std::size_t>(k)].Tool;
        const int px = chart.Left + form->FrequencyAxis->CalcPosValue(tool->XValue());
        const TRect column{px - 1, plot.Top, px + 2, plot.Bottom};
        EXPECT_GT(CountPixelsOfColour(picture, ColorToRGB(tool->Pen.Color), column),
                  plot.Height() / 2);
    }

    // The limit line of channel 1 in red, across its strip only.
    const int red = CountPixelsOfColour(picture, ColorToRGB(clRed), stripRect(0));
    EXPECT_GT(red, plot.Width() / 3);
    EXPECT_EQ(CountPixelsOfColour(picture, ColorToRGB(clRed), stripRect(1)), 0);
    const TChartSeries* line = rig.Channel(0)->LimitLine;
    ASSERT_GT(line->Count(), 1);
    EXPECT_EQ(picture.Pixel(chart.Left + line->CalcXPos(1), chart.Top + line->CalcYPos(1)),
              ColorToRGB(clRed));
}

// With the peak finder on, the sine's band carries its label box, light
// yellow framed in the channel colour, above its bar; bands that are no
// peaks carry none.
TEST(WindowPicture, PeakLabelsAboveThePeakBars) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "YMin 0=1", "YMax 0=100000"});
    const double hz = 40.0;
    rig.SetSine(0, AccelerationFor(5e-3, hz), hz);
    form->CheckBox_PeakFinderOn->SetChecked(true);
    form->CheckBox_PeakFinderOnClick(form->CheckBox_PeakFinderOn);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.RunUntilSettled();
    rig.Run(1.0);

    FennicBandChannelT* ch = rig.Channel(0);
    ASSERT_FALSE(ch->Peaks.empty());
    const int band = BandNear(form, hz);
    EXPECT_EQ(ch->Peaks.front().BandIndex, band);
    TBarSeries* series = ch->PeakSeries->Marks()->Visible ? ch->PeakSeries : ch->RMSSeries;

    TBitmap picture;
    form->PaintTo(picture);
    const TRect chart = InForm(form, form->Chart1);
    const TRect mark = series->Marks()->Positions(band);
    ASSERT_FALSE(mark.IsEmpty());
    // Above the bar's top.
    EXPECT_LE(mark.Bottom, series->BarBounds(band).Top);
    const TRect inPicture{chart.Left + mark.Left, chart.Top + mark.Top, chart.Left + mark.Right,
                          chart.Top + mark.Bottom};
    EXPECT_GT(CountPixelsOfColour(picture, ColorToRGB(static_cast<TColor>(13697023)), inPicture),
              mark.Width() * mark.Height() / 4);
    EXPECT_GT(CountPixelsOfColour(picture, ColorToRGB(ch->Color), inPicture), 10);
    for (int i = 0; i < series->Count(); ++i) {
        bool peak = false;
        for (const PeakDataT& p : ch->Peaks)
            peak = peak || p.BandIndex == i;
        if (!peak) {
            EXPECT_TRUE(series->Marks()->Positions(i).IsEmpty()) << i;
        }
    }
}

} // namespace

namespace {

TEST(WindowPicture, LogoWebAddressAndNoticeReadableForEveryBrandAndView) {
    fennicband_rig::FennicBandRig rig;
    auto* form = rig.form;
    ExpectReadableBrandFootersOf(form, form->Image_Company);
}

} // namespace
