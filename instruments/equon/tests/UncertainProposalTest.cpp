// A proposal made from a result whose planes cannot be told apart is shown
// everywhere a correction is shown, but never as a plain one: the check
// run's correction displays, the journey table and the journey charts mark
// it, and a job whose planes act apart shows none of the marks. The jobs are
// those of the model tests' numpy reference (tests/data/rotor_reference.txt).
#include "BalancerText.h"
#include "Chart.h"
#include "Classes.h"
#include "Correction.h"
#include "EquonChannel.h"
#include "EquonRig.h"
#include "EquonTestWindow.h"
#include "Formathelper.h"
#include "IniFiles.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TFrame_CorrectionPerRun.h"
#include "TFrame_Journey.h"
#include "TFrame_MainPanelCorrectionSetup.h"
#include "TFrame_Rotor.h"
#include "TFrame_Unit.h"
#include "TreeList.h"
#include "TwoPlaneRotorJob.h"
#include "Workflow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace uncertain_proposal {

using Complex = std::complex<double>;
constexpr double Pi = std::numbers::pi;
constexpr double RotorRadius = 0.1;

// The jobs of the reference: planes that act alike leave the last test run
// with a rank of 2 (uncertain), planes apart with full rank.
struct JobCaseT {
    const char* job;
    bool uncertain;
};
constexpr JobCaseT JobCases[] = {{"two_planes_alike", true}, {"two_planes", false}};

double Wrapped(double angle) {
    const double a = std::fmod(angle, 2.0 * Pi);
    return a < 0.0 ? a + 2.0 * Pi : a;
}

std::string Joined(const TStringList& lines) {
    std::string text;
    for (int i = 0; i < lines.Count(); ++i)
        text += (i ? "\n" : "") + lines[i].ToUtf8();
    return text;
}

// The displays of a window's job: its runs, the mass-change panel of its
// check run and the planes' journeys.
struct ViewT {
    const TForm_Equon& window;
    const TFrame_Unit& units;
    std::vector<BalanceRunT*> runs;
    TFrame_MainPanelCorrectionSetup* panel;
    TFrame_Journey* journeys[2];
};

// Two planes aiming at the unbalance, with their rotor radius; the journey
// shows the unbalance.
void SetUpWindow(TForm_Equon& window) {
    window.MainParams.SwitchPanels = false;
    equontest::UseUnbalanceAim(window);
    window.MainParams.HistoryMeasurand = 1;
    for (auto& channel : window.Channels)
        channel->Frame_Rotor->RotorRadius.Value = RotorRadius;
}

// The journeys bound to their planes, once.
void BindJourneys(TForm_Equon& window) {
    TFrame_Journey* journeys[2] = {window.Frame_Journey_1, window.Frame_Journey_2};
    for (int p = 0; p < 2; ++p) {
        ASSERT_NE(journeys[p], nullptr);
        journeys[p]->SetChannel(window.Channels[p].get());
        journeys[p]->InitChart();
    }
}

// The job of the window as it is shown now, the journeys rebuilt.
ViewT ViewOf(TForm_Equon& window) {
    ViewT view{
        window, window.Frame_Unit, {}, nullptr, {window.Frame_Journey_1, window.Frame_Journey_2}};
    for (const auto& run : window.Frame_RunManager->Runs)
        view.runs.push_back(run.get());
    if (view.runs.size() == 4)
        if (auto* check = dynamic_cast<CorrectionBalanceRunT*>(view.runs[3]))
            view.panel = check->CorrectionSetupPanel();
    window.UpdatePolarText();
    for (TFrame_Journey* journey : view.journeys)
        journey->Rebuild();
    return view;
}

// A two-plane job aiming at the unbalance, its journey showing the
// unbalance; the three runs of the reference, then a check run whose
// proposal is carried out and measured.
struct CheckedJobT {
    void Build(const char* name) {
        SetUpWindow(window);
        job.Run(window, name);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        for (BalanceRunT* run :
             {static_cast<BalanceRunT*>(job.initial), static_cast<BalanceRunT*>(job.testA),
              static_cast<BalanceRunT*>(job.testB)})
            run->SecondNode = window.AddJourneyRow(run);
        // The last test run's result is accepted: the check run follows it.
        job.testB->Stages[2]->SetDone();
        if (manager.Runs.size() > 3)
            check = dynamic_cast<CorrectionBalanceRunT*>(manager.Runs[3].get());
        else
            check = equontest::AppendRun<CorrectionBalanceRunT>(window, 0);
        ASSERT_NE(check, nullptr);
        check->SecondNode = window.AddJourneyRow(check);
        panel = check->CorrectionSetupPanel();
        ASSERT_NE(panel, nullptr);
        BindJourneys(window);
    }

