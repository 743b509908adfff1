// The common window around its three axes outside a running measurement:
// the set-up for the instrument type, the axis check boxes, input and gain
// boxes, the check that the chosen inputs fit together, the unit label, the
// status bars, the manual k-factors and the exposure time, and the
// instrument base's notifications, which go on to the channels.
#include "PellamMultiForm.h"

#include "Frame_Config_Sensors.h"

#include "Formathelper.h"
#include "InstrumentChannel.h"
#include "InstrumentFormParts.h"
#include "Numinputhelper.h"
#include "OutputGeneric.h"
#include "Printers.h"
#include "Sensor.h"
#include "Timehelper.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>

#include "PellamMultiChannel.h"

#include "Frame_Config_Assessment.h"
#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Report.h"
#include "ReportCatalogue.h"
#include "Frame_Config_Sensors.h"
#include "Frame_Config_SiteName.h"

namespace {

// The rate must equal one of the accepted ones exactly; there is no tolerance.
bool IsAcceptedSampleRate(int rate) {
    return std::find(std::begin(MultiAcceptedSampleRates), std::end(MultiAcceptedSampleRates),
                     rate) != std::end(MultiAcceptedSampleRates);
}

} // namespace

// ---------------------------------------------------------------- axes

TCheckBox* TForm_PellamMulti::ActiveBox(int axis) const {
    // An axis outside 0 to 2 gives null rather than reading past the array. CheckBox_ActiveClick
    // relies on this when its sender belongs to no axis.
    TCheckBox* const boxes[3] = {CheckBox_Active_X, CheckBox_Active_Y, CheckBox_Active_Z};
    return axis >= 0 && axis < 3 ? boxes[axis] : nullptr;
}

TComboBox* TForm_PellamMulti::InputBox(int axis) const {
    TComboBox* const boxes[3] = {ComboBox_Inputs_X, ComboBox_Inputs_Y, ComboBox_Inputs_Z};
    return axis >= 0 && axis < 3 ? boxes[axis] : nullptr;
}

TComboBox* TForm_PellamMulti::GainBox(int axis) const {
    TComboBox* const boxes[3] = {ComboBox_Gains_X, ComboBox_Gains_Y, ComboBox_Gains_Z};
    return axis >= 0 && axis < 3 ? boxes[axis] : nullptr;
}

bool TForm_PellamMulti::IsAxisChecked(int axis) const {
    const TCheckBox* box = ActiveBox(axis);
    return box && box->Checked();
}

// The axis is the control's tag, 0 to 2 for X, Y and Z, and -1 for another tag. A control left at
// tag 0 therefore counts as X, so a new control wired to these handlers needs its tag set.
int TForm_PellamMulti::AxisOfControl(TObject* control) {
    const std::intptr_t tag = GetTag(control);
    return tag >= 0 && tag < 3 ? static_cast<int>(tag) : -1;
}

InstrumentChannelT* TForm_PellamMulti::AxisChannel(int axis) const {
    if (axis < 0 || axis >= 3)
        return nullptr;
    return axisChannelBases[axis];
}

// Null stands for an axis out of range, a missing channel or a missing selection. Whether the axis
// is checked plays no part; callers that care have to ask IsAxisChecked as well.
VAZInput* TForm_PellamMulti::AxisInput(int axis) const {
    const InstrumentChannelT* channel = AxisChannel(axis);
    if (!channel || !channel->GetInput24())
        return nullptr;
    return channel->GetInput24()->GetCurrentInput();
}

// ---------------------------------------------------------------- set-up

int TForm_PellamMulti::ApplyTypeNumber(unsigned typeNumber) {
    return ActivateInputs(static_cast<int>(typeNumber));
}

