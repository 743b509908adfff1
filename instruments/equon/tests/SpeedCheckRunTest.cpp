// The speed-check run driven as the window drives it: the range confirmed on
// the settings stage, a measurement started, a synthetic run-up fed cycle by
// cycle, the measurement stopped.
#include "Controls.h"
#include "Grids.h"
#include "RunManager.h"
#include "SpeedCheckRun.h"
#include "TForm_Equon.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <vector>

namespace speed_check_run {

constexpr double Pi = 3.14159265358979323846;

// The angle is taken in degrees and may run past a full turn: 810° gives the same vector as 90°,
// which RunUp relies on in its resonance.
std::complex<double> Polar(double amplitude, double degrees) {
    return std::polar(amplitude, degrees * Pi / 180.0);
}

// Goes through the edit's enter, type and leave steps in the order a user causes them, so the text
// takes the control's own input path and is not set behind its back.
void Enter(VAzNumEdit* edit, const char* text) {
    edit->UserEnter();
    edit->UserTypes(text);
    edit->UserExit();
}

// One display cycle: speeds and the two planes' vectors, with a steady level.
struct CycleT {
    // Speeds and the vectors of each plane that is fed have the same length here, one vector per
    // speed: six in RunUp, ten in the test without a steady phase. With one plane fed, the second
    // vector list is not looked at and may stay empty.
    std::vector<double> Speeds;
    std::vector<std::complex<double>> Vectors[2];
};

// A run-up from 5 to 45 Hz, 0.2 Hz a bin, twelve revolutions a bin in two
// cycles. Plane A holds 10° below 20 Hz, turns 40° a bin up to 24 Hz and
// drifts 1.05°/Hz from 190° above; plane B steps from 350° to 10° at 12 Hz.
std::vector<CycleT> RunUp() {
    std::vector<CycleT> cycles;
    // 200 bins of 0.2 Hz from 5 Hz, so the last bin starts at 44.8 Hz and the data ends just below
    // 45 Hz.
    for (int b = 0; b < 200; ++b) {
        const double s = 5.0 + 0.2 * b;
        std::complex<double> a;
        // The 1e-9 keeps a bin start that rounding puts a hair below the limit on the upper side.
        // Bin 75 starts at 5 + 0.2 * 75 = 20 Hz and must already belong to the resonance, however
        // the sum is rounded.
        if (s < 20.0 - 1e-9)
            a = Polar(0.1, 10.0);
        else if (s < 24.0 - 1e-9)
            a = Polar(1.0, 10.0 + 40.0 * (b - 74));
        else
            a = Polar(1.0, 190.0 + 1.05 * (s - 24.0));
        // Plane B follows plane A's amplitude at a tenth: 0.01 below 20 Hz and 0.1 from there on.
        // Its phase step at 12 Hz is only 20° but crosses zero, so an evaluation that subtracted
        // the plain numbers would see 340°.
        const std::complex<double> bb = 0.1 * Polar(std::abs(a), s < 12.0 - 1e-9 ? 350.0 : 10.0);
        for (int c = 0; c < 2; ++c) {
            CycleT cycle;
            for (int k = 0; k < 6; ++k) {
                // The twelve speeds of a bin lie in the middle of its twelfths, from s + 0.0083 to
                // s + 0.1917 Hz. None falls on a bin edge, where rounding could move it into the
                // neighbouring bin.
                cycle.Speeds.push_back(s + 0.2 * (c * 6 + k + 0.5) / 12.0);
                cycle.Vectors[0].push_back(a);
                cycle.Vectors[1].push_back(bb);
            }
            cycles.push_back(cycle);
        }
    }
    return cycles;
}

// Packs each speed into a record of 16 bytes: the double in the first eight, in the machine's own
// byte order, and zeros in the rest.
std::vector<unsigned char> SpeedRecords(const std::vector<double>& speeds) {
    std::vector<unsigned char> bytes(speeds.size() * 16, 0);
    for (std::size_t i = 0; i < speeds.size(); ++i)
        std::memcpy(bytes.data() + i * 16, &speeds[i], sizeof(double));
    return bytes;
}

// Hands each cycle to a sink as the window does: the speed endpoint's
// records first, then the cycle's vectors and levels.
template <class Sink> void Feed(Sink& sink, std::vector<CycleT> cycles, int planes) {
    // The cycles are taken by value because the channels receive pointers to vectors that are not
    // const. The pointers lead into this copy, so the caller's data can be fed again, as the tests
    // do for the run and its reference.
    for (CycleT& cycle : cycles) {
        const auto bytes = SpeedRecords(cycle.Speeds);
        // Built anew for each cycle. The pointers in it and the speed bytes last only as long as
        // this pass, and apart from the vector pointer every plane gets the same constant values.
        std::vector<SpeedCheckChannelCycleT> channels(static_cast<std::size_t>(planes));
        for (int p = 0; p < planes; ++p)
            channels[static_cast<std::size_t>(p)] = {&cycle.Vectors[p], 1.0, true, 2.0, 1.0};
        sink(bytes, channels);
    }
}

// The collection fed directly and evaluated by a panel of its own.
class Reference : public SpeedCheckSourceT {
public:
    // The expected result comes from the same collection and panel classes as the run's, but
    // without window, stages or run. A difference in a comparison therefore points to the way the
    // run passes on its range, deviation or data.
    Reference(const SpeedRangeT& range, int planes, const std::vector<CycleT>& cycles,
              double deviation = 2.0)
        : planes_(planes), deviation_(deviation) {
        // The range and plane count have to be set before the first cycle, since the records are
        // binned by them as they arrive.
        collection_.Start(range, planes);
        auto sink = [this](const std::vector<unsigned char>& bytes,
                           std::vector<SpeedCheckChannelCycleT>& channels) {
            collection_.AddSpeedRecords(bytes.data(), bytes.size());
            collection_.ProcessVibration(true, channels, 0);
        };
        Feed(sink, cycles, planes);
        // The panel gets this object as its source and asks it for range, planes and deviation. It
        // is created only after the collection is filled, so a single UpdateDisplay evaluates the
        // whole run-up.
        panel_ = std::make_unique<SpeedCheckMeasurementT>(&owner_, this);
        panel_->MeasurementStarted();
        panel_->UpdateDisplay();
    }
    SpeedRangeT GetSpeedRange() const override { return collection_.Range(); }
    SpeedCheckPlanesT GetPlanes() const override { return collection_.Planes(planes_); }
    double GetSpeedDeviation() const override { return deviation_; }
    const BalanceQuantityT* GetSpeedUnit() const override { return nullptr; }
    const SpeedCheckMeasurementT& Panel() const { return *panel_; }

private:
    int planes_;
    double deviation_;
    SpeedCheckCollectionT collection_;
    TComponent owner_{nullptr};
    // Declared last and so destroyed first, while the owner and the collection the panel was
    // working with still exist.
    std::unique_ptr<SpeedCheckMeasurementT> panel_;
};

// A window with its planes and a speed-check run whose settings stage has
// been confirmed with the range given.
struct Job {
    Job(int planes, const char* fmin, const char* fmax) {
        // The plane count is set before the run is created. The count later given to Measure has
        // to be the same, as nothing here compares the two.
        window.Frame_RunManager->PlaneCount = planes;
        run = std::make_unique<SpeedCheckRunT>(&window);
        run->CreateFirstStage();
        Enter(run->SetupPanel->Setup.VrNumEdit_max, fmax);
        Enter(run->SetupPanel->Setup.VrNumEdit_min, fmin);
        // Confirming the settings stage is also what creates the measurement stage and its panel,
        // so Panel() and Measure() can be used only after this.
        run->GetStage(0)->SetDone();
    }
    // Leaves the measurement running. A test that needs the final state calls StopMeasurement
    // itself and can look at the running state before.
    void Measure(const std::vector<CycleT>& cycles, int planes) {
        run->StartMeasurement();
        auto sink = [this](const std::vector<unsigned char>& bytes,
                           std::vector<SpeedCheckChannelCycleT>& channels) {
            run->ProcessSpeedRecords(bytes.data(), bytes.size());
            run->ProcessVibration(true, channels, 0);
        };
        Feed(sink, cycles, planes);
    }
    const SpeedCheckMeasurementT& Panel() const { return run->MeasurementPanel->Measurement; }

