// The instrument settings page of the window (structure measurements).
// Only the page itself so far, so that the window can hold and place it.
#pragma once

#include "ExtCtrls.h"

class TForm_PellamMulti;

class TFrame_Config_Instrument : public TFrame {
public:
    explicit TFrame_Config_Instrument(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Config_Instrument"; }

    TPanel* Panel_Config_Instrument = nullptr;

    TForm_PellamMulti* Window() const { return window; }

private:
    TForm_PellamMulti* window = nullptr;
};
