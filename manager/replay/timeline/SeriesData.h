// One row of the timeline chart: a recorded channel that feeds an engine
// input, its start and stop events, its amplitude summary and the series
// that draws its envelope.
#pragma once

#include "Chart.h"
#include "HVKHistory.h"
#include "HVKIndex.h"
#include "UnicodeString.h"

#include <vector>

class HVKChannelT;
class VAZInput;

class SeriesDataT {
public:
    SeriesDataT() = default;
    // Frees the series, which takes it off the chart.
    ~SeriesDataT();
    SeriesDataT(const SeriesDataT&) = delete;
    SeriesDataT& operator=(const SeriesDataT&) = delete;

    // Y value on the left axis: -1 for the first row, -2 for the second...
    double rowValue = 0;
    // Index of the row's custom label among the left axis' items.
    int axisItem = -1;
    UnicodeString label;
    // Owned by the reader.
    HVKChannelT* channel = nullptr;
    VAZInput* input = nullptr;
    // The reader's events of this channel (owned by the reader's history).
    const std::vector<StreamHistoryEventT>* history = nullptr;
    // The channel's amplitude summary (owned by the channel).
    const std::vector<AmplitudeArrayT>* amplitudes = nullptr;
    // Owned; on the chart while the record lives.
    TFastLineSeries* series = nullptr;
    // Rows per amplitude unit.
    double scale = 0;
    // Points the current drawing has written so far (overwritten in place).
    int pointCount = 0;
};
