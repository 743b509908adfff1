// The signal light: what the sign shows for states and values with and
// without state texts, freezing, the settings lines and their version rule.
#include "OutputLight.h"

#include "Classes.h"
#include "Controls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "FormLight.h"
#include "Inihelper.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the light the way a caller does and checks the sign through the controls of its panel.
// DialogService is shared by the whole process, so both SetUp and TearDown reset it: an answer
// left in its queue would otherwise be taken by a dialog of a later test.
class OutputLightTest : public ::testing::Test {
protected:
    void SetUp() override {
        DialogService().Reset();
        light.Init();
        light.SetInUse(true);
    }
    void TearDown() override { DialogService().Reset(); }
    // Brings the light into the running state that OutputState and OutputValue need; before it the
    // panel answers -105. The first argument decides whether measured values appear on the sign.
    // An ASSERT that fails here leaves this helper alone, and the calling test goes on.
    void Run(bool values) {
        light.SetAppCapabilities(values, true, false);
        ASSERT_EQ(light.Activate(), 0);
        ASSERT_EQ(light.GlobalActivate(), 0);
        ASSERT_TRUE(panel().IsSwitchedOn());
    }
    TForm_Light& panel() { return *light.GetPanel(); }
    UnicodeString sign() { return panel().Panel_State->Caption(); }
    TColor signColour() { return panel().Panel_State->Color(); }
    // Static, because tests also load settings into the panel of a second light. The list and the
    // ConfigIOT that points to it live until SetConfiguration returns, so the panel must have read
    // what it wants by then.
    static void Read(TForm_Light& p, std::vector<UnicodeString> lines, unsigned version = 1) {
        TStringList list;
        for (const auto& l : lines)
            list.Add(l);
        ConfigIOT config(&list);
        p.SetConfiguration(config, version);
    }

    OutputLightT light{nullptr};
};

TEST_F(OutputLightTest, NamesAndIdentity) {
    EXPECT_EQ(light.GetType(), 2);
    EXPECT_TRUE(light.CheckValidity());
    ASSERT_EQ(light.SetEnumIndex(1), 0);
    EXPECT_EQ(light.GetID(), "2_1");
    EXPECT_EQ(light.GetFullName(), "Großanzeige 1");
    EXPECT_EQ(panel().Caption(), "Großanzeige 1");
    EXPECT_EQ(sign(), "Aus");
}

TEST_F(OutputLightTest, ValuesShownStateWithoutTextKeepsTheValue) {
    Run(true);
    UnicodeString v("4,2 mm/s");
    // The global start replays "--" as the value.
    EXPECT_EQ(sign(), "--");
    EXPECT_EQ(light.OutputValue(v), 0);
    EXPECT_EQ(sign(), "4,2 mm/s");
    // The box for the text of state 2 is not ticked, so the state changes the colour and the value
    // stays on the sign.
    EXPECT_EQ(light.OutputState(2), 0);
    EXPECT_EQ(signColour(), clRed);
    EXPECT_EQ(sign(), "4,2 mm/s");
    EXPECT_EQ(panel().Panel_State->Font().Size, 48);
    UnicodeString w("9,9 mm/s");
    EXPECT_EQ(light.OutputValue(w), 0);
    EXPECT_EQ(sign(), "9,9 mm/s");
    EXPECT_EQ(light.OutputState(2), 0) << "unchanged state";
    // The states run from 0 to 2; 3 is the first number refused.
    EXPECT_EQ(light.OutputState(3), -100);
}

TEST_F(OutputLightTest, ValuesNotShownStateWithoutTextIsEmpty) {
    Run(false);
    EXPECT_EQ(light.OutputState(1), 0);
    EXPECT_EQ(signColour(), clYellow);
    EXPECT_EQ(sign(), "");
    UnicodeString v("1,0");
    // With values switched off, a value is still accepted with 0, but the sign stays empty.
    EXPECT_EQ(light.OutputValue(v), 0);
    EXPECT_EQ(sign(), "");
}

