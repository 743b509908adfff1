/*
 * Takes in the test mass for one plane of a test run, suggests a mass and angle for it, and
 * records whether the previous run's mass change is taken back. A pending stage goes through
 * Initialise, which fills the inputs and prepares the advice; changing the radius, the add or
 * remove choice or the reversion choice computes it again. AdviceMass and AdviceAngle carry the
 * suggestion to the accept button. The edit button toggles TestSetupFinished, and Confirm then
 * hands the run a finished correction or an empty list and sets the stage to match.
 */
#include "TFrame_MainPanelTestSetup.h"

#include "BalancerText.h"
#include "Buttons.h"
#include "Classes.h"
#include "EquonChannel.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "PxPanels.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_Unit.h"
#include "TFrame_Tolerance.h"
#include "Workflow.h"

#include <cmath>

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
// The test-mass column's width beside the reversion column.
constexpr int kTestmassWidth = 309;

double wrap(double a) {
    a = std::fmod(a, TwoPi);
    return a < 0.0 ? a + TwoPi : a;
}
} // namespace

// Aims 3 to 5 have no formula in ComputeTestMassAdvice, so they depend on a known vibrating mass.
bool IsTestMassAdviceAvailable(const MainParamsT& settings) {
    return settings.VibMassKnown || settings.BalanceAim < 3 || settings.BalanceAim > 5;
}

// Estimates a mass m1 at radius a, either from the measured displacement V or from twice the
// tolerance T, then converts it to radius r and shares it among n planes. phi is the angle of the
// displacement. A case without a usable result returns before Mass and Angle are filled in, so
// callers look at Valid first.
TestMassAdviceT ComputeTestMassAdvice(const MainParamsT& settings, double V, double phi, double a,
                                      double T, double r, int n, bool add) {
    TestMassAdviceT advice;
    // The formulas read T differently for each aim: as a velocity for 0, as mass times radius for
    // 1, and as a mass at radius a for 2.
    double m1 = 0.0;
    // A known vibrating mass takes precedence over the aim. The radius a cancels out in the
    // conversion below: V = 0.00002, mVib = 50, r = 0.1 and n = 2 give 0.00002 * 50 / 0.1 / 2 =
    // 0.005.
    if (settings.VibMassKnown)
        m1 = V / a * settings.mVib;
    else if (settings.BalanceAim == 0)
        m1 = 2.0 * T * settings.mRot / (a * TwoPi * settings.OpSpeed);
    else if (settings.BalanceAim == 1)
        m1 = 2.0 * T / a;
    else if (settings.BalanceAim == 2)
        m1 = 2.0 * T;
    else
        return advice;
    // Mass times radius stays the same when moving from a to r, so a smaller r asks for a larger
    // mass. Aim 1 with T = 0.001, r = 0.1 and n = 2 gives 2 * 0.001 / 0.1 / 2 = 0.01.
    const double m = m1 * a / r / n;
    // A radius, speed or plane count of 0 from damaged settings gives no
    // mass that could be put on the rotor.
    if (!std::isfinite(m) || m <= 0.0 || !std::isfinite(phi))
        return advice;
    double theta = phi;
    if (settings.SupportFlexibility == 1)
        theta = wrap(theta + Pi);
    // Material is removed at theta but added opposite to it. With SupportFlexibility 1 and adding,
    // the two half turns cancel: phi = 0.5 becomes 3.642, then 6.783, and wraps back to 0.5.
    advice.Angle = add ? wrap(theta + Pi) : wrap(theta);
    advice.Mass = m;
    advice.Valid = true;
    return advice;
}

