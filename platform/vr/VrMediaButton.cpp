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
    const TColor ink = !Enabled() ? clGray : symbol_ == msPlay ? PlayColor : StopColor;
    canvas.Brush.Color = ink;
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Color = ink;
    if (symbol_ == msStop) {
        canvas.Rectangle(left, top, left + side, top + side);
    } else {
        canvas.Polygon({TPoint{left, top}, TPoint{left + side, top + side / 2},
                        TPoint{left, top + side}});
    }
}
