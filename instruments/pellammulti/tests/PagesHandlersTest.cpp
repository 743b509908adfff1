// The pages of the multichannel window and the handlers of the choice page
// and settings frames: page switching, planned duration and integration
// time against the mode's own, sensor boxes and the sensor of an axis, time
// edits, number edits, the storage file pattern and the captions of mode
// nodes.
#include "TreeWindowSupport.h"

#include "MultiText.h"
#include "Sensor.h"
#include "Timehelper.h"

#include "Frame_Config_Assessment.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_Sensors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using tree_support::ClickNode;
using tree_support::EntryOf;
using tree_support::NextTreeList;
using tree_support::NodeOfId;
using tree_support::TreeRig;
using tree_support::TreeTestWindow;

// Gives each test its own window over the whole-body rows. The rig owns the window together with
// the sensors and inputs that the tests reach through it. Handlers are mostly called directly, so
// a test sets up by hand the state a real event would have left.
class PagesHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is shared between tests and has to be filled before the rig is built. Rows and
        // mask are both set on every run, so nothing a previous test left there carries over.
        NextTreeList().rows = tree_support::WholeBodyRows();
        NextTreeList().mask = 0;
        rig = std::make_unique<TreeRig>(tree_support::TreeRigOptions{});
        form = rig->form;
        form->TreeView_Choice->FullExpand();
    }
    // Selects a mode the way a user does, through the tree's click handling, and returns the entry
    // behind the node. Tests compare this pointer with currentMode and selectedMode, so identity
    // counts, not equal contents. The id has to exist in the rows loaded by SetUp.
    MeasurementModeT* Click(int id) {
        TTreeNode* node = NodeOfId(form->TreeView_Choice, id);
        ClickNode(form, node);
        return EntryOf(node);
    }
    std::unique_ptr<TreeRig> rig;
    // Borrowed from rig and valid only as long as rig lives.
    TreeTestWindow* form = nullptr;
};

// Sweeps a whole range of type numbers through each predicate, so a wrongly accepted neighbour
// fails just as a missing type does. Type 171, for example, must satisfy VDI 3834 and its 2009
// edition but not the 2015 one. It needs no tree, hence a bare window without the fixture.
TEST(PagesTypeTests, EachTestAnswersForItsTypesAlone) {
    struct CaseT {
        const char* name;
        // A pointer to a const member of the base form; it is called on the derived test window
        // through the .* operator.
        bool (TForm_PellamMulti::*test)() const;
        std::vector<int> ids;
    };
    const CaseT cases[] = {
        {"DIN 4150-2", &TForm_PellamMulti::IsDin4150Part2, {129, 130}},
        {"DIN 4150-3", &TForm_PellamMulti::IsDin4150Part3, {131, 132, 133, 134}},
        {"VDI 3834", &TForm_PellamMulti::IsVdi3834, {170, 171, 172, 173}},
        {"VDI 3834:2009", &TForm_PellamMulti::IsVdi3834Edition2009, {170, 171}},
        {"VDI 3834:2015", &TForm_PellamMulti::IsVdi3834Edition2015, {172, 173}},
        {"whole-body", &TForm_PellamMulti::IsWholeBodyType, {160, 161, 162}},
        {"hand-arm", &TForm_PellamMulti::IsHandArmType, {140, 141}},
    };
    // Declared before the window that receives its address, so it is destroyed after it.
    RecordingManager manager;
    TreeTestWindow form(&manager);
    for (const CaseT& c : cases) {
        for (int type = 120; type <= 180; ++type) {
            form.TypeNumber = type;
            const bool listed = std::find(c.ids.begin(), c.ids.end(), type) != c.ids.end();
            EXPECT_EQ((form.*c.test)(), listed) << c.name << " " << type;
        }
    }
}

