#include "CopyData.h"
#include "CopyDataPeer.h"
#include "SharedMapping.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct ReceivedCopyData {
    WPARAM sender = 0;
    std::uintptr_t code = 0;
    std::string bytes;
};

// A local window that records its WM_COPYDATA and answers code + 1.
class CopyDataWindow {
public:
    CopyDataWindow() {
        handle = AllocateHWnd([this](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg != WM_COPYDATA)
                return 0;
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            received.push_back({wParam, cds->dwData,
                                std::string(static_cast<const char*>(cds->lpData), cds->cbData)});
            if (onMessage)
                onMessage(wParam);
            return static_cast<LRESULT>(cds->dwData) + 1;
        });
    }
    ~CopyDataWindow() {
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
    EXPECT_EQ(PublishCopyDataWindow(window.handle), address);
    EXPECT_EQ(CopyDataAddress(window.handle), address);

    struct stat st {};
    ASSERT_EQ(stat(CopyDataDirectory().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string socketPath = CopyDataDirectory() + "/" + std::to_string(address);
    ASSERT_EQ(lstat(socketPath.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    char text[] = "abc";
    COPYDATASTRUCT cds{7, 3, text};
    EXPECT_EQ(SendCopyData(address, 99, cds), 8);
    ASSERT_EQ(window.received.size(), 1u);
    EXPECT_EQ(window.received[0].sender, 99u);
    EXPECT_EQ(window.received[0].bytes, "abc");

    WithdrawCopyDataWindow(window.handle);
    EXPECT_EQ(CopyDataAddress(window.handle), 0u);
    EXPECT_NE(lstat(socketPath.c_str(), &st), 0);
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
    window.onMessage = [&](WPARAM sender) {
        char reply[] = {'o', 'k'};
        COPYDATASTRUCT cds{1002, 2, reply};
        EXPECT_EQ(SendCopyData(static_cast<HWND>(sender), address, cds), 0);
    };
    const std::vector<std::string> lines = peer.Send("self", address, 1002, "");
    ASSERT_EQ(lines.size(), 2u);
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

TEST(SharedMapping, UniqueOwnerOnlyAndGoneWithItsCreator) {
    SharedMappingT a, b;
    ASSERT_TRUE(a.Create("PxTest", 1 << 20));
    ASSERT_TRUE(b.Create("PxTest", 4096));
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
    EXPECT_EQ(peer.Words(a.Name(), 3), (std::vector<std::int32_t>{2, 1, -7}));

    const std::string name = a.Name();
    a.Close();
    EXPECT_EQ(a.View(), nullptr);
    SharedMappingT again;
    EXPECT_FALSE(again.Open(name));
    EXPECT_TRUE(peer.Words(name, 1).empty());
    EXPECT_FALSE(again.Open("../etc/passwd"));
}

TEST(SharedMapping, AMappingOthersMayOpenIsRefused) {
    const std::string name = "/PxTest-open-" + std::to_string(getpid());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    fchmod(fd, 0644);
    close(fd);
    SharedMappingT mapping;
    EXPECT_FALSE(mapping.Open(name));
    shm_unlink(name.c_str());
}

} // namespace
