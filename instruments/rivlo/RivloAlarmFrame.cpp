/*
 * Records the alarm and warning limits of a channel over time, draws them as stepped lines and
 * compares display values with them. Start seeds each history with two records; an entry's exit
 * adds a step, Evaluate sets the Exceeded flags read by GetState and moves the trailing record to
 * the present, and Draw copies the part in view into the chart series. The warning is a percentage
 * of the alarm, so leaving the alarm entry renews both. SetChannel has to make the series before
 * lines can show.
 */
#include "RivloAlarmFrame.h"

#include "Chart.h"
#include "FrameControls.h"
#include "Inihelper.h"
#include "RivloChannel.h"
#include "RivloForm.h"
#include "Vr.h"

#include <algorithm>

// ---- one limit over time ----

void Rivlo_TresholdT::Clear() {
    History.clear();
    Exceeded = false;
}

// The trailing record becomes the start of the new segment and a copy is appended as the new
// trailing one. From (0, 10), (5, 10) an Add(5, 20) makes (0, 10), (5, 20), (5, 20): 10 holds
// until 5, then 20. On an empty history a single record results.
void Rivlo_TresholdT::Add(double time, double value) {
    // Records stay in time order for the bisections of drawing and trimming:
    // a time before the newest record (an edit while settling) counts as it.
    if (!History.empty())
        time = std::max(time, History.back().Time);
    if (!History.empty())
        History.back() = YtValueT<double>{value, time};
    History.push_back(YtValueT<double>{value, time});
    Limit = value;
}

namespace {

// lower_bound passes the record first and upper_bound the time first, hence two predicates with
// opposite argument order.
bool TimeBefore(const YtValueT<double>& record, double t) { return record.Time < t; }
bool TimeAfter(double t, const YtValueT<double>& record) { return t < record.Time; }

} // namespace

// With records at 0, 10 and 20, a cut at 15 drops the first and moves the second to 15, so its
// value still holds from the cut on; a cut at 10 just drops the first. If no record is older,
// nothing changes.
void Rivlo_TresholdT::ForgetBefore(double t) {
    const auto first = std::lower_bound(History.begin(), History.end(), t, TimeBefore);
    if (first == History.begin())
        return;
    // A segment starting exactly at the cut needs nothing from before it; the
    // trailing record alone never starts one.
    if (first->Time == t && first + 1 != History.end()) {
        History.erase(History.begin(), first);
        return;
    }
    History.erase(History.begin(), first - 1);
    History.front().Time = t;
}

void Rivlo_TresholdT::Draw(TChartSeries* series, double from, double to) const {
    if (series == nullptr || History.empty())
        return;
    // One record before the range gives the value at its left edge, one beyond it carries the line
    // to the right edge. Records at 0, 10, 20 and 30 in a range of 12 to 25 give points at 12, 20
    // and 25.
    auto lo = std::lower_bound(History.begin(), History.end(), from, TimeBefore);
    if (lo != History.begin())
        --lo;
    auto hi = std::upper_bound(lo, History.end(), to, TimeAfter);
    if (hi != History.end())
        ++hi;
    int written = 0;
    double x = 0.0;
    double y = 0.0;
    for (auto it = lo; it != hi; ++it, ++written) {
        // min/max rather than clamp: a reversed range must not be undefined.
        x = std::min(std::max(it->Time, from), to);
        y = it->Value;
        if (written < series->Count()) {
            series->SetXValue(written, x);
            series->SetYValue(written, y);
        } else {
            series->AddXY(x, y, "", clTeeColor);
        }
    }
    // Points left over from a longer drawing collapse onto the last one.
    if (written > 0)
        for (int k = written; k < series->Count(); ++k) {
            series->SetXValue(k, x);
            series->SetYValue(k, y);
        }
    if (series->ParentChart() != nullptr)
        series->ParentChart()->Invalidate();
}

// ---- the panel ----

