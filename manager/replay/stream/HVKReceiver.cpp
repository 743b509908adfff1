/*
 * Steps through a file of sync-marked packets and hands their records to channels, the comment set
 * and the receiver's own fields. Control follows state_: sync word found, header deciphered and
 * checked, body read, tag compared, records walked by DispatchPacket. States are compared by rank,
 * so a step already done returns at once and one taken too early gives rcWrongState. buffer_ holds
 * a single packet and is refilled by the next header read. Results are or-ed bits: values below
 * rcFirstError are warnings and work goes on, anything from there up stops it.
 */
#include "HVKReceiver.h"

#include "HVKCipher.h"
#include "HVKPacketCheck.h"

#include <algorithm>
#include <cstring>
#include <set>

using namespace HVKRx;

namespace {

// Bytes of one entry of index records 15, 14 and 16; 0 for other records.
std::uint32_t IndexEntrySize(std::uint8_t recordType) {
    switch (recordType) {
    case HVK::rtDescriptionIndex:
        return 11;
    case HVK::rtDataIndex:
        return 10;
    case HVK::rtOtherIndex:
        return 4;
    default:
        return 0;
    }
}

// A stream record of fixed size: wrongPlace outside its own packet type, 224
// for another size, else 0.
int CheckPlaceAndSize(bool ownPacket, int wrongPlace, std::size_t bytes, std::size_t size) {
    // Place is tested before size, so a misplaced record of the wrong size is reported as
    // misplaced.
    if (!ownPacket) {
        return wrongPlace;
    }
    return bytes == size ? rcOk : rcBadRecordLength;
}

// ptEmpty counts as known here although DispatchPacket hands none of its records on. A type
// missing from this list gives rcUnknownPacketType or rcNewerFormat there.
bool KnownPacketType(std::uint8_t type) {
    switch (type) {
    case HVK::ptStreamStart:
    case HVK::ptCommit:
    case HVK::ptIndex:
    case HVK::ptDescription:
    case HVK::ptData:
    case HVK::ptAmplitude:
    case HVK::ptEmpty:
    case HVK::ptComments:
        return true;
    default:
        return false;
    }
}

} // namespace

HVKReceiverT::HVKReceiverT(RawByteFileT* file)
    : file_(file), comments_(std::make_unique<HVKCommentSetT>()) {
    Reset(false);
}

HVKReceiverT::~HVKReceiverT() = default;

// Moves on to another file of the same recording. The packet time is kept, so a first packet older
// than the last one of the previous file is flagged as a gap. Channels, comments and version_ also
// stay, and ReadHeader rejects a packet whose version differs from a supported version_.
void HVKReceiverT::SetFile(RawByteFileT* file) {
    file_ = file;
    committedPosition_ = 0;
    Reset(true);
}

// Puts the reader back to having no packet. Counters go to 0, which TestCounter takes as "nothing
// seen yet", so the next packet may start at any nonzero number. Channels themselves are kept;
// only their record counts restart.
void HVKReceiverT::Reset(bool keepTime) {
    state_ = stNoPacket;
    // A header left over from the old position would otherwise be taken for that of the next
    // packet.
    headerPending_ = false;
    tornTail_ = false;
    packetType_ = 0;
    streamIdSeen_ = false;
    wallClock_ = -1.0;
    followOnName_ = nullptr;
    followOnNameLength_ = 0;
    if (!keepTime) {
        packetTime_ = 0;
    }
    lastSequence_ = 0;
    lastStreamCounter_ = 0;
    ResetChannelCounters();
}

void HVKReceiverT::ResetChannelCounters() {
    for (auto& c : channels_) {
        c->ResetRecordCount();
    }
}

// ---------------------------------------------------------------------------
// Reading packets

