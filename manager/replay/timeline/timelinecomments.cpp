// The comment rows of the timeline window and the page "Notizen und Masken":
// the ordered row list and its grid, editing, erasing, saving and jumping to
// notes, the menu "Notizen", the time display of the comment times and the
// choice of how blanked ranges are played.
#include "timelinereplay.h"

#include "DateUtils.h"
#include "Formathelper.h"
#include "GridCellHint.h"
#include "MasterText.h"
#include "TimelineMenuItem.h"

#include <cmath>

using master::Tr;

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kSecondsPerDay = 86400.0;
// Line break inside a chart mark's text (the marks break lines there, as
// the chart's own rebuild of the marks writes them).
constexpr char kChartLineSeparator = '\n';
// Columns of the comment grid.
constexpr int colBegin = 0;
constexpr int colEnd = 1;
constexpr int colType = 2;
constexpr int colText = 3;
// The text column gives way to the vertical scroll bar by this much.
constexpr int kScrollBarWidth = 17;

TButton* AddButton(TComponent* owner, TWinControl* parent, const char* name, const char* caption,
                   int left, TNotifyEvent onClick) {
    auto* button = new TButton(owner);
    button->SetName(name);
    button->SetParent(parent);
    button->SetCaption(caption);
    button->SetBounds(left, 4, 90, 24);
    button->SetEnabled(false);
    button->OnClick = std::move(onClick);
    return button;
}

UnicodeString GridText(const AnsiString& text) {
    return UnicodeString(text);
}

} // namespace

