// Head injury criterion of the records and its settings panel.
//
// HIC = (t2 - t1) · [(1 / (t2 - t1)) ∫ |a| dt]^2.5 with t in s and a in g,
// maximised over the windows [t1, t2] on the sample grid not longer than the
// chosen maximum duration. One channel's |a| stands in for the resultant of
// three axes; the integral is the window's sample sum times the interval.
#pragma once

#include "OskelPanelBase.h"

#include "Graphics.h"

#include <vector>

class OskelChannel;
class TChartAxis;
class TColorBandTool;
class TComboBox;
class TLabel;
class TcxTreeList;
class TcxTreeListColumn;
class TcxTreeListNode;
class TForm_Oskel;
class VAzNumEdit;

namespace oskel {

// Best value of the search while no window has been found.
inline constexpr double kHICNoWindow = -1000000.0;
// 1 / standard gravity in s²/m.
inline constexpr double kInverseGravity = 0.10197162129779283;

// Outcome of the window search: best = j · (S / j)^2.5 of the best window,
// whose sum S runs over the samples start + 1 .. end (j = end - start).
struct HICWindowT {
    double best = kHICNoWindow;
    int start = 0;
    int end = 0;
};

// Running sums of |x[i]| in double: sums[i] = |x[0]| + ... + |x[i]|. With
// untilZeroCrossing the sums stop before the first sample whose sign differs
// from x[0]'s (or that is exactly zero; x[0] = 0 stops at once). Returns the
// number of sums written (at most count; sums holds count values).
int HICRunningSums(const float* x, int count, bool untilZeroCrossing, double* sums);

// The search over the first n running sums: every width j = 1 .. maxWidth
// (clamped to n - 1) and every end k = j .. n - 1, each window sum one
// subtraction. Per width the largest sum wins (the earliest on ties); over
// the widths the largest j · (S / j)^2.5 (the narrower on ties). best stays
// kHICNoWindow when no window has a positive sum.
HICWindowT HICSearch(const double* sums, int n, int maxWidth);

// The criterion of a window found on samples with the interval dtMs (ms) and
// the SI multiplier siMultiplier (to m/s²).
double HICValue(double best, double dtMs, double siMultiplier);

} // namespace oskel

// Head injury criterion of one channel's complete records.
class HICT {
public:
    // Tree-list columns of the panel, in value order.
    enum : int { kColBegin = 0, kColEnd = 1, kColDuration = 2, kColHIC = 3, kColShow = 4 };

    HICT() = default;
    HICT(const HICT&) = delete;
    HICT& operator=(const HICT&) = delete;

    // Binds channel, window, row and columns; "Zeigen" on; the hidden band
    // on the time axis in the series' colour.
    void Init(OskelChannel* owner);
    void SwitchOn();
    void SwitchOff();
    void Reset();
    void Evaluate();
    void ShowResults();
    void UpdateChart();
    void AllocateBuffer();
    void FreeBuffer();
    UnicodeString GetReportText() const;
    void GetConfiguration(TStringList* list, const UnicodeString& suffix) const;
    void SetConfiguration(ConfigIOT& config, const UnicodeString& suffix);

    // The "Zeigen" cell: 1, 0 or -1 (grayed); 1 without a row.
    int ShowState() const;
    // A result cell's text (kColBegin .. kColHIC); empty without a row.
    UnicodeString CellText(int column) const;

    bool valid = false;
    bool active = false;
    OskelChannel* channel = nullptr;
    TForm_Oskel* window = nullptr;
    TcxTreeListNode* row = nullptr;
    TcxTreeListColumn* beginColumn = nullptr;
    TcxTreeListColumn* endColumn = nullptr;
    TcxTreeListColumn* durationColumn = nullptr;
    TcxTreeListColumn* valueColumn = nullptr;
    TcxTreeListColumn* showColumn = nullptr;
    TChartAxis* timeAxis = nullptr;
    // Owned by the chart.
    TColorBandTool* windowBand = nullptr;
    // Kept in double so that the window sums of long records keep their
    // precision (each is a difference of two running sums).
    std::vector<double> runningSum;
    unsigned sumLength = 0;
    unsigned evaluatedLength = 0;
    double t1 = -1.0;
    double t2 = -1.0;
    double duration = -1.0;
    double hic = -1.0;

private:
    void SetCell(int column, const UnicodeString& text);
};

// Settings of the head injury criterion (the evaluation page).
class TFrame_HIC : public OskelPanelFrame {
public:
    // Range choices after "bis 1.Nullstelle": 100 ms steps.
    static constexpr int kRangeSteps = 10;
    // Maximum duration choices.
    enum : int { kTypeHIC15 = 0, kTypeHIC36 = 1, kTypeUserTime = 2, kTypeWholeTime = 3 };

    explicit TFrame_HIC(TComponent* AOwner);
    UnicodeString ClassName() const override { return "TFrame_HIC"; }

    void Localize();
    void ComboBox_HICRangeChange(TObject* Sender);
    void ComboBox_HICTypeChange(TObject* Sender);
    void VrNumEdit_HICTimeExit(TObject* Sender);
    void cxCol_ShowPropertiesEditValueChanged(TObject* Sender);
    void cxTreeList_HICCustomDrawDataCell(TcxTreeList* Sender, TCanvas& ACanvas,
                                          TcxTreeListNode* ANode, TcxTreeListColumn* AColumn,
                                          const TRect& ARect, bool& ADone);
    void GetConfiguration(TStringList* list) const;
    void SetConfiguration(ConfigIOT& config);

    // Maximum duration W in ms of the chosen type; 0 for "gesamte Zeit".
    double MaximumDurationMs() const;
    // The maximum duration as the report line names it ("15", "36", the
    // edit's or the post-trigger edit's text; empty for another index).
    UnicodeString TypeText() const;
    // The evaluated range's item text.
    UnicodeString RangeText() const;
    // A result cell's text of a channel's row (HICT::kColBegin .. kColHIC);
    // empty outside.
    UnicodeString CellText(int row, int column) const;
    // Rows are shown only for channels whose evaluation is on.
    void SetRowVisible(int index, bool visible);
    bool RowVisible(int index) const;

    TLabel* Label_HICRange = nullptr;
    TComboBox* ComboBox_HICRange = nullptr;
    TLabel* Label_HICType = nullptr;
    TComboBox* ComboBox_HICType = nullptr;
    VAzNumEdit* VrNumEdit_HICTime = nullptr;
    TLabel* Label_HICTimeUnit = nullptr;
    TcxTreeList* cxTreeList_HIC = nullptr;
    TcxTreeListColumn* cxCol_Begin = nullptr;
    TcxTreeListColumn* cxCol_End = nullptr;
    TcxTreeListColumn* cxCol_Duration = nullptr;
    TcxTreeListColumn* cxCol_HIC = nullptr;
    TcxTreeListColumn* cxCol_Show = nullptr;

private:
    void EvaluateAll();
};
