// The channel manager's sections of a workspace: sensor assignments, channel
// descriptions and settings, the USB trigger settings and, in the training
// edition, the generator settings of the simulated front ends. Also the
// look-ups over all channel inputs that the workspace loader, instrument
// creation and remote control use.
//
// Loading is forgiving: a line with a bad number is logged and skipped, the
// rest of the workspace still loads.
#include "daqmanager.h"

#include "Classes.h"
#include "Devicenames.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "VAZInput.h"
#include "ZDQ7.h"
#include "ZDDemo.h"
#include "sensormanager.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int LogSourceMaster = 3;
constexpr int LogLevelWarn = 1;

// Writers and readers share these names, and they are part of the file format: after a rename,
// sections in workspaces already saved are no longer found and their settings are passed over.
const char* const SectionSensors = "Sensors";
const char* const SectionDescriptions = "ChannelDescriptions";
const char* const SectionHighPass = "ChannelHPConfig";
const char* const SectionIEPE = "ChannelIEPEActive";
const char* const SectionTEDS = "ChannelTEDSActive";
const char* const SectionTrigger = "ChannelTriggerSettings";
const char* const SectionDemoDevices = "DemoDevices";
// The number appended starts at 0 and has no leading zeros, as in "DemoDevice_0"; LoadDemoDevices
// accepts only names of exactly this form.
const char* const DemoDevicePrefix = "DemoDevice_";

void LogWarning(const UnicodeString& text) {
    TForm_DAQManager::LogLine(LogSourceMaster, LogLevelWarn, text);
}

// Logs the line and keeps it for the loader's summary.
void LogBadNumber(std::vector<UnicodeString>& skipped, const UnicodeString& section,
                  const UnicodeString& key, const UnicodeString& value) {
    LogWarning("Workspace: [" + section + "] " + key + "=" + value +
               " holds no valid number; line skipped");
    skipped.push_back("[" + section + "] " + key + "=" + value);
}

// The key=value lines of a section, in file order.
std::vector<std::pair<UnicodeString, UnicodeString>> SectionLines(TMemIniFile* ini,
                                                                  const UnicodeString& section) {
    // A section that is not there gives an empty result, so the readers need no test for it. The
    // pairs are copies and stay valid while the ini object is used for other reads or writes.
    TStringList lines;
    ini->ReadSectionValues(section, &lines);
    std::vector<std::pair<UnicodeString, UnicodeString>> result;
    result.reserve(static_cast<std::size_t>(lines.Count()));
    for (int i = 0; i < lines.Count(); ++i)
        result.emplace_back(lines.Names(i), lines.ValueFromIndex(i));
    return result;
}

// Writes the form both kinds of reader understand: ParseTrigger takes only 1 as set, while the
// IEPE and TEDS readers take any number but 0.
UnicodeString Flag(bool on) {
    return on ? UnicodeString("1") : UnicodeString("0");
}

// Trigger levels are stored with "." whatever the user's locale, so that a
// workspace moves between machines; an explicit format leaves the
// process-wide settings alone.
const TFormatSettings& PointFormat() {
    // Built on the first call and shared from then on, so the returned reference stays valid for
    // the rest of the run.
    static const TFormatSettings format = [] {
        TFormatSettings f = TFormatSettings::Invariant();
        f.DecimalSeparator = u'.';
        f.ThousandSeparator = u'\0';
        return f;
    }();
    return format;
}

// "analog;falling;threshold;hysteresis".
UnicodeString TriggerText(bool analog, bool inverted, double level, double hysteresis) {
    // An analog, falling trigger at 0.5 with hysteresis 0.1 becomes "1;1;0.5;0.1". ParseTrigger
    // reads the fields back by position, so order and separator must change in both places
    // together.
    return Flag(analog) + ";" + Flag(inverted) + ";" + FloatToStr(level, PointFormat()) + ";" +
           FloatToStr(hysteresis, PointFormat());
}

// LoadChannelSettings treats the two failures differently: BadNumber is logged and kept for the
// summary, WrongFieldCount passes over the line silently.
enum class TriggerParse { Ok, WrongFieldCount, BadNumber };

