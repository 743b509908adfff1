// The calibrator at work: switching, the chain, the two endpoints, the
// sensor change, saving into the sensor and the status bars.
#include "CalibratorForm.h"

#include "DateUtils.h"
#include "Dialogs.h"
#include "Formathelper.h"
#include "InputStateNotifications.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "VAZDetectors.h"
#include "VAZEndpoint.h"
#include "VAZFFT.h"
#include "VAZIIR.h"
#include "VAZInput.h"
#include "VAZSpectra.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using calibrator::T;

// The filters sit ahead of both branches of the chain, so this band limits the spectrum used for
// the quality as well as the RMS value.
constexpr double kLowPassHz = 1000.0;
constexpr double kHighPassHz = 10.0;
constexpr double kRmsSeconds = 1.024;
// At this line spacing the ten lines of kPeakWidth correspond to about 10 Hz. Changing the
// resolution changes how far from the sine, in Hz, a disturbance must lie to count.
constexpr double kResolutionHz = 1.0;
// Lines this close to the peak belong to it (window leakage).
constexpr unsigned kPeakWidth = 10;

// Attaches an endpoint through a bit mask with one bit for its native input: input 0 gives 1,
// input 2 gives 4. The mask is eight bits wide, so it can express inputs 0 to 7 only.
int ConnectEndpoint(VAZModule* parent, VAZEndpoint* endpoint) {
    if (!parent || !endpoint)
        return -100;
    const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
    return parent->ConnectChildModule(endpoint, mask, false);
}

} // namespace

// Finds the peak, then the largest line outside its surroundings, and scores their ratio in tenths
// of a percent. With a peak of 2.0 and a side line of 0.1 the ratio is 1000 * 0.1 / 2.0 = 50, so
// the quality is 50; a side line of 0.01 gives 5 and a quality of 95.
int calibrator::ExcitationQuality(const float* lines, unsigned n) {
    if (!lines || n == 0)
        return 0;
    float peak = -std::numeric_limits<float>::infinity();
    unsigned at = 0;
    // The strict comparison keeps the first of several equal peaks and passes over lines that are
    // not a number.
    for (unsigned k = 0; k < n; ++k)
        if (lines[k] > peak) {
            peak = lines[k];
            at = k;
        }
    // Written as a negation so that it also catches a spectrum in which no line was ever taken as
    // peak, where the start value of minus infinity is still there. It also keeps the division
    // below from meeting zero.
    if (!(peak > 0.0f))
        return 0;
    float left = 0.0f;
    // Compared by adding and not by subtracting: the indices are unsigned, and a difference would
    // wrap round for a peak near the start. A side without lines to check stays 0.
    if (at > kPeakWidth)
        for (unsigned k = 0; k + kPeakWidth + 1 <= at; ++k)
            left = lines[k] > left ? lines[k] : left;
    float right = 0.0f;
    if (at + kPeakWidth < n)
        for (unsigned k = at + kPeakWidth; k < n; ++k)
            right = lines[k] > right ? lines[k] : right;
    const float side = left > right ? left : right;
    const float ratio = 1000.0f * side / peak;
    // A side line of a tenth of the peak or more reads 0; so does a ratio
    // that is no number (both infinite).
    if (!(ratio < 100.0f))
        return 0;
    // The cast drops the fraction, so a ratio below 1 still counts as 100 percent. With the test
    // above, the result lies between 1 and 100 here.
    return 100 - static_cast<int>(ratio);
}

// ---------------------------------------------------------------- switching

