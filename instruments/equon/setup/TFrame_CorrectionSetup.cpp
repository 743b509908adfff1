/*
 * Lets the user pick a correction method by choosing a page and enter its limits, and turns both
 * into numbers and configuration lines. The constructor builds the controls, but a parameter set
 * exists only after SetChannel, so ReadConfig and WriteConfig do nothing before that call. No
 * separate field holds the method: the active page is the method, and GetCorrectionMode and
 * SetCorrectionMode translate between page and number pair. Editor handlers pass their values
 * through TakeEdit into the parameter set. Each mass list row holds a raw pointer to an entry
 * owned by that set, with two parameters for its mass and length.
 */
#include "TFrame_CorrectionSetup.h"

#include "BalancerText.h"
#include "Classes.h"
#include "CorrectionSettings.h"
#include "EquonChannel.h"
#include "ImgList.h"
#include "Inihelper.h"
#include "TForm_Equon.h"
#include "Translate.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Method and direction of each page, in page order.
struct PageModeT {
    // Number of the method; two pages can share one and then differ in the direction only.
    int CorrectionMode;
    // 0 where mass is added or moved to the border, 1 where it is taken away or moved to the
    // centre.
    int MassChangeMode;
};
// Indexed by page index, so the order must match the AddPage calls in BuildForm. Page 5, fixed
// masses to the centre, gives method 4 and direction 1; page 6, to the border, gives method 4 and
// direction 0. SetCorrectionMode holds the reverse mapping and has to change along with this
// table.
constexpr PageModeT kPageModes[8] = {{0, 0}, {0, 1}, {1, 1}, {2, 1},
                                     {3, 0}, {4, 1}, {4, 0}, {5, 0}};

constexpr const char* kDensityHint =
    "Die Dichte wird benötigt, wenn Sie durch Bohren oder Fräsen ausgleichen wollen.";

// An underscore in the caption marks a line break, which PageControl_MeasuresDrawTab carries out
// when it paints the tab.
TTabSheet* AddPage(TComponent* owner, TPageControl* pages, const char* name, const char* caption) {
    auto* page = new TTabSheet(owner);
    page->SetName(name);
    page->SetPageControl(pages);
    page->SetCaption(caption);
    // Read only after SetPageControl, because a page has no index before it belongs to a page
    // control.
    page->ImageIndex = page->PageIndex();
    return page;
}

// One line of a page: label, editor and, where given, the unit label. The
// labels' column holds the longest one-line caption, the editors' column
// what is left beside the units.
constexpr int kLabelWidth = 132;
// A label that wraps onto a second row gets twice this height.
constexpr int kLabelRowHeight = 16;

// Labels sit 3 pixels below the editor's top so that the texts line up. The columns run from 8 to
// 140 for the label, 144 to 212 for the editor and 216 to 256 for the unit, which just fits the
// frame's width of 264.
VAzNumEdit* AddEditLine(TComponent* owner, TWinControl* page, int top, const char* labelName,
                        const char* caption, TLabel*& label, const char* editName,
                        const char* unitName, TLabel** unit) {
    label =
        PlaceFixedLabel(owner, page, labelName, 8, top + 3, kLabelWidth, kLabelRowHeight, caption);
    auto* edit = PlaceControl<VAzNumEdit>(owner, page, editName, 144, top, 68, 21);
    // A null unit pointer means a plain number without a unit label, as for the count of
    // drillings.
    if (unit)
        *unit = PlaceFixedLabel(owner, page, unitName, 216, top + 3, 40, 16, "");
    return edit;
}

// Null controls are skipped, and the order of the three has no effect.
void SetEnabled3(TControl* a, TControl* b, TControl* c, bool enabled) {
    for (TControl* x : {a, b, c})
        if (x)
            x->SetEnabled(enabled);
}

} // namespace

TFrame_CorrectionSetup::TFrame_CorrectionSetup(TComponent* AOwner) : TFrame(AOwner) {
    LastMassListFile = "";
    SpaceSubstitute = UnicodeString(std::u16string(1, char16_t(0x00FF)));
    // The controls must exist before TranslateComponent walks through them, and before the check
    // box handlers below read their state.
    BuildForm();
    TranslateComponent(this, "Balancer");
    // The limit editors start as their check boxes stand.
    CheckBox_LimitAddMassClick(CheckBox_LimitAddMass);
    CheckBox_LimitRemMassClick(CheckBox_LimitRemMass);
    CheckBox_LimitDisplacementToCenterClick(CheckBox_LimitDisplacementToCenter);
    CheckBox_LimitDisplacementToBorderClick(CheckBox_LimitDisplacementToBorder);
}

// The rows refer to entries of the parameter set: they go first.
TFrame_CorrectionSetup::~TFrame_CorrectionSetup() {
    // Done in the destructor's body, because members such as the parameter set are destroyed only
    // after the body has ended, and the rows must not outlive the entries they point to.
    if (cxTreeList_Mass)
        cxTreeList_Mass->Clear();
}

