// The window's bands: the band range of each mode and the band width choice,
// the band set computed through the engine's band calculator, the
// logarithmic frequency axis scaled to it, the band accessors, and the
// chart cursors that stand on bands.
#include "FennicBandForm.h"

#include "FennicBandChannel.h"
#include "FennicBandFrameCursor.h"
#include "SysUtils.h"
#include "VAZSubOctave.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

using fennicband::T;

// The band nearest 10^1.8 Hz carries number -12, so that numbers count
// third octaves from the 1 kHz band.
constexpr double kReferenceFrequency = 63.096;
constexpr int kReferenceNumber = -12;

constexpr TColor kCursor1Colour = static_cast<TColor>(0x808000);
// Not fuchsia (0xFF00FF): a colour of its own, so that the cursor never
// takes the colour of a series drawn in fuchsia.
constexpr TColor kCursor2Colour = static_cast<TColor>(0xFF00FE);
constexpr TColor kMarkColour = static_cast<TColor>(0xD0FFFF);

// A cursor is in use while its frame's check box is ticked; without a frame
// it is not.
bool InUse(const CursorDataT& cursor) {
    return cursor.Active != nullptr && cursor.Active->Checked();
}

bool ValidIndex(const std::vector<double>& list, unsigned i) {
    return i < list.size();
}

bool ValidBand(const std::vector<double>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size();
}

// Distance of two frequencies as the logarithmic axis shows it; plain
// difference where a value is not positive.
double AxisDistance(double a, double b) {
    if (a > 0.0 && b > 0.0)
        return std::abs(std::log(a / b));
    return std::abs(a - b);
}

void AfterFrequencyAxisChange(void* context) {
    static_cast<TForm_FennicBand*>(context)->FrequencyAxisChanged();
}

} // namespace

// ---------------------------------------------------------------------------
// Band range and band set

void TForm_FennicBand::InitBandRanges() {
    BandRange[ModeFree] = {1.0, 40000.0};
    BandRange[ModeISO] = {1.0, 100.0};
    BandRange[ModeVC] = {1.0, 100.0};
    BandRange[ModeNano] = {1.0, 100.0};
    BandRange[ModeAcoustic] = {25.0, 20000.0};
    if (!ComboBox_BW)
        return;
    const int list = ComboBox_BW->AppendList();
    ComboBox_BW->AppendItem(list, T("Oktave"), 1, clWindowText, clWindow, true);
    ComboBox_BW->AppendItem(list, T("Terz"), 3, clWindowText, clWindow, true);
    ComboBox_BW->AppendItem(list, T("1/6 Oktave"), 6, clWindowText, clWindow, true);
    ComboBox_BW->SetInternalItemIndex(0, 0);
    ComboBox_BW->ActivateList(0);
}

double TForm_FennicBand::GetLowerFrequency() const {
    return Mode >= 0 && Mode < FennicBandModeCount ? BandRange[static_cast<std::size_t>(Mode)][0]
                                                   : 0.0;
}

double TForm_FennicBand::GetUpperFrequency() const {
    return Mode >= 0 && Mode < FennicBandModeCount ? BandRange[static_cast<std::size_t>(Mode)][1]
                                                   : 0.0;
}

void TForm_FennicBand::SetupBands() {
    const int divider = ComboBox_BW ? ComboBox_BW->GetValue() : 0;
    {
        // Used as a calculator only; never part of a chain.
        VAZSubOctave bands;
        bands.SetOctaveDivider(divider);
        // A refused range leaves the calculator without bands.
        bands.SetFrequencyRange(GetLowerFrequency(), GetUpperFrequency());
        bands.GetMidFrequencies(MidFrequencies);
        bands.GetBandEdgeFrequencies(BandEdges);
        bands.GetNominalMidFrequencies(NominalFrequencies);
        FilterOrder = bands.GetOrder();
    }

    std::size_t reference = 0;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < MidFrequencies.size(); ++i) {
        const double d = std::abs(MidFrequencies[i] - kReferenceFrequency);
        if (d < nearest) {
            nearest = d;
            reference = i;
        }
    }
    BandNumbers.clear();
    if (divider == 1 || divider == 3 || divider == 6) {
        BandNumbers.reserve(MidFrequencies.size());
        for (std::size_t i = 0; i < MidFrequencies.size(); ++i) {
            const int steps = static_cast<int>(i) - static_cast<int>(reference);
            // Sixth octaves: two bands a third, the division truncating
            // toward zero, so three bands around the reference share its
            // number.
            const int number = divider == 1 ? 3 * steps : divider == 3 ? steps : (steps - 1) / 2;
            BandNumbers.push_back(number + kReferenceNumber);
        }
    }

    if (PxDataGrid_AllBands)
        PxDataGrid_AllBands->SetDataRowCount(static_cast<unsigned>(MidFrequencies.size()));
}