void TForm_TimeLine::CreateCommentControls() {
    TWinControl* page = TabSheet_Msgs ? static_cast<TWinControl*>(TabSheet_Msgs) : this;

    Panel_CommentButtons = new TPanel(this);
    Panel_CommentButtons->SetName("Panel_CommentButtons");
    Panel_CommentButtons->SetParent(page);
    Panel_CommentButtons->SetAlign(alBottom);
    Panel_CommentButtons->SetHeight(32);
    Panel_CommentButtons->BevelOuter = bvNone;
    Button_EditComment = AddButton(this, Panel_CommentButtons, "Button_EditComment", "Bearbeiten",
                                   4, [this](TObject* s) { Button_EditCommentClick(s); });
    Button_JumpToComment =
        AddButton(this, Panel_CommentButtons, "Button_JumpToComment", "Anspringen", 98,
                  [this](TObject* s) { Button_JumpToCommentClick(s); });
    Button_SaveComments = AddButton(this, Panel_CommentButtons, "Button_SaveComments", "Speichern",
                                    192, [this](TObject* s) { Button_SaveCommentsClick(s); });
    Button_EraseComment = AddButton(this, Panel_CommentButtons, "Button_EraseComment", "Löschen",
                                    286, [this](TObject* s) { Button_EraseCommentClick(s); });

    StringGrid_Comments = new TStringGrid(this);
    StringGrid_Comments->SetName("StringGrid_Comments");
    StringGrid_Comments->SetParent(page);
    StringGrid_Comments->SetAlign(alClient);
    StringGrid_Comments->SetColCount(4);
    StringGrid_Comments->SetRowCount(2);
    StringGrid_Comments->SetFixedCols(0);
    StringGrid_Comments->SetFixedRows(1);
    StringGrid_Comments->SetDefaultRowHeight(20);
    const int widths[] = {58, 55, 36, 276};
    for (int c = 0; c < 4; ++c)
        StringGrid_Comments->ColWidths[c] = widths[c];
    StringGrid_Comments->Options << goColSizing << goEditing;
    StringGrid_Comments->DefaultDrawing = false;
    StringGrid_Comments->ScrollBars = ssVertical;
    StringGrid_Comments->Tag = 0;
    const char* headers[] = {"Anfang", "Ende", "Typ", "Text"};
    for (int c = 0; c < 4; ++c)
        StringGrid_Comments->Cells[c][0] = headers[c];
    StringGrid_Comments->OnClick = [this](TObject* s) { StringGrid_CommentsClick(s); };
    StringGrid_Comments->OnDrawCell = [this](TObject* s, int c, int r, TRect& rect,
                                             TGridDrawState st) {
        StringGrid_CommentsDrawCell(s, c, r, rect, st);
    };
    StringGrid_Comments->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        StringGrid_CommentsMouseMove(s, sh, x, y);
    };
    StringGrid_Comments->OnSelectCell = [this](TObject* s, int c, int r, bool& can) {
        StringGrid_CommentsSelectCell(s, c, r, can);
    };
    StringGrid_Comments->OnGetEditText = [this](TObject* s, int c, int r, UnicodeString& v) {
        StringGrid_CommentsGetEditText(s, c, r, v);
    };
    StringGrid_Comments->OnSetEditText = [this](TObject* s, int c, int r, const UnicodeString& v) {
        StringGrid_CommentsSetEditText(s, c, r, v);
    };
    StringGrid_Comments->OnExit = [this](TObject* s) { StringGrid_CommentsExit(s); };
    StringGrid_Comments->OnDblClick = [this](TObject* s) { StringGrid_CommentsDblClick(s); };
    StringGrid_Comments->OnTopLeftChanged = [this](TObject* s) {
        StringGrid_CommentsTopLeftChanged(s);
    };

    // "Notizen" on the page "Navigator".
    PopupMenu_Comments = new TPopupMenu(this);
    PopupMenu_Comments->SetName("PopupMenu_Comments");
    TMenuItem* m = PopupMenu_Comments->Items();
    MenuItem_CommentAtCursor =
        AddTimelineMenuItem(this, m, "MenuItem_CommentAtCursor", "Notiz beim Cursor einfügen",
                            [this](TObject* s) { MenuItem_CommentAtCursorClick(s); });
    auto display = [this](TObject* s) { MenuItem_CommentShowFokusClick(s); };
    MenuItem_CommentShow =
        AddTimelineMenuItem(this, m, "MenuItem_CommentShow", "Alle Notizen anzeigen", display);
    MenuItem_CommentHide =
        AddTimelineMenuItem(this, m, "MenuItem_CommentHide", "Alle Notizen ausblenden", display);
    MenuItem_CommentShowAtCursor = AddTimelineMenuItem(this, m, "MenuItem_CommentShowAtCursor",
                                                       "Nur Notiz beim Cursor anzeigen", display);
    MenuItem_CommentShowFokus = AddTimelineMenuItem(
        this, m, "MenuItem_CommentShowFokus", "Nur Notiz aus Tabellenzeile anzeigen", display);
    for (TMenuItem* item : {MenuItem_CommentShow, MenuItem_CommentHide,
                            MenuItem_CommentShowAtCursor, MenuItem_CommentShowFokus}) {
        item->RadioItem = true;
        item->GroupIndex = 2;
    }
    MenuItem_CommentShow->SetChecked(true);
    MenuItem_CommentShowHidden = AddTimelineMenuItem(this, m, "MenuItem_CommentShowHidden",
                                                     "Verborgene Notizen andeuten", display);
    MenuItem_CommentShowHidden->SetChecked(true);
    MenuItem_AbortPlayAtNotes = AddTimelineMenuItem(this, m, "MenuItem_AbortPlayAtNotes",
                                                    "Abspielen an Notizen unterbrechen.", display);

    BitBtn_Comment = new TBitBtn(this);
    BitBtn_Comment->SetName("BitBtn_Comment");
    BitBtn_Comment->SetParent(TabSheet_Grafik ? static_cast<TWinControl*>(TabSheet_Grafik) : this);
    BitBtn_Comment->SetCaption("Notizen");
    BitBtn_Comment->SetBounds(4, 70, 75, 25);
    BitBtn_Comment->OnClick = [this](TObject* s) { Button_PopupClick(s); };

    if (TabSheet_Msgs)
        TabSheet_Msgs->OnResize = [this](TObject* s) { TabSheet_MsgsResize(s); };
    if (TabSheet_Grafik)
        TabSheet_Grafik->OnExit = [this](TObject* s) { TabSheet_GrafikExit(s); };
    if (PageControl1)
        PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };

    textColumnNarrowed = false;
    pendingEditRow = 0;
    FitCommentColumns();
}

// ------------------------------------------------------------------ rows

int TForm_TimeLine::RowsInUse() const {
    return static_cast<int>(StringGrid_Comments->Tag);
}

