// The meter window: construction, set-up per type, settings and brand.
#include "PellamForm.h"

#include "Inihelper.h"
#include "InstrumentFormParts.h"
#include "Numinputhelper.h"
#include "PellamFrameAcoustic.h"
#include "Sensor.h"
#include "SignalFrameRules.h"
#include "Translate.h"
#include "TransferGlyphs.h"
#include "VAZEndpoint.h"
#include "VAZInput.h"

namespace {

using meter::T;

// The sound-pressure quantity of a microphone.
constexpr int kSoundPressure = 6;

// Takes its limits in ascending order (minimum, value, maximum), while SetupValues wants maximum,
// value, minimum, so the order is turned round here. The fmin field, for example, passes 0.1,
// 10.0, 999.0 and ends up as SetupValues(999.0, 10.0, 0.1). The height is fixed at 21 to match the
// combo boxes beside the fields.
VrNumEdit* NumEdit(TComponent* owner, TWinControl* parent, const char* name, int left, int top,
                   int width, int decimals, double minValue, double value, double maxValue) {
    VrNumEdit* edit = PlaceControl<VrNumEdit>(owner, parent, name, left, top, width, 21);
    edit->SetDecimals(decimals);
    edit->SetupValues(maxValue, value, minValue);
    return edit;
}

} // namespace

// ---------------------------------------------------------------- channel

PellamChannelT::PellamChannelT(TForm_Pellam* form) : InstrumentChannelT(form), form(form) {}

PellamChannelT::~PellamChannelT() = default;

// Only stores the state and invalidates the signal bar. The bar's panels are owner-drawn, so the
// new state becomes visible when the repaint reaches StatusBar_DrawPanel. The checks let the call
// pass when there is no form or the bar does not exist yet.
void PellamChannelT::FlashCallback(bool on) {
    flash = on;
    if (form && form->StatusBar_SignalSource)
        form->StatusBar_SignalSource->Invalidate();
}

// ---------------------------------------------------------------- window

TForm_Pellam::TForm_Pellam(TComponent* AOwner)
    : TForm_VAZInstrument(AOwner), range(std::make_unique<RangeInputT>()) {
    // The controls must exist before Localize, which translates what CreateControls has built. The
    // rest of the constructor also works on these controls without checking them for null.
    CreateControls();
    Localize();

    TypeNumber = 120;
    SetMinorVersion(MinorVersion);
    cycleCount = 0;
    for (EndpointSlotT& slot : slots)
        slot.latest = 0.0;
    hasValues = false;
    dBScale = false;
    unitMultiplier = 1.0;
    frequencyUnit = 0;
    waitTime = 0.0;

    // The channel has to be in place before the endpoints and the acoustic frame are tied to it.
    // Each slot's endpoint is added to the channel and then told to deliver to this window with
    // the VAZ_DT_FRAME_DOUBLE type.
    channel = new PellamChannelT(this);
    AddChannel(channel);
    for (EndpointSlotT& slot : slots) {
        channel->AddEndpoint(slot.endpoint);
        slot.endpoint->SetInstrument(this, VAZ_DT_FRAME_DOUBLE);
    }
    Frame_Acoustic->SetChannel(channel);

    // These direct SetupValues calls take maximum, value, minimum, the reverse of the NumEdit
    // helper, and repeat the limits given in CreateControls: fmin 0.1 to 999 and fmax 11 to 40000.
    // The range object is then bound to both fields, so it must come after them.
    VrNumEdit_fmin->SetupValues(999.0, 10.0, 0.1);
    VrNumEdit_fmax->SetupValues(40000.0, 1000.0, 11.0);
    range->SetValues(VrNumEdit_fmin, VrNumEdit_fmax, 1.0);

    LayoutAfterConstruction();
}

// Destroying is raised first, so code reached during the teardown can test it. The channel is
// taken out of the base's list before it is deleted, otherwise the base would keep a dangling
// pointer. Setting it to null afterwards makes SignalInput and TachoInput answer null from then
// on.
TForm_Pellam::~TForm_Pellam() {
    Destroying = true;
    monoRms = nullptr;
    if (channel) {
        RemoveChannel(channel);
        delete channel;
        channel = nullptr;
    }
}

