// The data logger window as a user sees it, walked by the layout check in
// every view: both instrument types, one and four channels, compressed and
// expanded with each settings page and each channel's signal, limit and
// reporter pages in front; and the level bar's scale, whose values name
// the limits the marks stand for.
#include "LayoutCheck.h"
#include "TabrinAlarmFrame.h"
#include "TabrinRigSupport.h"
#include "TabrinSignalFrame.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using tabrin_rig::RigOptions;
using tabrin_rig::TabrinRig;

RigOptions OfType(unsigned type) {
    RigOptions o;
    o.type = type;
    return o;
}

TEST(WindowLayout, EveryViewAndPageShowsItsTextsWholeAndApart) {
    for (unsigned type : {200u, 210u})
        for (int channels : {1, 4}) {
            SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(channels) +
                         " channels");
            TabrinRig rig(OfType(type));
            TForm_Tabrin* form = rig.form;
            while (form->GetNumChannels() < channels)
                form->Button_AddChannel->Click();
            ASSERT_EQ(form->GetNumChannels(), channels);
            std::map<std::string, std::string> found = layout_check::AllViewsFindings(form);
            for (const auto& [key, detail] : found)
                ADD_FAILURE() << key << ": " << detail;
            // The walk put the view back.
            EXPECT_EQ(form->Button_Settings->Caption(), "Erweitert >>");
        }
}

// The bar reaches from 10 % below the lower to 10 % above the upper limit;
// the values under it are round and the limit marks stand over theirs.
TEST(WindowLayout, LevelBarScaleNamesTheLimitsOfItsMarks) {
    TabrinRig rig;
    TVrPowerMeter* bar = rig.form->VrPowerMeter[0];
    const struct {
        double lower, upper;
        std::vector<double> values;
    } cases[] = {{0, 100, {0, 20, 40, 60, 80, 100}}, {1.2, 1.6, {1.2, 1.3, 1.4, 1.5, 1.6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lower) + " to " + std::to_string(c.upper));
        TAlarmFrame* limits = rig.Channel(0)->AlarmFrame;
        limits->VrNumEdit_LimitMax->SetValue(c.upper);
        limits->VrNumEdit_LimitMin->SetValue(c.lower);
        rig.Channel(0)->UpdateLimits();
        const double span = c.upper - c.lower;
        EXPECT_NEAR(bar->MinValue(), c.lower - 0.1 * span, 1e-9);
        EXPECT_NEAR(bar->MaxValue(), c.upper + 0.1 * span, 1e-9);
        const auto shown = bar->ScaleValuesShown();
        std::vector<double> values;
        for (const auto& v : shown)
            values.push_back(v.value);
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-9);
        // The marks over the first and the last value: the limits.
        const TRect bounds = bar->BarRect();
        const auto x = [&](double v) {
            return bounds.Left + static_cast<int>(std::lround((v - bar->MinValue()) /
                                                              (bar->MaxValue() - bar->MinValue()) *
                                                              bounds.Width()));
        };
        EXPECT_EQ(bar->Marker2X(), x(c.lower));
        EXPECT_EQ(bar->MarkerX(), x(c.upper));
        EXPECT_NEAR((shown.front().bounds.Left + shown.front().bounds.Right) / 2.0, x(c.lower), 1);
        EXPECT_NEAR((shown.back().bounds.Left + shown.back().bounds.Right) / 2.0, x(c.upper), 1);
    }
}

// The part of a control in view: its box cut by the client area of every
// window it lies in, up to the form, in the form's client coordinates.
TRect ShownPart(const TControl* control, const TForm* form) {
    const TPoint origin = form->ClientToScreen(TPoint(0, 0));
    const TPoint at = control->ClientToScreen(TPoint(0, 0));
    TRect shown{at.X - origin.X, at.Y - origin.Y, at.X - origin.X + control->Width(),
                at.Y - origin.Y + control->Height()};
    for (const TWinControl* c = control->Parent(); c != nullptr; c = c->Parent()) {
        const TPoint p = c->ClientToScreen(TPoint(0, 0));
        const TRect client{p.X - origin.X, p.Y - origin.Y, p.X - origin.X + c->ClientWidth(),
                           p.Y - origin.Y + c->ClientHeight()};
        shown = IntersectRect(shown, client);
        if (c == form)
            break;
    }
    return shown;
}

// The lowest settings of the signal pages, the statistics list and the
// speed offset, lie whole in the window at its expanded opening size, with
// one channel and with four.
TEST(WindowLayout, SignalPagesShowTheirLowestSettingsWholeInTheWindow) {
    for (unsigned type : {200u, 210u})
        for (int channels : {1, 4}) {
            SCOPED_TRACE("type " + std::to_string(type) + ", " + std::to_string(channels) +
                         " channels");
            TabrinRig rig(OfType(type));
            TForm_Tabrin* form = rig.form;
            while (form->GetNumChannels() < channels)
                form->Button_AddChannel->Click();
            form->Button_Settings->Click();
            ASSERT_TRUE(form->Expanded);
            form->PageControl_Settings->SetActivePage(form->TabSheet_Signal);
            TSignalFrame* frame = rig.Channel(0)->SignalFrame;
            std::vector<std::pair<TTabSheet*, TControl*>> lowest = {
                {frame->TabSheet_Overall, frame->ComboBox_Stat}};
            // The type with the pages also has the speed page.
            if (type == 210)
                lowest.push_back({frame->TabSheet_Speed, frame->VrNumEdit_Offset});
            for (const auto& [page, control] : lowest) {
                SCOPED_TRACE(control->Name().ToUtf8());
                if (type == 210) {
                    frame->PageControl_Signal->SetActivePage(page);
                    frame->PageControl_SignalChange(frame->PageControl_Signal);
                }
                ASSERT_TRUE(control->Showing());
                const TRect shown = ShownPart(control, form);
                EXPECT_EQ(shown.Width(), control->Width());
                EXPECT_EQ(shown.Height(), control->Height());
            }
        }
}

} // namespace
