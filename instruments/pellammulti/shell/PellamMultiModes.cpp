// The mode tree of the page "Messverfahren": built once from a mode window's
// list of catalogue ids, a click shows the entry's description and settings,
// and choosing a selectable mode sets the three channels up for it.
#include "PellamMultiForm.h"

#include "Frame_Config_Assessment.h"
#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_Sensors.h"
#include "Frame_Config_SiteName.h"
#include "MultiText.h"
#include "PellamMultiChannel.h"

#include <algorithm>
#include <vector>

namespace {

// Tested against a list row's flags in BuildModeTree: a row with this bit adds no tree node of its
// own but a second entry behind the node before it.
constexpr int kTwinFlag = 0x10;

// BuildModeTree stores an entry as the data of each node it adds, so the cast back is valid for
// nodes of this tree. A null node, as when nothing is selected, gives null, and callers test for
// that.
MeasurementModeT* EntryOfNode(const TTreeNode* node) {
    return node ? static_cast<MeasurementModeT*>(node->Data()) : nullptr;
}

// The node before this one in display order (the previous sibling's last
// descendant, else the parent).
TTreeNode* PreviousInDisplayOrder(const TTreeNode* node) {
    TTreeNode* previous = node->getPrevSibling();
    // A first child leads to its parent; the first top-level node has neither sibling nor parent
    // and gives null, which ends the walk in FindBandEntries.
    if (previous == nullptr)
        return node->Parent();
    while (previous->HasChildren())
        previous = previous->GetLastChild();
    return previous;
}

// Controls of frames that are not there are skipped.
void ShowControl(TControl* control, bool visible) {
    if (control != nullptr)
        control->SetVisible(visible);
}

// The report frame's two template trees, once the frame has them.
template <class FrameT> void ShowReportTrees(FrameT* frame, bool first, bool second) {
    // Decided at compile time: for a frame type without ReportTree1 the first branch is dropped
    // and the call does nothing. The function has to stay a template for this, as the dropped
    // branch would otherwise still have to compile.
    if constexpr (requires { frame->ReportTree1->SetVisible(first); }) {
        if (frame == nullptr)
            return;
        ShowControl(frame->ReportTree1, first);
        ShowControl(frame->ReportTree2, second);
    } else {
        (void)frame, (void)first, (void)second;
    }
}

// The building windows' note on the frequency range in the instrument frame;
// with the DIN 4150-2 range fixed, its limit box goes to the first entry
// and is locked.
template <class FrameT>
void ShowFrequencyNote(FrameT* frame, const UnicodeString& text, bool limitFree) {
    // As in ShowReportTrees, a frame type lacking either control turns the call into a no-op. The
    // pointer check below is separate and covers a frame that has the members but is not created
    // yet.
    if constexpr (requires {
                      frame->Label20->SetCaption(text);
                      frame->ComboBox_LimitFrequency;
                  }) {
        if (frame == nullptr || frame->Label20 == nullptr ||
            frame->ComboBox_LimitFrequency == nullptr)
            return;
        frame->Label20->SetCaption(text);
        if (!limitFree)
            frame->ComboBox_LimitFrequency->SetItemIndex(0);
        frame->ComboBox_LimitFrequency->SetEnabled(limitFree);
    } else {
        (void)frame, (void)text, (void)limitFree;
    }
}

// The number 15 between them is not included. This test looks at one entry's standard, while the
// form's IsVdi3834() takes no entry and speaks for the window.
bool IsVdi3834Standard(int standard) {
    return standard == 13 || standard == 14 || standard == 16;
}

// The settings page a settings entry (standard 2) opens.
enum SettingsPage : int {
    // The values are matched against the entry's assessment field in ShowSettingsFrames, so they
    // have to agree with the numbers in the catalogue and cannot be renumbered here alone.
    pageSensors = 1,
    pageReport = 2,
    pageInstrument = 5,
    pageStorage = 6,
    pageSiteNames = 7,
};

} // namespace

