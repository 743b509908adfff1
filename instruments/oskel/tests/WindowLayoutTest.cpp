// The oscilloscope window as the demo opens it, expanded on its evaluation
// page and compressed: no control cut, covered or outside the window (the
// button row whole between chart and tabs), every zoom button with a
// picture, and the chart's labels clear of the unit boxes and buttons.
#include "OskelOrbitPanels.h"
#include "OskelRigSupport.h"
#include "OskelSignalFrame.h"

#include "ChartLabelCheck.h"
#include "LayoutCheck.h"
#include "ReachCheck.h"

#include "Chart.h"
#include "Graphics.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using chart_label_check::ExpectClearChartLabels;
using chart_label_check::InForm;
using layout_check::ExpectCleanLayout;
using oskel_rig::OskelRig;

// One to four channels at +-5, as the window opens: the right-hand axes
// (third and fourth channel) hold their labels clear of their unit boxes
// and buttons as the left-hand ones do.
TEST(WindowLayout, DemoWindowShowsEveryControlAndLabelWhole) {
    for (int count = 1; count <= 4; ++count) {
        SCOPED_TRACE(std::to_string(count) + " channels");
        OskelRig rig;
        TForm_Oskel* form = rig.form;
        std::vector<std::string> lines{"NumChannels=" + std::to_string(count)};
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            lines.insert(lines.end(),
                         {rig.InputLine(i, i), "YMin " + n + "=-5", "YMax " + n + "=5"});
        }
        rig.Apply(lines);
        ASSERT_EQ(form->channelCount, count);
        for (int i = 0; i < count; ++i) {
            rig.Channel(i)->UpdateUnitText();
            ASSERT_FALSE(rig.Channel(i)->unitLabel->Text().IsEmpty()) << i;
        }
        for (bool expanded : {true, false}) {
            SCOPED_TRACE(expanded ? "expanded" : "compressed");
            if (expanded != form->Expanded)
                form->Button_SettingsClick(form->Button_Settings);
            ASSERT_EQ(form->Expanded, expanded);
            TBitmap picture;
            form->PaintTo(picture);
            ExpectCleanLayout(form);
            // The zoom buttons and unit boxes stand beside the labels, not on
            // them, and the labels of the axes apart.
            ExpectClearChartLabels(form, {form->Chart1});
            for (int i = 0; i < count; ++i) {
                const TRect box = rig.Channel(i)->unitLabel->Bounds();
                ASSERT_FALSE(rig.Channel(i)->axis->DrawnLabels().empty()) << i;
                for (int j = 0; j < count; ++j)
                    chart_label_check::ExpectNoLabelUnder(box, rig.Channel(j)->axis,
                                                          "unit box " + std::to_string(i + 1) +
                                                              " on axis " + std::to_string(j + 1));
            }
            // The row ends above the tabs (or the footer) below it.
            const TRect row = InForm(form, form->Panel_Buttons);
            const TControl* below = expanded ? static_cast<TControl*>(form->PageControl_Settings)
                                             : form->Panel_Copyright;
            EXPECT_LE(row.Bottom, InForm(form, below).Top);
            for (int i = 0; i < form->ComponentCount(); ++i)
                if (auto* button = dynamic_cast<VAzBitmapButton*>(form->Components(i))) {
                    EXPECT_GT(button->Glyph.Width(), 0) << button->Name().ToUtf8();
                }
        }
    }
}

