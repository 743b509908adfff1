// The run sections of a history file: a one- and a two-plane job with
// swapped planes written byte for byte as the committed files hold them,
// every key in its place, read back into a fresh window as the same job,
// files of the first version with their "_Ch" keys, and damaged keys that
// keep the values the job had.
#include "Correction.h"
#include "Dialogs.h"
#include "EquonChannel.h"
#include "InstrumentChannel.h"
#include "Menus.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "EquonTestWindow.h"
#include "TForm_Equon.h"
#include "TFrame_Cal.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_Rotor.h"
#include "TreeList.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <list>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace runfiles_test {

using Complex = std::complex<double>;
using State = ProcedureItemStateT;

class UserFormat {
public:
    explicit UserFormat(const TFormatSettings& fs) : saved_(UserFormatSettings()) {
        SetUserFormatSettings(fs);
    }
    ~UserFormat() { SetUserFormatSettings(saved_); }
    UserFormat(const UserFormat&) = delete;
    UserFormat& operator=(const UserFormat&) = delete;

private:
    TFormatSettings saved_;
};

std::vector<std::string> Lines(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list[i].ToUtf8());
    return out;
}

std::string Text(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "\n";
    return s;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file's lines, behind the general section the history file opens
// with.
std::unique_ptr<TMemIniFile> Ini(const std::vector<std::string>& lines, const char* version) {
    TStringList list;
    list.Add("[General]");
    list.Add(UnicodeString("Version=") + version);
    for (const auto& l : lines)
        list.Add(UnicodeString(l.c_str()));
    auto ini = std::make_unique<TMemIniFile>("");
    ini->SetStrings(&list);
    return ini;
}

std::vector<std::string> Save(const TForm_Equon& window) {
    TStringList lines;
    window.Frame_RunManager->SaveRuns(&lines);
    return Lines(lines);
}

// A mass of 20 g at 0.1 m proposed for an unbalance at the angle given.
std::unique_ptr<CorrectionT> Mass(double angle, int index, bool finished) {
    auto m = std::make_unique<CorrectionByMassT>();
    m->Radius = 0.1;
    m->SetLimits(0, false, 0.0);
    m->Unbalance = 0.002;
    m->SetRefAngle(angle);
    m->SetAngle(angle);
    m->Index = index;
    m->Calculate();
    m->Finished = finished;
    return m;
}

// The keys of a mass measure's section, as the mass method lists them.
const std::vector<std::string> MassKeys = {
    "RefAngle",       "FixedPositionOn", "FPFirstIndex",
    "FPStartAngle",   "NumFP",           "CorrectionMode",
    "MassChangeMode", "UserChangedMag",  "UserChangedAngle",
    "AbsAngle",       "UserAngle",       "RelAngle",
    "Radius",         "Unbalance",       "CorrectionUnbalance",
    "CorrectionMass", "Index",           "FPIndex",
    "UserFP",         "Finished",        "MassChangeKept",
    "LimitMass",      "MaxMass",         "CalculatedMass"};

// A plane's measurement of n revolutions around a centre with its
// statistics records.
void Measure(BalanceRunT& run, int plane, Complex centre, int n) {
    run.VibVectors[plane].clear();
    MeanSigmaValueT<Complex> stat;
    MaxValueT<Complex> max;
    for (int k = 0; k < n; ++k) {
        const Complex v = centre + Complex(0.25 * k, -0.125 * k);
        run.VibVectors[plane].push_back(v);
        stat.Mean += v;
        stat.Spread1 += v.real() * v.real();
        stat.Spread2 += v.real() * v.imag();
        stat.Spread3 += v.imag() * v.imag();
        if (std::abs(v) > std::abs(max.First))
            max.First = v;
        max.Second += v;
    }
    stat.Count = max.Count = static_cast<std::uint32_t>(n);
    run.VibVector[plane] = stat;
    run.MaxVector[plane] = max;
}

void Results(BalanceRunT& run, int plane, double scale) {
    run.UPre[plane] = Complex(0.5, -1.25) * scale;
    run.UAdd[plane] = Complex(0.002, 0.001) * scale;
    run.URem[plane] = Complex(-0.75, 0.0) * scale;
    run.UCalc[plane] = Complex(1e-4, -3e-5) * scale;
    run.MeanVib[plane] = Complex(2.5, 0.5) * scale;
    run.MassChangeRev[plane] = plane == 1;
    run.MassChangeAdd[plane] = plane == 0;
    run.MeasuresSum[plane] = Complex(0.0, 0.001) * scale;
    for (int k = 0; k < 6; ++k)
        run.UAim[k][plane] = Complex(k + 0.5, -k) * scale;
}

void Speeds(BalanceRunT& run, std::vector<double> f) {
    run.RevFrequencies = f;
    run.Speed = {};
    run.Speed.Min = run.Speed.Max = f.front();
    for (double x : f) {
        run.Speed.Min = std::min(run.Speed.Min, x);
        run.Speed.Max = std::max(run.Speed.Max, x);
        run.Speed.Mean.Mean += x;
    }
    run.Speed.Mean.Count = static_cast<std::uint32_t>(f.size());
}

// One plane: the initial run measured, the test run with its mass set up
// and its measurement still pending.
void BuildOnePlane(TForm_Equon& window) {
    TFrame_RunManager& m = *window.Frame_RunManager;
    m.PlaneCount = 1;
    m.ResetRuns();
    BalanceRunT& r0 = *m.Runs[0];
    r0.MaxRounds = 3;
    r0.MeasuredPlanes = 1;
    Speeds(r0, {24.5, 25, 25.5});
    r0.NormSum = 0.125;
    Measure(r0, 0, Complex(1.5, -2), 3);
    Results(r0, 0, 1.0);
    r0.CalculationResult = 0;
    r0.GetStage(1)->SetDone();
    m.AddRun(1, 1);
    BalanceRunT& r1 = *m.Runs[1];
    r1.MaxRounds = 3;
    r1.MeasuredPlanes = 1;
    Results(r1, 0, 2.0);
    // The test mass is set up; the run is not measured yet.
    r1.Measures[0].push_back(Mass(0.5, 1, true));
    r1.CheckBox_UseRun->SetChecked(false);
    r1.GetStage(0)->SetDone();
}

// Two planes, B first when swapped: initial run and the first test run
// measured, the second test run interrupted after two revolutions. The
// values are exact in few digits, so that the text keeps them whole.
void BuildTwoPlanes(TForm_Equon& window, bool swapped) {
    TFrame_RunManager& m = *window.Frame_RunManager;
    m.PlaneCount = 2;
    const int first = swapped ? 1 : 0;
    window.Channels[0]->Plane = first;
    window.Channels[1]->Plane = 1 - first;
    m.ResetRuns();
    BalanceRunT& r0 = *m.Runs[0];
    r0.PlaneMapping[0] = first;
    r0.PlaneMapping[1] = 1 - first;
    r0.MaxRounds = 2;
    r0.MeasuredPlanes = 2;
    Speeds(r0, {12.5, 12.75});
    r0.NormSum = 3.5e-7;
    Measure(r0, 0, Complex(-0.5, 0.25), 2);
    Measure(r0, 1, Complex(4, 0.5), 2);
    Results(r0, 0, 1.0);
    Results(r0, 1, 4.0);
    r0.GetStage(1)->SetDone();
    m.AddRun(1, 1);
    BalanceRunT& r1 = *m.Runs[1];
    r1.PlaneMapping[0] = first;
    r1.PlaneMapping[1] = 1 - first;
    r1.MaxRounds = 2;
    r1.MeasuredPlanes = 2;
    r1.CalculationResult = 2;
    Speeds(r1, {12.25, 12.5});
    Measure(r1, 0, Complex(0.125, 0.5), 2);
    Measure(r1, 1, Complex(3, -1), 2);
    Results(r1, 0, 0.5);
    Results(r1, 1, 8.0);
    // Two measures on the first plane, one on the other.
    r1.Measures[first].push_back(Mass(1.0, 1, true));
    r1.Measures[first].push_back(Mass(2.0, 2, false));
    r1.Measures[1 - first].push_back(Mass(4.0, 1, true));
    r1.GetStage(0)->SetDone();
    r1.GetStage(1)->SetDone();
    m.AddRun(1, 2);
    BalanceRunT& r2 = *m.Runs[2];
    r2.PlaneMapping[0] = first;
    r2.PlaneMapping[1] = 1 - first;
    r2.MaxRounds = 4;
    r2.MeasuredPlanes = 2;
    Speeds(r2, {12.5});
    Measure(r2, 0, Complex(1, 1), 2);
    Measure(r2, 1, Complex(-1, 1), 2);
    r2.GetStage(0)->SetDone();
    r2.GetStage(1)->SetInterrupted();
}

std::string G(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string G(Complex v) {
    return G(v.real()) + "," + G(v.imag());
}

// Everything a run file carries of a run, at full precision.
std::vector<std::string> Describe(const BalanceRunT& r) {
    std::vector<std::string> d;
    d.push_back("run " + std::to_string(r.Group) + "/" + std::to_string(r.Index) + " state " +
                std::to_string(static_cast<int>(r.State)) + " maxstage " +
                std::to_string(r.MaxStage));
    for (int k = 0; k < 3; ++k)
        if (r.Stages[k])
            d.push_back("stage " + std::to_string(k) + " " +
                        std::to_string(static_cast<int>(r.Stages[k]->State)) + " visible " +
                        std::to_string(r.Stages[k]->Node && r.Stages[k]->Node->Visible));
    d.push_back("visible " + std::to_string(r.Node && r.Node->Visible) + " used " +
                std::to_string(r.IsUsedForCalculation()));
    std::string f = "f";
    for (double x : r.RevFrequencies)
        f += " " + G(x);
    d.push_back(f);
    d.push_back("rounds " + std::to_string(r.MaxRounds) + " planes " +
                std::to_string(r.MeasuredPlanes) + " result " +
                std::to_string(r.CalculationResult) + " mapping " +
                std::to_string(r.PlaneMapping[0]) + std::to_string(r.PlaneMapping[1]));
    d.push_back("speed " + G(r.Speed.Min) + " " + G(r.Speed.Max) + " " + G(r.Speed.Mean.Mean) +
                " " + std::to_string(r.Speed.Mean.Count) + " norm " + G(r.NormSum));
    for (int p = 0; p < 2; ++p) {
        std::string v = "plane " + std::to_string(p) + " vectors";
        for (const Complex& c : r.VibVectors[p])
            v += " " + G(c);
        d.push_back(v);
        const auto& s = r.VibVector[p];
        d.push_back("stat " + G(s.Mean) + " " + G(s.Spread1) + " " + G(s.Spread2) + " " +
                    G(s.Spread3) + " " + std::to_string(s.Count));
        const auto& m = r.MaxVector[p];
        d.push_back("max " + G(m.First) + " " + G(m.Second) + " " + std::to_string(m.Count));
        d.push_back("u " + G(r.UPre[p]) + " " + G(r.UAdd[p]) + " " + G(r.URem[p]) + " " +
                    G(r.UCalc[p]) + " " + G(r.MeanVib[p]) + " " + G(r.MeasuresSum[p]) + " " +
                    std::to_string(r.MassChangeRev[p]) + std::to_string(r.MassChangeAdd[p]));
        std::string a = "aims";
        for (int k = 0; k < 6; ++k)
            a += " " + G(r.UAim[k][p]);
        d.push_back(a);
        for (const auto& measure : r.Measures[p]) {
            TStringList settings;
            measure->WriteSettings(&settings);
            std::string m = "measure";
            for (int i = 0; i < settings.Count(); ++i)
                m += " " + settings[i].ToUtf8();
            d.push_back(m);
        }
    }
    return d;
}

std::vector<std::vector<std::string>> DescribeJob(const TForm_Equon& window) {
    std::vector<std::vector<std::string>> job;
    for (const auto& run : window.Frame_RunManager->Runs)
        job.push_back(Describe(*run));
    return job;
}

// The keys a file of the job must hold, in order, built from the layout
// rules alone: the run keys, the stage keys, the balance run's keys with
// the measured ones only for a measured run and the per-plane blocks in
// the order of the mapping.
std::vector<std::string> ExpectedKeys(const TForm_Equon& window) {
    const TFrame_RunManager& m = *window.Frame_RunManager;
    std::vector<std::string> k = {"[Runs]", "BalanceRunCount", "[SpeedCheckRun]"};
    const RunT& sc = *m.SpeedCheckRun;
    // Every side panel keeps its input-finished flag.
    for (const char* s :
         {"Group", "Index", "State", "Visible", "RevFrequencies", "Input_Finished", "MaxStage"})
        k.push_back(s);
    for (int s = 0; s <= sc.MaxStage; ++s) {
        const std::string p = "RS" + std::to_string(s) + "_";
        k.push_back(p + "State");
        k.push_back(p + "Visible");
        k.push_back(p + "Input_Finished");
        // The settings stage keeps the speed range.
        if (s == 0) {
            k.push_back(p + "SpeedUp_fMinHz");
            k.push_back(p + "SpeedUp_fMaxHz");
        }
    }
    if (sc.State == State::Done || sc.State == State::Discarded)
        for (int i = 0; i < m.PlaneCount; ++i)
            for (const char* set : {"VectorSet_Ch", "RmsSet_Ch"})
                for (const char* key : {"_StateValues", "_DataCounts", "_MA", "_BW"})
                    k.push_back(set + std::to_string(i) + key);
    for (std::size_t n = 0; n < m.Runs.size(); ++n) {
        const BalanceRunT& r = *m.Runs[n];
        k.push_back("[BalanceRun_" + std::to_string(n) + "]");
        for (const char* s : {"Group", "Index", "State", "Visible", "RevFrequencies",
                              "Input_Finished", "UseRunForCalculation", "MaxStage"})
            k.push_back(s);
        for (int s = r.FirstStage; s <= r.MaxStage; ++s) {
            const std::string p = "RS" + std::to_string(s) + "_";
            k.push_back(p + "State");
            k.push_back(p + "Visible");
            k.push_back(p + "Input_Finished");
            // A test run's mass change keeps its confirmation and test mass.
            if (s == 0 && r.Group == 1)
                for (const char* key : {"TestSetupFinished", "CalMass", "CalAngle", "CalFixPos",
                                        "TestMassAdded", "TestMassRemains", "CalRadius"})
                    k.push_back(p + key);
        }
        const State ms = r.Stages[1] ? r.Stages[1]->State : State::Pending;
        const bool measured = r.Stages[1] && ms != State::Pending && ms != State::Running;
        for (const char* s : {"MaxRounds", "MeasuredPlanes", "CalculationResult"})
            k.push_back(s);
        if (measured) {
            k.push_back("Speed");
            k.push_back("NormSum");
        }
        for (int i = 0; i < 2; ++i) {
            const int p = r.PlaneMapping[i];
            const std::string s = "_Pl" + std::to_string(p);
            k.push_back("PlaneMapping" + s);
            const bool planeMeasured = r.MeasuredPlanes == 2 || p == r.PlaneMapping[0];
            if (!planeMeasured)
                continue;
            if (measured)
                for (const char* key : {"VibVectors", "VibVector", "MaxVector"})
                    k.push_back(key + s);
            for (const char* key : {"UPre", "UAdd", "URem", "UCalc", "MeanVib", "MassChangeRev",
                                    "MassChangeAdd", "MeasuresSum"})
                k.push_back(key + s);
            for (int a = 0; a < 6; ++a)
                k.push_back("UAim" + std::to_string(a) + "__Pl" + std::to_string(p));
        }
        for (int l = 0; l < m.PlaneCount; ++l)
            k.push_back("MeasureCount_Pl" + std::to_string(r.PlaneMapping[l]));
        for (int l = 0; l < m.PlaneCount; ++l) {
            const int p = r.PlaneMapping[l];
            for (std::size_t i = 0; i < r.Measures[p].size(); ++i) {
                k.push_back("[Run_" + std::to_string(r.Group) + "_" + std::to_string(r.Index) +
                            "_Measure_" + std::to_string(i) + "_Pl" + std::to_string(p) + "]");
                k.insert(k.end(), MassKeys.begin(), MassKeys.end());
            }
        }
    }
    return k;
}

std::vector<std::string> KeysOf(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    for (const auto& l : lines)
        keys.push_back(l[0] == '[' ? l : l.substr(0, l.find('=')));
    return keys;
}

std::string Value(const std::vector<std::string>& lines, const std::string& section,
                  const std::string& key) {
    bool in = section.empty();
    for (const auto& l : lines) {
        if (l[0] == '[')
            in = l == "[" + section + "]";
        else if (in && l.compare(0, key.size() + 1, key + "=") == 0)
            return l.substr(key.size() + 1);
    }
    return "<missing>";
}

void ExpectFixture(const std::vector<std::string>& lines, const char* name) {
    const std::string expected = ReadFile(std::string(PX_TEST_DATA_DIR "/") + name);
    const std::string actual = Text(lines);
    if (actual != expected) {
        std::ofstream(::testing::TempDir() + name, std::ios::binary) << actual;
        ADD_FAILURE() << name << " differs; written to " << ::testing::TempDir() + name;
    }
}

// Rewrites the per-plane keys and the measure sections of a file of this
// version into the layout of the first version: "_Pl" + plane + "_Ch" +
// the plane's position.
std::vector<std::string> AsFirstVersion(const std::vector<std::string>& lines,
                                        const int mapping[2]) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        const bool section = l[0] == '[';
        const std::size_t end = section ? l.size() - 1 : l.find('=');
        const std::size_t pl = end == std::string::npos ? end : l.rfind("_Pl", end);
        if (pl == std::string::npos || (section && l.rfind("[Run_", 0) != 0)) {
            out.push_back(l);
            continue;
        }
        const int p = l[pl + 3] - '0';
        const int i = mapping[0] == p ? 0 : 1;
        out.push_back(l.substr(0, end) + "_Ch" + std::to_string(i) + l.substr(end));
    }
    return out;
}

} // namespace runfiles_test

