// The balancing window as the user sees it: every control of the window has
// its place on a page of the form, and the balancing page of a confirmed
// two-plane job shows its speed view, power button and run tree with no
// covered, cut or stray control.
#include "InstrumentRig.h"
#include "PxPanels.h"
#include "LayoutCheck.h"

#include "CategoryPanels.h"
#include "EquonChannel.h"
#include "ExtCtrls.h"
#include "ComCtrls.h"
#include "ReportTree.h"
#include "RunManager.h"
#include "StdCtrls.h"
#include "TForm_Equon.h"
#include "Runs.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_MainPanelBalanceMeasurement.h"
#include "TFrame_MainPanelBalanceResult.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_SidePanels.h"
#include "Workflow.h"
#include "TFrame_Speed.h"
#include "TFrame_Target.h"
#include "TFrame_Vibration.h"
#include "TreeList.h"
#include "VrExtra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace window_layout {

struct RigOptions {
    unsigned type = 710;
    int inputs = 2;
    double sampleRate = 12000.0;
    double frameRate = 10.0;
    std::uint8_t filterOrder = 4;
    bool microphones = false;
    std::size_t exportArea = 0;
};
using Rig = instrument_rig::InstrumentRigT<TForm_Equon, RigOptions>;

// Whether the control sits in the form through its chain of parents.
bool OnForm(const TControl* control, const TForm* form) {
    for (const TControl* c = control; c; c = c->Parent())
        if (c == form)
            return true;
    return false;
}

// Where a setting area's cover ends, in the area's coordinates.
int CoverBottom(const TControl* cover) {
    return cover->Top() + cover->Height();
}

} // namespace window_layout

TEST(WindowLayout, EveryControlOfTheWindowSitsOnTheForm) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    int controls = 0;
    for (int i = 0; i < w.ComponentCount(); ++i) {
        auto* control = dynamic_cast<TControl*>(w.Components(i));
        if (!control)
            continue;
        ++controls;
        EXPECT_TRUE(window_layout::OnForm(control, &w))
            << control->Name().ToUtf8() << " (" << control->ClassName().ToUtf8() << ")";
    }
    EXPECT_GT(controls, 0);
    // The areas and the run tree the window keeps itself.
    for (const TControl* c :
         {static_cast<const TControl*>(w.CategoryPanel_Procedure.get()),
          static_cast<const TControl*>(w.CategoryPanel_Measurement.get()),
          static_cast<const TControl*>(w.CategoryPanel_Setup.get()),
          static_cast<const TControl*>(w.CategoryPanel_Result.get()),
          static_cast<const TControl*>(w.Frame_RunManager->cxTreeList_Runs.get()),
          static_cast<const TControl*>(&w.Frame_Unit)})
        EXPECT_TRUE(window_layout::OnForm(c, &w)) << c->Name().ToUtf8();
    // The pages in their order, and the balancing page is the real one.
    ASSERT_NE(w.PageControl_Main, nullptr);
    ASSERT_GE(w.PageControl_Main->PageCount(), 3);
    EXPECT_EQ(w.PageControl_Main->Pages(0), w.TabSheet_Setup);
    EXPECT_EQ(w.PageControl_Main->Pages(1), &w.TabSheet_Measurement);
    EXPECT_EQ(w.PageControl_Main->Pages(2), w.TabSheet_Report);
    EXPECT_EQ(w.ClientWidth(), 650);
    EXPECT_EQ(w.ClientHeight(), 535);
}

TEST(WindowLayout, TheBalancingPageOfAConfirmedTwoPlaneJobIsClean) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    // Saved settings of a confirmed two-plane job, as a workspace hands
    // them over: the window opens on its balancing page.
    rig.Apply({"Version=1.9", "BalanceMethod=1", "SetupFinished=1"}, 1);
    ASSERT_EQ(w.GetVibChannelCount(), 2);
    w.FitMeasurementArea();
    w.Show();
    ASSERT_EQ(w.PageControl_Main->ActivePage(), &w.TabSheet_Measurement);
    // What the user measures with is in view.
    for (const TControl* c :
         {static_cast<const TControl*>(w.Frame_Speed),
          static_cast<const TControl*>(w.VrPowerButton),
          static_cast<const TControl*>(w.Frame_RunManager->cxTreeList_Runs.get()),
          static_cast<const TControl*>(w.Panel_Copyright)}) {
        EXPECT_TRUE(c->Showing()) << c->Name().ToUtf8();
        EXPECT_GT(c->Width(), 0) << c->Name().ToUtf8();
        EXPECT_GT(c->Height(), 0) << c->Name().ToUtf8();
    }
    // The speed view sits above the areas.
    EXPECT_LE(w.Frame_Speed->Top() + w.Frame_Speed->Height(),
              w.CategoryPanelGroup_Measurement->Top());
    layout_check::ExpectCleanLayout(&w);
}