void TForm_FennicBand::GetMidFrequencyArray(const double*& first, unsigned& count) const {
    first = MidFrequencies.empty() ? nullptr : MidFrequencies.data();
    count = static_cast<unsigned>(MidFrequencies.size());
}

void TForm_FennicBand::GetNominalFrequencyArray(const double*& first, unsigned& count) const {
    first = NominalFrequencies.empty() ? nullptr : NominalFrequencies.data();
    count = static_cast<unsigned>(NominalFrequencies.size());
}

double TForm_FennicBand::GetMidFrequency(unsigned i) const {
    return ValidIndex(MidFrequencies, i) ? MidFrequencies[i] : -1.0;
}

double TForm_FennicBand::GetNominalFrequency(unsigned i) const {
    return ValidIndex(NominalFrequencies, i) ? NominalFrequencies[i] : -1.0;
}

int TForm_FennicBand::GetBandNumber(unsigned i) const {
    return i < BandNumbers.size() ? BandNumbers[i] : -1000;
}

// ---------------------------------------------------------------------------
// Frequency axis

void TForm_FennicBand::InitFrequencyAxis() {
    ViewRange[ModeFree] = {1.0, 40000.0};
    ViewRange[ModeISO] = {1.0, 100.0};
    ViewRange[ModeVC] = {1.0, 100.0};
    ViewRange[ModeNano] = {1.0, 100.0};
    ViewRange[ModeAcoustic] = {1.0, 40000.0};
    if (FrequencyAxisConstraints)
        FrequencyAxisConstraints->set_free_grid();
    if (FrequencyNavigator) {
        AxisNavigatorT& nav = *FrequencyNavigator;
        if (!nav.axis)
            nav.set_parameter(FrequencyAxis, ChartTool_Arrows_f, nullptr, VrBButton_fZoomIn,
                              VrBButton_fZoomOut, FrequencyAxisConstraints.get(), Chart1,
                              FrequencyDataRange.get());
        nav.activate_std_events();
        nav.before_change = nullptr;
        nav.before_change_context = nullptr;
        nav.after_change = AfterFrequencyAxisChange;
        nav.after_change_context = this;
        if (Chart1)
            nav.set_mirror_axis(Chart1->TopAxis());
    }
    CopyFrequencyZoomStates();
    if (FrequencyAxis)
        FrequencyAxis->OnDrawLabel = [this](TChartAxis* axis, int& x, int& y, int& z,
                                            UnicodeString& text, bool& draw) {
            OnFrequencyAxisLabel(axis, x, y, z, text, draw);
        };
}

void TForm_FennicBand::FrequencyAxisChanged() {
    ApplyingCursorSettings = false;
    KeepCursorsVisible();
    CopyFrequencyZoomStates();
    AdjustBarWidth();
}

void TForm_FennicBand::CopyFrequencyZoomStates() {
    // The navigator hides a chart button that has nothing left to do.
    if (VrBButton_fZoomOut && BitBtn_fZoomOut)
        BitBtn_fZoomOut->SetEnabled(VrBButton_fZoomOut->Enabled() && VrBButton_fZoomOut->Visible());
    if (VrBButton_fZoomIn && BitBtn_fZoomIn)
        BitBtn_fZoomIn->SetEnabled(VrBButton_fZoomIn->Enabled() && VrBButton_fZoomIn->Visible());
}

