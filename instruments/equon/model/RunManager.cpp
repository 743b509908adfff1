/*
 * Keeps the runs of a balancing job and mirrors them as rows of a tree whose focus decides which
 * item is shown and which run is selected. The speed-check run lives in its own pointer, while the
 * balance runs stand in Runs in job order, so neighbours, phase and deletion all follow from the
 * position there. AddRun builds a run with its row, and DestroyRuns takes runs away while focus
 * events are held back by a counter, after which FollowFocus brings the selection up to date. The
 * last part compares measured vectors statistically and picks the runs that supply the equations
 * for the calculation.
 */
#include "RunManager.h"

#include "SpeedCheckRun.h"

#include "BalancerText.h"
#include "Graphics.h"
#include "ImgList.h"
#include "Runs.h"
#include "TForm_Equon.h"
#include "TFrame_MainPanel.h"
#include "TFrame_MainPanelTestSetup.h"
#include "TFrame_Speed.h"
#include "TFrame_SidePanel.h"
#include "StdCtrls.h"
#include "TreeList.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {
constexpr int stateImageSize = 20;
} // namespace

// A null run counts as a match, so callers that dereference what this finds must know that their
// list holds no nulls.
bool FindRunByStatesExclude::operator()(const RunT* run) const {
    return run == nullptr || std::find(states_.begin(), states_.end(), run->State) == states_.end();
}

// A run without the stage matches just like one whose stage is in none of the listed states: a
// stage not yet created cannot have reached them.
bool FindRunByStageStatesExclude::operator()(const RunT* run) const {
    const RunStageT* stage = run ? run->GetStage(stage_) : nullptr;
    return stage == nullptr ||
           std::find(states_.begin(), states_.end(), stage->State) == states_.end();
}

TFrame_RunManager::TFrame_RunManager(TForm_Equon* window)
    : Window(window), cxTreeList_Runs(std::make_unique<TcxTreeList>(nullptr)) {
    TcxTreeList& tree = *cxTreeList_Runs;
    tree.RowHeight = 25;
    tree.ColumnAutoWidth = true;
    // The items write their captions into the first column.
    cxCol_Run = tree.CreateColumn();
    // This column has to be created first, because AddRun writes the captions of the group rows to
    // column index 0.
    cxCol_Run->Caption = BalancerTr("Messlauf");
    cxCol_Run->Width = 225;
    cxCol_Run->ReadOnly = true;
    cxCol_Ready = tree.CreateColumn();
    cxCol_Ready->Caption = BalancerTr("Erledigt");
    cxCol_Ready->Width = 60;
    cxCol_Ready->Alignment = taCenter;
    cxCol_Ready->ReadOnly = true;
    cxImageList_Doc = std::make_unique<TImageList>(nullptr);
    cxImageList_Doc->Width = stateImageSize;
    cxImageList_Doc->Height = stateImageSize;
    // Pending, running, done, discarded, interrupted.
    for (TColor color : {clSilver, clYellow, clLime, clRed, clFuchsia}) {
        TBitmap image;
        image.SetSize(stateImageSize, stateImageSize);
        image.Canvas().Brush.Color = clWindow;
        image.Canvas().FillRect(TRect{0, 0, stateImageSize, stateImageSize});
        image.Canvas().Brush.Color = color;
        image.Canvas().Ellipse(3, 3, stateImageSize - 3, stateImageSize - 3);
        // The position in the list is the image number: the drawing code casts the item's state to
        // int and uses it as the index, so the colours must keep the order of the state
        // enumeration.
        cxImageList_Doc->Add(image);
    }
    tree.OnCustomDrawDataCell = [this](TcxTreeList*, TCanvas& canvas, TcxTreeListNode* node,
                                       TcxTreeListColumn* column, const TRect& rect, bool& done) {
        cxTreeList_RunsCustomDrawDataCell(canvas, node, column, rect, done);
    };
    tree.OnCanFocusNode = [this](TcxTreeList* sender, TcxTreeListNode* node, bool& allow) {
        cxTreeList_RunsCanFocusNode(sender, node, allow);
    };
    tree.OnFocusedNodeChanged = [this](TObject*) {
        // Rows of runs being destroyed pass the focus around; FollowFocus
        // catches up afterwards.
        if (destroying_ > 0)
            return;
        // The event does not say which row lost the focus, so the last one is remembered here and
        // read before it is overwritten.
        TcxTreeListNode* previous = focusedRow_;
        focusedRow_ = cxTreeList_Runs->FocusedNode();
        cxTreeList_RunsFocusedNodeChanged(previous, focusedRow_);
    };
}

