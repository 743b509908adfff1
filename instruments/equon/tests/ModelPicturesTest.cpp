// The run tree of a job under way and the speed check's measurement panel
// after a run-up, drawn as pictures. The pixels are checked where the model
// says something must be: each run's state picture in its row, the phase
// bands over the recommended ranges, the colour line at the selected
// recommendation. PICTURES_PNG_DIR keeps the pictures.
#include "Chart.h"
#include "EquonTestWindow.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "PictureCheck.h"
#include "RunManager.h"
#include "Runs.h"
#include "SpeedCheckRun.h"
#include "TForm_Equon.h"
#include "TempDir.h"
#include "TreeList.h"
#include "Vr.h"

#include <gtest/gtest.h>

#include <complex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace model_pictures {

constexpr double Pi = 3.14159265358979323846;

void Enter(VAzNumEdit* edit, const char* text) {
    edit->UserEnter();
    edit->UserTypes(text);
    edit->UserExit();
}

// A run-up from 5 to 45 Hz in bins of 0.2 Hz, twelve revolutions a bin:
// the phase holds at 10° below 20 Hz, turns 40° a bin through a resonance
// up to 24 Hz and drifts 1.05°/Hz above it.
void FeedRunUp(SpeedCheckRunT& run) {
    for (int b = 0; b < 200; ++b) {
        const double s = 5.0 + 0.2 * b;
        double degrees = 190.0 + 1.05 * (s - 24.0);
        double amplitude = 1.0;
        if (s < 20.0 - 1e-9) {
            degrees = 10.0;
            amplitude = 0.1;
        } else if (s < 24.0 - 1e-9) {
            degrees = 10.0 + 40.0 * (b - 74);
        }
        for (int c = 0; c < 2; ++c) {
            std::vector<double> speeds;
            std::vector<std::complex<double>> vectors;
            for (int k = 0; k < 6; ++k) {
                speeds.push_back(s + 0.2 * (c * 6 + k + 0.5) / 12.0);
                vectors.push_back(std::polar(amplitude, degrees * Pi / 180.0));
            }
            std::vector<unsigned char> bytes(speeds.size() * 16, 0);
            for (std::size_t i = 0; i < speeds.size(); ++i)
                std::memcpy(bytes.data() + i * 16, &speeds[i], sizeof(double));
            run.ProcessSpeedRecords(bytes.data(), bytes.size());
            std::vector<SpeedCheckChannelCycleT> channels(1);
            channels[0] = {&vectors, 1.0, true, 2.0, 1.0};
            run.ProcessVibration(true, channels, 0);
        }
    }
}

// Every existing stage of the run done, in order; done stages create the
// next ones.
void FinishStages(RunT& run) {
    for (int k = run.FirstStage; k <= run.LastStage; ++k)
        if (RunStageT* stage = run.GetStage(k))
            stage->SetDone();
}

// A one-plane job: the speed check measured with recommendations, the
// initial run done, the test run measuring, the first check run to do.
struct JobT {
    JobT() {
        // The test moves the tree's focus itself.
        window.MainParams.SwitchPanels = false;
        manager.PlaneCount = 1;
        manager.UpdateRunSettings();
        manager.ResetRuns();
        check = dynamic_cast<SpeedCheckRunT*>(manager.SpeedCheckRun.get());
        Enter(check->SetupPanel->Setup.VrNumEdit_max, "45");
        Enter(check->SetupPanel->Setup.VrNumEdit_min, "5");
        check->GetStage(0)->SetDone();
        check->StartMeasurement();
        FeedRunUp(*check);
        check->StopMeasurement();

        FinishStages(*manager.Runs[0]);
        if (manager.Runs.size() < 2) {
            tree().SetFocusedNode(manager.Runs[0]->Node);
            manager.CreateNextRun();
        }
        BalanceRunT& test = *manager.Runs[1];
        test.GetStage(0)->SetDone();
        test.GetStage(1)->SetRunning();
        tree().SetFocusedNode(test.Node);
        manager.CreateNextRun();
    }
    TcxTreeList& tree() { return *manager.cxTreeList_Runs; }

    TForm_Equon window;
    TFrame_RunManager& manager = *window.Frame_RunManager;
    SpeedCheckRunT* check = nullptr;
};

// Draws the form to the temporary folder and, when PICTURES_PNG_DIR names
// one, there as well; the bitmap for the checks.
void Draw(TForm& form, const TempDirT& dir, const std::string& name, TBitmap& bitmap) {
    const std::string png = dir.file(name);
    ASSERT_TRUE(form.DrawToPng(UnicodeString(png.c_str())));
    EXPECT_EQ(PngFileSize(png), std::make_pair(form.Width(), form.Height()));
    if (const char* keep = std::getenv("PICTURES_PNG_DIR"))
        form.DrawToPng(UnicodeString((std::string(keep) + "/" + name).c_str()));
    form.PaintTo(bitmap);
}

} // namespace model_pictures

