// The balancer as the manager sees it: the module loaded by path with its
// exports (types, version), windows created through it, the settings the
// window writes and reads back, and the export of the planes' aims.
#include "BrandFooterCheck.h"
#include "VrExtra.h"
#include "CategoryPanels.h"
#include "Controls.h"
#include "PxPanels.h"
#include "Inihelper.h"
#include "ReportTree.h"
#include "StdCtrls.h"
#include "TFrame_Speed.h"
#include "VAZEndpoint.h"
#include "ListCtrls.h"
#include "InstrumentRig.h"
#include "RecordingManager.h"
#include "RunManager.h"
#include "Runs.h"
#include "EquonRig.h"
#include "EquonTestWindow.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "TFrame_SignalSource.h"
#include "TFrame_Target.h"
#include "TreeList.h"
#include "VAZInput.h"

#include <gtest/gtest.h>

#include "Heartbeat.h"
#include "PluginModule.h"

#include <algorithm>
#include <climits>
#include <complex>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace window_plugin {

using Complex = std::complex<double>;

using RigOptions = equontest::RigOptionsT<2, 64>;
using Rig = equontest::RigT<2, 64>;

std::string Value(const std::vector<std::string>& text, const std::string& key) {
    for (const std::string& line : text)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "(missing)";
}

// A job on a bare window measured to the end of its test run: v = h (U0 +
// added), the test mass taken back, so the residual is the rotor's own U0.
// The example reports' picture variables carry no font until their first
// reading gives them one: a window's reports start as read.
inline void ReportsAsRead(TForm_Equon& w) {
    TStringList reports;
    w.ReportTree1->GetReportConfig(&reports);
    ConfigIOT read(&reports);
    w.ReportTree1->SetReportConfig(read);
}

struct MeasuredJob {
    explicit MeasuredJob(const Complex& u0) {
        // The runs are added by hand, aiming at the unbalance.
        window.MainParams.SwitchPanels = false;
        equontest::UseUnbalanceAim(window);
        const Complex h(0.3, -0.4);
        const Complex testMass(0.0, 0.004);
        auto* initial = Add<InitialBalanceRunT>();
        Measure(initial, h * u0);
        auto* test = Add<TestBalanceRunT>(1, true);
        equontest::TakeBackTestMass(test, testMass);
        Measure(test, h * (u0 + testMass));
    }
    template <class R, class... A> R* Add(A... args) {
        return equontest::AppendRun<R>(window, args...);
    }
    void Measure(BalanceRunT* run, Complex vib) {
        equontest::MeasureChannel(window, run, *window.Channels[0], vib, 10, 30.0);
    }
    TForm_Equon window;
};

struct ExportRecord {
    std::int32_t head[4];
    double values[4];
};

ExportRecord ReadRecord(const std::vector<char>& area) {
    ExportRecord r{};
    std::memcpy(r.head, area.data(), sizeof r.head);
    std::memcpy(r.values, area.data() + sizeof r.head, sizeof r.values);
    return r;
}

} // namespace window_plugin

class WindowPluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(module.Load(EQUON_MODULE_PATH)) << module.error; }

    PluginModule module;
};

