// The common window's settings: the lines it writes, their order and a round
// trip through a new window, the first stage with the assigned input, and
// stored values that the controls cannot hold.
#include "Frame_Config_Instrument.h"
#include "Frame_Config_MeasurementStorage.h"
#include "Frame_Config_Report.h"
#include "Frame_Config_SiteName.h"
#include "PellamMultiRig.h"
#include "ReporterLog.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using pellam_multi_rig::AssignAxisInputs;
using pellam_multi_rig::ShellRig;

// The value of a key in written lines; "<none>" when missing.
std::string ShellSettingsValue(const TStringList& lines, const std::string& key) {
    // The first matching line wins, so a key written twice yields its earlier value.
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Strings(i).ToUtf8();
        // Searching backwards from position 0 can only match at the start of the line, which makes
        // this a prefix test. The "=" belongs to the prefix so that a key is not mistaken for a
        // longer one: "Duration" matches "Duration=00:01:00" but not "DurationInfinite=1".
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    // A marker of its own keeps a missing key apart from a key with nothing after its "=", which
    // returns an empty string.
    return "<none>";
}

// The keys of the written lines, in the order of writing and with repeats kept, so that comparing
// the whole list checks order and count as well as presence.
std::vector<std::string> ShellSettingsKeys(const TStringList& lines) {
    std::vector<std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines.Strings(i).ToUtf8();
        // A line without "=" is kept whole, since find then returns npos and substr takes
        // everything.
        keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

// Gain boxes with the five ranges, when the channels left them empty.
void ShellSettingsFillGains(TForm_PellamMulti* form) {
    // A box that already has entries is left alone, so the fixed list is never appended to gains
    // that are already there.
    for (int a = 0; a < 3; ++a)
        if (form->GainBox(a)->Items()->Count() == 0)
            for (const char* gain : {"1", "10", "100", "1000", "Auto"})
                form->GainBox(a)->Items()->Add(gain);
}

// The window's keys follow the base's, in their order, and the mode window's
// lines come last.
TEST(ShellSettingsWritten, KeysInOrderAfterTheBaseAndModeLinesLast) {
    // The axes take the inputs in reverse, so "Input 0" must carry the id of input 2. With the
    // inputs in their natural order a mix-up of axis number and input number would go unnoticed.
    ShellRig rig({.type = 160, .inputs = 3});
    AssignAxisInputs(rig.form, {2, 1, 0});
    // The mode windows store the second tree's templates under "Tree2".
    rig.form->Frame_Config_Report->ReportTree2->SetConfigName("Tree2");
    // The lines are taken only after the inputs and the tree's name are set, because both show up
    // in them: the ids behind "Input n", and the ending of "SortItemsTree2" and "NumReportsTree2".
    const TStringList lines = rig.Written();
    const std::vector<std::string> expected = {"IDNr",
                                               "Version",
                                               "Build",
                                               "Left",
                                               "Top",
                                               "SizeW",
                                               "SizeH",
                                               "State",
                                               "Expanded",
                                               "SwitchedOn",
                                               "EnumIndex",
                                               "Tab",
                                               "MeasurementType",
                                               "SensorAutomatic",
                                               "Sensor X",
                                               "Sensor Y",
                                               "Sensor Z",
                                               "Duration",
                                               "DurationInfinite",
                                               "StartDelay",
                                               "SiteName",
                                               "TestPointName",
                                               "TestPointNr",
                                               "TestPointID",
                                               "TRMS_TimeConstant",
                                               "ExtrapolationTimeIndex",
                                               "ExtrapolationTime",
                                               "ShowDetailSketch",
                                               "Protocol_File",
                                               "FrequencyLimit",
                                               "AlternativeHP",
                                               "FrequencyHP",
                                               "FIR2016",
                                               "RawDataSavingLevel",
                                               "Input 0",
                                               "Gain 0",
                                               "Active 0",
                                               "Input 1",
                                               "Gain 1",
                                               "Active 1",
                                               "Input 2",
                                               "Gain 2",
                                               "Active 2",
                                               "SortItems",
                                               "NumReports",
                                               "SortItemsTree2",
                                               "NumReportsTree2",
                                               "Outputs",
                                               "ShellTestModeKey"};
    // The comparison covers only the keys listed above. A listed key that is missing, repeated or
    // out of place still fails, but a key not in the list is dropped before the comparison, so a
    // newly written key has to be added to the list to be checked.
    std::vector<std::string> keys = ShellSettingsKeys(lines);
    // The printer's key depends on the machine's printers.
    std::erase_if(keys, [&](const std::string& key) {
        return std::find(expected.begin(), expected.end(), key) == expected.end();
    });
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(ShellSettingsValue(lines, "IDNr"), "160");
    EXPECT_EQ(ShellSettingsValue(lines, "Tab"), "0");
    // The mode page is shown: the selected mode, at first entry 9.
    EXPECT_EQ(ShellSettingsValue(lines, "MeasurementType"), "9");
    EXPECT_EQ(ShellSettingsValue(lines, "Duration"), "00:01:00");
    // Entry 7 of the list and the seconds are written side by side and have to agree: 28800 s are
    // 8 h, the "08:00:00" that the exposure time edit shows in the bad input test.
    EXPECT_EQ(ShellSettingsValue(lines, "ExtrapolationTimeIndex"), "7");
    EXPECT_EQ(ShellSettingsValue(lines, "ExtrapolationTime"), "28800");
    EXPECT_EQ(ShellSettingsValue(lines, "Input 0"), rig.InputID(2).ToUtf8());
    EXPECT_EQ(ShellSettingsValue(lines, "Input 2"), rig.InputID(0).ToUtf8());
    EXPECT_EQ(ShellSettingsValue(lines, "Active 1"), "1");
    // The count is written even when no output is in use.
    EXPECT_EQ(ShellSettingsValue(lines, "Outputs"), "0");
    // This key needs a check of its own, as the filter above would have removed it silently. It is
    // not written while the precision setting is at its default.
    EXPECT_EQ(ShellSettingsValue(lines, "CalibrationPrecision"), "<none>");
}

// What one window writes, a new one reads back into the same controls and
// writes again unchanged.
TEST(ShellSettingsRoundTrip, NewWindowReadsWhatTheFirstWrote) {
    // The lines live outside the block so that the first window is gone before the second one is
    // built. Whatever the second window shows can then only come from these lines or from its own
    // defaults.
    std::vector<std::string> saved;
    {
        ShellRig rig({.type = 160, .inputs = 3});
        TForm_PellamMulti* form = rig.form;
        // Each control below gets a value other than the one a new window starts with, where that
        // start value is known from the other tests, such as a duration of 00:01:00 or a start
        // delay of 2. A value that was not read back would therefore show.
        AssignAxisInputs(form, {1, 2, 0});
        form->CheckBox_Active_Z->SetChecked(false);
        form->MaskEdit_Duration->SetText("00:05:30");
        form->SpeedButton_InfDuration->SetDown(true);
        form->VrNumEdit_DelayStart->SetValue(7.0);
        form->VrNumEdit_IntegrationTimeConstant->SetValue(2.5);
        form->ComboBox_HealthEstimateTime->SetItemIndex(3);
        // The order matters here: the list entry is chosen first and the time typed afterwards, so
        // the typed time is the one that counts. It is 2 * 3600 + 30 * 60 = 9000 s, and the list
        // must end up without a selected entry.
        form->MaskEdit_ExposureTime->SetText("02:30:00");
        form->SpeedButton_Detail->SetDown(true);
        // The key for this setting is missing from a window with default settings, so it has to be
        // switched on for the search in the loop below to find its line.
        form->calibrationPrecision = true;
        form->Frame_Config_SiteName->Edit_SiteName->SetText("Werkhalle 3");
        form->PageControl1->SetActivePage(form->TabSheet_Storage);
        const TStringList lines = rig.Written();
        for (int i = 0; i < lines.Count(); ++i)
            saved.push_back(lines.Strings(i).ToUtf8());
    }
    // The saved lines go in with the construction of the rig, so this also covers reading settings
    // while a window is being set up, not only applying them later.
    ShellRig rig({.type = 160, .inputs = 3}, saved);
    TForm_PellamMulti* form = rig.form;
    EXPECT_EQ(form->MaskEdit_Duration->Text().ToUtf8(), "00:05:30");
    EXPECT_TRUE(form->SpeedButton_InfDuration->Down());
    EXPECT_DOUBLE_EQ(form->VrNumEdit_DelayStart->Value(), 7.0);
    EXPECT_DOUBLE_EQ(form->VrNumEdit_IntegrationTimeConstant->Value(), 2.5);
    // A time of one's own is no entry of the list; its seconds count.
    EXPECT_EQ(form->ComboBox_HealthEstimateTime->ItemIndex(), -1);
    EXPECT_EQ(form->MaskEdit_ExposureTime->Text().ToUtf8(), "02:30:00");
    EXPECT_DOUBLE_EQ(form->healthEstimateSeconds, 9000.0);
    EXPECT_TRUE(form->SpeedButton_Detail->Down());
    EXPECT_TRUE(form->calibrationPrecision);
    EXPECT_EQ(form->Frame_Config_SiteName->Edit_SiteName->Text().ToUtf8(), "Werkhalle 3");
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabSheet_Storage);
    EXPECT_TRUE(form->CheckBox_Active_X->Checked());
    EXPECT_TRUE(form->CheckBox_Active_Y->Checked());
    EXPECT_FALSE(form->CheckBox_Active_Z->Checked());
    // Exactly one pass reached the mode's own reading, and it was stage 1. A second pass, or one
    // of stage 0, would lengthen or change this list.
    EXPECT_EQ(rig.form->readModeStages, std::vector<unsigned>{1});

    const TStringList again = rig.Written();
    // Only the keys in this list are compared, not the whole output.
    for (const char* key :
         {"Tab", "Duration", "DurationInfinite", "StartDelay", "TRMS_TimeConstant",
          "ExtrapolationTimeIndex", "ExtrapolationTime", "ShowDetailSketch", "SiteName", "Active 0",
          "Active 1", "Active 2", "CalibrationPrecision"}) {
        // The search looks for the same "key=" prefix as ShellSettingsValue but yields the whole
        // stored line, which is then compared with a line put together from the second window's
        // value.
        const auto it = std::find_if(saved.begin(), saved.end(), [&](const std::string& line) {
            return line.rfind(std::string(key) + "=", 0) == 0;
        });
        // This has to be an ASSERT, because the next statement dereferences the iterator.
        ASSERT_NE(it, saved.end()) << key;
        EXPECT_EQ(std::string(key) + "=" + ShellSettingsValue(again, key), *it);
    }
}

