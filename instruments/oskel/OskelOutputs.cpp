// The reporter tree of the page "Melder": e-mail reporters taken into use
// receive the files stored at trigger; the oscilloscope sends them neither
// values nor states.
#include "OskelForm.h"

#include "FrameOutputRvl.h"
#include "OutputGeneric.h"

#include <algorithm>

namespace {

// Compares pointers, so an output is held when this very object is listed; an equal name or type
// does not count. An empty list gives false.
bool Holds(const std::list<OutputInfo>& list, const OutputGenericT* output) {
    return std::any_of(list.begin(), list.end(),
                       [output](const OutputInfo& entry) { return entry.Output == output; });
}

// Works as a filter: the node comes back if one of the list's entries carries it, otherwise
// nullptr. A null node gives nullptr either way, so the caller may pass an empty selection.
TTreeNode* NodeIn(const std::list<OutputInfo>& list, const TTreeNode* node) {
    for (const OutputInfo& entry : list)
        if (entry.Node == node)
            return entry.Node;
    return nullptr;
}

} // namespace

// Does nothing unless the tree, the popup menu and the page all exist.
void TForm_Oskel::BuildOutputTreeControls() {
    if (TreeView_Outputs == nullptr || PopupMenu_Tree == nullptr || TabSheet_Output == nullptr)
        return;
    TreeView_Outputs->SetAlign(alLeft);
    // Caps the width but never widens: 450 becomes 300, 220 stays. The label placed at x = 308
    // thus stays clear of the left-aligned tree.
    TreeView_Outputs->SetWidth(std::min(TreeView_Outputs->Width(), 300));
    TreeView_Outputs->ReadOnly = true;
    TreeView_Outputs->Tag = 4;
    // Wrapped in its fixed box beside the tree: sized to its text it would
    // be one line running past the page.
    Label_SendData = PlaceFixedLabel(this, TabSheet_Output, "Label_SendData", 308, 8, 186, 60,
                                     "Sendet automatisch gespeicherte Dateien (nicht die "
                                     "manuell exportierten).");
    Label_SendData->WordWrap = true;
    // The three arrays run in parallel with the popup menu's first three entries. Entries are
    // taken by position, so a change of order in the menu or in one array must be made in all of
    // them.
    TMenuItem** items[] = {&MenuItem_Use, &MenuItem_Release, &MenuItem_Props};
    const char* const names[] = {"MenuItem_Use", "MenuItem_Release", "MenuItem_Props"};
    void (TForm_Oskel::*const clicks[])(TObject*) = {
        &TForm_Oskel::MenuItem_UseClick, &TForm_Oskel::MenuItem_ReleaseClick,
        &TForm_Oskel::MenuItem_PropsClick};
    // With fewer than three menu entries the remaining item pointers keep their old values.
    for (int i = 0; i < 3 && i < PopupMenu_Tree->Items()->Count(); ++i) {
        TMenuItem* item = PopupMenu_Tree->Items()->Items(i);
        item->SetName(names[i]);
        // The handler is captured by value because the array is gone by the time the item is
        // clicked.
        item->OnClick = [this, click = clicks[i]](TObject* s) { (this->*click)(s); };
        *items[i] = item;
    }
    OutputTree::BindHandlers(TreeView_Outputs, this);
}

// Searches both branches, as an output in use can have a node in each. Null and nodes without an
// entry, such as the branch node itself, give nullptr, which callers take as "no reporter here".
OutputGenericT* TForm_Oskel::OutputOfNode(const TTreeNode* node) const {
    if (node == nullptr)
        return nullptr;
    for (const std::list<OutputInfo>* list : {&availableOutputs, &usedOutputs})
        for (const OutputInfo& entry : *list)
            if (entry.Node == node)
                return entry.Output;
    return nullptr;
}

void TForm_Oskel::TreeView_OutputsMouseDown(TObject* Sender, TMouseButton /*Button*/,
                                            TShiftState /*Shift*/, int X, int Y) {
    if (auto* tree = dynamic_cast<TTreeView*>(Sender))
        currentTree = tree;
    // Kept for the context popup handler, which hands it to MenuNode together with the position.
    outsideClick = OutputTree::ClickBesideText(currentTree ? currentTree : TreeView_Outputs, X, Y);
}