// Creates pages, controls and handlers in that order. Nothing here touches the parameter set,
// which does not exist yet; the editors get their parameters when SetChannel creates it.
void TFrame_CorrectionSetup::BuildForm() {
    SetBounds(0, 0, 264, 322);
    PageControl_Measures =
        PlaceControl<TPageControl>(this, this, "PageControl_Measures", 0, 0, 264, 322);
    PageControl_Measures->SetAlign(alClient);
    // The tabs are painted by PageControl_MeasuresDrawTab, with a picture and a caption of up to
    // three lines, hence the large tab height.
    PageControl_Measures->OwnerDraw = true;
    PageControl_Measures->TabHeight = 44;
    PageControl_Measures->TabWidth = 125;
    PageControl_Measures->Font().Name = "Microsoft Sans Serif";
    PageControl_Measures->Font().SetHeight(-13);
    PageControl_Measures->OnDrawTab = [this](TPageControl* c, int tab, const TRect& r, bool a) {
        PageControl_MeasuresDrawTab(c, tab, r, a);
    };

    // The order of these calls fixes the page index, which selects the entry of kPageModes and the
    // tab picture. A page inserted in between shifts both for the pages after it.
    TabSheet_AddMass = AddPage(this, PageControl_Measures, "TabSheet_AddMass", "Masse_ansetzen");
    TabSheet_RemMass = AddPage(this, PageControl_Measures, "TabSheet_RemMass", "Masse_entfernen");
    TabSheet_RadialDrilling =
        AddPage(this, PageControl_Measures, "TabSheet_RadialDrilling", "Radial_bohren");
    TabSheet_Milling = AddPage(this, PageControl_Measures, "TabSheet_Milling", "Radial_fräsen");
    TabSheet_FixedMassConcentric = AddPage(
        this, PageControl_Measures, "TabSheet_FixedMassConcentric", "Festmassen_konzentrisch");
    TabSheet_FixedMassToCenter = AddPage(this, PageControl_Measures, "TabSheet_FixedMassToCenter",
                                         "Festmassen_radial zur_Mitte");
    TabSheet_FixedMassToBorder = AddPage(this, PageControl_Measures, "TabSheet_FixedMassToBorder",
                                         "Festmassen_radial zum_Rand");
    TabSheet_MassList = AddPage(this, PageControl_Measures, "TabSheet_MassList", "Masseliste");

    // Adding and removing a mass.
    CheckBox_LimitAddMass = PlaceControl<TCheckBox>(this, TabSheet_AddMass, "CheckBox_LimitAddMass",
                                                    8, 8, 240, 17, "Anzusetzende Masse begrenzen");
    VrNumEdit_MaxAddMass = AddEditLine(this, TabSheet_AddMass, 32, "Label_MaxAddMass",
                                       "Maximale Masse", Label_MaxAddMass, "VrNumEdit_MaxAddMass",
                                       "Label_MaxAddMassUnit", &Label_MaxAddMassUnit);
    CheckBox_LimitRemMass =
        PlaceControl<TCheckBox>(this, TabSheet_RemMass, "CheckBox_LimitRemMass", 8, 8, 240, 17,
                                "Zu entfernende Masse begrenzen");
    VrNumEdit_MaxRemMass = AddEditLine(this, TabSheet_RemMass, 32, "Label_MaxRemMass",
                                       "Maximale Masse", Label_MaxRemMass, "VrNumEdit_MaxRemMass",
                                       "Label_MaxRemMassUnit", &Label_MaxRemMassUnit);

    // Drilling.
    VrNumEdit_MaxNumDrills =
        AddEditLine(this, TabSheet_RadialDrilling, 8, "Label_MaxNumDrills", "Max. Anzahl Bohrungen",
                    Label_MaxNumDrills, "VrNumEdit_MaxNumDrills", "", nullptr);
    VrNumEdit_MaxDrillDepth =
        AddEditLine(this, TabSheet_RadialDrilling, 34, "Label_MaxDrillDepth", "Maximale Bohrtiefe",
                    Label_MaxDrillDepth, "VrNumEdit_MaxDrillDepth", "Label_MaxDrillDepthUnit",
                    &Label_MaxDrillDepthUnit);
    VrNumEdit_DrillDia = AddEditLine(this, TabSheet_RadialDrilling, 60, "Label_DrillDiameter",
                                     "Bohrerdurchmesser", Label_DrillDiameter, "VrNumEdit_DrillDia",
                                     "Label_DrillDiameterUnit", &Label_DrillDiameterUnit);
    VrNumEdit_DrillAngle = AddEditLine(this, TabSheet_RadialDrilling, 86, "Label_DrillAngle",
                                       "Spitzenwinkel", Label_DrillAngle, "VrNumEdit_DrillAngle",
                                       "Label_DrillAngleUnit", &Label_DrillAngleUnit);
    VrNumEdit_DrillDensity = AddEditLine(this, TabSheet_RadialDrilling, 112, "Label_Density",
                                         "Materialdichte", Label_Density, "VrNumEdit_DrillDensity",
                                         "Label_DensityUnit", &Label_DensityUnit);

    // Milling.
    VrNumEdit_MaxMillDepth = AddEditLine(
        this, TabSheet_Milling, 8, "Label_MaxMillDepth", "Maximale Frästiefe", Label_MaxMillDepth,
        "VrNumEdit_MaxMillDepth", "Label_MaxMillDepthUnit", &Label_MaxMillDepthUnit);
    VrNumEdit_MillDia =
        AddEditLine(this, TabSheet_Milling, 34, "Label_MillDia", "Fräserdurchmesser", Label_MillDia,
                    "VrNumEdit_MillDia", "Label_MillDiaUnit", &Label_MillDiaUnit);
    VrNumEdit_MillDensity =
        AddEditLine(this, TabSheet_Milling, 60, "Label_DensityM", "Materialdichte", Label_DensityM,
                    "VrNumEdit_MillDensity", "Label_DensityUnitM", &Label_DensityUnitM);
    // Both editors stand for the one density of the parameter set; their exit handlers keep them
    // equal.
    for (VAzNumEdit* e : {VrNumEdit_DrillDensity, VrNumEdit_MillDensity}) {
        e->Hint = kDensityHint;
        e->ShowHint = true;
    }

    // Fixed masses.
    VrNumEdit_ConcentricFixedMass =
        AddEditLine(this, TabSheet_FixedMassConcentric, 8, "Label_ConcentricFixedMass", "Festmasse",
                    Label_ConcentricFixedMass, "VrNumEdit_ConcentricFixedMass",
                    "Label_ConcentricFixedMassUnit", &Label_ConcentricFixedMassUnit);
    VrNumEdit_FixedMassToCenter =
        AddEditLine(this, TabSheet_FixedMassToCenter, 8, "Label_FixedMassToCenter", "Festmasse",
                    Label_FixedMassToCenter, "VrNumEdit_FixedMassToCenter",
                    "Label_FixedMassToCenterUnit", &Label_FixedMassToCenterUnit);
    CheckBox_LimitDisplacementToCenter = PlaceControl<TCheckBox>(
        this, TabSheet_FixedMassToCenter, "CheckBox_LimitDisplacementToCenter", 8, 40, 240, 17,
        "Verschiebeweg begrenzen");
    VrNumEdit_MaxDisplacementToCenter = AddEditLine(
        this, TabSheet_FixedMassToCenter, 64, "Label_MaxDisplacementToCenter", "Maximaler Weg",
        Label_MaxDisplacementToCenter, "VrNumEdit_MaxDisplacementToCenter",
        "Label_MaxDisplacementToCenterUnit", &Label_MaxDisplacementToCenterUnit);
    VrNumEdit_FixedMassToBorder =
        AddEditLine(this, TabSheet_FixedMassToBorder, 8, "Label_FixedMassToBorder", "Festmasse",
                    Label_FixedMassToBorder, "VrNumEdit_FixedMassToBorder",
                    "Label_FixedMassToBorderUnit", &Label_FixedMassToBorderUnit);
    CheckBox_LimitDisplacementToBorder = PlaceControl<TCheckBox>(
        this, TabSheet_FixedMassToBorder, "CheckBox_LimitDisplacementToBorder", 8, 40, 240, 17,
        "Verschiebeweg begrenzen");
    VrNumEdit_MaxDisplacementToBorder = AddEditLine(
        this, TabSheet_FixedMassToBorder, 64, "Label_MaxDisplacementToBorder", "Maximaler Weg",
        Label_MaxDisplacementToBorder, "VrNumEdit_MaxDisplacementToBorder",
        "Label_MaxDisplacementToBorderUnit", &Label_MaxDisplacementToBorderUnit);

    // Mass list.
    cxTreeList_Mass =
        PlaceControl<TcxTreeList>(this, TabSheet_MassList, "cxTreeList_Mass", 0, 0, 256, 130);
    cxTreeList_Mass->SetAlign(alTop);
    cxTreeList_Mass->ColumnAutoWidth = true;
    cxCol_Name = cxTreeList_Mass->CreateColumn();
    // Column captions are no component texts: translated here.
    cxCol_Name->Caption = BalancerTr("Bezeichnung");
    cxCol_Name->Kind = ckText;
    cxCol_Name->Width = 100;
    // Format and limits are only starting values. ShowParamCell replaces them with those of the
    // parameter as soon as a row is shown.
    for (TcxTreeListColumn** col : {&cxCol_Mass, &cxCol_Length}) {
        *col = cxTreeList_Mass->CreateColumn();
        (*col)->Kind = ckSpinFloat;
        (*col)->Width = 70;
        (*col)->Alignment = taRightJustify;
        (*col)->DisplayFormat = "#0.0";
        (*col)->MinValue = 0.1;
        (*col)->MaxValue = 9999.9;
    }
    // These two captions hold until UpdateUnitLabels writes the units chosen by the user.
    cxCol_Mass->Caption = "Masse [g]";
    cxCol_Length->Caption = "Länge [mm]";
    PopupMenu_TreeList = new TPopupMenu(this);
    PopupMenu_TreeList->SetName("PopupMenu_TreeList");
    Delete_Line = new TMenuItem(this);
    Delete_Line->SetName("Delete_Line");
    Delete_Line->SetCaption("Zeile löschen");
    Delete_Table = new TMenuItem(this);
    Delete_Table->SetName("Delete_Table");
    Delete_Table->SetCaption("Tabelle leeren");
    PopupMenu_TreeList->Items()->Add(Delete_Line);
    PopupMenu_TreeList->Items()->Add(Delete_Table);
    cxTreeList_Mass->PopupMenu = PopupMenu_TreeList;
    BitBtn_NewMass = PlaceControl<TBitBtn>(this, TabSheet_MassList, "BitBtn_NewMass", 4, 134, 120,
                                           25, "Neues Massestück");
    BitBtn_OpenMasslist = PlaceControl<TBitBtn>(this, TabSheet_MassList, "BitBtn_OpenMasslist", 4,
                                                162, 120, 25, "Liste öffnen");
    BitBtn_SaveMasslist = PlaceControl<TBitBtn>(this, TabSheet_MassList, "BitBtn_SaveMasslist", 130,
                                                162, 120, 25, "Liste speichern");
    OpenDialog_Masslist = new TOpenDialog(this);
    OpenDialog_Masslist->SetName("OpenDialog_Masslist");
    OpenDialog_Masslist->DefaultExt = "pxml";
    OpenDialog_Masslist->Filter = BalancerTr("Pexaro Masseliste|*.pxml");
    OpenDialog_Masslist->Title = BalancerTr("Masseliste laden");
    SaveDialog_Mass = new TSaveDialog(this);
    SaveDialog_Mass->SetName("SaveDialog_Mass");
    SaveDialog_Mass->DefaultExt = "pxml";
    SaveDialog_Mass->Filter = BalancerTr("Pexaro Masseliste|*.pxml");
    SaveDialog_Mass->Title = BalancerTr("Masseliste speichern");
    VrNumEdit_MaxMasslistLength = AddEditLine(
        this, TabSheet_MassList, 194, "Label_MaxMasslistLength", "Maximale Befesti- gungslänge",
        Label_MaxMasslistLength, "VrNumEdit_MaxMasslistLength", "Label_MaxMasslistLengthUnit",
        &Label_MaxMasslistLengthUnit);
    // The caption breaks after its hyphen onto a second row.
    Label_MaxMasslistLength->WordWrap = true;
    Label_MaxMasslistLength->SetHeight(2 * kLabelRowHeight);
    VrNumEdit_MountingMass =
        AddEditLine(this, TabSheet_MassList, 232, "Label_MasslistMountingMass",
                    "Masse für Befestigung", Label_MasslistMountingMass, "VrNumEdit_MountingMass",
                    "Label_MasslistMountingMassUnit", &Label_MasslistMountingMassUnit);

    // Handlers.
    const auto onExit = [this](VAzNumEdit* e, void (TFrame_CorrectionSetup::*h)(TObject*)) {
        // The handler pointer is captured by value, because the lambda runs long after this
        // helper's arguments are gone.
        e->OnExit = [this, h](TObject* s) { (this->*h)(s); };
    };
    using F = TFrame_CorrectionSetup;
    onExit(VrNumEdit_MaxAddMass, &F::VrNumEdit_MaxAddMassExit);
    onExit(VrNumEdit_MaxRemMass, &F::VrNumEdit_MaxRemMassExit);
    // The one editor taken over at each change; the others wait until the focus leaves them, so a
    // half-typed number does not reach the parameter set.
    VrNumEdit_MaxNumDrills->OnChange = [this](TObject* s) { VrNumEdit_MaxNumDrillsChange(s); };
    onExit(VrNumEdit_MaxDrillDepth, &F::VrNumEdit_MaxDrillDepthExit);
    onExit(VrNumEdit_DrillDia, &F::VrNumEdit_DrillDiaExit);
    onExit(VrNumEdit_DrillAngle, &F::VrNumEdit_DrillAngleExit);
    onExit(VrNumEdit_DrillDensity, &F::VrNumEdit_DrillDensityExit);
    onExit(VrNumEdit_MaxMillDepth, &F::VrNumEdit_MaxMillDepthExit);
    onExit(VrNumEdit_MillDia, &F::VrNumEdit_MillDiaExit);
    onExit(VrNumEdit_MillDensity, &F::VrNumEdit_MillDensityExit);
    onExit(VrNumEdit_ConcentricFixedMass, &F::VrNumEdit_ConcentricFixedMassExit);
    onExit(VrNumEdit_FixedMassToCenter, &F::VrNumEdit_FixedMassToCenterExit);
    onExit(VrNumEdit_MaxDisplacementToCenter, &F::VrNumEdit_MaxDisplacementToCenterExit);
    onExit(VrNumEdit_FixedMassToBorder, &F::VrNumEdit_FixedMassToBorderExit);
    onExit(VrNumEdit_MaxDisplacementToBorder, &F::VrNumEdit_MaxDisplacementToBorderExit);
    onExit(VrNumEdit_MaxMasslistLength, &F::VrNumEdit_MaxMasslistLengthExit);
    onExit(VrNumEdit_MountingMass, &F::VrNumEdit_MountingMassExit);
    // Assigning the handler does not run it, so the constructor calls the four check box handlers
    // once itself.
    CheckBox_LimitAddMass->OnClick = [this](TObject* s) { CheckBox_LimitAddMassClick(s); };
    CheckBox_LimitRemMass->OnClick = [this](TObject* s) { CheckBox_LimitRemMassClick(s); };
    CheckBox_LimitDisplacementToCenter->OnClick = [this](TObject* s) {
        CheckBox_LimitDisplacementToCenterClick(s);
    };
    CheckBox_LimitDisplacementToBorder->OnClick = [this](TObject* s) {
        CheckBox_LimitDisplacementToBorderClick(s);
    };
    BitBtn_NewMass->OnClick = [this](TObject* s) { BitBtn_NewMassClick(s); };
    BitBtn_OpenMasslist->OnClick = [this](TObject* s) { BitBtn_OpenMasslistClick(s); };
    BitBtn_SaveMasslist->OnClick = [this](TObject* s) { BitBtn_SaveMasslistClick(s); };
    Delete_Line->OnClick = [this](TObject* s) { Delete_NodeClick(s); };
    Delete_Table->OnClick = [this](TObject* s) { Delete_TableClick(s); };
    cxTreeList_Mass->OnEditValueChanged = [this](TcxTreeList* t, TcxTreeListColumn* c) {
        cxTreeList_MassEditValueChanged(t, c);
    };
    cxCol_Mass->OnGetEditingProperties = [this](TcxTreeListColumn* c, TcxTreeListNode* n,
                                                TcxEditProperties& p) {
        cxCol_MassGetEditProperties(c, n, p);
    };
    cxCol_Length->OnGetEditingProperties = [this](TcxTreeListColumn* c, TcxTreeListNode* n,
                                                  TcxEditProperties& p) {
        cxCol_LengthGetEditProperties(c, n, p);
    };
    // Both columns share one handler, which tells them apart by the column it is given.
    for (TcxTreeListColumn* col : {cxCol_Mass, cxCol_Length})
        col->OnGetDisplayText = [this](TcxTreeListColumn* c, TcxTreeListNode* n,
                                       UnicodeString& text) { MassCellText(c, n, text); };
    PageControl_Measures->SetActivePage(TabSheet_AddMass);
}

