// What edits and memos do with their text as a person's keys ask it (the
// desktop calls these for the keys), headless: typing and deleting in a
// memo with its line breaks whole, the clipboard methods, wrapping, and the
// scrolling that keeps the caret in view, drawn from the scroll position.
#include "Clipboard.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "UiCoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using EditMemoTest = UiCoreTest;

int WidthOf(const TControl& c, const UnicodeString& text) {
    return TextMeasurer::Instance().TextWidth(c.Font(), text);
}

// Pixels of a control drawn alone.
void Draw(TControl& c, TBitmap& picture) {
    picture.SetSize(c.Width(), c.Height());
    c.Paint(picture.Canvas());
}

TEST_F(EditMemoTest, MemoTypingAndDeletingKeepLineBreaksWhole) {
    struct Case {
        const char* what;
        const char* text;
        int selStart, selLength;
        bool wantReturns;
        int maxLength;
        const char16_t* typed;
        const char* result;
        int caret;
        int lines;
    };
    const Case cases[] = {
        {"Enter makes a line", "ab", 2, 0, true, 0, u"\rc", "ab\r\nc", 5, 2},
        {"Enter without WantReturns", "ab", 2, 0, false, 0, u"\r", "ab", 2, 1},
        {"Ctrl+Enter still makes one", "ab", 2, 0, false, 0, u"\n", "ab\r\n", 4, 2},
        {"backspace takes the break", "ab\r\ncd", 4, 0, true, 0, u"\b", "abcd", 2, 1},
        {"backspace at the start", "ab", 0, 0, true, 0, u"\b", "ab", 0, 1},
        {"a caret inside the break goes before it", "ab\r\ncd", 3, 0, true, 0, u"x", "abx\r\ncd", 3,
         2},
        {"a selection over a break", "ab\r\ncd", 1, 4, true, 0, u"X", "aXd", 2, 1},
        {"a selection ending inside the break takes it", "ab\r\ncd", 1, 2, true, 0, u"-", "a-cd", 2,
         1},
        {"MaxLength counts a break as two", "abc", 3, 0, true, 5, u"\rd", "abc\r\n", 5, 2},
        {"no room for a break", "abc", 3, 0, true, 4, u"\r", "abc", 3, 1},
        {"a tab is typed, other controls are not", "", 0, 0, true, 0, u"a\tb\x1b", "a\tb", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMemo memo(nullptr);
        memo.SetText(c.text);
        memo.WantReturns = c.wantReturns;
        memo.MaxLength = c.maxLength;
        memo.SetSelStart(c.selStart);
        memo.SetSelLength(c.selLength);
        memo.TypeText(c.typed);
        EXPECT_EQ(memo.Text(), UnicodeString(c.result));
        EXPECT_EQ(memo.SelStart(), c.caret);
        EXPECT_EQ(memo.SelLength(), 0);
        EXPECT_EQ(memo.Lines.Count(), c.lines);
    }
}

TEST_F(EditMemoTest, MemoTypingGoesThroughKeyPressAndReportsEachChange) {
    TMemo memo(nullptr);
    int changes = 0;
    std::u16string pressed;
    memo.OnChange = [&](TObject*) { ++changes; };
    memo.OnKeyPress = [&](TObject*, char16_t& key) {
        pressed += key;
        if (key == u'x')
            key = 0;
    };
    memo.WantReturns = false;
    memo.TypeText(u"axb\r");
    EXPECT_EQ(memo.Text(), UnicodeString("ab"));
    // Enter reaches the handlers even where it makes no new line.
    EXPECT_EQ(pressed, u"axb\r");
    EXPECT_EQ(changes, 2);
    memo.ReadOnly = true;
    memo.TypeText(u"c\b");
    EXPECT_EQ(memo.Text(), UnicodeString("ab"));
    EXPECT_EQ(changes, 2);
    // Text from code shows the start again.
    memo.ReadOnly = false;
    memo.SetSelStart(2);
    memo.SetText("neu");
    EXPECT_EQ(memo.SelStart(), 0);
}

TEST_F(EditMemoTest, ClipboardMethodsDoWhatTheEditsKeysDo) {
    struct Case {
        const char* what;
        // 'e' an edit, 'p' a password edit, 'm' a memo; 'r' read-only.
        const char* kind;
        const char* text;
        int selStart, selLength;
        int maxLength;
        // 'c' copy, 'x' cut, 'v' paste, 'd' delete the selection.
        char op;
        const char* clipboardBefore;
        const char* result;
        const char* clipboardAfter;
    };
    const Case cases[] = {
        {"copy", "e", "Messwert 12", 9, 2, 0, 'c', "alt", "Messwert 12", "12"},
        {"a password is not copied", "p", "geheim", 0, 6, 0, 'c', "alt", "geheim", "alt"},
        {"nor cut", "p", "geheim", 0, 6, 0, 'x', "alt", "geheim", "alt"},
        {"cut", "e", "Messwert 12", 8, 3, 0, 'x', "alt", "Messwert", " 12"},
        {"a read-only edit copies on cut", "er", "Messwert 12", 8, 3, 0, 'x', "alt", "Messwert 12",
         " 12"},
        {"paste up to the line break", "e", "ab", 1, 0, 0, 'v', "12\r\n34", "a12b", "12\r\n34"},
        {"paste what MaxLength leaves room for", "e", "ab", 2, 0, 4, 'v', "123", "ab12", "123"},
        {"no paste into a read-only edit", "er", "ab", 2, 0, 0, 'v', "12", "ab", "12"},
        {"delete", "e", "abc", 1, 1, 0, 'd', "", "ac", ""},
        {"a memo copies its line breaks", "m", "ab\r\ncd", 1, 4, 0, 'c', "", "ab\r\ncd", "b\r\nc"},
        {"a memo pastes every kind of line break as CR LF", "m", "", 0, 0, 0, 'v', "1\n2\r3\r\n4",
         "1\r\n2\r\n3\r\n4", "1\n2\r3\r\n4"},
        {"a memo pastes a line break whole or not at all", "m", "", 0, 0, 2, 'v', "1\r\n2", "1",
         "1\r\n2"},
        {"a memo cuts over a line break", "m", "ab\r\ncd", 1, 4, 0, 'x', "", "ad", "b\r\nc"},
        {"no paste into a read-only memo", "mr", "ab", 0, 0, 0, 'v', "x", "ab", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clipboard()->Reset();
        if (*c.clipboardBefore)
            Clipboard()->SetAsText(c.clipboardBefore);
        const std::string kind = c.kind;
        const bool readOnly = kind.find('r') != std::string::npos;
        if (kind[0] == 'm') {
            TMemo memo(nullptr);
            memo.SetText(c.text);
            memo.MaxLength = c.maxLength;
            memo.SetSelStart(c.selStart);
            memo.SetSelLength(c.selLength);
            memo.ReadOnly = readOnly;
            switch (c.op) {
            case 'c':
                memo.CopyToClipboard();
                break;
            case 'x':
                memo.CutToClipboard();
                break;
            case 'v':
                memo.PasteFromClipboard();
                break;
            default:
                memo.ClearSelection();
                break;
            }
            EXPECT_EQ(memo.Text(), UnicodeString(c.result));
        } else {
            TEdit edit(nullptr);
            edit.SetText(c.text);
            edit.MaxLength = c.maxLength;
            edit.PasswordChar = kind[0] == 'p' ? u'*' : 0;
            edit.SetSelStart(c.selStart);
            edit.SetSelLength(c.selLength);
            edit.ReadOnly = readOnly;
            switch (c.op) {
            case 'c':
                edit.CopyToClipboard();
                break;
            case 'x':
                edit.CutToClipboard();
                break;
            case 'v':
                edit.PasteFromClipboard();
                break;
            default:
                edit.ClearSelection();
                break;
            }
            EXPECT_EQ(edit.Text(), UnicodeString(c.result));
            EXPECT_EQ(edit.Modified, UnicodeString(c.result) != UnicodeString(c.text));
        }
        EXPECT_EQ(Clipboard()->AsText(), UnicodeString(c.clipboardAfter));
    }
    // Another program holding the clipboard: copying and cutting leave
    // everything as it was, without an error.
    Clipboard()->Reset();
    Clipboard()->SetAsText("alt");
    TEdit edit(nullptr);
    edit.SetText("abc");
    edit.SelectAll();
    Clipboard()->SetBusy(2);
    EXPECT_NO_THROW(edit.CopyToClipboard());
    EXPECT_NO_THROW(edit.CutToClipboard());
    EXPECT_EQ(edit.Text(), UnicodeString("abc"));
    EXPECT_EQ(Clipboard()->AsText(), UnicodeString("alt"));
}

// Wrapping, checked against what it must be rather than how it is done:
// the rows give the line back, each but a line's last ends after a blank
// (or is a word too wide for the memo, broken where the row is full), holds
// no more than fits, and the next word would not have fitted.
TEST_F(EditMemoTest, MemoRowsWrapGreedilyAfterBlanks) {
    TMemo memo(nullptr);
    memo.SetBounds(0, 0, 150, 200);
    memo.Lines.Add("Der Sensor am Lager 3 zeigt seit dem Morgen erhöhte Schwingstärke.");
    memo.Lines.Add("");
    memo.Lines.Add("Schwingungsmessungsaufzeichnungsprotokoll und mehr");
    memo.Lines.Add("kurz");
    memo.Lines.Add("zwei   Blanks        viele");
    memo.Changed();
    const int room = memo.Width() - 6;
    auto width = [&](const std::u16string& s) { return WidthOf(memo, UnicodeString(s)); };
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    auto trimmed = [&](std::u16string s) {
        while (!s.empty() && blank(s.back()))
            s.pop_back();
        return s;
    };
    const std::vector<TMemo::TRow> rows = memo.Rows();
    std::vector<std::u16string> joined(static_cast<std::size_t>(memo.Lines.Count()));
    int wrapped = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TMemo::TRow& row = rows[r];
        const std::u16string& line = memo.Lines[row.line].u16();
        ASSERT_EQ(static_cast<std::size_t>(row.from), joined[row.line].size());
        const std::u16string text = line.substr(row.from, row.length);
        joined[row.line] += text;
        const bool lastOfLine = r + 1 == rows.size() || rows[r + 1].line != row.line;
        if (lastOfLine)
            continue;
        ++wrapped;
        SCOPED_TRACE(UnicodeString(text).ToUtf8());
        const std::u16string rest = line.substr(row.from + row.length);
        if (blank(text.back())) {
            EXPECT_LE(width(trimmed(text)), room);
            // The next word (and the blanks before it) would not have fitted.
            const std::size_t next = rest.find_first_of(u" \t");
            EXPECT_GT(
                width(trimmed(text) + text.substr(trimmed(text).size()) + rest.substr(0, next)),
                room);
        } else {
            // A word wider than the memo: as much of it as fits.
            EXPECT_EQ(text.find_first_of(u" \t"), std::u16string::npos);
            EXPECT_LE(width(text), room);
            EXPECT_GT(width(text + rest.substr(0, 1)), room);
        }
    }
    EXPECT_GE(wrapped, 4);
    for (int i = 0; i < memo.Lines.Count(); ++i)
        EXPECT_EQ(joined[static_cast<std::size_t>(i)], memo.Lines[i].u16());
    // Rows count characters of Text, a line break as two.
    for (const TMemo::TRow& row : rows)
        EXPECT_EQ(memo.Text().SubString(row.start + 1, row.length),
                  memo.Lines[row.line].SubString(row.from + 1, row.length));

    // Without wrapping (or with a horizontal scroll bar) each line is a row.
    for (TScrollStyle bars : {ssHorizontal, ssBoth}) {
        memo.ScrollBars = bars;
        EXPECT_EQ(memo.Rows().size(), static_cast<std::size_t>(memo.Lines.Count()));
    }
    memo.ScrollBars = ssVertical;
    memo.WordWrap = false;
    EXPECT_EQ(memo.Rows().size(), static_cast<std::size_t>(memo.Lines.Count()));
}

// The caret's row is brought into view by as little scrolling as it takes,
// and a scrolled memo shows what a memo holding only the rows from its top
// row shows.
TEST_F(EditMemoTest, MemoScrollsToTheCaretAndDrawsFromItsTopRow) {
    TMemo memo(nullptr);
    const int h = memo.RowHeight();
    memo.SetBounds(0, 0, 200, 4 + 3 * h);
    ASSERT_EQ(memo.VisibleRows(), 3);
    for (int i = 0; i < 8; ++i)
        memo.Lines.Add(UnicodeString("Zeile ") + UnicodeString(i));
    memo.Changed();
    auto lineStart = [&](int line) { return memo.Rows()[static_cast<std::size_t>(line)].start; };
    struct Step {
        int line;
        int top;
    };
    // Down to line 6: it becomes the last row shown; up to line 5, which is
    // shown already; up to line 1, which becomes the first.
    for (const Step& s : {Step{6, 4}, Step{5, 4}, Step{1, 1}, Step{7, 5}, Step{0, 0}}) {
        memo.ScrollToPlace(lineStart(s.line) + 2);
        EXPECT_EQ(memo.TopRow(), s.top) << "line " << s.line;
    }
    memo.ScrollToPlace(lineStart(7));
    ASSERT_EQ(memo.TopRow(), 5);
    TMemo rest(nullptr);
    rest.SetBounds(0, 0, memo.Width(), memo.Height());
    for (int i = 5; i < 8; ++i)
        rest.Lines.Add(memo.Lines[i]);
    TBitmap scrolled, expected;
    Draw(memo, scrolled);
    Draw(rest, expected);
    EXPECT_EQ(scrolled.Data(), expected.Data());
    // The caret's place there, and the place at that point.
    const TPoint p = memo.PlacePoint(lineStart(7) + 3);
    EXPECT_EQ(p.Y, 2 + 2 * h);
    EXPECT_EQ(p.X, 3 + WidthOf(memo, "Zei"));
    EXPECT_EQ(memo.PlaceAt(p.X, p.Y + h / 2), lineStart(7) + 3);
    // Lines taken away from code: the last rows left are shown.
    for (int i = 0; i < 3; ++i)
        memo.Lines.Delete(memo.Lines.Count() - 1);
    memo.Changed();
    EXPECT_EQ(memo.TopRow(), 2);

    // A line that runs on to the right scrolls sideways to the caret.
    TMemo wide(nullptr);
    wide.SetBounds(0, 0, 80, 4 + 2 * h);
    wide.WordWrap = false;
    wide.Lines.Add("Schwingstärke am Lager 3 der Welle");
    wide.Changed();
    const UnicodeString line = wide.Lines[0];
    wide.ScrollToPlace(line.Length());
    EXPECT_EQ(wide.ScrollX(), WidthOf(wide, line) - (80 - 6));
    EXPECT_EQ(wide.PlacePoint(line.Length()).X, 80 - 3);
    wide.ScrollToPlace(4);
    EXPECT_EQ(wide.ScrollX(), WidthOf(wide, "Schw"));
    wide.ScrollToPlace(0);
    EXPECT_EQ(wide.ScrollX(), 0);
}

// An edit scrolls as little as brings the caret into view; scrolled, it
// shows the text where a wide edit shows it, moved left by the scroll.
TEST_F(EditMemoTest, AnEditScrollsToTheCaretAndDrawsTheTextMovedBySo) {
    const UnicodeString text = "Schwingstärke am Lager 3 der Welle";
    TEdit narrow(nullptr);
    narrow.SetBounds(0, 0, 90, 21);
    narrow.SetText(text);
    EXPECT_EQ(narrow.ScrollX(), 0);
    const int full = WidthOf(narrow, text);
    ASSERT_GT(full, 90);
    narrow.ScrollToPlace(text.Length());
    const int scroll = full - (90 - 6);
    EXPECT_EQ(narrow.ScrollX(), scroll);
    EXPECT_EQ(narrow.PlaceX(text.Length()), 90 - 3);
    EXPECT_EQ(narrow.PlaceAt(90 - 3), text.Length());

    TEdit wide(nullptr);
    wide.SetBounds(0, 0, full + 20, 21);
    wide.SetText(text);
    TBitmap a, b;
    Draw(narrow, a);
    Draw(wide, b);
    int differing = 0;
    for (int y = 1; y < 20; ++y)
        for (int x = 1; x < 89; ++x)
            differing += a.Pixel(x, y) != b.Pixel(x + scroll, y);
    EXPECT_EQ(differing, 0);

    // Back to a place left of what is shown, and a shorter text that fits.
    narrow.ScrollToPlace(5);
    EXPECT_EQ(narrow.ScrollX(), WidthOf(narrow, text.SubString(1, 5)));
    narrow.SetText("kurz");
    EXPECT_EQ(narrow.ScrollX(), 0);
}

} // namespace
