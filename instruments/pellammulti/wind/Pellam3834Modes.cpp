// The measuring points of the wind-turbine window: what a click in the mode
// tree shows, what applying a mode sets, the position pictures, the mode of
// a stored result and the chains kept between sequential measurements.
#include "Pellam3834Form.h"

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_WindEnergy.h"
#include "MultiText.h"
#include "StdCtrls.h"
#include "VAZIvDetectors.h"
#include "Vr.h"

#include <cstring>

namespace {

// A position text with its pictures: measurement page and plant-choice page,
// each for the 2009 and the 2015 edition.
struct PositionPicturesT {
    // The untranslated German text is the key. PositionTexts hands the same spelling to the place
    // list through MultiTr, and the lookups translate this key again to compare. A text changed in
    // one place but not in the other no longer finds its picture.
    const char* text;
    // Pointers to members let one constant table serve any window: it names the control, and the
    // lookup applies the name to the window or frame at hand. The images may therefore still be
    // null when the table is built.
    TImage* TForm_PellamMulti::*page2009;
    TImage* TForm_Pellam3834::*page2015;
    TImage* TFrame_Config_MemoChoice::*choice2009;
    TImage* TFrame_Config_MemoChoice::*choice2015;
};

// A null 2015 member means the 2009 picture serves both editions.
const PositionPicturesT kPositionPictures[] = {
    {"Hauptlagerfuss 1. Pos.", &TForm_PellamMulti::Image_MainBearing1, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_MainBearing1, nullptr},
    {"Hauptlagerfuss", &TForm_PellamMulti::Image_MainBearing1, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_MainBearing1, nullptr},
    {"Hauptlagerfuss 2. Pos.", &TForm_PellamMulti::Image_MainBearing2, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_MainBearing2, nullptr},
    {"Generatorende 1. Pos.", &TForm_PellamMulti::Image_Base_Back1, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_Base_Back1, nullptr},
    {"Generatorende", &TForm_PellamMulti::Image_Base_Back1, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_Base_Back1, nullptr},
    {"Generatorende 2. Pos.", &TForm_PellamMulti::Image_Base_Back2, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_Base_Back2, nullptr},
    {"unter Azimutlager", &TForm_PellamMulti::Image_Tower, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_Tower, nullptr},
    {"oberhalb Turmflansch", &TForm_PellamMulti::Image_Tower, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_Tower, nullptr},
    {"Lagergehaeuse 1. Pos.", &TForm_PellamMulti::Image_2P_RotorBearing_Front,
     &TForm_Pellam3834::Image_2P_RotorBearing_Front15,
     &TFrame_Config_MemoChoice::Image_Choice_2P_RotorBearing_Front,
     &TFrame_Config_MemoChoice::Image_Choice_2P_RotorBearing_Front15},
    {"Lagergehaeuse 2. Pos.", &TForm_PellamMulti::Image_2P_RotorBearing_Back,
     &TForm_Pellam3834::Image_2P_RotorBearing_Back15,
     &TFrame_Config_MemoChoice::Image_Choice_2P_RotorBearing_Back,
     &TFrame_Config_MemoChoice::Image_Choice_2P_RotorBearing_Back15},
    {"vorderes Lagergehaeuse", &TForm_PellamMulti::Image_RotorBearing1,
     &TForm_Pellam3834::Image_RotorBearing15, &TFrame_Config_MemoChoice::Image_Choice_RotorBearing1,
     &TFrame_Config_MemoChoice::Image_Choice_RotorBearing15},
    {"am Getriebehauptlager", &TForm_PellamMulti::Image_Gearbox, nullptr,
     &TFrame_Config_MemoChoice::Image_Choice_Gearbox, nullptr},
    {"am Getriebeeingangslager", &TForm_PellamMulti::Image_GearboxGenerator_Front,
     &TForm_Pellam3834::Image_GearboxGenerator_Front15,
     &TFrame_Config_MemoChoice::Image_Choice_GearboxGenerator_Front,
     &TFrame_Config_MemoChoice::Image_Choice_GearboxGenerator_Front15},
    {"am Getriebeaussenlager", &TForm_PellamMulti::Image_GearboxGenerator_Back,
     &TForm_Pellam3834::Image_GearboxGenerator_Back15,
     &TFrame_Config_MemoChoice::Image_Choice_GearboxGenerator_Back,
     &TFrame_Config_MemoChoice::Image_Choice_GearboxGenerator_Back15},
    {"am Lagergehaeuse 1. Pos.", &TForm_PellamMulti::Image_Generator_Back,
     &TForm_Pellam3834::Image_Generator_Back15,
     &TFrame_Config_MemoChoice::Image_Choice_Generator_Back,
     &TFrame_Config_MemoChoice::Image_Choice_Generator_Back15},
    {"am Lagergehaeuse 2. Pos.", &TForm_PellamMulti::Image_Generator_Front,
     &TForm_Pellam3834::Image_Generator_Front15,
     &TFrame_Config_MemoChoice::Image_Choice_Generator_Front,
     &TFrame_Config_MemoChoice::Image_Choice_Generator_Front15},
};

// The gear stages exist only in the 2015 edition and have pictures of this
// window's own.
struct GearStageT {
    // The page picture belongs to the window and the choice picture to the choice frame, as in the
    // table above. No edition pair is needed, since PositionTexts offers these texts for the 2015
    // edition alone.
    const char* text;
    TImage* TForm_Pellam3834::*page;
    TImage* TFrame_Config_MemoChoice::*choice;
};
const GearStageT kGearStages[] = {
    {"Getriebe Antriebsstufe", &TForm_Pellam3834::Image_Gearbox1,
     &TFrame_Config_MemoChoice::Image_Choice_Gearbox1},
    {"Getriebe mittlere Stufe", &TForm_Pellam3834::Image_Gearbox2,
     &TFrame_Config_MemoChoice::Image_Choice_Gearbox2},
    {"Getriebe Abtriebsstufe", &TForm_Pellam3834::Image_Gearbox3,
     &TFrame_Config_MemoChoice::Image_Choice_Gearbox3},
};

// The band modes that a stored result may name, in tree order.
const int kStoredCandidates2009[] = {103, 104, 113, 114, 121, 122, 130, 131,
                                     137, 138, 139, 147, 148, 156, 157};
// Id 139 stands in both lists, so its mode is a candidate for either edition. The order matters:
// the second pass of FindModeNode returns the first candidate that fits.
const int kStoredCandidates2015[] = {236, 237, 238, 239, 240, 241, 242, 243,
                                     244, 245, 139, 247, 248, 249, 250};

// Gives the untranslated band wording looked for in a stored short name. The lower acceleration
// band carries its range number only for the gearbox (31), where a second acceleration band has to
// be told apart from it. Any other band key gives null, which makes FindModeNode pass over the
// mode.
const char* BandText(const MeasurementModeT& mode) {
    switch (mode.place) {
    case bandAcceleration:
        return mode.assessment == 31 ? "Beschleunigung Frequenzbereich 1" : "Beschleunigung";
    case bandAcceleration2:
        return "Beschleunigung Frequenzbereich 2";
    case bandVelocity:
        return "Geschwindigkeit";
    default:
        return nullptr;
    }
}

// Compares UTF-8 bytes, so upper and lower case count as different. An empty part is found in any
// text.
bool Contains(const UnicodeString& text, const UnicodeString& part) {
    return text.ToUtf8().find(part.ToUtf8()) != std::string::npos;
}

} // namespace

