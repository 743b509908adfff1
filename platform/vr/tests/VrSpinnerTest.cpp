/*
 * Sends mouse presses and direct clicks to a spinner and records in a log string which handler
 * ran, "u" for up and "d" for down.
 */
#include "VrExtra.h"

#include "Graphics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct SpinnerCase {
    TVrOrientation orientation;
    int x, y;
    const char* expected;
};

TEST(VrSpinnerTest, ClicksReachTheButtonUnderTheMouseWhileEnabled) {
    TComponent owner(nullptr);
    auto* spinner = new TVrSpinner(&owner);
    spinner->SetBounds(0, 0, 20, 30);
    std::string log;
    // A wrong sender logs "?", so one string comparison checks both the handler and its argument.
    spinner->OnUpClick = [&](TObject* s) { log += s == spinner ? "u" : "?"; };
    spinner->OnDownClick = [&](TObject* s) { log += s == spinner ? "d" : "?"; };

    // In the 20 by 30 control, up is the top when vertical and the right when horizontal.
    const SpinnerCase cases[] = {
        {voVertical, 10, 2, "u"},    {voVertical, 10, 28, "d"},
        {voHorizontal, 18, 15, "u"}, {voHorizontal, 2, 15, "d"},
        {voVertical, 30, 5, ""}, // outside
    };
    for (const SpinnerCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        log.clear();
        spinner->Orientation = c.orientation;
        spinner->MouseDown(mbLeft, TShiftState(), c.x, c.y);
        EXPECT_EQ(log, c.expected);
    }

    log.clear();
    spinner->ClickUp();
    spinner->ClickDown();
    // Neither the right button nor anything after disabling may add to the log.
    spinner->MouseDown(mbRight, TShiftState(), 10, 2);
    spinner->SetEnabled(false);
    spinner->ClickUp();
    spinner->MouseDown(mbLeft, TShiftState(), 10, 2);
    EXPECT_EQ(log, "ud");

    TBitmap bitmap(spinner->Width(), spinner->Height());
    spinner->Paint(bitmap.Canvas()); // draws disabled without events
    EXPECT_EQ(log, "ud");
}

} // namespace
