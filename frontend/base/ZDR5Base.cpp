/*
 * Drives a USB front end of up to two channels: vendor requests for control, an EEPROM image held
 * in two halves with CRCs and mirrored in memory, and a polling thread that fills one ring per
 * channel. DoOpenDevice prepares the hardware and loads the mirror. StartDAQ sizes the ring and
 * starts stream, converters and, on request, the thread; AcquireData then reads frames,
 * StoreFrames converts them, and GetData drains the rings. Locks are taken in the order
 * acquisitionMutex, syncMutex, ring mutex, pendingGuard; changing that order could deadlock.
 */
#include "ZDR5Base.h"

#include "Clock.h"
#include "DateUtils.h"
#include "HVKCryptoBox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

namespace {

constexpr int kBadArgument = -100;
// Besides a closed driver this code reports an EEPROM page that did not become ready, and an
// acquisition pass that could not finish its channels.
constexpr int kSendClosed = -102;
constexpr int kReadClosed = -103;
constexpr int kBusy = -104;
constexpr int kNotStarted = -110;
constexpr int kNoDestination = -112;
constexpr int kNoAnswer = -200;
constexpr int kDataLost = -201;

// Counts to millivolts: 10000 mV over 32768 counts.
constexpr float kMultiplierUnit = 0.30517578125f;
// Layout of a channel's block: six high-pass floats from byte 0, three low-pass floats from 24,
// then the setting count at 36, the setting at 37, the gain at 38 and the gain change position at
// 40.
constexpr std::uint32_t kCornerBlock = 48;
// 50 ms from the start of one pass to the start of the next, or about 20 passes a second.
constexpr std::int64_t kPassMicroseconds = 50000;

// Vendor requests of the family.
constexpr std::uint8_t kReqGain = 208;
// The request value selects the action: 0 stops the converters, 1 starts them at once, 2 starts
// them at the USB frame given as index.
constexpr std::uint8_t kReqADC = 209;
constexpr std::uint8_t kReqSampleRate = 210;
constexpr std::uint8_t kReqI2C = 211;
constexpr std::uint8_t kReqTestMode = 213;
constexpr std::uint8_t kReqEEProm = 162;
constexpr std::uint8_t kReqRAM = 163;
constexpr std::uint8_t kReqSetEEType = 164;
constexpr std::uint8_t kReqGetEEType = 165;
// One request for several items, chosen by its value: 2 buffer full, 5 last I2C acknowledge, 6
// burst mode, 7 sync mode, 8 frame number, 9 converter type.
constexpr std::uint8_t kReqStatus = 223;

// Byte i with its bit order reversed: the converters send their bits the other way round.
constexpr std::array<std::uint8_t, 256> MakeBitReversal() {
    std::array<std::uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        // Bit b of i moves to bit 7 - b: 0x01 becomes 0x80, and 0x06 becomes 0x60.
        unsigned r = 0;
        for (int b = 0; b < 8; ++b)
            if (i & (1u << b))
                r |= 0x80u >> b;
        t[i] = static_cast<std::uint8_t>(r);
    }
    return t;
}
constexpr std::array<std::uint8_t, 256> kBitReversal = MakeBitReversal();

// An abandoned mutex belongs to the waiter too and has to be released like a signalled one; a
// time-out gives no ownership.
bool Acquired(DWORD w) {
    return w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
}