int HVKReceiverT::SyncSearch(int allowance) {
    if (file_ == nullptr) {
        return rcNoPacket;
    }
    if (allowance == 0) {
        // No byte may be passed over: the sync word stands at the read
        // position or there is no packet, so sync word and header come in
        // one read.
        std::uint8_t lead[HVK::SyncSize + HVK::HeaderSize] = {};
        const std::uint64_t start = file_->GetPosition();
        const int got = file_->Read(lead, static_cast<int>(sizeof(lead)));
        if (got == static_cast<int>(sizeof(lead)) && file_->GetState() == 0) {
            if (std::memcmp(lead, HVK::SyncWord, HVK::SyncSize) != 0) {
                return rcNoPacket;
            }
            // The file now stands behind the header, so headerPending_ must be set for ReadHeader
            // and for the position computed in ResyncAndReadHeader.
            std::memcpy(pendingHeader_, lead + HVK::SyncSize, HVK::HeaderSize);
            headerPending_ = true;
            return rcOk;
        }
        // No byte at all is a clean end; fewer bytes than sync word and
        // header that begin as a packet do are a packet cut by the end.
        if ((file_->GetState() & RawByteStreamT::StateEof) != 0 || got <= 0 ||
            got >= static_cast<int>(sizeof(lead)) ||
            std::memcmp(lead, HVK::SyncWord, std::min(got, HVK::SyncSize)) != 0) {
            return rcNoPacket;
        }
        // A short read is a torn packet if the file really ends within sync word and header. If
        // the size says the bytes should be there, the read itself failed.
        const std::int64_t size = file_->GetSize();
        if (got < HVK::SyncSize ||
            (size > 0 && start + sizeof(lead) > static_cast<std::uint64_t>(size))) {
            tornTail_ = true;
            return rcNoPacket;
        }
        return rcFileFailed;
    }
    int matched = 0;
    int bytesRead = 0;
    // Goes on while a match can still complete within the allowance; matched bytes are given back
    // because they belong to the sync word. With allowance 2, two stray bytes leave 2 + 4 - 2 + 0
    // = 4 and the search continues, a third leaves 3 and ends it.
    while ((allowance + 4 - bytesRead) + matched >= 4) {
        std::uint8_t b = 0;
        file_->Read(&b, 1);
        ++bytesRead;
        if (file_->GetState() != 0) {
            // Part of a sync word before the end: the file was cut there.
            if (matched > 0 && (file_->GetState() & RawByteStreamT::StateEof) != 0) {
                tornTail_ = true;
            }
            return rcNoPacket;
        }
        // SyncMatchStep takes the bytes matched so far and the new byte and returns the new count,
        // so the search needs no step back in the file.
        matched = SyncMatchStep(matched, b);
        if (matched == HVK::SyncSize) {
            return rcOk;
        }
    }
    return rcNoPacket;
}

// Starts a packet: drops what was remembered of the last one, finds the sync word unless state_
// says it is already found, and reads the header. Success leaves stHeader, failure stNoPacket.
int HVKReceiverT::ResyncAndReadHeader(int allowance) {
    packetType_ = 0;
    streamIdSeen_ = false;
    wallClock_ = -1.0;
    // followOnName_ is a bare pointer to a record's payload, so it must be dropped before
    // ReadHeader overwrites buffer_.
    followOnName_ = nullptr;
    followOnNameLength_ = 0;
    tornTail_ = false;
    if (state_ != stSyncFound) {
        const int r = SyncSearch(allowance);
        if (r != rcOk) {
            state_ = stNoPacket;
            packetPosition_ = 0;
            return r;
        }
    }
    state_ = stSyncFound;
    // The position of a packet is that of its sync word. The file stands behind the sync word, or
    // behind the header too if SyncSearch fetched both, and that much is subtracted.
    packetPosition_ = file_->GetPosition() - HVK::SyncSize - (headerPending_ ? HVK::HeaderSize : 0);
    int r = ReadHeader();
    if (r < rcFirstError) {
        state_ = stHeader;
        return r;
    }
    // Bytes that match the sync word but carry no valid header are reported as no packet, so a
    // chance match inside other data is not treated as a file error.
    if (r == rcBadCheckByte) {
        r = rcNoPacket;
    }
    packetType_ = 0;
    state_ = stNoPacket;
    return r;
}

