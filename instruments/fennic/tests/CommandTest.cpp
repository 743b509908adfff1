// The analyzer window driven through the numeric command interface as the
// manager and a host instrument drive it: the creation sequence, the
// instrument types, switching on and off, the cycle command, the host's
// commands of remote use and the export block of command 406.
#include "FennicRigSupport.h"

#include "ComboBoxWithIndex.h"
#include "FennicFrameFFT.h"
#include "FennicRemote.h"
#include "ImageComboBox.h"
#include "Printers.h"
#include "TempDir.h"
#include "VAZEndpoint.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using fennic_rig::FennicRig;
using fennic_rig::RigOptions;

// Values of the mode list in order.
std::vector<int> ModeValues(TForm_Fennic* form) {
    // The values are read from the items and not taken from the positions, because the two differ
    // once a type leaves modes out: with 0, 1 and 6 offered, position 2 holds value 6.
    std::vector<int> values;
    for (int i = 0; i < form->cxComboBox_Mode->Items()->Count(); ++i)
        values.push_back(form->cxComboBox_Mode->Items()->Item(i).Value);
    return values;
}

// Texts of the trigger list's shown entries.
std::vector<UnicodeString> TriggerEntries(TForm_Fennic* form) {
    std::vector<UnicodeString> texts;
    TComboBoxWithIndex* box = form->ComboBoxWithIndex_Trigger;
    // Five positions are probed. A position with no item answers null and is skipped like a hidden
    // one, so the size of the result is the number of entries the user can see.
    for (int i = 0; i < 5; ++i)
        if (const auto* item = box->GetItem(box->ActiveList(), i); item && item->Visible)
            texts.push_back(item->Text);
    return texts;
}

// A host instrument that uses the analyzer as its remote window: it answers
// the layout query 209 and reports its on state through query 203.
class HostInstrument : public TForm_VAZInstrument {
public:
    // The layout is fixed for the life of the host; it is the number the window gets back when it
    // asks how it is being used.
    HostInstrument(TComponent* owner, int layout) : TForm_VAZInstrument(owner), layout(layout) {}
    int VirtF(int code, void* arg) override {
        // Only the layout query is caught here. The answer goes into the caller's record through
        // an unchecked cast, so the argument must point to a FennicHostLayoutRecordT. The other
        // codes, the on state among them, fall through to the base class.
        if (code == kRemoteHostLayout) {
            static_cast<FennicHostLayoutRecordT*>(arg)->Layout = layout;
            ++layoutQueries;
            return 0;
        }
        return TForm_VAZInstrument::VirtF(code, arg);
    }
    // This override and those that follow answer 0 and change nothing. SwitchOn therefore leaves
    // the host's SwitchedOn as it was, and a test that needs a switched-on host sets the field
    // itself.
    int NotifyInputDescriptionChange(VAZInput*) override { return 0; }
    int NotifyOverload(VAZInput*) override { return 0; }
    int NotifyUnderload(VAZInput*) override { return 0; }
    int NotifyGainChange(VAZInput*) override { return 0; }
    int NotifyAutoRangeChange(VAZInput*) override { return 0; }
    int ReconfigureInput(VAZInput*) override { return 0; }
    int SwitchOn() override { return 0; }
    int SwitchOff() override { return 0; }
    int ApplyTypeNumber(unsigned) override { return 0; }
    int ProcessEndpointData(VAZEndpoint*) override { return 0; }
    int ApplyCompany(int) override { return 0; }

    int layout;
    // Counted so that a test can tell that attaching the window asks for the layout once and not
    // repeatedly.
    int layoutQueries = 0;
};

// ---------------------------------------------------------------- creation