TEST(ModelPictures, RunTreeShowsEachRunsStatePictureInItsRow) {
    model_pictures::JobT job;
    TFrame_RunManager& m = job.manager;
    ASSERT_EQ(m.Runs.size(), 3u);
    const struct {
        RunT* run;
        ProcedureItemStateT state;
        TColor colour;
    } rows[] = {
        {m.SpeedCheckRun.get(), ProcedureItemStateT::Done, clLime},
        {m.Runs[0].get(), ProcedureItemStateT::Done, clLime},
        {m.Runs[1].get(), ProcedureItemStateT::Running, clYellow},
        {m.Runs[2].get(), ProcedureItemStateT::Pending, clSilver},
    };

    TempDirT dir("modelpictures");
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 420);
    TcxTreeList& tree = job.tree();
    tree.SetParent(&form);
    tree.SetAlign(alClient);
    TBitmap bitmap;
    model_pictures::Draw(form, dir, "runtree.png", bitmap);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.run->Caption.ToUtf8());
        EXPECT_EQ(row.run->State, row.state);
        const TRect cell = tree.CellRect(row.run->Node, m.cxCol_Ready);
        ASSERT_GT(cell.Width(), 0);
        // The picture's disc in the middle of the cell, in the state's
        // colour, and no other state's colour there.
        const TPoint o = equontest::OriginInForm(&tree);
        const int cx = o.X + cell.Left + cell.Width() / 2;
        const int cy = o.Y + cell.Top + 2 + 10;
        EXPECT_EQ(bitmap.Pixel(cx, cy), row.colour);
        const TRect disc{cx - 3, cy - 3, cx + 4, cy + 4};
        EXPECT_EQ(CountPixelsOfColour(bitmap, row.colour, disc), 49);
        // The caption is inked left of the picture.
        const TRect name = tree.CellRect(row.run->Node, m.cxCol_Run);
        EXPECT_GE(FirstInk(bitmap, o.Y + name.Top + 5, o.X + name.Left, o.X + name.Right), 0);
    }
    tree.SetParent(nullptr);
}

TEST(ModelPictures, SpeedCheckPanelDrawsTheBandsOverTheRecommendedRanges) {
    model_pictures::JobT job;
    TFrame_MainPanelSpeedCheckMeasurement& panel = *job.check->MeasurementPanel;
    SpeedCheckMeasurementT& measurement = panel.Measurement;
    ASSERT_TRUE(panel.HasRecommendations());

    TempDirT dir("modelpictures");
    TForm form(nullptr);
    form.SetBounds(0, 0, 760, 420);
    TWinControl* oldParent = panel.Parent();
    panel.SetParent(&form);
    panel.SetAlign(alClient);
    // The second recommendation selected: the line moves to its centre.
    measurement.StringGridSelectCell(2);
    auto second = measurement.Ranked.begin();
    ++second;
    const double centre = second->Start + 0.5 * (second->End - second->Start);
    TBitmap bitmap;
    model_pictures::Draw(form, dir, "speedcheck.png", bitmap);

    TChart& chart = *measurement.Chart;
    const TPoint o = equontest::OriginInForm(&chart);
    EXPECT_GT(chart.Width(), 600);
    EXPECT_GT(chart.Height(), 250);
    TChartAxis& left = *chart.LeftAxis();
    // Each evaluation's band colour fills the middle of its band over the
    // middle of each of its complete ranges, and stays off the band's row
    // where no range of it lies (below 5 Hz there is none).
    for (const auto& evaluation : measurement.Evaluations) {
        SCOPED_TRACE(evaluation->Tolerance);
        const TColor colour = evaluation->Series->SeriesColor();
        const int y = o.Y + left.CalcPosValue(evaluation->Bottom + 0.5);
        int drawn = 0;
        for (const AreaT& area : evaluation->Areas) {
            if (!area.Complete || area.End - area.Start < 1.0)
                continue;
            // A quarter into the range: the colour line may stand at its
            // centre.
            const int x =
                o.X + chart.BottomAxis()->CalcPosValue(0.75 * area.Start + 0.25 * area.End);
            EXPECT_EQ(bitmap.Pixel(x, y), colour) << area.Start << " .. " << area.End;
            ++drawn;
        }
        EXPECT_GT(drawn, 0);
        const int resonance = o.X + chart.BottomAxis()->CalcPosValue(22.0);
        EXPECT_NE(bitmap.Pixel(resonance, y), colour);
    }

    // The blue line at the selected recommendation's centre, 3 pixels wide,
    // and nowhere else on the band rows.
    const int xl = o.X + chart.BottomAxis()->CalcPosValue(centre);
    const int yl = o.Y + left.CalcPosValue(1.5);
    int blue = 0;
    for (int dx = -2; dx <= 2; ++dx)
        blue += bitmap.Pixel(xl + dx, yl) == clBlue ? 1 : 0;
    EXPECT_GE(blue, 3);
    const int away = o.X + chart.BottomAxis()->CalcPosValue(centre < 25.0 ? 40.0 : 8.0);
    EXPECT_NE(bitmap.Pixel(away, yl), clBlue);

    // The recommendations' grid lies inside the panel below the chart.
    const TPoint g = equontest::OriginInForm(measurement.StringGrid);
    EXPECT_GE(g.Y, o.Y + chart.Height());
    EXPECT_LE(g.Y + measurement.StringGrid->Height(), form.Height());
    panel.SetParent(oldParent);
}
