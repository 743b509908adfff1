/*
 * Works out where inner scroll bars, their arrows and thumbs lie, and turns presses, drags and
 * wheel turns into new positions. The geometry is computed afresh from the axis a control reports,
 * so what is kept between calls is the state of the press. A press decides whether a drag may
 * follow, the release ends it, and the click that comes after is taken separately. Positions go
 * back through ScrollAxisTo, which in one implementation moves child controls and in the other
 * stores a value and fires OnChange. Painting and hit testing share the same rectangles.
 */
#include "ScrollBars.h"

#include <algorithm>
#include <cmath>

namespace {

// The thumb along a bar of that length: its start and length.
struct ThumbT {
    // Counted from the outer edge of the bar, so the arrow's Size is already in it.
    int start = 0;
    int length = 0;
    int free = 0; // what the track leaves beside the thumb
};

// Splits a bar into arrows, thumb and free track. A bar of 134 has a track of 100; with Max 300
// and Page 100 the thumb is 100 * 100 / 400 = 25 long and 75 stay free. Position 150 then starts
// it at 17 + 37 = 54.
ThumbT ThumbOf(int barLength, const TScrollAxis& axis) {
    const int s = TInnerScrollBars::Size;
    const int track = std::max(0, barLength - 2 * s);
    const int max = std::max(0, axis.Max);
    const int page = std::max(1, axis.Page);
    ThumbT thumb;
    // The product is taken in long long because a long range times the track can exceed an int.
    // The lower bound is min(8, track), since clamp needs a low bound that is not above the high
    // one.
    thumb.length =
        max > 0 ? std::clamp(static_cast<int>(static_cast<long long>(track) * page / (max + page)),
                             std::min(8, track), track)
                : track;
    thumb.free = track - thumb.length;
    // The axis may report a position past its end for a moment, as after content shrank, so it is
    // held here to keep the thumb on the track.
    const int position = std::clamp(axis.Position, 0, max);
    thumb.start =
        s + (max > 0 ? static_cast<int>(static_cast<long long>(thumb.free) * position / max) : 0);
    return thumb;
}

} // namespace

// Where both bars show, each stops Size short of the corner. A client area of 100 by 80 gives the
// vertical bar (83, 0, 100, 63) and the horizontal one (0, 63, 83, 80). The max calls keep a
// control narrower than a bar from getting a rectangle turned inside out.
TRect TInnerScrollBars::ScrollBarRect(bool vertical) const {
    const TRect client = ScrollClientRect();
    const bool vert = ScrollBarShown(true);
    const bool horz = ScrollBarShown(false);
    if (vertical ? !vert : !horz)
        return TRect{};
    if (vertical)
        return TRect{std::max(client.Left, client.Right - Size), client.Top, client.Right,
                     std::max(client.Top, client.Bottom - (horz ? Size : 0))};
    return TRect{client.Left, std::max(client.Top, client.Bottom - Size),
                 std::max(client.Left, client.Right - (vert ? Size : 0)), client.Bottom};
}

// ThumbOf measures along the bar, so its start is added to the bar's own origin; across the bar
// the thumb takes the full thickness.
TRect TInnerScrollBars::ScrollThumbRect(bool vertical) const {
    const TRect bar = ScrollBarRect(vertical);
    if (bar.IsEmpty())
        return TRect{};
    const ThumbT t = ThumbOf(vertical ? bar.Height() : bar.Width(), ScrollAxisOf(vertical));
    if (vertical)
        return TRect{bar.Left, bar.Top + t.start, bar.Right, bar.Top + t.start + t.length};
    return TRect{bar.Left + t.start, bar.Top, bar.Left + t.start + t.length, bar.Bottom};
}

TRect TInnerScrollBars::ScrollContentRect() const {
    TRect r = ScrollClientRect();
    if (ScrollBarShown(true))
        r.Right = std::max(r.Left, r.Right - Size);
    if (ScrollBarShown(false))
        r.Bottom = std::max(r.Top, r.Bottom - Size);
    return r;
}

