// The course of the machine speed over one measurement, compressed to one
// entry per change of the speed bin, and a reader that thins it further to
// one point per drawing step.
#pragma once

#include <cstdint>
#include <deque>

class FrequencyHistoryT {
public:
    // `width` is the bin width in Hz; two bin speeds within `tolerance`
    // count as equal. The history starts empty: the creator adds the first
    // entry.
    FrequencyHistoryT(double width, double tolerance);

    // Adds the speed of one cycle at measurement time `time`.
    void Add(double speed, double time);
    // Appends an entry as it is (the creator's first entry).
    void AddEntry(double speed, double time);

    std::size_t Count() const { return Speeds.size(); }
    double Width() const { return BinWidth; }
    double Tolerance() const { return BinTolerance; }

    double BinWidth;
    double BinTolerance;
    std::deque<double> Speeds;
    std::deque<double> Times;
};

class FrequencyHistoryReaderT {
public:
    // `width` is the speed per drawing step in Hz.
    FrequencyHistoryReaderT(const FrequencyHistoryT* history, double width);

    // Positions the reader on the last entry before `time`; speed and
    // entry time are 0 when there is none.
    void SeekBefore(double time, double& speed, double& entryTime);
    // The next entry that leaves the drawing step of `speed`; false with
    // the last entry's values at the end.
    bool Next(double& speed, double& entryTime);

    const FrequencyHistoryT* History;
    double Width;
    double Tolerance;
    std::uint32_t Index = 0;
};
