// The training program walked through on a desktop as a person works with
// it: the demo workspace with every instrument plug-in, in this process on
// an X server of the test's own under a real window manager (openbox), each
// window brought to the front and driven with the mouse and the keyboard
// through xdotool. The main window first: every instrument stopped and
// started from it, its settings with a slider and a list. Then every
// instrument window of the demo in turn: its settings opened, one setting
// changed by mouse and one by keyboard, started, the value it then shows
// checked against the demo's signals (README.md, "The demo's signals and
// sensors"), a slider moved and a list scrolled where it has them, stopped
// and closed. The main window closed last ends the program with status 0.
// One program start; the clock runs only while a value is measured.
#include "DesktopWalk.h"
#include "ProgramRunFixture.h"
#include "trainerprogram.h"

#include "CategoryPanels.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Chart.h"
#include "PxDataGrid.h"
#include "StdCtrls.h"
#include "TreeList.h"
#include "VAZInstrument.h"
#include "Vr.h"
#include "VrExtra.h"
#include "insmanager.h"
#include "korvelmain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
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

enum class QuantityT { Acceleration, Velocity };

// The RMS value of tones behind a band-pass of Butterworth high- and
// low-pass filters of the order (a corner of 0: none): acceleration in m/s²,
// velocity in mm/s.
double BandRms(const std::vector<ToneT>& tones, double fmin, double fmax, int order,
               QuantityT quantity = QuantityT::Acceleration) {
    double sum = 0;
    for (const ToneT& t : tones) {
        double gain = 1.0;
        if (fmin > 0)
            gain /= std::sqrt(1.0 + std::pow(fmin / t.Hz, 2 * order));
        if (fmax > 0)
            gain /= std::sqrt(1.0 + std::pow(t.Hz / fmax, 2 * order));
        double rms = t.mV / std::sqrt(2.0) / kSensitivity * gain;
        if (quantity == QuantityT::Velocity)
            rms *= 1000.0 / (2 * M_PI * t.Hz);
        sum += rms * rms;
    }
    return std::sqrt(sum);
}

// The demo's channels (README.md): each input sums three tones. Beating
// pairs a quarter hertz apart repeat every 4 s, so a 4-second RMS holds
// their whole power.
const std::vector<ToneT> LagerA = {{20, 25}, {8, 50}, {5, 400}};
const std::vector<ToneT> LagerB = {{15, 25}, {5, 75}, {5, 75.25}};
const std::vector<ToneT> Getriebe = {{30, 12.5}, {10, 37.5}, {10, 37.75}};
const std::vector<ToneT> SitzY = {{45, 32.2265625}};
// The main window's filter steepness as shipped: order 3.
constexpr int kOrder = 3;

// How many fatal failures the running test has had so far.
int FatalFailures() {
    const ::testing::TestResult* result =
        ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        n += result->GetTestPartResult(i).fatally_failed() ? 1 : 0;
    return n;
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
            if ((p.extension() != ".so" && p.extension() != ".pxi") ||
                name.rfind("PxTest", 0) == 0 || fs::exists(fs::path(Prog()) / name))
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

    TForm_Korvel_RT* Main() const {
        return dynamic_cast<TForm_Korvel_RT*>(Application->MainForm());
    }
    // The demo's instrument of the type and number as the workspace opened
    // it (closing one renumbers the others of its type).
    TForm_VAZInstrument* Instrument(std::uint32_t type, int n) {
        if (demo_.empty())
            for (TComInstrument* f : Form_InsManager->GetInstrumentForms())
                if (auto* form = dynamic_cast<TForm_VAZInstrument*>(f))
                    demo_[{static_cast<std::uint32_t>(form->TypeNumber), form->EnumIndex}] = form;
        auto it = demo_.find({type, n});
        return it == demo_.end() ? nullptr : it->second;
    }
    static bool Listed(const TForm* form) {
        for (TComInstrument* f : Form_InsManager->GetInstrumentForms())
            if (f == form)
                return true;
        return false;
    }

    // One instrument window walked: brought to the front, its settings
    // opened and changed, switched on until it shows the value, the rest of
    // its steps, switched off and closed.
    struct InstrumentWalkT {
        const char* name;
        TForm_VAZInstrument* form;
        // Its power button and the button that opens its settings (none
        // where the settings are a page of the window).
        const char* power;
        const char* settings;
        // The changes by mouse and keyboard, with the settings open.
        std::function<void()> change;
        // Whether it shows the value of the demo's signal (measured for at
        // most the milliseconds), and what it shows.
        std::function<::testing::AssertionResult()> shows;
        int measureMs;
        // Sliders and lists, while it runs.
        std::function<void()> more;
    };
    void WalkInstrument(const InstrumentWalkT& steps);
    void WalkLoggerAndRecorder();
    void WalkCalibratorAndController();
    void WalkFftAnalyzers();
    void WalkOtherAnalyzers();
    void WalkOscilloscope();
    void WalkVibrationExposure();
    void WalkBalancer();

    // The walk, run from the message loop once the program runs.
    void Walk();
    void WalkMainWindow();
    void WalkMeters();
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
    std::map<std::pair<std::uint32_t, int>, TForm_VAZInstrument*> demo_;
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
    }));
    // Stopped again, the instruments start one by one as they are walked.
    walk.ClickMiddle(main, main->VrPowerButton_StartStop);
    ASSERT_TRUE(walk.Until([] { return !Form_InsManager->IsAnySwitchedOn(); }));

    WalkMainWindowSettings(walk, main);
    // The rate change restarts only what ran: everything stays stopped.
    EXPECT_FALSE(Form_InsManager->IsAnySwitchedOn());
}

