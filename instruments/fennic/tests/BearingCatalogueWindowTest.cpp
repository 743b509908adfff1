// The bearing catalogue in the analyzer window: created hidden over the
// client area, shown in place of the chart while the user table's "Import"
// button is down, and a bearing taken from it landing in the user's table of
// the same window.
#include "FennicRigSupport.h"

#include "Buttons.h"
#include "DBTreeList.h"
#include "Dirhelper.h"
#include "ExtCtrls.h"
#include "FennicFrameBearing.h"
#include "FennicFrameBearingDB.h"
#include "StdCtrls.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using fennic_rig::ChooseMode;
using fennic_rig::FennicRig;

// The base directory lasts the whole run: tests after this one may still
// look into the configuration directory, which is left empty.
const TempDirT& CatalogueBaseDir() {
    static const TempDirT dir{"bearingcatalogue-window"};
    return dir;
}

class BearingCatalogueWindow : public ::testing::Test {
protected:
    BearingCatalogueWindow() {
        std::filesystem::remove_all(CatalogueBaseDir().file("1.9.0"));
        SetDefaultBaseDir(CatalogueBaseDir().upath());
        rig = std::make_unique<FennicRig>();
        rig->Apply({"NumChannels=1", rig->InputLine(0, 0)});
    }
    ~BearingCatalogueWindow() override {
        rig.reset();
        std::filesystem::remove_all(CatalogueBaseDir().file("1.9.0"));
        SetDefaultBaseDir(CatalogueBaseDir().upath());
    }

    std::unique_ptr<FennicRig> rig;
};

TEST_F(BearingCatalogueWindow, ImportShowsTheCatalogueInPlaceOfTheChart) {
    TForm_Fennic* form = rig->form;
    TFrame_BearingDB* catalogue = form->BearingDBFrame;
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->Name(), "Frame_BearingDB");
    EXPECT_EQ(catalogue->Parent(), form);
    EXPECT_EQ(catalogue->Align(), alClient);
    EXPECT_FALSE(catalogue->Visible());

    ChooseMode(form, 2);
    TFrame_Bearing* bearing = form->BearingFrame;
    ASSERT_TRUE(bearing->UserTableOpened);

    // Without a catalogue the frame says so; the chart is away meanwhile.
    bearing->SpeedButton_Import->Click();
    ASSERT_TRUE(bearing->SpeedButton_Import->Down());
    EXPECT_TRUE(catalogue->Visible());
    EXPECT_FALSE(form->Panel_ChartExt->Visible());
    EXPECT_FALSE(form->Panel_Buttons->Visible());
    EXPECT_EQ(catalogue->Label_Error->Caption(), "Es wurde keine Datenbank gefunden.");

    bearing->SpeedButton_Import->Click();
    EXPECT_FALSE(bearing->SpeedButton_Import->Down());
    EXPECT_FALSE(catalogue->Visible());
    EXPECT_TRUE(form->Panel_ChartExt->Visible());
    EXPECT_TRUE(form->Panel_Buttons->Visible());

    // With the catalogue in place the next showing lists it; a bearing taken
    // from it appears in the user's table of the same window.
    std::filesystem::copy_file(std::string(PX_TEST_DATA_DIR) +
                                   "/../../common/tests/data/bearing_catalogue.db",
                               GetDefaultConfigDir().ToUtf8() + "/Pexaro.db");
    bearing->SpeedButton_Import->Click();
    ASSERT_TRUE(catalogue->IsOpened()) << catalogue->Label_Error->Caption().ToUtf8();
    catalogue->Edit_TypeFilter->SetText("NU");
    catalogue->BitBtn_Use->Click();
    EXPECT_TRUE(catalogue->Visible());
    EXPECT_GE(bearing->FindBearing("Orvask", "NU 2208", 2010), 0);
}

} // namespace
