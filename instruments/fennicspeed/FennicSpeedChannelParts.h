// Small helpers shared by the channel's source files.
#pragma once

#include "Graphics.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

class TForm_FennicSpeed;

// Sensor quantity of a microphone.
inline constexpr int SoundPressureQuantity = 6;
// Colour of the complete curves while the certainty display is on.
inline constexpr TColor CompleteCurveGrey = 8421504;

// A missing box counts as unticked.
inline bool IsTicked(const TCheckBox* box) {
    return box != nullptr && box->Checked();
}

// Speed to the frequency axis: 1 while the axis shows the rotation
// frequency, else the order (the axis shows the order's own frequency).
double AxisOrderFactor(const TForm_FennicSpeed* form, double order);
