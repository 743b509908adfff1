// Measuring points of the wind-turbine window: what a tree click offers
// (plant pages, places, start-delay minimum), what applying a mode sets
// (plant values, the place's picture), the plant-choice pictures, the mode
// of a stored result and the chains kept over a sequential restart.
#include "Wind3834Rig.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_WindEnergy.h"
#include "StdCtrls.h"
#include "VAZIvDetectors.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wind3834_points {

std::vector<std::string> Items(TComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->Items()->Count(); ++i)
        items.push_back(box->Items()->Strings(i).ToUtf8());
    return items;
}

// The shown plant pages with their captions, "" for a hidden page.
std::vector<std::string> PlantTabs(TForm_Pellam3834& w) {
    TFrame_Config_MemoChoice* c = w.Frame_Config_MemoChoice;
    std::vector<std::string> tabs;
    for (TTabSheet* t : {c->TabSheet_FirstMeasurement, c->TabSheet_SecondMeasurement,
                         c->TabSheet_ThirdMeasurement})
        tabs.push_back(t->TabVisible() ? t->Caption().ToUtf8() : "");
    return tabs;
}

MeasurementModeT* ModeOf(TForm_Pellam3834& w, int id) {
    TTreeNode* node = w.FindModeNodeById(id);
    return node ? static_cast<MeasurementModeT*>(node->Data()) : nullptr;
}

} // namespace wind3834_points

TEST(Wind3834WindowPoints, AClickOffersThePagesPlacesAndStartDelayOfTheMode) {
    using namespace wind3834_points;
    struct CaseT {
        unsigned type;
        int id;
        std::vector<std::string> tabs;
        std::vector<std::string> places;
        std::vector<std::string> items; // of ComboBox_Measurement, combined only
        double delayMinimum;
    };
    const std::vector<CaseT> cases = {
        {172,
         140,
         {"1.", "2.", "3."},
         {"Getriebe Antriebsstufe", "Getriebe mittlere Stufe", "Getriebe Abtriebsstufe"},
         {"1. Beschleunigung 0,1..10 Hz", "2. Beschleunigung 10..2000 Hz", "3. Geschwindigkeit"},
         30},
        {170, 140, {"1.", "2.", "3."}, {"am Getriebehauptlager"}, {}, 30},
        {170,
         104,
         {"", "", "1."},
         {"Hauptlagerfuss 1. Pos.", "Hauptlagerfuss 2. Pos.", "Generatorende 1. Pos.",
          "Generatorende 2. Pos."},
         {},
         90},
        {172, 237, {"", "", "1."}, {"Hauptlagerfuss", "Generatorende"}, {}, 90},
        {170, 105, {"1.", "", "2."}, {}, {"1. Beschleunigung", "2. Geschwindigkeit"}, 90},
        {170, 113, {"1.", "", ""}, {"unter Azimutlager"}, {}, 30},
        {172, 238, {"1.", "", ""}, {"oberhalb Turmflansch"}, {}, 30},
        {170, 122, {"", "", "1."}, {"Lagergehaeuse 1. Pos.", "Lagergehaeuse 2. Pos."}, {}, 2},
        {170, 132, {"1.", "", "2."}, {"vorderes Lagergehaeuse"}, {}, 30},
        {170, 138, {"", "1.", ""}, {"am Getriebehauptlager"}, {}, 2},
        {170, 147, {"1.", "", ""}, {"am Getriebeeingangslager", "am Getriebeaussenlager"}, {}, 2},
        {172,
         158,
         {"1.", "", "2."},
         {"am Lagergehaeuse 1. Pos.", "am Lagergehaeuse 2. Pos."},
         {},
         2},
    };
    for (const CaseT& c : cases) {
        wind3834_rig::Rig rig(wind3834_rig::Options(c.type));
        TForm_Pellam3834& w = *rig.form;
        ASSERT_TRUE(wind3834_rig::Click(w, c.id)) << c.id;
        TFrame_Config_MemoChoice* choice = w.Frame_Config_MemoChoice;
        EXPECT_EQ(PlantTabs(w), c.tabs) << c.type << " " << c.id;
        if (!c.places.empty()) {
            EXPECT_EQ(Items(choice->ComboBox_Place), c.places) << c.type << " " << c.id;
        }
        EXPECT_EQ(choice->ComboBox_Place->ItemIndex(), 0);
        if (!c.items.empty()) {
            EXPECT_EQ(Items(w.ComboBox_Measurement), c.items) << c.id;
        }
        EXPECT_TRUE(choice->Enabled());
        EXPECT_TRUE(choice->ComboBox_Place->Visible());
        EXPECT_TRUE(choice->PageControl_WindEnergiePlant->Visible());
        EXPECT_DOUBLE_EQ(w.VrNumEdit_DelayStart->MinValue(), c.delayMinimum) << c.id;
        // The edit stood at the old minimum and follows the new one.
        EXPECT_DOUBLE_EQ(w.VrNumEdit_DelayStart->Value(), c.delayMinimum) << c.id;
    }
}

