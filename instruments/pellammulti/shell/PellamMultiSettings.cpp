// The settings of the common window as key=value lines: written after the
// base's lines, read back in two stages (0: the input the manager assigned,
// 1: the stored settings). Stored settings are outside input: an index the
// control does not have, or a number outside an edit's limits or not finite,
// keeps what the control shows.
#include "PellamMultiForm.h"

#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_Sensors.h"
#include "Frame_Config_SiteName.h"

#include "InstrumentChannel.h"
#include "Inihelper.h"
#include "OutputGeneric.h"
#include "Printers.h"
#include "Timehelper.h"
#include "VAZInput.h"

#include <cmath>

#include "PellamMultiChannel.h"

#include "Frame_Config_Assessment.h"
#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_Sensors.h"
#include "Frame_Config_SiteName.h"

namespace {

// The cap on stored output entries, as the analyzers keep it.
constexpr int kMaxStoredOutputs = 1000;

UnicodeString FlagText(bool on) {
    return on ? "1" : "0";
}

UnicodeString NumberText(int value) {
    return IntToStr(value);
}

// A stored number into the edit only when it is finite and within its limits.
void ReadEdit(ConfigIOT& config, const UnicodeString& key, VrNumEdit* edit) {
    // The edit's own value is the default, so a missing key changes nothing. For limits of 0 to
    // 60, a stored 75 or an infinite value is dropped rather than cut to 60.
    const double value = config.Read(key, edit->Value());
    if (std::isfinite(value) && value >= edit->MinValue() && value <= edit->MaxValue())
        edit->SetValue(value);
}

// A stored item index only when the box has that item.
bool ReadIndex(ConfigIOT& config, const UnicodeString& key, TComboBox* box) {
    // A stored -1, written when nothing was selected, is refused as well, so the present selection
    // stays. The result tells whether the index was taken.
    const int index = config.Read(key, box->ItemIndex());
    if (index < 0 || index >= box->Items()->Count())
        return false;
    box->SetItemIndex(index);
    return true;
}

// Writing and reading build the keys "Input 0" to "Input 2", and those for gain and active, from
// these digits. Changing them would leave settings already stored unread.
const char* const kAxisDigits[3] = {"0", "1", "2"};

// The instrument frame's keys and the raw-data level of the storage frame,
// which follow the storage file's name.
void WriteInstrumentAndRawDataKeys(TStringList* list, const TFrame_Config_Instrument* instrument,
                                   const TFrame_Config_MeasurementStorage* storage) {
    // A frame that does not exist writes none of its keys, so reading falls back to the defaults
    // in place at that time.
    if (instrument) {
        list->Add("FrequencyLimit=" + NumberText(instrument->ComboBox_LimitFrequency->ItemIndex()));
        list->Add("AlternativeHP=" + FlagText(instrument->CheckBox_HP->Checked()));
        list->Add("FrequencyHP=" + FloatToStr(instrument->VrNumEdit_HP->Value()));
        // Written as a number, as the frame reads it.
        list->Add("FIR2016=" + FloatToStr(instrument->CheckBox_FIR2016->Checked() ? 1.0 : 0.0));
    }
    if (storage && storage->ComboBox_AnalyseData)
        list->Add("RawDataSavingLevel=" + NumberText(storage->ComboBox_AnalyseData->ItemIndex()));
}

void WriteReportKeys(TStringList* list, TFrame_Config_Report* report) {
    if (!report)
        return;
    for (TReportTree* tree : {report->ReportTree1, report->ReportTree2})
        if (tree)
            tree->GetReportConfig(list);
}

} // namespace

