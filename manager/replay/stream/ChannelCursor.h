// A read position in one channel's amplitude summary, for drawing the level
// of a whole recording entry by entry.
#pragma once

#include "HVKIndex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ChannelCursorT {
public:
    // offset: the stream's start time in stream ticks. The summary is not
    // owned and must outlive the cursor unchanged.
    ChannelCursorT(const std::vector<AmplitudeArrayT>& summary, std::uint64_t offset);

    // To the first entry of the first array that reaches past x seconds after
    // the offset.
    void Seek(double seconds);
    void Next();

    bool Exhausted() const { return array_ >= summary_->size(); }
    // The current entry (stream ticks); meaningless once exhausted.
    std::uint64_t EntryStart() const { return entryStart_; }
    std::uint64_t EntryEnd() const { return entryEnd_; }
    std::uint8_t Value() const { return value_; }
    std::uint64_t Offset() const { return offset_; }

private:
    // Stands on the first entry of the current array or a later one that has
    // entries.
    void EnterArray();

    const std::vector<AmplitudeArrayT>* summary_;
    std::size_t array_ = 0;
    std::size_t entry_ = 0;
    std::uint64_t offset_ = 0;
    std::uint64_t entryStart_ = 0;
    std::uint64_t entryEnd_ = 0;
    std::uint8_t value_ = 0;
};