// The trigger page with either source and the data transfer page with
// either destination: every control whole within its page, none on another.
TEST(WindowLayout, TriggerAndTransferPagesHoldTheirControlsInEveryState) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    if (!form->Expanded)
        form->Button_SettingsClick(form->Button_Settings);
    const struct {
        const char* name;
        TTabSheet* page;
        TRadioButton* choice;
        std::function<void()> apply;
    } states[] = {
        {"analog source", form->TabSheet_Trigger, form->RadioButton_analog,
         [&] { form->RadioButton_analogClick(form->RadioButton_analog); }},
        {"digital source", form->TabSheet_Trigger, form->RadioButton_digital,
         [&] { form->RadioButton_digitalClick(form->RadioButton_digital); }},
        {"to the clipboard", form->TabSheet_DataTransfer, form->RadioButton_ToClipboard,
         [&] { form->RadioButton_DestinationClick(form->RadioButton_ToClipboard); }},
        {"to a file", form->TabSheet_DataTransfer, form->RadioButton_ToFile,
         [&] { form->RadioButton_DestinationClick(form->RadioButton_ToFile); }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        form->PageControl_Settings->SetActivePage(state.page);
        state.choice->SetChecked(true);
        state.apply();
        const std::string page = layout_check::ControlPath(state.page);
        for (const layout_check::LayoutFindingT& f : layout_check::LayoutFindings(form))
            if (f.key.find(page) != std::string::npos)
                ADD_FAILURE() << f.key << ": " << f.detail;
    }
}

// With two channels the lane between the first two axes holds the second
// axis' labels and its unit box, for narrow and wide labels, as drawn.
TEST(WindowLayout, SecondUnitBoxLiesBetweenTheFirstAxisAndTheSecondAxisLabels) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    for (const char* range : {"5", "1000", "0.005"}) {
        SCOPED_TRACE(range);
        rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1),
                   std::string("YMin 1=-") + range, std::string("YMax 1=") + range});
        OskelChannel* second = rig.Channel(1);
        second->UpdateUnitText();
        ASSERT_FALSE(second->unitLabel->Text().IsEmpty());
        TBitmap picture;
        form->PaintTo(picture);
        const TRect box = second->unitLabel->Bounds();
        EXPECT_GT(box.Left, rig.Channel(0)->axis->PosAxis());
        ASSERT_FALSE(second->axis->DrawnLabels().empty());
        chart_label_check::ExpectNoLabelUnder(box, second->axis, "second unit box");
    }
}

// The first unit box stands left of the first axis' labels however wide
// they grow, also after a trip to x-y mode; at +-5 the first axis keeps
// its place.
TEST(WindowLayout, FirstUnitBoxLiesLeftOfTheFirstAxisLabels) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    for (const char* range : {"5", "1000", "10000"}) {
        for (bool viaOrbit : {false, true}) {
            SCOPED_TRACE(std::string(range) + (viaOrbit ? " after x-y" : ""));
            rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1),
                       std::string("YMin 0=-") + range, std::string("YMax 0=") + range, "YMin 1=-5",
                       "YMax 1=5"});
            if (viaOrbit) {
                form->cxButton_Mode_xyClick(form->cxButton_Mode_xy);
                ASSERT_EQ(form->displayMode, 1);
                form->cxButton_Mode_ytClick(form->cxButton_Mode_yt);
                ASSERT_EQ(form->displayMode, 0);
            }
            OskelChannel* first = rig.Channel(0);
            first->UpdateUnitText();
            ASSERT_FALSE(first->unitLabel->Text().IsEmpty());
            TBitmap picture;
            form->PaintTo(picture);
            const TRect box = first->unitLabel->Bounds();
            EXPECT_GE(box.Left, 0);
            ASSERT_FALSE(first->axis->DrawnLabels().empty());
            chart_label_check::ExpectNoLabelUnder(box, first->axis, "first unit box");
            // The first axis 40 pixels from the chart's edge, as for two
            // channels at +-5 (the lane beside it may widen the margin).
            if (std::string(range) == "5") {
                EXPECT_EQ(form->Chart1->MarginLeft +
                              static_cast<int>(first->axis->PositionPercent()),
                          40);
            }
        }
    }
}