// Sets the press state anew for the drag, release and click that follow, then finds the part that
// was hit. Scroll targets may lie out of range here; ScrollAxisTo holds them.
bool TInnerScrollBars::ScrollBarsPress(TMouseButton button, int x, int y) {
    const TPoint p{x, y};
    const TRect client = ScrollClientRect();
    const TRect content = ScrollContentRect();
    // Tested as client area less content, not by the two bar rectangles, so that the corner, which
    // lies in neither, counts as a bar too.
    pressOnBar_ = client.Contains(p) && !content.Contains(p);
    clickPending_ = pressOnBar_;
    dragging_ = false;
    if (!pressOnBar_)
        return false;
    for (const bool vertical : {true, false}) {
        const TRect bar = ScrollBarRect(vertical);
        if (!bar.Contains(p))
            continue;
        // Other buttons are taken from the control as well but scroll nothing.
        if (button != mbLeft)
            return true;
        const TScrollAxis axis = ScrollAxisOf(vertical);
        const int length = vertical ? bar.Height() : bar.Width();
        const int along = vertical ? y - bar.Top : x - bar.Left;
        const ThumbT thumb = ThumbOf(length, axis);
        // The arrows are tested before the thumb, so on a bar too short for both arrows the first
        // one wins: at length 20, a press at 10 scrolls back.
        if (along < Size)
            ScrollAxisTo(vertical, axis.Position - std::max(1, axis.Line));
        else if (along >= length - Size)
            ScrollAxisTo(vertical, axis.Position + std::max(1, axis.Line));
        else if (along < thumb.start)
            ScrollAxisTo(vertical, axis.Position - std::max(1, axis.Page));
        else if (along >= thumb.start + thumb.length)
            ScrollAxisTo(vertical, axis.Position + std::max(1, axis.Page));
        else {
            dragging_ = true;
            dragVertical_ = vertical;
            // Keeps the grabbed point under the pointer. With the thumb at 54 and the press at 60,
            // grab_ is 6.
            grab_ = along - thumb.start;
        }
        return true;
    }
    // The corner between the two bars.
    return true;
}

// Reverses ThumbOf: the pointer's place on the free track becomes a position. Bar and axis are
// read again on each move, since scrolling may have changed them.
bool TInnerScrollBars::ScrollBarsDrag(int x, int y) {
    if (!dragging_)
        return false;
    const TRect bar = ScrollBarRect(dragVertical_);
    const TScrollAxis axis = ScrollAxisOf(dragVertical_);
    // The bar went away during the drag. The drag ends, yet this move still counts as taken.
    if (bar.IsEmpty()) {
        dragging_ = false;
        return true;
    }
    const ThumbT thumb = ThumbOf(dragVertical_ ? bar.Height() : bar.Width(), axis);
    // The thumb fills the track, so there is nowhere to drag it, and the division below would be
    // by zero.
    if (thumb.free <= 0)
        return true;
    // With grab_ 6, free track 75 and Max 300, a pointer at 98 gives 98 - 6 - 17 = 75, which is
    // position 300. The clamp below lets the pointer run past either end of the bar.
    const int start = (dragVertical_ ? y - bar.Top : x - bar.Left) - grab_ - Size;
    const int position = static_cast<int>(
        std::lround(static_cast<double>(std::clamp(start, 0, thumb.free)) * axis.Max / thumb.free));
    // Several pixels can round to the same position; those moves cause no scrolling.
    if (position != axis.Position)
        ScrollAxisTo(dragVertical_, position);
    return true;
}

// Ends press and drag but leaves clickPending_ for the click that follows, unless the button went
// up outside the client area.
bool TInnerScrollBars::ScrollBarsRelease(int x, int y) {
    const bool was = pressOnBar_;
    pressOnBar_ = false;
    dragging_ = false;
    // Released outside, the press gets no click.
    if (!ScrollClientRect().Contains(TPoint{x, y}))
        clickPending_ = false;
    return was;
}

// Reading the flag clears it, so one press on a bar swallows one click and not a later one.
bool TInnerScrollBars::ScrollBarsTakeClick() {
    const bool was = clickPending_;
    clickPending_ = false;
    return was;
}

void TInnerScrollBars::ScrollByWheel(bool vertical, int wheelDelta) {
    const int notches = wheelDelta / 120;
    const TScrollAxis axis = ScrollAxisOf(vertical);
    if (notches == 0 || axis.Max <= 0)
        return;
    // The cap at a page keeps units from passing by unseen: with Page 2 a notch moves 2 lines, not
    // 3.
    const int lines = std::min(WheelLines * std::max(1, axis.Line), std::max(1, axis.Page));
    ScrollAxisTo(vertical, axis.Position - notches * lines);
}

bool TInnerScrollBars::ScrollBarsWheel(TControl& control, TShiftState shift, int wheelDelta,
                                       TPoint mousePos) {
    if (MouseWheelEventHandled(control, shift, wheelDelta, mousePos))
        return true;
    // A vertical axis with a range keeps the turn even when it already stands at its end, so the
    // parent does not start to scroll there.
    if (ScrollAxisOf(true).Max > 0) {
        ScrollByWheel(true, wheelDelta);
        return true;
    }
    return control.Parent() && control.Parent()->DoMouseWheel(shift, wheelDelta, mousePos);
}

