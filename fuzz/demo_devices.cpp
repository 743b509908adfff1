// The training build's channel sections of a workspace, with its simulated
// front ends' sections ("DemoDevices" and "DemoDevice_<n>": sine generators
// and reference pulses), read by the channel manager of the training
// edition with four simulated Q7 front ends, as opening a workspace does.
// Input: the workspace file.
// Whatever the file holds, every generator keeps a magnitude of at least 0,
// a frequency the front end can make and a pulse setting it knows, and
// makes every sample asked for; what the manager then writes reads back to
// the same text. The manager and its front ends are built once per process
// and read the sections they wrote when new before each input.
#include "FuzzFiles.h"

#include "DAQManagerTestAccess.h"
#include "FakeDAQHost.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "ZDQ7Demo.h"
#include "daqmanager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

using Access = DAQManagerTestAccess;

constexpr int kDevices = 4;

struct ManagerT {
    ManagerT() {
        SetProgramEdition(1);
        host.ConfigDir = fuzz::Folder().upath();
        manager = new TForm_DAQManager(nullptr, &host);
        Access::DeviceList(*manager) =
            std::make_unique<TMemIniFile>(fuzz::Folder().ufile("Devices.ini"));
        for (int n = 1; n <= kDevices; ++n) {
            auto demo = std::make_unique<ZDQ7Demo>();
            demo->SetSN(static_cast<std::uint32_t>(n));
            demos.push_back(demo.get());
            const UnicodeString name = demo->GetDeviceDescr();
            Access::PlaceDevice(*manager, IntToStr(n), std::move(demo)).name = name;
        }
        fresh = Written("fresh.pws");
    }
    // What the manager writes, as a file of its own.
    std::string Written(const char* name) {
        const UnicodeString path = fuzz::Folder().ufile(name);
        // Into a new file: the last input's would be read only to be cleared.
        std::error_code ec;
        std::filesystem::remove(fuzz::Folder().file(name), ec);
        {
            TMemIniFile ini(path);
            ini.Clear();
            Check(manager->SaveChannelSettings(&ini, nullptr) == 0);
            ini.UpdateFile();
        }
        return fuzz::Folder().read(name);
    }
    // Reads the file as a workspace's channel sections.
    void Read(const UnicodeString& path) {
        manager->SkippedWorkspaceLines.clear();
        try {
            TMemIniFile ini(path);
            manager->LoadChannelSettings(&ini);
        } catch (const Exception&) {
            // A file the ini reader refuses is no workspace.
        }
    }

    FakeDAQHostT host;
    TForm_DAQManager* manager = nullptr;
    std::vector<ZDQ7Demo*> demos;
    std::string fresh;
};

// Every generator as the front end allows them, and its samples made.
void CheckGenerators(ZDQ7Demo& demo) {
    for (unsigned char ch = 0; ch < 2; ++ch) {
        unsigned char index = 0;
        double angle = 0.0;
        Check(demo.GetPulseSync(ch, index, angle) == 0);
        Check(index <= ZDDemo::NoPulse && angle >= 0.0 && angle <= 2.0 * std::numbers::pi);
        for (unsigned char g = 0; g < ZDDemo::GeneratorCount; ++g) {
            double magnitude = -1.0, frequency = -1.0;
            Check(demo.GetSineGenerator(ch, g, magnitude, frequency) == 0);
            Check(std::isfinite(magnitude) && magnitude >= 0.0);
            Check(std::isfinite(frequency) && frequency >= 0.1 && frequency <= 40000.0);
        }
        Check(demo.StartDAQ(ch, 96000.0, false) == 0);
        std::vector<short> samples(480);
        unsigned int count = static_cast<unsigned int>(samples.size());
        Check(demo.GetData(ch, samples.data(), count) == 0 && count == samples.size());
        demo.StopDAQ(ch);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ManagerT* m = new ManagerT;
    m->Read(fuzz::Folder().ufile("fresh.pws"));
    m->Read(fuzz::WriteFile("in.pws", data, size));
    for (ZDQ7Demo* demo : m->demos)
        CheckGenerators(*demo);
    const std::string written = m->Written("out.pws");
    m->Read(fuzz::Folder().ufile("out.pws"));
    Check(m->Written("again.pws") == written);
    return 0;
}
