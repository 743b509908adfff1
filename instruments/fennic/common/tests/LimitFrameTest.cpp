// The limit frame against a channel and a window that implement the host
// interfaces: rows added, sorted, chained and deleted, the row limit, the
// switches, the settings keys in Hz and 1/min, and ".pxlim" files saved and
// opened through the file dialogs.
#include "FennicFrameLimit.h"

#include "Buttons.h"
#include "Classes.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "Inihelper.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "TreeList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

class FakeLimitWindow;

// A channel that counts what the frame asks of it.
class FakeLimitChannel : public FennicChannelHost {
public:
    // The window is neither copied nor owned and must outlive the channel.
    explicit FakeLimitChannel(FennicWindowHost* window) : window(window) {}

    InstrumentChannelT* GetInstrumentChannel() override { return nullptr; }
    FennicWindowHost* GetWindowHost() const override { return window; }
    TColor GetColor() const override { return clRed; }
    void SetColor(TColor) override {}
    TColor GetColor2() const override { return clRed; }
    void SetColor2(TColor) override {}
    TColor* GetColorRef() override { return &color; }
    void ApplyColor() override {}
    bool IsShown() const override { return true; }
    void Hide() override {}
    void SetStatusText(int, const UnicodeString&) override {}
    double GetUnitFactor() const override { return 1.0; }
    void SetUnitFactor(double) override {}
    double GetLevelFactor() const override { return 1.0; }
    void SetLevelFactor(double) override {}
    bool GetShowsDB() const override { return false; }
    void SetShowsDB(bool) override {}
    void SetAnnotationText(const UnicodeString&) override {}
    void SetPeakListUnitCaption(const UnicodeString&) override {}
    void UpdateSpectrumSeries() override {}
    void Redraw() override {}
    void SetAmplitudeParameter(int) override {}
    void ShowEstimator(int) override {}
    int GetEstimator() const override { return 0; }
    void UpdateInputStatus(VAZInput*) override {}
    void UpdateSensorStatus() override {}
    void CopySignalSettingsTo(FennicChannelHost*) override {}
    void SetSignalPage(TColorTabSheet*, TFrame_SignalFyx*, TFrame_SignalAcousticsFyx*,
                       TFrame_SignalAcousticsFyx*) override {}
    TColorTabSheet* GetSignalPage() const override { return nullptr; }
    TFrame_SignalFyx* GetSignalFrame() const override { return nullptr; }
    TFrame_SignalAcousticsFyx* GetAcousticsFrame() const override { return nullptr; }
    TFrame_SignalAcousticsFyx* GetAcousticsLFFrame() const override { return nullptr; }

    // Tests take the value of a counter before an action and compare it afterwards, since setting
    // up a frame may already have drawn or hidden the curve.
    void DrawLimitCurve() override { ++draws; }
    void HideLimitCurve() override { ++hides; }
    void ShowLimitSeries(bool visible) override { seriesVisible = visible; }

    FennicWindowHost* window;
    TColor color = clRed;
    int draws = 0;
    int hides = 0;
    bool seriesVisible = false;
};

// A window showing Hz (unitToHz 1) or 1/min (unitToHz 1/60).
class FakeLimitWindow : public FennicWindowHost {
public:
    int GetAnalysisMode() const override { return 0; }
    int GetFeatureLevel() const override { return 2; }
    bool IsRunning() const override { return running; }
    FennicChannelHost* GetChannel(int) const override { return nullptr; }
    int GetNumChannels() const override { return 1; }
    TForm* GetForm() override { return nullptr; }
    bool UpdateStartEnabled() override { return true; }
    int SwitchOn() override { return 0; }
    void RedrawAllChannels() override {}
    void UpdateTriggerLevelCaption() override {}

    // This is the reciprocal of GetFrequencyUnitFactor. With 1/min shown, unitToHz is 1/60: the
    // frequency factor turns 600 1/min into 10 Hz, and this one is 60. On an order axis both are
    // 1, so that orders pass unscaled.
    double GetOrderFactor() const override { return orderAxis ? 1.0 : 1.0 / unitToHz; }
    double GetFrequencyUnitFactor() const override { return orderAxis ? 1.0 : unitToHz; }
    double GetHzToUnit() const override { return 1.0 / unitToHz; }
    // The exact comparison works because unitToHz is assigned the literal 1.0 for Hz and is never
    // computed back to it.
    UnicodeString GetFrequencyUnitText() const override {
        return unitToHz == 1.0 ? "Hz" : "1/min";
    }
    double GetOrderLimitMaximum() const override { return 200.0; }
    // Saved files carry this number in their Instrument line, which is why kHeader says 410.
    int GetLimitFileType() const override { return 410; }
    void UpdateAllLimitCurves() override { ++allCurves; }
    void ClearOutputStatesSent() override { ++statesCleared; }

