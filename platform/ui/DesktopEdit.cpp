// Edits and memos on the desktop: the blinking caret of the focused one,
// moving it and selecting with Shift and the keys or with the mouse (a
// double click takes a word), Ctrl+A/C/X/V through the clipboard backed by
// the desktop's own, and scrolling that keeps the caret in view.
#include "Clipboard.h"
#include "StdCtrls.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace {

// Half a blink: the caret is on, then off, this long.
constexpr Uint64 kBlinkMs = 530;

constexpr std::uint16_t kPageUp = 0x21;
constexpr std::uint16_t kPageDown = 0x22;
constexpr std::uint16_t kEnd = 0x23;
constexpr std::uint16_t kHome = 0x24;

// The desktop's clipboard through SDL (on X11 the CLIPBOARD selection).
class SdlClipboardText final : public TClipboardText {
public:
    bool Get(UnicodeString& text) override {
        if (!SDL_HasClipboardText())
            return false;
        char* utf8 = SDL_GetClipboardText();
        if (!utf8)
            return false;
        text = UnicodeString::FromUtf8(utf8);
        SDL_free(utf8);
        return !text.IsEmpty();
    }
    void Set(const UnicodeString& text) override { SDL_SetClipboardText(text.ToUtf8().c_str()); }
};

SdlClipboardText g_clipboardText;

// An edit or a memo: the controls whose caret is kept here.
struct FieldT {
    TEdit* edit = nullptr;
    TMemo* memo = nullptr;

    explicit operator bool() const { return edit || memo; }
    TWinControl* Control() const {
        return edit ? static_cast<TWinControl*>(edit) : static_cast<TWinControl*>(memo);
    }
    UnicodeString Text() const { return edit ? edit->Text() : memo->Text(); }
    int SelStart() const { return edit ? edit->SelStart() : memo->SelStart(); }
    int SelLength() const { return edit ? edit->SelLength() : memo->SelLength(); }
    void SetSelection(int start, int length) const {
        if (edit) {
            edit->SetSelStart(start);
            edit->SetSelLength(length);
        } else {
            memo->SetSelStart(start);
            memo->SetSelLength(length);
        }
    }
    bool ReadOnly() const { return edit ? edit->ReadOnly : memo->ReadOnly; }
    int PlaceAt(int x, int y) const { return edit ? edit->PlaceAt(x) : memo->PlaceAt(x, y); }
    int PlaceX(int place) const { return edit ? edit->PlaceX(place) : memo->PlacePoint(place).X; }
    void ScrollToPlace(int place) const {
        if (edit)
            edit->ScrollToPlace(place);
        else
            memo->ScrollToPlace(place);
    }
    void TypeText(const UnicodeString& text) const {
        if (edit)
            edit->TypeText(text);
        else
            memo->TypeText(text);
    }
    void ClearSelection() const {
        if (edit)
            edit->ClearSelection();
        else
            memo->ClearSelection();
    }
    void Copy() const {
        if (edit)
            edit->CopyToClipboard();
        else
            memo->CopyToClipboard();
    }
    void Cut() const {
        if (edit)
            edit->CutToClipboard();
        else
            memo->CutToClipboard();
    }
    void Paste() const {
        if (edit)
            edit->PasteFromClipboard();
        else
            memo->PasteFromClipboard();
    }
};

FieldT FieldOf(const TControl* control) {
    FieldT f;
    auto* c = const_cast<TControl*>(control);
    f.edit = dynamic_cast<TEdit*>(c);
    if (!f.edit)
        f.memo = dynamic_cast<TMemo*>(c);
    return f;
}

// Where the caret of the focused field is: the end of the selection that
// moves, the other end being the anchor.
struct CaretT {
    const TWinControl* control = nullptr;
    int anchor = 0;
    int caret = 0;
};
CaretT g_caret;

// The blink: on or off, until when, for which field.
bool g_on = true;
Uint64 g_next = 0;
TWinControl* g_blinking = nullptr;

// The field a key or a click is working on; cleared when a handler that
// ran in between destroyed it.
const TControl* g_working = nullptr;