// ------------------------------------------------------------ positions

std::vector<const char*> TForm_Pellam3834::PositionTexts(const MeasurementModeT* mode,
                                                         bool edition2015) {
    if (mode == nullptr)
        return {};
    // Here assessment holds the plant part and category the arrangement of the drive train. The
    // arrangement is looked at for parts 30 and 32 alone; the other parts have one list per
    // edition.
    const int part = mode->assessment;
    const int arrangement = mode->category;
    if (part == 28)
        return edition2015
                   ? std::vector<const char*>{"Hauptlagerfuss", "Generatorende"}
                   : std::vector<const char*>{"Hauptlagerfuss 1. Pos.", "Hauptlagerfuss 2. Pos.",
                                              "Generatorende 1. Pos.", "Generatorende 2. Pos."};
    if (part == 29)
        return {edition2015 ? "oberhalb Turmflansch" : "unter Azimutlager"};
    if (part == 30 && arrangement == 25)
        return {"Lagergehaeuse 1. Pos.", "Lagergehaeuse 2. Pos."};
    if (part == 30 && arrangement == 26)
        return {"vorderes Lagergehaeuse"};
    if (part == 31)
        return edition2015
                   ? std::vector<const char*>{"Getriebe Antriebsstufe", "Getriebe mittlere Stufe",
                                              "Getriebe Abtriebsstufe"}
                   : std::vector<const char*>{"am Getriebehauptlager"};
    if (part == 32 && arrangement == 27)
        return {"am Getriebeeingangslager", "am Getriebeaussenlager"};
    if (part == 32 && arrangement == 28)
        return {"am Lagergehaeuse 1. Pos.", "am Lagergehaeuse 2. Pos."};
    // An unknown part ends here, and so does part 30 or 32 with an arrangement not listed above.
    // SetAxisCaptions then leaves the place list empty.
    return {};
}

