// The order analyzer window as the manager creates and drives it: its state
// after the creation sequence, the texts it keeps for the report, the view
// switch, the input notifications it handles itself, read-only settings, the
// brand and the remote export.
#include "FennicSpeedRigSupport.h"

#include "RecordingManager.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <list>
#include <string>
#include <vector>

namespace {

using fennicspeed_rig::FennicSpeedRig;
using fennicspeed_rig::RigOptions;

using fennicspeed_rig::Utf8;

// Reads only what the rig's creation sequence left behind: no command is sent and no button
// clicked first, so a changed default shows up here.
TEST(FennicSpeedWindow, CreationSequenceLeavesOneIdleChannelOnBothInputs) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    EXPECT_EQ(form->GetTypeNumber(), 420);
    EXPECT_EQ(form->Variant, 1);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_EQ(Utf8(form->Panel_NumChannels->Caption()), "1 Kanal");
    // One channel is the least the window works with, so there is none to remove; adding stays
    // possible while three of the four channels are unused.
    EXPECT_FALSE(form->Button_RemoveChannel->Enabled());
    EXPECT_TRUE(form->Button_AddChannel->Enabled());
    EXPECT_EQ(Utf8(form->VrPowerButton1->Caption()), "Start");
    EXPECT_FALSE(form->VrPowerButton1->Active());
    EXPECT_EQ(form->MaxMeasuringTime, 1000000000.0);
    // A new window starts compressed.
    EXPECT_FALSE(form->Expanded);
    EXPECT_FALSE(form->PageControl_Settings->Visible());
    EXPECT_EQ(Utf8(form->Button_Settings->Caption()), "Erweitert >>");
    EXPECT_EQ(form->LastSpeed, -1.0);
    EXPECT_EQ(form->SpeedTrend, 0);
    EXPECT_TRUE(form->CycleSpeeds.empty());
    EXPECT_EQ(form->History, nullptr);
    EXPECT_EQ(form->MinSpeedHz, 1.0);
    EXPECT_EQ(form->MaxSpeedHz, 50.0);
    EXPECT_EQ(form->SpeedFactor, 1.0);

    // The four channels exist, numbered, in the base's list; channel 1
    // measures on both of its inputs, the others on none.
    ASSERT_EQ(form->TForm_VAZInstrument::Channels.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        FennicSpeedChannel* channel = rig.Channel(i);
        ASSERT_NE(channel, nullptr);
        // The qualified name picks the base's list. Comparing pointers shows that the rig and the
        // base mean the same object at each position.
        EXPECT_EQ(form->TForm_VAZInstrument::Channels[static_cast<std::size_t>(i)], channel);
        EXPECT_EQ(channel->GetIndex(), i);
        EXPECT_EQ(channel->GetInput24()->IsActive(), i == 0);
        EXPECT_EQ(channel->GetInput1()->IsActive(), i == 0);
    }
    // Both ends are probed: 4 is one past the last channel and -1 lies before the first. Either
    // gives null.
    EXPECT_EQ(rig.Channel(4), nullptr);
    EXPECT_EQ(rig.Channel(-1), nullptr);

    // The window's two speed endpoints hang on channel 1 and are distinct.
    ASSERT_NE(form->VectorEndpoint, nullptr);
    ASSERT_NE(form->SpeedEndpoint, nullptr);
    EXPECT_NE(form->VectorEndpoint, form->SpeedEndpoint);
    const std::list<VAZEndpoint*>& owned = rig.Channel(0)->GetEndpoints();
    EXPECT_NE(std::find(owned.begin(), owned.end(), form->VectorEndpoint), owned.end());
    EXPECT_NE(std::find(owned.begin(), owned.end(), form->SpeedEndpoint), owned.end());

    // The speed source box lists the digital inputs.
    EXPECT_EQ(form->ComboBox_Trigger->Items()->Count(), rig.Options().inputs);
}

