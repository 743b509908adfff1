// The pages of the window and the small handlers of the choice page and the
// settings frames: page switching and tabs, the pictures, sensor assignment,
// planned duration, exposure time, integration time, printer, storage file
// pattern, print buttons, the Delete key in number edits, and the captions
// of the mode tree's nodes. Most setting handlers forget the current mode, so
// that the next start chooses it again with the new setting.
#include "PellamMultiForm.h"

#include "Frame_Config_Assessment.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_Sensors.h"
#include "FrameOutputRvl.h"
#include "MultiText.h"
#include "Pellam4150Form.h"
#include "PellamMultiChannel.h"
#include "Printers.h"
#include "Dialogs.h"
#include "Sensor.h"
#include "ReportPrinting.h"
#include "Timehelper.h"
#include "VAZInput.h"

#include <cmath>

namespace {

// These are virtual key codes as key-down and key-up events deliver them, not characters: as a
// character, 46 would be a full stop.
constexpr std::uint16_t kEnterKey = 13;
constexpr std::uint16_t kDeleteKey = 46;

// The node's untyped Data pointer holds its mode entry, which TreeView_ChoiceDeletion frees with
// the node. Nodes without an entry give null, so callers test the result.
MeasurementModeT* ModeOfNode(const TTreeNode* node) {
    return node ? static_cast<MeasurementModeT*>(node->Data()) : nullptr;
}

// Whether the mouse lies on a node's text (its row alone is not enough).
bool OnNodeText(const TTreeView* tree, int x, int y) {
    const TTreeNode* node = tree ? tree->GetNodeAt(x, y) : nullptr;
    if (node == nullptr)
        return false;
    // DisplayRect(true) covers the text alone, without indent and icon. Only x needs testing,
    // since GetNodeAt has already matched the row.
    const TRect text = node->DisplayRect(true);
    return x >= text.Left && x <= text.Right;
}

// Focus away and back, so that the control's exit and enter handling run.
void Recommit(TWinControl* away, TWinControl* control) {
    if (away)
        away->SetFocus();
    if (control)
        control->SetFocus();
}

} // namespace

// Null while the storage frame does not exist; the handlers that use it test for that.
TEdit* TForm_PellamMulti::PatternEdit() const {
    if (Frame_Config_MeasurementStorage)
        return Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File;
    return nullptr;
}

// Axis 0, 1 and 2 stand for the X, Y and Z box. Another axis or a missing frame gives null.
TComboBox* TForm_PellamMulti::SensorBox(int axis) const {
    if (Frame_Config_Sensors && axis >= 0 && axis < 3) {
        TComboBox* boxes[3] = {Frame_Config_Sensors->ComboBox_XSensor,
                               Frame_Config_Sensors->ComboBox_YSensor,
                               Frame_Config_Sensors->ComboBox_ZSensor};
        return boxes[axis];
    }
    return nullptr;
}

// The mode being measured stays: the run's result is filed under it.
void TForm_PellamMulti::ForgetCurrentMode() {
    if (!SwitchedOn)
        currentMode = nullptr;
}

// ---------------------------------------------------------------- pages

void TForm_PellamMulti::PageControl1Changing(TObject* /*Sender*/, bool& /*AllowChange*/) {
    // OnChanging comes while the old page is still active, which makes this the moment to remember
    // it for PageControl_Change.
    previousPage = PageControl1->ActivePage();
}

// A disabled page can still be clicked, so it is turned away here, after the switch: the control
// goes back to the page noted by PageControl1Changing.
void TForm_PellamMulti::PageControl_Change(TObject* /*Sender*/) {
    TTabSheet* page = PageControl1->ActivePage();
    if (page == nullptr)
        return;
    // An enabled page may stay. The measurement page chooses the measurement on entry, and the
    // storage page selects the first history entry if none is selected yet.
    if (page->Enabled()) {
        if (page == TabSheet_Measurement)
            ChooseMeasurement(0);
        else if (page == TabSheet_Storage && ComboBox_History->ItemIndex() < 0 &&
                 ComboBox_History->Items()->Count() > 0)
            ComboBox_History->SetItemIndex(0);
        return;
    }
    // Without a usable previous page, going back would lead nowhere or to the disabled page
    // itself, so the measurement page is the way out.
    if (previousPage != nullptr && previousPage != page)
        PageControl1->SetActivePage(previousPage);
    else
        PageControl1->SetActivePage(TabSheet_Measurement);
}

