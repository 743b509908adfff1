// The band analyzer's user limit curves on a channel of the window: the
// five limit frames in their order, the table's sections and chaining, the
// "Neuer Punkt" limit, deleting rows, the switches, ".pxlim" files opened
// and saved through the file dialogs (files written by
// data/pxlim_files.py), and the settings keys with the key word, with and
// without the channel suffix.
#include "Buttons.h"
#include "Classes.h"
#include "ComCtrls.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "FennicBandFrameLimitUser.h"
#include "FennicBandFrameVCNano.h"
#include "FennicBandRigSupport.h"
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
#include <sstream>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;
using SectionT = TFrame_LimitBase::LimitSectionT;

struct RowT {
    double x1, y1, x2, y2;
    int on;
};

const std::string kFiles = PX_TEST_DATA_DIR "/pxlim/";

std::string ReadBytes(const std::string& path) {
    std::ifstream is(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
}

std::unique_ptr<TStringList> Lines(std::initializer_list<const char*> lines) {
    auto list = std::make_unique<TStringList>();
    for (const char* line : lines)
        list->Add(line);
    return list;
}

std::vector<std::string> Texts(const TStringList& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines.Count(); ++i)
        out.push_back(lines[i].ToUtf8());
    return out;
}

class UserLimit : public ::testing::Test {
protected:
    void SetUp() override {
        DialogService().Reset();
        savedFormat = UserFormatSettings();
        SetUserFormatSettings(TFormatSettings::English());
        rig.ChooseMode(ModeFree);
        ch = rig.Channel(0);
        frame = dynamic_cast<TFrame_LimitFyxB*>(ch->UserFrame);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        SetUserFormatSettings(savedFormat);
        DialogService().Reset();
    }

    // A point entered as the user does: the button, then x and y typed.
    void EnterPoint(double x, double y) {
        frame->BitBtn_NewLimit->Click();
        TcxTreeListNode* node = frame->cxTreeList_Limits->FocusedNode();
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(frame->cxTreeList_Limits->UserEdit(node, frame->cxCol_Limits_x1, x));
        ASSERT_TRUE(frame->cxTreeList_Limits->UserEdit(node, frame->cxCol_Limits_y1, y));
    }
    void ExpectRows(const std::vector<RowT>& rows) {
        ASSERT_EQ(frame->RowCount(), static_cast<int>(rows.size()));
        for (int i = 0; i < frame->RowCount(); ++i) {
            const LimitRowT row = frame->GetRow(i);
            const RowT& want = rows[static_cast<std::size_t>(i)];
            EXPECT_DOUBLE_EQ(row.x1, want.x1) << "row " << i;
            EXPECT_DOUBLE_EQ(row.y1, want.y1) << "row " << i;
            EXPECT_DOUBLE_EQ(row.x2, want.x2) << "row " << i;
            EXPECT_DOUBLE_EQ(row.y2, want.y2) << "row " << i;
            EXPECT_EQ(row.on, want.on) << "row " << i;
        }
    }
    void Open(const std::string& path) {
        DialogService().PushFile(UnicodeString(path));
        frame->BitBtn_OpenLimits->Click();
    }
    int Messages() const { return MessagesShown(); }

    TFormatSettings savedFormat;
    FennicBandRig rig;
    FennicBandChannelT* ch = nullptr;
    TFrame_LimitFyxB* frame = nullptr;
};

