// The analyzers the oscilloscope opens from its page "FFT", run against the
// analyzer module itself: the manager creates them from the loaded module, a
// listening window beside the analyzer notes every command in order.
#include "OskelRigSupport.h"
#include "OskelSignalFrame.h"

#include "FennicRemote.h"
#include "ImageComboBox.h"
#include "InstrumentChannel.h"
#include "PluginModule.h"
#include "QuietInstrument.h"
#include "RemoteInstrument.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using oskel_rig::OskelRig;
using oskel_rig::RigOptions;

// A path given by the build wins. Otherwise the oscilloscope module's file name is replaced:
// "/b/x.pxi" has its last slash at 2, so substr keeps the first 3 characters and the result is
// "/b/Fennic.pxi". Without a slash rfind returns npos, adding 1 wraps to 0, and the bare file name
// is left. Only forward slashes count as separators.
std::string AnalyzerModulePath() {
#ifdef FENNIC_MODULE_PATH
    return FENNIC_MODULE_PATH;
#else
    // The analyzer module is built next to the oscilloscope's.
    std::string path = OSKEL_MODULE_PATH;
    return path.substr(0, path.rfind('/') + 1) + "Fennic.pxi";
#endif
}

// A remote window listed beside the analyzer: notes each command with its
// payload as text.
class Listener : public QuietInstrument {
public:
    // The log is borrowed, not owned. It must outlive the window, which belongs to the owner given
    // here.
    Listener(TComponent* owner, std::vector<std::string>* log) : QuietInstrument(owner), log_(log) {}
    UnicodeString ClassName() const override { return "Listener"; }

    // Every command leaves exactly one entry, so the position in the log is the order of arrival.
    // Codes without a case are logged as the bare number, as with "8". The channel cast is done
    // before the code is known, which is harmless as long as the pointer is followed only in the
    // cases that carry a channel record.
    int VirtF(int code, void* arg) override {
        std::string entry = std::to_string(code);
        const auto* channel = static_cast<const FennicChannelRecordT*>(arg);
        switch (code) {
        case kRemoteInput:
            entry += ":" + std::to_string(channel->HostChannel);
            break;
        case kRemoteTimeIndex:
            entry += ":" + std::to_string(channel->HostChannel) + "/" +
                     std::to_string(channel->Argument);
            break;
        case kRemoteSamplesPerFrame:
            entry += ":" + std::to_string(static_cast<FennicFrameSizeRecordT*>(arg)->SamplesPerFrame);
            break;
        case kRemoteSampleRate:
            // The record holds a pointer to the rate, not the rate itself, hence the extra
            // dereference. The fraction is cut off, so 12000.0 is logged as 12000.
            entry += ":" + std::to_string(static_cast<long>(
                               *static_cast<FennicSampleRateRecordT*>(arg)->SampleRate));
            break;
        case kRemoteAnalysisFmin:
        case kRemoteAnalysisFmax: {
            // %g drops trailing zeros, so 500.0 is logged as ":500" and 0.5 as ":0.5". The
            // expected strings rely on this form.
            char text[32];
            std::snprintf(text, sizeof text, ":%g",
                          static_cast<FennicFrequencyRecordT*>(arg)->Frequency);
            entry += text;
            break;
        }
        default:
            break;
        }
        log_->push_back(entry);
        return 0;
    }

private:
    // Points to the fixture's log.
    std::vector<std::string>* log_;
};

