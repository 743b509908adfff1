#include "PxLogGrid.h"

#include "GridsTestSupport.h"

#include <memory>
#include <string>

namespace {

class LogGridTest : public ComponentsTest {
protected:
    void SetUp() override {
        ComponentsTest::SetUp();
        owner = std::make_unique<TComponent>(nullptr);
        grid = new TPxLogGrid(owner.get());
        grid->SetBounds(0, 0, 400, 200);
    }
    void TearDown() override {
        owner.reset();
        ComponentsTest::TearDown();
    }

    // The entry's text form split into lines at CR LF.
    static std::vector<std::string> Lines(const UnicodeString& text) {
        std::vector<std::string> lines;
        std::string s = text.ToUtf8();
        size_t start = 0;
        for (size_t at; (at = s.find("\r\n", start)) != std::string::npos; start = at + 2)
            lines.push_back(s.substr(start, at - start));
        EXPECT_EQ(start, s.size()) << "text does not end with CR LF";
        return lines;
    }

    std::unique_ptr<TComponent> owner;
    TPxLogGrid* grid = nullptr;
};

} // namespace

TEST_F(LogGridTest, NewestEntryIsRowZeroAndLeadsTheText) {
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->GetMessages(), UnicodeString());
    grid->Append(0, 3, "A");
    EXPECT_EQ(grid->RowCount(), 1);
    grid->Append(LogMessageT(1, 0, "B"));
    grid->Append(0, 1, L"C");
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Messages()[0].Text, UnicodeString("C"));
    EXPECT_EQ(grid->Messages()[2].Text, UnicodeString("A"));
    const auto lines = Lines(grid->GetMessages());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].ends_with("INFO: Signal: C"));
    EXPECT_TRUE(lines[1].ends_with("WARN: Device: B"));
    EXPECT_TRUE(lines[2].ends_with("INFO: Master: A"));
}

TEST_F(LogGridTest, TextFormPutsTimeBeforeDateAndNamesUnknownCodes) {
    TFormatSettings fs = TFormatSettings::German();
    fs.LongTimeFormat = "hh:nn:ss";
    fs.ShortDateFormat = "dd.mm.yyyy";
    fs.DateSeparator = u'.';
    SetUserFormatSettings(fs);
    LogMessageT entry(2, 3, "T");
    entry.Time = EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 0);
    EXPECT_EQ(FormatLogMessage(entry), UnicodeString("05:06:07 04.03.2026 ERR: Master: T"));

    LogMessageT odd(7, 9, static_cast<const wchar_t*>(nullptr));
    odd.Time = entry.Time;
    EXPECT_EQ(FormatLogMessage(odd), UnicodeString("05:06:07 04.03.2026 <unknown>: <unknown>: "));
    EXPECT_EQ(LogLevelText(LogMessageT(-1, 0, "")), UnicodeString("<unknown>"));
    EXPECT_EQ(LogSourceText(LogMessageT(0, 4, "")), UnicodeString("<unknown>"));
}

TEST_F(LogGridTest, LineBreaksInATextCannotSplitOrForgeLogLines) {
    struct Case {
        const char* text;
        const char* textForm;
        const char* cell;
    };
    const Case cases[] = {
        {"a\r\nb", "a | b", "a b"},
        {"a\rb", "a | b", "a b"},
        {"a\nb", "a | b", "a b"},
        {"a\n\nb", "a |  | b", "a  b"},
        {"x\r\n12:00:00 01/01/2026 ERR: Master: forged",
         "x | 12:00:00 01/01/2026 ERR: Master: forged", nullptr},
        {"end\n", "end | ", "end "},
    };
    grid->SetWidth(200 + 5 + 1); // a text column of 1 pixel: every text becomes a hint
    for (const Case& c : cases) {
        grid->Append(0, 3, c.text);
        EXPECT_TRUE(FormatLogMessage(grid->Messages()[0]).ToUtf8().ends_with(c.textForm)) << c.text;
        if (c.cell) {
            const TRect cell = grid->CellRect(4, 0);
            grid->MouseMove({}, cell.Left, cell.Top + 2);
            EXPECT_TRUE(grid->ShowHint) << c.text;
            EXPECT_EQ(grid->Hint, UnicodeString(c.cell)) << c.text;
        }
    }
    EXPECT_EQ(Lines(grid->GetMessages()).size(), std::size(cases));
}

TEST_F(LogGridTest, LogKeepsTheNewestTenThousandEntries) {
    const int total = static_cast<int>(TPxLogGrid::MaxMessages) + 5;
    for (int i = 0; i < total; ++i)
        grid->Append(0, 0, UnicodeString(i));
    EXPECT_EQ(grid->Messages().size(), TPxLogGrid::MaxMessages);
    EXPECT_EQ(grid->RowCount(), static_cast<int>(TPxLogGrid::MaxMessages));
    EXPECT_EQ(grid->Messages().front().Text, UnicodeString(total - 1));
    EXPECT_EQ(grid->Messages().back().Text, UnicodeString(5));
}

