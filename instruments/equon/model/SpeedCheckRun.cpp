/*
 * Builds the two stages of a speed check and moves measured data from the window's channels into
 * the run's collection. CreateStage makes a settings panel and a measurement panel and keeps a
 * plain pointer to each. StartMeasurement takes the speed range from the first, connects the
 * signal modules and restarts the collection. During the measurement, speed records come in
 * through ProcessEndpointData and vibration cycles through ProcessVibration, which redraws the
 * measurement panel when the collection returns true. Save and Load carry the data sets of
 * finished runs to and from the configuration.
 */
#include "SpeedCheckRun.h"

#include "BalancerText.h"
#include "Chart.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_SidePanels.h"
#include "TFrame_Speed.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"

#include <initializer_list>

namespace {

TGroupBox* NewGroupBox(TComponent* owner, TWinControl* parent, const char* name,
                       const UnicodeString& caption) {
    auto* box = new TGroupBox(owner);
    box->SetName(name);
    box->SetParent(parent);
    box->SetCaption(caption);
    return box;
}

TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name,
                 const UnicodeString& caption) {
    auto* label = new TLabel(owner);
    label->SetName(name);
    label->SetParent(parent);
    label->SetCaption(caption);
    return label;
}

} // namespace

// ------------------------------------------- TFrame_SidePanelSpeedCheckSetup

TFrame_SidePanelSpeedCheckSetup::TFrame_SidePanelSpeedCheckSetup(TComponent* AOwner,
                                                                 BalanceQuantityT* speedUnit,
                                                                 TForm_Equon* window)
    : TFrame_SidePanel(AOwner, window), Setup(this, speedUnit) {
    // Controls get this frame as their owner, which frees them, so the plain pointers are not
    // deleted here.
    Panel = new TPanel(this);
    Panel->SetName("Panel");
    Panel->SetParent(this);
    Panel_Header = new TPanel(this);
    Panel_Header->SetName("Panel_Header");
    Panel_Header->SetParent(this);
    GroupBox_Speed =
        NewGroupBox(this, this, "GroupBox_Speed", BalancerTr(" Untersuchter Drehzahlbereich "));
    Label_min = NewLabel(this, GroupBox_Speed, "Label_min", BalancerTr("min"));
    Label_max = NewLabel(this, GroupBox_Speed, "Label_max", BalancerTr("max"));
    // Setup is constructed before this body runs, so its controls exist already and only move into
    // the group box. The spelled-out list type lets pointers to different control classes share
    // one loop.
    for (TControl* control : std::initializer_list<TControl*>{
             Setup.Label_minUnit, Setup.Label_maxUnit, Setup.VrNumEdit_min, Setup.VrNumEdit_max})
        control->SetParent(GroupBox_Speed);
    GroupBox_Advise = NewGroupBox(this, this, "GroupBox_Advise",
                                  BalancerTr(" Empfohlene Dauer für Drehzahlrampe "));
    Label_Exact = NewLabel(this, GroupBox_Advise, "Label_Exact", BalancerTr("Genau:"));
    Label_Fast = NewLabel(this, GroupBox_Advise, "Label_Fast", BalancerTr("Schnell: "));
    Setup.Label_FastValue->SetParent(GroupBox_Advise);
    Setup.Label_ExactValue->SetParent(GroupBox_Advise);
}

void TFrame_SidePanelSpeedCheckSetup::UnitsChanged() {
    Setup.UnitsChanged();
}

void TFrame_SidePanelSpeedCheckSetup::GetConfiguration(TStringList* lines,
                                                       const UnicodeString& prefix) {
    TFrame_SidePanel::GetConfiguration(lines, prefix);
    Setup.GetConfiguration(lines, prefix);
}

void TFrame_SidePanelSpeedCheckSetup::SetConfiguration(ConfigIOT* config,
                                                       const UnicodeString& prefix) {
    TFrame_SidePanel::SetConfiguration(config, prefix);
    // Setup takes the configuration by reference, so a null pointer may reach the base but must
    // stop here.
    if (config)
        Setup.SetConfiguration(*config, prefix);
}

// Called by ProcedureItemT::SetCaption after the new text is stored, so Item->Caption is current.
// Before an item is bound, the header shows the lead text alone.
void TFrame_SidePanelSpeedCheckSetup::CaptionChanged() {
    const UnicodeString caption = Item ? Item->Caption : UnicodeString();
    Panel_Header->SetCaption(BalancerTr("Einstellungen für ") + caption);
}

