// The two cursors of the order analyzer window: a line on the speed chart
// and one at the same speed on the speed-versus-time chart, switched on
// and moved by mouse, spinner or axis change, and their readings.
#include "FennicSpeedForm.h"

#include "DateUtils.h"
#include "FennicSpeedChannel.h"
#include "SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using fennicspeed::T;

// The cursor a control belongs to by its tag; -1 for any other control.
int CursorOf(TForm_FennicSpeed& form, TObject* sender) {
    const std::intptr_t tag = form.GetTag(sender);
    return tag == 0 || tag == 1 ? static_cast<int>(tag) : -1;
}

// Speed texts of the cursor readings: one decimal, exponent form from
// 100000 on.
UnicodeString SpeedValueText(double x) {
    return FloatToStrF(x, ffFixed, 5, 1);
}

// A spinner step of the sender's cursor to the nearest data point of the
// curves in use above (down) or below (up) it, never onto the first or the
// last point of a curve.
void StepCursor(TForm_FennicSpeed& form, TObject* sender, bool down) {
    const int k = CursorOf(form, sender);
    if (k < 0)
        return;
    const TChartAxis* axis = form.FreqAxis;
    const double c =
        std::clamp(form.Cursors[static_cast<std::size_t>(k)].ChartCursor->XValue(),
                   std::min(axis->Minimum(), axis->Maximum()), axis->Maximum());
    double best = down ? std::numeric_limits<double>::infinity()
                       : -std::numeric_limits<double>::infinity();
    for (int i = 0; i < form.NumChannels; ++i) {
        const TChartSeries* s = form.Series[static_cast<std::size_t>(i)];
        const int count = s->Count();
        int first = count;
        for (int j = 0; j < count; ++j) {
            if (down ? s->XValue(j) > c : s->XValue(j) >= c) {
                first = j;
                break;
            }
        }
        const int at = down ? first : first - 1;
        if (at <= 0 || at >= count - 1)
            continue;
        best = down ? std::min(best, s->XValue(at)) : std::max(best, s->XValue(at));
    }
    if (std::isfinite(best))
        form.MoveCursor(k, best);
    form.UpdateCursorTexts();
}

} // namespace

double TForm_FennicSpeed::TimeAtSpeed(const TChartSeries* series, double speed) {
    if (series == nullptr)
        return 0.0;
    const int count = series->Count();
    int first = count;
    for (int i = 0; i < count; ++i) {
        if (series->XValue(i) > speed) {
            first = i;
            break;
        }
    }
    return first > 0 ? series->YValue(first - 1) : 0.0;
}