// The caret's state of the field, put right when the selection was changed
// by other means than the keys and the mouse here.
CaretT& CaretOf(const FieldT& f) {
    const int start = f.SelStart();
    const int end = start + f.SelLength();
    const bool fits =
        g_caret.control == f.Control() && ((g_caret.anchor == start && g_caret.caret == end) ||
                                           (g_caret.anchor == end && g_caret.caret == start));
    if (!fits) {
        g_caret.control = f.Control();
        g_caret.anchor = start;
        g_caret.caret = end;
    }
    return g_caret;
}

// Selects from anchor to caret (a memo keeps its line breaks whole).
void Select(const FieldT& f, int anchor, int caret) {
    const int length = f.Text().Length();
    anchor = std::clamp(anchor, 0, length);
    caret = std::clamp(caret, 0, length);
    f.SetSelection(std::min(anchor, caret), std::abs(caret - anchor));
    const int start = f.SelStart();
    const int end = start + f.SelLength();
    g_caret.control = f.Control();
    g_caret.anchor = caret < anchor ? end : start;
    g_caret.caret = caret < anchor ? start : end;
}

TWinControl* FocusedField() {
    TForm* form = Screen ? Screen->ActiveForm() : nullptr;
    if (!form || !form->Visible())
        return nullptr;
    TWinControl* c = form->ActiveControl();
    return FieldOf(c) && c->Enabled() && c->Visible() ? c : nullptr;
}

// The caret comes on again (after a key or a click), blinks from now and
// is scrolled into view.
void Touch(const FieldT& f) {
    g_blinking = f.Control();
    g_on = true;
    g_next = SDL_GetTicks64() + kBlinkMs;
    f.ScrollToPlace(CaretOf(f).caret);
    f.Control()->Invalidate();
}

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
bool IsBreak(char16_t c) {
    return c == u'\r' || c == u'\n';
}

// One place on; a line break is passed as a whole.
int StepRight(const std::u16string& t, int p) {
    if (p >= static_cast<int>(t.size()))
        return p;
    return t[static_cast<std::size_t>(p)] == u'\r' && p + 1 < static_cast<int>(t.size()) &&
                   t[static_cast<std::size_t>(p) + 1] == u'\n'
               ? p + 2
               : p + 1;
}
int StepLeft(const std::u16string& t, int p) {
    if (p <= 0)
        return 0;
    return p >= 2 && t[static_cast<std::size_t>(p) - 1] == u'\n' &&
                   t[static_cast<std::size_t>(p) - 2] == u'\r'
               ? p - 2
               : p - 1;
}

// Ctrl+Right: to the start of the next word; Ctrl+Left: to the start of
// this word or the one before. Line breaks part words as blanks do.
int WordRight(const std::u16string& t, int p) {
    const int n = static_cast<int>(t.size());
    auto apart = [&](int i) {
        return IsBlank(t[static_cast<std::size_t>(i)]) || IsBreak(t[static_cast<std::size_t>(i)]);
    };
    while (p < n && !apart(p))
        ++p;
    while (p < n && apart(p))
        ++p;
    return p;
}
int WordLeft(const std::u16string& t, int p) {
    auto apart = [&](int i) {
        return IsBlank(t[static_cast<std::size_t>(i)]) || IsBreak(t[static_cast<std::size_t>(i)]);
    };
    while (p > 0 && apart(p - 1))
        --p;
    while (p > 0 && !apart(p - 1))
        --p;
    return p;
}

// What a double click on the character at index c takes: the word and the
// blanks after it, or the run of blanks clicked on; never a line break.
void WordAt(const std::u16string& t, int c, int& start, int& end) {
    const int n = static_cast<int>(t.size());
    start = end = std::clamp(c, 0, n);
    if (c < 0 || c >= n || IsBreak(t[static_cast<std::size_t>(c)]))
        return;
    auto at = [&](int i) { return t[static_cast<std::size_t>(i)]; };
    if (IsBlank(at(c))) {
        while (start > 0 && IsBlank(at(start - 1)))
            --start;
        while (end < n && IsBlank(at(end)))
            ++end;
        return;
    }
    while (start > 0 && !IsBlank(at(start - 1)) && !IsBreak(at(start - 1)))
        --start;
    while (end < n && !IsBlank(at(end)) && !IsBreak(at(end)))
        ++end;
    while (end < n && IsBlank(at(end)))
        ++end;
}