// Covers both fallbacks: back to the page left behind, or to the measurement page when that page
// is no refuge either.
TEST_F(PagesHandlers, ADisabledPageGivesWayToThePreviousOrTheMeasurementPage) {
    TPageControl* pages = form->PageControl1;
    pages->SetActivePage(form->TabSheet_Choice);
    form->TabSheet_Storage->SetEnabled(false);

    // Goes the way of a user's tab click, so the window itself notes the choice page as the one to
    // return to.
    pages->UserSelectTab(form->TabSheet_Storage->TabIndex());
    EXPECT_EQ(pages->ActivePage(), form->TabSheet_Choice);

    // The page before the change is the disabled page itself.
    pages->SetActivePage(form->TabSheet_Storage);
    // Setting the active page from code stands in for no user action, so the previous page is set
    // and the change handler called by hand. With the disabled page as its own predecessor, going
    // back would end on the same disabled page.
    form->previousPage = form->TabSheet_Storage;
    form->PageControl_Change(pages);
    EXPECT_EQ(pages->ActivePage(), form->TabSheet_Measurement);

    // An enabled measurement page applies the selected mode.
    const MeasurementModeT* mode = Click(21);
    // Starts from another page, so that selecting the measurement page is a real change. The click
    // on the mode only selects it; currentMode is expected to follow with the page switch.
    pages->SetActivePage(form->TabSheet_Choice);
    pages->UserSelectTab(form->TabSheet_Measurement->TabIndex());
    EXPECT_EQ(pages->ActivePage(), form->TabSheet_Measurement);
    EXPECT_EQ(form->currentMode, mode);
}

TEST_F(PagesHandlers, TheStoragePageOffersTheLatestFolder) {
    TComboBox* history = form->ComboBox_History;
    history->Items()->Clear();
    history->Items()->Add("C:\\Messungen\\B\\");
    history->Items()->Add("C:\\Messungen\\A\\");
    // With nothing chosen, entering the page has to pick index 0, here folder B, although A comes
    // first alphabetically: position in the list decides, not the name.
    history->SetItemIndex(-1);
    form->PageControl1->SetActivePage(form->TabSheet_Choice);
    form->PageControl1->UserSelectTab(form->TabSheet_Storage->TabIndex());
    EXPECT_EQ(history->ItemIndex(), 0);
    // A chosen folder stays chosen.
    history->SetItemIndex(1);
    // Leaves the storage page first, so that coming back is a change of page again.
    form->PageControl1->UserSelectTab(form->TabSheet_Choice->TabIndex());
    form->PageControl1->UserSelectTab(form->TabSheet_Storage->TabIndex());
    EXPECT_EQ(history->ItemIndex(), 1);
}

// The canvas keeps the font and brush of the last drawing step, and the checks read what is left
// there. The enabled drawing comes first to show that the grey text and clear brush come from
// disabling the page.
TEST_F(PagesHandlers, DisabledTabsAreDrawnEngraved) {
    TPageControl* pages = form->PageControl1;
    TCanvas& canvas = pages->Canvas();
    const int tab = form->TabSheet_Storage->TabIndex();
    form->PageControl1DrawTab(pages, tab, pages->TabRect(tab), false);
    EXPECT_EQ(canvas.Font.Color, clMenuText);
    EXPECT_NE(canvas.Brush.Style, bsClear);
    form->TabSheet_Storage->SetEnabled(false);
    form->PageControl1DrawTab(pages, tab, pages->TabRect(tab), false);
    // The grey text last, over a clear brush.
    EXPECT_EQ(canvas.Font.Color, clBtnShadow);
    EXPECT_EQ(canvas.Brush.Style, bsClear);
    // The next enabled tab is filled again.
    const int other = form->TabSheet_Choice->TabIndex();
    // The clear brush of the disabled tab is still set on the shared canvas here, so the handler
    // has to set a solid one itself.
    form->PageControl1DrawTab(pages, other, pages->TabRect(other), true);
    EXPECT_EQ(canvas.Brush.Style, bsSolid);
}

