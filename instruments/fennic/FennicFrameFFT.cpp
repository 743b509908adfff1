/*
 * Builds the settings page of the FFT analysis and turns its entries into the numbers the analysis
 * works with: line count, reduced sample rate, block duration, overlap and averaging. Construction
 * creates bare controls. Initialize then fills the lists and attaches the handlers, and it has to
 * run before a configuration is read. User input passes through a handler into the frame's fields
 * and on to the host interface, through which the page also reads sample rate, mode and unit.
 * ComputeProcessData reads the controls and the host afresh, and stores its results only once the
 * line count has been accepted. Frequency entries are in the display unit, while the stored range
 * is in Hz.
 */
#include "FennicFrameFFT.h"

#include "ComboBoxWithIndex.h"
#include "FennicForm.h"
#include "FennicFrameBearing.h"
#include "Inihelper.h"
#include "Numinputhelper.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZDecimCascade.h"
#include "Vr.h"

#include <cmath>
#include <iterator>
#include <cstdint>
#include <limits>

namespace {

using fennic::T;
using settingsframe::Fixed;
using settingsframe::Highlight;
using settingsframe::MakeDirectionImage;
using settingsframe::MakeLabel;
using settingsframe::MakeNumEdit;
using settingsframe::Whole;

// The texts line the numbers up in the list's font; they are not translated.
constexpr settingsframe::ChoiceT kTimeWindows[] = {
    {">       0,1 s", 0.1}, {">       0,2 s", 0.2}, {">       0,5 s", 0.5}, {">       1    s", 1},
    {">       2    s", 2},  {">       5    s", 5},  {">     10    s", 10},  {">     20    s", 20},
    {">     50    s", 50},  {">   100    s", 100},  {">   200    s", 200},  {">   500    s", 500},
    {"> 1000    s", 1000},
};
// Position in kTimeWindows counted from zero, so 3 selects the 1 s entry.
constexpr int kDefaultTimeWindow = 3;
// Window functions after "Rechteck"; the position is the engine's type.
const char* const kWindowNames[] = {"Hann", "Flattop", "Blackman", "Hamming", "Bartlett"};
// "Rechteck" at position 0 plus the five names above. It bounds the positions accepted from the
// list and from a configuration, so it has to grow together with kWindowNames.
constexpr int kWindowTypes = 6;
// Averaging functions: internal index -> StatFunction value.
const char* const kAveragingNames[] = {"Arithmetisches Mittel", "Quadratisches Mittel", "Maximum"};
// Internal list positions, not StatFunction values: Initialize fills position i with value i + 1,
// so the quadratic mean sits at 1 and carries value 2.
constexpr int kQuadraticMean = 1;
constexpr int kMaximum = 2;

// Positions the order-analysis page takes the shared controls from.
constexpr int kWinLeft = 8, kWinTop = 80;
constexpr int kOverlapLeft = 8, kOverlapTop = 124;
constexpr int kStatLeft = 140, kStatTop = 72;

} // namespace

// Short form for this analyzer, with kFennicLineBudget as the budget.
double MemoryLoadPercent(int lines, int spectra) {
    return MemoryLoadPercent(lines, spectra, kFennicLineBudget);
}

namespace {

// The analyzer window as the frames see it.
class FormSettingsHostT final : public SettingsFrameHostT {
public:
    explicit FormSettingsHostT(TForm_Fennic* form) : form(form) {}

    void SettingsChanged() override { form->SettingsChanged(); }
    void ApplyFrequencyRange() override { form->ApplyFrequencyRange(); }
    void ApplyFrequencyAxisRange() override { form->ApplyFrequencyAxisRange(); }
    void SelectSpeedInput(TComboBox* list, bool byUser) override {
        form->SelectSpeedInput(list, byUser);
    }
    int AnalysisMode() const override { return form->AnalysisMode; }
    double UnitToHz() const override { return form->UnitToHz; }
    UnicodeString UnitText() const override { return form->UnitText; }
    int EditDecimals() const override { return form->EditDecimals; }
    double InputSampleRate() const override { return form->InputSampleRate; }
    double InputHighPass() const override { return form->InputHighPass; }
    // The input's low pass serves as the upper limit. It is in Hz; UpdateAnalysisFmaxLimit
    // converts it to the display unit.
    double UpperFrequencyLimit() const override { return form->InputLowPass; }
    bool HasMainInstrument() const override { return form->IsRemote(); }
    int RecordSamples() const override { return form->HostSamplesPerFrame; }
    double EnvelopeFmax() const override {
        // While there is no bearing page the result is 0, which ComputeProcessData takes as "no
        // envelope stage".
        return form->BearingFrame ? form->BearingFrame->GetEnvelopeMax() : 0.0;
    }

private:
    // Not owned; the form has to outlive this adapter.
    TForm_Fennic* form;
};

} // namespace