// Exactly four fields; the flags are integers (1 means set), the levels
// numbers with ".".
TriggerParse ParseTrigger(const UnicodeString& text, bool& analog, bool& inverted, double& level,
                          double& hysteresis) {
    std::vector<UnicodeString> fields;
    UnicodeString rest = text;
    // Cuts off one field per semicolon and leaves the text behind the last one in rest.
    // "1;0;2.5;0.1" gives three fields and the rest "0.1", which becomes the fourth. The limit of
    // 4 ends the loop early on longer texts, and a fourth cut already proves that there are too
    // many fields.
    for (int pos = rest.Pos(";"); pos > 0 && fields.size() < 4; pos = rest.Pos(";")) {
        fields.push_back(rest.SubString(1, pos - 1));
        rest = rest.SubString(pos + 1, rest.Length() - pos);
    }
    if (fields.size() != 3)
        return TriggerParse::WrongFieldCount;
    fields.push_back(rest);
    int analogValue = 0;
    int invertedValue = 0;
    if (!TryStrToInt(fields[0], analogValue) || !TryStrToInt(fields[1], invertedValue))
        return TriggerParse::BadNumber;
    // The levels are parsed straight into the caller's variables, so level may already be changed
    // when hysteresis turns out to be bad. The outputs may be used only after Ok.
    if (!TryStrToFloat(fields[2], level, PointFormat()) ||
        !TryStrToFloat(fields[3], hysteresis, PointFormat()))
        return TriggerParse::BadNumber;
    analog = analogValue == 1;
    inverted = invertedValue == 1;
    return TriggerParse::Ok;
}

// The filter look-up: true for the channel resource of exactly this channel ID.
struct FindChannelRessourceByFullName {
    UnicodeString fullName;
    // Compares the whole ID as a string, unlike FindInputByChannelID, which compares IDs through
    // IsChannelDescriptionEqual.
    bool operator()(const ChannelRessourceT& resource) const {
        return resource.FullName == fullName;
    }
};

// Without a filter every input is written; with one, only an input that has
// a resource of the same channel ID marked used.
bool PassesFilter(const ChannelRessourceListT* filter, const VAZInput& input) {
    // A null filter and an empty one are opposites: null lets every input through, an empty list
    // none.
    if (!filter)
        return true;
    const FindChannelRessourceByFullName sameChannel{input.GetChannelID()};
    return std::any_of(filter->begin(), filter->end(), [&](const ChannelRessourceT& resource) {
        return resource.Used && sameChannel(resource);
    });
}

} // namespace

// ---- look-ups ----

void TForm_DAQManager::GetChannelResources(ChannelRessourceListT& list) {
    // Appends to the list without clearing it. Each input yields two entries, first under its
    // channel ID with InputType 0, then under its D channel ID with InputType 2. The entries only
    // point to the inputs and do not own them.
    for (VAZInput* input : inputList_) {
        if (!input)
            continue;
        ChannelRessourceT entry;
        entry.Input = input;
        entry.FullName = input->GetChannelID();
        // An input without a device is still listed; its DevType and Serial stay as
        // ChannelRessourceT initialises them.
        if (ZDDevice* device = input->GetDevice()) {
            entry.DevType = GetDevType(UnicodeString(device->GetShortDescr()));
            entry.Serial = static_cast<int>(device->GetSN());
        }
        entry.InputType = 0;
        entry.Channel = input->GetChannel();
        list.push_back(entry);
        // Reuses the first entry, so input, device type, serial number and channel are the same in
        // both; only name and type differ.
        entry.FullName = input->GetDChannelID();
        entry.InputType = 2;
        list.push_back(entry);
    }
}

// Adds to what the list already holds. The return value is 0 in every case and is not the number
// of IDs.
int TForm_DAQManager::ListChannelIDs(TStringList* list) {
    if (!list)
        return 0;
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input)
                list->Add(input->GetChannelID());
    return 0;
}

// Returns the first match in DeviceMap order, or nullptr. DeviceMap keeps ownership, so the
// pointer is good only as long as the input stays there. Each call takes apart the IDs of the
// inputs it passes, which is why LoadChannelSettings prepares its own table for many look-ups.
VAZInput* TForm_DAQManager::FindInputByChannelID(const UnicodeString& channelID) {
    const ChannelDescriptionT key(channelID);
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input && IsChannelDescriptionEqual(ChannelDescriptionT(input->GetChannelID()), key))
                return input.get();
    return nullptr;
}