// The window keeps a fixed size; the views set its height.
void TForm_Pellam::CreateControls() {
    // Builds each control with the window as owner, while the parent is the window or a group.
    // Coordinates count from the parent: RadioButton_Wideband at 8, 18 lies inside Panel_Mode, not
    // in the window's corner. Handlers are attached after a control's first values are set, so
    // setting up does not run them. The positions of the lower groups are provisional, as
    // ArrangeGroups stacks them later.
    BorderStyle = bsSingle;
    SetCaption("Pellam");
    SetBounds(100, 100, 308, 400);

    // Value display and buttons.
    Label_Messwert = PlaceControl<TLabel>(this, this, "Label_Messwert", 8, 22, 160, 40, "0");
    Label_Messwert->SetAutoSize(false);
    // The bounds are given again because an auto-sizing label can shrink to its text as soon as it
    // gets the caption "0". Right justification needs the full width of 160 to keep the digits
    // beside the unit label.
    Label_Messwert->SetBounds(8, 22, 160, 40);
    Label_Messwert->Alignment = taRightJustify;
    Label_Messwert->Font().Name = "Arial";
    Label_Messwert->Font().Size = 24;
    Label_Messwert->Font().Style = TFontStyles{fsBold};
    Label_Messwert->Font().Color = clGrayText;
    Label_Unit = PlaceControl<TLabel>(this, this, "Label_Unit", 176, 33, 48, 16, "");
    Label_Unit->Font().Color = clGrayText;
    VrPowerButton_Start =
        PlaceControl<VrPowerButton>(this, this, "VrPowerButton_Start", 228, 6, 72, 28, "Start");
    VrPowerButton_Start->OnClick = [this](TObject* s) { VrPowerButton_StartClick(s); };
    BitBtn_Copy = PlaceControl<TBitBtn>(this, this, "BitBtn_Copy", 228, 38, 34, 24, "");
    BitBtn_Copy->Hint = "Diesen Messwert kopieren";
    BitBtn_Copy->ShowHint = true;
    DrawTransferGlyph(BitBtn_Copy->Glyph, tgClipboard);
    BitBtn_Copy->OnClick = [this](TObject* s) { BitBtn_CopyClick(s); };
    BitBtn_AddToClipboard =
        PlaceControl<TBitBtn>(this, this, "BitBtn_AddToClipboard", 266, 38, 34, 24, "");
    BitBtn_AddToClipboard->Hint =
        "Diesen Messwert und die Messwerte aller weiteren Pellam kopieren";
    BitBtn_AddToClipboard->ShowHint = true;
    DrawTransferGlyph(BitBtn_AddToClipboard->Glyph, tgAddToClipboard);
    BitBtn_AddToClipboard->OnClick = [this](TObject* s) { BitBtn_AddToClipboardClick(s); };

    StatusBar_SignalSource =
        PlaceControl<TStatusBar>(this, this, "StatusBar_SignalSource", 0, 68, 300, 20);
    StatusBar_SignalSource->SizeGrip = false;
    // A status bar docks to the bottom edge by default. Both bars are undocked, and their bounds
    // are set again afterwards because docking may have moved and stretched them.
    StatusBar_SignalSource->SetAlign(alNone);
    StatusBar_SignalSource->SetBounds(0, 68, 300, 20);
    StatusBar_Settings = PlaceControl<TStatusBar>(this, this, "StatusBar_Settings", 0, 90, 300, 20);
    StatusBar_Settings->SizeGrip = false;
    StatusBar_Settings->SetAlign(alNone);
    StatusBar_Settings->SetBounds(0, 90, 300, 20);
    // The row order fixes the panel indexes within each bar: the signal bar gets panels 0 and 1,
    // the settings bar panels 0 to 4. Moving a row changes the index under which a panel is
    // reached.
    const struct {
        TStatusBar* bar;
        int width;
        const char* text;
    } panels[] = {{StatusBar_SignalSource, 103, "Sensor"},
                  {StatusBar_SignalSource, 50, "Gerät"},
                  {StatusBar_Settings, 50, "Acc"},
                  {StatusBar_Settings, 52, "pk (+)"},
                  // "<1%" whole in the system's type.
                  {StatusBar_Settings, 40, "V: "},
                  {StatusBar_Settings, 30, "<1%"},
                  {StatusBar_Settings, 30, ">95%"}};
    for (const auto& p : panels) {
        TStatusPanel* panel = p.bar->Panels()->Add();
        panel->SetWidth(p.width);
        panel->SetText(p.text);
        // With psOwnerDraw the bar does not paint the text itself but calls OnDrawPanel for each
        // panel. Both bars share one handler, which can tell them apart by the bar it is passed.
        panel->Style = psOwnerDraw;
    }
    for (TStatusBar* bar : {StatusBar_SignalSource, StatusBar_Settings})
        bar->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) {
            StatusBar_DrawPanel(b, p, r);
        };

    Button_Settings =
        PlaceControl<TButton>(this, this, "Button_Settings", 8, 116, 100, 22, "Erweitert >>");
    Button_Settings->OnClick = [this](TObject* s) { Button_SettingsClick(s); };
    Button_Clone = PlaceControl<TButton>(this, this, "Button_Clone", 116, 116, 80, 22, "Klonen");
    Button_Clone->OnClick = [this](TObject* s) { Button_CloneClick(s); };

    // Mode and statistics.
    Bevel_Statistics = PlaceControl<TBevel>(this, this, "Bevel_Statistics", 0, 144, 300, 2);
    Panel_Mode =
        PlaceControl<TGroupBox>(this, this, "Panel_Mode", 8, 148, 144, 96, " Kennwertgruppe ");
    RadioButton_Wideband = PlaceControl<TRadioButton>(this, Panel_Mode, "RadioButton_Wideband", 8,
                                                      18, 132, 17, "Summenkennwerte");
    RadioButton_fSelective = PlaceControl<TRadioButton>(this, Panel_Mode, "RadioButton_fSelective",
                                                        8, 36, 132, 17, "Ordnungskennwerte");
    RadioButton_Speed = PlaceControl<TRadioButton>(this, Panel_Mode, "RadioButton_Speed", 8, 54,
                                                   132, 17, "Tachokennwerte");
    RadioButton_Acoustic = PlaceControl<TRadioButton>(this, Panel_Mode, "RadioButton_Acoustic", 8,
                                                      72, 132, 17, "Akustikkennwerte");
    // Wideband and order mode share one handler, so it is the checked button and not the event
    // that tells them apart. SetStoredConfiguration relies on this when it calls the same handler
    // for modes 0 and 1.
    RadioButton_Wideband->OnClick = [this](TObject* s) { RadioButton_WidebandClick(s); };
    RadioButton_fSelective->OnClick = [this](TObject* s) { RadioButton_WidebandClick(s); };
    RadioButton_Speed->OnClick = [this](TObject* s) { RadioButton_SpeedClick(s); };
    RadioButton_Acoustic->OnClick = [this](TObject* s) { RadioButton_AcousticClick(s); };

    Panel_Statistics =
        PlaceControl<TGroupBox>(this, this, "Panel_Statistics", 158, 148, 142, 64, " Statistik ");
    // Radio buttons exclude each other within one parent, so this pair is independent of the four
    // in Panel_Mode. The second button has no caption, because the number field at 30 and the "x"
    // label at 84 next to it serve as its text.
    RadioButton_AvgIntervall = PlaceControl<TRadioButton>(
        this, Panel_Statistics, "RadioButton_AvgIntervall", 8, 18, 120, 17, "Messzeit");
    RadioButton_AvgWindow = PlaceControl<TRadioButton>(this, Panel_Statistics,
                                                       "RadioButton_AvgWindow", 8, 38, 20, 17, "");
    VrNumEdit_NumAvg =
        NumEdit(this, Panel_Statistics, "VrNumEdit_NumAvg", 30, 36, 50, 0, 1.0, 10.0, 999.0);
    Label_NumAvg =
        PlaceControl<TLabel>(this, Panel_Statistics, "Label_NumAvg", 84, 40, 10, 13, "x");
    // The button is checked before its OnClick is assigned, so the handler does not run in the
    // middle of construction. The count field matches this start: it is enabled only while
    // RadioButton_AvgWindow is chosen.
    RadioButton_AvgIntervall->SetChecked(true);
    VrNumEdit_NumAvg->SetEnabled(false);
    RadioButton_AvgIntervall->OnClick = [this](TObject* s) { RadioButton_AvgClick(s); };
    RadioButton_AvgWindow->OnClick = [this](TObject* s) { RadioButton_AvgClick(s); };
    VrNumEdit_NumAvg->OnExit = [this](TObject* s) { VrNumEdit_SimpleExit(s); };

    // Each entry carries a code besides its position, and the codes run against the list: row 0 is
    // "Maximum" with code 3, row 3 is "Momentan" with code 0. SetStoredConfiguration depends on
    // this when it converts a code to a row as 3 minus code, so entries must not be reordered on
    // their own.
    ComboBox_Averaging =
        PlaceControl<TComboBoxWithIndex>(this, this, "ComboBox_Averaging", 158, 220, 142, 21);
    ComboBox_Averaging->SetStyle(csDropDownList);
    ComboBox_Averaging->AppendItem("Maximum", 3);
    ComboBox_Averaging->AppendItem("Mittel", 2);
    ComboBox_Averaging->AppendItem("Minimum", 1);
    ComboBox_Averaging->AppendItem("Momentan", 0);
    ComboBox_Averaging->ActivateList(0);
    ComboBox_Averaging->SetItemIndexOf(0);
    ComboBox_Averaging->OnChange = [this](TObject* s) { ComboBox_AveragingChange(s); };

    // Signal input.
    GroupBox_Input =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Input", 8, 254, 292, 73, " Signaleingang ");
    Label_Inputs =
        PlaceControl<TLabel>(this, GroupBox_Input, "Label_Inputs", 8, 20, 88, 13, "Signalquelle");
    ComboBox_Inputs =
        PlaceControl<TComboBox>(this, GroupBox_Input, "ComboBox_Inputs", 104, 16, 180, 21);
    ComboBox_Inputs->SetStyle(csDropDownList);
    ComboBox_Inputs->OnChange = [this](TObject* s) { ComboBox_InputsChange(s); };
    Label_Gain =
        PlaceControl<TLabel>(this, GroupBox_Input, "Label_Gain", 8, 47, 88, 13, "Verstärkung");
    ComboBox_Gain = PlaceControl<TComboBox>(this, GroupBox_Input, "ComboBox_Gain", 104, 43, 80, 21);
    ComboBox_Gain->SetStyle(csDropDownList);
    // The row number is what gets stored under "Gain", so the order of these four entries is part
    // of the settings format. "Auto" is row 3.
    for (const char* gain : {"      1", "    10", "  100", "Auto"})
        ComboBox_Gain->Items()->Add(gain);
    ComboBox_Gain->OnChange = [this](TObject* s) { ComboBox_GainChange(s); };
    Label_SpeedInputs = PlaceControl<TLabel>(this, GroupBox_Input, "Label_SpeedInputs", 8, 78, 88,
                                             13, "Tachoquelle");
    ComboBox_SpeedInputs =
        PlaceControl<TComboBox>(this, GroupBox_Input, "ComboBox_SpeedInputs", 104, 75, 180, 21);
    ComboBox_SpeedInputs->SetStyle(csDropDownList);
    ComboBox_SpeedInputs->OnChange = [this](TObject* s) { ComboBox_SpeedInputsChange(s); };
    // The tacho row starts hidden. It reaches down to 75 + 21 = 96, beyond the group's height of
    // 73, so the group must also grow when the row is shown.
    Label_SpeedInputs->Hide();
    ComboBox_SpeedInputs->Hide();

    // Filter.
    GroupBox_Filter =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Filter", 8, 335, 292, 50, " Filter ");
    Label_fmin =
        PlaceControl<TLabel>(this, GroupBox_Filter, "Label_fmin", 8, 20, 56, 13, "fmin [Hz]");
    VrNumEdit_fmin =
        NumEdit(this, GroupBox_Filter, "VrNumEdit_fmin", 66, 16, 70, 3, 0.1, 10.0, 999.0);
    Label_fmax =
        PlaceControl<TLabel>(this, GroupBox_Filter, "Label_fmax", 146, 20, 60, 13, "fmax [Hz]");
    VrNumEdit_fmax =
        NumEdit(this, GroupBox_Filter, "VrNumEdit_fmax", 208, 16, 76, 3, 11.0, 1000.0, 40000.0);
    VrNumEdit_fmin->OnExit = [this](TObject* s) { VrNumEdit_fminExit(s); };
    VrNumEdit_fmax->OnExit = [this](TObject* s) { VrNumEdit_fmaxExit(s); };

    // Wideband measuring group.
    GroupBox_Measurement =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Measurement", 8, 393, 292, 130, " Messung ");
    Label_Measurand = PlaceControl<TLabel>(this, GroupBox_Measurement, "Label_Measurand", 8, 20, 88,
                                           13, "Messgröße");
    ComboBox_Measurand =
        PlaceControl<TComboBox>(this, GroupBox_Measurement, "ComboBox_Measurand", 104, 16, 180, 21);
    ComboBox_Measurand->SetStyle(csDropDownList);
    ComboBox_Measurand->OnChange = [this](TObject* s) { ComboBox_MeasurandChange(s); };
    Label_UnitList = PlaceControl<TLabel>(this, GroupBox_Measurement, "Label_UnitList", 8, 47, 88,
                                          13, "Einheit");
    ComboBox_Unit =
        PlaceControl<TComboBox>(this, GroupBox_Measurement, "ComboBox_Unit", 104, 43, 100, 21);
    ComboBox_Unit->SetStyle(csDropDownList);
    ComboBox_Unit->OnChange = [this](TObject* s) { ComboBox_UnitChange(s); };
    Label_Parameter = PlaceControl<TLabel>(this, GroupBox_Measurement, "Label_Parameter", 8, 74, 88,
                                           13, "Kennwert");
    ComboBox_Parameter = PlaceControl<TComboBoxWithIndex>(this, GroupBox_Measurement,
                                                          "ComboBox_Parameter", 104, 70, 180, 21);
    ComboBox_Parameter->SetStyle(csOwnerDrawFixed);
    ComboBox_Parameter->OnChange = [this](TObject* s) { ComboBox_ParameterChange(s); };
    Label_TimeWindow = PlaceControl<TLabel>(this, GroupBox_Measurement, "Label_TimeWindow", 8, 101,
                                            94, 13, "Zeitfenster [s]");
    VrNumEdit_TimeWindow = NumEdit(this, GroupBox_Measurement, "VrNumEdit_TimeWindow", 104, 97, 80,
                                   3, 0.1, 1.0, 100.0);
    VrNumEdit_TimeWindow->OnExit = [this](TObject* s) { VrNumEdit_SimpleExit(s); };

    // Order measuring group.
    GroupBox_Order =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Order", 8, 335, 292, 196, " Messung ");
    Label_Parameter_fs =
        PlaceControl<TLabel>(this, GroupBox_Order, "Label_Parameter_fs", 8, 20, 88, 13, "Kennwert");
    ComboBox_Parameter_fs =
        PlaceControl<TComboBox>(this, GroupBox_Order, "ComboBox_Parameter_fs", 104, 16, 180, 21);
    ComboBox_Parameter_fs->SetStyle(csDropDownList);
    ComboBox_Parameter_fs->OnChange = [this](TObject* s) { ComboBox_Parameter_fsChange(s); };
    Label_Order =
        PlaceControl<TLabel>(this, GroupBox_Order, "Label_Order", 8, 47, 88, 13, "Ordnung");
    VrNumEdit_Order1 =
        NumEdit(this, GroupBox_Order, "VrNumEdit_Order1", 104, 43, 44, 0, 1.0, 1.0, 999.0);
    Label_OrderColon =
        PlaceControl<TLabel>(this, GroupBox_Order, "Label_OrderColon", 152, 47, 6, 13, ":");
    VrNumEdit_Order2 =
        NumEdit(this, GroupBox_Order, "VrNumEdit_Order2", 162, 43, 44, 0, 1.0, 1.0, 999.0);
    VrNumEdit_Order1->OnExit = [this](TObject* s) { VrNumEdit_OrderExit(s); };
    VrNumEdit_Order2->OnExit = [this](TObject* s) { VrNumEdit_OrderExit(s); };
    Label_MinSpeed = PlaceControl<TLabel>(this, GroupBox_Order, "Label_MinSpeed", 8, 115, 94, 26,
                                          "Minimale Drehzahl [1/min]");
    Label_MinSpeed->WordWrap = true;
    VrNumEdit_MinSpeed =
        NumEdit(this, GroupBox_Order, "VrNumEdit_MinSpeed", 104, 112, 80, 0, 6.0, 30.0, 600000.0);
    VrNumEdit_MinSpeed->OnExit = [this](TObject* s) { VrNumEdit_SimpleExit(s); };
    Label_BW = PlaceControl<TLabel>(this, GroupBox_Order, "Label_BW", 8, 170, 94, 13,
                                    "Bandbreite des Mitlauffilters");
    ComboBox_BW = PlaceControl<TComboBox>(this, GroupBox_Order, "ComboBox_BW", 104, 166, 100, 21);
    ComboBox_BW->SetStyle(csDropDownList);
    // The position in kBandwidthTexts is kept as bandwidthIndex and stored under "BW". Reordering
    // the texts would change the meaning of settings already saved.
    for (const char* bw : signalrules::kBandwidthTexts)
        ComboBox_BW->Items()->Add(bw);
    ComboBox_BW->OnChange = [this](TObject* s) { ComboBox_BWChange(s); };

    // Speed measuring group.
    GroupBox_Speed =
        PlaceControl<TGroupBox>(this, this, "GroupBox_Speed", 8, 262, 292, 240, " Messung ");
    Label_SpeedMeasurand = PlaceControl<TLabel>(this, GroupBox_Speed, "Label_SpeedMeasurand", 8, 20,
                                                88, 13, "Messgröße");
    ComboBox_SpeedMeasurand =
        PlaceControl<TComboBox>(this, GroupBox_Speed, "ComboBox_SpeedMeasurand", 104, 16, 180, 21);
    ComboBox_SpeedMeasurand->SetStyle(csDropDownList);
    ComboBox_SpeedMeasurand->OnChange = [this](TObject* s) { ComboBox_SpeedMeasurandChange(s); };
    Label_SpeedUnit =
        PlaceControl<TLabel>(this, GroupBox_Speed, "Label_SpeedUnit", 8, 47, 88, 13, "Einheit");
    ComboBox_SpeedUnit =
        PlaceControl<TComboBox>(this, GroupBox_Speed, "ComboBox_SpeedUnit", 104, 43, 80, 21);
    ComboBox_SpeedUnit->SetStyle(csDropDownList);
    ComboBox_SpeedUnit->OnChange = [this](TObject* s) { ComboBox_SpeedUnitChange(s); };
    Label_MyMeasurand = PlaceControl<TLabel>(this, GroupBox_Speed, "Label_MyMeasurand", 8, 74, 94,
                                             13, "Eigene Messgröße");
    Edit_MyMeasurand =
        PlaceControl<TEdit>(this, GroupBox_Speed, "Edit_MyMeasurand", 104, 70, 180, 21);
    Edit_MyMeasurand->MaxLength = 40;
    Edit_MyMeasurand->OnChange = [this](TObject* s) { Edit_MyMeasurandChange(s); };
    Label_MyUnit =
        PlaceControl<TLabel>(this, GroupBox_Speed, "Label_MyUnit", 8, 101, 88, 13, "Einheit");
    Edit_MyUnit = PlaceControl<TEdit>(this, GroupBox_Speed, "Edit_MyUnit", 104, 97, 80, 21);
    Edit_MyUnit->MaxLength = 10;
    Edit_MyUnit->OnChange = [this](TObject* s) { Edit_MyUnitChange(s); };
    // This label, the factor field and Label_DstUnit read as one line: "1 1/min ->", then the
    // factor, then the user's own unit. A factor of 2.5 thus means that one revolution per minute
    // counts as 2.5 of that unit.
    Label_SrcUnit =
        PlaceControl<TLabel>(this, GroupBox_Speed, "Label_SrcUnit", 8, 128, 88, 13, "1 1/min ->");
    VrNumEdit_PulseMultiplier = NumEdit(this, GroupBox_Speed, "VrNumEdit_PulseMultiplier", 104, 124,
                                        80, 3, 0.001, 1.0, 999999.0);
    VrNumEdit_PulseMultiplier->OnExit = [this](TObject* s) { VrNumEdit_PulseMultiplierExit(s); };
    Label_DstUnit =
        PlaceControl<TLabel>(this, GroupBox_Speed, "Label_DstUnit", 190, 128, 60, 13, "");
    VrNumEdit_Offset =
        NumEdit(this, GroupBox_Speed, "VrNumEdit_Offset", 104, 151, 80, 2, -999.0, 0.0, 999.0);
    // Leaving the offset takes both speed factors again.
    VrNumEdit_Offset->OnExit = [this](TObject* s) { VrNumEdit_PulseMultiplierExit(s); };
    Label_MyUnit_Offset =
        PlaceControl<TLabel>(this, GroupBox_Speed, "Label_MyUnit_Offset", 190, 155, 60, 13, "");
    Label_SpeedParameter = PlaceControl<TLabel>(this, GroupBox_Speed, "Label_SpeedParameter", 8,
                                                213, 88, 13, "Kennwert");
    ComboBox_SpeedParameter =
        PlaceControl<TComboBox>(this, GroupBox_Speed, "ComboBox_SpeedParameter", 104, 209, 120, 21);
    ComboBox_SpeedParameter->SetStyle(csDropDownList);
    ComboBox_SpeedParameter->OnChange = [this](TObject* s) { ComboBox_SpeedParameterChange(s); };

    // The frame is created here so that the constructor can hand it the channel. It stands beside
    // the groups as a view of its own and is positioned in LayoutAfterConstruction.
    Frame_Acoustic = new TFrame_Acoustic(this);

    // Footer with its separator line.
    Panel_Footer = PlaceControl<TPanel>(this, this, "Panel_Footer", 0, 380, 300, 20);
    Panel_Footer->BevelOuter = bvNone;
    Panel_Footer->SetAlign(alBottom);
    Label_Link = PlaceControl<TLabel>(this, Panel_Footer, "Label_Link", 8, 3, 120, 13, "");
    Label_Company = PlaceControl<TLabel>(this, Panel_Footer, "Label_Company", 130, 3, 170, 13, "");
    Label_Company->SetAutoSize(false);
    Label_Company->SetBounds(130, 3, 170, 13);
    Label_Company->Alignment = taRightJustify;
    Bevel_Footer = PlaceControl<TBevel>(this, this, "Bevel_Footer", 0, 378, 300, 2);
}

