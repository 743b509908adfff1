// The four human and ship vibration windows after the manager's creation
// sequence: each type's class, company year and axis constraints, the axis
// pages bound by name to the channel of their own axis, and the mode set-up
// (mode tree, Analyse page, storage headers, duration) of each type.
#include "Frame_Config_MeasurementStorage.h"
#include "ModeWindowRig.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>
#include <string>

namespace {

using mode_rig::ModeRig;
using mode_rig::ModeRigOptions;

// A null component gives "(none)" instead of a crash, so a member left unbound fails the name
// comparison with a readable message.
std::string ModeWindowTestName(const TComponent* c) {
    return c ? c->Name().ToUtf8() : std::string("(none)");
}

// The page that holds a control, climbing the parents.
const TWinControl* ModeWindowTestPageOf(const TControl* control) {
    // The climb starts at the parent, so a tab sheet passed in yields the page around it, not
    // itself. With nested pages the innermost one wins, since the first match returns.
    for (const TWinControl* p = control ? control->Parent() : nullptr; p; p = p->Parent())
        if (p->ClassName() == "TTabSheet")
            return p;
    // Reached for a null control and for one with no tab sheet above it.
    return nullptr;
}

// Expected values for one window class. Both type numbers of a class are checked against the same
// values.
struct ModeWindowFactsT {
    const char* className;
    int spectrumType;
    double frequencyLimit;
    int year;
};

// Builds a fresh rig for one type and checks the window as construction leaves it, first the
// window-wide values, then the three channels. Window and Type are independent template arguments,
// so the caller must pair a class with a type number it serves. A failing ASSERT leaves this
// function only; the calling test goes on with its next type.
template <class Window, int Type> void ModeWindowCheckConstruction(const ModeWindowFactsT& facts) {
    SCOPED_TRACE(Type);
    ModeRig<Window> rig(ModeRigOptions(Type));
    auto& w = *rig.form;
    EXPECT_EQ(w.ClassName().ToUtf8(), facts.className);
    // Two type numbers share a class, so the class name alone would not show that the requested
    // type reached the window.
    EXPECT_EQ(w.TypeNumber, Type);
    EXPECT_EQ(w.GetCopyrightStartYear(), facts.year);
    EXPECT_DOUBLE_EQ(w.FreqAxisConstraints1.max, facts.frequencyLimit);
    EXPECT_DOUBLE_EQ(w.FreqAxisConstraints2.max, facts.frequencyLimit);
    // From here to the page order the expected values don't depend on the type, which is why they
    // are literals and not part of the facts.
    EXPECT_DOUBLE_EQ(w.AmplAxisConstraints1.max, 1000.0);
    EXPECT_DOUBLE_EQ(w.AmplAxisConstraints2.min_range, 0.1);
    EXPECT_EQ(w.PeakCutProz, 50);
    EXPECT_EQ(w.PeakLowLimit, 10);
    EXPECT_DOUBLE_EQ(w.VrNumEdit_DelayStart->Value(), 2.0);
    EXPECT_EQ(w.PageControl_Analyze->ActivePage(), w.TabSheet_Signal_1);
    EXPECT_EQ(w.TabSheet_Analyze->PageIndex(), w.TabSheet_Storage->PageIndex() + 1);

    // Indexed by the zero-based axis. The two sets differ on the first axis alone: navy for the
    // axis, blue for the series.
    const TColor axisColours[] = {clNavy, clPurple, clGreen};
    const TColor seriesColours[] = {clBlue, clPurple, clGreen};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Control names count from 1 while the channel array counts from 0: channel 0 must hold
        // "Chart1_Frequenz_K1".
        const std::string n = std::to_string(i + 1);
        auto* ch = w.AxisChannels[i];
        // Fatal because everything below dereferences the channel.
        ASSERT_NE(ch, nullptr);
        // Both arrays must refer to the same object, or code working through one would miss what
        // was bound through the other.
        EXPECT_EQ(static_cast<PellamMultiChannel*>(ch), w.channels[i]);
        EXPECT_EQ(ch->AxisColour, axisColours[i]);
        EXPECT_EQ(ch->SeriesColour, seriesColours[i]);
        // Every member holds the control of its own axis page.
        const std::pair<const TComponent*, std::string> bound[] = {
            {ch->Chart1_Frequenz, "Chart1_Frequenz_K" + n},
            {ch->Series_f1, "Series_f1_K" + n},
            {ch->Label_Y1Axis, "Label_Y1Axis_K" + n},
            {ch->ChartTool_f1Arrows, "ChartTool_f1Arrows_K" + n},
            {ch->VrBButton_f1ZoomIn, "VrBButton_f1ZoomIn_K" + n},
            {ch->VrBButton_f1ZoomOut, "VrBButton_f1ZoomOut_K" + n},
            {ch->ChartTool_Y1Arrows, "ChartTool_Y1Arrows_K" + n},
            {ch->VrBButton_Y1ZoomIn, "VrBButton_Y1ZoomIn_K" + n},
            {ch->VrBButton_Y1ZoomOut, "VrBButton_Y1ZoomOut_K" + n},
            {ch->Chart2_Frequenz, "Chart2_Frequenz_K" + n},
            {ch->Series_f2, "Series_f2_K" + n},
            {ch->Label_Y2Axis, "Label_Y2Axis_K" + n},
            {ch->ChartTool_f2Arrows, "ChartTool_f2Arrows_K" + n},
            {ch->VrBButton_f2ZoomIn, "VrBButton_f2ZoomIn_K" + n},
            {ch->VrBButton_f2ZoomOut, "VrBButton_f2ZoomOut_K" + n},
            {ch->ChartTool_Y2Arrows, "ChartTool_Y2Arrows_K" + n},
            {ch->VrBButton_Y2ZoomIn, "VrBButton_Y2ZoomIn_K" + n},
            {ch->VrBButton_Y2ZoomOut, "VrBButton_Y2ZoomOut_K" + n},
            {ch->Label_NoData, "Label_NoData_K" + n},
            {ch->PeakTable1, "PeakTable1K" + n},
            {ch->PeakTable2, "PeakTable2K" + n},
            {ch->Label_WaitComment1, "Label_WaitComment1_K" + n},
            {ch->Label_WaitComment2, "Label_WaitComment2_K" + n},
            {ch->Label_NoChannelData1, "Label_NoChannelData1_K" + n},
            {ch->Label_NoChannelData2, "Label_NoChannelData2_K" + n},
            {ch->TabSheet_Signal, "TabSheet_Signal_" + n},
        };
        // A member bound to a neighbouring axis shows up by its suffix: on channel 0, a chart
        // ending in K2 fails against K1. The peak tables have no underscore before the K, and the
        // tab sheets have no K at all.
        for (const auto& [control, name] : bound) {
            EXPECT_EQ(ModeWindowTestName(control), name);
            // A null member has already failed the name check, so the owner is read only when
            // there is one. The owner check catches a control of the right name that belongs to
            // another window.
            if (control) {
                EXPECT_EQ(control->Owner(), &w) << name;
            }
        }
        // The charts and tables stand on the page of their axis; the series
        // and arrow tools belong to that axis' charts.
        for (const TControl* c : std::initializer_list<const TControl*>{
                 ch->Chart1_Frequenz, ch->Chart2_Frequenz, ch->PeakTable1, ch->PeakTable2,
                 ch->Label_NoData, ch->Label_WaitComment2, ch->VrBButton_Y2ZoomOut})
            EXPECT_EQ(ModeWindowTestPageOf(c), ch->TabSheet_Signal) << ModeWindowTestName(c);
        EXPECT_EQ(ch->Series_f2->ParentChart(), ch->Chart2_Frequenz);
        EXPECT_EQ(ch->ChartTool_Y1Arrows->ParentChart(), ch->Chart1_Frequenz);
        // The value axis is the chart's first custom axis, not its built-in left one. Arrow tool
        // and series must share it, otherwise the arrows would act on an axis the curve isn't
        // drawn against.
        EXPECT_EQ(ch->ChartTool_Y1Arrows->Axis(), ch->Chart1_Frequenz->CustomAxes()->Items(0));
        EXPECT_EQ(ch->ChartTool_f2Arrows->Axis(), ch->Chart2_Frequenz->BottomAxis());
        EXPECT_EQ(ch->Series_f1->CustomVertAxis(), ch->Chart1_Frequenz->CustomAxes()->Items(0));
        // Tags carry the zero-based channel index, unlike the names: the page named
        // TabSheet_Signal_1 has tag 0.
        EXPECT_EQ(ch->Chart2_Frequenz->Tag, i);
        EXPECT_EQ(ch->TabSheet_Signal->Tag, i);
        EXPECT_EQ(ch->PeakTable1->ColCount(), 3);
    }
}

