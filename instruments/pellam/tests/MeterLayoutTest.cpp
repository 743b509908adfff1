// The meter window as a user sees it, per type: the compact view shows the
// value, its bars and buttons over the footer, and the settings that it
// leaves off lie under the footer or below the window, not half in view.
#include "LayoutCheck.h"
#include "MeterWindowSupport.h"

#include <gtest/gtest.h>

namespace {

using pellam_window::MeterWindow;

TEST(MeterLayoutTest, EveryTypeLaysOutItsCompactAndExpandedViews) {
    for (unsigned type : {110u, 111u, 120u}) {
        SCOPED_TRACE("type " + std::to_string(type));
        MeterWindow meter(type);
        TForm_Pellam* f = meter.form;
        ASSERT_FALSE(f->Expanded);
        {
            SCOPED_TRACE("compact");
            layout_check::ExpectCleanLayout(f);
        }
        f->Button_Settings->Click();
        ASSERT_TRUE(f->Expanded);
        {
            SCOPED_TRACE("expanded");
            layout_check::ExpectCleanLayout(f);
        }
    }
}

} // namespace
