/*
 * Simulates the device end of a USB link with two sampled input channels, a microphone stream and
 * an output stream. The link drives it through the On... handlers, ControlTransfer, BulkIn and
 * BulkOut: vendor requests change the state, the frame number decides how many samples are due,
 * and finished blocks wait in queues until bulk reads drain them. Test code shapes signals,
 * calibration and faults through setters and checks the outcome through observers. All of this
 * state sits behind lock_: getters, setters and bus handlers take the mutex, while methods ending
 * in Locked expect it to be held already and must not call the locking ones, because std::mutex is
 * not recursive.
 */
#include "UsbFrontEndModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr std::uint8_t kDirIn = 0x80;
constexpr std::uint8_t kTypeMask = 0x60;
constexpr std::uint8_t kTypeStandard = 0x00;
constexpr std::uint8_t kTypeVendor = 0x40;

// Writes little-endian, as USB descriptors and the records below need it: 0x0200 becomes 00 02.
// The vector must already reach at + 2 bytes, since nothing is grown here.
void Put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint16_t x) {
    v[at] = static_cast<std::uint8_t>(x);
    v[at + 1] = static_cast<std::uint8_t>(x >> 8);
}

void Put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(x >> (8 * i));
}

// Copies the bit pattern through memcpy, which avoids the aliasing rules a pointer cast would
// break, and stores it in the same byte order as the integers.
void PutFloat(std::vector<std::uint8_t>& v, std::size_t at, float f) {
    std::uint32_t x;
    std::memcpy(&x, &f, 4);
    Put32(v, at, x);
}

// Works on a raw pointer so the sample loop can fill a block that has already been resized,
// without a growth check per word.
void Store32(std::uint8_t* p, std::uint32_t x) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(x >> (8 * i));
}

void Append32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    std::uint8_t b[4];
    Store32(b, x);
    v.insert(v.end(), b, b + 4);
}

std::vector<std::uint8_t> Le32(std::uint32_t x) {
    std::vector<std::uint8_t> v(4);
    Put32(v, 0, x);
    return v;
}

// The terminating zero is part of the reply, so an empty text still gives one byte.
std::vector<std::uint8_t> TextReply(const std::string& text) {
    std::vector<std::uint8_t> v(text.begin(), text.end());
    v.push_back(0);
    return v;
}

// Samples taken in `frames` 1-ms frames at `rate` Hz, every step-th of them
// delivered. Whole rates are computed exactly in integers.
std::uint64_t SamplesIn(std::uint32_t frames, double rate, unsigned step) {
    // A zero step would divide by zero below; both cases count as no samples.
    if (rate <= 0.0 || step == 0)
        return 0;
    // The cast makes the product 64 bits wide. With 10 frames at 96000 Hz and step 3 this is
    // 960000 / 3000 = 320; a partial sample is cut off, so a sample counts only once it is
    // complete.
    if (rate == std::floor(rate) && rate < 1e12)
        return frames * static_cast<std::uint64_t>(rate) / (1000u * step);
    return static_cast<std::uint64_t>(std::floor(frames * rate / (1000.0 * step)));
}

// Gives the signal at sample n as a pure function of n, so samples can be computed in any order
// and again later with the same result. The phase is in radians, while the frequency arrives as
// cycles per sample.
double Sine(const UsbFrontEndModelT::SineT& s, double cyclesPerSample, std::uint64_t n) {
    // Reduce the phase in cycles first so long streams keep their precision.
    const double cycles = cyclesPerSample * static_cast<double>(n);
    // Only the fraction of a cycle matters to the sine: 1000.25 cycles leave 0.25, a quarter turn.
    const double frac = cycles - std::floor(cycles);
    return s.amplitude * std::sin(2.0 * std::numbers::pi * frac + s.phase) + s.dc;
}

// Limits a value to the signed 24-bit range, -8388608 to 8388607. The two end values themselves do
// not count as clipped. The clipped pointer must be valid here; Convert is the one that accepts
// null.
std::int64_t Clip24(double v, bool* clipped) {
    const double lo = -8388608.0, hi = 8388607.0;
    *clipped = v < lo || v > hi;
    return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

// Indexed by the gain, 0 to 3, so callers mask the gain to two bits first.
constexpr double kPowersOfTen[4] = {1.0, 10.0, 100.0, 1000.0};

// What turns an input value into the raw sample at one gain: its zero
// offset, the multiplier times the scale, and 10 to the power of the gain.
struct ConversionT {
    double offset;
    double multiplier;
    double power;
};

// Computes offset + x * power / multiplier, rounds it and clips it to 24 bits. With offset 10,
// power 10 and multiplier 0.5, an input of 2 gives 10 + 2 * 10 / 0.5 = 50.
std::int32_t Convert(double x, const ConversionT& k, bool* clipped) {
    double v = k.offset;
    // A zero multiplier or scale would divide by zero; the sample is then just the offset.
    if (k.multiplier != 0.0)
        v += x * k.power / k.multiplier;
    bool over;
    const std::int64_t raw = Clip24(std::round(v), &over);
    if (clipped)
        *clipped = over;
    return static_cast<std::int32_t>(raw);
}

} // namespace

UsbFrontEndModelT::UsbFrontEndModelT(std::uint16_t productId, std::uint16_t bcdDevice)
    : productId_(productId), release_(bcdDevice) {
    // The default rate depends on the product, and SetProductId repeats the same rule, so the two
    // must change together.
    rate_ = (productId == 5 || productId == 7) ? 8000.0 : 96000.0;
    fwInfo_ = "Firmware model of product " + std::to_string(productId);
}

UsbFrontEndModelT::~UsbFrontEndModelT() = default;

// ---- identity and descriptors ----

void UsbFrontEndModelT::SetProductId(std::uint16_t id) {
    std::lock_guard<std::mutex> g(lock_);
    productId_ = id;
    // Choosing a product also resets the sample rate, so a test that wants its own rate must call
    // SetSampleRate after this.
    rate_ = (id == 5 || id == 7) ? 8000.0 : 96000.0;
}
void UsbFrontEndModelT::SetDeviceRelease(std::uint16_t bcd) {
    std::lock_guard<std::mutex> g(lock_);
    release_ = bcd;
}
void UsbFrontEndModelT::SetVendorId(std::uint16_t id) {
    std::lock_guard<std::mutex> g(lock_);
    vendorId_ = id;
}
void UsbFrontEndModelT::SetHighSpeed(bool high) {
    std::lock_guard<std::mutex> g(lock_);
    highSpeed_ = high;
}
void UsbFrontEndModelT::SetFirmware(std::uint8_t major, std::uint8_t minor, std::uint32_t build,
                                    std::uint8_t extra) {
    std::lock_guard<std::mutex> g(lock_);
    fwMajor_ = major;
    fwMinor_ = minor;
    fwBuild_ = build;
    fwExtra_ = extra;
}
void UsbFrontEndModelT::SetFirmwareTexts(const std::string& date, const std::string& info) {
    std::lock_guard<std::mutex> g(lock_);
    fwDate_ = date;
    fwInfo_ = info;
}
void UsbFrontEndModelT::SetSerialText(const std::string& serial) {
    std::lock_guard<std::mutex> g(lock_);
    serialText_ = serial;
}
std::uint16_t UsbFrontEndModelT::ProductId() const {
    std::lock_guard<std::mutex> g(lock_);
    return productId_;
}
std::uint16_t UsbFrontEndModelT::DeviceRelease() const {
    std::lock_guard<std::mutex> g(lock_);
    return release_;
}
std::uint16_t UsbFrontEndModelT::VendorId() const {
    std::lock_guard<std::mutex> g(lock_);
    return vendorId_;
}
bool UsbFrontEndModelT::HighSpeed() const {
    std::lock_guard<std::mutex> g(lock_);
    return highSpeed_;
}
bool UsbFrontEndModelT::FirmwareAtLeast(unsigned major, unsigned minor, unsigned build) const {
    std::lock_guard<std::mutex> g(lock_);
    return FirmwareAtLeastLocked(major, minor, build);
}
// Compares major, then minor, then build, and a later part counts only when the earlier ones are
// equal. Firmware 2.1.5 therefore passes a check for 2.0.328, because minor 1 beats 0 before the
// builds are looked at. The extra version byte takes no part.
bool UsbFrontEndModelT::FirmwareAtLeastLocked(unsigned major, unsigned minor,
                                              unsigned build) const {
    if (fwMajor_ != major)
        return fwMajor_ > major;
    if (fwMinor_ != minor)
        return fwMinor_ > minor;
    return fwBuild_ >= build;
}

std::vector<std::uint8_t> UsbFrontEndModelT::DeviceDescriptor() const {
    std::lock_guard<std::mutex> g(lock_);
    return DeviceDescriptorLocked();
}

