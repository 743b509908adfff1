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
    // A stopped reader keeps its last packet type; it holds no packet to
    // hand on, and a caller that goes on would get the same one for ever.
    if (reader->PacketAvailable() == 0 || reader->status > 3)
        return rcNoPacket;
    sender->HandlePacket();
    // A packet the sender could not read leaves the receiver without one;
    // its body was read, so the next header follows and the reader only has
    // to let go of this one (a skip would stop it).
    if (reader->GetReceiver().GetState() == HVKRx::stNoPacket)
        reader->headerPending = false;
    else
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
