/*
 * Works out how many measured values a channel would store and locks the choice once it is
 * confirmed. BuildRateTable turns an input rate into rows of stored rate and maximum frequency;
 * the three lists pick a row, an averaging count and a post-trigger time, and Recompute multiplies
 * them into the need, moves the bar and disables the lock button above the limit. Confirming the
 * panel calls ApplyMemoryDepth on the window, and opening it again stops a running scope. The
 * frame starts with a one-row table so that a selection can be read before BuildFrequencyTable has
 * seen an input.
 */
#include "OskelMemoryDepth.h"

#include "ButtonGlyphs.h"
#include "Buttons.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "OskelForm.h"
#include "PxPanels.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "VAZDecimCascade.h"
#include "VAZInput.h"
#include "VrExtra.h"

#include <algorithm>
#include <cmath>

namespace oskel {

std::vector<RateRowT> BuildRateTable(double inputRate, double antiAliasCutOff,
                                     const DownFactorFn& downFactor) {
    // Row 0 goes in without asking the decimator, so the result is never empty; with an empty
    // downFactor it stays the only row.
    std::vector<RateRowT> rows{{inputRate, antiAliasCutOff}};
    double fs = inputRate;
    int factor = 1;
    for (int i = 1; i <= 9; ++i) {
        fs /= 2.0;
        // Doubled on every pass, even when the row is not taken, so that factor remains the true
        // ratio of inputRate to fs after a gap.
        factor *= 2;
        // 96000 Hz halves down to 375 Hz in eight steps and stops at 187.5; 44100 Hz already stops
        // at the third halving, 5512.5.
        if (fs - std::floor(fs) > 0.1)
            break;
        // At 48000 Hz this gives a pass band of 20000 Hz, below the 24000 Hz at which a signal
        // sampled at that rate would alias.
        const double f = fs * 5.0 / 12.0;
        if (downFactor && downFactor(inputRate, f) == factor)
            rows.push_back({fs, f});
    }
    return rows;
}

UnicodeString FrequencyText(double frequency) {
    // The separator is changed in a local copy, so other number output keeps the user's own
    // format; 40000 becomes "40 000 Hz".
    TFormatSettings format = UserFormatSettings();
    format.ThousandSeparator = u' ';
    return FormatFloat("#,", frequency, format) + " Hz";
}

int DefaultRateRow(const std::vector<RateRowT>& rows, int mode) {
    if (rows.empty() || mode == TFrame_MemSize::kModeYt || rows[0].maxFrequency <= kXyMaxFrequency)
        return 0;
    // The frequencies fall by halves from row 1 on, so the first hit is the highest suitable one.
    // With 96000 Hz and all halvings served the rows run 20000, 10000, 5000 after row 0, and row 3
    // is chosen.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].maxFrequency <= kXyMaxFrequency)
            return static_cast<int>(k);
    }
    return static_cast<int>(rows.size()) - 1;
}

double RateDecade(double rate) {
    // The negated comparison also catches a rate that is not a number, for which the logarithm
    // below would be useless.
    if (!(rate > 0.0))
        return 1.0;
    // 96000 and 48000 both give 100000; an exact power such as 100000 gives itself.
    return std::pow(10.0, std::ceil(std::log10(rate)));
}

double MemoryNeed(double sampleRate, double averages, double posttriggerSeconds) {
    return sampleRate * averages * posttriggerSeconds;
}

int MemoryBarPosition(double need, int mode) {
    // Zero, negative and NaN needs end here, before the logarithm. A need below 10 passes and
    // gives a negative position in y-t mode.
    if (!(need > 0.0))
        return 0;
    // The y-t default of 96000 × 10 × 10 = 9600000 values has the logarithm 6.98, which gives 59.8
    // and, rounded up, position 60.
    const int position = static_cast<int>(std::ceil(10.0 * (std::log10(need) - 1.0)));
    // The shift lines up both modes on one bar: 10000000 values in y-t mode and 100000 in x-y
    // mode, the two limits, both land on 60.
    return mode == TFrame_MemSize::kModeXy ? position + 20 : position;
}

double MemoryLimit(int mode) {
    return mode == TFrame_MemSize::kModeXy ? 100000.0 : 10000000.0;
}

