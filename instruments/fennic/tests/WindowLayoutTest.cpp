// The FFT analyzer window as the demo opens it, compressed and expanded on
// its FFT page, measuring in the envelope mode: no control cut, covered or
// outside the window, the chart's labels clear of its buttons, unit boxes
// and of one another.
#include "FennicRigSupport.h"

#include "FennicFrameFFT.h"
#include "FennicSignalFrames.h"

#include "ChartLabelCheck.h"
#include "LayoutCheck.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Graphics.h"
#include "ImageComboBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

using chart_label_check::ExpectClearChartLabels;
using fennic_rig::FennicRig;
using layout_check::ExpectCleanLayout;

TEST(WindowLayout, DemoWindowShowsEveryControlAndLabelWhole) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    rig.Apply({rig.InputLine(0, 0)});
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "compressed");
        if (expanded) {
            form->Button_SettingsClick(form->Button_Settings);
            form->PageControl_Settings->SetActivePage(form->TabSheet_ExtendedFFT);
        }
        ASSERT_EQ(form->Expanded, expanded);
        TBitmap picture;
        form->PaintTo(picture);
        ExpectCleanLayout(form);
        ExpectClearChartLabels(form, {form->Chart1});
    }
}

// The mode list shows a picture place only for a picture its list holds:
// none, so no empty square stands before the mode's text.
TEST(WindowLayout, ModeListShowsNoEmptyPicturePlace) {
    FennicRig rig;
    layout_check::ExpectNoEmptyPicturePlace(rig.form->cxComboBox_Mode);
}

// The bearing tags of the demo's envelope mode (rotation 25 Hz: BPFI 148 Hz
// with two harmonics, BPFO 102 Hz with two): BPFIx2 at 296 Hz and BPFOx3 at
// 306 Hz stand closer than a tag is wide, so the later one moves a row down;
// no two tags meet, and each tag's line still runs from the axis to it.
TEST(WindowLayout, EnvelopeModeBearingTagsStandApart) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "Mode=2", "SpeedSource=0", "RotSpeed=25.000",
               "FrequencyModified=1", "BP_short_0=BPFI", "BP_xfn_0=5.922", "BP_on_0=1",
               "BP_Hrm_0=2", "BP_short_1=BPFO", "BP_xfn_1=4.078", "BP_on_1=1", "BP_Hrm_1=2",
               "fminAnalyze=10.000", "fmaxAnalyze=400.000", "fAutoScale=0", "fMin=10", "fMax=400"});
    ASSERT_EQ(form->AnalysisMode, 2);
    TBitmap picture;
    form->PaintTo(picture);

    struct Tag {
        std::string text;
        TRect box;
        TMarksItem item;
        int x;
    };
    std::vector<Tag> tags;
    TChart* chart = form->Chart1;
    for (int s = 0; s < chart->SeriesCount(); ++s) {
        TChartSeries* series = chart->Series(s);
        for (int n = 0; n < series->Count(); ++n) {
            const TRect box = series->Marks()->Positions(n);
            if (!box.IsEmpty())
                tags.push_back({series->Marks()->ItemOf(n).Text.ToUtf8(), box,
                                series->Marks()->ItemOf(n), series->CalcXPos(n)});
        }
    }
    auto find = [&](const std::string& text) -> const Tag* {
        for (const Tag& t : tags)
            if (t.text == text)
                return &t;
        return nullptr;
    };
    for (const char* text : {"BPFI", "BPFIx2", "BPFO", "BPFOx2", "BPFOx3"})
        ASSERT_NE(find(text), nullptr) << text;
    const Tag& inner = *find("BPFIx2");
    const Tag& outer = *find("BPFOx3");
    // The two would share columns at the same height.
    ASSERT_LT(std::abs(inner.x - outer.x), inner.box.Width() + 1);
    EXPECT_EQ(inner.box.Top, chart->ChartRect().Top);
    EXPECT_GT(outer.box.Top, inner.box.Bottom);
    EXPECT_EQ(find("BPFO")->box.Top, chart->ChartRect().Top);

    for (std::size_t i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(tags[i].text);
        const Tag& t = tags[i];
        EXPECT_LE(std::abs((t.box.Left + t.box.Right) / 2 - t.x), 1);
        EXPECT_EQ(t.item.ArrowTo, (TPoint{t.x, t.box.Bottom}));
        EXPECT_GT(t.item.ArrowFrom.Y, t.box.Bottom);
        for (std::size_t j = i + 1; j < tags.size(); ++j) {
            const TRect& a = t.box;
            const TRect& b = tags[j].box;
            const bool apart =
                a.Right < b.Left || b.Right < a.Left || a.Bottom < b.Top || b.Bottom < a.Top;
            EXPECT_TRUE(apart) << t.text << " meets " << tags[j].text;
        }
    }
}