// SetUp loads the analyzer module, Start builds an oscilloscope whose manager answers creation
// requests from that module, and the tests then press the scope's buttons. Windows made by the
// module run its code, so the module has to stay loaded until the rig with all its windows is
// gone.
class RemoteTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test has to cope with a module
    // that is not loaded.
    void SetUp() override { ASSERT_TRUE(module.Load(AnalyzerModulePath().c_str())) << module.error; }
    void TearDown() override {
        // Closed windows are freed before the module goes.
        ProcessMessages();
        // The rig is dropped explicitly because log is declared after it and would be destroyed
        // first, while a listener owned by the rig's manager still holds its address.
        rig.reset();
    }

    // The oscilloscope of the type; the manager creates analyzers of the
    // available types, each with a listener in front when `listen` is set.
    void Start(unsigned type, std::set<unsigned> available = {400, 401, 410}, int channels = 1) {
        // Calling Start again replaces the rig. The sample rate set here comes back in the command
        // log as "311:12000".
        RigOptions options;
        options.type = type;
        options.sampleRate = 12000.0;
        rig.emplace(options, std::vector<std::string>{"NumChannels=" + std::to_string(channels)});
        // The answer function outlives this call, so the set of types is captured by value. The
        // listen flag is read through this at the moment of a request and may be set any time
        // before the button is pressed.
        rig->manager.answer = [this, available](WPARAM code, LPARAM arg) -> LRESULT {
            if (code != InstrumentRequest::CreateOfType)
                return 0;
            const auto wanted = static_cast<unsigned>(arg);
            // The request is noted before availability is checked, so refused types show up in the
            // list as well. Answering 0 means that no window was created.
            requested.push_back(wanted);
            if (!available.count(wanted))
                return 0;
            TForm_VAZInstrument* analyzer = CreateAnalyzer(wanted);
            // The listener is entered under the analyzer's own type number and before the answer
            // is returned. It is therefore in the list by the time the scope learns of the
            // analyzer, and sees the commands from the first one on.
            if (listen)
                form()->RemoteInstruments->AddRI(wanted, new Listener(&rig->manager, &log));
            // The window travels as a plain integer, so the address must be that of the
            // TComInstrument base. The static_cast adjusts it before the type is lost. A null
            // analyzer stays null and reads as a refusal.
            return reinterpret_cast<LRESULT>(static_cast<TComInstrument*>(analyzer));
        };
    }

    // The manager's creation sequence for an analyzer on the rig's inputs.
    TForm_VAZInstrument* CreateAnalyzer(unsigned type) {
        // Creates the window and takes it through its setup calls in a fixed order. Most arguments
        // are addresses of locals, which therefore stay alive until the whole sequence is done.
        // The result is null when the module yields no window or one of another class.
        TComInstrument* window = module.Create(&rig->manager, type);
        auto* analyzer = dynamic_cast<TForm_VAZInstrument*>(window);
        if (!analyzer)
            return nullptr;
        window->SetMajorVersion(1);
        window->SetMinorVersion(9);
        window->VirtF(410, nullptr);
        // Both lists hold the rig's own inputs, the ones the scope uses. That is why the tests can
        // compare input identifiers between scope and analyzer channels.
        std::vector<VAZInput*> analog = rig->Inputs();
        window->VirtF(112, &analog);
        std::vector<VAZInput*> digital = rig->Inputs();
        window->VirtF(114, &digital);
        std::vector<Sensor*> sensors;
        for (auto& s : rig->sensors)
            sensors.push_back(s.get());
        window->VirtF(110, &sensors);
        unsigned t = type;
        window->VirtF(102, &t);
        std::vector<OutputGenericT*> outputs;
        window->VirtF(107, &outputs);
        // Instances count from 1. The analyzer joins the list only at the end, so the first one
        // gets 0 + 1 = 1 and a second one 2.
        int instance = static_cast<int>(analyzers.size()) + 1;
        window->VirtF(106, &instance);
        unsigned limitMode = 0, cornerKind = 0;
        CornerModeArgT corner{&limitMode, &cornerKind};
        window->VirtF(111, &corner);
        // Only the first channel's input is configured here. The inputs of further channels have
        // to arrive as commands from the scope.
        TStringList first;
        first.Add("Input 0=" + rig->InputID(0));
        ConfigIOT config(&first);
        unsigned pass = 0;
        ConfigPassArgT passArg{&config, &pass};
        window->VirtF(101, &passArg);
        bool magnetic = false;
        window->VirtF(100, &magnetic);
        std::uint8_t order = 4;
        window->VirtF(104, &order);
        float rates[2] = {8.0f, 8.0f};
        window->VirtF(105, rates);
        // Entered last, so Analyzer() never returns a window whose setup is still running.
        analyzers.push_back(analyzer);
        return analyzer;
    }

    TForm_Oskel* form() { return rig->form; }
    OskelChannel* channel(int i) { return rig->Channel(i); }
    // The newest analyzer, or null if none was created. Closing does not remove an entry, so a
    // non-null result does not prove that the window still exists.
    TForm_VAZInstrument* Analyzer() { return analyzers.empty() ? nullptr : analyzers.back(); }
    // Counts the entries of the scope's list over the three analyzer types. A listener is entered
    // under such a type too and would be counted, so the tests that use this count leave listen
    // off.
    int Remotes() {
        int n = 0;
        for (unsigned type : {400u, 401u, 410u})
            n += form()->RemoteInstruments->GetNumRIsOfType(type);
        return n;
    }
    // A missing panel gives "?", which matches no expected caption, so the comparison fails
    // instead of a null pointer being followed.
    static UnicodeString CountCaption(TForm_VAZInstrument* analyzer) {
        auto* panel = dynamic_cast<TPanel*>(analyzer->FindComponent("Panel_NumChannels"));
        return panel ? panel->Caption() : UnicodeString("?");
    }
    // 1 spectra, 4 transfer functions.
    static int AnalysisMode(TForm_VAZInstrument* analyzer) {
        // A missing box gives -1, which is neither of the two modes.
        auto* box = dynamic_cast<TImageComboBox*>(analyzer->FindComponent("cxComboBox_Mode"));
        return box ? box->Value() : -1;
    }
    void Press(TSpeedButton* button) { button->Click(); }
    // "+" and "-" as the user presses them: a disabled button does nothing.
    void PressAdd() {
        if (form()->Button_AddChannel->Enabled())
            form()->Button_AddChannelClick(form()->Button_AddChannel);
    }
    void PressRemove() {
        if (form()->Button_RemoveChannel->Enabled())
            form()->Button_RemoveChannelClick(form()->Button_RemoveChannel);
    }

    // Declared before the rig, so it is also destroyed after it.
    PluginModule module;
    // Optional, so that tests with several cases can drop one oscilloscope and build the next
    // within the same fixture.
    std::optional<OskelRig> rig;
    std::vector<TForm_VAZInstrument*> analyzers;
    // Types the scope asked the manager for, in order and including those refused.
    std::vector<unsigned> requested;
    std::vector<std::string> log;
    bool listen = false;
};