    // This changes only what the window reports. A frame that already holds rows must also be told
    // through RescaleFrequencies(60), or its rows keep their old numbers.
    void ShowRpm() { unitToHz = 1.0 / 60.0; }

    double unitToHz = 1.0;
    bool orderAxis = false;
    bool running = false;
    int allCurves = 0;
    int statesCleared = 0;
};

// The byte order mark is added here and not held in kHeader, so a test can build a file without it
// by using the header alone.
std::string LimitFile(const std::string& header, const std::string& points) {
    return "\xEF\xBB\xBF" + header + points;
}

const std::string kHeader = "Version\t1\r\nInstrument\t410\r\n";

// The expected counterpart of LimitRowT, with the members in the order x1, y1, x2, y2, on, so that
// a row reads as start, end and switch.
struct RowT {
    double x1, y1, x2, y2;
    int on;
};

// Each test gets a new window, channel, form and frame. The user's format settings and the dialog
// service are shared beyond the fixture, so they are set before each test and put back after it.
class LimitFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Queued file answers and counted messages must not carry over from one test to the next,
        // hence the reset here and in TearDown.
        DialogService().Reset();
        savedFormat = UserFormatSettings();
        // Tests compare numbers as text, which needs a known decimal separator. One test switches
        // to German, and TearDown restores what was saved here.
        SetUserFormatSettings(TFormatSettings::English());
        form = std::make_unique<TForm>(nullptr);
        frame = MakeFrame(channel);
    }
    void TearDown() override {
        SetUserFormatSettings(savedFormat);
        DialogService().Reset();
    }

    // The form is passed as owner and parent, so the caller gets a plain pointer and does not
    // delete it. Init comes last and fixes whether the frame works in orders or in frequencies.
    // The channel is taken by reference because several tests give each case its own.
    TFrame_LimitFyx* MakeFrame(FakeLimitChannel& owner, bool orderMode = false) {
        auto* f = new TFrame_LimitFyx(form.get(), &owner);
        f->SetParent(form.get());
        f->Init(orderMode);
        return f;
    }

    // A point entered as the user does: the button, then x and y typed.
    void EnterPoint(TFrame_LimitFyx* f, double x, double y) {
        f->BitBtn_NewLimit->Click();
        // The new row has the focus after the click. The node is kept for both edits because
        // typing x may sort the row to another place: after 100, a point at 50 moves to the front,
        // and y must still reach that same row.
        TcxTreeListNode* node = f->cxTreeList_Limits->FocusedNode();
        // A failed ASSERT leaves only this helper. The test that called it goes on, and its later
        // row checks then fail too.
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(f->cxTreeList_Limits->UserEdit(node, f->cxCol_Limits_x1, x));
        ASSERT_TRUE(f->cxTreeList_Limits->UserEdit(node, f->cxCol_Limits_y1, y));
    }

    static void ExpectRows(const TFrame_LimitFyx* f, const std::vector<RowT>& rows) {
        // Leaving here on a wrong count keeps the loop from asking for rows that do not exist.
        ASSERT_EQ(f->RowCount(), static_cast<int>(rows.size()));
        for (int i = 0; i < f->RowCount(); ++i) {
            const LimitRowT row = f->GetRow(i);
            const RowT& want = rows[static_cast<std::size_t>(i)];
            EXPECT_DOUBLE_EQ(row.x1, want.x1) << "row " << i;
            EXPECT_DOUBLE_EQ(row.y1, want.y1) << "row " << i;
            EXPECT_DOUBLE_EQ(row.x2, want.x2) << "row " << i;
            EXPECT_DOUBLE_EQ(row.y2, want.y2) << "row " << i;
            EXPECT_EQ(row.on, want.on) << "row " << i;
        }
    }

    // Settings text of a frame as the channel writes it for channel index 0.
    static std::unique_ptr<TStringList> Settings(TFrame_LimitFyx* f) {
        // The version and build come first because ReadConfig uses them to choose between keys
        // with and without the channel index. The suffix " 0" makes keys such as "LimitCount 0".
        auto lines = std::make_unique<TStringList>();
        lines->Add("Version=2.0");
        lines->Add("Build=7000");
        f->WriteConfig(lines.get(), " 0");
        return lines;
    }

    static std::unique_ptr<TStringList> Lines(std::initializer_list<const char*> lines) {
        auto list = std::make_unique<TStringList>();
        for (const char* line : lines)
            list->Add(line);
        return list;
    }

    TFormatSettings savedFormat;
    // Members are destroyed in reverse order, so the form goes before the channel and the window
    // that the frame refers to. Keep this order when adding members.
    FakeLimitWindow window;
    FakeLimitChannel channel{&window};
    std::unique_ptr<TForm> form;
    TFrame_LimitFyx* frame = nullptr;
};