// Splits a description key into a device list section and a channel number. With "(A.5 / B12)" the
// " / " is at 5, the name runs from 8 to 10 and gives "B12", and the text between dot and slash
// gives channel 5. The outputs are written only on success. A key without " / " or with an unknown
// section returns false silently; only a bad channel number is logged.
bool TForm_DAQManager::ParseChannelID(const UnicodeString& key, UnicodeString& section,
                                      std::uint8_t& channel) const {
    const int slash = key.Pos(" / ");
    if (slash == 0 || !deviceList_)
        return false;
    // The section name runs from behind " / " to the key's last character,
    // which is not part of it.
    const int first = slash + 3;
    const UnicodeString name = key.SubString(first, key.Length() - first);
    if (name.IsEmpty() || !deviceList_->SectionExists(name))
        return false;
    const int dot = key.Pos(".");
    int number = -1;
    // The first dot in the key counts and must stand before the slash. The range check keeps the
    // cast to uint8_t below from wrapping: 256 would otherwise become channel 0.
    if (dot == 0 || dot > slash || !TryStrToInt(key.SubString(dot + 1, slash - dot - 1), number) ||
        number < 0 || number > 255) {
        LogWarning("Workspace: channel description key \"" + key +
                   "\" names no channel number; device list unchanged");
        return false;
    }
    section = name;
    channel = static_cast<std::uint8_t>(number);
    return true;
}

// ---- writers ----

void TForm_DAQManager::SaveSensorAssignments(TMemIniFile* ini,
                                             const ChannelRessourceListT* filter) {
    if (!ini)
        return;
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs) {
            if (!input || !PassesFilter(filter, *input))
                continue;
            // An input without a sensor writes no line, so a line for it already present in the
            // ini object stays as it is.
            const UnicodeString sensor = input->GetSensorDescr();
            if (!sensor.IsEmpty())
                ini->WriteString(SectionSensors, input->GetChannelID(), sensor);
        }
}

// Writes into the ini object only; putting it on disk is left to the caller. The filter applies to
// the channel sections, but not to the generator sections, which the training edition writes for
// all devices.
int TForm_DAQManager::SaveChannelSettings(TMemIniFile* ini, const ChannelRessourceListT* filter) {
    if (!ini)
        return 0;
    const bool training = IsTrainingEdition();
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs) {
            if (!input || !PassesFilter(filter, *input))
                continue;
            const UnicodeString id = input->GetChannelID();
            const UnicodeString description = input->GetChannelDescr();
            if (!description.IsEmpty())
                ini->WriteString(SectionDescriptions, id, description);
            ini->WriteString(SectionHighPass, id, IntToStr(input->GetChf_HP_3db_Current()));
            ini->WriteString(SectionIEPE, id, Flag(input->GetIEPEActive()));
            ini->WriteString(SectionTEDS, id, Flag(input->GetTEDSDetectionActive()));
            if (training)
                continue;
            bool analog = false;
            bool inverted = false;
            double level = 2.0;
            double hysteresis = 1.0;
            int answer = -107;
            if (IsReplayEdition()) { // (RM)
                answer = ReplayTriggerSettings(input->GetDevice(), input->GetChannel(), analog,
                                               inverted, level, hysteresis);
            } else {
                // The cast also gives null for an input without a device. The continue then drops
                // only the trigger line, since the other settings are already written.
                auto* q7 = dynamic_cast<ZDQ7*>(input->GetDevice());
                if (!q7)
                    continue;
                answer = q7->GetTriggerSettings(input->GetChannel(), analog, inverted, level,
                                                hysteresis);
            }
            // Only an answer of 0 counts as success. After any other answer no line is written, so
            // the defaults set above never reach the workspace as if they were real settings.
            if (answer == 0)
                ini->WriteString(SectionTrigger, id,
                                 TriggerText(analog, inverted, level, hysteresis));
        }
    if (training)
        SaveDemoDevices(ini);
    return 0;
}