// The keys of the instrument, storage and report frames go with the window's
// lines and come back into the frames of a new window.
TEST(ShellSettingsRoundTrip, FrameKeysComeBackIntoTheFrames) {
    // Both windows need this preparation before anything is chosen or read. Index 2 of the level
    // box exists only once the three entries are in, and the second tree's keys carry the name set
    // here, so writer and reader must use the same one.
    auto addLevels = [](TForm_PellamMulti* form) {
        for (const char* level : {"keine", "Ereignisse", "alles"})
            form->Frame_Config_MeasurementStorage->ComboBox_AnalyseData->Items()->Add(level);
        form->Frame_Config_Report->ReportTree2->SetConfigName("Tree2");
    };
    std::vector<std::string> saved;
    {
        ShellRig rig({.type = 160, .inputs = 3});
        TForm_PellamMulti* form = rig.form;
        addLevels(form);
        form->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText("Halle_<NR>");
        form->Frame_Config_MeasurementStorage->ComboBox_AnalyseData->SetItemIndex(2);
        form->Frame_Config_Instrument->ComboBox_LimitFrequency->SetItemIndex(1);
        form->Frame_Config_Instrument->CheckBox_HP->SetChecked(true);
        form->Frame_Config_Instrument->VrNumEdit_HP->SetValue(2.5);
        form->Frame_Config_Instrument->CheckBox_FIR2016->SetChecked(true);
        // The first tree is emptied so that the check at the end can expect exactly one report in
        // it.
        form->Frame_Config_Report->ReportTree1->DeleteReports();
        form->Frame_Config_Report->ReportTree1->AddReport("Bericht Halle");
        form->Frame_Config_Report->ReportTree2->AddReport("Bericht Tag");
        const TStringList lines = rig.Written();
        // The written text is checked as well as the round trip, since a round trip alone would
        // also succeed if writing and reading agreed on a wrong key or format.
        EXPECT_EQ(ShellSettingsValue(lines, "FrequencyLimit"), "1");
        EXPECT_EQ(ShellSettingsValue(lines, "AlternativeHP"), "1");
        EXPECT_EQ(ShellSettingsValue(lines, "FrequencyHP"), "2.5");
        EXPECT_EQ(ShellSettingsValue(lines, "FIR2016"), "1");
        EXPECT_EQ(ShellSettingsValue(lines, "RawDataSavingLevel"), "2");
        for (int i = 0; i < lines.Count(); ++i)
            saved.push_back(lines.Strings(i).ToUtf8());
    }
    // Unlike in the test above, the window is built without the saved lines. Its level box and
    // second tree have to be prepared first, and the lines are applied after that.
    ShellRig rig({.type = 160, .inputs = 3});
    TForm_PellamMulti* form = rig.form;
    addLevels(form);
    rig.Apply(saved, 1);
    EXPECT_EQ(form->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->Text().ToUtf8(),
              "Halle_<NR>");
    EXPECT_EQ(form->Frame_Config_MeasurementStorage->ComboBox_AnalyseData->ItemIndex(), 2);
    EXPECT_EQ(form->Frame_Config_Instrument->ComboBox_LimitFrequency->ItemIndex(), 1);
    EXPECT_TRUE(form->Frame_Config_Instrument->CheckBox_HP->Checked());
    EXPECT_DOUBLE_EQ(form->Frame_Config_Instrument->VrNumEdit_HP->Value(), 2.5);
    EXPECT_TRUE(form->Frame_Config_Instrument->CheckBox_FIR2016->Checked());
    // Returning all the names rather than looking for one also catches reports left over from the
    // new window's defaults or read twice.
    auto names = [](const TReportTree* tree) {
        std::vector<std::string> list;
        for (const ReportNodeInfo& report : tree->Reports())
            list.push_back(report.reportName.ToUtf8());
        return list;
    };
    EXPECT_EQ(names(form->Frame_Config_Report->ReportTree1),
              std::vector<std::string>{"Bericht Halle"});
    EXPECT_EQ(names(form->Frame_Config_Report->ReportTree2),
              std::vector<std::string>{"Bericht Tag"});
}

