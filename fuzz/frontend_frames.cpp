// Bytes the USB front end sends, through the parsers that take them apart:
// the miniframes of the sample stream (header bits, channel, counter, sync
// state) into the channel rings, the raw sample words split into samples,
// auxiliary, digital and header bits, the configuration block's record walk,
// and the clock's register image.
//
// Input: byte 0 chooses the parser (value % 4: 0 miniframes of channel
// byte 1 % 2, 1 sample words, 2 configuration block, 3 clock image); the rest
// are the bytes as the device sends them (little-endian words).
#include "ZDQ7.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kWords = 128; // one miniframe
constexpr std::uint32_t kRingWords = 16 * kWords;

// The device object without a device: channel rings set up as a started
// channel has them.
class FramesT : public ZDQ7 {
public:
    void Start(unsigned char ch) {
        rawChannels[ch].ring.Resize(kRingWords, true);
        floatChannels[ch].ring.Resize(kRingWords, true);
        miniFrameAdmin[ch].ring.Resize(kRingWords / kWords, true);
        rawChannels[ch].lastCounter = 0x10000;
        floatChannels[ch].active = true;
        deviceActive = true;
    }

    // Copies the words into the raw ring piece by piece, as the stream
    // reader does, and accounts them; the rings' counts stay within their
    // sizes.
    void Feed(unsigned char ch, const std::vector<std::int32_t>& words) {
        auto& ring = rawChannels[ch].ring;
        std::size_t done = 0;
        while (done + kWords <= words.size()) {
            const std::uint32_t at = RBIndex(ring.writePos);
            std::uint32_t n = std::min<std::uint32_t>(
                static_cast<std::uint32_t>(words.size() - done), ring.Size() - at);
            n -= n % kWords;
            if (n == 0 || ring.WritablePiece() < n) {
                return;
            }
            std::copy(words.begin() + static_cast<std::ptrdiff_t>(done),
                      words.begin() + static_cast<std::ptrdiff_t>(done + n), ring.Data() + at);
            const int r = ProcessMiniFramesBuffer(ring.Data() + at, n / kWords, ch);
            if (ring.FilledCount() > ring.Size() ||
                floatChannels[ch].ring.FilledCount() > floatChannels[ch].ring.Size() ||
                miniFrameAdmin[ch].ring.FilledCount() > miniFrameAdmin[ch].ring.Size()) {
                __builtin_trap();
            }
            if ((syncStatus & 3) > 3) {
                __builtin_trap();
            }
            if (r != 0 && r != -202) {
                return;
            }
            done += n;
            // The reader takes what was accounted, so the rings run round.
            const std::uint32_t filled = ring.FilledCount();
            ring.AdvanceRead(filled);
            floatChannels[ch].ring.AdvanceRead(floatChannels[ch].ring.FilledCount());
            miniFrameAdmin[ch].ring.AdvanceRead(miniFrameAdmin[ch].ring.FilledCount());
        }
    }
};

std::vector<std::int32_t> Words(const std::uint8_t* data, std::size_t size) {
    std::vector<std::int32_t> w(size / 4);
    if (!w.empty()) {
        std::memcpy(w.data(), data, w.size() * 4);
    }
    return w;
}

void Miniframes(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return;
    }
    const auto ch = static_cast<unsigned char>(data[0] % 2);
    FramesT device;
    device.Start(ch);
    device.Feed(ch, Words(data + 1, size - 1));
}

void SampleWords(const std::uint8_t* data, std::size_t size) {
    // Both channels' words, as many as the shorter half holds.
    const std::vector<std::int32_t> all = Words(data, size);
    const std::size_t half = all.size() / 2;
    std::vector<std::int32_t> a(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(half));
    std::vector<std::int32_t> b(all.begin() + static_cast<std::ptrdiff_t>(half),
                                all.begin() + static_cast<std::ptrdiff_t>(2 * half));
    const auto words = static_cast<std::uint32_t>(half);
    // Side arrays exactly as large as the words ask for.
    std::vector<std::int16_t> aux0(words / 2), aux1(words / 2);
    std::vector<std::uint8_t> dig0(words), dig1(words), hdr0(words / 8), hdr1(words / 8);
    aux0.shrink_to_fit();
    hdr0.shrink_to_fit();
    FramesT device;
    device.DecodeSamples(a.data(), b.data(), aux0.data(), aux1.data(), dig0.data(), dig1.data(),
                         hdr0.data(), hdr1.data(), words);
    for (std::uint32_t k = 0; k < words; ++k) {
        if (dig0[k] > 1 || dig1[k] > 1) {
            __builtin_trap();
        }
    }
    std::vector<std::uint32_t> in(all.begin(), all.end());
    std::vector<std::int32_t> out(half);
    std::uint32_t done = 0;
    device.DecodeMicSamples(in.data(), static_cast<std::uint32_t>(in.size()), out.data(),
                            static_cast<std::uint32_t>(out.size()), &done);
    if (done > out.size()) {
        __builtin_trap();
    }
}

// The walk ReadDeviceConfig makes over a block: every step stays inside the
// block, and a record the writer finalised passes its own check.
void ConfigBlock(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> block(data, data + std::min<std::size_t>(size, 8096));
    block.shrink_to_fit();
    const std::uint8_t* const end = block.data() + block.size();
    const std::uint8_t* pos = block.data();
    auto remaining = static_cast<std::uint32_t>(block.size());
    if (ZDQ7::check_crc_block_header(pos, remaining) == 0) {
        if (pos + remaining > end) {
            __builtin_trap();
        }
        while (remaining > 0) {
            const std::uint8_t* rec = pos;
            if (ZDQ7::check_next_header(pos, remaining) != 0) {
                break;
            }
            if (pos <= rec || pos + remaining > end) {
                __builtin_trap();
            }
        }
    }
    std::vector<std::uint8_t> record(block.begin(),
                                     block.begin() + std::min<std::size_t>(block.size(), 64));
    ZDQ7::finalize_struct_header(record);
    // The length field is padded to whole words and covered by the record.
    const std::uint32_t length = record[2] | (std::uint32_t(record[3]) << 8);
    if (length % 4 != 0 || length > record.size() ||
        ZDQ7::check_struct_header_crc(record.data()) == -1) {
        __builtin_trap();
    }
}

// The clock's register image: decoded and shown; an image the front end's
// writer made from a decoded value reads back to that value (a device image
// may hold digits no value has, so only the written one must round-trip).
void ClockImage(const std::uint8_t* data, std::size_t size) {
    std::uint8_t image[8] = {};
    std::memcpy(image, data, std::min<std::size_t>(size, 8));
    ZDQ_RTC_T clock;
    clock.from_register_image(image);
    clock.get_datetime_string();
    clock.get_detailed_status_string();
    static_cast<void>(static_cast<TDateTime>(clock));
    std::uint8_t written[8] = {};
    clock.to_register_image(written);
    ZDQ_RTC_T back;
    back.from_register_image(written);
    std::uint8_t again[8] = {};
    back.to_register_image(again);
    ZDQ_RTC_T twice;
    twice.from_register_image(again);
    if (twice != back || std::memcmp(written, again, 8) != 0) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    switch (data[0] % 4) {
    case 0:
        Miniframes(data + 1, size - 1);
        break;
    case 1:
        SampleWords(data + 1, size - 1);
        break;
    case 2:
        ConfigBlock(data + 1, size - 1);
        break;
    default:
        ClockImage(data + 1, size - 1);
        break;
    }
    return 0;
}