// Every settings page at the window's opening width, each nested page in
// front, compressed and expanded, in the demo's two set-ups (manual FFT with
// the peak list, envelope analysis with the bearing pages) and with the
// transfer function's row of estimators: each setting whole inside its page,
// none over another, every text whole.
TEST(WindowLayout, EverySettingsPageHoldsItsControlsWhole) {
    struct SetupT {
        std::vector<std::string> lines;
        // Pages the walk must have reached.
        std::vector<const char*> pages;
    };
    const SetupT setups[] = {
        {{"Mode=1", "PeakMode=1"},
         {"TabSheet_Signal", "TabSheet_ExtendedFFT", "TabSheet_Display", "TabSheet_Peak",
          "TabSheet_Markers", "TabSheet_DataTransfer"}},
        {{"Mode=2", "PeakMode=0"}, {"TabSheet_BearingDiagnostics"}},
        {{"Mode=5"}, {"TabSheet_Signal"}},
        // The transfer function showing its longest kind of quotient.
        {{"Mode=4", "FRFMode=1"}, {"TabSheet_Signal"}},
    };
    for (const SetupT& setup : setups) {
        SCOPED_TRACE(setup.lines.front());
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        std::vector<std::string> lines = {rig.InputLine(0, 0)};
        lines.insert(lines.end(), setup.lines.begin(), setup.lines.end());
        rig.Apply(lines);
        // As the demo opens it: 512 pixels wide with its frame, 504 inside
        // (without a frame here, the least width would keep it at 512).
        form->Constraints.MinWidth = 0;
        form->SetClientWidth(504);
        ASSERT_EQ(form->ClientWidth(), 504);
        layout_check::ExpectCleanViews(form);
        for (const char* page : setup.pages)
            EXPECT_TRUE(dynamic_cast<TTabSheet*>(form->FindComponent(page))->TabVisible()) << page;
        EXPECT_EQ(form->Frame_Signals->Panel_FRFMode->Visible(), setup.lines.front() == "Mode=4");
    }
}

// The process data of the FFT page for every time window, the longest ones
// with a resolution in "mHz": each caption, value and unit ends inside the
// page, clear of the window's right edge, and the columns keep apart.
TEST(WindowLayout, FftProcessDataStaysInsideThePageForEveryTimeWindow) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    rig.Apply({rig.InputLine(0, 0), "Mode=1"});
    form->Constraints.MinWidth = 0;
    form->SetClientWidth(504);
    TFrame_FFT* fft = form->FftFrame;
    ASSERT_EQ(fft->ClientWidth(), 504);
    std::set<std::string> units;
    const int windows = fft->ComboBox_TimeWindow->Items()->Count();
    ASSERT_GT(windows, 3);
    for (int w = 0; w < windows; ++w) {
        fft->ComboBox_TimeWindow->UserSelect(w);
        SCOPED_TRACE(fft->ComboBox_TimeWindow->Text().ToUtf8());
        const struct {
            TLabel* caption;
            TLabel* value;
            TLabel* unit;
        } rows[] = {
            {fft->Label_fmaxFFTView, fft->Label_fmaxFFTViewValue, fft->Label_fmaxFFTViewUnit},
            {fft->Label_fres, fft->Label_fresValue, fft->Label_fresUnit},
            {fft->Label_OverallTime, fft->Label_OverallTimeValue, fft->Label_OverallTimeUnit},
            {fft->Label_FFTps, fft->Label_FFTpsValue, nullptr}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.caption->Caption().ToUtf8());
            EXPECT_LT(row.caption->Left() + row.caption->Width(), row.value->Left());
            TLabel* last = row.value;
            if (row.unit) {
                EXPECT_LE(row.value->Left() + row.value->Width(), row.unit->Left());
                units.insert(row.unit->Caption().ToUtf8());
                last = row.unit;
            }
            EXPECT_LT(last->Left() + last->Width(), fft->ClientWidth());
        }
    }
    EXPECT_TRUE(units.count("mHz"));
    EXPECT_TRUE(units.count("ms"));
}