TEST(FennicSpeedWindow, ReportLabelsAndValueKindNames) {
    // Built straight from a manager, without the rig's creation sequence: the texts must be there
    // after the constructor alone. The manager is declared first so that it outlives the window.
    RecordingManager manager;
    TForm_FennicSpeed form(&manager);
    // Labels 0 to 23 come in blocks of four, one entry per channel, so the index is 4 * block +
    // channel - 1. Index 14 is block 3, channel 3: "Messgröße Kanal 3". From 24 on each label
    // stands for itself, and 31 is empty.
    const struct {
        int index;
        const char* text;
    } cases[] = {{0, "Sensor Kanal 1"},
                 {3, "Sensor Kanal 4"},
                 {4, "Signalquelle Kanal 1"},
                 {9, "Filter Kanal 2"},
                 {14, "Messgröße Kanal 3"},
                 {19, "Einheit Kanal 4"},
                 {20, "Kennwert Kanal 1"},
                 {23, "Kennwert Kanal 4"},
                 {24, "Messmethode"},
                 {25, "Kleinste Drehzahl"},
                 {26, "Größte Drehzahl"},
                 {27, "Datum"},
                 {28, "Zeit"},
                 {29, "Programmversion"},
                 {30, "Messgrafik"},
                 {31, ""},
                 {32, "Messdatum"},
                 {33, "Messzeit"}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(form.ReportLabels[static_cast<std::size_t>(c.index)]), c.text) << c.index;
    // The position counts as well: a name moved to another index fails even if all six are still
    // there.
    const char* kinds[6] = {"Mom", "Sp", "Sp+", "Sp-", "SpSp", "Eff"};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(Utf8(form.ValueKindNames[k]), kinds[k]);
}

TEST(FennicSpeedWindow, FileNameEditRefusesWildcardsAndSlash) {
    RecordingManager manager;
    TForm_FennicSpeed form(&manager);
    // Backslash and colon pass, so a full path can be typed. Refused characters are dropped singly
    // and their neighbours stay: "a*b?c/d" leaves "abcd", and a text made only of refused ones
    // leaves nothing.
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"C:\\Daten\\lauf.txt", "C:\\Daten\\lauf.txt"},
                 {"a*b?c/d", "abcd"},
                 {"Hochlauf 1 (Lüfter).png", "Hochlauf 1 (Lüfter).png"},
                 {"/?*", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Emptied for each case, so that the text kept from the case before does not mix with the
        // new one.
        form.VrStrEdit_File->SetText("");
        form.VrStrEdit_File->TypeText(UnicodeString::FromUtf8(c.typed));
        EXPECT_EQ(Utf8(form.VrStrEdit_File->Text()), c.kept);
    }
    // Both edges are tested from either side: 0x1f is refused and the space, 0x20, allowed; 0xfe
    // is allowed and 0xff refused. The ü of "Lüfter", 0xfc, lies inside.
    EXPECT_FALSE(TForm_FennicSpeed::FileNameCharAllowed(u'\x1f'));
    EXPECT_TRUE(TForm_FennicSpeed::FileNameCharAllowed(u' '));
    EXPECT_TRUE(TForm_FennicSpeed::FileNameCharAllowed(u'\u00fe'));
    EXPECT_FALSE(TForm_FennicSpeed::FileNameCharAllowed(u'\u00ff'));
}