// Returns -100 without a list, else 0. The lines are only appended; clearing the list is up to the
// caller.
int TForm_PellamMulti::GetConfiguration(TStringList* list) {
    if (!list)
        return -100;
    TForm_VAZInstrument::GetConfiguration(list);

    list->Add("Tab=" + NumberText(PageControl1->ActivePageIndex()));
    // On the measurement page the mode in use is stored, on the other pages the one selected in
    // the tree. Without a mode -1 is written, for which FindModeNodeById finds no node when read
    // back.
    const MeasurementModeT* mode =
        PageControl1->ActivePage() == TabSheet_Measurement ? currentMode : selectedMode;
    list->Add("MeasurementType=" + NumberText(mode ? mode->id : -1));
    WriteSensorFrameKeys(list);
    list->Add("Duration=" + MaskEdit_Duration->Text());
    list->Add("DurationInfinite=" + FlagText(SpeedButton_InfDuration->Down()));
    list->Add("StartDelay=" + FloatToStr(VrNumEdit_DelayStart->Value()));
    WriteSiteFrameKeys(list);
    list->Add("TRMS_TimeConstant=" + FloatToStr(VrNumEdit_IntegrationTimeConstant->Value()));
    list->Add("ExtrapolationTimeIndex=" + NumberText(ComboBox_HealthEstimateTime->ItemIndex()));
    // The time is stored as seconds and not as the edit's text; reading turns it back with
    // SecondsToTimeString.
    list->Add("ExtrapolationTime=" +
              FloatToStr(static_cast<double>(TimeStringToSeconds(MaskEdit_ExposureTime->Text()))));
    list->Add("ShowDetailSketch=" + FlagText(SpeedButton_Detail->Down()));
    WriteStorageFrameKeys(list);
    WriteInstrumentAndRawDataKeys(list, Frame_Config_Instrument, Frame_Config_MeasurementStorage);
    for (int a = 0; a < 3; ++a) {
        VAZInput* input = AxisInput(a);
        // An axis without an input writes an empty ID, which SetConfiguration passes over, leaving
        // that box as it is.
        list->Add(UnicodeString("Input ") + kAxisDigits[a] + "=" +
                  (input ? input->GetChannelID() : UnicodeString()));
        list->Add(UnicodeString("Gain ") + kAxisDigits[a] + "=" +
                  NumberText(GainBox(a)->ItemIndex()));
        list->Add(UnicodeString("Active ") + kAxisDigits[a] + "=" + FlagText(IsAxisChecked(a)));
    }
    WriteReportKeys(list, Frame_Config_Report);
    if (printer && printer->Printers().Count() > 0)
        list->Add("Printer=" + NumberText(printer->PrinterIndex()));
    WriteUsedOutputs(list, usedLevelOutputs);
    // Written only when set; reading takes 0 for a missing key, so its absence switches the
    // precision off.
    if (calibrationPrecision)
        list->Add("CalibrationPrecision=1");
    WriteModeSettings(list);
    return 0;
}

