// The window's limit curve: points entered on the limits page (in Hz, the
// last segment ending at the usable frequency limit), re-sorted and re-chained
// after edits and deletions, ".pxlim" files written with the window's type and
// read from 410 and 450 only, "Melden" telling the state at once, the curve
// reaching the channel's check, and the limit keys through a new window.
#include "Fennic3DRigSupport.h"
#include "SettingsKeys.h"

#include "Buttons.h"
#include "Dialogs.h"
#include "FennicFrameLimit.h"
#include "Inihelper.h"
#include "Menus.h"
#include "ReporterLog.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using fennic3d_rig::Fennic3DRig;
using fennic3d_rig::RigOptions;

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const std::string kBom = "\xEF\xBB\xBF";

void ExpectRows(const TForm_Fennic3D* form, const std::vector<LimitRowT>& expected) {
    const std::vector<LimitRowT> rows = form->LimitRows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_DOUBLE_EQ(rows[i].x1, expected[i].x1);
        EXPECT_DOUBLE_EQ(rows[i].y1, expected[i].y1);
        EXPECT_DOUBLE_EQ(rows[i].x2, expected[i].x2);
        EXPECT_DOUBLE_EQ(rows[i].y2, expected[i].y2);
        EXPECT_EQ(rows[i].on, expected[i].on);
    }
}

class Fennic3DLimitsTest : public ::testing::Test {
protected:
    Fennic3DLimitsTest() : Fennic3DLimitsTest(RigOptions{}) {}
    explicit Fennic3DLimitsTest(const RigOptions& options) : rig(options) {
        form = rig.form;
        table = form->limitTable;
        form->Button_3DClick(nullptr); // the limits page lives in the 2D view
        form->CheckBox_LimitsOn->SetChecked(true);
    }
    void AddPoint(double x, double y) {
        form->BitBtn_NewLimitClick(nullptr);
        TcxTreeList* tree = table->cxTreeList_Limits;
        tree->CancelEdit();
        TcxTreeListNode* node = tree->FocusedNode();
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(tree->UserEdit(node, table->cxCol_Limits_x1, x));
        ASSERT_TRUE(tree->UserEdit(tree->FocusedNode(), table->cxCol_Limits_y1, y));
    }
    void Save(const std::string& name) {
        DialogService().PushFile(UnicodeString(dir.file(name)));
        table->BitBtn_SaveLimits->Click();
    }
    void Open(const std::string& name) {
        DialogService().PushFile(UnicodeString(dir.file(name)));
        table->BitBtn_OpenLimits->Click();
    }

    Fennic3DRig rig;
    TForm_Fennic3D* form = nullptr;
    TFrame_LimitFyx* table = nullptr;
    TempDirT dir;
};

TEST_F(Fennic3DLimitsTest, PageControlsFollowTheSwitchAndStartOff) {
    auto editControls = [](TFrame_LimitFyx* t) {
        return std::vector<TControl*>{t->CheckBox_CheckLimits, t->BitBtn_NewLimit,
                                      t->BitBtn_SaveLimits, t->BitBtn_OpenLimits,
                                      t->cxTreeList_Limits};
    };
    Fennic3DRig fresh;
    TForm_Fennic3D* off = fresh.form;
    ASSERT_NE(off->limitTable, nullptr);
    EXPECT_FALSE(off->limitsOn);
    EXPECT_EQ(off->CheckBox_LimitsOn, off->limitTable->CheckBox_LimitsOn);
    EXPECT_EQ(off->CheckBox_LimitsOn->Caption(), "Einschalten");
    EXPECT_EQ(off->CheckBox_CheckLimits->Caption(), "Melden");
    EXPECT_EQ(off->limitTable->BitBtn_SaveLimits->Caption(), "Speichern unter ...");
    for (TControl* control : editControls(off->limitTable))
        EXPECT_FALSE(control->Visible()) << control->Name().ToUtf8();

    EXPECT_TRUE(form->limitsOn);
    for (TControl* control : editControls(table))
        EXPECT_TRUE(control->Visible()) << control->Name().ToUtf8();
    form->limitViolated = true;
    form->CheckBox_LimitsOn->SetChecked(false);
    EXPECT_FALSE(form->limitsOn);
    EXPECT_FALSE(form->limitViolated);
    EXPECT_FALSE(table->BitBtn_NewLimit->Visible());
}