void TForm_TimeLine::SetRowsInUse(int n) {
    StringGrid_Comments->Tag = n;
}

AnsiString TForm_TimeLine::CommentTypeText(const CommentDataT* row) {
    std::string t;
    if (row == nullptr)
        return AnsiString();
    if (row->streamComment != nullptr && (row->streamComment->GetFlags() & 2) == 0)
        t += 'O';
    if ((row->kind & CommentDataT::KindMask) == CommentDataT::BlankedKind)
        t += 'M';
    if (row->streamComment == nullptr || row->changes != 0)
        t += 'U';
    return AnsiString(t);
}

void TForm_TimeLine::FitCommentColumns() {
    TStringGrid* grid = StringGrid_Comments;
    const int needed =
        grid->GridLineWidth + (grid->DefaultRowHeight() + grid->GridLineWidth) * grid->RowCount();
    const int last = grid->ColCount() - 1;
    if (grid->ClientHeight() < needed) {
        if (!textColumnNarrowed) {
            textColumnNarrowed = true;
            grid->ColWidths[last] = grid->ColWidths[last] - kScrollBarWidth;
        }
    } else if (textColumnNarrowed) {
        textColumnNarrowed = false;
        grid->ColWidths[last] = grid->ColWidths[last] + kScrollBarWidth;
    }
}

CommentDataT* TForm_TimeLine::InsertComment(std::unique_ptr<CommentDataT> row) {
    if (!row)
        return nullptr;
    TStringGrid* grid = StringGrid_Comments;
    if (grid->RowCount() >= 3 || RowsInUse() != 0)
        grid->SetRowCount(grid->RowCount() + 1);

    const double b = row->GetBegin().seconds;
    const double e = row->GetEnd().seconds;
    std::size_t i = 0;
    for (; i < comments.size(); ++i) {
        const double xb = comments[i]->GetBegin().seconds;
        if (b < xb - kTolerance)
            break;
        if (std::fabs(xb - b) <= kTolerance && e < comments[i]->GetEnd().seconds - kTolerance)
            break;
    }
    CommentDataT* inserted = row.get();
    comments.insert(comments.begin() + static_cast<std::ptrdiff_t>(i), std::move(row));

    const int r = static_cast<int>(i) + 1;
    for (int k = grid->RowCount() - 1; k >= r + 1; --k)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->Cells[c][k] = grid->Cells[c][k - 1];
    grid->Cells[colBegin][r] = GridText(inserted->GetBeginText());
    grid->Cells[colEnd][r] = GridText(inserted->GetEndText());
    grid->Cells[colType][r] = GridText(CommentTypeText(inserted));
    grid->Cells[colText][r] = GridText(inserted->text);
    if (WallClockMemoryT* memory = timeNavigator.get_wall_clock()) {
        grid->Cells[colBegin][r] = TimeToStr(memory->sec_to_date_time(SecondsT(b)));
        if (!grid->Cells[colEnd][r].IsEmpty())
            grid->Cells[colEnd][r] = TimeToStr(memory->sec_to_date_time(SecondsT(e)));
    }

    SetRowsInUse(grid->RowCount());
    FitCommentColumns();
    // Setting the row from code asks OnSelectCell only; the click's refresh
    // follows in either case.
    if (grid->Row() != r)
        grid->SetRow(r);
    StringGrid_CommentsClick(nullptr);

    if (b - kTolerance > 0.0)
        AddCommentMark(b, UnicodeString(replace_newline(inserted->text, kChartLineSeparator)));
    return inserted;
}

void TForm_TimeLine::RefreshCommentTimes() {
    TStringGrid* grid = StringGrid_Comments;
    WallClockMemoryT* memory = timeNavigator.get_wall_clock();
    for (std::size_t i = 0; i < comments.size(); ++i) {
        const CommentDataT& row = *comments[i];
        const int r = static_cast<int>(i) + 1;
        if (memory) {
            grid->Cells[colBegin][r] = TimeToStr(memory->sec_to_date_time(row.GetBegin()));
            if (!grid->Cells[colEnd][r].IsEmpty())
                grid->Cells[colEnd][r] = TimeToStr(memory->sec_to_date_time(row.GetEnd()));
        } else {
            grid->Cells[colBegin][r] = GridText(row.GetBeginText());
            grid->Cells[colEnd][r] = GridText(row.GetEndText());
        }
    }
}