void TForm_PellamMulti::PageControl1DrawTab(TPageControl* Control, int TabIndex, const TRect& Rect,
                                            bool /*Active*/) {
    if (Control == nullptr)
        return;
    // The tab index counts shown tabs only.
    TTabSheet* page = Control->TabPage(TabIndex);
    if (page == nullptr)
        return;
    TCanvas& canvas = Control->Canvas();
    const UnicodeString caption = page->Caption();
    const int x = Rect.Left + (Rect.Width() - canvas.TextWidth(caption)) / 2;
    if (page->Enabled()) {
        // A disabled tab drawn before left the brush clear.
        canvas.Brush.Style = bsSolid;
        // The old caption has to be painted over before the text is drawn again, which is why the
        // brush must be solid here.
        canvas.FillRect(Rect);
        canvas.Font.Color = clMenuText;
        canvas.TextOut(x, Rect.Top + 3, caption);
        return;
    }
    // Engraved: a white shadow below right, the grey text on top.
    canvas.Font.Color = clWhite;
    canvas.TextOut(x + 1, Rect.Top + 4, caption);
    // With a solid brush the grey text would paint its background over the white shadow, and the
    // engraved look would be lost.
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clBtnShadow;
    canvas.TextOut(x, Rect.Top + 3, caption);
}

void TForm_PellamMulti::SpeedButton_Click(TObject* /*Sender*/) {
    // Both speed buttons share this handler, so the state of the total button alone decides: down
    // shows the posture picture, up the place picture. A picture whose modePictures entry is unset
    // keeps its visibility.
    const bool total = SpeedButton_Total->Down();
    if (modePictures[0] && Image_Posture)
        Image_Posture->SetVisible(total);
    if (modePictures[1] && Image_Place)
        Image_Place->SetVisible(!total);
}

// ---------------------------------------------------------------- sensors

void TForm_PellamMulti::Label_SensorQuestion2MouseUp(TObject* /*Sender*/, TMouseButton /*Button*/,
                                                     TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
    // Leads the user to the node of the mode with id 4, as if it had been clicked. The walk with
    // GetNext goes through the whole tree, child nodes included, and stops at the first match.
    TTreeNode* sensorNode = nullptr;
    for (TTreeNode* node = TreeView_Choice->Items()->GetFirstNode(); node; node = node->GetNext()) {
        const MeasurementModeT* mode = ModeOfNode(node);
        if (mode != nullptr && mode->id == 4) {
            sensorNode = node;
            break;
        }
    }
    // A node inside a collapsed branch does not count as visible. The question labels are then
    // hidden, as there is no entry on view to lead to.
    if (sensorNode != nullptr && sensorNode->IsVisible()) {
        TreeView_Choice->SetFocus();
        TreeView_Choice->SetSelected(sensorNode);
        RefreshModeNodeText(sensorNode);
        // The last mouse press may have landed beside a node's text and left clicks blocked. This
        // click is made by code, so the block is lifted first.
        treeClicksBlocked = false;
        TreeClick(TreeView_Choice);
    } else {
        Label_SensorQuestion1->SetVisible(false);
        Label_SensorQuestion2->SetVisible(false);
    }
    PageControl1->SetActivePage(TabSheet_Choice);
}

// The panel with the sensor settings follows the check box; the choices in its boxes are not
// touched.
void TForm_PellamMulti::CheckBox_SensorAutomaticClick(TObject* /*Sender*/) {
    ForgetCurrentMode();
    TFrame_Config_Sensors* frame = Frame_Config_Sensors;
    if (frame && frame->Panel_Config_Sensors1 && frame->CheckBox_SensorAutomatic)
        frame->Panel_Config_Sensors1->SetVisible(frame->CheckBox_SensorAutomatic->Checked());
}

void TForm_PellamMulti::ComboBox_SensorChange(TObject* /*Sender*/) {
    ForgetCurrentMode();
    if (TFrame_Config_Sensors* frame = Frame_Config_Sensors) {
        TComboBox* boxes[3] = {frame->ComboBox_XSensor, frame->ComboBox_YSensor,
                               frame->ComboBox_ZSensor};
        // All three boxes are marked afresh, because changing one can also end a duplicate shown
        // in another.
        MarkDuplicateChoices(boxes, 3);
    }
}

