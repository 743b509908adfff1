// Taking the recorded setting changes of the mapped channels over into the
// replay devices, the engine inputs, the windows and the sensor database.
#include "HVKInStreamer.h"

#include "Classes.h"
#include "HVKRecords.h"
#include "Inihelper.h"
#include "ReplayHost.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "ZDDevice.h"

#include <string>
#include <string_view>

namespace {

// A change in either bit means the channel may no longer be the one its input was mapped to, so
// ApplyRecordedSettings stops before applying anything of it.
constexpr std::uint32_t IdentityBits = HVKChannelT::cmDevice | HVKChannelT::cmChannelIndex;
constexpr std::uint32_t ConfigurationBytesBit = 0x10;
// Notification code that tells instruments about a changed description.
constexpr int DescriptionChangedCode = 306;
// Sensor-database group of the sensors made from recordings.
constexpr int RecordedSensorGroup = 1;
constexpr int UnknownQuantity = 255;

// The settings of a sensor of unknown quantity that came without any.
const char* const SensorTemplate[] = {
    "Quantity=?",      "QuantityShort=?",  "Unit=?",          "QuantityCount=5",
    "FullName 0=",     "ShortName 0=",     "Sign 0=",         "UnitCount 0=0",
    "FullName 1=",     "ShortName 1=",     "Sign 1=",         "UnitCount 1=0",
    "FullName 2=?",    "ShortName 2=?",    "Sign 2=?",        "UnitCount 2=1",
    "Unit 0 2=?",      "Multiplier 0 2=1", "FullName 3=",     "ShortName 3=",
    "Sign 3=",         "UnitCount 3=0",    "FullName 4=",     "ShortName 4=",
    "Sign 4=",         "UnitCount 4=0",
};

// The unsigned parameter matters: UTF-8 bytes from 0x80 up would be negative in a signed char and
// pass as control characters.
bool IsSpaceOrControl(unsigned char c) { return c <= 0x20 || c == 0x7F; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpaceOrControl(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && IsSpaceOrControl(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Key=value lines of a recorded settings text through the settings reader.
void ApplySettingsText(Sensor& sensor, std::string_view text) {
    TStringList lines;
    while (!text.empty()) {
        std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.Add(UnicodeString::FromUtf8(line));
        // Without this exit npos + 1 would wrap to 0 and the last line would be added for ever.
        // "A=1\r\nB=2" gives the lines A=1 and B=2; a final line feed adds no empty line.
        if (lf == std::string_view::npos)
            break;
        text.remove_prefix(lf + 1);
    }
    ConfigIOT reader(&lines);
    sensor.SetConfig(&reader, 1);
}

void ApplyTemplate(Sensor& sensor) {
    TStringList lines;
    for (const char* line : SensorTemplate)
        lines.Add(UnicodeString(line));
    ConfigIOT reader(&lines);
    // Version 0: the template carries its own quantities.
    sensor.SetConfig(&reader, 0);
}

} // namespace

// The size of inputMap is taken as the index of the first unmapped channel, so channels must be
// mapped in the receiver's order: with 3 of 5 mapped, indices 3 and 4 are returned. The list is a
// member that the next call refills.
std::vector<HVKChannelT*>& HVKInStreamerT::GetUnmappedChannels() {
    newChannels.clear();
    const auto& channels = receiver.Channels();
    std::size_t mapped = inputMap.size();
    if (mapped >= channels.size())
        return newChannels;
    for (std::size_t i = mapped; i < channels.size(); ++i) {
        HVKChannelT* channel = channels[i].get();
        newChannels.push_back(channel);
        // For a new channel, identity and rate are no change to an existing mapping; left set,
        // they would stop ApplyRecordedSettings once the channel is mapped. The other bits stay
        // for it to apply.
        channel->SetChangeMask(channel->GetChangeMask() &
                               ~(IdentityBits | HVKChannelT::cmSampleRate));
    }
    return newChannels;
}

void HVKInStreamerT::ApplyRecordedSettings(bool exportMode) {
    for (const auto& [channel, input] : inputMap) {
        ReplayDeviceLinkT* link = ReplayDeviceOf(input);
        // An input on a device without a replay link counts as having no device here, so that
        // device's settings stay untouched.
        ZDDevice* device = link != nullptr ? input->GetDevice() : nullptr;
        const unsigned char number = channel->GetChannelIndex();
        const std::uint32_t bits = channel->GetChangeMask();
        if (bits != 0) {
            if (bits & IdentityBits) {
                // The mask stays set on this return, and the channels after this one are not
                // looked at; the caller learns of it through status alone.
                status |= rcSettingsChanged;
                return;
            }
            if (bits & HVKChannelT::cmGain) {
                if (device != nullptr)
                    device->SetGain(number, channel->GetGainCode(), true);
                if (!exportMode && input != nullptr)
                    input->SetGain(channel->GetGainCode());
            }
            if (bits & HVKChannelT::cmHighPass) {
                if (device != nullptr)
                    device->SetChf_HP_3db_Current(number, channel->GetHighPassCode(), true);
                if (!exportMode && input != nullptr)
                    input->SetChf_HP_3db_Current(channel->GetHighPassCode());
            }
            if ((bits & ConfigurationBytesBit) && !exportMode && host != nullptr) {
                std::uint32_t type = channel->GetDeviceWord() & 0xFFFF;
                // Types 16 to 31 are reported as type 8: 17 becomes 8, while 15 and 32 stay as
                // they are.
                if (type >= 16 && type <= 31)
                    type = 8;
                host->MarkDeviceChanged(type, channel->GetSerialNumber());
            }
            if (bits & HVKChannelT::cmDeviceData) {
                const std::vector<std::uint8_t>& extra = channel->GetDeviceData();
                if (link != nullptr)
                    link->ApplyConfigData(number, extra.empty() ? nullptr : extra.data(),
                                          extra.size());
                if (input != nullptr) {
                    input->DistributeSIMultiplier();
                    input->DetermineOverloadLevel();
                }
            }
            if (bits & HVKChannelT::cmSampleRate) {
                // By now gain, high-pass and device data of this channel have been applied, but
                // the mask is kept whole, so a further call would apply them again before it gets
                // here.
                status |= rcSettingsChanged;
                return;
            }
            if ((bits & HVKChannelT::cmText) && !exportMode && input != nullptr) {
                std::string_view text = channel->GetDescriptionText();
                text = text.substr(0, text.find('\n'));
                UnicodeString description = UnicodeString::FromUtf8(text);
                input->SetChannelDescr(description);
                if (host != nullptr) {
                    host->SendToInstrumentsOfInput(DescriptionChangedCode, input);
                    host->UpdateInputNodes(input);
                    host->UpdateChannelLabel(input);
                }
            }
            channel->SetChangeMask(0);
        }
        if (exportMode)
            continue;
        // The sensor has a change mask of its own, so this runs even when the channel's mask was
        // 0. An export skips it and leaves the sensor's mask pending.
        ApplySensor(channel->Sensor(), input, true);
    }
}

// Goes over mapped and unmapped channels alike and only fills the database, as no input is given.
// The masks are cleared here too, so ApplySensor passes over these sensors until a new bit is set.
void HVKInStreamerT::RegisterRecordedSensors() {
    for (const auto& channel : receiver.Channels())
        ApplySensor(channel->Sensor(), nullptr, false);
}

void HVKInStreamerT::ApplySensor(HVKSensorT& recorded, VAZInput* input, bool connect) {
    std::uint32_t bits = recorded.GetMask();
    if (bits == 0)
        return;
    if (recorded.GetQuantity() == 0) {
        // Quantity 0 stands for no sensor. The input loses its sensor only if the quantity itself
        // was recorded as changed, not for a stray scale or settings bit.
        if (connect && (bits & HVKSensorT::smQuantity) && input != nullptr)
            input->DisconnectSensor();
        recorded.SetMask(0);
        return;
    }
    // Joining leaves a blank at one end when type or serial is empty ("K" and "" give "K "), and
    // trimming removes it before the lookup. The trimmed view points into joined, which must stay
    // alive.
    std::string joined = recorded.GetType() + " " + recorded.GetSerial();
    UnicodeString name = UnicodeString::FromUtf8(Trimmed(joined));
    Sensor* sensor = host != nullptr ? host->FindSensor(name) : nullptr;
    if (sensor == nullptr && host != nullptr) {
        sensor = host->AddRecordedSensor(RecordedSensorGroup,
                                         UnicodeString::FromUtf8(recorded.GetType()),
                                         UnicodeString::FromUtf8(recorded.GetSerial()));
        // Everything recorded goes into the new sensor.
        bits |= HVKSensorT::smQuantity | HVKSensorT::smScale | HVKSensorT::smConfig;
    }
    if (sensor != nullptr) {
        if (bits & HVKSensorT::smQuantity)
            sensor->SetQuantityID(recorded.GetQuantity(), true);
        if (bits & HVKSensorT::smScale)
            sensor->SetSensitivity(recorded.GetScale(), true);
        if (bits & HVKSensorT::smConfig)
            ApplySettingsText(*sensor, recorded.GetConfigText());
        // Checked after the recorded values went in, so the template fills a sensor only if those
        // left it uninitialized; connecting comes last, with the settings in place.
        if (connect && !sensor->IsInitialized() && recorded.GetQuantity() == UnknownQuantity &&
            recorded.GetConfigText().empty())
            ApplyTemplate(*sensor);
        if (connect && input != nullptr)
            input->ConnectSensor(sensor);
    }
    // Cleared even when no sensor was found or made, for instance without a host, so the same
    // change is not tried again.
    recorded.SetMask(0);
}