TEST(FennicCommands, CreationSequenceLeavesOneChannelAndTheFftPage) {
    FennicRig rig;
    TForm_Fennic* form = rig.form;
    EXPECT_EQ(form->NumChannels, 1);
    EXPECT_TRUE(form->Channels[0]->Shown);
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(form->Channels[i]->Shown) << i;
    EXPECT_EQ(form->Panel_NumChannels->Caption(), "1 Kanal");
    // One shown channel must give one trigger entry. The size is asserted and not merely expected,
    // since the next line reads entry 0, which an empty list does not have.
    const std::vector<UnicodeString> entries = TriggerEntries(form);
    ASSERT_EQ(entries.size(), 1u);
    // SubString counts characters from 1, so this takes the first character of the text.
    EXPECT_EQ(entries[0].SubString(1, 1), "1");
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_FALSE(form->Expanded);
    // Pass 0 took channel 1's input and its sample rate.
    EXPECT_EQ(form->Channels[0]->AnalogInput(), rig.inputs[0].get());
    EXPECT_DOUBLE_EQ(form->InputSampleRate, rig.Options().sampleRate);
    // The endpoints of speed and digital trigger belong to channel 1.
    const auto& endpoints = form->Channels[0]->GetEndpoints();
    // The order of the endpoints in the channel is left open; the test asks only that the two
    // belong to it.
    EXPECT_NE(std::find(endpoints.begin(), endpoints.end(), form->SpeedEndpoint), endpoints.end());
    EXPECT_NE(std::find(endpoints.begin(), endpoints.end(), form->TriggerEndpoint),
              endpoints.end());
}

TEST(FennicCommands, TypeDecidesFeatureLevelModesAndPages) {
    // Going down from level 2 to level 0 the window loses pages and modes: the limits page is
    // there at level 2 only, the peak and output pages also at level 1. Types 400 and 401 offer
    // the same three modes although their levels differ.
    const struct {
        unsigned type;
        int level;
        std::vector<int> modes;
        bool limits, peaks, report, outputs;
    } cases[] = {
        {410, 2, {0, 1, 2, 3, 4, 6}, true, true, true, true},
        {400, 1, {0, 1, 6}, false, true, true, true},
        {401, 0, {0, 1, 6}, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The type is an option of the rig, so each case builds a window of its own instead of
        // changing one that exists.
        FennicRig rig(RigOptions{.type = c.type});
        TForm_Fennic* form = rig.form;
        EXPECT_EQ(form->FeatureLevel, c.level);
        // Query 201 returns the type number itself as the result, not through the argument, hence
        // the cast of the expected value.
        EXPECT_EQ(form->InternalF(201, nullptr), static_cast<std::intptr_t>(c.type));
        // The rig's inputs run below 40000 Hz: the weighted acoustics go.
        EXPECT_EQ(ModeValues(form), c.modes);
        EXPECT_EQ(form->TabSheet_Limits->TabVisible(), c.limits);
        EXPECT_EQ(form->TabSheet_Peak->TabVisible(), c.peaks);
        EXPECT_EQ(form->TabSheet_Output->TabVisible(), c.outputs);
        // The report page depends on the printers as well as on the type, so it is checked only
        // where the type alone is enough to hide it.
        if (!c.report) {
            EXPECT_FALSE(form->TabSheet_Report->TabVisible());
        }
        EXPECT_EQ(form->ReportTree1->InstrumentID, static_cast<int>(c.type));
    }
}

// The default printer is chosen and named on the report page; without any
// printer the page is hidden and the window works otherwise.
TEST(FennicCommands, ReportPageFollowsThePrinters) {
    // The printer object outlives the rigs, so its list is put back at the end for the tests that
    // follow. The checks in between are EXPECTs; a failing ASSERT would return before the
    // restoring line.
    TPrinter* printer = Printer();
    const std::vector<UnicodeString> saved = DefaultPrinters();
    // The default is entry 1, Büro, while the current index is set to 0, Etikett. The caption can
    // therefore tell the two apart: the window has to pick the default and not the entry that
    // happens to be selected.
    printer->SetPrinters({"Etikett", "Büro"}, 1);
    printer->SetPrinterIndex(0);
    {
        // The block ends the window's life before the printer list is changed for the second half.
        FennicRig rig;
        EXPECT_EQ(rig.form->Label_Printer->Caption(), "Büro");
        EXPECT_TRUE(rig.form->TabSheet_Report->TabVisible());
    }
    printer->SetPrinters({});
    {
        FennicRig rig;
        EXPECT_FALSE(rig.form->TabSheet_Report->TabVisible());
        EXPECT_EQ(rig.form->Printer, nullptr);
        // Switching on and measuring for a while shows that the null Printer is not needed outside
        // the report page.
        rig.SetSine(0, 1.0, 100.0);
        EXPECT_EQ(rig.SwitchOn(), 0);
        rig.Run(1.0);
    }
    printer->SetPrinters(saved);
}

// UserSelect takes a position and the mode is a value. Type 400 lists 0, 1 and 6, so position 2
// has to give mode 6; a mode taken from the position would be 2.
TEST(FennicCommands, TheUsersChoiceOfTheThirdModeOfType400IsMode6) {
    FennicRig rig(RigOptions{.type = 400});
    rig.form->cxComboBox_Mode->UserSelect(2);
    EXPECT_EQ(rig.form->AnalysisMode, 6);
}

TEST(FennicCommands, AnUnknownCodeAnswersMinus107) {
    // The argument is null for these codes, so the refusal must come without reading it. 1107 is
    // the known code 107 plus 1000, and must not be mistaken for it.
    FennicRig rig;
    for (int code : {7, 1107, 1000, 499, -1})
        EXPECT_EQ(rig.form->VirtF(code, nullptr), -107) << code;
}

// The window's message map leaves the end of a session to the class
// library; moving and docking still reach the instrument base.
TEST(FennicCommands, MessageMapSkipsTheBasesSessionEnd) {
    FennicRig rig;
    LRESULT result = 0;
    // Had the message reached the base's handler, SessionEnding would be set.
    rig.form->Dispatch(WM_QUERYENDSESSION, 0, 0, result);
    EXPECT_FALSE(rig.form->SessionEnding);
    // Command 100 takes its switch through a pointer to bool. The dock requests are then counted
    // as a difference, so that any made while the window was created do not matter.
    bool magnetic = true;
    rig.form->VirtF(100, &magnetic);
    const int before = rig.manager.Count(InstrumentRequest::Dock);
    rig.form->Dispatch(WM_EXITSIZEMOVE, 0, 0, result);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::Dock), before + 1);
}

