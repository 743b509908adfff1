// Fractional-octave band analysis: the base-10 band system (band selection,
// exact and nominal mid frequencies, band edges, the band filters' order per
// octave divider) and the module that builds a filter bank with one detector
// per band under a signal source and hands on one level per band and pass.
//
// The module hangs under the stream collector that gathers its detectors; the
// bank, detectors and collector are modules of the graph and live by its
// rules. The module owns only its frequency and gain lists.
#pragma once

#include "VAZModule.h"

#include <vector>

// Band selection shared by the static operations and the module: the bands of
// the divider whose exact or nominal mid frequencies lie between fLow and
// fHigh (a limit on a mid frequency selects that band; 20 Hz to 20 kHz holds
// the 31 third octaves from the nominal 20 Hz band to the 20 kHz one).
// Reports the first and the last selected mid frequency and the band count (0
// or negative when the range holds no band); with an array, writes up to
// min(count, capacity) mid frequencies by repeated multiplication from the
// first. Returns the number written. Invalid arguments (divider outside 1 to
// 6, fLow not below fHigh, a limit that is not a positive finite number) zero
// every output and the array's first capacity entries.
int CalcBandFrequencies(int divider, double fLow, double fHigh, double* firstMid, double* lastMid,
                        int* count, double* mids = nullptr, int capacity = 0);

// Rounds n mid frequencies for display: three significant digits while the
// leading digits lie from 1.00 to 4.00, else two; dividers 1 and 3 move the
// last digit onto the preferred series.
void CalcNominalFrequencies(int divider, int n, const double* mids, double* nominal);

class VAZSubOctave : public VAZModule {
public:
    VAZSubOctave();
    ~VAZSubOctave() override;

    // ---- Band frequencies ----
    // First and last mid frequency and count of the selection; always 0.
    static int ProposeFrequencyBounds(int divider, double fLow, double fHigh, double& firstMid,
                                      double& lastMid, int& count);
    // Writes up to capacity mid frequencies; count gets the full band count.
    // Returns the number written, 0 for invalid arguments.
    static int GetFrequencyBands(int divider, double fLow, double fHigh, double* mids, int capacity,
                                 int& count);
    // Rebuilds the mid, band-edge and nominal lists from divider and range.
    void calculate_frequencies();
    // Filter order of the band filters for the divider; -1 while unset.
    int GetOrder();

    // ---- Settings ----
    // -100 outside 1 to 6.
    int SetOctaveDivider(int divider);
    int GetOctaveDivider();
    // -100 unless 0.1 <= fLow < fHigh <= 40000.
    int SetFrequencyRange(double fLow, double fHigh);
    int GetFrequencyRange(double& fLow, double& fHigh);

    void GetMidFrequencies(std::vector<double>& out);
    void GetBandEdgeFrequencies(std::vector<double>& out);
    void GetNominalMidFrequencies(std::vector<double>& out);
    // The list's own storage (valid until the list changes); null and 0 when
    // empty.
    void GetMidFrequencies(const double*& values, int& count);
    void GetBandEdgeFrequencies(const double*& values, int& count);
    void GetNominalMidFrequencies(const double*& values, int& count);

    // Detector type number (100, 102, 104, 110 to 113, 116, 118, 120; any
    // other: none), its time setting, and n integrations (n > 0) or -n
    // differentiations (n < 0) per band. Stored unchecked; 0.
    int SetSlowResultParameters(int slowResultType, double slowResultParameter,
                                int integrationCount);
    int GetSlowResultParameters(int& slowResultType, double& slowResultParameter,
                                int& integrationCount);

    // ---- Chain ----
    // Builds the band bank under the parent, then ResetSlowResults. -100 for
    // a divider outside 1 to 6 or a null parent, -105 when no band lies in
    // the range.
    int ConstructModuleChain(VAZModule* parent);
    // New detectors and a new collector behind the band modules; the module
    // moves under the new collector. 0.
    int ResetSlowResults();

    // ---- Module ----
    // One value per band, lowest first, times the band's gain correction.
    int SignalProcessing() override;
    // The collector delivers SI values already; ignored, 0.
    int SetSIMultiplier(double multiplier) override;
    // The collector's size: one value per band.
    unsigned int CalcOutBufferSize() override;

protected:
    // Last module of each band's filter chain, lowest band first; not owned.
    std::vector<VAZModule*> bandModules;
    int octaveDivider = 0;
    double lowerFrequency = 0.0;
    double upperFrequency = 0.0;
    std::vector<double> midFrequencies;
    std::vector<double> bandEdges;
    // Removes the bank's own gain at each band's mid frequency.
    std::vector<double> gainCorrections;
    std::vector<double> nominalMidFrequencies;
    int slowResultType = 0;
    double slowResultParameter = 0.0;
    double integrationCount = 0.0;
};

// Always a new module (1): sets range, divider and slow-result parameters and
// builds its chain under the parent, ignoring their results. A module whose
// settings were refused comes back without a chain, unconnected, and is the
// caller's to delete. A null parent creates nothing: -100, module null.
int VAZAutoConnect(VAZSubOctave*& module, VAZModule* parent, double fLow, double fHigh, int divider,
                   int integrationCount, int slowResultType, double slowResultTime);
