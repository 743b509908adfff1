/*
 * Builds small menu trees and checks who owns the items, how they exclude each other, how a popup
 * is opened, and how captions are parsed and painted. Items usually belong to a form as their
 * owner and sit in a parent item as well, so the tests watch ComponentCount of the owner next to
 * Count of the parent. Clicks and popups are triggered by direct calls, with handlers that count
 * or log them. Painting is checked by comparing two bitmaps pixel by pixel, so no reference
 * picture is needed.
 */
#include "Menus.h"

#include "Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(MenuTest, RunTimeSubItemsAreAddedAndFreedWithTheirParent) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* newAt = new TMenuItem(&form);
    newAt->SetCaption("Neu auf Kanal ...");
    menu->Items()->Add(newAt);
    EXPECT_EQ(newAt->GetParentMenu(), menu);

    // Sub-items made at run time, owned by the form as well.
    for (int i = 0; i < 3; ++i) {
        auto* sub = new TMenuItem(&form);
        sub->SetCaption("Kanal " + IntToStr(i));
        sub->Tag = i;
        newAt->Add(sub);
    }
    auto* first = new TMenuItem(&form);
    newAt->Insert(0, first);
    EXPECT_EQ(newAt->Count(), 4);
    EXPECT_EQ(newAt->Items(0), first);
    // The insertion at 0 moved the three loop items up by one, so index 3 now holds the one with
    // Tag 2.
    EXPECT_EQ(newAt->Items(3)->Tag, 2);
    EXPECT_EQ(newAt->Items(3)->MenuIndex(), 3);
    // The menu, newAt, the three loop items and first make 6; the root item behind Items() is not
    // counted among the form's components.
    EXPECT_EQ(form.ComponentCount(), 6);

    // "Remove and free every sub-item".
    newAt->Clear();
    EXPECT_EQ(newAt->Count(), 0);
    // Freed items also leave their owner: of the 6 components only the menu and newAt remain.
    EXPECT_EQ(form.ComponentCount(), 2);

    // Deleting an item takes it out of its parent and frees its sub-items.
    auto* sub = new TMenuItem(&form);
    newAt->Add(sub);
    delete newAt;
    EXPECT_EQ(menu->Items()->Count(), 0);
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(MenuTest, InsertingAnItemTwiceOrIntoItselfIsAnError) {
    TComponent form(nullptr);
    auto* a = new TMenuItem(&form);
    auto* b = new TMenuItem(&form);
    a->Add(b);
    EXPECT_THROW(a->Add(b), EMenuError);
    // b already lies under a, so adding a to b would close a circle of parents.
    EXPECT_THROW(b->Add(a), EMenuError);
    // A null item is ignored without an exception and adds nothing, as the count of 0 after the
    // removal shows.
    a->Add(nullptr);
    a->Remove(b); // taken out, not freed
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(b->Parent(), nullptr);
    a->Add(b);
    EXPECT_EQ(b->Parent(), a);
}

TEST(MenuTest, ClickRunsOnlyWhenEnabledAndRadioItemsExcludeEachOther) {
    TComponent form(nullptr);
    TPopupMenu menu(nullptr);
    TMenuItem* items[3];
    for (auto*& item : items) {
        item = new TMenuItem(&form);
        item->RadioItem = true;
        item->GroupIndex = 1;
        menu.Items()->Add(item);
    }
    // With a group of its own, the third item keeps its check when the second one is checked and
    // clears the first.
    items[2]->GroupIndex = 2;
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    items[1]->SetChecked(true);
    EXPECT_FALSE(items[0]->Checked());
    EXPECT_TRUE(items[1]->Checked());
    EXPECT_TRUE(items[2]->Checked()); // another group

    int clicks = 0;
    items[0]->OnClick = [&](TObject* s) {
        EXPECT_EQ(s, items[0]);
        ++clicks;
    };
    items[0]->Enabled = false;
    items[0]->Click();
    EXPECT_EQ(clicks, 0);
    items[0]->Enabled = true;
    items[0]->AutoCheck = true;
    // AutoCheck makes the click itself check the item, which clears items[1] in the same group;
    // the handler still runs just once.
    items[0]->Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(items[0]->Checked());
    EXPECT_FALSE(items[1]->Checked());
    menu.Items()->Clear();
}

TEST(MenuTest, PopupRecordsThePointAndRunsOnPopup) {
    TComponent form(nullptr);
    auto* menu = new TPopupMenu(&form);
    std::string log;
    menu->OnPopup = [&](TObject*) { log += "popup;"; };
    menu->Popup(120, 340);
    EXPECT_EQ(log, "popup;");
    EXPECT_EQ(menu->PopupCount(), 1);
    EXPECT_EQ(menu->PopupPoint(), (TPoint{120, 340}));
}

