// The window follows the job: the work area of the selected step, the
// progress of a measurement, and the setting areas closed once confirmed or
// used by the job.
#include "TForm_Equon.h"

#include "BalancerText.h"
#include "Buttons.h"
#include "CategoryPanels.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "ImgList.h"
#include "PxPanels.h"
#include "RunManager.h"
#include "StdCtrls.h"
#include "Runs.h"
#include "Formathelper.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_MainPanelBalanceMeasurement.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_SigmaError.h"
#include "TFrame_Speed.h"
#include "TFrame_Vibration.h"
#include "TFrame_Rotor.h"
#include "BalancerValues.h"
#include "TFrame_Journey.h"
#include "TreeList.h"
#include "VrExtra.h"
#include "Workflow.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

namespace {

// The window becomes the panel's owner and frees it, so callers may keep the raw pointer and must
// not delete it. The group is the parent, which decides where the panel shows.
TCategoryPanel* NewCategoryPanel(TForm_Equon* window, TCategoryPanelGroup* group, const char* name,
                                 const UnicodeString& caption) {
    auto* panel = new TCategoryPanel(window);
    panel->SetName(name);
    panel->SetCaption(caption);
    panel->SetParent(group);
    return panel;
}

// An area the window had as a plain panel becomes a category panel of the
// group; whatever sat on it moves along.
void MakeCategoryArea(std::unique_ptr<TPanel>& area, TCategoryPanelGroup* group, const char* name,
                      const UnicodeString& caption) {
    // No owner is given here because the unique_ptr passed in owns the panel; a window as owner
    // would be a second party freeing it.
    auto panel = std::make_unique<TCategoryPanel>(nullptr);
    panel->SetName(name);
    panel->SetCaption(caption);
    if (area) {
        panel->SetVisible(area->Visible());
        // Giving a control a new parent takes it off the old area, so index 0 names the next
        // control on each pass and the loop ends when none is left. A counting index would skip
        // every other control.
        while (area->ControlCount() > 0)
            area->Controls(0)->SetParent(panel.get());
    }
    panel->SetParent(group);
    // The assignment destroys the old plain panel. Its controls must have moved by then, or they
    // would lose their parent with it.
    area = std::move(panel);
}

// Makes a cover owned by the window that starts hidden. SetEditFinished later decides which covers
// show.
TBlockingPanel* NewBlockingPanel(TForm_Equon* window, TWinControl* parent, TAlign align) {
    auto* panel = new TBlockingPanel(window);
    panel->SetParent(parent);
    panel->SetAlign(align);
    panel->SetVisible(false);
    return panel;
}

// A confirmed job's cover of a setting area: over the whole open area below
// its header, so that a folded area shows its header alone and the header
// still folds and opens the area.
void FitConfirmedCover(TBlockingPanel* cover, const TCategoryPanel* area) {
    const int header = area->HeaderHeight();
    // The height comes from the expanded height, so a cover fitted while its area is folded still
    // has the full size once the area opens. With a header of 25 and an expanded height of 200 it
    // starts at 25 and is 175 high; an area no higher than its header gets a height of 0 instead
    // of a negative one.
    cover->SetBounds(0, header, area->Width(), std::max(area->ExpandedHeight() - header, 0));
}

// The entries are used without a null check, so the lists may hold created covers only.
void ShowAll(const std::vector<TBlockingPanel*>& panels, bool visible) {
    for (TBlockingPanel* panel : panels)
        panel->SetVisible(visible);
}

// A missing run or stage counts as not done, so callers can pass the result of a lookup unchecked.
// Stage 0 is the mass change of a run and stage 1 its measurement.
bool StageIsDone(const RunT* run, int index) {
    const RunStageT* stage = run ? run->GetStage(index) : nullptr;
    return stage && stage->State == ProcedureItemStateT::Done;
}

} // namespace

// Builds two 16 by 16 images with a coloured block, 8 wide and 11 high, on white. The order of the
// colours fixes the image indices: 0 is maroon and 1 is green. The window owns the list.
TImageList* TForm_Equon::MakeLitterGlyphs(TForm_Equon* window) {
    auto* list = new TImageList(window);
    for (const TColor color : {clMaroon, clGreen}) {
        TBitmap glyph(16, 16);
        // The brush colour is set before each fill: first white for the whole image, then the
        // colour of the block on top of it.
        glyph.Canvas().Brush.Color = clWhite;
        glyph.Canvas().FillRect(TRect{0, 0, 16, 16});
        glyph.Canvas().Brush.Color = color;
        glyph.Canvas().FillRect(TRect{4, 3, 12, 14});
        list->Add(glyph);
    }
    return list;
}

