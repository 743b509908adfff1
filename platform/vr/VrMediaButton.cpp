#include "VrMediaButton.h"

#include <algorithm>
#include <vector>

VrMediaButton::VrMediaButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 25, 25);
}

void VrMediaButton::SetSymbol(TVrMediaSymbol symbol) {
    if (symbol == symbol_)
        return;
    symbol_ = symbol;
    Invalidate();
}

void VrMediaButton::SetButtonType(int type) {
    if (type == buttonType_)
        return;
    buttonType_ = type;
    Invalidate();
}

void VrMediaButton::Click() {
    if (Enabled())
        TGraphicControl::Click();
}

void VrMediaButton::Paint(TCanvas& canvas) {
    PaintBox(canvas, clBtnFace, true, false);
    // The symbol fills the middle half of the smaller side.
    const int side = std::max(2, std::min(Width(), Height()) / 2);
    const int left = (Width() - side) / 2;
    const int top = (Height() - side) / 2;
    const bool playInk = buttonType_ != mbtNone ? buttonType_ != mbtPause : symbol_ == msPlay;
    const TColor ink = !Enabled() ? clGray : playInk ? PlayColor : StopColor;
    canvas.Brush.Color = ink;
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Color = ink;
    if (buttonType_ != mbtNone) {
        PaintGlyph(canvas, left, top, side);
    } else if (symbol_ == msStop) {
        canvas.Rectangle(left, top, left + side, top + side);
    } else {
        canvas.Polygon({TPoint{left, top}, TPoint{left + side, top + side / 2},
                        TPoint{left, top + side}});
    }
}

void VrMediaButton::PaintGlyph(TCanvas& canvas, int left, int top, int side) const {
    const int right = left + side;
    const int bottom = top + side;
    const int middle = top + side / 2;
    const int bar = std::max(1, side / 4);
    switch (buttonType_) {
    case mbtPause:
        canvas.Rectangle(left, top, left + bar, bottom);
        canvas.Rectangle(right - bar, top, right, bottom);
        break;
    case mbtFastForward: {
        const int half = left + side / 2;
        canvas.Polygon({TPoint{left, top}, TPoint{half, middle}, TPoint{left, bottom}});
        canvas.Polygon({TPoint{half, top}, TPoint{right, middle}, TPoint{half, bottom}});
        break;
    }
    case mbtStep:
        canvas.Polygon({TPoint{left, top}, TPoint{right - bar - 1, middle}, TPoint{left, bottom}});
        canvas.Rectangle(right - bar, top, right, bottom);
        break;
    case mbtOpen:
        canvas.Polygon({TPoint{left, middle}, TPoint{left + side / 2, top}, TPoint{right, middle}});
        canvas.Rectangle(left, bottom - bar, right, bottom);
        break;
    default:
        canvas.Polygon({TPoint{left, top}, TPoint{right, middle}, TPoint{left, bottom}});
        break;
    }
}