// Takes the header from pendingHeader_ or the file, deciphers it and sets the packet's fields.
// Needs packetPosition_ set beforehand for the checks against the file size. May return warnings
// together with success.
int HVKReceiverT::ReadHeader() {
    if (file_ == nullptr) {
        return rcFileFailed;
    }
    buffer_.assign(HVK::HeaderSize, 0);
    // Kept so that a packet cut off by the end of the file can be undone below.
    const std::uint8_t previousVersion = version_;
    const std::uint64_t previousTime = packetTime_;
    const std::uint32_t previousSequence = lastSequence_;
    const std::int64_t size = file_->GetSize();
    if (headerPending_) {
        std::memcpy(buffer_.data(), pendingHeader_, HVK::HeaderSize);
        headerPending_ = false;
    } else {
        file_->Read(buffer_.data(), HVK::HeaderSize);
    }
    if (file_->GetState() != 0) {
        // A header cut short by the end of the file ends that file.
        if (size > 0 && packetPosition_ + HVK::SyncSize + HVK::HeaderSize >
                            static_cast<std::uint64_t>(size)) {
            tornTail_ = true;
            return rcNoPacket;
        }
        return rcFileFailed;
    }
    // Only this copy is deciphered; buffer_ keeps the header as stored, which is what
    // GetPacketData returns.
    std::uint8_t clear[HVK::HeaderSize];
    std::memcpy(clear, buffer_.data(), HVK::HeaderSize);
    StreamCryptoT* crypto = StreamCrypto();
    if (crypto == nullptr) {
        return rcBadCheckByte;
    }
    crypto->DecipherHeader(clear);
    const HVKHeaderT h = HVKHeaderT::Parse(clear);
    version_ = h.Version;
    packetType_ = h.Type;
    sequence_ = h.Sequence;
    length_ = h.Length;
    packetTime_ = h.Time;
    // The last header byte is a checksum over the 15 deciphered bytes before it, so a wrong key
    // shows up here as well as damaged data.
    if (HeaderChecksum(clear, 15) != clear[15]) {
        return rcBadCheckByte;
    }
    if (version_ > HVK::MaxFormatVersion) {
        return rcNewerFormat;
    }
    // The version may not change between packets, but a previous value above MaxFormatVersion sets
    // no bound. The length counts the header, so a smaller one would make the subtraction below
    // wrap round.
    if ((previousVersion <= HVK::MaxFormatVersion && previousVersion != version_) ||
        packetType_ == 0 || length_ < HVK::HeaderSize) {
        return rcFormatError;
    }
    bodyLength_ = length_ - HVK::HeaderSize;
    int result = rcOk;
    // Runs even when the time also goes back, because TestCounter moves lastSequence_ on. Both
    // cases set the same warning bit, and equal times are accepted.
    if (!TestCounter(lastSequence_, sequence_)) {
        result |= rcSequenceGap;
    }
    if (packetTime_ < previousTime) {
        result |= rcSequenceGap;
    }
    // A packet running past the end of its file: the writer died while
    // writing it. Nothing of it counts.
    if (size > 0 && packetPosition_ + HVK::SyncSize + length_ > static_cast<std::uint64_t>(size)) {
        version_ = previousVersion;
        packetTime_ = previousTime;
        lastSequence_ = previousSequence;
        tornTail_ = true;
        return rcNoPacket;
    }
    return result;
}

// Accepts a counter that follows last by one, or any nonzero counter when last is 0. last is moved
// on even after a mismatch, so one gap gives one warning: after 7, a 9 fails and the following 10
// passes. A counter of 0 fails and lets the next nonzero one start afresh.
bool HVKReceiverT::TestCounter(std::uint32_t& last, std::uint32_t counter) const {
    const bool ok = counter != 0 && (last == 0 || counter == last + 1);
    last = counter;
    return ok;
}

// Appends the body behind the header in buffer_. Resizing may move the buffer, so pointers into it
// must be taken afterwards.
int HVKReceiverT::ReadBody() {
    if (state_ >= stBodyRead) {
        return rcOk;
    }
    if (state_ != stHeader) {
        return rcWrongState;
    }
    buffer_.resize(static_cast<std::size_t>(bodyLength_) + HVK::HeaderSize);
    file_->Read(buffer_.data() + HVK::HeaderSize, static_cast<int>(bodyLength_));
    state_ = stBodyRead;
    return file_->GetState() != 0 ? rcFileFailed : rcOk;
}

// Compares the tag in the last TagSize bytes of the body with one computed over the bytes before
// it. It then takes the closing record off bodyLength_, so that the walk sees the other records
// only. The state check keeps that from being done twice.
int HVKReceiverT::AuthenticateBody() {
    if (state_ >= stAuthenticated) {
        return rcOk;
    }
    if (state_ == stHeader) {
        const int r = ReadBody();
        if (r >= rcFirstError) {
            return r;
        }
    }
    if (state_ != stBodyRead) {
        return rcWrongState;
    }
    if (bodyLength_ < static_cast<std::uint32_t>(HVK::TagSize)) {
        return rcFormatError;
    }
    StreamCryptoT* crypto = StreamCrypto();
    if (crypto == nullptr) {
        return rcBadTag;
    }
    const std::uint8_t* body = buffer_.data() + HVK::HeaderSize;
    HVKHeaderT h;
    h.Type = packetType_;
    h.Sequence = sequence_;
    // streamId_ goes into the nonce input along with type and sequence. HandleStreamRecord updates
    // it from description packets, so skipping those can leave an older value here.
    h.SegmentId = streamId_;
    std::uint8_t nonce[8];
    PacketNonce(h, nonce);
    std::uint8_t tag[HVK::TagSize];
    crypto->Mac().Tag(body, bodyLength_ - HVK::TagSize, nonce, tag);
    if (std::memcmp(tag, body + bodyLength_ - HVK::TagSize, HVK::TagSize) != 0) {
        return rcBadTag;
    }
    // The closing record's head must lie inside the body.
    if (bodyLength_ < static_cast<std::uint32_t>(HVK::ClosingRecordSize)) {
        return rcFormatError;
    }
    const std::uint8_t* closing = body + bodyLength_ - HVK::ClosingRecordSize;
    if (!ClosingHeadOk(closing, sequence_)) {
        return rcFormatError;
    }
    bodyLength_ -= HVK::ClosingRecordSize;
    state_ = stAuthenticated;
    return rcOk;
}

