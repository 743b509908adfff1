#include "HVKCipher.h"

#include "Logger.h"

#include <cstring>
#include <memory>
#include <string>

namespace {
// The process keys; released at program end with the static storage.
std::unique_ptr<StreamCryptoT>& ProcessCrypto() {
    static std::unique_ptr<StreamCryptoT> crypto;
    return crypto;
}
} // namespace

StreamCryptoT::StreamCryptoT(const StreamKeysT& keys)
    : header_(keys.Header.data()), mac_(keys.Authentication.data()),
      configuration_(keys.Configuration) {}

int BuildStreamKeys(UnicodeString* message) {
    if (ProcessCrypto()) {
        return 0;
    }
    StreamKeysT keys;
    UnicodeString why;
    if (ReadStreamKeyFile(StreamKeyFileName(), keys, why) < 0) {
        MsgToLogger(3, 2, why);
        if (message != nullptr) {
            *message = why;
        }
        return -1;
    }
    BuildStreamKeys(keys);
    return 0;
}

void BuildStreamKeys(const StreamKeysT& keys) {
    ProcessCrypto() = std::make_unique<StreamCryptoT>(keys);
}

bool StreamKeysBuilt() {
    return ProcessCrypto() != nullptr;
}

void FreeStreamKeys() {
    ProcessCrypto().reset();
}

StreamCryptoT* StreamCrypto() {
    return ProcessCrypto().get();
}

bool EncipherHeader(std::uint8_t header[16]) {
    if (!ProcessCrypto()) {
        return false;
    }
    ProcessCrypto()->EncipherHeader(header);
    return true;
}

bool DecipherHeader(std::uint8_t header[16]) {
    if (!ProcessCrypto()) {
        return false;
    }
    ProcessCrypto()->DecipherHeader(header);
    return true;
}

void PacketNonce(const HVKHeaderT& header, std::uint8_t nonce[8]) {
    HVK::PutU32(nonce, header.Type == HVK::ptData ? header.SegmentId : 0);
    HVK::PutU32(nonce + 4, header.Sequence);
}

StreamMacT::StreamMacT() : context_(nullptr) {}

StreamMacT::StreamMacT(UmacT& context) : context_(&context) {}

UmacT* StreamMacT::Context() const {
    if (context_ != nullptr) {
        return context_;
    }
    // Looked up per call: the process keys may be built after this object.
    return StreamCrypto() ? &StreamCrypto()->Mac() : nullptr;
}

void StreamMacT::Reset() {
    if (UmacT* c = Context()) {
        c->Reset();
    }
}

void StreamMacT::Update(const void* data, std::size_t n) {
    UmacT* c = Context();
    if (c != nullptr && n > 0) {
        c->Update(data, n);
    }
}

const std::uint8_t* StreamMacT::Final(const HVKHeaderT& header) {
    Tag.fill(0);
    if (UmacT* c = Context()) {
        std::uint8_t nonce[8];
        PacketNonce(header, nonce);
        c->Final(nonce, Tag.data());
    }
    return Tag.data();
}
