// A channel manager on a fake host with front ends put straight into its
// maps: present ones on scripted devices, offline ones in the device list.
// The tree and the sensor poll are driven from here.
#pragma once

#include "DAQManagerTestAccess.h"
#include "FakeDAQHost.h"
#include "Quantity.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "TempDir.h"
#include "VAZInput.h"
#include "daqmanager.h"

#include "IniFiles.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

namespace daqtree_test {

using Access = DAQManagerTestAccess;

// A scripted front end of a given type code (product identifier).
template <class Base> class TypedDevice : public ScriptedDeviceT<Base> {
public:
    TypedDevice(int type, std::uint32_t serial) : ScriptedDeviceT<Base>(2, serial) {
        this->cachedProductID = type;
    }
    using ZDDevice::cachedProductID;
};

// A module that makes the input it hangs on active.
class Sink : public VAZModule {
public:
    Sink() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
    }
};

class DaqTreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramEdition(Edition());
        host.ConfigDir = UnicodeString(tmp.path());
        manager = new TForm_DAQManager(nullptr, &host);
        Access::Started(*manager) = true;
        // Room for every row the tests build.
        manager->TreeView_Devs->SetBounds(0, 0, 192, 600);
    }
    void TearDown() override {
        // Children before the inputs, the tree before the maps.
        for (auto& [input, sink] : sinks)
            input->DisconnectMe(sink.get());
        sinks.clear();
        manager->TreeView_Devs->Items()->Clear();
        Access::InputList(*manager).clear();
        Access::DeviceMap(*manager).clear();
        delete manager;
        SetProgramEdition(0);
    }
    virtual int Edition() const { return 0; }

    // A present front end with two inputs; Q7 for the USB family.
    template <class Base = ZDQ7>
    DeviceInfo& AddPresent(const UnicodeString& name, int type, std::uint32_t serial,
                           int syncGroup = 0) {
        return AddDevice(name, std::make_unique<TypedDevice<Base>>(type, serial), syncGroup);
    }
    // The device's type code picks its row.
    DeviceInfo& AddDevice(const UnicodeString& name, std::unique_ptr<ZDDevice> device,
                          int syncGroup = 0) {
        const int type = device->GetCachedProductID();
        DeviceInfo& info = Access::PlaceDevice(*manager, "path-" + name, std::move(device));
        info.name = name;
        info.syncGroup = syncGroup;
        for (const auto& input : info.inputs) {
            input->SetFrameRate(10.0);
            input->SetSampleRate(10000.0);
        }
        ++Access::TypeTable(*manager)[type - 2].OpenCount;
        if (Access::FamilyRow(*manager) < 0) {
            Access::FamilyType(*manager) = type;
            Access::FamilyRow(*manager) = type - 2;
        }
        return info;
    }
    // A front end of the device list that is not present, read in as the
    // device list reader does.
    DeviceInfo& AddOffline(const UnicodeString& section, int type, int serial, int channels) {
        TMemIniFile* list = manager->GetDeviceList();
        list->WriteInteger(section, "SN", serial);
        list->WriteInteger(section, "Type", type);
        list->WriteInteger(section, "NumCh", channels);
        EXPECT_EQ(manager->ReadDeviceEntry(section), 0);
        return Access::KnownDevices(*manager).at(section);
    }

    // A child that takes analog samples, or also the trigger line.
    void SetActive(VAZInput* input, bool trigger = false) {
        auto& sink = sinks.emplace_back(input, std::make_unique<Sink>()).second;
        const unsigned char outputs = trigger ? VAZDataTypeBit(VAZ_DT_DIGITAL)
                                              : VAZDataTypeBit(VAZ_DT_FLOAT);
        ASSERT_GE(input->ConnectChildModule(sink.get(), outputs), 0);
        ASSERT_TRUE(input->IsActive());
    }

    Sensor& NewSensor(const UnicodeString& type, const UnicodeString& serial, bool teds = false) {
        Sensor& s = sensors.emplace_back();
        s.SetQuantityDB(&quantities);
        s.SetQuantityID(1, false);
        s.SetType(type);
        s.SetSerial(serial);
        s.SetTEDS(teds);
        return s;
    }

    void Press(TSpeedButton* button) {
        button->SetDown(true);
        manager->SpeedButton_Click(button);
    }

    static VAZInput* Input(DeviceInfo& info, int ch) { return info.inputs.at(ch).get(); }
    static TTreeNode* AnalogNode(VAZInput* input) {
        return static_cast<TTreeNode*>(input->GetNodes()[0]);
    }
    static TTreeNode* DigitalNode(VAZInput* input) {
        return static_cast<TTreeNode*>(input->GetNodes()[1]);
    }

    // The tree as text, one line per node: indent by level, caption and
    // image index.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (TTreeNode* n = manager->TreeView_Devs->Items()->GetFirstNode(); n; n = n->GetNext())
            lines.push_back(std::string(2 * n->Level(), ' ') + n->Text().ToUtf8() + " [" +
                            std::to_string(n->ImageIndex()) + "]");
        return lines;
    }
    TTreeNode* FindNode(const std::string& text) const {
        for (TTreeNode* n = manager->TreeView_Devs->Items()->GetFirstNode(); n; n = n->GetNext())
            if (n->Text().ToUtf8() == text)
                return n;
        return nullptr;
    }
    // A point on the node's label.
    static TPoint OnLabel(TTreeNode* node) {
        const TRect r = node->DisplayRect(true);
        return TPoint{r.Left + 2, r.Top + 2};
    }

    TempDirT tmp{"daqtree"};
    FakeDAQHostT host;
    // Declared before the manager's inputs go: they let go of these first.
    QuantityDBT quantities;
    std::list<Sensor> sensors;
    TForm_DAQManager* manager = nullptr;
    std::vector<std::pair<VAZInput*, std::unique_ptr<Sink>>> sinks;
};

} // namespace daqtree_test
