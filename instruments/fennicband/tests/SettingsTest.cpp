// The window's settings in the workspace: the keys it writes and their order,
// a window of two channels written and read into a new window, keys that are
// missing, the manager's input lines (kind 0), the running state (kind 2) and
// the export settings of a remote configuration (kind 3).
#include "FennicBandRigSupport.h"

#include "FennicBandFrameExport.h"
#include "OutputGeneric.h"
#include "ReporterLog.h"
#include "SettingsKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using fennicband_rig::FennicBandRig;
using fennicband_rig::RigOptions;

std::vector<std::string> Keys(const TStringList& lines) {
    std::vector<std::string> keys;
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string line = lines[i].ToUtf8();
        keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

std::vector<std::string> Texts(const TStringList& lines) {
    std::vector<std::string> texts;
    for (int i = 0; i < lines.Count(); ++i)
        texts.push_back(lines[i].ToUtf8());
    return texts;
}

// Keys whose values a read may move by the axis navigator's margin.
bool IsViewKey(const std::string& line) {
    return line.rfind("fMin=", 0) == 0 || line.rfind("fMax=", 0) == 0;
}

// The lines in which two settings texts differ ("" when they are the same).
// The report tree's lines are the report tree's business and left out; the
// shown frequency range may differ by a hundredth of a percent.
std::string Differences(const TStringList& got, const TStringList& want) {
    const auto own = [](const TStringList& lines) {
        std::vector<std::string> texts;
        for (const std::string& line : Texts(lines))
            if (line.rfind("Report", 0) != 0)
                texts.push_back(line);
        return texts;
    };
    const std::vector<std::string> a = own(got);
    const std::vector<std::string> b = own(want);
    std::string out;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string x = i < a.size() ? a[i] : "<none>";
        const std::string y = i < b.size() ? b[i] : "<none>";
        if (x == y)
            continue;
        if (IsViewKey(x) && IsViewKey(y) && x.substr(0, 5) == y.substr(0, 5)) {
            const double u = std::stod(x.substr(5));
            const double v = std::stod(y.substr(5));
            if (std::abs(u - v) <= 1e-4 * std::abs(v))
                continue;
        }
        out += "\n  " + x + "  (wanted " + y + ")";
    }
    return out;
}

// The lines without the window's own keys (base, channel, export frame and
// report tree keys stay).
TStringList WithoutWindowKeys(const TStringList& lines, const std::vector<std::string>& window) {
    TStringList rest;
    for (const std::string& line : Texts(lines)) {
        const std::string key = line.substr(0, line.find('='));
        if (std::find(window.begin(), window.end(), key) == window.end())
            rest.Add(UnicodeString::FromUtf8(line));
    }
    return rest;
}

// The user takes a reporter into use from the tree.
void Use(TForm_FennicBand* form, OutputGenericT* output) {
    for (const OutputInfo& info : form->AvailableOutputs)
        if (info.Output == output) {
            form->TreeView_Outputs->SetSelected(info.Node);
            form->MenuItem_UseClick(form->MenuItem_Use);
        }
}

// The window's own keys in writing order (channel keys lie between
// "NumChannels" and "Mode", the export frame's between "TabAutoOpen" and
// "Outputs").
const std::vector<std::string> kWindowKeys = {"Tab",
                                              "NumChannels",
                                              "Mode",
                                              "YGrid",
                                              "YAutoScale",
                                              "YZoomMode",
                                              "YLog",
                                              "fGridDecadic",
                                              "fDiff",
                                              "fMin",
                                              "fMax",
                                              "fAutoScale",
                                              "fBw",
                                              "BandlistSortedColumn",
                                              "BandlistSortDirAscending",
                                              "PeakFinderOn",
                                              "PeakIndexOn",
                                              "Peak_fcOn",
                                              "Peak_fnOn",
                                              "Peak_AmpOn",
                                              "PeakValley",
                                              "PeakSeaLevel",
                                              "PeakSortedColumn",
                                              "PeakSortDirAscending",
                                              "CursorOn 0",
                                              "Cursor_f 0",
                                              "CursorOn 1",
                                              "Cursor_f 1",
                                              "TabAutoOpen",
                                              "DataDestination",
                                              "Filename",
                                              "DataFormat",
                                              "StorageMethod",
                                              "Outputs"};

// The window's own keys alone (without the export frame's).
std::vector<std::string> OwnKeys() {
    std::vector<std::string> own;
    for (const std::string& key : kWindowKeys)
        if (key != "DataDestination" && key != "Filename" && key != "DataFormat" &&
            key != "StorageMethod")
            own.push_back(key);
    own.insert(own.end(), {"Output_0", "OutputID_0", "Output_1", "OutputID_1"});
    return own;
}

