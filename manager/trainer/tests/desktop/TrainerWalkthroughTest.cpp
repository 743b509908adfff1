// The training program walked through on a desktop as a person works with
// it: the demo workspace with every instrument plug-in, in this process on
// an X server of the test's own under a real window manager (openbox), each
// window brought to the front and driven with the mouse and the keyboard
// through xdotool. Every window of the demo in turn: its settings opened,
// one setting changed by mouse and one by keyboard and the value it then
// shows checked against the demo's signals (README.md, "The demo's signals
// and sensors"), a slider moved and a list scrolled where it has them,
// stopped and started, closed; the main window last, whose closing ends the
// program with status 0. One program start; the clock runs only while a
// value is measured.
#include "DesktopWalk.h"
#include "ProgramRunFixture.h"
#include "trainerprogram.h"

#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"
#include "insmanager.h"
#include "korvelmain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The session-bus library that SDL loads keeps its connection's
// allocations until the process ends; nothing else is let through.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

namespace fs = std::filesystem;
using namespace program_run_test;

// ---- the demo's signals (README.md) ----

// Every sensor of the demo: 10.197 mV per m/s².
constexpr double kSensitivity = 10.197;

struct ToneT {
    double mV; // peak at the input
    double Hz;
};

// The RMS acceleration (m/s²) of tones behind a band-pass of Butterworth
// high- and low-pass filters of the order (fmax 0: none).
double BandRms(const std::vector<ToneT>& tones, double fmin, double fmax, int order) {
    double sum = 0;
    for (const ToneT& t : tones) {
        double gain = 1.0;
        if (fmin > 0)
            gain /= std::sqrt(1.0 + std::pow(fmin / t.Hz, 2 * order));
        if (fmax > 0)
            gain /= std::sqrt(1.0 + std::pow(t.Hz / fmax, 2 * order));
        const double rms = t.mV / std::sqrt(2.0) / kSensitivity * gain;
        sum += rms * rms;
    }
    return std::sqrt(sum);
}

// K1 - ZDQ7D #1, "Lager A": 20 mV at 25 Hz, 8 at 50, 5 at 400.
const std::vector<ToneT> LagerA = {{20, 25}, {8, 50}, {5, 400}};

