/*
 * Adds up the unbalance that appears on the rotor when corrections of one plane are taken back,
 * and offers it to the base frame as the unbalance to correct. ShowCorrection binds the frame to a
 * plane and creates the parameter set. Switching the choice, editing a mass or deleting one then
 * runs CalculateReversion, which stores the sum in ReversionUnbalance, and after it
 * ShowReversionUnbalance, which shows that sum. Confirming the reversion or the set-up leads to
 * BuildMeasures. Table rows point at records owned by ParamsCorrectionSumT, so a record must be
 * removed before or together with its row.
 */
#include "TFrame_CorrectionSum.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Classes.h"
#include "EquonChannel.h"
#include "Formathelper.h"
#include "ParamsCorrectionSetup.h"
#include "RunManager.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "TFrame_Unit.h"
#include "Translate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double TwoPi = 2.0 * std::numbers::pi;
constexpr double RadToDeg = 180.0 / std::numbers::pi;
constexpr int UnbalanceUnitRow = 2;
// Below this nothing is left to correct.
constexpr double NothingToCorrect = 1e-18;
constexpr int MaxOldMassRows = 100;

// A null column gives false, so callers need no check of their own.
bool IsSpinColumn(const TcxTreeListColumn* column) {
    return column && (column->Kind == ckSpinFloat || column->Kind == ckSpinInt);
}

} // namespace

// ------------------------------------------------------------- parameters

ParamsCorrectionSumT::ParamsCorrectionSumT(TFrame_CorrectionSum* frame, TFrame_Unit* units)
    : Frame(frame), Units(units) {}

// The parameters refer to the records: they go first.
ParamsCorrectionSumT::~ParamsCorrectionSumT() {
    Params.clear();
    OldMasses.clear();
}

// Creates one record with a parameter for its size and one for its angle, both bound to the
// record's own members. The record is held by pointer, so its address stays valid when OldMasses
// grows. The caller gets a plain pointer and does not own it; row serves only to form the keys.
RevertMassT* ParamsCorrectionSumT::AddOldMass(int row) {
    OldMasses.push_back(std::make_unique<RevertMassT>());
    RevertMassT* mass = OldMasses.back().get();
    const UnicodeString n = ValueToString(row);
    auto* mag = AddParam(std::make_unique<GUIParamT<double>>(mass->Mag));
    mag->Key = "RevertMassMag" + n;
    mag->Unit = Units ? Units->FindQuantity(MassUnitRow) : nullptr;
    mag->Lower = 0.0;
    mag->Upper = 1000000.0;
    auto* ang = AddParam(std::make_unique<GUIParamT<double>>(mass->Ang));
    ang->Key = "RevertMassAng" + n;
    ang->Unit = Units ? Units->FindQuantity(AngleUnitRow) : nullptr;
    ang->Lower = 0.0;
    // Angles are kept in radians, so the range is one full turn whatever unit is displayed.
    ang->Upper = TwoPi;
    return mass;
}

void ParamsCorrectionSumT::RemoveOldMass(RevertMassT* mass) {
    const auto it = std::find_if(OldMasses.begin(), OldMasses.end(),
                                 [mass](const auto& m) { return m.get() == mass; });
    // A pointer that is not in the list, null included, is ignored. ClearOldMasses relies on this
    // when it passes on a row's Data unchecked.
    if (it == OldMasses.end())
        return;
    // Both parameters are bound to members of the record and have to go before erase frees it.
    RemoveParam(FindParam(&mass->Mag));
    RemoveParam(FindParam(&mass->Ang));
    OldMasses.erase(it);
}

// Writes the mass and angle cells again from the stored values, as needed after a change of units.
// The position column has no unit and is left alone.
void ParamsCorrectionSumT::ShowOldMasses() {
    if (!Frame || !Frame->cxTreeList_OldMeasures)
        return;
    TcxTreeList* table = Frame->cxTreeList_OldMeasures;
    for (int i = 0; i < table->Count(); ++i) {
        Frame->ShowOldMassCell(table->Items(i), Frame->cxCol_Mag);
        Frame->ShowOldMassCell(table->Items(i), Frame->cxCol_Ang);
    }
}

// ------------------------------------------------------------- frame

