/*
 * Builds and runs the two property dialogs of the sensor manager, one for a sensor and one for a
 * sensor group, together with the calibration date arithmetic they show. A dialog disables its
 * owner while it is open, and closing it enables the owner, clears the manager's OpenDialog and
 * frees the form. The Show... methods copy the object into the controls; edits stay there until
 * the OK handler has checked them, and only then go into the object, the tree and the database
 * file. The dialogs borrow their sensor or group by plain pointer, so they must be closed before
 * that object is deleted.
 */
#include "sensordialogs.h"
#include "MasterText.h"
#include "dialogbuild.h"

#include "DateUtils.h"
#include "Dialogs.h"
#include "Formhelper.h"
#include "Gettext.h"
#include "OutStreamer.h"
#include "Quantity.h"
#include "Sensor.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZInput.h"
#include "daqmanager.h"
#include "sensormanager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Both limits are themselves accepted. The lower one is the smallest step the field can show with
// its six decimals, so a sensitivity of 0 is refused.
constexpr double SensitivityMin = 0.000001;
constexpr double SensitivityMax = 10000.0;
// In months, both ends accepted: one month to eight years.
constexpr double IntervalMin = 1.0;
constexpr double IntervalMax = 96.0;
// The number fields check their ranges themselves (a value out of range
// goes back to the one on entry), so their own clamping must not act first.
constexpr double NoLimit = 1e300;
// The ID of a quantity the user describes on the "Eigene Messgröße" page, as opposed to one taken
// from the catalogue.
constexpr int OwnQuantityID = 255;
// Catalogue IDs run from 1 to this number and sit at positions 0 to 7 of the combo box; position 8
// is the own quantity. The list filling and both conversions between ID and position depend on it.
constexpr int CatalogueQuantities = 8;

using master::Tr;

using dialogbuild::AddControl;
using dialogbuild::AddLabel;

// Null when the owner is missing or is no sensor manager. Callers check for that and then do
// without name checks, saving and tree updates.
TForm_SManager* ManagerOf(TComponent* owner) {
    return dynamic_cast<TForm_SManager*>(owner);
}

} // namespace

// Moves a date by whole calendar months and keeps the time of day. The day is limited to the
// length of the target month: 31 January 2023 plus 1 month gives 28 February 2023, where
// EncodeDate would refuse the 31st.
double AddMonths(double d, int months) {
    const double day = std::floor(d);
    const double time = d - day;
    unsigned short y = 0, m = 0, dd = 0;
    DecodeDate(TDateTime(day), y, m, dd);
    // Months are counted from zero so that division and remainder carry over the year: January
    // 2023 plus 1 is 2023 * 12 + 0 + 1 = 24277, which splits into year 2023 and remainder 1,
    // February.
    int total = static_cast<int>(y) * 12 + (m - 1) + months;
    const auto ny = static_cast<unsigned short>(total / 12);
    const auto nm = static_cast<unsigned short>(total % 12 + 1);
    const unsigned short nd = std::min(dd, DaysInAMonth(ny, nm));
    return static_cast<double>(EncodeDate(ny, nm, nd)) + time;
}

// Sorts a calibration date into OK, due soon or due. A date exactly at its due moment is not yet
// Due, since the comparison is strict.
CalStateT CalibrationState(double lastCal, int intervalMonths, double now) {
    // Written as a negation so that NaN counts as never calibrated too, like 0 and negative dates.
    if (!(lastCal > 0))
        return CalStateT::Due;
    const double due = AddMonths(lastCal, intervalMonths);
    if (due < now)
        return CalStateT::Due;
    // The warning period is three days per month of interval, about a tenth of it. With 12 months
    // it is 36 days: a calibration of 1 January 2024 is due on 1 January 2025 and turns to Soon
    // after 26 November 2024, 0:00.
    return due - now < 3.0 * intervalMonths ? CalStateT::Soon : CalStateT::OK;
}