// Takes the text as the user sees it, so it is compared with the translated keys. With the 2015
// edition "Lagergehaeuse 1. Pos." gives Image_2P_RotorBearing_Front15, while "am
// Getriebehauptlager" has no 2015 member and falls back to Image_Gearbox.
TImage* TForm_Pellam3834::MeasurementPageImage(const UnicodeString& placeText) const {
    const bool edition2015 = IsVdi3834Edition2015();
    for (const PositionPicturesT& p : kPositionPictures)
        if (placeText == MultiTr(p.text))
            return edition2015 && p.page2015 ? this->*p.page2015 : this->*p.page2009;
    for (const GearStageT& g : kGearStages)
        if (placeText == MultiTr(g.text))
            return this->*g.page;
    return nullptr;
}

// Same search as MeasurementPageImage, but the members belong to the choice frame, so the frame
// must exist before a member pointer is applied to it.
TImage* TForm_Pellam3834::PlantChoiceImage(const UnicodeString& placeText) const {
    TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice;
    if (choice == nullptr)
        return nullptr;
    const bool edition2015 = IsVdi3834Edition2015();
    for (const PositionPicturesT& p : kPositionPictures)
        if (placeText == MultiTr(p.text))
            return edition2015 && p.choice2015 ? choice->*p.choice2015 : choice->*p.choice2009;
    for (const GearStageT& g : kGearStages)
        if (placeText == MultiTr(g.text))
            return choice->*g.choice;
    return nullptr;
}

// ------------------------------------------------------------ tree click

