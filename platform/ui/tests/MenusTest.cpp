#include "Menus.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(newAt->Items(3)->Tag, 2);
    EXPECT_EQ(newAt->Items(3)->MenuIndex(), 3);
    EXPECT_EQ(form.ComponentCount(), 6);

    // "Remove and free every sub-item".
    newAt->Clear();
    EXPECT_EQ(newAt->Count(), 0);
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
    EXPECT_THROW(b->Add(a), EMenuError);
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
    EXPECT_EQ(menu->PopupPoint(), panel->ClientToScreen(TPoint{5, 6}));

    // A handled OnContextPopup keeps the menu closed.
    panel->OnContextPopup = [](TObject*, TPoint, bool& handled) { handled = true; };
    panel->ContextPopup(TPoint{5, 6});
    EXPECT_EQ(menu->PopupCount(), 1);
}

} // namespace
