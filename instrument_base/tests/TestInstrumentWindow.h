// A small instrument and a manager window for the tests of the window base.
// The manager answers the instrument's requests and drives it through the
// numeric command interface in the order the real manager uses when it
// creates an instrument.
#pragma once

#include "Classes.h"
#include "Dialogs.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "RemoteInstrument.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"
#include "VAZInstrument.h"
#include "WallClockMemory.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fundel_window_test {

// Records what the base calls of the instrument; the channels and their
// endpoints are built when the type number arrives.
class TestInstrument : public TForm_VAZInstrument {
public:
    explicit TestInstrument(TComponent* owner, int channels = 1)
        : TForm_VAZInstrument(owner), channelCount_(channels) {
        SetBounds(100, 80, 300, 200);
    }
    ~TestInstrument() override {
        for (InstrumentChannelT* channel : std::vector<InstrumentChannelT*>(Channels)) {
            RemoveChannel(channel);
            delete channel;
        }
    }

    UnicodeString ClassName() const override { return "TestInstrument"; }

    std::vector<std::string> log;
    int frames = 0;
    unsigned valuesInLastFrame = 0;
    std::vector<Sensor*>* sensors = nullptr;
    VAZEndpoint* endpoint = nullptr;

    void Init() override { log.push_back("Init"); }
    int SetSensorList(std::vector<Sensor*>* list) override {
        sensors = list;
        return 0;
    }
    void NotifyFrequencyRange() override { log.push_back("NotifyFrequencyRange"); }
    int NotifyFrameRateChange() override {
        log.push_back("NotifyFrameRateChange");
        return 0;
    }
    int ExpandView() override {
        Expanded = true;
        log.push_back("ExpandView");
        return 0;
    }
    int CompressView() override {
        Expanded = false;
        log.push_back("CompressView");
        return 0;
    }
    int NotifyInputDescriptionChange(VAZInput*) override { return 0; }
    int NotifyOverload(VAZInput*) override { return 0; }
    int NotifyUnderload(VAZInput*) override { return 0; }
    int NotifyGainChange(VAZInput*) override { return 0; }
    int NotifyAutoRangeChange(VAZInput*) override { return 0; }
    int ReconfigureInput(VAZInput*) override {
        log.push_back("ReconfigureInput");
        return 7;
    }
    int SwitchOn() override {
        SwitchedOn = true;
        log.push_back("SwitchOn");
        SendOnOffNotification();
        return 0;
    }
    int SwitchOff() override {
        SwitchedOn = false;
        log.push_back("SwitchOff");
        SendOnOffNotification();
        return 0;
    }
    int SwitchOnExt(int reason) override {
        log.push_back("SwitchOnExt " + std::to_string(reason));
        return TForm_VAZInstrument::SwitchOnExt(reason);
    }
    int SwitchOffExt(int reason) override {
        log.push_back("SwitchOffExt " + std::to_string(reason));
        return TForm_VAZInstrument::SwitchOffExt(reason);
    }
    int ApplyTypeNumber(unsigned typeNumber) override {
        TypeNumber = static_cast<int>(typeNumber);
        SetMajorVersion(2);
        SetMinorVersion(1);
        SetCaption();
        for (int i = 0; i < channelCount_; ++i)
            AddChannel(new InstrumentChannelT(this));
        log.push_back("ApplyTypeNumber " + std::to_string(typeNumber));
        return 0;
    }
    int ProcessEndpointData(VAZEndpoint* from) override {
        ++frames;
        valuesInLastFrame = from->GetOBNumValuesAvailable();
        return 0;
    }
    int ApplyCompany(int) override { return 0; }
    // As instruments do: a remote window shows its main in the caption.
    int SetMI(TForm_VAZInstrument* main) override {
        const int result = TForm_VAZInstrument::SetMI(main);
        if (result == 0)
            UpdateCaption();
        return result;
    }