// Colours the boxes that share a choice. Indexes 2, 2 and 0 give yellow, yellow and normal. The
// comparison goes by index, so it holds only while the boxes list the same items in the same
// order.
void TForm_PellamMulti::MarkDuplicateChoices(TComboBox* const* boxes, int count) {
    for (int i = 0; i < count; ++i) {
        if (boxes[i] == nullptr)
            continue;
        const int chosen = boxes[i]->ItemIndex();
        bool twice = false;
        // An index of -1 skips the search, so several boxes without a choice are not marked as
        // duplicates.
        for (int j = 0; j < count && chosen >= 0 && !twice; ++j)
            twice = j != i && boxes[j] != nullptr && boxes[j]->ItemIndex() == chosen;
        boxes[i]->SetColor(twice ? clYellow : clWindow);
        boxes[i]->Invalidate();
    }
}

// Refills the box from the sensors present and then selects the former text again, if it is still
// offered.
void TForm_PellamMulti::FillSensorBox(TComboBox* box, const std::vector<Sensor*>& sensors) {
    if (box == nullptr)
        return;
    // The text must be read before Clear. A box without items counts as having no choice, so a
    // leftover text is not carried over.
    const UnicodeString kept = box->Items()->Count() > 0 ? box->Text() : UnicodeString();
    box->Items()->Clear();
    for (Sensor* sensor : sensors) {
        if (sensor == nullptr)
            continue;
        // Sensors without a description are left out, so a box index is no index into sensors: of
        // "A", "" and "B", the last lands at 1, not 2. That is why sensors are looked up by text
        // further on.
        const UnicodeString description = sensor->GetDescription();
        if (!description.IsEmpty())
            box->Items()->Add(description);
    }
    SelectItemByText(box, kept);
}

// Gives the target the same list in the same order, and keeps the target's own choice where the
// new list contains it.
void TForm_PellamMulti::CopySensorBoxItems(TComboBox* source, TComboBox* target) {
    if (source == nullptr || target == nullptr)
        return;
    const UnicodeString kept = target->Text();
    target->Items()->Assign(*source->Items());
    SelectItemByText(target, kept);
}

// Selects the entry with this text. If it is missing, IndexOf gives -1, which clears the
// selection, and the shown text is emptied so that no vanished sensor stays on view.
void SelectItemByText(TComboBox* box, const UnicodeString& text) {
    if (box == nullptr)
        return;
    const int index = box->Items()->IndexOf(text);
    box->SetItemIndex(index);
    box->SetText(index >= 0 ? box->Items()->Strings(index) : UnicodeString());
    box->Invalidate();
}

// Turns the box's choice into a sensor text. A missing box or no selection becomes the empty text,
// which SetSensorOfAxis treats as an axis without a sensor.
int TForm_PellamMulti::AssignSensorFromBox(TComboBox* box, int axis) {
    if (box == nullptr)
        return SetSensorOfAxis(axis, UnicodeString());
    const int index = box->ItemIndex();
    const UnicodeString text = index >= 0 && index < box->Items()->Count()
                                   ? box->Items()->Strings(index)
                                   : UnicodeString();
    return SetSensorOfAxis(axis, text);
}

// Puts the axis on the input that carries the sensor. Returns 1 if the input was changed, 0 if it
// was already selected, 2 if no input was set but the axis is not active, and -1 for an invalid
// axis or an active one left without its sensor.
int TForm_PellamMulti::SetSensorOfAxis(int axis, const UnicodeString& sensorText) {
    if (axis < 0 || axis > 2 || channels[axis] == nullptr)
        return -1;
    PellamMultiChannel* channel = channels[axis];
    // Stored before the search, so the wish is kept even when no input carries the sensor at
    // present.
    channel->ExpectedSensor = sensorText;
    if (!sensorText.IsEmpty()) {
        // The position in Inputs24 is also used as item index of ComboBox_Inputs and as argument
        // of ChangeInput, so these must keep the same order. The first input with a matching
        // description wins.
        for (std::size_t i = 0; i < Inputs24.size(); ++i) {
            VAZInput* input = Inputs24[i];
            if (input == nullptr || input->GetSensorDescr() != sensorText)
                continue;
            TComboBox* box = channel->ComboBox_Inputs;
            if (box == nullptr)
                break;
            // The input is already selected, so neither the input nor the box is touched again.
            if (box->ItemIndex() == static_cast<int>(i))
                return 0;
            box->SetItemIndex(static_cast<int>(i));
            if (InstrumentInputT* selection = channel->GetInput24())
                selection->ChangeInput(static_cast<int>(i));
            channel->UpdateInputBox(input);
            box->Invalidate();
            return 1;
        }
    }
    // An axis that is switched off may lack its sensor without harm to a running measurement.
    if (!channel->CheckBox_Active || !channel->CheckBox_Active->Checked())
        return 2;
    if (SwitchedOn) {
        // The axis measured lost its sensor: the run ends without storing.
        finishedByDuration = true;
        SwitchOff();
    }
    return -1;
}

