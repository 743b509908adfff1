// A media button: shows a play triangle or a stop square, or, once a button
// type is set, that type's glyph. Symbol and type are set by the program; a
// click runs OnClick while enabled and leaves them alone.
#pragma once

#include "Controls.h"

enum TVrMediaSymbol { msPlay, msStop };

// Glyph types of a media button; 0 draws the symbol instead.
constexpr int mbtNone = 0;
constexpr int mbtPlay = 1;
constexpr int mbtPause = 2;
constexpr int mbtFastForward = 6;
constexpr int mbtStep = 11;
constexpr int mbtOpen = 12;

class VrMediaButton : public TGraphicControl {
public:
    explicit VrMediaButton(TComponent* AOwner);
    UnicodeString ClassName() const override { return "VrMediaButton"; }

    TVrMediaSymbol Symbol() const { return symbol_; }
    void SetSymbol(TVrMediaSymbol symbol);
    int ButtonType() const { return buttonType_; }
    void SetButtonType(int type);
    // Symbol colours while enabled; disabled it is drawn grey.
    TColor PlayColor = clGreen;
    TColor StopColor = clMaroon;

    void Click() override;
    bool ClicksOnEveryPress() const override { return true; }
    void Paint(TCanvas& canvas) override;

private:
    // The glyph of a button type in the square at (left, top) of that side.
    void PaintGlyph(TCanvas& canvas, int left, int top, int side) const;

    TVrMediaSymbol symbol_ = msPlay;
    int buttonType_ = mbtNone;
};
