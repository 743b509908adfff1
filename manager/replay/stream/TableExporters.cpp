// The exporter base and the row exporters (text and binary).
#include "TableExporters.h"

#include "HVKInStreamer.h"
#include "HVKRecords.h"
#include "Rawstream.h"
#include "VAZInput.h"
#include "ZDDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------- base

HVKExporterT::HVKExporterT(RawByteFileT* output, HVKInStreamerT* reader)
    : reader(reader), output(output), channels(&allChannels) {}

HVKExporterT::~HVKExporterT() = default;

// The selection is checked before WriteHeader runs, so a refused one returns its code with nothing
// written. WriteHeader may already put out the first data as well as the header.
int HVKExporterT::Start(const HVKChannelListT* selection) {
    SelectChannels(selection);
    if (const int code = CheckSelection(); code != 0)
        return code;
    WriteHeader();
    return 0;
}

// A given list is kept by pointer, not copied, and must outlive its use here. Null selects every
// channel the reader has at this moment; channels that appear later are not added.
void HVKExporterT::SelectChannels(const HVKChannelListT* selection) {
    if (selection != nullptr) {
        channels = selection;
        return;
    }
    allChannels.clear();
    if (reader != nullptr)
        for (const auto& channel : reader->GetChannels())
            allChannels.push_back(channel.get());
    channels = &allChannels;
}

// ---------------------------------------------------------------- rows

namespace {

// Rows and conversions are done in chunks of at most this many samples.
constexpr int ChunkSamples = 10000;
// Counts per millivolt of a 16-bit channel: 32,768 counts for 10 V.
constexpr double CountsPerMillivolt = 3.2768;
// Volts per count of a 24-bit channel without a device calibration.
constexpr std::uint32_t DefaultScaleBits = 0x3AF0CE2D;

// Single precision of a recorded value; magnitudes beyond its range become
// infinite rather than undefined.
float ToSingle(double v) {
    // A NaN fails both comparisons and stays a NaN through the cast.
    constexpr double top = std::numeric_limits<float>::max();
    if (v > top)
        return std::numeric_limits<float>::infinity();
    if (v < -top)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(v);
}

// Decides how ConvertChunk reads the raw bytes: 16-bit samples for device types 0 to 2, 32-bit
// words for those above.
bool IsWideChannel(const HVKChannelT& channel) {
    return (channel.GetDeviceWord() & 0xFFFF) > 2;
}

// The unit "m/s²" in the header's single-byte code page.
constexpr char AccelerationUnit[] = "m/s\xB2";

} // namespace

HVKTableExporterT::HVKTableExporterT(RawByteFileT* output, RawByteFileT* headerFile,
                                     HVKInStreamerT* reader, bool digital)
    : HVKExporterT(output, reader), digital(digital), headerFile(headerFile) {}

// A row has one time column, and its step comes from the first channel's rate, so channels of
// different rates cannot share a table. An empty selection passes and later yields no rows.
int HVKTableExporterT::CheckSelection() {
    const HVKChannelListT& list = *channels;
    if (list.empty())
        return 0;
    const std::uint32_t rate = list.front()->GetSampleRate();
    for (const HVKChannelT* channel : list) {
        if (channel->GetSampleRate() != rate)
            return rcMixedRates;
    }
    return 0;
}

void HVKTableExporterT::WriteHeader() {
    std::string names = "Zeit";
    std::string units = "s";
    for (HVKChannelT* channel : *channels) {
        names += '\t';
        if (VAZInput* input = reader->GetInputForChannel(channel))
            names += (digital ? input->GetDChannelID() : input->GetChannelID()).ToUtf8();
        const std::string& text = channel->GetDescriptionText();
        const std::string firstLine = text.substr(0, text.find('\n'));
        if (!firstLine.empty()) {
            names += ' ';
            names += firstLine;
        }
        units += '\t';
        // Digital columns have no unit, but their tab is still written so that both header lines
        // keep the same number of columns.
        if (!digital)
            units += channel->Sensor().GetQuantity() == 1 ? AccelerationUnit : "mV";
    }
    names += '\n';
    units += '\n';
    // This has to come before the pending rows below: the text exporter passes its output as
    // headerFile too, so both land in one file.
    if (headerFile != nullptr) {
        headerFile->Write(names.data(), static_cast<int>(names.size()));
        headerFile->Write(units.data(), static_cast<int>(units.size()));
    }
    // The seek to the span's start has read the data packet that holds the
    // start; its samples wait in the channels and are the first rows.
    if (reader != nullptr && reader->status <= 3 && !reader->headerPending &&
        reader->PacketAvailable() == HVK::ptData) {
        WritePendingBlocks();
        reader->ResetChannels(0);
    }
}