// Each button offers a return to the mode's own value and is enabled only while the edit differs
// from it. The duration is compared to the second, the time constant within a relative tolerance.
TEST_F(PagesHandlers, IsoButtonsAreDisabledExactlyAtTheModesOwnValues) {
    MeasurementModeT* mode = Click(21);
    // A recommended duration of ten minutes for this test.
    mode->duration = 600;
    form->selectedMode = mode;
    struct DurationCaseT {
        const char* text;
        bool enabled;
    };
    // The mode's 600 s are 00:10:00. One second to either side already enables the button, and so
    // does zero.
    const DurationCaseT durations[] = {
        {"00:10:00", false}, {"00:10:01", true}, {"00:09:59", true}, {"00:00:00", true}};
    for (const DurationCaseT& c : durations) {
        SCOPED_TRACE(c.text);
        form->MaskEdit_Duration->SetText(c.text);
        EXPECT_EQ(form->Button_ISO->Enabled(), c.enabled);
    }
    // The loop left 00:00:00 in the edit, so the click has a real value to replace; the restored
    // text must then disable the button again.
    form->Button_ISOClick(form->Button_ISO);
    EXPECT_EQ(form->MaskEdit_Duration->Text(), SecondsToTimeString(600));
    EXPECT_FALSE(form->Button_ISO->Enabled());

    // The table below is built around a constant of 1.0, so another value in the rows would make
    // its cases meaningless.
    ASSERT_DOUBLE_EQ(mode->timeConstant, 1.0);
    // The edit shows three decimals; the comparison sees the whole value.
    form->VrNumEdit_IntegrationTimeConstant->SetFullPrecision(true);
    struct ConstantCaseT {
        double value;
        bool enabled;
    };
    // Within a relative 1e-5 of the mode's constant counts as equal.
    const ConstantCaseT constants[] = {
        {1.0, false}, {1.000005, false}, {0.999995, false}, {1.00002, true}, {0.125, true}};
    for (const ConstantCaseT& c : constants) {
        SCOPED_TRACE(c.value);
        form->VrNumEdit_IntegrationTimeConstant->SetValue(c.value);
        form->VrNumEdit_IntegrationTimeConstantChange(form->VrNumEdit_IntegrationTimeConstant);
        EXPECT_EQ(form->Button_ISO2->Enabled(), c.enabled);
    }
    form->Button_ISO2Click(form->Button_ISO2);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_IntegrationTimeConstant->Value(), 1.0);
}

// currentMode says which mode the settings on show belong to. An edit by hand breaks that link,
// except during a run, whose results still belong to the mode it was started with.
TEST_F(PagesHandlers, ASettingChangeForgetsTheModeUnlessItIsMeasured) {
    const MeasurementModeT* mode = Click(21);
    form->ChooseMeasurement(0);
    ASSERT_EQ(form->currentMode, mode);
    form->MaskEdit_Duration->SetText("00:02:00");
    EXPECT_EQ(form->currentMode, nullptr);

    // The edit above cleared currentMode, so it is applied again before the run state is set.
    form->ChooseMeasurement(0);
    form->SwitchedOn = true;
    form->MaskEdit_Duration->SetText("00:03:00");
    form->SpeedButton_InfDurationClick(form->SpeedButton_InfDuration);
    EXPECT_EQ(form->currentMode, mode);
    form->SwitchedOn = false;
}

// The handler is called directly and takes its answer from the button's Down state, which is
// therefore set before each call. The entry's enabled state is the inverse of it.
TEST_F(PagesHandlers, EndlessDurationLocksTheDurationEntry) {
    Click(21);
    form->SpeedButton_InfDuration->SetDown(true);
    form->SpeedButton_InfDurationClick(form->SpeedButton_InfDuration);
    EXPECT_FALSE(form->MaskEdit_Duration->Enabled());
    form->SpeedButton_InfDuration->SetDown(false);
    form->SpeedButton_InfDurationClick(form->SpeedButton_InfDuration);
    EXPECT_TRUE(form->MaskEdit_Duration->Enabled());
}

TEST_F(PagesHandlers, AnInvalidTimeGivesWayToTheTextOnEntry) {
    // An entry of the mask's own: the duration normalises what it is given.
    auto* edit = new TMaskEdit(form);
    edit->SetParent(form->TabSheet_Choice);
    edit->SetEditMask("!90:00:00;1;");
    edit->SetText("00:05:00");
    // Entering notes the current text as the one to fall back on; leaving with an invalid text
    // puts it back.
    form->MaskEdit_Enter(edit);
    const UnicodeString before = edit->Text();
    // A blank required place fails the mask.
    edit->SetText("  :07:00");
    form->MaskEdit_Exit(edit);
    EXPECT_EQ(edit->Text(), before);

    edit->SetText("00:07:00");
    // Key 13 is Enter. A valid time has to survive it and not be replaced by the 00:05:00 noted on
    // entry.
    std::uint16_t enter = 13;
    form->MaskEdit_KeyDown(edit, enter, {});
    EXPECT_EQ(edit->Text(), "00:07:00");
}