// Rounds the angle to the nearest of N evenly spaced positions, numbered from f at startAngle. In
// degrees, with N = 12, start 0 and f = 1, an angle of 100 is 3.33 steps and gives position 4,
// while 350 rounds to step 12 and comes back to position 1. Without positions, or with an angle
// that is not finite, the result is f.
int FixedPositionNearAngle(double angle, double startAngle, int N, int f) {
    if (N < 1)
        return f;
    const double q = std::floor((angle - startAngle) * N / TwoPi + 0.5);
    if (!std::isfinite(q))
        return f;
    // The remainder is taken before the conversion to int, so a very large step count cannot
    // overflow it. An angle below the start gives a negative remainder: start 90 and angle 30 with
    // N = 12 is step -2, which becomes step 10.
    const double k = std::fmod(q, static_cast<double>(N));
    return f + static_cast<int>(k < 0.0 ? k + N : k);
}

TFrame_MainPanelTestSetup::TFrame_MainPanelTestSetup(TComponent* AOwner, TForm_Equon* window,
                                                     EquonChannel* channel)
    : TFrame_MainPanel(AOwner, window), Window(window), Channel(channel),
      Plane(channel ? channel->GetPlane() : 0) {
    // Plane was read from the channel in the initialiser list and is not read again in this file;
    // without a channel it is 0.
    SetBounds(0, 0, 609, 430);
    TestSetupFinished.Key = "TestSetupFinished";

    cxButton_Edit = PlaceControl<TBitBtn>(this, this, "cxButton_Edit", 557, 382, 44, 40);
    cxButton_Edit->Hint = BalancerTr("Einstellungen bestätigen und Ausgleich durchführen");
    cxButton_Edit->ShowHint = true;
    BlockingPanel = PlaceControl<TBlockingPanel>(this, this, "BlockingPanel", 0, 0, 609, 377);
    Panel = PlaceControl<TPanel>(this, this, "Panel", 0, 0, 609, 380, "");
    Panel->SetAlign(alTop);
    Panel->BevelOuter = bvNone;

    Panel_Reversion = PlaceControl<TPanel>(this, Panel, "Panel_Reversion", 0, 0, 300, 380, "");
    Panel_Reversion->SetAlign(alLeft);
    Panel_Header = PlaceControl<TPanel>(this, Panel_Reversion, "Panel_Header", 0, 0, 300, 21,
                                        "Rücknahme aus vorigem Lauf,  Ebene A");
    Panel_Header->SetAlign(alTop);
    Panel_Header->SetColor(clBlue);
    Panel_Header->Font().Color = clWhite;
    Label_ReversionExplanation =
        PlaceFixedLabel(this, Panel_Reversion, "Label_ReversionExplanation", 8, 28, 284, 40,
                        "Im vorigen Testlauf wurde eine Massenänderung in Ebene A durchgeführt.");
    Label_ReversionExplanation->WordWrap = true;
    Panel_ReversionChoice =
        PlaceControl<TPanel>(this, Panel_Reversion, "Panel_ReversionChoice", 8, 72, 284, 48, "");
    Panel_ReversionChoice->BevelOuter = bvNone;
    RadioButton_Revert =
        PlaceControl<TRadioButton>(this, Panel_ReversionChoice, "RadioButton_Revert", 0, 2, 280, 17,
                                   "Die Änderung wird rückgängig gemacht.");
    RadioButton_Keep = PlaceControl<TRadioButton>(this, Panel_ReversionChoice, "RadioButton_Keep",
                                                  0, 26, 280, 17, "Die Änderung bleibt erhalten.");
    // Set before the click handlers are attached further down, so this default cannot write a
    // reversion choice into a run.
    RadioButton_Revert->SetChecked(true);
    Panel_ReversionActions =
        PlaceControl<TPanel>(this, Panel_Reversion, "Panel_ReversionActions", 8, 124, 284, 200, "");
    Panel_ReversionActions->BevelOuter = bvNone;
    Label_LastMeasures = PlaceControl<TLabel>(this, Panel_ReversionActions, "Label_LastMeasures", 0,
                                              0, 200, 13, "Rücknahme:");
    Memo_LastMeasures =
        PlaceControl<TMemo>(this, Panel_ReversionActions, "Memo_LastMeasures", 0, 16, 284, 180);
    Memo_LastMeasures->ReadOnly = true;
    Memo_LastMeasures->Font().Style << fsBold;

    Panel_Testmass =
        PlaceControl<TPanel>(this, Panel, "Panel_Testmass", 300, 0, kTestmassWidth, 380, "");
    Panel_Testmass->SetAlign(alClient);
    Panel_Testmass->BevelOuter = bvNone;
    Frame_Cal = PlaceControl<TFrame_Cal>(this, Panel_Testmass, "Frame_Cal", 0, 0, 309, 209);
    cxButton_AcceptAdvice = PlaceControl<TButton>(this, Panel_Testmass, "cxButton_AcceptAdvice", 8,
                                                  214, 150, 25, "Vorschlag übernehmen");
    Panel_Advice = PlaceControl<TPanel>(this, Panel_Testmass, "Panel_Advice", 0, 244, 309, 130, "");
    Panel_AdviceHeader = PlaceControl<TPanel>(this, Panel_Advice, "Panel_AdviceHeader", 0, 0, 309,
                                              21, "Vorschlag für Testmasse");
    Panel_AdviceHeader->SetAlign(alTop);
    Label_Advice =
        PlaceFixedLabel(this, Panel_Advice, "Label_Advice", 8, 26, 293, 26,
                        "Es wurde ein Vorschlag für Betrag und Winkel der Testmasse errechnet:");
    Label_Advice->WordWrap = true;
    Label_AdviceResult =
        PlaceFixedLabel(this, Panel_Advice, "Label_AdviceResult", 8, 56, 293, 16, "");
    Label_AdviceResult->Font().Style << fsBold;
    Label_AdviceResult->Alignment = taCenter;
    Label_PositionExplanation = PlaceFixedLabel(
        this, Panel_Advice, "Label_PositionExplanation", 8, 78, 293, 40,
        "Bezugswinkel: Winkel 0° ist die Position des Rotors am Schwingungssensor, wenn der "
        "Drehzahltrigger schaltet.");
    Label_PositionExplanation->WordWrap = true;
    // Lies on the same rectangle as Panel_Advice; UpdateAdviceAvailability shows one of the two
    // and hides the other.
    Panel_Missing =
        PlaceControl<TPanel>(this, Panel_Testmass, "Panel_Missing", 0, 244, 309, 130, "");
    Panel_Missing->SetVisible(false);
    Label_MissingInput = PlaceFixedLabel(
        this, Panel_Missing, "Label_MissingInput", 8, 8, 293, 52,
        "Weil die schwingfähige Masse nicht bekannt ist, kann kein Vorschlag für die Testmasse "
        "unterbreitet werden. ");
    Label_MissingInput->WordWrap = true;
    Label_LinkToMassInput = PlaceControl<TLabel>(this, Panel_Missing, "Label_LinkToMassInput", 8,
                                                 64, 293, 13, "Schwingfähige Masse eintragen");

    OnResize = [this](TObject* s) { FrameResize(s); };
    cxButton_Edit->OnClick = [this](TObject* s) { cxButton_EditClick(s); };
    RadioButton_Revert->OnClick = [this](TObject* s) { RadioButton_RevertClick(s); };
    RadioButton_Keep->OnClick = [this](TObject* s) { RadioButton_KeepClick(s); };
    cxButton_AcceptAdvice->OnClick = [this](TObject* s) { cxButton_AcceptAdviceClick(s); };
    Label_LinkToMassInput->OnClick = [this](TObject* s) { Label_LinkToMassInputClick(s); };

    Frame_Cal->Setup(channel);
    Frame_Cal->Panel_Header->SetColor(channel ? channel->GetPlaneColor() : clBlue);
    Frame_Cal->Panel_Header->Font().Color = clWhite;
    Frame_Cal->Panel_Header->Font().Style >> fsBold;
    Frame_Cal->Panel_Border->BevelOuter = bvNone;
    Frame_Cal->Panel_Border->BevelInner = bvNone;
    Frame_Cal->SetAlign(alTop);
    // These three assignments take the place of any handlers set on the frame's controls, so each
    // replacement calls the frame's own method first and then renews the advice.
    Frame_Cal->RadioButton_Add->OnClick = [this](TObject* s) { Frame_CalRadioButton_AddClick(s); };
    Frame_Cal->RadioButton_Remove->OnClick = [this](TObject* s) {
        Frame_CalRadioButton_RemoveClick(s);
    };
    Frame_Cal->VrNumEdit_Radius->OnExit = [this](TObject* s) { Frame_CalVrNumEdit_RadiusExit(s); };
}