// Each channel's limit page holds, in this order, the free-mode user frame,
// the ISO, VC and Nano frames and the acoustic user frame; the user frames
// carry their key words and start switched off; the mode picks the frame.
TEST_F(UserLimit, ChannelCreatesFiveFramesInOrder) {
    FennicBandChannelT* second = rig.Channel(1);
    ASSERT_NE(second->LimitPage, nullptr);
    const char* names[] = {"Frame_LimitFyxB2", "Frame_LimitISO2", "Frame_LimitVC2",
                           "Frame_LimitNano2", "Frame_LimitAcoustic2"};
    ASSERT_EQ(second->LimitPage->ControlCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(second->LimitPage->Controls(i)->Name().ToUtf8(), names[i]);
    auto* custom = dynamic_cast<TFrame_LimitFyxB*>(second->UserFrame);
    auto* acoustic = dynamic_cast<TFrame_LimitFyxB*>(second->AcousticFrame);
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(acoustic, nullptr);
    EXPECT_EQ(custom->GetKeyWord().ToUtf8(), "Custom");
    EXPECT_EQ(acoustic->GetKeyWord().ToUtf8(), "Acoustic");
    for (TFrame_LimitFyxB* f : {custom, acoustic}) {
        EXPECT_FALSE(f->IsShown());
        EXPECT_EQ(f->GetStatusText().ToUtf8(), "aus");
        EXPECT_FALSE(f->cxTreeList_Limits->Visible());
    }

    EXPECT_EQ(ch->CurrentLimitFrame, ch->UserFrame);
    EXPECT_TRUE(ch->UserFrame->Visible());
    // (The acoustic mode is offered for microphones only.)
    rig.form->Mode = ModeAcoustic;
    ch->SelectLimitFrame(ModeAcoustic);
    EXPECT_EQ(ch->CurrentLimitFrame, ch->AcousticFrame);
    EXPECT_TRUE(ch->AcousticFrame->Visible());
    EXPECT_FALSE(ch->UserFrame->Visible());
}

// Points at 10 Hz/5 and 20 Hz/8 give (10, 5) -> (20, 8) and (20, 8) ->
// (40000, 8); a point entered below them moves to the top and the "Bis"
// columns follow; the channel's limit line shows the sections.
TEST_F(UserLimit, PointsSortChainAndGiveSections) {
    frame->CheckBox_ShowLimits->Click();
    EXPECT_EQ(frame->GetStatusText().ToUtf8(), "Anwender");
    EnterPoint(10, 5);
    EnterPoint(20, 8);
    std::vector<SectionT> sections;
    frame->GetSections(sections);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].x1, 10);
    EXPECT_EQ(sections[0].y1, 5);
    EXPECT_EQ(sections[0].x2, 20);
    EXPECT_EQ(sections[0].y2, 8);
    EXPECT_EQ(sections[1].x2, 40000);
    EXPECT_EQ(sections[1].y2, 8);
    EXPECT_EQ(frame->GetCurrentSections().size(), 2u);

    EnterPoint(4, 2);
    ExpectRows({{4, 2, 10, 5, 1}, {10, 5, 20, 8, 1}, {20, 8, 40000, 8, 1}});
    ASSERT_EQ(ch->LimitLine->Count(), 6);
    EXPECT_TRUE(ch->LimitLine->Active());
    EXPECT_EQ(ch->LimitLine->XValue(0), 4);
    EXPECT_EQ(ch->LimitLine->XValue(5), 40000);

    // A switched-off row stays a section with its flag cleared.
    TcxTreeListNode* node = frame->cxTreeList_Limits->Items(1);
    ASSERT_TRUE(frame->cxTreeList_Limits->UserEdit(node, frame->cxCol_Limits_on, 0));
    sections.clear();
    frame->GetSections(sections);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].On, 0);
    EXPECT_TRUE(ch->LimitLine->IsNull(2));
}