// The caller owns the returned host, which keeps a plain pointer to the analyzer.
std::unique_ptr<SettingsFrameHostT> MakeSettingsFrameHost(TForm_Fennic* analyzer) {
    return std::make_unique<FormSettingsHostT>(analyzer);
}

// The delegated constructor runs first and with a null host, so CreateControls has to manage
// without the host. It is set only afterwards, from the adapter this frame owns.
TFrame_FFT::TFrame_FFT(TForm_Fennic* analyzer) : TFrame_FFT(analyzer, nullptr) {
    this->analyzer = analyzer;
    ownHost = MakeSettingsFrameHost(analyzer);
    host = ownHost.get();
}

// The host is borrowed here and has to live as long as the frame uses it. The handlers stay
// detached until Initialize.
TFrame_FFT::TFrame_FFT(TWinControl* owner, SettingsFrameHostT* host) : TFrame(owner), host(host) {
    SetParent(owner);
    AnalysisRange = std::make_unique<RangeInputT>();
    CreateControls();
}

TFrame_FFT::~TFrame_FFT() = default;

void TFrame_FFT::CreateControls() {
    SetBounds(0, 0, 500, 185);
    Label_TimeWindow = MakeLabel(this, "Label_TimeWindow", "Zeitfenster", 8, 8);
    ComboBox_TimeWindow =
        PlaceControl<TComboBoxWithIndex>(this, this, "ComboBox_TimeWindow", 8, 24, 110, 21);
    ComboBox_TimeWindow->SetColor(clWindow);
    Image_TimeWindowDir = MakeDirectionImage(this, "Image_TimeWindowDir", 120, 26);

    Label_Win = MakeLabel(this, "Label_Win", "Fensterfunktion", 8, 64);
    ComboBox_Win = PlaceControl<TComboBox>(this, this, "ComboBox_Win", kWinLeft, kWinTop, 110, 21);
    ComboBox_Win->SetStyle(csDropDownList);
    // The list starts with "Hann" at position 0 for now. Initialize inserts the translated
    // "Rechteck" in front, and only then do list positions match WindowType.
    for (const char* name : kWindowNames)
        ComboBox_Win->Items()->Add(name);

    Label_Overlapping = MakeLabel(this, "Label_Overlapping", "Überlappung", 8, 108);
    VrNumEdit_Overlapping =
        MakeNumEdit(this, "VrNumEdit_Overlapping", kOverlapLeft, kOverlapTop, 60);
    // Maximum, start value and minimum, in percent. The maximum stays below 100 because
    // ComputeProcessData divides by 1 - Overlap.
    VrNumEdit_Overlapping->SetupValues(99, 99, 0);
    Label_OverlappingUnit = MakeLabel(this, "Label_OverlappingUnit", "%", 72, 127);

    Label_fmaxAnalyze = MakeLabel(this, "Label_fmaxAnalyze", "Analysebereich [Hz]", 140, 8);
    VrNumEdit_fAnalyzedMin = MakeNumEdit(this, "VrNumEdit_fAnalyzedMin", 140, 24, 66);
    VrNumEdit_fAnalyzedMax = MakeNumEdit(this, "VrNumEdit_fAnalyzedMax", 212, 24, 66);
    Image_fmaxDir = MakeDirectionImage(this, "Image_fmaxDir", 282, 26);

    // The statistics controls sit on a panel of their own, so that they can change to another page
    // and back as one group.
    Panel_Statistics =
        PlaceControl<TPanel>(this, this, "Panel_Statistics", kStatLeft, kStatTop, 158, 91);
    Panel_Statistics->SetCaption("");
    Panel_Statistics->BevelOuter = bvNone;
    TPanel* stat = Panel_Statistics;
    CheckBox_StatOn = PlaceControl<TCheckBox>(this, stat, "CheckBox_StatOn", 0, 0, 156, 17);
    CheckBox_StatOn->SetCaption("Spektrale Statistik");
    ComboBoxWithIndex_StatFunction = PlaceControl<TComboBoxWithIndex>(
        this, stat, "ComboBoxWithIndex_StatFunction", 0, 20, 156, 21);
    RadioButton_StatInfinite =
        PlaceControl<TRadioButton>(this, stat, "RadioButton_StatInfinite", 0, 48, 80, 17);
    RadioButton_StatInfinite->SetCaption("dauernd");
    RadioButton_StatWindow =
        PlaceControl<TRadioButton>(this, stat, "RadioButton_StatWindow", 0, 72, 16, 17);
    // The button has no text because the number entry and its unit label beside it complete the
    // line.
    RadioButton_StatWindow->SetCaption("");
    VrNumEdit_NumFFTs = MakeNumEdit(Panel_Statistics, "VrNumEdit_NumFFTs", 18, 70, 50);
    // At least two spectra: a windowed average over one would be no average.
    VrNumEdit_NumFFTs->SetupValues(1000, 3, 2);
    Label_NumFFTsUnit = MakeLabel(Panel_Statistics, "Label_NumFFTsUnit", "Spektren", 72, 73);
    Image_AverageDir = MakeDirectionImage(Panel_Statistics, "Image_AverageDir", 130, 72);

    ImageList_UpDown = new TImageList(this);
    ImageList_UpDown->SetName("ImageList_UpDown");

    // Process data: caption and value labels, all with Tag 1.
    struct RowT {
        TLabel** caption;
        const char* captionName;
        const char* text;
        TLabel** value;
        const char* valueName;
        // Null for rows that show a plain count. The loop then creates no unit label and leaves
        // the two texts after it unread.
        TLabel** unit;
        const char* unitName;
        const char* unitText;
    };
    const RowT rows[] = {
        {&Label_NumLines, "Label_NumLines", "Linien intern:", &Label_NumLinesValue,
         "Label_NumLinesValue", nullptr, nullptr, nullptr},
        {&Label_NumVisibleLines, "Label_NumVisibleLines", "Linien sichtbar:",
         &Label_NumVisibleLinesValue, "Label_NumVisibleLinesValue", nullptr, nullptr, nullptr},
        {&Label_fmaxFFT, "Label_fmaxFFT", "Max. Frequenz intern:", &Label_fmaxFFTValue,
         "Label_fmaxFFTValue", &Label_fmaxFFTUnit, "Label_fmaxFFTUnit", "Hz"},
        {&Label_fmaxFFTView, "Label_fmaxFFTView",
         "Max. Frequenz sichtbar:", &Label_fmaxFFTViewValue, "Label_fmaxFFTViewValue",
         &Label_fmaxFFTViewUnit, "Label_fmaxFFTViewUnit", "Hz"},
        {&Label_fres, "Label_fres", "Frequenzauflösung:", &Label_fresValue, "Label_fresValue",
         &Label_fresUnit, "Label_fresUnit", "Hz"},
        {&Label_fsamp, "Label_fsamp", "Abtastrate:", &Label_fsampValue, "Label_fsampValue",
         &Label_fsampUnit, "Label_fsampUnit", "Hz"},
        {&Label_OverallTime, "Label_OverallTime", "Messdauer:", &Label_OverallTimeValue,
         "Label_OverallTimeValue", &Label_OverallTimeUnit, "Label_OverallTimeUnit", "s"},
        {&Label_MemLoad, "Label_MemLoad", "Speicherauslastung:", &Label_MemLoadValue,
         "Label_MemLoadValue", &Label_MemLoadUnit, "Label_MemLoadUnit", "%"},
        {&Label_FFTps, "Label_FFTps", "Spektren pro Sekunde:", &Label_FFTpsValue,
         "Label_FFTpsValue", nullptr, nullptr, nullptr},
    };
    // Nine rows within the page's height; the values right-aligned in a
    // column of their own between the longest caption and the units, so
    // that "mHz" still ends inside the page (the window's edge).
    int top = 8;
    for (const RowT& row : rows) {
        *row.caption = MakeLabel(this, row.captionName, row.text, 300, top, 1);
        *row.value = MakeLabel(this, row.valueName, "--", 434, top, 1);
        (*row.value)->SetAutoSize(false);
        (*row.value)->SetWidth(42);
        (*row.value)->Alignment = taRightJustify;
        if (row.unit != nullptr)
            *row.unit = MakeLabel(this, row.unitName, row.unitText, 478, top, 1);
        // The ninth row starts at 8 + 8 * 17 = 144, within the page height of 185.
        top += 17;
    }
    settingsframe::GreyTagged(this, false);
}