int TForm_DAQManager::SaveDemoDevices(TMemIniFile* ini) {
    if (!ini)
        return 0;
    ini->WriteInteger(SectionDemoDevices, "Count", static_cast<int>(DeviceMap.size()));
    int n = 0;
    for (auto& [path, info] : DeviceMap) {
        // Every device takes a number, including those that are no ZDDemo, so the sections run
        // without gaps from 0 to Count - 1. LoadDemoDevices relies on this when it reports missing
        // sections.
        const UnicodeString section = DemoDevicePrefix + IntToStr(n++);
        ini->WriteString(section, "Name", info.device ? info.device->GetDeviceDescr() : info.name);
        ini->WriteInteger(section, "InputCount", static_cast<int>(info.inputs.size()));
        auto* demo = dynamic_cast<ZDDemo*>(info.device.get());
        if (!demo)
            continue;
        TStringList lines;
        demo->GetConfiguration(&lines);
        for (int i = 0; i < lines.Count(); ++i)
            ini->WriteString(section, lines.Names(i), lines.ValueFromIndex(i));
    }
    return 0;
}

// ---- readers ----

int TForm_DAQManager::LoadSensorAssignments(TMemIniFile* ini) {
    // Empties the list of skipped lines even when ini is null. LoadChannelSettings and
    // LoadDemoDevices only append to it, so this method has to run before them or their entries
    // are lost.
    SkippedWorkspaceLines.clear();
    if (!ini)
        return 0;
    for (const auto& [key, name] : SectionLines(ini, SectionSensors)) {
        VAZInput* input = FindInputByChannelID(key);
        if (!input || !Form_SManager)
            continue;
        // An unknown sensor leaves the present one attached.
        if (Sensor* sensor = Form_SManager->FindSensor(name))
            input->ConnectSensor(sensor);
    }
    return 0;
}

// Applies the channel sections first, then the generator or trigger settings, and refills the
// device tree last. The table of inputs holds plain pointers, so DeviceMap must keep its inputs
// until the method ends.
int TForm_DAQManager::LoadChannelSettings(TMemIniFile* ini) {
    if (!ini)
        return 0;

    // Every line names its input: the inputs' IDs are taken apart once for
    // all of them (reading the settings changes no ID).
    std::vector<std::pair<VAZInput*, ChannelDescriptionT>> inputs;
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input)
                inputs.emplace_back(input.get(), ChannelDescriptionT(input->GetChannelID()));
    const auto inputOf = [&inputs](const UnicodeString& channelID) -> VAZInput* {
        const ChannelDescriptionT key(channelID);
        for (const auto& [input, id] : inputs)
            if (IsChannelDescriptionEqual(id, key))
                return input;
        return nullptr;
    };

    const auto descriptions = SectionLines(ini, SectionDescriptions);
    for (const auto& [key, value] : descriptions) {
        if (VAZInput* input = inputOf(key)) {
            UnicodeString description = value;
            input->SetChannelDescr(description);
        }
        // The device list is updated even if no present input matches the key, so a description
        // also reaches a device that is known but not connected. ParseChannelID returns false
        // without a device list, which guards the write below.
        UnicodeString section;
        std::uint8_t channel = 0;
        if (ParseChannelID(key, section, channel))
            deviceList_->WriteString(section, ChannelKey(channel, "_Descr"), value);
    }
    // Once for the whole section rather than after every line.
    if (!descriptions.empty() && deviceList_)
        WriteDeviceList();

    // Applies an integer setting to the input of each matching line.
    auto readIntegers = [&](const char* sectionName, auto apply) {
        for (const auto& [key, value] : SectionLines(ini, sectionName)) {
            // The input is looked up before the number is read, so a bad number for an input that
            // is not present is neither logged nor kept.
            VAZInput* input = inputOf(key);
            if (!input)
                continue;
            int number = 0;
            if (!TryStrToInt(value, number)) {
                LogBadNumber(SkippedWorkspaceLines, sectionName, key, value);
                continue;
            }
            apply(*input, number);
        }
    };
    readIntegers(SectionHighPass, [](VAZInput& input, int index) {
        input.SetChf_HP_3db_Current(static_cast<unsigned int>(index));
    });
    readIntegers(SectionIEPE, [](VAZInput& input, int on) { input.SetIEPEActive(on != 0); });
    readIntegers(SectionTEDS,
                 [](VAZInput& input, int on) { input.SetTEDSDetectionActive(on != 0); });

    if (IsTrainingEdition()) {
        LoadDemoDevices(ini);
    } else {
        for (const auto& [key, value] : SectionLines(ini, SectionTrigger)) {
            VAZInput* input = inputOf(key);
            // Lines for absent inputs and for devices other than ZDQ7 are passed over without a
            // message.
            auto* q7 = input ? dynamic_cast<ZDQ7*>(input->GetDevice()) : nullptr;
            if (!q7)
                continue;
            bool analog = false;
            bool inverted = false;
            double level = 0.0;
            double hysteresis = 0.0;
            switch (ParseTrigger(value, analog, inverted, level, hysteresis)) {
            case TriggerParse::Ok:
                q7->SetTriggerSettings(input->GetChannel(), analog, inverted, level, hysteresis);
                break;
            case TriggerParse::BadNumber:
                LogBadNumber(SkippedWorkspaceLines, SectionTrigger, key, value);
                break;
            case TriggerParse::WrongFieldCount:
                break;
            }
        }
    }

    FillDeviceTree();
    return 0;
}

