/*
 * Shows one plane's vibration as a vector in a polar chart, with numbers above it and an
 * owner-drawn status bar below. SetChannel supplies the plane, window and unit table, SetStage the
 * run, and ShowVibration then redraws from the run or falls back to Reset when there is nothing to
 * show. With the spread button down, UpdateSpread also plots single records, using an occupancy
 * grid to leave out dots that would cover no new pixel. The grid, the drawn record numbers and the
 * scale belong together and are rebuilt together when the axis or the measurement changes.
 */
#include "TFrame_Vibration.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Buttons.h"
#include "EquonChannel.h"
#include "Formathelper.h"
#include "ImgList.h"
#include "RunManager.h"
#include "PolarChartSetup.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "TFrame_Rotor.h"
#include "TFrame_Unit.h"
#include "VAZInput.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double RadToDeg = 180.0 / std::numbers::pi;

// The 7 × 7 disc stamped per dot, one mask per row, bit 0 the leftmost
// column.
constexpr unsigned DiscRows[7] = {28, 62, 127, 127, 127, 62, 28};

// Panels are owner-drawn, so the text stored here appears only because StatusBarDrawPanel paints
// it. The order of the calls sets the panel index which that handler switches on.
void AddStatusPanel(TStatusBar* bar, int width, const char* text) {
    TStatusPanel* panel = bar->Panels()->Add();
    panel->SetWidth(width);
    panel->SetText(text);
    panel->Style = psOwnerDraw;
}

// Stages in these states are shown as empty: ShowVibration resets the view instead of reading the
// run.
bool IsOpenState(ProcedureItemStateT state) {
    return state == ProcedureItemStateT::Pending || state == ProcedureItemStateT::Discarded;
}

} // namespace

TFrame_Vibration::TFrame_Vibration(TComponent* AOwner) : TFrame(AOwner) {
    BuildForm();
}

TFrame_Vibration::~TFrame_Vibration() {
    // The handlers must not reach members while the controls go.
    StatusBar->OnDrawPanel = nullptr;
    AxisSeries->OnGetCircleLabel = nullptr;
    VibVectorSeries->OnGetPointerStyle = nullptr;
    cxButton_Spread->OnClick = nullptr;
}

