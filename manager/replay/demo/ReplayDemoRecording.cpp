#include "ReplayDemoRecording.h"

#include "CommentRows.h"
#include "DeviceMapT.h"
#include "HVKInStreamer.h"
#include "HVKCipher.h"
#include "HVKOutStreamer.h"
#include "Quantity.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "StreamKeys.h"
#include "VAZInput.h"
#include "VAZModule.h"

#include <deque>
#include <memory>
#include <vector>

namespace {

// Within both kinds' rates (the R5 runs at most 10240 Hz).
constexpr double SampleRate = 8000.0;
constexpr double CyclesPerSecond = 16.0;
// 2025-01-01 06:00 as a date time in days.
constexpr double WallClockStart = 45658.25;

// A simulated front end of a given product code; 16-bit samples, or float
// frames (the wide form) with transfer method 1.
class DemoFrontEndT : public ScriptedDeviceT<ZDDevice> {
public:
    DemoFrontEndT(std::uint32_t serial, int productId, int transferMethod)
        : ScriptedDeviceT<ZDDevice>(2, serial) {
        cachedProductID = productId;
        company = 2;
        SetTransferMethod(transferMethod);
    }
};

// A consumer of the input's frames: the writer records active inputs only.
class DemoSinkT : public VAZModule {
public:
    DemoSinkT() {
        SetType(VAZModuleType::VAZEndpointTime);
        SetRBUsage(RB_NONE);
    }
};

struct DemoRigT {
    DemoRigT() {
        db = std::make_unique<QuantityDBT>();
        AddFrontEnd("/dev/demo-r5", 5101, 2, 0, "R5");
        AddFrontEnd("/dev/demo-q7", 7101, 3, 1, "Q7");
        SetOpenDeviceMap(&devices);
    }
    ~DemoRigT() {
        SetOpenDeviceMap(nullptr);
        // Inputs go before the sensors they point to.
        devices.clear();
    }
    DemoRigT(const DemoRigT&) = delete;
    DemoRigT& operator=(const DemoRigT&) = delete;

    void AddFrontEnd(const char* path, std::uint32_t serial, int productId, int transferMethod,
                     const char* family) {
        DeviceInfo& info = devices[UnicodeString(path)];
        auto device = std::make_unique<DemoFrontEndT>(serial, productId, transferMethod);
        DemoFrontEndT& dev = *device;
        info.name = UnicodeString(family) + " #" + IntToStr(static_cast<int>(serial));
        info.device = std::move(device);
        // Both front ends carry the same two signals: a 10 Hz and a 50 Hz sine.
        dev.SetSine(0, 6000.0, 10.0);
        dev.SetSine(1, 2500.0, 50.0);
        for (unsigned char ch = 0; ch < 2; ++ch) {
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(&dev);
            input->SetChannel(ch);
            input->SetFrameRate(CyclesPerSecond);
            input->SetSampleRate(SampleRate);
            UnicodeString name = UnicodeString(family) + (ch == 0 ? " Lager" : " Gehäuse");
            input->SetChannelDescr(name);
            auto sensor = std::make_unique<Sensor>();
            sensor->SetQuantityDB(db.get());
            sensor->SetType(UnicodeString("DA-") + family);
            sensor->SetSerial(IntToStr(static_cast<int>(serial * 10 + ch)));
            sensor->SetSensitivity(100.0, true);
            sensor->SetQuantityID(1, true);
            input->ConnectSensor(sensor.get());
            sensors.push_back(std::move(sensor));
            input->ConnectChildModule(new DemoSinkT, VAZDataTypeBit(VAZ_DT_FLOAT));
            info.inputs.push_back(std::move(input));
        }
        fronts.push_back(&dev);
    }

    std::unique_ptr<QuantityDBT> db;
    std::vector<std::unique_ptr<Sensor>> sensors;
    DeviceMapT devices;
    std::vector<DemoFrontEndT*> fronts;
    std::int64_t sampleClock = 0;
};

// Blanked ranges are comments the replay build writes back: one over a
// second of the middle of the recording. 0, or -1 when it was not written.
int AddBlankedRange(const UnicodeString& fileName, int seconds) {
    HVKInStreamerT reader(fileName);
    if (reader.LoadNavigation() != 0)
        return -1;
    std::deque<std::unique_ptr<CommentDataT>> rows;
    reader.GetCommentRows(rows);
    const double begin = seconds / 4.0;
    BlankedRangeDataT range(begin, begin + 1.0);
    range.kind = CommentDataT::BlankedKind;
    range.SetText("Ausgeblendeter Bereich");
    range.changes = CommentDataT::chNew;
    reader.AddComment(&range);
    reader.SaveComments();
    return reader.saveResult == 0 ? 0 : -1;
}

} // namespace

int WriteReplayDemoRecording(const UnicodeString& fileName, int seconds) {
    // The program reads with the shipped keys when no key file is set up.
    BuildStreamKeys(ShippedStreamKeys());
    SetWriterDisplayRate(16);
    DemoRigT rig;
    HVKOutStreamerT writer(fileName);
    writer.SetCompression(true);
    writer.SetSplitAt2GB(false);

    const int cycles = (seconds < 1 ? 1 : seconds) * static_cast<int>(CyclesPerSecond);
    const auto perCycle = static_cast<std::int64_t>(SampleRate / CyclesPerSecond);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        if (cycle == cycles / 2)
            // Notes are stored in the system code page, as the manager writes them.
            writer.AddComment(AnsiString(UnicodeString("Demo: Lagergeräusch")).c_str(), 4);
        for (auto& [path, info] : rig.devices) {
            for (auto& in : info.inputs)
                in->DistributeSynchronize();
            static_cast<DemoFrontEndT*>(info.device.get())->Produce(perCycle);
            for (auto& in : info.inputs)
                if (in->AcquireData(rig.sampleClock) == 0 && in->IsReady())
                    in->SignalProcessing();
        }
        const double cycleTime = cycle / CyclesPerSecond;
        // A wall clock once a second, as the acquisition loop hands it over.
        const double wallClock =
            cycle % 16 == 0 ? WallClockStart + cycleTime / 86400.0 : -1.0;
        if (writer.WriteCycle(wallClock, 100.0 + cycleTime) < 0)
            break;
    }
    const bool failed = writer.Failed();
    writer.Close();
    if (failed)
        return -1;
    return AddBlankedRange(fileName, seconds);
}