// Builds the standard 18-byte USB device descriptor. The vector starts as zeros, so the class,
// subclass and protocol bytes at 4 to 6 stay zero.
std::vector<std::uint8_t> UsbFrontEndModelT::DeviceDescriptorLocked() const {
    std::vector<std::uint8_t> d(18, 0);
    d[0] = 18;
    d[1] = 1;
    Put16(d, 2, 0x0200);
    d[7] = 64;
    Put16(d, 8, vendorId_);
    Put16(d, 10, productId_);
    Put16(d, 12, release_);
    // The string indexes 1, 2 and 3 must match the cases that StringDescriptorLocked answers.
    d[14] = 1;
    d[15] = 2;
    d[16] = 3;
    d[17] = 1;
    return d;
}

std::vector<std::uint8_t> UsbFrontEndModelT::ConfigurationDescriptor() const {
    std::lock_guard<std::mutex> g(lock_);
    return ConfigurationDescriptorLocked();
}

// Describes one configuration with one interface. Setting 0 has no endpoints, setting 1 has the
// full set, and products 5 and 7 offer the same set again as setting 3. PipeActiveLocked applies
// the same rule when data is moved, so a new alternate setting must be added in both places.
std::vector<std::uint8_t> UsbFrontEndModelT::ConfigurationDescriptorLocked() const {
    // Bulk endpoints use 512-byte packets at high speed and 64 bytes at full speed. The value goes
    // out low byte first, so 512 becomes 00 02.
    const std::uint16_t packet = highSpeed_ ? 512 : 64;
    // The total length in bytes 2 and 3 is left at zero until the size is known. 0x80 marks a
    // bus-powered device, and 250 counts in units of 2 mA, which is 500 mA.
    std::vector<std::uint8_t> d = {9, 2, 0, 0, 1, 1, 0, 0x80, 250};
    auto addInterface = [&](std::uint8_t alternate, int endpoints) {
        const std::uint8_t i[9] = {9,    4, 0, alternate, static_cast<std::uint8_t>(endpoints),
                                   0xFF, 0, 0, 0};
        d.insert(d.end(), i, i + 9);
        for (int p = 0; p < endpoints; ++p) {
            const std::uint8_t e[7] = {7,
                                       5,
                                       EndpointOfPipe(p),
                                       2,
                                       static_cast<std::uint8_t>(packet),
                                       static_cast<std::uint8_t>(packet >> 8),
                                       0};
            d.insert(d.end(), e, e + 7);
        }
    };
    addInterface(0, 0);
    addInterface(1, kPipeCount);
    if (productId_ == 5 || productId_ == 7)
        addInterface(3, kPipeCount);
    // Patched last because the total covers the interface and endpoint descriptors as well. With
    // six pipes, setting 1 takes 9 + 6 * 7 = 51 bytes, so the total is 9 + 9 + 51 = 69, or 120
    // with setting 3.
    Put16(d, 2, static_cast<std::uint16_t>(d.size()));
    return d;
}

std::vector<std::uint8_t> UsbFrontEndModelT::StringDescriptor(std::uint8_t index,
                                                              std::uint16_t language) const {
    std::lock_guard<std::mutex> g(lock_);
    return StringDescriptorLocked(index, language);
}

std::vector<std::uint8_t> UsbFrontEndModelT::StringDescriptorLocked(std::uint8_t index,
                                                                    std::uint16_t language) const {
    // Index 0 is the language table and is answered whatever the language; it lists only 0x0409,
    // US English, which is the one language accepted below.
    if (index == 0)
        return {4, 3, 0x09, 0x04};
    if (language != 0x0409)
        return {};
    std::string text;
    if (index == 1)
        text = "Pexaro";
    else if (index == 2)
        text = (productId_ == 5)   ? "Zondar K6"
               : (productId_ == 6) ? "Zondar P3"
               : (productId_ == 7) ? "Zondar W8"
                                   : "Zondar Q7";
    else if (index == 3)
        text = serialText_;
    else
        return {};
    // The length counts the two header bytes and two bytes per character, so a text of 9
    // characters gives 20. As the field is one byte, it has room for 126 characters.
    std::vector<std::uint8_t> d = {static_cast<std::uint8_t>(2 + 2 * text.size()), 3};
    // Strings on the bus are UTF-16LE. Adding a zero high byte is a correct conversion for plain
    // ASCII text.
    for (char c : text) {
        d.push_back(static_cast<std::uint8_t>(c));
        d.push_back(0);
    }
    return d;
}

std::uint8_t UsbFrontEndModelT::Configuration() const {
    std::lock_guard<std::mutex> g(lock_);
    return configuration_;
}

bool UsbFrontEndModelT::Suspended() const {
    std::lock_guard<std::mutex> g(lock_);
    return suspended_;
}

std::uint8_t UsbFrontEndModelT::AlternateSetting() const {
    std::lock_guard<std::mutex> g(lock_);
    return alternate_;
}

// Maps a pipe number to its endpoint address, where bit 7 set means towards the host. An unknown
// pipe gives 0, the address of the control endpoint.
std::uint8_t UsbFrontEndModelT::EndpointOfPipe(int pipe) {
    static constexpr std::uint8_t kEndpoints[kPipeCount] = {0x81, 0x02, 0x83, 0x84, 0x05, 0x86};
    return (pipe >= 0 && pipe < kPipeCount) ? kEndpoints[pipe] : 0;
}

// Reverses EndpointOfPipe by searching its table, so only that table needs editing when an
// endpoint changes. Returns -1 for an address without a pipe, and callers must test for that
// before using it as an index.
int UsbFrontEndModelT::PipeOfEndpoint(std::uint8_t endpoint) {
    for (int p = 0; p < kPipeCount; ++p)
        if (EndpointOfPipe(p) == endpoint)
            return p;
    return -1;
}

// Data can move only in configuration 1 with an alternate setting that has endpoints. The pipe
// must come from PipeOfEndpoint, which keeps it below kPipeCount; here only the -1 case is turned
// away.
bool UsbFrontEndModelT::PipeActiveLocked(int pipe) const {
    return pipe >= 0 && configuration_ == 1 &&
           (alternate_ == 1 || (alternate_ == 3 && (productId_ == 5 || productId_ == 7)));
}

// ---- configuration block ----

void UsbFrontEndModelT::SetIdentity(const IdentityT& identity) {
    std::lock_guard<std::mutex> g(lock_);
    identity_ = identity;
}
UsbFrontEndModelT::IdentityT UsbFrontEndModelT::Identity() const {
    std::lock_guard<std::mutex> g(lock_);
    return identity_;
}
void UsbFrontEndModelT::SetCalibration(int ch, const ChannelCalibrationT& calibration) {
    std::lock_guard<std::mutex> g(lock_);
    // Channel setters ignore a number other than 0 or 1. The getters differ: they read channel 0
    // for anything that is not 1.
    if (ch == 0 || ch == 1)
        channels_[ch].calibration = calibration;
}
UsbFrontEndModelT::ChannelCalibrationT UsbFrontEndModelT::Calibration(int ch) const {
    std::lock_guard<std::mutex> g(lock_);
    return channels_[ch == 1 ? 1 : 0].calibration;
}
std::vector<std::uint8_t> UsbFrontEndModelT::ConfigBlock() const {
    std::lock_guard<std::mutex> g(lock_);
    return ConfigBlockLocked();
}
// A non-empty override replaces the whole block byte for byte, without sealing it, so a test can
// supply a damaged one. Setting an empty override brings back the block built from the identity
// and calibrations.
std::vector<std::uint8_t> UsbFrontEndModelT::ConfigBlockLocked() const {
    if (!blockOverride_.empty())
        return blockOverride_;
    return BuildConfigBlock(identity_, channels_[0].calibration, channels_[1].calibration);
}
void UsbFrontEndModelT::SetConfigBlockOverride(std::vector<std::uint8_t> block) {
    std::lock_guard<std::mutex> g(lock_);
    blockOverride_ = std::move(block);
}
// Changes only the length announced in the control reply; the bytes queued on the bulk pipe stay
// as they are, so the two can be made to disagree.
void UsbFrontEndModelT::SetConfigBlockLengthOverride(std::optional<std::uint32_t> length) {
    std::lock_guard<std::mutex> g(lock_);
    blockLengthOverride_ = length;
}

