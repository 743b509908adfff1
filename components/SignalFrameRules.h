// What the signal settings of the vibration instruments share: the texts of
// their lists, the units a characteristic value brings along, the factor of
// a speed unit and the tracking filter's bandwidth. The texts are given
// untranslated: each instrument translates them in its own text domain.
#pragma once

#include <array>
#include <initializer_list>
#include <numbers>

class TComboBox;
class TControl;
class UnicodeString;

namespace signalrules {

// The characteristic values by their code (the value of the parameter list).
inline constexpr int kParameterCount = 11;
inline constexpr int kTrueRms = 5;
inline constexpr int kMainFrequency = 6;
inline constexpr int kMonoHarmonic = 7;
inline constexpr int kCrest = 8;
inline constexpr int kSEFactor = 9;
inline constexpr int kBearing = 10;

// List text and status abbreviation of a characteristic value; nullptr for a
// code outside 0..10.
const char* ParameterText(int code);
const char* ParameterShortText(int code);

// The order values: peak, RMS and phase angle.
inline constexpr std::array<const char*, 3> kOrderParameterTexts = {"Spitzenwert", "Effektivwert",
                                                                    "Phasenwinkel"};
inline constexpr int kOrderPhase = 2;
// Status abbreviation of an order value; nullptr for an index outside 0..2.
const char* OrderParameterShortText(int index);

// The tracking filter's bandwidth choices and speed units as listed.
inline constexpr std::array<const char*, 4> kBandwidthTexts = {"0,1 Hz", "  1 Hz", "10 Hz", "aus"};
inline constexpr std::array<const char*, 4> kSpeedUnitTexts = {"1/min", "1/s", "Hz", "1/h"};

inline constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;

// Puts the unit a characteristic value brings along into the unit list
// (cleared first) and selects it; the main frequency offers kHz and Hz and
// selects frequencyUnit. Returns false, with the list left empty, for a value
// measured in the sensor's units.
bool FillFixedUnits(TComboBox* units, int code, int frequencyUnit);

// Factor from a rotation frequency in Hz to the speed unit of the list.
double SpeedUnitFactor(int speedUnit);

// The tracking filter's bandwidth in Hz for an item of the bandwidth list;
// "aus" and no choice track with the widest band.
double TrackingBandwidth(int index);

// A warning that a setting does not fit: the hint on the group that holds
// the lists, hints switched on there, the lists in yellow. Hiding it switches
// the hint off and gives the lists the window colour again.
void ShowSettingsWarning(TControl* group, std::initializer_list<TComboBox*> lists,
                         const UnicodeString& hint);
void HideSettingsWarning(TControl* group, std::initializer_list<TComboBox*> lists);

} // namespace signalrules