// Builds the category groups and their areas once. The measurement group serves as the mark that
// this has happened, so CreateBlockingPanels and ShowMeasurementError can both call it without
// knowing who came first.
void TForm_Equon::CreateWorkAreas() {
    if (CategoryPanelGroup_Measurement != nullptr)
        return;
    CategoryPanelGroup_Measurement = new TCategoryPanelGroup(this);
    CategoryPanelGroup_Measurement->SetName("CategoryPanelGroup_Measurement");
    // The four areas made this way replace plain panels held by unique_ptr and keep their contents
    // and visibility. The procedure area is made first because HideMeasurementError relies on it
    // being at the top of the group.
    MakeCategoryArea(CategoryPanel_Procedure, CategoryPanelGroup_Measurement,
                     "CategoryPanel_Procedure", BalancerTr("Messablauf"));
    MakeCategoryArea(CategoryPanel_Setup, CategoryPanelGroup_Measurement, "CategoryPanel_Setup",
                     BalancerTr("Einstellungen"));
    MakeCategoryArea(CategoryPanel_Measurement, CategoryPanelGroup_Measurement,
                     "CategoryPanel_Measurement", BalancerTr("Messvorgang"));
    MakeCategoryArea(CategoryPanel_Result, CategoryPanelGroup_Measurement, "CategoryPanel_Result",
                     BalancerTr("Ergebnis"));
    // Unlike the four areas above, this one is a new panel owned by the window. It stays hidden
    // until ShowMeasurementError puts it in place of the others.
    CategoryPanel_Error = NewCategoryPanel(this, CategoryPanelGroup_Measurement,
                                           "CategoryPanel_Error", BalancerTr("Messproblem"));
    CategoryPanel_Error->SetVisible(false);

    CategoryPanelGroup_Setup = new TCategoryPanelGroup(this);
    CategoryPanelGroup_Setup->SetName("CategoryPanelGroup_Setup");
    TCategoryPanelGroup* s = CategoryPanelGroup_Setup;
    CategoryPanel_Rotorlist =
        NewCategoryPanel(this, s, "CategoryPanel_Rotorlist", BalancerTr("Rotorliste"));
    CategoryPanel_Rotor = NewCategoryPanel(this, s, "CategoryPanel_Rotor", BalancerTr("Rotor"));
    CategoryPanel_Aim = NewCategoryPanel(this, s, "CategoryPanel_Aim", BalancerTr("Auswuchtziel"));
    CategoryPanel_MeasurementSetup = NewCategoryPanel(this, s, "CategoryPanel_MeasurementSetup",
                                                      BalancerTr("Schwingungsmessung"));
    CategoryPanel_SpeedSettings =
        NewCategoryPanel(this, s, "CategoryPanel_SpeedSettings", BalancerTr("Drehzahlmessung"));
    CategoryPanel_Workflow =
        NewCategoryPanel(this, s, "CategoryPanel_Workflow", BalancerTr("Messablauf"));
    CategoryPanel_PolarSetup =
        NewCategoryPanel(this, s, "CategoryPanel_PolarSetup", BalancerTr("Polargrafik"));
    CategoryPanel_MassChange = NewCategoryPanel(this, s, "CategoryPanel_MassChange",
                                                BalancerTr("Voreinstellungen für Masseänderungen"));
    CategoryPanel_Units = NewCategoryPanel(this, s, "CategoryPanel_Units", BalancerTr("Einheiten"));
    CategoryPanel_Misc = NewCategoryPanel(this, s, "CategoryPanel_Misc", BalancerTr("Sonstige"));

    CategoryPanelGroup_Tolerance = new TCategoryPanelGroup(this);
    CategoryPanelGroup_Tolerance->SetName("CategoryPanelGroup_Tolerance");
    // This group sits inside the aim area of the setup group, so a change in its height has to be
    // passed on to that area, which UpdateAimPanelHeight does.
    CategoryPanelGroup_Tolerance->SetParent(CategoryPanel_Aim);
    // As high as its panels (UpdateAimPanelHeight), the aim area around it.
    CategoryPanelGroup_Tolerance->SetAlign(alTop);
    CategoryPanel_Tolerance = NewCategoryPanel(this, CategoryPanelGroup_Tolerance,
                                               "CategoryPanel_Tolerance", BalancerTr("Toleranz"));
    CategoryPanel_Assessment = NewCategoryPanel(
        this, CategoryPanelGroup_Tolerance, "CategoryPanel_Assessment", BalancerTr("Bewertung"));
    CategoryPanel_Target = NewCategoryPanel(this, CategoryPanelGroup_Tolerance,
                                            "CategoryPanel_Target", BalancerTr("Zielunwucht"));

    // The plane choice and the rotor data share this panel, so that CreateBlockingPanels can cover
    // its left and right parts separately.
    Panel_RotorInput = new TPanel(this);
    Panel_RotorInput->SetName("Panel_RotorInput");
    Panel_RotorInput->BevelOuter = bvNone;
    Panel_RotorInput->SetParent(CategoryPanel_Rotor);
    Panel_RotorInput->SetAlign(alTop);
    Panel_RotorInput->SetHeight(150);
    // A rotor frame that already has a parent is left where it is.
    if (Frame_Rotor_1 && Frame_Rotor_1->Parent() == nullptr) {
        // The plane choice sits left of plane A's rotor data.
        Frame_Rotor_1->SetParent(Panel_RotorInput);
        // CreateBlockingPanels reads this left edge back as the border between the two covers, so
        // moving the frame also moves that border.
        Frame_Rotor_1->SetLeft(160);
    }
    // A panel of its own lets the aim selection be covered without blocking the rest of the
    // tolerance area.
    Panel_AimSelection = new TPanel(this);
    Panel_AimSelection->SetName("Panel_AimSelection");
    Panel_AimSelection->BevelOuter = bvNone;
    Panel_AimSelection->SetParent(CategoryPanel_Tolerance);
    Panel_AimSelection->SetAlign(alTop);
    Panel_AimSelection->SetHeight(60);
}

// Creates the hidden covers that SetEditFinished switches. The work areas are their parents and
// must exist first. The plane choice cover marks that the covers have been made, so a second call
// adds no duplicates to the lists.
void TForm_Equon::CreateBlockingPanels() {
    CreateWorkAreas();
    if (BlockingPanel_PlaneChoice != nullptr)
        return;
    // With the frame at 160 and a panel 500 wide, the plane choice cover gets 160 and the rotor
    // cover the remaining 340. Without a rotor frame the border is 0 and the rotor cover takes the
    // whole width.
    const int rotorLeft = Frame_Rotor_1 ? Frame_Rotor_1->Left() : 0;
    BlockingPanel_PlaneChoice = NewBlockingPanel(this, Panel_RotorInput, alLeft);
    BlockingPanel_PlaneChoice->SetWidth(rotorLeft);
    // These covers lock what a first measurement depends on: the rotor list, the target and the
    // aim selection. The rotor data get a list of their own because they stay open longer.
    for (TWinControl* area : std::initializer_list<TWinControl*>{
             CategoryPanel_Rotorlist, CategoryPanel_Target, Panel_AimSelection})
        BlockingPanels_Used.push_back(NewBlockingPanel(this, area, alClient));
    TBlockingPanel* rotor = NewBlockingPanel(this, Panel_RotorInput, alRight);
    rotor->SetWidth(Panel_RotorInput->Width() - rotorLeft);
    BlockingPanels_Rotor.push_back(rotor);
    if (GroupBox_FixPosStart)
        BlockingPanels_Rotor.push_back(NewBlockingPanel(this, GroupBox_FixPosStart, alClient));
    // Each covers its area as it is when open.
    for (int i = 0; i < CategoryPanelGroup_Setup->PanelCount(); ++i) {
        TCategoryPanel* area = CategoryPanelGroup_Setup->Panels(i);
        // The cover is not aligned, since an aligned one would be resized together with a folding
        // area and would lie over the header.
        TBlockingPanel* cover = NewBlockingPanel(this, area, alNone);
        FitConfirmedCover(cover, area);
        // The anchors let the width follow the area but leave the height alone. Whoever changes an
        // area's open height must therefore fit its cover again, as UpdateAimPanelHeight and
        // UpdateRotorPanelHeight do.
        cover->SetAnchors(TAnchors{akLeft, akTop, akRight});
        BlockingPanels_Confirmed.push_back(cover);
    }
}

