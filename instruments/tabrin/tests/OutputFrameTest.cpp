// The data logger's reporter panels: every reporter kind on offer, the
// window's label, taking reporters into use through the window and the
// manager, and the window panel's settings keys.
#include "TabrinOutputFrame.h"
#include "TabrinRigSupport.h"
#include "TabrinSignalFrame.h"

#include "Menus.h"
#include "OutputGeneric.h"
#include "ReporterLog.h"
#include "SysUtils.h"
#include "VAZInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using tabrin_rig::TabrinRig;

// A rig whose manager offers one reporter of each kind.
class OutputFrameTest : public ::testing::Test {
protected:
    void SetUp() override { Offer(); }
    void Offer() {
        std::vector<OutputGenericT*> offered = {&mail, &display, &socket, &module};
        ASSERT_EQ(rig.form->VirtF(107, &offered), 0);
    }
    void Use(TFrameOutput* frame, OutputGenericT& output) {
        TTreeNode* node = frame->NodeOf(&output, false);
        ASSERT_NE(node, nullptr);
        frame->TreeView_Outputs->SetSelected(node);
        frame->MenuItem_Use->Click();
    }
    static std::vector<std::string> Names(const TTreeNode* root) {
        std::vector<std::string> names;
        for (int i = 0; i < root->Count(); ++i)
            names.push_back(root->Item(i)->Text().ToUtf8());
        return names;
    }

    ReporterLog mail{OutputKind::Email, "Mail"};
    ReporterLog display{OutputKind::Light, "Anzeige"};
    ReporterLog socket{OutputKind::FS20, "Steckdose"};
    ReporterLog module{OutputKind::AdamDO, "Modul"};
    TabrinRig rig;
};

} // namespace

TEST_F(OutputFrameTest, EveryPanelOffersEveryKind) {
    TForm_Tabrin& f = *rig.form;
    const std::vector<std::string> all = {mail.GetFullName().ToUtf8(),
                                          display.GetFullName().ToUtf8(),
                                          socket.GetFullName().ToUtf8(),
                                          module.GetFullName().ToUtf8()};
    EXPECT_EQ(Names(f.Frame_Output->AvailableRoot()), all);
    ASSERT_NE(rig.Channel(0)->OutputFrame, nullptr);
    EXPECT_EQ(Names(rig.Channel(0)->OutputFrame->AvailableRoot()), all);
    EXPECT_EQ(f.Frame_Output->Label_SendData->Caption().ToUtf8(), "Zentrale Meldungen");
    EXPECT_NE(rig.Channel(0)->OutputFrame->Label_SendData->Caption().ToUtf8(),
              "Zentrale Meldungen");
    EXPECT_EQ(f.Frame_Output->AvailableRoot()->Text().ToUtf8(), "Verfügbare Melder");
    EXPECT_EQ(f.Frame_Output->UsedRoot()->Text().ToUtf8(), "Benutzte Melder");
    // A new list replaces the offer.
    std::vector<OutputGenericT*> fewer = {&display};
    f.VirtF(107, &fewer);
    EXPECT_EQ(Names(f.Frame_Output->AvailableRoot()),
              (std::vector<std::string>{display.GetFullName().ToUtf8()}));
}

TEST_F(OutputFrameTest, ReporterTakenIntoUseWhileStoppedStaysOff) {
    TForm_Tabrin& f = *rig.form;
    const int told = rig.manager.Count(InstrumentRequest::OutputState);
    Use(f.Frame_Output, socket);
    EXPECT_TRUE(f.Frame_Output->HasUsedOutputs());
    EXPECT_TRUE(socket.IsInUse());
    EXPECT_EQ(socket.events, (std::vector<std::string>{"off"}));
    // The window's panel: states and files, no values.
    EXPECT_FALSE(socket.HasValueCapability());
    EXPECT_TRUE(socket.HasStateCapability());
    EXPECT_TRUE(socket.HasThirdCapability());
    EXPECT_EQ(std::count(f.UsedOutputs.begin(), f.UsedOutputs.end(), &socket), 1);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OutputState), told + 1);

    // A channel's panel: values and states, no files.
    Use(rig.Channel(0)->OutputFrame, module);
    EXPECT_TRUE(module.HasValueCapability());
    EXPECT_TRUE(module.HasStateCapability());
    EXPECT_FALSE(module.HasThirdCapability());
    EXPECT_EQ(module.events, (std::vector<std::string>{"off"}));
}

