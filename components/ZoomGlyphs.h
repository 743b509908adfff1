// The pictures of the chart axes' zoom buttons, drawn in code: a lens with a
// plus (spread the axis) or a minus (compress it). The lens glass holds the
// pixel (9, 4), so a window recolours the glass in the channel colour by
// filling the area around that pixel.
#pragma once

#include "Buttons.h"
#include "Graphics.h"
#include "Vr.h"

// Draws the picture, 16 x 16, into glyph: the plus for zoomIn, else the minus.
void DrawZoomGlyph(TBitmap& glyph, bool zoomIn);

// Gives each button that is there the plus or the minus picture.
void SetZoomGlyphs(VAzBitmapButton* zoomIn, VAzBitmapButton* zoomOut);
// The same for glyph buttons (a chart's zoom in percent).
void SetZoomGlyphs(TBitBtn* zoomIn, TBitBtn* zoomOut);

// Gives every zoom button owned by owner the plus (its name holds "ZoomIn")
// or the minus ("ZoomOut").
void SetZoomGlyphsOf(TComponent* owner);
