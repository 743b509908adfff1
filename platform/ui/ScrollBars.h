// The scroll bars that lists, trees and grids draw inside their own area, as
// the class library's controls show them: a vertical bar at the right, a
// horizontal one at the bottom (the corner between them left blank), each
// with an arrow at both ends and a thumb whose length shows the page against
// the whole range. Screen and pictures draw them alike. A left press on an
// arrow scrolls a line, one on the track beside the thumb a page toward the
// press, and a press on the thumb drags it until the button goes up.
#pragma once

#include "Controls.h"

// One axis of a scrolling control, counted in the control's own units
// (rows, columns or pixels).
struct TScrollAxis {
    // The first unit in view, 0 to Max.
    int Position = 0;
    int Max = 0;
    // Units in view (what a page scrolls) and what an arrow scrolls.
    int Page = 1;
    int Line = 1;
};

// What a control with such bars mixes in: it says where its client area is,
// what each axis shows and how it scrolls; the bars do the rest.
class TInnerScrollBars {
public:
    static constexpr int Size = 17;
    // Notches of the wheel scroll this many lines each (at most a page).
    static constexpr int WheelLines = 3;

    virtual ~TInnerScrollBars() = default;

    // Where a bar lies in the control's client area; empty while hidden.
    TRect ScrollBarRect(bool vertical) const;
    // The thumb of a shown bar.
    TRect ScrollThumbRect(bool vertical) const;

protected:
    virtual TRect ScrollClientRect() const = 0;
    // Whether the bar shows; the content area must not be asked for it.
    virtual bool ScrollBarShown(bool vertical) const = 0;
    virtual TScrollAxis ScrollAxisOf(bool vertical) const = 0;
    // Scrolls to the position (the control holds it in range and redraws).
    virtual void ScrollAxisTo(bool vertical, int position) = 0;

    // The client area without the shown bars.
    TRect ScrollContentRect() const;
    // The bars lie outside the control's own area, as the class library's
    // do: a press there runs none of the control's mouse events, and the
    // click (or double click) that follows it does nothing either.
    //
    // A press: true when it lay on a bar (a left press then scrolled or
    // took the thumb); the control's own press handling then stops.
    bool ScrollBarsPress(TMouseButton button, int x, int y);
    // The pointer moved: true while the thumb is held (it followed).
    bool ScrollBarsDrag(int x, int y);
    // A button went up: true when its press lay on a bar.
    bool ScrollBarsRelease(int x, int y);
    // A click or double click: true when it belongs to a press on a bar.
    bool ScrollBarsTakeClick();
    // Scrolls the axis by the wheel's notches (120 a notch, positive away
    // from the user: back), WheelLines lines each but at most a page.
    void ScrollByWheel(bool vertical, int wheelDelta);
    // The wheel over the control: its OnMouseWheel first, then the vertical
    // bar while there is something to scroll, else the control's parent.
    bool ScrollBarsWheel(TControl& control, TShiftState shift, int wheelDelta, TPoint mousePos);
    void PaintScrollBars(TCanvas& canvas) const;

private:
    bool pressOnBar_ = false;
    bool clickPending_ = false;
    bool dragging_ = false;
    bool dragVertical_ = true;
    // Where on the thumb it was taken, from its start.
    int grab_ = 0;
};

// The bars of a control whose child controls scroll: a scroll box, a frame
// or a form with AutoScroll, a category panel group. A bar shows while the
// controls reach beyond that side of the control's area (counted as the
// class library counts them: aligned to the far side, anchored to it or
// filling the area, a control does not reach); scrolling moves the child
// controls, so that their bounds stay where they are seen, and aligned
// controls are laid out from the scrolled origin. The bars lie over the
// control's edges and leave its client area as it is, so that what is laid
// out to that area stays in place.
class TControlScrollBars : public TInnerScrollBars {
public:
    // What a notch of the wheel or an arrow scrolls, in pixels.
    static constexpr int LinePixels = 8;

    explicit TControlScrollBars(TWinControl& owner) : owner_(owner) {}