// ------------------------------------- TFrame_MainPanelSpeedCheckMeasurement

void TFrame_MainPanelSpeedCheckMeasurement::Show() {
    // The panel can be shown unbound or without a window, so each link of the chain is tested
    // before the speed view is switched.
    if (Run && Run->Window && Run->Window->Frame_Speed)
        Run->Window->Frame_Speed->SetMonitorMode(0);
    TFrame_MainPanel::Show();
}

// Measurement receives this panel twice, the second time as the source it reads range, planes and
// deviation from. Run and SetupPanel are declared before Measurement and so are null by then; a
// getter called during its construction returns defaults instead of reading unset pointers. Keep
// that order of members.
TFrame_MainPanelSpeedCheckMeasurement::TFrame_MainPanelSpeedCheckMeasurement(TComponent* AOwner)
    : TFrame_MainPanel(AOwner), Measurement(this, this) {
    // The chart fills what the recommendations below leave.
    GroupBox = NewGroupBox(this, this, "GroupBox", BalancerTr(" Empfohlene Drehzahlen "));
    GroupBox->SetAlign(alBottom);
    GroupBox->SetHeight(72);
    Panel = new TPanel(this);
    Panel->SetName("Panel");
    Panel->SetParent(this);
    Panel->SetAlign(alClient);
    Measurement.Chart->SetParent(Panel);
    Measurement.Chart->SetAlign(alClient);
    Measurement.StringGrid->SetParent(GroupBox);
    Measurement.StringGrid->SetAlign(alBottom);
    // The grid takes the lowest 30 of the box's 72 units, which leaves the arrow and its label,
    // placed from 16 to 32 below the top, clear above it.
    Measurement.StringGrid->SetHeight(30);
    // The recommendations to the left are the better ones.
    Image_ArrowLeft = new TImage(this);
    Image_ArrowLeft->SetName("Image_ArrowLeft");
    Image_ArrowLeft->SetParent(GroupBox);
    Label_Better = NewLabel(this, GroupBox, "Label_Better", BalancerTr("Besser"));
    Label_Better->SetBounds(32, 16, 60, 16);
    Image_ArrowLeft->SetBounds(8, 16, 16, 16);
}

// Redraws from the collection for a running or done stage and empties the display for a pending or
// discarded one. An unbound panel has no state to follow and stays as it is.
void TFrame_MainPanelSpeedCheckMeasurement::StateChanged() {
    if (Stage == nullptr)
        return;
    switch (Stage->State) {
    case ProcedureItemStateT::Pending:
    case ProcedureItemStateT::Discarded:
        Measurement.ResetDisplay();
        break;
    case ProcedureItemStateT::Running:
    case ProcedureItemStateT::Done:
        Measurement.UpdateDisplay();
        break;
    // An interrupted measurement keeps what was drawn last.
    case ProcedureItemStateT::Interrupted:
        break;
    }
}

// Binds the panel to a stage. A stage of another kind of run fails the cast and leaves Run null,
// so the getters return their defaults. SetupPanel is copied once here, so the settings stage must
// exist before this panel is bound; a setup panel created later would not be noticed.
void TFrame_MainPanelSpeedCheckMeasurement::SetStage(RunStageT* stage) {
    TFrame_MainPanel::SetStage(stage);
    Run = stage ? dynamic_cast<SpeedCheckRunT*>(stage->Run) : nullptr;
    SetupPanel = Run ? Run->SetupPanel : nullptr;
}

void TFrame_MainPanelSpeedCheckMeasurement::UnitsChanged() {
    Measurement.UnitsChanged();
}

SpeedRangeT TFrame_MainPanelSpeedCheckMeasurement::GetSpeedRange() const {
    return SetupPanel ? SetupPanel->GetSpeedRange() : SpeedRangeT();
}

SpeedCheckPlanesT TFrame_MainPanelSpeedCheckMeasurement::GetPlanes() const {
    return Run ? Run->Collection.Planes(Run->PlaneCount()) : SpeedCheckPlanesT();
}

// Read from the window at each call, so a changed parameter takes effect without binding again.
// Without a window the initial value of the parameter set applies.
double TFrame_MainPanelSpeedCheckMeasurement::GetSpeedDeviation() const {
    if (Run != nullptr && Run->Window != nullptr)
        return Run->Window->MainParams.SpeedDeviation;
    return MainParamsT{}.SpeedDeviation;
}