// Stored values the controls cannot hold keep what the controls show;
// values they can hold are taken.
TEST(ShellSettingsBadInput, ValuesOutsideTheControlsKeepTheCurrentOnes) {
    ShellRig rig({.type = 160, .inputs = 3});
    TForm_PellamMulti* form = rig.form;
    ShellSettingsFillGains(form);
    // The X gain starts at 1, so that keeping it after "Gain 0=9" can be told apart from a fall
    // back to the first entry or to no selection.
    form->ComboBox_Gains_X->SetItemIndex(1);
    // The tab cases run with this page hidden: stored indexes 7 and 3 leave page 0 active, while 2
    // is taken.
    form->TabSheet_Evaluation->SetTabVisible(false);
    // Each case pairs a stored line with a function that reads the affected control as text, so
    // one table serves edits, lists and pages alike. The cases share one window and build on each
    // other. StartDelay stays at 2 through 1000, nan and 1 and becomes 9 only in the last of its
    // cases, so moving that one up would change what the others have to expect.
    struct Case {
        const char* line;
        std::string (*read)(TForm_PellamMulti*);
        const char* expected;
    } cases[] = {
        {"StartDelay=1000",
         [](TForm_PellamMulti* f) { return f->VrNumEdit_DelayStart->Text().ToUtf8(); }, "2"},
        {"StartDelay=nan",
         [](TForm_PellamMulti* f) { return f->VrNumEdit_DelayStart->Text().ToUtf8(); }, "2"},
        {"StartDelay=1",
         [](TForm_PellamMulti* f) { return f->VrNumEdit_DelayStart->Text().ToUtf8(); }, "2"},
        {"StartDelay=9",
         [](TForm_PellamMulti* f) { return f->VrNumEdit_DelayStart->Text().ToUtf8(); }, "9"},
        {"TRMS_TimeConstant=0",
         [](TForm_PellamMulti* f) {
             // std::to_string prints a double with six decimals, which is why the expected texts
             // read "1.000000" and "0.125000".
             return std::to_string(f->VrNumEdit_IntegrationTimeConstant->Value());
         },
         "1.000000"},
        {"TRMS_TimeConstant=inf",
         [](TForm_PellamMulti* f) {
             // Infinity can be parsed as a number, so it needs a case of its own beside the finite
             // value 0. Both leave the time constant at 1 s.
             return std::to_string(f->VrNumEdit_IntegrationTimeConstant->Value());
         },
         "1.000000"},
        // The fast time constant of 0.125 s is held as it is.
        {"TRMS_TimeConstant=0.125",
         [](TForm_PellamMulti* f) {
             return std::to_string(f->VrNumEdit_IntegrationTimeConstant->Value());
         },
         "0.125000"},
        {"ExtrapolationTimeIndex=10",
         [](TForm_PellamMulti* f) {
             // Index 10 is refused for being too high and -3 in the next case for being negative.
             // The box stays on entry 7 both times.
             return std::to_string(f->ComboBox_HealthEstimateTime->ItemIndex());
         },
         "7"},
        {"ExtrapolationTimeIndex=-3",
         [](TForm_PellamMulti* f) {
             return std::to_string(f->ComboBox_HealthEstimateTime->ItemIndex());
         },
         "7"},
        {"ExtrapolationTime=-5",
         [](TForm_PellamMulti* f) { return f->MaskEdit_ExposureTime->Text().ToUtf8(); },
         "08:00:00"},
        {"Duration=12:34",
         [](TForm_PellamMulti* f) { return f->MaskEdit_Duration->Text().ToUtf8(); }, "00:01:00"},
        {"Duration=01:02:03",
         [](TForm_PellamMulti* f) { return f->MaskEdit_Duration->Text().ToUtf8(); }, "01:02:03"},
        {"Tab=7",
         [](TForm_PellamMulti* f) { return std::to_string(f->PageControl1->ActivePageIndex()); },
         "0"},
        {"Tab=3",
         [](TForm_PellamMulti* f) { return std::to_string(f->PageControl1->ActivePageIndex()); },
         "0"},
        {"Tab=2",
         [](TForm_PellamMulti* f) { return std::to_string(f->PageControl1->ActivePageIndex()); },
         "2"},
        {"Gain 0=9",
         [](TForm_PellamMulti* f) { return std::to_string(f->ComboBox_Gains_X->ItemIndex()); },
         "1"},
        {"Gain 0=2",
         [](TForm_PellamMulti* f) { return std::to_string(f->ComboBox_Gains_X->ItemIndex()); },
         "2"},
        {"Gain 0=4",
         [](TForm_PellamMulti* f) { return std::to_string(f->ComboBox_Gains_X->ItemIndex()); },
         "3"},
        {"Input 1=K9 - nowhere",
         [](TForm_PellamMulti* f) { return std::to_string(f->ComboBox_Inputs_Y->ItemIndex()); },
         "0"},
    };
    for (const Case& c : cases) {
        // Only one line is applied at a time, so a failure points to a single key, and the
        // controls of the other keys keep what earlier cases left in them.
        rig.Apply({c.line}, 1);
        EXPECT_EQ(c.read(form), c.expected) << c.line;
    }
    // An unknown mode id chooses no node.
    rig.Apply({"MeasurementType=99999"}, 1);
    // This differs from the cases in the table: the expected result is an empty selection, not the
    // mode that was selected before.
    EXPECT_EQ(form->TreeView_Choice->Selected(), nullptr);
}

