/*
 * Builds the signal and cursor panels of x-y mode and keeps them in step with the two channels,
 * the chart and the window. The signal panel compares the sensors of X and Y, copies X's
 * measurand, unit and band limits to Y, and switches between band-pass and order tracking; a
 * changed filter setting goes to the running window or clears the old data. The cursor panel owns
 * two read-outs, each tied to one cursor tool of the chart, and derives their difference.
 * SetChannels has to run before these links exist, and again whenever the channels change.
 */
#include "OskelOrbitPanels.h"

#include "OskelChannel.h"
#include "OskelForm.h"
#include "OskelOrbitChart.h"
#include "OskelSignalFrame.h"

#include "Chart.h"
#include "ComCtrls.h"
#include "ComboBoxWithIndex.h"
#include "ExtCtrls.h"
#include "Formathelper.h"
#include "InstrumentChannel.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "Numinputhelper.h"
#include "Sensor.h"
#include "VAZInput.h"
#include "Vr.h"

#include <cmath>

namespace {

// The instrument type whose window may track an order of the speed.
constexpr int kOrderTrackingType = 310;

// SetupValues takes the upper limit first, then the value and the lower limit, unlike the
// parameters here.
VAzNumEdit* MakeNumEdit(TWinControl* parent, double lo, double hi, double value, int decimals) {
    auto* edit = new VAzNumEdit(parent);
    edit->SetParent(parent);
    edit->SetDecimals(decimals);
    edit->SetupValues(hi, value, lo);
    return edit;
}

TLabel* MakeLabel(TWinControl* parent, const UnicodeString& caption, int left = 0, int top = 0) {
    auto* label = new TLabel(parent);
    label->SetParent(parent);
    label->SetCaption(caption);
    label->SetLeft(left);
    label->SetTop(top);
    return label;
}

// The window puts the input choice at 88,16 and the gain at 160,40 in it.
TGroupBox* MakeInputGroup(TWinControl* parent, const char* caption, TColor colour, int left) {
    auto* group = new TGroupBox(parent);
    group->SetParent(parent);
    // At left 4 and 253, two groups of this width leave a gap of 4 and end at 498, which is also
    // the right edge of the filter group (258 + 240).
    group->SetBounds(left, 2, 245, 70);
    group->SetCaption(caption);
    group->Font().Color = colour;
    group->Font().Style << fsBold;
    MakeLabel(group, "Signalquelle", 8, 20);
    MakeLabel(group, "Verst\u00e4rkung", 8, 44);
    return group;
}

// Follows the chain from channel to sensor and gives -1 where a link is missing. Two channels
// without a sensor therefore both give -1 and count as the same quantity in CheckQuantities.
int QuantityOf(const OskelChannel* channel) {
    if (channel == nullptr || channel->signalFrame == nullptr)
        return -1;
    InstrumentInputT* analog = channel->signalFrame->AnalogInput();
    const VAZInput* input = analog != nullptr ? analog->GetCurrentInput() : nullptr;
    const Sensor* sensor = input != nullptr ? input->GetSensor() : nullptr;
    return sensor != nullptr ? sensor->GetQuantityID() : -1;
}

} // namespace

// ---------------------------------------------------------------- signal