// Creates the controls and attaches the handlers. It runs before a channel, window or run is set,
// so the handlers have to cope with null pointers.
void TFrame_Vibration::BuildForm() {
    SetBounds(0, 0, 300, 334);
    GroupBox = PlaceControl<TGroupBox>(this, this, "GroupBox", 0, 0, 300, 334, " Ebene A ");
    GroupBox->SetAlign(alClient);
    GroupBox->Font().Style << fsBold;

    Panel_NumOutput = PlaceControl<TPanel>(this, GroupBox, "Panel_NumOutput", 2, 15, 296, 26);
    Panel_NumOutput->SetCaption("");
    Panel_NumOutput->SetAlign(alTop);
    Panel_Mag = PlaceControl<TPanel>(this, Panel_NumOutput, "Panel_Mag", 0, 0, 148, 26, "0 mm/s");
    Panel_Mag->SetAlign(alLeft);
    Panel_Ang = PlaceControl<TPanel>(this, Panel_NumOutput, "Panel_Ang", 148, 0, 148, 26, "0°");
    Panel_Ang->SetAlign(alClient);

    StatusBar = PlaceControl<TStatusBar>(this, GroupBox, "StatusBar", 2, 313, 296, 19);
    StatusBar->SetAlign(alBottom);
    StatusBar->SizeGrip = false;
    AddStatusPanel(StatusBar, 120, "Kanal");
    AddStatusPanel(StatusBar, 60, "V:1000");
    AddStatusPanel(StatusBar, 50, "<1%");
    AddStatusPanel(StatusBar, 50, "> 95 %");
    StatusBar->Font().Color = clGrayText;
    StatusBar->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) {
        StatusBarDrawPanel(b, p, r);
    };

    Chart = PlaceControl<TChart>(this, GroupBox, "Chart", 2, 41, 296, 272);
    SetUpPolarChart(Chart);

    AxisSeries = AddPolarAxisSeries(this, Chart, "AxisSeries");
    AxisSeries->OnGetCircleLabel = [this](TPolarSeries* s, double a, int i, UnicodeString& t) {
        AxisSeriesGetCircleLabel(s, a, i, t);
    };
    AxisSeries->AddPolar(0, 0);
    // A dot of 2 × 3 + 1 = 7 pixels, the size of the stamped disc.
    SpreadSeries = AddPolarSeries(this, Chart, "SpreadSeries");
    SpreadSeries->SetSeriesColor(clAqua);
    SpreadSeries->LinePen.Visible = false;
    SpreadSeries->Pointer().Visible = true;
    SpreadSeries->Pointer().Style = psCircle;
    SpreadSeries->Pointer().HorizSize = SpreadPointSize / 2;
    SpreadSeries->Pointer().VertSize = SpreadPointSize / 2;
    // Starts hidden to match the spread button, which starts up; cxButton_SpreadClick keeps the
    // two in step.
    SpreadSeries->SetActive(false);
    VibVectorSeries = AddPolarSeries(this, Chart, "VibVectorSeries");
    VibVectorSeries->SetSeriesColor(clBlue);
    VibVectorSeries->LinePen.Color = clBlue;
    VibVectorSeries->LinePen.Width = 3;
    VibVectorSeries->Pointer().Visible = true;
    VibVectorSeries->Pointer().Style = psCircle;
    VibVectorSeries->Pointer().HorizSize = SpreadPointSize / 2;
    VibVectorSeries->Pointer().VertSize = SpreadPointSize / 2;
    VibVectorSeries->OnGetPointerStyle = [this](TChartSeries* s, int i) {
        return VibVectorSeriesGetPointerStyle(s, i);
    };
    // Point 0 is the centre and point 1 the tip. Both must exist because ShowVibration rewrites
    // only point 1.
    VibVectorSeries->AddPolar(0, 0);
    VibVectorSeries->AddPolar(0, 0);

    // At the lower right of the chart.
    cxButton_Spread =
        PlaceControl<TSpeedButton>(this, GroupBox, "cxButton_Spread", 258, 275, 36, 36);
    // A group of its own together with AllowAllUp makes this single button a toggle: it stays down
    // until clicked again, and Down() serves as the on/off state of the spread.
    cxButton_Spread->SetGroupIndex(1);
    cxButton_Spread->SetAllowAllUp(true);
    cxButton_Spread->SetAnchors(TAnchors() << akRight << akBottom);
    cxButton_Spread->OnClick = [this](TObject* s) { cxButton_SpreadClick(s); };
}

int TFrame_Vibration::Quantity() const {
    // Item 0 acceleration (row 8), 1 velocity (row 7), 2 displacement (row 6).
    return Window ? 8 - Window->GetIntegrations() : 7;
}

int TFrame_Vibration::MagnitudeKind() const {
    return Window ? Window->MainParams.VibMagParameter : 1;
}

int TFrame_Vibration::PlaneIndex() const {
    return Channel ? Channel->GetPlane() : 0;
}

// Passing null drops the window and unit table too and leaves colours and caption as they were.
// The angle grid and direction are not updated here; SetAngleGrid, SetAngleConvention or Reset
// must follow for the chart to match the new channel.
void TFrame_Vibration::SetChannel(EquonChannel* channel) {
    Channel = channel;
    Window = channel ? channel->Window : nullptr;
    Frame_Unit = Window ? &Window->Frame_Unit : nullptr;
    if (!channel)
        return;
    VibVectorSeries->SetSeriesColor(channel->GetPlaneColor());
    VibVectorSeries->LinePen.Color = channel->GetPlaneColor();
    SpreadSeries->SetSeriesColor(channel->GetPlaneColor2());
    // The plane number is the index into the icon list, so MakeSpreadIcons must add its images in
    // plane order.
    if (Window && Window->ImageList_SpreadIcons)
        Window->ImageList_SpreadIcons->GetBitmap(channel->GetPlane(), cxButton_Spread->Glyph);
    GroupBox->Font().Color = channel->GetPlaneColor();
    GroupBox->SetCaption(BalancerTr("Ebene") + " " + PlaneLetter(channel->GetPlane()));
}

