// Bearing diagnosis of the 3D window: the reduced shared frame on its page and
// its settings keys, the factors from the geometry against the textbook
// reference (the analyzers' committed make_bearing_reference.py data), the
// fault-frequency rows in Hz with the frame's rotation frequency, the speed
// source, and the envelope band and method reaching the channel's chain.
#include "Fennic3DRigSupport.h"

#include "Classes.h"
#include "ComCtrls.h"
#include "FennicBearingRows.h"
#include "FennicFrameBearing.h"
#include "FennicFrameBearingDB.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "Numinputhelper.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "VAZEndpoint.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::ChooseMode;
using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

void Type(VAzNumEdit* edit, double value) {
    edit->UserTypes(UnicodeString(std::to_string(value).c_str()));
    edit->UserExit();
}

std::vector<std::string> Keys(TFrame_Bearing* frame) {
    TStringList list;
    frame->WriteConfig(&list);
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string line = list[i].ToUtf8();
        keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

void Read(TFrame_Bearing* frame, const std::vector<std::string>& lines) {
    TStringList list;
    for (const std::string& line : lines)
        list.Add(UnicodeString(line.c_str()));
    ConfigIOT reader(&list);
    frame->ReadConfig(reader, 1);
}

struct Label {
    std::string text;
    double x;
};

std::vector<Label> Visible(const BearingDiagnosisIOT& row) {
    std::vector<Label> out;
    for (int n = 0; n < row.LabelCount(); ++n)
        if (row.LabelVisible(n))
            out.push_back({row.LabelText(n).ToUtf8(), row.LabelX(n)});
    return out;
}

void ExpectLabels(const std::vector<Label>& got, const std::vector<Label>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << "label " << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << want[i].text;
    }
}

class BearingTest : public ::testing::Test {
protected:
    explicit BearingTest(unsigned type = 450)
        : rig(RigOptions{type, 1, 65536.0, 8.0, 4, false, 0}) {}

    TForm_Fennic3D* form() { return rig.form; }
    TFrame_Bearing* frame() { return rig.form->bearingFrame; }
    BearingDiagnosisIOT& Row(int kind) { return *frame()->GetRow(kind); }
    TcxTreeListNode* Node(int kind) { return Row(kind).GetNode(); }

    Fennic3DRig rig;
};

TEST_F(BearingTest, ReducedFrameOnTheEnvelopePage) {
    ASSERT_NE(frame(), nullptr);
    EXPECT_EQ(frame()->Parent(), form()->TabSheet_BearingDiagnostics);
    EXPECT_EQ(frame()->Name(), "Frame_Bearing");
    // Two envelope methods only, Hilbert first chosen.
    EXPECT_EQ(frame()->RadioButton_Bearing, nullptr);
    EXPECT_TRUE(frame()->RadioButton_Hilbert->Checked());
    EXPECT_FALSE(frame()->IsBearingCondition());
    EXPECT_DOUBLE_EQ(frame()->GetEnvelopeMin(), 1000.0);
    EXPECT_DOUBLE_EQ(frame()->fn, 50.0);
    ASSERT_NE(frame()->GetRow(bearing::FTF), nullptr);

    // The catalogue covers the window, hidden until "Import" is pressed.
    ASSERT_NE(form()->bearingDBFrame, nullptr);
    EXPECT_EQ(form()->bearingDBFrame->Parent(), form());
    EXPECT_FALSE(form()->bearingDBFrame->Visible());

    // The page belongs to the envelope mode.
    ChooseMode(form(), 1);
    EXPECT_TRUE(form()->TabSheet_BearingDiagnostics->TabVisible());
    ChooseMode(form(), 0);
    EXPECT_FALSE(form()->TabSheet_BearingDiagnostics->TabVisible());
}