// The counter is raised and never lowered again, so focus events caused by the vanishing rows
// return at once instead of showing items of a half-destroyed job.
TFrame_RunManager::~TFrame_RunManager() {
    // Runs delete their rows, so they go before the tree.
    ++destroying_;
    SpeedCheckRun.reset();
    while (!Runs.empty())
        Runs.pop_back();
    // The handlers capture this object, so they are detached before the members they use are
    // destroyed.
    cxTreeList_Runs->OnFocusedNodeChanged = nullptr;
    cxTreeList_Runs->OnCanFocusNode = nullptr;
    cxTreeList_Runs->OnCustomDrawDataCell = nullptr;
}

std::unique_ptr<RunT> TFrame_RunManager::CreateSpeedCheckRun() {
    return std::make_unique<SpeedCheckRunT>(Window);
}

// Destroys the runs from the given position to the end, the last one first, and the speed check on
// request. The addresses of the runs and their stages are gathered beforehand, because afterwards
// FocusedItem and SelectedRun can only be compared, not asked. A missing stage puts null into the
// set, which does no harm: it merely sets a null pointer to null.
void TFrame_RunManager::DestroyRuns(std::size_t from, bool speedCheckToo) {
    std::set<const ProcedureItemT*> going;
    auto collect = [&going](const RunT* run) {
        if (run == nullptr)
            return;
        going.insert(run);
        for (int k = 0; k < 3; ++k)
            going.insert(run->GetStage(k));
    };
    if (speedCheckToo)
        collect(SpeedCheckRun.get());
    for (std::size_t i = from; i < Runs.size(); ++i)
        collect(Runs[i].get());
    if (going.empty())
        return;
    ++destroying_;
    cxTreeList_Runs->BeginUpdate();
    if (speedCheckToo)
        SpeedCheckRun.reset();
    while (Runs.size() > from)
        Runs.pop_back();
    cxTreeList_Runs->EndUpdate();
    // Lowered only after EndUpdate, so that a focus event raised when the tree catches up is still
    // held back.
    --destroying_;
    if (going.count(FocusedItem))
        FocusedItem = nullptr;
    // This cannot be left to FollowFocus: when the focus lands on a row without an item, or on
    // none, the handler leaves SelectedRun as it was, and it would point to a destroyed run.
    if (going.count(SelectedRun))
        SelectedRun = nullptr;
    FollowFocus();
}

// Makes up for the focus events ignored during destruction. The remembered row may be gone, so the
// tree is asked whether it still contains it before the row is handed on.
void TFrame_RunManager::FollowFocus() {
    TcxTreeListNode* now = cxTreeList_Runs->FocusedNode();
    if (cxTreeList_Runs->Contains(focusedRow_) && now == focusedRow_)
        return;
    // A row that went took its item along: nothing to hide.
    TcxTreeListNode* previous = cxTreeList_Runs->Contains(focusedRow_) ? focusedRow_ : nullptr;
    focusedRow_ = now;
    cxTreeList_RunsFocusedNodeChanged(previous, now);
}

// Empties the job and builds its starting state: speed check, the two group rows and the initial
// run with its first stage focused. The speed check must be added first, because
// cxTreeList_RunsCanFocusNode recognises it by being top-level row 0.
void TFrame_RunManager::ResetRuns() {
    DestroyRuns(0, true);
    SelectedRun = nullptr;
    if (Window && Window->Frame_Speed)
        Window->Frame_Speed->ClearState();
    TcxTreeList& tree = *cxTreeList_Runs;
    tree.BeginUpdate();
    ++destroying_;
    tree.Clear();
    --destroying_;
    focusedRow_ = nullptr;
    FocusedItem = nullptr;
    // The group rows went with Clear. AddRun tests Node_TestRuns for null to decide whether it has
    // to create them, so a stale pointer would make it add children to a deleted row.
    Node_TestRuns = nullptr;
    Node_CheckRuns = nullptr;
    AddRun(0, 0);
    Node_TestRuns = tree.Add();
    Node_TestRuns->SetValues(cxCol_Run->ItemIndex(), TcxValue(BalancerTr("Testläufe")));
    Node_CheckRuns = tree.Add();
    Node_CheckRuns->SetValues(cxCol_Run->ItemIndex(), TcxValue(BalancerTr("Kontrollmessläufe")));
    // Hidden while there are no check runs; AddRun makes the parent row visible when it adds one.
    Node_CheckRuns->Visible = false;
    TcxTreeListNode* initial = AddRun(1, 0);
    if (initial && initial->getFirstChild())
        tree.SetFocusedNode(initial->getFirstChild());
    tree.EndUpdate();
    tree.FullExpand();
}

