// The data logger window through the manager's commands: construction, the
// channel count, the two views, read-only settings, the channel page colours,
// the post-trigger field and the export record.
#include "MaskEdit.h"
#include "TabrinAlarmFrame.h"
#include "TabrinOutputFrame.h"
#include "TabrinRigSupport.h"
#include "TabrinSignalFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using tabrin_rig::Items;
using tabrin_rig::RigOptions;
using tabrin_rig::TabrinRig;

// Captions come back as UTF-8 bytes, so they compare with the plain string literals below, umlauts
// included.
std::string Caption(const TControl* control) { return control->Caption().ToUtf8(); }

// Walks the form's whole Panel array instead of stopping at numChannels, so a panel left visible
// beyond the count shows up as a difference between the two.
int VisiblePanels(const TForm_Tabrin& form) {
    int n = 0;
    for (const TPanel* panel : form.Panel)
        n += panel->Visible() ? 1 : 0;
    return n;
}

} // namespace

// The rig gets no options and no workspace lines, so the values here are the defaults. Later tests
// build on them: their first click on a box or mode button is meant to leave the state checked
// here.
TEST(WindowTest, FreshWindowShowsOneChannelCompressedWithTheDefaults) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    EXPECT_EQ(f.GetTypeNumber(), 210);
    EXPECT_EQ(f.numChannels, 1);
    EXPECT_EQ(VisiblePanels(f), 1);
    EXPECT_EQ(Caption(f.Label_NumChannels), "1 Kanal");
    EXPECT_FALSE(f.Button_RemoveChannel->Enabled());
    EXPECT_TRUE(f.Button_AddChannel->Enabled());
    EXPECT_FALSE(f.Expanded);
    EXPECT_EQ(Caption(f.Button_Settings), "Erweitert >>");
    EXPECT_FALSE(f.PageControl_Settings->Visible());

    EXPECT_TRUE(f.RadioButton_SpeedFrame->Checked());
    EXPECT_EQ(f.signalsMode, 0);
    EXPECT_EQ(f.BytesPerValue, 8);
    EXPECT_EQ(f.HeaderBlockSize, 4096);
    EXPECT_EQ(Items(f.ComboBox_SampleRate),
              (std::vector<std::string>{"Maximale Datenrate", "Adaptive Datenrate"}));
    // In the speed frame mode a fresh window starts in, the data rate list is locked on its first
    // entry. Switching to the speed sample mode unlocks it, as the mode button test shows.
    EXPECT_EQ(f.ComboBox_SampleRate->ItemIndex(), 0);
    EXPECT_FALSE(f.ComboBox_SampleRate->Enabled());
    EXPECT_EQ(Items(f.ComboBox_Format),
              (std::vector<std::string>{"Kopf->Text, Daten->binär", "Kopf->Text, Daten->Text",
                                        "1: Kopf->Text, 2: Daten->binär"}));
    EXPECT_EQ(f.ComboBox_Format->ItemIndex(), 0);
    EXPECT_EQ(Items(f.ComboBox_LogEvent),
              (std::vector<std::string>{"immer aufzeichnen", "nur bei Alarm aufzeichnen"}));
    EXPECT_EQ(f.ComboBox_LogEvent->ItemIndex(), 1);
    EXPECT_EQ(f.MaskEdit_Posttrigger->Text().ToUtf8(), "00:00:00");
    EXPECT_EQ(f.posttriggerTime, 0.0);
    EXPECT_EQ(f.pretriggerTime, 0.0);
    // Default names: the name field and its folder button are locked.
    EXPECT_TRUE(f.CheckBox_DefaultFilename->Checked());
    EXPECT_FALSE(f.Edit_Filename->Enabled());
    EXPECT_FALSE(f.Button_ChoosePath->Enabled());
    // Box and number field go together: with the rule unticked its field must be locked, which the
    // next loop checks for the same three rules.
    for (TCheckBox* rule : {f.CheckBox_MaxFileCount, f.CheckBox_LowMem, f.CheckBox_DeadTime})
        EXPECT_FALSE(rule->Checked()) << Caption(rule);
    for (VrNumEdit* field : {f.VrNumEdit_MaxFileCount, f.VrNumEdit_LowMem, f.VrNumEdit_DeadTime})
        EXPECT_FALSE(field->Enabled());
    // Each blocking rule reads as one sentence around its number.
    const struct {
        const TControl* box;
        const TControl* tail;
        const char* before;
        const char* after;
    } sentences[] = {
        {f.CheckBox_MaxFileCount, f.Label_MaxFileCount, "Nach einer Aufzeichnung von", "Dateien."},
        {f.CheckBox_LowMem, f.Label_LowMem, "Wenn der Datenträger weniger als",
         "MB freien Speicher hat."},
        {f.CheckBox_DeadTime, f.Label_DeadTime, "Wenn die letzte Aufzeichnung weniger als ",
         "Sekunden zurück liegt."},
    };
    for (const auto& rule : sentences) {
        // The texts are compared exactly, blanks included: the caption of the dead time box ends
        // in a blank and has to keep it.
        EXPECT_EQ(Caption(rule.box), rule.before);
        EXPECT_EQ(Caption(rule.tail), rule.after);
    }
    EXPECT_EQ(f.PageControl_Settings->ActivePage(), f.TabSheet_Mode);
    EXPECT_EQ(f.PageControl_Record->ActivePage(), f.TabSheet_File);
    // The window's reporter tab "G" follows the channels' tabs.
    ASSERT_GE(f.PageControl_Output->PageCount(), 1);
    // Looked up from the end, so the check does not depend on how many channel tabs stand before
    // it. The page count asserted above keeps the index from becoming -1.
    EXPECT_EQ(f.PageControl_Output->Pages(f.PageControl_Output->PageCount() - 1),
              f.TabSheet_OutputAll);
    EXPECT_EQ(Caption(f.TabSheet_OutputAll), "G");
}