// Sets the window up for one instrument type. The type and its mode are set first, and the
// endpoints are registered before the check box handlers below may activate inputs. Each call
// moves the logo and the notice down by another pixel, so it is meant to run once for a window.
int TForm_PellamMulti::ActivateInputs(int instrumentType) {
    TypeNumber = instrumentType;
    InitMode(instrumentType);

    // Footer: the children leave their alignment; logo and notice move down
    // one pixel.
    VrWebLabel1->SetAlign(alNone);
    Label_Copyright->SetAlign(alNone);
    Image_Brand->SetAlign(alNone);
    Image_Brand->SetTop(Image_Brand->Top() + 1);
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);

    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->RegisterEndpoint();

    // Running the handlers brings the axis count, unit label and input check into line with the
    // check boxes as they stand now.
    CheckBox_ActiveClick(CheckBox_Active_X);
    CheckBox_ActiveClick(CheckBox_Active_Y);
    CheckBox_ActiveClick(CheckBox_Active_Z);
    TreeCollapse(nullptr);
    TreeClick(nullptr);
    ChooseMeasurement();

    // The printer is chosen through the report panel; no driver-specific
    // set-up is run here.
    printer = Printer();
    if (printer)
        AddReportTemplates();
    if (printer && printer->Printers().Count() > 0) {
        printer->Title = Caption();
        // In the VCL, index -1 selects the default printer, whose name is then shown on the report
        // panel.
        printer->SetPrinterIndex(-1);
        ShowPrinterName();
    } else if (Frame_Config_Report) {
        // Nothing to print on: no report can be edited or printed.
        for (TReportTree* tree :
             {Frame_Config_Report->ReportTree1, Frame_Config_Report->ReportTree2})
            if (tree)
                tree->SetEnabled(false);
        if (Frame_Config_Report->Panel_Config_Printer)
            Frame_Config_Report->Panel_Config_Printer->SetEnabled(false);
        if (Frame_Config_Report->Label_MissingPrinter)
            Frame_Config_Report->Label_MissingPrinter->SetVisible(true);
    }
    // The instrument page knows the type now: the 1999 edition of DIN 4150-3
    // has no alternative evaluation to offer.
    if (Frame_Config_Instrument)
        Frame_Config_Instrument->HideFir2016Option();
    // This comes before the loop below, because the report trees take the finished caption as the
    // title of their print jobs.
    SetCaption();
    if (Frame_Config_Report)
        for (TReportTree* tree :
             {Frame_Config_Report->ReportTree1, Frame_Config_Report->ReportTree2})
            if (tree) {
                tree->InstrumentID = TypeNumber;
                tree->PrintJobTitle = Caption();
            }
    return 0;
}

// Compares the number of checked axes with activeAxes, the number before the click. With X and Y
// active, unchecking Y gives 1 against 2 and deactivates Y's input; checking it again gives 2
// against 1 and activates it. With equal counts only the label and the checks are refreshed, which
// is how the set-up uses this handler.
void TForm_PellamMulti::CheckBox_ActiveClick(TObject* Sender) {
    const int axis = AxisOfControl(Sender);
    TCheckBox* sender = ActiveBox(axis);
    if (!sender)
        return;
    int count = 0;
    int last = -1;
    for (int a = 0; a < 3; ++a)
        if (IsAxisChecked(a)) {
            ++count;
            last = a;
        }
    if (count == 0) {
        // One axis always stays active.
        sender->SetChecked(true);
        // The method returns before DeactivateInput, so the input of the axis that was just
        // unchecked stays active along with its box.
        lastActiveAxis = axis;
        activeAxes = 1;
        return;
    }
    InstrumentChannelT* channel = AxisChannel(axis);
    if (channel && count < activeAxes) {
        DeactivateInput(channel->GetInput24());
    } else if (channel && count > activeAxes) {
        // If the input cannot be activated the check mark is taken back, and activeAxes keeps its
        // old count, which still matches the boxes.
        if (ActivateInput(channel->GetInput24()) != 0) {
            sender->SetChecked(false);
            return;
        }
    }
    activeAxes = count;
    // The checked axis with the highest number, not the one clicked last: with X and Z checked
    // this is 2.
    lastActiveAxis = last;
    UpdateUnitLabel();
    CheckInputs();
    // A run is started anew with the changed axes. SwitchedOn is read only now because CheckInputs
    // may have ended the run over differing sample rates; it then stays off.
    if (SwitchedOn)
        SwitchOn();
}

