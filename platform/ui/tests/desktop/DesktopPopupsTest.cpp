// Pop-up menus and dropped-down combo lists as windows of their own on a
// real X server (Xvfb of the test's own), driven with xdotool.
#include "DesktopFixture.h"
#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

class DesktopPopupsTest : public DesktopFormTestT {
protected:
    DesktopPopupsTest() : DesktopFormTestT("PopupProbe", "Messplatz Menüs") {}

    static std::string PopupId(int level = 0) {
        return std::to_string(TDesktop::PopupWindowId(level));
    }
    static bool WindowExists(const std::string& id) {
        int status = 0;
        RunXCommand("xwininfo -id " + id + " >/dev/null 2>&1", &status);
        return status == 0;
    }
};

TMenuItem* AddItem(TMenuItem* parent, const char* caption, int* clicks = nullptr) {
    auto* item = new TMenuItem(parent);
    item->SetCaption(caption);
    if (clicks)
        item->OnClick = [clicks](TObject*) { ++*clicks; };
    parent->Add(item);
    return item;
}

TEST_F(DesktopPopupsTest, ARightClickOpensThePopupMenuAtThePointerAndAClickRunsTheItem) {
    auto* panel = PlaceControl<TPanel>(form_, form_, "Panel", 50, 40, 300, 200);
    auto* menu = new TPopupMenu(form_);
    int copies = 0, pastes = 0, large = 0, small = 0;
    AddItem(menu->Items(), "Kopieren", &copies);
    AddItem(menu->Items(), "-");
    TMenuItem* view = AddItem(menu->Items(), "Ansicht");
    AddItem(view, "Klein", &small);
    AddItem(view, "Groß", &large);
    AddItem(menu->Items(), "Einfügen", &pastes);
    panel->PopupMenu = menu;
    ShowAndDraw();

    // The panel's point (50, 60) lies at (100, 100) in the window, which
    // lies at (40, 30) on the screen.
    RunXCommand("xdotool mousemove --window " + Id() + " 100 100 click 3");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; })) << "no menu opened";
    EXPECT_EQ(menu->PopupCount(), 1);
    const TRect at = TDesktop::PopupBounds();
    EXPECT_EQ(at.Left, 140);
    EXPECT_EQ(at.Top, 130);
    std::string info = RunXCommand("xwininfo -id " + PopupId());
    EXPECT_NE(info.find("Absolute upper-left X:  140"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  130"), std::string::npos) << info;

    // The pointer on the first row highlights it, and only it.
    RunXCommand("xdotool mousemove --window " + PopupId() + " 30 12");
    const int right = at.Right - at.Left - 5;
    PumpUntil([&] {
        auto shown = ReadXWindow(TDesktop::PopupWindowId());
        return shown && shown->At(right, 12) == PixelOf(clHighlight);
    });
    auto image = ReadXWindow(TDesktop::PopupWindowId());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->At(right, 12), PixelOf(clHighlight));
    EXPECT_EQ(image->At(right, 2 + 22 + 8 + 11), PixelOf(clMenu));

    // Resting on "Ansicht" opens its sub-menu beside it; a click there runs
    // the sub-item and closes both levels.
    RunXCommand("xdotool mousemove --window " + PopupId() + " 30 " +
                std::to_string(2 + 22 + 8 + 11));
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId(1) != 0; })) << "no sub-menu";
    const TRect sub = TDesktop::PopupBounds(1);
    EXPECT_GE(sub.Left, at.Right - 4);
    const std::string first = PopupId(0), second = PopupId(1);
    RunXCommand("xdotool mousemove --window " + second + " 30 " + std::to_string(2 + 22 + 11) +
                " click 1");
    ASSERT_TRUE(PumpUntil([&] { return large == 1; })) << "Groß ran " << large << " times";
    EXPECT_EQ(small + copies + pastes, 0);
    EXPECT_EQ(TDesktop::PopupWindowId(0), 0u);
    EXPECT_EQ(TDesktop::PopupWindowId(1), 0u);
    EXPECT_FALSE(WindowExists(first));
    EXPECT_FALSE(WindowExists(second));

    // Opened again, the last row is chosen with one click.
    RunXCommand("xdotool mousemove --window " + Id() + " 100 100 click 3");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    RunXCommand("xdotool mousemove --window " + PopupId() + " 30 " +
                std::to_string(2 + 22 + 8 + 22 + 11) + " click 1");
    ASSERT_TRUE(PumpUntil([&] { return pastes == 1; }));
    EXPECT_EQ(copies, 0);
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u);
}

