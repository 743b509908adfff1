// The channel and sensor files of the configuration folder: the front-end list
// "Devices.ini" as the channel manager reads it at start, the sensor database
// "Sensors.ini" as the sensor manager loads it, and the setup tool's merge of
// delivered sensors into a user's database.
//
// Input: byte 0 picks the reader (modulo 3), the rest are the files:
//   0  Devices.ini
//   1  Sensors.ini
//   2  bytes 1-2 (little-endian) the length of the delivered "PxCC_Sensors.ini",
//      then that file, then the user's "Sensors.ini"
#include "FuzzFiles.h"

#include "Dialogs.h"
#include "FakeDAQHost.h"
#include "SensorSetup.h"
#include "Windows.h"
#include "daqmanager.h"
#include "sensormanager.h"

#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// An empty folder of that name below the process folder, as a fresh start.
std::string EmptyFolder(const std::string& rel) {
    const std::string dir = fuzz::Folder().file(rel);
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

void DeviceList(const std::uint8_t* data, std::size_t size) {
    EmptyFolder("devices");
    static FakeDAQHostT host;
    static TForm_DAQManager* manager = [] {
        host.ConfigDir = UnicodeString::FromUtf8(fuzz::Folder().file("devices"));
        return new TForm_DAQManager(nullptr, &host);
    }();
    fuzz::WriteFile("devices/Devices.ini", data, size);
    manager->UpdateDeviceList();
}

void SensorDatabase(const std::uint8_t* data, std::size_t size) {
    EmptyFolder("sensors");
    static TForm_SManager* manager = [] {
        SManagerHost = SManagerHostT{};
        SManagerHost.ConfigDir = [] {
            return UnicodeString::FromUtf8(fuzz::Folder().file("sensors"));
        };
        return new TForm_SManager(nullptr);
    }();
    fuzz::WriteFile("sensors/Sensors.ini", data, size);
    manager->LoadSensorDatabase();
    std::vector<Sensor*> sensors;
    manager->GetAllSensors(sensors);
}

void SetupMerge(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return;
    }
    const std::size_t delivered = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
    const std::string src = EmptyFolder("setup/src");
    const std::string dst = EmptyFolder("setup/dst");
    fuzz::WriteFile("setup/src/PxCC_Sensors.ini", data + 2, delivered);
    fuzz::WriteFile("setup/dst/Sensors.ini", data + 2 + delivered, size - 2 - delivered);
    std::ostringstream out;
    std::ostringstream err;
    RunSensorSetup({"-SrcPath", UnicodeString::FromUtf8(src), "-DstPath",
                    UnicodeString::FromUtf8(dst), "-Lang", "en"},
                   out, err);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // Questions nobody answers take their default without a word.
    DialogService().OnUnanswered = [](const UnicodeString&) {};
    switch (data[0] % 3) {
    case 0:
        DeviceList(data + 1, size - 1);
        break;
    case 1:
        SensorDatabase(data + 1, size - 1);
        break;
    default:
        SetupMerge(data + 1, size - 1);
        break;
    }
    ProcessMessages();
    return 0;
}