// Runs the reflected CRC-32 one bit at a time and returns the running value without the final
// inversion. That lets RecordCrc pass the result back in and continue over a second range.
std::uint32_t UsbFrontEndModelT::Crc32(const std::uint8_t* data, std::size_t length,
                                       std::uint32_t crc) {
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

// Covers a record except bytes 4 to 7, where the checksum itself is stored. For 32 bytes that
// means 0 to 3 and then 8 to 31; a record of 8 bytes or fewer is covered by its first four bytes
// alone.
std::uint32_t UsbFrontEndModelT::RecordCrc(const std::uint8_t* record, std::size_t length) {
    std::uint32_t crc = Crc32(record, std::min<std::size_t>(length, 4));
    if (length > 8)
        crc = Crc32(record + 8, length - 8, crc);
    return crc ^ 0xFFFFFFFFu;
}

// Finishes a record in place: pads it with zeros to at least 8 bytes and a multiple of 4, then
// fills in length and checksum. The type in bytes 0 and 1 must be set beforehand, because its top
// bit decides whether a checksum is written.
void UsbFrontEndModelT::SealRecord(std::vector<std::uint8_t>& record) {
    if (record.size() < 8)
        record.resize(8, 0);
    while (record.size() % 4 != 0)
        record.push_back(0);
    // The length has to be in place before the checksum, which covers bytes 0 to 3. It is a 16-bit
    // field and includes the header and padding.
    Put16(record, 2, static_cast<std::uint16_t>(record.size()));
    const std::uint16_t type = static_cast<std::uint16_t>(record[0] | (record[1] << 8));
    if (type & 0x8000)
        Put32(record, 4, RecordCrc(record.data(), record.size()));
}

// Builds an outer record whose body is a row of inner records: two for the device, then a
// calibration and a date record for each channel. The sizes are 8 + 32 + 32 + 2 * (84 + 32) = 304
// bytes in all.
std::vector<std::uint8_t> UsbFrontEndModelT::BuildConfigBlock(const IdentityT& identity,
                                                              const ChannelCalibrationT& ch0,
                                                              const ChannelCalibrationT& ch1) {
    std::vector<std::vector<std::uint8_t>> records;
    std::vector<std::uint8_t> r(32, 0);
    Put16(r, 0, 0x800A);
    Put32(r, 8, identity.version);
    Put32(r, 12, identity.serialNumber);
    r[16] = identity.year;
    r[20] = identity.company;
    records.push_back(r);

    // The vector is reused. push_back stored a copy, and assign clears every byte, so nothing of
    // the previous record leaks into the next.
    r.assign(32, 0);
    Put16(r, 0, 0x800B);
    records.push_back(r);

    const ChannelCalibrationT* cal[2] = {&ch0, &ch1};
    for (std::uint8_t ch = 0; ch < 2; ++ch) {
        // A 20-byte head is followed by four entries of 16 bytes, one per gain, which gives 84
        // bytes.
        r.assign(20 + 16 * 4, 0);
        Put16(r, 0, 0x800D);
        r[9] = ch;
        Put16(r, 10, 4);
        r[14] = 0x08;
        for (int gIdx = 0; gIdx < 4; ++gIdx) {
            // Entry 2 starts at 20 + 32 = 52, with its offset at 56 and its multiplier at 60; the
            // last four bytes of an entry stay zero.
            const std::size_t e = 20 + 16 * gIdx;
            r[e] = static_cast<std::uint8_t>(gIdx);
            PutFloat(r, e + 4, cal[ch]->gains[gIdx].offset);
            PutFloat(r, e + 8, cal[ch]->gains[gIdx].multiplier);
        }
        records.push_back(r);

        r.assign(32, 0);
        Put16(r, 0, 0x800E);
        std::uint64_t bits;
        // The date's eight bytes are taken as a bit pattern, not converted to an integer, and
        // stored with the low word first. The field must therefore stay eight bytes wide.
        std::memcpy(&bits, &cal[ch]->date, 8);
        Put32(r, 8, static_cast<std::uint32_t>(bits));
        Put32(r, 12, static_cast<std::uint32_t>(bits >> 32));
        r[17] = ch;
        records.push_back(r);
    }

    std::vector<std::uint8_t> block(8, 0);
    Put16(block, 0, 0x8000);
    for (auto& rec : records) {
        // The inner records are sealed before they are appended, since the outer length and
        // checksum cover their finished bytes.
        SealRecord(rec);
        block.insert(block.end(), rec.begin(), rec.end());
    }
    SealRecord(block);
    return block;
}

// ---- signal and stream parameters ----

void UsbFrontEndModelT::SetSignal(int ch, const SineT& sine) {
    std::lock_guard<std::mutex> g(lock_);
    if (ch == 0 || ch == 1)
        channels_[ch].signal = sine;
}
void UsbFrontEndModelT::SetMicSignal(const SineT& sine) {
    std::lock_guard<std::mutex> g(lock_);
    micSignal_ = sine;
}
void UsbFrontEndModelT::SetSampleRate(double rate) {
    std::lock_guard<std::mutex> g(lock_);
    // The rate is a divisor when cycles per sample are worked out, so zero and negative values are
    // ignored and the old rate stays.
    if (rate > 0.0)
        rate_ = rate;
}
double UsbFrontEndModelT::SampleRate() const {
    std::lock_guard<std::mutex> g(lock_);
    return rate_;
}
void UsbFrontEndModelT::SetCounterStep(std::uint8_t step) {
    std::lock_guard<std::mutex> g(lock_);
    // The step divides the sample count and also advances the miniframe counter, so 0 is turned
    // into 1.
    counterStep_ = step == 0 ? 1 : step;
}
void UsbFrontEndModelT::SetScale(float scale) {
    std::lock_guard<std::mutex> g(lock_);
    scale_ = scale;
}
void UsbFrontEndModelT::SetStreamInfo(std::uint32_t word) {
    std::lock_guard<std::mutex> g(lock_);
    streamInfo_ = word;
}
void UsbFrontEndModelT::SetInitialCounter(std::uint16_t counter) {
    std::lock_guard<std::mutex> g(lock_);
    initialCounter_ = counter;
}
void UsbFrontEndModelT::SetSyncState(unsigned state) {
    std::lock_guard<std::mutex> g(lock_);
    // Two bits, because the state fills bits 1 and 2 of the four-bit status in the miniframe
    // header.
    syncState_ = state & 3;
}
void UsbFrontEndModelT::SetExtraStatusBit(bool on) {
    std::lock_guard<std::mutex> g(lock_);
    extraStatus_ = on;
}
void UsbFrontEndModelT::SetSensorValue(int ch, unsigned v) {
    std::lock_guard<std::mutex> g(lock_);
    // Ten bits are kept, the same width that the miniframe header carries.
    if (ch == 0 || ch == 1)
        channels_[ch].sensor = v & 0x3FF;
}
void UsbFrontEndModelT::SetDigitalInput(int ch, std::function<bool(std::uint64_t)> source) {
    std::lock_guard<std::mutex> g(lock_);
    // The function is called with the sample index while lock_ is held, so it must not call back
    // into this object. The same goes for the function given to SetAuxValue.
    if (ch == 0 || ch == 1)
        channels_[ch].digital = std::move(source);
}
void UsbFrontEndModelT::SetAuxValue(int ch, std::function<unsigned(std::uint64_t)> source) {
    std::lock_guard<std::mutex> g(lock_);
    if (ch == 0 || ch == 1)
        channels_[ch].aux = std::move(source);
}
void UsbFrontEndModelT::SetTedsMemory(int ch, std::vector<std::uint8_t> memory) {
    std::lock_guard<std::mutex> g(lock_);
    if (ch == 0 || ch == 1)
        channels_[ch].tedsMemory = std::move(memory);
}
void UsbFrontEndModelT::SetTedsBusyPolls(unsigned polls) {
    std::lock_guard<std::mutex> g(lock_);
    // Takes effect at the next start request, which copies it into the countdown; a readout that
    // is already running keeps its old count.
    tedsBusyPolls_ = polls;
}

// Gives the value the stream should carry for sample n at this gain, before it is shifted into a
// word. Tests can compare received data with it, provided that the signal, rate, step and
// calibration are unchanged since then.
std::int32_t UsbFrontEndModelT::RawSample(int ch, std::uint64_t n, unsigned gain) const {
    std::lock_guard<std::mutex> g(lock_);
    return RawSampleLocked(ch, n, gain, nullptr);
}

// From release 0x0500 on, the multiplier at gain 3 counts a hundredfold. Convert divides by it, so
// the same input then gives a signal one hundredth as large above the offset.
double UsbFrontEndModelT::MultiplierLocked(const ChannelT& c, unsigned gain) const {
    double m = c.calibration.gains[gain & 3].multiplier;
    if (gain == 3 && release_ >= 0x0500)
        m *= 100.0;
    return m;
}

// Follows the same formula as GenerateMiniframeLocked, which spreads it over a table for speed; a
// change to one needs the same change in the other.
std::int32_t UsbFrontEndModelT::RawSampleLocked(int ch, std::uint64_t n, unsigned gain,
                                                bool* clipped) const {
    const ChannelT& c = channels_[ch == 1 ? 1 : 0];
    gain &= 3;
    // n counts delivered samples, and each one spans counterStep_ samples taken. A 1000 Hz signal
    // at 8000 Hz with step 2 moves 1000 * 2 / 8000 = 0.25 cycles per delivered sample.
    const double x = Sine(c.signal, c.signal.frequency * counterStep_ / rate_, n);
    return Convert(
        x,
        {c.calibration.gains[gain].offset, MultiplierLocked(c, gain) * scale_, kPowersOfTen[gain]},
        clipped);
}

// ---- knobs ----

void UsbFrontEndModelT::FailRequest(std::uint8_t request, int value, int times) {
    std::lock_guard<std::mutex> g(lock_);
    faultRules_.push_back({request, value, times});
}
void UsbFrontEndModelT::LimitReply(std::uint8_t request, int value, std::uint16_t maxBytes) {
    std::lock_guard<std::mutex> g(lock_);
    limitRules_.push_back({request, value, maxBytes});
}
// Removes the request rules, halts, miniframe faults and planned unplugging. Overflow flags stay
// set, and a device that has already been unplugged stays so until it is attached again.
void UsbFrontEndModelT::ClearFaults() {
    std::lock_guard<std::mutex> g(lock_);
    faultRules_.clear();
    limitRules_.clear();
    halted_.fill(false);
    for (ChannelT& c : channels_) {
        c.stream.faults.clear();
        c.stream.unplugAfter = UINT64_MAX;
    }
}
void UsbFrontEndModelT::StallPipe(int pipe) {
    std::lock_guard<std::mutex> g(lock_);
    if (pipe >= 0 && pipe < kPipeCount)
        halted_[pipe] = true;
}
void UsbFrontEndModelT::DropMiniframe(int ch, std::uint64_t k) {
    std::lock_guard<std::mutex> g(lock_);
    // k counts miniframes from the start of sampling. Indexing creates the entry when it is
    // missing, so several faults can be combined on one miniframe. Starting a new run does not
    // clear them, and they strike again at the same k.
    if (ch == 0 || ch == 1)
        channels_[ch].stream.faults[k].drop = true;
}
void UsbFrontEndModelT::CorruptMiniframe(int ch, std::uint64_t k) {
    std::lock_guard<std::mutex> g(lock_);
    if (ch == 0 || ch == 1)
        channels_[ch].stream.faults[k].corrupt = true;
}
void UsbFrontEndModelT::CounterJump(int ch, std::uint64_t k, std::uint16_t extra) {
    std::lock_guard<std::mutex> g(lock_);
    if (ch == 0 || ch == 1)
        channels_[ch].stream.faults[k].jump = extra;
}
void UsbFrontEndModelT::StopBitAt(int ch, std::uint64_t k) {
    std::lock_guard<std::mutex> g(lock_);
    if (ch == 0 || ch == 1)
        channels_[ch].stream.faults[k].stop = true;
}
void UsbFrontEndModelT::UnplugAfterBlocks(int ch, std::uint64_t blocks) {
    std::lock_guard<std::mutex> g(lock_);
    // Counted in blocks the host has fully read. With 0, the first active read on the channel's
    // pipe already triggers it.
    if (ch == 0 || ch == 1)
        channels_[ch].stream.unplugAfter = blocks;
}
void UsbFrontEndModelT::ForceOverflow(int which) {
    std::lock_guard<std::mutex> g(lock_);
    // The three flags are those for the sample, microphone and third overflow query; reading one
    // through request 0xDF clears it.
    if (which >= 0 && which < 3)
        overflow_[which] = true;
}
void UsbFrontEndModelT::SetClockRegisters(const std::array<std::uint8_t, 8>& image) {
    std::lock_guard<std::mutex> g(lock_);
    clock_ = image;
}
std::array<std::uint8_t, 8> UsbFrontEndModelT::ClockRegisters() const {
    std::lock_guard<std::mutex> g(lock_);
    return clock_;
}
void UsbFrontEndModelT::SetClockWait(std::int16_t wait, unsigned emptyReplies,
                                     std::optional<std::int16_t> error) {
    // The wait value and error are returned to the host as given. The number of empty replies is
    // loaded afresh each time the host reads the wait value.
    std::lock_guard<std::mutex> g(lock_);
    clockWait_ = wait;
    clockEmptyReplies_ = emptyReplies;
    clockError_ = error;
}
void UsbFrontEndModelT::SetTriggerSyncInput(std::uint8_t v) {
    std::lock_guard<std::mutex> g(lock_);
    triggerSyncIn_ = v;
}
void UsbFrontEndModelT::SetPowerFail(std::uint8_t v) {
    std::lock_guard<std::mutex> g(lock_);
    powerFail_ = v;
}
void UsbFrontEndModelT::SetSdPageLengthReply(std::optional<std::uint32_t> length) {
    std::lock_guard<std::mutex> g(lock_);
    sdLengthReply_ = length;
}

// ---- observers ----

std::vector<UsbFrontEndModelT::RequestRecordT> UsbFrontEndModelT::Requests() const {
    std::lock_guard<std::mutex> g(lock_);
    return log_;
}
std::vector<UsbFrontEndModelT::RequestRecordT> UsbFrontEndModelT::Requests(std::uint8_t request,
                                                                           int value) const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<RequestRecordT> out;
    // Only vendor requests are compared, so a standard request that shares the number is not
    // picked up. A negative value accepts any wValue.
    for (const RequestRecordT& r : log_)
        if ((r.setup.bmRequestType & kTypeMask) == kTypeVendor && r.setup.bRequest == request &&
            (value < 0 || r.setup.wValue == value))
            out.push_back(r);
    return out;
}
void UsbFrontEndModelT::ClearLog() {
    std::lock_guard<std::mutex> g(lock_);
    log_.clear();
}
bool UsbFrontEndModelT::Sampling() const {
    std::lock_guard<std::mutex> g(lock_);
    return sampling_;
}
bool UsbFrontEndModelT::MicSampling() const {
    std::lock_guard<std::mutex> g(lock_);
    return micSampling_;
}
bool UsbFrontEndModelT::OutputSampling() const {
    std::lock_guard<std::mutex> g(lock_);
    return outputSampling_;
}
unsigned UsbFrontEndModelT::Gain(int ch) const {
    std::lock_guard<std::mutex> g(lock_);
    return channels_[ch == 1 ? 1 : 0].gain;
}
unsigned UsbFrontEndModelT::HighPass(int ch) const {
    std::lock_guard<std::mutex> g(lock_);
    return channels_[ch == 1 ? 1 : 0].highPass;
}
bool UsbFrontEndModelT::Teds(int ch) const {
    std::lock_guard<std::mutex> g(lock_);
    return channels_[ch == 1 ? 1 : 0].teds;
}
bool UsbFrontEndModelT::Iepe(int ch) const {
    std::lock_guard<std::mutex> g(lock_);
    return channels_[ch == 1 ? 1 : 0].iepe;
}
bool UsbFrontEndModelT::TestFlag(unsigned flag) const {
    std::lock_guard<std::mutex> g(lock_);
    // Searched with find because indexing a map would insert a missing flag, which a const method
    // cannot do.
    auto it = testFlags_.find(flag);
    return it != testFlags_.end() && it->second;
}
std::uint8_t UsbFrontEndModelT::Led(int led) const {
    std::lock_guard<std::mutex> g(lock_);
    return (led >= 0 && led < 3) ? leds_[led] : 0;
}
std::uint8_t UsbFrontEndModelT::Port(std::uint16_t port) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = ports_.find(port);
    return it == ports_.end() ? 0 : it->second;
}
std::uint8_t UsbFrontEndModelT::TriggerSyncOutput() const {
    std::lock_guard<std::mutex> g(lock_);
    return triggerSyncOut_;
}
std::array<std::uint32_t, 4> UsbFrontEndModelT::StartTag(int stream) const {
    std::lock_guard<std::mutex> g(lock_);
    return TagLocked(stream);
}
// Each word combines a fixed top byte, 16 bits of the session, the stream number and its own
// position. Session 3 on stream 1 gives 0x5A000310 to 0x5A000313. Stream 2 is the microphone and
// has its own session count.
std::array<std::uint32_t, 4> UsbFrontEndModelT::TagLocked(int stream) const {
    // Fixed from one sampling-off to the next, different per stream and per
    // session, never 0xFFFFFFFF.
    const std::uint64_t session = stream == 2 ? micSession_ : samplingSession_;
    std::array<std::uint32_t, 4> tag{};
    for (std::uint32_t j = 0; j < 4; ++j)
        tag[j] = 0x5A000000u | (static_cast<std::uint32_t>(session & 0xFFFF) << 8) |
                 (static_cast<std::uint32_t>(stream & 0xF) << 4) | j;
    return tag;
}
std::uint64_t UsbFrontEndModelT::Overloads(int ch) const {
    std::lock_guard<std::mutex> g(lock_);
    return channels_[ch == 1 ? 1 : 0].stream.overloads;
}
std::uint64_t UsbFrontEndModelT::BlocksSent(int ch) const {
    std::lock_guard<std::mutex> g(lock_);
    return channels_[ch == 1 ? 1 : 0].stream.blocksSent;
}
std::uint64_t UsbFrontEndModelT::BlocksDropped(int ch) const {
    std::lock_guard<std::mutex> g(lock_);
    return channels_[ch == 1 ? 1 : 0].stream.blocksDropped;
}
std::vector<std::uint8_t> UsbFrontEndModelT::SdPage(std::uint32_t page) const {
    std::lock_guard<std::mutex> g(lock_);
    auto it = sdPages_.find(page);
    return it == sdPages_.end() ? std::vector<std::uint8_t>{} : it->second;
}
void UsbFrontEndModelT::SetSdPage(std::uint32_t page, std::vector<std::uint8_t> data) {
    std::lock_guard<std::mutex> g(lock_);
    sdPages_[page] = std::move(data);
}
std::vector<std::uint8_t> UsbFrontEndModelT::OutStreamData() const {
    std::lock_guard<std::mutex> g(lock_);
    return outStream_;
}
bool UsbFrontEndModelT::Unplugged() const {
    std::lock_guard<std::mutex> g(lock_);
    return unplugged_;
}

