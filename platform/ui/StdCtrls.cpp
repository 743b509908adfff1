/*
 * Holds the state, editing and painting of labels, buttons, check marks, edits, memos and group
 * boxes. An edit keeps one string and a memo a list of lines, and both express selection and caret
 * as places counted from 0 in the whole text, where a memo's line break takes two places. Typing,
 * deleting and pasting end in SetSelText, which replaces the selection and sets the caret behind
 * the new text. A memo works out its screen rows on demand from text, font and width, and
 * scrolling, hit testing and painting build on those rows. Selection and caret are painted over
 * the finished text, and only while a caret handler is set and the control is enabled and focused.
 */
#include "StdCtrls.h"

#include "Clipboard.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A small square box left of the caption, as check and radio buttons show.
void PaintMark(TCanvas& canvas, const TRect& r, bool round, TCheckBoxState state) {
    // The box shrinks with a low control and is centred in height: 17 high gives a box of 13 from
    // 2 to 15.
    int size = std::min(13, r.Height());
    int top = (r.Height() - size) / 2;
    TRect box{2, top, 2 + size, top + size};
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = state == cbGrayed ? clSilver : clWindow;
    canvas.Pen.Color = clGray;
    if (round)
        canvas.Ellipse(box);
    else
        canvas.Rectangle(box);
    // A grayed box goes on to get the same inner mark as a checked one, on a silver ground.
    if (state == cbUnchecked)
        return;
    canvas.Brush.Color = clWindowText;
    TRect inner{box.Left + 3, box.Top + 3, box.Right - 3, box.Bottom - 3};
    if (round)
        canvas.Ellipse(inner);
    else
        canvas.FillRect(inner);
}

// Draws the caption as one line, centred in height. Callers pass 19 for x, which leaves 4 pixels
// after a full-size box ending at 15.
void PaintCaption(TCanvas& canvas, const TControl& c, int x, bool enabled) {
    if (c.Caption().IsEmpty())
        return;
    canvas.Font = c.Font();
    if (!enabled)
        canvas.Font.Color = clGrayText;
    canvas.Brush.Style = bsClear;
    int y = (c.Height() - canvas.TextHeight(c.Caption())) / 2;
    canvas.TextRect(c.ClientRect(), x, y, c.Caption());
}

} // namespace

// ----------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 65, 13);
    // A label takes the colour of what it stands on until given its own.
    parentColor_ = true;
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::AdjustSize() {
    // With WordWrap the width is given from outside and decides where lines break, so it must not
    // be measured from the text.
    if (!autoSize_ || WordWrap)
        return;
    TSize size = TextMeasurer::Instance().TextExtent(Font(), text_);
    SetBounds(Left(), Top(), size.cx, size.cy);
}

void TLabel::TextChanged() {
    AdjustSize();
}

void TLabel::Paint(TCanvas& canvas) {
    if (!Transparent) {
        canvas.Brush.Color = Color();
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(ClientRect());
    }
    canvas.Font = Font();
    if (!Enabled())
        canvas.Font.Color = clGrayText;
    canvas.Brush.Style = bsClear;
    int w = canvas.TextWidth(text_);
    // Orientation counts tenths of a degree, so this is a quarter turn.
    if (canvas.Font.Orientation == 900) {
        // Upwards from the bottom, centred in the box (a rotated axis title);
        // the text's height lies across the box.
        const int across = canvas.TextHeight(text_);
        // The text starts at its lower end and runs up: in a height of 100, a text 60 long starts
        // at 80 and ends at 20.
        canvas.TextRect(ClientRect(), (Width() - across) / 2, (Height() + w) / 2, text_);
        return;
    }
    const std::u16string& all = text_.u16();
    if (!WordWrap && all.find(u'\n') == std::u16string::npos) {
        // A text wider than the label gets a negative x unless left justified: width 50 and text
        // 70 give -10 centred and -20 at the right.
        int x = Alignment == taLeftJustify ? 0
                : Alignment == taCenter    ? (Width() - w) / 2
                                           : Width() - w;
        int h = canvas.TextHeight(text_);
        int y = Layout == tlTop ? 0 : Layout == tlCenter ? (Height() - h) / 2 : Height() - h;
        canvas.TextRect(ClientRect(), x, y, text_);
        return;
    }
    // Several lines: one per line break, and with WordWrap each of them
    // broken at spaces to the label's width.
    std::vector<UnicodeString> lines;
    std::size_t pos = 0;
    // The end itself is included, so a text that ends in a line break gets an empty last line and
    // an empty text still gives one line.
    while (pos <= all.size()) {
        std::size_t end = all.find(u'\n', pos);
        if (end == std::u16string::npos)
            end = all.size();
        std::u16string part = all.substr(pos, end - pos);
        // Breaks are found by their line feed; the carriage return before it is not to be drawn.
        if (!part.empty() && part.back() == u'\r')
            part.pop_back();
        // Blank lines skip the word wrapping and are kept as they are, so they hold their place in
        // the stack.
        if (!WordWrap || part.empty()) {
            lines.emplace_back(part);
        } else {
            for (UnicodeString& line : WrapWords(canvas, UnicodeString(part), Width()))
                lines.push_back(std::move(line));
        }
        pos = end + 1;
    }
    // One height taken from a fixed sample serves the whole block, so empty lines are as high as
    // the others.
    const int lineHeight = canvas.TextHeight("Ag");
    const int h = lineHeight * static_cast<int>(lines.size());
    int y = Layout == tlTop ? 0 : Layout == tlCenter ? (Height() - h) / 2 : Height() - h;
    for (const UnicodeString& line : lines) {
        const int lw = canvas.TextWidth(line);
        const int x = Alignment == taLeftJustify ? 0
                      : Alignment == taCenter    ? (Width() - lw) / 2
                                                 : Width() - lw;
        canvas.TextRect(ClientRect(), x, y, line);
        y += lineHeight;
    }
}

