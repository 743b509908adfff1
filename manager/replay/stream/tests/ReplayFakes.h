// Fakes of the reader's seams: a replay device that records what the reader
// tells it, and a host that keeps a small sensor database and counts the
// window calls.
#pragma once

#include "HVKInStreamer.h"
#include "QuantityDB.h"
#include "ReplayDeviceLink.h"
#include "ReplayHost.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace replayfake {

// Notes what the reader tells a device and a host, in public lists kept in call order that tests
// compare whole or clear between steps. The device also holds real gain and high-pass state
// through its scripted base, so applied settings can be read back. The host answers sensor lookups
// from its own map, so a sensor added for one channel is found by the next one with the same
// description.
class FakeReplayDeviceT : public ScriptedDeviceT<ZDDevice>, public ReplayDeviceLinkT {
public:
    FakeReplayDeviceT() : ScriptedDeviceT<ZDDevice>(2, 77) {
        for (unsigned char ch = 0; ch < 2; ++ch)
            if (AnalogChannelBaseT* c = Channel(ch))
                c->hpSettingCount = 2;
    }
    void SetPosition(unsigned char channel, std::uint64_t position) override {
        positions.emplace_back(channel, position);
    }
    // Keeps the address, not a copy, so the set must still exist when a test looks into it.
    void SetBlankedIntervals(unsigned char channel, const BlankedIntervalSetT& set) override {
        blanked.emplace_back(channel, &set);
    }
    void SetBlankingMode(int mode) override { modes.push_back(mode); }
    int ApplyConfigData(unsigned char channel, const std::uint8_t* data, std::size_t n) override {
        // Null data becomes an empty string whatever n says; otherwise n bytes are copied, zero
        // bytes included.
        configData.emplace_back(channel, std::string(data ? reinterpret_cast<const char*>(data) : "",
                                                     data ? n : 0));
        return 0;
    }
    void Detach() override { ++detached; }

    // Gives 0 if GetGain leaves its out parameter unwritten.
    unsigned char Gain(unsigned char ch) {
        unsigned char g = 0;
        GetGain(ch, g);
        return g;
    }
    unsigned int HighPass(unsigned char ch) {
        unsigned int h = 0;
        GetChf_HP_3db_Current(ch, h);
        return h;
    }

    std::vector<std::pair<unsigned char, std::uint64_t>> positions;
    std::vector<std::pair<unsigned char, const BlankedIntervalSetT*>> blanked;
    std::vector<int> modes;
    std::vector<std::pair<unsigned char, std::string>> configData;
    int detached = 0;
};

class FakeHostT : public ReplayHostT {
public:
    void MarkDeviceChanged(std::uint32_t type, std::uint32_t serial) override {
        changedDevices.emplace_back(type, serial);
    }
    void UpdateInputNodes(VAZInput* input) override { nodeUpdates.push_back(input); }
    void SendToInstrumentsOfInput(int code, VAZInput* input) override {
        instrumentCalls.emplace_back(code, input);
    }
    void UpdateChannelLabel(VAZInput* input) override { labelUpdates.push_back(input); }
    Sensor* FindSensor(const UnicodeString& description) override {
        // Noted before the search, so misses are listed too.
        lookups.push_back(description.ToUtf8());
        auto it = sensors.find(description.ToUtf8());
        return it == sensors.end() ? nullptr : it->second.get();
    }
    Sensor* AddRecordedSensor(int group, const UnicodeString& type,
                              const UnicodeString& serial) override {
        auto s = std::make_unique<Sensor>();
        s->SetQuantityDB(&db);
        s->SetType(type);
        s->SetSerial(serial);
        groups.push_back(group);
        Sensor* raw = s.get();
        // The key is built after type and serial are set, so FindSensor matches it: "Acc" and "42"
        // are stored as "Acc 42". Adding the same description again destroys the earlier sensor,
        // so look it up first.
        sensors[s->GetDescription().ToUtf8()] = std::move(s);
        return raw;
    }

    // Declared before the sensors, which point to it, and so destroyed after them.
    QuantityDBT db;
    std::map<std::string, std::unique_ptr<Sensor>> sensors;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> changedDevices;
    std::vector<VAZInput*> nodeUpdates;
    std::vector<std::pair<int, VAZInput*>> instrumentCalls;
    std::vector<VAZInput*> labelUpdates;
    std::vector<std::string> lookups;
    std::vector<int> groups;
};

} // namespace replayfake