TFrame_MainPanelTestSetup::~TFrame_MainPanelTestSetup() = default;

void TFrame_MainPanelTestSetup::SetStage(RunStageT* stage) {
    TFrame_MainPanel::SetStage(stage);
    Run = stage ? dynamic_cast<BalanceRunT*>(stage->Run) : nullptr;
    PreviousRun = nullptr;
    // Both run pointers must be in place before StateChanged, because a pending stage initialises
    // the panel at once and reads them.
    if (Run && Run->Frame_RunManager)
        PreviousRun = dynamic_cast<BalanceRunT*>(Run->Frame_RunManager->GetRun(Run->Index - 1));
    StateChanged();
    UnitsChanged();
}

void TFrame_MainPanelTestSetup::StateChanged() {
    if (!Stage)
        return;
    // Just a pending stage resets the inputs; a running or finished one keeps what was entered and
    // merely blocks or frees it.
    if (Stage->State == ProcedureItemStateT::Pending) {
        Initialise();
        return;
    }
    const bool done = Stage->State == ProcedureItemStateT::Done;
    EditGlyphIndex = done ? 0 : 1;
    BlockingPanel->SetVisible(done);
}

void TFrame_MainPanelTestSetup::Lock() {
    cxButton_Edit->SetEnabled(false);
}