// ------------------------------------------------------------ TStaticText

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 65, 17);
}

void TStaticText::Paint(TCanvas& canvas) {
    PaintBox(canvas, color_, BorderStyle != sbsNone, Alignment == taCenter);
}

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 75, 25);
    TabStop = true;
}

void TButton::Click() {
    // The form gets its result before the inherited click runs, so code run by that click finds it
    // already set.
    if (TForm* form = GetParentForm(this))
        form->SetModalResult(ModalResult);
    TWinControl::Click();
}

void TButton::Paint(TCanvas& canvas) {
    PaintBox(canvas, clBtnFace, true, true);
}

// -------------------------------------------------------------- TCheckBox

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 97, 17);
    TabStop = true;
}

// A change made by code and one made by the user both pass here, and both run the inherited click.
// The state is stored first, so setting the same state again from there ends at the check.
void TCheckBox::SetState(TCheckBoxState state) {
    if (state == state_)
        return;
    state_ = state;
    Invalidate();
    TWinControl::Click();
}

// Moves to the next state: unchecked, grayed (with AllowGrayed), checked, and back to unchecked.
// The inherited click is left to SetState; calling it here too would run it twice.
void TCheckBox::Click() {
    switch (state_) {
    case cbUnchecked:
        SetState(AllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

void TCheckBox::Paint(TCanvas& canvas) {
    canvas.Brush.Color = color_;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
    PaintMark(canvas, ClientRect(), false, state_);
    PaintCaption(canvas, *this, 19, Enabled());
}

// ----------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 113, 17);
}

// Checking a button clears its siblings first and then runs the inherited click, so a handler sees
// one checked button in the group. Clearing one returns early and runs no click.
void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_)
        return;
    checked_ = checked;
    // The Tab key should stop at the checked button of a group, so the stop moves with the mark.
    TabStop = checked;
    Invalidate();
    if (!checked)
        return;
    // The group is the radio buttons that share this direct parent. The calls below do not loop
    // on, since clearing returns before it gets here.
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling && sibling != this)
                sibling->SetChecked(false);
        }
    }
    TWinControl::Click();
}

void TRadioButton::Click() {
    // A click on a button that is already checked changes nothing and so runs no click event.
    SetChecked(true);
}

void TRadioButton::Paint(TCanvas& canvas) {
    canvas.Brush.Color = color_;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
    PaintMark(canvas, ClientRect(), true, checked_ ? cbChecked : cbUnchecked);
    PaintCaption(canvas, *this, 19, Enabled());
}

// ------------------------------------------------------------------ TEdit

namespace {

// Between the frame and the text of an edit or a memo.
constexpr int kTextMargin = 3;

// Clipboard keys fail quietly, as the window system's edits do, while
// another program holds the clipboard.
bool PutOnClipboard(const UnicodeString& text) {
    // The result matters to cutting, which keeps the text when the clipboard did not take it.
    try {
        Clipboard()->SetAsText(text);
        return true;
    } catch (const EClipboardException&) {
        return false;
    }
}

// Decides where a memo may break a row between words; a no-break space is not among these
// characters.
bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

} // namespace

// Gives the caret's place in the text, counted from 0, or a negative number while no caret is to
// be drawn. Without a handler, edits and memos paint neither caret nor selection.
int (*TextCaretHandler)(const TWinControl& control) = nullptr;

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 121, 21);
    color_ = clWindow;
    TabStop = true;
}

// Drops the selection, so a caller sets the start first and the length after it.
void TEdit::SetSelStart(int start) {
    selStart_ = std::clamp(start, 0, text_.Length());
    selLength_ = 0;
}

void TEdit::SetSelLength(int length) {
    selLength_ = std::clamp(length, 0, text_.Length() - selStart_);
}

UnicodeString TEdit::SelText() const {
    // SubString counts from 1, the selection from 0.
    return text_.SubString(selStart_ + 1, selLength_);
}

