// Stand-ins for operations of other parts of the window that the
// measurement control and the settings call before those parts are in.
#include "TForm_Equon.h"

namespace {

// Reports a steady speed once the window has a reference speed (none
// without one) and keeps that reference as its own, so that the measurement
// control runs on a rig without a speed view.
class SpeedViewStandIn : public TForm_Equon::SpeedViewT {
public:
    explicit SpeedViewStandIn(TForm_Equon* window) : window_(window) {}
    void SwitchOn(float) override {}
    void SwitchOff() override {}
    int Evaluate(bool) override { return window_->ReferenceSpeed > 0.0 ? 5 : 0; }
    bool HasReference() const override { return false; }
    void TakeReference() override {}
    void SetHaveReference() override {}
    double RefSpeed() const override { return window_->ReferenceSpeed; }
    void SetMonitorMode(int) override {}
    void Pause() override {}

private:
    TForm_Equon* window_;
};

} // namespace

std::unique_ptr<TForm_Equon::SpeedViewT> TForm_Equon::MakeSpeedViewStandIn(TForm_Equon* window) {
    return std::make_unique<SpeedViewStandIn>(window);
}