// Has to come before ReadConfig, which returns at once without a parameter set. A null channel is
// accepted and leaves the window and the unit frame null.
void TFrame_CorrectionSetup::SetChannel(EquonChannel* channel) {
    Channel = channel;
    MainWindow = channel ? channel->Window : nullptr;
    UnitFrame = channel ? channel->Frame_Unit : nullptr;
    // The previous set, along with its mass list, is destroyed by this assignment. The unit frame
    // is passed to the constructor and must therefore be assigned first.
    Params = std::make_unique<ParamsCorrectionSetupT>(this, UnitFrame);
    // Starts on the first page; ReadConfig switches to the stored method afterwards.
    PageControl_Measures->SetActivePage(TabSheet_AddMass);
    UpdateUnitLabels();
}

// Numbers and unit names have to change together, otherwise an editor would show a value beside
// the wrong unit. Without a parameter set only the names are renewed.
void TFrame_CorrectionSetup::UnitsChanged() {
    if (Params)
        Params->ShowParameters();
    UpdateUnitLabels();
}

void TFrame_CorrectionSetup::UpdateUnitLabels() {
    // With no unit frame the captions stay as they are.
    if (!UnitFrame)
        return;
    const UnicodeString mass = UnitFrame->GetUnitName(MassUnitRow);
    const UnicodeString length = UnitFrame->GetUnitName(LengthUnitRow);
    const UnicodeString density = UnitFrame->GetUnitName(DensityUnitRow);
    const UnicodeString angle = UnitFrame->GetUnitName(AngleUnitRow);
    for (TLabel* l :
         {Label_MaxAddMassUnit, Label_MaxRemMassUnit, Label_ConcentricFixedMassUnit,
          Label_FixedMassToCenterUnit, Label_FixedMassToBorderUnit, Label_MasslistMountingMassUnit})
        l->SetCaption(mass);
    for (TLabel* l : {Label_MaxDrillDepthUnit, Label_DrillDiameterUnit, Label_MaxMillDepthUnit,
                      Label_MillDiaUnit, Label_MaxDisplacementToCenterUnit,
                      Label_MaxDisplacementToBorderUnit, Label_MaxMasslistLengthUnit})
        l->SetCaption(length);
    Label_DensityUnit->SetCaption(density);
    Label_DensityUnitM->SetCaption(density);
    Label_DrillAngleUnit->SetCaption(angle);
    // The list has no unit labels of its own, so the unit goes into the column caption, as in
    // "Masse [g]".
    cxCol_Mass->Caption = BalancerTr("Masse") + " [" + mass + "]";
    cxCol_Length->Caption = UnitFrame->GetQuantityName(LengthUnitRow) + " [" + length + "]";
}