TEST_F(OutputLightTest, StateTextHasPriorityOverValues) {
    Run(true);
    panel().CheckBox_Alarm->SetChecked(true);
    EXPECT_EQ(light.OutputState(2), 0);
    EXPECT_EQ(sign(), "Alarm");
    UnicodeString v("7,7");
    // The code -111 tells the caller that a state text covers the value. The value is stored all
    // the same, which the click on the box below brings to light.
    EXPECT_EQ(light.OutputValue(v), -111);
    EXPECT_EQ(sign(), "Alarm");
    // Clearing the box shows the value kept meanwhile.
    panel().CheckBox_Alarm->Click();
    EXPECT_EQ(sign(), "7,7");
    // Editing the text of the current state shows it once the field is left.
    panel().CheckBox_Alarm->Click();
    EXPECT_EQ(sign(), "Alarm");
    panel().Show();
    panel().Edit_Alarm->SetFocus();
    panel().Edit_Alarm->SetText("STOP");
    std::uint16_t enter = VK_RETURN;
    panel().Edit_Alarm->KeyUp(enter, TShiftState());
    EXPECT_EQ(sign(), "STOP");
}

TEST_F(OutputLightTest, SwitchedOffRefusesAndFreezeKeepsTheLastSign) {
    // Nothing has been activated yet, so the panel refuses states and values alike.
    EXPECT_EQ(panel().ShowState(2), -105);
    EXPECT_EQ(panel().ShowValue("x"), -105);
    Run(false);
    panel().CheckBox_Alarm->SetChecked(true);
    ASSERT_EQ(light.OutputState(2), 0);
    // Freeze has to be ticked before Deactivate, since that is the moment at which the sign would
    // fall back to its switched-off look. Unticking it afterwards applies that look at once: the
    // text "Aus", grey on the button colour.
    panel().CheckBox_Freeze->SetChecked(true);
    ASSERT_EQ(light.Deactivate(), 0);
    EXPECT_EQ(sign(), "Alarm");
    EXPECT_EQ(signColour(), clRed);
    panel().CheckBox_Freeze->Click();
    EXPECT_EQ(sign(), "Aus");
    EXPECT_EQ(signColour(), clBtnFace);
    EXPECT_EQ(panel().Panel_State->Font().Color, clGray);
}

TEST_F(OutputLightTest, ColourAndFontDialogsChangeTheCurrentState) {
    Run(false);
    ASSERT_EQ(light.OutputState(1), 0);
    // The click opens the dialog and takes the answer within the same call, so the answer must be
    // in the queue beforehand. The same holds for the font and for the cancelled dialog below.
    DialogService().PushColor(clBlue);
    panel().VrDemoButton_WarnColor->Click();
    EXPECT_EQ(panel().Edit_Warn->Color(), clBlue);
    EXPECT_EQ(signColour(), clBlue);
    TFont f;
    f.Name = "DejaVu Sans";
    f.Size = 30;
    f.Color = clWhite;
    DialogService().PushFont(f);
    panel().VrDemoButton_WarnText->Click();
    EXPECT_EQ(panel().Panel_State->Font().Size, 30);
    EXPECT_EQ(panel().Edit_Warn->Font().Color, clWhite);
    // A cancelled dialog changes nothing; another state's colour leaves the sign.
    DialogService().PushCancel();
    panel().VrDemoButton_WarnColor->Click();
    EXPECT_EQ(signColour(), clBlue);
    // State 1 is current, so a new colour for state 0 shows in its own edit field and not on the
    // sign.
    DialogService().PushColor(clFuchsia);
    panel().VrDemoButton_GoodColor->Click();
    EXPECT_EQ(signColour(), clBlue);
    EXPECT_EQ(panel().Edit_Good->Color(), clFuchsia);
}

