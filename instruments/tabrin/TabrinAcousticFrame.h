// The acoustic page of a data logger channel: a sorted list of sound levels
// (a frequency weighting, a peak or RMS detector and its time constant), the
// weighting built at switch-on and the detector attached after settling.
#pragma once

#include "ComCtrls.h"
#include "Controls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <vector>

class ConfigIOT;
class TabrinChannel;
class TForm_Tabrin;
class TSignalFrame;
class TStringList;
class VAZModule;

namespace tabrin {

// One row of the level table.
struct AcousticParameterT {
    UnicodeString Name;
    int Id = 0;
    int Weighting = 0; // 0 Lin, 1 A, 2 B, 3 C, 4 D
    int Detector = 2;  // 1 peak, 2 RMS
    int TimeKind = 0;  // 0 whole interval, 1 FAST, 2 SLOW
    TTreeNode* Node = nullptr;
};

} // namespace tabrin

class TFrame_Acoustic_Tbr : public TFrame {
public:
    explicit TFrame_Acoustic_Tbr(TComponent* owner);
    ~TFrame_Acoustic_Tbr() override;

    UnicodeString ClassName() const override { return "TFrame_Acoustic_Tbr"; }

    // Binds window, signal frame and channel, fills the table and hands the
    // channel the frame's chain, level and settings operations.
    void SetChannel(TabrinChannel* channel);
    // The weighting behind the analog input: 0, -105 without input.
    int SwitchOn();
    // The detector between the weighting and the value endpoint.
    void AttachDetector();
    // Level re 20 uPa; invalid below 1e-100 Pa. "LEX,8h" adds 10 lg(T / 8 h),
    // T the signal time since the detector was attached (invalid while 0).
    double ToLevel(double p, bool& invalid);
    void cxTreeList_ParamsFocusedNodeChanged(TObject* Sender, TTreeNode* Node);
    // suffix as the signal frame's keys take it: " n=" when writing, " n"
    // when reading.
    void GetConfiguration(TStringList* list, const UnicodeString& suffix);
    void SetConfiguration(ConfigIOT& config, const UnicodeString& suffix);

    static UnicodeString WeightingText(int weighting);
    static UnicodeString TimeKindText(int timeKind);

    TTreeView* cxTreeList_Params = nullptr;
    TLabel* cxCol_Param = nullptr;
    TLabel* cxCol_Weighing = nullptr;
    TLabel* cxCol_Timeconst = nullptr;

    const std::vector<tabrin::AcousticParameterT>& Table() const { return table; }
    const tabrin::AcousticParameterT* Selected = nullptr;
    VAZModule* ChainEnd = nullptr;
    // Signal time since the detector was attached, s.
    double ExposureTime() const;

private:
    void Fill();

    TForm_Tabrin* form = nullptr;
    TSignalFrame* signalFrame = nullptr;
    TabrinChannel* channel = nullptr;
    std::vector<tabrin::AcousticParameterT> table;
    bool attached = false;
    // The window's signal time when the detector was attached.
    double attachedAt = 0.0;
};
