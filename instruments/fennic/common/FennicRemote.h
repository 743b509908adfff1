// Records of the commands a host instrument (the oscilloscope) sends to its
// remote analyzer window, and of the host's answer to the analyzer's layout
// query. Host and analyzer include this one header, so both sides agree on
// the layout; every field is pointer-sized.
#pragma once

#include <cstdint>

class VAZInput;
class VAZModule;

// Command codes between host and remote analyzer.
enum FennicRemoteCode : int {
    kRemoteAddChannel = 8,
    kRemoteRemoveChannel = 9,
    kRemoteDataModule = 108,
    kRemoteHostLayout = 209,
    kRemoteInput = 307,
    kRemoteTimeIndex = 308,
    kRemoteSamplesPerFrame = 310,
    kRemoteSampleRate = 311,
    kRemoteAnalysisFmin = 312,
    kRemoteAnalysisFmax = 313,
};

// Codes 108, 307 and 308: one host channel. 108 carries the host's data module
// of the channel in Object, 307 the channel's engine input; 308 carries the
// active time index in Argument. Reserved fields are neither written nor read.
struct FennicChannelRecordT {
    std::intptr_t HostChannel = 0;
    std::intptr_t Argument = 0;
    std::intptr_t Reserved1 = 0;
    std::intptr_t Reserved2 = 0;
    void* Object = nullptr;
    std::intptr_t Reserved3 = 0;

    VAZModule* DataModule() const { return static_cast<VAZModule*>(Object); }
    VAZInput* Input() const { return static_cast<VAZInput*>(Object); }
};

// Code 310: the host's record length in samples.
struct FennicFrameSizeRecordT {
    std::intptr_t SamplesPerFrame = 0;
};

// Code 311: sample rate and low-pass corner (maximum signal frequency), Hz.
struct FennicSampleRateRecordT {
    const double* SampleRate = nullptr;
    const double* LowPass = nullptr;
};

// Codes 312 and 313: a frequency in Hz.
struct FennicFrequencyRecordT {
    double Frequency = 0;
};

// Code 209: the host writes its channel layout, 2 for the transfer-function
// layout (host channel 0 is the reference), 1 otherwise.
struct FennicHostLayoutRecordT {
    std::intptr_t Layout = 0;
};