TEST_F(OutputLightTest, ConfigurationLinesInOrder) {
    ASSERT_EQ(light.Activate(), 0);
    panel().CheckBox_Warn->SetChecked(true);
    TStringList lines;
    light.GetConfiguration(&lines);
    std::vector<UnicodeString> names;
    for (int i = 0; i < lines.Count(); ++i)
        names.push_back(lines.Names(i));
    // The comparison covers order as well as names: 8 window keys, then 9 keys for each of the 3
    // states, then 2 closing keys, 37 names in total. A new setting has to be added here at its
    // exact place.
    std::vector<UnicodeString> expected = {"Type",    "Active",   "Top",    "Left",
                                           "Visible", "Expanded", "Height", "Width"};
    for (int s = 0; s < 3; ++s) {
        for (const char* k : {"TextPrimacy", "Text", "FontName", "FontSize", "FontColor",
                              "FontBold", "FontItalic", "FontUnderline", "BGColor"})
            expected.push_back(UnicodeString(k) + " " + IntToStr(s));
    }
    expected.push_back("ReadOnly");
    expected.push_back("Freeze");
    EXPECT_EQ(names, expected);
    EXPECT_EQ(lines.Values("Type"), "2");
    EXPECT_EQ(lines.Values("Active"), "1");
    EXPECT_EQ(lines.Values("TextPrimacy 1"), "1");
    EXPECT_EQ(lines.Values("Text 2"), "Alarm");
    EXPECT_EQ(lines.Values("FontBold 0"), "1");
    // Colours are stored as decimal numbers, hence IntToStr on the expected side.
    EXPECT_EQ(lines.Values("BGColor 2"), IntToStr(clRed));
}

TEST_F(OutputLightTest, SettingsReadBackOnlyWithVersionOne) {
    // Holds state 2 alone, so states 0 and 1 have to fall back on defaults. The font colour
    // 16777215 is 0xFFFFFF, which is what the later comparison with clWhite relies on.
    const std::vector<UnicodeString> settings = {"Visible=0",
                                                 "Left=40",
                                                 "Top=30",
                                                 "Expanded=0",
                                                 "Height=300",
                                                 "Width=260",
                                                 "TextPrimacy 2=1",
                                                 "Text 2=HALT",
                                                 "FontName 2=DejaVu Sans",
                                                 "FontSize 2=20",
                                                 "FontColor 2=16777215",
                                                 "FontBold 2=0",
                                                 "BGColor 2=" + IntToStr(clBtnFace),
                                                 "ReadOnly=0",
                                                 "Freeze=1"};
    OutputLightT other(nullptr);
    TForm_Light& p = *other.GetPanel();
    // Version 2 must leave the panel as it was built, although the lines are the same ones that
    // take effect with version 1 below.
    Read(p, settings, 2);
    EXPECT_EQ(p.Left(), 0);
    EXPECT_EQ(p.Edit_Alarm->Text(), "Alarm");
    EXPECT_FALSE(p.CheckBox_Freeze->Checked());
    EXPECT_FALSE(p.IsReadOnly());

    Read(p, settings, 1);
    EXPECT_EQ(p.Left(), 40);
    EXPECT_EQ(p.Top(), 30);
    EXPECT_EQ(p.Height(), 300);
    EXPECT_EQ(p.Width(), 260);
    EXPECT_TRUE(p.CheckBox_Alarm->Checked());
    EXPECT_EQ(p.Edit_Alarm->Text(), "HALT");
    EXPECT_EQ(p.StateFont(2).Name, "DejaVu Sans");
    EXPECT_EQ(p.StateFont(2).Size, 20);
    EXPECT_EQ(p.Edit_Alarm->Font().Color, clWhite);
    EXPECT_TRUE(p.StateFont(2).Style.Contains(fsBold)) << "style keys are not read";
    EXPECT_EQ(p.Edit_Alarm->Color(), clBtnFace);
    EXPECT_TRUE(p.CheckBox_Freeze->Checked());
    EXPECT_FALSE(p.IsExpanded());
    EXPECT_FALSE(p.IsReadOnly());

    // Missing keys take their defaults; read-only disables the settings.
    Read(p, {"Expanded=1", "ReadOnly=1"}, 1);
    EXPECT_EQ(p.StateFont(0).Size, 12);
    EXPECT_EQ(p.Edit_Good->Text(), "");
    EXPECT_EQ(p.Edit_Good->Color(), clBtnFace);
    EXPECT_TRUE(p.IsReadOnly());
    EXPECT_FALSE(p.Button_Settings->Enabled());
    EXPECT_FALSE(p.IsExpanded()) << "read-only compresses the view";
    // Read-only is a one-way switch: 1 sets it, and a later 0 does not lift it.
    Read(p, {"ReadOnly=0"}, 1);
    EXPECT_TRUE(p.IsReadOnly()) << "ReadOnly 0 changes nothing";
}