// Brings the button and the covers in line with the stored flag, for example after
// SetConfiguration has read SetupFinished.
void TForm_Equon::ApplyEditFinished() {
    SetEditFinished(SetupFinished);
}

// Stores whether the settings are confirmed and derives the button and the covers from it.
// Confirmed settings are covered as a whole; otherwise the progress of the job decides which parts
// stay locked. The covers are set in both directions, so the method can be called again at any
// state of the job.
void TForm_Equon::SetEditFinished(bool finished) {
    SetupFinished = finished;
    // A balancing page on show follows at once.
    if (PageControl_Main && PageControl_Main->ActivePage() == &TabSheet_Measurement)
        TabSheet_MeasurementShow(nullptr);
    if (cxButton_EditFinished) {
        // Only a bitmap button has a glyph to change. With another button class or without the
        // image list, just the caption follows.
        if (auto* glyphed = dynamic_cast<TBitBtn*>(cxButton_EditFinished);
            glyphed && ImageList_ButtonIcons)
            ImageList_ButtonIcons->GetBitmap(finished ? 0 : 1, glyphed->Glyph);
        // The caption names what the next click does, not the present state: confirmed settings
        // offer editing, open ones offer confirming.
        cxButton_EditFinished->SetCaption(finished ? BalancerTr("Eingaben bearbeiten")
                                                   : BalancerTr("Eingaben bestätigen"));
    }
    if (finished) {
        ShowFirstCorrectionSummary();
        // These covers span whole setting areas, so the narrower ones are taken away below and
        // would add nothing.
        ShowAll(BlockingPanels_Confirmed, true);
        if (BlockingPanel_PlaneChoice)
            BlockingPanel_PlaneChoice->SetVisible(false);
        ShowAll(BlockingPanels_Used, false);
        ShowAll(BlockingPanels_Rotor, false);
        return;
    }
    // The plane choice is locked as soon as the run manager no longer allows a change, and also
    // when there is no run manager to ask.
    if (BlockingPanel_PlaneChoice)
        BlockingPanel_PlaneChoice->SetVisible(
            !(Frame_RunManager && Frame_RunManager->CanChangePlaneChoice()));
    const RunT* first = Frame_RunManager ? Frame_RunManager->GetRun(0) : nullptr;
    const RunT* second = Frame_RunManager ? Frame_RunManager->GetRun(1) : nullptr;
    // The first run counts by its finished measurement, the second by its finished mass change.
    // Run 0 measured with run 1 still untouched covers the rotor list, target and aim selection
    // but leaves the rotor data open; once the mass of run 1 is applied, the rotor data are
    // covered too.
    const bool measured = StageIsDone(first, 1);
    const bool massApplied = StageIsDone(second, 0);
    ShowAll(BlockingPanels_Confirmed, false);
    ShowAll(BlockingPanels_Used, measured || massApplied);
    ShowAll(BlockingPanels_Rotor, massApplied);
}

// Refreshes the correction summary of both planes and leaves the first plane's on show.
void TForm_Equon::ShowFirstCorrectionSummary() {
    for (const auto& channel : Channels)
        if (channel && channel->Frame_CorrectionSum) {
            // Every summary is hidden before one is shown, so that a summary left open for another
            // plane does not stay beside it.
            channel->Frame_CorrectionSum->SetVisible(false);
            channel->Frame_CorrectionSum->RunChanged();
        }
    if (Channels[0] && Channels[0]->Frame_CorrectionSum)
        Channels[0]->Frame_CorrectionSum->SetVisible(true);
}

// Shows the area that belongs to the focused step: position 1 is the setup, 2 the measurement and
// 3 the result. A step without a main panel, or no focused step, shows none of the three.
void TForm_Equon::UpdateCategoryPanels() {
    const ProcedureItemT* item = Frame_RunManager ? Frame_RunManager->FocusedItem : nullptr;
    const bool hasPanel = item && item->MainPanel;
    const int position = item ? item->Position : 0;
    // While the error area is on show the three areas stay hidden, as ShowMeasurementError left
    // them. A change of the focused step must not bring them back beside the error.
    if (!(CategoryPanel_Error && CategoryPanel_Error->Visible())) {
        if (CategoryPanel_Setup)
            CategoryPanel_Setup->SetVisible(hasPanel && position == 1);
        if (CategoryPanel_Measurement)
            CategoryPanel_Measurement->SetVisible(hasPanel && position == 2);
        if (CategoryPanel_Result)
            CategoryPanel_Result->SetVisible(hasPanel && position == 3);
    }
    // The setup area is fitted first, because FitProcedureArea gives the procedure list the room
    // that the other visible areas leave.
    FitSetupArea();
    FitProcedureArea();
    // The button is touched only while the measurement area is on show. A step that is done, or no
    // step at all, disables it.
    if (VrPowerButton && CategoryPanel_Measurement && CategoryPanel_Measurement->Visible())
        VrPowerButton->SetEnabled(item && item->State != ProcedureItemStateT::Done);
    if (BitBtn_MoreActions)
        BitBtn_MoreActions->SetVisible(
            (Frame_RunManager && Frame_RunManager->CanChangePlaneChoice()) ||
            AnyPlaneUsesFixedPositions());
}

