// The oscilloscope's answers to the manager's numeric commands: the analyzer
// question 209, the type and what each variant offers, the remote data
// record of command 406, notifications, the view commands and the names of
// the report variables.
#include "OskelRigSupport.h"

#include "OskelSignalFrame.h"
#include "QuietInstrument.h"
#include "RemoteInstrument.h"
#include "OskelTrigger.h"
#include "VAZTrig.h"

#include <cstring>

namespace {

using oskel_rig::OfType;
using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

// Reads the little-endian words and values of the remote data area.
struct AreaReader {
    // Held by reference, so a read shows what the area holds at that moment, and the reader must
    // not outlive the rig whose area it was given.
    const std::vector<char>& area;
    // The header is four words at bytes 0, 4, 8 and 12, so Word(3) reads bytes 12 to 15. The bytes
    // are copied out because a char buffer promises no alignment for an integer. The index is not
    // checked against the size of the area. The copy keeps the host's byte order, so little-endian
    // data reads correctly on a little-endian machine.
    std::int32_t Word(std::size_t i) const {
        std::int32_t v = 0;
        std::memcpy(&v, area.data() + 4 * i, sizeof v);
        return v;
    }
    // Values begin at byte 16, behind the header words. The index counts through the whole record,
    // row after row: with four values per row, Float(4) is the first value of the second row, at
    // byte 32.
    float Float(std::size_t i) const {
        float v = 0;
        std::memcpy(&v, area.data() + 16 + 4 * i, sizeof v);
        return v;
    }
    // Same start as Float but with steps of eight bytes, so Double(11) covers bytes 104 to 111.
    // Use it only on a record whose values are doubles.
    double Double(std::size_t i) const {
        double v = 0;
        std::memcpy(&v, area.data() + 16 + 8 * i, sizeof v);
        return v;
    }
};

// Gives channel c a display buffer of the values, starting at t0 ms.
void SetDisplay(OskelChannel& channel, std::vector<float> values, double t0) {
    // The count has to be taken before the move on the next line, because the moved-from vector no
    // longer has a dependable size.
    channel.displayCount = static_cast<int>(values.size());
    channel.displayBuffer = std::move(values);
    channel.displayStartTime = t0;
}

// Passes the record kind by address, as the command expects its argument, and hands back the
// command's result: 0 when it was handled, -105 when there is no area. kind is a copy, so the
// caller's value cannot change.
int Export(OskelRig& rig, int kind) {
    return rig.form->VirtF(406, &kind);
}

// ---------------------------------------------------------------- 209

TEST(ScopeCommands, AnalyzerAsksForSpectrumOrTransferFunction) {
    OskelRig rig(OfType(310));
    // Starts at 0, which is neither of the two answers, so a command that returned 0 without
    // filling in the answer would fail the next check.
    int answer = 0;
    EXPECT_EQ(rig.form->VirtF(209, &answer), 0);
    EXPECT_EQ(answer, 1);
    // The answer follows the button at the time of the question; the scope is not started and no
    // cycle runs in between.
    rig.form->SpeedButton_FRF->SetDown(true);
    EXPECT_EQ(rig.form->VirtF(209, &answer), 0);
    EXPECT_EQ(answer, 2);
    // A question without a place for the answer is refused.
    EXPECT_EQ(rig.form->VirtF(209, nullptr), -100);
}

// ---------------------------------------------------------------- type

TEST(ScopeCommands, VariantDecidesWhatIsOffered) {
    // Type 301 is variant 0, 300 is variant 1 and 310 is variant 2. The first two flags agree in
    // these rows but are checked against different controls. Only the last flag tells variant 0
    // from variant 1.
    const struct {
        unsigned type;
        int variant;
        bool full;   // evaluation, memory depth, statistics choice
        bool modeAndFrf;
        bool reportAndOutputs;
    } cases[] = {
        {301, 0, false, false, false},
        {300, 1, false, false, true},
        {310, 2, true, true, true},
    };
    for (const auto& c : cases) {
        // Each type gets its own window. Page visibility set for one type can stay after a later
        // type command, as the next test shows, so a shared window would mix the rows.
        OskelRig rig(OfType(c.type));
        TForm_Oskel& form = *rig.form;
        EXPECT_EQ(form.TypeNumber, static_cast<int>(c.type));
        EXPECT_EQ(form.variant, c.variant) << c.type;
        EXPECT_EQ(form.TabSheet_Evaluation->TabVisible(), c.full) << c.type;
        EXPECT_EQ(form.TabSheet_MemDepth->TabVisible(), c.full) << c.type;
        EXPECT_EQ(form.ComboBox_StatisticMode->Visible(), c.full) << c.type;
        EXPECT_EQ(form.Label_Stat->Visible(), c.full) << c.type;
        EXPECT_EQ(form.TabSheet_Mode->TabVisible(), c.modeAndFrf) << c.type;
        EXPECT_EQ(form.SpeedButton_FRF->Visible(), c.modeAndFrf) << c.type;
        EXPECT_EQ(form.TabSheet_Output->TabVisible(), c.reportAndOutputs) << c.type;
        // The report page is compared only when the window has a printer; without one this row
        // says nothing about the page.
        if (form.printer) {
            EXPECT_EQ(form.TabSheet_Report->TabVisible(), c.reportAndOutputs) << c.type;
        }
    }
}

TEST(ScopeCommands, ForeignTypeIsRefusedAndChangesNothingShown) {
    OskelRig rig(OfType(310));
    TForm_Oskel& form = *rig.form;
    unsigned type = 600;
    EXPECT_EQ(form.VirtF(102, &type), -100);
    // The number is stored and the variant becomes 1 although the command answered -100. A caller
    // must not read that answer as "all fields kept their values"; what stays is the visibility of
    // the pages.
    EXPECT_EQ(form.TypeNumber, 600);
    EXPECT_EQ(form.variant, 1);
    // The pages of the full variant stay as they were.
    EXPECT_TRUE(form.TabSheet_Evaluation->TabVisible());
    EXPECT_TRUE(form.TabSheet_MemDepth->TabVisible());
}

// ---------------------------------------------------------------- 406

TEST(ScopeRemoteData, WithoutAreaNothingIsWritten) {
    OskelRig rig(OfType(310));
    // Kinds 0 and 4 are the ones that write a record in the tests below. Both must notice the
    // absent area before they write, and report it with -105.
    for (int kind : {0, 4})
        EXPECT_EQ(Export(rig, kind), -105) << kind;
}

TEST(ScopeRemoteData, TimeSignalsOfThreeChannels) {
    OskelRig rig(OfType(310, 4096));
    TForm_Oskel& form = *rig.form;
    form.Button_AddChannelClick(nullptr);
    form.Button_AddChannelClick(nullptr);
    ASSERT_EQ(form.channelCount, 3);
    // Together with the start time of -1.0 this fixes the time row expected further down.
    form.sampleIntervalMs = 0.5;
    SetDisplay(*rig.Channel(0), {1.0f, 2.0f, 3.0f, 4.0f}, -1.0);
    // Channel 1 has fewer values than channel 0, channel 2 more.
    SetDisplay(*rig.Channel(1), {5.0f, 6.0f}, -1.0);
    SetDisplay(*rig.Channel(2), {7.0f, 8.0f, 9.0f, 10.0f, 11.0f}, -1.0);
    // A hidden channel's values never appear.
    SetDisplay(*rig.Channel(3), {99.0f, 99.0f, 99.0f, 99.0f}, -1.0);
    // Inverting makes this channel's scale negative, so the record shows whether the sign is
    // carried into the values. It must happen before the scales are read below, or the expected
    // values would have the wrong sign.
    rig.Channel(2)->signalFrame->CheckBox_Invert->SetChecked(true);
    std::vector<double> scale;
    for (int c = 0; c < 3; ++c)
        scale.push_back(rig.Channel(c)->DisplayScale());
    ASSERT_LT(scale[2], 0.0);

    // Fills the area with a pattern that is not zero. The padding of the short channel is written
    // as 0.0, and in an area of zeros it could not be told from bytes that were never touched.
    std::fill(rig.area.begin(), rig.area.end(), char(0x55));
    EXPECT_EQ(Export(rig, 0), 0);
    const AreaReader r{rig.area};
    // Word 0 is 4 for this record of floats and 5 for the orbit record of doubles, while word 1 is
    // 2 in both.
    EXPECT_EQ(r.Word(0), 4);
    EXPECT_EQ(r.Word(1), 2);
    // Word 2 counts the rows, the time row and three channels, and word 3 the values in each row.
    // Both are 4 here, so this test alone would not notice if they were swapped; the empty display
    // and the orbit record have different numbers.
    EXPECT_EQ(r.Word(2), 4);
    EXPECT_EQ(r.Word(3), 4);
    // Start time plus index times sample interval: the last one is -1.0 + 3 * 0.5 = 0.5.
    const float times[4] = {-1.0f, -0.5f, 0.0f, 0.5f};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(r.Float(i), times[i]) << i;
    // The values before scaling. Channel 0 sets the row length of four, so channel 1 is padded
    // with two zeros and the fifth value of channel 2, 11.0, is dropped.
    const std::vector<std::vector<float>> expected = {
        {1.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 6.0f, 0.0f, 0.0f}, {7.0f, 8.0f, 9.0f, 10.0f}};
    // Row 0 holds the times, so channel c starts at float 4 * (c + 1). Value 1 of channel 2 is
    // float 13, at byte 16 + 52 = 68, and must be 8.0 times the negative scale.
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(r.Float(4 * (c + 1) + i),
                            static_cast<float>(expected[c][i] * scale[c]))
                << "channel " << c << " value " << i;
    // Nothing past the record: 16 + 4 * 4 * 4 bytes.
    EXPECT_EQ(rig.area[16 + 64], char(0x55));
}

TEST(ScopeRemoteData, OtherKindsWriteNothing) {
    OskelRig rig(OfType(310, 256));
    // Gives the channel something to export, so an untouched area below is due to the kind and not
    // to an empty display.
    SetDisplay(*rig.Channel(0), {1.0f, 2.0f}, 0.0);
    // An unsupported kind is not an error: the command answers 0. A caller therefore cannot tell
    // from the result whether a record was written.
    for (int kind : {1, 2, 3, 5, -1}) {
        std::fill(rig.area.begin(), rig.area.end(), char(0x55));
        EXPECT_EQ(Export(rig, kind), 0) << kind;
        EXPECT_TRUE(std::all_of(rig.area.begin(), rig.area.end(),
                                [](char b) { return b == char(0x55); }))
            << kind;
    }
}

TEST(ScopeRemoteData, EmptyDisplayWritesHeaderOnly) {
    OskelRig rig(OfType(310, 256));
    std::fill(rig.area.begin(), rig.area.end(), char(0x55));
    // No values at all still counts as success. The record then consists of the 16 header bytes,
    // and the pattern must begin again at byte 16.
    SetDisplay(*rig.Channel(0), {}, 0.0);
    EXPECT_EQ(Export(rig, 0), 0);
    const AreaReader r{rig.area};
    EXPECT_EQ(r.Word(0), 4);
    // The rows are still announced, one for the times and one for the single channel; only the
    // count of values per row is 0.
    EXPECT_EQ(r.Word(2), 2);
    EXPECT_EQ(r.Word(3), 0);
    EXPECT_EQ(rig.area[16], char(0x55));
}

TEST(ScopeRemoteData, OrbitRecordHasTwelveResults) {
    OskelRig rig(OfType(310, 256));
    std::fill(rig.area.begin(), rig.area.end(), char(0x55));
    EXPECT_EQ(Export(rig, 4), 0);
    const AreaReader r{rig.area};
    EXPECT_EQ(r.Word(0), 5);
    EXPECT_EQ(r.Word(1), 2);
    // One row of twelve values, stored as doubles, where the time signals use floats.
    EXPECT_EQ(r.Word(2), 1);
    EXPECT_EQ(r.Word(3), 12);
    // No evaluation ran: all results are 0.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(r.Double(i), 0.0) << i;
    // The first byte behind the record: 16 header bytes and 12 * 8 bytes of results make 112.
    EXPECT_EQ(rig.area[112], char(0x55));
}

TEST(ScopeRemoteData, RecordSizeAgainstArea) {
    // The size is 16 + 4 * n * rows, and rows includes the time row. Four channels make five rows,
    // so 1000 values need 16 + 20000 = 20016 bytes. With n = 0 only the header is left, whatever
    // the number of rows. The function is static, so no window is needed.
    const struct {
        std::size_t n, rows, bytes;
    } cases[] = {{0, 2, 16}, {4, 4, 80}, {1000, 5, 20016}};
    for (const auto& c : cases)
        EXPECT_EQ(TForm_Oskel::TimeSignalRecordBytes(c.n, c.rows), c.bytes) << c.n << " " << c.rows;
}

// ---------------------------------------------------------------- notifications

TEST(ScopeCommands, NotificationsForAnUnusedInputChangeNothing) {
    OskelRig rig(OfType(310));
    // An input that was never given to the rig, so no channel can be using it.
    VAZInput stranger;
    for (int code : {301, 302, 303, 305, 306, 315})
        EXPECT_EQ(rig.form->VirtF(code, &stranger), 0) << code;
    // 7 lies above the four channels and -1 below them. The notification must be answered with 0
    // and must not lead to a channel access with such an index.
    EXPECT_EQ(rig.form->NotifySensorChangeCh(&stranger, 7), 0);
    EXPECT_EQ(rig.form->NotifySensorChangeCh(&stranger, -1), 0);
    EXPECT_EQ(rig.form->channelCount, 1);
}

TEST(ScopeCommands, ClosingWindowRefusesOutputChanges) {
    OskelRig rig(OfType(310));
    std::vector<OutputGenericT*> none;
    // Setting the flag by hand puts the window into its closing state without destroying it.
    rig.form->Destroying = true;
    EXPECT_EQ(rig.form->VirtF(107, &none), -105);
    EXPECT_EQ(rig.form->VirtF(316, &none), -105);
    // The same commands with the same empty list now succeed, which shows that the flag alone
    // caused the -105 and not the empty list.
    rig.form->Destroying = false;
    EXPECT_EQ(rig.form->VirtF(107, &none), 0);
    EXPECT_EQ(rig.form->VirtF(316, &none), 0);
}

TEST(ScopeCommands, CycleWithoutDataDoesNothing) {
    OskelRig rig(OfType(310));
    // Stopped: a complete acquisition cycle is not looked at.
    EXPECT_EQ(rig.Cycle(), 0);
    EXPECT_FALSE(rig.form->synchronised);
    EXPECT_EQ(rig.form->cycleCounter, 0);
    // Running, but the inputs delivered nothing in this cycle: the trigger
    // stays unarmed.
    ASSERT_EQ(rig.SwitchOn(), 0);
    // The cycle command goes straight to the window and not through the rig's Cycle(). A cycle
    // without data is still answered with 0, and repeating it must not arm the trigger either.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rig.form->VirtF(407, nullptr), 0);
    EXPECT_FALSE(rig.form->synchronised);
    EXPECT_FALSE(rig.form->triggerChannel->armed);
}

// The first complete cycle after a start without settling arms the trigger:
// count 1 in single mode, unlimited otherwise; dead time the post-trigger
// time, or one frame period with one trigger per display frame.
TEST(ScopeCommands, CycleArmsTheTrigger) {
    // Mode 2 is the single mode, and a count of -1 means unlimited. The last row differs from the
    // second only in the check box, so the change of the dead time from 1.0 to 0.125 comes from
    // that setting alone.
    const struct {
        int mode;
        bool onePerFrame;
        int count;
        double deadTime;
    } cases[] = {
        {0, false, -1, 1.0},
        {1, false, -1, 1.0},
        {2, false, 1, 1.0},
        {1, true, -1, 0.125},
    };
    for (const auto& c : cases) {
        OskelRig rig(OfType(310));
        TForm_Oskel& form = *rig.form;
        // Mode and check box are set before the start, so the first arming already has to use
        // them.
        form.triggerMode = c.mode;
        form.CheckBox_OneTriggerPerFrame->SetChecked(c.onePerFrame);
        ASSERT_EQ(rig.SwitchOn(), 0);
        // The number of cycles until the trigger is armed is left open. The loop stops at the
        // first armed cycle, and the limit of 40 ends a run that never arms, which the check
        // behind the loop then reports.
        for (int i = 0; i < 40 && !form.triggerChannel->armed; ++i)
            rig.Cycle();
        ASSERT_TRUE(form.triggerChannel->armed) << c.mode;
        EXPECT_TRUE(form.synchronised);
        // Stops the test here if there is no trigger module, since the next checks read through
        // the pointer.
        ASSERT_NE(form.triggerChannel->triggerModule, nullptr);
        EXPECT_EQ(form.triggerChannel->triggerModule->GetTriggerCount(), c.count) << c.mode;
        EXPECT_NEAR(form.triggerChannel->triggerModule->GetDeadTime(), c.deadTime, 1e-9)
            << c.mode << " " << c.onePerFrame;
    }
}

// ---------------------------------------------------------------- view

TEST(ScopeCommands, ExpandAndCompressAreInverse) {
    OskelRig rig(OfType(310));
    TForm_Oskel& form = *rig.form;
    ASSERT_FALSE(form.Expanded);
    // The three sizes are taken in the compressed state; the end of the test compares against them
    // to show that nothing is left over from the expansion.
    const int height = form.ClientHeight();
    const int minimum = form.Constraints.MinHeight;
    const int controls = form.Panel_Controls->Height();
    EXPECT_EQ(form.VirtF(402, nullptr), 0);
    EXPECT_TRUE(form.Expanded);
    EXPECT_TRUE(form.PageControl_Settings->Visible());
    EXPECT_EQ(form.Button_Settings->Caption().ToUtf8(), "<< Nur Anzeige");
    // The window and the control panel must both grow by the height of the settings pages. If only
    // one of them grew, the space gained would not go to the settings.
    const int grow = form.PageControl_Settings->Height();
    EXPECT_EQ(form.ClientHeight(), height + grow);
    EXPECT_EQ(form.Panel_Controls->Height(), controls + grow);
    // A second expansion changes nothing.
    EXPECT_EQ(form.VirtF(402, nullptr), 0);
    // An expansion that added its height again would give height + 2 * grow here.
    EXPECT_EQ(form.ClientHeight(), height + grow);

    EXPECT_EQ(form.VirtF(403, nullptr), 0);
    EXPECT_FALSE(form.Expanded);
    EXPECT_FALSE(form.PageControl_Settings->Visible());
    EXPECT_EQ(form.Button_Settings->Caption().ToUtf8(), "Erweitert >>");
    EXPECT_EQ(form.ClientHeight(), height);
    // The minimum has to return as well: if it stayed raised, the user could not make the
    // compressed window as small as before.
    EXPECT_EQ(form.Constraints.MinHeight, minimum);
    EXPECT_EQ(form.Panel_Controls->Height(), controls);
}

// ---------------------------------------------------------------- texts

TEST(ScopeTexts, ReportVariableNames) {
    OskelRig rig(OfType(310));
    // A reference to the window's own names, so it shows what Localize() writes further down,
    // while the copy taken there keeps the names from before.
    const auto& names = rig.form->reportVariableNames;
    const struct {
        // The index is the place of the variable in the list. Names per channel follow each other
        // in channel order, so the HIC values of channels 1 to 4 are 64 to 67 and the decrements
        // 83 to 86. An entry inserted in between would move all later names.
        std::size_t index;
        const char* name;
    } cases[] = {{0, "Sensor Kanal 1"},
                 {7, "Signalquelle Kanal 4"},
                 {19, "Messgröße Kanal 4"},
                 {64, "HIC-Wert Kanal 1"},
                 {67, "HIC-Wert Kanal 4"},
                 {68, "Bewerteter Zeitraum für HIC"},
                 {82, "Messgrafik"},
                 {83, "Log. Dekrement Kanal 1"},
                 {86, "Log. Dekrement Kanal 4"},
                 {87, "Messdatum"},
                 {88, "Messzeit"}};
    for (const auto& c : cases)
        EXPECT_EQ(names[c.index].ToUtf8(), c.name) << c.index;
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_FALSE(names[i].IsEmpty()) << i;

    // Localizing again gives the same names.
    const auto before = names;
    rig.form->Localize();
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], before[i]) << i;
}

} // namespace