// While a measurement runs the user cannot leave the page; otherwise each
// of the two pages comes back at the scroll position it was left at.
TEST(WindowLayout, PagesChangeOnlyWhileNotMeasuringAndKeepTheirScrollPositions) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    TPageControl& pages = *w.PageControl_Main;
    const int setup = pages.ActivePageIndex();
    ASSERT_EQ(pages.ActivePage(), w.TabSheet_Setup);
    int measurement = -1;
    for (int i = 0; i < pages.PageCount(); ++i)
        if (pages.Pages(i) == &w.TabSheet_Measurement)
            measurement = i;
    ASSERT_GE(measurement, 0);

    w.CategoryPanelGroup_Setup->SetVertScrollPosition(40);
    const int kept = w.CategoryPanelGroup_Setup->VertScrollPosition();
    ASSERT_GT(kept, 0) << "the settings scroll";
    pages.UserSelectTab(measurement);
    ASSERT_EQ(pages.ActivePage(), &w.TabSheet_Measurement);
    w.CategoryPanelGroup_Setup->SetVertScrollPosition(0);
    pages.UserSelectTab(setup);
    EXPECT_EQ(pages.ActivePage(), w.TabSheet_Setup);
    EXPECT_EQ(w.CategoryPanelGroup_Setup->VertScrollPosition(), kept);

    // Measuring: the page stays.
    w.PageChangeAllowed = false;
    pages.UserSelectTab(measurement);
    EXPECT_EQ(pages.ActivePage(), w.TabSheet_Setup);
}

// A read-only workspace closes the settings page; the others stay open.
TEST(WindowLayout, ReadOnlySettingsCloseTheSettingsPage) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    for (const bool readOnly : {true, false}) {
        w.SetSettingsReadOnly(readOnly);
        EXPECT_EQ(w.TabSheet_Setup->Enabled(), !readOnly);
        EXPECT_TRUE(w.TabSheet_Measurement.Enabled());
    }
}

// A tolerance area folded and opened again comes back at its height, and
// the aim area around them at its own: resizing the group of the three
// areas must not take a folded area's height for its open one.
TEST(WindowLayout, ToleranceAreasReopenAtTheirHeights) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    w.Show();
    TCategoryPanel* areas[] = {w.CategoryPanel_Tolerance, w.CategoryPanel_Assessment,
                               w.CategoryPanel_Target};
    for (TCategoryPanel* area : areas)
        area->Expand();
    int open[3];
    for (int i = 0; i < 3; ++i)
        open[i] = areas[i]->Height();
    const int aim = w.CategoryPanel_Aim->Height();
    ASSERT_GT(open[0], w.CategoryPanelGroup_Tolerance->HeaderHeight());
    for (int round = 0; round < 2; ++round)
        for (TCategoryPanel* area : areas) {
            area->Collapse();
            area->Expand();
        }
    for (TCategoryPanel* area : areas)
        area->Collapse();
    for (TCategoryPanel* area : areas)
        area->Expand();
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(areas[i]->Height(), open[i]) << areas[i]->Name().ToUtf8();
        sum += open[i] + 2;
    }
    EXPECT_EQ(w.CategoryPanel_Aim->Height(), aim);
    EXPECT_EQ(aim, sum + w.CategoryPanelGroup_Setup->HeaderHeight());
}

// The speed view's deviation bar at 0 % is a light trough, not a black
// block, and the deviation fills it in the status colour.
TEST(WindowLayout, TheDeviationBarShowsAgainstItsTrough) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    TFrame_Speed& speed = *w.Frame_Speed;
    speed.SetMonitorMode(1);
    TForm form(nullptr);
    form.SetBounds(0, 0, 620, 120);
    speed.SetParent(&form);
    speed.SetAlign(alClient);
    TVrPowerMeter& bar = *speed.VrBar_Diff;
    const auto origin = [&form](const TControl* control) {
        TPoint p{0, 0};
        for (const TControl* c = control; c && c != &form; c = c->Parent()) {
            p.X += c->Left();
            p.Y += c->Top();
        }
        return p;
    };
    const TRect trough = bar.BarRect();
    const TPoint o = origin(&bar);
    const int y = o.Y + (trough.Top + trough.Bottom) / 2;
    // Left of the middle and off the markers.
    const int x = o.X + trough.Left + trough.Width() / 4 + 3;
    bar.SetValue(0);
    TBitmap empty;
    form.PaintTo(empty);
    EXPECT_EQ(empty.Pixel(x, y), ColorToRGB(clWindow));
    EXPECT_NE(empty.Pixel(x, y), ColorToRGB(speed.Panel_AdditionalInfo->Color()));
    for (const TColor colour : {clGreen, clRed}) {
        bar.SetValue(-60);
        bar.FillColor = colour;
        TBitmap filled;
        form.PaintTo(filled);
        EXPECT_EQ(filled.Pixel(x, y), ColorToRGB(colour));
    }
}