double MaxPretriggerTime(int mode, int decimation, double rateDecade) {
    if (mode != TFrame_MemSize::kModeXy || !(rateDecade > 0.0))
        return 1.0;
    // For a 96000 Hz input the decade is 100000: undecimated data allow 0.1 s, a decimation of 8
    // allows 0.8 s, and from 10 upwards the cap of 1 s holds.
    return std::min(1.0, 10000.0 * decimation / rateDecade);
}

} // namespace oskel

namespace {

// Both lists must stay in ascending order, because FirstAtLeast takes the first entry that is
// large enough.
constexpr int kAveragingChoices[] = {1, 2, 5, 10, 20, 50, 100};
constexpr int kPosttriggerChoices[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};
// x-y mode keeps the first entries of each list.
constexpr int kXyAveragingCount = 1;
// x-y mode therefore offers 1 to 200 s, and the averaging list above shrinks to the single entry
// 1.
constexpr int kXyPosttriggerCount = 8;

// The lowest label stands for bar position 10 and the highest for 60 in both modes, which is why
// one set of label places serves both scales.
constexpr const char* kYtScale[TFrame_MemSize::kNumScaleLabels] = {
    "100", "1 000", "10 000", "100 000", "1 000 000", "10 000 000"};
constexpr const char* kXyScale[TFrame_MemSize::kNumScaleLabels] = {
    "1", "10", "100", "1 000", "10 000", "100 000"};

// The entry with this value, -1 when there is none.
int IndexOf(const std::vector<int>& choices, int value) {
    const auto it = std::find(choices.begin(), choices.end(), value);
    return it == choices.end() ? -1 : static_cast<int>(it - choices.begin());
}

// The first choice at or above value; -1 when none is.
int FirstAtLeast(const std::vector<int>& choices, double value) {
    for (std::size_t k = 0; k < choices.size(); ++k) {
        if (choices[k] >= value)
            return static_cast<int>(k);
    }
    return -1;
}

// The chosen entry's value; the first entry while nothing is chosen.
double Chosen(const TComboBox* box, const std::vector<int>& choices) {
    // An empty list yields 0, which makes the memory need 0 as well.
    if (choices.empty())
        return 0.0;
    const int index = box->ItemIndex();
    return choices[index >= 0 && index < static_cast<int>(choices.size()) ? index : 0];
}

} // namespace

