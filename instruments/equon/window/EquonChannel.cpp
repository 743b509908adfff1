/*
 * Ties one balancing plane of the window to its signal chain, its view frames and the runs.
 * CreateEndpoints makes two endpoints, one of the Connect methods hangs them behind the selected
 * input, TakeEndpointData copies their results into the channel, and DetachEndpoints releases
 * them. Changes of input state, fixed positions, angles and tolerance are stored here first and
 * then passed to the frames and, through the run manager, to the runs. CreateFrames has to run
 * before the frame pointers are of use; until then the getters return fallback values and the
 * notifications skip what is absent.
 */
#include "EquonChannel.h"

#include "BalancerValues.h"
#include "Chart.h"
#include "Classes.h"
#include "Inihelper.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_Journey.h"
#include "TFrame_Rotor.h"
#include "TFrame_SignalSource.h"
#include "TFrame_Target.h"
#include "TFrame_TargetPlane.h"
#include "TFrame_Tolerance.h"
#include "TFrame_Unit.h"
#include "TreeList.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZInput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Returned by TakeEndpointData for a null endpoint or one that is not this channel's.
constexpr int kBadArgument = -100;
// Settings version from which the plane keys carry "_Pl" + plane.
constexpr int PlaneKeyVersion = 109;
// Kinds of the run manager's plane notification.
constexpr int InputChangedKind = 0;
constexpr int UnderloadChangedKind = 2;
constexpr int OverloadChangedKind = 3;
// The under- and overload kinds only repaint the plane's status bars.
constexpr int StatusRepaintKind = OverloadChangedKind;

// The module the chain continues from; null when the factory refused.
template <class M, class... Args> VAZModule* Connect(VAZModule* parent, Args... args) {
    // Passing null through lets a chain be written as successive calls: once one link fails, the
    // later ones do nothing.
    if (parent == nullptr)
        return nullptr;
    // Starts as null, so a factory that sets nothing yields null, which the next Connect passes
    // on.
    M* module = nullptr;
    VAZAutoConnect(module, parent, args...);
    return module;
}

// Hangs the endpoint behind the last module of a chain and requests the endpoint's native data
// type only. With a null parent, from a chain that broke off, the endpoint stays as it was.
void ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint) {
    if (parent != nullptr && endpoint != nullptr)
        parent->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()), false);
}

// The parent test makes a repeated detach harmless and covers endpoints that were never connected.
void Detach(VAZEndpoint* endpoint) {
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}

} // namespace

// Frame_Unit points into the window object itself, so the window must outlive the channel. Without
// a window it is null and UpdateZeroAngle converts to degrees on its own.
EquonChannel::EquonChannel(TForm_Equon* window, int plane)
    : InstrumentChannelT(window), Plane(plane), Frame_Unit(window ? &window->Frame_Unit : nullptr),
      Window(window) {}

bool EquonChannel::IsMeasured() const {
    // The window's active planes may put plane B first: the channel is
    // looked for among them, not at its plane number.
    if (Window == nullptr)
        return false;
    for (int i = 0; i < Window->GetVibChannelCount(); ++i)
        if (Window->GetVibChannel(i) == this)
            return true;
    return false;
}

double EquonChannel::GetSIMultiplier() const {
    // While the endpoint hangs in a chain, the chain's own value counts; once detached, the value
    // stored in the channel does. The phase shift and the amplitude response follow the same rule,
    // so all three switch over together.
    if (VectorEndpoint != nullptr && VectorEndpoint->GetParent() != nullptr)
        return VectorEndpoint->GetSIMultiplier();
    return SIMultiplier;
}

double EquonChannel::GetPhaseShift(double f) const {
    if (VectorEndpoint != nullptr && VectorEndpoint->GetParent() != nullptr)
        return VectorEndpoint->GetPhaseShift(f);
    return PhaseShift;
}

double EquonChannel::GetAmplitudeResponse(double f) const {
    if (VectorEndpoint != nullptr && VectorEndpoint->GetParent() != nullptr)
        return VectorEndpoint->GetAmplitudeResponse(f);
    return AmplitudeResponse;
}

