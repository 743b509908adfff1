/*
 * Checks WM_COPYDATA messages and shared mappings from three sides: direct calls in this process,
 * peers driven through CopyDataPeerT, and raw Unix sockets that speak the wire format. The
 * receiving window records each message and answers its code plus one, so an answer can be matched
 * to its message. Raw bytes wait in the socket until the test calls ServeCopyData or
 * ProcessMessages. The transfer limit outlives a test, so a test that changes it ends by setting
 * 0, which brings the default of 2000 back.
 */
#include "CopyData.h"
#include "CopyDataPeer.h"
#include "SharedMapping.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ReceivedCopyData {
    // The wParam as delivered: a local send passes it through unchanged, while a peer's claim
    // arrives as 0 when it does not hold.
    WPARAM sender = 0;
    std::uintptr_t code = 0;
    std::string bytes;
};

// A local window that records its WM_COPYDATA and answers code + 1.
class CopyDataWindow {
public:
    CopyDataWindow() {
        // The procedure captures this, so the object must stay where it was built for as long as
        // the handle lives.
        handle = AllocateHWnd([this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg != WM_COPYDATA)
                return 0;
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // Copied by length, so zero bytes inside the data survive and the record stays valid
            // after the call.
            received.push_back({wParam, cds->dwData,
                                std::string(static_cast<const char*>(cds->lpData), cds->cbData)});
            // Runs after the message is recorded and before the answer is returned, so a hook acts
            // while the sender is still waiting.
            if (onMessage)
                onMessage(wParam);
            // Code 7 gives 8. A failed send gives 0, so the codes used here cannot be mistaken for
            // a failure.
            return static_cast<LRESULT>(cds->dwData) + 1;
        });
    }
    ~CopyDataWindow() {
        // Withdrawn before the handle is freed, so that no published address leads to a dead
        // window. This also runs for windows that were never published or are withdrawn already.
        WithdrawCopyDataWindow(handle);
        DeallocateHWnd(handle);
    }
    HWND handle = 0;
    std::vector<ReceivedCopyData> received;
    std::function<void(WPARAM)> onMessage;
};

TEST(CopyData, PublishedWindowHasAPrivateSocketAndALocalShortcut) {
    CopyDataWindow window;
    const HWND address = PublishCopyDataWindow(window.handle);
    ASSERT_NE(address, 0u);
    // Publishing again is harmless: the window keeps its one address.
    EXPECT_EQ(PublishCopyDataWindow(window.handle), address);
    EXPECT_EQ(CopyDataAddress(window.handle), address);

    struct stat st {};
    ASSERT_EQ(stat(CopyDataDirectory().c_str(), &st), 0);
    // The mask keeps the nine permission bits; 0700 lets only the owning user reach the sockets
    // inside.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string socketPath = CopyDataDirectory() + "/" + std::to_string(address);
    // lstat does not follow links, so the entry itself has to be the socket, named by the address
    // in decimal.
    ASSERT_EQ(lstat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    char text[] = "abc";
    COPYDATASTRUCT cds{7, 3, text};
    // The shortcut: nothing serves the socket here, yet the answer 7 + 1 is back when the call
    // returns.
    EXPECT_EQ(SendCopyData(address, 99, cds), 8);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].sender, 99u);
    EXPECT_EQ(window.received[0].bytes, "abc");

    WithdrawCopyDataWindow(window.handle);
    EXPECT_EQ(CopyDataAddress(window.handle), 0u);
    EXPECT_NE(lstat(socketPath.c_str(), &st), 0);
    // The old address is still held here, but a send to it now gives 0 and records nothing.
    EXPECT_EQ(SendCopyData(address, 99, cds), 0);
    EXPECT_EQ(window.received.size(), 1u);
    // A plain local handle is not an address.
    EXPECT_EQ(SendCopyData(window.handle, 0, cds), 0);
}

TEST(CopyData, AnotherProcessSendsAndGetsTheAnswer) {
    CopyDataWindow window;
    const HWND address = PublishCopyDataWindow(window.handle);
    CopyDataPeerT peer;
    ASSERT_NE(peer.Window(), 0u);

    // The data is given in hex, so this is four bytes. The trailing zero shows that the byte count
    // decides the length, not a terminator.
    EXPECT_EQ(peer.Send("self", address, 1000, "01020300").back(), "result 1001");
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].sender, peer.Window());
    EXPECT_EQ(window.received[0].code, 1000u);
    EXPECT_EQ(window.received[0].bytes, std::string("\x01\x02\x03\x00", 4));

    // No data at all, and a window that is not there.
    EXPECT_EQ(peer.Send("self", address, 10, "").back(), "result 11");
    EXPECT_EQ(window.received[1].bytes, "");
    EXPECT_EQ(peer.Send("self", address + 1, 10, "").back(), "result 0");
}

