#include "StdCtrls.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A small square box left of the caption, as check and radio buttons show.
void PaintMark(TCanvas& canvas, const TRect& r, bool round, TCheckBoxState state) {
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
    if (state == cbUnchecked)
        return;
    canvas.Brush.Color = clWindowText;
    TRect inner{box.Left + 3, box.Top + 3, box.Right - 3, box.Bottom - 3};
    if (round)
        canvas.Ellipse(inner);
    else
        canvas.FillRect(inner);
}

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

// The average width of the letters, rounded as the original system does.
int MemoAverageCharWidth(TCanvas& canvas) {
    const int letters = canvas.TextWidth("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return std::max(1, (letters / 26 + 1) / 2);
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
    if (canvas.Font.Orientation == 900) {
        // Upwards from the bottom, centred in the box (a rotated axis title);
        // the text's height lies across the box.
        const int across = canvas.TextHeight(text_);
        canvas.TextRect(ClientRect(), (Width() - across) / 2, (Height() + w) / 2, text_);
        return;
    }
    const std::u16string& all = text_.u16();
    if (!WordWrap && all.find(u'\n') == std::u16string::npos) {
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
    while (pos <= all.size()) {
        std::size_t end = all.find(u'\n', pos);
        if (end == std::u16string::npos)
            end = all.size();
        std::u16string part = all.substr(pos, end - pos);
        if (!part.empty() && part.back() == u'\r')
            part.pop_back();
        if (!WordWrap || part.empty()) {
            lines.emplace_back(part);
        } else {
            for (UnicodeString& line : WrapWords(canvas, UnicodeString(part), Width()))
                lines.push_back(std::move(line));
        }
        pos = end + 1;
    }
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

void TCheckBox::SetState(TCheckBoxState state) {
    if (state == state_)
        return;
    state_ = state;
    Invalidate();
    TWinControl::Click();
}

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

void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_)
        return;
    checked_ = checked;
    TabStop = checked;
    Invalidate();
    if (!checked)
        return;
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

int (*EditCaretHandler)(const TEdit& edit) = nullptr;

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetBounds(0, 0, 121, 21);
    color_ = clWindow;
    TabStop = true;
}

void TEdit::SetSelStart(int start) {
    selStart_ = std::clamp(start, 0, text_.Length());
    selLength_ = 0;
}

void TEdit::SetSelLength(int length) {
    selLength_ = std::clamp(length, 0, text_.Length() - selStart_);
}

UnicodeString TEdit::SelText() const {
    return text_.SubString(selStart_ + 1, selLength_);
}

void TEdit::SetSelText(const UnicodeString& text) {
    UnicodeString s = text_;
    s.Delete(selStart_ + 1, selLength_);
    s.Insert(text, selStart_ + 1);
    int caret = selStart_ + text.Length();
    SetText(s);
    selStart_ = std::min(caret, text_.Length());
    selLength_ = 0;
}

void TEdit::SelectAll() {
    selStart_ = 0;
    selLength_ = text_.Length();
}

void TEdit::TypeText(const UnicodeString& chars) {
    for (int i = 1; i <= chars.Length(); ++i) {
        if (ReadOnly || !Enabled() || Destroying())
            return;
        char16_t key = chars[i];
        KeyPress(key);
        if (key == 0)
            continue;
        if (key == u'\b') {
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
        if (MaxLength > 0 && text_.Length() - selLength_ >= MaxLength)
            continue;
        SetSelText(UnicodeString(key, 1));
        Modified = true;
    }
}

void TEdit::TextChanged() {
    selStart_ = std::min(selStart_, text_.Length());
    selLength_ = std::min(selLength_, text_.Length() - selStart_);
    Fire(OnChange);
}

UnicodeString TEdit::DisplayText() const {
    if (PasswordChar == 0)
        return text_;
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
    canvas.TextRect(ClientRect(), 3, y, shown);
    if (EditCaretHandler && Enabled() && Focused())
        PaintFocusLook(canvas, shown, y);
}

void TEdit::PaintFocusLook(TCanvas& canvas, const UnicodeString& shown, int y) {
    auto xAt = [&](int chars) { return 3 + canvas.TextWidth(shown.SubString(1, chars)); };
    const int h = canvas.TextHeight(shown.IsEmpty() ? UnicodeString("Ag") : shown);
    if (selLength_ > 0) {
        const TRect r{xAt(selStart_), y, xAt(selStart_ + selLength_), y + h};
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clHighlight;
        canvas.FillRect(r);
        canvas.Font.Color = clHighlightText;
        canvas.Brush.Style = bsClear;
        canvas.TextRect(r, r.Left, y, shown.SubString(selStart_ + 1, selLength_));
    }
    const int caret = EditCaretHandler(*this);
    if (caret < 0)
        return;
    const int x = xAt(std::clamp(caret, 0, shown.Length()));
    canvas.Brush.Style = bsSolid;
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
    if (text.Length() >= 2)
        text.SetLength(text.Length() - 2);
    return text;
}

void TMemo::SetText(const UnicodeString& text) {
    if (text == Text())
        return;
    Lines.SetText(text);
    Changed();
}

void TMemo::Changed() {
    Invalidate();
    Fire(OnChange);
}

void TMemo::Paint(TCanvas& canvas) {
    canvas.Brush.Color = Enabled() ? color_ : clBtnFace;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
    canvas.Brush.Color = clGray;
    canvas.FrameRect(ClientRect());
    canvas.Font = Font();
    canvas.Brush.Style = bsClear;
    // Tabs stop every eight average characters, as in the original control.
    const int stop = 8 * MemoAverageCharWidth(canvas);
    int y = 2;
    // With WordWrap a line wider than the box goes on in the rows below,
    // broken at blanks; a line with tabs keeps its tab stops in one row.
    const int room = Width() - 6;
    std::vector<UnicodeString> rows;
    for (int i = 0; i < Lines.Count(); ++i) {
        const UnicodeString& line = Lines[i];
        const bool wraps = WordWrap && line.Pos(u"\t") == 0 && canvas.TextWidth(line) > room;
        const std::vector<UnicodeString> wrapped =
            wraps ? WrapWords(canvas, line, room) : std::vector<UnicodeString>{};
        if (wrapped.empty())
            rows.push_back(line);
        else
            rows.insert(rows.end(), wrapped.begin(), wrapped.end());
    }
    for (std::size_t i = 0; i < rows.size() && y < Height(); ++i) {
        const UnicodeString& line = rows[i];
        int x = 3;
        int start = 1;
        for (int k = 1; k <= line.Length() + 1; ++k) {
            if (k <= line.Length() && line[k] != u'\t')
                continue;
            const UnicodeString piece = line.SubString(start, k - start);
            if (!piece.IsEmpty()) {
                canvas.TextRect(ClientRect(), x, y, piece);
                x += canvas.TextWidth(piece);
            }
            if (k <= line.Length())
                x = 3 + ((x - 3) / stop + 1) * stop;
            start = k + 1;
        }
        y += canvas.TextHeight(line);
    }
}

// -------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 185, 105);
}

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
    canvas.FrameRect(TRect{0, th / 2, Width(), Height()});
    if (Caption().IsEmpty())
        return;
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = color_;
    if (!Enabled())
        canvas.Font.Color = clGrayText;
    canvas.TextOut(8, 0, Caption());
}
