// The assignment of event reporters to an instrument or to one of its
// channels: a tree with the reporters on offer and the ones in use, a context
// menu to take reporters into use and release them, the hand-over of states,
// values and stored files to the ones in use, and the assignment's settings.
// Reporters are owned by the manager; the panel only points to them.
//
// One panel serves several instruments: what differs between them (the
// reporter kinds offered, what a panel sends, the label text, the text
// domain) is set by the owner; what the panel needs of the instrument window
// comes through OutputPanelHostT.
#pragma once

#include "ComCtrls.h"
#include "Controls.h"
#include "UnicodeString.h"

#include <functional>
#include <list>
#include <vector>

class ConfigIOT;
class OutputGenericT;
class TImageList;
class TLabel;
class TMenuItem;
class TPopupMenu;
class TStringList;

// What a panel asks of the instrument window it belongs to.
class OutputPanelHostT {
public:
    virtual ~OutputPanelHostT() = default;
    // The manager's answer whether the reporter may be used; 0 allows it.
    virtual int UseOfOutputAllowed(OutputGenericT* output) = 0;
    // The instrument's list of every reporter any of its panels uses.
    virtual void AddUsedOutput(OutputGenericT* output) = 0;
    virtual void DeleteUsedOutput(OutputGenericT* output) = 0;
    // Tells the manager that the reporter's use changed.
    virtual void SendOutputState(OutputGenericT* output) = 0;
    virtual bool IsRecording() = 0;
};

// The rules of a reporter tree, shared by the panel and by instrument windows
// that keep their own tree and lists.
namespace OutputTree {
// Whether a mouse-down at (X, Y) lands on no node or beside a node's text: a
// context menu opened after such a click acts on no node.
bool ClickBesideText(const TTreeView* tree, int X, int Y);
// The node a context menu at MousePos acts on: nullptr after a click beside
// the text and on the roots, which stand for no reporter.
TTreeNode* MenuNode(const TTreeView* tree, TPoint MousePos, bool clickBeside);
// Selects the node of the reporter, shows "Verwenden" for a reporter nobody
// uses, "Freigeben" when releasable, always "Eigenschaften", and opens the
// menu at MousePos. Missing items or a missing menu are skipped.
void PopupFor(TTreeView* tree, TTreeNode* node, TPoint MousePos, bool inUse, bool releasable,
              TPopupMenu* menu, TMenuItem* use, TMenuItem* release, TMenuItem* props);
// The reporter a node stands for (null for no node).
OutputGenericT* OutputOfNode(const TTreeNode* node);
// The tree an event came from; fallback when the sender is no tree.
TTreeView* EventTree(TObject* sender, TTreeView* fallback);
// The context menu of an instrument's own tree at MousePos, for the reporter
// of the node it acts on (nothing for none): "Freigeben" for a reporter in
// use.
void PopupForReporter(TTreeView* tree, TPoint MousePos, bool clickBeside, TPopupMenu* menu,
                      TMenuItem* use, TMenuItem* release, TMenuItem* props);
// The background of a node: the caption colours for the selected one.
TColor NodeColor(const TTreeView* tree, const TTreeNode* node);
// Custom drawing with NodeColor.
void DrawItem(TTreeView* tree, const TTreeNode* node);
// Routes the tree's mouse-down, context-popup and custom-draw events to the
// owner's handlers of the same names.
template <class OwnerT>
void BindHandlers(TTreeView* tree, OwnerT* owner) {
    tree->OnMouseDown = [owner](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        owner->TreeView_OutputsMouseDown(s, b, sh, x, y);
    };
    tree->OnContextPopup = [owner](TObject* s, TPoint p, bool& handled) {
        owner->TreeView_OutputsContextPopup(s, p, handled);
    };
    tree->OnCustomDrawItem = [owner](TTreeView* s, TTreeNode* n, TCustomDrawState st,
                                     bool& draw) {
        owner->TreeView_OutputsCustomDrawItem(s, n, st, draw);
    };
}
} // namespace OutputTree

// One reporter and its node in the panel's tree.
struct OutputPanelEntryT {
    OutputGenericT* Output = nullptr;
    TTreeNode* Node = nullptr;
};

class TFrameOutput_Rvl : public TFrame {
public:
    explicit TFrameOutput_Rvl(TComponent* AOwner);
    ~TFrameOutput_Rvl() override;
    UnicodeString ClassName() const override { return "TFrameOutput_Rvl"; }

    TLabel* Label_SendData = nullptr;
    TTreeView* TreeView_Outputs = nullptr;
    TPopupMenu* PopupMenu_Tree = nullptr;
    TMenuItem* MenuItem_Use = nullptr;
    TMenuItem* MenuItem_Release = nullptr;
    TMenuItem* MenuItem_Props = nullptr;
    TImageList* ImageList_Outputs = nullptr;