TEST(ModeWindowConstruction, EveryTypeBindsEachAxisPageToTheChannelOfItsAxis) {
    ModeWindowCheckConstruction<TForm_Pellam2631, 160>({"TForm_Pellam2631", 161, 400, 2006});
    ModeWindowCheckConstruction<TForm_Pellam2631, 161>({"TForm_Pellam2631", 161, 400, 2006});
    ModeWindowCheckConstruction<TForm_Pellam5349, 140>({"TForm_Pellam5349", 141, 1250, 2005});
    ModeWindowCheckConstruction<TForm_Pellam5349, 141>({"TForm_Pellam5349", 141, 1250, 2005});
    ModeWindowCheckConstruction<TForm_Pellam6954, 151>({"TForm_Pellam6954", 152, 400, 2007});
    ModeWindowCheckConstruction<TForm_Pellam6954, 152>({"TForm_Pellam6954", 152, 400, 2007});
    ModeWindowCheckConstruction<TForm_Pellam20283, 153>({"TForm_Pellam20283", 154, 400, 2007});
    ModeWindowCheckConstruction<TForm_Pellam20283, 154>({"TForm_Pellam20283", 154, 400, 2007});
}

// The catalogue ids of the mode tree in display order.
template <class Window> std::vector<int> ModeWindowTreeIds(Window& w) {
    std::vector<int> ids;
    // GetNext walks depth first through parents and children, expanded or not, which gives the
    // display order. Nodes without a mode in Data are skipped, so the result counts modes, not
    // tree nodes.
    for (TTreeNode* n = w.TreeView_Choice->Items()->GetFirstNode(); n; n = n->GetNext())
        if (auto* mode = static_cast<MeasurementModeT*>(n->Data()))
            ids.push_back(mode->id);
    return ids;
}