// Replaces a run by a fresh one and drops the runs after it, since they build on it. With initial
// run, test runs 1 and 2 and a check run, recreating test run 1 leaves the initial run and a new
// test run 1. The initial run has no predecessor, so the whole job is reset; a speed-check run is
// left alone.
void TFrame_RunManager::RecreateRun(RunT* run) {
    if (run == nullptr || (run->Group == 1 && run->Index == 0)) {
        if (run != nullptr)
            ResetRuns();
        return;
    }
    RunT* previous = GetPreviousRun(run);
    if (previous == nullptr)
        return;
    // Everything needed later is noted now, because DeleteRunsAfter destroys the run itself. The
    // two row pointers are afterwards compared by address and not dereferenced.
    const bool wasSelected = run == SelectedRun;
    const TcxTreeListNode* focused = cxTreeList_Runs->FocusedNode();
    const TcxTreeListNode* firstStage = run->Node ? run->Node->getFirstChild() : nullptr;
    const int group = run->Group;
    const int index = run->Index;
    // Moving the focus while the run still exists lets the focus handler hide its item in the
    // normal way.
    if (wasSelected && previous->Node)
        cxTreeList_Runs->SetFocusedNode(previous->Node);
    DeleteRunsAfter(previous);
    TcxTreeListNode* row = AddRun(group, index);
    if (row == nullptr)
        return;
    if (firstStage != nullptr && focused == firstStage && row->getFirstChild())
        cxTreeList_Runs->SetFocusedNode(row->getFirstChild());
    else if (wasSelected)
        cxTreeList_Runs->SetFocusedNode(row);
}

// Measuring a balance run anew makes its successors obsolete, so they are deleted. The speed check
// has no successors and leaves the balance runs untouched.
void TFrame_RunManager::StartSelectedRun() {
    RunT* run = SelectedRun;
    if (run == nullptr)
        return;
    run->StartMeasurement();
    if (run->Group == 1 || run->Group == 2)
        DeleteRunsAfter(run);
}

// The count is limited to 1 or 2, so 0 gives 1 and 5 gives 2. Runs whose measurement is still
// pending take the new count; the others keep the number they were measured with, which
// CanChangePlaneChoice relies on.
void TFrame_RunManager::SetPlaneCount(int count) {
    PlaneCount = std::clamp(count, 1, 2);
    for (const auto& run : Runs)
        if (const RunStageT* measurement = run->GetStage(1);
            measurement && measurement->State == ProcedureItemStateT::Pending)
            run->MeasuredPlanes = PlaneCount;
    if (GetCurrentRunPhase() != 0 && !Runs.empty())
        Runs.front()->Recalculate();
}

void TFrame_RunManager::ForEachRunSet(int plane, int code) {
    ForEachBalanceRun([=](BalanceRunT& run) { run.SetPlaneValue(plane, code); });
}

void TFrame_RunManager::ForEachRunSet2(int plane, bool visible) {
    ForEachBalanceRun([=](BalanceRunT& run) { run.SetPlaneVisible(plane, visible); });
}

void TFrame_RunManager::NotifyAngleConventionChanged(int plane) {
    ForEachBalanceRun([=](BalanceRunT& run) { run.NotifyAngleConventionChanged(plane); });
}

void TFrame_RunManager::NotifyFixedPositionsOn(int plane) {
    ForEachBalanceRun([=](BalanceRunT& run) { run.NotifyFixedPositionsOn(plane); });
}

void TFrame_RunManager::NotifyFixedPositionsOff(int plane) {
    ForEachBalanceRun([=](BalanceRunT& run) { run.NotifyFixedPositionsOff(plane); });
}

void TFrame_RunManager::NotifyFixedPositionCountChanged(int plane, int count) {
    ForEachBalanceRun([=](BalanceRunT& run) { run.NotifyFixedPositionCountChanged(plane, count); });
}

