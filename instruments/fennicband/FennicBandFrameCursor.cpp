#include "FennicBandFrameCursor.h"

#include "Chart.h"
#include "ExtCtrls.h"
#include "FennicBandChannel.h"
#include "FennicBandForm.h"
#include "Inihelper.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"
#include "Vr.h"
#include "VrExtra.h"

#include <cmath>
#include <cstddef>

namespace {

// Narrower than designed (185), so that the window's three frames stand side
// by side within its cursor page at the width it opens with.
constexpr int kFrameWidth = 164;
constexpr int kFrameHeight = 139;
constexpr int kRowHeight = 16;
constexpr int kSpinnerHeight = 21;
constexpr int kDifferenceTag = 2;

std::size_t At(int row) {
    return static_cast<std::size_t>(row);
}

bool ValidRow(int row) {
    return row >= 0 && row < 4;
}

// One cell of the panel's grid: three columns of 20 %, 40 % and 40 %, rows
// of equal height; `span` columns wide.
TRect CellRect(const TWinControl* grid, int column, int row, int span) {
    const int width = grid->Width();
    const int left[4] = {0, width / 5, width * 3 / 5, width};
    const int right = left[std::min(column + span, 3)];
    return TRect{left[column], row * kRowHeight, right, (row + 1) * kRowHeight};
}

template <class C>
C* PlaceInCell(TComponent* owner, TWinControl* grid, const UnicodeString& name, int column, int row,
               int span, const char* caption) {
    const TRect r = CellRect(grid, column, row, span);
    return PlaceControl<C>(owner, grid, name, r.Left, r.Top, r.Width(), r.Height(), caption);
}

// A label fills its cell whatever its caption: sized to the design text,
// the values and units that follow would not fit.
TLabel* PlaceLabel(TComponent* owner, TWinControl* grid, const UnicodeString& name, int column,
                   int row, int span, const char* caption, TAlignment alignment) {
    const TRect r = CellRect(grid, column, row, span);
    TLabel* label =
        PlaceFixedLabel(owner, grid, name, r.Left, r.Top, r.Width(), r.Height(), caption);
    label->Alignment = alignment;
    return label;
}

} // namespace

TFrame_CursorFyxB::TFrame_CursorFyxB(TComponent* AOwner) : TFennicFrame(AOwner) {
    SetBounds(0, 0, kFrameWidth, kFrameHeight);
    Form = dynamic_cast<TForm_FennicBand*>(AOwner);

    GroupBox = PlaceControl<TGroupBox>(this, this, "GroupBox", 0, 0, kFrameWidth, kFrameHeight);
    GroupBox->SetAlign(alClient);
    GroupBox->OnClick = [this](TObject* sender) { GroupBoxClick(sender); };
    // Below the check box and the spinner standing on the caption's line.
    GridPanel = PlaceControl<TPanel>(this, GroupBox, "GridPanel", 2, kSpinnerHeight,
                                     kFrameWidth - 4, 7 * kRowHeight);
    GridPanel->BevelOuter = bvNone;
    GridPanel->OnClick = [this](TObject* sender) { GroupBoxClick(sender); };

    Label_f = PlaceLabel(this, GridPanel, "Label_f", 0, 0, 1, "f", taLeftJustify);
    Label_fval = PlaceLabel(this, GridPanel, "Label_fval", 1, 0, 2, "f   : --", taCenter);
    Bevel1 = PlaceInCell<TBevel>(this, GridPanel, "Bevel1", 0, 1, 3, nullptr);
    Label_Unit = PlaceLabel(this, GridPanel, "Label_Unit", 0, 2, 1, "dB", taLeftJustify);
    Label_rms = PlaceLabel(this, GridPanel, "Label_rms", 1, 2, 1, "Eff.", taCenter);
    Label_peak = PlaceLabel(this, GridPanel, "Label_peak", 2, 2, 1, "Sp.", taCenter);
    for (TLabel* heading : {Label_rms, Label_peak})
        heading->Font().Style << fsUnderline;
    constexpr const char* kChannelCaptions[4] = {"K1", "K2", "K3", "K4"};
    for (int row = 0; row < 4; ++row) {
        const UnicodeString n = IntToStr(row + 1);
        Label_K[At(row)] = PlaceLabel(this, GridPanel, "Label_K" + n, 0, row + 3, 1,
                                      kChannelCaptions[row], taLeftJustify);
        Label_rmsK[At(row)] =
            PlaceLabel(this, GridPanel, "Label_rms" + n, 1, row + 3, 1, "--", taCenter);
        Label_peakK[At(row)] =
            PlaceLabel(this, GridPanel, "Label_peak" + n, 2, row + 3, 1, "--", taCenter);
        // The peak value sits on the channel's tint while it has one.
        Label_peakK[At(row)]->Transparent = false;
    }

    // Over the start of the group box caption (left blank for it), inside
    // the box it heads.
    CheckBox_Active = PlaceControl<TCheckBox>(this, GroupBox, "CheckBox_Active", 8, 0, 17, 17);
    CheckBox_Active->OnClick = [this](TObject* sender) { CheckBox_ActiveClick(sender); };
    VrSpinner = PlaceControl<TVrSpinner>(this, GroupBox, "VrSpinner", kFrameWidth - 52, 0, 50,
                                         kSpinnerHeight);
    VrSpinner->Orientation = voHorizontal;
    VrSpinner->SetVisible(false);
    VrSpinner->OnDownClick = [this](TObject* sender) { VrSpinnerDownClick(sender); };
    VrSpinner->OnUpClick = [this](TObject* sender) { VrSpinnerUpClick(sender); };
    EndLoading();
}

