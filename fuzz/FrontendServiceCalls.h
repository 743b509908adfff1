// The service calls of the frontend_services fuzz target, shared with its
// seed program: each call takes its choice and arguments from a source of
// bytes (the input in the target, the seed being written in the program).
#pragma once

#include "ZDQ7.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frontend_services {

inline void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::uint32_t kTedsMaxBytes = 152;
// Calls one input makes at most.
constexpr int kCalls = 64;

class ServicesQ7 : public ZDQ7 {
public:
    using ZDQ7::bulkInStream;
    using ZDQ7::rawChannels;
    using ZDQ7::ZDQ7;

    void SetFirmware(std::uint8_t major, std::uint8_t minor, std::uint32_t build) {
        fwMajor = major;
        fwMinor = minor;
        fwBuild = build;
    }
};

// A buffer of exactly n bytes (at least one), so a write past it is caught.
inline std::vector<std::uint8_t> Exact(std::size_t n) {
    std::vector<std::uint8_t> b(std::max<std::size_t>(n, 1));
    b.shrink_to_fit();
    return b;
}

inline void SensorStates(ServicesQ7& q) {
    for (unsigned char ch = 0; ch < 2; ++ch) {
        Check(q.GetSensorConnectionState(ch) >= 0 && q.GetSensorConnectionState(ch) <= 7);
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        if (q.GetTEDSData(ch, data, length) == 0)
            Check(length <= kTedsMaxBytes && (length == 0 || data != nullptr));
    }
}

template <class Source> void Call(ServicesQ7& q, Source& in) {
    const std::uint8_t op = in.Byte();
    const std::uint8_t arg = in.Byte();
    // Channels 0 and 1, and one the device does not have.
    const auto ch = static_cast<unsigned char>(arg % 3);
    switch (op % 16) {
    case 0: {
        std::uint32_t position = 0;
        q.SetHWGain(ch, static_cast<std::uint8_t>(arg >> 2), &position);
        break;
    }
    case 1: {
        std::uint8_t values[2] = {};
        q.GetHWGains(values);
        q.GetChannelHPs(values);
        q.GetChannelTEDSs(values);
        q.GetChannelICPs(values);
        break;
    }
    case 2: {
        std::uint8_t value = 0;
        q.GetChannelPropValue(ch, (arg >> 2) % 4 * 0x1000, &value);
        break;
    }
    case 3:
        q.SetGain(ch, static_cast<unsigned char>((arg >> 2) % 4), (arg & 0x80) != 0);
        break;
    case 4:
        q.SetIEPEActive(ch, (arg & 4) != 0);
        break;
    case 5:
        q.SetTEDSDetectionActive(ch, (arg & 4) != 0);
        break;
    case 6:
        q.CheckSensorState();
        SensorStates(q);
        break;
    case 7: {
        std::uint8_t small = 0;
        std::uint32_t wide = 0;
        if (arg & 1)
            q.GetTEDSStatus(&wide);
        else
            q.GetTEDSStatus(&small);
        break;
    }
    case 8: {
        std::vector<std::uint8_t> buffer = Exact(arg);
        std::uint32_t length = 0;
        q.GetTEDSContent(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &length);
        Check(length <= buffer.size());
        break;
    }
    case 9: {
        ZDQ_RTC_T clock;
        if (q.ReadRTC_Wait(clock) == 0) {
            clock.get_datetime_string();
            clock.get_detailed_status_string();
        }
        break;
    }
    case 10: {
        std::vector<std::uint8_t> buffer = Exact(8);
        std::uint32_t length = 0;
        q.ReadRTCContent(buffer.data(), &length);
        Check(length <= 8);
        break;
    }
    case 11: {
        std::uint8_t value = 0;
        bool on = false;
        q.GetTriggerSync(&value);
        q.GetTriggerSyncOut(&value);
        q.GetPowerFail(&value);
        q.GetPort(in.U16(), &value);
        q.GetTestFlag(arg, &on);
        break;
    }
    case 12: {
        std::vector<std::uint8_t> buffer = Exact(in.U16() % 2049);
        std::uint32_t got = 0;
        q.ReadSDPage(in.U16(), buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got);
        Check(got <= buffer.size());
        break;
    }
    case 13: {
        std::vector<std::uint8_t> data = Exact(arg % 64);
        std::uint32_t written = 0;
        q.WriteSDPage(in.U16(), data.data(), static_cast<std::uint32_t>(data.size()), &written);
        break;
    }
    case 14:
        q.ResetPipes();
        break;
    default: {
        ZDUSB_PipeStream& pipe = q.bulkInStream;
        switch (arg % 5) {
        case 0:
            pipe.Start();
            break;
        case 1:
            pipe.StopPending();
            break;
        case 2:
            pipe.BufferOverflow();
            break;
        case 3:
            pipe.CurrentDataCount();
            break;
        default: {
            std::vector<std::uint8_t> buffer = Exact(1 + in.Byte());
            std::uint32_t got = 0;
            pipe.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got);
            Check(got <= buffer.size());
            break;
        }
        }
        break;
    }
    }
}

} // namespace frontend_services