// VectorEndpoint doubles as the mark that both endpoints exist, so a second call changes nothing.
// AddEndpoint has to fill the member it is given, because the next line already uses it.
void EquonChannel::CreateEndpoints() {
    if (Window == nullptr || VectorEndpoint != nullptr)
        return;
    AddEndpoint(VectorEndpoint);
    VectorEndpoint->SetInstrument(Window, VAZ_DT_COMPLEX_DOUBLE);
    AddEndpoint(LevelEndpoint);
    LevelEndpoint->SetInstrument(Window, VAZ_DT_FRAME_DOUBLE);
}

// Builds two branches from the same input: the vector straight from the input, and the level
// through filters and an RMS stage. fMin must be above zero, as it is a divisor.
void EquonChannel::ConnectCheckChain(double fMin, double fMax) {
    if (!IsMeasured())
        return;
    VAZInput* input = GetInput24()->GetCurrentInput();
    VAZModule* trigger = Window->GetTriggerInput();
    const unsigned char order = Window->FilterOrder;
    // The time handed over is 1.1 periods of the lowest frequency: fMin 10 gives 0.11. With no
    // input, Connect returns null and the endpoint is not connected.
    ConnectEndpoint(Connect<VAZVector>(input, 1.1 / fMin, 1, 1, trigger), VectorEndpoint);
    if (input != nullptr) {
        VAZModule* m = input;
        // A lowpass is added only if the input lets through more than ten times fMax. For fMax 50,
        // an input limit of 1000 gets a filter at 500, while one of 400 stays unfiltered.
        if (input->GetfLP() > 10.0 * fMax)
            m = Connect<TVRTPIIR>(m, 10.0 * fMax, order);
        // The highpass corner is half of fMin, but never below the input's own. For fMin 10, an
        // input corner of 2 gives 5 and one of 8 gives 8.
        double h = 0.5 * fMin;
        if (input->GetfHP() > h)
            h = input->GetfHP();
        // This factory is called directly and not through Connect, so a lowpass that was refused
        // has to be caught here.
        m = m != nullptr
                ? VAZConnectHPInt(m, h, order, static_cast<signed char>(Window->GetIntegrations()))
                : nullptr;
        // The RMS frame is the reciprocal of the frame rate, so a rate of 4 gives 0.25. A rate of
        // zero or less would make no usable frame and falls back to 1.
        const double frame = Window->FrameRate > 0.0f ? 1.0 / Window->FrameRate : 1.0;
        ConnectEndpoint(Connect<TVRTRMS>(m, frame), LevelEndpoint);
    }
    // Drops values taken from an earlier chain, so they can't pass for results of this one. This
    // also happens when there is no input.
    NewValues.clear();
}

// Unlike the check chain, this one feeds only the vector endpoint and filters the signal before
// the vector is formed. It does not ask IsMeasured, so the choice of channels lies with the
// caller.
void EquonChannel::ConnectMeasurementChain() {
    if (Window == nullptr)
        return;
    VAZInput* input = GetInput24()->GetCurrentInput();
    if (input == nullptr)
        return;
    const SpeedBandT& band = Window->Band;
    const unsigned char order = Window->FilterOrder;
    VAZModule* m = input;
    // Each filter is added only where the speed band is narrower than the input's own limits;
    // otherwise the input already does the limiting.
    if (input->GetfLP() > band.Upper)
        m = Connect<TVRTPIIR>(m, band.Upper, order);
    if (m != nullptr && band.Lower > input->GetfHP())
        m = Connect<TVRHPIIR>(m, band.Lower, order);
    // The deviation is a percentage, and the time is 1.1 periods at the slowest permitted speed.
    // With 5 percent and a reference speed of 25 that is 1.1 / (0.95 * 25), about 0.046. The
    // deviation must stay below 100 and the speed above zero to keep the divisor positive.
    const double d = Window->MainParams.SpeedDeviation * 0.01;
    const double processTime = 1.1 / ((1.0 - d) * Window->ReferenceSpeed);
    ConnectEndpoint(Connect<VAZVector>(m, processTime, 1, 1, Window->GetTriggerInput()),
                    VectorEndpoint);
}