// The unit boxes of 1 to 4 channels, two on each side of the plot, in the
// demo's window size: with units of several widths, frequency windows whose
// first and last labels differ in width and value scales whose labels do, the
// boxes lie apart, each whole inside the chart and over no axis label.
TEST(WindowLayout, UnitBoxesLieApartInsideTheChartAndOverNoLabel) {
    struct CaseT {
        int measurand, unit; // m/s², mm/s², mm/s
        double fmin, fmax;
        const char* range; // of the value axes
        int mode = 0;      // 3: power density, whose units are the widest boxes
    };
    const CaseT cases[] = {{0, 0, 10.0, 1000.0, "5"},
                           {0, 1, 0.0, 1000.0, "1000"},
                           {1, 1, 20.0, 500.0, "0.005"},
                           {0, 1, 100.0, 800.0, "5"},
                           {0, 0, 0.0, 1000.0, "5", 3},
                           {0, 1, 10.0, 1000.0, "1000", 3}};
    for (int n : {1, 2, 3, 4}) {
        for (const CaseT& c : cases) {
            SCOPED_TRACE(std::to_string(n) + " channels, unit " + std::to_string(c.measurand) +
                         "/" + std::to_string(c.unit) + ", " + std::to_string(c.fmin) + " to " +
                         std::to_string(c.fmax) + " Hz, values to " + c.range + ", mode " +
                         std::to_string(c.mode));
            FennicRig rig;
            TForm_Fennic* form = rig.form;
            std::vector<std::string> lines{
                "NumChannels=" + std::to_string(n), "Mode=" + std::to_string(c.mode),
                "SizeW=512", "SizeH=425",
                "fminAnalyze=" + std::to_string(c.fmin), "fmaxAnalyze=" + std::to_string(c.fmax),
                "fMin=" + std::to_string(c.fmin), "fMax=" + std::to_string(c.fmax)};
            for (int i = 0; i < n; ++i) {
                const std::string ch = std::to_string(i);
                lines.push_back(rig.InputLine(i, i));
                lines.push_back("Measurand " + ch + "=" + std::to_string(c.measurand));
                lines.push_back("Unit " + ch + "=" + std::to_string(c.unit));
                lines.push_back("YMin " + ch + "=-" + c.range);
                lines.push_back("YMax " + ch + "=" + c.range);
            }
            rig.Apply(lines);
            TBitmap picture;
            form->PaintTo(picture);
            TChart* chart = form->Chart1;
            const TRect whole{0, 0, chart->Width(), chart->Height()};
            std::vector<TRect> boxes;
            for (int i = 0; i < n; ++i) {
                const TRect box = rig.Channel(i)->LabelTool->DrawnBounds();
                ASSERT_FALSE(box.IsEmpty()) << "channel " << i;
                EXPECT_TRUE(layout_check::Contains(whole, box))
                    << "channel " << i << " " << layout_check::RectText(box) << " outside "
                    << layout_check::RectText(whole);
                boxes.push_back(box);
            }
            for (std::size_t a = 0; a < boxes.size(); ++a)
                for (std::size_t b = a + 1; b < boxes.size(); ++b)
                    EXPECT_FALSE(layout_check::Overlapping(boxes[a], boxes[b]))
                        << "channels " << a << " and " << b << ": "
                        << layout_check::RectText(boxes[a]) << " "
                        << layout_check::RectText(boxes[b]);
            // No label under a box, and the frequency labels keep apart
            // however far the side axes narrow the plot.
            for (const auto& f : chart_label_check::ChartLabelFindings(form, chart))
                if (f.key.find(" annotation \"") != std::string::npos ||
                    f.key.rfind("label over label", 0) == 0)
                    ADD_FAILURE() << f.key << ": " << f.detail;
        }
    }
}

} // namespace
