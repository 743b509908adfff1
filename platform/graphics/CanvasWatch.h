// A watch on what the canvases of one thread draw, for checks of a drawn
// window (which texts are cut by their clip, covered by what is painted
// after them or drawn over one another). Nothing is told while no watch is
// set, so drawing costs nothing extra then.
#pragma once

#include "Graphics.h"

class TCanvasWatch {
public:
    virtual ~TCanvasWatch() = default;
    // A text drawn on canvas: ink is the box its glyphs cover (rotation
    // applied), clip the rectangle it is clipped to; both in the pixels of
    // the canvas's surface, whatever view is pushed.
    virtual void TextDrawn(const TCanvas& canvas, const UnicodeString& text, const TRect& ink,
                           const TRect& clip) = 0;
    // An area painted over opaquely (a filled rectangle, a text's
    // background, a bitmap), already clipped, in the surface's pixels.
    virtual void AreaPainted(const TCanvas& canvas, const TRect& area) = 0;
    // A bitmap drawn (told besides its area), already clipped.
    virtual void PictureDrawn(const TCanvas&, const TRect&) {}
};

// The watch of the calling thread, nullptr when none.
TCanvasWatch* CanvasWatch();

// Sets the calling thread's watch for its lifetime and puts the previous one
// back at its end.
class ScopedCanvasWatch {
public:
    explicit ScopedCanvasWatch(TCanvasWatch* watch);
    ~ScopedCanvasWatch();
    ScopedCanvasWatch(const ScopedCanvasWatch&) = delete;
    ScopedCanvasWatch& operator=(const ScopedCanvasWatch&) = delete;

private:
    TCanvasWatch* previous_;
};