    // Pass 0 carries the input line: the first channel takes that input and
    // builds its chain end under it.
    void SetConfiguration(ConfigIOT* config, unsigned pass) override {
        TForm_VAZInstrument::SetConfiguration(config, pass);
        log.push_back("SetConfiguration " + std::to_string(pass));
        if (pass != 0 || Channels.empty())
            return;
        InstrumentInputT* selection = Channels[0]->GetSelection(InputKind::In24);
        const int index = selection->IndexOfInputID(config->Read("Input 0", ""));
        if (index < 0)
            return;
        ChangeInput(InputKind::In24, 0, index);
        ActivateInput(selection);
        Channels[0]->AddEndpoint(endpoint);
        endpoint->SetInstrument(this, VAZ_DT_FLOAT);
        selection->ConnectToActiveInput(endpoint);
    }

private:
    int channelCount_;
};

// The instrument manager's window: answers the requests and records them.
class TestManager : public TForm {
public:
    TestManager() : TForm(nullptr) {}

    UnicodeString ClassName() const override { return "TestManager"; }

    struct RequestT {
        WPARAM code;
        LPARAM arg;
    };
    std::vector<RequestT> requests;
    std::vector<TComInstrument*> instruments;
    int managerKind = 0;
    bool allowDocking = true;
    std::vector<UnicodeString> fileVars;
    WallClockT wallClock;
    // Makes the window that request 12 asks for; null: none.
    std::function<TForm_VAZInstrument*(unsigned type)> factory;

    std::vector<WPARAM> Codes() const {
        std::vector<WPARAM> codes;
        for (const RequestT& r : requests)
            codes.push_back(r.code);
        return codes;
    }
    int Count(WPARAM code) const {
        int n = 0;
        for (const RequestT& r : requests)
            n += r.code == code ? 1 : 0;
        return n;
    }

    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
        if (msg != WM_INSTRUMENT_REQUEST) {
            TForm::Dispatch(msg, wParam, lParam, result);
            return;
        }
        requests.push_back({wParam, lParam});
        result = Answer(wParam, lParam);
    }

    // An instance of a type as the manager numbers them: 1-based, in the
    // order they were created.
    TComInstrument* Instance(unsigned type, int n) const {
        for (TComInstrument* i : instruments)
            if (static_cast<unsigned>(i->InternalF(201, nullptr)) == type && --n == 0)
                return i;
        return nullptr;
    }

private:
    LRESULT Answer(WPARAM code, LPARAM arg) {
        auto* instrument = reinterpret_cast<TComInstrument*>(arg);
        switch (code) {
        case InstrumentRequest::Remove:
            std::erase(instruments, instrument);
            return 0;
        case InstrumentRequest::ManagerKind:
            return managerKind;
        case InstrumentRequest::CreateOfType: {
            TForm_VAZInstrument* made = factory ? factory(static_cast<unsigned>(arg)) : nullptr;
            if (made)
                instruments.push_back(made);
            return reinterpret_cast<LRESULT>(static_cast<TComInstrument*>(made));
        }
        case InstrumentRequest::FindInstance: {
            auto* request = reinterpret_cast<InstanceRequestT*>(arg);
            return reinterpret_cast<LRESULT>(Instance(*request->first, *request->second));
        }
        case InstrumentRequest::WallClock:
            return reinterpret_cast<LRESULT>(&wallClock);
        case InstrumentRequest::Dock:
            if (!instrument)
                return 0;
            instrument->SetForms(instruments);
            return allowDocking ? 1 : 0;
        case InstrumentRequest::Placeholders: {
            auto* list = reinterpret_cast<TStringList*>(arg);
            if (!list)
                return -100;
            list->Clear();
            for (const UnicodeString& v : fileVars)
                list->Add(v);
            return 1;
        }
        default:
            return 0;
        }
    }
};

// The lines of a string list, to compare at once.
inline std::vector<UnicodeString> Lines(const TStringList& list) {
    std::vector<UnicodeString> lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i]);
    return lines;
}

} // namespace fundel_window_test
