// Stand-ins until the channel and the main window keep the plane's colour,
// fixed positions, rotations, preset and button images.
#include "EquonChannel.h"
#include "Graphics.h"
#include "ImgList.h"
#include "TForm_Equon.h"
#include "TFrame_Correction.h"

#include <cmath>
#include <map>
#include <memory>
#include <numbers>

// Creates the record of a channel on first request and returns the same one afterwards. The colour
// is chosen only at that moment: green for plane 1, blue for others and for a null channel.
// References stay valid when more channels are added, since map nodes don't move.
PlaneStandInT& PlaneStandIn(EquonChannel* channel) {
    static std::map<const EquonChannel*, PlaneStandInT> planes;
    auto it = planes.find(channel);
    if (it == planes.end()) {
        PlaneStandInT fresh;
        fresh.Color = channel && channel->GetPlane() == 1 ? clGreen : clBlue;
        it = planes.emplace(channel, fresh).first;
    }
    return it->second;
}

WindowStandInT& WindowStandIn(TForm_Equon* window) {
    static std::map<const TForm_Equon*, WindowStandInT> windows;
    // The first access for a window inserts a record with default values.
    return windows[window];
}

TColor PlaneColor(EquonChannel* channel) {
    return PlaneStandIn(channel).Color;
}

bool PlaneUsesFixedPositions(EquonChannel* channel) {
    return PlaneStandIn(channel).FixedPositions;
}

int PlaneFixedPositionCount(EquonChannel* channel) {
    return PlaneStandIn(channel).NumFixedPositions;
}

double PlaneFixedStartAngle(EquonChannel* channel) {
    return PlaneStandIn(channel).FixedStartAngle;
}

double PlaneDisplayRotation(EquonChannel*, TForm_Equon* window) {
    return WindowStandIn(window).AngleRotation;
}

// Result in degrees, not wrapped: with a display rotation of 30 and a start angle of pi/2 it is
// 120 if AngleDirMath is set, else -60.
double PlaneAxisRotation(EquonChannel* channel, TForm_Equon* window) {
    const double display = PlaneDisplayRotation(channel, window);
    if (!PlaneUsesFixedPositions(channel))
        return display;
    const double start = PlaneFixedStartAngle(channel) * 180.0 / std::numbers::pi;
    return AngleDirMathOf(window) ? display + start : display - start;
}

// k counts from the window's start index: with n = 4, start index 1 and start angle 0, k = 3 gives
// pi. The result is in radians and isn't reduced to one turn, so k = 5 gives 2 pi.
double AngleFromFixedPosition(EquonChannel* channel, TForm_Equon* window, int k) {
    const int n = PlaneFixedPositionCount(channel);
    // Keeps the division below from a count of zero.
    if (n <= 0)
        return PlaneFixedStartAngle(channel);
    return 2.0 * std::numbers::pi * (k - FixPosStartIndexOf(window)) / n +
           PlaneFixedStartAngle(channel);
}

void PlaneCircleLabel(EquonChannel*, TPolarSeries*, double, int, UnicodeString&) {}

TFrame_CorrectionPreset* PlanePreset(EquonChannel* channel) {
    return PlaneStandIn(channel).Preset;
}

int FixPosStartIndexOf(TForm_Equon* window) {
    return WindowStandIn(window).FixPosStartIndex;
}

bool AngleDirMathOf(TForm_Equon* window) {
    return WindowStandIn(window).AngleDirMath;
}

TCustomImageList* ButtonIconsOf(TForm_Equon* window) {
    // Two glyphs told apart by colour: green for confirmed or done, red for
    // open.
    static std::map<const TForm_Equon*, std::unique_ptr<TImageList>> lists;
    // A reference to the map's own pointer, so the list made below is kept and drawn once per
    // window; callers get a pointer they must not delete.
    auto& list = lists[window];
    if (!list) {
        list = std::make_unique<TImageList>(nullptr);
        // The order fixes the image indices: 0 is green, 1 is red.
        for (const TColor color : {clGreen, clRed}) {
            TBitmap glyph(16, 16);
            glyph.Canvas().Brush.Color = clWhite;
            glyph.Canvas().FillRect(TRect{0, 0, 16, 16});
            glyph.Canvas().Brush.Color = color;
            glyph.Canvas().Pen.Color = color;
            glyph.Canvas().Ellipse(2, 2, 14, 14);
            list->Add(glyph);
        }
    }
    return list.get();
}