TEST(MenuTest, RightClickOnAControlOpensItsPopupMenuAtTheScreenPoint) {
    TForm form(nullptr);
    form.SetBounds(100, 50, 300, 200);
    auto* panel = new TWinControl(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 20, 100, 100);
    auto* menu = new TPopupMenu(&form);
    panel->PopupMenu = menu;
    panel->ContextPopup(TPoint{5, 6});
    EXPECT_EQ(menu->PopupCount(), 1);
    // ContextPopup takes a point in the panel's own coordinates, while the menu records the screen
    // point, hence the conversion.
    EXPECT_EQ(menu->PopupPoint(), panel->ClientToScreen(TPoint{5, 6}));

    // A handled OnContextPopup keeps the menu closed.
    panel->OnContextPopup = [](TObject*, TPoint, bool& handled) { handled = true; };
    panel->ContextPopup(TPoint{5, 6});
    EXPECT_EQ(menu->PopupCount(), 1);
}

} // namespace

namespace {

// A single & marks the next character and is not shown, a doubled one shows as one &, and one at
// the end is dropped. With several marks the first names the accelerator, so "&Neu &Alt" gives N.
// In "Laden && &Speichern" the shown & is the 7th character and S the 9th.
TEST(MenuTest, CaptionsShowWithoutTheirMarksAndNameTheirAccelerator) {
    struct Case {
        const char* caption;
        const char* shown;
        int at; // 1-based position of the accelerator in the shown text
        char16_t accelerator;
    } cases[] = {
        {"&Datei", "Datei", 1, u'D'},
        {"Be&enden", "Beenden", 3, u'e'},
        {"&Öffnen", "Öffnen", 1, u'Ö'},
        {"Laden && &Speichern", "Laden & Speichern", 9, u'S'},
        {"&&Kopie", "&Kopie", 0, 0},
        {"&Neu &Alt", "Neu Alt", 1, u'N'},
        {"Ende&", "Ende", 0, 0},
        {"Ansicht", "Ansicht", 0, 0},
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Starting from -1 proves that the call writes 0 itself when a caption has no accelerator.
        int at = -1;
        EXPECT_EQ(MenuCaptionText(c.caption, &at), UnicodeString(c.shown));
        EXPECT_EQ(at, c.at);
        EXPECT_EQ(MenuAccelerator(c.caption), c.accelerator);
    }

    // A typed letter picks the accelerator in either case.
    struct Typed {
        char16_t accelerator, typed;
        bool picks;
    } typed[] = {
        {u'D', u'd', true}, {u'd', u'D', true},  {u'Ö', u'ö', true}, {u'ö', u'Ö', true},
        {u'1', u'1', true}, {u'D', u'e', false}, {u'ß', u'ß', true}, {u'-', u'-', true},
        {0, 0, false},      {u'Ö', u'o', false},
    };
    for (const Typed& t : typed)
        EXPECT_EQ(MenuAcceleratorMatches(t.accelerator, t.typed), t.picks)
            << int(t.accelerator) << " " << int(t.typed);
}

TEST(MenuTest, TheBarShowsTheCaptionWithItsAcceleratorUnderlined) {
    // The same bar with and without the mark: only a line below the
    // accelerator's letter differs, and the items take the widths of their
    // shown texts.
    auto bar = [](const char* first) {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 100);
        auto* menu = new TMainMenu(form.get());
        for (const char* caption : {first, "Hilfe"}) {
            auto* item = new TMenuItem(menu);
            item->SetCaption(caption);
            menu->Items()->Add(item);
        }
        form->Menu = menu;
        return form;
    };
    const auto marked = bar("Da&tei");
    const auto plain = bar("Datei");
    TCanvas measure;
    const TMenuItem* item = marked->Menu->Items()->Items(0);
    const TRect r = MenuBarItemRect(marked.get(), item);
    // The 16 is a margin of 8 on each side of the text, the same 8 that is added to find the
    // underlined letter below.
    EXPECT_EQ(r.Width(), measure.TextWidth("Datei") + 16);
    EXPECT_EQ(MenuBarItemRect(marked.get(), marked->Menu->Items()->Items(1)),
              MenuBarItemRect(plain.get(), plain->Menu->Items()->Items(1)));

    TBitmap a(300, kMenuBarHeight), b(300, kMenuBarHeight);
    PaintMenuBar(marked.get(), a.Canvas());
    PaintMenuBar(plain.get(), b.Canvas());
    // The underline belongs below the "t", so its span starts after the margin and the width of
    // "Da" and is as wide as that letter.
    const int left = r.Left + 8 + measure.TextWidth("Da");
    const int right = left + measure.TextWidth("t");
    int differing = 0, elsewhere = 0, rows = 0, lastRow = -1;
    for (int y = 0; y < kMenuBarHeight; ++y)
        for (int x = 0; x < 300; ++x) {
            if (a.Canvas().Pixel(x, y) == b.Canvas().Pixel(x, y))
                continue;
            // The column at right itself still counts as inside, which allows the line one pixel
            // more than the letter's width.
            if (x < left || x > right)
                ++elsewhere;
            else
                ++differing;
            // The scan goes row by row, so a row with differences is counted once, at its first
            // differing pixel.
            if (y != lastRow) {
                ++rows;
                lastRow = y;
            }
        }
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GE(differing, right - left);
    EXPECT_EQ(rows, 1) << "the underline is one line";
}

} // namespace