// Assembles the value from the low byte up, so the EEPROM layout does not depend on the byte order
// of the host.
std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Copies instead of casting the pointer, because image fields may lie at addresses that are not
// aligned for T.
template <class T> T Get(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Holds a mutex that was acquired; releases it once.
class Held {
public:
    // Does not wait by itself: the caller must already have acquired the mutex, usually by a wait
    // with a time-out tested through Acquired.
    explicit Held(HANDLE m) : m_(m) {}
    ~Held() { Release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // Clearing the handle makes a later call, the destructor's included, do nothing. A second
    // ReleaseMutex could otherwise give up a level of ownership that an outer caller still counts
    // on.
    void Release() {
        if (m_)
            ReleaseMutex(m_);
        m_ = nullptr;
    }

private:
    HANDLE m_;
};

} // namespace

// ------------------------------------------------------------ ZDDeviceDAQ ----

ZDDeviceDAQ::ZDDeviceDAQ() : TThread(true) {}

ZDDeviceDAQ::~ZDDeviceDAQ() {
    // Wakes a thread that sleeps in Pause, so the wait that follows does not last for the rest of
    // the pause.
    Terminate();
    TerminateAndWait();
}

int ZDDeviceDAQ::SetDevice(ZDDevice* d) {
    if (!d)
        return kBadArgument;
    // Execute reads the device without a lock, so it has to be fixed before the thread starts.
    if (Started())
        return kBusy;
    device = d;
    return 0;
}

void ZDDeviceDAQ::Terminate() {
    // The flag is set first, then pauseMutex is taken and dropped, then the wake-up is sent.
    // Without that brief lock, a thread that had just found the flag unset but was not yet waiting
    // would miss the notification and sleep out its pause.
    TThread::Terminate();
    { std::lock_guard<std::mutex> lock(pauseMutex); }
    pauseWake.notify_all();
}

void ZDDeviceDAQ::Pause(std::int64_t microseconds) {
    if (dynamic_cast<RealClockT*>(&GetClock())) {
        // With the real clock the pause can be cut short; the predicate returns at once when
        // termination was asked for earlier, and it ignores spurious wake-ups.
        std::unique_lock<std::mutex> lock(pauseMutex);
        pauseWake.wait_for(lock, std::chrono::microseconds(microseconds),
                           [this] { return Terminated(); });
    } else {
        // A test clock: time passes only by asking for it.
        GetClock().SleepMicroseconds(microseconds);
    }
}

// Spaces passes by their start times: a pass that took 20 ms is followed by a pause of 30 ms, one
// that took 60 ms by none. The first pass also comes 50 ms after the thread starts.
void ZDDeviceDAQ::Execute() {
    if (!device)
        return;
    SetPriority(tpHigher);
    std::int64_t t0 = GetClock().MonotonicMicroseconds();
    while (!Terminated()) {
        std::int64_t passed = GetClock().MonotonicMicroseconds() - t0;
        if (passed < kPassMicroseconds)
            Pause(kPassMicroseconds - passed);
        // Termination may have come during the pause, and the device must not be asked for another
        // pass then.
        if (Terminated())
            break;
        t0 = GetClock().MonotonicMicroseconds();
        // The result is not used here; samples lost while storing reach the reader through the
        // channel's overrun flag.
        device->AcquireData();
    }
}

// --------------------------------------------------------------- life ----

ZDR5Base::ZDR5Base() {
    ShowMessage("ZDR5Base: New created.", 1);
}

ZDR5Base::~ZDR5Base() {
    // The thread calls AcquireData on this object, so it has to be gone before the rings and the
    // stream are destroyed.
    EndAcquisitionThread();
    ShowMessage("ZDR5Base: Destroyed.", 1);
}

// channelCount and eepromLength must be set beforehand: the first limits the entries made in the
// table, the second sizes the mirror.
int ZDR5Base::Init() {
    ZDDevice::Init();
    for (unsigned char ch = 0; ch < channelCount && ch < 2; ++ch)
        channels[ch] = &channelRecords[ch];
    for (ChannelT& c : channelRecords) {
        c.maxInput = 10000.0f;
        c.fullScaleDigits = 32768;
        c.underloadFraction = 0.01f;
        // This is the multiplier of a stored factor of 1, used until the EEPROM supplies a
        // calibration.
        std::fill(c.gainMultipliers.begin(), c.gainMultipliers.end(), kMultiplierUnit);
    }
    mirror.assign(eepromLength, 0);
    std::fill(std::begin(header), std::end(header), 0);
    return 0;
}

// Returns at once when there is no thread, and clears the pointer after the delete, so repeated
// calls do no harm.
void ZDR5Base::EndAcquisitionThread() {
    if (!acquisitionThread)
        return;
    acquisitionThread->Terminate();
    acquisitionThread->WaitFor();
    delete acquisitionThread;
    acquisitionThread = nullptr;
}

bool ZDR5Base::ChannelOk(unsigned char ch) const {
    // Two records exist whatever channelCount says, so both limits apply wherever a record is
    // indexed.
    return ch < channelCount && ch < 2;
}

ZDR5Base::ChannelT* ZDR5Base::R5Channel(unsigned char ch) {
    return ChannelOk(ch) ? &channelRecords[ch] : nullptr;
}

// The order matters: requests are refused until the driver is open, the converters are stopped
// before anything is configured, and the EEPROM type is announced before the first read of its
// contents. The failing steps here have their own codes, from -121 to -131, which tell the caller
// how far opening got.
int ZDR5Base::DoOpenDevice(const AnsiString& path) {
    int r = ZDUSB::DoOpenDevice(path);
    if (r != 0)
        return r;
    name = UnicodeString("ZDR5 ") + UnicodeString(path);
    if (SetUsbInterface(0, 1) != 0)
        return -121;
    if (StopADC() != 0)
        return -122;
    // Port expanders that answer at 64 sit 48 further up.
    if (WriteI2C(64, nullptr, 0) != 0)
        portAddressOffset = 48;
    if (SetEETypeAddr() != 0)
        return -124;
    if (InitEEPromMirror() != 0)
        return -130;
    if (SetADC(GetADCType()) != 0)
        return -131;
    SetADSyncMode(1);
    return 0;
}

// ---------------------------------------------------------- requests ----

int ZDR5Base::Out(std::uint8_t request, std::uint16_t value, std::uint16_t index,
                  const std::uint8_t* data, std::uint32_t n) {
    if (!IsDriverOpen())
        return kSendClosed;
    return OutVendorRequest(request, value, index, data, n, nullptr);
}

int ZDR5Base::In(std::uint8_t request, std::uint16_t value, std::uint16_t index, std::uint8_t* data,
                 std::uint32_t n) {
    if (!IsDriverOpen())
        return kReadClosed;
    return InVendorRequest(request, value, index, data, n, nullptr);
}

int ZDR5Base::StopADC() {
    return Out(kReqADC, 0, 0);
}

int ZDR5Base::StartADC() {
    return Out(kReqADC, 1, 0);
}

int ZDR5Base::StartADCSynchronized(std::uint16_t frame) {
    // USB frame numbers have 11 bits, so 2047 is the highest one the converters can wait for.
    if (frame >= 2048)
        return kBadArgument;
    return Out(kReqADC, 2, frame);
}

int ZDR5Base::SetSampleRate(double rate) {
    if (!(rate > 0.0) || !std::isfinite(rate))
        return kBadArgument;
    // The rate is sent as a negative 16-bit divisor of 2000000: 2000 Hz gives -1000, which goes
    // out as 0xFC18. Truncation means that the real rate can lie above the requested one.
    auto v = static_cast<std::int64_t>(std::trunc(-2000000.0 / rate));
    return Out(kReqSampleRate, static_cast<std::uint16_t>(v), 0);
}

int ZDR5Base::GetSampleRate(double& rate) {
    std::uint8_t b[2] = {};
    int r = In(kReqSampleRate, 0, 0, b, 2);
    if (r != 0)
        return r;
    // Read back as a signed number, -1000 yields 2000 Hz again. A request for 3000 Hz was
    // truncated to -666 and comes back as about 3003 Hz. Zero is refused because it would be the
    // divisor.
    auto v = static_cast<std::int16_t>(b[0] | b[1] << 8);
    if (v == 0)
        return kBadArgument;
    rate = -2000000.0 / v;
    return 0;
}

// Here 0 means that no chip acknowledged. When both requests succeed the acknowledge byte is
// returned, so nonzero is the good outcome; otherwise it is the code of the request that failed.
int ZDR5Base::WriteI2C(std::uint16_t address, const std::uint8_t* data, std::uint32_t n) {
    // Null data sends the bare address, which is how callers probe whether a chip answers.
    int r = Out(kReqI2C, address, 0, data, data ? n : 0);
    if (r != 0)
        return r;
    std::uint8_t ack = 0;
    r = LastI2CAck(ack);
    return r != 0 ? r : ack;
}

int ZDR5Base::ReadI2C(std::uint16_t address, std::uint8_t* buffer, std::uint32_t n) {
    return In(kReqI2C, address, 0, buffer, n);
}

int ZDR5Base::SetTestMode(std::uint8_t mode) {
    return Out(kReqTestMode, mode, 0);
}

int ZDR5Base::GetTestMode(std::uint8_t& mode) {
    return In(kReqTestMode, 0, 0, &mode, 1);
}

int ZDR5Base::ReadEEPromBlock(std::uint32_t address, std::uint8_t* buffer, std::uint32_t n) {
    // At most 256 bytes go into one request. The sum is formed in 64 bits, because in 32 bits an
    // address near the top plus n could wrap to a small number and pass the test.
    if (n > 256 || static_cast<std::uint64_t>(address) + n > eepromLength || (n && !buffer))
        return kBadArgument;
    if (n == 0)
        return 0;
    return In(kReqEEProm, static_cast<std::uint16_t>(address), 0, buffer, n);
}

int ZDR5Base::WriteEEPromBlock(std::uint32_t address, const std::uint8_t* data, std::uint32_t n) {
    if (n > 256 || static_cast<std::uint64_t>(address) + n > eepromLength || (n && !data))
        return kBadArgument;
    if (n == 0)
        return 0;
    return Out(kReqEEProm, static_cast<std::uint16_t>(address), 0, data, n);
}

int ZDR5Base::WriteRAM(std::uint16_t address, const std::uint8_t* data, std::uint32_t n) {
    return Out(kReqRAM, address, 0, data, data ? n : 0);
}

int ZDR5Base::ReadRAM(std::uint16_t address, std::uint8_t* buffer, std::uint32_t n) {
    return In(kReqRAM, address, 0, buffer, buffer ? n : 0);
}

int ZDR5Base::SetEETypeAddr() {
    // The field holds the I2C address shifted left by one bit, while the request wants the plain
    // 7-bit address: 160 is sent as 80. GetEETypeAddr doubles it again.
    return Out(kReqSetEEType, eepromI2CAddress / 2, eepromAddressMode);
}

int ZDR5Base::GetEETypeAddr() {
    std::uint8_t b[2] = {};
    int r = In(kReqGetEEType, 0, 0, b, 2);
    if (r != 0)
        return r;
    eepromAddressMode = b[0];
    eepromI2CAddress = static_cast<std::uint8_t>(b[1] * 2);
    return 0;
}

int ZDR5Base::GetBufferFull(std::uint8_t& full) {
    return In(kReqStatus, 2, 0, &full, 1);
}

int ZDR5Base::LastI2CAck(std::uint8_t& ack) {
    return In(kReqStatus, 5, 0, &ack, 1);
}

int ZDR5Base::SetADBurstMode(std::uint8_t m) {
    return Out(kReqStatus, 6, m);
}

int ZDR5Base::GetADBurstMode(std::uint8_t& m) {
    return In(kReqStatus, 6, 0, &m, 1);
}

int ZDR5Base::SetADSyncMode(std::uint8_t m) {
    return Out(kReqStatus, 7, m);
}

int ZDR5Base::GetADSyncMode(std::uint8_t& m) {
    return In(kReqStatus, 7, 0, &m, 1);
}

int ZDR5Base::GetFrameNr(std::uint16_t& frame) {
    std::uint8_t b[2] = {};
    int r = In(kReqStatus, 8, 0, b, 2);
    // On failure the caller's frame number is left as it was.
    if (r == 0)
        frame = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return r;
}

int ZDR5Base::SetADC(std::uint8_t a) {
    if (a > 1)
        return kBadArgument;
    return Out(kReqStatus, 9, a);
}

int ZDR5Base::DoSetGain(unsigned char ch, unsigned char gain) {
    if (!ChannelOk(ch))
        return kBadArgument;
    // Keeps the gain request out of a running acquisition pass, waiting 100 ms at most. StopDAQ
    // gets here while it already holds this mutex, which works because Windows mutexes can be
    // taken again by their owner.
    if (!Acquired(WaitForSingleObject(acquisitionMutex, 100)))
        return kBusy;
    Held held(acquisitionMutex);
    return Out(kReqGain, ch, gain);
}

// ------------------------------------------------------ ports and RAM ----

int ZDR5Base::GetPortByte(std::uint16_t port, std::uint8_t& value) {
    // The offset is the 48 found by the probe in DoOpenDevice, so callers name the same port
    // number for both kinds of expander.
    return ReadI2C(static_cast<std::uint16_t>(port + portAddressOffset), &value, 1);
}

int ZDR5Base::SetPortByte(std::uint16_t port, std::uint8_t value) {
    return WriteI2C(static_cast<std::uint16_t>(port + portAddressOffset), &value, 1);
}

int ZDR5Base::GetPortBit(std::uint16_t port, std::uint8_t bit, std::uint8_t& value) {
    if (bit > 7)
        return kBadArgument;
    std::uint8_t b = 0;
    int r = GetPortByte(port, b);
    if (r == 0)
        value = (b >> bit) & 1u;
    return r;
}

int ZDR5Base::SetPortBit(std::uint16_t port, std::uint8_t bit, bool on) {
    if (bit > 7)
        return kBadArgument;
    std::uint8_t b = 0;
    int r = GetPortByte(port, b);
    if (r != 0)
        return r;
    // Read, change one bit, write back: the other seven lines keep their level. Setting bit 3 ors
    // in 0x08. The result is that of WriteI2C, where nonzero means acknowledged.
    b = on ? static_cast<std::uint8_t>(b | (1u << bit))
           : static_cast<std::uint8_t>(b & ~(1u << bit));
    return SetPortByte(port, b);
}

int ZDR5Base::GetRAMByte(std::uint16_t address, std::uint8_t& value) {
    return ReadRAM(address, &value, 1);
}

int ZDR5Base::SetRAMByte(std::uint16_t address, std::uint8_t value) {
    return WriteRAM(address, &value, 1);
}

int ZDR5Base::GetRAMBit(std::uint16_t address, std::uint8_t bit, std::uint8_t& value) {
    if (bit > 7)
        return kBadArgument;
    std::uint8_t b = 0;
    int r = GetRAMByte(address, b);
    if (r == 0)
        value = (b >> bit) & 1u;
    return r;
}

int ZDR5Base::SetRAMBit(std::uint16_t address, std::uint8_t bit, bool on) {
    if (bit > 7)
        return kBadArgument;
    std::uint8_t b = 0;
    int r = GetRAMByte(address, b);
    if (r != 0)
        return r;
    // Works like SetPortBit on a byte of device memory, but the write returns the plain request
    // result, where 0 is success.
    b = on ? static_cast<std::uint8_t>(b | (1u << bit))
           : static_cast<std::uint8_t>(b & ~(1u << bit));
    return SetRAMByte(address, b);
}

int ZDR5Base::SetLED(bool on) {
    // Bit 4 of the byte at 150 is the mask 0x10; the other bits of that byte are kept.
    return SetRAMBit(150, 4, on);
}

// ------------------------------------------------- identity and channels ----

int ZDR5Base::UpdateImage(std::uint32_t address, const void* data, std::uint32_t n) {
    // The last four bytes of a half belong to its CRC, so with a 256-byte EEPROM the data must end
    // at byte 124. Lengths below 8 are refused first, because the unsigned subtraction would wrap
    // for them.
    if (eepromLength < 8 || static_cast<std::uint64_t>(address) + n > eepromLength / 2 - 4)
        return kBadArgument;
    return UpdateMems(address, data, n);
}

int ZDR5Base::SetVersion(std::uint32_t v) {
    version = v;
    // The header mirrors the first bytes of the image: version at 0, serial number at 4, company
    // at 8, year at 9, layout version at 10, converter type in the low two bits of 11. It is
    // changed before the write, so a failed write leaves the new value in memory.
    PutU32(header, v);
    return UpdateImage(0, header, 4);
}

int ZDR5Base::SetSN(std::uint32_t sn) {
    serialNumber = sn;
    PutU32(header + 4, sn);
    return UpdateImage(4, header + 4, 4);
}

int ZDR5Base::SetCompany(unsigned char code) {
    // The range check comes first, so a refused code changes neither header nor EEPROM.
    int r = ZDDevice::SetCompany(code);
    if (r != 0)
        return r;
    header[8] = code;
    return UpdateImage(8, header + 8, 1);
}

int ZDR5Base::SetYear(unsigned char y) {
    year = y;
    header[9] = y;
    return UpdateImage(9, header + 9, 1);
}

int ZDR5Base::SetMemLayoutVersion(std::uint8_t v) {
    header[10] = v;
    return UpdateImage(10, header + 10, 1);
}

int ZDR5Base::SetADCType(std::uint8_t t) {
    if (t > 3)
        return kBadArgument;
    SetADC(t);
    // The type takes just the low two bits and the upper six are kept: 0xF5 with type 2 becomes
    // 0xF6.
    header[11] = static_cast<std::uint8_t>((header[11] & ~3u) | t);
    return UpdateImage(11, header + 11, 1);
}

int ZDR5Base::SetChCalDate(unsigned char ch, double date) {
    ChannelT* c = R5Channel(ch);
    if (!c)
        return kBadArgument;
    c->calibrationDate = date;
    return UpdateImage(calDatesAt + ch * 8u, &date, 8);
}

int ZDR5Base::SetChDCCoupling(unsigned char ch, bool dc) {
    ChannelT* c = R5Channel(ch);
    if (!c)
        return kBadArgument;
    c->dcCoupling = dc;
    std::uint32_t at = couplingAt + ch * 4u;
    // The flag shares its byte with seven other bits, which are taken from the mirror and written
    // back. An address beyond the mirror starts from 0 here and is then refused by UpdateImage.
    std::uint8_t b = at < mirror.size() ? mirror[at] : 0;
    b = static_cast<std::uint8_t>((b & ~1u) | (dc ? 1u : 0u));
    return UpdateImage(at, &b, 1);
}

int ZDR5Base::SetChOffset(unsigned char ch, unsigned char gain, std::int16_t offset) {
    ChannelT* c = R5Channel(ch);
    if (!c || gain >= gainCount || gain >= 4)
        return kBadArgument;
    c->offsets[gain] = offset;
    // Offsets are stored channel by channel with gainCount entries per channel: with three gains,
    // channel 1 at gain 2 is entry 5 and lies 10 bytes into the table.
    return UpdateImage(offsetsAt + (ch * gainCount + gain) * 2u, &offset, 2);
}

int ZDR5Base::GetChOffset(unsigned char ch, unsigned char gain, std::int16_t& offset) {
    ChannelT* c = R5Channel(ch);
    if (!c || gain >= gainCount || gain >= 4)
        return kBadArgument;
    offset = c->offsets[gain];
    return 0;
}

int ZDR5Base::SetChMultiplier(unsigned char ch, unsigned char gain, float f) {
    ChannelT* c = R5Channel(ch);
    if (!c || gain >= gainCount || gain >= c->gainMultipliers.size())
        return kBadArgument;
    // The record holds millivolts per count, while the EEPROM gets the bare factor.
    // InitEEPromMirror applies the same unit on loading, so storing the product instead would
    // scale it twice.
    c->gainMultipliers[gain] = f * kMultiplierUnit;
    return UpdateImage(multipliersAt + (ch * gainCount + gain) * 4u, &f, 4);
}

int ZDR5Base::SetChf_HP(unsigned char ch, unsigned char kind, float f) {
    ChannelT* c = R5Channel(ch);
    if (!c || kind > 2 || c->hpSetting > 1)
        return kBadArgument;
    // The corner goes into the column of the setting now in use, so the setting has to be chosen
    // before its corner is stored.
    c->hpCorners[kind][c->hpSetting] = f;
    // Images up to version 1 have no corner block.
    if (GetU32(header) <= 1)
        return 0;
    // Channel 1, kind 2, setting 1 lies 48 + 5 * 4 = 68 bytes after cornersAt.
    return UpdateImage(cornersAt + ch * kCornerBlock + (kind * 2u + c->hpSetting) * 4u, &f, 4);
}

int ZDR5Base::SetChf_LP(unsigned char ch, unsigned char kind, float f) {
    ChannelT* c = R5Channel(ch);
    if (!c || kind > 2)
        return kBadArgument;
    c->lpCorners[kind] = f;
    if (GetU32(header) <= 1)
        return 0;
    // The low-pass corners follow the six high-pass floats, hence the 24; they do not depend on
    // the high-pass setting.
    return UpdateImage(cornersAt + ch * kCornerBlock + 24u + kind * 4u, &f, 4);
}

// -------------------------------------------------------------- EEPROM ----

int ZDR5Base::ReadEEProm(std::uint32_t address, std::uint8_t* buffer, std::uint32_t n) {
    // Splits the run into requests of at most 256 bytes: 600 bytes are read as 256, 256 and 88.
    // After a failure the buffer may be partly filled.
    while (n > 0) {
        std::uint32_t k = std::min<std::uint32_t>(n, 256);
        int r = ReadEEPromBlock(address, buffer, k);
        if (r != 0)
            return r;
        address += k;
        buffer += k;
        n -= k;
    }
    return 0;
}

int ZDR5Base::WriteEEProm(std::uint32_t address, const std::uint8_t* data, std::uint32_t n,
                          bool fast) {
    auto blocks = [this](std::uint32_t at, const std::uint8_t* d, std::uint32_t count) {
        while (count > 0) {
            std::uint32_t k = std::min<std::uint32_t>(count, 256);
            int r = WriteEEPromBlock(at, d, k);
            if (r != 0)
                return r;
            at += k;
            d += k;
            count -= k;
        }
        return 0;
    };
    // Page writes need a page geometry and pay off only for longer runs.
    if (n < 32 || eepromPageSize == 0)
        fast = false;
    if (!fast)
        return blocks(address, data, n);
    const std::uint32_t p = eepromPageSize;
    // Bytes up to the next page boundary go out as ordinary blocks, whole pages by page writes,
    // and the rest as blocks again. With 64-byte pages, 200 bytes from address 100 split into 28,
    // 128 and 44.
    std::uint32_t head = address % p ? std::min(n, p - address % p) : 0;
    int r = blocks(address, data, head);
    if (r != 0)
        return r;
    std::uint32_t whole = (n - head) / p * p;
    r = WriteEEPromFast(address + head, data + head, whole);
    if (r != 0)
        return r;
    return blocks(address + head + whole, data + head + whole, n - head - whole);
}

int ZDR5Base::WriteEEPromFast(std::uint32_t address, const std::uint8_t* data, std::uint32_t n) {
    if (!IsDriverOpen())
        return kSendClosed;
    const std::uint32_t p = eepromPageSize;
    // Both ends must lie on page boundaries, because an EEPROM page write that crosses one would
    // wrap to the start of its page.
    if (p == 0 || address % p || n % p || static_cast<std::uint64_t>(address) + n > eepromLength ||
        (n && !data))
        return kBadArgument;
    std::vector<std::uint8_t> buffer;
    for (std::uint32_t at = address; at < address + n; at += p) {
        buffer.clear();
        // In mode 1 the chip expects two address bytes, high byte first, so page 0x0140 starts
        // with 0x01 0x40; otherwise the low byte alone is sent.
        if (eepromAddressMode == 1)
            buffer.push_back(static_cast<std::uint8_t>(at >> 8));
        buffer.push_back(static_cast<std::uint8_t>(at));
        buffer.insert(buffer.end(), data + (at - address), data + (at - address) + p);
        WriteI2C(eepromI2CAddress, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        // The EEPROM ignores its address until the page is programmed.
        bool ready = false;
        // Probes with an empty write, up to 16 times and 1 ms apart, until the chip acknowledges.
        // Sending the next page before that would lose it.
        for (int attempt = 0; attempt < 16 && !ready; ++attempt) {
            if (attempt > 0)
                Sleep(1);
            ready = WriteI2C(eepromI2CAddress, nullptr, 0) != 0;
        }
        if (!ready)
            return kSendClosed;
    }
    return 0;
}

int ZDR5Base::UpdateMems(std::uint32_t address, const void* data, std::uint32_t n) {
    if (static_cast<std::uint64_t>(address) + n > eepromLength / 2 || (n && !data))
        return kBadArgument;
    // The mirror is changed first because WriteEEPromSafe takes both the data and the CRC from it.
    std::memcpy(mirror.data() + address, data, n);
    return WriteEEPromSafe(address, n);
}

int ZDR5Base::WriteEEPromSafe(std::uint32_t address, std::uint32_t n) {
    const std::uint32_t half = eepromLength / 2;
    if (eepromLength < 8 || static_cast<std::uint64_t>(address) + n > half)
        return kBadArgument;
    // The CRC covers the complete data part of the half and not just the changed bytes, so the
    // mirror must hold the full image. For 256 bytes that is 0 to 123, with the CRC at 124 and
    // again at 252.
    const std::uint32_t crc = HVKCryptoBox::CalculateCRC32(mirror.data(), half - 4);
    // The mirror keeps what the EEPROM gets: both halves with their CRC.
    PutU32(mirror.data() + half - 4, crc);
    std::memcpy(mirror.data() + half + address, mirror.data() + address, n);
    PutU32(mirror.data() + eepromLength - 4, crc);

    // The data goes out before its CRC. If writing stops in between, the first half no longer
    // matches its CRC, and InitEEPromMirror falls back on the second half, which has not been
    // touched yet.
    int r = WriteEEProm(address, mirror.data() + address, n, true);
    if (r == 0)
        r = WriteEEProm(half - 4, mirror.data() + half - 4, 4, false);
    // The second half only once the first is complete: one half always survives.
    if (r == 0)
        r = WriteEEProm(half + address, mirror.data() + half + address, n, true);
    // If writing stopped before this point, the stored CRCs of the halves differ, and the next
    // start copies the first half over the second.
    if (r == 0)
        r = WriteEEProm(eepromLength - 4, mirror.data() + eepromLength - 4, 4, false);
    return r;
}

int ZDR5Base::Repair(int goodHalf) {
    const std::uint32_t half = eepromLength / 2;
    if (eepromLength < 8)
        return kBadArgument;
    // Zero means that the first half is the source; other values take the second.
    const std::uint32_t src = goodHalf == 0 ? 0 : half;
    const std::uint32_t dst = goodHalf == 0 ? half : 0;
    const std::uint32_t page = std::min(eepromPageSize ? eepromPageSize : 4u, half);
    int first = 0;
    for (std::uint32_t o = 0; o + 4 <= half;) {
        // Compares four bytes at a time and writes just the pages that differ, which spares the
        // EEPROM and keeps a repair short.
        if (std::memcmp(mirror.data() + src + o, mirror.data() + dst + o, 4) == 0) {
            o += 4;
            continue;
        }
        // Goes back to the start of the page: with 64-byte pages a difference at offset 72
        // rewrites 64 to 127, and comparing continues at 128.
        std::uint32_t start = o - o % page;
        std::uint32_t len = std::min(page, half - start);
        int r = WriteEEPromFast(dst + start, mirror.data() + src + start, len);
        if (r != 0 && first == 0)
            first = r;
        // The mirror is corrected even if the page could not be written, so both halves agree in
        // memory. The loop goes on after a failure and returns the first code.
        std::memcpy(mirror.data() + dst + start, mirror.data() + src + start, len);
        o = start + len;
    }
    return first;
}

int ZDR5Base::EraseEEProm(std::uint32_t confirmation) {
    if (confirmation != EraseConfirmation)
        return kBadArgument;
    // WriteEEPromSafe then adds the CRC of the zeroed data, so the erased image still loads as
    // valid. The header and channel records keep their values until the mirror is loaded again.
    std::fill(mirror.begin(), mirror.end(), 0);
    return WriteEEPromSafe(0, eepromLength / 2);
}

void ZDR5Base::LoadCorners(unsigned char ch, const std::uint8_t* block) {
    ChannelT& c = channelRecords[ch];
    // These are checked before anything is stored, so a block is taken over completely or not at
    // all; setting and gain are used as indexes later.
    const std::uint8_t count = block[36], setting = block[37], gain = block[38];
    // Implausible settings leave the channel's defaults.
    if (count < 1 || count > 2 || setting >= count || gain >= gainCount || gain >= c.gainCount)
        return;
    // High-pass corners are ordered by kind and then by setting: kind 1, setting 1 is at byte 12.
    // The low-pass corner of kind 2 is at byte 32.
    for (int kind = 0; kind < 3; ++kind) {
        for (int s = 0; s < 2; ++s)
            c.hpCorners[kind][s] = Get<float>(block + (kind * 2 + s) * 4);
        c.lpCorners[kind] = Get<float>(block + 24 + kind * 4);
    }
    c.hpSettingCount = count;
    c.hpSetting = setting;
    c.gainIndex = gain;
    c.gainChangePosition = GetU32(block + 40);
}

int ZDR5Base::InitEEPromMirror() {
    if (!IsDriverOpen())
        return kReadClosed;
    const std::uint32_t L = eepromLength;
    if (L < 8)
        return kBadArgument;
    mirror.assign(L, 0);
    if (ReadEEProm(0, mirror.data(), L) != 0) {
        // A read that broke off would leave a mixture of real bytes and zeros, so the mirror is
        // emptied.
        std::fill(mirror.begin(), mirror.end(), 0);
        return kReadClosed;
    }
    const std::uint32_t half = L / 2;
    const std::uint32_t c1 = HVKCryptoBox::CalculateCRC32(mirror.data(), half - 4);
    int repair = 0;
    // When the first half is valid it wins, and comparing the two stored CRCs reveals an update
    // that ended before the second half was complete.
    if (c1 == GetU32(mirror.data() + half - 4)) {
        if (GetU32(mirror.data() + L - 4) != c1)
            repair = Repair(0);
    } else {
        std::uint32_t c2 = 0;
        // With a damaged first half the second must match its own CRC before it may overwrite the
        // first. If both fail, nothing is loaded into the header or the channels.
        if (!HVKCryptoBox::CheckCRC32(mirror.data() + half, half - 4, GetU32(mirror.data() + L - 4),
                                      c2))
            return kBadArgument;
        repair = Repair(1);
    }
    // A failed repair is reported but does not stop loading, because Repair has already put the
    // good data into both halves of the mirror.
    if (repair != 0)
        ShowMessage(UnicodeString("EEPROM repair failed: ") + IntToStr(repair), 3);

    std::memcpy(header, mirror.data(), std::min<std::uint32_t>(sizeof header, half));
    version = GetU32(header);
    serialNumber = GetU32(header + 4);
    // Calls the base version on purpose: the overriding one would write the value straight back to
    // the EEPROM. A code above 2 leaves the company as it was.
    ZDDevice::SetCompany(header[8]);
    year = header[9];

    // Sections that do not fit in the data part of a half are skipped.
    const std::uint32_t data = half - 4;
    // The 64-bit arguments keep a large section address from wrapping into the permitted range,
    // and the limit excludes the CRC.
    auto fits = [data](std::uint64_t at, std::uint64_t n) { return at + n <= data; };
    const unsigned gains = gainCount;
    for (unsigned char ch = 0; ChannelOk(ch); ++ch) {
        ChannelT& c = channelRecords[ch];
        // The table is spaced by gainCount, as in SetChOffset, while the loop below also stops at
        // the four offsets a record holds.
        std::uint64_t at = offsetsAt + static_cast<std::uint64_t>(ch) * gains * 2;
        if (fits(at, gains * 2u))
            for (unsigned g = 0; g < gains && g < 4; ++g)
                c.offsets[g] = Get<std::int16_t>(mirror.data() + at + g * 2);
        at = multipliersAt + static_cast<std::uint64_t>(ch) * gains * 4;
        if (fits(at, gains * 4u))
            for (unsigned g = 0; g < gains && g < c.gainMultipliers.size(); ++g)
                c.gainMultipliers[g] = Get<float>(mirror.data() + at + g * 4) * kMultiplierUnit;
        at = calDatesAt + ch * 8u;
        if (fits(at, 8))
            c.calibrationDate = Get<double>(mirror.data() + at);
        at = couplingAt + ch * 4u;
        if (fits(at, 4))
            c.dcCoupling = (mirror[at] & 1u) != 0;
        at = cornersAt + static_cast<std::uint64_t>(ch) * kCornerBlock;
        // The same version rule as in SetChf_HP and SetChf_LP: older images have other contents or
        // nothing there, so the default corners stay.
        if (version > 1 && fits(at, kCornerBlock))
            LoadCorners(ch, mirror.data() + at);
    }
    return 0;
}

// --------------------------------------------------------- acquisition ----

int ZDR5Base::StartDAQ(unsigned char ch, double sampleRate, bool own) {
    ChannelT* c = R5Channel(ch);
    if (!c)
        return kBadArgument;
    // The negated test refuses NaN as well as rates below 0.1 Hz.
    if (!(sampleRate >= 0.1) || sampleRate > maxSampleRate)
        return kBadArgument;
    // Both channels are sampled by the same converters, so a second one can join a running
    // acquisition just at the rate already in use.
    if (deviceActive && sampleRate != adcSampleRate)
        return kBusy;
    ownThread = own;
    if (!deviceActive)
        adcSampleRate = sampleRate;
    // Must follow the assignment of adcSampleRate, from which the ring size is computed, and come
    // before the channel is marked active, because acquisition passes store into active channels.
    ResizeBuffer(ch);
    {
        // Under the ring's mutex a pass sees the channel either still stopped or completely reset;
        // leftover values from an earlier run must not precede the new samples.
        ringbuffer_detail::RingLock<RingBufferWithMutexT<short>> lock(c->ring);
        c->active = true;
        c->overrun = false;
        std::lock_guard<std::mutex> guard(pendingGuard);
        pendingValues[ch].clear();
    }
    // The stream already delivers frames for both channels, so marking this one active was enough.
    if (deviceActive)
        return 0;

    // A failed start leaves the channel stopped and the stream closed again.
    auto fail = [&](int r, bool streamStarted) {
        if (streamStarted)
            stream.Stop(true);
        ringbuffer_detail::RingLock<RingBufferWithMutexT<short>> lock(c->ring);
        c->active = false;
        // Discards the unread samples first, since a ring does not shrink below their number.
        c->ring.Resize(0, false);
        return r;
    };
    const std::uint32_t block = stream.transferSize ? stream.transferSize : 1;
    // Room for ten seconds of stream, rounded up to whole transfers: two channels at 2000 Hz need
    // 80000 bytes, which with transfers of 512 bytes become 80384.
    double bytes = static_cast<double>(channelCount) * 2.0 * sampleRate * 10.0;
    auto total = static_cast<std::uint64_t>(bytes);
    total = (total + block - 1) / block * block;
    stream.ringSize =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu / block * block));
    // The stream is started ahead of the converters, so it is already listening when the first
    // samples arrive.
    int r = stream.Start();
    if (r != 0)
        return fail(r, false);
    Sleep(10);
    r = SetSampleRate(sampleRate);
    if (r != 0)
        return fail(r, true);
    unsigned int frame = 0;
    r = GetCurrentFrameNumber(frame);
    if (r != 0)
        return fail(r, true);
    // Starts 500 frames ahead, about half a second at 1 ms per frame, which leaves time for the
    // request to arrive. The full number is kept for AcquireData, while the device gets 11 bits of
    // it: 5500 is sent as 1404.
    startFrame = frame + 500;
    r = StartADCSynchronized(static_cast<std::uint16_t>(startFrame % 2048));
    if (r != 0)
        return fail(r, true);
    // Running before the thread starts, so its first pass sees it.
    deviceActive = true;
    if (own) {
        EndAcquisitionThread(); // never two
        // The thread is created suspended, so the device is set and the pointer stored before it
        // runs its first pass.
        auto* t = new ZDDeviceDAQ();
        t->SetDevice(this);
        acquisitionThread = t;
        t->Resume();
    }
    return 0;
}