TEST(FennicBandSettings, WindowKeysInOrderWithTheDefaultsOfANewWindow) {
    FennicBandRig rig;
    const TStringList lines = rig.Written();
    const std::vector<std::string> keys = Keys(lines);
    const auto position = [&keys](const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) - keys.begin();
    };
    EXPECT_LT(position("EnumIndex"), position("Tab"));
    std::ptrdiff_t last = -1;
    for (const std::string& key : kWindowKeys) {
        SCOPED_TRACE(key);
        ASSERT_LT(position(key), static_cast<std::ptrdiff_t>(keys.size()));
        EXPECT_GT(position(key), last);
        last = position(key);
    }

    const auto values = SettingsKeys(lines);
    const struct {
        const char* key;
        const char* value;
    } defaults[] = {{"Tab", "0"},          {"NumChannels", "1"},     {"Mode", "2"},
                    {"YGrid", "0"},        {"YZoomMode", "2"},       {"YLog", "1"},
                    {"fGridDecadic", "0"}, {"fDiff", "2"},           {"fBw", "3"},
                    {"PeakFinderOn", "0"}, {"PeakIndexOn", "0"},     {"Peak_fcOn", "0"},
                    {"Peak_fnOn", "1"},    {"Peak_AmpOn", "1"},      {"PeakValley", "4"},
                    {"PeakSeaLevel", "2"}, {"CursorOn 0", "0"},      {"CursorOn 1", "0"},
                    {"TabAutoOpen", "1"},  {"DataDestination", "0"}, {"StorageMethod", "0"},
                    {"Outputs", "0"}};
    for (const auto& d : defaults)
        EXPECT_EQ(values.at(d.key), d.value) << d.key;
}

// A window of two channels in the free mode with every window setting away
// from its default, reporters in use and a file destination.
class SettingsRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<OutputGenericT*> outputs{&display, &mail};
        ASSERT_EQ(original.form->VirtF(107, &outputs), 0);
        TForm_FennicBand* form = original.form;
        original.AddChannel();
        ASSERT_EQ(form->NumChannels, 2);
        original.ChooseMode(ModeFree);
        original.ChooseBandWidth(6);
        form->CheckBox_YGridFine->SetChecked(true);
        form->CheckBox_fGridDecadic->SetChecked(true);
        form->ComboBox_fDiff->SetItemIndex(0);
        form->ComboBox_fDiffChange(form->ComboBox_fDiff);
        form->SpeedButton_SplitZoomOneScaleClick(form->SpeedButton_SplitZoomOneScale);
        form->CheckBox_YLockAutoscale->SetChecked(true);
        form->CheckBox_PeakFinderOn->SetChecked(true);
        form->CheckBox_DrawPeakIndex->SetChecked(true);
        form->CheckBox_DrawPeak_f->SetChecked(true);
        form->CheckBox_DrawPeak_fnom->SetChecked(false);
        form->CheckBox_DrawPeak_Amplitude->SetChecked(false);
        form->TrackBar_Valley->SetPosition(7);
        form->TrackBar_SeaLevel->SetPosition(5);
        form->PxDataGrid_PeakList->SetSortColumn(2);
        form->PxDataGrid_PeakList->SetSortDirAscending(false);
        form->PxDataGrid_AllBands->SetSortColumn(1);
        form->PxDataGrid_AllBands->SetSortDirAscending(false);
        form->CheckBox_ShowCursorTab->SetChecked(false);
        form->PageControl_Settings->SetActivePage(form->TabSheet_Display);
        TFrame_ExportFyxB* frame = form->ExportFrame;
        frame->RadioButton_ToFile->SetChecked(true);
        frame->RadioButton_DestinationClick(nullptr);
        frame->RadioButton_Text->SetChecked(true);
        frame->VrStrEdit_File->SetText("/tmp/Baender.txt");
        frame->ComboBox_StorageMethod->SetItemIndex(3);
        frame->ComboBox_StorageMethodChange(nullptr);
        Use(form, &display);
        Use(form, &mail);
        ASSERT_EQ(form->UsedOutputs.size(), 2u);
        // The view and the cursors last: the controls above rebuild the axis.
        form->FrequencyNavigator->auto_scale(20.0, 2000.0);
        // Entering the mode list keeps that view as the mode's.
        form->cxComboBox_ModeEnter(form->cxComboBox_Mode);
        form->ChartTool_Cursor1->SetXValue(100.0);
        form->ChartTool_Cursor2->SetXValue(1000.0);
        form->SnapCursor(0);
        form->SnapCursor(1);
    }
    // A new window that knows reporters of the same names.
    void ReadInto(FennicBandRig& copy, const TStringList& lines) {
        std::vector<OutputGenericT*> outputs{&otherDisplay, &otherMail};
        ASSERT_EQ(copy.form->VirtF(107, &outputs), 0);
        TStringList text = lines;
        copy.Apply(text, 1);
    }

    // The reporters outlive the windows.
    ReporterLog display{2, "Anzeige"};
    ReporterLog mail{1, "Mail"};
    ReporterLog otherDisplay{2, "Anzeige"};
    ReporterLog otherMail{1, "Mail"};
    FennicBandRig original;
};