// Expected state after set-up. The row count covers nodes that carry a mode, and the two
// frequencies are compared only where the Analyse page is shown.
struct ModeSetUpFactsT {
    std::size_t treeRows;
    bool analyseTab;
    bool evaluationTab;
    const char* duration;
    const char* xHeader;
    double lowestFrequency;
    double highestFrequency;
};

// Nothing is chosen or entered between building the rig and the checks, so these are the values
// the set-up itself leaves behind.
template <class Window, int Type> void ModeWindowCheckSetUp(const ModeSetUpFactsT& facts) {
    SCOPED_TRACE(Type);
    ModeRig<Window> rig(ModeRigOptions(Type));
    auto& w = *rig.form;
    const std::vector<int> ids = ModeWindowTreeIds(w);
    EXPECT_EQ(ids.size(), facts.treeRows);
    // Settings nodes first, then the standards below catalogue entry 9.
    ASSERT_FALSE(ids.empty());
    // Calling front() on an empty vector is undefined, hence the ASSERT before it.
    EXPECT_EQ(ids.front(), 3);
    EXPECT_EQ(w.TabSheet_Analyze->TabVisible(), facts.analyseTab);
    EXPECT_EQ(w.TabSheet_Evaluation->TabVisible(), facts.evaluationTab);
    EXPECT_EQ(w.MaskEdit_Duration->Text().ToUtf8(), facts.duration);
    // Cells takes the column first: this is the header row of the third column.
    EXPECT_EQ(w.StringGrid_Storage->Cells[2][0].ToUtf8(), facts.xHeader);
    EXPECT_TRUE(w.Label_Info_FileName->Caption().IsEmpty());
    for (int i = 0; i < 3; ++i) {
        auto* ch = w.AxisChannels[i];
        // Types without the Analyse page end here, so their axes and ranges are not compared.
        if (!facts.analyseTab)
            continue;
        EXPECT_TRUE(ch->TabSheet_Signal->TabVisible());
        // The axes the set-up took over and the range it gave them.
        ASSERT_EQ(ch->FreqAxis1, ch->Chart1_Frequenz->BottomAxis());
        ASSERT_EQ(ch->AmplAxis2, ch->Chart2_Frequenz->CustomAxes()->Items(0));
        // The value axes are then fitted to the empty series: 0 .. 115 in
        // five fields of the 1-2-4-5-8 grid, 40 each.
        EXPECT_DOUBLE_EQ(ch->AmplAxis1->Minimum(), 0.0);
        // 115 over five fields needs at least 23 per field; 20 would reach just 100, so the next
        // grid step is 40, and 5 * 40 = 200.
        EXPECT_DOUBLE_EQ(ch->AmplAxis1->Maximum(), 200.0);
        EXPECT_NEAR(ch->FreqAxis2->Maximum(), facts.highestFrequency, 1e-9);
        EXPECT_NEAR(ch->FreqAxis2->Minimum(), facts.lowestFrequency, 1e-9);
    }
}