void TrainerWalkthroughTest::WalkMeters() {
    struct Case {
        const char* name;
        // The list and its item chosen by mouse, the unit then shown, the
        // field typed into and what is typed, the value then shown.
        const char* list;
        int item;
        const char* unit;
        const char* field;
        const char* typed;
        const char* fieldShows;
        double expected;
    };
    std::vector<TForm_VAZInstrument*> forms = {Instrument(110, 1), Instrument(110, 2),
                                               Instrument(120, 1)};
    const std::vector<Case> cases = {
        // The upper corner at 100 Hz keeps the 400 Hz tone out.
        {"meter 1", "ComboBox_Measurand", 0, "m/s²", "VrNumEdit_fmax", "100", "100.000",
         BandRms(LagerA, 10, 100, kOrder)},
        // A 4-second window holds the beating tones' whole power.
        {"meter 2", "ComboBox_Unit", 1, "mm/s²", "VrNumEdit_TimeWindow", "4", "4.000",
         1000 * BandRms(LagerB, 10, 1000, kOrder)},
        {"meter with statistics", "ComboBox_Measurand", 0, "m/s²", "VrNumEdit_TimeWindow", "4",
         "4.000", BandRms(Getriebe, 10, 1000, kOrder)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        TForm_VAZInstrument* meter = forms[i];
        ASSERT_TRUE(meter);
        ASSERT_TRUE(walk.Raise(meter));
        auto* settings = Control<TButton>(meter, {"Button_Settings"});
        auto* list = Control<TComboBox>(meter, {c.list});
        auto* field = Control<TWinControl>(meter, {c.field});
        auto* power = Control<TControl>(meter, {"VrPowerButton_Start"});
        auto* value = Control<TLabel>(meter, {"Label_Messwert"});
        auto* unit = Control<TLabel>(meter, {"Label_Unit"});
        ASSERT_TRUE(settings && list && field && power && value && unit);

        walk.ClickMiddle(meter, settings);
        ASSERT_TRUE(walk.Until([&] { return list->Showing(); }));
        EXPECT_EQ(settings->Caption(), "<< Nur Anzeige");
        ASSERT_TRUE(walk.Choose(meter, list, c.item));
        EXPECT_EQ(unit->Caption(), c.unit);
        ASSERT_TRUE(walk.Type(meter, field, c.typed));
        ASSERT_TRUE(walk.Until([&] { return !field->Focused(); }));
        EXPECT_EQ(field->Text(), c.fieldShows);

        ASSERT_TRUE(Switch(meter, power, true));
        EXPECT_TRUE(walk.Measure(
            [&] { return Near(ShownNumber(value->Caption()), c.expected, 0.005); }, 8000))
            << value->Caption().ToUtf8();
        EXPECT_TRUE(Near(ShownNumber(value->Caption()), c.expected, 0.005));
        ASSERT_TRUE(Switch(meter, power, false));
        ExpectClosed(meter);
    }
}

void TrainerWalkthroughTest::WalkInstrument(const InstrumentWalkT& steps) {
    SCOPED_TRACE(steps.name);
    TForm_VAZInstrument* form = steps.form;
    ASSERT_TRUE(form);
    ASSERT_TRUE(walk.Raise(form));
    auto* power = Control<TControl>(form, {steps.power});
    ASSERT_TRUE(power);
    // Opened already (as the workspace keeps some), the settings close and
    // open again; windows whose settings are a page of their own open it
    // in change.
    if (steps.settings) {
        auto* settings = Control<TControl>(form, {steps.settings});
        ASSERT_TRUE(settings);
        if (form->Expanded) {
            walk.ClickMiddle(form, settings);
            ASSERT_TRUE(walk.Until([&] { return !form->Expanded; }));
        }
        walk.ClickMiddle(form, settings);
        ASSERT_TRUE(walk.Until([&] { return form->Expanded; }));
    }
    // A step that could not go on leaves the window as it is.
    const int failures = FatalFailures();
    steps.change();
    if (FatalFailures() > failures)
        return;
    ASSERT_TRUE(Switch(form, power, true));
    EXPECT_TRUE(walk.Measure([&] { return bool(steps.shows()); }, steps.measureMs));
    EXPECT_TRUE(steps.shows());
    if (steps.more)
        steps.more();
    if (FatalFailures() > failures)
        return;
    ASSERT_TRUE(Switch(form, power, false));
    ExpectClosed(form);
}

void TrainerWalkthroughTest::WalkLoggerAndRecorder() {
    TForm_VAZInstrument* logger = Instrument(210, 1);
    WalkInstrument(
        {"data logger", logger, "VrPowerButton_Start", "Button_Settings",
         [&] {
             auto* pages = Control<TPageControl>(logger, {"PageControl_Settings"});
             auto* signal = Control<TTabSheet>(logger, {"TabSheet_Signal"});
             auto* input = Control<TComboBox>(logger, {"Frame_Signal_1", "ComboBox_Inputs"});
             auto* fmax = Control<TWinControl>(logger, {"Frame_Signal_1", "VrNumEdit_fmax"});
             ASSERT_TRUE(pages && signal && input && fmax);
             ASSERT_TRUE(walk.Tab(logger, pages, signal));
             // The steady tone of the seat's Y axis.
             ASSERT_TRUE(walk.Choose(logger, input, 7));
             EXPECT_EQ(input->Text(), "Sitz Y");
             ASSERT_TRUE(walk.Type(logger, fmax, "100"));
             ASSERT_TRUE(walk.Until([&] { return fmax->Text() == "100.000"; }));
         },
         [&] {
             return Near(ShownNumber(Control<TLabel>(logger, {"Label_Value1"})->Caption()),
                         BandRms(SitzY, 10, 100, kOrder), 0.005);
         },
         4000, nullptr});

    // The recorder's first trace: its statistics table holds the largest
    // RMS value since the start, the steady tone's.
    TForm_VAZInstrument* recorder = Instrument(610, 1);
    WalkInstrument(
        {"chart recorder", recorder, "VrPowerButton_Start", "Button_Settings",
         [&] {
             auto* pages = Control<TPageControl>(recorder, {"PageControl_Settings"});
             auto* signal = Control<TTabSheet>(recorder, {"TabSheet_Signal"});
             auto* input = Control<TComboBox>(recorder, {"Frame_Signal_1", "ComboBox_Inputs"});
             auto* gain = Control<TComboBox>(recorder, {"Frame_Signal_1", "ComboBox_Gain"});
             ASSERT_TRUE(pages && signal && input && gain);
             ASSERT_TRUE(walk.Tab(recorder, pages, signal));
             ASSERT_TRUE(walk.Choose(recorder, input, 7));
             // Tab to the gain and a step down with the arrow key: 10.
             walk.Keys("Tab");
             ASSERT_TRUE(walk.Until([&] { return gain->Focused(); }));
             walk.Keys("Up");
             ASSERT_TRUE(walk.Until([&] { return gain->ItemIndex() == 1; }));
             auto* status = Control<TStatusBar>(recorder, {"StatusBar_1"});
             EXPECT_EQ(status->Panels()->Items(1)->Text(), "Sitz Y");
             EXPECT_EQ(status->Panels()->Items(4)->Text(), "V: 10");
         },
         [&] {
             auto* table = Control<TcxTreeList>(recorder, {"cxTreeList_Statistics"});
             return Near(ShownNumber(table->Items(0)->Texts(1)), BandRms(SitzY, 10, 1000, kOrder),
                         0.005);
         },
         4000, nullptr});
}

void TrainerWalkthroughTest::WalkCalibratorAndController() {
    // The calibrator on the seat's Y axis against a typed reference: the
    // tone's RMS behind its band (README.md's worked example) over the
    // reference, times the sensor's sensitivity.
    TForm_VAZInstrument* calibrator = Instrument(500, 1);
    WalkInstrument({"calibrator", calibrator, "VrPowerButton1", "Button_Settings",
                    [&] {
                        auto* gain = Control<TComboBox>(calibrator, {"ComboBox_Gain"});
                        auto* reference = Control<TWinControl>(calibrator, {"VrNumEdit_CalRMS"});
                        ASSERT_TRUE(gain && reference);
                        ASSERT_TRUE(walk.Choose(calibrator, gain, 1));
                        EXPECT_EQ(Control<TStatusBar>(calibrator, {"StatusBar_Settings"})
                                      ->Panels()
                                      ->Items(0)
                                      ->Text(),
                                  "V:10");
                        ASSERT_TRUE(walk.Type(calibrator, reference, "6.242"));
                        ASSERT_TRUE(walk.Until([&] { return reference->Text() == "6.242"; }));
                    },
                    [&] {
                        return Near(
                            ShownNumber(Control<TLabel>(calibrator, {"Label_Messwert"})->Caption()),
                            BandRms(SitzY, 10, 1000, kOrder) * kSensitivity / 6.242, 0.005);
                    },
                    8000, nullptr});

    // The gain controller's row: its gain by mouse and back by keyboard,
    // a second row added.
    TForm_VAZInstrument* controller = Instrument(800, 1);
    WalkInstrument(
        {"gain controller", controller, "VrPowerButton1", "Button_Settings",
         [&] {
             auto* gain = Control<TComboBox>(controller, {"Frame_Signal1", "ComboBox_Gain"});
             auto* shown = Control<TPanel>(controller, {"Frame_Signal1", "Panel_Gain"});
             ASSERT_TRUE(gain && shown);
             ASSERT_TRUE(walk.Choose(controller, gain, 1));
             EXPECT_EQ(shown->Caption(), "V: 10");
             walk.Keys("Down");
             ASSERT_TRUE(walk.Until([&] { return gain->ItemIndex() == 2; }));
             EXPECT_EQ(shown->Caption(), "V: 100");
             const int height = controller->Height();
             walk.ClickMiddle(controller, Control<TControl>(controller, {"Button_AddPosition"}));
             ASSERT_TRUE(
                 walk.Until([&] { return Control<TControl>(controller, {"Frame_Signal2"}); }));
             EXPECT_TRUE(walk.Until([&] { return controller->Height() > height; }));
         },
         [&] {
             return Control<TPanel>(controller, {"Frame_Signal1", "Panel_Gain"})->Caption() ==
                            "V: 100"
                        ? ::testing::AssertionSuccess()
                        : ::testing::AssertionFailure();
         },
         100, nullptr});
}

// The highest point of the chart's first series within the band of x, and
// its x; (0, NaN) when none.
std::pair<double, double> HighestPoint(TControl* form, double from, double to) {
    std::pair<double, double> best{0.0, std::nan("")};
    auto* chart = Control<TChart>(form, {"Chart1"});
    TChartSeries* series = chart && chart->SeriesCount() > 0 ? chart->Series(0) : nullptr;
    for (int i = 0; series && i < series->Count(); ++i)
        if (series->XValue(i) >= from && series->XValue(i) <= to && series->YValue(i) > best.first)
            best = {series->YValue(i), series->XValue(i)};
    return best;
}

// The largest value of every series of the form's shown charts.
double LargestShown(TControl* form) {
    double largest = 0;
    std::function<void(TControl*)> walkControls = [&](TControl* c) {
        if (auto* chart = dynamic_cast<TChart*>(c); chart && chart->Showing())
            for (int i = 0; i < chart->SeriesCount(); ++i)
                for (int k = 0; k < chart->Series(i)->Count(); ++k)
                    largest = std::max(largest, chart->Series(i)->YValue(k));
        if (auto* w = dynamic_cast<TWinControl*>(c))
            for (int i = 0; i < w->ControlCount(); ++i)
                walkControls(w->Controls(i));
    };
    walkControls(form);
    return largest;
}

// The rows of an analyzer's peak list: frequency and amplitude as shown.
std::vector<std::pair<double, double>> PeakRows(TControl* form) {
    std::vector<std::pair<double, double>> rows;
    auto* grid = Control<TPxDataGrid>(form, {"PxDataGrid_PeakList"});
    for (int r = 2; grid && r < grid->RowCount(); ++r) {
        const double f = ShownNumber(grid->GetCellContent(1, r));
        if (std::isfinite(f))
            rows.emplace_back(f, ShownNumber(grid->GetCellContent(2, r)));
    }
    return rows;
}

// Whether the peak list holds exactly the tones (frequency within a line,
// RMS amplitude within the tolerance), as a failure says what it holds.
::testing::AssertionResult ListsPeaks(TControl* form, const std::vector<ToneT>& tones,
                                      double lineHz, double tolerance) {
    const auto rows = PeakRows(form);
    std::string held;
    for (const auto& [f, a] : rows)
        held += std::to_string(f) + " Hz: " + std::to_string(a) + "; ";
    if (rows.size() != tones.size())
        return ::testing::AssertionFailure() << "lists " << held;
    for (const ToneT& t : tones) {
        const double rms = t.mV / std::sqrt(2.0) / kSensitivity;
        bool found = false;
        for (const auto& [f, a] : rows)
            found = found || (std::fabs(f - t.Hz) <= lineHz && Near(a, rms, tolerance));
        if (!found)
            return ::testing::AssertionFailure()
                   << "no " << rms << " at " << t.Hz << " Hz; lists " << held;
    }
    return ::testing::AssertionSuccess();
}

void TrainerWalkthroughTest::WalkFftAnalyzers() {
    // The FFT analyzer on K1 - ZDQ7D #1: with the flat-top window every
    // tone's line shows its RMS value; an analysis range to 200 Hz leaves
    // the 400 Hz tone out.
    TForm_VAZInstrument* fft = Instrument(410, 1);
    auto* pages = Control<TPageControl>(fft, {"PageControl_Settings"});
    WalkInstrument(
        {"FFT analyzer", fft, "VrPowerButton1", "Button_Settings",
         [&] {
             auto* window = Control<TComboBox>(fft, {"Frame_FFT", "ComboBox_Win"});
             auto* fmax = Control<TWinControl>(fft, {"Frame_FFT", "VrNumEdit_fAnalyzedMax"});
             ASSERT_TRUE(pages && window && fmax);
             ASSERT_TRUE(walk.Tab(fft, pages, Control<TTabSheet>(fft, {"TabSheet_ExtendedFFT"})));
             ASSERT_TRUE(walk.Choose(fft, window, 2));
             EXPECT_EQ(window->Text(), "Flattop");
             ASSERT_TRUE(walk.Type(fft, fmax, "200"));
             ASSERT_TRUE(walk.Until([&] { return fmax->Text() == "200.000"; }));
         },
         [&] {
             return ListsPeaks(fft, {{20, 25}, {8, 50}}, 1.0, 0.002);
         },
         6000,
         [&] {
             // The peak list's mark tolerance slider, dragged and put back
             // by its End key; the tones stay listed.
             auto* peakPages = Control<TPageControl>(fft, {"PageControl_Peak"});
             auto* valley = Control<TTrackBar>(fft, {"TrackBar_Valley"});
             ASSERT_TRUE(peakPages && valley);
             ASSERT_TRUE(walk.Tab(fft, pages, Control<TTabSheet>(fft, {"TabSheet_Peak"})));
             ASSERT_TRUE(
                 walk.Tab(fft, peakPages, Control<TTabSheet>(fft, {"TabSheet_PeakSettings"})));
             const int max = valley->Max();
             ASSERT_TRUE(walk.Slide(fft, valley, 4));
             ASSERT_TRUE(walk.Until([&] { return valley->Focused(); }));
             walk.Keys("End");
             ASSERT_TRUE(walk.Until([&] { return valley->Position() == max; }));
             EXPECT_TRUE(walk.Measure(
                 [&] {
                     return bool(ListsPeaks(fft, {{20, 25}, {8, 50}}, 1.0, 0.002));
                 },
                 2000));
             // The list of peaks has more rows than it shows: the wheel
             // moves the current row down and the rows scroll along.
             ASSERT_TRUE(walk.Tab(fft, peakPages, Control<TTabSheet>(fft, {"TabSheet_PeakList"})));
             auto* grid = Control<TPxDataGrid>(fft, {"PxDataGrid_PeakList"});
             const int top = grid->TopRow();
             const int shown = grid->VisibleRowCount();
             ASSERT_GT(grid->RowCount(), top + shown + 2);
             walk.Wheel(fft, grid, shown + 2);
             EXPECT_TRUE(walk.Until([&] { return grid->TopRow() > top; }))
                 << grid->Row() << " " << grid->TopRow();
         }});

    // The envelope analyzer on K2 - ZDQ7D #2: the sidebands 10 mV each at
    // 3000 Hz ± 101.95 Hz modulate the carrier by 20 mV, whose line at
    // 101.95 Hz shows its RMS value with the flat-top window; the gain
    // chosen from the dropped-down list by keyboard changes no value.
    TForm_VAZInstrument* envelope = Instrument(410, 2);
    auto* envelopePages = Control<TPageControl>(envelope, {"PageControl_Settings"});
    WalkInstrument(
        {"envelope analyzer", envelope, "VrPowerButton1", "Button_Settings",
         [&] {
             auto* window = Control<TComboBox>(envelope, {"Frame_FFT", "ComboBox_Win"});
             auto* gain = Control<TComboBox>(envelope, {"Frame_Signal_1", "ComboBox_Gain"});
             ASSERT_TRUE(envelopePages && window && gain);
             ASSERT_TRUE(walk.Tab(envelope, envelopePages,
                                  Control<TTabSheet>(envelope, {"TabSheet_ExtendedFFT"})));
             ASSERT_TRUE(walk.Choose(envelope, window, 2));
             ASSERT_TRUE(walk.Tab(envelope, envelopePages,
                                  Control<TTabSheet>(envelope, {"TabSheet_Signal"})));
             walk.ClickMiddle(envelope, gain);
             ASSERT_TRUE(walk.Until([] { return TDesktop::PopupWindowId() != 0; }));
             walk.Keys("Up Return");
             ASSERT_TRUE(walk.Until([&] { return TDesktop::PopupWindowId() == 0; }));
             EXPECT_EQ(gain->Text(), "10");
             EXPECT_EQ(Control<TStatusBar>(envelope, {"StatusBar_1"})->Panels()->Items(4)->Text(),
                       "V: 10");
         },
         [&] {
             const auto [line, at] = HighestPoint(envelope, 90, 115);
             if (!(std::fabs(at - 101.95) < 1.0))
                 return ::testing::AssertionFailure() << "highest line at " << at << " Hz";
             return Near(line, 20 / std::sqrt(2.0) / kSensitivity, 0.005);
         },
         6000, nullptr});
}

void TrainerWalkthroughTest::WalkOtherAnalyzers() {
    // The analyzer with 3D views on K1 - ZDQ7D #2: with the flat-top window
    // the 12.5 Hz tone's line shows its RMS value; the analysis range to
    // 30 Hz leaves out the beating pair at 37.5 Hz.
    TForm_VAZInstrument* waterfall = Instrument(450, 1);
    WalkInstrument(
        {"3D analyzer", waterfall, "VrPowerButton1", "Button_Settings",
         [&] {
             auto* pages = Control<TPageControl>(waterfall, {"PageControl_Settings"});
             auto* window = Control<TComboBox>(waterfall, {"TabSheet_ExtendedFFT", "ComboBox_Win"});
             auto* fmax = Control<TWinControl>(waterfall,
                                               {"TabSheet_ExtendedFFT", "VrNumEdit_fAnalyzedMax"});
             ASSERT_TRUE(pages && window && fmax);
             ASSERT_TRUE(walk.Tab(waterfall, pages,
                                  Control<TTabSheet>(waterfall, {"TabSheet_ExtendedFFT"})));
             ASSERT_TRUE(walk.Choose(waterfall, window, 2));
             ASSERT_TRUE(walk.Type(waterfall, fmax, "30"));
             ASSERT_TRUE(walk.Until([&] { return fmax->Text() == "30.000"; }));
         },
         [&] {
             const auto [line, at] = HighestPoint(waterfall, 0, 1e9);
             if (!(std::fabs(at - 12.5) < 1.0))
                 return ::testing::AssertionFailure() << "highest line at " << at << " Hz";
             if (HighestPoint(waterfall, 31, 1e9).first > 0.01 * line)
                 return ::testing::AssertionFailure() << "lines above 30 Hz";
             return Near(line, 30 / std::sqrt(2.0) / kSensitivity, 0.002);
         },
         6000, nullptr});

    // The order analyzer on K1 - ZDQ7D #1, its speed from the 25 Hz
    // reference pulses (1500 1/min): order 2 is the 8 mV tone at 50 Hz.
    TForm_VAZInstrument* orders = Instrument(420, 1);
    auto* orderPages = Control<TPageControl>(orders, {"PageControl_Settings"});
    WalkInstrument(
        {"order analyzer", orders, "VrPowerButton1", "Button_Settings",
         [&] {
             auto* inner = Control<TPageControl>(orders, {"Frame_Signal_1", "PageControl1"});
             auto* order = Control<TWinControl>(orders, {"Frame_Signal_1", "VrNumEdit_OrderNom"});
             auto* unit = Control<TComboBox>(orders, {"Frame_Signal_1", "ComboBox_Unit"});
             ASSERT_TRUE(orderPages && inner && order && unit);
             ASSERT_TRUE(
                 walk.Tab(orders, orderPages, Control<TTabSheet>(orders, {"TabSheet_Signal"})));
             ASSERT_TRUE(walk.Tab(orders, inner,
                                  Control<TTabSheet>(orders, {"Frame_Signal_1", "TabSheet3"})));
             ASSERT_TRUE(walk.Choose(orders, unit, 1));
             ASSERT_TRUE(walk.Tab(orders, inner,
                                  Control<TTabSheet>(orders, {"Frame_Signal_1", "TabSheet2"})));
             ASSERT_TRUE(walk.Type(orders, order, "2"));
             ASSERT_TRUE(walk.Until([&] { return order->Text() == "2"; }));
         },
         [&] {
             const auto [value, speed] = HighestPoint(orders, 0, 1e9);
             if (!(std::fabs(speed - 1500) <= 12))
                 return ::testing::AssertionFailure() << "highest point at " << speed << " 1/min";
             return Near(value, 1000 * 8 / std::sqrt(2.0) / kSensitivity, 0.005);
         },
         6000,
         [&] {
             // The ramp suggestion's slider: more revolutions per spectrum
             // ask for a slower ramp.
             auto* revolutions = Control<TTrackBar>(orders, {"TrackBar_NumRev"});
             auto* ramp = Control<TLabel>(orders, {"Label_RampValues"});
             ASSERT_TRUE(revolutions && ramp);
             ASSERT_TRUE(
                 walk.Tab(orders, orderPages, Control<TTabSheet>(orders, {"TabSheet_Run"})));
             const int before = revolutions->Position();
             const UnicodeString text = ramp->Caption();
             ASSERT_TRUE(walk.Slide(orders, revolutions, before + 3));
             const double slower = ShownNumber(ramp->Caption());
             EXPECT_LT(slower, ShownNumber(text)) << ramp->Caption().ToUtf8();
             ASSERT_TRUE(walk.Until([&] { return revolutions->Focused(); }));
             walk.Keys("Home");
             ASSERT_TRUE(walk.Until([&] { return revolutions->Position() == revolutions->Min(); }));
             EXPECT_EQ(ramp->Caption(), text);
         }});

    // The band analyzer on K2 - ZDQ7D #1 in mm/s with a 4 s window: the
    // 25 Hz band holds the 15 mV tone's velocity.
    TForm_VAZInstrument* bands = Instrument(456, 1);
    auto* bandPages = Control<TPageControl>(bands, {"PageControl_Settings"});
    auto shownBand = [&](double centre) {
        auto* chart = Control<TChart>(bands, {"Chart1"});
        TChartSeries* series = chart && chart->SeriesCount() > 1 ? chart->Series(1) : nullptr;
        for (int i = 0; series && i < series->Count(); ++i)
            if (std::fabs(series->XValue(i) / centre - 1) < 0.05)
                return series->YValue(i);
        return std::nan("");
    };
    WalkInstrument(
        {"band analyzer", bands, "VrPowerButton1", "Button_Settings",
         [&] {
             auto* unit = Control<TComboBox>(bands, {"Frame_Signal_1", "ComboBox_Unit"});
             auto* window =
                 Control<TWinControl>(bands, {"Frame_Signal_1", "VrNumEdit_TimeWindowRMS"});
             ASSERT_TRUE(bandPages && unit && window);
             ASSERT_TRUE(
                 walk.Tab(bands, bandPages, Control<TTabSheet>(bands, {"TabSheet_Signal"})));
             ASSERT_TRUE(walk.Choose(bands, unit, 1));
             ASSERT_TRUE(walk.Type(bands, window, "4"));
             ASSERT_TRUE(walk.Until([&] { return window->Text() == "4.0"; }))
                 << window->Text().ToUtf8();
         },
         [&] {
             return Near(shownBand(25.12), BandRms({{15, 25}}, 0, 0, 0, QuantityT::Velocity),
                         0.005);
         },
         10000,
         [&] {
             auto* peakPages = Control<TPageControl>(bands, {"PageControl_Peak"});
             auto* valley = Control<TTrackBar>(bands, {"TrackBar_Valley"});
             auto* all = Control<TPxDataGrid>(bands, {"PxDataGrid_AllBands"});
             ASSERT_TRUE(peakPages && valley && all);
             ASSERT_TRUE(walk.Tab(bands, bandPages, Control<TTabSheet>(bands, {"TabSheet_Peak"})));
             ASSERT_TRUE(
                 walk.Tab(bands, peakPages, Control<TTabSheet>(bands, {"TabSheet_PeakSettings"})));
             ASSERT_TRUE(walk.Slide(bands, valley, 7));
             ASSERT_TRUE(walk.Until([&] { return valley->Focused(); }));
             walk.Keys("Home");
             ASSERT_TRUE(walk.Until([&] { return valley->Position() == 0; }));
             // Every band in a list longer than its grid: the wheel scrolls
             // it.
             ASSERT_TRUE(walk.Tab(bands, peakPages, Control<TTabSheet>(bands, {"TabSheet_Bands"})));
             const int top = all->TopRow();
             const int shown = all->VisibleRowCount();
             ASSERT_GT(all->RowCount(), top + shown + 2);
             walk.Wheel(bands, all, shown + 2);
             EXPECT_TRUE(walk.Until([&] { return all->TopRow() > top; }))
                 << all->Row() << " " << all->TopRow();
         }});
}

void TrainerWalkthroughTest::WalkOscilloscope() {
    // The oscilloscope, triggered by the pulses of K1 - ZDQ7D #3: its first
    // channel on the seat's Y axis shows the 45 mV tone's peak.
    TForm_VAZInstrument* scope = Instrument(310, 1);
    WalkInstrument(
        {"oscilloscope", scope, "VrPowerButton1", "Button_Settings",
         [&] {
             auto* pages = Control<TPageControl>(scope, {"PageControl_Settings"});
             auto* input = Control<TComboBox>(scope, {"Frame_Signal_1", "ComboBox_Inputs"});
             auto* gain = Control<TComboBox>(scope, {"Frame_Signal_1", "ComboBox_Gain"});
             ASSERT_TRUE(pages && input && gain);
             ASSERT_TRUE(walk.Tab(scope, pages, Control<TTabSheet>(scope, {"TabSheet_Signal"})));
             ASSERT_TRUE(walk.Choose(scope, input, 7));
             // The gain a step down from what the input has (the calibrator
             // on the same input may have changed it).
             walk.Keys("Tab");
             ASSERT_TRUE(walk.Until([&] { return gain->Focused(); }));
             const int step = gain->ItemIndex();
             ASSERT_GT(step, 0);
             walk.Keys("Up");
             ASSERT_TRUE(walk.Until([&] { return gain->ItemIndex() == step - 1; }));
         },
         [&] {
             const double peak = 45 / kSensitivity / std::sqrt(1 + std::pow(10 / 32.2265625, 6));
             return Near(LargestShown(scope), peak, 0.005);
         },
         4000, nullptr});
}

// The weighting Wd of ISO 2631-1 (Annex A: band limits 0.4 and 100 Hz of
// second order, the acceleration-velocity transition at 2 Hz with Q 0.63).
double WeightingWd(double f) {
    const double highPass = 1 / std::sqrt(1 + std::pow(0.4 / f, 4));
    const double lowPass = 1 / std::sqrt(1 + std::pow(f / 100, 4));
    const double r = f / 2.0;
    const double transition =
        std::sqrt(1 + r * r) / std::sqrt(std::pow(1 - r * r, 2) + std::pow(r / 0.63, 2));
    return highPass * lowPass * transition;
}

void TrainerWalkthroughTest::WalkVibrationExposure() {
    // The three windows of the multichannel meter on the seat's axes, each
    // checked on its Y axis, the steady 45 mV tone at 32.2 Hz: its settings
    // page (where the start delay is typed), the axis gain by mouse and
    // back by keyboard, the value then shown.
    const double tone = 45 / kSensitivity; // peak, m/s²
    const double f = 32.2265625;
    struct Case {
        const char* name;
        std::uint32_t type;
        // The start delay typed on the settings page (nullptr: none).
        const char* delay;
        double expected;
        double tolerance;
    };
    const std::vector<Case> cases = {
        // Seated health: k = 1.4 times the Wd-weighted RMS value.
        {"whole-body vibration", 160, nullptr, 1.4 * WeightingWd(f) * tone / std::sqrt(2.0), 0.01},
        // Building vibration: the peak velocity in mm/s.
        {"building vibration", 131, "5", 1000 * tone / (2 * M_PI * f), 0.01},
        // Wind turbine: the RMS of the acceleration band from 10 Hz.
        {"wind turbine", 170, "3", BandRms(SitzY, 10, 5000, 2), 0.01},
    };
    for (const Case& c : cases) {
        TForm_VAZInstrument* form = Instrument(c.type, 1);
        auto* pages = Control<TPageControl>(form, {"PageControl1"});
        WalkInstrument(
            {c.name, form, "VrPowerButton1", nullptr,
             [&] {
                 ASSERT_TRUE(pages);
                 ASSERT_TRUE(walk.Tab(form, pages, Control<TTabSheet>(form, {"TabSheet_Choice"})));
                 if (c.delay) {
                     auto* delay = Control<TWinControl>(form, {"VrNumEdit_DelayStart"});
                     ASSERT_TRUE(delay);
                     ASSERT_TRUE(walk.Type(form, delay, c.delay));
                     ASSERT_TRUE(walk.Until([&] { return delay->Text() == c.delay; }))
                         << delay->Text().ToUtf8();
                 }
                 ASSERT_TRUE(
                     walk.Tab(form, pages, Control<TTabSheet>(form, {"TabSheet_Measurement"})));
                 auto* gain = Control<TComboBox>(form, {"ComboBox_Gains_Y"});
                 ASSERT_TRUE(gain);
                 ASSERT_TRUE(walk.Choose(form, gain, 1));
                 walk.Keys("Down");
                 ASSERT_TRUE(walk.Until([&] { return gain->ItemIndex() == 2; }));
             },
             [&] {
                 return Near(ShownNumber(Control<TLabel>(form, {"Label_Value_Y"})->Caption()),
                             c.expected, c.tolerance);
             },
             8000, nullptr});
    }
}

void TrainerWalkthroughTest::WalkBalancer() {
    // The balancer in two planes on ZDQ7D #1, its rotor at 1500 1/min from
    // K1's pulses: the once-per-revolution vibration is the 25 Hz tones,
    // 20 mV in plane A and 15 mV in plane B, shown as peak velocity.
    TForm_VAZInstrument* balancer = Instrument(710, 1);
    auto* pages = Control<TPageControl>(balancer, {"PageControl_Main"});
    auto plane = [&](const char* frame) {
        return ShownNumber(Control<TPanel>(balancer, {frame, "Panel_Mag"})->Caption());
    };
    WalkInstrument(
        {"balancer", balancer, "VrPowerButton", nullptr,
         [&] {
             ASSERT_TRUE(pages);
             ASSERT_TRUE(
                 walk.Tab(balancer, pages, Control<TTabSheet>(balancer, {"TabSheet_Setup"})));
             // One input area open at a time: opening the vibration
             // measurement's folds the others and brings it into view.
             auto* single = Control<TCheckBox>(balancer, {"CheckBox_SingleCatPanel"});
             auto* edit = Control<TControl>(balancer, {"cxButton_EditFinished"});
             auto* area = Control<TCategoryPanel>(balancer, {"CategoryPanel_MeasurementSetup"});
             ASSERT_TRUE(single && edit && area);
             const bool wasSingle = single->Checked();
             walk.Click(balancer, single, 6, single->Height() / 2);
             ASSERT_TRUE(walk.Until([&] { return single->Checked() != wasSingle; }));
             if (!single->Checked()) {
                 walk.Click(balancer, single, 6, single->Height() / 2);
                 ASSERT_TRUE(walk.Until([&] { return single->Checked(); }));
             }
             const UnicodeString caption = edit->Caption();
             walk.ClickMiddle(balancer, edit);
             ASSERT_TRUE(walk.Until([&] { return edit->Caption() != caption; }));
             if (area->Collapsed()) {
                 walk.Click(balancer, area, 40, 10);
                 ASSERT_TRUE(walk.Until([&] { return !area->Collapsed(); }));
             }
             auto* parameter = Control<TComboBox>(balancer, {"ComboBox_VibParameter"});
             auto* rounds = Control<TWinControl>(balancer, {"VrNumEdit_Rounds"});
             ASSERT_TRUE(parameter && rounds);
             ASSERT_TRUE(walk.Until([&] { return parameter->Showing(); }));
             ASSERT_TRUE(walk.Choose(balancer, parameter, 1));
             ASSERT_TRUE(walk.Type(balancer, rounds, "100"));
             ASSERT_TRUE(walk.Until([&] { return rounds->Text() == "100"; }));
             walk.ClickMiddle(balancer, edit);
             ASSERT_TRUE(walk.Until([&] { return edit->Caption() == caption; }));
             ASSERT_TRUE(
                 walk.Tab(balancer, pages, Control<TTabSheet>(balancer, {"TabSheet_Measurement"})));
         },
         [&] {
             const double speed =
                 ShownNumber(Control<TPanel>(balancer, {"Panel_Actual"})->Caption());
             if (!(std::fabs(speed - 1500) < 1))
                 return ::testing::AssertionFailure() << "speed " << speed;
             const double peakA = 1000 * 20 / kSensitivity / (2 * M_PI * 25);
             const double peakB = 1000 * 15 / kSensitivity / (2 * M_PI * 25);
             auto a = Near(plane("Frame_Vibration1"), peakA, 0.005);
             if (!a)
                 return a << " (plane A)";
             return Near(plane("Frame_Vibration2"), peakB, 0.005) << " (plane B)";
         },
         8000, nullptr});
}

void TrainerWalkthroughTest::Walk() {
    // The start timers open the workspace and every window shows.
    ASSERT_TRUE(walk.Measure(
        [] {
            if (!Form_InsManager || Form_InsManager->GetInstrumentForms().size() < 17)
                return false;
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (Screen->Forms(i)->Visible() && TDesktop::DrawCount(Screen->Forms(i)) == 0)
                    return false;
            return true;
        },
        5000, 10));
    ASSERT_EQ(Instrument(110, 2)->Caption(), "Pellam® 1.9 (2)");
    // The main window first: it stops every instrument, so that each one
    // runs only while it is walked.
    WalkMainWindow();
    if (HasFatalFailure())
        return;
    WalkMeters();
    WalkLoggerAndRecorder();
    WalkCalibratorAndController();
    WalkFftAnalyzers();
    WalkOtherAnalyzers();
    WalkOscilloscope();
    WalkVibrationExposure();
    WalkBalancer();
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