TEST(RunFiles, OnePlaneJobIsWrittenKeyByKeyAndReadBackEqual) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    runfiles_test::BuildOnePlane(window);
    const auto lines = runfiles_test::Save(window);
    runfiles_test::ExpectFixture(lines, "runs_one_plane.txt");
    EXPECT_EQ(runfiles_test::KeysOf(lines), runfiles_test::ExpectedKeys(window));
    // Values in their forms: a list of complex values each behind a blank,
    // the statistics records, the speed record.
    EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_0", "VibVectors_Pl0"),
              " 1.5;-2 1.75;-2.125 2;-2.25");
    EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_0", "VibVector_Pl0"),
              "5.25;-6.375 9.3125 -11.21875 13.578125 3");
    EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_0", "MaxVector_Pl0"),
              "2;-2.25 5.25;-6.375 3");
    EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_0", "Speed"), "24.5 25.5 75 3");
    EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_0", "RevFrequencies"), " 24.5 25 25.5");
    EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_1", "RevFrequencies"), "");
    EXPECT_EQ(runfiles_test::Value(lines, "Runs", "BalanceRunCount"), "2");

    for (const auto& format : {TFormatSettings::English(), TFormatSettings::German()}) {
        runfiles_test::UserFormat user(format);
        const auto written = runfiles_test::Save(window);
        TForm_Equon fresh;
        auto ini = runfiles_test::Ini(written, "1.9");
        fresh.Frame_RunManager->LoadRuns(ini.get());
        EXPECT_EQ(runfiles_test::DescribeJob(fresh), runfiles_test::DescribeJob(window));
        EXPECT_EQ(fresh.Frame_RunManager->PlaneCount, 1);
        EXPECT_EQ(fresh.Frame_RunManager->LoadingFile, nullptr);
        // The test mass of the run still to be measured is read back too.
        ASSERT_EQ(fresh.Frame_RunManager->Runs.size(), 2u);
        EXPECT_EQ(fresh.Frame_RunManager->Runs[1]->Measures[0].size(), 1u);
        // Its texts are in the window's display units.
        EXPECT_EQ(fresh.Frame_RunManager->Runs[1]->Measures[0].front()->Units, &fresh.Frame_Unit);
        EXPECT_EQ(runfiles_test::Save(fresh), written);
    }
}