TEST_F(LimitFrameTest, PointsSortAndChainToTheEndOfTheAxisInEitherUnit) {
    struct Case {
        const char* name;
        bool rpm;
        double end; // x2 of the last row
    } cases[] = {{"Hz", false, 40000.0}, {"1/min", true, 40000.0 * 60.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLimitChannel owner(&window);
        // The unit is set before the frame is made, so that the frame starts in it and needs no
        // rescaling.
        window.unitToHz = c.rpm ? 1.0 / 60.0 : 1.0;
        TFrame_LimitFyx* f = MakeFrame(owner);
        f->CheckBox_LimitsOn->Click();
        // The maximum is passed in Hz in either unit; with 1/min shown the axis must end at 40000
        // * 60 = 2400000.
        f->SetMaxFrequency(40000.0);
        EnterPoint(f, 100, 2);
        EnterPoint(f, 50, 1);
        // Entered as 100 and then 50, the points come out sorted. Each row ends where the next one
        // starts, and the last runs level to the end of the axis: its y2 is its own y1.
        ExpectRows(f, {{50, 1, 100, 2, 1}, {100, 2, c.end, 2, 1}});
        EXPECT_GT(owner.draws, 0);
    }
}

TEST_F(LimitFrameTest, NewPointCopiesTheLastRowAndOpensItsEditor) {
    const int allBefore = window.allCurves;
    frame->CheckBox_LimitsOn->Click();
    frame->BitBtn_NewLimit->Click();
    // The first row has nothing to copy and starts at zero, switched on. No maximum was set, so
    // the axis ends at 40000.
    ExpectRows(frame, {{0, 0, 40000, 0, 1}});
    TcxTreeListNode* first = frame->RowNode(0);
    ASSERT_TRUE(frame->cxTreeList_Limits->UserEdit(first, frame->cxCol_Limits_x1, 20.0));
    ASSERT_TRUE(frame->cxTreeList_Limits->UserEdit(first, frame->cxCol_Limits_y1, 3.0));
    // Switching the row off shows that a new point copies this flag too, not just x and y.
    ASSERT_TRUE(frame->cxTreeList_Limits->UserToggle(first, frame->cxCol_Limits_on));

    frame->BitBtn_NewLimit->Click();
    // Until it is edited, the new row lies on the one it was copied from, so the first row now has
    // no length: it starts and ends at 20, 3.
    ExpectRows(frame, {{20, 3, 20, 3, 0}, {20, 3, 40000, 3, 0}});
    EXPECT_TRUE(frame->cxTreeList_Limits->IsEditing());
    EXPECT_EQ(frame->cxTreeList_Limits->FocusedColumn(), frame->cxCol_Limits_x1);
    // Two calls in all are expected over the switch, two new points, two edits and one toggle.
    EXPECT_EQ(window.allCurves, allBefore + 2);
    // Opening an editor ends the curve's editing in the chart.
    EXPECT_GT(channel.hides, 0);
}

TEST_F(LimitFrameTest, EditedLevelMovesTheEndOfTheRowBefore) {
    frame->CheckBox_LimitsOn->Click();
    EnterPoint(frame, 10, 1);
    EnterPoint(frame, 20, 2);
    const int draws = channel.draws;
    // The typed level must turn up in three places: y1 and y2 of the last row, and y2 of the row
    // before it.
    ASSERT_TRUE(frame->cxTreeList_Limits->UserEdit(frame->RowNode(1), frame->cxCol_Limits_y1, 5.0));
    ExpectRows(frame, {{10, 1, 20, 5, 1}, {20, 5, 40000, 5, 1}});
    EXPECT_GT(channel.draws, draws);

    // New counts are taken so that the calls caused by the level edit do not pass for those of the
    // toggle.
    const int hides = channel.hides;
    const int drawsBefore = channel.draws;
    ASSERT_TRUE(frame->cxTreeList_Limits->UserToggle(frame->RowNode(0), frame->cxCol_Limits_on));
    EXPECT_EQ(frame->GetRow(0).on, 0);
    EXPECT_GT(channel.hides, hides);
    EXPECT_GT(channel.draws, drawsBefore);
    // The computed columns cannot be edited.
    EXPECT_FALSE(frame->cxTreeList_Limits->UserEdit(frame->RowNode(0), frame->cxCol_Limits_x2, 7.0));
}

TEST_F(LimitFrameTest, DeletingARowChainsItsNeighboursAtOnce) {
    frame->CheckBox_LimitsOn->Click();
    EnterPoint(frame, 10, 1);
    EnterPoint(frame, 20, 2);
    EnterPoint(frame, 30, 3);
    // The cases run one after the other on the same frame, each deleting from the rows the last
    // one left. Removing 20 joins 10 to 30, removing 30 lets 10 run to the end of the axis, and
    // removing 10 empties the table. The empty table must be drawn too, or the old curve would
    // stay in the chart.
    struct Case {
        int deleted;
        std::vector<RowT> rows;
    } cases[] = {
        {1, {{10, 1, 30, 3, 1}, {30, 3, 40000, 3, 1}}},
        {1, {{10, 1, 40000, 1, 1}}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        const int draws = channel.draws;
        frame->SelectRow(c.deleted);
        frame->Delete_Node->Click();
        ExpectRows(frame, c.rows);
        EXPECT_GT(channel.draws, draws);
    }
    // Without a focused row nothing is deleted.
    EnterPoint(frame, 5, 1);
    // The point just entered has the focus, so it has to be taken away first; -1 stands for no
    // row.
    frame->SelectRow(-1);
    frame->Delete_Node->Click();
    EXPECT_EQ(frame->RowCount(), 1);
}

TEST_F(LimitFrameTest, AHundredRowsDisableNewPointUntilOneIsDeleted) {
    frame->CheckBox_LimitsOn->Click();
    for (int i = 0; i < 99; ++i)
        frame->BitBtn_NewLimit->Click();
    EXPECT_TRUE(frame->BitBtn_NewLimit->Enabled());
    frame->BitBtn_NewLimit->Click();
    EXPECT_EQ(frame->RowCount(), 100);
    EXPECT_FALSE(frame->BitBtn_NewLimit->Enabled());
    // The handler is called directly, past the disabled button, so the limit of 100 has to hold in
    // the handler itself.
    frame->BitBtn_NewLimitClick(nullptr);
    EXPECT_EQ(frame->RowCount(), 100);

    frame->SelectRow(50);
    frame->Delete_Node->Click();
    EXPECT_EQ(frame->RowCount(), 99);
    EXPECT_TRUE(frame->BitBtn_NewLimit->Enabled());
}

TEST_F(LimitFrameTest, SwitchShowsTheTableAndClearsTheViolation) {
    EXPECT_FALSE(frame->cxTreeList_Limits->Visible());
    EXPECT_TRUE(frame->CheckBox_LimitsOn->Visible());
    struct Case {
        bool running;
        int cleared; // state sends cleared by one click
    } cases[] = {{false, 0}, {true, 1}};
    // The inner loop switches on and then off, so each case leaves the frame switched off, as the
    // next one expects it.
    for (const Case& c : cases) {
        window.running = c.running;
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::to_string(c.running) + "/" + std::to_string(on));
            // The violation is set by hand before each click because switching in either direction
            // must clear it.
            frame->LimitViolated = true;
            const int cleared = window.statesCleared;
            frame->CheckBox_LimitsOn->Click();
            EXPECT_EQ(frame->LimitsOn, on);
            EXPECT_FALSE(frame->LimitViolated);
            EXPECT_EQ(channel.seriesVisible, on);
            // The list type is written out because the controls have different classes, and a
            // braced list of different pointer types cannot be deduced.
            for (TControl* control :
                 std::initializer_list<TControl*>{frame->cxTreeList_Limits, frame->BitBtn_NewLimit,
                                                  frame->BitBtn_SaveLimits, frame->BitBtn_OpenLimits,
                                                  frame->CheckBox_CheckLimits})
                EXPECT_EQ(control->Visible(), on) << control->Name();
            EXPECT_EQ(window.statesCleared, cleared + c.cleared);

            // Clicking the second box also clears the sent states while the window runs, which
            // makes two per round: one from each box. While it is stopped, neither click adds any.
            frame->CheckBox_CheckLimits->Click();
            EXPECT_EQ(window.statesCleared, cleared + 2 * c.cleared);
        }
    }
}

