/*
 * Builds a page with a read-only memo and, around it, groups of controls for different kinds of
 * measurement: day and level edits, limit and warning threshold, the wind-turbine pages and the
 * own axis limits. The constructor creates all of them and then hides everything but the memo, so
 * that a group appears only when it is asked for. ShowUserLimits divides the height between the
 * memo and the axis limits. SetConfiguration loads the stored values, the axis limits just for the
 * structure windows. Events of the number edits go to the owning window; enabling the axis
 * controls and drawing the page tabs are done here.
 */
#include "Frame_Config_MemoChoice.h"

#include "Frame_Config_Read.h"
#include "Frame_Config_WindEnergy.h"
#include "PellamMultiForm.h"

#include "Inihelper.h"
#include "Vr.h"

namespace {

// The limits come in rising order and are turned round for SetupValues, which wants the maximum
// first: 0, 0.8, 9 becomes SetupValues(9, 0.8, 0). The parent is an argument because these edits
// sit on the memo, on the main panel and on the axis limits panel.
VAzNumEdit* PlaceMemoNumber(TFrame_Config_MemoChoice* frame, TWinControl* parent, const char* name,
                            int left, int top, int width, int decimals, double min, double value,
                            double max) {
    auto* edit = PlaceControl<VAzNumEdit>(frame, parent, name, left, top, width, 21);
    edit->SetDecimals(decimals);
    edit->SetupValues(max, value, min);
    return edit;
}

TLabel* PlaceMemoLabel(TFrame_Config_MemoChoice* frame, TWinControl* parent, const char* name,
                       int left, int top, const char* caption) {
    return PlaceControl<TLabel>(frame, parent, name, left, top, 60, 13, caption);
}

TStaticText* PlaceMemoStatic(TFrame_Config_MemoChoice* frame, TWinControl* parent, const char* name,
                             int left, int top, int width, const char* caption) {
    return PlaceControl<TStaticText>(frame, parent, name, left, top, width, 17, caption);
}

// The component pictures of the plant page, hidden and centred until the
// wind-turbine window shows the one of the chosen place.
constexpr const char* kChoicePictureNames[23] = {
    "Image_Choice_MainBearing1",
    "Image_Choice_MainBearing2",
    "Image_Choice_Base_Back1",
    "Image_Choice_Base_Back2",
    "Image_Choice_Tower",
    "Image_Choice_2P_RotorBearing_Front",
    "Image_Choice_2P_RotorBearing_Front15",
    "Image_Choice_2P_RotorBearing_Back",
    "Image_Choice_2P_RotorBearing_Back15",
    "Image_Choice_RotorBearing1",
    "Image_Choice_RotorBearing15",
    "Image_Choice_Gearbox",
    "Image_Choice_GearboxGenerator_Front",
    "Image_Choice_GearboxGenerator_Front15",
    "Image_Choice_GearboxGenerator_Back",
    "Image_Choice_GearboxGenerator_Back15",
    "Image_Choice_Generator_Back",
    "Image_Choice_Generator_Back15",
    "Image_Choice_Generator_Front",
    "Image_Choice_Generator_Front15",
    "Image_Choice_Gearbox1",
    "Image_Choice_Gearbox2",
    "Image_Choice_Gearbox3",
};

} // namespace