// Changes a radio button without running its click handler, by taking the handler off for the
// moment of the change. The explicit nullptr is needed because a moved-from function object may
// still hold something callable. Callers must do themselves whatever the handler would have done,
// as SetStoredConfiguration does for the count field.
void TForm_Pellam::SetCheckedQuietly(TRadioButton* button, bool checked) {
    TNotifyEvent handler = std::move(button->OnClick);
    button->OnClick = nullptr;
    button->SetChecked(checked);
    button->OnClick = std::move(handler);
}

// Brings the controls and the fields that mirror them to the same start state, then works out the
// sizes. The order group and the speed group are hidden before ComputeExpandedHeight, which counts
// visible groups only. The window starts in its compressed view.
void TForm_Pellam::LayoutAfterConstruction() {
    ComboBox_Gain->SetItemIndex(0);
    ComboBox_GainChange(nullptr);
    // Codes 0 to 5 are offered for each type; ActivateInputs adds 6 to 10 for type 120. Selection
    // goes by code, so the field parameter holds the same 5 that is passed to SetItemIndexOf.
    for (int code = 0; code <= 5; ++code)
        ComboBox_Parameter->AppendItem(ParameterText(code), code);
    ComboBox_Parameter->ActivateList(0);
    ComboBox_Parameter->SetItemIndexOf(5);
    parameter = 5;
    ComboBox_BW->SetItemIndex(2);
    bandwidthIndex = 2;
    Label_DstUnit->SetCaption(Edit_MyUnit->Text());
    Label_MyUnit_Offset->SetCaption(Edit_MyUnit->Text());
    SetCheckedQuietly(RadioButton_Wideband, true);
    measMode = 0;
    ComboBox_Averaging->SetItemIndexOf(0);
    statSelection = 0;

    GroupBox_Order->Hide();
    GroupBox_Speed->Hide();
    ArrangeGroups();
    expandedHeight = ComputeExpandedHeight();
    CompressView();
    // The start button's right edge sets the client width: 228 + 72 = 300, which is also the width
    // of both status bars and the footer. Moving the button therefore resizes the window.
    SetClientWidth(VrPowerButton_Start->Left() + VrPowerButton_Start->Width());
    Frame_Acoustic->Hide();
    Frame_Acoustic->SetLeft(0);
    Frame_Acoustic->SetTop(Panel_Mode->Top() + Panel_Mode->Height() + 5);
}