    // The proposal of both planes carried out as proposed, then the check
    // run measured on the reference's rotor.
    void CarryOutAndMeasure() {
        for (int p = 0; p < 2; ++p) {
            TFrame_CorrectionPerRun* frame = panel->GetPlaneFrame(p);
            ASSERT_NE(frame, nullptr);
            for (std::size_t i = 0; i < frame->Measures.size(); ++i) {
                frame->CurrentMeasure = static_cast<int>(i);
                if (!frame->Current()->Finished)
                    frame->cxButton_EditMeasure->Click();
            }
            frame->CurrentMeasure = 0;
            frame->ShowCurrentMeasure();
        }
        Measure();
    }

    // The check run measured: v = H (U0 + test mass B + the check run's
    // corrections). feed runs at every cycle of the measurement.
    void Measure(const std::function<void()>& feed = [] {}) {
        Complex u[2];
        job.State({0.0, job.testMassB}, u);
        for (int p = 0; p < 2; ++p)
            u[p] += check->UAdd[p];
        Complex v[2];
        for (int p = 0; p < 2; ++p)
            v[p] = job.rotor.h[p][0] * u[0] + job.rotor.h[p][1] * u[1];
        equontest::MeasureCycles(window, check, 10, 25.0, [&] {
            feed();
            for (int c = 0; c < window.GetVibChannelCount(); ++c) {
                EquonChannel* channel = window.GetVibChannel(c);
                for (int i = 0; i < 4; ++i)
                    channel->NewValues.push_back(v[channel->GetPlane()]);
            }
        });
        ASSERT_EQ(check->GetStage(1)->State, ProcedureItemStateT::Done);
    }

    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    equontest::TwoPlaneRotorJobT job;
    CorrectionBalanceRunT* check = nullptr;
    TFrame_MainPanelCorrectionSetup* panel = nullptr;
};

// What a display shows, and what it shows for a plain result.
struct ShownT {
    std::string where;
    std::string shown;
    std::string plain;
};

// A display of the proposal: the texts it shows, and how it marks an
// uncertain one.
struct DisplayT {
    const char* name;
    std::function<std::vector<ShownT>(const ViewT&)> texts;
    std::function<std::string(const std::string&)> marked;
};

std::string MarkedValue(const std::string& plain) {
    return plain + " (" + BalancerTr("unsicher").ToUtf8() + ")";
}

std::string MeasureFirst(const std::string& plain) {
    return BalancerTr(
               "Die Ebenen lassen sich nicht unterscheiden: der Ausgleichsvorschlag ist unsicher.")
               .ToUtf8() +
           "\n" + plain;
}

std::string ChartTitle(const std::string&) {
    return BalancerTr("Ebenen nicht unterscheidbar, Ergebnis unsicher").ToUtf8();
}

// Each plane's correction display of the check run, on its first measure.
std::vector<ShownT> ForEachFrame(const ViewT& j,
                                 const std::function<ShownT(TFrame_CorrectionPerRun&)>& f) {
    std::vector<ShownT> out;
    for (int p = 0; p < 2; ++p) {
        TFrame_CorrectionPerRun* frame = j.panel ? j.panel->GetPlaneFrame(p) : nullptr;
        if (frame == nullptr || frame->Current() == nullptr) {
            out.push_back({"plane " + std::to_string(p), "no measure", "a measure"});
            continue;
        }
        ShownT s = f(*frame);
        s.where = "plane " + std::to_string(p);
        out.push_back(s);
    }
    return out;
}