// ---------------------------------------------------------------- switching

TEST(FennicCommands, SwitchingOnAndOffTellsTheManagerAndRemovesTheChains) {
    // OnOffChanged is counted from creation on: 1 after the first start, 3 after the restart, 4
    // after the stop, and still 4 after a stop that finds the window off.
    FennicRig rig;
    rig.SetSine(0, 1.0, 100.0);
    TForm_Fennic* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    ASSERT_TRUE(form->SwitchedOn);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), 1);
    EXPECT_EQ(form->InternalF(203, nullptr), 1);
    EXPECT_EQ(form->VrPowerButton1->Caption(), "Stop");

    // Switching on while on restarts: off and on again.
    ASSERT_EQ(rig.SwitchOn(), 0);
    EXPECT_TRUE(form->SwitchedOn);
    // The restart adds two notices to the first one, one for going off and one for coming on
    // again: 1 + 2 = 3.
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), 3);
    // The result is read only after some measuring time, because the restart has just begun a new
    // measurement.
    rig.Run(2.0);
    ASSERT_NE(form->Channels[0]->CurrentResult, nullptr);
    EXPECT_TRUE(form->Channels[0]->CurrentResult->HasData);

    ASSERT_EQ(rig.SwitchOff(), 0);
    EXPECT_FALSE(form->SwitchedOn);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), 4);
    EXPECT_EQ(form->VrPowerButton1->Caption(), "Start");
    // Both ends of the chain are checked: the channel's endpoints have no parent left, and the
    // input counts no connections.
    for (VAZEndpoint* endpoint : form->Channels[0]->GetEndpoints())
        EXPECT_EQ(endpoint->GetParent(), nullptr);
    EXPECT_EQ(rig.inputs[0]->GetNumConnected(), 0u);

    // Off again, and the cycle command while off: nothing happens.
    EXPECT_EQ(rig.SwitchOff(), 0);
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), 4);
    // The cycle command must answer 0 and not an error even though there is no running measurement
    // to work on.
    EXPECT_EQ(form->VirtF(407, nullptr), 0);
}