// A code without a text gives an empty string instead of passing a null pointer to the
// translation. The text is translated at each call, so list entries made from it already carry the
// translation of that moment.
UnicodeString TForm_Pellam::ParameterText(int code) {
    const char* text = signalrules::ParameterText(code);
    return text != nullptr ? T(text) : UnicodeString();
}

UnicodeString TForm_Pellam::ParameterStatusText(int code) {
    const char* text = signalrules::ParameterShortText(code);
    return text != nullptr ? T(text) : UnicodeString();
}

// Stacks the groups below the input group, 8 pixels apart; the order group
// takes the filter group's place, the speed group sits below the input.
void TForm_Pellam::ArrangeGroups() {
    // Must run again whenever the input group moves or changes its height. At start, 254 + 73 + 8
    // puts the filter, order and speed groups at 335, and the measuring group follows at 335 + 50
    // + 8 = 393. For types 110 and 111 the input group starts at 146, which gives 227 and 285.
    const int below = GroupBox_Input->Top() + GroupBox_Input->Height() + 8;
    GroupBox_Filter->SetTop(below);
    GroupBox_Measurement->SetTop(GroupBox_Filter->Top() + GroupBox_Filter->Height() + 8);
    GroupBox_Order->SetTop(below);
    GroupBox_Speed->SetTop(below);
    GroupBox_Speed->SetLeft(GroupBox_Measurement->Left());
    GroupBox_Order->SetLeft(GroupBox_Filter->Left());
}