TEST_F(PagesHandlers, SameSensorOnTwoAxesMarksBothBoxes) {
    // Owned by the form passed to the constructor, so the test deletes none of them.
    TComboBox* boxes[3] = {new TComboBox(form), new TComboBox(form), new TComboBox(form)};
    for (TComboBox* box : boxes) {
        box->Items()->Clear();
        for (const char* item : {"A", "B", "C"})
            box->Items()->Add(item);
    }
    // Boxes 0 and 2 share index 1 and turn yellow; box 1 stands alone at index 0 and keeps the
    // window colour.
    boxes[0]->SetItemIndex(1);
    boxes[1]->SetItemIndex(0);
    boxes[2]->SetItemIndex(1);
    form->MarkDuplicateChoices(boxes, 3);
    EXPECT_EQ(boxes[0]->Color(), clYellow);
    EXPECT_EQ(boxes[1]->Color(), clWindow);
    EXPECT_EQ(boxes[2]->Color(), clYellow);

    // No choice (-1) in two boxes is no duplicate.
    boxes[0]->SetItemIndex(-1);
    boxes[2]->SetItemIndex(-1);
    // Also shows that a mark is taken back: both outer boxes were yellow before this call.
    form->MarkDuplicateChoices(boxes, 3);
    for (TComboBox* box : boxes)
        EXPECT_EQ(box->Color(), clWindow);
}

// The choice follows the item's text, not its index. This relies on the rig having at least four
// sensors with different descriptions.
TEST_F(PagesHandlers, SensorBoxesKeepTheirChoiceAcrossARefill) {
    auto* source = new TComboBox(form);
    auto* target = new TComboBox(form);
    std::vector<Sensor*> sensors;
    for (auto& sensor : rig->sensors)
        sensors.push_back(sensor.get());
    form->FillSensorBox(source, sensors);
    ASSERT_EQ(source->Items()->Count(), static_cast<int>(sensors.size()));
    const UnicodeString third = sensors[2]->GetDescription();
    EXPECT_EQ(source->Items()->Strings(2), third);

    SelectItemByText(source, third);
    EXPECT_EQ(source->ItemIndex(), 2);
    // A refill with the first sensor gone keeps the third chosen.
    std::vector<Sensor*> fewer(sensors.begin() + 1, sensors.end());
    // The third sensor moves from index 2 to 1. Keeping the index would have silently chosen the
    // fourth.
    form->FillSensorBox(source, fewer);
    EXPECT_EQ(source->ItemIndex(), 1);
    EXPECT_EQ(source->Text(), third);

    target->Items()->Clear();
    // The target knows only the fourth sensor at first. After the copy it has the source's items,
    // and its own choice is found again among them rather than taken from the source.
    target->Items()->Add(sensors[3]->GetDescription());
    target->SetItemIndex(0);
    form->CopySensorBoxItems(source, target);
    EXPECT_EQ(target->Items()->Count(), source->Items()->Count());
    EXPECT_EQ(target->Text(), sensors[3]->GetDescription());

    SelectItemByText(target, "no such sensor");
    EXPECT_EQ(target->ItemIndex(), -1);
    EXPECT_EQ(target->Text(), UnicodeString());
}

// The result tells the cases apart: 1 for an axis moved to the sensor's input, 0 for nothing to
// do, 2 for an unknown sensor on an unchecked axis, and -1 when a run was ended.
TEST_F(PagesHandlers, SensorOfAnAxisMovesItsInputOrStopsTheRun) {
    PellamMultiChannel* x = form->channels[0];
    const UnicodeString second = rig->inputs[1]->GetSensorDescr();
    ASSERT_FALSE(second.IsEmpty());
    const int before = x->ComboBox_Inputs->ItemIndex();
    // If the axis already stood at input 1, the call below would return 0 and prove nothing.
    ASSERT_NE(before, 1);

    EXPECT_EQ(form->SetSensorOfAxis(0, second), 1);
    EXPECT_EQ(x->ComboBox_Inputs->ItemIndex(), 1);
    EXPECT_EQ(x->EngineInput(), rig->inputs[1].get());
    EXPECT_EQ(x->ExpectedSensor, second);
    // Already there.
    EXPECT_EQ(form->SetSensorOfAxis(0, second), 0);

    // An unknown sensor on an unchecked axis switches it off quietly.
    form->CheckBox_Active_Y->SetChecked(false);
    EXPECT_EQ(form->SetSensorOfAxis(1, "no such sensor"), 2);

    // On a checked axis of a running window the run ends unstored.
    form->CheckBox_Active_Z->SetChecked(true);
    form->SwitchedOn = true;
    EXPECT_EQ(form->SetSensorOfAxis(2, UnicodeString()), -1);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(form->transfers, 0);
}

