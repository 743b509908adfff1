// The balancing history file: a job of the committed run fixture wrapped
// into history files of the versions 1.0, 1.9 and 2.0, read into a window,
// written again and read back by Python's configparser; the files the window
// refuses, the file time standing in for a missing date, the names written
// and a write that fails.
#include "CommandOutput.h"
#include "DateUtils.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "Inihelper.h"
#include "NonRegularFiles.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TreeList.h"
#include "TFrame_Speed.h"
#include "TempDir.h"
#include "Workflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <utime.h>
#include <vector>

namespace historyfile_test {

class EnglishNumbers {
public:
    EnglishNumbers() : saved_(UserFormatSettings()) {
        SetUserFormatSettings(TFormatSettings::English());
    }
    ~EnglishNumbers() { SetUserFormatSettings(saved_); }
    EnglishNumbers(const EnglishNumbers&) = delete;
    EnglishNumbers& operator=(const EnglishNumbers&) = delete;

private:
    TFormatSettings saved_;
};

// A window as the plug-in's export makes it: version 1.9.
struct Window {
    Window() {
        form.SetMajorVersion(1);
        form.SetMinorVersion(9);
    }
    TForm_Equon form;
};

std::string RunFixture(const std::string& name) {
    std::string text = ReadFileBytes(PX_TEST_DATA_DIR "/" + name);
    // The fixture has LF line ends; a history file has CR LF.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A history file around the committed one-plane job.
std::string HistoryFile(const std::string& version, bool withDate = true,
                        const std::string& runs = "runs_one_plane.txt") {
    std::string s = "[General]\r\n";
    if (!version.empty())
        s += "Version=" + version + "\r\n";
    if (withDate)
        s += "Date=04.03.2021\r\nTime=05:06:07\r\n";
    s += "[Rotor]\r\nEditFinished=1\r\nRefSpeed=25.25\r\n";
    s += RunFixture(runs);
    s += "[Channels]\r\n";
    return s;
}

// configparser's reading of the file, one section or key a line.
std::vector<std::string> Dump(const std::string& path) {
    return Split(CommandOutput("/usr/bin/python3 " PX_TEST_DATA_DIR "/dump_ini.py '" + path + "'"),
                 '\n');
}

// The dump without the sections General and Rotor, which the window writes
// from its own state.
std::vector<std::string> RunSections(const std::vector<std::string>& dump) {
    std::vector<std::string> out;
    bool keep = false;
    for (const std::string& line : dump) {
        if (!line.empty() && line.front() == '[')
            keep = line != "[General]" && line != "[Rotor]" && line != "[Channels]";
        if (keep)
            out.push_back(line);
    }
    return out;
}

// A job of two planes in a file that does not say its plane mode (the
// rotor line, when given, holds no plane mode that can be read): the header
// of its initial run is cut short (its keys fall to the speed check, which
// already has them) and the first test run, measured in both planes, is
// done.
std::string DamagedFirstRunFile(const std::string& rotorLine) {
    std::string text = R"([General]
Version=1.9
Date=04.03.2021
Time=05:06:07
[Rotor]
EditFinished=1
[Runs]
BalanceRunCount=2
[SpeedCheckRun]
Group=0
Index=0
State=0
Visible=1
RevFrequencies=
MaxStage=0
RS0_State=0
RS0_Visible=1
[BalanceRun_0
Group=1
Index=0
State=2
MaxStage=1
RS1_State=2
MeasuredPlanes=2
[BalanceRun_1]
Group=1
Index=1
State=2
Visible=1
RevFrequencies= 12.25 12.5
UseRunForCalculation=1
MaxStage=1
RS0_State=2
RS0_Visible=1
RS1_State=2
RS1_Visible=1
MaxRounds=2
MeasuredPlanes=2
CalculationResult=2
Speed=12.25 12.5 24.75 2
NormSum=0
PlaneMapping_Pl0=0
VibVectors_Pl0= 0.125;0.5 0.375;0.375
VibVector_Pl0=0.5;0.875 0.15625 0.203125 0.390625 2
MaxVector_Pl0=0.375;0.375 0.5;0.875 2
UPre_Pl0=0.25;-0.625
UAdd_Pl0=0.001;0.0005
URem_Pl0=-0.375;0
UCalc_Pl0=5E-5;-1.5E-5
MeanVib_Pl0=1.25;0.25
PlaneMapping_Pl1=1
VibVectors_Pl1= 3;-1 3.25;-1.125
VibVector_Pl1=6.25;-2.125 19.5625 -6.65625 2.265625 2
MaxVector_Pl1=3.25;-1.125 6.25;-2.125 2
UPre_Pl1=4;-10
UAdd_Pl1=0.016;0.008
URem_Pl1=-6;0
UCalc_Pl1=0.0008;-0.00024
MeanVib_Pl1=20;4
MeasureCount_Pl0=0
MeasureCount_Pl1=0
[Channels]
)";
    if (!rotorLine.empty())
        text.insert(text.find("[Runs]"), rotorLine + "\n");
    std::string s;
    for (char c : text) {
        if (c == '\n')
            s += '\r';
        s += c;
    }
    return s;
}

// A run as far as its file keeps it: kind, states, stages and values.
std::string Describe(const BalanceRunT& r) {
    std::ostringstream o;
    o << r.Group << "/" << r.Index << " state " << static_cast<int>(r.State) << " stages "
      << r.FirstStage << ".." << r.MaxStage << " of " << r.LastStage << ":";
    for (int k = 0; k < 3; ++k)
        o << " " << (r.GetStage(k) ? static_cast<int>(r.GetStage(k)->State) : -1);
    o << " planes " << r.MeasuredPlanes << " map " << r.PlaneMapping[0] << r.PlaneMapping[1]
      << " result " << r.CalculationResult << " speed " << r.Speed.Min << " " << r.Speed.Max << " "
      << r.Speed.Mean.Mean << " " << r.Speed.Mean.Count;
    for (int p = 0; p < 2; ++p) {
        o << " | plane " << p << ":";
        for (const auto& v : r.VibVectors[p])
            o << " " << v;
        o << " mean " << r.VibVector[p].Mean << " " << r.VibVector[p].Count << " max "
          << r.MaxVector[p].First << " " << r.MaxVector[p].Second << " upre " << r.UPre[p]
          << " uadd " << r.UAdd[p] << " urem " << r.URem[p] << " ucalc " << r.UCalc[p] << " vib "
          << r.MeanVib[p];
    }
    return o.str();
}

std::vector<std::string> DescribeJob(const TForm_Equon& w) {
    std::vector<std::string> runs;
    for (const auto& run : w.Frame_RunManager->Runs)
        runs.push_back(Describe(*run));
    return runs;
}

} // namespace historyfile_test

// Each version the window reads gives the job of its run fixture (1.0 with
// the channel keys of the first version); what it writes is a version 1.9
// file that configparser reads, with the run sections of a 1.9 fixture
// unchanged, and that a second window reads and writes to the same bytes.
TEST(HistoryFile, ReadVersionsRoundTripThroughAFileConfigparserReads) {
    historyfile_test::EnglishNumbers english;
    TempDirT dir("eqhist");
    using Complex = std::complex<double>;
    const struct {
        const char* version;
        const char* runs;
        int planes;
        Complex upre; // of the initial run in plane A
        std::size_t runCount;
        bool sameRunSections;
    } cases[] = {
        {"1.0", "runs_two_planes_version_100.txt", 2, Complex(0.5, -1.25), 3, false},
        {"1.9", "runs_one_plane.txt", 1, Complex(0.5, -1.25), 2, true},
        {"2.0", "runs_one_plane.txt", 1, Complex(0.5, -1.25), 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        dir.write("in.eqhist", historyfile_test::HistoryFile(c.version, true, c.runs));
        historyfile_test::Window a;
        a.form.Frame_RunManager->SetPlaneCount(c.planes);
        DialogService().Reset();
        a.form.LoadHistory(dir.ufile("in.eqhist"));
        EXPECT_EQ(MessagesShown(), 0);
        EXPECT_EQ(a.form.HistoryDate, "04.03.2021");
        EXPECT_EQ(a.form.HistoryTime, "05:06:07");
        EXPECT_TRUE(a.form.SetupFinished);
        EXPECT_DOUBLE_EQ(a.form.ReferenceSpeed, 25.25);
        // The band follows the reference speed that was read.
        EXPECT_GT(a.form.Band.Upper, 25.25);
        const TFrame_RunManager& runs = *a.form.Frame_RunManager;
        ASSERT_EQ(runs.Runs.size(), c.runCount);
        EXPECT_FALSE(runs.Runs[0]->VibVectors[0].empty());
        EXPECT_EQ(runs.Runs[0]->UPre[0], c.upre);
        // The journey starts at its first row, the measured initial run.
        ASSERT_GT(a.form.cxTreeList_Journey->Count(), 0);
        EXPECT_EQ(a.form.cxTreeList_Journey->FocusedNode(), a.form.cxTreeList_Journey->Items(0));

        a.form.SaveHistory(dir.ufile("out"));
        const std::string first = dir.read("out.eqhist");
        const auto lines = equontest::CrLfLines(first);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[0], "[General]");
        EXPECT_EQ(lines[1], "Version=1.9");
        EXPECT_EQ(lines[2], "Date=" + a.form.HistoryDate.ToUtf8());
        EXPECT_EQ(lines[3], "Time=" + a.form.HistoryTime.ToUtf8());
        EXPECT_EQ(lines[4], "[Rotor]");
        // The last section holds each plane's signal source.
        const auto channels = std::find(lines.begin(), lines.end(), "[Channels]");
        ASSERT_NE(channels, lines.end());
        EXPECT_EQ(std::vector<std::string>(channels + 1, lines.end()).size(),
                  2u * static_cast<size_t>(c.planes));
        EXPECT_NE(first.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no byte-order mark";

        const auto written = historyfile_test::Dump(dir.file("out.eqhist"));
        ASSERT_FALSE(written.empty());
        EXPECT_NE(written.front().rfind("ERROR", 0), 0u) << written.front();
        if (c.sameRunSections) {
            EXPECT_EQ(historyfile_test::RunSections(written),
                      historyfile_test::RunSections(historyfile_test::Dump(dir.file("in.eqhist"))));
        }
        const auto has = [&](const std::string& line) {
            return std::find(written.begin(), written.end(), line) != written.end();
        };
        EXPECT_TRUE(has("EditFinished=1"));
        EXPECT_TRUE(has("RefSpeed=25.25"));
        EXPECT_TRUE(has("HaveRefSpeed=0"));
        // Version 1.0's channel keys are written as this version's.
        EXPECT_TRUE(has("UPre_Pl0=0.5;-1.25"));

        historyfile_test::Window b;
        b.form.Frame_RunManager->SetPlaneCount(c.planes);
        b.form.LoadHistory(dir.ufile("out.eqhist"));
        EXPECT_EQ(b.form.HistoryDate, a.form.HistoryDate);
        EXPECT_EQ(b.form.HistoryTime, a.form.HistoryTime);
        b.form.SaveHistory(dir.ufile("again.eqhist"));
        auto again = equontest::CrLfLines(dir.read("again.eqhist"));
        ASSERT_EQ(again.size(), lines.size());
        // Only the time of writing differs.
        again[2] = lines[2];
        again[3] = lines[3];
        EXPECT_EQ(again, lines);
    }
}

// Files of other versions and files that cannot be read leave the window
// as it was and are named in one message each.
TEST(HistoryFile, FilesItDoesNotReadChangeNothingAndAreNamed) {
    TempDirT dir("eqhist");
    dir.write("v21.eqhist", historyfile_test::HistoryFile("2.1"));
    dir.write("v18.eqhist", historyfile_test::HistoryFile("1.8"));
    dir.write("noversion.eqhist", historyfile_test::HistoryFile(""));
    dir.write("garbage.eqhist", std::string("\x00\x01\xff binary", 10));
    dir.write("empty.eqhist", "");
    std::filesystem::create_directory(dir.file("folder.eqhist"));
    std::vector<std::string> paths = {dir.file("v21.eqhist"),       dir.file("v18.eqhist"),
                                      dir.file("noversion.eqhist"), dir.file("garbage.eqhist"),
                                      dir.file("empty.eqhist"),     dir.file("folder.eqhist"),
                                      dir.file("missing.eqhist")};
    for (const NonRegularFileT& f : NonRegularFiles(dir))
        paths.push_back(f.path);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        historyfile_test::Window w;
        // A mark a reset of the runs would wipe.
        w.form.Frame_RunManager->ResetRuns();
        w.form.Frame_RunManager->Runs[0]->MaxRounds = 7;
        DialogService().Reset();
        w.form.LoadHistory(UnicodeString(path));
        ASSERT_EQ(MessagesShown(), 1);
        EXPECT_NE(DialogService().Asked().front().Text.ToUtf8().find(path), std::string::npos);
        EXPECT_FALSE(w.form.SetupFinished);
        EXPECT_EQ(w.form.ReferenceSpeed, 0.0);
        EXPECT_EQ(w.form.Frame_RunManager->Runs[0]->MaxRounds, 7);
        EXPECT_TRUE(w.form.HistoryDate.IsEmpty());
    }
}

// Without a date the file's modification time stands for both texts.
TEST(HistoryFile, AMissingDateIsTakenFromTheFileTime) {
    TempDirT dir("eqhist");
    dir.write("old.eqhist", historyfile_test::HistoryFile("1.9", false));
    const TDateTime at = EncodeDateTime(2021, 3, 4, 5, 6, 7, 0);
    std::tm local{};
    local.tm_year = 121;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    utimbuf times{};
    times.actime = times.modtime = std::mktime(&local);
    ASSERT_EQ(utime(dir.file("old.eqhist").c_str(), &times), 0);
    historyfile_test::Window w;
    w.form.LoadHistory(dir.ufile("old.eqhist"));
    EXPECT_EQ(w.form.HistoryDate, DateToStr(at));
    EXPECT_EQ(w.form.HistoryTime, TimeToStr(at));
    EXPECT_TRUE(w.form.SetupFinished);
}

// The name gets ".eqhist" unless it ends so in any case; missing folders
// are made.
TEST(HistoryFile, SavedNamesEndInTheHistoryExtension) {
    TempDirT dir("eqhist");
    const struct {
        const char* given;
        const char* written;
    } cases[] = {
        {"Verlauf", "Verlauf.eqhist"},         {"Verlauf.EQHIST", "Verlauf.EQHIST"},
        {"Verlauf.EqHist", "Verlauf.EqHist"},  {"Verlauf.txt", "Verlauf.txt.eqhist"},
        {"a/b/Verlauf", "a/b/Verlauf.eqhist"},
    };
    for (const auto& c : cases) {
        historyfile_test::Window w;
        DialogService().Reset();
        w.form.SaveHistory(dir.ufile(c.given));
        EXPECT_EQ(MessagesShown(), 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.file(c.written))) << c.given;
        EXPECT_EQ(dir.read(c.written).rfind("[General]\r\nVersion=1.9\r\nDate=", 0), 0u);
    }
}

