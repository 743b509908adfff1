// The signal pages and frames against a small analyzer and channels that
// implement the host interfaces: measurand and unit texts per analysis mode,
// transfer-function roles, the microphone check, the settings keys and the
// frame parent rule.
#include "FennicSignalFrames.h"

#include "Classes.h"
#include "Gettext.h"
#include "Inihelper.h"
#include "InstrumentChannel.h"
#include "QuantityDB.h"
#include "RecordingManager.h"
#include "ScriptedDeviceT.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "VAZInstrument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds an analyzer window with four channels and drives its signal pages through combo box
// selections, mode changes and notifications, then compares texts, factors, colours and stored
// keys. SignalFramesTest connects sensors to four inputs and hands these to FakeAnalyzer, which
// creates the pages and the FakeChannel objects; the pages pass their frames back through
// SetSignalPage. What the frames then report lands in plain members of the two fakes, where the
// tests read it. TransferModeTest and TransferCheckTest add their own starting state, so the SetUp
// of the base class has to run before theirs.
class FakeAnalyzer;

// A channel that records what the frames ask of it.
class FakeChannel : public InstrumentChannelT, public FennicChannelHost {
public:
    FakeChannel(TForm_VAZInstrument* instrument, FennicWindowHost* window)
        : InstrumentChannelT(instrument), window(window) {}

    InstrumentChannelT* GetInstrumentChannel() override { return this; }
    FennicWindowHost* GetWindowHost() const override { return window; }
    TColor GetColor() const override { return color; }
    void SetColor(TColor c) override { color = c; }
    TColor GetColor2() const override { return color2; }
    void SetColor2(TColor c) override { color2 = c; }
    // Hands out the address of the member, so a tab that keeps this pointer sees a later SetColor
    // without being told. The color member must therefore live as long as the page that points to
    // it.
    TColor* GetColorRef() override { return &color; }
    void ApplyColor() override { ++colorApplied; }
    bool IsShown() const override { return shown; }
    // Hiding has two effects: the flag that IsShown reports and the tab itself. The null check
    // covers a channel that has not yet received its page through SetSignalPage.
    void Hide() override {
        shown = false;
        if (page != nullptr)
            page->SetTabVisible(false);
    }
    void SetStatusText(int panel, const UnicodeString& text) override { status[panel] = text; }
    double GetUnitFactor() const override { return unitFactor; }
    void SetUnitFactor(double f) override { unitFactor = f; }
    double GetLevelFactor() const override { return levelFactor; }
    void SetLevelFactor(double f) override { levelFactor = f; }
    bool GetShowsDB() const override { return dB; }
    void SetShowsDB(bool on) override { dB = on; }
    void SetAnnotationText(const UnicodeString& text) override { annotation = text; }
    void SetPeakListUnitCaption(const UnicodeString& text) override { peakCaption = text; }
    void UpdateSpectrumSeries() override {}
    void Redraw() override { ++redraws; }
    void SetAmplitudeParameter(int position) override { parameter = position; }
    void ShowEstimator(int e) override { estimator = e; }
    int GetEstimator() const override { return estimator; }
    // Ignores its argument and refills the input list of this channel's frame from the channel's
    // own input object. Passing nullptr is therefore enough to fill the list for the first time.
    void UpdateInputStatus(VAZInput*) override {
        if (signal != nullptr)
            GetInput24()->UpdateInputBox(signal->ComboBox_Inputs);
    }
    // A sensor counts as connected only when the channel has a current input and that input has a
    // sensor; without an input the flag is cleared instead of keeping its last value.
    void UpdateSensorStatus() override {
        VAZInput* input = GetInput24()->GetCurrentInput();
        GetInput24()->SetSensorConnected(input != nullptr && input->GetSensor() != nullptr);
    }
    void CopySignalSettingsTo(FennicChannelHost* target) override { copiedTo.push_back(target); }
    // Stores four borrowed pointers; the channel does not delete them. In this class nothing else
    // sets them, so signal stays null until the pages have built this channel's tab.
    void SetSignalPage(TColorTabSheet* p, TFrame_SignalFyx* s, TFrame_SignalAcousticsFyx* a,
                       TFrame_SignalAcousticsFyx* lf) override {
        page = p;
        signal = s;
        acoustics = a;
        acousticsLF = lf;
    }
    TColorTabSheet* GetSignalPage() const override { return page; }
    TFrame_SignalFyx* GetSignalFrame() const override { return signal; }
    TFrame_SignalAcousticsFyx* GetAcousticsFrame() const override { return acoustics; }
    TFrame_SignalAcousticsFyx* GetAcousticsLFFrame() const override { return acousticsLF; }

    FennicWindowHost* window;
    TColor color = clRed;
    TColor color2 = clRed;
    bool shown = true;
    // Last text per status panel, keyed by panel number. The tests read panel 2 for the measurand
    // and panel 4 for the gain; reading a panel that was never written creates an empty entry.
    std::map<int, UnicodeString> status;
    // Multiplier for the displayed quantity, which is squared in mode 3 and relative to the input
    // in mode 4. levelFactor stays the plain multiplier of the channel's own unit: for mm/s in
    // mode 3 the pair is 1e6 and 1e3.
    double unitFactor = 1.0;
    double levelFactor = 1.0;
    bool dB = false;
    UnicodeString annotation;
    UnicodeString peakCaption;
    // Starts at -1, which is no list position, so a value of 1 after construction proves that the
    // frame reported its default.
    int parameter = -1;
    int estimator = 0;
    int redraws = 0;
    int colorApplied = 0;
    // Targets in call order, so a test can check both which channels were addressed and in which
    // sequence.
    std::vector<FennicChannelHost*> copiedTo;
    TColorTabSheet* page = nullptr;
    TFrame_SignalFyx* signal = nullptr;
    TFrame_SignalAcousticsFyx* acoustics = nullptr;
    TFrame_SignalAcousticsFyx* acousticsLF = nullptr;
};

// An analyzer window with four channels on the signal pages; the input
// notifications reach the frames as in the real window.
class FakeAnalyzer : public TForm_VAZInstrument, public FennicWindowHost {
public:
    // The pages are created and initialised before the first channel exists, and the array starts
    // with null pointers, so GetChannel returns nullptr for a slot that is not filled yet. Each
    // channel is registered with the window, given its index and stored in the array before
    // Pages->AddChannel builds its tab, so code that looks the channel up during that call finds
    // it.
    explicit FakeAnalyzer(TComponent* owner) : TForm_VAZInstrument(owner) {
        Pages = new TFrame_SignalsFyx(this);
        Pages->Init();
        for (int i = 0; i < 4; ++i) {
            auto* channel = new FakeChannel(this, this);
            AddChannel(channel);
            channel->SetIndex(i);
            channels[static_cast<std::size_t>(i)] = channel;
            Pages->AddChannel(channel);
        }
    }
    // The channels are allocated with new and owned here. Each one is taken out of the base class
    // list before it is deleted, so that list does not keep a dangling pointer, and this happens
    // before the base destructor runs.
    ~FakeAnalyzer() override {
        for (FakeChannel* channel : channels) {
            RemoveChannel(channel);
            delete channel;
        }
    }
    UnicodeString ClassName() const override { return "FakeAnalyzer"; }