const DisplayT Displays[] = {
    {"position of the measure",
     [](const ViewT& j) {
         return ForEachFrame(j, [&j](TFrame_CorrectionPerRun& f) {
             const CorrectionT* c = f.Current();
             const UnicodeString plain =
                 DoubleToDeg(j.units.ToDisplayUnit(4, c->AbsAngle)) + " " + j.units.GetUnitName(4);
             return ShownT{"", f.Label_PositionValue->Caption().ToUtf8(), plain.ToUtf8()};
         });
     },
     MarkedValue},
    {"measure to carry out",
     [](const ViewT& j) {
         return ForEachFrame(j, [](TFrame_CorrectionPerRun& f) {
             TStringList actions;
             f.Current()->CopyActionsTo(&actions);
             return ShownT{"", Joined(f.Memo_Measures->Lines), Joined(actions)};
         });
     },
     MeasureFirst},
    {"share the measures correct",
     [](const ViewT& j) {
         return ForEachFrame(j, [](TFrame_CorrectionPerRun& f) {
             // Carried out as proposed, the measures cancel the unbalance.
             return ShownT{"", f.Label_CorrectionValue->Caption().ToUtf8(), "100 %"};
         });
     },
     MarkedValue},
    {"share the measures leave",
     [](const ViewT& j) {
         return ForEachFrame(j, [](TFrame_CorrectionPerRun& f) {
             return ShownT{"", f.Label_RemainingValue->Caption().ToUtf8(), "0 %"};
         });
     },
     MarkedValue},
    {"title of the correction chart",
     [](const ViewT& j) {
         return ForEachFrame(j, [](TFrame_CorrectionPerRun& f) {
             const TChartTitle& t = f.Chart->Title;
             return ShownT{"", t.Visible ? t.Text.ToUtf8() : std::string(), ""};
         });
     },
     ChartTitle},
    {"journey table",
     [](const ViewT& j) {
         std::vector<ShownT> out;
         for (BalanceRunT* run : j.runs)
             for (int p = 0; p < 2; ++p) {
                 const Complex u = run->UAim[1][p];
                 const UnicodeString plain =
                     DoubleToAmp(j.units.ToDisplayUnit(2, std::abs(u))) + " / " +
                     DoubleToDeg(j.units.ToDisplayUnit(4, Wrapped(std::arg(u)))) +
                     j.units.GetUnitName(4);
                 out.push_back(
                     {run->ShortCaption.ToUtf8() + " plane " + std::to_string(p),
                      run->SecondNode->Texts(j.window.JourneyVibColumn(p)->ItemIndex()).ToUtf8(),
                      plain.ToUtf8()});
             }
         return out;
     },
     MarkedValue},
    {"journey chart",
     [](const ViewT& j) {
         std::vector<ShownT> out;
         const std::vector<BalanceRunT*>& runs = j.runs;
         for (int p = 0; p < 2; ++p) {
             const TPolarSeries& path = *j.journeys[p]->ResultSeries;
             for (std::size_t n = 0; n < runs.size(); ++n) {
                 const std::string where =
                     "plane " + std::to_string(p) + " point " + std::to_string(n);
                 if (static_cast<int>(n) >= path.Count()) {
                     out.push_back({where, "no point", "a point"});
                     continue;
                 }
                 out.push_back({where, path.Labels(static_cast<int>(n)).ToUtf8(),
                                runs[n]->ShortCaption.ToUtf8()});
             }
         }
         return out;
     },
     MarkedValue},
};

void ExpectDisplays(TForm_Equon& window, bool uncertain) {
    const ViewT view = ViewOf(window);
    ASSERT_EQ(view.runs.size(), 4u);
    for (const DisplayT& display : Displays) {
        SCOPED_TRACE(display.name);
        for (const ShownT& s : display.texts(view))
            EXPECT_EQ(s.shown, uncertain ? display.marked(s.plain) : s.plain) << s.where;
    }
}

} // namespace uncertain_proposal

using uncertain_proposal::CheckedJobT;
using uncertain_proposal::Complex;