TEST(Wind3834WindowPoints, AGroupNodeDisablesThePlantSettings) {
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    ASSERT_TRUE(wind3834_rig::Click(w, 104));
    ASSERT_TRUE(wind3834_rig::Click(w, 136));
    EXPECT_FALSE(w.Frame_Config_MemoChoice->Enabled());
    EXPECT_FALSE(w.Frame_Config_MemoChoice->ComboBox_Place->Visible());
    EXPECT_FALSE(w.Frame_Config_MemoChoice->PageControl_WindEnergiePlant->Visible());
}

// The combined gearbox mode shows a second value bar per axis; leaving it
// gives the room back.
TEST(Wind3834WindowPoints, TheCombinedGearboxModeShowsTheSecondValueBar) {
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    const int before = w.Panel_X->Height();
    const int bar = w.StatusBar_ExtraValues2_X->Height();
    ASSERT_FALSE(w.StatusBar_ExtraValues2_X->Visible());
    ASSERT_TRUE(wind3834_rig::Click(w, 140));
    EXPECT_TRUE(w.StatusBar_ExtraValues2_Y->Visible());
    EXPECT_EQ(w.Panel_X->Height(), before + bar);
    ASSERT_TRUE(wind3834_rig::Click(w, 137));
    ASSERT_TRUE(wind3834_rig::Click(w, 104));
    EXPECT_FALSE(w.StatusBar_ExtraValues2_Z->Visible());
    EXPECT_EQ(w.Panel_X->Height(), before);
}

TEST(Wind3834WindowPoints, ThePlaceChoiceStaysOnlyWhereTheNewListHoldsItsText) {
    using namespace wind3834_points;
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    TComboBox* place = w.Frame_Config_MemoChoice->ComboBox_Place;
    // Rotor bearing, position 2, and the same list again: kept.
    ASSERT_TRUE(wind3834_rig::Click(w, 121));
    place->SetItemIndex(1);
    ASSERT_TRUE(wind3834_rig::Click(w, 122));
    EXPECT_EQ(place->Text().ToUtf8(), "Lagergehaeuse 2. Pos.");
    // The nacelle's list holds another text there: back to the first.
    ASSERT_TRUE(wind3834_rig::Click(w, 103));
    EXPECT_EQ(place->ItemIndex(), 0);
    place->SetItemIndex(1);
    ASSERT_TRUE(wind3834_rig::Click(w, 113));
    EXPECT_EQ(place->Text().ToUtf8(), "unter Azimutlager");
}

// Applying a mode copies the frames' plant values and shows the picture of
// the chosen place; the 2015 edition has pictures of its own.
TEST(Wind3834WindowPoints, ApplyingAModeTakesThePlantValuesAndThePlacePicture) {
    struct CaseT {
        unsigned type;
        int id;
        int place;
        TImage* TForm_Pellam3834::*picture;
    };
    const CaseT cases[] = {
        {170, 121, 1, &TForm_Pellam3834::Image_2P_RotorBearing_Back},
        {172, 240, 1, &TForm_Pellam3834::Image_2P_RotorBearing_Back15},
        {172, 244, 2, &TForm_Pellam3834::Image_Gearbox3},
        {170, 103, 3, &TForm_Pellam3834::Image_Base_Back2},
        {170, 113, 0, &TForm_Pellam3834::Image_Tower},
    };
    for (const CaseT& c : cases) {
        wind3834_rig::Rig rig(wind3834_rig::Options(c.type));
        TForm_Pellam3834& w = *rig.form;
        ASSERT_TRUE(wind3834_rig::Click(w, c.id));
        w.Frame_Config_MemoChoice->ComboBox_Place->SetItemIndex(c.place);
        w.ChooseMeasurement();
        EXPECT_EQ(w.MeasurementPicture, w.*c.picture) << c.id;
        ASSERT_NE(w.MeasurementPicture, nullptr);
        EXPECT_TRUE(w.MeasurementPicture->Visible());
        EXPECT_FALSE(w.SpeedButton_Detail->Visible());
        EXPECT_TRUE(w.SpeedButton_Total->Down());
        EXPECT_FALSE(w.ComboBox_Measurement->Visible());
        const MeasurementModeT* mode = w.currentMode;
        const int b = WindBandIndex(mode->place);
        EXPECT_DOUBLE_EQ(w.BandPlantValues[b][0], mode->limitValue1);
        EXPECT_DOUBLE_EQ(w.BandPlantValues[b][1], mode->limitValue2);
        // The next mode hides the picture of the last.
        TImage* shown = w.MeasurementPicture;
        ASSERT_TRUE(wind3834_rig::Click(w, c.type == 172 ? 247 : 147));
        w.Frame_Config_MemoChoice->ComboBox_Place->SetItemIndex(0);
        w.ChooseMeasurement();
        EXPECT_FALSE(shown->Visible());
        ASSERT_NE(w.MeasurementPicture, nullptr);
        EXPECT_TRUE(
            w.MeasurementPicture->Name().ToUtf8().starts_with("Image_GearboxGenerator_Front"));
    }
}