// Each case sets caption, font colour and background together, because the label is reused and
// would otherwise keep parts of the state shown before.
void ShowCalibrationStateLabel(TLabel* label, CalStateT state) {
    switch (state) {
    case CalStateT::OK:
        label->SetCaption("OK");
        label->Font().Color = clWhite;
        label->SetColor(clGreen);
        break;
    case CalStateT::Soon:
        label->SetCaption(Tr("Bald kalibrieren."));
        label->Font().Color = clBlack;
        label->SetColor(clYellow);
        break;
    case CalStateT::Due:
        label->SetCaption(Tr("Kalibrieren !!!"));
        label->Font().Color = clWhite;
        label->SetColor(clRed);
        break;
    }
}

// ---------------------------------------------------------- both dialogs

TSManagerDialog::TSManagerDialog(TComponent* AOwner) : TForm(AOwner) {
    // Both dialogs get their disabling and freeing through these two handlers. A derived dialog
    // that assigns its own OnShow or OnClose replaces them and has to do that work itself.
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

// Covers a dialog that is deleted without having been closed; after FormClose the second call
// finds nothing left to clear.
TSManagerDialog::~TSManagerDialog() {
    ForgetMe();
}

// Clears the manager's pointer only if it still names this dialog, so a late destructor cannot
// wipe out the entry of a dialog opened since.
void TSManagerDialog::ForgetMe() {
    if (TForm_SManager* manager = ManagerOf(Owner()); manager && manager->OpenDialog == this)
        manager->OpenDialog = nullptr;
}

// Makes the dialog act modally towards its owner although it is opened with Show, which returns at
// once.
void TSManagerDialog::FormShow(TObject*) {
    if (auto* owner = dynamic_cast<TControl*>(Owner()))
        owner->SetEnabled(false);
}

// The owner is enabled while the dialog still exists: Windows activates some other window if the
// owner is still disabled when the dialog disappears.
void TSManagerDialog::FormClose(TObject*, TCloseAction& Action) {
    if (auto* owner = dynamic_cast<TControl*>(Owner()))
        owner->SetEnabled(true);
    // Done here and not left to the destructor, so the manager no longer finds a dialog that is
    // already closing.
    ForgetMe();
    Action = caFree;
}

// ------------------------------------------------------------ sensor dialog

TForm_SensorProps::TForm_SensorProps(TComponent* AOwner) : TSManagerDialog(AOwner) {
    SetName("Form_SensorProps");
    SetCaption("Eigenschaften Sensor");
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    SetClientWidth(292);
    SetClientHeight(200);

    PageControl_Sensor = AddControl<TPageControl>(this, this, "PageControl_Sensor", 4, 4, 284, 160);
    // The order of the calls below is the order of the tabs.
    auto addPage = [this](const char* name, const char* caption) {
        auto* page = new TTabSheet(this);
        page->SetName(name);
        page->SetCaption(caption);
        page->SetPageControl(PageControl_Sensor);
        return page;
    };
    TabSheet_Acc = addPage("TabSheet_Acc", "Basisdaten");
    TabSheet_Other = addPage("TabSheet_Other", "Eigene Messgröße");
    TabSheet_Cal = addPage("TabSheet_Cal", "Kalibrierstatus");

    AddLabel(this, TabSheet_Acc, "Messgröße", 8, 10);
    ComboBox_Quantities =
        AddControl<TComboBox>(this, TabSheet_Acc, "ComboBox_Quantities", 100, 6, 170, 21);
    ComboBox_Quantities->SetStyle(csDropDownList);
    ComboBox_Quantities->OnChange = [this](TObject* s) { ComboBox_QuantitiesChange(s); };
    AddLabel(this, TabSheet_Acc, "Typ", 8, 36);
    Edit_Type = AddControl<TEdit>(this, TabSheet_Acc, "Edit_Type", 100, 32, 170, 21);
    Edit_Type->MaxLength = 20;
    AddLabel(this, TabSheet_Acc, "Seriennummer", 8, 62);
    Edit_Serial = AddControl<TEdit>(this, TabSheet_Acc, "Edit_Serial", 100, 58, 170, 21);
    Edit_Serial->MaxLength = 20;
    AddLabel(this, TabSheet_Acc, "Empfindlichkeit", 8, 88);
    VrNumEdit_Sensitivity =
        AddControl<VrNumEdit>(this, TabSheet_Acc, "VrNumEdit_Sensitivity", 100, 84, 100, 21);
    VrNumEdit_Sensitivity->SetupValues(NoLimit, 1.0, -NoLimit);
    VrNumEdit_Sensitivity->SetDecimals(6);
    VrNumEdit_Sensitivity->Alignment = taRightJustify;
    VrNumEdit_Sensitivity->OnEnter = [this](TObject* s) { VrNumEdit_SensitivityEnter(s); };
    VrNumEdit_Sensitivity->OnExit = [this](TObject* s) { VrNumEdit_SensitivityExit(s); };
    // Any key typed into the field counts as an edit, even one that leaves
    // the value as it was (a confirming recalibration); Escape takes it back.
    VrNumEdit_Sensitivity->OnKeyPress = [this](TObject*, char16_t& key) {
        if (key != 0)
            sensitivityEdited_ = true;
    };
    VrNumEdit_Sensitivity->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) {
        if (key == VK_ESCAPE)
            sensitivityEdited_ = false;
    };
    // Three labels stacked as a fraction: "mV" above a line of underscores above the unit. The
    // unit label's text is only a start value; ComboBox_QuantitiesChange and Edit_QuantityUnitExit
    // replace it.
    auto* mv = AddLabel(this, TabSheet_Acc, "mV", 214, 72);
    mv->SetName("Label_mV");
    auto* line = AddLabel(this, TabSheet_Acc, "____", 206, 76);
    line->SetName("Label_Line");
    Label_CalUnit = AddLabel(this, TabSheet_Acc, "m/s²", 206, 94);
    Label_CalUnit->SetName("Label_CalUnit");
    Label_CalUnit->Alignment = taCenter;

    AddLabel(this, TabSheet_Other, "Name lang", 8, 10);
    Edit_QuantityFullName =
        AddControl<TEdit>(this, TabSheet_Other, "Edit_QuantityFullName", 100, 6, 170, 21);
    Edit_QuantityFullName->MaxLength = 20;
    AddLabel(this, TabSheet_Other, "Name kurz", 8, 36);
    Edit_QuantityShortName =
        AddControl<TEdit>(this, TabSheet_Other, "Edit_QuantityShortName", 100, 32, 100, 21);
    Edit_QuantityShortName->MaxLength = 10;
    AddLabel(this, TabSheet_Other, "Zeichen", 8, 62);
    Edit_QuantitySign =
        AddControl<TEdit>(this, TabSheet_Other, "Edit_QuantitySign", 100, 58, 60, 21);
    Edit_QuantitySign->MaxLength = 4;
    AddLabel(this, TabSheet_Other, "Einheit", 8, 88);
    Edit_QuantityUnit =
        AddControl<TEdit>(this, TabSheet_Other, "Edit_QuantityUnit", 100, 84, 60, 21);
    Edit_QuantityUnit->MaxLength = 5;
    Edit_QuantityUnit->OnExit = [this](TObject* s) { Edit_QuantityUnitExit(s); };

    AddLabel(this, TabSheet_Cal, "Kalibrierintervall", 8, 10);
    VrNumEdit_CalInterval =
        AddControl<VrNumEdit>(this, TabSheet_Cal, "VrNumEdit_CalInterval", 130, 6, 50, 21);
    VrNumEdit_CalInterval->SetupValues(NoLimit, 12.0, -NoLimit);
    VrNumEdit_CalInterval->SetDecimals(0);
    VrNumEdit_CalInterval->OnEnter = [this](TObject* s) { VrNumEdit_CalIntervalEnter(s); };
    VrNumEdit_CalInterval->OnExit = [this](TObject* s) { VrNumEdit_CalIntervalExit(s); };
    AddLabel(this, TabSheet_Cal, "Monate", 186, 10);
    AddLabel(this, TabSheet_Cal, "Letzte Kalibrierung:", 8, 40);
    Label_LastCalTime = AddLabel(this, TabSheet_Cal, "<unbekannt>", 130, 40);
    Label_LastCalTime->SetName("Label_LastCalTime");
    AddLabel(this, TabSheet_Cal, "Kalibrierstatus:", 8, 66);
    Label_CalState = AddLabel(this, TabSheet_Cal, "OK", 130, 64);
    Label_CalState->SetName("Label_CalState");
    // A fixed size keeps the coloured field equally wide for all three state texts.
    Label_CalState->SetAutoSize(false);
    Label_CalState->SetBounds(130, 64, 130, 17);
    Label_CalState->Alignment = taCenter;
    Label_CalState->Font().Color = clWhite;
    Label_CalState->SetColor(clGreen);

    Button_OK = AddControl<TButton>(this, this, "Button_OK", 128, 170, 75, 25);
    Button_OK->SetCaption("OK");
    Button_OK->Default = true;
    Button_OK->OnClick = [this](TObject* s) { Button_OKClick(s); };
    Button_Esc = AddControl<TButton>(this, this, "Button_Esc", 210, 170, 75, 25);
    Button_Esc->SetCaption("Abbrechen");
    Button_Esc->OnClick = [this](TObject* s) { Button_EscClick(s); };

    // Has to follow the creation of the controls, since it translates the German texts they hold
    // at this moment. Texts set later go through Tr one by one.
    TranslateComponent(this, "Master");
    PageControl_Sensor->SetActivePage(TabSheet_Acc);
    if (IsReplayEdition())
        SetUpForReplay();
}

