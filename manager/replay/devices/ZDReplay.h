// The common base of the devices that stand in for recorded front ends during
// replay: engine inputs read them like live front ends, and the stream reader
// feeds them the recorded samples, positions, blanked ranges and settings.
//
// Codes: -100 bad channel or rate, -104 other rate already running, -107 not
// handled by this class, -110 channel not started or a bad configuration
// item, -112 no buffer, -113 frame larger than the sample buffer.
#pragma once

#include "ReplayDeviceLink.h"
#include "ZDDevice.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class HVKChannelT;

class ZDReplay : public ZDDevice, public ReplayDeviceLinkT {
public:
    static constexpr std::uint64_t TicksPerSecond = 524288000u;

    // Blanking modes.
    static constexpr int bmZeros = 2;
    static constexpr int bmSkip = 3;

    // Configuration item types read by more than one class.
    static constexpr std::uint16_t ciIdentity = 0x800A;
    static constexpr std::uint16_t ciGainTable = 0x800D;
    static constexpr std::uint16_t ciScale = 0x8010;

    struct ReplayChannelT {
        HVKChannelT* recordedChannel = nullptr;           // null: unbound
        const BlankedIntervalSetT* blankedIntervals = nullptr; // null: no blanking
        std::size_t nextInterval = 0;                     // index into blankedIntervals
        std::uint64_t position = 0;                       // ticks of the next sample
        // What the last first read of a frame blanked, as [first, last) indexes
        // from the frame start, and in which mode: the second read of the
        // same frame blanks the same samples.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> frameBlanks;
        int frameBlankMode = bmZeros;
    };

    ~ZDReplay() override;

    // ---- ZDDevice
    int StartDAQ(unsigned char ch, double sampleRate, bool ownThread) override;
    int StopDAQ(unsigned char ch) override;
    // The buffers are sized by the subclasses once; nothing to do here.
    int ResizeBuffer(unsigned char ch) override;

    // ---- ReplayDeviceLinkT (the stream reader)
    void SetPosition(unsigned char ch, std::uint64_t position) override;
    void SetBlankedIntervals(unsigned char ch, const BlankedIntervalSetT& intervals) override;
    void SetBlankingMode(int mode) override;
    // Not handled by the base: -107.
    int ApplyConfigData(unsigned char ch, const std::uint8_t* data, std::size_t n) override;
    // Unbinds every channel and forgets the reader's blanked set.
    void Detach() override;

    // ---- replay channels
    int SetChannelInput(unsigned char ch, HVKChannelT* recorded);
    bool HasChannels() const;
    bool IsChannelBound(unsigned char ch) const;
    // Null or an empty set: no blanking for the channel.
    int SetBlankedIntervals(unsigned char ch, const BlankedIntervalSetT* intervals);
    int SetChannelPosition(unsigned char ch, std::uint64_t position);
    void SetPlaceholderNames();

    std::uint32_t GetTypeCode() const { return typeCode; }
    int GetBlankingMode() const { return blankingMode; }
    // Null for a channel beyond the count.
    const ReplayChannelT* GetReplayChannel(unsigned char ch) const;

    // ---- blanked ranges of one frame of n samples from c.position
    // Zeros (mode 2) or removes (mode 3) the blanked values of the buffer
    // (may be null), moves position and nextInterval past the frame. Returns
    // 1 when values were zeroed, 2 when removed, else 0; n is lowered by the
    // removed values. Every blanked [first, last) is appended to blanks
    // (offset by blankOffset) when blanks is given.
    static int ApplyBlankedRanges(ReplayChannelT& c, int mode, float* buffer, unsigned int& n,
                                  std::vector<std::pair<std::uint32_t, std::uint32_t>>* blanks = nullptr,
                                  std::uint32_t blankOffset = 0);
    static int ApplyBlankedRanges(ReplayChannelT& c, int mode, short* buffer, unsigned int& n,
                                  std::vector<std::pair<std::uint32_t, std::uint32_t>>* blanks = nullptr,
                                  std::uint32_t blankOffset = 0);
    // As ApplyBlankedRanges without a buffer: in mode 3 n is lowered; returns 0.
    static int AdvanceBlankedRanges(ReplayChannelT& c, int mode, unsigned int& n,
                                    std::vector<std::pair<std::uint32_t, std::uint32_t>>* blanks = nullptr);