TEST(WindowTest, AddingAndRemovingChannelsKeepsCountCaptionAndButtonsInStep) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    // The steps run one after the other on the same window, so each row states the result of all
    // clicks so far. From one channel, four clicks on plus give 2, 3, 4 and again 4; four on minus
    // give 3, 2, 1 and again 1. The repeated rows click a button already locked at its limit and
    // expect no change.
    const struct {
        bool add;
        int count;
        const char* caption;
        bool minusEnabled, plusEnabled;
    } steps[] = {
        {true, 2, "2 Kanäle", true, true},   {true, 3, "3 Kanäle", true, true},
        {true, 4, "4 Kanäle", true, false},  {true, 4, "4 Kanäle", true, false},
        {false, 3, "3 Kanäle", true, true},  {false, 2, "2 Kanäle", true, true},
        {false, 1, "1 Kanal", false, true},  {false, 1, "1 Kanal", false, true},
    };
    for (const auto& s : steps) {
        if (s.add)
            f.Button_AddChannel->Click();
        else
            f.Button_RemoveChannel->Click();
        SCOPED_TRACE(s.caption);
        EXPECT_EQ(f.numChannels, s.count);
        EXPECT_EQ(VisiblePanels(f), s.count);
        EXPECT_EQ(Caption(f.Label_NumChannels), s.caption);
        EXPECT_EQ(f.Button_RemoveChannel->Enabled(), s.minusEnabled);
        EXPECT_EQ(f.Button_AddChannel->Enabled(), s.plusEnabled);
        // The count starts at one and the array at zero: with three channels the last visible
        // panel is Panel[2]. The button row hangs 10 pixels below that panel and so moves with
        // each channel added or removed.
        const TPanel* last = f.Panel[static_cast<std::size_t>(s.count - 1)];
        EXPECT_EQ(f.Button_Settings->Top(), last->Top() + last->Height() + 10);
        EXPECT_EQ(f.VrPowerButton_Start->Top(), f.Button_Settings->Top());
        EXPECT_EQ(f.Button_Clone->Top(), f.Button_Settings->Top());
    }
}

