// The window's own controls beside the overview and the Analyse page, and
// the per-axis controls that the channels are handed by name.
#include "Pellam4150Form.h"

#include "Buttons.h"
#include "Frame_Config_MemoChoice.h"
#include "Vr.h"

#include <string>

namespace {

// Leaves the brush black on return, so a caller that fills anything afterwards must set the colour
// again. The fill has to come before the outline, or it would cover it.
void Frame(TCanvas& canvas, const TRect& r, TColor fill) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = fill;
    canvas.FillRect(r);
    // FrameRect draws with the brush and not with the pen, hence the second brush colour.
    canvas.Brush.Color = clBlack;
    canvas.FrameRect(r);
}

// A plus or a minus, black on the button face.
void DrawZoomGlyph(TBitmap& glyph, bool in) {
    glyph.SetSize(10, 10);
    TCanvas& canvas = glyph.Canvas();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(TRect{0, 0, 10, 10});
    canvas.Brush.Color = clBlack;
    // Right and bottom edges are exclusive: this bar is 8 wide and 2 high, and the upright of the
    // plus is 2 wide and 8 high, so both centre on (5, 5) of the 10 by 10 glyph.
    canvas.FillRect(TRect{1, 4, 9, 6});
    if (in)
        canvas.FillRect(TRect{4, 1, 6, 9});
}

// Two sheets, the front one over the back one.
void DrawCopyGlyph(TBitmap& glyph) {
    glyph.SetSize(16, 16);
    TCanvas& canvas = glyph.Canvas();
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(TRect{0, 0, 16, 16});
    // The back sheet goes first. The second call then paints over the overlap, columns 5 to 9 and
    // rows 4 to 11.
    Frame(canvas, TRect{1, 1, 10, 12}, clWhite);
    Frame(canvas, TRect{5, 4, 15, 16}, clWhite);
}

// A printer: the paper above, the body, the printed sheet below.
void DrawPrintGlyph(TBitmap& glyph) {
    glyph.SetSize(16, 16);
    TCanvas& canvas = glyph.Canvas();
    canvas.Brush.Color = clBtnFace;
    canvas.FillRect(TRect{0, 0, 16, 16});
    // The three parts overlap, so their order matters: the body covers the paper's last row, 6,
    // and the printed sheet covers the body's last two rows, 10 and 11.
    Frame(canvas, TRect{4, 1, 12, 7}, clWhite);
    Frame(canvas, TRect{1, 6, 15, 12}, clGray);
    Frame(canvas, TRect{4, 10, 12, 16}, clWhite);
}

} // namespace

// Walks the components owned by the form, so it reaches just the buttons that exist when it runs
// and has to follow their creation. A part of the name decides the glyph, which lets one test
// serve the overview's buttons and those of the axes alike.
void TForm_Pellam4150::DrawButtonGlyphs() {
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* button = dynamic_cast<VAzBitmapButton*>(Components(i));
        if (!button)
            continue;
        const std::string name = button->Name().ToUtf8();
        if (name.find("ZoomIn") != std::string::npos)
            DrawZoomGlyph(button->Glyph, true);
        else if (name.find("ZoomOut") != std::string::npos)
            DrawZoomGlyph(button->Glyph, false);
    }
    if (BitBtn_ChartOut)
        DrawCopyGlyph(BitBtn_ChartOut->Glyph);
    if (BitBtn_Print_Graphics)
        DrawPrintGlyph(BitBtn_Print_Graphics->Glyph);
}

void TForm_Pellam4150::PlaceAnalysisChartControls(int axis) {
    // Only axes 0 to 2 have an entry, and the channel's control pointers must have been filled by
    // BindAxisControls before they are used here.
    if (axis < 0 || axis > 2 || !axis_channels[axis])
        return;
    Pellam4150Channel& c = *axis_channels[axis];
    const AnalysisAxisT& ax = analysis_axes[axis];
    // The arrays below run in parallel: index k picks a chart together with its unit label and its
    // two button pairs.
    TChart* charts[3] = {ax.time_chart, ax.spectrum_chart, ax.guide_chart};
    TLabel* units[3] = {c.Label_Y1Axis, c.Label_Y2Axis, c.Label_Y3Axis};
    VAzBitmapButton* along[3][2] = {{c.VrBButton_t1ZoomOut, c.VrBButton_t1ZoomIn},
                                    {c.VrBButton_f2ZoomOut, c.VrBButton_f2ZoomIn},
                                    {c.VrBButton_f3ZoomOut, c.VrBButton_f3ZoomIn}};
    // The order within a pair differs from the one above. Here zooming in comes first and lands at
    // the top, while along the axis zooming out comes first and lands at the left.
    VAzBitmapButton* across[3][2] = {{c.VrBButton_Y1ZoomIn, c.VrBButton_Y1ZoomOut},
                                     {c.VrBButton_Y2ZoomIn, c.VrBButton_Y2ZoomOut},
                                     {c.VrBButton_Y3ZoomIn, c.VrBButton_Y3ZoomOut}};
    for (int k = 0; k < 3; ++k) {
        TChart* chart = charts[k];
        if (!chart)
            continue;
        // The unit stands above the plot's top, clear of the top value label.
        if (units[k])
            units[k]->SetTop(chart->Top() + 2);
        // The navigators keep these buttons where they are put: the
        // frequency or time buttons in the lower corners, below the axis
        // labels; the value buttons left of the value labels at the plot's
        // top and bottom.
        const TRect plot = chart->ChartRect();
        const int w = chart->ClientWidth(), h = chart->ClientHeight();
        if (along[k][0])
            along[k][0]->SetBounds(2, h - 17, 16, 16);
        if (along[k][1])
            along[k][1]->SetBounds(w - 18, h - 17, 16, 16);
        if (across[k][0])
            across[k][0]->SetBounds(1, plot.Top, 16, 16);
        // The lower button never overlaps the upper one, even in a very low plot: with Top 10 and
        // Bottom 30, Bottom - 16 would give 14, so Top + 16 = 26 is taken.
        if (across[k][1])
            across[k][1]->SetBounds(1, std::max(plot.Top + 16, plot.Bottom - 16), 16, 16);
    }
}