    // ---- window host ----
    int GetAnalysisMode() const override { return mode; }
    int GetFeatureLevel() const override { return featureLevel; }
    bool IsRunning() const override { return running; }
    // Returns nullptr for an index outside 0 to 3. The bound is the size of the array and not
    // numChannels, so channel 4 can be reached even while only one or two channels count as
    // measured.
    FennicChannelHost* GetChannel(int index) const override {
        return index >= 0 && index < 4 ? channels[static_cast<std::size_t>(index)] : nullptr;
    }
    int GetNumChannels() const override { return numChannels; }
    TForm* GetForm() override { return this; }
    // Asks the pages for their verdict and keeps it, so the tests can read startEnabled and see
    // the result of the last evaluation that the frames themselves requested.
    bool UpdateStartEnabled() override {
        startEnabled = Pages->SignalsValid();
        return startEnabled;
    }
    // Counts the starts. A frame that has to restart a running measurement shows up here, while a
    // choice that changes nothing must leave the counter alone.
    int SwitchOn() override {
        ++switchOns;
        return 0;
    }
    void RedrawAllChannels() override { ++redrawAll; }
    void UpdateTriggerLevelCaption() override { ++triggerCaptions; }

    // ---- instrument base ----
    int NotifySensorChangeCh(VAZInput* input, int channel) override {
        if (FennicChannelHost* c = GetChannel(channel))
            c->GetSignalFrame()->OnSensorChange(input);
        return 0;
    }
    int NotifyInputDescriptionChange(VAZInput*) override { return 0; }
    int NotifyOverload(VAZInput*) override { return 0; }
    int NotifyUnderload(VAZInput*) override { return 0; }
    int NotifyGainChange(VAZInput* input) override {
        for (FakeChannel* c : channels)
            c->signal->OnGainChange(input);
        return 0;
    }
    int NotifyAutoRangeChange(VAZInput* input) override {
        for (FakeChannel* c : channels)
            c->signal->OnAutoRangeChange(input);
        return 0;
    }
    int ReconfigureInput(VAZInput*) override { return 0; }
    int SwitchOff() override { return 0; }
    int ApplyTypeNumber(unsigned) override { return 0; }
    int ProcessEndpointData(VAZEndpoint*) override { return 0; }
    int ApplyCompany(int) override { return 0; }

    // The window's reaction to a new analysis mode, as far as the frames
    // take part in it.
    void SetMode(int newMode) {
        const int old = mode;
        mode = newMode;
        if (old == 4 && newMode != 4)
            Pages->LeaveTransferFunctionMode();
        else if ((old == 5 || old == 6) && newMode != old)
            Pages->ShowSignalPages();
        if (newMode == 4 && old != 4)
            Pages->EnterTransferFunctionMode();
        if (newMode == 5)
            Pages->ShowAcousticsPages();
        if (newMode == 6)
            Pages->ShowAcousticsLFPages();
        for (FakeChannel* c : channels)
            c->signal->ApplyMeasurand();
    }

    TFrame_SignalsFyx* Pages = nullptr;
    std::array<FakeChannel*, 4> channels{};
    // Starts in mode 1, a mode without transfer-function roles or acoustics frames, so a test that
    // never calls SetMode works on the plain signal frames.
    int mode = 1;
    // Level 2 makes the derived measurands available; a test that lowers it to 1 gets a single
    // entry for the sensor's own quantity.
    int featureLevel = 2;
    bool running = false;
    int numChannels = 1;
    bool startEnabled = false;
    int switchOns = 0;
    int redrawAll = 0;
    int triggerCaptions = 0;
};

using DeviceT = ScriptedDeviceT<ZDDevice>;

// The line break between numerator and denominator in a unit text, as in "m/s²", a carriage
// return, then "/N". The single-line variant of the text leaves it out.
const UnicodeString kCR(u'\r', 1);

// Four analog inputs on two front ends, each with its own sensor.
class SignalFramesTest : public ::testing::Test {
protected:
    // The language is set before any frame is created, because the expected texts in the tests are
    // German. Inputs 0 and 1 sit on channels 0 and 1 of devA, inputs 2 and 3 on channels 0 and 1
    // of devB.
    void SetUp() override {
        UseLanguage("de");
        catalogue = std::make_unique<QuantityDBT>();
        for (int i = 0; i < 4; ++i) {
            auto input = std::make_unique<VAZInput>();
            input->SetDevice(i < 2 ? &devA : &devB);
            input->SetChannel(static_cast<unsigned char>(i % 2));
            input->SetFrameRate(10.0);
            input->SetSampleRate(10000.0);
            inputs.push_back(std::move(input));
            sensors[static_cast<std::size_t>(i)].SetQuantityDB(catalogue.get());
        }
        // Acceleration, velocity, sound pressure and force.
        const int quantities[] = {1, 2, 6, 4};
        for (int i = 0; i < 4; ++i) {
            sensors[static_cast<std::size_t>(i)].SetQuantityID(quantities[i], true);
            inputs[static_cast<std::size_t>(i)]->ConnectSensor(&sensors[static_cast<std::size_t>(i)]);
        }
        // The window is created after the sensors are connected, so its channels see complete
        // inputs from the start. The list keeps the order of inputs, which is why a position in
        // the input box equals the index in inputs.
        window = std::make_unique<FakeAnalyzer>(&manager);
        std::vector<VAZInput*> list;
        for (const auto& input : inputs)
            list.push_back(input.get());
        window->SetInputList24(list);
        // Fills the input boxes. Until this has run there is nothing in them to select, and
        // ChooseInput would have no entry to pick.
        for (FakeChannel* c : window->channels)
            c->UpdateInputStatus(nullptr);
    }
    // The window goes first because its channels refer to the inputs. The sensors are disconnected
    // by hand because that array is declared after inputs and is therefore destroyed before them;
    // no input may keep a pointer to a sensor that is gone.
    void TearDown() override {
        window.reset();
        for (auto& input : inputs)
            input->DisconnectSensor();
    }

    FakeChannel* Ch(int i) { return window->channels[static_cast<std::size_t>(i)]; }
    TFrame_SignalFyx* Frame(int i) { return Ch(i)->signal; }
    // The user picks input and unit.
    void ChooseInput(int channel, int input) { Frame(channel)->ComboBox_Inputs->UserSelect(input); }
    // Finds the unit by its text, so the tests do not depend on list positions. The ASSERT leaves
    // only this helper: if the unit is missing, the failure is recorded but the calling test goes
    // on with the old unit.
    void ChooseUnit(int channel, const UnicodeString& unit) {
        TComboBox* box = Frame(channel)->ComboBox_Unit;
        const int entry = box->Items()->IndexOf(unit);
        ASSERT_GE(entry, 0) << unit.ToUtf8();
        box->UserSelect(entry);
    }

    // Members are destroyed in reverse order, and the order here relies on that: the window goes
    // before the manager that owns it, the sensors before the catalogue they look quantities up
    // in, and the inputs before the devices they point to.
    DeviceT devA{2, 1};
    DeviceT devB{2, 2};
    std::vector<std::unique_ptr<VAZInput>> inputs;
    std::unique_ptr<QuantityDBT> catalogue;
    std::array<Sensor, 4> sensors;
    RecordingManager manager;
    std::unique_ptr<FakeAnalyzer> window;
};

