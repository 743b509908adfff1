// The form's layout: the main pages, the category areas of the settings and
// of the balancing page with their controls, the tools pages and the brand
// line at the bottom. The other parts of the window make their controls
// without a parent; here each gets its place.
#include "TForm_Equon.h"

#include "Assessment.h"
#include "BalancerText.h"
#include "Buttons.h"
#include "CategoryPanels.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "FileCtrl.h"
#include "Graphics.h"
#include "InstrumentFormParts.h"
#include "RunManager.h"
#include "StdCtrls.h"
#include "TFrame_Cal.h"
#include "TFrame_CorrectionPreset.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_Journey.h"
#include "TFrame_Rotor.h"
#include "TFrame_SigmaError.h"
#include "TFrame_SignalSource.h"
#include "TFrame_Speed.h"
#include "TFrame_Target.h"
#include "TFrame_Tolerance.h"
#include "TreeList.h"
#include "VrExtra.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

constexpr int kClientWidth = 650;
constexpr int kClientHeight = 535;
// The room inside a category area: the page less the group's border and a
// scroll bar.
constexpr int kAreaWidth = kClientWidth - 30;
// The room an area gives its content: the page's client width.
constexpr int kPageWidth = kClientWidth - 8;
constexpr int kGap = 6;
constexpr int kMargin = 8;

// A control's size when its maker gave it none.
void GiveSize(TControl* c, int width, int height) {
    if (c->Width() <= 0)
        c->SetWidth(width);
    if (c->Height() <= 0)
        c->SetHeight(height);
}