namespace {

TLabel* MakeLabel(TFrame* frame, const char* name, const char* caption, int left, int top,
                  int width = 70) {
    return PlaceControl<TLabel>(frame, frame, name, left, top, width, 16, caption);
}

TCheckBox* MakeBox(TFrame* frame, const char* name, int left, int top) {
    return PlaceControl<TCheckBox>(frame, frame, name, left, top, 17, 17, "");
}

VAzNumEdit* MakeNumber(TFrame* frame, const char* name, int decimals, double minValue,
                       double value, double maxValue, int left, int top) {
    return PlaceNumberEdit(frame, frame, name, decimals, minValue, value, maxValue, left, top);
}

UnicodeString Flag(bool on) { return on ? "1" : "0"; }

// A stored flag (default: the box as it is); the box's click handling runs
// whether or not the flag changed it.
void ReadBox(ConfigIOT& config, const UnicodeString& key, TCheckBox* box) {
    // The explicit call covers the unchanged flag only; for a changed one SetChecked is relied on
    // to run the handler.
    const bool before = box->Checked();
    const bool wanted = config.Read(key, before);
    box->SetChecked(wanted);
    if (before == wanted && box->OnClick)
        box->OnClick(box);
}

// A stored entry text; text that is no number keeps the entry as it is.
void ReadNumber(ConfigIOT& config, const UnicodeString& key, VAzNumEdit* edit) {
    edit->SetText(config.Read(key, edit->Text()));
}

} // namespace

TFrame_Alarm::TFrame_Alarm(TForm_Rivlo* owner) : TFrame(owner), Form(owner) {
    SetBounds(0, 0, 480, 110);
    Label_LineStyle = MakeLabel(this, "Label_LineStyle", "Linienart", 250, 4);
    Label_Draw = MakeLabel(this, "Label_Draw", "Zeichnen", 330, 4);
    Label_Messages = MakeLabel(this, "Label_Messages", "Melden", 400, 4);

    Label_Alarm = MakeLabel(this, "Label_Alarm", "Alarm", 8, 30);
    VrNumEdit_Alarm = MakeNumber(this, "VrNumEdit_Alarm", 3, -1000.0, 10.0, 1000.0, 80, 28);
    Label_AlarmUnit = MakeLabel(this, "Label_AlarmUnit", "mm/s²", 156, 30, 90);
    Label_AlarmLineStyle = MakeLabel(this, "Label_AlarmLineStyle", "- - - - -", 250, 24);
    Label_AlarmLineStyle->Font().SetHeight(21);
    Label_AlarmLineStyle->Font().Style = TFontStyles{fsBold};
    // Sized for the sample's large font, not the one it was placed with.
    Label_AlarmLineStyle->AdjustSize();
    CheckBox_AlarmVisible = MakeBox(this, "CheckBox_AlarmVisible", 345, 30);
    CheckBox_AlarmMessages = MakeBox(this, "CheckBox_AlarmMessages", 410, 30);

    Label_Warning = MakeLabel(this, "Label_Warning", "Warnung", 8, 62);
    VrNumEdit_Warning = MakeNumber(this, "VrNumEdit_Warning", 0, 0.0, 50.0, 100.0, 80, 60);
    Label_WarningUnit = MakeLabel(this, "Label_WarningUnit", "% vom Alarm", 156, 62, 90);
    Label_WarningLineStyle = MakeLabel(this, "Label_WarningLineStyle", "............", 250, 56);
    Label_WarningLineStyle->Font().SetHeight(21);
    Label_WarningLineStyle->AdjustSize();
    CheckBox_WarningVisible = MakeBox(this, "CheckBox_WarningVisible", 345, 62);
    CheckBox_WarningMessages = MakeBox(this, "CheckBox_WarningMessages", 410, 62);

    // Attached last, since a click handler ends in Draw, which reads both visible boxes.
    VrNumEdit_Alarm->OnExit = [this](TObject* sender) { VrNumEdit_AlarmExit(sender); };
    VrNumEdit_Warning->OnExit = [this](TObject* sender) { VrNumEdit_WarningExit(sender); };
    CheckBox_AlarmVisible->OnClick = [this](TObject* sender) { CheckBox_AlarmVisibleClick(sender); };
    CheckBox_WarningVisible->OnClick = [this](TObject* sender) {
        CheckBox_WarningVisibleClick(sender);
    };
}

// True implies a form, so methods that return early on !Pro() use Form without a check of their
// own.
bool TFrame_Alarm::Pro() const { return Form != nullptr && Form->Edition == 2; }

bool TFrame_Alarm::Running() const { return Form != nullptr && Form->SwitchedOn; }

