// The sound-level characteristics of a band analyzer channel in the acoustic
// mode: two sorted lists, averaged levels and peak levels, each row with its
// frequency and time weighting. The two choices decide the acoustic chain:
// the weighting filter in front of the band filters and each band's detector
// with its time constant. The frame takes over the signal frame's input
// group while the mode lasts.
#pragma once

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "FennicFrameParent.h"
#include "StdCtrls.h"
#include "UnicodeString.h"

#include <vector>

class ConfigIOT;
class FennicBandChannelT;
class InstrumentInputT;
class TForm_FennicBand;
class TFrame_SignalsFyxB;
class TStringList;

// One sound-level characteristic.
struct AcousticCharacteristicT {
    // Kinds.
    static constexpr int KindNone = 0, KindPeak = 2, KindAveraged = 3;
    // Time weightings: none (the interval since the last reset), FAST, SLOW.
    static constexpr int TimeNone = 0, TimeFast = 1, TimeSlow = 2;
    // Identifier of "aus" and of the daily exposure level "LEX,8h".
    static constexpr int IdOff = 0, IdExposure = 12;

    UnicodeString Name;
    int Id = IdOff;
    // 0 Lin, 1 A, 2 B, 3 C, 4 D.
    int Weighting = 0;
    int Kind = KindNone;
    int TimeWeighting = TimeNone;
    // The list row that shows it.
    TTreeNode* Node = nullptr;

    // The weighting filter type of the engine (A 13, B 14, C 15); 0 for Lin.
    unsigned char WeightingFilterType() const;
    // The band detector: 102 interval RMS, 104 exponential RMS, 116 interval
    // peak, 118 exponential peak; -1 for "aus".
    int DetectorNumber() const;
    // The detector's time constant in s: 0.125 FAST, 1.0 SLOW, 0 none.
    double TimeConstant() const;
    // "LEX,8h": measured as "LAeq", shown with 10 lg(T / 8 h) added.
    bool IsExposure() const { return Id == IdExposure; }
};

class TFrame_SignalAcousticsFyxB : public TFennicFrame {
public:
    TFrame_SignalAcousticsFyxB(TComponent* AOwner, TFrame_SignalsFyxB* pages);
    ~TFrame_SignalAcousticsFyxB() override;
    UnicodeString ClassName() const override { return "TFrame_SignalAcousticsFyxB"; }

    void BindChannel(FennicBandChannelT* channel);
    // Translates the frame, builds the table, fills both lists and applies
    // the first row of each.
    void FillCharacteristics();

    // The focused row becomes the choice; true when it changed.
    bool ApplyRMSCharacteristic();
    bool ApplyPeakCharacteristic();
    // Peak, then averaged.
    void ApplyCharacteristics();

    // The signal frame's rule: restart a running window, else clear.
    void RestartOrClear(bool changed);
    void ClearIfStopped();

    // Keys "AcousticCharacteristicRMS" and "AcousticCharacteristicPeak";
    // suffix " n=" when writing, " n" when reading.
    void WriteConfig(TStringList* lines, const UnicodeString& suffix);
    void ReadConfig(ConfigIOT& reader, const UnicodeString& suffix);

    // The chosen rows; null only before FillCharacteristics.
    const AcousticCharacteristicT* GetRMSCharacteristic() const { return RMSCharacteristic; }
    const AcousticCharacteristicT* GetPeakCharacteristic() const { return PeakCharacteristic; }
    // A peak level is chosen (not "aus").
    bool HasPeakCharacteristic() const;
    const std::vector<AcousticCharacteristicT>& Characteristics() const { return Table; }

    // Takes a signal frame's input group into the first column.
    void TakeInputGroup(TGroupBox* group);
    // The two lists stand one above the other (else side by side).
    bool ListsStacked() const { return Stacked; }

    // ---- Event handlers ----
    void cxTreeList_RMSFocusedNodeChanged(TObject* Sender, TTreeNode* Node);
    void cxTreeList_PeakFocusedNodeChanged(TObject* Sender, TTreeNode* Node);
    void FrameResize(TObject* Sender);
    void TimerTimer(TObject* Sender);

    // ---- Controls ----
    TPanel* GridPanel1 = nullptr;
    TGroupBox* GroupBox_Characteristics = nullptr;
    TPanel* GridPanel_Characteristics = nullptr;
    // Each list with its column captions above it.
    TPanel* Panel_RMS = nullptr;
    TPanel* Panel_Peak = nullptr;
    TTreeView* cxTreeList_RMS = nullptr;
    TTreeView* cxTreeList_Peak = nullptr;
    TTimer* Timer = nullptr;

    // ---- State ----
    TFrame_SignalsFyxB* Pages = nullptr;
    FennicBandChannelT* Channel = nullptr;
    TForm_FennicBand* Form = nullptr;
    InstrumentInputT* Input = nullptr;
    bool TimerStarted = false;

private:
    // Places the input group (when taken) and the characteristics group in
    // the two columns.
    void ArrangeGrid();
    // Puts the two list panels into the characteristics grid.
    void PlaceLists(bool stacked);
    // The first channel's characteristics grid width.
    int FirstGridWidth() const;

    std::vector<AcousticCharacteristicT> Table;
    const AcousticCharacteristicT* RMSCharacteristic = nullptr;
    const AcousticCharacteristicT* PeakCharacteristic = nullptr;
    TGroupBox* InputGroup = nullptr;
    bool Stacked = false;
};
