/*
 * Builds and runs the property dialogs of the channel manager: one for a channel, one for a device
 * and one for a device type. Each fills itself from the node selected in the manager's tree,
 * following the Data pointers to the input or the device record. In the channel dialog the
 * controls write to the front end as soon as they change, while the channel name waits for OK. The
 * device and type dialogs share a base form around a read-only grid. A dialog has to be filled
 * with its node still selected, and closing it frees the form.
 */
#include "daqdialogs.h"
#include "MasterText.h"
#include "dialogbuild.h"

#include "DateUtils.h"
#include "Formhelper.h"
#include "IniFiles.h"
#include "OutStreamer.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZInput.h"
#include "ZDDemo.h"
#include "ZDQ7.h"
#include "ZDUSB.h"
#include "daqmanager.h"
#include "sensordialogs.h"

#include <algorithm>
#include <numbers>

namespace {

using master::Tr;

// Channels of the front ends are calibrated every three years.
constexpr int ChannelCalInterval = 36;
// Low-pass corner assumed for a channel without an input.
constexpr double DefaultLowPassHz = 2000.0;

using dialogbuild::AddControl;
using dialogbuild::AddLabel;

// Creates a numeric field of fixed size, 90 by 21 pixels. SetupValues takes maximum, value,
// minimum, which is not the order of this function's own parameters, so swapping arguments here
// would compile and silently give wrong limits.
VrNumEdit* AddNumEdit(TComponent* owner, TWinControl* parent, const char* name, int x, int y,
                      double minValue, double maxValue, double value, int decimals) {
    auto* edit = AddControl<VrNumEdit>(owner, parent, name, x, y, 90, 21);
    edit->SetDecimals(decimals);
    edit->SetupValues(maxValue, value, minValue);
    return edit;
}

// The two-column property grid of the device and type dialogs.
TStringGrid* AddPropsGrid(TForm* form, const char* name, int rows) {
    // The height holds nine rows of 18 pixels plus 4, 166 in all. Nine is the largest row count
    // used, by the device dialog, so its rows need no scrolling. The columns take 160 + 126 = 286
    // of the 290 pixels of width.
    auto* grid = AddControl<TStringGrid>(form, form, name, 8, 8, 290, 18 * 9 + 4);
    grid->SetColCount(2);
    grid->SetRowCount(rows);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->ColWidths[0] = 160;
    grid->ColWidths[1] = 126;
    grid->SetDefaultRowHeight(18);
    grid->SetColor(clBtnFace);
    grid->Options >> goEditing;
    // The grid leaves the painting of its cells to the OnDrawCell handler, which the form has to
    // attach; without one the cell texts would not appear.
    grid->DefaultDrawing = false;
    return grid;
}

// Gives nullptr when there is no manager, no tree or no selection, so callers have a single case
// to test.
TTreeNode* SelectedNode(TForm_DAQManager* manager) {
    return manager && manager->TreeView_Devs ? manager->TreeView_Devs->Selected() : nullptr;
}

// Shared by the three dialogs: the channel manager is disabled while one is
// shown and forgets it when it goes.
void DisableManager(TForm_DAQManager* manager) {
    if (manager)
        manager->SetEnabled(false);
}

// Counterpart of DisableManager for the OnClose handlers. OpenDialog is cleared if it still names
// this dialog, so an entry for another one survives. caFree makes the form delete itself once
// closing is done; nobody may keep a pointer to it after that.
void ReleaseManager(TForm_DAQManager* manager, TForm* dialog, TCloseAction& action) {
    if (manager) {
        manager->SetEnabled(true);
        if (manager->OpenDialog == dialog)
            manager->OpenDialog = nullptr;
    }
    action = caFree;
}

// Called from the destructors, for a dialog that is destroyed without having been closed. After a
// normal close ReleaseManager has already cleared the entry and this changes nothing.
void ForgetDialog(TForm_DAQManager* manager, TForm* dialog) {
    // A manager that is being destroyed frees its dialogs after its own
    // members are gone.
    if (manager && !manager->Destroying() && manager->OpenDialog == dialog)
        manager->OpenDialog = nullptr;
}

} // namespace

// ------------------------------------------------------------ channel dialog

