/*
 * Measures the speed and turns it into a status. SwitchOn connects the endpoints to a chain of
 * speed, minimum, mean and maximum; Evaluate fetches their latest values and passes them to
 * EvaluateValues, which stores them, picks the status and updates the display on request. Bind
 * must run before SwitchOn, since it creates the endpoints and sets the window. Speeds are kept in
 * Hz and limits as fractions; they are converted to the chosen unit or to percent for display.
 */
#include "TFrame_Speed.h"

#include "BalancerText.h"
#include "Buttons.h"
#include "EquonChannel.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "Inihelper.h"
#include "ParamText.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TFrame_Unit.h"
#include "Translate.h"
#include "VAZEndpoint.h"
#include "VAZFactories.h"
#include "VAZSlow.h"
#include "VAZSpeed.h"
#include "VrExtra.h"

#include <algorithm>
#include <cmath>

namespace {

// The row passed to Frame_Unit. Conversion and unit name must use the same row, or number and unit
// would not match.
constexpr int SpeedRow = 5;
constexpr int BaseHeight = 64;
// Added to BaseHeight while the pause controls show: 64 + 48 = 112, the height laid out in the
// constructor.
constexpr int PauseHeight = 48;
const char* const NoValue = " -- ";

// Accepts null and unconnected endpoints, so switching on or off twice in a row does no harm.
void Detach(VAZEndpoint* endpoint) {
    if (endpoint != nullptr && endpoint->GetParent() != nullptr)
        endpoint->DisconnectFromParent();
}

void ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint) {
    if (parent != nullptr && endpoint != nullptr)
        parent->ConnectChildModule(endpoint, VAZDataTypeBit(endpoint->GetNativeInput()), false);
}

} // namespace

TFrame_Speed::TFrame_Speed(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 608, 112);
    GroupBox =
        PlaceControl<TGroupBox>(this, this, "GroupBox", 0, 0, 608, 112, " Drehzahlüberwachung ");
    GroupBox->SetAlign(alClient);
    Label1 = PlaceFixedLabel(this, GroupBox, "Label1", 10, 24, 28, 18, "Ist");
    Panel_Actual = PlaceControl<TPanel>(this, GroupBox, "Panel_Actual", 40, 18, 130, 28);
    Panel_Actual->Font().Style << fsBold;
    Panel_Actual->BevelOuter = bvLowered;
    Panel_AdditionalInfo =
        PlaceControl<TPanel>(this, GroupBox, "Panel_AdditionalInfo", 176, 12, 424, 44);
    Panel_AdditionalInfo->SetCaption("");
    Panel_AdditionalInfo->BevelOuter = bvNone;
    Label_Set = PlaceFixedLabel(this, Panel_AdditionalInfo, "Label_Set", 0, 12, 32, 18, "Soll");
    Panel_Set = PlaceControl<TPanel>(this, Panel_AdditionalInfo, "Panel_Set", 34, 6, 110, 28);
    Panel_Set->BevelOuter = bvLowered;
    Bevel2 = PlaceControl<TBevel>(this, Panel_AdditionalInfo, "Bevel2", 150, 2, 2, 40);
    VrBar_Diff =
        PlaceControl<TVrPowerMeter>(this, Panel_AdditionalInfo, "VrBar_Diff", 160, 4, 180, 20);
    VrBar_Diff->Bidirectional = true;
    // A starting scale until SetDeviationRange is called. The markers sit at about two thirds of
    // the range, the proportion that method keeps.
    VrBar_Diff->SetMinValue(-100);
    VrBar_Diff->SetMaxValue(100);
    VrBar_Diff->Marker1.Visible = true;
    VrBar_Diff->Marker1.Position = -66;
    VrBar_Diff->Marker2.Visible = true;
    VrBar_Diff->Marker2.Position = 66;
    VrBar_Diff->UnitsText = "%s%%";
    // A light trough: an empty bar (0 %) stays visible, and the green or
    // red deviation stands out against it.
    VrBar_Diff->BackColor = clWindow;
    VrBar_Diff->FillColor = clGreen;
    Label_Difference = PlaceFixedLabel(this, Panel_AdditionalInfo, "Label_Difference", 160, 26, 100,
                                       16, "Abweichung");
    Label_Err = PlaceFixedLabel(this, Panel_AdditionalInfo, "Label_Err", 348, 6, 72, 18, NoValue);
    Bevel_BottomLine = PlaceControl<TBevel>(this, GroupBox, "Bevel_BottomLine", 8, 62, 592, 2);
    Label_Pause = PlaceFixedLabel(this, GroupBox, "Label_Pause", 10, 78, 300, 18,
                                  "Messung pausieren / fortsetzen");
    cxButton_Pause = PlaceControl<TSpeedButton>(this, GroupBox, "cxButton_Pause", 460, 66, 40, 40);
    cxButton_Record =
        PlaceControl<TSpeedButton>(this, GroupBox, "cxButton_Record", 506, 66, 40, 40);
    for (TSpeedButton* button : {cxButton_Pause, cxButton_Record}) {
        // One group index makes the buttons exclude each other: pressing one releases the other.
        button->SetGroupIndex(1);
        button->SetAllowAllUp(true);
    }
    cxButton_Pause->SetDown(true);
    cxButton_Pause->OnClick = [this](TObject* s) { cxButton_PauseClick(s); };
    cxButton_Record->OnClick = [this](TObject* s) { cxButton_RecordClick(s); };
    Panel_Actual->SetCaption(NoValue);
    Panel_Set->SetCaption(NoValue);
    VrBar_Diff->SetValue(0);
    TranslateComponent(this, "Balancer");
}

