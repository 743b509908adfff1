/*
 * Keeps the down state of speed buttons consistent within a group and paints both button classes.
 * A click goes through SetDown, which may refuse it; an accepted press goes on to UpdateExclusive,
 * which walks the parent's controls and writes the other members' state directly. A group has no
 * object of its own: it is the buttons with the same parent and the same nonzero index, each
 * holding its own copy of AllowAllUp.
 */
#include "Buttons.h"

// ----------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetDown(bool down) {
    if (groupIndex_ == 0)
        down = false;
    if (down == down_)
        return;
    // A down button cannot be raised from here without AllowAllUp. Pressing another one still
    // raises it, because UpdateExclusive writes down_ directly and passes by this check.
    if (down_ && !allowAllUp_)
        return;
    down_ = down;
    Invalidate();
    if (down_)
        UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int index) {
    if (index == groupIndex_)
        return;
    groupIndex_ = index;
    if (groupIndex_ == 0)
        down_ = false;
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool allow) {
    if (allow == allowAllUp_)
        return;
    allowAllUp_ = allow;
    UpdateExclusive();
}

void TSpeedButton::UpdateExclusive() {
    if (groupIndex_ == 0 || !Parent())
        return;
    TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
        if (!other || other == this || other->groupIndex_ != groupIndex_)
            continue;
        if (down_ && other->down_) {
            other->down_ = false;
            other->Invalidate();
        }
        // The calling button's value wins, so one that joins a group hands its own AllowAllUp to
        // the members already there.
        other->allowAllUp_ = allowAllUp_;
    }
}

void TSpeedButton::Click() {
    if (!Enabled())
        return;
    // A refused raise does not stop the click: the inherited Click runs even when the state stays
    // as it was.
    if (groupIndex_ != 0)
        SetDown(!down_);
    TGraphicControl::Click();
}

void TSpeedButton::Paint(TCanvas& canvas) {
    PaintBox(canvas, down_ ? clSilver : color_, !Flat || down_, true);
    if (Glyph.Width() > 0 && Caption().IsEmpty()) {
        // The glyph is a strip of NumGlyphs pictures and the first is drawn: a 32 x 16 strip of
        // two gives w = 16, placed at 3, 3 in a 23 x 22 button.
        const int w = Glyph.Width() / (NumGlyphs > 0 ? NumGlyphs : 1);
        const int h = Glyph.Height();
        const int left = (Width() - w) / 2;
        const int top = (Height() - h) / 2;
        // The colour of the bottom-left pixel is the glyph's background and
        // lets the button face show through.
        const TColor background = Glyph.Pixel(0, h - 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TColor pixel = Glyph.Pixel(x, y);
                if (pixel != background)
                    canvas.SetPixel(left + x, top + y, pixel);
            }
    }
}

// ---------------------------------------------------------------- TBitBtn

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind kind) {
    struct KindInfo {
        const char* caption;
        TModalResult result;
    };
    // Indexed by the kind's value, so the rows must keep the order of TBitBtnKind.
    static const KindInfo kKinds[] = {
        {"", mrNone},        {"OK", mrOk},          {"Cancel", mrCancel}, {"&Help", mrNone},
        {"&Yes", mrYes},     {"&No", mrNo},         {"&Close", mrNone},   {"Abort", mrAbort},
        {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}};
    if (kind < bkCustom || kind > bkAll)
        kind = bkCustom;
    kind_ = kind;
    // Custom leaves the caption, ModalResult, Default and Cancel as they were.
    if (kind == bkCustom)
        return;
    SetCaption(kKinds[kind].caption);
    ModalResult = kKinds[kind].result;
    Default = kind == bkOK || kind == bkYes;
    Cancel = kind == bkCancel || kind == bkNo;
}

void TBitBtn::Click() {
    if (kind_ == bkClose) {
        if (TForm* form = GetParentForm(this)) {
            form->Close();
            TWinControl::Click();
            return;
        }
    }
    TButton::Click();
}

void TBitBtn::Paint(TCanvas& canvas) {
    PaintBox(canvas, clBtnFace, true, true);
    if (Glyph.Width() > 0) {
        int w = Glyph.Width() / (NumGlyphs > 0 ? NumGlyphs : 1);
        // One picture wide, so drawing the whole strip at 0, 0 cuts off the later pictures.
        TBitmap face(w, Glyph.Height());
        face.Canvas().Draw(0, 0, Glyph);
        // Alone the picture stands in the middle, as the class library lays
        // out a glyph without text; beside a caption it keeps the left margin.
        const int left = Caption().IsEmpty() ? (Width() - w) / 2 : 4;
        canvas.Draw(left, (Height() - Glyph.Height()) / 2, face);
    }
}

void LockButtonGroup(TSpeedButton* const* buttons, int count, bool locked, int downIndex) {
    for (int i = 0; i < count; ++i) {
        TSpeedButton* button = buttons[i];
        if (!button)
            continue;
        if (locked) {
            button->SetGroupIndex(1);
            button->SetAllowAllUp(false);
        } else {
            // AllowAllUp comes first because SetDown(false) is refused without it.
            button->SetAllowAllUp(true);
            button->SetDown(false);
            button->SetGroupIndex(0);
        }
    }
    // Pressed after the loop, once the buttons share the group, so that a sibling still down comes
    // up.
    if (locked && downIndex >= 0 && downIndex < count && buttons[downIndex])
        buttons[downIndex]->SetDown(true);
}