int HVKTableExporterT::HandleNextPacket() {
    if (reader == nullptr)
        return rcNoPacket;
    switch (reader->PacketAvailable()) {
    case 0:
        return rcNoPacket;
    case 4: {
        const int code = reader->ReadPacket();
        // Export mode keeps recorded gain, filter, text and sensor changes away from the engine
        // inputs while replay devices still follow gain and filter.
        if (code <= 3)
            reader->ApplyRecordedSettings(true);
        return code;
    }
    case 5: {
        const int code = WriteDataPacket();
        // The channels are reset even when reading failed and no rows were written.
        reader->ResetChannels(0);
        return code;
    }
    default:
        reader->SkipCurrentPacket();
        return 0;
    }
}

int HVKTableExporterT::WriteDataPacket() {
    const int code = reader->ReadPacket();
    if (code > 3)
        return code;
    WritePendingBlocks();
    return code;
}

// Stream time counts 8,000 ticks per second, so 16,000 gives t = 2.0 s. WriteRows advances t by
// reference, which carries the time on from chunk to chunk: 25,000 samples go out as 10,000,
// 10,000 and 5,000 rows with no break in the time column.
void HVKTableExporterT::WritePendingBlocks() {
    const HVKChannelListT& list = *channels;
    const std::size_t n = list.size();
    if (n == 0)
        return;
    double t = static_cast<double>(reader->GetStreamTime()) * 1.25e-4;
    const std::uint32_t rate = list.front()->GetSampleRate();
    // A channel without a rate has no time step; its rows share one time.
    const double dt = rate != 0 ? 1.0 / rate : 0.0;
    // Rows as far as the longest pending block goes; a channel without one
    // only fills its column with zeros.
    std::uint32_t total = 0;
    for (const HVKChannelT* channel : list)
        if (channel->HasBlock())
            total = std::max(total, channel->GetRemaining());
    std::vector<std::uint8_t> raw;
    while (total > 0) {
        const int count = static_cast<int>(std::min<std::uint32_t>(total, ChunkSamples));
        total -= static_cast<std::uint32_t>(count);
        // Values lie column by column: channel k starts at k * count. The zeros stay wherever a
        // channel delivers fewer samples than the chunk has rows.
        values.assign(n * static_cast<std::size_t>(count), 0.0);
        for (std::size_t k = 0; k < n; ++k) {
            HVKChannelT* channel = list[k];
            // ConvertChunk reads 2 or 4 bytes per sample according to the device type, so the
            // sample width must agree with it or the reads leave this buffer.
            raw.resize(static_cast<std::size_t>(count) * std::max<std::uint32_t>(channel->GetSampleWidth(), 1));
            int taken = count;
            bool hasData = false;
            channel->ReadSamples(raw.data(), taken, hasData);
            if (taken > 0)
                ConvertChunk(k, raw.data(), taken, count);
        }
        WriteRows(t, dt, count);
    }
}

