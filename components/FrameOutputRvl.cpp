#include "FrameOutputRvl.h"

#include "Classes.h"
#include "Gettext.h"
#include "ImgList.h"
#include "Inihelper.h"
#include "Menus.h"
#include "OutputGeneric.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"

#include <algorithm>

namespace {

// More stored entries than this are taken for damaged settings.
constexpr int kMaxStoredOutputs = 256;

const char* const kFormLabel = "Sendet Statusänderungen und aktuelle Messwerte.";

} // namespace

TFrameOutput_Rvl::TFrameOutput_Rvl(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 496, 162);
    ImageList_Outputs = new TImageList(this);
    ImageList_Outputs->SetName("ImageList_Outputs");

    TreeView_Outputs = PlaceControl<TTreeView>(this, this, "TreeView_Outputs", 0, 0, 250, 162);
    TreeView_Outputs->SetAlign(alLeft);
    TreeView_Outputs->ReadOnly = true;
    TreeView_Outputs->Images = ImageList_Outputs;
    OutputTree::BindHandlers(TreeView_Outputs, this);

    // Wrapped in its box: sized to its text it would run past the frame.
    Label_SendData = PlaceFixedLabel(this, this, "Label_SendData", 258, 8, 230, 60, kFormLabel);
    Label_SendData->WordWrap = true;

    PopupMenu_Tree = new TPopupMenu(this);
    PopupMenu_Tree->SetName("PopupMenu_Tree");
    struct ItemT {
        TMenuItem** item;
        const char* name;
        const char* caption;
        void (TFrameOutput_Rvl::*click)(TObject*);
    };
    for (const ItemT& it : {ItemT{&MenuItem_Use, "MenuItem_Use", "Verwenden",
                                  &TFrameOutput_Rvl::MenuItem_UseClick},
                            ItemT{&MenuItem_Release, "MenuItem_Release", "Freigeben",
                                  &TFrameOutput_Rvl::MenuItem_ReleaseClick},
                            ItemT{&MenuItem_Props, "MenuItem_Props", "Eigenschaften",
                                  &TFrameOutput_Rvl::MenuItem_PropsClick}}) {
        auto* item = new TMenuItem(this);
        item->SetName(it.name);
        item->SetCaption(it.caption);
        item->OnClick = [this, click = it.click](TObject* s) { (this->*click)(s); };
        PopupMenu_Tree->Items()->Add(item);
        *it.item = item;
    }
}

TFrameOutput_Rvl::~TFrameOutput_Rvl() {
    // The reporters belong to the manager.
    Available.clear();
    Used.clear();
}

// ---------------------------------------------------------------- tree rules

namespace OutputTree {

bool ClickBesideText(const TTreeView* tree, int X, int Y) {
    TTreeNode* node = tree != nullptr ? tree->GetNodeAt(X, Y) : nullptr;
    if (node == nullptr)
        return true;
    const TRect text = node->DisplayRect(true);
    return X < text.Left || X > text.Right;
}

TTreeNode* MenuNode(const TTreeView* tree, TPoint MousePos, bool clickBeside) {
    if (tree == nullptr || clickBeside)
        return nullptr;
    TTreeNode* node = tree->GetNodeAt(MousePos.X, MousePos.Y);
    return node != nullptr && node->Level() != 0 ? node : nullptr;
}

OutputGenericT* OutputOfNode(const TTreeNode* node) {
    return node ? static_cast<OutputGenericT*>(node->Data()) : nullptr;
}

TTreeView* EventTree(TObject* sender, TTreeView* fallback) {
    auto* tree = dynamic_cast<TTreeView*>(sender);
    return tree ? tree : fallback;
}

void PopupForReporter(TTreeView* tree, TPoint MousePos, bool clickBeside, TPopupMenu* menu,
                      TMenuItem* use, TMenuItem* release, TMenuItem* props) {
    if (tree == nullptr)
        return;
    TTreeNode* node = MenuNode(tree, MousePos, clickBeside);
    OutputGenericT* output = OutputOfNode(node);
    if (output == nullptr)
        return;
    PopupFor(tree, node, MousePos, output->IsInUse(), output->IsInUse(), menu, use, release,
             props);
}

void PopupFor(TTreeView* tree, TTreeNode* node, TPoint MousePos, bool inUse, bool releasable,
              TPopupMenu* menu, TMenuItem* use, TMenuItem* release, TMenuItem* props) {
    if (tree == nullptr)
        return;
    tree->SetSelected(node);
    if (use != nullptr)
        use->Visible = !inUse;
    if (release != nullptr)
        release->Visible = releasable;
    if (props != nullptr)
        props->Visible = true;
    if (menu != nullptr) {
        const TPoint screen = tree->ClientToScreen(MousePos);
        menu->Popup(screen.X, screen.Y);
    }
}

TColor NodeColor(const TTreeView* tree, const TTreeNode* node) {
    if (tree == nullptr || node == nullptr || node != tree->Selected())
        return clWindow;
    return tree->Focused() ? clActiveCaption : clInactiveCaption;
}

void DrawItem(TTreeView* tree, const TTreeNode* node) {
    if (tree != nullptr)
        tree->Canvas().Brush.Color = NodeColor(tree, node);
}

} // namespace OutputTree