void TForm_TimeLine::ClearCommentRows() {
    comments.clear();
    pendingEditRow = 0;
    TStringGrid* grid = StringGrid_Comments;
    grid->SetRowCount(2);
    for (int c = 0; c < grid->ColCount(); ++c)
        grid->Cells[c][1] = UnicodeString();
    SetRowsInUse(0);
    FitCommentColumns();
    StringGrid_CommentsClick(nullptr);
}

// ------------------------------------------------------------------ grid

void TForm_TimeLine::StringGrid_CommentsClick(TObject*) {
    TStringGrid* grid = StringGrid_Comments;
    const int r = RowsInUse() != 0 ? grid->Row() : 0;
    if (r < 1) {
        Button_EditComment->SetEnabled(false);
        Button_EraseComment->SetEnabled(false);
        Button_JumpToComment->SetEnabled(false);
    } else {
        SetRowsInUse(grid->RowCount());
        if (r > static_cast<int>(comments.size()))
            return;
        Button_EditComment->SetEnabled(true);
        Button_EraseComment->SetEnabled(true);
        Button_JumpToComment->SetEnabled(
            comments[static_cast<std::size_t>(r - 1)]->GetBegin().seconds - kTolerance > 0.0);
        UpdateCommentMarks(false);
    }
    grid->Invalidate();
}

void TForm_TimeLine::StringGrid_CommentsDrawCell(TObject*, int ACol, int ARow, TRect& Rect,
                                                 TGridDrawState) {
    TStringGrid* grid = StringGrid_Comments;
    TCanvas& canvas = grid->Canvas();
    if (ARow < grid->FixedRows()) {
        canvas.Brush.Color = clBtnFace;
        canvas.Font.Style = TFontStyles{fsBold};
    } else {
        canvas.Brush.Color = clWindow;
        canvas.Font.Style = TFontStyles{};
    }
    canvas.Font.Color = clBlack;
    canvas.FillRect(Rect);
    canvas.TextRect(Rect, Rect.Left + 3, Rect.Top + 3, grid->Cells[ACol][ARow]);

    if (ARow == grid->Row() && RowsInUse() > 1) {
        canvas.Pen.Color = clBlack;
        canvas.Pen.Width = 2;
        canvas.Pen.Mode = pmCopy;
        canvas.MoveTo(Rect.Left - 1, Rect.Top + 1);
        canvas.LineTo(Rect.Right + 1, Rect.Top + 1);
        canvas.MoveTo(Rect.Left - 1, Rect.Bottom - 1);
        canvas.LineTo(Rect.Right + 1, Rect.Bottom - 1);
        if (ACol == 0) {
            canvas.MoveTo(Rect.Left + 1, Rect.Bottom);
            canvas.LineTo(Rect.Left + 1, Rect.Top - 1);
        }
        if (ACol == grid->ColCount() - 1) {
            canvas.MoveTo(Rect.Right - 1, Rect.Bottom);
            canvas.LineTo(Rect.Right - 1, Rect.Top - 1);
        }
    }
}

void TForm_TimeLine::StringGrid_CommentsMouseMove(TObject*, TShiftState, int X, int Y) {
    TStringGrid* grid = StringGrid_Comments;
    commentGridMouse = TPoint{X, Y};
    ShowClippedCellHint(grid, X, Y);
}

void TForm_TimeLine::StringGrid_CommentsSelectCell(TObject*, int ACol, int ARow, bool& CanSelect) {
    if (RowsInUse() == 0 || ARow < 1) {
        CanSelect = false;
        return;
    }
    CanSelect = true;
    if (ACol != colText || ARow > static_cast<int>(comments.size()))
        StringGrid_Comments->EditorMode = false;
    ApplyCommentEdit();
}

void TForm_TimeLine::StringGrid_CommentsGetEditText(TObject*, int ACol, int ARow,
                                                    UnicodeString& Value) {
    commentEditOriginal = Value;
    if (ACol != colText || ARow < 1 || ARow > static_cast<int>(comments.size()))
        StringGrid_Comments->EditorMode = false;
    ApplyCommentEdit();
}