void TForm_FennicBand::SetupFrequencyAxis() {
    SetupBands();
    // The bars stand on the new bands before the cursors snap to them, also
    // while stopped.
    for (auto& channel : Channels)
        if (channel)
            channel->ResetSeries();
    // Without bands there are no edges to scale to: the axis keeps its rule
    // and its range.
    if (BandEdges.size() < 2 || !FrequencyAxisConstraints)
        return;
    const double first = BandEdges.front();
    const double last = BandEdges.back();
    const double ratio = last / first;
    AxisConstraintsT& rule = *FrequencyAxisConstraints;
    rule = AxisConstraintsT(1, grid_log, first, last, 10.0, ratio);

    const bool decadic = CheckBox_fGridDecadic && CheckBox_fGridDecadic->Checked();
    if (FrequencyAxis) {
        FrequencyAxis->SetLabelStyle(decadic ? talValue : talText);
        FrequencyAxis->MinorGrid.Visible = decadic;
    }
    rule.set_free_grid();

    AxisNavigatorT* nav = FrequencyNavigator.get();
    const bool free = Mode == ModeFree || Mode == ModeAcoustic;
    const bool fixed = Mode == ModeISO || Mode == ModeVC || Mode == ModeNano;
    if (fixed) {
        // The axis always shows every band.
        rule.set_min_range(ratio);
        rule.set_max_range(ratio);
    }
    if (nav && (free || fixed)) {
        nav->set_zoom_enabled(free);
        nav->set_scroll_enabled(free);
        nav->allow_scroll_zoom_with_mouse(free);
    }

    if (nav) {
        nav->set_constraints(&rule);
        if (FrequencyDataRange && fixed) {
            // Scaled to the shown range, the rule would cut that range at
            // its ends and keep less than every band in view.
            FrequencyDataRange->set_minmax(first, last);
        } else if (FrequencyDataRange && free) {
            const auto& view = ViewRange[static_cast<std::size_t>(Mode)];
            FrequencyDataRange->set_minmax(view[0], view[1]);
        }
        nav->auto_scale(FrequencyDataRange.get());
    }

    SnapCursor(0);
    SnapCursor(1);
    if (InUse(Cursors[0]) || InUse(Cursors[1])) {
        UpdateCursorTexts(0);
        UpdateCursorTexts(1);
        KeepCursorsVisible();
    }
}

// ---------------------------------------------------------------------------
// Cursors

void TForm_FennicBand::InitCursors() {
    Cursors[0].Tool = ChartTool_Cursor1;
    Cursors[1].Tool = ChartTool_Cursor2;
    Cursors[2].Tool = nullptr;
    const TColor colours[2] = {kCursor1Colour, kCursor2Colour};
    FennicBandChannelT* first = GetChannel(0);
    for (std::size_t k = 0; k < 2; ++k) {
        CursorDataT& cursor = Cursors[k];
        if (TCursorTool* tool = cursor.Tool) {
            tool->Pen.Color = colours[k];
            tool->Pen.Width = 2;
            tool->SetActive(false);
            tool->Style = cssVertical;
            tool->Snap = true;
            tool->Series = first ? first->RMSSeries : nullptr;
        }
        cursor.Tag = 100;
        cursor.BandIndex = 0;
    }
    const std::array<TFrame_CursorFyxB*, 3> frames{Frame_Cursor1, Frame_Cursor2, Frame_CursorDiff};
    for (std::size_t k = 0; k < 3; ++k) {
        Cursors[k].Frame = frames[k];
        Cursors[k].Active = frames[k] ? frames[k]->CheckBox_Active : nullptr;
    }
    for (TFrame_CursorFyxB* frame : frames)
        if (frame)
            frame->Init();
    ApplyingCursorSettings = false;
}

CursorDataT* TForm_FennicBand::GetCursorData(int i) {
    return i >= 0 && i < 3 ? &Cursors[static_cast<std::size_t>(i)] : nullptr;
}