TFrame_SignalOrbit::TFrame_SignalOrbit(TComponent* AOwner) : OskelOrbitFrame(AOwner) {
    // The groups that take the first two channels' controls in x-y mode.
    // X and Y side by side; below them the measuring group (4,78, placed by
    // the window) and beside it the filter, whose band limits the window
    // puts at 100,36 and 170,36.
    GroupBox_Input1 = MakeInputGroup(this, " X ", clBlue, 4);
    GroupBox_Input2 = MakeInputGroup(this, " Y ", clPurple, 253);
    GroupBox_Filter = new TGroupBox(this);
    GroupBox_Filter->SetParent(this);
    GroupBox_Filter->SetBounds(258, 78, 240, 67);
    GroupBox_Filter->SetCaption(" Filter ");
    MakeLabel(GroupBox_Filter, "Modus", 8, 18);
    ComboBox_Filtermode = new TComboBox(GroupBox_Filter);
    ComboBox_Filtermode->SetParent(GroupBox_Filter);
    ComboBox_Filtermode->SetBounds(8, 36, 86, 21);
    ComboBox_Filtermode->SetStyle(csDropDownList);
    // The item positions are the values of filterMode: 0 for the band-pass, 1 for order tracking.
    ComboBox_Filtermode->Items()->Add("Bandpass");
    ComboBox_Filtermode->Items()->Add("Ordnung");
    ComboBox_Filtermode->SetItemIndex(0);
    // Stays locked until EnableFilterMode finds a window type that can track orders.
    ComboBox_Filtermode->SetEnabled(false);
    ComboBox_Filtermode->OnChange = [this](TObject* s) { ComboBox_FiltermodeChange(s); };
    Label_fMin = MakeLabel(GroupBox_Filter, "fmin [Hz]", 100, 18);
    Label_fMax = MakeLabel(GroupBox_Filter, "fmax [Hz]", 170, 18);

    Panel_Order = new TPanel(GroupBox_Filter);
    Panel_Order->SetParent(GroupBox_Filter);
    // Over the band limits, which order tracking does not use.
    Panel_Order->SetBounds(98, 14, 138, 50);
    Panel_Order->SetVisible(false);
    Panel_Order->BringToFront();
    MakeLabel(Panel_Order, "Ordnung", 4, 5);
    VrNumEdit_Nom = MakeNumEdit(Panel_Order, 1, 999, 1, 0);
    VrNumEdit_Nom->SetBounds(52, 2, 36, 21);
    MakeLabel(Panel_Order, ":", 91, 5);
    VrNumEdit_Den = MakeNumEdit(Panel_Order, 1, 999, 1, 0);
    VrNumEdit_Den->SetBounds(98, 2, 36, 21);
    MakeLabel(Panel_Order, "Bandbreite", 4, 29);
    VrNumEdit_Bandwidth = MakeNumEdit(Panel_Order, 0.1, 100, 1, 1);
    VrNumEdit_Bandwidth->SetBounds(66, 26, 44, 21);
    MakeLabel(Panel_Order, "Hz", 114, 29);
    VrNumEdit_Nom->OnExit = [this](TObject* s) { VrNumEdit_NomExit(s); };
    VrNumEdit_Den->OnExit = [this](TObject* s) { VrNumEdit_DenExit(s); };
    VrNumEdit_Bandwidth->OnExit = [this](TObject* s) { VrNumEdit_BandwidthExit(s); };
}

void TFrame_SignalOrbit::SetChannels(OskelChannel* x, OskelChannel* y) {
    OskelOrbitFrame::SetChannels(x, y);
    // The list holds plain pointers into the channels' frames, so those of the former channels
    // must go before new ones are added.
    hintControls.clear();
    TFrame_SignalOsk* xf = x != nullptr ? x->signalFrame : nullptr;
    TFrame_SignalOsk* yf = y != nullptr ? y->signalFrame : nullptr;
    if (xf != nullptr)
        hintControls.push_back(xf->ComboBox_Inputs);
    if (yf != nullptr)
        hintControls.push_back(yf->ComboBox_Inputs);
    if (xf != nullptr)
        hintControls.push_back(xf->ComboBox_Measurand);
}

double TFrame_SignalOrbit::Bandwidth() const {
    return VrNumEdit_Bandwidth->Value();
}

// Orders may be fractions: 3 over 2 gives a ratio of 1.5. It has to be refreshed after each change
// of either entry, before ApplyChange acts on the new setting.
void TFrame_SignalOrbit::UpdateOrderRatio() {
    // The entries keep 1 ... 999, so the denominator is never zero.
    orderRatio = VrNumEdit_Nom->Value() / VrNumEdit_Den->Value();
}

