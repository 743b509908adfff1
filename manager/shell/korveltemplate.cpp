// Workspace templates: saving a workspace independent of serial numbers and
// mapping such a template onto the channels and sensors present now.
#include "korveltemplate.h"

#include "Classes.h"
#include "Devicenames.h"
#include "IniFiles.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "Inihelper.h"
#include "VAZInput.h"
#include "daqmanager.h"
#include "korvelmain.h"
#include "sensormanager.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {
// More channels than any set of front ends offers.
constexpr int MaxTemplateChannels = 4096;
} // namespace

// DevType 1, Serial 0, InputType 0 and Channel 3 give "Q7-0-In24-3". Serial is printed as it
// stands, so it must already be a device index. SaveTemplate writes this text and ApplyTemplate
// rebuilds it to search the document, so a changed tag no longer matches templates saved earlier.
UnicodeString MakeTemplateChannelDescription(const ChannelRessourceT& channel) {
    static const char* const deviceTags[] = {"R5-", "Q7-", "K6-", "SRX-", "P3-", "W8-"};
    static const char* const inputTags[] = {"In24-", "In10-", "In1-"};
    if (channel.DevType < 0 || channel.DevType > 5 || channel.InputType < 0 ||
        channel.InputType > 2)
        return UnicodeString();
    return UnicodeString(deviceTags[channel.DevType]) + IntToStr(channel.Serial) + "-" +
           inputTags[channel.InputType] + IntToStr(channel.Channel);
}

UnicodeString MakeSensorPlaceholder(const SensorRessourceT& sensor) {
    return "Sensor-" + IntToStr(sensor.index);
}

// Serials 501, 501, 733 become 0, 0, 1. The index rises at each change of serial, so entries of
// one front end must stand together. The real serials are lost, so comparisons with them belong
// before this call; FullName is left alone.
ChannelRessourceListT::iterator NumberChannelDevices(ChannelRessourceListT& list) {
    auto last = list.end();
    int index = 0;
    bool first = true;
    int previousSerial = 0;
    bool used = false;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!first && it->Serial != previousSerial)
            ++index;
        first = false;
        // Taken before the overwrite below, as the next entry must be compared with a serial and
        // not with an index.
        previousSerial = it->Serial;
        it->Serial = index;
        used = used || it->Used;
        // Entries of InputType 2 close a group. With groups used, unused, used, unused the result
        // is the closing entry of the third.
        if (it->InputType == 2) {
            if (used)
                last = it;
            used = false;
        }
    }
    return last;
}

bool FindSensorByType::operator()(const Sensor* sensor) const {
    return sensor && sensor->GetType() == type;
}

FindSensorByProperties::FindSensorByProperties(int quantityID, double sensitivity, double factor,
                                               const UnicodeString& quantityName,
                                               const UnicodeString& unit)
    : quantityID(quantityID), sensitivity(sensitivity), factor(factor < 1.0 ? 1.0 : factor),
      quantityName(quantityName), unit(unit) {}

bool FindSensorByProperties::operator()(const Sensor* sensor) const {
    if (!sensor || sensor->GetQuantityID() != quantityID)
        return false;
    const double s = sensor->GetSensitivitySI();
    // Written as a negated test so that NaN fails too. A sensitivity of 0.01 with a factor of 1.2
    // accepts about 0.00833 to 0.012; zero or a negative one accepts nothing.
    if (!(s > sensitivity / factor && s < sensitivity * factor))
        return false;
    if (quantityID == 255)
        return sensor->GetQuantityFullName(0) == quantityName &&
               sensor->GetQuantityUnit(0, 0) == unit;
    return true;
}

// Edits the text of the whole document instead of known keys, so a name is found in whatever
// section it was written. Keys and values are compared untrimmed, and section headers stay as they
// are.
void ReplaceInDocument(TMemIniFile* ini, const UnicodeString& oldText,
                       const UnicodeString& newText) {
    if (!ini || oldText.IsEmpty())
        return;
    TStringList lines;
    ini->GetStrings(&lines);
    bool description = false;
    // Stopping at the Description header keeps user text that happens to equal a channel name.
    for (int i = 0; i < lines.Count() && !description; ++i) {
        const UnicodeString line = lines.Strings(i);
        if (line.IsEmpty())
            continue;
        if (line[1] == u'[' && line[line.Length()] == u']') {
            description = SameText(line.SubString(2, line.Length() - 2).Trim(), "Description");
            continue;
        }
        const int eq = line.Pos("=");
        if (eq == 0)
            continue;
        UnicodeString key = line.SubString(1, eq - 1);
        UnicodeString value = line.SubString(eq + 1, line.Length());
        if (key == oldText)
            key = newText;
        if (value == oldText)
            value = newText;
        lines.Strings(i) = key + "=" + value;
    }
    ini->SetStrings(&lines);
}