TFrame_Config_MemoChoice::TFrame_Config_MemoChoice(TComponent* AOwner) : TFrame(AOwner) {
    // Null when the owner is of another class. The handlers then do nothing, and SetConfiguration
    // leaves out the axis limits.
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 265, 300);
    Panel_Config_MemoChoice =
        PlaceControl<TPanel>(this, this, "Panel_Config_MemoChoice", 0, 0, 265, 300);
    Panel_Config_MemoChoice->SetCaption("");
    Panel_Config_MemoChoice->BevelOuter = bvLowered;
    Panel_Config_MemoChoice->SetAlign(alClient);

    Memo_Choice = PlaceControl<TMemo>(this, Panel_Config_MemoChoice, "Memo_Choice", 1, 1, 263, 190);
    Memo_Choice->SetAlign(alTop);
    Memo_Choice->ReadOnly = true;
    Memo_Choice->SetColor(clBtnFace);
    Memo_Choice->Clear();

    // The day and level controls have the memo itself as parent, so they lie on top of its text
    // area, move with it and disappear with it. Their positions count from the memo's corner, and
    // the text has to leave the area from about 126 downwards free while they show.
    Label_Day_2_To_6_Value = PlaceControl<TLabel>(this, Memo_Choice, "Label_Day_2_To_6_Value", 8,
                                                  130, 140, 13, "Dauer der Baumaßnahme:");
    // Whole days from 2 to 6, starting at 2.
    VrNumEdit_Day_2_To_6_Value =
        PlaceMemoNumber(this, Memo_Choice, "VrNumEdit_Day_2_To_6_Value", 150, 126, 30, 0, 2, 2, 6);
    Label_Day_2_To_6_Unit =
        PlaceMemoLabel(this, Memo_Choice, "Label_Day_2_To_6_Unit", 186, 130, "Tage");
    Label_Level_CivilWorksDay =
        PlaceMemoLabel(this, Memo_Choice, "Label_Level_CivilWorksDay", 8, 158, "Stufe:");
    VrNumEdit_Level_CivilWorksDay = PlaceMemoNumber(
        this, Memo_Choice, "VrNumEdit_Level_CivilWorksDay", 150, 154, 30, 0, 1, 1, 3);
    for (TControl* c : {static_cast<TControl*>(Label_Day_2_To_6_Value),
                        static_cast<TControl*>(VrNumEdit_Day_2_To_6_Value),
                        static_cast<TControl*>(Label_Day_2_To_6_Unit),
                        static_cast<TControl*>(Label_Level_CivilWorksDay),
                        static_cast<TControl*>(VrNumEdit_Level_CivilWorksDay)})
        c->SetVisible(false);

    StaticText_Limit = PlaceMemoStatic(this, Panel_Config_MemoChoice, "StaticText_Limit", 8, 200,
                                       90, "Grenzwert:");
    VrNumEdit_Limit = PlaceMemoNumber(this, Panel_Config_MemoChoice, "VrNumEdit_Limit", 110, 198,
                                      60, 3, 0, 0.8, 9);
    StaticText_Warning = PlaceMemoStatic(this, Panel_Config_MemoChoice, "StaticText_Warning", 8,
                                         228, 90, "Warnschwelle:");
    // A percentage of the limit, not a value in the limit's unit. With the start values, 50 % of
    // 0.8 puts the warning threshold at 0.4.
    VrNumEdit_Warning = PlaceMemoNumber(this, Panel_Config_MemoChoice, "VrNumEdit_Warning", 110,
                                        226, 60, 1, 0, 50, 100);
    StaticText_WarningUnit = PlaceMemoStatic(
        this, Panel_Config_MemoChoice, "StaticText_WarningUnit", 174, 228, 88, "% vom Grenzwert");
    // The list is created without items, and nothing in this class adds them. An index can be
    // selected only after the list has been filled.
    ComboBox_Place =
        PlaceControl<TComboBox>(this, Panel_Config_MemoChoice, "ComboBox_Place", 8, 44, 249, 21);
    ComboBox_Place->SetStyle(csDropDownList);

    // Both calls must come before the loops below. Those copy the edit pointers, and
    // VrNumEdit_LimitX, VrNumEdit_LimitY and VrNumEdit_LimitZ are still null until
    // CreateUserLimitGroup has run.
    CreateWindPlantPages();
    CreateUserLimitGroup();

    for (VAzNumEdit* edit :
         {VrNumEdit_Day_2_To_6_Value, VrNumEdit_Level_CivilWorksDay, VrNumEdit_Limit,
          VrNumEdit_Warning, VrNumEdit_LimitX, VrNumEdit_LimitY, VrNumEdit_LimitZ}) {
        edit->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
        edit->OnExit = [this](TObject* s) { VrNumEdit_Exit(s); };
    }
    // Just the day and level edits report key releases as well; the limits are passed on when
    // entered and left.
    for (VAzNumEdit* edit : {VrNumEdit_Day_2_To_6_Value, VrNumEdit_Level_CivilWorksDay})
        edit->OnKeyUp = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
            VrNumEdit_KeyUp(s, k, sh);
        };
    CheckBox_UserLimitValues->OnClick = [this](TObject* s) { CheckBox_UserLimitValuesClick(s); };

    // As created: the memo alone, every group hidden, own limits off.
    Panel_LimitValues->SetVisible(false);
    Panel_LimitValues->BevelOuter = bvNone;
    // The memo was aligned to the top with a height of 190. With the groups hidden it takes the
    // whole panel, which is also the state ShowUserLimits(false) returns to.
    Memo_Choice->SetAlign(alClient);
    for (TControl* c :
         {static_cast<TControl*>(StaticText_Limit), static_cast<TControl*>(StaticText_Warning),
          static_cast<TControl*>(VrNumEdit_Limit), static_cast<TControl*>(VrNumEdit_Warning),
          static_cast<TControl*>(StaticText_WarningUnit), static_cast<TControl*>(ComboBox_Place),
          static_cast<TControl*>(PageControl_WindEnergiePlant)})
        c->SetVisible(false);
    // The handler is called directly, so the axis controls start disabled whether or not setting
    // the box raises a click. A second run would do no harm, as it just sets the same state again.
    CheckBox_UserLimitValues->SetChecked(false);
    CheckBox_UserLimitValuesClick(CheckBox_UserLimitValues);
}