// Expanding grows the window, its minimum and the control area by the
// settings pages; compressing undoes it; a second call of either changes
// nothing.
TEST(FennicSpeedWindow, ViewSwitchIsIdempotent) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    struct Heights {
        int client, minimum, controls;
        std::string caption;
        bool pages, line;
    };
    // Each call reads the window anew and returns copies, so a snapshot keeps its values through
    // later switches.
    auto now = [form] {
        return Heights{form->ClientHeight(), form->Constraints.MinHeight,
                       form->Panel_Controls->Height(), Utf8(form->Button_Settings->Caption()),
                       form->PageControl_Settings->Visible(), form->Shape_CopyrightLine->Visible()};
    };
    // A new window is compressed, so it is expanded first; this snapshot is the reference for both
    // loops below.
    form->VirtF(402, nullptr);
    const Heights expanded = now();
    EXPECT_TRUE(form->Expanded);
    EXPECT_EQ(expanded.caption, "<< Nur Anzeige");
    EXPECT_TRUE(expanded.pages);
    EXPECT_FALSE(expanded.line);
    const int pages = form->PageControl_Settings->Height();
    // With pages of no height the expanded and compressed sizes would be equal, and the height
    // checks below would prove nothing.
    ASSERT_GT(pages, 0);

    // The first pass compresses, the second repeats the command on a compressed window. Taking the
    // page height off twice would leave the client area at expanded - 2 * pages and fail the
    // second pass.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(form->VirtF(403, nullptr), 0);
        const Heights compressed = now();
        EXPECT_FALSE(form->Expanded);
        EXPECT_EQ(compressed.client, expanded.client - pages);
        EXPECT_EQ(compressed.minimum, expanded.minimum - pages);
        EXPECT_EQ(compressed.controls, expanded.controls - pages);
        EXPECT_EQ(compressed.caption, "Erweitert >>");
        EXPECT_FALSE(compressed.pages);
        EXPECT_TRUE(compressed.line);
        EXPECT_EQ(form->Shape_CopyrightLine->Top() + form->Shape_CopyrightLine->Height(),
                  form->Panel_Copyright->Top());
    }
    // The way back must reach the first snapshot exactly, so a round trip neither gains nor loses
    // a pixel, and the second pass must not add the pages again.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(form->VirtF(402, nullptr), 0);
        const Heights again = now();
        EXPECT_EQ(again.client, expanded.client);
        EXPECT_EQ(again.minimum, expanded.minimum);
        EXPECT_EQ(again.controls, expanded.controls);
        EXPECT_EQ(again.caption, expanded.caption);
    }
    // The settings button switches between the two.
    form->Button_Settings->OnClick(form->Button_Settings);
    // The loop above left the window expanded, so the first click compresses and the second
    // expands.
    EXPECT_FALSE(form->Expanded);
    form->Button_Settings->OnClick(form->Button_Settings);
    EXPECT_TRUE(form->Expanded);
}

// The speed range's upper limit follows the low-pass corner of channel 1's
// input; without an input nothing changes.
TEST(FennicSpeedWindow, FrequencyRangeFollowsChannelOnesInput) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    InstrumentInputT* input = rig.Channel(0)->GetInput24();
    input->ClearInput();
    const double maxLimit = form->VrNumEdit_RotFmax->MaxValue();
    // A marker value: if it still reads 1.0 after the command, the rate was not written while the
    // channel had no input.
    form->SignalSampleRate = 1.0;
    EXPECT_EQ(form->VirtF(312, nullptr), 0);
    EXPECT_EQ(form->SignalSampleRate, 1.0);
    EXPECT_EQ(form->VrNumEdit_RotFmax->MaxValue(), maxLimit);

    ASSERT_EQ(input->ChangeInput(1), 1);
    form->VirtF(312, nullptr);
    EXPECT_EQ(form->SignalSampleRate, rig.Rate());
    const double corner = static_cast<double>(rig.inputs[1]->GetfLP());
    // The corner must lie above 50, the upper speed a new window starts with, so that the new
    // limit does not fall below the speed already set.
    ASSERT_GT(corner, 50.0);
    // The box works in the shown unit: UnitFactor converts the corner into it, and UnitScale
    // converts the box's value back for MaxSpeedHz. With a UnitFactor of 60, a corner of 100 would
    // give a limit of 6000.
    EXPECT_NEAR(form->VrNumEdit_RotFmax->MaxValue(), corner * form->UnitFactor, 1e-3);
    EXPECT_NEAR(form->MaxSpeedHz, form->VrNumEdit_RotFmax->Value() * form->UnitScale, 1e-9);
}

