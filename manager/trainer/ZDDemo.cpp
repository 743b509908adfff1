/*
 * Simulates a two-channel front end whose channels each carry the sum of three sine generators.
 * The setters and SetConfiguration store magnitude, frequency and phase step. After StartDAQ,
 * GetData lets GenerateSignal compute the sum block by block, rounds it to 16-bit counts and then
 * has MarkPulses put a pulse track into bit 0. Each generator's phase is kept between calls, so
 * successive reads continue the same wave, and the pulse positions are worked out backwards from
 * that phase.
 */
#include "ZDDemo.h"

#include "Classes.h"
#include "Inihelper.h"
#include "DateUtils.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;
// Counts per mV at gain step 0: the inverse of the 10000/32768 mV per count
// the channels report.
constexpr double CountsPerMV = 3.2768;
// Samples generated per pass; the output array alone is sized by the caller.
constexpr unsigned int BlockLength = 4096;

// GetConfiguration and SetConfiguration share these key builders, so a changed format makes stored
// settings unreadable. Channel 1 gives "PulseSyncIndex_1", and its generator 2 gives
// "Magnitude_mV_1_2".
UnicodeString ChannelKey(const char* name, unsigned char ch) {
    return UnicodeString(name) + "_" + IntToStr(static_cast<int>(ch));
}

UnicodeString GeneratorKey(const char* name, unsigned char ch, unsigned char g) {
    return ChannelKey(name, ch) + "_" + IntToStr(static_cast<int>(g));
}

bool IsMagnitudeAllowed(double magnitudeMV) {
    // NaN fails this comparison and is refused; the angle and frequency checks work the same way.
    return magnitudeMV >= 0.0;
}

// Takes an int so that SetConfiguration can check a stored number before narrowing it: 256
// narrowed first would turn into 0 and pass.
bool IsPulseIndexAllowed(int index) {
    return index >= 0 && index <= ZDDemo::NoPulse;
}

bool IsPulseAngleAllowed(double angle) {
    return angle >= 0.0 && angle <= TwoPi;
}

// Nearest integer, limited to the 16-bit range; NaN gives 0.
short ToCount(double v) {
    // NaN needs its own test, since clamp would let it through and converting it to short is
    // undefined.
    if (std::isnan(v))
        return 0;
    v = std::nearbyint(v);
    return static_cast<short>(std::clamp(v, -32768.0, 32767.0));
}

// Sets bit 0 of the first sample at or after each instant at which the pulse
// generator's phase passes the pulse angle. The generator's phase has already
// advanced past the block of n samples.
void MarkPulses(short* dst, unsigned int n, double step, double phaseAfter, double angle) {
    // A zero, negative or non-finite step gives no usable period, and the loop below relies on a
    // positive one to advance.
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(phaseAfter))
        return;
    const double period = TwoPi / step; // samples
    // The phase at sample 0 was phaseAfter - n * step, so (n * step - phaseAfter + angle) / step
    // is an instant at the pulse angle. The remainder lies within one turn either way; taking off
    // a period puts x before the block, so no early pulse is missed. With n = 100, a period of 10
    // and phase and angle 0, x starts at -10 and samples 0, 10 to 90 are marked.
    const double e = std::fmod(static_cast<double>(n) * step - phaseAfter + angle, TwoPi);
    double x = e / step - period;
    double last = -1.0; // the last sample marked
    for (;;) {
        double k = std::ceil(x);
        if (k <= last) {
            // Pulses closer than one sample, or before the block: go straight to
            // the first instant after the last marked sample, so that every pass
            // marks a new sample or ends the loop.
            x += (std::floor((last - x) / period) + 1.0) * period;
            k = std::ceil(x);
            // Rounding can still leave k on the last marked sample; stepping on by one guarantees
            // progress.
            if (k <= last)
                k = last + 1.0;
        }
        if (k >= static_cast<double>(n))
            break;
        if (k >= 0.0) {
            dst[static_cast<unsigned int>(k)] |= 1;
            last = k;
        }
        x += period;
    }
}

} // namespace

ZDDemo::ZDDemo() {
    // InitChannels sizes the channel list by channelCount, so the counts are set before Init. The
    // fields below come after it, so their values win over anything Init sets.
    channelCount = 2;
    gainCount = 4;
    Init();
    company = 0;
    version = 1;
    serialNumber = 1;
    year = 4;
}

ZDDemo::~ZDDemo() = default;

void ZDDemo::InitChannels() {
    demoChannels_.assign(channelCount, DemoChannelT{});
    const double now = static_cast<double>(Now());
    for (unsigned char ch = 0; ch < channelCount; ++ch) {
        if (AnalogChannelBaseT* c = Channel(ch)) {
            c->calibrationDate = now;
            c->dcCoupling = false;
        }
        // The generators get 10, 100 and 1000 Hz at magnitude 0. Only the first is then raised to
        // 100 mV, so a new channel delivers a single 10 Hz sine with its pulse at angle 0.
        double f = 10.0;
        for (unsigned char g = 0; g < GeneratorCount; ++g, f *= 10.0)
            SetSineGenerator(ch, g, 0.0, f);
        SetSineGenerator(ch, 0, 100.0, 10.0);
        SetPulseSync(ch, 0, 0.0);
    }
}