void TFrame_Config_MemoChoice::CreateWindPlantPages() {
    PageControl_WindEnergiePlant = PlaceControl<TPageControl>(
        this, Panel_Config_MemoChoice, "PageControl_WindEnergiePlant", 1, 70, 263, 228);
    // A column of small tabs on the left leaves the plant frames their height.
    PageControl_WindEnergiePlant->TabPosition = tpLeft;
    PageControl_WindEnergiePlant->TabHeight = 25;
    PageControl_WindEnergiePlant->TabWidth = 30;
    // The tabs are drawn by the handler below, which writes the captions level although the tabs
    // stand at the side.
    PageControl_WindEnergiePlant->OwnerDraw = true;
    PageControl_WindEnergiePlant->OnDrawTab = [this](TPageControl* c, int tab, const TRect& r,
                                                     bool active) {
        PageControl_WindEnergiePlantDrawTab(c, tab, r, active);
    };

    // Holds the addresses of the member pointers rather than their values, so that one loop can
    // create the objects and store them in the members. The members are still null when the table
    // is built.
    struct PlantPage {
        TTabSheet** page;
        const char* name;
        const char* caption;
        TFrame_Config_WindEnergy** frame;
        const char* frameName;
    };
    const PlantPage pages[3] = {
        {&TabSheet_FirstMeasurement, "TabSheet_FirstMeasurement", "1.", &Frame_Config_WindEnergy1,
         "Frame_Config_WindEnergy1"},
        {&TabSheet_SecondMeasurement, "TabSheet_SecondMeasurement", "2.", &Frame_Config_WindEnergy2,
         "Frame_Config_WindEnergy2"},
        {&TabSheet_ThirdMeasurement, "TabSheet_ThirdMeasurement", "3.", &Frame_Config_WindEnergy3,
         "Frame_Config_WindEnergy3"},
    };
    // The pages get their order from the order in which they join the page control, so "1.", "2."
    // and "3." come first and the pictures page last.
    for (int i = 0; i < 3; ++i) {
        auto* sheet = new TTabSheet(this);
        sheet->SetName(pages[i].name);
        sheet->SetPageControl(PageControl_WindEnergiePlant);
        sheet->SetCaption(pages[i].caption);
        *pages[i].page = sheet;
        // Owned by this frame: the frame reaches the window as its owner's owner.
        auto* plant = new TFrame_Config_WindEnergy(this);
        plant->SetName(pages[i].frameName);
        plant->SetParent(sheet);
        // Numbers the plant frames from 0, so the page "1." holds the frame with Tag 0 and "3."
        // the one with Tag 2.
        plant->Tag = i;
        *pages[i].frame = plant;
    }

    TabSheet_Graphics = new TTabSheet(this);
    TabSheet_Graphics->SetName("TabSheet_Graphics");
    TabSheet_Graphics->SetPageControl(PageControl_WindEnergiePlant);
    // The empty caption is more than looks: the tab drawing handler recognises the pictures page
    // by it. With a caption, this tab would be filled and written like the other three.
    TabSheet_Graphics->SetCaption("");
    TabSheet_Graphics->ImageIndex = 24;
    Panel_Image_Choice =
        PlaceControl<TPanel>(this, TabSheet_Graphics, "Panel_Image_Choice", 0, 0, 229, 219);
    Panel_Image_Choice->SetCaption("");
    Panel_Image_Choice->SetAlign(alClient);
    // Runs parallel to kChoicePictureNames: entry i here receives the image named by entry i
    // there, for example the tower at index 4. Insert or move a picture in both lists and in
    // ChoicePictures together, and adapt the count of 23; a shift in one list would give members
    // the wrong names without any error.
    TImage** const pictures[23] = {
        &Image_Choice_MainBearing1,
        &Image_Choice_MainBearing2,
        &Image_Choice_Base_Back1,
        &Image_Choice_Base_Back2,
        &Image_Choice_Tower,
        &Image_Choice_2P_RotorBearing_Front,
        &Image_Choice_2P_RotorBearing_Front15,
        &Image_Choice_2P_RotorBearing_Back,
        &Image_Choice_2P_RotorBearing_Back15,
        &Image_Choice_RotorBearing1,
        &Image_Choice_RotorBearing15,
        &Image_Choice_Gearbox,
        &Image_Choice_GearboxGenerator_Front,
        &Image_Choice_GearboxGenerator_Front15,
        &Image_Choice_GearboxGenerator_Back,
        &Image_Choice_GearboxGenerator_Back15,
        &Image_Choice_Generator_Back,
        &Image_Choice_Generator_Back15,
        &Image_Choice_Generator_Front,
        &Image_Choice_Generator_Front15,
        &Image_Choice_Gearbox1,
        &Image_Choice_Gearbox2,
        &Image_Choice_Gearbox3,
    };
    for (int i = 0; i < 23; ++i) {
        TImage* image =
            PlaceControl<TImage>(this, Panel_Image_Choice, kChoicePictureNames[i], 0, 0, 229, 219);
        // The pictures all fill the same panel and cover one another, so they start hidden, and
        // whoever shows one has to hide the one before.
        image->SetAlign(alClient);
        image->Center = true;
        image->SetVisible(false);
        *pictures[i] = image;
    }
}