// Composes the caption of the measurement area from the state of the measurement. While switched
// off the state of the current run counts, while switched on the pause and then the measurement
// state.
void TForm_Equon::UpdateMeasurementProgress() {
    if (!CategoryPanel_Measurement)
        return;
    const BalanceRunT* selected =
        Frame_RunManager ? Frame_RunManager->GetSelectedBalanceRun() : nullptr;
    // Without a selected balance run both numbers are 0.
    const UnicodeString n(selected ? selected->GetCurrentMeasurementCount() : 0);
    const UnicodeString m(selected ? selected->MaxRounds : 0);
    // The caption starts empty and is set in any case at the end, so a state that no branch names
    // clears the previous text.
    UnicodeString caption;
    if (!SwitchedOn) {
        const RunT* run = CurrentRun();
        const ProcedureItemStateT state = run ? run->State : ProcedureItemStateT::Running;
        if (state == ProcedureItemStateT::Pending)
            caption = BalancerTr("Messvorgang");
        else if (state == ProcedureItemStateT::Done)
            caption = BalancerTr("Messvorgang beendet.");
        else if (state == ProcedureItemStateT::Interrupted)
            caption = BalancerTr("Messvorgang unterbrochen.");
    } else if (Frame_Speed && Frame_Speed->IsPaused()) {
        // The pause is tested before the measurement state, so a paused measurement shows how far
        // it got and how to continue, whatever state it was paused in.
        caption = BalancerTr("Messvorgang pausiert. ") + n + " / " + m + " " +
                  BalancerTr("eingelesen") + ". " + BalancerTr("Fortsetzen mit Taste") + " " +
                  UnicodeString(u"\u25CF");
    } else if (MeasurementState == 1) {
        caption = BalancerTr("Messvorgang: Suche Drehzahlsignal ...");
    } else if (MeasurementState == 2) {
        caption = BalancerTr("Messvorgang: Warte auf konstante Drehzahl ...");
    } else if (MeasurementState == 3) {
        caption = BalancerTr("Messvorgang: Messung steht bevor ...");
    } else if (MeasurementState == 4) {
        // With 12 of 50 revolutions read, the untranslated text is "Messvorgang: Messung läuft, 12
        // von 50 Umdrehungen eingelesen".
        caption = BalancerTr("Messvorgang: Messung läuft") + ", " + n + " " + BalancerTr("von") +
                  " " + m + " " + BalancerTr("Umdrehungen") + " " + BalancerTr("eingelesen");
    }
    CategoryPanel_Measurement->SetCaption(caption);
}

// Replaces the whole measurement page by the error area. HideMeasurementError is the counterpart
// and has to run before the step's areas can show again.
void TForm_Equon::ShowMeasurementError() {
    CreateWorkAreas();
    // CreateWorkAreas has just made sure that these areas exist, which is why they are used
    // without a check.
    for (TPanel* area : {CategoryPanel_Measurement.get(), CategoryPanel_Procedure.get(),
                         CategoryPanel_Result.get(), CategoryPanel_Setup.get()})
        area->SetVisible(false);
    CategoryPanel_Error->SetVisible(true);
    if (Frame_SigmaError) {
        // As high as laid out, or as the group shows when that is less, so
        // that the choice at the bottom is in view too; never so low that
        // the choices cover one another.
        const int header = CategoryPanelGroup_Measurement->HeaderHeight();
        const int shown = CategoryPanelGroup_Measurement->ClientHeight() - 2;
        // With a header of 25, a laid out height of 300 and a least height of 200, a group showing
        // 258 gives 258. A group showing 198 gives 225, the least height plus the header, and one
        // showing 400 gives the full 325.
        CategoryPanel_Error->SetHeight(
            std::max(Frame_SigmaError->LeastHeight() + header,
                     std::min(shown, TFrame_SigmaError::LaidOutHeight + header)));
        Frame_SigmaError->SetParent(CategoryPanel_Error);
        Frame_SigmaError->SetAlign(alClient);
        Frame_SigmaError->SetVisible(true);
    }
    // Scrolling comes last, when the area is visible and has its final height.
    CategoryPanelGroup_Measurement->ScrollInView(CategoryPanel_Error);
}

// Takes the error away and returns to the areas of the focused step.
void TForm_Equon::HideMeasurementError() {
    // The error area must be hidden before UpdateCategoryPanels runs, which leaves the step's
    // areas alone as long as it is visible.
    if (CategoryPanel_Error)
        CategoryPanel_Error->SetVisible(false);
    if (Frame_SigmaError)
        Frame_SigmaError->SetVisible(false);
    // UpdateCategoryPanels does not set the visibility of the procedure area, so it is restored
    // here.
    if (CategoryPanel_Procedure)
        CategoryPanel_Procedure->SetVisible(true);
    UpdateCategoryPanels();
    // The procedure list is the group's first panel: back at the top.
    if (CategoryPanelGroup_Measurement)
        CategoryPanelGroup_Measurement->ScrollInView(CategoryPanel_Procedure.get());
}

// Tells whether the selected balancing aim has a value to show. Aims 0 to 2 need the job to be
// past run phase 1, while aims 3 to 5 need just the finished measurement of the selected run. An
// aim outside 0 to 5 has no result.
bool TForm_Equon::IsAimResultAvailable() const {
    const int aim = MainParams.BalanceAim;
    if (aim >= 0 && aim <= 2)
        return Frame_RunManager && Frame_RunManager->GetCurrentRunPhase() > 1;
    if (aim >= 3 && aim <= 5) {
        const BalanceRunT* run =
            Frame_RunManager ? Frame_RunManager->GetSelectedBalanceRun() : nullptr;
        return StageIsDone(run, 1);
    }
    return false;
}