    // The run keeps a pointer to the window, so the window is declared first and outlives it.
    TForm_Equon window;
    std::unique_ptr<SpeedCheckRunT> run;
};

void ExpectSameAreas(const std::list<AreaT>& actual, const std::list<AreaT>& expected,
                     const char* what) {
    // Stops this helper when the lengths differ, so the iterator below cannot run past the end of
    // the shorter list. The calling test still goes on after such a failure.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    auto a = actual.begin();
    for (const AreaT& e : expected) {
        EXPECT_EQ(a->ToleranceClass, e.ToleranceClass) << what;
        EXPECT_EQ(a->WorstRating, e.WorstRating) << what;
        EXPECT_DOUBLE_EQ(a->MeanRating, e.MeanRating) << what;
        EXPECT_NEAR(a->Start, e.Start, 1e-12) << what;
        EXPECT_NEAR(a->End, e.End, 1e-12) << what;
        EXPECT_NEAR(a->Share, e.Share, 1e-12) << what;
        EXPECT_EQ(a->Complete, e.Complete) << what;
        ++a;
    }
}

} // namespace speed_check_run

TEST(SpeedCheckRun, RunUpThroughTheRunGivesTheCollectionsEvaluation) {
    for (int planes : {1, 2}) {
        SCOPED_TRACE(planes);
        const auto cycles = speed_check_run::RunUp();
        speed_check_run::Job job(planes, "5", "45");
        ASSERT_NE(job.run->GetStage(1), nullptr);
        ASSERT_NE(job.run->MeasurementPanel, nullptr);
        job.Measure(cycles, planes);
        EXPECT_EQ(job.run->GetStage(1)->State, ProcedureItemStateT::Running);

        // The range the settings stage confirmed, not the defaults, bins
        // the data: 5 .. 45 Hz in bins of 0.2 Hz.
        const speed_check_run::Reference reference(SpeedCheckRange(5.0, 45.0), planes, cycles);
        const SpeedCheckMeasurementT& panel = job.Panel();
        // Compared exactly, without a tolerance: both sides bin the same speeds with what must be
        // the same range.
        EXPECT_EQ(panel.GroupStarts, reference.Panel().GroupStarts);
        for (int e = 0; e < 3; ++e)
            speed_check_run::ExpectSameAreas(panel.Evaluations[e]->Areas,
                                             reference.Panel().Evaluations[e]->Areas, "ranges");
        speed_check_run::ExpectSameAreas(panel.Ranked, reference.Panel().Ranked, "ranking");
        for (int c = 0; c < reference.Panel().StringGrid->ColCount(); ++c)
            EXPECT_EQ(panel.StringGrid->GetCell(c, 0), reference.Panel().StringGrid->GetCell(c, 0));
        // Plane A's phase is steady within ±30° below the resonance and
        // above it.
        ASSERT_EQ(panel.Evaluations[2]->Areas.size(), 2U);
        EXPECT_NEAR(panel.Evaluations[2]->Areas.front().Start, 5.0, 1e-9);
        // An area ends at the start of its last bin, not at that bin's upper edge: bin 74 starts
        // at 5 + 0.2 * 74 = 19.8 Hz, and bin 75 at 20 Hz already turns.
        EXPECT_NEAR(panel.Evaluations[2]->Areas.front().End, 19.8, 1e-9);
        // Bin 95 starts at 24 Hz. From there the phase drifts only from 190° to 190 + 1.05 * 20.8
        // = 211.84° in the last bin, so the rest of the run-up forms one area.
        EXPECT_NEAR(panel.Evaluations[2]->Areas.back().Start, 24.0, 1e-9);

        job.run->StopMeasurement();
        // The stage becomes done because steady ranges were found; stopping alone is not enough,
        // as the test without a steady phase shows.
        EXPECT_EQ(job.run->GetStage(1)->State, ProcedureItemStateT::Done);
        EXPECT_EQ(job.run->State, ProcedureItemStateT::Done);
        // A done stage still shows its evaluation.
        EXPECT_FALSE(panel.Ranked.empty());
    }
}