// Compares the sensor quantities and marks the choices in hintControls yellow, with a hint, when
// they differ. If they agree, Y takes over X's measurand and unit; if not, the window is unfolded
// at the signal page so that the marks can be seen. The start button is updated last, once
// sameQuantity is settled.
void TFrame_SignalOrbit::CheckQuantities() {
    sameQuantity = QuantityOf(xChannel) == QuantityOf(yChannel);
    for (TControl* control : hintControls) {
        if (control == nullptr)
            continue;
        control->Hint = sameQuantity
                            ? UnicodeString()
                            : oskel::T("Die Sensoren von Kanal X und Y unterscheiden sich in der Messgr\u00f6\u00dfe.");
        control->ShowHint = !sameQuantity;
        control->SetColor(sameQuantity ? clWindow : clYellow);
    }
    if (sameQuantity) {
        FollowMeasurand();
    } else if (window != nullptr) {
        if (!window->Expanded)
            window->ExpandView();
        if (window->PageControl_Settings != nullptr && window->TabSheet_Signal != nullptr)
            window->PageControl_Settings->SetActivePage(window->TabSheet_Signal);
    }
    if (window != nullptr)
        window->UpdateStartEnabled();
}

// Copies by list position, which fits only while both channels measure the same quantity. A
// position beyond Y's list is skipped. The test xf == yf stops a frame shared by both channels
// from being copied onto itself.
void TFrame_SignalOrbit::FollowMeasurand() {
    if (!sameQuantity || xChannel == nullptr || yChannel == nullptr)
        return;
    TFrame_SignalOsk* xf = xChannel->signalFrame;
    TFrame_SignalOsk* yf = yChannel->signalFrame;
    if (xf == nullptr || yf == nullptr || xf == yf)
        return;
    if (xf->ComboBox_Measurand != nullptr && yf->ComboBox_Measurand != nullptr) {
        const int item = xf->ComboBox_Measurand->ItemIndex();
        if (item < yf->ComboBox_Measurand->Items()->Count()) {
            yf->ComboBox_Measurand->SetItemIndex(item);
            yf->ComboBox_MeasurandChange(yf->ComboBox_Measurand);
        }
    }
    // The unit comes after the measurand, so that Y's unit list is read once the measurand handler
    // has run and its choice is not overwritten by that handler.
    if (xf->ComboBox_Unit != nullptr && yf->ComboBox_Unit != nullptr) {
        const int item = xf->ComboBox_Unit->ItemIndex();
        if (item < yf->ComboBox_Unit->Items()->Count()) {
            yf->ComboBox_Unit->SetItemIndex(item);
            yf->ComboBox_UnitChange(yf->ComboBox_Unit);
        }
    }
}

void TFrame_SignalOrbit::FollowBandLimits() {
    if (xChannel == nullptr || yChannel == nullptr)
        return;
    TFrame_SignalOsk* xf = xChannel->signalFrame;
    TFrame_SignalOsk* yf = yChannel->signalFrame;
    if (xf == nullptr || yf == nullptr || xf == yf)
        return;
    // The Y frame takes the limits through its own band-limit reading, which
    // keeps its range, its entries and its stored limits in step.
    TStringList limits;
    // The limits are written without a prefix, matching the empty prefix handed to
    // SetConfiguration below.
    limits.Add("fmin=" + FloatToStr(xf->Fmin()));
    limits.Add("fmax=" + FloatToStr(xf->Fmax()));
    ConfigIOT reader(&limits);
    yf->SetConfiguration(reader, "", 3);
}