void TForm_Oskel::TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled) {
    if (auto* tree = dynamic_cast<TTreeView*>(Sender))
        currentTree = tree;
    // Set before the first return, so the default popup stays suppressed even where no reporter is
    // hit.
    Handled = true;
    TTreeView* tree = currentTree ? currentTree : TreeView_Outputs;
    if (tree == nullptr || PopupMenu_Tree == nullptr)
        return;
    TTreeNode* node = OutputTree::MenuNode(tree, MousePos, outsideClick);
    OutputGenericT* output = OutputOfNode(node);
    if (output == nullptr)
        return;
    // The second flag also needs an entry in this window's list: a reporter in use elsewhere gives
    // true, false.
    OutputTree::PopupFor(tree, node, MousePos, output->IsInUse(),
                         output->IsInUse() && Holds(usedOutputs, output), PopupMenu_Tree,
                         MenuItem_Use, MenuItem_Release, MenuItem_Props);
}

void TForm_Oskel::TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                                 TCustomDrawState /*State*/, bool& /*DefaultDraw*/) {
    OutputTree::DrawItem(Sender, Node);
}

void TForm_Oskel::MenuItem_UseClick(TObject* /*Sender*/) {
    TTreeView* tree = currentTree ? currentTree : TreeView_Outputs;
    if (tree == nullptr || usedOutputsNode == nullptr)
        return;
    // Accepts a selection from the available branch alone; a node under the used branch ends here
    // as nullptr.
    TTreeNode* selected = NodeIn(availableOutputs, tree->Selected());
    OutputGenericT* output = OutputOfNode(selected);
    if (output == nullptr || output->IsInUse() || Holds(usedOutputs, output))
        return;
    if (UseOfOutputAllowed(output) != 0)
        return;
    TTreeNode* node = nullptr;
    AddOutput(TreeView_Outputs, usedOutputs, usedOutputsNode, node, output);
    // UsedOutputs holds bare pointers, while usedOutputs, differing in case alone, holds entries
    // with their tree nodes. The search prevents a second entry of the same pointer.
    if (std::find(UsedOutputs.begin(), UsedOutputs.end(), output) == UsedOutputs.end())
        UsedOutputs.push_back(output);
    TakeOutputIntoUse(*this, output);
    if (node != nullptr)
        TreeView_Outputs->SetSelected(node);
}

void TForm_Oskel::MenuItem_ReleaseClick(TObject* /*Sender*/) {
    TTreeView* tree = currentTree ? currentTree : TreeView_Outputs;
    // The output is fetched before any node is deleted, so the selection may be in either branch,
    // including the node about to go.
    OutputGenericT* output = tree ? OutputOfNode(tree->Selected()) : nullptr;
    if (output == nullptr || !Holds(usedOutputs, output))
        return;
    // Removes every entry of the output: A, B, A without A leaves B. The node is deleted while the
    // entry still holds its pointer, and erase supplies the next iterator, so the loop advances by
    // itself only past entries that stay.
    for (auto it = usedOutputs.begin(); it != usedOutputs.end();) {
        if (it->Output != output) {
            ++it;
            continue;
        }
        if (it->Node != nullptr)
            it->Node->Delete();
        it = usedOutputs.erase(it);
    }
    DeleteUsedOutput(output);
    output->Deactivate();
    output->SetInUse(false);
    // Sent last, when the output is already deactivated and no longer marked as in use.
    SendOutputState(output);
}

// Opens the settings whether or not the reporter is in use; a selection without an output does
// nothing.
void TForm_Oskel::MenuItem_PropsClick(TObject* /*Sender*/) {
    TTreeView* tree = currentTree ? currentTree : TreeView_Outputs;
    if (OutputGenericT* output = tree ? OutputOfNode(tree->Selected()) : nullptr)
        output->ShowSettings();
}