// Answers WM_USER+1 itself: code 0 reloads sensitivity and calibration date from the sensor,
// another code returns -107. Other messages go on to the form.
void TForm_SensorProps::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_USER + 1) {
        result = wParam == 0 ? ShowSensitivity() : -107;
        return;
    }
    TForm::Dispatch(msg, wParam, lParam, result);
}

void TForm_SensorProps::SetReadOnly(bool readOnly) {
    // Read-only edits stay enabled, so their text can still be selected and copied.
    for (TEdit* e : {Edit_Type, Edit_Serial, Edit_QuantityFullName, Edit_QuantityShortName,
                     Edit_QuantitySign, Edit_QuantityUnit})
        e->ReadOnly = readOnly;
    // The number fields have no read-only state of their own: they are shut.
    VrNumEdit_Sensitivity->SetEnabled(!readOnly);
    VrNumEdit_CalInterval->SetEnabled(!readOnly);
    ComboBox_Quantities->SetEnabled(!readOnly);
}

// Turns the list position into a quantity ID: 0 to 7 become 1 to 8, 8 becomes 255, and no
// selection gives 0. ShowForSensor does the reverse.
int TForm_SensorProps::SelectedQuantityID() const {
    const int position = ComboBox_Quantities->ItemIndex();
    if (position < 0)
        return 0;
    return position >= CatalogueQuantities ? OwnQuantityID : position + 1;
}