// Order tracking needs both the caller's consent and the matching window type. If it is withdrawn
// while active, the choice goes back to band-pass through the normal handler, so that the order
// panel is hidden, the band limits return and the change is applied.
void TFrame_SignalOrbit::EnableFilterMode(bool on) {
    const bool enabled = on && window != nullptr && window->TypeNumber == kOrderTrackingType;
    ComboBox_Filtermode->SetEnabled(enabled);
    if (!enabled && filterMode == 1) {
        ComboBox_Filtermode->SetItemIndex(0);
        ComboBox_FiltermodeChange(ComboBox_Filtermode);
    }
}

void TFrame_SignalOrbit::ShowBandLimits() {
    // Hidden rather than merely covered, so that nothing of them shows
    // through the order panel or is reached under it.
    const bool band = filterMode == 0;
    Label_fMin->SetVisible(band);
    Label_fMax->SetVisible(band);
    TFrame_SignalOsk* xf = xChannel != nullptr ? xChannel->signalFrame : nullptr;
    if (xf == nullptr)
        return;
    // Only while the window has lent them to this group.
    for (VAzNumEdit* edit : {xf->VrNumEdit_fmin, xf->VrNumEdit_fmax})
        if (edit != nullptr && edit->Parent() == GroupBox_Filter)
            edit->SetVisible(band);
}

// A running window gets SwitchOn again to take up the new setting. When it is stopped, the stored
// data of both channels is cleared instead, since it was recorded under the old setting.
void TFrame_SignalOrbit::ApplyChange(bool changed) {
    if (!changed || window == nullptr)
        return;
    if (window->IsRunning()) {
        window->SwitchOn();
        return;
    }
    for (OskelChannel* channel : {xChannel, yChannel})
        if (channel != nullptr)
            channel->ClearData();
}

void TFrame_SignalOrbit::ComboBox_FiltermodeChange(TObject* /*Sender*/) {
    // Having no selection counts as band-pass. The comparison must come before filterMode is
    // overwritten, or a change would go unnoticed.
    const int mode = ComboBox_Filtermode->ItemIndex() == 1 ? 1 : 0;
    const bool changed = mode != filterMode;
    filterMode = mode;
    Panel_Order->SetVisible(mode == 1);
    if (mode == 1)
        Panel_Order->BringToFront();
    // ShowBandLimits reads filterMode, so it runs after the new mode is stored. With an unchanged
    // mode the handler merely refreshes what is visible, which lets SetConfiguration call it
    // freely.
    ShowBandLimits();
    ApplyChange(changed);
}

// The ratio is updated first, because ApplyChange may act on a running window at once.
void TFrame_SignalOrbit::VrNumEdit_NomExit(TObject* /*Sender*/) {
    UpdateOrderRatio();
    ApplyChange(VrNumEdit_Nom->Changed());
}

void TFrame_SignalOrbit::VrNumEdit_DenExit(TObject* /*Sender*/) {
    UpdateOrderRatio();
    ApplyChange(VrNumEdit_Den->Changed());
}

void TFrame_SignalOrbit::VrNumEdit_BandwidthExit(TObject* /*Sender*/) {
    ApplyChange(VrNumEdit_Bandwidth->Changed());
}

void TFrame_SignalOrbit::GetConfiguration(TStringList* list) const {
    if (list == nullptr)
        return;
    list->Add("FilterMode=" + IntToStr(filterMode));
    list->Add("OrderNom=" + VrNumEdit_Nom->Text());
    list->Add("OrderDen=" + VrNumEdit_Den->Text());
}

void TFrame_SignalOrbit::SetConfiguration(ConfigIOT& config) {
    VrNumEdit_Nom->SetValue(config.Read("OrderNom", VrNumEdit_Nom->Value()));
    VrNumEdit_Den->SetValue(config.Read("OrderDen", VrNumEdit_Den->Value()));
    // The ratio must be ready before the mode handler below, which can apply the change straight
    // away.
    UpdateOrderRatio();
    const int mode = config.Read("FilterMode", filterMode);
    // Other stored values are ignored and the current mode stays.
    if (mode == 0 || mode == 1) {
        ComboBox_Filtermode->SetItemIndex(mode);
        ComboBox_FiltermodeChange(ComboBox_Filtermode);
    }
}