// ---- streams ----

std::uint64_t UsbFrontEndModelT::SamplesDueLocked() const {
    if (!sampling_)
        return 0;
    // Worked out anew from the start frame instead of adding up per frame, so rounding errors do
    // not build up. It uses the current rate and step, so changing either during a run also
    // rescales the time already past; set them before sampling starts.
    return SamplesIn(frame_ - samplingStartFrame_, rate_, counterStep_);
}

std::uint64_t UsbFrontEndModelT::NextSampleLocked() const {
    return SamplesDueLocked();
}

// Finds the gain in force at sample n. The last matching entry wins, not the one with the latest
// start: after a drop to gain 1 from sample 125 and then a raise to gain 3 from sample 100, sample
// 130 has gain 3.
unsigned UsbFrontEndModelT::GainAtLocked(const ChannelT& c, std::uint64_t n) const {
    // In request order, as the host applies its queued switches.
    unsigned gain = c.stream.schedule.empty() ? c.gain : c.stream.schedule.front().gain;
    for (const GainStepT& s : c.stream.schedule)
        if (s.fromSample <= n)
            gain = s.gain;
    return gain;
}

// Begins a run for both channels from sample 0 with empty queues and counters. Callers check
// sampling_ first, as a second call would restart a run in progress. Planned faults and the unplug
// limit are kept.
void UsbFrontEndModelT::StartSamplingLocked() {
    sampling_ = true;
    samplingStartFrame_ = frame_;
    // Test flag 7 asks for a leading start block. count is checked first so that a flag never set
    // is not added to the map.
    const bool startBlock = testFlags_.count(7) && testFlags_[7];
    for (ChannelT& c : channels_) {
        SampleStreamT& s = c.stream;
        s.miniframes = 0;
        s.counter = initialCounter_;
        s.startBlockPending = startBlock;
        s.building.clear();
        s.blocks.clear();
        s.frontOffset = 0;
        // The schedule starts with the present gain at sample 0, so a sample before the first
        // switch also finds an entry.
        s.schedule = {{0, c.gain}};
        s.blocksSent = 0;
        s.blocksDropped = 0;
        s.overloads = 0;
    }
}