// With the room the shown work areas leave, the procedure area shows every
// row of the run tree; it never shrinks below its laid-out height.
TEST(WindowLayout, TheProcedureAreaShowsTheRunTreesRowsWhereThereIsRoom) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    rig.Apply({"Version=1.9", "BalanceMethod=1", "SetupFinished=1"}, 1);
    w.Show();
    TcxTreeList& tree = *w.Frame_RunManager->cxTreeList_Runs;
    for (TCategoryPanel* area : {static_cast<TCategoryPanel*>(w.CategoryPanel_Setup.get()),
                                 static_cast<TCategoryPanel*>(w.CategoryPanel_Measurement.get()),
                                 static_cast<TCategoryPanel*>(w.CategoryPanel_Result.get())})
        area->SetVisible(false);
    w.FitProcedureArea();
    const auto rows = tree.ShownNodes();
    ASSERT_GE(rows.size(), 3u);
    for (TcxTreeListNode* row : rows) {
        const TRect cell = tree.CellRect(row, tree.Columns(0));
        EXPECT_LE(cell.Bottom, tree.ClientHeight()) << row->Texts(0).ToUtf8();
    }
    // A measurement area that takes the room leaves the area its own height.
    w.CategoryPanel_Measurement->SetVisible(true);
    w.CategoryPanel_Measurement->SetHeight(w.CategoryPanelGroup_Measurement->ClientHeight());
    w.FitProcedureArea();
    EXPECT_EQ(w.CategoryPanel_Procedure->Height(), TForm_Equon::ProcedureAreaHeight);
}

namespace window_layout {

// The job of a confirmed two-plane window with its initial run measured:
// the window has gone on to the first test run's mass change.
TestBalanceRunT* AfterTheInitialRun(Rig& rig) {
    TForm_Equon& w = *rig.form;
    rig.Apply({"Version=1.9", "BalanceMethod=1", "SetupFinished=1"}, 1);
    w.Show();
    auto* initial = dynamic_cast<InitialBalanceRunT*>(w.CurrentRun());
    if (initial == nullptr)
        return nullptr;
    initial->MaxRounds = 3;
    for (int p = 0; p < 2; ++p)
        initial->VibVectors[static_cast<std::size_t>(p)] = {{1.0, 0.5}, {1.0, 0.5}, {1.0, 0.5}};
    initial->GetStage(1)->SetDone();
    return dynamic_cast<TestBalanceRunT*>(w.CurrentRun());
}

// The rectangle of a control in the coordinates of an ancestor.
TRect RectIn(const TControl* control, const TControl* ancestor) {
    TRect r{0, 0, control->Width(), control->Height()};
    for (const TControl* c = control; c && c != ancestor; c = c->Parent()) {
        r.Left += c->Left();
        r.Right += c->Left();
        r.Top += c->Top();
        r.Bottom += c->Top();
    }
    return r;
}

} // namespace window_layout

// After the initial run the setup area shows the first test run's panel:
// its test-mass column has its width, the area is as high as the panel was
// laid out, and every text of the panel lies inside its column.
TEST(WindowLayout, TheSetupAreaShowsTheTestRunsPanelWhole) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    TestBalanceRunT* test = window_layout::AfterTheInitialRun(rig);
    ASSERT_NE(test, nullptr);
    TFrame_MainPanelTestSetup* panel = test->TestSetupPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(w.CategoryPanel_Setup->Visible());
    ASSERT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Panel_Testmass->Width(), 309);
    EXPECT_EQ(panel->Panel_Testmass->Left(), 0) << "plane A's test mass sits left";
    EXPECT_EQ(w.CategoryPanel_Setup->Height(),
              430 + w.CategoryPanelGroup_Measurement->HeaderHeight());
    EXPECT_EQ(panel->Height(), 430);
    const TRect button = window_layout::RectIn(panel->cxButton_Edit, panel);
    EXPECT_LE(button.Bottom, panel->ClientHeight());
    for (TLabel* label : {panel->Label_ReversionExplanation, panel->Label_Advice,
                          panel->Label_PositionExplanation, panel->Label_MissingInput}) {
        const TControl* column = label->Parent();
        EXPECT_LE(label->Left() + label->Width(), column->Width()) << label->Name().ToUtf8();
        EXPECT_GT(label->Height(), 13) << label->Name().ToUtf8() << " wraps";
    }
}

