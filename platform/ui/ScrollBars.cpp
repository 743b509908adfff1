#include "ScrollBars.h"

#include <algorithm>
#include <cmath>

namespace {

// The thumb along a bar of that length: its start and length.
struct ThumbT {
    int start = 0;
    int length = 0;
    int free = 0; // what the track leaves beside the thumb
};

ThumbT ThumbOf(int barLength, const TScrollAxis& axis) {
    const int s = TInnerScrollBars::Size;
    const int track = std::max(0, barLength - 2 * s);
    const int max = std::max(0, axis.Max);
    const int page = std::max(1, axis.Page);
    ThumbT thumb;
    thumb.length =
        max > 0 ? std::clamp(static_cast<int>(static_cast<long long>(track) * page / (max + page)),
                             std::min(8, track), track)
                : track;
    thumb.free = track - thumb.length;
    const int position = std::clamp(axis.Position, 0, max);
    thumb.start =
        s + (max > 0 ? static_cast<int>(static_cast<long long>(thumb.free) * position / max) : 0);
    return thumb;
}

} // namespace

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

bool TInnerScrollBars::ScrollBarsPress(TMouseButton button, int x, int y) {
    const TPoint p{x, y};
    const TRect client = ScrollClientRect();
    const TRect content = ScrollContentRect();
    pressOnBar_ = client.Contains(p) && !content.Contains(p);
    clickPending_ = pressOnBar_;
    dragging_ = false;
    if (!pressOnBar_)
        return false;
    for (const bool vertical : {true, false}) {
        const TRect bar = ScrollBarRect(vertical);
        if (!bar.Contains(p))
            continue;
        if (button != mbLeft)
            return true;
        const TScrollAxis axis = ScrollAxisOf(vertical);
        const int length = vertical ? bar.Height() : bar.Width();
        const int along = vertical ? y - bar.Top : x - bar.Left;
        const ThumbT thumb = ThumbOf(length, axis);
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
            grab_ = along - thumb.start;
        }
        return true;
    }
    // The corner between the two bars.
    return true;
}

bool TInnerScrollBars::ScrollBarsDrag(int x, int y) {
    if (!dragging_)
        return false;
    const TRect bar = ScrollBarRect(dragVertical_);
    const TScrollAxis axis = ScrollAxisOf(dragVertical_);
    if (bar.IsEmpty()) {
        dragging_ = false;
        return true;
    }
    const ThumbT thumb = ThumbOf(dragVertical_ ? bar.Height() : bar.Width(), axis);
    if (thumb.free <= 0)
        return true;
    const int start = (dragVertical_ ? y - bar.Top : x - bar.Left) - grab_ - Size;
    const int position = static_cast<int>(
        std::lround(static_cast<double>(std::clamp(start, 0, thumb.free)) * axis.Max / thumb.free));
    if (position != axis.Position)
        ScrollAxisTo(dragVertical_, position);
    return true;
}

bool TInnerScrollBars::ScrollBarsRelease(int x, int y) {
    const bool was = pressOnBar_;
    pressOnBar_ = false;
    dragging_ = false;
    // Released outside, the press gets no click.
    if (!ScrollClientRect().Contains(TPoint{x, y}))
        clickPending_ = false;
    return was;
}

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
    const int lines = std::min(WheelLines * std::max(1, axis.Line), std::max(1, axis.Page));
    ScrollAxisTo(vertical, axis.Position - notches * lines);
}

void TInnerScrollBars::PaintScrollBars(TCanvas& canvas) const {
    const int s = Size;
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
    if (!vert.IsEmpty() && !horz.IsEmpty()) {
        canvas.Brush.Color = clBtnFace;
        canvas.FillRect(TRect{vert.Left, horz.Top, vert.Right, horz.Bottom});
    }
}

bool MouseWheelEventHandled(TControl& control, TShiftState shift, int wheelDelta, TPoint mousePos) {
    bool handled = false;
    if (control.OnMouseWheel && !control.Destroying())
        control.OnMouseWheel(&control, shift, wheelDelta, mousePos, handled);
    return handled;
}