TEST(WindowTest, ViewsSizeTheWindowAroundButtonsPagesAndBrandStrip) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    // Both rounds use the same window. Each one ends compressed again, so the first click of the
    // next round expands it; the loop below then needs two clicks to get from one channel to
    // three.
    for (int channels : {1, 3}) {
        while (f.numChannels < channels)
            f.Button_AddChannel->Click();
        SCOPED_TRACE(channels);
        // Taken anew in each round, because added channels push the buttons down, and before the
        // view changes, so that both views are measured against the same row.
        const int buttonsBottom = f.Button_Settings->Top() + f.Button_Settings->Height();
        f.Button_Settings->Click();
        EXPECT_TRUE(f.Expanded);
        EXPECT_EQ(Caption(f.Button_Settings), "<< Nur Anzeige");
        EXPECT_TRUE(f.PageControl_Settings->Visible());
        EXPECT_FALSE(f.Shape_CopyrightLine->Visible());
        // Only a lower bound: the expanded window must have room for the buttons, the pages and
        // the brand strip, but may be taller. The compressed height further down is checked to the
        // pixel.
        EXPECT_GE(f.ClientHeight(), buttonsBottom + f.PageControl_Settings->Height() +
                                        f.Panel_Copyright->Height() + 5);
        // The settings pages sit between the buttons and the brand strip.
        EXPECT_GE(f.PageControl_Settings->Top(), buttonsBottom);
        EXPECT_LE(f.PageControl_Settings->Top() + f.PageControl_Settings->Height(),
                  f.Panel_Copyright->Top());
        f.Button_Settings->Click();
        EXPECT_FALSE(f.Expanded);
        EXPECT_EQ(Caption(f.Button_Settings), "Erweitert >>");
        EXPECT_FALSE(f.PageControl_Settings->Visible());
        // The compressed height is an exact sum: the button row, 5 pixels of space, the line and
        // the brand strip. A change to any of these heights has to reach the window height as
        // well.
        EXPECT_EQ(f.ClientHeight(), buttonsBottom + f.Panel_Copyright->Height() +
                                        f.Shape_CopyrightLine->Height() + 5);
        EXPECT_TRUE(f.Shape_CopyrightLine->Visible());
        // The line ends where the strip begins, with neither gap nor overlap.
        EXPECT_EQ(f.Shape_CopyrightLine->Top() + f.Shape_CopyrightLine->Height(),
                  f.Panel_Copyright->Top());
    }
}

TEST(WindowTest, ReadOnlyWorkspaceLocksEverySetting) {
    // The second argument holds the lines of the workspace the window is loaded from. It asks for
    // the expanded view and for read-only at once, and read-only wins: the window stays compressed
    // and the button that would open the settings is locked.
    TabrinRig rig({}, {"Version=1.09", "ReadOnly=1", "Expanded=1"});
    TForm_Tabrin& f = *rig.form;
    EXPECT_TRUE(f.IsReadOnly());
    EXPECT_FALSE(f.Expanded);
    EXPECT_FALSE(f.Button_Settings->Enabled());
    EXPECT_FALSE(f.TabSheet_Mode->Enabled());
    EXPECT_FALSE(f.Panel_NumChannels->Enabled());
    EXPECT_FALSE(f.Button_Clone->Enabled());
    EXPECT_FALSE(f.RadioButton_And->Enabled());
    // Asks the pages themselves, not the page controls that hold them, so one page left unlocked
    // is reported with its control's name and its index.
    for (TPageControl* pages : std::initializer_list<TPageControl*>{
             f.PageControl_Signal, f.PageControl_Alarm, f.PageControl_Record, f.PageControl_Output})
        for (int i = 0; i < pages->PageCount(); ++i)
            EXPECT_FALSE(pages->Pages(i)->Enabled()) << pages->Name().ToUtf8() << " " << i;
    // Clearing the flag gives everything back.
    f.SetSettingsReadOnly(false);
    // Two pages found locked above stand for the rest here, so their being enabled shows that
    // clearing the flag had an effect.
    EXPECT_TRUE(f.TabSheet_Mode->Enabled());
    EXPECT_TRUE(f.PageControl_Record->Pages(0)->Enabled());
}