// The side panel's link to the setup area stays inside the procedure area,
// whatever height the area gives the panel.
TEST(WindowLayout, TheLinkToTheSettingsStaysInsideTheSidePanel) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    TestBalanceRunT* test = window_layout::AfterTheInitialRun(rig);
    ASSERT_NE(test, nullptr);
    auto* side = dynamic_cast<TFrame_SidePanelMassChange*>(test->Stages[0]->SidePanel.get());
    ASSERT_NE(side, nullptr);
    TPanel& area = *w.CategoryPanel_Procedure;
    for (const int height : {TForm_Equon::ProcedureAreaHeight, 224, 300}) {
        area.SetHeight(height);
        ASSERT_TRUE(side->Visible());
        const TRect link = window_layout::RectIn(side->Label_LinkToCorrection, &area);
        EXPECT_LE(link.Bottom, area.Height()) << height;
        EXPECT_GE(link.Top, window_layout::RectIn(side->Panel_Base, &area).Top) << height;
        EXPECT_GE(link.Top, area.Height() - 40) << height << ": at the bottom";
    }
}

// Two planes' views fill the measurement panel's width, half and half.
TEST(WindowLayout, ThePlanesViewsShareTheMeasurementArea) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    rig.Apply({"Version=1.9", "BalanceMethod=1", "SetupFinished=1"}, 1);
    w.Show();
    auto* run = dynamic_cast<BalanceRunT*>(w.CurrentRun());
    ASSERT_NE(run, nullptr);
    auto* panel =
        dynamic_cast<TFrame_MainPanelBalanceMeasurement*>(run->GetStage(1)->MainPanel.get());
    ASSERT_NE(panel, nullptr);
    // Free of its area, to be given each width.
    panel->SetAlign(alNone);
    for (const int width : {600, 642, 701}) {
        panel->SetBounds(0, panel->Top(), width, panel->Height());
        const int a = panel->Frame_Vibration1->Width();
        EXPECT_EQ(a, width / 2) << width;
        EXPECT_EQ(panel->Frame_Vibration2->Left(), a) << width;
        EXPECT_EQ(panel->Frame_Vibration2->Left() + panel->Frame_Vibration2->Width(),
                  panel->ClientWidth())
            << width;
    }
}

// The result page splits its width between the planes as the measuring
// page does: half and half, and never narrower than a view's 300 px.
TEST(WindowLayout, ThePlanesResultsShareTheResultArea) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    rig.Apply({"Version=1.9", "BalanceMethod=1", "SetupFinished=1"}, 1);
    ASSERT_EQ(w.GetVibChannelCount(), 2);
    auto owned = std::make_unique<TFrame_MainPanelBalanceResult>(nullptr, &w);
    TFrame_MainPanelBalanceResult* panel = owned.get();
    const struct {
        int width;
        int a;
        int b;
    } cases[] = {{642, 321, 321}, {701, 350, 351}, {600, 300, 300}, {560, 300, 300}};
    for (const auto& c : cases) {
        panel->SetBounds(0, panel->Top(), c.width, panel->Height());
        EXPECT_EQ(panel->Frame_Result1->Left(), 0) << c.width;
        EXPECT_EQ(panel->Frame_Result1->Width(), c.a) << c.width;
        EXPECT_EQ(panel->Frame_Result2->Left(), c.a) << c.width;
        EXPECT_EQ(panel->Frame_Result2->Width(), c.b) << c.width;
    }
}

