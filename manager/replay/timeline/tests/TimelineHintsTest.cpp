// Hints of the timeline window: each export menu item's text while the
// pointer rests on it, and a note cut off by its column at once under the
// pointer in the comment grid.
#include "TimelineRig.h"

#include "Menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using timelinetest::KitOptionsT;
using timelinetest::TimelineRigT;

class TimelineHintsTest : public TimelineRigT {
protected:
    const THintWindow& Hint() const { return Application->HintWindow(); }
};

TEST_F(TimelineHintsTest, ExportItemsShowTheirHintsOverTheWindow) {
    window->Show();
    struct Case {
        TMenuItem* item;
        const char* hint;
    };
    const Case cases[] = {
        {window->MenuItem_ExportHVK, "Exportiert die Daten aus dem dargestellten Zeitabschnitt "
                                     "der Grafik in eine HVK-Datei."},
        {window->MenuItem_ExportText, "Exportiert die Daten aus dem dargestellten Zeitabschnitt "
                                      "der Grafik in eine Textdatei."},
        {window->MenuItem_ExportDigText, "Exportiert die Drehzahldaten aus dem dargestellten "
                                         "Zeitabschnitt der Grafik in eine Textdatei."},
        {window->MenuItem_ExportBinary, "Exportiert die Daten aus dem dargestellten "
                                        "Zeitabschnitt der Grafik in eine Binärdatei."},
    };
    // Raised by 20 before each hover, so the items are hovered at y = 150, 170, 190 and 210. The
    // check of the top edge against y therefore fails if a hint stays where an earlier item put
    // it.
    int y = 130;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(c.item->Hint.ToUtf8(), c.hint);
        window->BitBtn_Export->Click();
        y += 20;
        c.item->UserHover(TPoint{40, y});
        // Nothing may show before the pause has run. From the second round on, this also proves
        // that the previous item's hint, still up at the end of its round, is gone.
        EXPECT_FALSE(Hint().Visible());
        // The rig's clock is moved by hand, 10 ms past the pause; the hint appears once the
        // messages are processed.
        clock->AdvanceMs(Application->HintPause + 10);
        ::ProcessMessages();
        ASSERT_TRUE(Hint().Visible());
        EXPECT_EQ(Hint().Text(), c.item->Hint);
        // In the window's picture, framed, just below the pointer (the window
        // sits at the screen's origin).
        const TRect r = Hint().BoundsRect();
        EXPECT_EQ(r.Left, 40);
        EXPECT_GT(r.Top, y);
        TBitmap picture;
        window->PaintTo(picture);
        EXPECT_EQ(picture.Pixel(r.Left, r.Top), ColorToRGB(clBlack));
        // Right and Bottom lie just outside the rectangle, so the last framed pixel is one less in
        // each direction.
        EXPECT_EQ(picture.Pixel(r.Right - 1, r.Bottom - 1), ColorToRGB(clBlack));
        // One pixel in from the corner the background already shows, so the frame is one pixel
        // thick there.
        EXPECT_EQ(picture.Pixel(r.Left + 1, r.Top + 1), ColorToRGB(clInfoBk));
    }
    // Choosing an item takes its hint away.
    window->MenuItem_ExportHVK->UserHover(TPoint{40, 100});
    window->MenuItem_ExportHVK->Click();
    EXPECT_FALSE(Hint().Visible());
}

TEST_F(TimelineHintsTest, CutOffNoteShowsAtOnceUnderThePointer) {
    KitOptionsT o;
    o.cycles = 32;
    o.comments = {{2, "alt", 0}};
    window->OpenFile(UnicodeString(Record(o, "hints")));
    window->Show();
    window->PageControl1->SetActivePage(window->TabSheet_Msgs);
    TStringGrid& grid = *window->StringGrid_Comments;
    const std::string longText(80, 'W');
    auto note = std::make_unique<CommentData1T>(0.5);
    note->SetText(longText.c_str());
    // The grid takes over the note here and `note` is empty afterwards; the rows are therefore
    // found by their text.
    window->InsertComment(std::move(note));
    // -1 means not found. The search starts below row 0, so the checks for > 0 catch a missing
    // note.
    int longRow = -1, shortRow = -1;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cells[3][r].ToUtf8() == longText)
            longRow = r;
        if (grid.Cells[3][r].ToUtf8() == "alt")
            shortRow = r;
    }
    ASSERT_GT(longRow, 0);
    ASSERT_GT(shortRow, 0);
    // Precondition of the test: if column 3 were wide enough for the 80 letters, no hint would be
    // due.
    ASSERT_GT(grid.Canvas().TextWidth(UnicodeString(longText.c_str())), grid.ColWidths[3]);

    const TRect cell = grid.CellRect(3, longRow);
    grid.MouseMove(TShiftState{}, cell.Left + 5, cell.Top + 5);
    // The clock has not moved since the mouse did, so this hint does not wait for HintPause.
    ASSERT_TRUE(Hint().Visible());
    EXPECT_EQ(Hint().Text().ToUtf8(), longText);
    EXPECT_EQ(Hint().BoundsRect().Left, grid.ClientToScreen(TPoint{cell.Left + 5, 0}).X);

    // A note that fits shows none.
    const TRect fits = grid.CellRect(3, shortRow);
    grid.MouseMove(TShiftState{}, fits.Left + 5, fits.Top + 5);
    EXPECT_FALSE(Hint().Visible());
    // Let the usual pause pass too, so that a delayed hint would also be noticed.
    clock->AdvanceMs(Application->HintPause + 10);
    ::ProcessMessages();
    EXPECT_FALSE(Hint().Visible());
}

} // namespace