void TFrame_MainPanelTestSetup::Unlock() {
    cxButton_Edit->SetEnabled(true);
}

void TFrame_MainPanelTestSetup::UpdateSettings() {
    Frame_Cal->UnitsChanged();
}

void TFrame_MainPanelTestSetup::UnitsChanged() {
    Frame_Cal->UnitsChanged();
}

void TFrame_MainPanelTestSetup::FixedPositionsOn(int plane) {
    // Another plane's change is ignored, since this panel serves a single plane.
    if (plane == Plane)
        Frame_Cal->ShowFixedPositionInput();
}

void TFrame_MainPanelTestSetup::FixedPositionsOff(int plane) {
    if (plane == Plane)
        Frame_Cal->ShowAngleInput();
}

void TFrame_MainPanelTestSetup::FixedPositionCountChanged(int plane, int count) {
    if (plane == Plane)
        Frame_Cal->SetFixedPositionRange(count);
}

void TFrame_MainPanelTestSetup::GetConfiguration(TStringList* lines, const UnicodeString& prefix) {
    TestSetupFinished.WriteConfig(lines, "", prefix);
    Frame_Cal->WriteConfig(lines, "", prefix);
}

void TFrame_MainPanelTestSetup::SetConfiguration(ConfigIOT* config, const UnicodeString& prefix) {
    // Defaults and presets go in first so that the stored values read afterwards win over them.
    Initialise();
    TestSetupFinished.ReadConfig(config, "", prefix);
    Frame_Cal->ReadConfig(config, "", prefix);
}

