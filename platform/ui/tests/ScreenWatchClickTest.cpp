// The headless watch: one click on the named control (PX_CLICK), the
// first time it can be clicked, and the pictures of a named form's other pages
// (PX_SCREEN_PAGES), driven by the loop on the manual clock.
#include "ScreenWatch.h"

#include "Clock.h"
#include "ComCtrls.h"
#include "StdCtrls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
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
    for (const char* target : {"Form_Watched.Button_Other", "Form_Other.Button_Go", "Form_Watched",
                               ".Button_Go", "Form_Watched."}) {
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

namespace {

// A form named in PX_SCREEN_PAGES is drawn with each other page shown too;
// the page the user chose stays shown, and pages without a tab or disabled
// are left out.
TEST_F(ScreenWatchClickTest, NamedFormsAreDrawnWithEachOfTheirPages) {
    TempDirT dir("screenpages");
    ScopedEnvT screens("PX_SCREEN_DIR", dir.path().c_str());
    ScopedEnvT pages("PX_SCREEN_PAGES", " Watched , Other");
    form->SetCaption("Watched");
    auto* control = new TPageControl(form.get());
    control->SetParent(form.get());
    control->SetBounds(0, 0, 200, 100);
    TTabSheet* sheets[4];
    const char* captions[4] = {"Messung", "Messgrafik", "Analyse", "Melder"};
    for (int i = 0; i < 4; ++i) {
        sheets[i] = new TTabSheet(form.get());
        sheets[i]->SetPageControl(control);
        sheets[i]->SetCaption(captions[i]);
    }
    sheets[2]->SetTabVisible(false);
    sheets[3]->SetEnabled(false);
    control->SetActivePage(sheets[0]);
    int changes = 0;
    control->OnChange = [&changes](TObject*) { ++changes; };
    form->Show();
    TScreenWatch watch;
    EXPECT_EQ(watch.DrawForms(), 2);
    namespace fs = std::filesystem;
    EXPECT_TRUE(fs::exists(dir.path() + "/Watched.png"));
    EXPECT_TRUE(fs::exists(dir.path() + "/Watched-Messgrafik.png"));
    EXPECT_FALSE(fs::exists(dir.path() + "/Watched-Analyse.png"));
    EXPECT_FALSE(fs::exists(dir.path() + "/Watched-Melder.png"));
    EXPECT_EQ(control->ActivePage(), sheets[0]);
    EXPECT_EQ(changes, 0);
}

} // namespace