void HVKTableExporterT::ConvertChunk(std::size_t k, const std::uint8_t* raw, int taken, int count) {
    HVKChannelT* channel = (*channels)[k];
    double* out = values.data() + k * static_cast<std::size_t>(count);
    VAZInput* input = reader->GetInputForChannel(channel);
    const unsigned gain = channel->GetGainCode();
    if (!IsWideChannel(*channel)) {
        // The gain code is a power of ten. With sensor scale 1 and gain code 1 the divisor is
        // 32.768, so 16,384 counts become 500 mV.
        const double divisor = channel->Sensor().GetScale() * CountsPerMillivolt * std::pow(10.0, gain);
        for (int i = 0; i < taken; ++i) {
            std::int16_t s = 0;
            std::memcpy(&s, raw + 2 * i, sizeof s);
            // Bit 0 carries the digital signal and is masked out of the analog value: a sample of
            // 5 gives digital 1 and analog 4.
            out[i] = digital ? double(s & 1)
                             : double(std::int16_t(s & ~1)) / divisor;
        }
        return;
    }
    if (digital) {
        // The digital signal sits in the low byte, below the 24-bit value; a channel without an
        // input uses bit 5.
        const int bit = input != nullptr && input->GetChannel() == 1 ? 7 : 5;
        for (int i = 0; i < taken; ++i) {
            std::int32_t s = 0;
            std::memcpy(&s, raw + 4 * i, sizeof s);
            out[i] = double((s >> bit) & 1);
        }
        return;
    }
    float scale = std::bit_cast<float>(DefaultScaleBits);
    float offset = 0.0f;
    if (input != nullptr) {
        // A device without the calibration interface leaves the default scale and a zero offset in
        // force.
        if (auto* device = dynamic_cast<ReplayCalibrationT*>(input->GetDevice()))
            device->GetChannelCalibration(input->GetChannel(), static_cast<unsigned char>(gain), scale, offset);
    }
    // Each division is rounded to single precision on its own; folding them into one could change
    // the last digits of exported values.
    scale = scale / ToSingle(channel->Sensor().GetScale());
    scale = scale / ToSingle(std::pow(10.0, gain));
    for (int i = 0; i < taken; ++i) {
        std::int32_t s = 0;
        std::memcpy(&s, raw + 4 * i, sizeof s);
        // The shift drops the low byte and keeps the sign: 0x380 becomes 3 and -256 becomes -1.
        // The offset is in counts, so it is subtracted before scaling.
        out[i] = double((static_cast<float>(s >> 8) - offset) * scale);
    }
}

// ---------------------------------------------------------------- text

HVKTextExporterT::HVKTextExporterT(RawByteFileT* output, HVKInStreamerT* reader, bool digital)
    : HVKTableExporterT(output, output, reader, digital) {}

// The lengths returned by snprintf are used unchecked, so any new format must fit into field. Each
// value ends in a tab, the last one included, so a row has one more tab than the header lines.
void HVKTextExporterT::WriteRows(double& t, double dt, int count) {
    const std::size_t n = channels->size();
    char field[48];
    for (int i = 0; i < count; ++i) {
        row.clear();
        row.append(field, static_cast<std::size_t>(std::snprintf(field, sizeof field, "%+.7e\t", t)));
        for (std::size_t k = 0; k < n; ++k) {
            const double v = values[k * static_cast<std::size_t>(count) + static_cast<std::size_t>(i)];
            const int w = digital ? std::snprintf(field, sizeof field, "%hi\t", static_cast<short>(v))
                                  : std::snprintf(field, sizeof field, "%+.4e\t", v);
            row.append(field, static_cast<std::size_t>(w));
        }
        row += '\n';
        output->Write(row.data(), static_cast<int>(row.size()));
        t += dt;
    }
}

// ---------------------------------------------------------------- binary

HVKBinaryExporterT::HVKBinaryExporterT(RawByteFileT* output, RawByteFileT* headerFile,
                                       HVKInStreamerT* reader, bool digital)
    : HVKTableExporterT(output, headerFile, reader, digital) {}

// A row is the time as an 8-byte double followed by one 4-byte float per channel, unpadded and in
// the machine's byte order: 3 channels make 20 bytes. The column-wise values are turned into rows
// here and written in one call per chunk.
void HVKBinaryExporterT::WriteRows(double& t, double dt, int count) {
    const std::size_t n = channels->size();
    const std::size_t rowBytes = 8 + 4 * n;
    rows.resize(rowBytes * static_cast<std::size_t>(count));
    std::uint8_t* p = rows.data();
    for (int i = 0; i < count; ++i) {
        std::memcpy(p, &t, 8);
        p += 8;
        for (std::size_t k = 0; k < n; ++k) {
            const float v = ToSingle(values[k * static_cast<std::size_t>(count) + static_cast<std::size_t>(i)]);
            std::memcpy(p, &v, 4);
            p += 4;
        }
        t += dt;
    }
    output->Write(rows.data(), static_cast<int>(rows.size()));
}