// Creates the group at the bottom of the page: the switch, a heading and a row for each axis with
// box, label, edit and unit. The constructor hides the finished group again.
void TFrame_Config_MemoChoice::CreateUserLimitGroup() {
    Panel_LimitValues =
        PlaceControl<TPanel>(this, Panel_Config_MemoChoice, "Panel_LimitValues", 1, 192, 263, 107);
    Panel_LimitValues->SetCaption("");
    Panel_LimitValues->SetAlign(alBottom);
    CheckBox_UserLimitValues =
        PlaceControl<TCheckBox>(this, Panel_LimitValues, "CheckBox_UserLimitValues", 8, 4, 240, 17,
                                "Eigene Grenzwerte festlegen:");
    Label2 = PlaceControl<TLabel>(this, Panel_LimitValues, "Label2", 8, 26, 150, 13,
                                  "Achse einbeziehen:");
    // Like the table of plant pages, this keeps addresses of members, so the loop can fill four
    // controls per axis. The rows differ just in names and captions; position, range and unit are
    // common to the three.
    struct AxisRow {
        TCheckBox** box;
        const char* boxName;
        TLabel** label;
        const char* labelName;
        const char* caption;
        VAzNumEdit** edit;
        const char* editName;
        TLabel** unit;
        const char* unitName;
    };
    const AxisRow rows[3] = {
        {&CheckBox_LimitX, "CheckBox_LimitX", &Label_LimitX, "Label_LimitX",
         "X:", &VrNumEdit_LimitX, "VrNumEdit_LimitX", &Label_LimitX_Unit, "Label_LimitX_Unit"},
        {&CheckBox_LimitY, "CheckBox_LimitY", &Label_LimitY, "Label_LimitY",
         "Y:", &VrNumEdit_LimitY, "VrNumEdit_LimitY", &Label_LimitY_Unit, "Label_LimitY_Unit"},
        {&CheckBox_LimitZ, "CheckBox_LimitZ", &Label_LimitZ, "Label_LimitZ",
         "Z:", &VrNumEdit_LimitZ, "VrNumEdit_LimitZ", &Label_LimitZ_Unit, "Label_LimitZ_Unit"},
    };
    // The rows start at 44, 65 and 86. The last edit ends at 86 + 21 = 107, exactly the height of
    // the panel, so a further row or a taller edit needs a higher panel. The labels sit 2 lower
    // than the edits to line up with their text.
    for (int i = 0; i < 3; ++i) {
        // A row per edit's height, so that the edits stay apart.
        const int top = 44 + 21 * i;
        *rows[i].box =
            PlaceControl<TCheckBox>(this, Panel_LimitValues, rows[i].boxName, 16, top, 17, 17);
        (*rows[i].box)->SetCaption("");
        *rows[i].label = PlaceControl<TLabel>(this, Panel_LimitValues, rows[i].labelName, 40,
                                              top + 2, 16, 13, rows[i].caption);
        *rows[i].edit = PlaceMemoNumber(this, Panel_LimitValues, rows[i].editName, 60, top, 70, 3,
                                        0.01, 1, 100);
        *rows[i].unit = PlaceControl<TLabel>(this, Panel_LimitValues, rows[i].unitName, 136,
                                             top + 2, 30, 13, "mm/s");
    }
}

