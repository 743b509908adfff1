/*
 * Supplies the default behaviour of a front-end device: channel lookup, stored settings and stubs
 * that a concrete device overrides. Operations on a channel go through Channel(), which turns a
 * bad number or an empty table entry into null, and most callers turn that into -100. A setting
 * that needs hardware is first passed to a virtual DoSet function and stored if that returns 0 or
 * the caller forces it. Init creates the mutexes and an empty table; the concrete class must then
 * enter its own records before channels can be used.
 */
#include "ZDDevice.h"

AnalogChannelBaseT::AnalogChannelBaseT(unsigned char gains)
    : gainMultipliers(gains, 1.0f), gainCount(gains) {}

void AnalogChannelBaseT::Resize(std::uint32_t) {}

int AnalogChannelBaseT::SyncWith(AnalogChannelBaseT*) {
    return -1;
}

ZDDevice::ZDDevice() = default;

ZDDevice::~ZDDevice() {
    // Both handles are null until Init, so a device destroyed before that closes nothing.
    if (acquisitionMutex)
        CloseHandle(acquisitionMutex);
    if (syncMutex)
        CloseHandle(syncMutex);
}

int ZDDevice::Init() {
    // A second Init must not leave the first pair of mutexes behind.
    if (acquisitionMutex)
        CloseHandle(acquisitionMutex);
    if (syncMutex)
        CloseHandle(syncMutex);
    acquisitionMutex = CreateMutex(nullptr, FALSE);
    syncMutex = CreateMutex(nullptr, FALSE);
    // This drops earlier entries as well, so after a repeated Init the concrete class has to enter
    // its records again.
    channels.assign(channelCount, nullptr);
    return 0;
}

namespace {
// The corner table holds two settings; a larger count set by a device class
// must not reach past it.
unsigned int HPSettings(const AnalogChannelBaseT& c) {
    return c.hpSettingCount < 2 ? c.hpSettingCount : 2u;
}

// Samples for a buffer length, truncated; false for what no ring can index
// (bit 31 of a position is its lap bit).
bool SampleCount(double n, std::uint32_t& count) {
    // The negated comparison also rejects NaN. 2147483648 is 2^31, the first count that would need
    // the lap bit; 22050.7 passes and becomes 22050.
    if (!(n >= 0.0) || n >= 2147483648.0)
        return false;
    count = static_cast<std::uint32_t>(n);
    return true;
}
} // namespace

AnalogChannelBaseT* ZDDevice::Channel(unsigned char ch) const {
    // The second test covers the time before Init, when channelCount may be set while the table is
    // still empty.
    if (ch >= channelCount || ch >= channels.size())
        return nullptr;
    return channels[ch];
}

int ZDDevice::OpenDevice(const AnsiString& path) {
    internalName = UnicodeString(path);
    return 0;
}

int ZDDevice::GetTransferMethod() {
    return 0;
}

int ZDDevice::StartDAQ(unsigned char, double, bool) {
    return -107;
}

int ZDDevice::StopDAQ(unsigned char) {
    return -107;
}

int ZDDevice::SyncAllChannels(unsigned char) {
    return -107;
}

int ZDDevice::GetHVKBuffer(unsigned char, ScatterBufferT<char>& out) {
    // The caller may reuse its buffer from call to call, so block addresses of an earlier call
    // must not remain in it.
    out.Clear();
    return 0;
}

int ZDDevice::GetConfigData(unsigned char, ScatterBufferT<char>& out) {
    out.Clear();
    return 0;
}

int ZDDevice::GetData(unsigned char, float*, unsigned int& count, FrameDataPropertiesT&, ZDDevice*,
                      unsigned char) {
    // The count is zeroed along with the error, so a caller that looks at the count alone finds no
    // values.
    count = 0;
    return -107;
}

int ZDDevice::GetData(unsigned char, short*, unsigned int& count) {
    count = 0;
    return -107;
}

int ZDDevice::GetData(unsigned char, float*, unsigned int& count, FrameDataPropertiesT&) {
    count = 0;
    return -107;
}

int ZDDevice::GetData10(unsigned char, short*, unsigned int& count) {
    count = 0;
    return -107;
}

int ZDDevice::AcquireData() {
    return 0;
}

int ZDDevice::SyncChannel(unsigned char ch, unsigned char referenceChannel) {
    AnalogChannelBaseT* a = Channel(ch);
    AnalogChannelBaseT* b = Channel(referenceChannel);
    if (!a || !b)
        return -100;
    if (!a->active || !b->active)
        return -110;
    DWORD w = WaitForSingleObject(syncMutex, 1000);
    // An abandoned mutex is owned by the waiter just like a signalled one, so both outcomes go on
    // to the ReleaseMutex below.
    if (w != WAIT_OBJECT_0 && w != WAIT_ABANDONED)
        return -104;
    // SyncWith may return -1 for channels that do not match; that is passed on as it is.
    int r = a->SyncWith(b);
    ReleaseMutex(syncMutex);
    return r;
}

