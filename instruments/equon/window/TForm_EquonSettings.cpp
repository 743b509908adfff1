// The window's instrument settings (commands 200 and 101), the balancing
// block it shares with rotor data sets and history files, and the export of
// the planes' aim values (command 406).
#include "TForm_Equon.h"

#include "BalancerValues.h"

#include "Assessment.h"
#include "CategoryPanels.h"
#include "Classes.h"
#include "ComCtrls.h"
#include "Formhelper.h"
#include "Heartbeat.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "ReportTree.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TFrame_SignalSource.h"
#include "TFrame_Target.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Files from before the key suffixes changed hold no balancing block the
// window can read.
constexpr int FirstBalancingBlockVersion = 108;

UnicodeString Flag(bool value) {
    return value ? "1" : "0";
}

// The display-unit row of each balancing aim (quality, unbalance, mass,
// displacement, velocity, acceleration).
constexpr int AngleRow = 4;

// The gain keys keep the suffix of the older settings.
UnicodeString GainSuffix(int plane) {
    return "_Ch" + IntToStr(plane);
}

// A setting area's collapsed state under its key.
struct CollapsedKeyT {
    const char* key;
    TCategoryPanel* panel;
};

// The areas of the settings page, in the order of their keys.
std::array<CollapsedKeyT, 10> SetupAreaKeys(const TForm_Equon& w) {
    return {{{"Collapsed_Rotorlist", w.CategoryPanel_Rotorlist},
             {"Collapsed_RotorInput", w.CategoryPanel_Rotor},
             {"Collapsed_AimInput", w.CategoryPanel_Aim},
             {"Collapsed_MeasInput", w.CategoryPanel_MeasurementSetup},
             {"Collapsed_SpeedInput", w.CategoryPanel_SpeedSettings},
             {"Collapsed_WorkflowInput", w.CategoryPanel_Workflow},
             {"Collapsed_PolarInput", w.CategoryPanel_PolarSetup},
             {"Collapsed_MassChangeInput", w.CategoryPanel_MassChange},
             {"Collapsed_UnitInput", w.CategoryPanel_Units},
             {"Collapsed_MiscInput", w.CategoryPanel_Misc}}};
}

// The areas of the tolerance group.
std::array<CollapsedKeyT, 3> ToleranceAreaKeys(const TForm_Equon& w) {
    return {{{"Collapsed_ToleranceInput", w.CategoryPanel_Tolerance},
             {"Collapsed_AssessmentInput", w.CategoryPanel_Assessment},
             {"Collapsed_TargetInput", w.CategoryPanel_Target}}};
}

template <std::size_t N>
void WriteCollapsed(TStringList* lines, const std::array<CollapsedKeyT, N>& keys) {
    for (const CollapsedKeyT& k : keys)
        if (k.panel)
            lines->Add(UnicodeString(k.key) + "=" + Flag(k.panel->Collapsed()));
}

// A missing key keeps the area as it is.
template <std::size_t N>
void ReadCollapsed(ConfigIOT* config, const std::array<CollapsedKeyT, N>& keys) {
    for (const CollapsedKeyT& k : keys)
        if (k.panel)
            k.panel->SetCollapsed(config->Read(k.key, k.panel->Collapsed()));
}

// "Immer nur einen Eingabebereich öffnen", found by its name.
TCheckBox* SingleAreaBox(const TForm_Equon& w) {
    return dynamic_cast<TCheckBox*>(w.FindComponent("CheckBox_SingleCatPanel"));
}

} // namespace

void TForm_Equon::WriteBalancingSettings(TStringList* lines) {
    if (!lines)
        return;
    MainParams.WriteConfig(lines, UnicodeString(), UnicodeString());
    Frame_Unit.WriteUnits(lines);
    lines->Add("BalanceMethod=" + IntToStr(BalanceMethod));
    if (Frame_Target)
        Frame_Target->GetConfiguration(lines);
    for (int i = 0; i < GetVibChannelCount(); ++i)
        if (EquonChannel* channel = ChannelOfPlane(Frame_RunManager->ActivePlane(i)))
            channel->WriteConfig(lines);
}

void TForm_Equon::ReadBalancingSettings(ConfigIOT* config, int version) {
    if (!config)
        return;
    // Files of the first versions knew only soft supports.
    if (version == 1 || version == 100)
        MainParams.SupportFlexibility = 1;
    MainParams.ReadConfig(config, UnicodeString(), UnicodeString());
    ++unitRefreshHeld_;
    MainParams.ShowInControls();
    Frame_Unit.ReadUnits(config);
    if (--unitRefreshHeld_ == 0 && unitRefreshPending_)
        RefreshUnits();
    CheckBox_OperationSpeedKnown->SetChecked(
        config->Read("OperationSpeedKnown", CheckBox_OperationSpeedKnown->Checked()));
    BalanceMethod = config->Read("BalanceMethod", BalanceMethod != 0) ? 1 : 0;
    // Unchecking a radio button checks none of its siblings.
    (BalanceMethod == 1 ? RadioButton_TwoPlanes : RadioButton_OnePlane)->SetChecked(true);
    // The plane count is settled before the planes' keys are read.
    BalanceMethodChange(nullptr);
    if (Frame_Target)
        Frame_Target->SetConfiguration(config);
    for (int i = 0; i < GetVibChannelCount(); ++i)
        if (EquonChannel* channel = ChannelOfPlane(Frame_RunManager->ActivePlane(i)))
            channel->ReadConfig(config, version);
}