// "Neuer Punkt" on an empty table adds (0, 0) switched on; the 100th row
// disables it; deleting a row chains the rest at once, redraws the line and
// enables the button again.
TEST_F(UserLimit, NewPointUpToHundredAndDelete) {
    frame->CheckBox_ShowLimits->Click();
    frame->BitBtn_NewLimit->Click();
    frame->cxTreeList_Limits->CancelEdit();
    ExpectRows({{0, 0, 40000, 0, 1}});

    auto lines = Lines({"Version=2.0", "Build=7000"});
    for (int i = 0; i < 99; ++i) {
        lines->Add("xLimit_" + IntToStr(i) + "Custom 0=" + IntToStr(10 * (i + 1)));
        lines->Add("yLimit_" + IntToStr(i) + "Custom 0=" + IntToStr(i));
        lines->Add("LimitOn_" + IntToStr(i) + "Custom 0=1");
    }
    lines->Add("LimitCountCustom 0=99");
    ConfigIOT reader(lines.get());
    frame->SetConfiguration(reader, " 0");
    ASSERT_EQ(frame->RowCount(), 99);
    EXPECT_TRUE(frame->BitBtn_NewLimit->Enabled());
    frame->BitBtn_NewLimit->Click();
    frame->cxTreeList_Limits->CancelEdit();
    EXPECT_EQ(frame->RowCount(), 100);
    EXPECT_FALSE(frame->BitBtn_NewLimit->Enabled());
    frame->BitBtn_NewLimit->Click();
    EXPECT_EQ(frame->RowCount(), 100);

    // Delete row 1 (20 Hz): row 0 now ends at row 2's start.
    frame->FocusRow(1);
    frame->Delete_Node->Click();
    EXPECT_EQ(frame->RowCount(), 99);
    EXPECT_TRUE(frame->BitBtn_NewLimit->Enabled());
    const LimitRowT first = frame->GetRow(0);
    EXPECT_EQ(first.x1, 10);
    EXPECT_EQ(first.x2, 30);
    EXPECT_EQ(first.y2, 2);
    ASSERT_EQ(ch->LimitLine->Count(), 2 * 99);
    EXPECT_EQ(ch->LimitLine->XValue(1), 30);
    // Nothing focused: nothing deleted.
    frame->cxTreeList_Limits->SetFocusedNode(nullptr);
    frame->Delete_Node->Click();
    EXPECT_EQ(frame->RowCount(), 99);
}

// Switching "Einschalten" off hides the table, "Melden" and the buttons,
// hides the curve and clears the verdict; "Melden" only decides reporting.
TEST_F(UserLimit, SwitchOffHidesAndClears) {
    frame->CheckBox_ShowLimits->Click();
    EnterPoint(10, 1);
    frame->CheckBox_CheckLimits->Click();
    frame->CheckState = 1;
    EXPECT_TRUE(frame->IsViolated());
    EXPECT_TRUE(ch->LimitLine->Active());

    frame->CheckBox_ShowLimits->Click();
    EXPECT_EQ(frame->CheckState, 0);
    EXPECT_FALSE(frame->IsViolated());
    EXPECT_FALSE(ch->LimitLine->Active());
    EXPECT_EQ(ch->LimitLine->Count(), 0);
    for (TControl* c : std::initializer_list<TControl*>{
             frame->cxTreeList_Limits, frame->CheckBox_CheckLimits, frame->BitBtn_NewLimit,
             frame->BitBtn_SaveLimits, frame->BitBtn_OpenLimits})
        EXPECT_FALSE(c->Visible()) << c->Name().ToUtf8();
    EXPECT_TRUE(frame->CheckBox_ShowLimits->Visible());
    EXPECT_EQ(frame->GetStatusText().ToUtf8(), "aus");

    frame->CheckBox_ShowLimits->Click();
    frame->CheckState = 1;
    frame->SwitchOff();
    EXPECT_FALSE(frame->IsShown());
    EXPECT_EQ(frame->CheckState, 0);
}

// The channel judges its band values against the free-mode curve while
// "Melden" is set; a switched-off row judges nothing.
TEST_F(UserLimit, ChannelChecksBandsAgainstTheTable) {
    frame->CheckBox_ShowLimits->Click();
    EnterPoint(1, 2);
    EnterPoint(100, 50);
    frame->cxTreeList_Limits->CancelEdit();
    const std::size_t n = rig.form->MidFrequencies.size();
    ASSERT_GT(n, 0u);
    ch->RMSValues.assign(n, 1.0);
    ch->RMSFresh = true;
    ch->PeakFresh = false;
    ch->UnitMultiplier = 1.0;
    ch->SIMultiplier = 1.0;
    ch->CheckLimits();
    EXPECT_EQ(frame->CheckState, 0) << "without \"Melden\" nothing is judged";
    frame->CheckBox_CheckLimits->Click();

    // The first band at or above 1 Hz, above the rising first section.
    std::size_t first = 0;
    while (first < n && rig.form->MidFrequencies[first] < 1.0)
        ++first;
    ASSERT_LT(first, n);
    ASSERT_LT(rig.form->MidFrequencies[first], 16.0);
    ch->RMSValues[first] = 10.0;
    ch->CheckLimits();
    EXPECT_EQ(frame->CheckState, 1);
    EXPECT_TRUE(frame->IsViolated());
    // The row switched off: its section no longer judges the band.
    TcxTreeListNode* node = frame->cxTreeList_Limits->Items(0);
    ASSERT_TRUE(frame->cxTreeList_Limits->UserEdit(node, frame->cxCol_Limits_on, 0));
    ch->CheckLimits();
    EXPECT_EQ(frame->CheckState, 0);
}