TEST(RunFiles, TwoPlaneJobWithSwappedPlanesWritesPlaneBFirst) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    runfiles_test::BuildTwoPlanes(window, true);
    const auto lines = runfiles_test::Save(window);
    runfiles_test::ExpectFixture(lines, "runs_two_planes_swapped.txt");
    EXPECT_EQ(runfiles_test::KeysOf(lines), runfiles_test::ExpectedKeys(window));
    EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_0", "PlaneMapping_Pl1"), "0");
    EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_0", "PlaneMapping_Pl0"), "1");

    TForm_Equon fresh;
    auto ini = runfiles_test::Ini(lines, "1.9");
    fresh.Frame_RunManager->LoadRuns(ini.get());
    EXPECT_EQ(runfiles_test::DescribeJob(fresh), runfiles_test::DescribeJob(window));
    // The window's active planes follow the file: B is the first.
    EXPECT_EQ(fresh.Frame_RunManager->PlaneCount, 2);
    EXPECT_EQ(fresh.Channels[0]->Plane, 1);
    EXPECT_EQ(fresh.Channels[1]->Plane, 0);
    ASSERT_EQ(fresh.Frame_RunManager->Runs.size(), 3u);
    EXPECT_EQ(fresh.Frame_RunManager->Runs[1]->Caption.ToUtf8(), "Testlauf Ebene B");
    EXPECT_EQ(runfiles_test::Save(fresh), lines);
}

// The measure sections of the first test run of the swapped two-plane job
// (plane B: two measures, plane A: one), edited; each case gives the
// measures read per plane as their Index values.
TEST(RunFiles, MeasureSectionsAreReadAsFarAsTheyNameAMeasure) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    runfiles_test::BuildTwoPlanes(window, true);
    const auto lines = runfiles_test::Save(window);
    struct Case {
        const char* name;
        // In the section given, the line becomes the second ("" drops it).
        std::string section, from, to;
        std::vector<int> planeA, planeB;
    } cases[] = {
        {"as written", "", "", "", {1}, {1, 2}},
        {"an unknown method",
         "Run_1_1_Measure_0_Pl1",
         "CorrectionMode=0",
         "CorrectionMode=7",
         {1},
         {2}},
        {"no method", "Run_1_1_Measure_0_Pl1", "CorrectionMode=0", "", {1}, {2}},
        {"a count beyond the sections",
         "BalanceRun_1",
         "MeasureCount_Pl1=2",
         "MeasureCount_Pl1=2147483647",
         {1},
         {1, 2}},
        {"a count below them",
         "BalanceRun_1",
         "MeasureCount_Pl1=2",
         "MeasureCount_Pl1=1",
         {1},
         {1}},
        {"no count", "BalanceRun_1", "MeasureCount_Pl0=1", "", {}, {1, 2}},
        {"a damaged count",
         "BalanceRun_1",
         "MeasureCount_Pl0=1",
         "MeasureCount_Pl0=eins",
         {},
         {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> edited;
        std::string section;
        for (const auto& l : lines) {
            if (l[0] == '[')
                section = l.substr(1, l.size() - 2);
            if (section == c.section && l == c.from) {
                if (!c.to.empty())
                    edited.push_back(c.to);
            } else {
                edited.push_back(l);
            }
        }
        TForm_Equon fresh;
        auto ini = runfiles_test::Ini(edited, "1.9");
        fresh.Frame_RunManager->LoadRuns(ini.get());
        ASSERT_GE(fresh.Frame_RunManager->Runs.size(), 2u);
        const BalanceRunT& run = *fresh.Frame_RunManager->Runs[1];
        auto indexes = [](const CorrectionListT& list) {
            std::vector<int> out;
            for (const auto& measure : list) {
                EXPECT_EQ(measure->CorrectionMode, 0);
                out.push_back(measure->Index);
            }
            return out;
        };
        EXPECT_EQ(indexes(run.Measures[0]), c.planeA);
        EXPECT_EQ(indexes(run.Measures[1]), c.planeB);
        // What is read is written again, numbered from 0.
        TStringList written;
        run.Save(&written);
        const std::vector<std::string> out = runfiles_test::Lines(written);
        EXPECT_EQ(runfiles_test::Value(out, "", "MeasureCount_Pl1"),
                  std::to_string(c.planeB.size()));
        EXPECT_EQ(std::count(out.begin(), out.end(), "[Run_1_1_Measure_0_Pl1]"),
                  c.planeB.empty() ? 0 : 1);
    }
}

TEST(RunFiles, FirstVersionFilesAreReadWithTheirChannelKeys) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    runfiles_test::BuildTwoPlanes(window, false);
    const int mapping[2] = {0, 1};
    const auto old = runfiles_test::AsFirstVersion(runfiles_test::Save(window), mapping);
    runfiles_test::ExpectFixture(old, "runs_two_planes_version_100.txt");
    EXPECT_EQ(runfiles_test::Value(old, "BalanceRun_0", "PlaneMapping_Pl1_Ch1"), "1");
    EXPECT_EQ(runfiles_test::Value(old, "BalanceRun_0", "UPre_Pl0_Ch0"), "0.5;-1.25");

    TForm_Equon fresh;
    auto ini = runfiles_test::Ini(old, "1.0");
    fresh.Frame_RunManager->LoadRuns(ini.get());
    EXPECT_EQ(runfiles_test::DescribeJob(fresh), runfiles_test::DescribeJob(window));

    // Read as a file of this version the channel keys are not found and the
    // values stay those of new runs.
    TForm_Equon current;
    auto asNew = runfiles_test::Ini(old, "1.9");
    current.Frame_RunManager->LoadRuns(asNew.get());
    ASSERT_FALSE(current.Frame_RunManager->Runs.empty());
    EXPECT_EQ(current.Frame_RunManager->Runs[0]->UPre[0], runfiles_test::Complex());
}