// A check run's side panel tells how many measures are done below its
// header, inside the panel, and wraps the sentence there.
TEST(WindowLayout, TheCountOfMeasuresDoneStandsBelowTheHeader) {
    TForm_Equon w;
    TFrame_RunManager& manager = *w.Frame_RunManager;
    auto owned = std::make_unique<CorrectionBalanceRunT>(&w, 1);
    CorrectionBalanceRunT* run = owned.get();
    manager.Runs.push_back(std::move(owned));
    run->Node = manager.cxTreeList_Runs->Add();
    run->Node->Data = run;
    run->CreateFirstStage();
    run->UpdateMeasuresText();
    auto* side = dynamic_cast<TFrame_SidePanelCorrectionSetup*>(run->Stages[0]->SidePanel.get());
    ASSERT_NE(side, nullptr);
    ASSERT_NE(run->Label_Statistics, nullptr);
    EXPECT_FALSE(run->Label_Statistics->Caption().IsEmpty());
    // Where the procedure area puts it.
    TForm area(nullptr);
    side->SetParent(&area);
    side->SetAlign(alClient);
    for (const int height : {TForm_Equon::ProcedureAreaHeight, 300}) {
        area.SetBounds(0, 0, 320, height);
        const TRect label = window_layout::RectIn(run->Label_Statistics, side);
        const TRect header = window_layout::RectIn(side->Panel_Header, side);
        const TRect base = window_layout::RectIn(side->Panel_Base, side);
        const TRect link = window_layout::RectIn(side->Label_LinkToCorrection, side);
        EXPECT_TRUE(run->Label_Statistics->Visible());
        EXPECT_TRUE(run->Label_Statistics->WordWrap);
        EXPECT_GE(label.Top, header.Bottom) << height;
        EXPECT_GE(label.Left, base.Left) << height;
        EXPECT_LE(label.Right, base.Right) << height;
        EXPECT_LE(label.Bottom, link.Top) << height;
        EXPECT_GT(label.Width(), 0) << height;
        EXPECT_GT(label.Height(), 0) << height;
    }
    side->SetParent(nullptr);
}

// The report page: the report tree runs down the page's height beside the
// chooser and the buttons, and follows the page when the window grows.
TEST(WindowLayout, TheReportTreeTakesThePagesHeight) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    ASSERT_NE(w.ReportTree1, nullptr);
    w.Show();
    TTabSheet& page = *w.TabSheet_Report;
    w.PageControl_Main->SetActivePage(&page);
    for (const int grow : {0, 60}) {
        w.SetBounds(w.Left(), w.Top(), w.Width(), w.Height() + grow);
        ASSERT_GT(page.ClientHeight(), 400) << grow;
        const TRect tree = w.ReportTree1->BoundsRect();
        EXPECT_EQ(tree.Top, 0) << grow;
        EXPECT_EQ(tree.Bottom, page.ClientHeight()) << grow;
        for (const TControl* c : {static_cast<const TControl*>(w.ComboBox_Reports),
                                  static_cast<const TControl*>(w.Button_Print)})
            EXPECT_GE(c->Left(), tree.Right) << c->Name().ToUtf8();
    }
}

namespace window_layout {

// A window whose settings page shows every area open, tall enough to show
// the whole page at once (the user may make the window taller, never
// narrower).
void OpenTheWholeSettingsPage(Rig& rig, const char* balanceMethod) {
    TForm_Equon& w = *rig.form;
    rig.Apply({"Version=1.9", balanceMethod}, 1);
    w.Show();
    w.PageControl_Main->SetActivePage(w.TabSheet_Setup);
    TCategoryPanelGroup& group = *w.CategoryPanelGroup_Setup;
    for (int i = 0; i < group.PanelCount(); ++i)
        group.Panels(i)->Expand();
    for (TCategoryPanel* area :
         {w.CategoryPanel_Tolerance, w.CategoryPanel_Assessment, w.CategoryPanel_Target})
        area->Expand();
    w.SetClientHeight(w.ClientHeight() - group.ClientHeight() + group.ContentHeight());
}

} // namespace window_layout

// Every control of the settings page, in one- and two-plane balancing with
// every area open, lies inside its area, beside its neighbours and shows
// its text whole in the window's width.
TEST(WindowLayout, TheWholeSettingsPageIsCleanInBothPlaneModes) {
    const struct {
        const char* method;
        int planes;
    } modes[] = {{"BalanceMethod=0", 1}, {"BalanceMethod=1", 2}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.method);
        window_layout::Rig rig;
        TForm_Equon& w = *rig.form;
        window_layout::OpenTheWholeSettingsPage(rig, mode.method);
        ASSERT_EQ(w.GetVibChannelCount(), mode.planes);
        EXPECT_EQ(w.ClientWidth(), 650);
        // The whole page is in view: no area lies scrolled away.
        const TCategoryPanelGroup& group = *w.CategoryPanelGroup_Setup;
        ASSERT_LE(group.ContentHeight(), group.ClientHeight());
        ASSERT_EQ(group.VertScrollPosition(), 0);
        EXPECT_EQ(w.Frame_Rotor_2->Showing(), mode.planes == 2);
        for (const TControl* c : {static_cast<const TControl*>(w.Frame_Rotor_1),
                                  static_cast<const TControl*>(w.Frame_Target),
                                  static_cast<const TControl*>(w.RadioButton_Zero315),
                                  static_cast<const TControl*>(w.RadioButton_AngleNeg),
                                  static_cast<const TControl*>(w.SpeedButton_soft),
                                  static_cast<const TControl*>(w.CheckBox_SingleCatPanel)})
            EXPECT_TRUE(c->Showing()) << c->Name().ToUtf8();
        layout_check::ExpectCleanLayout(&w);
    }
}