// Turns the flat list, which ends at a row with id 0, into a tree by comparing each row's depth
// with the levels still open. A null list leaves the tree as it is.
void TForm_PellamMulti::BuildModeTree(const ModeTreeRowT* list, int mask) {
    if (list == nullptr)
        return;
    TTreeNodes* nodes = TreeView_Choice->Items();
    // Depths of the open levels and the parent node of each.
    std::vector<int> depths{0};
    // After each added node, parents holds one element more than depths: the null at the bottom
    // stands for the top level and is never popped. The second null is a placeholder that the
    // first row of depth 0 pops again.
    std::vector<TTreeNode*> parents{nullptr, nullptr};
    TTreeNode* lastNode = nullptr;
    for (const ModeTreeRowT* row = list; row->id != 0; ++row) {
        // One shared bit is enough to drop a row: flags 3 with mask 2 is left out, and mask 0
        // keeps every row.
        if ((row->flags & mask) != 0)
            continue;
        if ((row->flags & kTwinFlag) != 0) {
            // A twin shares the node of the entry before it; with none there
            // is nothing to share.
            MeasurementModeT* partner = EntryOfNode(lastNode);
            if (partner == nullptr)
                continue;
            // The twin gets the same treeNode as its partner, but the node's data stays the
            // partner. Code that starts from a node therefore reaches the twin only through
            // twinEntry, as FindModeNode does.
            auto* twin = new MeasurementModeT(static_cast<unsigned>(row->id));
            twin->imageIndex = row->image;
            twin->treeNode = lastNode;
            // A partner twinned before keeps its first twin, which it owns.
            if (partner->twinEntry != nullptr) {
                // The two entries are linked only after this check, so the discarded twin was
                // never reachable from its partner.
                delete twin;
                continue;
            }
            twin->twinEntry = partner;
            partner->twinEntry = twin;
            // lastNode stays unchanged, so a further twin row right after this one meets the same
            // partner.
            continue;
        }
        // Closes the levels deeper than this row. For depths 0, 1, 2, 1 the last row pops level 2
        // here, then its equal sibling's node below, and so lands under the node of depth 0.
        while (!depths.empty() && depths.back() > row->depth) {
            depths.pop_back();
            if (parents.size() > 1)
                parents.pop_back();
        }
        // A row of equal depth is a sibling, so the last node must go from parents to bring their
        // common parent to the back. A deeper row opens a new level instead, and the last node
        // becomes its parent; depths may skip numbers, since only their order counts.
        if (!depths.empty() && depths.back() == row->depth) {
            if (parents.size() > 1)
                parents.pop_back();
        } else {
            depths.push_back(row->depth);
        }
        auto* entry = new MeasurementModeT(static_cast<unsigned>(row->id));
        entry->imageIndex = row->image;
        TTreeNode* node = nodes->AddChildObject(parents.back(), entry->placeText, entry);
        node->SetImageIndex(row->image);
        node->SetSelectedIndex(row->image);
        // Has to be set before FindBandEntries below, which starts its walk from the entry's
        // treeNode.
        entry->treeNode = node;
        parents.push_back(node);
        lastNode = node;
        // TreeCollapse opens this node again after folding the whole tree.
        if (entry->id == 9)
            defaultModeNode = node;
        // Runs while the tree is still growing, so only entries listed before the combined one can
        // be found. In the list, the band entries have to come first.
        if (entry->standard == 14 && entry->level == 2)
            FindBandEntries(entry);
    }
}

// Gathers up to three entries with standard 13 or 16 and the same assessment from the selectable
// entries directly before the combined one. The walk ends at the first entry whose level is not 2,
// such as a heading, so entries of another group are not picked up.
void TForm_PellamMulti::FindBandEntries(MeasurementModeT* combined) {
    for (const MeasurementModeT*& band : combined->bandEntry)
        band = nullptr;
    std::vector<const MeasurementModeT*> found;
    for (TTreeNode* node = PreviousInDisplayOrder(combined->treeNode);
         node != nullptr && found.size() < 3; node = PreviousInDisplayOrder(node)) {
        const MeasurementModeT* entry = EntryOfNode(node);
        if (entry == nullptr || entry->level != 2)
            break;
        if ((entry->standard == 13 || entry->standard == 16) &&
            entry->assessment == combined->assessment)
            found.push_back(entry);
    }
    // Found walking back: the list's order is the reverse.
    std::reverse(found.begin(), found.end());
    // With entries A, B, combined the walk finds B, A and the reversal gives A, B. Slots 0 and 1
    // are filled, and the third keeps the null set at the start.
    for (std::size_t i = 0; i < found.size(); ++i)
        combined->bandEntry[i] = found[i];
}

