// Helpers of the packet tests: the test keys (those of the reference data),
// hex conversion, file bytes, and a packet assembled in memory the way the
// sender writes one.
#pragma once

#include "HVKCipher.h"
#include "HVKPacket.h"
#include "StreamKeys.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace packettest {

using Bytes = std::vector<std::uint8_t>;

// The keys the reference stream and the fuzz seeds were written with.
inline StreamKeysT TestKeys() {
    StreamKeysT keys;
    for (int i = 0; i < 16; ++i) {
        keys.Header[i] = static_cast<std::uint8_t>(0x10 + i);
        keys.Authentication[i] = static_cast<std::uint8_t>(0x20 + i);
        keys.Configuration[i] = static_cast<std::uint8_t>(0x30 + i);
    }
    return keys;
}

inline Bytes FromHex(const std::string& hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

inline std::string ToHex(const std::uint8_t* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// The body bytes of a record in hex.
inline std::string HexOf(const HVKPacketHeaderT& r) {
    return ToHex(r.Body(), r.BodyLength());
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("missing test data " + path);
    }
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline std::string DataPath(const std::string& rel) {
    return std::string(PX_TEST_DATA_DIR) + "/" + rel;
}

// A packet around the given record bytes: sync word, enciphered header, the
// records, a closing record head (the right one unless given) and the tag
// over records and closing head. Sets header.Length.
inline Bytes SealPacket(StreamCryptoT& crypto, HVKHeaderT& header, const Bytes& records,
                        const Bytes* closingHead = nullptr) {
    header.Length =
        static_cast<std::uint32_t>(HVK::HeaderSize + records.size() + HVK::ClosingRecordSize);
    Bytes out(HVK::SyncWord, HVK::SyncWord + 4);
    std::uint8_t head[16];
    header.Serialize(head);
    crypto.EncipherHeader(head);
    out.insert(out.end(), head, head + 16);
    out.insert(out.end(), records.begin(), records.end());
    Bytes closing(12);
    closing[0] = HVK::rtClosing;
    HVK::PutU32(&closing[1], 0);
    HVK::PutU32(&closing[5], header.Sequence);
    HVK::PutU24(&closing[9], HVK::ClosingRecordSize);
    if (closingHead != nullptr) {
        closing = *closingHead;
    }
    out.insert(out.end(), closing.begin(), closing.end());
    StreamMacT mac(crypto.Mac());
    mac.Reset();
    mac.Update(out.data() + 20, out.size() - 20);
    const std::uint8_t* tag = mac.Final(header);
    out.insert(out.end(), tag, tag + HVK::TagSize);
    return out;
}

// The records of a pool as the sender writes them: head, body, sample pieces.
inline Bytes PoolBytes(PacketPoolT& pool) {
    Bytes out;
    for (auto& r : pool) {
        std::uint8_t rh[12];
        r.SerializeHead(rh);
        out.insert(out.end(), rh, rh + 12);
        if (r.BodyLength() > 0) {
            out.insert(out.end(), r.Body(), r.Body() + r.BodyLength());
        }
        if (r.SampleBuffer != nullptr) {
            for (int i = 0; i < r.SampleBuffer->Count(); ++i) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(r.SampleBuffer->Buffers[i]);
                out.insert(out.end(), p, p + r.SampleBuffer->Sizes[i]);
            }
        }
    }
    return out;
}

inline Bytes BuildPacket(StreamCryptoT& crypto, HVKHeaderT& header, PacketPoolT& pool) {
    return SealPacket(crypto, header, PoolBytes(pool));
}

} // namespace packettest