// Detaching lets code set several controls without a report to the host for each one. Whoever
// detaches has to attach again and then call the handler whose effect is still needed.
void TFrame_FFT::WireHandlers(bool on) {
    if (!on) {
        ComboBox_TimeWindow->OnChange = nullptr;
        ComboBox_Win->OnChange = nullptr;
        ComboBoxWithIndex_StatFunction->OnChange = nullptr;
        CheckBox_StatOn->OnClick = nullptr;
        RadioButton_StatInfinite->OnClick = nullptr;
        RadioButton_StatWindow->OnClick = nullptr;
        VrNumEdit_Overlapping->OnExit = nullptr;
        VrNumEdit_NumFFTs->OnExit = nullptr;
        VrNumEdit_fAnalyzedMin->OnExit = nullptr;
        VrNumEdit_fAnalyzedMax->OnExit = nullptr;
        return;
    }
    ComboBox_TimeWindow->OnChange = [this](TObject* s) { ComboBox_TimeWindowChange(s); };
    ComboBox_Win->OnChange = [this](TObject* s) { ComboBox_WinChange(s); };
    ComboBoxWithIndex_StatFunction->OnChange = [this](TObject* s) {
        ComboBoxWithIndex_StatFunctionChange(s);
    };
    CheckBox_StatOn->OnClick = [this](TObject* s) { CheckBox_StatOnClick(s); };
    // Both buttons share the check box's handler, since it works out the whole state of the
    // statistics from all three controls.
    RadioButton_StatInfinite->OnClick = [this](TObject* s) { CheckBox_StatOnClick(s); };
    RadioButton_StatWindow->OnClick = [this](TObject* s) { CheckBox_StatOnClick(s); };
    // Leaving an entry counts only after a change.
    VrNumEdit_Overlapping->OnExit = [this](TObject* s) {
        if (VrNumEdit_Overlapping->Changed())
            VrNumEdit_OverlappingExit(s);
    };
    VrNumEdit_NumFFTs->OnExit = [this](TObject* s) {
        if (VrNumEdit_NumFFTs->Changed())
            VrNumEdit_NumFFTsExit(s);
    };
    // The range entries need no Changed() test here: their handlers return early when the range
    // object reports no change.
    VrNumEdit_fAnalyzedMin->OnExit = [this](TObject* s) { VrNumEdit_fAnalyzedMinExit(s); };
    VrNumEdit_fAnalyzedMax->OnExit = [this](TObject* s) { VrNumEdit_fAnalyzedMaxExit(s); };
}

