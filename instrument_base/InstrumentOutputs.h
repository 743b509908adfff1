// What the instrument windows keep of the event reporters they show in their
// two-branch tree ("available" and "used" reporters).
#pragma once

#include <list>

class OutputGenericT;
class TForm_VAZInstrument;
class TTreeNode;
class TTreeView;

// One reporter and the tree node that shows it.
struct OutputInfo {
    OutputGenericT* Output = nullptr;
    TTreeNode* Node = nullptr;
};

// Shows again, below root, the reporters the window is offered whose type lies
// in [firstType, lastType]; root's old children and infos are dropped first.
void RefillAvailableOutputs(TForm_VAZInstrument& form, TTreeView* tree,
                            std::list<OutputInfo>& infos, TTreeNode* root, int firstType,
                            int lastType);

// Switches every reporter of infos on or off.
void SetOutputsActive(const std::list<OutputInfo>& infos, bool active);

// Takes the reporter into use: marked used, offered to this program for
// switching alone, switched on or off with the window's run, and its state
// sent on.
void TakeOutputIntoUse(TForm_VAZInstrument& form, OutputGenericT* output);