// The caller must pass an axis from 0 to 2 whose channel exists, since neither is checked here.
void TForm_Pellam4150::BindAxisControls(int axis) {
    Pellam4150Channel& c = *axis_channels[axis];
    // Axis 0 gives "_K1", so the first chart is looked up as "Chart1_Time_K1".
    const std::string k = "_K" + std::to_string(axis + 1);
    auto bind = [this, &k](auto*& member, const char* prefix) {
        using ControlT = std::remove_reference_t<decltype(*member)>;
        // The member's own type selects the class to cast to. A component of another class leaves
        // the member null, as does a name that is not found, so users of these members have to
        // test them.
        member = dynamic_cast<ControlT*>(FindComponent(UnicodeString((prefix + k).c_str())));
    };
    bind(c.Chart1_Time, "Chart1_Time");
    bind(c.Chart2_Frequenz, "Chart2_Frequenz");
    bind(c.Chart3_Frequenz, "Chart3_Frequenz");
    bind(c.Series_t1, "Series_t1");
    bind(c.Series_BadAss_t1, "Series_BadAss_t1");
    bind(c.Series_f2, "Series_f2");
    bind(c.Series_BadAss_f2, "Series_BadAss_f2");
    bind(c.Series_BadAss_f3, "Series_BadAss_f3");
    bind(c.Series_WarnLevel_f3, "Series_WarnLevel_f3");
    bind(c.Series_Critical_f3, "Series_Critical_f3");
    bind(c.LabelSeries_t1, "LabelSeries_t1");
    bind(c.Label_Y1Axis, "Label_Y1Axis");
    bind(c.Label_Y2Axis, "Label_Y2Axis");
    bind(c.Label_Y3Axis, "Label_Y3Axis");
    bind(c.ChartTool_t1Arrows, "ChartTool_t1Arrows");
    bind(c.VrBButton_t1ZoomIn, "VrBButton_t1ZoomIn");
    bind(c.VrBButton_t1ZoomOut, "VrBButton_t1ZoomOut");
    bind(c.ChartTool_Y1Arrows, "ChartTool_Y1Arrows");
    bind(c.VrBButton_Y1ZoomIn, "VrBButton_Y1ZoomIn");
    bind(c.VrBButton_Y1ZoomOut, "VrBButton_Y1ZoomOut");
    bind(c.ChartTool_f2Arrows, "ChartTool_f2Arrows");
    bind(c.VrBButton_f2ZoomIn, "VrBButton_f2ZoomIn");
    bind(c.VrBButton_f2ZoomOut, "VrBButton_f2ZoomOut");
    bind(c.ChartTool_Y2Arrows, "ChartTool_Y2Arrows");
    bind(c.VrBButton_Y2ZoomIn, "VrBButton_Y2ZoomIn");
    bind(c.VrBButton_Y2ZoomOut, "VrBButton_Y2ZoomOut");
    bind(c.ChartTool_f3Arrows, "ChartTool_f3Arrows");
    bind(c.VrBButton_f3ZoomIn, "VrBButton_f3ZoomIn");
    bind(c.VrBButton_f3ZoomOut, "VrBButton_f3ZoomOut");
    bind(c.ChartTool_Y3Arrows, "ChartTool_Y3Arrows");
    bind(c.VrBButton_Y3ZoomIn, "VrBButton_Y3ZoomIn");
    bind(c.VrBButton_Y3ZoomOut, "VrBButton_Y3ZoomOut");
    bind(c.StringGrid_Analyze, "StringGrid_Analyze");
    bind(c.Panel_Analyze, "Panel_Analyze");
    bind(c.Label_NoData, "Label_NoData");
    bind(c.Label_NoMaximum, "Label_NoMaximum");
    bind(c.ChartTool_t1ColorBand_1, "ChartTool_t1ColorBand_1");
    bind(c.ChartTool_t1ColorBand_2, "ChartTool_t1ColorBand_2");
    bind(c.ChartTool_f1ColorLine, "ChartTool_f1ColorLine");
    // The tab sheets follow another naming pattern, "TabSheet_Signal_1" without the K, and so
    // cannot go through bind.
    c.TabSheet_Signal =
        FindNamed<TTabSheet>(("TabSheet_Signal_" + std::to_string(axis + 1)).c_str());
    // Cleared first, so that no old pointer survives when the configuration frame does not exist.
    c.CheckBox_Limit = nullptr;
    if (Frame_Config_MemoChoice) {
        // A one-letter string with its terminator: axis 1 gives "Y" and thus "CheckBox_LimitY".
        const char letter[] = {"XYZ"[axis], 0};
        c.CheckBox_Limit = dynamic_cast<TCheckBox*>(
            Frame_Config_MemoChoice->FindComponent(UnicodeString("CheckBox_Limit") + letter));
    }
}