// Setting the same stage again keeps the thinned records, so repeated calls during a measurement
// cost no rebuild. A run of another kind leaves Run null, and ShowVibration then shows the empty
// view.
void TFrame_Vibration::SetStage(RunStageT* stage) {
    if (stage != Stage)
        ClearSpreadState();
    Stage = stage;
    Run = stage ? dynamic_cast<BalanceRunT*>(stage->Run) : nullptr;
}

// Both data series get the same convention as the axis. ShowVibration and UpdateSpread later read
// ClockWiseLabels from their series to decide the sign of the angle, so vector and dots turn the
// same way.
void TFrame_Vibration::SetAngleConvention() {
    const double axis = Channel ? Channel->GetAxisRotation() : 0.0;
    const double display = Channel ? Channel->GetDisplayRotation() : 0.0;
    const bool clockwise = Window && !Window->MainParams.AngleDirMath;
    SetPolarAngleConvention(AxisSeries, {VibVectorSeries, SpreadSeries}, axis, display, clockwise);
}

void TFrame_Vibration::SetAngleIncrement(int count) {
    AxisSeries->AngleIncrement = count > 0 ? 360.0 / count : 30.0;
}

// A count of 0 selects the 30 degree default of SetAngleIncrement; 8 fixed positions give 45
// degrees.
void TFrame_Vibration::SetAngleGrid() {
    SetAngleIncrement(Channel && Channel->FixedPositions ? Channel->GetFixedPositionCount() : 0);
}

// The scale and pixel radius may stay stale here because rescaleDue_ makes the next UpdateSpread
// compute them before they are used.
void TFrame_Vibration::ClearSpreadState() {
    Grid.clear();
    DrawnRecords.clear();
    ProcessedRecords = 0;
    rescaleDue_ = true;
}

void TFrame_Vibration::Reset() {
    VibVectorSeries->Clear();
    VibVectorSeries->AddPolar(0, 0);
    VibVectorSeries->AddPolar(0, 0);
    SpreadSeries->Clear();
    // A new measurement thins its records afresh, even when its largest
    // vector happens to match the axis of the old one.
    ClearSpreadState();
    // Range for the view without spread, where the vector has length 0 or 1. If the spread is on,
    // the next UpdateSpread sets its own range.
    Chart->LeftAxis()->SetMinMax(0, 1);
    const int quantity = Quantity();
    Panel_Mag->SetCaption("0 " +
                          (Frame_Unit ? Frame_Unit->GetUnitName(quantity) : UnicodeString()));
    Panel_Ang->SetCaption("0 " + (Frame_Unit ? Frame_Unit->GetUnitName(4) : UnicodeString()));
    SetAngleGrid();
    SetAngleConvention();
    // Codes 0 and 1 rewrite the input and gain texts; 2 and 3 only ask for a repaint.
    for (int code = 0; code < 4; ++code)
        SetPlaneValue(code);
    Chart->Repaint();
}

void TFrame_Vibration::ShowVibration() {
    if (!Stage || IsOpenState(Stage->State) || !Run) {
        Reset();
        return;
    }
    const int plane = PlaneIndex();
    const int quantity = Quantity();
    double magnitude = 0.0;
    double angle = 0.0;
    Run->GetVectorPolar(plane, MagnitudeKind(), quantity, magnitude, angle);
    if (Frame_Unit)
        magnitude = Frame_Unit->ToDisplayUnit(quantity, magnitude);
    // Row 4 converts the angle for the text only. The chart needs degrees whatever unit the user
    // picked, so chartAngle below starts again from the radians: π/2 becomes 90, or -90 with
    // clockwise labels.
    const double angleText = Frame_Unit ? Frame_Unit->ToDisplayUnit(4, angle) : angle;
    Panel_Mag->SetCaption(DoubleToAmp(magnitude) + " " +
                          (Frame_Unit ? Frame_Unit->GetUnitName(quantity) : UnicodeString()));
    Panel_Ang->SetCaption(DoubleToDeg(angleText) + " " +
                          (Frame_Unit ? Frame_Unit->GetUnitName(4) : UnicodeString()));
    double chartAngle = angle * RadToDeg;
    if (VibVectorSeries->ClockWiseLabels)
        chartAngle = -chartAngle;
    // Without spread the axis ends at 1 and the vector shows direction only: 2.5 mm/s gives a tip
    // at the rim, and zero stays at the centre. With spread the axis is in display units, so the
    // tip takes the real magnitude.
    double radius = magnitude == 0.0 ? 0.0 : 1.0;
    if (cxButton_Spread->Down()) {
        // Called before the vector is placed because it may change the axis range.
        UpdateSpread();
        radius = magnitude;
    }
    int k = 1;
    TChartSeries_AddPolarPoint(VibVectorSeries, k, chartAngle, radius);
    Chart->Repaint();
}