void TForm_TimeLine::StringGrid_CommentsSetEditText(TObject*, int ACol, int ARow,
                                                    const UnicodeString&) {
    TStringGrid* grid = StringGrid_Comments;
    if (!grid->EditorMode) {
        // The editor was closed for this cell: it keeps its text.
        grid->Cells[ACol][ARow] = commentEditOriginal;
        return;
    }
    if (ACol == colText)
        pendingEditRow = ARow;
}

void TForm_TimeLine::StringGrid_CommentsExit(TObject*) {
    ApplyCommentEdit();
}

void TForm_TimeLine::StringGrid_CommentsDblClick(TObject*) {
    TStringGrid* grid = StringGrid_Comments;
    int col = -1;
    int row = -1;
    grid->MouseToCell(commentGridMouse.X, commentGridMouse.Y, col, row);
    if (row >= 1 && row <= static_cast<int>(comments.size()))
        Button_JumpToCommentClick(nullptr);
}

void TForm_TimeLine::StringGrid_CommentsTopLeftChanged(TObject*) {
    StringGrid_Comments->SetLeftCol(0);
}

void TForm_TimeLine::Button_EditCommentClick(TObject*) {
    TStringGrid* grid = StringGrid_Comments;
    if (RowsInUse() > 1 && grid->Row() >= 1) {
        grid->SetCol(colText);
        grid->EditorMode = true;
        grid->SetFocus();
    }
}

void TForm_TimeLine::ApplyCommentEdit() {
    const int r = pendingEditRow;
    if (r <= 0)
        return;
    pendingEditRow = 0;
    if (r - 1 >= static_cast<int>(comments.size()))
        return;
    CommentDataT& row = *comments[static_cast<std::size_t>(r - 1)];
    TStringGrid* grid = StringGrid_Comments;
    const UnicodeString cell = grid->Cells[colText][r];
    if (cell == UnicodeString(row.text))
        return;
    row.SetText(AnsiString(cell));
    grid->Cells[colText][r] = GridText(row.text);
    row.changes |= CommentDataT::chEdited;
    if (HVKInStreamerT* r2 = GetStreamer()) {
        r2->AddComment(&row);
        Button_SaveComments->SetEnabled(r2->CommentsChanged());
    }
    grid->Cells[colType][r] = GridText(CommentTypeText(&row));
    RebuildCommentMarks();
}

// ------------------------------------------------------------------ erasing

void TForm_TimeLine::HandOverErasedComment(CommentDataT* row) {
    HVKInStreamerT* streamer = GetStreamer();
    row->changes |= CommentDataT::chErased;
    if (streamer) {
        streamer->AddComment(row);
        Button_SaveComments->SetEnabled(streamer->CommentsChanged());
    }
    if (streamer && dynamic_cast<BlankedRangeDataT*>(row) != nullptr) {
        streamer->ClearBlankedRanges();
        for (const auto& other : comments) {
            if (auto* range = dynamic_cast<BlankedRangeDataT*>(other.get()))
                streamer->AddBlankedInterval(range->begin, range->end);
        }
    }
}

void TForm_TimeLine::Button_EraseCommentClick(TObject*) {
    TStringGrid* grid = StringGrid_Comments;
    const int current = grid->Row();
    if (RowsInUse() < 2 || grid->RowCount() < 2 || current < 1 ||
        current - 1 >= static_cast<int>(comments.size()))
        return;
    const auto at = comments.begin() + (current - 1);
    std::unique_ptr<CommentDataT> row = std::move(*at);
    comments.erase(at);
    if (shownComment == row.get())
        shownComment = nullptr;
    RebuildCommentMarks();
    HandOverErasedComment(row.get());
    row.reset();

    for (int k = current; k <= grid->RowCount() - 2; ++k)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->Cells[c][k] = grid->Cells[c][k + 1];
    if (grid->RowCount() < 3) {
        grid->SetRow(1);
        SetRowsInUse(0);
        grid->SetRowCount(2);
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->Cells[c][1] = UnicodeString();
    } else {
        if (current > grid->RowCount() - 2)
            grid->SetRow(grid->RowCount() - 2);
        grid->SetRowCount(grid->RowCount() - 1);
        SetRowsInUse(RowsInUse() - 1);
    }
    pendingEditRow = 0;
    FitCommentColumns();
    StringGrid_CommentsClick(nullptr);
}