TEST_F(SettingsRoundTrip, NewWindowWritesTheSameSettings) {
    const TStringList lines = original.Written();
    FennicBandRig copy;
    ReadInto(copy, lines);
    TForm_FennicBand* form = copy.form;
    EXPECT_EQ(form->NumChannels, 2);
    EXPECT_EQ(form->Mode, ModeFree);
    EXPECT_EQ(form->ComboBox_BW->GetValue(), 6);
    EXPECT_EQ(form->YZoomMode, 3);
    EXPECT_EQ(form->UsedOutputs.size(), 2u);
    EXPECT_TRUE(otherMail.IsInUse());
    EXPECT_EQ(form->ExportFrame->GetStorageMethod(), 3);
    EXPECT_EQ(form->PageControl_Settings->ActivePage(), form->TabSheet_Display);
    EXPECT_FALSE(form->ModeChanging);
    // Everything else shows in the lines the new window writes.
    EXPECT_EQ(Differences(copy.Written(), lines), "");
}

// The strips are arranged once, when the settings stand: the buttons and
// titles of both channels are where arranging them again puts them.
TEST_F(SettingsRoundTrip, ReadWindowArrangesEachStripForTheFinalSettings) {
    FennicBandRig copy;
    ReadInto(copy, original.Written());
    TForm_FennicBand* form = copy.form;
    ASSERT_EQ(form->NumChannels, 2);
    EXPECT_FALSE(form->DeferStripArrangement);
    const auto places = [form] {
        std::vector<std::string> out;
        for (int i = 0; i < form->NumChannels; ++i) {
            const FennicBandChannelT* channel = form->GetChannel(i);
            for (const TControl* control :
                 {static_cast<const TControl*>(channel->YZoomIn),
                  static_cast<const TControl*>(channel->YZoomOut),
                  static_cast<const TControl*>(channel->AxisTitle)}) {
                const TRect r = control->BoundsRect();
                out.push_back(std::to_string(i) + ": " + std::to_string(r.Left) + "," +
                              std::to_string(r.Top) + " " + std::to_string(r.Width()) + "x" +
                              std::to_string(r.Height()));
            }
        }
        return out;
    };
    const std::vector<std::string> read = places();
    for (int i = 0; i < form->NumChannels; ++i) {
        EXPECT_FALSE(form->GetChannel(i)->StripArrangementPending);
        form->GetChannel(i)->ArrangeStripElements();
    }
    EXPECT_EQ(read, places());
    // The second channel's buttons stand in the lower strip.
    const TRect plot = form->Chart1->ChartRect();
    EXPECT_GE(form->GetChannel(1)->YZoomIn->Top() - form->Chart1->Top(),
              plot.Top + plot.Height() / 2);
}

TEST_F(SettingsRoundTrip, MissingKeysKeepTheSettings) {
    const TStringList before = original.Written();
    TStringList rest = WithoutWindowKeys(before, OwnKeys());
    original.Apply(rest, 1);
    EXPECT_EQ(Differences(original.Written(), before), "");
    EXPECT_EQ(original.form->NumChannels, 2);
    EXPECT_EQ(original.form->UsedOutputs.size(), 2u);
}

TEST(FennicBandSettings, KeysAreReadWhateverTheirCase) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.Apply({"BandListSortDirAscending=0", "peakvalley=1", "FDIFF=0"}, 1);
    EXPECT_FALSE(form->PxDataGrid_AllBands->GetSortDirAscending());
    EXPECT_EQ(form->TrackBar_Valley->Position(), 1);
    EXPECT_DOUBLE_EQ(form->ValleyLevel, 85.0);
    // Item 0 of the move steps is 10 %.
    EXPECT_EQ(form->ComboBox_fDiff->ItemIndex(), 0);
    EXPECT_DOUBLE_EQ(form->ChartTool_Arrows_f->ScrollPercent, 10.0);
}