TEST_F(BearingTest, SettingsKeysWithoutTheChosenBearingAndTheConditionMethod) {
    std::vector<std::string> want = {"MethodRectify", "fminEnvelope", "fmaxEnvelope", "SpeedSource",
                                     "RotSpeed"};
    for (int i = 0; i < 5; ++i)
        for (const char* key : {"BP_short", "BP_xfn", "BP_on", "BP_Hrm", "BP_SB", "BP_FG", "BP_BG"})
            want.push_back(std::string(key) + "_" + std::to_string(i));
    want.push_back("BearingOperation");
    EXPECT_EQ(Keys(frame()), want);

    // Keys of the FFT analyzer's fuller frame are read without effect.
    Read(frame(), {"Version=1.9", "Build=7000", "MethodBearing=1", "MethodRectify=1",
                   "SelectedBearing=SKX 6205", "FrequencyModified=1", "BP_xfn_2=2.5",
                   "RotSpeed=25", "SpeedSource=0"});
    EXPECT_TRUE(frame()->IsRectifying());
    EXPECT_FALSE(frame()->IsBearingCondition());
    EXPECT_TRUE(frame()->BearingName.IsEmpty());
    EXPECT_DOUBLE_EQ(Row(bearing::BSF).GetFactor(), 2.5);
    EXPECT_DOUBLE_EQ(frame()->fn, 25.0);
}

class BearingTest440 : public BearingTest {
protected:
    BearingTest440() : BearingTest(440) {}
};

TEST_F(BearingTest440, FeatureLevelOneReadsNoBearingKeys) {
    Read(frame(), {"MethodRectify=1", "BP_xfn_0=3.5", "RotSpeed=25"});
    EXPECT_FALSE(frame()->IsRectifying());
    EXPECT_DOUBLE_EQ(Row(bearing::BPFI).GetFactor(), 1.0);
    EXPECT_DOUBLE_EQ(frame()->VrNumEdit_Speed->Value(), 50.0);
}

// The reference holds "z Dw Dt alpha mounting BPFI BPFO BSF RPFB FTF" per line.
std::vector<std::vector<double>> ReferenceRows() {
    std::ifstream in(std::string(PX_TEST_DATA_DIR) +
                     "/../../../fennic/common/tests/data/bearing_reference.txt");
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::vector<double> row;
        double v = 0.0;
        while (fields >> v)
            row.push_back(v);
        if (row.size() == 10)
            rows.push_back(row);
    }
    return rows;
}

TEST_F(BearingTest, CalculatedFactorsMatchTheTextbookReference) {
    const auto reference = ReferenceRows();
    ASSERT_FALSE(reference.empty());
    int checked = 0;
    for (const auto& ref : reference) {
        SCOPED_TRACE(testing::Message() << "z " << ref[0] << " Dw " << ref[1] << " Dt " << ref[2]
                                        << " alpha " << ref[3] << " mounting " << ref[4]);
        for (int g = 0; g < 4; ++g)
            frame()->cxTreeList_Kinematics->Items(g)->SetValues(2, ref[g]);
        frame()->ComboBox_BearingMode->SetItemIndex(static_cast<int>(ref[4]));
        frame()->Button_Calc->Click();
        for (int kind = 0; kind < bearing::RowCount; ++kind)
            EXPECT_NEAR(Row(kind).GetFactor(), ref[5 + kind], 1e-12) << bearing::ShortName(kind);
        // The rolling-element rows take the cage factor as their spacing.
        EXPECT_NEAR(Row(bearing::BSF).GetSidebandFactor(), ref[9], 1e-12);
        EXPECT_NEAR(Row(bearing::RPFB).GetSidebandFactor(), ref[9], 1e-12);
        EXPECT_EQ(frame()->PageControl_BearingDiagnostics->ActivePage(),
                  frame()->TabSheet_BearingFreqSettings);
        ++checked;
    }
    // The geometry of the frame's defaults is among them (BPFI 5.922 ...).
    EXPECT_NEAR(reference[0][5], 5.922, 5e-4);
    EXPECT_NEAR(reference[0][9], 0.408, 5e-4);
    EXPECT_NEAR(reference[1][9], 0.592, 5e-4);
    EXPECT_GT(checked, 0);
}