// ------------------------------------------------------------ SpeedCheckRunT

SpeedCheckRunT::SpeedCheckRunT(TForm_Equon* window) : RunT(window) {
    Group = 0;
    Index = 0;
    // These bounds match the two indices that CreateStage accepts; a further stage needs both
    // places changed.
    FirstStage = 0;
    LastStage = 1;
    SidePanel = std::make_unique<TFrame_SidePanelNoSetup>(nullptr, window);
    // Must follow the creation of SidePanel, because AttachSidePanel returns at once when there is
    // none.
    AttachSidePanel();
    HelpContext = 4289;
}

SpeedCheckRunT::~SpeedCheckRunT() = default;

// The base goes first, so that the window updates its category panels with the run already done.
void SpeedCheckRunT::SetDone() {
    RunT::SetDone();
    if (Window)
        Window->UpdateCategoryPanels();
}

bool SpeedCheckRunT::IsMeasurementPartial() {
    return MeasurementPanel != nullptr && MeasurementPanel->HasRecommendations();
}

UnicodeString SpeedCheckRunT::GetPendingText() {
    return BalancerTr("Diese Messung ist noch durchzuführen. Starten Sie die Messung und "
                      "aendern Sie schrittweise die Drehzahl des Rotors.");
}

// Fills one slot of Stages. The stage owns its panels, so the plain pointer is taken, and the
// panel set up, before the unique_ptr is moved away and becomes null. For the same reason the
// later calls go through Stages[index] and not through the local stage.
void SpeedCheckRunT::CreateStage(int index) {
    if (index == 0) {
        auto stage = std::make_unique<RunStageT>(Window, this);
        auto panel = std::make_unique<TFrame_SidePanelSpeedCheckSetup>(nullptr, nullptr, Window);
        SetupPanel = panel.get();
        stage->SidePanel = std::move(panel);
        stage->HelpContext = 4313;
        Stages[0] = std::move(stage);
        Stages[0]->AttachSidePanel();
    } else if (index == 1) {
        auto stage = std::make_unique<RunStageT>(Window, this);
        stage->SidePanel = std::make_unique<TFrame_SidePanelMeasurement>(nullptr, Window);
        auto panel = std::make_unique<TFrame_MainPanelSpeedCheckMeasurement>(nullptr);
        MeasurementPanel = panel.get();
        if (Window && Window->CategoryPanel_Measurement)
            panel->SetParent(Window->CategoryPanel_Measurement.get());
        TranslateComponent(panel.get(), "Balancer");
        panel->SetAlign(alClient);
        panel->SetVisible(true);
        stage->MainPanel = std::move(panel);
        stage->HelpContext = 4353;
        Stages[1] = std::move(stage);
        Stages[1]->AttachSidePanel();
    } else {
        // Any other index leaves the slots alone and skips the base call and the caption below,
        // which need a filled slot.
        return;
    }
    RunT::CreateStage(index);
    // Set last, because SetCaption passes the text on to the panels, and these have to be in
    // place.
    Stages[index]->SetCaption(BalancerTr(index == 0 ? "Einstellungen" : "Messung"));
}

// One plane is assumed without a window, so the collection can still be started, saved and loaded.
int SpeedCheckRunT::PlaneCount() const {
    return Window ? Window->GetVibChannelCount() : 1;
}

void SpeedCheckRunT::StartMeasurement() {
    const SpeedRangeT range = SetupPanel ? SetupPanel->GetSpeedRange() : SpeedRangeT();
    if (Window != nullptr) {
        // Stays null without a trigger input, in which case the run's endpoint is not connected.
        // The span passed on is the reciprocal of the lowest speed plus ten percent: fMin = 5
        // gives 1.1 / 5 = 0.22 instead of 0.2.
        VAZVector* speed = nullptr;
        if (VAZModule* trigger = Window->GetTriggerInput())
            VAZAutoConnect(speed, trigger, 1.1 / range.fMin, -1, 1, nullptr);
        if (speed != nullptr && RevEndpoint != nullptr)
            speed->ConnectChildModule(RevEndpoint, VAZDataTypeBit(RevEndpoint->GetNativeInput()),
                                      false);
        for (int i = 0; i < Window->GetVibChannelCount(); ++i)
            Window->GetVibChannel(i)->ConnectCheckChain(range.fMin, range.fMax);
    }
    // Started before the panel is told, because the panel reads the data sets back through
    // GetPlanes and would otherwise find those of the previous measurement.
    Collection.Start(range, PlaneCount());
    if (MeasurementPanel)
        MeasurementPanel->MeasurementStarted();
    RunT::StartMeasurement();
}