int TForm_Calibrator::SwitchOn() {
    // Also called while already running, when ComboBox_InputsChange moves the measurement to
    // another input. Both endpoints are therefore detached first, and the chain is built afresh
    // under the current input.
    VAZEndpoint* rms = channel->rmsEndpoint;
    VAZEndpoint* spectrum = channel->spectrumEndpoint;
    rms->DisconnectFromParent();
    spectrum->DisconnectFromParent();
    if (VAZInput* input = SignalInput()) {
        TVRTPIIR* lowPass = nullptr;
        TVRHPIIR* highPass = nullptr;
        TVRTRMS* trms = nullptr;
        TVRFFT* fft = nullptr;
        VAZMag* magnitude = nullptr;
        // The path is input, low-pass, high-pass, and from there two branches: RMS value to the
        // rms endpoint, and FFT with magnitude to the spectrum endpoint. The pointers start as
        // null and each stage is attached only to one that exists, so a missing stage leaves just
        // the branches behind it without data.
        VAZAutoConnect(lowPass, input, kLowPassHz, FilterOrder);
        if (lowPass)
            VAZAutoConnect(highPass, lowPass, kHighPassHz, FilterOrder);
        if (highPass) {
            VAZAutoConnect(trms, highPass, kRmsSeconds);
            VAZAutoConnect(fft, highPass, kResolutionHz, VAZ_WIN_HANN);
        }
        if (trms)
            ConnectEndpoint(trms, rms);
        if (fft)
            VAZAutoConnect(magnitude, fft);
        if (magnitude)
            ConnectEndpoint(magnitude, spectrum);
    }
    // From here on the window goes to its running look even without an input or with an incomplete
    // chain; the return value is 0 in these cases too.
    ColourValueDisplay(clWindowText);
    Label_SignalQuality->Font().Color = clWindowText;
    Label_SignalQualityPercent->Font().Color = clWindowText;
    SwitchedOn = true;
    SendOnOffNotification();
    // Asked after SwitchedOn is set, since CanOfferSave demands it.
    if (CanOfferSave())
        Button_Save->SetEnabled(true);
    VrPowerButton1->SetCaption(T("Stop"));
    VrPowerButton1->SetActive(true);
    StatusBar_SignalSource->Font().Color = clBlack;
    StatusBar_Settings->Font().Color = clBlack;
    StatusBar_SignalSource->Invalidate();
    StatusBar_Settings->Invalidate();
    // The first number after a start thus comes after a full round of frames, not after what was
    // left from the previous run.
    updateCounter = 0;
    return 0;
}

// The quality display is reset, but the measured value, hasValue and the save button are left
// alone, so the last result can still be read and saved after stopping. It is dropped only when
// the reference changes, through VrNumEdit_CalRMSExit.
int TForm_Calibrator::SwitchOff() {
    channel->rmsEndpoint->DisconnectFromParent();
    channel->spectrumEndpoint->DisconnectFromParent();
    // Detaching is done in either case, but the notification goes out only on a real change from
    // on to off.
    if (SwitchedOn) {
        SwitchedOn = false;
        SendOnOffNotification();
    }
    VrPowerButton1->SetCaption(T("Start"));
    VrPowerButton1->SetActive(false);
    StatusBar_SignalSource->Font().Color = clGrayText;
    StatusBar_Settings->Font().Color = clGrayText;
    StatusBar_SignalSource->Invalidate();
    StatusBar_Settings->Invalidate();
    Label_SignalQuality->Font().Color = clGrayText;
    Label_SignalQualityPercent->Font().Color = clGrayText;
    Label_SignalQualityPercent->SetCaption("0 %");
    VrLevelBar_SignalQuality->SetPosition(0);
    quality = 0;
    return 0;
}

void TForm_Calibrator::ColourValueDisplay(TColor colour) {
    Label_Messwert->Font().Color = colour;
    Label_Unit1->Font().Color = colour;
    Label_Unit2->Font().Color = colour;
    Shape_FractionLine->Pen.Color = colour;
    Shape_FractionLine->Brush.Color = colour;
    Label_Messwert->Invalidate();
}

// Used when the shown value no longer fits the reference. Clearing hasValue keeps further
// reference changes from resetting an already empty display.
void TForm_Calibrator::ResetDisplay() {
    measuredSensitivity = 0.0;
    Label_Messwert->SetCaption("0");
    ColourValueDisplay(clGrayText);
    Button_Save->SetEnabled(false);
    hasValue = false;
}

// ---------------------------------------------------------------- endpoints