// ------------------------------------------------------------------ saving, jumping

void TForm_TimeLine::Button_SaveCommentsClick(TObject*) {
    HVKInStreamerT* streamer = GetStreamer();
    const int before = GetState();
    if (!streamer || (before != stEnd && before != stPaused))
        return;
    Button_SaveComments->SetEnabled(false);
    const double p = static_cast<double>(streamer->target) / FineTicksPerSecond;
    abortRequested = false;

    CheckBox_ShowTimeLine->Hide();
    Button_Abort->Show();
    Panel_ReplayControl->SetEnabled(false);
    SetState(stExporting);
    for (TTabSheet* page : {TabSheet_Grafik, TabSheet_Msgs, TabSheet_Info})
        if (page)
            page->SetEnabled(false);

    streamer->SaveComments();
    const int failure = streamer->saveResult;
    if (!streamer->CommentsChanged()) {
        for (std::size_t i = 0; i < comments.size(); ++i) {
            if (comments[i]->changes != 0) {
                comments[i]->changes = 0;
                StringGrid_Comments->Cells[colType][static_cast<int>(i) + 1] =
                    GridText(CommentTypeText(comments[i].get()));
            }
        }
    }
    if (streamer->status <= 3)
        streamer->SeekToTime(p, false);
    if (failure != 0 || streamer->status > 3)
        ShowFileState(failure != 0 ? failure : streamer->status);

    Button_Abort->Hide();
    CheckBox_ShowTimeLine->Show();
    for (TTabSheet* page : {TabSheet_Grafik, TabSheet_Msgs, TabSheet_Info})
        if (page)
            page->SetEnabled(true);
    Panel_ReplayControl->SetEnabled(true);
    // Back to the state before the save even when the file could not be
    // read again: the failure is on show, the recording stays open.
    SetState(before);
    Button_SaveComments->SetEnabled(streamer->CommentsChanged());
}

void TForm_TimeLine::Button_JumpToCommentClick(TObject*) {
    const int s = GetState();
    if (s != stEnd && s != stPaused)
        return;
    const int r = StringGrid_Comments->Row();
    if (r < 1 || r - 1 >= static_cast<int>(comments.size()))
        return;
    SeekTo(comments[static_cast<std::size_t>(r - 1)]->GetBegin().seconds, true);
    if (TabSheet_Grafik && TabSheet_Grafik->TabVisible())
        PageControl1->SetActivePage(TabSheet_Grafik);
    if (GetState() == stEnd)
        SetState(stPaused);
}

// ------------------------------------------------------------------ menus

void TForm_TimeLine::Button_PopupClick(TObject* Sender) {
    auto* button = dynamic_cast<TControl*>(Sender);
    if (!button)
        return;
    TPopupMenu* menu = nullptr;
    if (button == BitBtn_Comment) {
        menu = PopupMenu_Comments;
        const auto* cursor = Named<TCursorTool>("ChartTool_CursorTimeLine");
        MenuItem_CommentAtCursor->Visible = cursor && cursor->XValue() > 0.0;
    } else if (button->Name() == "BitBtn_Graph") {
        menu = Named<TPopupMenu>("PopupMenu_Graph");
    } else if (button->Name() == "BitBtn_Masks") {
        menu = Named<TPopupMenu>("PopupMenu_Masks");
    } else if (button->Name() == "BitBtn_Export") {
        menu = Named<TPopupMenu>("PopupMenu_Export");
    }
    if (!menu)
        return;
    const TPoint p = button->ClientToScreen(TPoint{0, button->Height()});
    menu->Popup(p.X, p.Y);
}