// The y-t layout puts the controls that the x-y mode borrowed back where
// the signal frame had them at the start, so the frame shows as it did.
TEST(WindowLayout, SignalFrameLooksAsAtStartAfterTheOrbitMode) {
    OskelRig rig;
    TForm_Oskel* form = rig.form;
    rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1)});
    if (!form->Expanded)
        form->Button_SettingsClick(form->Button_Settings);
    TFrame_SignalOsk* frame = rig.Channel(0)->signalFrame;
    std::map<std::string, TRect> atStart;
    std::function<void(TWinControl*)> collect;
    const auto places = [&] {
        std::map<std::string, TRect> found;
        collect = [&](TWinControl* parent) {
            for (int i = 0; i < parent->ControlCount(); ++i) {
                TControl* c = parent->Controls(i);
                found[layout_check::ControlPath(c)] = c->BoundsRect();
                if (auto* win = dynamic_cast<TWinControl*>(c))
                    collect(win);
            }
        };
        collect(frame);
        return found;
    };
    atStart = places();
    form->cxButton_Mode_xyClick(form->cxButton_Mode_xy);
    ASSERT_EQ(form->displayMode, 1);
    form->cxButton_Mode_ytClick(form->cxButton_Mode_yt);
    ASSERT_EQ(form->displayMode, 0);
    const std::map<std::string, TRect> after = places();
    for (const auto& [path, place] : atStart) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(after.count(path));
        EXPECT_EQ(layout_check::RectText(after.at(path)), layout_check::RectText(place));
    }
    EXPECT_EQ(after.size(), atStart.size());
    // And nothing on it covers another control.
    form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);
    const std::string path = layout_check::ControlPath(frame);
    for (const layout_check::LayoutFindingT& f : layout_check::LayoutFindings(form))
        if (f.key.find(path) != std::string::npos && f.key.rfind("overlap", 0) == 0)
            ADD_FAILURE() << f.key << ": " << f.detail;
}

} // namespace

namespace {

// The orbit filter as a user chooses it: the order needs the digital
// trigger, which enables the mode choice.
void ChooseOrbitFilter(TForm_Oskel* form, int mode) {
    if (mode == 1)
        form->RadioButton_digital->Click();
    TFrame_SignalOrbit* orbit = form->signalOrbitFrame;
    // With the analog trigger the band-pass is all there is.
    if (mode == 0 && !orbit->ComboBox_Filtermode->Enabled()) {
        ASSERT_EQ(orbit->filterMode, 0);
        return;
    }
    ASSERT_TRUE(orbit->ComboBox_Filtermode->Enabled());
    orbit->ComboBox_Filtermode->UserSelect(mode);
    ASSERT_EQ(orbit->filterMode, mode);
}

// Band-pass or order, chosen on the x-y page or while still in y-t (the
// band limits then come into the filter group after the order panel).
struct OrbitFilterCaseT {
    const char* name;
    int mode;
    bool chosenInYt;
};
constexpr OrbitFilterCaseT kOrbitFilterCases[] = {
    {"band-pass", 0, false},
    {"order chosen in x-y", 1, false},
    {"order chosen in y-t", 1, true},
};

void EnterOrbitWithFilter(TForm_Oskel* form, const OrbitFilterCaseT& c) {
    if (c.chosenInYt)
        ChooseOrbitFilter(form, c.mode);
    form->cxButton_Mode_xyClick(form->cxButton_Mode_xy);
    ASSERT_EQ(form->displayMode, 1);
    if (!c.chosenInYt)
        ChooseOrbitFilter(form, c.mode);
}

// Switched to x-y as a user does, with either filter, every settings page
// holds its controls whole, apart from each other and in reach.
TEST(WindowLayout, OrbitModePagesHoldEverySettingWholeAndInReach) {
    for (const OrbitFilterCaseT& c : kOrbitFilterCases) {
        SCOPED_TRACE(c.name);
        OskelRig rig;
        TForm_Oskel* form = rig.form;
        rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1)});
        if (!form->Expanded)
            form->Button_SettingsClick(form->Button_Settings);
        EnterOrbitWithFilter(form, c);
        for (int t = 0; t < form->PageControl_Settings->TabCount(); ++t) {
            TTabSheet* page = form->PageControl_Settings->TabPage(t);
            SCOPED_TRACE(page->Caption().ToUtf8());
            form->PageControl_Settings->SetActivePage(page);
            const std::string path = layout_check::ControlPath(page);
            for (const layout_check::LayoutFindingT& f : layout_check::LayoutFindings(form))
                if (f.key.find(path) != std::string::npos)
                    ADD_FAILURE() << f.key << ": " << f.detail;
        }
        reach_check::ExpectEverySettingInReach(form->PageControl_Settings);
    }
}