TFrame_CorrectionSum::TFrame_CorrectionSum(TComponent* AOwner) : TFrame_Correction(AOwner) {
    ToleranceSeries->SetActive(false);

    PageControl_Revert =
        PlaceControl<TPageControl>(this, TabSheet_Revert, "PageControl_Revert", 0, 0, 292, 230);
    PageControl_Revert->SetAlign(alTop);
    TabSheet_RevertCurrent = new TTabSheet(this);
    TabSheet_RevertCurrent->SetName("TabSheet_RevertCurrent");
    TabSheet_RevertCurrent->SetPageControl(PageControl_Revert);
    TabSheet_RevertCurrent->SetCaption("Aktueller Ausgleich");
    TabSheet_RevertOld = new TTabSheet(this);
    TabSheet_RevertOld->SetName("TabSheet_RevertOld");
    TabSheet_RevertOld->SetPageControl(PageControl_Revert);
    TabSheet_RevertOld->SetCaption("Alter Ausgleich");

    Label_Reversion = PlaceFixedLabel(this, TabSheet_RevertCurrent, "Label_Reversion", 8, 8, 276,
                                      16, "Alle Ausgleichmaßnamen dieser Auswuchtung");
    Label_Reversion->WordWrap = true;
    RadioButton_KeepMeasures =
        PlaceControl<TRadioButton>(this, TabSheet_RevertCurrent, "RadioButton_KeepMeasures", 8, 28,
                                   260, 19, "bleiben erhalten.");
    RadioButton_RevertMeasures =
        PlaceControl<TRadioButton>(this, TabSheet_RevertCurrent, "RadioButton_RevertMeasures", 8,
                                   50, 260, 19, "werden zurückgenommen.");
    // Keeping is the starting choice, so the corrections of the current run do not enter the sum
    // until the user asks for it.
    RadioButton_KeepMeasures->SetChecked(true);
    Label_LastMeasures = PlaceFixedLabel(this, TabSheet_RevertCurrent, "Label_LastMeasures", 8, 74,
                                         120, 16, "Rücknahme:");
    Memo_CurrentMeasures =
        PlaceControl<TMemo>(this, TabSheet_RevertCurrent, "Memo_CurrentMeasures", 8, 92, 276, 110);
    Memo_CurrentMeasures->ReadOnly = true;
    Memo_CurrentMeasures->ScrollBars = ssVertical;
    // The list of measures matters only when they are to be taken back;
    // RadioButton_LastMeasuresClick shows and hides both controls.
    Label_LastMeasures->SetVisible(false);
    Memo_CurrentMeasures->SetVisible(false);

    Label_OldMeasures = PlaceFixedLabel(this, TabSheet_RevertOld, "Label_OldMeasures", 8, 4, 276,
                                        16, "Folgende Massen werden entfernt:");
    cxTreeList_OldMeasures = PlaceControl<TcxTreeList>(this, TabSheet_RevertOld,
                                                       "cxTreeList_OldMeasures", 0, 22, 288, 146);
    cxTreeList_OldMeasures->ColumnAutoWidth = true;
    cxCol_Mag = cxTreeList_OldMeasures->CreateColumn();
    cxCol_Mag->Kind = ckSpinFloat;
    cxCol_Mag->Alignment = taRightJustify;
    cxCol_Mag->Caption = "Masse";
    cxCol_FP = cxTreeList_OldMeasures->CreateColumn();
    cxCol_FP->Kind = ckSpinInt;
    cxCol_FP->Alignment = taRightJustify;
    cxCol_FP->DisplayFormat = "0";
    cxCol_FP->Caption = "Festort";
    // Positions have a meaning only with fixed positions; UseFixedPositions shows the column and
    // UseFreeAngle hides it again.
    cxCol_FP->Visible = false;
    cxCol_Ang = cxTreeList_OldMeasures->CreateColumn();
    cxCol_Ang->Kind = ckSpinFloat;
    cxCol_Ang->Alignment = taRightJustify;
    cxCol_Ang->Caption = "Winkel";
    PopupMenu_OldMasses = new TPopupMenu(this);
    PopupMenu_OldMasses->SetName("PopupMenu_OldMasses");
    MenuItem_DelLine = new TMenuItem(this);
    MenuItem_DelLine->SetName("MenuItem_DelLine");
    MenuItem_DelLine->SetCaption("Zeile löschen");
    MenuItem_DelTable = new TMenuItem(this);
    MenuItem_DelTable->SetName("MenuItem_DelTable");
    MenuItem_DelTable->SetCaption("Tabelle löschen");
    PopupMenu_OldMasses->Items()->Add(MenuItem_DelLine);
    PopupMenu_OldMasses->Items()->Add(MenuItem_DelTable);
    cxTreeList_OldMeasures->PopupMenu = PopupMenu_OldMasses;
    BitBtn_AddRemoveMass = PlaceControl<TBitBtn>(this, TabSheet_RevertOld, "BitBtn_AddRemoveMass",
                                                 8, 174, 200, 25, "Weitere zu entfernende Masse");

    Panel_ReversionResult =
        PlaceControl<TPanel>(this, TabSheet_Revert, "Panel_ReversionResult", 0, 232, 292, 66);
    Panel_ReversionResult->SetCaption("");
    Label_ReversionResult = PlaceFixedLabel(this, Panel_ReversionResult, "Label_ReversionResult", 8,
                                            4, 276, 16, "Durch Rücknahme erzeugte Rotorunwucht:");
    Label_U = PlaceFixedLabel(this, Panel_ReversionResult, "Label_U", 8, 24, 30, 16, "U = ");
    Label_UnbalanceByReversion = PlaceFixedLabel(this, Panel_ReversionResult,
                                                 "Label_UnbalanceByReversion", 40, 24, 244, 16, "");
    Label_M = PlaceFixedLabel(this, Panel_ReversionResult, "Label_M", 8, 44, 30, 16, "m = ");
    Label_MassByReversion =
        PlaceFixedLabel(this, Panel_ReversionResult, "Label_MassByReversion", 40, 44, 244, 16, "");

    BlockingPanel_Reversion = new TBlockingPanel(this);
    BlockingPanel_Reversion->SetName("BlockingPanel_Reversion");
    BlockingPanel_Reversion->SetParent(TabSheet_Revert);
    // The same 292 by 230 area as PageControl_Revert. The result panel starts at 232 and stays
    // uncovered, so the outcome can still be read after confirmation.
    BlockingPanel_Reversion->SetBounds(0, 0, 292, 230);
    BlockingPanel_Reversion->SetVisible(false);
    // Called when the controls above have their German captions. Captions set later in the code
    // have to go through BalancerTr themselves.
    TranslateComponent(this, "Balancer");

    // Both buttons share one handler, which looks only at whether RadioButton_RevertMeasures is
    // checked.
    RadioButton_KeepMeasures->OnClick = [this](TObject* s) { RadioButton_LastMeasuresClick(s); };
    RadioButton_RevertMeasures->OnClick = [this](TObject* s) { RadioButton_LastMeasuresClick(s); };
    BitBtn_AddRemoveMass->OnClick = [this](TObject* s) { BitBtn_AddRemoveMassClick(s); };
    cxTreeList_OldMeasures->OnEditValueChanged = [this](TcxTreeList* t, TcxTreeListColumn* c) {
        cxTreeList_OldMeasuresEditValueChanged(t, c);
    };
    PopupMenu_OldMasses->OnPopup = [this](TObject* s) { PopupMenu_OldMassesPopup(s); };
    MenuItem_DelLine->OnClick = [this](TObject* s) { MenuItem_DelLineClick(s); };
    MenuItem_DelTable->OnClick = [this](TObject* s) { MenuItem_DelTableClick(s); };
    cxCol_Mag->OnGetEditingProperties = [this](TcxTreeListColumn* c, TcxTreeListNode* n,
                                               TcxEditProperties& p) {
        cxCol_MagGetEditProperties(c, n, p);
    };
    cxCol_Ang->OnGetEditingProperties = [this](TcxTreeListColumn* c, TcxTreeListNode* n,
                                               TcxEditProperties& p) {
        cxCol_AngGetEditProperties(c, n, p);
    };
    // These handlers take the place of the base's for their buttons.
    cxButton_Revert->OnClick = [this](TObject* s) { cxButton_RevertClick(s); };
    cxButton_CorrectionEdit->OnClick = [this](TObject* s) { cxButton_CorrectionEditClick(s); };

    // The mass list is shown here but not edited: the summed correction
    // takes the plane's list as the set-up holds it.
    Frame_Setup->BitBtn_NewMass->OnClick = nullptr;
    Frame_Setup->BitBtn_OpenMasslist->OnClick = nullptr;
    Frame_Setup->BitBtn_SaveMasslist->OnClick = nullptr;
    Frame_Setup->cxTreeList_Mass->OnEditValueChanged = nullptr;
    Frame_Setup->VrNumEdit_MaxMasslistLength->OnExit = nullptr;
    Frame_Setup->VrNumEdit_MountingMass->OnExit = nullptr;
}