// Goes to the packet directly behind the present one. A body still unread is skipped first,
// because the search with allowance 0 expects the sync word exactly at the read position.
int HVKReceiverT::NextHeader() {
    if (state_ == stHeader) {
        SkipBody();
    }
    return ResyncAndReadHeader(0);
}

int HVKReceiverT::SkipBody() {
    if (state_ >= stBodySkipped) {
        return rcOk;
    }
    if (state_ != stHeader) {
        return rcWrongState;
    }
    file_->Skip(static_cast<int>(bodyLength_));
    state_ = stBodySkipped;
    // The counters in a skipped body go unseen. Without this reset the next packet that is walked
    // would report gaps for them.
    ForgetRecordCounters();
    return rcOk;
}

void HVKReceiverT::ForgetRecordCounters() {
    lastStreamCounter_ = 0;
    ResetChannelCounters();
}

// Passes over the present packet without checking its body. If just the sync word is known, the
// header must be read first, as it holds the length to skip.
int HVKReceiverT::SkipPacket() {
    if (state_ == stNoPacket) {
        return rcWrongState;
    }
    if (state_ >= stBodySkipped) {
        return rcOk;
    }
    if (state_ == stSyncFound) {
        const int r = NextHeader();
        if (r >= rcFirstError) {
            state_ = stNoPacket;
            return r;
        }
    }
    // Clearing the type keeps queries such as GetStreamHeaderText from acting on a packet whose
    // body was not read.
    packetType_ = 0;
    const int r = SkipBody();
    if (r >= rcFirstError) {
        state_ = stNoPacket;
        return r;
    }
    return rcOk;
}

// Gives the stored header followed by the body, without the sync word. The body is read if needed
// but its tag is not compared. The vector is the receiver's own buffer, so the next header read
// changes its contents. Null means there is no packet or its body was skipped.
const std::vector<std::uint8_t>* HVKReceiverT::GetPacketData() {
    if (state_ == stHeader) {
        ReadBody();
    }
    return state_ >= stBodyRead ? &buffer_ : nullptr;
}

// ---------------------------------------------------------------------------
// Walking the records

HVKChannelT* HVKReceiverT::AddChannel(std::uint32_t id) {
    channels_.push_back(std::make_unique<HVKChannelT>(id));
    HVKChannelT* c = channels_.back().get();
    c->SetReceiver(this);
    channelIndex_[id] = c;
    return c;
}