// The value to restore is set directly instead of through entering the edit. An ordinary key
// leaves 2.5 alone; key 46, Delete, brings back 1.25.
TEST_F(PagesHandlers, NumberEditsCommitOnKeyAndRestoreOnDelete) {
    VrNumEdit* edit = form->VrNumEdit_IntegrationTimeConstant;
    edit->SetValue(2.5);
    form->savedEditValue = 1.25;
    std::uint16_t key = 'A';
    form->VrNumEdit_KeyUp_with_Delete(edit, key, {});
    EXPECT_DOUBLE_EQ(edit->Value(), 2.5);
    key = 46;
    form->VrNumEdit_KeyUp_with_Delete(edit, key, {});
    EXPECT_DOUBLE_EQ(edit->Value(), 1.25);
}

// Entering notes the pattern, leaving compares with it. Only a changed pattern acts: it clears the
// results flag and remembers the folder if that flag was set.
TEST_F(PagesHandlers, ANewStoragePatternRemembersAFolderWithResults) {
    TControl* edit = form->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File;
    auto* text = dynamic_cast<VrStrEdit*>(edit);
    ASSERT_NE(text, nullptr);
    form->storageFolder = "C:\\Messungen\\A\\";
    form->storageHadResults = true;
    text->SetText("Messung_#");
    form->VrStrEdit_Autosave_FileEnter(text);
    // Unchanged: nothing happens.
    form->VrStrEdit_Autosave_FileExit(text);
    EXPECT_TRUE(form->storageHadResults);
    EXPECT_EQ(form->previousStorageFolder, UnicodeString());

    // No new entry happens in between, so this is still compared with the noted "Messung_#".
    text->SetText("Halle_#");
    form->VrStrEdit_Autosave_FileExit(text);
    EXPECT_FALSE(form->storageHadResults);
    EXPECT_EQ(form->previousStorageFolder, "C:\\Messungen\\A\\");

    // Nothing stored since: the next change remembers no folder.
    form->VrStrEdit_Autosave_FileEnter(text);
    text->SetText("Werk_#");
    form->VrStrEdit_Autosave_FileExit(text);
    EXPECT_EQ(form->previousStorageFolder, UnicodeString());
}

TEST_F(PagesHandlers, EnterInTheStoragePatternLeavesNoLineBreak) {
    auto* edit = dynamic_cast<VrStrEdit*>(
        static_cast<TControl*>(form->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File));
    ASSERT_NE(edit, nullptr);
    edit->SetText("Halle_#");
    // Puts the caret at the end, where a line break would be added to the text.
    edit->SetSelStart(edit->Text().Length());
    std::uint16_t enter = 13;
    // The key is passed by reference and may be altered by the edit, so a copy goes down and the
    // key-up handler still gets 13.
    std::uint16_t down = enter;
    edit->KeyDown(down, {});
    form->VrStrEdit_Autosave_FileKeyUp(edit, enter, {});
    EXPECT_EQ(edit->Text(), "Halle_#");
}

// The caption is the mode's place text followed by the count and then the run mark. A count of
// zero is left out, and the building types 129 and 131 show none at all.
TEST_F(PagesHandlers, ModeNodeCaptionCountsStoredResultsAndMarksTheRun) {
    struct CaseT {
        const char* name;
        int type;
        int stored;
        bool running;
        std::string suffix;
    };
    // Taken through the translation, so the expectation follows the language in use.
    const std::string running = MultiTr(" (laufende Messung)").ToUtf8();
    const CaseT cases[] = {
        {"nothing stored", 161, 0, false, ""},
        {"three stored", 161, 3, false, " (3)"},
        {"three stored, measured now", 161, 3, true, " (3)" + running},
        {"a building window counts nothing", 131, 3, false, ""},
        {"a building window marks the run", 129, 3, true, running},
    };
    TTreeNode* node = NodeOfId(form->TreeView_Choice, 13);
    MeasurementModeT* mode = EntryOf(node);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        form->TypeNumber = c.type;
        mode->storedCount = c.stored;
        // Set in every case, so the run mark depends on SwitchedOn alone.
        form->currentMode = mode;
        form->SwitchedOn = c.running;
        form->RefreshModeNodeText(node);
        EXPECT_EQ(node->Text().ToUtf8(), mode->placeText.ToUtf8() + c.suffix);
        EXPECT_EQ(mode->captionSuffix.ToUtf8(), c.suffix);
    }
    form->SwitchedOn = false;
    form->TypeNumber = 161;
}