// Reads the pair from the active page, so the result follows the user's page change at once. Page
// 3, milling, gives 2 and 1.
void TFrame_CorrectionSetup::GetCorrectionMode(int& correctionMode, int& massChangeMode) const {
    const int page = PageControl_Measures->ActivePageIndex();
    // An index outside the table, such as -1 when no page is active, is treated like the first
    // page: method 0, adding.
    const PageModeT mode = page >= 0 && page < 8 ? kPageModes[page] : kPageModes[0];
    correctionMode = mode.CorrectionMode;
    massChangeMode = mode.MassChangeMode;
}

// The reverse of GetCorrectionMode. The direction counts for methods 0 and 4 only, where any value
// other than 0 means removing or moving to the centre. For the rest the page decides: 1 and 0 open
// the drilling page, which reads back as 1 and 1.
void TFrame_CorrectionSetup::SetCorrectionMode(int correctionMode, int massChangeMode) {
    TTabSheet* page = TabSheet_AddMass;
    switch (correctionMode) {
    case 0:
        page = massChangeMode != 0 ? TabSheet_RemMass : TabSheet_AddMass;
        break;
    case 1:
        page = TabSheet_RadialDrilling;
        break;
    case 2:
        page = TabSheet_Milling;
        break;
    case 3:
        page = TabSheet_FixedMassConcentric;
        break;
    case 4:
        page = massChangeMode != 0 ? TabSheet_FixedMassToCenter : TabSheet_FixedMassToBorder;
        break;
    case 5:
        page = TabSheet_MassList;
        break;
    // An unknown number, for instance from a damaged configuration, keeps the first page chosen
    // above.
    default:
        break;
    }
    PageControl_Measures->SetActivePage(page);
}

