#include "HVKOutStreamer.h"

#include "Classes.h"
#include "Clock.h"
#include "DateUtils.h"
#include "DeviceMapT.h"
#include "HVKCipher.h"
#include "Logger.h"
#include "Sensor.h"
#include "Timehelper.h"
#include "VAZInput.h"
#include "ZDDevice.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

// Write access, the file created when missing.
constexpr int kWriteMode = 130;
constexpr double kEpsilon = 0.000001;
// A jump of the stream time is kept below the 48 bits that packets carry.
constexpr double kMaxGapTicks = 281474976710655.0;

void LogWarning(const char* text) {
    std::wstring message(text, text + std::char_traits<char>::length(text));
    MsgToLogger(3, 1, message.data());
}

// Product identifier in bits 0-15, company code in bits 16-23.
std::uint32_t DeviceWord(ZDDevice* device) {
    if (device == nullptr)
        return 0;
    return (static_cast<std::uint32_t>(device->GetCachedProductID()) & 0xFFFFu) |
           (static_cast<std::uint32_t>(device->GetCompany()) << 16);
}

std::uint32_t SampleRateOf(VAZInput* input) {
    double rate = input->GetSampleRate();
    if (!(rate >= 0.0) || rate >= 4294967296.0)
        return 0;
    return static_cast<std::uint32_t>(rate);
}

} // namespace

HVKOutStreamerT::HVKOutStreamerT(const UnicodeString& fileName) : sender_(&file_) {
    // The writer's address, then the calendar seconds, with bytes 0 and 6
    // and bytes 2 and 5 exchanged.
    std::uint8_t seed[8];
    HVK::PutU32(seed, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this)));
    HVK::PutU32(seed + 4, static_cast<std::uint32_t>(GetClock().UnixMicroseconds() / 1000000));
    std::swap(seed[0], seed[6]);
    std::swap(seed[2], seed[5]);
    commentIdCounter_ = HVK::GetU64(seed);

    // A refused key file stops the recording before any file is made.
    keysRefused_ = BuildStreamKeys() != 0;
    if (!keysRefused_)
        file_.Open(fileName, kWriteMode);
    if (const DeviceMapT* devices = GetOpenDeviceMap())
        for (const auto& entry : *devices)
            for (const auto& input : entry.second.inputs)
                ChannelEvent(input.get(), OutStreamEvent::Connection);
    if (!keysRefused_)
        sender_.WriteStreamStart();
    rateBytes_ = 0;
    rateSeconds_ = 0.0;
}

HVKOutStreamerT::~HVKOutStreamerT() {
    if (file_.GetHandle() >= 0)
        Close();
}

bool HVKOutStreamerT::Failed() const {
    return keysRefused_ || flushFailed_ || sender_.Refused() ||
           (file_.GetState() & RawByteStreamT::StateFailed) != 0;
}

