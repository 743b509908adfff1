// The wind-turbine window's modes: the trees of both editions (the 2015 tree
// rewritten to its standard and texts), the combined modes' bands, the band
// shown by ComboBox_Measurement, the band totals of the active axes and the
// per-band memory of chart axes.
#include "Wind3834Rig.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_MemoChoice.h"
#include "Frame_Config_WindEnergy.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace wind3834_modes {

// One expected node, in the order in which the tree's Items() lists them. The two ids are equal
// where the editions share a node and differ where the 2015 tree has its own: the nacelle's
// acceleration is 103 in one and 236 in the other. A null text means that the caption depends on
// the edition.
struct TreeRowT {
    int depth;
    int id2009;
    int id2015;
    const char* text;
};

// The mode tree as the user sees it, from the window's description.
const TreeRowT kTree[] = {
    {0, 3, 3, "Einstellungen"},
    {1, 4, 4, "Sensor"},
    {1, 8, 8, "Messwertspeicherung"},
    {1, 7, 7, "Berichte"},
    {0, 9, 9, "Messverfahren"},
    {1, 100, 100, nullptr}, // the edition
    {2, 102, 102, "Gondel"},
    {3, 103, 236, "Beschleunigung"},
    {3, 104, 237, "Geschwindigkeit"},
    {3, 105, 105, "Kombimessung"},
    {2, 112, 112, "Turm"},
    {3, 113, 238, "Beschleunigung"},
    {3, 114, 239, "Geschwindigkeit"},
    {3, 115, 115, "Kombimessung"},
    {2, 119, 119, "Rotorlager"},
    {3, 120, 120, "Zweipunktlagerung"},
    {4, 121, 240, "Beschleunigung"},
    {4, 122, 241, "Geschwindigkeit"},
    {4, 124, 124, "Kombimessung"},
    {3, 129, 129, "Dreipunktlagerung"},
    {4, 130, 242, "Beschleunigung"},
    {4, 131, 243, "Geschwindigkeit"},
    {4, 132, 132, "Kombimessung"},
    {2, 136, 136, "Getriebe"},
    {3, 137, 244, "Beschleunigung Frequenzbereich 1"},
    {3, 138, 245, "Beschleunigung Frequenzbereich 2"},
    {3, 139, 139, "Geschwindigkeit"},
    {3, 140, 140, "Kombimessung"},
    {2, 145, 145, "Generator"},
    {3, 146, 146, "integriertes Getriebe"},
    {4, 147, 247, "Beschleunigung"},
    {4, 148, 248, "Geschwindigkeit"},
    {4, 150, 150, "Kombimessung"},
    {3, 155, 155, "elastisch gekuppeltes Getriebe"},
    {4, 156, 249, "Beschleunigung"},
    {4, 157, 250, "Geschwindigkeit"},
    {4, 158, 158, "Kombimessung"},
};

// Gives null when the tree has no node of this id. Callers that use the result unchecked must
// therefore pass an id of the edition their rig was built for. The pointer is the node's own Data,
// so a change made through it changes the mode the tree holds.
MeasurementModeT* ModeOf(TForm_Pellam3834& w, int id) {
    TTreeNode* node = w.FindModeNodeById(id);
    return node ? static_cast<MeasurementModeT*>(node->Data()) : nullptr;
}

// Counts the steps up to the root, which itself has depth 0. Mode 121 climbs over 120, 119, 100
// and 9 and so has depth 4.
int Depth(const TTreeNode* node) {
    int depth = 0;
    for (const TTreeNode* p = node->Parent(); p != nullptr; p = p->Parent())
        ++depth;
    return depth;
}

} // namespace wind3834_modes

