// The controls that the human and ship vibration windows and the wind-turbine
// window add to the multichannel meter window: the Analyse page with one
// spectrum page per axis and the peak-marking strip below it. Per-axis controls carry the axis
// number n = 1, 2, 3 in their names ("_K" n, or "K" n for the peak tables and
// sort-arrow panels); the window binds them to its channels by these names.
#pragma once

#include "Buttons.h"
#include "Chart.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "Grids.h"
#include "StdCtrls.h"

#include <functional>
#include <optional>
#include <string>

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

// Paints one tab of the Analyse page control: an axis tab (axisColour given)
// filled in its colour when active, else on windowColour with the caption in
// it, bold; the Info tab in the control's own colours, not bold. The caption
// stands in the middle of the tab.
void PaintAnalyseTab(TPageControl* control, const TTabSheet* page, const TRect& rect, bool active,
                     std::optional<TColor> axisColour, TColor windowColour);

// Takes a new position of the strip's track bars into the peak-marking
// percentage and the remembered position: the marking tolerance is 100 at
// position 0 and 10 less a step (0 off the scale 0..9), the ignored carpet
// 10 a step (100 off the scale). False, nothing changed, without the bar or
// for the remembered position.
bool TakePeakCutPosition(TTrackBar* bar, int& percent, int& position);
bool TakePeakLowLimitPosition(TTrackBar* bar, int& percent, int& position);

// Places the Analyse page after the storage page and the page control of the
// axis pages on it; returns the top of the peak-marking strip below them.
template <class FormT> int PlaceAnalysePage(FormT& form) {
    form.TabSheet_Analyze = PlacePage(&form, form.PageControl1, "TabSheet_Analyze", "Analyse");
    form.TabSheet_Analyze->ImageIndex = 5;
    form.TabSheet_Analyze->SetPageIndex(form.TabSheet_Storage->PageIndex() + 1);

    // The new page takes the size its sister pages have, so that what it holds
    // is laid out against its real height.
    if (TTabSheet* shown = form.PageControl1->ActivePage())
        form.TabSheet_Analyze->SetBoundsRect(shown->BoundsRect());
    const int sheetHeight =
        form.TabSheet_Analyze->ClientHeight() > 0 ? form.TabSheet_Analyze->ClientHeight() : 524;
    // The peak-marking strip: a label over each track bar, the pictures beside
    // them; the axis pages above take the rest.
    const int top = sheetHeight - 29;
    form.PageControl_Analyze = PlaceControl<TPageControl>(
        &form, form.TabSheet_Analyze, "PageControl_Analyze", 0, 2, 584, top - 2);
    form.PageControl_Analyze->SetAnchors({akLeft, akTop, akRight, akBottom});
    form.PageControl_Analyze->TabPosition = tpLeft;
    form.PageControl_Analyze->TabWidth = 35;
    form.PageControl_Analyze->TabHeight = 35;
    return top;
}