// c and r name the upper left corner of the disc, not its middle. Since each disc is shifted
// alike, the overlap between dots is not affected. Parts outside the grid are cut off, and a disc
// that adds no cell returns false, which tells UpdateSpread to leave the record out.
bool TFrame_Vibration::Stamp(int c, int r) {
    bool changed = false;
    const int rows = static_cast<int>(Grid.size());
    for (int i = 0; i < 7; ++i) {
        const int row = r + i;
        if (row < 0 || row >= rows)
            continue;
        GridRowT& bits = Grid[row];
        for (int b = 0; b < 7; ++b) {
            const int column = c + b;
            if (!(DiscRows[i] >> b & 1u) || column < 0 || column >= GridColumns)
                continue;
            // A row is four 64-bit words: column 130 is bit 2 of word 2. The 64-bit constant is
            // needed because shifts go up to 63.
            const std::uint64_t mask = std::uint64_t{1} << (column % 64);
            if (!(bits[column / 64] & mask)) {
                bits[column / 64] |= mask;
                changed = true;
            }
        }
    }
    return changed;
}

bool TFrame_Vibration::GridBit(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(Grid.size()) || column < 0 || column >= GridColumns)
        return false;
    return (Grid[row][column / 64] >> (column % 64) & 1u) != 0;
}