// Walks the records of the present packet, bringing it to stAuthenticated first if needed. With
// collect given, records go into the pool whatever the selection; selection decides which are also
// handled. Most errors leave at once, before EndOfWalk.
int HVKReceiverT::DispatchPacket(PacketPoolT* collect, int selection) {
    // A finished walk is not repeated, which would test the counters against their own end values.
    // A caller wanting records in a pool, or one record per channel, still gets its walk.
    if (state_ == stWalked && collect == nullptr && (selection & selOncePerChannel) == 0) {
        return rcOk;
    }
    int result = rcOk;
    if (state_ == stSyncFound) {
        const int r = NextHeader();
        if (r >= rcFirstError) {
            return r;
        }
        result |= r;
    }
    if (state_ == stHeader) {
        const int r = AuthenticateBody();
        if (r >= rcFirstError) {
            state_ = stNoPacket;
            return r;
        }
    }
    if (state_ < stAuthenticated) {
        return result | rcWrongState;
    }
    // These belong to one packet. Decoding compressed samples is given packetDuration_, so a value
    // from the last packet must not remain.
    packetDuration_ = 0;
    durationSet_ = false;
    readEndTime_ = 0;
    if ((selection & selHousekeeping) != 0 && packetType_ == HVK::ptData) {
        // Channels without a record in this data packet would otherwise keep the block of the
        // packet before.
        ClearChannelBlocks();
    }
    const bool known = KnownPacketType(packetType_);
    if (!known) {
        // From version 2 on, these type numbers are taken as belonging to a newer format and end
        // the walk. Other unknown types set a result bit, and their records are counted but not
        // handled.
        if (version_ >= 2 && packetType_ >= 5 && packetType_ <= 17) {
            return result | rcNewerFormat;
        }
        result |= rcUnknownPacketType;
    }
    const bool handOn = known && packetType_ != HVK::ptEmpty;
    // The one selection bit that lets channel records of this packet type through to
    // HandleChannelRecord.
    int channelBit = selOther;
    if (packetType_ == HVK::ptData) {
        channelBit = selData;
    } else if (packetType_ == HVK::ptDescription) {
        channelBit = selDescription;
    } else if (packetType_ == HVK::ptAmplitude) {
        channelBit = selAmplitude;
    }
    // Record heads that lie inside the body; a walk that breaks off leaves the
    // heads before the break.
    std::vector<HVKRecordHeadT>& heads = heads_;
    const bool tiled = WalkRecordHeads(buffer_.data() + HVK::HeaderSize, bodyLength_,
                                       HVK::SyncSize + HVK::HeaderSize, heads);
    std::set<std::uint32_t> seen;
    for (const HVKRecordHeadT& h : heads) {
        // Buffer offset of the head (the buffer starts behind the sync word).
        const std::size_t at = h.Offset - HVK::SyncSize;
        HVKPacketHeaderT local(h.Type, h.FirstTag, h.SecondTag);
        HVKPacketHeaderT& record =
            collect != nullptr ? collect->AddRecord(h.Type, h.FirstTag, h.SecondTag) : local;
        record.Length = h.Length;
        record.SetBody(buffer_.data() + at + HVK::RecordHeadSize,
                       static_cast<int>(h.Length) - HVK::RecordHeadSize);

        const std::uint32_t id = h.FirstTag;
        // Skips further records of an id before their counters are tested; id 0 counts as one id
        // like the rest. The record is already in the pool by then.
        if ((selection & selOncePerChannel) != 0 && !seen.insert(id).second) {
            continue;
        }
        // AuthenticateBody has cut the real closing record off, so one met here stands in the
        // wrong place.
        if (h.Type == HVK::rtClosing) {
            result |= rcFormatError;
        }
        const bool handled = handOn && h.Type != HVK::rtStreamStartText;
        if (id != 0) {
            if (packetType_ == HVK::ptIndex) {
                result |= rcFormatError;
            } else {
                HVKChannelT* channel = FindChannel(id);
                // A channel comes into being with the first record that names it, whatever the
                // record's type. Unknown ids above 65535 are taken as a newer format from version
                // 2 on.
                if (channel == nullptr) {
                    if (version_ >= 2 && id > 65535) {
                        return result | rcNewerFormat;
                    }
                    channel = AddChannel(id);
                }
                // The count is stored back even after a gap, so that the next record is compared
                // with this one.
                std::uint32_t last = channel->GetRecordCount();
                const bool ok = TestCounter(last, h.SecondTag);
                channel->SetRecordCount(last);
                if (!ok && (selection & selNoCounterWarning) == 0) {
                    result |= rcCounterGap;
                }
                if (handled && (selection & channelBit) != 0) {
                    result |= HandleChannelRecord(*channel, record);
                }
            }
        } else {
            if (!TestCounter(lastStreamCounter_, h.SecondTag)) {
                result |= rcCounterGap;
            }
            bool take = false;
            if (packetType_ == HVK::ptIndex) {
                take = (selection & selIndex) != 0;
            } else if (packetType_ == HVK::ptAmplitude) {
                take = (selection & selAmplitude) != 0;
            } else {
                // These two are taken whatever the selection: later nonces use the stream id, and
                // decoding compressed samples needs the duration.
                take = h.Type == HVK::rtSegmentId || h.Type == HVK::rtCycleDuration ||
                       (selection & selOther) != 0;
            }
            if (handled && take) {
                result |= HandleStreamRecord(record, at);
            }
        }
        if (result >= rcFirstError) {
            return result;
        }
    }
    if (tiled) {
        // stWalked is set after a complete walk only; GetPacketDuration and HasStreamId rely on
        // that.
        state_ = stWalked;
    } else {
        // Where the walk broke off: fewer bytes than a record head are stray
        // bytes, anything else a head whose length does not fit.
        std::size_t walked = HVK::HeaderSize;
        if (!heads.empty()) {
            walked = heads.back().Offset - HVK::SyncSize + heads.back().Length;
        }
        const std::size_t end = HVK::HeaderSize + static_cast<std::size_t>(bodyLength_);
        if (end - walked >= static_cast<std::size_t>(HVK::RecordHeadSize)) {
            return result | rcBadRecordLength;
        }
        result |= rcFormatError;
    }
    EndOfWalk(selection);
    return result;
}

