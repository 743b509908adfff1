#include "Formhelper.h"

#include "Grids.h"
#include "ListCtrls.h"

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

void CorrectFormPosition(TForm* form) {
    if (!form)
        return;
    TRect desk = Screen->DesktopRect();
    desk.Bottom -= Screen->Height() - Screen->WorkAreaHeight();
    // The checks of the left and top edges look at the bounds as they were,
    // so a window wider than the desktop stays moved left.
    const TRect r = form->BoundsRect();
    if (r.Right > desk.Right)
        form->SetLeft(form->Left() - (r.Right - desk.Right));
    if (r.Bottom > desk.Bottom)
        form->SetTop(form->Top() - (r.Bottom - desk.Bottom));
    if (r.Left < desk.Left)
        form->SetLeft(desk.Left);
    if (r.Top < desk.Top)
        form->SetTop(desk.Top);
}
