// The channel properties dialog of the real-time edition: what it shows of
// a connected and of an offline channel, the calibration state, the
// switches it applies at once, the trigger page, and what OK reports.
#include "DaqDialogsFixture.h"

#include "DateUtils.h"
#include "IniFiles.h"
#include "sensordialogs.h"

namespace {

using namespace daqdialogs_test;

// Every test here gets its front ends into the manager's tree first and then works on one dialog
// at a time. A dialog has to be closed and confirmed with Closed() before the next is opened,
// because that call handles the pending messages and checks that the manager is enabled again.
class DaqDialogsChannelTest : public DaqDialogsFixture {
protected:
    // Returns null if the manager opened a different kind of dialog, because Open ends in a
    // dynamic_cast; callers assert on the result before using it.
    TForm_DAQChProps* OpenChannel(VAZInput* input) {
        return Open<TForm_DAQChProps>(AnalogNode(input));
    }
    // The cast is unchecked, so it may only be used for a front end added with AddPresent<ZDQ7>. A
    // front end of another class needs its own cast, as the refusing one below has.
    static ScriptedDeviceT<ZDQ7>& Q7(DeviceInfo& info) {
        return static_cast<ScriptedDeviceT<ZDQ7>&>(*info.device);
    }
};

// The date goes straight into ShowCalibrationState, so neither a front end nor a tree node is
// needed. Caption, text colour and background are checked together because the three change as one
// state.
TEST_F(DaqDialogsChannelTest, CalibrationStateFollowsTheThreeYearInterval) {
    auto* dialog = new TForm_DAQChProps(manager, false);
    // Read once, so that the dates in the table are all measured from the same instant.
    const double now = static_cast<double>(Now());
    // Date values count days, and a day has 24 * 60 = 1440 minutes.
    const double minute = 1.0 / 1440.0;
    // A calibration falls due 36 months after lastCal, and a negative lastCal means unknown. Going
    // back 36 months from now + 107.5 gives a date that falls due in 107.5 days and is still
    // yellow; with 108.5 days left it is green. The two rows therefore enclose the warning limit,
    // while the row a minute past the interval pins the change to red.
    struct Case {
        const char* what;
        double lastCal;
        const char* state;
        TColor text;
        TColor background;
    } cases[] = {
        {"unknown", -1.0, "Kalibrieren !!!", clWhite, clRed},
        {"due a minute ago", AddMonths(now, -36) - minute, "Kalibrieren !!!", clWhite, clRed},
        {"35 months ago", AddMonths(now, -35), "Bald kalibrieren.", clBlack, clYellow},
        {"107.5 days left", AddMonths(now + 107.5, -36), "Bald kalibrieren.", clBlack, clYellow},
        {"108.5 days left", AddMonths(now + 108.5, -36), "OK", clWhite, clGreen},
        {"4 months ago", AddMonths(now, -4), "OK", clWhite, clGreen},
    };
    for (const Case& c : cases) {
        dialog->ShowCalibrationState(c.lastCal);
        EXPECT_EQ(dialog->Label_CalState->Caption(), c.state) << c.what;
        EXPECT_EQ(dialog->Label_CalState->Font().Color, c.text) << c.what;
        EXPECT_EQ(dialog->Label_CalState->Color(), c.background) << c.what;
        // Only the day is shown, so the minute and half-day offsets in the table matter for the
        // state but not for the expected text beyond the date they fall on.
        EXPECT_EQ(dialog->Label_LastCalTime->Caption(),
                  c.lastCal < 0 ? UnicodeString("<unbekannt>") : DateToStr(TDateTime(c.lastCal)))
            << c.what;
    }
}

// The input is given non-default values before the dialog opens, so that matching controls prove
// the dialog read them from the channel.
TEST_F(DaqDialogsChannelTest, ConnectedChannelShowsItsSettingsAndDisablesTheManager) {
    DeviceInfo& info = AddPresent<ZDQ7>("Q7 #100", 3, 100);
    // Channel indexes count from 0 while the captions count from 1: index 1 is shown as " Kanal 2
    // ".
    VAZInput* input = Input(info, 1);
    UnicodeString descr = "Lager links";
    input->SetChannelDescr(descr);
    input->SetIEPEActive(true);
    // Four months old leaves 32 of the 36 months, hence the "OK" expected in the calibration label
    // further down.
    Q7(info).Record(1)->calibrationDate = AddMonths(static_cast<double>(Now()), -4);
    // Set before opening, because the dialog is expected to come up with the manager's own style.
    manager->FormStyle = fsStayOnTop;
    manager->FillDeviceTree();

    TForm_DAQChProps* dialog = OpenChannel(input);
    ASSERT_NE(dialog, nullptr);
    // The manager stays disabled as long as the dialog is open; Closed() at the end checks that it
    // was enabled again.
    EXPECT_FALSE(manager->Enabled());
    EXPECT_EQ(dialog->FormStyle, fsStayOnTop);
    EXPECT_FALSE(dialog->TriggerMode());
    EXPECT_EQ(dialog->Input(), input);
    EXPECT_EQ(dialog->Channel(), 1);
    EXPECT_EQ(dialog->Caption(), "Eigenschaften Messkanal");
    EXPECT_TRUE(dialog->TabSheet_Properties->TabVisible());
    // A page that does not apply must be disabled as well as hidden, so both properties are
    // checked.
    for (TTabSheet* hidden : {dialog->TabSheet_DigitalTrigger, dialog->TabSheet_Signalsimulation,
                              dialog->TabSheet_Synthesizer}) {
        EXPECT_FALSE(hidden->TabVisible()) << hidden->Caption().ToUtf8();
        EXPECT_FALSE(hidden->Enabled()) << hidden->Caption().ToUtf8();
    }
    EXPECT_EQ(dialog->PageControl1->ActivePage(), dialog->TabSheet_Properties);
    // These numbers go with the properties page; the training edition expects others for the same
    // two buttons when it opens on the simulation page.
    EXPECT_EQ(dialog->HelpContexts[dialog->Button_OK], 3463);
    EXPECT_EQ(dialog->HelpContexts[dialog->Button_Esc], 3461);

    // The label joins the type name "Zondar Q7" and the front end's own name "Q7 #100", which is
    // why Q7 appears twice.
    EXPECT_EQ(dialog->Label_DevName->Caption(), "Zondar Q7 Q7 #100");
    EXPECT_EQ(dialog->GroupBox_Info->Caption(), " Kanal 2 ");
    EXPECT_EQ(dialog->Edit_ChName->Text(), "Lager links");
    EXPECT_EQ(dialog->Label_CalState->Caption(), "OK");
    EXPECT_EQ(dialog->Label_Coupling->Caption(), "AC");
    EXPECT_EQ(dialog->RadioButton_HP1_3dB->Caption(), "0.1 Hz");
    EXPECT_EQ(dialog->RadioButton_HP2_3dB->Caption(), "1.0 Hz");
    EXPECT_TRUE(dialog->RadioButton_HP2_3dB->Visible());
    // No high-pass was chosen in this test, so setting 0, the first button, is the one in force.
    EXPECT_TRUE(dialog->RadioButton_HP1_3dB->Checked());
    EXPECT_TRUE(dialog->CheckBox_IEPE->Visible());
    EXPECT_TRUE(dialog->CheckBox_IEPE->Checked());
    EXPECT_TRUE(dialog->CheckBox_TEDS->Visible());
    // The test never switches TEDS detection, so this is the state the front end starts with;
    // IEPE, in contrast, was switched on above.
    EXPECT_TRUE(dialog->CheckBox_TEDS->Checked());
    // The hidden generator page is bounded by the channel's low-pass corner.
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit2->MaxValue(), 40000.0);

    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
}