TEST_F(LimitFrameTest, ReportsOnlyAViolationOfASwitchedOnCurveWithMelden) {
    // The three low bits run through all eight combinations, of which only 7, with all three set,
    // may report.
    for (int bits = 0; bits < 8; ++bits) {
        const bool on = bits & 1, violated = bits & 2, report = bits & 4;
        SCOPED_TRACE(bits);
        frame->CheckBox_LimitsOn->SetChecked(on);
        frame->CheckBox_CheckLimits->SetChecked(report);
        // The violation is set after the two boxes because operating the switch can clear it.
        frame->LimitViolated = violated;
        EXPECT_EQ(frame->IsReportingViolation(), on && violated && report);
    }
}

TEST_F(LimitFrameTest, UnitChangeScalesTheRowsAndTheirLimits) {
    frame->CheckBox_LimitsOn->Click();
    frame->SetMaxFrequency(1000);
    EnterPoint(frame, 10, 1);
    EnterPoint(frame, 100, 2);
    // The window must report the new unit before the frame rescales, since the frame takes the
    // caption from it. The factor 60 turns 10 and 100 Hz into 600 and 6000, and the end of 1000 Hz
    // into 60000. The levels stay.
    window.ShowRpm();
    frame->RescaleFrequencies(60);
    EXPECT_EQ(frame->cxCol_Limits_x1->Caption, "1/min");
    EXPECT_EQ(frame->cxCol_Limits_x2->Caption, "1/min");
    EXPECT_DOUBLE_EQ(frame->cxCol_Limits_x1->MaxValue, 60000);
    ExpectRows(frame, {{600, 1, 6000, 2, 1}, {6000, 2, 60000, 2, 1}});
    // A typed point beyond the axis end is held at it.
    ASSERT_TRUE(frame->cxTreeList_Limits->UserEdit(frame->RowNode(0), frame->cxCol_Limits_x1, 1e6));
    // The row was first, but held at 60000 it sorts behind the one at 6000, so it is now found at
    // index 1.
    EXPECT_DOUBLE_EQ(frame->GetRow(1).x1, 60000);
}

