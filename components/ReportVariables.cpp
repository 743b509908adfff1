#include "ReportVariables.h"

#include "ReportTree.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int kWrapColumn = 100;

bool IsBreakChar(char16_t c) {
    return c == u' ' || c == u'-' || c == u'.' || c == u':' || c == u'\\';
}

UnicodeString WithoutQuotes(const UnicodeString& text) {
    std::u16string s = text.u16();
    s.erase(std::remove(s.begin(), s.end(), u'"'), s.end());
    return UnicodeString(std::move(s));
}

// Draws lines from y downwards while a line leaves room for one more below
// it; returns how many were drawn.
size_t PrintFitting(TReportTree* tree, TCanvas* canvas, int x, int y,
                    const std::vector<UnicodeString>& lines, size_t first) {
    size_t i = first;
    long long cur = y;
    for (; i < lines.size(); ++i) {
        const int h = canvas->TextHeight(lines[i]);
        if (2LL * h + cur >= tree->PhysicalHeight)
            break;
        canvas->TextOut(x, static_cast<int>(cur), lines[i]);
        cur += h;
    }
    return i - first;
}

// The canvas font in the canvas's own resolution, so that its Height is
// that of the printed characters.
void UseFont(TCanvas* canvas, const TFont& font) {
    canvas->Font.Assign(font);
    canvas->Font.PixelsPerInch = canvas->PixelsPerInch();
}

// Space a picture leaves above the item it would otherwise run into, in mm.
constexpr double kPictureGapMm = 2.0;

// The top, in printer pixels, of the highest other item of the report being
// printed that starts below y and within [x, x + w): the template's fixed
// items under a picture (a footer, a logo). INT_MAX when there is none.
int TopOfItemBelow(const TReportTree& tree, const ReportVariable& self, int x, int y, int w) {
    int top = INT_MAX;
    const auto consider = [&](double xMm, double yMm) {
        const int ix = ReportMmToPixels(tree.PrinterDpiXF, xMm);
        const int iy = ReportMmToPixels(tree.PrinterDpiYF, yMm);
        if (iy > y && ix >= x && ix < x + w)
            top = std::min(top, iy);
    };
    const ReportNodeInfo* report = tree.PrintingReport;
    if (!report)
        return top;
    for (const ReportText& t : report->texts)
        consider(t.xPos, t.yPos);
    for (const ReportPicture& p : report->pictures)
        consider(p.xPos, p.yPos);
    for (const ReportVariable& v : report->variables)
        if (&v != &self)
            consider(v.xPos, v.yPos);
    return top;
}

} // namespace

int ReportTruncPixels(double pixels) {
    if (!(pixels == pixels))
        return 0;
    // Far beyond any page; keeps bad template values from overflowing.
    return static_cast<int>(std::clamp(pixels, -1.0e7, 1.0e7));
}

int ReportMmToPixels(double resolution, double mm) {
    return ReportTruncPixels(resolution * mm * (1.0 / 25.4));
}

std::vector<UnicodeString> WrapReportText(const UnicodeString& text) {
    const std::u16string in = WithoutQuotes(text).u16();
    std::u16string out;
    out.reserve(in.size() + in.size() / kWrapColumn + 1);
    size_t lineStart = 0;
    size_t breakAt = std::u16string::npos; // where a break may be inserted
    for (char16_t c : in) {
        out += c;
        if (c == u'\r' || c == u'\n') {
            lineStart = out.size();
            breakAt = std::u16string::npos;
            continue;
        }
        if (IsBreakChar(c))
            breakAt = out.size();
        if (out.size() - lineStart > static_cast<size_t>(kWrapColumn) &&
            breakAt != std::u16string::npos && breakAt > lineStart) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(breakAt), u'\n');
            lineStart = breakAt + 1;
            breakAt = std::u16string::npos;
        }
    }
    TStringList lines;
    lines.SetText(UnicodeString(std::move(out)));
    return std::vector<UnicodeString>(lines.begin(), lines.end());
}

// ------------------------------------------------------------------ string

void StringReportVariable::Print(TReportTree* tree, TPrinter*, TCanvas* canvas, int x, int y) {
    remaining.clear();
    if (!tree || !canvas)
        return;
    text = WithoutQuotes(text);
    std::vector<UnicodeString> lines = WrapReportText(text);
    const size_t printed = PrintFitting(tree, canvas, x, y, lines, 0);
    remaining.assign(lines.begin() + static_cast<std::ptrdiff_t>(printed), lines.end());
}

void StringReportVariable::PrintRemaining(TReportTree* tree, TPrinter* printer, TCanvas* canvas,
                                          int x) {
    if (!tree || !printer || !canvas)
        return;
    size_t next = 0;
    while (next < remaining.size()) {
        printer->NewPage();
        size_t printed = PrintFitting(tree, canvas, x, 0, remaining, next);
        if (printed == 0) {
            // Not even one line fits an empty page: print it anyway, so
            // that the loop ends and nothing is lost.
            canvas->TextOut(x, 0, remaining[next]);
            printed = 1;
        }
        next += printed;
    }
    remaining.clear();
}

// ------------------------------------------------------------- string list

void StringListReportVariable::add(TStringList* block) {
    if (block)
        blocks.emplace_back(block);
}

