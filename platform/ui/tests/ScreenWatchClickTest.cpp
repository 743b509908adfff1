// The headless watch's click setting: one click on the named control, the
// first time it can be clicked, driven by the loop on the manual clock.
#include "ScreenWatch.h"

#include "Clock.h"
#include "StdCtrls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ScreenWatchClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm>(nullptr);
        form->SetName("Form_Watched");
        button = new TButton(form.get());
        button->SetName("Button_Go");
        button->SetParent(form.get());
        button->OnClick = [this](TObject*) { ++clicks; };
    }
    // Lets the loop run its timers for ms of the manual clock.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 50) {
            clock->AdvanceMs(50);
            ::ProcessMessages();
        }
    }

    ScopedManualClock clock;
    std::unique_ptr<TForm> form;
    TButton* button = nullptr;
    int clicks = 0;
};

TEST_F(ScreenWatchClickTest, ClicksOnceWhenTheControlFirstShowsEnabled) {
    ScopedEnvT click("PX_CLICK", "Form_Watched.Button_Go");
    button->SetEnabled(false);
    TScreenWatch watch;

    // The form is hidden, then the button disabled: no click yet.
    Run(500);
    form->Show();
    Run(500);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(watch.Clicked());

    button->SetEnabled(true);
    Run(300);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(watch.Clicked());

    // Never again, also after it went away and came back.
    button->SetEnabled(false);
    Run(200);
    button->SetEnabled(true);
    Run(500);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScreenWatchClickTest, NamesThatFindNoClickableControlClickNothing) {
    form->Show();
    for (const char* target : {"Form_Watched.Button_Other", "Form_Other.Button_Go",
                               "Form_Watched", ".Button_Go", "Form_Watched."}) {
        SCOPED_TRACE(target);
        ScopedEnvT click("PX_CLICK", target);
        TScreenWatch watch;
        Run(300);
        EXPECT_FALSE(watch.TryClick());
        EXPECT_FALSE(watch.Clicked());
    }
    EXPECT_EQ(clicks, 0);
}

} // namespace