// The zero-angle buttons lie on a circle, each in the direction of the
// angle it stands for: 0 at the right, 90 at the top.
TEST(WindowLayout, TheZeroAngleButtonsLieAroundACircleAtTheirAngles) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    const TControl* ring = w.Panel_ZeroAngleButtons;
    const struct {
        const TControl* button;
        double degrees;
    } buttons[] = {{w.RadioButton_Zero0, 0},     {w.RadioButton_Zero45, 45},
                   {w.RadioButton_Zero90, 90},   {w.RadioButton_Zero135, 135},
                   {w.RadioButton_Zero180, 180}, {w.RadioButton_Zero225, 225},
                   {w.RadioButton_Zero270, 270}, {w.RadioButton_Zero315, 315}};
    const double cx = ring->Width() / 2.0;
    const double cy = ring->Height() / 2.0;
    const double radius =
        std::hypot(buttons[0].button->Left() + buttons[0].button->Width() / 2.0 - cx,
                   buttons[0].button->Top() + buttons[0].button->Height() / 2.0 - cy);
    EXPECT_GT(radius, buttons[0].button->Width());
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.degrees);
        ASSERT_EQ(b.button->Parent(), ring);
        const double dx = b.button->Left() + b.button->Width() / 2.0 - cx;
        // Screen rows grow downwards, angles count upwards.
        const double dy = cy - (b.button->Top() + b.button->Height() / 2.0);
        const double angle = std::atan2(dy, dx) * 180.0 / 3.14159265358979323846;
        EXPECT_NEAR(std::remainder(angle - b.degrees, 360.0), 0.0, 2.0) << angle;
        EXPECT_NEAR(std::hypot(dx, dy), radius, 1.5);
    }
}

// A confirmed job's cover of the rotor area covers the area whole, also
// when two planes' rotor data make the area taller after the cover was
// made.
TEST(WindowLayout, TheRotorAreasCoverGrowsWithPlaneBsRotorData) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    TBlockingPanel* cover = nullptr;
    for (TBlockingPanel* c : w.BlockingPanels_Confirmed)
        if (c->Parent() == w.CategoryPanel_Rotor)
            cover = c;
    ASSERT_NE(cover, nullptr);
    const int onePlane = w.CategoryPanel_Rotor->ExpandedHeight();
    EXPECT_EQ(window_layout::CoverBottom(cover), onePlane);
    w.RadioButton_TwoPlanes->SetChecked(true);
    ASSERT_EQ(w.GetVibChannelCount(), 2);
    const TRect planeB = window_layout::RectIn(w.Frame_Rotor_2, w.CategoryPanel_Rotor);
    const TRect quality = window_layout::RectIn(
        dynamic_cast<TControl*>(w.FindComponent("GroupBox_Quality")), w.CategoryPanel_Rotor);
    EXPECT_GE(quality.Top, planeB.Bottom) << "the quality data below plane B's rotor data";
    EXPECT_GT(w.CategoryPanel_Rotor->ExpandedHeight(), onePlane);
    EXPECT_EQ(window_layout::CoverBottom(cover), w.CategoryPanel_Rotor->ExpandedHeight());
    EXPECT_GE(window_layout::CoverBottom(cover), quality.Bottom);
    w.RadioButton_OnePlane->SetChecked(true);
    EXPECT_EQ(w.CategoryPanel_Rotor->ExpandedHeight(), onePlane);
    EXPECT_EQ(window_layout::CoverBottom(cover), onePlane);
}

