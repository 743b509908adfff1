// What a person sees of the building-vibration window after a run with
// bursts: no text of the storage, graphics and Analyse pages is cut by its
// control or cell, and no control hides another or leaves its parent.
#include "Din4150Rig.h"

#include "Graphics.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

int Width(const TFont& font, const UnicodeString& text) {
    return TextMeasurer::Instance().TextWidth(font, text);
}

bool Overlap(const TControl* a, const TControl* b) {
    const TRect r = a->BoundsRect(), q = b->BoundsRect();
    return r.Left < q.Right && q.Left < r.Right && r.Top < q.Bottom && q.Top < r.Bottom;
}

bool Inside(const TControl* c) {
    const TRect r = c->BoundsRect();
    const TWinControl* p = c->Parent();
    return r.Left >= 0 && r.Top >= 0 && r.Right <= p->ClientWidth() &&
           r.Bottom <= p->ClientHeight();
}

// Cells whose text (drawn 2 pixels in, bold where the grid may draw bold:
// the titles and the value columns) does not fit their column.
std::string CutCells(TStringGrid* grid, bool bold) {
    std::string cut;
    for (int c = 0; c < grid->ColCount(); ++c)
        for (int r = 0; r < grid->RowCount(); ++r) {
            TFont font = grid->Font();
            if (bold && (r == 0 || c > 0))
                font.Style = TFontStyles{fsBold};
            const UnicodeString text = grid->Cells[c][r];
            if (!text.IsEmpty() && Width(font, text) + 4 > grid->ColWidths[c])
                cut +=
                    "(" + std::to_string(c) + "," + std::to_string(r) + ") " + text.ToUtf8() + "; ";
        }
    return cut;
}

// A DIN 4150-3 analysis window that measured bursts for 60 s and stopped.
class Din4150Look : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pellam_multi_rig::RigOptions options = mode_rig::ModeRigOptions(132);
        options.sampleRate = 8000.0;
        options.frameRate = 10.0;
        rig = std::make_unique<din4150_rig::Rig>(options);
        mode_rig::AssignAll(*rig);
        mode_rig::Choose(*rig, 62);
        rig->Apply({"DurationInfinite=1", "RawDataSavingLevel=2", "EventArchiving=0"});
        for (int a = 0; a < 3; ++a)
            rig->SetSignal(a, [a](std::int64_t i, double rate) {
                const double t = static_cast<double>(i) / rate;
                const double burst = std::fmod(t, 20.0) < 2.0 ? 3.0 : 0.05;
                return burst * (1 + a) * std::sin(2 * M_PI * (8 + 4 * a) * t);
            });
        rig->Command(400);
        rig->Run(60.0);
        rig->Command(401);
    }
    static void TearDownTestSuite() { rig.reset(); }

    TForm_Pellam4150& w = *rig->form;
    static std::unique_ptr<din4150_rig::Rig> rig;
};
std::unique_ptr<din4150_rig::Rig> Din4150Look::rig;