// A write that fails part way keeps the old file and says so.
TEST(HistoryFile, AFailedWriteKeepsTheOldFileAndIsShown) {
    TempDirT dir("eqhist");
    dir.write("Verlauf.eqhist", "old");
    historyfile_test::Window w;
    DialogService().Reset();
    {
        ScopedFileSizeLimitT limit(64);
        ASSERT_TRUE(limit.ok());
        w.form.SaveHistory(dir.ufile("Verlauf"));
    }
    EXPECT_EQ(MessagesShown(), 1);
    EXPECT_EQ(dir.read("Verlauf.eqhist"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The speed view's reference, its flag and its monitor mode go through the
// file.
TEST(HistoryFile, TheSpeedViewsKeysRoundTrip) {
    historyfile_test::EnglishNumbers english;
    TempDirT dir("eqhist");
    historyfile_test::Window a;
    a.form.Frame_Speed->RefSpeed = 31.5;
    a.form.Frame_Speed->SetHaveReference();
    a.form.Frame_Speed->SetMonitorMode(2);
    a.form.SaveHistory(dir.ufile("speed.eqhist"));
    const auto written = historyfile_test::Dump(dir.file("speed.eqhist"));
    for (const char* line : {"RefSpeed=31.5", "HaveRefSpeed=1", "SpeedMonitorMode=2"})
        EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;

    historyfile_test::Window b;
    b.form.LoadHistory(dir.ufile("speed.eqhist"));
    const TFrame_Speed& speed = *b.form.Frame_Speed;
    EXPECT_DOUBLE_EQ(speed.RefSpeed, 31.5);
    EXPECT_TRUE(speed.HasReference());
    EXPECT_EQ(speed.SpeedMonitorMode, 2);
    // The window's band follows the view's reference.
    EXPECT_DOUBLE_EQ(b.form.ReferenceSpeed, 31.5);
    EXPECT_GT(b.form.Band.Upper, 31.5);

    // A mode the view does not know keeps the current one.
    TStringList lines;
    lines.Add("SpeedMonitorMode=7");
    ConfigIOT config(&lines);
    b.form.Frame_Speed->ReadConfig(&config);
    EXPECT_EQ(b.form.Frame_Speed->SpeedMonitorMode, 2);
}

// A file without its plane mode whose initial run's header is damaged: the
// window takes the plane mode of the runs before it builds any, refuses the
// damaged run in one message naming the file and reads the test run after
// it as it stands; what it writes reads back to the same job and text.
TEST(HistoryFile, ADamagedRunIsRefusedAndTheRunsAfterItReadBackAsWritten) {
    historyfile_test::EnglishNumbers english;
    using Complex = std::complex<double>;
    TempDirT dir("eqhist");
    for (const char* rotorLine : {"", "BalanceMethod=zwei"}) {
        SCOPED_TRACE(rotorLine);
        dir.write("in.eqhist", historyfile_test::DamagedFirstRunFile(rotorLine));
        historyfile_test::Window a;
        DialogService().Reset();
        a.form.LoadHistory(dir.ufile("in.eqhist"));
        EXPECT_EQ(MessagesShown(), 1);
        for (const TDialogQuestion& q : DialogService().Asked())
            EXPECT_NE(q.Text.ToUtf8().find(dir.file("in.eqhist")), std::string::npos);
        EXPECT_EQ(a.form.BalanceMethod, 1);
        EXPECT_EQ(a.form.Frame_RunManager->PlaneCount, 2);
        const auto& runs = a.form.Frame_RunManager->Runs;
        ASSERT_GE(runs.size(), 2u);
        // The initial run is the new job's, still to measure.
        EXPECT_EQ(runs[0]->Group, 1);
        EXPECT_EQ(runs[0]->Index, 0);
        ASSERT_NE(runs[0]->GetStage(1), nullptr);
        EXPECT_EQ(runs[0]->GetStage(1)->State, ProcedureItemStateT::Pending);
        EXPECT_TRUE(runs[0]->VibVectors[0].empty());
        // The test run as the file has it: done with its measurement, the last
        // of its stages.
        const BalanceRunT& test = *runs[1];
        EXPECT_EQ(test.Group, 1);
        EXPECT_EQ(test.Index, 1);
        EXPECT_EQ(test.State, ProcedureItemStateT::Done);
        EXPECT_EQ(test.MaxStage, 1);
        EXPECT_EQ(test.GetStage(2), nullptr);
        ASSERT_NE(test.GetStage(1), nullptr);
        EXPECT_EQ(test.GetStage(1)->State, ProcedureItemStateT::Done);
        EXPECT_EQ(test.MeasuredPlanes, 2);
        EXPECT_EQ(test.CalculationResult, 2);
        EXPECT_EQ(test.VibVectors[0], (std::vector<Complex>{{0.125, 0.5}, {0.375, 0.375}}));
        EXPECT_EQ(test.VibVectors[1], (std::vector<Complex>{{3, -1}, {3.25, -1.125}}));
        EXPECT_EQ(test.UPre[1], Complex(4, -10));
        EXPECT_EQ(test.MeanVib[1], Complex(20, 4));
        const auto job = historyfile_test::DescribeJob(a.form);

        a.form.SaveHistory(dir.ufile("out.eqhist"));
        const auto lines = equontest::CrLfLines(dir.read("out.eqhist"));
        const auto has = [&](const std::string& line) {
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        };
        EXPECT_TRUE(has("BalanceMethod=1"));
        EXPECT_TRUE(has("[BalanceRun_1]"));
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("RS2_", 0) == 0; }));

        historyfile_test::Window b;
        DialogService().Reset();
        b.form.LoadHistory(dir.ufile("out.eqhist"));
        EXPECT_EQ(MessagesShown(), 0);
        EXPECT_EQ(historyfile_test::DescribeJob(b.form), job);
        b.form.SaveHistory(dir.ufile("again.eqhist"));
        auto again = equontest::CrLfLines(dir.read("again.eqhist"));
        ASSERT_EQ(again.size(), lines.size());
        again[2] = lines[2];
        again[3] = lines[3];
        EXPECT_EQ(again, lines);
    }
}