ZDDemo::DemoChannelT* ZDDemo::Generators(unsigned char ch) {
    // The second test covers the time before InitChannels has filled the list. The pointer is
    // valid until the list is assigned again.
    return ch < channelCount && ch < demoChannels_.size() ? &demoChannels_[ch] : nullptr;
}

const ZDDemo::DemoChannelT* ZDDemo::Generators(unsigned char ch) const {
    return ch < channelCount && ch < demoChannels_.size() ? &demoChannels_[ch] : nullptr;
}

bool ZDDemo::IsFrequencyAllowed(double frequencyHz) const {
    return frequencyHz >= 0.1 && frequencyHz <= aaCutOffFrequency;
}

double ZDDemo::PhaseStep(double frequencyHz) const {
    // Radians per sample at the rate set at the time of the call: 1000 Hz at 10000 samples per
    // second gives about 0.628.
    return frequencyHz / adcSampleRate * TwoPi;
}

int ZDDemo::StartDAQ(unsigned char ch, double sampleRate, bool) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    // Written as a negation so that NaN is refused too.
    if (!(sampleRate >= 0.1) || sampleRate > maxSampleRate)
        return -100;
    // All channels share one rate: while the device is active another channel can join only at
    // exactly that rate.
    if (deviceActive && sampleRate != adcSampleRate)
        return -104;
    adcSampleRate = sampleRate;
    c->active = true;
    deviceActive = true;
    return 0;
}

int ZDDemo::StopDAQ(unsigned char ch) {
    AnalogChannelBaseT* c = Channel(ch);
    if (!c)
        return -100;
    if (!c->active)
        return 0;
    // Cleared before the loop, so this channel does not count as one that keeps the device active.
    c->active = false;
    SetGain(ch, 0, false);
    for (unsigned char i = 0; i < channelCount; ++i) {
        const AnalogChannelBaseT* other = Channel(i);
        if (other && other->active)
            return 0;
    }
    // The device goes inactive even when the mutex is not obtained in time.
    const DWORD w = WaitForSingleObject(acquisitionMutex, 2000);
    deviceActive = false;
    // An abandoned mutex is also owned by the waiting thread and must be released; after a timeout
    // it is not owned and must not be.
    if (w == WAIT_OBJECT_0 || w == WAIT_ABANDONED)
        ReleaseMutex(acquisitionMutex);
    return 0;
}

int ZDDemo::GetData(unsigned char ch, short* dst, unsigned int& count) {
    AnalogChannelBaseT* c = Channel(ch);
    DemoChannelT* d = Generators(ch);
    if (!c || !d)
        return -100;
    if (!c->active)
        return -110;
    if (!dst)
        return -112;
    // count is only read: on success exactly that many samples are written.
    const unsigned int n = count;
    if (n == 0)
        return 0;

    std::vector<double> sum(std::min(n, BlockLength));
    for (unsigned int start = 0; start < n; start += BlockLength) {
        const unsigned int len = std::min(n - start, BlockLength);
        // Each call continues at the phase the last one stored, so block edges show no jump. 10000
        // samples are made as 4096, 4096 and 1808.
        GenerateSignal(ch, CountsPerMV, sum.data(), len);
        // Bit 0 belongs to the pulse track.
        for (unsigned int k = 0; k < len; ++k)
            dst[start + k] = static_cast<short>(ToCount(sum[k]) & ~1);
    }

    // Runs after all blocks, because MarkPulses expects the phase behind the last of the n
    // samples. Any index from GeneratorCount up, NoPulse included, leaves bit 0 clear throughout.
    if (d->pulseIndex < GeneratorCount) {
        const GeneratorT& p = d->generators[d->pulseIndex];
        MarkPulses(dst, n, p.phaseStep, p.phase, d->pulseAngle);
    }
    return 0;
}

int ZDDemo::GenerateSignal(unsigned char ch, double countsPerMV, double* dst, unsigned int n) {
    AnalogChannelBaseT* c = Channel(ch);
    DemoChannelT* d = Generators(ch);
    if (!c || !d)
        return -100;
    if (!dst && n != 0)
        return -112;
    double phases[GeneratorCount];
    double scales[GeneratorCount];
    // Each gain step multiplies by ten: 100 mV gives a peak of 327.68 counts at step 0 and 3276.8
    // at step 1.
    const double gainFactor = std::pow(10.0, c->gainIndex);
    for (unsigned char g = 0; g < GeneratorCount; ++g) {
        phases[g] = d->generators[g].phase;
        scales[g] = d->generators[g].magnitude * countsPerMV * gainFactor;
    }
    std::fill_n(dst, n, 0.0);
    for (unsigned char g = 0; g < GeneratorCount; ++g) {
        const double step = d->generators[g].phaseStep;
        double phase = phases[g];
        for (unsigned int k = 0; k < n; ++k) {
            dst[k] += std::sin(phase) * scales[g];
            phase += step;
        }
        // Wrapping keeps the stored phase small, so it does not lose precision over a long run;
        // the sine is unaffected.
        if (phase > TwoPi)
            phase = std::fmod(phase, TwoPi);
        d->generators[g].phase = phase;
    }
    return 0;
}

