// The navigator page at the heights the main window gives it: the pop-up
// buttons, the row zoom buttons and the chart's row labels stay apart and
// inside the page.
#include "TimelineRig.h"

#include "LayoutCheck.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using timelinetest::TimelineRigT;

class TimelineLayoutTest : public TimelineRigT {};

// Findings not fixed here, each with why:
const std::set<std::string> Known = {};

TEST_F(TimelineLayoutTest, NavigatorPageKeepsItsButtonsApartAtEveryHeight) {
    OpenByButton(SmallRecording());
    ASSERT_EQ(window->PageControl1->ActivePage(), window->TabSheet_Grafik);
    // Window heights from roomy to the open main window's page and lower.
    for (int height : {360, 220, 170, 160, 150, 120}) {
        SCOPED_TRACE("window height " + std::to_string(height));
        window->SetBounds(0, 0, 640, height);
        window->Chart_TimeLine->EnsureLayout();
        layout_check::ExpectCleanLayout(window, Known);
        // Between the button column and the row labels.
        for (TControl* zoom : {static_cast<TControl*>(window->VrBButton_YZoomIn),
                               static_cast<TControl*>(window->VrBButton_YZoomOut)}) {
            for (TControl* button : {static_cast<TControl*>(window->BitBtn_Graph),
                                     static_cast<TControl*>(window->BitBtn_Masks),
                                     static_cast<TControl*>(window->BitBtn_Comment),
                                     static_cast<TControl*>(window->BitBtn_Export)})
                EXPECT_GE(zoom->Left(), button->Left() + button->Width())
                    << button->Name().ToUtf8();
            EXPECT_LE(zoom->Left() + zoom->Width(),
                      window->Chart_TimeLine->Left() +
                          window->Chart_TimeLine->LeftAxis()->PosLabelsOuter());
        }
    }
}

} // namespace
