// The signal light reporter (kind 2): shows an instrument's alarm state as a
// big coloured sign on the screen. It needs no device and is always valid.
#pragma once

#include "OutputWithPanel.h"

class TForm_Light;

class OutputLightT : public OutputWithPanelT {
public:
    explicit OutputLightT(TForm* owner);

    // Also restores a minimised sign.
    int ShowSettings() override;
    // The panel shows values when the first flag is set.
    int SetAppCapabilities(bool values, bool states, bool third) override;

    TForm_Light* GetPanel() const;

protected:
    int PanelState(int state) override;
    int PanelValue(UnicodeString& text) override;
};