void TFrame_RunManager::UpdateUnits() {
    ForEachBalanceRun([](BalanceRunT& run) { run.UnitsChanged(); });
    // The speed check is not an element of Runs and needs its own call.
    if (SpeedCheckRun)
        SpeedCheckRun->UnitsChanged();
}

void TFrame_RunManager::UpdateRunSettings() {
    ForEachBalanceRun([](BalanceRunT& run) { run.NotifySettingsChanged(); });
}

void TFrame_RunManager::SetCheckRunsEditable(bool editable) {
    ForEachBalanceRun([=](BalanceRunT& run) {
        if (run.Group == 2 && run.SidePanel)
            run.SidePanel->SetEditEnabled(editable);
    });
}

// Index 0 of group 1 is the initial run, which has no test setup; a test run whose panel does not
// exist is passed over.
void TFrame_RunManager::UpdateTestRuns() {
    ForEachBalanceRun([](BalanceRunT& run) {
        if (run.Group != 1 || run.Index <= 0)
            return;
        if (const auto* test = dynamic_cast<TestBalanceRunT*>(&run))
            if (TFrame_MainPanelTestSetup* panel = test->TestSetupPanel())
                panel->UpdateAdviceAvailability();
    });
}

// Rows below the top level keep the answer the tree proposed. Both conditions for a top-level row
// are needed: if balance runs were added without a speed check, row 0 is a group row, whose Data
// is null.
void TFrame_RunManager::cxTreeList_RunsCanFocusNode(TcxTreeList*, TcxTreeListNode* node,
                                                    bool& allow) {
    if (node == nullptr || node->Level() > 0)
        return;
    // Of the top-level rows only the speed check's; group rows hold no item.
    allow = node == cxTreeList_Runs->Items(0) && node->Data != nullptr;
}

void TFrame_RunManager::cxTreeList_RunsCustomDrawDataCell(TCanvas& canvas, TcxTreeListNode* node,
                                                          TcxTreeListColumn* column,
                                                          const TRect& rect, bool& done) {
    // Leaving this false lets the tree draw the cell itself with the font and colours set below.
    // The state column is painted completely here and therefore reports true.
    done = false;
    if (node == nullptr || !node->Visible)
        return;
    if (node == Node_TestRuns || node == Node_CheckRuns) {
        canvas.Font.Size = 12;
        canvas.Font.Style << fsBold;
        canvas.Brush.Color = clBtnFace;
    }
    // Comes after the group row colours so that the focus highlight wins.
    if (node->Focused()) {
        canvas.Font.Color = clHighlightText;
        canvas.Brush.Color = clHighlight;
    }
    const auto* item = static_cast<const ProcedureItemT*>(node->Data);
    if (column != cxCol_Ready || item == nullptr)
        return;
    canvas.FillRect(rect);
    // Centres the image: in a cell 60 wide it starts 20 from the left edge. With the row height of
    // 25, the offset of 2 leaves 3 below it.
    const int left = rect.Left + (rect.Width() - stateImageSize) / 2;
    cxImageList_Doc->Draw(canvas, left, rect.Top + 2, static_cast<int>(item->State), true);
    done = true;
}

// Hides the old item before showing the new one. A group row clears FocusedItem but keeps
// SelectedRun, so commands for the selected run go on working; with no row at all both stay
// unchanged.
void TFrame_RunManager::cxTreeList_RunsFocusedNodeChanged(TcxTreeListNode* previous,
                                                          TcxTreeListNode* node) {
    if (previous && previous->Data)
        static_cast<ProcedureItemT*>(previous->Data)->Hide();
    if (node == nullptr)
        return;
    FocusedItem = static_cast<ProcedureItemT*>(node->Data);
    if (FocusedItem == nullptr)
        return;
    FocusedItem->Show();
    SelectedRun = FocusedItem->GetRun();
    if (Window)
        Window->UpdateCategoryPanels();
}

// Gives null outside the list, so the neighbour searches can pass a position one past the end
// without checking it.
RunT* TFrame_RunManager::GetRun(int n) const {
    if (n < 0 || n >= static_cast<int>(Runs.size()))
        return nullptr;
    return Runs[n].get();
}

BalanceRunT* TFrame_RunManager::GetSelectedBalanceRun() const {
    return dynamic_cast<BalanceRunT*>(SelectedRun);
}

