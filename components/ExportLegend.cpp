#include "ExportLegend.h"

#include "DateUtils.h"
#include "SysUtils.h"

namespace ExportLegend {

void DrawDateLine(TCanvas& canvas, int y) {
    canvas.Brush.Style = bsClear;
    canvas.Font.Color = clBlack;
    canvas.TextOut(0, y, DateTimeToStr(Now()));
}

std::array<int, 2> DrawCursorHeads(TCanvas& canvas, int y,
                                   const std::array<CursorHeadT, 2>& cursors) {
    std::array<int, 2> valueX{};
    for (std::size_t k = 0; k < cursors.size(); ++k) {
        const CursorHeadT& cursor = cursors[k];
        if (!cursor.on)
            continue;
        const int x = kCursorLeft + kCursorGap * static_cast<int>(k);
        const UnicodeString head = cursor.caption.Trim() + "   ";
        canvas.Font.Color = cursor.colour;
        canvas.TextOut(x, y, head + cursor.time);
        valueX[k] = x + canvas.TextWidth(head);
    }
    return valueX;
}

} // namespace ExportLegend