void TFrame_Speed::Bind(TForm_Equon* window) {
    Window = window;
    Frame_Unit = window ? &window->Frame_Unit : nullptr;
    // The endpoints are created once; binding again keeps the existing ones.
    if (window && window->Channels[0] && Endpoints[0] == nullptr)
        for (VAZEndpoint*& endpoint : Endpoints) {
            // The loop variable is a reference because AddEndpoint stores the new endpoint in it.
            // The data type set below must match the one Evaluate asks for, which reads the buffer
            // as doubles.
            window->Channels[0]->AddEndpoint(endpoint);
            endpoint->SetInstrument(window, VAZ_DT_FRAME_DOUBLE);
        }
    if (window) {
        MinSpeed = window->MainParams.MinSpeed;
        // The parameter is a percentage, the field a fraction: 2 becomes 0.02.
        Deviation = window->MainParams.SpeedDeviation / 100.0;
    }
    Status = NoSpeed;
    SetMonitorMode(0);
    // Needs Window to be set already, because hiding the pause controls makes the window fit its
    // layout again.
    ShowSwitchedOff();
}

// Expects a value already converted to the display unit. Without Frame_Unit the text says Hz,
// which fits because callers then pass the unconverted value.
UnicodeString TFrame_Speed::SpeedText(double displayValue) const {
    const UnicodeString unit = Frame_Unit ? Frame_Unit->GetUnitName(SpeedRow) : UnicodeString("Hz");
    const UnicodeString number =
        unit == "Hz" ? DoubleToHz(displayValue) : DoubleToRpm(displayValue);
    return number + " " + unit;
}

void TFrame_Speed::SetMonitorMode(int mode) {
    SpeedMonitorMode = mode;
    Panel_AdditionalInfo->SetVisible(mode != 0);
    for (TControl* c : std::initializer_list<TControl*>{Label_Set, Panel_Set, Bevel2})
        c->SetVisible(mode == 2);
    // The reference text is made only here, so a later change of RefSpeed or of the unit shows
    // after the next call.
    if (mode == 2) {
        const double shown = Frame_Unit ? Frame_Unit->ToDisplayUnit(SpeedRow, RefSpeed) : RefSpeed;
        Panel_Set->SetCaption(SpeedText(shown));
    } else {
        Panel_Set->SetCaption("--");
    }
}

void TFrame_Speed::SwitchOn(double frameRate) {
    // Switching on again rebuilds the chain: the endpoints leave the old one.
    for (VAZEndpoint* endpoint : Endpoints)
        Detach(endpoint);
    if (Window) {
        MinSpeed = Window->MainParams.MinSpeed;
        Deviation = Window->MainParams.SpeedDeviation / 100.0;
        VAZModule* input = Window->GetTriggerInput();
        // Two periods at the minimum speed: 5 Hz gives 0.4 s. A minimum of zero gives 0 and avoids
        // the division.
        const double timeout = MinSpeed > 0.0 ? 2.0 / MinSpeed : 0.0;
        VAZSpeed* speed = nullptr;
        if (input != nullptr)
            VAZAutoConnect(speed, input, timeout, 0.0);
        int frames = 10;
        // The statistics cover twice the timeout, but at least 10 frames. With 0.4 s, 50 frames
        // per second give 40 frames, while 10 per second give 8 and the count stays at 10. Values
        // that are not finite or reach a million also keep 10, so the cast to int cannot overflow.
        const double wanted = std::ceil(2.0 * timeout * frameRate);
        if (std::isfinite(wanted) && wanted > frames && wanted < 1e6)
            frames = static_cast<int>(wanted);
        if (speed != nullptr) {
            VAZSlowMin* min = nullptr;
            VAZSlowMean* mean = nullptr;
            VAZSlowMax* max = nullptr;
            // All three use the same frame count, because EvaluateValues compares minimum and
            // maximum with the mean of the same span.
            VAZAutoConnect(min, speed, frames);
            VAZAutoConnect(mean, speed, frames);
            VAZAutoConnect(max, speed, frames);
            // The order is fixed: EvaluateValues reads index 0 as speed, 1 as minimum, 2 as mean
            // and 3 as maximum.
            ConnectEndpoint(speed, Endpoints[0]);
            ConnectEndpoint(min, Endpoints[1]);
            ConnectEndpoint(mean, Endpoints[2]);
            ConnectEndpoint(max, Endpoints[3]);
        }
    }
    // Clears the previous measurement, so TakeReference cannot pick up an old mean before the
    // first evaluation.
    std::fill(std::begin(Values), std::end(Values), 0.0);
    std::fill(std::begin(DisplayValues), std::end(DisplayValues), 0.0);
    ShowSwitchedOn();
    // Where pausing is allowed, each start begins paused, and flag and button are set together.
    if (Window && Window->MainParams.AllowPause) {
        PauseFlag = true;
        cxButton_Pause->SetDown(true);
    }
    // From zero, the first positive mean counts as rising speed.
    PrevMeanSpeed = 0.0;
}

