#include "Formhelper.h"

#include "Grids.h"
#include "ListCtrls.h"

#include <algorithm>
#include <cstdint>
#include <limits>

void StringGrid_PropsDrawCell(TObject* sender, int col, int row, TRect& rect) {
    auto* grid = dynamic_cast<TStringGrid*>(sender);
    if (!grid)
        return;
    TCanvas& canvas = grid->Canvas();
    const bool fixed = col < grid->FixedCols() || row < grid->FixedRows();
    canvas.Brush.Color = fixed ? grid->FixedColor : grid->Color();
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + 2, rect.Top, grid->GetCell(col, row));
}

void ComboBox_DrawItemRightJustified(TWinControl* control, int index, TRect& rect) {
    auto* combo = dynamic_cast<TComboBox*>(control);
    if (!combo)
        return;
    TCanvas& canvas = combo->Canvas();
    canvas.FillRect(rect);
    // An index without an item (an empty list's edit part) draws no text.
    if (index < 0 || index >= combo->Items()->Count())
        return;
    const UnicodeString& text = combo->Items()->Strings(index);
    canvas.TextOut(rect.Right - canvas.TextWidth(text) - 4, rect.Top, text);
}

namespace {

// The desktop spanning all monitors, its bottom raised by the taskbar.
TRect DeskWithoutTaskbar() {
    TRect desk = Screen->DesktopRect();
    desk.Bottom -= Screen->Height() - Screen->WorkAreaHeight();
    return desk;
}

// The client extent that lets the window's side fit into desk pixels (no
// limit but the int's for a desktop without that side): the frame (window
// less client) is kept; computed wide, since the stored value may be any
// int.
int ClientExtentOnDesk(int stored, int window, int client, int desk) {
    const std::int64_t limit = desk > 0 ? desk : std::numeric_limits<int>::max();
    const std::int64_t frame = std::int64_t{window} - client;
    const std::int64_t most = std::max<std::int64_t>(0, limit - frame);
    return static_cast<int>(std::min<std::int64_t>(stored, most));
}

} // namespace

void CorrectFormPosition(TForm* form) {
    if (!form)
        return;
    const TRect desk = DeskWithoutTaskbar();
    // Positions and sizes may come from a file: a negative size is none, and
    // the edges are summed wide so that no value can overflow.
    if (form->Width() < 0)
        form->SetWidth(0);
    if (form->Height() < 0)
        form->SetHeight(0);
    const std::int64_t left = form->Left();
    const std::int64_t top = form->Top();
    const std::int64_t right = left + form->Width();
    const std::int64_t bottom = top + form->Height();
    // The checks of the left and top edges look at the bounds as they were,
    // so a window wider than the desktop stays moved left.
    if (right > desk.Right)
        form->SetLeft(static_cast<int>(desk.Right - std::int64_t{form->Width()}));
    if (bottom > desk.Bottom)
        form->SetTop(static_cast<int>(desk.Bottom - std::int64_t{form->Height()}));
    if (left < desk.Left)
        form->SetLeft(desk.Left);
    if (top < desk.Top)
        form->SetTop(desk.Top);
}

void SetStoredClientSize(TForm* form, int clientWidth, int clientHeight) {
    if (!form)
        return;
    // A size from a damaged file (100000, the largest int) would make a
    // window that no bitmap can draw.
    const TRect desk = DeskWithoutTaskbar();
    if (clientWidth > 0)
        form->SetClientWidth(
            ClientExtentOnDesk(clientWidth, form->Width(), form->ClientWidth(), desk.Width()));
    if (clientHeight > 0)
        form->SetClientHeight(
            ClientExtentOnDesk(clientHeight, form->Height(), form->ClientHeight(), desk.Height()));
}
