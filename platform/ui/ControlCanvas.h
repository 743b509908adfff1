// The canvas a self-drawing control hands to its owner-draw handlers: the
// canvas being painted while Paint runs, otherwise a surface-less canvas
// that only measures text.
#pragma once

#include "Graphics.h"

class TControlCanvas {
public:
    TCanvas& Get() { return painting_ ? *painting_ : measuring_; }

    // Routes Get() to the painted canvas for the lifetime of the scope and
    // gives it the control's font, as the window system does per paint.
    class PaintScope {
    public:
        PaintScope(TControlCanvas& slot, TCanvas& canvas, const TFont& font)
            : slot_(slot), previous_(slot.painting_) {
            canvas.Font = font;
            slot_.painting_ = &canvas;
        }
        ~PaintScope() { slot_.painting_ = previous_; }
        PaintScope(const PaintScope&) = delete;
        PaintScope& operator=(const PaintScope&) = delete;

    private:
        TControlCanvas& slot_;
        TCanvas* previous_;
    };

private:
    TCanvas measuring_;
    TCanvas* painting_ = nullptr;
};
