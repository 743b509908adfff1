// Writes the seeds of replay_plaintext into a folder: recordings in the
// target's plaintext form whose records come from the stream's own writers
// (channel description, settings and sensor records, comments) and the test
// configuration chains of the replay tests.
//   fuzz_seeds_replay_plaintext FOLDER [CONFIG_BLOCKS_TXT]
#include "HVKPacket.h"
#include "HVKRecords.h"
#include "PacketTestKit.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packet times count samples: at the channel's rate of 8000 per second this start equals 10 s.
constexpr std::uint64_t Origin = 80000;
constexpr std::uint32_t SegmentId = 0x5a17c0de;

// One packet of the target's input: type, 6-byte time, record count, records.
void AddPacket(Bytes& out, std::uint8_t type, std::uint64_t time, PacketPoolT& pool) {
    // The count has a single byte, so a pool may hold at most 255 records.
    std::uint8_t head[8];
    head[0] = type;
    HVK::PutU48(head + 1, time);
    head[7] = static_cast<std::uint8_t>(pool.Count());
    out.insert(out.end(), head, head + 8);
    const Bytes records = packettest::PoolBytes(pool);
    out.insert(out.end(), records.begin(), records.end());
}

// Takes two digits per byte and drops an odd last one, so "0a1" gives the single byte 0x0a. An
// empty text gives no bytes, and a pair that is no number makes std::stoul throw.
Bytes FromHex(const std::string& hex) {
    Bytes b;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// Builds one recording by appending packets to bytes in the order of the calls, so callers must
// add them in the order wanted in the file. All packets share the one channel and the one counter.
struct RecordingT {
    // Raised before each use, so the first record gets 1; it runs on across description, data and
    // comment packets.
    std::uint32_t streamCounter = 0;
    HVKChannelT channel{1};
    Bytes bytes;

    // The seek and options bytes lead the input, ahead of the first packet. The channel is filled
    // in here because each description sends its state as it is then.
    RecordingT(std::uint8_t seek, std::uint8_t options) : bytes{seek, options} {
        channel.SetDevice(0x00030003, 4711);
        channel.SetChannelIndex(0);
        channel.SetSampleRate(8000);
        channel.SetReady(1);
        channel.SetGain(2, 10);
        channel.SetHighPass(1, 10);
        channel.SetDescriptionText("Channel 1\nfront bearing");
        channel.Sensor().SetQuantity(1);
        channel.Sensor().SetScale(0.01);
        channel.Sensor().SetType("ACC-100");
        channel.Sensor().SetSerial("S123");
        channel.Sensor().SetConfigText("Quantity=Acceleration\nUnit=m/s2\n");
    }

    // A null configPlain leaves the description record as the channel wrote it.
    void Description(double seconds, const Bytes* configPlain) {
        PacketPoolT pool;
        HVKPacketHeaderT& id = pool.AddRecord(HVK::rtSegmentId, 0, ++streamCounter);
        HVK::PutU32(id.AllocBody(4), SegmentId);
        channel.SendFullDescription(pool);
        if (configPlain != nullptr) {
            // The description record carries the chain behind the fields of
            // flag bits 0 to 3.
            for (auto& r : pool) {
                if (r.Type != HVK::rtChannelDescription)
                    continue;
                // The body is copied out before AllocBody gives the record a new one. The chain
                // goes in after the first 15 bytes and flag bit 4 (0x10) announces it: a 40-byte
                // body with a 20-byte chain becomes 15 + 20 + 25 = 60 bytes. The body must have at
                // least 15 bytes.
                Bytes body(r.Body(), r.Body() + r.BodyLength());
                Bytes merged(body.begin(), body.begin() + 15);
                merged[0] = static_cast<std::uint8_t>(merged[0] | 0x10);
                merged.insert(merged.end(), configPlain->begin(), configPlain->end());
                merged.insert(merged.end(), body.begin() + 15, body.end());
                std::uint8_t* p = r.AllocBody(static_cast<int>(merged.size()));
                std::copy(merged.begin(), merged.end(), p);
            }
        }
        channel.SendFullGainFilter(pool);
        channel.Sensor().SendFull(pool, channel);
        // Seconds become samples: 0.125 s gives 80000 + 1000 = 81000.
        AddPacket(bytes, HVK::ptDescription, Origin + static_cast<std::uint64_t>(seconds * 8000),
                  pool);
    }

    // One packet covers 500 samples, 0.0625 s at 8000 per second, so packets that far apart follow
    // without a gap.
    void Data(double seconds) {
        PacketPoolT pool;
        HVKPacketHeaderT& d = pool.AddRecord(HVK::rtCycleDuration, 0, ++streamCounter);
        HVK::PutU16(d.AllocBody(2), 500);
        // This record has 0 for its counter and does not advance streamCounter.
        HVKPacketHeaderT& s = pool.AddRecord(HVK::rtRawSamples, 1, 0);
        std::uint8_t* p = s.AllocBody(4 * 500);
        // A repeatable pattern that wraps at 256: byte 37 is 259 - 256 = 3.
        for (int i = 0; i < 4 * 500; ++i)
            p[i] = static_cast<std::uint8_t>(i * 7);
        AddPacket(bytes, HVK::ptData, Origin + static_cast<std::uint64_t>(seconds * 8000), pool);
    }

    // A commit packet, then a comment packet: a note, a range and a
    // comment continuing the note.
    void Comments(double seconds) {
        const std::uint64_t time = Origin + static_cast<std::uint64_t>(seconds * 8000);
        PacketPoolT commit;
        commit.AddRecord(HVK::rtStreamStartText, 0, ++streamCounter);
        AddPacket(bytes, HVK::ptCommit, time, commit);
        PacketPoolT pool;
        HVKCommentT note("bearing noise", 0, 0);
        // Comment times are finer than packet times by a factor of 65536. The range below thus
        // begins 100 samples after the origin and ends 4000 after it, at 12.5 ms and 0.5 s.
        note.SetTime(Origin * 65536);
        note.AddRecord(pool, time, ++streamCounter);
        // Kept before the next record raises the counter, since the continuing comment refers to
        // the note by this number.
        const std::uint32_t noteId = streamCounter;
        HVKCommentT range("run-up", 0, 1);
        range.SetTime(Origin * 65536 + 65536 * 100);
        range.SetEndTime(Origin * 65536 + 65536 * 4000);
        range.AddRecord(pool, time, ++streamCounter);
        HVKCommentT more(" at 50 Hz", 0, 0);
        more.SetReference(noteId);
        more.SetText(" at 50 Hz", true);
        more.AddRecord(pool, time, ++streamCounter);
        AddPacket(bytes, HVK::ptComments, time, pool);
    }
};

bool Write(const std::string& folder, const std::string& name, const Bytes& b) {
    // Binary mode keeps bytes that look like line ends unchanged. If the file cannot be opened,
    // the result is false.
    std::ofstream f(folder + "/" + name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(f);
}

// Data starts at samples 80000, 80500 and 81000. The comments, at 80800, go in before the second
// description at 81000, so packet times never run backwards. That second description carries no
// chain, even when the first one does.
Bytes Recording(std::uint8_t options, const Bytes* configPlain, bool comments) {
    RecordingT r(64, options);
    r.Description(0, configPlain);
    r.Data(0);
    r.Data(0.0625);
    if (comments)
        r.Comments(0.1);
    r.Description(0.125, nullptr);
    r.Data(0.125);
    return r.bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [CONFIG_BLOCKS_TXT]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::system(("mkdir -p '" + folder + "'").c_str());
    // The first write that fails ends the chain, and the later seeds are not tried.
    bool ok = Write(folder, "plain", Recording(0, nullptr, false)) &&
              Write(folder, "indexed_comments", Recording(1, nullptr, true)) &&
              Write(folder, "saved_comments", Recording(5, nullptr, true));
    if (argc > 2) {
        // Lines: name channel counter plain-hex cipher-hex.
        std::ifstream in(argv[2]);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string name, channel, counter, plain;
            // Channel and counter are read only to reach the plain text, and the cipher text is
            // left unread. Lines with fewer than four words are skipped.
            if (!(words >> name >> channel >> counter >> plain))
                continue;
            const Bytes chain = FromHex(plain);
            // With ok first, nothing more is written after a failure. The chain is passed by
            // address and outlives the call.
            ok = ok && Write(folder, "config_" + name, Recording(1, &chain, false));
        }
    }
    return ok ? 0 : 1;
}