TEST_F(Fennic3DLimitsTest, NewPointsCopyTheLastRowAndRunToTheFrequencyLimit) {
    form->frequencyLimit = 20000.0;
    form->BitBtn_NewLimitClick(nullptr);
    table->cxTreeList_Limits->CancelEdit();
    ExpectRows(form, {{0, 0, 20000, 0, 1}});
    AddPoint(100, 2);
    ExpectRows(form, {{0, 0, 100, 2, 1}, {100, 2, 20000, 2, 1}});
    form->BitBtn_NewLimitClick(nullptr);
    table->cxTreeList_Limits->CancelEdit();
    ExpectRows(form, {{0, 0, 100, 2, 1}, {100, 2, 100, 2, 1}, {100, 2, 20000, 2, 1}});

    // The channel draws the curve in the shown unit; the rows stay in Hz.
    form->hzToUnit = 60.0;
    form->RedrawLimitCurves();
    TChartSeries* line = form->Channel()->LimitSeries;
    ASSERT_GE(line->Count(), 2);
    EXPECT_DOUBLE_EQ(line->XValue(1), 100 * 60.0);
    EXPECT_DOUBLE_EQ(form->LimitRows()[0].x2, 100.0);
}

TEST_F(Fennic3DLimitsTest, EditsResortAndDeletionsRechainAtOnce) {
    form->frequencyLimit = 1000.0;
    AddPoint(100, 1);
    AddPoint(200, 2);
    AddPoint(300, 3);
    // The first point moved past its neighbour.
    TcxTreeList* tree = table->cxTreeList_Limits;
    ASSERT_TRUE(tree->UserEdit(table->RowNode(0), table->cxCol_Limits_x1, 250.0));
    ExpectRows(form, {{200, 2, 250, 1, 1}, {250, 1, 300, 3, 1}, {300, 3, 1000, 3, 1}});

    tree->SetFocusedNode(table->RowNode(1));
    table->Delete_Node->Click();
    ExpectRows(form, {{200, 2, 300, 3, 1}, {300, 3, 1000, 3, 1}});
    tree->SetFocusedNode(table->RowNode(1));
    table->Delete_Node->Click();
    ExpectRows(form, {{200, 2, 1000, 2, 1}});

    // A usable limit that changed moves the end of the last segment.
    form->frequencyLimit = 800.0;
    form->RedrawLimitCurves();
    ExpectRows(form, {{200, 2, 800, 2, 1}});
}

TEST_F(Fennic3DLimitsTest, NewPointStopsAtOneHundredRowsAndComesBackAfterADeletion) {
    for (int i = 0; i < kMaxLimitRows; ++i) {
        form->BitBtn_NewLimitClick(nullptr);
        table->cxTreeList_Limits->CancelEdit();
    }
    EXPECT_EQ(table->RowCount(), kMaxLimitRows);
    EXPECT_FALSE(table->BitBtn_NewLimit->Enabled());
    table->cxTreeList_Limits->SetFocusedNode(table->RowNode(3));
    table->Delete_Node->Click();
    EXPECT_EQ(table->RowCount(), kMaxLimitRows - 1);
    EXPECT_TRUE(table->BitBtn_NewLimit->Enabled());
}

TEST_F(Fennic3DLimitsTest, SavedFileCarriesTheWindowsTypeAndReadsBackRounded) {
    form->frequencyLimit = 40000.0;
    form->hzToUnit = 60.0; // the file holds Hz whatever the axis shows
    AddPoint(123.4567891, 0.25);
    AddPoint(2000, 7);
    Save("curve.pxlim");
    EXPECT_EQ(ReadBytes(dir.file("curve.pxlim")),
              kBom + "Version\t1\r\nInstrument\t450\r\n123.457\t0.25\t1\r\n2000\t7\t1\r\n");
    EXPECT_EQ(form->GetLimitFileName(), UnicodeString(dir.file("curve.pxlim")));

    table->cxTreeList_Limits->SetFocusedNode(table->RowNode(0));
    table->Delete_Node->Click();
    Open("curve.pxlim");
    ExpectRows(form, {{123.457, 0.25, 2000, 7, 1}, {2000, 7, 40000, 7, 1}});
}