// Works in two passes. New records are first thinned against the grid in base units, then the
// records kept so far are converted and plotted again, so a changed unit or angle direction also
// reaches older dots. Records already thinned are not stamped again unless the scale changes.
void TFrame_Vibration::UpdateSpread() {
    if (!Run || !Run->IsPlaneMeasured(PlaneIndex()))
        return;
    const int plane = PlaneIndex();
    const int quantity = Quantity();
    const int kind = MagnitudeKind();
    const int count = Run->GetMeasurementCount(plane);
    double m = 0.0;
    double unused = 0.0;
    Run->GetMaxVectorPolar(plane, kind, quantity, m, unused);
    if (Frame_Unit)
        m = Frame_Unit->ToDisplayUnit(quantity, m);
    const double k = Chart->LeftAxis()->Maximum();
    // Fewer records than were thinned: the measurement started again.
    if (ProcessedRecords > count)
        rescaleDue_ = true;
    // Tolerates 0.1 % so that tiny changes of the maximum do not restart the thinning: with the
    // axis at 2.0, a maximum of 2.001 keeps the grid and 2.01 rebuilds it. The test for k == 0
    // comes first because k is the divisor.
    if (rescaleDue_ || k == 0.0 || std::abs(m - k) / k > 0.001) {
        // An axis from 0 to 0 would have no length, so a zero maximum uses 1.
        if (m == 0.0)
            m = 1.0;
        Chart->LeftAxis()->SetMinMax(0, m);
        Chart->Repaint();
        // Read after the repaint so that the radii fit the chart as drawn with the new axis. The
        // smaller one is used so that the scale holds in both directions.
        PixelRadius = std::min(VibVectorSeries->XRadius(), VibVectorSeries->YRadius());
        // Base units per pixel: a largest magnitude of 5.0 on 100 pixels gives 0.05.
        SpreadScale = Run->GetMaxMagnitude(plane) / PixelRadius;
        // Leaves one dot size of room above and below. With radius 100 there are 214 rows and the
        // middle is 107; a record at +100 pixels starts at row 207 and its disc ends at 213, the
        // last row.
        const int rows = 2 * (SpreadPointSize + std::max(PixelRadius, 0));
        Grid.assign(static_cast<std::size_t>(rows), GridRowT{});
        // The old dots were chosen for another pixel scale, so the list empties and the count
        // returns to 0, which makes the loop below stamp the records from the start.
        DrawnRecords.clear();
        ProcessedRecords = 0;
        rescaleDue_ = false;
    }
    const double half = static_cast<double>(Grid.size() / 2);
    for (int t = ProcessedRecords; t < count; ++t) {
        const std::complex<double> v = Run->GetMeasurement(plane, t);
        // With a scale of 0.05, a real part of 2.5 is 50 pixels and lands in column 178. The test
        // below is done on doubles, before the casts, because converting NaN or a huge value to
        // int is undefined.
        const double column = std::trunc(v.real() / SpreadScale + 128.0);
        const double row = std::trunc(v.imag() / SpreadScale + half);
        // A disc reaches 6 cells right of and below its corner; anything
        // farther out (or not a number, as with scale 0) changes no cell.
        if (!(column >= -6.0 && column < GridColumns && row >= -6.0 &&
              row < static_cast<double>(Grid.size())))
            continue;
        if (Stamp(static_cast<int>(column), static_cast<int>(row)))
            DrawnRecords.push_back(t);
    }
    // Includes the records that were skipped, so they are not tried again until the next rescale.
    ProcessedRecords = count;

    int n = 0;
    for (const int t : DrawnRecords) {
        double magnitude = 0.0;
        double angle = 0.0;
        ComplexToPolarDeg(Run->GetConvertedMeasurement(plane, t, kind, quantity), magnitude, angle);
        if (Frame_Unit)
            magnitude = Frame_Unit->ToDisplayUnit(quantity, magnitude);
        if (SpreadSeries->ClockWiseLabels)
            angle = -angle;
        // The loop relies on this call to move n on to the next point; afterwards n is the number
        // of dots plotted.
        TChartSeries_AddPolarPoint(SpreadSeries, n, angle, magnitude);
    }
    // Removes points left from a longer earlier list: with 40 points and n at 25, the last 15 go.
    if (SpreadSeries->Count() > n)
        SpreadSeries->Delete(n, SpreadSeries->Count() - n);
}

// Underload and overload need no text change, because the draw handler asks the input for them;
// repainting is enough.
void TFrame_Vibration::SetPlaneValue(int code) {
    TStatusPanels* panels = StatusBar->Panels();
    InstrumentInputT* input = Channel ? Channel->GetInput24() : nullptr;
    VAZInput* current = input ? input->GetCurrentInput() : nullptr;
    if (code == 0) {
        panels->Items(0)->SetText(current ? input->GetInputDescription(current) : UnicodeString());
    } else if (code == 1) {
        // The gain is an exponent of ten: 3 is shown as 1000.
        panels->Items(1)->SetText(current ? "V: " + FloatToStr(std::pow(10.0, current->GetGain()))
                                          : UnicodeString());
    }
    StatusBar->Invalidate();
}

void TFrame_Vibration::MeasurementStarted() {
    measuring_ = true;
    // This colour reaches the input and gain panels through StatusBarDrawPanel, which starts from
    // the bar's font. The other two panels begin with grey whether or not a measurement runs.
    StatusBar->Font().Color = clBlack;
    StatusBar->Invalidate();
}

void TFrame_Vibration::MeasurementStopped() {
    measuring_ = false;
    StatusBar->Font().Color = clGrayText;
    StatusBar->Invalidate();
}

