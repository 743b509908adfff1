/*
 * Replays recorded 32-bit words with a 24-bit analog count on top and trigger bits and halves of
 * an auxiliary value in the low byte. BeginFrame rewinds a channel's ring; ReadPass fills it and
 * gives floats less the offset, filtered where the correction is on. The two short reads then work
 * on the words left in the ring, one for trigger states and one for the auxiliary values. The
 * analog comparator's state carries over between frames until StartDAQ clears it, so frames need
 * to be read in order.
 */
#include "ZDQ7Replay.h"

#include "Q7Models.h"

#include "HVKRecords.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDefaultMultiplier = 0.0018371992111206052f;

// The correction filters of the live front end (its equaliser).
constexpr double kTapsA[5] = {-0.0021896199323236942, 0.014450153335928917, 0.9754789471626282,
                              0.014450153335928917, -0.0021896199323236942};
// The taps of each set add up to about 1, so as weights they leave a constant level unchanged.
// ReadPass takes this set for gain indexes above 1 and the other for 0 and 1.
constexpr double kTapsB[5] = {0.0014349209377542138, -0.009469601325690746, 1.0160694122314453,
                              -0.009469601325690746, 0.0014349209377542138};


// These models run at 8000 Hz and do without the correction filter; model 7 is in the group below
// as well.
bool LowRateModel(std::uint32_t model) {
    return model == 5 || model == 7;
}

bool SingleHighPassModel(std::uint32_t model) {
    return model == 6 || model == 7;
}

// floor(x + 0.5) held far inside the int range, so that no setting makes the
// conversion undefined.
int RoundedLevel(double x) {
    const double r = std::floor(x + 0.5);
    return static_cast<int>(std::clamp(r, -1.0e9, 1.0e9));
}

// The 10-bit auxiliary value of a pair of raw words.
short AuxValue(std::int32_t even, std::int32_t odd) {
    // The even word gives bits 0 to 4 and the odd word bits 5 to 9: low parts of 31 and 1 make 31
    // + 32 = 63.
    return static_cast<short>((even & 0x1F) | ((odd << 5) & 0x3E0));
}

} // namespace

ZDQ7Replay::ZDQ7Replay(std::uint32_t code) : ZDReplay(code, Channels) {
    const std::uint32_t model = code & 0xFFFFu;
    if (const Q7ModelNameT* names = Q7ModelName(model)) {
        shortDescr = names->shortDescr;
        descr = names->descr;
    } else {
        SetPlaceholderNames();
    }
    gainCount = Gains;
    const bool lowRate = LowRateModel(model);
    maxSampleRate = lowRate ? 8000.0 : 96000.0;
    aaCutOffFrequency = lowRate ? 3200.0 : 40000.0;
    adcSampleRate = maxSampleRate;
    // The flag lies above the type number, so it can turn the correction off for any model.
    noCorrection = (code & 0x01000000u) != 0;
    ZDDevice::Init();
    // Has to be settled before the loop, which loads the filter taps only when this is true.
    // ApplyConfigData can later switch it off but not on.
    correctionFilter = !lowRate && !noCorrection;

    for (unsigned char i = 0; i < Channels; ++i) {
        ChannelRecordT& c = channelRecords[i];
        channels[i] = &c;
        c.gainMultipliers.assign(Gains, kDefaultMultiplier);
        for (int kind = 0; kind < 3; ++kind) {
            c.hpCorners[kind][0] = c.hpCorners[kind][1] = 0.0f;
            c.lpCorners[kind] = 0.0f;
        }
        if (SingleHighPassModel(model)) {
            c.hpCorners[0][0] = 1.0f;
            c.hpSettingCount = 1;
        } else {
            c.hpCorners[0][0] = 0.1f;
            c.hpCorners[0][1] = 1.0f;
            c.hpSettingCount = 2;
        }
        c.hpSetting = 0;
        c.lpCorners[0] = static_cast<float>(aaCutOffFrequency);
        c.maxInput = 8000.0f;
        c.underloadFraction = 0.01f;
        c.fullScaleDigits = 8388608;
        // Room for one second at the highest rate, 8000 or 96000 words; this bounds what a single
        // pass can ask for.
        c.ring.Resize(static_cast<std::uint32_t>(maxSampleRate), false);
        // Also works out the comparator levels, so they match the thresholds from the start.
        SetTriggerSettings(i, 0, 0, 2.0, 1.0);
        if (correctionFilter) {
            filterA[i].Init(kTapsA, 5);
            filterB[i].Init(kTapsB, 5);
        }
    }
    for (ChannelRecordT& c : channelRecords) {
        c.calibrationDate = -1.0;
        c.dcCoupling = false;
    }
    version = 1;
    serialNumber = 1;
    year = 10;
}