void TInnerScrollBars::PaintScrollBars(TCanvas& canvas) const {
    const int s = Size;
    // The triangle's points are turned by (dx, dy). For (0, -1) they are (cx, cy - 3), (cx + 3, cy
    // + 2) and (cx - 3, cy + 2), which points up.
    auto arrow = [&](const TRect& box, int dx, int dy) {
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clBtnFace;
        canvas.Pen.Color = clGray;
        canvas.Rectangle(box);
        const int cx = (box.Left + box.Right) / 2;
        const int cy = (box.Top + box.Bottom) / 2;
        canvas.Brush.Color = clBlack;
        canvas.Pen.Color = clBlack;
        // A small triangle pointing along (dx, dy).
        canvas.Polygon({{cx + dx * 3, cy + dy * 3},
                        {cx - dx * 2 - dy * 3, cy - dy * 2 - dx * 3},
                        {cx - dx * 2 + dy * 3, cy - dy * 2 + dx * 3}});
    };
    for (const bool vertical : {true, false}) {
        const TRect bar = ScrollBarRect(vertical);
        if (bar.IsEmpty())
            continue;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = clScrollBar;
        canvas.FillRect(bar);
        if (vertical) {
            // Arrow boxes are cut to the bar, so a bar shorter than Size gets no arrow painted
            // beyond it.
            arrow(TRect{bar.Left, bar.Top, bar.Right, std::min(bar.Bottom, bar.Top + s)}, 0, -1);
            arrow(TRect{bar.Left, std::max(bar.Top, bar.Bottom - s), bar.Right, bar.Bottom}, 0, 1);
        } else {
            arrow(TRect{bar.Left, bar.Top, std::min(bar.Right, bar.Left + s), bar.Bottom}, -1, 0);
            arrow(TRect{std::max(bar.Left, bar.Right - s), bar.Top, bar.Right, bar.Bottom}, 1, 0);
        }
        const TRect thumb = ScrollThumbRect(vertical);
        if (!thumb.IsEmpty()) {
            canvas.Brush.Color = clBtnFace;
            canvas.Pen.Color = clGray;
            canvas.Rectangle(thumb);
        }
    }
    const TRect vert = ScrollBarRect(true);
    const TRect horz = ScrollBarRect(false);
    // Neither bar's rectangle covers the corner, so it needs its own fill or old content would
    // show there.
    if (!vert.IsEmpty() && !horz.IsEmpty()) {
        canvas.Brush.Color = clBtnFace;
        canvas.FillRect(TRect{vert.Left, horz.Top, vert.Right, horz.Bottom});
    }
}

bool MouseWheelEventHandled(TControl& control, TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    // The handler reports through the last argument, so without a handler the turn stays
    // unhandled. A control being destroyed no longer runs its event.
    if (control.OnMouseWheel && !control.Destroying())
        control.OnMouseWheel(&control, shift, wheelDelta, mousePos, handled);
    return handled;
}

// ------------------------------------------------------ TControlScrollBars

void TControlScrollBars::SetEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    // When switched off, Update finds no bar to show, so both ranges become 0 and the content
    // scrolls back to its origin.
    Update();
}

TRect TControlScrollBars::ScrollClientRect() const {
    return TRect{0, 0, owner_.Width(), owner_.Height()};
}

// Measures how far the children reach along one axis. Their bounds are already scrolled, so the
// position is added back: Top 50 and Height 20 at position 30 reach 100. The result therefore does
// not change by scrolling.
int TControlScrollBars::Extent(bool vertical) const {
    int reach = 0;
    int margin = 0;
    const int position = Position(vertical);
    for (int i = 0; i < owner_.ControlCount(); ++i) {
        const TControl* c = owner_.Controls(i);
        if (!c->Visible())
            continue;
        const TAnchors anchors = c->Anchors();
        const TAlign near = vertical ? alTop : alLeft;
        const TAlign far = vertical ? alBottom : alRight;
        const bool anchoredNear = anchors.Contains(vertical ? akTop : akLeft) &&
                                  !anchors.Contains(vertical ? akBottom : akRight);
        if (c->Align() == near || (c->Align() == alNone && anchoredNear))
            reach = std::max(
                reach, position + (vertical ? c->Top() + c->Height() : c->Left() + c->Width()));
        else if (c->Align() == far)
            margin += vertical ? c->Height() : c->Width();
    }
    // Controls aligned to the far side need room behind the rest: a reach of 180 and a bottom
    // panel of 30 make 210.
    return reach + margin;
}

