// The page "Melder": the event reporters offered to the window, taken into use
// for its total value (level reporters) or, in the building-vibration window,
// for its events, and released again.
#include "PellamMultiForm.h"

#include "FrameOutputRvl.h"
#include "OutputGeneric.h"
#include "PellamMultiChannel.h"

#include <algorithm>

namespace {

// The Tag of a reporter tree tells its kind.
constexpr int kLevelTreeTag = 3;
// BindTreeHandlers writes the Tag 3 into TreeView_OutputsValue as a plain number, so that number
// and these constants have to change together. A tree with neither Tag gets no list from
// UsedOutputList, and UseOutput then returns without doing anything.
constexpr int kEventTreeTag = 4;

// Reporters are compared by address, so two different objects with equal settings count as two
// reporters. An empty list gives false.
bool ListHolds(const std::list<OutputInfo>& list, const OutputGenericT* output) {
    return std::any_of(list.begin(), list.end(),
                       [output](const OutputInfo& info) { return info.Output == output; });
}

} // namespace

// Maps the tree's Tag to the list of reporters in use and, if usedRoot is given, to the node they
// hang under. On a null return *usedRoot is left untouched, so the caller has to preset it, as
// UseOutput does with parent.
std::list<OutputInfo>* TForm_PellamMulti::UsedOutputList(const TTreeView* tree,
                                                         TTreeNode** usedRoot) {
    if (tree == nullptr)
        return nullptr;
    switch (tree->Tag) {
    case kEventTreeTag:
        if (usedRoot)
            *usedRoot = usedEventOutputsNode;
        return &usedEventOutputs;
    case kLevelTreeTag:
        if (usedRoot)
            *usedRoot = usedLevelOutputsNode;
        return &usedLevelOutputs;
    default:
        return nullptr;
    }
}

// The tree last clicked or right-clicked wins. Until one has been recorded, the level tree stands
// in, so the menu handlers have a tree to work on.
TTreeView* TForm_PellamMulti::CurrentOutputsTree() const {
    return activeOutputsTree ? activeOutputsTree : TreeView_OutputsValue;
}

// Takes the node's reporter into use. The refusals all return before the first change, so a
// refused reporter leaves tree, lists and flags as they were.
void TForm_PellamMulti::UseOutput(TTreeNode* node, TTreeView* tree) {
    OutputGenericT* output = OutputTree::OutputOfNode(node);
    if (output == nullptr || tree == nullptr)
        return;
    TTreeNode* parent = nullptr;
    std::list<OutputInfo>* used = UsedOutputList(tree, &parent);
    if (used == nullptr)
        return;
    // A reporter already in use (by this window or another) is not taken a
    // second time: its lists and its on/off state belong to that use.
    if (output->IsInUse() || ListHolds(*used, output))
        return;
    // Zero means allowed; any other result refuses the reporter.
    if (UseOfOutputAllowed(output) != 0)
        return;
    const bool eventKind = tree->Tag == kEventTreeTag;
    const bool din4150 = IsDin4150Part2() || IsDin4150Part3();

    // From here to EndUpdate there is no early return, so the two calls stay paired and the tree
    // repaints again afterwards.
    tree->Items()->BeginUpdate();
    TTreeNode* added = nullptr;
    AddOutput(tree, *used, parent, added, output);
    UsedOutputs.push_back(output);
    output->SetInUse(true);
    // An event reporter in a DIN 4150 part 2 or 3 window gets (false, false, true), in another
    // window (false, false, false). A level reporter gets (true, true, false) whatever the window.
    if (eventKind)
        output->SetAppCapabilities(false, false, din4150);
    else
        output->SetAppCapabilities(true, true, false);
    // A reporter taken during a run starts working at once; otherwise it waits switched off.
    // SendOutputState follows so that it reports the state just set.
    if (SwitchedOn)
        output->Activate();
    else
        output->Deactivate();
    SendOutputState(output);
    tree->Items()->EndUpdate();
    if (added)
        tree->SetSelected(added);
    if (eventKind)
        UpdatePeriodicSave();
}

// Runs ahead of the context menu and leaves two things for it: the tree meant and whether the
// click missed the text.
void TForm_PellamMulti::TreeView_OutputsMouseDown(TObject* Sender, TMouseButton /*Button*/,
                                                  TShiftState /*Shift*/, int X, int Y) {
    activeOutputsTree = OutputTree::EventTree(Sender, CurrentOutputsTree());
    outputsClickOffText = OutputTree::ClickBesideText(activeOutputsTree, X, Y);
}

