#include "TForm_Equon.h"

#include "Assessment.h"
#include "BalancerText.h"
#include "Buttons.h"
#include "ImgList.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TFrame_Cal.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_Rotor.h"
#include "TFrame_Target.h"
#include "TFrame_Tolerance.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

#include <cmath>

namespace {

// Sixteen-pixel glyphs told apart by colour and mark; the glyphs
// themselves carry no meaning beyond their position in the list.
std::unique_ptr<TImageList> MakeGlyphs(std::initializer_list<TColor> colors, bool marked) {
    auto list = std::make_unique<TImageList>(nullptr);
    int i = 0;
    for (const TColor color : colors) {
        TBitmap glyph(16, 16);
        glyph.Canvas().Brush.Color = clWhite;
        glyph.Canvas().FillRect(TRect{0, 0, 16, 16});
        glyph.Canvas().Brush.Color = color;
        glyph.Canvas().Pen.Color = color;
        glyph.Canvas().Ellipse(2, 2, 14, 14);
        if (marked) {
            // One bar per page number, so that neighbouring pages differ.
            glyph.Canvas().Brush.Color = clBlack;
            glyph.Canvas().FillRect(TRect{2, 14, 3 + i, 16});
        }
        list->Add(glyph);
        ++i;
    }
    return list;
}

template <class F> F* MakeFrame(TForm_Equon* window, const char* name) {
    auto* frame = new F(window);
    frame->SetName(name);
    return frame;
}

} // namespace

TForm_Equon::TForm_Equon(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    TypeNumber = 710;
    MaxMeasuringTime = 1e9;
    CategoryPanel_Procedure = std::make_unique<TPanel>(nullptr);
    CategoryPanel_Setup = std::make_unique<TPanel>(nullptr);
    CategoryPanel_Measurement = std::make_unique<TPanel>(nullptr);
    CategoryPanel_Result = std::make_unique<TPanel>(nullptr);
    ComboBox_VibQuantity = new TComboBox(this);
    ComboBox_VibQuantity->SetName("ComboBox_VibQuantity");
    for (const char* item : {"Beschleunigung", "Geschwindigkeit", "Weg"})
        ComboBox_VibQuantity->Items()->Add(item);
    ComboBox_VibQuantity->SetItemIndex(0);
    for (int plane = 0; plane < 2; ++plane) {
        Channels[plane] = std::make_unique<EquonChannel>(this, plane);
        AddChannel(Channels[plane].get());
        Channels[plane]->CreateEndpoints();
    }
    TriggerInput = Channels[0]->GetInput1();
    Frame_RunManager = std::make_unique<TFrame_RunManager>(this);

    ImageList_ButtonIcons = MakeGlyphs({clGreen, clRed}, false);
    // Add, remove, drilling, milling, concentric, radially displaced, mass
    // list and a spare page.
    cxImageList_Measures =
        MakeGlyphs({clGreen, clRed, clMaroon, clOlive, clNavy, clTeal, clPurple, clGray}, true);
    GroupBox_FixPosStart = new TGroupBox(this);
    GroupBox_FixPosStart->SetName("GroupBox_FixPosStart");
    GroupBox_FixPosStart->SetCaption(BalancerTr(" Zählung Festorte "));
    GroupBox_FixPosStart->SetVisible(false);
    BitBtn_MoreActions = new TBitBtn(this);
    BitBtn_MoreActions->SetName("BitBtn_MoreActions");
    BitBtn_MoreActions->SetVisible(false);
    Frame_Target = MakeFrame<TFrame_Target>(this, "Frame_Target");
    Frame_Target->Initialize(this);
    Frame_Assessment = MakeFrame<TFrame_Assessment>(this, "Frame_Assessment");
    Frame_Assessment->FillRatingTexts();
    Frame_Rotor_1 = MakeFrame<TFrame_Rotor>(this, "Frame_Rotor_1");
    Frame_Rotor_2 = MakeFrame<TFrame_Rotor>(this, "Frame_Rotor_2");
    Frame_Tolerance_1 = MakeFrame<TFrame_Tolerance>(this, "Frame_Tolerance_1");
    Frame_Tolerance_2 = MakeFrame<TFrame_Tolerance>(this, "Frame_Tolerance_2");
    Frame_CalPreset_1 = MakeFrame<TFrame_Cal>(this, "Frame_CalPreset_1");
    Frame_CalPreset_2 = MakeFrame<TFrame_Cal>(this, "Frame_CalPreset_2");
    Frame_CorrectionPreset_1 = MakeFrame<TFrame_CorrectionPreset>(this, "Frame_CorrectionPreset_1");
    Frame_CorrectionPreset_2 = MakeFrame<TFrame_CorrectionPreset>(this, "Frame_CorrectionPreset_2");
    for (auto& channel : Channels)
        channel->CreateFrames();
    Frame_Target->UpdateTargetTable();
    Frame_Unit.FillTable();
}

TForm_Equon::~TForm_Equon() {
    Destroying = true;
    // The frames refer to the channels, the unit table and each other: they
    // go first, in the reverse order of their making.
    for (auto& channel : Channels) {
        delete channel->Frame_CorrectionSum;
        channel->Frame_CorrectionSum = nullptr;
    }
    for (TComponent* frame : std::initializer_list<TComponent*>{
             Frame_CorrectionPreset_2, Frame_CorrectionPreset_1, Frame_CalPreset_2,
             Frame_CalPreset_1, Frame_Tolerance_2, Frame_Tolerance_1, Frame_Rotor_2, Frame_Rotor_1,
             Frame_Assessment, Frame_Target})
        delete frame;
    Frame_RunManager.reset();
    for (auto& channel : Channels) {
        RemoveChannel(channel.get());
        channel.reset();
    }
}