// Applies what holds for the packet as a whole, and only if the caller asked for housekeeping, so
// plain scans leave channel ends and the committed position alone.
void HVKReceiverT::EndOfWalk(int selection) {
    if ((selection & selHousekeeping) == 0) {
        return;
    }
    if (packetType_ == HVK::ptData) {
        const std::uint64_t end = packetDuration_ * FineTicksPerTick;
        for (auto& c : channels_) {
            c->SetPacketEnd(end);
        }
    } else if (packetType_ == HVK::ptCommit && packetPosition_ > committedPosition_) {
        committedPosition_ = packetPosition_;
        comments_->MarkCommitted();
    }
}

int HVKReceiverT::HandleChannelRecord(HVKChannelT& channel, const HVKPacketHeaderT& record) {
    const std::uint8_t pt = packetType_;
    const std::uint8_t* payload = record.Body();
    const int bytes = record.BodyLength();
    // An unfamiliar record in a data packet is put down to a newer format; in other packets it is
    // merely unexpected.
    const int elsewhere = pt == HVK::ptData ? rcNewerFormat : rcUnexpectedRecord;
    switch (record.Type) {
    case HVK::rtRawSamples:
        if (pt == HVK::ptData) {
            channel.SetBlockPosition(payload, bytes);
            // Before version 2 the duration is worked out from the longest channel: 500 samples at
            // a rate of 250 give 2 * TicksPerSecond. A rate of 0, as before any description was
            // read, would divide by zero. From version 2 on a record of its own carries the
            // duration.
            if (version_ < 2 && channel.GetSampleRate() != 0) {
                const std::uint64_t samples = channel.GetRemaining();
                packetDuration_ = std::max(packetDuration_,
                                           samples * HVK::TicksPerSecond / channel.GetSampleRate());
            }
            return rcOk;
        }
        return pt == HVK::ptDescription ? rcFormatError : rcUnexpectedRecord;
    case HVK::rtCompressedSamples:
        if (version_ < 2) {
            return elsewhere;
        }
        if (pt == HVK::ptData) {
            // Uses the duration as known at this point, so the rtCycleDuration record has to come
            // earlier in the packet.
            return channel.DecodeCompressedBlock(payload, bytes, packetDuration_);
        }
        return pt == HVK::ptDescription ? rcFormatError : rcUnexpectedRecord;
    case HVK::rtChannelDescription:
        return pt == HVK::ptDescription ? channel.ReadDescriptionRecord(record) : elsewhere;
    case HVK::rtGainFilter:
        return pt == HVK::ptDescription ? channel.ReadSettingsRecord(record) : elsewhere;
    case HVK::rtSensor:
        return pt == HVK::ptDescription ? channel.Sensor().ReadSensorRecord(record, version_) : elsewhere;
    case HVK::rtAmplitude:
        return pt == HVK::ptAmplitude ? channel.AddAmplitudeRecord(record) : elsewhere;
    default:
        return elsewhere;
    }
}