// Meant to run once per frame, because it inserts "Rechteck" into the window list. The host has to
// be ready for SettingsChanged, which is called towards the end.
void TFrame_FFT::Initialize() {
    WireHandlers(false);
    settingsframe::FillChoices(ComboBox_TimeWindow, kTimeWindows, std::size(kTimeWindows),
                               TimeWindows, kDefaultTimeWindow);

    // With "Rechteck" at position 0, type 1 is "Hann".
    WindowType = 1;
    ComboBox_Win->Items()->Insert(0, T("Rechteck"));
    ComboBox_Win->SetItemIndex(WindowType);

    ComboBoxWithIndex_StatFunction->AppendList();
    // Values start at 1 because a StatFunction of 0 means that the statistics are off.
    for (int i = 0; i < 3; ++i)
        ComboBoxWithIndex_StatFunction->AppendItem(0, T(kAveragingNames[i]), i + 1, clWindowText,
                                                   clWindow, true);
    ComboBoxWithIndex_StatFunction->ActivateList(0);
    ComboBoxWithIndex_StatFunction->SetItemIndex(kQuadraticMean);

    VrNumEdit_NumFFTs->SetValue(3);
    RadioButton_StatWindow->SetChecked(true);
    CheckBox_StatOn->SetChecked(false);
    VrNumEdit_Overlapping->SetValue(99);
    Overlap = 0.99;
    WireHandlers(true);
    // The controls were set with their handlers detached, so this call brings the enabled states
    // and StatFunction into line and informs the host.
    CheckBox_StatOnClick(nullptr);
    TranslateComponent(this, AnalyzerDomain);
}

// Limits each entry by the other one less the gap. With minLow 0, low 10, high 1000, maxHigh 20000
// and gap 5, the lower entry may run from 0 to 995 and the upper one from 15 to 20000. The values
// go unscaled into both the entries and the stored range, so the display unit has to be Hz at this
// point.
void TFrame_FFT::SetupAnalysisRange(double minLow, double low, double high, double maxHigh,
                                    double gap) {
    AnalysisFmin = low;
    AnalysisFmax = high;
    const int decimals = host->EditDecimals();
    VrNumEdit_fAnalyzedMin->SetDecimals(decimals);
    VrNumEdit_fAnalyzedMax->SetDecimals(decimals);
    VrNumEdit_fAnalyzedMin->SetupValues(high - gap, low, minLow);
    VrNumEdit_fAnalyzedMax->SetupValues(maxHigh, high, low + gap);
    AnalysisRange->SetValues(VrNumEdit_fAnalyzedMin, VrNumEdit_fAnalyzedMax, gap);
}

void TFrame_FFT::FillRangeEntries() {
    AnalysisRange->FillValues();
}

// Converts the entries to Hz: with a factor of 1000, an entry of 2.5 becomes 2500. The range is
// not checked here, so callers settle it first.
void TFrame_FFT::TakeEditValues() {
    const double factor = host->UnitToHz();
    AnalysisFmin = VrNumEdit_fAnalyzedMin->Value() * factor;
    AnalysisFmax = VrNumEdit_fAnalyzedMax->Value() * factor;
}

// Endless averaging counts as 1 here, just like no statistics at all; IsStatInfinite tells them
// apart. Otherwise the fraction is cut off, so 3.7 gives 3.
int TFrame_FFT::GetNumAverages() const {
    if (!CheckBox_StatOn->Checked() || RadioButton_StatInfinite->Checked())
        return 1;
    return static_cast<int>(std::trunc(VrNumEdit_NumFFTs->Value()));
}

// Reads the button alone, so it can be true while the statistics are switched off.
bool TFrame_FFT::IsStatInfinite() const {
    return RadioButton_StatInfinite->Checked();
}