// Each case damages or drops one key of the one-plane file; the field it
// names keeps the value a new run has, everything else is read.
TEST(RunFiles, DamagedOrMissingKeysKeepTheirValues) {
    using runfiles_test::Complex;
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    runfiles_test::BuildOnePlane(window);
    const auto lines = runfiles_test::Save(window);
    struct Case {
        const char* key;
        const char* value; // null: the line is dropped
        std::function<void(const BalanceRunT& fresh, const BalanceRunT& loaded)> check;
    } cases[] = {
        {"MaxRounds", "drei",
         [](const BalanceRunT& f, const BalanceRunT& l) { EXPECT_EQ(l.MaxRounds, f.MaxRounds); }},
        {"MaxRounds", "-5",
         [](const BalanceRunT& f, const BalanceRunT& l) { EXPECT_EQ(l.MaxRounds, f.MaxRounds); }},
        {"UCalc_Pl0", "x;y",
         [](const BalanceRunT& f, const BalanceRunT& l) { EXPECT_EQ(l.UCalc[0], f.UCalc[0]); }},
        {"UAim3__Pl0", nullptr,
         [](const BalanceRunT& f, const BalanceRunT& l) { EXPECT_EQ(l.UAim[3][0], f.UAim[3][0]); }},
        {"NormSum", "1..5",
         [](const BalanceRunT& f, const BalanceRunT& l) { EXPECT_EQ(l.NormSum, f.NormSum); }},
        {"CalculationResult", "9",
         [](const BalanceRunT&, const BalanceRunT& l) { EXPECT_EQ(l.CalculationResult, 0); }},
        {"MeasuredPlanes", "7",
         [](const BalanceRunT& f, const BalanceRunT& l) {
             EXPECT_EQ(l.MeasuredPlanes, f.MeasuredPlanes);
         }},
        // A mapping that would index beyond the two planes.
        {"PlaneMapping_Pl0", "7",
         [](const BalanceRunT&, const BalanceRunT& l) {
             EXPECT_EQ(l.PlaneMapping[0], 0);
             EXPECT_EQ(l.PlaneMapping[1], 1);
         }},
        {"MaxStage", "9",
         [](const BalanceRunT& f, const BalanceRunT& l) { EXPECT_EQ(l.MaxStage, f.MaxStage); }},
        {"RS1_State", "12",
         [](const BalanceRunT& f, const BalanceRunT& l) {
             EXPECT_EQ(l.GetStage(1)->State, f.GetStage(1)->State);
         }},
        // Without vectors the statistics records are not read.
        {"VibVectors_Pl0", "",
         [](const BalanceRunT&, const BalanceRunT& l) {
             EXPECT_TRUE(l.VibVectors[0].empty());
             EXPECT_EQ(l.VibVector[0].Count, 0u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + (c.value ? c.value : "<dropped>"));
        std::vector<std::string> damaged;
        bool inFirst = false;
        for (const auto& l : lines) {
            if (l[0] == '[')
                inFirst = l == "[BalanceRun_0]";
            if (inFirst && l.compare(0, std::strlen(c.key) + 1, std::string(c.key) + "=") == 0) {
                if (c.value)
                    damaged.push_back(std::string(c.key) + "=" + c.value);
            } else {
                damaged.push_back(l);
            }
        }
        TForm_Equon fresh;
        auto ini = runfiles_test::Ini(damaged, "1.9");
        fresh.Frame_RunManager->LoadRuns(ini.get());
        ASSERT_EQ(fresh.Frame_RunManager->Runs.size(), 2u);
        const BalanceRunT& loaded = *fresh.Frame_RunManager->Runs[0];
        InitialBalanceRunT newRun(nullptr);
        newRun.CreateStage(1);
        c.check(newRun, loaded);
        // The other run is read whole.
        EXPECT_EQ(runfiles_test::Describe(*fresh.Frame_RunManager->Runs[1]),
                  runfiles_test::Describe(*window.Frame_RunManager->Runs[1]));
    }
}

TEST(RunFiles, SectionsThatNameNoBalanceRunAreSkipped) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    runfiles_test::BuildOnePlane(window);
    const auto lines = runfiles_test::Save(window);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> edits; // key, new line
        // Group/index of the runs of the job read. The initial run read as
        // measured hands over to the test run after it, read or not.
        std::vector<std::string> runs;
        bool firstRead;
        // Runs the count names that were not read: sections missing or
        // skipped.
        int refused;
    } cases[] = {
        {"count 0 leaves the new job",
         {{"BalanceRunCount", "BalanceRunCount=0"}},
         {"1/0"},
         false,
         0},
        {"count beyond the sections",
         {{"BalanceRunCount", "BalanceRunCount=2147483647"}},
         {"1/0", "1/1"},
         true,
         2147483645},
        {"count not a number", {{"BalanceRunCount", "BalanceRunCount=zwei"}}, {"1/0"}, false, 0},
        {"test run of index 5", {{"Index#1", "Index=5"}}, {"1/0", "1/1"}, true, 1},
        {"group missing", {{"Group#1", ""}}, {"1/0", "1/1"}, true, 1},
        {"check run of a huge index",
         {{"Group#1", "Group=2"}, {"Index#1", "Index=2147483647"}},
         {"1/0", "1/1"},
         true,
         1},
        {"a check run",
         {{"Group#1", "Group=2"}, {"Index#1", "Index=0"}},
         {"1/0", "1/1", "2/0"},
         true,
         0},
        // One plane: the test run is followed by the check runs.
        {"a second test run", {{"Index#1", "Index=2"}}, {"1/0", "1/1"}, true, 1},
        {"the first section's header lost",
         {{"[BalanceRun_0]", "[BalanceRun_0"}},
         {"1/0", "1/1"},
         false,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> edited;
        int section = -1;
        for (const auto& l : lines) {
            if (l.rfind("[BalanceRun_", 0) == 0)
                ++section;
            std::string out = l;
            for (const auto& [key, line] : c.edits) {
                const std::size_t hash = key.find('#');
                const std::string k = key.substr(0, hash);
                const int in = hash == std::string::npos ? -1 : std::stoi(key.substr(hash + 1));
                // A key's line, or a section line as a whole.
                if ((l.rfind(k + "=", 0) == 0 || l == k) && (in < 0 || in == section))
                    out = line;
            }
            if (!out.empty())
                edited.push_back(out);
        }
        TForm_Equon fresh;
        auto ini = runfiles_test::Ini(edited, "1.9");
        EXPECT_EQ(fresh.Frame_RunManager->LoadRuns(ini.get()), c.refused);
        std::vector<std::string> runs;
        for (const auto& run : fresh.Frame_RunManager->Runs)
            runs.push_back(std::to_string(run->Group) + "/" + std::to_string(run->Index));
        ASSERT_EQ(runs, c.runs);
        TForm_Equon blank;
        blank.Frame_RunManager->ResetRuns();
        const TForm_Equon& expected = c.firstRead ? window : blank;
        EXPECT_EQ(runfiles_test::Describe(*fresh.Frame_RunManager->Runs[0]),
                  runfiles_test::Describe(*expected.Frame_RunManager->Runs[0]));
    }
}

namespace runfiles_test {

void Enter(VAzNumEdit* edit, const char* text) {
    edit->UserEnter();
    edit->UserTypes(text);
    edit->UserExit();
}

// The ranges with their shares to 12 digits: the file keeps the sums of
// the bins to 15.
std::string AreasText(const std::list<AreaT>& areas) {
    std::string t;
    for (const AreaT& a : areas) {
        char share[40];
        std::snprintf(share, sizeof share, "%.12g", a.Share);
        t += std::to_string(a.ToleranceClass) + " " + G(a.Start) + ".." + G(a.End) + " " + share +
             " " + std::to_string(a.WorstRating) + " " + G(a.MeanRating) + ";";
    }
    return t;
}

} // namespace runfiles_test

// A finished speed check of two planes is kept with its speed range and its
// data sets, and read back shows the same recommendations.
TEST(RunFiles, FinishedSpeedCheckKeepsItsRangeAndDataSets) {
    using runfiles_test::Complex;
    runfiles_test::UserFormat german(TFormatSettings::German());
    TForm_Equon window;
    TFrame_RunManager& m = *window.Frame_RunManager;
    m.PlaneCount = 2;
    m.ResetRuns();
    auto* sc = dynamic_cast<SpeedCheckRunT*>(m.SpeedCheckRun.get());
    ASSERT_NE(sc, nullptr);

    // Pending: the run keys and the default range, no data sets.
    const auto pending = runfiles_test::Save(window);
    EXPECT_EQ(runfiles_test::KeysOf(pending), runfiles_test::ExpectedKeys(window));
    // The new job's initial run counts.
    EXPECT_EQ(runfiles_test::Value(pending, "Runs", "BalanceRunCount"), "1");
    EXPECT_EQ(runfiles_test::Value(pending, "SpeedCheckRun", "RS0_SpeedUp_fMinHz"), "1");
    EXPECT_EQ(runfiles_test::Value(pending, "SpeedCheckRun", "RS0_SpeedUp_fMaxHz"), "50");

    runfiles_test::Enter(sc->SetupPanel->Setup.VrNumEdit_max, "20");
    runfiles_test::Enter(sc->SetupPanel->Setup.VrNumEdit_min, "10");
    sc->GetStage(0)->SetDone();
    ASSERT_NE(sc->GetStage(1), nullptr);
    const SpeedRangeT range = sc->SetupPanel->GetSpeedRange();
    ASSERT_GT(range.wExact, 0.0);
    // A run-up through the range: plane A at a steady 30°, plane B turning
    // slowly, both with a steady level.
    sc->Collection.Start(range, 2);
    sc->MeasurementPanel->MeasurementStarted();
    for (double f = 10.0 + range.wExact / 8; f < 20.0; f += range.wExact / 4) {
        const double record[2] = {f, 0.0};
        sc->Collection.AddSpeedRecords(record, sizeof record);
        std::vector<Complex> a = {std::polar(1.0, 0.5236)};
        std::vector<Complex> b = {std::polar(0.5, 0.01 * f)};
        std::vector<SpeedCheckChannelCycleT> channels = {{&a, 1.0, true, 1.5, 1.0},
                                                         {&b, 1.0, true, 0.75, 1.0}};
        sc->Collection.ProcessVibration(true, channels, 0);
    }
    sc->RevFrequencies = {12.5, 13};
    sc->GetStage(1)->SetDone();
    ASSERT_EQ(sc->State, ProcedureItemStateT::Done);
    const std::string ranked = runfiles_test::AreasText(sc->MeasurementPanel->Measurement.Ranked);
    ASSERT_FALSE(sc->MeasurementPanel->Measurement.Ranked.empty());

    const auto done = runfiles_test::Save(window);
    EXPECT_EQ(runfiles_test::KeysOf(done), runfiles_test::ExpectedKeys(window));
    EXPECT_EQ(runfiles_test::Value(done, "SpeedCheckRun", "State"), "2");
    EXPECT_EQ(runfiles_test::Value(done, "SpeedCheckRun", "RS1_State"), "2");
    EXPECT_EQ(runfiles_test::Value(done, "SpeedCheckRun", "RevFrequencies"), " 12,5 13");
    EXPECT_EQ(runfiles_test::Value(done, "SpeedCheckRun", "RS0_SpeedUp_fMinHz"), "10");
    EXPECT_EQ(runfiles_test::Value(done, "SpeedCheckRun", "RS0_SpeedUp_fMaxHz"), "20");
    EXPECT_EQ(runfiles_test::Value(done, "SpeedCheckRun", "VectorSet_Ch1_BW"),
              FloatToStr(range.wExact).ToUtf8());

    // As written, and with a run state that its done stages overrule: the
    // data sets of the file are kept either way.
    for (const char* state : {"State=2", "State=0"}) {
        SCOPED_TRACE(state);
        std::vector<std::string> file = done;
        *std::find(file.begin(), file.end(), "State=2") = state;
        TForm_Equon fresh;
        fresh.Frame_RunManager->PlaneCount = 2;
        auto ini = runfiles_test::Ini(file, "1.9");
        fresh.Frame_RunManager->LoadRuns(ini.get());
        auto* loaded = dynamic_cast<SpeedCheckRunT*>(fresh.Frame_RunManager->SpeedCheckRun.get());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->State, ProcedureItemStateT::Done);
        EXPECT_EQ(loaded->RevFrequencies, sc->RevFrequencies);
        EXPECT_EQ(loaded->SetupPanel->Setup.SpeedUp_fMinHz.Value, 10.0);
        EXPECT_EQ(loaded->SetupPanel->Setup.SpeedUp_fMaxHz.Value, 20.0);
        ASSERT_NE(loaded->MeasurementPanel, nullptr);
        EXPECT_EQ(runfiles_test::AreasText(loaded->MeasurementPanel->Measurement.Ranked), ranked);
        // The tree holds the speed check's row with both stages below it.
        ASSERT_NE(loaded->Node, nullptr);
        EXPECT_EQ(loaded->Node, fresh.Frame_RunManager->cxTreeList_Runs->Items(0));
        EXPECT_EQ(loaded->Node->Count(), 2);
        EXPECT_EQ(runfiles_test::Save(fresh), done);
    }
}