// ---------------------------------------------------------------- duration and times

void TForm_PellamMulti::Button_ISOClick(TObject* /*Sender*/) {
    // selectedMode is read here without a null test; TreeView_ChoiceDeletion keeps to this by
    // putting fallbackMode in place of a freed entry.
    MaskEdit_Duration->SetText(SecondsToTimeString(selectedMode->duration));
}

void TForm_PellamMulti::MaskEdit_DurationChange(TObject* /*Sender*/) {
    ForgetCurrentMode();
    // The text goes to seconds and back, which brings whatever was typed into the one form that
    // SecondsToTimeString writes.
    const int seconds = TimeStringToSeconds(MaskEdit_Duration->Text());
    const UnicodeString normalised = SecondsToTimeString(seconds);
    // The rewrite runs this handler again only when the text changes.
    if (normalised != MaskEdit_Duration->Text())
        MaskEdit_Duration->SetText(normalised);
    // The text is read again because it may just have been rewritten. The button that restores the
    // mode's duration is enabled only when there is a difference to undo.
    Button_ISO->SetEnabled(TimeStringToSeconds(MaskEdit_Duration->Text()) !=
                           selectedMode->duration);
}

// An unlimited duration locks the time edit. Releasing the button unlocks it, except in the VDI
// 3834 window, where the edit is left as it is.
void TForm_PellamMulti::SpeedButton_InfDurationClick(TObject* /*Sender*/) {
    ForgetCurrentMode();
    if (SpeedButton_InfDuration->Down())
        MaskEdit_Duration->SetEnabled(false);
    else if (!IsVdi3834())
        MaskEdit_Duration->SetEnabled(true);
}

// Keeps the text found on entry as the fallback for MaskEdit_Exit. Both time edits share this one
// field, which works because only one control has the focus at a time.
void TForm_PellamMulti::MaskEdit_Enter(TObject* Sender) {
    if (auto* edit = dynamic_cast<TMaskEdit*>(Sender))
        savedMaskText = edit->Text();
}

void TForm_PellamMulti::MaskEdit_Exit(TObject* Sender) {
    auto* edit = dynamic_cast<TMaskEdit*>(Sender);
    if (edit == nullptr)
        return;
    try {
        // ValidateEdit throws when the text does not satisfy the mask. The catch puts the entry
        // text back, so the user is not held in the field by an error.
        edit->ValidateEdit();
    } catch (const EDBEditError&) {
        edit->SetText(savedMaskText);
    }
}

void TForm_PellamMulti::MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key,
                                         TShiftState /*Shift*/) {
    if (Key != kEnterKey)
        return;
    // The text is checked before the focus moves, so that an incomplete time has already been
    // replaced when the exit and enter handling runs. Entering again then saves the accepted text
    // as the new fallback.
    MaskEdit_Exit(Sender);
    Recommit(PageControl1, dynamic_cast<TWinControl*>(Sender));
}

void TForm_PellamMulti::VrNumEdit_IntegrationTimeConstantChange(TObject* /*Sender*/) {
    ForgetCurrentMode();
    const double standard = selectedMode->timeConstant;
    const double value = VrNumEdit_IntegrationTimeConstant->Value();
    // The tolerance is relative, as a value that went through an edit need not match to the last
    // digit. With a standard of 1, the value 1.000005 counts as equal and disables the button,
    // while 1.001 enables it.
    Button_ISO2->SetEnabled(!(std::fabs(value - standard) < 0.00001 * standard));
}

void TForm_PellamMulti::Button_ISO2Click(TObject* /*Sender*/) {
    VrNumEdit_IntegrationTimeConstant->SetValue(selectedMode->timeConstant);
}