// The workflow's and the inputs' check boxes each say what they do, on the
// whole settings page (where the layout check sees that the texts fit).
TEST(WindowLayout, TheWorkflowCheckBoxesHaveCaptionsOfTheirOwn) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    window_layout::OpenTheWholeSettingsPage(rig, "BalanceMethod=1");
    std::set<std::string> captions;
    for (const TControl* c : {static_cast<const TControl*>(w.CheckBox_UseCorrectionForOpt),
                              static_cast<const TControl*>(w.CheckBox_SwitchPanels),
                              static_cast<const TControl*>(w.CheckBox_ClearInterrupted),
                              static_cast<const TControl*>(w.CheckBox_ForceInputs)}) {
        EXPECT_TRUE(c->Showing()) << c->Name().ToUtf8();
        EXPECT_GT(c->Caption().Trim().Length(), 10) << c->Name().ToUtf8();
        captions.insert(c->Caption().ToUtf8());
    }
    EXPECT_EQ(captions.size(), 4u);
}

namespace window_layout {

// The runs of neighbouring columns that hold a pixel of the colour, as
// first and last column.
std::vector<std::pair<int, int>> ColumnsOfColour(const TBitmap& b, TColor colour) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < b.Width(); ++x) {
        bool found = false;
        for (int y = 0; y < b.Height() && !found; ++y)
            found = b.Pixel(x, y) == colour;
        if (!found)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

int InkedPixels(const TBitmap& b) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            n += b.Pixel(x, y) != clWhite ? 1 : 0;
    return n;
}

// The inked pixels on a ray from the picture's centre at the angle (0 at
// the right, counting counter-clockwise), between the radii: the width of
// what is drawn there across a ring.
int InkAcross(const TBitmap& b, double degrees, int from, int to) {
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double cx = b.Width() / 2.0;
    const double cy = b.Height() / 2.0;
    int n = 0;
    for (int r = from; r <= to; ++r) {
        const int x = static_cast<int>(std::lround(cx + r * std::cos(a)));
        const int y = static_cast<int>(std::lround(cy - r * std::sin(a)));
        n += b.Pixel(x, y) != clWhite ? 1 : 0;
    }
    return n;
}

} // namespace window_layout

// The plane choice shows a rotor with one correction plane, or with two,
// each in the colour its plane has in the views, A left of B.
TEST(WindowLayout, ThePlanePicturesShowTheirPlanesInThePlanesColours) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    rig.Apply({"Version=1.9", "BalanceMethod=1"}, 1);
    ASSERT_EQ(w.GetVibChannelCount(), 2);
    const TColor a = w.Channels[0]->GetPlaneColor();
    const TColor b = w.Channels[1]->GetPlaneColor();
    ASSERT_NE(a, b);
    const TBitmap& one = w.Image_OnePlane->Picture.Bitmap();
    const TBitmap& two = w.Image_TwoPlanes->Picture.Bitmap();
    for (const TBitmap* picture : {&one, &two}) {
        EXPECT_EQ(picture->Width(), 105);
        EXPECT_EQ(picture->Height(), 105);
        EXPECT_GT(window_layout::InkedPixels(*picture), 105 * 105 / 10);
    }
    EXPECT_NE(one.Data(), two.Data());
    EXPECT_EQ(window_layout::ColumnsOfColour(one, a).size(), 1u);
    EXPECT_TRUE(window_layout::ColumnsOfColour(one, b).empty());
    const auto planeA = window_layout::ColumnsOfColour(two, a);
    const auto planeB = window_layout::ColumnsOfColour(two, b);
    ASSERT_EQ(planeA.size(), 1u);
    ASSERT_EQ(planeB.size(), 1u);
    EXPECT_LT(planeA[0].second, planeB[0].first);
}

// Each angle picture's arrow runs round the circle in its direction: its
// head (the widest ink across the ring) has the arrow's shaft behind it
// and open room ahead of it.
TEST(WindowLayout, TheAnglePicturesArrowsTurnTheirWays) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    const struct {
        const TImage* image;
        double turn; // +1 counter-clockwise
    } pictures[] = {{w.Image_AngleMath, 1.0}, {w.Image_AngleClockwise, -1.0}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.image->Name().ToUtf8());
        const TBitmap& b = p.image->Picture.Bitmap();
        ASSERT_EQ(b.Width(), 105);
        ASSERT_EQ(b.Height(), 105);
        EXPECT_GT(window_layout::InkedPixels(b), 200);
        double head = 0.0;
        int widest = 0;
        for (int d = 0; d < 360; ++d)
            if (const int ink = window_layout::InkAcross(b, d, 34, 50); ink > widest) {
                widest = ink;
                head = d;
            }
        EXPECT_GE(widest, 8);
        EXPECT_GT(window_layout::InkAcross(b, head - p.turn * 30.0, 34, 50), 0) << head;
        EXPECT_EQ(window_layout::InkAcross(b, head + p.turn * 30.0, 34, 50), 0) << head;
    }
    EXPECT_NE(w.Image_AngleMath->Picture.Bitmap().Data(),
              w.Image_AngleClockwise->Picture.Bitmap().Data());
}