TEST(FennicCommands, ShownValuesRefreshOnEveryNthCycle) {
    FennicRig rig(RigOptions{.frameRate = 8.0});
    // The first rate divides the second: 8 / 2 = 4 frames for one update of the shown numbers. The
    // rig runs at the same 8 frames per second.
    float rates[2] = {2.0f, 8.0f};
    ASSERT_EQ(rig.form->VirtF(105, rates), 0);
    ASSERT_EQ(rig.form->FramesPerNumericUpdate, 4);
    ASSERT_EQ(rig.SwitchOn(), 0);
    std::vector<int> counters;
    for (int i = 0; i < 8; ++i) {
        rig.Cycle();
        counters.push_back(rig.form->DisplayCounter);
    }
    // The counter goes up by one with each cycle and returns to 0 on reaching 4, so among eight
    // cycles the fourth and the eighth end at 0.
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0}));
}

TEST(FennicCommands, ACycleWithoutDataRestartsTheSampleCounts) {
    FennicRig rig;
    rig.SetSine(0, 1.0, 100.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(1.0);
    // Without samples counted so far, the zero checked below would prove nothing.
    ASSERT_GT(rig.form->Channels[0]->SampleCounter, 0);
    // The next cycle begins, but channel 1's input delivers nothing before
    // the cycle command.
    rig.inputs[0]->DistributeSynchronize();
    ASSERT_FALSE(rig.inputs[0]->IsReady());
    // A missing block of data is no error for the caller: the command still answers 0 and only the
    // channel's counts begin again.
    EXPECT_EQ(rig.form->VirtF(407, nullptr), 0);
    EXPECT_EQ(rig.form->Channels[0]->SampleCounter, 0);
    // ResultSet may have nothing for an index and answer null, which is skipped. A set that does
    // exist must no longer claim data, or values from before the gap would pass as current.
    for (int k = 0; k < 5; ++k) {
        if (const FFTDataT* set = rig.form->Channels[0]->ResultSet(k)) {
            EXPECT_FALSE(set->HasData) << k;
        }
    }
}

// With the analog trigger the channels start only after the pre-trigger
// countdown; "trigger once" switches off after the first complete result,
// "trigger repeatedly" keeps measuring.
TEST(FennicCommands, AnalogTriggerStartsAfterTheCountdownAndTriggerOnceStops) {
    // Mode 2 is the single trigger and mode 1 the repeated one. Both run through the same steps
    // and part only in what is expected at the end.
    for (int mode : {2, 1}) {
        SCOPED_TRACE(mode);
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        fennic_rig::ChooseMode(form, 1);
        rig.SetSine(0, 1.0, 100.0);
        // The trigger settings stand before switching on, and the window must come up armed with
        // them. The level of 0.1 lies well below the 1.0 given to the sine, so the signal reaches
        // it.
        form->TriggerMode = mode;
        form->TriggerChannel = 0;
        form->TriggerLevel = 0.1;
        form->RadioButton_analog->SetChecked(true);
        ASSERT_EQ(rig.SwitchOn(), 0);
        ASSERT_TRUE(form->SwitchedOn);
        EXPECT_TRUE(form->TriggerArmed);
        bool started = false;
        // The loop ends early when the single trigger switches the window off. The limit of 200
        // cycles is what ends it for the repeated trigger, where the window stays on.
        for (int cycle = 0; cycle < 200 && form->SwitchedOn; ++cycle) {
            rig.Cycle();
            // The start is remembered once seen, so the result does not depend on whether the
            // trigger is armed in the last cycle.
            started = started || !form->TriggerArmed;
        }
        EXPECT_TRUE(started);
        // Mode 1 must still be on after the 200 cycles, and mode 2 must have switched itself off.
        EXPECT_EQ(form->SwitchedOn, mode == 1);
        if (mode == 2) {
            ASSERT_NE(form->Channels[0]->CurrentResult, nullptr);
            EXPECT_TRUE(form->Channels[0]->CurrentResult->HasData);
            // One notice for coming on and one for going off: the manager hears of a stop the
            // window makes by itself just as of one it was told to make.
            EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), 2);
        }
    }
}

