// The balancing window's reports: the variables it names and offers, the
// text each prints for a simulated one-plane job (against the rotor's own
// unbalance and the correction made), the two example reports, the printer
// choice, and whole reports printed to the platform's PDF printer and read
// back with pdftotext.
#include "CommandOutput.h"
#include "DateUtils.h"
#include "DialogCheck.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "ComCtrls.h"
#include "EquonTestWindow.h"
#include "Formathelper.h"
#include "Gettext.h"
#include "MoCatalogue.h"
#include "Printers.h"
#include "Inihelper.h"
#include "InstrumentRig.h"
#include "ReportCheck.h"
#include "ReportLayoutCheck.h"
#include "ReportTree.h"
#include "ReportVariables.h"
#include "EquonRig.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TempDir.h"
#include "TFrame_Rotor.h"
#include "Chart.h"
#include "ExtCtrls.h"
#include "TFrame_Journey.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_Speed.h"
#include "TFrame_Tolerance.h"
#include "TFrame_Unit.h"
#include "TreeList.h"
#include "TwoPlaneRotorJob.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace reporttest {

using Complex = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

std::string Utf8(const UnicodeString& text) {
    return text.ToUtf8();
}

// A balancing window with its report page set up as at initialisation;
// runs are appended as the run manager appends them and measured through
// the acquisition road.
struct ReportWindow {
    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;

    ReportWindow() {
        // The jobs below add their runs by hand and aim at the unbalance.
        window.MainParams.SwitchPanels = false;
        equontest::UseUnbalanceAim(window);
        window.SetCaption("Equon 1.9");
        window.Localize();
        window.InitReportsAndPrinter();
        window.SetReportInstrument(710);
    }

    template <class R, class... A> R* Add(A... args) {
        return equontest::AppendRun<R>(window, args...);
    }

    void Measure(BalanceRunT* run, const Complex& vib, double f = 25.0) {
        equontest::MeasureChannel(window, run, *window.GetVibChannel(0), vib, 10, f);
    }

    std::string Text(int index) { return Utf8(PrintedVariableText(window.ReportTree1, index)); }
};

// A rotor of one plane without noise, v = h (U0 + added): the initial run,
// a test run whose test mass comes off again, and a check run after a
// correction.
struct OnePlaneJob {
    const Complex h{0.3, -0.4};
    const Complex u0{0.002, 0.001};
    const Complex testMass{0.0, 0.004};
    const Complex correction{-0.0015, -0.0012};
    InitialBalanceRunT* initial = nullptr;
    TestBalanceRunT* test = nullptr;
    CorrectionBalanceRunT* check = nullptr;

    void Run(ReportWindow& w, bool withCheckRun = true) {
        initial = w.Add<InitialBalanceRunT>();
        w.Measure(initial, h * u0);
        test = w.Add<TestBalanceRunT>(1, true);
        equontest::TakeBackTestMass(test, testMass);
        w.Measure(test, h * (u0 + testMass));
        if (!withCheckRun)
            return;
        test->Stages[2]->SetDone();
        check = w.Add<CorrectionBalanceRunT>(0);
        check->UAdd[0] = correction;
        check->UpdateAddedUnbalance(0);
        check->Stages[0]->SetDone();
        w.Measure(check, h * (u0 + correction));
    }
};

// "%.1f" with the user's decimal separator.
std::string Fixed1(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.')
            c = static_cast<char>(UserFormatSettings().DecimalSeparator);
    return text;
}

std::string Degrees(const Complex& v) {
    double deg = std::arg(v) * 180.0 / kPi;
    if (deg < 0)
        deg += 360.0;
    return Utf8(DoubleToDeg(deg));
}

// The window's control of that name, as the page that holds it places it.
template <class C> C* Place(TForm_Equon& window, const char* name) {
    if (auto* placed = dynamic_cast<C*>(window.FindComponent(name)))
        return placed;
    auto* control = new C(&window);
    control->SetName(name);
    return control;
}

TEST(EquonReport, NamesAndOffersTheVariables) {
    ReportWindow w;
    TReportTree* tree = w.window.ReportTree1;
    std::vector<int> offered = {0,  1,  2,  3,  4,  5,  47, 49, 8,  9,  10, 11,
                                12, 13, 16, 17, 18, 19, 20, 21, 28, 29, 30, 31};
    for (const auto& range : {std::pair{51, 62}, std::pair{71, 74}, std::pair{67, 70},
                              std::pair{63, 66}, std::pair{32, 37}, std::pair{75, 80}})
        for (int i = range.first; i <= range.second; ++i)
            offered.push_back(i);
    offered.insert(offered.end(), {38, 39, 43, 44, 45, 46, 50, 40, 41, 81, 82, 42});
    EXPECT_EQ(OfferedVariables(tree), offered);
    for (int i = 0; i < TForm_Equon::ReportVariableCount; ++i) {
        const bool graphic = i == 50 || (i >= 43 && i <= 46);
        EXPECT_EQ(tree->IsGraphicVariable(i), graphic) << i;
        EXPECT_EQ(tree->GetVariableName(i).IsEmpty(), i >= 22 && i <= 27) << i;
    }
    EXPECT_EQ(Utf8(tree->GetVariableName(28)), "Ergebnis A vor Ausgleich");
    EXPECT_EQ(Utf8(tree->GetVariableName(82)), "Speicherzeit des Verlaufs");
    EXPECT_EQ(Utf8(w.window.ToleranceCaptions[4]), "Zulässige Schwinggeschwind.");
    EXPECT_EQ(tree->InstrumentID, 710);
    EXPECT_EQ(Utf8(tree->PrintJobTitle), "Equon 1.9");
}