void EquonChannel::DetachEndpoints() {
    Detach(VectorEndpoint);
    Detach(LevelEndpoint);
}

// Returns 0 for either of the channel's endpoints, even if it had no data. Callers see that case
// from an empty NewValues or from HasLevel being false.
int EquonChannel::TakeEndpointData(VAZModule* endpoint) {
    if (endpoint == nullptr)
        return kBadArgument;
    if (endpoint == VectorEndpoint) {
        unsigned int n = 0;
        const auto* values = static_cast<const std::complex<double>*>(
            VectorEndpoint->GetOutBuffer(VAZ_DT_COMPLEX_DOUBLE, n));
        // Without a buffer the count is forced to zero, so the assign below gets an empty range
        // and clears the old values.
        if (values == nullptr)
            n = 0;
        NewValues.assign(values, values + n);
        return 0;
    }
    if (endpoint == LevelEndpoint) {
        unsigned int n = 0;
        const auto* values =
            static_cast<const double*>(LevelEndpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, n));
        // HasLevel separates a measured level of 0.0 from no measurement. Only the first value of
        // the frame is used.
        HasLevel = values != nullptr && n > 0;
        Level = HasLevel ? values[0] : 0.0;
        return 0;
    }
    return kBadArgument;
}

// ---------------------------------------------------------------- the input

VAZInput* EquonChannel::ActiveAnalogInput() const {
    // An inactive selection counts as no input, so the reconfigure, overload and underload checks
    // ignore events from it.
    const InstrumentInput24T* selection = GetInput24();
    return selection && selection->IsActive() ? selection->GetCurrentInput() : nullptr;
}

void EquonChannel::RefillInputBox() {
    if (Frame_SignalSource)
        GetInput24()->UpdateInputBox(Frame_SignalSource->ComboBox_Inputs);
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->ForEachRunSet(Plane, InputChangedKind);
}

void EquonChannel::CheckReconfigure(VAZInput* input) {
    if (input == nullptr || input != ActiveAnalogInput())
        return;
    // Events of an input other than the active one were dropped above, so another channel's input
    // can't switch the window off from here.
    if (Window && Window->SwitchedOn)
        Window->SwitchOff();
    if (Frame_SignalSource)
        Frame_SignalSource->UpdateSensorText();
}

void EquonChannel::CheckValidity(VAZInput* input) {
    if (!IsInputActive(input))
        return;
    // SetValid comes first in the condition, so the new validity is stored even without a window.
    // The runs hear of it only when SetValid returns true.
    if (SetValid(input->IsValid()) && Window && Window->Frame_RunManager)
        Window->Frame_RunManager->ForEachRunSet(Plane, InputChangedKind);
}

void EquonChannel::FlashCallback(bool on) {
    // Repeated calls with the same state end here and cause no repaint in the runs.
    if (FlashOn == on)
        return;
    FlashOn = on;
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->ForEachRunSet(Plane, StatusRepaintKind);
}

void EquonChannel::CheckOverload(VAZInput* input) {
    if (input == nullptr || input != ActiveAnalogInput())
        return;
    // As with the validity, the state is set before the window is tested, so reordering this
    // condition would lose the update on a channel without a window.
    if (GetInput24()->SetOverload(input->IsOverload()) && Window && Window->Frame_RunManager)
        Window->Frame_RunManager->ForEachRunSet(Plane, OverloadChangedKind);
}

void EquonChannel::CheckUnderload(VAZInput* input) {
    if (input == nullptr || input != ActiveAnalogInput())
        return;
    if (GetInput24()->SetUnderload(input->IsUnderload()) && Window && Window->Frame_RunManager)
        Window->Frame_RunManager->ForEachRunSet(Plane, UnderloadChangedKind);
}

void EquonChannel::WriteSignalSource(TStringList* lines) {
    // The signal source keys carry "_Ch" plus the plane number, "_Ch0" for plane A, in writing and
    // reading alike. They do not depend on the settings version as the plane keys do.
    if (Frame_SignalSource)
        Frame_SignalSource->WriteKeys(lines, "_Ch" + IntToStr(Plane));
}