void TForm_PellamMulti::ComboBox_InputsChange(TObject* Sender) {
    const int axis = AxisOfControl(Sender);
    if (axis < 0)
        return;
    // The state is remembered because SwitchOff clears it. The run has to end before the channel
    // changes its input, and this counts as a stop by hand, so a long enough run can be
    // transferred. If the new input does not fit, the start button is disabled and SwitchOn
    // returns at once.
    const bool wasOn = SwitchedOn;
    if (wasOn)
        SwitchOff();
    if (channels[axis])
        channels[axis]->OnInputBoxChange();
    CheckInputs();
    if (wasOn)
        SwitchOn();
}

void TForm_PellamMulti::ComboBox_GainsChange(TObject* Sender) {
    const int axis = AxisOfControl(Sender);
    if (axis < 0)
        return;
    // The gain may be changed during a run; unlike a change of input, it does not stop the
    // measurement here.
    if (channels[axis])
        channels[axis]->ChangeGain(Sender);
}

bool TForm_PellamMulti::SensorAutomatic() const {
    return Frame_Config_Sensors && Frame_Config_Sensors->CheckBox_SensorAutomatic &&
           Frame_Config_Sensors->CheckBox_SensorAutomatic->Checked();
}

// Works in three steps: find inputs used by more than one checked axis, enable and colour the
// boxes, then refuse inputs whose sample rates do not fit. It has to run after each change of
// axis, input or input list, because the status bars and HideSensorQuestion read the flags it
// leaves.
void TForm_PellamMulti::CheckInputs() {
    // Two checked axes on one input module share it.
    VAZInput* inputs[3] = {nullptr, nullptr, nullptr};
    for (int a = 0; a < 3; ++a) {
        // An unchecked axis counts as having no input, so it can neither share one nor spoil the
        // comparison of rates.
        inputs[a] = IsAxisChecked(a) ? AxisInput(a) : nullptr;
        axisInputShared[a] = false;
    }
    // Each pair is compared once. If X and Z use the same input, flags 0 and 2 are set and both
    // boxes turn yellow; Y stays as it is. Missing inputs do not count as equal.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (inputs[a] && inputs[a] == inputs[b])
                axisInputShared[a] = axisInputShared[b] = true;

    const bool automatic = SensorAutomatic();
    for (int a = 0; a < 3; ++a) {
        TGroupBox* group = nullptr;
        TGroupBox* const groups[3] = {GroupBox_Input_X, GroupBox_Input_Y, GroupBox_Input_Z};
        group = groups[a];
        TComboBox* inputBox = InputBox(a);
        TComboBox* gainBox = GainBox(a);
        TStatusBar* const sources[3] = {StatusBar_SignalSource_X, StatusBar_SignalSource_Y,
                                        StatusBar_SignalSource_Z};
        if (IsAxisChecked(a)) {
            group->SetEnabled(true);
            group->Font().Color = axisColours[a];
            // With automatic sensor assignment the input box is locked even for a checked axis,
            // while the gain can still be set.
            inputBox->SetEnabled(!automatic);
            gainBox->SetEnabled(true);
            gainBox->SetColor(clWindow);
            inputBox->SetColor(axisInputShared[a] ? clYellow : clWindow);
        } else {
            group->SetEnabled(false);
            group->Font().Color = clGrayText;
            inputBox->SetEnabled(false);
            gainBox->SetEnabled(false);
            inputBox->SetColor(clBtnFace);
            gainBox->SetColor(clBtnFace);
        }
        // The status bar is painted by StatusBar_DrawPanel from the shared flags, so it has to be
        // drawn again after they change.
        sources[a]->Invalidate();
    }

    // One accepted rate for every checked axis with an input; the rates are
    // compared, not averaged, so that 6000 with 10000 is refused too.
    int count = 0;
    // The first input found sets the rate that the others must match. Checked axes without an
    // input do not take part, so a single input passes this comparison.
    bool sameRate = true;
    int firstRate = 0;
    for (int a = 0; a < 3; ++a) {
        if (!inputs[a])
            continue;
        const int rate = static_cast<int>(inputs[a]->GetSampleRate());
        if (count == 0)
            firstRate = rate;
        else if (rate != firstRate)
            sameRate = false;
        ++count;
    }
    if (count == 0) {
        // Nothing to measure with: no start.
        VrPowerButton1->SetEnabled(false);
    } else if (!sameRate || !IsAcceptedSampleRate(firstRate)) {
        // The run is ended before the message is written, since SwitchOff may put its own text
        // into the command line and would overwrite it.
        if (SwitchedOn)
            SwitchOff();
        VrPowerButton1->SetEnabled(false);
        Label_Command->SetCaption(MultiTr("Bitte waehlen Sie nur Zondar des gleichen Typs aus."));
        Label_Command->Font().Color = clRed;
        // All three boxes turn red, the unchecked ones too. This has to follow the loop above,
        // which would colour them white, yellow or grey again.
        for (int a = 0; a < 3; ++a)
            InputBox(a)->SetColor(clRed);
        Invalidate();
    }
    HideSensorQuestion(false);
}