// The page is the content area without the bars. An extent of 500 in a height of 300 with the
// horizontal bar shown gives Page 283 and Max 217. A hidden bar has Max 0, which makes its one
// valid position 0.
TScrollAxis TControlScrollBars::ScrollAxisOf(bool vertical) const {
    TScrollAxis axis;
    const TRect content = ScrollContentRect();
    axis.Page = std::max(1, vertical ? content.Height() : content.Width());
    axis.Max = Shown(vertical) ? std::max(0, Extent(vertical) - axis.Page) : 0;
    axis.Position = Position(vertical);
    axis.Line = LinePixels;
    return axis;
}

void TControlScrollBars::Update() {
    // Moving children can lead back here, and bars worked out halfway through a move would be
    // wrong.
    if (busy_)
        return;
    busy_ = true;
    const int width = owner_.Width();
    const int height = owner_.Height();
    const int across = Extent(false);
    const int down = Extent(true);
    bool vert = enabled_ && down > height;
    // Example for the two steps below: at width 300 and an extent of 290 no horizontal bar is
    // needed, but once the vertical one shows, 290 exceeds 283 and both appear.
    bool horz = enabled_ && across > width;
    // One bar takes room from the other side.
    if (vert && !horz)
        horz = enabled_ && across > width - Size;
    if (horz && !vert)
        vert = enabled_ && down > height - Size;
    const bool changed = vert != vert_ || horz != horz_;
    vert_ = vert;
    horz_ = horz;
    // Must be cleared before the loop below, because ScrollAxisTo does nothing while busy_ is set.
    busy_ = false;
    // What lies beyond the end after the content shrank scrolls back.
    for (const bool vertical : {true, false}) {
        const TScrollAxis axis = ScrollAxisOf(vertical);
        if (axis.Position > axis.Max)
            ScrollAxisTo(vertical, axis.Max);
    }
    // A scroll repaints by itself; this covers bars that came or went without one.
    if (changed)
        owner_.Invalidate();
}

void TControlScrollBars::ScrollAxisTo(bool vertical, int position) {
    const TScrollAxis axis = ScrollAxisOf(vertical);
    // Callers rely on this clamp: page, arrow, wheel and ScrollInView pass targets that may be out
    // of range.
    position = std::clamp(position, 0, std::max(0, axis.Max));
    if (position == Position(vertical) || busy_)
        return;
    // Holds off Update while the held position is already new but some children still stand at
    // their old places.
    busy_ = true;
    MoveContent(vertical, position);
    busy_ = false;
    owner_.Invalidate();
}

void TControlScrollBars::MoveContent(bool vertical, int position) {
    // Must be taken before the held position is overwritten. Going from 30 to 50 gives -20, so the
    // children move up by 20.
    const int delta = Position(vertical) - position;
    SetHeldPosition(vertical, position);
    // Aligned controls follow when the alignment runs again from the
    // scrolled origin.
    owner_.DisableAlign();
    for (int i = 0; i < owner_.ControlCount(); ++i) {
        TControl* c = owner_.Controls(i);
        if (c->Align() != alNone)
            continue;
        c->SetBounds(c->Left() + (vertical ? 0 : delta), c->Top() + (vertical ? delta : 0),
                     c->Width(), c->Height());
    }
    owner_.EnableAlign();
}

void TControlScrollBars::ScrollInView(const TControl* control) {
    // The walk up the parents below ends at the owner, which needs the control to be inside it.
    if (control == nullptr || control == &owner_ || !owner_.ContainsControl(control))
        return;
    // Becomes the control's rectangle in the owner's coordinates, as currently scrolled, by adding
    // the offsets of its parents.
    TRect r{0, 0, control->Width(), control->Height()};
    for (const TControl* c = control; c != &owner_; c = c->Parent()) {
        r.Left += c->Left();
        r.Top += c->Top();
        r.Right += c->Left();
        r.Bottom += c->Top();
    }
    const TRect view = ScrollContentRect();
    for (const bool vertical : {true, false}) {
        if (!Shown(vertical))
            continue;
        const int start = vertical ? r.Top : r.Left;
        const int end = vertical ? r.Bottom : r.Right;
        const int viewEnd = vertical ? view.Bottom : view.Right;
        // The signed distance to scroll. An end at 250 in a view ending at 200 asks for 50; if the
        // start is at 30, that would push it out of view, so 30 is taken. A start at -10 gives
        // -10.
        int by = 0;
        if (end > viewEnd)
            by = end - viewEnd;
        // Its start first when it is larger than the view.
        if (start - by < 0)
            by = start;
        if (by != 0)
            ScrollAxisTo(vertical, Position(vertical) + by);
    }
}

