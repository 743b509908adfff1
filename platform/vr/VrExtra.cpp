#include "VrExtra.h"

#include "SysUtils.h"

#include <algorithm>
#include <string>
#include <utility>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ------------------------------------------------------------ TVrCopyFile

namespace {

class FdGuard {
public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    // Closes now; false when closing reports an error.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CopyContents(int from, int to) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        if (!WriteAll(to, buffer, static_cast<size_t>(n)))
            return false;
    }
}

} // namespace

TVrCopyFile::TVrCopyFile(TComponent* AOwner) : TComponent(AOwner) {}

bool TVrCopyFile::CopyFile(const UnicodeString& source, const UnicodeString& dest) {
    if (source.IsEmpty() || dest.IsEmpty())
        return false;
    // Without blocking, so a FIFO or a device cannot hold the open.
    FdGuard in(::open(NativePath(source).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat src {};
    if (in.get() < 0 || ::fstat(in.get(), &src) != 0 || !S_ISREG(src.st_mode))
        return false;

    // The name itself is replaced, never what a link points to: in a shared
    // folder a link can point at anyone's file. rename() does not follow it.
    const std::string target = NativePath(dest);
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode))
            return false;
        // Another user's link is theirs to keep, not ours to replace.
        if (S_ISLNK(old.st_mode) && old.st_uid != ::geteuid())
            return false;
    }

    std::string temp = target + ".XXXXXX";
    FdGuard out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.get() < 0)
        return false;
    const struct timespec times[2] = {src.st_atim, src.st_mtim};
    // The time goes on after the last write, which would move it again.
    const bool ok =
        CopyContents(in.get(), out.get()) && ::fchmod(out.get(), src.st_mode & 0777) == 0 &&
        (::fsync(out.get()) == 0 || errno == EINVAL) && ::futimens(out.get(), times) == 0;
    if (!out.Close() || !ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// --------------------------------------------------------- TVrPowerButton

TVrPowerButton::TVrPowerButton(TComponent* AOwner) : TCustomControl(AOwner) {
    TabStop = true;
    SetBounds(0, 0, 100, 30);
}

void TVrPowerButton::SetActive(bool active) {
    if (active == active_)
        return;
    active_ = active;
    Invalidate();
}

void TVrPowerButton::Click() {
    if (Enabled())
        TCustomControl::Click();
}

void TVrPowerButton::Paint(TCanvas& canvas) {
    // Face and frame only: the caption goes beside the lamp, not under it.
    const TRect r = ClientRect();
    canvas.Brush.Color = clBtnFace;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(r);
    canvas.Brush.Color = clGray;
    canvas.FrameRect(r);
    // The lamp at the left edge.
    const int lampLeft = 6;
    const int size = std::max(0, std::min(Height() - 8, 12));
    const int top = (Height() - size) / 2;
    canvas.Brush.Color = active_ ? ActiveColor : InactiveColor;
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Color = clGray;
    canvas.Ellipse(lampLeft, top, lampLeft + size, top + size);
    if (text_.IsEmpty())
        return;
    // The caption centred in the room right of the lamp; a caption too wide
    // for one line is wrapped at spaces while the lines fit the height.
    const TRect room{lampLeft + size + 4, 2, std::max(lampLeft + size + 4, r.Right - 4),
                     r.Bottom - 2};
    canvas.Font = Font();
    if (!Enabled())
        canvas.Font.Color = clGrayText;
    canvas.Brush.Style = bsClear;
    const int lineHeight = canvas.TextHeight(text_);
    std::vector<UnicodeString> lines{text_};
    if (canvas.TextWidth(text_) > room.Width()) {
        std::vector<UnicodeString> wrapped = WrapWords(canvas, text_, room.Width());
        if (static_cast<int>(wrapped.size()) * lineHeight <= room.Height())
            lines = std::move(wrapped);
    }
    int y = room.Top + (room.Height() - static_cast<int>(lines.size()) * lineHeight) / 2;
    for (const UnicodeString& line : lines) {
        const int x = room.Left + std::max(0, (room.Width() - canvas.TextWidth(line)) / 2);
        canvas.TextRect(room, x, y, line);
        y += lineHeight;
    }
}

// ------------------------------------------------------------ TVrLevelBar

TVrLevelBar::TVrLevelBar(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 150, 16);
}