// The control is remembered even when there is no group to scroll.
void TForm_Equon::ScrollInView(TControl* panel) {
    ScrolledIntoView = panel;
    if (CategoryPanelGroup_Measurement)
        CategoryPanelGroup_Measurement->ScrollInView(panel);
}

namespace {

// Rows of the unit table, as the conversions and unit names of Frame_Unit expect them.
constexpr int massRow = 0;
constexpr int lengthRow = 3;
constexpr int angleRow = 4;

// Brings an angle in radians into the range from 0 up to but not including a full turn. Minus a
// quarter turn becomes three quarters.
double WrapAngle(double angle) {
    const double turn = 2.0 * std::numbers::pi;
    // fmod keeps the sign of the angle, so a negative remainder is lifted by one turn.
    double a = std::fmod(angle, turn);
    if (a < 0.0)
        a += turn;
    // A tiny negative remainder such as -1e-20 rounds to exactly one turn when the turn is added.
    // It is returned as 0 to keep the upper end excluded.
    return a >= turn ? 0.0 : a;
}

} // namespace

// Builds the mass cell of run k for plane e. From the second run on, the first line tells what
// happens to the previous run's mass change and the next one gives this run's own change; the
// first run has just its own. A run that is not a balance run, or a plane other than 0 and 1,
// gives an empty text.
UnicodeString TForm_Equon::JourneyMassText(int k, int e) const {
    const BalanceRunT* run =
        Frame_RunManager ? dynamic_cast<const BalanceRunT*>(Frame_RunManager->GetRun(k)) : nullptr;
    if (run == nullptr || e < 0 || e > 1)
        return UnicodeString();
    const auto magnitude = [this](double value) {
        return DoubleToAmp(Frame_Unit.ToDisplayUnit(massRow, value));
    };
    // The angle is wrapped before the conversion because WrapAngle works in radians, not in the
    // display unit.
    const auto angle = [this](double value) {
        return DoubleToDeg(Frame_Unit.ToDisplayUnit(angleRow, WrapAngle(value))) +
               Frame_Unit.GetUnitName(angleRow);
    };
    // The radius is added on a line of its own when IsRadiusShown asks for it. The initial run,
    // index 0 of group 1, gets none.
    const auto radiusLine = [this, e](const BalanceRunT& r) {
        if (!IsRadiusShown(e) || (r.Group == 1 && r.Index == 0))
            return UnicodeString();
        const double radius = const_cast<BalanceRunT&>(r).GetCorrectionRadius(e);
        return "\r\n(r = " + DoubleToAmp(Frame_Unit.ToDisplayUnit(lengthRow, radius)) + " " +
               Frame_Unit.GetUnitName(lengthRow) + ")";
    };
    const EquonChannel* channel = ChannelOfPlane(e);
    // A missing rotor frame leaves the radius at 0, which is tested before the division below.
    const double rotorRadius =
        channel && channel->Frame_Rotor ? channel->Frame_Rotor->RotorRadius.Value : 0.0;

    UnicodeString text;
    if (k >= 1) {
        const auto* previous = dynamic_cast<const BalanceRunT*>(Frame_RunManager->GetRun(k - 1));
        // A change that is taken back appears here with the opposite sign: an added mass comes off
        // with a minus. A change that stays gives "--".
        if (previous && previous->MassChangeRev[e]) {
            const std::complex<double> mass =
                rotorRadius != 0.0 ? previous->UAdd[e] / rotorRadius : std::complex<double>();
            if (std::abs(mass) > 0.0)
                text += UnicodeString(previous->MassChangeAdd[e] ? "-" : "+") +
                        magnitude(std::abs(mass)) + " / " + angle(std::arg(mass)) +
                        radiusLine(*previous);
        } else {
            text += "--";
        }
        // The line break is added in each case, so that this run's own change keeps its place in
        // the cell.
        text += "\r\n";
    }
    const RunStageT* change = run->GetStage(0);
    // A mass change that has not been started has nothing to show yet.
    if (change == nullptr || change->State == ProcedureItemStateT::Pending)
        return text + "--";
    const double radius = const_cast<BalanceRunT*>(run)->GetCorrectionRadius(e);
    const std::complex<double> mass =
        radius != 0.0 ? run->UAdd[e] / radius : std::complex<double>();
    // The first test catches a zero mass, including the one set for a radius of 0; the second
    // catches infinite and undefined values. None of them has a usable angle.
    if (!(std::abs(mass) != 0.0) || !std::isfinite(std::abs(mass)))
        return text + "--";
    // An unbalance of 200 at 30 degrees on a radius of 50 is a mass of 4. Added it reads "+4 /
    // 30°"; taken off it reads "-4 / 210°", because 30 - 180 = -150 is wrapped to 210.
    if (run->MassChangeAdd[e])
        text += "+" + magnitude(std::abs(mass)) + " / " + angle(std::arg(mass));
    else
        // A mass taken off sits opposite the unbalance it added.
        text += "-" + magnitude(std::abs(mass)) + " / " + angle(std::arg(mass) - std::numbers::pi);
    return text + radiusLine(*run);
}