// Stage 0 puts all three axes on the assigned input and shows the window;
// an unknown input changes nothing and shows nothing.
TEST(ShellSettingsStageZero, AssignedInputForAllAxes) {
    ShellRig rig({.type = 160, .inputs = 3});
    TForm_PellamMulti* form = rig.form;
    // The window is hidden first, as otherwise its being visible after the known input would prove
    // nothing.
    form->Hide();
    rig.Apply({"Input 0=K9 - nowhere"}, 0);
    EXPECT_FALSE(form->Visible());
    // Besides checking the refused line, this makes sure that no axis is on input 2 yet, so that
    // finding all of them there afterwards is the work of the next Apply.
    for (int a = 0; a < 3; ++a)
        EXPECT_NE(form->InputBox(a)->ItemIndex(), 2);
    // The single line for axis 0 is enough to move all three axes at this stage. In stage 1 every
    // axis has an "Input n" line of its own.
    rig.Apply({rig.InputLine(0, 2)}, 0);
    EXPECT_TRUE(form->Visible());
    for (int a = 0; a < 3; ++a)
        EXPECT_EQ(form->InputBox(a)->ItemIndex(), 2) << a;
}

// A stored switched-on state starts the run only when the chosen mode
// enabled the power button.
TEST(ShellSettingsSwitchedOn, StartsOnlyWhenStartable) {
    // Both cases use the same stored state and differ only in the line that enables the button, so
    // the outcome depends on that line alone.
    for (bool startable : {false, true}) {
        // The folder is declared before the rig and is therefore destroyed after it, so the window
        // never outlives its storage folder. A start without any storage folder would be refused
        // with -102, and the startable case could not succeed.
        TempDirT folder("shellsettings");
        ShellRig rig({.type = 160, .inputs = 3});
        rig.form->storageFolder = folder.upath() + "/";
        AssignAxisInputs(rig.form, {0, 1, 2});
        // The switched-on state stands ahead of the mode's line, just as in the written order,
        // where the mode's lines come last. The decision to start must therefore take in the
        // mode's line although it comes later.
        std::vector<std::string> lines = {"SwitchedOn=1"};
        if (startable)
            lines.push_back("ShellTestStartable=1");
        rig.Apply(lines, 1);
        EXPECT_EQ(rig.form->SwitchedOn, startable);
    }
}

} // namespace