// Returns false when the line count is refused. The earlier results then stay in place, except for
// Overlap, which has already been taken from the entry.
bool TFrame_FFT::ComputeProcessData() {
    // Old marks have to go before AcceptLines judges the new values.
    if (!ProcessDataValid) {
        ClearWarnings();
        ProcessDataValid = true;
    }
    // The automatic mode leaves its own overlap here; the other modes
    // analyse with the entered one.
    Overlap = VrNumEdit_Overlapping->Value() / 100.0;
    double fs = host->InputSampleRate();
    // Without a usable sample rate no block can be analysed.
    int lines = 1;
    if (!settingsframe::UsableRate(fs)) {
        lines = 1;
    } else if (!host->HasMainInstrument()) {
        double half = 0.5 * fs;
        // Mode 2 may reduce the rate twice, first for the envelope and then for the analysis
        // range. If both factors are 4, 48000 Hz becomes 12000 and then 3000.
        if (host->AnalysisMode() == 2) {
            const double envelope = host->EnvelopeFmax();
            if (envelope > 0.0 && envelope < half) {
                fs /= TVRTPFIRd::GetDownFactor(fs, envelope);
                // The next test has to compare with half the reduced rate, or it would divide for
                // a range that already fills the band.
                half = 0.5 * fs;
            }
        }
        if (AnalysisFmax < half)
            fs /= TVRTPFIRd::GetDownFactor(fs, AnalysisFmax);
        // The block is the chosen time at the reduced rate: 1 s at 3000 Hz asks for 3000 samples.
        lines = LinesForBlock(settingsframe::ChosenValue(ComboBox_TimeWindow, TimeWindows) * fs);
    } else {
        // A main instrument's record is analysed as one block.
        lines = LinesForBlock(static_cast<double>(host->RecordSamples()));
    }
    const int e = GetNumAverages();
    if (!settingsframe::AcceptLines(*this, lines, e))
        return false;
    NumLines = lines;
    NumAverages = e;
    SampleRate = fs;
    // Worked out from the accepted line count and not from the list. 1000 lines at 4000 Hz give
    // 2000 / 4000 = 0.5 s and, below, a resolution of 2 Hz.
    TimeWindow = 2.0 * lines / fs;
    // The first block counts in full, each further one only with its new part. Three blocks of 0.5
    // s at 99 % overlap take (2 * 0.01 + 1) * 0.5 = 0.51 s.
    MeasuringTime = ((std::abs(e) - 1) * (1.0 - Overlap) + 1.0) * TimeWindow;
    // A new spectrum is due after each non-overlapping part: 1 / 0.5 / 0.01 = 200 per second in
    // the same example.
    SpectraPerSecond = 1.0 / TimeWindow / (1.0 - Overlap);
    Resolution = 1.0 / TimeWindow;
    ShowProcessData();
    return true;
}

// Stores results worked out elsewhere and leaves the labels alone; ShowProcessData has to follow
// to display them. The overlap is a fraction, not a percentage. NumAverages and SpectraPerSecond
// keep their values.
void TFrame_FFT::SetProcessData(int lines, double sampleRate, double timeWindow,
                                double measuringTime, double overlap, double resolution) {
    NumLines = lines;
    SampleRate = sampleRate;
    TimeWindow = timeWindow;
    MeasuringTime = measuringTime;
    Overlap = overlap;
    Resolution = resolution;
}

// A negative count stands for "not known" and shows as dashes.
void TFrame_FFT::ShowVisibleLines(int n) {
    Label_NumVisibleLinesValue->SetCaption(n < 0 ? UnicodeString("--") : IntToStr(n));
}

// Reuses position 0 of the list for the length of a record, replacing both its time and its text,
// and selects it. Before Initialize has filled the list this does nothing.
void TFrame_FFT::SetRecordTimeWindow(double seconds) {
    if (TimeWindows.empty())
        return;
    TimeWindows[0] = seconds;
    ComboBox_TimeWindow->SetString(
        0, 0, FloatToStrF(seconds, ffFixed, 15, 3, UserFormatSettings()) + " s");
    ComboBox_TimeWindow->SetItemIndex(0);
}

double TFrame_FFT::GetRecordTimeWindow() const {
    return TimeWindows.empty() ? 0.0 : TimeWindows[0];
}

// Goes through the exit handler as if the user had typed the value, so the range check and the
// report to the host apply here too. If the range reports no change, AnalysisFmin stays as it was.
void TFrame_FFT::SetAnalysisFmin(double hz) {
    VrNumEdit_fAnalyzedMin->SetValue(hz / host->UnitToHz());
    VrNumEdit_fAnalyzedMinExit(nullptr);
}

void TFrame_FFT::SetAnalysisFmax(double hz) {
    VrNumEdit_fAnalyzedMax->SetValue(hz / host->UnitToHz());
    VrNumEdit_fAnalyzedMaxExit(nullptr);
}