// Stage 0 takes over just the assigned input and shows the window; stage 1 restores the rest and
// may start a run at its end. Other stages reach only the base. Within stage 1 the order counts:
// inputs and gains come before the mode, and the start comes last.
void TForm_PellamMulti::SetConfiguration(ConfigIOT* config, unsigned stage) {
    if (!config)
        return;
    TForm_VAZInstrument::SetConfiguration(config, stage);
    if (stage == 0) {
        ReadAssignedInput(*config);
        return;
    }
    if (stage != 1)
        return;

    for (int a = 0; a < 3; ++a) {
        const UnicodeString digit = kAxisDigits[a];
        InstrumentChannelT* channel = AxisChannel(a);
        const UnicodeString id = config->Read("Input " + digit, UnicodeString());
        if (channel && !id.IsEmpty()) {
            // The ID is looked up, not a stored position, so a setting survives a changed order of
            // inputs. The index must also exist in the box, or the axis keeps its present input.
            const int index = channel->GetInput24()->IndexOfInputID(id);
            if (index >= 0 && index < InputBox(a)->Items()->Count()) {
                InputBox(a)->SetItemIndex(index);
                // The handler is called by hand so that the channel takes over the new input and
                // the inputs are checked against each other.
                ComboBox_InputsChange(InputBox(a));
            }
        }
        TComboBox* gains = GainBox(a);
        int gain = config->Read("Gain " + digit, gains->ItemIndex());
        // Gain 4 (automatic ranging) is the fourth entry of the box.
        if (gain == 4)
            gain = 3;
        if (gain >= 0 && gain < gains->Items()->Count()) {
            gains->SetItemIndex(gain);
            ComboBox_GainsChange(gains);
        }
        ActiveBox(a)->SetChecked(config->Read("Active " + digit, IsAxisChecked(a)));
    }
    InitializeCompany();

    // An unknown or missing mode finds no node, and the selection in the tree is left alone.
    const int modeId = config->Read("MeasurementType", -1);
    if (TTreeNode* node = FindModeNodeById(modeId)) {
        TreeView_Choice->SetSelected(node);
        RefreshModeNodeText(node);
        TreeClick(TreeView_Choice);
    }

    ReadSensorFrameKeys(*config);
    // The text is checked first because SwitchOn later turns the edit's content into the run's
    // duration.
    const UnicodeString duration = config->Read("Duration", MaskEdit_Duration->Text());
    if (IsDurationText(duration))
        MaskEdit_Duration->SetText(duration);
    SpeedButton_InfDuration->SetDown(
        config->Read("DurationInfinite", SpeedButton_InfDuration->Down()));
    SpeedButton_InfDurationClick(SpeedButton_InfDuration);
    ReadEdit(*config, "StartDelay", VrNumEdit_DelayStart);
    ReadSiteFrameKeys(*config);
    ReadEdit(*config, "TRMS_TimeConstant", VrNumEdit_IntegrationTimeConstant);
    ReadIndex(*config, "ExtrapolationTimeIndex", ComboBox_HealthEstimateTime);
    const int exposure = config->Read(
        "ExtrapolationTime", static_cast<int>(TimeStringToSeconds(MaskEdit_ExposureTime->Text())));
    // The upper limit is 100 hours, 360000 seconds. The largest value taken is 359999, shown as
    // 99:59:59, the most that two-digit hours can hold.
    if (exposure >= 0 && exposure < 100 * 3600)
        MaskEdit_ExposureTime->SetText(SecondsToTimeString(exposure));
    if (Frame_Config_Instrument)
        Frame_Config_Instrument->SetConfiguration(*config);
    if (Frame_Config_MeasurementStorage)
        Frame_Config_MeasurementStorage->SetConfiguration(*config);
    SpeedButton_Detail->SetDown(config->Read("ShowDetailSketch", SpeedButton_Detail->Down()));

    // If the stored marks leave no axis active, this call checks X again, since one axis has to
    // stay active.
    CheckBox_ActiveClick(CheckBox_Active_X);
    // Takes the mode selected above into use. It has to follow the inputs, the axes and the
    // frames' settings.
    ChooseMeasurement();

    const int tab = config->Read("Tab", -1);
    // A page that is hidden in this window is refused like one that does not exist, so the present
    // page stays open.
    if (tab >= 0 && tab < PageControl1->PageCount() && PageControl1->Pages(tab)->TabVisible())
        PageControl1->SetActivePageIndex(tab);

    if (Frame_Config_Report)
        Frame_Config_Report->SetConfiguration(*config);

    if (printer && printer->Printers().Count() > 0) {
        const int index = config->Read("Printer", printer->PrinterIndex());
        // The stored index is only a position in the printer list; one beyond the present list is
        // dropped and the printer chosen so far stays.
        if (index >= 0 && index < printer->Printers().Count()) {
            printer->SetPrinterIndex(index);
            ShowPrinterName();
        }
    }

    // A stored output is matched by full name or by ID; one of the two is enough, so a renamed
    // output is still found by its ID. An entry that matches none of the offered outputs is
    // dropped.
    for (const StoredOutputT& stored : ReadStoredOutputs(*config, kMaxStoredOutputs))
        for (const OutputInfo& offered : levelOutputs) {
            OutputGenericT* output = offered.Output;
            if (output->GetFullName() != stored.name && output->GetID() != stored.id)
                continue;
            // An output may be in use already, or be matched by two stored entries. Without this
            // check it would be added twice and written twice at each refresh.
            bool used = false;
            for (const OutputInfo& info : usedLevelOutputs)
                used = used || info.Output == output;
            if (!used)
                UseLevelOutput(output);
        }

    calibrationPrecision = config->Read("CalibrationPrecision", 0) != 0;
    UpdatePeriodicSave();
    ReadModeSettings(config, stage);
    Show();

    // Last of all, because a run started earlier would use settings not yet read. If the input
    // check has disabled the start button, the stored state is not restored.
    if (config->Read("SwitchedOn", 0) != 0 && VrPowerButton1->Enabled())
        SwitchOn();
}