// ---------------------------------------------------------------- cursors

TFrame_Cursor::TFrame_Cursor(TComponent* AOwner) : OskelPanelFrame(AOwner) {
    GroupBox_Cursor = new TGroupBox(this);
    GroupBox_Cursor->SetParent(this);
    GroupBox_Cursor->SetCaption("       Cursor 1 ");
    GroupBox_Cursor->Font().Color = clTeal;
    GroupBox_Cursor->OnClick = [this](TObject* s) { GroupBox_CursorClick(s); };
    SetBounds(0, 0, 160, 120);
    GroupBox_Cursor->SetAlign(alClient);
    Label_X = MakeLabel(GroupBox_Cursor, "X: --", 8, 24);
    Label_Y = MakeLabel(GroupBox_Cursor, "Y: --", 8, 42);
    // On the caption line, in the room its leading blanks leave.
    CheckBox_Active = new TCheckBox(GroupBox_Cursor);
    CheckBox_Active->SetParent(GroupBox_Cursor);
    CheckBox_Active->SetBounds(8, 0, 16, 17);
    CheckBox_Active->OnClick = [this](TObject* s) { CheckBox_ActiveClick(s); };
}

// Ties this read-out to one cursor tool of the chart. The tool may be null, and the other methods
// test for that. index counts from 0, the caption from 1.
void TFrame_Cursor::Bind(OskelChannel* x, OskelChannel* y, TCursorTool* cursorTool, int index) {
    xChannel = x;
    yChannel = y;
    tool = cursorTool;
    GroupBox_Cursor->SetCaption("       Cursor " + IntToStr(index + 1));
    if (tool != nullptr)
        GroupBox_Cursor->Font().Color = tool->Pen.Color;
}

bool TFrame_Cursor::Active() const {
    return CheckBox_Active->Checked();
}

// The owning panel passes every move to both read-outs, so one that belongs to the other tool is
// dropped here. The position is kept even while the cursor is off; UpdateReadout then leaves the
// labels alone.
void TFrame_Cursor::CursorMoved(TCursorTool* cursorTool) {
    if (cursorTool == nullptr || cursorTool != tool)
        return;
    xValue = tool->XValue();
    yValue = tool->YValue();
    UpdateReadout();
}

void TFrame_Cursor::UpdateReadout() {
    if (!Active())
        return;
    const UnicodeString unit = cursorOrbit != nullptr ? cursorOrbit->UnitText() : UnicodeString();
    Label_X->SetCaption("X: " + DoubleToAmp(xValue) + " " + unit);
    Label_Y->SetCaption("Y: " + DoubleToAmp(yValue) + " " + unit);
}

// Draws just the lines that cross the visible window. In a window from 0 to 10 on both axes, a
// cursor at (5, 12) keeps its vertical line only, and one at (12, 12) is switched off until a
// later call finds it inside again. A cursor sitting exactly on the edge counts as outside. The
// first test keeps an unticked cursor from being switched back on here.
void TFrame_Cursor::AdjustStyle(double xMin, double xMax, double yMin, double yMax) {
    if (!Active() || tool == nullptr)
        return;
    const bool xInside = xMin < xValue && xValue < xMax;
    const bool yInside = yMin < yValue && yValue < yMax;
    if (xInside && yInside)
        tool->Style = cssScope;
    else if (xInside)
        tool->Style = cssVertical;
    else if (yInside)
        tool->Style = cssHorizontal;
    tool->SetActive(xInside || yInside);
}