// A new filter order restarts a running measurement only when a channel in
// use filters its signal (bands, prefiltered orders, acoustic values).
TEST(FennicSpeedWindow, FilterOrderRestartsOnlyFilteringChannels) {
    // A restart needs three things at once: a changed order, a mode that filters, and a channel in
    // use. The first row lacks the first, the second row the second and the last row the third.
    const struct {
        const char* what;
        int inUse;
        int secondMode;
        std::uint8_t order;
        int restarts;
    } cases[] = {{"same order", 2, FennicSpeedChannel::ModeSum, 4, 0},
                 {"orders only", 2, FennicSpeedChannel::ModeOrder, 6, 0},
                 {"band level in use", 2, FennicSpeedChannel::ModeSum, 6, 1},
                 {"prefiltered order in use", 2, FennicSpeedChannel::ModeOrderPrefilter, 2, 1},
                 {"band level out of use", 1, FennicSpeedChannel::ModeSum, 6, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FennicSpeedRig rig;
        rig.UseInputs();
        rig.SetConstantSpeed(0, 25.0);
        rig.Channel(1)->OpMode = c.secondMode;
        // Starts at 1 because a new window already uses one channel: two in use take one click,
        // one takes none. The mode can be set beforehand, as unused channels exist too.
        for (int i = 1; i < c.inUse; ++i)
            rig.form->Button_AddChannelClick(nullptr);
        ASSERT_EQ(rig.SwitchOn(), 0);
        const int before = rig.OnOffNotifications();
        // The command takes its value through a non-const pointer, so the table's constant is
        // copied first.
        std::uint8_t order = c.order;
        EXPECT_EQ(rig.form->VirtF(104, &order), 0);
        EXPECT_EQ(rig.form->FilterOrder, c.order);
        // A restart is one switch-off and one switch-on, hence two notifications. Counting from
        // after SwitchOn keeps the start's own notification out.
        EXPECT_EQ(rig.OnOffNotifications() - before, 2 * c.restarts);
        EXPECT_TRUE(rig.form->SwitchedOn);
    }
}

TEST(FennicSpeedWindow, ReadOnlySettingsDisableTheSettingControls) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    const std::vector<TControl*> controls = {
        form->ComboBox_Trigger,      form->TabSheet_Run,  form->TabSheet_Display,
        form->Chart1,                form->TabSheet_Cursor, form->TabSheet_DataTransfer,
        form->ReportTree1,           form->Button_PrinterSettings, form->Panel_NumChannels};
    // Locked and released twice, so that a control which comes back only the first time is found
    // in the second round.
    for (bool readOnly : {true, false, true, false}) {
        SCOPED_TRACE(readOnly);
        form->SetSettingsReadOnly(readOnly);
        for (TControl* control : controls)
            EXPECT_EQ(control->Enabled(), !readOnly) << Utf8(control->Name());
        for (int p = 0; p < form->PageControl_Signal->PageCount(); ++p)
            EXPECT_EQ(form->PageControl_Signal->Pages(p)->Enabled(), !readOnly);
    }
    // The start button is not a setting.
    form->SetSettingsReadOnly(true);
    EXPECT_TRUE(form->VrPowerButton1->Enabled());
}

TEST(FennicSpeedWindow, BrandShowsLogoNoticeAndLink) {
    RecordingManager manager;
    TForm_FennicSpeed form(&manager);
    // One window passes through all four brands, so a text or colour left over from the brand
    // before fails the next pass.
    for (int brand : {0, 1, 2, 3}) {
        SCOPED_TRACE(brand);
        const auto b = static_cast<unsigned>(brand);
        EXPECT_EQ(form.ApplyCompany(brand), 0);
        EXPECT_EQ(form.Label_Copyright->Caption(), form.GetCompanyCopyright(b, 2003));
        EXPECT_EQ(form.VrWebLabel1->Caption(), form.GetCompanyWebAddress(b));
        EXPECT_EQ(form.VrWebLabel1->URL, form.GetCompanyURL(b));
        const TColor colour = form.GetCompanyColor(b);
        EXPECT_EQ(form.Label_Copyright->Font().Color, colour);
        EXPECT_EQ(form.VrWebLabel1->Font().Color, colour);
        EXPECT_EQ(form.VrWebLabel1->HotFont.Color, colour);
    }
}

// ---- remote export (command 406) ----

struct RemoteTable {
    // Head of the export area, 16 bytes: words[2] holds the number of columns and words[3] the
    // number of rows. The values follow directly as floats.
    std::int32_t words[4];
};

// Copied rather than cast, since a char buffer promises neither the alignment nor the type of the
// words. The area must hold at least 16 bytes.
RemoteTable ReadHead(const std::vector<char>& area) {
    RemoteTable t{};
    std::memcpy(t.words, area.data(), sizeof t.words);
    return t;
}