TEST(Wind3834WindowPoints, AppliedCombinedModesShowTheBandOfTheMeasurementItem) {
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    ASSERT_TRUE(wind3834_rig::Click(w, 140));
    w.ComboBox_Measurement->SetItemIndex(1);
    w.ChooseMeasurement();
    EXPECT_EQ(w.currentMode->place, 15);
    EXPECT_TRUE(w.ComboBox_Measurement->Visible());
    // The plant values of each band, from its frame.
    TFrame_Config_MemoChoice* c = w.Frame_Config_MemoChoice;
    EXPECT_DOUBLE_EQ(w.BandPlantValues[1][0], 7.5);
    EXPECT_DOUBLE_EQ(w.BandPlantValues[2][1], 5.6);
    EXPECT_DOUBLE_EQ(static_cast<double>(w.GetLimitValue(2)),
                     c->Frame_Config_WindEnergy2->VrNumEdit_PlantValue1->Value());
    EXPECT_DOUBLE_EQ(static_cast<double>(w.GetLimitValue(3)), 12.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(w.GetBandLimitValue(14, 2)), 0.3);
    EXPECT_DOUBLE_EQ(static_cast<double>(w.GetBandLimitValue(16, 3)), 5.6);
    EXPECT_EQ(w.GetBandLimitValue(13, 2), 0);
}

TEST(Wind3834WindowPoints, ThePlantChoicePictureFollowsThePlace) {
    wind3834_rig::Rig rig(wind3834_rig::Options(172));
    TForm_Pellam3834& w = *rig.form;
    TFrame_Config_MemoChoice* c = w.Frame_Config_MemoChoice;
    ASSERT_TRUE(wind3834_rig::Click(w, 244));
    c->ComboBox_Place->SetItemIndex(1);
    w.ComboBox_PlaceChange(c->ComboBox_Place);
    EXPECT_EQ(w.PlantChoicePicture, c->Image_Choice_Gearbox2);
    EXPECT_TRUE(c->Image_Choice_Gearbox2->Visible());
    // A text not in the table shows nothing and keeps the hidden picture.
    c->ComboBox_Place->Items()->Add("irgendwo");
    c->ComboBox_Place->SetItemIndex(3);
    w.ComboBox_PlaceChange(c->ComboBox_Place);
    EXPECT_FALSE(c->Image_Choice_Gearbox2->Visible());
    EXPECT_EQ(w.PlantChoicePicture, c->Image_Choice_Gearbox2);
    // "neben Generatorwelle" has no picture on either page.
    c->ComboBox_Place->Items()->Add("neben Generatorwelle");
    c->ComboBox_Place->SetItemIndex(4);
    w.ComboBox_PlaceChange(c->ComboBox_Place);
    EXPECT_EQ(w.PlantChoicePicture, nullptr);
    EXPECT_EQ(w.MeasurementPageImage("neben Generatorwelle"), nullptr);
    // The graphics page shows the picture of the place when it opens.
    ASSERT_TRUE(wind3834_rig::Click(w, 240));
    c->ComboBox_Place->SetItemIndex(0);
    c->PageControl_WindEnergiePlant->SetActivePage(c->TabSheet_Graphics);
    w.PageControl_WindEnergiePlantChange(c->PageControl_WindEnergiePlant);
    EXPECT_EQ(w.PlantChoicePicture, c->Image_Choice_2P_RotorBearing_Front15);
}