int TVrLevelBar::Clamp(int value) const {
    return std::max(min_, std::min(value, std::max(min_, max_)));
}

void TVrLevelBar::SetMinValue(int value) {
    min_ = value;
    position_ = Clamp(position_);
    Invalidate();
}

void TVrLevelBar::SetMaxValue(int value) {
    max_ = value;
    position_ = Clamp(position_);
    Invalidate();
}

void TVrLevelBar::SetPosition(int position) {
    position_ = Clamp(position);
    Invalidate();
}

void TVrLevelBar::Paint(TCanvas& canvas) {
    const TRect r = ClientRect();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = clBlack;
    canvas.FillRect(r);
    const int width = r.Width();
    const long long span = static_cast<long long>(max_) - min_;
    const int lit =
        span > 0 ? static_cast<int>((static_cast<long long>(position_) - min_) * width / span) : 0;
    // Zone edges in pixels; each zone drawn lit up to the position, dark after.
    const int edge1 = std::clamp(Percent1, 0, 100) * width / 100;
    const int edge2 = std::min(width, edge1 + std::clamp(Percent2, 0, 100) * width / 100);
    const struct {
        int from, to;
        const TVrPalette& palette;
    } zones[] = {{0, edge1, Palette1}, {edge1, edge2, Palette2}, {edge2, width, Palette3}};
    for (const auto& zone : zones) {
        if (zone.to <= zone.from)
            continue;
        const int split = std::clamp(lit, zone.from, zone.to);
        canvas.Brush.Color = zone.palette.High;
        canvas.FillRect(TRect{zone.from, r.Top + 1, split, r.Bottom - 1});
        canvas.Brush.Color = zone.palette.Low;
        canvas.FillRect(TRect{split, r.Top + 1, zone.to, r.Bottom - 1});
    }
}

// ---------------------------------------------------------- TVrPowerMeter

TVrPowerMeter::TVrPowerMeter(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 150, 20);
}

void TVrPowerMeter::SetValue(double value) {
    value_ = std::isfinite(value) ? value : 0;
    Invalidate();
}

void TVrPowerMeter::SetMaxValue(double value) {
    max_ = std::isfinite(value) ? value : 0;
    Invalidate();
}

UnicodeString TVrPowerMeter::UnitsShown(double v) const {
    const std::string format = UnitsText.ToUtf8();
    if (format.find('%') == std::string::npos)
        return UnitsText;
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            out += std::to_string(std::isfinite(v) ? std::lround(v) : 0L);
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return UnicodeString(out.c_str());
}

TRect TVrPowerMeter::BarRect() const {
    int right = Width();
    // Room for the widest text the scale's values give, so that the bar
    // keeps its length as the value moves.
    if (!UnitsText.IsEmpty())
        right -= std::max(TextMeasurer::Instance().TextWidth(Font(), UnitsShown(min_)),
                          TextMeasurer::Instance().TextWidth(Font(), UnitsShown(max_))) +
                 4;
    right = std::max(0, right);
    if (ScaleValues) {
        // The bar on top, a text row of values below.
        const int row = TextMeasurer::Instance().TextHeight(Font(), "0") + 3;
        const int height =
            std::max(0, BarWidth > 0 ? std::min(BarWidth, Height() - row) : Height() - row);
        return TRect{0, 0, right, height};
    }
    const int height = BarWidth > 0 ? std::min(BarWidth, Height()) : Height();
    const int top = (Height() - height) / 2;
    return TRect{0, top, right, top + height};
}

namespace {

// The round steps 1, 2, 5, 10, 20 ... times a power of ten, from the first
// not below least.
double NextRoundStep(double least) {
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * decade >= least * (1 - 1e-12))
            return f * decade;
    return 10.0 * decade;
}

} // namespace

