// The window's settings as key=value lines of the workspace: written in one
// fixed order, read back in the order in which the settings depend on one
// another (speed source and channels before the speed range, the range
// before the visible axis, the axis before the cursors).
//
// Several controls belong to other parts of the window and may be added
// later; a control that is not there is skipped on writing and reading.
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"
#include "FennicSpeedFrameSignal.h"

#include "Inihelper.h"
#include "VAZInput.h"
#include "InstrumentFormSize.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

UnicodeString Flag(bool on) {
    return on ? "1" : "0";
}

UnicodeString Indexed(const char* key, int index) {
    return UnicodeString(key) + " " + IntToStr(index);
}

template <class C> C* Named(TComponent* owner, const char* name) {
    return dynamic_cast<C*>(owner->FindComponent(name));
}

bool Ticked(TComponent* owner, const char* name) {
    const auto* box = Named<TCheckBox>(owner, name);
    return box != nullptr && box->Checked();
}

int ItemOf(TComponent* owner, const char* name, int fallback) {
    const auto* box = Named<TComboBox>(owner, name);
    return box != nullptr ? box->ItemIndex() : fallback;
}

// A check box set from its key; the box's click handler runs when the state
// changes, unless quiet.
void ReadBox(ConfigIOT& config, TComponent* owner, const char* name, const char* key,
             bool quiet = false) {
    auto* box = Named<TCheckBox>(owner, name);
    if (box == nullptr)
        return;
    const bool on = config.Read(key, box->Checked());
    if (!quiet) {
        box->SetChecked(on);
        return;
    }
    TNotifyEvent handler = box->OnClick;
    box->OnClick = nullptr;
    box->SetChecked(on);
    box->OnClick = handler;
}

// An item index from its key; an index outside the list leaves the choice.
// The list's change handler runs when the choice changed.
void ReadItem(ConfigIOT& config, TComponent* owner, const char* name, const char* key) {
    auto* box = Named<TComboBox>(owner, name);
    if (box == nullptr)
        return;
    const int index = config.Read(key, box->ItemIndex());
    if (index < 0 || index >= box->Items()->Count() || index == box->ItemIndex())
        return;
    box->SetItemIndex(index);
    if (box->OnChange)
        box->OnChange(box);
}

} // namespace

