// The spectrum history of the 3D analyzer's channel: a ring of entries, each
// holding one spectrum with the time it arrived. The data sets are allocated
// once per start; every arriving spectrum is copied into the entry at the
// write position, which then moves on and wraps, so a full ring overwrites
// its oldest spectrum.
#pragma once

#include "DataSets.h"

#include <deque>
#include <memory>

class Fennic3DChannel;
class TForm_Fennic3D;
class VAZEndpoint;
class VAZModule;

// One entry of the history.
class FFTDataT {
public:
    // Entry `index` of the channel's history; the endpoint is the channel's
    // spectrum endpoint (shared by all entries, not owned). Channel and
    // endpoint may be null (a detached entry).
    FFTDataT(Fennic3DChannel* channel, int index, VAZEndpoint* endpoint = nullptr);
    ~FFTDataT();
    FFTDataT(const FFTDataT&) = delete;
    FFTDataT& operator=(const FFTDataT&) = delete;

    // Frees the data set; not filled, time 0.
    void Clear();
    // Clear, then a data set of count lines at spacing; a spacing above 0
    // also gets a min/max binning of that width. A negative count gives an
    // empty set.
    void Allocate(double spacing, int count);
    // Without a data set or for a width not above 0 nothing; else a new,
    // empty binning of that width.
    void SetBinWidth(double width);
    // Takes the spectrum of module: -100 when it is not this entry's
    // endpoint, -105 without a complex buffer or with an empty one. Else it
    // copies min(buffer count, data-set size) values (lines the buffer did
    // not deliver keep their value), sets line 0 to the smallest normal
    // float, stores the endpoint's SI multiplier in siMultiplier, takes time,
    // sets fresh and filled and returns 0.
    int ProcessData(VAZModule* module, double time, double& siMultiplier);
    // Lines holding delivered values since the last Allocate (0 .. count).
    unsigned StoredLines() const { return stored; }
    // Spectra this entry has taken since it was made: a drawing that keeps
    // what it drew of the entry sees by it that a new one arrived.
    unsigned long long Taken() const { return taken; }

    bool fresh = false;
    bool filled = false;
    VAZEndpoint* endpoint = nullptr;
    std::unique_ptr<DataSetT<float>> data;
    int index = 0;
    double time = 0.0;
    TForm_Fennic3D* window = nullptr;
    Fennic3DChannel* channel = nullptr;

private:
    unsigned stored = 0;
    unsigned long long taken = 0;
};

// The ring of entries with its write position and data status.
class SpectrumHistoryT {
public:
    SpectrumHistoryT() = default;
    ~SpectrumHistoryT();
    SpectrumHistoryT(const SpectrumHistoryT&) = delete;
    SpectrumHistoryT& operator=(const SpectrumHistoryT&) = delete;

    // Destroys every entry and appends capacity new ones (negative: none).
    void Rebuild(int capacity, Fennic3DChannel* channel, VAZEndpoint* endpoint);
    // Allocate on every entry; write position 0.
    void Allocate(double spacing, int count);
    // Clear on every entry; write position 0.
    void Clear();
    // Clears the fresh flag of every entry.
    void ClearFresh();
    // Offers a module to the entry at the write position; on 0 the write
    // position moves on (wrapping) and the received count grows. The entry's
    // code otherwise (-100, -105); -105 with an empty ring.
    int Offer(VAZModule* module, double time, double& siMultiplier);
    // Received count, data status and start state: 0, not full.
    void ResetStatus();

    int Capacity() const { return static_cast<int>(entries.size()); }
    bool Empty() const { return entries.empty(); }
    FFTDataT* Entry(int i) const;
    unsigned WriteIndex() const { return writeIndex; }
    int Received() const { return received; }
    bool Full() const { return full; }
    // -1 for an empty ring, else the entry before the write position.
    int LastIndex() const;
    // The entry at LastIndex is filled.
    bool HasLast() const;
    // The cursor's entry when cursorIndex ≥ 0, else the newest entry.
    int ShownIndex(int cursorIndex) const;
    // Null for an empty ring; the shown entry when filled, else entry 0.
    FFTDataT* ShownEntry(int cursorIndex) const;
    // Percentage of the ring filled since start (received × 100 / capacity,
    // truncated, at most 100); -1 once frozen (the status has passed 100 %).
    // Passing 100 % shows 100 once more and freezes.
    int NextDataStatus();

private:
    std::deque<FFTDataT*> entries;
    unsigned writeIndex = 0;
    int received = 0;
    bool full = false;
};