// Central handler for a change of the shown entry; double click and collapse call it too.
// shownMode follows every click, selectedMode only a click on an entry of level 2, so looking at a
// heading or settings page keeps the mode chosen before.
void TForm_PellamMulti::TreeClick(TObject* /*Sender*/) {
    if (treeClicksBlocked)
        return;
    ForgetCurrentMode();
    TTreeNode* node = TreeView_Choice->Selected();
    MeasurementModeT* entry = EntryOfNode(node);
    // With no node selected the fallback entry stands in, so the code below never handles a null
    // entry; node itself may still be null.
    if (entry == nullptr)
        entry = &fallbackMode;
    shownMode = entry;
    MeasurementModeT* previous = selectedMode;
    const bool selectable = entry->level == 2;
    if (selectable) {
        // Moved before the old node is redrawn, so that anything drawing it already finds the new
        // selection.
        selectedMode = entry;
        // Redraw the node that loses its bold caption.
        if (previous != nullptr && previous->level == 2 && previous->treeNode != nullptr) {
            const UnicodeString text = previous->treeNode->Text();
            // The text is changed and put straight back, because assigning the text a node already
            // has need not cause a redraw.
            previous->treeNode->SetText(text + "Veränderung");
            previous->treeNode->SetText(text);
        }
    }
    RefreshModeNodeText(node);
    ShowModeDescription(entry);
    ShowFrequencyRangeNote(entry);
    if (Frame_Config_Assessment)
        Frame_Config_Assessment->SetVisible(false);
    ShowSettingsFrames(entry);

    // For standards 13, 14 and 16 the duration and integration controls are not touched by this
    // block.
    if (!IsVdi3834Standard(entry->standard)) {
        for (TControl* control :
             {static_cast<TControl*>(MaskEdit_Duration),
              static_cast<TControl*>(Label_AveragingTime), static_cast<TControl*>(Label1)})
            control->SetVisible(selectable);
        if (selectable) {
            // Offered from a duration of 60 upwards: 60 shows the button, 59 hides it.
            Button_ISO->SetVisible(entry->duration >= 60);
            SpeedButton_InfDuration->SetVisible(false);
            // Showing the field does not alter its text and so raises no change event; the handler
            // is called directly instead. The same holds for the integration time below.
            MaskEdit_DurationChange(MaskEdit_Duration);
        } else {
            Button_ISO->SetVisible(false);
            SpeedButton_InfDuration->SetVisible(false);
        }
        const bool integration = selectable && entry->timeConstant > 0;
        for (TControl* control :
             {static_cast<TControl*>(Label_IntegrationTimeConstant),
              static_cast<TControl*>(VrNumEdit_IntegrationTimeConstant),
              static_cast<TControl*>(Label_Seconds), static_cast<TControl*>(Button_ISO2)})
            control->SetVisible(integration);
        if (integration)
            VrNumEdit_IntegrationTimeConstantChange(VrNumEdit_IntegrationTimeConstant);
    }

    // Hidden for every entry first. PlaceStartDelay, called last, shows the check box for
    // sequential measurements again where it applies.
    for (TControl* control :
         {static_cast<TControl*>(Label_HealthEstimateTime),
          static_cast<TControl*>(ComboBox_HealthEstimateTime),
          static_cast<TControl*>(MaskEdit_ExposureTime), static_cast<TControl*>(Label12),
          static_cast<TControl*>(CheckBox_SequentialMeasurements)})
        control->SetVisible(false);
    if (TFrame_Config_MemoChoice* memo = Frame_Config_MemoChoice)
        for (TControl* control : {static_cast<TControl*>(memo->Label_Day_2_To_6_Value),
                                  static_cast<TControl*>(memo->VrNumEdit_Day_2_To_6_Value),
                                  static_cast<TControl*>(memo->Label_Day_2_To_6_Unit),
                                  static_cast<TControl*>(memo->Label_Level_CivilWorksDay),
                                  static_cast<TControl*>(memo->VrNumEdit_Level_CivilWorksDay)})
            ShowControl(control, false);

    SetAxisCaptions(entry, previous);
    // Has to come after the visibility changes above, because it looks for a row whose controls
    // are hidden.
    PlaceStartDelay(entry);
}