TEST_F(OutputFrameTest, ReporterTheManagerRefusesStaysUnassigned) {
    TForm_Tabrin& f = *rig.form;
    rig.manager.answer = [](WPARAM code, LPARAM) -> LRESULT {
        return code == InstrumentRequest::OutputUse ? 1 : 0;
    };
    Use(f.Frame_Output, mail);
    EXPECT_FALSE(f.Frame_Output->HasUsedOutputs());
    EXPECT_FALSE(mail.IsInUse());
    EXPECT_TRUE(mail.events.empty());
    EXPECT_TRUE(f.UsedOutputs.empty());
}

TEST_F(OutputFrameTest, WindowPanelKeysLoadBackIntoUse) {
    TForm_Tabrin& f = *rig.form;
    Use(f.Frame_Output, display);
    Use(f.Frame_Output, module);
    EXPECT_EQ(rig.WrittenValue("Outputs"), "2");
    EXPECT_EQ(rig.WrittenValue("Output_0"), display.GetFullName().ToUtf8());
    EXPECT_EQ(rig.WrittenValue("OutputID_1"), module.GetID().ToUtf8());

    ReporterLog otherDisplay{OutputKind::Light, "Anzeige"};
    ReporterLog otherModule{OutputKind::AdamDO, "Modul"};
    ReporterLog otherMail{OutputKind::Email, "Mail"};
    TabrinRig loaded;
    std::vector<OutputGenericT*> offered = {&otherMail, &otherDisplay, &otherModule};
    loaded.form->VirtF(107, &offered);
    loaded.Apply(rig.WrittenLines(), 1);
    EXPECT_EQ(loaded.form->Frame_Output->UsedOutputs(),
              (std::vector<OutputGenericT*>{&otherDisplay, &otherModule}));
    EXPECT_FALSE(otherMail.IsInUse());
}

// On a running channel the reporter gets the channel's text at once: value
// and unit, not the bare value until the next cycle.
TEST_F(OutputFrameTest, ReporterTakenIntoUseOnARunningChannelGetsValueAndUnit) {
    TabrinChannel* ch = rig.Channel(0);
    const double amplitude = 5.0;
    rig.SetSine(0, amplitude, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    ASSERT_TRUE(ch->ValueValid);
    const std::string unit = ch->SignalFrame->ComboBox_Unit->Text().ToUtf8();
    ASSERT_FALSE(unit.empty());
    Use(ch->OutputFrame, module);
    ASSERT_EQ(module.events.size(), 3u);
    EXPECT_EQ(module.events[0], "on");
    const std::string prefix = "value ";
    ASSERT_EQ(module.events[2].rfind(prefix, 0), 0u) << module.events[2];
    const std::string text = module.events[2].substr(prefix.size());
    const std::size_t blank = text.rfind(' ');
    ASSERT_NE(blank, std::string::npos) << text;
    EXPECT_EQ(text.substr(blank + 1), unit);
    // The number is the sine's RMS in the chosen unit.
    double shown = 0.0;
    ASSERT_TRUE(
        TryStrToFloat(UnicodeString::FromUtf8(text.substr(0, blank)), shown, UserFormatSettings()))
        << text;
    const double expected = amplitude / std::sqrt(2.0) * ch->SignalFrame->GetValueFactor();
    EXPECT_NEAR(shown, expected, 0.01 * expected);
}

// Leaving the speed offset shows the value again, which a running channel
// sends to its reporters: only a changed offset does that.
TEST_F(OutputFrameTest, LeavingTheOffsetUnchangedSendsNothing) {
    TabrinChannel* ch = rig.Channel(0);
    TSignalFrame* f = ch->SignalFrame;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    ASSERT_TRUE(ch->ValueValid);
    Use(ch->OutputFrame, module);
    f->ComboBox_SpeedMeasurand->SetItemIndex(1);
    f->SpeedMeasurandChange();
    ASSERT_TRUE(f->VrNumEdit_Offset->Enabled());
    auto values = [&] {
        return std::count_if(module.events.begin(), module.events.end(),
                             [](const std::string& e) { return e.rfind("value ", 0) == 0; });
    };
    const auto before = values();
    f->VrNumEdit_Offset->UserEnter();
    f->VrNumEdit_Offset->UserExit();
    EXPECT_EQ(values(), before);
    f->VrNumEdit_Offset->UserEnter();
    f->VrNumEdit_Offset->UserTypes("5");
    f->VrNumEdit_Offset->UserExit();
    EXPECT_DOUBLE_EQ(f->VrNumEdit_Offset->Value(), 5.0);
    EXPECT_EQ(values(), before + 1);
}
