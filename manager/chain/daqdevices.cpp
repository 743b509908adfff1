// The front ends of the channel manager: the device list file "Devices.ini",
// discovery, opening and removal of USB front ends, and the four simulated
// front ends of the training edition.
#include "daqmanager.h"
#include "MasterText.h"

#include "Classes.h"
#include "Devicenames.h"
#include "Dialogs.h"
#include "Filehelper.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "OutStreamer.h"
#include "SysUtils.h"
#include "UsbTopology.h"
#include "VAZInput.h"
#include "ZDQ7.h"
#include "ZDQ7Demo.h"
#include "ZDR5Base.h"
#include "ZDUSB.h"
#include "outputmanager.h"

#include <algorithm>
#include <chrono>
#include <vector>

std::function<std::unique_ptr<ZDDevice>()> TForm_DAQManager::makeSecondFamilyDevice_;

namespace {

using master::Tr;

constexpr int kSourceDevice = 0;
constexpr int kSourceMaster = 3;
constexpr int kLevelInfo = 0;
constexpr int kLevelWarn = 1;
constexpr int kLevelError = 2;

constexpr int kSyncNone = 0;
constexpr int kSyncByManager = 1;
constexpr int kSyncRegistry = 2;
constexpr int kNoGroup = -1;
constexpr std::chrono::milliseconds kMutexWait{2000};
constexpr double kBufferSeconds = 10.0;
constexpr int kDemoDeviceCount = 4;

// Holds the device mutex for a change of the open-device map; after the
// wait the change goes ahead whether or not the mutex was obtained.
class DeviceMapLockT {
public:
    explicit DeviceMapLockT(std::timed_mutex& mutex)
        : mutex_(mutex), owned_(mutex.try_lock_for(kMutexWait)) {}
    ~DeviceMapLockT() {
        if (owned_)
            mutex_.unlock();
    }
    DeviceMapLockT(const DeviceMapLockT&) = delete;
    DeviceMapLockT& operator=(const DeviceMapLockT&) = delete;

private:
    std::timed_mutex& mutex_;
    bool owned_;
};

// The message box text for a failed open of a device object.
UnicodeString OpenFailureText(int code) {
    switch (code) {
    case -103:
        return Tr("Konnte Gerät nicht auslesen.");
    case -100:
        return Tr("Interner Speicher des Gerätes ist fehlerhaft.");
    case -130:
        return Tr("Der interne Speicher des Gerätes ist beschädigt.");
    case -131:
        return Tr("Der ADC-Typ konnte nicht eingestellt werden.");
    default:
        return Tr("Fehler ") + IntToStr(code) + Tr(" beim Öffnen des Geräts.");
    }
}

// Copies a device list of another version aside before it is started anew;
// false when no copy could be made.
bool BackUpDeviceList(const UnicodeString& path, const UnicodeString& dir) {
    UnicodeString backup = dir + "/Devices.Backup.ini";
    if (KeepNumberedCopy(path, backup) != 0)
        return false;
    TForm_DAQManager::LogLine(kSourceMaster, kLevelWarn,
                              "Device list \"" + path + "\" of another version kept as \"" +
                                  backup + "\"");
    return true;
}

} // namespace

// ------------------------------------------------------------ device list

int TForm_DAQManager::UpdateDeviceList() {
    const UnicodeString dir = host_ ? host_->GetConfigDir() : UnicodeString();
    knownDevices_.clear();
    for (auto& row : typeTable_)
        row.ListedCount = 0;
    if (dir.IsEmpty()) {
        // Nowhere to keep it: a list in memory only.
        deviceList_ = std::make_unique<TMemIniFile>(UnicodeString());
        return 0;
    }
    const UnicodeString path = dir + "/Devices.ini";
    try {
        // A missing file reads as an empty list; nothing is created before
        // the first complete write, so a full disk leaves no empty file.
        deviceList_ = std::make_unique<TMemIniFile>(path);
    } catch (const Exception& e) {
        // Never overwrite a list we could not read.
        LogLine(kSourceMaster, kLevelError, "Device list \"" + path + "\": " + e.Message);
        deviceList_ = std::make_unique<TMemIniFile>(UnicodeString());
        return 0;
    }

    if (deviceList_->ReadInteger("General", "MajorVersion", 0) != 1) {
        const bool hadContent = GetFileSize(path) > 0;
        if (hadContent && !BackUpDeviceList(path, dir)) {
            LogLine(kSourceMaster, kLevelError,
                    "Device list \"" + path + "\" of another version cannot be kept aside; it is " +
                        "left as it is and the list is kept in memory only");
            deviceList_ = std::make_unique<TMemIniFile>(UnicodeString());
        } else {
            // Started anew in memory: the old file stays until the new list
            // is completely written over it.
            deviceList_->Clear();
            deviceList_->SetEncoding(TextEncoding::Utf8);
        }
        deviceList_->WriteInteger("General", "MajorVersion", 1);
        deviceList_->WriteInteger("General", "MinorVersion", 0);
        WriteDeviceList();
    }

    TStringList sections;
    deviceList_->ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i)
        if (!SameText(sections[i], "General"))
            ReadDeviceEntry(sections[i]);
    return 0;
}