void TForm_FennicSpeed::InitCursors() {
    TTabSheet* page = TabSheet_Cursor;
    GroupBox_Cursor1 =
        PlaceControl<TGroupBox>(this, page, "GroupBox_Cursor1", 4, 0, 160, 58, " Cursor 1 ");
    GroupBox_Cursor2 =
        PlaceControl<TGroupBox>(this, page, "GroupBox_Cursor2", 166, 0, 160, 58, " Cursor 2 ");
    GroupBox_CursorDiff =
        PlaceControl<TGroupBox>(this, page, "GroupBox_CursorDiff", 328, 0, 160, 58);
    GroupBox_CursorDiff->SetCaption(T(" Differenz "));
    Label_fDiff = PlaceControl<TLabel>(this, GroupBox_CursorDiff, "Label_fDiff", 8, 18, 146, 14);
    CheckBox_ShowCursorTab =
        PlaceControl<TCheckBox>(this, page, "CheckBox_ShowCursorTab", 4, 124, 320, 17);
    CheckBox_ShowCursorTab->SetCaption(T("Bei Cursorbewegung diese Tafel aufklappen"));
    CheckBox_ShowCursorTab->SetChecked(true);

    struct CursorPartsT {
        TGroupBox* box;
        TCursorTool* chart;
        TCursorTool* time;
        TColor colour;
        TCheckBox** active;
        TLabel** speed;
        TLabel** timeLabel;
        TVrSpinner** spinner;
    };
    const CursorPartsT parts[2] = {
        {GroupBox_Cursor1, ChartTool_Cursor1, ChartTool_CursorTime1, clTeal,
         &CheckBox_Cursor1_Active, &Label_f1, &Label_CursorT_1, &VrSpinner_Cursor1},
        {GroupBox_Cursor2, ChartTool_Cursor2, ChartTool_CursorTime2, clFuchsia,
         &CheckBox_Cursor2_Active, &Label_f2, &Label_CursorT_2, &VrSpinner_Cursor2},
    };
    for (int k = 0; k < 2; ++k) {
        const CursorPartsT& p = parts[k];
        const UnicodeString n = IntToStr(k + 1);
        *p.active = PlaceControl<TCheckBox>(this, p.box, "CheckBox_Cursor" + n + "_Active", 6, 16,
                                            16, 17);
        *p.speed = PlaceControl<TLabel>(this, p.box, "Label_f" + n, 24, 18, 112, 14);
        *p.timeLabel = PlaceControl<TLabel>(this, p.box, "Label_CursorT_" + n, 24, 36, 112, 14);
        *p.spinner = PlaceControl<TVrSpinner>(this, p.box, "VrSpinner_Cursor" + n, 138, 14, 16, 36);

        CursorControlsT& c = Cursors[static_cast<std::size_t>(k)];
        c = CursorControlsT{p.chart,  p.time,   *p.spinner, *p.speed, *p.timeLabel,
                            *p.active, p.box, 100 * (k + 1), false};
        for (TCursorTool* tool : {c.ChartCursor, c.TimeCursor}) {
            tool->SetActive(false);
            tool->Style = cssVertical;
            tool->Pen.Color = p.colour;
            tool->Tag = k;
            tool->OnChange = [this](TCursorTool* sender, int x, int y, double xValue,
                                    double yValue, TChartSeries* series, int index) {
                ChartTool_CursorChange(sender, x, y, xValue, yValue, series, index);
            };
        }
        c.ChartCursor->Series = Series[0];
        c.TimeCursor->Series = Series_Time;
        for (TComponent* control : std::initializer_list<TComponent*>{
                 c.Spinner, c.SpeedLabel, c.TimeLabel, c.ActiveBox, c.GroupBox})
            control->Tag = k;
        c.ActiveBox->SetChecked(false);
        c.ActiveBox->OnClick = [this](TObject* sender) { CheckBox_Cursor_ActiveClick(sender); };
        c.GroupBox->OnClick = [this](TObject* sender) { GroupBox_CursorClick(sender); };
        c.Spinner->OnUpClick = [this](TObject* sender) { VrSpinner_CursorUpClick(sender); };
        c.Spinner->OnDownClick = [this](TObject* sender) { VrSpinner_CursorDownClick(sender); };
        c.Spinner->SetVisible(false);
        c.SpeedLabel->Font().Color = clGray;
        c.TimeLabel->Font().Color = clGray;
        c.TimeLabel->SetCaption("t : --");
    }
    GroupBox_CursorDiff->SetVisible(false);
    CursorDiffShown = false;
    ApplyingSettings = false;

    if (FreqAxisNavigator != nullptr) {
        FreqAxisNavigator->before_change = [](void* form) {
            static_cast<TForm_FennicSpeed*>(form)->BeforeFreqAxisChange();
        };
        FreqAxisNavigator->before_change_context = this;
        FreqAxisNavigator->after_change = [](void* form) {
            static_cast<TForm_FennicSpeed*>(form)->AfterFreqAxisChange();
        };
        FreqAxisNavigator->after_change_context = this;
    }
}

void TForm_FennicSpeed::MoveCursor(int k, double x) {
    if (k < 0 || k > 1)
        return;
    CursorControlsT& c = Cursors[static_cast<std::size_t>(k)];
    c.ChartCursor->SetXValue(x);
    c.TimeCursor->SetXValue(x);
    Chart1->Invalidate();
    Chart_Time->Invalidate();
}

// ---------------------------------------------------------------- texts

void TForm_FennicSpeed::UpdateCursorTexts() {
    const UnicodeString& letter = UnitLetters[static_cast<std::size_t>(UnitIndex)];
    const UnicodeString& unit = UnitNames[static_cast<std::size_t>(UnitIndex)];
    const double lo = FreqAxis->Minimum();
    const double hi = FreqAxis->Maximum();
    for (int k = 0; k < 2; ++k) {
        CursorControlsT& c = Cursors[static_cast<std::size_t>(k)];
        if (!c.ChartCursor->Active())
            continue;
        double x = c.ChartCursor->XValue();
        if (!(x >= lo && x <= hi)) {
            x = lo + (hi - lo) * 0.5;
            MoveCursor(k, x);
        }
        c.SpeedLabel->SetCaption(letter + ": " + SpeedValueText(x) + " " + unit);
        c.TimeLabel->SetCaption("t : " + TimeToStr(TimeAtSpeed(Series_Time, x)));
        for (int i = 0; i < NumChannels; ++i)
            Channels[static_cast<std::size_t>(i)]->UpdateCursorLabel(k);
    }
    if (GroupBox_CursorDiff->Visible()) {
        const double diff = ChartTool_Cursor2->XValue() - ChartTool_Cursor1->XValue();
        Label_fDiff->SetCaption(letter + ": " + SpeedValueText(diff) + " " + ComboBox_fUnit->Text());
        for (int i = 0; i < NumChannels; ++i)
            Channels[static_cast<std::size_t>(i)]->UpdateCursorLabel(2);
    }
}

