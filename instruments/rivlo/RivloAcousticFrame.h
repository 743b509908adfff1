// The acoustic levels of one recorder channel: the list of levels that suit
// the channel's input (a frequency weighting, a peak or RMS detector and its
// time constant), the chosen one, and the acoustic chain behind the input in
// two stages: the weighting when the recorder starts, the detector once the
// weighting has settled.
#pragma once

#include "Controls.h"
#include "DataSets.h"
#include "ExtCtrls.h"
#include "ListCtrls.h"
#include "StdCtrls.h"
#include "UnicodeString.h"
#include "VAZAcousticLevels.h"

#include <vector>

class ConfigIOT;
class RivloChannelT;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;
class TForm_Rivlo;
class TSignalFrame_Rvl;
class TStringList;
class VAZModule;

// One offered level and its row in the list (owned by the list).
struct AcousticParameterT : VAZAcousticLevelT {
    TcxTreeListNode* node = nullptr;
};

class TFrame_Acoustic_Rvl : public TFrame {
public:
    // Level identifiers the panel treats apart.
    static constexpr int kExposureId = VAZAcousticLevelT::kExposureId;
    // Anti-aliasing cut-off from which the wide-band levels are offered, Hz.
    static constexpr double kWideBandCutOff = 20000.0;

    explicit TFrame_Acoustic_Rvl(TComponent* owner);
    ~TFrame_Acoustic_Rvl() override;
    UnicodeString ClassName() const override { return "TFrame_Acoustic_Rvl"; }

    // Binds channel, signal panel and window.
    void SetChannel(RivloChannelT* channel);
    // Builds the list once, for the first input that has an engine input.
    void FillParameters();
    // First chain stage: the weighting under the input, the value endpoint
    // under it, 0.25 s of settling.
    void ConnectWeighting();
    void BuildChain() { ConnectWeighting(); }
    // Second stage: the detector between the weighting and the value
    // endpoint. Once per run.
    void ConnectDetector();
    void AttachSecondStage() { ConnectDetector(); }
    // Status panel 3 of the channel := the chosen level's name.
    void ShowParameter();
    // Column captions and row texts in the current language.
    void Localize();
    // "AcousticParameter" + suffix + id; suffix " n=" when writing, " n"
    // when reading.
    void GetConfiguration(TStringList* list, const UnicodeString& suffix);
    void SetConfiguration(ConfigIOT& config, const UnicodeString& suffix);

    // The value the channel stores for a sound pressure (Pa) its endpoint
    // has just delivered: the pressure itself, or for the daily exposure
    // level the equivalent pressure scaled to eight hours,
    // p * sqrt(T / 8 h), T the recorder time since the detector was
    // connected (one frame period per delivery).
    double TakeValue(double pressure);

    // The focused row changed: it becomes the chosen level.
    void cxTreeList_ParamsFocusedNodeChanged(TObject* Sender);

    // Column texts.
    static UnicodeString WeightingText(int weighting);
    static UnicodeString TimeConstantText(int timeConstant);

    TcxTreeList* cxTreeList_Params = nullptr;
    TcxTreeListColumn* cxCol_Param = nullptr;
    TcxTreeListColumn* cxCol_Weighing = nullptr;
    TcxTreeListColumn* cxCol_Timeconst = nullptr;

    const std::vector<AcousticParameterT>& Parameters() const { return Levels; }
    const AcousticParameterT* Chosen() const { return ChosenLevel; }
    bool IsBuilt() const { return Built; }
    // The module the detector goes under; null before the first stage.
    VAZModule* ChainModule() const { return Chain; }

private:
    // Detector and time constant of the chosen level under the module.
    VAZModule* CreateDetector(VAZModule* under) const;

    TForm_Rivlo* Window = nullptr;
    TSignalFrame_Rvl* SignalFrame = nullptr;
    RivloChannelT* Channel = nullptr;
    // Never resized once built: the rows point into it.
    std::vector<AcousticParameterT> Levels;
    bool Built = false;
    AcousticParameterT* ChosenLevel = nullptr;
    VAZModule* Chain = nullptr;
    // The detector of this run is in place; frames it has measured since.
    bool DetectorConnected = false;
    long long DetectorFrames = 0;
};