TEST(SpeedCheckRun, RangesAreRatedAgainstTheWindowsPermittedSpeedDeviation) {
    const auto cycles = speed_check_run::RunUp();
    const SpeedRangeT range = SpeedCheckRange(5.0, 45.0);
    for (double deviation : {0.5, 2.0, 10.0}) {
        SCOPED_TRACE(deviation);
        speed_check_run::Job job(1, "5", "45");
        // Set after the settings stage is confirmed but before the measurement starts, so the run
        // has to take the value from the window and not keep one from its creation.
        job.window.MainParams.SpeedDeviation = deviation;
        job.Measure(cycles, 1);
        const speed_check_run::Reference reference(range, 1, cycles, deviation);
        for (int e = 0; e < 3; ++e)
            speed_check_run::ExpectSameAreas(job.Panel().Evaluations[e]->Areas,
                                             reference.Panel().Evaluations[e]->Areas, "ranges");
        speed_check_run::ExpectSameAreas(job.Panel().Ranked, reference.Panel().Ranked, "ranking");
    }
    // The deviation matters to the ratings of this run-up: a width of a
    // quarter of 10 % rates worse than the same width against 0.5 %.
    const speed_check_run::Reference narrow(range, 1, cycles, 0.5);
    const speed_check_run::Reference wide(range, 1, cycles, 10.0);
    ASSERT_FALSE(narrow.Panel().Ranked.empty());
    ASSERT_FALSE(wide.Panel().Ranked.empty());
    // Without this difference the loop above would prove nothing: a run that ignored the window's
    // deviation would match every reference as well.
    EXPECT_NE(narrow.Panel().Ranked.front().MeanRating, wide.Panel().Ranked.front().MeanRating);
}