TEST(Wind3834WindowModes, BothEditionsBuildTheirTreeWithTextsAndStandards) {
    using namespace wind3834_modes;
    // One type for each edition is enough here: 170 builds the 2009 tree and 172 the 2015 tree.
    for (unsigned type : {170u, 172u}) {
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        TForm_Pellam3834& w = *rig.form;
        const bool e2015 = type == 172;
        TTreeNodes* nodes = w.TreeView_Choice->Items();
        // The count has to stop the test when it differs, because the loop indexes kTree by node
        // number and a longer tree would read past its end.
        ASSERT_EQ(nodes->Count(), static_cast<int>(std::size(kTree))) << type;
        for (int i = 0; i < nodes->Count(); ++i) {
            const TreeRowT& row = kTree[i];
            TTreeNode* node = nodes->Item(i);
            auto* mode = static_cast<MeasurementModeT*>(node->Data());
            ASSERT_NE(mode, nullptr);
            EXPECT_EQ(mode->id, e2015 ? row.id2015 : row.id2009) << type << " row " << i;
            EXPECT_EQ(Depth(node), row.depth) << type << " row " << i;
            const std::string text =
                row.text ? row.text : (e2015 ? "VDI 3834:2015" : "VDI 3834:2009");
            EXPECT_EQ(node->Text().ToUtf8(), text) << type << " row " << i;
            // Every node of the standard carries the edition's standard;
            // combined modes keep theirs.
            if (mode->id >= 100 && mode->standard != 14) {
                // Nodes with ids below 100, such as the settings and the root 9, do not get here,
                // nor do modes whose standard is 14.
                EXPECT_EQ(mode->standard, e2015 ? 16 : 13) << mode->id;
            }
        }
        // Listed from the worst zone to the best, matching the order red, yellow, green in which
        // the boxes are compared below.
        const std::vector<std::string> zones = e2015 ? std::vector<std::string>{"D", "C", "B"}
                                                     : std::vector<std::string>{"III", "II", "I"};
        TFrame_Config_MemoChoice* choice = w.Frame_Config_MemoChoice;
        for (TFrame_Config_WindEnergy* f :
             {choice->Frame_Config_WindEnergy1, choice->Frame_Config_WindEnergy2,
              choice->Frame_Config_WindEnergy3}) {
            EXPECT_EQ(f->Label_RedBox1->Caption().ToUtf8(), zones[0]);
            EXPECT_EQ(f->Label_YellowBox1->Caption().ToUtf8(), zones[1]);
            EXPECT_EQ(f->Label_GreenBox1->Caption().ToUtf8(), zones[2]);
        }
        // Entry 92 names the limit between the green and the yellow zone, entry 93 the one between
        // yellow and red, in the letters or numerals of the edition.
        EXPECT_EQ(w.reportValues[92].ToUtf8(),
                  e2015 ? "Richtwert Zone B/C" : "Richtwert Zone I/II");
        EXPECT_EQ(w.reportValues[93].ToUtf8(),
                  e2015 ? "Richtwert Zone C/D" : "Richtwert Zone II/III");
        EXPECT_EQ(w.GetCopyrightStartYear(), 2009);
        UnicodeString history("cfg/");
        // The argument goes in as the folder and comes back as the whole path, so it must be
        // filled before the call.
        EXPECT_EQ(w.GetHistoryFileName(history), 0);
        EXPECT_EQ(history.ToUtf8(), e2015 ? "cfg/History3834_2015.ini" : "cfg/History3834.ini");
        // The 2015 band modes name their edition in their short name, so
        // that stored results of the two editions stay apart.
        const std::string shortName = ModeOf(w, e2015 ? 236 : 103)->GetShortName().ToUtf8();
        // Comparing the search result with the edition flag tests both directions: the 2015 name
        // must contain the text and the 2009 name must not.
        EXPECT_EQ(shortName.find("(Messung nach VDI 3834:2015)") != std::string::npos, e2015);
    }
}

// Each combined mode measures the band modes listed above it.
TEST(Wind3834WindowModes, CombinedModesMeasureTheBandsAboveThem) {
    using namespace wind3834_modes;
    // The sub-modes are given in the order of their bands. Gearbox velocity, 139, stands in both
    // lists because that node has the same id in both editions.
    struct CaseT {
        int combined;
        std::vector<int> subs2009, subs2015;
    };
    const CaseT cases[] = {
        {105, {103, 104}, {236, 237}},           {115, {113, 114}, {238, 239}},
        {124, {121, 122}, {240, 241}},           {132, {130, 131}, {242, 243}},
        {140, {137, 138, 139}, {244, 245, 139}}, {150, {147, 148}, {247, 248}},
        {158, {156, 157}, {249, 250}},
    };
    for (unsigned type : {170u, 172u}) {
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        for (const CaseT& c : cases) {
            MeasurementModeT* combined = ModeOf(*rig.form, c.combined);
            ASSERT_NE(combined, nullptr);
            const std::vector<int>& expected = type == 172 ? c.subs2015 : c.subs2009;
            std::vector<int> ids;
            // Empty slots are skipped and the rest keep their slot order, so the comparison below
            // checks the order of the sub-modes as well as their ids.
            for (const MeasurementModeT* sub : combined->bandEntry)
                if (sub)
                    ids.push_back(sub->id);
            EXPECT_EQ(ids, expected) << type << " " << c.combined;
            // These are band numbers, not mode ids: the generator's mode 150 measures 14 and 16.
            // There must be as many as there are sub-modes, in ascending order.
            std::vector<int> bands = TForm_Pellam3834::MeasuredBands(combined);
            EXPECT_EQ(bands.size(), expected.size());
            EXPECT_TRUE(std::is_sorted(bands.begin(), bands.end()));
        }
    }
}