bool TControlScrollBars::Wheel(TShiftState shift, int wheelDelta) {
    const bool vertical = !shift.Contains(ssShift);
    // False leaves the turn to the caller; with the bar shown it is taken even when nothing moves.
    if (!Shown(vertical))
        return false;
    ScrollByWheel(vertical, wheelDelta);
    return true;
}

bool TControlScrollBars::OnBar(int x, int y) const {
    const TPoint p{x, y};
    return ScrollClientRect().Contains(p) && !ScrollContentRect().Contains(p);
}

// -------------------------------------------------------------- TScrollBar

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    TabStop = true;
    // The default kind is horizontal, so the bar's thickness is its height.
    SetBounds(0, 0, 121, Size);
}

void TScrollBar::SetKind(TScrollBarKind kind) {
    // Needed for more than speed: setting the same kind again would swap width and height.
    if (kind == kind_)
        return;
    kind_ = kind;
    // The bar turns with its size, as the class library's does.
    SetBounds(Left(), Top(), Height(), Width());
}

// With Min 0, Max 100 and PageSize 10 this is 91. A page size of 0 counts as 1 and gives 100, and
// a page as large as the range leaves Min.
int TScrollBar::LastPosition() const {
    return std::max(min_, max_ - std::max(pageSize_, 1) + 1);
}

void TScrollBar::SetPosition(int position) {
    SetParams(position, min_, max_);
}

void TScrollBar::SetPageSize(int pageSize) {
    pageSize_ = std::clamp(pageSize, 0, std::max(0, max_ - min_ + 1));
    // A larger page lowers the last position, so the held one may move and run OnChange: at 100, a
    // page of 10 brings it to 91.
    SetParams(position_, min_, max_);
    Invalidate();
}

void TScrollBar::SetParams(int position, int min, int max) {
    min_ = min;
    max_ = std::max(min, max);
    // The page must fit the new range before LastPosition uses it for the clamp below.
    pageSize_ = std::min(pageSize_, max_ - min_ + 1);
    const int held = std::clamp(position, min_, LastPosition());
    if (held == position_)
        return;
    // Stored before OnChange runs, so a handler reads the new position and setting it again ends
    // at the check above.
    position_ = held;
    Invalidate();
    Fire(OnChange);
}

// Shifts the range to start at 0 for the shared bar code. Min 10, Max 50 and PageSize 5 give Max
// 36, and position 20 becomes 10. The control has one axis, so the direction is ignored.
TScrollAxis TScrollBar::ScrollAxisOf(bool) const {
    TScrollAxis axis;
    axis.Position = position_ - min_;
    axis.Max = LastPosition() - min_;
    axis.Page = std::max(1, pageSize_);
    axis.Line = std::max(1, SmallChange);
    return axis;
}

void TScrollBar::ScrollAxisTo(bool, int position) {
    // Adds back the Min that ScrollAxisOf took off.
    SetPosition(min_ + position);
}

void TScrollBar::Paint(TCanvas& canvas) {
    PaintScrollBars(canvas);
}

void TScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The whole control is a bar, so the result is dropped and the inherited press still runs.
    ScrollBarsPress(button, x, y);
    TControl::MouseDown(button, shift, x, y);
}

void TScrollBar::MouseMove(TShiftState shift, int x, int y) {
    if (!ScrollBarsDrag(x, y))
        TControl::MouseMove(shift, x, y);
}

void TScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    ScrollBarsRelease(x, y);
    TControl::MouseUp(button, shift, x, y);
}

void TScrollBar::Click() {
    // Clears the pending flag; the click itself still goes on to the inherited handling.
    ScrollBarsTakeClick();
    TControl::Click();
}

void TScrollBar::DblClick() {
    ScrollBarsTakeClick();
    TControl::DblClick();
}

bool TScrollBar::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
    if (MouseWheelEventHandled(*this, shift, wheelDelta, mousePos))
        return true;
    // The wheel moves the one axis there is, whichever way the bar lies, and the turn is not
    // passed to the parent.
    ScrollByWheel(kind_ == sbVertical, wheelDelta);
    return true;
}