// Finds the lowest bottom edge among the visible groups that sit directly on the window, then adds
// the footer and a margin of 6. Hidden or re-parented groups do not count, so visibility and
// positions must be settled first. If the measuring group is lowest, ending at 393 + 130 = 523, a
// footer of 20 gives 549. The settings button's bottom, 138 at start, is the least value.
int TForm_Pellam::ComputeExpandedHeight() {
    int bottom = Button_Settings->Top() + Button_Settings->Height();
    TControl* const groups[] = {Panel_Mode,      Panel_Statistics,     ComboBox_Averaging,
                                GroupBox_Filter, GroupBox_Measurement, GroupBox_Order,
                                GroupBox_Speed,  Frame_Acoustic};
    for (TControl* g : groups)
        if (g && g->Visible() && g->Parent() == this)
            bottom = std::max(bottom, g->Top() + g->Height());
    if (GroupBox_Input->Visible() && GroupBox_Input->Parent() == this)
        bottom = std::max(bottom, GroupBox_Input->Top() + GroupBox_Input->Height());
    return bottom + Panel_Footer->Height() + 6;
}

void TForm_Pellam::Localize() {
    // The base chooses the instrument language when one is set.
    TForm_VAZInstrument::Localize();
    // Reaches only the texts present at this moment. Lists filled later, as in ActivateInputs,
    // pass their entries through T themselves.
    TranslateComponent(this, MeterDomain);
}

int TForm_Pellam::ApplyTypeNumber(unsigned typeNumber) {
    return ActivateInputs(static_cast<int>(typeNumber));
}