void TForm_Pellam3834::SetAxisCaptions(MeasurementModeT* mode, MeasurementModeT*) {
    // Prepares the choice frame and the window for the given mode without reading or setting
    // currentMode; the mode before it is not used. SelectModePictures later reads what is set up
    // here: the item of ComboBox_Measurement, the place text and the plant values of the band
    // frames.
    TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice;
    if (choice == nullptr || mode == nullptr)
        return;
    TComboBox* place = choice->ComboBox_Place;
    TPageControl* plant = choice->PageControl_WindEnergiePlant;
    // A node of another level offers nothing to configure. The value bars and the start delay keep
    // the state the last level 2 mode gave them.
    if (mode->level != 2) {
        choice->SetEnabled(false);
        place->SetVisible(false);
        plant->SetVisible(false);
        return;
    }

    // The combined gearbox mode shows a second value bar per axis.
    const bool secondBar = IsCombinedMode(mode) && mode->assessment == 31;
    TPanel* panels[] = {Panel_X, Panel_Y, Panel_Z};
    TStatusBar* bars[] = {StatusBar_ExtraValues2_X, StatusBar_ExtraValues2_Y,
                          StatusBar_ExtraValues2_Z};
    for (int a = 0; a < 3; ++a) {
        // Skipping a bar that already has the wanted state keeps the panel height right. With a
        // bar of 20 and a panel of 100, the first click on the combined gearbox mode gives 120, a
        // second click leaves 120, and another mode returns it to 100. Without the test each click
        // would add or subtract the bar height again.
        if (!panels[a] || !bars[a] || bars[a]->Visible() == secondBar)
            continue;
        bars[a]->SetVisible(secondBar);
        panels[a]->SetHeight(panels[a]->Height() +
                             (secondBar ? bars[a]->Height() : -bars[a]->Height()));
    }

    TTabSheet* tabs[] = {choice->TabSheet_FirstMeasurement, choice->TabSheet_SecondMeasurement,
                         choice->TabSheet_ThirdMeasurement};
    if (IsCombinedMode(mode)) {
        const bool gearbox = mode->assessment == 31;
        for (TTabSheet* tab : tabs)
            tab->SetTabVisible(true);
        plant->SetActivePage(tabs[0]);
        // The items are rebuilt in band order because SelectModePictures turns the item index into
        // a band key through BandOfMeasurementItem. A changed order or number of items here has to
        // be matched there.
        ComboBox_Measurement->Items()->Clear();
        if (gearbox) {
            ComboBox_Measurement->Items()->Add("1. " + MultiTr("Beschleunigung 0,1..10 Hz"));
            ComboBox_Measurement->Items()->Add("2. " + MultiTr("Beschleunigung 10..2000 Hz"));
            ComboBox_Measurement->Items()->Add("3. " + MultiTr("Geschwindigkeit"));
        } else {
            ComboBox_Measurement->Items()->Add("1. " + MultiTr("Beschleunigung"));
            ComboBox_Measurement->Items()->Add("2. " + MultiTr("Geschwindigkeit"));
        }
        ComboBox_Measurement->SetItemIndex(0);
        tabs[0]->SetCaption("1.");
        // The tabs are tied to bands, not to running numbers. Without the gearbox the middle tab
        // is hidden, and the velocity tab, still the third, is captioned "2.".
        tabs[1]->SetTabVisible(gearbox);
        if (gearbox)
            tabs[1]->SetCaption("2.");
        tabs[2]->SetCaption(gearbox ? "3." : "2.");
    } else if (IsBandMode(mode)) {
        // The band index is also the tab index, so a single velocity mode shows the third tab and
        // captions it "1.".
        const int shown = WindBandIndex(mode->place);
        for (int t = 0; t < 3; ++t)
            tabs[t]->SetTabVisible(t == shown);
        tabs[shown]->SetCaption("1.");
        plant->SetActivePage(tabs[shown]);
    }

    choice->SetEnabled(true);
    place->SetVisible(true);
    plant->SetVisible(true);
    ComboBox_Measurement->SetEnabled(true);

    // The place list of the plant part; the old choice stays when the new
    // list holds the same text at the same index.
    const int oldIndex = place->ItemIndex();
    const UnicodeString oldText = place->Text();
    place->Items()->Clear();
    for (const char* text : PositionTexts(mode, IsVdi3834Edition2015()))
        place->Items()->Add(MultiTr(text));
    if (oldIndex >= 0 && oldIndex < place->Items()->Count() &&
        place->Items()->Strings(oldIndex) == oldText)
        place->SetItemIndex(oldIndex);
    else
        place->SetItemIndex(0);

    if (IsCombinedMode(mode)) {
        const MeasurementModeT* const* sub = mode->bandEntry;
        if (sub[0])
            choice->Frame_Config_WindEnergy1->ShowMode(sub[0]);
        // The frames are tied to bands: the first to 14, the second to 15, the third to 16. A
        // combined mode with two bands has velocity in its second slot, so that sub-mode must go
        // to the third frame. With three bands, slot and frame number agree.
        if (sub[1] && sub[1]->place == bandVelocity) {
            choice->Frame_Config_WindEnergy3->ShowMode(sub[1]);
        } else {
            if (sub[1])
                choice->Frame_Config_WindEnergy2->ShowMode(sub[1]);
            if (sub[2])
                choice->Frame_Config_WindEnergy3->ShowMode(sub[2]);
        }
    } else if (TFrame_Config_WindEnergy* frame = BandFrame(mode->place)) {
        frame->ShowMode(mode);
    }

    // A band reaching below 1 Hz needs its filters settled before the start:
    // 30 s, and 90 s for the velocity band.
    int minimum = 2;
    // Raises the minimum for a low band and returns true only for a low velocity band, which ends
    // the loop below so that no later sub-mode can replace 90 by 30. If acceleration starts at 0.1
    // Hz and velocity at 10 Hz, the result is 30; if both start below 1 Hz, it is 90; with no low
    // band it stays 2.
    auto lowBand = [&minimum](const MeasurementModeT* m) {
        if (m == nullptr || !(m->GetLowerBandLimit(m->place) < 1.0))
            return false;
        minimum = m->place == bandVelocity ? 90 : 30;
        return m->place == bandVelocity;
    };
    if (IsCombinedMode(mode)) {
        for (const MeasurementModeT* sub : mode->bandEntry)
            if (lowBand(sub))
                break;
    } else {
        lowBand(mode);
    }
    const double oldMinimum = VrNumEdit_DelayStart->MinValue();
    // Whether the delay still sits on the old minimum must be known before the minimum changes. A
    // delay of 30 at minimum 30 moves to 90 with a new minimum of 90, whereas a delay of 120
    // entered by the user is left alone.
    const bool followed = VrNumEdit_DelayStart->Value() == oldMinimum;
    VrNumEdit_DelayStart->SetMinValue(minimum);
    if (followed)
        VrNumEdit_DelayStart->SetValue(minimum);
}

