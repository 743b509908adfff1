// The instrument settings page of the building-vibration window: its keys,
// the high-pass controls following their box, and the 2016 option hidden in
// the windows of the 1999 edition.
#include "Din4150ChannelRig.h"

#include "Classes.h"
#include "Inihelper.h"

#include <gtest/gtest.h>

namespace din4150_instrument_page {

// Each string is one "Key=Value" line. The list and the reader over it live only for this call, so
// the page has to take over its values before SetConfiguration returns. An empty list stands for a
// configuration in which every key is missing.
void ReadPage(TFrame_Config_Instrument* page, std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines)
        list.Add(line);
    ConfigIOT config(&list);
    page->SetConfiguration(config);
}

} // namespace din4150_instrument_page

using din4150_instrument_page::ReadPage;

TEST(Din4150ChannelInstrumentPage, AsCreatedNoRangeIsChosenAndTheOwnHighPassIsOff) {
    din4150_channel_rig::Rig rig({133, 8000.0, 10.0, 2});
    TFrame_Config_Instrument* page = rig.window->Frame_Config_Instrument;
    EXPECT_EQ(page->ComboBox_LimitFrequency->ItemIndex(), -1);
    EXPECT_FALSE(page->CheckBox_HP->Checked());
    EXPECT_FALSE(page->VrNumEdit_HP->Enabled());
    EXPECT_EQ(page->Label_HPWarning->Font().Color, clWindowText);
    // The edit holds its 0.8 even while it is disabled, so ticking the box starts from a usable
    // number.
    EXPECT_DOUBLE_EQ(page->VrNumEdit_HP->Value(), 0.8);
}

TEST(Din4150ChannelInstrumentPage, TickingTheOwnHighPassEnablesTheEditAndReddensTheWarning) {
    din4150_channel_rig::Rig rig({131, 8000.0, 10.0, 2});
    TFrame_Config_Instrument* page = rig.window->Frame_Config_Instrument;
    page->CheckBox_HP->SetChecked(true);
    // The handler is called by hand, so the test does not depend on SetChecked raising a click.
    // The handler goes by the state of the box, which is why the same call enables the edit here
    // and disables it below.
    page->CheckBox_HPClick(page->CheckBox_HP);
    EXPECT_TRUE(page->VrNumEdit_HP->Enabled());
    EXPECT_EQ(page->Label_HPWarning->Font().Color, clRed);
    page->CheckBox_HP->SetChecked(false);
    page->CheckBox_HPClick(page->CheckBox_HP);
    EXPECT_FALSE(page->VrNumEdit_HP->Enabled());
    EXPECT_EQ(page->Label_HPWarning->Font().Color, clWindowText);
}

TEST(Din4150ChannelInstrumentPage, SettingsSetTheControlsAndTheirState) {
    din4150_channel_rig::Rig rig({133, 8000.0, 10.0, 2});
    TFrame_Config_Instrument* page = rig.window->Frame_Config_Instrument;
    // No click handler is called here: reading the settings must itself bring the edit and the
    // warning colour in line with the box.
    ReadPage(page, {"FrequencyLimit=1", "AlternativeHP=1", "FrequencyHP=2.5", "FIR2016=1"});
    EXPECT_EQ(page->ComboBox_LimitFrequency->ItemIndex(), 1);
    EXPECT_TRUE(page->CheckBox_HP->Checked());
    EXPECT_TRUE(page->VrNumEdit_HP->Enabled());
    EXPECT_EQ(page->Label_HPWarning->Font().Color, clRed);
    EXPECT_DOUBLE_EQ(page->VrNumEdit_HP->Value(), 2.5);
    EXPECT_TRUE(page->CheckBox_FIR2016->Checked());
    // Missing keys keep what the controls hold.
    ReadPage(page, {});
    EXPECT_EQ(page->ComboBox_LimitFrequency->ItemIndex(), 1);
    EXPECT_TRUE(page->CheckBox_HP->Checked());
    // Bad values keep them as well.
    ReadPage(page, {"FrequencyLimit=7", "FrequencyHP=900", "FIR2016=3", "AlternativeHP=x"});
    // The expected values are those of the first read, which differ from the initial ones on
    // purpose: a fall back to the defaults would show up as -1 and 0.8.
    EXPECT_EQ(page->ComboBox_LimitFrequency->ItemIndex(), 1);
    EXPECT_DOUBLE_EQ(page->VrNumEdit_HP->Value(), 2.5);
    EXPECT_TRUE(page->CheckBox_FIR2016->Checked());
}

TEST(Din4150ChannelInstrumentPage, The1999EditionHidesTheAlternativeEvaluation) {
    for (int type : {131, 132, 133, 134, 129}) {
        din4150_channel_rig::Rig rig({type, 8000.0, 10.0, 2});
        TFrame_Config_Instrument* page = rig.window->Frame_Config_Instrument;
        // Taken before the first call, so the expected shifts are relative to the layout as
        // created.
        const int height = page->Height();
        const int hpTop = page->CheckBox_HP->Top();
        const int warningTop = page->Label_HPWarning->Top();
        // The window learns its type once; a second call changes nothing.
        page->HideFir2016Option();
        // If the shift were applied again, type 131 would end 180 lower in height instead of 90.
        page->HideFir2016Option();
        const bool hidden = type == 131 || type == 132;
        EXPECT_EQ(page->CheckBox_FIR2016->Visible(), !hidden) << type;
        EXPECT_EQ(page->Label3->Visible(), !hidden) << type;
        EXPECT_EQ(page->Bevel7->Visible(), !hidden) << type;
        // The high-pass box and its warning move up by the same 90 the page loses, so their
        // distance to its lower edge stays the same. For 133, 134 and 129 nothing moves.
        EXPECT_EQ(page->Height(), hidden ? height - 90 : height) << type;
        EXPECT_EQ(page->CheckBox_HP->Top(), hidden ? hpTop - 90 : hpTop) << type;
        EXPECT_EQ(page->Label_HPWarning->Top(), hidden ? warningTop - 90 : warningTop) << type;
    }
}