void StringListReportVariable::Print(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int,
                                     int) {
    if (!tree || !printer || !canvas)
        return;
    printer->NewPage();
    if (item && item->font)
        UseFont(canvas, *item->font);
    const int x0 = item ? ReportMmToPixels(tree->PrinterDpiXF, item->xPos) : 0;
    const int y0 = item ? ReportMmToPixels(tree->PrinterDpiYF, item->yPos) : 0;
    long long y = y0;
    bool first = true;
    for (auto& block : blocks) {
        // Each long line becomes several consecutive lines of the block; an
        // empty line stays as a blank line.
        std::vector<UnicodeString> lines;
        for (const UnicodeString& line : *block) {
            std::vector<UnicodeString> wrapped = WrapReportText(line);
            if (wrapped.empty())
                lines.emplace_back();
            lines.insert(lines.end(), wrapped.begin(), wrapped.end());
        }
        block->SetSorted(false);
        block->Clear();
        for (const UnicodeString& line : lines)
            block->Add(line);
        if (!first) {
            long long total = 0;
            for (const UnicodeString& line : *block)
                total += canvas->TextHeight(line);
            if (y + total >= tree->PhysicalHeight) {
                printer->NewPage();
                y = y0;
            }
        }
        first = false;
        for (const UnicodeString& line : *block) {
            const int h = canvas->TextHeight(line);
            if (y + h >= tree->PhysicalHeight) {
                printer->NewPage();
                y = y0;
            }
            canvas->TextOut(x0, static_cast<int>(y), line);
            y += h;
        }
        y += std::abs(canvas->Font.Height());
    }
}

// ------------------------------------------------------------------ bitmap

bool BMPReportVariable::PrintBounds(const TReportTree* tree, int x, int y, TRect& bounds) const {
    if (!tree || !bitmap || !item || tree->ScreenDpiX <= 0 || tree->ScreenDpiY <= 0)
        return false;
    const double natW = bitmap->Width() * tree->PrinterDpiXF / tree->ScreenDpiX * item->zoom * 0.01;
    const double natH =
        bitmap->Height() * tree->PrinterDpiYF / tree->ScreenDpiY * item->zoom * 0.01;
    int w = std::min(ReportTruncPixels(natW), ReportMmToPixels(tree->PrinterDpiXF, item->maxW));
    int h = std::min(ReportTruncPixels(natH), ReportMmToPixels(tree->PrinterDpiYF, item->maxH));
    // A picture taller than the room above the next item below it (the
    // footer under a tall chart) shrinks to end above that item, both sides
    // alike so that it keeps its shape.
    const int below = TopOfItemBelow(*tree, *item, x, y, w);
    if (below != INT_MAX && h > 0) {
        const int room = below - ReportMmToPixels(tree->PrinterDpiYF, kPictureGapMm) - y;
        if (room > 0 && h > room) {
            w = ReportTruncPixels(static_cast<double>(w) * room / h);
            h = room;
        }
    }
    bounds = Bounds(x, y, w, h);
    return true;
}

void BMPReportVariable::Print(TReportTree* tree, TPrinter*, TCanvas* canvas, int x, int y) {
    TRect r;
    if (!canvas || !PrintBounds(tree, x, y, r))
        return;
    try {
        bitmap->Canvas().Lock();
        tree->StretchBltBitmap(canvas, r.Left, r.Top, r.Width(), r.Height(), bitmap.get());
        bitmap->Canvas().Unlock();
    } catch (const std::exception&) {
        // The picture is left out; the report goes on.
    }
}

void ChartReportVariable::Print(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int x,
                                int y) {
    if (!drawing) {
        BMPReportVariable::Print(tree, printer, canvas, x, y);
        return;
    }
    TRect r;
    if (canvas && PrintBounds(tree, x, y, r))
        canvas->StretchDraw(r, *drawing);
}

// ------------------------------------------------------------------ tabbed

TabbedListReportVariable::TabbedListReportVariable(std::vector<TStringList*> columnLists,
                                                   std::vector<int> columnWidths)
    : widths(std::move(columnWidths)) {
    for (TStringList* column : columnLists)
        columns.emplace_back(column);
}

void TabbedListReportVariable::Print(TReportTree* tree, TPrinter*, TCanvas* canvas, int x, int y) {
    if (!tree || !canvas || columns.empty() || !columns[0])
        return;
    int maxW = 0, maxH = 0;
    for (const UnicodeString& line : *columns[0]) {
        const TSize size = canvas->TextExtent(line);
        maxW = std::max(maxW, size.cx);
        maxH = std::max(maxH, size.cy);
    }
    const long long pitch = static_cast<long long>(maxH * 1.25);
    long long right = static_cast<long long>(x) + maxW;
    for (size_t k = 0; k < columns.size(); ++k) {
        if (columns[k]) {
            long long rowY = y;
            for (const UnicodeString& line : *columns[k]) {
                const long long left = right - canvas->TextWidth(line);
                if (std::llabs(left) < 10000000 && std::llabs(rowY) < 10000000)
                    canvas->TextOut(static_cast<int>(left), static_cast<int>(rowY), line);
                rowY += pitch;
            }
        }
        if (k + 1 < columns.size() && k + 1 < widths.size())
            right += ReportMmToPixels(tree->PrinterDpiXF, widths[k + 1]);
    }
}