namespace {

// ---------------------------------------------------------------- pass 0 and 3

TEST(ScopeSettings, InputAssignmentSelectsChannelOnesInput) {
    OskelRig rig(OfType(310));
    ASSERT_EQ(rig.Channel(0)->ActiveInput(), rig.inputs[0].get());
    // The key counts channels from 0 and its value is the identifier of the input, not its index.
    // The second argument is the pass, here 0.
    rig.Apply({"Input 0=" + rig.InputID(2).ToUtf8()}, 0);
    EXPECT_EQ(rig.Channel(0)->ActiveInput(), rig.inputs[2].get());
    // An identifier no input has changes nothing.
    rig.Apply({"Input 0=no such input"}, 0);
    // Still input 2: an unknown identifier neither clears the assignment nor returns the channel
    // to its first input.
    EXPECT_EQ(rig.Channel(0)->ActiveInput(), rig.inputs[2].get());
}

TEST(ScopeSettings, BandLimitsOfAllFourChannels) {
    OskelRig rig(OfType(310));
    // Channel 3 is not shown in this window, yet its limit must be taken. The channel count in the
    // same text is there to be ignored by this pass.
    rig.Apply({"fmin 0=20", "fmax 3=500", "NumChannels=4"}, 3);
    EXPECT_DOUBLE_EQ(rig.Channel(0)->signalFrame->Fmin(), 20.0);
    EXPECT_DOUBLE_EQ(rig.Channel(3)->signalFrame->Fmax(), 500.0);
    // Pass 3 reads nothing but the band limits.
    EXPECT_EQ(rig.form->channelCount, 1);

    // A running scope starts again with the new limits.
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Cycles(2);
    ASSERT_TRUE(rig.form->synchronised);
    rig.Apply({"fmax 0=800"}, 3);
    EXPECT_TRUE(rig.form->SwitchedOn);
    // Still switched on but no longer synchronised is the mark of the restart: the scope has to
    // find its first complete cycle again before it measures with the new limit.
    EXPECT_FALSE(rig.form->synchronised);
    EXPECT_DOUBLE_EQ(rig.Channel(0)->signalFrame->Fmax(), 800.0);
}

TEST(ScopeSettings, ReadOnlySettingsLockTheControls) {
    OskelRig rig(OfType(310), {"SettingsReadOnly=1"});
    TForm_Oskel& form = *rig.form;
    // The controls have different classes, and a braced list needs one common element type, hence
    // the casts to the base class.
    for (TControl* control : {static_cast<TControl*>(form.TabSheet_Trigger),
                              static_cast<TControl*>(form.TabSheet_Display),
                              static_cast<TControl*>(form.Panel_NumChannels),
                              static_cast<TControl*>(form.Chart1)})
        EXPECT_FALSE(control->Enabled()) << control->Name().ToUtf8();
    EXPECT_FALSE(form.PageControl_Signal->Pages(0)->Enabled());
    // The window itself stays usable: start and the view button work.
    EXPECT_TRUE(form.Enabled());
    // Unlocking at run time must reach the same controls that the settings text locked, including
    // the page of the channel.
    form.SetSettingsReadOnly(false);
    EXPECT_TRUE(form.TabSheet_Trigger->Enabled());
    EXPECT_TRUE(form.PageControl_Signal->Pages(0)->Enabled());
}

// ---------------------------------------------------------------- spectrum

TEST(ScopeCommands, DominantFrequencyOfASine) {
    for (double frequency : {125.0, 310.0}) {
        RigOptions options = OfType(310);
        options.inputs = 1;
        OskelRig rig(options);
        rig.SetSine(0, 1.0, frequency);
        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_NE(rig.form->frequencyEndpoint, nullptr);
        // 0 means that no spectrum has been evaluated yet. The loop ends at the first result; if
        // none comes within 48 cycles, the comparison below sees 0 and fails.
        for (int i = 0; i < 48 && rig.form->dominantFrequency == 0.0f; ++i)
            rig.Cycle();
        // The tolerance is one frequency step of the running analysis, so it follows the record
        // length and sample rate in use. It must be above 0, or the comparison would demand an
        // exact hit.
        const double resolution = rig.form->frequencyEndpoint->GetFreqAccuracy();
        ASSERT_GT(resolution, 0.0);
        EXPECT_NEAR(rig.form->dominantFrequency, frequency, resolution) << frequency;
    }
}

} // namespace