// Standard 2 marks settings entries, which replace the description frame by one or more settings
// frames. Every other entry shows the description and hides all five.
void TForm_PellamMulti::ShowSettingsFrames(const MeasurementModeT* entry) {
    TFrame* frames[5] = {Frame_Config_Sensors, Frame_Config_Report, Frame_Config_Instrument,
                         Frame_Config_MeasurementStorage, Frame_Config_SiteName};
    if (entry->standard != 2) {
        ShowControl(Frame_Config_MemoChoice, true);
        for (TFrame* frame : frames)
            ShowControl(frame, false);
        return;
    }
    ShowControl(Frame_Config_MemoChoice, false);
    const int page = entry->assessment;
    const bool reportCategory = entry->category >= 1 && entry->category <= 3;
    // Same order as frames, as both are walked with one index. An entry with assessment 5 and
    // category 0 shows only the instrument frame; assessment 0 with category 3 shows only the
    // report frame, with its second tree.
    const bool shown[5] = {page == pageSensors, page == pageReport || reportCategory,
                           page == pageInstrument, page == pageStorage, page == pageSiteNames};
    for (int i = 0; i < 5; ++i)
        ShowControl(frames[i], shown[i]);
    // The first report tree for its page and the first category, the
    // second for the other two categories.
    ShowReportTrees(Frame_Config_Report, page == pageReport || entry->category == 1,
                    entry->category == 2 || entry->category == 3);
}

// Puts the start delay's label, edit field and unit into a free row, or at the bottom of the page.
// Entries that cannot be selected hide all three.
void TForm_PellamMulti::PlaceStartDelay(const MeasurementModeT* entry) {
    TControl* controls[3] = {Label_DelayStart, VrNumEdit_DelayStart, Label_seconds2};
    if (entry->level != 2) {
        for (TControl* control : controls)
            control->SetVisible(false);
        return;
    }
    const int bottom = TabSheet_Choice->Height();
    // The edit field sits 3 above its labels here and in the free rows alike, which lines up the
    // text. A page height of 400 gives 337 for the labels and 334 for the field.
    int labelTop = bottom - 63;
    int editTop = bottom - 66;
    const int standard = entry->standard;
    // These standards keep the bottom row even when a row above is free; 12 is not among them.
    const bool fixedRow = standard == 10 || standard == 11 || (standard >= 13 && standard <= 16);
    if (!fixedRow) {
        // Into the first free row above; later rows win.
        int row = -1;
        if (!ComboBox_HealthEstimateTime->Visible())
            row = Label_HealthEstimateTime->Top() + 8;
        if (!VrNumEdit_IntegrationTimeConstant->Visible())
            row = standard >= 3 && standard <= 6 ? Label_IntegrationTimeConstant->Top()
                                                 : Label_IntegrationTimeConstant->Top() + 9;
        if (!MaskEdit_Duration->Visible())
            row = Label_AveragingTime->Top();
        // The -1 means that no row was free, and the bottom position stays. With the duration
        // hidden and its label at 100, the labels go to 100 and the field to 97, whatever the
        // earlier tests chose.
        if (row >= 0) {
            labelTop = row;
            editTop = row - 3;
        }
    }
    Label_DelayStart->SetTop(labelTop);
    Label_seconds2->SetTop(labelTop);
    VrNumEdit_DelayStart->SetTop(editTop);
    for (TControl* control : controls)
        control->SetVisible(true);
    // Placed from editTop, so it has to follow the choice of row: with editTop 334 and a box
    // height of 17 the top becomes 313, leaving a gap of 4.
    if (IsVdi3834()) {
        // Above the start delay's row.
        CheckBox_SequentialMeasurements->SetTop(editTop -
                                                CheckBox_SequentialMeasurements->Height() - 4);
        CheckBox_SequentialMeasurements->SetVisible(true);
    }
}

void TForm_PellamMulti::TreeDblClick(TObject* Sender) {
    if (treeClicksBlocked)
        return;
    // Brings shownMode and selectedMode up to date before they are used below. A double click on a
    // heading ends after this, without leaving the page.
    TreeClick(Sender);
    if (shownMode != nullptr && shownMode->level == 2) {
        PageControl1->SetActivePage(TabSheet_Measurement);
        ChooseMeasurement(0);
    }
}

void TForm_PellamMulti::TreeExpand(TObject* /*Sender*/) {
    TreeView_Choice->FullExpand();
}

void TForm_PellamMulti::TreeCollapse(TObject* Sender) {
    TreeView_Choice->FullCollapse();
    // The argument false opens only this node's own level, not the levels below it.
    if (defaultModeNode != nullptr)
        defaultModeNode->Expand(false);
    TTreeNode* first = TreeView_Choice->Items()->GetFirstNode();
    if (first == nullptr)
        return;
    first->Expand(false);
    TreeView_Choice->SetFocus();
    // Selected before TreeClick runs, since that reads the node from the tree's selection.
    TreeView_Choice->SetSelected(first);
    // The selection comes from here, not from a click beside a node's text.
    treeClicksBlocked = false;
    TreeClick(Sender);
}