TFrame_CorrectionSum::~TFrame_CorrectionSum() {
    // The table's rows point at the records; no handler may reach them
    // while the controls go.
    cxTreeList_OldMeasures->OnEditValueChanged = nullptr;
    cxTreeList_OldMeasures->OnDeletion = nullptr;
    Params.reset();
}

// Zero without a channel. The old masses then add nothing to the sum, and ShowReversionUnbalance
// shows a mass of zero instead of dividing.
double TFrame_CorrectionSum::RotorRadius() const {
    return Channel ? Channel->GetCorrectionRadius() : 0.0;
}

// ------------------------------------------------------------- overrides

void TFrame_CorrectionSum::UpdateReversionState() {
    TFrame_Correction::UpdateReversionState();
    // The pages for choosing what to take back are covered exactly while the reversion counts as
    // confirmed.
    BlockingPanel_Reversion->SetVisible(ReversionFinished);
}

void TFrame_CorrectionSum::BuildMeasures() {
    // Calculated afresh, so the measures rest on the table and the choice as they are now. If the
    // sum is practically zero, the base is not called and no new measures are built.
    CalculateReversion();
    ShowReversionUnbalance();
    if (std::abs(ReversionUnbalance) > NothingToCorrect)
        TFrame_Correction::BuildMeasures();
}