void UsbFrontEndModelT::StopSamplingLocked() {
    // Returning early keeps the session number from moving when sampling is already off; the start
    // tags change exactly once per run.
    if (!sampling_)
        return;
    sampling_ = false;
    ++samplingSession_;
    for (ChannelT& c : channels_)
        c.stream.building.clear();
}

void UsbFrontEndModelT::ResetStreamsLocked() {
    // Stopping comes first, so that the session number moves on if a run was active; then the
    // finished blocks go too, which a plain stop leaves in place.
    StopSamplingLocked();
    for (ChannelT& c : channels_) {
        c.stream.blocks.clear();
        c.stream.frontOffset = 0;
    }
    if (micSampling_) {
        micSampling_ = false;
        // Counted only when the microphone was running, by the same rule as in StopSamplingLocked.
        ++micSession_;
    }
    micBlocks_.clear();
    micFrontOffset_ = 0;
    outputSampling_ = false;
}

// Brings the streams up to the present frame and may be called as often as wanted, as it produces
// only what is missing. Frames, control requests and bulk reads all call it, so a late call makes
// up several miniframes at once.
void UsbFrontEndModelT::CatchUpLocked() {
    if (unplugged_)
        return;
    if (sampling_) {
        // At 96000 Hz and step 1, one frame makes 96 samples due and gives nothing, two frames
        // make 192 and give one miniframe, and four make 384 and give three.
        const std::uint64_t due = SamplesDueLocked();
        for (int ch = 0; ch < 2; ++ch)
            while ((channels_[ch].stream.miniframes + 1) * 128 <= due && sampling_)
                GenerateMiniframeLocked(ch);
    }
    if (micSampling_)
        GenerateMicLocked();
}

// Produces the next 128 samples of one channel: converts the signal, hides the header and side
// inputs in the low bits, and adds the result to the block being built. A full block moves to the
// queue that BulkIn reads.
void UsbFrontEndModelT::GenerateMiniframeLocked(int ch) {
    ChannelT& c = channels_[ch];
    SampleStreamT& s = c.stream;
    const std::uint64_t k = s.miniframes++;
    MiniframeFaultT fault;
    // Looked up with find, so that miniframes without a planned fault add no entries to the map.
    if (auto it = s.faults.find(k); it != s.faults.end())
        fault = it->second;
    // The jump is added before the counter is used and stays in it afterwards. Starting at 10 with
    // step 1 and a jump of 5 on miniframe 2, the headers show 10, 11, 17, 18.
    s.counter = static_cast<std::uint16_t>(s.counter + fault.jump);
    const std::uint16_t counter = s.counter;
    s.counter = static_cast<std::uint16_t>(s.counter + counterStep_);
    const std::uint64_t n0 = k * 128;

    // Samples are taken whether or not the miniframe reaches the host. The
    // model runs for every frame of a stream on the bus worker, in the
    // process under test, so the work per sample is kept small: the gain and
    // its conversion are looked up once for the miniframe unless a switch
    // takes effect inside it.
    ConversionT conversion[4];
    for (unsigned g = 0; g < 4; ++g)
        conversion[g] = {c.calibration.gains[g].offset, MultiplierLocked(c, g) * scale_,
                         kPowersOfTen[g]};
    bool switchInside = false;
    for (const GainStepT& step : s.schedule)
        if (step.fromSample > n0 && step.fromSample < n0 + 128)
            switchInside = true;
    const unsigned firstGain = GainAtLocked(c, n0);
    const double cycles = c.signal.frequency * counterStep_ / rate_;
    std::uint32_t words[128];
    for (unsigned w = 0; w < 128; ++w) {
        const std::uint64_t n = n0 + w;
        const unsigned gain = switchInside ? GainAtLocked(c, n) : firstGain;
        bool clipped;
        const std::int32_t raw = Convert(Sine(c.signal, cycles, n), conversion[gain & 3], &clipped);
        if (clipped)
            ++s.overloads;
        // The 24-bit sample moves to bits 8 to 31, leaving the low byte free for the flags and
        // header bits added below.
        words[w] = static_cast<std::uint32_t>(raw) << 8;
    }
    // A dropped miniframe has already used up its index and counter value and counted its
    // overloads, so the host sees a gap in the counter. Its place in the block is taken by the
    // next miniframe.
    if (fault.drop)
        return;

    // The header is 128 bits long, one for each sample word. Its first word holds the sync byte in
    // bits 0 to 7, the channel in 8 to 11, the counter in 12 to 27 and the status in 28 to 31; the
    // last two words stay zero.
    std::array<std::uint32_t, 4> header{};
    // A corrupt miniframe differs in one bit of the sync byte only, while its samples and other
    // fields stay right.
    const std::uint8_t sync = fault.corrupt ? 0xAD : 0xAC;
    const unsigned status = (extraStatus_ ? 1u : 0u) | (syncState_ << 1) | (fault.stop ? 8u : 0u);
    header[0] = sync | (static_cast<std::uint32_t>(ch) << 8) |
                (static_cast<std::uint32_t>(counter) << 12) | (status << 28);
    header[1] = c.sensor & 0x3FF;
    const bool hasDigital = static_cast<bool>(c.digital);
    const bool hasAux = static_cast<bool>(c.aux);
    for (unsigned w = 0; w < 128; ++w) {
        const std::uint64_t n = n0 + w;
        std::uint32_t word = words[w];
        // Sample w carries header bit w in its bit 6: sample 40 carries bit 8 of the second header
        // word.
        if ((header[w / 32] >> (w % 32)) & 1)
            word |= 1u << 6;
        if (hasDigital && c.digital(n))
            word |= ch == 0 ? (1u << 5) : (1u << 7);
        if (hasAux) {
            // A ten-bit value spans two words, so both halves are read at the even index. 0x155
            // goes out as 0x15 in the even word and 0x0A in the odd one.
            const unsigned aux = c.aux(n0 + (w & ~1u)) & 0x3FF;
            word |= (w % 2 == 0) ? (aux & 0x1F) : ((aux >> 5) & 0x1F);
        }
        words[w] = word;
    }

    // Moving a finished block into the queue gives its memory away, so space for the next one is
    // reserved once instead of growing step by step.
    if (s.building.capacity() < kBlockBytes)
        s.building.reserve(kBlockBytes);
    // The start block goes ahead of the first miniframe that is really sent: 4 tag words and 124
    // filler words, 128 in all, the same number as a miniframe. If the first miniframe is dropped,
    // it waits for the next.
    if (s.building.empty() && s.startBlockPending) {
        s.startBlockPending = false;
        const std::array<std::uint32_t, 4> tag = TagLocked(ch);
        for (std::uint32_t t : tag)
            Append32(s.building, t);
        for (int i = 0; i < 124; ++i)
            Append32(s.building, 0xFFFFFFFFu);
    }
    const std::size_t at = s.building.size();
    // The copy below writes 128 words of 4 bytes, so kMiniframeBytes must be at least 512.
    s.building.resize(at + kMiniframeBytes);
    for (unsigned w = 0; w < 128; ++w)
        Store32(s.building.data() + at + 4 * w, words[w]);
    if (s.building.size() >= kBlockBytes) {
        // When the device buffer is full the newest block is lost as a whole, and the older ones
        // keep their order. The loss is counted, and the host can learn of it through the overflow
        // flag.
        if (s.blocks.size() >= kDeviceBufferBlocks) {
            ++s.blocksDropped;
            overflow_[0] = true;
        } else {
            s.blocks.push_back(std::move(s.building));
        }
        // Needed on both paths: it discards a lost block, and it brings a vector that was moved
        // from into a known empty state.
        s.building.clear();
    }
}