void TFrame_CursorFyxB::Init() {
    TranslateComponent(this, BandDomain);
    for (int i = 0; i < 4; ++i)
        Channels[At(i)] = Form ? Form->GetChannel(i) : nullptr;
    Cursor = Form ? Form->GetCursorData(static_cast<int>(Tag)) : nullptr;
    // Not translated; the blanks leave room for the check box.
    switch (Tag) {
    case 0:
        GroupBox->SetCaption("      Cursor 1");
        break;
    case 1:
        GroupBox->SetCaption("      Cursor 2");
        break;
    default:
        GroupBox->SetCaption("Cursor 2 - Cursor 1");
        break;
    }
    if (Tag == kDifferenceTag) {
        VrSpinner->SetVisible(false);
        CheckBox_Active->SetVisible(false);
        SetVisible(false);
    } else if (Cursor && Cursor->Tool) {
        VrSpinner->ArrowColor = Cursor->Tool->Pen.Color;
        GroupBox->Font().Color = Cursor->Tool->Pen.Color;
    }
    CheckBox_Active->SetChecked(false);
    ShowInactive();
}

bool TFrame_CursorFyxB::IsOn() const {
    return CheckBox_Active && CheckBox_Active->Checked();
}

FennicBandChannelT* TFrame_CursorFyxB::ChannelOf(int row) const {
    return ValidRow(row) ? Channels[At(row)] : nullptr;
}

TFrame_CursorFyxB* TFrame_CursorFyxB::FrameOf(int k) const {
    const CursorDataT* record = Form ? Form->GetCursorData(k) : nullptr;
    return record ? record->Frame : nullptr;
}