// The band limits that the order panel stands for come back, shown and in
// their places, when the band-pass is chosen again in x-y and when the
// window returns to y-t.
TEST(WindowLayout, BandLimitsShowAgainAfterTheOrderTracking) {
    struct PlaceT {
        const TControl* control;
        const TWinControl* parent;
        int left, top;
    };
    enum class Leave { ToBandPass, ToYt };
    for (Leave leave : {Leave::ToBandPass, Leave::ToYt}) {
        for (const OrbitFilterCaseT& c : kOrbitFilterCases) {
            if (c.mode != 1)
                continue;
            SCOPED_TRACE(std::string(c.name) +
                         (leave == Leave::ToBandPass ? ", then band-pass" : ", then y-t"));
            OskelRig rig;
            TForm_Oskel* form = rig.form;
            rig.Apply({"NumChannels=2", rig.InputLine(0, 0), rig.InputLine(1, 1)});
            if (!form->Expanded)
                form->Button_SettingsClick(form->Button_Settings);
            TFrame_SignalOsk* frame = rig.Channel(0)->signalFrame;
            TFrame_SignalOrbit* orbit = form->signalOrbitFrame;
            EnterOrbitWithFilter(form, c);
            form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);
            ASSERT_TRUE(orbit->Panel_Order->Showing());
            for (const TControl* under : {static_cast<const TControl*>(frame->VrNumEdit_fmin),
                                          static_cast<const TControl*>(frame->VrNumEdit_fmax),
                                          static_cast<const TControl*>(orbit->Label_fMin),
                                          static_cast<const TControl*>(orbit->Label_fMax)}) {
                EXPECT_FALSE(under->Showing()) << layout_check::ControlPath(under);
            }

            std::vector<PlaceT> places;
            if (leave == Leave::ToBandPass) {
                ChooseOrbitFilter(form, 0);
                EXPECT_FALSE(orbit->Panel_Order->Visible());
                places = {{frame->VrNumEdit_fmin, orbit->GroupBox_Filter, 100, 36},
                          {frame->VrNumEdit_fmax, orbit->GroupBox_Filter, 170, 36},
                          {orbit->Label_fMin, orbit->GroupBox_Filter, 100, 18},
                          {orbit->Label_fMax, orbit->GroupBox_Filter, 170, 18}};
            } else {
                form->cxButton_Mode_ytClick(form->cxButton_Mode_yt);
                ASSERT_EQ(form->displayMode, 0);
                form->PageControl_Signal->SetActivePageIndex(0);
                places = {{frame->VrNumEdit_fmin, frame->GroupBox_Filter, 72, 24},
                          {frame->VrNumEdit_fmax, frame->GroupBox_Filter, 142, 24},
                          {frame->Label_fMin, frame->GroupBox_Filter, 8, 26},
                          {frame->Label_fMax, frame->GroupBox_Filter, 214, 26}};
            }
            for (const PlaceT& p : places) {
                SCOPED_TRACE(layout_check::ControlPath(p.control));
                EXPECT_TRUE(p.control->Showing());
                EXPECT_EQ(p.control->Parent(), p.parent);
                EXPECT_EQ(p.control->Left(), p.left);
                EXPECT_EQ(p.control->Top(), p.top);
            }
            for (const layout_check::LayoutFindingT& f : layout_check::LayoutFindings(form))
                if (f.key.find("GroupBox_Filter") != std::string::npos)
                    ADD_FAILURE() << f.key << ": " << f.detail;
        }
    }
}

} // namespace