// After a click the controls must show what the input reports, not what was clicked. The first
// front end accepts the change and the second refuses it, which tells the two apart.
TEST_F(DaqDialogsChannelTest, SwitchesAreAppliedAtOnceAndShownAsTheFrontEndTookThem) {
    DeviceInfo& q7 = AddPresent<ZDQ7>("Q7 #100", 3, 100);
    // A front end of another class whose hardware refuses the high-pass.
    DeviceInfo& other = AddPresent<ZDDevice>("R5 #5", 2, 5);
    auto& refusing = static_cast<ScriptedDeviceT<ZDDevice>&>(*other.device);
    // Must be in place before the click on the second high-pass button, which is expected to have
    // no effect on this front end.
    refusing.SetCanChangeGain(false);
    // Two settings are needed so that there is a second button to click. The corners 0.3 and 0.6
    // Hz differ from the 0.1 and 1.0 Hz of the Q7, so the captions show that they come from this
    // record.
    refusing.Record(0)->hpSettingCount = 2;
    refusing.Record(0)->hpCorners[0][0] = 0.3f;
    refusing.Record(0)->hpCorners[0][1] = 0.6f;
    manager->FillDeviceTree();

    VAZInput* input = Input(q7, 0);
    TForm_DAQChProps* dialog = OpenChannel(input);
    ASSERT_NE(dialog, nullptr);
    dialog->RadioButton_HP2_3dB->Click();
    // The buttons stand for setting indexes: the first is 0, the second 1.
    EXPECT_EQ(input->GetChf_HP_3db_Current(), 1u);
    EXPECT_TRUE(dialog->RadioButton_HP2_3dB->Checked());
    EXPECT_FALSE(dialog->RadioButton_HP1_3dB->Checked());
    dialog->CheckBox_IEPE->Click();
    // IEPE starts off and TEDS detection on, so one click on each box tests both directions of
    // switching.
    EXPECT_TRUE(input->GetIEPEActive());
    EXPECT_TRUE(dialog->CheckBox_IEPE->Checked());
    dialog->CheckBox_TEDS->Click();
    EXPECT_FALSE(input->GetTEDSDetectionActive());
    EXPECT_FALSE(dialog->CheckBox_TEDS->Checked());
    // "Abbrechen" takes nothing back, and reports nothing.
    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
    // Read from the input, since the dialog is already gone at this point.
    EXPECT_EQ(input->GetChf_HP_3db_Current(), 1u);
    EXPECT_TRUE(input->GetIEPEActive());
    EXPECT_TRUE(writer.events.empty());
    EXPECT_TRUE(host.SentToInput.empty());

    VAZInput* refusingInput = Input(other, 0);
    dialog = OpenChannel(refusingInput);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->RadioButton_HP1_3dB->Caption(), "0.3 Hz");
    dialog->RadioButton_HP2_3dB->Click();
    // The input stays at setting 0, and the checked mark has to go back to the first button
    // although the second was clicked.
    EXPECT_EQ(refusingInput->GetChf_HP_3db_Current(), 0u);
    EXPECT_TRUE(dialog->RadioButton_HP1_3dB->Checked());
    EXPECT_FALSE(dialog->RadioButton_HP2_3dB->Checked());
    // Only the USB front end has IEPE supply and TEDS detection to switch.
    EXPECT_FALSE(dialog->CheckBox_IEPE->Visible());
    EXPECT_FALSE(dialog->Label_IEPE->Visible());
    EXPECT_FALSE(dialog->CheckBox_TEDS->Visible());
    EXPECT_FALSE(dialog->Label_TEDS->Visible());
    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
}

