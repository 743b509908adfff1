// The recorder window as the demo opens it: two channels recording the true
// RMS with their alarm and warning lines, compressed and expanded. No control
// cut, covered or outside the window, every status text whole in its panel,
// every zoom button with a picture, the chart's labels clear of its buttons
// and of one another, and no empty band between status bars and buttons;
// every settings page whole, the signal pages scrolling to what they hold.
#include "RivloAcousticFrame.h"
#include "RivloRigSupport.h"
#include "RivloSignalFrame.h"

#include "ChartLabelCheck.h"
#include "LayoutCheck.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "ScrollBars.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using chart_label_check::ExpectClearChartLabels;
using layout_check::ExpectCleanLayout;
using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;
using rivlo_rig::ToneT;

// The demo's recorder: two channels (or as many as asked) recording the true
// RMS with their alarm and warning lines.
void ApplyDemoSettings(RivloRig& rig, int channels = 2) {
    std::vector<std::string> settings{"NumChannels=" + std::to_string(channels)};
    for (int c = 0; c < channels; ++c)
        settings.push_back(rig.InputLine(c, c));
    for (const char* key : {"AlarmAnd=0", "YAutoScale=1", "AutoScroll=1"})
        settings.emplace_back(key);
    for (int c = 0; c < channels; ++c)
        for (const char* key : {"fmin %=10.000", "fmax %=1000.000", "Parameter %=5",
                                "TimeWindow %=1.000", "MeasMode %=0", "YMin %=0", "YMax %=2",
                                "AlarmMessages %=1", "WarningMessages %=1", "AlarmVisible %=1",
                                "WarningVisible %=1", "AlarmLevel %=1.8", "WarningLevel %=75"}) {
            std::string line = key;
            line.replace(line.find('%'), 1, std::to_string(c));
            settings.push_back(line);
        }
    rig.Apply(settings);
}

TEST(WindowLayout, DemoWindowShowsEveryControlTextAndLabelWhole) {
    ScopedManualClock clock;
    RigOptions options;
    options.inputs = 2;
    RivloRig rig(options);
    TForm_Rivlo* form = rig.form;
    ApplyDemoSettings(rig);
    ASSERT_EQ(form->NumChannels, 2);
    const double mV = 1.0 / 10.197;
    rig.SetTones(0, {{20.0 * mV, 25.0, 0.0}, {8.0 * mV, 50.0, 0.0}, {5.0 * mV, 400.0, 0.0}});
    rig.SetTones(1, {{15.0 * mV, 25.0, 0.0}, {5.0 * mV, 75.0, 0.0}, {5.0 * mV, 75.25, 0.0}});
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(8.0);
    for (bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "compressed");
        if (expanded != form->Expanded)
            form->Button_SettingsClick(form->Button_Settings);
        ASSERT_EQ(form->Expanded, expanded);
        TBitmap picture;
        form->PaintTo(picture);
        ExpectCleanLayout(form);
        ExpectClearChartLabels(form, {form->Chart1});

        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            RivloChannelT* channel = rig.Channel(n);
            // Each status text fits its panel (the owner-drawn panels leave
            // a margin of 2 pixels on each side).
            TStatusPanels* panels = channel->StatusBar->Panels();
            for (int p = 0; p < panels->Count(); ++p) {
                const UnicodeString text = panels->Items(p)->Text();
                EXPECT_LE(TextMeasurer::Instance().TextWidth(channel->StatusBar->Font(), text) + 4,
                          panels->Items(p)->Width())
                    << text.ToUtf8();
            }
            // The zoom buttons show a picture.
            for (VAzBitmapButton* button : {channel->ZoomInButton, channel->ZoomOutButton}) {
                EXPECT_GT(button->Glyph.Width(), 0);
                EXPECT_GT(button->Glyph.Height(), 0);
            }
        }
        // The status bars of the two channels right above the buttons.
        EXPECT_EQ(chart_label_check::InForm(form, form->StatusBars[1]).Bottom,
                  chart_label_check::InForm(form, form->Panel_Buttons).Top);
    }
}


