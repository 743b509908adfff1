/*
 * Takes in the bytes a program sends to the transmitter and turns them into telegrams and socket
 * states. The serving thread appends what it reads to pending_, and Parse cuts complete telegrams
 * from the front while lock_ is held; the accessors take the same lock and return copies. A pipe
 * wakes the thread from its poll when the object is destroyed.
 */
#include "FHZSimulator.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Packs the three bytes into one map key without overlap: 0x12, 0x34, 0x05 give 0x123405.
std::uint32_t SocketKey(std::uint8_t h1, std::uint8_t h2, std::uint8_t address) {
    return (static_cast<std::uint32_t>(h1) << 16) | (static_cast<std::uint32_t>(h2) << 8) | address;
}

} // namespace

FHZSimulatorT::FHZSimulatorT(int masterFd) : fd_(masterFd) {
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0)
        wakePipe_[0] = wakePipe_[1] = -1;
    thread_ = std::thread([this] { Serve(); });
}

FHZSimulatorT::~FHZSimulatorT() {
    if (wakePipe_[1] >= 0) {
        const char c = 0;
        // The byte makes Serve return at its next poll. The pipe is closed only after the join, as
        // the thread polls it until then.
        [[maybe_unused]] auto n = ::write(wakePipe_[1], &c, 1);
    }
    thread_.join();
    for (int fd : wakePipe_) {
        if (fd >= 0)
            ::close(fd);
    }
}

void FHZSimulatorT::Serve() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, 50);
        if (r < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if (r <= 0)
            continue;
        if (fds[0].revents & POLLNVAL)
            return; // the test closed the master
        if (!(fds[0].revents & POLLIN))
            continue;
        std::uint8_t buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0)
            continue;
        std::function<void()> hangUp;
        {
            std::lock_guard lock(lock_);
            pending_.insert(pending_.end(), buf, buf + n);
            Parse();
            // Tested only after new bytes were parsed, so a count already reached when HangUpAfter
            // is called takes effect with the next data. The swap empties hangUp_.
            if (hangUp_ && telegrams_.size() >= hangUpAfter_)
                hangUp.swap(hangUp_);
            changed_.notify_all();
        }
        // Called without lock_, which is not recursive, so the callback may use the accessors.
        if (hangUp) {
            hangUp();
            return;
        }
    }
}

void FHZSimulatorT::Parse() {
    for (;;) {
        while (!pending_.empty() && pending_[0] != 0x81) {
            pending_.erase(pending_.begin());
            ++junk_;
        }
        if (pending_.size() < 2)
            return;
        // The length counts what follows it: 0x04, checksum and payload. A length of 9 means 11
        // bytes in all, 7 of them payload.
        const std::size_t length = pending_[1];
        // Less than 2 leaves no room for those two bytes. Only the start byte is dropped, so the
        // search resumes at the very next one.
        if (length < 2) {
            pending_.erase(pending_.begin());
            ++junk_;
            continue;
        }
        if (pending_.size() < length + 2)
            return;
        TelegramT t;
        t.at = std::chrono::steady_clock::now();
        t.payload.assign(pending_.begin() + 4, pending_.begin() + static_cast<long>(length) + 2);
        std::uint8_t sum = 0;
        for (std::uint8_t b : t.payload)
            sum = static_cast<std::uint8_t>(sum + b);
        // The checksum is the payload sum modulo 256. A telegram that fails is still recorded,
        // with checksumOk false, but switches nothing.
        t.checksumOk = pending_[2] == 0x04 && pending_[3] == sum;
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(length) + 2);
        const auto& p = t.payload;
        // Other values of p[6] leave the socket's state as it was.
        if (t.checksumOk && p.size() == 7 && p[0] == 0x02 && p[1] == 0x01 && p[2] == 0x01) {
            if (p[6] == 0x11)
                sockets_[SocketKey(p[3], p[4], p[5])] = 1;
            else if (p[6] == 0x00)
                sockets_[SocketKey(p[3], p[4], p[5])] = 0;
        }
        telegrams_.push_back(std::move(t));
    }
}

void FHZSimulatorT::HangUpAfter(std::size_t count, std::function<void()> hangUp) {
    std::lock_guard lock(lock_);
    hangUpAfter_ = count;
    hangUp_ = std::move(hangUp);
}

std::vector<FHZSimulatorT::TelegramT> FHZSimulatorT::Telegrams() const {
    std::lock_guard lock(lock_);
    return telegrams_;
}

std::size_t FHZSimulatorT::JunkBytes() const {
    std::lock_guard lock(lock_);
    return junk_;
}

bool FHZSimulatorT::WaitForTelegrams(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return telegrams_.size() >= count; });
}

int FHZSimulatorT::Socket(std::uint8_t house1, std::uint8_t house2, std::uint8_t address) const {
    std::lock_guard lock(lock_);
    const auto it = sockets_.find(SocketKey(house1, house2, address));
    return it == sockets_.end() ? -1 : it->second;
}