// The class is the same ZDQ7 as in the tests above that do show the boxes, so what is visible has
// to depend on the variant and not on the class alone.
TEST_F(DaqDialogsChannelTest, VariantsWithoutSupplyShowOneHighPassAndNoBoxes) {
    for (int variant : {6, 7}) {
        DeviceInfo& info = AddPresent<ZDQ7>("V #" + IntToStr(variant), variant, variant);
        // The one high-pass corner these variants report.
        AnalogChannelBaseT* record = Q7(info).Record(0);
        // Written before the dialog opens; with a count of 1 the second button has nothing to
        // offer and must be hidden.
        record->hpSettingCount = 1;
        record->hpCorners[0][0] = 1.0f;
        manager->FillDeviceTree();
        TForm_DAQChProps* dialog = OpenChannel(Input(info, 0));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->RadioButton_HP1_3dB->Caption(), "1.0 Hz") << variant;
        EXPECT_FALSE(dialog->RadioButton_HP2_3dB->Visible()) << variant;
        EXPECT_FALSE(dialog->CheckBox_IEPE->Visible()) << variant;
        EXPECT_FALSE(dialog->CheckBox_TEDS->Visible()) << variant;
        dialog->Button_Esc->Click();
        EXPECT_TRUE(Closed());
    }
}

