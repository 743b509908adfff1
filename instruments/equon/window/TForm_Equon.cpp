#include "TForm_Equon.h"

#include "Assessment.h"
#include "BalancerText.h"
#include "Buttons.h"
#include "CategoryPanels.h"
#include "ExtCtrls.h"
#include "InstrumentFormParts.h"
#include "ImgList.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "TFrame_Cal.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_Journey.h"
#include "TFrame_Rotor.h"
#include "TFrame_SignalSource.h"
#include "TFrame_Speed.h"
#include "TFrame_Target.h"
#include "TFrame_Tolerance.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "VAZEndpoint.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "VrExtra.h"

#include <algorithm>
#include <fenv.h>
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

// The window's speed view: the state machine's requests go to the frame.
class FrameSpeedView : public TForm_Equon::SpeedViewT {
public:
    explicit FrameSpeedView(TFrame_Speed* frame) : frame_(frame) {}
    void SwitchOn(float frameRate) override { frame_->SwitchOn(frameRate); }
    void SwitchOff() override { frame_->SwitchOff(); }
    int Evaluate(bool showTexts) override { return frame_->Evaluate(showTexts); }
    bool HasReference() const override { return frame_->HasReference(); }
    void TakeReference() override { frame_->TakeReference(); }
    void SetHaveReference() override { frame_->SetHaveReference(); }
    double RefSpeed() const override { return frame_->RefSpeed; }
    void SetMonitorMode(int mode) override { frame_->SetMonitorMode(mode); }
    // As the pause button does it: the view holds until the user records.
    void Pause() override {
        frame_->cxButton_Pause->SetDown(true);
        frame_->cxButton_PauseClick(frame_->cxButton_Pause);
    }

private:
    TFrame_Speed* frame_;
};

template <class F> F* MakeFrame(TForm_Equon* window, const char* name) {
    auto* frame = new F(window);
    frame->SetName(name);
    return frame;
}

} // namespace

