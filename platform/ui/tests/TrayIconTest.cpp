/*
 * Checks that a tray icon passes clicks and double clicks to its handlers once it is visible.
 */
#include "TrayIcon.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TrayIconTest, ClicksReachTheHandlersOnlyWhileShown) {
    TComponent owner(nullptr);
    auto* icon = new TTrayIcon(&owner);
    icon->Hint = "Korvel";
    std::string events;
    icon->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, icon);
        events += "click;";
    };
    icon->OnDblClick = [&](TObject*) { events += "dbl;"; };

    EXPECT_FALSE(icon->Visible());
    // A new icon is hidden, so this click must leave no trace; otherwise the final string would
    // start with "click;" twice.
    icon->Click();
    EXPECT_EQ(events, "");

    icon->SetVisible(true);
    icon->Click();
    icon->DblClick();
    EXPECT_EQ(events, "click;dbl;");
    EXPECT_EQ(icon->ClassName(), UnicodeString("TTrayIcon"));
}

} // namespace