// In another language: the reports are built in it, except the system's
// name; a new localisation renames the variables the tree already holds
// and the lists keep their choice.
TEST(EquonReport, TranslatedNamesAndReports) {
    ScopedCatalogue english("Balancer", {{"Auswuchtbericht", "Balancing report"},
                                         {"Beispielbericht 1 Ebene", "Example report 1 plane"},
                                         {"Pexaro", "not this"},
                                         {"Ergebnis A vor Ausgleich", "Result A before"},
                                         {"Weg", "Displacement"}});
    ReportWindow w;
    TReportTree* tree = w.window.ReportTree1;
    EXPECT_NE(w.window.ComboBox_Reports->Items()->IndexOf("Example report 1 plane"), -1);
    const ReportNodeInfo& one = tree->Reports().front();
    bool title = false;
    bool system = false;
    for (const ReportText& item : one.texts) {
        title = title || Utf8(item.itemText) == "Balancing report";
        system = system || Utf8(item.itemText) == "Pexaro";
    }
    EXPECT_TRUE(title);
    EXPECT_TRUE(system);
    EXPECT_EQ(Utf8(tree->GetVariableName(28)), "Result A before");
    EXPECT_EQ(Utf8(w.window.ComboBox_VibQuantity->Items()->Strings(2)), "Displacement");

    UseLanguage("de");
    w.window.ComboBox_VibQuantity->SetItemIndex(2);
    w.window.Localize();
    EXPECT_EQ(Utf8(tree->GetVariableName(28)), "Ergebnis A vor Ausgleich");
    EXPECT_EQ(w.window.ComboBox_VibQuantity->Items()->Count(), 3);
    EXPECT_EQ(w.window.ComboBox_VibQuantity->ItemIndex(), 2);
    EXPECT_EQ(Utf8(w.window.ComboBox_VibQuantity->Text()), "Weg");
}

// Every one of the 83 texts after a one-plane job of plane A: the initial
// run is the before run, the check run the after run.
TEST(EquonReport, EveryVariableTextOfAOnePlaneJob) {
    ReportWindow w;
    TForm_Equon& window = w.window;
    TFrame_Unit& units = window.Frame_Unit;
    ASSERT_EQ(Utf8(units.GetUnitName(2)), "g•mm");
    ASSERT_EQ(Utf8(units.GetUnitName(4)), "°");
    equontest::Type(window.Frame_Tolerance_1->VrNumEdit_Tolerance, "1000");
    ASSERT_NEAR(window.Channels[0]->GetTolerance(), 1e-3, 1e-15);
    equontest::Type(window.Frame_Rotor_1->VrNumEdit_RotorRadius, "125");
    equontest::UseFixedPositions(*window.Channels[0], "6", "15");
    Place<TLabel>(window, "Label_LastRDS")->SetCaption("Luefter.rds");
    auto* deviation = Place<VrNumEdit>(window, "VrNumEdit_SpeedDeviation");
    deviation->SetValue(2.5);
    // The speed view's reference, and the window's copy of it.
    window.Frame_Speed->RefSpeed = 25.0;
    window.ReferenceSpeed = 25.0;
    window.HistoryDate = "05.03.2024";
    window.HistoryTime = "10:20:30";

    OnePlaneJob job;
    job.Run(w);
    ASSERT_EQ(window.Frame_RunManager->FindCurrentBalanceRun(), job.check);
    const Complex before = job.u0;
    const Complex after = job.u0 + job.correction;
    // The runs hold the rotor's own unbalance: the texts below are the
    // simulated rotor's.
    ASSERT_NEAR(std::abs(job.initial->UAim[1][0] - before), 0.0, 1e-12);
    ASSERT_NEAR(std::abs(job.check->UAim[1][0] - after), 0.0, 1e-12);
    const auto amp = [&](int row, double value) {
        return Utf8(DoubleToAmp(units.ToDisplayUnit(row, value)) + " " + units.GetUnitName(row));
    };
    const auto vector = [&](const BalanceRunT* run, int kind, int plane) {
        const Complex v = run->UAim[kind][plane];
        const int rows[] = {9, 2, 0, 6, 7, 8};
        return amp(rows[kind], std::abs(v)) + " / " + Degrees(v) + " °";
    };
    const std::string unbalanceBefore =
        Utf8(DoubleToAmp(std::abs(before) * 1e6)) + " g•mm / " + Degrees(before) + " °";
    const std::string unbalanceAfter =
        Utf8(DoubleToAmp(std::abs(after) * 1e6)) + " g•mm / " + Degrees(after) + " °";
    const std::string reduction = Fixed1((1.0 - std::abs(after) / std::abs(before)) * 100.0) + " %";
    const TFrame_Rotor* rotor = window.Frame_Rotor_1;

    std::vector<std::string> expected(TForm_Equon::ReportVariableCount, "--");
    expected[4] = "Luefter.rds";
    expected[5] = "Ein-Ebenen-Auswuchten";
    expected[8] = "10";
    expected[10] = Utf8(window.Frame_Tolerance_1->VrNumEdit_Tolerance->Text()) + " g•mm";
    expected[11] = Utf8(window.Frame_Tolerance_2->VrNumEdit_Tolerance->Text() + " " +
                        window.Frame_Tolerance_2->Label_ToleranceUnit->Caption());
    ASSERT_NEAR(window.Channels[0]->GetCorrectionRadius(), 0.125, 1e-12);
    expected[12] =
        Utf8(rotor->VrNumEdit_RotorRadius->Text() + " " + rotor->Label_RotorRadiusUnit->Caption());
    expected[13] = Utf8(window.Frame_Rotor_2->VrNumEdit_RotorRadius->Text() + " " +
                        window.Frame_Rotor_2->Label_RotorRadiusUnit->Caption());
    expected[18] = "6";
    expected[19] = Utf8(window.Frame_Rotor_2->VrNumEdit_NumFixed->Text());
    expected[20] = "15" + Utf8(rotor->Label_FixedStartPosUnit->Caption());
    expected[21] = Utf8(window.Frame_Rotor_2->VrNumEdit_FixedStartPos->Text() +
                        window.Frame_Rotor_2->Label_FixedStartPosUnit->Caption());
    expected[28] = unbalanceBefore;
    expected[30] = unbalanceAfter;
    // 2236 g•mm before, 539 g•mm after, against 1000 g•mm.
    expected[32] = "schlecht";
    expected[34] = "schlecht";
    expected[35] = "gut";
    expected[37] = "gut";
    expected[38] = reduction;
    expected[40] = Utf8(DateToStr(Now()));
    expected[41] = Utf8(TimeToStr(Now()));
    expected[42] = "Equon 1.9";
    expected[47] = Utf8(DoubleToAmp(1500.0)) + " 1/min";
    expected[49] = Utf8(deviation->Text()) + " %";
    for (int i = 51; i <= 74; ++i) {
        const int d = i - 51;
        expected[static_cast<std::size_t>(i)] = vector(
            d % 4 < 2 ? static_cast<const BalanceRunT*>(job.initial) : job.check, d / 4, d % 2);
    }
    expected[55] = unbalanceBefore;
    expected[57] = unbalanceAfter;
    expected[75] = "schlecht";
    expected[77] = "schlecht";
    expected[78] = "gut";
    expected[80] = "gut";
    expected[81] = "05.03.2024";
    expected[82] = "10:20:30";
    ASSERT_EQ(Utf8(units.GetUnitName(5)), "1/min");

    for (int i = 0; i < TForm_Equon::ReportVariableCount; ++i) {
        if (window.ReportTree1->IsGraphicVariable(i))
            continue;
        // The clock may tick between the two reads.
        if (i == 41)
            continue;
        EXPECT_EQ(w.Text(i), expected[static_cast<std::size_t>(i)]) << i;
    }
    // Plane B is not measured; its vectors print all the same.
    EXPECT_EQ(w.Text(29), "--");
    EXPECT_NE(w.Text(64), "--");

    // The offered texts printed as one report in two columns and read back:
    // row r holds text r on the left and text r + rows on the right.
    TReportTree* tree = window.ReportTree1;
    std::vector<int> texts;
    for (const int i : OfferedVariables(tree))
        if (!tree->IsGraphicVariable(i))
            texts.push_back(i);
    const int rows = static_cast<int>(texts.size() + 1) / 2;
    TTreeNode* report = tree->AddReport("Alle Variablen");
    TFont font;
    font.Name = "Arial";
    font.Size = 8;
    for (int k = 0; k < static_cast<int>(texts.size()); ++k)
        tree->AddVariable(report, texts[static_cast<std::size_t>(k)], k < rows ? 10 : 110,
                          10 + 7 * (k % rows), &font);
    window.ComboBox_Reports->SetItemIndex(
        window.ComboBox_Reports->Items()->IndexOf("Alle Variablen"));
    ASSERT_NE(window.ReportPrinter, nullptr);
    PdfSpool spool(window.ReportPrinter);
    window.Button_Print->Click();
    const UnicodeString file = window.ReportPrinter->LastJobFile();
    ASSERT_FALSE(file.IsEmpty());
    const std::string pdf =
        CommandOutput("pdftotext -layout '" + file.ToUtf8() + "' - 2>/dev/null");
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = pdf.find('\n'); end != std::string::npos;
         start = end + 1, end = pdf.find('\n', start))
        if (pdf.find_first_not_of(" \f", start) < end)
            lines.push_back(pdf.substr(start, end - start));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows)) << pdf;
    // pdftotext may drop a narrow blank ("3 %").
    const auto unblanked = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    for (int k = 0; k < static_cast<int>(texts.size()); ++k) {
        const int i = texts[static_cast<std::size_t>(k)];
        if (i == 41) // the clock ticks on
            continue;
        const std::string& line = lines[static_cast<std::size_t>(k % rows)];
        EXPECT_NE(unblanked(line).find(unblanked(expected[static_cast<std::size_t>(i)])),
                  std::string::npos)
            << i << ": " << expected[static_cast<std::size_t>(i)] << " in " << line;
    }
}