// Only the mass list page can be incomplete, since the other pages are not checked at all. Without
// a parameter set there is nothing to complain about and the answer is true.
bool TFrame_CorrectionSetup::IsSetupComplete() const {
    if (!Params)
        return true;
    // An empty list is enough if a mounting mass is given: no entries and 0.0 is incomplete, no
    // entries and 2.5 is complete.
    return !(PageControl_Measures->ActivePage() == TabSheet_MassList && Params->MassList.empty() &&
             Params->MountMass == 0.0);
}

// Keys are built as prefix, name, suffix: prefix "P" and suffix "1" turn method 4 into
// "PCorrectionMode1=4". ReadConfig builds them in the same way, so both must change together.
void TFrame_CorrectionSetup::WriteConfig(TStringList* lines, const UnicodeString& prefix,
                                         const UnicodeString& suffix) {
    if (!lines || !Params)
        return;
    // This call takes the suffix before the prefix, the other way round from this method. Both are
    // strings, so the compiler would not notice a swap.
    Params->WriteConfig(lines, suffix, prefix);
    int method = 0;
    int direction = 0;
    GetCorrectionMode(method, direction);
    lines->Add(prefix + "CorrectionMode" + suffix + "=" + ValueToString(method));
    lines->Add(prefix + "MassChangeMode" + suffix + "=" + ValueToString(direction));
    // ReadConfig needs the count to create the rows before it can fill them.
    lines->Add(prefix + "MLCount" + suffix + "=" +
               ValueToString(static_cast<long>(Params->MassList.size())));
    // Only the names are written here. Mass and length of an entry are parameters of the set, with
    // the keys that AddMassRow gives them.
    for (size_t i = 0; i < Params->MassList.size(); ++i)
        lines->Add(prefix + "MLName" + ValueToString(static_cast<int>(i)) + suffix + "=" +
                   Params->MassList[i]->Name);
}