// Gives the pictures in the order of kChoicePictureNames, so an index means the same picture in
// both. The array is a copy, but its pointers are the frame's own images; callers may show or hide
// them and must not delete them.
std::array<TImage*, 23> TFrame_Config_MemoChoice::ChoicePictures() const {
    return {Image_Choice_MainBearing1,
            Image_Choice_MainBearing2,
            Image_Choice_Base_Back1,
            Image_Choice_Base_Back2,
            Image_Choice_Tower,
            Image_Choice_2P_RotorBearing_Front,
            Image_Choice_2P_RotorBearing_Front15,
            Image_Choice_2P_RotorBearing_Back,
            Image_Choice_2P_RotorBearing_Back15,
            Image_Choice_RotorBearing1,
            Image_Choice_RotorBearing15,
            Image_Choice_Gearbox,
            Image_Choice_GearboxGenerator_Front,
            Image_Choice_GearboxGenerator_Front15,
            Image_Choice_GearboxGenerator_Back,
            Image_Choice_GearboxGenerator_Back15,
            Image_Choice_Generator_Back,
            Image_Choice_Generator_Back15,
            Image_Choice_Generator_Front,
            Image_Choice_Generator_Front15,
            Image_Choice_Gearbox1,
            Image_Choice_Gearbox2,
            Image_Choice_Gearbox3};
}

// ---------------------------------------------------------------- limits

void TFrame_Config_MemoChoice::ShowUserLimits(bool show) {
    // A call for the state already shown leaves the layout untouched, so callers need not keep
    // track of it.
    if (show == Panel_LimitValues->Visible())
        return;
    if (!show) {
        // The group is hidden first, so that its strip at the bottom is free when the memo is told
        // to fill the panel.
        Panel_LimitValues->SetVisible(false);
        Memo_Choice->SetAlign(alClient);
        return;
    }
    // The memo gives the group its height and fills what is left above it.
    Memo_Choice->SetAlign(alTop);
    Panel_LimitValues->SetVisible(true);
    Memo_Choice->SetHeight(Memo_Choice->Height() - Panel_LimitValues->Height());
    Memo_Choice->SetAlign(alClient);
}

void TFrame_Config_MemoChoice::CheckBox_UserLimitValuesClick(TObject* /*Sender*/) {
    // Changes just whether the controls can be used. The ticks and numbers stay in place, so
    // switching the own limits off and on again brings back the earlier entries.
    const bool own = CheckBox_UserLimitValues->Checked();
    for (TControl* c :
         {static_cast<TControl*>(CheckBox_LimitX), static_cast<TControl*>(CheckBox_LimitY),
          static_cast<TControl*>(CheckBox_LimitZ), static_cast<TControl*>(VrNumEdit_LimitX),
          static_cast<TControl*>(VrNumEdit_LimitY), static_cast<TControl*>(VrNumEdit_LimitZ),
          static_cast<TControl*>(Label_LimitX_Unit), static_cast<TControl*>(Label_LimitY_Unit),
          static_cast<TControl*>(Label_LimitZ_Unit), static_cast<TControl*>(Label2)})
        c->SetEnabled(own);
}

// ---------------------------------------------------------------- settings