namespace {

// Stored outputs are taken into use by full name or by id, once each; a
// damaged count reads no further than the cap.
TEST(ShellSettingsOutputs, StoredOutputsTakenByNameOrIdOnce) {
    // The outputs outlive the window that uses them.
    ReporterLog a(1, "Lamp"), b(2, "Horn"), c(3, "Mail");
    ShellRig rig({.type = 160});
    std::vector<OutputGenericT*> outputs = {&a, &b, &c};
    // The outputs have to be offered before the lines are applied, because stored names and ids
    // are looked up among the offered ones. The vector holds plain pointers, and the test keeps
    // ownership.
    ASSERT_EQ(rig.Command(107, &outputs), 0);
    // Entry 0 finds a by its full name. Entry 1 finds c by its id although its name is unknown.
    // Entry 2 names a again and is dropped as a repeat, and entry 3 adds nothing. Four stored
    // entries thus leave two outputs in use.
    rig.Apply({"Outputs=4", "Output_0=" + a.GetFullName().ToUtf8(),
               "OutputID_1=" + c.GetID().ToUtf8(), "Output_1=unknown",
               "Output_2=" + a.GetFullName().ToUtf8(), "Output_3="},
              1);
    std::vector<OutputGenericT*> used;
    for (const OutputInfo& info : rig.form->usedLevelOutputs)
        used.push_back(info.Output);
    // The order is that of the stored entries, and b stays out because no line names it.
    EXPECT_EQ(used, (std::vector<OutputGenericT*>{&a, &c}));

    // Writing counts the outputs in use, not the entries that were read: the count is now 2
    // instead of 4, and the entries are numbered from 0 without gaps.
    const TStringList lines = rig.Written();
    EXPECT_EQ(ShellSettingsValue(lines, "Outputs"), "2");
    EXPECT_EQ(ShellSettingsValue(lines, "Output_0"), a.GetFullName().ToUtf8());
    EXPECT_EQ(ShellSettingsValue(lines, "OutputID_1"), c.GetID().ToUtf8());

    // A count far beyond the offered outputs reads nothing new.
    rig.Apply({"Outputs=2000000000"}, 1);
    // The two outputs taken before are still in use, although this time the lines hold a count and
    // no entries.
    EXPECT_EQ(rig.form->usedLevelOutputs.size(), 2u);
}

} // namespace