TEST(Wind3834WindowModes, OnlyTheTimeDataTypesShowTheAnalysePage) {
    for (unsigned type : {170u, 171u, 172u, 173u}) {
        wind3834_rig::Rig rig(wind3834_rig::Options(type));
        TForm_Pellam3834& w = *rig.form;
        // Types 171 and 173 are the time-data types of the two editions. The same flag decides
        // over the analysis page and the signal page of each axis channel.
        const bool timeData = type == 171 || type == 173;
        EXPECT_EQ(w.TabSheet_Analyze->TabVisible(), timeData) << type;
        EXPECT_EQ(w.TabSheet_Analyze->Caption().ToUtf8(), "Analyse");
        EXPECT_FALSE(w.TabSheet_Evaluation->TabVisible());
        for (Pellam3834Channel* ch : w.AxisChannels) {
            EXPECT_EQ(ch->TabSheet_Signal->TabVisible(), timeData) << type;
        }
        EXPECT_FALSE(w.MaskEdit_Duration->Visible());
        EXPECT_FALSE(w.VrNumEdit_IntegrationTimeConstant->Visible());
        EXPECT_EQ(w.Button_ISO->Caption().ToUtf8(), "VDI");
        EXPECT_DOUBLE_EQ(w.VrNumEdit_DelayStart->MaxValue(), 3600.0);
        // Pointers are compared, not contents: the storage has to use the very layout object that
        // the window owns.
        EXPECT_EQ(w.storageCsvFormat, w.csvLayout.get());
        // The field holds the pattern itself, with its placeholders not yet replaced by date and
        // time.
        EXPECT_EQ(w.Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->Text().ToUtf8(),
                  "WEA-Messung %d-%M-%J %h-%m-%s");
    }
}

TEST(Wind3834WindowModes, MeasurementItemsNameTheBandOfThePlantPart) {
    struct CaseT {
        int item, part, band;
    };
    // The same item can mean different bands. Item 1 is band 15 for part 31, which has all three,
    // but band 16 for parts 28 and 32. Item -1, when nothing is selected, falls back to band 14.
    const CaseT cases[] = {{0, 31, 14}, {1, 31, 15}, {2, 31, 16}, {0, 28, 14},
                           {1, 28, 16}, {1, 32, 16}, {2, 29, 16}, {-1, 31, 14}};
    for (const CaseT& c : cases)
        EXPECT_EQ(TForm_Pellam3834::BandOfMeasurementItem(c.item, c.part), c.band)
            << c.item << " " << c.part;
}

// Totals of a display interval: the largest band value of the ticked axes,
// per band in a combined mode.
TEST(Wind3834WindowModes, BandTotalsAreTheLargestValueOfTheActiveAxes) {
    using namespace wind3834_modes;
    wind3834_rig::Rig rig(wind3834_rig::Options(170));
    mode_rig::AssignAll(rig);
    TForm_Pellam3834& w = *rig.form;
    // Band values per axis (rows X, Y, Z) and band (14, 15, 16).
    const double values[3][3] = {{0.2, 7.0, 1.5}, {0.4, 3.0, 2.5}, {0.3, 9.0, 0.5}};
    // The values are written straight into the channels' result slots, so the totals can be
    // checked without a run. RmsValueIndex translates the band index 0..2 into the slot.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            w.AxisChannels[a]->ResultValues[Pellam3834Channel::RmsValueIndex[b]] = values[a][b];

    w.currentMode = ModeOf(w, 140);
    // Y holds the largest values of bands 14 and 16, 0.4 and 2.5. With its box unticked the totals
    // must drop to 0.3 and 1.5, while band 15 keeps the 9.0 of Z.
    w.ActiveBox(1)->SetChecked(false);
    w.ComputeTotalValue();
    for (int b = 0; b < 3; ++b)
        EXPECT_DOUBLE_EQ(w.bandTotals[b], std::max(values[0][b], values[2][b])) << b;

    w.currentMode = ModeOf(w, 104); // single band 16 goes into the first total
    w.ActiveBox(1)->SetChecked(true);
    w.ComputeTotalValue();
    EXPECT_DOUBLE_EQ(w.bandTotals[0], 2.5);
    // The combined mode left 9.0 here. A single-band mode has to clear the totals it does not use,
    // or the old value would remain.
    EXPECT_DOUBLE_EQ(w.bandTotals[1], 0.0);
    TLabel label(nullptr);
    w.ShowTotalValue(&label);
    // The expected text comes from the window's own formatter, so this checks which value is shown
    // and not how it is formatted.
    EXPECT_EQ(label.Caption(), TForm_PellamMulti::EngineeringText(2.5));

    // A group node is neither kind of mode: no totals, nothing shown.
    w.currentMode = ModeOf(w, 136);
    w.ComputeTotalValue();
    for (double total : w.bandTotals)
        EXPECT_EQ(total, 0.0);
    // The label still shows the 2.5 from before. A marker text makes it certain that the next call
    // writes nothing at all, not even a zero.
    label.SetCaption("unchanged");
    w.ShowTotalValue(&label);
    EXPECT_EQ(label.Caption().ToUtf8(), "unchanged");
}