void EquonChannel::ReadSignalSource(ConfigIOT* config) {
    if (Frame_SignalSource)
        Frame_SignalSource->ReadKeys(config, "_Ch" + IntToStr(Plane));
}

// ------------------------------------------------------------- plane frames

void EquonChannel::CreateFrames() {
    // Frame_Rotor serves as the mark that the frames are already taken over.
    if (Window == nullptr || Frame_Rotor != nullptr)
        return;
    // The frames carry the plane's number (1 for A) in their names.
    const bool b = Plane == 1;
    Frame_Rotor = b ? Window->Frame_Rotor_2 : Window->Frame_Rotor_1;
    Frame_Tolerance = b ? Window->Frame_Tolerance_2 : Window->Frame_Tolerance_1;
    Frame_TargetPlane = Window->Frame_Target ? Window->Frame_Target->PlaneFrame(Plane) : nullptr;
    Frame_CalPreset = b ? Window->Frame_CalPreset_2 : Window->Frame_CalPreset_1;
    Frame_CorrectionPreset =
        b ? Window->Frame_CorrectionPreset_2 : Window->Frame_CorrectionPreset_1;
    // A reference to the window's own member, so a frame created below is known to the window as
    // well as to this channel.
    TFrame_SignalSource*& source = b ? Window->Frame_SignalSource_2 : Window->Frame_SignalSource_1;
    if (source == nullptr) {
        source = new TFrame_SignalSource(Window);
        source->SetName(b ? "Frame_SignalSource_2" : "Frame_SignalSource_1");
    }
    Frame_SignalSource = source;
    Frame_Journey = b ? Window->Frame_Journey_2 : Window->Frame_Journey_1;
    Frame_CorrectionSum = new TFrame_CorrectionSum(Window);
    // This name counts from zero, "FrameSummary0" for plane A, unlike the frames numbered 1 and 2.
    Frame_CorrectionSum->SetName("FrameSummary" + IntToStr(Plane));
    Frame_CorrectionSum->SetAlign(alTop);
    TranslateComponent(Frame_CorrectionSum, "Balancer");
    // The frames are bound only after the pointers above are set, so a frame that asks the channel
    // for a value held by another one, such as the correction radius, gets it.
    if (Frame_Rotor)
        Frame_Rotor->SetChannel(this);
    if (Frame_Tolerance)
        Frame_Tolerance->SetChannel(this);
    if (Frame_TargetPlane)
        Frame_TargetPlane->SetChannel(this);
    Frame_SignalSource->Bind(this);
    Frame_CorrectionSum->ShowCorrection(this);
    if (Frame_Journey) {
        Frame_Journey->SetChannel(this);
        Frame_Journey->InitChart();
    }
    if (Frame_CalPreset)
        Frame_CalPreset->Setup(this);
    if (Frame_CorrectionPreset)
        Frame_CorrectionPreset->ShowPreferredPlane(this);
    if (Frame_Tolerance)
        Frame_Tolerance->ApplyBalanceAim();
    RefreshFrames();
}

TColor EquonChannel::GetPlaneColor() const {
    return Plane == 1 ? clPurple : clBlue;
}

TColor EquonChannel::GetPlaneColor2() const {
    return Plane == 1 ? clFuchsia : clAqua;
}

// Takes the stored count, whereas ApplyFixedPosition takes the one shown in the edit field. A
// stored 0 gives 1 and 500 gives 360, so callers can divide by the result.
int EquonChannel::GetFixedPositionCount() const {
    // A rotor has 1 to 360 positions, whatever count damaged settings hold.
    return Frame_Rotor ? std::clamp(Frame_Rotor->NumFixed.Value, 1, 360) : 1;
}

// The angle is in radians; GetAxisRotation converts it to degrees.
double EquonChannel::GetFixedStartAngle() const {
    return Frame_Rotor ? Frame_Rotor->FixedStartPos.Value : 0.0;
}

