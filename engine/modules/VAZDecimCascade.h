// Low-pass filters that lower the sample rate in the same step.
//
// TVRTPFIRd chains up to twelve fixed linear-phase FIR stages, each halving
// the rate, picked from a small catalogue for the requested cut-off; half-band
// stages compute their non-zero taps only. TVRTPIIRd runs one Butterworth
// low-pass and keeps every down-factor-th value, the factor being the largest
// at which the filter reaches 80 dB at the new Nyquist frequency.
#pragma once

#include "VAZDownSync.h"
#include "VAZFIR.h"
#include "VAZIIR.h"

#include <memory>
#include <vector>

// One stage of the FIR cascade catalogue. For factor 2 with more than three
// stored taps the stored taps are the non-zero taps of a half-band filter of
// length 2 x stored - 3 (its even positions and the centre 0.5); any other
// stage stores its full taps.
struct FirTpStageT {
    int downFactor;
    int numTaps;
    // Highest ratio of cut-off to the stage's input rate that it serves.
    double maxRelCutOff;
    const double* taps;
};

class TVRTPFIRd : public VAZDownSyncModuleT<TVRFIR> {
public:
    static constexpr int kMaxStages = 12;
    static const FirTpStageT fir_tp[];
    static const int num_fir_tp;

    TVRTPFIRd();
    ~TVRTPFIRd() override;

    // The highest cut-off for which a cascade at rate fs has a stage; 0 for
    // fs < 1.
    static double GetLargestDownFrequency(double fs);
    // The cascade's down factor for rate fs and cut-off fc; 1 for fs < 1 or
    // fc < 0.1.
    static int GetDownFactor(double fs, double fc);
    // The output rate under that parent; 0 for a null parent.
    static double GetSampleRate(VAZModule* parent, double fc);
    using DownSyncModuleT<VAZ_SYNC_DECIMATOR>::GetDownFactor;
    using VAZModule::GetSampleRate;

    int SignalProcessing() override;
    double GetPhaseDelay(double f) override;
    double GetGroupDelay(double f) override;
    double GetAmplitudeResponse(double f) override;
    // Chooses the stages for cut-off frequency 1 at the parent's rate and
    // restarts them with zero history; cut-off frequency 2 becomes the usable
    // bandwidth. Returns 0.
    int ReconfigureFilter() override;
    // Takes the other's phase and sets the stage fill counts so that every
    // stage produces its next value at the same input position.
    int UpdateSyncTo(SyncModuleT* other) override;

    // Group delay of the cascade at its input, in seconds.
    double delay_of_cascade() const;

    // Introspection: the chosen stages in order (catalogue indices) and the
    // values each stage holds.
    std::vector<int> GetStageIndices() const;
    std::vector<int> GetFillCounts() const;

private:
    struct StageRecordT {
        const FirTpStageT* stage = nullptr;
        double* buffer = nullptr;
        int fill = 0;
        // Room in the buffer, in values.
        unsigned int capacity = 0;
    };

    static int StageLength(const FirTpStageT& s);
    // Stages for rate fsP and cut-off fc; bandwidth receives the usable band.
    static int ChooseStages(double fsP, double fc, const FirTpStageT* chosen[kMaxStages],
                            double* bandwidth);
    // (Re)allocates the stage buffers for blocks of frameLength input values,
    // keeping what each stage holds.
    void SizeStages(unsigned int frameLength, bool keep);
    int NumStages() const;

    StageRecordT records[kMaxStages + 1];
    std::unique_ptr<double[]> workBuffer;
    // A stage's input split into its even and odd values.
    std::vector<double> splitBuffer;
    // The input block length the stage buffers were sized for.
    unsigned int sizedFrameLength = 0;
    // The parent's rate the cascade was built for.
    double designRate = 0.0;
};

class TVRTPIIRd : public VAZDownSyncModuleT<TVRIIR> {
public:
    TVRTPIIRd();
    ~TVRTPIIRd() override;

    int SignalProcessing() override;
    // The filter was designed at the parent's rate: the responses use that
    // rate, not the decimated one.
    double GetPhaseDelay(double f) override;
    double GetGroupDelay(double f) override;
    double GetAmplitudeResponse(double f) override;

    // One cut-off only: stores nothing, returns 0.
    int SetCutOffFrequency2(double f) override;
    // -100 for a cut-off below 0 or from half the parent's rate on. A cut-off
    // of 0 switches the filter to pass-through.
    int CheckFrequencies() override;
    // Designs the low-pass at the parent's rate and derives the down factor;
    // restarts at phase 0. Returns 0.
    int ReconfigureFilter() override;

    double GetCutOffFrequency() const { return cutOffFrequency1; }

private:
    // The parent's rate of the last design.
    double designRate = 0.0;
    // Filtered values of one block before down-sampling.
    std::vector<double> scratch;
};

// Reuse a child whose cut-off is within 1 %, else create, connect, configure
// and register for synchronisation. 0 reused, 1 created, -100 for a null
// parent or a refused connection.
int VAZAutoConnect(TVRTPFIRd*& module, VAZModule* parent, double cutOff);
// Reuse a child with exactly equal cut-off and order, else create likewise.
int VAZAutoConnect(TVRTPIIRd*& module, VAZModule* parent, double cutOff, unsigned char order);