TEST(CopyData, ReplyFromInsideTheHandlingArrivesBeforeTheAnswer) {
    CopyDataWindow window;
    const HWND address = PublishCopyDataWindow(window.handle);
    CopyDataPeerT peer;
    // The handler sends to the peer while the peer's own send is still unanswered, so the peer has
    // to take messages while it waits; otherwise both sides would block.
    window.onMessage = [&](WPARAM sender) {
        char reply[] = {'o', 'k'};
        COPYDATASTRUCT cds{1002, 2, reply};
        EXPECT_EQ(SendCopyData(static_cast<HWND>(sender), address, cds), 0);
    };
    const std::vector<std::string> lines = peer.Send("self", address, 1002, "");
    ASSERT_EQ(lines.size(), 2u);
    // The nested message comes first, with this window's address as its sender and 'o', 'k' as
    // 6f6b. The answer 1002 + 1 follows it.
    EXPECT_EQ(lines[0], "copydata " + std::to_string(address) + " 1002 6f6b");
    EXPECT_EQ(lines[1], "result 1003");
}

TEST(CopyData, ASenderWindowThePeerDoesNotServeArrivesAsZero) {
    CopyDataWindow window;
    const HWND address = PublishCopyDataWindow(window.handle);
    CopyDataWindow other;
    const HWND otherAddress = PublishCopyDataWindow(other.handle);
    CopyDataPeerT peer;
    CopyDataPeerT intruder;

    // A window of another peer, a window of the receiving process and a bare number: the sender
    // serves none of them. The message is still delivered and answered; only its sender becomes 0.
    const std::string claims[] = {std::to_string(peer.Window()), std::to_string(otherAddress),
                                  "12345"};
    for (const std::string& claim : claims) {
        SCOPED_TRACE(claim);
        window.received.clear();
        EXPECT_EQ(intruder.Send(claim, address, 1001, "").back(), "result 1002");
        ASSERT_EQ(window.received.size(), 1u);
        EXPECT_EQ(window.received[0].sender, 0u);
    }
    window.received.clear();
    // The counter-check: the address refused from the intruder is accepted from the peer that
    // serves it.
    peer.Send("self", address, 1001, "");
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].sender, peer.Window());
}