// Handles records with id 0, which concern the stream and not one channel. headOffset is the
// record's place in buffer_ and serves to check the index trailer.
int HVKReceiverT::HandleStreamRecord(const HVKPacketHeaderT& record, std::size_t headOffset) {
    const std::uint8_t pt = packetType_;
    const std::uint8_t* payload = record.Body();
    const std::size_t bytes = static_cast<std::size_t>(record.BodyLength());
    const int elsewhere = pt == HVK::ptData ? rcNewerFormat : rcUnexpectedRecord;
    switch (record.Type) {
    case HVK::rtSegmentId:
        if (const int r = CheckPlaceAndSize(pt == HVK::ptDescription,
                                            pt == HVK::ptData ? rcFormatError : rcUnexpectedRecord,
                                            bytes, 4)) {
            return r;
        }
        streamId_ = HVK::GetU32(payload);
        streamIdSeen_ = true;
        return rcOk;
    case HVK::rtWallClock:
        if (const int r = CheckPlaceAndSize(pt == HVK::ptDescription, rcUnexpectedRecord, bytes, 8)) {
            return r;
        }
        wallClock_ = HVK::GetF64(payload);
        return rcOk;
    case HVK::rtCycleDuration:
        if (version_ < 2) {
            return elsewhere;
        }
        if (const int r = CheckPlaceAndSize(pt == HVK::ptData,
                                            pt == HVK::ptDescription ? rcFormatError : rcUnexpectedRecord,
                                            bytes, 2)) {
            return r;
        }
        // A second duration in the same packet is an error, since samples may already have been
        // decoded with the first.
        if (durationSet_) {
            return rcFormatError;
        }
        packetDuration_ = HVK::GetU16(payload);
        durationSet_ = true;
        return rcOk;
    case HVK::rtComment:
        if (pt != HVK::ptComments) {
            return rcUnexpectedRecord;
        }
        return comments_->AddFromRecord(record, packetTime_);
    case HVK::rtContinuationName:
        if (pt != HVK::ptIndex && pt != HVK::ptComments) {
            return rcUnexpectedRecord;
        }
        // Keeps a pointer, not a copy. GetFollowOnNameText must be called before the next header
        // is read, which clears it.
        followOnName_ = payload;
        followOnNameLength_ = bytes;
        return rcOk;
    case HVK::rtDescriptionIndex:
    case HVK::rtDataIndex:
    case HVK::rtOtherIndex: {
        if (pt != HVK::ptIndex) {
            return rcUnexpectedRecord;
        }
        // A body must hold whole entries: 33 bytes of rtDescriptionIndex are three entries of 11,
        // while 34 are an error. The size is nonzero for these three types, so the remainder is
        // defined.
        return bytes % IndexEntrySize(record.Type) == 0 ? rcOk : rcBadRecordLength;
    }
    case HVK::rtIndexTrailer:
        // The first four payload bytes are left to ReadIndexPacket, which returns them as value13;
        // the last four are checked here.
        if (const int r = CheckPlaceAndSize(pt == HVK::ptIndex, rcUnexpectedRecord, bytes, 8)) {
            return r;
        }
        // Offset of this record's end from the sync word.
        return HVK::GetU32(payload + 4) == HVK::SyncSize + headOffset + record.Length
                   ? rcOk
                   : rcFormatError;
    // Sample and description records make sense for a channel only, so id 0 is an error in any
    // packet.
    case HVK::rtRawSamples:
    case HVK::rtChannelDescription:
    case HVK::rtCompressedSamples:
        return rcFormatError;
    default:
        return elsewhere;
    }
}

// Makes sure a header is at hand, moving to the next packet if the present one is past that stage.
// Warnings from NextHeader are dropped, because callers stop at any nonzero result. With no packet
// at all the caller must first find one by ResyncAndReadHeader or NextHeader.
int HVKReceiverT::EnsureHeader() {
    if (state_ == stNoPacket) {
        return rcWrongState;
    }
    if (state_ != stHeader) {
        const int r = NextHeader();
        if (r >= rcFirstError) {
            state_ = stNoPacket;
            return r;
        }
    }
    return rcOk;
}

// Handles the packet whose header was just read, or else the next one, so repeated calls work
// through the file. After an error the state is stNoPacket and a new search is needed.
int HVKReceiverT::DispatchCurrentPacket() {
    if (const int r = EnsureHeader()) {
        return r;
    }
    if (state_ != stHeader) {
        return rcNoHeader;
    }
    const int r = DispatchPacket(nullptr, selData | selDescription | selOther | selAmplitude |
                                              selHousekeeping);
    if (r >= rcFirstError) {
        state_ = stNoPacket;
    }
    return r;
}

// Fills the pool and updates channels from description and data records, but without housekeeping:
// old blocks are not cleared and packet ends not set.
int HVKReceiverT::CollectChannelRecords(PacketPoolT& pool) {
    return DispatchPacket(&pool, selDescription | selData);
}

// Makes the channels named in the packet known without handling their records. Channel counter
// warnings are off because records after the first of each id are left out of the count.
int HVKReceiverT::ScanRecords() {
    return DispatchPacket(nullptr, selOncePerChannel | selNoCounterWarning);
}