void TForm_PellamMulti::UpdateUnitLabel() {
    Label_Unit->SetCaption(UnicodeString());
    if (shownMode && shownMode->standard == 7)
        return;
    TLabel* const units[3] = {Label_Unit_X, Label_Unit_Y, Label_Unit_Z};
    bool found = false;
    UnicodeString unit;
    for (int a = 0; a < 3; ++a) {
        if (!IsAxisChecked(a))
            continue;
        if (!found) {
            unit = units[a]->Caption();
            found = true;
        } else if (units[a]->Caption() != unit) {
            Label_Unit->SetCaption("???");
            return;
        }
    }
    Label_Unit->SetCaption(unit);
}

// Paints one status panel: first pick the two colours, then fill, then write the text centred.
// Panels without a special case keep the plain button colour. Without a current mode nothing is
// drawn.
void TForm_PellamMulti::StatusBar_DrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel,
                                            const TRect& Rect) {
    if (!StatusBar || !Panel || !currentMode)
        return;
    const int axis = AxisOfControl(StatusBar);
    if (axis < 0)
        return;
    TCanvas& canvas = StatusBar->Canvas();
    canvas.Brush.Style = bsSolid;
    const int index = Panel->Index();
    const TColor barFont = StatusBar->Font().Color;
    // Most warning colours appear only during a run and on a checked axis, so a stopped window
    // does not go on showing old overloads.
    const bool measuring = SwitchedOn && IsAxisChecked(axis);
    InstrumentChannelT* channel = AxisChannel(axis);
    InstrumentInputT* selection = channel ? channel->GetInput24() : nullptr;
    VAZInput* input = AxisInput(axis);
    TStatusBar* const settings[3] = {StatusBar_Settings_X, StatusBar_Settings_Y,
                                     StatusBar_Settings_Z};
    TStatusBar* const sources[3] = {StatusBar_SignalSource_X, StatusBar_SignalSource_Y,
                                    StatusBar_SignalSource_Z};
    TStatusBar* const extras[3] = {StatusBar_ExtraValues_X, StatusBar_ExtraValues_Y,
                                   StatusBar_ExtraValues_Z};
    TStatusBar* const extras2[3] = {StatusBar_ExtraValues2_X, StatusBar_ExtraValues2_Y,
                                    StatusBar_ExtraValues2_Z};
    auto colours = [&](TColor back, TColor text) {
        canvas.Brush.Color = back;
        canvas.Font.Color = text;
    };
    colours(clBtnFace, barFont);
    // A shared input keeps its yellow ground here too, as in the input box, unless a fault colour
    // takes its place.
    const TColor sharedBack = axisInputShared[axis] ? clYellow : clWindow;
    if (StatusBar == settings[axis] && index == 3) {
        if (measuring && input && input->IsUnderload())
            colours(clYellow, clBlack);
        else
            colours(clWindow, clGrayText);
    } else if (StatusBar == settings[axis] && index == 4) {
        if (measuring && input && input->IsOverload())
            colours(clRed, clWhite);
        else
            colours(clWindow, clGrayText);
    } else if (StatusBar == sources[axis] && index == 0) {
        // The ground turns red when no sensor is connected, and also when the axis has no channel
        // to ask.
        if (measuring && AxisEvaluatedForStatus(axis)) {
            if (selection && selection->IsSensorConnected())
                colours(sharedBack, clBlack);
            else
                colours(clRed, clWhite);
        }
    } else if (StatusBar == sources[axis] && index == 1) {
        // The flash comes first and does not depend on a run, so it shows even while stopped and
        // hides a red validity warning for its duration.
        if (AxisFlashPhase(axis))
            colours(clYellow, barFont);
        else if (measuring && AxisEvaluatedForStatus(axis)) {
            if (GetChannelValid(axis) == 1)
                colours(sharedBack, barFont);
            else
                colours(clRed, clWhite);
        }
    } else if (StatusBar == extras[axis] || StatusBar == extras2[axis]) {
        // The second bar carries on the numbering of the first, offset by 5: panel 2 is code 2 on
        // the first bar and code 7 on the second.
        const int code = StatusBar == extras[axis] ? index : index + 5;
        if (measuring && AxisExceedsCriterion(axis, code))
            colours(clYellow, clBlack);
    }
    canvas.FillRect(Rect);
    canvas.Font.Name = StatusBar->Font().Name;
    canvas.Font.SetHeight(StatusBar->Font().Height());
    const UnicodeString& text = Panel->Text();
    // In a panel 100 wide, a text of 60 leaves 40 free and starts 20 from the left edge. A text
    // wider than the panel starts at the edge, so its beginning stays readable.
    const int free = Rect.Width() - canvas.TextWidth(text);
    const int left = free > 0 ? Rect.Left + free / 2 : Rect.Left;
    canvas.TextOut(left, Rect.Top, text);
}