namespace runfiles_test {

// The text a job writes after reading a file, read into a new job of the
// same kind and written again.
// The window's plane mode (1 or 2) as its buttons set it; 0 keeps a new
// window's.
void SetPlaneMode(TForm_Equon& window, int planes) {
    if (planes == 0)
        return;
    (planes == 2 ? window.RadioButton_TwoPlanes : window.RadioButton_OnePlane)->SetChecked(true);
    window.BalanceMethodChange(nullptr);
}

std::pair<std::string, std::string> ReadTwice(const std::vector<std::string>& file,
                                              const char* version, int aim, int planes = 0) {
    TForm_Equon first;
    first.MainParams.BalanceAim = aim;
    SetPlaneMode(first, planes);
    first.Frame_RunManager->ResetRuns();
    auto ini = Ini(file, version);
    first.Frame_RunManager->LoadRuns(ini.get());
    const auto written = Save(first);
    TForm_Equon second;
    second.MainParams.BalanceAim = aim;
    SetPlaneMode(second, planes);
    second.Frame_RunManager->ResetRuns();
    auto again = Ini(written, "1.9");
    second.Frame_RunManager->LoadRuns(again.get());
    return {Text(written), Text(Save(second))};
}

} // namespace runfiles_test

// Files the job reads in a way it would not write: what it writes then is
// read back to the same text.
TEST(RunFiles, WhatIsWrittenAfterReadingAnOddFileReadsBackTheSame) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    struct Case {
        const char* name;
        int aim; // the balancing aim of the one-plane job edited
        // Every line equal to the first becomes the second ("" drops it);
        // "#n" limits an edit to the n-th run section.
        std::vector<std::pair<std::string, std::string>> edits;
        const char* expected; // a line the written text holds
    } cases[] = {
        // The result stage that the first reading created when it finished
        // the measurement stays, though the second names only stage 1.
        {"the second section names the initial run again",
         4,
         {{"Index=1", "Index=0"}},
         "RS2_State="},
        // The second reading has no revolutions, so it keeps no statistics.
        {"the initial run read again without vectors",
         4,
         {{"Index=1", "Index=0"}, {"RS1_State=0", "RS1_State=4"}},
         "VibVector_Pl0=0;0 0 0 0 0"},
        // The last section read names the initial run, which measured two
        // planes; the test run after it measured one, and the job goes on
        // with one plane as its last run did.
        {"the initial run read last with two planes",
         4,
         {{"Index=0#0", "Index=1"},
          {"Index=1#1", "Index=0"},
          {"MeasuredPlanes=1#1", "MeasuredPlanes=2"}},
         "MeasureCount_Pl0=0\n[BalanceRun_1]"},
        // The test run is built while the pending initial run holds the job
        // at one plane, so it has a result stage; its own section then
        // takes the job to two planes. Read into a job of two planes from
        // the start, the test run keeps that result stage pending and no
        // run follows it.
        {"a test run with a result stage measured after the job took two planes",
         1,
         {{"State=2#0", "State=0"},
          {"RS1_State=2#0", "RS1_State=0"},
          {"RS1_State=0#1", "RS1_State=2"},
          {"MeasuredPlanes=1#1", "MeasuredPlanes=2"}},
         "MaxStage=2\nRS0_State=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> edited;
        int section = -1;
        TForm_Equon window;
        window.MainParams.BalanceAim = c.aim;
        runfiles_test::BuildOnePlane(window);
        for (const auto& l : runfiles_test::Save(window)) {
            if (l.rfind("[BalanceRun_", 0) == 0)
                ++section;
            std::string out = l;
            for (const auto& [from, to] : c.edits) {
                const std::size_t hash = from.find('#');
                const bool here =
                    hash == std::string::npos || std::stoi(from.substr(hash + 1)) == section;
                if (here && l == from.substr(0, hash))
                    out = to;
            }
            if (!out.empty())
                edited.push_back(out);
        }
        const auto [written, again] = runfiles_test::ReadTwice(edited, "1.9", c.aim);
        EXPECT_EQ(again, written);
        EXPECT_NE(written.find(c.expected), std::string::npos) << written;
    }
}