namespace {
// Compares addresses only and returns -1 for a run that is not in the list, such as the speed
// check.
int indexOfRun(const std::vector<std::unique_ptr<BalanceRunT>>& runs, const RunT* run) {
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].get() == run)
            return static_cast<int>(i);
    return -1;
}
} // namespace

RunT* TFrame_RunManager::GetNextRun(const RunT* run) const {
    if (run == nullptr || run->Group == 0)
        return nullptr;
    const int i = indexOfRun(Runs, run);
    return i < 0 ? nullptr : GetRun(i + 1);
}

RunT* TFrame_RunManager::GetPreviousRun(const RunT* run) const {
    if (run == nullptr || run->Group == 0)
        return nullptr;
    const int i = indexOfRun(Runs, run);
    return i <= 0 ? nullptr : GetRun(i - 1);
}

// The first run that is neither done nor discarded; with the states done, discarded, running it is
// the third. When all are finished the last one stays current, so null means an empty job.
RunT* TFrame_RunManager::FindCurrentRun() const {
    const FindRunByStatesExclude unfinished{ProcedureItemStateT::Done,
                                            ProcedureItemStateT::Discarded};
    for (const auto& run : Runs)
        if (unfinished(run.get()))
            return run.get();
    return Runs.empty() ? nullptr : Runs.back().get();
}

namespace {
// Whether the run's result stage is done with "Auswuchten beenden" chosen on
// its side panel.
bool isFinished(const RunT& run) {
    // The choice is read from the control itself, which may be a radio button or a check box;
    // without a panel or such a control the run counts as not finished.
    const RunStageT* result = run.GetStage(2);
    if (result == nullptr || result->State != ProcedureItemStateT::Done || !result->SidePanel)
        return false;
    TComponent* button = result->SidePanel->FindComponent("Button_Finish");
    if (const auto* radio = dynamic_cast<const TRadioButton*>(button))
        return radio->Checked();
    if (const auto* box = dynamic_cast<const TCheckBox*>(button))
        return box->Checked();
    return false;
}
} // namespace

// Derives the phase from the current run: 0 before the initial run is measured, 1 up to the last
// test run, 2 once that one is measured, 3 for check runs, 4 when finishing was chosen. With two
// planes, measured test run 1 still gives 1 and measured test run 2 gives 2; with one plane, test
// run 1 already gives 2.
int TFrame_RunManager::GetCurrentRunPhase() const {
    const RunT* c = FindCurrentRun();
    if (c == nullptr)
        return 0;
    if (isFinished(*c))
        return 4;
    if (c->Group != 1)
        return 3;
    const RunStageT* measurement = c->GetStage(1);
    const bool measured = measurement && measurement->State == ProcedureItemStateT::Done;
    if (measured && c->Index == PlaneCount)
        return 2;
    if (c->Index > 0 || measured)
        return 1;
    return 0;
}

namespace {
bool isDone(const RunStageT* stage) {
    return stage && stage->State == ProcedureItemStateT::Done;
}
} // namespace

RunT* TFrame_RunManager::FindRunByGroupIndex(int group, int index) const {
    if (group == 0)
        return index == 0 ? SpeedCheckRun.get() : nullptr;
    if (group != 1 && group != 2)
        return nullptr;
    for (const auto& run : Runs)
        if (run->Group == group && run->Index == index)
            return run.get();
    return nullptr;
}

// Returns the last run before the first gap in the measurements: done, done, pending gives the
// second run. Unlike in FindCurrentRun, a discarded measurement counts as a gap. Null if the first
// run is not measured.
BalanceRunT* TFrame_RunManager::FindCurrentBalanceRun() const {
    const FindRunByStageStatesExclude unmeasured(1, {ProcedureItemStateT::Done});
    for (std::size_t i = 0; i < Runs.size(); ++i)
        if (unmeasured(Runs[i].get()))
            return i == 0 ? nullptr : Runs[i - 1].get();
    return Runs.empty() ? nullptr : Runs.back().get();
}

bool TFrame_RunManager::CanChangePlaneChoice() const {
    if (GetCurrentRunPhase() == 0)
        return true;
    const RunT* current = FindCurrentRun();
    if (current && (current->Group > 1 || current->Index > 1))
        return false;
    if (const RunT* second = GetRun(1); second && isDone(second->GetStage(0)))
        return false;
    // With one plane chosen, a switch to two needs an initial run that was measured in both.
    if (PlaneCount == 1 && !Runs.empty() && Runs.front()->MeasuredPlanes < 2)
        return false;
    return true;
}