// The proposal of planes that act alike is off by more than a third of each
// plane's unbalance; every display of it says that it is uncertain, with its
// numbers still shown. The rotor's own numbers anchor the plain job: there
// the check run's proposal is the mass that cancels the rotor's unbalance,
// to 1e-9. A check run measured again loses its mark with its measurement;
// a run file keeps the marks; the journey of the measured vibration has
// none.
TEST(UncertainProposal, EveryDisplayOfTheCorrectionMarksAnUncertainResultAndOnlyThat) {
    for (const auto& c : uncertain_proposal::JobCases) {
        SCOPED_TRACE(c.job);
        CheckedJobT j;
        j.Build(c.job);
        ASSERT_FALSE(HasFatalFailure());
        TFrame_CorrectionPerRun* frames[2] = {j.panel->GetPlaneFrame(0), j.panel->GetPlaneFrame(1)};
        ASSERT_NE(frames[0], nullptr);
        ASSERT_NE(frames[1], nullptr);
        ASSERT_EQ(frames[1]->UnbalanceRun, j.job.testB);
        ASSERT_TRUE(j.job.testB->IsCalculationValid());
        ASSERT_EQ(j.job.testB->IsCalculationUncertain(), c.uncertain);

        // The rotor's unbalance with test mass B on it, against the result.
        Complex truth[2];
        j.job.State({0.0, j.job.testMassB}, truth);
        for (int p = 0; p < 2; ++p) {
            SCOPED_TRACE(p);
            const Complex u = frames[p]->GetUnbalanceVector();
            const double error = std::abs(u - truth[p]) / std::abs(truth[p]);
            if (c.uncertain)
                EXPECT_GT(error, 0.3);
            else
                EXPECT_LT(error, 1e-9);
            // The proposal corrects the result, whatever it is: a mass of
            // |u| / r opposite it.
            ASSERT_EQ(frames[p]->Measures.size(), 1u);
            const auto* mass = dynamic_cast<const CorrectionByMassT*>(frames[p]->Current());
            ASSERT_NE(mass, nullptr);
            EXPECT_NEAR(mass->CalculatedMass, std::abs(u) / uncertain_proposal::RotorRadius,
                        1e-12 * std::abs(u) / uncertain_proposal::RotorRadius);
            EXPECT_NEAR(mass->AbsAngle,
                        uncertain_proposal::Wrapped(std::arg(u) + uncertain_proposal::Pi), 1e-12);
        }

        j.CarryOutAndMeasure();
        ASSERT_FALSE(HasFatalFailure());
        // The check run's own result keeps the rank of its rows.
        for (const auto& run : j.manager.Runs)
            EXPECT_EQ(run->IsCalculationUncertain(), c.uncertain) << run->ShortCaption.ToUtf8();
        uncertain_proposal::ExpectDisplays(j.window, c.uncertain);

        // Shown again for the units and the angle convention, the marks stay.
        j.window.Frame_RunManager->UpdateUnits();
        j.window.Frame_RunManager->NotifyAngleConventionChanged(1);
        uncertain_proposal::ExpectDisplays(j.window, c.uncertain);

        // Measured again, the check run's earlier result is gone with its
        // measurement, mark and all, until it is calculated again.
        bool markedWhileMeasured = true;
        bool fed = false;
        j.Measure([&] {
            if (!fed)
                markedWhileMeasured = j.check->IsCalculationUncertain();
            fed = true;
        });
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(fed);
        EXPECT_FALSE(markedWhileMeasured);
        EXPECT_EQ(j.check->IsCalculationUncertain(), c.uncertain);
        uncertain_proposal::ExpectDisplays(j.window, c.uncertain);

        // Written into a run file and read into a fresh window, the job is
        // shown as it was, marks and all.
        TStringList lines;
        lines.Add("[General]");
        lines.Add("Version=1.9");
        j.manager.SaveRuns(&lines);
        TForm_Equon fresh;
        uncertain_proposal::SetUpWindow(fresh);
        uncertain_proposal::BindJourneys(fresh);
        ASSERT_FALSE(HasFatalFailure());
        TMemIniFile ini("");
        ini.SetStrings(&lines);
        fresh.Frame_RunManager->LoadRuns(&ini);
        ASSERT_EQ(fresh.Frame_RunManager->Runs.size(), 4u);
        for (const auto& run : fresh.Frame_RunManager->Runs)
            EXPECT_EQ(run->IsCalculationUncertain(), c.uncertain) << run->ShortCaption.ToUtf8();
        uncertain_proposal::ExpectDisplays(fresh, c.uncertain);

        // The measured vibration is no result: its journey carries no mark.
        fresh.MainParams.HistoryMeasurand = 4;
        const uncertain_proposal::ViewT vibration = uncertain_proposal::ViewOf(fresh);
        const std::string mark = "(" + BalancerTr("unsicher").ToUtf8() + ")";
        for (int p = 0; p < 2; ++p) {
            const TPolarSeries& path = *vibration.journeys[p]->ResultSeries;
            ASSERT_EQ(path.Count(), 4) << p;
            for (int n = 0; n < path.Count(); ++n) {
                BalanceRunT* run = vibration.runs[static_cast<std::size_t>(n)];
                EXPECT_EQ(path.Labels(n), run->ShortCaption) << p;
                const UnicodeString text =
                    run->SecondNode->Texts(fresh.JourneyVibColumn(p)->ItemIndex());
                EXPECT_EQ(text.ToUtf8().find(mark), std::string::npos) << text.ToUtf8();
                EXPECT_NE(text, UnicodeString("--"));
            }
        }
    }
}
