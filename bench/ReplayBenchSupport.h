// Recordings for the replay benches, written once by the landed writer:
// 16 data packets a second, each channel's one second of front-end words
// repeated.
#pragma once

#include "HVKCipher.h"
#include "HVKRecords.h"
#include "HVKSender.h"
#include "Rawstream.h"
#include "StreamKeys.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace replay_bench {

// Seconds of recording: PX_REPLAY_BENCH_SECONDS when set above 0.
inline int Seconds(int fallback) {
    const char* s = std::getenv("PX_REPLAY_BENCH_SECONDS");
    const int v = s != nullptr ? std::atoi(s) : 0;
    return v > 0 ? v : fallback;
}

// Where a recorded channel comes from: device type code, serial number and
// channel of the device.
struct SourceT {
    std::uint32_t deviceCode = 3;
    std::uint32_t serial = 1000;
    std::uint8_t channel = 0;
};

struct RecordingSpecT {
    std::vector<SourceT> sources;
    // One second of words per source, at rate.
    std::vector<std::vector<std::int32_t>> signals;
    int rate = 96000;
    int seconds = 20;
    bool compress = false;
    // An amplitude summary entry per channel and packet.
    bool amplitudes = false;
};

inline void WriteRecording(const std::string& path, const RecordingSpecT& spec) {
    constexpr int kPacketsPerSecond = 16;
    constexpr std::uint64_t kPacketTicks = 8000 / kPacketsPerSecond;
    const int packetSamples = spec.rate / kPacketsPerSecond;
    BuildStreamKeys(ShippedStreamKeys());
    ::unlink(path.c_str());
    RawByteFileT file;
    file.Open(UnicodeString(path), RawByteFileT::ModeWrite);
    HVKSenderT sender(&file);
    sender.SetCompression(spec.compress);
    std::vector<HVKChannelT*> records;
    for (const SourceT& source : spec.sources) {
        HVKChannelT& ch = sender.NewChannel();
        ch.SetDevice(source.deviceCode, source.serial);
        ch.SetChannelIndex(source.channel);
        ch.SetSampleRate(static_cast<std::uint32_t>(spec.rate));
        ch.SetReady(1);
        records.push_back(&ch);
    }
    sender.StartStream(false);
    sender.WriteStreamStart();
    sender.SendDescriptionPacket(true, false);
    for (int packet = 0; packet < spec.seconds * kPacketsPerSecond; ++packet) {
        const int offset = (packet % kPacketsPerSecond) * packetSamples;
        const CycleRecordT range{sender.GetStreamTime(), kPacketTicks,
                                 sender.GetStreamTime() + kPacketTicks};
        for (std::size_t c = 0; c < records.size(); ++c) {
            // The sample buffer borrows the pieces until the packet is sent.
            records[c]->SampleBuffer().Add(
                reinterpret_cast<char*>(const_cast<std::int32_t*>(spec.signals[c].data() + offset)),
                packetSamples * 4);
            if (spec.amplitudes)
                records[c]->AddAmplitude(range, static_cast<std::uint8_t>(100 + c));
        }
        sender.SendDataPacket(range, true);
    }
    if (spec.amplitudes)
        sender.SendAmplitudePacket();
    sender.SendIndexPacket();
    file.Flush();
    file.Close();
}

} // namespace replay_bench
