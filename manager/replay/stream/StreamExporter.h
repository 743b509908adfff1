// Export of a time span of a recording into a new raw stream file that opens
// like any recording: every packet the reader passes through is copied or
// rebuilt by an export sender, which at the end adds the amplitude
// summaries, the comments of the span, a commit packet and an index packet.
#pragma once

#include "HVKExporter.h"
#include "HVKResender.h"

#include <memory>

class HVK_HVKExporterT : public HVKExporterT {
public:
    // output is opened for writing and closed by the caller.
    HVK_HVKExporterT(RawByteFileT* output, HVKInStreamerT* reader);
    ~HVK_HVKExporterT() override;

    // 16 when the reader holds no packet; else the packet goes to the new
    // file (or is left out when it cannot be read) and 0.
    int HandleNextPacket() override;
    // Unless the reader stopped: amplitude summaries, comments, a commit and
    // an index packet, then the file is flushed.
    void Finish() override;

    HVKExportSenderT& Sender() { return *sender; }

protected:
    // Prepares the sender at the packet the reader holds, writes the start
    // descriptions and hands on that packet.
    void WriteHeader() override;

private:
    std::unique_ptr<HVKExportSenderT> sender;
};
