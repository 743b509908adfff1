// The controls that the human and ship vibration windows add to the
// multichannel meter window: the Analyse page with one spectrum page per axis
// and the peak-marking strip below it. Per-axis controls carry the axis
// number n = 1, 2, 3 in their names ("_K" n, or "K" n for the peak tables and
// sort-arrow panels); the window binds them to its channels by these names.
#pragma once

#include "Chart.h"
#include "Controls.h"
#include "Graphics.h"
#include "Grids.h"

#include <functional>

class TPageControl;
class TTabSheet;
class TTrackBar;
class TLabel;
class TImage;
class TBevel;
class TBitBtn;

// The events the per-axis controls share (the window's handlers).
struct ModeAxisEventsT {
    TAllowScrollEvent chartAllowScroll;
    TNotifyEvent chartScroll;
    TNotifyEvent chartZoom;
    TNotifyEvent chartDblClick;
    TNotifyEvent seriesBeforeDraw;
    TNotifyEvent seriesAfterDraw;
    std::function<void(TAxisArrowTool* Sender, bool AtStart)> arrowsClick;
    TNotifyEvent zoomInClick;
    TNotifyEvent zoomOutClick;
    TDrawCellEvent peakTableDrawCell;
    TMouseEvent peakTableMouseUp;
    TMouseEvent sortArrowsMouseUp;
};

// Axis colours: dark ones for tabs and texts, bright ones for the series.
TColor ModeAxisColour(int axis);
TColor ModeSeriesColour(int axis);

// Fills the page of axis n (1 to 3) with its two spectrum charts, series,
// arrow tools, zoom buttons, labels, peak tables and sort-arrow panels; the
// form owns them all.
void BuildModeAxisPage(TComponent* form, TTabSheet* page, int n, const ModeAxisEventsT& events);
