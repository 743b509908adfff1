/*
 * Plays the modules' end of the bus. Serve, on its own thread, collects bytes from the descriptor,
 * cuts them into lines at each carriage return and writes back what Answer gives. Answer takes
 * mutex_ and lets AnswerLocked work on the module map, so a direct call behaves as a line on the
 * wire does. The same mutex guards the recorded commands and the settings made by the tests; stop_
 * is atomic because Serve reads it without the lock.
 */
#include "ADAMSimulator.h"

#include <cerrno>
#include <chrono>
#include <cstdio>

#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Two hex digits at pos; -1 when they are not.
int HexByte(const std::string& s, std::size_t pos) {
    // A pair running past the end gives -1, so callers may ask before they check the line length:
    // "$01M" at pos 3 fails, as 5 > 4.
    if (pos + 2 > s.size())
        return -1;
    const int hi = HexDigit(s[pos]);
    const int lo = HexDigit(s[pos + 1]);
    return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
}

std::string Hex2(int value) {
    char buf[4];
    // The mask keeps the result at two digits, which with the terminator fit buf.
    std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
    return buf;
}

// A module's answer: its lead character, its address and what follows, ended
// by CR. Appended piece by piece: GCC 12 warns falsely about the inlined
// chain of string operator+ at -O3.
std::string Reply(char lead, int address, const std::string& rest = {}) {
    std::string s(1, lead);
    s += Hex2(address);
    s += rest;
    s += '\r';
    return s;
}

// A short real-time wait while the line has nothing to read.
void Nap() {
    const timespec ts{0, 5 * 1000 * 1000};
    ::nanosleep(&ts, nullptr);
}

int ChannelsOf(const std::string& name) {
    if (name == "4060")
        return 4;
    // A prefix match, so "4056S" and "4056SO" get 12 channels as well.
    if (name.rfind("4056", 0) == 0)
        return 12;
    return 8;
}

bool WideValues(const std::string& name) {
    return name == "4056S" || name == "4056SO";
}

} // namespace

ADAMSimulatorT::ADAMSimulatorT() = default;

ADAMSimulatorT::ADAMSimulatorT(int masterFd) : fd_(masterFd) {
    // Started in the body, when every member already has its initial value, because Serve uses
    // them at once.
    thread_ = std::thread([this] { Serve(); });
}

ADAMSimulatorT::~ADAMSimulatorT() {
    // The thread must be joined before the members it uses go away; destroying a joinable
    // std::thread would also end the program.
    Stop();
}

void ADAMSimulatorT::Stop() {
    // Serve tests the flag once a round and its poll lasts at most 20 ms, so an idle thread ends
    // soon. A second call finds nothing to join.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

void ADAMSimulatorT::AddModule(int address, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    modules_[address] = Module{name, ChannelsOf(name), 0};
}

void ADAMSimulatorT::RemoveModule(int address) {
    std::lock_guard<std::mutex> lock(mutex_);
    modules_.erase(address);
}

bool ADAMSimulatorT::HasModule(int address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return modules_.count(address) != 0;
}

std::string ADAMSimulatorT::ModuleName(int address) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = modules_.find(address);
    return it == modules_.end() ? std::string() : it->second.name;
}

bool ADAMSimulatorT::Output(int address, int channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = modules_.find(address);
    // Shifting a 32-bit value by 32 or more is undefined, hence the limit. A channel the module
    // lacks reads as off, since its bit is never set.
    if (it == modules_.end() || channel < 0 || channel >= 32)
        return false;
    return (it->second.outputs >> channel) & 1u;
}

void ADAMSimulatorT::SetMute(bool mute) {
    std::lock_guard<std::mutex> lock(mutex_);
    mute_ = mute;
}

void ADAMSimulatorT::SetRefuseConfig(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuseConfig_ = refuse;
}

void ADAMSimulatorT::SetNextNameAnswer(int address, const std::string& raw) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept by address, not by module: it does not follow a module that moves, and a second call
    // before the request replaces the first text.
    nextNameAnswers_[address] = raw;
}

std::vector<std::string> ADAMSimulatorT::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

void ADAMSimulatorT::ClearCommands() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
}