HVKChannelT* HVKOutStreamerT::RecordOf(VAZInput* input) const {
    auto it = channelMap_.find(input);
    return it == channelMap_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Cycles

int HVKOutStreamerT::WriteCycle(double wallClock, double cycleTime) {
    if (Failed())
        return -1;
    int rate = GetWriterDisplayRate();
    if (rate < 1)
        rate = 1;
    CycleRecordT range;
    range.Start = sender_.GetStreamTime();
    range.Length = 8000 / static_cast<std::uint64_t>(rate);
    range.End = range.Start + range.Length;
    std::uint32_t packetsBefore = sender_.GetPacketCount();

    bool wasRecording = false;
    for (auto& [input, record] : channelMap_) {
        if (record->IsReady() && (record->GetChangeMask() & HVKChannelT::cmReady) == 0)
            wasRecording = true;
        if (input->IsActive() && input->IsReady()) {
            record->SetReady(1);
            FetchCycleSamples(input, *record, range);
        } else {
            record->SetReady(0);
        }
    }

    if (!wasRecording && lastFullDescriptionTime_ >= 0.0) {
        double gap = cycleTime - lastWriteTime_;
        if (wallClock <= 0.0 && gap - kEpsilon > 60.0)
            wallClock = Now();
        if (gap > 0.0) {
            double ticks = std::floor(std::min(gap * 8000.0, kMaxGapTicks));
            sender_.AdvanceStreamTime(static_cast<std::uint64_t>(ticks));
            // The time up to here is in the stream now; a further call
            // without packets must not count it again.
            lastWriteTime_ = cycleTime;
        }
    }
    if (wallClock > 0.0)
        sender_.AddWallClock(wallClock);

    double now = sender_.SecondsSinceStreamStart();
    if (lastFullDescriptionTime_ + FullDescriptionInterval + kEpsilon < now) {
        if (wallClock < 0.0)
            sender_.AddWallClock(Now());
        sender_.SendDescriptionPacket(true, false);
        lastFullDescriptionTime_ = now;
    } else {
        sender_.SendChangePacket(true);
    }
    sender_.SendCommentPacket();
    sender_.SendDataPacket(range, true);

    std::uint64_t position = sender_.GetStreamPosition();
    int result = 0;
    if (splitEnabled_ && position >= splitSize_) {
        newFileDue_ = true;
        result = 1;
    } else if (position - lastIndexPosition_ >= splitSize_ ||
               lastIndexTime_ + IndexInterval + kEpsilon < now) {
        sender_.SendAmplitudePacket();
        sender_.SendIndexPacket();
        lastIndexTime_ = now;
        lastIndexPosition_ = position;
    }

    if (file_.Flush() != 0)
        flushFailed_ = true;
    if (sender_.GetPacketCount() != packetsBefore)
        lastWriteTime_ = cycleTime;
    return Failed() ? -1 : result;
}

void HVKOutStreamerT::FetchCycleSamples(VAZInput* input, HVKChannelT& record,
                                        const CycleRecordT& range) {
    ScatterBufferT<char>& samples = record.SampleBuffer();
    input->GetHVKBuffer(samples);
    if (samples.TotalSize >= 1)
        record.AddAmplitude(range, u32_amplitude_to_u8(input->GetMaxNormalizedAmplitude()));
}

// ---------------------------------------------------------------------------
// Channel events

void HVKOutStreamerT::ChannelEvent(VAZInput* input, int code) {
    if (input == nullptr)
        return;
    HVKChannelT* record = RecordOf(input);
    if (record == nullptr) {
        if (code == OutStreamEvent::Connection && input->IsActive())
            CreateRecord(input);
        return;
    }
    switch (code) {
    case OutStreamEvent::Connection:
        if (input->GetDevice() != nullptr) {
            if (!input->IsActive())
                record->SetReady(0);
        } else {
            // The front end went away: the record waits for it to return.
            record->SetReady(0);
            freeRecords_.push_back(record);
            channelMap_.erase(input);
        }
        break;
    case OutStreamEvent::GainChanged:
    case OutStreamEvent::AutoRangeOn:
        record->SetGain(input->GetGain(), 0);
        break;
    case OutStreamEvent::SensorChanged:
        UpdateSensorRecord(*record, input);
        break;
    case OutStreamEvent::DescriptionChanged:
        record->SetDescriptionText(input->GetChannelDescr().ToUtf8());
        break;
    case OutStreamEvent::HighPassChanged:
        record->SetHighPass(static_cast<std::uint8_t>(input->GetChf_HP_3db_Current()), 0);
        break;
    default:
        break;
    }
}

void HVKOutStreamerT::CreateRecord(VAZInput* input) {
    ZDDevice* device = input->GetDevice();
    std::uint32_t word = DeviceWord(device);
    std::uint32_t serial = device ? device->GetSN() : 0;
    std::uint8_t index = input->GetChannel();

    HVKChannelT* record = nullptr;
    for (auto it = freeRecords_.begin(); it != freeRecords_.end(); ++it) {
        HVKChannelT* candidate = *it;
        if (candidate->GetDeviceWord() == word && candidate->GetSerialNumber() == serial &&
            candidate->GetChannelIndex() == index) {
            record = candidate;
            freeRecords_.erase(it);
            break;
        }
    }
    if (record == nullptr) {
        record = &sender_.NewChannel();
        record->SetChangeMask(HVKChannelT::cmAll & ~HVKChannelT::cmReady);
        record->Sensor().SetMask(HVKSensorT::smAll);
    }
    channelMap_[input] = record;

    record->SetDevice(word, serial);
    record->SetChannelIndex(index);
    record->SetSampleRate(SampleRateOf(input));
    record->SetGain(input->GetGain(), 0);
    record->SetHighPass(static_cast<std::uint8_t>(input->GetChf_HP_3db_Current()), 0);
    if (device != nullptr) {
        ScatterBufferT<char> pieces;
        if (device->GetConfigData(index, pieces) >= 0)
            record->SetDeviceData(pieces);
    }
    UpdateSensorRecord(*record, input);
    record->SetDescriptionText(input->GetChannelDescr().ToUtf8());
}

void HVKOutStreamerT::UpdateSensorRecord(HVKChannelT& record, VAZInput* input) {
    HVKSensorT& out = record.Sensor();
    const Sensor* sensor = input->GetSensor();
    if (sensor == nullptr || sensor->GetType().IsEmpty()) {
        out.SetQuantity(0);
        return;
    }
    // Quantity 0 would read as "no sensor": such a sensor is recorded with
    // its own quantity number, its configuration text keeps the real one.
    int quantity = sensor->GetQuantityID();
    out.SetQuantity(quantity == 0 ? 255 : quantity);
    out.SetScale(sensor->GetSensitivity());
    out.SetType(sensor->GetType().ToUtf8());
    out.SetSerial(sensor->GetSerial().ToUtf8());
    TStringList lines;
    sensor->GetConfig(&lines, true);
    UnicodeString config;
    for (int i = 0; i < lines.Count(); ++i)
        config += lines[i] + "\r\n";
    out.SetConfigText(config.ToUtf8());
}

// ---------------------------------------------------------------------------
// Comments

std::uint64_t HVKOutStreamerT::AddComment(const char* text, int flags) {
    std::string_view bytes = text != nullptr ? std::string_view(text) : std::string_view();
    auto kind = static_cast<std::uint8_t>(flags & HVKCommentT::cfKindMask);
    bool withId = (flags & HVKCommentT::cfId) != 0;
    std::uint64_t id = withId ? commentIdCounter_ + 0x7FFFFFFFull : 0;
    auto comment = withId ? std::make_unique<HVKCommentT>(bytes, kind, 0, id)
                          : std::make_unique<HVKCommentT>(bytes, kind, 0);
    comment->SetTime(sender_.GetStreamTime() * HVK::CommentTimeFactor);
    // It must fit a comments packet of its own.
    std::uint64_t packet =
        HVK::HeaderSize + HVK::ClosingRecordSize + HVK::RecordHeadSize + comment->RecordSize();
    if (packet > HVK::MaxLength) {
        char message[120];
        std::snprintf(message, sizeof message,
                      "Raw data: comment of %zu bytes is too long, not stored", bytes.size());
        LogWarning(message);
        return 0;
    }
    if (withId)
        commentIdCounter_ = id;
    sender_.Comments().Append(std::move(comment));
    // The note goes to the disk now, not with the next cycle, so that a
    // recording that is killed or crashes keeps it. Until the stream's first
    // description is written it waits for that cycle: a stream begins with
    // its description.
    if (lastFullDescriptionTime_ >= 0.0 && file_.GetHandle() >= 0 && !Failed() &&
        sender_.PendingRecords().Empty() && sender_.SendCommentPacket() == 1 && file_.Flush() != 0)
        flushFailed_ = true;
    return id;
}

// ---------------------------------------------------------------------------
// Files

void HVKOutStreamerT::CloseFile(const UnicodeString* continuationName) {
    if (file_.GetHandle() < 0)
        return;
    sender_.SendAmplitudePacket();
    sender_.SendCommentPacket();
    if (continuationName != nullptr && !continuationName->IsEmpty())
        sender_.AddContinuationName(continuationName->ToUtf8());
    sender_.SendIndexPacket();
    if (file_.Flush() != 0)
        flushFailed_ = true;
    file_.Close();
}

void HVKOutStreamerT::Close() {
    CloseFile(nullptr);
}

int HVKOutStreamerT::Open(const UnicodeString& fileName) {
    CloseFile(&fileName);
    sender_.StartStream(false);
    newFileDue_ = false;
    flushFailed_ = false;
    if (!keysRefused_)
        file_.Open(fileName, kWriteMode);
    lastFullDescriptionTime_ = -1000000.0;
    lastIndexTime_ = 0.0;
    lastIndexPosition_ = 0;
    if (!keysRefused_)
        sender_.WriteStreamStart();
    rateBytes_ = 0;
    rateSeconds_ = 0.0;
    return Failed() ? -1 : 0;
}

double HVKOutStreamerT::GetDataRate() {
    std::uint64_t position = sender_.GetStreamPosition();
    double seconds = sender_.SecondsSinceStreamStart();
    double dt = seconds - rateSeconds_;
    double db = static_cast<double>(position) - static_cast<double>(rateBytes_);
    rateBytes_ = position;
    rateSeconds_ = seconds;
    return dt - kEpsilon > 0.0 ? db / dt : 0.0;
}