int ZDDemo::ResizeBuffer(unsigned char) {
    return 0;
}

int ZDDemo::SetSN(std::uint32_t sn) {
    return ZDDevice::SetSN(sn);
}

int ZDDemo::SetCompany(unsigned char code) {
    return ZDDevice::SetCompany(code);
}

int ZDDemo::SetSineGenerator(unsigned char ch, unsigned char generator, double magnitudeMV,
                             double frequencyHz) {
    DemoChannelT* d = Generators(ch);
    if (!d || generator >= GeneratorCount)
        return -100;
    // Refused before anything is written, so a bad value leaves the generator and the phases as
    // they were.
    if (!IsFrequencyAllowed(frequencyHz) || !IsMagnitudeAllowed(magnitudeMV))
        return -100;
    GeneratorT& g = d->generators[generator];
    g.magnitude = magnitudeMV;
    g.frequency = frequencyHz;
    g.phaseStep = PhaseStep(frequencyHz);
    // The three sines of a channel always restart together.
    for (GeneratorT& each : d->generators)
        each.phase = 0.0;
    return 0;
}

int ZDDemo::GetSineGenerator(unsigned char ch, unsigned char generator, double& magnitudeMV,
                             double& frequencyHz) const {
    const DemoChannelT* d = Generators(ch);
    // On failure the output arguments stay untouched.
    if (!d || generator >= GeneratorCount)
        return -100;
    magnitudeMV = d->generators[generator].magnitude;
    frequencyHz = d->generators[generator].frequency;
    return 0;
}

int ZDDemo::SetPulseSync(unsigned char ch, unsigned char index, double angleRad) {
    DemoChannelT* d = Generators(ch);
    if (!d || !IsPulseIndexAllowed(index) || !IsPulseAngleAllowed(angleRad))
        return -100;
    d->pulseIndex = index;
    d->pulseAngle = angleRad;
    return 0;
}

int ZDDemo::GetPulseSync(unsigned char ch, unsigned char& index, double& angleRad) const {
    const DemoChannelT* d = Generators(ch);
    if (!d)
        return -100;
    index = d->pulseIndex;
    angleRad = d->pulseAngle;
    return 0;
}

int ZDDemo::GetConfiguration(TStringList* lines) const {
    if (!lines)
        return 0;
    for (unsigned char ch = 0; ch < demoChannels_.size() && ch < channelCount; ++ch) {
        const DemoChannelT& d = demoChannels_[ch];
        lines->Add(ChannelKey("PulseSyncIndex", ch) + "=" + IntToStr(static_cast<int>(d.pulseIndex)));
        lines->Add(ChannelKey("PulseAngle_rad", ch) + "=" + FloatToStr(d.pulseAngle));
        for (unsigned char g = 0; g < GeneratorCount; ++g) {
            const GeneratorT& gen = d.generators[g];
            // Settings only: phases are not stored, and SetConfiguration restarts them at 0. A new
            // channel writes "Magnitude_mV_0_0=100".
            lines->Add(GeneratorKey("Magnitude_mV", ch, g) + "=" + FloatToStr(gen.magnitude));
            lines->Add(GeneratorKey("Frequency_Hz", ch, g) + "=" + FloatToStr(gen.frequency));
        }
    }
    return 0;
}

int ZDDemo::SetConfiguration(ConfigIOT& reader) {
    // A value the setters would refuse is read as if its key were missing; a
    // stored frequency is thereby never below 0.1 Hz, which keeps the pulse
    // placement moving.
    for (unsigned char ch = 0; ch < demoChannels_.size() && ch < channelCount; ++ch) {
        DemoChannelT& d = demoChannels_[ch];
        const int index = reader.Read(ChannelKey("PulseSyncIndex", ch), 0);
        const double angle = reader.Read(ChannelKey("PulseAngle_rad", ch), 0.0);
        d.pulseIndex = IsPulseIndexAllowed(index) ? static_cast<unsigned char>(index) : 0;
        d.pulseAngle = IsPulseAngleAllowed(angle) ? angle : 0.0;
        for (unsigned char g = 0; g < GeneratorCount; ++g) {
            GeneratorT& gen = d.generators[g];
            const double magnitude = reader.Read(GeneratorKey("Magnitude_mV", ch, g), 1.0);
            const double frequency = reader.Read(GeneratorKey("Frequency_Hz", ch, g), 1.0);
            gen.magnitude = IsMagnitudeAllowed(magnitude) ? magnitude : 1.0;
            // A stored 0 Hz becomes 1 Hz here, whereas SetSineGenerator would answer -100.
            gen.frequency = IsFrequencyAllowed(frequency) ? frequency : 1.0;
            gen.phaseStep = PhaseStep(gen.frequency);
            gen.phase = 0.0;
        }
    }
    // Success is the number of channels here, not 0 as in the other methods.
    return channelCount;
}