TEST_F(Din4150Look, StoragePageShowsEveryTitleDateAndDetailWhole) {
    ASSERT_GE(w.measurementStorage.size(), 3u);
    w.PageControl1->SetActivePage(w.TabSheet_Storage);
    // The overall result carries the note of a weak signal.
    w.StringGrid_Storage->SetRow(1);
    w.StringGrid_StorageClick(w.StringGrid_Storage);
    TStringGrid* grid = w.StringGrid_Storage;
    EXPECT_EQ(CutCells(grid, true), "");
    int sum = 0;
    for (int c = 0; c < grid->ColCount(); ++c)
        sum += grid->ColWidths[c] + grid->GridLineWidth;
    EXPECT_LE(sum, grid->ClientWidth());

    // The per-axis detail stands below the mode caption, inside its panel.
    TStringGrid* memo = w.StringGrid_Memo_Storage;
    ASSERT_TRUE(memo->Visible());
    EXPECT_TRUE(Inside(memo));
    EXPECT_FALSE(Overlap(memo, w.Label_MeasurementMode_Storage));
    EXPECT_FALSE(Overlap(memo, w.Memo_Comment_Storage));
    EXPECT_EQ(CutCells(memo, false), "");
    EXPECT_EQ(memo->Cells[0][1].ToUtf8(), "Messwert (mm/s)");

    // The warning of a weak signal keeps inside the page, in its two lines,
    // between the detail and the folder line.
    TLabel* warning = w.Label_StorageCommand;
    ASSERT_TRUE(warning->Visible());
    EXPECT_NE(warning->Caption().ToUtf8().find("Schwaches Signal"), std::string::npos);
    EXPECT_TRUE(Inside(warning));
    EXPECT_TRUE(warning->WordWrap);
    EXPECT_LE(Width(warning->Font(), warning->Caption()), 2 * warning->Width() - 40);
    EXPECT_GE(warning->Height(), 2 * TextMeasurer::Instance().TextHeight(warning->Font(), "Ag"));
    for (TControl* other :
         {static_cast<TControl*>(w.Panel_Memo_Storage), static_cast<TControl*>(w.Edit_CurrentFile),
          static_cast<TControl*>(grid)})
        EXPECT_FALSE(Overlap(warning, other)) << other->Name().ToUtf8();
    EXPECT_FALSE(Overlap(grid, w.Panel_Memo_Storage));
}

TEST_F(Din4150Look, GraphicsToolBarCaptionsFitAndStandApart) {
    w.PageControl1->SetActivePage(w.TabSheet_Graphics);
    TPanel* bar = w.Panel_OverviewTop;
    for (int i = 0; i < bar->ControlCount(); ++i) {
        TControl* c = bar->Controls(i);
        if (!c->Visible())
            continue;
        EXPECT_TRUE(Inside(c)) << c->Name().ToUtf8();
        if (!c->Caption().IsEmpty()) {
            EXPECT_LE(Width(c->Font(), c->Caption()), c->Width()) << c->Name().ToUtf8();
        }
        for (int j = i + 1; j < bar->ControlCount(); ++j)
            if (bar->Controls(j)->Visible()) {
                EXPECT_FALSE(Overlap(c, bar->Controls(j)))
                    << c->Name().ToUtf8() << " / " << bar->Controls(j)->Name().ToUtf8();
            }
    }
    EXPECT_EQ(w.SpeedButton_OverviewFollowsFocus->Caption().ToUtf8(),
              "Zeile im Messwertspeicher entspricht Cursor");
}

TEST_F(Din4150Look, AnalysePageKeepsChartsLabelsAndValuesWhole) {
    w.PageControl1->SetActivePage(w.TabSheet_Storage);
    w.StringGrid_Storage->SetRow(3);
    w.PageControl1->SetActivePage(w.TabSheet_Analyze);
    w.ShowSelectedEvent();
    ASSERT_FALSE(w.shown_time_data_file.IsEmpty());
    TempDirT dir("din4150look");
    ASSERT_TRUE(w.DrawToPng(UnicodeString(dir.file("analyse.png").c_str())));
    const int critical = w.shown_critical_axis;
    ASSERT_GE(critical, 0);
    auto& ax = w.analysis_axes[critical];
    for (TControl* c :
         {static_cast<TControl*>(ax.time_chart), static_cast<TControl*>(ax.spectrum_chart),
          static_cast<TControl*>(ax.guide_chart), static_cast<TControl*>(ax.panel)}) {
        EXPECT_TRUE(c->Visible()) << c->Name().ToUtf8();
        EXPECT_TRUE(Inside(c)) << c->Name().ToUtf8();
    }
    // The value labels of each chart begin inside the chart.
    for (TChart* chart : {ax.time_chart, ax.spectrum_chart, ax.guide_chart}) {
        TChartAxis* value = chart->CustomAxes()->Items(0);
        EXPECT_GT(value->MaxLabelsWidth(), 0) << chart->Name().ToUtf8();
        EXPECT_GE(value->PosLabelsOuter(), 0) << chart->Name().ToUtf8();
    }
    EXPECT_EQ(CutCells(ax.table, false), "");
    EXPECT_EQ(ax.table->Cells[1][1].ToUtf8().substr(ax.table->Cells[1][1].ToUtf8().size() - 5),
              " mm/s");
}

} // namespace