// Sets the window up for one type. Types 110 and 111 lose the mode and statistics controls and
// keep the wideband view; type 120 keeps them and gets its lists filled. An unknown type returns
// -100 before TypeNumber or the input is touched.
int TForm_Pellam::ActivateInputs(int type) {
    if (type == 110 || type == 111) {
        Bevel_Statistics->Hide();
        Panel_Mode->Hide();
        Panel_Statistics->Hide();
        ComboBox_Averaging->Hide();
        // The input group moves up into the space of the hidden controls: 116 + 22 + 8 = 146.
        // ArrangeGroups has to follow, as it stacks the other groups from this position, and the
        // height comes last.
        GroupBox_Input->SetTop(Button_Settings->Top() + Button_Settings->Height() + 8);
        ArrangeGroups();
        expandedHeight = ComputeExpandedHeight();
    } else if (type == 120) {
        // A repeated set-up must not add the codes twice.
        if (!ComboBox_Parameter->GetItem(0, 6))
            for (int code = 6; code <= 10; ++code)
                ComboBox_Parameter->AppendItem(ParameterText(code), code);
        // The list is activated again after the codes were added, then code 5 is selected and
        // copied to parameter. Each selection below is paired with its field in the same way, so a
        // repeated set-up also returns the type 120 settings to their defaults.
        ComboBox_Parameter->ActivateList(0);
        ComboBox_Parameter->SetItemIndexOf(5);
        parameter = 5;
        // Clearing first lets the set-up run repeatedly without doubling the entries. The texts go
        // through T because the window's own translation ran earlier, in the constructor.
        ComboBox_Parameter_fs->Items()->Clear();
        for (const char* text : signalrules::kOrderParameterTexts)
            ComboBox_Parameter_fs->Items()->Add(T(text));
        ComboBox_Parameter_fs->SetItemIndex(1);
        fsParameter = 1;
        ComboBox_SpeedMeasurand->Items()->Clear();
        ComboBox_SpeedMeasurand->Items()->Add(T("Drehzahl"));
        ComboBox_SpeedMeasurand->Items()->Add(T("Eigene Messgröße"));
        ComboBox_SpeedMeasurand->SetItemIndex(0);
        ComboBox_SpeedParameter->Items()->Clear();
        ComboBox_SpeedParameter->Items()->Add(T("Momentanwert"));
        ComboBox_SpeedParameter->Items()->Add(T("Mittelwert"));
        ComboBox_SpeedParameter->SetItemIndex(1);
        speedParameter = 1;
        userFactor = 1.0;
        userOffset = 0.0;
        ComboBox_SpeedUnit->Items()->Clear();
        for (const char* unit : signalrules::kSpeedUnitTexts)
            ComboBox_SpeedUnit->Items()->Add(unit);
        ComboBox_SpeedUnit->SetItemIndex(0);
        speedUnit = 0;
    } else {
        return -100;
    }
    TypeNumber = type;
    ActivateInput(channel->GetInput24());
    // The brand line sits one pixel lower than the link once both are free.
    Label_Company->SetAnchors(TAnchors{akLeft, akTop});
    Label_Link->SetAnchors(TAnchors{akLeft, akTop});
    Label_Company->SetTop(Label_Link->Top() + 1);
    return SetCaption();
}

// ---------------------------------------------------------------- settings

int TForm_Pellam::GetConfiguration(TStringList* list) {
    // Writes the settings as "name=value" lines, which SetStoredConfiguration reads back under the
    // same names. A new setting has to be added in both places. Without a list nothing is written
    // and -100 is returned.
    if (!list)
        return -100;
    TForm_VAZInstrument::GetConfiguration(list);
    VAZInput* signal = SignalInput();
    InstrumentInput24T* input = channel->GetInput24();
    list->Add("Input 0=" + (signal ? signal->GetChannelID() : UnicodeString()));
    list->Add("Gain=" + IntToStr(ComboBox_Gain->ItemIndex()));
    list->Add("fmin=" + VrNumEdit_fmin->Text());
    list->Add("fmax=" + VrNumEdit_fmax->Text());
    list->Add("tWindow=" + VrNumEdit_TimeWindow->Text());
    const int timeIndex = input->GetActiveTimeIndex();
    // The indexes -2 and -1 are written as they are; anything lower becomes 0. So -1 stays -1,
    // while -3 is stored as 0.
    list->Add("Measurand=" + IntToStr(timeIndex < -2 ? 0 : timeIndex));
    list->Add("Unit=" + IntToStr(ComboBox_Unit->ItemIndex()));
    // Stores the parameter's code, whereas "Unit" above stores a list position. The code stays
    // valid when the list holds other entries, as it does between type 120 and the other types.
    list->Add("Parameter=" + IntToStr(ComboBox_Parameter->GetValue()));
    if (TypeNumber != 120)
        return 0;
    VAZInput* tacho = TachoInput();
    list->Add("DInput 0=" + (tacho ? tacho->GetDChannelID() : UnicodeString()));
    list->Add("MeasMode=" + IntToStr(measMode));
    // statSelection holds the entry's code, not its row: "Mittel" is stored as 2 although it
    // stands in row 1. Reading turns the code back into a row.
    list->Add("StatMode=" + IntToStr(statSelection));
    list->Add("StatInterval=" + UnicodeString(RadioButton_AvgIntervall->Checked() ? "1" : "0"));
    list->Add("StatNumValues=" + VrNumEdit_NumAvg->Text());
    list->Add("fsParameter=" + IntToStr(fsParameter));
    list->Add("BW=" + IntToStr(bandwidthIndex));
    list->Add("Order1=" + VrNumEdit_Order1->Text());
    list->Add("Order2=" + VrNumEdit_Order2->Text());
    list->Add("MinSpeed=" + VrNumEdit_MinSpeed->Text());
    list->Add("SpeedMeasurand=" + IntToStr(ComboBox_SpeedMeasurand->ItemIndex()));
    list->Add("SpeedUnit=" + IntToStr(ComboBox_SpeedUnit->ItemIndex()));
    list->Add("SpeedParameter=" + IntToStr(ComboBox_SpeedParameter->ItemIndex()));
    list->Add("MyMeasurand=" + Edit_MyMeasurand->Text());
    list->Add("MyUnit=" + Edit_MyUnit->Text());
    list->Add("PulseMultiplier=" + VrNumEdit_PulseMultiplier->Text());
    list->Add("Offset=" + VrNumEdit_Offset->Text());
    Frame_Acoustic->GetConfiguration(list);
    return 0;
}

// Looks the stored input up by its ID and selects it. A missing key reads as an empty ID, and an
// ID that is not found leaves the present selection alone. The box is refilled first so that the
// index fits its rows. The change handler is called by hand because setting ItemIndex from code
// does not raise OnChange.
void TForm_Pellam::SelectSignalInput(ConfigIOT& config) {
    InstrumentInput24T* input = channel->GetInput24();
    const int index = input->IndexOfInputID(config.Read("Input 0", ""));
    if (index < 0)
        return;
    input->UpdateInputBox(ComboBox_Inputs);
    ComboBox_Inputs->SetItemIndex(index);
    ComboBox_InputsChange(nullptr);
}