// Places the controls into area row by row from top, left to right, each
// row as high as its highest control; a control that does not fit beside
// the previous one starts a new row. Returns the bottom of the last row.
int FlowControls(TWinControl* area, int top, int width, std::initializer_list<TControl*> controls) {
    int x = kMargin;
    int y = top;
    int rowHeight = 0;
    for (TControl* c : controls) {
        if (c == nullptr)
            continue;
        c->SetParent(area);
        c->SetAlign(alNone);
        GiveSize(c, 160, 22);
        if (x > kMargin && x + c->Width() > width - kMargin) {
            x = kMargin;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        c->SetLeft(x);
        c->SetTop(y);
        x += c->Width() + kGap;
        rowHeight = std::max(rowHeight, c->Height());
    }
    return rowHeight > 0 ? y + rowHeight : y;
}

// A category area as high as its content below the header.
void FitArea(TCategoryPanel* area, int contentBottom) {
    const TCategoryPanelGroup* group = area->PanelGroup();
    (void)group;
    area->SetHeight(contentBottom + kMargin);
}

// A check or radio box as wide as its box and caption need.
void FitCaption(TControl* c) {
    if (c == nullptr || c->Caption().IsEmpty())
        return;
    const int needed = 19 + TextMeasurer::Instance().TextWidth(c->Font(), c->Caption()) + 4;
    c->SetWidth(std::max(c->Width(), needed));
}

// A button as wide as the widest of the captions it shows, beside a glyph.
void FitButton(TControl* c, std::initializer_list<UnicodeString> captions, int glyph) {
    int widest = 0;
    for (const UnicodeString& caption : captions)
        widest = std::max(widest, TextMeasurer::Instance().TextWidth(c->Font(), caption));
    c->SetWidth(std::max(c->Width(), widest + (glyph > 0 ? glyph + 4 : 0) + 16));
}

// The zero-angle buttons on a ring around a circle, each at the angle it
// stands for (0 at the right, 90 at the top), as the polar charts show it.
void RingZeroAngleButtons(TComponent* owner, TPanel* panel,
                          std::initializer_list<TRadioButton*> buttons) {
    constexpr int kBox = 17;
    constexpr int kRadius = 46;
    constexpr int kCentre = kRadius + kBox / 2 + 2;
    panel->BevelOuter = bvNone;
    panel->SetBounds(panel->Left(), panel->Top(), 2 * kCentre, 2 * kCentre);
    // The circle stays inside the ring of boxes: the diagonal ones come
    // closest, at kRadius / sqrt 2 from the centre.
    constexpr int kCircle = 2 * (kRadius * 7 / 10 - kBox / 2 - 2);
    auto* circle = new TShape(owner);
    circle->SetName("Shape_ZeroAngleCircle");
    circle->Shape = stCircle;
    circle->SetParent(panel);
    circle->SetBounds(kCentre - kCircle / 2, kCentre - kCircle / 2, kCircle, kCircle);
    int degrees = 0;
    for (TRadioButton* b : buttons) {
        const double a = degrees * 3.14159265358979323846 / 180.0;
        const int x = kCentre + static_cast<int>(std::lround(kRadius * std::cos(a)));
        const int y = kCentre - static_cast<int>(std::lround(kRadius * std::sin(a)));
        b->SetBounds(x - kBox / 2, y - kBox / 2, kBox, kBox);
        degrees += 45;
    }
}

// The pictures beside the plane and angle choices, drawn once at start-up
// into their images' bitmaps.
constexpr int kPicture = 105;
constexpr TColor kPlaneColours[2] = {clBlue, clPurple}; // as the planes' views show them

TCanvas& BlankPicture(TImage* image) {
    TBitmap& bitmap = image->Picture.Bitmap();
    bitmap.SetSize(kPicture, kPicture);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Brush.Color = clWhite;
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(TRect{0, 0, kPicture, kPicture});
    return canvas;
}

// A rotor from the side: the shaft on its two bearings, the rotor body
// and, across it, each correction plane in its colour with its letter.
void DrawRotor(TImage* image, int planes) {
    TCanvas& canvas = BlankPicture(image);
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.Brush.Color = clGray;
    canvas.Rectangle(4, 49, 101, 57);
    for (const int x : {12, 92})
        canvas.Polygon({TPoint{x, 57}, TPoint{x - 7, 70}, TPoint{x + 7, 70}});
    canvas.Brush.Color = clSilver;
    canvas.Rectangle(28, 30, 77, 76);
    const int lines[2][2] = {{52, 0}, {37, 67}};
    canvas.Brush.Style = bsClear;
    for (int plane = 0; plane < planes; ++plane) {
        const int x = lines[planes - 1][plane];
        canvas.Pen.Color = kPlaneColours[plane];
        canvas.Pen.Width = 3;
        canvas.MoveTo(x, 24);
        canvas.LineTo(x, 83);
        canvas.Font.Color = kPlaneColours[plane];
        canvas.TextAlign = TA_CENTER;
        canvas.TextOut(x, 6, plane == 0 ? "A" : "B");
    }
}

// A circle with the zero direction at the right and an arrow round it in
// the direction angles count.
void DrawTurn(TImage* image, bool clockwise) {
    TCanvas& canvas = BlankPicture(image);
    constexpr double kPi = 3.14159265358979323846;
    const double c = kPicture / 2.0;
    canvas.Pen.Color = clBlack;
    canvas.Pen.Width = 1;
    canvas.Brush.Style = bsClear;
    canvas.Ellipse(22, 22, kPicture - 22, kPicture - 22);
    canvas.MoveTo(static_cast<int>(c), static_cast<int>(c));
    canvas.LineTo(kPicture - 14, static_cast<int>(c));
    const double turn = clockwise ? -1.0 : 1.0;
    auto at = [&](double degrees, double radius) {
        const double a = degrees * kPi / 180.0;
        return TPoint{static_cast<int>(std::lround(c + radius * std::cos(a))),
                      static_cast<int>(std::lround(c - radius * std::sin(a)))};
    };
    constexpr double kRadius = 40.0;
    constexpr double kSweep = 240.0;
    std::vector<TPoint> arc;
    for (double d = 10.0; d <= kSweep; d += 5.0)
        arc.push_back(at(turn * d, kRadius));
    canvas.Pen.Color = clNavy;
    canvas.Pen.Width = 2;
    canvas.Polyline(arc);
    canvas.Pen.Width = 1;
    canvas.Brush.Color = clNavy;
    canvas.Brush.Style = bsSolid;
    canvas.Polygon({at(turn * kSweep, kRadius - 7), at(turn * kSweep, kRadius + 7),
                    at(turn * (kSweep + 16), kRadius)});
}

void DrawOnePlane(TImage* image) {
    DrawRotor(image, 1);
}

void DrawTwoPlanes(TImage* image) {
    DrawRotor(image, 2);
}

void DrawAngleMath(TImage* image) {
    DrawTurn(image, false);
}

void DrawAngleClockwise(TImage* image) {
    DrawTurn(image, true);
}

// The buttons of a button group side by side, each as wide as its caption,
// and the panel around them as large as the row.
void RowOfButtons(TPanel* panel, std::initializer_list<TControl*> buttons) {
    constexpr int kButtonHeight = 22;
    panel->BevelOuter = bvNone;
    int x = 0;
    for (TControl* b : buttons) {
        b->SetHeight(kButtonHeight);
        FitButton(b, {b->Caption()}, 0);
        b->SetLeft(x);
        b->SetTop(0);
        x += b->Width() + 4;
    }
    panel->SetBounds(panel->Left(), panel->Top(), std::max(x - 4, 0), kButtonHeight);
}

void CaptionIfNone(TControl* c, const UnicodeString& caption) {
    if (c->Caption().IsEmpty())
        c->SetCaption(caption);
}

TPanel* NewPanel(TComponent* owner, TWinControl* parent, const char* name, TAlign align, int size) {
    auto* panel = new TPanel(owner);
    panel->SetName(name);
    panel->BevelOuter = bvNone;
    panel->SetParent(parent);
    if (align == alLeft || align == alRight)
        panel->SetWidth(size);
    else
        panel->SetHeight(size);
    panel->SetAlign(align);
    return panel;
}

TTabSheet* NewPage(TComponent* owner, TPageControl* pages, TTabSheet* page, const char* name,
                   const UnicodeString& caption) {
    if (page == nullptr)
        page = new TTabSheet(owner);
    page->SetName(name);
    page->SetCaption(caption);
    page->SetPageControl(pages);
    return page;
}

} // namespace