void TFrame_CorrectionSum::ScaleChart() {
    // The series may still be empty, so its second point is read only when there is one.
    const double remaining = ResultSeries->Count() > 1 ? ResultSeries->YValue(1) : 0.0;
    // Leaves a tenth of headroom above the longer of the two vectors: with 2 remaining and a
    // reversion of 5 the axis ends at 5.5.
    const double top = 1.1 * std::max(remaining, std::abs(ReversionUnbalance));
    // With nothing to draw, or a value that is not finite, the axis keeps its present range.
    if (top > 0.0 && std::isfinite(top))
        Chart->LeftAxis()->SetMinMax(0, top);
}

// This and GetUnbalanceVector hand out the stored sum without recalculating, so CalculateReversion
// must have run after the last change of the table or the choice.
void TFrame_CorrectionSum::GetUnbalancePolar(double& magnitude, double& angle) {
    ComplexToPolar(ReversionUnbalance, magnitude, angle);
}

std::complex<double> TFrame_CorrectionSum::GetUnbalanceVector() {
    return ReversionUnbalance;
}

void TFrame_CorrectionSum::ShowCorrection(EquonChannel* channel) {
    if (!channel)
        return;
    TFrame_Correction::ShowCorrection(channel);
    Panel_Header->SetCaption(BalancerTr("Zusammenfassung in Ebene ") + PlaneLetter(PlaneIndex));
    // Rows of an earlier binding point at the records about to go.
    ClearOldMasses();
    // Replaced only after ClearOldMasses, which still needs the old set to remove the records
    // behind the rows. The units of the new parameters come from UnitFrame.
    Params = std::make_unique<ParamsCorrectionSumT>(this, UnitFrame);
    CalculateReversion();
    UpdateOldMassCaptions();
    InitChart();
    ShowReversionUnbalance();
    // Comes last and puts the page back to its start: the current measures are kept and the
    // reversion is not confirmed.
    ListCurrentMeasures();
}

void TFrame_CorrectionSum::RunChanged() {
    ListCurrentMeasures();
}

