// A plug-in with two instrument types for the manager's tests: its windows
// record every command they receive in the plug-in's control block.
#include "testinstruments.h"

#include "Classes.h"
#include "Exceptions.h"
#include "Inihelper.h"
#include "PluginExports.h"
#include "VAZInput.h"
#include "VAZInstrument.h"

#include <string>

#define PX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The block is built on first use and lives as long as the plug-in stays loaded. The windows and
// the export _TestPluginControl work on this one instance.
TestPluginControlT& Control() {
    static TestPluginControlT control;
    return control;
}

class TestInstrumentWindow : public TForm_VAZInstrument {
public:
    TestInstrumentWindow(TComponent* owner, std::uint32_t number) : TForm_VAZInstrument(owner) {
        // Each throwing construction uses up one count: 2 makes the next two fail and the third
        // succeed. The throw comes before Alive is raised, and a destructor does not run after its
        // constructor threw, so Alive stays balanced.
        if (Control().FailCreations > 0) {
            --Control().FailCreations;
            throw Exception("Testfenster kann nicht gebaut werden");
        }
        ++Control().Alive;
        Record(TestPluginEventT::Created, std::to_string(number));
    }
    ~TestInstrumentWindow() override {
        --Control().Alive;
        // The event keeps the address of a window that is about to be gone; it may be compared
        // with others but no longer dereferenced.
        Record(TestPluginEventT::Destroyed, "");
    }

    UnicodeString ClassName() const override { return "TestInstrumentWindow"; }

    int VirtF(int code, void* arg) override {
        // The reference points into Events and dies with the next Record. The hook and the base
        // class below can cause further commands, so the event is filled in before either runs.
        TestPluginEventT& event = Record(code, Describe(code, arg));
        if (code == 101 && arg) {
            // The pair holds the reader and a pointer to the pass number. The values are copied as
            // text here; a missing key is stored as an empty string.
            auto* pair = static_cast<ConfigPassArgT*>(arg);
            event.Values["pass"] = std::to_string(*pair->second);
            for (const char* key : {"Input 0", "Input 1", "DInput 0", "IDNr", "NumRI"})
                event.Values[key] = pair->first->Read(UnicodeString(key), "").ToUtf8();
        }
        if (Control().OnCommand)
            Control().OnCommand(this, code);
        return TForm_VAZInstrument::VirtF(code, arg);
    }
    std::intptr_t InternalF(int code, void* arg) override {
        // Only query 404 is recorded, under the negative kind Align, so that it cannot be mistaken
        // for a VirtF command of the same number.
        if (code == 404)
            Record(TestPluginEventT::Align, "").Arg = arg;
        return TForm_VAZInstrument::InternalF(code, arg);
    }

    void SetConfiguration(ConfigIOT* config, unsigned pass) override {
        TForm_VAZInstrument::SetConfiguration(config, pass);
        // Only pass 0 sets the channel; later passes leave it alone. A missing key leaves it
        // empty, and the window then claims no input.
        if (pass == 0 && config)
            input_ = config->Read("Input 0", "");
    }
    int GetConfiguration(TStringList* list) override {
        const int result = TForm_VAZInstrument::GetConfiguration(list);
        // Written under the key that SetConfiguration reads, so a saved window comes back on the
        // same channel.
        if (list && !input_.IsEmpty())
            list->Add("Input 0=" + input_);
        return result;
    }
    // The channel the window was created on is the one it uses.
    int GetRessources(TStringList* list) override {
        if (list && !input_.IsEmpty())
            list->Add(input_);
        return 0;
    }
    bool UsesInput(VAZInput* input) override {
        // The test for an empty channel keeps an unconfigured window from matching an input whose
        // ID is empty too.
        return input && !input_.IsEmpty() && input->GetChannelID() == input_;
    }

    int SwitchOn() override {
        // The flag changes before the notification goes out, so whoever reacts to it reads the new
        // state.
        SwitchedOn = true;
        SendOnOffNotification();
        return 0;
    }
    int SwitchOff() override {
        SwitchedOn = false;
        SendOnOffNotification();
        return 0;
    }
    int ApplyTypeNumber(unsigned typeNumber) override {
        TypeNumber = static_cast<int>(typeNumber);
        // The same 1 and 9 that the exports _GetMajorVersion and _GetMinorVersion answer; change
        // them together.
        SetMajorVersion(1);
        SetMinorVersion(9);
        SetCaption();
        return 0;
    }
    int NotifyInputDescriptionChange(VAZInput*) override { return 0; }
    int NotifyOverload(VAZInput*) override { return 0; }
    int NotifyUnderload(VAZInput*) override { return 0; }
    int NotifyGainChange(VAZInput*) override { return 0; }
    int NotifyAutoRangeChange(VAZInput*) override { return 0; }
    int ReconfigureInput(VAZInput*) override { return 0; }
    int ProcessEndpointData(VAZEndpoint*) override { return 0; }
    int ApplyCompany(int) override { return 0; }

private:
    TestPluginEventT& Record(int code, std::string detail) {
        TestPluginEventT event;
        event.Instrument = this;
        event.Code = code;
        event.Detail = std::move(detail);
        Control().Events.push_back(std::move(event));
        return Control().Events.back();
    }

    static std::string Describe(int code, void* arg) {
        if (!arg)
            return "";
        // The code alone decides how the untyped argument is read, so each case must match the
        // type the sender passes. Unknown codes are recorded without detail.
        switch (code) {
        case 100:
            return *static_cast<bool*>(arg) ? "1" : "0";
        case 102:
            return std::to_string(*static_cast<unsigned*>(arg));
        case 104:
            return std::to_string(*static_cast<std::uint8_t*>(arg));
        case 105: {
            // Rates are cut to whole numbers: 1.9 and 10 give "1/10".
            const auto* rates = static_cast<float*>(arg);
            return std::to_string(static_cast<int>(rates[0])) + "/" +
                   std::to_string(static_cast<int>(rates[1]));
        }
        case 106:
            return std::to_string(*static_cast<int*>(arg));
        case 107:
        case 316:
            return std::to_string(static_cast<std::vector<OutputGenericT*>*>(arg)->size());
        case 110:
            return std::to_string(static_cast<std::vector<Sensor*>*>(arg)->size());
        case 111: {
            auto* pair = static_cast<CornerModeArgT*>(arg);
            return std::to_string(*pair->first) + "," + std::to_string(*pair->second);
        }
        case 112:
        case 113:
        case 114:
            return std::to_string(static_cast<std::vector<VAZInput*>*>(arg)->size());
        default:
            return "";
        }
    }

    UnicodeString input_;
};

} // namespace

PX_EXPORT TComInstrument* _CreateInstrument(TComponent* owner, std::uint32_t number) {
    // An exception from the constructor passes through this function to the caller.
    return new TestInstrumentWindow(owner, number);
}

PX_EXPORT std::int32_t _GetInstrument(std::int32_t index) {
    constexpr std::int32_t count = sizeof(TestPluginTypes) / sizeof(TestPluginTypes[0]);
    // Index 0 gives 450, 1 gives 410; 2 or a negative index gives -1, which ends the list.
    return index >= 0 && index < count ? static_cast<std::int32_t>(TestPluginTypes[index]) : -1;
}

PX_EXPORT std::int32_t _GetMajorVersion(std::int32_t) {
    return 1;
}

PX_EXPORT std::int32_t _GetMinorVersion(std::int32_t) {
    return 9;
}

PX_EXPORT TestPluginControlT* _TestPluginControl() {
    return &Control();
}