// With one to four channels the time axes' first and last labels stand on the
// plot's corners, right beside the end labels of the value axes there: no two
// labels run together, and every value label is still drawn beside its grid
// line.
TEST(WindowLayout, ChartLabelsStayApartWithOneToFourChannels) {
    const double mV = 1.0 / 10.197;
    const std::vector<std::vector<ToneT>> tones{
        {{20.0 * mV, 25.0, 0.0}, {8.0 * mV, 50.0, 0.0}},
        {{15.0 * mV, 25.0, 0.0}, {5.0 * mV, 75.0, 0.0}},
        {{40.0 * mV, 30.0, 0.0}},
        {{3.0 * mV, 60.0, 0.0}, {2.0 * mV, 120.0, 0.0}}};
    for (int channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        ScopedManualClock clock;
        RivloRig rig(RigOptions{});
        TForm_Rivlo* form = rig.form;
        ApplyDemoSettings(rig, channels);
        ASSERT_EQ(form->NumChannels, channels);
        for (int c = 0; c < channels; ++c)
            rig.SetTones(c, tones[c]);
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(8.0);
        for (bool expanded : {false, true}) {
            SCOPED_TRACE(expanded ? "expanded" : "compressed");
            if (expanded != form->Expanded)
                form->Button_SettingsClick(form->Button_Settings);
            ASSERT_EQ(form->Expanded, expanded);
            TBitmap picture;
            form->PaintTo(picture);
            ExpectClearChartLabels(form, {form->Chart1});
            for (int n = 1; n <= channels; ++n) {
                SCOPED_TRACE("channel " + std::to_string(n));
                TChartAxis* axis = rig.Channel(n)->Axis;
                // The labels the axis' thinning keeps, each where the layout
                // placed it.
                std::vector<TAxisLabel> kept;
                for (TAxisLabel label : axis->VisibleLabels()) {
                    int x = 0, y = label.Pos, z = 0;
                    bool draw = true;
                    form->Chart1CustomAxesDrawLabel(axis, x, y, z, label.Text, draw);
                    if (draw)
                        kept.push_back(label);
                }
                const std::vector<TAxisDrawnLabel>& drawn = axis->DrawnLabels();
                ASSERT_GE(kept.size(), 2u);
                ASSERT_EQ(drawn.size(), kept.size());
                for (std::size_t i = 0; i < kept.size(); ++i) {
                    const TRect& box = drawn[i].Bounds;
                    EXPECT_EQ(drawn[i].Text.ToUtf8(), kept[i].Text.ToUtf8());
                    // Moved off the time labels by a few pixels at most.
                    EXPECT_LE(std::abs((box.Top + box.Bottom) / 2 - kept[i].Pos), 4)
                        << kept[i].Text.ToUtf8();
                }
            }
        }
    }
}

// A control's rectangle in ancestor's client coordinates.
TRect RectIn(const TControl* control, const TWinControl* ancestor) {
    TRect r = control->BoundsRect();
    for (const TWinControl* p = control->Parent(); p != nullptr && p != ancestor; p = p->Parent())
        r = TRect{r.Left + p->Left(), r.Top + p->Top(), r.Right + p->Left(), r.Bottom + p->Top()};
    return r;
}

