// The replay build's channel and sensor dialogs: channels of replay devices
// with their recorded settings, trigger settings read from and written to
// the replay device, no judgement of calibration age, a read-only sensor.
#include "DaqDialogsFixture.h"
#include "SensorManagerFixture.h"

#include "DateUtils.h"
#include "SRXReplay.h"
#include "ZDQ7Replay.h"
#include "sensordialogs.h"

#include <vector>

namespace {

using namespace daqdialogs_test;

class DaqReplayDialogsTest : public DaqDialogsFixture {
protected:
    int Edition() const override { return 2; }

    // The device's type and device nodes with one node per channel, as the
    // replay device tree shows them.
    DeviceInfo& Place(const char* typeText, const char* deviceText,
                      std::unique_ptr<ZDDevice> device) {
        DeviceInfo& info = Access::PlaceDevice(*manager, deviceText, std::move(device));
        TTreeNodes* items = manager->TreeView_Devs->Items();
        TTreeNode* typeNode = items->AddObject(nullptr, typeText, nullptr);
        TTreeNode* deviceNode = items->AddChildObject(typeNode, deviceText, &info);
        for (const auto& input : info.inputs) {
            // The tree frees the record with its node.
            auto* record = new TForm_DAQManager::ChannelNodeT;
            record->Input = input.get();
            record->Analog = true;
            record->LastNode = true;
            record->Node = items->AddChildObject(deviceNode, input->GetChannelID(), record);
            records.push_back(record);
        }
        return info;
    }
    TTreeNode* NodeOf(VAZInput* input) {
        for (TForm_DAQManager::ChannelNodeT* r : records)
            if (r->Input == input)
                return r->Node;
        return nullptr;
    }
    TForm_DAQChProps* OpenOn(TTreeNode* node, bool triggerMode) {
        manager->TreeView_Devs->SetSelected(node);
        auto* dialog = new TForm_DAQChProps(manager, triggerMode);
        manager->OpenDialog = dialog;
        EXPECT_EQ(dialog->FillChannelTable(), 0);
        return dialog;
    }
    void CloseDialog(TForm_DAQChProps* dialog) {
        dialog->Button_Esc->Click();
        EXPECT_TRUE(Closed());
    }

