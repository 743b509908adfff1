/*
 * Opens a USB adapter by its description, sets up its line and writes payloads to it as framed
 * telegrams with a checksum. ProcessTask queues a task, the worker runs Transfer, which spaces the
 * writes, and OnComTimer has the results processed, where the hooks count them, log the totals and
 * close the connection after a failed write. Worker and closing code share the device handle, so
 * the worker is stopped before the handle is closed.
 */
#include "FHZ1000.h"

#include "Controls.h"
#include "DateUtils.h"
#include "Gettext.h"
#include "OutputGeneric.h"
#include "OutputResults.h"
#include "OutputUi.h"

#include <chrono>

using namespace OutputResult;
using namespace OutputUi;

namespace {

constexpr int kWriteFailed = -102;
constexpr int kNoTransmitter = -106;
constexpr int kBaudRefused = -110;
constexpr int kFormatRefused = -111;
constexpr int kTimeoutsRefused = -112;
// The task lock wait of ProcessTask.
constexpr int kQueueLockWaitMs = 50;
constexpr std::uint32_t kOpenRateMs = 1000;

const char* const kDescriptions[] = {"ELV FHZ 1000 PC", "ELV FHZ 1300 PC"};

// The steady clock is unaffected by changes of the system time, so the telegram pause cannot
// stretch or shrink with them.
std::int64_t SteadyUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void FHZComTaskT::SetSwitchPayload(unsigned char house1, unsigned char house2,
                                   unsigned char address, unsigned char command) {
    const unsigned char payload[7] = {0x02, 0x01, 0x01, house1, house2, address, command};
    for (int i = 0; i < 7; ++i)
        Payload[i] = payload[i];
    PayloadLength = 7;
}

FHZ1000T::FHZ1000T() = default;

FHZ1000T::~FHZ1000T() {
    // Detached first, so the lines Close writes no longer reach an external log. Close runs here
    // because the hooks overridden in this class are gone once the base destructor runs.
    SetExternLog(nullptr);
    Close();
}

std::vector<unsigned char> FHZ1000T::BuildTelegram(const unsigned char* payload, int length) {
    if (payload == nullptr || length < 1 || length > 16)
        return {};
    std::vector<unsigned char> t;
    t.reserve(static_cast<std::size_t>(length) + 4);
    // The checksum is the payload sum modulo 256. Payload 02 01 01 20 4E 10 11 adds up to 93 hex,
    // so the 11 bytes 81 09 04 93 and the payload go out.
    unsigned char sum = 0;
    for (int i = 0; i < length; ++i)
        sum = static_cast<unsigned char>(sum + payload[i]);
    t.push_back(0x81);
    t.push_back(static_cast<unsigned char>(length + 2));
    t.push_back(0x04);
    t.push_back(sum);
    t.insert(t.end(), payload, payload + length);
    return t;
}

int FHZ1000T::Open(bool reopen) {
    // Unsigned 32-bit difference: the tick count wraps after 49.7 days.
    const std::uint32_t now = GetTickCount();
    // A failed attempt counts too, but a call refused here does not restart the second. Last
    // attempt 0xFFFFFF00 and now 0x00000100 give 512 ms, so the call is refused.
    if (OpenAttempted && now - LastOpenAttempt < kOpenRateMs)
        return kNotReady;
    OpenAttempted = true;
    LastOpenAttempt = now;

    if (reopen)
        Close();
    else if (IsOpen())
        return kNotReady;

    FT_HANDLE handle = nullptr;
    FT_STATUS status = FT_DEVICE_NOT_FOUND;
    for (const char* description : kDescriptions) {
        status = FT_OpenEx(const_cast<char*>(description), FT_OPEN_BY_DESCRIPTION, &handle);
        if (status == FT_OK)
            break;
    }
    LastDeviceStatus = status;
    if (status != FT_OK) {
        WriteLog(Tr("Keine Funkzentrale gefunden."));
        Close();
        return kNoTransmitter;
    }
    Handle = handle;
    WriteLog(Tr("Funkzentrale gefunden."));

    struct StepT {
        int failure;
        FT_STATUS status;
    };
    // All three calls run while the array is filled; the loop then reports the first refusal in
    // this order.
    const StepT steps[] = {
        {kBaudRefused, FT_SetBaudRate(Handle, 9600)},
        {kFormatRefused,
         FT_SetDataCharacteristics(Handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE)},
        {kTimeoutsRefused, FT_SetTimeouts(Handle, 100, 100)},
    };
    for (const StepT& step : steps) {
        LastDeviceStatus = step.status;
        if (step.status != FT_OK) {
            WriteLog(Tr("Funkzentrale nicht bereit."));
            Close();
            return step.failure;
        }
    }
    // Reset before the worker starts, since Transfer reads it on that thread; the first telegram
    // then goes out without a pause.
    HasWritten = false;
    StartWorker();
    SentCount = FailedCount = 0;
    LoggedSent = LoggedFailed = 0;
    WriteLog(Tr("Funkzentrale bereit."));
    return 0;
}

void FHZ1000T::CloseDevice() {
    if (Handle != nullptr) {
        LastDeviceStatus = FT_Close(Handle);
        Handle = nullptr;
    }
}

void FHZ1000T::AfterWorkerStopped() {
    CloseDevice();
}

int FHZ1000T::Close() {
    CloseWorker();
    CloseDevice();
    WriteLog(Tr("Beende Verbindung zur Funkzentrale."));
    return 0;
}

int FHZ1000T::ProcessTask(FHZComTaskT* task) {
    if (task == nullptr)
        return kBadArgument;
    if (!IsOpen())
        return kNotReady;
    return QueueTask(task, kQueueLockWaitMs);
}

int FHZ1000T::Transfer(ComTaskT& task) {
    auto& t = static_cast<FHZComTaskT&>(task);
    const std::vector<unsigned char> telegram = BuildTelegram(t.Payload, t.PayloadLength);
    if (telegram.empty())
        return kBadArgument;
    // At most one telegram per second leaves the PC.
    if (HasWritten) {
        // With 300 ms gone of 1000, the worker waits another 700. If WorkerPause returns false,
        // nothing is written.
        const std::int64_t waitedMs = (SteadyUs() - LastWriteUs) / 1000;
        const int pause = TelegramPauseMs.load();
        if (waitedMs < pause && !WorkerPause(static_cast<int>(pause - waitedMs)))
            return kUnsent;
        // Its owner may have gone away during the pause.
        if (task.IsCancelled())
            return kNotReady;
    }
    std::uint32_t written = 0;
    const FT_STATUS status =
        FT_Write(Handle, telegram.data(), static_cast<std::uint32_t>(telegram.size()), &written);
    LastDeviceStatus = status;
    HasWritten = true;
    LastWriteUs = SteadyUs();
    // A short write is a failure even when the driver reports FT_OK.
    return status == FT_OK && written == telegram.size() ? 0 : kWriteFailed;
}

void FHZ1000T::OnComTimer(TObject*) {
    ProcessResults();
}

void FHZ1000T::Bookkeeping(ComTaskT& task) {
    if (task.GetResult() == kWriteFailed)
        ++FailedCount;
    else
        ++SentCount;
}

bool FHZ1000T::AfterHandBack(int result) {
    // Of several failed writes, the first closes the handle; later ones find the device closed and
    // change nothing.
    if (result != kWriteFailed || !IsOpen())
        return false;
    // The first failed write ends the connection; the log tells why first.
    LogCounts();
    CloseWorker(0);
    CloseDevice();
    WriteLog(Tr("Beende Verbindung zur Funkzentrale."));
    return true;
}

void FHZ1000T::AfterResults() {
    LogCounts();
}

void FHZ1000T::LogCounts() {
    // Only the growth since the last log is written: after 3 logged, a count of 5 gives 2.
    if (SentCount != LoggedSent)
        WriteLog(IntToStr(SentCount - LoggedSent) + " " + Tr("Meldung abgesetzt."));
    if (FailedCount != LoggedFailed)
        WriteLog(IntToStr(FailedCount - LoggedFailed) + " " + Tr("Meldung fehlerhaft abgesetzt."));
    LoggedSent = SentCount;
    LoggedFailed = FailedCount;
}

int FHZ1000T::GetHouseCode(unsigned char& house1, unsigned char& house2,
                           unsigned char& addressBase) {
    house1 = 0x20;
    house2 = 0x4E;
    addressBase = 0x10;
    return 0;
}