    // ---- configuration items
    // 0: item passed, remaining lowered; -110: nothing more can be read.
    static int NextConfigItem(const std::uint8_t*& item, std::size_t& remaining);
    // 1 CRC-32 matches, 0 none present, -1 mismatch, -2 item too short for it.
    // The item's length field must lie within the caller's block.
    static int CheckConfigItem(const std::uint8_t* item);
    static std::uint16_t ConfigItemType(const std::uint8_t* item);
    static std::uint16_t ConfigItemLength(const std::uint8_t* item);

protected:
    ZDReplay(std::uint32_t code, unsigned char channelCount);

    // Skeleton of the reads that take recorded samples: channel checks, the
    // unbound and rate-0 cases, then passes of ReadPass until the frame is
    // full, with the blanked ranges applied to every pass.
    int ReadFloatFrame(unsigned char ch, float* buffer, unsigned int& count);
    int ReadShortFrame(unsigned char ch, short* buffer, unsigned int& count);
    // One pass: up to wanted recorded samples, converted into out (may be
    // null for floats); got is the count read, hasData false when the block
    // held no samples. A negative result ends the frame with it.
    virtual int ReadPass(unsigned char ch, float* out, unsigned int wanted, unsigned int& got,
                         bool& hasData);
    virtual int ReadPass(unsigned char ch, short* out, unsigned int wanted, unsigned int& got,
                         bool& hasData);
    // Before the first pass of a float frame of a bound channel.
    virtual void BeginFrame(unsigned char ch);

    // Steps shared by every read before any sample is taken: -100, -110,
    // -112 (needsBuffer and a null buffer), 0 for an empty request (done),
    // 1 to go on.
    int CheckRead(unsigned char ch, const void* buffer, bool needsBuffer, unsigned int count) const;
    // The second read of a frame: values indexed like the frame's samples get
    // the blanking the first read gave them (zeros or removed); count is
    // lowered by the removed ones. Position and intervals stay.
    void ApplyFrameBlanks(unsigned char ch, short* values, unsigned int& count) const;
    // The recorded sample rate of a bound channel, 0 when unbound.
    std::uint32_t RecordedRate(unsigned char ch) const;

    // Items shared by the subclasses' ApplyConfigData; the item is whole
    // inside the block and at least its type's minimum length.
    void ApplyIdentityItem(const std::uint8_t* item);
    // offsets: one value per gain index of the channel.
    void ApplyGainTableItem(unsigned char ch, const std::uint8_t* item, unsigned char gains,
                            float* offsets);
    void ApplyScaleItem(unsigned char ch, const std::uint8_t* item);
    // Identity, gain table and scale for channel ch: 1 handled, 0 another
    // type, -110 shorter than the type's minimum.
    int ApplyCommonItem(unsigned char ch, const std::uint8_t* item, unsigned char gains,
                        float* offsets);
    // Walks the items of a block (data may be null when n is 0), handing
    // each whole, CRC-checked item to handle(item); a negative result of
    // either ends the walk with it. ch >= channel count: -100.
    template <class Handler>
    int WalkConfigItems(unsigned char ch, const std::uint8_t* data, std::size_t n, Handler&& handle) {
        if (ch >= channelCount)
            return -100;
        std::size_t remaining = data != nullptr ? n : 0;
        const std::uint8_t* next = data;
        while (remaining > 0) {
            const std::uint8_t* item = next;
            const int r = NextConfigItem(next, remaining);
            if (r < 0)
                return r;
            const int h = handle(item);
            if (h < 0)
                return h;
        }
        return 0;
    }
    // Little-endian fields of an item.
    static float ItemFloat(const std::uint8_t* p);

    std::uint32_t typeCode = 0;
    std::vector<ReplayChannelT> replayChannels;
    int blankingMode = bmZeros;

private:
    template <class T> int ReadFrame(unsigned char ch, T* buffer, unsigned int& count);
    template <class T>
    static int Blank(ReplayChannelT& c, int mode, T* buffer, unsigned int& n, bool advanceOnly,
                     std::vector<std::pair<std::uint32_t, std::uint32_t>>* blanks,
                     std::uint32_t blankOffset);
};
