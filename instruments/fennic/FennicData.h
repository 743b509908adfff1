// One result data set of an analyzer channel. A data set
// copies the newest spectrum that reaches its endpoint into a DataSetT, at
// most once per acquisition cycle; the window clears the new-data flag after
// drawing.
#pragma once

#include "DataSets.h"
#include "FennicPeaks.h"

#include <memory>

class FennicChannel;
class TForm_Fennic;
class VAZEndpoint;
class VAZModule;

class FFTDataT {
public:
    // Creates the set's endpoint (complex floats, frequency domain) through
    // the channel, bound to the channel's window.
    FFTDataT(FennicChannel* channel, int index);
    ~FFTDataT();
    FFTDataT(const FFTDataT&) = delete;
    FFTDataT& operator=(const FFTDataT&) = delete;

    // Drops the data set; both flags false.
    void Clear();
    // A fresh data set of count points; a spacing above 0 also gets a bin set
    // of that width. A negative count gives an empty set.
    void Allocate(double spacing, int count);
    // Only with a data set and a width above 0: a new, empty bin set.
    void SetBinWidth(double width);
    // Only with data and a resolution above 0: keeps the resolution and drops
    // the reduced display data (rebuilt at that resolution).
    void SetDisplayResolution(double resolution);
    // Copies the newest spectrum when from is this set's endpoint; 0 when
    // taken or ignored, -105 without a buffer.
    int TakeData(VAZModule* from);

    bool NewData = false;
    bool HasData = false;
    // Owned by the channel (it deletes its endpoints).
    VAZEndpoint* Endpoint = nullptr;
    std::unique_ptr<DataSetT<float>> Data;
    // The endpoint's SI multiplier at the last copy.
    double SIMultiplier = 1.0;
    // Display resolution in Hz (0: none set).
    double DisplayResolution = 0.0;
    int Index;
    TForm_Fennic* Window;
    FennicChannel* Channel;
};
