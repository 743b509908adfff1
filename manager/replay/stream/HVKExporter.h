// The base of every export of a recording. An exporter reads nothing by
// itself: the export page positions the stream reader at the start of the
// span, calls Start, hands every packet to HandleNextPacket while the reader
// moves on, and ends with Finish.
#pragma once

#include <deque>

class HVKChannelT;
class HVKInStreamerT;
class RawByteFileT;

// Recorded channels in export order (pointers into the reader's channels).
using HVKChannelListT = std::deque<HVKChannelT*>;

// Replay devices whose 32-bit channels carry a per-gain calibration; the
// exporters find it behind a mapped input's device by a run-time type test.
class ReplayCalibrationT {
public:
    virtual ~ReplayCalibrationT() = default;
    // factor and offset for a channel at a gain index: 0, or -100 when either
    // is out of range (the outputs are then left as they were).
    virtual int GetChannelCalibration(unsigned char channel, unsigned char gain, float& factor,
                                      float& offset) = 0;
};

class HVKExporterT {
public:
    // Start: the chosen channels were recorded at different sample rates.
    static constexpr int rcMixedRates = 448;
    // HandleNextPacket: the reader holds no packet.
    static constexpr int rcNoPacket = 16;

    HVKExporterT(RawByteFileT* output, HVKInStreamerT* reader);
    virtual ~HVKExporterT();
    HVKExporterT(const HVKExporterT&) = delete;
    HVKExporterT& operator=(const HVKExporterT&) = delete;

    // Handles the packet whose header the reader holds.
    virtual int HandleNextPacket() = 0;
    // Ends the export.
    virtual void Finish() = 0;

    // SelectChannels, then (unless CheckSelection refuses) WriteHeader:
    // 0, or the refusal's code with nothing written.
    int Start(const HVKChannelListT* selection);
    // The selection when given (kept by reference: it must outlive the
    // export), otherwise every recorded channel of the reader in list order.
    void SelectChannels(const HVKChannelListT* selection);

    const HVKChannelListT& GetSelectedChannels() const { return *channels; }

protected:
    // Writes what precedes the data, then the packet that the seek to the
    // span's start has read (it holds the start).
    virtual void WriteHeader() = 0;
    // Whether the chosen channels can be exported; 0 accepts.
    virtual int CheckSelection() { return 0; }

    HVKInStreamerT* reader;
    RawByteFileT* output;
    const HVKChannelListT* channels;
    HVKChannelListT allChannels;
};
