#include "ChannelCursor.h"

#include "HVKPacket.h"

ChannelCursorT::ChannelCursorT(const std::vector<AmplitudeArrayT>& summary, std::uint64_t offset)
    : summary_(&summary), offset_(offset) {
    EnterArray();
}

void ChannelCursorT::EnterArray() {
    // Arrays without entries have nothing to stand on.
    while (array_ < summary_->size() && (*summary_)[array_].Values.empty()) {
        ++array_;
    }
    entry_ = 0;
    if (array_ < summary_->size()) {
        const AmplitudeArrayT& a = (*summary_)[array_];
        entryStart_ = a.StartTime;
        entryEnd_ = a.StartTime + a.CycleLength;
        value_ = a.Values.front();
    }
}

void ChannelCursorT::Seek(double seconds) {
    const double ticks = static_cast<double>(HVK::TicksPerSecond);
    const double target = seconds + static_cast<double>(offset_) / ticks;
    array_ = 0;
    while (array_ < summary_->size() &&
           static_cast<double>((*summary_)[array_].EndTime) / ticks - 0.000001 < target) {
        ++array_;
    }
    EnterArray();
}

void ChannelCursorT::Next() {
    if (Exhausted()) {
        return;
    }
    const AmplitudeArrayT& a = (*summary_)[array_];
    if (++entry_ >= a.Values.size()) {
        ++array_;
        EnterArray();
        return;
    }
    entryStart_ += a.CycleLength;
    entryEnd_ += a.CycleLength;
    value_ = a.Values[entry_];
}