// Works like SelectSignalInput, but on the tacho side: it looks in GetInput1 for the ID stored
// under "DInput 0", which GetConfiguration writes from GetDChannelID.
void TForm_Pellam::SelectTachoInput(ConfigIOT& config) {
    InstrumentInput1T* input = channel->GetInput1();
    const int index = input->IndexOfInputID(config.Read("DInput 0", ""));
    if (index < 0)
        return;
    input->UpdateInputBox(ComboBox_SpeedInputs);
    ComboBox_SpeedInputs->SetItemIndex(index);
    ComboBox_SpeedInputsChange(nullptr);
}

// A missing edge keeps its present value, so a configuration may bring only one of them. Both are
// handed over in one call, so the pair is judged together and not edge by edge. Only on the answer
// 1 are the fields refilled and the corners checked against the current input, which is why the
// input must be selected first.
void TForm_Pellam::ApplyBandEdges(ConfigIOT& config) {
    const double low = config.Read("fmin", VrNumEdit_fmin->Value());
    const double high = config.Read("fmax", VrNumEdit_fmax->Value());
    if (range->ChangeLoHi(low, high) == 1) {
        range->FillValues();
        CheckCorners(range.get(), SignalInput());
    }
}

// The kind decides how much is taken over: 0 picks the inputs and opens the matching view, 1
// restores a full set of stored settings, 3 changes the band edges only. These three go on to set
// the brand, show the window and perhaps start it; any other kind returns before that.
void TForm_Pellam::SetConfiguration(ConfigIOT* config, unsigned kind) {
    TForm_VAZInstrument::SetConfiguration(config, kind);
    if (!config)
        return;
    switch (kind) {
    case 0: {
        SelectSignalInput(*config);
        if (TypeNumber == 120)
            SelectTachoInput(*config);
        VAZInput* signal = SignalInput();
        // The acoustic mode is offered only if the input's cut-off lies above 20000 Hz. Exactly
        // 20000 is not enough, and without a signal input the button is hidden.
        RadioButton_Acoustic->SetVisible(signal && signal->GetAATPCutOffFreqHz() > 20000.0);
        UpdateBearingParameters();
        RadioButton_WidebandClick(nullptr);
        break;
    }
    case 1:
        SetStoredConfiguration(*config);
        break;
    case 3:
        // With neither edge present this leaves the switch only, so the window is still shown
        // below.
        if (!config->Contains("fmin") && !config->Contains("fmax"))
            break;
        ApplyBandEdges(*config);
        // A running wideband measurement is switched on again after the new edges are in place.
        // The other modes, and a window that is switched off, only keep the values.
        if (SwitchedOn && measMode == 0)
            SwitchOn();
        break;
    default:
        return;
    }
    InitializeCompany();
    Show();
    // Comes last, so a measurement starts with all settings applied. A disabled start button also
    // blocks this automatic start.
    if (config->Read("SwitchedOn", false) && VrPowerButton_Start->Enabled())
        SwitchOn();
}

// Restores settings in order of dependence: the input first, then gain and band, then measurand,
// parameter and unit, and finally the parts for type 120. Setting a control from code does not
// stand in for the user's action, so the handlers are called by hand after each step that needs
// them.
void TForm_Pellam::SetStoredConfiguration(ConfigIOT& config) {
    const int version = GetConfigVersion(&config);
    SelectSignalInput(config);

    int gain = config.Read("Gain", 0);
    // The list has rows 0 to 3, so a stored 4 would fail the range check below and be dropped. It
    // is mapped to row 3, "Auto", instead.
    if (gain == 4)
        gain = 3;
    if (gain >= 0 && gain < ComboBox_Gain->Items()->Count()) {
        ComboBox_Gain->SetItemIndex(gain);
        ComboBox_GainChange(ComboBox_Gain);
    }

    ApplyBandEdges(config);
    VrNumEdit_TimeWindow->SetValue(config.Read("tWindow", VrNumEdit_TimeWindow->Value()));

    InstrumentInput24T* input = channel->GetInput24();
    if (input->GetCurrentInput()) {
        const int measurand = input->SetTimeIndexConfiguration(config, "", 0);
        ComboBox_Measurand->SetItemIndex(measurand);
        ComboBox_MeasurandChange(nullptr);
    }

    ComboBox_Parameter->SetItemIndexOf(config.Read("Parameter", 5));
    ComboBox_ParameterChange(nullptr);
    // The default is read at this point, after the measurand and parameter handlers have run.
    // Without a stored unit, the selection they left therefore stays.
    ComboBox_Unit->SetItemIndex(config.Read("Unit", ComboBox_Unit->ItemIndex()));
    ComboBox_UnitChange(nullptr);

    if (TypeNumber != 120) {
        RadioButton_WidebandClick(nullptr);
        return;
    }
    SelectTachoInput(config);
    const int fs = config.Read("fsParameter", ComboBox_Parameter_fs->ItemIndex());
    // A stored index outside the list is ignored, which keeps the control and its field in step.
    // The bandwidth below is guarded the same way.
    if (fs >= 0 && fs < ComboBox_Parameter_fs->Items()->Count()) {
        ComboBox_Parameter_fs->SetItemIndex(fs);
        fsParameter = fs;
    }
    const int bw = config.Read("BW", ComboBox_BW->ItemIndex());
    if (bw >= 0 && bw < ComboBox_BW->Items()->Count()) {
        ComboBox_BW->SetItemIndex(bw);
        bandwidthIndex = bw;
    }
    VrNumEdit_Order1->SetValue(config.Read("Order1", VrNumEdit_Order1->Value()));
    VrNumEdit_Order2->SetValue(config.Read("Order2", VrNumEdit_Order2->Value()));
    VrNumEdit_MinSpeed->SetValue(config.Read("MinSpeed", VrNumEdit_MinSpeed->Value()));
    ComboBox_SpeedMeasurand->SetItemIndex(
        config.Read("SpeedMeasurand", ComboBox_SpeedMeasurand->ItemIndex()));
    ComboBox_SpeedMeasurandChange(nullptr);
    ComboBox_SpeedUnit->SetItemIndex(config.Read("SpeedUnit", ComboBox_SpeedUnit->ItemIndex()));
    ComboBox_SpeedUnitChange(nullptr);
    ComboBox_SpeedParameter->SetItemIndex(
        config.Read("SpeedParameter", ComboBox_SpeedParameter->ItemIndex()));
    ComboBox_SpeedParameterChange(nullptr);
    // Row 0 is the plain speed, which has no name, unit or factor of its own. Only for the user's
    // own measurand are these read; the unit and exit handlers then run so that the new texts and
    // factors are taken over.
    if (ComboBox_SpeedMeasurand->ItemIndex() > 0) {
        Edit_MyMeasurand->SetText(config.Read("MyMeasurand", ""));
        Edit_MyUnit->SetText(config.Read("MyUnit", ""));
        VrNumEdit_PulseMultiplier->SetValue(
            config.Read("PulseMultiplier", VrNumEdit_PulseMultiplier->Value()));
        VrNumEdit_Offset->SetValue(config.Read("Offset", VrNumEdit_Offset->Value()));
        ComboBox_SpeedUnitChange(nullptr);
        VrNumEdit_PulseMultiplierExit(nullptr);
        VrNumEdit_OffsetExit(nullptr);
    }
    Frame_Acoustic->SetConfiguration(config);
    // From version 108 on the mode is stored as "MeasMode"; older settings carry a number from 0
    // to 3 under "SensorInputs".
    if (version >= 108) {
        const int mode = config.Read("MeasMode", 0);
        TRadioButton* const buttons[] = {RadioButton_Wideband, RadioButton_fSelective,
                                         RadioButton_Speed, RadioButton_Acoustic};
        if (mode >= 0 && mode <= 3) {
            // The buttons are listed in mode order, so the mode serves as index. Checking the
            // button quietly and then calling its handler makes the handler run once, with
            // measMode and the button already set.
            measMode = mode;
            SetCheckedQuietly(buttons[mode], true);
            if (mode <= 1)
                RadioButton_WidebandClick(nullptr);
            else if (mode == 2)
                RadioButton_SpeedClick(nullptr);
            else
                RadioButton_AcousticClick(nullptr);
        }
    } else {
        const int mode = config.Read("SensorInputs", 0);
        if (mode >= 0 && mode <= 3)
            measMode = mode;
    }
    const int statMode = config.Read("StatMode", 0);
    // Turns the code back into a row of the averaging list: a stored 2 gives row 1, "Mittel",
    // whose code is again 2. Reading GetValue afterwards keeps statSelection equal to what the
    // list shows.
    if (statMode >= 0 && statMode <= 3) {
        ComboBox_Averaging->SetItemIndex(3 - statMode);
        statSelection = ComboBox_Averaging->GetValue();
    }
    // A missing key reads as false and so selects the window of values. As both buttons are set
    // without their handler, the count field must be enabled or disabled here.
    const bool interval = config.Read("StatInterval", false);
    SetCheckedQuietly(RadioButton_AvgIntervall, interval);
    SetCheckedQuietly(RadioButton_AvgWindow, !interval);
    VrNumEdit_NumAvg->SetEnabled(RadioButton_AvgWindow->Checked());
    VrNumEdit_NumAvg->SetValue(config.Read("StatNumValues", VrNumEdit_NumAvg->Value()));
}

