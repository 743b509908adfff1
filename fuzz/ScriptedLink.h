// What the front-end fuzz targets share: a driver link that answers every
// control request of a device from the input's stream of bytes, so that
// each reply a device class takes apart is one the fuzzer chose.
#pragma once

#include "ByteStream.h"
#include "ZDUSB.h"
#include "ZondarQ7Control.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace fuzz {

// Every control request takes one byte: 0xFF fails it, 0xFE is followed by a
// 16-bit count, any other is the count itself: the bytes the driver claims
// to have moved (it may claim more than the caller's buffer holds). For a
// request that reads, as many bytes as the buffer takes of that count follow
// in the stream; what a request sends is never written over. A request after
// the end of the input fails.
class ScriptedLinkT : public ZDUSBDriverLinkT {
public:
    static constexpr std::uint8_t kFailed = 0xFF;
    static constexpr std::uint8_t kWide = 0xFE;

    explicit ScriptedLinkT(ByteStreamT& replies) : replies_(replies) {}

    // Whether the request's output buffer is what the device sends back.
    static bool Reads(DWORD code, const void* in, DWORD inLength) {
        if (code == IOCTL_ZDUSB_BULK_WRITE)
            return false;
        if (code == IOCTL_ZDUSB_VENDOR_REQUEST)
            return inLength > 0 && static_cast<const std::uint8_t*>(in)[0] == 1;
        return true;
    }

    bool DeviceIoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                         DWORD& returned) override {
        returned = 0;
        if (replies_.Empty())
            return false;
        const std::uint8_t first = replies_.Byte();
        if (first == kFailed)
            return false;
        const DWORD claimed = first == kWide ? replies_.U16() : first;
        const DWORD n = std::min<DWORD>(claimed, out && Reads(code, in, inLength) ? outLength : 0);
        if (n > 0) {
            auto* bytes = static_cast<std::uint8_t*>(out);
            const std::size_t got = replies_.Take(bytes, n);
            std::fill(bytes + got, bytes + n, 0);
        }
        returned = claimed;
        return true;
    }

private:
    ByteStreamT& replies_;
};

// Writes down the answers of another link in the form ScriptedLinkT reads
// them back: the seed programs' record of a model's replies.
class RecordingLinkT : public ZDUSBDriverLinkT {
public:
    RecordingLinkT(std::shared_ptr<ZDUSBDriverLinkT> inner, std::string& record)
        : inner_(std::move(inner)), record_(record) {}

    bool DeviceIoControl(DWORD code, const void* in, DWORD inLength, void* out, DWORD outLength,
                         DWORD& returned) override {
        if (!inner_->DeviceIoControl(code, in, inLength, out, outLength, returned)) {
            record_ += static_cast<char>(ScriptedLinkT::kFailed);
            return false;
        }
        if (returned < ScriptedLinkT::kWide) {
            record_ += static_cast<char>(returned);
        } else {
            record_ += static_cast<char>(ScriptedLinkT::kWide);
            record_ += static_cast<char>(returned & 0xFF);
            record_ += static_cast<char>((returned >> 8) & 0xFF);
        }
        if (out && ScriptedLinkT::Reads(code, in, inLength))
            record_.append(static_cast<const char*>(out), std::min(returned, outLength));
        return true;
    }

private:
    std::shared_ptr<ZDUSBDriverLinkT> inner_;
    std::string& record_;
};

// A device path of its own served by the link while it lives.
class AttachedLinkT {
public:
    AttachedLinkT(const std::string& path, ByteStreamT& replies)
        : path_(path), link_(std::make_shared<ScriptedLinkT>(replies)) {
        ZDUSB::AttachDriverLink(path_.c_str(), link_);
    }
    ~AttachedLinkT() { ZDUSB::AttachDriverLink(path_.c_str(), nullptr); }
    AttachedLinkT(const AttachedLinkT&) = delete;
    AttachedLinkT& operator=(const AttachedLinkT&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::shared_ptr<ScriptedLinkT> link_;
};

} // namespace fuzz