TEST(SpeedCheckRun, WithoutASteadyPhaseTheMeasurementStaysToDo) {
    std::vector<speed_check_run::CycleT> cycles;
    for (int b = 0; b < 30; ++b) {
        speed_check_run::CycleT cycle;
        for (int k = 0; k < 10; ++k) {
            // Ten speeds from 0.01 to 0.145 Hz above the bin start, so each cycle stays inside one
            // bin of 0.2 Hz.
            cycle.Speeds.push_back(10.0 + 0.2 * b + 0.01 + 0.015 * k);
            // The phase turns 45° from each bin to the next at constant amplitude, more than the
            // 30° a steady range allows to either side, so no two neighbouring bins form one.
            cycle.Vectors[0].push_back(speed_check_run::Polar(1.0, 45.0 * b));
        }
        cycles.push_back(cycle);
    }
    speed_check_run::Job job(1, "5", "45");
    job.Measure(cycles, 1);
    // Only bins that received data count: 30 of them, from 10 to 15.8 Hz, although the range
    // reaches from 5 to 45 Hz. The data did arrive, so the missing result is due to the phase
    // alone.
    EXPECT_EQ(job.Panel().GroupStarts.size(), 30U);
    EXPECT_FALSE(job.run->IsMeasurementPartial());
    job.run->StopMeasurement();
    EXPECT_EQ(job.run->GetStage(1)->State, ProcedureItemStateT::Pending);
    EXPECT_NE(job.run->State, ProcedureItemStateT::Done);
    // A stage back to do shows the empty grid.
    EXPECT_EQ(job.Panel().StringGrid->GetCell(1, 0), UnicodeString(""));
    EXPECT_EQ(job.run->GetPendingText(),
              UnicodeString("Diese Messung ist noch durchzuführen. Starten Sie die Messung und "
                            "aendern Sie schrittweise die Drehzahl des Rotors."));
}

TEST(SpeedCheckRun, StartingAgainReplacesTheDataSets) {
    const auto cycles = speed_check_run::RunUp();
    speed_check_run::Job job(2, "5", "45");
    job.Measure(cycles, 2);
    job.run->StopMeasurement();
    ASSERT_EQ(job.run->State, ProcedureItemStateT::Done);

    // A narrower range the second time: the old values are gone, the new
    // ones binned in its width.
    speed_check_run::Enter(job.run->SetupPanel->Setup.VrNumEdit_max, "30");
    // The settings stage is not confirmed a second time here, so the start itself has to bring the
    // newly entered maximum into the collection.
    job.run->StartMeasurement();
    const SpeedCheckPlanesT planes = job.run->Collection.Planes(2);
    ASSERT_EQ(planes.size(), 2U);
    for (const SpeedCheckPlaneT& plane : planes) {
        // The data sets exist as soon as the measurement starts, before any cycle is fed; they are
        // empty, not null.
        ASSERT_NE(plane.Vector, nullptr);
        EXPECT_TRUE(plane.Vector->IsEmpty());
        EXPECT_TRUE(plane.Rms->IsEmpty());
    }
    // The panel's ranking is cleared at the start too, so results of the first run-up do not stand
    // beside the new range.
    EXPECT_TRUE(job.Panel().Ranked.empty());
    EXPECT_DOUBLE_EQ(job.run->Collection.Range().wExact, SpeedCheckRange(5.0, 30.0).wExact);
    EXPECT_DOUBLE_EQ(job.run->Collection.Range().fMax, 30.0);
}

