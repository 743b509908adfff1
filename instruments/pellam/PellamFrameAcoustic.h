// The acoustic page of the meter: a table of sound-level parameters (a
// frequency weighting, a peak or RMS detector and its time constant), the
// chain that measures the chosen one and the conversion of a sound pressure
// into a level in dB re 20 uPa.
#pragma once

#include "ComCtrls.h"
#include "Controls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"
#include "VAZAcousticLevels.h"

#include <vector>

class ConfigIOT;
class PellamChannelT;
class TForm_Pellam;
class TStringList;
class VAZModule;

// One row of the parameter table.
struct AcousticParameterT : VAZAcousticLevelT {
    TTreeNode* node = nullptr;
};

class TFrame_Acoustic : public TFrame {
public:
    // The form is owner and parent.
    explicit TFrame_Acoustic(TForm_Pellam* form);
    ~TFrame_Acoustic() override;

    UnicodeString ClassName() const override { return "TFrame_Acoustic"; }

    // Stores the channel and fills the table.
    void SetChannel(PellamChannelT* channel);
    // Moves the window's input group into the frame and shows the chosen
    // row's name.
    void EnterAcousticMode();
    // The weighting under the signal input and the momentary endpoint under
    // it; 0.25 s of settling before the detector follows.
    void BuildChain();
    // The detector of the chosen row between the weighting and the
    // momentary endpoint.
    void ConnectDetector();
    // The level of a sound pressure in Pa; invalid (and 0) below 1e-100 Pa.
    // The daily exposure row adds 10 lg(T / 8 h), T the time since its
    // detector was connected (invalid while T is 0).
    double ToLevel(double p, bool& invalid);
    void GetConfiguration(TStringList* list);
    void SetConfiguration(ConfigIOT& config);

    void cxTreeList_ParamsFocusedNodeChanged(TObject* Sender, TTreeNode* Node);

    // Column texts of a row.
    static UnicodeString WeightingText(int weighting);
    static UnicodeString TimeConstantText(int timeConstant);

    // The parameter list, sorted by name; the node data is the row.
    TTreeView* cxTreeList_Params = nullptr;
    // Column captions above the list.
    TLabel* Label_ColumnName = nullptr;
    TLabel* Label_ColumnFilter = nullptr;
    TLabel* Label_ColumnTime = nullptr;

    const std::vector<AcousticParameterT>& Parameters() const { return table; }
    const AcousticParameterT* Chosen() const { return chosen; }
    // The module the detector goes under (the signal input without a
    // weighting); null while no chain is built.
    VAZModule* WeightingModule() const { return weightingModule; }

private:
    void FillParameters();
    // Places the column captions and the list below top, across the width.
    void ArrangeList(int top);

    TForm_Pellam* form;
    PellamChannelT* channel = nullptr;
    std::vector<AcousticParameterT> table;
    AcousticParameterT* chosen = nullptr;
    VAZModule* weightingModule = nullptr;
};