// The argument is a channel's index, or -1 for the pages that belong to no single channel. With
// the settings hidden the answer is no for both kinds. The second channel is added so that there
// are two tabs to tell apart.
TEST(WindowTest, ChannelPageShownOnlyForTheActiveTabOfTheActiveChannelPage) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    f.Button_AddChannel->Click();
    EXPECT_FALSE(f.IsChannelPageShown(0)) << "settings hidden";
    EXPECT_FALSE(f.IsChannelPageShown(-1));
    f.Button_Settings->Click();
    const struct {
        TTabSheet* page;
        TPageControl* channelPages;
    } pages[] = {{f.TabSheet_Signal, f.PageControl_Signal},
                 {f.TabSheet_Alarm, f.PageControl_Alarm},
                 {f.TabSheet_Output, f.PageControl_Output}};
    for (const auto& p : pages) {
        SCOPED_TRACE(Caption(p.page));
        f.PageControl_Settings->SetActivePage(p.page);
        // Index 1 is the second channel's tab. With it in front, channel 0 and -1 must both be
        // denied, so exactly one of the three questions asked gets a yes.
        p.channelPages->SetActivePageIndex(1);
        EXPECT_TRUE(f.IsChannelPageShown(1));
        EXPECT_FALSE(f.IsChannelPageShown(0));
        EXPECT_FALSE(f.IsChannelPageShown(-1));
        // The selected channel's number is white on its colour, the other's
        // in its colour on the window's.
        f.ChannelPageControlChange(p.channelPages);
        // The colours are read after the change handler has been called directly, so the result
        // does not hang on whether setting the page from code raises the event.
        EXPECT_EQ(f.Label_ChannelNum[1]->Color(), f.GetChannel(1)->Colour);
        EXPECT_EQ(f.Label_ChannelNum[1]->Font().Color, clWhite);
        EXPECT_EQ(f.Label_ChannelNum[0]->Color(), f.Color());
        EXPECT_EQ(f.Label_ChannelNum[0]->Font().Color, f.GetChannel(0)->Colour);
    }
    // The mode and record pages apply to the whole window: here -1 is the shown one and a
    // channel's index is not, the reverse of the loop above.
    for (TTabSheet* other : {f.TabSheet_Mode, f.TabSheet_Record}) {
        f.PageControl_Settings->SetActivePage(other);
        EXPECT_TRUE(f.IsChannelPageShown(-1));
        EXPECT_FALSE(f.IsChannelPageShown(0));
    }
}

TEST(WindowTest, PosttriggerFieldIsCappedRestoredWhenBrokenAndTakenOnExit) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    TMaskEdit* edit = f.MaskEdit_Posttrigger;
    // The rows share one field and their order matters: the incomplete entry brings back 96:00:00
    // only because the row before left it there. The cap is 96 * 3600 = 345600 seconds, and 90
    // minutes come back as 01:30:00, 5400 seconds.
    const struct {
        const char* typed;
        const char* shown;
        double seconds;
    } cases[] = {
        {"00:01:30", "00:01:30", 90},
        {"96:00:00", "96:00:00", 345600},
        {"99:59:59", "96:00:00", 345600}, // above four days: capped
        {"01:  :00", "96:00:00", 345600}, // incomplete: the saved text comes back
        {"00:90:00", "01:30:00", 5400},   // shown as the time it counts as
        {"00:00:10", "00:00:10", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Entering has to come before the new text is set, because a broken entry is answered with
        // the text the field held before.
        f.MaskEdit_PosttriggerEnter(edit);
        edit->SetText(c.typed);
        f.MaskEdit_PosttriggerExit(edit);
        EXPECT_EQ(edit->Text().ToUtf8(), c.shown);
        // The time is kept in seconds. Whole seconds are exact in a double, so a plain comparison
        // will do.
        EXPECT_EQ(f.posttriggerTime, c.seconds);
    }
    // Enter in the field takes the text at once.
    f.MaskEdit_PosttriggerEnter(edit);
    edit->SetText("00:02:00");
    // The key goes in as a variable because VCL key handlers take it by reference. No exit handler
    // follows, so the 120 seconds can only come from the Enter key.
    std::uint16_t key = VK_RETURN;
    f.MaskEdit_PosttriggerKeyDown(edit, key, TShiftState());
    EXPECT_EQ(f.posttriggerTime, 120.0);
}