// Replaces the selection, or inserts at the caret when nothing is selected. In "abcd" with start 1
// and length 2, "X" gives "aXd" and the caret at 2.
void TEdit::SetSelText(const UnicodeString& text) {
    UnicodeString s = text_;
    s.Delete(selStart_ + 1, selLength_);
    s.Insert(text, selStart_ + 1);
    // Worked out before SetText, because a text change adjusts the selection and runs OnChange,
    // which may move it.
    int caret = selStart_ + text.Length();
    SetText(s);
    // A handler may have shortened the text meanwhile, so the caret is held to what is there now.
    selStart_ = std::min(caret, text_.Length());
    selLength_ = 0;
}

void TEdit::SelectAll() {
    selStart_ = 0;
    selLength_ = text_.Length();
}

// Feeds the characters one by one as key presses, so that key handlers see them and the limits
// hold for each.
void TEdit::TypeText(const UnicodeString& chars) {
    for (int i = 1; i <= chars.Length(); ++i) {
        // Tested again for each character, since a handler run by the one before may have locked,
        // disabled or begun to destroy the edit.
        if (ReadOnly || !Enabled() || Destroying())
            return;
        char16_t key = chars[i];
        KeyPress(key);
        // KeyPress can replace the key; 0 means it was used up.
        if (key == 0)
            continue;
        if (key == u'\b') {
            // With nothing selected, Backspace selects the character before the caret and takes
            // the same path as deleting a selection: "abc" with the caret at 2 becomes "ac" with
            // the caret at 1.
            if (selLength_ == 0 && selStart_ > 0) {
                --selStart_;
                selLength_ = 1;
            }
            if (selLength_ > 0) {
                SetSelText(UnicodeString());
                Modified = true;
            }
            continue;
        }
        if (key < u' ')
            continue;
        // Selected characters are about to go and so make room: a full edit of 5 with 2 selected
        // still takes a character. MaxLength 0 sets no limit.
        if (MaxLength > 0 && text_.Length() - selLength_ >= MaxLength)
            continue;
        SetSelText(UnicodeString(key, 1));
        Modified = true;
    }
}

void TEdit::ClearSelection() {
    if (ReadOnly || selLength_ == 0)
        return;
    SetSelText(UnicodeString());
    Modified = true;
}

void TEdit::CopyToClipboard() {
    // Masked text must not leave the edit through the clipboard; cutting has the same condition.
    if (selLength_ > 0 && PasswordChar == 0)
        PutOnClipboard(SelText());
}

void TEdit::CutToClipboard() {
    // The text is removed once the clipboard has taken it. In a read-only edit this copies, and
    // ClearSelection leaves the text alone.
    if (selLength_ > 0 && PasswordChar == 0 && PutOnClipboard(SelText()))
        ClearSelection();
}

void TEdit::PasteFromClipboard() {
    if (ReadOnly || !Clipboard()->HasFormat(CF_TEXT))
        return;
    UnicodeString text = Clipboard()->AsText();
    // An edit holds one line, so the pasted text ends before its first line break.
    for (int i = 1; i <= text.Length(); ++i)
        if (text[i] == u'\r' || text[i] == u'\n') {
            text.SetLength(i - 1);
            break;
        }
    if (MaxLength > 0) {
        // With MaxLength 10, 8 characters and 3 of them selected, 5 fit. A text already over the
        // limit gives a negative room, which the clamp below turns into 0.
        const int room = MaxLength - (text_.Length() - selLength_);
        text.SetLength(std::clamp(room, 0, text.Length()));
    }
    // An empty paste over a selection still deletes it; without one there is no change to report.
    if (text.IsEmpty() && selLength_ == 0)
        return;
    SetSelText(text);
    Modified = true;
}

// The held scroll may be too large after the text got shorter, so it is limited on reading: held
// 80, text 150 wide and room 115 give 35.
int TEdit::ScrollX() const {
    if (scrollX_ == 0)
        return 0;
    const int room = std::max(0, Width() - 2 * kTextMargin);
    const int full = TextMeasurer::Instance().TextWidth(Font(), DisplayText());
    return std::clamp(scrollX_, 0, std::max(0, full - room));
}

// Scrolls the least distance that shows the place. With room 115, a place at 150 sets the scroll
// to 35; a place at 20 then brings it back to 20.
void TEdit::ScrollToPlace(int place) {
    const UnicodeString shown = DisplayText();
    const int x = TextMeasurer::Instance().TextWidth(
        Font(), shown.SubString(1, std::clamp(place, 0, shown.Length())));
    const int room = std::max(0, Width() - 2 * kTextMargin);
    int scroll = ScrollX();
    if (x - scroll > room)
        scroll = x - room;
    if (x < scroll)
        scroll = x;
    if (scroll != scrollX_) {
        scrollX_ = scroll;
        Invalidate();
    }
}

// Measures the whole text before the place in one piece, as PlaceAt does, so that the two agree.
int TEdit::PlaceX(int place) const {
    const UnicodeString shown = DisplayText();
    return kTextMargin - ScrollX() +
           TextMeasurer::Instance().TextWidth(
               Font(), shown.SubString(1, std::clamp(place, 0, shown.Length())));
}

