// The radio socket reporter (kind 3): switches one FS20 socket on or off by
// the alarm state an instrument reports, through the radio transmitter.
#pragma once

#include "OutputGeneric.h"

class TForm_FS20;

class OutputFS20T : public OutputGenericT {
public:
    explicit OutputFS20T(TForm* owner);
    ~OutputFS20T() override;

    int Init() override;
    int Activate() override;
    int Deactivate() override;
    int SetEnumIndex(int index) override;
    void GetConfiguration(TStringList* lines) override;
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;
    int ShowSettings() override;
    int OutputState(int state) override;
    // Valid while the transmitter is open; the panel is told of a change.
    bool CheckValidity() override;
    void CreateFullName() override;

    TForm_FS20* GetPanel() const { return Panel; }

private:
    TForm_FS20* Panel;
};