// ------------------------------------------------------------ mode applied

void TForm_Pellam3834::SelectModePictures() {
    MeasurementModeT* mode = currentMode;
    if (IsCombinedMode(mode)) {
        // For a combined mode, place holds the band shown at the moment and is overwritten in the
        // mode object itself. Item 1 stands for band 15 with the gearbox but for band 16
        // otherwise, which is why the plant part is passed along. The shared state gets the same
        // key so that the channels agree with the window.
        mode->place = BandOfMeasurementItem(ComboBox_Measurement->ItemIndex(), mode->assessment);
        WindState.shownBandKey = mode->place;
        ComboBox_Measurement->SetVisible(true);
    } else {
        ComboBox_Measurement->SetVisible(false);
    }
    // The values of all three bands are taken over, including bands the mode does not measure. A
    // band without a frame keeps its earlier values.
    for (int b = 0; b < 3; ++b)
        if (TFrame_Config_WindEnergy* frame = BandFrame(14 + b)) {
            BandPlantValues[b][0] = frame->VrNumEdit_PlantValue1->Value();
            BandPlantValues[b][1] = frame->VrNumEdit_PlantValue2->Value();
        }

    // The old picture is hidden before the pointer is replaced, because the pointer is the one
    // record of which picture is showing. It then stays null for a mode of another level or a
    // place without a picture.
    if (MeasurementPicture)
        MeasurementPicture->SetVisible(false);
    MeasurementPicture = nullptr;
    modePictures[0] = modePictures[1] = nullptr;
    if (mode != nullptr && mode->level == 2 && Frame_Config_MemoChoice &&
        Frame_Config_MemoChoice->ComboBox_Place)
        MeasurementPicture = MeasurementPageImage(Frame_Config_MemoChoice->ComboBox_Place->Text());
    SpeedButton_Detail->SetVisible(false);
    SpeedButton_Total->SetVisible(false);
    SpeedButton_Total->SetDown(true);
    if (MeasurementPicture)
        MeasurementPicture->SetVisible(true);
}

void TForm_Pellam3834::ComboBox_PlaceChange(TObject*) {
    TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice;
    if (choice == nullptr || choice->ComboBox_Place == nullptr)
        return;
    if (PlantChoicePicture)
        PlantChoicePicture->SetVisible(false);
    const UnicodeString text = choice->ComboBox_Place->Text();
    // This place has no picture, so the pointer is dropped. Any other text without a picture
    // leaves the pointer on the image just hidden, and hiding that again at the next change does
    // nothing.
    if (text == MultiTr("neben Generatorwelle")) {
        PlantChoicePicture = nullptr;
        return;
    }
    if (TImage* picture = PlantChoiceImage(text)) {
        PlantChoicePicture = picture;
        picture->SetVisible(true);
    }
}

