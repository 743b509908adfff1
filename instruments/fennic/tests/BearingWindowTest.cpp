// The bearing diagnosis page in the analyzer window on the scripted device:
// the page and the bearing label by mode, the envelope band and method the
// mode-2 chain is built with against the input's cut-off, the rectified
// envelope's amplitude factor, the speed chain of the speed source, the
// analysed range below the band, the frequency axis moved to a row and the
// user table's changes through the manager.
#include "FennicRigSupport.h"

#include "FennicBearingRows.h"
#include "FennicFrameBearing.h"
#include "FennicFrameFFT.h"
#include "Dirhelper.h"
#include "Numinputhelper.h"
#include "TempDir.h"
#include "DBTreeList.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "VAZDetectors.h"
#include "VAZExpDetectors.h"
#include "VAZFactories.h"
#include "VAZHilbert.h"
#include "VAZIIR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

using fennic_rig::ChooseMode;
using fennic_rig::FennicRig;
using fennic_rig::RigDevice;
using fennic_rig::RigOptions;

RigOptions FastRig() {
    RigOptions o;
    o.sampleRate = RigDevice::kHighestRate;
    o.frameRate = 10.0;
    o.inputs = 1;
    return o;
}

// The modules below a module, depth first, as "kind fc" texts for the
// filters and the envelope steps ("TP 40000", "HP 1000", "Hilbert", "Rect",
// "PeakRect").
void EnvelopeSteps(VAZModule& m, std::vector<std::string>& out) {
    for (const VAZModule::ModuleInfo& info : m.GetConnectedModuleList()) {
        VAZModule* child = info.module;
        char text[48] = {};
        if (auto* tp = dynamic_cast<TVRTPIIR*>(child))
            std::snprintf(text, sizeof text, "TP %g", tp->GetCutOffFrequency1());
        else if (auto* hp = dynamic_cast<TVRHPIIR*>(child))
            std::snprintf(text, sizeof text, "HP %g", hp->GetCutOffFrequency1());
        else if (dynamic_cast<TVRIIRHilbert*>(child))
            std::snprintf(text, sizeof text, "Hilbert");
        else if (dynamic_cast<VAZPeakRect*>(child))
            std::snprintf(text, sizeof text, "PeakRect");
        else if (dynamic_cast<VAZRect*>(child))
            std::snprintf(text, sizeof text, "Rect");
        if (text[0] != '\0')
            out.emplace_back(text);
        if (!info.secondary)
            EnvelopeSteps(*child, out);
    }
}

std::string Joined(const std::vector<std::string>& steps) {
    std::string text;
    for (const std::string& step : steps)
        text += (text.empty() ? "" : ", ") + step;
    return text;
}

// The user bearing table of mode 2 lives below this base directory for the
// whole run: later tests may still look into the configuration directory.
const TempDirT& BaseDir() {
    static const TempDirT dir{"bearing-window"};
    return dir;
}

RigOptions InBaseDir(RigOptions options) {
    std::filesystem::remove_all(BaseDir().file("1.9.0"));
    SetDefaultBaseDir(BaseDir().upath());
    return options;
}

class BearingWindow : public ::testing::Test {
protected:
    explicit BearingWindow(RigOptions options = RigOptions()) : rig(InBaseDir(options)) {
        rig.Apply({"NumChannels=1", rig.InputLine(0, 0)});
    }

    TFrame_Bearing& Frame() { return *rig.form->BearingFrame; }

    static void Type(VAzNumEdit* edit, double value) {
        edit->UserEnter();
        edit->UserTypes(UnicodeString(std::to_string(value).c_str()));
        edit->UserExit();
    }

    std::string Steps() {
        std::vector<std::string> steps;
        EnvelopeSteps(*rig.inputs.front(), steps);
        return Joined(steps);
    }

    FennicRig rig;
};

class FastBearingWindow : public BearingWindow {
protected:
    FastBearingWindow() : BearingWindow(FastRig()) {}
};