void TFrame_CorrectionSum::UseFixedPositions() {
    // The chart set-up passes through here on every confirmation: only a
    // real switch from free angles empties the table, else the masses the
    // user typed would be lost after the reversion was confirmed.
    const bool switched = !FixedPositionMode;
    TFrame_Correction::UseFixedPositions();
    cxCol_FP->Visible = true;
    // The angle now follows from the position chosen in cxCol_FP, so it cannot be typed as well.
    cxCol_Ang->ReadOnly = true;
    if (switched)
        ClearOldMasses();
    CalculateReversion();
    ShowReversionUnbalance();
}

// The table is not emptied in this direction: angles that came from positions remain valid as free
// angles and can now be edited.
void TFrame_CorrectionSum::UseFreeAngle() {
    TFrame_Correction::UseFreeAngle();
    cxCol_FP->Visible = false;
    cxCol_Ang->ReadOnly = false;
}

void TFrame_CorrectionSum::SetFixedPositionCount(int count) {
    TFrame_Correction::SetFixedPositionCount(count);
    count = UsableFixedPositionCount(count);
    const int first = MainWindow ? MainWindow->MainParams.FixPosStartIndex : 1;
    cxCol_FP->MinValue = first;
    // With a first number of 1 and 12 positions the range is 1 to 12, with a first number of 0 it
    // is 0 to 11. The lower bound of one position keeps the maximum from falling below the
    // minimum.
    cxCol_FP->MaxValue = first + std::max(count, 1) - 1;
}

void TFrame_CorrectionSum::UnitsChanged() {
    TFrame_Correction::UnitsChanged();
    // No parameter set exists before the first ShowCorrection.
    if (Params)
        Params->ShowOldMasses();
    UpdateOldMassCaptions();
}

// ------------------------------------------------------------- reversion

void TFrame_CorrectionSum::CalculateReversion() {
    std::complex<double> u;
    // The current run counts only when its measures are to be taken back, and only for plane 0 or
    // 1, the two that the rest of this frame accepts as an index into a run.
    if (RadioButton_RevertMeasures->Checked() && RunManager && PlaneIndex >= 0 && PlaneIndex <= 1)
        if (const auto* run = dynamic_cast<const BalanceRunT*>(RunManager->FindCurrentRun()))
            u += run->UPre[PlaneIndex] + run->URem[PlaneIndex];
    // Old masses are added as vectors, size times direction. Two masses of 2 at 0 and at half a
    // turn give 2 - 2, so they cancel.
    std::complex<double> s;
    if (Params)
        for (int i = 0; i < cxTreeList_OldMeasures->Count(); ++i)
            if (const auto* m =
                    static_cast<const RevertMassT*>(cxTreeList_OldMeasures->Items(i)->Data))
                s += m->Mag * std::complex<double>(std::cos(m->Ang), std::sin(m->Ang));
    // Mass times radius is unbalance, which puts the table on the same footing as the values of
    // the run.
    u += RotorRadius() * s;
    // Taking a mass away acts like adding the same mass on the opposite side, hence the sign. A
    // mass of 0.002 at angle 0 on a radius of 0.1 gives u = 0.0002 and a result of -0.0002, the
    // same size turned by 180 degrees.
    ReversionUnbalance = -u;
}

void TFrame_CorrectionSum::ShowReversionUnbalance() {
    if (!UnitFrame)
        return;
    double a = 0.0;
    double phi = 0.0;
    ComplexToPolar(ReversionUnbalance, a, phi);

    const BalanceQuantityT* angleRow = UnitFrame->FindQuantity(AngleUnitRow);
    // Drawn as the base draws its unbalance vector: degrees on the chart.
    double chartAngle = phi * RadToDeg;
    // Only the drawn angle changes sign: a quarter turn is plotted at -90 instead of 90. The texts
    // below use phi itself.
    if (UnbalanceSeries->ClockWiseLabels)
        chartAngle = -chartAngle;
    UnbalanceSeries->Clear();
    // The vector is drawn as a line from the centre to its tip, so the series always gets these
    // two points.
    UnbalanceSeries->AddPolar(0, 0);
    UnbalanceSeries->AddPolar(chartAngle, a);

    const double angleShown = phi * DisplayFactor(angleRow);
    const UnicodeString angleText = DoubleToDeg(angleShown) + UnitFrame->GetUnitName(AngleUnitRow);
    Label_UnbalanceByReversion->SetCaption(
        DoubleToAmp(a * DisplayFactor(UnitFrame->FindQuantity(UnbalanceUnitRow))) + " " +
        UnitFrame->GetUnitName(UnbalanceUnitRow) + " / " + angleText);
    const double r = RotorRadius();
    // The mass that causes this unbalance at the correction radius: 0.0002 at 0.1 gives 0.002. It
    // has the same angle, so both labels share angleText.
    const double m = r > 0.0 ? a / r : 0.0;
    Label_MassByReversion->SetCaption(
        DoubleToAmp(m * DisplayFactor(UnitFrame->FindQuantity(MassUnitRow))) + " " +
        UnitFrame->GetUnitName(MassUnitRow) + " / " + angleText);
    ScaleChart();
    Chart->Repaint();
}