void TForm_PellamMulti::CheckBox_ConfigAssessmentClick(TObject* /*Sender*/) {
    ForgetCurrentMode();
    if (Frame_Config_Assessment == nullptr ||
        Frame_Config_Assessment->CheckBox_ConfigAssessment == nullptr)
        return;
    // Only the visibility of the exposure controls follows the check box, so values entered
    // earlier come back when it is ticked again.
    const bool shown = Frame_Config_Assessment->CheckBox_ConfigAssessment->Checked();
    Label_HealthEstimateTime->SetVisible(shown);
    ComboBox_HealthEstimateTime->SetVisible(shown);
    MaskEdit_ExposureTime->SetVisible(shown);
    Label12->SetVisible(shown);
}

// ---------------------------------------------------------------- printer

void TForm_PellamMulti::Button_PrinterSettingsClick(TObject* /*Sender*/) {
    // Stays null without the report frame; the printer can be chosen all the same.
    TLabel* label = nullptr;
    if (Frame_Config_Report)
        label = Frame_Config_Report->Label_Printer;
    ChooseReportPrinter(PrinterSetupDialog1, printer, label);
}

// The dialog is left to the user: no key press is synthesised into it.
void TForm_PellamMulti::PrinterSetupDialog1Show(TObject* /*Sender*/) {}

// ---------------------------------------------------------------- storage frame

void TForm_PellamMulti::VrStrEdit_Autosave_FileEnter(TObject* /*Sender*/) {
    // Remembered so that VrStrEdit_Autosave_FileExit can tell a real change from a mere visit to
    // the field.
    if (TEdit* edit = PatternEdit())
        savedPatternText = edit->Text();
}

void TForm_PellamMulti::VrStrEdit_Autosave_FileExit(TObject* /*Sender*/) {
    TEdit* edit = PatternEdit();
    if (edit == nullptr || edit->Text() == savedPatternText)
        return;
    // A new pattern starts a new storage; the old folder is remembered only
    // when it already holds results.
    if (storageHadResults) {
        // Clearing the flag makes a second change count as one without results. The first change
        // after a run keeps the old folder; another one before new results arrive empties
        // previousStorageFolder again.
        storageHadResults = false;
        previousStorageFolder = storageFolder;
    } else {
        previousStorageFolder = UnicodeString();
    }
}

void TForm_PellamMulti::VrStrEdit_Autosave_FileKeyUp(TObject* Sender, std::uint16_t& Key,
                                                     TShiftState /*Shift*/) {
    if (Key != kEnterKey)
        return;
    // Enter leaves a line break in the edit; a file name must not keep it.
    if (auto* edit = dynamic_cast<TEdit*>(Sender)) {
        UnicodeString text = edit->Text();
        // Pos counts from 1 and gives 0 when nothing is found. In "a\r\nb" it gives 2, and
        // deleting two characters leaves "ab". The search starts over each time, because a removal
        // can join a new pair, as in "\r\r\n\n".
        for (int at = text.Pos("\r\n"); at > 0; at = text.Pos("\r\n"))
            text.Delete(at, 2);
        // Written back only if something was removed, since setting the text needlessly would
        // disturb the cursor.
        if (text != edit->Text())
            edit->SetText(text);
    }
    // The focus round trip lets the new pattern take effect on Enter, without the user having to
    // leave the field.
    Recommit(PageControl1, dynamic_cast<TWinControl*>(Sender));
}

// Typing alone has no effect; the pattern is judged as a whole in VrStrEdit_Autosave_FileExit.
void TForm_PellamMulti::VrStrEdit_Autosave_FileChange(TObject* /*Sender*/) {}

// The two DIN 4150 constants belong to the building-vibration window, which
// takes every change of them; the other windows keep no such constants.
void TForm_PellamMulti::VrNumEdit_TimeConstant_4150Change(TObject* /*Sender*/) {
    auto* din4150 = dynamic_cast<TForm_Pellam4150*>(this);
    if (din4150 && Frame_Config_MeasurementStorage)
        din4150->time_constant =
            Frame_Config_MeasurementStorage->VrNumEdit_TimeConstant_4150->Value();
}