int TEdit::PlaceAt(int x) const {
    const UnicodeString shown = DisplayText();
    TextMeasurer& m = TextMeasurer::Instance();
    const int left = kTextMargin - ScrollX();
    int before = left;
    for (int i = 1; i <= shown.Length(); ++i) {
        const int after = left + m.TextWidth(Font(), shown.SubString(1, i));
        // The nearer side of a character wins. With characters 10 wide and the first starting at
        // 3, x 7 gives place 0 and x 8 gives place 1.
        if (x < (before + after + 1) / 2)
            return i - 1;
        before = after;
    }
    return shown.Length();
}

void TEdit::TextChanged() {
    // The start is limited first because the limit of the length depends on it. Both are valid
    // before OnChange runs.
    selStart_ = std::min(selStart_, text_.Length());
    selLength_ = std::min(selLength_, text_.Length() - selStart_);
    Fire(OnChange);
}

UnicodeString TEdit::DisplayText() const {
    if (PasswordChar == 0)
        return text_;
    // One mask character stands for one character of text, so places in the shown text and in the
    // real one are the same.
    return UnicodeString(PasswordChar, text_.Length());
}

void TEdit::Paint(TCanvas& canvas) {
    canvas.Brush.Color = Enabled() ? color_ : clBtnFace;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
    canvas.Brush.Color = clGray;
    canvas.FrameRect(ClientRect());
    canvas.Font = Font();
    canvas.Brush.Style = bsClear;
    UnicodeString shown = DisplayText();
    int y = (Height() - canvas.TextHeight(shown)) / 2;
    // The left frame stays when the text is scrolled past it.
    canvas.TextRect(TRect{1, 0, Width(), Height()}, kTextMargin - ScrollX(), y, shown);
    if (TextCaretHandler && Enabled() && Focused())
        PaintFocusLook(canvas, shown, y);
}

// Expects the canvas font as Paint left it, and y as the top of the text line.
void TEdit::PaintFocusLook(TCanvas& canvas, const UnicodeString& shown, int y) {
    const int left = kTextMargin - ScrollX();
    auto xAt = [&](int chars) { return left + canvas.TextWidth(shown.SubString(1, chars)); };
    // An empty text has no height of its own to size the caret by, so sample letters stand in.
    const int h = canvas.TextHeight(shown.IsEmpty() ? UnicodeString("Ag") : shown);
    if (selLength_ > 0) {
        // The band stays inside the frame at both sides. The selected part is then drawn again in
        // the highlight colour, clipped to this band.
        const TRect r{std::max(1, xAt(selStart_)), y,
                      std::min(Width() - 1, xAt(selStart_ + selLength_)), y + h};
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clHighlight;
        canvas.FillRect(r);
        canvas.Font.Color = clHighlightText;
        canvas.Brush.Style = bsClear;
        canvas.TextRect(r, xAt(selStart_), y, shown.SubString(selStart_ + 1, selLength_));
    }
    const int caret = TextCaretHandler(*this);
    if (caret < 0)
        return;
    const int x = xAt(std::clamp(caret, 0, shown.Length()));
    // A caret scrolled out of view, or one that would fall on the frame, is not drawn.
    if (x < 1 || x >= Width() - 1)
        return;
    canvas.Brush.Style = bsSolid;
    // Read from the control's font, because the canvas font may still have the highlight colour
    // from the selection.
    canvas.Brush.Color = Font().Color;
    canvas.FillRect(TRect{x, y, x + 1, y + h});
}

// ------------------------------------------------------------------ TMemo

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 185, 89);
    color_ = clWindow;
    TabStop = true;
}

UnicodeString TMemo::Text() const {
    UnicodeString text = Lines.Text();
    // The list ends its last line with a break too, which is not part of the memo's text. Lines
    // "a" and "b" give "a", a break and "b".
    if (text.Length() >= 2)
        text.SetLength(text.Length() - 2);
    return text;
}

// Counts what Text() would return without building it: "ab" and "c" make 2 + 2 + 1 = 5. Places
// depend on the two staying equal.
int TMemo::TextLength() const {
    int length = 0;
    for (int i = 0; i < Lines.Count(); ++i)
        length += Lines[i].Length() + (i > 0 ? 2 : 0);
    return length;
}

void TMemo::SetText(const UnicodeString& text) {
    // Setting the same text keeps selection and scroll position and runs no OnChange.
    if (text == Text())
        return;
    Lines.SetText(text);
    selStart_ = selLength_ = 0;
    topRow_ = scrollX_ = 0;
    Changed();
}

void TMemo::Changed() {
    // A text that lost the rows shown so far shows its last ones.
    if (topRow_ > 0) {
        // Laying out one row more than topRow_ is enough to tell whether that row still exists. If
        // fewer come back, the count is the full one: 5 rows with 4 visible set the top to 1.
        const int rows = static_cast<int>(Rows(topRow_ + 1).size());
        if (rows <= topRow_)
            topRow_ = std::max(0, rows - VisibleRows());
    }
    Invalidate();
    Fire(OnChange);
}