// The phase-size box with its "amplitude only" entry first.
void ShowPhase(TForm_FennicSpeed* form, bool shown) {
    // Entry 1 must exist before it can be selected; a box that already has two entries keeps them.
    // Index 0 means no phase columns, index 1 adds them.
    if (form->ComboBox_PhaseSize->Items()->Count() < 2) {
        form->ComboBox_PhaseSize->Items()->Clear();
        form->ComboBox_PhaseSize->Items()->Add("nur Amplitude anzeigen");
        form->ComboBox_PhaseSize->Items()->Add("vorwiegend Amplitude anzeigen");
    }
    form->ComboBox_PhaseSize->SetItemIndex(shown ? 1 : 0);
}

TEST(FennicSpeedRemoteExport, ColumnsFollowChannelsAndPhaseShare) {
    RigOptions options;
    options.exportArea = 1 << 16;
    // Speed and count are shared by all channels, then each channel adds an amplitude column and,
    // if shown, a phase column. Four channels give 2 + 4 = 6 columns, or 2 + 4 + 4 = 10 with
    // phase.
    const struct {
        int channels;
        bool phase;
        int columns;
    } cases[] = {{1, false, 3}, {1, true, 4}, {2, false, 4}, {4, false, 6}, {4, true, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + (c.phase ? " with phase" : ""));
        FennicSpeedRig rig(options);
        for (int i = 1; i < c.channels; ++i)
            rig.AddChannel();
        ASSERT_EQ(rig.form->NumChannels, c.channels);
        ShowPhase(rig.form, c.phase);
        // A non-zero filling, so that the row count of 0 must have been written by the export and
        // cannot be left over from the buffer.
        std::fill(rig.area.begin(), rig.area.end(), '\x55');
        int destination = 0;
        EXPECT_EQ(rig.form->VirtF(406, &destination), 0);
        const RemoteTable head = ReadHead(rig.area);
        EXPECT_EQ(head.words[0], 4);
        EXPECT_EQ(head.words[1], 2);
        EXPECT_EQ(head.words[2], c.columns);
        // Nothing measured: no rows.
        EXPECT_EQ(head.words[3], 0);
    }
}