TEST_F(BearingTest, RowsMarkHarmonicsAndSidebandsInHzWithTheFramesSpeed) {
    ChooseMode(form(), 1);
    // The calculation with the default geometry, then fn typed in.
    frame()->Button_Calc->Click();
    Type(frame()->VrNumEdit_Speed, 25.0);
    ASSERT_DOUBLE_EQ(frame()->fn, 25.0);

    const double bpfi = Row(bearing::BPFI).GetFactor() * 25.0;
    Node(bearing::BPFI)->SetValues(bearing::CellHarmonics, 1);
    Node(bearing::BPFI)->SetValues(bearing::CellSidebands, 1);
    Node(bearing::BPFI)->SetValues(bearing::CellOn, 1);
    const double ftf = Row(bearing::FTF).GetFactor();
    const double bsf = Row(bearing::BSF).GetFactor() * 25.0;
    Node(bearing::BSF)->SetValues(bearing::CellSidebands, 2);
    Node(bearing::BSF)->SetValues(bearing::CellOn, 1);
    // The outer ring has no sideband spacing: its count is read-only.
    Node(bearing::BPFO)->SetValues(bearing::CellOn, 1);
    Row(bearing::BPFI).ShowLabels();
    Row(bearing::BSF).ShowLabels();
    Row(bearing::BPFO).ShowLabels();
    form()->RedrawViews();
    frame()->UpdateAllMarkers(true);

    ExpectLabels(Visible(Row(bearing::BPFI)), {{"BPFI", bpfi},
                                               {"BPFI SB+1", bpfi + 25.0},
                                               {"BPFI SB-1", bpfi - 25.0},
                                               {"BPFIx2", 2 * bpfi},
                                               {"BPFIx2 SB+1", 2 * bpfi + 25.0},
                                               {"BPFIx2 SB-1", 2 * bpfi - 25.0}});
    ExpectLabels(Visible(Row(bearing::BSF)), {{"BSF", bsf},
                                              {"BSF SB+1", bsf + ftf * 25.0},
                                              {"BSF SB-1", bsf - ftf * 25.0},
                                              {"BSF SB+2", bsf + 2 * ftf * 25.0},
                                              {"BSF SB-2", bsf - 2 * ftf * 25.0}});
    ExpectLabels(Visible(Row(bearing::BPFO)), {{"BPFO", Row(bearing::BPFO).GetFactor() * 25.0}});

    // Leaving the envelope mode hides every row's labels.
    ChooseMode(form(), 0);
    EXPECT_TRUE(Visible(Row(bearing::BPFI)).empty());
    EXPECT_TRUE(Visible(Row(bearing::BSF)).empty());
}

TEST_F(BearingTest, SpeedSourceChoosesTheMeasurementOrTheTypedValue) {
    ChooseMode(form(), 1);
    form()->speed = 12.5;
    frame()->RadioButton_SpeedSource_Input->Click();
    EXPECT_TRUE(frame()->IsSpeedMeasured());
    EXPECT_DOUBLE_EQ(frame()->fn, 12.5);
    EXPECT_TRUE(frame()->ComboBox_SpeedInputs->Enabled());
    EXPECT_FALSE(frame()->VrNumEdit_Speed->Enabled());
    for (int kind = 0; kind < bearing::RowCount; ++kind)
        EXPECT_DOUBLE_EQ(Row(kind).GetRotationFrequency(), 12.5);

    // Every processed cycle takes the measured value.
    form()->speed = 20.0;
    frame()->UpdateSpeed();
    EXPECT_DOUBLE_EQ(Row(bearing::FTF).GetRotationFrequency(), 20.0);

    frame()->RadioButton_SpeedSource_manual->Click();
    EXPECT_FALSE(frame()->IsSpeedMeasured());
    EXPECT_DOUBLE_EQ(frame()->fn, 50.0);
    form()->speed = 30.0;
    frame()->UpdateSpeed();
    EXPECT_DOUBLE_EQ(Row(bearing::BPFI).GetRotationFrequency(), 50.0);
}

TEST_F(BearingTest, MeasuredSpeedKeepsTheSpeedChainWhileRunningInEnvelopeMode) {
    rig.Channel()->GetInput24()->ChangeInput(0);
    ChooseMode(form(), 1);
    frame()->RadioButton_SpeedSource_Input->Click();
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form()->SwitchedOn);
    ASSERT_NE(form()->speedEndpoint, nullptr);
    ASSERT_NE(form()->DigitalInput(), nullptr);
    EXPECT_NE(form()->speedEndpoint->GetParent(), nullptr);
    // The typed speed needs no chain: choosing it removes the chain at once.
    frame()->RadioButton_SpeedSource_manual->Click();
    EXPECT_EQ(form()->speedEndpoint->GetParent(), nullptr);
    rig.SwitchOff();
}