// Writes the mass and vibration cells of the balance runs into the run list's second nodes and
// then has the planes' journey charts rebuilt. It has to run again after a change of the
// measurand, the units or the runs.
void TForm_Equon::UpdatePolarText() {
    if (!Frame_RunManager)
        return;
    const int phase = Frame_RunManager->GetCurrentRunPhase();
    const int measurand = MainParams.HistoryMeasurand;
    const int row = AimUnitRow(measurand);
    const int magnitudeKind = MainParams.VibMagParameter;
    // A negative magnitude stands for no value and gives "--"; a real zero is still shown as a
    // number.
    const auto pair = [this, row](double magnitude, double angle) {
        if (magnitude < 0.0)
            return UnicodeString("--");
        return DoubleToAmp(Frame_Unit.ToDisplayUnit(row, magnitude)) + " / " +
               DoubleToDeg(Frame_Unit.ToDisplayUnit(angleRow, WrapAngle(angle))) +
               Frame_Unit.GetUnitName(angleRow);
    };
    for (int k = 0; k < static_cast<int>(Frame_RunManager->Runs.size()); ++k) {
        auto* run = dynamic_cast<BalanceRunT*>(Frame_RunManager->GetRun(k));
        // Entries that are not balance runs, or that have no second node yet, have no cells to
        // fill.
        if (run == nullptr || run->SecondNode == nullptr)
            continue;
        const bool measured = StageIsDone(run, 1);
        for (int c = 0; c < GetVibChannelCount(); ++c) {
            // The loop counts measuring channels, but columns and run values go by plane. With a
            // single channel on the second plane, c is 0 while e is 1.
            const int e = GetVibChannel(c)->GetPlane();
            if (TcxTreeListColumn* column = JourneyMassColumn(e))
                run->SecondNode->SetValues(column->ItemIndex(), TcxValue(JourneyMassText(k, e)));
            // The magnitude stays at -1 unless one of the branches below supplies a value.
            double magnitude = -1.0;
            double angle = 0.0;
            bool calculated = false;
            // Vibration values come straight from the run's measurement and need just that. The
            // other aim values are calculated and also need the job to be past phase 1.
            if (measured && IsVibrationRow(row)) {
                run->GetVectorPolar(e, magnitudeKind, row, magnitude, angle);
            } else if (measured && phase > 1 && measurand >= 0 && measurand <= 5) {
                run->GetAimPolar(e, measurand, magnitude, angle);
                calculated = true;
            }
            UnicodeString text = pair(magnitude, angle);
            // The mark for uncertainty belongs to calculated values that exist; a measured
            // vibration or the "--" is not marked.
            if (calculated && magnitude >= 0.0 && run->IsCalculationUncertain())
                text = MarkedUncertain(text);
            if (TcxTreeListColumn* column = JourneyVibColumn(e))
                run->SecondNode->SetValues(column->ItemIndex(), TcxValue(text));
        }
    }
    // The charts are rebuilt once after the loop, when the cells of all runs are written.
    for (int c = 0; c < GetVibChannelCount(); ++c)
        if (TFrame_Journey* journey = GetVibChannel(c)->Frame_Journey)
            journey->Rebuild();
}

// Tells whether the correction radius is worth showing for a plane, that is, whether it lies
// noticeably inside the rotor radius. It needs a job past phase 2, an active channel with a rotor
// frame and the plane's test run, which has index plane + 1 in group 1.
bool TForm_Equon::IsRadiusShown(int plane) const {
    if (!Frame_RunManager || Frame_RunManager->GetCurrentRunPhase() <= 2 || plane < 0 || plane > 1)
        return false;
    auto* test =
        dynamic_cast<TestBalanceRunT*>(Frame_RunManager->FindRunByGroupIndex(1, plane + 1));
    const EquonChannel* channel = ChannelOfPlane(plane);
    if (test == nullptr || channel == nullptr || !channel->IsActive() || !channel->Frame_Rotor)
        return false;
    const double R = channel->Frame_Rotor->RotorRadius.Value;
    // Written as a negated comparison so that an undefined radius is turned away together with
    // zero and negative ones. This also protects the division below.
    if (!(R > 0.0))
        return false;
    const double a = test->GetCorrectionRadius(plane);
    // The limit is a tenth of a percent of the rotor radius. For R = 100, a radius of 95 gives
    // 0.05 and is shown, while 99.95 gives 0.0005 and is not. A correction radius beyond R is cut
    // to R and gives 0.
    return (R - std::min(a, R)) / R > 0.001;
}

// Rebuilds the first test run when its setup panel was made for another plane than the one now
// measured first.
void TForm_Equon::RebuildTestRunForPlane() {
    if (!Frame_RunManager)
        return;
    auto* run = dynamic_cast<TestBalanceRunT*>(Frame_RunManager->FindCurrentRun());
    if (run == nullptr || run->Group != 1 || run->Index != 1)
        return;
    const RunStageT* change = run->GetStage(0);
    const TFrame_MainPanelTestSetup* panel = run->TestSetupPanel();
    const EquonChannel* first = GetVibChannel(0);
    // Once the test mass is applied the run is kept as it is, since the mass already sits on the
    // plane the panel names.
    if (change == nullptr || change->State == ProcedureItemStateT::Done || panel == nullptr ||
        first == nullptr)
        return;
    // Recreating is the last step; the run, stage and panel pointers taken above are not used
    // after it.
    if (panel->Plane != first->GetPlane())
        Frame_RunManager->RecreateRun(run);
}

// Makes a group as high as its visible panels, with 2 added for each. Heights of 100, 30 and 80
// give 216; a hidden panel takes no room.
void TForm_Equon::FitCategoryGroupHeight(TCategoryPanelGroup* group) {
    if (group == nullptr)
        return;
    int height = 0;
    for (int i = 0; i < group->PanelCount(); ++i)
        if (const TCategoryPanel* panel = group->Panels(i); panel->Visible())
            height += panel->Height() + 2;
    group->SetHeight(height);
}

// Passes a change in the tolerance group on to the aim area around it. The group is fitted first,
// because the area's height is taken from it: 216 with a header of 25 gives 241.
void TForm_Equon::UpdateAimPanelHeight(bool scroll) {
    if (!CategoryPanelGroup_Tolerance || !CategoryPanel_Aim)
        return;
    FitCategoryGroupHeight(CategoryPanelGroup_Tolerance);
    CategoryPanel_Aim->SetHeight(CategoryPanelGroup_Tolerance->Height() +
                                 CategoryPanelGroup_Setup->HeaderHeight());
    // The cover of a confirmed job keeps covering the whole open area.
    for (TBlockingPanel* cover : BlockingPanels_Confirmed)
        if (cover->Parent() == CategoryPanel_Aim)
            FitConfirmedCover(cover, CategoryPanel_Aim);
    if (scroll)
        CategoryPanelGroup_Setup->ScrollInView(CategoryPanel_Aim);
    // The contents are realigned last, against the final height of the area.
    CategoryPanel_Aim->Realign();
}