    // Off, no bar shows and the controls stay where they are placed.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    bool Shown(bool vertical) const { return vertical ? vert_ : horz_; }
    // The pixels scrolled, 0 to the range less the page.
    int Position(bool vertical) const { return vertical ? vpos_ : hpos_; }
    void SetPosition(bool vertical, int position) { ScrollAxisTo(vertical, position); }
    // How far the controls reach, from the unscrolled origin.
    int Range(bool vertical) const { return Extent(vertical); }

    // Works out again which bars show (after a control moved, came or went,
    // or the owner's size changed), scrolling back what is beyond the end.
    void Update();
    // Scrolls the least distance that brings the control (any control
    // inside the owner) into view; a control outside changes nothing.
    virtual void ScrollInView(const TControl* control);

    // The owner's mouse input (its client coordinates); true when the bars
    // took it. The wheel scrolls the vertical bar (with Shift the
    // horizontal one) while it shows.
    bool Press(TMouseButton button, int x, int y) { return ScrollBarsPress(button, x, y); }
    bool Drag(int x, int y) { return ScrollBarsDrag(x, y); }
    bool Release(int x, int y) { return ScrollBarsRelease(x, y); }
    bool TakeClick() { return ScrollBarsTakeClick(); }
    bool Wheel(TShiftState shift, int wheelDelta);
    // Whether the point lies on a shown bar (or the corner between them).
    bool OnBar(int x, int y) const;
    void Paint(TCanvas& canvas) const { PaintScrollBars(canvas); }

protected:
    TRect ScrollClientRect() const override;
    bool ScrollBarShown(bool vertical) const override { return Shown(vertical); }
    TScrollAxis ScrollAxisOf(bool vertical) const override;
    void ScrollAxisTo(bool vertical, int position) override;

    // How far the content reaches from the unscrolled origin.
    virtual int Extent(bool vertical) const;
    // Moves the content to the new position (the old one is still held).
    virtual void MoveContent(bool vertical, int position);
    void SetHeldPosition(bool vertical, int position) { (vertical ? vpos_ : hpos_) = position; }
    TWinControl& Owner() const { return owner_; }

private:
    TWinControl& owner_;
    bool enabled_ = true;
    bool vert_ = false;
    bool horz_ = false;
    int vpos_ = 0;
    int hpos_ = 0;
    bool busy_ = false;
};

enum TScrollBarKind { sbHorizontal, sbVertical };

// The scroll bar control: a bar of its own that scrolls whatever its owner
// moves on OnChange. Position runs from Min to Max - PageSize + 1 (the thumb
// shows PageSize against Max - Min + 1); the arrows move SmallChange, the
// track beside the thumb a page, the wheel as in lists, and the keys (on the
// desktop) as in a list: Up and Down (Left and Right) SmallChange, the page
// keys a page, Home and End to either end.
class TScrollBar : public TWinControl, public TInnerScrollBars {
public:
    explicit TScrollBar(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TScrollBar"; }

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind kind);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int PageSize() const { return pageSize_; }
    int Position() const { return position_; }
    // The highest position the page leaves.
    int LastPosition() const;
    // Runs OnChange when the position (held in range) changed.
    void SetPosition(int position);
    void SetPageSize(int pageSize);
    // Range and position at once; OnChange runs as for SetPosition.
    void SetParams(int position, int min, int max);
    int SmallChange = 1;

    TNotifyEvent OnChange;

    void Paint(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Click() override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;

protected:
    TRect ScrollClientRect() const override { return ClientRect(); }
    bool ScrollBarShown(bool vertical) const override { return vertical == (kind_ == sbVertical); }
    TScrollAxis ScrollAxisOf(bool vertical) const override;
    void ScrollAxisTo(bool vertical, int position) override;

private:
    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0;
    int max_ = 100;
    int pageSize_ = 0;
    int position_ = 0;
};

// Runs the control's OnMouseWheel; whether that handled the turn. Controls
// that scroll by the wheel do so when it did not, as the class library's
// do, and the turn goes no further.
bool MouseWheelEventHandled(TControl& control, TShiftState shift, int wheelDelta, TPoint mousePos);