int TForm_DAQManager::ReadDeviceEntry(const UnicodeString& section) {
    if (!deviceList_)
        return -105;
    ConfigIOT reader(deviceList_.get(), section);
    if (reader.Read("SN", UnicodeString()).IsEmpty())
        return 0;
    const int type = reader.Read("Type", -1);
    if (type == -1)
        return -105;
    const int row = TypeRow(type);
    if (row < 0) {
        LogLine(kSourceMaster, kLevelWarn,
                "Device list: section \"" + section + "\" has the unknown type " + IntToStr(type));
        return -105;
    }
    int channels = reader.Read("NumCh", 2);
    if (channels < 1 || channels > 255) {
        LogLine(kSourceMaster, kLevelWarn,
                "Device list: section \"" + section + "\" has the channel count " +
                    IntToStr(channels) + "; 2 is taken");
        channels = 2;
    }

    auto it = knownDevices_.find(section);
    if (it == knownDevices_.end()) {
        it = knownDevices_.emplace(section, DeviceInfo{}).first;
        ++typeTable_[row].ListedCount;
    }
    DeviceInfo& info = it->second;
    info.name = section;
    info.inputs.clear();
    info.inputs.resize(static_cast<std::size_t>(channels));
    return 0;
}

bool TForm_DAQManager::WriteDeviceList() {
    if (!deviceList_ || deviceList_->FileName().IsEmpty())
        return false;
    try {
        deviceList_->UpdateFile();
        return true;
    } catch (const Exception& e) {
        LogLine(kSourceMaster, kLevelError,
                "Device list \"" + deviceList_->FileName() + "\": " + e.Message);
        return false;
    }
}

// ------------------------------------------------------- discovery, opening

int TForm_DAQManager::StartDevices() {
    if (IsTrainingEdition()) {
        OpenDemoDevices();
    } else if (!IsReplayEdition()) {
        if (ZDUSB::RegisterDeviceNotificationW(this) != 0) {
            MessageBox(Handle(),
                       Tr("RegisterDeviceNotification hat versagt: ") +
                           IntToStr(static_cast<int>(GetLastError())),
                       "Info", MB_OK);
        }
        ZDUSB::SetDeviceChangeCallbacks(ZDUSB::PathCallbackT([this](const AnsiString& path) {
                                            OnDeviceArrival(UnicodeString(path));
                                        }),
                                        ZDUSB::PathCallbackT([this](const AnsiString& path) {
                                            OnDeviceRemoved(UnicodeString(path));
                                        }));
        OpenAllDevices();
    }
    started_ = true;
    FillDeviceTree();
    return 0;
}

int TForm_DAQManager::OpenAllDevices() {
    TStringList paths;
    ZDUSB::FindDevices(paths);
    const USBTopologyT topology;
    for (int i = 0; i < paths.Count(); ++i)
        OpenDevice(paths[i], &topology);
    return 0;
}

void TForm_DAQManager::OnDeviceArrival(const UnicodeString& path) {
    const USBTopologyT topology;
    OpenDevice(path, &topology);
}

int TForm_DAQManager::OpenDevice(const UnicodeString& path, const USBTopologyT* topology) {
    if (DeviceMap.count(path))
        return -100;
    CloseDialogWhenDisabled();

    const AnsiString narrowPath(path);
    int typeCode = -1;
    int release = 0;
    const int found = ZDUSB::DetermineProductID(narrowPath, typeCode, &release);
    if (found != 0) {
        if (host_)
            host_->ShowInfo(typeCode == -1 ? "DAQManager: Failed to open ZDUSB."
                                           : "DAQManager: Failed to read type.",
                            1);
        return found;
    }

    std::unique_ptr<ZDDevice> device;
    int syncMethod = kSyncNone;
    switch (typeCode) {
    case 2:
        if (makeSecondFamilyDevice_)
            device = makeSecondFamilyDevice_();
        syncMethod = kSyncByManager;
        break;
    case 3:
    case 5:
    case 6:
    case 7:
        device = std::make_unique<ZDQ7>(static_cast<std::uint32_t>(typeCode),
                                        static_cast<std::uint32_t>(release));
        syncMethod = kSyncRegistry;
        break;
    default:
        break;
    }
    if (!device) {
        MessageBox(Handle(), Tr("Unbekannter Gerätetyp"), "Info", MB_OK);
        return -105;
    }

    const int opened = device->OpenDevice(narrowPath);
    if (opened != 0) {
        device.reset();
        MessageBox(Handle(), OpenFailureText(opened), "Problem", MB_OK);
        return opened;
    }
    return AddOpenedDevice(path, std::move(device), syncMethod, topology);
}