// ---------------------------------------------------------------- handlers

void TForm_FennicSpeed::CheckBox_Cursor_ActiveClick(TObject* Sender) {
    const int k = CursorOf(*this, Sender);
    if (k < 0)
        return;
    CursorControlsT& c = Cursors[static_cast<std::size_t>(k)];
    const bool active = c.ActiveBox->Checked();
    c.Active = active;
    c.ChartCursor->SetActive(active);
    c.TimeCursor->SetActive(active);
    c.Spinner->SetVisible(active);
    if (active) {
        c.SpeedLabel->Font().Color = clWindowText;
        c.TimeLabel->Font().Color = clWindowText;
        for (auto& channel : Channels)
            channel->ActivateCursorLabel(k);
    } else {
        c.SpeedLabel->Font().Color = clGray;
        c.SpeedLabel->SetCaption(UnitLetters[static_cast<std::size_t>(UnitIndex)] + ": -- " +
                                 UnitNames[static_cast<std::size_t>(UnitIndex)]);
        c.TimeLabel->Font().Color = clGray;
        c.TimeLabel->SetCaption("t : --");
        for (auto& channel : Channels)
            channel->ResetCursorLabel(k);
    }
    CursorDiffShown = Cursors[0].ActiveBox->Checked() && Cursors[1].ActiveBox->Checked();
    GroupBox_CursorDiff->SetVisible(CursorDiffShown);
    if (CursorDiffShown)
        for (auto& channel : Channels)
            channel->ActivateCursorLabel(2);
    // After the difference box, so that a newly shown box gets its texts.
    if (active)
        UpdateCursorTexts();
    Chart1->Invalidate();
    Chart_Time->Invalidate();
}

void TForm_FennicSpeed::ChartTool_CursorChange(TCursorTool* Sender, int /*x*/, int /*y*/,
                                               double XValue, double /*YValue*/,
                                               TChartSeries* /*Series*/, int /*ValueIndex*/) {
    const int k = CursorOf(*this, Sender);
    if (k < 0)
        return;
    MoveCursor(k, XValue);
    UpdateCursorTexts();
    if (ApplyingSettings || !CheckBox_ShowCursorTab->Checked())
        return;
    if (!Expanded)
        ExpandView();
    if (PageControl_Settings->ActivePage() != TabSheet_Cursor)
        PageControl_Settings->SetActivePage(TabSheet_Cursor);
}

void TForm_FennicSpeed::VrSpinner_CursorDownClick(TObject* Sender) {
    StepCursor(*this, Sender, true);
}

void TForm_FennicSpeed::VrSpinner_CursorUpClick(TObject* Sender) {
    StepCursor(*this, Sender, false);
}

void TForm_FennicSpeed::GroupBox_CursorClick(TObject* Sender) {
    const int k = CursorOf(*this, Sender);
    if (k < 0)
        return;
    TCheckBox* box = Cursors[static_cast<std::size_t>(k)].ActiveBox;
    box->SetChecked(!box->Checked());
}

// ---------------------------------------------------------------- axis changes

void TForm_FennicSpeed::BeforeFreqAxisChange() {
    // Restored afterwards, so that a change within a settings phase keeps it.
    ApplyingBeforeAxisChange = ApplyingSettings;
    ApplyingSettings = true;
    for (CursorControlsT& c : Cursors)
        c.PixelPosition = FreqAxis->CalcPosValue(c.ChartCursor->XValue());
}

void TForm_FennicSpeed::AfterFreqAxisChange() {
    const double lo = FreqAxis->Minimum();
    const double hi = FreqAxis->Maximum();
    for (int k = 0; k < 2; ++k) {
        const CursorControlsT& c = Cursors[static_cast<std::size_t>(k)];
        const double x = c.ChartCursor->XValue();
        if (x < lo || x > hi)
            MoveCursor(k, FreqAxis->CalcPosPoint(c.PixelPosition));
    }
    ApplyingSettings = ApplyingBeforeAxisChange;
    UpdateCursorTexts();
    if (BitBtn_fZoomOut != nullptr && VrBButton_fZoomOut != nullptr)
        BitBtn_fZoomOut->SetEnabled(VrBButton_fZoomOut->Enabled());
    if (BitBtn_fZoomIn != nullptr && VrBButton_fZoomIn != nullptr)
        BitBtn_fZoomIn->SetEnabled(VrBButton_fZoomIn->Enabled());
}