void EquonChannel::SetFixedPositionsOn() {
    // The flag must be set first, because ApplyFixedPosition at the end returns at once while it
    // is false. That call also updates the journey's grid and the zero angle.
    FixedPositions = true;
    if (Frame_CorrectionSum)
        Frame_CorrectionSum->UseFixedPositions();
    if (Frame_CalPreset)
        Frame_CalPreset->ShowFixedPositionInput();
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->NotifyFixedPositionsOn(Plane);
    ApplyFixedPosition();
}

void EquonChannel::SetFixedPositionsOff() {
    FixedPositions = false;
    if (Frame_CorrectionSum)
        Frame_CorrectionSum->UseFreeAngle();
    if (Frame_Journey)
        Frame_Journey->SetAngleGrid();
    if (Frame_CalPreset)
        Frame_CalPreset->ShowAngleInput();
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->NotifyFixedPositionsOff(Plane);
    // Called directly, since ApplyFixedPosition does nothing once fixed positions are off. For the
    // same reason the journey's grid is set above.
    UpdateZeroAngle();
}

// Passes the shown position count to the frames and runs and returns it, or returns 0 if the plane
// uses free angles.
int EquonChannel::ApplyFixedPosition() {
    if (!FixedPositions)
        return 0;
    int n = 1;
    if (Frame_Rotor) {
        // The finite test has to come before the cast, as converting NaN or infinity to int is
        // undefined. 12.7 becomes 12, 0.5 becomes 1 and 1000 becomes 360.
        const double shown = Frame_Rotor->VrNumEdit_NumFixed->Value();
        // A plane with fixed positions has at least one.
        n = std::isfinite(shown) && shown >= 1.0 ? static_cast<int>(std::min(shown, 360.0)) : 1;
    }
    if (Frame_CorrectionSum)
        Frame_CorrectionSum->SetFixedPositionCount(n);
    if (Frame_Journey)
        Frame_Journey->SetAngleGrid();
    if (Frame_CalPreset)
        Frame_CalPreset->SetFixedPositionRange(n);
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->NotifyFixedPositionCountChanged(Plane, n);
    UpdateZeroAngle();
    return n;
}

// Position numbers count from the configured start index, or from 1 without a window, matching the
// labels FixedPositionLabel writes.
double EquonChannel::AngleFromFixedPosition(int k) const {
    const int s = Window ? Window->MainParams.FixPosStartIndex : 1;
    return AngleOfFixedPosition(k, s, GetFixedPositionCount(), GetFixedStartAngle());
}

double EquonChannel::GetDisplayRotation() const {
    return Window ? Window->MainParams.AngleRotation : 0.0;
}

// Result in degrees. With a display rotation of 90 and a start angle of 30 degrees, the
// mathematical direction gives 120 and the other one 60.
double EquonChannel::GetAxisRotation() const {
    const double display = GetDisplayRotation();
    if (!FixedPositions)
        return display;
    const double start = GetFixedStartAngle() * 180.0 / std::numbers::pi;
    const bool math = Window == nullptr || Window->MainParams.AngleDirMath;
    return math ? display + start : display - start;
}

// Stores the rotation and the whole-number zero angle, then tells the frames and runs. Both values
// must be set before those calls, so that a receiver reading them gets the new ones.
void EquonChannel::UpdateZeroAngle() {
    ZeroAngleRotation = Window ? Window->MainParams.AngleRotation : 0;
    const double c = FixedPositions ? GetFixedStartAngle() : 0.0;
    double a = Frame_Unit ? Frame_Unit->ToUnit(AngleUnitRow, 0, c) : c * 180.0 / std::numbers::pi;
    // A start angle that is not negative must not turn negative through the unit conversion, so it
    // is held at zero.
    if (a < 0.0 && c >= 0.0)
        a = 0.0;
    const bool math = Window == nullptr || Window->MainParams.AngleDirMath;
    // Fractions are cut off towards zero. A rotation of 90 and a start of 22.5 give 112 in the
    // mathematical direction and 67 in the other.
    ZeroAngle = static_cast<int>(std::trunc(math ? ZeroAngleRotation + a : ZeroAngleRotation - a));
    if (Frame_CorrectionSum)
        Frame_CorrectionSum->SetAngleConvention();
    if (Frame_Journey)
        Frame_Journey->SetAngleConvention();
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->NotifyAngleConventionChanged(Plane);
}