TEST_F(SignalFramesTest, PagesHoldOneTabAndThreeFramesPerChannel) {
    TFrame_SignalsFyx* pages = window->Pages;
    ASSERT_EQ(pages->PageControl_Signal->PageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        auto* page = static_cast<TColorTabSheet*>(pages->PageControl_Signal->Pages(i));
        EXPECT_EQ(page, Ch(i)->page);
        EXPECT_EQ(page->Caption(), IntToStr(i + 1));
        // Compares addresses and not colours: the tab refers to the channel's own member and
        // follows it without a copy.
        EXPECT_EQ(page->TabColor, &Ch(i)->color);
        const UnicodeString n = IntToStr(i + 1);
        EXPECT_EQ(Frame(i)->Name(), "Frame_Signal_" + n);
        EXPECT_EQ(Ch(i)->acoustics->Name(), "Frame_SignalAcoustics_" + n);
        EXPECT_EQ(Ch(i)->acousticsLF->Name(), "Frame_SignalAcousticsLF_" + n);
        EXPECT_EQ(Frame(i)->Owner(), window.get());
        EXPECT_EQ(Frame(i)->ComboBox_Gain->ItemIndex(), 0);
        EXPECT_EQ(Frame(i)->ComboBox_Parameter->ItemIndex(), 1);
        EXPECT_EQ(Ch(i)->parameter, 1);
        EXPECT_EQ(Frame(i)->GetRole(), 0);
        // The unit texts are empty although the frames are complete, because no channel has chosen
        // an input yet.
        EXPECT_TRUE(Frame(i)->GetUnitText().IsEmpty());
        EXPECT_TRUE(Frame(i)->GetPlainUnitText().IsEmpty());
        EXPECT_FALSE(Ch(i)->acoustics->Visible());
    }
    EXPECT_EQ(pages->GetAnalyzer(), window.get());
    EXPECT_FALSE(pages->Panel_FRFMode->Visible());
    // Nine entries give the valid FRF modes 0 to 8, with 8 accepting any quantities. Other tests
    // use 9 and 12 as values beyond this list.
    EXPECT_EQ(pages->ComboBox_FRFMode->Items()->Count(), 9);
    EXPECT_EQ(pages->ComboBox_FRFMode->Items()->Strings(8), " : Beliebige Messgrößen");
    EXPECT_TRUE(pages->SpeedButton_H0->Down());
}

TEST_F(SignalFramesTest, InputChoiceFillsMeasurandsAndOnlyARealChangeCounts) {
    ChooseInput(0, 1);
    EXPECT_EQ(Ch(0)->GetInput24()->GetCurrentInput(), inputs[1].get());
    // Type 410 offers the derived quantities too.
    EXPECT_EQ(Frame(0)->ComboBox_Measurand->Items()->Count(), 3);
    // The list holds three measurands, and the sensor's own quantity is the one selected, not
    // simply the first entry. The status panel receives the short form of the same name.
    EXPECT_EQ(Frame(0)->ComboBox_Measurand->Text(), "Geschwindigkeit");
    EXPECT_EQ(Ch(0)->status[2], "Geschw.");
    // The quantity's default unit.
    EXPECT_EQ(Frame(0)->GetUnitText(), "mm/s");
    const int redraws = Ch(0)->redraws;
    // The same input again: no change, no redraw and no restart.
    EXPECT_FALSE(Frame(0)->ApplyInputChoice(false));
    EXPECT_EQ(Ch(0)->redraws, redraws);
    window->running = true;
    // With the measurement running, choosing the current input again must not restart it. Only the
    // change to input 0 that follows raises the counter from 0 to 1.
    ChooseInput(0, 1);
    EXPECT_EQ(window->switchOns, 0);
    ChooseInput(0, 0);
    EXPECT_EQ(window->switchOns, 1);

    // Below type 410 only the sensor's own quantity.
    window->featureLevel = 1;
    // Stopped again so that the next choice cannot restart the measurement and is judged by its
    // measurand list alone.
    window->running = false;
    ChooseInput(1, 1);
    EXPECT_EQ(Frame(1)->ComboBox_Measurand->Items()->Count(), 1);
}

// The unit text, the two multipliers and the dB flag per analysis mode;
// channel 1 measures velocity, channel 2 acceleration.
TEST_F(SignalFramesTest, UnitTextsPerMode) {
    ChooseInput(0, 1);
    ChooseInput(1, 0);
    struct Case {
        int mode;
        int channel;
        const char* chosen;   // entry of the unit list
        const char* unitText; // "|" stands for the carriage return
        const char* singleLine;
        double unitFactor;
        double levelFactor;
        bool dB;
    };
    const double g = 9.81; // the catalogue's g
    // Mode 3 squares the unit factor but leaves the level factor alone. For mm/s that is 1e3
    // squared, or 1e6, beside 1e3. In dB the velocity factor 1e9 becomes 1e18. For g the level
    // factor is 1/9.81, about 0.102, and the unit factor its square, about 0.0104.
    const Case cases[] = {
        {1, 0, "mm/s", "mm/s", "mm/s", 1e3, 1e3, false},
        {1, 0, "dB", "dB", "dB", 1e9, 1e9, true},
        {3, 0, "(mm/s)²/Hz", "(mm/s)²|/Hz", "(mm/s)²/Hz", 1e6, 1e3, false},
        {3, 0, "dB", "dB", "dB", 1e18, 1e9, true},
        {3, 1, "(g)²/Hz", "(g)²|/Hz", "(g)²/Hz", 1.0 / (g * g), 1.0 / g, false},
        {5, 1, "mm/s²", "mm/s²", "mm/s²", 1e3, 1e3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " " + c.chosen);
        window->SetMode(c.mode);
        ChooseUnit(c.channel, c.chosen);
        UnicodeString expected(c.unitText);
        // UnicodeString counts its characters from 1, so the loop runs up to and including
        // Length().
        for (int i = 1; i <= expected.Length(); ++i)
            if (expected[i] == u'|')
                expected[i] = u'\r';
        FakeChannel* ch = Ch(c.channel);
        TFrame_SignalFyx* frame = Frame(c.channel);
        EXPECT_EQ(frame->GetUnitText(), expected);
        EXPECT_EQ(frame->GetUnitTextSingleLine(), c.singleLine);
        EXPECT_EQ(frame->GetPlainUnitText(), c.chosen);
        // Compares the ratio with 1 and not the difference with 0, because the factors reach from
        // about 0.01 to 1e18 and one absolute tolerance could not serve them all.
        EXPECT_NEAR(ch->unitFactor / c.unitFactor, 1.0, 1e-9);
        EXPECT_NEAR(ch->levelFactor / c.levelFactor, 1.0, 1e-9);
        EXPECT_EQ(ch->dB, c.dB);
        EXPECT_EQ(ch->annotation, expected);
        EXPECT_EQ(ch->peakCaption, c.singleLine);
    }
    EXPECT_GT(window->triggerCaptions, 0);
}

TEST_F(SignalFramesTest, AcousticsModesSelectDbOnMicrophonesOnly) {
    // Channel 1 gets the microphone and channel 2 the accelerometer, both with a linear unit. The
    // acoustics modes must change the first to dB and leave the second at mm/s².
    ChooseInput(0, 2);
    ChooseUnit(0, "Pa");
    ChooseInput(1, 0);
    ChooseUnit(1, "mm/s²");
    for (int mode : {5, 6}) {
        SCOPED_TRACE(mode);
        window->SetMode(mode);
        EXPECT_EQ(Frame(0)->GetUnitText(), "dB");
        EXPECT_TRUE(Ch(0)->dB);
        EXPECT_EQ(Frame(1)->GetUnitText(), "mm/s²");
        // Returns to mode 1 and to Pa, so the second pass starts from a linear unit again.
        // Otherwise the dB left over from mode 5 would make the check for mode 6 pass without
        // proving anything.
        window->SetMode(1);
        ChooseUnit(0, "Pa");
    }
}

