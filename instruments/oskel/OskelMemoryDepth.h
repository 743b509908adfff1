// The memory-depth panel of the oscilloscope: upper bounds of what a channel
// stores (maximum signal frequency, which picks the stored sample rate,
// maximum post-trigger time and maximum number of records kept for
// averaging), the memory need they give on a logarithmic bar, and the lock:
// only a confirmed panel within the memory limit lets the scope start.
//
// The window holds one panel for y-t mode and one for x-y mode.
#pragma once

#include "Controls.h"
#include "UnicodeString.h"

#include <functional>
#include <vector>

class ConfigIOT;
class TBitBtn;
class TBlockingPanel;
class TComboBox;
class TForm_Oskel;
class TLabel;
class TStringList;
class TVrLevelBar;
class VAZInput;

namespace oskel {

// One row of the frequency table.
struct RateRowT {
    double sampleRate = 0.0; // Hz
    double maxFrequency = 0.0; // Hz
};

// The down factor the engine's decimating low-pass gives for an input rate
// and a pass band.
using DownFactorFn = std::function<int(double rate, double passBand)>;

// Row 0 is the input's own rate with its anti-aliasing cut-off; then one row
// per halving of the rate (pass band 5/12 of the halved rate) that the
// decimator serves with exactly that power of two. Halving stops at the first
// rate with a fraction above 0.1 or after nine steps.
std::vector<RateRowT> BuildRateTable(double inputRate, double antiAliasCutOff,
                                     const DownFactorFn& downFactor);
// The frequency grouped by thousands with blanks, no decimals, and " Hz".
UnicodeString FrequencyText(double frequency);
// Rows whose maximum frequency is at most this suit x-y mode.
constexpr double kXyMaxFrequency = 5000.0;
// The row a refilled list selects: 0 in y-t mode or when row 0 suits x-y;
// else the first suitable row, the last row when none suits.
int DefaultRateRow(const std::vector<RateRowT>& rows, int mode);
// 10^ceil(log10(rate)).
double RateDecade(double rate);
// Values stored per channel: rate × averages × post-trigger seconds.
double MemoryNeed(double sampleRate, double averages, double posttriggerSeconds);
// ceil(10 × (log10(need) − 1)), 20 higher in x-y mode; 0 for no need.
int MemoryBarPosition(double need, int mode);
// Values a channel may store: 10 000 000 in y-t mode, 100 000 in x-y mode.
double MemoryLimit(int mode);
// Longest pre-trigger time, s: 1 in y-t mode; in x-y mode the smaller of 1
// and 10000 × decimation / rate decade.
double MaxPretriggerTime(int mode, int decimation, double rateDecade);

} // namespace oskel

class TFrame_MemSize : public TFrame {
public:
    enum : int { kModeYt = 0, kModeXy = 1 };
    // The bar's scale.
    static constexpr int kBarMaximum = 70;
    static constexpr int kNumScaleLabels = 6;

    // The owner is the window (or any component in tests); mode 0 y-t, 1 x-y.
    TFrame_MemSize(TComponent* AOwner, int mode);
    ~TFrame_MemSize() override;
    UnicodeString ClassName() const override { return "TFrame_MemSize"; }

    // The values of the current selection.
    struct SelectionT {
        double sampleRate = 0.0;
        double maxFrequency = 0.0;
        double maxAverages = 0.0;
        double maxPosttriggerTime = 0.0; // s
        double maxPretriggerTime = 0.0; // s
    };

    // Fills the table from the first input chosen; does nothing once the
    // table has two rows or without an input.
    void BuildFrequencyTable(VAZInput* input);
    // The same with the decimator given (tests, and the input-free path).
    void BuildFrequencyTable(double inputRate, double antiAliasCutOff,
                             const oskel::DownFactorFn& downFactor);
    SelectionT GetSelection() const;
    double GetSampleRate() const;
    double GetMaxFrequency() const;
    // Input rate / selected rate: 2^k as long as no halving was skipped.
    int GetDecimation() const;
    // Memory need, bar, exceeded flag and the button's enabled state.
    void Recompute();
    void UpdateLockState();
    // Outside the full variant the post-trigger bound becomes 100 s (with one
    // record per trigger, as those variants keep no statistics).
    void PresetPosttrigger();
    void GetConfiguration(TStringList* list, const UnicodeString& prefix) const;
    void SetConfiguration(ConfigIOT& config, const UnicodeString& prefix);

    // Handlers.
    void ComboBox_MemDepthChange(TObject* Sender);
    void cxButton_MemoryDepthEditClick(TObject* Sender);

    int Mode() const { return mode; }
    bool Finished() const { return finished; }
    bool Exceeded() const { return exceeded; }
    double NeedValues() const { return need; }
    double RateDecadeHz() const { return rateDecade; }
    const std::vector<oskel::RateRowT>& FrequencyTable() const { return frequencyTable; }
    const std::vector<int>& PosttriggerChoices() const { return posttriggerChoices; }
    const std::vector<int>& AveragingChoices() const { return averagingChoices; }
    // 0 confirmed (padlock), 1 editing.
    int ButtonGlyph() const { return buttonGlyph; }

    TLabel* Label_MemConf = nullptr;
    TLabel* Label_MaxSignalFreq = nullptr;
    TComboBox* ComboBox_MaxFrequencies = nullptr;
    TLabel* Label_MaxPosttriggerTime = nullptr;
    TComboBox* ComboBox_MaxPosttriggers = nullptr;
    TLabel* Label_MaxAverages = nullptr;
    TComboBox* ComboBox_MaxAverages = nullptr;
    TBlockingPanel* BlockingPanel_Setup = nullptr;
    TBitBtn* cxButton_MemoryDepthEdit = nullptr;
    TVrLevelBar* VrLevelBar_Mem = nullptr;
    TLabel* Label_MaxMemLoad = nullptr;
    TLabel* Label_ScaleValues = nullptr;
    TLabel* Label_ScaleValue[kNumScaleLabels] = {};

private:
    void SetGermanTexts();
    void FillFrequencyList();
    int SelectedRow() const;

    TForm_Oskel* window = nullptr;
    int mode = kModeYt;
    std::vector<oskel::RateRowT> frequencyTable;
    std::vector<int> posttriggerChoices;
    std::vector<int> averagingChoices;
    bool exceeded = false;
    bool finished = true;
    double rateDecade = 100000.0;
    double need = 0.0;
    int buttonGlyph = 0;
};