TEST_F(DesktopPopupsTest, AComboBoxDropsItsListBelowItAndAClickPicksTheItem) {
    auto* list = PlaceControl<TComboBox>(form_, form_, "Channel", 20, 20, 160, 24);
    list->SetStyle(csDropDownList);
    auto* edit = PlaceControl<TComboBox>(form_, form_, "Unit", 220, 20, 160, 24);
    for (const char* s : {"Kanal 1", "Kanal 2", "Kanal 3", "Kanal 4"})
        list->Items()->Add(s);
    for (const char* s : {"mm/s", "g", "µm"})
        edit->Items()->Add(s);
    list->SetItemIndex(0);
    int changes = 0, editChanges = 0;
    list->OnChange = [&](TObject*) { ++changes; };
    edit->OnChange = [&](TObject*) { ++editChanges; };
    ShowAndDraw();

    RunXCommand("xdotool mousemove --window " + Id() + " 60 32 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; })) << "no list dropped";
    const TRect at = TDesktop::PopupBounds();
    EXPECT_EQ(at.Left, 40 + 20);
    EXPECT_EQ(at.Top, 30 + 20 + 24);
    EXPECT_EQ(at.Right - at.Left, 160);
    // The chosen item is highlighted as the list opens.
    auto image = ReadXWindow(TDesktop::PopupWindowId());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->At(150, 1 + 9), PixelOf(clHighlight));
    EXPECT_EQ(image->At(150, 1 + 18 * 2 + 9), PixelOf(clWindow));

    RunXCommand("xdotool mousemove --window " + PopupId() + " 40 " +
                std::to_string(1 + 18 * 2 + 9) + " click 1");
    ASSERT_TRUE(PumpUntil([&] { return changes == 1; })) << "OnChange ran " << changes << " times";
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(list->Text(), "Kanal 3");
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u);
    EXPECT_TRUE(list->Focused());

    // With an edit field, only the button drops the list.
    RunXCommand("xdotool mousemove --window " + Id() + " 260 32 click 1");
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u) << "a click into the edit field dropped the list";
    RunXCommand("xdotool mousemove --window " + Id() + " 370 32 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    RunXCommand("xdotool mousemove --window " + PopupId() + " 40 " + std::to_string(1 + 18 + 9) +
                " click 1");
    ASSERT_TRUE(PumpUntil([&] { return editChanges == 1; }));
    EXPECT_EQ(edit->Text(), "g");
    EXPECT_EQ(changes, 1);
}

// Near the screen's bottom the list drops above the box; the press that
// opened it chooses nothing, a click on a row does.
TEST_F(DesktopPopupsTest, AComboBoxAtTheScreensBottomDropsItsListAboveIt) {
    form_->SetBounds(40, Screen->Height() - 140, 400, 100);
    auto* list = PlaceControl<TComboBox>(form_, form_, "Channel", 20, 60, 160, 24);
    list->SetStyle(csDropDownList);
    for (const char* s :
         {"Lager A", "Lager B", "Getriebe", "Lager C", "Stoss A", "Stoss B", "Sitz X", "Sitz Y"})
        list->Items()->Add(s);
    list->SetItemIndex(0);
    int changes = 0;
    list->OnChange = [&](TObject*) { ++changes; };
    ShowAndDraw();

    const TPoint box = list->ClientToScreen(TPoint{0, 0});
    RunXCommand("xdotool mousemove --window " + Id() + " 170 72 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; })) << "no list dropped";
    const TRect at = TDesktop::PopupBounds();
    EXPECT_EQ(at.Bottom, box.Y);
    EXPECT_EQ(at.Top, box.Y - (8 * 18 + 2));
    EXPECT_EQ(at.Left, box.X);
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(changes, 0);
    EXPECT_NE(TDesktop::PopupWindowId(), 0u);

    RunXCommand("xdotool mousemove --window " + PopupId() + " 40 " +
                std::to_string(1 + 18 * 7 + 9) + " click 1");
    ASSERT_TRUE(PumpUntil([&] { return changes == 1; })) << "OnChange ran " << changes << " times";
    EXPECT_EQ(list->Text(), "Sitz Y");
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u);
}