// Only the display changes: AnalysisFmin and AnalysisFmax stay in Hz and are not read again. The
// host has to know the new unit already, since the decimals come from it.
void TFrame_FFT::ApplyFrequencyUnit(const UnicodeString& unitText, double factor) {
    Label_fmaxAnalyze->SetCaption(T("Analysebereich [") + unitText + "]");
    AnalysisRange->Rescale(factor);
    const int decimals = host->EditDecimals();
    VrNumEdit_fAnalyzedMin->SetDecimals(decimals);
    VrNumEdit_fAnalyzedMax->SetDecimals(decimals);
    FillRangeEntries();
}

// Only unlocks the list. After ForceRectangularWindow the rectangular window stays selected until
// another one is chosen.
void TFrame_FFT::EnableWindowChoice() {
    ComboBox_Win->SetEnabled(true);
}

// The disabled list also acts as a lock: ReadConfig does not change the window while it is
// disabled.
void TFrame_FFT::ForceRectangularWindow() {
    WindowType = 0;
    ComboBox_Win->SetItemIndex(0);
    ComboBox_Win->SetEnabled(false);
}

namespace {

// Hides the averaging items. A hidden choice gives way to the first shown
// item (the list does that), and the statistics follow it, so that no
// hidden function keeps running.
void HideAveraging(TFrame_FFT& frame, std::initializer_list<int> items) {
    TComboBoxWithIndex* list = frame.ComboBoxWithIndex_StatFunction;
    for (int item : items)
        list->SetVisibility(0, item, false);
    // Read only after all items are hidden, since each step may move the choice. If the quadratic
    // mean was chosen and gives way to the first item, the value drops from 2 to 1. The host is
    // not informed here.
    const int value = list->GetValue();
    if (frame.CheckBox_StatOn->Checked() && value > 0)
        frame.StatFunction = value;
}

} // namespace

void TFrame_FFT::HideQuadraticMean() {
    HideAveraging(*this, {kQuadraticMean});
}

void TFrame_FFT::HideQuadraticMeanAndMaximum() {
    HideAveraging(*this, {kQuadraticMean, kMaximum});
}

// Only makes the items visible again; a choice that moved when its item was hidden does not move
// back.
void TFrame_FFT::ShowAllAveragingFunctions() {
    for (int i = 0; i < 3; ++i)
        ComboBoxWithIndex_StatFunction->SetVisibility(0, i, true);
}

// Takes the entries as they stand, without a range check and without informing the host.
void TFrame_FFT::ApplyEditValues() {
    Overlap = VrNumEdit_Overlapping->Value() / 100.0;
    TakeEditValues();
}

// Mode 4 works without overlap. Leaving it unlocks the entry again, but the value stays at 0 until
// someone sets it.
void TFrame_FFT::UpdateOverlapEnabled() {
    const bool enabled = host->AnalysisMode() != 4;
    Label_Overlapping->SetEnabled(enabled);
    VrNumEdit_Overlapping->SetEnabled(enabled);
    Label_OverlappingUnit->SetEnabled(enabled);
    if (!enabled) {
        VrNumEdit_Overlapping->SetValue(0);
        Overlap = 0.0;
    }
}

void TFrame_FFT::UpdateAnalysisFmaxLimit() {
    // The limit arrives in Hz and the entries use the display unit: 20000 Hz at a factor of 1000
    // becomes 20.
    const int changed = AnalysisRange->ChangeHiMax(host->UpperFrequencyLimit() / host->UnitToHz());
    // A limit that pushed the entries along must not leave the analysis on
    // the old range; mode 0 sets its range itself.
    if (changed > 0 && host->AnalysisMode() != 0)
        TakeEditValues();
}

// Takes back the controls that the order-analysis page borrows. Bounds are relative to the parent,
// so the position has to be set again along with it; the size is kept.
void TFrame_FFT::ReclaimSharedControls() {
    ComboBox_Win->SetParent(this);
    ComboBox_Win->SetBounds(kWinLeft, kWinTop, ComboBox_Win->Width(), ComboBox_Win->Height());
    VrNumEdit_Overlapping->SetParent(this);
    VrNumEdit_Overlapping->SetBounds(kOverlapLeft, kOverlapTop, VrNumEdit_Overlapping->Width(),
                                     VrNumEdit_Overlapping->Height());
    Panel_Statistics->SetParent(this);
    Panel_Statistics->SetBounds(kStatLeft, kStatTop, Panel_Statistics->Width(),
                                Panel_Statistics->Height());
}

// The main instrument's record fixes the block, so the settings that would shape it are locked.
// Position 0 is the entry that SetRecordTimeWindow fills with the record's length.
void TFrame_FFT::SetupRemoteMode() {
    VrNumEdit_Overlapping->SetValue(0);
    VrNumEdit_Overlapping->SetEnabled(false);
    Overlap = 0.0;
    ComboBox_TimeWindow->SetEnabled(false);
    ComboBox_TimeWindow->SetItemIndex(0);
    VrNumEdit_fAnalyzedMin->SetEnabled(false);
    VrNumEdit_fAnalyzedMax->SetEnabled(false);
}

