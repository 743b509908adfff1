// The splitter between two aligned controls: what a user's drag makes of
// the size of the control before it, and the handler that may refuse it.
#include "ExtCtrls.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A 300 px high panel: a list aligned top (100 px), a 5 px splitter below
// it, a second list filling the rest (or the same turned sideways).
struct SplitterPanelT {
    TComponent owner{nullptr};
    TPanel* panel = new TPanel(&owner);
    TPanel* upper = new TPanel(&owner);
    TSplitter* splitter = new TSplitter(&owner);
    TPanel* rest = new TPanel(&owner);
    int moved = 0;

    explicit SplitterPanelT(TAlign side) {
        panel->SetBounds(0, 0, 300, 300);
        panel->BevelOuter = bvNone;
        upper->SetBounds(0, 0, 100, 100);
        upper->SetAlign(side);
        upper->SetParent(panel);
        // Aligned controls stack by position: the splitter goes below.
        splitter->SetBounds(200, 200, 5, 5);
        splitter->SetAlign(side);
        splitter->SetParent(panel);
        rest->SetAlign(alClient);
        rest->SetParent(panel);
        splitter->OnMoved = [this](TObject*) { ++moved; };
    }
};

TEST(SplitterTest, ADragResizesTheControlBeforeItWithinTheRoomAndTheHandlersRule) {
    // The rule of a list above a status line: more than the minimum size and
    // less than 200 px; a size asked for is rounded down to tens.
    auto rule = [](TObject*, int& size, bool& accept) {
        accept = size > 30 && size < 200;
        size -= size % 10;
    };
    struct Case {
        TAlign side;
        int delta;
        bool withRule;
        bool resized;
        int size;
    } cases[] = {
        {alTop, 50, false, true, 150},
        {alTop, -90, false, true, 30},  // not below the minimum size
        {alTop, 500, false, true, 265}, // 300 - 30 - 5: the room left
        {alTop, 33, true, true, 130},
        {alTop, 120, true, false, 100}, // 220: refused
        {alTop, -70, true, false, 100}, // the minimum size itself: refused
        {alLeft, 60, false, true, 160},
        {alLeft, -200, false, true, 30},
        {alLeft, 77, true, true, 170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.side == alTop ? "top " : "left ") << c.delta);
        SplitterPanelT p(c.side);
        const bool top = c.side == alTop;
        ASSERT_EQ(p.splitter->ResizedControl(), p.upper);
        ASSERT_EQ(top ? p.splitter->Top() : p.splitter->Left(), 100);
        if (c.withRule)
            p.splitter->OnCanResize = rule;
        EXPECT_EQ(p.splitter->UserDrag(c.delta), c.resized);
        EXPECT_EQ(p.moved, c.resized ? 1 : 0);
        EXPECT_EQ(top ? p.upper->Height() : p.upper->Width(), c.size);
        // The splitter and the rest follow.
        EXPECT_EQ(top ? p.splitter->Top() : p.splitter->Left(), c.size);
        EXPECT_EQ(top ? p.rest->Top() : p.rest->Left(), c.size + 5);
        EXPECT_EQ(top ? p.rest->Height() : p.rest->Width(), 300 - c.size - 5);
    }

    // Nothing before the splitter: no drag.
    SplitterPanelT p(alTop);
    p.upper->SetParent(nullptr);
    EXPECT_EQ(p.splitter->ResizedControl(), nullptr);
    EXPECT_FALSE(p.splitter->UserDrag(10));
    EXPECT_EQ(p.moved, 0);
}

} // namespace