void SpeedCheckRunT::StopMeasurement() {
    // The endpoint may have no parent, since StartMeasurement connects it only if a speed vector
    // was obtained.
    if (RevEndpoint != nullptr && RevEndpoint->GetParent() != nullptr)
        RevEndpoint->DisconnectFromParent();
    RunT::StopMeasurement();
}

void SpeedCheckRunT::ProcessEndpointData(VAZModule* endpoint) {
    if (endpoint == nullptr || endpoint != RevEndpoint)
        return;
    unsigned int n = 0;
    const void* records = endpoint->GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE, n);
    // A complex double is two doubles of 8 bytes, so 3 records are passed on as 48 bytes.
    if (records != nullptr && n > 0)
        ProcessSpeedRecords(records, static_cast<std::size_t>(n) * 16);
}

// Only collects; the display follows with the next vibration cycle.
void SpeedCheckRunT::ProcessSpeedRecords(const void* data, std::size_t bytes) {
    Collection.AddSpeedRecords(data, bytes);
}

void SpeedCheckRunT::ProcessVibration(bool synchronized,
                                      std::vector<SpeedCheckChannelCycleT>& channels,
                                      int integrations) {
    // The collection is the first operand, so that the cycle is processed even when there is no
    // panel to redraw.
    if (Collection.ProcessVibration(synchronized, channels, integrations) && MeasurementPanel)
        MeasurementPanel->UpdateDisplay();
}

void SpeedCheckRunT::ProcessVibration(bool synchronized) {
    if (Window == nullptr)
        return;
    std::vector<SpeedCheckChannelCycleT> channels;
    for (int i = 0; i < Window->GetVibChannelCount(); ++i) {
        EquonChannel* channel = Window->GetVibChannel(i);
        SpeedCheckChannelCycleT cycle;
        // The address of the channel's own buffer, not a copy: whatever the collection removes is
        // gone from the channel too.
        cycle.Vectors = &channel->NewValues;
        cycle.VectorSI = channel->GetSIMultiplier();
        cycle.HasLevel = channel->HasLevel;
        cycle.Level = channel->Level;
        // Without a level endpoint the level is taken as it is, with factor 1.
        cycle.LevelSI = channel->LevelEndpoint ? channel->LevelEndpoint->GetSIMultiplier() : 1.0;
        channels.push_back(cycle);
    }
    ProcessVibration(synchronized, channels, Window->GetIntegrations());
    // A level belongs to the cycle that delivered it.
    for (int i = 0; i < Window->GetVibChannelCount(); ++i)
        Window->GetVibChannel(i)->HasLevel = false;
}

namespace {
// An interrupted run does not count as finished, so Save writes no data sets for it.
bool isFinished(ProcedureItemStateT state) {
    return state == ProcedureItemStateT::Done || state == ProcedureItemStateT::Discarded;
}
} // namespace

void SpeedCheckRunT::Save(TStringList* lines) const {
    RunT::Save(lines);
    if (isFinished(State))
        Collection.Save(lines, PlaneCount());
}

void SpeedCheckRunT::Load(ConfigIOT& config) {
    // The state is read ahead of the base, because loading the stages makes the measurement panel
    // draw from the collection. A missing key reads as 0, Pending, and then the data sets wait
    // until the base has settled the state.
    const int s = config.Read("State", 0);
    const bool stored = s == static_cast<int>(ProcedureItemStateT::Done) ||
                        s == static_cast<int>(ProcedureItemStateT::Discarded);
    if (stored)
        Collection.Load(config, PlaneCount());
    RunT::Load(config);
    // Stages that disagree with the stored state finish the run: it keeps
    // the data sets the file holds, as it writes them again.
    if (!stored && isFinished(State)) {
        Collection.Load(config, PlaneCount());
        // The panel was notified while the base loaded, before these data sets were there, so it
        // has to evaluate again.
        if (MeasurementPanel)
            MeasurementPanel->StateChanged();
    }
}
