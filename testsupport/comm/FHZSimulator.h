// The USB radio transmitter on the far side of a serial line (the master
// side of a pty): takes telegrams 0x81, length, 0x04, checksum, payload,
// records them and keeps the on/off state of each FS20 socket they switch.
// It never answers. Bytes that do not form a telegram are counted as junk.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class FHZSimulatorT {
public:
    struct TelegramT {
        std::vector<std::uint8_t> payload;
        bool checksumOk = false;
        std::chrono::steady_clock::time_point at;
    };

    // Serves masterFd (not owned) from a thread of its own until destroyed.
    explicit FHZSimulatorT(int masterFd);
    ~FHZSimulatorT();
    FHZSimulatorT(const FHZSimulatorT&) = delete;
    FHZSimulatorT& operator=(const FHZSimulatorT&) = delete;

    std::vector<TelegramT> Telegrams() const;
    std::size_t JunkBytes() const;
    // Waits (in real time) until at least count telegrams arrived.
    bool WaitForTelegrams(std::size_t count, int timeoutMs) const;
    // The state of the socket with that house code and address as the last
    // switching telegram left it: 1 on, 0 off, -1 never switched.
    int Socket(std::uint8_t house1, std::uint8_t house2, std::uint8_t address) const;
    // Once count telegrams have arrived, the serving thread calls hangUp
    // (which closes the master, e.g. PtyPairT::CloseMaster) and stops
    // serving: the line is dead from then on.
    void HangUpAfter(std::size_t count, std::function<void()> hangUp);

private:
    void Serve();
    void Parse(); // under lock_

    int fd_;
    int wakePipe_[2] = {-1, -1};
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<std::uint8_t> pending_;
    std::vector<TelegramT> telegrams_;
    std::size_t junk_ = 0;
    std::map<std::uint32_t, int> sockets_;
    std::size_t hangUpAfter_ = 0;
    std::function<void()> hangUp_;
    std::thread thread_;
};