ZDQ7Replay::~ZDQ7Replay() = default;

int ZDQ7Replay::GetTransferMethod() {
    return 1;
}

int ZDQ7Replay::StartDAQ(unsigned char ch, double sampleRate, bool ownThread) {
    const int r = ZDReplay::StartDAQ(ch, sampleRate, ownThread);
    // A new run must not begin with the state that the last frame of the previous run left; a
    // failed start changes nothing.
    if (r == 0)
        comparatorState[ch] = 0;
    return r;
}

// ---------------------------------------------------------------- float frames

int ZDQ7Replay::GetData(unsigned char ch, float* dst, unsigned int& count, FrameDataPropertiesT&) {
    return ReadFloatFrame(ch, dst, count);
}

void ZDQ7Replay::BeginFrame(unsigned char ch) {
    auto& ring = channelRecords[ch].ring;
    ring.writePos = 0;
    ring.readPos = 0;
}

int ZDQ7Replay::ReadPass(unsigned char ch, float* out, unsigned int wanted, unsigned int& got,
                         bool& hasData) {
    got = 0;
    hasData = false;
    auto& ring = channelRecords[ch].ring;
    // The samples go directly into the ring, so the piece before the wrap must take all of them.
    if (ring.WritablePiece() < wanted)
        return -113;
    HVKChannelT* recorded = replayChannels[ch].recordedChannel;
    std::int32_t* words = ring.Data() + RBIndex(ring.writePos);
    // Samples narrower than a word still fit; wider ones never reach past
    // the room asked for.
    const std::uint32_t width = std::max<std::uint32_t>(recorded->GetSampleWidth(), 1);
    // For a wanted count of 1000, samples of 2 or 4 bytes allow 1000 and samples of 8 bytes only
    // 500, which fill the same 4000 bytes. The 64-bit product keeps large counts from overflowing.
    int n = static_cast<int>(std::min<std::uint64_t>(wanted, 4ull * wanted / width));
    recorded->ReadSamples(words, n, hasData);
    got = static_cast<unsigned int>(std::max(n, 0));
    ring.AdvanceWrite(got);
    // The words are in the ring by now, so a call without an output buffer still serves the second
    // reads.
    if (out == nullptr || got == 0)
        return 0;

    unsigned char g = 0;
    GetGain(ch, g);
    g = std::min<unsigned char>(g, Gains - 1);
    const float o = offsets[ch][g];
    if (!correctionFilter) {
        for (unsigned int i = 0; i < got; ++i)
            out[i] = static_cast<float>(words[i] >> 8) - o;
        return 0;
    }
    // The work buffer is shared by the channels and only grows; the filter runs in place on its
    // first got values.
    if (filterWork_.size() < got)
        filterWork_.resize(got);
    double* work = filterWork_.data();
    for (unsigned int i = 0; i < got; ++i)
        work[i] = static_cast<double>(static_cast<float>(words[i] >> 8) - o);
    (g <= 1 ? filterA[ch] : filterB[ch]).Filter(work, work, static_cast<int>(got));
    for (unsigned int i = 0; i < got; ++i)
        out[i] = static_cast<float>(work[i]);
    return 0;
}

// ---------------------------------------------------------------- second reads

