// Peak search over a complex spectrum: finds the prominent maxima of the
// magnitudes inside a frequency band, strongest first, and in the half-value
// mode also where each peak's flanks cross a level below it.
#pragma once

#include "DataSets.h"
#include "UnicodeString.h"

#include <cstddef>
#include <vector>

// One found peak. Frequencies in Hz; the edges are set in the half-value mode
// only and stay 0 otherwise.
struct FoundPeakT {
    float frequency = 0.0f;
    float amplitude = 0.0f;
    float lowerEdge = 0.0f;
    float upperEdge = 0.0f;
};

// One found peak as an analyzer channel keeps it: the search fills the first
// four fields; the display transfer rewrites frequency and amplitude into
// chart units and records the point whose mark carries the peak's label.
struct PeakDataT {
    float frequency = 0.0f;
    float amplitude = 0.0f;
    // Half-value crossings (peak-list mode 2 only), else 0.
    float lowerEdge = 0.0f;
    float upperEdge = 0.0f;
    // Chart point that carries the peak's label.
    int labelPoint = 0;
    // Labels of neighbouring peaks hidden behind this one.
    int hiddenNeighbours = 0;
    bool labelled = false;
};

// The mark text of a labelled peak: frequencyPrefix + ": " + its frequency,
// and below it (after a CR) amplitudePrefix + ": " + its amplitude, each line
// only when switched on; empty when neither is.
UnicodeString PeakLabelText(const PeakDataT& peak, bool showFrequency, bool showAmplitude,
                            const UnicodeString& frequencyPrefix,
                            const UnicodeString& amplitudePrefix);

// Peak-list modes of the search.
enum : int { kPeakSearchOff = 0, kPeakSearchNormal = 1, kPeakSearchHalfValue = 2 };

// Buffers a search works in, kept by a caller that searches again and again
// so that a search allocates nothing once they have grown to the band: the
// band's magnitudes, the largest of each block of them, which blocks have
// their magnitudes formed, and the records found.
struct PeakSearchScratchT {
    std::vector<float> magnitudes;
    std::vector<float> blockMaxima;
    std::vector<unsigned char> formedBlocks;
    std::vector<FoundPeakT> found;
};

// Lines per block of the search's block maxima.
constexpr std::size_t kPeakSearchBlock = 256;

// The lines a search over fromHz .. toHz reads (see FindPeaks), as blocks of
// the search to ask a sweep over the lines for; false (no lines) for an
// empty or inverted range, a spacing not above 0 and non-finite arguments.
bool PeakSearchBlocks(const DataSetT<float>& data, double fromHz, double toHz,
                      LineBlockNormsT& blocks);

// Rebuilds peaks from the lines floor(fromHz/Δf) .. ceil(toHz/Δf) − 1 of the
// spectrum, clipped to its lines. valleyPercent is the share of a peak's
// height above the sea level that its flanks must fall before the next peak
// counts; seaLevelPercent places the sea level below the strongest peak.
// mode 1 measures every candidate against the strongest peak, mode 2 against
// its own height and records the crossing frequencies (linearly interpolated
// between lines when interpolate is set). At most maxPeaks records, the
// strongest first; a flank that runs into the band's border takes the border
// line as its edge. An empty list for an empty or inverted range, another
// mode, a spacing not above 0, maxPeaks 0 and non-finite arguments.
// swept: the block norms of the same lines, filled by a sweep over them
// since they last changed (PeakSearchBlocks asked for); others are not used.
void FindPeaks(const DataSetT<float>& data, double fromHz, double toHz, double valleyPercent,
               double seaLevelPercent, std::vector<FoundPeakT>& peaks, int mode, bool interpolate,
               unsigned maxPeaks, PeakSearchScratchT& scratch,
               const LineBlockNormsT* swept = nullptr);
void FindPeaks(const DataSetT<float>& data, double fromHz, double toHz, double valleyPercent,
               double seaLevelPercent, std::vector<FoundPeakT>& peaks, int mode, bool interpolate,
               unsigned maxPeaks);

// The same, filling a list of any record that has the four fields of
// FoundPeakT (the rest of each record starts value-initialised).
template <class R>
void FindPeaks(const DataSetT<float>& data, double fromHz, double toHz, double valleyPercent,
               double seaLevelPercent, std::vector<R>& peaks, int mode, bool interpolate,
               unsigned maxPeaks, PeakSearchScratchT& scratch,
               const LineBlockNormsT* swept = nullptr) {
    std::vector<FoundPeakT>& found = scratch.found;
    FindPeaks(data, fromHz, toHz, valleyPercent, seaLevelPercent, found, mode, interpolate,
              maxPeaks, scratch, swept);
    peaks.clear();
    peaks.reserve(found.size());
    for (const FoundPeakT& f : found) {
        R r{};
        r.frequency = f.frequency;
        r.amplitude = f.amplitude;
        r.lowerEdge = f.lowerEdge;
        r.upperEdge = f.upperEdge;
        peaks.push_back(r);
    }
}
template <class R>
void FindPeaks(const DataSetT<float>& data, double fromHz, double toHz, double valleyPercent,
               double seaLevelPercent, std::vector<R>& peaks, int mode, bool interpolate,
               unsigned maxPeaks) {
    PeakSearchScratchT scratch;
    FindPeaks(data, fromHz, toHz, valleyPercent, seaLevelPercent, peaks, mode, interpolate,
              maxPeaks, scratch);
}