void EquonChannel::FixedPositionLabel(TPolarSeries* series, int index, UnicodeString& text) const {
    // With free angles the text is left as the caller passed it, so the axis keeps its own labels.
    if (!FixedPositions)
        return;
    const int n = GetFixedPositionCount();
    int j = index;
    // Clockwise labels run backwards: with 8 positions index 3 becomes 5. The double modulo keeps
    // index 0 at 0 and brings results below zero back into range.
    if (series && series->ClockWiseLabels)
        j = ((n - j) % n + n) % n;
    // Rounds n / 12 up, so at most 12 labels appear: 8 positions give step 1, 30 and 36 give step
    // 3. With start index 1, 36 positions are labelled 1, 4, 7 and so on, and the rest get an
    // empty text.
    const int step = n / 12 + (n % 12 != 0 ? 1 : 0);
    const int first = Window ? Window->MainParams.FixPosStartIndex : 1;
    text = step > 0 && j % step == 0 ? IntToStr(j + first) : UnicodeString();
}

// Zero also stands for a missing rotor frame, so check it before dividing by the radius.
double EquonChannel::GetCorrectionRadius() const {
    return Frame_Rotor ? Frame_Rotor->RotorRadius.Value : 0.0;
}

double EquonChannel::GetTolerance() const {
    return Frame_Tolerance ? Frame_Tolerance->Tolerance.Value : 0.0;
}

void EquonChannel::ToleranceChanged() {
    // The manager's list may hold runs that are not balance runs; the cast skips those.
    if (TFrame_RunManager* manager = Window ? Window->Frame_RunManager.get() : nullptr)
        for (auto& run : manager->Runs)
            if (auto* balance = dynamic_cast<BalanceRunT*>(run.get()))
                balance->ToleranceChanged(Plane);
    // The journey's tolerance circle follows.
    if (Frame_Journey)
        Frame_Journey->ShowTolerance();
}

void EquonChannel::UpdateVibrationCaption() {
    if (Window == nullptr || Frame_Unit == nullptr)
        return;
    const int row = AimUnitRow(Window->MainParams.HistoryMeasurand);
    // The column may be absent; the journey is still redrawn below, because its points depend on
    // the same measurand.
    if (TcxTreeListColumn* column = Window->JourneyVibColumn(Plane))
        column->Caption = Frame_Unit->GetSymbol(row) + " in " + Frame_Unit->GetUnitName(row);
    if (Frame_Journey) {
        Frame_Journey->ShowTolerance();
        Frame_Journey->Rebuild();
    }
}

void EquonChannel::RefreshFrames() {
    if (Frame_Tolerance)
        Frame_Tolerance->UnitsChanged();
    if (Frame_Rotor)
        Frame_Rotor->UnitsChanged();
    if (Frame_CalPreset)
        Frame_CalPreset->UnitsChanged();
    if (Frame_CorrectionSum)
        Frame_CorrectionSum->UnitsChanged();
    // Frame_CorrectionSetup is used without a test here and in the config methods, so a preset
    // frame must have it from the start.
    if (Frame_CorrectionPreset)
        Frame_CorrectionPreset->Frame_CorrectionSetup->UnitsChanged();
    if (Frame_Journey) {
        // Tolerance circle and points in the new units.
        Frame_Journey->ShowTolerance();
        Frame_Journey->Rebuild();
    }
}

void EquonChannel::SetJourneyBandVisible(bool visible) {
    // Band 0 holds the run names, bands 1 and 2 planes A and B.
    TcxTreeList* table = Window ? Window->cxTreeList_Journey : nullptr;
    // Plane A needs at least two bands and plane B three; a table with fewer is left unchanged.
    if (table != nullptr && Plane + 1 < table->BandCount())
        table->Bands(Plane + 1)->Visible = visible;
}