TEST_F(BearingWindow, PageAndLabelOnlyInModeTwo) {
    TForm_Fennic* form = rig.form;
    ASSERT_NE(form->BearingFrame, nullptr);
    EXPECT_EQ(Frame().Name(), "Frame_Bearing");
    EXPECT_EQ(Frame().Parent(), form->TabSheet_BearingDiagnostics);
    EXPECT_FALSE(form->TabSheet_BearingDiagnostics->TabVisible());

    ChooseMode(form, 2);
    EXPECT_TRUE(form->TabSheet_BearingDiagnostics->TabVisible());
    EXPECT_TRUE(form->Label_Bearing->Visible());
    EXPECT_EQ(Frame().PageControl_BearingDiagnostics->ActivePage(),
              Frame().TabSheet_BearingDiagSettings);

    // The label names the bearing, with "*" once a factor was edited.
    Frame().BearingName = "NU 206";
    Frame().UpdateBearingLabel();
    EXPECT_EQ(form->Label_Bearing->Caption().ToUtf8(), "Lager: NU 206");
    TcxTreeList* tree = Frame().cxTreeList_BearingDiagMarkers;
    ASSERT_TRUE(tree->UserEdit(tree->Items(bearing::BSF), Frame().cxCol_FrequencyFactors, 2.5));
    EXPECT_EQ(form->Label_Bearing->Caption().ToUtf8(), "Lager: NU 206*");

    ChooseMode(form, 1);
    EXPECT_FALSE(form->TabSheet_BearingDiagnostics->TabVisible());
    EXPECT_FALSE(form->Label_Bearing->Visible());
}

// The band and method chosen in the frame, against the input's cut-off, in
// the chain the window builds at switch-on.
TEST_F(FastBearingWindow, EnvelopeBandAndMethodReachTheChain) {
    using F = TFrame_Bearing;
    struct CaseT {
        const char* name;
        double cutOff;
        double lo, hi; // typed first (0: left)
        TRadioButton* F::*method;
        const char* steps;
        double factor;
    };
    const double halfPi = std::numbers::pi / 2.0;
    const CaseT cases[] = {
        {"Hilbert in a typed band", 40000, 2000, 30000, &F::RadioButton_Hilbert,
         "TP 30000, HP 2000, Hilbert", 1.0},
        {"rectifying", 40000, 2000, 30000, &F::RadioButton_Rectify, "TP 30000, HP 2000, Rect",
         halfPi},
        {"bearing condition", 40000, 0, 0, &F::RadioButton_Bearing,
         "TP 40000, HP 13000, Hilbert, PeakRect", 1.0},
        {"condition refused below 33 kHz", 30000, 0, 0, &F::RadioButton_Bearing,
         "TP 40000, HP 1000, Hilbert, PeakRect", 1.0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        rig.device.SetCutOff(c.cutOff);
        ChooseMode(rig.form, 2);
        Frame().RadioButton_Hilbert->Click();
        if (c.hi > 0.0)
            Type(Frame().VrNumEdit_fEnvelopeMax, c.hi);
        if (c.lo > 0.0)
            Type(Frame().VrNumEdit_fEnvelopeMin, c.lo);
        (Frame().*c.method)->Click();
        ASSERT_EQ(rig.SwitchOn(), 0);
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_DOUBLE_EQ(rig.form->EnvelopeFactor, c.factor);
        rig.SwitchOff();
        // Back to the defaults for the next case.
        rig.device.SetCutOff(40000.0);
        Frame().RadioButton_Hilbert->Click();
        Type(Frame().VrNumEdit_fEnvelopeMax, 40000.0);
        Type(Frame().VrNumEdit_fEnvelopeMin, 1000.0);
        ChooseMode(rig.form, 1);
    }
    // Outside mode 2 the rectifying choice scales nothing.
    Frame().RadioButton_Rectify->Click();
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_DOUBLE_EQ(rig.form->EnvelopeFactor, 1.0);
}

// An amplitude-modulated carrier: the rectified envelope scaled by the
// window's factor gives the modulation line of the Hilbert envelope.
TEST_F(FastBearingWindow, RectifiedEnvelopeKeepsTheAmplitude) {
    const double fm = 22.0 * RigDevice::kHighestRate / 131072.0;
    const double depth = 0.5;
    const double amplitude = 12000.0 * rig.inputs.front()->GetSIMultiplier();
    rig.SetAm(0, amplitude, depth, fm, 5000.0);
    rig.Apply({"TimeWindow=3", "Window=1"});
    ChooseMode(rig.form, 2);
    double lines[2] = {};
    TRadioButton* methods[2] = {Frame().RadioButton_Hilbert, Frame().RadioButton_Rectify};
    for (int i = 0; i < 2; ++i) {
        methods[i]->Click();
        ASSERT_EQ(rig.SwitchOn(), 0);
        rig.Run(3.0);
        const FFTDataT* set = rig.Result(0, FennicChannel::kSpectrum);
        ASSERT_TRUE(set && set->HasData && set->Data);
        const auto k = static_cast<unsigned>(std::lround(fm / set->Data->Spacing()));
        lines[i] = rig.Magnitude(0, 0, k) * rig.form->EnvelopeFactor;
        rig.SwitchOff();
    }
    // RMS of the modulation line: depth / sqrt 2 per unit carrier.
    const double expected = amplitude * depth / std::sqrt(2.0);
    EXPECT_NEAR(lines[0], expected, 5e-3 * expected);
    EXPECT_NEAR(lines[1], expected, 2e-2 * expected);
}

// Lowering the upper band limit lowers the analysed range with it, in
// mode 2 only.
TEST_F(FastBearingWindow, AnalysedRangeStaysBelowTheBand) {
    ChooseMode(rig.form, 2);
    TFrame_FFT& fft = *rig.form->FftFrame;
    Type(Frame().VrNumEdit_fEnvelopeMax, 2000.0);
    EXPECT_DOUBLE_EQ(fft.AnalysisRange->HiMax(), 2000.0);
    EXPECT_LE(fft.AnalysisFmax, 2000.0);
    EXPECT_LE(fft.VrNumEdit_fAnalyzedMax->Value(), 2000.0);
    // Other modes analyse up to the input's limit again.
    ChooseMode(rig.form, 1);
    EXPECT_GT(fft.AnalysisRange->HiMax(), 2000.0);
}

TEST_F(BearingWindow, SpeedSourceConnectsTheSpeedChain) {
    ChooseMode(rig.form, 2);
    ASSERT_EQ(rig.SwitchOn(), 0);
    VAZEndpoint* speed = rig.form->SpeedEndpoint;
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->GetParent(), nullptr);
    Frame().RadioButton_SpeedSource_Input->Click();
    EXPECT_NE(speed->GetParent(), nullptr);
    Frame().RadioButton_SpeedSource_manual->Click();
    EXPECT_EQ(speed->GetParent(), nullptr);

    // Chosen while off: connected at the next start, and fn is measured.
    rig.SwitchOff();
    Frame().RadioButton_SpeedSource_Input->Click();
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_NE(speed->GetParent(), nullptr);
    EXPECT_DOUBLE_EQ(Frame().fn, rig.form->Speed);
    rig.SwitchOff();

    // The speed input lists of the window and the frame agree.
    Frame().ComboBox_SpeedInputs->SetItemIndex(0);
    Frame().ComboBox_SpeedInputsChange(nullptr);
    EXPECT_EQ(rig.form->ComboBox_SpeedInputs->ItemIndex(), 0);
}