TEST_F(LimitFrameTest, OrderFrameKeepsOrdersWhateverTheFrequencyUnit) {
    FakeLimitChannel owner(&window);
    window.ShowRpm();
    TFrame_LimitFyx* f = MakeFrame(owner, true);
    EXPECT_TRUE(f->OrderMode);
    EXPECT_DOUBLE_EQ(f->MaxAbscissa, 200);
    EXPECT_DOUBLE_EQ(f->cxCol_Limits_x1->MaxValue, 200);
    // Neither call may touch an order axis. In a frequency frame the same maximum would become
    // 5000 * 60 = 300000.
    f->SetMaxFrequency(5000);
    f->RescaleFrequencies(60);
    EXPECT_DOUBLE_EQ(f->MaxAbscissa, 200);
    f->CheckBox_LimitsOn->Click();
    EnterPoint(f, 1.5, 2);
    ExpectRows(f, {{1.5, 2, 200, 2, 1}});

    // Settings keys carry "_o" and store orders unconverted.
    auto lines = Settings(f);
    // The mark "_o" stands between the row number and the channel index. A frequency of 1.5 1/min
    // would be stored as 0.025; an order stays 1.5.
    EXPECT_GE(lines->IndexOf("xLimit_0_o 0=1.5"), 0);
    EXPECT_GE(lines->IndexOf("LimitsOn_o 0=1"), 0);
}

// ---------------------------------------------------------------------------
// Settings

TEST_F(LimitFrameTest, SettingsRoundTripInHzAndRpmWithEitherSeparator) {
    struct Case {
        const char* name;
        bool rpm;
        bool comma;
    } cases[] = {{"Hz", false, false}, {"1/min", true, false}, {"1/min, comma", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.unitToHz = c.rpm ? 1.0 / 60.0 : 1.0;
        // The separator is changed before either frame is made and applies to both writing and
        // reading.
        SetUserFormatSettings(c.comma ? TFormatSettings::German() : TFormatSettings::English());
        FakeLimitChannel a(&window), b(&window);
        TFrame_LimitFyx* source = MakeFrame(a);
        source->SetMaxFrequency(40000);
        source->CheckBox_LimitsOn->Click();
        source->CheckBox_CheckLimits->Click();
        // This file does not exist. The points must come from the settings keys all the same, and
        // the name must survive the round trip.
        source->LimitFileName = "/nowhere/curve.pxlim";
        EnterPoint(source, 600, 0.0001234);
        EnterPoint(source, 1200.5, 2.5);
        // One row is switched off, so that a reader taking every row as switched on would be
        // noticed.
        ASSERT_TRUE(source->cxTreeList_Limits->UserToggle(source->RowNode(1), source->cxCol_Limits_on));

        auto lines = Settings(source);
        // Stored in Hz; the level at full precision.
        const UnicodeString x0 = c.rpm ? "10" : "600";
        EXPECT_GE(lines->IndexOf("xLimit_0 0=" + x0), 0) << lines->Text();
        // The expected text is made with FloatToStr and so follows the separator in force, a comma
        // in the last case.
        EXPECT_GE(lines->IndexOf("yLimit_0 0=" + FloatToStr(0.0001234)), 0) << lines->Text();
        EXPECT_GE(lines->IndexOf("LimitCount 0=2"), 0);

        TFrame_LimitFyx* target = MakeFrame(b);
        // The maximum is set on the target as well because the end of the last row comes from it
        // and is compared below.
        target->SetMaxFrequency(40000);
        ConfigIOT reader(lines.get());
        target->ReadConfig(reader, " 0");
        EXPECT_TRUE(target->LimitsOn);
        EXPECT_TRUE(target->CheckBox_CheckLimits->Checked());
        EXPECT_EQ(target->LimitFileName, "/nowhere/curve.pxlim");
        const std::vector<LimitRowT> want = source->GetRows();
        const std::vector<LimitRowT> got = target->GetRows();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // In 1/min, x goes through Hz and back: 1200.5 / 60 has no finite decimal form, so x
            // gets a small relative tolerance. Levels are not converted and must match as doubles.
            EXPECT_NEAR(got[i].x1, want[i].x1, 1e-9 * want[i].x1) << i;
            EXPECT_DOUBLE_EQ(got[i].y1, want[i].y1) << i;
            EXPECT_NEAR(got[i].x2, want[i].x2, 1e-9 * want[i].x2) << i;
            EXPECT_EQ(got[i].on, want[i].on) << i;
        }
    }
}