void TFrame_CorrectionSum::ListCurrentMeasures() {
    const int phase = RunManager ? RunManager->GetCurrentRunPhase() : 0;
    if (phase < 1) {
        // The other page is activated before this one is hidden, so that the hidden page is not
        // the active one.
        PageControl_Revert->SetActivePage(TabSheet_RevertOld);
        TabSheet_RevertCurrent->SetTabVisible(false);
    } else {
        TabSheet_RevertCurrent->SetTabVisible(true);
        RadioButton_KeepMeasures->SetChecked(true);
        Label_LastMeasures->SetVisible(false);
        Memo_CurrentMeasures->SetVisible(false);
        Memo_CurrentMeasures->Lines.Clear();
        // Runs are numbered from 1, and no count is asked for. The loop ends at the first number
        // that yields no balance run or a discarded one; runs after a discarded one are not
        // listed.
        for (int k = 1;; ++k) {
            const auto* run = dynamic_cast<const BalanceRunT*>(RunManager->GetRun(k));
            if (!run || run->State == ProcedureItemStateT::Discarded)
                break;
            // Runs whose MassChangeRev is set for this plane are left out. A plane index other
            // than 0 or 1 skips every run, and the list then says "keine".
            if (PlaneIndex < 0 || PlaneIndex > 1 || run->MassChangeRev[PlaneIndex])
                continue;
            UnicodeString name = run->Caption;
            // The name is taken from the run table when the run has a row there, so the list
            // matches what the table shows; otherwise the caption serves.
            if (run->Node)
                name = run->Node
                           ->Values(RunManager->cxCol_Run ? RunManager->cxCol_Run->ItemIndex() : 0)
                           .AsString();
            Memo_CurrentMeasures->Lines.Add(name);
            run->WriteCorrections(&Memo_CurrentMeasures->Lines, PlaneIndex);
            Memo_CurrentMeasures->Lines.Add("");
        }
        if (Memo_CurrentMeasures->Lines.Count() == 0)
            Memo_CurrentMeasures->Lines.Add(BalancerTr("keine"));
        Memo_CurrentMeasures->Changed();
    }
    // A new listing withdraws an earlier confirmation. The flag must be cleared before
    // UpdateReversionState, which uncovers the pages according to it.
    ReversionFinished = false;
    UpdateReversionState();
    PageControl_Correction->SetActivePage(TabSheet_Revert);
}

// ------------------------------------------------------------- old masses

void TFrame_CorrectionSum::ClearOldMasses() {
    // The rows are the way to the records, so the records are removed first and the rows cleared
    // afterwards. Without a parameter set only the rows are cleared.
    if (Params)
        for (int i = 0; i < cxTreeList_OldMeasures->Count(); ++i)
            Params->RemoveOldMass(
                static_cast<RevertMassT*>(cxTreeList_OldMeasures->Items(i)->Data));
    cxTreeList_OldMeasures->Clear();
}

void TFrame_CorrectionSum::UpdateOldMassCaptions() {
    if (!UnitFrame)
        return;
    cxCol_Mag->Caption = BalancerTr("Masse") + " [" + UnitFrame->GetUnitName(MassUnitRow) + "]";
    cxCol_Ang->Caption = UnitFrame->GetQuantityName(AngleUnitRow) + " [" +
                         UnitFrame->GetUnitName(AngleUnitRow) + "]";
}