TEST_F(SignalFramesTest, MicrophoneCheckPerMode) {
    window->numChannels = 2;
    // Channels 3 and 4 have no input chosen, so they are hidden to keep them out of the microphone
    // check. That leaves channel 2 as the one unsuitable channel.
    Ch(2)->shown = Ch(3)->shown = false;
    ChooseInput(0, 2); // microphone
    ChooseInput(1, 0); // accelerometer
    InstrumentInputT* mic = Ch(0)->GetInput24();
    // Sets a unit position other than the one expected in the acoustics modes, so that reading 7
    // further down proves the mode change moved it.
    mic->SetActiveUnit(0, 3);
    for (int mode = 0; mode <= 6; ++mode) {
        SCOPED_TRACE(mode);
        if (mode == 2 || mode == 4)
            continue; // modes with their own tests
        window->SetMode(mode);
        const bool acoustic = mode == 5 || mode == 6;
        // MicrophonesFit is false as soon as one checked channel has no microphone. The
        // accelerometer on channel 2 therefore blocks modes 5 and 6, while in modes 0, 1 and 3 the
        // kind of sensor does not matter.
        EXPECT_EQ(window->Pages->MicrophonesFit, !acoustic);
        EXPECT_EQ(window->Pages->SignalsValid(), !acoustic);
        if (acoustic) {
            EXPECT_FALSE(window->startEnabled);
        }
        EXPECT_EQ(Frame(1)->ComboBox_Inputs->Color(), acoustic ? clYellow : clWindow);
        EXPECT_EQ(Frame(1)->GroupBox_Input->ShowHint, acoustic);
        EXPECT_FALSE(Frame(0)->GroupBox_Input->ShowHint);
        if (acoustic) {
            EXPECT_EQ(Frame(1)->GroupBox_Input->Hint,
                      "Ein Mikrofon muss für diesen Kanal konfiguriert werden.");
            EXPECT_EQ(mic->GetActiveUnit(0), 7);
            EXPECT_EQ(mic->GetActiveMeasurandIndex(), 0);
            // The acoustics frame shows the one input selection.
            TFrame_SignalAcousticsFyx* shown = mode == 5 ? Ch(1)->acoustics : Ch(1)->acousticsLF;
            EXPECT_TRUE(shown->Visible());
            EXPECT_FALSE(Frame(1)->Visible());
            // There is one input group box per channel, and it moves into the acoustics frame that
            // is currently shown. In the other modes it has to be back in the signal frame, or the
            // user would have no input selection there.
            EXPECT_EQ(Frame(1)->GroupBox_Input->Parent(), shown);
        } else {
            EXPECT_EQ(Frame(1)->GroupBox_Input->Parent(), Frame(1));
        }
    }
    // A hidden channel is not checked: with only the microphone shown the
    // signals are valid.
    window->numChannels = 1;
    Ch(1)->shown = false;
    // The loop ended in mode 6, so this is a real mode change that runs the check again with
    // channel 2 hidden. The warning left on channel 2 must disappear as well.
    window->SetMode(5);
    EXPECT_TRUE(window->Pages->SignalsValid());
    EXPECT_FALSE(Frame(1)->GroupBox_Input->ShowHint);
}

// Transfer-function mode: channel 4 is the input "In" at the front, the
// other channels are responses relative to it.
class TransferModeTest : public SignalFramesTest {
protected:
    // Each input is chosen before its unit, since the unit is looked up in the list belonging to
    // that input. N, m/s² and m/s have a factor of 1, so the factors in the later tests come from
    // the units those tests choose themselves.
    void SetUp() override {
        SignalFramesTest::SetUp();
        window->numChannels = 2;
        ChooseInput(3, 3); // force
        ChooseUnit(3, "N");
        ChooseInput(0, 0); // acceleration
        ChooseUnit(0, "m/s²");
        ChooseInput(1, 1); // velocity
        ChooseUnit(1, "m/s");
        // Both colours get the same value, which makes it visible that entering the mode changes
        // only the first of them.
        Ch(3)->color = Ch(3)->color2 = clBlue;
    }
};

TEST_F(TransferModeTest, EnteringMovesTheInputToTheFrontAndLeavingRestoresIt) {
    window->SetMode(4);
    TFrame_SignalsFyx* pages = window->Pages;
    EXPECT_TRUE(pages->Panel_FRFMode->Visible());
    // The role depends on the channel number alone: channel 4 is the input with role 1, and the
    // others are responses with role 2, including channel 3, which lies beyond numChannels.
    EXPECT_EQ(Frame(3)->GetRole(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Frame(i)->GetRole(), 2);
    TColorTabSheet* in = Ch(3)->page;
    EXPECT_EQ(in->PageIndex(), 0);
    EXPECT_EQ(in->Caption(), "In");
    EXPECT_TRUE(in->TabVisible());
    EXPECT_FALSE(in->AllowColorChange);
    EXPECT_FALSE(in->AllowCopy);
    // The input is drawn in black while the mode lasts. color2 still holds blue, the colour that
    // the channel shows again after the mode is left.
    EXPECT_EQ(Ch(3)->color, clBlack);
    EXPECT_EQ(Ch(3)->color2, clBlue);
    // The captions of the other pages stay tied to their channels although each page moved back by
    // one position. Page index and channel index therefore differ in this mode.
    EXPECT_EQ(Ch(0)->page->Caption(), "1");
    EXPECT_TRUE(Ch(0)->page->AllowCopy);
    EXPECT_EQ(pages->PageControl_Signal->ActivePageIndex(), 0);
    // Channel 1 stands for the responses and channel 4 for the input. On both the parameter choice
    // is hidden and held at position 1, and the group box is limited in height for as long as the
    // choice is missing.
    for (int i : {0, 3}) {
        EXPECT_FALSE(Frame(i)->ComboBox_Parameter->Visible());
        EXPECT_FALSE(Frame(i)->Label_Parameter->Visible());
        EXPECT_EQ(Frame(i)->ComboBox_Parameter->ItemIndex(), 1);
        EXPECT_EQ(Frame(i)->GroupBox_Measuring->Constraints.MaxHeight, 100);
    }
    // FRF mode 0 asks acceleration of every output; channel 2 measures
    // velocity.
    EXPECT_FALSE(pages->SignalsValid());

    window->SetMode(1);
    EXPECT_FALSE(pages->Panel_FRFMode->Visible());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Frame(i)->GetRole(), 0);
    EXPECT_EQ(in->PageIndex(), 3);
    EXPECT_EQ(in->Caption(), "4");
    EXPECT_TRUE(in->AllowColorChange);
    EXPECT_EQ(Ch(3)->color, clBlue);
    // FakeChannel clears this flag in Hide, so leaving the mode has to call Hide for channel 4,
    // which lies beyond the two channels in use. That call also removes the tab.
    EXPECT_FALSE(Ch(3)->shown);
    EXPECT_FALSE(in->TabVisible());
    EXPECT_TRUE(Frame(0)->ComboBox_Parameter->Visible());
    // A maximum of 0 means no limit in size constraints, so the group box can grow again to make
    // room for the parameter choice.
    EXPECT_EQ(Frame(0)->GroupBox_Measuring->Constraints.MaxHeight, 0);
    EXPECT_EQ(Frame(0)->GetUnitText(), "m/s²");
}