// Produces microphone blocks of 128 words at a fixed rate, with no counter step, header, gain or
// calibration; the sine's amplitude is therefore in raw sample units.
void UsbFrontEndModelT::GenerateMicLocked() {
    const std::uint64_t due = SamplesIn(frame_ - micStartFrame_, kMicRate, 1);
    if (micStartBlockPending_) {
        micStartBlockPending_ = false;
        std::vector<std::uint8_t> block;
        for (std::uint32_t t : TagLocked(2))
            Append32(block, t);
        for (int i = 0; i < 124; ++i)
            Append32(block, 0xFFFFFFFFu);
        // The start block is a block of its own here, while a sample stream places it inside its
        // first block.
        micBlocks_.push_back(std::move(block));
    }
    const double cycles = micSignal_.frequency / kMicRate;
    while (micWords_ + 128 <= due) {
        std::vector<std::uint8_t> block;
        for (unsigned w = 0; w < 128; ++w) {
            bool clipped;
            const std::int64_t raw =
                Clip24(std::round(Sine(micSignal_, cycles, micWords_ + w)), &clipped);
            Append32(block, static_cast<std::uint32_t>(raw) << 8);
        }
        // The position advances even if the block is lost below, so later blocks still belong to
        // the right moment.
        micWords_ += 128;
        if (micBlocks_.size() >= kDeviceBufferBlocks)
            overflow_[1] = true;
        else
            micBlocks_.push_back(std::move(block));
    }
}

// ---- the device side of the bus ----

void UsbFrontEndModelT::PowerOnLocked() {
    ResetStreamsLocked();
    configuration_ = 0;
    alternate_ = 0;
    halted_.fill(false);
    bulkIn_.clear();
    sdWritePage_.reset();
    unplugged_ = false;
    suspended_ = false;
}

void UsbFrontEndModelT::OnAttach(UsbDeviceLinkT& link) {
    std::lock_guard<std::mutex> g(lock_);
    PowerOnLocked();
    // The link is borrowed, not owned, and must live until OnDetach clears the pointer.
    link_ = &link;
    // Taking over the link's frame number makes a later start count from the present frame and not
    // from an old one.
    frame_ = link.Frame();
}

void UsbFrontEndModelT::OnDetach() {
    std::lock_guard<std::mutex> g(lock_);
    ResetStreamsLocked();
    link_ = nullptr;
}

void UsbFrontEndModelT::OnFrame(std::uint32_t frame) {
    std::lock_guard<std::mutex> g(lock_);
    frame_ = frame;
    CatchUpLocked();
}

void UsbFrontEndModelT::OnSetConfiguration(std::uint8_t value) {
    std::lock_guard<std::mutex> g(lock_);
    // Selecting the current configuration again keeps the streams, but the alternate setting still
    // falls back to 0, so the pipes stay inactive until an interface setting is chosen.
    if (value == 0 || value != configuration_)
        ResetStreamsLocked();
    configuration_ = value;
    alternate_ = 0;
    halted_.fill(false);
}

void UsbFrontEndModelT::OnSetInterface(std::uint8_t interfaceNumber,
                                       std::uint8_t alternateSetting) {
    std::lock_guard<std::mutex> g(lock_);
    if (interfaceNumber != 0)
        return;
    // Without endpoints there is nowhere to send to.
    if (alternateSetting == 0)
        ResetStreamsLocked();
    alternate_ = alternateSetting;
    halted_.fill(false);
}

void UsbFrontEndModelT::OnEndpointReset(std::uint8_t endpoint) {
    std::lock_guard<std::mutex> g(lock_);
    const int pipe = PipeOfEndpoint(endpoint);
    if (pipe >= 0)
        halted_[pipe] = false;
}

// Clears streams, halts and pending bulk data, but leaves configuration_, alternate_ and an
// unplugged state as they are, unlike PowerOnLocked.
void UsbFrontEndModelT::OnPortReset() {
    std::lock_guard<std::mutex> g(lock_);
    ResetStreamsLocked();
    halted_.fill(false);
    bulkIn_.clear();
    sdWritePage_.reset();
}

void UsbFrontEndModelT::OnSuspend(bool suspended) {
    std::lock_guard<std::mutex> g(lock_);
    suspended_ = suspended;
}

// Answers one control request and logs it. Requests that are not vendor requests come back as
// Unhandled, a matching fault rule gives a stall, and the rest goes to VendorLocked. For an
// incoming request, data must have room for wLength bytes.
UsbResultT UsbFrontEndModelT::ControlTransfer(const UsbSetupPacketT& setup, std::uint8_t* data,
                                              std::uint32_t& transferred) {
    UsbDeviceLinkT* kick = nullptr;
    UsbResultT result = UsbResultT::Stall;
    {
        std::lock_guard<std::mutex> g(lock_);
        transferred = 0;
        const bool in = setup.IsIn();
        RequestRecordT record;
        record.setup = setup;
        if (!in && data)
            record.dataOut.assign(data, data + setup.wLength);
        // An unplugged device gives no answer, and the request does not reach the log.
        if (unplugged_)
            return UsbResultT::Nak;
        // Samples due up to now are made before the request acts, so a stop or a gain change
        // affects only what follows.
        CatchUpLocked();

        bool failed = false;
        if (setup.Type() == 2) {
            for (FaultRuleT& f : faultRules_) {
                // The first rule that matches and is not spent decides, and only that one is
                // counted down.
                if (f.times != 0 && f.request == setup.bRequest &&
                    (f.value < 0 || f.value == setup.wValue)) {
                    if (f.times > 0)
                        --f.times;
                    failed = true;
                    break;
                }
            }
        }
        if (setup.Type() != 2) {
            result = UsbResultT::Unhandled;
        } else if (!failed) {
            const std::size_t pipeZero = bulkIn_.size();
            // The same buffer carries the host's data into VendorLocked and the reply out of it;
            // for an incoming request it starts empty.
            std::vector<std::uint8_t> reply = record.dataOut;
            result = VendorLocked(setup, reply);
            if (in && result == UsbResultT::Ack) {
                std::size_t limit = setup.wLength;
                for (const LimitRuleT& l : limitRules_)
                    if (l.request == setup.bRequest && (l.value < 0 || l.value == setup.wValue))
                        limit = std::min<std::size_t>(limit, l.maxBytes);
                // The shortest of wLength, the matching limits and the reply wins: a 12-byte reply
                // asked for with wLength 4 sends 4 bytes.
                transferred = static_cast<std::uint32_t>(std::min(limit, reply.size()));
                if (transferred)
                    std::memcpy(data, reply.data(), transferred);
            } else if (!in && result == UsbResultT::Ack) {
                transferred = setup.wLength;
            }
            // A changed queue length shows that the request placed data for the bulk-in pipe, so
            // the link is to be told.
            if (bulkIn_.size() != pipeZero)
                kick = link_;
        }
        record.replied = in ? transferred : 0;
        record.stalled = result == UsbResultT::Stall;
        log_.push_back(std::move(record));
    }
    // Called after the lock is released: if the link came back into this object from Kick while
    // the lock was held, the thread would block on itself.
    if (kick)
        kick->Kick();
    return result;
}