// Only the connections and the look change; Status, Values and the reference stay as they were.
void TFrame_Speed::SwitchOff() {
    for (VAZEndpoint* endpoint : Endpoints)
        Detach(endpoint);
    ShowSwitchedOff();
}

int TFrame_Speed::Evaluate(bool showTexts) {
    double values[EndpointCount] = {};
    for (int i = 0; i < EndpointCount; ++i) {
        VAZEndpoint* endpoint = Endpoints[i];
        unsigned int n = 0;
        const auto* data =
            endpoint ? static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, n))
                     : nullptr;
        // The values are collected locally first, so a missing one leaves Values, Status and the
        // display untouched.
        if (data == nullptr || n == 0)
            return NoData;
        // Only the first sample of the buffer is used, scaled to the base unit.
        values[i] = data[0] * endpoint->GetSIMultiplier();
    }
    return EvaluateValues(values, showTexts);
}

int TFrame_Speed::EvaluateValues(const double values[EndpointCount], bool showTexts) {
    for (int i = 0; i < EndpointCount; ++i) {
        Values[i] = values[i];
        DisplayValues[i] = Frame_Unit ? Frame_Unit->ToDisplayUnit(SpeedRow, values[i]) : values[i];
    }
    const double speed = Values[0];
    const double min = Values[1];
    const double mean = Values[2];
    const double max = Values[3];
    double r = 0.0;
    // Tested before the minimum, so that a speed of exactly zero is told apart from one that is
    // merely too low. Both report a deviation of −1.
    if (speed == 0.0) {
        Status = NoSpeed;
        r = -1.0;
    } else if (speed < MinSpeed) {
        Status = BelowMinimum;
        r = -1.0;
    } else if (SpeedMonitorMode == 1 || SpeedMonitorMode == 2) {
        const double centre = SpeedMonitorMode == 1 ? mean : RefSpeed;
        const double up = max - centre;
        const double down = min - centre;
        // The larger excursion counts and keeps its sign. With reference 50, maximum 50.4 and
        // minimum 49.2, up is 0.4 and down −0.8, so r is −0.016, within a limit of 0.02.
        r = (std::fabs(up) >= std::fabs(down) ? up : down) / centre;
        if (SpeedMonitorMode == 1) {
            // Rising speed counts negative, falling positive.
            r = mean > PrevMeanSpeed ? -std::fabs(r) : std::fabs(r);
            // Updated only in mode 1 and at or above the minimum speed, so the trend compares with
            // the last mean judged that way.
            PrevMeanSpeed = mean;
        }
        // A deviation that is no number (no reference) is no stable speed.
        Status = std::fabs(r) <= Deviation ? SpeedGood : NotStable;
    } else {
        // Without monitoring, a speed at or above the minimum is enough, and the deviation stays
        // 0.
        Status = SpeedGood;
    }
    LastDeviation = r;
    if (showTexts) {
        Panel_Actual->SetCaption(SpeedText(DisplayValues[0]));
        if (SpeedMonitorMode == 1 || SpeedMonitorMode == 2) {
            VrBar_Diff->SetValue(r * 100.0);
            VrBar_Diff->FillColor = Status == SpeedGood ? clGreen : clRed;
            VrBar_Diff->Invalidate();
            // Reads the value back from the bar, so text and bar show the same figure.
            Label_Err->SetCaption(FloatToStrF(VrBar_Diff->Value(), ffFixed, 4, 1) + " %");
        }
    }
    // Pausing overrides the result last. Values, deviation and bar colour still follow the
    // measured speed during a pause.
    if (IsPaused())
        Status = Paused;
    return Status;
}