// ---------------------------------------------------------------- what differs

void TFrameOutput_Rvl::SetInstrumentSource(std::function<int()> state) {
    ChannelIndex = -1;
    StateSource = std::move(state);
    ValueSource = nullptr;
}

void TFrameOutput_Rvl::SetChannel(int channelIndex, std::function<int()> state,
                                  std::function<UnicodeString()> value) {
    ChannelIndex = std::max(0, channelIndex);
    StateSource = std::move(state);
    ValueSource = std::move(value);
}

void TFrameOutput_Rvl::SetEdition(int edition) {
    if (edition == 2)
        SetOfferedKinds({1, 2, 3, 4});
    else
        SetOfferedKinds({2});
}

bool TFrameOutput_Rvl::Offers(int kind) const {
    return std::find(OfferedKinds.begin(), OfferedKinds.end(), kind) != OfferedKinds.end();
}

UnicodeString TFrameOutput_Rvl::Tr(const char* text) const { return dgettext(TextDomain, text); }

// ---------------------------------------------------------------- tree

void TFrameOutput_Rvl::InitTree() {
    Available.clear();
    Used.clear();
    TreeView_Outputs->Items()->Clear();
    AvailableNode = TreeView_Outputs->Items()->Add(nullptr, "Verfügbare Melder");
    AvailableNode->SetImageIndex(0);
    UsedNode = TreeView_Outputs->Items()->Add(nullptr, "Benutzte Melder");
    UsedNode->SetImageIndex(0);
    OutsideClick = false;
    if (!IsChannelPanel() && !InstrumentLabel.IsEmpty())
        Label_SendData->SetCaption(InstrumentLabel);
    Localize();
}

void TFrameOutput_Rvl::Localize() {
    TranslateComponent(this, TextDomain);
    if (AvailableNode != nullptr)
        AvailableNode->SetText(Tr("Verfügbare Melder"));
    if (UsedNode != nullptr)
        UsedNode->SetText(Tr("Benutzte Melder"));
}

namespace {

TTreeNode* AddNode(TTreeView* tree, TTreeNode* parent, OutputGenericT* output) {
    TTreeNode* node = tree->Items()->AddChildObject(parent, output->GetFullName(), output);
    node->SetImageIndex(output->GetType());
    node->SetSelectedIndex(output->GetType());
    tree->FullExpand();
    return node;
}

} // namespace

void TFrameOutput_Rvl::SetOutputList(const std::vector<OutputGenericT*>& outputs) {
    if (AvailableNode != nullptr)
        AvailableNode->DeleteChildren();
    Available.clear();
    for (OutputGenericT* output : outputs) {
        if (output == nullptr || !Offers(output->GetType()) || Holds(Available, output))
            continue;
        TTreeNode* node = AvailableNode != nullptr
                              ? AddNode(TreeView_Outputs, AvailableNode, output)
                              : nullptr;
        Available.push_back({output, node});
    }
    // A reporter the manager no longer offers may be gone: never keep a
    // pointer to it.
    std::vector<OutputGenericT*> gone;
    for (const OutputPanelEntryT& entry : Used)
        if (!Holds(Available, entry.Output) &&
            std::find(gone.begin(), gone.end(), entry.Output) == gone.end())
            gone.push_back(entry.Output);
    for (OutputGenericT* output : gone)
        ForgetUsed(output);
}