// Within a pair of types the Analyse page differs; for the whole-body window the tree also grows,
// from 45 to 48 modes.
TEST(ModeWindowSetUp, EachTypeGetsItsTreePagesDurationAndHeaders) {
    // The whole-body window offers its three special measurements only with
    // spectra.
    ModeWindowCheckSetUp<TForm_Pellam2631, 160>({45, false, true, "00:03:47", "X(m/s²)", 0.1, 400});
    ModeWindowCheckSetUp<TForm_Pellam2631, 161>({48, true, true, "00:03:47", "X(m/s²)", 0.1, 400});
    ModeWindowCheckSetUp<TForm_Pellam5349, 140>(
        {14, false, true, "00:01:00", "X(m/s²)", 0.5, 1250});
    ModeWindowCheckSetUp<TForm_Pellam5349, 141>({14, true, true, "00:01:00", "X(m/s²)", 0.5, 1250});
    ModeWindowCheckSetUp<TForm_Pellam6954, 151>({15, false, false, "00:01:00", "X-Wert", 0.7, 400});
    ModeWindowCheckSetUp<TForm_Pellam6954, 152>({15, true, false, "00:01:00", "X-Wert", 0.7, 400});
    ModeWindowCheckSetUp<TForm_Pellam20283, 153>(
        {27, false, false, "00:01:00", "X-Wert", 0.7, 400});
    ModeWindowCheckSetUp<TForm_Pellam20283, 154>({27, true, false, "00:01:00", "X-Wert", 0.7, 400});
}

TEST(ModeWindowSetUp, WholeBodySpecialMeasurementsOnlyInTheSpectrumType) {
    ModeRig<TForm_Pellam2631> plain(ModeRigOptions(160));
    ModeRig<TForm_Pellam2631> spectra(ModeRigOptions(161));
    const std::vector<int> without = ModeWindowTreeIds(*plain.form);
    const std::vector<int> with = ModeWindowTreeIds(*spectra.form);
    // A count of exactly 1 also rules out a special measurement being listed twice.
    for (int id : {96, 97, 98}) {
        EXPECT_EQ(std::count(without.begin(), without.end(), id), 0) << id;
        EXPECT_EQ(std::count(with.begin(), with.end(), id), 1) << id;
    }
    // Otherwise the same tree in the same order.
    std::vector<int> rest = with;
    // Erasing keeps the order of the remaining ids, so the vector comparison below also fails when
    // an entry has merely moved.
    std::erase_if(rest, [](int id) { return id >= 96 && id <= 98; });
    EXPECT_EQ(rest, without);
}

TEST(ModeWindowSetUp, AutosavePatternFollowsTheWindow) {
    ModeRig<TForm_Pellam2631> wholeBody(ModeRigOptions(160));
    ModeRig<TForm_Pellam5349> handArm(ModeRigOptions(140));
    ModeRig<TForm_Pellam6954> ship(ModeRigOptions(151));
    // Generic because the three rigs are different types; taken by reference so that no rig is
    // copied.
    auto pattern = [](auto& rig) {
        return rig.form->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->Text().ToUtf8();
    };
    // The field holds the pattern itself, with its placeholders not yet replaced. The windows
    // differ in the prefix; the date and time part is the same.
    EXPECT_EQ(pattern(wholeBody), "GKV-Messung %d-%M-%J %h-%m-%s");
    EXPECT_EQ(pattern(handArm), "HA-Messung %d-%M-%J %h-%m-%s");
    EXPECT_EQ(pattern(ship), "Schiffsmessung %d-%M-%J %h-%m-%s");
}

} // namespace