// The keys have to match those in ReadConfig. Range entries are saved as shown, in the display
// unit, so they read back correctly only under the same unit.
void TFrame_FFT::WriteConfig(TStringList* list) {
    list->Add("TimeWindow=" + IntToStr(ComboBox_TimeWindow->GetInternalItemIndex()));
    list->Add("Window=" + IntToStr(ComboBox_Win->ItemIndex()));
    list->Add(UnicodeString("StatOn=") + (CheckBox_StatOn->Checked() ? "1" : "0"));
    list->Add(UnicodeString("StatInfinite=") + (RadioButton_StatInfinite->Checked() ? "1" : "0"));
    list->Add("Function=" + IntToStr(ComboBoxWithIndex_StatFunction->GetInternalItemIndex()));
    list->Add("fmaxAnalyze=" + VrNumEdit_fAnalyzedMax->Text());
    list->Add("fminAnalyze=" + VrNumEdit_fAnalyzedMin->Text());
    list->Add("Overlapping=" + VrNumEdit_Overlapping->Text());
    list->Add("NumFFTs=" + VrNumEdit_NumFFTs->Text());
}

void TFrame_FFT::ReadConfig(ConfigIOT& config) {
    const double low = config.Read("fminAnalyze", VrNumEdit_fAnalyzedMin->Value());
    const double high = config.Read("fmaxAnalyze", VrNumEdit_fAnalyzedMax->Value());
    // Both limits change in one step. Going from 0..100 to 200..500 one by one, the new lower
    // limit would first collide with the old upper one.
    if (AnalysisRange->ChangeLoHi(low, high) > 0)
        FillRangeEntries();
    if (host->AnalysisMode() != 0) {
        TakeEditValues();
    } else {
        // Mode 0 analyses the whole input band, whatever the entries say.
        AnalysisFmin = host->InputHighPass();
        AnalysisFmax = host->UpperFrequencyLimit();
    }

    WireHandlers(false);
    const int timeWindow = config.Read("TimeWindow", ComboBox_TimeWindow->GetInternalItemIndex());
    // A position outside the list is ignored and the present choice stays. The window and
    // averaging positions below are treated the same way.
    if (timeWindow >= 0 && timeWindow < static_cast<int>(TimeWindows.size()))
        ComboBox_TimeWindow->SetItemIndex(timeWindow);
    const int window = config.Read("Window", WindowType);
    // The power spectral density keeps its rectangular window.
    if (window >= 0 && window < kWindowTypes && ComboBox_Win->Enabled()) {
        WindowType = window;
        ComboBox_Win->SetItemIndex(WindowType);
    }
    VrNumEdit_Overlapping->SetValue(config.Read("Overlapping", VrNumEdit_Overlapping->Value()));
    Overlap = VrNumEdit_Overlapping->Value() / 100.0;
    VrNumEdit_NumFFTs->SetValue(config.Read("NumFFTs", VrNumEdit_NumFFTs->Value()));
    const int function =
        config.Read("Function", ComboBoxWithIndex_StatFunction->GetInternalItemIndex());
    if (function >= 0 && function < 3)
        ComboBoxWithIndex_StatFunction->SetItemIndex(function);
    CheckBox_StatOn->SetChecked(config.Read("StatOn", CheckBox_StatOn->Checked()));
    WireHandlers(true);
    // Applies the new check mark to StatFunction and the enabled states, and reports to the host a
    // first time.
    CheckBox_StatOnClick(nullptr);
    WireHandlers(false);
    const bool infinite = config.Read("StatInfinite", RadioButton_StatInfinite->Checked());
    RadioButton_StatInfinite->SetChecked(infinite);
    RadioButton_StatWindow->SetChecked(!infinite);
    WireHandlers(true);
    // The second pass is needed because the entry for the number of spectra depends on the radio
    // buttons, which have only now been set. The host gets a second report.
    CheckBox_StatOnClick(nullptr);
}

void TFrame_FFT::ClearWarnings() {
    // -1 takes the direction marks away; the two warnings below pass 0 for too few lines and 1 for
    // too much memory.
    settingsframe::MarkSetting(this, ComboBox_TimeWindow, Image_TimeWindowDir, Image_fmaxDir, -1);
    VrNumEdit_NumFFTs->SetColor(clWindow);
    Image_AverageDir->SetImageIndex(-1);
}

void TFrame_FFT::ShowTooFewLines() {
    settingsframe::MarkSetting(this, ComboBox_TimeWindow, Image_TimeWindowDir, Image_fmaxDir, 0);
    settingsframe::MarkTooFewLines(Label_NumLines, Label_NumLinesValue);
}