void EquonChannel::ShowPlane() {
    // The casts give the list one common pointer type, and a null frame stays null through them,
    // so the test in the loop still works.
    for (TControl* c :
         {static_cast<TControl*>(Frame_Rotor), static_cast<TControl*>(Frame_Tolerance),
          static_cast<TControl*>(Frame_TargetPlane), static_cast<TControl*>(Frame_SignalSource),
          static_cast<TControl*>(Frame_Journey), static_cast<TControl*>(Frame_CalPreset),
          static_cast<TControl*>(Frame_CorrectionPreset)})
        if (c)
            c->SetVisible(true);
    SetJourneyBandVisible(true);
    // Only plane A's summary is in front; the user turns to plane B's.
    if (Frame_CorrectionSum)
        Frame_CorrectionSum->SetVisible(Plane == 0);
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->ForEachRunSet2(Plane, true);
    // Set last, so code called by the steps above still sees the old state. HidePlane keeps the
    // same order.
    Active = true;
}

void EquonChannel::HidePlane() {
    for (TControl* c :
         {static_cast<TControl*>(Frame_Rotor), static_cast<TControl*>(Frame_Tolerance),
          static_cast<TControl*>(Frame_TargetPlane), static_cast<TControl*>(Frame_SignalSource),
          static_cast<TControl*>(Frame_Journey), static_cast<TControl*>(Frame_CalPreset),
          static_cast<TControl*>(Frame_CorrectionPreset)})
        if (c)
            c->SetVisible(false);
    SetJourneyBandVisible(false);
    // Hidden for both planes, whereas ShowPlane brings only plane A's summary back.
    if (Frame_CorrectionSum)
        Frame_CorrectionSum->SetVisible(false);
    if (Window && Window->Frame_RunManager)
        Window->Frame_RunManager->ForEachRunSet2(Plane, false);
    Active = false;
}

void EquonChannel::WriteConfig(TStringList* lines) {
    if (!lines)
        return;
    // Keys are written in the newer form only, so settings holding them must carry version 109 or
    // higher for ReadConfig to find them.
    const UnicodeString suffix = "_Pl" + IntToStr(Plane);
    if (Frame_TargetPlane)
        Frame_TargetPlane->WriteAssignments(lines, suffix);
    if (Frame_Rotor)
        Frame_Rotor->WriteConfig(lines, suffix);
    if (Frame_Tolerance)
        Frame_Tolerance->WriteConfig(lines, suffix);
    if (Frame_CalPreset)
        Frame_CalPreset->WriteConfig(lines, suffix, "");
    if (Frame_CorrectionPreset)
        Frame_CorrectionPreset->Frame_CorrectionSetup->WriteConfig(lines, "", suffix);
}

void EquonChannel::ReadConfig(ConfigIOT* config, int version) {
    if (!config)
        return;
    // For plane B, version 108 reads keys ending in "_Ch1" and version 109 those ending in "_Pl1".
    const UnicodeString suffix = (version >= PlaneKeyVersion ? "_Pl" : "_Ch") + IntToStr(Plane);
    if (Frame_TargetPlane) {
        TcxTreeList* tree = Frame_TargetPlane->Frame_Target
                                ? Frame_TargetPlane->Frame_Target->cxTreeList_UAdd
                                : nullptr;
        // Brackets the reading so that the tree handles the new assignments as one update. The
        // pointer is fetched once, so both calls reach the same tree and stay paired.
        if (tree)
            tree->BeginUpdate();
        Frame_TargetPlane->ReadAssignments(config, suffix);
        if (tree)
            tree->EndUpdate();
    }
    if (Frame_Rotor)
        Frame_Rotor->ReadConfig(config, suffix);
    if (Frame_Tolerance)
        Frame_Tolerance->ReadConfig(config, suffix);
    if (Frame_CalPreset)
        Frame_CalPreset->ReadConfig(config, suffix, "");
    if (Frame_CorrectionPreset)
        Frame_CorrectionPreset->Frame_CorrectionSetup->ReadConfig(config, "", suffix);
}

// Only stores the values and notifies nobody. The target is taken over even when switched off, so
// readers have to check TargetOn before using it.
void EquonChannel::TargetChanged(bool on, const std::complex<double>& target) {
    TargetOn = on;
    TargetUnbalance = target;
}