namespace {

// Serial has to mean the same on both sides: real serial numbers in SaveTemplate, device indexes
// in ApplyTemplate.
bool SameChannel(const ChannelRessourceT& a, const ChannelRessourceT& b) {
    return a.DevType == b.DevType && a.Serial == b.Serial && a.InputType == b.InputType &&
           a.Channel == b.Channel;
}

// Text order by code units.
bool TextLess(const UnicodeString& a, const UnicodeString& b) {
    return a.u16() < b.u16();
}

} // namespace

// A real in either decimal separator; def when missing or malformed.
double ReadRealEitherSeparator(TMemIniFile* ini, const UnicodeString& section,
                               const UnicodeString& key, double def) {
    const UnicodeString text = ini->ReadString(section, key, UnicodeString()).Trim();
    if (text.IsEmpty())
        return def;
    double value = 0.0;
    TFormatSettings fs = UserFormatSettings();
    if (TryStrToFloat(text, value, fs))
        return value;
    // Where the user's separator is a point, "1,5" fails above and is read as 1.5 here.
    fs.DecimalSeparator = fs.DecimalSeparator == u'.' ? u',' : u'.';
    return TryStrToFloat(text, value, fs) ? value : def;
}

// Needs a document that already holds the instruments, outputs and views, since the replacement at
// the end reaches only lines present by then. Used channels are marked by real serial, then the
// devices are numbered, then channel and sensor lists are written, and last the names are swapped
// for template names.
void TForm_Korvel_RT::SaveTemplate(TMemIniFile* ini) {
    if (!ini)
        return;
    ChannelRessourceListT channels;
    if (Form_DAQManager)
        Form_DAQManager->GetChannelResources(channels);

    // The channels the instruments use.
    TStringList names;
    // Duplicates takes effect only in a sorted list; a channel shared by several instruments is
    // then handled once.
    names.SetSorted(true);
    names.Duplicates = dupIgnore;
    if (Form_InsManager)
        Form_InsManager->SendToAllInstruments(207, &names);
    for (int i = 0; i < names.Count(); ++i) {
        const UnicodeString name = names.Strings(i);
        UnicodeString typeName, serial, inputName, channel;
        ChannelRessourceT wanted;
        if (SplitChannelDescription(name, typeName, serial, inputName, channel) == 0) {
            wanted.DevType = GetDevType(typeName);
            wanted.Serial = StrToIntDef(serial, -1);
            wanted.InputType = GetInputType(inputName);
            // Names count channels from 1, entries from 0, so "3" becomes 2.
            wanted.Channel = StrToIntDef(channel, 0) - 1;
        }
        for (ChannelRessourceT& entry : channels) {
            const bool sameName = IsChannelDescriptionEqual(name, entry.FullName) &&
                                  IsChannelDescriptionEqual(entry.FullName, name);
            if ((wanted.DevType >= 0 && SameChannel(entry, wanted)) || sameName) {
                entry.Used = true;
                break;
            }
        }
    }

    // Has to follow the marking, which compares real serials and sets Used. Unused entries ahead
    // of the last used input stay, so the device indexes still match the positions of the front
    // ends.
    auto last = NumberChannelDevices(channels);
    if (last == channels.end())
        channels.clear();
    else
        channels.erase(std::next(last), channels.end());

    int written = 0;
    for (const ChannelRessourceT& entry : channels)
        if (entry.Used)
            ini->WriteString("UsedChannels", "Ch_" + IntToStr(written++),
                             MakeTemplateChannelDescription(entry));
    ini->WriteInteger("UsedChannels", "Count", written);

    if (Form_DAQManager) {
        Form_DAQManager->SaveSensorAssignments(ini, &channels);
        Form_DAQManager->SaveChannelSettings(ini, &channels);
    }

    std::vector<SensorRessourceT> sensors;
    for (const ChannelRessourceT& entry : channels) {
        if (!entry.Used || entry.InputType != 0 || !entry.Input)
            continue;
        Sensor* sensor = entry.Input->GetSensor();
        // The position in the vector serves as the index, so the key numbers below run from 0
        // without gaps.
        if (sensor && sensor->GetQuantityID() != 0)
            sensors.push_back({sensor, static_cast<int>(sensors.size())});
    }
    ini->WriteInteger("Sensors", "SensCount", static_cast<int>(sensors.size()));
    for (const SensorRessourceT& s : sensors) {
        const UnicodeString k = IntToStr(s.index);
        ini->WriteString("Sensors", "Type_" + k, s.sensor->GetType());
        ini->WriteInteger("Sensors", "QID_" + k, s.sensor->GetQuantityID());
        ini->WriteFloat("Sensors", "Sens_" + k, s.sensor->GetSensitivitySI());
        if (s.sensor->GetQuantityID() == 255) {
            ini->WriteString("Sensors", "Quantity_" + k, s.sensor->GetQuantityFullName(0));
            ini->WriteString("Sensors", "Unit_" + k, s.sensor->GetQuantityUnit(0, 0));
        }
    }

    for (const ChannelRessourceT& entry : channels)
        ReplaceInDocument(ini, entry.FullName, MakeTemplateChannelDescription(entry));
    for (const SensorRessourceT& s : sensors)
        ReplaceInDocument(ini, s.sensor->GetDescription(), MakeSensorPlaceholder(s));
}