int ZDR5Base::StopDAQ(unsigned char ch) {
    ChannelT* c = R5Channel(ch);
    if (!c)
        return kBadArgument;
    // Takes the acquisition mutex before the ring's, as AcquireData does; the reverse order could
    // leave the two waiting for each other.
    if (!Acquired(WaitForSingleObject(acquisitionMutex, 2000)))
        return kBusy;
    Held acquisition(acquisitionMutex);
    if (!Acquired(WaitForSingleObject(c->ring.mutex, 2000)))
        return kBusy;
    Held ringHeld(c->ring.mutex);
    if (c->active) {
        c->active = false;
        // Dropping the unread samples lets the Resize below reach 0, because a ring does not
        // shrink below its unread count.
        c->ring.writePos = c->ring.readPos = 0;
        {
            std::lock_guard<std::mutex> guard(pendingGuard);
            pendingValues[ch].clear();
        }
        // Returns the input to gain 0. The call is not forced, so the record changes just when the
        // device accepts it.
        SetGain(ch, 0, false);
        bool anyActive = false;
        for (unsigned char k = 0; ChannelOk(k); ++k)
            anyActive = anyActive || channelRecords[k].active;
        // The converters and the stream serve both channels, so they stop with the last active
        // one; until then the other channel goes on undisturbed.
        if (!anyActive) {
            StopADC();
            stream.Stop();
            deviceActive = false;
        }
    }
    c->ring.Resize(0, true);
    ringHeld.Release();
    acquisition.Release();
    // The thread is joined holding no mutex: its pass may be waiting for one.
    if (!deviceActive)
        EndAcquisitionThread();
    return 0;
}