// ---------------------------------------------------------------------------
// Files

// Files of the band analyzer (456) and the FFT analyzer (410) are read;
// 450, version 1.01 and a missing byte order mark leave the table as it was
// (the user is told); points are clamped into the columns; at most 100 are
// read; a damaged line ends the points.
TEST_F(UserLimit, OpeningFiles) {
    frame->CheckBox_ShowLimits->Click();
    Open(kFiles + "band456.pxlim");
    ExpectRows({{10, 5, 20, 8, 1}, {20, 8, 1000, 2.5, 1}, {1000, 2.5, 40000, 2.5, 0}});
    EXPECT_EQ(frame->GetLimitFileName().ToUtf8(), kFiles + "band456.pxlim");
    EXPECT_EQ(Messages(), 0);
    EXPECT_EQ(ch->LimitLine->Count(), 6);

    for (const char* refused : {"fft3d450.pxlim", "version101.pxlim", "no_bom.pxlim", "none.pxlim"}) {
        SCOPED_TRACE(refused);
        DialogService().Reset();
        Open(kFiles + refused);
        EXPECT_EQ(frame->RowCount(), 3);
        EXPECT_EQ(frame->GetRow(0).x1, 10);
        EXPECT_EQ(Messages(), 1);
    }

    const struct {
        const char* file;
        int rows;
        double x0, y0;
    } read[] = {{"fft410.pxlim", 2, 31.5, 0.25}, {"header_only.pxlim", 0, 0, 0},
                {"many.pxlim", 100, 1, 0},      {"clamp.pxlim", 2, 100, 3},
                {"damaged.pxlim", 2, 10, 5}};
    for (const auto& c : read) {
        SCOPED_TRACE(c.file);
        DialogService().Reset();
        Open(kFiles + c.file);
        EXPECT_EQ(Messages(), 0);
        ASSERT_EQ(frame->RowCount(), c.rows);
        if (c.rows > 0) {
            EXPECT_DOUBLE_EQ(frame->GetRow(0).x1, c.x0);
            EXPECT_DOUBLE_EQ(frame->GetRow(0).y1, c.y0);
        }
    }
    // clamp.pxlim's 45000 Hz / 12000 point, sorted last.
    Open(kFiles + "clamp.pxlim");
    EXPECT_EQ(frame->GetRow(1).x1, 40000);
    EXPECT_EQ(frame->GetRow(1).y1, 10000);
    Open(kFiles + "many.pxlim");
    EXPECT_FALSE(frame->BitBtn_NewLimit->Enabled());
}