// When each result prints: unbalance aims from the last test run on,
// vibration aims as soon as the selected run is measured.
TEST(EquonReport, ResultsPrintOnceTheAimsResultExists) {
    struct Case {
        int aim;
        bool testRunMeasured;
        bool available;
    };
    for (const Case c : {Case{1, false, false}, Case{1, true, true}, Case{4, false, true},
                         Case{0, false, false}}) {
        SCOPED_TRACE("aim " + std::to_string(c.aim) + (c.testRunMeasured ? " tested" : ""));
        ReportWindow w;
        w.window.MainParams.BalanceAim = c.aim;
        OnePlaneJob job;
        if (c.testRunMeasured) {
            job.Run(w, false);
        } else {
            job.initial = w.Add<InitialBalanceRunT>();
            w.Measure(job.initial, job.h * job.u0);
        }
        w.manager.SelectedRun = job.initial;
        ASSERT_EQ(w.window.IsAimResultAvailable(), c.available);
        if (!c.available) {
            // The initial state's result says why it is missing; plane B,
            // which the job does not balance, and the rest print "--".
            EXPECT_EQ(w.Text(28), "Noch kein Auswuchtergebnis");
            for (const int i : {29, 30, 32, 34, 38, 55, 75, 77})
                EXPECT_EQ(w.Text(i), "--") << i;
            continue;
        }
        const int rows[] = {9, 2, 0, 6, 7, 8};
        const Complex v = job.initial->UAim[c.aim][0];
        EXPECT_GT(std::abs(v), 0.0);
        EXPECT_EQ(w.Text(28),
                  Utf8(DoubleToAmp(w.window.Frame_Unit.ToDisplayUnit(rows[c.aim], std::abs(v))) +
                       " " + w.window.Frame_Unit.GetUnitName(rows[c.aim])) +
                      " / " + Degrees(v) + " °");
    }
}

