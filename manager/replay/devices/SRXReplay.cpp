/*
 * Replays recorded 32-bit words that carry an analog count in their upper 24 bits and a trigger
 * bit below it. BeginFrame rewinds a channel's ring, and ReadPass fills it and turns the words
 * into floats less the gain's offset. The short read takes its trigger bits from the words still
 * in that ring, so it belongs after the float read of the same frame. Configuration items change
 * factors, trigger inputs and the unit's kind.
 */
#include "SRXReplay.h"

#include "HVKRecords.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr double UnitRate = 96000.0;
constexpr std::uint32_t RingSamples = 96000;
constexpr float DefaultMultiplier = 0.0017400364841275771f;
// The shift drops the low byte, trigger bit included: a raw word of 0x320 gives the analog count
// 3, while its bit 5 gives the trigger value 1.
constexpr int AnalogShift = 8;
constexpr int TriggerBit = 5;
constexpr std::size_t NameAt = 9;
} // namespace

SRXReplay::SRXReplay(std::uint32_t) : ZDReplay(8, ChannelCount) {
    shortDescr = "SRX";
    descr = "Sontrel X";
    kind = 0;
    gainCount = GainCount;
    maxSampleRate = UnitRate;
    adcSampleRate = UnitRate;
    aaCutOffFrequency = 40000.0;
    Init();
    for (unsigned char ch = 0; ch < ChannelCount; ++ch) {
        records[ch] = std::make_unique<ChannelRecordT>();
        ChannelRecordT& r = *records[ch];
        // The base's table holds bare pointers; the records stay owned by this class.
        channels[ch] = &r;
        r.hpSettingCount = 1;
        r.hpSetting = 0;
        for (auto& kindCorners : r.hpCorners)
            kindCorners[0] = kindCorners[1] = 0.0f;
        r.hpCorners[0][0] = 0.1f;
        r.lpCorners[0] = 40000.0f;
        r.lpCorners[1] = r.lpCorners[2] = 0.0f;
        r.maxInput = 8000.0f;
        r.underloadFraction = 0.01f;
        r.fullScaleDigits = 8388608;
        // Both gains start from one factor; a ciChannelFactor item later replaces that of gain 0
        // only.
        std::fill(r.gainMultipliers.begin(), r.gainMultipliers.end(), DefaultMultiplier);
        r.Resize(RingSamples);
        SetTriggerEdge(ch, 0);
    }
    for (unsigned char ch = 0; ch < ChannelCount; ++ch) {
        records[ch]->calibrationDate = -1.0;
        records[ch]->dcCoupling = false;
        // The member has no initial value in the class, so the name and assignment getters depend
        // on this.
        triggerAssignment[ch] = NoTrigger;
    }
    version = 1;
    serialNumber = 1;
    year = 10;
}

SRXReplay::~SRXReplay() {
    // The table must not point at freed records while the base goes.
    std::fill(channels.begin(), channels.end(), nullptr);
}

int SRXReplay::GetTransferMethod() {
    return 1;
}

int SRXReplay::StartDAQ(unsigned char ch, double sampleRate, bool ownThread) {
    return ZDReplay::StartDAQ(ch, sampleRate, ownThread);
}

void SRXReplay::BeginFrame(unsigned char ch) {
    if (ch < ChannelCount) {
        // Rewinding both positions drops the last frame and lets the new one lie in a single piece
        // from the start of the ring.
        records[ch]->ring.writePos = 0;
        records[ch]->ring.readPos = 0;
    }
}

int SRXReplay::ReadPass(unsigned char ch, float* out, unsigned int wanted, unsigned int& got,
                        bool& hasData) {
    got = 0;
    hasData = false;
    ChannelRecordT& r = *records[ch];
    auto& ring = r.ring;
    // ReadSamples writes straight into the ring's memory, so the whole pass must fit before the
    // wrap; otherwise nothing is read and got stays 0.
    if (ring.WritablePiece() < wanted)
        return -113;
    int* raw = ring.Data() + RBIndex(ring.writePos);
    int n = static_cast<int>(wanted);
    HVKChannelT* recorded = replayChannels[ch].recordedChannel;
    // Another sample width would not fill whole raw words: the unit records 4 bytes.
    if (recorded->GetSampleWidth() != sizeof(int)) {
        // Zeros take the place of the samples, while the count still comes from ReadSamples,
        // called without a buffer.
        std::fill(raw, raw + wanted, 0);
        recorded->ReadSamples(nullptr, n, hasData);
        hasData = false;
    } else {
        recorded->ReadSamples(raw, n, hasData);
    }
    got = static_cast<unsigned int>(std::max(n, 0));
    ring.AdvanceWrite(got);
    // Without an output buffer the ring is filled all the same, so the trigger bits of the pass
    // can still be read.
    if (out != nullptr) {
        const unsigned char g = std::min<unsigned char>(r.gainIndex, GainCount - 1);
        const float o = offsets[ch][g];
        for (unsigned int i = 0; i < got; ++i)
            out[i] = static_cast<float>(raw[i] >> AnalogShift) - o;
    }
    return 0;
}