void TFrame_FFT::ShowMemoryOverflow() {
    settingsframe::MarkSetting(this, ComboBox_TimeWindow, Image_TimeWindowDir, Image_fmaxDir, 1);
    // The number of spectra is marked only while it counts. With the statistics off or endless,
    // the entry is disabled and stays unmarked.
    if (VrNumEdit_NumFFTs->Enabled() && VrNumEdit_NumFFTs->Value() > 1) {
        VrNumEdit_NumFFTs->SetColor(clYellow);
        Image_AverageDir->SetImageIndex(1);
    }
    settingsframe::MarkMemory(Label_MemLoad, Label_MemLoadValue, Label_MemLoadUnit);
}

void TFrame_FFT::ShowMemoryLoad(double load) {
    MemoryLoad = load;
    Label_MemLoadValue->SetCaption(settingsframe::PercentText(load));
}

void TFrame_FFT::ShowProcessData() {
    Label_NumLinesValue->SetCaption(IntToStr(NumLines));
    Label_fmaxFFTValue->SetCaption(Whole(SampleRate * 0.5));
    // Taken from the entry and converted, since this label is always in Hz. Half the sample rate
    // above is the internal limit, which can lie higher.
    Label_fmaxFFTViewValue->SetCaption(Whole(VrNumEdit_fAnalyzedMax->Value() * host->UnitToHz()));
    settingsframe::ShowScaled(Label_fresValue, Label_fresUnit, Resolution, "Hz", "mHz");
    Label_fsampValue->SetCaption(Whole(SampleRate));
    settingsframe::ShowScaled(Label_OverallTimeValue, Label_OverallTimeUnit, MeasuringTime, "s",
                              "ms");
    // Slow rates get a text of their own, because one decimal would show 0.04 as zero.
    Label_FFTpsValue->SetCaption(SpectraPerSecond < 1.0 ? UnicodeString("< 1")
                                                        : Fixed(SpectraPerSecond, 1));
}

void TFrame_FFT::VrNumEdit_OverlappingExit(TObject*) {
    Overlap = VrNumEdit_Overlapping->Value() / 100.0;
    host->SettingsChanged();
}

void TFrame_FFT::VrNumEdit_NumFFTsExit(TObject*) {
    host->SettingsChanged();
}

void TFrame_FFT::ComboBoxWithIndex_StatFunctionChange(TObject*) {
    const int value = ComboBoxWithIndex_StatFunction->GetValue();
    if (value == StatFunction)
        return;
    // With the statistics off the choice stays in the list only; CheckBox_StatOnClick picks it up
    // when they are switched on.
    StatFunction = CheckBox_StatOn->Checked() ? value : 0;
    host->SettingsChanged();
}

void TFrame_FFT::CheckBox_StatOnClick(TObject*) {
    if (CheckBox_StatOn->Checked()) {
        RadioButton_StatInfinite->SetEnabled(true);
        RadioButton_StatWindow->SetEnabled(true);
        ComboBoxWithIndex_StatFunction->SetEnabled(true);
        VrNumEdit_NumFFTs->SetEnabled(RadioButton_StatWindow->Checked());
        const int value = ComboBoxWithIndex_StatFunction->GetValue();
        // Falls back to the arithmetic mean when the list yields no value, since 0 would mean
        // "off" although the box is checked.
        StatFunction = value > 0 ? value : 1;
    } else {
        StatFunction = 0;
        RadioButton_StatInfinite->SetEnabled(false);
        RadioButton_StatWindow->SetEnabled(false);
        VrNumEdit_NumFFTs->SetEnabled(false);
        ComboBoxWithIndex_StatFunction->SetEnabled(false);
    }
    host->SettingsChanged();
}

void TFrame_FFT::VrNumEdit_fAnalyzedMinExit(TObject*) {
    if (AnalysisRange->ChangeLo() <= 0)
        return;
    // The entries are rewritten before they are read, so that the Hz values come from the settled
    // range, and the host is called last so that it finds the new ones.
    FillRangeEntries();
    TakeEditValues();
    host->ApplyFrequencyAxisRange();
}

void TFrame_FFT::VrNumEdit_fAnalyzedMaxExit(TObject*) {
    if (AnalysisRange->ChangeHi() <= 0)
        return;
    FillRangeEntries();
    TakeEditValues();
    // The upper limit also decides the rate reduction in ComputeProcessData, unlike the lower one,
    // so it has its own host call.
    host->ApplyFrequencyRange();
}

void TFrame_FFT::ComboBox_TimeWindowChange(TObject*) {
    // Nothing is stored here: ComputeProcessData reads the chosen time from the list itself.
    host->SettingsChanged();
}

void TFrame_FFT::ComboBox_WinChange(TObject*) {
    const int position = ComboBox_Win->ItemIndex();
    // Without a selection the position is -1, and the last valid window type stays.
    if (position >= 0 && position < kWindowTypes)
        WindowType = position;
    host->SettingsChanged();
}