int TForm_Calibrator::ProcessEndpointData(VAZEndpoint* endpoint) {
    if (!endpoint || !channel)
        return 0;
    if (endpoint == channel->rmsEndpoint)
        return TakeRMS(endpoint);
    if (endpoint == channel->spectrumEndpoint)
        return TakeSpectrum(endpoint);
    return 0;
}

int TForm_Calibrator::TakeRMS(VAZEndpoint* endpoint) {
    ++updateCounter;
    // Only every FramesPerNumericUpdate-th call goes on to update the number, which keeps it
    // readable. The counter restarts before the buffer is fetched, so an empty buffer means
    // waiting another full round.
    if (updateCounter < FramesPerNumericUpdate)
        return 0;
    updateCounter = 0;
    unsigned count = 0;
    const auto* values =
        static_cast<const double*>(endpoint->GetOutBuffer(VAZ_DT_FRAME_DOUBLE, count));
    if (!values || count == 0)
        return -105;
    // Scales the sensor's present sensitivity by reading over reference. With both multipliers 1,
    // a sensitivity of 10, a reading of 12 and a reference of 10, the result is 12 * 10 / 10 = 12:
    // the sensor delivers a fifth more than its record says.
    measuredSensitivity =
        endpoint->GetSIMultiplier() * values[0] * sensorSensitivity / referenceRMS * unitMultiplier;
    UnicodeString text;
    DoubleToEngineering(measuredSensitivity, text);
    Label_Messwert->SetCaption(text);
    hasValue = true;
    return 0;
}

int TForm_Calibrator::TakeSpectrum(VAZEndpoint* endpoint) {
    unsigned count = 0;
    const auto* lines = static_cast<const float*>(endpoint->GetOutBuffer(VAZ_DT_FLOAT, count));
    if (!lines || count == 0)
        return -105;
    // Unlike the RMS value, the quality is refreshed with each spectrum that arrives and is not
    // held back by updateCounter.
    ShowQuality(calibrator::ExcitationQuality(lines, count));
    return 0;
}

void TForm_Calibrator::ShowQuality(int percent) {
    quality = percent;
    Label_SignalQualityPercent->SetCaption(IntToStr(percent) + " %");
    VrLevelBar_SignalQuality->SetPosition(percent);
}

// ---------------------------------------------------------------- sensor

int TForm_Calibrator::ReconfigureInput(VAZInput* input) {
    // Calls for inputs other than the selected one are turned down, so they cannot overwrite the
    // display of the current sensor.
    if (!input || input != SignalInput())
        return -100;
    InstrumentInput24T* selection = channel->GetInput24();
    Sensor* sensor = input->GetSensor();
    const UnicodeString description = sensor ? sensor->GetDescription() : UnicodeString();
    // An empty description counts as no sensor, even if a sensor object exists. CanOfferSave, the
    // save handler and the panel colour all go by this flag.
    if (selection->SetSensorConnected(!description.IsEmpty()))
        StatusBar_SignalSource->Invalidate();

    const unsigned calIndex = sensor ? static_cast<unsigned>(sensor->GetCalUnitIndex(0)) : 0u;
    const UnicodeString unit = sensor ? sensor->GetQuantityUnit(0, calIndex) : UnicodeString();
    Label_Unit2->SetCaption(unit);
    Label_FeedUnit->SetCaption(unit + " (" + T("eff.") + ")");
    StatusBar_SignalSource->Panels()->Items(0)->SetText(description.IsEmpty() ? T("<kein Sensor>")
                                                                              : description);
    StatusBar_SignalSource->Invalidate();
    if (sensor) {
        sensorSensitivity = sensor->GetSensitivity();
        unitMultiplier = sensor->GetQuantityMultiplier(0, calIndex);
    }

    ComboBox_SignalSource->SetItemIndex(0);
    // Deletes from index 1 until only the own value is left. The entries and referenceValues are
    // cleared and refilled together, because ComboBox_SignalSourceChange finds a value by its
    // position in the list.
    while (ComboBox_SignalSource->Items()->Count() > 1)
        ComboBox_SignalSource->Items()->Delete(1);
    referenceValues.clear();
    if (const QuantityT* quantity = sensor ? sensor->GetQuantity(0) : nullptr) {
        // Codes and values are paired up to the shorter list, so an entry without its partner is
        // left out and no index runs past either end.
        const std::size_t n =
            std::min(quantity->ReferenceCodes.size(), quantity->ReferenceValues.size());
        for (std::size_t k = 0; k < n; ++k) {
            const double value = quantity->ReferenceValues[k];
            ComboBox_SignalSource->Items()->Add(quantity->ReferenceCodes[k] + " (" +
                                                FloatToStrF(value, ffFixed, 6, 0) + " " + unit +
                                                ")");
            referenceValues.push_back(value);
        }
    }
    ComboBox_SignalSource->SetItemIndex(0);
    // Back on the own value: the user may type it again.
    VrNumEdit_CalRMS->SetEnabled(true);

    // A TEDS sensor keeps its sensitivity; saving is not offered for it.
    if (CanOfferSave())
        Button_Save->SetEnabled(true);
    return 0;
}

