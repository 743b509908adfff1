// Small modules for the engine core tests: they record when they process,
// synchronise and die, so a test sees the order of a pass and the cascade.
#pragma once

#include "VAZModule.h"

#include <string>
#include <vector>

// What happened, in order: "name" for a processing pass, "name:-2" for a
// call that waits for further parents, "~name" for a destruction.
struct EventLogT {
    std::vector<std::string> events;
    int live = 0;

    std::vector<std::string> Only(char kind) const {
        std::vector<std::string> out;
        for (const std::string& e : events) {
            const bool destruction = !e.empty() && e[0] == '~';
            if ((kind == '~') == destruction)
                out.push_back(e);
        }
        return out;
    }
};

class TestModule : public VAZModule {
public:
    TestModule(EventLogT& log, std::string name, unsigned int type = VAZModuleType::TVRTPIIR)
        : log_(log), name_(std::move(name)) {
        SetType(type);
        // Like most modules, no sliding window.
        SetRBUsage(RB_NONE);
        ++log_.live;
    }
    ~TestModule() override {
        log_.events.push_back("~" + name_);
        --log_.live;
    }

    int SignalProcessing() override {
        const int r = VAZModule::SignalProcessing();
        if (r < 0) {
            log_.events.push_back(name_ + ":" + std::to_string(r));
            return r;
        }
        log_.events.push_back(name_);
        ++passes;
        TriggerConnectedModules();
        return 0;
    }
    int Synchronize() override {
        ++synchronizations;
        return VAZModule::Synchronize();
    }

    const std::string& Name() const { return name_; }

    int passes = 0;
    int synchronizations = 0;

private:
    EventLogT& log_;
    std::string name_;
};

// A root that hands out one value per frame in its per-frame double buffer.
class FrameSource : public TestModule {
public:
    FrameSource(EventLogT& log, std::string name, unsigned int type = VAZModuleType::TVRTRMS)
        : TestModule(log, std::move(name), type) {
        SetNativeOutput(VAZ_DT_FRAME_DOUBLE);
        SetRBUsage(RB_NONE);
    }
    // Puts the values into the per-frame buffer and processes one pass.
    void Deliver(std::vector<double> values) {
        auto* out = static_cast<double*>(GetOutBuffer(VAZ_DT_FRAME_DOUBLE));
        for (std::size_t i = 0; out && i < values.size() && i < OBMultiplier; ++i)
            out[i] = values[i];
        SetOBNumValuesAvailable(static_cast<unsigned int>(values.size()));
        SignalProcessing();
    }
};

// An endpoint that keeps what its parent's buffer of one type held in every
// pass.
class Sink : public TestModule {
public:
    Sink(EventLogT& log, std::string name, VAZDataTypeT reads)
        : TestModule(log, std::move(name), VAZModuleType::VAZEndpointTime), reads_(reads) {
        SetNativeInput(reads);
        SetRBUsage(RB_NONE);
    }
    int SignalProcessing() override {
        const int r = TestModule::SignalProcessing();
        if (r < 0)
            return r;
        std::vector<double> frame;
        const auto* in = static_cast<const double*>(GetParentsOutBuffer(reads_));
        const unsigned int n = GetParentsOBNumValuesAvailable();
        for (unsigned int i = 0; in && i < n; ++i)
            frame.push_back(in[i]);
        frames.push_back(frame);
        return 0;
    }
    std::vector<double> Last() const {
        return frames.empty() ? std::vector<double>{} : frames.back();
    }

    std::vector<std::vector<double>> frames;

private:
    VAZDataTypeT reads_;
};