// The order axis in mode 2 takes the speed from the measurement; the rows
// mark orders then.
TEST_F(BearingWindow, OrderAxisForcesTheMeasuredSpeed) {
    TForm_Fennic* form = rig.form;
    ChooseMode(form, 2);
    ASSERT_FALSE(Frame().IsSpeedMeasured());
    form->ComboBox_fUnit->SetItemIndexOf(2);
    form->ComboBox_fUnit->Change();
    ASSERT_TRUE(form->OrderAxis);
    EXPECT_TRUE(Frame().IsSpeedMeasured());
    EXPECT_FALSE(Frame().RadioButton_SpeedSource_manual->Enabled());
    EXPECT_TRUE(Frame().GetRow(bearing::BPFI)->GetOrderAxis());

    form->ComboBox_fUnit->SetItemIndexOf(0);
    form->ComboBox_fUnit->Change();
    ASSERT_FALSE(form->OrderAxis);
    EXPECT_TRUE(Frame().IsSpeedMeasured());
    EXPECT_TRUE(Frame().RadioButton_SpeedSource_manual->Enabled());
    EXPECT_FALSE(Frame().GetRow(bearing::BPFI)->GetOrderAxis());
}

// The navigation buttons move the window's frequency axis to the row.
TEST_F(BearingWindow, NavigationMovesTheFrequencyAxis) {
    ChooseMode(rig.form, 2);
    Frame().Button_Calc->Click();
    TcxTreeList* tree = Frame().cxTreeList_BearingDiagMarkers;
    TcxTreeListNode* node = tree->Items(bearing::BPFO);
    ASSERT_TRUE(tree->UserClickButton(node, Frame().cxCol_FrequencyNav, 0));
    double lo = 0, hi = 0, resolution = 0, analysedLo = 0, analysedHi = 0, factor = 0;
    rig.form->GetFrequencyRange(lo, hi, resolution, analysedLo, analysedHi, factor);
    const double f1 = Frame().GetRow(bearing::BPFO)->GetFaultFrequency();
    ASSERT_GT(resolution, 0.0);
    EXPECT_NEAR(lo, f1 - 10.0 * resolution, 1e-6 * f1);
    EXPECT_NEAR(hi, f1 + 10.0 * resolution, 1e-6 * f1);

    // One step up keeps the width.
    ASSERT_TRUE(tree->UserClickButton(node, Frame().cxCol_FrequencyNav, 2));
    double lo2 = 0, hi2 = 0;
    rig.form->GetFrequencyRange(lo2, hi2, resolution, analysedLo, analysedHi, factor);
    EXPECT_NEAR(lo2, lo + f1, 1e-6 * f1);
    EXPECT_NEAR(hi2 - lo2, hi - lo, 1e-6 * f1);
}