// A job whose first run section is damaged, read into a window of either
// plane mode: the section is left out or read with what it still holds.
// The job takes one plane mode before it builds a run and keeps it, so
// every run it writes counts the job's planes, and what it writes reads
// back to the same text.
TEST(RunFiles, ADamagedFirstRunLeavesTheJobInOnePlaneMode) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    const struct {
        const char* name;
        std::string from; // the first line of the first run starting so
        std::string to;
    } damages[] = {
        {"its header cut short", "[BalanceRun_0]", "[BalanceRun_0"},
        {"its group unreadable", "Group=", "Group=eins"},
        {"its plane count unreadable", "MeasuredPlanes=", "MeasuredPlanes=zwei"},
    };
    for (int jobPlanes : {1, 2}) {
        TForm_Equon window;
        if (jobPlanes == 1)
            runfiles_test::BuildOnePlane(window);
        else
            runfiles_test::BuildTwoPlanes(window, false);
        const auto lines = runfiles_test::Save(window);
        for (const auto& d : damages) {
            std::vector<std::string> damaged;
            int section = -1;
            bool done = false;
            for (const auto& l : lines) {
                if (l.rfind("[BalanceRun_", 0) == 0)
                    ++section;
                const bool hit = !done && section == 0 && l.rfind(d.from, 0) == 0;
                done = done || hit;
                damaged.push_back(hit ? d.to : l);
            }
            ASSERT_TRUE(done) << d.name;
            for (int windowPlanes : {1, 2}) {
                SCOPED_TRACE(std::to_string(jobPlanes) + " planes, " + d.name + ", window of " +
                             std::to_string(windowPlanes));
                const auto [written, again] =
                    runfiles_test::ReadTwice(damaged, "1.9", 1, windowPlanes);
                EXPECT_EQ(again, written);
                std::istringstream in(written);
                int runs = 0;
                int counts = 0;
                for (std::string l; std::getline(in, l);) {
                    if (l.rfind("[BalanceRun_", 0) == 0) {
                        if (runs++ > 0) {
                            EXPECT_EQ(counts, jobPlanes) << "run " << runs - 2;
                        }
                        counts = 0;
                    }
                    if (l.rfind("MeasuredPlanes=", 0) == 0) {
                        EXPECT_EQ(l, "MeasuredPlanes=" + std::to_string(jobPlanes));
                    }
                    if (l.rfind("MeasureCount_", 0) == 0)
                        ++counts;
                }
                EXPECT_GE(runs, 2) << written;
                EXPECT_EQ(counts, jobPlanes);
            }
        }
    }
}

// A first-version file of two planes whose second section names the
// initial run again: the second test run after it does not follow the job
// and is skipped. The initial run's result stage, done after the reading,
// hands over to the first test run, and the job so read reads back the same.
TEST(RunFiles, ARunThatDoesNotFollowTheJobIsSkipped) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    runfiles_test::BuildTwoPlanes(window, false);
    const int mapping[2] = {0, 1};
    std::vector<std::string> old;
    int section = -1;
    for (const auto& l : runfiles_test::AsFirstVersion(runfiles_test::Save(window), mapping)) {
        if (l.rfind("[BalanceRun_", 0) == 0)
            ++section;
        old.push_back(section == 1 && l == "Index=1" ? "Index=0" : l);
    }
    const auto [written, again] = runfiles_test::ReadTwice(old, "1.0", 4);
    EXPECT_EQ(again, written);
    EXPECT_NE(written.find("BalanceRunCount=2\n"), std::string::npos) << written;
    EXPECT_NE(written.find("[BalanceRun_1]\nGroup=1\nIndex=1\n"), std::string::npos) << written;
}

