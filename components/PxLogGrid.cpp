#include "PxLogGrid.h"

#include <algorithm>

namespace {

// The date column holds a date whole in the system's type.
constexpr int kFixedWidths[4] = {40, 68, 50, 50};

// Each line break (CR LF, CR or LF) becomes the replacement, so a text can
// neither split a log line nor forge another one.
UnicodeString JoinLines(const UnicodeString& text, const UnicodeString& replacement) {
    const std::u16string& s = text.u16();
    if (s.find_first_of(u"\r\n") == std::u16string::npos)
        return text;
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c == u'\r' || c == u'\n') {
            out += replacement.u16();
            if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return UnicodeString(std::move(out));
}

// The text as a grid cell and hint show it.
UnicodeString CellText(const LogMessageT& entry) {
    return JoinLines(entry.Text, " ");
}

} // namespace

LogMessageT::LogMessageT(int level, int source, const UnicodeString& text)
    : Level(level), Source(source), Text(text), Time(Now()) {}

LogMessageT::LogMessageT(int level, int source, const wchar_t* text)
    : LogMessageT(level, source, UnicodeString(text)) {}

UnicodeString LogLevelText(const LogMessageT& entry) {
    switch (entry.Level) {
    case 0:
        return "INFO";
    case 1:
        return "WARN";
    case 2:
        return "ERR";
    default:
        return "<unknown>";
    }
}

UnicodeString LogSourceText(const LogMessageT& entry) {
    switch (entry.Source) {
    case 0:
        return "Device";
    case 1:
        return "Signal";
    case 2:
        return "Instrument";
    case 3:
        return "Master";
    default:
        return "<unknown>";
    }
}

UnicodeString FormatLogMessage(const LogMessageT& entry) {
    return TimeToStr(entry.Time) + " " + DateToStr(entry.Time) + " " + LogLevelText(entry) + ": " +
           LogSourceText(entry) + ": " + JoinLines(entry.Text, " | ");
}

// ------------------------------------------------------------------- grid

TPxLogGrid::TPxLogGrid(TComponent* AOwner) : TDrawGrid(AOwner) {
    SetColCount(5);
    SetRowCount(1);
    SetFixedRows(0);
    SetFixedCols(0);
    SetDefaultRowHeight(16);
    DefaultDrawing = false;
    ScrollBars = ssVertical;
    ResizeWidth();
}

void TPxLogGrid::Append(const LogMessageT& message) {
    messages_.push_front(message);
    if (messages_.size() > MaxMessages)
        messages_.pop_back();
    SetRowCount(static_cast<int>(messages_.size()));
    Invalidate();
    if (message.Level == 2)
        Fire(OnLoggedError);
}

void TPxLogGrid::Append(int level, int source, const UnicodeString& text) {
    Append(LogMessageT(level, source, text));
}

void TPxLogGrid::Append(int level, int source, const wchar_t* text) {
    Append(LogMessageT(level, source, text));
}

UnicodeString TPxLogGrid::GetMessages() const {
    UnicodeString all;
    for (const LogMessageT& m : messages_)
        all += FormatLogMessage(m) + "\r\n";
    return all;
}

void TPxLogGrid::ResizeWidth() {
    int used = 0;
    for (int c = 0; c < 4; ++c) {
        ColWidths[c] = kFixedWidths[c];
        used += kFixedWidths[c];
    }
    ColWidths[4] = std::max(0, ClientWidth() - used - 5);
}

void TPxLogGrid::Resize() {
    TDrawGrid::Resize();
    ResizeWidth();
}

void TPxLogGrid::MouseMove(TShiftState shift, int x, int y) {
    TDrawGrid::MouseMove(shift, x, y);
    ShowHint = false;
    int col = -1, row = -1;
    MouseToCell(x, y, col, row);
    if (col != 4 || row < 0 || static_cast<size_t>(row) >= messages_.size())
        return;
    // Only a text that the column cuts off shows as a hint.
    const UnicodeString text = CellText(messages_[static_cast<size_t>(row)]);
    TCanvas& canvas = Canvas();
    canvas.Font = Font();
    if (canvas.TextWidth(text) > ColWidths[4]) {
        Hint = text;
        ShowHint = true;
        Application->ActivateHint(ClientToScreen(TPoint{x, y}));
    }
}

void TPxLogGrid::DrawCell(int col, int row, TRect rect, TGridDrawState state) {
    if (row < 0 || static_cast<size_t>(row) >= messages_.size()) {
        TDrawGrid::DrawCell(col, row, rect, state);
        return;
    }
    const LogMessageT& entry = messages_[static_cast<size_t>(row)];
    TCanvas& canvas = Canvas();
    canvas.Font = Font();
    canvas.Brush.Style = bsSolid;
    switch (entry.Level) {
    case 1:
        canvas.Font.Color = clBlack;
        canvas.Brush.Color = clYellow;
        break;
    case 2:
        canvas.Font.Color = clWhite;
        canvas.Brush.Color = clRed;
        break;
    default:
        canvas.Font.Color = clBtnText;
        canvas.Brush.Color = clWindow;
        break;
    }
    UnicodeString text;
    switch (col) {
    case 0:
        text = LogLevelText(entry);
        break;
    case 1:
        text = DateToStr(entry.Time);
        break;
    case 2:
        text = TimeToStr(entry.Time);
        break;
    case 3:
        text = LogSourceText(entry);
        break;
    case 4:
        text = CellText(entry);
        break;
    default:
        break;
    }
    if (rect.Width() > 0)
        canvas.FillRect(rect);
    if (!text.IsEmpty())
        canvas.TextRect(rect, rect.Left + 1, rect.Top + 2, text);
}
