#include "CommentRows.h"

#include "Formathelper.h"
#include "HVKRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint64_t FinePerTick = 65536;
constexpr double SecondsPerFine = 1.0 / 524288000.0;
// The high bits of the kind that mark an erased comment.
constexpr std::uint8_t ErasedKindBits = 0xC0;

// Seconds of a fine-tick time relative to the start offset; the difference
// is taken in 64-bit integers first, so it may be negative.
double RowSeconds(std::uint64_t fine, std::uint64_t offset) {
    return static_cast<double>(static_cast<std::int64_t>(fine - offset)) * SecondsPerFine;
}

} // namespace

CommentDataT::~CommentDataT() = default;

void CommentDataT::SetText(const AnsiString& t) {
    text = replace_newline(trim_whitespace(t), '\n');
}

AnsiString CommentData1T::GetBeginText() const { return AnsiString(SecondsT(time)); }

void CommentData1T::WriteTimes(std::uint64_t start) {
    if (streamComment != nullptr) {
        streamComment->SetTime(CommentRowTicks(time, start));
    }
}

AnsiString CommentData2T::GetBeginText() const { return AnsiString(SecondsT(begin)); }

AnsiString CommentData2T::GetEndText() const { return AnsiString(SecondsT(end)); }

void CommentData2T::WriteTimes(std::uint64_t start) {
    if (streamComment != nullptr) {
        streamComment->SetTime(CommentRowTicks(begin, start));
        streamComment->SetEndTime(CommentRowTicks(end, start));
    }
}

BlankedRangeDataT::~BlankedRangeDataT() = default;

std::uint64_t CommentRowTicks(double seconds, std::uint64_t start) {
    // Stream ticks first (floor), then 65536 fine ticks to one; anything
    // outside the counter's range is held at its ends.
    constexpr std::uint64_t maxTicks = std::numeric_limits<std::uint64_t>::max() / FinePerTick;
    const double offset =
        std::isfinite(seconds) ? std::clamp(std::floor(seconds * 8000.0), -4e18, 4e18) : 0.0;
    const double total = offset + static_cast<double>(start);
    if (total <= 0.0) {
        return 0;
    }
    if (total >= static_cast<double>(maxTicks)) {
        return maxTicks * FinePerTick;
    }
    // In integers, so that large start times stay exact; the sum lies in
    // range, so unsigned wrap-round of a negative offset gives it.
    const std::uint64_t t = start + static_cast<std::uint64_t>(static_cast<std::int64_t>(offset));
    return (t > maxTicks ? maxTicks : t) * FinePerTick;
}

std::unique_ptr<CommentDataT> MakeCommentRow(HVKCommentT* comment, std::uint64_t start) {
    // A replaced comment lives on in its replacement; one marked erased
    // (both high bits of its kind) is no note at all.
    if (comment == nullptr || (comment->GetState() & HVKCommentT::csReplaced) != 0 ||
        (comment->GetSecondByte() & ErasedKindBits) == ErasedKindBits) {
        return nullptr;
    }
    const std::uint64_t offset = start * FinePerTick;
    const std::uint64_t b = comment->GetStart();
    const std::uint64_t e = comment->GetEnd();
    std::unique_ptr<CommentDataT> row;
    if (b == 0) {
        row = std::make_unique<CommentData0T>();
    } else if (e == 0) {
        row = std::make_unique<CommentData1T>(RowSeconds(b, offset));
    } else {
        row = std::make_unique<CommentData2T>(RowSeconds(b, offset), RowSeconds(e, offset));
    }
    row->SetText(AnsiString(comment->GetFullText()));
    row->changes = 0;
    row->kind = comment->GetSecondByte();
    row->streamComment = comment;
    return row;
}

std::unique_ptr<HVKCommentT> WriteCommentRow(CommentDataT& row, std::uint64_t start) {
    HVKCommentT* c = row.streamComment;
    std::unique_ptr<HVKCommentT> made;
    // Comments the replay build makes carry flag value 2.
    constexpr std::uint8_t madeHere = 2;
    if (c == nullptr) {
        if (row.changes & CommentDataT::chErased) {
            // Never reached the stream: simply dropped.
            row.changes = 0;
            return nullptr;
        }
        made = std::make_unique<HVKCommentT>(std::string_view(), madeHere, 0);
        made->SetState(HVKCommentT::csNew);
        row.streamComment = made.get();
        row.WriteTimes(start);
    } else if (c->GetState() & HVKCommentT::csCommitted) {
        // Already in the file: a new comment replaces it by reference and so
        // takes its times. The reference is the record id the reader links
        // by when the file is read again.
        made = std::make_unique<HVKCommentT>(std::string_view(), madeHere, 0);
        made->SetFlags(static_cast<std::uint8_t>((made->GetFlags() & 0x1F) | HVKCommentT::cfReplaces));
        made->SetReference(c->GetRecordId());
        made->LinkReference(c);
        c->SetState(c->GetState() | HVKCommentT::csReplaced);
        made->SetState(HVKCommentT::csNew);
        row.streamComment = made.get();
    } else {
        c->SetState(c->GetState() | HVKCommentT::csChanged);
    }

    HVKCommentT& target = *row.streamComment;
    if (row.changes & (CommentDataT::chNew | CommentDataT::chEdited)) {
        target.SetText(row.text.bytes(), false);
    }
    if (row.changes & CommentDataT::chNew) {
        target.SetSecondByte(row.kind);
    }
    if (row.changes & CommentDataT::chErased) {
        target.SetSecondByte(static_cast<std::uint8_t>(target.GetSecondByte() | ErasedKindBits));
    }
    row.changes = CommentDataT::chHandedOver;
    return made;
}