// Any state but pending counts, so a running or discarded measurement does too. For a run not in
// the list the position is -1 and the search covers the whole job.
bool TFrame_RunManager::HasMeasuredRunAfter(const RunT* run) const {
    const int at = indexOfRun(Runs, run);
    for (std::size_t i = static_cast<std::size_t>(at + 1); i < Runs.size(); ++i) {
        const RunStageT* measurement = Runs[i]->GetStage(1);
        if (measurement == nullptr)
            return false;
        if (measurement->State != ProcedureItemStateT::Pending)
            return true;
    }
    return false;
}

void TFrame_RunManager::DeleteRunsAfter(const RunT* run) {
    const int at = indexOfRun(Runs, run);
    // Without this test the position -1 would become 0 below and delete every balance run.
    if (at < 0)
        return;
    DestroyRuns(static_cast<std::size_t>(at) + 1, false);
}

// Returns the row of the run with this group and index and creates the run if it does not exist,
// so repeated calls add no duplicates. Null for a combination that has no run, for example group 1
// with index 3.
TcxTreeListNode* TFrame_RunManager::AddRun(int group, int index) {
    if (RunT* run = FindRunByGroupIndex(group, index)) {
        // A check run's result panel may show another stage meanwhile.
        if (group == 2)
            if (RunStageT* stage = run->GetStage(0); stage && stage->MainPanel)
                stage->MainPanel->SetStage(stage);
        return run->Node;
    }
    if (group == 0) {
        std::unique_ptr<RunT> check = index == 0 ? CreateSpeedCheckRun() : nullptr;
        if (!check)
            return nullptr;
        cxTreeList_Runs->BeginUpdate();
        SpeedCheckRun = std::move(check);
        RunT* raw = SpeedCheckRun.get();
        raw->Node = cxTreeList_Runs->Add();
        // The cast matters: the handlers turn Data straight back into a ProcedureItemT pointer, so
        // exactly that type has to be stored.
        raw->Node->Data = static_cast<ProcedureItemT*>(raw);
        raw->SetCaption(BalancerTr("Voruntersuchung"));
        raw->CreateFirstStage();
        cxTreeList_Runs->EndUpdate();
        return raw->Node;
    }
    std::unique_ptr<BalanceRunT> run;
    UnicodeString caption;
    UnicodeString shortCaption;
    if (group == 1 && index == 0) {
        run = std::make_unique<InitialBalanceRunT>(Window);
        caption = BalancerTr("Urlauf");
        shortCaption = "Ur";
    } else if (group == 1 && (index == 1 || index == 2)) {
        // The last argument is true for the final test run: index 1 with one plane, index 2 with
        // two.
        run = std::make_unique<TestBalanceRunT>(Window, index, index == 2 || PlaneCount == 1);
        // Named after the plane that is the index-th active one now.
        const UnicodeString letter(std::string(1, static_cast<char>('A' + ActivePlane(index - 1))));
        caption = BalancerTr("Testlauf Ebene") + " " + letter;
        shortCaption = "T" + letter;
    } else if (group == 2 && index >= 0) {
        run = std::make_unique<CorrectionBalanceRunT>(Window, index);
        // Indices count from 0 and captions from 1, so index 0 becomes K1.
        const UnicodeString number(std::to_string(index + 1));
        caption = BalancerTr("Kontrollmesslauf ") + number;
        shortCaption = "K" + number;
    } else {
        return nullptr;
    }
    if (Node_TestRuns == nullptr) {
        Node_TestRuns = cxTreeList_Runs->Add();
        Node_TestRuns->SetValues(0, TcxValue(BalancerTr("Testläufe")));
        Node_CheckRuns = cxTreeList_Runs->Add();
        Node_CheckRuns->SetValues(0, TcxValue(BalancerTr("Kontrollmessläufe")));
        Node_CheckRuns->Visible = false;
    }
    TcxTreeListNode* parent = group == 1 ? Node_TestRuns : Node_CheckRuns;
    parent->Visible = true;
    // The unique pointer is moved into Runs next, so the plain pointer is taken first.
    BalanceRunT* raw = run.get();
    Runs.push_back(std::move(run));
    raw->Node = parent->AddChild();
    raw->Node->Data = static_cast<ProcedureItemT*>(raw);
    raw->ShortCaption = shortCaption;
    raw->SetCaption(caption);
    if (Window)
        raw->SecondNode = Window->AddJourneyRow(raw);
    raw->CreateFirstStage();
    return raw->Node;
}

