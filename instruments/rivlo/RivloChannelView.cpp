// Recorder analog channel: screen elements, input notifications, colours
// and settings lines.
#include "RivloChannel.h"

void RivloChannelT::PlaceAxisButtons() {}
void RivloChannelT::AutoScaleY() {}
void RivloChannelT::IncludeInRange(AxisDataRangeT&) {}
void RivloChannelT::ShowCursorLabel(int) {}
void RivloChannelT::ResetCursorLabel(int) {}
void RivloChannelT::UpdateBandCaption() {}
void RivloChannelT::UpdateCorners() {}
void RivloChannelT::NotifyInputDescriptionChange(VAZInput*) {}
void RivloChannelT::NotifyChannelValidChange(VAZInput*) {}
void RivloChannelT::NotifyOverload(VAZInput*) {}
void RivloChannelT::NotifyUnderload(VAZInput*) {}
void RivloChannelT::NotifyGainChange(VAZInput*) {}
void RivloChannelT::NotifyAutoRangeChange(VAZInput*) {}
void RivloChannelT::ReconfigureInput(VAZInput*) {}
void RivloChannelT::SelectDecibelUnit() {}
void RivloChannelT::ApplyColour() {}
void RivloChannelT::CopySettingsTo(RivloChannelT*) {}
void RivloChannelT::GetConfiguration(TStringList*, int) {}
void RivloChannelT::SetConfiguration(ConfigIOT&) {}
UnicodeString RivloChannelT::KeySuffix(int index) const { return UnicodeString(" ") + UnicodeString(index); }