TForm_DAQChProps::TForm_DAQChProps(TForm_DAQManager* owner, bool triggerMode)
    : TForm(owner), manager_(owner), triggerMode_(triggerMode) {
    SetName("Form_DAQChProps");
    SetCaption("Eigenschaften Messkanal");
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    SetClientWidth(360);
    SetClientHeight(300);

    PageControl1 = AddControl<TPageControl>(this, this, "PageControl1", 4, 4, 352, 256);
    PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
    // The sheets are owned by the form, which frees them; SetPageControl is what puts them into
    // the page control, in the order of the calls below.
    auto addPage = [this](const char* name, const char* caption) {
        auto* page = new TTabSheet(this);
        page->SetName(name);
        page->SetCaption(caption);
        page->SetPageControl(PageControl1);
        return page;
    };
    TabSheet_Properties = addPage("TabSheet_Properties", "Eigenschaften");
    TabSheet_DigitalTrigger = addPage("TabSheet_DigitalTrigger", "Triggereingang");
    TabSheet_Signalsimulation = addPage("TabSheet_Signalsimulation", "Signalsimulation");
    TabSheet_Synthesizer = addPage("TabSheet_Synthesizer", "Synthesizer");

    // "Eigenschaften"
    GroupBox_Info =
        AddControl<TGroupBox>(this, TabSheet_Properties, "GroupBox_Info", 8, 8, 328, 214);
    GroupBox_Info->SetCaption(" Kanal ");
    Label_DevName = AddLabel(this, GroupBox_Info, "", 12, 20);
    Label_DevName->SetName("Label_DevName");
    Label_ChName = AddLabel(this, GroupBox_Info, "Bezeichnung:", 12, 46);
    Label_ChName->SetName("Label_ChName");
    Edit_ChName = AddControl<TEdit>(this, GroupBox_Info, "Edit_ChName", 130, 42, 186, 21);
    Edit_ChName->SetText("");
    AddLabel(this, GroupBox_Info, "Letzte Kalibrierung:", 12, 72);
    Label_LastCalTime = AddLabel(this, GroupBox_Info, "<unbekannt>", 130, 72);
    Label_LastCalTime->SetName("Label_LastCalTime");
    AddLabel(this, GroupBox_Info, "Kalibrierstatus:", 12, 96);
    Label_CalState = AddLabel(this, GroupBox_Info, "OK", 130, 94);
    Label_CalState->SetName("Label_CalState");
    // Automatic sizing goes off before the bounds are set. The label serves as a coloured field,
    // so it must keep its 130 pixels whatever text the state puts in it.
    Label_CalState->SetAutoSize(false);
    Label_CalState->SetBounds(130, 94, 130, 17);
    Label_CalState->Alignment = taCenter;
    Label_CalState->Font().Color = clWhite;
    Label_CalState->SetColor(clGreen);
    AddLabel(this, GroupBox_Info, "Kopplung:", 12, 120);
    Label_Coupling = AddLabel(this, GroupBox_Info, "offline", 130, 120);
    Label_Coupling->SetName("Label_Coupling");
    Label_HP = AddLabel(this, GroupBox_Info, "Hochpass (-3 dB):", 12, 144);
    Label_HP->SetName("Label_HP");
    // Radio buttons with the same parent form one group. A panel of their own keeps the two
    // high-pass buttons exclusive to each other and independent of anything else in the group box.
    Panel_HP = AddControl<TPanel>(this, GroupBox_Info, "Panel_HP", 130, 140, 186, 21);
    Panel_HP->SetCaption("");
    Panel_HP->BevelOuter = bvNone;
    RadioButton_HP1_3dB =
        AddControl<TRadioButton>(this, Panel_HP, "RadioButton_HP1_3dB", 0, 0, 90, 21);
    RadioButton_HP1_3dB->SetCaption("");
    RadioButton_HP1_3dB->OnClick = [this](TObject* s) { RadioButton_HP1_3dBClick(s); };
    RadioButton_HP2_3dB =
        AddControl<TRadioButton>(this, Panel_HP, "RadioButton_HP2_3dB", 94, 0, 90, 21);
    RadioButton_HP2_3dB->SetCaption("");
    RadioButton_HP2_3dB->OnClick = [this](TObject* s) { RadioButton_HP2_3dBClick(s); };
    Label_IEPE = AddLabel(this, GroupBox_Info, "IEPE-Speisung:", 12, 168);
    Label_IEPE->SetName("Label_IEPE");
    CheckBox_IEPE = AddControl<TCheckBox>(this, GroupBox_Info, "CheckBox_IEPE", 130, 166, 20, 17);
    CheckBox_IEPE->SetCaption("");
    CheckBox_IEPE->OnClick = [this](TObject* s) { CheckBox_IEPEClick(s); };
    Label_TEDS = AddLabel(this, GroupBox_Info, "TEDS-Erkennung:", 12, 190);
    Label_TEDS->SetName("Label_TEDS");
    CheckBox_TEDS = AddControl<TCheckBox>(this, GroupBox_Info, "CheckBox_TEDS", 130, 188, 20, 17);
    CheckBox_TEDS->SetCaption("");
    CheckBox_TEDS->OnClick = [this](TObject* s) { CheckBox_TEDSClick(s); };

    // "Triggereingang"
    auto triggerChange = [this](TObject* s) { RadioButton_TriggerSourceChange(s); };
    GroupBox_Trigger =
        AddControl<TGroupBox>(this, TabSheet_DigitalTrigger, "GroupBox_Trigger", 8, 8, 328, 214);
    GroupBox_Trigger->SetCaption(" Triggerkanal ");
    Label_TriggerDevName = AddLabel(this, GroupBox_Trigger, "", 12, 20);
    Label_TriggerDevName->SetName("Label_TriggerDevName");
    AddLabel(this, GroupBox_Trigger, "Bereich:", 12, 44);
    Label_TriggerRange = AddLabel(this, GroupBox_Trigger, "", 130, 44);
    Label_TriggerRange->SetName("Label_TriggerRange");
    // Source and edge each get a panel, because the four radio buttons would otherwise form one
    // group and choosing an edge would clear the source.
    Panel_TriggerSource =
        AddControl<TPanel>(this, GroupBox_Trigger, "Panel_TriggerSource", 12, 64, 304, 44);
    Panel_TriggerSource->SetCaption("");
    Panel_TriggerSource->BevelOuter = bvNone;
    RadioButton_TriggerSourceDigital = AddControl<TRadioButton>(
        this, Panel_TriggerSource, "RadioButton_TriggerSourceDigital", 0, 0, 300, 20);
    RadioButton_TriggerSourceDigital->SetCaption("Digitaler Pegel");
    // Checked before OnClick is attached: setting a radio button in code raises OnClick as well,
    // and the handler uses the edge buttons and the numeric fields, which do not exist yet at this
    // point.
    RadioButton_TriggerSourceDigital->SetChecked(true);
    RadioButton_TriggerSourceDigital->OnClick = triggerChange;
    RadioButton_TriggerSourceAnalog = AddControl<TRadioButton>(
        this, Panel_TriggerSource, "RadioButton_TriggerSourceAnalog", 0, 22, 300, 20);
    RadioButton_TriggerSourceAnalog->SetCaption("Schaltschwelle vorgeben");
    RadioButton_TriggerSourceAnalog->OnClick = triggerChange;
    AddLabel(this, GroupBox_Trigger, "Schwelle [V]:", 12, 118);
    // These limits are the starting values. ShowTriggerRange replaces them once a front end has
    // reported the range of the channel.
    VrNumEdit_TriggerThreshold = AddNumEdit(this, GroupBox_Trigger, "VrNumEdit_TriggerThreshold",
                                            130, 114, 0.0, 10.974, 2.0, 3);
    // The value is sent when the field is left, not at each keystroke, so half-typed numbers do
    // not reach the front end.
    VrNumEdit_TriggerThreshold->OnExit = triggerChange;
    AddLabel(this, GroupBox_Trigger, "Hysterese [V]:", 12, 144);
    VrNumEdit_TriggerHysteresis = AddNumEdit(this, GroupBox_Trigger, "VrNumEdit_TriggerHysteresis",
                                             130, 140, 0.0, 10.0, 1.0, 3);
    VrNumEdit_TriggerHysteresis->OnExit = triggerChange;
    AddLabel(this, GroupBox_Trigger, "Flanke:", 12, 172);
    Panel_TriggerPolarity =
        AddControl<TPanel>(this, GroupBox_Trigger, "Panel_TriggerPolarity", 130, 168, 186, 21);
    Panel_TriggerPolarity->SetCaption("");
    Panel_TriggerPolarity->BevelOuter = bvNone;
    RadioButton_TriggerLH = AddControl<TRadioButton>(this, Panel_TriggerPolarity,
                                                     "RadioButton_TriggerLH", 0, 0, 60, 21);
    RadioButton_TriggerLH->SetCaption("_/¯");
    RadioButton_TriggerLH->SetChecked(true);
    RadioButton_TriggerLH->OnClick = triggerChange;
    RadioButton_TriggerHL = AddControl<TRadioButton>(this, Panel_TriggerPolarity,
                                                     "RadioButton_TriggerHL", 70, 0, 60, 21);
    RadioButton_TriggerHL->SetCaption("¯\\_");
    RadioButton_TriggerHL->OnClick = triggerChange;

    // "Signalsimulation"
    auto numExit = [this](TObject* s) { VrNumEditExit(s); };
    Label_SimInfo = AddLabel(this, TabSheet_Signalsimulation,
                             "In der Vollversion empfängt der Zondar  reale Signale von Ihren "
                             "Sensoren. Hier in der Demoversion können Sie diese Signale "
                             "simulieren.",
                             8, 8);
    Label_SimInfo->SetName("Label_SimInfo");
    Label_SimInfo->SetAutoSize(false);
    Label_SimInfo->WordWrap = true;
    Label_SimInfo->SetBounds(8, 8, 328, 44);
    AddLabel(this, TabSheet_Signalsimulation, "Amplitude [mV]", 130, 58);
    AddLabel(this, TabSheet_Signalsimulation, "Frequenz [Hz]", 230, 58);
    // Even entries are amplitudes, odd ones frequencies. Row g sits at y = 78 + 26 * g, so the
    // third generator (g = 2) is at 130 and uses entries 4 and 5, which are VrNumEdit5 and
    // VrNumEdit6. The fill and apply methods rely on this pairing.
    VrNumEdit* generatorEdits[6] = {};
    const char* editNames[6] = {"VrNumEdit1", "VrNumEdit2", "VrNumEdit3",
                                "VrNumEdit4", "VrNumEdit5", "VrNumEdit6"};
    const char* rowNames[3] = {"Sinusgenerator 1", "Sinusgenerator 2", "Sinusgenerator 3"};
    for (int g = 0; g < 3; ++g) {
        const int y = 78 + 26 * g;
        AddLabel(this, TabSheet_Signalsimulation, rowNames[g], 8, y + 4);
        generatorEdits[2 * g] = AddNumEdit(this, TabSheet_Signalsimulation, editNames[2 * g], 130,
                                           y, 0.0, 20000.0, 100.0, 3);
        generatorEdits[2 * g + 1] =
            AddNumEdit(this, TabSheet_Signalsimulation, editNames[2 * g + 1], 230, y, 0.1,
                       DefaultLowPassHz, 100.0, 3);
        generatorEdits[2 * g]->OnExit = numExit;
        generatorEdits[2 * g + 1]->OnExit = numExit;
    }
    VrNumEdit1 = generatorEdits[0];
    VrNumEdit2 = generatorEdits[1];
    VrNumEdit3 = generatorEdits[2];
    VrNumEdit4 = generatorEdits[3];
    VrNumEdit5 = generatorEdits[4];
    VrNumEdit6 = generatorEdits[5];
    AddLabel(this, TabSheet_Signalsimulation, "Drehzahlimpuls:", 8, 164);
    ComboBox_Speed_f = AddControl<TComboBox>(this, TabSheet_Signalsimulation, "ComboBox_Speed_f",
                                             130, 160, 190, 21);
    ComboBox_Speed_f->SetStyle(csDropDownList);
    ComboBox_Speed_f->OnChange = [this](TObject* s) { ComboBox_Speed_fChange(s); };
    AddLabel(this, TabSheet_Signalsimulation, "Phasenwinkel [°]:", 8, 190);
    VrNumEdit_SpeedPhase = AddNumEdit(this, TabSheet_Signalsimulation, "VrNumEdit_SpeedPhase", 130,
                                      186, 0.0, 2000.0, 0.0, 1);
    VrNumEdit_SpeedPhase->OnExit = numExit;

    Button_OK = AddControl<TButton>(this, this, "Button_OK", 196, 268, 75, 25);
    Button_OK->SetCaption("OK");
    Button_OK->Default = true;
    Button_OK->OnClick = [this](TObject* s) { Button_OKClick(s); };
    Button_Esc = AddControl<TButton>(this, this, "Button_Esc", 280, 268, 75, 25);
    Button_Esc->SetCaption("Abbrechen");
    Button_Esc->Cancel = true;
    Button_Esc->OnClick = [this](TObject* s) { Button_EscClick(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    // Has to come after the controls have been created, since the translation walks over the
    // components the form owns at that moment. Texts set later must go through Tr themselves, as
    // the trigger caption below does.
    SetUpDialog();
    // Taking over the form style keeps the dialog in the same window layer as the manager; a
    // manager that stays on top would otherwise cover it.
    if (manager_)
        FormStyle = manager_->FormStyle;

    // The synthesizer belongs to no edition of this program; the simulated
    // signals only to the training edition.
    Offer(TabSheet_Synthesizer, false);
    Offer(TabSheet_Signalsimulation, IsTrainingEdition());
    // One class serves two uses: the channel properties and the digital trigger input. Exactly one
    // of the two pages is switched off here, and the filling code later goes by the enabled state
    // of the pages.
    if (triggerMode_) {
        Offer(TabSheet_Properties, false);
        SetCaption(Tr("Eigenschaften digitaler Triggereingang"));
    } else {
        Offer(TabSheet_DigitalTrigger, false);
    }
}

TForm_DAQChProps::~TForm_DAQChProps() {
    ForgetDialog(manager_, this);
}

// Translates the form and fills the pulse source list. The entries are added through Tr because
// the list is rebuilt after the translation. Their order matters, as the item index goes to the
// simulated front end as it is: 0 to 2 for the generators, 3 for "Aus". An earlier selection is
// restored; with none (-1) the first entry is taken.
void TForm_DAQChProps::SetUpDialog() {
    TranslateComponent(this, MasterDomain);
    const int index = ComboBox_Speed_f->ItemIndex();
    ComboBox_Speed_f->Items()->Clear();
    for (const char* entry : {"Sinusgenerator 1", "Sinusgenerator 2", "Sinusgenerator 3", "Aus"})
        ComboBox_Speed_f->Items()->Add(Tr(entry));
    ComboBox_Speed_f->SetItemIndex(index >= 0 ? index : 0);
}

// Shows or hides a control and sets its enabled state to match. A tab sheet is hidden through its
// tab, since the page control itself manages the visibility of its sheets. The enabled state
// doubles as the mark that a page or box is on offer: FillFromChannel, SyncSwitchBox and the
// trigger handler test it.
void TForm_DAQChProps::Offer(TControl* control, bool on) {
    if (auto* page = dynamic_cast<TTabSheet*>(control))
        page->SetTabVisible(on);
    else
        control->SetVisible(on);
    control->SetEnabled(on);
}

// The device belongs to the record, so this pointer should be fetched anew for each use rather
// than kept. It is null without a record and for a front end that is not open.
ZDDevice* TForm_DAQChProps::Device() const {
    return record_ ? record_->device.get() : nullptr;
}

void TForm_DAQChProps::ShowChannel() {
    FillFromChannel();
}

// Finds the channel through the tree, where type, device and channel are three nested levels: the
// parent of the selected node is the device and the parent of that the type. The members are
// cleared first, so that handlers running after an early return find no input and do nothing with
// a previous one. The form is shown on every path.
void TForm_DAQChProps::FillFromChannel() {
    input_ = nullptr;
    record_ = nullptr;
    channel_ = 0;
    TTreeNode* node = SelectedNode(manager_);
    TTreeNode* deviceNode = node ? node->Parent() : nullptr;
    TTreeNode* typeNode = deviceNode ? deviceNode->Parent() : nullptr;
    if (!typeNode) {
        // Not a channel node: nothing to show but the empty form.
        Show();
        return;
    }
    // Data may be null, and so may the Input in it; both leave input_ null, and the dialog then
    // shows what is known without an input.
    if (auto* record = static_cast<TForm_DAQManager::ChannelNodeT*>(node->Data()))
        input_ = record->Input;
    record_ = static_cast<DeviceInfo*>(deviceNode->Data());
    // Without an input the number comes from the position in the tree. With the device at absolute
    // index 5, its second channel is at 7, and 7 - 5 - 1 gives channel 1, counted from zero. This
    // holds as long as the channel nodes follow their device directly and have no children of
    // their own.
    channel_ =
        input_ ? input_->GetChannel()
               : static_cast<std::uint8_t>(node->AbsoluteIndex() - deviceNode->AbsoluteIndex() - 1);

    // Runs before the simulation page is filled, because it sets the upper limits of the frequency
    // fields that page puts its values into. A false result means a channel without an input, for
    // which the other pages have nothing to show.
    if (TabSheet_Properties->Enabled() && !FillProperties(typeNode, deviceNode)) {
        Show();
        return;
    }
    if (TabSheet_DigitalTrigger->Enabled() && !IsTrainingEdition())
        FillTrigger(typeNode, deviceNode);
    if (IsTrainingEdition()) {
        FillSignalSimulation();
        PageControl1->SetActivePage(TabSheet_Signalsimulation);
    } else {
        PageControl1->SetActivePage(TabSheet_Properties->Enabled() ? TabSheet_Properties
                                                                   : TabSheet_DigitalTrigger);
    }
    // Setting the active page in code does not raise OnChange, so the handler is called by hand to
    // give the buttons the help contexts of the first page shown.
    PageControl1Change(PageControl1);
    Show();
}

// Fills the first page and returns whether the channel has an input. Name and calibration date
// come from the open device, or else from the manager's stored device list, so an absent front end
// can still show its last known calibration. Without an input the controls that need one are taken
// away.
bool TForm_DAQChProps::FillProperties(TTreeNode* typeNode, TTreeNode* deviceNode) {
    // The sine generators cannot go above the channel's low-pass corner.
    double maxFrequency = DefaultLowPassHz;
    float lowPass = 0.0f;
    // A return of 0 counts as success. A corner of 0 or less is ignored, as it would leave the
    // generators no usable range. A corner of 800 Hz limits the three frequency fields to 800; in
    // all other cases 2000 stays.
    if (input_ && input_->GetDevice() && input_->GetChf_LP(0, lowPass) == 0 && lowPass > 0.0f)
        maxFrequency = lowPass;
    for (VrNumEdit* edit : {VrNumEdit2, VrNumEdit4, VrNumEdit6})
        edit->SetMaxValue(maxFrequency);

    // A negative date stands for "unknown". It is the starting value and also the default of the
    // list lookup, so a source without a date ends up in the same state.
    double lastCal = -1.0;
    if (ZDDevice* device = Device()) {
        device->GetChCalDate(channel_, lastCal);
        Edit_ChName->SetText(input_ ? input_->GetChannelDescr() : UnicodeString());
    } else if (IsTrainingEdition()) {
        // The training edition keeps no device list of absent front ends.
        lastCal = static_cast<double>(Now());
    } else if (TMemIniFile* list = manager_ ? manager_->GetDeviceList() : nullptr;
               list && record_) {
        lastCal = list->ReadFloat(record_->name, TForm_DAQManager::ChannelKey(channel_, "_LastCal"),
                                  -1.0);
        Edit_ChName->SetText(
            list->ReadString(record_->name, TForm_DAQManager::ChannelKey(channel_, "_Descr"), ""));
    }
    ShowCalibrationState(lastCal);
    // Taken after the field has been filled: Button_OKClick compares against it to tell whether
    // the user changed the name.
    shownDescr_ = Edit_ChName->Text();
    Label_DevName->SetCaption(typeNode->Text() + " " + deviceNode->Text());
    // Channels count from zero inside the program and from one on screen, so channel 0 appears as
    // "Kanal 1".
    GroupBox_Info->SetCaption(Tr(" Kanal ") + IntToStr(channel_ + 1) + " ");

    if (!input_) {
        for (TControl* c : std::initializer_list<TControl*>{
                 Label_HP, Panel_HP, RadioButton_HP1_3dB, RadioButton_HP2_3dB, CheckBox_IEPE,
                 Label_IEPE, CheckBox_TEDS, Label_TEDS, Label_ChName, Edit_ChName})
            Offer(c, false);
        return false;
    }

    Label_Coupling->SetCaption(input_->IsACCoupled() ? "AC" : "DC");
    const float* corners = nullptr;
    unsigned int count = 0;
    input_->GetChf_HP_3db_Data(corners, count);
    // Gives an empty text for a corner the front end does not have, including the case of no table
    // at all. With the corners 0.5 and 10 the captions show 0.5 Hz and 10.0 Hz; with a count of 1
    // the second stays empty.
    auto cornerText = [&](unsigned int i) {
        return corners && i < count ? FloatToStrF(corners[i], ffFixed, 8, 1) + " Hz"
                                    : UnicodeString();
    };
    RadioButton_HP1_3dB->SetCaption(cornerText(0));
    RadioButton_HP2_3dB->SetCaption(cornerText(1));
    RadioButton_HP_3dBChange(nullptr);
    // The second button is offered for exactly two corners, after the current choice has been
    // shown.
    RadioButton_HP2_3dB->SetVisible(count == 2);
    // A null sender makes this and the next call read the state from the front end without writing
    // to it.
    CheckBox_IEPEClick(nullptr);
    CheckBox_TEDSClick(nullptr);
    return true;
}

// Loads the trigger page from the front end. The range is set before the values, so that the
// threshold is entered under the limits of this channel and not those from the constructor.
void TForm_DAQChProps::FillTrigger(TTreeNode* typeNode, TTreeNode* deviceNode) {
    if (IsReplayEdition()) {
        FillReplayTrigger(typeNode, deviceNode);
        return;
    }
    Label_TriggerDevName->SetCaption(typeNode->Text() + " " + deviceNode->Text());
    GroupBox_Trigger->SetCaption(Tr(" Triggerkanal ") + "Sys" + IntToStr(channel_ + 1) + " ");

    // Shown as they are when the device is not a ZDQ7: digital level, rising edge, 2 V threshold
    // and 1 V hysteresis.
    bool analog = false;
    bool inverted = false;
    double threshold = 2.0;
    double hysteresis = 1.0;
    if (auto* q7 = dynamic_cast<ZDQ7*>(Device())) {
        if (q7->GetAnalogTriggerRange(channel_, triggerMin_, triggerMax_) == 0)
            ShowTriggerRange();
        q7->GetTriggerSettings(channel_, analog, inverted, threshold, hysteresis);
    }
    ShowTriggerValues(analog, inverted, threshold, hysteresis);
}

void TForm_DAQChProps::ShowTriggerRange() {
    Label_TriggerRange->SetCaption(FloatToStrF(triggerMin_, ffFixed, 3, 1) + "  ..  " +
                                   FloatToStrF(triggerMax_, ffFixed, 3, 1) + " V");
    VrNumEdit_TriggerThreshold->SetMinValue(triggerMin_);
    VrNumEdit_TriggerThreshold->SetMaxValue(triggerMax_);
}

// Puts a complete set of trigger values into the controls without sending it. Checking a radio
// button raises its click handler, which would otherwise write back a mixture of new and old
// values halfway through. The page is enabled on leaving, so call this for a page that is on
// offer.
void TForm_DAQChProps::ShowTriggerValues(bool analog, bool falling, double threshold,
                                         double hysteresis) {
    // With the page disabled the source handler writes nothing back.
    TabSheet_DigitalTrigger->SetEnabled(false);
    (analog ? RadioButton_TriggerSourceAnalog : RadioButton_TriggerSourceDigital)->SetChecked(true);
    (falling ? RadioButton_TriggerHL : RadioButton_TriggerLH)->SetChecked(true);
    VrNumEdit_TriggerThreshold->SetValue(threshold);
    VrNumEdit_TriggerHysteresis->SetValue(hysteresis);
    // Called while the page is still disabled: the handler then just enables or greys the two
    // numeric fields to suit the source and returns before it writes.
    RadioButton_TriggerSourceChange(nullptr);
    TabSheet_DigitalTrigger->SetEnabled(true);
}

// Reads the generators and the pulse source of a simulated front end into the page. With any other
// device, or without an input, the page keeps its contents. The field arrays have three entries,
// so GeneratorCount must not exceed three.
void TForm_DAQChProps::FillSignalSimulation() {
    auto* demo = dynamic_cast<ZDDemo*>(Device());
    if (!demo || !input_)
        return;
    VrNumEdit* amplitudes[3] = {VrNumEdit1, VrNumEdit3, VrNumEdit5};
    VrNumEdit* frequencies[3] = {VrNumEdit2, VrNumEdit4, VrNumEdit6};
    for (unsigned char g = 0; g < ZDDemo::GeneratorCount; ++g) {
        double magnitude = 0.0;
        double frequency = 0.0;
        // A generator that cannot be read leaves its two fields as they were instead of showing
        // zeros.
        if (demo->GetSineGenerator(channel_, g, magnitude, frequency) == 0) {
            amplitudes[g]->SetValue(magnitude);
            frequencies[g]->SetValue(frequency);
        }
    }
    unsigned char index = 0;
    double angle = 0.0;
    if (demo->GetPulseSync(channel_, index, angle) == 0) {
        ComboBox_Speed_f->SetItemIndex(index);
        // The front end works in radians and the dialog in degrees: pi / 2 is shown as 90.
        // ApplySignalSimulation converts back.
        VrNumEdit_SpeedPhase->SetValue(angle * 180.0 / std::numbers::pi);
    }
}

// Sends all generators and the pulse source at once, whichever field was changed, so the front end
// matches the page afterwards except where it refused a value. The result is 0 on every path and
// tells nothing about success.
int TForm_DAQChProps::ApplySignalSimulation() {
    if (!IsTrainingEdition())
        return 0;
    auto* demo = dynamic_cast<ZDDemo*>(Device());
    if (!demo || !input_)
        return 0;
    // The simulated front end refuses values out of its limits and keeps
    // what it had; results are of no further use here.
    VrNumEdit* amplitudes[3] = {VrNumEdit1, VrNumEdit3, VrNumEdit5};
    VrNumEdit* frequencies[3] = {VrNumEdit2, VrNumEdit4, VrNumEdit6};
    for (unsigned char g = 0; g < ZDDemo::GeneratorCount; ++g)
        demo->SetSineGenerator(channel_, g, amplitudes[g]->Value(), frequencies[g]->Value());
    const int index = ComboBox_Speed_f->ItemIndex();
    // An index of -1 means that nothing is selected and is kept out, because the cast to an
    // unsigned char would turn it into 255. An angle of 180 degrees is sent as pi.
    if (index >= 0)
        demo->SetPulseSync(channel_, static_cast<unsigned char>(index),
                           VrNumEdit_SpeedPhase->Value() * std::numbers::pi / 180.0);
    return 0;
}

// Shows the date of the last calibration and the state derived from it. An unknown date counts as
// due, so a channel without calibration data is never shown as calibrated here. The interval of 36
// is in months, three years.
void TForm_DAQChProps::ShowCalibrationState(double lastCal) {
    if (IsReplayEdition()) {
        ShowCalibrationDate(lastCal);
        return;
    }
    if (lastCal < 0.0)
        Label_LastCalTime->SetCaption(Tr("<unbekannt>"));
    else
        Label_LastCalTime->SetCaption(DateToStr(TDateTime(lastCal)));
    const double now = static_cast<double>(Now());
    ShowCalibrationStateLabel(Label_CalState,
                              lastCal < 0.0 ? CalStateT::Due
                                            : CalibrationState(lastCal, ChannelCalInterval, now));
}

// Selects the first corner of the front end, index 0, then reads the choice back through
// RadioButton_HP_3dBChange. Clicks raised by that method's own setting of the buttons are turned
// away by showingHP_; without it, displaying a value would write it again.
void TForm_DAQChProps::RadioButton_HP1_3dBClick(TObject*) {
    if (showingHP_ || !input_)
        return;
    if (RadioButton_HP1_3dB->Checked())
        input_->SetChf_HP_3db_Current(0);
    RadioButton_HP_3dBChange(RadioButton_HP1_3dB);
}

void TForm_DAQChProps::RadioButton_HP2_3dBClick(TObject*) {
    if (showingHP_ || !input_)
        return;
    if (RadioButton_HP2_3dB->Checked())
        input_->SetChf_HP_3db_Current(1);
    RadioButton_HP_3dBChange(RadioButton_HP2_3dB);
}

// Any index other than 0 is shown on the second button. The flag must enclose both SetChecked
// calls, since these raise the click handlers before they return.
void TForm_DAQChProps::RadioButton_HP_3dBChange(TObject*) {
    if (!input_)
        return;
    // Show what the front end took, not what was clicked.
    showingHP_ = true;
    if (input_->GetChf_HP_3db_Current() != 0)
        RadioButton_HP2_3dB->SetChecked(true);
    else
        RadioButton_HP1_3dB->SetChecked(true);
    showingHP_ = false;
}

// Common part of the IEPE and TEDS boxes. With a sender, the user clicked and the state of the box
// is written first; without one, nothing is written. Either way the front end's state is then read
// and shown. If the user ticks the box and the front end still reports off, the tick disappears
// again.
void TForm_DAQChProps::SyncSwitchBox(TCheckBox* box, TLabel* label, TObject* sender, bool teds) {
    // The program sets the box while it is disabled.
    if (!box->Enabled())
        return;
    auto* q7 = input_ ? dynamic_cast<ZDQ7*>(input_->GetDevice()) : nullptr;
    const int variant = q7 ? q7->GetCachedProductID() : 0;
    // The boxes are hidden for devices that are not a ZDQ7 and for product IDs 6 and 7. A missing
    // input ends here too, so the lines below may use input_ without a test.
    if (!q7 || variant == 6 || variant == 7) {
        box->SetVisible(false);
        label->SetVisible(false);
        return;
    }
    if (sender) {
        if (teds)
            input_->SetTEDSDetectionActive(box->Checked());
        else
            input_->SetIEPEActive(box->Checked());
    }
    const bool on = teds ? input_->GetTEDSDetectionActive() : input_->GetIEPEActive();
    if (box->Checked() != on) {
        // Changing the box raises its click handler, which leads back into this method. The test
        // for a disabled box at the top ends that second call before it can write.
        box->SetEnabled(false);
        box->SetChecked(on);
        box->SetEnabled(true);
    }
}

void TForm_DAQChProps::CheckBox_IEPEClick(TObject* Sender) {
    SyncSwitchBox(CheckBox_IEPE, Label_IEPE, Sender, false);
}

void TForm_DAQChProps::CheckBox_TEDSClick(TObject* Sender) {
    // Simulated front ends have no sensor plugs to watch.
    if (IsTrainingEdition()) {
        CheckBox_TEDS->SetVisible(false);
        Label_TEDS->SetVisible(false);
        return;
    }
    SyncSwitchBox(CheckBox_TEDS, Label_TEDS, Sender, true);
}

// One handler for both pairs of buttons and both numeric fields. It reads all controls and sends
// the complete trigger setting, because the front end takes the values in one call.
void TForm_DAQChProps::RadioButton_TriggerSourceChange(TObject*) {
    const bool analog = RadioButton_TriggerSourceAnalog->Checked();
    const bool inverted = RadioButton_TriggerHL->Checked();
    // Done before the checks below, as the fields must follow the chosen source even when nothing
    // is written, for instance while ShowTriggerValues fills the page.
    VrNumEdit_TriggerThreshold->SetEnabled(analog);
    VrNumEdit_TriggerHysteresis->SetEnabled(analog);
    if (IsTrainingEdition() || !TabSheet_DigitalTrigger->Enabled())
        return;
    if (IsReplayEdition()) {
        ApplyReplayTrigger(analog, inverted);
        return;
    }
    if (auto* q7 = dynamic_cast<ZDQ7*>(Device()))
        q7->SetTriggerSettings(channel_, analog, inverted, VrNumEdit_TriggerThreshold->Value(),
                               VrNumEdit_TriggerHysteresis->Value());
}

// Leaving a field without having changed it sends nothing; tabbing through the page leaves the
// front end alone.
void TForm_DAQChProps::VrNumEditExit(TObject* Sender) {
    if (auto* edit = dynamic_cast<VrNumEdit*>(Sender); edit && edit->Changed())
        ApplySignalSimulation();
}

void TForm_DAQChProps::ComboBox_Speed_fChange(TObject*) {
    ApplySignalSimulation();
}

void TForm_DAQChProps::ComboBox_Change(TObject*) {
    ApplySignalSimulation();
}

// Gives the two buttons the help topic that fits the visible page. The trigger page sets none
// here.
void TForm_DAQChProps::PageControl1Change(TObject*) {
    TTabSheet* page = PageControl1->ActivePage();
    if (page == TabSheet_Properties) {
        HelpContexts[Button_OK] = 3463;
        HelpContexts[Button_Esc] = 3461;
    } else if (page == TabSheet_Signalsimulation) {
        HelpContexts[Button_OK] = 2050;
        HelpContexts[Button_Esc] = 2045;
    }
}

// Stores the channel name, the one setting that waits for OK. Filters, sensor supply, TEDS,
// trigger and simulation have been written by their own handlers already, so leaving with
// "Abbrechen" discards a new name but does not undo those.
void TForm_DAQChProps::Button_OKClick(TObject*) {
    if (input_ && Edit_ChName->Text() != shownDescr_) {
        UnicodeString descr = Edit_ChName->Text();
        // The input gets the new name before anyone is told, so that a receiver asking the input
        // for it finds the new text. An unchanged name causes neither a write nor a notification.
        input_->SetChannelDescr(descr);
        if (DAQManagerHostT* host = manager_ ? manager_->GetHost() : nullptr)
            host->SendToInstrumentsOfInput(OutStreamEvent::DescriptionChanged, input_, input_);
        if (manager_)
            manager_->UpdateInputNodes(input_);
        // The training and replay editions record no raw data.
        if (!IsTrainingEdition() && !IsReplayEdition())
            GetOutStreamer()->ChannelEvent(input_, OutStreamEvent::DescriptionChanged);
    }
    Close();
}

void TForm_DAQChProps::Button_EscClick(TObject*) {
    Close();
}

void TForm_DAQChProps::FormShow(TObject*) {
    DisableManager(manager_);
}

// Runs however the dialog is closed, by a button or by the window frame, so enabling the manager
// again belongs here and not in the button handlers.
void TForm_DAQChProps::FormClose(TObject*, TCloseAction& Action) {
    ReleaseManager(manager_, this, Action);
}

// --------------------------------------------------------------- grid dialogs

TForm_DAQGridProps::TForm_DAQGridProps(TForm_DAQManager* owner, const char* name,
                                       const char* gridName, int rows)
    : TForm(owner), manager_(owner) {
    SetName(name);
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    SetClientWidth(306);
    SetClientHeight(214);
    grid_ = AddPropsGrid(this, gridName, rows);
    // Needed because AddPropsGrid switches off the grid's own painting.
    grid_->OnDrawCell = [this](TObject* s, int c, int r, TRect& rect, TGridDrawState state) {
        StringGrid_PropDrawCell(s, c, r, rect, state);
    };
    Button_OK = AddControl<TButton>(this, this, "Button_OK", 116, 182, 75, 25);
    Button_OK->SetCaption("OK");
    Button_OK->Default = true;
    Button_OK->OnClick = [this](TObject* s) { Button_OKClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // Runs before the constructors of the derived dialogs, so the captions and row labels these
    // set are not covered and have to be passed through Tr there.
    TranslateComponent(this, MasterDomain);
    if (manager_)
        FormStyle = manager_->FormStyle;
}

TForm_DAQGridProps::~TForm_DAQGridProps() {
    ForgetDialog(manager_, this);
}

void TForm_DAQGridProps::StringGrid_PropDrawCell(TObject* Sender, int ACol, int ARow, TRect& Rect,
                                                 TGridDrawState) {
    StringGrid_PropsDrawCell(Sender, ACol, ARow, Rect);
}

void TForm_DAQGridProps::Button_OKClick(TObject*) {
    Close();
}

void TForm_DAQGridProps::FormShow(TObject*) {
    DisableManager(manager_);
}

void TForm_DAQGridProps::FormClose(TObject*, TCloseAction& Action) {
    ReleaseManager(manager_, this, Action);
}

// ------------------------------------------------------------- device dialog

TForm_DAQDevProps::TForm_DAQDevProps(TForm_DAQManager* owner)
    : TForm_DAQGridProps(owner, "Form_DAQDevProps", "StringGrid_DevProp", 2) {
    // The leading space is part of the text looked up by Tr, and it also separates the product
    // name from the rest.
    SetCaption("Zondar" + Tr(" Geräte-Eigenschaften"));
}

// Fills the grid for the selected device and shows the form. An open device is asked directly; for
// an absent one the serial number comes from the stored device list. The result is 0 on every
// path.
int TForm_DAQDevProps::FillProperties() {
    TTreeNode* node = SelectedNode(manager_);
    // The cast is unchecked, so the selected node has to be a device node, the kind whose Data
    // points to a DeviceInfo.
    auto* record = node ? static_cast<DeviceInfo*>(node->Data()) : nullptr;
    ZDDevice* device = record ? record->device.get() : nullptr;
    TStringGrid* grid = StringGrid_DevProp;
    auto row = [grid](int r, const char* label, const UnicodeString& value) {
        grid->SetCell(0, r, Tr(label));
        grid->SetCell(1, r, value);
    };
    // The training edition shows nothing of a front end that is not there.
    if (!record || (!device && IsTrainingEdition())) {
        Show();
        return 0;
    }
    // Back to the two rows that every device has. The branches below enlarge the grid before they
    // write to the added rows.
    grid->SetRowCount(2);
    if (device) {
        row(0, "Seriennummer", IntToStr(device->GetSN()));
        // The status follows directly after the serial number, unless a USB device puts year and
        // firmware in between: then it moves to row 4, between the firmware and the driver rows.
        int statusRow = 1;
        if (auto* usb = dynamic_cast<ZDUSBDevice*>(device)) {
            grid->SetRowCount(7);
            // The device holds the year without its century: 9 is shown as 2009.
            row(1, "Herstellungsjahr", IntToStr(2000 + device->GetYear()));
            row(2, "Firmwareversion", UnicodeString(usb->GetFWVersion()));
            row(3, "Firmwaredatum", UnicodeString(usb->GetFWDate()));
            row(5, "Treiberversion", UnicodeString(usb->GetDriverVersion()));
            row(6, "Treiberdatum", UnicodeString(usb->GetDriverDate()));
            statusRow = 4;
        }
        row(statusRow, "Status", Tr("online"));
        // A negative syncGroup is taken as the sign of outdated firmware. The hint goes to row 8,
        // which needs nine rows; on a USB device row 7 stays empty and sets it apart.
        if (record->syncGroup < 0 && !IsTrainingEdition()) {
            grid->SetRowCount(9);
            row(8, "Veraltete Firmware-Version:", Tr("Update empfohlen."));
        }
    } else {
        TMemIniFile* list = manager_ ? manager_->GetDeviceList() : nullptr;
        // Without a list, or without an entry for this device, the serial number is shown as 0.
        row(0, "Seriennummer", list ? list->ReadString(record->name, "SN", "0") : "0");
        row(1, "Status", Tr("offline"));
    }
    Show();
    return 0;
}

// --------------------------------------------------------------- type dialog

namespace {

// One row of the table of known device types. The frequencies are finished texts with their unit,
// copied to the grid and not used for calculation.
struct TypePropsT {
    // Must match the text of the type node character for character; renaming a node in the tree
    // without changing it here leaves the value rows of the type dialog unfilled.
    const char* node;
    const char* channels;
    bool iepe;
    bool teds;
    const char* maxSignal;
    const char* maxSampling;
    // Name handed to the manager for counting the open devices. Several types share one: "Zondar
    // P3" is counted under Q7 and "Zondar W8" under K6.
    const char* model;
};

// By the type node's text, compared exactly.
constexpr TypePropsT TypeProps[] = {
    {"Zondar R5", "2", false, false, " 2.0 kHz", "10.0 kHz", "R5"},
    {"Zondar R5m", "2", false, false, " 1.0 kHz", "10.0 kHz", "R5"},
    {"Zondar R9m", "16", false, false, " 0.1 kHz", "10.0 kHz", "R5"},
    {"Zondar Q7", "2", true, true, "40.0 kHz", "96.0 kHz", "Q7"},
    {"Zondar P3", "2", true, true, "40.0 kHz", "96.0 kHz", "Q7"},
    {"Zondar K6", "2", true, true, "3.2 kHz", "8.0 kHz", "K6"},
    {"Zondar W8", "2", true, true, "3.2 kHz", "8.0 kHz", "K6"},
    {"Zondar R5 Demo", "2", false, false, " 2.0 kHz", "10.0 kHz", "R5"},
};

// The position of a label is its grid row. FillProperties writes the values by fixed row numbers,
// so a label moved or inserted here needs the same change there, and in the row count of 7 in the
// constructor.
constexpr const char* TypeRowLabels[] = {
    "Kanalzahl",
    "IEPE Erkennung",
    "TEDS Erkennung",
    "Max. Signalfrequenz",
    "Maximale Abtastfrequenz",
    "Anzahl Geräte online",
    "Anzahl Geräte offline",
};

} // namespace

TForm_DAQGroupProps::TForm_DAQGroupProps(TForm_DAQManager* owner)
    : TForm_DAQGridProps(owner, "Form_DAQGroupProps", "StringGrid_GroupProp", 7) {
    SetCaption("Zondar" + Tr(" Typ-Eigenschaften"));
    // The labels are the same for all types, so they are set once here; filling the dialog touches
    // the value column alone.
    for (int r = 0; r < 7; ++r)
        grid_->SetCell(0, r, Tr(TypeRowLabels[r]));
}

// Looks up the fixed data of the selected type and adds the device counts, which are taken at the
// time of the call and do not follow later changes. The result is 0 on every path.
int TForm_DAQGroupProps::FillProperties() {
    TTreeNode* node = SelectedNode(manager_);
    if (!node) {
        Show();
        return 0;
    }
    const UnicodeString text = node->Text();
    // The whole text is compared, so "Zondar R5 Demo" finds its own entry and not that of "Zondar
    // R5". For an unknown text the first five values are left as they are.
    const auto* type = std::find_if(std::begin(TypeProps), std::end(TypeProps),
                                    [&](const TypePropsT& t) { return text == t.node; });
    UnicodeString model;
    if (type != std::end(TypeProps)) {
        const UnicodeString yes = Tr("Ja");
        const UnicodeString no = Tr("Nein");
        StringGrid_GroupProp->SetCell(1, 0, type->channels);
        StringGrid_GroupProp->SetCell(1, 1, type->iepe ? yes : no);
        StringGrid_GroupProp->SetCell(1, 2, type->teds ? yes : no);
        StringGrid_GroupProp->SetCell(1, 3, type->maxSignal);
        StringGrid_GroupProp->SetCell(1, 4, type->maxSampling);
        model = type->model;
    }
    const int online = manager_ ? manager_->CountDevicesOfModel(model) : 0;
    // Open front ends of a model whose node the filter left out are counted
    // online but have no child node here: never a negative offline count.
    const int offline = std::max(0, node->Count() - online);
    StringGrid_GroupProp->SetCell(1, 5, IntToStr(online));
    StringGrid_GroupProp->SetCell(1, 6, IntToStr(offline));
    Show();
    return 0;
}