// Home and End in a memo: the start and the end of the caret's row. At the
// end of a row that the next one continues, the caret stays before the
// row's last blank, so that it is shown in this row.
int RowEdge(const TMemo& memo, int caret, bool end) {
    const std::vector<TMemo::TRow> rows = memo.Rows();
    if (rows.empty())
        return 0;
    const int r = memo.RowOfPlace(rows, caret);
    const TMemo::TRow& row = rows[static_cast<std::size_t>(r)];
    if (!end)
        return row.start;
    int place = row.start + row.length;
    if (static_cast<std::size_t>(r) + 1 < rows.size() &&
        rows[static_cast<std::size_t>(r) + 1].line == row.line && row.length > 0)
        --place;
    return place;
}

// Up and Down, Page Up and Page Down in a memo: the place nearest the
// caret's x that many rows above or below.
int RowsAway(const TMemo& memo, int caret, int rows) {
    const TPoint p = memo.PlacePoint(caret);
    const int h = std::max(1, memo.RowHeight());
    return memo.PlaceAt(p.X, p.Y + h / 2 + rows * h);
}

} // namespace

int DesktopEditCaret(const TWinControl& control) {
    if (&control != g_blinking || !g_on)
        return -1;
    const FieldT f = FieldOf(&control);
    return f ? CaretOf(f).caret : -1;
}

void DesktopEditStart() {
    TextCaretHandler = DesktopEditCaret;
    DesktopClipboardText = &g_clipboardText;
    g_caret = CaretT{};
    g_blinking = nullptr;
    g_working = nullptr;
}

void DesktopEditStop() {
    TextCaretHandler = nullptr;
    DesktopClipboardText = nullptr;
    g_caret = CaretT{};
    g_blinking = nullptr;
    g_working = nullptr;
}

void DesktopEditForget(const TControl* control) {
    if (g_caret.control == control)
        g_caret = CaretT{};
    if (g_blinking == control)
        g_blinking = nullptr;
    if (g_working == control)
        g_working = nullptr;
}

// Blinks the focused field's caret when its time has come and toggle is
// allowed (a picture can be drawn now); the milliseconds until the next
// change, -1 when no edit or memo has the focus.
std::int64_t DesktopEditBlink(bool toggle) {
    TWinControl* field = FocusedField();
    if (field != g_blinking) {
        if (!toggle)
            return 0;
        // The field that had it shows no caret any more.
        if (g_blinking)
            g_blinking->Invalidate();
        if (!field) {
            g_blinking = nullptr;
            return -1;
        }
        Touch(FieldOf(field));
    }
    if (!field)
        return -1;
    const Uint64 now = SDL_GetTicks64();
    if (now >= g_next) {
        if (!toggle)
            return 0;
        g_on = !g_on;
        g_next = now + kBlinkMs;
        field->Invalidate();
    }
    return static_cast<std::int64_t>(g_next - now);
}

// Whether the focused control takes the key itself rather than the form's
// default or cancel button: a memo that makes new lines takes Enter, and
// then Escape too.
bool DesktopEditWantsKey(const TWinControl* target, std::uint16_t key) {
    const auto* memo = dynamic_cast<const TMemo*>(target);
    return memo && memo->WantReturns && (key == VK_RETURN || key == VK_ESCAPE);
}