TEST(FennicCommands, ReporterListsAreRefusedWhileTheWindowIsDestroyed) {
    FennicRig rig;
    std::vector<OutputGenericT*> outputs;
    // The same empty list is accepted first, so the refusals below can come only from the
    // Destroying flag.
    EXPECT_EQ(rig.form->VirtF(107, &outputs), 0);
    rig.form->Destroying = true;
    EXPECT_EQ(rig.form->VirtF(107, &outputs), -105);
    EXPECT_EQ(rig.form->VirtF(316, &outputs), -105);
    // The flag is taken back so that the rig ends with its window in the usual state.
    rig.form->Destroying = false;
}

// Commands 402 and 403: the settings area opens below the chart and closes
// again; the window is drawn in both states.
TEST(FennicCommands, ExpandAndCompressTheSettingsArea) {
    TempDirT dir("fennic");
    FennicRig rig;
    rig.SetSine(0, 1.0, 100.0);
    TForm_Fennic* form = rig.form;
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(2.0);
    // These three values are taken while the area is closed. They are the base for the sums after
    // opening and the state that closing must bring back.
    const int height = form->ClientHeight();
    const int minimum = form->Constraints.MinHeight;
    const int pages = form->PageControl_Settings->Height();
    // With a height of 0 the sums below would hold even if opening changed nothing.
    ASSERT_GT(pages, 0);
    EXPECT_FALSE(form->PageControl_Settings->Visible());
    EXPECT_TRUE(form->DrawToPng(dir.ufile("compressed.png")));

    EXPECT_EQ(form->VirtF(402, nullptr), 0);
    EXPECT_TRUE(form->Expanded);
    EXPECT_TRUE(form->PageControl_Settings->Visible());
    EXPECT_EQ(form->ClientHeight(), height + pages);
    // The minimum height grows with the window; otherwise the user could shrink the opened window
    // to a height that holds only the compressed one.
    EXPECT_EQ(form->Constraints.MinHeight, minimum + pages);
    EXPECT_EQ(form->Button_Settings->Caption(), "<< Nur Anzeige");
    // Opening an open area must leave the height alone. If the command added the pages' height
    // each time, the window would now stand at height + 2 * pages.
    EXPECT_EQ(form->VirtF(402, nullptr), 0);
    EXPECT_EQ(form->ClientHeight(), height + pages);
    EXPECT_TRUE(form->DrawToPng(dir.ufile("expanded.png")));

    EXPECT_EQ(form->VirtF(403, nullptr), 0);
    EXPECT_FALSE(form->Expanded);
    EXPECT_EQ(form->ClientHeight(), height);
    EXPECT_EQ(form->Constraints.MinHeight, minimum);
    EXPECT_EQ(form->Button_Settings->Caption(), "Erweitert >>");
    // A PNG file begins with the byte 89 hex followed by the letters PNG. The hex escape in the
    // literal ends before the P, which is no hex digit, so four characters are compared.
    for (const char* file : {"compressed.png", "expanded.png"})
        EXPECT_EQ(dir.read(file).substr(0, 4), "\x89PNG") << file;
}

// ---------------------------------------------------------------- export

TEST(FennicCommands, ExportBlockNeedsTheManagersArea) {
    // This rig is built without the exportArea option, and the command must then refuse with -105
    // instead of writing anywhere.
    FennicRig rig;
    int kind = 0;
    EXPECT_EQ(rig.form->VirtF(406, &kind), -105);
}

