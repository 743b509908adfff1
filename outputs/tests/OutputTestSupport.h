// What the reporter and device tests share: waiting for a device worker in
// real time, a window that records the requests it is sent, and the radio
// transmitter pointed at a fake USB serial tree whose adapter is a pty served
// by the transmitter simulator.
#pragma once

#include "Clock.h"
#include "Controls.h"
#include "D2xx.h"
#include "FHZ1000.h"
#include "FHZSimulator.h"
#include "OutputExports.h"
#include "PtyPair.h"
#include "TempDir.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

// True as soon as pred holds; false after timeoutMs of real time (the
// workers run on real threads).
template <class Pred> bool WaitUntil(Pred pred, int timeoutMs = 2000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A window that records the WM_USER+1 requests it gets.
class RecordingForm : public TForm {
public:
    RecordingForm() : TForm(nullptr) {}
    void Dispatch(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override {
        if (msg == WM_USER + 1)
            received.push_back({w, l});
        TForm::Dispatch(msg, w, l, result);
    }
    bool Got(WPARAM w, LPARAM l) const {
        for (const auto& [rw, rl] : received)
            if (rw == w && rl == l)
                return true;
        return false;
    }
    // The requests' codes, in order.
    std::vector<WPARAM> Requests() const {
        std::vector<WPARAM> codes;
        for (const auto& request : received)
            codes.push_back(request.first);
        return codes;
    }
    std::vector<std::pair<WPARAM, LPARAM>> received;
};

// The process's radio transmitter, found through a fake tree whose one
// adapter (after Attach) is a pty with the simulator on its far side.
class RadioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Past the transmitter's open rate check.
        clock->AdvanceMs(100000);
        D2xxSetRoots(tree.SysfsRoot(), tree.DevDir());
    }
    void TearDown() override {
        DestroyOutputDevices();
        D2xxSetRoots("/sys", "/dev");
    }
    void Attach(const char* product = "ELV FHZ 1000 PC") {
        tree.AddUsbSerial("ttyUSB0", product, pty.SlavePath());
    }
    FHZ1000T& Fhz() {
        FHZ1000T* f = nullptr;
        GetFHZ(f);
        return *f;
    }

    ScopedManualClock clock;
    TempDirT dir;
    FakeSerialTreeT tree{dir.path()};
    PtyPairT pty;
    FHZSimulatorT sim{pty.MasterFd()};
};