void TFrameOutput_Rvl::DropOutputs(const std::vector<OutputGenericT*>& lost) {
    for (OutputGenericT* output : lost) {
        if (output == nullptr)
            continue;
        while (ForgetUsed(output)) {
        }
        for (auto it = Available.begin(); it != Available.end();) {
            if (it->Output != output) {
                ++it;
                continue;
            }
            if (it->Node != nullptr)
                it->Node->Delete();
            it = Available.erase(it);
        }
    }
}

std::vector<OutputGenericT*> TFrameOutput_Rvl::AvailableOutputs() const {
    std::vector<OutputGenericT*> list;
    for (const OutputPanelEntryT& entry : Available)
        list.push_back(entry.Output);
    return list;
}

std::vector<OutputGenericT*> TFrameOutput_Rvl::UsedOutputs() const {
    std::vector<OutputGenericT*> list;
    for (const OutputPanelEntryT& entry : Used)
        list.push_back(entry.Output);
    return list;
}

TTreeNode* TFrameOutput_Rvl::NodeOf(const OutputGenericT* output, bool used) const {
    for (const OutputPanelEntryT& entry : used ? Used : Available)
        if (entry.Output == output)
            return entry.Node;
    return nullptr;
}

bool TFrameOutput_Rvl::Holds(const std::list<OutputPanelEntryT>& list,
                             const OutputGenericT* output) {
    return std::any_of(list.begin(), list.end(),
                       [output](const OutputPanelEntryT& entry) { return entry.Output == output; });
}

OutputGenericT* TFrameOutput_Rvl::OutputOfNode(const TTreeNode* node) const {
    if (node == nullptr)
        return nullptr;
    for (const std::list<OutputPanelEntryT>* list : {&Available, &Used})
        for (const OutputPanelEntryT& entry : *list)
            if (entry.Node == node)
                return entry.Output;
    return nullptr;
}

bool TFrameOutput_Rvl::IsUsedHere(const OutputGenericT* output) const { return Holds(Used, output); }

bool TFrameOutput_Rvl::ForgetUsed(OutputGenericT* output) {
    auto it = std::find_if(Used.begin(), Used.end(), [output](const OutputPanelEntryT& entry) {
        return entry.Output == output;
    });
    if (it == Used.end())
        return false;
    if (it->Node != nullptr)
        it->Node->Delete();
    Used.erase(it);
    if (Host != nullptr)
        Host->DeleteUsedOutput(output);
    return true;
}

// ---------------------------------------------------------------- use and release

void TFrameOutput_Rvl::UseOutput(OutputGenericT* output) {
    // Listed twice in one panel, a reporter would get everything twice.
    if (output == nullptr || IsUsedHere(output))
        return;
    if (Host != nullptr && Host->UseOfOutputAllowed(output) != 0)
        return;
    const int state = StateSource ? StateSource() : 0;
    UnicodeString value = ValueSource ? ValueSource() : UnicodeString();

    TTreeNode* node = UsedNode != nullptr ? AddNode(TreeView_Outputs, UsedNode, output) : nullptr;
    Used.push_back({output, node});
    if (Host != nullptr)
        Host->AddUsedOutput(output);

    output->SetInUse(true);
    output->SetAppCapabilities(static_cast<bool>(ValueSource), static_cast<bool>(StateSource),
                               !IsChannelPanel());
    if (Host != nullptr && Host->IsRecording()) {
        output->Activate();
        if (StateSource)
            output->OutputState(state);
        if (ValueSource)
            output->OutputValue(value);
    } else {
        output->Deactivate();
    }
    if (Host != nullptr)
        Host->SendOutputState(output);
    if (node != nullptr)
        TreeView_Outputs->SetSelected(node);
}

void TFrameOutput_Rvl::MenuItem_UseClick(TObject*) {
    UseOutput(OutputOfNode(TreeView_Outputs->Selected()));
}