// An owner that is not the oscilloscope window leaves window null, and later uses test for that. A
// mode other than kModeXy is taken as y-t.
TFrame_MemSize::TFrame_MemSize(TComponent* AOwner, int mode_)
    : TFrame(AOwner), window(dynamic_cast<TForm_Oskel*>(AOwner)),
      mode(mode_ == kModeXy ? kModeXy : kModeYt) {
    SetBounds(0, 0, 500, 150);
    Label_MemConf = PlaceControl<TLabel>(this, this, "Label_MemConf", 8, 4, 480, 28);
    Label_MemConf->WordWrap = true;
    Label_MaxSignalFreq =
        PlaceControl<TLabel>(this, this, "Label_MaxSignalFreq", 8, 40, 150, 13);
    ComboBox_MaxFrequencies =
        PlaceControl<TComboBox>(this, this, "ComboBox_MaxFrequencies", 160, 36, 100, 21);
    Label_MaxPosttriggerTime =
        PlaceControl<TLabel>(this, this, "Label_MaxPosttriggerTime", 8, 68, 150, 13);
    ComboBox_MaxPosttriggers =
        PlaceControl<TComboBox>(this, this, "ComboBox_MaxPosttriggers", 160, 64, 100, 21);
    Label_MaxAverages = PlaceControl<TLabel>(this, this, "Label_MaxAverages", 8, 96, 150, 13);
    ComboBox_MaxAverages =
        PlaceControl<TComboBox>(this, this, "ComboBox_MaxAverages", 160, 92, 100, 21);
    for (TComboBox* box : {ComboBox_MaxFrequencies, ComboBox_MaxPosttriggers, ComboBox_MaxAverages}) {
        box->SetStyle(csDropDownList);
        box->OnChange = [this](TObject* sender) { ComboBox_MemDepthChange(sender); };
    }
    // The panel spans the three lists and their labels but leaves the lock button outside, so that
    // the button stays within reach while the settings are covered.
    BlockingPanel_Setup = PlaceControl<TBlockingPanel>(this, this, "BlockingPanel_Setup", 4, 34,
                                                       262, 84);
    cxButton_MemoryDepthEdit =
        PlaceControl<TBitBtn>(this, this, "cxButton_MemoryDepthEdit", 272, 92, 28, 25);
    cxButton_MemoryDepthEdit->OnClick = [this](TObject* sender) {
        cxButton_MemoryDepthEditClick(sender);
    };
    Label_MaxMemLoad = PlaceControl<TLabel>(this, this, "Label_MaxMemLoad", 320, 36, 170, 13);
    Label_ScaleValues = PlaceControl<TLabel>(this, this, "Label_ScaleValues", 420, 52, 60, 13);
    VrLevelBar_Mem = PlaceControl<TVrLevelBar>(this, this, "VrLevelBar_Mem", 320, 52, 18, 90);
    VrLevelBar_Mem->SetMinValue(0);
    VrLevelBar_Mem->SetMaxValue(kBarMaximum);
    VrLevelBar_Mem->Percent1 = 55;
    VrLevelBar_Mem->Percent2 = 30;
    const char* const* scale = mode == kModeXy ? kXyScale : kYtScale;
    for (int k = 0; k < kNumScaleLabels; ++k) {
        // Bottom label at the lowest decade.
        Label_ScaleValue[k] = PlaceControl<TLabel>(this, this,
                                                   "Label_ScaleValue" + IntToStr(k + 1), 342,
                                                   128 - 14 * k, 70, 13, scale[k]);
    }

    const int averagingCount = mode == kModeXy ? kXyAveragingCount : std::size(kAveragingChoices);
    averagingChoices.assign(kAveragingChoices, kAveragingChoices + averagingCount);
    const int postCount = mode == kModeXy ? kXyPosttriggerCount : std::size(kPosttriggerChoices);
    posttriggerChoices.assign(kPosttriggerChoices, kPosttriggerChoices + postCount);
    for (int value : averagingChoices)
        ComboBox_MaxAverages->Items()->Add(IntToStr(value));
    for (int value : posttriggerChoices)
        ComboBox_MaxPosttriggers->Items()->Add(IntToStr(value) + " s");
    // Both defaults are entries of the lists filled above (10 and 10 s, or 1 and 1 s in x-y mode),
    // so IndexOf finds them. A changed list has to keep them.
    ComboBox_MaxAverages->SetItemIndex(IndexOf(averagingChoices, mode == kModeXy ? 1 : 10));
    ComboBox_MaxPosttriggers->SetItemIndex(IndexOf(posttriggerChoices, mode == kModeXy ? 1 : 10));
    if (mode == kModeXy) {
        ComboBox_MaxAverages->Hide();
        Label_MaxAverages->Hide();
        // With the averaging list hidden, the button moves up until its bottom edge is level with
        // that of the post-trigger list: 64 + 21 − 25 = 60.
        cxButton_MemoryDepthEdit->SetTop(ComboBox_MaxPosttriggers->Top() +
                                         ComboBox_MaxPosttriggers->Height() -
                                         cxButton_MemoryDepthEdit->Height());
    }

    // This provisional row keeps frequencyTable[0] valid for every getter. Being a single row, it
    // also leaves BuildFrequencyTable free to replace it.
    frequencyTable = {{96000.0, 40000.0}};
    rateDecade = 100000.0;
    FillFrequencyList();
    finished = true;
    SetButtonGlyph(cxButton_MemoryDepthEdit, bgConfirmed);
    SetGermanTexts();
    // Has to come last: it reads the table and all three selections.
    Recompute();
}

TFrame_MemSize::~TFrame_MemSize() {
    // The lists go with the frame; no late change may reach this panel.
    for (TComboBox* box : {ComboBox_MaxFrequencies, ComboBox_MaxPosttriggers, ComboBox_MaxAverages})
        box->OnChange = nullptr;
    cxButton_MemoryDepthEdit->OnClick = nullptr;
}

