// The reading side of stream comments: a record 24 read back into a comment,
// references linked inside the set, effective times and texts taken along
// reference chains, and comments written again for write-back and export.
// A reference only ever links to an earlier comment of the set, so chains end
// and are walked in loops.
#include "HVKRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint8_t kStartAndEnd = HVKCommentT::cfTime | HVKCommentT::cfEndTime;

// Reads fields of one payload, never past its end.
class PayloadReaderT {
public:
    PayloadReaderT(const std::uint8_t* p, std::size_t n) : p_(p), n_(p != nullptr ? n : 0) {}

    bool Has(std::size_t k) const { return n_ - at_ >= k; }
    std::uint8_t Byte() { return p_[at_++]; }
    std::uint32_t U32() {
        const std::uint32_t v = HVK::GetU32(p_ + at_);
        at_ += 4;
        return v;
    }
    std::uint64_t U64() {
        const std::uint64_t v = HVK::GetU64(p_ + at_);
        at_ += 8;
        return v;
    }
    std::size_t Left() const { return n_ - at_; }
    const std::uint8_t* Here() const { return p_ + at_; }
    void Skip(std::size_t k) { at_ += k; }

private:
    const std::uint8_t* p_;
    std::size_t n_;
    std::size_t at_ = 0;
};

// Compares a time in 1/524288000 s with one in stream ticks (65536 to one),
// exactly and without overflow: -1, 0 or 1.
int CompareFineToTicks(std::uint64_t fine, std::uint64_t ticks) {
    const std::uint64_t whole = fine >> 16;
    if (whole != ticks) {
        return whole < ticks ? -1 : 1;
    }
    return (fine & 0xFFFF) != 0 ? 1 : 0;
}

} // namespace

int HVKCommentT::ReadRecord(const HVKPacketHeaderT& record, std::uint64_t packetTime) {
    referenced_ = nullptr;
    PayloadReaderT in(record.Body(), static_cast<std::size_t>(std::max(record.BodyLength(), 0)));
    if (!in.Has(2)) {
        return rcPayloadShort;
    }
    flags_ = in.Byte();
    second_ = in.Byte();
    id_ = 0;
    if (flags_ & cfId) {
        if (!in.Has(8)) {
            return rcPayloadShort;
        }
        id_ = in.U64();
    }
    reference_ = 0;
    if (flags_ & cfReference) {
        if (!in.Has(4)) {
            return rcPayloadShort;
        }
        reference_ = in.U32();
    }
    // Offsets count back from the packet time; unsigned arithmetic undoes
    // the writer's subtraction whatever the values.
    const std::uint64_t packetFine = packetTime * HVK::CommentTimeFactor;
    time_ = 0;
    endTime_ = 0;
    if (flags_ & cfTime) {
        if (!in.Has(8)) {
            return rcPayloadShort;
        }
        time_ = packetFine - in.U64();
        if (flags_ & cfEndTime) {
            if (!in.Has(8)) {
                return rcPayloadShort;
            }
            endTime_ = packetFine - in.U64();
        }
    }
    const auto* textStart = reinterpret_cast<const char*>(in.Here());
    const std::size_t left = in.Left();
    const void* zero = left > 0 ? std::memchr(textStart, 0, left) : nullptr;
    const std::size_t textLength =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - textStart) : left;
    text_.assign(textStart, textLength);
    in.Skip(textLength);
    attachment_.clear();
    // Behind the terminating 0 byte, a single byte is no attachment.
    if (in.Left() >= 3) {
        in.Skip(1);
        attachment_.assign(reinterpret_cast<const char*>(in.Here()), in.Left());
    }
    recordId_ = record.SecondTag;
    return 0;
}

std::uint64_t HVKCommentT::GetStart() const {
    const HVKCommentT* c = this;
    while (c->referenced_ != nullptr && (c->flags_ & cfTime) == 0) {
        c = c->referenced_;
    }
    return c->time_;
}

std::uint64_t HVKCommentT::GetEnd() const {
    const HVKCommentT* c = this;
    while (c->referenced_ != nullptr && (c->flags_ & kStartAndEnd) != kStartAndEnd) {
        c = c->referenced_;
    }
    return c->endTime_;
}

std::string HVKCommentT::GetFullText() const {
    std::vector<const HVKCommentT*> chain{this};
    while (chain.back()->referenced_ != nullptr && (chain.back()->flags_ & cfContinues) != 0) {
        chain.push_back(chain.back()->referenced_);
    }
    std::string text;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        text += (*it)->text_;
    }
    return text;
}

void HVKCommentT::SetText(std::string_view text, bool continues) {
    SetText(text);
    if (continues) {
        flags_ |= cfContinues;
    } else {
        flags_ &= static_cast<std::uint8_t>(~cfContinues);
    }
}

HVKPacketHeaderT& HVKCommentT::AddRecord(PacketPoolT& pool, std::uint64_t packetTime,
                                         std::uint32_t counter) const {
    HVKPacketHeaderT& r = AddRecord(pool, packetTime);
    r.SecondTag = counter;
    return r;
}