// The link has to select the node even though the last click in the tree hit no text. Node 4 holds
// the sensor settings and node 3 is its parent.
TEST_F(PagesHandlers, TheSensorLinkLeadsToTheSensorSettingsNode) {
    Click(21);
    form->PageControl1->SetActivePage(form->TabSheet_Measurement);
    // The last mouse-down in the tree was beside a node's text.
    form->TreeView_ChoiceMouseDown(form->TreeView_Choice, mbLeft, {}, 1, 1000);
    form->Label_SensorQuestion2MouseUp(form->Label_SensorQuestion2, mbLeft, {}, 0, 0);
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet_Choice);
    EXPECT_EQ(form->TreeView_Choice->Selected(), NodeOfId(form->TreeView_Choice, 4));
    ASSERT_NE(form->shownMode, nullptr);
    EXPECT_EQ(form->shownMode->id, 4);

    // Hidden under its collapsed parent: the question goes instead.
    form->Label_SensorQuestion1->SetVisible(true);
    form->Label_SensorQuestion2->SetVisible(true);
    NodeOfId(form->TreeView_Choice, 3)->Collapse(true);
    form->PageControl1->SetActivePage(form->TabSheet_Measurement);
    form->Label_SensorQuestion2MouseUp(form->Label_SensorQuestion2, mbLeft, {}, 0, 0);
    EXPECT_FALSE(form->Label_SensorQuestion1->Visible());
    EXPECT_FALSE(form->Label_SensorQuestion2->Visible());
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet_Choice);
}

TEST_F(PagesHandlers, FrameSwitchesShowTheirControlsAndForgetTheMode) {
    Click(21);
    form->ChooseMeasurement(0);
    TFrame_Config_Sensors* sensors = form->Frame_Config_Sensors;
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The handler clears currentMode in each round, so the mode has to be applied anew or the
        // second round would pass without testing anything.
        form->ChooseMeasurement(0);
        ASSERT_NE(form->currentMode, nullptr);
        sensors->CheckBox_SensorAutomatic->SetChecked(on);
        form->CheckBox_SensorAutomaticClick(sensors->CheckBox_SensorAutomatic);
        EXPECT_EQ(sensors->Panel_Config_Sensors1->Visible(), on);
        EXPECT_EQ(form->currentMode, nullptr);
    }
    TCheckBox* assessment = form->Frame_Config_Assessment->CheckBox_ConfigAssessment;
    // Goes on and then off, so controls that were merely visible from the start would fail the
    // second round.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        assessment->SetChecked(on);
        form->CheckBox_ConfigAssessmentClick(assessment);
        for (TControl* control : {static_cast<TControl*>(form->Label_HealthEstimateTime),
                                  static_cast<TControl*>(form->ComboBox_HealthEstimateTime),
                                  static_cast<TControl*>(form->MaskEdit_ExposureTime),
                                  static_cast<TControl*>(form->Label12)})
            EXPECT_EQ(control->Visible(), on) << control->Name().ToUtf8();
    }
}

// The counts are cumulative: two button clicks print two selections, and the menu item then adds
// one report without touching them.
TEST_F(PagesHandlers, PrintButtonsPrintTheSelectionTheMenuTheModeWindowsReport) {
    form->Button_PrintClick(form->BitBtn_Print_Storage);
    form->Button_PrintClick(form->BitBtn_Print_Evaluation);
    EXPECT_EQ(form->selectionsPrinted, 2);
    EXPECT_EQ(form->reportsPrinted, 0);
    form->MenuItem_EvalPrintClick(form->MenuItem_EvalPrint);
    EXPECT_EQ(form->reportsPrinted, 1);
    EXPECT_EQ(form->selectionsPrinted, 2);
}

TEST_F(PagesHandlers, TheSelectedModeIsDrawnBold) {
    MeasurementModeT* mode = Click(13);
    bool draw = true;
    // The second call draws on the same canvas, so bold left from node 13 has to be removed for
    // node 14, not just never set.
    form->TreeView_ChoiceAdvancedCustomDrawItem(form->TreeView_Choice, mode->treeNode, {}, draw);
    EXPECT_TRUE(form->TreeView_Choice->Canvas().Font.Style.Contains(fsBold));
    form->TreeView_ChoiceAdvancedCustomDrawItem(form->TreeView_Choice,
                                                NodeOfId(form->TreeView_Choice, 14), {}, draw);
    EXPECT_FALSE(form->TreeView_Choice->Canvas().Font.Style.Contains(fsBold));
}

} // namespace