int TForm_Equon::GetConfiguration(TStringList* lines) {
    if (!lines)
        return -100;
    TForm_VAZInstrument::GetConfiguration(lines);
    WriteBalancingSettings(lines);
    lines->Add("SetupFinished=" + Flag(SetupFinished));
    lines->Add("Height=" + IntToStr(Height()));
    WriteCollapsed(lines, SetupAreaKeys(*this));
    if (const TCheckBox* single = SingleAreaBox(*this))
        lines->Add("SingleCatPanelExpanded=" + Flag(single->Checked()));
    if (Frame_Assessment)
        Frame_Assessment->GetConfiguration(lines);
    WriteCollapsed(lines, ToleranceAreaKeys(*this));
    if (ReportTree1)
        ReportTree1->GetReportConfig(lines);
    for (int i = 0; i < GetVibChannelCount(); ++i) {
        const int plane = Frame_RunManager->ActivePlane(i);
        if (TFrame_SignalSource* source = SignalSourceOfPlane(plane))
            source->WriteKeys(lines, GainSuffix(plane));
    }
    // The trigger input, which the saved settings name when read; without it
    // a workspace would come back on the first trigger input.
    lines->Add("DInput 0=" + (TriggerInput ? TriggerInput->GetActiveChannelID() : UnicodeString()));
    return 0;
}

void TForm_Equon::SetConfiguration(ConfigIOT* config, unsigned kind) {
    if (!config || kind > 1)
        return;
    if (kind == 0) {
        // The manager's assignment: inputs it names that the lists do not
        // hold change nothing.
        const int input = Channels[0]->GetInput24()->IndexOfInputID(config->Read("Input 0", ""));
        if (input >= 0 && Frame_SignalSource_1) {
            TComboBox* box = Frame_SignalSource_1->ComboBox_Inputs;
            box->SetItemIndex(input);
            Frame_SignalSource_1->ComboBox_InputsChange(box);
        }
        const int trigger = TriggerInput->IndexOfInputID(config->Read("DInput 0", ""));
        if (trigger >= 0) {
            ComboBox_Trigger->SetItemIndex(trigger);
            ComboBox_TriggerChange(nullptr);
        }
    } else {
        TForm_VAZInstrument::SetConfiguration(config, kind);
        const int version = GetConfigVersion(config);
        const int trigger = TriggerInput->IndexOfInputID(config->Read("DInput 0", ""));
        ComboBox_Trigger->SetItemIndex(trigger >= 0 ? trigger : 0);
        ComboBox_TriggerChange(nullptr);
        if (version >= FirstBalancingBlockVersion) {
            ReadBalancingSettings(config, version);
            // The page is read but not written: a workspace may name it.
            if (auto* pages = dynamic_cast<TPageControl*>(FindComponent("PageControl_Main"))) {
                const int page = config->Read("MainTab", pages->ActivePageIndex());
                if (page >= 0 && page < pages->PageCount())
                    pages->SetActivePageIndex(page);
            }
            // The whole window's height; cut to the desktop as every
            // stored window size is.
            const int height = config->Read("Height", Height());
            SetStoredClientSize(this, 0, height > 0 ? height - (Height() - ClientHeight()) : 0);
            ReadCollapsed(config, SetupAreaKeys(*this));
            if (TCheckBox* single = SingleAreaBox(*this))
                single->SetChecked(config->Read("SingleCatPanelExpanded", single->Checked()));
            if (Frame_Assessment)
                Frame_Assessment->SetConfiguration(config);
            ReadCollapsed(config, ToleranceAreaKeys(*this));
        }
        if (ReportTree1)
            ReportTree1->SetReportConfig(*config);
        for (int i = 0; i < GetVibChannelCount(); ++i) {
            const int plane = Frame_RunManager->ActivePlane(i);
            if (TFrame_SignalSource* source = SignalSourceOfPlane(plane))
                source->ReadKeys(config, GainSuffix(plane));
        }
        SetupFinished = config->Read("SetupFinished", SetupFinished);
        ApplyEditFinished();
        if (MainParams.SwitchPanels && SetupFinished)
            ShowMeasurementPage();
    }
    InitializeCompany();
    Show();
    if (config->Read("SwitchedOn", 0) != 0)
        SwitchOn();
}

TFrame_SignalSource* TForm_Equon::SignalSourceOfPlane(int plane) const {
    return plane == 0 ? Frame_SignalSource_1 : plane == 1 ? Frame_SignalSource_2 : nullptr;
}

int TForm_Equon::ExportData(int kind) {
    if (kind != 0)
        return 0;
    // Without an area from the manager there is nowhere to write.
    if (RemoteControlMemory == nullptr)
        return -105;
    const int planes = GetVibChannelCount();
    const std::int32_t head[4] = {5, 2, planes, 2};
    auto* area = static_cast<char*>(RemoteControlMemory);
    std::memcpy(area, head, sizeof head);
    std::size_t offset = sizeof head;
    const bool haveAims = Frame_RunManager->GetCurrentRunPhase() >= 2;
    const BalanceRunT* run = haveAims ? Frame_RunManager->FindCurrentBalanceRun() : nullptr;
    const int aim =
        MainParams.BalanceAim >= 0 && MainParams.BalanceAim <= 5 ? MainParams.BalanceAim : 1;
    for (int i = 0; i < planes; ++i) {
        double values[2] = {0.0, 0.0};
        if (run != nullptr) {
            double magnitude = 0.0;
            double angle = 0.0;
            run->GetCurrentAimPolar(Frame_RunManager->ActivePlane(i), magnitude, angle);
            values[0] = Frame_Unit.ToDisplayUnit(AimUnitRow(aim), magnitude);
            values[1] = Frame_Unit.ToDisplayUnit(AngleRow, angle);
        }
        std::memcpy(area + offset, values, sizeof values);
        offset += sizeof values;
    }
    return 0;
}