// In mode 2 the rows that are on are labelled whenever the spectra are
// redrawn.
TEST_F(BearingWindow, RowsAreLabelledWithTheSpectra) {
    ChooseMode(rig.form, 2);
    TcxTreeList* tree = Frame().cxTreeList_BearingDiagMarkers;
    TcxTreeListNode* node = tree->Items(bearing::BPFI);
    ASSERT_TRUE(tree->UserEdit(node, Frame().cxCol_FrequencyHarmonics, 1));
    ASSERT_TRUE(tree->UserToggle(node, Frame().cxCol_FrequenzyMarkers));
    BearingDiagnosisIOT* row = Frame().GetRow(bearing::BPFI);
    rig.form->RedrawAllChannels();
    ASSERT_EQ(row->LabelCount(), 2);
    EXPECT_NEAR(row->LabelX(1), 2.0 * row->GetFaultFrequency(), 1e-9);
    EXPECT_TRUE(row->LabelVisible(0));
    ChooseMode(rig.form, 1);
    EXPECT_FALSE(row->LabelVisible(0));
}

// The page follows the instrument language, the geometry names and the
// mounting list included.
TEST(BearingWindowLanguage, PageTakesTheInstrumentLanguage) {
    _FundelLanguageID = "en";
    {
        FennicRig rig;
        TFrame_Bearing& frame = *rig.form->BearingFrame;
        EXPECT_EQ(frame.TabSheet_BearingFrequencyCalculation->Caption(), "Calculate frequencies");
        EXPECT_EQ(frame.RadioButton_Hilbert->Caption(), "More accurate envelope");
        EXPECT_EQ(frame.Button_Calc->Caption(), "Calculate!");
        EXPECT_EQ(frame.cxCol_Components->Caption, "Component");
        EXPECT_EQ(frame.cxTreeList_Kinematics->Items(0)->Values(0).AsString(),
                  "Number of rolling elements");
        EXPECT_EQ(frame.ComboBox_BearingMode->Items()->Strings(1),
                  "Special case: fixed inner ring, rotating outer ring");
        EXPECT_EQ(frame.ComboBox_BearingMode->ItemIndex(), 0);
        frame.BearingName = "6208";
        frame.UpdateBearingLabel();
        EXPECT_EQ(rig.form->Label_Bearing->Caption(), "Bearing: 6208");
    }
    _FundelLanguageID = "";
    UseLanguage("de");
}

// "Neu" adds a record and tells the other windows through the manager;
// the manager's request 501 makes a window read the file again.
TEST_F(BearingWindow, UserTableChangesGoThroughTheManager) {
    ChooseMode(rig.form, 2);
    TFrame_Bearing& frame = Frame();
    ASSERT_TRUE(frame.UserTableOpened);
    TcxTreeList* table = frame.cxTreeList_BearingsDB;
    const int before = table->Count();
    frame.BitBtn_NewBearing->Click();
    EXPECT_EQ(table->Count(), before + 1);
    EXPECT_EQ(rig.manager.Count(501), 1);

    // Another program adds a bearing; 501 shows it.
    const std::string file = BaseDir().file("1.9.0/Config/Bearings.db");
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string script =
        "/usr/bin/python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); "
        "c.execute('INSERT INTO bearing (brand, type, year) VALUES (?, ?, ?)', "
        "('Ankor', 'K 17', 2001)); c.commit(); print('ok')\" " + file;
    ASSERT_EQ(fennic_rig::CommandOutput(script), "ok\n");
    EXPECT_EQ(table->Count(), before + 1);
    rig.form->VirtF(501, nullptr);
    EXPECT_EQ(table->Count(), before + 2);
    EXPECT_EQ(rig.manager.Count(501), 1);
}

} // namespace