int TForm_DAQManager::ChooseSyncGroup(const UnicodeString& path, ZDDevice* device,
                                      const USBTopologyT* topology, UnicodeString& driverKey) {
    auto* family = dynamic_cast<ZDR5Base*>(device);
    if (!family || !family->FW_IsAtLeast(1, 49, 492))
        return kNoGroup;
    driverKey = devicePath_to_driverKey(path);
    const USBHostControllerInfoT* controller = topology->get_HC_for_driverKey(driverKey);
    if (!controller)
        return 0;
    for (auto& [otherPath, other] : DeviceMap) {
        if (other.driverKey.IsEmpty() ||
            topology->get_HC_for_driverKey(other.driverKey) != controller)
            continue;
        if (other.syncGroup < 1)
            other.syncGroup = ++syncGroupCounter_;
        return other.syncGroup;
    }
    return 0;
}

int TForm_DAQManager::AddOpenedDevice(const UnicodeString& key, std::unique_ptr<ZDDevice> device,
                                      int syncMethod, const USBTopologyT* topology) {
    const UnicodeString section = device->GetDeviceDescr();
    // Type and serial number make a front end; the same serial number alone
    // can belong to a front end of another type.
    for (const auto& [path, info] : DeviceMap)
        if (info.device && IsDeviceDescriptionEqual(info.device->GetDeviceDescr(), section))
            return -100;

    UnicodeString added = section + " added";
    if (auto* usb = dynamic_cast<ZDUSBDevice*>(device.get()))
        added += " (driver " + UnicodeString(usb->GetDriverVersion()) + ", " +
                 UnicodeString(usb->GetDriverDate()) + ")";
    LogLine(kSourceDevice, kLevelInfo, added);

    device->SetBufferSize(kBufferSeconds);
    const int typeCode = device->GetCachedProductID();
    const int row = TypeRow(typeCode);

    int syncGroup = 0;
    UnicodeString driverKey;
    if (typeCode == 2 && topology)
        syncGroup = ChooseSyncGroup(key, device.get(), topology, driverKey);

    const bool known = knownDevices_.count(section) != 0;
    if (!known) {
        deviceList_->WriteString(section, "SN", IntToStr(static_cast<int>(device->GetSN())));
        deviceList_->WriteInteger(section, "Type", typeCode);
        deviceList_->WriteInteger(section, "NumCh", device->GetNumCh());
        WriteDeviceList();
    }

    const int displayRate = host_ ? host_->GetDisplayRate() : GetWriterDisplayRate();
    DeviceInfo info;
    info.name = section;
    info.syncGroup = syncGroup;
    info.driverKey = driverKey;
    for (int ch = 0; ch < device->GetNumCh(); ++ch) {
        auto input = std::make_unique<VAZInput>();
        input->SetManagerHandle(Handle());
        input->SetNodes(nullptr, nullptr);
        input->SetChannel(static_cast<unsigned char>(ch));
        input->SetDevice(device.get());
        input->SetFrameRate(displayRate);
        input->SetSampleRate(device->GetADCSampleRate());
        input->SetOBMultiplier(1);
        input->SyncMode = IsTrainingEdition() ? kSyncNone : syncMethod;
        if (known) {
            UnicodeString description =
                deviceList_->ReadString(section, ChannelKey(ch, "_Descr"), UnicodeString());
            input->SetChannelDescr(description);
        }
        info.inputs.push_back(std::move(input));
        double calibrated = -1.0;
        device->GetChCalDate(static_cast<unsigned char>(ch), calibrated);
        deviceList_->WriteFloat(section, ChannelKey(ch, "_LastCal"), calibrated);
        WriteDeviceList();
    }
    info.device = std::move(device);

    if (known) {
        knownDevices_.erase(section);
        if (row >= 0)
            --typeTable_[row].ListedCount;
    }

    std::vector<VAZInput*> added_inputs;
    for (auto& input : info.inputs)
        added_inputs.push_back(input.get());
    {
        DeviceMapLockT lock(deviceMutex_);
        DeviceMap[key] = std::move(info);
        if (row >= 0)
            ++typeTable_[row].OpenCount;
        inputList_.insert(inputList_.end(), added_inputs.begin(), added_inputs.end());
    }

    if (DeviceMap.size() == 1) {
        familyType_ = typeCode;
        familyRow_ = row;
    }
    for (VAZInput* input : added_inputs)
        GetOutStreamer()->ChannelEvent(input, OutStreamEvent::Connection);
    if (IsTrainingEdition() && Form_OutManager) {
        std::vector<VAZInput*> shown;
        CollectShownInputs(added_inputs, shown);
        Form_OutManager->OnInputsAdded(shown);
    }
    if (host_)
        host_->ChannelInputsChanged(inputList_, {});

    if (DeviceMap.size() == 1) {
        StartLoopClock();
        Timer1->SetEnabled(true);
        Timer2->SetEnabled(true);
    }
    if (host_)
        host_->ShowInfo("DAQManager: Device successfully added.", 1);
    FillDeviceTree();
    return 0;
}

