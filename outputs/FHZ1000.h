// The USB radio transmitter of the radio-switched sockets: opens and sets up
// the adapter, writes the telegrams of queued tasks one after another (at
// most one per second) on its worker, hands finished tasks back on the
// user-interface thread and keeps a short log. Nothing is read from the
// transmitter: a telegram counts as sent when the write succeeds.
#pragma once

#include "ComTask.h"
#include "D2xx.h"

#include <atomic>
#include <cstdint>
#include <vector>

// A telegram for the transmitter: up to 16 payload bytes. The owners derive
// from it and implement the hand-back.
class TObject;

class FHZComTaskT : public ComTaskT {
public:
    unsigned char Payload[16] = {};
    int PayloadLength = 0;

    // The FS20 switching payload: 0x02, 0x01, 0x01, house code, address,
    // command; length 7.
    void SetSwitchPayload(unsigned char house1, unsigned char house2, unsigned char address,
                          unsigned char command);
};

// FS20 commands.
namespace FS20Command {
constexpr unsigned char On = 0x11; // also teaches a socket
constexpr unsigned char Off = 0x00;
} // namespace FS20Command

class FHZ1000T : public ComDeviceT {
public:
    FHZ1000T();
    ~FHZ1000T() override;

    // Rate check (-105 within 1000 ms of the last attempt), then with reopen
    // Close first, without it -105 when open; -106 no transmitter, -110 /
    // -111 / -112 baud rate / data format / time-outs refused; else the
    // worker runs, the counters start at 0, 0.
    int Open(bool reopen);
    int Open() { return Open(false); }
    // Lets queued telegrams go (at most 2 s), stops the worker, closes the
    // adapter and hands back the rest with -103; 0.
    int Close();
    bool IsOpen() const { return Handle != nullptr; }
    // -100 null, -105 closed (nothing queued), -102 task lock busy for 50 ms
    // (the caller keeps the task), else 0.
    int ProcessTask(FHZComTaskT* task);
    // The result timer's handler.
    void OnComTimer(TObject* sender);
    int GetHouseCode(unsigned char& house1, unsigned char& house2, unsigned char& addressBase);

    int GetSentCount() const { return SentCount; }
    int GetFailedCount() const { return FailedCount; }
    FT_STATUS GetLastDeviceStatus() const { return LastDeviceStatus.load(); }

    // The bytes written for a payload: 0x81, length + 2, 0x04, checksum,
    // payload. Empty for a length outside 1..16.
    static std::vector<unsigned char> BuildTelegram(const unsigned char* payload, int length);

    // The pause between two telegrams (1000 ms); tests shorten it.
    void SetTelegramPauseMs(int ms) { TelegramPauseMs = ms; }

protected:
    int Transfer(ComTaskT& task) override;
    void AfterWorkerStopped() override;
    void Bookkeeping(ComTaskT& task) override;
    bool AfterHandBack(int result) override;
    void AfterResults() override;

private:
    void CloseDevice();
    void LogCounts();

    FT_HANDLE Handle = nullptr;
    bool OpenAttempted = false;
    std::uint32_t LastOpenAttempt = 0;
    std::atomic<FT_STATUS> LastDeviceStatus{FT_OK};
    int SentCount = 0;
    int FailedCount = 0;
    int LoggedSent = 0;
    int LoggedFailed = 0;
    std::atomic<int> TelegramPauseMs{1000};
    // Worker only: when the last telegram left.
    bool HasWritten = false;
    std::int64_t LastWriteUs = 0;
};