// Sets the member through the reference and does nothing if the line exists, so repeated
// SetChannel calls add no second series. Without a form or chart the pointer stays null, which the
// users of the lines check for.
void TFrame_Alarm::MakeLine(TFastLineSeries*& line, TPenStyle style) {
    if (line != nullptr || Form == nullptr || Form->Chart1 == nullptr)
        return;
    line = new TFastLineSeries(Form->Chart1);
    line->SetParentChart(Form->Chart1);
    // A limit holds until its next record; without stairs a change would appear as a slope.
    line->Stairs = true;
    line->LinePen.Width = 2;
    line->LinePen.Style = style;
    line->Marks()->Visible = false;
    line->SetActive(false);
}

void TFrame_Alarm::SetChannel(RivloChannelT* channel) {
    Channel = channel;
    if (Channel != nullptr && Channel->GetForm() != nullptr)
        Form = Channel->GetForm();
    MakeLine(AlarmLine, psDash);
    MakeLine(WarningLine, psDot);
    for (TFastLineSeries* line : {AlarmLine, WarningLine})
        if (line != nullptr && Channel != nullptr && Channel->Axis != nullptr)
            line->SetCustomVertAxis(Channel->Axis);
    ApplyColour();
}

void TFrame_Alarm::Start() {
    if (!Pro())
        return;
    const double alarm = GetAlarmLevel();
    const double warning = GetWarningLevel();
    const double t = Form->AxisTimeNow;
    // The old records must go first: Add would raise t to the newest of them if that lay later.
    Clear();
    Alarm.Add(t, alarm);
    // The second Add supplies the trailing record that Evaluate moves; one alone would be both
    // start and end.
    Alarm.Add(t, alarm);
    Warning.Add(t, warning);
    Warning.Add(t, warning);
    Draw();
}

void TFrame_Alarm::Clear() {
    Alarm.Clear();
    Warning.Clear();
    for (TFastLineSeries* line : {AlarmLine, WarningLine})
        if (line != nullptr)
            line->Clear();
}

// Compares with the limits last added, not with the entries, and strictly: at limits 10 and 5 a
// value of 10 exceeds only the warning.
void TFrame_Alarm::Evaluate(double displayValue) {
    if (!Pro())
        return;
    Alarm.Exceeded = displayValue > Alarm.Limit;
    Warning.Exceeded = displayValue > Warning.Limit;
    // The trailing record follows the recording, never back before the start
    // of its own segment (a warning edit opens one cycle ahead).
    for (Rivlo_TresholdT* limit : {&Alarm, &Warning}) {
        auto& history = limit->History;
        if (history.empty())
            continue;
        // The last but one record opens the current segment. After a warning edit at time 100 with
        // a frame period of 1 it lies at 101, so the trailing record waits there until the axis
        // passes 101.
        const double start = history.size() > 1 ? history[history.size() - 2].Time : 0.0;
        history.back().Time =
            history.size() > 1 ? std::max(Form->AxisTimeNow, start) : Form->AxisTimeNow;
    }
}

void TFrame_Alarm::Evaluate() {
    if (Channel != nullptr)
        Evaluate(Channel->DisplayValue);
}

// A hidden line is not refreshed; its click handler draws it again when it is shown.
void TFrame_Alarm::Draw() {
    if (!Pro() || Form->TimeAxis == nullptr)
        return;
    const double from = Form->TimeAxis->Minimum();
    const double to = Form->TimeAxis->Maximum();
    if (CheckBox_AlarmVisible->Checked())
        Alarm.Draw(AlarmLine, from, to);
    if (CheckBox_WarningVisible->Checked())
        Warning.Draw(WarningLine, from, to);
}

// Moves the end of the drawn lines without touching the histories; the next Draw of a visible line
// sets its points from the records again.
void TFrame_Alarm::ExtendToNow() {
    if (Form == nullptr)
        return;
    for (TFastLineSeries* line : {AlarmLine, WarningLine})
        if (line != nullptr && line->Count() > 0)
            line->SetXValue(line->Count() - 1, Form->AxisTimeNow);
}

void TFrame_Alarm::ApplyColour() {
    if (Channel == nullptr)
        return;
    const TColor colour = Channel->Color;
    for (TFastLineSeries* line : {AlarmLine, WarningLine})
        if (line != nullptr) {
            line->SetSeriesColor(colour);
            line->LinePen.Color = colour;
        }
    for (TLabel* label : {Label_AlarmLineStyle, Label_WarningLineStyle})
        label->Font().Color = colour;
}