// Places the axis pages "X", "Y", "Z" (Tag 0 to 2, captions in the series
// colours; their tabs hidden unless axisTabsShown), each filled by
// fillAxisPage(page, n) with n = 1 to 3, then the Info page (Tag 3) and the
// peak-marking strip at top.
template <class FormT, class FillAxisPageT>
void PlaceAnalysePages(FormT& form, int top, bool axisTabsShown, FillAxisPageT fillAxisPage) {
    TTabSheet** pages[] = {&form.TabSheet_Signal_1, &form.TabSheet_Signal_2,
                           &form.TabSheet_Signal_3};
    const char* captions[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        const UnicodeString name =
            UnicodeString("TabSheet_Signal_") + UnicodeString(std::to_string(i + 1).c_str());
        TTabSheet* page = PlacePage(&form, form.PageControl_Analyze, name, captions[i]);
        page->Tag = i;
        page->Font().Color = ModeSeriesColour(i);
        if (!axisTabsShown)
            page->SetTabVisible(false);
        *pages[i] = page;
        fillAxisPage(page, i + 1);
    }
    form.TabSheet_Info = PlacePage(&form, form.PageControl_Analyze, "TabSheet_Info", "Info");
    form.TabSheet_Info->Tag = 3;
    form.Label_Info_FileName =
        PlaceControl<TLabel>(&form, form.TabSheet_Info, "Label_Info_FileName", 0, 0, 400, 400);
    form.Label_Info_FileName->SetAlign(alClient);
    form.Label_Info_FileName->WordWrap = true;

    FormT* self = &form;
    TTabSheet* strip = form.TabSheet_Analyze;
    form.Bevel_Analyze_1 = PlaceControl<TBevel>(self, strip, "Bevel_Analyze_1", 2, top, 196, 29);
    form.Image_PeakIdentLess =
        PlaceControl<TImage>(self, strip, "Image_PeakIdentLess", 6, top + 12, 16, 16);
    form.Label_PeakCutProz = PlaceControl<TLabel>(self, strip, "Label_PeakCutProz", 26, top, 150,
                                                  12, "Markierungstoleranz");
    form.TrackBar_PeakCutProz =
        PlaceControl<TTrackBar>(self, strip, "TrackBar_PeakCutProz", 24, top + 12, 150, 17);
    form.TrackBar_PeakCutProz->OnChange = [self](TObject* s) {
        self->TrackBar_PeakCutProzChange(s);
    };
    form.Image_PeakIdentMany =
        PlaceControl<TImage>(self, strip, "Image_PeakIdentMany", 177, top + 12, 16, 16);
    form.Bevel_Analyze_2 = PlaceControl<TBevel>(self, strip, "Bevel_Analyze_2", 202, top, 196, 29);
    form.Image_PeakCarpetLess =
        PlaceControl<TImage>(self, strip, "Image_PeakCarpetLess", 206, top + 12, 16, 16);
    form.Label_PeakLowLimit = PlaceControl<TLabel>(self, strip, "Label_PeakLowLimit", 226, top, 150,
                                                   12, "Teppich ignorieren");
    form.TrackBar_PeakLowLimit =
        PlaceControl<TTrackBar>(self, strip, "TrackBar_PeakLowLimit", 224, top + 12, 150, 17);
    form.TrackBar_PeakLowLimit->OnChange = [self](TObject* s) {
        self->TrackBar_PeakLowLimitChange(s);
    };
    form.Image_PeakCarpetMany =
        PlaceControl<TImage>(self, strip, "Image_PeakCarpetMany", 377, top + 12, 16, 16);
    form.Bevel_Analyze_3 = PlaceControl<TBevel>(self, strip, "Bevel_Analyze_3", 402, top, 2, 29);
    form.BitBtn_ChartOut =
        PlaceControl<TBitBtn>(self, strip, "BitBtn_ChartOut", 412, top + 2, 32, 25);
    form.BitBtn_ChartOut->OnClick = [self](TObject* s) { self->BitBtn_ChartOutClick(s); };
    form.Bevel_Analyze_4 = PlaceControl<TBevel>(self, strip, "Bevel_Analyze_4", 452, top, 2, 29);
}

// Hides the peak-marking strip (the Info page has no peaks to mark).
template <class FormT> void HideAnalyseStrip(FormT& form) {
    for (TControl* control : {static_cast<TControl*>(form.Bevel_Analyze_1),
                              static_cast<TControl*>(form.Image_PeakIdentLess),
                              static_cast<TControl*>(form.Label_PeakCutProz),
                              static_cast<TControl*>(form.Image_PeakIdentMany),
                              static_cast<TControl*>(form.Bevel_Analyze_2),
                              static_cast<TControl*>(form.Image_PeakCarpetLess),
                              static_cast<TControl*>(form.Label_PeakLowLimit),
                              static_cast<TControl*>(form.Image_PeakCarpetMany),
                              static_cast<TControl*>(form.Bevel_Analyze_3),
                              static_cast<TControl*>(form.Bevel_Analyze_4),
                              static_cast<TControl*>(form.TrackBar_PeakCutProz),
                              static_cast<TControl*>(form.TrackBar_PeakLowLimit),
                              static_cast<TControl*>(form.BitBtn_ChartOut)})
        if (control)
            control->SetVisible(false);
}