TEST_F(BearingTest, EnvelopeBandAndMethodReachTheChannelsChain) {
    rig.Channel()->GetInput24()->ChangeInput(0);
    ChooseMode(form(), 1);
    // Within the input's usable range, below a quarter of the rate.
    Type(frame()->VrNumEdit_fEnvelopeMin, 2000.0);
    Type(frame()->VrNumEdit_fEnvelopeMax, 6000.0);
    ASSERT_DOUBLE_EQ(frame()->GetEnvelopeMin(), 2000.0);
    ASSERT_DOUBLE_EQ(frame()->GetEnvelopeMax(), 6000.0);

    struct Case {
        TRadioButton* method;
        bool rectify;
        double factor;
    };
    const Case cases[] = {{frame()->RadioButton_Rectify, true, 1.5707963267948966},
                          {frame()->RadioButton_Hilbert, false, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rectify ? "rectifier" : "Hilbert");
        c.method->Click();
        ASSERT_EQ(rig.SwitchOn(), 0);
        Fennic3DChannel* channel = rig.Channel();
        EXPECT_DOUBLE_EQ(channel->EnvelopeLow, 2000.0);
        EXPECT_DOUBLE_EQ(channel->EnvelopeHigh, 6000.0);
        EXPECT_EQ(channel->EnvelopeRectify, c.rectify);
        EXPECT_DOUBLE_EQ(form()->rectifierFactor, c.factor);
        rig.SwitchOff();
    }
}

TEST_F(BearingTest, ImportShowsTheCatalogueInPlaceOfTheChart) {
    ChooseMode(form(), 1);
    frame()->PageControl_BearingDiagnostics->SetActivePage(frame()->TabSheet_BearingTable);
    frame()->SpeedButton_Import->Click();
    EXPECT_TRUE(form()->bearingDBFrame->Visible());
    EXPECT_FALSE(form()->Panel_ChartExt->Visible());
    EXPECT_FALSE(form()->Panel_Buttons->Visible());
    // No catalogue in the configuration directory: the frame says so.
    EXPECT_TRUE(form()->bearingDBFrame->Label_Error->Visible());
    EXPECT_FALSE(form()->bearingDBFrame->Label_Error->Caption().IsEmpty());

    // Leaving the page gives the chart back.
    frame()->PageControl_BearingDiagnostics->UserSelectTab(0);
    EXPECT_FALSE(form()->bearingDBFrame->Visible());
    EXPECT_TRUE(form()->Panel_ChartExt->Visible());
    EXPECT_TRUE(form()->Panel_Buttons->Visible());
}

TEST_F(BearingTest, EnvelopeBandLimitsTheAnalysedRange) {
    ChooseMode(form(), 1);
    Type(frame()->VrNumEdit_fEnvelopeMax, 3000.0);
    ASSERT_DOUBLE_EQ(frame()->GetEnvelopeMax(), 3000.0);
    EXPECT_DOUBLE_EQ(form()->VrNumEdit_fAnalyzedMax->MaxValue(), 3000.0);
    EXPECT_LE(form()->analysedMax, 3000.0);
    EXPECT_LE(form()->VrNumEdit_fAnalyzedMax->Value(), 3000.0);
}

TEST_F(BearingTest, NavigationZoomsAndStepsByTheFaultFrequency) {
    ChooseMode(form(), 1);
    Type(frame()->VrNumEdit_Speed, 10.0);
    frame()->Button_Calc->Click();
    Node(bearing::BPFI)->SetValues(bearing::CellSidebands, 2);
    const double f = Row(bearing::BPFI).GetFaultFrequency();
    ASSERT_NEAR(f, 59.219354838709677, 1e-9);
    frame()->cxTreeList_BearingDiagMarkers->SetFocusedNode(Node(bearing::BPFI));

    // Zoom: the first harmonic with its sidebands and 5 % on each side.
    frame()->cxCol_NavPropertiesButtonClick(nullptr, 0);
    TChartAxis* axis = form()->frequencyAxis;
    const double span = 4 * 10.0;
    EXPECT_NEAR(axis->Minimum(), f - 20.0 - 0.05 * span, 1e-6);
    EXPECT_NEAR(axis->Maximum(), f + 20.0 + 0.05 * span, 1e-6);

    // Steps keep the width and move by the fault frequency.
    const double width = axis->Maximum() - axis->Minimum();
    frame()->cxCol_NavPropertiesButtonClick(nullptr, 2);
    EXPECT_NEAR(axis->Maximum() - axis->Minimum(), width, 1e-6);
    EXPECT_NEAR(axis->Maximum(), f + 20.0 + 0.05 * span + f, 1e-6);
    frame()->cxCol_NavPropertiesButtonClick(nullptr, 1);
    EXPECT_NEAR(axis->Minimum(), f - 20.0 - 0.05 * span, 1e-6);
}

} // namespace
