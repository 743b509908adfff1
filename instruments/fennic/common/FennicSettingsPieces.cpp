/*
 * Builds small controls for the FFT settings pages, marks settings that cannot work and turns
 * numbers into display texts. A page fills a choice list with FillChoices and reads the chosen
 * number back with ChosenValue; both rely on one vector that runs parallel to the list.
 * LinesForBlock and MemoryLoadPercent supply the figures, and the Mark functions show a refusal
 * through Highlight and GreyTagged. Apart from the index in DirectionImageT, nothing is kept here
 * between calls.
 */
#include "FennicSettingsPieces.h"

#include "ComboBoxWithIndex.h"
#include "SysUtils.h"
#include "Vr.h"
#include "VrExtra.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace settingsframe {

TLabel* MakeLabel(TWinControl* parent, const char* name, const UnicodeString& caption, int left,
                  int top, int tag) {
    // The parent is also the owner. GreyTagged walks its frame's component list, so it reaches a
    // label only when the label was made directly in that frame.
    auto* label = new TLabel(parent);
    label->SetName(name);
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetLeft(left);
    label->SetTop(top);
    label->Tag = tag;
    return label;
}

VAzNumEdit* MakeNumEdit(TWinControl* parent, const char* name, int left, int top, int width) {
    auto* edit = PlaceControl<VAzNumEdit>(parent, parent, name, left, top, width, 21);
    edit->Alignment = taRightJustify;
    edit->SetColor(clWindow);
    return edit;
}

DirectionImageT* MakeDirectionImage(TWinControl* parent, const char* name, int left, int top) {
    auto* image = PlaceControl<DirectionImageT>(parent, parent, name, left, top, 16, 16);
    image->Transparent = true;
    return image;
}

void GreyTagged(TComponent* frame, bool grey) {
    for (int i = 0; i < frame->ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(frame->Components(i));
        if (control == nullptr || control->Tag != 1)
            continue;
        control->Font().Color = grey ? clGray : clWindowText;
        // The background is reset only on the way back, which also wipes a yellow left by
        // Highlight. Greying touches the font alone.
        if (!grey)
            control->SetColor(clBtnFace);
    }
}

void Highlight(TControl* control, TColor colour) {
    control->Font().Color = clWindowText;
    control->SetColor(colour);
}

UnicodeString Fixed(double value, int decimals) {
    return FloatToStrF(value, ffFixed, 6, decimals, UserFormatSettings());
}

void FillChoices(TComboBoxWithIndex* list, const ChoiceT* choices, int count,
                 std::vector<double>& values, int chosen) {
    list->AppendList();
    values.clear();
    for (int i = 0; i < count; ++i) {
        // Items go to list 0 while values grows in step, so a list position indexes the vector
        // directly.
        list->AppendItem(0, choices[i].text, i, clWindowText, clWindow, true);
        values.push_back(choices[i].value);
    }
    list->ActivateList(0);
    list->SetItemIndex(chosen);
}

double ChosenValue(const TComboBoxWithIndex* list, const std::vector<double>& values) {
    const int position = list->GetInternalItemIndex();
    // Covers a list without a choice (-1) as well as a vector that is still empty.
    return position >= 0 && position < static_cast<int>(values.size())
               ? values[static_cast<std::size_t>(position)]
               : 0.0;
}

void MarkSetting(TComponent* frame, TControl* list, DirectionImageT* first, DirectionImageT* second,
                 int direction) {
    list->SetColor(direction < 0 ? clWindow : clYellow);
    first->SetImageIndex(direction);
    second->SetImageIndex(direction);
    // Greying sets the font of tagged controls, so a tagged label that should read black on yellow
    // must be highlighted after this call.
    GreyTagged(frame, direction >= 0);
}

void MarkTooFewLines(TLabel* caption, TLabel* value) {
    value->SetCaption("1");
    Highlight(caption, clYellow);
    Highlight(value, clYellow);
}

void MarkMemory(TLabel* caption, TLabel* value, TLabel* unit) {
    Highlight(caption, clYellow);
    Highlight(value, clYellow);
    Highlight(unit, clYellow);
}

UnicodeString PercentText(double load) {
    return load < 1.0 ? UnicodeString("< 1") : Whole(load);
}

UnicodeString Whole(double value) {
    // The negated comparison sends NaN this way too, and the limit lies below 2^63, which keeps
    // the cast below defined.
    if (!(std::fabs(value) < 9e18))
        return "--";
    return IntToStr(static_cast<long long>(std::trunc(value)));
}