bool TForm_PellamMulti::AxisEvaluatedForStatus(int /*axis*/) const {
    // The building-vibration window leaves axes out of the evaluation; it
    // answers through its own override of the status colours.
    return true;
}

// Like the method below, gives false for an axis without a channel; the axis itself is not checked
// and has to be 0 to 2.
bool TForm_PellamMulti::AxisFlashPhase(int axis) const {
    return channels[axis] && channels[axis]->FlashPhase;
}

bool TForm_PellamMulti::AxisExceedsCriterion(int axis, int code) const {
    return channels[axis] && channels[axis]->ExceedsCriterion(code);
}

// Toggles the three edits. They are filled from the channels' k on each click, so they open with
// the factors in use and not with what was typed last. The button's caption names what the next
// click does.
void TForm_PellamMulti::Button_ChangeKFactors(TObject* /*Sender*/) {
    VrNumEdit* const edits[3] = {VrNumEdit_X, VrNumEdit_Y, VrNumEdit_Z};
    for (int a = 0; a < 3; ++a)
        if (channels[a])
            edits[a]->SetValue(channels[a]->k);
    const bool show = !manualKFactorsShown;
    for (VrNumEdit* edit : edits)
        edit->SetVisible(show);
    Button_kManual->SetCaption(show ? MultiTr("Norm-k-Faktoren benutzen")
                                    : MultiTr("k-Faktoren ändern"));
    manualKFactorsShown = show;
}

// Keeps the value to go back to. One variable serves all edits, which works because only one of
// them has the focus at a time.
void TForm_PellamMulti::VrNumEdit_Enter(TObject* Sender) {
    if (auto* edit = dynamic_cast<VrNumEdit*>(Sender))
        savedEditValue = edit->Value();
}

void TForm_PellamMulti::VrNumEdit_kManualExit(TObject* Sender) {
    auto* edit = dynamic_cast<VrNumEdit*>(Sender);
    if (!edit)
        return;
    const double value = edit->Value();
    // A value outside the limits is replaced by the one held on entry rather than cut to the
    // nearest limit. The finite test comes first because comparisons with NaN are all false and
    // would let it through.
    if (!std::isfinite(value) || value < edit->MinValue() || value > edit->MaxValue())
        edit->SetValue(savedEditValue);
}

void TForm_PellamMulti::SetHealthEstimateTime(TObject* /*Sender*/) {
    // The box's text is the source. It is turned into seconds and written back to the exposure
    // edit, so both show the same time in the same form.
    healthEstimateSeconds = TimeStringToSeconds(ComboBox_HealthEstimateTime->Text());
    MaskEdit_ExposureTime->SetText(SecondsToTimeString(healthEstimateSeconds));
}

