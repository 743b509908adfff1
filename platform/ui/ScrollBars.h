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
    void PaintScrollBars(TCanvas& canvas) const;

private:
    bool pressOnBar_ = false;
    bool clickPending_ = false;
    bool dragging_ = false;
    bool dragVertical_ = true;
    // Where on the thumb it was taken, from its start.
    int grab_ = 0;
};

// Runs the control's OnMouseWheel; whether that handled the turn. Controls
// that scroll by the wheel do so when it did not, as the class library's
// do, and the turn goes no further.
bool MouseWheelEventHandled(TControl& control, TShiftState shift, int wheelDelta, TPoint mousePos);