bool ADAMSimulatorT::WaitForCommands(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The condition is tested before waiting, so lines already recorded count; ClearCommands
    // starts the count again. False means the time ran out.
    return received_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return commands_.size() >= count; });
}

std::string ADAMSimulatorT::Answer(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    return AnswerLocked(line);
}

std::string ADAMSimulatorT::AnswerLocked(const std::string& line) {
    // Recorded before any check, so muted, malformed and unaddressed lines count too. The lock is
    // held until the command is carried out, so a test woken here sees its effect, though the
    // reply may not be written yet.
    commands_.push_back(line);
    received_.notify_all();
    if (mute_ || line.size() < 3)
        return {};
    const int address = HexByte(line, 1);
    auto it = modules_.find(address);
    if (address < 0 || it == modules_.end())
        return {};
    Module& m = it->second;
    const std::string invalid = Reply('?', address);

    switch (line[0]) {
    case '$':
        if (line.size() == 4 && line[3] == 'M') {
            auto next = nextNameAnswers_.find(address);
            if (next != nextNameAnswers_.end()) {
                // Sent without the usual "!AA" in front, so a test can supply a malformed answer;
                // erased first, so the following request gets the real name again.
                std::string raw = next->second + "\r";
                nextNameAnswers_.erase(next);
                return raw;
            }
            return Reply('!', address, m.name);
        }
        return invalid;
    case '%': {
        // Only NN is used; the six digits after it count for the length alone. "%0105400600" has
        // 11 characters and moves module 1 to 5, answered by "!05".
        const int target = HexByte(line, 3);
        if (line.size() != 11 || target < 0 || refuseConfig_)
            return invalid;
        // A copy, because erase destroys what m refers to. Erasing before inserting also keeps a
        // module whose new address equals its old one. A module already at the target is replaced.
        Module moved = m;
        modules_.erase(it);
        modules_[target] = moved;
        return Reply('!', target);
    }
    case '#': {
        // Lead, address, '1' and channel digit make 5 characters, and the value adds 2 or 4. In
        // "#011301" the channel is 3 and the value "01", so outputs gains bit 3 (0x08).
        const bool wide = WideValues(m.name);
        const std::size_t expected = wide ? 9 : 7;
        if (line.size() != expected || line[3] != '1')
            return invalid;
        // One hex digit suffices for 12 channels: 'B' is 11, the last one. Lower case is accepted
        // too.
        const int channel = HexDigit(line[4]);
        const std::string value = line.substr(5);
        const std::string on = wide ? "0001" : "01";
        const std::string off = wide ? "0000" : "00";
        if (channel < 0 || channel >= m.channels || (value != on && value != off))
            return invalid;
        if (value == on)
            m.outputs |= 1u << channel;
        else
            m.outputs &= ~(1u << channel);
        return ">\r";
    }
    default:
        return invalid;
    }
}

void ADAMSimulatorT::Serve() {
    std::string pending;
    char buf[256];
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, 20);
        if (n <= 0)
            continue;
        if (p.revents & (POLLERR | POLLNVAL))
            break;
        // A hang-up makes poll return at once, so without the pause this loop would spin.
        if (!(p.revents & POLLIN)) {
            // Nobody holds the other side yet (or any more): wait.
            Nap();
            continue;
        }
        const ssize_t got = ::read(fd_, buf, sizeof buf);
        if (got <= 0) {
            // Linux reports EIO on a pty master while no slave is open; like the other errors
            // listed, it passes when a program opens the line.
            if (got < 0 && errno != EAGAIN && errno != EINTR && errno != EIO)
                break;
            Nap();
            continue;
        }
        // pending outlives the read, so a command split over several reads is joined, and several
        // commands in one read are answered in order.
        pending.append(buf, static_cast<std::size_t>(got));
        std::size_t cr;
        while ((cr = pending.find('\r')) != std::string::npos) {
            const std::string line = pending.substr(0, cr);
            pending.erase(0, cr + 1);
            const std::string reply = Answer(line);
            std::size_t off = 0;
            while (off < reply.size()) {
                // write may take only part of the reply, so off advances until all is out; on an
                // error the rest is dropped and serving goes on.
                const ssize_t w = ::write(fd_, reply.data() + off, reply.size() - off);
                if (w <= 0)
                    break;
                off += static_cast<std::size_t>(w);
            }
        }
    }
}