void TForm_PellamMulti::MaskEdit_ExposureTimeChange(TObject* /*Sender*/) {
    // The typed time goes through the box's text, so a choice from the list and a typed time take
    // the same path to healthEstimateSeconds.
    ComboBox_HealthEstimateTime->SetText(MaskEdit_ExposureTime->Text());
    SetHealthEstimateTime(nullptr);
}

void TForm_PellamMulti::ComboBox_ChangeMP(TObject* Sender) {
    if (auto* box = dynamic_cast<TComboBox*>(Sender))
        measuringPoint = box->ItemIndex();
}

// ---------------------------------------------------------------- lists

int TForm_PellamMulti::SetFilterOrder(std::uint8_t order) {
    FilterOrder = order;
    return 0;
}

// The base takes the new list first; only then can the selections refill their boxes. The check at
// the end is needed because an axis may have lost or changed its input.
int TForm_PellamMulti::SetInputList24(const std::vector<VAZInput*>& inputs) {
    TForm_VAZInstrument::SetInputList24(inputs);
    TStatusBar* const sources[3] = {StatusBar_SignalSource_X, StatusBar_SignalSource_Y,
                                    StatusBar_SignalSource_Z};
    for (int a = 0; a < 3; ++a) {
        InstrumentChannelT* channel = AxisChannel(a);
        if (!channel)
            continue;
        channel->GetInput24()->UpdateInputBox(InputBox(a));
        TStatusPanel* panel = sources[a]->Panels()->Items(1);
        // Only a panel that still holds its initial text is filled, so a text set there since is
        // not overwritten.
        if (panel && panel->Text() == "Input")
            panel->SetText(InputBox(a)->Text());
    }
    CheckInputs();
    return 0;
}

int TForm_PellamMulti::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    if (Destroying)
        return -105;
    TForm_VAZInstrument::SetOutputList(outputs);
    // The offered outputs are refilled after the base has taken the list, and the trees are built
    // anew from the same list.
    RefillAvailableOutputs(*this, TreeView_OutputsValue, levelOutputs, levelOutputsNode, 1, 4);
    RebuildOutputTrees(outputs);
    return 0;
}

int TForm_PellamMulti::NotifyOutputLoss(const std::vector<OutputGenericT*>& lost) {
    if (Destroying)
        return -105;
    // A 0 from the base ends the matter; only another result leads to a search of this window's
    // own lists of used outputs.
    if (TForm_VAZInstrument::NotifyOutputLoss(lost) == 0)
        return 0;
    // The base drops from the used list every reporter of the first list:
    // handing it the lost ones releases exactly the reporters no longer
    // offered, while the others stay in use.
    std::list<OutputInfo> gone;
    for (OutputGenericT* output : lost)
        if (output)
            gone.push_back(OutputInfo{output, nullptr});
    CheckUsedOutputs(gone, usedLevelOutputs);
    // The event outputs are gone through only for DIN 4150; for the other types that list is left
    // as it is.
    if (IsDin4150())
        CheckUsedOutputs(gone, usedEventOutputs);
    return 0;
}

int TForm_PellamMulti::SetSensorList(std::vector<Sensor*>* sensors) {
    // Only the pointer is kept, so the list must outlive its use here or be replaced by another
    // call. Null is allowed: the boxes then keep their entries.
    sensorList = sensors;
    FillSensorBoxes();
    return 0;
}

// ---------------------------------------------------------------- notifications

int TForm_PellamMulti::NotifyOverload(VAZInput* input) {
    // Like the notifications below, this goes to all channels without picking an axis, because two
    // axes may share one input. Each channel is handed the input and can tell from it whether it
    // is concerned.
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->CheckOverload(input);
    return 0;
}

int TForm_PellamMulti::NotifyUnderload(VAZInput* input) {
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->CheckUnderload(input);
    return 0;
}

int TForm_PellamMulti::NotifyChannelValidChange(VAZInput* input) {
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->UpdateValidity(input);
    return 0;
}

int TForm_PellamMulti::NotifyGainChange(VAZInput* input) {
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->OnGainChanged(input);
    return 0;
}