int TForm_FennicBand::SnapCursor(int cursor) {
    if (cursor != 0 && cursor != 1)
        return -1;
    CursorDataT& c = Cursors[static_cast<std::size_t>(cursor)];
    TCursorTool* tool = c.Tool;
    if (!tool)
        return c.BandIndex;
    const TChartSeries* series = tool->Series;
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    const double x = tool->XValue();
    for (int i = 0; series && i < series->Count(); ++i) {
        // Bars without a value still stand on their band.
        const double d = AxisDistance(series->XValue(i), x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (best >= 0)
        tool->SetXValue(series->XValue(best));
    c.BandIndex = best;
    return best;
}

void TForm_FennicBand::UpdateCursorTexts(int cursor) {
    if (cursor != 0 && cursor != 1)
        return;
    CursorDataT& c = Cursors[static_cast<std::size_t>(cursor)];
    const int k = c.BandIndex;
    if (ValidBand(MidFrequencies, k) && ValidBand(NominalFrequencies, k)) {
        const auto i = static_cast<std::size_t>(k);
        c.Frequency = MidFrequencies[i];
        c.NominalText = FloatToStr(NominalFrequencies[i]);
        c.ExactText = FloatToStrF(MidFrequencies[i], ffFixed, 10, 3);
    } else {
        // Not on a band (no bands, or a series without points).
        c.NominalText = "--";
        c.ExactText = "--";
    }

    CursorDataT& diff = Cursors[2];
    if (!InUse(diff))
        return;
    const int k1 = Cursors[0].BandIndex;
    const int k2 = Cursors[1].BandIndex;
    if (ValidBand(MidFrequencies, k1) && ValidBand(MidFrequencies, k2) &&
        ValidBand(NominalFrequencies, k1) && ValidBand(NominalFrequencies, k2)) {
        const auto i1 = static_cast<std::size_t>(k1);
        const auto i2 = static_cast<std::size_t>(k2);
        diff.NominalText = FloatToStr(NominalFrequencies[i2] - NominalFrequencies[i1]);
        diff.ExactText = FloatToStrF(MidFrequencies[i2] - MidFrequencies[i1], ffFixed, 15, 3);
    } else {
        diff.NominalText = "--";
        diff.ExactText = "--";
    }
}

void TForm_FennicBand::KeepCursorsVisible() {
    if (!FrequencyAxis)
        return;
    const double m = FrequencyAxis->Minimum();
    const double M = FrequencyAxis->Maximum();
    for (std::size_t k = 0; k < 2; ++k) {
        const CursorDataT& c = Cursors[k];
        if (!InUse(c) || !c.Tool)
            continue;
        const double x = c.Tool->XValue();
        // A little outside still counts as on the axis.
        if (x < m - 0.001 * m || x > M + 0.001 * M)
            c.Tool->SetXValue(m + (M - m) / 2.0);
    }
    for (const CursorDataT& c : Cursors)
        if (c.Frame)
            c.Frame->UpdateValues();
}

// ---------------------------------------------------------------------------
// Redrawing and marks

void TForm_FennicBand::RedrawAllChannels() {
    for (int i = 0; i < NumChannels; ++i) {
        if (FennicBandChannelT* channel = GetChannel(i)) {
            channel->UpdateDisplay();
            channel->UpdateBandLists();
        }
    }
    if (CheckBox_YLockAutoscale && CheckBox_YLockAutoscale->Checked() && YZoomMode >= 0 &&
        YZoomMode < static_cast<int>(ZoomButtons.size())) {
        TSpeedButton* button = ZoomButtons[static_cast<std::size_t>(YZoomMode)];
        if (button && button->OnClick)
            button->OnClick(nullptr);
    }
}

void TForm_FennicBand::RedrawLimitCurves() {
    for (int i = 0; i < NumChannels; ++i) {
        if (FennicBandChannelT* channel = GetChannel(i))
            channel->DrawLimitLine();
    }
}

void TForm_FennicBand::BandSeriesGetMarkText(TChartSeries* Sender, int ValueIndex,
                                             UnicodeString& MarkText) {
    if (!Sender)
        return;
    if (MarkText == Sender->Labels(ValueIndex)) {
        MarkText = "";
        return;
    }
    TMarksItem& mark = Sender->Marks()->Item(ValueIndex);
    if (!mark.ShadowVisible)
        return;
    // The channel whose bars these are.
    TColor colour = Sender->SeriesColor();
    for (int i = 0; i < 4; ++i) {
        const FennicBandChannelT* channel = GetChannel(i);
        if (channel && (channel->RMSSeries == Sender || channel->PeakSeries == Sender)) {
            colour = channel->Color;
            break;
        }
    }
    mark.ShadowVisible = false;
    mark.Color = kMarkColour;
    mark.FrameColor = colour;
    mark.FontColor = colour;
}

// ---------------------------------------------------------------------------
// Value format

UnicodeString TForm_FennicBand::FormatValue(double value) {
    const double a = std::abs(value);
    int decimals = -1;
    if (a < 1000.0)
        decimals = 3;
    else if (a < 10000.0)
        decimals = 2;
    else if (a < 100000.0)
        decimals = 1;
    else if (a < 10000000.0)
        decimals = 0;
    if (decimals < 0)
        return ">9999999";
    return FloatToStrF(value, ffFixed, 15, decimals);
}