std::vector<TVrPowerMeter::ScaleValueT> TVrPowerMeter::ScaleValuesShown() const {
    const TRect bar = BarRect();
    const double span = max_ - min_;
    if (!ScaleValues || !(span > 0) || bar.Width() <= 0)
        return {};
    TextMeasurer& m = TextMeasurer::Instance();
    const int gap = 2 * m.TextWidth(Font(), "0");
    const int top = bar.Bottom + 3;
    const int height = m.TextHeight(Font(), "0");
    // From the step that would leave one digit and the gap per value, the
    // first round step whose values keep the gap between them.
    double step = NextRoundStep(span * (m.TextWidth(Font(), "0") + gap) / bar.Width());
    for (int tries = 0; tries < 64; ++tries, step = NextRoundStep(step * 1.5)) {
        std::vector<ScaleValueT> shown;
        bool apart = true;
        int lastRight = INT_MIN;
        for (double k = std::ceil(min_ / step - 1e-9); k * step <= max_ + step * 1e-9; k += 1.0) {
            // -0 written as 0.
            const double value = std::abs(k) < 0.5 ? 0.0 : k * step;
            const UnicodeString text = FloatToStr(value);
            const int w = m.TextWidth(Font(), text);
            // Centred under its mark, kept inside the control.
            const int left = std::clamp(XOf(value) - w / 2, 0, std::max(0, Width() - w));
            apart = apart && left >= lastRight + gap;
            lastRight = left + w;
            shown.push_back({value, text, TRect{left, top, left + w, top + height}});
        }
        if (apart)
            return shown;
    }
    return {};
}

int TVrPowerMeter::XOf(double value) const {
    const TRect bar = BarRect();
    // An empty or reversed scale shows everything at its start.
    const double span = max_ - min_;
    const double f = span > 0 ? std::clamp((value - min_) / span, 0.0, 1.0) : 0.0;
    return bar.Left + static_cast<int>(std::lround(f * bar.Width()));
}

void TVrPowerMeter::SetMinValue(double value) {
    min_ = std::isfinite(value) ? value : 0;
    Invalidate();
}

void TVrPowerMeter::SetStep(double value) {
    step_ = std::isfinite(value) && value > 0 ? value : 0;
    Invalidate();
}

TRect TVrPowerMeter::FillRect() const {
    TRect bar = BarRect();
    if (Bidirectional) {
        const int zero = XOf(0.0);
        const int x = XOf(value_);
        bar.Left = std::min(zero, x);
        bar.Right = std::max(zero, x);
        return bar;
    }
    bar.Right = XOf(value_);
    return bar;
}

std::vector<int> TVrPowerMeter::TickXs() const {
    std::vector<int> xs;
    const double span = max_ - min_;
    const TRect bar = BarRect();
    if (step_ <= 0 || span <= 0 || bar.Width() <= 0)
        return xs;
    // Steps finer than a pixel would only blacken the scale.
    if (step_ / span * bar.Width() < 1.0)
        return xs;
    const auto count = static_cast<long long>(std::floor(span / step_ + 1e-9));
    for (long long i = 0; i <= count; ++i)
        xs.push_back(XOf(min_ + static_cast<double>(i) * step_));
    return xs;
}

int TVrPowerMeter::MarkerX() const {
    return Marker1.Visible ? XOf(Marker1.Position) : -1;
}

int TVrPowerMeter::Marker2X() const {
    return Marker2.Visible ? XOf(Marker2.Position) : -1;
}

void TVrPowerMeter::Paint(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = Color();
    canvas.FillRect(ClientRect());
    const TRect bar = BarRect();
    canvas.Brush.Color = BackColor;
    canvas.FillRect(bar);
    canvas.Brush.Color = FillColor;
    canvas.FillRect(FillRect());
    const std::vector<int> ticks = TickXs();
    if (!ticks.empty()) {
        canvas.Pen.Color = TickColor;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 1;
        const int from = bar.Top + (bar.Height() * 3) / 4;
        for (int x : ticks) {
            const int px = std::min(x, std::max(bar.Left, bar.Right - 1));
            canvas.MoveTo(px, from);
            canvas.LineTo(px, bar.Bottom);
        }
    }
    for (const auto& [x, colour] :
         {std::pair{MarkerX(), Marker1.Color}, std::pair{Marker2X(), Marker2.Color}}) {
        if (x < 0)
            continue;
        canvas.Pen.Color = colour;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 1;
        // On the bar's last pixel when the marker sits at the maximum.
        const int px = std::min(x, std::max(bar.Left, bar.Right - 1));
        canvas.MoveTo(px, ScaleValues ? bar.Top : 0);
        canvas.LineTo(px, ScaleValues ? bar.Bottom : Height());
    }
    const std::vector<ScaleValueT> values = ScaleValuesShown();
    if (!values.empty()) {
        canvas.Font = Font();
        canvas.Pen.Color = Font().Color;
        canvas.Pen.Style = psSolid;
        canvas.Pen.Width = 1;
        canvas.Brush.Style = bsClear;
        for (const ScaleValueT& v : values) {
            const int px = std::min(XOf(v.value), std::max(bar.Left, bar.Right - 1));
            canvas.MoveTo(px, bar.Bottom);
            canvas.LineTo(px, bar.Bottom + 3);
            canvas.TextOut(v.bounds.Left, v.bounds.Top, v.text);
        }
        canvas.Brush.Style = bsSolid;
    }
    if (!UnitsText.IsEmpty()) {
        const UnicodeString text = UnitsShown(value_);
        canvas.Font = Font();
        canvas.Brush.Style = bsClear;
        canvas.TextOut(bar.Right + 4, (Height() - canvas.TextHeight(text)) / 2, text);
    }
}