void TFrame_MainPanelTestSetup::Initialise() {
    const bool fixed = Channel && Channel->FixedPositions;
    if (fixed) {
        FixedPositionsOn(Plane);
        const TFrame_Rotor* rotor = Channel->Frame_Rotor;
        FixedPositionCountChanged(Plane, rotor ? rotor->NumFixed.Value : 0);
    } else {
        FixedPositionsOff(Plane);
    }
    UpdateSettings();
    // Only the second test run takes back the first one's test mass: with
    // plane B measured first, the first test run is plane B's and its
    // previous run is the initial run, whose results must stay as measured.
    if (Window && Window->GetVibChannelCount() == 2 && Run && Run->Index == 2) {
        Memo_LastMeasures->Lines.Clear();
        if (PreviousRun) {
            PreviousRun->WriteCorrections(&Memo_LastMeasures->Lines, PreviousPlane());
            Memo_LastMeasures->Changed();
            // The radio buttons follow the flag stored in the previous run, so showing the panel
            // again keeps an earlier choice.
            if (PreviousRun->MassChangeRev[PreviousPlane()])
                RadioButton_Revert->SetChecked(true);
            else
                RadioButton_Keep->SetChecked(true);
        }
    }
    // Copies the channel's preset by writing it as configuration lines and reading them back with
    // the same empty suffix and prefix, so the keys match on both sides.
    if (TFrame_Cal* preset = Channel ? Channel->Frame_CalPreset : nullptr) {
        TStringList lines;
        preset->WriteConfig(&lines, "", "");
        ConfigIOT config(&lines);
        Frame_Cal->ReadConfig(&config, "", "");
    }
    // Comes after the reversion choice and the preset, because the advice depends on the previous
    // run's flag and on the radius and add or remove choice in Frame_Cal.
    UpdateAdviceAvailability();
    // The first test run has no test mass to take back, so the reversion column goes away and the
    // remaining column moves to the left for plane 0 and to the right for plane 1.
    if (Run && Run->Index == 1) {
        Panel_Reversion->SetVisible(false);
        // Its own width: made in a hidden area, the column has none yet.
        Panel_Testmass->SetAlign(Plane == 0 ? alLeft : alRight);
        Panel_Testmass->SetWidth(kTestmassWidth);
    }
    EditGlyphIndex = 1;
    BlockingPanel->SetVisible(false);
}

void TFrame_MainPanelTestSetup::UpdateAdviceAvailability() {
    AdviceAvailable = Window && IsTestMassAdviceAvailable(Window->MainParams);
    cxButton_AcceptAdvice->SetEnabled(AdviceAvailable);
    Panel_Advice->SetVisible(AdviceAvailable);
    Panel_Missing->SetVisible(!AdviceAvailable);
    if (AdviceAvailable)
        ComputeAdvice();
}

void TFrame_MainPanelTestSetup::ComputeAdvice() {
    if (!Window || !Run || !Run->Frame_RunManager)
        return;
    TFrame_RunManager* manager = Run->Frame_RunManager;
    // The advice needs a measurement of the rotor as it will be for this test. A mass change that
    // stays on makes the previous run the right basis; one that is taken back returns the rotor to
    // the state of run 0.
    BalanceRunT* reference = PreviousRun && !PreviousRun->MassChangeRev[PreviousPlane()]
                                 ? PreviousRun
                                 : dynamic_cast<BalanceRunT*>(manager->GetRun(0));
    // An unfinished reference run has no complete result to build on.
    if (!reference || reference->State != ProcedureItemStateT::Done)
        return;
    double V = 0.0;
    double phi = 0.0;
    // Peak displacement.
    reference->GetVectorPolar(Plane, 1, 6, V, phi);
    const TFrame_Rotor* rotor = Channel ? Channel->Frame_Rotor : nullptr;
    const TFrame_Tolerance* tolerance = Channel ? Channel->Frame_Tolerance : nullptr;
    if (!rotor || !tolerance)
        return;
    const TestMassAdviceT advice = ComputeTestMassAdvice(
        Window->MainParams, V, phi, rotor->RotorRadius.Value, tolerance->Tolerance.Value,
        Frame_Cal->CalRadius.Value, manager->PlaneCount, Frame_Cal->RadioButton_Add->Checked());
    if (!advice.Valid)
        return;
    // Kept in internal units for the accept button; just the caption below uses display units.
    AdviceMass = advice.Mass;
    AdviceAngle = advice.Angle;
    // Channel cannot be null here, because rotor and tolerance were both obtained through it.
    const TFrame_Unit* units = Channel->Frame_Unit;
    const double mass = units ? units->ToDisplayUnit(0, AdviceMass) : AdviceMass;
    const double angle = units ? units->ToDisplayUnit(4, AdviceAngle) : AdviceAngle;
    Label_AdviceResult->SetCaption(
        DoubleToAmp(mass) + " " + (units ? units->GetUnitName(0) : UnicodeString()) + " / " +
        DoubleToDeg(angle) + (units ? units->GetUnitName(4) : UnicodeString()));
}

