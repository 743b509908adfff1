// A deterministic stand-in for the window and its channels behind the
// recorder: channel c shows the value 1000 c + tick, alarms follow a
// schedule, pre-trigger rings are kept as the channels keep them, and names
// resolve into a temporary folder.
#pragma once

#include "Filehelper.h"
#include "TabrinRecord.h"
#include "TempDir.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

class RecordHostT : public TabrinRecordHostT {
public:
    explicit RecordHostT(const std::string& folder) : folder_(folder) {}

    // ---- the value source ----
    int channels = 1;
    int type = 200;
    long long tick = -1;
    // Fired / pending flags of channel c on tick k.
    std::function<bool(int c, long long k)> fired = [](int, long long) { return false; };
    std::function<bool(int c, long long k)> pending = [](int, long long) { return false; };
    // Values per ring (ceil(pre * rate) + 1 of characteristic values).
    std::size_t ringLength = 1;

    static double ValueOf(int c, long long k) { return 1000.0 * c + static_cast<double>(k); }

    // The channels take the value of tick k.
    void Advance() {
        ++tick;
        rings.resize(static_cast<std::size_t>(channels));
        for (int c = 0; c < channels; ++c) {
            rings[c].push_back(ValueOf(c, tick));
            while (rings[c].size() > ringLength)
                rings[c].pop_front();
        }
    }
    bool RingsFull() const { return !rings.empty() && rings[0].size() >= ringLength; }

    // ---- signals ----
    std::vector<std::vector<float>> frames;   // current frame per channel
    std::vector<std::vector<float>> history;  // oldest first, ends with the frame
    std::vector<int> scanFired;               // sample index of the alarm per channel, -1 none
    std::vector<bool> violation;
    std::vector<bool> scanAlarm;
    double factor = 1.0;
    bool dB = false;

    // ---- window answers ----
    std::uint64_t freeBytes = 1ULL << 40;
    long long fitCount = 1000;
    UnicodeString nameOverride;

    // ---- what happened ----
    int started = 0;
    int finished = 0;
    int aborted = 0;
    int estimates = 0;
    std::vector<int> startPercents;
    std::vector<std::string> handedOver;
    std::vector<std::string> errors;

    int VisibleChannels() override { return channels; }
    int InstrumentType() override { return type; }
    double ChannelValue(int c) override { return ValueOf(c, tick); }
    bool ChannelAlarmFired(int c) override {
        if (!frames.empty())
            return scanAlarm.size() > static_cast<std::size_t>(c) && scanAlarm[c];
        return fired(c, tick);
    }
    bool ChannelAlarmPending(int c) override { return pending(c, tick); }
    std::vector<double> ChannelPreValues(int c) override {
        return std::vector<double>(rings[c].begin(), rings[c].end());
    }
    void WriteChannelHeaderKeys(int c, std::string& text, int& lines) override {
        text += "InputID_" + std::to_string(c + 1) + "=K" + std::to_string(c + 1) + "\r\n";
        text += "Unit_" + std::to_string(c + 1) + "=m/s\xC2\xB2\r\n";
        lines += 2;
    }
    bool ChannelViolation(int c) override { return violation[c]; }
    // The alarm of channel c falls on sample scanFired[c] of the frame.
    void ChannelScan(int c, int from, int count) override {
        if (scanFired[c] >= 0 && scanFired[c] < from + count)
            scanAlarm[c] = true;
    }
    int ChannelScanIndex(int c) override { return scanFired[c]; }
    TabrinSignalViewT ChannelFrame(int c) override {
        TabrinSignalViewT v;
        v.samples = frames[c].data();
        v.length = static_cast<int>(frames[c].size());
        v.factor = factor;
        v.dB = dB;
        return v;
    }
    TabrinSignalViewT ChannelHistory(int c) override {
        TabrinSignalViewT v = ChannelFrame(c);
        v.samples = history[c].data();
        v.length = static_cast<int>(history[c].size());
        return v;
    }
    // Frame k of a signal whose sample n is 1000 c + n (n counted from 0).
    void SetFrame(long long k, int length, int historyFrames) {
        frames.assign(static_cast<std::size_t>(channels), {});
        history.assign(static_cast<std::size_t>(channels), {});
        scanFired.assign(static_cast<std::size_t>(channels), -1);
        violation.assign(static_cast<std::size_t>(channels), false);
        scanAlarm.assign(static_cast<std::size_t>(channels), false);
        for (int c = 0; c < channels; ++c) {
            for (long long n = (k + 1 - historyFrames) * length; n < (k + 1) * length; ++n)
                if (n >= 0)
                    history[c].push_back(static_cast<float>(1000 * c + n));
            for (long long n = k * length; n < (k + 1) * length; ++n)
                frames[c].push_back(static_cast<float>(1000 * c + n));
        }
    }

    UnicodeString ResolveFileName(const UnicodeString& name) override {
        if (!nameOverride.IsEmpty())
            return nameOverride;
        // The pattern stands for a fixed stem; the extension is kept.
        std::string text = name.ToUtf8();
        const std::size_t dot = text.rfind('.');
        UnicodeString resolved(folder_ + "/rec" + (dot == std::string::npos ? "" : text.substr(dot)));
        if (GetUniqueFilename(resolved, true) != 0)
            return UnicodeString();
        if (afterCheck)
            afterCheck(resolved.ToUtf8());
        return resolved;
    }
    // Runs on every name once it was found free, before the recorder opens it.
    std::function<void(const std::string& name)> afterCheck;
    std::uint64_t FreeBytes() override { return freeBytes; }
    void UpdateEstimate() override { ++estimates; }
    long long CurrentFitCount() override { return fitCount; }
    void RecordStarted(int percent) override {
        ++started;
        startPercents.push_back(percent);
    }
    void RecordProgress(int) override {}
    void RecordFinished(const UnicodeString& file) override {
        ++finished;
        handedOver.push_back(file.ToUtf8());
    }
    void RecordAborted() override { ++aborted; }
    void LogError(const UnicodeString& text) override { errors.push_back(text.ToUtf8()); }

    std::vector<std::deque<double>> rings;

private:
    std::string folder_;
};

// Whole file bytes, read in one go (byte by byte takes seconds for a long
// record under the sanitizers).
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0)
        return {};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The data part of a record file of characteristic values in format 0.
inline std::vector<double> DoubleData(const std::string& path) {
    const std::string bytes = FileBytes(path);
    std::vector<double> values;
    for (std::size_t at = TabrinRecord::HeaderBlockSize; at + 8 <= bytes.size(); at += 8) {
        double v;
        std::memcpy(&v, bytes.data() + at, 8);
        values.push_back(v);
    }
    return values;
}

// Starts recording signals always: post seconds at rate samples per second.
inline void StartSignalsAlways(TabrinRecorderT& rec, double post, double rate) {
    rec.settings.signals = true;
    rec.settings.logEvent = 0;
    rec.settings.post = post;
    rec.valueRate = rate;
    rec.Start(false);
}
