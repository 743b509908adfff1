// Remote-control messages as a controlling program sends them: each one over
// its own connection to the main window's socket, the 12-byte head (sender
// window, command code, byte count, little-endian) and the data, served by the
// copy-data layer and decoded by the main window.
//
// Input: one or more messages back to back, each as on the wire. A sender of
// 1 stands for the controller that started the manager, so that its commands
// are taken. The close command (1010) and the workspace open by path (1005)
// end an input unsent: the first ends the window, the second reads any file.
#include "KorvelHarness.h"

#include "CopyData.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

HWND Controller() {
    static const HWND controller = [] {
        const HWND window = AllocateHWnd([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        return PublishCopyDataWindow(window);
    }();
    return controller;
}

std::uint32_t Get32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

// Sends the bytes over a new connection and lets the main window serve them.
void Deliver(HWND address, const std::vector<std::uint8_t>& bytes) {
    const std::string path = CopyDataDirectory() + "/" + std::to_string(address);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    std::strncpy(sa.sun_path, path.c_str(), sizeof(sa.sun_path) - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
        __builtin_trap();
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    ServeCopyData(0);
    close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HWND controller = Controller();
    fuzz::KorvelHarness& harness =
        fuzz::KorvelHarness::Get({"-RemoteHandle", UnicodeString(std::to_string(controller))});
    harness.EnsureInstrument();
    const HWND manager = harness.Window()->GetRemoteAddress();
    if (manager == 0) {
        __builtin_trap();
    }
    // An earlier input may have named another controller.
    std::vector<std::uint8_t> hello(16, 0);
    for (int i = 0; i < 4; ++i) {
        hello[i] = hello[12 + i] = static_cast<std::uint8_t>(controller >> (8 * i));
    }
    hello[4] = 1000 & 0xFF;
    hello[5] = 1000 >> 8;
    hello[8] = 4;
    Deliver(manager, hello);

    std::size_t pos = 0;
    while (pos < size) {
        std::vector<std::uint8_t> message;
        if (size - pos >= 12) {
            const std::uint32_t code = Get32(data + pos + 4);
            if (code == 1010 || code == 1005) {
                break;
            }
            const std::size_t length =
                std::min<std::size_t>(std::size_t{12} + Get32(data + pos + 8), size - pos);
            message.assign(data + pos, data + pos + length);
            if (Get32(message.data()) == 1) {
                for (int i = 0; i < 4; ++i) {
                    message[i] = static_cast<std::uint8_t>(controller >> (8 * i));
                }
            }
        } else {
            message.assign(data + pos, data + size);
        }
        pos += message.size();
        Deliver(manager, message);
    }
    harness.Settle();
    return 0;
}
