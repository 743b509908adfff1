// Makes a packet of a fuzz input pass the header check and the tag under the
// given keys, the way a writer holding the keys would: shared by the targets
// that want arbitrary records to get past the authentication.
#pragma once

#include "HVKCipher.h"
#include "HVKPacket.h"

#include <cstddef>
#include <cstdint>

namespace fuzzseal {

// Flag bits of SealPacket.
inline constexpr std::uint8_t HeaderEnciphered = 1; // the input's header is enciphered
inline constexpr std::uint8_t KeepCheckByte = 2;    // leave the check byte as given
inline constexpr std::uint8_t KeepTag = 4;          // leave the tag as given

// Seals the packet whose sync word is at p (size bytes available) with the
// nonce of segmentId; leaves its header enciphered.
inline void SealPacket(StreamCryptoT& crypto, std::uint8_t* p, std::size_t size, std::uint8_t flags,
                       std::uint32_t segmentId) {
    constexpr std::size_t lead = HVK::SyncSize + HVK::HeaderSize;
    if (size < lead) {
        return;
    }
    std::uint8_t* head = p + HVK::SyncSize;
    if (flags & HeaderEnciphered) {
        crypto.DecipherHeader(head);
    }
    if (!(flags & KeepCheckByte)) {
        head[15] = HeaderChecksum(head, 15);
    }
    HVKHeaderT h = HVKHeaderT::Parse(head);
    const std::size_t total = HVK::SyncSize + static_cast<std::size_t>(h.Length);
    if (!(flags & KeepTag) && h.Length >= HVK::HeaderSize + HVK::ClosingRecordSize &&
        total <= size) {
        h.SegmentId = segmentId;
        std::uint8_t nonce[8];
        PacketNonce(h, nonce);
        crypto.Mac().Tag(p + lead, total - lead - HVK::TagSize, nonce, p + total - HVK::TagSize);
    }
    crypto.EncipherHeader(head);
}

} // namespace fuzzseal