void TForm_DAQManager::LoadDemoDevices(TMemIniFile* ini) {
    if (!ini)
        return;
    // Read as text so that a missing count differs from an unreadable one. Missing leaves count at
    // 0, which accepts no section and reports none as missing; unreadable is logged and ends the
    // loading of generator settings.
    const UnicodeString countText = ini->ReadString(SectionDemoDevices, "Count", UnicodeString());
    int count = 0;
    if (!countText.IsEmpty() && !TryStrToInt(countText, count)) {
        LogBadNumber(SkippedWorkspaceLines, SectionDemoDevices, "Count", countText);
        return;
    }
    // The sections that exist, in index order: a huge count cannot make the
    // loop run over sections that are not there.
    std::vector<std::pair<int, UnicodeString>> sections;
    TStringList names;
    ini->ReadSections(&names);
    const UnicodeString prefix = DemoDevicePrefix;
    for (int i = 0; i < names.Count(); ++i) {
        const UnicodeString name = names.Strings(i);
        int index = -1;
        // Rebuilding the name from the parsed number rejects other spellings: "DemoDevice_01"
        // parses as 1 but differs from "DemoDevice_1". Upper and lower case do not matter.
        if (name.Length() > prefix.Length() &&
            TryStrToInt(name.SubString(prefix.Length() + 1, name.Length() - prefix.Length()),
                        index) &&
            index >= 0 && index < count && SameText(name, prefix + IntToStr(index)))
            sections.emplace_back(index, name);
    }
    // Sorts by number, so that 10 comes after 2; the search for gaps below needs ascending
    // indices.
    std::sort(sections.begin(), sections.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });

    // Sections the count names that are not there (a file cut short): their
    // generators keep what they have.
    constexpr int Named = 8;
    UnicodeString missing;
    int missingCount = 0;
    auto addMissing = [&](int from, int to) {
        // Covers from up to, but not including, to. It stops once nine are counted: eight are
        // named and the ninth only shows that there are more, so a huge count costs no more than
        // nine steps.
        for (int i = from; i < to && missingCount <= Named; ++i, ++missingCount)
            if (missingCount < Named)
                missing += (missing.IsEmpty() ? "[" : ", [") + prefix + IntToStr(i) + "]";
    };
    int expected = 0;
    // With count 5 and sections 0 and 3 present, the first pass adds nothing, the second adds 1
    // and 2, and the call behind the loop adds 4. All of them go into the summary as a single
    // entry.
    for (const auto& section : sections) {
        addMissing(expected, section.first);
        expected = section.first + 1;
    }
    addMissing(expected, count);
    if (!missing.IsEmpty())
        SkippedWorkspaceLines.push_back(missingCount > Named ? missing + ", ..." : missing);

    for (const auto& [index, section] : sections) {
        // Devices are matched by name, not by section number, so settings find their device even
        // if DeviceMap has another order now. Every generator with a matching name gets the
        // settings; if two sections carry the same name, the one with the higher number is applied
        // last.
        const UnicodeString deviceName = ini->ReadString(section, "Name", UnicodeString());
        for (auto& [path, info] : DeviceMap) {
            auto* demo = dynamic_cast<ZDDemo*>(info.device.get());
            if (!demo || !IsDeviceDescriptionEqual(demo->GetDeviceDescr(), deviceName))
                continue;
            // Values the generators would refuse are read as missing by the
            // device itself.
            ConfigIOT config(ini, section);
            demo->SetConfiguration(config);
        }
    }
}