// A combined run shows one band at a time: the item of ComboBox_Measurement
// sets the shown band and its velocity flags; a time-data type keeps the
// axes of the band it leaves and gets them back.
TEST(Wind3834WindowModes, SwitchingTheShownBandOfARunKeepsTheAxesOfTheBandLeft) {
    using namespace wind3834_modes;
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    mode_rig::AssignAll(rig);
    TForm_Pellam3834& w = *rig.form;
    ASSERT_TRUE(wind3834_rig::Click(w, 105));
    w.ChooseMeasurement();
    // The pointer is kept because switching the band changes this mode object itself. Its place,
    // quantityIndex and unitIndex are read through it after each switch.
    MeasurementModeT* nacelle = w.currentMode;
    ASSERT_EQ(nacelle->id, 105);
    EXPECT_EQ(nacelle->place, 14);
    ASSERT_EQ(wind3834_rig::StartFor(rig, 1.0), 0);
    ASSERT_TRUE(w.SwitchedOn);

    TChartAxis* time = w.AxisChannels[1]->Chart_Time->BottomAxis();
    // This is the view of band 14. It must be set before the switch, since the click handler saves
    // the axes of the band being left.
    time->SetMinMax(2.0, 7.0);
    w.ComboBox_Measurement->SetItemIndex(1);
    // The handler reads the item set just before. The nacelle's combined mode has no band 15, so
    // item 1 leads to band 16.
    w.ComboBox_MeasurementClick(w.ComboBox_Measurement);
    EXPECT_EQ(nacelle->place, 16);
    EXPECT_EQ(nacelle->quantityIndex, 1);
    EXPECT_EQ(nacelle->unitIndex, 1);
    // Overwrites the axis with other limits, so that the 2 to 7 expected next can only come from
    // the memory of band 14.
    time->SetMinMax(0.0, 1.0);
    w.RestoreBandTimeAxes(14);
    EXPECT_DOUBLE_EQ(time->Minimum(), 2.0);
    EXPECT_DOUBLE_EQ(time->Maximum(), 7.0);
    // An unknown band neither saves nor restores.
    w.SaveBandTimeAxes(13);
    // 13 and 17 lie just outside the bands 14 to 16. The axis must still show 2 to 7 after both
    // calls.
    w.RestoreBandTimeAxes(17);
    EXPECT_DOUBLE_EQ(time->Maximum(), 7.0);

    w.ComboBox_Measurement->SetItemIndex(0);
    w.ComboBox_MeasurementClick(w.ComboBox_Measurement);
    EXPECT_EQ(nacelle->place, 14);
    EXPECT_EQ(nacelle->quantityIndex, 0);
    rig.SwitchOff();
}

TEST(Wind3834WindowModes, ABandOutsideTheThreeAppliesTheRangeZeroToZero) {
    wind3834_rig::Rig rig(wind3834_rig::Options(171));
    TForm_Pellam3834& w = *rig.form;
    // The bands are indexed by number minus 14, so entry 2 is band 16.
    w.WindState.bands[2].lowerFrequency = 10.0;
    w.WindState.bands[2].upperFrequency = 1000.0;
    w.ApplyBandFrequencyRange(false, 16);
    EXPECT_DOUBLE_EQ(w.FreqAxisConstraints.min, 10.0);
    EXPECT_DOUBLE_EQ(w.FreqAxisConstraints.max, 1000.0);
    // Band 12 would give index -2, so it must not reach the array. The range is set to zero
    // instead of keeping the 10 to 1000 of the call before, which is why a valid band is applied
    // first.
    w.ApplyBandFrequencyRange(false, 12);
    EXPECT_DOUBLE_EQ(w.FreqAxisConstraints.min, 0.0);
    EXPECT_DOUBLE_EQ(w.FreqAxisConstraints.max, 0.0);
}
