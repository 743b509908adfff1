// Fixtures for the channel input tests: a manager window that records the
// input's notifications, and a child module that keeps what it received.
#pragma once

#include "ScriptedDeviceT.h"
#include "VAZInput.h"
#include "Windows.h"

#include <functional>
#include <vector>

// The data types children of an input read.
inline constexpr unsigned char kFloatBit = VAZDataTypeBit(VAZ_DT_FLOAT);
inline constexpr unsigned char kTriggerBit = VAZDataTypeBit(VAZ_DT_DIGITAL);

// A manager window; every VAZ_WM_NOTIFY is recorded with its lParam. The
// answer to code 4 is what onChoose returns (0 when not set).
class ManagerWindowT {
public:
    struct NoteT {
        int code;
        LPARAM arg;
    };

    ManagerWindowT() {
        hwnd = AllocateHWnd([this](HWND, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
            if (msg != VAZ_WM_NOTIFY)
                return 0;
            notes.push_back({static_cast<int>(w), l});
            if (static_cast<int>(w) == VAZInputNotify::ChooseSyncInput && onChoose) {
                auto* pair = reinterpret_cast<VAZInputDevicePairT*>(l);
                return onChoose(pair->first);
            }
            return 0;
        });
    }
    ~ManagerWindowT() { DeallocateHWnd(hwnd); }
    ManagerWindowT(const ManagerWindowT&) = delete;
    ManagerWindowT& operator=(const ManagerWindowT&) = delete;

    std::vector<int> Codes() const {
        std::vector<int> out;
        for (const NoteT& n : notes)
            out.push_back(n.code);
        return out;
    }
    void Clear() { notes.clear(); }

    HWND hwnd = 0;
    std::vector<NoteT> notes;
    std::function<int(VAZInput*)> onChoose;
};

// A child that reads one data type of its parent and counts its passes.
class SinkModule : public VAZModule {
public:
    explicit SinkModule(unsigned int type = VAZModuleType::VAZEndpointTime) {
        SetType(type);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        if (VAZModule::SignalProcessing() < 0)
            return -2;
        ++passes;
        TriggerConnectedModules();
        return 0;
    }
    int passes = 0;
};

// An input bound to channel ch of a device, at sample rate and frame rate.
inline void BindInput(VAZInput& in, ZDDevice& dev, unsigned char ch, double sampleRate = 10000.0,
                      double frameRate = 10.0, HWND manager = 0) {
    if (manager)
        in.SetManagerHandle(manager);
    in.SetDevice(&dev);
    in.SetChannel(ch);
    in.SetFrameRate(frameRate);
    in.SetSampleRate(sampleRate);
}