// The block's head and size follow the shown channels and the phase chart;
// nothing past the block is written.
TEST(FennicCommands, ExportBlockLayout) {
    // The area of 1 << 20 bytes is far larger than the block, which leaves room behind it for the
    // check that nothing is written there.
    FennicRig rig(RigOptions{.exportArea = 1 << 20});
    TForm_Fennic* form = rig.form;
    form->VirtF(kRemoteAddChannel, nullptr);
    ASSERT_EQ(form->NumChannels, 2);
    // Channel 2 on the second input.
    FennicChannelRecordT record;
    // Host channels count from 0, so 1 stands for channel 2, Channels[1] of the window.
    record.HostChannel = 1;
    record.Object = rig.inputs[1].get();
    ASSERT_EQ(form->VirtF(kRemoteInput, &record), 0);
    rig.SetSine(0, 1.0, 100.0);
    rig.SetSine(1, 0.5, 200.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(3.0);
    // Without the phase chart the block has one frequency column and one amplitude column for each
    // of the two channels, 1 + 2 = 3. With it each channel brings a phase column too, 1 + 2 * 2 =
    // 5.
    for (int phaseSize : {0, 1}) {
        SCOPED_TRACE(phaseSize);
        form->ComboBox_PhaseSize->SetItemIndex(phaseSize);
        // The area is filled anew before each export, so bytes still holding the filler were not
        // written by this one.
        std::fill(rig.area.begin(), rig.area.end(), '\x5a');
        int kind = 0;
        ASSERT_EQ(form->VirtF(406, &kind), 0);
        std::int32_t head[4];
        // The area is an array of characters, so the head is copied out and not read through a
        // cast pointer, which would break the alignment and aliasing rules.
        std::memcpy(head, rig.area.data(), sizeof head);
        EXPECT_EQ(head[0], 4);
        EXPECT_EQ(head[1], 2);
        EXPECT_EQ(head[2], phaseSize == 0 ? 3 : 5);
        const int n = head[3];
        ASSERT_GT(n, 0);
        // The size in bytes is the head of 16 plus columns times rows times 4. With 3 columns and
        // 400 rows, for instance, that is 16 + 4800 = 4816.
        const std::size_t end = sizeof head + static_cast<std::size_t>(head[2]) * n * sizeof(float);
        ASSERT_LT(end, rig.area.size());
        // This shows that the block reaches its full size, the check after it that it goes no
        // further. On a little-endian machine the byte is the top one of the last float and equals
        // the filler only for values beyond 1e15.
        EXPECT_NE(rig.area[end - 1], '\x5a');
        EXPECT_TRUE(std::all_of(rig.area.begin() + static_cast<std::ptrdiff_t>(end), rig.area.end(),
                                [](char c) { return c == '\x5a'; }));

        // Frequencies ascend; each channel's amplitude peaks at its own tone.
        std::vector<float> block(static_cast<std::size_t>(head[2]) * n);
        // The columns lie one behind the other with n floats each, frequencies first, so column c
        // starts at c * n.
        std::memcpy(block.data(), rig.area.data() + sizeof head, block.size() * sizeof(float));
        const float* f = block.data();
        for (int k = 1; k < n; ++k)
            ASSERT_GT(f[k], f[k - 1]) << k;
        // The position of the largest value in a column is looked up in the frequency column,
        // which gives the tone in Hz. This holds only because both columns have the same n rows.
        auto peakOf = [&](int column) {
            const float* a = block.data() + static_cast<std::size_t>(column) * n;
            return f[std::max_element(a, a + n) - a];
        };
        // With phases the columns alternate between amplitude and phase, so the second channel's
        // amplitude moves from column 2 to column 3.
        const int step = phaseSize == 0 ? 1 : 2;
        EXPECT_NEAR(peakOf(1), 100.0, 2.0);
        EXPECT_NEAR(peakOf(1 + step), 200.0, 2.0);
    }
}

// ---------------------------------------------------------------- remote use

class RemoteCommands : public ::testing::Test {
protected:
    // Each test calls this first with the layout its host is to report. A failing ASSERT in here
    // leaves only this helper, and the test body would go on.
    void Enter(int layout) {
        host = std::make_unique<HostInstrument>(&rig.manager, layout);
        ASSERT_EQ(rig.form->SetMI(host.get()), 0);
    }
    // The order matters: the window is stopped, then released from its host, and only then is the
    // host destroyed. Destroying the host earlier would leave the window with a pointer to an
    // object that is gone.
    void TearDown() override {
        if (rig.form->SwitchedOn)
            rig.form->VirtF(401, nullptr);
        rig.form->UnSetMI();
        host.reset();
    }

    // The rig is declared before the host and so destroyed after it, because the rig holds the
    // manager that the host was given as its owner.
    FennicRig rig;
    std::unique_ptr<HostInstrument> host;
};

TEST_F(RemoteCommands, TheHostsLayoutDecidesModeAndChannelNumbering) {
    // Layout 2 puts the window into mode 4; the tests that enter with layout 1 get mode 1 instead.
    Enter(2);
    TForm_Fennic* form = rig.form;
    EXPECT_EQ(host->layoutQueries, 1);
    EXPECT_EQ(form->HostChannelLayout, 2);
    EXPECT_EQ(form->AnalysisMode, 4);
    EXPECT_FALSE(form->Button_Clone->Visible());
    EXPECT_FALSE(form->VrPowerButton1->Visible());
    EXPECT_FALSE(form->Panel_NumChannels->Visible());
    EXPECT_NE(form->Caption().Pos("<- RC:"), 0);

    // Host channel 0 is the reference input, channel 4.
    FennicChannelRecordT record;
    // The host's numbering depends on the layout. Here 0 leads to Channels[3], whereas under
    // layout 1 host channel 1 is simply Channels[1].
    record.HostChannel = 0;
    record.Object = rig.inputs[2].get();
    EXPECT_EQ(form->VirtF(kRemoteDataModule, &record), 0);
    EXPECT_EQ(form->Channels[3]->RemoteSource, rig.inputs[2].get());
    // A channel number outside the window's range and a missing record get the same answer, -100,
    // and neither may touch a channel.
    record.HostChannel = 9;
    EXPECT_EQ(form->VirtF(kRemoteDataModule, &record), -100);
    EXPECT_EQ(form->VirtF(kRemoteDataModule, nullptr), -100);

    // The host's switch-off drops its data modules.
    EXPECT_EQ(form->VirtF(401, nullptr), 0);
    EXPECT_EQ(form->Channels[3]->RemoteSource, nullptr);
}

TEST_F(RemoteCommands, FrameSizeRateAndRangeOfTheHost) {
    Enter(1);
    TForm_Fennic* form = rig.form;
    EXPECT_EQ(form->AnalysisMode, 1);

    FennicFrameSizeRecordT frame{2048};
    EXPECT_EQ(form->VirtF(kRemoteSamplesPerFrame, &frame), 0);
    EXPECT_EQ(form->HostSamplesPerFrame, 2048);

    // The same sample rate changes nothing, even with another corner.
    const double sameRate = form->InputSampleRate;
    const double oldLowPass = form->InputLowPass;
    // The record holds pointers to these two variables, so giving them new values is enough for
    // the next command to see them.
    double rate = sameRate, lowPass = 123.0;
    FennicSampleRateRecordT rates{&rate, &lowPass};
    EXPECT_EQ(form->VirtF(kRemoteSampleRate, &rates), 0);
    EXPECT_DOUBLE_EQ(form->InputLowPass, oldLowPass);
    rate = 4096.0;
    lowPass = 1600.0;
    EXPECT_EQ(form->VirtF(kRemoteSampleRate, &rates), 0);
    EXPECT_DOUBLE_EQ(form->InputSampleRate, 4096.0);
    EXPECT_DOUBLE_EQ(form->InputLowPass, 1600.0);
    // NaN compares unequal to any rate and so cannot be caught as an unchanged one; the command
    // has to refuse it explicitly.
    rate = std::nan("");
    EXPECT_EQ(form->VirtF(kRemoteSampleRate, &rates), -100);

    // While the host is off only the FFT settings follow its range.
    FennicFrequencyRecordT fmin{20.0}, fmax{500.0};
    EXPECT_EQ(form->VirtF(kRemoteAnalysisFmin, &fmin), 0);
    EXPECT_EQ(form->VirtF(kRemoteAnalysisFmax, &fmax), 0);
    EXPECT_DOUBLE_EQ(form->FftFrame->AnalysisFmin, 20.0);
    EXPECT_DOUBLE_EQ(form->FftFrame->AnalysisFmax, 500.0);
    EXPECT_FALSE(form->SwitchedOn);
    // No notice to the manager means that the window was not started for a moment and stopped
    // again while taking the range.
    EXPECT_EQ(rig.manager.Count(InstrumentRequest::OnOffChanged), 0);

    // A switched-on host restarts its window with the new range.
    host->SwitchedOn = true;
    fmax.Frequency = 400.0;
    EXPECT_EQ(form->VirtF(kRemoteAnalysisFmax, &fmax), 0);
    EXPECT_DOUBLE_EQ(form->FftFrame->AnalysisFmax, 400.0);
    EXPECT_TRUE(form->SwitchedOn);
    host->SwitchedOn = false;
}

TEST_F(RemoteCommands, InputsAndMeasurandsChosenByTheHost) {
    Enter(1);
    TForm_Fennic* form = rig.form;
    FennicChannelRecordT record;
    record.HostChannel = 1;
    // The input is taken from the rig, so it is one of those the channel offers.
    record.Object = rig.inputs[3].get();
    EXPECT_EQ(form->VirtF(kRemoteInput, &record), 0);
    EXPECT_EQ(form->Channels[1]->AnalogInput(), rig.inputs[3].get());

    // An input the channel does not offer is refused.
    VAZInput stranger;
    // This input exists only in the test and is in no channel's list. The refusal is -105, not the
    // -100 given for a bad record, and the channel must keep its previous input.
    record.Object = &stranger;
    EXPECT_EQ(form->VirtF(kRemoteInput, &record), -105);
    EXPECT_EQ(form->Channels[1]->AnalogInput(), rig.inputs[3].get());

    // The record is used again with host channel 1 still in it. For this command the index travels
    // in Argument and no object is needed.
    record.Object = nullptr;
    record.Argument = 1;
    EXPECT_EQ(form->VirtF(kRemoteTimeIndex, &record), 0);
    EXPECT_EQ(form->Channels[1]->GetInput24()->GetActiveTimeIndex(), 1);
}

TEST(FennicCommands, HostChannelsAreAddedAndRemoved) {
    FennicRig rig;
    // Counting starts at the one channel of a new window: two additions give 3 and one removal
    // leaves 2.
    EXPECT_EQ(rig.form->VirtF(kRemoteAddChannel, nullptr), 0);
    EXPECT_EQ(rig.form->VirtF(kRemoteAddChannel, nullptr), 0);
    EXPECT_EQ(rig.form->NumChannels, 3);
    EXPECT_EQ(rig.form->VirtF(kRemoteRemoveChannel, nullptr), 0);
    EXPECT_EQ(rig.form->NumChannels, 2);
}

} // namespace

namespace {

// The instrument language chosen by the manager translates the window, its
// lists and the report variable names.
TEST(FennicCommands, WindowTakesTheInstrumentLanguage) {
    // The language is chosen before the window exists, as it is during creation that the texts are
    // translated.
    _FundelLanguageID = "en";
    {
        FennicRig rig;
        TForm_Fennic* form = rig.form;
        EXPECT_EQ(form->Panel_NumChannels->Caption(), "1 channel");
        EXPECT_EQ(form->TabSheet_Mode->Caption(), "Mode");
        EXPECT_EQ(form->Button_Clone->Caption(), "Clone");
        EXPECT_EQ(form->cxComboBox_Mode->Items()->Item(1).Description, "FFT with manual settings");
        EXPECT_EQ(form->ReportVariableNames[5], "Signal source channel 2");
        EXPECT_EQ(form->ReportVariableNames[24], "Measurement chart");
    }
    // The language is global, so German is put back once the window is gone; other tests compare
    // captions such as "1 Kanal".
    _FundelLanguageID = "";
    UseLanguage("de");
}

} // namespace