// Disabling a group blocks the controls inside it without changing their own enabled state, so the
// count field, for instance, comes back as it was. The start, copy, clone and view buttons are not
// in the list and stay usable.
void TForm_Pellam::SetSettingsReadOnly(bool readOnly) {
    TControl* const controls[] = {Panel_Mode,      Panel_Statistics,     GroupBox_Input,
                                  GroupBox_Filter, GroupBox_Measurement, GroupBox_Speed,
                                  GroupBox_Order,  Frame_Acoustic,       ComboBox_Averaging};
    for (TControl* control : controls)
        control->SetEnabled(!readOnly);
}

int TForm_Pellam::ApplyCompany(int brand) {
    const auto b = static_cast<unsigned>(brand);
    Label_Company->SetCaption(GetCompanyCopyright(b, 2002));
    Label_Link->SetCaption(GetCompanyWebAddress(b));
    Label_Link->Hint = GetCompanyURL(b);
    Label_Link->SetLeft(8);
    const TColor color = GetCompanyColor(b);
    Label_Company->Font().Color = color;
    Label_Link->Font().Color = color;
    // The narrow window may need a second footer row; the views' heights
    // follow the footer's.
    const int footerHeight = Panel_Footer->Height();
    if (LayOutBrandFooter(Panel_Footer, nullptr, Label_Link, Label_Company) != footerHeight) {
        expandedHeight = ComputeExpandedHeight();
        if (Expanded)
            ExpandView();
        else
            CompressView();
    }
    return 0;
}

void TForm_Pellam::FormClose(TObject* Sender, TCloseAction& Action) {
    // The measurement is stopped before the base handles the closing, while the window and its
    // channel are still complete.
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

void TForm_Pellam::Button_CloneClick(TObject*) {
    Clone();
}

// Answers null without a channel, as during destruction, and hands on whatever the input reports
// as current. Callers check the result before using it.
VAZInput* TForm_Pellam::SignalInput() const {
    return channel ? channel->GetInput24()->GetCurrentInput() : nullptr;
}

// True only if an input is selected, it has a sensor, and that sensor measures sound pressure. A
// gap anywhere in this chain counts as no microphone.
bool TForm_Pellam::HasMicrophone() const {
    VAZInput* signal = SignalInput();
    Sensor* sensor = signal ? signal->GetSensor() : nullptr;
    return sensor && sensor->GetQuantityID() == kSoundPressure;
}

// An inactive tacho input counts as none, even if one is selected. GetConfiguration then stores an
// empty "DInput 0".
VAZInput* TForm_Pellam::TachoInput() const {
    if (!channel || !channel->GetInput1()->IsActive())
        return nullptr;
    return channel->GetInput1()->GetCurrentInput();
}

// Returns 0 when averaging runs over the measuring time. The count field starts at 1, so 0 cannot
// be confused with a window length; a count of 10 gives 10.
int TForm_Pellam::StatisticsLength() const {
    return RadioButton_AvgWindow->Checked() ? static_cast<int>(VrNumEdit_NumAvg->Value()) : 0;
}

// Connects one of the slots 0 to 3 to a parent module; a null parent, a slot outside that range or
// an empty slot gives -100, otherwise the parent's own result is returned.
int TForm_Pellam::ConnectSlot(int slot, VAZModule* parent) {
    if (!parent || slot < 0 || slot > 3 || !slots[slot].endpoint)
        return -100;
    VAZEndpoint* endpoint = slots[slot].endpoint;
    // The mask has one bit set, at the position of the native input: input 2 gives 1 << 2 = 4. It
    // is narrowed to eight bits, so the input number has to be between 0 and 7.
    const auto mask = static_cast<unsigned char>(1u << endpoint->GetNativeInput());
    return parent->ConnectChildModule(endpoint, mask, false);
}