TEST(FennicBandSettings, OutOfRangeValuesLeaveTheWindowAsItIs) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    const TStringList before = rig.Written();
    TStringList lines = WithoutWindowKeys(before, OwnKeys());
    for (const char* bad : {"NumChannels=-3", "Mode=17", "Tab=99", "fDiff=9", "YZoomMode=7",
                            "fBw=5", "fMin=nan", "fMax=-4", "Outputs=3", "Output_0=Nowhere 1",
                            "OutputID_0=x", "PeakValley=", "Cursor_f 0=-1"})
        lines.Add(bad);
    rig.Apply(lines, 1);
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_EQ(Differences(rig.Written(), before), "");
}

TEST(FennicBandSettings, MoreThanFourChannelsGiveFour) {
    FennicBandRig rig;
    rig.Apply({"NumChannels=9"}, 1);
    EXPECT_EQ(rig.form->NumChannels, 4);
    EXPECT_FALSE(rig.form->Button_AddChannel->Enabled());
}

TEST(FennicBandSettings, InputLinesSetTheFreeRangeAndTheModeList) {
    struct CaseT {
        double sampleRate;
        // The rig's inputs pass 0.45 of their sample rate.
        double lowPass;
        double high;
        int modeItems;
    };
    const CaseT cases[] = {{32000.0, 14400.0, 14400.0, 4},
                           {48000.0, 21600.0, 21600.0, 5},
                           // The bands end at 40 kHz whatever the input passes.
                           {96000.0, 43200.0, 40000.0, 5}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        RigOptions options;
        options.sampleRate = c.sampleRate;
        FennicBandRig rig(options);
        TForm_FennicBand* form = rig.form;
        EXPECT_DOUBLE_EQ(form->InputSampleRate, c.sampleRate);
        EXPECT_NEAR(form->InputLowPass, c.lowPass, 0.01);
        EXPECT_DOUBLE_EQ(form->BandRange[ModeFree][0], 1.0);
        EXPECT_NEAR(form->BandRange[ModeFree][1], c.high, 0.01);
        EXPECT_EQ(form->cxComboBox_Mode->Items()->Count(), c.modeItems);
        // The free mode has its bands up to that end.
        rig.ChooseMode(ModeFree);
        ASSERT_FALSE(form->MidFrequencies.empty());
        EXPECT_LT(form->MidFrequencies.back(), c.high);
        // A stored acoustic mode the list lacks falls back to the first item.
        rig.Apply({"Mode=4"}, 1);
        EXPECT_EQ(form->Mode, c.modeItems == 5 ? ModeAcoustic : ModeFree);
    }
}

TEST(FennicBandSettings, UnknownInputLeavesRangeAndModes) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    const double high = form->BandRange[ModeFree][1];
    const int items = form->cxComboBox_Mode->Items()->Count();
    rig.Apply({"Input 0=no such input"}, 0);
    EXPECT_DOUBLE_EQ(form->BandRange[ModeFree][1], high);
    EXPECT_EQ(form->cxComboBox_Mode->Items()->Count(), items);
}

TEST(FennicBandSettings, SwitchedOnStartsOnlyWhenTheSensorsFit) {
    struct CaseT {
        bool microphones;
        bool running;
    };
    // The VC mode of a new window needs vibration sensors.
    for (const CaseT c : {CaseT{false, true}, CaseT{true, false}}) {
        SCOPED_TRACE(c.microphones);
        RigOptions options;
        options.microphones = c.microphones;
        FennicBandRig rig(options);
        rig.Apply({"SwitchedOn=0"}, 2);
        EXPECT_FALSE(rig.form->SwitchedOn);
        rig.Apply({"SwitchedOn=1"}, 2);
        EXPECT_EQ(rig.form->SwitchedOn, c.running);
    }
}

TEST(FennicBandSettings, RemoteConfigurationReadsOnlyTheFileName) {
    FennicBandRig rig;
    TForm_FennicBand* form = rig.form;
    rig.Apply({"Filename=/tmp/Fern.bmp", "DataDestination=1", "StorageMethod=1", "Mode=0"}, 3);
    EXPECT_EQ(form->ExportFrame->VrStrEdit_File->Text(), "/tmp/Fern.bmp");
    EXPECT_FALSE(form->ExportFrame->IsDestinationFile());
    EXPECT_EQ(form->ExportFrame->GetStorageMethod(), 0);
    EXPECT_EQ(form->Mode, ModeVC);
}

} // namespace