TEST_F(TransferModeTest, ResponseUnitsAreRelativeToTheInput) {
    window->SetMode(4);
    // Changing the measurand on a frame with a role drops "dB" from the list.
    EXPECT_EQ(Frame(0)->ComboBox_Unit->Items()->IndexOf("dB"), -1);
    // The response unit is its own unit over the input's unit. GetPlainUnitText leaves out the
    // denominator and keeps matching the entry in the unit list.
    EXPECT_EQ(Frame(0)->GetUnitText(), "m/s²" + kCR + "/N");
    EXPECT_EQ(Frame(0)->GetUnitTextSingleLine(), "m/s²/N");
    EXPECT_EQ(Frame(0)->GetPlainUnitText(), "m/s²");
    EXPECT_DOUBLE_EQ(Ch(0)->unitFactor, 1.0);
    EXPECT_DOUBLE_EQ(Ch(0)->levelFactor, 1.0);
    EXPECT_EQ(Frame(0)->GetMeasurandText(), "Beschl./Kraft");
    EXPECT_EQ(Frame(3)->GetMeasurandText(), "Kraft");

    // The input's unit change reaches every response.
    ChooseUnit(3, "kN");
    EXPECT_EQ(Frame(0)->GetUnitText(), "m/s²" + kCR + "/kN");
    // The response factor is divided by the input's factor. In kN the input has 1e-3, so 1 becomes
    // 1000 although channel 1 itself was not touched.
    EXPECT_DOUBLE_EQ(Ch(0)->unitFactor, 1.0 / 1e-3);
    ChooseUnit(0, "mm/s²");
    // With mm/s² the response has 1e3, divided by 1e-3 gives 1e6. The level factor describes the
    // channel alone and stays at 1e3.
    EXPECT_DOUBLE_EQ(Ch(0)->unitFactor, 1e3 / 1e-3);
    EXPECT_DOUBLE_EQ(Ch(0)->levelFactor, 1e3);

    // A response in the input's unit is dimensionless.
    sensors[1].SetQuantityID(4, true);
    window->NotifySensorChangeCh(inputs[1].get(), 1);
    ChooseUnit(1, "kN");
    EXPECT_EQ(Frame(1)->GetUnitText(), "(1)");
    EXPECT_EQ(Frame(1)->GetMeasurandText(), "Kraft/Kraft");

    // Coherence: every response "(1)" with multiplier 1.
    window->Pages->SpeedButton_Coh->Click();
    EXPECT_EQ(Frame(0)->GetUnitText(), "(1)");
    EXPECT_DOUBLE_EQ(Ch(0)->unitFactor, 1.0);
    EXPECT_EQ(Ch(0)->estimator, 4);
    EXPECT_EQ(Ch(1)->estimator, 4);
    EXPECT_GT(window->redrawAll, 0);
}

TEST_F(TransferModeTest, MeasurandTextWithoutAnInputOnChannelFour) {
    // The input is cleared before the mode is entered. Channel 1 still gets its response role, but
    // with nothing to relate to, the text falls back to the full name from the list instead of a
    // short form with a slash.
    Ch(3)->GetInput24()->ClearInput();
    window->SetMode(4);
    EXPECT_EQ(Frame(0)->GetRole(), 2);
    EXPECT_EQ(Frame(0)->GetMeasurandText(), Frame(0)->ComboBox_Measurand->Text());
    EXPECT_EQ(Frame(0)->GetMeasurandText(), "Beschleunigung");
}

TEST_F(TransferModeTest, TabHandlersAddressTheChannelOnTheClickedPage) {
    window->SetMode(4);
    window->numChannels = 3;
    // In this mode page 0 belongs to channel 4 and page 1 to channel 1. A handler that took the
    // page index for a channel index would count the colour change on channel 1.
    window->Pages->PageControl_SignalUpdateTabColor(nullptr, 0);
    EXPECT_EQ(Ch(3)->colorApplied, 1);
    EXPECT_EQ(Ch(0)->colorApplied, 0);
    // Page 1 is channel 1, and with three channels in use the settings go to channels 2 and 3. The
    // source itself and the input channel are not among the targets.
    window->Pages->PageControl_SignalCopySettings(nullptr, 1);
    ASSERT_EQ(Ch(0)->copiedTo.size(), 2u);
    EXPECT_EQ(Ch(0)->copiedTo[0], Ch(1));
    EXPECT_EQ(Ch(0)->copiedTo[1], Ch(2));
    // A page index without a page does nothing.
    window->Pages->PageControl_SignalCopySettings(nullptr, 7);
    EXPECT_TRUE(Ch(3)->copiedTo.empty());
}

TEST_F(SignalFramesTest, SignalKeysRoundTrip) {
    window->mode = 1;
    ChooseInput(2, 1);
    // Velocity sensor: acceleration, velocity, displacement.
    Frame(2)->ComboBox_Measurand->UserSelect(2);
    ChooseUnit(2, "mm");
    Frame(2)->ComboBox_Gain->UserSelect(3);
    Frame(2)->ComboBox_Parameter->UserSelect(2);
    // Selects by weighting code and not by list position, as code 3 is the third and last entry.
    // TakeWeighting then carries the selection over into the frame.
    Ch(2)->acoustics->ComboBox_Weighing->SetItemIndexOf(3);
    Ch(2)->acoustics->TakeWeighting();
    TStringList written;
    // The suffix contains the leading blank and becomes part of the key, as in "Gain 2". Reading
    // has to use the same form.
    Frame(2)->WriteConfig(&written, " 2");
    Ch(2)->acoustics->WriteConfig(&written, " 2");
    const std::vector<std::string> expected = {
        "Input 2=K2 - SCR #1", "Gain 2=3", "TimeIndex 2=1", "Measurand 2=1", "Unit 2=1",
        "Parameter 2=2", "AcousticWeighing 2=3"};
    // The count is asserted first because the loop indexes expected with i. The comparison also
    // fixes the order in which the keys are written.
    ASSERT_EQ(written.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < written.Count(); ++i)
        EXPECT_EQ(written[i].ToUtf8(), expected[static_cast<std::size_t>(i)]);

    // Read into channel 1 of a second window, then written again.
    FakeAnalyzer second(&manager);
    std::vector<VAZInput*> list;
    for (const auto& input : inputs)
        list.push_back(input.get());
    second.SetInputList24(list);
    // Only channel 2 of this window is used, so only its input box is filled. It must hold the
    // inputs before ReadConfig looks for the stored input name.
    second.channels[1]->UpdateInputStatus(nullptr);
    TStringList renamed;
    for (int i = 0; i < written.Count(); ++i) {
        UnicodeString line = written[i];
        // Pos counts from 1. In "Input 2=K2 - SCR #1" the blank is at 6, so characters 1 to 5 give
        // "Input" and the value starts at 9. The length passed for the value is longer than the
        // rest, and SubString stops at the end of the string.
        const int blank = line.Pos(" 2=");
        renamed.Add(line.SubString(1, blank - 1) + " 1=" + line.SubString(blank + 3, line.Length()));
    }
    ConfigIOT reader(&renamed);
    second.channels[1]->signal->ReadConfig(reader, " 1");
    second.channels[1]->acoustics->ReadConfig(reader, " 1");
    EXPECT_EQ(second.channels[1]->signal->GetUnitText(), "mm");
    EXPECT_EQ(second.channels[1]->parameter, 2);
    EXPECT_EQ(second.channels[1]->acoustics->GetWeighting(), 3);
    // Gain position 3 is automatic ranging, and reading it reaches the input itself, not just the
    // combo box.
    EXPECT_EQ(inputs[1]->IsAutoRanged(), true);
    TStringList again;
    second.channels[1]->signal->WriteConfig(&again, " 1");
    second.channels[1]->acoustics->WriteConfig(&again, " 1");
    ASSERT_EQ(again.Count(), renamed.Count());
    for (int i = 0; i < again.Count(); ++i)
        EXPECT_EQ(again[i], renamed[i]);
}

