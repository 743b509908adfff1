// A sensor manager over an in-memory database (no configuration directory),
// channel inputs to connect its sensors to, and helpers that play the user
// on the tree.
#pragma once

#include "Buttons.h"
#include "Dialogs.h"
#include "Menus.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "sensormanager.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

// A channel input on a scripted device; active while a child module is
// connected.
class TestChannel {
public:
    TestChannel() {
        in.SetDevice(&dev);
        in.SetChannel(0);
        in.SetFrameRate(10.0);
        in.SetSampleRate(10000.0);
    }
    // The child goes first, then the sensor, so that neither stays connected to an input that is
    // about to be destroyed.
    ~TestChannel() {
        SetActive(false);
        in.DisconnectSensor();
    }
    // The input holds the address of the device beside it, and child and sensor are connected to
    // the input by address; a copy would still refer to the original's members.
    TestChannel(const TestChannel&) = delete;
    TestChannel& operator=(const TestChannel&) = delete;

    // Calling it again with the same state does nothing. The input gets only a plain pointer to
    // the child, so it is disconnected before the child is deleted.
    void SetActive(bool active) {
        if (active && !child) {
            child = std::make_unique<Sink>();
            in.ConnectChildModule(child.get(), VAZDataTypeBit(VAZ_DT_FLOAT));
        } else if (!active && child) {
            in.DisconnectMe(child.get());
            child.reset();
        }
    }

    // Declared before the input that points to it, so it is destroyed after it.
    ScriptedDeviceT<ZDDevice> dev;
    VAZInput in;

private:
    // Has no behaviour of its own; being connected as a child is all that is needed to make the
    // channel active.
    class Sink : public VAZModule {
    public:
        Sink() {
            SetType(VAZModuleType::VAZEndpointTime);
            SetRBUsage(RB_NONE);
        }
    };
    std::unique_ptr<Sink> child;
};

class SensorManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DialogService().Reset();
        // The host is set up before the manager is built. Its ConfigDir stays unset, which keeps
        // the database in memory.
        SManagerHost = SManagerHostT();
        SManagerHost.SendToAllInstruments = [this](int code, void*) {
            // Code 110 carries the sensor list to the instruments; counting it shows whether an
            // action has sent the list. Other codes are ignored.
            if (code == 110)
                ++sensorListSends;
            return 0;
        };
        manager = new TForm_SManager(nullptr);
        manager->Show();
    }
    void TearDown() override {
        // The inputs let go of the database's sensors before these go.
        channels.clear();
        // Messages still queued are handled while the host is in place. It is replaced only
        // afterwards, because its handler refers to this fixture.
        manager->Free();
        ProcessMessages();
        SManagerHost = SManagerHostT();
        DialogService().Reset();
    }

    SensorGroup& AddGroup(const UnicodeString& name) {
        SensorGroup& g = manager->Groups.emplace_back();
        g.Name = name;
        return g;
    }
    Sensor& AddSensor(SensorGroup& group, const UnicodeString& type,
                      const UnicodeString& serial = "") {
        Sensor& s = group.Sensors.emplace_back();
        s.SetQuantityDB(manager->Quantities.get());
        s.SetQuantityID(1, false);
        s.SetType(type);
        s.SetSerial(serial);
        // Count is a field beside the list and does not follow it by itself.
        ++group.Count;
        return s;
    }
    // 0 offline, 1 online, 2 active.
    TestChannel& Connect(Sensor& s, int state) {
        // Each channel is allocated on its own, so its address stays fixed while sensor and child
        // are connected to its input.
        channels.push_back(std::make_unique<TestChannel>());
        TestChannel& c = *channels.back();
        c.in.ConnectSensor(&s);
        c.SetActive(state == 2);
        return c;
    }

    static TTreeNode* NodeOf(const Sensor& s) { return static_cast<TTreeNode*>(s.GetNode()); }

    // The tree as text: "name" for a group, "  name [image]" for a sensor.
    std::vector<std::string> TreeLines() const {
        std::vector<std::string> lines;
        // GetNext walks the whole tree in display order, so each group is followed by its sensors.
        for (TTreeNode* n = manager->TreeView_Sens->Items()->GetFirstNode(); n; n = n->GetNext()) {
            std::string line = n->Level() == 0 ? "" : "  ";
            line += n->Text().ToUtf8();
            if (n->Level() == 1)
                line += " [" + std::to_string(n->ImageIndex()) + "]";
            lines.push_back(line);
        }
        return lines;
    }

    // A press of the button on the node's label (or on empty tree space).
    void Press(TMouseButton button, TTreeNode* node) {
        // Sends the press without a release, unlike RightClick, so a test can decide what follows.
        TPoint p = Where(node);
        manager->TreeView_Sens->MouseDown(button, TShiftState(), p.X, p.Y);
    }
    void RightClick(TTreeNode* node) {
        TPoint p = Where(node);
        manager->TreeView_Sens->MouseDown(mbRight, TShiftState(), p.X, p.Y);
        manager->TreeView_Sens->MouseUp(mbRight, TShiftState(), p.X, p.Y);
    }
    TPoint Where(TTreeNode* node) const {
        // Without a node the point lies 5 pixels above the lower edge, which is empty only while
        // the nodes do not fill the tree's height.
        if (!node)
            return TPoint{20, manager->TreeView_Sens->Height() - 5};
        // The rectangle covers the label text alone; 2 pixels inside it is sure to hit the label
        // and not the icon.
        TRect r = node->DisplayRect(true);
        return TPoint{r.Left + 2, r.Top + 2};
    }

    // The menu items shown, by caption.
    std::vector<std::string> ShownItems() const {
        std::vector<std::string> shown;
        TMenuItem* items = manager->PopupMenu_SensorTree->Items();
        for (int i = 0; i < items->Count(); ++i)
            if (items->Items(i)->Visible && !items->Items(i)->IsLine())
                shown.push_back(items->Items(i)->Caption().ToUtf8());
        return shown;
    }

    std::string LastQuestion() const {
        const auto& asked = DialogService().Asked();
        // With no question asked the result is empty, so a comparison with an expected text fails
        // instead of reading from an empty list.
        return asked.empty() ? std::string() : asked.back().Text.ToUtf8();
    }

    TForm_SManager* manager = nullptr;
    std::list<std::unique_ptr<TestChannel>> channels;
    int sensorListSends = 0;
};