// Calls visit for each channel with its ring mutex held. A channel whose ring is busy for 100 ms
// goes to the back of the queue, so it does not hold up the other. Two channels get 20 attempts
// together, about 2 seconds if both stay busy; false means that at least one was not visited.
template <class F> bool ZDR5Base::VisitChannels(F&& visit) {
    const unsigned char count = std::min<unsigned char>(channelCount, 2);
    std::deque<unsigned char> order;
    for (unsigned char ch = 0; ch < count; ++ch)
        order.push_back(ch);
    for (int visits = 0; !order.empty() && visits < count * 10; ++visits) {
        unsigned char ch = order.front();
        order.pop_front();
        HANDLE m = channelRecords[ch].ring.mutex;
        if (!Acquired(WaitForSingleObject(m, 100))) {
            order.push_back(ch);
            continue;
        }
        visit(ch);
        ReleaseMutex(m);
    }
    return order.empty();
}

// Must be called with the ring's mutex held, as VisitChannels does. Values kept from an earlier
// pass are taken out first and the new ones appended, so the samples stay in time order.
int ZDR5Base::StoreFrames(unsigned char ch, const std::uint8_t* work, std::uint32_t frames) {
    ChannelT& c = channelRecords[ch];
    const std::uint32_t stride = std::min<unsigned char>(channelCount, 2);
    std::vector<std::uint16_t> values;
    {
        std::lock_guard<std::mutex> guard(pendingGuard);
        values.swap(pendingValues[ch]);
    }
    values.reserve(values.size() + frames);
    for (std::uint32_t f = 0; f < frames; ++f) {
        // Frames are interleaved with two bytes per channel: with two channels, frame 3 of channel
        // 1 starts at byte (3 * 2 + 1) * 2 = 14.
        const std::uint8_t* p = work + (static_cast<std::size_t>(f) * stride + ch) * 2;
        values.push_back(static_cast<std::uint16_t>(p[0] | p[1] << 8));
    }
    const int offset = c.offsets[c.gainIndex < 4 ? c.gainIndex : 0];
    auto& ring = c.ring;
    std::size_t done = 0;
    for (int piece = 0; piece < 2; ++piece) {
        if (piece == 1 && done == values.size())
            break;
        // A run that reaches the end of the storage needs two pieces: in a ring of 1000 with the
        // write index at 900 and the read index at 400, 250 values go as 100 to the end and 150
        // from index 0.
        std::uint32_t room = ring.WritablePiece();
        if (room == 0) {
            c.overrun = true;
            return kDataLost;
        }
        auto k = static_cast<std::uint32_t>(std::min<std::size_t>(values.size() - done, room));
        short* dst = ring.Data() + RBIndex(ring.writePos);
        for (std::uint32_t i = 0; i < k; ++i) {
            std::uint16_t v = values[done + i];
            // Bits are reversed within each byte and the bytes keep their places: 0x8001 becomes
            // 0x0180, or 384.
            v = static_cast<std::uint16_t>(kBitReversal[v & 0xFFu] | kBitReversal[v >> 8] << 8);
            // Bit 0 is the trigger line: it passes the zero correction unchanged.
            int sum = static_cast<std::int16_t>(v) + offset;
            // Saturates instead of letting a value near full scale wrap to the opposite sign.
            sum = std::clamp(sum, -32768, 32767);
            // With 385 and an offset of -3 the sum is 382; the trigger bit of 385 is set, so 383
            // is stored. Without the mask the offset could fake or hide a trigger.
            dst[i] = static_cast<short>((sum & ~1) | (v & 1u));
        }
        ring.AdvanceWrite(k);
        done += k;
    }
    // What did not fit after two pieces is dropped, and the flag tells the next reader that
    // samples are missing.
    if (done < values.size()) {
        c.overrun = true;
        return kDataLost;
    }
    return 0;
}