TEST_F(WindowPluginTest, TypesAndVersions) {
    const struct {
        int index;
        int type;
    } cases[] = {{0, 720}, {1, 700}, {2, 710},      {3, -1},
                 {4, -1},  {-1, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(module.GetInstrument(c.index), c.type) << c.index;
        EXPECT_EQ(module.GetMajorVersion(c.index), 1);
        EXPECT_EQ(module.GetMinorVersion(c.index), 9);
    }
}

// The export reads no type: a window starts as 710 and takes the type of
// command 102; its settings name that type and the version 1.9 (109).
TEST_F(WindowPluginTest, WindowsTakeTheirTypeFromCommand102) {
    RecordingManager manager;
    for (unsigned type : {720u, 700u, 710u}) {
        SCOPED_TRACE(type);
        std::unique_ptr<TComInstrument> window(module.Create(&manager, 700));
        ASSERT_NE(window, nullptr);
        auto* form = dynamic_cast<TForm_Equon*>(window.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(window->MajorVersion, 1);
        EXPECT_EQ(window->MinorVersion, 9);
        EXPECT_EQ(form->GetTypeNumber(), 710);
        EXPECT_EQ(window->VirtF(410, nullptr), 0);
        unsigned t = type;
        EXPECT_EQ(window->VirtF(102, &t), 0);
        EXPECT_EQ(form->GetTypeNumber(), static_cast<int>(type));
        TStringList lines;
        EXPECT_EQ(window->VirtF(200, &lines), 0);
        const std::vector<std::string> text = equontest::Utf8Lines(lines);
        EXPECT_EQ(window_plugin::Value(text, "IDNr"), std::to_string(type));
        EXPECT_EQ(window_plugin::Value(text, "Version"), "1.9");
        ConfigIOT config(&lines);
        EXPECT_EQ(form->GetConfigVersion(&config), 109);
    }
}

// Only kind 0 writes, and only into an area the manager handed over.
TEST(WindowExport, KindZeroWritesTheHeadAndZerosBeforeTheTestRuns) {
    {
        window_plugin::RigOptions options;
        options.exportArea = 0;
        window_plugin::Rig rig(options);
        int kind = 0;
        EXPECT_EQ(rig.form->VirtF(406, &kind), -105);
    }
    for (int planes : {1, 2}) {
        SCOPED_TRACE(planes);
        window_plugin::Rig rig;
        rig.form->Frame_RunManager->SetPlaneCount(planes);
        for (int kind : {1, 2, -1}) {
            std::fill(rig.area.begin(), rig.area.end(), '\x5a');
            EXPECT_EQ(rig.form->VirtF(406, &kind), 0);
            EXPECT_EQ(std::count(rig.area.begin(), rig.area.end(), '\x5a'),
                      static_cast<std::ptrdiff_t>(rig.area.size()))
                << "kind " << kind;
        }
        std::fill(rig.area.begin(), rig.area.end(), '\x5a');
        int kind = 0;
        ASSERT_EQ(rig.form->VirtF(406, &kind), 0);
        const window_plugin::ExportRecord r = window_plugin::ReadRecord(rig.area);
        EXPECT_EQ(r.head[0], 5);
        EXPECT_EQ(r.head[1], 2);
        EXPECT_EQ(r.head[2], planes);
        EXPECT_EQ(r.head[3], 2);
        for (int i = 0; i < 2 * planes; ++i)
            EXPECT_EQ(r.values[i], 0.0) << i;
        // Nothing beyond the planes in use.
        const std::size_t used = 16 + 16 * static_cast<std::size_t>(planes);
        EXPECT_EQ(rig.area[used], '\x5a');
    }
}

// Once the test run is measured the plane's residual unbalance goes out in
// the display units of the unbalance and the angle.
TEST(WindowExport, TheAimOfTheMeasuredJobGoesOutInDisplayUnits) {
    const window_plugin::Complex u0(0.002, -0.001);
    window_plugin::MeasuredJob job(u0);
    TForm_Equon& window = job.window;
    ASSERT_EQ(window.Frame_RunManager->GetCurrentRunPhase(), 2);
    std::vector<char> area(64, '\0');
    window.RemoteControlMemory = area.data();
    window.MainParams.BalanceAim = 1;
    ASSERT_EQ(window.Frame_Unit.GetUnitName(2).ToUtf8(), "g\u2022mm");
    ASSERT_EQ(window.Frame_Unit.GetUnitName(4).ToUtf8(), "°");
    ASSERT_EQ(window.ExportData(0), 0);
    const window_plugin::ExportRecord r = window_plugin::ReadRecord(area);
    EXPECT_EQ(r.head[2], 1);
    EXPECT_NEAR(r.values[0], std::abs(u0) * 1e6, 1e-9);
    const double degrees = std::arg(u0) * 180.0 / std::numbers::pi + 360.0;
    EXPECT_NEAR(r.values[1], degrees, 1e-9);
}

// The settings a window writes, read into another window, come back byte
// for byte; the values changed from the defaults arrive.
TEST(WindowSettings, WrittenSettingsReadBackByteExact) {
    for (int planes : {1, 2}) {
        SCOPED_TRACE(planes);
        std::vector<std::string> first;
        {
            window_plugin::Rig rig;
            TForm_Equon& w = *rig.form;
            // Plane A measures on input 1, with the second gain.
            w.Frame_SignalSource_1->ComboBox_Inputs->SetItemIndex(1);
            w.Frame_SignalSource_1->ComboBox_InputsChange(nullptr);
            w.Frame_SignalSource_1->ComboBox_Gain->SetItemIndex(1);
            if (planes == 2) {
                w.RadioButton_TwoPlanes->SetChecked(true);
                // Plane B on input 0, as the user picks it.
                TComboBox* box = w.Frame_SignalSource_2->ComboBox_Inputs;
                box->SetItemIndex(0);
                w.Frame_SignalSource_2->ComboBox_InputsChange(box);
            }
            ASSERT_EQ(w.GetVibChannelCount(), planes);
            w.Frame_Unit.SetDisplayUnit(2, 0);
            w.Frame_Unit.SetDecimals(4, 3);
            w.Channels[planes - 1]->Frame_Rotor->RotorRadius.Value = 0.125;
            ASSERT_EQ(w.BalanceMethod, planes - 1);
            w.SetEditFinished(true);
            w.SetHeight(611);
            window_plugin::ReportsAsRead(w);
            first = equontest::Utf8Lines(rig.Written());
        }
        ASSERT_EQ(window_plugin::Value(first, "SetupFinished"), "1");
        ASSERT_EQ(window_plugin::Value(first, "BalanceMethod"), std::to_string(planes - 1));
        ASSERT_EQ(window_plugin::Value(first, "Unit_4_Decimals"), "3");
        const std::string suffix = "_Pl" + std::to_string(planes - 1);
        ASSERT_EQ(window_plugin::Value(first, "RotorRadius" + suffix), "0.125");
        ASSERT_EQ(window_plugin::Value(first, "Gain_Ch0"), "1");

        window_plugin::Rig back;
        TForm_Equon& w = *back.form;
        w.Frame_RunManager->SetPlaneCount(planes);
        back.Apply(first, 1);
        EXPECT_TRUE(w.SetupFinished);
        EXPECT_EQ(w.BalanceMethod, planes - 1);
        EXPECT_EQ(w.Frame_Unit.FindQuantity(4)->Decimals, 3);
        EXPECT_EQ(w.Channels[planes - 1]->Frame_Rotor->RotorRadius.Value, 0.125);
        EXPECT_EQ(w.Height(), 611);
        EXPECT_EQ(w.Channels[0]->GetInput24()->GetCurrentInput(), back.inputs[1].get());
        EXPECT_FALSE(w.SwitchedOn);
        // Line by line, so that a failure names the key that differs.
        const std::vector<std::string> again = equontest::Utf8Lines(back.Written());
        ASSERT_EQ(again.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(again[i], first[i]) << "line " << i;
    }
}

// The target-unbalance table (names, entries, each plane's switches) is
// part of the settings, after the plane mode and before the planes' keys; a
// window in the other plane mode takes the file's mode before its plane
// keys, and writes the same text again.
TEST(WindowSettings, TheTargetTableAndThePlaneModeComeBackByteExact) {
    const struct {
        int written;
        int reader;
    } cases[] = {{1, 1}, {2, 2}, {1, 2}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.written) + " planes read by a window with " +
                     std::to_string(c.reader));
        const int plane = c.written - 1;
        const std::string suffix = "_Pl" + std::to_string(plane);
        std::vector<std::string> first;
        {
            window_plugin::Rig rig;
            TForm_Equon& w = *rig.form;
            if (c.written == 2)
                w.RadioButton_TwoPlanes->SetChecked(true);
            ASSERT_EQ(w.GetVibChannelCount(), c.written);
            TFrame_Target& target = *w.Frame_Target;
            TcxTreeListNode* row = target.cxTreeList_UAdd->Items(3);
            row->SetValues(target.cxCol_UAddName->ItemIndex(), "Kupplung");
            row->SetValues(target.PlaneColumn(plane)->ItemIndex(), 1);
            target.Offsets[3] = {0.0125, 1.25};
            target.UpdateTargetTable();
            window_plugin::ReportsAsRead(w);
            first = equontest::Utf8Lines(rig.Written());
        }
        ASSERT_EQ(window_plugin::Value(first, "NumOffsets"), "9");
        ASSERT_EQ(window_plugin::Value(first, "UAdd3Name"), "Kupplung");
        ASSERT_EQ(window_plugin::Value(first, "UAdd3Mag"), "0.0125");
        ASSERT_EQ(window_plugin::Value(first, "UAdd3Ang"), "1.25");
        ASSERT_EQ(window_plugin::Value(first, "UAddOn3" + suffix), "1");
        const auto at = [&first](const std::string& key) {
            return std::find_if(
                       first.begin(), first.end(),
                       [&key](const std::string& l) { return l.rfind(key + "=", 0) == 0; }) -
                   first.begin();
        };
        EXPECT_LT(at("BalanceMethod"), at("NumOffsets"));
        EXPECT_LT(at("UAdd8Ang"), at("UAddOn0_Pl0"));

        window_plugin::Rig back;
        TForm_Equon& w = *back.form;
        if (c.reader == 2)
            w.RadioButton_TwoPlanes->SetChecked(true);
        ASSERT_EQ(w.GetVibChannelCount(), c.reader);
        back.Apply(first, 1);
        EXPECT_EQ(w.BalanceMethod, c.written - 1);
        EXPECT_EQ(w.GetVibChannelCount(), c.written);
        EXPECT_EQ(w.RadioButton_OnePlane->Checked(), c.written == 1);
        EXPECT_EQ(w.RadioButton_TwoPlanes->Checked(), c.written == 2);
        TFrame_Target& target = *w.Frame_Target;
        EXPECT_EQ(target.Offsets[3].Mag, 0.0125);
        EXPECT_EQ(target.Offsets[3].Ang, 1.25);
        TcxTreeListNode* row = target.cxTreeList_UAdd->Items(3);
        EXPECT_EQ(row->Values(target.cxCol_UAddName->ItemIndex()).AsString(), "Kupplung");
        EXPECT_EQ(row->Values(target.PlaneColumn(plane)->ItemIndex()).AsInteger(), 1);
        EXPECT_EQ(equontest::Utf8Lines(back.Written()), first);
    }
}

// A window that loses its second input while balancing two planes goes back
// to one plane, with its radio buttons saying so.
TEST(WindowSettings, OneInputLeftMeansOnePlane) {
    window_plugin::Rig rig;
    TForm_Equon& w = *rig.form;
    w.RadioButton_TwoPlanes->SetChecked(true);
    ASSERT_EQ(w.GetVibChannelCount(), 2);
    w.SetInputList24({rig.inputs[0].get()});
    EXPECT_EQ(w.BalanceMethod, 0);
    EXPECT_EQ(w.GetVibChannelCount(), 1);
    EXPECT_TRUE(w.RadioButton_OnePlane->Checked());
    EXPECT_FALSE(w.RadioButton_TwoPlanes->Checked());
    EXPECT_FALSE(w.RadioButton_TwoPlanes->Visible());
    // Its picture goes too (a click on it would choose two planes again), and
    // the user is shown the plane choice.
    EXPECT_FALSE(w.Image_TwoPlanes->Visible());
    EXPECT_EQ(w.PageControl_Main->ActivePage(), w.TabSheet_Setup);
    EXPECT_FALSE(w.CategoryPanel_Rotor->Collapsed());
    EXPECT_EQ(window_plugin::Value(equontest::Utf8Lines(rig.Written()), "BalanceMethod"), "0");
}

// The balancing block is read from version 1.8 on, with the plane keys of
// that version's suffix; older settings keep every balancing value.
TEST(WindowSettings, TheVersionDecidesWhatIsReadAndWithWhichSuffix) {
    const struct {
        const char* version;
        bool block;
        const char* suffix;
    } cases[] = {{"1.7", false, ""}, {"1.8", true, "_Ch0"}, {"1.9", true, "_Pl0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        window_plugin::Rig rig;
        TForm_Equon& w = *rig.form;
        const double radius = w.Channels[0]->Frame_Rotor->RotorRadius.Value;
        const int height = w.Height();
        rig.Apply({std::string("Version=") + c.version, "Unit_4_Decimals=5", "Height=577",
                   "RotorRadius_Ch0=0.25", "RotorRadius_Pl0=0.5", "SetupFinished=1"},
                  1);
        EXPECT_TRUE(w.SetupFinished);
        if (!c.block) {
            EXPECT_NE(w.Frame_Unit.FindQuantity(4)->Decimals, 5);
            EXPECT_EQ(w.Height(), height);
            EXPECT_EQ(w.Channels[0]->Frame_Rotor->RotorRadius.Value, radius);
        } else {
            EXPECT_EQ(w.Frame_Unit.FindQuantity(4)->Decimals, 5);
            EXPECT_EQ(w.Height(), 577);
            EXPECT_EQ(w.Channels[0]->Frame_Rotor->RotorRadius.Value,
                      std::string(c.suffix) == "_Ch0" ? 0.25 : 0.5);
        }
    }
}

// The stored height is the whole window's; one from a damaged file is cut
// to the desktop without the taskbar (1040 pixels high here).
TEST(WindowSettings, StoredHeightIsCutToTheDesktop) {
    struct ScreenKept {
        int width = Screen->Width(), height = Screen->Height();
        TRect workArea = Screen->WorkAreaRect();
        ~ScreenKept() {
            Screen->SetSize(width, height);
            Screen->SetWorkArea(workArea);
        }
    } const kept;
    Screen->SetSize(1920, 1080);
    Screen->SetWorkArea(TRect{0, 0, 1920, 1040});
    const struct {
        const char* stored;
        int height;
    } rows[] = {{"577", 577}, {"100000", 1040}, {"30000", 1040}, {"2147483647", 1040}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        window_plugin::Rig rig;
        TForm_Equon& w = *rig.form;
        const int width = w.Width();
        rig.Apply({"Version=1.9", std::string("Height=") + row.stored}, 1);
        EXPECT_EQ(w.Height(), row.height);
        EXPECT_EQ(w.Width(), width);
    }
}

// Each setting area's collapsed state has its key, in the order of the
// areas, after the height; the assessment's keys and the tolerance group's
// areas follow, then the reports. Reading sets every area, and settings
// older than 1.8 leave them as they are.
TEST(WindowSettings, TheSettingAreasKeepTheirCollapsedStates) {
    using Area = TCategoryPanel* TForm_Equon::*;
    const struct {
        const char* key;
        Area area;
    } areas[] = {{"Collapsed_Rotorlist", &TForm_Equon::CategoryPanel_Rotorlist},
                 {"Collapsed_RotorInput", &TForm_Equon::CategoryPanel_Rotor},
                 {"Collapsed_AimInput", &TForm_Equon::CategoryPanel_Aim},
                 {"Collapsed_MeasInput", &TForm_Equon::CategoryPanel_MeasurementSetup},
                 {"Collapsed_SpeedInput", &TForm_Equon::CategoryPanel_SpeedSettings},
                 {"Collapsed_WorkflowInput", &TForm_Equon::CategoryPanel_Workflow},
                 {"Collapsed_PolarInput", &TForm_Equon::CategoryPanel_PolarSetup},
                 {"Collapsed_MassChangeInput", &TForm_Equon::CategoryPanel_MassChange},
                 {"Collapsed_UnitInput", &TForm_Equon::CategoryPanel_Units},
                 {"Collapsed_MiscInput", &TForm_Equon::CategoryPanel_Misc},
                 {"Collapsed_ToleranceInput", &TForm_Equon::CategoryPanel_Tolerance},
                 {"Collapsed_AssessmentInput", &TForm_Equon::CategoryPanel_Assessment},
                 {"Collapsed_TargetInput", &TForm_Equon::CategoryPanel_Target}};
    std::vector<std::string> written;
    std::vector<bool> collapsed;
    {
        window_plugin::Rig rig;
        TForm_Equon& w = *rig.form;
        // Every other area turned over from its state after Init.
        for (std::size_t i = 0; i < std::size(areas); ++i) {
            TCategoryPanel* panel = w.*areas[i].area;
            ASSERT_NE(panel, nullptr) << areas[i].key;
            if (i % 2 == 0)
                panel->SetCollapsed(!panel->Collapsed());
            collapsed.push_back(panel->Collapsed());
        }
        written = equontest::Utf8Lines(rig.Written());
    }
    const auto at = [&written](const std::string& key) {
        for (std::size_t i = 0; i < written.size(); ++i)
            if (written[i].rfind(key + "=", 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    int previous = at("Height");
    ASSERT_GE(previous, 0);
    for (std::size_t i = 0; i < std::size(areas); ++i) {
        SCOPED_TRACE(areas[i].key);
        const int line = at(areas[i].key);
        EXPECT_GT(line, previous);
        EXPECT_EQ(window_plugin::Value(written, areas[i].key), collapsed[i] ? "1" : "0");
        if (i == 10) {
            // The assessment's keys sit between the two groups' areas.
            EXPECT_GT(at("AssessmentCount"), previous);
            EXPECT_LT(at("AssessmentCount"), line);
        }
        previous = line;
    }
    EXPECT_GT(at("Input 0"), previous);

    for (const char* version : {"1.7", "1.9"}) {
        SCOPED_TRACE(version);
        const bool read = std::string(version) == "1.9";
        window_plugin::Rig back;
        TForm_Equon& w = *back.form;
        std::vector<bool> before;
        for (const auto& a : areas)
            before.push_back((w.*a.area)->Collapsed());
        std::vector<std::string> text = written;
        for (std::string& line : text)
            if (line.rfind("Version=", 0) == 0)
                line = std::string("Version=") + version;
        back.Apply(text, 1);
        for (std::size_t i = 0; i < std::size(areas); ++i)
            EXPECT_EQ((w.*areas[i].area)->Collapsed(), read ? collapsed[i] : before[i])
                << areas[i].key;
    }
}

// Kind 0 takes the manager's inputs where the lists hold them; kind 2 reads
// nothing. An unknown trigger input selects the first in kind 1 and changes
// nothing in kind 0. Only saved settings switch the window on.
TEST(WindowSettings, KindsOfTheSettingsPasses) {
    window_plugin::Rig rig;
    TForm_Equon& w = *rig.form;
    EXPECT_FALSE(w.SwitchedOn);
    EXPECT_EQ(w.Channels[0]->GetInput24()->GetCurrentIndex(), 0);
    EXPECT_EQ(w.ComboBox_Trigger->ItemIndex(), 0);
    EXPECT_EQ(w.ComboBox_Trigger->Items()->Count(), 2);

    const std::string input1 = rig.InputID(1).ToUtf8();
    const std::string dinput1 = rig.inputs[1]->GetDChannelID().ToUtf8();
    rig.Apply({"Input 0=" + input1, "DInput 0=" + dinput1, "SwitchedOn=1"}, 0);
    EXPECT_EQ(w.Channels[0]->GetInput24()->GetCurrentIndex(), 1);
    EXPECT_EQ(w.ComboBox_Trigger->ItemIndex(), 1);
    // The choice reaches the speed input the chains are built under.
    EXPECT_EQ(w.TriggerInput->GetCurrentIndex(), 1);
    EXPECT_FALSE(w.SwitchedOn);

    rig.Apply({"Input 0=nowhere", "DInput 0=nowhere"}, 0);
    EXPECT_EQ(w.Channels[0]->GetInput24()->GetCurrentIndex(), 1);
    EXPECT_EQ(w.ComboBox_Trigger->ItemIndex(), 1);

    rig.Apply({"Version=1.9", "SetupFinished=1", "Height=500", "DInput 0=" + dinput1}, 2);
    EXPECT_FALSE(w.SetupFinished);
    EXPECT_NE(w.Height(), 500);

    rig.Apply({"Version=1.9", "DInput 0=nowhere", "SetupFinished=1", "SwitchedOn=1"}, 1);
    EXPECT_EQ(w.ComboBox_Trigger->ItemIndex(), 0);
    EXPECT_EQ(w.TriggerInput->GetCurrentIndex(), 0);
    EXPECT_TRUE(w.SetupFinished);
    EXPECT_TRUE(w.SwitchedOn);
}

// The trigger input the user picked is part of the saved settings: a
// window opened from them as the manager opens a workspace (its first
// trigger input assigned, then the settings) measures the speed on it again
// and writes the same text.
TEST(WindowSettings, TheChosenTriggerInputComesBackFromTheSettings) {
    for (int chosen : {1, 0}) {
        SCOPED_TRACE(chosen);
        std::vector<std::string> first;
        std::string id;
        {
            window_plugin::Rig rig;
            TForm_Equon& w = *rig.form;
            w.ComboBox_Trigger->UserSelect(chosen);
            ASSERT_EQ(w.TriggerInput->GetCurrentIndex(), chosen);
            id = rig.inputs[chosen]->GetDChannelID().ToUtf8();
            window_plugin::ReportsAsRead(w);
            first = equontest::Utf8Lines(rig.Written());
        }
        EXPECT_EQ(window_plugin::Value(first, "DInput 0"), id);

        window_plugin::Rig back({}, first);
        TForm_Equon& w = *back.form;
        EXPECT_EQ(w.ComboBox_Trigger->ItemIndex(), chosen);
        EXPECT_EQ(w.GetTriggerInput(), back.inputs[chosen].get());
        EXPECT_EQ(equontest::Utf8Lines(back.Written()), first);
    }
}

// Files of versions 1 and 100 knew only soft supports: without the key the
// block reads as soft; other versions keep the current choice.
TEST(WindowSettings, EarlyVersionsReadSoftSupports) {
    const struct {
        int version;
        int flexibility;
    } cases[] = {{1, 1}, {100, 1}, {107, 0}, {108, 0}, {109, 0}, {200, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TForm_Equon window;
        window.MainParams.SupportFlexibility = 0;
        TStringList lines;
        lines.Add("BalanceMethod=0");
        ConfigIOT config(&lines);
        window.ReadBalancingSettings(&config, c.version);
        EXPECT_EQ(window.MainParams.SupportFlexibility, c.flexibility);
    }
}

// After the manager's start-up commands the window has its setting areas
// open or closed as a new job wants them, its blocking panels once, its two
// example reports once, the report tree knows the type number of command
// 102, and the speed view measures through plane A.
// The bottom line of the window carries the brand: logo, web address and
// notice readable for every brand, after the manager's activation released
// their alignment.
TEST(WindowInit, TheBrandLineIsReadableForEveryBrand) {
    window_plugin::Rig rig;
    TForm_Equon& w = *rig.form;
    ASSERT_NE(w.Image_Company, nullptr);
    EXPECT_EQ(w.Panel_Copyright->Parent(), &w);
    ExpectReadableBrandFootersOf(&w, w.Image_Company);
    // Its colour and link are the brand's.
    ASSERT_EQ(w.ApplyCompany(1), 0);
    EXPECT_EQ(w.Label_Copyright->Font().Color, w.GetCompanyColor(1));
    EXPECT_EQ(w.VrWebLabel1->URL, w.GetCompanyURL(1));
    EXPECT_EQ(w.Label_Copyright->Caption(), w.GetCompanyCopyright(1, TForm_Equon::BrandFirstYear));
}

TEST(WindowInit, StartUpLeavesAreasReportsAndSpeedViewSetUp) {
    window_plugin::RigOptions options;
    options.type = 720;
    window_plugin::Rig rig(options);
    TForm_Equon& w = *rig.form;
    for (TCategoryPanel* open : {w.CategoryPanel_Rotor, w.CategoryPanel_Aim,
                                 w.CategoryPanel_MeasurementSetup, w.CategoryPanel_PolarSetup}) {
        ASSERT_NE(open, nullptr);
        EXPECT_FALSE(open->Collapsed()) << open->Name().ToUtf8();
    }
    for (TCategoryPanel* closed :
         {w.CategoryPanel_Rotorlist, w.CategoryPanel_Units, w.CategoryPanel_Misc,
          w.CategoryPanel_Assessment, w.CategoryPanel_Target}) {
        ASSERT_NE(closed, nullptr);
        EXPECT_TRUE(closed->Collapsed()) << closed->Name().ToUtf8();
    }
    EXPECT_FALSE(w.CategoryPanel_Error->Visible());
    ASSERT_NE(w.BlockingPanel_PlaneChoice, nullptr);
    // One cover per setting area; a second call adds none.
    const std::size_t covers = w.BlockingPanels_Confirmed.size();
    EXPECT_EQ(covers, static_cast<std::size_t>(w.CategoryPanelGroup_Setup->PanelCount()));
    TBlockingPanel* planeChoice = w.BlockingPanel_PlaneChoice;
    w.CreateBlockingPanels();
    EXPECT_EQ(w.BlockingPanels_Confirmed.size(), covers);
    EXPECT_EQ(w.BlockingPanel_PlaneChoice, planeChoice);
    // Not confirmed yet: the areas are open for editing.
    EXPECT_FALSE(w.SetupFinished);
    for (const TBlockingPanel* cover : w.BlockingPanels_Confirmed)
        EXPECT_FALSE(cover->Visible());

    ASSERT_NE(w.ReportTree1, nullptr);
    EXPECT_EQ(w.ComboBox_Reports->Items()->Count(), 2);
    EXPECT_EQ(w.ReportTree1->InstrumentID, 720);
    ASSERT_EQ(w.ReportVariableIndexes.size(), 72u);
    EXPECT_EQ(w.ReportVariableIndexes.back(), 42);

    EXPECT_EQ(w.Frame_Speed->Window, &w);
    for (VAZEndpoint* endpoint : w.Frame_Speed->Endpoints)
        EXPECT_NE(endpoint, nullptr);
}