    std::vector<TForm_DAQManager::ChannelNodeT*> records;
};

TEST_F(DaqReplayDialogsTest, PropertiesShowTheRecordedHighPassCornersAndNoCalibrationState) {
    struct Case {
        const char* what;
        std::uint32_t code;
        bool secondCorner;
    } cases[] = {
        {"Q7: two corners", 3, true},
        {"P3: one corner", 6, false},
    };
    for (const Case& c : cases) {
        DeviceInfo& info = Place("Q7", c.what, std::make_unique<ZDQ7Replay>(c.code));
        TForm_DAQChProps* dialog = OpenOn(NodeOf(Input(info, 1)), false);
        ASSERT_NE(dialog, nullptr) << c.what;
        EXPECT_EQ(dialog->PageControl1->ActivePage(), dialog->TabSheet_Properties) << c.what;
        EXPECT_EQ(dialog->Channel(), 1) << c.what;
        EXPECT_EQ(dialog->Label_DevName->Caption(), UnicodeString("Q7 ") + c.what);
        EXPECT_TRUE(dialog->RadioButton_HP1_3dB->Visible()) << c.what;
        EXPECT_EQ(dialog->RadioButton_HP2_3dB->Visible(), c.secondCorner) << c.what;
        EXPECT_EQ(dialog->Label_CalState->Caption(), UnicodeString()) << c.what;
        EXPECT_EQ(dialog->Label_CalState->Color(), clBtnFace) << c.what;
        CloseDialog(dialog);
    }
}

TEST_F(DaqReplayDialogsTest, CalibrationDatesOfChannelsAndSensors) {
    DeviceInfo& info = Place("Q7", "Q7 #1", std::make_unique<ZDQ7Replay>(3));
    TForm_DAQChProps* channel = OpenOn(NodeOf(Input(info, 0)), false);
    auto sensorDialog = std::make_unique<TForm_SensorProps>(nullptr);
    const double date = static_cast<double>(EncodeDate(2025, 3, 14)) + 0.5;

    struct Case {
        double date;
        UnicodeString channelText;
        UnicodeString sensorText;
    } cases[] = {
        {-1.0, "<unbekannt>", "<unbekannt>"},
        // A channel's date 0 is a date; a sensor's is "never".
        {0.0, DateTimeToStr(TDateTime(0.0)), "<unbekannt>"},
        {date, DateTimeToStr(TDateTime(date)), DateTimeToStr(TDateTime(date))},
    };
    for (const Case& c : cases) {
        channel->ShowCalibrationDate(c.date);
        EXPECT_EQ(channel->Label_LastCalTime->Caption(), c.channelText) << c.date;
        EXPECT_EQ(channel->Label_CalState->Caption(), UnicodeString()) << c.date;
        sensorDialog->ShowCalibrationDate(c.date);
        EXPECT_EQ(sensorDialog->Label_LastCalTime->Caption(), c.sensorText) << c.date;
        EXPECT_EQ(sensorDialog->Label_CalState->Caption(), UnicodeString()) << c.date;
        EXPECT_EQ(sensorDialog->Label_CalState->Color(), clBtnFace) << c.date;
    }
    CloseDialog(channel);

    // Recorded sensors are only shown.
    EXPECT_EQ(sensorDialog->PageControl_Sensor->ActivePage(), sensorDialog->TabSheet_Acc);
    EXPECT_TRUE(sensorDialog->Edit_Type->ReadOnly);
    EXPECT_TRUE(sensorDialog->Edit_Serial->ReadOnly);
    EXPECT_FALSE(sensorDialog->VrNumEdit_Sensitivity->Enabled());
    EXPECT_FALSE(sensorDialog->ComboBox_Quantities->Enabled());
}

TEST_F(DaqReplayDialogsTest, UnitTriggerPageOffersOnlyTheEdge) {
    DeviceInfo& info = Place("SRX", "SRX #5", std::make_unique<SRXReplay>(8));
    auto& unit = dynamic_cast<SRXReplay&>(*info.device);
    ASSERT_EQ(unit.SetTriggerEdge(2, 1), 0);

    TForm_DAQChProps* dialog = OpenOn(NodeOf(Input(info, 2)), true);
    EXPECT_EQ(dialog->PageControl1->ActivePage(), dialog->TabSheet_DigitalTrigger);
    EXPECT_EQ(dialog->Label_TriggerDevName->Caption(), "SRX SRX #5");
    EXPECT_EQ(dialog->GroupBox_Trigger->Caption(), UnicodeString(unit.TriggerChannelName(2)));
    EXPECT_EQ(dialog->GroupBox_Trigger->Caption(), "Kein");
    EXPECT_FALSE(dialog->RadioButton_TriggerSourceAnalog->Visible());
    EXPECT_FALSE(dialog->VrNumEdit_TriggerThreshold->Visible());
    EXPECT_TRUE(dialog->RadioButton_TriggerHL->Checked());
    EXPECT_TRUE(dialog->RadioButton_TriggerSourceDigital->Checked());
    // Filling wrote nothing back.
    unsigned char falling = 0;
    ASSERT_EQ(unit.GetTriggerEdge(2, falling), 0);
    EXPECT_EQ(falling, 1);

    dialog->RadioButton_TriggerLH->Click();
    ASSERT_EQ(unit.GetTriggerEdge(2, falling), 0);
    EXPECT_EQ(falling, 0);
    // Other channels keep their edge.
    ASSERT_EQ(unit.GetTriggerEdge(1, falling), 0);
    EXPECT_EQ(falling, 0);
    dialog->RadioButton_TriggerHL->Click();
    ASSERT_EQ(unit.GetTriggerEdge(2, falling), 0);
    EXPECT_EQ(falling, 1);
    CloseDialog(dialog);
}

TEST_F(DaqReplayDialogsTest, Q7TriggerPageShowsAndAppliesTheStoredSettings) {
    DeviceInfo& info = Place("Q7", "P3 #6", std::make_unique<ZDQ7Replay>(6));
    auto& q7 = dynamic_cast<ZDQ7Replay&>(*info.device);
    ASSERT_EQ(q7.SetTriggerSettings(0, 1, 1, 5.0, 0.5), 0);

    TForm_DAQChProps* dialog = OpenOn(NodeOf(Input(info, 0)), true);
    EXPECT_EQ(dialog->GroupBox_Trigger->Caption(), " Triggerkanal Sys1 ");
    EXPECT_EQ(dialog->Label_TriggerRange->Caption(), "-33.0  ..  36.3 V");
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_TriggerThreshold->MaxValue(), 36.3);
    EXPECT_TRUE(dialog->RadioButton_TriggerSourceAnalog->Visible());
    EXPECT_TRUE(dialog->RadioButton_TriggerSourceAnalog->Checked());
    EXPECT_TRUE(dialog->RadioButton_TriggerHL->Checked());
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_TriggerThreshold->Value(), 5.0);
    EXPECT_DOUBLE_EQ(dialog->VrNumEdit_TriggerHysteresis->Value(), 0.5);
    EXPECT_TRUE(dialog->VrNumEdit_TriggerThreshold->Enabled());

    bool analog = false, falling = false;
    double threshold = 0.0, hysteresis = 0.0;
    dialog->RadioButton_TriggerSourceDigital->Click();
    ASSERT_EQ(q7.GetTriggerSettings(0, analog, falling, threshold, hysteresis), 0);
    EXPECT_FALSE(analog);
    EXPECT_TRUE(falling);
    EXPECT_DOUBLE_EQ(threshold, 5.0);
    EXPECT_DOUBLE_EQ(hysteresis, 0.5);
    EXPECT_FALSE(dialog->VrNumEdit_TriggerThreshold->Enabled());
    CloseDialog(dialog);
}