// A run-up of a first order of constant amplitude: the table holds channel
// 1's occupied speed steps in the shown unit, their counts, and amplitude
// and phase columns of one length, placed one after another.
TEST(FennicSpeedRemoteExport, TableOfAMeasuredRunUp) {
    RigOptions options;
    options.exportArea = 1 << 20;
    FennicSpeedRig rig(options);
    rig.UseInputs();
    // The speed climbs from 10 to 10 + 2 * 8 = 26 Hz, inside the 1 to 50 Hz range of a new window.
    constexpr double f0 = 10.0, slope = 2.0, seconds = 8.0;
    rig.SetRamp(0, f0, slope);
    rig.SetSignal(0, [](std::int64_t i, double rate) {
        const double t = static_cast<double>(i) / rate;
        // The phase is the integral of the speed f0 + slope * t, hence the factor 0.5. Without it
        // the signal's frequency would rise twice as fast as the speed and would no longer be the
        // first order.
        return 2.0 * std::cos(2.0 * std::numbers::pi * (f0 * t + 0.5 * slope * t * t));
    });
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(seconds);
    rig.SwitchOff();
    TForm_FennicSpeed* form = rig.form;
    form->FreqAxis->SetMinMax(0.0, 50.0 * form->UnitFactor);
    ShowPhase(form, true);
    int destination = 0;
    ASSERT_EQ(form->VirtF(406, &destination), 0);

    const RemoteTable head = ReadHead(rig.area);
    EXPECT_EQ(head.words[2], 4);
    const int rows = head.words[3];
    // Roughly one step per resolution over the run-up.
    ASSERT_GT(rows, static_cast<int>(0.5 * slope * seconds / form->SpeedResolution));
    // With a resolution of 0.5 Hz, more than 16 and at most 102 rows are accepted. Both bounds are
    // ASSERTs because the row count sizes the copy and the column pointers below.
    ASSERT_LE(rows, static_cast<int>(50.0 / form->SpeedResolution) + 2);
    std::vector<float> table(4 * static_cast<std::size_t>(rows));
    // Skips the 16-byte head. The table is stored column by column: with 40 rows, counts start at
    // float 40, amplitudes at 80 and phases at 120.
    std::memcpy(table.data(), rig.area.data() + 16, table.size() * sizeof(float));
    const float* speed = table.data();
    const float* count = speed + rows;
    const float* amplitude = count + rows;
    const float* phase = amplitude + rows;
    const double step = form->SpeedResolution * form->UnitFactor;
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_NEAR(speed[r] / step, std::round(speed[r] / step), 1e-3);
        // Only occupied steps get a row, so gaps are allowed: speeds must rise strictly but need
        // not be one step apart.
        if (r > 0) {
            EXPECT_GT(speed[r], speed[r - 1]);
        }
        // One resolution of tolerance at either end, as a step's speed may lie slightly outside
        // the speeds actually run.
        EXPECT_GE(speed[r], (f0 - form->SpeedResolution) * form->UnitFactor);
        EXPECT_LE(speed[r], (f0 + slope * seconds + form->SpeedResolution) * form->UnitFactor);
        EXPECT_GE(count[r], 1.0f);
        EXPECT_TRUE(std::isfinite(amplitude[r]));
        EXPECT_TRUE(std::isfinite(phase[r]));
    }
    // One amplitude throughout the run-up.
    const auto [lo, hi] = std::minmax_element(amplitude + rows / 4, amplitude + rows);
    // The first quarter of the rows is left out of the search. The ratio below does not depend on
    // whether the amplitude is shown as peak, peak-to-peak or effective value, but it needs a
    // positive divisor.
    EXPECT_GT(*lo, 0.0f);
    EXPECT_LT(*hi / *lo, 1.1f);
}

TEST(FennicSpeedRemoteExport, WithoutAreaNothingIsWritten) {
    FennicSpeedRig rig;
    // The default options provide no export area, so destination 0 has nowhere to write and must
    // report -105.
    ASSERT_EQ(rig.form->RemoteControlMemory, nullptr);
    EXPECT_EQ(rig.form->ExportData(0), -105);
    // Unknown destinations do nothing and succeed.
    EXPECT_EQ(rig.form->ExportData(3), 0);
    EXPECT_EQ(rig.form->ExportData(-1), 0);
}

// Destinations 1 and 2 force the clipboard or the file for one copy and
// then restore the user's choice.
TEST(FennicSpeedRemoteExport, ForcedDestinationIsRestored) {
    FennicSpeedRig rig;
    TForm_FennicSpeed* form = rig.form;
    TempDirT dir("fennicspeed_remote");
    form->VrStrEdit_File->SetText(dir.ufile("Daten.bmp"));
    // Counts the directory's entries at the moment of the call; a directory iterator is used up by
    // one pass, so each call opens a new one.
    const auto files = [&dir] {
        return std::distance(std::filesystem::directory_iterator(dir.path()),
                             std::filesystem::directory_iterator());
    };
    // Each destination meets both user choices, including those where the forced one is already
    // selected.
    const struct {
        bool fileChosen;
        int destination;
    } cases[] = {{true, 1}, {false, 1}, {true, 2}, {false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.destination) + (c.fileChosen ? " file" : " clipboard"));
        (c.fileChosen ? form->RadioButton_ToFile : form->RadioButton_ToClipboard)->SetChecked(true);
        // Counted per case because files from earlier cases stay. Both file cases use the same
        // name and each must add one, so the second copy may not overwrite the first.
        const auto before = files();
        EXPECT_EQ(form->ExportData(c.destination), 0);
        // Only the forced file destination writes a picture.
        EXPECT_EQ(files() - before, c.destination == 2 ? 1 : 0);
        EXPECT_EQ(form->RadioButton_ToFile->Checked(), c.fileChosen);
        EXPECT_EQ(form->RadioButton_ToClipboard->Checked(), !c.fileChosen);
    }
}

} // namespace