void TForm_Equon::BuildLayout() {
    if (PageControl_Main != nullptr)
        return;
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);
    CreateWorkAreas();

    // The brand line (made with the window's members) is at the bottom:
    // the pages fill what it leaves.
    PageControl_Main =
        PlaceControl<TPageControl>(this, this, "PageControl_Main", 0, 0, kClientWidth, 515);
    PageControl_Main->SetAlign(alClient);
    PageControl_Main->OnChanging = [this](TObject* sender, bool& allow) {
        PageControl_MainChanging(sender, allow);
    };
    PageControl_Main->OnChange = [this](TObject* sender) { PageControl_MainChange(sender); };
    TabSheet_Setup =
        NewPage(this, PageControl_Main, nullptr, "TabSheet_Setup", BalancerTr("Einstellungen"));
    NewPage(this, PageControl_Main, &TabSheet_Measurement, "TabSheet_Measurement",
            BalancerTr("Auswuchten"));
    TabSheet_Report = NewPage(this, PageControl_Main, TabSheet_Report, "TabSheet_Report",
                              BalancerTr("Berichtsdruck"));
    TabSheet_Tools =
        NewPage(this, PageControl_Main, nullptr, "TabSheet_Tools", BalancerTr("Werkzeuge"));

    // ---- settings page ----
    Panel_SetupButtons = NewPanel(this, TabSheet_Setup, "Panel_SetupButtons", alBottom, 34);
    // The confirm button toggles between its two captions.
    FitButton(cxButton_EditFinished,
              {BalancerTr("Eingaben bestätigen"), BalancerTr("Eingaben bearbeiten")},
              ImageList_ButtonIcons ? ImageList_ButtonIcons->Width : 0);
    FitCaption(CheckBox_SingleCatPanel);
    FlowControls(Panel_SetupButtons, 5, kClientWidth,
                 {cxButton_EditFinished, CheckBox_SingleCatPanel, Button_Clone});
    CategoryPanelGroup_Setup->SetParent(TabSheet_Setup);
    CategoryPanelGroup_Setup->SetAlign(alClient);
    const int top = CategoryPanelGroup_Setup->HeaderHeight() + kGap;

    for (TControl* c : std::initializer_list<TControl*>{
             RadioButton_OnePlane, RadioButton_TwoPlanes, CheckBox_RotorMassKnown,
             CheckBox_OperationSpeedKnown, RadioButton_AimQuality, RadioButton_AimUnbalance,
             RadioButton_AimMass, RadioButton_AimDisp, RadioButton_AimVel, RadioButton_AimAcc,
             CheckBox_Pause, CheckBox_VibMassKnown, CheckBox_OwnVectorSeparation,
             CheckBox_UseCorrectionForOpt, CheckBox_SwitchPanels, CheckBox_ClearInterrupted,
             CheckBox_ForceInputs})
        FitCaption(c);
    DrawOnePlane(Image_OnePlane);
    DrawTwoPlanes(Image_TwoPlanes);
    DrawAngleMath(Image_AngleMath);
    DrawAngleClockwise(Image_AngleClockwise);

    // The last rotor data set's name on a line of its own below the list.
    auto* currentRotor = new TLabel(this);
    currentRotor->SetName("Label_CurrentRotor");
    currentRotor->SetCaption(BalancerTr("Aktueller Rotor:"));
    const int rotorListBottom = FlowControls(
        CategoryPanel_Rotorlist, top, kAreaWidth,
        {FileListBox_RotorData, Edit_RotorFile, BitBtn_Open, BitBtn_Save, BitBtn_Delete});
    FitArea(CategoryPanel_Rotorlist, FlowControls(CategoryPanel_Rotorlist, rotorListBottom + kGap,
                                                  kAreaWidth, {currentRotor, Label_LastRDS}));

    // The plane choice left of plane A's rotor data (the blocking panels
    // cover the two parts), then both planes' rotor data.
    Panel_PlaneChoice->SetParent(Panel_RotorInput);
    Panel_PlaneChoice->BevelOuter = bvNone;
    // As wide as the plane buttons' captions need; plane A's rotor data
    // follows it.
    const int planeChoiceWidth = std::max({156, RadioButton_OnePlane->Width() + 2 * kMargin,
                                           RadioButton_TwoPlanes->Width() + 2 * kMargin});
    Panel_PlaneChoice->SetBounds(0, 0, planeChoiceWidth, Panel_RotorInput->Height());
    Panel_PlaneChoice->SetHeight(FlowControls(Panel_PlaneChoice, 4, planeChoiceWidth,
                                              {RadioButton_OnePlane, Image_OnePlane,
                                               RadioButton_TwoPlanes, Image_TwoPlanes}) +
                                 4);
    Frame_Rotor_1->SetLeft(std::max(Frame_Rotor_1->Left(), planeChoiceWidth + 4));
    const int rotorLeft = Frame_Rotor_1->Left();
    Frame_Rotor_1->SetTop(0);
    {
        int bottom = 0;
        int x = rotorLeft;
        int y = 0;
        for (TControl* frame :
             {static_cast<TControl*>(Frame_Rotor_1), static_cast<TControl*>(Frame_Rotor_2)}) {
            frame->SetParent(Panel_RotorInput);
            const int width = std::max(frame->Width(), 1);
            // Plane B's rotor data goes below plane A's when the two do
            // not fit side by side.
            if (x > rotorLeft && x + width > kPageWidth) {
                x = rotorLeft;
                y = bottom + kGap;
            }
            frame->SetBounds(x, y, width, std::max(frame->Height(), 1));
            x += width + kGap;
            bottom = std::max(bottom, y + frame->Height());
        }
        Panel_RotorInput->SetHeight(std::max(Panel_RotorInput->Height(), bottom));
    }
    // The quality data below the plane choice and the rotor data
    // (UpdateRotorPanelHeight places it and fits the area around it).
    GroupBox_Quality = new TGroupBox(this);
    GroupBox_Quality->SetName("GroupBox_Quality");
    GroupBox_Quality->SetCaption(
        BalancerTr(" Daten zur Berechnung der Auswuchtgüte nach DIN ISO 1940 "));
    GroupBox_Quality->SetParent(Panel_RotorInput);
    GroupBox_Quality->SetWidth(kAreaWidth - 2 * kMargin);
    GroupBox_Quality->SetHeight(
        FlowControls(GroupBox_Quality, 18, kAreaWidth - 2 * kMargin,
                     {CheckBox_RotorMassKnown, VrNumEdit_mRot, Label_mRot_Unit,
                      CheckBox_OperationSpeedKnown, VrNumEdit_OpSpeed, Label_OpSpeedUnit}) +
        kMargin);
    GroupBox_Quality->SetLeft(kMargin);
    Panel_RotorInput->SetAlign(alClient);
    UpdateRotorPanelHeight();
    GroupBox_FixPosStart->SetBounds(0, 0, 200, 52);
    FlowControls(GroupBox_FixPosStart, 20, 200, {ComboBox_FixPosStartIndex});

    // The aim: the choice of aim, each plane's tolerance, the assessment and
    // the target unbalance in the group inside the aim area. The aims lie in
    // rows across the area, in their order.
    Panel_AimButtons->BevelOuter = bvNone;
    Panel_AimButtons->SetWidth(kAreaWidth - 2 * kMargin);
    Panel_AimButtons->SetHeight(
        FlowControls(Panel_AimButtons, 0, Panel_AimButtons->Width(),
                     {RadioButton_AimQuality, RadioButton_AimUnbalance, RadioButton_AimMass,
                      RadioButton_AimDisp, RadioButton_AimVel, RadioButton_AimAcc}));
    Panel_AimSelection->SetHeight(
        std::max(Panel_AimSelection->Height(),
                 FlowControls(Panel_AimSelection, 4, kAreaWidth, {Panel_AimButtons}) + 4));
    FitArea(CategoryPanel_Tolerance,
            FlowControls(CategoryPanel_Tolerance,
                         Panel_AimSelection->Top() + Panel_AimSelection->Height() + kGap,
                         kAreaWidth, {Frame_Tolerance_1, Frame_Tolerance_2}));
    FitArea(CategoryPanel_Assessment,
            FlowControls(CategoryPanel_Assessment, top, kAreaWidth, {Frame_Assessment}));
    FitArea(CategoryPanel_Target,
            FlowControls(CategoryPanel_Target, top, kAreaWidth, {Frame_Target}));
    // The target frame has its own margins and nearly the page's width.
    if (Frame_Target)
        Frame_Target->SetLeft(std::max(0, (kPageWidth - Frame_Target->Width()) / 2));
    UpdateAimPanelHeight(false);
    for (TCategoryPanel* panel :
         {CategoryPanel_Tolerance, CategoryPanel_Assessment, CategoryPanel_Target}) {
        panel->OnCollapse = [this](TObject* sender) { CategoryPanel_ToleranceSizeChange(sender); };
        panel->OnExpand = panel->OnCollapse;
    }

    {
        // Each plane's signal source, then the measured quantity and the
        // revolutions of a measuring run.
        const int bottom =
            FlowControls(CategoryPanel_MeasurementSetup, top, kAreaWidth,
                         {Frame_SignalSource_1, Frame_SignalSource_2, ComboBox_VibQuantity,
                          ComboBox_VibParameter, CheckBox_OwnVectorSeparation,
                          VrNumEdit_VectorSeparation, VrNumEdit_Rounds});
        Panel_QuantityError->SetParent(CategoryPanel_MeasurementSetup);
        Panel_QuantityError->SetBounds(kMargin, bottom + kGap, kAreaWidth - 2 * kMargin, 24);
        Panel_QuantityError->SetVisible(false);
        FitArea(CategoryPanel_MeasurementSetup, bottom + kGap + 24);
    }
    FitArea(CategoryPanel_SpeedSettings,
            FlowControls(CategoryPanel_SpeedSettings, top, kAreaWidth,
                         {ComboBox_Trigger, VrNumEdit_MinSpeed, Label_MinSpeedUnit,
                          VrNumEdit_SpeedDeviation, CheckBox_Pause}));
    // The two supports side by side, each as wide as its caption.
    RowOfButtons(Panel_FlexibilityButtons, {SpeedButton_rigid, SpeedButton_soft});
    FitArea(CategoryPanel_Workflow,
            FlowControls(CategoryPanel_Workflow, top, kAreaWidth,
                         {CheckBox_SwitchPanels, CheckBox_ClearInterrupted,
                          CheckBox_UseCorrectionForOpt, Panel_FlexibilityButtons}));
    FitArea(CategoryPanel_Misc, FlowControls(CategoryPanel_Misc, top, kAreaWidth,
                                             {CheckBox_ForceInputs, GroupBox_FixPosStart}));
    RingZeroAngleButtons(this, Panel_ZeroAngleButtons,
                         {RadioButton_Zero0, RadioButton_Zero45, RadioButton_Zero90,
                          RadioButton_Zero135, RadioButton_Zero180, RadioButton_Zero225,
                          RadioButton_Zero270, RadioButton_Zero315});
    {
        // Each direction's button left of its picture, the two side by side.
        Panel_AngleDirButtons->BevelOuter = bvNone;
        int x = 0;
        int height = 0;
        for (const auto& [button, image] :
             {std::pair<TControl*, TControl*>{RadioButton_AnglePos, Image_AngleMath},
              {RadioButton_AngleNeg, Image_AngleClockwise}}) {
            image->SetParent(Panel_AngleDirButtons);
            GiveSize(image, 105, 105);
            button->SetBounds(x, (image->Height() - 17) / 2, 17, 17);
            image->SetLeft(x + 17 + 4);
            image->SetTop(0);
            x = image->Left() + image->Width() + 3 * kGap;
            height = std::max(height, image->Height());
        }
        Panel_AngleDirButtons->SetBounds(0, 0, x - 3 * kGap, height);
    }
    FitArea(CategoryPanel_PolarSetup,
            FlowControls(CategoryPanel_PolarSetup, top, kAreaWidth,
                         {Panel_ZeroAngleButtons, Panel_AngleDirButtons}));
    FitArea(CategoryPanel_MassChange,
            FlowControls(CategoryPanel_MassChange, top, kAreaWidth,
                         {CheckBox_VibMassKnown, VrNumEdit_mVib, Label_mVib_Unit, Frame_CalPreset_1,
                          Frame_CalPreset_2, Frame_CorrectionPreset_1, Frame_CorrectionPreset_2}));
    FitArea(CategoryPanel_Units, FlowControls(CategoryPanel_Units, top, kAreaWidth, {&Frame_Unit}));

    // ---- balancing page: the speed view on top, the work areas below ----
    Frame_Speed->SetParent(&TabSheet_Measurement);
    Frame_Speed->SetAlign(alTop);
    CategoryPanelGroup_Measurement->SetParent(&TabSheet_Measurement);
    CategoryPanelGroup_Measurement->SetAlign(alClient);
    // In place of the areas while the settings are not confirmed.
    Panel_SetupNotFinished =
        NewPanel(this, &TabSheet_Measurement, "Panel_SetupNotFinished", alClient, 0);
    Panel_SetupNotFinished->BevelOuter = bvNone;
    Panel_SetupNotFinished->SetVisible(false);
    Label_SetupNotFinished = PlaceControl<TLabel>(this, Panel_SetupNotFinished,
                                                  "Label_SetupNotFinished", kMargin, kMargin, 0, 0);
    Label_SetupNotFinished->SetCaption(BalancerTr("Eine Messung kann noch nicht stattfinden, weil "
                                                  "die Eingaben noch nicht bestätigt wurden."));
    Label_LinkToInput = PlaceControl<TLabel>(
        this, Panel_SetupNotFinished, "Label_LinkToInput", kMargin,
        Label_SetupNotFinished->Top() + Label_SetupNotFinished->Height() + kGap, 0, 0);
    Label_LinkToInput->SetCaption(BalancerTr("Zu den Eingaben springen."));
    Label_LinkToInput->Font().Color = clBlue;
    Label_LinkToInput->Font().Style << fsUnderline;
    Label_LinkToInput->AdjustSize();
    Label_LinkToInput->Cursor = crHandPoint;
    Label_LinkToInput->OnClick = [this](TObject* sender) { Label_LinkToInputClick(sender); };
    TabSheet_Measurement.OnShow = [this](TObject* sender) { TabSheet_MeasurementShow(sender); };
    // The run tree left of the side panels of its items; below the tree the
    // power button and the job's buttons.
    Panel_RunManager =
        NewPanel(this, CategoryPanel_Procedure.get(), "Panel_RunManager", alLeft, 312);
    TPanel* jobButtons = NewPanel(this, Panel_RunManager, "Panel_JobButtons", alBottom, 30);
    CaptionIfNone(Button_Reset, BalancerTr("Auswuchtläufe löschen"));
    CaptionIfNone(BitBtn_MoreActions, BalancerTr("Mehr ..."));
    // Close together, so that the side panels keep room for their texts.
    for (TControl* c : {static_cast<TControl*>(VrPowerButton), static_cast<TControl*>(Button_Reset),
                        static_cast<TControl*>(BitBtn_MoreActions)})
        c->SetParent(jobButtons);
    VrPowerButton->SetBounds(3, 3, 124, 25);
    Button_Reset->SetBounds(130, 3, 130, 25);
    BitBtn_MoreActions->SetBounds(263, 3, 46, 25);
    Frame_RunManager->cxTreeList_Runs->SetParent(Panel_RunManager);
    Frame_RunManager->cxTreeList_Runs->SetAlign(alClient);
    // Under the speed view the procedure and the measurement of both planes
    // (FitMeasurementArea) share the page's height.
    CategoryPanel_Procedure->SetHeight(ProcedureAreaHeight);
    CategoryPanel_Setup->SetHeight(200);
    CategoryPanel_Measurement->SetHeight(294);
    CategoryPanel_Result->SetHeight(300);
    CategoryPanel_Error->SetHeight(TFrame_SigmaError::LaidOutHeight +
                                   CategoryPanelGroup_Measurement->HeaderHeight());
    Frame_SigmaError->SetParent(CategoryPanel_Error);
    Frame_SigmaError->SetAlign(alClient);

    // ---- tools: the planes' correction summaries and the journey ----
    PageControl_Tools = PlaceControl<TPageControl>(this, TabSheet_Tools, "PageControl_Tools", 0, 0,
                                                   kClientWidth - 8, 480);
    PageControl_Tools->SetAlign(alClient);
    TabSheet_Summary = NewPage(this, PageControl_Tools, nullptr, "TabSheet_Summary",
                               BalancerTr("Zusammenfassen von Ausgleichmaßnahmen"));
    TabSheet_Journey =
        NewPage(this, PageControl_Tools, nullptr, "TabSheet_Journey", BalancerTr("Verlauf"));
    for (const auto& channel : Channels)
        if (channel && channel->Frame_CorrectionSum) {
            channel->Frame_CorrectionSum->SetParent(TabSheet_Summary);
        }
    Panel_Journey = NewPanel(this, TabSheet_Journey, "Panel_Journey", alClient, 0);
    CaptionIfNone(BitBtn_SaveHistory, BalancerTr("Speichern"));
    CaptionIfNone(BitBtn_OpenHistory, BalancerTr("Öffnen"));
    // The quantities the journey shows, in the order of the aims.
    RowOfButtons(Panel_HistoryButtons, {SpeedButton_Q, SpeedButton_U, SpeedButton_m, SpeedButton_x,
                                        SpeedButton_v, SpeedButton_a});
    FlowControls(NewPanel(this, Panel_Journey, "Panel_JourneyButtons", alTop, 30), 3, kClientWidth,
                 {Panel_HistoryButtons, BitBtn_SaveHistory, BitBtn_OpenHistory});
    Panel_JourneyPolar = NewPanel(this, Panel_Journey, "Panel_JourneyPolar", alTop, 260);
    Frame_Journey_1->SetParent(Panel_JourneyPolar);
    Frame_Journey_1->SetAlign(alClient);
    Splitter_Vert = new TSplitter(this);
    Splitter_Vert->SetName("Splitter_Vert");
    Splitter_Vert->SetParent(Panel_JourneyPolar);
    Splitter_Vert->SetWidth(4);
    Splitter_Vert->SetAlign(alLeft);
    Splitter_Vert->MinSize = 1;
    Splitter_Vert->OnCanResize = [this](TObject* sender, int& size, bool& accept) {
        Splitter_VertCanResize(sender, size, accept);
    };
    Splitter_Vert->SetVisible(false);
    Frame_Journey_2->SetParent(Panel_JourneyPolar);
    Frame_Journey_2->SetAlign(alClient);
    cxTreeList_Journey->SetParent(Panel_Journey);
    cxTreeList_Journey->SetAlign(alClient);
    UpdateJourneyLayout();

    PageControl_Main->SetActivePage(TabSheet_Setup);
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnCanResize = [this](TObject* sender, int& width, int& height, bool& resize) {
        FormCanResize(sender, width, height, resize);
    };
}

void TForm_Equon::PageControl_MainChanging(TObject* /*Sender*/, bool& AllowChange) {
    AllowChange = PageChangeAllowed;
    if (!AllowChange || PageControl_Main == nullptr)
        return;
    const TTabSheet* leaving = PageControl_Main->ActivePage();
    if (leaving == TabSheet_Setup && CategoryPanelGroup_Setup)
        SetupScrollPosition = CategoryPanelGroup_Setup->VertScrollPosition();
    else if (leaving == &TabSheet_Measurement && CategoryPanelGroup_Measurement)
        MeasurementScrollPosition = CategoryPanelGroup_Measurement->VertScrollPosition();
}

void TForm_Equon::PageControl_MainChange(TObject* /*Sender*/) {
    if (PageControl_Main == nullptr)
        return;
    const TTabSheet* shown = PageControl_Main->ActivePage();
    if (shown == TabSheet_Setup && CategoryPanelGroup_Setup)
        CategoryPanelGroup_Setup->SetVertScrollPosition(SetupScrollPosition);
    else if (shown == &TabSheet_Measurement && CategoryPanelGroup_Measurement)
        CategoryPanelGroup_Measurement->SetVertScrollPosition(MeasurementScrollPosition);
}