TEST(CopyData, APeerThatTricklesItsMessageIsDroppedAtOneDeadline) {
    CopyDataWindow window;
    const HWND address = PublishCopyDataWindow(window.handle);
    ASSERT_NE(address, 0u);
    const std::string path = CopyDataDirectory() + "/" + std::to_string(address);
    // Short, so the test is quick; each byte comes well within it, the whole
    // message does not.
    EXPECT_EQ(SetCopyDataTransferLimit(300), 2000);

    std::string message(12, '\0');
    message[4] = 5;  // code
    message[8] = 20; // byte count
    message += std::string(20, 'x');
    bool dropped = false;
    std::size_t sent = 0;
    // Needs its own thread, because the test's thread is inside ServeCopyData while the bytes
    // trickle in.
    std::thread peer([&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un sa{};
        sa.sun_family = AF_UNIX;
        std::strncpy(sa.sun_path, path.c_str(), sizeof(sa.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
            close(fd);
            return;
        }
        for (const char c : message) {
            // Once the receiver has closed the connection, send fails. Without MSG_NOSIGNAL it
            // would raise SIGPIPE and end the test process.
            if (send(fd, &c, 1, MSG_NOSIGNAL) != 1) {
                dropped = true;
                break;
            }
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        close(fd);
    });
    // The first connection is taken and given up on at the deadline.
    EXPECT_EQ(ServeCopyData(5000), 1);
    // The thread writes dropped and sent without a lock, so they may be read only after the join.
    peer.join();
    EXPECT_TRUE(dropped);
    EXPECT_LT(sent, message.size());
    EXPECT_TRUE(window.received.empty());

    EXPECT_EQ(SetCopyDataTransferLimit(0), 300);
    // A peer in time is still served.
    CopyDataPeerT other;
    EXPECT_EQ(other.Send("self", address, 10, "00").back(), "result 11");
    EXPECT_EQ(window.received.size(), 1u);
}

// A peer on raw sockets: the wire format is the 12-byte head (sender, code,
// byte count, little-endian) and the data; the answer is 8 bytes.
std::string WireMessage(std::uint32_t code, const std::string& data) {
    // The sender field, bytes 0 to 3, stays 0. Code 5 with "abcd" puts 5 in byte 4 and 4 in byte
    // 8, 16 bytes in all.
    std::string m(12, '\0');
    for (int i = 0; i < 4; ++i) {
        m[4 + i] = static_cast<char>(code >> (8 * i));
        m[8 + i] = static_cast<char>(data.size() >> (8 * i));
    }
    return m + data;
}

int RawConnect(HWND address) {
    const std::string path = CopyDataDirectory() + "/" + std::to_string(address);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // The structure is zeroed and the last byte is left alone, so the path stays terminated.
    // Connecting succeeds before the window serves anything, as the listening socket queues it.
    // The caller closes the descriptor.
    std::strncpy(sa.sun_path, path.c_str(), sizeof(sa.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool RawSend(int fd, const std::string& bytes) {
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// The answer waiting on the connection; -1 when none (yet).
long long RawAnswer(int fd) {
    unsigned char bytes[8];
    // Does not block. A closed connection or a short read also counts as no answer.
    if (recv(fd, bytes, sizeof(bytes), MSG_DONTWAIT) != 8)
        return -1;
    long long value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

TEST(CopyData, AMessageArrivingOverSeveralPassesIsServedOnceComplete) {
    CopyDataWindow window;
    const HWND address = PublishCopyDataWindow(window.handle);
    const int fd = RawConnect(address);
    ASSERT_GE(fd, 0);
    // 16 bytes cut at 7 and 14: the first piece ends inside the code field, the second completes
    // the head and brings "ab", the third brings "cd".
    const std::string message = WireMessage(5, "abcd");

    // A pass takes what has come and goes back to the loop, keeping the peer.
    ASSERT_TRUE(RawSend(fd, message.substr(0, 7)));
    EXPECT_EQ(ServeCopyData(0), 0);
    ASSERT_TRUE(RawSend(fd, message.substr(7, 7)));
    EXPECT_EQ(ServeCopyData(0), 0);
    EXPECT_TRUE(window.received.empty());
    EXPECT_EQ(RawAnswer(fd), -1);

    ASSERT_TRUE(RawSend(fd, message.substr(14)));
    EXPECT_EQ(ServeCopyData(0), 1);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].code, 5u);
    EXPECT_EQ(window.received[0].bytes, "abcd");
    EXPECT_EQ(RawAnswer(fd), 6);
    close(fd);
}

// Slow peers in every slot keep no other controller out: its command is
// answered while they are still connected (one of them may have made room),
// and each one kept is served once the rest of its message comes.
TEST(CopyData, SlowPeersInEverySlotKeepNoControllerOut) {
    CopyDataWindow window;
    const HWND address = PublishCopyDataWindow(window.handle);
    ASSERT_NE(address, 0u);
    // Far beyond the test: no slow peer is dropped for its deadline, so a
    // controller left waiting for a free slot would wait that long.
    EXPECT_EQ(SetCopyDataTransferLimit(600000), 2000);
    struct SlowPeer {
        std::uint32_t code;
        std::string message;
        int fd;
    };
    std::vector<SlowPeer> slow;
    // As many as there are slots; each sends part of its head and stalls.
    for (std::uint32_t code = 200; code < 216; ++code) {
        // Five bytes are the sender field and one byte of the code, so the receiver cannot know
        // the length yet.
        slow.push_back({code, WireMessage(code, "data"), RawConnect(address)});
        ASSERT_GE(slow.back().fd, 0);
        ASSERT_TRUE(RawSend(slow.back().fd, slow.back().message.substr(0, 5)));
    }
    EXPECT_EQ(ServeCopyData(0), 0);
    EXPECT_TRUE(window.received.empty());

    CopyDataPeerT controller;
    ASSERT_NE(controller.Window(), 0u);
    const std::vector<std::string> lines = controller.Send("self", address, 1001, "");
    ASSERT_FALSE(lines.empty()) << "the controller had no answer";
    EXPECT_EQ(lines.back(), "result 1002");
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].sender, controller.Window());

    // Still connected: nothing to read, no end of stream.
    const auto held = [](int fd) {
        char byte;
        // A closed connection would read 0 and a waiting answer 1, so only an open, silent one
        // gives EAGAIN. MSG_PEEK leaves any byte for RawAnswer.
        return recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && errno == EAGAIN;
    };
    std::vector<SlowPeer> kept;
    for (const SlowPeer& p : slow) {
        if (held(p.fd))
            kept.push_back(p);
        else
            EXPECT_EQ(RawAnswer(p.fd), -1) << "a dropped peer gets no answer";
    }
    // At most one slow peer may have been given up to make room for the controller.
    EXPECT_GE(kept.size(), slow.size() - 1);

    for (const SlowPeer& p : kept)
        ASSERT_TRUE(RawSend(p.fd, p.message.substr(5)));
    std::vector<long long> answers(kept.size(), -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // One pass need not serve every peer, so passes repeat until all have answered. The deadline
    // turns a lost answer into a failure instead of a hang.
    for (bool all = false; !all && std::chrono::steady_clock::now() < deadline;) {
        ServeCopyData(10);
        all = true;
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // An answer can be read only once; asking again would replace it with -1.
            if (answers[i] < 0)
                answers[i] = RawAnswer(kept[i].fd);
            all = all && answers[i] >= 0;
        }
    }
    for (std::size_t i = 0; i < kept.size(); ++i)
        EXPECT_EQ(answers[i], static_cast<long long>(kept[i].code) + 1) << kept[i].code;
    EXPECT_EQ(window.received.size(), 1 + kept.size());
    for (const SlowPeer& p : slow)
        close(p.fd);
    EXPECT_EQ(SetCopyDataTransferLimit(0), 600000);
}

// A peer that connects again and again gets a share of each pass of the loop,
// not the whole of it.
TEST(CopyData, APassServesForItsBudgetAndTheLoopsTimersRunBetweenPasses) {
    // Declared first and so destroyed last: the clock may be switched only while no timer exists.
    ScopedManualClock clock;
    CopyDataWindow window;
    // Each message takes 8 ms of the clock: 3 of them use up a pass.
    window.onMessage = [&](WPARAM) { clock->AdvanceMs(8); };
    const HWND address = PublishCopyDataWindow(window.handle);
    ASSERT_NE(address, 0u);
    int ticks = 0;
    TWindowTimer timer;
    timer.SetInterval(10);
    timer.OnTimer = [&](TWindowTimer*) { ++ticks; };

    std::vector<int> fds;
    for (std::uint32_t code = 100; code < 112; ++code) {
        fds.push_back(RawConnect(address));
        ASSERT_GE(fds.back(), 0);
        ASSERT_TRUE(RawSend(fds.back(), WireMessage(code, "")));
    }
    std::vector<std::size_t> served;
    std::vector<int> ticked;
    for (int round = 0; round < 5; ++round) {
        // Makes the timer due in every round, even the fifth, when no message moves the clock.
        clock->AdvanceMs(10);
        ProcessMessages();
        served.push_back(window.received.size());
        ticked.push_back(ticks);
    }
    // Twelve messages at three a pass take four rounds; the fifth finds nothing left.
    EXPECT_EQ(served, (std::vector<std::size_t>{3, 6, 9, 12, 12}));
    // Rounds with messages move the clock by 10 + 24 = 34 ms, more than three intervals, yet the
    // timer ticks once a round because missed ticks are not made up.
    EXPECT_EQ(ticked, (std::vector<int>{1, 2, 3, 4, 5}));
    for (std::size_t i = 0; i < fds.size(); ++i) {
        EXPECT_EQ(RawAnswer(fds[i]), static_cast<long long>(101 + i)) << i;
        close(fds[i]);
    }
}

TEST(SharedMapping, UniqueOwnerOnlyAndGoneWithItsCreator) {
    SharedMappingT a, b;
    ASSERT_TRUE(a.Create("PxTest", 1 << 20));
    ASSERT_TRUE(b.Create("PxTest", 4096));
    // The same base name gives two different mappings, so creators do not collide.
    EXPECT_NE(a.Name(), b.Name());
    EXPECT_EQ(a.Size(), 1u << 20);

    const int fd = shm_open(a.Name().c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::int32_t words[3] = {2, 1, -7};
    std::memcpy(a.View(), words, sizeof(words));
    CopyDataPeerT peer;
    // The peer finds the mapping by name and reads what was written through View, so both see the
    // same memory.
    EXPECT_EQ(peer.Words(a.Name(), 3), (std::vector<std::int32_t>{2, 1, -7}));

    const std::string name = a.Name();
    a.Close();
    EXPECT_EQ(a.View(), nullptr);
    SharedMappingT again;
    // Close also removes the name: neither this process nor the peer can open it any more.
    EXPECT_FALSE(again.Open(name));
    EXPECT_TRUE(peer.Words(name, 1).empty());
    EXPECT_FALSE(again.Open("../etc/passwd"));
}

TEST(SharedMapping, AMappingOthersMayOpenIsRefused) {
    const std::string name = "/PxTest-open-" + std::to_string(getpid());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    // The umask can strip bits from the mode given to shm_open; fchmod sets exactly 0644, which
    // lets others read.
    fchmod(fd, 0644);
    close(fd);
    SharedMappingT mapping;
    EXPECT_FALSE(mapping.Open(name));
    // The test made this object itself and has to remove it, since shared memory outlives the
    // process.
    shm_unlink(name.c_str());
}

} // namespace