// The stored size is the whole window's; one from a damaged file is cut to
// the desktop without the taskbar (1920 x 1040 here).
TEST_F(OutputLightTest, StoredWindowSizeIsCutToTheDesktop) {
    // Screen is shared by the whole process. The destructor puts size and work area back however
    // the test is left, so later tests see the desktop they expect.
    struct ScreenKept {
        int width = Screen->Width(), height = Screen->Height();
        TRect workArea = Screen->WorkAreaRect();
        ~ScreenKept() {
            Screen->SetSize(width, height);
            Screen->SetWorkArea(workArea);
        }
    } const kept;
    Screen->SetSize(1920, 1080);
    Screen->SetWorkArea(TRect{0, 0, 1920, 1040});
    // Width and height are cut independently: 30000 x 300 becomes 1920 x 300, with the height
    // untouched. The last row uses the largest 32-bit int, where adding a position to the size
    // would overflow.
    const struct {
        const char* width;
        const char* height;
        int expectedWidth, expectedHeight;
    } rows[] = {
        {"260", "300", 260, 300}, // an ordinary size is kept
        {"100000", "30000", 1920, 1040},
        {"30000", "300", 1920, 300},
        {"2147483647", "2147483647", 1920, 1040},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.width);
        // A fresh light for each row, so that no row inherits the size set by the one before.
        OutputLightT other(nullptr);
        TForm_Light& p = *other.GetPanel();
        Read(p, {UnicodeString("Width=") + row.width, UnicodeString("Height=") + row.height});
        EXPECT_EQ(p.Width(), row.expectedWidth);
        EXPECT_EQ(p.Height(), row.expectedHeight);
    }
}

TEST_F(OutputLightTest, ExpandAndCompressToggleTheSettingsPart) {
    TForm_Light& p = panel();
    p.ExpandView();
    EXPECT_TRUE(p.IsExpanded());
    EXPECT_EQ(p.Button_Settings->Caption(), "<< Nur Anzeige");
    // The settings part ends 5 pixels below the Freeze box, its lowest control, so a control added
    // under that box changes this sum.
    EXPECT_EQ(p.Panel_Settings->Height(),
              p.CheckBox_Freeze->Top() + p.CheckBox_Freeze->Height() + 5);
    const int expandedHeight = p.ClientHeight();
    p.Button_Settings->Click();
    EXPECT_FALSE(p.IsExpanded());
    EXPECT_EQ(p.Button_Settings->Caption(), "Einstellungen >>");
    EXPECT_LT(p.ClientHeight(), expandedHeight);
    // Closing the window only hides it.
    p.Show();
    p.Close();
    EXPECT_FALSE(p.Visible());
    // ShowSettings does two things at once: it brings the hidden window back and expands the part
    // that was compressed above.
    EXPECT_EQ(light.ShowSettings(), 0);
    EXPECT_TRUE(p.Visible());
    EXPECT_TRUE(p.IsExpanded());
}

} // namespace