// The vectors of every kind take the angle in the chosen angle unit, as the
// results do.
TEST(EquonReport, KindVectorsFollowTheChosenAngleUnit) {
    ReportWindow w;
    OnePlaneJob job;
    job.Run(w);
    w.window.Frame_Unit.SetDisplayUnit(4, 1);
    ASSERT_EQ(Utf8(w.window.Frame_Unit.GetUnitName(4)), "rad");
    const Complex v = job.initial->UAim[1][0];
    const std::string angle = Utf8(DoubleToDeg(std::arg(v))) + " rad";
    for (const int i : {28, 55}) {
        const std::string text = w.Text(i);
        ASSERT_GE(text.size(), angle.size()) << i;
        EXPECT_EQ(text.substr(text.size() - angle.size()), angle) << i << ": " << text;
    }
}

// The reduction of the aim vector's magnitude, negative when it grew, and
// none without a before magnitude.
TEST(EquonReport, UnbalanceReduction) {
    struct Case {
        double before;
        double after;
        std::string text;
    };
    for (const Case& c : {Case{2e-3, 5e-4, Fixed1(75.0) + " %"},
                          Case{8e-4, 9e-4, Fixed1(-12.5) + " %"}, Case{0.0, 3e-4, "--"}}) {
        ReportWindow w;
        OnePlaneJob job;
        job.Run(w);
        job.initial->UAim[1][0] = Complex(0.0, c.before);
        job.check->UAim[1][0] = Complex(c.after, 0.0);
        EXPECT_EQ(w.Text(38), c.text) << c.before << " " << c.after;
        EXPECT_EQ(w.Text(39), "--");
    }
}

// The worst assessment of a job of plane B alone is plane B's: plane A's
// large but unmeasured vector counts for nothing.
TEST(EquonReport, AssessmentOfAJobOfPlaneBAlone) {
    ReportWindow w;
    OnePlaneJob job;
    job.Run(w);
    for (BalanceRunT* run :
         {static_cast<BalanceRunT*>(job.initial), static_cast<BalanceRunT*>(job.check)}) {
        run->PlaneMapping[0] = 1;
        run->MeasuredPlanes = 1;
        run->UAim[1][0] = Complex(5e-3, 0.0);
    }
    job.initial->UAim[1][1] = Complex(0.0, 2e-3);
    job.check->UAim[1][1] = Complex(0.0, 5e-4);
    equontest::Type(w.window.Frame_Tolerance_2->VrNumEdit_Tolerance, "1000");
    ASSERT_NEAR(w.window.Channels[1]->GetTolerance(), 1e-3, 1e-15);
    const struct {
        int index;
        const char* text;
    } cases[] = {{75, "--"},  {76, "schlecht"}, {77, "schlecht"}, {78, "--"}, {79, "gut"},
                 {80, "gut"}, {28, "--"},       {33, "schlecht"}, {36, "gut"}};
    for (const auto& c : cases)
        EXPECT_EQ(w.Text(c.index), c.text) << c.index;
}

TEST(EquonReport, PicturesAndIndexesOutsideTheTable) {
    ReportWindow w;
    TReportTree* tree = w.window.ReportTree1;
    // Before any result, no chart picture.
    for (const int i : {43, 44, 45, 46})
        EXPECT_EQ(PrintedVariable(tree, i), nullptr) << i;
    for (const int i : {-1, 83, 200})
        EXPECT_EQ(PrintedVariable(tree, i), nullptr) << i;

    // The journey panel as it is drawn, its charts and table put aside.
    TPanel* journey = w.window.Panel_Journey;
    ASSERT_NE(journey, nullptr);
    for (int i = 0; i < journey->ControlCount(); ++i)
        journey->Controls(i)->SetVisible(false);
    journey->SetParent(&w.window);
    journey->SetAlign(alNone);
    journey->SetBounds(0, 0, 240, 130);
    journey->SetColor(clTeal);
    const auto picture = PrintedVariable(tree, 50);
    const auto* bitmap = dynamic_cast<const BMPReportVariable*>(picture.get());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->bitmap->Width(), 240);
    EXPECT_EQ(bitmap->bitmap->Height(), 130);
    EXPECT_EQ(bitmap->bitmap->Pixel(120, 65), clTeal);
}

// The result charts and the journey panel print as lines and text where
// their bitmaps would print: no picture in the job, and the angle labels of
// the window's charts as words scaled from their place in the bitmap.
TEST(EquonReport, ResultChartsAndTheJourneyPrintAsTextAndLines) {
    ReportWindow w;
    OnePlaneJob job;
    job.Run(w);
    TReportTree* tree = w.window.ReportTree1;
    TComboBox* box = w.window.ComboBox_Reports;
    ASSERT_NE(w.window.ReportPrinter, nullptr);
    PdfSpool spool(w.window.ReportPrinter);
    const PicturePlaceT place{20, 30};

    // The after run's chart of plane A is its own result panel's.
    auto* panel =
        dynamic_cast<TFrame_MainPanelBalanceResult*>(job.check->Stages[2]->MainPanel.get());
    ASSERT_NE(panel, nullptr);
    const auto chart = PrintedVariable(tree, 45);
    ASSERT_NE(dynamic_cast<BMPReportVariable*>(chart.get()), nullptr);
    const UnicodeString chartJob =
        PrintPictureReport(tree, box, w.window.ReportPrinter, 45, 20, 30);
    ASSERT_FALSE(chartJob.IsEmpty());
    EXPECT_EQ(PdfImageCount(chartJob), 0);
    std::vector<PictureTextT> texts;
    TFrame_Result& view = *panel->Frame_Result1;
    for (const TPolarCircleLabel& l : view.AxisSeries->CircleLabelList())
        texts.push_back({l.Text.ToUtf8(), l.Bounds.Left, l.Bounds.Top, l.Bounds.Height()});
    ASSERT_GE(texts.size(), 4u);
    ExpectPictureTexts(chartJob, place, texts);

    // The journey panel: its chart's labels where the chart lies in it.
    TPanel* journey = w.window.Panel_Journey;
    journey->SetAlign(alNone);
    journey->SetBounds(0, 0, 640, 320);
    journey->SetVisible(true);
    const UnicodeString journeyJob =
        PrintPictureReport(tree, box, w.window.ReportPrinter, 50, 20, 30);
    ASSERT_FALSE(journeyJob.IsEmpty());
    EXPECT_EQ(PdfImageCount(journeyJob), 0);
    TChart* journeyChart = w.window.Frame_Journey_1->Chart;
    const TPoint origin = journeyChart->ClientToScreen(TPoint{0, 0});
    const TPoint panelOrigin = journey->ClientToScreen(TPoint{0, 0});
    texts.clear();
    for (const TPolarCircleLabel& l : w.window.Frame_Journey_1->AxisSeries->CircleLabelList())
        texts.push_back({l.Text.ToUtf8(), origin.X - panelOrigin.X + l.Bounds.Left,
                         origin.Y - panelOrigin.Y + l.Bounds.Top, l.Bounds.Height()});
    ASSERT_GE(texts.size(), 4u);
    ExpectPictureTexts(journeyJob, place, texts);
}