// A confirmed job's cover of the aim area covers it whole while the
// tolerance areas inside it fold and open.
TEST(WindowLayout, TheAimAreasCoverFollowsTheFoldedToleranceAreas) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    w.Show();
    TBlockingPanel* cover = nullptr;
    for (TBlockingPanel* c : w.BlockingPanels_Confirmed)
        if (c->Parent() == w.CategoryPanel_Aim)
            cover = c;
    ASSERT_NE(cover, nullptr);
    w.SetEditFinished(true);
    EXPECT_TRUE(cover->Visible());
    TCategoryPanel* areas[] = {w.CategoryPanel_Tolerance, w.CategoryPanel_Assessment,
                               w.CategoryPanel_Target};
    for (TCategoryPanel* area : areas)
        area->Expand();
    const int open = w.CategoryPanel_Aim->ExpandedHeight();
    EXPECT_EQ(window_layout::CoverBottom(cover), open);
    int heights = open;
    for (bool fold : {true, false})
        for (TCategoryPanel* area : areas) {
            SCOPED_TRACE(area->Name().ToUtf8() + (fold ? " folded" : " opened"));
            area->SetCollapsed(fold);
            // The aim area is as high as its open and folded tolerance
            // areas and its header.
            int sum = w.CategoryPanelGroup_Setup->HeaderHeight();
            for (const TCategoryPanel* a : areas)
                sum += a->Height() + 2;
            EXPECT_EQ(w.CategoryPanel_Aim->ExpandedHeight(), sum);
            EXPECT_NE(w.CategoryPanel_Aim->ExpandedHeight(), heights);
            heights = w.CategoryPanel_Aim->ExpandedHeight();
            EXPECT_EQ(window_layout::CoverBottom(cover), w.CategoryPanel_Aim->ExpandedHeight());
            EXPECT_EQ(cover->Top(), w.CategoryPanel_Aim->HeaderHeight());
        }
    EXPECT_EQ(window_layout::CoverBottom(cover), open);
}

// A confirmed two-plane job with some setting areas folded: the folded
// areas' covers stay out of view below their headers, the correction pages'
// captions are whole on each correction method's page, and the journey's
// quantity buttons stand side by side in their row.
TEST(WindowLayout, ConfirmedSettingsWithFoldedAreasAndTheJourneyPageAreClean) {
    window_layout::Rig rig;
    TForm_Equon& w = *rig.form;
    window_layout::OpenTheWholeSettingsPage(rig, "BalanceMethod=1");
    w.SetEditFinished(true);
    TCategoryPanelGroup& group = *w.CategoryPanelGroup_Setup;
    for (TCategoryPanel* area :
         {w.CategoryPanel_Rotorlist, w.CategoryPanel_Units, w.CategoryPanel_Misc})
        area->Collapse();
    w.SetClientHeight(w.ClientHeight() - group.ClientHeight() + group.ContentHeight());
    TPageControl& measures =
        *w.Frame_CorrectionPreset_1->Frame_CorrectionSetup->PageControl_Measures;
    for (int page = 0; page < measures.PageCount(); ++page) {
        SCOPED_TRACE(measures.Pages(page)->Name().ToUtf8());
        for (TFrame_CorrectionPreset* preset :
             {w.Frame_CorrectionPreset_1, w.Frame_CorrectionPreset_2})
            preset->Frame_CorrectionSetup->PageControl_Measures->SetActivePage(
                preset->Frame_CorrectionSetup->PageControl_Measures->Pages(page));
        layout_check::ExpectCleanLayout(&w);
    }

    w.PageControl_Main->SetActivePage(w.TabSheet_Tools);
    w.PageControl_Tools->SetActivePage(w.TabSheet_Journey);
    const TControl* row = w.Panel_HistoryButtons;
    ASSERT_TRUE(row->Showing());
    int right = 0;
    for (const TControl* b : {w.SpeedButton_Q, w.SpeedButton_U, w.SpeedButton_m, w.SpeedButton_x,
                              w.SpeedButton_v, w.SpeedButton_a}) {
        SCOPED_TRACE(b->Caption().ToUtf8());
        EXPECT_EQ(b->Parent(), row);
        EXPECT_GE(b->Left(), right);
        EXPECT_LE(b->Left() + b->Width(), row->Width());
        EXPECT_LE(b->Top() + b->Height(), row->Height());
        right = b->Left() + b->Width();
    }
    layout_check::ExpectCleanLayout(&w);
}