void HVKCommentT::WriteRenumbered(PacketPoolT& pool, std::uint32_t& recordCounter,
                                  std::uint64_t packetTime) {
    ++recordCounter;
    std::vector<std::uint8_t> body = RecordBody(packetTime);
    if (flags_ & cfReference) {
        // The reference field follows flags, kind and the optional tag value.
        const std::size_t at = 2 + ((flags_ & cfId) ? 8 : 0);
        HVK::PutU32(body.data() + at, referenced_ != nullptr ? referenced_->writtenId_ : 0);
    }
    HVKPacketHeaderT& r = pool.AddRecord(HVK::rtComment, 0, recordCounter);
    std::uint8_t* p = r.AllocBody(static_cast<int>(body.size()));
    if (!body.empty()) {
        std::memcpy(p, body.data(), body.size());
    }
    writtenId_ = recordCounter;
}

// ---------------------------------------------------------------- the set

int HVKCommentSetT::AddFromRecord(const HVKPacketHeaderT& record, std::uint64_t packetTime) {
    auto comment = std::make_unique<HVKCommentT>(std::string_view(), 0, 0);
    const int result = comment->ReadRecord(record, packetTime);
    if (result >= 32) {
        return result;
    }
    HVKCommentT* added = comment.get();
    Append(std::move(comment));
    constexpr std::uint8_t linking =
        HVKCommentT::cfReference | HVKCommentT::cfContinues | HVKCommentT::cfReplaces;
    if (added->flags_ & linking) {
        HVKCommentT* target = FindReferenced(added->reference_);
        // Only an earlier comment can be referred to: a comment naming
        // itself (or, by its id, a later one) keeps its own times and text.
        if (target != added) {
            added->referenced_ = target;
            if (target != nullptr && (added->flags_ & HVKCommentT::cfReplaces)) {
                target->state_ |= HVKCommentT::csReplaced;
            }
        }
    }
    return result;
}

HVKCommentT* HVKCommentSetT::FindReferenced(std::uint32_t id) {
    if (id == 0) {
        for (auto it = comments_.rbegin(); it != comments_.rend(); ++it) {
            if ((*it)->flags_ == 0) {
                return it->get();
            }
        }
        return nullptr;
    }
    auto it = std::lower_bound(
        comments_.begin(), comments_.end(), id,
        [](const std::unique_ptr<HVKCommentT>& c, std::uint32_t v) { return c->recordId_ < v; });
    return it != comments_.end() && (*it)->recordId_ == id ? it->get() : nullptr;
}

namespace {

// The first comment after the last committed id (all with none committed).
template <class Deque>
auto FirstUncommitted(Deque& comments, std::uint32_t lastCommittedId) {
    if (lastCommittedId == 0) {
        return comments.begin();
    }
    return std::find_if(comments.begin(), comments.end(),
                        [&](const auto& c) { return c->GetRecordId() > lastCommittedId; });
}

} // namespace

void HVKCommentSetT::MarkCommitted() {
    for (auto it = FirstUncommitted(comments_, lastCommittedId_); it != comments_.end(); ++it) {
        (*it)->state_ |= HVKCommentT::csCommitted;
    }
    if (!comments_.empty()) {
        lastCommittedId_ = comments_.back()->recordId_;
    }
}

void HVKCommentSetT::WriteUncommitted(PacketPoolT& pool, std::uint64_t packetTime) const {
    for (auto it = FirstUncommitted(comments_, lastCommittedId_); it != comments_.end(); ++it) {
        const HVKCommentT& c = **it;
        if ((c.flags_ & HVKCommentT::cfReplaces) || c.second_ < HVKCommentT::FirstHiddenKind) {
            c.AddRecord(pool, packetTime, c.recordId_);
        }
    }
}

void HVKCommentSetT::WriteRange(PacketPoolT& pool, std::uint32_t& recordCounter,
                                std::uint64_t packetTime, std::uint64_t from, std::uint64_t to) {
    for (auto& c : comments_) {
        c->state_ &= ~HVKCommentT::csExport;
    }
    for (auto& c : comments_) {
        if ((c->state_ & HVKCommentT::csReplaced) || c->second_ >= HVKCommentT::FirstHiddenKind) {
            continue;
        }
        // Only own times are tested, and with them the effective times are
        // the own ones: no chain is walked here.
        bool inRange;
        if ((c->flags_ & kStartAndEnd) != kStartAndEnd) {
            inRange = (c->flags_ & HVKCommentT::cfTime) == 0 ||
                      (CompareFineToTicks(c->time_, from) >= 0 &&
                       CompareFineToTicks(c->time_, to) <= 0);
        } else {
            inRange = CompareFineToTicks(c->time_, to) < 0 &&
                      CompareFineToTicks(c->endTime_, from) > 0;
        }
        if (!inRange) {
            continue;
        }
        // The comment brings the comments it refers to along.
        for (HVKCommentT* m = c.get(); m != nullptr && (m->state_ & HVKCommentT::csExport) == 0;
             m = m->referenced_) {
            m->state_ |= HVKCommentT::csExport;
        }
    }
    for (auto& c : comments_) {
        if (c->state_ & HVKCommentT::csExport) {
            c->WriteRenumbered(pool, recordCounter, packetTime);
            c->state_ &= ~HVKCommentT::csExport;
        }
    }
}