int ZDDevice::ResizeBuffer(unsigned char ch) {
    AnalogChannelBaseT* c = Channel(ch);
    std::uint32_t n = 0;
    // A rate of 2000 Hz and 2.5 seconds give 5000 samples. The rate is the one stored in
    // adcSampleRate, so it has to be set before this call.
    if (!c || !SampleCount(adcSampleRate * bufferSeconds, n))
        return -100;
    c->Resize(n);
    return 0;
}

int ZDDevice::SetVersion(std::uint32_t v) {
    version = v;
    return 0;
}

int ZDDevice::SetSN(std::uint32_t sn) {
    serialNumber = sn;
    return 0;
}

int ZDDevice::SetCompany(unsigned char code) {
    if (code > 2)
        return -100;
    company = code;
    return 0;
}

int ZDDevice::SetYear(unsigned char y) {
    year = y;
    return 0;
}

int ZDDevice::SetBufferSize(double seconds) {
    // Negated so that NaN is rejected together with lengths below a millisecond.
    if (!(seconds >= 0.001))
        return -100;
    bufferSeconds = seconds;
    for (unsigned char ch = 0; ch < channelCount; ++ch) {
        AnalogChannelBaseT* c = Channel(ch);
        // Stopped channels keep their buffers as they are; the new length reaches them with their
        // next ResizeBuffer.
        if (c && c->active)
            ResizeBuffer(ch);
    }
    return 0;
}

int ZDDevice::GetChCalDate(unsigned char ch, double& date) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    date = c->calibrationDate;
    return 0;
}

int ZDDevice::DoSetGain(unsigned char, unsigned char) {
    return canChangeGain ? 0 : -107;
}

int ZDDevice::DoSetChf_HP(unsigned char, unsigned int) {
    return canChangeGain ? 0 : -107;
}

int ZDDevice::GetChDCCoupling(unsigned char ch, bool& dc) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    dc = c->dcCoupling;
    return 0;
}

int ZDDevice::GetChf_HP_3db_Current(unsigned char ch, unsigned int& setting) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    setting = c->hpSetting;
    return 0;
}

int ZDDevice::SetChf_HP_3db_Current(unsigned char ch, unsigned int setting, bool force) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c || setting >= HPSettings(*c))
        return -100;
    int r = DoSetChf_HP(ch, setting);
    // A forced call stores the setting even if the hardware refused it, and the 1 returned below
    // then hides the refusal.
    if (r == 0 || force)
        c->hpSetting = static_cast<unsigned char>(setting);
    return force ? 1 : r;
}

int ZDDevice::GetChf_HP_3db_Data(unsigned char ch, const float*& corners, unsigned int& count) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    // Hands out a pointer into the channel record, to its row of -3 dB corners; it stays usable as
    // long as the record lives and shows later changes.
    corners = c->hpCorners[0];
    count = HPSettings(*c);
    return 0;
}

int ZDDevice::GetChf_HP(unsigned char ch, unsigned char kind, float& f) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c || kind > 2)
        return -100;
    // The table has two columns, so a setting beyond them reads the second one.
    f = c->hpCorners[kind][c->hpSetting < 2 ? c->hpSetting : 1];
    return 0;
}

int ZDDevice::GetChf_LP(unsigned char ch, unsigned char kind, float& f) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c || kind > 2)
        return -100;
    f = c->lpCorners[kind];
    return 0;
}

int ZDDevice::SetGain(unsigned char ch, unsigned char gain, bool force) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c || gain >= c->gainCount)
        return -100;
    int r = DoSetGain(ch, gain);
    if (r == 0 || force)
        c->gainIndex = gain;
    return force ? 1 : r;
}

int ZDDevice::GetGain(unsigned char ch, unsigned char& gain) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    gain = c->gainIndex;
    return 0;
}

int ZDDevice::GetGain(unsigned char ch, unsigned char& gain, std::uint32_t& position) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    gain = c->gainIndex;
    position = c->gainChangePosition;
    return 0;
}

bool ZDDevice::IsChannelValid(unsigned char ch) const {
    AnalogChannelBaseT* c = Channel(ch);
    return c ? c->valid : true;
}

int ZDDevice::GetChMultiplier(unsigned char ch, unsigned char gain, float& multiplier) {
    AnalogChannelBaseT* c = Channel(ch);
    // The list of multipliers can differ in length from gainCount, so both limits are checked
    // before indexing.
    if (!c || gain >= c->gainCount || gain >= c->gainMultipliers.size())
        return -100;
    multiplier = c->gainMultipliers[gain] * c->scale;
    return 0;
}

int ZDDevice::GetChDynamicRange(unsigned char ch, double& fullScale, double& maxInputMV,
                                double& underload) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    // Dividing here offsets the multiplication in GetChMultiplier: a scale of 2 halves 32768
    // digits to 16384 and doubles the multiplier, so full scale in millivolts stays the same.
    fullScale = static_cast<double>(c->fullScaleDigits) / c->scale;
    maxInputMV = c->maxInput;
    underload = c->underloadFraction;
    return 0;
}

UnicodeString ZDDevice::GetDeviceDescr() const {
    return UnicodeString(shortDescr) + UnicodeString(" #") +
           IntToStr(static_cast<long long>(serialNumber));
}

AnsiString ZDDevice::GetInternalName() const {
    return AnsiString(internalName);
}
