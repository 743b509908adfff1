// Edits on the desktop: the blinking caret of the focused edit, selecting
// with Shift and the keys or a drag of the mouse, Ctrl+A/C/X/V, and the
// clipboard backed by the desktop's own.
#include "Clipboard.h"
#include "StdCtrls.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace {

// Half a blink: the caret is on, then off, this long.
constexpr Uint64 kBlinkMs = 530;

constexpr std::uint16_t kHome = 0x24;
constexpr std::uint16_t kEnd = 0x23;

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

// Where the caret of the focused edit is: the end of the selection that
// moves, the other end being the anchor.
struct CaretT {
    const TEdit* edit = nullptr;
    int anchor = 0;
    int caret = 0;
};
CaretT g_caret;

// The blink: on or off, until when, for which edit.
bool g_on = true;
Uint64 g_next = 0;
TEdit* g_blinking = nullptr;

// The caret's state of the edit, put right when the selection was changed
// by other means than the keys and the mouse here.
CaretT& CaretOf(const TEdit& edit) {
    const int start = edit.SelStart();
    const int end = start + edit.SelLength();
    const bool fits = g_caret.edit == &edit && ((g_caret.anchor == start && g_caret.caret == end) ||
                                                (g_caret.anchor == end && g_caret.caret == start));
    if (!fits) {
        g_caret.edit = &edit;
        g_caret.anchor = start;
        g_caret.caret = end;
    }
    return g_caret;
}

// Selects from anchor to caret.
void Select(TEdit& edit, int anchor, int caret) {
    const int length = edit.Text().Length();
    anchor = std::clamp(anchor, 0, length);
    caret = std::clamp(caret, 0, length);
    edit.SetSelStart(std::min(anchor, caret));
    edit.SetSelLength(std::abs(caret - anchor));
    g_caret.edit = &edit;
    g_caret.anchor = anchor;
    g_caret.caret = caret;
}

TEdit* FocusedEdit() {
    TForm* form = Screen ? Screen->ActiveForm() : nullptr;
    if (!form || !form->Visible())
        return nullptr;
    auto* edit = dynamic_cast<TEdit*>(form->ActiveControl());
    return edit && edit->Enabled() && edit->Visible() ? edit : nullptr;
}

// The caret comes on again (after a key or a click) and blinks from now.
void Touch(TEdit& edit) {
    g_blinking = &edit;
    g_on = true;
    g_next = SDL_GetTicks64() + kBlinkMs;
    edit.Invalidate();
}

// The place between characters nearest to x (edit coordinates).
int PlaceAt(const TEdit& edit, int x) {
    const UnicodeString shown = edit.ShownText();
    TextMeasurer& m = TextMeasurer::Instance();
    int before = 3;
    for (int i = 1; i <= shown.Length(); ++i) {
        const int after = 3 + m.TextWidth(edit.Font(), shown.SubString(1, i));
        if (x < (before + after + 1) / 2)
            return i - 1;
        before = after;
    }
    return shown.Length();
}

void Copy(const TEdit& edit) {
    if (edit.SelLength() > 0 && edit.PasswordChar == 0)
        Clipboard()->SetAsText(edit.SelText());
}

void Paste(TEdit& edit) {
    if (edit.ReadOnly || !Clipboard()->HasFormat(CF_TEXT))
        return;
    UnicodeString text = Clipboard()->AsText();
    // One line: up to the first line break.
    for (int i = 1; i <= text.Length(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n') {
            text.SetLength(i - 1);
            break;
        }
    if (edit.MaxLength > 0) {
        const int room = edit.MaxLength - (edit.Text().Length() - edit.SelLength());
        text.SetLength(std::clamp(room, 0, text.Length()));
    }
    if (text.IsEmpty() && edit.SelLength() == 0)
        return;
    edit.SetSelText(text);
    edit.Modified = true;
}

} // namespace

int DesktopEditCaret(const TEdit& edit) {
    if (&edit != g_blinking || !g_on)
        return -1;
    return CaretOf(edit).caret;
}

void DesktopEditStart() {
    EditCaretHandler = DesktopEditCaret;
    DesktopClipboardText = &g_clipboardText;
    g_caret = CaretT{};
    g_blinking = nullptr;
}

void DesktopEditStop() {
    EditCaretHandler = nullptr;
    DesktopClipboardText = nullptr;
    g_caret = CaretT{};
    g_blinking = nullptr;
}

void DesktopEditForget(const TControl* control) {
    if (g_caret.edit == control)
        g_caret = CaretT{};
    if (g_blinking == control)
        g_blinking = nullptr;
}

// Blinks the focused edit's caret when its time has come and toggle is
// allowed (a picture can be drawn now); the milliseconds until the next
// change, -1 when no edit has the focus.
std::int64_t DesktopEditBlink(bool toggle) {
    TEdit* edit = FocusedEdit();
    if (edit != g_blinking) {
        if (!toggle)
            return 0;
        // The edit that had it shows no caret any more.
        if (g_blinking)
            g_blinking->Invalidate();
        if (!edit) {
            g_blinking = nullptr;
            return -1;
        }
        Touch(*edit);
    }
    if (!edit)
        return -1;
    const Uint64 now = SDL_GetTicks64();
    if (now >= g_next) {
        if (!toggle)
            return 0;
        g_on = !g_on;
        g_next = now + kBlinkMs;
        edit->Invalidate();
    }
    return static_cast<std::int64_t>(g_next - now);
}

// The keys an edit takes on the desktop: moving the caret, selecting with
// Shift, Ctrl+A/C/X/V. True when the key was one of them.
bool DesktopEditKey(TEdit& edit, std::uint16_t key, TShiftState shift) {
    CaretT& c = CaretOf(edit);
    const bool extend = shift.Contains(ssShift);
    const int length = edit.Text().Length();
    const int start = edit.SelStart();
    const int end = start + edit.SelLength();
    int to = -1;
    switch (key) {
    case VK_LEFT:
        to = extend || start == end ? c.caret - 1 : start;
        break;
    case VK_RIGHT:
        to = extend || start == end ? c.caret + 1 : end;
        break;
    case kHome:
        to = 0;
        break;
    case kEnd:
        to = length;
        break;
    default:
        break;
    }
    if (to >= 0 || key == VK_LEFT) {
        to = std::clamp(to, 0, length);
        Select(edit, extend ? c.anchor : to, to);
        Touch(edit);
        return true;
    }
    if (shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        switch (key) {
        case 'A':
            Select(edit, 0, length);
            break;
        case 'C':
            Copy(edit);
            break;
        case 'X':
            Copy(edit);
            if (!edit.ReadOnly && edit.PasswordChar == 0 && edit.SelLength() > 0) {
                edit.SetSelText(UnicodeString());
                edit.Modified = true;
            }
            break;
        case 'V':
            Paste(edit);
            break;
        default:
            return false;
        }
        Touch(edit);
        return true;
    }
    Touch(edit);
    return false;
}

// A press of the left button at x (edit coordinates): the caret goes there,
// with Shift the selection reaches there.
void DesktopEditPress(TEdit& edit, int x, TShiftState shift) {
    const int at = PlaceAt(edit, x);
    if (shift.Contains(ssShift))
        Select(edit, CaretOf(edit).anchor, at);
    else
        Select(edit, at, at);
    Touch(edit);
}

// The pointer moved to x with the left button held: selects from the press.
void DesktopEditDrag(TEdit& edit, int x) {
    const int at = PlaceAt(edit, x);
    CaretT& c = CaretOf(edit);
    if (at == c.caret)
        return;
    Select(edit, c.anchor, at);
    Touch(edit);
}
