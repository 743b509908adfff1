// Construction, open and the configuration block of the USB front end.
#include "ZDQ7.h"

#include "Q7Models.h"

#include "HVKCryptoBox.h"

#include <cstring>

namespace {
constexpr unsigned char kChannels = 2;
constexpr unsigned char kGains = 4;
// Used for each gain until the device's configuration block supplies its own multiplier, and again
// when reading that block fails.
constexpr float kDefaultMultiplier = 0.0018371992f;
constexpr int kNewRelease = 0x0500; // from this release gain 3 reads 100 times finer
constexpr std::uint32_t kDrainWords = 102400;
// Must hold the longest block ReadDeviceConfig accepts, 8096 bytes.
constexpr std::uint32_t kConfigBufferBytes = 8192;

const float kEqualiserLow[5] = {-0.00218961993f, 0.0144501533f, 0.975478947f, 0.0144501533f,
                                -0.00218961993f};
const float kEqualiserHigh[5] = {0.00143492094f, -0.00946960133f, 1.01606941f, -0.00946960133f,
                                 0.00143492094f};

// Built from single bytes, so it works at odd addresses and does not depend on the host's byte
// order.
std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
float LeFloat(const std::uint8_t* p) {
    std::uint32_t bits = Le32(p);
    float f;
    // Copying the bits avoids the undefined behaviour of reading an integer through a float
    // pointer.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
double LeDouble(const std::uint8_t* p) {
    std::uint64_t bits = Le32(p) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The types that run at 8000 Hz instead of 96000 Hz; they also go without the equaliser and may
// need another USB alternate setting.
bool SlowType(std::uint32_t type) {
    return type == 5 || type == 7;
}
} // namespace

ZDQ7::ZDQ7() : ZDQ7(3) {}

ZDQ7::ZDQ7(std::uint32_t productType) : ZDQ7(productType, 0) {}

ZDQ7::ZDQ7(std::uint32_t productType, std::uint32_t)
    : sampleStreams{ZDUSB_PipeStream(this, 2, 8192, 81920), ZDUSB_PipeStream(this, 3, 8192, 81920)},
      micStream(this, 5, 512, 5120), bulkInStream(this, 0, 8192, 81920), sdOutStream(this, 1, 8192),
      outStream(this, 4, 8192) {
    // Has to be set before Init, which derives the rates and filter corners from it. It keeps the
    // number passed in even when the names below fall back to those of type 3.
    cachedProductID = static_cast<std::int32_t>(productType);
    // Any other number is taken for the Q7 itself.
    const Q7ModelNameT* names = Q7ModelName(productType);
    if (names == nullptr)
        names = Q7ModelName(3);
    shortDescr = names->shortDescr;
    descr = names->descr;
    syncStatus = 0x10;
    Init();
}

ZDQ7::~ZDQ7() {
    CloseDevice();
}

// Sets the defaults that depend on the product type and deviceRelease. DoOpenDevice later
// overwrites part of them with what the device reports.
int ZDQ7::Init() {
    const auto type = static_cast<std::uint32_t>(cachedProductID);
    channelCount = kChannels;
    gainCount = kGains;
    if (SlowType(type)) {
        maxSampleRate = 8000.0;
        aaCutOffFrequency = 3200.0;
        adcSampleRate = 8000.0;
    } else {
        maxSampleRate = 96000.0;
        aaCutOffFrequency = 40000.0;
        adcSampleRate = 96000.0;
    }
    streamFlags = 0x10;
    ZDDevice::Init();
    const bool singleHighPass = type == 6 || type == 7;
    for (unsigned char i = 0; i < kChannels; ++i) {
        FloatChannelT& fc = floatChannels[i];
        Q7RawChannelT& raw = rawChannels[i];
        channels[i] = &fc;
        fc.maxInput = 8000.0f;
        fc.underloadFraction = 0.01f;
        fc.fullScaleDigits = 8388608;
        fc.hpCorners[0][0] = 0.1f;
        fc.hpCorners[0][1] = 1.0f;
        for (int kind = 1; kind < 3; ++kind)
            fc.hpCorners[kind][0] = fc.hpCorners[kind][1] = 0.0f;
        fc.lpCorners[0] = static_cast<float>(aaCutOffFrequency);
        fc.lpCorners[1] = fc.lpCorners[2] = 0.0f;
        fc.hpSettingCount = 2;
        fc.hpSetting = 0;
        // Types 6 and 7 have a single high-pass corner of 1 Hz, so the two-entry default of 0.1
        // and 1 Hz is cut down to one.
        if (singleHighPass) {
            fc.hpSettingCount = 1;
            fc.hpCorners[0][0] = 1.0f;
        }
        raw.iepeOn = false;
        raw.tedsDetection = true;
        raw.sensorLowLimit = 10;
        raw.sensorHighLimit = 660;
        raw.sensorPolls = 20;
        raw.counterStep = 1;
        raw.sensorValue = raw.sensorSince = raw.sensorState = 0;
        // The assign also gives the vector its four entries, so it must come before gain 3 is
        // indexed.
        fc.gainMultipliers.assign(kGains, kDefaultMultiplier);
        if (deviceRelease >= kNewRelease)
            fc.gainMultipliers[3] = kDefaultMultiplier * 100.0f;
        SetTriggerSettings(i, false, false, 2.0, 1.0);
        std::copy(kEqualiserLow, kEqualiserLow + 5, equaliserLow[i].taps);
        std::copy(kEqualiserHigh, kEqualiserHigh + 5, equaliserHigh[i].taps);
        equaliserLow[i].Reset();
        equaliserHigh[i].Reset();
    }
    drainBuffer.assign(kDrainWords, 0);
    tedsReadBusy = false;
    for (Q7RawChannelT& raw : rawChannels)
        raw.pendingConsume = 0;
    // ReadDeviceConfig may still switch this off for certain block versions, but does not switch
    // it on.
    equaliserOn = !SlowType(type) && deviceRelease < kNewRelease;
    return 0;
}

// Opens the driver, selects the USB interface, then loads calibration and channel state. A driver
// that is too old or an interface that cannot be selected fails the open; an unreadable
// configuration block only shows a message and leaves the defaults in force.
int ZDQ7::DoOpenDevice(const AnsiString& devicePath) {
    int r = ZDUSB::DoOpenDevice(devicePath);
    if (r != 0)
        return r;
    name = UnicodeString("ZDQ7 ") + UnicodeString(devicePath);
    if (driverMajor < 2) {
        DoCloseDriver();
        return -124;
    }
    const auto type = static_cast<std::uint32_t>(cachedProductID);
    ResetPipes();
    usbSpeed = GetUSBSpeed();
    // Depends on usbSpeed, so the speed must be known first. Type 5 at speed 2 gets setting 3;
    // type 5 at speed 1, or type 3 at either speed, gets setting 1.
    const unsigned char alternate = SlowType(type) && usbSpeed == 2 ? 3 : 1;
    if (SetUsbInterface(0, alternate) != 0)
        return -121;

    // Cleared so that values from an earlier open do not survive if the block holds no identity
    // record.
    version = 0;
    serialNumber = 0;
    company = 0;
    year = 9;
    // Always from the default, so that a second open does not multiply again.
    if (deviceRelease >= kNewRelease)
        for (FloatChannelT& fc : floatChannels)
            fc.gainMultipliers[3] = kDefaultMultiplier * 100.0f;

    // Remembered because ReadDeviceConfig may clear the flag on an early record and then fail on a
    // later one.
    const bool equaliser = equaliserOn;
    r = ReadDeviceConfig();
    if (r != 0) {
        // A half-applied block is worse than none: back to the defaults.
        version = 0;
        serialNumber = 0;
        company = 0;
        year = 9;
        equaliserOn = equaliser;
        for (unsigned char i = 0; i < kChannels; ++i) {
            FloatChannelT& fc = floatChannels[i];
            fc.gainMultipliers.assign(kGains, kDefaultMultiplier);
            if (deviceRelease >= kNewRelease)
                fc.gainMultipliers[3] = kDefaultMultiplier * 100.0f;
            std::fill(fc.offsets, fc.offsets + kGains, 0.0f);
            fc.calibrationDate = -1.0;
            rawChannels[i].calibrationData.clear();
        }
        ShowMessage(UnicodeString("ReadDeviceConfig failed: ") + IntToStr(r), 3);
    }
    // Without a serial number the open ends here successfully, skipping the stream parameters and
    // the IEPE and TEDS setup. The failure branch above also ends here, because it sets the number
    // to 0.
    if (serialNumber == 0)
        return 0;

    // These values stay in force when the firmware is older than 2.0.399 or the reply fails or is
    // short.
    std::uint32_t step = 1;
    float scale = 1.0f;
    std::uint32_t info = 0;
    if (FW_IsAtLeast(2, 0, 399)) {
        std::uint8_t reply[12] = {};
        DWORD got = 0;
        // Reply layout: byte 0 is the step, bytes 4 to 7 a float scale, bytes 8 to 11 the info
        // word. One reply serves both channels.
        if (InVendorRequest(0xD1, 0x13, 0, reply, sizeof reply, &got) == 0 && got >= 12) {
            // A step of 0 would stop every position from moving.
            step = reply[0] != 0 ? reply[0] : 1;
            scale = LeFloat(reply + 4);
            info = Le32(reply + 8);
        }
    }
    for (unsigned char i = 0; i < kChannels; ++i) {
        rawChannels[i].counterStep = step;
        rawChannels[i].streamInfo = info;
        floatChannels[i].scale = scale;
    }
    for (unsigned char i = 0; i < kChannels; ++i) {
        std::uint8_t icp = 0;
        // A failed query counts as off.
        rawChannels[i].iepeOn = GetChannelICP(i, &icp) == 0 && icp != 0;
    }
    for (unsigned char i = 0; i < kChannels; ++i) {
        SetChannelTEDS(i, 0);
        // The qualified name calls the base version directly, bypassing any override.
        ZDDevice::SetChf_HP_3db_Current(i, 1, false);
    }
    if (usbSpeed == 1 && !SlowType(type))
        ShowMessage("Es wurde eine USB 1.1 Verbindung festgestellt. Damit ist keine Messung "
                    "möglich. Für volle Funktionsfähigkeit muss das Gerät über USB 2.0 (high "
                    "speed) angeschlossen sein!",
                    6);
    return 0;
}

// The pipes and the interface can only be reset while the driver is open, so that comes first. The
// result is that of DoCloseDriver alone.
int ZDQ7::CloseDevice() {
    if (IsDriverOpen()) {
        ResetPipes();
        SetUsbInterface(0, 0);
    }
    return DoCloseDriver();
}

// Returns 0 with no open driver, 1 for full speed, 2 for high speed, or an error code. Firmware
// from 2.0.329 is asked directly; for older firmware the speed is inferred from the endpoint
// packet sizes.
int ZDQ7::GetUSBSpeed() {
    if (!IsDriverOpen())
        return 0;
    if (FW_IsAtLeast(2, 0, 329)) {
        std::uint8_t reply[4] = {};
        DWORD got = 0;
        int r = InVendorRequest(0xDF, 0x12, 7, reply, sizeof reply, &got);
        if (r != 0)
            return r;
        if (got < 4)
            return -121;
        return Le32(reply) == 0 ? 1 : 2;
    }
    // The first read only fetches the total length at offset 2; the second then fetches the whole
    // descriptor set.
    std::uint8_t head[10] = {};
    DWORD got = 0;
    int r = GetConfigurationDescriptor(head, sizeof head, &got);
    if (r != 0)
        return r;
    if (got < 4)
        return -121;
    const std::uint16_t total = Le16(head + 2);
    if (total < 4)
        return -121;
    std::vector<std::uint8_t> config(total);
    r = GetConfigurationDescriptor(config.data(), total, &got);
    if (r != 0)
        return r;
    if (got < total)
        return -121;
    for (std::uint32_t at = 0; at < total;) {
        const std::uint8_t length = config[at];
        // A length of 0 would keep the loop in place for ever, and one running past the end would
        // read outside the buffer.
        if (length < 2 || at + length > total)
            return -121;
        const std::uint8_t* d = config.data() + at;
        if (d[1] == 5 && length >= 7) {
            const std::uint16_t packet = Le16(d + 4);
            // At full speed only isochronous endpoints (type 1) may exceed 64 bytes per packet. A
            // bulk endpoint with 512 therefore proves high speed, while an isochronous one with
            // 512 proves nothing.
            if (packet > 64 && (d[3] & 3) != 1)
                return 2;
        }
        at += length;
    }
    return 1;
}

int ZDQ7::GetTransferMethod() {
    return FW_IsAtLeast(2, 0, 411) ? 2 : 1;
}

// Returns 1 for a matching CRC, 0 when the type's top bit says there is none, -1 for a mismatch
// and -2 for a length too short to hold one. The caller must first make sure that the stated
// length lies within its buffer.
int ZDQ7::check_struct_header_crc(const std::uint8_t* record) {
    const std::uint16_t type = Le16(record);
    if ((type & 0x8000) == 0)
        return 0;
    const std::uint16_t length = Le16(record + 2);
    if (length < 8)
        return -2;
    // The CRC covers the type and length, then everything after the CRC field; bytes 4 to 7 hold
    // the CRC itself and are left out.
    std::uint32_t crc = HVKCryptoBox::CalculateCRC32(record, 4);
    crc = HVKCryptoBox::UpdateCRC32(record + 8, length - 8u, crc);
    return crc == Le32(record + 4) ? 1 : -1;
}

// Enters the outer block: pos moves past its 8-byte header only, and remaining becomes the payload
// size. With 80 bytes read and a stated length of 72, remaining is 64 and the last 8 bytes are
// ignored. On failure both stay unchanged.
int ZDQ7::check_crc_block_header(const std::uint8_t*& pos, std::uint32_t& remaining) {
    if (remaining < 4)
        return -110;
    const std::uint16_t type = Le16(pos);
    const std::uint16_t length = Le16(pos + 2);
    // The length test stands first so that the CRC is not computed past the data at hand.
    if (length > remaining || type != 0x8000 || length < 8 || check_struct_header_crc(pos) < 0)
        return -110;
    remaining = length - 8u;
    pos += 8;
    return 0;
}

// Checks the record at pos and steps over it whole, so the caller must keep the old pos to read
// it. Records without a CRC pass. The minimum length of 4 guarantees progress.
int ZDQ7::check_next_header(const std::uint8_t*& pos, std::uint32_t& remaining) {
    const std::uint16_t length = remaining >= 4 ? Le16(pos + 2) : 0;
    if (length < 4) {
        remaining = 0;
        return -110;
    }
    if (length > remaining || check_struct_header_crc(pos) < 0)
        return -110;
    remaining -= length;
    pos += length;
    return 0;
}

// Pads a record to a multiple of 4 bytes and completes its header. A stated length of 21 becomes
// 24, with bytes 21 to 23 set to zero.
void ZDQ7::finalize_struct_header(std::vector<std::uint8_t>& record) {
    if (record.size() < 4)
        record.resize(4, 0);
    // The header itself is never padded over.
    const std::uint32_t given = std::max<std::uint32_t>(Le16(record.data() + 2), 4u);
    const std::uint32_t length = (given + 3u) & ~3u;
    if (record.size() < length)
        record.resize(length, 0);
    // Clears leftovers when the vector was already longer than the stated length; the padding is
    // part of the CRC.
    std::fill(record.begin() + given, record.begin() + length, 0);
    // Must precede the CRC, which covers the length field.
    PutLe16(record.data() + 2, static_cast<std::uint16_t>(length));
    if ((Le16(record.data()) & 0x8000) != 0 && length >= 8) {
        std::uint32_t crc = HVKCryptoBox::CalculateCRC32(record.data(), 4);
        crc = HVKCryptoBox::UpdateCRC32(record.data() + 8, length - 8, crc);
        PutLe32(record.data() + 4, crc);
    }
}

// Asks for the block length, reads the block over the bulk pipe and applies its records in order.
// Values from records before a bad one are already applied when it returns an error, so the caller
// has to restore the defaults.
int ZDQ7::ReadDeviceConfig() {
    std::uint8_t lengthReply[4] = {};
    DWORD got = 0;
    if (InVendorRequest(0xE1, 0x0B, 0, lengthReply, sizeof lengthReply, &got) != 0 || got < 4)
        return -121;
    const std::uint32_t length = Le32(lengthReply);
    if (length == 0 || length >= 8097)
        return -121;
    std::vector<std::uint8_t> block(kConfigBufferBytes, 0);
    std::uint32_t read = 0;
    if (bulkInStream.ReadBulk(block.data(), length, &read, 1000) != 0)
        return -121;
    // The records below are appended, so without this a second open would store them twice.
    for (Q7RawChannelT& raw : rawChannels)
        raw.calibrationData.clear();

    const std::uint8_t* pos = block.data();
    std::uint32_t remaining = std::min(read, length);
    int r = check_crc_block_header(pos, remaining);
    if (r != 0)
        return r;
    const bool newRelease = deviceRelease >= kNewRelease;
    while (remaining > 0) {
        // Taken before check_next_header moves pos on to the following record.
        const std::uint8_t* rec = pos;
        r = check_next_header(pos, remaining);
        if (r != 0)
            return r;
        const std::uint16_t type = Le16(rec);
        const std::uint16_t recLength = Le16(rec + 2);
        switch (type) {
        case 0x800A:
            if (recLength < 32)
                return -110;
            version = Le32(rec + 8);
            serialNumber = Le32(rec + 12);
            year = static_cast<unsigned char>(rec[16] + 48);
            company = rec[20];
            // Only block versions 2 to 4 leave the equaliser as Init set it.
            if (version < 2 || version > 4)
                equaliserOn = false;
            break;
        case 0x800B:
            if (recLength < 32)
                return -110;
            break;
        case 0x800D: {
            // The entries start at byte 20; this test also keeps the subtraction in the entry
            // count from wrapping below zero.
            if (recLength < 20)
                return -110;
            if (rec[8] != 0 || rec[9] >= kChannels)
                break;
            const unsigned char ch = rec[9];
            // The whole record is kept, even when its flag below says that its entries are not to
            // be applied.
            rawChannels[ch].calibrationData.insert(rawChannels[ch].calibrationData.end(), rec,
                                                   rec + recLength);
            if ((rec[14] & 0x08) == 0)
                break;
            // The count is bounded by what the record really holds.
            const std::uint32_t entries =
                std::min<std::uint32_t>(Le16(rec + 10), (recLength - 20u) / 16u);
            // A record of 84 bytes has room for (84 - 20) / 16 = 4 entries, so a stated count of 6
            // is cut to 4.
            for (std::uint32_t e = 0; e < entries; ++e) {
                const std::uint8_t* entry = rec + 20 + 16 * e;
                const unsigned gain = entry[0] & 0x0F;
                if (gain >= kGains)
                    continue;
                float multiplier = LeFloat(entry + 8);
                // Applies the same factor as the default for gain 3, so stored and default
                // multipliers share one scale. The offset is taken as stored.
                if (gain == 3 && newRelease)
                    multiplier *= 100.0f;
                floatChannels[ch].gainMultipliers[gain] = multiplier;
                floatChannels[ch].offsets[gain] = LeFloat(entry + 4);
            }
            break;
        }
        case 0x800E: {
            if (recLength < 32)
                return -110;
            if (rec[16] != 0 || rec[17] >= kChannels)
                break;
            const unsigned char ch = rec[17];
            rawChannels[ch].calibrationData.insert(rawChannels[ch].calibrationData.end(), rec,
                                                   rec + recLength);
            floatChannels[ch].calibrationDate = LeDouble(rec + 8);
            break;
        }
        // Unknown record types are skipped, though their length and any CRC have been checked.
        default:
            break;
        }
    }
    return 0;
}

// Five-tap filter whose state carries over between calls, so a signal may be split into blocks at
// any sample. From a cleared state, the input 1, 0, 0, 0, 0 yields t0, t1, t2, t3, t4.
void ZDQ7::Q7FirT::Run(const float* in, float* out, std::uint32_t n) {
    float d0 = delay[0], d1 = delay[1], d2 = delay[2], d3 = delay[3];
    const float t0 = taps[0], t1 = taps[1], t2 = taps[2], t3 = taps[3], t4 = taps[4];
    for (std::uint32_t i = 0; i < n; ++i) {
        // Read before out[i] is written, so in and out may be the same buffer.
        const float x = in[i];
        out[i] = t0 * x + t1 * d3 + t2 * d2 + t3 * d1 + t4 * d0;
        // d3 holds the newest past sample and d0 the oldest; shifting in this order keeps each
        // value until it has been passed on.
        d0 = d1;
        d1 = d2;
        d2 = d3;
        d3 = x;
    }
    delay[0] = d0;
    delay[1] = d1;
    delay[2] = d2;
    delay[3] = d3;
}