void TForm_PellamMulti::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}

// Carries the selected mode over to the channels, axis boxes, sensors and labels of the
// measurement page, then decides whether a measurement may be started. While the instrument is
// switched on it changes nothing, so a running measurement keeps its mode.
void TForm_PellamMulti::ChooseMeasurement(int /*unused*/) {
    if (SwitchedOn)
        return;
    MeasurementModeT* mode = selectedMode ? selectedMode : &fallbackMode;
    // Set ahead of SelectModePictures, which is given no argument; the pictures in turn have to be
    // chosen before modePictures is tested below.
    currentMode = mode;
    SelectModePictures();
    const bool selectable = mode->level == 2;

    TCheckBox* toUncheck[3] = {nullptr, nullptr, nullptr};
    int modeAxes = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (PellamMultiChannel* channel = channels[axis]) {
            // Channels get weighting and factor even if the mode is not selectable, while the axis
            // boxes are left alone in that case.
            channel->Weighting = mode->weightType[axis];
            channel->k = mode->kFactor[axis];
            channel->UpdateWeightingText();
            channel->ClearDisplay();
        }
        if (!selectable)
            continue;
        TCheckBox* box = ActiveBox(axis);
        if (box == nullptr)
            continue;
        // Bit 0 stands for the first axis: a mask of 5 takes the first and third, and modeAxes
        // becomes 2.
        if ((mode->axisMask & (1u << axis)) != 0) {
            ++modeAxes;
            if (!box->Checked())
                box->SetChecked(true);
        } else if (box->Checked()) {
            // Only noted here. If just the third axis is active and the mode wants just the first,
            // unchecking at once could leave no active axis for a moment, depending on the order.
            toUncheck[axis] = box;
        }
    }
    // Checked first, so that one axis stays active throughout.
    for (TCheckBox* box : toUncheck)
        if (box != nullptr)
            box->SetChecked(false);

    UnicodeString result = MultiTr(" Schwingungsgesamtwert ");
    // A way of combining axes is named only where more than one takes part; a single axis gets the
    // plain caption. The range check keeps totalKind inside the table of three.
    if (selectable && modeAxes > 1) {
        static const char* const kinds[3] = {"(Maximum)", "(Vektorsumme)", "(Verhaeltnis Z2:Z1)"};
        if (mode->totalKind >= 0 && mode->totalKind <= 2)
            Label_Result->SetCaption(result + MultiTr(kinds[mode->totalKind]));
    } else {
        Label_Result->SetCaption(result);
    }

    const bool automatic = Frame_Config_Sensors && Frame_Config_Sensors->CheckBox_SensorAutomatic &&
                           Frame_Config_Sensors->CheckBox_SensorAutomatic->Checked();
    bool sensorMissing = false;
    // Goes on after a failed assignment, so the remaining axes still get their sensors. With the
    // automatic off, nothing is assigned and sensorMissing stays false.
    if (automatic)
        for (int axis = 0; axis < 3; ++axis)
            if (AssignSensorFromBox(SensorBox(axis), mode->axisChannel[axis]) < 0)
                sensorMissing = true;
    // After the assignment above, so that the sensor details and the unit shown belong to the new
    // sensors.
    for (PellamMultiChannel* channel : channels)
        if (channel != nullptr)
            channel->UpdateSensorInfo();
    UpdateUnitLabel();

    Button_EraseMeasurement->SetVisible(false);
    // The first obstacle found decides the message, and only the last branch enables the power
    // button. A new condition for starting belongs before that branch.
    if (!selectable) {
        VrPowerButton1->SetEnabled(false);
        Label_Command->SetCaption(MultiTr("Bitte waehlen Sie erst ein Messverfahren aus."));
        Label_Measurement->SetCaption(UnicodeString());
    } else if (sensorMissing) {
        VrPowerButton1->SetEnabled(false);
        Label_Command->SetCaption(MultiTr("Fuer die gewaehlte Messung fehlen Sensoren."));
        Label_Measurement->SetCaption(mode->GetShortName());
    } else if (!ModeHasAssessment(mode)) {
        VrPowerButton1->SetEnabled(false);
        Label_Command->SetCaption(MultiTr("Die gewaehlte Messung enhaelt keine Bewertung."));
        Label_Measurement->SetCaption(UnicodeString());
    } else {
        VrPowerButton1->SetEnabled(true);
        Label_Command->Font().Color = clBlue;
        // The hint to the picture needs both a picture for the mode and automatic sensor choice;
        // otherwise the general request is shown.
        if (modePictures[1] != nullptr && automatic)
            Label_Command->SetCaption(
                MultiTr("Positionieren Sie den Sensor gemaess nebenstehender Abbildung") + "\r\n" +
                MultiTr("(Knopf \"Sensorpositionierung\" druecken)") + "\r\n" +
                MultiTr("und starten Sie dann die Messung."));
        else
            Label_Command->SetCaption(
                MultiTr("Positionieren Sie den Sensor und starten Sie dann die Messung."));
        Label_Measurement->SetCaption(mode->GetShortName());
    }
    CheckInputs();
    ResetValueDisplay();
    Panel_TotalValue->SetColor(clBtnFace);
}

