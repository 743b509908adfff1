// A data logger channel's limit panel: its defaults, the limit pair kept
// consistent, the bar colours of the alarm logic, what reaches the channel
// and the keys with the channel's suffix.
#include "TabrinAlarmFrame.h"
#include "TabrinRigSupport.h"

#include "Inihelper.h"
#include "Numinputhelper.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tabrin_rig::TabrinRig;

// The user types a value into the field and leaves it.
void Enter(VAzNumEdit* edit, double value) {
    edit->SetValue(value);
    edit->OnExit(edit);
}

TStringList LinesOf(const std::vector<std::string>& text) {
    TStringList lines;
    for (const std::string& line : text)
        lines.Add(UnicodeString::FromUtf8(line));
    return lines;
}

} // namespace

TEST(AlarmFrameTest, FreshFrameAlarmsOutsideZeroToHundred) {
    TabrinRig rig;
    TAlarmFrame* frame = rig.Channel(0)->AlarmFrame;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetChannel(), rig.Channel(0));
    EXPECT_EQ(frame->ComboBoxEx_AlarmLogic->ItemIndex(), 0);
    EXPECT_TRUE(frame->AlarmOutside());
    EXPECT_EQ(frame->VrNumEdit_LimitMin->Value(), 0.0);
    EXPECT_EQ(frame->VrNumEdit_LimitMax->Value(), 100.0);
    EXPECT_EQ(frame->VrNumEdit_Delay->Value(), 5.0);
    EXPECT_EQ(frame->VrNumEdit_ExtendMin->Value(), 10.0);
    EXPECT_EQ(frame->VrNumEdit_ExtendMax->Value(), 10.0);
    EXPECT_EQ(frame->VrNumEdit_LimitMin->Decimals(), 3);
    EXPECT_EQ(frame->VrNumEdit_LimitMin->MinValue(), -10000.0);
    EXPECT_EQ(frame->VrNumEdit_LimitMax->MaxValue(), 10000.0);
    EXPECT_EQ(frame->Label_OuterMin->Color(), clRed);
    EXPECT_EQ(frame->Label_Inner->Color(), clLime);
    EXPECT_EQ(frame->Label_OuterMax->Color(), clRed);
    EXPECT_EQ(frame->GetRange()->Validate(), 0);
}

TEST(AlarmFrameTest, AlarmLogicColoursTheStretches) {
    TabrinRig rig;
    TAlarmFrame* frame = rig.Channel(0)->AlarmFrame;
    const struct {
        int item;
        bool outside;
        TColor outer, inner;
    } cases[] = {{1, false, clLime, clRed}, {0, true, clRed, clLime}};
    for (const auto& c : cases) {
        frame->ComboBoxEx_AlarmLogic->SetItemIndex(c.item);
        frame->ComboBoxEx_AlarmLogic->OnChange(frame->ComboBoxEx_AlarmLogic);
        EXPECT_EQ(frame->AlarmOutside(), c.outside);
        EXPECT_EQ(frame->Label_OuterMin->Color(), c.outer);
        EXPECT_EQ(frame->Label_OuterMax->Color(), c.outer);
        EXPECT_EQ(frame->Label_Inner->Color(), c.inner);
    }
}

TEST(AlarmFrameTest, EnteredLimitsReachTheChannelOnlyWhenAccepted) {
    TabrinRig rig;
    TabrinChannel* channel = rig.Channel(0);
    TAlarmFrame* frame = channel->AlarmFrame;
    Enter(frame->VrNumEdit_LimitMax, 80);
    EXPECT_EQ(channel->LimitMax, 80.0);
    Enter(frame->VrNumEdit_LimitMin, 20);
    EXPECT_EQ(channel->LimitMin, 20.0);
    // A lower limit at or above the upper one cannot be entered: the field
    // keeps it 0.1 below, and the channel follows what the field shows.
    Enter(frame->VrNumEdit_LimitMin, 95);
    EXPECT_LE(frame->VrNumEdit_LimitMin->Value(), 79.9 + 1e-9);
    EXPECT_EQ(channel->LimitMin, frame->VrNumEdit_LimitMin->Value());
    EXPECT_EQ(channel->LimitMax, 80.0);
    // The upper limit cannot go below the lower one either.
    const double low = frame->VrNumEdit_LimitMin->Value();
    Enter(frame->VrNumEdit_LimitMax, low - 10);
    EXPECT_GE(frame->VrNumEdit_LimitMax->Value(), low + 0.1 - 1e-9);
    EXPECT_EQ(frame->GetRange()->Validate(), 0);
    // The delay reaches the channel at once.
    Enter(frame->VrNumEdit_Delay, 12);
    EXPECT_EQ(channel->Delay, 12.0);
    // A changed extension refreshes the channel's bar range.
    Enter(frame->VrNumEdit_ExtendMax, 50);
    EXPECT_EQ(channel->ExtendMax, 50.0);
}

TEST(AlarmFrameTest, KeysCarryTheSuffixAndLoadBack) {
    TabrinRig rig;
    TAlarmFrame* frame = rig.Channel(0)->AlarmFrame;
    TStringList in = LinesOf({"AlarmLogic 2=1", "LimitMax 2=12.5", "LimitMin 2=-3.25",
                              "Delay 2=7", "UpperAdd 2=30", "LowerAdd 2=5",
                              "LimitMin 0=999", "AlarmLogic=0"});
    ConfigIOT config(&in);
    frame->SetConfiguration(config, " 2");
    EXPECT_FALSE(frame->AlarmOutside());
    EXPECT_EQ(frame->Label_Inner->Color(), clRed);
    EXPECT_EQ(frame->VrNumEdit_LimitMin->Value(), -3.25);
    EXPECT_EQ(frame->VrNumEdit_LimitMax->Value(), 12.5);
    EXPECT_EQ(frame->VrNumEdit_Delay->Value(), 7.0);
    EXPECT_EQ(frame->VrNumEdit_ExtendMax->Value(), 30.0);
    EXPECT_EQ(frame->VrNumEdit_ExtendMin->Value(), 5.0);
    EXPECT_EQ(rig.Channel(0)->LimitMin, -3.25);

    TStringList out;
    frame->GetConfiguration(&out, " 2");
    std::vector<std::string> written;
    for (int i = 0; i < out.Count(); ++i)
        written.push_back(out.Strings(i).ToUtf8());
    EXPECT_EQ(written, (std::vector<std::string>{"AlarmLogic 2=1", "LimitMax 2=12.5",
                                                 "LimitMin 2=-3.25", "Delay 2=7",
                                                 "UpperAdd 2=30", "LowerAdd 2=5"}));
}

TEST(AlarmFrameTest, InconsistentLoadedPairKeepsTheFields) {
    TabrinRig rig;
    TAlarmFrame* frame = rig.Channel(0)->AlarmFrame;
    const std::vector<std::vector<std::string>> pairs = {
        {"LimitMin 0=50", "LimitMax 0=40"},
        {"LimitMin 0=50", "LimitMax 0=50.05"}, // closer than 0.1
        {"LimitMin 0=-20000", "LimitMax 0=10"}, // beyond the lower field's range
        {"LimitMin 0=abc", "LimitMax 0=xyz"},   // no numbers: the fields' values
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.front());
        TStringList lines = LinesOf(pair);
        ConfigIOT config(&lines);
        frame->SetConfiguration(config, " 0");
        EXPECT_EQ(frame->VrNumEdit_LimitMin->Value(), 0.0);
        EXPECT_EQ(frame->VrNumEdit_LimitMax->Value(), 100.0);
        EXPECT_EQ(frame->GetRange()->Validate(), 0);
    }
}