namespace {

// ---------------------------------------------------------------- reporters

TEST(ScopeCommands, OnlyEmailReportersAreOffered) {
    // The reporters outlive the window, as the manager's do.
    ReporterLog mail1(1, "Mail", 1), screen(2, "Screen"), mail2(1, "Mail", 2), module(4, "Module");
    OskelRig rig(OfType(310));
    // The two mail reporters were built with 1 as their first argument, the others with 2 and 4.
    // The mixed order shows that the others are skipped and the remaining ones keep their order.
    std::vector<OutputGenericT*> outputs = {&mail1, &screen, &mail2, &module};
    // Twice: the second list replaces the first.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(rig.form->VirtF(107, &outputs), 0);
        std::vector<OutputGenericT*> offered;
        for (const OutputInfo& entry : rig.form->availableOutputs)
            offered.push_back(entry.Output);
        EXPECT_EQ(offered, (std::vector<OutputGenericT*>{&mail1, &mail2})) << pass;
        ASSERT_NE(rig.form->availableOutputsNode, nullptr);
        // The tree must be emptied along with the list; if the second pass only appended, the node
        // would count 4.
        EXPECT_EQ(rig.form->availableOutputsNode->Count(), 2) << pass;
    }
}

TEST(ScopeCommands, LossReleasesOnlyTheLostReporter) {
    ReporterLog mail1(1, "Mail", 1), mail2(1, "Mail", 2), other(1, "Other");
    OskelRig rig(OfType(310));
    std::vector<OutputGenericT*> outputs = {&mail1, &mail2};
    ASSERT_EQ(rig.form->VirtF(107, &outputs), 0);
    // Both in use, as the output tree's "Verwenden" leaves them.
    for (OutputGenericT* output : outputs) {
        // Reporters in use are kept in two lists, one of plain pointers and one of entries with a
        // tree node. Both must name the same reporters, so both are filled here and both are
        // checked after the loss. No tree entry exists for these, hence the null node.
        rig.form->UsedOutputs.push_back(output);
        rig.form->usedOutputs.push_back(OutputInfo{output, nullptr});
    }
    // The command gets the reporters that are gone, not the ones that remain.
    std::vector<OutputGenericT*> lost = {&mail2};
    EXPECT_EQ(rig.form->VirtF(316, &lost), 0);
    ASSERT_EQ(rig.form->usedOutputs.size(), 1u);
    EXPECT_EQ(rig.form->usedOutputs.front().Output, &mail1);
    EXPECT_EQ(rig.form->UsedOutputs, (std::list<OutputGenericT*>{&mail1}));
    // A loss of a reporter not in use changes nothing.
    lost = {&other};
    EXPECT_EQ(rig.form->VirtF(316, &lost), 0);
    EXPECT_EQ(rig.form->usedOutputs.size(), 1u);
}

} // namespace