// The order matters: clear the old list, choose the page, create the rows, then read the
// parameters and show them. Missing keys fall back to method 0, direction 0 and an empty list.
void TFrame_CorrectionSetup::ReadConfig(ConfigIOT* config, const UnicodeString& prefix,
                                        const UnicodeString& suffix) {
    if (!config || !Params)
        return;
    // AddMassRow numbers its keys by the row count, so the list must be empty for the first entry
    // read to get number 0 again.
    ClearMassList();
    const int method = config->Read(prefix + "CorrectionMode" + suffix, 0);
    const int direction = config->Read(prefix + "MassChangeMode" + suffix, 0);
    SetCorrectionMode(method, direction);
    // A damaged count must not make a hundred thousand rows.
    const int count =
        std::clamp(config->Read(prefix + "MLCount" + suffix, 0), 0, MaxMassListEntries);
    // Stands in for an entry whose name is missing from the configuration.
    const UnicodeString newName = BalancerTr("Neue Masse");
    for (int i = 0; i < count; ++i) {
        auto entry = std::make_unique<MassDataT>();
        entry->Name = config->Read(prefix + "MLName" + ValueToString(i) + suffix, newName);
        // Starting values that AddMassRow can show; the stored numbers are read only after all
        // rows exist.
        entry->Mass = 1.0;
        entry->Length = 1.0;
        entry->Count = 0;
        // Taken before the move, which leaves the unique pointer empty. The entry itself stays
        // where it is on the heap, even when the list grows, so row and parameters can go on
        // referring to it.
        MassDataT* raw = entry.get();
        Params->MassList.push_back(std::move(entry));
        AddMassRow(raw);
    }
    // Must follow the loop, because the parameters for the masses and lengths are registered by
    // AddMassRow and could not be filled earlier. Here too the suffix comes before the prefix.
    Params->ReadConfig(config, suffix, prefix);
    Params->ShowParameters();
}

// Paints the picture at the left and the caption beside it, one line for each part between
// underscores. Before a channel is set nothing is painted.
void TFrame_CorrectionSetup::PageControl_MeasuresDrawTab(TPageControl* Control, int TabIndex,
                                                         const TRect& Rect, bool /*Active*/) {
    if (!Channel || !Control)
        return;
    TTabSheet* page = Control->TabPage(TabIndex);
    if (!page)
        return;
    TCanvas& canvas = Control->Canvas();
    canvas.FillRect(Rect);
    int imageWidth = 0;
    // Without a window or its image list the width stays 0 and the text starts 5 pixels from the
    // tab's left edge.
    if (TCustomImageList* images = MainWindow ? MainWindow->cxImageList_Measures.get() : nullptr) {
        images->Draw(canvas, Rect.Left, Rect.Top, page->PageIndex(), true);
        imageWidth = images->Width;
    }
    canvas.Font.Size = 10;
    // A font height can be negative, which is the usual way to give the character height; the line
    // step needs the plain amount.
    const int step = std::abs(canvas.Font.Height());
    const UnicodeString caption = page->Caption();
    int y = Rect.Top;
    // Strings count from 1 here, so the first part starts at 1.
    int start = 1;
    // Runs one position past the end so that the last part is painted too. "Masse_ansetzen" has 14
    // characters: at 6 the underscore yields "Masse" from position 1, and at 15 the end yields
    // "ansetzen" from position 7.
    for (int i = 1; i <= caption.Length() + 1; ++i) {
        // The length is tested first, so the character past the end is never read.
        if (i > caption.Length() || caption[i] == u'_') {
            canvas.TextOut(Rect.Left + imageWidth + 5, y, caption.SubString(start, i - start));
            y += step;
            start = i + 1;
        }
    }
}

// Adds the row for an entry and registers the two parameters tied to its mass and length. The
// entry must stay at its address as long as the row and the parameters exist, so ReadConfig puts
// it into the parameter set's list first. Returns null if there is no entry or no parameter set.
TcxTreeListNode* TFrame_CorrectionSetup::AddMassRow(MassDataT* entry) {
    if (!entry || !Params)
        return nullptr;
    TcxTreeListNode* node = cxTreeList_Mass->Add();
    node->SetValues(cxCol_Name->ItemIndex(), entry->Name);
    // The new row is already counted, hence the minus one: the first row gets the keys MLMass0 and
    // MLLength0.
    const UnicodeString n = ValueToString(cxTreeList_Mass->Count() - 1);
    auto* mass = Params->AddParam(std::make_unique<GUIParamT<double>>(entry->Mass));
    mass->Key = "MLMass" + n;
    mass->Unit = UnitFrame ? UnitFrame->FindQuantity(MassUnitRow) : nullptr;
    mass->Lower = 0.0;
    mass->Upper = 1000000.0;
    mass->Unrounded = false;
    auto* length = Params->AddParam(std::make_unique<GUIParamT<double>>(entry->Length));
    length->Key = "MLLength" + n;
    length->Unit = UnitFrame ? UnitFrame->FindQuantity(LengthUnitRow) : nullptr;
    // Unlike a mass, whose limit starts at 0, a length must be greater than zero.
    length->Lower = 0.0001;
    length->Upper = 10.0;
    length->Unrounded = false;
    // Set before the cells are shown, since ShowMassCell returns without doing anything for a row
    // that has no entry. The parameters must be registered by then as well, because it looks them
    // up.
    node->Data = entry;
    ShowMassCell(node, cxCol_Mass);
    ShowMassCell(node, cxCol_Length);
    return node;
}

