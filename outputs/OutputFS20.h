// The radio socket reporter (kind 3): switches one FS20 socket on or off by
// the alarm state an instrument reports, through the radio transmitter.
#pragma once

#include "OutputWithPanel.h"

class TForm_FS20;

class OutputFS20T : public OutputWithPanelT {
public:
    explicit OutputFS20T(TForm* owner);

    // Valid while the transmitter is open; the panel is told of a change.
    bool CheckValidity() override;

    TForm_FS20* GetPanel() const;

protected:
    int PanelState(int state) override;
};