// Three text lines, 15 units apart. Trim removes the blanks that make room for the check box.
void TFrame_Cursor::PrintCursor(TCanvas& canvas, int x, int y) const {
    if (!Active())
        return;
    canvas.Font.Color = GroupBox_Cursor->Font().Color;
    canvas.TextOut(x, y, GroupBox_Cursor->Caption().Trim());
    canvas.Font.Color = Label_X->Font().Color;
    canvas.TextOut(x, y + 15, Label_X->Caption());
    canvas.Font.Color = Label_Y->Font().Color;
    canvas.TextOut(x, y + 30, Label_Y->Caption());
}

void TFrame_Cursor::CheckBox_ActiveClick(TObject* /*Sender*/) {
    const bool on = Active();
    if (on) {
        if (xChannel != nullptr)
            Label_X->Font().Color = xChannel->colour;
        if (yChannel != nullptr)
            Label_Y->Font().Color = yChannel->colour;
        if (tool != nullptr && window != nullptr && window->orbitChartFrame != nullptr) {
            // KeepCursorInView may move the tool, so the position is read back from it afterwards
            // and before the labels are written.
            window->orbitChartFrame->KeepCursorInView(tool);
            xValue = tool->XValue();
            yValue = tool->YValue();
        }
        if (cursorOrbit != nullptr)
            cursorOrbit->UpdateReadouts();
    } else {
        Label_X->Font().Color = clInactiveCaption;
        Label_Y->Font().Color = clInactiveCaption;
        Label_X->SetCaption("X: --");
        Label_Y->SetCaption("Y: --");
    }
    if (tool != nullptr)
        tool->SetActive(on);
    // Runs for both on and off, since the difference depends on the state of both cursors.
    if (cursorOrbit != nullptr)
        cursorOrbit->UpdateDifferenceState();
}

// A click on the frame works like one on the box: SetChecked changes the state and so runs
// CheckBox_ActiveClick.
void TFrame_Cursor::GroupBox_CursorClick(TObject* /*Sender*/) {
    CheckBox_Active->SetChecked(!CheckBox_Active->Checked());
}

void TFrame_Cursor::GetConfiguration(TStringList* list, const UnicodeString& prefix) const {
    if (list == nullptr)
        return;
    list->Add(prefix + "CursorOn=" + IntToStr(Active() ? 1 : 0));
    list->Add(prefix + "CursorX=" + FloatToStr(xValue));
    list->Add(prefix + "CursorY=" + FloatToStr(yValue));
}

void TFrame_Cursor::SetConfiguration(ConfigIOT& config, const UnicodeString& prefix) {
    // SetChecked runs the click handler only on a change; it runs below once.
    auto handler = std::move(CheckBox_Active->OnClick);
    CheckBox_Active->OnClick = nullptr;
    CheckBox_Active->SetChecked(config.Read(prefix + "CursorOn", Active()));
    CheckBox_Active->OnClick = std::move(handler);
    xValue = config.Read(prefix + "CursorX", 0.0);
    yValue = config.Read(prefix + "CursorY", 0.0);
    // The tool needs the stored position before the handler runs, because the handler reads the
    // position back from the tool; in the other order the former position would replace the
    // restored one.
    if (tool != nullptr) {
        tool->SetXValue(xValue);
        tool->SetYValue(yValue);
    }
    CheckBox_ActiveClick(CheckBox_Active);
}