// Loads the controls from the sensor and opens the window. Without a sensor it returns 0 and shows
// nothing.
int TForm_SensorProps::ShowForSensor(Sensor* sensor, QuantityDBT* quantities) {
    // Not owned. LoadSensorDatabase calls CloseDialogWhenDisabled before it deletes the sensors,
    // which keeps this pointer from being used afterwards.
    sensor_ = sensor;
    quantities_ = quantities;
    sensitivityEdited_ = false;
    if (!sensor_)
        return 0;
    // A TEDS sensor can only be looked at here; Button_OKClick likewise closes without storing
    // anything for it.
    if (sensor_->IsTEDS())
        SetReadOnly(true);
    Edit_Type->SetText(sensor_->GetType());
    Edit_Serial->SetText(sensor_->GetSerial());
    VrNumEdit_Sensitivity->SetValue(sensor_->GetSensitivity());

    ComboBox_Quantities->Clear();
    for (int id = 1; id <= CatalogueQuantities; ++id) {
        std::vector<QuantityT> variants;
        UnicodeString name;
        if (quantities_ && quantities_->LoadQuantities(id, variants) == 0 && variants.size() > 2)
            name = variants[2].FullName;
        // Added even when the catalogue gives no name. Leaving out an entry would shift the ones
        // after it, and positions would no longer match IDs.
        ComboBox_Quantities->Items()->Add(name);
    }
    ComboBox_Quantities->Items()->Add(Tr("Eigene Messgröße"));
    const int id = sensor_->GetQuantityID();
    // ID 3 selects position 2. An ID outside the catalogue range, 0 included, selects the own
    // quantity, which OK then stores as 255.
    ComboBox_Quantities->SetItemIndex(id >= 1 && id <= CatalogueQuantities ? id - 1
                                                                           : CatalogueQuantities);
    // Called directly so that the page of the own quantity and the unit label fit the entry just
    // selected.
    ComboBox_QuantitiesChange(ComboBox_Quantities);

    // Set before the date is shown, because ShowCalibrationDate reads the interval from this
    // field.
    VrNumEdit_CalInterval->SetValue(sensor_->GetCalInterval());
    ShowCalibrationDate(sensor_->GetLastCalTime());
    Show();
    return 0;
}

