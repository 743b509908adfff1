// Pieces of the analyzers' FFT settings pages: the direction hints of a
// refused setting, the line count of a block, the memory load of the stored
// spectra, and the marking and texts of the process data.
#pragma once

#include "Controls.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <vector>

class TComboBoxWithIndex;
class TVrPowerMeter;
class VAzNumEdit;

// A warning's direction hint: image 0 (a black upward arrow) or 1 (a
// downward one) of the frame's up/down list, or empty.
class DirectionImageT : public TImage {
public:
    using TImage::TImage;
    UnicodeString ClassName() const override { return "TImage"; }
    int ImageIndex() const { return imageIndex_; }
    // -1 empties the image.
    void SetImageIndex(int index);

private:
    int imageIndex_ = -1;
};

// Internal lines for a block of samples: the smallest power of two not below
// samples / 2, in 32-bit arithmetic as the window has always done it (0 and
// 1 samples give 1 line, more than 2^31 samples give a negative count). The
// sample count is truncated to 64 bits and its low 32 bits taken as signed.
int LinesForBlock(double samples);
// Memory load in percent of a budget of stored lines (lines x spectra),
// truncated: lines x spectra / lineBudget x 100.
double MemoryLoadPercent(int lines, int spectra, double lineBudget);

// Pieces both settings frames build with.
namespace settingsframe {
TLabel* MakeLabel(TWinControl* parent, const char* name, const UnicodeString& caption, int left,
                  int top, int tag = 0);
VAzNumEdit* MakeNumEdit(TWinControl* parent, const char* name, int left, int top, int width);
DirectionImageT* MakeDirectionImage(TWinControl* parent, const char* name, int left, int top);
// Every component of frame with Tag 1 in grey font, or back to the window
// text on the button face.
void GreyTagged(TComponent* frame, bool grey);
// Window text on colour.
void Highlight(TControl* control, TColor colour);
// Fixed-point text with 6 significant digits and the user's separator.
UnicodeString Fixed(double value, int decimals);

// An entry of a choice list and the number it stands for.
struct ChoiceT {
    const char* text;
    double value;
};
// Fills the list's only item list (texts untranslated) and values, in list
// order, and chooses position chosen.
void FillChoices(TComboBoxWithIndex* list, const ChoiceT* choices, int count,
                 std::vector<double>& values, int chosen);
// The value at the list's chosen position, 0 without one.
double ChosenValue(const TComboBoxWithIndex* list, const std::vector<double>& values);

// The warnings of a frame: its setting list (the one to change) marked
// yellow and both direction images showing where to go (-1 clears).
void MarkSetting(TComponent* frame, TControl* list, DirectionImageT* first, DirectionImageT* second,
                 int direction);
// "1" internal line, marked.
void MarkTooFewLines(TLabel* caption, TLabel* value);
// The memory load with its caption and unit, marked.
void MarkMemory(TLabel* caption, TLabel* value, TLabel* unit);
// An integer percent, "< 1" below 1.
UnicodeString PercentText(double load);
// An integer for the display, clear of the int range's ends ("--" beyond).
UnicodeString Whole(double value);
// value with one decimal (Fixed) and bigUnit when it is at least 1, else
// value x 1000 with one decimal and smallUnit ("Hz"/"mHz", "s"/"ms").
void ShowScaled(TLabel* valueLabel, TLabel* unitLabel, double value, const UnicodeString& bigUnit,
                const UnicodeString& smallUnit);

// A sample rate that gives blocks at all.
bool UsableRate(double fs);

// The trigger page for its source: analog shows the level edit with the
// meter right of it (marker 1 at 1) and the channel list; digital shows the
// speed inputs and the meter across its group, without marker, black, and
// the current-level text black. Missing controls are skipped.
void ArrangeTriggerSource(bool analog, TVrPowerMeter* meter, VAzNumEdit* levelEdit,
                          TLabel* currentLevel, TControl* speedInputs, TControl* channelList);
} // namespace settingsframe