TEST(Fennic3DLimitFiles, Type440WritesItsOwnNumber) {
    RigOptions options;
    options.type = 440;
    Fennic3DRig rig(options);
    TempDirT dir;
    TForm_Fennic3D* form = rig.form;
    form->BitBtn_NewLimitClick(nullptr);
    form->limitTable->cxTreeList_Limits->CancelEdit();
    DialogService().PushFile(UnicodeString(dir.file("a.pxlim")));
    form->BitBtn_SaveLimitsClick(nullptr);
    EXPECT_NE(ReadBytes(dir.file("a.pxlim")).find("Instrument\t440\r\n"), std::string::npos);
}

TEST_F(Fennic3DLimitsTest, OnlyFilesOf410And450AreTakenAndPointsAreClamped) {
    const double end = form->frequencyLimit; // the input's usable limit
    AddPoint(5, 5);
    const std::vector<LimitRowT> kept = {{5, 5, end, 5, 1}};
    struct Case {
        const char* name;
        std::string bytes; // empty: no file at all
        std::vector<LimitRowT> rows;
    } cases[] = {
        {"missing", "", kept},
        {"empty file", std::string(), kept},
        {"type 440", kBom + "Version\t1\nInstrument\t440\n1\t2\t1\n", kept},
        {"version 2", kBom + "Version\t2\nInstrument\t450\n1\t2\t1\n", kept},
        {"no signature", "Version\t1\nInstrument\t450\n1\t2\t1\n", kept},
        {"FFT analyzer", kBom + "Version\t1\nInstrument\t410\n10\t2\t1\n20\t3\t0\n",
         {{10, 2, 20, 3, 1}, {20, 3, end, 3, 0}}},
        {"clamped", kBom + "Version\t1\nInstrument\t450\n50000\t20000\t1\n-1\t-2\t1\n",
         {{0, 0, 40000, 10000, 1}, {40000, 10000, end, 10000, 1}}},
        {"header only", kBom + "Version\t1\nInstrument\t450\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "f" + std::to_string(&c - cases) + ".pxlim";
        if (std::string(c.name) != "missing")
            WriteBytes(dir.file(name), c.bytes);
        Open(name);
        ExpectRows(form, c.rows);
        if (c.rows.empty())
            AddPoint(5, 5); // the next case starts from the same table
    }
}

TEST_F(Fennic3DLimitsTest, TickingMeldenTellsTheCurrentStateAtOnce) {
    ReporterLog socket{3, "Funksteckdose"};
    form->usedOutputs.push_back(OutputInfo{&socket, nullptr});
    form->UsedOutputs.push_back(&socket);
    form->limitViolated = true;
    form->CheckBox_CheckLimits->SetChecked(true);
    EXPECT_EQ(socket.States(), std::vector<int>{2});
    EXPECT_TRUE(form->outputStateSent);
    form->CheckBox_CheckLimits->SetChecked(false);
    EXPECT_EQ(socket.States(), std::vector<int>{2});
    form->limitViolated = false;
    form->CheckBox_CheckLimits->SetChecked(true);
    EXPECT_EQ(socket.States(), (std::vector<int>{2, 0}));
    form->usedOutputs.clear();
    form->UsedOutputs.clear();
}

TEST_F(Fennic3DLimitsTest, TheTablesCurveReachesTheChannelsCheck) {
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0);
    ASSERT_GT(rig.Channel()->History.Received(), 0);
    // A level far below and far above the spectrum's peak.
    AddPoint(0, 1e-6);
    EXPECT_TRUE(rig.Channel()->CheckLimits());
    ASSERT_TRUE(table->cxTreeList_Limits->UserEdit(table->RowNode(0), table->cxCol_Limits_y1,
                                                   10000.0));
    EXPECT_FALSE(rig.Channel()->CheckLimits());
    // A switched-off row is not checked.
    ASSERT_TRUE(table->cxTreeList_Limits->UserEdit(table->RowNode(0), table->cxCol_Limits_y1,
                                                   1e-6));
    ASSERT_TRUE(table->cxTreeList_Limits->UserEdit(table->RowNode(0), table->cxCol_Limits_on, 0));
    EXPECT_FALSE(rig.Channel()->CheckLimits());
    rig.SwitchOff();
}

// ---------------------------------------------------------------- settings