void TForm_Calibrator::RefuseSave(const UnicodeString& why) {
    MessageDlg(why, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// Works in the order check, ask the manager, read the number, check the clock, write. The sensor
// is changed only after the earlier steps have passed, so a refusal before that leaves its record
// as it was.
void TForm_Calibrator::Button_SaveClick(TObject*) {
    VAZInput* input = SignalInput();
    Sensor* sensor = input ? input->GetSensor() : nullptr;
    if (!sensor || !channel->GetInput24()->IsSensorConnected())
        return;
    // The button is off meanwhile; a click from elsewhere is refused too.
    if (!unreadReference.IsEmpty()) {
        RefuseSave(UnreadReferenceText());
        return;
    }
    // An answer of 1 ends the save without a message from here and without touching the sensor.
    if (SendRequest(15, reinterpret_cast<LPARAM>(sensor)) == 1)
        return;
    double value = 0.0;
    // The number is read back from the label, so the sensor receives the value as the user sees
    // it, with its rounding, and not the longer measuredSensitivity.
    if (!TryStrToFloat(Label_Messwert->Caption(), value, UserFormatSettings())) {
        RefuseSave(T("Der angezeigte Wert ist keine Zahl; die Empfindlichkeit wird nicht "
                     "gespeichert."));
        return;
    }
    // Taken before the sensitivity is written; otherwise a clock that cannot be used would leave a
    // new sensitivity beside an old calibration time.
    const double now = Now();
    if (now < 0.0) {
        RefuseSave(T("Die Uhrzeit des Rechners ist ungültig; die Empfindlichkeit wird nicht "
                     "gespeichert."));
        return;
    }
    const int result = sensor->SetSensitivity(value, false);
    if (result == -105) {
        RefuseSave(T("Die Empfindlichkeit eines TEDS-Sensors kann nicht geändert werden."));
        return;
    }
    if (result != 0) {
        RefuseSave(T("Die Empfindlichkeit ist zu klein; sie wird nicht gespeichert."));
        return;
    }
    sensor->SetLastCalTime(now);
    // The following readings must be scaled with the new sensitivity. With the old one they would
    // give a wrong result, since the sensor's own value has changed.
    sensorSensitivity = value;
    // Posted and not sent, so this handler does not wait for the manager to deal with the changed
    // sensor. A manager window that is being destroyed is left out.
    if (ManagerWindow && !ManagerWindow->Destroying())
        PostMessage(ManagerWindow->Handle(), WM_INSTRUMENT_REQUEST, 0,
                    reinterpret_cast<LPARAM>(sensor));
}

// ---------------------------------------------------------------- notifications

int TForm_Calibrator::NotifyInputDescriptionChange(VAZInput* input) {
    // The box is refreshed for any input, as its list shows them all; the panel text below follows
    // the selected input only. ComboBox_InputsChange calls this as well, to bring the new input's
    // name into the panel.
    channel->GetInput24()->UpdateInputBox(ComboBox_Inputs);
    if (!input || input != SignalInput())
        return 0;
    StatusBar_SignalSource->Panels()->Items(1)->SetText(ComboBox_Inputs->Text());
    StatusBar_SignalSource->Invalidate();
    return 0;
}

int TForm_Calibrator::NotifyOverload(VAZInput* input) {
    return input_state::ShowOverloadOf(*this, input);
}

int TForm_Calibrator::NotifyUnderload(VAZInput* input) {
    return input_state::ShowUnderloadOf(*this, input);
}

int TForm_Calibrator::NotifyGainChange(VAZInput* input) {
    return input_state::FollowGainOf(*this, input);
}

int TForm_Calibrator::NotifyAutoRangeChange(VAZInput* input) {
    return input_state::FollowAutoRangeOf(*this, input);
}

int TForm_Calibrator::NotifyChannelValidChange(VAZInput* input) {
    return input_state::ShowChannelValidOf(*this, input);
}

// Writes -1 as a four-byte integer into the shared memory for kind 0. Other kinds write nothing
// and return 0, while missing memory gives -105.
int TForm_Calibrator::ExportData(int kind) {
    if (kind != 0)
        return 0;
    if (!RemoteControlMemory)
        return -105;
    const std::int32_t none = -1;
    std::memcpy(RemoteControlMemory, &none, sizeof none);
    return 0;
}

// ---------------------------------------------------------------- status bars

void TForm_Calibrator::StatusBar_DrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel,
                                           const TRect& Rect) {
    if (!StatusBar || !Panel || !channel)
        return;
    TCanvas& canvas = StatusBar->Canvas();
    canvas.Brush.Style = bsSolid;
    const int index = Panel->Index();
    const TColor barFont = StatusBar->Font().Color;
    const bool on = SwitchedOn;
    InstrumentInput24T* input = channel->GetInput24();
    // Sets both colours together so that no branch can leave one from the panel painted before.
    // The neutral pair set next holds wherever a branch below does not replace it.
    auto colours = [&](TColor back, TColor text) {
        canvas.Brush.Color = back;
        canvas.Font.Color = text;
    };
    // Off, the sensor and input panels stay neutral.
    colours(clWindow, clGrayText);
    if (StatusBar == StatusBar_Settings && index == 1) {
        if (input->IsUnderload() && on)
            colours(clYellow, clBlack);
    } else if (StatusBar == StatusBar_Settings && index == 2) {
        if (input->IsOverload() && on)
            colours(clRed, clWhite);
    } else if (StatusBar == StatusBar_SignalSource && index == 0) {
        if (on && input->IsSensorConnected())
            colours(clBtnFace, clBlack);
        else if (on)
            colours(clRed, clWhite);
    } else if (StatusBar == StatusBar_SignalSource && index == 1) {
        // Blinking wins over the other states and shows even when switched off. After it, a
        // running window shows a valid channel in normal colours and an invalid one in red.
        if (channel->flash)
            colours(clYellow, barFont);
        else if (on && GetChannelValid(0) == 1)
            colours(clWindow, barFont);
        else if (on)
            colours(clRed, clWhite);
    } else {
        colours(clBtnFace, barFont);
    }
    // The background is filled before the text is drawn, using the brush chosen above.
    canvas.FillRect(Rect);
    // Font name and height must be set before the text is measured, or the centring would be
    // worked out for another size.
    canvas.Font.Name = StatusBar->Font().Name;
    canvas.Font.SetHeight(StatusBar->Font().Height());
    const UnicodeString& text = Panel->Text();
    const int width = canvas.TextWidth(text);
    const int height = canvas.TextHeight(text.IsEmpty() ? UnicodeString("Ag") : text);
    // Centres text that fits: 30 pixels of text in a panel of 50 start 10 pixels in. Longer text
    // starts at the left edge, so that its beginning stays readable.
    const int x = width > Rect.Width() ? Rect.Left : Rect.Left + (Rect.Width() - width) / 2;
    const int y = height > Rect.Height() ? Rect.Top : Rect.Top + (Rect.Height() - height) / 2;
    canvas.TextOut(x, y, text);
}