// The two example reports of a new window: names, the items the layout
// sets apart, and each item's own copy of the font.
TEST(EquonReport, ExampleReportsOfANewWindow) {
    ReportWindow w;
    TComboBox* box = w.window.ComboBox_Reports;
    ASSERT_EQ(box->Items()->Count(), 2);
    EXPECT_NE(box->Items()->IndexOf("Beispielbericht 1 Ebene"), -1);
    EXPECT_NE(box->Items()->IndexOf("Beispielbericht 2 Ebenen"), -1);
    const auto& reports = w.window.ReportTree1->Reports();
    ASSERT_EQ(reports.size(), 2u);
    const ReportNodeInfo& one = reports.front();
    const ReportNodeInfo& two = reports.back();

    const auto text = [](const ReportNodeInfo& r, const char* t, double y) -> const ReportText* {
        for (const ReportText& item : r.texts)
            if (Utf8(item.itemText) == t && item.yPos == y)
                return &item;
        return nullptr;
    };
    const auto variable = [](const ReportNodeInfo& r, int index) -> const ReportVariable* {
        for (const ReportVariable& item : r.variables)
            if (item.variableIndex == index)
                return &item;
        return nullptr;
    };
    const struct {
        const ReportNodeInfo* report;
        const char* text;
        double x, y;
        int size;
        bool bold;
        TColor color;
    } texts[] = {{&one, "Auswuchtbericht", 75, 13, 24, true, clNavy},
                 {&one, "Auswuchten durchgeführt von:", 27, 29, 10, true, clBlack},
                 {&one, "Dienstleister Straße", 27, 45, 10, false, clBlack},
                 {&one, "Ergebnis", 27, 215, 14, false, clBlack},
                 {&one, "Unwuchtreduktion", 27, 230, 10, false, clBlack},
                 {&one, "Pexaro", 70, 270, 10, false, clBlack},
                 {&two, "Kunde Strasse", 118, 45, 10, false, clBlack},
                 // The value column of plane A moves from 60 to 2 mm right
                 // of its widest label, "Auswuchtebene A:".
                 {&two, "Ventilator", 62, 89, 10, true, clBlack},
                 {&two, "Ergebnis", 27, 210, 10, false, clBlack}};
    for (const auto& c : texts) {
        SCOPED_TRACE(c.text);
        const ReportText* item = text(*c.report, c.text, c.y);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->xPos, c.x);
        ASSERT_NE(item->font, nullptr);
        EXPECT_EQ(item->font->Name, "Arial");
        EXPECT_EQ(item->font->Size, c.size);
        EXPECT_EQ(item->font->Style.Contains(fsBold), c.bold);
        EXPECT_EQ(item->font->Color, c.color);
    }
    const struct {
        const ReportNodeInfo* report;
        int index;
        double x, y, zoom, size;
        int fontSize; // 0: a picture without a font
        bool bold;
    } variables[] = {
        {&one, 35, 70, 215, 100, 1000, 14, false}, {&one, 43, 130, 128, 80, 200, 0, false},
        {&one, 45, 130, 198, 80, 200, 0, false},   {&two, 36, 150, 210, 100, 1000, 10, true},
        {&two, 44, 150, 145, 60, 100, 0, false},   {&two, 46, 150, 220, 55, 100, 0, false},
        {&two, 1, 115, 280, 100, 1000, 10, false}};
    for (const auto& c : variables) {
        SCOPED_TRACE(c.index);
        const ReportVariable* item = variable(*c.report, c.index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->xPos, c.x);
        EXPECT_EQ(item->yPos, c.y);
        EXPECT_EQ(item->zoom, c.zoom);
        EXPECT_EQ(item->maxW, c.size);
        EXPECT_EQ(item->maxH, c.size);
        if (c.fontSize == 0)
            continue;
        ASSERT_NE(item->font, nullptr);
        EXPECT_EQ(item->font->Size, c.fontSize);
        EXPECT_EQ(item->font->Style.Contains(fsBold), c.bold);
    }
    const ReportPicture& logo = one.pictures.back();
    EXPECT_EQ(Utf8(logo.fileName), Utf8(GetDefaultResourcesDir()) + "\\Pexaro_Logo.PNG");
    EXPECT_EQ(logo.zoom, 9);
}