// Finds the parameter through the entry's own field, chosen by the column. The name column has no
// parameter, so nothing happens for it.
void TFrame_CorrectionSetup::ShowMassCell(TcxTreeListNode* node, TcxTreeListColumn* column) {
    if (!node || !column || !Params || !node->Data)
        return;
    auto* entry = static_cast<MassDataT*>(node->Data);
    GUIParamT<double>* p = nullptr;
    if (column == cxCol_Mass)
        p = Params->FindGUIParam(entry->Mass);
    else if (column == cxCol_Length)
        p = Params->FindGUIParam(entry->Length);
    if (!p)
        return;
    ShowParamCell(node, column, p);
}

// Value and limits come from one conversion, so they are in the same unit.
void TFrame_CorrectionSetup::ShowParamCell(TcxTreeListNode* node, TcxTreeListColumn* column,
                                           GUIParamT<double>* param) {
    const ParamDisplayT shown = GUIParamT<double>::ToCell(param);
    // The limits belong to the whole column, not to the cell, so the row shown last sets them.
    // This works because AddMassRow gives the same limits and unit to each row's parameter.
    column->MinValue = shown.Lower;
    column->MaxValue = shown.Upper;
    node->SetValues(column->ItemIndex(), shown.Value);
    ApplySpinFormat(param, column);
}

namespace {

// "0", then "." and one "#" per decimal, or "0" each and "E+" for a value
// shown exact.
UnicodeString SpinFormat(const GUIParamT<double>& param) {
    // The unit decides the number of decimals. With 2 the format is "0.##" for a rounded value, so
    // 1.50 reads 1.5, and "0.00E+" for an exact one. With 0 decimals it is "0" or "0E+", without a
    // point.
    const int d = DisplayDecimals(param.Unit);
    UnicodeString format = "0";
    if (d > 0)
        format += ".";
    for (int i = 0; i < d; ++i)
        format += param.Unrounded ? "0" : "#";
    if (param.Unrounded)
        format += "E+";
    return format;
}

} // namespace

// Sets the format for the whole column. Rows can differ in whether they are shown exact, so
// MassCellText formats each displayed cell again.
void TFrame_CorrectionSetup::ApplySpinFormat(GUIParamT<double>* param, TcxTreeListColumn* column) {
    if (!param || !column)
        return;
    column->DisplayFormat = SpinFormat(*param);
}

// Gives a cell the format of its own parameter instead of the column's, which is that of the row
// shown last. Where a test fails, the text passed in stays unchanged.
void TFrame_CorrectionSetup::MassCellText(TcxTreeListColumn* column, TcxTreeListNode* node,
                                          UnicodeString& text) {
    auto* entry = node && Params ? static_cast<MassDataT*>(node->Data) : nullptr;
    if (!entry || !column)
        return;
    // ShowParamCell has stored the value as displayed, so it is formatted here without another
    // conversion.
    const TcxValue value = node->Values(column->ItemIndex());
    if (!value.IsNumber())
        return;
    const GUIParamT<double>* param = column == cxCol_Mass     ? Params->FindGUIParam(entry->Mass)
                                     : column == cxCol_Length ? Params->FindGUIParam(entry->Length)
                                                              : nullptr;
    if (param)
        text = FormatFloat(SpinFormat(*param), value.AsFloat());
}

// Removes the entries with their parameters first and the rows last. A later ReadConfig relies on
// this to start numbering at 0.
void TFrame_CorrectionSetup::ClearMassList() {
    if (!Params)
        return;
    // The tree itself is not changed in this loop, so the row indices stay valid while entries are
    // removed.
    for (int i = 0; i < cxTreeList_Mass->Count(); ++i)
        if (auto* entry = static_cast<MassDataT*>(cxTreeList_Mass->Items(i)->Data))
            Params->RemoveMass(entry);
    // Entries without a row take their parameters with them as well.
    while (!Params->MassList.empty())
        Params->RemoveMass(Params->MassList.back().get());
    // Up to here the rows still hold pointers to entries that have been removed, so nothing that
    // reads a cell may come in between.
    cxTreeList_Mass->Clear();
}

// The member must be a field of the current parameter set, passed by reference, because the
// parameter is looked up through it. A copy of the value would not do.
void TFrame_CorrectionSetup::TakeEdit(double& member, VAzNumEdit* edit) {
    if (!Params)
        return;
    GUIParamT<double>::FromEdit(Params->FindGUIParam(member), edit);
}

// The test is needed although TakeEdit has one too: the member is reached through Params before
// TakeEdit starts.
void TFrame_CorrectionSetup::VrNumEdit_MaxAddMassExit(TObject*) {
    if (Params)
        TakeEdit(Params->MaxAddMass, VrNumEdit_MaxAddMass);
}
void TFrame_CorrectionSetup::VrNumEdit_MaxRemMassExit(TObject*) {
    if (Params)
        TakeEdit(Params->MaxRemMass, VrNumEdit_MaxRemMass);
}
// The count goes through the same path as the measures, so its member is a double like theirs.
void TFrame_CorrectionSetup::VrNumEdit_MaxNumDrillsChange(TObject*) {
    if (Params)
        TakeEdit(Params->MaxNumDrillings, VrNumEdit_MaxNumDrills);
}
void TFrame_CorrectionSetup::VrNumEdit_MaxDrillDepthExit(TObject*) {
    if (Params)
        TakeEdit(Params->MaxDrillDepth, VrNumEdit_MaxDrillDepth);
}
void TFrame_CorrectionSetup::VrNumEdit_DrillDiaExit(TObject*) {
    if (Params)
        TakeEdit(Params->DrillDia, VrNumEdit_DrillDia);
}
void TFrame_CorrectionSetup::VrNumEdit_DrillAngleExit(TObject*) {
    if (Params)
        TakeEdit(Params->DrillAngle, VrNumEdit_DrillAngle);
}