// The signal pages hold more than they show: every setting of the overall,
// order and speed pages scrolls into view whole, clear of the scroll bar; on
// the speed page the minimum speed stands in the unit list's column of the
// parameter's row, and on the acoustic page the level list beside the input
// group.
TEST(WindowLayout, EverySettingOfTheSignalPagesScrollsIntoViewWhole) {
    ScopedManualClock clock;
    RigOptions options;
    options.inputs = 2;
    RivloRig rig(options);
    TForm_Rivlo* form = rig.form;
    ApplyDemoSettings(rig);
    if (!form->Expanded)
        form->Button_SettingsClick(form->Button_Settings);
    TSignalFrame_Rvl* frame = rig.Channel(1)->SignalFrame;
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        frame->PageControl_Signal->SetActivePageIndex(mode);
        frame->PageControl_SignalChange(frame->PageControl_Signal);
        ASSERT_EQ(frame->GetMode(), mode);
        auto* box = dynamic_cast<TScrollBox*>(frame->PageContent(frame->PageControl_Signal->ActivePage()));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(frame->GroupBox_Input->Parent(), box);
        int lowest = 0;
        int controls = 0;
        for (int g = 0; g < box->ControlCount(); ++g) {
            auto* group = dynamic_cast<TGroupBox*>(box->Controls(g));
            ASSERT_NE(group, nullptr);
            if (!group->Visible())
                continue;
            lowest = std::max(lowest, group->Top() + group->Height());
            for (int i = 0; i < group->ControlCount(); ++i) {
                TControl* setting = group->Controls(i);
                if (!setting->Visible())
                    continue;
                SCOPED_TRACE(setting->Name().ToUtf8());
                ++controls;
                EXPECT_TRUE(layout_check::Contains(group->ClientRect(), setting->BoundsRect()));
                box->ScrollInView(setting);
                const TControlScrollBars* bars = box->ChildScrollBars();
                const TRect view{0, 0,
                                 box->ClientWidth() - (bars->Shown(true) ? TInnerScrollBars::Size : 0),
                                 box->ClientHeight() -
                                     (bars->Shown(false) ? TInnerScrollBars::Size : 0)};
                EXPECT_TRUE(layout_check::Contains(view, RectIn(setting, box)))
                    << layout_check::RectText(RectIn(setting, box)) << " in "
                    << layout_check::RectText(view);
            }
        }
        EXPECT_GT(controls, 4);
        // The page shows less than it holds: the bar is what reaches the rest.
        EXPECT_GT(lowest, box->ClientHeight());
        EXPECT_TRUE(box->ChildScrollBars()->Shown(true));
        box->ChildScrollBars()->SetPosition(true, 0);
    }

    // Mode 2 puts the minimum speed at the parameter list's top in the unit
    // list's column.
    EXPECT_EQ(frame->VrNumEdit_MinSpeed->Parent(), frame->GroupBox_SpeedMeasurement);
    EXPECT_EQ(frame->VrNumEdit_MinSpeed->Top(), frame->ComboBox_SpeedParameter->Top());
    EXPECT_EQ(frame->VrNumEdit_MinSpeed->Left(), frame->ComboBox_SpeedUnit->Left());
    EXPECT_EQ(frame->VrNumEdit_MinSpeed->Width(), frame->ComboBox_SpeedUnit->Width());
    EXPECT_FALSE(layout_check::Overlapping(frame->VrNumEdit_MinSpeed->BoundsRect(),
                                           frame->ComboBox_SpeedParameter->BoundsRect()));
    EXPECT_FALSE(layout_check::Overlapping(frame->Label_SpeedMinSpeed->BoundsRect(),
                                           frame->VrNumEdit_MinSpeed->BoundsRect()));

    frame->PageControl_Signal->SetActivePageIndex(3);
    frame->PageControl_SignalChange(frame->PageControl_Signal);
    ASSERT_EQ(frame->GroupBox_Input->Parent(), frame->TabSheet_Acoustic);
    const TRect list = frame->Frame_Acoustic->BoundsRect();
    EXPECT_FALSE(layout_check::Overlapping(list, frame->GroupBox_Input->BoundsRect()));
    EXPECT_EQ(list.Top, 0);
    EXPECT_EQ(list.Bottom, frame->TabSheet_Acoustic->ClientHeight());
    EXPECT_EQ(list.Right, frame->TabSheet_Acoustic->ClientWidth());
}

// Every page of the window in each edition, expanded, as a user brings it to
// the front: nothing cut, covered or outside. The lesser editions show the
// overall settings alone, scrolling on the channel's tab.
TEST(WindowLayout, EveryPageOfEachEditionShowsItsControlsWhole) {
    for (unsigned type : {610u, 600u, 601u}) {
        SCOPED_TRACE("type " + std::to_string(type));
        ScopedManualClock clock;
        RigOptions options;
        options.type = type;
        options.inputs = 2;
        RivloRig rig(options);
        TForm_Rivlo* form = rig.form;
        ApplyDemoSettings(rig);
        layout_check::ExpectCleanViews(form);
        if (type == 610)
            continue;
        // The lowest setting scrolls into view on the channel's tab.
        TSignalFrame_Rvl* frame = rig.Channel(1)->SignalFrame;
        TScrollBox* box = frame->ScrollBox_Overall;
        ASSERT_EQ(box->Parent(), frame);
        ASSERT_FALSE(frame->PageControl_Signal->Visible());
        if (!form->Expanded)
            form->Button_SettingsClick(form->Button_Settings);
        EXPECT_GT(RectIn(frame->VrNumEdit_TimeWindow, box).Bottom, box->ClientHeight());
        box->ScrollInView(frame->VrNumEdit_TimeWindow);
        const TRect view{0, 0, box->ClientWidth() - TInnerScrollBars::Size, box->ClientHeight()};
        EXPECT_TRUE(layout_check::Contains(view, RectIn(frame->VrNumEdit_TimeWindow, box)));
    }
}

} // namespace
