// A whole-body channel inside the window's own run: the manager's creation
// sequence registers the endpoints, the switch-on builds the chains, the
// acquisition cycles carry the endpoint data through the window to the
// channels, the end of the start delay restarts the interval values and the
// switch-off hangs the RMS endpoint under the input again.
#include "ChannelRig.h"
#include "ChannelWeighting.h"
#include "Pellam2631Channel.h"
#include "PellamMultiRig.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

namespace cw = channel_weighting;

class ChannelRunWindow : public channel_rig::ChannelWindowT<Pellam2631Channel> {
public:
    ChannelRunWindow(TComponent* owner, int type)
        : channel_rig::ChannelWindowT<Pellam2631Channel>(owner, type) {}
};

TEST(ChannelWindowRunTest, SineThroughTheWindowsRunGivesTheWeightedValues) {
    for (double rate : {8000.0, 10000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        pellam_multi_rig::PellamMultiRig<ChannelRunWindow> rig(
            {.type = 160, .inputs = 3, .sampleRate = rate});
        ChannelRunWindow* form = rig.form;
        Pellam2631Channel* z = form->Axis(2);
        // The creation sequence registered the four value endpoints.
        for (int slot = 1; slot <= 4; ++slot)
            ASSERT_NE(z->Slot(slot), nullptr) << slot;
        EXPECT_EQ(z->Slot(19), nullptr) << "type 160 has no spectra";

        // Input 2 on Z (a new input makes an idle window choose its mode
        // anew), the measurement page shown (no mode choice at the start),
        // then mode 13 on Z (Wk, k 1) chosen as the mode page does.
        z->GetInput24()->ChangeInput(2);
        z->CheckBox_Active->SetChecked(true);
        form->PageControl1->SetActivePage(form->TabSheet_Measurement);
        MeasurementModeT mode(13);
        form->currentMode = form->selectedMode = &mode;
        z->Weighting = mode.weightType[2];
        z->k = mode.kFactor[2];
        z->UpdateWeightingText();
        form->VrNumEdit_DelayStart->SetValue(2.0);
        form->SpeedButton_InfDuration->SetDown(true);
        form->VrPowerButton1->SetEnabled(true);
        TempDirT folder{"channelrun"};
        form->storageFolder = folder.upath() + "/";
        // 16-bit words: a strong sine keeps the quantisation small.
        const double a = 100.0, f = 10.0;
        rig.SetSine(2, a, f);

        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_NE(z->ChainHead, nullptr);
        ASSERT_NE(z->Slot(1)->GetParent(), nullptr) << "at the start";
        rig.Run(1.0);
        ASSERT_NE(z->Slot(1)->GetParent(), nullptr) << "in the delay";
        rig.Run(1.0 + 4.0);
        ASSERT_TRUE(form->SwitchedOn);
        ASSERT_NE(z->Slot(1)->GetParent(), nullptr);
        ASSERT_TRUE(rig.inputs[2]->IsActive());
        const double weighted = a * cw::Magnitude(cw::Wk, f);
        EXPECT_NEAR(z->Value(), weighted / std::sqrt(2.0), 0.02 * weighted);
        EXPECT_NEAR(z->ResultValues[1], std::sqrt(2.0), 0.01);
        // The VDV counts from the end of the delay: 4 s.
        const double vdv = weighted * std::pow(3.0 * 4.0 / 8.0, 0.25);
        EXPECT_NEAR(z->ResultValues[3], vdv, 0.03 * vdv);

        rig.SwitchOff();
        EXPECT_EQ(z->ChainHead, nullptr);
        EXPECT_EQ(z->Slot(1)->GetParent(), rig.inputs[2].get());
        EXPECT_EQ(z->Slot(2)->GetParent(), nullptr);
    }
}

} // namespace
