// An instrument window for tests that stand it beside the instrument under
// test (a remote window, a host): every operation the window base leaves open
// answers 0 and does nothing. Tests derive from it and override what they
// observe.
#pragma once

#include "VAZInstrument.h"

class QuietInstrument : public TForm_VAZInstrument {
public:
    explicit QuietInstrument(TComponent* owner) : TForm_VAZInstrument(owner) {}
    UnicodeString ClassName() const override { return "QuietInstrument"; }

    int NotifyInputDescriptionChange(VAZInput*) override { return 0; }
    int NotifyOverload(VAZInput*) override { return 0; }
    int NotifyUnderload(VAZInput*) override { return 0; }
    int NotifyGainChange(VAZInput*) override { return 0; }
    int NotifyAutoRangeChange(VAZInput*) override { return 0; }
    int ReconfigureInput(VAZInput*) override { return 0; }
    int SwitchOn() override { return 0; }
    int SwitchOff() override { return 0; }
    int ApplyTypeNumber(unsigned) override { return 0; }
    int ProcessEndpointData(VAZEndpoint*) override { return 0; }
    int ApplyCompany(int) override { return 0; }
};