// ---------------------------------------------------------------- opening

TEST_F(RemoteTest, SpectrumAnalyzerOpensAsRemoteWindowWithEveryChannel) {
    Start(310, {400, 401, 410}, 2);
    form()->SetBounds(100, 50, 800, 600);
    Press(form()->SpeedButton_FFT);
    ASSERT_TRUE(form()->SpeedButton_FFT->Down());
    // A scope of type 310 goes straight to 410, although 400 and 401 could be had as well.
    EXPECT_EQ((std::vector<unsigned>{410}), requested);
    TForm_VAZInstrument* analyzer = Analyzer();
    ASSERT_NE(analyzer, nullptr);
    EXPECT_EQ(1, Remotes());
    EXPECT_EQ(form(), analyzer->MainInstrument);
    // It asked the window which analysis to run and runs spectra.
    EXPECT_EQ(1, AnalysisMode(analyzer));
    EXPECT_EQ("2 Kanäle", CountCaption(analyzer));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(channel(i)->GetInput24()->GetActiveChannelID(),
                  analyzer->Channels[static_cast<std::size_t>(i)]->GetInput24()->GetActiveChannelID())
            << i;
    // Record options for a 2^n record, the trigger page in front, the
    // analyzer at the right edge of the window.
    EXPECT_TRUE(form()->CheckBox_2n->Visible());
    EXPECT_TRUE(form()->CheckBox_2n->Checked());
    EXPECT_FALSE(form()->CheckBox_Posttrigger->Checked());
    EXPECT_EQ(form()->TabSheet_Trigger, form()->PageControl_Settings->ActivePage());
    // With the bounds set above this is 100 + 800 = 900 for the left edge and 50 for the top.
    EXPECT_EQ(form()->Left() + form()->Width(), analyzer->Left());
    EXPECT_EQ(form()->Top(), analyzer->Top());
    // The window's answer to the analyzer's question.
    int answer = 0;
    EXPECT_EQ(0, form()->VirtF(kRemoteHostLayout, &answer));
    EXPECT_EQ(1, answer);
    // Without a place for the answer the call reports -100 instead of writing.
    EXPECT_EQ(-100, form()->VirtF(kRemoteHostLayout, nullptr));

    // Released: the analyzer closes, the record options go back.
    Press(form()->SpeedButton_FFT);
    // The list is checked only after the messages have been processed, because a closed window is
    // freed from there.
    ProcessMessages();
    EXPECT_EQ(0, Remotes());
    EXPECT_FALSE(form()->CheckBox_2n->Visible());
    EXPECT_FALSE(form()->CheckBox_2n->Checked());
    EXPECT_TRUE(form()->CheckBox_Posttrigger->Visible());
}