// Saving writes the form the script writes (byte order mark, "Version",
// "Instrument" 456, x, y, on, CR LF, six significant digits); reopening
// gives the rows rounded to those digits.
TEST_F(UserLimit, SaveAndReopenRoundTrip) {
    std::ifstream points(kFiles + "roundtrip.txt");
    ASSERT_TRUE(points.is_open());
    auto lines = Lines({"Version=2.0", "Build=7000"});
    std::vector<LimitRowT> entered;
    std::string line;
    while (std::getline(points, line)) {
        std::istringstream in(line);
        LimitRowT row;
        in >> row.x1 >> row.y1 >> row.on;
        entered.push_back(row);
    }
    ASSERT_EQ(entered.size(), 4u);
    lines->Add("LimitCountCustom 0=" + IntToStr(static_cast<int>(entered.size())));
    for (std::size_t i = 0; i < entered.size(); ++i) {
        const UnicodeString key = IntToStr(static_cast<int>(i)) + "Custom 0=";
        lines->Add("xLimit_" + key + FloatToStr(entered[i].x1));
        lines->Add("yLimit_" + key + FloatToStr(entered[i].y1));
        lines->Add("LimitOn_" + key + IntToStr(entered[i].on));
    }
    ConfigIOT reader(lines.get());
    frame->SetConfiguration(reader, " 0");
    ASSERT_EQ(frame->RowCount(), 4);

    TempDirT dir;
    DialogService().PushFile(UnicodeString(dir.file("curve")));
    frame->BitBtn_SaveLimits->Click();
    EXPECT_EQ(frame->GetLimitFileName().ToUtf8(), dir.file("curve.pxlim"));
    EXPECT_EQ(ReadBytes(dir.file("curve.pxlim")), ReadBytes(kFiles + "roundtrip.pxlim"));

    Open(dir.file("curve.pxlim"));
    ASSERT_EQ(frame->RowCount(), 4);
    const double x[] = {3.14159, 12.3457, 250, 40000};
    const double y[] = {0.000123457, 1234.57, 7, 10000};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(frame->GetRow(i).x1, x[i]) << i;
        EXPECT_DOUBLE_EQ(frame->GetRow(i).y1, y[i]) << i;
        EXPECT_EQ(frame->GetRow(i).on, entered[static_cast<std::size_t>(i)].on) << i;
    }
    // A file that cannot be created is reported and the rows stay.
    DialogService().Reset();
    DialogService().PushFile(UnicodeString(dir.file("no/such/folder/x.pxlim")));
    frame->BitBtn_SaveLimits->Click();
    EXPECT_EQ(Messages(), 1);
    EXPECT_EQ(frame->RowCount(), 4);
}

// ---------------------------------------------------------------------------
// Settings

// The channel writes the frame's keys as name + key word + " n=", rows
// with "_" and the row number after the name, values at full precision.
TEST_F(UserLimit, SettingsKeysWithKeyWordAndFullPrecision) {
    FennicBandChannelT* third = rig.Channel(2);
    auto* f = dynamic_cast<TFrame_LimitFyxB*>(third->UserFrame);
    ASSERT_NE(f, nullptr);
    auto in = Lines({"Version=2.0", "Build=7000", "ShowLimitsCustom 2=1", "CheckLimitsCustom 2=1",
                     "LimitCountCustom 2=2", "xLimit_0Custom 2=12.3456789",
                     "yLimit_0Custom 2=0.0001234", "LimitOn_0Custom 2=1",
                     "xLimit_1Custom 2=50000", "yLimit_1Custom 2=20000", "LimitOn_1Custom 2=0"});
    ConfigIOT reader(in.get());
    f->SetConfiguration(reader, " 2");
    EXPECT_TRUE(f->IsShown());
    EXPECT_TRUE(f->IsCheckEnabled());

    TStringList out;
    f->GetConfiguration(&out, " 2=");
    const std::vector<std::string> expected = {
        "ShowLimitsCustom 2=1",       "CheckLimitsCustom 2=1",   "LimitFileNameCustom 2=",
        "LimitCountCustom 2=2",       "xLimit_0Custom 2=12.3456789",
        "yLimit_0Custom 2=0.0001234", "LimitOn_0Custom 2=1",     "xLimit_1Custom 2=50000",
        "yLimit_1Custom 2=20000",     "LimitOn_1Custom 2=0"};
    EXPECT_EQ(Texts(out), expected);

    // The channel writes both user frames, each under its key word.
    TStringList all;
    third->GetConfiguration(&all, -1);
    int custom = 0, acoustic = 0;
    for (const std::string& s : Texts(all)) {
        custom += s.rfind("ShowLimitsCustom 2=", 0) == 0;
        acoustic += s.rfind("ShowLimitsAcoustic 2=", 0) == 0;
    }
    EXPECT_EQ(custom, 1);
    EXPECT_EQ(acoustic, 1);
}