TEST_F(SignalFramesTest, StoredValuesOutsideTheListsChangeNothing) {
    ChooseInput(0, 0);
    struct Case {
        const char* line;
        int gain;
        int parameter;
        int weighting;
    };
    // A stored gain of 4 and of 3 both select "Auto"; unknown inputs,
    // positions and weightings keep what is there.
    const Case cases[] = {{"Gain 0=4", 3, 1, 0},       {"Gain 0=3", 3, 1, 0},
                          {"Gain 0=9", 0, 1, 0},       {"Gain 0=-2", 0, 1, 0},
                          {"Parameter 0=5", 0, 1, 0},  {"AcousticWeighing 0=7", 0, 1, 0},
                          {"AcousticWeighing 0=2", 0, 1, 2}, {"Input 0=K9 - XYZ", 0, 1, 0},
                          {"Unit 0=99", 0, 1, 0}};
    // Each row starts from gain 0 and weighting 0, since an accepted value would otherwise carry
    // over into the next row. The parameter needs no reset because the only stored value for it is
    // rejected and it stays at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Frame(0)->ComboBox_Gain->SetItemIndex(0);
        Ch(0)->acoustics->Weighting = 0;
        TStringList lines;
        lines.Add(c.line);
        ConfigIOT reader(&lines);
        Frame(0)->ReadConfig(reader, " 0");
        // Both frames read the same line, and each one must ignore a key that belongs to the
        // other.
        Ch(0)->acoustics->ReadConfig(reader, " 0");
        EXPECT_EQ(Frame(0)->ComboBox_Gain->ItemIndex(), c.gain);
        EXPECT_EQ(Frame(0)->ComboBox_Parameter->ItemIndex(), c.parameter);
        EXPECT_EQ(Ch(0)->acoustics->GetWeighting(), c.weighting);
        // The input and unit are checked after every row, so a rejected gain or weighting may not
        // disturb them either.
        EXPECT_EQ(Ch(0)->GetInput24()->GetCurrentInput(), inputs[0].get());
        EXPECT_EQ(Frame(0)->GetUnitText(), "m/s²");
    }
}

TEST_F(SignalFramesTest, PageKeysRoundTripAndBadEstimatorIsIgnored) {
    TFrame_SignalsFyx* pages = window->Pages;
    pages->ComboBox_FRFMode->UserSelect(6);
    EXPECT_EQ(pages->GetTransferMode(), 6);
    // Set directly at the channel and not through a button. The written line must therefore come
    // from the channel's estimator.
    Ch(0)->estimator = 2;
    TStringList lines;
    pages->GetConfiguration(&lines);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0], "FRFMode=6");
    EXPECT_EQ(lines[1], "FRFEstimator=2");

    FakeAnalyzer second(&manager);
    ConfigIOT reader(&lines);
    // With 0 as the second argument the stored FRF mode is not taken over and the list stays at
    // entry 0. The same reader applied with 1 moves it to entry 6.
    second.Pages->SetConfiguration(reader, 0);
    EXPECT_EQ(second.Pages->ComboBox_FRFMode->ItemIndex(), 0);
    second.Pages->SetConfiguration(reader, 1);
    EXPECT_EQ(second.Pages->ComboBox_FRFMode->ItemIndex(), 6);
    EXPECT_TRUE(second.Pages->SpeedButton_H2->Down());
    EXPECT_EQ(second.Pages->GetEstimator(), 2);

    TStringList bad;
    bad.Add("FRFEstimator=7");
    bad.Add("FRFMode=12");
    ConfigIOT badReader(&bad);
    // Estimator 7 has no button and mode 12 lies beyond entry 8. Both are ignored, so the values
    // loaded before must still be there.
    second.Pages->SetConfiguration(badReader, 1);
    EXPECT_TRUE(second.Pages->SpeedButton_H2->Down());
    EXPECT_EQ(second.Pages->ComboBox_FRFMode->ItemIndex(), 6);
}

TEST_F(SignalFramesTest, WeightingListAndChangeReaction) {
    TFrame_SignalAcousticsFyx* weighting = Ch(0)->acoustics;
    EXPECT_EQ(weighting->GetMode(), 5);
    // "B" and "D" stay in the list but are not offered.
    ASSERT_EQ(weighting->ComboBox_Weighing->Items()->Count(), 3);
    EXPECT_EQ(weighting->ComboBox_Weighing->Items()->Strings(2), "C");
    EXPECT_EQ(Ch(0)->acousticsLF->ComboBox_Weighing->Items()->Count(), 1);

    const int redraws = Ch(0)->redraws;
    // A list position is not always the weighting code: position 1 gives code 1, but position 2,
    // "C", gives code 3.
    weighting->ComboBox_Weighing->UserSelect(1);
    EXPECT_EQ(weighting->GetWeighting(), 1);
    EXPECT_EQ(Ch(0)->redraws, redraws + 1);
    window->running = true;
    // The selected entry is chosen again while the measurement is running. Without a change there
    // must be no restart; the next selection then causes exactly one.
    weighting->ComboBox_Weighing->UserSelect(1);
    EXPECT_EQ(window->switchOns, 0);
    weighting->ComboBox_Weighing->UserSelect(2);
    EXPECT_EQ(weighting->GetWeighting(), 3);
    EXPECT_EQ(window->switchOns, 1);
}

TEST_F(SignalFramesTest, ModeLocksAndNotifications) {
    ChooseInput(0, 1);
    // Moves away from the sensor's own quantity first, so the lock has something to undo: it
    // returns the list to velocity as well as disabling it.
    Frame(0)->ComboBox_Measurand->UserSelect(2);
    Frame(0)->LockBaseMeasurand();
    EXPECT_FALSE(Frame(0)->ComboBox_Measurand->Enabled());
    EXPECT_EQ(Frame(0)->ComboBox_Measurand->Text(), "Geschwindigkeit");
    Frame(0)->EnableMeasurand();
    EXPECT_TRUE(Frame(0)->ComboBox_Measurand->Enabled());
    Frame(0)->ComboBox_Parameter->UserSelect(0);
    Frame(0)->LockTrueRms();
    // Locking also has to report the forced position to the channel, which was at 0 after the
    // selection above.
    EXPECT_EQ(Ch(0)->parameter, 1);
    EXPECT_FALSE(Frame(0)->ComboBox_Parameter->Enabled());

    // Gain: the chosen position's code at the input and the status text.
    Frame(0)->ComboBox_Gain->UserSelect(2);
    EXPECT_EQ(inputs[1]->GetGain(), 2);
    EXPECT_EQ(Ch(0)->status[4], "V: 100");
    // A change of another input leaves the frame alone.
    Frame(0)->OnGainChange(inputs[0].get());
    EXPECT_EQ(Frame(0)->ComboBox_Gain->ItemIndex(), 2);

    // A new dB reference re-applies the unit only on a dB channel of that
    // quantity.
    ChooseUnit(0, "dB");
    // The factor still belongs to the old reference. A message for quantity 1, acceleration, must
    // leave it alone, although the sensor already holds the new reference. The message for
    // quantity 2 makes the frame recompute it as 1/1e-6, that is 1e6.
    const double before = Ch(0)->unitFactor;
    sensors[1].SetdBReference(1e-6, 0);
    Frame(0)->OnDbReferenceChange(1);
    EXPECT_DOUBLE_EQ(Ch(0)->unitFactor, before);
    Frame(0)->OnDbReferenceChange(2);
    EXPECT_NEAR(Ch(0)->unitFactor, 1e6, 1e-3);
}

TEST_F(SignalFramesTest, ChannelWithoutEngineInputKeepsItsLists) {
    // No input was chosen here. The calls report failure or do nothing, the gain list keeps its
    // four entries, and the input is stored as an empty value and not left out.
    EXPECT_FALSE(Frame(0)->ApplyMeasurand());
    EXPECT_FALSE(Frame(0)->ApplyGain(Frame(0)->ComboBox_Gain));
    Frame(0)->ApplyUnit();
    EXPECT_TRUE(Frame(0)->GetUnitText().IsEmpty());
    EXPECT_FALSE(Frame(0)->IsMicrophone());
    EXPECT_EQ(Frame(0)->ComboBox_Gain->Items()->Count(), 4);
    TStringList lines;
    Frame(0)->WriteConfig(&lines, " 0");
    EXPECT_EQ(lines[0], "Input 0=");
}

