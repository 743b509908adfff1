// More value controls: the file copier, the power button, the level bar, the
// power meter and the web label.
#pragma once

#include "Controls.h"
#include "StdCtrls.h"

#include <vector>

// Copies whole files. The copy gets the source's write time and permission
// bits. It is written beside the target under a temporary name and renamed
// over the target only when complete, so a failed copy leaves the old target
// (or nothing) and no partial file. A link at the target's name is replaced
// by the copy, never the file it points to; another user's link is refused.
class TVrCopyFile : public TComponent {
public:
    explicit TVrCopyFile(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TVrCopyFile"; }

    // false, with the target unchanged, when the source is not a readable
    // regular file or the copy cannot be written.
    bool CopyFile(const UnicodeString& source, const UnicodeString& dest);
};
using VrCopyFile = TVrCopyFile;

// A push button with a lamp. Active lights the lamp; it is set by the
// program only (a click runs OnClick while enabled and leaves the lamp alone).
class TVrPowerButton : public TCustomControl {
public:
    explicit TVrPowerButton(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TVrPowerButton"; }

    bool Active() const { return active_; }
    void SetActive(bool active);
    // Lamp colours, lit and dark.
    TColor ActiveColor = clLime;
    TColor InactiveColor = clGreen;

    void Click() override;
    bool ClicksOnEveryPress() const override { return true; }
    void Paint(TCanvas& canvas) override;

private:
    bool active_ = false;
};
using VrPowerButton = TVrPowerButton;

// A lit and a dark colour of one zone of the level bar.
struct TVrPalette {
    TColor Low;
    TColor High;
};

// A bar of segments showing Position between MinValue and MaxValue, in three
// colour zones: the first Percent1 percent of the range, the next Percent2
// percent, and the rest.
class TVrLevelBar : public TGraphicControl {
public:
    explicit TVrLevelBar(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TVrLevelBar"; }

    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    // Limits in any order are kept; the position is clamped to them (to
    // MinValue while MaxValue lies below it).
    void SetMinValue(int value);
    void SetMaxValue(int value);
    int Position() const { return position_; }
    void SetPosition(int position);

    int Percent1 = 60;
    int Percent2 = 30;
    TVrPalette Palette1{clGreen, clLime};
    TVrPalette Palette2{clOlive, clYellow};
    TVrPalette Palette3{clMaroon, clRed};

    void Paint(TCanvas& canvas) override;

private:
    int Clamp(int value) const;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};
using VrLevelBar = TVrLevelBar;

// A marker line of the power meter at a value of its scale.
struct TVrPowerMeterMarker {
    bool Visible = false;
    double Position = 0;
    TColor Color = clRed;
};

// A horizontal level bar: Value between MinValue (0 unless set) and MaxValue
// fills a bar of BarWidth pixels height (the control's height when 0) from
// the left in FillColor over BackColor; Marker1 and Marker2 draw vertical
// lines at their positions. Values outside the scale are drawn at their ends;
// the value itself is kept as given. A maximum not above the minimum shows
// everything at the start. With a Step above 0 a scale tick is drawn at the
// minimum and at every step above it, in TickColor below the bar's middle.
// A Bidirectional meter fills from 0 (held inside the scale) towards the
// value on either side, for deviations around a centre. With ScaleValues
// the bar keeps to the top (BarWidth pixels, the control's height less a
// text row when 0) and the values of the scale are written below it, each
// under a short mark, at a round step (1, 2 or 5 times a power of ten) wide
// enough that the values keep apart.
class TVrPowerMeter : public TGraphicControl {
public:
    explicit TVrPowerMeter(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TVrPowerMeter"; }

    double Value() const { return value_; }
    // NaN and infinities count as 0.
    void SetValue(double value);
    double MaxValue() const { return max_; }
    void SetMaxValue(double value);
    double MinValue() const { return min_; }
    // NaN and infinities count as 0.
    void SetMinValue(double value);
    double Step() const { return step_; }
    // 0 (the default), negative, NaN and infinities: no scale ticks.
    void SetStep(double value);
    TColor TickColor = clGray;
    int BarWidth = 0;
    TColor FillColor = clLime;
    TColor BackColor = clBlack;
    bool Bidirectional = false;
    // Text after the scale (not drawn when empty). A format: "%s" stands
    // for the value (rounded to a whole number) and "%%" for "%".
    UnicodeString UnitsText;
    // UnitsText with the value v put in.
    UnicodeString UnitsShown(double v) const;
    TVrPowerMeterMarker Marker1;
    TVrPowerMeterMarker Marker2;
    bool ScaleValues = false;

    // One value written under the scale: the value, its text and where the
    // text goes (in control coordinates).
    struct ScaleValueT {
        double value;
        UnicodeString text;
        TRect bounds;
    };
    // The values written under the bar; none without ScaleValues or with an
    // empty scale.
    std::vector<ScaleValueT> ScaleValuesShown() const;

    // Pixels of the bar, of the filled part and of the marker lines (x; -1
    // while hidden), in control coordinates.
    TRect BarRect() const;
    TRect FillRect() const;
    int MarkerX() const;
    int Marker2X() const;
    // The x of every scale tick, left to right; at most one per pixel of the
    // bar, none without a step or with an empty scale.
    std::vector<int> TickXs() const;

    void Paint(TCanvas& canvas) override;

private:
    int XOf(double value) const;
    double value_ = 0;
    double max_ = 100;
    double min_ = 0;
    double step_ = 0;
};
using VrPowerMeter = TVrPowerMeter;

// A label that stands for a link. Clicking runs OnClick only; nothing is
// opened here. HotFont is the font while the mouse is over it.
class TVrWebLabel : public TGraphicControl {
public:
    explicit TVrWebLabel(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TVrWebLabel"; }

    UnicodeString URL;
    TFont HotFont;
    TAlignment Alignment = taLeftJustify;

    // Left edge of the drawn text in control coordinates.
    int TextLeft() const;
    void Click() override;
    void Paint(TCanvas& canvas) override;
};
using VrWebLabel = TVrWebLabel;

enum TVrOrientation { voHorizontal, voVertical };

// A pair of arrow buttons. A click on the up (right) half runs OnUpClick, on
// the down (left) half OnDownClick, while enabled; vertical spinners have
// the up button on top.
class TVrSpinner : public TGraphicControl {
public:
    explicit TVrSpinner(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TVrSpinner"; }

    TVrOrientation Orientation = voVertical;
    TColor ArrowColor = clBlack;

    // What a user's click on each button does.
    void ClickUp();
    void ClickDown();

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint(TCanvas& canvas) override;

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

private:
    // The up button's rectangle in control coordinates.
    TRect UpRect() const;
    TRect DownRect() const;
};
using VrSpinner = TVrSpinner;