void TForm_PellamMulti::TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos,
                                                     bool& Handled) {
    activeOutputsTree = OutputTree::EventTree(Sender, CurrentOutputsTree());
    // Set before the null test, so the default menu handling stays off even when no menu of this
    // window appears.
    Handled = true;
    TTreeView* tree = activeOutputsTree;
    if (tree == nullptr)
        return;
    TTreeNode* node = OutputTree::MenuNode(tree, MousePos, outputsClickOffText);
    OutputGenericT* output = OutputTree::OutputOfNode(node);
    if (output == nullptr)
        return;
    // "Freigeben" only for a reporter this window uses in this tree's kind.
    std::list<OutputInfo>* used = UsedOutputList(tree, nullptr);
    // A reporter held by another window has IsInUse() true but is missing from this list, so it
    // cannot be released here.
    const bool releasable = output->IsInUse() && used != nullptr && ListHolds(*used, output);
    OutputTree::PopupFor(tree, node, MousePos, output->IsInUse(), releasable, PopupMenu_Tree,
                         MenuItem_Use, MenuItem_Release, MenuItem_Props);
}

void TForm_PellamMulti::TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                                       TCustomDrawState /*State*/,
                                                       bool& /*DefaultDraw*/) {
    OutputTree::DrawItem(Sender, Node);
}

void TForm_PellamMulti::MenuItem_UseClick(TObject* /*Sender*/) {
    TTreeView* tree = CurrentOutputsTree();
    if (tree != nullptr)
        UseOutput(tree->Selected(), tree);
}

void TForm_PellamMulti::MenuItem_ReleaseClick(TObject* /*Sender*/) {
    TTreeView* tree = CurrentOutputsTree();
    std::list<OutputInfo>* used = UsedOutputList(tree, nullptr);
    if (used == nullptr)
        return;
    OutputGenericT* output = OutputTree::OutputOfNode(tree->Selected());
    // Only a reporter this window holds is released: another instrument's
    // reporter must keep its state.
    if (output == nullptr || !ListHolds(*used, output))
        return;
    auto it = std::find_if(used->begin(), used->end(),
                           [output](const OutputInfo& info) { return info.Output == output; });
    // The node pointer is copied first, because erase invalidates the iterator it is read from.
    TTreeNode* node = it->Node;
    used->erase(it);
    if (node != nullptr)
        node->Delete();
    // The reporter is switched off before it is marked free, and its state is sent last, so that
    // the message carries the final state.
    DeleteUsedOutput(output);
    output->Deactivate();
    output->SetInUse(false);
    SendOutputState(output);
    if (tree->Tag == kEventTreeTag)
        UpdatePeriodicSave();
}

void TForm_PellamMulti::MenuItem_PropsClick(TObject* /*Sender*/) {
    TTreeView* tree = CurrentOutputsTree();
    if (OutputGenericT* output = tree ? OutputTree::OutputOfNode(tree->Selected()) : nullptr)
        output->ShowSettings();
}

TColor TForm_PellamMulti::AxisTabColour(int pageIndex) const {
    // Page indexes 0 to 2 serve directly as channel indexes. Other pages, and axes without a
    // channel, are drawn in black.
    if (pageIndex >= 0 && pageIndex < 3 && channels[pageIndex] != nullptr)
        return channels[pageIndex]->AxisColour;
    return clBlack;
}

void TForm_PellamMulti::PageControl_OutputDrawTab(TPageControl* Control, int TabIndex,
                                                  const TRect& Rect, bool Active) {
    if (Control == nullptr)
        return;
    // The tab index counts shown tabs only.
    TTabSheet* page = Control->TabPage(TabIndex);
    if (page == nullptr)
        return;
    // PageIndex also counts hidden pages, unlike TabIndex. With page 0 hidden, tab 0 is page 1 and
    // rightly takes the colour of channel 1.
    const TColor colour = AxisTabColour(page->PageIndex());
    TCanvas& canvas = Control->Canvas();
    canvas.Brush.Color = Active ? colour : clWindow;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect);
    canvas.Font.Color = Active ? clWhite : colour;
    canvas.Font.Style = TFontStyles() << fsBold;
    canvas.Font.Size = 10;
    const UnicodeString caption = page->Caption();
    // Centres the caption: a tab 80 wide with a text of 50 starts it 15 from the left edge.
    const int x = Rect.Left + (Rect.Width() - canvas.TextWidth(caption)) / 2;
    const int y = Rect.Top + (Rect.Height() - canvas.TextHeight(caption)) / 2;
    canvas.TextOut(x, y, caption);
}

// Finds the tree node of a known reporter and passes it on to UseOutput, whose checks apply as for
// a menu click. A reporter without a node is ignored.
void TForm_PellamMulti::UseLevelOutput(OutputGenericT* output) {
    for (const OutputInfo& info : levelOutputs)
        if (info.Output == output && info.Node != nullptr) {
            UseOutput(info.Node, TreeView_OutputsValue);
            return;
        }
}