namespace {

// A place inside a line break moves before it, or after it when forward.
int SnapToBreak(const UnicodeString& text, int place, bool forward) {
    place = std::clamp(place, 0, text.Length());
    // In "ab", a break and "cd", place 3 lies between the two characters of the break; it becomes
    // 4 forward and 2 otherwise.
    if (place > 0 && place < text.Length() && text[place] == u'\r' && text[place + 1] == u'\n')
        return forward ? place + 1 : place - 1;
    return place;
}

} // namespace

int TMemo::SelStart() const {
    // The lines may have become fewer since the place was stored, so it is limited on reading.
    return std::min(selStart_, TextLength());
}

void TMemo::SetSelStart(int start) {
    selStart_ = SnapToBreak(Text(), start, false);
    selLength_ = 0;
}

int TMemo::SelLength() const {
    return std::clamp(selLength_, 0, TextLength() - SelStart());
}

void TMemo::SetSelLength(int length) {
    const int start = SelStart();
    // The end moves forward over a split break while the start moves back, so a selection holds a
    // break whole. From 0 with length 3 in the text above, the length becomes 4.
    selLength_ = SnapToBreak(Text(), start + std::max(0, length), true) - start;
}

UnicodeString TMemo::SelText() const {
    return Text().SubString(SelStart() + 1, SelLength());
}

void TMemo::SetSelText(const UnicodeString& text) {
    UnicodeString all = Text();
    const int start = SelStart();
    all.Delete(start + 1, SelLength());
    all.Insert(text, start + 1);
    // The lines are rebuilt from the whole text, because the selection may span several of them.
    Store(all, start + text.Length());
}

void TMemo::SelectAll() {
    selStart_ = 0;
    selLength_ = TextLength();
}

// Takes an edited text and the caret's new place. When the text is the same, the caret moves and
// OnChange does not run.
void TMemo::Store(const UnicodeString& text, int caret) {
    const bool changed = text != Text();
    if (changed) {
        Lines.Clear();
        const std::u16string& all = text.u16();
        // An empty text leaves no lines at all. A text ending in a break gets an empty last line,
        // so that Text() gives the same string back.
        if (!all.empty()) {
            std::size_t from = 0;
            for (;;) {
                const std::size_t at = all.find(u"\r\n", from);
                Lines.Add(UnicodeString(all.substr(
                    from, at == std::u16string::npos ? std::u16string::npos : at - from)));
                if (at == std::u16string::npos)
                    break;
                from = at + 2;
            }
        }
    }
    // Set before Changed, so an OnChange handler finds the caret at its new place.
    selStart_ = std::clamp(caret, 0, text.Length());
    selLength_ = 0;
    if (changed)
        Changed();
}

void TMemo::TypeText(const UnicodeString& chars) {
    for (int i = 1; i <= chars.Length(); ++i) {
        // Handlers run by the previous character may have changed these, so they are tested each
        // time.
        if (ReadOnly || !Enabled() || Destroying())
            return;
        char16_t key = chars[i];
        KeyPress(key);
        if (key == 0)
            continue;
        if (key == u'\b') {
            const int start = SelStart();
            if (SelLength() == 0 && start > 0) {
                const UnicodeString all = Text();
                // A line break is two characters but one step for Backspace; deleting half of it
                // would leave a stray character in a line.
                const int back =
                    start >= 2 && all[start - 1] == u'\r' && all[start] == u'\n' ? 2 : 1;
                selStart_ = start - back;
                selLength_ = back;
            }
            if (SelLength() > 0)
                SetSelText(UnicodeString());
            continue;
        }
        UnicodeString insert(key, 1);
        if (key == u'\r' || key == u'\n') {
            // Without WantReturns a carriage return is dropped, while a line feed still starts a
            // new line.
            if (key == u'\r' && !WantReturns)
                continue;
            insert = "\r\n";
        } else if (key < u' ' && key != u'\t') {
            continue;
        }
        // A break counts as two characters: at 9 of 10 a letter still fits, a new line does not.
        if (MaxLength > 0 && TextLength() - SelLength() + insert.Length() > MaxLength)
            continue;
        SetSelText(insert);
    }
}

void TMemo::ClearSelection() {
    if (ReadOnly || SelLength() == 0)
        return;
    SetSelText(UnicodeString());
}

void TMemo::CopyToClipboard() {
    if (SelLength() > 0)
        PutOnClipboard(SelText());
}

void TMemo::CutToClipboard() {
    // As in the edit, nothing is deleted unless the clipboard took the text.
    if (SelLength() > 0 && PutOnClipboard(SelText()))
        ClearSelection();
}

