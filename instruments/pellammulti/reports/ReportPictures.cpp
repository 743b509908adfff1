/*
 * Paints charts into report pictures, with a bitmap and, on request, a vector picture made by the
 * same callback. The callback usually places its charts through DrawReportChart.
 */
#include "ReportPictures.h"

#include "Chart.h"
#include "Graphics.h"

// The chart's own colour is changed only for the drawing and put back in both modes; keepState
// concerns the canvas alone.
void DrawReportChart(TCanvas& canvas, TChart& chart, int x, int y, bool keepState) {
    const TFont font = canvas.Font;
    const TBrush brush = canvas.Brush;
    const TPen pen = canvas.Pen;
    const TPoint penPos = canvas.PenPos;
    const TColor color = chart.Color();
    chart.SetColor(clWhite);
    chart.Draw(canvas, Bounds(x, y, chart.Width(), chart.Height()));
    chart.SetColor(color);
    if (keepState)
        return;
    canvas.Font = font;
    canvas.Brush = brush;
    canvas.Pen = pen;
    canvas.PenPos = penPos;
}

std::unique_ptr<TBitmap> DrawReportPicture(int width, int height,
                                           const std::function<void(TCanvas&)>& draw,
                                           std::unique_ptr<TVectorPicture>* drawing) {
    auto bitmap = std::make_unique<TBitmap>(width, height);
    draw(bitmap->Canvas());
    if (drawing) {
        *drawing = std::make_unique<TVectorPicture>(width, height);
        TCanvas& canvas = (*drawing)->Canvas();
        // A new bitmap is white; the recording starts clear.
        const TBrush brush = canvas.Brush;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clWhite;
        canvas.FillRect(TRect{0, 0, width, height});
        // Restoring the brush lets draw start with the recording's initial brush, not the white
        // one used for the background.
        canvas.Brush = brush;
        draw(canvas);
    }
    return bitmap;
}
