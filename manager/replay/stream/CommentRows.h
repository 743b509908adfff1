// Comment rows: the timeline's form of a recording's comments (a note
// without a time, at an instant, over a range, and blanked ranges), with
// times in seconds from the recording start, and the conversions between a
// row and its stream comment (times in 1/524,288,000 s on the stream's own
// time base). Main thread only.
#pragma once

#include "Timehelper.h"
#include "UnicodeString.h"

#include <cstdint>
#include <memory>

class HVKCommentT;

class CommentDataT {
public:
    // Bits of `changes`.
    static constexpr int chNew = 1;
    static constexpr int chErased = 2;
    static constexpr int chEdited = 4;
    static constexpr int chHandedOver = 32;
    // The kind of a blanked range (low six bits of `kind`).
    static constexpr std::uint8_t BlankedKind = 3;
    static constexpr std::uint8_t KindMask = 0x3F;

    CommentDataT() = default;
    virtual ~CommentDataT();
    CommentDataT(const CommentDataT&) = delete;
    CommentDataT& operator=(const CommentDataT&) = delete;

    // Seconds from the start of the recording.
    virtual SecondsT GetBegin() const = 0;
    virtual SecondsT GetEnd() const = 0;
    // Texts of the grid columns "Anfang" and "Ende".
    virtual AnsiString GetBeginText() const = 0;
    virtual AnsiString GetEndText() const = 0;
    // Writes the row's times into streamComment; start is the reader's start
    // time in stream ticks (1/8000 s).
    virtual void WriteTimes(std::uint64_t start) = 0;

    // Stores t trimmed at both ends, without carriage returns.
    void SetText(const AnsiString& t);

    std::uint8_t kind = 0;
    // The reader's comment this row stands for; not owned, null until the
    // row was handed to the reader.
    HVKCommentT* streamComment = nullptr;
    AnsiString text;
    int changes = 0;
};

// A note without a time.
class CommentData0T : public CommentDataT {
public:
    SecondsT GetBegin() const override { return 0.0; }
    SecondsT GetEnd() const override { return 0.0; }
    AnsiString GetBeginText() const override { return AnsiString(); }
    AnsiString GetEndText() const override { return AnsiString(); }
    void WriteTimes(std::uint64_t) override {}
};

// A note at one instant.
class CommentData1T : public CommentDataT {
public:
    explicit CommentData1T(double t = 0.0) : time(t) {}
    SecondsT GetBegin() const override { return time; }
    SecondsT GetEnd() const override { return time; }
    AnsiString GetBeginText() const override;
    AnsiString GetEndText() const override { return AnsiString(); }
    void WriteTimes(std::uint64_t start) override;

    double time = 0.0;
};

// A note over a time range.
class CommentData2T : public CommentDataT {
public:
    CommentData2T(double b = 0.0, double e = 0.0) : begin(b), end(e) {}
    SecondsT GetBegin() const override { return begin; }
    SecondsT GetEnd() const override { return end; }
    AnsiString GetBeginText() const override;
    AnsiString GetEndText() const override;
    void WriteTimes(std::uint64_t start) override;

    double begin = 0.0;
    double end = 0.0;
};

// What shows a blanked range on the chart; the chart side derives from it
// and removes its band when destroyed.
class RangeBandT {
public:
    virtual ~RangeBandT() = default;
};

// A blanked range: a range row that owns the band that shows it.
class BlankedRangeDataT : public CommentData2T {
public:
    using CommentData2T::CommentData2T;
    ~BlankedRangeDataT() override;

    std::unique_ptr<RangeBandT> band;
};

// Fine ticks (1/524,288,000 s) of a seconds value of a row, on the stream's
// time base: (floor(t * 8000) + start) * 65536; limited to the counter's
// range, a time that is no number counts as 0.
std::uint64_t CommentRowTicks(double seconds, std::uint64_t start);

// A row for a stream comment, times relative to start (stream ticks); none
// for no comment or one that a later comment replaced.
std::unique_ptr<CommentDataT> MakeCommentRow(HVKCommentT* comment, std::uint64_t start);

// Brings the row's stream comment up to date with its changes. Returns a new
// comment for the caller to add to the comment set (the row had none, or
// its comment is already in the file), else none.
std::unique_ptr<HVKCommentT> WriteCommentRow(CommentDataT& row, std::uint64_t start);