// ----------------------------------------------------------------- removal

int TForm_DAQManager::OnDeviceRemoved(const UnicodeString& path) {
    auto it = DeviceMap.find(path);
    if (it == DeviceMap.end())
        return -100;
    CloseDialogWhenDisabled();

    DeviceInfo& info = it->second;
    const int typeCode = info.device ? info.device->GetCachedProductID() : -1;
    const int row = TypeRow(typeCode);
    LogLine(kSourceDevice, kLevelInfo, info.name + " removed");

    // The instruments let go of the inputs while they are still whole.
    std::vector<VAZInput*> removed;
    for (auto& input : info.inputs)
        if (input)
            removed.push_back(input.get());
    std::erase_if(inputList_, [&removed](VAZInput* input) {
        return std::find(removed.begin(), removed.end(), input) != removed.end();
    });
    if (host_)
        host_->ChannelInputsChanged(inputList_, removed);
    for (auto& input : info.inputs) {
        if (!input)
            continue;
        input->SetDevice(nullptr);
        GetOutStreamer()->ChannelEvent(input.get(), OutStreamEvent::Connection);
        input.reset();
    }
    info.inputs.clear();

    int group = 0;
    {
        DeviceMapLockT lock(deviceMutex_);
        info.device.reset();
        ReadDeviceEntry(info.name);
        group = info.syncGroup;
        DeviceMap.erase(it);
        if (row >= 0)
            --typeTable_[row].OpenCount;
    }

    if (group > 0) {
        int members = 0;
        for (const auto& [p, other] : DeviceMap)
            if (other.syncGroup == group)
                ++members;
        if (members == 1) {
            --syncGroupCounter_;
            for (auto& [p, other] : DeviceMap) {
                if (other.syncGroup > group)
                    --other.syncGroup;
                else if (other.syncGroup == group)
                    other.syncGroup = 0;
            }
        }
    }

    if (row < 0 || typeTable_[row].OpenCount == 0) {
        if (!DeviceMap.empty()) {
            DeviceMapLockT lock(deviceMutex_);
            const ZDDevice* first = DeviceMap.begin()->second.device.get();
            familyType_ = first ? first->GetCachedProductID() : -1;
            familyRow_ = TypeRow(familyType_);
        } else {
            Timer1->SetEnabled(false);
            Timer2->SetEnabled(false);
            if (host_)
                host_->ResetLoadDisplay();
        }
    }
    FillDeviceTree();
    return 0;
}

// ------------------------------------------------------- training edition

int TForm_DAQManager::OpenDemoDevices() {
    for (int i = 1; i <= kDemoDeviceCount; ++i)
        OpenDevice(IntToStr(i), 0);
    return 0;
}

int TForm_DAQManager::OpenDevice(const UnicodeString& name, int) {
    if (DeviceMap.count(name))
        return -100;
    CloseDialogWhenDisabled();
    auto device = std::make_unique<ZDQ7Demo>();
    device->OpenDevice(AnsiString(name));
    device->SetSN(static_cast<std::uint32_t>(StrToIntDef(name, 0)));
    device->SetCompany(static_cast<unsigned char>(demoCompany_));
    return AddOpenedDevice(name, std::move(device), kSyncNone, nullptr);
}

void TForm_DAQManager::SetDemoDevicesCompany(int companyIndex) {
    demoCompany_ = companyIndex;
    for (auto& [name, info] : DeviceMap)
        if (auto* demo = dynamic_cast<ZDDemo*>(info.device.get()))
            demo->SetCompany(static_cast<unsigned char>(companyIndex));
}

void TForm_DAQManager::CollectShownInputs(const std::vector<VAZInput*>& inputs,
                                          std::vector<VAZInput*>& shown) const {
    shown.clear();
    for (VAZInput* input : inputs) {
        const ZDDevice* device = input ? input->GetDevice() : nullptr;
        const int row = device ? TypeRow(device->GetCachedProductID()) : -1;
        if (row >= 0 && MatchesFamilyRow(row))
            shown.push_back(input);
    }
}
