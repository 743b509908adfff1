#include "VrDisplay.h"

#include <algorithm>

TVrDisplay::TVrDisplay(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 100, 30);
    SetColor(clBlack);
}

void TVrDisplay::Click() {
    if (Enabled())
        TCustomControl::Click();
}

void TVrDisplay::Paint(TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    const int bevel = std::clamp(BevelWidth, 0, std::min(w, h) / 2);
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Style = psClear;
    canvas.Brush.Color = ShadowColor1;
    canvas.FillRect(TRect{0, 0, w, h});
    canvas.Brush.Color = ShadowColor2;
    canvas.Polygon({TPoint{w, 0}, TPoint{w, h}, TPoint{0, h}});
    canvas.Brush.Color = Color();
    canvas.FillRect(TRect{bevel, bevel, w - bevel, h - bevel});
    canvas.Pen.Style = psSolid;
}