// The report box offers the report that fits the job's planes: one that
// prints plane B's values for two planes, one without them for one plane,
// also after the box is refilled from the settings; a fitting choice of the
// user's stays.
TEST(EquonReport, TheChosenReportFitsTheJobsPlanes) {
    equontest::RigT<3> rig;
    TForm_Equon& window = *rig.form;
    if (window.ReportTree1 == nullptr) {
        window.Localize();
        window.InitReportsAndPrinter();
    }
    TComboBox* box = window.ComboBox_Reports;
    ASSERT_NE(box, nullptr);
    const auto chosen = [box] { return Utf8(box->Text()); };
    ASSERT_EQ(window.GetVibChannelCount(), 1);
    EXPECT_EQ(chosen(), "Beispielbericht 1 Ebene");

    window.RadioButton_TwoPlanes->SetChecked(true);
    ASSERT_EQ(window.GetVibChannelCount(), 2);
    EXPECT_EQ(chosen(), "Beispielbericht 2 Ebenen");

    // Read back from the settings: the refilled box selects its first
    // report, the window the fitting one.
    TStringList lines;
    window.ReportTree1->GetReportConfig(&lines);
    ConfigIOT config(&lines);
    window.ReportTree1->SetReportConfig(config);
    ASSERT_EQ(box->Items()->Count(), 2);
    EXPECT_EQ(chosen(), "Beispielbericht 2 Ebenen");

    // A report of the user's without plane B fits one plane, as the
    // example does; chosen, it stays.
    window.RadioButton_OnePlane->SetChecked(true);
    ASSERT_EQ(window.GetVibChannelCount(), 1);
    EXPECT_EQ(chosen(), "Beispielbericht 1 Ebene");
    TFont font;
    TTreeNode* own = window.ReportTree1->AddReport("Kurz");
    window.ReportTree1->AddVariable(own, 28, 10, 10, &font);
    window.ReportTree1->UpdateReportList();
    box->SetItemIndex(box->Items()->IndexOf("Kurz"));
    window.SelectReportForPlanes();
    EXPECT_EQ(chosen(), "Kurz");
}

// The two-plane example report of a two-plane job printed to PDF.
TEST(EquonReport, TwoPlaneExampleReportPrintsToPdf) {
    ReportWindow w;
    w.manager.PlaneCount = 2;
    TComboBox* box = w.window.ComboBox_Reports;
    box->SetItemIndex(box->Items()->IndexOf("Beispielbericht 2 Ebenen"));
    ASSERT_NE(w.window.ReportPrinter, nullptr);
    PdfSpool spool(w.window.ReportPrinter);
    w.window.Button_PrintClick(nullptr);
    const UnicodeString job = w.window.ReportPrinter->LastJobFile();
    ASSERT_FALSE(job.IsEmpty());
    const std::string pdf = CommandOutput("pdftotext -layout '" + job.ToUtf8() + "' - 2>/dev/null");
    for (const std::string& word :
         {std::string("Auswuchtbericht"), std::string("Ventilator"), std::string("Kunde Strasse"),
          std::string("Zwei-Ebenen-Auswuchten"), std::string("Equon 1.9"), std::string("Pexaro"),
          Utf8(DateToStr(Now()))})
        EXPECT_NE(pdf.find(word), std::string::npos) << word << "\n" << pdf;
}