void TFrame_CorrectionSum::ShowOldMassCell(TcxTreeListNode* node, TcxTreeListColumn* column) {
    if (!Params || !node || !node->Data || !column)
        return;
    auto* mass = static_cast<RevertMassT*>(node->Data);
    GUIParamT<double>* p = nullptr;
    if (column == cxCol_Mag)
        p = Params->FindGUIParam(mass->Mag);
    else if (column == cxCol_Ang)
        p = Params->FindGUIParam(mass->Ang);
    // The position column has no parameter and ends here; its cell is written directly where it is
    // needed.
    if (!p)
        return;
    TFrame_CorrectionSetup::ShowParamCell(node, column, p);
}

void TFrame_CorrectionSum::BitBtn_AddRemoveMassClick(TObject*) {
    if (!Params || cxTreeList_OldMeasures->Count() >= MaxOldMassRows)
        return;
    TcxTreeListNode* node = cxTreeList_OldMeasures->Add();
    // Counted after the row was added, so the first row has number 0.
    const int row = cxTreeList_OldMeasures->Count() - 1;
    // True from the hundredth row on; the check at the top refuses a further row in any case.
    if (cxTreeList_OldMeasures->Count() > MaxOldMassRows - 1)
        BitBtn_AddRemoveMass->SetEnabled(false);
    RevertMassT* mass = Params->AddOldMass(row);
    const int first = MainWindow ? MainWindow->MainParams.FixPosStartIndex : 1;
    // Written with free angles too, although the column is hidden then. With fixed positions the
    // angle set below belongs to this same position.
    node->SetValues(cxCol_FP->ItemIndex(), first);
    // Angles within one turn: a start angle near a full turn puts the last
    // positions beyond it.
    if (FixedPositionMode)
        mass->Ang = NormalizeCorrectionAngle(Channel->AngleFromFixedPosition(first));
    // Must be set before the two cells are shown, because ShowOldMassCell returns at once for a
    // row without a record.
    node->Data = mass;
    ShowOldMassCell(node, cxCol_Mag);
    ShowOldMassCell(node, cxCol_Ang);
    cxTreeList_OldMeasures->SetFocusedColumn(cxCol_Mag);
    node->MakeVisible();
    cxTreeList_OldMeasures->SetFocus();
    cxTreeList_OldMeasures->SetFocusedNode(node);
    cxTreeList_OldMeasures->ShowEditor();
}

void TFrame_CorrectionSum::cxTreeList_OldMeasuresEditValueChanged(TcxTreeList* Sender,
                                                                  TcxTreeListColumn* AColumn) {
    if (!Params || !Sender || !AColumn || !Sender->IsEditing())
        return;
    // Anything but a number from one of the spin columns is ignored.
    if (Sender->EditProperties().Editor != ekColumn || !IsSpinColumn(AColumn))
        return;
    Sender->PostEditValue();
    TcxTreeListNode* node = Sender->FocusedNode();
    auto* mass = node ? static_cast<RevertMassT*>(node->Data) : nullptr;
    if (!mass)
        return;
    const double value = Sender->EditValue().AsFloat();
    if (AColumn == cxCol_Mag) {
        mass->Mag = value / DisplayFactor(UnitFrame->FindQuantity(MassUnitRow));
    } else if (AColumn == cxCol_Ang) {
        // From display units back to radians: with degrees on display, 90 divided by 180/pi gives
        // pi/2.
        mass->Ang = value / DisplayFactor(UnitFrame->FindQuantity(AngleUnitRow));
    } else if (AColumn == cxCol_FP) {
        // Choosing a position sets the angle. The record stores no position, just the angle that
        // CalculateReversion uses.
        mass->Ang = NormalizeCorrectionAngle(
            Channel->AngleFromFixedPosition(Sender->EditValue().AsInteger()));
        // The angle cell is read-only in this mode and has no edit of its own, so it is brought
        // into line here, in display units.
        node->SetValues(cxCol_Ang->ItemIndex(),
                        mass->Ang * DisplayFactor(UnitFrame->FindQuantity(AngleUnitRow)));
    } else {
        return;
    }
    CalculateReversion();
    ShowReversionUnbalance();
}

