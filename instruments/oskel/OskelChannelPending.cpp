// Operations of the scope channel that are not built yet: each does nothing
// and returns a neutral value, so the channel links while its parts grow.
#include "OskelChannel.h"

// (M)
void OskelChannel::AllocateRecords() {}
void OskelChannel::FreeRecords() {}
void OskelChannel::ClearData() {}
void OskelChannel::ProcessEndpointData(VAZEndpoint*) {}
void OskelChannel::UpdateDisplayWindow() {}
void OskelChannel::UpdateDisplayWindowXY() {}
int OskelChannel::CopyStream() { return 0; }
void OskelChannel::ReleaseStream() {}
void OskelChannel::CopyLatest(int, int) {}
void OskelChannel::CombineMean(int, int) {}
void OskelChannel::CombineExtreme(bool, int, int) {}
void OskelChannel::UpdateStatisticsMode() {}
void OskelChannel::DrawLive() {}
void OskelChannel::DrawRecords() {}
void OskelChannel::DrawProgress() {}
void OskelChannel::DrawRange(int, int) {}
double OskelChannel::DisplayScale() const { return 1.0; }

// (S)
void OskelChannel::FlashCallback(bool) {}
void OskelChannel::InitPresentation() {}
void OskelChannel::Show() {}
void OskelChannel::Hide() {}
void OskelChannel::PlaceAxisButtons() {}
void OskelChannel::ApplyColour() {}
void OskelChannel::SetTransferLabels() {}
void OskelChannel::RestoreLabels() {}
void OskelChannel::ShowActiveState() {}
void OskelChannel::ShowInactiveState() {}
void OskelChannel::ClearCursorLabel(int) {}
void OskelChannel::HighlightCursorLabel(int) {}
void OskelChannel::UpdateCursorLabel(int) {}
void OskelChannel::UpdateUnitText() {}
void OskelChannel::AxisChanged(void*) {}
void OskelChannel::AutoScaleY() {}
void OskelChannel::IncludeSeriesInRange(AxisDataRangeT&) {}
void OskelChannel::DrawBandBar() {}
void OskelChannel::Localize() {}
void OskelChannel::UpdateCorners() {}
int OskelChannel::InputChanged(VAZInput*) { return 0; }
int OskelChannel::NotifyOverload(VAZInput*) { return 0; }
int OskelChannel::NotifyUnderload(VAZInput*) { return 0; }
int OskelChannel::NotifyChannelValid(VAZInput*) { return 0; }
int OskelChannel::NotifyGainChange(VAZInput*) { return 0; }
int OskelChannel::NotifyAutoRangeChange(VAZInput*) { return 0; }
int OskelChannel::NotifySensorChange(VAZInput*) { return 0; }