int ZDQ7Replay::BeginSecondRead(unsigned char ch, short* dst, unsigned int& count,
                                const std::int32_t*& words, std::uint32_t& n) const {
    // Returns 1 when words and n describe the frame in the ring, 0 when the call is already
    // complete, and a negative error with count set to 0. Callers go on only for 1.
    const int check = CheckRead(ch, dst, true, count);
    if (check <= 0) {
        if (check < 0)
            count = 0;
        return check;
    }
    n = 0;
    words = nullptr;
    const auto& ring = channelRecords[ch].ring;
    if (!IsChannelBound(ch) || RecordedRate(ch) == 0 || ring.Size() == 0) {
        // The float read gave zeros.
        std::fill(dst, dst + count, short(0));
        return 0;
    }
    n = ring.ReadablePiece();
    words = ring.Data() + RBIndex(ring.readPos);
    return 1;
}

void ZDQ7Replay::DeliverFrameValues(unsigned char ch, short* dst, unsigned int& count) {
    // The blanks refer to positions in the full frame, so they are applied before the caller's
    // count cuts the values. They may lower m, and count then follows.
    unsigned int m = static_cast<unsigned int>(valueWork_.size());
    ApplyFrameBlanks(ch, valueWork_.data(), m);
    count = std::min(count, m);
    std::copy(valueWork_.begin(), valueWork_.begin() + count, dst);
}

int ZDQ7Replay::GetData(unsigned char ch, short* dst, unsigned int& count) {
    std::uint32_t n = 0;
    const std::int32_t* words = nullptr;
    if (const int r = BeginSecondRead(ch, dst, count, words, n); r != 1)
        return r;
    valueWork_.assign(n, 0);
    short* v = valueWork_.data();
    if (triggerAnalog[ch]) {
        unsigned char state = comparatorState[ch];
        // Two words make one auxiliary value, so both samples of a pair share a state. Between the
        // levels, and exactly on them, the state holds: with levels 188 and 94, the values 200,
        // 150 and 90 give 1, 1 and 0.
        for (std::uint32_t k = 0; k + 1 < n; k += 2) {
            const int aux = AuxValue(words[k], words[k + 1]);
            if (aux > upperLevel[ch])
                state = 1;
            else if (aux < lowerLevel[ch])
                state = 0;
            v[k] = v[k + 1] = state;
        }
        // A frame of odd length ends on the state its pairs left.
        if (n % 2 != 0)
            v[n - 1] = state;
        // Kept before the falling edge inverts the output, so that the next frame goes on from the
        // comparator's own state.
        comparatorState[ch] = state;
    } else {
        const int bit = ch == 0 ? 5 : 7;
        for (std::uint32_t i = 0; i < n; ++i)
            v[i] = static_cast<short>((words[i] >> bit) & 1);
    }
    if (triggerFalling[ch])
        for (std::uint32_t i = 0; i < n; ++i)
            v[i] = static_cast<short>(v[i] ^ 1);
    DeliverFrameValues(ch, dst, count);
    return 0;
}

int ZDQ7Replay::GetData10(unsigned char ch, short* dst, unsigned int& count) {
    std::uint32_t n = 0;
    const std::int32_t* words = nullptr;
    if (const int r = BeginSecondRead(ch, dst, count, words, n); r != 1)
        return r;
    // A value stands at the time of the first sample of its pair: it is
    // blanked when that sample was.
    const ReplayChannelT& c = replayChannels[ch];
    // A last word without a partner gives no value: 7 words make 3.
    const std::uint32_t pairs = n / 2;
    unsigned int m = 0;
    std::size_t blank = 0;
    for (std::uint32_t k = 0; k < pairs; ++k) {
        const std::uint32_t first = 2 * k;
        // Needs the blanks in ascending order, as the index only moves forward. The end is
        // exclusive: a blank from 4 to 8 covers the pairs that start at 4 and 6, but not the one
        // at 8.
        while (blank < c.frameBlanks.size() && c.frameBlanks[blank].second <= first)
            ++blank;
        const bool blanked = blank < c.frameBlanks.size() && c.frameBlanks[blank].first <= first;
        // Skipped values take no place in the output; in modes other than bmSkip and bmZeros a
        // blanked value is delivered unchanged.
        if (blanked && c.frameBlankMode == bmSkip)
            continue;
        const short v = blanked && c.frameBlankMode == bmZeros ? short(0)
                                                               : AuxValue(words[first], words[first + 1]);
        if (m < count)
            dst[m] = v;
        // Counts values beyond the caller's room too, though they are not stored; the final
        // minimum brings the count back to what was written.
        ++m;
    }
    count = std::min(count, m);
    return 0;
}