// The one-plane example report of a finished one-plane job printed to
// PDF: each label with its value on its line.
TEST(EquonReport, OnePlaneExampleReportOfAJobPrintsToPdf) {
    ReportWindow w;
    equontest::Type(w.window.Frame_Tolerance_1->VrNumEdit_Tolerance, "1000");
    OnePlaneJob job;
    job.Run(w);
    TComboBox* box = w.window.ComboBox_Reports;
    box->SetItemIndex(box->Items()->IndexOf("Beispielbericht 1 Ebene"));
    ASSERT_NE(w.window.ReportPrinter, nullptr);
    PdfSpool spool(w.window.ReportPrinter);
    w.window.Button_PrintClick(nullptr);
    const UnicodeString file = w.window.ReportPrinter->LastJobFile();
    ASSERT_FALSE(file.IsEmpty());
    std::string pdf = CommandOutput("pdftotext -layout '" + file.ToUtf8() + "' - 2>/dev/null");
    // The result charts beside the lines print their angle labels as text;
    // they are no part of the lines.
    pdf = std::regex_replace(pdf, std::regex("(^|[ \n])[0-9]+°(?=[ \n]|$)"), "$1");
    std::erase(pdf, ' ');
    const Complex after = job.u0 + job.correction;
    const std::string lines[] = {
        "Messobjekt:Propeller",
        "Messmethode:Ein-Ebenen-AuswuchtenMesszeit:" + Utf8(DateToStr(Now())),
        "AuswuchtebeneA:" + Utf8(DoubleToAmp(std::abs(job.u0) * 1e6)) + "g•mm/" + Degrees(job.u0) +
            "°",
        "Ergebnisschlecht",
        "AuswuchtebeneA:" + Utf8(DoubleToAmp(std::abs(after) * 1e6)) + "g•mm/" + Degrees(after) +
            "°",
        "Ergebnisgut",
        "Unwuchtreduktion" + Fixed1((1.0 - std::abs(after) / std::abs(job.u0)) * 100.0) + "%",
        "Mess-System:Pexaro",
        "Messprogramm:Equon1.9",
    };
    std::size_t at = 0;
    for (const std::string& line : lines) {
        // Each text ends its line but the date, which the time follows.
        const bool wholeLine = line.find("Messzeit") == std::string::npos;
        const std::size_t found = pdf.find(wholeLine ? line + "\n" : line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << pdf;
        if (found != std::string::npos)
            at = found;
    }
}

// After the initial run of an unbalance job no result exists yet: the
// printed report says so where the initial state's result stands, and
// shows no result picture.
TEST(EquonReport, AReportAfterTheInitialRunSaysThatNoResultExistsYet) {
    ReportWindow w;
    OnePlaneJob job;
    job.initial = w.Add<InitialBalanceRunT>();
    w.Measure(job.initial, job.h * job.u0);
    ASSERT_EQ(job.initial->GetStage(1)->State, ProcedureItemStateT::Done);
    ASSERT_FALSE(w.window.IsAimResultAvailable());
    TComboBox* box = w.window.ComboBox_Reports;
    ASSERT_EQ(Utf8(box->Text()), "Beispielbericht 1 Ebene");
    ASSERT_NE(w.window.ReportPrinter, nullptr);
    PdfSpool spool(w.window.ReportPrinter);
    w.window.Button_PrintClick(nullptr);
    const UnicodeString file = w.window.ReportPrinter->LastJobFile();
    ASSERT_FALSE(file.IsEmpty());
    std::string pdf = CommandOutput("pdftotext -layout '" + file.ToUtf8() + "' - 2>/dev/null");
    std::erase(pdf, ' ');
    const std::size_t initial = pdf.find("Urzustand\n");
    ASSERT_NE(initial, std::string::npos) << pdf;
    EXPECT_NE(pdf.find("AuswuchtebeneA:NochkeinAuswuchtergebnis\n", initial), std::string::npos)
        << pdf;
    EXPECT_NE(pdf.find("Ergebnis--\n", initial), std::string::npos) << pdf;
}

// The report page follows the printers: the default printer named, or the
// page hidden without any; printing without a printer does nothing.
TEST(EquonReport, ReportPageFollowsThePrinters) {
    struct Case {
        std::vector<UnicodeString> printers;
        int defaultIndex;
        const char* label;
    };
    for (const Case& c : {Case{{"Etikett", "Büro"}, 1, "Büro"}, Case{{}, 0, ""}}) {
        PrinterListScope scope(c.printers, c.defaultIndex);
        ReportWindow w;
        EXPECT_EQ(Utf8(w.window.Label_Printer->Caption()), c.label);
        EXPECT_EQ(w.window.TabSheet_Report->TabVisible(), !c.printers.empty());
        EXPECT_EQ(w.window.ReportPrinter != nullptr, !c.printers.empty());
        if (!c.printers.empty()) {
            EXPECT_EQ(Utf8(w.window.ReportPrinter->Title), "Equon 1.9");
        }
        w.window.Button_PrintClick(nullptr);
    }
}

// The printer set-up names the printer chosen; a printer that once needed
// its set-up confirmed at start is no longer asked about; a job that cannot
// be spooled is shown to the user and leaves the button.
TEST(EquonReport, PrinterSetupAndAFailedJob) {
    PrinterListScope scope({"PDF", "Acrobat Distiller"}, 1);
    DialogService().Reset();
    ReportWindow w;
    EXPECT_TRUE(DialogService().Asked().empty());
    EXPECT_EQ(Utf8(w.window.Label_Printer->Caption()), "Acrobat Distiller");

    DialogService().PushFile("PDF");
    w.window.Button_PrinterSettings->Click();
    EXPECT_EQ(Utf8(w.window.Label_Printer->Caption()), "PDF");
    ASSERT_FALSE(DialogService().Asked().empty());
    EXPECT_EQ(DialogService().Asked().back().Kind, "PrinterSetupDialog");

    TempDirT dir("equon-report-fail");
    // A spool folder below a plain file cannot be created.
    dir.write("file", "x");
    w.window.ReportPrinter->SetSpoolFolder(UnicodeString::FromUtf8(dir.file("file") + "/spool"));
    w.window.ComboBox_Reports->SetItemIndex(0);
    DialogService().Reset();
    EXPECT_NO_THROW(w.window.Button_Print->Click());
    EXPECT_FALSE(w.window.ReportPrinter->Printing());
    EXPECT_EQ(MessagesShown(), 1);
    DialogService().Reset();
}

// The sensor and source texts are those of the input each plane measures
// with, plane B's also while it is not balanced.
TEST(EquonReport, SensorsAndSourcesOfThePlanesInputs) {
    equontest::RigT<3> rig;
    TForm_Equon& window = *rig.form;
    if (window.ReportTree1 == nullptr) {
        window.Localize();
        window.InitReportsAndPrinter();
    }
    for (int i = 0; i < 3; ++i) {
        UnicodeString source = "Quelle " + IntToStr(i + 1);
        rig.inputs[static_cast<std::size_t>(i)]->SetChannelDescr(source);
    }
    rig.inputs[0]->DisconnectSensor();
    const UnicodeString sensor = rig.inputs[2]->GetSensorDescr();
    ASSERT_FALSE(sensor.IsEmpty());
    window.Frame_RunManager->SetPlaneCount(2);
    window.Channels[0]->GetInput24()->ChangeInput(2);
    window.ActivateInput(window.Channels[1]->GetInput24());
    window.Channels[1]->GetInput24()->ChangeInput(0);
    window.Frame_RunManager->SetPlaneCount(1);
    const struct {
        int index;
        UnicodeString text;
    } cases[] = {{0, sensor}, {1, ""}, {2, "Quelle 3"}, {3, "Quelle 1"}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintedVariableText(window.ReportTree1, c.index), c.text) << c.index;
}

// The measuring speed is the speed view's reference: a new job, which makes
// the view forget it, no longer prints the last job's speed.
TEST(EquonReport, TheMeasuringSpeedIsTheSpeedViewsReference) {
    reporttest::ReportWindow w;
    TForm_Equon& window = w.window;
    ASSERT_EQ(reporttest::Utf8(window.Frame_Unit.GetUnitName(5)), "1/min");
    const auto perMinute = [](double hz) {
        return reporttest::Utf8(DoubleToAmp(hz * 60.0)) + " 1/min";
    };
    window.Frame_Speed->RefSpeed = 30.0;
    window.ReferenceSpeed = 25.0;
    EXPECT_EQ(w.Text(47), perMinute(30.0));
    window.Button_ResetClick(nullptr);
    ASSERT_EQ(window.Frame_Speed->RefSpeed, 0.0);
    EXPECT_EQ(w.Text(47), perMinute(0.0));
}

// A two-plane job of the model tests' reference: planes that act alike leave
// the last test run uncertain (rank 2), planes apart do not. An uncertain
// result prints its values marked and no verdict on them; the two-plane
// example report says so on the page.
TEST(EquonReport, AnUncertainResultIsNeverPrintedAsAPlainOne) {
    const struct {
        const char* job;
        bool uncertain;
    } cases[] = {{"two_planes_alike", true}, {"two_planes", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        ReportWindow w;
        TForm_Equon& window = w.window;
        const TFrame_Unit& units = window.Frame_Unit;
        equontest::TwoPlaneRotorJobT job;
        job.Run(window, c.job);
        ASSERT_FALSE(HasFatalFailure());
        const BalanceRunT* before = job.initial;
        const BalanceRunT* after = job.testB;
        ASSERT_EQ(window.Frame_RunManager->FindCurrentBalanceRun(), after);
        ASSERT_TRUE(after->IsCalculationValid());
        ASSERT_EQ(after->IsCalculationUncertain(), c.uncertain);
        ASSERT_EQ(before->IsCalculationUncertain(), c.uncertain);

        const std::string mark = c.uncertain ? " (unsicher)" : "";
        const std::string noVerdict = "Ebenen nicht unterscheidbar";
        const auto vector = [&](const BalanceRunT* run, int kind, int plane) {
            const Complex v = run->UAim[kind][plane];
            const int rows[] = {9, 2, 0, 6, 7, 8};
            return Utf8(DoubleToAmp(units.ToDisplayUnit(rows[kind], std::abs(v))) + " " +
                        units.GetUnitName(rows[kind])) +
                   " / " + Degrees(v) + " °" + mark;
        };
        const auto verdict = [&](bool good, const UnicodeString& assessment) {
            if (c.uncertain)
                return noVerdict;
            return assessment.IsEmpty() ? std::string(good ? "gut" : "schlecht") : Utf8(assessment);
        };
        for (int plane = 0; plane < 2; ++plane) {
            SCOPED_TRACE(plane);
            EXPECT_EQ(w.Text(28 + plane), vector(before, 1, plane));
            EXPECT_EQ(w.Text(30 + plane), vector(after, 1, plane));
            EXPECT_EQ(w.Text(32 + plane), verdict(before->IsPlaneInTolerance(plane), ""));
            EXPECT_EQ(w.Text(35 + plane), verdict(after->IsPlaneInTolerance(plane), ""));
            EXPECT_EQ(w.Text(75 + plane), verdict(false, before->AssessmentText(plane)));
            EXPECT_EQ(w.Text(78 + plane), verdict(false, after->AssessmentText(plane)));
            const double b = std::abs(before->UAim[1][plane]);
            const double a = std::abs(after->UAim[1][plane]);
            EXPECT_EQ(w.Text(38 + plane), Fixed1((1.0 - a / b) * 100.0) + " %" + mark);
        }
        EXPECT_EQ(w.Text(34), verdict(before->AllPlanesInTolerance(), ""));
        EXPECT_EQ(w.Text(37), verdict(after->AllPlanesInTolerance(), ""));
        EXPECT_EQ(w.Text(77), verdict(false, before->WorstAssessmentText()));
        EXPECT_EQ(w.Text(80), verdict(false, after->WorstAssessmentText()));
        for (int i = 51; i <= 74; ++i) {
            const int d = i - 51;
            EXPECT_EQ(w.Text(i), vector(d % 4 < 2 ? before : after, d / 4, d % 2)) << i;
        }

        TComboBox* box = window.ComboBox_Reports;
        box->SetItemIndex(box->Items()->IndexOf("Beispielbericht 2 Ebenen"));
        ASSERT_NE(window.ReportPrinter, nullptr);
        PdfSpool spool(window.ReportPrinter);
        window.Button_PrintClick(nullptr);
        const UnicodeString file = window.ReportPrinter->LastJobFile();
        ASSERT_FALSE(file.IsEmpty());
        const std::string pdf =
            CommandOutput("pdftotext -layout '" + file.ToUtf8() + "' - 2>/dev/null");
        // Both planes' verdicts before and after, whole on the page; the
        // result charts print their own title as text.
        const std::string chartTitle = noVerdict + ", Ergebnis unsicher";
        std::size_t verdicts = 0;
        for (std::size_t at = pdf.find(noVerdict); at != std::string::npos;
             at = pdf.find(noVerdict, at + 1))
            verdicts += pdf.compare(at, chartTitle.size(), chartTitle) != 0;
        EXPECT_EQ(verdicts, c.uncertain ? 4u : 0u) << pdf;
        EXPECT_EQ(pdf.find("(unsicher)") != std::string::npos, c.uncertain) << pdf;
    }
}

// Both example reports printed at 28.12.2026 23:59:59 in the German and the
// English date form, read back word by word: no two texts cover one another
// (the time of printing once ran into the date), none runs off the page,
// and every variable prints what the window's handler gave for the print.
TEST(EquonReport, ExampleReportsPrintWithoutOverlapInEveryDateForm) {
    for (const report_layout::DateFormT& form : report_layout::DateForms()) {
        SCOPED_TRACE(form.name);
        const report_layout::DateFormScope scope(form.settings);
        // The templates are built in the date form they print in.
        ReportWindow w;
        OnePlaneJob job;
        job.Run(w);
        for (const char* name : {"Beispielbericht 1 Ebene", "Beispielbericht 2 Ebenen"}) {
            SCOPED_TRACE(name);
            TComboBox* box = w.window.ComboBox_Reports;
            box->SetItemIndex(box->Items()->IndexOf(name));
            const report_layout::PrintedReportT printed =
                report_layout::PrintAndCheck(w.window.ReportTree1, box, w.window.ReportPrinter,
                                             [&] { w.window.Button_PrintClick(nullptr); });
            EXPECT_EQ(printed.problems, "");
            EXPECT_EQ(printed.Text(40), std::string(form.date));
            EXPECT_EQ(printed.Text(41), std::string("23:59:59"));
        }
    }
}

} // namespace reporttest