TForm_Equon::TForm_Equon(TComponent* AOwner) : TForm_VAZInstrument(AOwner) {
    TypeNumber = 710;
    SetUniqueName("Form_Equon");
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
    ComboBox_VibQuantity->OnChange = [this](TObject* sender) {
        ComboBox_VibQuantityChange(sender);
    };
    CreateChannels();
    TriggerInput = Channels[0]->GetInput1();
    Frame_RunManager = std::make_unique<TFrame_RunManager>(this);
    SpeedView = MakeFrameSpeedView(Frame_Speed);
    VrPowerButton = new TVrPowerButton(this);
    VrPowerButton->SetName("VrPowerButton");
    VrPowerButton->OnClick = [this](TObject*) {
        if (SwitchedOn)
            SwitchOff();
        else
            SwitchOn();
    };
    ComboBox_Trigger = new TComboBox(this);
    ComboBox_Trigger->SetName("ComboBox_Trigger");
    ComboBox_Trigger->OnChange = [this](TObject* sender) { ComboBox_TriggerChange(sender); };
    Button_Reset->SetCaption(BalancerTr("Auswuchtläufe löschen"));
    RadioButton_TwoPlanes->SetCaption(BalancerTr("Zwei-Ebenen- Auswuchten"));
    Panel_QuantityError = new TPanel(this);
    Panel_QuantityError->SetName("Panel_QuantityError");
    Panel_QuantityError->SetCaption(
        BalancerTr("Für die Unwuchtmessung werden Beschleunigungsaufnehmer benötigt."));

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
    BitBtn_MoreActions->OnClick = [this](TObject* sender) { BitBtn_MoreActionsClick(sender); };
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
    // The summaries hand over to each other when a plane's measures are done.
    Channels[0]->Frame_CorrectionSum->OtherPlaneFrame = Channels[1]->Frame_CorrectionSum;
    Channels[1]->Frame_CorrectionSum->OtherPlaneFrame = Channels[0]->Frame_CorrectionSum;
    Frame_Target->UpdateTargetTable();
    Frame_Unit.FillTable();
    BuildLayout();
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

std::unique_ptr<TForm_Equon::SpeedViewT> TForm_Equon::MakeFrameSpeedView(TFrame_Speed* frame) {
    return std::make_unique<FrameSpeedView>(frame);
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
// speed check instead while it is under way: from the confirmation of its
// settings until it is done or discarded. A job whose speed check was never
// set up measures its initial run. A speed check that stopped without a
// recommendation stays current until the user finishes or discards it.
RunT* TForm_Equon::CurrentRun() const {
    if (!Frame_RunManager)
        return nullptr;
    if (RunT* check = Frame_RunManager->SpeedCheckRun.get())
        if (check->State == ProcedureItemStateT::Running ||
            check->State == ProcedureItemStateT::Interrupted)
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
    if (unitRefreshHeld_ > 0) {
        unitRefreshPending_ = true;
        return;
    }
    unitRefreshPending_ = false;
    // The editors bound to a unit show their values in the new unit.
    MainParams.ShowUnitEdits();
    if (Frame_Target)
        Frame_Target->UpdateTargetTable();
    UpdateUnitCaptions();
    UpdatePolarText();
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

void TForm_Equon::CreateChannels() {
    for (int plane = 0; plane < 2; ++plane) {
        if (Channels[plane])
            continue;
        Channels[plane] = std::make_unique<EquonChannel>(this, plane);
        AddChannel(Channels[plane].get());
        Channels[plane]->CreateEndpoints();
    }
}

void TForm_Equon::Init() {
    Localize();
    // The channels and their frames exist since construction; a job starts
    // with plane A alone.
    CreateChannels();
    Frame_RunManager->SetPlaneCount(1);
    InitReportsAndPrinter();
    // The speed view measures through channel A, on top of its area.
    Frame_Speed->Bind(this);
    Frame_Speed->SetAlign(alTop);
    // A new window shows the main parameters' defaults in their controls and
    // settles a one-plane job without a known operating speed.
    MainParams.ShowInControls();
    BalanceMethod = 0;
    RadioButton_OnePlane->SetChecked(true);
    BalanceMethodChange(nullptr);
    CheckBox_OperationSpeedKnown->SetChecked(false);
    CheckBox_OperationSpeedKnownClick(CheckBox_OperationSpeedKnown);
    CreateWorkAreas();
    for (TCategoryPanel* open : {CategoryPanel_Rotor, CategoryPanel_Aim,
                                 CategoryPanel_MeasurementSetup, CategoryPanel_PolarSetup})
        open->Expand();
    for (TCategoryPanel* closed : {CategoryPanel_Rotorlist, CategoryPanel_Units, CategoryPanel_Misc,
                                   CategoryPanel_Assessment, CategoryPanel_Target})
        closed->Collapse();
    SetEditFinished(false);
    Panel_QuantityError->SetAlign(alClient);
    Panel_QuantityError->SetVisible(false);
    ProgramResize = true;
    SetClientWidth(650);
    SetClientHeight(535);
    ProgramResize = false;
    DefaultHeight = Height();
    CreateBlockingPanels();
    CategoryPanel_Error->SetVisible(false);
    ShowStartButton();
    Initializing = false;
}

void TForm_Equon::SetSettingsReadOnly(bool readOnly) {
    if (TabSheet_Setup)
        TabSheet_Setup->SetEnabled(!readOnly);
}

int TForm_Equon::SetInputList24(const std::vector<VAZInput*>& inputs) {
    const int result = TForm_VAZInstrument::SetInputList24(inputs);
    for (auto& channel : Channels)
        channel->RefillInputBox();
    const bool twoPlanesPossible = Inputs24.size() > 1;
    RadioButton_TwoPlanes->SetVisible(twoPlanesPossible);
    if (Image_TwoPlanes)
        Image_TwoPlanes->SetVisible(twoPlanesPossible);
    if (!twoPlanesPossible && BalanceMethod == 1) {
        // One input cannot serve two planes: back to one-plane balancing,
        // shown to the user where the choice is made.
        if (PageControl_Main && TabSheet_Setup)
            PageControl_Main->SetActivePage(TabSheet_Setup);
        SetEditFinished(false);
        BalanceMethod = 0;
        RadioButton_OnePlane->SetChecked(true);
        BalanceMethodChange(nullptr);
        if (CategoryPanel_Rotor)
            CategoryPanel_Rotor->Expand();
        if (CategoryPanelGroup_Setup)
            CategoryPanelGroup_Setup->ScrollInView(RadioButton_OnePlane);
    }
    UpdateRotorPanelHeight();
    return result;
}

int TForm_Equon::SetInputList1(const std::vector<VAZInput*>& inputs) {
    const int result = TForm_VAZInstrument::SetInputList1(inputs);
    TriggerInput = Channels[0]->GetInput1();
    ComboBox_Trigger->Items()->Clear();
    for (VAZInput* input : Inputs1)
        ComboBox_Trigger->Items()->Add(TriggerInput->GetInputDescription(input));
    ComboBox_Trigger->SetItemIndex(TriggerInput->GetCurrentIndex());
    return result;
}

TImage* TForm_Equon::MakeBrandLine() {
    // The window's client size of Init, the line at its bottom.
    return PlaceBrandPanelOf(*this, this, 515, 650, "Image_Company");
}

int TForm_Equon::ApplyCompany(int brand) {
    if (brand < 0)
        return 0;
    ApplyBrandOf(*this, brand, BrandFirstYear, Image_Company);
    return 0;
}

int TForm_Equon::ApplyTypeNumber(unsigned typeNumber) {
    TypeNumber = static_cast<int>(typeNumber);
    if (Frame_RunManager)
        Frame_RunManager->UpdateRunSettings();
    Frame_Unit.FillTable();
    UpdateRotorPanelHeight();
    SetCaption();
    SetReportInstrument(TypeNumber);
    // The brand line is released from its alignment; ApplyCompany aligns
    // it again.
    VrWebLabel1->SetAlign(alNone);
    Label_Copyright->SetAlign(alNone);
    Label_Copyright->SetTop(Label_Copyright->Top() + 1);
    Image_Company->SetTop(Image_Company->Top() + 1);
    ActivateInput(Channels[0]->GetInput24());
    ActivateInput(Channels[0]->GetInput1());
    TriggerInput = Channels[0]->GetInput1();
    return 0;
}

void TForm_Equon::ShowMeasurementPage() {
    if (PageControl_Main) {
        // The page change keeps where the balancing areas were scrolled to.
        const int scroll = CategoryPanelGroup_Measurement
                               ? CategoryPanelGroup_Measurement->VertScrollPosition()
                               : 0;
        PageControl_Main->SetActivePage(&TabSheet_Measurement);
        if (CategoryPanelGroup_Measurement)
            CategoryPanelGroup_Measurement->SetVertScrollPosition(scroll);
    }
    if (Frame_RunManager && Frame_RunManager->GetCurrentRunPhase() == 0)
        BitBtn_MoreActions->SetVisible(false);
    BitBtn_MoreActions->OnClick = [this](TObject* sender) { BitBtn_MoreActionsClick(sender); };
}

void TForm_Equon::CheckSensorQuantities() {
    bool acceleration = true;
    for (int i = 0; i < GetVibChannelCount(); ++i) {
        const VAZInput* input = GetVibChannel(i)->GetInput24()->GetCurrentInput();
        const Sensor* sensor = input ? input->GetSensor() : nullptr;
        if (input && (!sensor || sensor->GetQuantityID() != 1))
            acceleration = false;
    }
    if (!acceleration) {
        if (PageControl_Main && TabSheet_Setup)
            PageControl_Main->SetActivePage(TabSheet_Setup);
        SetEditFinished(false);
        // The user is led to the quantity setting.
        if (CategoryPanel_MeasurementSetup)
            CategoryPanel_MeasurementSetup->Expand();
        if (CategoryPanelGroup_Setup)
            CategoryPanelGroup_Setup->ScrollInView(ComboBox_VibQuantity);
    }
    Panel_QuantityError->SetVisible(!acceleration);
    // Another quantity blocks the confirmation until the sensor is replaced.
    if (cxButton_EditFinished)
        cxButton_EditFinished->SetEnabled(acceleration);
}

void TForm_Equon::ShowStartButton() {
    VrPowerButton->SetCaption(BalancerTr("Messung starten"));
    VrPowerButton->SetActive(false);
    PageChangeAllowed = true;
    Button_Reset->SetEnabled(true);
}

void TForm_Equon::ShowStopButton() {
    VrPowerButton->SetCaption(BalancerTr("Messung stoppen"));
    VrPowerButton->SetActive(true);
    ScrollInView(CategoryPanel_Measurement.get());
    PageChangeAllowed = false;
    Button_Reset->SetEnabled(false);
}

int TForm_Equon::SwitchOn() {
    // Filter coefficients may underflow; the processor raises nothing.
    fedisableexcept(FE_ALL_EXCEPT);
    if (SwitchedOn)
        SwitchOff();
    if (!VrPowerButton->Enabled() || !SetupFinished || !CategoryPanel_Measurement ||
        !CategoryPanel_Measurement->Visible())
        return -105;
    MeasurementState = 1;
    SpeedView->SwitchOn(FrameRate);
    if (RunT* run = CurrentRun()) {
        run->StartMeasurement();
        // A new measurement of a balance run makes the runs behind it
        // obsolete. They are the runs after the one measured: a selection
        // further back would take the measuring run with them.
        if (run->Group == 1 || run->Group == 2)
            Frame_RunManager->DeleteRunsAfter(run);
    }
    SwitchedOn = true;
    SendOnOffNotification();
    FrameCounter = 0;
    MeasuringTime = 0.0;
    ShowStopButton();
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
    ShowStartButton();
    SpeedView->SwitchOff();
    if (RunT* run = CurrentRun())
        run->StopMeasurement();
    for (int i = 0; i < GetVibChannelCount(); ++i)
        GetVibChannel(i)->DetachEndpoints();
    MeasurementState = 0;
    UpdateMeasurementProgress();
    return 0;
}

int TForm_Equon::NotifyInputDescriptionChange(VAZInput*) {
    for (auto& channel : Channels)
        channel->RefillInputBox();
    return 0;
}

int TForm_Equon::NotifyOverload(VAZInput* input) {
    for (auto& channel : Channels)
        channel->CheckOverload(input);
    return 0;
}

int TForm_Equon::NotifyUnderload(VAZInput* input) {
    for (auto& channel : Channels)
        channel->CheckUnderload(input);
    return 0;
}

int TForm_Equon::NotifyGainChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel->Frame_SignalSource)
            channel->Frame_SignalSource->TakeGain(input);
    return 0;
}

int TForm_Equon::NotifyAutoRangeChange(VAZInput* input) {
    for (auto& channel : Channels)
        if (channel->Frame_SignalSource)
            channel->Frame_SignalSource->TakeRanging(input);
    return 0;
}

int TForm_Equon::ReconfigureInput(VAZInput* input) {
    for (auto& channel : Channels)
        channel->CheckReconfigure(input);
    CheckSensorQuantities();
    return 0;
}

int TForm_Equon::NotifyChannelValidChange(VAZInput* input) {
    for (auto& channel : Channels)
        channel->CheckValidity(input);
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
    int s = 0;
    if (synchronized) {
        const int period = std::max(1, FramesPerNumericUpdate);
        FrameCounter = (FrameCounter + 1) % period;
        s = SpeedView->Evaluate(FrameCounter == 0);
    }
    RunT* run = CurrentRun();
    if (run != nullptr && run->Group == 0) {
        // The speed check drops the vectors of a cycle that is not complete.
        if (auto* check = dynamic_cast<SpeedCheckRunT*>(Frame_RunManager->SpeedCheckRun.get()))
            check->ProcessVibration(synchronized);
        return synchronized;
    }
    if (!synchronized)
        return false;
    const int before = MeasurementState;
    StepMeasurementState(s);
    if (MeasurementState != before)
        UpdateMeasurementProgress();
    return true;
}

void TForm_Equon::StepMeasurementState(int s) {
    auto* run = dynamic_cast<BalanceRunT*>(CurrentRun());
    const int phase = Frame_RunManager ? Frame_RunManager->GetCurrentRunPhase() : 0;
    const bool allowPause = MainParams.AllowPause;
    // Leaving the settling or measuring state gives the chains back.
    const auto detach = [&] {
        if (run)
            run->DetachRevEndpoint();
        for (int i = 0; i < GetVibChannelCount(); ++i)
            GetVibChannel(i)->DetachEndpoints();
        if (allowPause)
            SpeedView->Pause();
    };
    if (MeasurementState == 1) {
        if (s == 2 || s == 3 || s == 5)
            MeasurementState = 2;
    }
    if (MeasurementState == 2) {
        if (s == 0 || s == 4) {
            MeasurementState = 1;
        } else if (s == 5) {
            if (!SpeedView->HasReference()) {
                SpeedView->TakeReference();
                SpeedView->SetMonitorMode(2);
                ReferenceSpeed = SpeedView->RefSpeed();
                ComputeSpeedBand();
                if (allowPause)
                    SpeedView->SetHaveReference();
            }
            const double cycles = std::trunc(Band.SettleTime * FrameRate);
            SettleCountdown = static_cast<int>(std::clamp(cycles, 1.0, 1e9)) + 1;
            for (int i = 0; i < GetVibChannelCount(); ++i)
                GetVibChannel(i)->ConnectMeasurementChain();
            if (run)
                run->ConnectSpeedChain();
            MeasurementState = 3;
        }
    }
    if (MeasurementState == 3) {
        if (s == 0 || s == 2 || s == 3 || s == 4) {
            MeasurementState = s == 0 ? 1 : 2;
            if (phase == 0)
                SpeedView->SetMonitorMode(1);
            detach();
        } else if (s == 1 || s == 5) {
            // Reaching 0 ends the settling; the measuring state keeps the
            // chains just connected.
            if (--SettleCountdown == 0)
                MeasurementState = 4;
        }
        return;
    }
    if (MeasurementState == 4) {
        // A speed that left the band around the reference since the run
        // started spoils the measurement.
        if (run && (1.5 * ReferenceSpeed < run->Speed.Max || 0.5 * ReferenceSpeed > run->Speed.Min))
            s = 3;
        if (s == 0) {
            MeasurementState = 1;
            if (phase == 0 && MainParams.ClearInterrupted)
                SpeedView->SetMonitorMode(1);
            detach();
        } else if (s == 2 || s == 3 || s == 4) {
            MeasurementState = 2;
            if (phase == 0 && MainParams.ClearInterrupted && !SpeedView->HasReference())
                SpeedView->SetMonitorMode(1);
            detach();
        } else if (run) {
            // The run switches the window off once its values are in.
            run->ProcessVibration();
        }
    }
}