void TFrame_MemSize::SetGermanTexts() {
    // The window's translation walk takes these as the originals.
    Label_MemConf->SetCaption(
        "Der Speicherverbrauch ist durch nachstehende Einstellungen anpassbar. Alle Werte "
        "können im Instrument noch fein eingestellt werden. Hier werden nur die Maximalwerte "
        "vorgegeben.");
    Label_MaxSignalFreq->SetCaption("Maximale Signalfrequenz");
    Label_MaxPosttriggerTime->SetCaption("Maximale Nachtriggerzeit");
    Label_MaxAverages->SetCaption("Maximale Mittelungsanzahl");
    Label_MaxMemLoad->SetCaption("Maximaler Speicherverbrauch");
    Label_ScaleValues->SetCaption("Messwerte");
}

void TFrame_MemSize::FillFrequencyList() {
    // List and table always hold the same rows, so a selection never lies
    // outside the table.
    TListItems* items = ComboBox_MaxFrequencies->Items();
    items->Clear();
    for (const oskel::RateRowT& row : frequencyTable)
        items->Add(oskel::FrequencyText(row.maxFrequency));
    // Refilling drops the earlier choice and goes back to the default row for the mode.
    ComboBox_MaxFrequencies->SetItemIndex(oskel::DefaultRateRow(frequencyTable, mode));
}

int TFrame_MemSize::SelectedRow() const {
    const int index = ComboBox_MaxFrequencies->ItemIndex();
    // Row 0 stands in while nothing is selected, so callers may index the table without a check of
    // their own.
    return index >= 0 && index < static_cast<int>(frequencyTable.size()) ? index : 0;
}

void TFrame_MemSize::BuildFrequencyTable(VAZInput* input) {
    if (frequencyTable.size() >= 2 || input == nullptr)
        return;
    BuildFrequencyTable(input->GetSampleRate(), input->GetAATPCutOffFreqHz(),
                        [](double rate, double passBand) {
                            return TVRTPFIRd::GetDownFactor(rate, passBand);
                        });
}

void TFrame_MemSize::BuildFrequencyTable(double inputRate, double antiAliasCutOff,
                                         const oskel::DownFactorFn& downFactor) {
    // A table that came out with one row does not count as built, and a later call tries again.
    if (frequencyTable.size() >= 2 || !(inputRate > 0.0))
        return;
    frequencyTable = oskel::BuildRateTable(inputRate, antiAliasCutOff, downFactor);
    FillFrequencyList();
    // The decade has to be in place before the window is told, since GetSelection derives the
    // pre-trigger time from it.
    rateDecade = oskel::RateDecade(inputRate);
    Recompute();
    if (window != nullptr)
        window->ApplyMemoryDepth();
}

TFrame_MemSize::SelectionT TFrame_MemSize::GetSelection() const {
    SelectionT selection;
    selection.sampleRate = GetSampleRate();
    selection.maxFrequency = GetMaxFrequency();
    selection.maxAverages = Chosen(ComboBox_MaxAverages, averagingChoices);
    selection.maxPosttriggerTime = Chosen(ComboBox_MaxPosttriggers, posttriggerChoices);
    selection.maxPretriggerTime = oskel::MaxPretriggerTime(mode, GetDecimation(), rateDecade);
    return selection;
}

double TFrame_MemSize::GetSampleRate() const {
    return frequencyTable[SelectedRow()].sampleRate;
}

double TFrame_MemSize::GetMaxFrequency() const {
    return frequencyTable[SelectedRow()].maxFrequency;
}

int TFrame_MemSize::GetDecimation() const {
    // From the rates themselves: a halving the decimator did not serve leaves
    // a gap in the table, and the list index would then miss a factor of 2.
    const double rate = GetSampleRate();
    if (!(rate > 0.0))
        return 1;
    // With rows 96000, 48000 and 12000 the third entry gives 8, where its index would suggest 4.
    // Rounding absorbs the small fraction a halved rate may carry.
    return std::max(1, static_cast<int>(std::lround(frequencyTable[0].sampleRate / rate)));
}

void TFrame_MemSize::Recompute() {
    need = oskel::MemoryNeed(GetSampleRate(), Chosen(ComboBox_MaxAverages, averagingChoices),
                             Chosen(ComboBox_MaxPosttriggers, posttriggerChoices));
    VrLevelBar_Mem->SetPosition(oskel::MemoryBarPosition(need, mode));
    // A need equal to the limit is still accepted. At 96000 Hz and 10 s, 10 averages give 9600000
    // and pass, while 20 give 19200000 and disable the button.
    exceeded = need > oskel::MemoryLimit(mode);
    cxButton_MemoryDepthEdit->SetEnabled(!exceeded);
}