// With an empty table there is nothing to delete, and both entries are hidden.
void TFrame_CorrectionSum::PopupMenu_OldMassesPopup(TObject*) {
    const bool rows = cxTreeList_OldMeasures->Count() > 0;
    MenuItem_DelLine->Visible = rows;
    MenuItem_DelTable->Visible = rows;
}

void TFrame_CorrectionSum::MenuItem_DelLineClick(TObject*) {
    TcxTreeListNode* node = cxTreeList_OldMeasures->FocusedNode();
    if (!node)
        return;
    // The editor is closed first, then the record goes while the node still supplies its Data, and
    // only then the node. The sum is taken last, when the table no longer holds the row.
    cxTreeList_OldMeasures->CancelEdit();
    if (Params)
        Params->RemoveOldMass(static_cast<RevertMassT*>(node->Data));
    cxTreeList_OldMeasures->Delete(node);
    CalculateReversion();
    ShowReversionUnbalance();
}

void TFrame_CorrectionSum::MenuItem_DelTableClick(TObject*) {
    cxTreeList_OldMeasures->CancelEdit();
    ClearOldMasses();
    // Also removes records that no row points at. Each call takes the last one out of OldMasses,
    // so the loop comes to an end.
    if (Params)
        while (!Params->OldMasses.empty())
            Params->RemoveOldMass(Params->OldMasses.back().get());
    CalculateReversion();
    ShowReversionUnbalance();
}

void TFrame_CorrectionSum::cxCol_MagGetEditProperties(TcxTreeListColumn* Sender,
                                                      TcxTreeListNode* ANode,
                                                      TcxEditProperties& AProperties) {
    auto* mass = ANode ? static_cast<RevertMassT*>(ANode->Data) : nullptr;
    if (!Params || !mass || AProperties.Editor != ekColumn || !IsSpinColumn(Sender))
        return;
    // One column serves all rows, so range and format are set for the row whose editor is being
    // opened.
    TFrame_CorrectionSetup::ApplySpinFormat(Params->FindGUIParam(mass->Mag), Sender);
}

void TFrame_CorrectionSum::cxCol_AngGetEditProperties(TcxTreeListColumn* Sender,
                                                      TcxTreeListNode* ANode,
                                                      TcxEditProperties& AProperties) {
    auto* mass = ANode ? static_cast<RevertMassT*>(ANode->Data) : nullptr;
    if (!Params || !mass || AProperties.Editor != ekColumn || !IsSpinColumn(Sender))
        return;
    TFrame_CorrectionSetup::ApplySpinFormat(Params->FindGUIParam(mass->Ang), Sender);
}

void TFrame_CorrectionSum::RadioButton_LastMeasuresClick(TObject*) {
    const bool revert = RadioButton_RevertMeasures->Checked();
    // The memo is only hidden, not emptied, so switching back and forth needs no new listing.
    Memo_CurrentMeasures->SetVisible(revert);
    Label_LastMeasures->SetVisible(revert);
    CalculateReversion();
    ShowReversionUnbalance();
}

// ------------------------------------------------------------- confirmation

void TFrame_CorrectionSum::cxButton_RevertClick(TObject* Sender) {
    // With practically no unbalance there is nothing to confirm: the base handler is passed over
    // and only the display of the state is refreshed.
    if (!ReversionFinished && std::abs(ReversionUnbalance) < NothingToCorrect) {
        UpdateReversionState();
        return;
    }
    TFrame_Correction::cxButton_RevertClick(Sender);
    // The flag is read again because the base handler decides it. Measures are built only when the
    // reversion now counts as confirmed.
    if (ReversionFinished)
        BuildMeasures();
}

void TFrame_CorrectionSum::cxButton_CorrectionEditClick(TObject* Sender) {
    TFrame_Correction::cxButton_CorrectionEditClick(Sender);
    // Shown in either case; the chart and the measures follow only when the set-up is finished,
    // since the measures depend on its limits.
    ShowSetupState();
    if (!SetupFinished)
        return;
    // The chart is prepared before BuildMeasures, which draws the reversion vector into it and
    // scales its axis.
    InitChart();
    BuildMeasures();
}