// Without an input the dialog can only take its values from the manager's device list. One channel
// has entries there and the other has none, so both the stored and the fallback texts are covered.
TEST_F(DaqDialogsChannelTest, OfflineChannelShowsTheDeviceListEntriesOnly) {
    // About one month of the 36 is left, which is inside the yellow warning range.
    const double lastCal = AddMonths(static_cast<double>(Now()), -35);
    AddOffline("ZDQ7 #7", 3, 7, 2);
    TMemIniFile* list = manager->GetDeviceList();
    // The keys count channels from 1, so "Ch2_" belongs to channel index 1 and the first channel
    // stays without entries.
    list->WriteFloat("ZDQ7 #7", "Ch2_LastCal", lastCal);
    list->WriteString("ZDQ7 #7", "Ch2_Descr", "Welle");
    Press(manager->SpeedButton_AllOn);
    TTreeNode* deviceNode = FindNode("ZDQ7 #7");
    ASSERT_NE(deviceNode, nullptr);
    ASSERT_EQ(deviceNode->Count(), 2);

    // An empty lastCal stands for the date written to the list above, which is only known at run
    // time and cannot be a literal in this table.
    struct Case {
        int channel;
        const char* group;
        const char* descr;
        const char* lastCal;
        const char* state;
    } cases[] = {
        {0, " Kanal 1 ", "", "<unbekannt>", "Kalibrieren !!!"},
        {1, " Kanal 2 ", "Welle", "", "Bald kalibrieren."},
    };
    for (const Case& c : cases) {
        // The menu offers no "Eigenschaften" on a node without data; the
        // dialog still copes with it.
        auto* dialog = new TForm_DAQChProps(manager, false);
        // Does by hand what the menu command would do. OpenDialog has to be set, because Closed()
        // waits for it to become null again.
        manager->OpenDialog = dialog;
        // Selected before ShowChannel, which gets no argument and takes the channel from the
        // selected node.
        manager->TreeView_Devs->SetSelected(deviceNode->Item(c.channel));
        dialog->ShowChannel();
        EXPECT_EQ(dialog->Input(), nullptr);
        EXPECT_EQ(dialog->Channel(), c.channel);
        EXPECT_EQ(dialog->GroupBox_Info->Caption(), c.group);
        EXPECT_EQ(dialog->Edit_ChName->Text(), c.descr);
        // Tests the first character: an empty text selects the formatted date, any other text is
        // compared as it stands.
        EXPECT_EQ(dialog->Label_LastCalTime->Caption(),
                  *c.lastCal ? UnicodeString(c.lastCal) : DateToStr(TDateTime(lastCal)));
        EXPECT_EQ(dialog->Label_CalState->Caption(), c.state);
        EXPECT_EQ(dialog->Label_Coupling->Caption(), "offline");
        // The controls have different classes, so the list type has to be named; a plain braced
        // list would not compile here.
        for (TControl* hidden : std::initializer_list<TControl*>{
                 dialog->Edit_ChName, dialog->Label_ChName, dialog->Label_HP,
                 dialog->RadioButton_HP1_3dB, dialog->RadioButton_HP2_3dB, dialog->CheckBox_IEPE,
                 dialog->CheckBox_TEDS}) {
            EXPECT_FALSE(hidden->Visible()) << hidden->Name().ToUtf8();
            EXPECT_FALSE(hidden->Enabled()) << hidden->Name().ToUtf8();
        }
        EXPECT_TRUE(dialog->Visible());
        // OK must cope with the missing input as well, and the check after the loop shows that it
        // reported no channel event.
        dialog->Button_OK->Click();
        EXPECT_TRUE(Closed());
    }
    EXPECT_TRUE(writer.events.empty());
}