// Brings in a sensitivity changed outside the dialog while it is open. Type, serial number,
// quantity and interval keep what the user has entered.
int TForm_SensorProps::ShowSensitivity() {
    if (!sensor_)
        return 0;
    VrNumEdit_Sensitivity->SetValue(sensor_->GetSensitivity());
    ShowCalibrationDate(sensor_->GetLastCalTime());
    return 0;
}

// Only displays the date and the state that follows from it; the sensor is not changed. Dates that
// are not above 0 appear as unknown, and CalibrationState reports them as due.
void TForm_SensorProps::ShowCalibrationDate(double d) {
    if (IsReplayEdition()) {
        ShowReplayCalibrationDate(d);
        return;
    }
    if (!(d > 0))
        Label_LastCalTime->SetCaption("<" + Tr("unbekannt") + ">");
    else
        Label_LastCalTime->SetCaption(DateToStr(TDateTime(d)));
    // Taken from the field and not from the sensor, so the state already reflects an interval that
    // has not been confirmed with OK.
    const int interval = static_cast<int>(VrNumEdit_CalInterval->Value());
    ShowCalibrationStateLabel(Label_CalState,
                              CalibrationState(d, interval, static_cast<double>(Now())));
}

// Shows the own-quantity page only for ID 255 and sets the unit below "mV". Choosing the own
// quantity refills its fields from the sensor, which replaces text typed there before.
void TForm_SensorProps::ComboBox_QuantitiesChange(TObject*) {
    const int id = SelectedQuantityID();
    TabSheet_Other->SetTabVisible(id == OwnQuantityID);
    if (id == OwnQuantityID) {
        if (sensor_) {
            Edit_QuantityFullName->SetText(sensor_->GetQuantityFullName(0));
            Edit_QuantityShortName->SetText(sensor_->GetQuantityShortName(0));
            Edit_QuantitySign->SetText(sensor_->GetQuantitySign(0));
            // A negative index means there is no calibration unit; the field is then left empty
            // instead of asking for a unit with that index.
            const int cal = sensor_->GetCalUnitIndex(0);
            Edit_QuantityUnit->SetText(cal >= 0 ? sensor_->GetQuantityUnit(0, cal)
                                                : UnicodeString());
        }
        // Reads the edit that was filled just above, so it must come after it.
        Label_CalUnit->SetCaption(Edit_QuantityUnit->Text());
        return;
    }
    QuantityT quantity;
    UnicodeString unit;
    // The unit stays empty when the catalogue is missing, the lookup fails or CalIndex lies
    // outside the list of units.
    if (quantities_ && quantities_->LoadQuantity(id, 0, quantity) == 0 && quantity.CalIndex >= 0 &&
        quantity.CalIndex < static_cast<int>(quantity.Units.size()))
        unit = quantity.Units[quantity.CalIndex];
    Label_CalUnit->SetCaption(unit);
}

