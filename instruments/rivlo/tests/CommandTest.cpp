// The recorder as the manager drives it: start with its settling period, the
// cycle step that advances the recording time, stop, view expansion and the
// column block written into the remote data area.
#include "RivloRigSupport.h"

#include "ChartCursor.h"
#include "RivloSignalFrame.h"

#include <cstring>

namespace {

using rivlo_rig::RigOptions;
using rivlo_rig::RivloRig;

// Two inputs and a data area of the given size; without an area the export is refused.
RigOptions WithArea(std::size_t bytes) {
    RigOptions options;
    options.inputs = 2;
    options.exportArea = bytes;
    return options;
}

// Four 32-bit words make up the 16 bytes of the header, the same 16 that Cell skips.
struct BlockT {
    std::int32_t words[4];
};

BlockT Header(const std::vector<char>& area) {
    BlockT block{};
    // Copied bytewise because a char buffer carries no alignment promise for integers. The area
    // must hold at least these 16 bytes.
    std::memcpy(block.words, area.data(), sizeof block.words);
    return block;
}

// Values lie column after column behind the header, 8 bytes each. With 10 rows, row 3 of column 1
// is at 16 + 8 * (10 * 1 + 3) = 120. A wrong row count therefore shifts every column but the
// first.
double Cell(const std::vector<char>& area, int rows, int column, int row) {
    double v = 0.0;
    std::memcpy(&v, area.data() + 16 + 8 * (static_cast<std::size_t>(rows) * column + row),
                sizeof v);
    return v;
}

// Command 406 receives the kind by address; kind 0 writes the remote block.
int Export(RivloRig& rig, int kind) {
    return rig.form->VirtF(406, &kind);
}

TEST(RecorderCommands, RemoteBlockWithoutAreaIsRefused) {
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    EXPECT_EQ(Export(rig, 0), -105);
    // Other kinds without a storage to run do nothing.
    EXPECT_EQ(Export(rig, 7), 0);
}

TEST(RecorderCommands, RemoteBlockColumnsAndRows) {
    const std::size_t bytes = 1 << 20;
    const struct {
        int channels;
        double tMin;
        double tMax;
    } cases[] = {{1, 0.0, 0.0}, {2, 0.0, 0.0}, {2, 0.1, 0.1}, {4, 0.0, 10.0 / 86400.0}};
    // Ranges are in days. Two are empty, once at zero and once away from it, and the last covers
    // ten seconds.
    for (const auto& c : cases) {
        RivloRig rig(WithArea(bytes), {"NumChannels=" + std::to_string(c.channels)});
        rig.form->TimeAxis->SetMinMax(c.tMin, c.tMax);
        // Sentinel bytes show how far the block reaches.
        std::memset(rig.area.data(), 0x5A, rig.area.size());
        ASSERT_EQ(Export(rig, 0), 0);
        const BlockT block = Header(rig.area);
        EXPECT_EQ(block.words[0], 5);
        EXPECT_EQ(block.words[1], 2);
        EXPECT_EQ(block.words[2], c.channels + 1);
        const int rows = block.words[3];
        const double cycle = rig.form->FramePeriodDays;
        // The small deduction stops rounding noise from adding a row when the range is an exact
        // multiple of the cycle: 80.0000000001 gives 80, not 81.
        const int wanted = static_cast<int>(std::ceil((c.tMax - c.tMin) / cycle - 1e-9));
        EXPECT_GE(rows, 0);
        // Nothing has been recorded here, so the row count has only an upper bound.
        EXPECT_LE(rows, wanted);
        if (c.tMax <= c.tMin) {
            EXPECT_EQ(rows, 0);
        }
        for (int i = 0; i < rows; ++i)
            EXPECT_NEAR(Cell(rig.area, rows, 0, i), (i * cycle + c.tMin) * 86400.0, 1e-6);
        // Header, time column and one column per channel. With no rows this is 16, and the marker
        // bytes must begin right behind the header.
        const std::size_t end = 16 + 8 * static_cast<std::size_t>(c.channels + 1) * rows;
        for (std::size_t b = end; b < end + 64; ++b)
            ASSERT_EQ(static_cast<unsigned char>(rig.area[b]), 0x5A) << b;
    }
}

TEST(RecorderCommands, SettlingThenRecordingTime) {
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    rig.SetSine(0, 1.0, 50.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(rig.form->SwitchedOn);
    const double settling = rig.Channel(1)->SettlingTime;
    ASSERT_GT(settling, 0.0);
    EXPECT_FALSE(rig.form->Settled);
    // Recording time counts up from minus the settling time, so that zero falls where the
    // recording begins.
    EXPECT_NEAR(rig.form->AxisTimeNow, -settling / 86400.0, 1e-15);
    EXPECT_DOUBLE_EQ(rig.form->FramePeriodDays, 1.0 / (8.0 * 86400.0));

    int cycles = 0;
    // The cap ends the loop if settling never finishes; the assertion after it then reports the
    // failure.
    while (!rig.form->Settled && cycles < 1000) {
        rig.Cycle();
        ++cycles;
    }
    ASSERT_TRUE(rig.form->Settled);
    // There are eight cycles per second and a begun cycle counts in full: 1.3 seconds would be
    // 10.4 and thus 11 cycles.
    EXPECT_EQ(cycles, static_cast<int>(std::ceil(settling * 8.0 - 1e-9)));
    // The cycle that ends settling already records one step.
    EXPECT_NEAR(rig.form->AxisTimeNow, rig.form->FramePeriodDays, 1e-15);
    rig.Cycles(5);
    EXPECT_NEAR(rig.form->AxisTimeNow, 6 * rig.form->FramePeriodDays, 1e-12);

    // A restart begins settling anew.
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_FALSE(rig.form->Settled);
    EXPECT_NEAR(rig.form->AxisTimeNow, -settling / 86400.0, 1e-15);

    EXPECT_EQ(rig.SwitchOff(), 0);
    EXPECT_FALSE(rig.form->SwitchedOn);
    // Switching off a recorder that is already off is accepted and returns 0 as well.
    EXPECT_EQ(rig.SwitchOff(), 0);
    // Stopped: the cycle step does nothing.
    const double stopped = rig.form->AxisTimeNow;
    rig.Cycles(3);
    EXPECT_EQ(rig.form->AxisTimeNow, stopped);
}

TEST(RecorderCommands, ExpandAndCompress) {
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    TForm_Rivlo* form = rig.form;
    // The window starts folded.
    ASSERT_FALSE(form->Expanded);
    EXPECT_FALSE(form->PageControl_Settings->Visible());
    // Taken while folded, as the reference for both directions: 402 must add exactly the height of
    // the settings pages and 403 must take it away again.
    const int height = form->ClientHeight();
    const int minimum = form->Constraints.MinHeight;
    const int grow = form->PageControl_Settings->Height();

    EXPECT_EQ(form->VirtF(402, nullptr), 0);
    EXPECT_TRUE(form->Expanded);
    EXPECT_TRUE(form->PageControl_Settings->Visible());
    EXPECT_EQ(form->ClientHeight(), height + grow);
    EXPECT_EQ(form->Constraints.MinHeight, minimum + grow);
    // A second expansion changes nothing.
    form->VirtF(402, nullptr);
    EXPECT_EQ(form->ClientHeight(), height + grow);

    EXPECT_EQ(form->VirtF(403, nullptr), 0);
    EXPECT_FALSE(form->Expanded);
    EXPECT_EQ(form->ClientHeight(), height);
    EXPECT_EQ(form->Constraints.MinHeight, minimum);
    // Folding twice must not subtract the height a second time.
    form->VirtF(403, nullptr);
    EXPECT_EQ(form->ClientHeight(), height);
}

TEST(RecorderCommands, ConstructionState) {
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    TForm_Rivlo* form = rig.form;
    for (int n = 1; n <= 4; ++n)
        EXPECT_NE(rig.Channel(n), nullptr);
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_EQ(form->Panel_NumChannels->Caption().ToUtf8().substr(0, 2), "1 ");
    EXPECT_FALSE(form->BitBtn_Copy->Enabled());
    EXPECT_TRUE(form->SpeedButton_AutoScroll->Down());
    EXPECT_EQ(form->ComboBox_YDiff->ItemIndex(), 0);
    EXPECT_EQ(form->ComboBox_tDiff->ItemIndex(), 1);
    ASSERT_TRUE(form->Cursors[0] && form->Cursors[1]);
    EXPECT_FALSE(form->Cursors[0]->IsOn());
    EXPECT_FALSE(form->Cursors[1]->IsOn());
    EXPECT_FALSE(form->GroupBox_CursorDiff->Visible());
    // Each reporter kind is accepted once.
    EXPECT_EQ(form->SupportedOutputKinds, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_NE(form->OutputPage, nullptr);
    EXPECT_NE(form->Frame_Output, nullptr);
    EXPECT_NE(form->ExportFrame, nullptr);
}

} // namespace

namespace {

TEST(RecorderCommands, ReportVariableSlots) {
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    // For example word 10 of channel 4 is in slot 4 * 10 + 4 - 1 = 43, and the closing names start
    // at 44.
    const auto& names = rig.form->ReportVariableNames;
    // Word w of channel n sits in slot 4 w + n - 1; the closing six follow.
    const struct {
        int slot;
        const char* name;
    } cases[] = {{0, "Sensor Kanal 1"},
                 {3, "Sensor Kanal 4"},
                 {5, "Signalquelle Kanal 2"},
                 {10, "Tachoquelle Kanal 3"},
                 {40, "Kennwert Kanal Kanal 1"},
                 {43, "Kennwert Kanal Kanal 4"},
                 {44, "Datum"},
                 {45, "Zeit"},
                 {46, "Programmversion"},
                 {47, "Messgrafik"},
                 {48, "Messdatum"},
                 {49, "Messzeit"}};
    for (const auto& c : cases)
        EXPECT_EQ(names[static_cast<std::size_t>(c.slot)].ToUtf8(), c.name) << c.slot;
}

} // namespace

namespace {

TEST(RecorderCommands, RemoteBlockCarriesTheRecording) {
    RivloRig rig(WithArea(1 << 20));
    rig.SetSine(0, 2.0, 50.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    while (!rig.form->Settled)
        rig.Cycle();
    // The detector's one-second window is full after eight cycles.
    rig.Cycles(40);
    const double cycle = rig.form->FramePeriodDays;
    // The window from cycle 20 to 30 lies behind the filling of the detector and inside the 40
    // cycles recorded, so every row has a steady value.
    rig.form->TimeAxis->SetMinMax(20 * cycle, 30 * cycle);
    ASSERT_EQ(Export(rig, 0), 0);
    const BlockT block = Header(rig.area);
    EXPECT_EQ(block.words[2], 2);
    // The end of the range is exclusive: cycles 20 to 29 give ten rows, the first at 20 / 8 = 2.5
    // seconds.
    ASSERT_EQ(block.words[3], 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(Cell(rig.area, 10, 0, i), (i + 20) * cycle * 86400.0, 1e-6) << i;
        // The default characteristic value is the true RMS of the sine.
        EXPECT_NEAR(Cell(rig.area, 10, 1, i), 2.0 / std::sqrt(2.0), 0.05) << i;
    }
}

TEST(RecorderCommands, SpeedOnlyRecorderIsSettledAtStart) {
    RigOptions options;
    options.inputs = 1;
    RivloRig rig(options);
    TSignalFrame_Rvl* frame = rig.Channel(1)->SignalFrame;
    frame->PageControl_Signal->SetActivePage(frame->TabSheet_Speed);
    // The page has to be applied before switching on, since the mode in force decides whether
    // there is a settling period. In speed mode there is none, and time starts at exactly zero
    // instead of a negative value.
    rig.Channel(1)->ApplyMeasMode();
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_TRUE(rig.form->Settled);
    EXPECT_EQ(rig.form->AxisTimeNow, 0.0);
    rig.Cycle();
    EXPECT_NEAR(rig.form->AxisTimeNow, rig.form->FramePeriodDays, 1e-15);
}

} // namespace
