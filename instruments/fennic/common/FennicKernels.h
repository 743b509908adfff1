// Computations over spectrum lines that the analyzers share: line counts and
// extents of a frequency range, the conversion of lines into display values,
// phase unwrapping, the limit-curve check and the number text of the axes and
// cursor readouts. None of them touches a chart; the channels and windows
// feed their results into their series.
#pragma once

#include "DataSets.h"
#include "UnicodeString.h"

#include <complex>
#include <functional>
#include <span>
#include <vector>

// A complex spectrum with its min/max display bins.
using SpectrumDataSetT = DataSetT<float>;

// Display value of a line amplitude a: 20·log10(a·scale) in dB, −1e6 for a
// scaled value not above 0; otherwise a·scale.
double DisplayAmplitude(double a, double scale, bool dB);

// Number of lines from floor(f1/spacing) to ceil(f2/spacing):
// ceil(f2/spacing) − floor(f1/spacing). 0 for a spacing not above 0, for
// f2 below f1 or for values beyond any line count.
int CountLinesInRange(double spacing, double f1, double f2);
int CountLinesInRange(const SpectrumDataSetT& data, double f1, double f2);

// The largest of values[start] .. values[start + n − 1], starting from the
// smallest positive normal float; at receives the index of the first maximum
// (start when none is larger). The window is clipped to the values given.
float MaxInRange(std::span<const float> values, unsigned start, unsigned n, unsigned& at);

// Over the lines floor(lo/Δf) to ceil(hi/Δf) − 1 (clipped to the spectrum)
// finds the largest magnitude M; lo becomes the frequency of the first line
// whose magnitude exceeds fraction·M, hi that of the last such line. Both stay
// when no line exceeds it (then false).
bool FindSpectrumExtent(const SpectrumDataSetT& data, double fraction, double& lo, double& hi);

// One step of phase unwrapping in degrees: d = phase − reference brought into
// (−180, 180] by steps of 360; reference += d; returns the new reference.
double UnwrapPhase(double& reference, double phase);

// Converts lines first .. first + count − 1 of a spectrum into row i of the
// arrays (each may be null): x = (first + i)·spacing·hzToDisplay, amplitude =
// |X|·scale (or its dB value, see DisplayAmplitude), phase = atan2(im, re) in
// degrees. Rows whose line lies outside the spectrum hold 0 in every array.
// Returns the number of rows that had a line.
unsigned ConvertSpectrumLines(std::span<const std::complex<float>> lines, long long first,
                              unsigned count, double spacing, float* x, float* amplitude,
                              float* phase, double hzToDisplay, double scale, bool dB);
unsigned ConvertSpectrumLines(const SpectrumDataSetT& data, long long first, unsigned count,
                              float* x, float* amplitude, float* phase, double hzToDisplay,
                              double scale, bool dB);

// Phase of a display bin in degrees: the angle of its mean complex value
// (0 for an empty bin or a zero mean), raised by 360 when negative and
// phase0to360 is set.
float BinPhase(const MinMaxValueT<float>& bin, bool phase0to360);

// A peak as the display transfer labels it: frequency and amplitude in chart
// units (x already scaled, amplitude as displayed).
struct SpectrumPeakT {
    float Frequency = 0;
    float Amplitude = 0;
};

// One display point of the transfer; Peak is the index of the peak labelled
// at this point in the peak list handed in, or −1.
struct SpectrumPointT {
    double X = 0;
    double Y = 0;
    double Phase = 0;
    int Peak = -1;
};

// What a spectrum transfer draws: the points in order, and the values that
// every further point of a longer series takes (x, y and phase of the fill).
struct SpectrumTransferT {
    std::vector<SpectrumPointT> Points;
    double FillX = 0;
    double FillY = 0;
    double FillPhase = 0;
};

// Options of one transfer: chart x per Hz, amplitude scale, dB display, the
// phase range (0: −180..180, 1: 0..360, 2: continuous) and whether peaks are
// labelled at all.
struct SpectrumTransferOptionsT {
    double XScale = 1;
    double AmpScale = 1;
    bool dB = false;
    int PhaseRange = 0;
    bool LabelPeaks = false;
    // Labels the largest peak (the first of equal ones) whose frequency lies
    // within the bins a position combines, start·XScale <= f < end·XScale,
    // without matching its amplitude; every position may label one.
    bool LabelInCoveredBins = false;
};

// The min/max display transfer of a spectrum whose bins were filled for
// lo .. hi: one or two points per display step (largest and smallest line of
// the position), a leading and a trailing point, one point holding the last
// value over a run of empty positions, and peak labels at the first position
// within one step whose maximum matches the peak to 0.1 % (or by the rule of
// LabelInCoveredBins). peaks must be sorted by frequency. A step not above 0, or a data set without
// bins, gives no points; at most 2^20 positions are drawn (one per pixel is the use).
SpectrumTransferT TransferSpectrumPoints(const SpectrumDataSetT& data, double lo, double hi,
                                         double step, const SpectrumTransferOptionsT& options,
                                         std::span<const SpectrumPeakT> peaks);
// The same into out, whose points are replaced; labelled is the list of the
// peaks labelled so far that the transfer keeps. A caller that keeps both
// allocates nothing once they have grown to the largest transfer.
void TransferSpectrumPoints(const SpectrumDataSetT& data, double lo, double hi, double step,
                            const SpectrumTransferOptionsT& options,
                            std::span<const SpectrumPeakT> peaks, SpectrumTransferT& out,
                            std::vector<bool>& labelled);
// The same as FillBins(lo, hi) followed by the transfer into out, but when
// the lines can stand in for the bins (DataSetT::LinesAsBins) the points come
// from one sweep over the lines and the bins stay as they were.
void TransferSpectrumLines(SpectrumDataSetT& data, double lo, double hi, double step,
                           const SpectrumTransferOptionsT& options,
                           std::span<const SpectrumPeakT> peaks, SpectrumTransferT& out,
                           std::vector<bool>& labelled);
// The same, with the peaks to label asked for only once the lines are
// swept, so that their search can take what the sweep found: blocks, when
// not null, asks the sweep for block norms too (Filled tells whether it
// gave them), and peaksAfterSweep is called once, before any point is formed.
void TransferSpectrumLines(SpectrumDataSetT& data, double lo, double hi, double step,
                           const SpectrumTransferOptionsT& options, LineBlockNormsT* blocks,
                           const std::function<std::span<const SpectrumPeakT>()>& peaksAfterSweep,
                           SpectrumTransferT& out, std::vector<bool>& labelled);

// A limit segment in Hz and raw magnitude units.
struct LimitSegmentT {
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
};

// True when a line of the spectrum lies above one of the segments: level and
// vertical segments compare with their larger level; sloped ones interpolate
// linearly, or exponentially when logarithmic. A segment whose lines lie
// outside the spectrum compares nothing.
bool CheckLimitSegments(const SpectrumDataSetT& data, std::span<const LimitSegmentT> segments,
                        bool logarithmic);

// Fixed-point text by magnitude: 3 decimals below 1000, 2 below 10000, 1 below
// 100000, 0 below 10000000, else ">9999999" (also for large negative values
// and for values that are not numbers). The user's decimal separator.
UnicodeString FormatAxisValue(double x);