// Picks background and text colour by panel index, then paints the stored text centred. Warnings
// need the window switched on, while the yellow flash of panels 0 and 1 does not and takes
// precedence over their red.
void TFrame_Vibration::StatusBarDrawPanel(TStatusBar* Bar, TStatusPanel* Panel, const TRect& Rect) {
    if (!Bar || !Panel)
        return;
    TCanvas& canvas = Bar->Canvas();
    canvas.Brush.Style = bsSolid;
    const TColor barFont = Bar->Font().Color;
    const bool on = Window && Window->SwitchedOn;
    const InstrumentInputT* input = Channel ? Channel->GetInput24() : nullptr;
    TColor back = Color();
    TColor text = barFont;
    switch (Panel->Index()) {
    case 0: {
        if (Channel && Channel->FlashOn) {
            back = clYellow;
            break;
        }
        // The base numbers its channels by their place in its list.
        if (!on)
            break;
        // Stays -1 when the channel is not in the list.
        int index = -1;
        const auto& listed = Window->TForm_VAZInstrument::Channels;
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (listed[i] == Channel)
                index = static_cast<int>(i);
        if (Window->GetChannelValid(index) == 0) {
            back = clRed;
            text = clWhite;
        }
        break;
    }
    case 1:
        if (Channel && Channel->FlashOn)
            back = clYellow;
        else if (on && Channel && !Channel->IsValid()) {
            back = clRed;
            text = clWhite;
        }
        break;
    case 2:
        text = clGrayText;
        if (on && input && input->IsUnderload()) {
            back = clYellow;
            text = clBlack;
        }
        break;
    default:
        text = clGrayText;
        if (on && input && input->IsOverload()) {
            back = clRed;
            text = clWhite;
        }
        break;
    }
    canvas.Brush.Color = back;
    // The font is copied first, since the assignment would overwrite a colour set before it.
    canvas.Font = Bar->Font();
    canvas.Font.Color = text;
    canvas.FillRect(Rect);
    const UnicodeString& caption = Panel->Text();
    const int width = canvas.TextWidth(caption);
    // An empty caption still gets a normal line height from the sample text.
    const int height = canvas.TextHeight(caption.IsEmpty() ? UnicodeString("Ag") : caption);
    // The lower bound 0 keeps the start of a long text visible: in a panel 120 wide, a text of 80
    // starts at 20 and one of 140 at 0.
    canvas.TextOut(Rect.Left + std::max(0, (Rect.Width() - width) / 2),
                   Rect.Top + std::max(0, (Rect.Height() - height) / 2), caption);
}

void TFrame_Vibration::cxButton_SpreadClick(TObject*) {
    SpreadSeries->SetActive(cxButton_Spread->Down());
    // The vector returns to length 1 without spread, so the axis must end at 1 again. Switching on
    // needs nothing here, as UpdateSpread sets the range during ShowVibration.
    if (!cxButton_Spread->Down())
        Chart->LeftAxis()->SetMaximum(1);
    ShowVibration();
}

TSeriesPointerStyle TFrame_Vibration::VibVectorSeriesGetPointerStyle(TChartSeries*,
                                                                     int ValueIndex) {
    // Hides the marker at the centre point, so only the tip of the vector carries a dot.
    return ValueIndex == 0 ? psNothing : psCircle;
}

void TFrame_Vibration::AxisSeriesGetCircleLabel(TPolarSeries* Sender, double, int Index,
                                                UnicodeString& Text) {
    // Without a channel the text passed in stays unchanged.
    if (Channel)
        Channel->FixedPositionLabel(Sender, Index, Text);
}

// The list is created with the window as its owner, which frees it; callers must not delete it.
TImageList* TForm_Equon::MakeSpreadIcons(TForm_Equon* window) {
    // A scatter of dots in the plane's second colour: aqua for A, fuchsia
    // for B.
    auto* list = new TImageList(window);
    list->Width = 32;
    list->Height = 32;
    // The order fixes the index: 0 is aqua for plane A, 1 fuchsia for plane B, as SetChannel
    // expects.
    for (const TColor color : {clAqua, clFuchsia}) {
        TBitmap glyph(32, 32);
        glyph.Canvas().Brush.Color = clWhite;
        glyph.Canvas().FillRect(TRect{0, 0, 32, 32});
        glyph.Canvas().Brush.Color = color;
        glyph.Canvas().Pen.Color = clGray;
        for (const TPoint p : {TPoint{8, 10}, TPoint{16, 6}, TPoint{20, 16}, TPoint{11, 21},
                               TPoint{23, 24}, TPoint{15, 14}})
            glyph.Canvas().Ellipse(p.X - 3, p.Y - 3, p.X + 4, p.Y + 4);
        list->Add(glyph);
    }
    return list;
}
