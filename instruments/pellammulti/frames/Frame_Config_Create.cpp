/*
 * Builds the settings pages of the window at one common place, so that showing one and hiding the
 * others swaps the page in view. Each page goes through the same helper and is then stored in its
 * member of the window; the mode description is the one that starts visible.
 */
#include "Frame_Config_Create.h"

#include "Frame_Config_Assessment.h"
#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_Sensors.h"
#include "Frame_Config_SiteName.h"
#include "PellamMultiForm.h"

namespace {

// Beside the mode tree, below the caption of the chosen node.
constexpr int kFramesLeft = 311;
constexpr int kFramesTop = 22;
// The mode description ends above the planned duration's row.
constexpr int kMemoChoiceHeight = 270;

template <class Frame>
Frame* PlaceSettingsFrame(TForm_PellamMulti& window, const char* name, bool visible) {
    // The window has to be the owner: frames such as TFrame_Config_Assessment cast their owner to
    // find the window they work for.
    auto* frame = new Frame(&window);
    frame->SetName(name);
    frame->SetParent(window.TabSheet_Choice);
    // Set after construction, because frames such as TFrame_Config_Instrument place themselves at
    // 0, 0 in their constructor.
    frame->SetLeft(kFramesLeft);
    frame->SetTop(kFramesTop);
    frame->SetVisible(visible);
    return frame;
}

} // namespace

void CreateSettingsFrames(TForm_PellamMulti& window) {
    window.Frame_Config_MemoChoice =
        PlaceSettingsFrame<TFrame_Config_MemoChoice>(window, "Frame_Config_MemoChoice", true);
    window.Frame_Config_MemoChoice->SetHeight(kMemoChoiceHeight);
    window.Frame_Config_Report =
        PlaceSettingsFrame<TFrame_Config_Report>(window, "Frame_Config_Report", false);
    window.Frame_Config_Assessment =
        PlaceSettingsFrame<TFrame_Config_Assessment>(window, "Frame_Config_Assessment", false);
    window.Frame_Config_SiteName =
        PlaceSettingsFrame<TFrame_Config_SiteName>(window, "Frame_Config_SiteName", false);
    window.Frame_Config_Sensors =
        PlaceSettingsFrame<TFrame_Config_Sensors>(window, "Frame_Config_Sensors", false);
    window.Frame_Config_Instrument =
        PlaceSettingsFrame<TFrame_Config_Instrument>(window, "Frame_Config_Instrument", false);
    window.Frame_Config_MeasurementStorage = PlaceSettingsFrame<TFrame_Config_MeasurementStorage>(
        window, "Frame_Config_MeasurementStorage", false);
}