void TForm_TimeLine::MenuItem_CommentAtCursorClick(TObject*) {
    const auto* cursor = Named<TCursorTool>("ChartTool_CursorTimeLine");
    const double t = (cursor ? cursor->XValue() : 0.0) * kSecondsPerDay;
    auto made = std::make_unique<CommentData1T>(t);
    made->kind = 0;
    made->SetText(AnsiString(Tr("Notiz beim Cursor")));
    CommentDataT* row = InsertComment(std::move(made));
    row->changes |= CommentDataT::chNew;
    if (HVKInStreamerT* streamer = GetStreamer()) {
        streamer->AddComment(row);
        Button_SaveComments->SetEnabled(streamer->CommentsChanged());
    }
    UpdatePanelVisibility(TabSheet_Msgs);
}

void TForm_TimeLine::MenuItem_CommentShowFokusClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item == MenuItem_CommentShowHidden || item == MenuItem_AbortPlayAtNotes)
        item->SetChecked(!item->Checked());
    else if (item)
        item->SetChecked(true);
    if (MenuItem_CommentHide->Checked()) {
        if (auto* series = Named<TChartSeries>("CommentSeries"))
            series->SetActive(false);
        return;
    }
    if (!MenuItem_CommentShow->Checked() && !MenuItem_CommentShowAtCursor->Checked() &&
        !MenuItem_CommentShowFokus->Checked())
        return;
    if (auto* series = Named<TChartSeries>("CommentSeries"))
        series->SetActive(true);
    UpdateCommentMarks(true);
}

// The chart's axis switch (title, labels, ticks, time display) does the
// rest; the comment times follow it.
void TForm_TimeLine::MenuItem_Graph_MeasureTimeClick(TObject*) {
    if (!timeNavigator.get_wall_clock())
        return;
    SetWallClockAxis(false);
    RefreshCommentTimes();
}

void TForm_TimeLine::MenuItem_Graph_WallClockTimeClick(TObject*) {
    if (timeNavigator.get_wall_clock() || !GetStreamer())
        return;
    SetWallClockAxis(true);
    RefreshCommentTimes();
}

int TForm_TimeLine::GetBlankedRangeBehavior() const {
    const auto* zeros = Named<TMenuItem>("MenuItem_ZeroMasks");
    const auto* omit = Named<TMenuItem>("MenuItem_OmitMasks");
    if (zeros && zeros->Checked())
        return 2;
    if (omit && omit->Checked())
        return 3;
    return 0;
}

void TForm_TimeLine::SetBlankedRangeBehavior(int behaviour) {
    const char* name = behaviour == 2   ? "MenuItem_ZeroMasks"
                       : behaviour == 3 ? "MenuItem_OmitMasks"
                                        : nullptr;
    if (!name)
        return;
    if (auto* item = Named<TMenuItem>(name))
        item->SetChecked(true);
}

void TForm_TimeLine::RadioButton_BlankedRangeBehaviorClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item && item->Name() == "MenuItem_ZeroMasks")
        SetBlankedRangeBehavior(2);
    else if (item && item->Name() == "MenuItem_OmitMasks")
        SetBlankedRangeBehavior(3);
    const int b = GetBlankedRangeBehavior();
    if (b != 0)
        if (HVKInStreamerT* streamer = GetStreamer())
            streamer->SetReplayDeviceMode(b);
}

// ------------------------------------------------------------------ pages

void TForm_TimeLine::TabSheet_MsgsResize(TObject*) {
    TStringGrid* grid = StringGrid_Comments;
    int s = 0;
    for (int c = 0; c + 1 < grid->ColCount(); ++c)
        s += grid->ColWidths[c] + 1;
    if (s > 0)
        grid->ColWidths[grid->ColCount() - 1] = grid->Width() - s - 4;
    grid->SetLeftCol(0);
}

void TForm_TimeLine::TabSheet_GrafikExit(TObject*) {
    Button_BlankRangeClick(nullptr);
}

void TForm_TimeLine::PageControl1Change(TObject*) {
    if (PageControl1->ActivePage() != TabSheet_Grafik) {
        // Leaving "Navigator" by its tab abandons a range being placed.
        TabSheet_GrafikExit(nullptr);
        return;
    }
    for (AxisNavigatorT* navigator : {&timeNavigator, &rowNavigator}) {
        if (!navigator->axis || !navigator->constraints)
            continue;
        navigator->arrange_elements();
        navigator->update_visibility();
    }
}