void TMemo::PasteFromClipboard() {
    if (ReadOnly || !Clipboard()->HasFormat(CF_TEXT))
        return;
    const UnicodeString pasted = Clipboard()->AsText();
    const std::u16string& in = pasted.u16();
    std::u16string text;
    // Brings each kind of line break to the pair that Store splits at, so "a", a line feed and "b"
    // become two lines. Null characters are left out.
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == u'\r' || in[i] == u'\n') {
            if (in[i] == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n')
                ++i;
            text += u"\r\n";
        } else if (in[i] != 0) {
            text += in[i];
        }
    }
    if (MaxLength > 0) {
        int room =
            std::clamp(MaxLength - (TextLength() - SelLength()), 0, static_cast<int>(text.size()));
        // A line break goes in whole or not at all.
        if (room > 0 && room < static_cast<int>(text.size()) && text[room - 1] == u'\r')
            --room;
        text.resize(static_cast<std::size_t>(room));
    }
    if (text.empty() && SelLength() == 0)
        return;
    SetSelText(UnicodeString(text));
}

bool TMemo::Wraps() const {
    // With a horizontal scroll bar, long lines run on to the right instead, whatever WordWrap
    // says.
    return WordWrap && ScrollBars != ssHorizontal && ScrollBars != ssBoth;
}