// The order of the three rounds matters, because the counters are not reset in between: the first
// two must leave them at zero, so that the single report at the end can only come from the last
// OK.
TEST_F(DaqDialogsChannelTest, OkReportsAChangedDescriptionOnly) {
    DeviceInfo& info = AddPresent<ZDQ7>("Q7 #100", 3, 100);
    VAZInput* input = Input(info, 0);
    UnicodeString descr = "Alt";
    input->SetChannelDescr(descr);
    manager->FillDeviceTree();

    TForm_DAQChProps* dialog = OpenChannel(input);
    ASSERT_NE(dialog, nullptr);
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
    // 306 is the code under which a changed channel description is reported, to the instruments
    // and to the raw-data writer alike.
    EXPECT_EQ(Sent(306), 0);
    EXPECT_TRUE(writer.events.empty());

    dialog = OpenChannel(input);
    ASSERT_NE(dialog, nullptr);
    dialog->Edit_ChName->SetText("Antrieb");
    // Leaving with "Abbrechen" drops the new name.
    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(input->GetChannelDescr(), "Alt");

    dialog = OpenChannel(input);
    ASSERT_NE(dialog, nullptr);
    dialog->Edit_ChName->SetText("Antrieb");
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(input->GetChannelDescr(), "Antrieb");
    // An assertion rather than an expectation, because the next lines index the first entry.
    ASSERT_EQ(Sent(306), 1);
    // The input is passed twice, as the addressee and as the argument of the message.
    EXPECT_EQ(host.SentToInput[0].Input, input);
    EXPECT_EQ(host.SentToInput[0].Arg, input);
    ASSERT_EQ(writer.events.size(), 1u);
    EXPECT_EQ(writer.events[0], std::make_pair(input, 306));
}