// For 2 percent the bar runs from −3 to 3 with markers at ±2, a step of 1 and a limit of 0.02. The
// limit holds until Bind or SwitchOn loads the main parameter again.
void TFrame_Speed::SetDeviationRange(double percent) {
    // The next evaluation judges against the new limit, as the markers show.
    Deviation = percent / 100.0;
    // Saved before the limits change and set again afterwards, so that the new range cannot alter
    // it for good.
    const double value = VrBar_Diff->Value();
    VrBar_Diff->SetMinValue(-1.5 * percent);
    VrBar_Diff->SetMaxValue(1.5 * percent);
    VrBar_Diff->Marker1.Position = -percent;
    VrBar_Diff->Marker2.Position = percent;
    VrBar_Diff->SetStep(0.5 * percent);
    VrBar_Diff->SetValue(value);
}

// Takes the mean of the last evaluation, in Hz. The flag for having a reference is set separately
// through SetHaveReference.
void TFrame_Speed::TakeReference() {
    RefSpeed = Values[2];
}

// Forgets the reference but leaves the monitor mode as it is.
void TFrame_Speed::ClearState() {
    RefSpeed = 0.0;
    HaveRefSpeed = false;
}

// The flag counts only while the main parameters allow pausing; otherwise a flag left set has no
// effect.
bool TFrame_Speed::IsPaused() const {
    return Window && Window->MainParams.AllowPause && PauseFlag;
}

void TFrame_Speed::WriteConfig(TStringList* lines) const {
    if (lines == nullptr)
        return;
    // Written in Hz, independent of the display unit.
    lines->Add("RefSpeed=" + ValueToString(RefSpeed));
    lines->Add(UnicodeString("HaveRefSpeed=") + (HaveRefSpeed ? "1" : "0"));
    lines->Add("SpeedMonitorMode=" + ValueToString(SpeedMonitorMode));
}

// Changes the fields only. The controls follow once SetMonitorMode is called with the mode that
// was read.
void TFrame_Speed::ReadConfig(ConfigIOT* config) {
    if (config == nullptr)
        return;
    RefSpeed = config->Read("RefSpeed", RefSpeed);
    HaveRefSpeed = config->Read("HaveRefSpeed", HaveRefSpeed);
    // A mode this view does not know keeps the current one.
    const int mode = config->Read("SpeedMonitorMode", SpeedMonitorMode);
    if (mode >= 0 && mode <= 2)
        SpeedMonitorMode = mode;
}

// The click only sets the flag; the status turns to Paused at the next evaluation.
void TFrame_Speed::cxButton_PauseClick(TObject*) {
    PauseFlag = true;
}

void TFrame_Speed::cxButton_RecordClick(TObject*) {
    PauseFlag = false;
}

void TFrame_Speed::ShowPauseControls(bool visible) {
    for (TControl* c : std::initializer_list<TControl*>{Bevel_BottomLine, Label_Pause,
                                                        cxButton_Pause, cxButton_Record})
        c->SetVisible(visible);
    // The height is set before the window fits its area, so the fit works with the new size.
    SetBounds(Left(), Top(), Width(), BaseHeight + (visible ? PauseHeight : 0));
    if (Window)
        Window->FitMeasurementArea();
}

void TFrame_Speed::ShowSwitchedOn() {
    for (TControl* c : std::initializer_list<TControl*>{Label1, Panel_Actual, Label_Set, Panel_Set,
                                                        Label_Difference, Label_Err})
        c->Font().Color = clWindowText;
    VrBar_Diff->SetEnabled(true);
    // Stands until the first evaluation that shows texts.
    Panel_Actual->SetCaption(NoValue);
    ShowPauseControls(Window && Window->MainParams.AllowPause);
}

// Hides the pause controls even where pausing is allowed, and returns the bar to 0 so that no old
// deviation remains.
void TFrame_Speed::ShowSwitchedOff() {
    for (TControl* c : std::initializer_list<TControl*>{Label1, Panel_Actual, Label_Set, Panel_Set,
                                                        Label_Difference, Label_Err})
        c->Font().Color = clGray;
    VrBar_Diff->SetEnabled(false);
    VrBar_Diff->SetValue(0);
    Panel_Actual->SetCaption(BalancerTr("Aus"));
    Label_Err->SetCaption(NoValue);
    ShowPauseControls(false);
}

// The form owns the view. It has no endpoints until Bind is called.
TFrame_Speed* TForm_Equon::CreateSpeedView() {
    auto* view = new TFrame_Speed(this);
    view->SetName("Frame_Speed");
    return view;
}