void TFrameOutput_Rvl::MenuItem_ReleaseClick(TObject*) {
    OutputGenericT* output = OutputOfNode(TreeView_Outputs->Selected());
    // A reporter another panel uses stays with it.
    if (output == nullptr || !ForgetUsed(output))
        return;
    output->Deactivate();
    output->SetInUse(false);
    if (Host != nullptr)
        Host->SendOutputState(output);
}

void TFrameOutput_Rvl::MenuItem_PropsClick(TObject*) {
    if (OutputGenericT* output = OutputOfNode(TreeView_Outputs->Selected()))
        output->ShowSettings();
}

void TFrameOutput_Rvl::TreeView_OutputsMouseDown(TObject*, TMouseButton, TShiftState, int X,
                                                 int Y) {
    OutsideClick = OutputTree::ClickBesideText(TreeView_Outputs, X, Y);
}

void TFrameOutput_Rvl::TreeView_OutputsContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    Handled = true;
    TTreeNode* node = OutputTree::MenuNode(TreeView_Outputs, MousePos, OutsideClick);
    OutputGenericT* output = OutputOfNode(node);
    if (output == nullptr)
        return;
    // Only the panel that uses a reporter can release it.
    OutputTree::PopupFor(TreeView_Outputs, node, MousePos, output->IsInUse(),
                         output->IsInUse() && IsUsedHere(output), PopupMenu_Tree, MenuItem_Use,
                         MenuItem_Release, MenuItem_Props);
}

void TFrameOutput_Rvl::TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                                      TCustomDrawState, bool&) {
    OutputTree::DrawItem(Sender, Node);
}

// ---------------------------------------------------------------- states, values, files

void TFrameOutput_Rvl::ActivateOutputs(int state) {
    for (const OutputPanelEntryT& entry : Used) {
        entry.Output->Activate();
        entry.Output->OutputState(state);
        UnicodeString none = "--";
        entry.Output->OutputValue(none);
    }
}

void TFrameOutput_Rvl::DeactivateOutputs() {
    for (const OutputPanelEntryT& entry : Used)
        entry.Output->Deactivate();
}

void TFrameOutput_Rvl::SendState(const UnicodeString& text, int state) {
    for (const OutputPanelEntryT& entry : Used) {
        if (!text.IsEmpty()) {
            UnicodeString value = text;
            entry.Output->OutputValue(value);
        }
        entry.Output->OutputState(state);
    }
}

void TFrameOutput_Rvl::SendFiles(const UnicodeString& fileName) {
    if (Used.empty())
        return;
    TStringList files;
    files.Add(fileName);
    for (const OutputPanelEntryT& entry : Used)
        entry.Output->OutputFiles(&files);
}

// ---------------------------------------------------------------- settings

void TFrameOutput_Rvl::GetConfiguration(TStringList* list, int index) {
    if (list == nullptr)
        return;
    const UnicodeString suffix = (index >= 0 ? " " + IntToStr(index) : UnicodeString()) + "=";
    list->Add("Outputs" + suffix + IntToStr(static_cast<int>(Used.size())));
    int i = 0;
    for (const OutputPanelEntryT& entry : Used) {
        list->Add("Output_" + IntToStr(i) + suffix + entry.Output->GetFullName());
        list->Add("OutputID_" + IntToStr(i) + suffix + entry.Output->GetID());
        ++i;
    }
}

void TFrameOutput_Rvl::SetConfiguration(ConfigIOT& config, int index) {
    const UnicodeString suffix = index >= 0 ? " " + IntToStr(index) : UnicodeString();
    const int count = std::clamp(config.Read("Outputs" + suffix, 0), 0, kMaxStoredOutputs);
    for (int i = 0; i < count; ++i) {
        const UnicodeString name = config.Read("Output_" + IntToStr(i) + suffix, "");
        const UnicodeString id = config.Read("OutputID_" + IntToStr(i) + suffix, "");
        if (name.IsEmpty())
            continue;
        auto it = std::find_if(Available.begin(), Available.end(),
                               [&](const OutputPanelEntryT& entry) {
                                   return entry.Output->GetFullName() == name ||
                                          (!id.IsEmpty() && entry.Output->GetID() == id);
                               });
        if (it == Available.end())
            continue;
        if (it->Node != nullptr)
            TreeView_Outputs->SetSelected(it->Node);
        UseOutput(it->Output);
    }
}