TEST(SpeedCheckRun, StagesOfTheRun) {
    TForm_Equon window;
    SpeedCheckRunT run(&window);
    EXPECT_EQ(run.Group, 0);
    EXPECT_EQ(run.Index, 0);
    EXPECT_EQ(run.LastStage, 1);
    EXPECT_EQ(run.HelpContext, 4289);
    run.CreateFirstStage();
    ASSERT_NE(run.GetStage(0), nullptr);
    EXPECT_EQ(run.GetStage(0)->Caption, UnicodeString("Einstellungen"));
    EXPECT_EQ(run.GetStage(0)->HelpContext, 4313);
    EXPECT_EQ(run.SetupPanel->Panel_Header->Caption(),
              UnicodeString("Einstellungen für Einstellungen"));
    // Only the first stage is created by hand; finishing it makes the run create the next one.
    run.GetStage(0)->SetDone();
    ASSERT_NE(run.GetStage(1), nullptr);
    EXPECT_EQ(run.GetStage(1)->Caption, UnicodeString("Messung"));
    EXPECT_EQ(run.GetStage(1)->HelpContext, 4353);
    EXPECT_EQ(run.MeasurementPanel->Parent(), window.CategoryPanel_Measurement.get());
    EXPECT_EQ(run.MeasurementPanel->Run, &run);
    EXPECT_EQ(run.MeasurementPanel->SetupPanel, run.SetupPanel);
    // A third stage does not exist for this run.
    run.CreateStage(2);
    // A stage beyond LastStage is ignored: its slot stays null and MaxStage does not grow.
    EXPECT_EQ(run.Stages[2], nullptr);
    EXPECT_EQ(run.MaxStage, 1);
}

TEST(SpeedCheckRun, PanelsCarryTheirFormTexts) {
    TForm_Equon window;
    SpeedCheckRunT run(&window);
    run.CreateFirstStage();
    run.GetStage(0)->SetDone();
    ASSERT_NE(run.SetupPanel, nullptr);
    ASSERT_NE(run.MeasurementPanel, nullptr);
    // A null parent or caption means that this property is not checked for the entry, not that it
    // has to be empty.
    const struct {
        TComponent* panel;
        const char* name;
        const char* parent;
        const char* caption;
    } cases[] = {
        {run.SetupPanel, "GroupBox_Speed", nullptr, " Untersuchter Drehzahlbereich "},
        {run.SetupPanel, "Label_min", "GroupBox_Speed", "min"},
        {run.SetupPanel, "Label_max", "GroupBox_Speed", "max"},
        {run.SetupPanel, "VrNumEdit_min", "GroupBox_Speed", nullptr},
        {run.SetupPanel, "Label_maxUnit", "GroupBox_Speed", nullptr},
        {run.SetupPanel, "GroupBox_Advise", nullptr, " Empfohlene Dauer für Drehzahlrampe "},
        {run.SetupPanel, "Label_Exact", "GroupBox_Advise", "Genau:"},
        {run.SetupPanel, "Label_Fast", "GroupBox_Advise", "Schnell: "},
        {run.SetupPanel, "Label_FastValue", "GroupBox_Advise", "12 s"},
        {run.MeasurementPanel, "GroupBox", nullptr, " Empfohlene Drehzahlen "},
        {run.MeasurementPanel, "StringGrid", "GroupBox", nullptr},
        {run.MeasurementPanel, "Image_ArrowLeft", "GroupBox", nullptr},
        {run.MeasurementPanel, "Label_Better", "GroupBox", "Besser"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup goes by component name within the panel. The cast yields null both for a
        // missing name and for a component that is no control, so the one check below covers both.
        auto* control = dynamic_cast<TControl*>(c.panel->FindComponent(c.name));
        ASSERT_NE(control, nullptr);
        if (c.parent != nullptr) {
            ASSERT_NE(control->Parent(), nullptr);
            EXPECT_EQ(control->Parent()->Name(), UnicodeString(c.parent));
        }
        if (c.caption != nullptr) {
            EXPECT_EQ(control->Caption(), UnicodeString(c.caption));
        }
    }
}