void TForm_SensorProps::Edit_QuantityUnitExit(TObject*) {
    Label_CalUnit->SetCaption(Edit_QuantityUnit->Text());
}

// Remembers the value to return to: entered at 10.2 and changed to 20000, the field goes back to
// 10.2 on exit.
void TForm_SensorProps::VrNumEdit_SensitivityEnter(TObject*) {
    sensitivityOnEnter_ = VrNumEdit_Sensitivity->Value();
}

void TForm_SensorProps::VrNumEdit_SensitivityExit(TObject*) {
    const double v = VrNumEdit_Sensitivity->Value();
    if (v < SensitivityMin || v > SensitivityMax) {
        VrNumEdit_Sensitivity->SetValue(sensitivityOnEnter_);
        // A refused value is no recalibration.
        sensitivityEdited_ = false;
        return;
    }
    // The sensor takes the date only with "OK"; the dialog shows what it
    // will be.
    if (sensitivityEdited_)
        ShowCalibrationDate(static_cast<double>(Now()));
}

void TForm_SensorProps::VrNumEdit_CalIntervalEnter(TObject*) {
    intervalOnEnter_ = VrNumEdit_CalInterval->Value();
}

// An interval outside 1 to 96 gives way to the one on entry, and the calibration state is then
// worked out anew.
void TForm_SensorProps::VrNumEdit_CalIntervalExit(TObject*) {
    const double v = VrNumEdit_CalInterval->Value();
    if (v < IntervalMin || v > IntervalMax)
        VrNumEdit_CalInterval->SetValue(intervalOnEnter_);
    // Follows the range check, so the state is computed from an accepted interval. While a new
    // sensitivity awaits OK, the date shown is today's, not the sensor's.
    if (sensor_)
        ShowCalibrationDate(sensitivityEdited_ ? static_cast<double>(Now())
                                               : sensor_->GetLastCalTime());
}