int SRXReplay::GetData(unsigned char ch, float* dst, unsigned int& count, FrameDataPropertiesT&) {
    return ReadFloatFrame(ch, dst, count);
}

int SRXReplay::GetData(unsigned char ch, short* dst, unsigned int& count) {
    const int check = CheckRead(ch, dst, true, count);
    if (check <= 0) {
        if (check < 0)
            count = 0;
        return check;
    }
    // The samples of the last analog frame, blanked as that frame was.
    if (replayChannels[ch].recordedChannel == nullptr) {
        std::fill(dst, dst + count, short(0));
        ApplyFrameBlanks(ch, dst, count);
        return 0;
    }
    const auto& ring = records[ch]->ring;
    const unsigned int available = ring.ReadablePiece();
    const int* raw = ring.Data() + RBIndex(ring.readPos);
    const short invert = triggerFalling[ch] != 0 ? 1 : 0;
    std::vector<short> values(available);
    for (unsigned int i = 0; i < available; ++i)
        values[i] = static_cast<short>(((raw[i] >> TriggerBit) & 1) ^ invert);
    // Blanks apply to the whole frame, so they come before the cut to the caller's count. If they
    // shorten 100 values to 80, a request for 90 returns 80.
    unsigned int n = available;
    ApplyFrameBlanks(ch, values.data(), n);
    count = std::min(count, n);
    std::copy(values.begin(), values.begin() + count, dst);
    return 0;
}

int SRXReplay::ApplyConfigData(unsigned char ch, const std::uint8_t* data, std::size_t n) {
    return WalkConfigItems(ch, data, n, [this, ch](const std::uint8_t* item) {
        // Only a result of 0 goes on to the item types below; a negative one is handed on as the
        // error, a positive one ends this item with 0.
        const int common = ApplyCommonItem(ch, item, GainCount, offsets[ch]);
        if (common != 0)
            return common < 0 ? common : 0;
        const std::uint16_t length = ConfigItemLength(item);
        switch (ConfigItemType(item)) {
        case ciTriggerInput: {
            if (length < 12)
                return -110;
            triggerAssignment[ch] = item[8];
            if (item[8] != NoTrigger) {
                // A name without its 0 byte ends with the item.
                const char* name = reinterpret_cast<const char*>(item + NameAt);
                // Items under 12 bytes were turned away above, so this is at least 3 and the
                // subtraction cannot wrap.
                const std::size_t room = length - NameAt;
                triggerNames[ch].assign(name, strnlen(name, room));
            }
            return 0;
        }
        case ciKind:
            if (length < 32)
                return -110;
            // The kind belongs to the whole unit, whichever channel's block carries it. An unknown
            // one gives the default texts and does not fail the item, as the result of
            // SetKindNames is dropped.
            kind = item[8];
            SetKindNames();
            return 0;
        case ciChannelFactor:
            if (length < 32)
                return -110;
            // ReadPass divides the raw words by 256 through its shift, so the factor grows by as
            // much: 0.00001 becomes 0.00256 per count.
            records[ch]->gainMultipliers[0] = ItemFloat(item + 8) * 256.0f;
            return 0;
        default:
            return 0;
        }
    });
}

int SRXReplay::SetKindNames() {
    switch (kind) {
    case 1:
        shortDescr = "MRKX";
        descr = "Marrick X";
        return 0;
    case 2:
        shortDescr = "EU";
        descr = "EvaluationUnit";
        return 0;
    default:
        shortDescr = "SRX";
        descr = "Sontrel X";
        return kind == 0 ? 0 : -100;
    }
}

int SRXReplay::GetTriggerEdge(unsigned char ch, unsigned char& falling) const {
    if (ch >= ChannelCount)
        return -100;
    falling = triggerFalling[ch];
    return 0;
}

int SRXReplay::SetTriggerEdge(unsigned char ch, unsigned char falling) {
    if (ch >= ChannelCount)
        return -100;
    triggerFalling[ch] = falling;
    return 0;
}

std::string SRXReplay::TriggerChannelName(unsigned char ch) const {
    if (ch >= ChannelCount || triggerAssignment[ch] == NoTrigger)
        return "Kein";
    // Assignments count from 0 and labels from 1: assignment 2 with the name "A" reads "Trig3
    // (A)".
    std::string name = "Trig" + std::to_string(triggerAssignment[ch] + 1);
    if (!triggerNames[ch].empty())
        name += " (" + triggerNames[ch] + ")";
    return name;
}

int SRXReplay::GetChannelCalibration(unsigned char ch, unsigned char gain, float& factor,
                                     float& offset) {
    if (ch >= ChannelCount || gain >= GainCount)
        return -100;
    if (GetChMultiplier(ch, gain, factor) != 0)
        return -100;
    // Set only once the factor was found; on an error the caller's offset stays as it was.
    offset = offsets[ch][gain];
    return 0;
}
