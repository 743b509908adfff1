#include "UiCoreTestSupport.h"

namespace {

using ClipboardTest = UiCoreTest;

// The retry pattern of the system's clipboard users: put a text, open and
// empty it; a failure closes it and waits 250 ms; up to 10 attempts.
int TakeClipboard() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            Clipboard()->SetAsText("a");
            Clipboard()->Open();
            Clipboard()->Clear();
            return 0;
        } catch (const EClipboardException&) {
            Clipboard()->Close();
            GetClock().SleepMicroseconds(250000);
        }
    }
    return -103;
}

TEST_F(ClipboardTest, BusyClipboardIsRetriedUntilItFrees) {
    struct Case {
        int busy;
        int result;
        std::int64_t waitedMs;
    } cases[] = {{0, 0, 0}, {3, 0, 750}, {9, 0, 2250}, {10, -103, 2500}, {-1, -103, 2500}};
    for (const Case& c : cases) {
        Clipboard()->Reset();
        Clipboard()->SetBusy(c.busy);
        std::int64_t before = GetClock().MonotonicMicroseconds();
        EXPECT_EQ(TakeClipboard(), c.result) << c.busy;
        EXPECT_EQ((GetClock().MonotonicMicroseconds() - before) / 1000, c.waitedMs) << c.busy;
        EXPECT_EQ(Clipboard()->IsOpen(), c.result == 0);
        if (c.result == 0) {
            EXPECT_FALSE(Clipboard()->HasFormat(CF_UNICODETEXT));
            Clipboard()->SetAsText("Wert 1,5 V");
            Clipboard()->Close();
            EXPECT_FALSE(Clipboard()->IsOpen());
            EXPECT_EQ(Clipboard()->AsText(), "Wert 1,5 V");
        }
    }
}

TEST_F(ClipboardTest, TextBufferIsCutAndTerminated) {
    Clipboard()->SetAsText("abcdef");
    char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(Clipboard()->GetTextBuf(buffer, 4), 3);
    EXPECT_EQ(UnicodeString(buffer), "abc");
    EXPECT_EQ(Clipboard()->GetTextBuf(nullptr, 4), 0);
    EXPECT_EQ(Clipboard()->GetTextBuf(buffer, 0), 0);
}

TEST_F(ClipboardTest, PictureReplacesText) {
    Clipboard()->SetAsText("a");
    TBitmap bmp(7, 5);
    bmp.SetPixel(1, 1, clRed);
    Clipboard()->Open();
    Clipboard()->Assign(bmp);
    Clipboard()->Close();
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    TBitmap back;
    ASSERT_TRUE(Clipboard()->GetBitmap(back));
    EXPECT_EQ(back.Width(), 7);
    EXPECT_EQ(back.Pixel(1, 1), clRed);
}

} // namespace