// Checks first, then stores. A missing type or a name already taken returns with the dialog open
// and the sensor untouched.
void TForm_SensorProps::Button_OKClick(TObject*) {
    if (!sensor_ || sensor_->IsTEDS()) {
        Close();
        return;
    }
    const UnicodeString type = Edit_Type->Text().Trim();
    Edit_Type->SetText(type);
    if (type.IsEmpty()) {
        MessageBox(Handle(), Tr("Bitte tragen Sie einen Typ für den Sensor ein."), "Info", MB_OK);
        return;
    }
    const UnicodeString serial = Edit_Serial->Text().Trim();
    Edit_Serial->SetText(serial);
    // The second Trim removes the blank that is left when there is no serial number: type "A1"
    // alone gives "A1", not "A1 ".
    const UnicodeString name = (type + " " + serial).Trim();
    TForm_SManager* manager = ManagerOf(Owner());
    // An unchanged name skips the search, which would otherwise find this very sensor and report
    // its own name as taken.
    if (name != sensor_->GetDescription() && manager && !manager->IsNameFree(name)) {
        MessageBox(Handle(),
                   Tr("Es ist bereits ein Sensor mit der Bezeichnung >>") + name +
                       Tr("<< vorhanden. Ändern Sie bitte den Typ oder die Seriennummer."),
                   "Info", MB_OK);
        return;
    }

    const int id = SelectedQuantityID();
    sensor_->SetQuantityID(id, false);
    sensor_->SetType(type);
    sensor_->SetSerial(serial);
    if (id == OwnQuantityID) {
        const UnicodeString f = Edit_QuantityFullName->Text();
        const UnicodeString s = Edit_QuantityShortName->Text();
        const UnicodeString z = Edit_QuantitySign->Text();
        const UnicodeString u = Edit_QuantityUnit->Text();
        const UnicodeString time = Tr("Zeit");
        // One row per slot: the quantity itself, multiplied by time, and multiplied by time
        // squared. Sign "F" and unit "N" give "F" in "N", "Ft" in "Ns" and "Ft²" in "Ns²". The
        // columns must keep the order in which the loop reads them.
        const UnicodeString texts[3][4] = {
            {f, s, z, u},
            {f + " * " + time, s + time, z + "t", u + "s"},
            {f + " * " + time + "²", s + time + "s²", z + "t²", u + "s²"},
        };
        for (int slot = 0; slot < 3; ++slot) {
            QuantityT q;
            q.ID = OwnQuantityID;
            q.FullName = texts[slot][0];
            q.ShortName = texts[slot][1];
            q.Sign = texts[slot][2];
            // Exactly one unit, so CalIndex 0 is its only valid index and there is a single
            // multiplier to go with it.
            q.Units = {texts[slot][3]};
            q.Multipliers = {1.0};
            q.CalIndex = 0;
            sensor_->SetQuantity(slot, q);
        }
    }
    // After the own quantity, so that the value is taken in the unit shown.
    sensor_->SetSensitivity(VrNumEdit_Sensitivity->Value(), false);
    // Only an edited sensitivity counts as a calibration; changing the type, quantity or interval
    // leaves the date alone.
    if (sensitivityEdited_)
        sensor_->SetLastCalTime(static_cast<double>(Now()));
    sensor_->SetCalInterval(VrNumEdit_CalInterval->Value());

    // The save writes what the sensor objects hold, so it has to follow all the setters. Its
    // result is not used: the sensor keeps the new values in memory even if the file was not
    // written.
    if (manager) {
        manager->SaveSensorDatabase();
        manager->UpdateSensorNode(sensor_);
    }
    // Null for a sensor that is not connected to a channel; then there is nobody further to tell.
    if (VAZInput* input = sensor_->GetInput()) {
        if (Form_DAQManager)
            Form_DAQManager->UpdateInputNodes(input);
        // Connected anew before the instruments and the output stream are notified, so they meet
        // the input with the changed sensor already in place.
        input->ConnectSensor(sensor_);
        if (SManagerHost.SendToInstrumentsOfInput)
            SManagerHost.SendToInstrumentsOfInput(304, input, input);
        // The training and replay editions record no raw data.
        if (!IsTrainingEdition() && !IsReplayEdition())
            GetOutStreamer()->ChannelEvent(input, OutStreamEvent::SensorChanged);
    }
    // Leads to FormClose and frees the form, so it stays the last step.
    Close();
}

void TForm_SensorProps::Button_EscClick(TObject*) {
    Close();
}

// ------------------------------------------------------------- group dialog