void ShowScaled(TLabel* valueLabel, TLabel* unitLabel, double value, const UnicodeString& bigUnit,
                const UnicodeString& smallUnit) {
    // 0.25 is shown as 250.0 with smallUnit, 1.0 stays 1.0 with bigUnit.
    const bool big = value >= 1.0;
    valueLabel->SetCaption(Fixed(big ? value : value * 1000.0, 1));
    unitLabel->SetCaption(big ? bigUnit : smallUnit);
}

bool UsableRate(double fs) {
    return fs > 0.0 && std::isfinite(fs);
}

namespace {

void ShowIf(TControl* control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

} // namespace

void ArrangeTriggerSource(bool analog, TVrPowerMeter* meter, VAzNumEdit* levelEdit,
                          TLabel* currentLevel, TControl* speedInputs, TControl* channelList) {
    const int right = meter && meter->Parent() ? meter->Parent()->ClientWidth() - 2 : 0;
    if (analog) {
        if (meter) {
            const int left = levelEdit ? levelEdit->Left() + levelEdit->Width() + 3 : 2;
            meter->SetBounds(left, meter->Top(), std::max(0, right - left), meter->Height());
            meter->BarWidth = 15;
            meter->Marker1.Visible = true;
            meter->Marker1.Position = 1;
        }
        ShowIf(levelEdit, true);
        ShowIf(speedInputs, false);
        ShowIf(channelList, true);
        return;
    }
    ShowIf(channelList, false);
    ShowIf(speedInputs, true);
    if (meter) {
        meter->SetBounds(2, meter->Top(), std::max(0, right - 2), meter->Height());
        // Uses the width just set: a parent 200 wide gives a meter of 196 and a bar of 176.
        meter->BarWidth = std::max(0, meter->Width() - 20);
        meter->Marker1.Visible = false;
        meter->FillColor = clBlack;
    }
    ShowIf(levelEdit, false);
    if (currentLevel)
        currentLevel->Font().Color = clBlack;
}
} // namespace settingsframe

void DirectionImageT::SetImageIndex(int index) {
    imageIndex_ = index == 0 || index == 1 ? index : -1;
    TBitmap& bitmap = Picture.Bitmap();
    if (imageIndex_ < 0) {
        bitmap.SetSize(0, 0);
        return;
    }
    bitmap.SetSize(16, 16);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.FillRect(TRect{0, 0, 16, 16});
    canvas.Brush.Color = clBlack;
    canvas.Pen.Color = clBlack;
    if (imageIndex_ == 0)
        canvas.Polygon({TPoint{8, 2}, TPoint{14, 9}, TPoint{2, 9}});
    else
        canvas.Polygon({TPoint{8, 14}, TPoint{14, 7}, TPoint{2, 7}});
    canvas.FillRect(TRect{6, imageIndex_ == 0 ? 9 : 2, 10, imageIndex_ == 0 ? 14 : 7});
}

int LinesForBlock(double samples) {
    // The sample count truncated to 64 bits, of which the low 32 count.
    std::int64_t wide = 0;
    // Converting a double outside the 64-bit range is undefined, so such values and NaN leave 0
    // and end as 1 line.
    if (std::isfinite(samples) && std::fabs(samples) < 9.2e18)
        wide = static_cast<std::int64_t>(samples);
    const auto n = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide & 0xFFFFFFFF));
    const std::int32_t b = n / 2;
    if (b <= 0)
        return 1;
    int k = 0;
    // Finds the largest k with 2^k <= b. For 3000 samples b is 1500 and k is 10; 1024 differs from
    // 1500, so the result is 2048 lines. For 2048 samples b is 1024 exactly and stays 1024.
    while (k < 31 && (std::int64_t{1} << (k + 1)) <= b)
        ++k;
    const std::int64_t lines =
        (std::int64_t{1} << k) == b ? (std::int64_t{1} << k) : (std::int64_t{1} << (k + 1));
    // Past the int range the count turns negative, which the callers refuse.
    if (lines > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<int>(lines);
}

double MemoryLoadPercent(int lines, int spectra, double lineBudget) {
    // Multiplying as doubles avoids an int overflow. 1024 lines x 300 spectra on a budget of
    // 4000000 is 7.68 and gives 7; a load below 1 becomes 0, which PercentText shows as "< 1".
    return std::trunc(static_cast<double>(lines) * static_cast<double>(spectra) / lineBudget *
                      100.0);
}