TEST_F(DesktopPopupsTest, AClickOutsideOrEscapeClosesWithoutChoosing) {
    auto* panel = PlaceControl<TPanel>(form_, form_, "Panel", 50, 40, 300, 200);
    auto* button = PlaceControl<TButton>(form_, form_, "Ok", 10, 250, 100, 30, "OK");
    auto* combo = PlaceControl<TComboBox>(form_, form_, "Channel", 20, 5, 160, 24);
    combo->SetStyle(csDropDownList);
    for (const char* s : {"Kanal 1", "Kanal 2", "Kanal 3"})
        combo->Items()->Add(s);
    combo->SetItemIndex(1);
    int changes = 0, clicks = 0, buttonClicks = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    button->OnClick = [&](TObject*) { ++buttonClicks; };
    auto* menu = new TPopupMenu(form_);
    AddItem(menu->Items(), "Kopieren", &clicks);
    AddItem(menu->Items(), "Einfügen", &clicks);
    panel->PopupMenu = menu;
    ShowAndDraw();

    // A click outside the menu, on a button: the menu closes, nothing is
    // chosen and the click is the menu's, not the button's.
    RunXCommand("xdotool mousemove --window " + Id() + " 100 100 click 3");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    std::string id = PopupId();
    RunXCommand("xdotool mousemove --window " + Id() + " 40 265 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() == 0; })) << "still open";
    EXPECT_FALSE(WindowExists(id));
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(buttonClicks, 0);
    // The next click reaches the button again (elsewhere on it, so that the
    // two make no double click).
    RunXCommand("xdotool mousemove --window " + Id() + " 100 265 click 1");
    ASSERT_TRUE(PumpUntil([&] { return buttonClicks == 1; }));

    // Escape closes the menu.
    RunXCommand("xdotool mousemove --window " + Id() + " 100 100 click 3");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    RunXCommand("xdotool mousemove --window " + PopupId() + " 30 12 key Escape");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() == 0; })) << "Escape left it open";
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(clicks, 0);

    // The dropped list: Escape and a click outside keep the chosen item.
    RunXCommand("xdotool mousemove --window " + Id() + " 60 17 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    RunXCommand("xdotool mousemove --window " + PopupId() + " 40 9 key Escape");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() == 0; }));
    RunXCommand("xdotool mousemove --window " + Id() + " 60 17 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    RunXCommand("xdotool mousemove --window " + PopupId() + " 40 45");
    ASSERT_TRUE(PumpUntilHandled());
    RunXCommand("xdotool mousemove --window " + Id() + " 300 200 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() == 0; }));
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, 0);

    // A form that goes while its list is open takes the list with it.
    RunXCommand("xdotool mousemove --window " + Id() + " 60 17 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    id = PopupId();
    delete form_;
    form_ = nullptr;
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u);
    EXPECT_FALSE(WindowExists(id));
}

} // namespace

namespace {

TEST_F(DesktopPopupsTest, AClickOnAMainMenuItemOpensItsSubItemsBelowTheBar) {
    auto* menu = new TMainMenu(form_);
    TMenuItem* file = AddItem(menu->Items(), "Datei");
    int opens = 0, ends = 0, infos = 0;
    AddItem(file, "Öffnen", &opens);
    AddItem(file, "Beenden", &ends);
    TMenuItem* help = AddItem(menu->Items(), "Hilfe");
    AddItem(help, "Info", &infos);
    form_->Menu = menu;
    auto* panel = PlaceControl<TPanel>(form_, form_, "Body", 0, 0, 10, 10);
    panel->SetAlign(alClient);
    panel->SetColor(RGB(200, 60, 10));
    // The aligned panel keeps below the bar.
    EXPECT_EQ(panel->Top(), kMenuBarHeight);
    EXPECT_EQ(panel->Height(), 300 - kMenuBarHeight);
    ShowAndDraw();
    const TRect fileAt = MenuBarItemRect(form_, file);
    const TRect helpAt = MenuBarItemRect(form_, help);
    ASSERT_GT(helpAt.Left, fileAt.Left);

    auto shown = ReadXWindow(TDesktop::WindowId(form_));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->At(fileAt.Left + 2, 3), PixelOf(clMenu));
    EXPECT_EQ(shown->At(200, kMenuBarHeight + 5), PixelOf(RGB(200, 60, 10)));