int TForm_FennicSpeed::GetConfiguration(TStringList* list) {
    if (list == nullptr)
        return 0;
    TForm_VAZInstrument::GetConfiguration(list);
    list->Add("Tab=" + IntToStr(PageControl_Settings->ActivePageIndex()));
    list->Add("NumChannels=" + IntToStr(NumChannels));
    if (VAZInput* digital = Channels[0]->GetInput1()->GetCurrentInput())
        list->Add("DInput 0=" + digital->GetChannelID());
    list->Add("SpeedSourceNom=" + VrNumEdit_SpeedNom->Text());
    list->Add("SpeedSourceDenom=" + VrNumEdit_SpeedDenom->Text());
    for (int i = 0; i < std::clamp(NumChannels, 1, 4); ++i)
        Channels[static_cast<std::size_t>(i)]->GetConfiguration(list, i);
    list->Add("Method=" + IntToStr(Method));
    list->Add("FreqResolution=" + IntToStr(ComboBox_DeltaFMin->ItemIndex()));
    list->Add("MinFreq=" + VrNumEdit_RotFmin->Text());
    list->Add("MaxFreq=" + VrNumEdit_RotFmax->Text());
    list->Add("Precision=" + IntToStr(TrackBar_NumRev->Position()));
    list->Add("SpeedAveraging=" + Flag(Ticked(this, "CheckBox_SpeedAveraging")));
    list->Add("SpeedMonitoring=" + Flag(CheckBox_IgnoreSpeedArtefacts->Checked()));
    list->Add("MaxSpeedChange=" + VrNumEdit_MaxSpeedChange->Text());
    list->Add("YGrid=" + Flag(Ticked(this, "CheckBox_YGridFine")));
    list->Add("YDiff=" + IntToStr(ComboBox_YDiff->ItemIndex()));
    list->Add("YAutoScale=" + Flag(Ticked(this, "CheckBox_YLockAutoscale")));
    list->Add("YZoomMode=" + IntToStr(YZoomMode));
    list->Add("fUnit=" + FloatToStr(static_cast<double>(ItemOf(this, "ComboBox_fUnit", UnitIndex))));
    list->Add("fGrid=" + Flag(Ticked(this, "CheckBox_fGridFine")));
    list->Add("fDiff=" + IntToStr(ComboBox_fDiff->ItemIndex()));
    list->Add("fMin=" + FloatToStr(FreqAxis->Minimum()));
    list->Add("fMax=" + FloatToStr(FreqAxis->Maximum()));
    list->Add("fAutoScale=" + Flag(Ticked(this, "CheckBox_fLockAutoscale")));
    const auto* timeChart = Named<TCheckBox>(this, "CheckBox_TimeChart");
    list->Add("ShowTimeChart=" + Flag(timeChart ? timeChart->Checked() : Chart_Time->Visible()));
    const auto* certainty = Named<TCheckBox>(this, "CheckBox_ShowRev");
    list->Add("ShowRev=" + Flag(certainty == nullptr || certainty->Checked()));
    list->Add("PhaseChartSize=" + IntToStr(ComboBox_PhaseSize->ItemIndex()));
    list->Add("FAxisTransformation=" + IntToStr(FAxisTransformation));
    const std::array<TCursorTool*, 2> cursors = {ChartTool_Cursor1, ChartTool_Cursor2};
    for (int k = 0; k < 2; ++k) {
        list->Add(Indexed("CursorOn", k) + "=" + Flag(cursors[k]->Active()));
        list->Add(Indexed("Cursor_f", k) + "=" + FloatToStr(cursors[k]->XValue()));
    }
    const auto* autoOpen = Named<TCheckBox>(this, "CheckBox_ShowCursorTab");
    list->Add("TabAutoOpen=" + Flag(autoOpen == nullptr || autoOpen->Checked()));
    list->Add("DataDestination=" + Flag(RadioButton_ToFile->Checked()));
    list->Add("Filename=" + VrStrEdit_File->Text());
    list->Add("DataFormat=" + IntToStr(DataFormat()));
    list->Add("StorageMethod=" + IntToStr(StorageMethod));
    list->Add("StorageClock=" + MaskEdit_StorageClock->Text());
    ReportTree1->GetReportConfig(list);
    return 0;
}

void TForm_FennicSpeed::SetConfiguration(ConfigIOT* config, unsigned kind) {
    if (config == nullptr)
        return;
    TForm_VAZInstrument::SetConfiguration(config, kind);
    ReadStoredClientSize(*this, *config);
    switch (kind) {
    case 0:
        ReadInputLines(*config);
        break;
    case 1:
        ReadStoredSettings(*config);
        break;
    case 2:
        if (config->Read("SwitchedOn", false))
            SwitchOn();
        break;
    default:
        break;
    }
    ArrangeChartMargins();
}

// The manager's input lines of a new window.
void TForm_FennicSpeed::ReadInputLines(ConfigIOT& config) {
    FennicSpeedChannel& first = *Channels[0];
    const UnicodeString input = config.Read("Input 0", "");
    const int index = input.IsEmpty() ? -1 : first.GetInput24()->IndexOfInputID(input);
    if (index >= 0 && first.Frame != nullptr &&
        index < first.Frame->ComboBox_Inputs->Items()->Count()) {
        first.Frame->ComboBox_Inputs->SetItemIndex(index);
        first.Frame->InputChanged(true);
        NotifyFrequencyRange();
    }
    const UnicodeString digital = config.Read("DInput 0", "");
    const int dIndex = digital.IsEmpty() ? -1 : first.GetInput1()->IndexOfInputID(digital);
    if (dIndex >= 0 && dIndex < ComboBox_Trigger->Items()->Count()) {
        ComboBox_Trigger->SetItemIndex(dIndex);
        ComboBox_TriggerChange(nullptr);
    }
    InitializeCompany();
    Show();
    UpdatePixelStep();
    RedrawCurves();
    Chart1Resize(Chart1);
}