namespace {

// The other density editor shows what this one holds, exact state included.
void CopyDensity(const VAzNumEdit* from, VAzNumEdit* to) {
    // The exact state is copied as well, otherwise the same density could appear rounded in one
    // editor and exact in the other.
    to->SetFullPrecision(from->FullPrecision());
    // The arguments run maximum, value, minimum; all are numbers, so a wrong order would still
    // compile.
    to->SetupValues(from->MaxValue(), from->Value(), from->MinValue());
}

} // namespace

// The copy does not depend on the parameter set, so the two editors agree even before a channel is
// set.
void TFrame_CorrectionSetup::VrNumEdit_DrillDensityExit(TObject*) {
    CopyDensity(VrNumEdit_DrillDensity, VrNumEdit_MillDensity);
    if (Params)
        TakeEdit(Params->Density, VrNumEdit_DrillDensity);
}
void TFrame_CorrectionSetup::VrNumEdit_MillDensityExit(TObject*) {
    // Must come first: the value is then taken from the drilling page's editor, which would
    // otherwise still hold the old density.
    CopyDensity(VrNumEdit_MillDensity, VrNumEdit_DrillDensity);
    if (Params)
        TakeEdit(Params->Density, VrNumEdit_DrillDensity);
}
void TFrame_CorrectionSetup::VrNumEdit_MaxMillDepthExit(TObject*) {
    if (Params)
        TakeEdit(Params->MaxMillDepth, VrNumEdit_MaxMillDepth);
}
void TFrame_CorrectionSetup::VrNumEdit_MillDiaExit(TObject*) {
    if (Params)
        TakeEdit(Params->MillDia, VrNumEdit_MillDia);
}
void TFrame_CorrectionSetup::VrNumEdit_ConcentricFixedMassExit(TObject*) {
    if (Params)
        TakeEdit(Params->ConcFM, VrNumEdit_ConcentricFixedMass);
}
// The centre and border pages each have their own mass and displacement members, so a value
// entered on one page does not change the other.
void TFrame_CorrectionSetup::VrNumEdit_FixedMassToCenterExit(TObject*) {
    if (Params)
        TakeEdit(Params->RadialRemFM, VrNumEdit_FixedMassToCenter);
}
void TFrame_CorrectionSetup::VrNumEdit_MaxDisplacementToCenterExit(TObject*) {
    if (Params)
        TakeEdit(Params->MaxRadRemDisp, VrNumEdit_MaxDisplacementToCenter);
}
void TFrame_CorrectionSetup::VrNumEdit_FixedMassToBorderExit(TObject*) {
    if (Params)
        TakeEdit(Params->RadialAddFM, VrNumEdit_FixedMassToBorder);
}
void TFrame_CorrectionSetup::VrNumEdit_MaxDisplacementToBorderExit(TObject*) {
    if (Params)
        TakeEdit(Params->MaxRadAddDisp, VrNumEdit_MaxDisplacementToBorder);
}
// Holds for the list as a whole; the length of a single piece is a parameter of its row.
void TFrame_CorrectionSetup::VrNumEdit_MaxMasslistLengthExit(TObject*) {
    if (Params)
        TakeEdit(Params->MaxMountLength, VrNumEdit_MaxMasslistLength);
}
// With an empty list this value alone decides whether IsSetupComplete accepts the mass list page.
void TFrame_CorrectionSetup::VrNumEdit_MountingMassExit(TObject*) {
    if (Params)
        TakeEdit(Params->MountMass, VrNumEdit_MountingMass);
}

// Reads the check box itself and ignores the sender, so the constructor can call it directly. Only
// the controls are switched: the limit's value stays in the parameter set while the box is off and
// is there again when it is ticked.
void TFrame_CorrectionSetup::CheckBox_LimitAddMassClick(TObject*) {
    SetEnabled3(Label_MaxAddMass, Label_MaxAddMassUnit, VrNumEdit_MaxAddMass,
                CheckBox_LimitAddMass->Checked());
}
void TFrame_CorrectionSetup::CheckBox_LimitRemMassClick(TObject*) {
    SetEnabled3(Label_MaxRemMass, VrNumEdit_MaxRemMass, Label_MaxRemMassUnit,
                CheckBox_LimitRemMass->Checked());
}
// Affects the displacement limit only; the fixed mass on the same page stays editable.
void TFrame_CorrectionSetup::CheckBox_LimitDisplacementToCenterClick(TObject*) {
    SetEnabled3(Label_MaxDisplacementToCenter, VrNumEdit_MaxDisplacementToCenter,
                Label_MaxDisplacementToCenterUnit, CheckBox_LimitDisplacementToCenter->Checked());
}
// Independent of the box on the centre page, so one direction can be limited without the other.
void TFrame_CorrectionSetup::CheckBox_LimitDisplacementToBorderClick(TObject*) {
    SetEnabled3(Label_MaxDisplacementToBorder, VrNumEdit_MaxDisplacementToBorder,
                Label_MaxDisplacementToBorderUnit, CheckBox_LimitDisplacementToBorder->Checked());
}