void TForm_Pellam3834::PageControl_WindEnergiePlantChange(TObject*) {
    TFrame_Config_MemoChoice* choice = Frame_Config_MemoChoice;
    // SetAxisCaptions refills the place list without calling ComboBox_PlaceChange itself, so the
    // picture is brought into line with the list when the graphics tab comes up.
    if (choice && choice->PageControl_WindEnergiePlant &&
        choice->PageControl_WindEnergiePlant->ActivePage() == choice->TabSheet_Graphics)
        ComboBox_PlaceChange(nullptr);
}

// ------------------------------------------------------- stored results

MeasurementModeT* TForm_Pellam3834::FindModeNode(const UnicodeString& shortName) {
    // The edition is read from the name itself, not from the window's current edition. A name
    // without the translated 2015 note is searched among the 2009 modes.
    const bool stored2015 = Contains(shortName, MultiTr("(Messung nach VDI 3834:2015)"));
    std::vector<MeasurementModeT*> candidates;
    auto collect = [&](const int* ids, std::size_t count) {
        // Ids missing from the tree and nodes without a mode are skipped, so the candidates keep
        // the order of the id list.
        for (std::size_t i = 0; i < count; ++i)
            if (TTreeNode* node = FindModeNodeById(ids[i]))
                if (auto* mode = static_cast<MeasurementModeT*>(node->Data()))
                    candidates.push_back(mode);
    };
    if (stored2015)
        collect(kStoredCandidates2015, std::size(kStoredCandidates2015));
    else
        collect(kStoredCandidates2009, std::size(kStoredCandidates2009));
    // The short name names the gear arrangement too: an exact match finds
    // the very mode the result was measured in.
    for (MeasurementModeT* mode : candidates)
        if (mode->GetShortName() == shortName)
            return mode;
    // The looser pass runs only after every candidate has failed the exact comparison. In a single
    // loop, an earlier mode with the same part and band but another arrangement could win over the
    // exact one. Here the first mode whose part word and band wording both occur in the name is
    // taken.
    for (MeasurementModeT* mode : candidates) {
        const char* part = PlantPartWord(mode->assessment);
        const char* band = BandText(*mode);
        if (part && band && Contains(shortName, MultiTr(part)) &&
            Contains(shortName, MultiTr(band)))
            return mode;
    }
    // No candidate fits; the caller has to expect null.
    return nullptr;
}

MeasurementModeT* TForm_Pellam3834::FindModeNode(const UnicodeString& shortName,
                                                 const MeasurementModeT&) {
    // The stored mode adds nothing to the search; the name alone decides.
    return FindModeNode(shortName);
}

// --------------------------------------------------- sequential measurements

int TForm_Pellam3834::AdvanceSequence() {
    for (int band : MeasuredBands(currentMode)) {
        const int b = WindBandIndex(band);
        for (int a = 0; a < 3; ++a) {
            // An RMS module is hung on the output of each measured band so that its chain stays in
            // use between two measurements. A filled slot is skipped, so repeated calls do not
            // connect a second module, and an axis without a channel or output is passed over.
            VAZModule* chain = AxisChannels[a] ? AxisChannels[a]->Bands[b].output : nullptr;
            if (KeptBandModules[a][b] != nullptr || chain == nullptr)
                continue;
            VAZIvTRMS* kept = nullptr;
            // On failure the slot stays null, and the next call tries again.
            if (VAZAutoConnect(kept, chain) >= 0 && kept != nullptr)
                KeptBandModules[a][b] = kept;
        }
    }
    keepExtraChains = true;
    return 1;
}

int TForm_Pellam3834::ReleaseExtraChains() {
    // All nine slots are visited instead of the current mode's bands, since the mode may have
    // changed after the modules were connected.
    for (auto& axis : KeptBandModules)
        for (VAZModule*& kept : axis) {
            if (kept == nullptr)
                continue;
            // The module leaves its parent before it is deleted, so the chain keeps no link to
            // freed memory. Setting the slot to null through the reference makes a second call
            // harmless and lets AdvanceSequence fill it again.
            kept->DisconnectFromParent();
            delete kept;
            kept = nullptr;
        }
    keepExtraChains = false;
    return 1;
}
