// What the instrument windows keep of the event reporters they show in their
// two-branch tree ("available" and "used" reporters).
#pragma once

#include "UnicodeString.h"

#include <list>
#include <vector>

class ConfigIOT;
class OutputGenericT;
class TStringList;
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

// The settings keys of the used reporters: "Outputs" (their number), then per
// reporter n "Output_<n>" (its full name) and "OutputID_<n>" (its identifier).
void WriteUsedOutputs(TStringList* list, const std::list<OutputInfo>& used);

// One reporter entry of the settings.
struct StoredOutputT {
    UnicodeString name;
    UnicodeString id;
};
// The entries with a name, in stored order; "Outputs" counts at most maxCount
// (a damaged count reads no further).
std::vector<StoredOutputT> ReadStoredOutputs(ConfigIOT& config, int maxCount);