// The transfer-function checks and the page's warnings. Channel 4 (force) is
// the input, channels 1 (acceleration) and 2 (velocity) are shown outputs.
class TransferCheckTest : public TransferModeTest {
protected:
    // Channel 4 is hidden after the mode has been entered. Its role does not depend on being
    // shown, so it remains the reference while channels 1 and 2 are the outputs being checked.
    void SetUp() override {
        TransferModeTest::SetUp();
        Ch(2)->shown = false;
        window->SetMode(4);
        Ch(3)->shown = false;
    }
    void SelectFrfMode(int mode) { window->Pages->ComboBox_FRFMode->UserSelect(mode); }
    // The sensor of input i now measures quantity id, shown at its own
    // quantity (the input otherwise keeps the physical measurand).
    void Measure(int input, int id) {
        VAZInput* engine = inputs[static_cast<std::size_t>(input)].get();
        sensors[static_cast<std::size_t>(input)].SetQuantityID(id, true);
        for (int c = 0; c < 4; ++c) {
            if (Ch(c)->GetInput24()->GetCurrentInput() != engine)
                continue;
            Ch(c)->GetInput24()->SetActiveTimeIndex(0);
            window->NotifySensorChangeCh(engine, c);
        }
    }
    // Tooltip of a place, empty when none is shown.
    static UnicodeString Shown(TGroupBox* box) { return box->ShowHint ? box->Hint : UnicodeString(); }
    UnicodeString MeasurandHint(int c) { return Shown(Frame(c)->GroupBox_Measuring); }
    UnicodeString InputHint(int c) { return Shown(Frame(c)->GroupBox_Input); }
};

// Both checks over every FRF mode and every pair of the four mechanical
// quantities on input and output.
TEST_F(TransferCheckTest, ChecksPerModeAndQuantityPair) {
    const int ids[] = {SignalQuantity::Force, SignalQuantity::Acceleration,
                       SignalQuantity::Velocity, SignalQuantity::Displacement};
    const std::map<int, const char*> names = {
        {1, "Beschleunigung"}, {2, "Geschwindigkeit"}, {3, "Weg"}, {4, "Kraft"}};
    // Indexed by FRF modes 0 to 5, read in pairs: mode 0 needs force on the input and acceleration
    // on the output, mode 3 the reverse. From mode 6 on no fixed quantity is required.
    const int requiredIn[] = {4, 4, 4, 1, 2, 3};
    const int requiredOut[] = {1, 2, 3, 4, 4, 4};
    // Quantities proportional to force and to acceleration.
    const std::map<int, std::vector<int>> proportional = {{4, {1}}, {1, {4}}};
    for (int in : ids) {
        Measure(3, in);
        for (int out : ids) {
            Measure(0, out);
            // Runs one step past the list: mode 9 does not exist and must require nothing and
            // match nothing.
            for (int mode = 0; mode <= 9; ++mode) {
                SCOPED_TRACE(testing::Message() << "in " << in << " out " << out << " mode " << mode);
                // Declared anew for each mode, so a name from the previous pass cannot be mistaken
                // for a result where an empty name is expected.
                UnicodeString inName;
                UnicodeString outName;
                const bool inOk = Frame(3)->CheckRequiredMeasurand(mode, inName);
                const bool outOk = Frame(0)->CheckRequiredMeasurand(mode, outName);
                const bool match = Frame(3)->MatchesChannelMeasurand(mode, 0);
                if (mode < 6) {
                    EXPECT_EQ(inOk, in == requiredIn[mode]);
                    EXPECT_EQ(outOk, out == requiredOut[mode]);
                    EXPECT_EQ(inName, names.at(requiredIn[mode]));
                    EXPECT_EQ(outName, names.at(requiredOut[mode]));
                } else {
                    // No quantity is required: the empty one never matches.
                    EXPECT_FALSE(inOk);
                    EXPECT_FALSE(outOk);
                    EXPECT_TRUE(inName.IsEmpty());
                    EXPECT_TRUE(outName.IsEmpty());
                }
                // Modes 0 to 5 and 9 keep this value, as pairs are compared only in modes 6 to 8.
                // With force in and acceleration out, mode 6 gives false, while modes 7 and 8 give
                // true.
                bool expected = false;
                if (mode == 6)
                    expected = in == out;
                else if (mode == 7) {
                    const auto it = proportional.find(in);
                    expected = in == out || (it != proportional.end() &&
                                             std::find(it->second.begin(), it->second.end(),
                                                       out) != it->second.end());
                } else if (mode == 8)
                    expected = true;
                EXPECT_EQ(match, expected);
            }
        }
    }
}

// Derived measurands count with their own quantity; a voltage input is
// proportional to any output at its own quantity.
TEST_F(TransferCheckTest, DerivedMeasurandsAndVoltageInput) {
    Measure(3, SignalQuantity::Acceleration);
    EXPECT_TRUE(Frame(3)->MatchesChannelMeasurand(6, 0));
    // The output's accelerometer shows velocity.
    Frame(0)->ComboBox_Measurand->UserSelect(
        Frame(0)->ComboBox_Measurand->Items()->IndexOf("Geschwindigkeit"));
    // Confirms that velocity is really derived from the accelerometer here; an index of 0 would
    // mean the sensor's own quantity, and the checks below would prove nothing.
    ASSERT_NE(Ch(0)->GetInput24()->GetActiveTimeIndex(), 0);
    EXPECT_FALSE(Frame(3)->MatchesChannelMeasurand(6, 0));
    EXPECT_FALSE(Frame(3)->MatchesChannelMeasurand(7, 0));
    UnicodeString name;
    SelectFrfMode(1);
    // The derived velocity satisfies mode 1, which asks for velocity on the output. The check
    // looks at the displayed measurand and not at the kind of sensor.
    EXPECT_TRUE(Frame(0)->CheckRequiredMeasurand(1, name));

    // With a voltage input the answer depends on the output's time index: channel 1 shows a
    // derived quantity and fails, channel 2 shows its own and passes.
    Measure(3, 0); // voltage
    EXPECT_FALSE(Frame(3)->MatchesChannelMeasurand(7, 0));
    EXPECT_TRUE(Frame(3)->MatchesChannelMeasurand(7, 1)); // velocity at its own quantity
}

