// The two views, the settings the window writes and reads (the base's only),
// and the window as a user sees it drawn.
#include "BrandFooterCheck.h"
#include "ControllerRigSupport.h"
#include "LayoutCheck.h"
#include "PictureCheck.h"
#include "SettingsKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using controller_rig::ControllerRig;
using controller_rig::ScopedUserLanguageT;

class ViewsTest : public ::testing::Test {
protected:
    ScopedUserLanguageT language{"de_DE.UTF-8"};
    ControllerRig rig;
};

TEST_F(ViewsTest, CompressedViewShowsTheDisplayPartWithTheBrandStripBelowIt) {
    TForm_HVK_Controller* form = rig.form;
    rig.AddRows(2);
    ASSERT_EQ(form->VirtF(403, nullptr), 0);
    EXPECT_EQ(form->InternalF(202, nullptr), 0);
    // 19 strip + 100 to the view button's bottom + 1 line + 1.
    EXPECT_EQ(form->ClientHeight(), 121);
    EXPECT_EQ(form->Button_Settings->Caption().ToUtf8(), "Erweitert >>");
    const TRect button = RectInForm(form, form->Button_Settings);
    const TRect strip = RectInForm(form, form->Panel_Copyright);
    const TRect line = RectInForm(form, form->Shape_CopyrightLine);
    EXPECT_TRUE(form->Panel_Copyright->Visible());
    EXPECT_EQ(strip.Bottom, form->ClientHeight());
    EXPECT_EQ(line.Bottom, strip.Top);
    EXPECT_GE(line.Top, button.Bottom);

    ASSERT_EQ(form->VirtF(402, nullptr), 0);
    EXPECT_EQ(form->InternalF(202, nullptr), 1);
    EXPECT_EQ(form->Height(), 155 + 39 * 3);
    EXPECT_EQ(form->Button_Settings->Caption().ToUtf8(), "<< Nur Anzeige");
    // Every row whole inside the list, the strip below the last.
    const TRect box = RectInForm(form, form->ScrollBox_Channels);
    EXPECT_EQ(box.Bottom - box.Top, 39 * 3);
    EXPECT_EQ(RectInForm(form, form->Shape_CopyrightLine).Top, box.Bottom);

    form->Button_Settings->Click();
    EXPECT_EQ(form->ClientHeight(), 121);
    form->Button_Settings->Click();
    EXPECT_EQ(form->Height(), 155 + 39 * 3);
}

// The window writes the base's keys and nothing of its own; reading them
// sets the view and leaves the rows.
TEST_F(ViewsTest, SettingsAreTheBasesOnly) {
    rig.AddRows(1);
    const auto keys = SettingsKeys(rig.Written());
    std::set<std::string> names;
    for (const auto& [key, value] : keys)
        names.insert(key);
    const std::set<std::string> base = {"IDNr",     "Version",    "Build",     "Left",
                                        "Top",      "SizeW",      "SizeH",     "State",
                                        "Expanded", "SwitchedOn", "EnumIndex", "NumRI"};
    EXPECT_EQ(names, base);
    EXPECT_EQ(keys.at("IDNr"), "800");
    EXPECT_EQ(keys.at("Version"), "1.9");
    EXPECT_EQ(keys.at("Expanded"), "1");

    rig.Apply({"Expanded=0", "Left=40", "Top=50", "Input 0=" + rig.InputID(2).ToUtf8()}, 1);
    EXPECT_FALSE(rig.form->Expanded);
    EXPECT_EQ(rig.form->Left(), 40);
    EXPECT_EQ(rig.RowCount(), 2);
    EXPECT_EQ(rig.Row(0)->EngineInput(), rig.inputs[0].get());
    rig.Apply({"Expanded=1"}, 1);
    EXPECT_TRUE(rig.form->Expanded);
    EXPECT_EQ(rig.form->Height(), 155 + 39 * 2);
}

TEST_F(ViewsTest, TheWindowDrawnToPngInBothViews) {
    TempDirT dir;
    rig.AddRows(2);
    for (bool expanded : {true, false}) {
        SCOPED_TRACE(expanded);
        rig.form->VirtF(expanded ? 402 : 403, nullptr);
        const std::string file = dir.file(expanded ? "expanded.png" : "compressed.png");
        ASSERT_TRUE(rig.form->DrawToPng(UnicodeString::FromUtf8(file)));
        EXPECT_EQ(PngFileSize(file), std::make_pair(rig.form->Width(), rig.form->Height()));
        TBitmap picture;
        rig.form->PaintTo(picture);
        // The three count fields are drawn in their colours.
        for (TPanel* panel : {rig.form->Panel_Yellow, rig.form->Panel_Green, rig.form->Panel_Red}) {
            const TRect r = RectInForm(rig.form, panel);
            EXPECT_GT(CountPixelsOfColour(picture, panel->Color(), r), r.Width() * r.Height() / 2);
        }
    }
}

// Notice and link, the link in its normal and its hover look, take the
// brand's colour.
TEST_F(ViewsTest, BrandShowsItsNoticeAndLinkInItsColour) {
    TForm_HVK_Controller* form = rig.form;
    for (int brand : {0, 1, 2, 3}) {
        SCOPED_TRACE(brand);
        const auto b = static_cast<unsigned>(brand);
        EXPECT_EQ(form->ApplyCompany(brand), 0);
        EXPECT_EQ(form->Label_Copyright->Caption(), form->GetCompanyCopyright(b, 2002));
        EXPECT_EQ(form->Label_Copyright->Alignment, taRightJustify);
        EXPECT_EQ(form->VrWebLabel1->Caption(), form->GetCompanyWebAddress(b));
        EXPECT_EQ(form->VrWebLabel1->URL, form->GetCompanyURL(b));
        const TColor colour = form->GetCompanyColor(b);
        EXPECT_EQ(form->Label_Copyright->Font().Color, colour);
        EXPECT_EQ(form->VrWebLabel1->Font().Color, colour);
        EXPECT_EQ(form->VrWebLabel1->HotFont.Color, colour);
    }
}

TEST_F(ViewsTest, BrandFootersAreReadableForEveryBrand) {
    ExpectReadableBrandFootersOf(rig.form, rig.form->Image_Brannok);
}

TEST(ViewsLayout, NothingOverlapsOrIsCutInEitherLanguage) {
    for (const char* language : {"de_DE.UTF-8", "en_US.UTF-8"}) {
        SCOPED_TRACE(language);
        ScopedUserLanguageT scoped(language);
        ControllerRig rig;
        rig.AddRows(2);
        for (int row = 0; row < 3; ++row)
            rig.Frame(row)->ComboBox_Gain->UserSelect(3);
        layout_check::ExpectCleanLayout(rig.form);
    }
}

} // namespace