TEST_F(RemoteTest, CommandsInOrderWhenOpening) {
    struct Case {
        const char* name;
        int channels;
        bool transfer;
        const char* expected;
    } cases[] = {
        // Channels added up to the scope's count, input and time index of
        // every channel, rates, widest band of the shown channels (the hidden
        // fourth one is not asked); the record length went out with 2^n.
        {"spectra", 3, false,
         "310:32768 8 8 307:0 308:0/0 307:1 308:1/0 307:2 308:2/0 311:12000 313:500 312:1"},
        // One analyzer channel per response channel.
        {"transfer", 3, true,
         "310:32768 8 307:0 308:0/0 307:1 308:1/0 307:2 308:2/0 311:12000 313:500 312:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag must be set before the button is pressed. The lists are emptied for each case,
        // because the log would otherwise begin with the commands of the previous case and the
        // analyzer pointers would refer to windows of a destroyed rig.
        listen = true;
        log.clear();
        analyzers.clear();
        Start(310, {410}, c.channels);
        // The widest band of the first three channels is min(5, 1, 10) = 1 to max(200, 500, 300) =
        // 500, logged as "313:500" and "312:1". The fourth channel's 0.5 and 800 would widen it on
        // both sides and so reveal a hidden channel being included.
        const double fmin[] = {5.0, 1.0, 10.0, 0.5}, fmax[] = {200.0, 500.0, 300.0, 800.0};
        for (int i = 0; i < 4; ++i) {
            channel(i)->signalFrame->VrNumEdit_fmin->SetValue(fmin[i]);
            channel(i)->signalFrame->VrNumEdit_fmax->SetValue(fmax[i]);
            channel(i)->signalFrame->FminChanged(true);
            channel(i)->signalFrame->FmaxChanged(true);
        }
        Press(c.transfer ? form()->SpeedButton_FRF : form()->SpeedButton_FFT);
        ASSERT_NE(Analyzer(), nullptr);
        // Joined into one string, so a failure prints the whole sequence and an additional,
        // missing or swapped command is noticed.
        std::string joined;
        for (const std::string& entry : log)
            joined += (joined.empty() ? "" : " ") + entry;
        EXPECT_EQ(c.expected, joined);
        EXPECT_EQ(c.transfer ? 4 : 1, AnalysisMode(Analyzer()));
        EXPECT_EQ(c.transfer ? "2 Kanäle" : "3 Kanäle", CountCaption(Analyzer()));
        ProcessMessages();
        rig.reset();
    }
}

TEST_F(RemoteTest, TransferAnalyzerWithOneChannelAddsTheResponseChannel) {
    Start(310, {410}, 1);
    // Kept before the press, because the transfer mode paints this channel black and hands its
    // colour to the response channel.
    const TColor first = channel(0)->colour;
    Press(form()->SpeedButton_FRF);
    ASSERT_TRUE(form()->SpeedButton_FRF->Down());
    TForm_VAZInstrument* analyzer = Analyzer();
    ASSERT_NE(analyzer, nullptr);
    // A transfer function needs an excitation and a response, so the scope adds its second channel
    // by itself and gives it the first one's upper band limit.
    EXPECT_EQ(2, form()->channelCount);
    EXPECT_EQ(channel(0)->signalFrame->VrNumEdit_fmax->Value(),
              channel(1)->signalFrame->VrNumEdit_fmax->Value());
    EXPECT_EQ(4, AnalysisMode(analyzer));
    EXPECT_EQ("1 Kanal", CountCaption(analyzer));
    int answer = 0;
    EXPECT_EQ(0, form()->VirtF(kRemoteHostLayout, &answer));
    // The window answers 2 for transfer functions and 1 for spectra. The analyzer turns this into
    // its own mode, 4 or 1.
    EXPECT_EQ(2, answer);
    // Excitation "In" in black, the response in the excitation's colour.
    EXPECT_EQ("In", channel(0)->tabSheet->Caption());
    EXPECT_EQ(clBlack, channel(0)->colour);
    EXPECT_EQ("1", channel(1)->tabSheet->Caption());
    EXPECT_EQ(first, channel(1)->colour);
    // Two channels stay.
    EXPECT_FALSE(form()->Button_RemoveChannel->Enabled());
    PressRemove();
    EXPECT_EQ(2, form()->channelCount);
    // More channels reach the analyzer first; removing goes back to two.
    PressAdd();
    // The scope now has three channels, one excitation and two responses, so the analyzer shows
    // two. Removal is possible at three and blocked again at two.
    EXPECT_EQ("2 Kanäle", CountCaption(analyzer));
    EXPECT_TRUE(form()->Button_RemoveChannel->Enabled());
    PressRemove();
    EXPECT_EQ("1 Kanal", CountCaption(analyzer));
    EXPECT_FALSE(form()->Button_RemoveChannel->Enabled());

    // Released: the analyzer closes and the channels get their own roles.
    Press(form()->SpeedButton_FRF);
    ProcessMessages();
    EXPECT_EQ(0, Remotes());
    EXPECT_EQ("1", channel(0)->tabSheet->Caption());
    EXPECT_EQ(first, channel(0)->colour);
    EXPECT_EQ("2", channel(1)->tabSheet->Caption());
    // Without the transfer mode the lower limit of two no longer holds, so the second channel may
    // be removed again.
    EXPECT_TRUE(form()->Button_RemoveChannel->Enabled());
    EXPECT_FALSE(form()->CheckBox_2n->Visible());
    EXPECT_FALSE(form()->CheckBox_2n->Checked());
}

TEST_F(RemoteTest, SwitchingModesLeavesOneAnalyzer) {
    Start(310, {410}, 2);
    Press(form()->SpeedButton_FFT);
    TForm_VAZInstrument* spectra = Analyzer();
    ASSERT_NE(spectra, nullptr);
    Press(form()->SpeedButton_FRF);
    // The first one has left before the second one came.
    ASSERT_EQ(2u, analyzers.size());
    // The old window is looked at before the messages are processed. It is freed there, and the
    // pointer must not be used afterwards.
    EXPECT_EQ(nullptr, spectra->MainInstrument);
    ProcessMessages();
    EXPECT_EQ(1, Remotes());
    EXPECT_EQ(Analyzer(), form()->RemoteInstruments->GetFirstRI());
    // The old window's release does not reach the new mode.
    EXPECT_TRUE(form()->SpeedButton_FRF->Down());
    EXPECT_FALSE(form()->SpeedButton_FFT->Down());
    EXPECT_EQ("In", channel(0)->tabSheet->Caption());
    EXPECT_TRUE(form()->CheckBox_2n->Checked());
    EXPECT_EQ(4, AnalysisMode(Analyzer()));

    // And back: roles restored, spectra again.
    Press(form()->SpeedButton_FFT);
    ProcessMessages();
    EXPECT_EQ(1, Remotes());
    EXPECT_TRUE(form()->SpeedButton_FFT->Down());
    EXPECT_FALSE(form()->SpeedButton_FRF->Down());
    EXPECT_EQ("1", channel(0)->tabSheet->Caption());
    EXPECT_EQ(1, AnalysisMode(Analyzer()));
    EXPECT_EQ("2 Kanäle", CountCaption(Analyzer()));
}

TEST_F(RemoteTest, ClosedFromTheAnalyzerSide) {
    Start(310, {410}, 2);
    Press(form()->SpeedButton_FRF);
    ASSERT_NE(Analyzer(), nullptr);
    // Closing the analyzer's own window has to lead to the same state as releasing the button:
    // both buttons up, the channels' own captions back, and the record options hidden.
    Analyzer()->Close();
    ProcessMessages();
    EXPECT_EQ(0, Remotes());
    EXPECT_FALSE(form()->SpeedButton_FRF->Down());
    EXPECT_FALSE(form()->SpeedButton_FFT->Down());
    EXPECT_EQ("1", channel(0)->tabSheet->Caption());
    EXPECT_EQ("2", channel(1)->tabSheet->Caption());
    EXPECT_FALSE(form()->CheckBox_2n->Visible());
    EXPECT_FALSE(form()->CheckBox_2n->Checked());
    EXPECT_TRUE(form()->Button_RemoveChannel->Enabled());
    int answer = 0;
    form()->VirtF(kRemoteHostLayout, &answer);
    // The variable starts at 0, so a 1 shows that the window did answer and is back at the layout
    // for spectra.
    EXPECT_EQ(1, answer);
}

TEST_F(RemoteTest, AnalyzerTypeByVariant) {
    struct Case {
        unsigned scope;
        std::set<unsigned> available;
        // The expected requests show the order of attempts. Type 300 asks for 400 first and turns
        // to 410 only after a refusal. Types 301 and 310 ask once, for 401 and 410, and give up if
        // refused, even when other analyzers are available.
        std::vector<unsigned> requested;
        bool opened;
    } cases[] = {
        {301, {400, 401, 410}, {401}, true},
        {300, {400, 401, 410}, {400}, true},
        // Without the middle analyzer the full one runs spectra.
        {300, {410}, {400, 410}, true},
        {310, {400, 401}, {410}, false},
        {301, {}, {401}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scope);
        requested.clear();
        analyzers.clear();
        Start(c.scope, c.available, 1);
        // The scope is running when the button is pressed, so the checks below can tell whether
        // opening, or failing to open, leaves it stopped.
        ASSERT_EQ(0, rig->SwitchOn());
        Press(form()->SpeedButton_FFT);
        EXPECT_EQ(c.requested, requested);
        EXPECT_EQ(c.opened, form()->SpeedButton_FFT->Down());
        EXPECT_EQ(c.opened ? 1 : 0, Remotes());
        // Running before, running after.
        EXPECT_TRUE(form()->SwitchedOn);
        if (c.opened) {
            EXPECT_EQ(1, AnalysisMode(Analyzer()));
            // An analyzer opened on a running scope is started along with it.
            EXPECT_TRUE(Analyzer()->SwitchedOn);
        } else {
            EXPECT_FALSE(form()->CheckBox_2n->Visible());
        }
        ProcessMessages();
        rig.reset();
    }
}

TEST_F(RemoteTest, AnalyzerFollowsStartStopAndInputs) {
    Start(310, {410}, 2);
    Press(form()->SpeedButton_FFT);
    TForm_VAZInstrument* analyzer = Analyzer();
    ASSERT_NE(analyzer, nullptr);
    // Opened on a stopped scope, the analyzer stays off until the scope starts.
    EXPECT_FALSE(analyzer->SwitchedOn);
    ASSERT_EQ(0, rig->SwitchOn());
    EXPECT_TRUE(analyzer->SwitchedOn);
    rig->Cycles(2);
    ASSERT_EQ(0, rig->SwitchOff());
    EXPECT_FALSE(analyzer->SwitchedOn);

    // A new input of a scope channel is the analyzer channel's input too.
    TFrame_SignalOsk* frame = channel(1)->signalFrame;
    // The box is set and its change handler called by hand, as a selection by the user would do.
    frame->ComboBox_Inputs->SetItemIndex(3);
    frame->ComboBox_InputsChange(frame->ComboBox_Inputs);
    EXPECT_EQ(rig->InputID(3), analyzer->Channels[1]->GetInput24()->GetActiveChannelID());
}

TEST_F(RemoteTest, FollowsTheWindowOnlyWhileActive) {
    Start(310, {410}, 1);
    Press(form()->SpeedButton_FFT);
    TForm_VAZInstrument* analyzer = Analyzer();
    ASSERT_NE(analyzer, nullptr);
    // Moved away from the scope first, so the position checked below can only come from the window
    // message.
    analyzer->SetBounds(0, 0, analyzer->Width(), analyzer->Height());
    LRESULT result = 0;
    form()->Show();
    ASSERT_TRUE(form()->Active());
    form()->SetBounds(200, 120, 600, 400);
    form()->Dispatch(WM_MOVE, 0, 0, result);
    // The scope's new right edge, 200 + 600 = 800, at its new top of 120.
    EXPECT_EQ(800, analyzer->Left());
    EXPECT_EQ(120, analyzer->Top());
    analyzer->Show();
    ASSERT_FALSE(form()->Active());
    // Following this move would put the analyzer at 300 + 600 = 900 and 10. With the analyzer
    // active it stays where it was.
    form()->SetBounds(300, 10, 600, 400);
    form()->Dispatch(WM_MOVE, 0, 0, result);
    EXPECT_EQ(800, analyzer->Left());
    EXPECT_EQ(120, analyzer->Top());
}

TEST_F(RemoteTest, SettingsKeepTheMode) {
    // 0 is neither button, 1 the spectra and 2 the transfer functions.
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        requested.clear();
        Start(310, {410}, 2);
        if (mode == 1)
            Press(form()->SpeedButton_FFT);
        if (mode == 2)
            Press(form()->SpeedButton_FRF);
        const TStringList written = rig->Written();
        EXPECT_GE(written.IndexOf("FFTMode=" + IntToStr(mode)), 0);
        ProcessMessages();
        rig.reset();

        // Reading puts the button down; the analyzer itself comes back with
        // the remote windows of the settings, not from the button.
        rig.emplace(RigOptions{}, std::vector<std::string>{"NumChannels=2",
                                                           "FFTMode=" + std::to_string(mode)});
        EXPECT_EQ(mode == 1, form()->SpeedButton_FFT->Down());
        EXPECT_EQ(mode == 2, form()->SpeedButton_FRF->Down());
        // The new rig's manager has been asked for no window at all, even in the modes whose
        // button is down.
        EXPECT_EQ(0, rig->manager.Count(InstrumentRequest::CreateOfType));
        rig.reset();
    }
}

} // namespace