    // ---- what differs between the instruments that use the panel ----
    // Not owned; without a host every use is allowed and nothing records.
    void SetHost(OutputPanelHostT* host) { Host = host; }
    // A panel of the instrument as a whole: sends states (when state is
    // given; the current state at taking a reporter into use) and files.
    void SetInstrumentSource(std::function<int()> state);
    // A channel's panel: sends states and values, no files; the settings
    // keys carry the channel index.
    void SetChannel(int channelIndex, std::function<int()> state,
                    std::function<UnicodeString()> value);
    bool IsChannelPanel() const { return ChannelIndex >= 0; }
    int GetChannelIndex() const { return ChannelIndex; }
    // The reporter kinds offered, in any order; others are never listed.
    void SetOfferedKinds(std::vector<int> kinds) { OfferedKinds = std::move(kinds); }
    // The recorder's editions: 2 (Pro) offers every kind, the others the
    // on-screen display only.
    void SetEdition(int edition);
    // The label of an instrument's panel (German; translated); empty keeps
    // the form's text.
    void SetInstrumentLabel(const UnicodeString& text) { InstrumentLabel = text; }
    // The domain's name is kept, not copied: a constant of the owner.
    void SetTextDomain(const char* domain) { TextDomain = domain != nullptr ? domain : "PXC"; }

    // ---- the panel's operations ----
    // Builds the two roots, forgets every reporter, sets the label.
    void InitTree();
    // Translates the panel's texts and the roots.
    void Localize();
    // The available reporters out of the offered list, in its order. Used
    // reporters no longer offered are released from the panel.
    void SetOutputList(const std::vector<OutputGenericT*>& outputs);
    // The lost reporters leave both lists and the instrument's used list.
    void DropOutputs(const std::vector<OutputGenericT*>& lost);
    // Every used reporter is activated and gets the state and the value "--".
    void ActivateOutputs(int state);
    void DeactivateOutputs();
    // Each used reporter gets the text (unless empty), then the state.
    void SendState(const UnicodeString& text, int state);
    // Each used reporter gets a list holding the one file.
    void SendFiles(const UnicodeString& fileName);
    // Settings keys "Outputs", "Output_<i>", "OutputID_<i>"; a channel index
    // of 0 or more adds " <index>" to each key, a negative one nothing.
    void GetConfiguration(TStringList* list, int index);
    void SetConfiguration(ConfigIOT& config, int index);

    bool HasUsedOutputs() const { return !Used.empty(); }
    std::vector<OutputGenericT*> AvailableOutputs() const;
    std::vector<OutputGenericT*> UsedOutputs() const;
    TTreeNode* AvailableRoot() const { return AvailableNode; }
    TTreeNode* UsedRoot() const { return UsedNode; }
    // The node of a reporter among the available (or used) ones; nullptr
    // when it is not there.
    TTreeNode* NodeOf(const OutputGenericT* output, bool used) const;

    // ---- handlers ----
    void TreeView_OutputsMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                   int Y);
    void TreeView_OutputsContextPopup(TObject* Sender, TPoint MousePos, bool& Handled);
    void TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                        bool& DefaultDraw);
    // Takes the selected reporter into use.
    void MenuItem_UseClick(TObject* Sender);
    // Releases the selected reporter, when this panel uses it.
    void MenuItem_ReleaseClick(TObject* Sender);
    void MenuItem_PropsClick(TObject* Sender);

private:
    OutputGenericT* OutputOfNode(const TTreeNode* node) const;
    void UseOutput(OutputGenericT* output);
    bool IsUsedHere(const OutputGenericT* output) const;
    static bool Holds(const std::list<OutputPanelEntryT>& list, const OutputGenericT* output);
    // Takes the reporter out of the used list, the tree and the
    // instrument's used list; false when the panel did not use it.
    bool ForgetUsed(OutputGenericT* output);
    bool Offers(int kind) const;
    UnicodeString Tr(const char* text) const;

    OutputPanelHostT* Host = nullptr;
    int ChannelIndex = -1;
    std::function<int()> StateSource;
    std::function<UnicodeString()> ValueSource;
    std::vector<int> OfferedKinds{2};
    UnicodeString InstrumentLabel;
    const char* TextDomain = "PXC";

    bool OutsideClick = false;
    TTreeNode* AvailableNode = nullptr;
    TTreeNode* UsedNode = nullptr;
    std::list<OutputPanelEntryT> Available;
    std::list<OutputPanelEntryT> Used;
};