    // A click on "Datei" opens its items below it; the bar shows it open.
    RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(fileAt.Left + 5) +
                " 10 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; })) << "no menu opened";
    EXPECT_EQ(TDesktop::PopupBounds().Left, 40 + fileAt.Left);
    EXPECT_EQ(TDesktop::PopupBounds().Top, 30 + kMenuBarHeight);
    EXPECT_EQ(menu->OpenItem, file);
    auto barShows = [&](TColor colour) {
        return PumpUntil([&] {
            auto image = ReadXWindow(TDesktop::WindowId(form_));
            return image && image->At(fileAt.Left + 2, 3) == PixelOf(colour);
        });
    };
    EXPECT_TRUE(barShows(clHighlight)) << "the bar does not show Datei open";

    // Along the bar, the open menu follows the pointer.
    RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(helpAt.Left + 5) +
                " 10");
    ASSERT_TRUE(PumpUntil([&] { return menu->OpenItem == help; }));
    ASSERT_NE(TDesktop::PopupWindowId(), 0u);
    EXPECT_EQ(TDesktop::PopupBounds().Left, 40 + helpAt.Left);
    RunXCommand("xdotool mousemove --window " + PopupId() + " 30 13 click 1");
    ASSERT_TRUE(PumpUntil([&] { return infos == 1; })) << "Info ran " << infos << " times";
    EXPECT_EQ(opens + ends, 0);
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u);
    EXPECT_EQ(menu->OpenItem, nullptr);
    EXPECT_TRUE(barShows(clMenu));

    // Escape closes it again, choosing nothing.
    RunXCommand("xdotool mousemove --window " + Id() + " " + std::to_string(fileAt.Left + 9) +
                " 12 click 1");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    RunXCommand("xdotool key Escape");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() == 0; }));
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(opens + ends + infos, 1);
    EXPECT_EQ(menu->OpenItem, nullptr);
}

} // namespace