// A stored result finds the mode whose short name it carries, so every band
// mode of the edition reloads under itself; a name that is no short name
// falls back to the plant part and band words.
TEST(Wind3834WindowPoints, StoredResultsFindTheModeOfTheirShortName) {
    using namespace wind3834_points;
    const std::vector<int> ids2009 = {103, 104, 113, 114, 121, 122, 130, 131,
                                      137, 138, 139, 147, 148, 156, 157};
    const std::vector<int> ids2015 = {236, 237, 238, 239, 240, 241, 242, 243,
                                      244, 245, 139, 247, 248, 249, 250};
    for (unsigned type : {170u, 172u}) {
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        TForm_Pellam3834& w = *rig.form;
        for (int id : type == 172 ? ids2015 : ids2009) {
            MeasurementModeT* mode = ModeOf(w, id);
            ASSERT_NE(mode, nullptr) << id;
            EXPECT_EQ(w.FindModeNode(mode->GetShortName()), mode) << type << " " << id;
            EXPECT_EQ(w.FindModeNode(mode->GetShortName(), *mode), mode) << id;
        }
        // Combined modes and groups are never found.
        EXPECT_EQ(w.FindModeNode(ModeOf(w, 140)->GetShortName()) == ModeOf(w, 140), false);
        EXPECT_EQ(w.FindModeNode("Fremde Messung"), nullptr);
    }
    wind3834_rig::Rig rig2015(wind3834_rig::Options(172));
    TForm_Pellam3834& w = *rig2015.form;
    EXPECT_EQ(w.FindModeNode("Getriebe, Geschwindigkeit (Messung nach VDI 3834:2015)"),
              ModeOf(w, 139));
    EXPECT_EQ(w.FindModeNode("Rotorlager alt Beschleunigung (Messung nach VDI 3834:2015)"),
              ModeOf(w, 240));
    EXPECT_EQ(w.FindModeNode("Generator alt Geschwindigkeit (Messung nach VDI 3834:2015)"),
              ModeOf(w, 248));
    // A 2009 result finds no mode in the 2015 tree, but the gearbox velocity
    // mode, which both editions share.
    EXPECT_EQ(w.FindModeNode("Gondel Beschleunigung"), nullptr);
    EXPECT_EQ(w.FindModeNode("Getriebe Geschwindigkeit"), ModeOf(w, 139));
}

// Between the measurements of a sequence every measured band chain of every
// axis keeps one interval RMS module, so that the restart finds the chain
// built; the release takes them all away again.
TEST(Wind3834WindowPoints, ASequentialRestartKeepsOneModuleOnEachMeasuredBandChain) {
    using namespace wind3834_points;
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    TForm_Pellam3834& w = *rig.form;
    // The chains' last modules, standing in for the built band chains, each
    // with the channel's endpoint under it.
    VAZIvTRMS* ends[3][3];
    VAZIvTRMS* endpoints[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            ends[a][b] = new VAZIvTRMS;
            endpoints[a][b] = nullptr;
            ASSERT_GE(VAZAutoConnect(endpoints[a][b], ends[a][b]), 0);
            w.AxisChannels[a]->Bands[b].output = ends[a][b];
        }
    ASSERT_TRUE(wind3834_rig::Click(w, 105));
    w.ChooseMeasurement();
    EXPECT_EQ(w.AdvanceSequence(), 1);
    EXPECT_TRUE(w.keepExtraChains);
    for (int a = 0; a < 3; ++a) {
        // The nacelle measures bands 14 and 16.
        ASSERT_NE(w.KeptBandModules[a][0], nullptr);
        EXPECT_EQ(w.KeptBandModules[a][0]->GetParent(), ends[a][0]);
        EXPECT_EQ(w.KeptBandModules[a][1], nullptr);
        ASSERT_NE(w.KeptBandModules[a][2], nullptr);
        EXPECT_EQ(w.KeptBandModules[a][2]->GetParent(), ends[a][2]);
    }
    // A second keep adds nothing to a chain that keeps one already.
    VAZModule* first = w.KeptBandModules[1][2];
    EXPECT_EQ(w.AdvanceSequence(), 1);
    EXPECT_EQ(w.KeptBandModules[1][2], first);
    EXPECT_EQ(ends[1][2]->GetConnectedModuleList().size(), 2u);

    EXPECT_EQ(w.ReleaseExtraChains(), 1);
    EXPECT_FALSE(w.keepExtraChains);
    // The chain stays with its endpoint.
    EXPECT_EQ(ends[1][2]->GetConnectedModuleList().size(), 1u);
    for (auto& axis : w.KeptBandModules)
        for (VAZModule* kept : axis)
            EXPECT_EQ(kept, nullptr);
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            w.AxisChannels[a]->Bands[b].output = nullptr;
            // The last child leaving takes its chain with it.
            endpoints[a][b]->DisconnectFromParent();
            delete endpoints[a][b];
        }
}
