// The evaluation page: the list of stored results, the evaluation tree with
// its menu, drag and drop, in-place editing of descriptions, durations and
// relative weights, and the status line. The nodes and their calculations
// live in EvalTreeT; its rows are mirrored into the two tree lists here, each
// list row carrying its EvalRowT as data.
#include "PellamMultiForm.h"

#include "DateUtils.h"
#include "EvalProtocol.h"
#include "MultiText.h"
#include "Timehelper.h"

#include <algorithm>

namespace {

// Background of the cells a user may edit (240, 240, 240).
constexpr TColor EvalEditableCellColor = static_cast<TColor>(15790320);
// State image of a row whose measuring time is too short.
constexpr int EvalShortDurationImage = 10;

// These numbers are column positions: SetupEvaluationPage creates the columns of the evaluation
// list in this order, and SyncEvaluationRows uses the same index into the texts of a row. A new
// column has to be added in all three places.
enum EvalColumnT { EvalColName = 0, EvalColDescription = 1, EvalColDuration = 2, EvalColValue = 3 };

// Depth-first search below parent, by address alone. The pointer looked for is compared and never
// read, so it may belong to a row that no longer exists. The parent itself does not count as a
// match.
bool EvalSubtreeHolds(const EvalRowT& parent, const void* row) {
    for (const auto& child : parent.children)
        if (child.get() == row || EvalSubtreeHolds(*child, row))
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------------ set-up

void TForm_PellamMulti::SetupEvaluationPage() {
    // The two lists share their place through a splitter: the list of
    // stored results on top, the evaluation list filling the rest.
    const TRect place{cxTreeList_Values->Left(), cxTreeList_Values->Top(),
                      cxTreeList_Eval->Left() + cxTreeList_Eval->Width(),
                      cxTreeList_Eval->Top() + cxTreeList_Eval->Height()};
    // The rectangle runs from the top left corner of the upper list to the bottom right corner of
    // the lower one. It has to be read before the lists change parent, since their positions then
    // count from the panel.
    Panel_EvalLists = PlaceControl<TPanel>(this, TabSheet_Evaluation, "Panel_EvalLists", place.Left,
                                           place.Top, place.Width(), place.Height());
    Panel_EvalLists->BevelOuter = bvNone;
    Panel_EvalLists->SetCaption("");
    const int valuesHeight = 177;
    // The order matters for the alignment: the upper list takes the top edge first, the splitter
    // follows directly below it at 177, and the evaluation list gets whatever is left.
    cxTreeList_Values->SetParent(Panel_EvalLists);
    cxTreeList_Values->SetBounds(0, 0, place.Width(), valuesHeight);
    cxTreeList_Values->SetAlign(alTop);
    Splitter_EvalTreeList = PlaceControl<TSplitter>(this, Panel_EvalLists, "Splitter_EvalTreeList",
                                                    0, valuesHeight, place.Width(), 5);
    // A splitter starts aligned left: its height follows once aligned on top.
    Splitter_EvalTreeList->SetAlign(alTop);
    Splitter_EvalTreeList->SetBounds(0, valuesHeight, place.Width(), 5);
    Splitter_EvalTreeList->Cursor = crVSplit;
    cxTreeList_Eval->SetParent(Panel_EvalLists);
    cxTreeList_Eval->SetAlign(alClient);

    // The item member is a reference to the pointer in the form, so the loop below both creates
    // the menu entry and fills the member that the other methods use.
    struct EntryT {
        TMenuItem*& item;
        const char* name;
        const char* caption;
        void (TForm_PellamMulti::*handler)(TObject*);
    };
    // The order here is the order in the menu. An entry with a null handler is created without a
    // click action.
    const EntryT entries[] = {
        {MenuItem_EvalClear, "MenuItem_EvalClear", "Werte löschen",
         &TForm_PellamMulti::MenuItem_EvalClearClick},
        {MenuItem_EvalRemove, "MenuItem_EvalRemove", "Eintrag entfernen",
         &TForm_PellamMulti::MenuItem_EvalRemoveClick},
        {MenuItem_EvalAddA8, "MenuItem_EvalAddA8", "A(8) Berechnung anlegen",
         &TForm_PellamMulti::MenuItem_EvalAddA8Click},
        {MenuItem_EvalEditDesc, "MenuItem_EvalEditDesc", "Bezeichnung eingeben",
         &TForm_PellamMulti::MenuItem_EvalEditDescClick},
        {MenuItem_EvalEditDuration, "MenuItem_EvalEditDuration", "Dauer eingeben",
         &TForm_PellamMulti::MenuItem_EvalEditDurationClick},
        {MenuItem_EvalRelative, "MenuItem_EvalRelative", "Relatives Gewicht",
         &TForm_PellamMulti::MenuItem_EvalRelativeClick},
        {MenuItem_EvalSaveProtocol, "MenuItem_EvalSaveProtocol", "Protokoll schreiben",
         &TForm_PellamMulti::MenuItem_EvalSaveProtocolClick},
        {MenuItem_EvalPrint, "MenuItem_EvalPrint", "Bericht drucken",
         &TForm_PellamMulti::MenuItem_EvalPrintClick},
        {MenuItem_EvalFadeIn, "MenuItem_EvalFadeIn", "Ereignis einblenden",
         &TForm_PellamMulti::MenuItem_EvalFadeInClick},
        {MenuItem_EvalFadeOut, "MenuItem_EvalFadeOut", "Ereignis ausblenden",
         &TForm_PellamMulti::MenuItem_EvalFadeOutClick},
        {MenuItem_EvalMarkedClear, "MenuItem_EvalMarkedClear", "Markiertes Ereignis löschen",
         nullptr},
        {MenuItem_EvalAllEvalClear, "MenuItem_EvalAllEvalClear", "Alle Ereignisse löschen",
         nullptr},
    };
    for (const EntryT& e : entries) {
        e.item = new TMenuItem(this);
        e.item->SetName(e.name);
        // Translated with the window's other captions.
        e.item->SetCaption(e.caption);
        // The handler is copied into the lambda because the table is local to this method and gone
        // by the time an entry is clicked.
        if (e.handler)
            e.item->OnClick = [this, handler = e.handler](TObject* sender) {
                (this->*handler)(sender);
            };
        PopupMenu_EvalTree->Items()->Add(e.item);
    }
    SaveDialog_Eval = new TSaveDialog(this);
    SaveDialog_Eval->SetName("SaveDialog_Eval");
    SaveDialog_Eval->Title = MultiTr("Protokolldatei");
    SaveDialog_Eval->Filter = MultiTr("Text (*.txt)|*.txt|Alle Dateien (*.*)|*.*");

    // The list of stored results: dragged from, never edited; rows in the
    // order of the storage.
    cxTreeList_Values->DragMode = dmAutomatic;
    struct ColumnT {
        const char* caption;
        int width;
    };
    // "Zeit" holds a date and a time whole ("28.12.2026 05:08:26").
    const ColumnT valueColumns[] = {{"Messung", 371}, {"Zeit", 130}, {"Wert", 82}};
    // The creation order gives the column numbers 0 to 2 that FillValuesRow writes to.
    for (const ColumnT& c : valueColumns) {
        TcxTreeListColumn* column = cxTreeList_Values->CreateColumn();
        column->Caption = MultiTr(c.caption);
        column->Width = c.width;
        column->ReadOnly = true;
    }

    const ColumnT evalColumns[] = {
        {"Hierarchie", 150}, {"Bezeichnung", 240}, {"Dauer", 62}, {"Wert", 130}};
    // The order must match EvalColumnT, which addresses these columns by number from here on.
    for (const ColumnT& c : evalColumns) {
        TcxTreeListColumn* column = cxTreeList_Eval->CreateColumn();
        column->Caption = MultiTr(c.caption);
        column->Width = c.width;
    }
    // Hierarchy and value come from the evaluation and are closed for good. Description and
    // duration stay open at column level, and cxTreeList_EvalEditing decides for each row.
    cxTreeList_Eval->Columns(EvalColName)->ReadOnly = true;
    cxTreeList_Eval->Columns(EvalColValue)->ReadOnly = true;
    cxTreeList_Eval->StateImages = ImageList_TreeIcon;

    // Editors of the description and duration cells.
    evalDurationEditor.Editor = ekCombo;
    evalDurationEditor.Items = {"00:01:00", "00:05:00", "00:10:00", "00:30:00",
                                "01:00:00", "02:00:00", "04:00:00", "08:00:00"};
    // Describes one or two digits for the hours and 00 to 59 for minutes and seconds: "8:30:00"
    // fits, "8:60:00" does not. The hours are not limited to a day.
    evalDurationEditor.EditMask = R"((\d?\d):[0-5]\d:[0-5]\d)";
    evalDescriptionEditor.Editor = ekText;
    evalDescriptionEditor.MaxLength = 40;
    evalRelativeEditor.Editor = ekCombo;
    // The leading blanks only line the numbers up; cxTreeList_EvalEdited trims them off before it
    // converts the text.
    evalRelativeEditor.Items = {"    0%", "  10%", "  20%", "  30%", "  40%", "  50%",
                                "  60%",  "  70%", "  80%", "  90%", "100%"};
    // Describes whole numbers from 0 to 100 with an optional percent sign. cxTreeList_EvalEdited
    // handles both spellings.
    evalRelativeEditor.EditMask = R"((([01]?\d|[0-9][0-9])|(100))%?)";

    // The editor depends on the row as well as on the column, so it is chosen each time a cell is
    // about to be edited.
    for (int c : {EvalColDescription, EvalColDuration})
        cxTreeList_Eval->Columns(c)->OnGetEditingProperties =
            [this](TcxTreeListColumn* column, TcxTreeListNode* node, TcxEditProperties& p) {
                cxTreeList_Eval_GetEditingProperties(column, node, p);
            };
    cxTreeList_Eval->Columns(EvalColDuration)->OnGetDisplayText =
        [this](TcxTreeListColumn* column, TcxTreeListNode* node, UnicodeString& text) {
            cxTreeList_Eval_DurationGetDisplayText(column, node, text);
        };

    cxTreeList_Eval->OnClick = [this](TObject* s) { cxTreeList_EvalClick(s); };
    cxTreeList_Eval->OnContextPopup = [this](TObject* s, TPoint p, bool& handled) {
        cxTreeList_EvalContextPopup(s, p, handled);
    };
    cxTreeList_Eval->OnCustomDrawDataCell = [this](TcxTreeList* s, TCanvas& canvas,
                                                   TcxTreeListNode* node, TcxTreeListColumn* column,
                                                   const TRect& r, bool& done) {
        cxTreeList_EvalCustomDrawCell(s, canvas, node, column, r, done);
    };
    cxTreeList_Eval->OnDeletion = [this](TObject* s, TcxTreeListNode* node) {
        cxTreeList_EvalDeletion(s, node);
    };
    cxTreeList_Eval->OnDragOver = [this](TObject* s, TObject* source, int x, int y,
                                         TDragState state, bool& accept) {
        cxTreeList_EvalDragOver(s, source, x, y, state, accept);
    };
    cxTreeList_Eval->OnDragDrop = [this](TObject* s, TObject* source, int x, int y) {
        cxTreeList_EvalDragDrop(s, source, x, y);
    };
    cxTreeList_Eval->OnEdited = [this](TcxTreeList* s, TcxTreeListColumn* column) {
        cxTreeList_EvalEdited(s, column);
    };
    cxTreeList_Eval->OnEditing = [this](TcxTreeList* s, TcxTreeListColumn* column, bool& allow) {
        cxTreeList_EvalEditing(s, column, allow);
    };
    cxTreeList_Eval->OnEditValueChanged = [this](TcxTreeList* s, TcxTreeListColumn* column) {
        cxTreeList_EvalEditValueChanged(s, column);
    };
    // The event names only its sender, so the row that had the focus before comes from
    // evalPreviousFocus. The handler receives its value as an argument before it stores the new
    // row there.
    cxTreeList_Eval->OnFocusedNodeChanged = [this](TObject* s) {
        cxTreeList_EvalFocusedNodeChanged(s, evalPreviousFocus, cxTreeList_Eval->FocusedNode());
    };
    cxTreeList_Eval->OnGetNodeImageIndex = [this](TcxTreeList* s, TcxTreeListNode* node,
                                                  TcxTreeListImageIndexType type, int& index) {
        cxTreeList_EvalGetNodeImageIndex(s, node, type, index);
    };
    Splitter_EvalTreeList->OnCanResize = [this](TObject* s, int& size, bool& accept) {
        Splitter_EvalTreeListCanResize(s, size, accept);
    };

    // The evaluation tree knows nothing of the two list controls; its refresh signal is what
    // brings them up to date.
    evaluationTree.OnRefresh = [this] { SyncEvaluationLists(); };
}

// ------------------------------------------------------- rows and nodes

EvalRowT* TForm_PellamMulti::EvalRowOf(TcxTreeListNode* node) const {
    // Only a row still in the evaluation: the list may hold a row whose
    // evaluation row went away until the next refresh.
    if (!node || !cxTreeList_Eval->Contains(node) || !node->Data)
        return nullptr;
    // The data pointer is cast only after its address was found in the evaluation; until then it
    // may point to a deleted row.
    return EvalSubtreeHolds(evaluationTree.evalList, node->Data)
               ? static_cast<EvalRowT*>(node->Data)
               : nullptr;
}

// Gives null for a missing list row, for one that has lost its evaluation row and for an
// evaluation row without a node, so callers need a single test. The node belongs to its row: do
// not hold the pointer across a deletion.
EvalNodeT* TForm_PellamMulti::EvalNodeOf(TcxTreeListNode* node) const {
    EvalRowT* row = EvalRowOf(node);
    return row ? row->node.get() : nullptr;
}

// Counterpart of EvalRowOf for the stored results. These form a flat list, so only the direct
// children are searched.
EvalRowT* TForm_PellamMulti::ValuesRowOf(TcxTreeListNode* node) const {
    if (!node || !cxTreeList_Values->Contains(node) || !node->Data)
        return nullptr;
    for (const auto& row : evaluationTree.valuesList.children)
        if (row.get() == node->Data)
            return row.get();
    return nullptr;
}

// The way back from an evaluation row to its list row, by a walk over the list. It finds a new row
// only after the lists were synchronised. Null is accepted, so the outcome of a failed search can
// be passed straight in.
TcxTreeListNode* TForm_PellamMulti::EvalListRowOf(const EvalRowT* row) const {
    if (!row)
        return nullptr;
    for (TcxTreeListNode* n = cxTreeList_Eval->TopNode(); n; n = n->GetNext())
        if (n->Data == row)
            return n;
    return nullptr;
}

// Brings one level of the list in line with the children of parent, then descends. Rows that still
// match are kept, which keeps their focus and expansion. With list rows A B C D and children A C
// E, A stays, B is deleted to reach C, D is deleted because E is not found, and E is appended.
void TForm_PellamMulti::SyncEvaluationRows(TcxTreeListNode* listParent, const EvalRowT& parent) {
    // The top level has no parent row, so null stands for the list itself in both helpers.
    auto listChild = [&](int i) {
        return listParent ? listParent->Items(i) : cxTreeList_Eval->Items(i);
    };
    auto listCount = [&] { return listParent ? listParent->Count() : cxTreeList_Eval->Count(); };
    // Evaluation rows are only appended or deleted: a list row either has
    // its evaluation row further on or has lost it.
    int i = 0;
    for (const auto& child : parent.children) {
        int j = i;
        while (j < listCount() && listChild(j)->Data != child.get())
            ++j;
        const bool found = j < listCount();
        // Number of list rows to drop before this child: those skipped on the way to its row, or
        // all the remaining ones if it has none yet.
        const int stale = found ? j - i : listCount() - i;
        // The index stays at i because the following rows move up with each deletion. Each
        // deletion also raises cxTreeList_EvalDeletion, which leaves the evaluation alone while
        // evalSyncing is set.
        for (int k = 0; k < stale; ++k)
            cxTreeList_Eval->Delete(listChild(i));
        TcxTreeListNode* row = found ? listChild(i) : cxTreeList_Eval->AddChild(listParent);
        row->Data = child.get();
        // An empty text is stored as a null value, not as an empty string: the editing handlers
        // use IsNull to tell an unfilled cell.
        for (int c = 0; c < 4; ++c)
            row->SetValues(c, child->texts[c].IsEmpty() ? TcxValue() : TcxValue(child->texts[c]));
        SyncEvaluationRows(row, *child);
        ++i;
    }
    // Whatever is left behind the last child has lost its evaluation row. With no children at all
    // this clears the level.
    while (listCount() > i)
        cxTreeList_Eval->Delete(listChild(i));
}

void TForm_PellamMulti::SyncEvaluationLists() {
    // Both pointers are kept only for comparison, since the synchronisation may delete the list
    // row. If the evaluation row has gone already, focusedRow is null here and the change shows in
    // the list row instead.
    TcxTreeListNode* focused = cxTreeList_Eval->FocusedNode();
    const EvalRowT* focusedRow = EvalRowOf(focused);
    // While this is set, the deletion handler does not delete evaluation rows, which would change
    // the children being walked, and the focus handler does not report passing focus changes.
    evalSyncing = true;
    try {
        SyncEvaluationRows(nullptr, evaluationTree.evalList);
    } catch (...) {
        // If the flag stayed set after an exception, rows deleted by the user later would no
        // longer be removed from the evaluation.
        evalSyncing = false;
        throw;
    }
    evalSyncing = false;
    // A stored result is hidden while its row is marked invisible, as cxTreeList_EvalDragDrop does
    // with a result that has been dropped into the evaluation.
    for (int i = 0; i < cxTreeList_Values->Count(); ++i) {
        TcxTreeListNode* n = cxTreeList_Values->Items(i);
        if (const EvalRowT* row = ValuesRowOf(n))
            n->Visible = row->visible;
    }
    // The marked row went with its evaluation row: tell the mode window.
    if (focusedRow != EvalRowOf(cxTreeList_Eval->FocusedNode()) ||
        focused != cxTreeList_Eval->FocusedNode())
        cxTreeList_EvalFocusedNodeChanged(cxTreeList_Eval, focused, cxTreeList_Eval->FocusedNode());
    // Cell colours and state images depend on the nodes and not on the cell texts, so both lists
    // are redrawn even where no text has changed.
    cxTreeList_Eval->Invalidate();
    cxTreeList_Values->Invalidate();
}

// ------------------------------------------------------- storage side

void TForm_PellamMulti::AddToEvaluationTree(ResultT* result) {
    // RemoveFromEvaluationTree has the same condition; both must change together, or rows would be
    // added that are never taken out.
    if (!result || !(IsWholeBodyType() || IsHandArmType()))
        return;
    EvalRowT* row = evaluationTree.valuesList.AddChild();
    // This pointer is also the key by which RemoveFromEvaluationTree finds the row again.
    row->result = result;
    TcxTreeListNode* node = cxTreeList_Values->Add();
    // Has to be set before the cells are filled, because FillValuesRow gets its evaluation row
    // through the data pointer.
    node->Data = row;
    FillValuesRow(node);
}

// Can be called again for an existing row to renew its cells. A list row without a known
// evaluation row or without a result is left as it is.
void TForm_PellamMulti::FillValuesRow(TcxTreeListNode* valuesRow) {
    const EvalRowT* row = ValuesRowOf(valuesRow);
    if (!row || !row->result)
        return;
    const ResultT& r = *row->result;
    valuesRow->SetValues(0, r.GetRemarkLine());
    valuesRow->SetValues(1, DateTimeToStr(r.time));
    valuesRow->SetValues(2, FormatValueCapped(r.total) + u" m/s\u00B2");
    valuesRow->Visible = row->visible;
}

// Undoes AddToEvaluationTree and also takes the result out of the evaluation if it was dropped
// there. A result that is not listed changes nothing.
void TForm_PellamMulti::RemoveFromEvaluationTree(ResultT* result) {
    if (!result || !(IsWholeBodyType() || IsHandArmType()))
        return;
    TcxTreeListNode* valuesNode = nullptr;
    EvalRowT* valuesRow = nullptr;
    // From the end: the store empties newest first.
    for (int i = cxTreeList_Values->Count() - 1; i >= 0 && !valuesNode; --i) {
        EvalRowT* row = ValuesRowOf(cxTreeList_Values->Items(i));
        if (row && row->result == result) {
            valuesNode = cxTreeList_Values->Items(i);
            valuesRow = row;
        }
    }
    if (!valuesNode)
        return;
    // The evaluation is searched while valuesRow still exists, as the search goes by that row. A
    // result that was never dropped has no holder.
    if (EvalRowT* holder = evaluationTree.FindNodeOfSource(valuesRow)) {
        if (holder->node && !holder->node->IsRemovable()) {
            // An axis row of a three-axis measurement stays: without its
            // result the measurement has no value until the axis is
            // measured or weighted again, rather than a value of the
            // remaining axes alone.
            holder->node->Clear();
        } else {
            // The parent must be read first: deleting the child destroys holder. The clean-up goes
            // up one level only, so removing the sole measurement of an activity takes the
            // activity too, while the row above the activity stays even if it is now empty.
            EvalRowT* parent = holder->parent;
            parent->DeleteChild(holder);
            // An activity or handle left empty goes too (never the root).
            if (parent != &evaluationTree.evalList && parent->ChildCount() == 0 && parent->parent)
                parent->parent->DeleteChild(parent);
        }
    }
    // Recomputed before the stored row is deleted, so that a refresh still finds each row of the
    // upper list paired with its evaluation row. The list row goes last, directly after the row
    // its data points to.
    evaluationTree.Recompute();
    evaluationTree.valuesList.DeleteChild(valuesRow);
    cxTreeList_Values->Delete(valuesNode);
}

// ------------------------------------------------------- drag and drop

void TForm_PellamMulti::cxTreeList_EvalDragOver(TObject* Sender, TObject* Source, int X, int Y,
                                                TDragState /*State*/, bool& Accept) {
    // Refused unless everything below agrees. Only rows of the upper list can be dragged here;
    // moving rows within the evaluation list is not accepted.
    Accept = false;
    if (!Source || Source->ClassName() != "TcxTreeList" || Source == cxTreeList_Eval ||
        Source != cxTreeList_Values || Sender != cxTreeList_Eval)
        return;
    EvalNodeT* target = EvalNodeOf(cxTreeList_Eval->HitTest(X, Y).HitNode);
    // The drag source names only the list, so the row being dragged is taken to be its focused
    // one. The drop handler does the same.
    EvalRowT* dragged = ValuesRowOf(cxTreeList_Values->FocusedNode());
    Accept = target && dragged && target->CanAccept(dragged);
}

void TForm_PellamMulti::cxTreeList_EvalDragDrop(TObject* Sender, TObject* /*Source*/, int X,
                                                int Y) {
    // Looks up both rows again and repeats the check of the drag-over handler, as the drop brings
    // its own position.
    EvalRowT* dragged = ValuesRowOf(cxTreeList_Values->FocusedNode());
    EvalNodeT* target = EvalNodeOf(cxTreeList_Eval->HitTest(X, Y).HitNode);
    if (dragged && target && target->CanAccept(dragged)) {
        // The measurement is added and the stored row marked as hidden before the recalculation,
        // so that a refresh shows both at once. Only after that can the new list row be found and
        // scrolled into view.
        target->AddMeasurement(dragged);
        dragged->visible = false;
        evaluationTree.Recompute();
        if (TcxTreeListNode* holder = EvalListRowOf(evaluationTree.FindNodeOfSource(dragged)))
            holder->MakeVisible();
    }
    // Runs after a refused drop as well and renews the status line and the marked exposure for the
    // focused row.
    cxTreeList_EvalClick(Sender);
}

// ------------------------------------------------------- context menu

// The menu serves the evaluation list and the storage grid: each shows its
// own entries of it.
void TForm_PellamMulti::HideEvaluationMenuItems() {
    // A new entry of the menu has to be listed here too; otherwise it would remain visible in both
    // places that use the menu.
    TMenuItem* const all[] = {
        MenuItem_EvalClear,        MenuItem_EvalRemove,       MenuItem_EvalAddA8,
        MenuItem_EvalEditDesc,     MenuItem_EvalEditDuration, MenuItem_EvalRelative,
        MenuItem_EvalSaveProtocol, MenuItem_EvalPrint,        MenuItem_EvalFadeIn,
        MenuItem_EvalFadeOut,      MenuItem_EvalMarkedClear,  MenuItem_EvalAllEvalClear};
    for (TMenuItem* item : all)
        item->Visible = false;
}

// Decides what the menu offers. On the name column of a row the entries follow from what its node
// permits, on the other columns there is no menu, and below the rows a daily exposure can be
// added.
void TForm_PellamMulti::cxTreeList_EvalContextPopup(TObject* /*Sender*/, TPoint MousePos,
                                                    bool& Handled) {
    HideEvaluationMenuItems();
    const TcxTreeListHitTest hit = cxTreeList_Eval->HitTest(MousePos.X, MousePos.Y);
    if (hit.HitNode) {
        EvalNodeT* node = EvalNodeOf(hit.HitNode);
        if (!node || hit.HitColumn != cxTreeList_Eval->Columns(EvalColName)) {
            // Reporting the event as handled keeps the menu from opening.
            Handled = true;
            return;
        }
        // The entries act on the focused row.
        cxTreeList_Eval->SetFocusedNode(hit.HitNode);
        MenuItem_EvalClear->Visible = node->value > 0 && !node->IsBound();
        MenuItem_EvalRemove->Visible = node->IsRemovable();
        MenuItem_EvalEditDesc->Visible = node->IsDescriptionEditable();
        MenuItem_EvalEditDuration->Visible = node->IsDurationEditable();
        MenuItem_EvalRelative->Visible = node->IsRelativeWeightEditable();
        // The protocol entry needs a daily exposure under the mouse, but the validity test covers
        // all daily exposures and not just this one.
        MenuItem_EvalSaveProtocol->Visible = (IsWholeBodyType() || IsHandArmType()) &&
                                             node->IsDailyExposure() &&
                                             evaluationTree.AllDailyExposuresValid();
    } else {
        // Without a focused row the protocol entry later passes a null row to
        // WriteEvaluationProtocol instead of the row marked before.
        cxTreeList_Eval->SetFocusedNode(nullptr);
        MenuItem_EvalAddA8->Visible = true;
        MenuItem_EvalSaveProtocol->Visible = evaluationTree.AllDailyExposuresValid();
    }
    cxTreeList_Eval->PopupMenu = PopupMenu_EvalTree;
}

void TForm_PellamMulti::MenuItem_EvalClearClick(TObject* /*Sender*/) {
    if (EvalNodeT* node = EvalNodeOf(cxTreeList_Eval->FocusedNode())) {
        node->Clear();
        evaluationTree.Recompute();
    }
}

// Deletes only the list row itself; cxTreeList_EvalDeletion then removes the evaluation row behind
// it.
void TForm_PellamMulti::MenuItem_EvalRemoveClick(TObject* /*Sender*/) {
    TcxTreeListNode* focused = cxTreeList_Eval->FocusedNode();
    EvalNodeT* node = EvalNodeOf(focused);
    if (!node || !node->IsRemovable())
        return;
    // An emptied parent row stays: the user removes it on its own.
    cxTreeList_Eval->Delete(focused);
    // The node went with its row in the deletion above and must not be used any more.
    evaluationTree.Recompute();
}

void TForm_PellamMulti::MenuItem_EvalAddA8Click(TObject* /*Sender*/) {
    evaluationTree.AddDailyExposure();
}

void TForm_PellamMulti::MenuItem_EvalEditDescClick(TObject* /*Sender*/) {
    // Only moves the focus to the cell. Whether the cell can be edited is still decided by
    // cxTreeList_EvalEditing.
    cxTreeList_Eval->SetFocusedColumn(cxTreeList_Eval->Columns(EvalColDescription));
}

void TForm_PellamMulti::MenuItem_EvalEditDurationClick(TObject* /*Sender*/) {
    cxTreeList_Eval->SetFocusedColumn(cxTreeList_Eval->Columns(EvalColDuration));
}

void TForm_PellamMulti::MenuItem_EvalRelativeClick(TObject* /*Sender*/) {
    // The weight is entered in the description column; the entry only
    // shows that the row takes one.
}

void TForm_PellamMulti::MenuItem_EvalSaveProtocolClick(TObject* /*Sender*/) {
    if (!SaveDialog_Eval->Execute())
        return;
    UnicodeString fileName = SaveDialog_Eval->FileName;
    // The focused row may be null here, when the menu was opened below the rows.
    const int rc = WriteEvaluationProtocol(evaluationTree,
                                           EvalRowOf(cxTreeList_Eval->FocusedNode()), fileName);
    // Zero means success; every other return code leads to the same error text.
    const UnicodeString text =
        rc == 0 ? MultiTr("Datei ") + "\"" + fileName + MultiTr("\" gespeichert.")
                : MultiTr("Fehler beim Schreiben der Datei ") + "\"" + fileName + "\".";
    StatusBar_EvalTreeList->Panels()->Items(0)->SetText(text);
}

void TForm_PellamMulti::MenuItem_EvalPrintClick(TObject* /*Sender*/) {
    PrintReport();
}

void TForm_PellamMulti::MenuItem_EvalFadeInClick(TObject* /*Sender*/) {
    // Both fade entries make the same call, which is not told which of them was chosen.
    SetEventFaded();
}

void TForm_PellamMulti::MenuItem_EvalFadeOutClick(TObject* /*Sender*/) {
    SetEventFaded();
}

// ------------------------------------------------------- marking a row

void TForm_PellamMulti::cxTreeList_EvalClick(TObject* /*Sender*/) {
    TcxTreeListNode* focused = cxTreeList_Eval->FocusedNode();
    EvalNodeT* node = EvalNodeOf(focused);
    UnicodeString text;
    // The text stays empty for a row without the warning, which also clears a warning left by the
    // row clicked before.
    if (node && node->shortDuration)
        GetShortDurationWarning(text);
    StatusBar_EvalTreeList->Panels()->Items(0)->SetText(text);
    // The focused row is passed as the previous one too. Clicking a daily exposure without
    // children therefore reports "empty", because the previous row is not null.
    cxTreeList_EvalFocusedNodeChanged(cxTreeList_Eval, focused, focused);
}

void TForm_PellamMulti::cxTreeList_EvalFocusedNodeChanged(TObject* /*Sender*/,
                                                          TcxTreeListNode* PrevFocusedNode,
                                                          TcxTreeListNode* FocusedNode) {
    // Stored before the test for a running synchronisation, so that the previous row is right for
    // the next change. SyncEvaluationLists makes up for the skipped report at its end.
    evalPreviousFocus = FocusedNode;
    if (evalSyncing)
        return;
    UnicodeString text;
    // Three outcomes: no node gives an empty text, a row normally gives its name, and a daily
    // exposure without children gives "empty", or an empty text if no row was focused before. The
    // name is compared with the translated caption.
    if (EvalNodeT* node = EvalNodeOf(FocusedNode)) {
        text = node->name;
        if (!FocusedNode->HasChildren() && text == MultiTr("Tagesbelastung"))
            text = PrevFocusedNode ? UnicodeString("empty") : UnicodeString();
    }
    PrintMarkedExposure(text);
}

void TForm_PellamMulti::cxTreeList_EvalGetNodeImageIndex(TcxTreeList* /*Sender*/,
                                                         TcxTreeListNode* ANode,
                                                         TcxTreeListImageIndexType AIndexType,
                                                         int& AIndex) {
    // Only the state image of the two upper levels is set here. In all other cases the index keeps
    // the value the list passed in.
    if (AIndexType != tlitStateIndex || !ANode || ANode->Level() > 1)
        return;
    if (EvalNodeT* node = EvalNodeOf(ANode); node && node->shortDuration)
        AIndex = EvalShortDurationImage;
}

// ------------------------------------------------------- editing

void TForm_PellamMulti::cxTreeList_EvalEditing(TcxTreeList* /*Sender*/, TcxTreeListColumn* AColumn,
                                               bool& Allow) {
    EvalNodeT* node = EvalNodeOf(cxTreeList_Eval->FocusedNode());
    // Closed by default, so a row without a node and the name and value columns never open an
    // editor.
    Allow = false;
    if (!node || !AColumn)
        return;
    if (AColumn->ItemIndex() == EvalColDescription)
        Allow = node->IsDescriptionEditable() || node->IsRelativeWeightEditable();
    else if (AColumn->ItemIndex() == EvalColDuration)
        Allow = node->IsDurationEditable();
}

void TForm_PellamMulti::cxTreeList_Eval_GetEditingProperties(TcxTreeListColumn* Sender,
                                                             TcxTreeListNode* ANode,
                                                             TcxEditProperties& AProperties) {
    // Leaves the properties untouched where the cell is not editable. A description takes free
    // text of up to 40 characters, a relative weight the list of percentages.
    EvalNodeT* node = EvalNodeOf(ANode);
    if (!node || !Sender)
        return;
    if (Sender->ItemIndex() == EvalColDescription) {
        if (node->IsDescriptionEditable())
            AProperties = evalDescriptionEditor;
        else if (node->IsRelativeWeightEditable())
            AProperties = evalRelativeEditor;
    } else if (Sender->ItemIndex() == EvalColDuration && node->IsDurationEditable()) {
        AProperties = evalDurationEditor;
    }
}

void TForm_PellamMulti::cxTreeList_EvalCustomDrawCell(TcxTreeList* /*Sender*/, TCanvas& ACanvas,
                                                      TcxTreeListNode* ANode,
                                                      TcxTreeListColumn* AColumn,
                                                      const TRect& /*ARect*/, bool& /*Done*/) {
    EvalNodeT* node = EvalNodeOf(ANode);
    if (!node || !AColumn)
        return;
    const int column = AColumn->ItemIndex();
    // Rows without a parent show their value in bold.
    if (column == EvalColValue && !ANode->Parent())
        ACanvas.Font.Style = TFontStyles{fsBold};
    // The same conditions as in cxTreeList_EvalEditing: the background promises an editable cell,
    // so both have to change together. Only the canvas is prepared; the drawing itself stays with
    // the list.
    const bool editable = (column == EvalColDescription &&
                           (node->IsRelativeWeightEditable() || node->IsDescriptionEditable())) ||
                          (column == EvalColDuration && node->IsDurationEditable());
    // The focused cell keeps its highlight.
    if (editable && !(ANode->Focused() && AColumn == cxTreeList_Eval->FocusedColumn()))
        ACanvas.Brush.Color = EvalEditableCellColor;
}

void TForm_PellamMulti::cxTreeList_Eval_DurationGetDisplayText(TcxTreeListColumn* /*Sender*/,
                                                               TcxTreeListNode* ANode,
                                                               UnicodeString& Value) {
    // Pos counts from 1 and gives 0 if there is no colon. If a time is shown while the cell is
    // still null, the cell itself gets a zero duration; the shown text is not changed here.
    if (ANode && Value.Pos(":") > 0 && ANode->Values(EvalColDuration).IsNull())
        ANode->SetValues(EvalColDuration, "00:00:00");
}

// Follows the editor while the cell is still being edited. The description goes to the node at
// once, whereas duration and relative weight reach it in cxTreeList_EvalEdited.
void TForm_PellamMulti::cxTreeList_EvalEditValueChanged(TcxTreeList* /*Sender*/,
                                                        TcxTreeListColumn* AColumn) {
    // Moves the text of the editor into the cell; without it the value read below would be the one
    // from before the change.
    cxTreeList_Eval->PostEditValue();
    TcxTreeListNode* focused = cxTreeList_Eval->FocusedNode();
    EvalNodeT* node = EvalNodeOf(focused);
    if (!node || !AColumn)
        return;
    // Read after posting. A duration is turned into seconds and back to bring it into one form:
    // "8:30:00" becomes 30600 seconds and then "08:30:00".
    const TcxValue value = focused->Values(AColumn->ItemIndex());
    if (AColumn->ItemIndex() == EvalColDescription && node->IsDescriptionEditable() &&
        !value.IsNull())
        node->description = value.AsString();
    // The duration cell always holds a normalised "hh:mm:ss".
    if (AColumn->ItemIndex() == EvalColDuration && !value.IsNull())
        focused->SetValues(EvalColDuration,
                           SecondsToTimeString(TimeStringToSeconds(value.AsString(), ":")));
}

// Takes the finished edit over into the node and recalculates. Description and weight share a
// column, so the node decides how the text is read.
void TForm_PellamMulti::cxTreeList_EvalEdited(TcxTreeList* /*Sender*/, TcxTreeListColumn* AColumn) {
    TcxTreeListNode* focused = cxTreeList_Eval->FocusedNode();
    EvalNodeT* node = EvalNodeOf(focused);
    if (!node || !AColumn)
        return;
    const int column = AColumn->ItemIndex();
    const TcxValue value = focused->Values(column);
    if (column == EvalColDescription && node->IsRelativeWeightEditable() && !value.IsNull()) {
        // The percent sign is expected at the end and cut off for the conversion: "  40%" becomes
        // "40" and the weight 0.4. A typed "40" gives the same weight, and the sign is added in
        // the cell only. Text that is not a number counts as 0.
        UnicodeString text = value.AsString();
        if (text.Pos("%") > 0)
            text = text.SubString(1, text.Length() - 1);
        else
            focused->SetValues(column, text + "%");
        node->SetRelativeWeight(StrToFloatDef(text.Trim(), 0.0) * 0.01);
    } else if (column == EvalColDescription && node->IsDescriptionEditable() && !value.IsNull()) {
        node->description = value.AsString();
    } else if (column == EvalColDuration && !value.IsNull()) {
        node->duration = TimeStringToSeconds(value.AsString(), ":");
    }
    // Also reached when the cell was null and none of the branches applied, so the row is
    // rewritten and the evaluation recalculated after every edit of a known row.
    node->WriteRow();
    evaluationTree.Recompute();
}

// ------------------------------------------------------- deleting rows

void TForm_PellamMulti::cxTreeList_EvalDeletion(TObject* /*Sender*/, TcxTreeListNode* ANode) {
    // Done ahead of the test for a running synchronisation, because those deletions too would
    // leave a pointer to a row that no longer exists.
    if (evalPreviousFocus == ANode)
        evalPreviousFocus = nullptr;
    // Rows the refresh removes have lost their evaluation rows already. The
    // row is out of the list by now: its evaluation row is looked up in the
    // evaluation alone (child rows come first, so their parent is still there).
    if (evalSyncing || !ANode || !ANode->Data ||
        !EvalSubtreeHolds(evaluationTree.evalList, ANode->Data))
        return;
    // The search above found this address in the evaluation, so the pointer can be read. Deleting
    // the row through its parent takes its children and its node along.
    auto* row = static_cast<EvalRowT*>(ANode->Data);
    if (row->parent)
        row->parent->DeleteChild(row);
}

// ------------------------------------------------------- splitter

void TForm_PellamMulti::Splitter_EvalTreeListCanResize(TObject* /*Sender*/, int& NewSize,
                                                       bool& Accept) {
    // Keeps the minimum size free on both sides, for the upper list as well as for the evaluation
    // list below.
    const int minSize = Splitter_EvalTreeList->MinSize;
    // The mode windows move the label into their print group: its top
    // counts on the page, as the lists and the status line do.
    TPoint label{0, Label_UseReport->Top()};
    // Goes through screen coordinates because the label may sit in another parent, whose own
    // offset would otherwise be missing from the limit.
    if (const TControl* parent = Label_UseReport->Parent())
        label = TabSheet_Evaluation->ScreenToClient(parent->ClientToScreen(label));
    Accept =
        NewSize > minSize && NewSize < label.Y - 8 - StatusBar_EvalTreeList->Height() - minSize;
}

void TForm_PellamMulti::Splitter_EvalCanResize(TObject* Sender, int& NewSize, bool& Accept) {
    // Shares the limits of the splitter between the lists, including its minimum size, whichever
    // splitter is the sender.
    Splitter_EvalTreeListCanResize(Sender, NewSize, Accept);
}
