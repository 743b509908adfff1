// One chart cursor of a time chart (recorder, oscilloscope): the cursor tool
// with the controls that show and steer it, and its settings keys.
#pragma once

#include "Classes.h"
#include "UnicodeString.h"

class ConfigIOT;
class TCursorTool;
class TLabel;
class TCheckBox;
class TGroupBox;
class TVrSpinner;

class ChartCursorT {
public:
    ChartCursorT() = default;
    ChartCursorT(TCursorTool* tool, TLabel* timeLabel, TCheckBox* activeBox, TGroupBox* groupBox,
                 TVrSpinner* spinner);

    // Appends "CursorOn<suffix>" with the on/off box as 0 or 1 and
    // "Cursor_t<suffix>" with the tool's x value; the writer's suffix
    // carries the "=" (" 0=", " 1=").
    void GetConfiguration(TStringList* list, const UnicodeString& suffix) const;
    // Reads the x value into the tool, then the on/off box (its click
    // handler shows or hides the cursor); a missing key keeps the current
    // value. The reader's suffix has no "=" (" 0", " 1").
    void SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix);

    // The tool's x value (0 without a tool) and whether the box is ticked.
    double XValue() const;
    void SetXValue(double x);
    bool IsOn() const;

    TCursorTool* Tool = nullptr;
    TLabel* TimeLabel = nullptr;
    TCheckBox* ActiveBox = nullptr;
    TGroupBox* GroupBox = nullptr;
    TVrSpinner* Spinner = nullptr;
    bool Active = false;
    // Pixel position on the time axis, kept over a navigation change.
    double ScreenPos = 0;
};