// Typed as on the desktop: the focus comes to the field, the keys go to
// it one by one, Enter takes the time.
TEST(WindowTest, PosttriggerFieldTakesTypedDigits) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    TMaskEdit* edit = f.MaskEdit_Posttrigger;
    // The settings pages shown, the page of the field in front.
    if (!edit->CanFocus())
        f.Button_Settings->Click();
    // A control can take the focus only if the pages around it show, so both levels are turned:
    // the outer control to the record page and the one inside it to the file page.
    f.PageControl_Settings->SetActivePage(f.TabSheet_Record);
    f.PageControl_Record->SetActivePage(f.TabSheet_File);
    ASSERT_TRUE(edit->CanFocus());
    // The digits skip the colons of the mask: "000130" fills 00, 01 and 30, which is 90 seconds.
    // The last row types the colons too and must get the same kind of result: 3600 + 120 + 3 =
    // 3723. The middle row types over a selection instead of from a bare caret.
    const struct {
        bool selectAll;
        const char* typed;
        const char* shown;
        double seconds;
    } cases[] = {
        {false, "000130", "00:01:30", 90},
        {true, "001000", "00:10:00", 600},
        {false, "01:02:03", "01:02:03", 3723},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit->SetFocus();
        ASSERT_EQ(f.ActiveControl(), edit);
        // Typing begins at the caret, so it is put to the front first; otherwise the digits would
        // land in later places of the mask.
        edit->SetSelStart(0);
        if (c.selectAll)
            edit->SelectAll();
        edit->TypeText(c.typed);
        EXPECT_EQ(edit->Text().ToUtf8(), c.shown);
        std::uint16_t key = VK_RETURN;
        edit->KeyDown(key, TShiftState());
        EXPECT_EQ(f.posttriggerTime, c.seconds);
        // Gives the focus away, so that SetFocus in the next round enters the field anew instead
        // of finding it already active.
        f.SetActiveControl(nullptr);
    }
}

// The window starts in speed frame mode, so the first click is a real change and the second one
// leads back. The data rate list and the last-value box work in opposition: each mode offers one
// of them and withholds the other.
TEST(WindowTest, ModeButtonsSetBytesPerValueAndTheDataRateList) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    f.RadioButton_SpeedSample->Click();
    EXPECT_EQ(f.signalsMode, 1);
    EXPECT_EQ(f.BytesPerValue, 4);
    EXPECT_TRUE(f.ComboBox_SampleRate->Enabled());
    EXPECT_FALSE(f.CheckBox_LastValueOnly->Visible());
    f.RadioButton_SpeedFrame->Click();
    EXPECT_EQ(f.signalsMode, 0);
    EXPECT_EQ(f.BytesPerValue, 8);
    EXPECT_FALSE(f.ComboBox_SampleRate->Enabled());
    EXPECT_TRUE(f.CheckBox_LastValueOnly->Visible());
}