// A file of the first version with a vibration aim: the initial run gets
// its predicted vibrations from its mean vector (as RMS, integrated at its
// mean speed) and its result stage, which such files did not keep, done.
TEST(RunFiles, FirstVersionVibrationAimRecomputesTheInitialRun) {
    using runfiles_test::Complex;
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    window.MainParams.BalanceAim = 4;
    window.MainParams.VibMagParameter = 0;
    runfiles_test::BuildOnePlane(window);
    const int mapping[2] = {0, 1};
    std::vector<std::string> old;
    int section = -1;
    for (const auto& l : runfiles_test::AsFirstVersion(runfiles_test::Save(window), mapping)) {
        if (l.rfind("[BalanceRun_", 0) == 0)
            ++section;
        if (l.rfind("RS2_", 0) == 0)
            continue;
        old.push_back(section >= 0 && l == "MaxStage=2" ? "MaxStage=1" : l);
    }
    for (const char* version : {"1.0", "1.9"}) {
        SCOPED_TRACE(version);
        TForm_Equon fresh;
        fresh.MainParams = window.MainParams;
        auto ini = runfiles_test::Ini(old, version);
        fresh.Frame_RunManager->LoadRuns(ini.get());
        ASSERT_FALSE(fresh.Frame_RunManager->Runs.empty());
        const BalanceRunT& r = *fresh.Frame_RunManager->Runs[0];
        if (std::string(version) == "1.9") {
            // Read as this version the keys are not found; nothing is
            // recomputed and no stage is finished.
            EXPECT_EQ(r.UAim[5][0], Complex());
            EXPECT_TRUE(r.GetStage(2) == nullptr ||
                        r.GetStage(2)->State != ProcedureItemStateT::Done);
            continue;
        }
        const Complex mean = Complex(1.5 + 1.75 + 2.0, -2.0 - 2.125 - 2.25) / 3.0;
        const double f = (24.5 + 25.0 + 25.5) / 3.0;
        const Complex step = Complex(0.0, 1.0) / (2.0 * 3.141592653589793 * f);
        const double rms = 1.0 / std::sqrt(2.0);
        EXPECT_NEAR(std::abs(r.UAim[5][0] - mean * rms), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(r.UAim[4][0] - mean * step * rms), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(r.UAim[3][0] - mean * step * step * rms), 0.0, 1e-14);
        // The other aims are those of the file.
        EXPECT_EQ(r.UAim[2][0], window.Frame_RunManager->Runs[0]->UAim[2][0]);
        ASSERT_NE(r.GetStage(2), nullptr);
        EXPECT_EQ(r.GetStage(2)->State, ProcedureItemStateT::Done);
        EXPECT_EQ(r.State, ProcedureItemStateT::Done);
    }
}

// Reading a run file puts the window into the plane mode of its runs as the
// plane buttons do for the user: the button of the runs' plane count
// checked, the other plane's input and frames switched on or off, the first
// active plane that of the runs (plane B for the swapped two-plane job).
TEST(RunFiles, ReadingSetsThePlaneButtonsAndThePlaneMode) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    const struct {
        const char* name;
        int planes;   // of the file's job
        bool swapped; // plane B first
        bool windowTwoPlanes;
    } cases[] = {
        {"one plane into a two-plane window", 1, false, true},
        {"two planes into a one-plane window", 2, false, false},
        {"two planes, B first, into a one-plane window", 2, true, false},
        {"two planes into a two-plane window", 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm_Equon window;
        if (c.planes == 1)
            runfiles_test::BuildOnePlane(window);
        else
            runfiles_test::BuildTwoPlanes(window, c.swapped);
        auto ini = runfiles_test::Ini(runfiles_test::Save(window), "1.9");

        TForm_Equon fresh;
        // The window's mode as the user left it.
        (c.windowTwoPlanes ? fresh.RadioButton_TwoPlanes : fresh.RadioButton_OnePlane)
            ->SetChecked(true);
        fresh.BalanceMethodChange(nullptr);
        ASSERT_EQ(fresh.BalanceMethod, c.windowTwoPlanes ? 1 : 0);
        fresh.Frame_RunManager->LoadRuns(ini.get());

        EXPECT_EQ(fresh.RadioButton_OnePlane->Checked(), c.planes == 1);
        EXPECT_EQ(fresh.RadioButton_TwoPlanes->Checked(), c.planes == 2);
        EXPECT_EQ(fresh.BalanceMethod, c.planes - 1);
        EXPECT_EQ(fresh.Frame_RunManager->PlaneCount, c.planes);
        ASSERT_EQ(fresh.GetVibChannelCount(), c.planes);
        const int first = c.swapped ? 1 : 0;
        EXPECT_EQ(fresh.GetVibChannel(0)->GetPlane(), first);
        // Each plane keeps its own channel: its input and its rotor frame.
        EXPECT_EQ(fresh.ChannelOfPlane(0)->Frame_Rotor, fresh.Frame_Rotor_1);
        EXPECT_EQ(fresh.ChannelOfPlane(1)->Frame_Rotor, fresh.Frame_Rotor_2);
        const EquonChannel* other = fresh.ChannelOfPlane(1 - first);
        EXPECT_EQ(other->GetInput24()->IsActive(), c.planes == 2);
        EXPECT_EQ(other->IsActive(), c.planes == 2);
        EXPECT_EQ(other->Frame_Rotor->Visible(), c.planes == 2);
        // The job is the one written.
        EXPECT_EQ(runfiles_test::DescribeJob(fresh), runfiles_test::DescribeJob(window));
    }
}

// A job measured with two planes and gone on with plane B alone: its test
// run was built anew for plane B. Reading it, the window changes its plane
// mode between the two runs, while the file's runs are read: the change
// deletes and rebuilds no run under the reading, asks nothing, and the job
// and the window's mode are the file's.
TEST(RunFiles, APlaneModeChangeWhileReadingKeepsTheRunsRead) {
    using runfiles_test::Complex;
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    window.RadioButton_TwoPlanes->SetChecked(true);
    TFrame_RunManager& m = *window.Frame_RunManager;
    m.ResetRuns();
    BalanceRunT& r0 = *m.Runs[0];
    r0.MaxRounds = 2;
    r0.MeasuredPlanes = 2;
    runfiles_test::Speeds(r0, {12.5, 12.75});
    runfiles_test::Measure(r0, 0, Complex(-0.5, 0.25), 2);
    runfiles_test::Measure(r0, 1, Complex(4, 0.5), 2);
    runfiles_test::Results(r0, 0, 1.0);
    runfiles_test::Results(r0, 1, 4.0);
    r0.GetStage(1)->SetDone();
    m.AddRun(1, 1);
    window.MenuItem_ContinueB->Click();
    ASSERT_EQ(window.BalanceMethod, 0);
    ASSERT_EQ(m.Runs.size(), 2u);
    ASSERT_EQ(m.Runs[1]->PlaneMapping[0], 1);
    ASSERT_EQ(m.Runs[1]->MeasuredPlanes, 1);
    m.Runs[1]->Measures[1].push_back(runfiles_test::Mass(0.5, 1, true));
    const auto lines = runfiles_test::Save(window);

    TForm_Equon fresh;
    auto ini = runfiles_test::Ini(lines, "1.9");
    DialogService().Reset();
    fresh.Frame_RunManager->LoadRuns(ini.get());
    EXPECT_TRUE(DialogService().Asked().empty());
    EXPECT_EQ(runfiles_test::DescribeJob(fresh), runfiles_test::DescribeJob(window));
    EXPECT_TRUE(fresh.RadioButton_OnePlane->Checked());
    EXPECT_EQ(fresh.BalanceMethod, 0);
    ASSERT_EQ(fresh.GetVibChannelCount(), 1);
    EXPECT_EQ(fresh.GetVibChannel(0)->GetPlane(), 1);
    EXPECT_FALSE(fresh.ChannelOfPlane(0)->GetInput24()->IsActive());
    EXPECT_EQ(runfiles_test::Save(fresh), lines);
}

namespace runfiles_test {

// A two-plane job whose initial run is measured and done, gone on with
// plane B alone: its first test run is built anew for one plane, with a
// result stage. Once that run's test mass is placed the job takes two planes
// again, and the run keeps the stage.
void TestRunOfPlaneBBackOnTwoPlanes(TForm_Equon& window) {
    window.RadioButton_TwoPlanes->SetChecked(true);
    TFrame_RunManager& m = *window.Frame_RunManager;
    m.ResetRuns();
    BalanceRunT& r0 = *m.Runs[0];
    r0.MeasuredPlanes = 2;
    Speeds(r0, {12.5, 12.75});
    Measure(r0, 0, Complex(-0.5, 0.25), 2);
    Measure(r0, 1, Complex(4, 0.5), 2);
    Results(r0, 0, 1.0);
    Results(r0, 1, 4.0);
    r0.GetStage(1)->SetDone();
    m.AddRun(1, 1);
    window.MenuItem_ContinueB->Click();
    ASSERT_EQ(window.BalanceMethod, 0);
    ASSERT_EQ(m.Runs.size(), 2u);
    m.Runs[1]->GetStage(0)->SetDone();
    window.RadioButton_TwoPlanes->SetChecked(true);
    window.BalanceMethodChange(window.RadioButton_TwoPlanes);
    ASSERT_EQ(m.PlaneCount, 2);
    ASSERT_EQ(m.Runs.size(), 2u);
    ASSERT_EQ(m.Runs[1]->LastStage, 2);
}

} // namespace runfiles_test