// Reads one index packet and returns entry counts and entry data for records 15, 14 and 16.
// Outputs are cleared first, so they are 0 and null for missing records and after early failures.
// If a record type occurs twice, the later one counts.
int HVKReceiverT::ReadIndexPacket(std::uint32_t& count15, const std::uint8_t*& data15,
                                  std::uint32_t& count14, const std::uint8_t*& data14,
                                  std::uint32_t& count16, const std::uint8_t*& data16,
                                  std::uint32_t& value13) {
    count15 = count14 = count16 = 0;
    data15 = data14 = data16 = nullptr;
    value13 = 0;
    if (const int r = EnsureHeader()) {
        return r;
    }
    PacketPoolT pool;
    int result = DispatchPacket(&pool, selIndex);
    if (result >= rcFirstError) {
        state_ = stNoPacket;
        return result;
    }
    // A packet of another type has been walked by now, so the reader gives up its place instead of
    // offering it again.
    if (packetType_ != HVK::ptIndex) {
        state_ = stNoPacket;
        return rcNoHeader;
    }
    for (const auto& r : pool) {
        const auto n = static_cast<std::uint32_t>(r.BodyLength());
        if (r.Type == HVK::rtIndexTrailer) {
            if (n >= 4) {
                value13 = HVK::GetU32(r.Body());
            }
            continue;
        }
        const std::uint32_t unit = IndexEntrySize(r.Type);
        if (unit == 0) {
            continue;
        }
        if (n % unit != 0) {
            result |= rcBadRecordLength;
            continue;
        }
        std::uint32_t& count = r.Type == HVK::rtDescriptionIndex ? count15
                               : r.Type == HVK::rtDataIndex      ? count14
                                                                 : count16;
        const std::uint8_t*& data = r.Type == HVK::rtDescriptionIndex ? data15
                                    : r.Type == HVK::rtDataIndex      ? data14
                                                                      : data16;
        // A body of 22 bytes in rtDescriptionIndex gives count15 = 2, one of 30 bytes in
        // rtDataIndex gives count14 = 3.
        count = n / unit;
        data = r.Body();
    }
    if (result >= rcFirstError) {
        state_ = stNoPacket;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Queries

std::uint64_t HVKReceiverT::GetPacketTime() const {
    return state_ < stHeader ? 0 : packetTime_;
}

std::uint64_t HVKReceiverT::GetPacketPosition() const {
    return state_ == stNoPacket ? 0 : packetPosition_;
}

// Gives 0 until a data packet has been walked to its end, since before that the duration may be
// missing or still growing.
std::uint64_t HVKReceiverT::GetPacketDuration() const {
    return packetType_ == HVK::ptData && state_ == stWalked ? packetDuration_ : 0;
}

bool HVKReceiverT::HasStreamId() const {
    return state_ == stWalked && streamIdSeen_;
}

HVKChannelT* HVKReceiverT::FindChannel(std::uint32_t id) const {
    const auto it = channelIndex_.find(id);
    return it == channelIndex_.end() ? nullptr : it->second;
}

// The name ends at its first zero byte, or at the end of the record if there is none, so the
// length must be passed on and the payload not treated as a C string.
std::string HVKReceiverT::GetFollowOnNameText() const {
    if (followOnName_ == nullptr) {
        return {};
    }
    const auto* zero = static_cast<const std::uint8_t*>(
        std::memchr(followOnName_, 0, followOnNameLength_));
    const std::size_t n = zero != nullptr ? static_cast<std::size_t>(zero - followOnName_)
                                          : followOnNameLength_;
    return std::string(reinterpret_cast<const char*>(followOnName_), n);
}

// Selection 0 keeps the walk from handling text records; they are picked from the pool instead.
// Even a warning gives an empty text, and of several readable records the last one counts.
std::string HVKReceiverT::GetStreamHeaderText() {
    if (packetType_ != HVK::ptStreamStart) {
        return {};
    }
    PacketPoolT pool;
    if (DispatchPacket(&pool, 0) != rcOk) {
        return {};
    }
    std::string text;
    for (const auto& r : pool) {
        if (r.Type == HVK::rtStreamStartText || r.Type == HVK::rtComment) {
            HVKCommentT comment("", 0, 0);
            if (comment.ReadRecord(r, 0) < rcFirstError) {
                text = comment.GetText();
            }
        }
    }
    return text;
}

// ---------------------------------------------------------------------------
// Channel-wide operations

void HVKReceiverT::ClearChannelBlocks() {
    for (auto& c : channels_) {
        c->ClearBlock();
    }
}

// Prepares the channels for reading on from another time: blocks are dropped and that time becomes
// each channel's packet end.
void HVKReceiverT::RestartChannels(std::uint64_t time) {
    for (auto& c : channels_) {
        c->ClearBlock();
        c->SetPacketEnd(time);
    }
    readEndTime_ = 0;
}

// Gives the largest GetRemainingTime of the channels, or 0 when there are none.
std::uint64_t HVKReceiverT::GetLatestChannelEnd() const {
    std::uint64_t latest = 0;
    for (const auto& c : channels_) {
        latest = std::max(latest, c->GetRemainingTime());
    }
    return latest;
}

void HVKReceiverT::SkipChannelsTo(std::uint64_t time) {
    for (auto& c : channels_) {
        c->SkipTo(time);
    }
}

// The index goes first, so that it does not hold pointers to destroyed channels. Pointers obtained
// from FindChannel before this call are invalid afterwards.
void HVKReceiverT::ClearChannels() {
    channelIndex_.clear();
    channels_.clear();
}