// The first test run measures the plane of the first channel, so that is where its mass change
// sits. Everything except 1 maps to 0, which keeps the result usable as an index into
// MassChangeRev.
int TFrame_MainPanelTestSetup::PreviousPlane() const {
    const EquonChannel* first = Window ? Window->GetVibChannel(0) : nullptr;
    const int plane = first ? first->GetPlane() : 0;
    return plane == 1 ? 1 : 0;
}

void TFrame_MainPanelTestSetup::SetPreviousReverted(bool reverted) {
    if (!PreviousRun)
        return;
    // The flag is stored before the run updates its added unbalance, so that the update can take
    // the new choice into account.
    PreviousRun->MassChangeRev[PreviousPlane()] = reverted;
    PreviousRun->UpdateAddedUnbalance(PreviousPlane());
}

void TFrame_MainPanelTestSetup::FrameResize(TObject*) {
    // Ends 5 pixels above the edit button, so a finished set-up blocks the inputs but can still be
    // reopened: a button top of 382 gives a height of 377. A very small frame gives 0, not a
    // negative height.
    BlockingPanel->SetBounds(0, 0, Width(), std::max(0, cxButton_Edit->Top() - 5));
}

void TFrame_MainPanelTestSetup::cxButton_EditClick(TObject*) {
    // Toggled before Confirm, which acts on the new value: true finishes the set-up, false reopens
    // it.
    TestSetupFinished.Value = !TestSetupFinished.Value;
    Confirm();
    // The run manager's permission to repeat the test run joins this
    // condition once the run manager gives it.
    if (Window && Window->AnyPlaneUsesFixedPositions() && Window->BitBtn_MoreActions)
        Window->BitBtn_MoreActions->SetVisible(true);
}

void TFrame_MainPanelTestSetup::RadioButton_RevertClick(TObject*) {
    Panel_ReversionActions->SetVisible(true);
    SetPreviousReverted(true);
    // The stored flag decides which run the advice is based on, so the advice is computed after it
    // has changed.
    ComputeAdvice();
}

void TFrame_MainPanelTestSetup::RadioButton_KeepClick(TObject*) {
    Panel_ReversionActions->SetVisible(false);
    SetPreviousReverted(false);
    ComputeAdvice();
}

void TFrame_MainPanelTestSetup::cxButton_AcceptAdviceClick(TObject*) {
    const TFrame_Rotor* rotor = Channel ? Channel->Frame_Rotor : nullptr;
    // With fixed positions the mass can sit at a numbered position alone, so the advised angle is
    // replaced by that of the nearest one. In degrees, 12 positions from 0 turn an advice of 100
    // into position 4 at 90. Without rotor data the free angle is used.
    if (Channel && Channel->FixedPositions && rotor) {
        const int N = rotor->NumFixed.Value;
        const double s = rotor->FixedStartPos.Value;
        const int f = (Window ? Window->MainParams.FixPosStartIndex : 1);
        const int p = FixedPositionNearAngle(AdviceAngle, s, N, f);
        Frame_Cal->CalFixPos.Value = p;
        // Kept within one turn, as the test mass frame keeps a position's
        // angle: a start angle near a full turn puts the last positions
        // beyond it.
        Frame_Cal->CalAngle.Value = NormalizeCorrectionAngle(AngleOfFixedPosition(p, f, N, s));
        GUIParamT<int>::ToEdit(&Frame_Cal->CalFixPos, Frame_Cal->VrNumEdit_FixPos);
    } else {
        Frame_Cal->CalAngle.Value = AdviceAngle;
    }
    // The mass is taken over unchanged, even if the angle moved to a position. Value and edit
    // field are separate, hence the ToEdit calls after it.
    Frame_Cal->CalMass.Value = AdviceMass;
    GUIParamT<double>::ToEdit(&Frame_Cal->CalAngle, Frame_Cal->VrNumEdit_Angle);
    GUIParamT<double>::ToEdit(&Frame_Cal->CalMass, Frame_Cal->VrNumEdit_Mass);
}