// The first test run of a job gone on with plane B alone is built for one
// plane and has a result stage. Once its test mass is placed the job takes
// two planes again and the run keeps that stage; read back, the run is
// built by the initial run's hand-over in a two-plane job, and still keeps
// the stage its section holds: no run follows it.
TEST(RunFiles, ATestRunBuiltForOnePlaneKeepsItsResultStageInATwoPlaneJob) {
    using runfiles_test::Complex;
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    window.MainParams.BalanceAim = 1;
    ASSERT_NO_FATAL_FAILURE(runfiles_test::TestRunOfPlaneBBackOnTwoPlanes(window));
    TFrame_RunManager& m = *window.Frame_RunManager;
    BalanceRunT& r1 = *m.Runs[1];
    runfiles_test::Speeds(r1, {12.5, 12.5});
    runfiles_test::Measure(r1, 0, Complex(0.5, 0.5), 2);
    runfiles_test::Measure(r1, 1, Complex(3, -1), 2);
    r1.GetStage(1)->SetDone();
    ASSERT_EQ(r1.MaxStage, 2);
    ASSERT_EQ(m.Runs.size(), 2u);
    const auto lines = runfiles_test::Save(window);

    TForm_Equon fresh;
    fresh.MainParams.BalanceAim = 1;
    auto ini = runfiles_test::Ini(lines, "1.9");
    fresh.Frame_RunManager->LoadRuns(ini.get());
    EXPECT_EQ(runfiles_test::DescribeJob(fresh), runfiles_test::DescribeJob(window));
    EXPECT_EQ(runfiles_test::Save(fresh), lines);
}

// The same first test run with its measurement interrupted: its section
// keeps no result stage, yet it reads back as it was written.
TEST(RunFiles, AnInterruptedTestRunBuiltForOnePlaneReadsBackInATwoPlaneJob) {
    using runfiles_test::Complex;
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    window.MainParams.BalanceAim = 1;
    ASSERT_NO_FATAL_FAILURE(runfiles_test::TestRunOfPlaneBBackOnTwoPlanes(window));
    BalanceRunT& r1 = *window.Frame_RunManager->Runs[1];
    runfiles_test::Speeds(r1, {12.5});
    runfiles_test::Measure(r1, 0, Complex(0.5, 0.5), 1);
    r1.GetStage(1)->SetInterrupted();
    const auto lines = runfiles_test::Save(window);

    TForm_Equon fresh;
    fresh.MainParams.BalanceAim = 1;
    auto ini = runfiles_test::Ini(lines, "1.9");
    fresh.Frame_RunManager->LoadRuns(ini.get());
    EXPECT_EQ(runfiles_test::DescribeJob(fresh), runfiles_test::DescribeJob(window));
    EXPECT_EQ(runfiles_test::Save(fresh), lines);
}

// Files before version 1.9 kept no result stage for the runs of a vibration
// aim; reading one finishes those stages with "Auswuchten fortsetzen"
// ticked, though the result, within the tolerance, recommends the end: the
// job goes on with the test run instead of being over.
TEST(RunFiles, OlderVibrationAimFilesGoOnBalancing) {
    runfiles_test::UserFormat english(TFormatSettings::English());
    TForm_Equon window;
    window.MainParams.BalanceAim = 4;
    runfiles_test::BuildOnePlane(window);
    // The initial run's velocity is within any tolerance.
    window.Frame_RunManager->Runs[0]->UAim[4][0] = runfiles_test::Complex();
    const int mapping[2] = {0, 1};
    std::vector<std::string> old;
    int section = -1;
    for (const auto& l : runfiles_test::AsFirstVersion(runfiles_test::Save(window), mapping)) {
        if (l.rfind("[BalanceRun_", 0) == 0)
            ++section;
        if (l.rfind("RS2_", 0) == 0)
            continue;
        old.push_back(section >= 0 && l == "MaxStage=2" ? "MaxStage=1" : l);
    }
    for (const char* version : {"1.0", "1.8"}) {
        SCOPED_TRACE(version);
        TForm_Equon fresh;
        fresh.MainParams = window.MainParams;
        auto ini = runfiles_test::Ini(old, version);
        fresh.Frame_RunManager->LoadRuns(ini.get());
        TFrame_RunManager& manager = *fresh.Frame_RunManager;
        ASSERT_FALSE(manager.Runs.empty());
        RunStageT* result = manager.Runs[0]->GetStage(2);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->State, ProcedureItemStateT::Done);
        auto* side = dynamic_cast<TFrame_SidePanelBalanceResult*>(result->SidePanel.get());
        ASSERT_NE(side, nullptr);
        EXPECT_TRUE(side->Button_Continue->Checked());
        EXPECT_FALSE(side->Button_Finish->Checked());
        EXPECT_EQ(manager.GetCurrentRunPhase(), 1);
        ASSERT_EQ(manager.Runs.size(), 2u);
        EXPECT_EQ(manager.FindCurrentRun(), manager.Runs[1].get());
    }
}

// The test mass typed on the test run's mass-change panel is kept behind
// the stage's prefix, in the user's number format, and read back into the
// panel of the run read.
TEST(RunFiles, TheTestMassPanelKeepsItsKeysBehindTheStagePrefix) {
    struct Case {
        TFormatSettings format;
        const char* mass;
        const char* angle;
        const char* radius;
    };
    const Case cases[] = {
        {TFormatSettings::English(), "0.025", "1.5707963267949", "0.2"},
        {TFormatSettings::German(), "0,025", "1,5707963267949", "0,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        runfiles_test::UserFormat user(c.format);
        TForm_Equon window;
        runfiles_test::BuildOnePlane(window);
        auto* test = dynamic_cast<TestBalanceRunT*>(window.Frame_RunManager->Runs[1].get());
        ASSERT_NE(test, nullptr);
        TFrame_Cal* cal = test->TestSetupPanel()->Frame_Cal;
        // Grams, degrees and millimetres in the editors.
        equontest::Type(cal->VrNumEdit_Mass, "25");
        equontest::Type(cal->VrNumEdit_Angle, "90");
        equontest::Type(cal->VrNumEdit_Radius, "200");
        cal->RadioButton_Remove->SetChecked(true);
        const auto lines = runfiles_test::Save(window);
        EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_1", "RS0_CalMass"), c.mass);
        EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_1", "RS0_CalAngle"), c.angle);
        EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_1", "RS0_CalRadius"), c.radius);
        EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_1", "RS0_TestMassAdded"), "0");
        EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_1", "RS0_TestSetupFinished"), "0");
        // The initial run has no mass-change stage and writes no such key.
        EXPECT_EQ(runfiles_test::Value(lines, "BalanceRun_0", "RS0_CalMass"), "<missing>");

        TForm_Equon fresh;
        auto ini = runfiles_test::Ini(lines, "1.9");
        fresh.Frame_RunManager->LoadRuns(ini.get());
        ASSERT_EQ(fresh.Frame_RunManager->Runs.size(), 2u);
        auto* read = dynamic_cast<TestBalanceRunT*>(fresh.Frame_RunManager->Runs[1].get());
        ASSERT_NE(read, nullptr);
        const TFrame_Cal* back = read->TestSetupPanel()->Frame_Cal;
        EXPECT_DOUBLE_EQ(back->CalMass.Value, 0.025);
        EXPECT_NEAR(back->CalAngle.Value, 1.5707963267949, 1e-13);
        EXPECT_DOUBLE_EQ(back->CalRadius.Value, 0.2);
        EXPECT_TRUE(back->RadioButton_Remove->Checked());
        EXPECT_DOUBLE_EQ(read->GetCorrectionRadius(0), 0.2);
        EXPECT_EQ(runfiles_test::Save(fresh), lines);
    }
}