TEST_F(Fennic3DLimitsTest, LimitKeysBringPointsSwitchesAndFileBack) {
    AddPoint(100, 1.5);
    AddPoint(300, 2.5);
    table->cxTreeList_Limits->UserEdit(table->RowNode(1), table->cxCol_Limits_on, 0);
    form->CheckBox_CheckLimits->SetChecked(true);
    form->SetLimitFileName("/nowhere/curve.pxlim");
    TStringList lines;
    form->WriteLimitConfig(&lines);
    const auto keys = SettingsKeys(lines);
    EXPECT_EQ(keys.at("LimitsOn"), "1");
    EXPECT_EQ(keys.at("CheckLimits"), "1");
    EXPECT_EQ(keys.at("LimitFileName"), "/nowhere/curve.pxlim");
    EXPECT_EQ(keys.at("LimitCount"), "2");
    EXPECT_EQ(keys.at("xLimit_1"), "300");
    EXPECT_EQ(keys.at("yLimit_0"), "1.5");
    EXPECT_EQ(keys.at("LimitOn_1"), "0");

    Fennic3DRig second;
    ReporterLog socket{3, "Funksteckdose"};
    second.form->usedOutputs.push_back(OutputInfo{&socket, nullptr});
    ConfigIOT reader(&lines);
    second.form->ReadLimitConfig(reader);
    EXPECT_TRUE(second.form->limitsOn);
    EXPECT_TRUE(second.form->CheckBox_CheckLimits->Checked());
    // Taking the box from the settings tells the reporters nothing.
    EXPECT_TRUE(socket.States().empty());
    EXPECT_EQ(second.form->GetLimitFileName(), "/nowhere/curve.pxlim");
    ExpectRows(second.form,
               {{100, 1.5, 300, 2.5, 1}, {300, 2.5, second.form->frequencyLimit, 2.5, 0}});
    second.form->usedOutputs.clear();
}

TEST_F(Fennic3DLimitsTest, PointsSurviveASaveThroughTheWholeWindowConfiguration) {
    AddPoint(50, 0.5);
    AddPoint(70, 0.25);
    form->CheckBox_CheckLimits->SetChecked(true);
    TStringList written = rig.Written();
    std::vector<std::string> text;
    for (int i = 0; i < written.Count(); ++i)
        text.push_back(written[i].ToUtf8());

    Fennic3DRig second(RigOptions{}, text);
    EXPECT_TRUE(second.form->limitsOn);
    EXPECT_TRUE(second.form->CheckBox_CheckLimits->Checked());
    const double end = second.form->frequencyLimit;
    ExpectRows(second.form, {{50, 0.5, 70, 0.25, 1}, {70, 0.25, end, 0.25, 1}});
    // And once more: nothing is lost on the next save.
    std::vector<std::string> again;
    const TStringList rewritten = second.Written();
    for (int i = 0; i < rewritten.Count(); ++i)
        again.push_back(rewritten[i].ToUtf8());
    Fennic3DRig third(RigOptions{}, again);
    ExpectRows(third.form, {{50, 0.5, 70, 0.25, 1}, {70, 0.25, end, 0.25, 1}});
}

TEST_F(Fennic3DLimitsTest, StoredPointsWinOverTheFilesOnlyWhenThereAreAny) {
    WriteBytes(dir.file("file.pxlim"), kBom + "Version\t1\nInstrument\t450\n10\t1\t1\n20\t2\t1\n");
    const std::string file = "LimitFileName=" + dir.file("file.pxlim");
    struct Case {
        std::vector<std::string> lines;
        std::vector<double> starts;
    } cases[] = {
        {{file, "LimitCount=0"}, {10, 20}},
        {{file, "LimitCount=3", "xLimit_0=1", "yLimit_0=1", "LimitOn_0=1", "xLimit_1=2",
          "yLimit_1=1", "LimitOn_1=1", "xLimit_2=3", "yLimit_2=1", "LimitOn_2=1"},
         {1, 2, 3}},
    };
    for (const Case& c : cases) {
        TStringList lines;
        for (const std::string& line : c.lines)
            lines.Add(UnicodeString(line.c_str()));
        ConfigIOT reader(&lines);
        form->ReadLimitConfig(reader);
        const std::vector<LimitRowT> rows = form->LimitRows();
        ASSERT_EQ(rows.size(), c.starts.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_DOUBLE_EQ(rows[i].x1, c.starts[i]);
    }
}

} // namespace