// Only the key "Input 0" is read, and its position in the X channel's list is used for all three
// boxes. A box with fewer entries is passed over. Checked axes then share one input, which
// CheckInputs marks yellow.
void TForm_PellamMulti::ReadAssignedInput(ConfigIOT& config) {
    InstrumentChannelT* channel = AxisChannel(0);
    const UnicodeString id = config.Read("Input 0", UnicodeString());
    if (!channel || id.IsEmpty())
        return;
    const int index = channel->GetInput24()->IndexOfInputID(id);
    if (index < 0)
        return;
    // All three axes start on the assigned input.
    for (int a = 0; a < 3; ++a) {
        if (index >= InputBox(a)->Items()->Count())
            continue;
        InputBox(a)->SetItemIndex(index);
        ComboBox_InputsChange(InputBox(a));
    }
    InitializeCompany();
    Show();
}

// Returns the first node whose entry has this ID, or null. A negative ID, the default for a
// missing key, is turned away at once, and nodes without an entry are skipped.
TTreeNode* TForm_PellamMulti::FindModeNodeById(int modeId) const {
    if (modeId < 0)
        return nullptr;
    // Walked node to node: by index each step would walk the tree again.
    for (TTreeNode* node = TreeView_Choice->Items()->GetFirstNode(); node; node = node->GetNext()) {
        const auto* entry = static_cast<const MeasurementModeT*>(node->Data());
        if (entry && entry->id == modeId)
            return node;
    }
    return nullptr;
}

// The length is tested first, so the fixed positions read below exist. "01:30:00" passes and
// "1:30:00" fails with seven characters. Minutes and seconds are not limited to 59: "00:75:00"
// passes too.
bool TForm_PellamMulti::IsDurationText(const UnicodeString& text) {
    // "hh:mm:ss" with two digits each; the edit's mask takes nothing else.
    const std::string s = text.ToUtf8();
    if (s.size() != 8 || s[2] != ':' || s[5] != ':')
        return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9')
            return false;
    return true;
}

// ---- the settings frames' keys ----
// The frames hold the controls; the keys are this window's.

void TForm_PellamMulti::WriteSensorFrameKeys(TStringList* list) {
    TFrame_Config_Sensors* frame = Frame_Config_Sensors;
    if (!frame)
        return;
    list->Add("SensorAutomatic=" + FlagText(frame->CheckBox_SensorAutomatic->Checked()));
    list->Add("Sensor X=" + frame->ComboBox_XSensor->Text());
    list->Add("Sensor Y=" + frame->ComboBox_YSensor->Text());
    list->Add("Sensor Z=" + frame->ComboBox_ZSensor->Text());
}

void TForm_PellamMulti::WriteSiteFrameKeys(TStringList* list) {
    TFrame_Config_SiteName* frame = Frame_Config_SiteName;
    if (!frame)
        return;
    list->Add("SiteName=" + frame->Edit_SiteName->Text());
    list->Add("TestPointName=" + frame->Edit_TestPointName->Text());
    list->Add("TestPointNr=" + frame->Edit_TestPointNr->Text());
    list->Add("TestPointID=" + frame->Edit_TestPointID->Text());
}

void TForm_PellamMulti::WriteStorageFrameKeys(TStringList* list) {
    if (Frame_Config_MeasurementStorage && Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File)
        list->Add("Protocol_File=" +
                  Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->Text());
}

void TForm_PellamMulti::ReadSensorFrameKeys(ConfigIOT& config) {
    // Without the frame the keys are ignored. Reading is left to the frame itself, although the
    // keys are written by this window.
    if (Frame_Config_Sensors)
        Frame_Config_Sensors->SetConfiguration(config);
}

void TForm_PellamMulti::ReadSiteFrameKeys(ConfigIOT& config) {
    if (Frame_Config_SiteName)
        Frame_Config_SiteName->SetConfiguration(config);
}

// The index is checked against the present list, as it may be -1 or the list may be empty; the
// label then keeps its text.
void TForm_PellamMulti::ShowPrinterName() {
    if (Frame_Config_Report && Frame_Config_Report->Label_Printer && printer &&
        printer->PrinterIndex() >= 0 && printer->PrinterIndex() < printer->Printers().Count())
        Frame_Config_Report->Label_Printer->SetCaption(
            printer->Printers().Strings(printer->PrinterIndex()));
}