// Through the channel's own settings path (the window's version and build
// lines, " n=" when writing, " n" when reading) both user tables reach
// another channel.
TEST_F(UserLimit, ChannelSettingsCarryBothTables) {
    frame->CheckBox_ShowLimits->Click();
    EnterPoint(10, 0.0001234);
    EnterPoint(20, 8);
    frame->cxTreeList_Limits->CancelEdit();
    frame->CheckBox_CheckLimits->Click();
    auto* acoustic = dynamic_cast<TFrame_LimitFyxB*>(ch->AcousticFrame);
    ASSERT_NE(acoustic, nullptr);
    auto lines = Lines({"Version=2.0", "Build=7000", "ShowLimitsAcoustic 0=1",
                        "LimitCountAcoustic 0=1", "xLimit_0Acoustic 0=63",
                        "yLimit_0Acoustic 0=80", "LimitOn_0Acoustic 0=1"});
    ConfigIOT reader(lines.get());
    acoustic->SetConfiguration(reader, " 0");
    ASSERT_EQ(acoustic->RowCount(), 1);

    rig.AddChannel();
    FennicBandChannelT* target = rig.Channel(1);
    ch->CopySettingsTo(target);
    auto* custom1 = dynamic_cast<TFrame_LimitFyxB*>(target->UserFrame);
    auto* acoustic1 = dynamic_cast<TFrame_LimitFyxB*>(target->AcousticFrame);
    ASSERT_NE(custom1, nullptr);
    ASSERT_NE(acoustic1, nullptr);
    EXPECT_TRUE(custom1->IsShown());
    EXPECT_TRUE(custom1->IsCheckEnabled());
    ASSERT_EQ(custom1->RowCount(), 2);
    EXPECT_EQ(custom1->GetRow(0).y1, 0.0001234);
    EXPECT_EQ(custom1->GetRow(0).x2, 20);
    EXPECT_EQ(custom1->GetRow(1).x2, 40000);
    EXPECT_TRUE(acoustic1->IsShown());
    ASSERT_EQ(acoustic1->RowCount(), 1);
    EXPECT_EQ(acoustic1->GetRow(0).x1, 63);
    EXPECT_EQ(acoustic1->GetRow(0).y1, 80);
}

// Settings of a version below 1.9 (109) or of a build below 6690 carry no channel
// suffix; missing keys keep the rows and switches; a missing "LimitCount"
// keeps the rows of the file.
TEST_F(UserLimit, SettingsOfOldBuildsWithoutSuffix) {
    const struct {
        const char* version;
        const char* build;
        bool indexed;
    } cases[] = {{"1.8", "7000", false}, {"2.0", "6689", false}, {"1.9", "6690", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.build);
        auto lines = Lines({"LimitCountCustom=1", "xLimit_0Custom=7", "yLimit_0Custom=1",
                            "LimitOn_0Custom=1", "LimitCountCustom 0=1", "xLimit_0Custom 0=9",
                            "yLimit_0Custom 0=1", "LimitOn_0Custom 0=1"});
        lines->Add(UnicodeString("Version=") + c.version);
        lines->Add(UnicodeString("Build=") + c.build);
        ConfigIOT reader(lines.get());
        frame->SetConfiguration(reader, " 0");
        ASSERT_EQ(frame->RowCount(), 1);
        EXPECT_DOUBLE_EQ(frame->GetRow(0).x1, c.indexed ? 9 : 7);
    }

    auto file = Lines({"Version=2.0", "Build=7000"});
    file->Add(UnicodeString("LimitFileNameCustom 0=") + UnicodeString(kFiles + "band456.pxlim"));
    ConfigIOT fileReader(file.get());
    frame->SetConfiguration(fileReader, " 0");
    EXPECT_EQ(frame->RowCount(), 3);
    EXPECT_FALSE(frame->IsShown());
    // Reading a foreign file from the settings is silent.
    EXPECT_EQ(Messages(), 0);
}

} // namespace