TEST_F(DaqReplayDialogsTest, OkTellsTheInstrumentsButNoRawDataWriter) {
    DeviceInfo& info = Place("Q7", "Q7 #3", std::make_unique<ZDQ7Replay>(3));
    VAZInput* input = Input(info, 0);
    TForm_DAQChProps* dialog = OpenOn(NodeOf(input), false);
    dialog->Edit_ChName->SetText("Links");
    dialog->Button_OK->Click();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(input->GetChannelDescr(), UnicodeString("Links"));
    EXPECT_EQ(Sent(OutStreamEvent::DescriptionChanged), 1);
    EXPECT_TRUE(writer.events.empty());
}

TEST_F(DaqReplayDialogsTest, ChannelWithoutInputShowsOnlyTheGeneralFields) {
    DeviceInfo& info = Place("Q7", "Q7 #2", std::make_unique<ZDQ7Replay>(3));
    TTreeNode* node = NodeOf(Input(info, 1));
    static_cast<TForm_DAQManager::ChannelNodeT*>(node->Data())->Input = nullptr;

    TForm_DAQChProps* dialog = OpenOn(node, false);
    EXPECT_EQ(dialog->Input(), nullptr);
    EXPECT_EQ(dialog->Channel(), 1);
    EXPECT_EQ(dialog->GroupBox_Info->Caption(), " Kanal 2 ");
    EXPECT_FALSE(dialog->Edit_ChName->Visible());
    EXPECT_FALSE(dialog->RadioButton_HP1_3dB->Visible());
    EXPECT_EQ(dialog->Label_CalState->Caption(), UnicodeString());
    CloseDialog(dialog);
}

} // namespace
