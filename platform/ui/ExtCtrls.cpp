/*
 * Draws and drives a set of small controls that keep their settings in fields and read them afresh
 * when they paint. The splitter does the most: it finds its neighbour by alignment and touching
 * edges, works out a bounded size, asks its handler, and then has the parent lay out its controls
 * again. A picture chooses its loader by content, and the image control draws whatever bitmap the
 * picture then holds. The scroll box and the timer pass their calls on to a helper object that
 * each owns.
 */
#include "ExtCtrls.h"

#include "RegularFile.h"
#include "ScrollBars.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>

// ----------------------------------------------------------------- TPanel

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(0, 0, 185, 41);
}

// Each bevel that is present takes BevelWidth on top of BorderWidth, and bvSpace counts as present
// although it is neither raised nor lowered. With BorderWidth 3, BevelWidth 2 and both bevels set,
// the inset is 7, so a client area of 185 by 41 leaves 7, 7, 178, 34 for aligned children.
TRect TPanel::AlignRect() const {
    int inset = BorderWidth;
    if (BevelOuter != bvNone)
        inset += BevelWidth;
    if (BevelInner != bvNone)
        inset += BevelWidth;
    TRect r = ClientRect();
    return TRect{r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
}

void TPanel::Paint(TCanvas& canvas) {
    PaintBox(canvas, color_, BevelOuter != bvNone || BevelInner != bvNone, true);
}

// ----------------------------------------------------------------- TBevel

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 50, 50);
}

void TBevel::Paint(TCanvas& canvas) {
    canvas.Pen.Color = Style == bsLowered ? clBtnShadow : clBtnHighlight;
    // FrameRect draws with the brush and Polyline with the pen, so both need the colour whatever
    // the shape.
    canvas.Brush.Color = canvas.Pen.Color;
    int w = Width(), h = Height();
    switch (Shape) {
    case bsBox:
    case bsFrame:
        canvas.FrameRect(ClientRect());
        break;
    case bsTopLine:
        canvas.Polyline({{0, 0}, {w, 0}});
        break;
    case bsBottomLine:
        // The last pixel row inside the control is h - 1; a line at h would fall outside it. The
        // right line uses w - 1 for the same reason.
        canvas.Polyline({{0, h - 1}, {w, h - 1}});
        break;
    case bsLeftLine:
        canvas.Polyline({{0, 0}, {0, h}});
        break;
    case bsRightLine:
        canvas.Polyline({{w - 1, 0}, {w - 1, h}});
        break;
    case bsSpacer:
        break;
    }
}

// ----------------------------------------------------------------- TShape

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 65, 65);
}

void TShape::Paint(TCanvas& canvas) {
    canvas.Brush = Brush;
    canvas.Pen = Pen;
    int w = Width(), h = Height();
    if (Shape == stSquare || Shape == stRoundSquare || Shape == stCircle) {
        int s = std::min(w, h);
        w = h = s;
    }
    // Centres the shape using the control's own size, since w and h may have shrunk above. A
    // circle in 65 by 40 has a side of 40 and gets 12, 0, 52, 40; both halves round down alike, so
    // the side stays 40.
    TRect r{(Width() - w) / 2, (Height() - h) / 2, (Width() + w) / 2, (Height() + h) / 2};
    if (Shape == stEllipse || Shape == stCircle)
        canvas.Ellipse(r);
    else
        canvas.Rectangle(r);
}

// --------------------------------------------------------------- TPicture

void TPicture::LoadFromFile(const UnicodeString& file) {
    // Regular files only: a FIFO or device would block or never end.
    char magic[2] = {0, 0};
    const int fd = OpenRegularFile(file.ToUtf8());
    // A file shorter than two bytes counts as unreadable, just like one that did not open.
    const bool read = fd >= 0 && ::read(fd, magic, 2) == 2;
    // Closed before anything can throw, so no path leaks the descriptor; the loaders below get the
    // file by name.
    if (fd >= 0)
        ::close(fd);
    if (!read)
        throw EFOpenError("Cannot open file \"" + file + "\"");
    if (magic[0] == 'B' && magic[1] == 'M') {
        bitmap_.LoadFromFile(file);
        return;
    }
    // The cast matters where char is signed: there the byte 0x89 reads as -119 and would never
    // equal 0x89.
    if (static_cast<unsigned char>(magic[0]) == 0x89 && magic[1] == 'P') {
        if (!LoadBitmapFromPng(bitmap_, file))
            throw EInvalidGraphic("Invalid PNG image \"" + file + "\"");
        return;
    }
    throw EInvalidGraphic("Unknown picture file format \"" + file + "\"");
}

// ----------------------------------------------------------------- TImage

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 105, 105);
}