// ---------------------------------------------------------------- configuration

int ZDQ7Replay::ApplyConfigData(unsigned char ch, const std::uint8_t* data, std::size_t n) {
    return WalkConfigItems(ch, data, n, [this, ch](const std::uint8_t* item) {
        const int r = ApplyCommonItem(ch, item, Gains, offsets[ch]);
        // The version is checked only after ApplyCommonItem has dealt with the identity item.
        // Versions 2 to 4 leave the correction as the constructor set it.
        if (r == 1 && ConfigItemType(item) == ciIdentity) {
            // Old calibrations had no filter; newer front ends correct in
            // the converter itself.
            if (version < 2)
                correctionFilter = false;
            if (version > 4) {
                correctionFilter = false;
                noCorrection = true;
            }
        }
        return r < 0 ? r : 0;
    });
}

// ---------------------------------------------------------------- trigger

int ZDQ7Replay::GetAnalogTriggerRange(unsigned char ch, double& lower, double& upper) {
    const std::uint32_t model = typeCode & 0xFFFFu;
    // The range depends on the channel too: only channel 0 of models 6 and 7 reaches below zero.
    if (ch == 0 && SingleHighPassModel(model)) {
        lower = -33.0;
        upper = 36.3;
    } else {
        lower = 0.0;
        upper = 10.9;
    }
    return 0;
}

int ZDQ7Replay::GetTriggerSettings(unsigned char ch, bool& analog, bool& falling,
                                   double& threshold, double& hysteresis) {
    if (ch >= Channels)
        return -100;
    analog = triggerAnalog[ch];
    falling = triggerFalling[ch];
    threshold = triggerThreshold[ch];
    hysteresis = triggerHysteresis[ch];
    return 0;
}

int ZDQ7Replay::SetTriggerSettings(int ch, unsigned char analog, unsigned char falling,
                                   double threshold, double hysteresis) {
    // NaN would pass through the clamps here and in RoundedLevel and make the conversion to int
    // undefined, so non-finite settings are refused before anything is stored.
    if (ch < 0 || ch >= Channels || !std::isfinite(threshold) || !std::isfinite(hysteresis))
        return -100;
    const auto c = static_cast<unsigned char>(ch);
    triggerAnalog[c] = analog != 0;
    triggerFalling[c] = falling != 0;
    double lo = 0.0, hi = 0.0;
    GetAnalogTriggerRange(c, lo, hi);
    threshold = std::clamp(threshold, lo, hi);
    triggerThreshold[c] = threshold;
    triggerHysteresis[c] = hysteresis;
    // Maps the range onto the 1024 steps of the auxiliary value. With 0 to 10.9, a threshold of
    // 2.0 gives 187.9, rounded to 188, and a hysteresis of 1.0 gives 94; the hysteresis is a
    // width, so lo is not subtracted.
    const int d = RoundedLevel((threshold - lo) * 1024.0 / (hi - lo));
    const int e = RoundedLevel(hysteresis * 1024.0 / (hi - lo));
    // The threshold is the level at which the wanted edge fires, and the hysteresis lies on the
    // side the signal comes from. With 188 and 94, falling gives the levels 282 and 188, rising
    // gives 188 and 94.
    if (triggerFalling[c]) {
        upperLevel[c] = d + e;
        lowerLevel[c] = d;
    } else {
        upperLevel[c] = d;
        lowerLevel[c] = d - e;
    }
    return 0;
}

int ZDQ7Replay::GetChannelCalibration(unsigned char ch, unsigned char gain, float& factor,
                                      float& offset) {
    if (ch >= Channels || gain >= Gains)
        return -100;
    GetChMultiplier(ch, gain, factor);
    // In counts, and already subtracted from the floats that ReadPass delivers.
    offset = offsets[ch][gain];
    return 0;
}