TEST_F(LimitFrameTest, HiddenFrameTakesTheSwitchWithoutTouchingTheChart) {
    FakeLimitChannel owner(&window);
    TFrame_LimitFyx* hidden = MakeFrame(owner, true);
    hidden->Hide();
    // The count is taken after hiding, so only draws caused by ReadConfig would show.
    const int draws = owner.draws;
    auto lines = Lines({"Version=2.0", "Build=7000", "LimitsOn_o 1=1"});
    ConfigIOT reader(lines.get());
    hidden->ReadConfig(reader, " 1");
    // The state and the table follow the setting even while the frame is hidden; only the calls to
    // the channel are held back.
    EXPECT_TRUE(hidden->LimitsOn);
    EXPECT_TRUE(hidden->cxTreeList_Limits->Visible());
    EXPECT_FALSE(owner.seriesVisible);
    EXPECT_EQ(owner.draws, draws);
}

TEST_F(LimitFrameTest, PickedPointFocusesItsRowWithoutAColumn) {
    frame->CheckBox_LimitsOn->Click();
    EnterPoint(frame, 10, 1);
    EnterPoint(frame, 20, 2);
    // Entering a point leaves an editor open, which would keep a column focused.
    frame->cxTreeList_Limits->CancelEdit();
    // A null node is ignored and the focus stays on the row entered last.
    frame->FocusTreeNode(nullptr);
    EXPECT_EQ(frame->cxTreeList_Limits->FocusedNode(), frame->RowNode(1));
    frame->FocusTreeNode(frame->RowNode(0));
    EXPECT_EQ(frame->cxTreeList_Limits->FocusedNode(), frame->RowNode(0));
    EXPECT_EQ(frame->cxTreeList_Limits->FocusedColumn(), nullptr);
}