void TImage::Paint(TCanvas& canvas) {
    const TBitmap& bmp = Picture.Bitmap();
    if (bmp.Width() == 0 || bmp.Height() == 0)
        return;
    // Stretch wins over Center, because a stretched bitmap fills the client area anyway.
    if (Stretch) {
        canvas.StretchDraw(ClientRect(), bmp);
        return;
    }
    // A bitmap larger than the control gets a negative offset and loses the same amount on both
    // sides: 125 pixels in a width of 105 start at -10.
    int x = Center ? (Width() - bmp.Width()) / 2 : 0;
    int y = Center ? (Height() - bmp.Height()) / 2 : 0;
    canvas.Draw(x, y, bmp);
}

// -------------------------------------------------------------- TSplitter

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    Cursor = crHSplit;
}

TControl* TSplitter::ResizedControl() const {
    TWinControl* parent = Parent();
    if (!parent || Align() == alNone || Align() == alClient)
        return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align())
            continue;
        // The edges must meet exactly, so the result depends on the parent having laid out its
        // controls. A gap of one pixel means no control is found.
        const bool touches = (Align() == alTop && c->Top() + c->Height() == Top()) ||
                             (Align() == alBottom && c->Top() == Top() + Height()) ||
                             (Align() == alLeft && c->Left() + c->Width() == Left()) ||
                             (Align() == alRight && c->Left() == Left() + Width());
        if (touches)
            return c;
    }
    return nullptr;
}

bool TSplitter::UserDrag(int delta) {
    TControl* control = ResizedControl();
    if (!control || !Enabled())
        return false;
    TWinControl* parent = Parent();
    const bool vertical = Align() == alTop || Align() == alBottom;
    const int size = vertical ? control->Height() : control->Width();
    // The room left by the other controls on the splitter's two sides.
    long long room = (vertical ? parent->ClientHeight() : parent->ClientWidth()) - MinSize;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible())
            continue;
        if (vertical && (c->Align() == alTop || c->Align() == alBottom))
            room -= c->Height();
        else if (!vertical && (c->Align() == alLeft || c->Align() == alRight))
            room -= c->Width();
    }
    // The loop also subtracted the resized control itself, so its size is given back. With a
    // client width of 400, MinSize 30, a left panel of 100 and a splitter of 3, room is 370 - 103
    // + 100 = 367, which leaves 30 pixels free at the largest size.
    room += size;
    // A bottom or right splitter grows its control when dragged up or left, hence the reversed
    // sign. The sum is taken in long long so that a huge delta cannot overflow before it is
    // limited.
    const long long wanted =
        static_cast<long long>(size) + (Align() == alTop || Align() == alLeft ? delta : -delta);
    // MinSize is applied last, so it wins when the room is smaller than MinSize.
    int newSize = static_cast<int>(std::max<long long>(std::min(wanted, room), MinSize));
    bool accept = true;
    if (OnCanResize && !Destroying())
        OnCanResize(this, newSize, accept);
    // The handler may have replaced newSize, and its value is not limited again; only a negative
    // one is refused.
    if (!accept || newSize < 0)
        return false;
    if (vertical)
        control->SetHeight(newSize);
    else
        control->SetWidth(newSize);
    // Laying out before OnMoved lets the handler see the splitter and its neighbours at their new
    // places.
    parent->Realign();
    Fire(OnMoved);
    return true;
}

void TSplitter::Paint(TCanvas& canvas) {
    canvas.Brush.Color = color_;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(ClientRect());
}

// ------------------------------------------------------------- TScrollBox

TScrollBox::TScrollBox(TComponent* AOwner)
    : TWinControl(AOwner), scrollBars_(std::make_unique<TControlScrollBars>(*this)) {
    SetBounds(0, 0, 185, 41);
}

// Defined here, where ScrollBars.h is included, because unique_ptr needs the complete type to
// delete the scroll bars.
TScrollBox::~TScrollBox() = default;

bool TScrollBox::AutoScroll() const {
    return scrollBars_->Enabled();
}

void TScrollBox::SetAutoScroll(bool autoScroll) {
    scrollBars_->SetEnabled(autoScroll);
}

void TScrollBox::ScrollInView(const TControl* control) {
    scrollBars_->ScrollInView(control);
}

void TScrollBox::Paint(TCanvas& canvas) {
    PaintBox(canvas, color_, true, false);
}

// -------------------------------------------------------- TTimer

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), timer_(std::make_unique<TWindowTimer>()) {
    // OnTimer is looked up at each tick, so it can be set or replaced while the timer runs.
    // Capturing this is sound because the component owns the window timer.
    timer_->OnTimer = [this](TWindowTimer*) {
        if (OnTimer && !Destroying())
            OnTimer(this);
    };
}

TTimer::~TTimer() = default;

bool TTimer::Enabled() const {
    return timer_->Enabled();
}

void TTimer::SetEnabled(bool enabled) {
    timer_->SetEnabled(enabled);
}

unsigned TTimer::Interval() const {
    return timer_->Interval();
}

void TTimer::SetInterval(unsigned ms) {
    timer_->SetInterval(ms);
}