void TForm_PellamMulti::VrNumEdit_IntervalConstantChange(TObject* /*Sender*/) {
    auto* din4150 = dynamic_cast<TForm_Pellam4150*>(this);
    if (din4150 && Frame_Config_MeasurementStorage)
        din4150->interval_constant =
            Frame_Config_MeasurementStorage->VrNumEdit_IntervalConstant->Value();
}

void TForm_PellamMulti::Memo_Comment_StorageKeyUp(TObject* /*Sender*/, std::uint16_t& /*Key*/,
                                                  TShiftState /*Shift*/) {
    // Any released key enables saving, cursor keys included; the text itself is not compared.
    BitBtn_Save->SetEnabled(true);
}

void TForm_PellamMulti::Button_PrintClick(TObject* /*Sender*/) {
    PrintEvaluationReport();
}

// Finds the result behind the selected grid row, or the first result if no result row is selected.
// The pointer still belongs to measurementStorage and is valid only while the entry stays there.
// Null means that there is nothing to show.
const ResultT* TForm_PellamMulti::SelectedStorageResult() const {
    // The whole-body grid's summary row stands before the first result.
    const int offset = storageSummaryRow ? 1 : 0;
    // Without a positive Tag the grid's row is not used, and row 0 leads to the first result.
    const int row = StringGrid_Storage->Tag > 0 ? StringGrid_Storage->Row() : 0;
    if (row > offset) {
        // Row 0 is the heading. With a summary row, row 2 is result 0 and row 3 result 1; without
        // one, row 1 is result 0. The test above keeps the difference from going negative before
        // it becomes unsigned.
        const auto index = static_cast<std::size_t>(row - offset - 1);
        return index < measurementStorage.size() ? measurementStorage[index].get() : nullptr;
    }
    return measurementStorage.empty() ? nullptr : measurementStorage.front().get();
}

void TForm_PellamMulti::PrintStorageReport() {
    const ResultT* result = SelectedStorageResult();
    if (!result)
        return;
    // The report members are shared state, so node, numbers and result list are reset here;
    // otherwise values of an earlier report could remain beside the new result.
    reportResult = result;
    reportNode = nullptr;
    reportNumbers[0] = reportNumbers[1] = 0;
    reportResults.clear();
    // With no report tree to choose, or without the report frame, nothing is printed, though the
    // report members have been set.
    if (ComboBox_ReportTree1 && ComboBox_ReportTree1->Items()->Count() > 0 && Frame_Config_Report &&
        Frame_Config_Report->ReportTree1)
        PrintReportTree(Frame_Config_Report->ReportTree1, printer);
}

void TForm_PellamMulti::VrNumEdit_KeyUp_with_Delete(TObject* Sender, std::uint16_t& Key,
                                                    TShiftState /*Shift*/) {
    auto* edit = dynamic_cast<VrNumEdit*>(Sender);
    // The focus round trip runs for any key. The saved value is put back after it, so that for
    // Delete it is the last value written here.
    Recommit(PageControl1, edit);
    if (edit != nullptr && Key == kDeleteKey)
        edit->SetValue(savedEditValue);
}

void TForm_PellamMulti::ComboBox1Change(TObject* /*Sender*/) {}

void TForm_PellamMulti::Button1Click(TObject* /*Sender*/) {}

// ---------------------------------------------------------------- mode tree

void TForm_PellamMulti::RefreshModeNodeText(TTreeNode* node) {
    MeasurementModeT* mode = ModeOfNode(node);
    if (mode == nullptr)
        return;
    UnicodeString suffix;
    // In the DIN 4150 part 2 and 3 windows the count is left out. Elsewhere a place "A" with three
    // stored results that is being measured reads "A (3) (laufende Messung)".
    if (mode->storedCount != 0 && !IsDin4150Part2() && !IsDin4150Part3())
        suffix = " (" + UnicodeString(mode->storedCount) + ")";
    if (SwitchedOn && mode == currentMode)
        suffix += MultiTr(" (laufende Messung)");
    mode->captionSuffix = suffix;
    // The caption is built from placeText and not from the node's present text, so repeated calls
    // do not pile up suffixes.
    node->SetText(mode->placeText + suffix);
}

