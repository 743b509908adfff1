// Extra controls: panels, bevels, shapes, images, splitters, scroll boxes,
// and the timer component.
#pragma once

#include "Controls.h"

#include <memory>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A container with bevels and a centred caption. Aligned children keep
// inside the border and the bevels.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TPanel"; }

    TBevelCut BevelOuter = bvRaised;
    TBevelCut BevelInner = bvNone;
    int BevelWidth = 1;
    int BorderWidth = 0;
    bool ParentBackground = true;

    void Paint(TCanvas& canvas) override;

protected:
    TRect AlignRect() const override;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TBevel"; }
    TBevelShape Shape = bsBox;
    TBevelStyle Style = bsLowered;
    void Paint(TCanvas& canvas) override;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TShape"; }
    TShapeType Shape = stRectangle;
    TBrush Brush;
    TPen Pen;
    void Paint(TCanvas& canvas) override;
};

// A picture: a bitmap, loaded from a BMP or PNG file (told apart by their
// first bytes).
class TPicture {
public:
    TBitmap& Bitmap() { return bitmap_; }
    const TBitmap& Bitmap() const { return bitmap_; }
    int Width() const { return bitmap_.Width(); }
    int Height() const { return bitmap_.Height(); }
    void Assign(const TBitmap& bitmap) { bitmap_.Assign(bitmap); }
    // Throws EFOpenError when unreadable, EInvalidGraphic for other content.
    void LoadFromFile(const UnicodeString& file);

private:
    TBitmap bitmap_;
};

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TImage"; }
    TPicture Picture;
    bool Stretch = false;
    bool Center = false;
    bool Proportional = false;
    bool Transparent = false;
    void Paint(TCanvas& canvas) override;
};

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// Asked before a splitter resizes its control: NewSize is the control's
// new height (top or bottom splitter) or width; the handler may change it or
// refuse.
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar that resizes the control aligned on the same side just before it.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TSplitter"; }
    int MinSize = 30;
    TResizeStyle ResizeStyle = rsPattern;
    TNotifyEvent OnMoved;
    TCanResizeEvent OnCanResize;
    void Paint(TCanvas& canvas) override;

    // The control the splitter resizes: the shown one with the same
    // alignment whose edge touches the splitter; nullptr when none.
    TControl* ResizedControl() const;
    // A user drags the splitter by delta pixels (down or right positive).
    // The new size is kept between MinSize and the room the parent leaves
    // (less MinSize), then OnCanResize is asked; when accepted, the control
    // takes the size and OnMoved runs. Returns whether it was resized.
    bool UserDrag(int delta);
};

// Shows scroll bars while its controls reach beyond it (ScrollBars.h).
class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* AOwner);
    ~TScrollBox() override;
    UnicodeString ClassName() const override { return "TScrollBox"; }
    void Paint(TCanvas& canvas) override;

    bool AutoScroll() const;
    void SetAutoScroll(bool autoScroll);
    // Scrolls the least distance that brings the control into view.
    void ScrollInView(const TControl* control);
    TControlScrollBars* ChildScrollBars() const override { return scrollBars_.get(); }

private:
    std::unique_ptr<TControlScrollBars> scrollBars_;
};

// The timer component: a window timer owned like any component. OnTimer
// gets the component as sender. Setting Interval or Enabled restarts the
// period; it ticks only from the message loop.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    UnicodeString ClassName() const override { return "TTimer"; }

    bool Enabled() const;
    void SetEnabled(bool enabled);
    unsigned Interval() const;
    void SetInterval(unsigned ms);

    TNotifyEvent OnTimer;

private:
    std::unique_ptr<TWindowTimer> timer_;
};