// The keys an edit or a memo takes on the desktop, after its KeyDown:
// moving the caret (Ctrl with the arrows by words, in a memo Ctrl with Home
// and End to either end of the text), selecting with Shift, Delete,
// backspace, Enter and Escape (through KeyPress, as typed characters),
// Ctrl+A/C/X/V. False when the target is neither.
bool DesktopEditKey(TWinControl* target, std::uint16_t key, TShiftState shift) {
    const FieldT f = FieldOf(target);
    if (!f)
        return false;
    g_working = target;
    CaretT& c = CaretOf(f);
    const bool extend = shift.Contains(ssShift);
    const bool ctrl = shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    const UnicodeString text = f.Text();
    const std::u16string& t = text.u16();
    const int start = f.SelStart();
    const int end = start + f.SelLength();
    int to = -1;
    switch (key) {
    case VK_LEFT:
        to = ctrl ? WordLeft(t, c.caret) : !extend && start != end ? start : StepLeft(t, c.caret);
        break;
    case VK_RIGHT:
        to = ctrl ? WordRight(t, c.caret) : !extend && start != end ? end : StepRight(t, c.caret);
        break;
    case kHome:
        to = f.memo && !ctrl ? RowEdge(*f.memo, c.caret, false) : 0;
        break;
    case kEnd:
        to = f.memo && !ctrl ? RowEdge(*f.memo, c.caret, true) : text.Length();
        break;
    case VK_UP:
    case VK_DOWN:
        if (f.memo)
            to = RowsAway(*f.memo, c.caret, key == VK_UP ? -1 : 1);
        break;
    case kPageUp:
    case kPageDown:
        if (f.memo)
            to = RowsAway(*f.memo, c.caret, (key == kPageUp ? -1 : 1) * f.memo->VisibleRows());
        break;
    default:
        break;
    }
    if (to >= 0) {
        Select(f, extend ? c.anchor : to, to);
        Touch(f);
        return true;
    }
    if (ctrl && (key == 'A' || key == 'C' || key == 'X' || key == 'V')) {
        if (key == 'A')
            Select(f, 0, text.Length());
        else if (key == 'C')
            f.Copy();
        else if (key == 'X')
            f.Cut();
        else
            f.Paste();
    } else if (key == VK_DELETE && !shift.Contains(ssAlt)) {
        if (!f.ReadOnly() && start == end && end < text.Length())
            f.SetSelection(start, StepRight(t, start) - start);
        f.ClearSelection();
    } else if (key == VK_BACK) {
        f.TypeText(UnicodeString(u'\b', 1));
    } else if (key == VK_RETURN) {
        // Ctrl+Enter types a line feed: a new line even where Enter makes none.
        f.TypeText(UnicodeString(shift.Contains(ssCtrl) ? u'\n' : u'\r', 1));
    } else if (key == VK_ESCAPE) {
        f.TypeText(UnicodeString(u'\x1b', 1));
    }
    if (g_working == target)
        Touch(f);
    g_working = nullptr;
    return true;
}

// Text typed into an edit or a memo; false when the target is neither.
bool DesktopEditTyped(TWinControl* target, const UnicodeString& text) {
    const FieldT f = FieldOf(target);
    if (!f)
        return false;
    g_working = target;
    f.TypeText(text);
    if (g_working == target)
        Touch(f);
    g_working = nullptr;
    return true;
}

// Tab brought the focus to the control: an edit with AutoSelect selects
// its whole text, so that what is typed next replaces it.
void DesktopEditTabbedInto(TWinControl* control) {
    const FieldT f = FieldOf(control);
    if (!f.edit || !f.edit->AutoSelect)
        return;
    Select(f, 0, f.Text().Length());
    Touch(f);
}

// A press of the left button at (x, y) (the target's coordinates): in an
// edit or a memo the caret goes there, with Shift the selection reaches
// there, a double click selects the word pressed on. False when the target
// is neither.
bool DesktopEditPress(TControl* target, int x, int y, TShiftState shift, int clicks) {
    const FieldT f = FieldOf(target);
    if (!f)
        return false;
    const int at = f.PlaceAt(x, y);
    if (clicks >= 2) {
        const UnicodeString text = f.Text();
        // The character under the pointer: right of the nearest place, or
        // left of it when the pointer is left of that place.
        int c = at;
        if (at > 0 && (x < f.PlaceX(at) || at >= text.Length() || IsBreak(text[at + 1])))
            c = at - 1;
        int start = at, end = at;
        WordAt(text.u16(), c, start, end);
        Select(f, start, end);
    } else if (shift.Contains(ssShift)) {
        Select(f, CaretOf(f).anchor, at);
    } else {
        Select(f, at, at);
    }
    Touch(f);
    return true;
}

// The pointer moved to (x, y) with the left button held down since a press
// in the target: selects from the press to there.
void DesktopEditDrag(TControl* target, int x, int y) {
    const FieldT f = FieldOf(target);
    if (!f)
        return;
    const int at = f.PlaceAt(x, y);
    CaretT& c = CaretOf(f);
    if (at == c.caret)
        return;
    Select(f, c.anchor, at);
    Touch(f);
}