TEST_F(LimitFrameTest, StoredCountIsHeldToAHundredRows) {
    // Counts of 0 and below leave the row that is already there, 2 replaces it by two rows, and
    // 150 is cut to 100.
    struct Case {
        int count;
        int rows;
    } cases[] = {{-3, 1}, {0, 1}, {2, 2}, {150, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        FakeLimitChannel owner(&window);
        TFrame_LimitFyx* f = MakeFrame(owner);
        f->BitBtn_NewLimit->Click(); // a row the settings replace or keep
        auto lines = Lines({"Version=2.0", "Build=7000"});
        lines->Add("LimitCount 0=" + IntToStr(c.count));
        // Keys for 150 rows are written in every case, so the number of rows depends on the count
        // alone and not on missing keys.
        for (int i = 0; i < 150; ++i)
            lines->Add("xLimit_" + IntToStr(i) + " 0=" + IntToStr(i));
        ConfigIOT reader(lines.get());
        f->ReadConfig(reader, " 0");
        EXPECT_EQ(f->RowCount(), c.rows);
        EXPECT_EQ(f->BitBtn_NewLimit->Enabled(), c.rows < 100);
        if (c.count > 0) {
            // Row i was stored with x = i, so the last of 100 rows must hold 99.
            EXPECT_DOUBLE_EQ(f->GetRow(c.rows - 1).x1, c.rows - 1);
        }
    }
}

TEST_F(LimitFrameTest, OldSettingsUseKeysWithoutTheChannelIndex) {
    // The indexed keys need both a new enough version and a new enough build: 1.8 with build 7000
    // and 2.0 with build 6000 still use the old ones, while 1.9 with build 6690 uses the new ones.
    struct Case {
        const char* version;
        const char* build;
        bool indexed;
    } cases[] = {{"1.8", "7000", false}, {"2.0", "6000", false}, {"1.9", "6690", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.build);
        FakeLimitChannel owner(&window);
        TFrame_LimitFyx* f = MakeFrame(owner);
        // Both kinds of key are present with different values, so the x that is read, 7 or 9,
        // tells which kind was used. Version and Build are added after them, so reading must not
        // depend on their place in the list.
        auto lines = Lines({"LimitCount=1", "xLimit_0=7", "LimitCount 2=1", "xLimit_0 2=9"});
        lines->Add(UnicodeString("Version=") + c.version);
        lines->Add(UnicodeString("Build=") + c.build);
        ConfigIOT reader(lines.get());
        f->ReadConfig(reader, " 2");
        ASSERT_EQ(f->RowCount(), 1);
        EXPECT_DOUBLE_EQ(f->GetRow(0).x1, c.indexed ? 9 : 7);
    }
}

// ---------------------------------------------------------------------------
// Files

class LimitFileFrameTest : public LimitFrameTest {
protected:
    void Save(const std::string& name) {
        // The answer has to be queued before the click, because the dialog opened by the click
        // takes it. A click without a queued answer counts as cancelled. Open works the same way.
        DialogService().PushFile(UnicodeString(dir.file(name)));
        frame->BitBtn_SaveLimits->Click();
    }
    void Open(const std::string& name) {
        DialogService().PushFile(UnicodeString(dir.file(name)));
        frame->BitBtn_OpenLimits->Click();
    }
    // Messages shown since the last reset.
    int Messages() const { return MessagesShown(); }

    TempDirT dir;
};

TEST_F(LimitFileFrameTest, SavedFileMatchesTheGoldenFileForItsSortedPoints) {
    // The golden file's points except its last, out-of-order one, entered
    // as settings take them (unclamped).
    auto lines = Lines({"Version=2.0", "Build=7000", "LimitCount 0=7", "xLimit_0 0=0",
                        "yLimit_0 0=0", "LimitOn_0 0=1", "xLimit_1 0=0.5", "yLimit_1 0=1.25",
                        "LimitOn_1 0=1", "xLimit_2 0=10", "yLimit_2 0=3.14159265",
                        "LimitOn_2 0=0", "xLimit_3 0=100", "yLimit_3 0=2", "LimitOn_3 0=1",
                        "xLimit_4 0=40000", "yLimit_4 0=1e-05", "LimitOn_4 0=1",
                        "xLimit_5 0=1500000", "yLimit_5 0=0.0001", "LimitOn_5 0=0",
                        "xLimit_6 0=123456789", "yLimit_6 0=999999.5", "LimitOn_6 0=1"});
    // Typed points would be held at the end of the axis; the settings keep 1500000 and 123456789
    // as they are.
    ConfigIOT reader(lines.get());
    frame->ReadConfig(reader, " 0");
    ASSERT_EQ(frame->RowCount(), 7);
    // The name is given without an extension; the file is expected as curve.pxlim, so saving has
    // to add it.
    Save("curve");

    std::string golden = ReadFileBytes(std::string(PX_TEST_DATA_DIR) + "/limits_golden.pxlim");
    ASSERT_FALSE(golden.empty());
    // The last golden line starts with -2.5, which the frame would sort to the front. Cutting from
    // there to the end leaves the seven points in ascending order.
    golden.erase(golden.rfind("-2.5\t"));
    EXPECT_EQ(ReadFileBytes(dir.file("curve.pxlim")), golden);
    EXPECT_EQ(frame->LimitFileName, UnicodeString(dir.file("curve.pxlim")));
    EXPECT_EQ(Messages(), 0);
}

TEST_F(LimitFileFrameTest, FileStoresHzAndReadsBackInTheShownUnit) {
    window.ShowRpm();
    frame->SetMaxFrequency(40000);
    frame->CheckBox_LimitsOn->Click();
    EnterPoint(frame, 600, 2);
    Save("rpm.pxlim");
    // The 600 typed in 1/min is stored as 10 Hz, under the same header as a file saved in Hz.
    EXPECT_EQ(ReadFileBytes(dir.file("rpm.pxlim")), LimitFile(kHeader, "10\t2\t1\r\n"));

    // The row just entered still has the focus, so it can be deleted without being selected. The
    // table must be empty for the check after opening to prove that the row came from the file.
    frame->Delete_Node->Click();
    ASSERT_EQ(frame->RowCount(), 0);
    Open("rpm.pxlim");
    ExpectRows(frame, {{600, 2, 40000 * 60.0, 2, 1}});
}

TEST_F(LimitFileFrameTest, ReadPointsAreClampedIntoTheColumns) {
    frame->SetMaxFrequency(20000);
    WriteFileBytes(dir.file("wide.pxlim"),
               LimitFile("Version\t1.0005\r\nInstrument 450\n", "50000 20000 1\n-1\t-2\t0\n"));
    Open("wide.pxlim");
    // The point 50000, 20000 is held at the axis end 20000 and the highest level 10000, and -1, -2
    // is raised to 0, 0. Sorting then puts the second line of the file first. The file also shows
    // that instrument 450 is accepted in a window that writes 410.
    ExpectRows(frame, {{0, 0, 20000, 10000, 0}, {20000, 10000, 20000, 10000, 1}});
}

TEST_F(LimitFileFrameTest, ForeignFilesLeaveTheRowsAndSayWhy) {
    frame->BitBtn_NewLimit->Click();
    frame->cxTreeList_Limits->CancelEdit();
    // One row is enough to notice a refused file that empties or replaces the table.
    const std::vector<LimitRowT> before = frame->GetRows();
    struct Case {
        const char* name;
        std::string bytes; // empty: no file
    } cases[] = {
        {"missing", ""},
        {"no byte order mark", kHeader + "1\t2\t1\r\n"},
        {"version 1.01", LimitFile("Version\t1.01\r\nInstrument\t410\r\n", "1\t2\t1\r\n")},
        {"instrument 456", LimitFile("Version\t1\r\nInstrument\t456\r\n", "1\t2\t1\r\n")},
        {"no version", LimitFile("Instrument\t410\r\n", "1\t2\t1\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a message count of 0, so that exactly one message can be expected
        // below.
        DialogService().Reset();
        // The index comes from the address of the element, so the loop has to take the case by
        // reference; a copy would not lie in the array.
        const std::string name = std::string("bad") + std::to_string(&c - cases) + ".pxlim";
        if (!c.bytes.empty())
            WriteFileBytes(dir.file(name), c.bytes);
        Open(name);
        EXPECT_EQ(frame->RowCount(), static_cast<int>(before.size()));
        EXPECT_DOUBLE_EQ(frame->GetRow(0).x1, before[0].x1);
        EXPECT_EQ(Messages(), 1);
        // The chosen name stays, also for a file that did not read.
        EXPECT_EQ(frame->LimitFileName, UnicodeString(dir.file(name)));
    }
    // Reading from the settings stays silent.
    DialogService().Reset();
    // The frame still holds the name of the last refused file. Calling the reader directly,
    // without the dialog, fails on that file again but must not show a message.
    frame->ReadLimitFile();
    EXPECT_EQ(Messages(), 0);
}

TEST_F(LimitFileFrameTest, DamagedPointLineKeepsThePointsBeforeIt) {
    WriteFileBytes(dir.file("damaged.pxlim"), LimitFile(kHeader, "1\t2\t1\r\n3\tx\t1\r\n5\t6\t1\r\n"));
    Open("damaged.pxlim");
    // Reading stops at the damaged second point, so the good third line is dropped as well. The
    // remaining row runs to the end of the axis, and no message is shown because the read counts
    // as successful.
    ExpectRows(frame, {{1, 2, 40000, 2, 1}});
    EXPECT_EQ(Messages(), 0);
}

TEST_F(LimitFileFrameTest, SettingsPointsReplaceThoseOfTheFileOnlyWhenThereAreAny) {
    WriteFileBytes(dir.file("file.pxlim"), LimitFile(kHeader, "1\t2\t1\r\n3\t4\t1\r\n"));
    // The keys for 8 and 7 are present in both cases, and only the count decides. With 0 the
    // points 1 and 3 of the file stay; with 2 the settings win and come out sorted as 7 and 8.
    struct Case {
        const char* count;
        std::vector<double> xs;
    } cases[] = {{"0", {1, 3}}, {"2", {7, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto lines = Lines({"Version=2.0", "Build=7000", "xLimit_0 0=8", "xLimit_1 0=7"});
        lines->Add(UnicodeString("LimitFileName 0=") + dir.file("file.pxlim").c_str());
        lines->Add(UnicodeString("LimitCount 0=") + c.count);
        ConfigIOT reader(lines.get());
        frame->ReadConfig(reader, " 0");
        ASSERT_EQ(frame->RowCount(), static_cast<int>(c.xs.size()));
        for (int i = 0; i < frame->RowCount(); ++i)
            EXPECT_DOUBLE_EQ(frame->GetRow(i).x1, c.xs[static_cast<std::size_t>(i)]);
    }
}

TEST_F(LimitFileFrameTest, CancelledOrUnwritableSaveWritesNothing) {
    frame->BitBtn_NewLimit->Click();
    frame->BitBtn_SaveLimits->Click(); // no answer: cancelled
    // A cancelled dialog must not change the remembered name either.
    EXPECT_TRUE(frame->LimitFileName.IsEmpty());

    Save("no/such/folder/curve.pxlim");
    EXPECT_EQ(Messages(), 1);
    // The failed save shows one message and must not have created the folders on the way.
    EXPECT_FALSE(std::ifstream(dir.file("no/such/folder/curve.pxlim")).good());
}

} // namespace