void TFrame_Config_MemoChoice::SetConfiguration(ConfigIOT& config) {
    // This key and the next two are read for any window, even where the controls are hidden, so a
    // hidden control can still hold a stored value.
    multi_frames::ReadNumberEdit(config, "LimitValue", VrNumEdit_Limit);
    multi_frames::ReadNumberEdit(config, "WarningValue", VrNumEdit_Warning);
    // Needs the filled list: an index read while it is empty has no item to select.
    multi_frames::ReadItemIndex(config, "Measurement_Place", ComboBox_Place);
    // The own axis limits belong to the structure windows only.
    if (window == nullptr || !window->IsDin4150Part3())
        return;
    multi_frames::ReadCheckBox(config, "UseUserLimits", CheckBox_UserLimitValues);
    // The axis settings are read whatever "UseUserLimits" says, so the entries of a group that is
    // switched off are kept as well.
    multi_frames::ReadCheckBox(config, "UserLimitIncludeX", CheckBox_LimitX);
    multi_frames::ReadCheckBox(config, "UserLimitIncludeY", CheckBox_LimitY);
    multi_frames::ReadCheckBox(config, "UserLimitIncludeZ", CheckBox_LimitZ);
    multi_frames::ReadNumberEdit(config, "UserLimitX", VrNumEdit_LimitX);
    multi_frames::ReadNumberEdit(config, "UserLimitY", VrNumEdit_LimitY);
    multi_frames::ReadNumberEdit(config, "UserLimitZ", VrNumEdit_LimitZ);
}

// ---------------------------------------------------------------- handlers

void TFrame_Config_MemoChoice::VrNumEdit_Enter(TObject* Sender) {
    if (window != nullptr)
        window->VrNumEdit_Enter(Sender);
}

void TFrame_Config_MemoChoice::VrNumEdit_Exit(TObject* Sender) {
    // Leaving one of the seven edits is handled by the window's VrNumEdit_kManualExit, the same
    // method the storage page uses.
    if (window != nullptr)
        window->VrNumEdit_kManualExit(Sender);
}

void TFrame_Config_MemoChoice::VrNumEdit_KeyUp(TObject* Sender, std::uint16_t& Key,
                                               TShiftState Shift) {
    // Reached from the day and level edits alone. Key goes on as the reference received here, not
    // as a copy made in between.
    if (window != nullptr)
        window->VrNumEdit_KeyUp_with_Delete(Sender, Key, Shift);
}

void TFrame_Config_MemoChoice::PageControl_WindEnergiePlantDrawTab(TPageControl* Control,
                                                                   int TabIndex, const TRect& Rect,
                                                                   bool /*Active*/) {
    if (Control == nullptr || TabIndex < 0)
        return;
    TTabSheet* page = nullptr;
    // Tab and page numbers differ once a page's tab is hidden, so the page is looked up by its tab
    // index. If the page "2." is hidden, tab 1 belongs to "3.", which is page 2. The search can
    // start at TabIndex because hidden tabs only push a page's number above its tab number, never
    // below.
    for (int i = TabIndex; i < Control->PageCount() && page == nullptr; ++i)
        if (Control->Pages(i)->TabIndex() == TabIndex)
            page = Control->Pages(i);
    // No page answers to this tab, so nothing is drawn.
    if (page == nullptr)
        return;
    // The pictures page shows the tree's picture icon, which the image
    // list here does not keep: its tab stays as the control draws it.
    if (page->Caption().IsEmpty())
        return;
    TCanvas& canvas = Control->Canvas();
    // The brush must be solid for filling, which wipes the old caption, and clear for writing, so
    // that the text gets no box of its own behind it.
    canvas.Brush.Style = bsSolid;
    canvas.FillRect(Rect);
    canvas.Font.Color = clMenuText;
    canvas.Brush.Style = bsClear;
    const UnicodeString text = page->Caption();
    // Centres the caption across the tab: in a tab from 0 to 30, a text 10 wide starts at 0 + (30
    // - 10) / 2 = 10. Nothing clips or shortens the text here, so a caption wider than the tab
    // would start left of it; the short "1." to "3." fit.
    const int x = Rect.Left + (Rect.Right - Rect.Left - canvas.TextWidth(text)) / 2;
    canvas.TextOut(x, Rect.Top + 10, text);
    // The next tab is filled with the brush again.
    canvas.Brush.Style = bsSolid;
}