TEST(WindowTest, DefaultNameBoxLocksTheNameAndBlockingRulesTheirFields) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    // The box is ticked in a fresh window, so this click unticks it and frees the name.
    f.CheckBox_DefaultFilename->Click();
    EXPECT_TRUE(f.Edit_Filename->Enabled());
    EXPECT_TRUE(f.Button_ChoosePath->Enabled());
    EXPECT_TRUE(f.Label_Filename->Enabled());
    // The name takes codes 32 to 254 but "/", "?" and "*".
    f.Edit_Filename->SetText("");
    f.Edit_Filename->UserEnter();
    // Tries both edges of the range: the blank is code 32 and the thorn 254, and both stay. The
    // euro sign lies far above and the bell, code 7, below, so they are dropped along with the
    // three forbidden characters. "1/2" closes up to "12".
    f.Edit_Filename->UserTypes(u"Lauf 1/2?*_\u00e4\u00fe\u20ac\u0007.dat");
    f.Edit_Filename->UserExit();
    EXPECT_EQ(f.Edit_Filename->Text().ToUtf8(), "Lauf 12_\u00e4\u00fe.dat");
    const struct {
        TCheckBox* box;
        VrNumEdit* field;
        TLabel* label;
    } rules[] = {{f.CheckBox_MaxFileCount, f.VrNumEdit_MaxFileCount, f.Label_MaxFileCount},
                 {f.CheckBox_LowMem, f.VrNumEdit_LowMem, f.Label_LowMem},
                 {f.CheckBox_DeadTime, f.VrNumEdit_DeadTime, f.Label_DeadTime}};
    for (const auto& r : rules) {
        SCOPED_TRACE(Caption(r.box));
        // Ticked and unticked again, so that locking is tested in both directions and each rule is
        // left as it was found.
        r.box->Click();
        EXPECT_TRUE(r.field->Enabled());
        EXPECT_TRUE(r.label->Enabled());
        r.box->Click();
        EXPECT_FALSE(r.field->Enabled());
        EXPECT_FALSE(r.label->Enabled());
    }
}

TEST(WindowTest, ExportRecordGoesOnlyIntoTheManagersArea) {
    {
        // The inner block ends this rig before the next one is built. Its options name no export
        // area, which the window answers with an error code instead of writing.
        TabrinRig rig;
        EXPECT_EQ(rig.form->ExportData(0), -105) << "no area handed over";
    }
    RigOptions options;
    options.exportArea = 256;
    TabrinRig rig(options);
    TForm_Tabrin& f = *rig.form;
    f.Button_AddChannel->Click();
    // Values that a double holds exactly, so they can be compared without a tolerance after the
    // trip through the area.
    f.GetChannel(0)->Value = 1.5;
    f.GetChannel(1)->Value = -2.25;
    f.GetChannel(2)->Value = 99.0; // hidden: not exported
    ASSERT_EQ(f.ExportData(0), 0);
    // The record opens with four 32-bit integers, 16 bytes, and the doubles follow directly. The
    // area is plain bytes, so memcpy reads them without relying on its alignment.
    std::int32_t head[4];
    std::memcpy(head, rig.area.data(), sizeof head);
    EXPECT_EQ(head[0], 5);
    EXPECT_EQ(head[1], 2);
    EXPECT_EQ(head[2], 2);
    EXPECT_EQ(head[3], 1);
    double values[2];
    std::memcpy(values, rig.area.data() + sizeof head, sizeof values);
    EXPECT_EQ(values[0], 1.5);
    EXPECT_EQ(values[1], -2.25);
    // Other kinds write nothing.
    std::memset(rig.area.data(), 0, rig.area.size());
    // A return of 0 does not prove that a record was written: other kinds also give 0 and leave
    // the area alone. It was zeroed just before so that the record of the first call cannot be
    // mistaken for a new one.
    EXPECT_EQ(f.ExportData(1), 0);
    EXPECT_EQ(rig.area[0], 0);
    // A record that would not fit is refused, not written past the end.
    EXPECT_FALSE(TForm_Tabrin::WriteExportRecord(rig.area.data(), 16 + 8, {1.0, 2.0}));
    // Two values need 16 bytes of head and 2 * 8 of data. The 24 bytes above hold just one value
    // and are refused; exactly 32 are enough, with no byte to spare.
    EXPECT_TRUE(TForm_Tabrin::WriteExportRecord(rig.area.data(), 16 + 16, {1.0, 2.0}));
}