// With two planes the sequence is initial run, test runs 1 and 2, then check runs without end;
// with one plane, test run 2 is left out. If the next run already exists, AddRun just returns its
// row.
void TFrame_RunManager::CreateNextRun() {
    const RunT* from = SelectedRun;
    if (from == nullptr)
        return;
    if (from->Group == 1 && from->Index < PlaneCount)
        AddRun(1, from->Index + 1);
    else if (from->Group == 1)
        AddRun(2, 0);
    else if (from->Group == 2)
        AddRun(2, from->Index + 1);
}

// Without a window or channel the i-th active plane is taken to be plane i.
int TFrame_RunManager::ActivePlane(int i) const {
    const EquonChannel* channel = Window ? Window->GetVibChannel(i) : nullptr;
    return channel ? channel->GetPlane() : i;
}

// Must go forward through the list, because each run builds on the value just written to its
// predecessor. If the first run has UPre 0 and URem 5 and the second URem 3, the second gets UPre
// 5 and the third 8. The first run's UPre is the starting value and is not changed.
void TFrame_RunManager::PropagatePreviousUnbalance() {
    for (std::size_t i = 1; i < Runs.size(); ++i)
        for (int k = 0; k < PlaneCount; ++k) {
            const int p = ActivePlane(k);
            Runs[i]->UPre[p] = Runs[i - 1]->UPre[p] + Runs[i - 1]->URem[p];
        }
}

namespace {
using Complex = std::complex<double>;

// Mean and spread of a plane's measured vectors: the spread is the square
// root of the covariance's larger eigenvalue over the count.
struct ScatterT {
    Complex Mean;
    double Sigma = 0.0;
    // False with fewer than two values or sums that give no finite spread.
    bool Valid = false;
};

// The fields of the statistics are sums, including Mean, and are divided by the count here. The
// real values 1 and 3 give the sums 4 and 10, so mean 2, variance 10/2 - 4 = 1 and Sigma =
// sqrt(1/2), about 0.71. A single value yields its mean but stays invalid.
ScatterT scatterOf(const MeanSigmaValueT<Complex>& s) {
    ScatterT r;
    if (s.Count == 0)
        return r;
    const double n = static_cast<double>(s.Count);
    r.Mean = s.Mean / n;
    if (s.Count < 2)
        return r;
    const double mx = r.Mean.real();
    const double my = r.Mean.imag();
    // Rounding can leave a variance just below zero for equal values.
    const double a = std::max(0.0, s.Spread1 / n - mx * mx);
    const double b = s.Spread2 / n - mx * my;
    const double c = std::max(0.0, s.Spread3 / n - my * my);
    const double half = (a - c) / 2.0;
    // The larger eigenvalue is the variance along the direction of widest scatter, so the result
    // does not depend on how the vectors are rotated.
    const double lambda = (a + c) / 2.0 + std::sqrt(half * half + b * b);
    r.Sigma = std::sqrt(lambda / n);
    r.Valid =
        std::isfinite(r.Sigma) && std::isfinite(r.Mean.real()) && std::isfinite(r.Mean.imag());
    return r;
}

// The distance of the two runs' mean vectors in the plane and factor times
// their summed spreads; nullopt when the spreads give no threshold.
struct DistanceT {
    double Distance = 0.0;
    double Threshold = 0.0;
};
// The missing result is left to the callers to judge: IsVectorSeparated takes it as not separated,
// CollectEquations as separated.
std::optional<DistanceT> meanDistance(const BalanceRunT& x, const BalanceRunT& y, int plane,
                                      double factor) {
    const ScatterT sx = scatterOf(x.GetStatistics(plane));
    const ScatterT sy = scatterOf(y.GetStatistics(plane));
    if (!sx.Valid || !sy.Valid)
        return std::nullopt;
    const double threshold = factor * (sx.Sigma + sy.Sigma);
    if (!std::isfinite(threshold))
        return std::nullopt;
    return DistanceT{std::abs(sx.Mean - sy.Mean), threshold};
}
} // namespace

