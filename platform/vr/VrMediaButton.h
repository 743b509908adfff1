// A media button: shows a play triangle or a stop square. The symbol is set by
// the program; a click runs OnClick while enabled and leaves the symbol alone.
#pragma once

#include "Controls.h"

enum TVrMediaSymbol { msPlay, msStop };

class VrMediaButton : public TGraphicControl {
public:
    explicit VrMediaButton(TComponent* AOwner);
    UnicodeString ClassName() const override { return "VrMediaButton"; }

    TVrMediaSymbol Symbol() const { return symbol_; }
    void SetSymbol(TVrMediaSymbol symbol);
    // Symbol colours while enabled; disabled it is drawn grey.
    TColor PlayColor = clGreen;
    TColor StopColor = clMaroon;

    void Click() override;
    void Paint(TCanvas& canvas) override;

private:
    TVrMediaSymbol symbol_ = msPlay;
};