// The flag is set by hand on a window that is still whole, which lets the refusal be tested
// without calling into a half-destroyed form. The accepted call before it shows that the flag
// alone makes the difference.
TEST(WindowTest, ReporterListsAreRefusedOnceDestructionBegan) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    EXPECT_EQ(f.SetOutputList({}), 0);
    f.closing = true;
    EXPECT_EQ(f.SetOutputList({}), -105);
    EXPECT_EQ(f.NotifyOutputLoss({}), -105);
    // Put back so that the rig takes the window down from its normal state.
    f.closing = false;
}

// Restarts while running show as an off and an on notification to the
// manager; a change that needs none sends nothing.
TEST(WindowTest, RunningLoggerRestartsOnlyForChangesThatNeedIt) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    // Counts all on and off notifications since the rig began, including the one from switching
    // on. The loop therefore compares the count before and after each change.
    auto notifications = [&] { return rig.manager.Count(InstrumentRequest::OnOffChanged); };
    struct Change {
        const char* what;
        std::function<void()> apply;
        bool restarts;
    };
    // Applied in order to one running logger, so whether a row is a change depends on the rows
    // before it: rate 0 and pre-trigger 0 are still the defaults when they are set again. The
    // handlers are called directly, which works for the data rate list even though it is locked in
    // this mode.
    const Change changes[] = {
        {"the selected data rate again", [&] {
             f.ComboBox_SampleRate->SetItemIndex(0);
             f.ChangeSpeed(f.ComboBox_SampleRate);
         }, false},
        {"another data rate", [&] {
             f.ComboBox_SampleRate->SetItemIndex(1);
             f.ChangeSpeed(f.ComboBox_SampleRate);
         }, true},
        {"the same pre-trigger time", [&] {
             f.VrNumEdit_Pretrigger_s->SetValue(0);
             f.VrNumEdit_TriggerExit(f.VrNumEdit_Pretrigger_s);
         }, false},
        {"another pre-trigger time", [&] {
             f.VrNumEdit_Pretrigger_s->SetValue(2);
             f.VrNumEdit_TriggerExit(f.VrNumEdit_Pretrigger_s);
         }, true},
        {"another post-trigger time", [&] {
             f.MaskEdit_PosttriggerEnter(f.MaskEdit_Posttrigger);
             f.MaskEdit_Posttrigger->SetText("00:00:05");
             f.MaskEdit_PosttriggerExit(f.MaskEdit_Posttrigger);
         }, false},
        {"the file format", [&] {
             f.ComboBox_Format->SetItemIndex(1);
             f.ComboBox_FormatChange(f.ComboBox_Format);
         }, false},
        {"a second channel", [&] { f.Button_AddChannel->Click(); }, true},
        {"the second channel removed", [&] { f.Button_RemoveChannel->Click(); }, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const int before = notifications();
        c.apply();
        // The logger must be running again when the handler returns, restart or not, so a stop
        // without a new start fails here.
        EXPECT_TRUE(f.SwitchedOn);
        // A restart counts two, one notification for off and one for on.
        EXPECT_EQ(notifications() - before, c.restarts ? 2 : 0);
    }
    rig.SwitchOff();
}

TEST(WindowTest, DigitalInputSwitchesTheLoggerOnAndOff) {
    TabrinRig rig;
    TForm_Tabrin& f = *rig.form;
    rig.SetSine(0, 1.0, 100.0);
    bool high = false;
    // The lambda holds the flag by reference, so setting it later changes what the device reports
    // from the next cycle on.
    rig.device.SetTrigger(1, [&high](std::int64_t) { return high; });
    f.ComboBox_DInputs->SetItemIndex(1);
    f.CheckBox_DInput->Click();
    ASSERT_TRUE(f.CheckBox_DInput->Checked());
    EXPECT_TRUE(f.ComboBox_DInputs->Enabled());
    // The first cycles run with the input low, which shows that ticking the box alone starts
    // nothing. A change of the flag is seen only while cycles run, so each one is followed by
    // some.
    rig.Cycles(4);
    EXPECT_FALSE(f.SwitchedOn) << "connecting does not toggle the logger";
    high = true;
    rig.Cycles(4);
    EXPECT_TRUE(f.SwitchedOn);
    high = false;
    rig.Cycles(4);
    EXPECT_FALSE(f.SwitchedOn);
    // Unticked, the digital input no longer switches anything.
    f.CheckBox_DInput->Click();
    EXPECT_FALSE(f.ComboBox_DInputs->Enabled());
    // The same low to high change that started the logger before, now with the box unticked.
    high = true;
    rig.Cycles(4);
    EXPECT_FALSE(f.SwitchedOn);
}