int TMemo::TabWidth(int dpi) const {
    // Eight times the average width of the letters, rounded as the original
    // control does.
    const int letters = TextMeasurer::Instance().TextWidth(
        Font(), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", dpi);
    // Halves the width per pair of letters with rounding: 312 pixels give 12, then 6, and a tab of
    // 48; 338 give 13, then 7, and 56. The minimum of 1 keeps RowX from dividing by zero.
    return 8 * std::max(1, (letters / 26 + 1) / 2);
}

// The distance from the row's start to an index in its line. Text between tabs is measured in
// pieces, and stops count from the start of the row, also in a wrapped one.
int TMemo::RowX(const TRow& row, int to, int tab, int dpi) const {
    const std::u16string& line = Lines[row.line].u16();
    to = std::clamp(to, row.from, static_cast<int>(line.size()));
    TextMeasurer& m = TextMeasurer::Instance();
    int x = 0;
    int piece = row.from;
    // Runs one step past the last character, so that the piece after the last tab is measured too.
    for (int k = row.from; k <= to; ++k) {
        if (k < to && line[static_cast<std::size_t>(k)] != u'\t')
            continue;
        if (k > piece)
            x += m.TextWidth(Font(),
                             UnicodeString(line.substr(static_cast<std::size_t>(piece),
                                                       static_cast<std::size_t>(k - piece))),
                             dpi);
        if (k < to)
            x = (x / tab + 1) * tab;
        piece = k + 1;
    }
    return x;
}

// Lays lines out as rows, each with its line, its first index there, its place in the whole text
// and its length. A negative count means no limit. The count is checked between lines, so a
// wrapped line comes in whole and may exceed it.
std::vector<TMemo::TRow> TMemo::RowsAt(int dpi, int count) const {
    std::vector<TRow> rows;
    const bool wrap = Wraps();
    const int room = std::max(1, Width() - 2 * kTextMargin);
    const int tab = TabWidth(dpi);
    int start = 0;
    for (int i = 0; i < Lines.Count(); ++i) {
        if (count >= 0 && static_cast<int>(rows.size()) >= count)
            break;
        const std::u16string& line = Lines[i].u16();
        const int n = static_cast<int>(line.size());
        TRow row{i, 0, start, n};
        if (!wrap || n == 0 || RowX(row, n, tab, dpi) <= room) {
            rows.push_back(row);
            // The 2 is the line break, which belongs to no row but takes up places in the text.
            start += n + 2;
            continue;
        }
        int from = 0;
        while (from < n) {
            row = TRow{i, from, start + from, n - from};
            if (RowX(row, n, tab, dpi) <= room) {
                rows.push_back(row);
                break;
            }
            // The most characters that fit, at least one.
            int fit = from + 1;
            // Searches by halves, as measuring each length of a long line would be slow. One
            // character is taken in advance so that a very narrow memo still gets on, and the full
            // rest is known not to fit.
            for (int lo = from + 2, hi = n - 1; lo <= hi;) {
                const int mid = lo + (hi - lo) / 2;
                if (RowX(row, mid, tab, dpi) <= room) {
                    fit = mid;
                    lo = mid + 1;
                } else {
                    hi = mid - 1;
                }
            }
            int end = fit;
            // When the last character alone is too wide, fit equals n; the string then yields its
            // closing null, which is not a blank.
            if (IsBlank(line[static_cast<std::size_t>(fit)])) {
                // Blanks after the last word that fits stay in its row.
                while (end < n && IsBlank(line[static_cast<std::size_t>(end)]))
                    ++end;
            } else {
                // Goes back to the start of the word that was cut. If 7 characters of "hello
                // world" fit, the row ends after the blank at 6 and "world" starts the next.
                while (end > from && !IsBlank(line[static_cast<std::size_t>(end - 1)]))
                    --end;
                // A word wider than the memo breaks where the row is full.
                if (end == from)
                    end = fit;
            }
            rows.push_back(TRow{i, from, start + from, end - from});
            from = end;
        }
        start += n + 2;
    }
    return rows;
}

std::vector<TMemo::TRow> TMemo::Rows(int count) const {
    // Scrolling and pointer places use 96 dots per inch, while Paint lays out for the resolution
    // of its canvas.
    return RowsAt(96, count);
}

int TMemo::RowHeight() const {
    return TextMeasurer::Instance().TextHeight(Font(), "Ag");
}

int TMemo::VisibleRows() const {
    // Rows that fit whole, with 2 pixels left above and below: a height of 89 and rows of 13 give
    // 85 / 13 = 6.
    return std::max(1, (Height() - 4) / std::max(1, RowHeight()));
}

// Finds the last row that starts at or before the place, so a place where a line wraps belongs to
// the later row and one past the end to the last. Rows must be in text order; an empty list gives
// 0, which callers rule out first.
int TMemo::RowOfPlace(const std::vector<TRow>& rows, int place) const {
    int found = 0;
    for (int lo = 0, hi = static_cast<int>(rows.size()) - 1; lo <= hi;) {
        const int mid = lo + (hi - lo) / 2;
        if (rows[static_cast<std::size_t>(mid)].start <= place) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

void TMemo::ScrollToPlace(int place) {
    const std::vector<TRow> rows = Rows();
    int top = 0;
    int scroll = 0;
    if (!rows.empty()) {
        const int r = RowOfPlace(rows, place);
        const int visible = VisibleRows();
        // The held top is brought into range before the least move is worked out. With 6 rows
        // visible and the top at 0, row 8 sets the top to 3.
        top = std::clamp(topRow_, 0, std::max(0, static_cast<int>(rows.size()) - visible));
        if (r < top)
            top = r;
        if (r >= top + visible)
            top = r - visible + 1;
        // A wrapped memo has nothing to the side, so its scroll goes back to 0; otherwise it
        // follows the place as in the edit.
        if (!Wraps()) {
            const TRow& row = rows[static_cast<std::size_t>(r)];
            const int x = RowX(row, place - row.start + row.from, TabWidth(96), 96);
            const int room = std::max(0, Width() - 2 * kTextMargin);
            scroll = scrollX_;
            if (x - scroll > room)
                scroll = x - room;
            if (x < scroll)
                scroll = x;
        }
    }
    if (top != topRow_ || scroll != scrollX_) {
        topRow_ = top;
        scrollX_ = scroll;
        Invalidate();
    }
}

int TMemo::PlaceAt(int x, int y) const {
    const std::vector<TRow> rows = Rows();
    if (rows.empty())
        return 0;
    const int h = std::max(1, RowHeight());
    // Above the text the division must round away from zero, or the row just above would count as
    // row 0. With rows of 13, y 0 gives -1 and y -12 gives -2, so a pointer above the memo reaches
    // earlier rows.
    const int down = y >= 2 ? (y - 2) / h : -((2 - y + h - 1) / h);
    const int r = std::clamp(topRow_ + down, 0, static_cast<int>(rows.size()) - 1);
    const TRow& row = rows[static_cast<std::size_t>(r)];
    const int tab = TabWidth(96);
    const int at = x - (kTextMargin - scrollX_);
    int end = row.from + row.length;
    // Past the end of a row that the next one continues, the caret stays
    // in the row, before its last character.
    if (static_cast<std::size_t>(r) + 1 < rows.size() &&
        rows[static_cast<std::size_t>(r) + 1].line == row.line && row.length > 0)
        --end;
    int before = 0;
    for (int k = row.from + 1; k <= end; ++k) {
        const int after = RowX(row, k, tab, 96);
        // The nearer side of the character decides, measured from the row's start.
        if (at < (before + after + 1) / 2)
            return row.start + (k - 1 - row.from);
        before = after;
    }
    return row.start + (end - row.from);
}

// The reverse of PlaceAt: the upper left point of a place. It may lie outside the memo when the
// place is scrolled away.
TPoint TMemo::PlacePoint(int place) const {
    const std::vector<TRow> rows = Rows();
    if (rows.empty())
        return TPoint{kTextMargin - scrollX_, 2};
    const int r = RowOfPlace(rows, place);
    const TRow& row = rows[static_cast<std::size_t>(r)];
    return TPoint{kTextMargin - scrollX_ +
                      RowX(row, place - row.start + row.from, TabWidth(96), 96),
                  2 + (r - topRow_) * RowHeight()};
}

// Walks pieces and tabs as RowX does, but measures with the canvas it draws on. The clip lets the
// selection redraw a part of the row while text and tabs keep their positions.
void TMemo::PaintRow(TCanvas& canvas, const TRow& row, const TRect& clip, int y, int tab) const {
    const std::u16string& line = Lines[row.line].u16();
    const int left = kTextMargin - scrollX_;
    const int end = row.from + row.length;
    int x = 0;
    int piece = row.from;
    for (int k = row.from; k <= end; ++k) {
        if (k < end && line[static_cast<std::size_t>(k)] != u'\t')
            continue;
        if (k > piece) {
            const UnicodeString text(
                line.substr(static_cast<std::size_t>(piece), static_cast<std::size_t>(k - piece)));
            canvas.TextRect(clip, left + x, y, text);
            x += canvas.TextWidth(text);
        }
        if (k < end)
            x = (x / tab + 1) * tab;
        piece = k + 1;
    }
}

void TMemo::Paint(TCanvas& canvas) {
    canvas.Brush.Color = Enabled() ? color_ : clBtnFace;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
    canvas.Brush.Color = clGray;
    canvas.FrameRect(ClientRect());
    canvas.Font = Font();
    canvas.Brush.Style = bsClear;
    const int h = std::max(1, canvas.TextHeight("Ag"));
    const int dpi = canvas.PixelsPerInch();
    const int tab = TabWidth(dpi);
    // Lays out no more than can show. A height of 89 with rows of 13 needs 7 rows below the top
    // one's start, and one is added.
    const std::vector<TRow> rows = RowsAt(dpi, topRow_ + (Height() - 2 + h - 1) / h + 1);
    // The left frame stays when the text is scrolled past it.
    const TRect clip{1, 0, Width(), Height()};
    int y = 2;
    for (std::size_t r = static_cast<std::size_t>(topRow_); r < rows.size() && y < Height(); ++r) {
        PaintRow(canvas, rows[r], clip, y, tab);
        y += h;
    }
    if (TextCaretHandler && Enabled() && Focused())
        PaintFocusLook(canvas, rows, tab);
}

void TMemo::PaintFocusLook(TCanvas& canvas, const std::vector<TRow>& rows, int tab) {
    const int h = std::max(1, canvas.TextHeight("Ag"));
    const int dpi = canvas.PixelsPerInch();
    const int left = kTextMargin - scrollX_;
    const int selStart = SelStart();
    const int selEnd = selStart + SelLength();
    auto xOf = [&](const TRow& row, int place) {
        return left + RowX(row, place - row.start + row.from, tab, dpi);
    };
    for (std::size_t r = static_cast<std::size_t>(topRow_); r < rows.size() && selEnd > selStart;
         ++r) {
        const TRow& row = rows[r];
        // The part of the selection in this row: a row from 10 to 18 and a selection from 5 to 12
        // give 10 to 12. A blank line gives an empty part and so no band.
        const int a = std::max(selStart, row.start);
        const int b = std::min(selEnd, row.start + row.length);
        const int y = 2 + static_cast<int>(r - static_cast<std::size_t>(topRow_)) * h;
        if (a >= b || y >= Height())
            continue;
        const TRect band{std::max(1, xOf(row, a)), std::max(1, y),
                         std::min(Width() - 1, xOf(row, b)), std::min(Height() - 1, y + h)};
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clHighlight;
        canvas.FillRect(band);
        canvas.Brush.Style = bsClear;
        canvas.Font.Color = clHighlightText;
        PaintRow(canvas, row, band, y, tab);
        // Put back so that the highlight colour does not stay on the canvas for what is drawn
        // next.
        canvas.Font.Color = Font().Color;
    }
    const int caret = TextCaretHandler(*this);
    if (caret < 0)
        return;
    int x = left;
    int y = 2;
    if (!rows.empty()) {
        const TRow& last = rows.back();
        // Rows past those laid out are not shown.
        if (caret > last.start + last.length && last.line + 1 < Lines.Count())
            return;
        const int r = RowOfPlace(rows, caret);
        // Here the caret's row is scrolled away above the view.
        if (r < topRow_)
            return;
        y = 2 + (r - topRow_) * h;
        x = xOf(rows[static_cast<std::size_t>(r)], caret);
    }
    if (x < 1 || x >= Width() - 1 || y >= Height() - 1)
        return;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Font().Color;
    // Cut at the lower frame, since the last row may show in part.
    canvas.FillRect(TRect{x, y, x + 1, std::min(Height() - 1, y + h)});
}

// -------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 185, 105);
}

// Keeps aligned children below the caption's line and 2 pixels inside the other edges.
TRect TGroupBox::AlignRect() const {
    int top = TextMeasurer::Instance().TextHeight(Font(), "0");
    TRect r = ClientRect();
    return TRect{r.Left + 2, r.Top + top, r.Right - 2, r.Bottom - 2};
}

void TGroupBox::Paint(TCanvas& canvas) {
    canvas.Brush.Color = color_;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
    canvas.Font = Font();
    int th = canvas.TextHeight("0");
    canvas.Brush.Color = clGray;
    // The frame starts at half the caption's height, so its upper line meets the caption in the
    // middle.
    canvas.FrameRect(TRect{0, th / 2, Width(), Height()});
    if (Caption().IsEmpty())
        return;
    // The solid brush fills behind the caption, which interrupts the frame's line there.
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color_;
    if (!Enabled())
        canvas.Font.Color = clGrayText;
    canvas.TextOut(8, 0, Caption());
}