// Stored settings, in the order in which they depend on one another.
void TForm_FennicSpeed::ReadStoredSettings(ConfigIOT& config) {
    FennicSpeedChannel& first = *Channels[0];

    // Speed source: the stored one, else the first.
    if (ComboBox_Trigger->Items()->Count() > 0) {
        const int dIndex = first.GetInput1()->IndexOfInputID(config.Read("DInput 0", ""));
        ComboBox_Trigger->SetItemIndex(
            dIndex >= 0 && dIndex < ComboBox_Trigger->Items()->Count() ? dIndex : 0);
        ComboBox_TriggerChange(nullptr);
    }
    VrNumEdit_SpeedNom->SetText(config.Read("SpeedSourceNom", VrNumEdit_SpeedNom->Text()));
    VrNumEdit_SpeedDenom->SetText(config.Read("SpeedSourceDenom", VrNumEdit_SpeedDenom->Text()));
    if (VrNumEdit_SpeedDenom->Value() > 0.0)
        SpeedFactor = VrNumEdit_SpeedNom->Value() / VrNumEdit_SpeedDenom->Value();

    const int channels = std::clamp(config.Read("NumChannels", 1), 1, 4);
    while (NumChannels < channels) {
        const int before = NumChannels;
        Button_AddChannelClick(nullptr);
        if (NumChannels == before)
            break; // no input for the next channel
    }
    for (int i = 0; i < std::clamp(NumChannels, 1, 4); ++i)
        Channels[static_cast<std::size_t>(i)]->SetConfiguration(&config);

    ReadItem(config, this, "ComboBox_fUnit", "fUnit");
    ReadItem(config, this, "ComboBox_DeltaFMin", "FreqResolution");

    const double low = config.Read("MinFreq", VrNumEdit_RotFmin->Value());
    const double high = config.Read("MaxFreq", VrNumEdit_RotFmax->Value());
    if (SpeedRangeInput->ChangeLoHi(low, high) == 1) {
        SpeedRangeInput->FillValues();
        MinSpeedHz = VrNumEdit_RotFmin->Value() * UnitScale;
        MaxSpeedHz = VrNumEdit_RotFmax->Value() * UnitScale;
        UpdateRampSuggestion();
        ApplySpeedRange();
    }

    const int method = config.Read("Method", Method);
    if (method >= 0 && method <= 4) {
        ComboBox_Mode->SetItemIndexOf(method);
        ComboBox_ModeChange(nullptr);
    }
    TrackBar_NumRev->SetPosition(config.Read("Precision", TrackBar_NumRev->Position()));
    ReadBox(config, this, "CheckBox_SpeedAveraging", "SpeedAveraging", true);
    ReadBox(config, this, "CheckBox_IgnoreSpeedArtefacts", "SpeedMonitoring");
    VrNumEdit_MaxSpeedChange->SetText(
        config.Read("MaxSpeedChange", VrNumEdit_MaxSpeedChange->Text()));

    ReadBox(config, this, "CheckBox_YGridFine", "YGrid");
    ReadBox(config, this, "CheckBox_fGridFine", "fGrid");
    ReadItem(config, this, "ComboBox_YDiff", "YDiff");
    ReadItem(config, this, "ComboBox_fDiff", "fDiff");
    YZoomMode = config.Read("YZoomMode", YZoomMode);
    ReadBox(config, this, "CheckBox_YLockAutoscale", "YAutoScale");
    ReadBox(config, this, "CheckBox_fLockAutoscale", "fAutoScale");

    const double fMin = config.Read("fMin", VrNumEdit_RotFmin->Value());
    const double fMax = config.Read("fMax", VrNumEdit_RotFmax->Value());
    if (std::isfinite(fMin) && std::isfinite(fMax) && fMax > fMin)
        FreqAxisNavigator->auto_scale(fMin, fMax);

    ReadBox(config, this, "CheckBox_TimeChart", "ShowTimeChart");
    ReadItem(config, this, "ComboBox_PhaseSize", "PhaseChartSize");
    ReadBox(config, this, "CheckBox_ShowRev", "ShowRev");
    FAxisTransformation = config.Read("FAxisTransformation", FAxisTransformation) != 0 ? 1 : 0;
    const char* transformation =
        FAxisTransformation != 0 ? "SpeedButton_fSpeed" : "SpeedButton_fOriginal";
    if (auto* button = Named<TSpeedButton>(this, transformation))
        button->Click();
    ReadBox(config, this, "CheckBox_ShowCursorTab", "TabAutoOpen", true);

    ApplyingSettings = true;
    const std::array<TCursorTool*, 2> cursors = {ChartTool_Cursor1, ChartTool_Cursor2};
    for (int k = 0; k < 2; ++k) {
        TCursorTool* cursor = cursors[static_cast<std::size_t>(k)];
        const bool on = config.Read(Indexed("CursorOn", k), cursor->Active());
        const double x = config.Read(Indexed("Cursor_f", k), cursor->XValue());
        ApplyStoredCursor(k, on, x);
    }
    ApplyingSettings = false;

    const bool toFile = config.Read("DataDestination", RadioButton_ToFile->Checked());
    (toFile ? RadioButton_ToFile : RadioButton_ToClipboard)->SetChecked(true);
    RadioButton_DestinationClick(nullptr);
    VrStrEdit_File->SetText(config.Read("Filename", VrStrEdit_File->Text()));
    const std::array<TRadioButton*, 4> formats = {RadioButton_Bitmap, RadioButton_PNG,
                                                  RadioButton_Metafile, RadioButton_Text};
    const int format = config.Read("DataFormat", 0);
    // Choosing a format runs its handler, which fits the file name's extension.
    if (format >= 0 && format < 4)
        formats[static_cast<std::size_t>(format)]->SetChecked(true);
    MaskEdit_StorageClock->SetText(config.Read("StorageClock", MaskEdit_StorageClock->Text()));
    MaskEdit_StorageClockChange(nullptr);
    const int storage = config.Read("StorageMethod", StorageMethod);
    if (storage >= 0 && storage < ComboBox_StorageMethod->Items()->Count()) {
        ComboBox_StorageMethod->SetItemIndex(storage);
        ComboBox_StorageMethodChange(nullptr);
    }

    ReportTree1->SetReportConfig(config);

    const int tab = config.Read("Tab", PageControl_Settings->ActivePageIndex());
    if (tab >= 0 && tab < PageControl_Settings->PageCount() &&
        PageControl_Settings->Pages(tab)->TabVisible())
        PageControl_Settings->SetActivePageIndex(tab);

    InitializeCompany();
    Show();
}

void TForm_FennicSpeed::ApplyStoredCursor(int index, bool active, double position) {
    const std::string n = std::to_string(index + 1);
    TCursorTool* cursor = index == 0 ? ChartTool_Cursor1 : ChartTool_Cursor2;
    if (auto* box = Named<TCheckBox>(this, ("CheckBox_Cursor" + n + "_Active").c_str()))
        box->SetChecked(active);
    else
        cursor->SetActive(active);
    if (!std::isfinite(position))
        return;
    cursor->SetXValue(position);
    if (cursor->OnChange)
        cursor->OnChange(cursor, 0, 0, position, cursor->YValue(), cursor->Series, -1);
}