int TForm_PellamMulti::NotifyAutoRangeChange(VAZInput* input) {
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->OnAutoRangeChanged(input);
    return 0;
}

int TForm_PellamMulti::NotifyInputDescriptionChange(VAZInput* input) {
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->UpdateInputBox(input);
    return 0;
}

// The endpoint is passed to all channels in turn, X first, on the caller's thread. The result is 0
// whatever the channels do with it.
int TForm_PellamMulti::ProcessEndpointData(VAZEndpoint* endpoint) {
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->NotifyConsumers(endpoint);
    return 0;
}

int TForm_PellamMulti::ReconfigureInput(VAZInput* input) {
    // Outside a run the mode is chosen afresh, with currentMode cleared first so that
    // ChooseMeasurement does not find the old one. During a run the mode must stay, and only the
    // sensor texts and the unit follow the new configuration.
    if (!SwitchedOn) {
        currentMode = nullptr;
        ChooseMeasurement();
    }
    for (PellamMultiChannel* channel : channels)
        if (channel)
            channel->UpdateSensorText(input);
    UpdateUnitLabel();
    return 0;
}

// ---------------------------------------------------------------- small overrides

int TForm_PellamMulti::ExportData(int kind) {
    // The manager's area of command 109 gets -1; without one nothing is
    // written and the export is refused.
    if (kind != 0)
        return 0;
    // The memory must offer at least four writable bytes, aligned for a 32-bit integer, as the
    // value is stored through a cast pointer.
    if (!RemoteControlMemory)
        return -105;
    *static_cast<std::int32_t*>(RemoteControlMemory) = -1;
    return 0;
}

int TForm_PellamMulti::ExpandView() {
    Expanded = true;
    return 0;
}

int TForm_PellamMulti::CompressView() {
    Expanded = true;
    return 0;
}

// Lists the inputs of all axes, unchecked ones included. An input shared by three axes appears
// three times, so a caller that needs distinct entries has to sort them out.
int TForm_PellamMulti::GetRessources(TStringList* list) {
    if (!list)
        return -100;
    for (int a = 0; a < 3; ++a)
        if (VAZInput* input = AxisInput(a))
            list->Add(input->GetChannelID());
    return 0;
}

int TForm_PellamMulti::ApplyCompany(int brand) {
    // A start year of 0 means none is given, and 2006 is used in its place.
    int year = GetCopyrightStartYear();
    if (year == 0)
        year = 2006;
    ApplyBrandOf(*this, brand, year, Image_Brand);
    // Follows ApplyBrandOf so that the link takes the colour the notice has by then. The hover
    // colour is set to the same, so the link does not change under the mouse.
    VrWebLabel1->Font().Color = Label_Copyright->Font().Color;
    VrWebLabel1->HotFont.Color = Label_Copyright->Font().Color;
    return 0;
}

void TForm_PellamMulti::Localize() {
    // The base comes first, then this window's own texts, then the report frame and the names of
    // the report values.
    TForm_VAZInstrument::Localize();
    TranslateComponent(this, "Multi");
    if (Frame_Config_Report)
        Frame_Config_Report->Localize();
    // The report trees hold this array, so their menus follow at once.
    FillReportVariableNames(reportValues);
}

void TForm_PellamMulti::SetEngineeringText(double value, TControl* control) {
    if (control)
        control->SetText(EngineeringText(value));
}

// DoubleToEngineering writes into the string it is given. The total label, the stored results and
// the outputs share this one format, so their texts can be compared.
UnicodeString TForm_PellamMulti::EngineeringText(double value) {
    UnicodeString text;
    DoubleToEngineering(value, text);
    return text;
}

void TForm_PellamMulti::FillSensorBoxes() {
    if (!sensorList)
        return;
    // The X box takes the descriptions, Y and Z the X box's entries; each
    // keeps its choice.
    FillSensorBox(SensorBox(0), *sensorList);
    // The X box must be filled before this, or Y and Z would receive its old entries.
    CopySensorBoxItems(SensorBox(0), SensorBox(1));
    CopySensorBoxItems(SensorBox(0), SensorBox(2));
}