// Dispatches on bRequest and then on wValue, with wIndex as argument or subselector. Unknown
// combinations stall. On success, data holds the reply of an incoming request and stays unchanged
// for an outgoing one.
UsbResultT UsbFrontEndModelT::VendorLocked(const UsbSetupPacketT& setup,
                                           std::vector<std::uint8_t>& data) {
    const bool in = (setup.bmRequestType & kDirIn) != 0;
    const std::uint16_t value = setup.wValue;
    const std::uint16_t index = setup.wIndex;
    auto ok = [&](std::vector<std::uint8_t> reply) {
        if (in)
            data = std::move(reply);
        return UsbResultT::Ack;
    };
    constexpr auto stall = UsbResultT::Stall;

    switch (setup.bRequest) {
    case 0xD1:
        switch (value) {
        case 0:
            StopSamplingLocked();
            return ok({});
        case 1:
            // A start during a run is acknowledged but changes nothing, so the samples and session
            // go on undisturbed.
            if (!sampling_)
                StartSamplingLocked();
            return ok({});
        case 5: {
            // Index 0 and 1 are the sample channels and 2 is the microphone, the same stream
            // numbers that TagLocked uses.
            if (!in || index > 2)
                return stall;
            std::vector<std::uint8_t> v;
            for (std::uint32_t t : TagLocked(index))
                Append32(v, t);
            return ok(v);
        }
        case 6:
            if (micSampling_) {
                micSampling_ = false;
                ++micSession_;
            }
            return ok({});
        case 7:
            if (!micSampling_) {
                micSampling_ = true;
                micStartFrame_ = frame_;
                micWords_ = 0;
                micBlocks_.clear();
                micFrontOffset_ = 0;
                micStartBlockPending_ = testFlags_.count(7) && testFlags_[7];
            }
            return ok({});
        case 8:
            outputSampling_ = false;
            return ok({});
        case 9:
            outputSampling_ = true;
            return ok({});
        case 0x0B:
            if (!FirmwareAtLeastLocked(2, 0, 328))
                return stall;
            ResetStreamsLocked();
            return ok({});
        case 0x13: {
            if (!in || !FirmwareAtLeastLocked(2, 0, 399))
                return stall;
            std::vector<std::uint8_t> v(12, 0);
            v[0] = counterStep_;
            PutFloat(v, 4, scale_);
            Put32(v, 8, streamInfo_);
            return ok(v);
        }
        default:
            return stall;
        }
    case 0xD5:
        if (value != 8)
            return stall;
        // Reading takes the whole index as the flag number, and a flag never set reads as 0.
        // Writing uses bit 15 as the new state: 0x8007 sets flag 7 and 0x0007 clears it.
        if (in)
            return ok({static_cast<std::uint8_t>(testFlags_[index] ? 1 : 0)});
        testFlags_[index & 0x7FFF] = (index & 0x8000) != 0;
        return ok({});
    case 0xDF: {
        if (!in)
            return stall;
        switch (value) {
        case 1: {
            // Seven bytes: the build number in the first four, low byte first, then major, minor
            // and the extra byte.
            std::vector<std::uint8_t> v(7, 0);
            Put32(v, 0, fwBuild_);
            v[4] = fwMajor_;
            v[5] = fwMinor_;
            v[6] = fwExtra_;
            return ok(v);
        }
        case 2:
        case 0x0D:
        case 0x0F: {
            const int which = value == 2 ? 0 : value == 0x0D ? 1 : 2;
            const std::uint8_t flag = overflow_[which] ? 1 : 0;
            // Reading clears the flag, so the next query reports only an overflow that happened
            // since.
            overflow_[which] = false;
            return ok({flag});
        }
        case 3:
            return ok(TextReply(fwDate_));
        case 4:
            return ok(TextReply(fwInfo_));
        case 8: {
            const std::uint16_t frame = static_cast<std::uint16_t>(frame_);
            return ok({static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(frame >> 8)});
        }
        case 0x12:
            if (index != 7 || !FirmwareAtLeastLocked(2, 0, 329))
                return stall;
            return ok(Le32(highSpeed_ ? 1 : 0));
        case 0x13:
            return ok({static_cast<std::uint8_t>(syncState_)});
        default:
            return stall;
        }
    }
    case 0xE0:
        switch (value) {
        case 0x01:
        case 0x11:
        case 0x12:
            if (in)
                return stall;
            leds_[value == 0x11 ? 0 : value == 0x12 ? 1 : 2] = static_cast<std::uint8_t>(index);
            return ok({});
        case 2:
            if (!in) {
                if (index != 0)
                    return stall;
                tedsStarted_ = true;
                tedsPollsLeft_ = tedsBusyPolls_;
                // The channel is fixed at the start: channel 0 if its teds switch is on, otherwise
                // channel 1, otherwise -1 for none. Later switch changes do not affect this
                // readout.
                tedsChannel_ = channels_[0].teds ? 0 : channels_[1].teds ? 1 : -1;
                return ok({});
            }
            if (index == 0) {
                std::uint8_t status = 0;
                // Each poll uses up one busy answer. With two busy polls the host reads 1, 1 and
                // then 2 if the channel has memory to deliver, or 0 if it has none.
                if (tedsStarted_ && tedsPollsLeft_ > 0) {
                    --tedsPollsLeft_;
                    status = 1;
                } else if (tedsStarted_ && tedsChannel_ >= 0 &&
                           !channels_[tedsChannel_].tedsMemory.empty()) {
                    status = 2;
                }
                // The reply width follows the request: four bytes if the host asked for at least
                // four, otherwise a single byte.
                return ok(setup.wLength >= 4 ? Le32(status) : std::vector<std::uint8_t>{status});
            }
            if (index == 3) {
                if (tedsChannel_ < 0)
                    return ok({});
                return ok(channels_[tedsChannel_].tedsMemory);
            }
            return stall;
        case 3:
            if (!in) {
                if (index != 3 || data.size() != 8)
                    return stall;
                std::copy(data.begin(), data.end(), clock_.begin());
                return ok({});
            }
            if (index == 0)
                return ok({clock_.begin(), clock_.end()});
            if (index == 1) {
                // Reading the wait value restarts the countdown of empty replies that index 2
                // gives before its result.
                clockEmptyLeft_ = clockEmptyReplies_;
                return ok({static_cast<std::uint8_t>(clockWait_),
                           static_cast<std::uint8_t>(static_cast<std::uint16_t>(clockWait_) >> 8)});
            }
            if (index == 2) {
                if (clockEmptyLeft_ > 0) {
                    --clockEmptyLeft_;
                    return ok({});
                }
                // A configured error takes the place of the registers; the host can tell them
                // apart by length, two bytes against eight.
                if (clockError_) {
                    const std::uint16_t e = static_cast<std::uint16_t>(*clockError_);
                    return ok({static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e >> 8)});
                }
                return ok({clock_.begin(), clock_.end()});
            }
            return stall;
        case 4:
            return ChannelPropertyLocked(setup, data);
        case 5:
            if (!in)
                return stall;
            return ok({triggerSyncIn_});
        case 6:
            if (in)
                return ok({triggerSyncOut_});
            triggerSyncOut_ = static_cast<std::uint8_t>(index);
            return ok({});
        case 7:
            if (!in)
                return stall;
            return ok({powerFail_});
        case 0x17: {
            if (!in)
                return stall;
            auto packed = [&](const ChannelT& c) {
                // The high-pass setting shrinks to on or off here, while the query for a single
                // property returns its value. Gain 2 with only iepe on gives 0x02 + 0x40 = 0x42.
                return static_cast<std::uint8_t>((c.gain & 3) | (c.highPass ? 0x10 : 0) |
                                                 (c.teds ? 0x20 : 0) | (c.iepe ? 0x40 : 0));
            };
            if (index == 0xFFFF)
                return ok({packed(channels_[0]), packed(channels_[1])});
            const unsigned property = index >> 12;
            const unsigned ch = (index >> 8) & 0xF;
            if (ch > 1 || property > 3)
                return stall;
            const ChannelT& c = channels_[ch];
            const unsigned v = property == 0   ? c.gain
                               : property == 1 ? c.highPass
                               : property == 2 ? (c.teds ? 1 : 0)
                                               : (c.iepe ? 1 : 0);
            return ok({static_cast<std::uint8_t>(v)});
        }
        case 0x18:
            if (!in)
                return index == 0xFF ? ok({}) : stall;
            if (index > 1)
                return stall;
            return ok(Le32(channels_[index].sensor));
        default: // general ports
            // A value not handled above is a port number. A port never written reads as 0, because
            // the map creates it with that value.
            if (in)
                return ok({ports_[value]});
            ports_[value] = static_cast<std::uint8_t>(index);
            return ok({});
        }
    case 0xE1:
        if (value == 9) {
            if (!in) {
                // Selects the page that later bulk-out data is appended to and empties it first,
                // so a write replaces the old contents.
                sdWritePage_ = index;
                sdPages_[index].clear();
                return ok({});
            }
            const std::uint32_t length = sdLengthReply_.value_or(512);
            // count is tested first so that reading a missing page does not create it; the host
            // receives zeros instead.
            std::vector<std::uint8_t> page =
                sdPages_.count(index) ? sdPages_[index] : std::vector<std::uint8_t>{};
            page.resize(length, 0);
            // Appended, so several page requests can be queued before the host reads. Each page is
            // cut or padded to the announced length, 512 bytes by default.
            bulkIn_.insert(bulkIn_.end(), page.begin(), page.end());
            return ok(sdLengthReply_ ? Le32(length) : std::vector<std::uint8_t>{});
        }
        if (value == 0x0B) {
            if (!in)
                return stall;
            const std::vector<std::uint8_t> block = ConfigBlockLocked();
            // Replaces whatever was still waiting on the bulk-in pipe, so the block starts with
            // the next byte read.
            bulkIn_.assign(block.begin(), block.end());
            return ok(
                Le32(blockLengthOverride_.value_or(static_cast<std::uint32_t>(block.size()))));
        }
        return stall;
    default:
        return stall;
    }
}