int ZDR5Base::AcquireData() {
    if (!Acquired(WaitForSingleObject(acquisitionMutex, 100)))
        return kBusy;
    Held acquisition(acquisitionMutex);
    // The mode is not used; the request checks that the device still answers, even while no
    // acquisition is running.
    std::uint8_t mode = 0;
    if (GetTestMode(mode) < 0)
        return kNoAnswer;
    if (!deviceActive)
        return 0;
    if (stream.BufferOverflow() == 1)
        return kDataLost;
    int n = stream.CurrentDataCount();
    if (n < 0) {
        // A stream that failed before the converters started is set up again.
        unsigned int frame = 0;
        // The signed difference stays right when the frame counter wraps, and it is zero or
        // negative until startFrame has passed. After that the stream is not restarted and just
        // its error is returned.
        if (GetCurrentFrameNumber(frame) == 0 &&
            static_cast<std::int32_t>(frame - startFrame) <= 0) {
            StopADC();
            stream.Stop();
            stream.Start();
            Sleep(10);
            SetSampleRate(adcSampleRate);
            // Reuses the frame chosen in StartDAQ, so the restart does not shift the beginning of
            // the recording.
            StartADCSynchronized(static_cast<std::uint16_t>(startFrame % 2048));
        }
        return n;
    }
    // Two channels make 4 bytes per frame. Less than one frame stays in the stream for a later
    // pass.
    const std::uint32_t frameBytes = std::min<unsigned char>(channelCount, 2) * 2u;
    if (frameBytes == 0 || static_cast<std::uint32_t>(n) < frameBytes)
        return 0;

    // Only as many frames as every active ring can take, values kept from
    // the last pass included.
    std::uint32_t frames = static_cast<std::uint32_t>(n) / frameBytes;
    if (!Acquired(WaitForSingleObject(syncMutex, 1000)))
        return kBusy;
    VisitChannels([&](unsigned char ch) {
        const ChannelT& c = channelRecords[ch];
        if (!c.active)
            return;
        std::uint32_t room = c.ring.FreeCount();
        std::size_t kept;
        {
            std::lock_guard<std::mutex> guard(pendingGuard);
            kept = pendingValues[ch].size();
        }
        // With room for 100 values and 30 kept ones, 70 new frames fit. Frames beyond the smallest
        // room are left in the stream, so the channels advance together.
        frames = std::min<std::uint32_t>(frames,
                                         room > kept ? room - static_cast<std::uint32_t>(kept) : 0);
    });
    ReleaseMutex(syncMutex);

    std::vector<std::uint8_t> work(static_cast<std::size_t>(frames) * frameBytes);
    std::uint32_t got = 0;
    int r = frames ? stream.Read(work.data(), static_cast<std::uint32_t>(work.size()), &got) : 0;
    // Released before storing, so a gain change or a stop need not wait until the rings have been
    // filled.
    acquisition.Release();
    if (r != 0)
        return kNoAnswer;
    // The stream may deliver less than was asked for; a fraction of a frame at the end is cut off.
    frames = std::min<std::uint32_t>(frames, got / frameBytes);

    if (!Acquired(WaitForSingleObject(syncMutex, 1000)))
        return kSendClosed;
    int result = 0;
    bool stored[2] = {false, false};
    bool complete = VisitChannels([&](unsigned char ch) {
        stored[ch] = true;
        // The channel may have been stopped since the room was counted, because the acquisition
        // mutex is no longer held. Its kept values are then out of date and are dropped.
        if (!channelRecords[ch].active) {
            std::lock_guard<std::mutex> guard(pendingGuard);
            pendingValues[ch].clear();
            return;
        }
        if (StoreFrames(ch, work.data(), frames) != 0)
            result = kDataLost;
    });
    // Channels that stayed busy get their values in the next pass.
    for (unsigned char ch = 0; ChannelOk(ch); ++ch) {
        if (stored[ch])
            continue;
        std::lock_guard<std::mutex> guard(pendingGuard);
        // Values are kept as they came, before bit reversal and zero correction; StoreFrames
        // applies both when it puts them ahead of the next frames.
        for (std::uint32_t f = 0; f < frames; ++f) {
            const std::uint8_t* p =
                work.data() + (static_cast<std::size_t>(f) * (frameBytes / 2) + ch) * 2;
            pendingValues[ch].push_back(static_cast<std::uint16_t>(p[0] | p[1] << 8));
        }
    }
    ReleaseMutex(syncMutex);
    // A channel that was put off is reported by this code even though its values are kept, and it
    // takes precedence over a loss in the other channel.
    return complete ? result : kSendClosed;
}