namespace {

TEST_F(DesktopPopupsTest, AltAndAnAcceleratorOpenTheBarsMenuAndItsLettersChooseInIt) {
    auto* menu = new TMainMenu(form_);
    int opens = 0, ends = 0, saves = 0, closes = 0, large = 0, small = 0, infos = 0;
    TMenuItem* file = AddItem(menu->Items(), "&Datei");
    AddItem(file, "Ö&ffnen", &opens);
    AddItem(file, "-");
    AddItem(file, "&Speichern", &saves);
    AddItem(file, "&Schließen", &closes);
    AddItem(file, "&Beenden", &ends);
    TMenuItem* view = AddItem(menu->Items(), "&Ansicht");
    TMenuItem* zoom = AddItem(view, "&Zoom");
    AddItem(zoom, "&Groß", &large);
    AddItem(zoom, "&Klein", &small);
    AddItem(menu->Items(), "&Info", &infos);
    form_->Menu = menu;
    auto* edit = PlaceControl<TEdit>(form_, form_, "Note", 20, 60, 200, 24);
    ShowAndDraw();
    ClickAt(edit, 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    const TRect fileAt = MenuBarItemRect(form_, file);
    auto counts = [&] {
        return std::to_string(opens) + " " + std::to_string(saves) + " " + std::to_string(closes) +
               " " + std::to_string(ends) + " " + std::to_string(large) + " " +
               std::to_string(small) + " " + std::to_string(infos);
    };
    // The highlighted row of the open level (-1 none), from its pixels:
    // rows 22 high below a 2-pixel frame, the file menu's line 8 high.
    auto hotRow = [](int level) {
        auto image = ReadXWindow(TDesktop::PopupWindowId(level));
        if (!image)
            return -2;
        const std::vector<int> tops =
            level == 0 ? std::vector<int>{2, 24, 32, 54, 76} : std::vector<int>{2, 24};
        for (size_t row = 0; row < tops.size(); ++row)
            if (image->At(image->Width - 5, tops[row] + 4) == PixelOf(clHighlight))
                return static_cast<int>(row);
        return -1;
    };

    // Alt+D opens "Datei" below its place with its first row highlighted
    // (the pointer, still where it clicked into the edit, rests on
    // "Speichern" and picks nothing); B then runs "Beenden", and neither
    // letter reaches the edit. The keyboard is the form's again after.
    RunXCommand("xdotool key alt+d");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; })) << "no menu opened";
    EXPECT_EQ(menu->OpenItem, file);
    EXPECT_EQ(TDesktop::PopupBounds().Left, 40 + fileAt.Left);
    EXPECT_EQ(TDesktop::PopupBounds().Top, 30 + kMenuBarHeight);
    EXPECT_TRUE(PumpUntil([&] { return hotRow(0) == 0; })) << hotRow(0);
    RunXCommand("xdotool key b");
    ASSERT_TRUE(PumpUntil([&] { return ends == 1; })) << counts();
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u);
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(counts(), "0 0 0 1 0 0 0");
    EXPECT_EQ(edit->Text(), "");

    // Two items share S: each S highlights the next, Enter runs it.
    RunXCommand("xdotool key alt+D");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    RunXCommand("xdotool key s");
    EXPECT_TRUE(PumpUntil([&] { return hotRow(0) == 2; })) << hotRow(0);
    RunXCommand("xdotool key s");
    EXPECT_TRUE(PumpUntil([&] { return hotRow(0) == 3; })) << hotRow(0);
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(counts(), "0 0 0 1 0 0 0") << "a shared letter chose";
    RunXCommand("xdotool key Return");
    ASSERT_TRUE(PumpUntil([&] { return closes == 1; })) << counts();

    // A sub-menu opens by its letter with its first row highlighted.
    RunXCommand("xdotool key alt+a");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; }));
    EXPECT_EQ(menu->OpenItem, view);
    RunXCommand("xdotool key z");
    ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId(1) != 0; })) << "no sub-menu";
    EXPECT_TRUE(PumpUntil([&] { return hotRow(1) == 0; })) << hotRow(1);
    RunXCommand("xdotool key k");
    ASSERT_TRUE(PumpUntil([&] { return small == 1; })) << counts();
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u);

    // A top item without sub-items runs at once, its letter not typed; a
    // letter that no caption marks opens nothing.
    RunXCommand("xdotool key alt+i");
    ASSERT_TRUE(PumpUntil([&] { return infos == 1; })) << counts();
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(edit->Text(), "") << "the letter of an accelerator was typed";
    RunXCommand("xdotool key alt+x");
    ASSERT_TRUE(PumpUntilHandled());
    EXPECT_EQ(TDesktop::PopupWindowId(), 0u);
    EXPECT_EQ(counts(), "0 0 1 1 0 1 1");
}

TEST_F(DesktopPopupsTest, AClickOutsideEveryWindowOfTheProgramClosesAnOpenMenu) {
    auto* panel = PlaceControl<TPanel>(form_, form_, "Panel", 50, 40, 300, 200);
    auto* button = PlaceControl<TButton>(form_, form_, "Ok", 10, 250, 100, 30, "OK");
    int clicks = 0, buttonClicks = 0;
    button->OnClick = [&](TObject*) { ++buttonClicks; };
    auto* popup = new TPopupMenu(form_);
    AddItem(popup->Items(), "Kopieren", &clicks);
    panel->PopupMenu = popup;
    auto* bar = new TMainMenu(form_);
    TMenuItem* file = AddItem(bar->Items(), "&Datei");
    AddItem(file, "Öffnen", &clicks);
    form_->Menu = bar;
    ShowAndDraw();

    // The form lies at (40, 30) and is 400 x 300: (900, 700) of the screen
    // is on no window of the program.
    struct Case {
        const char* name;
        std::string open;
    } cases[] = {
        {"pop-up menu", "xdotool mousemove --window " + Id() + " 100 100 click 3"},
        {"menu of the bar", "xdotool key alt+d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunXCommand(c.open);
        ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() != 0; })) << "not opened";
        const std::string id = PopupId();
        RunXCommand("xdotool mousemove 900 700 click 1");
        ASSERT_TRUE(PumpUntil([] { return TDesktop::PopupWindowId() == 0; })) << "still open";
        EXPECT_FALSE(WindowExists(id));
        EXPECT_EQ(bar->OpenItem, nullptr);
        // The mouse is the program's own again: the next click reaches the
        // button.
        const int before = buttonClicks;
        ClickAt(button, 20 + 30 * before, 15);
        ASSERT_TRUE(PumpUntil([&] { return buttonClicks == before + 1; }));
    }
    EXPECT_EQ(clicks, 0);
}

} // namespace
