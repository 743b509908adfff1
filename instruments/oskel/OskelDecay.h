// Decay evaluation of the records and its settings panel.
#pragma once

#include "OskelPanelBase.h"
#include "TreeList.h"

#include <memory>
#include <vector>

class TChartAxis;
class TColorBandTool;
class TColorLineTool;
class TLineSeries;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;

// Results of one decay measurement; -1 marks a result that is not available.
struct DecayResultT {
    bool valid = false; // both threshold crossings found
    double upperThreshold = 0; // in sample units
    double lowerThreshold = 0;
    double t1 = -1;             // ms from the trigger instant
    double t2 = -1;             // ms
    double decayTime = -1;      // ms, t2 - t1
    double timeConstant = -1;   // ms
    double logDecrement = -1;   // per period
};

// The measurement on an evaluation block x[0..n-1] with sample interval dt
// (ms) and the limits in percent of the record peak. envelope receives n
// values (the running maximum of |x| from the end).
DecayResultT MeasureDecay(const float* x, int n, double dt, double upperPercent,
                          double lowerPercent, float* envelope);

// Logarithmic decrement per period of the half-wave peaks of x[k1..k2)
// outside ±L; -1 when fewer than three peaks fit or the periods jump.
double DecayLogDecrement(const float* x, int n, int k1, int k2, double L);

// Display text of a time in ms ("999.90 ms", "1.000 s", "--").
UnicodeString DecayTimeText(double ms);

// Decay time of the record's envelope.
class DecayT : public OskelEvaluationT {
public:
    DecayT() = default;
    DecayT(const DecayT&) = delete;
    DecayT& operator=(const DecayT&) = delete;

    void Init(OskelChannel* owner);
    void SwitchOn();
    void SwitchOff();
    void Reset();
    void Evaluate();
    void ShowResults();
    void UpdateChart();
    void LayoutCurve();
    void AllocateBuffer();
    void FreeBuffer();
    UnicodeString GetReportText() const;
    void GetConfiguration(TStringList* list, const UnicodeString& suffix) const;
    void SetConfiguration(ConfigIOT& config, const UnicodeString& suffix);

    // The last measurement (results -1 while not valid).
    const DecayResultT& Result() const { return result; }

    TForm_Oskel* window = nullptr;
    TcxTreeListNode* row = nullptr;
    TcxTreeListColumn* colUpperLimit = nullptr;
    TcxTreeListColumn* colLowerLimit = nullptr;
    TcxTreeListColumn* colTime = nullptr;
    TcxTreeListColumn* colTimeConstant = nullptr;
    TcxTreeListColumn* colLogDecrement = nullptr;
    TcxTreeListColumn* colShowDecay = nullptr;
    TcxTreeListColumn* colShowRange = nullptr;
    // Chart objects, owned by the chart and the channel's series.
    TChartAxis* timeAxis = nullptr;
    TLineSeries* positiveCurve = nullptr;
    TLineSeries* negativeCurve = nullptr;
    TColorBandTool* upperBand = nullptr;
    TColorBandTool* lowerBand = nullptr;
    TColorLineTool* t1Marker = nullptr;
    TColorLineTool* t2Marker = nullptr;

    std::vector<float> envelope;
    int firstDisplayed = 0;
    double firstDisplayedTime = 0;
    int displayedCount = 0;

private:
    double Cell(const TcxTreeListColumn* column, double fallback) const;
    void SetCell(TcxTreeListColumn* column, const UnicodeString& text);
    void ShowChartObjects(bool range, bool curve);

    DecayResultT result;
};

// Settings of the decay evaluation (the evaluation page): one row per
// channel slot.
class TFrame_Decay : public OskelPanelFrame {
public:
    explicit TFrame_Decay(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_Decay"; }
    void RefreshTree();
    void GetConfiguration(TStringList* list) const;
    void SetConfiguration(ConfigIOT& config);

    // Row of a channel slot (0..3), null outside.
    TcxTreeListNode* Row(int index) const;
    // Text of a cell as shown: row = channel index; column 0 upper limit,
    // 1 lower limit, 2 decay time, 3 time constant, 4 log decrement (empty
    // outside).
    UnicodeString CellText(int row, int column) const;

    void cxTreeList_DecayCustomDrawDataCell(TcxTreeList* Sender, TCanvas& ACanvas,
                                            TcxTreeListNode* ANode, TcxTreeListColumn* AColumn,
                                            const TRect& ARect, bool& Done);
    void cxTreeList_DecayInitEdit(TcxTreeList* Sender, TcxTreeListColumn* AColumn,
                                  TcxEditProperties& AEdit);
    void cxCol_LimitPropertiesEditValueChanged(TObject* Sender);
    void cxCol_ShowDecayPropertiesEditValueChanged(TObject* Sender);

    TcxTreeList* cxTreeList_Decay = nullptr;
    TcxTreeListColumn* cxCol_UpperLimit = nullptr;
    TcxTreeListColumn* cxCol_LowerLimit = nullptr;
    TcxTreeListColumn* cxCol_t = nullptr;
    TcxTreeListColumn* cxCol_texp = nullptr;
    TcxTreeListColumn* cxCol_LogDecrement = nullptr;
    TcxTreeListColumn* cxCol_ShowDecay = nullptr;
    TcxTreeListColumn* cxCol_ShowRange = nullptr;

private:
    // The evaluation of the focused row's channel, null when none.
    DecayT* FocusedDecay() const;
};