// The zero-angle and aim buttons are found by name: they belong to the main
// parameters' part of the window.
void TForm_Equon::SetZeroAngle() {
    // Pairs each button with its angle in degrees.
    static const struct {
        const char* name;
        int angle;
    } buttons[] = {{"RadioButton_Zero0", 0},     {"RadioButton_Zero45", 45},
                   {"RadioButton_Zero90", 90},   {"RadioButton_Zero135", 135},
                   {"RadioButton_Zero180", 180}, {"RadioButton_Zero225", 225},
                   {"RadioButton_Zero270", 270}, {"RadioButton_Zero315", 315}};
    // The first checked button decides. When none is found checked, the angle stays as it was.
    for (const auto& b : buttons)
        if (const auto* button = dynamic_cast<TRadioButton*>(FindComponent(b.name));
            button && button->Checked()) {
            MainParams.AngleRotation = b.angle;
            break;
        }
    // The channels are updated even if the angle did not change, so the call also serves to bring
    // them up to date.
    for (const auto& channel : Channels)
        if (channel)
            channel->UpdateZeroAngle();
}

// The quality aim needs both the rotor mass and the operating speed. Without one of them its
// controls are disabled.
void TForm_Equon::UpdateAimChoices() {
    const bool known = MainParams.RotorMassKnown && MainParams.OperationSpeedKnown;
    // A selected quality aim is first switched to unbalance; otherwise the job would keep an aim
    // whose button can no longer be used.
    if (!known && MainParams.BalanceAim == 0)
        if (auto* unbalance =
                dynamic_cast<TRadioButton*>(FindComponent("RadioButton_AimUnbalance")))
            unbalance->SetChecked(true);
    for (const char* name : {"RadioButton_AimQuality", "SpeedButton_Q"})
        if (auto* control = dynamic_cast<TControl*>(FindComponent(name)))
            control->SetEnabled(known);
}

namespace {
int BottomOf(const TControl* control) {
    return control->Top() + control->Height();
}
} // namespace

// Removes the runs after the current one before new data take their place.
void TForm_Equon::ConfirmOverwriteHiddenRuns() {
    if (!Frame_RunManager)
        return;
    const RunT* current = Frame_RunManager->FindCurrentRun();
    // The box opens below the run list, where the user looks.
    const int x = Left() + (Panel_RunManager ? Panel_RunManager->Left() : 0);
    const int y = Top() + (Panel_RunManager ? BottomOf(Panel_RunManager) : 0);
    // The question appears only if a later run holds measured data. The answer decides about
    // saving alone: the later runs are deleted after either choice, so saving has to come before
    // the deletion below.
    if (Frame_RunManager->HasMeasuredRunAfter(current) &&
        MessageDlgPos(BalancerTr("Es befinden sich noch Messdaten in derzeit verborgenen "
                                 "Messläufen. Diese Messläufe und damit auch die Messdaten werden "
                                 "nun überschrieben werden. Möchten Sie die Messläufe vorher "
                                 "sichern?"),
                      mtConfirmation, mbYesNo, 0, x, y) == mrYes)
        if (BitBtn_SaveHistory)
            BitBtn_SaveHistory->Click();
    Frame_RunManager->DeleteRunsAfter(current);
}

// Sets the rotor area's height from the lowest control in it. It has to run again when the plane
// count or the arrangement of the rotor data changes.
void TForm_Equon::UpdateRotorPanelHeight() {
    if (!CategoryPanel_Rotor)
        return;
    const TControl* two = Image_TwoPlanes;
    const TControl* one = Image_OnePlane;
    // The search starts at the picture: the two-plane one if it is visible, otherwise the
    // one-plane one, or 0 if there is neither.
    int y = two && two->Visible() ? BottomOf(two) : one ? BottomOf(one) : 0;
    if (Frame_Rotor_1 && BottomOf(Frame_Rotor_1) > y)
        y = BottomOf(Frame_Rotor_1);
    // In two-plane balancing plane B's rotor data may lie below plane A's
    // (a narrow window).
    if (BalanceMethod == 1 && Frame_Rotor_2 && BottomOf(Frame_Rotor_2) > y)
        y = BottomOf(Frame_Rotor_2);
    // The quality box is moved below the lowest control found so far and then becomes the lowest
    // itself, so it must come after the comparisons above.
    if (auto* quality = dynamic_cast<TControl*>(FindComponent("GroupBox_Quality"))) {
        quality->SetTop(y + 8);
        y = BottomOf(quality);
    }
    // With the lowest control ending at 200 and a quality box 60 high, the box reaches from 208 to
    // 268; a header of 25 and the margin of 12 make the area 305 high.
    CategoryPanel_Rotor->SetHeight(y + CategoryPanelGroup_Setup->HeaderHeight() + 12);
    // The cover of a confirmed job keeps covering the whole area.
    for (TBlockingPanel* cover : BlockingPanels_Confirmed)
        if (cover->Parent() == CategoryPanel_Rotor)
            FitConfirmedCover(cover, CategoryPanel_Rotor);
}