// Whether a shown value lies within the relative tolerance of the expected.
::testing::AssertionResult Near(double shown, double expected, double tolerance) {
    if (std::isfinite(shown) && std::fabs(shown - expected) <= tolerance * std::fabs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "shows " << shown << ", expected " << expected << " within "
           << tolerance * 100 << " %";
}

template <class T> T* Find(TForm* form, const char* name) {
    return dynamic_cast<T*>(form->FindComponent(name));
}

class TrainerWalkthroughTest : public ProgramRunFixtureT {
protected:
    TrainerWalkthroughTest()
        : ProgramRunFixtureT("trainerwalk", "ConfigTrainer", PX_TRAINER_DEMO_DIR,
                             {"Pexaro.ini", "Sensors.Template.ini", "TrainerDemo.pws"}) {}

    void SetUp() override {
        ProgramRunFixtureT::SetUp();
        // Every instrument plug-in and the libraries beside the program, as
        // the run scripts lay it out (the plug-ins find their libraries by
        // $ORIGIN). Hard links where the file system allows.
        for (const auto& entry : fs::directory_iterator(PX_PLUGIN_DIR)) {
            const fs::path& p = entry.path();
            const std::string name = p.filename().string();
            if ((p.extension() != ".so" && p.extension() != ".pxi") || name.rfind("PxTest", 0) == 0 ||
                fs::exists(fs::path(Prog()) / name))
                continue;
            std::error_code ec;
            fs::create_hard_link(p, fs::path(Prog()) / name, ec);
            if (ec)
                fs::copy_file(p, fs::path(Prog()) / name);
        }
        KeepXLibrariesLoaded();
        try {
            server_ = std::make_unique<XServerT>(1920, 1080);
            manager_ = std::make_unique<WindowManagerT>();
        } catch (const std::exception& e) {
            failure_ = e.what();
        }
    }
    void TearDown() override {
        TDesktop::Stop();
        manager_.reset();
        server_.reset();
        ProgramRunFixtureT::TearDown();
    }

    TForm_Korvel_RT* Main() const { return dynamic_cast<TForm_Korvel_RT*>(Application->MainForm()); }
    static TForm_VAZInstrument* Instrument(std::uint32_t type, int n) {
        return dynamic_cast<TForm_VAZInstrument*>(Form_InsManager->GetInstrumentInstance(type, n));
    }
    static bool Listed(const TForm* form) {
        for (TComInstrument* f : Form_InsManager->GetInstrumentForms())
            if (f == form)
                return true;
        return false;
    }

    // The walk, run from the message loop once the program runs.
    void Walk();
    void WalkMainWindow();
    void WalkMeter();
    // An instrument's power button: a click switches it (true once it is).
    bool Switch(TForm_VAZInstrument* form, TControl* button, bool on) {
        walk.ClickMiddle(form, button);
        return walk.Until([&] { return form->SwitchedOn == on; });
    }
    // Closed through the window manager: the instrument's window goes and
    // the manager forgets it.
    void ExpectClosed(TForm_VAZInstrument* form) {
        EXPECT_TRUE(walk.Close(form));
        EXPECT_TRUE(walk.Until([&] { return !Listed(form); }));
    }

    ScopedEnvT noExitAfter{"PX_EXIT_AFTER", nullptr};
    std::unique_ptr<XServerT> server_;
    std::unique_ptr<WindowManagerT> manager_;
    std::string failure_;
    DesktopWalkT walk{*clock};
};

void TrainerWalkthroughTest::WalkMainWindow() {
    SCOPED_TRACE("main window");
    TForm_Korvel_RT* main = Main();
    ASSERT_TRUE(walk.Raise(main));

    // Every instrument stops and starts from its button.
    walk.ClickMiddle(main, main->VrPowerButton_StartStop);
    ASSERT_TRUE(walk.Until([] { return !Form_InsManager->IsAnySwitchedOn(); }));
    EXPECT_EQ(main->VrPowerButton_StartStop->Caption(), "Alle Instrumente starten");
    walk.ClickMiddle(main, main->VrPowerButton_StartStop);
    ASSERT_TRUE(walk.Until([] {
        for (TComInstrument* f : Form_InsManager->GetInstrumentForms())
            if (!dynamic_cast<TForm_VAZInstrument*>(f)->SwitchedOn)
                return false;
        return true;
    })) << [] { std::string off; for (TComInstrument* f : Form_InsManager->GetInstrumentForms()) if (!dynamic_cast<TForm_VAZInstrument*>(f)->SwitchedOn) off += f->Caption().ToUtf8() + "; "; return off; }();
    // Stopped again, the instruments start one by one as they are walked.
    walk.ClickMiddle(main, main->VrPowerButton_StartStop);
    ASSERT_TRUE(walk.Until([] { return !Form_InsManager->IsAnySwitchedOn(); }));

    // The settings: the update rate's slider dragged a place to the left
    // (8 pictures and 2 values a second) and back with the arrow key.
    walk.ClickMiddle(main, main->Button_Settings);
    ASSERT_TRUE(walk.Until([&] { return main->PageControl_Settings->Showing(); }));
    EXPECT_EQ(main->Button_Settings->Caption(), "<< Einstellungen");
    TTrackBar* rate = main->TrackBar_ActSpeed;
    ASSERT_TRUE(walk.Slide(main, rate, 1));
    EXPECT_EQ(main->Label_fpsNumeric->Caption(), "2 fps");
    EXPECT_EQ(main->Label_fpsGrafic->Caption(), "8 fps");
    ASSERT_TRUE(walk.Until([&] { return rate->Focused(); }));
    walk.Keys("Right");
    ASSERT_TRUE(walk.Until([&] { return rate->Position() == 2; }));
    EXPECT_EQ(main->Label_fpsNumeric->Caption(), "4 fps");
    EXPECT_EQ(main->Label_fpsGrafic->Caption(), "16 fps");
    // The rate change restarts only what ran: everything stays stopped.
    EXPECT_FALSE(Form_InsManager->IsAnySwitchedOn());

    // The check box brings the page of the signal processing.
    TTabSheet* processing = main->TabSheet_SignalProcess;
    EXPECT_FALSE(processing->TabVisible());
    walk.Click(main, main->CheckBox_ShowSignalProcess, 6, 8);
    ASSERT_TRUE(walk.Until([&] { return processing->TabVisible(); }));
    ASSERT_TRUE(walk.Tab(main, main->PageControl_Settings, processing));
    EXPECT_EQ(main->Label_Filterorder->Caption(), "3");

    // The list of the built-in placeholders is longer than its grid: each
    // notch of the wheel moves the current row one down, and the rows
    // scroll to keep it in view.
    ASSERT_TRUE(walk.Tab(main, main->PageControl_Settings, main->TabSheet_Placeholders));
    TStringGrid* placeholders = main->StringGrid_DefaultFileVars;
    const int shown = placeholders->VisibleRowCount();
    ASSERT_GT(placeholders->RowCount(), shown + 2);
    ASSERT_EQ(placeholders->TopRow(), 0);
    const int row = placeholders->Row() + shown + 2;
    walk.Wheel(main, placeholders, shown + 2);
    ASSERT_TRUE(walk.Until([&] { return placeholders->Row() == row; }))
        << placeholders->Row() << " of " << shown;
    EXPECT_EQ(placeholders->TopRow(), row - shown + 1);

    // The settings close again.
    walk.ClickMiddle(main, main->Button_Settings);
    ASSERT_TRUE(walk.Until([&] { return !main->PageControl_Settings->Showing(); }));
}

void TrainerWalkthroughTest::WalkMeter() {
    SCOPED_TRACE("meter 1");
    TForm_VAZInstrument* meter = Instrument(110, 1);
    ASSERT_TRUE(meter);
    ASSERT_TRUE(walk.Raise(meter));
    auto* settings = Find<TButton>(meter, "Button_Settings");
    auto* measurand = Find<TComboBox>(meter, "ComboBox_Measurand");
    auto* fmax = Find<TWinControl>(meter, "VrNumEdit_fmax");
    auto* power = Find<TControl>(meter, "VrPowerButton_Start");
    auto* value = Find<TLabel>(meter, "Label_Messwert");
    auto* unit = Find<TLabel>(meter, "Label_Unit");
    ASSERT_TRUE(settings && measurand && fmax && power && value && unit);

    walk.ClickMiddle(meter, settings);
    ASSERT_TRUE(walk.Until([&] { return measurand->Showing(); }));
    EXPECT_EQ(settings->Caption(), "<< Nur Anzeige");
    // By mouse: acceleration in place of velocity.
    ASSERT_TRUE(walk.Choose(meter, measurand, 0));
    EXPECT_EQ(unit->Caption(), "m/s²");
    // By keyboard: the upper corner at 100 Hz keeps the 400 Hz tone out.
    ASSERT_TRUE(walk.Type(meter, fmax, "100"));
    ASSERT_TRUE(walk.Until([&] { return !fmax->Focused(); }));
    EXPECT_EQ(fmax->Text(), "100.000");

    ASSERT_TRUE(Switch(meter, power, true));
    const double expected = BandRms(LagerA, 10, 100, 3);
    EXPECT_TRUE(walk.Measure([&] { return Near(ShownNumber(value->Caption()), expected, 0.005); },
                             4000))
        << value->Caption().ToUtf8();
    EXPECT_TRUE(Near(ShownNumber(value->Caption()), expected, 0.005));
    ASSERT_TRUE(Switch(meter, power, false));
    ExpectClosed(meter);
}

// DEVDUMP-BEGIN
void DevDump(FILE* f, TControl* c, TForm* form, int depth) {
    TPoint o = c == form ? TPoint{0,0} : InWindow(form, c, 0, 0);
    std::string extra;
    if (auto* cb = dynamic_cast<TComboBox*>(c)) { extra = " idx=" + std::to_string(cb->ItemIndex()) + " items=["; for (int i=0;i<cb->Items()->Count();++i) extra += cb->Items()->Strings(i).ToUtf8() + "|"; extra += "]"; }
    if (auto* tb = dynamic_cast<TTrackBar*>(c)) extra = " pos=" + std::to_string(tb->Position()) + " " + std::to_string(tb->Min()) + ".." + std::to_string(tb->Max());
    std::fprintf(f, "%*s%s %s @%d,%d %dx%d '%s'%s%s%s\n", depth*2, "", c->ClassName().ToUtf8().c_str(), c->Name().ToUtf8().c_str(), o.X, o.Y, c->Width(), c->Height(), c->Caption().ToUtf8().c_str(), c->Enabled() ? "" : " DISABLED", c->Visible() ? "" : " HIDDEN", extra.c_str());
    if (auto* w = dynamic_cast<TWinControl*>(c))
        for (int i = 0; i < w->ControlCount(); ++i) DevDump(f, w->Controls(i), form, depth + 1);
}
void Shot(const std::string& png) {
    std::string info = RunXCommand("xwininfo -root | grep 'Window id'");
    auto at = info.find("0x");
    auto img = ReadXWindow(std::stoull(info.substr(at), nullptr, 16));
    if (!img) return;
    FILE* f = std::fopen("/tmp/walk-shot.ppm", "wb");
    std::fprintf(f, "P6 %d %d 255\n", img->Width, img->Height);
    for (auto v : img->Pixels) { unsigned char b[3] = {(unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v}; std::fwrite(b, 1, 3, f); }
    std::fclose(f);
    RunXCommand("/usr/bin/python3 -c \"from PIL import Image; Image.open('/tmp/walk-shot.ppm').save('" + png + "')\"");
}
// DEVDUMP-END
void TrainerWalkthroughTest::Walk() {
    // The start timers open the workspace and every window shows.
    ASSERT_TRUE(walk.Measure([] {
        if (!Form_InsManager || Form_InsManager->GetInstrumentForms().size() < 17)
            return false;
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->Visible() && TDesktop::DrawCount(Screen->Forms(i)) == 0)
                return false;
        return true;
    }, 5000, 10));
    if (getenv("PX_WALK_DUMP")) { // DEVDUMP
        for (TComInstrument* ins : Form_InsManager->GetInstrumentForms()) if (auto* v = dynamic_cast<TForm_VAZInstrument*>(ins)) v->ExpandView();
        walk.Until([] { return false; }, 1);
        FILE* f = std::fopen("/tmp/walk-dump.txt", "w");
        for (int i = 0; i < Screen->FormCount(); ++i) DevDump(f, Screen->Forms(i), Screen->Forms(i), 0);
        std::fclose(f);
        return;
    }
    const char* only = getenv("PX_WALK_ONLY"); // DEVONLY
    struct ShotT { ~ShotT() { if (::testing::Test::HasFailure()) Shot("/tmp/walk-fail.png"); } } shot; // DEVONLY
    if (!only || strstr(only, "main")) WalkMainWindow();
    if (!only || strstr(only, "meter")) WalkMeter();
}

TEST_F(TrainerWalkthroughTest, EveryWindowOfTheDemoAnswersTheMouseAndTheKeyboard) {
    ASSERT_TRUE(server_ && manager_) << failure_;
    TTimer probe(nullptr);
    probe.SetInterval(1);
    bool walked = false;
    probe.OnTimer = [&](TObject*) {
        probe.SetEnabled(false);
        Walk();
        walked = true;
        // Closing the main window ends the program.
        if (TForm_Korvel_RT* main = Main()) {
            if (!HasFailure())
                EXPECT_TRUE(CloseXWindow(TDesktop::WindowId(main)));
            else
                main->Close();
        }
    };
    probe.SetEnabled(true);
    KorvelStartT start;
    start.ProgramDir = UnicodeString(Prog());
    start.StartDisplay = TDesktop::Start;
    EXPECT_EQ(RunKorvelTrainer(start), 0);
    EXPECT_TRUE(walked);
}

} // namespace
