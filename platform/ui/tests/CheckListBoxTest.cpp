#include "CheckLst.h"
#include "Controls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct CheckListFixture : ::testing::Test {
    TComponent owner{nullptr};
    TCheckListBox* list = new TCheckListBox(&owner);
    int checks = 0;

    void SetUp() override {
        list->OnClickCheck = [this](TObject*) { ++checks; };
        for (const char* s : {"ACh 1", "ACh 2", "DCh 1"})
            list->Items()->Add(s);
    }
    std::string Marks() const {
        std::string s;
        for (int i = 0; i < list->Items()->Count(); ++i)
            s += list->Checked(i) ? 'x' : '.';
        return s;
    }
};

using CheckListBoxTest = CheckListFixture;

TEST_F(CheckListBoxTest, MarksFromCodeRunNoHandlerAndIgnoreIndexesOutside) {
    EXPECT_EQ(Marks(), "...");
    list->SetChecked(1, true);
    list->SetChecked(3, true);
    list->SetChecked(-1, true);
    EXPECT_EQ(Marks(), ".x.");
    EXPECT_FALSE(list->Checked(3));
    EXPECT_FALSE(list->Checked(-1));
    list->CheckAll(true);
    EXPECT_EQ(Marks(), "xxx");
    list->CheckAll(false);
    EXPECT_EQ(Marks(), "...");
    EXPECT_EQ(checks, 0);
}

TEST_F(CheckListBoxTest, UserTickFlipsTheMarkThenRunsTheHandlerUnlessDisabled) {
    bool seenChecked = false;
    list->OnClickCheck = [&](TObject*) {
        ++checks;
        seenChecked = list->Checked(2);
    };
    list->UserToggle(2);
    EXPECT_TRUE(seenChecked);
    list->UserToggle(2);
    EXPECT_EQ(Marks(), "...");
    EXPECT_EQ(checks, 2);
    list->UserToggle(5);
    list->SetEnabled(false);
    list->UserToggle(0);
    EXPECT_EQ(Marks(), "...");
    EXPECT_EQ(checks, 2);
}

TEST_F(CheckListBoxTest, MarksFollowInsertsAndDeletionsAndAClearDropsThem) {
    list->SetChecked(0, true);
    list->SetChecked(2, true);
    list->Items()->Insert(1, "neu");
    EXPECT_EQ(Marks(), "x..x");
    list->Items()->Delete(0);
    EXPECT_EQ(Marks(), "..x");
    list->Items()->Clear();
    EXPECT_EQ(list->Items()->Count(), 0);
    EXPECT_FALSE(list->Checked(0));
    list->Items()->Add("wieder");
    EXPECT_EQ(Marks(), ".");
}

TEST_F(CheckListBoxTest, DrawsWithItsMarksToPng) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("checklist_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        TForm form(nullptr);
        form.SetBounds(0, 0, 200, 120);
        auto* box = new TCheckListBox(&form);
        box->SetParent(&form);
        box->SetBounds(10, 10, 180, 100);
        box->Items()->Add("Kanal 1");
        box->Items()->Add("Kanal 2");
        box->SetChecked(0, true);
        box->SetItemIndex(1);
        const auto file = dir / "checklist.png";
        ASSERT_TRUE(form.DrawToPng(UnicodeString(file.string())));
        EXPECT_GT(std::filesystem::file_size(file), 0u);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