// Writes the unit names into the labels and column headings after the units changed. It converts
// no values; the cells of the run list are written by UpdatePolarText.
void TForm_Equon::UpdateUnitCaptions() {
    // The rows are those of the unit table, and a label that does not exist is skipped.
    const struct {
        TControl* label;
        int row;
    } labels[] = {{Label_MinSpeedUnit, 5},
                  {Label_OpSpeedUnit, 5},
                  {Label_mRot_Unit, 1},
                  {Label_mVib_Unit, 1}};
    for (const auto& l : labels)
        if (l.label != nullptr)
            l.label->SetCaption(Frame_Unit.GetUnitName(l.row));
    // The attached mass is shown in the unit of row 0.
    const UnicodeString mass = BalancerTr("Δm in ") + Frame_Unit.GetUnitName(0);
    for (int plane = 0; plane < 2; ++plane)
        if (TcxTreeListColumn* column = JourneyMassColumn(plane))
            column->Caption = mass;
    for (const auto& channel : Channels)
        if (channel)
            channel->UpdateVibrationCaption();
    if (cxTreeList_Journey)
        cxTreeList_Journey->Invalidate();
}

// The label gets its name but no text here; UpdateUnitCaptions fills in the unit.
TLabel* TForm_Equon::MakeMinSpeedUnitLabel() {
    auto* label = new TLabel(this);
    label->SetName("Label_MinSpeedUnit");
    return label;
}

// Divides the chart panel between two planes or gives it to one. Nothing changes unless the
// splitter, the panel and the first chart are all found.
void TForm_Equon::UpdateJourneyLayout() {
    auto* splitter = dynamic_cast<TControl*>(FindComponent("Splitter_Vert"));
    auto* panel = dynamic_cast<TControl*>(FindComponent("Panel_JourneyPolar"));
    auto* chart = dynamic_cast<TControl*>(FindComponent("Frame_Journey_1"));
    if (!splitter || !panel || !chart)
        return;
    if (GetVibChannelCount() == 2) {
        // An odd width rounds down: 801 gives the first chart 400 and leaves the rest to the right
        // of the splitter.
        const int half = panel->Width() / 2;
        chart->SetAlign(alLeft);
        chart->SetWidth(half);
        splitter->SetVisible(true);
        // The splitter is placed at the right edge of the first chart, so that it lies between the
        // two.
        splitter->SetLeft(half);
    } else {
        // The splitter is hidden before the chart takes the whole panel.
        splitter->SetVisible(false);
        chart->SetAlign(alClient);
    }
}

// Fits the measurement area to the vibration view of the selected run's measurement stage. Without
// such a stage or panel the height stays as it is.
void TForm_Equon::FitMeasurementArea() {
    const BalanceRunT* run = Frame_RunManager ? Frame_RunManager->GetSelectedBalanceRun() : nullptr;
    const RunStageT* stage = run ? run->GetStage(1) : nullptr;
    auto* panel =
        stage ? dynamic_cast<TFrame_MainPanelBalanceMeasurement*>(stage->MainPanel.get()) : nullptr;
    if (panel == nullptr || CategoryPanel_Measurement == nullptr ||
        CategoryPanelGroup_Measurement == nullptr)
        return;
    const TControl* view = panel->Frame_Vibration1;
    // The panel's top counts from below the area's header, which is added
    // once below.
    const int header = CategoryPanelGroup_Measurement->HeaderHeight();
    // With a header of 25 and the panel at 55, the top counts as 30. A view 300 high then gives
    // 330, and the area becomes 330 + 25 + 4 = 359 high.
    const int top = panel->Parent() == CategoryPanel_Measurement.get()
                        ? std::max(0, panel->Top() - header)
                        : panel->Top();
    const int h = top + (view ? view->Height() : 0);
    if (h > 0)
        CategoryPanel_Measurement->SetHeight(h + CategoryPanelGroup_Measurement->HeaderHeight() +
                                             4);
    CategoryPanelGroup_Measurement->LayoutPanels();
}

// Applies only while the focused step is a setup step with a panel. The height comes from the
// panel's LaidOutHeight, not its current height, so repeated calls give the same result.
void TForm_Equon::FitSetupArea() {
    const ProcedureItemT* item = Frame_RunManager ? Frame_RunManager->FocusedItem : nullptr;
    if (!item || !item->MainPanel || item->Position != 1 || !CategoryPanel_Setup ||
        !CategoryPanelGroup_Measurement)
        return;
    CategoryPanel_Setup->SetHeight(item->MainPanel->LaidOutHeight +
                                   CategoryPanelGroup_Measurement->HeaderHeight());
}

// Gives the procedure list the height its rows need, as far as the other visible areas leave room.
// A folded area is left alone, since setting its height would disturb the fold.
void TForm_Equon::FitProcedureArea() {
    TCategoryPanelGroup* group = CategoryPanelGroup_Measurement;
    auto* area = dynamic_cast<TCategoryPanel*>(CategoryPanel_Procedure.get());
    const TcxTreeList* tree = Frame_RunManager ? Frame_RunManager->cxTreeList_Runs.get() : nullptr;
    const auto* buttons = dynamic_cast<const TControl*>(FindComponent("Panel_JobButtons"));
    if (!group || !area || !tree || !buttons || area->Collapsed())
        return;
    // The room taken by the other areas is summed from their present heights, so these have to be
    // fitted before this method runs.
    int others = 0;
    for (int i = 0; i < group->PanelCount(); ++i)
        if (const TCategoryPanel* panel = group->Panels(i); panel != area && panel->Visible())
            others += panel->Height();
    // The tree's band and column headers, its rows and its bottom margin.
    const int rows = static_cast<int>(tree->ShownNodes().size());
    // With a header of 25, tree headers of 20, ten rows of 18 and buttons 40 high, the need is 25
    // + 40 + 180 + 8 + 40 = 293.
    const int need = group->HeaderHeight() + 2 * tree->HeaderHeight + rows * tree->RowHeight + 8 +
                     buttons->Height();
    const int room = group->ClientHeight() - others;
    // The room limits the need, but ProcedureAreaHeight is the lower bound of both. For a need of
    // 293 and a lower bound of 200, a room of 250 gives 250 and a room of 100 gives 200, even
    // though the areas then exceed the group.
    area->SetHeight(std::max(ProcedureAreaHeight, std::min(need, room)));
}
