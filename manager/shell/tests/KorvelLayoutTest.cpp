// The main window as a user sees it: collapsed and open, with and without
// the output management, each settings page walked by the layout check.
#include "KorvelFixture.h"
#include "LayoutCheck.h"

namespace korvel_test {
namespace {

// Every page of the settings pages and of their nested page controls, so
// that each is walked while it is the one showing.
std::vector<std::pair<TPageControl*, TTabSheet*>> AllPages(TWinControl* parent) {
    std::vector<std::pair<TPageControl*, TTabSheet*>> pages;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* win = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!win)
            continue;
        if (auto* control = dynamic_cast<TPageControl*>(win))
            for (int p = 0; p < control->PageCount(); ++p)
                pages.emplace_back(control, control->Pages(p));
        const auto nested = AllPages(win);
        pages.insert(pages.end(), nested.begin(), nested.end());
    }
    return pages;
}

struct ViewCase {
    const char* name;
    bool open;
    bool outputs;
    int clientWidth;
};

TEST_F(KorvelTest, EveryViewAndSettingsPageOfTheMainWindowFitsTheWindow) {
    Start();
    RunStartTimer();
    // The signal-processing page shows too.
    window->CheckBox_ShowSignalProcess->Click();
    const ViewCase cases[] = {
        {"collapsed", false, false, 600},
        {"collapsed with outputs", false, true, 800},
        {"open", true, false, 792},
        {"open with outputs", true, true, 800},
    };
    // German, then English texts.
    for (int language : {0, 2}) {
        SCOPED_TRACE("language item " + std::to_string(language));
        if (language != 0) {
            window->ComboBox_Lang->UserSelect(language);
            ASSERT_EQ(GetCurrentLanguage(), "en");
        }
        for (const ViewCase& view : cases) {
            SCOPED_TRACE(view.name);
            if (window->CheckBox_ShowOutputs->Checked() != view.outputs)
                window->CheckBox_ShowOutputs->Click();
            if ((window->Button_Settings->Tag == 1) != view.open)
                window->Button_Settings->Click();
            // Open, the window takes the pages' width, which follows the
            // window while it is open.
            if (view.open) {
                EXPECT_GE(window->ClientWidth(), view.clientWidth);
                EXPECT_EQ(window->PageControl_Settings->Width(), window->ClientWidth());
            } else {
                EXPECT_EQ(window->ClientWidth(), view.clientWidth);
            }
            EXPECT_EQ(window->PageControl_Settings->Visible(), view.open);
            // The chain box spans the window.
            EXPECT_EQ(window->GroupBox_Chain->Width(), window->ClientWidth());
            if (!view.open) {
                layout_check::ExpectCleanLayout(window);
                continue;
            }
            for (const auto& [control, page] : AllPages(window)) {
                if (!page->TabVisible())
                    continue;
                SCOPED_TRACE(page->Name().ToUtf8());
                control->SetActivePage(page);
                layout_check::ExpectCleanLayout(window);
            }
            window->PageControl_Settings->SetActivePage(window->TabSheet_Display);
        }
    }
}

} // namespace
} // namespace korvel_test