// Frees the mode entry together with its node. A twin is freed here too, but only if its treeNode
// is this very node; otherwise it is left alone.
void TForm_PellamMulti::TreeView_ChoiceDeletion(TObject* /*Sender*/, TTreeNode* Node) {
    MeasurementModeT* mode = ModeOfNode(Node);
    if (mode == nullptr)
        return;
    // The node is detached first, so that ModeOfNode gives null if the node is still drawn or
    // visited during the deletion.
    Node->SetData(nullptr);
    // A twin entry has no node of its own: its partner's node owns it.
    MeasurementModeT* twin =
        mode->twinEntry != nullptr && mode->twinEntry->treeNode == Node ? mode->twinEntry : nullptr;
    // Nothing may keep pointing at the freed entries.
    auto freed = [mode, twin](const MeasurementModeT* held) {
        // The null test matters because twin is often null: without it, a pointer that is already
        // null would match the missing twin.
        return held != nullptr && (held == mode || held == twin);
    };
    if (freed(currentMode))
        currentMode = nullptr;
    if (freed(shownMode))
        shownMode = nullptr;
    // Unlike the other two, this pointer may not become null, since the duration and time constant
    // handlers read through it unchecked.
    if (freed(selectedMode))
        selectedMode = &fallbackMode;
    delete twin;
    delete mode;
}

void TForm_PellamMulti::TreeView_ChoiceMouseDown(TObject* /*Sender*/, TMouseButton /*Button*/,
                                                 TShiftState /*Shift*/, int X, int Y) {
    // A click event carries no position, so the mouse press before it records whether the text was
    // hit.
    treeClicksBlocked = !OnNodeText(TreeView_Choice, X, Y);
}

void TForm_PellamMulti::TreeView_ChoiceAdvancedCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                                              TCustomDrawState /*State*/,
                                                              bool& /*DefaultDraw*/) {
    if (Sender == nullptr)
        return;
    TFontStyles style;
    // Bold marks the mode held in selectedMode, which need not be the tree's own selected node.
    if (Node != nullptr && Node->Data() != nullptr && ModeOfNode(Node) == selectedMode)
        style << fsBold;
    // Set for normal nodes as well, because the canvas would otherwise go on with the bold font of
    // the node drawn before.
    Sender->Canvas().Font.Style = style;
}

// ---------------------------------------------------------------- binding