template <class T, class F>
int ZDR5Base::ReadRing(unsigned char ch, T* dst, unsigned int& count, F convert) {
    // The count is cleared before the checks, so an early return reports no values and not the
    // number wanted.
    const unsigned int want = count;
    count = 0;
    ChannelT* c = R5Channel(ch);
    if (!c)
        return kBadArgument;
    if (!c->active)
        return kNotStarted;
    if (!dst)
        return kNoDestination;
    if (want == 0)
        return 0;
    if (!Acquired(WaitForSingleObject(c->ring.mutex, 100)))
        return kBusy;
    Held held(c->ring.mutex);
    auto& ring = c->ring;
    unsigned int got = 0;
    // Two pieces cover unread values that run past the end of the storage: the first reads up to
    // the end and the second continues from index 0.
    for (int piece = 0; piece < 2 && got < want; ++piece) {
        std::uint32_t k = std::min<std::uint32_t>(ring.ReadablePiece(), want - got);
        if (k == 0)
            break;
        const short* src = ring.Data() + RBIndex(ring.readPos);
        for (std::uint32_t i = 0; i < k; ++i)
            dst[got + i] = convert(src[i]);
        ring.AdvanceRead(k);
        got += k;
    }
    count = got;
    // Lost samples are reported once; the values still count.
    if (c->overrun) {
        c->overrun = false;
        return kDataLost;
    }
    return 0;
}

