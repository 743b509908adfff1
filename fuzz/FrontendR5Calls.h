// The calls of the frontend_r5 fuzz target on a device of the second
// front-end family, shared with its seed program: each call takes its choice
// and arguments from a source of bytes (the input in the target, the seed
// being written in the program).
#pragma once

#include "R5TestDeviceT.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace frontend_r5 {

inline void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Calls one input makes at most.
constexpr int kCalls = 64;

// Rates the family takes and some it refuses.
constexpr double kRates[8] = {1000.0, 12500.0, 50000.0, 0.5, 100000.0, 3.0, 25000.0, 0.0};

// A buffer of exactly n values (at least one), so a write past it is caught.
template <class T> std::vector<T> Exact(std::size_t n) {
    std::vector<T> b(std::max<std::size_t>(n, 1));
    b.shrink_to_fit();
    return b;
}

// produce(n) lets the device send n more frames, where something stands
// behind the driver that can.
template <class Source, class Produce> void Call(R5TestDeviceT& d, Source& in, Produce produce) {
    const std::uint8_t op = in.Byte();
    const std::uint8_t arg = in.Byte();
    // Channels 0 and 1, and one the device does not have.
    const auto ch = static_cast<unsigned char>(arg % 3);
    switch (op % 13) {
    case 0:
        d.SetBufferSize(0.5 + (arg >> 2) % 4);
        d.StartDAQ(ch, kRates[(arg >> 2) % 8], false);
        break;
    case 1:
        d.AcquireData();
        break;
    case 2: {
        std::vector<short> values = Exact<short>(1 + arg * 4u);
        auto count = static_cast<unsigned int>(values.size());
        d.GetData(static_cast<unsigned char>(in.Byte() % 3), values.data(), count);
        Check(count <= values.size());
        break;
    }
    case 3: {
        std::vector<float> values = Exact<float>(1 + arg * 4u);
        auto count = static_cast<unsigned int>(values.size());
        FrameDataPropertiesT properties;
        d.GetData(static_cast<unsigned char>(in.Byte() % 3), values.data(), count, properties);
        Check(count <= values.size());
        break;
    }
    case 4:
        d.StopDAQ(ch);
        break;
    case 5: {
        std::vector<std::uint8_t> buffer = Exact<std::uint8_t>(arg + 2u * in.Byte());
        d.ReadEEProm(in.U16(), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        break;
    }
    case 6: {
        std::vector<std::uint8_t> buffer = Exact<std::uint8_t>(arg % 17);
        d.ReadI2C(in.U16(), buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        break;
    }
    case 7: {
        double rate = 0.0;
        std::uint16_t frame = 0;
        std::uint8_t byte = 0;
        d.GetSampleRate(rate);
        d.GetFrameNr(frame);
        d.GetBufferFull(byte);
        d.LastI2CAck(byte);
        d.GetTestMode(byte);
        d.GetADBurstMode(byte);
        d.GetADSyncMode(byte);
        break;
    }
    case 8: {
        std::uint8_t value = 0;
        const std::uint16_t at = in.U16();
        d.GetPortBit(at, static_cast<std::uint8_t>(arg % 9), value);
        d.GetRAMBit(at, static_cast<std::uint8_t>(arg % 9), value);
        break;
    }
    case 9:
        d.SetChOffset(ch, static_cast<unsigned char>((arg >> 2) % 5),
                      static_cast<std::int16_t>(in.U16()));
        break;
    case 10:
        d.SetChMultiplier(ch, static_cast<unsigned char>((arg >> 2) % 5),
                          static_cast<float>(in.U16()) / 1000.0f);
        break;
    case 11:
        d.SyncChannel(ch, static_cast<unsigned char>((arg >> 2) % 3));
        break;
    default:
        produce(1 + arg * 8u);
        break;
    }
}

} // namespace frontend_r5
