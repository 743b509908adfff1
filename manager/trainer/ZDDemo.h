// A front end without hardware: every channel sums three sine generators and
// marks a once-per-period reference pulse in bit 0 of its 16-bit samples.
// Samples are produced only when read, so the simulated time of a channel
// advances by exactly the number of samples its reader asks for.
//
// Results are 0 or a negative code: -100 bad argument, -104 the device runs
// at another sample rate, -110 channel not started, -112 no value array.
#pragma once

#include "ZDDevice.h"

#include <cstdint>
#include <vector>

class ConfigIOT;
class TStringList;

class ZDDemo : public ZDDevice {
public:
    static constexpr unsigned char GeneratorCount = 3;
    // Pulse generator index meaning "no pulses".
    static constexpr unsigned char NoPulse = 3;

    ~ZDDemo() override;

    // sampleRate 0.1 Hz up to the highest sample rate; all running channels of
    // the device share one rate (-104 for another while it is active).
    int StartDAQ(unsigned char ch, double sampleRate, bool ownThread) override;
    // Resets the channel's gain step to 0; the last channel to stop makes the
    // device inactive. A channel that is not running is left as it is.
    int StopDAQ(unsigned char ch) override;
    using ZDDevice::GetData;
    // count values in, all of them delivered: 1 mV of a sine is 3.2768 counts
    // times 10 per gain step, limited to the 16-bit range, in steps of two
    // counts; bit 0 carries the reference pulses.
    int GetData(unsigned char ch, short* dst, unsigned int& count) override;
    // The channels keep no buffer.
    int ResizeBuffer(unsigned char ch) override;
    int SetSN(std::uint32_t sn) override;
    int SetCompany(unsigned char code) override;

    // generator 0 to 2; magnitude in mV (at least 0), frequency 0.1 Hz up to
    // the anti-aliasing cut-off. Restarts all three sines of the channel at
    // phase 0; the phase step follows the ADC sample rate in force now.
    int SetSineGenerator(unsigned char ch, unsigned char generator, double magnitudeMV,
                         double frequencyHz);
    int GetSineGenerator(unsigned char ch, unsigned char generator, double& magnitudeMV,
                         double& frequencyHz) const;
    // index 0 to 2: the generator whose period the pulses follow, 3: no pulses;
    // angle 0 to 2 pi: the phase of that generator at which a pulse is marked.
    int SetPulseSync(unsigned char ch, unsigned char index, double angleRad);
    int GetPulseSync(unsigned char ch, unsigned char& index, double& angleRad) const;

    // Appends the generator settings as key=value lines, channel by channel:
    // PulseSyncIndex_<ch>, PulseAngle_rad_<ch>, then Magnitude_mV_<ch>_<g> and
    // Frequency_Hz_<ch>_<g> for g = 0, 1, 2. Returns 0.
    int GetConfiguration(TStringList* lines) const;
    // Reads what GetConfiguration wrote. A missing key, or a value the setters
    // would refuse, gives 1 mV, 1 Hz, pulse index 0 and angle 0. All phases
    // restart at 0. Returns the channel count.
    int SetConfiguration(ConfigIOT& reader);

protected:
    // Two channels with four gain steps; identity version 1, serial number 1,
    // company 0, year 4.
    ZDDemo();
    // The sum of the channel's sines for its next n samples, in counts at
    // countsPerMV (times 10 per gain step), unrounded; the sines advance past
    // them. The form of the samples is the caller's. -100 bad channel, -112
    // no value array.
    int GenerateSignal(unsigned char ch, double countsPerMV, double* dst, unsigned int n);
    // Allocates the generators once the channel records are in the channel
    // table: 100 mV at 10 Hz on generator 0, silent generators at 100 and
    // 1000 Hz, pulses following generator 0 at 0 rad.
    void InitChannels();

private:
    struct GeneratorT {
        double magnitude = 0.0; // mV peak
        double frequency = 1.0; // Hz
        double phase = 0.0;     // rad, of the next sample
        double phaseStep = 0.0; // rad per sample
    };
    struct DemoChannelT {
        GeneratorT generators[GeneratorCount];
        unsigned char pulseIndex = 0;
        double pulseAngle = 0.0;
    };

    DemoChannelT* Generators(unsigned char ch);
    const DemoChannelT* Generators(unsigned char ch) const;
    // 0.1 Hz up to the anti-aliasing cut-off.
    bool IsFrequencyAllowed(double frequencyHz) const;
    double PhaseStep(double frequencyHz) const;

    std::vector<DemoChannelT> demoChannels_;
};
