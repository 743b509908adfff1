// The signal light reporter (kind 2): shows an instrument's alarm state as a
// big coloured sign on the screen. It needs no device and is always valid.
#pragma once

#include "OutputGeneric.h"

class TForm_Light;

class OutputLightT : public OutputGenericT {
public:
    explicit OutputLightT(TForm* owner);
    ~OutputLightT() override;

    int Init() override;
    int Activate() override;
    int Deactivate() override;
    int SetEnumIndex(int index) override;
    void GetConfiguration(TStringList* lines) override;
    void SetConfiguration(ConfigIOT& config, unsigned int version) override;
    int ShowSettings() override;
    int SetAppCapabilities(bool values, bool states, bool third) override;
    int OutputState(int state) override;
    int OutputValue(UnicodeString& text) override;
    void CreateFullName() override;

    TForm_Light* GetPanel() const { return Panel; }

private:
    TForm_Light* Panel;
};