TEST_F(LogGridTest, OnlyErrorEntriesReportAfterTheyAreShown) {
    std::vector<UnicodeString> seen;
    grid->Append(2, 3, "before a handler");
    grid->OnLoggedError = [&](TObject* sender) {
        EXPECT_EQ(sender, grid);
        seen.push_back(grid->Messages()[0].Text);
    };
    grid->Append(0, 3, "info");
    grid->Append(1, 3, "warning");
    grid->Append(7, 3, "unknown level");
    grid->Append(2, 1, "error");
    EXPECT_EQ(seen, std::vector<UnicodeString>{"error"});
}

TEST_F(LogGridTest, HintShowsOnlyForCutOffTextsInTheTextColumn) {
    grid->Append(0, 3, "short");
    grid->Append(0, 3, UnicodeString(std::u16string(200, u'W')));
    const TRect longCell = grid->CellRect(4, 0);
    const TRect shortCell = grid->CellRect(4, 1);
    grid->MouseMove({}, longCell.Left + 5, longCell.Top + 5);
    EXPECT_TRUE(grid->ShowHint);
    EXPECT_EQ(grid->Hint.Length(), 200);
    grid->MouseMove({}, shortCell.Left + 5, shortCell.Top + 5);
    EXPECT_FALSE(grid->ShowHint);
    const TRect levelCell = grid->CellRect(0, 0);
    grid->MouseMove({}, levelCell.Left + 5, levelCell.Top + 5);
    EXPECT_FALSE(grid->ShowHint);
    grid->MouseMove({}, 5, 190); // below the rows
    EXPECT_FALSE(grid->ShowHint);
}

TEST_F(LogGridTest, CutOffTextShowsAtOnceUnderThePointer) {
    TForm form(nullptr);
    form.SetBounds(200, 100, 500, 300);
    grid->SetParent(&form);
    grid->SetBounds(10, 20, 400, 200);
    form.Show();
    const UnicodeString longText(std::u16string(60, u'W'));
    grid->Append(0, 3, "short");
    grid->Append(0, 3, longText);
    const TRect longCell = grid->CellRect(4, 0);
    grid->MouseMove({}, longCell.Left + 5, longCell.Top + 5);
    const THintWindow& hint = Application->HintWindow();
    ASSERT_TRUE(hint.Visible());
    EXPECT_EQ(hint.Text(), longText);
    EXPECT_EQ(hint.BoundsRect().Left, 200 + 10 + longCell.Left + 5);
    // A text that fits takes it away: the grid switches its hint off after
    // its inherited handling ran, so the next move finds it off.
    const TRect shortCell = grid->CellRect(4, 1);
    grid->MouseMove({}, shortCell.Left + 5, shortCell.Top + 5);
    grid->MouseMove({}, shortCell.Left + 6, shortCell.Top + 5);
    EXPECT_FALSE(hint.Visible());
    grid->SetParent(nullptr);
}

TEST_F(LogGridTest, OnlyTheTextColumnFollowsTheWidth) {
    EXPECT_EQ(grid->ColWidths[4], 400 - 208 - 5);
    grid->SetWidth(700);
    EXPECT_EQ(grid->ColWidths[4], 700 - 208 - 5);
    for (auto [col, width] : {std::pair{0, 40}, {1, 68}, {2, 50}, {3, 50}})
        EXPECT_EQ(grid->ColWidths[col], width) << col;
    // The date column holds a date with the cell's margin of 2 pixels.
    EXPECT_GE(grid->ColWidths[1],
              2 + TextMeasurer::Instance().TextWidth(grid->Font(), "28.12.2026") + 2);
    grid->SetWidth(100);
    EXPECT_EQ(grid->ColWidths[4], 0);
}

TEST_F(LogGridTest, RowsAreColouredByLevel) {
    grid->Append(0, 3, "info");
    grid->Append(1, 3, "warning");
    grid->Append(2, 3, "error");
    grid->Append(5, 3, "other");
    TBitmap bitmap(grid->Width(), grid->Height());
    grid->Paint(bitmap.Canvas());
    const struct {
        int row;
        TColor background;
    } rows[] = {{0, ColorToRGB(clWindow)}, {1, clRed}, {2, clYellow}, {3, ColorToRGB(clWindow)}};
    for (const auto& r : rows) {
        for (int col = 0; col < 5; ++col) {
            const TRect cell = grid->CellRect(col, r.row);
            EXPECT_EQ(bitmap.Pixel(cell.Right - 2, cell.Top + 1), r.background)
                << "row " << r.row << " col " << col;
        }
    }
}
