// A process at the other end of WM_COPYDATA for the tests. It publishes one
// window, prints "window <address>" and then follows lines on stdin:
//   send <sender> <target> <code> <hex bytes or ->   prints "result <n>"
//   map <name> <count>        prints "words <w0> ... " (int32) or "map-error"
//   quit
// <sender> "self" is its own window. Every WM_COPYDATA that reaches its
// window is printed at once as "copydata <wParam> <code> <hex bytes>".
#include "CopyData.h"
#include "CopyDataPeerText.h"
#include "SharedMapping.h"

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using copydata_text::Bytes;
using copydata_text::Hex;

void Say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

} // namespace

int main() {
    const HWND window = AllocateHWnd([](HWND, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_COPYDATA) {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            Say("copydata " + std::to_string(wParam) + " " + std::to_string(cds->dwData) + " " +
                Hex(cds->lpData, cds->cbData));
        }
        return 0;
    });
    const HWND self = PublishCopyDataWindow(window);
    if (self == 0)
        return 1;
    Say("window " + std::to_string(self));

    std::string pending;
    for (;;) {
        pollfd in{0, POLLIN, 0};
        // Messages for the window are served while stdin is quiet.
        while (poll(&in, 1, 0) == 0)
            ServeCopyData(1);
        char buffer[4096];
        const ssize_t n = read(0, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::istringstream line(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string verb;
            line >> verb;
            if (verb == "quit") {
                WithdrawCopyDataWindow(window);
                return 0;
            }
            if (verb == "send") {
                std::string sender, hex;
                HWND target = 0;
                std::uint32_t code = 0;
                line >> sender >> target >> code >> hex;
                std::vector<unsigned char> bytes = Bytes(hex);
                const HWND from = sender == "self" ? self : static_cast<HWND>(std::stoul(sender));
                COPYDATASTRUCT cds{code, static_cast<DWORD>(bytes.size()),
                                   bytes.empty() ? nullptr : bytes.data()};
                Say("result " + std::to_string(SendCopyData(target, from, cds)));
            } else if (verb == "map") {
                std::string name;
                std::size_t count = 0;
                line >> name >> count;
                SharedMappingT mapping;
                if (!mapping.Open(name) || count * 4 > mapping.Size()) {
                    Say("map-error");
                    continue;
                }
                std::string words = "words";
                for (std::size_t i = 0; i < count; ++i) {
                    std::int32_t w = 0;
                    std::memcpy(&w, static_cast<const char*>(mapping.View()) + 4 * i, 4);
                    words += " " + std::to_string(w);
                }
                Say(words);
            }
        }
    }
    WithdrawCopyDataWindow(window);
    return 0;
}
