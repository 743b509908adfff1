// Helpers of the stream export tests: an export driven as the timeline's
// export page drives it, a recording read packet after packet as playback
// reads it, and the packet checker over a whole file.
#pragma once

#include "HVKExporter.h"
#include "HVKInStreamer.h"
#include "HVKPacketCheck.h"
#include "PacketTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace exportkit {

using packettest::Bytes;

// Seek to the start, Start, one packet after the other up to the end of the
// span, Finish.
inline void RunExport(HVKInStreamerT& reader, HVKExporterT& exporter, double start, double end,
                      const HVKChannelListT* selection) {
    reader.SeekToTime(start, true);
    ASSERT_EQ(exporter.Start(selection), 0);
    const auto stop = static_cast<std::int64_t>(std::floor(end * 8000.0));
    for (;;) {
        reader.ReadHeaderOrNextFile();
        if (reader.PacketAvailable() == 0 || reader.GetStreamTime() >= stop)
            break;
        if (exporter.HandleNextPacket() > 3)
            break;
    }
    exporter.Finish();
}

// Reads description and data packets from the start and gathers each
// channel's samples; the reader's status is left as it ended.
inline std::map<std::uint32_t, Bytes> ReadAll(HVKInStreamerT& reader) {
    std::map<std::uint32_t, Bytes> out;
    reader.Rewind();
    std::vector<std::uint8_t> buffer;
    while (reader.status <= 3) {
        reader.ReadHeaderOrNextFile();
        const std::uint8_t type = reader.PacketAvailable();
        if (type == 0)
            break;
        if (type != HVK::ptData && type != HVK::ptDescription) {
            reader.SkipCurrentPacket();
            continue;
        }
        reader.ReadPacket();
        if (type != HVK::ptData)
            continue;
        for (const auto& channel : reader.GetChannels()) {
            int count = static_cast<int>(channel->GetRemaining());
            buffer.assign(static_cast<std::size_t>(count) * channel->GetSampleWidth(), 0);
            bool hasData = false;
            channel->ReadSamples(buffer.data(), count, hasData);
            if (hasData) {
                Bytes& to = out[channel->GetChannelNumber()];
                to.insert(to.end(), buffer.begin(),
                          buffer.begin() + static_cast<long>(count * channel->GetSampleWidth()));
            }
        }
    }
    return out;
}

inline StreamScanT Scan(const Bytes& bytes) {
    HVKPacketCheckT checker(packettest::TestKeys());
    return ScanStream(bytes.data(), bytes.size(), checker);
}

// Every packet accepted, in sequence and time order, nothing left over.
inline void ExpectClean(const StreamScanT& scan) {
    EXPECT_TRUE(scan.Rejects.empty());
    EXPECT_FALSE(scan.TornTail);
    for (const auto& p : scan.Packets) {
        EXPECT_FALSE(p.Packet.SequenceWarning) << "at " << p.Position;
        EXPECT_FALSE(p.Packet.TimeWarning) << "at " << p.Position;
    }
}

} // namespace exportkit
