#include "StreamExporter.h"

#include "HVKInStreamer.h"
#include "Rawstream.h"
#include "Timehelper.h"

HVK_HVKExporterT::HVK_HVKExporterT(RawByteFileT* output, HVKInStreamerT* reader)
    : HVKExporterT(output, reader),
      sender(std::make_unique<HVKExportSenderT>(output, reader->GetReceiver())) {}

HVK_HVKExporterT::~HVK_HVKExporterT() = default;

void HVK_HVKExporterT::WriteHeader() {
    HVKReceiverT& receiver = reader->GetReceiver();
    if (receiver.GetVersion() < 2) {
        // Old streams number no stream record in data packets: the counter
        // at the start comes from what the navigation pass noted.
        const std::uint32_t c = reader->history.packetNumbers.CounterAt(receiver.GetPacketTime());
        sender->SetStartStreamCounter(c + 1);
    }
    sender->PrepareFromReceiver();
    if (channels != nullptr && channels->size() != reader->GetChannels().size())
        sender->ExcludeUnselected(channels);
    const double seconds = static_cast<double>(reader->GetStreamTime()) * 1.25e-4;
    sender->AddWallClock(static_cast<double>(reader->history.wallClock.sec_to_date_time(SecondsT(seconds))));
    sender->SendStartDescriptions();
    sender->SetStartTime();
    HandleNextPacket();
}

int HVK_HVKExporterT::HandleNextPacket() {
    if (reader->PacketAvailable() == 0)
        return rcNoPacket;
    sender->HandlePacket();
    reader->SkipCurrentPacket();
    return 0;
}

void HVK_HVKExporterT::Finish() {
    if (reader->status > 3)
        return;
    sender->SendAmplitudeSummaries();
    sender->SendComments();
    sender->SendCommitPacket();
    sender->SendIndexPacket();
    if (output != nullptr)
        output->Flush();
}