void TForm_PellamMulti::BindTreeHandlers() {
    // Wraps a method of this form as a click event. The wrapper keeps the bare this pointer, so
    // the form has to outlive the controls it is bound to.
    auto click = [this](void (TForm_PellamMulti::*handler)(TObject*)) {
        return TNotifyEvent([this, handler](TObject* s) { (this->*handler)(s); });
    };
    auto keys = [this](void (TForm_PellamMulti::*handler)(TObject*, std::uint16_t&, TShiftState)) {
        return TKeyEvent([this, handler](TObject* s, std::uint16_t& key, TShiftState shift) {
            (this->*handler)(s, key, shift);
        });
    };

    // ---- mode tree and its buttons ----
    TreeView_Choice->ReadOnly = true;
    TreeView_Choice->OnClick = click(&TForm_PellamMulti::TreeClick);
    TreeView_Choice->OnDblClick = click(&TForm_PellamMulti::TreeDblClick);
    TreeView_Choice->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                          int y) { TreeView_ChoiceMouseDown(s, b, sh, x, y); };
    // The tree does not know the type behind Data, so without this binding the mode entries would
    // stay allocated when their nodes go.
    TreeView_Choice->OnDeletion = [this](TObject* s, TTreeNode* node) {
        TreeView_ChoiceDeletion(s, node);
    };
    TreeView_Choice->OnCustomDrawItem = [this](TTreeView* s, TTreeNode* node,
                                               TCustomDrawState state, bool& draw) {
        TreeView_ChoiceAdvancedCustomDrawItem(s, node, state, draw);
    };
    Button_TreeExpand->OnClick = click(&TForm_PellamMulti::TreeExpand);
    Button_TreeCollaps->OnClick = click(&TForm_PellamMulti::TreeCollapse);
    Button_Clone->OnClick = click(&TForm_PellamMulti::Button_CloneClick);

    // ---- pages ----
    PageControl1->OwnerDraw = true;
    // The two events work as a pair: the first notes the page being left, the second may return to
    // it.
    PageControl1->OnChanging = [this](TObject* s, bool& allow) { PageControl1Changing(s, allow); };
    PageControl1->OnChange = click(&TForm_PellamMulti::PageControl_Change);
    // Drawing tabs by hand takes effect only with OwnerDraw set, as above.
    PageControl1->OnDrawTab = [this](TPageControl* c, int tab, const TRect& r, bool active) {
        PageControl1DrawTab(c, tab, r, active);
    };

    // ---- choice page ----
    SpeedButton_Total->OnClick = click(&TForm_PellamMulti::SpeedButton_Click);
    SpeedButton_Detail->OnClick = click(&TForm_PellamMulti::SpeedButton_Click);
    Label_SensorQuestion2->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                              int y) {
        Label_SensorQuestion2MouseUp(s, b, sh, x, y);
    };
    MaskEdit_Duration->OnChange = click(&TForm_PellamMulti::MaskEdit_DurationChange);
    // Both time edits share the check on exit and on Enter; the change handler above is for the
    // duration alone, as it compares with the mode's duration.
    for (TMaskEdit* edit : {MaskEdit_Duration, MaskEdit_ExposureTime}) {
        edit->OnEnter = click(&TForm_PellamMulti::MaskEdit_Enter);
        edit->OnExit = click(&TForm_PellamMulti::MaskEdit_Exit);
        edit->OnKeyDown = keys(&TForm_PellamMulti::MaskEdit_KeyDown);
    }
    Button_ISO->OnClick = click(&TForm_PellamMulti::Button_ISOClick);
    Button_ISO2->OnClick = click(&TForm_PellamMulti::Button_ISO2Click);
    VrNumEdit_IntegrationTimeConstant->OnChange =
        click(&TForm_PellamMulti::VrNumEdit_IntegrationTimeConstantChange);
    SpeedButton_InfDuration->OnClick = click(&TForm_PellamMulti::SpeedButton_InfDurationClick);
    for (VrNumEdit* edit : {VrNumEdit_IntegrationTimeConstant, VrNumEdit_DelayStart})
        edit->OnKeyUp = keys(&TForm_PellamMulti::VrNumEdit_KeyUp_with_Delete);

    // ---- storage and evaluation pages ----
    if (Memo_Comment_Storage)
        Memo_Comment_Storage->OnKeyUp = keys(&TForm_PellamMulti::Memo_Comment_StorageKeyUp);
    // These buttons may be missing in a window, so each is tested before it is bound.
    for (TBitBtn* print : {BitBtn_Print_Storage, BitBtn_Print_Evaluation})
        if (print)
            print->OnClick = click(&TForm_PellamMulti::Button_PrintClick);

    // ---- printer ----
    if (PrinterSetupDialog1 == nullptr)
        PrinterSetupDialog1 = new TPrinterSetupDialog(this);

    // ---- reporters ----
    TreeView_OutputsValue->Tag = 3;
    TreeView_OutputsValue->ReadOnly = true;
    // The menu is built once; the null test keeps a second call from adding another one. The form
    // owns it and frees it.
    if (PopupMenu_Tree == nullptr) {
        PopupMenu_Tree = new TPopupMenu(this);
        PopupMenu_Tree->SetName("PopupMenu_Tree");
        const char* const names[3] = {"MenuItem_Use", "MenuItem_Release", "MenuItem_Props"};
        const char* const captions[3] = {"Verwenden", "Freigeben", "Eigenschaften"};
        void (TForm_PellamMulti::*const handlers[3])(TObject*) = {
            &TForm_PellamMulti::MenuItem_UseClick, &TForm_PellamMulti::MenuItem_ReleaseClick,
            &TForm_PellamMulti::MenuItem_PropsClick};
        // The four arrays run in parallel, so a new entry needs its name, caption, handler and
        // member at the same position, and the 3 in the loop must grow with them. The member
        // addresses let the loop fill the fields that the context menu code uses.
        TMenuItem** items[3] = {&MenuItem_Use, &MenuItem_Release, &MenuItem_Props};
        for (int i = 0; i < 3; ++i) {
            // The menu is the owner of its items, so they are freed with it and need no delete of
            // their own.
            auto* item = new TMenuItem(PopupMenu_Tree);
            item->SetName(names[i]);
            item->SetCaption(MultiTr(captions[i]));
            item->OnClick = click(handlers[i]);
            PopupMenu_Tree->Items()->Add(item);
            *items[i] = item;
        }
    }
    OutputTree::BindHandlers(TreeView_OutputsValue, this);
}