// Sets one property of one channel. The index holds the property in its top four bits, the channel
// in the next four and the value in the low byte: 0x1101 sets property 1 of channel 1 to 1. A bad
// channel, property or gain stalls before anything changes.
UsbResultT UsbFrontEndModelT::ChannelPropertyLocked(const UsbSetupPacketT& setup,
                                                    std::vector<std::uint8_t>& data) {
    const bool in = (setup.bmRequestType & kDirIn) != 0;
    const unsigned property = setup.wIndex >> 12;
    const unsigned ch = (setup.wIndex >> 8) & 0xF;
    const unsigned v = setup.wIndex & 0xFF;
    if (ch > 1 || property > 3 || (property == 0 && v > 3))
        return UsbResultT::Stall;
    ChannelT& c = channels_[ch];
    const std::uint64_t next = NextSampleLocked();
    switch (property) {
    case 0:
        if (sampling_) {
            const unsigned last =
                c.stream.schedule.empty() ? c.gain : c.stream.schedule.back().gain;
            // During a run the switch is entered in the schedule so that it takes effect at a
            // given sample. A lower gain starts 25 samples later, an equal or higher one at once:
            // at sample 100, going from 2 to 1 starts at 125.
            c.stream.schedule.push_back({v < last ? next + 25 : next, v});
        }
        // Changes at once, even if the stream switches later; queries read this value and the next
        // run starts with it.
        c.gain = v;
        break;
    case 1:
        c.highPass = v;
        break;
    case 2:
        c.teds = v != 0;
        break;
    default:
        c.iepe = v != 0;
        break;
    }
    if (in) {
        // Reports the position on the scale of the header counter, which stands for 128 samples
        // per count. Initial counter 2, sample 100 and step 1 give 2 * 128 + 100 = 356. The mask
        // keeps 23 bits, 16 of the counter and 7 within a count, so both wrap together. The delay
        // of a lower gain is not included.
        const std::uint32_t position =
            static_cast<std::uint32_t>(initialCounter_ * 128u + next * counterStep_) & 0x7FFFFF;
        data = Le32(position);
    }
    return UsbResultT::Ack;
}

// Fills the host's buffer from the queue that belongs to the endpoint. Nak means that nothing is
// ready yet, Stall that the pipe is wrong, inactive or halted. A read of length 0 is acknowledged.
UsbResultT UsbFrontEndModelT::BulkIn(std::uint8_t endpoint, std::uint8_t* data,
                                     std::uint32_t length, std::uint32_t& transferred) {
    UsbDeviceLinkT* disconnect = nullptr;
    UsbResultT result = UsbResultT::Nak;
    transferred = 0;
    {
        std::lock_guard<std::mutex> g(lock_);
        if (unplugged_)
            return UsbResultT::Nak;
        const int pipe = PipeOfEndpoint(endpoint);
        if (pipe < 0 || !(endpoint & 0x80) || !PipeActiveLocked(pipe) || halted_[pipe])
            return UsbResultT::Stall;
        CatchUpLocked();
        // Copies across block borders and remembers how far the front block was read. With two
        // 512-byte blocks and a 600-byte read, 512 bytes come from the first and 88 from the
        // second, the offset becomes 88 and one block counts as sent.
        auto take = [&](std::deque<std::vector<std::uint8_t>>& blocks, std::size_t& offset,
                        std::uint64_t* sent) {
            while (transferred < length && !blocks.empty()) {
                const std::vector<std::uint8_t>& front = blocks.front();
                const std::size_t n =
                    std::min<std::size_t>(length - transferred, front.size() - offset);
                std::memcpy(data + transferred, front.data() + offset, n);
                transferred += static_cast<std::uint32_t>(n);
                offset += n;
                if (offset == front.size()) {
                    blocks.pop_front();
                    offset = 0;
                    if (sent)
                        ++*sent;
                }
            }
        };
        if (pipe == kPipeBulkIn) {
            const std::size_t n = std::min<std::size_t>(length, bulkIn_.size());
            std::copy(bulkIn_.begin(), bulkIn_.begin() + static_cast<std::ptrdiff_t>(n), data);
            bulkIn_.erase(bulkIn_.begin(), bulkIn_.begin() + static_cast<std::ptrdiff_t>(n));
            transferred = static_cast<std::uint32_t>(n);
        } else if (pipe == kPipeSamples0 || pipe == kPipeSamples1) {
            SampleStreamT& s = channels_[pipe - kPipeSamples0].stream;
            take(s.blocks, s.frontOffset, &s.blocksSent);
            // Checked after the copy, so the read that reaches the limit still delivers its data.
            // What remains in the queues is then discarded.
            if (s.blocksSent >= s.unplugAfter) {
                s.unplugAfter = UINT64_MAX; // once
                unplugged_ = true;
                ResetStreamsLocked();
                disconnect = link_;
            }
        } else if (pipe == kPipeMic) {
            take(micBlocks_, micFrontOffset_, nullptr);
        }
        if (transferred > 0 || length == 0)
            result = UsbResultT::Ack;
    }
    // Done outside the lock because OnDetach takes it too, and a disconnect that leads there on
    // the same thread would otherwise block.
    if (disconnect)
        disconnect->Disconnect();
    return result;
}

// Takes all of the data or none: accepted is either the full length or 0.
UsbResultT UsbFrontEndModelT::BulkOut(std::uint8_t endpoint, const std::uint8_t* data,
                                      std::uint32_t length, std::uint32_t& accepted) {
    std::lock_guard<std::mutex> g(lock_);
    accepted = 0;
    if (unplugged_)
        return UsbResultT::Nak;
    const int pipe = PipeOfEndpoint(endpoint);
    if (pipe < 0 || (endpoint & 0x80) || !PipeActiveLocked(pipe) || halted_[pipe])
        return UsbResultT::Stall;
    if (pipe == kPipeBulkOut) {
        // Data goes to the page chosen by the last write request. With no page selected it is
        // accepted and discarded.
        if (sdWritePage_)
            sdPages_[*sdWritePage_].insert(sdPages_[*sdWritePage_].end(), data, data + length);
    } else {
        // Collected whether or not output sampling is on, and kept when the streams are reset, so
        // a test sees the data of several runs one after another.
        outStream_.insert(outStream_.end(), data, data + length);
    }
    accepted = length;
    return UsbResultT::Ack;
}