// The page's warnings and verdict per FRF mode.
TEST_F(TransferCheckTest, WarningsAndVerdictPerFrfMode) {
    const UnicodeString req = "Die Messgröße ";
    const UnicodeString use = " muss verwendet werden.";
    const UnicodeString notEqual = "Die Messgröße dieses Kanals ist nicht gleich zum Eingangssignal.";
    const UnicodeString notProp =
        "Die Messgröße dieses Kanals ist nicht proportional zum Eingangssignal.";
    struct Case {
        int mode;
        UnicodeString input; // channel 4
        UnicodeString out1;
        UnicodeString out2;
    };
    // Input force, output 1 acceleration and output 2 velocity stay the same throughout. In modes
    // 0 to 5 a channel is told which quantity it needs. In modes 6 and 7 the input lists the
    // unsuitable outputs and each of those gets its own text; acceleration is proportional to
    // force, so mode 7 names channel 2 only.
    const Case cases[] = {
        {0, "", "", req + "Beschleunigung" + use},
        {1, "", req + "Geschwindigkeit" + use, ""},
        {2, "", req + "Weg" + use, req + "Weg" + use},
        {3, req + "Beschleunigung" + use, req + "Kraft" + use, req + "Kraft" + use},
        {4, req + "Geschwindigkeit" + use, req + "Kraft" + use, req + "Kraft" + use},
        {5, req + "Weg" + use, req + "Kraft" + use, req + "Kraft" + use},
        {6, "Die Messgröße auf den Kanälen 1,2 ist nicht gleich.", notEqual, notEqual},
        {7, "Die Messgröße auf dem Kanal 2 ist nicht proportional.", "", notProp},
        {8, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SelectFrfMode(c.mode);
        EXPECT_EQ(MeasurandHint(3), c.input);
        EXPECT_EQ(MeasurandHint(0), c.out1);
        EXPECT_EQ(MeasurandHint(1), c.out2);
        EXPECT_EQ(Frame(1)->ComboBox_Measurand->Color(), c.out2.IsEmpty() ? clWindow : clYellow);
        // Every row except the last has at least one warning, and a single one is enough to block
        // the start.
        const bool valid = c.mode == 8;
        EXPECT_EQ(window->Pages->MeasurandsFit, valid);
        EXPECT_TRUE(window->Pages->InputsDistinct);
        EXPECT_EQ(window->Pages->AreSignalsValid(), valid);
        EXPECT_EQ(window->startEnabled, valid);
        for (int i : {0, 1, 3})
            EXPECT_TRUE(InputHint(i).IsEmpty());
    }
    // Outside the transfer-function mode every role is 0: nothing to warn.
    SelectFrfMode(6);
    window->SetMode(1);
    for (int i : {0, 1, 3})
        EXPECT_TRUE(MeasurandHint(i).IsEmpty());
    EXPECT_TRUE(window->Pages->SignalsValid());
}

TEST_F(TransferCheckTest, SameSourceBlocksTheStart) {
    SelectFrfMode(8);
    // Channel 2 moves to an accelerometer on the input's front-end input:
    // the measurand stays, the source clashes.
    Measure(1, SignalQuantity::Acceleration);
    Measure(3, SignalQuantity::Acceleration);
    SelectFrfMode(8);
    // Proves that the start was possible with these quantities, so the later block can only come
    // from the shared source.
    ASSERT_TRUE(window->startEnabled);
    // Channels 2 and 4 now use the same input. The warning appears on all three frames, including
    // channel 1, whose own source is different.
    ChooseInput(1, 3);
    const UnicodeString same = "Signalquelle für Ein- und Ausgang dürfen nicht gleich sein.";
    for (int i : {0, 1, 3}) {
        EXPECT_EQ(InputHint(i), same);
        EXPECT_EQ(Frame(i)->ComboBox_Inputs->Color(), clYellow);
    }
    EXPECT_FALSE(window->Pages->InputsDistinct);
    EXPECT_FALSE(window->startEnabled);

    ChooseInput(1, 1);
    for (int i : {0, 1, 3}) {
        EXPECT_TRUE(InputHint(i).IsEmpty());
        EXPECT_EQ(Frame(i)->ComboBox_Inputs->Color(), clWindow);
    }
    EXPECT_TRUE(window->startEnabled);
}

// A channel without an engine input fails both checks and names nothing.
TEST_F(TransferCheckTest, MissingEngineInput) {
    Ch(1)->GetInput24()->ClearInput();
    UnicodeString name = "unchanged";
    EXPECT_FALSE(Frame(1)->CheckRequiredMeasurand(0, name));
    // A failed check without an input does not write to the name, so a caller must not read it as
    // a result.
    EXPECT_EQ(name, "unchanged");
    SelectFrfMode(8);
    // Even mode 8, which accepts any quantity, needs an input on both sides. Channel 2 is then
    // listed in the same wording as in mode 7.
    EXPECT_FALSE(Frame(3)->MatchesChannelMeasurand(8, 1));
    EXPECT_EQ(MeasurandHint(3), "Die Messgröße auf dem Kanal 2 ist nicht proportional.");
    EXPECT_FALSE(window->startEnabled);
    SelectFrfMode(0);
    // The two blanks are intended: the name stays empty and the sentence is built around it.
    EXPECT_EQ(MeasurandHint(1), "Die Messgröße  muss verwendet werden.");

    // Without an input on channel 4 no output matches.
    Ch(3)->GetInput24()->ClearInput();
    EXPECT_FALSE(Frame(3)->MatchesChannelMeasurand(8, 0));

    // Outside the transfer-function mode only the missing input fails.
    window->SetMode(1);
    EXPECT_FALSE(Frame(1)->CheckRequiredMeasurand(0, name));
    EXPECT_TRUE(Frame(0)->CheckRequiredMeasurand(0, name));
    // Channel 2 still has no input, yet the comparison passes, because outside the
    // transfer-function mode there is no input signal to compare with.
    EXPECT_TRUE(Frame(1)->MatchesChannelMeasurand(6, 0));
}

TEST(SignalFrameWarnings, ChannelListWordingAndReplacement) {
    RecordingManager owner;
    UseLanguage("de");
    // The frame has no channel here, so the warning functions must work without one. It is created
    // with new and left to its owner.
    auto* frame = new TFrame_SignalFyx(&owner, nullptr);
    // The list holds channel indices from 0, while the text shows numbers from 1: {0, 2} reads
    // "1,3". Several entries use the plural wording, a single entry the singular one, and mode 7
    // says proportional where mode 6 says equal.
    frame->ShowChannelMismatchWarning(7, {0, 2});
    EXPECT_EQ(frame->GroupBox_Measuring->Hint,
              "Die Messgröße auf den Kanälen 1,3 ist nicht proportional.");
    // An empty list keeps what was shown.
    frame->ShowChannelMismatchWarning(6, {});
    EXPECT_EQ(frame->GroupBox_Measuring->Hint,
              "Die Messgröße auf den Kanälen 1,3 ist nicht proportional.");
    frame->HideMeasurandWarning();
    EXPECT_FALSE(frame->GroupBox_Measuring->ShowHint);
    EXPECT_EQ(frame->ComboBox_Measurand->Color(), clWindow);
    // A new warning replaces the old text and also switches the hint and the yellow colour on
    // again after they were hidden.
    frame->ShowChannelMismatchWarning(6, {1});
    EXPECT_TRUE(frame->GroupBox_Measuring->ShowHint);
    EXPECT_EQ(frame->GroupBox_Measuring->Hint, "Die Messgröße auf dem Kanal 2 ist nicht gleich.");
    EXPECT_EQ(frame->ComboBox_Measurand->Color(), clYellow);
}

TEST(FrameParentRule, OwnerWindowOnlyWhileLoading) {
    RecordingManager owner;
    TFennicFrame frame(&owner);
    TCreateParams params;
    // While the frame is loading, its window parent is the owner's window. After EndLoading the
    // same call must leave the field at zero.
    frame.CreateParams(params);
    EXPECT_EQ(params.WndParent, owner.Handle());
    frame.EndLoading();
    TCreateParams later;
    frame.CreateParams(later);
    EXPECT_EQ(later.WndParent, HWND(0));

    TCreateParams unset;
    // The helper looks only at the field and not at the loading state: this frame has finished
    // loading and still receives the owner's window.
    ApplyOwnerWindowWhenUnset(&frame, unset);
    EXPECT_EQ(unset.WndParent, owner.Handle());
    TCreateParams set;
    // The value is just a nonzero marker. A parent that is already set must be kept and not
    // replaced by the owner's window.
    set.WndParent = HWND(5);
    ApplyOwnerWindowWhenUnset(&frame, set);
    EXPECT_EQ(set.WndParent, HWND(5));

    // Without a windowed owner nothing changes.
    TComponent plain(nullptr);
    TFennicFrame orphan(&plain);
    TCreateParams none;
    orphan.CreateParams(none);
    EXPECT_EQ(none.WndParent, HWND(0));
}

} // namespace