TFrame_CursorOrbit::TFrame_CursorOrbit(TComponent* AOwner) : OskelOrbitFrame(AOwner) {
    // The two read-outs and the difference side by side, as on the y-t page.
    GroupBox_CursorDiff = new TGroupBox(this);
    GroupBox_CursorDiff->SetParent(this);
    GroupBox_CursorDiff->SetBounds(332, 4, 160, 120);
    GroupBox_CursorDiff->SetCaption(" Cursor 2 - Cursor 1 ");
    Label_DiffX = MakeLabel(GroupBox_CursorDiff, "X2-X1: --", 8, 24);
    Label_DiffY = MakeLabel(GroupBox_CursorDiff, "Y2-Y1: --", 8, 42);
    Label_DiffVector = MakeLabel(GroupBox_CursorDiff, "|XY2-XY1|: --", 8, 60);
    Label_DiffVector->SetAutoSize(false);
    Label_DiffVector->SetBounds(8, 60, 144, 52);
    Label_DiffVector->WordWrap = true;
    CheckBox_ShowCursorTab = new TCheckBox(this);
    CheckBox_ShowCursorTab->SetParent(this);
    CheckBox_ShowCursorTab->SetBounds(4, 128, 300, 17);
    CheckBox_ShowCursorTab->SetCaption("Bei Cursorbewegung diese Tafel aufklappen");
    CheckBox_ShowCursorTab->SetChecked(true);
    Frame_Cursor1 = new TFrame_Cursor(this);
    Frame_Cursor1->SetParent(this);
    Frame_Cursor1->SetName("Frame_Cursor1");
    Frame_Cursor2 = new TFrame_Cursor(this);
    Frame_Cursor2->SetParent(this);
    Frame_Cursor2->SetName("Frame_Cursor2");
    // Boxes 160 wide at 4, 168 and 332 stand side by side with gaps of 4.
    Frame_Cursor1->SetBounds(4, 4, 160, 120);
    Frame_Cursor2->SetBounds(168, 4, 160, 120);
    for (TFrame_Cursor* frame : {Frame_Cursor1, Frame_Cursor2}) {
        // The back pointer lets a read-out fetch the unit and trigger the difference; without it,
        // those steps are skipped.
        frame->cursorOrbit = this;
        frame->window = window;
    }
}

// The window is passed on again here, as it may have been set after construction. Without a chart
// the read-outs are bound to no tool and keep working on their stored values.
void TFrame_CursorOrbit::SetChannels(OskelChannel* x, OskelChannel* y) {
    OskelOrbitFrame::SetChannels(x, y);
    TFrame_OrbitChart* chart = window != nullptr ? window->orbitChartFrame : nullptr;
    for (TFrame_Cursor* frame : {Frame_Cursor1, Frame_Cursor2})
        frame->window = window;
    Frame_Cursor1->Bind(x, y, chart != nullptr ? chart->ChartTool_Cursor1 : nullptr, 0);
    Frame_Cursor2->Bind(x, y, chart != nullptr ? chart->ChartTool_Cursor2 : nullptr, 1);
    UpdateDifferenceState();
}

// The X channel's unit serves both axes and the difference; the text is empty while X has no
// signal frame or unit list.
UnicodeString TFrame_CursorOrbit::UnitText() const {
    if (xChannel == nullptr || xChannel->signalFrame == nullptr ||
        xChannel->signalFrame->ComboBox_Unit == nullptr)
        return UnicodeString();
    return xChannel->signalFrame->ComboBox_Unit->Text();
}

void TFrame_CursorOrbit::UpdateReadouts() {
    Frame_Cursor1->UpdateReadout();
    Frame_Cursor2->UpdateReadout();
    UpdateDifference();
}

// Both read-outs get the move and the one that owns the tool takes it. The difference is formed
// afterwards from the new position, and the page is opened only for one of these two tools.
void TFrame_CursorOrbit::CursorMoved(TCursorTool* tool) {
    Frame_Cursor1->CursorMoved(tool);
    Frame_Cursor2->CursorMoved(tool);
    UpdateDifference();
    if (tool != nullptr && (tool == Frame_Cursor1->tool || tool == Frame_Cursor2->tool))
        ShowCursorPage();
}

void TFrame_CursorOrbit::ShowCursorPage() {
    // As on the y-t cursor page.
    if (!CheckBox_ShowCursorTab->Checked() || window == nullptr)
        return;
    if (!window->Expanded)
        window->ExpandView();
    if (window->PageControl_Settings != nullptr && window->TabSheet_Cursor != nullptr)
        window->PageControl_Settings->SetActivePage(window->TabSheet_Cursor);
}

