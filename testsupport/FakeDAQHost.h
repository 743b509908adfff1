// A channel-manager host for tests: answers with settable values and
// records every call, so a test can check what the manager asked of the
// main window and the instrument manager.
#pragma once

#include "daqmanager.h"

#include <functional>
#include <utility>
#include <vector>

class FakeDAQHostT : public DAQManagerHostT {
public:
    struct InfoCall {
        UnicodeString Text;
        int Level = 0;
    };
    struct SendCall {
        int Code = 0;
        void* Arg = nullptr;
        VAZInput* Input = nullptr; // SendToInstrumentsOfInput only
    };
    struct InputsChangedCall {
        std::vector<VAZInput*> Inputs;
        std::vector<VAZInput*> Removed;
    };

    // ---- answers ----
    UnicodeString ConfigDir;
    int DisplayRate = 8;
    bool SystemRestart = false;
    bool ThrottleChecked = true;
    bool LanguageChosen = false;
    TCustomImageList* NodeImages = nullptr;
    int ShowInfoResult = 0;
    int UpdateLoadMeterResult = 0;
    int SendToAllResult = 0;
    int SendToInputResult = 0;
    int PlaceResult = 0;

    // ---- records ----
    std::vector<InfoCall> Infos;
    std::vector<double> Loads;
    std::vector<int> FpsPasses;
    int ResetLoadCount = 0;
    int CheckRawDataSpaceCount = 0;
    int UpdateRawRecordingCount = 0;
    std::vector<TForm*> MovedWindows;
    std::vector<std::pair<TForm*, bool>> PlacedWindows;
    int ChannelsClosedCount = 0;
    std::vector<SendCall> SentToAll;
    std::vector<SendCall> SentToInput;
    int StopCount = 0;
    int RestartCount = 0;
    std::vector<bool> ReadyCalls;
    std::vector<InputsChangedCall> InputsChanged;

    // Called from ChannelInputsChanged after recording, while the removed
    // inputs are still alive (a test can look into them there).
    std::function<void(const std::vector<VAZInput*>&, const std::vector<VAZInput*>&)>
        OnInputsChanged;
    // Called from SendToAllInstruments after recording.
    std::function<int(int, void*)> OnSendToAll;

    // Calls of SendToAllInstruments, or of SendToInstrumentsOfInput, with
    // this code.
    int CountSentToAll(int code) const { return CountCode(SentToAll, code); }
    int CountSentToInput(int code) const { return CountCode(SentToInput, code); }
    void ClearRecords() {
        Infos.clear();
        Loads.clear();
        FpsPasses.clear();
        ResetLoadCount = CheckRawDataSpaceCount = UpdateRawRecordingCount = 0;
        MovedWindows.clear();
        PlacedWindows.clear();
        ChannelsClosedCount = 0;
        SentToAll.clear();
        SentToInput.clear();
        StopCount = RestartCount = 0;
        ReadyCalls.clear();
        InputsChanged.clear();
    }

    // ---- DAQManagerHostT ----
    UnicodeString GetConfigDir() const override { return ConfigDir; }
    int GetDisplayRate() override { return DisplayRate; }
    int ShowInfo(const UnicodeString& text, int level) override {
        Infos.push_back({text, level});
        return ShowInfoResult;
    }
    int UpdateLoadMeter(double load) override {
        Loads.push_back(load);
        return UpdateLoadMeterResult;
    }
    void UpdateFpsDisplay(int passes) override { FpsPasses.push_back(passes); }
    void ResetLoadDisplay() override { ++ResetLoadCount; }
    void CheckRawDataSpace() override { ++CheckRawDataSpaceCount; }
    void UpdateRawRecording() override { ++UpdateRawRecordingCount; }
    bool IsSystemRestart() override { return SystemRestart; }
    bool IsThrottleChecked() override { return ThrottleChecked; }
    bool IsLanguageChosen() override { return LanguageChosen; }
    TCustomImageList* GetNodeImages() override { return NodeImages; }
    void ManagerWindowMoved(TForm* window) override { MovedWindows.push_back(window); }
    int PlaceManagerWindow(TForm* window, bool force) override {
        PlacedWindows.emplace_back(window, force);
        return PlaceResult;
    }
    void ChannelsWindowClosed() override { ++ChannelsClosedCount; }
    int SendToAllInstruments(int code, void* arg) override {
        SentToAll.push_back({code, arg, nullptr});
        return OnSendToAll ? OnSendToAll(code, arg) : SendToAllResult;
    }
    int SendToInstrumentsOfInput(int code, void* arg, VAZInput* input) override {
        SentToInput.push_back({code, arg, input});
        return SendToInputResult;
    }
    void StopRunningInstruments() override { ++StopCount; }
    void RestartStoppedInstruments() override { ++RestartCount; }
    void SetInstrumentsReady(bool ready) override { ReadyCalls.push_back(ready); }
    void ChannelInputsChanged(const std::vector<VAZInput*>& inputs,
                              const std::vector<VAZInput*>& removed) override {
        InputsChanged.push_back({inputs, removed});
        if (OnInputsChanged)
            OnInputsChanged(inputs, removed);
    }

private:
    static int CountCode(const std::vector<SendCall>& calls, int code) {
        int n = 0;
        for (const auto& c : calls)
            if (c.Code == code)
                ++n;
        return n;
    }
};