int ZDR5Base::GetData(unsigned char ch, short* dst, unsigned int& count) {
    // Bit 0 still carries the trigger line, so the caller has to separate it from the sample.
    return ReadRing(ch, dst, count, [](short v) { return v; });
}

int ZDR5Base::GetData(unsigned char ch, float* dst, unsigned int& count, FrameDataPropertiesT&) {
    // The 16-bit pattern without sign, trigger bit cleared.
    return ReadRing(ch, dst, count, [](short v) {
        // A sample of -2 has the pattern 0xFFFE and comes out as 65534, and 385 comes out as 384.
        // No peaks are computed, so the frame properties keep what the caller had in them.
        return static_cast<float>(static_cast<std::uint16_t>(v) & 0xFFFEu);
    });
}

int ZDR5Base::SyncChannel(unsigned char ch, unsigned char referenceChannel) {
    ChannelT* c = R5Channel(ch);
    ChannelT* ref = R5Channel(referenceChannel);
    if (!c || !ref)
        return kBadArgument;
    if (!c->active || !ref->active)
        return kNotStarted;
    if (!Acquired(WaitForSingleObject(syncMutex, 1000)))
        return kBusy;
    // Held while both rings are locked: two calls with the channels exchanged could otherwise take
    // one ring each and wait for the other without end.
    Held sync(syncMutex);
    ringbuffer_detail::RingLock<RingBufferWithMutexT<short>> theirs(ref->ring);
    ringbuffer_detail::RingLock<RingBufferWithMutexT<short>> ours(c->ring);
    // Positions of a ring of another size would point outside this one.
    if (ref->ring.Size() != c->ring.Size())
        return -1;
    // Just the positions are copied, not the samples: the channel continues in its own storage at
    // the index where the reference stands, and both then have the same number of samples to read.
    c->ring.writePos = ref->ring.writePos;
    c->ring.readPos = ref->ring.readPos;
    return static_cast<int>(ref->ring.FilledCount());
}