TForm_SensorGroupProps::TForm_SensorGroupProps(TComponent* AOwner) : TSManagerDialog(AOwner) {
    SetName("Form_SensorGroupProps");
    SetCaption("Eigenschaften Sensorgruppe");
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    SetClientWidth(425);
    SetClientHeight(198);

    AddLabel(this, this, "Bezeichnung", 8, 12);
    Edit_Name = AddControl<TEdit>(this, this, "Edit_Name", 100, 8, 317, 21);
    Edit_Name->MaxLength = 50;
    AddLabel(this, this, "Beschreibung", 8, 40);
    Edit_Note = AddControl<TEdit>(this, this, "Edit_Note", 100, 36, 317, 21);
    Edit_Note->MaxLength = 100;
    AddLabel(this, this, "Statistik", 8, 68);
    StringGrid_Statistics =
        AddControl<TStringGrid>(this, this, "StringGrid_Statistics", 100, 66, 300, 56);
    StringGrid_Statistics->SetColCount(2);
    StringGrid_Statistics->SetRowCount(3);
    StringGrid_Statistics->SetFixedCols(0);
    StringGrid_Statistics->SetFixedRows(0);
    StringGrid_Statistics->ColWidths[0] = 179;
    StringGrid_Statistics->ColWidths[1] = 100;
    for (int r = 0; r < 3; ++r)
        StringGrid_Statistics->RowHeights[r] = 16;
    StringGrid_Statistics->SetColor(clBtnFace);
    // Removes editing from the option set; the statistics are for display only.
    StringGrid_Statistics->Options >> goEditing;
    // The grid paints no cells itself; StringGrid_PropsDrawCell, called from OnDrawCell below,
    // does it.
    StringGrid_Statistics->DefaultDrawing = false;
    StringGrid_Statistics->ScrollBars = ssVertical;
    StringGrid_Statistics->OnDrawCell = [](TObject* s, int c, int r, TRect& rect, TGridDrawState) {
        StringGrid_PropsDrawCell(s, c, r, rect);
    };

    Button_OK = AddControl<TButton>(this, this, "Button_OK", 262, 166, 75, 25);
    Button_OK->SetCaption("OK");
    Button_OK->Default = true;
    Button_OK->OnClick = [this](TObject* s) { Button_OKClick(s); };
    Button_ESC = AddControl<TButton>(this, this, "Button_ESC", 343, 166, 75, 25);
    Button_ESC->SetCaption("Abbrechen");
    Button_ESC->OnClick = [this](TObject* s) { Button_ESCClick(s); };

    TranslateComponent(this, "Master");
    // Cell texts are set after TranslateComponent and translated here individually.
    StringGrid_Statistics->SetCell(0, 0, Tr("Sensoren offline"));
    StringGrid_Statistics->SetCell(0, 1, Tr("Sensoren online"));
    StringGrid_Statistics->SetCell(0, 2, Tr("Sensoren aktiv"));
}

// Unlike the sensor dialog, this one opens without an object too; the name and note then stay
// empty and OK merely closes it.
int TForm_SensorGroupProps::ShowForGroup(SensorGroup* group) {
    group_ = group;
    if (group_) {
        Edit_Name->SetText(group_->Name);
        Edit_Note->SetText(group_->Note);
        StringGrid_Statistics->SetCell(1, 0, IntToStr(group_->Count));
    }
    // No figures are determined for the online and active rows; they show a dash.
    StringGrid_Statistics->SetCell(1, 1, "-");
    StringGrid_Statistics->SetCell(1, 2, "-");
    Show();
    return 0;
}

// Stores name and note in the group. A name used by another group leaves the dialog open and the
// group unchanged.
void TForm_SensorGroupProps::Button_OKClick(TObject*) {
    if (!group_) {
        Close();
        return;
    }
    const UnicodeString name = Edit_Name->Text().Trim();
    Edit_Name->SetText(name);
    TForm_SManager* manager = ManagerOf(Owner());
    // Compared with the current name first, so that a group keeping its name does not collide with
    // itself.
    if (name != group_->Name && manager && !manager->IsGroupNameFree(name)) {
        MessageBox(Handle(),
                   Tr("Es ist bereits eine Gruppe mit der Bezeichnung >>") + name +
                       Tr("<< vorhanden. Ändern Sie bitte die Bezeichnung."),
                   "Info", MB_OK);
        return;
    }
    group_->Name = name;
    // The tree caption is updated directly, and only if the group has a node.
    if (group_->Node)
        group_->Node->SetText(name);
    group_->Note = Edit_Note->Text().Trim();
    // Names, notes and new groups reach the file with this save.
    if (manager)
        manager->SaveSensorDatabase();
    Close();
}

void TForm_SensorGroupProps::Button_ESCClick(TObject*) {
    Close();
}