void TFrame_MemSize::ComboBox_MemDepthChange(TObject*) {
    Recompute();
}

// Brings glyph, cover panel and start button into line with finished. A disabled button means that
// the need is over the limit, so finished is withdrawn first and everything after it shows the
// panel as open.
void TFrame_MemSize::UpdateLockState() {
    if (!cxButton_MemoryDepthEdit->Enabled())
        finished = false;
    buttonGlyph = finished ? 0 : 1;
    SetButtonGlyph(cxButton_MemoryDepthEdit, finished ? bgConfirmed : bgEditing);
    BlockingPanel_Setup->SetVisible(finished);
    if (window != nullptr)
        window->UpdateStartEnabled();
}

void TFrame_MemSize::cxButton_MemoryDepthEditClick(TObject*) {
    finished = !finished;
    UpdateLockState();
    if (window == nullptr)
        return;
    // Tested again after UpdateLockState, which may have turned a confirmation back into editing.
    if (!finished) {
        if (window->IsRunning())
            window->SwitchOff();
    } else {
        // The window learns of new bounds on confirmation, not with each change in a list.
        window->ApplyMemoryDepth();
    }
}

void TFrame_MemSize::PresetPosttrigger() {
    if (window != nullptr && window->variant == 2)
        return;
    const int index = IndexOf(posttriggerChoices, 100);
    if (index >= 0)
        ComboBox_MaxPosttriggers->SetItemIndex(index);
    // These variants keep one record per trigger (no statistics): bounding
    // the averages to 1 keeps 100 s within the memory limit, and the need is
    // recomputed so that the start gate sees the selection as it stands.
    const int single = IndexOf(averagingChoices, 1);
    // At 96000 Hz, 100 s with one record need 9600000 values, just under the y-t limit; two
    // records would exceed it.
    if (single >= 0)
        ComboBox_MaxAverages->SetItemIndex(single);
    Recompute();
}

void TFrame_MemSize::GetConfiguration(TStringList* list, const UnicodeString& prefix) const {
    // Values are written instead of list indices, so a setting can be matched to a table with
    // other rows.
    list->Add(prefix + "MaxSignalFrequency=" + FloatToStr(GetMaxFrequency()));
    list->Add(prefix + "MaxPosttrigger_s=" +
              FloatToStr(Chosen(ComboBox_MaxPosttriggers, posttriggerChoices)));
    list->Add(prefix + "MaxAverages=" + FloatToStr(Chosen(ComboBox_MaxAverages, averagingChoices)));
    list->Add(prefix + "Finished=" + UnicodeString(finished ? "1" : "0"));
}

void TFrame_MemSize::SetConfiguration(ConfigIOT& config, const UnicodeString& prefix) {
    const double frequency = config.Read(prefix + "MaxSignalFrequency", GetMaxFrequency());
    for (std::size_t k = 0; k < frequencyTable.size(); ++k) {
        // The margin of 1 % forgives rounding in the stored text: 20000 accepts rows up to 20200.
        // Rows fall in frequency, so the first match is the highest; without a match the selection
        // stays. Before BuildFrequencyTable has run, only row 0 can match, and building resets the
        // choice.
        if (frequencyTable[k].maxFrequency <= frequency * 1.01) {
            ComboBox_MaxFrequencies->SetItemIndex(static_cast<int>(k));
            break;
        }
    }
    // A value between two entries is rounded up, 30 s to 50 s; one above the last entry leaves the
    // selection alone.
    const int post = FirstAtLeast(
        posttriggerChoices, config.Read(prefix + "MaxPosttrigger_s",
                                        Chosen(ComboBox_MaxPosttriggers, posttriggerChoices)));
    if (post >= 0)
        ComboBox_MaxPosttriggers->SetItemIndex(post);
    const int averages = FirstAtLeast(
        averagingChoices,
        config.Read(prefix + "MaxAverages", Chosen(ComboBox_MaxAverages, averagingChoices)));
    if (averages >= 0)
        ComboBox_MaxAverages->SetItemIndex(averages);
    finished = config.Read(prefix + "Finished", finished);
}