void TFrame_CursorFyxB::UpdateValues() {
    if (!IsOn() || !Form || !Cursor)
        return;
    Label_fval->SetCaption(Cursor->NominalText + " (" + Cursor->ExactText + ") Hz");
    const CursorDataT* first = Form->GetCursorData(0);
    const CursorDataT* second = Form->GetCursorData(1);
    for (int row = 0; row < Form->NumChannels && row < 4; ++row) {
        const FennicBandChannelT* channel = ChannelOf(row);
        if (!channel)
            continue;
        double rms = 0.0;
        double peak = 0.0;
        if (Tag == kDifferenceTag) {
            double rms1 = 0.0;
            double peak1 = 0.0;
            double rms2 = 0.0;
            double peak2 = 0.0;
            channel->GetBandValues(first ? first->BandIndex : -1, rms1, peak1);
            channel->GetBandValues(second ? second->BandIndex : -1, rms2, peak2);
            rms = rms2 - rms1;
            peak = peak2 - peak1;
        } else {
            channel->GetBandValues(Cursor->BandIndex, rms, peak);
        }
        Label_rmsK[At(row)]->SetCaption(channel->RMSFresh ? TForm_FennicBand::FormatValue(rms)
                                                          : UnicodeString("--"));
        TLabel* peakLabel = Label_peakK[At(row)];
        const bool peakShown = channel->HasPeakData();
        peakLabel->Font().Color = peakShown ? channel->Color : clGray;
        peakLabel->SetColor(peakShown ? channel->PeakColor : GroupBox->Color());
        peakLabel->SetCaption(peakShown && channel->PeakFresh ? TForm_FennicBand::FormatValue(peak)
                                                              : UnicodeString("--"));
    }
    Invalidate();
}

void TFrame_CursorFyxB::ShowActive() {
    for (TLabel* heading : {Label_f, Label_fval, Label_Unit, Label_rms, Label_peak})
        heading->Font().Color = clBlack;
    for (int row = 0; row < 4; ++row)
        SetRowColours(row);
    Invalidate();
}

void TFrame_CursorFyxB::ShowInactive() {
    for (TLabel* heading : {Label_f, Label_fval, Label_Unit, Label_rms, Label_peak})
        heading->Font().Color = clGray;
    Label_fval->SetCaption("--");
    for (int row = 0; row < 4; ++row)
        ClearRow(row);
    Invalidate();
}

void TFrame_CursorFyxB::SetRowColours(int row) {
    const FennicBandChannelT* channel = ChannelOf(row);
    if (!channel)
        return;
    Label_K[At(row)]->Font().Color = channel->Color;
    Label_rmsK[At(row)]->Font().Color = channel->Color;
    if (channel->HasPeakData()) {
        Label_peakK[At(row)]->Font().Color = channel->Color;
        Label_peakK[At(row)]->SetColor(channel->PeakColor);
    }
}

void TFrame_CursorFyxB::ClearRow(int row) {
    if (!ValidRow(row))
        return;
    for (TLabel* label : {Label_K[At(row)], Label_rmsK[At(row)], Label_peakK[At(row)]})
        label->Font().Color = clGray;
    Label_peakK[At(row)]->SetColor(GroupBox->Color());
    Label_rmsK[At(row)]->SetCaption("--");
    Label_peakK[At(row)]->SetCaption("--");
}

void TFrame_CursorFyxB::ShowRow(int row) {
    if (!ValidRow(row))
        return;
    for (TLabel* label : {Label_K[At(row)], Label_rmsK[At(row)], Label_peakK[At(row)]})
        label->SetVisible(true);
}

void TFrame_CursorFyxB::HideRow(int row) {
    if (!ValidRow(row))
        return;
    for (TLabel* label : {Label_K[At(row)], Label_rmsK[At(row)], Label_peakK[At(row)]})
        label->SetVisible(false);
}

void TFrame_CursorFyxB::SetUnitText(const UnicodeString& text) {
    Label_Unit->SetCaption(text);
}

UnicodeString TFrame_CursorFyxB::GetRowText(int row) const {
    if (!ValidRow(row))
        return UnicodeString();
    return Label_K[At(row)]->Caption() + " " + Label_rmsK[At(row)]->Caption() + " / " +
           Label_peakK[At(row)]->Caption();
}

// ---------------------------------------------------------------------------
// Switching and stepping