TEST_F(DaqDialogsChannelTest, TriggerPageShowsAndAppliesTheTriggerSettings) {
    DeviceInfo& info = AddPresent<ZDQ7>("Q7 #100", 3, 100);
    ZDQ7& q7 = Q7(info);
    // The arguments are channel, analog, inverted, level and hysteresis. Inverted selects the HL
    // button, and a source that is not analog selects the digital one.
    q7.SetTriggerSettings(0, false, true, 3.0, 0.5);
    // Pressed before the digital node is looked up, since the trigger page is opened from that
    // node and not from the analog one.
    Press(manager->SpeedButton_DigChannel);
    TTreeNode* node = DigitalNode(Input(info, 0));
    ASSERT_NE(node, nullptr);

    auto* dialog = Open<TForm_DAQChProps>(node);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->TriggerMode());
    EXPECT_EQ(dialog->Caption(), "Eigenschaften digitaler Triggereingang");
    EXPECT_FALSE(dialog->TabSheet_Properties->TabVisible());
    EXPECT_TRUE(dialog->TabSheet_DigitalTrigger->TabVisible());
    EXPECT_EQ(dialog->PageControl1->ActivePage(), dialog->TabSheet_DigitalTrigger);
    EXPECT_EQ(dialog->GroupBox_Trigger->Caption(), " Triggerkanal Sys1 ");
    EXPECT_EQ(dialog->Label_TriggerDevName->Caption(), "Zondar Q7 Q7 #100");
    EXPECT_EQ(dialog->Label_TriggerRange->Caption(), "0.0  ..  11.0 V");
    // The label rounds to one decimal and shows 11.0, but the field must stop at the exact limit
    // of 10.974.
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_TriggerThreshold->MaxValue(), 10.974);
    EXPECT_TRUE(dialog->RadioButton_TriggerSourceDigital->Checked());
    EXPECT_TRUE(dialog->RadioButton_TriggerHL->Checked());
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_TriggerThreshold->Value(), 3.0);
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_TriggerHysteresis->Value(), 0.5);
    // The digital trigger needs no threshold.
    EXPECT_FALSE(dialog->VrNumEdit_TriggerThreshold->Enabled());
    EXPECT_FALSE(dialog->VrNumEdit_TriggerHysteresis->Enabled());

    // The start values differ from the results expected below, so a read that filled in nothing
    // would fail the checks.
    bool analog = false, inverted = false;
    double level = 0.0, hysteresis = 0.0;
    // Changing the source must carry the other settings along unchanged: still inverted, with 3.0
    // V and 0.5 V.
    dialog->RadioButton_TriggerSourceAnalog->Click();
    EXPECT_TRUE(dialog->VrNumEdit_TriggerThreshold->Enabled());
    EXPECT_TRUE(dialog->VrNumEdit_TriggerHysteresis->Enabled());
    q7.GetTriggerSettings(0, analog, inverted, level, hysteresis);
    EXPECT_TRUE(analog);
    EXPECT_TRUE(inverted);
    EXPECT_DOUBLE_EQ(level, 3.0);
    EXPECT_DOUBLE_EQ(hysteresis, 0.5);

    // 20 lies above the field's maximum, so leaving the field cuts it to 10.974, and that is the
    // level the front end must hold afterwards.
    dialog->VrNumEdit_TriggerThreshold->UserEnter();
    dialog->VrNumEdit_TriggerThreshold->UserTypes("20");
    dialog->VrNumEdit_TriggerThreshold->UserExit();
    dialog->RadioButton_TriggerLH->Click();
    q7.GetTriggerSettings(0, analog, inverted, level, hysteresis);
    EXPECT_FALSE(inverted);
    EXPECT_DOUBLE_EQ(level, 10.974);
    dialog->Button_Esc->Click();
    EXPECT_TRUE(Closed());
    // Read again after closing, because "Abbrechen" does not restore the digital source set at the
    // start.
    q7.GetTriggerSettings(0, analog, inverted, level, hysteresis);
    EXPECT_TRUE(analog);
}

TEST_F(DaqDialogsChannelTest, TriggerRangeOfTheWideInput) {
    DeviceInfo& info = AddPresent<ZDQ7>("P3 #6", 6, 6);
    Press(manager->SpeedButton_DigChannel);
    // Both channels belong to the same front end, but only channel 0 has the wide input, so the
    // range has to be worked out per channel.
    struct Case {
        int channel;
        const char* range;
    } cases[] = {{0, "-33.0  ..  36.3 V"}, {1, "0.0  ..  11.0 V"}};
    for (const Case& c : cases) {
        auto* dialog = Open<TForm_DAQChProps>(DigitalNode(Input(info, c.channel)));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Label_TriggerRange->Caption(), c.range) << c.channel;
        // The label is rounded text, so the lower limit is also compared as a number.
        EXPECT_DOUBLE_EQ(dialog->TriggerRangeMin(), c.channel == 0 ? -33.0 : 0.0);
        dialog->Button_Esc->Click();
        EXPECT_TRUE(Closed());
    }
}

} // namespace