int TForm_Equon::GetVibChannelCount() const {
    return Frame_RunManager ? Frame_RunManager->PlaneCount : 1;
}

EquonChannel* TForm_Equon::GetVibChannel(int i) const {
    if (i < 0 || i >= GetVibChannelCount() || i > 1)
        return nullptr;
    return Channels[i].get();
}

// The run manager's current run is a balance run (its list holds no speed
// check, and the job's phase is computed from it); the window serves the
// speed check instead while that is under way.
RunT* TForm_Equon::CurrentRun() const {
    if (!Frame_RunManager)
        return nullptr;
    if (RunT* check = Frame_RunManager->SpeedCheckRun.get())
        if (check->State != ProcedureItemStateT::Done &&
            check->State != ProcedureItemStateT::Discarded)
            return check;
    return Frame_RunManager->FindCurrentRun();
}

EquonChannel* TForm_Equon::ChannelOfPlane(int plane) const {
    for (const auto& channel : Channels)
        if (channel && channel->GetPlane() == plane)
            return channel.get();
    return nullptr;
}

bool TForm_Equon::AnyPlaneUsesFixedPositions() const {
    for (int i = 0; i < GetVibChannelCount(); ++i)
        if (const EquonChannel* channel = GetVibChannel(i); channel && channel->FixedPositions)
            return true;
    return false;
}

void TForm_Equon::UpdateFixPosStartVisibility() {
    if (GroupBox_FixPosStart)
        GroupBox_FixPosStart->SetVisible(AnyPlaneUsesFixedPositions());
}

void TForm_Equon::RefreshUnits() {
    if (Frame_Target)
        Frame_Target->UpdateTargetTable();
    if (Frame_RunManager)
        Frame_RunManager->UpdateUnits();
    for (const auto& channel : Channels)
        if (channel)
            channel->RefreshFrames();
}

VAZModule* TForm_Equon::GetTriggerInput() const {
    return TriggerInput != nullptr ? TriggerInput->GetCurrentInput() : nullptr;
}

int TForm_Equon::GetIntegrations() const {
    const int index = ComboBox_VibQuantity != nullptr ? ComboBox_VibQuantity->ItemIndex() : 0;
    return index >= 0 && index <= 2 ? index : 0;
}

void TForm_Equon::ComputeSpeedBand() {
    const double f = ReferenceSpeed;
    const double d = MainParams.SpeedDeviation * 0.01;
    const int n = FilterOrder;
    const double c = n > 0 ? std::pow(0.02, 1.0 / (2.0 * n)) : 1.0;
    Band.Upper = (1.0 + d) * f / c;
    Band.Lower = c * f * (1.0 - d);
    Band.FilterOrder = n;
    const double piSquared = 9.869604401089358;
    Band.SettleTime = Band.Lower > 0.0 ? -std::log(0.001) * n / (Band.Lower * piSquared) : 0.0;
}

int TForm_Equon::ApplyTypeNumber(unsigned typeNumber) {
    TypeNumber = static_cast<int>(typeNumber);
    ActivateInput(Channels[0]->GetInput24());
    ActivateInput(Channels[0]->GetInput1());
    TriggerInput = Channels[0]->GetInput1();
    return 0;
}

int TForm_Equon::SwitchOn() {
    if (SwitchedOn)
        SwitchOff();
    MeasurementState = 1;
    if (RunT* run = CurrentRun())
        run->StartMeasurement();
    SwitchedOn = true;
    SendOnOffNotification();
    MeasuringTime = 0.0;
    return 0;
}

int TForm_Equon::SwitchOff() {
    // A measurement state other than 0 counts as switched on: the runs'
    // model tests drive the state without the power button.
    if (!SwitchedOn && MeasurementState == 0)
        return 0;
    const bool notify = SwitchedOn;
    SwitchedOn = false;
    if (notify)
        SendOnOffNotification();
    if (RunT* run = CurrentRun())
        run->StopMeasurement();
    for (int i = 0; i < GetVibChannelCount(); ++i)
        GetVibChannel(i)->DetachEndpoints();
    MeasurementState = 0;
    UpdateMeasurementProgress();
    return 0;
}

int TForm_Equon::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (RunT* run = CurrentRun())
        run->ProcessEndpointData(endpoint);
    for (int i = 0; i < GetVibChannelCount(); ++i)
        GetVibChannel(i)->TakeEndpointData(endpoint);
    return 0;
}

bool TForm_Equon::Synchronize() {
    if (!SwitchedOn)
        return false;
    // The base is asked once a cycle: it also counts the elapsed time.
    const bool synchronized = TForm_VAZInstrument::Synchronize();
    RunT* run = CurrentRun();
    if (run != nullptr && run->Group == 0) {
        // The speed check drops the vectors of a cycle that is not complete.
        if (auto* check = dynamic_cast<SpeedCheckRunT*>(Frame_RunManager->SpeedCheckRun.get()))
            check->ProcessVibration(synchronized);
        return synchronized;
    }
    if (!synchronized)
        return false;
    if (MeasurementState == 4)
        if (auto* balance = dynamic_cast<BalanceRunT*>(run))
            balance->ProcessVibration();
    return true;
}