// The instrument language chosen by the manager translates the window, its
// lists and the reporter panel.
TEST(WindowTest, WindowTakesTheInstrumentLanguage) {
    // Set before the rig is built, so the window is created in this language. The inner block
    // destroys the window before the language is put back.
    _FundelLanguageID = "en";
    {
        TabrinRig rig;
        TForm_Tabrin& f = *rig.form;
        EXPECT_EQ(Caption(f.Label_NumChannels), "1 channel");
        f.Button_AddChannel->Click();
        // The count caption is written anew when a channel is added, so this also covers the
        // plural and a text made after construction.
        EXPECT_EQ(Caption(f.Label_NumChannels), "2 channels");
        EXPECT_EQ(Caption(f.TabSheet_Mode), "Mode");
        EXPECT_EQ(Caption(f.Button_Clone), "Clone");
        EXPECT_EQ(Caption(f.Button_Settings), "Advanced >>");
        EXPECT_EQ(Items(f.ComboBox_LogEvent),
                  (std::vector<std::string>{"always record", "record on alarm only"}));
        EXPECT_EQ(Caption(f.Frame_Output->Label_SendData), "Central messages");
        EXPECT_EQ(f.Frame_Output->UsedRoot()->Text().ToUtf8(), "Used reporters");
        TComboBox* logic = f.GetChannel(0)->AlarmFrame->ComboBoxEx_AlarmLogic;
        EXPECT_EQ(Items(logic), (std::vector<std::string>{"Alarm: value outside the limits",
                                                          "Alarm: value inside the limits"}));
        // Translating replaces the texts of the list but must keep the selected entry.
        EXPECT_EQ(logic->ItemIndex(), 0);
    }
    // The language is global and would carry over to later tests, which expect German captions.
    // The block above uses EXPECT only: a failed ASSERT would leave the test before this reset.
    _FundelLanguageID = "";
    UseLanguage("de");
}

// A channel recording acoustic values needs a microphone: without one the
// power button is locked and a running logger stops.
TEST(WindowTest, PowerButtonOnlyWhileEveryShownChannelHasASuitableSensor) {
    for (bool microphones : {false, true}) {
        SCOPED_TRACE(microphones);
        RigOptions options;
        options.microphones = microphones;
        TabrinRig rig(options);
        TForm_Tabrin& f = *rig.form;
        rig.SetSine(0, 1.0, 1000.0);
        // Has the window check the sensor again for what the channel records. Overall values are
        // set at first, so the button is free in both rounds, with and without microphones.
        f.ReconfigureInput(rig.inputs[0].get());
        EXPECT_TRUE(f.VrPowerButton_Start->Enabled()) << "overall values suit any sensor";
        ASSERT_EQ(rig.SwitchOn(), 0);
        TSignalFrame* frame = f.GetChannel(0)->SignalFrame;
        frame->PageControl_Signal->SetActivePage(frame->TabSheet_Acoustic);
        frame->PageControl_SignalChange(frame->PageControl_Signal);
        // Stops the test if the page did not change, since the checks below would then still be
        // judging overall values.
        ASSERT_EQ(f.GetChannel(0)->GetPage(), TabrinChannel::PageAcoustic);
        f.ReconfigureInput(rig.inputs[0].get());
        // Both results follow the sensor: without a microphone the button locks and the running
        // logger stops, with one the button stays free and the logger runs on.
        EXPECT_EQ(f.VrPowerButton_Start->Enabled(), microphones);
        EXPECT_EQ(f.SwitchedOn, microphones);
        rig.SwitchOff();
    }
}