// ------------------------------------------------------------ TVrWebLabel

TVrWebLabel::TVrWebLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 100, 16);
    Font().Color = clBlue;
    Font().Style << fsUnderline;
    HotFont = Font();
    HotFont.Color = clRed;
}

int TVrWebLabel::TextLeft() const {
    const int w = TextMeasurer::Instance().TextWidth(Font(), Caption());
    switch (Alignment) {
    case taRightJustify:
        return Width() - w;
    case taCenter:
        return (Width() - w) / 2;
    default:
        return 0;
    }
}

void TVrWebLabel::Click() {
    // Nothing is opened here: the link is the handler's business.
    if (Enabled())
        TGraphicControl::Click();
}

void TVrWebLabel::Paint(TCanvas& canvas) {
    canvas.Font = Font();
    canvas.Brush.Style = bsClear;
    canvas.TextOut(TextLeft(), 0, Caption());
}

// ------------------------------------------------------------- TVrSpinner

TVrSpinner::TVrSpinner(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 17, 28);
}

void TVrSpinner::ClickUp() {
    if (Enabled())
        Fire(OnUpClick);
}

void TVrSpinner::ClickDown() {
    if (Enabled())
        Fire(OnDownClick);
}

TRect TVrSpinner::UpRect() const {
    if (Orientation == voVertical)
        return TRect{0, 0, Width(), Height() / 2};
    return TRect{Width() / 2, 0, Width(), Height()};
}

TRect TVrSpinner::DownRect() const {
    if (Orientation == voVertical)
        return TRect{0, Height() / 2, Width(), Height()};
    return TRect{0, 0, Width() / 2, Height()};
}

void TVrSpinner::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    const TRect up = UpRect();
    if (x >= up.Left && x < up.Right && y >= up.Top && y < up.Bottom)
        ClickUp();
    else if (x >= 0 && x < Width() && y >= 0 && y < Height())
        ClickDown();
}

void TVrSpinner::Paint(TCanvas& canvas) {
    canvas.Brush.Style = bsSolid;
    canvas.Pen.Color = clGray;
    const TColor arrow = Enabled() ? ArrowColor : clGray;
    for (int upper = 0; upper < 2; ++upper) {
        const TRect r = upper ? UpRect() : DownRect();
        canvas.Brush.Color = clBtnFace;
        canvas.Rectangle(r);
        const int cx = (r.Left + r.Right) / 2;
        const int cy = (r.Top + r.Bottom) / 2;
        const int s = std::max(1, std::min(r.Width(), r.Height()) / 4);
        std::vector<TPoint> tri;
        if (Orientation == voVertical)
            tri = upper ? std::vector<TPoint>{{cx - s, cy + s / 2},
                                              {cx + s, cy + s / 2},
                                              {cx, cy - s / 2}}
                        : std::vector<TPoint>{
                              {cx - s, cy - s / 2}, {cx + s, cy - s / 2}, {cx, cy + s / 2}};
        else
            tri = upper ? std::vector<TPoint>{{cx - s / 2, cy - s},
                                              {cx - s / 2, cy + s},
                                              {cx + s / 2, cy}}
                        : std::vector<TPoint>{
                              {cx + s / 2, cy - s}, {cx + s / 2, cy + s}, {cx - s / 2, cy}};
        canvas.Brush.Color = arrow;
        canvas.Pen.Color = arrow;
        canvas.Polygon(tri);
        canvas.Pen.Color = clGray;
    }
}