namespace {

// ---------------------------------------------------------------- remote analyzers

// An analyzer window opened from the scope: it records the commands it gets.
class LoggingAnalyzer : public QuietInstrument {
public:
    using QuietInstrument::QuietInstrument;
    // Only the code is kept, and the argument is never looked at. Every command is answered with
    // 0, so the scope sees an analyzer that accepts everything.
    int VirtF(int code, void* /*arg*/) override {
        codes.push_back(code);
        return 0;
    }
    // In order of arrival, so a test can check the sequence as well as the set of commands.
    std::vector<int> codes;
};

TEST(ScopeSettings, PassTwoBringsRemoteAnalyzersUpToDate) {
    OskelRig rig(OfType(310));
    TForm_Oskel& form = *rig.form;
    // Declared after the rig, so it is destroyed before the manager it was built with. By then the
    // scope must have dropped its pointer, which the close notification below takes care of.
    LoggingAnalyzer analyzer(&rig.manager);
    form.RemoteInstruments->AddRI(410, &analyzer);
    rig.Apply({"SwitchedOn=0"}, 2);
    // Band limits, record length and sample rate, then channel 1's input and
    // time index.
    EXPECT_EQ(analyzer.codes, (std::vector<int>{312, 313, 310, 311, 307, 308}));
    // While an analyzer is attached, the post-trigger choice is replaced by the one for powers of
    // two.
    EXPECT_FALSE(form.CheckBox_Posttrigger->Visible());
    EXPECT_TRUE(form.CheckBox_2n->Visible());

    // The analyzer closes: the scope forgets it and offers its own timing
    // choices again.
    form.CheckBox_2n->SetChecked(true);
    // The box was checked by hand just before, so finding it cleared afterwards is the work of
    // this call.
    EXPECT_EQ(form.NotifyRIClose(&analyzer), 0);
    EXPECT_EQ(form.RemoteInstruments->GetFirstRI(), nullptr);
    EXPECT_FALSE(form.CheckBox_2n->Checked());
    EXPECT_FALSE(form.SpeedButton_FFT->Down());
    EXPECT_FALSE(form.SpeedButton_FRF->Down());
}

} // namespace