void TFrame_MainPanelTestSetup::Label_LinkToMassInputClick(TObject*) {
    // The window's set-up page with the prediction data is shown from here
    // once the window has that page.
}

void TFrame_MainPanelTestSetup::Frame_CalRadioButton_AddClick(TObject* Sender) {
    // The frame's own handling runs first; the advice afterwards reads the state of the add
    // button.
    Frame_Cal->RadioButton_AddClick(Sender);
    if (AdviceAvailable)
        ComputeAdvice();
}

void TFrame_MainPanelTestSetup::Frame_CalRadioButton_RemoveClick(TObject* Sender) {
    Frame_Cal->RadioButton_RemoveClick(Sender);
    if (AdviceAvailable)
        ComputeAdvice();
}

void TFrame_MainPanelTestSetup::Frame_CalVrNumEdit_RadiusExit(TObject* Sender) {
    // The frame's own handling runs first, so that the advice can use the radius just entered:
    // half the radius doubles the advised mass.
    Frame_Cal->VrNumEdit_RadiusExit(Sender);
    if (AdviceAvailable)
        ComputeAdvice();
}

// Builds the run's correction from the current inputs when the set-up is finished, and hands over
// an empty list when it is reopened, so the run does not keep a test mass that is being edited.
void TFrame_MainPanelTestSetup::Confirm() {
    TestCorrections.clear();
    if (TestSetupFinished.Value) {
        auto m = std::make_unique<CorrectionByMassT>();
        m->Units = Channel ? Channel->Frame_Unit : nullptr;
        m->Index = 1;
        m->SetLimits(Frame_Cal->RadioButton_Remove->Checked() ? 1 : 0, false, 0.0);
        m->Radius = Frame_Cal->CalRadius.Value;
        // Mass times radius: 0.005 at a radius of 0.1 gives 0.0005.
        m->Unbalance = Frame_Cal->CalRadius.Value * Frame_Cal->CalMass.Value;
        m->SetRefAngle(Frame_Cal->CalAngle.Value);
        m->SetAngle(Frame_Cal->CalAngle.Value);
        const TFrame_Rotor* rotor = Channel ? Channel->Frame_Rotor : nullptr;
        // A typed angle may lie between positions, so the measure gets the position data before
        // Calculate runs. The start index must be the same one cxButton_AcceptAdviceClick uses, or
        // the position numbers would disagree.
        if (Channel && Channel->FixedPositions && rotor)
            m->SnapToFixedPosition(rotor->FixedStartPos.Value, rotor->NumFixed.Value,
                                   (Window ? Window->MainParams.FixPosStartIndex : 1));
        m->MassChangeKept = Frame_Cal->RadioButton_Remain->Checked();
        m->ShowRadius = true;
        m->Calculate();
        m->Finished = true;
        TestCorrections.push_back(std::move(m));
    }
    if (Run)
        Run->SetMeasures(std::move(TestCorrections), Plane);
    // A vector that was moved from has unspecified contents; clearing it gives a known empty
    // state.
    TestCorrections.clear();
    // The stage changes last, so whatever reacts to its new state finds the run's measures already
    // replaced.
    if (Stage) {
        if (TestSetupFinished.Value)
            Stage->SetDone();
        else
            Stage->SetRunning();
    }
}