// Compares run k with the first run of the list. An index outside the list or a plane other than 0
// and 1 gives false.
bool TFrame_RunManager::IsVectorSeparated(int k, int plane) {
    const auto* first = dynamic_cast<const BalanceRunT*>(GetRun(0));
    const auto* run = dynamic_cast<const BalanceRunT*>(GetRun(k));
    if (first == nullptr || run == nullptr || plane < 0 || plane > 1)
        return false;
    const auto distance = meanDistance(*run, *first, plane, VectorSeparation);
    return distance && distance->Distance > distance->Threshold;
}

// Fills elements with at most n runs whose unbalance differs in every active plane, preferring
// small NormSum. The result available is the size of the list at the last attempt and can exceed
// the number of elements; if no selection works, elements is empty.
void TFrame_RunManager::CollectEquations(int n, int& available,
                                         std::vector<EquationElementT>& elements) {
    std::vector<BalanceRunT*> chosen;
    const FindRunByStageStatesExclude notMeasured(
        1, {ProcedureItemStateT::Done, ProcedureItemStateT::Discarded});
    for (const auto& run : Runs) {
        if (notMeasured(run.get()))
            continue;
        if (!run->IsUsedForCalculation())
            continue;
        chosen.push_back(run.get());
    }
    // The stable sort keeps job order among runs with equal NormSum, so the selection is
    // reproducible.
    std::stable_sort(chosen.begin(), chosen.end(), [](const BalanceRunT* a, const BalanceRunT* b) {
        return a->NormSum < b->NormSum;
    });

    const int planes = std::clamp(PlaneCount, 1, 2);
    // A later run whose mean lies within the summed spreads of an earlier
    // one's in every plane adds no information; the one with the smaller
    // NormSum stays. Only a distance strictly below the summed spreads
    // counts, so two runs without spread always stay.
    for (std::size_t i = 0; i < chosen.size(); ++i)
        for (std::size_t j = i + 1; j < chosen.size();) {
            bool together = true;
            for (int l = 0; l < planes && together; ++l) {
                const int q = ActivePlane(l);
                // Spreads that give no threshold count as separated.
                const auto distance = meanDistance(*chosen[i], *chosen[j], q, 1.0);
                if (!distance || !(distance->Distance < distance->Threshold))
                    together = false;
            }
            if (together)
                chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
        }

    // Compares neighbouring elements plane by plane. Values 0, 5, 5 in one plane count as a
    // change, but 0, 0, 0 in the other make the answer false, as do fewer than two elements.
    auto unbalanceChanges = [&] {
        for (int l = 0; l < planes; ++l) {
            const int q = ActivePlane(l);
            bool changes = false;
            for (std::size_t t = 1; t < elements.size() && !changes; ++t)
                changes = elements[t].Unb[q] != elements[t - 1].Unb[q];
            if (!changes)
                return false;
        }
        return true;
    };

    bool wholeListTried = false;
    for (;;) {
        available = static_cast<int>(chosen.size());
        elements.clear();
        for (const BalanceRunT* run : chosen) {
            if (static_cast<int>(elements.size()) >= n)
                break;
            EquationElementT e;
            for (int q = 0; q < 2; ++q) {
                e.Vib[q] = run->MeanVib[q];
                // The unbalance in effect during the run is what it took over plus what was added.
                // UPre comes from PropagatePreviousUnbalance, so that has to be up to date before.
                e.Unb[q] = run->UPre[q] + run->UAdd[q];
            }
            elements.push_back(e);
        }
        if (unbalanceChanges())
            return;
        // With n = 3 and five runs, the attempts use runs 1, 2, 3, then 1, 2, 4, then 1, 2, 5.
        // Each attempt shortens the list, so this ends when n runs are left. The test for n >= 1
        // keeps the erase position from falling before the start.
        if (n >= 1 && available > n) {
            // The last run used gives way to the next one of the choice.
            chosen.erase(chosen.begin() + (n - 1));
            continue;
        }
        if (wholeListTried) {
            // Not even the whole job changes the unbalance in every plane.
            elements.clear();
            return;
        }
        // The flag allows one restart with Runs in job order, unsorted and unfiltered; without it
        // the loop would start over forever.
        wholeListTried = true;
        chosen.clear();
        for (const auto& run : Runs)
            chosen.push_back(run.get());
    }
}