void TFrame_CursorFyxB::CheckBox_ActiveClick(TObject* /*Sender*/) {
    const bool on = IsOn();
    if (Tag == kDifferenceTag) {
        SetVisible(on);
        // The difference texts are only kept while this box is ticked.
        if (on && Form)
            Form->UpdateCursorTexts(1);
    } else if (Form && Cursor) {
        const int k = static_cast<int>(Tag);
        const FennicBandChannelT* first = ChannelOf(0);
        if (first && first->RMSSeries && first->RMSSeries->Count() > 0)
            Cursor->BandIndex = Form->SnapCursor(k);
        Form->UpdateCursorTexts(k);
        if (Cursor->Tool)
            Cursor->Tool->SetActive(on);
        VrSpinner->SetVisible(on);
    }
    if (on) {
        ShowActive();
        // Values at once, not only after the next move or result.
        UpdateValues();
    } else {
        ShowInactive();
    }
    if (Tag == kDifferenceTag)
        return;
    TFrame_CursorFyxB* one = FrameOf(0);
    TFrame_CursorFyxB* two = FrameOf(1);
    if (TFrame_CursorFyxB* difference = FrameOf(kDifferenceTag))
        difference->CheckBox_Active->SetChecked(one && two && one->IsOn() && two->IsOn());
}

void TFrame_CursorFyxB::GroupBoxClick(TObject* /*Sender*/) {
    if (Tag == kDifferenceTag)
        return;
    // The box's own handler does the switching.
    CheckBox_Active->SetChecked(!CheckBox_Active->Checked());
}

void TFrame_CursorFyxB::VrSpinnerDownClick(TObject* /*Sender*/) {
    Step(+1);
}

void TFrame_CursorFyxB::VrSpinnerUpClick(TObject* /*Sender*/) {
    Step(-1);
}

void TFrame_CursorFyxB::Step(int direction) {
    if (!Form || !Cursor || Tag == kDifferenceTag)
        return;
    const double* mids = nullptr;
    unsigned count = 0;
    Form->GetMidFrequencyArray(mids, count);
    const int next = Cursor->BandIndex + direction;
    if (next < 0 || next >= static_cast<int>(count))
        return;
    Cursor->BandIndex = next;
    Form->UpdateCursorTexts(static_cast<int>(Tag));
    if (Cursor->Tool)
        Cursor->Tool->SetXValue(Cursor->Frequency);
    UpdateValues();
    // The difference follows the stepped cursor.
    if (TFrame_CursorFyxB* difference = FrameOf(kDifferenceTag))
        difference->UpdateValues();
    if (Form->Chart1)
        Form->Chart1->Invalidate();
}

// ---------------------------------------------------------------------------
// Settings

void TFrame_CursorFyxB::WriteConfig(TStringList* lines) {
    if (!lines || Tag == kDifferenceTag)
        return;
    const UnicodeString suffix = " " + IntToStr(static_cast<int>(Tag)) + "=";
    lines->Add("CursorOn" + suffix + (IsOn() ? "1" : "0"));
    // A snapped tool stands on its band's exact centre, the record's value;
    // the tool also keeps the place of a cursor that is off.
    double x = Cursor ? Cursor->Frequency : 0.0;
    if (Cursor && Cursor->Tool)
        x = Cursor->Tool->XValue();
    lines->Add("Cursor_f" + suffix + FloatToStr(x));
}

void TFrame_CursorFyxB::ReadConfig(ConfigIOT& reader) {
    if (Tag == kDifferenceTag)
        return;
    const UnicodeString suffix = " " + IntToStr(static_cast<int>(Tag));
    const bool was = IsOn();
    const bool on = reader.Read("CursorOn" + suffix, was);
    CheckBox_Active->SetChecked(on);
    // The box runs its handler only when its state changed.
    if (on == was)
        CheckBox_ActiveClick(CheckBox_Active);
    if (!Form || !Cursor || !Cursor->Tool)
        return;
    TCursorTool* tool = Cursor->Tool;
    const double x = reader.Read("Cursor_f" + suffix, tool->XValue());
    // A position that no logarithmic axis shows is not taken.
    if (!std::isfinite(x) || x <= 0.0)
        return;
    tool->SetXValue(x);
    const int band = Form->SnapCursor(static_cast<int>(Tag));
    Form->ChartTool_CursorChange(tool, 0, 0, tool->XValue(), tool->YValue(), tool->Series, band);
}