// Takes the visible limits of both axes, so that each cursor's lines can be fitted to what is on
// screen.
void TFrame_CursorOrbit::ChartDrawn(double xMin, double xMax, double yMin, double yMax) {
    Frame_Cursor1->AdjustStyle(xMin, xMax, yMin, yMax);
    Frame_Cursor2->AdjustStyle(xMin, xMax, yMin, yMax);
}

bool TFrame_CursorOrbit::AnyCursorActive() const {
    return Frame_Cursor1->Active() || Frame_Cursor2->Active();
}

void TFrame_CursorOrbit::PrintCursors(TCanvas& canvas, int left, int gap, int y) const {
    Frame_Cursor1->PrintCursor(canvas, left, y);
    Frame_Cursor2->PrintCursor(canvas, left + gap, y);
}

// Moves a cursor from code; an index other than 0 or 1 is ignored. The position goes into the
// read-out as well as the tool, so the labels do not rely on the tool reporting the move.
void TFrame_CursorOrbit::MoveCursor(int index, double x, double y) {
    TFrame_Cursor* frame = index == 0 ? Frame_Cursor1 : index == 1 ? Frame_Cursor2 : nullptr;
    if (frame == nullptr)
        return;
    frame->xValue = x;
    frame->yValue = y;
    if (frame->tool != nullptr) {
        frame->tool->SetXValue(x);
        frame->tool->SetYValue(y);
    }
    frame->UpdateReadout();
    UpdateDifference();
    ShowCursorPage();
}

// Leaves the labels alone unless both cursors are on; UpdateDifferenceState puts the dashes there.
// Cursors at (1, 2) and (4, 6) give 3, 4 and a distance of sqrt(9 + 16) = 5.
void TFrame_CursorOrbit::UpdateDifference() {
    if (!Frame_Cursor1->Active() || !Frame_Cursor2->Active())
        return;
    const UnicodeString unit = " " + UnitText();
    const double dx = Frame_Cursor2->xValue - Frame_Cursor1->xValue;
    const double dy = Frame_Cursor2->yValue - Frame_Cursor1->yValue;
    Label_DiffX->SetCaption("X2-X1: " + DoubleToAmp(dx) + unit);
    Label_DiffY->SetCaption("Y2-Y1: " + DoubleToAmp(dy) + unit);
    Label_DiffVector->SetCaption("|XY2-XY1|: " + DoubleToAmp(std::sqrt(dx * dx + dy * dy)) + unit);
}

// Called when a cursor is switched or the channels change. Text is greyed and replaced by dashes
// as soon as one cursor is off, so no outdated difference remains.
void TFrame_CursorOrbit::UpdateDifferenceState() {
    const bool both = Frame_Cursor1->Active() && Frame_Cursor2->Active();
    for (TLabel* label : {Label_DiffX, Label_DiffY, Label_DiffVector})
        label->Font().Color = both ? clBtnText : clInactiveCaption;
    if (both) {
        UpdateDifference();
        return;
    }
    Label_DiffX->SetCaption("X2-X1: --");
    Label_DiffY->SetCaption("Y2-Y1: --");
    Label_DiffVector->SetCaption("|XY2-XY1|: --");
}

// The prefixes keep the two cursors' entries apart, as in xy1CursorX and xy2CursorX, and
// SetConfiguration must use the same ones.
void TFrame_CursorOrbit::GetConfiguration(TStringList* list) const {
    Frame_Cursor1->GetConfiguration(list, "xy1");
    Frame_Cursor2->GetConfiguration(list, "xy2");
}

// While the first cursor is restored the second still has its old position. The difference comes
// out right in the end because the second one's click handler computes it again.
void TFrame_CursorOrbit::SetConfiguration(ConfigIOT& config) {
    Frame_Cursor1->SetConfiguration(config, "xy1");
    Frame_Cursor2->SetConfiguration(config, "xy2");
}
