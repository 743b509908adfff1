#include "ImageComboBox.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ImageComboBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box->OnChange = [this](TObject* sender) {
            EXPECT_EQ(sender, box);
            ++changes;
        };
        // Values not in item order, as the mode list has them after deletions.
        box->Items()->Add("FFT automatisch", 0, 0);
        box->Items()->Add("FFT manuell", 1, 1);
        box->Items()->Add("Leistungsdichte", 3, 3);
        box->Items()->Add("Akustik", 5, 5);
    }
    TComponent owner{nullptr};
    TImageComboBox* box = new TImageComboBox(&owner);
    int changes = 0;
};

} // namespace

TEST_F(ImageComboBoxTest, ItemsKeepTextValueAndImage) {
    ASSERT_EQ(box->Items()->Count(), 4);
    TImageComboBoxItem item = box->Items()->Item(2);
    EXPECT_EQ(item.Description, UnicodeString("Leistungsdichte"));
    EXPECT_EQ(item.Value, 3);
    EXPECT_EQ(item.ImageIndex, 3);
    EXPECT_EQ(box->Items()->Item(9).Value, 0); // out of range: a default item
    EXPECT_EQ(box->Items()->IndexOfValue(5), 3);
    EXPECT_EQ(box->Items()->IndexOfValue(2), -1);
    box->Items()->SetItem(1, {"FFT manuell (neu)", 7, 2});
    EXPECT_EQ(box->Items()->Item(1).Value, 7);
    EXPECT_EQ(box->Items()->Item(1).ImageIndex, 2);
    EXPECT_EQ(box->Style(), csDropDownList);
}

TEST_F(ImageComboBoxTest, ChoiceByValueFollowsDeletionsAndRunsNoHandler) {
    struct Step {
        const char* what;
        int deleteIndex; // -1: none
        int selectValue; // -1: none
        bool selected;
        int itemIndex, value;
    };
    const Step steps[] = {
        {"choose 3", -1, 3, true, 2, 3},
        {"missing value keeps the choice", -1, 4, false, 2, 3},
        {"delete before the chosen", 0, -1, false, 1, 3},
        {"choose 5", -1, 5, true, 2, 5},
        {"delete the chosen", 2, -1, false, -1, -1},
        {"choose 1", -1, 1, true, 0, 1},
        {"delete out of range", 7, -1, false, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.deleteIndex >= 0)
            box->Items()->Delete(s.deleteIndex);
        if (s.selectValue >= 0) {
            EXPECT_EQ(box->SelectByValue(s.selectValue), s.selected);
        }
        EXPECT_EQ(box->ItemIndex(), s.itemIndex);
        EXPECT_EQ(box->Value(), s.value);
    }
    box->SetItemIndex(1);
    EXPECT_EQ(changes, 0);
    // Values stay with their texts when the list is reordered.
    TComboBox* plain = box;
    plain->Items()->Exchange(0, 1);
    EXPECT_EQ(box->Items()->Item(0).Description, UnicodeString("Leistungsdichte"));
    EXPECT_EQ(box->Items()->Item(0).Value, 3);
    EXPECT_EQ(box->Items()->Item(1).Value, 1);
    box->Items()->Clear();
    EXPECT_EQ(box->Items()->Count(), 0);
    EXPECT_EQ(box->Value(), -1);
    EXPECT_FALSE(box->SelectByValue(1));
}

TEST_F(ImageComboBoxTest, OnlyTheUsersChoiceRunsOnChange) {
    box->UserSelect(3);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box->Value(), 5);
    EXPECT_EQ(box->Text(), UnicodeString("Akustik"));
    box->UserSelect(3); // the same item again still counts as a choice
    EXPECT_EQ(changes, 2);
    box->UserSelect(9); // no such item
    box->SetEnabled(false);
    box->UserSelect(0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(box->Value(), 5);
}

TEST_F(ImageComboBoxTest, DrawsTheChosenTextBehindItsPicture) {
    TImageList images(&owner);
    box->SelectByValue(1);
    auto paint = [&](TCustomImageList* list) {
        box->Images = list;
        auto bitmap = std::make_unique<TBitmap>(box->Width(), box->Height());
        box->Paint(bitmap->Canvas());
        return bitmap;
    };
    auto plain = paint(nullptr);
    auto withImage = paint(&images);
    // The picture's frame stands where the text began.
    const int y = box->Height() / 2;
    EXPECT_EQ(withImage->Pixel(3, y), ColorToRGB(clGray));
    EXPECT_NE(plain->Pixel(3, y), ColorToRGB(clGray));
    // The text moved right: something drawn beyond the picture.
    bool text = false;
    for (int x = 3 + images.Width + 3; x < 60 && !text; ++x)
        for (int yy = 3; yy < box->Height() - 3 && !text; ++yy)
            text = withImage->Pixel(x, yy) != ColorToRGB(clWindow);
    EXPECT_TRUE(text);
}
