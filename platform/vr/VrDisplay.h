// A display panel: a face in its colour inside a two-colour bevel (the outer
// shadow colour top and left, the inner one bottom and right). Controls may
// sit on it; a click runs OnClick while enabled.
#pragma once

#include "Controls.h"

class TVrDisplay : public TCustomControl {
public:
    explicit TVrDisplay(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TVrDisplay"; }

    TColor ShadowColor1 = clBtnShadow;
    TColor ShadowColor2 = clBtnHighlight;
    int BevelWidth = 2;

    void Click() override;
    void Paint(TCanvas& canvas) override;
};
