// What the ADAM bus tests share: the process's bus object pointed at a fake
// tree of USB serial adapters whose device nodes are ptys, each served by a
// module bus simulator and a manual clock for the timers.
#pragma once

#include "ADAM4000.h"
#include "ADAMSimulator.h"
#include "OutputExports.h"
#include "OutputTestSupport.h"
#include "PtyPair.h"
#include "TempDir.h"

#include "Clock.h"
#include "Controls.h"
#include "Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

// A bus task that records its hand-back.
class AdamRecordingTask : public ADAMComTaskT {
public:
    explicit AdamRecordingTask(std::vector<AdamRecordingTask*>* handedBack = nullptr)
        : handedBack_(handedBack) {}
    void HandBack() override {
        if (handedBack_ != nullptr)
            handedBack_->push_back(this);
    }

private:
    std::vector<AdamRecordingTask*>* handedBack_;
};

class AdamBusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DestroyOutputDevices();
        // The bus refuses a second open within a second of the first.
        clock->AdvanceMs(5000);
        GetADAM(bus);
        bus->SetPortSearch(tree.SysfsRoot(), tree.DevDir());
    }
    void TearDown() override { DestroyOutputDevices(); }

    // An adapter port whose far side is a simulated module bus.
    ADAMSimulatorT& AddAdapter(const std::string& tty, const std::string& driver = "cp210x",
                               const std::string& product = "CP2102 USB to UART Bridge") {
        ptys.push_back(std::make_unique<PtyPairT>());
        tree.AddUsbSerial(tty, product, ptys.back()->SlavePath(), driver);
        sims.push_back(std::make_unique<ADAMSimulatorT>(ptys.back()->MasterFd()));
        return *sims.back();
    }

    // Lets a second pass since the last open attempt.
    void NextSecond() { clock->AdvanceMs(1001); }

    // Hands back finished tasks (the result timer's work) until pred holds,
    // for at most timeoutMs of real time.
    bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 1500) {
        return WaitUntil(
            [&] {
                bus->ProcessResults();
                return pred();
            },
            timeoutMs);
    }
    // Until the worker has nothing left and every result was handed back.
    bool Drain(int timeoutMs = 1500) {
        return PumpUntil([this] { return bus->IsWorkerIdle() && bus->ResultQueueSize() == 0; },
                         timeoutMs);
    }

    ScopedManualClock clock;
    TempDirT tmp{"adam"};
    FakeSerialTreeT tree{tmp.path()};
    ADAM4000T* bus = nullptr;
    std::vector<std::unique_ptr<PtyPairT>> ptys;
    std::vector<std::unique_ptr<ADAMSimulatorT>> sims; // stopped before their ptys close
};
