// Report variables: the printable content an instrument hands the report
// tree for one variable item while a report prints. The tree sets item,
// prints the object at the item's position and deletes it.
#pragma once

#include "Classes.h"
#include "Graphics.h"
#include "Printers.h"

#include <memory>
#include <vector>

class TReportTree;
struct ReportVariable;

class PrintableReportVariable {
public:
    // x and y are printer device pixels.
    virtual void Print(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int x, int y) = 0;
    virtual ~PrintableReportVariable() = default;
    virtual bool IsGraphic() { return false; }
    virtual bool IsSeparatePage() { return false; }

    // The variable item being printed; set by the tree, not owned.
    ReportVariable* item = nullptr;
};

// One text, word-wrapped, line by line downwards from the position in the
// canvas font. Lines that no longer fit above the page bottom are kept in
// RemainingLines; the tree prints them on a continuation page.
class StringReportVariable : public PrintableReportVariable {
public:
    explicit StringReportVariable(const UnicodeString& text) : text(text) {}
    void Print(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int x, int y) override;

    // What the last Print could not place.
    const std::vector<UnicodeString>& RemainingLines() const { return remaining; }
    // Prints the remaining lines at x from the top of new pages, as many
    // pages as they need.
    void PrintRemaining(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int x);

    UnicodeString text;

private:
    std::vector<UnicodeString> remaining;
};

// Blocks of lines on pages of their own: a block that fits on one page is
// never split, a longer one breaks line by line.
class StringListReportVariable : public PrintableReportVariable {
public:
    StringListReportVariable() = default;
    // Takes the list over (a null list is ignored).
    explicit StringListReportVariable(TStringList* block) { add(block); }
    void add(TStringList* block);

    void Print(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int x, int y) override;
    bool IsSeparatePage() override { return true; }

    std::vector<std::unique_ptr<TStringList>> blocks;
};

// A bitmap at its screen size scaled to the printer, times the item's zoom,
// each side capped by the item's maximum size.
class BMPReportVariable : public PrintableReportVariable {
public:
    // Takes the bitmap over.
    explicit BMPReportVariable(TBitmap* bitmap) : bitmap(bitmap) {}
    void Print(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int x, int y) override;
    bool IsGraphic() override { return true; }

    std::unique_ptr<TBitmap> bitmap;

protected:
    // Where the bitmap prints at (x, y), in printer pixels; false when it
    // cannot print (no bitmap, no item, no screen resolution).
    bool PrintBounds(const TReportTree* tree, int x, int y, TRect& bounds) const;
};

// A chart's picture: the bitmap is its screen form, and the drawing of the
// same chart, kept as vectors, prints in the bitmap's place (same size and
// position), as lines and text at the printer's resolution. Without a
// drawing the bitmap prints.
class ChartReportVariable : public BMPReportVariable {
public:
    // Takes both over.
    ChartReportVariable(TBitmap* bitmap, std::unique_ptr<TVectorPicture> drawing)
        : BMPReportVariable(bitmap), drawing(std::move(drawing)) {}
    void Print(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int x, int y) override;

    std::unique_ptr<TVectorPicture> drawing;
};

// A table of right-aligned columns; line i of every column is row i.
// widths[k] (k from 1) is the distance in mm from the right edge of column
// k-1 to that of column k.
class TabbedListReportVariable : public PrintableReportVariable {
public:
    // Takes the column lists over.
    TabbedListReportVariable(std::vector<TStringList*> columns, std::vector<int> widths);
    void Print(TReportTree* tree, TPrinter* printer, TCanvas* canvas, int x, int y) override;

    std::vector<std::unique_ptr<TStringList>> columns;
    std::vector<int> widths;
};

// The word wrap of the text variables: double quotes removed, lines broken
// after a blank, "-", ".", ":" or "\" once longer than 100 characters (a run
// without any of them stays whole), then split at line breaks.
std::vector<UnicodeString> WrapReportText(const UnicodeString& text);
// Pixels truncated toward zero, kept within a range that cannot overflow
// (NaN gives 0).
int ReportTruncPixels(double pixels);
// A length in mm as device pixels at the resolution, truncated toward zero
// (kept within a range that cannot overflow).
int ReportMmToPixels(double resolution, double mm);