// The building-vibration window evaluates only some axes; every other
// window's mode has its assessment.
bool TForm_PellamMulti::ModeHasAssessment(const MeasurementModeT* /*mode*/) const {
    return true;
}

// Searches the nodes in display order and returns the first match, or null if no entry has this
// name. The tree has to be built before.
MeasurementModeT* TForm_PellamMulti::FindModeNode(const UnicodeString& shortName) {
    for (TTreeNode* node = TreeView_Choice->Items()->GetFirstNode(); node; node = node->GetNext()) {
        MeasurementModeT* entry = EntryOfNode(node);
        if (entry == nullptr)
            continue;
        if (entry->GetShortName() == shortName)
            return entry;
        // A twin has no node of its own, so it is compared through its partner, and only for
        // standards 11 and 15. The twin itself is returned, not the partner that owns the node.
        if ((entry->standard == 11 || entry->standard == 15) && entry->twinEntry != nullptr &&
            entry->twinEntry->GetShortName() == shortName)
            return entry->twinEntry;
    }
    return nullptr;
}

MeasurementModeT* TForm_PellamMulti::FindModeNode(const UnicodeString& shortName,
                                                 const MeasurementModeT& /*stored*/) {
    // The name alone decides here; the stored mode is not looked at.
    return FindModeNode(shortName);
}

void TForm_PellamMulti::ShowModeDescription(MeasurementModeT* entry) {
    if (entry == nullptr)
        return;
    if (entry->treeNode != nullptr)
        RefreshModeNodeText(entry->treeNode);
    // The node's text is refreshed for any entry given, but the labels and the description belong
    // to the shown one. TreeClick therefore sets shownMode before it calls this.
    if (entry != shownMode)
        return;
    Label_Choice->SetCaption(entry->GetStandardText());
    UnicodeString description = entry->GetDescription();
    // The count is added only when at least one measurement is stored, with the singular for
    // exactly 1 and the plural from 2 on.
    if (!IsDin4150() && !IsVdi3834() && entry->storedCount > 0) {
        description += "\r\n\r\n" + UnicodeString(entry->storedCount) + MultiTr(" derartige ") +
                       MultiTr(entry->storedCount == 1 ? "Messung" : "Messungen") +
                       MultiTr(" im Messwertspeicher.");
    }
    if (Frame_Config_MemoChoice && Frame_Config_MemoChoice->Memo_Choice)
        Frame_Config_MemoChoice->Memo_Choice->Lines.SetText(description);
    // A running measurement takes precedence over the entry's own hint.
    Label_ChoiceCommand->SetCaption(SwitchedOn ? MultiTr("Messung laeuft.") : entry->GetHintText());
}

// The note depends on the window, not on the entry. Part 2 locks the limit box, part 3 leaves it
// free, and in other windows the instrument frame is not touched.
void TForm_PellamMulti::ShowFrequencyRangeNote(const MeasurementModeT* /*entry*/) {
    if (IsDin4150Part2())
        ShowFrequencyNote(Frame_Config_Instrument,
                          MultiTr("Die DIN 4150-2 enthaelt Angaben fuer die Beurteilung von "
                                  "Erschuetterungen im Frequenzbereich von 1 Hz bis 80 Hz, die in "
                                  "Gebaeuden auf Menschen einwirken."),
                          false);
    else if (IsDin4150Part3())
        ShowFrequencyNote(Frame_Config_Instrument,
                          MultiTr("Die DIN4150-3 sieht gewoehnlich einen Frequenzbereich bis 80 "
                                  "Hz vor. In bestimmten Faellen (Sprengungen) koennen aber auch "
                                  "hoehere Frequenzen wichtig sein."),
                          true);
}