// Turns the document in memory into an ordinary workspace for the hardware present, which
// LoadWorkspace then reads like any other. Returns -103 without a document, on an unreadable
// channel name or when channels run short; a missing sensor is no failure. The names are replaced
// only at the very end, so a failed run has changed none of them.
int TForm_Korvel_RT::ApplyTemplate(TMemIniFile* ini, std::vector<UnicodeString>& skipped) {
    templateMessages_.Clear();
    auto log = [this](const UnicodeString& text, int level = 0) {
        templateMessages_.Add(text);
        LogMaster(level, text);
    };
    if (!ini)
        return -103;

    // Each channel takes a line of its own: a count beyond them is damage, and
    // the template then asks for no channels rather than loop for ever.
    ConfigIOT usedChannels(ini, "UsedChannels");
    int count = usedChannels.ReadCount("Count", MaxTemplateChannels);
    if (count < 0) {
        skipped.push_back("[UsedChannels] Count=" +
                          ini->ReadString("UsedChannels", "Count", UnicodeString()));
        count = 0;
    }
    log("Erforderliche Messkanäle: " + IntToStr(count));
    ChannelRessourceListT wanted;
    for (int i = 0; i < count; ++i) {
        const UnicodeString text = ini->ReadString("UsedChannels", "Ch_" + IntToStr(i), "");
        DevTypeT devType;
        int number = 0;
        InputTypeT inputType;
        int channel = 0;
        if (SplitTemplateChannelDescription(text, devType, number, inputType, channel) != 0) {
            log("Konnte Messkanal " + text + " nicht erkennen.");
            return -103;
        }
        ChannelRessourceT entry;
        entry.DevType = devType;
        entry.Serial = number;
        entry.InputType = inputType;
        entry.Channel = channel;
        entry.Used = true;
        wanted.push_back(entry);
    }

    ChannelRessourceListT present;
    if (Form_DAQManager)
        Form_DAQManager->GetChannelResources(present);
    // Both sides now hold device indexes in Serial, as SameChannel needs; FullName still names the
    // real channel for the replacement.
    NumberChannelDevices(present);
    std::vector<std::pair<ChannelRessourceT, ChannelRessourceT>> pairs;
    // Template channels in order take the first present channel that
    // matches, until one finds none.
    auto pairUp = [&](auto matches) {
        // A partner leaves present and cannot be given out twice. The template channel that finds
        // none stays in front, where the next pass takes it up.
        while (!wanted.empty()) {
            auto p = std::find_if(present.begin(), present.end(), [&](const ChannelRessourceT& c) {
                return matches(c, wanted.front());
            });
            if (p == present.end())
                break;
            pairs.emplace_back(wanted.front(), *p);
            wanted.pop_front();
            present.erase(p);
        }
    };

    // Exact partners first, as long as every template channel finds one.
    pairUp(SameChannel);
    if (wanted.empty())
        log("Gleiche Verteilung von Messkanälen gefunden.");
    // Then any channel of the same kind.
    pairUp([](const ChannelRessourceT& a, const ChannelRessourceT& b) {
        return a.DevType == b.DevType && a.InputType == b.InputType;
    });
    if (!wanted.empty()) {
        log("Zu wenig Messkanäle vorhanden.");
        return -103;
    }
    log("Folgende Zuordnungen wurden getroffen:");
    log("(Messkanal aus Vorlage -> Messkanal hier)");
    for (const auto& [t, p] : pairs)
        log(MakeTemplateChannelDescription(t) + " -> " + p.FullName);

    std::list<Sensor*> candidates;
    if (Form_SManager)
        Form_SManager->ListAllSensors(candidates);
    // Sorting by type, then serial, makes the choice below independent of the order in which the
    // sensors were listed.
    candidates.sort([](const Sensor* a, const Sensor* b) {
        if (a->GetType() != b->GetType())
            return TextLess(a->GetType(), b->GetType());
        return TextLess(a->GetSerial(), b->GetSerial());
    });

    // Every sensor of the template has at least its type key: a count beyond
    // the keys of the section is damage and must not run for ever.
    TStringList sensorKeys;
    ini->ReadSection("Sensors", &sensorKeys);
    const int n = std::clamp(ini->ReadInteger("Sensors", "SensCount", 0), 0, sensorKeys.Count());
    log("Erforderliche Sensoren: " + IntToStr(n));
    std::vector<Sensor*> chosen;
    // chosen gets one element per template sensor, null when no type fits, so that its position
    // stays the sensor number. A chosen sensor leaves candidates and cannot be given out twice.
    for (int k = 0; k < n; ++k) {
        const UnicodeString type = ini->ReadString("Sensors", "Type_" + IntToStr(k), "");
        auto found = std::find_if(candidates.begin(), candidates.end(), FindSensorByType{type});
        if (found != candidates.end()) {
            chosen.push_back(*found);
            candidates.erase(found);
            log(IntToStr(k + 1) + ": " + "Passenden Sensor vom Typ " + type + " gefunden.");
        } else {
            chosen.push_back(nullptr);
            log(IntToStr(k + 1) + ": " + "Keinen Sensor vom Typ " + type + " gefunden.");
        }
    }
    const double factors[] = {1.2, 2.0, 10.0, 1000000.0};
    // Open sensors are all tried with the narrow range before one gets a wider range, so a loose
    // match does not take a sensor that fits another closely. For a sensitivity of 10 the first
    // three ranges are about 8.33 to 12, 5 to 20 and 1 to 100.
    for (double factor : factors) {
        if (std::find(chosen.begin(), chosen.end(), nullptr) == chosen.end())
            break;
        for (int k = 0; k < n; ++k) {
            if (chosen[static_cast<std::size_t>(k)])
                continue;
            const UnicodeString key = IntToStr(k);
            const int quantityID = ini->ReadInteger("Sensors", "QID_" + key, 0);
            const double sensitivity = ReadRealEitherSeparator(ini, "Sensors", "Sens_" + key, 1.0);
            UnicodeString quantity, unit;
            if (quantityID == 255) {
                quantity = ini->ReadString("Sensors", "Quantity_" + key, "");
                unit = ini->ReadString("Sensors", "Unit_" + key, "");
            }
            auto found = std::find_if(
                candidates.begin(), candidates.end(),
                FindSensorByProperties(quantityID, sensitivity, factor, quantity, unit));
            if (found == candidates.end())
                continue;
            chosen[static_cast<std::size_t>(k)] = *found;
            candidates.erase(found);
            // Only the last pass accepts any sensitivity: worth a warning.
            log(IntToStr(k + 1) + ": " + "Sensor mit passenden Eigenschaften gefunden.",
                factor > 10.0 ? 1 : 0);
        }
    }

    for (const auto& [t, p] : pairs)
        ReplaceInDocument(ini, MakeTemplateChannelDescription(t), p.FullName);
    // The placeholder needs only the index, hence the null sensor. Where no sensor was found, the
    // placeholder gives way to empty text instead of staying in the document.
    for (int k = 0; k < n; ++k) {
        Sensor* sensor = chosen[static_cast<std::size_t>(k)];
        ReplaceInDocument(ini, MakeSensorPlaceholder({nullptr, k}),
                          sensor ? sensor->GetDescription() : UnicodeString());
    }
    return 0;
}
