// The pictures of the instruments' speed and glyph buttons that carry no
// caption, drawn in code: the four vertical zoom modes, the automatic
// scaling and scrolling of an axis, the order analyzer's two frequency
// views, the 3D chart's depth, the confirmed or editing state of a
// settings panel, and the orbit's polar grid and centring. The bottom-left pixel keeps the button
// face, so a speed button lets its face show through there and wherever that colour is.
#pragma once

#include "Buttons.h"
#include "Graphics.h"

#include <initializer_list>

enum ButtonGlyphT {
    bgZoomMax,           // every curve over the whole height
    bgZoomOneScale,      // one zero line, one scale for all
    bgSplitZoomMax,      // curves stacked, each over its own band
    bgSplitZoomOneScale, // curves stacked, one scale for all
    bgAutoScale,         // the axis fitted to the data
    bgAutoScroll,        // the axis rolls along with the data
    bgOriginalFrequency, // orders at their own frequency
    bgRotationFrequency, // orders shifted onto the rotation frequency
    bgLessDepth,         // flatter 3D chart
    bgMoreDepth,         // deeper 3D chart
    bgConfirmed,         // a closed lock: settings confirmed
    bgEditing,           // an open lock: settings being edited
    bgPolarGrid,         // circles and spokes of a polar grid
    bgCenter,            // a cross hair: the curve to the middle
    bgCount
};

// Draws the picture, 16 x 16 on the button face, into glyph.
void DrawButtonGlyph(TBitmap& glyph, ButtonGlyphT kind);

// Gives the button, when there is one, the picture.
void SetButtonGlyph(TSpeedButton* button, ButtonGlyphT kind);
void SetButtonGlyph(TBitBtn* button, ButtonGlyphT kind);

// The zoom-mode buttons in their order (ZoomMax, ZoomOneScale,
// SplitZoomMax, SplitZoomOneScale); a window without some passes null.
void SetZoomModeGlyphs(TSpeedButton* zoomMax, TSpeedButton* zoomOneScale,
                       TSpeedButton* splitZoomMax, TSpeedButton* splitZoomOneScale);

// Copy buttons: the clipboard picture of the transfer glyphs.
void SetCopyGlyphs(std::initializer_list<TBitBtn*> buttons);