// The alarm outranks the warning, but an alarm whose messages are off falls through: with both
// exceeded and only warning messages on, the state is 1.
int TFrame_Alarm::GetState() const {
    if (Alarm.Exceeded && CheckBox_AlarmMessages->Checked())
        return 2;
    if (Warning.Exceeded && CheckBox_WarningMessages->Checked())
        return 1;
    return 0;
}

double TFrame_Alarm::GetAlarmLevel() const { return VrNumEdit_Alarm->Value(); }

// An alarm of 10 with 50 percent gives 10 * 50 * 0.01 = 5.
double TFrame_Alarm::GetWarningLevel() const {
    return GetAlarmLevel() * VrNumEdit_Warning->Value() * 0.01;
}

TChartSeries* TFrame_Alarm::GetAlarmSeries() const {
    return CheckBox_AlarmVisible->Checked() ? AlarmLine : nullptr;
}

TChartSeries* TFrame_Alarm::GetWarningSeries() const {
    return CheckBox_WarningVisible->Checked() ? WarningLine : nullptr;
}

void TFrame_Alarm::GetConfiguration(TStringList* list, int index) {
    if (list == nullptr || !Pro())
        return;
    const UnicodeString suffix = " " + IntToStr(index) + "=";
    list->Add("AlarmMessages" + suffix + Flag(CheckBox_AlarmMessages->Checked()));
    list->Add("WarningMessages" + suffix + Flag(CheckBox_WarningMessages->Checked()));
    list->Add("AlarmVisible" + suffix + Flag(CheckBox_AlarmVisible->Checked()));
    list->Add("WarningVisible" + suffix + Flag(CheckBox_WarningVisible->Checked()));
    list->Add("AlarmLevel" + suffix + VrNumEdit_Alarm->Text());
    list->Add("WarningLevel" + suffix + VrNumEdit_Warning->Text());
}

void TFrame_Alarm::SetConfiguration(ConfigIOT& config, int index) {
    if (!Pro())
        return;
    // Versions up to 107 use other key names, except for WarningVisible: index 2 reads
    // "LimitIndicator 2" there and "AlarmMessages 2" later.
    const bool old = Form->GetConfigVersion(&config) <= 107;
    const UnicodeString suffix = " " + IntToStr(index);
    ReadBox(config, (old ? "LimitIndicator" : "AlarmMessages") + suffix, CheckBox_AlarmMessages);
    ReadBox(config, (old ? "WarningIndicator" : "WarningMessages") + suffix,
            CheckBox_WarningMessages);
    ReadBox(config, (old ? "LimitVisible" : "AlarmVisible") + suffix, CheckBox_AlarmVisible);
    ReadBox(config, "WarningVisible" + suffix, CheckBox_WarningVisible);
    // ReadNumber sets the entry text and calls no exit handler itself, so the limits in use stay
    // until Start or the next exit.
    ReadNumber(config, (old ? "Limit" : "AlarmLevel") + suffix, VrNumEdit_Alarm);
    ReadNumber(config, (old ? "Warning" : "WarningLevel") + suffix, VrNumEdit_Warning);
}

void TFrame_Alarm::VrNumEdit_AlarmExit(TObject*) {
    // Left without a change too: the step shows when the entry was confirmed.
    if (Pro() && Running())
        Alarm.Add(Form->AxisTimeNow, GetAlarmLevel());
    // The warning depends on the alarm: raising the alarm from 10 to 20 at 50 percent lifts the
    // warning from 5 to 10. This call also redraws.
    VrNumEdit_WarningExit(nullptr);
}

void TFrame_Alarm::VrNumEdit_WarningExit(TObject*) {
    // When not running no record is added; Start takes the entries then.
    if (Pro() && Running())
        Warning.Add(Form->AxisTimeNow + Form->FramePeriodDays, GetWarningLevel());
    Draw();
}

void TFrame_Alarm::CheckBox_AlarmVisibleClick(TObject*) {
    if (AlarmLine != nullptr)
        AlarmLine->SetActive(CheckBox_AlarmVisible->Checked());
    Draw();
}

void TFrame_Alarm::CheckBox_WarningVisibleClick(TObject*) {
    if (WarningLine != nullptr)
        WarningLine->SetActive(CheckBox_WarningVisible->Checked());
    Draw();
}
