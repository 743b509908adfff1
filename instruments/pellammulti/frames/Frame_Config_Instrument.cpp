/*
 * Builds the settings page for the instrument's frequency limits and the alternative DIN
 * 4150-3:2016 evaluation, and keeps its controls in step with each other. The constructor, a click
 * and SetConfiguration end in the same two handlers, which switch the edit field and the warning's
 * colour and have the DIN 4150 window update its captions. HideFir2016Option takes the alternative
 * evaluation off the page and closes the gap.
 */
#include "Frame_Config_Instrument.h"

#include "Frame_Config_Read.h"
#include "Pellam4150Form.h"
#include "PellamMultiForm.h"

#include "Inihelper.h"
#include "Vr.h"

#include <cmath>
#include <iterator>

namespace {

// Puts a wrapping text at the common left edge and width; Panel_Config_Instrument must exist
// before the first call.
TLabel* PlaceInstrumentText(TFrame_Config_Instrument* frame, const char* name, int top, int height,
                            const char* caption) {
    auto* label =
        PlaceFixedLabel(frame, frame->Panel_Config_Instrument, name, 8, top, 249, height, caption);
    label->WordWrap = true;
    return label;
}

} // namespace

TFrame_Config_Instrument::TFrame_Config_Instrument(TComponent* AOwner) : TFrame(AOwner) {
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 266, 284);
    Panel_Config_Instrument =
        PlaceControl<TPanel>(this, this, "Panel_Config_Instrument", 0, 0, 266, 284);
    Panel_Config_Instrument->SetCaption("");
    Panel_Config_Instrument->BevelOuter = bvLowered;
    Panel_Config_Instrument->SetAlign(alClient);
    Label20 =
        PlaceInstrumentText(this, "Label20", 8, 40,
                            "Die DIN4150 sieht gewöhnlich einen Frequenzbereich bis 80Hz vor. "
                            "In bestimmten Fällen (Sprengungen) können aber auch höhere "
                            "Frequenzen wichtig sein.");
    Label18 = PlaceInstrumentText(this, "Label18", 56, 16, "Grenzfrequenz des Messgerätes");
    ComboBox_LimitFrequency = PlaceControl<TComboBox>(this, Panel_Config_Instrument,
                                                      "ComboBox_LimitFrequency", 8, 74, 100, 21);
    ComboBox_LimitFrequency->SetStyle(csDropDownList);
    ComboBox_LimitFrequency->Items()->Add("  80 Hz");
    ComboBox_LimitFrequency->Items()->Add("315 Hz");
    // No entry is preselected; the choice comes from the user or from SetConfiguration.
    ComboBox_LimitFrequency->SetItemIndex(-1);
    Bevel1 = PlaceControl<TBevel>(this, Panel_Config_Instrument, "Bevel1", 8, 98, 249, 4);
    Label3 =
        PlaceInstrumentText(this, "Label3", 104, 52,
                            "Die DIN4150-3:2016 erlaubt ein alternatives Auswerteverfahren zur "
                            "Frequenzbewertung bei Messung kurzzeitiger Erschütterungen am "
                            "Fundament. (DIN 4150-3:2016 Anhang B)");
    CheckBox_FIR2016 = PlaceControl<TCheckBox>(this, Panel_Config_Instrument, "CheckBox_FIR2016", 8,
                                               158, 249, 17, "Alternative Bewertung  verwenden");
    Bevel7 = PlaceControl<TBevel>(this, Panel_Config_Instrument, "Bevel7", 8, 178, 249, 4);
    Label1 = PlaceInstrumentText(this, "Label1", 184, 16, "Untere Grenzfrequenz");
    CheckBox_HP = PlaceControl<TCheckBox>(this, Panel_Config_Instrument, "CheckBox_HP", 8, 200, 249,
                                          17, "Eigene Grenzfrequenz verwenden");
    Label2 = PlaceControl<TLabel>(this, Panel_Config_Instrument, "Label2", 8, 224, 140, 13,
                                  "Abweichende Grenzfrequenz");
    VrNumEdit_HP =
        PlaceControl<VAzNumEdit>(this, Panel_Config_Instrument, "VrNumEdit_HP", 150, 220, 50, 21);
    VrNumEdit_HP->SetDecimals(1);
    VrNumEdit_HP->SetupValues(50, 0.8, 0.1);
    Label4 = PlaceControl<TLabel>(this, Panel_Config_Instrument, "Label4", 204, 224, 20, 13, "Hz");
    Label_HPWarning = PlaceInstrumentText(
        this, "Label_HPWarning", 246, 32,
        "Messungen mit von 0,8 Hz abweichender Grenzfrequenz entsprechen nicht DIN4150!");
    Label_HPWarning->Font().Style << fsBold;
    Label_HPWarning->Font().Color = clRed;
    // Anchored to the bottom edge, these controls follow a change of the frame's height, which
    // HideFir2016Option has to allow for.
    const TAnchors bottom{akLeft, akBottom};
    for (TControl* control : std::initializer_list<TControl*>{
             Bevel7, Label1, CheckBox_HP, Label2, VrNumEdit_HP, Label4, Label_HPWarning})
        control->SetAnchors(bottom);
    CheckBox_HP->OnClick = [this](TObject* sender) { CheckBox_HPClick(sender); };
    CheckBox_FIR2016->OnClick = [this](TObject* sender) { CheckBox_FIR2016Click(sender); };
    // Run once by hand, so that the edit field, the warning's colour and the captions match the
    // check boxes before the first click.
    CheckBox_HPClick(nullptr);
    CheckBox_FIR2016Click(nullptr);
}

// The edit field can be used only while the own limit is switched on; the warning stays visible
// either way and merely turns red.
void TFrame_Config_Instrument::CheckBox_HPClick(TObject* /*sender*/) {
    const bool own = CheckBox_HP->Checked();
    VrNumEdit_HP->SetEnabled(own);
    Label_HPWarning->Font().Color = own ? clRed : clWindowText;
}

// Acts for type numbers 131 to 134 of the DIN 4150 window; with another window or type number the
// click changes no captions.
void TFrame_Config_Instrument::CheckBox_FIR2016Click(TObject* /*sender*/) {
    auto* din4150 = dynamic_cast<TForm_Pellam4150*>(window);
    if (din4150 == nullptr || din4150->TypeNumber < 131 || din4150->TypeNumber > 134)
        return;
    din4150->UpdateFir2016Captions(CheckBox_FIR2016->Checked());
}

void TFrame_Config_Instrument::HideFir2016Option() {
    auto* din4150 = dynamic_cast<TForm_Pellam4150*>(window);
    // The flag makes a second call do nothing; without it each call would move the controls up by
    // another 90 pixels.
    if (fir2016Hidden || din4150 == nullptr || !din4150->IsDin4150Part3Edition1999())
        return;
    fir2016Hidden = true;
    Bevel7->SetVisible(false);
    CheckBox_FIR2016->SetVisible(false);
    Label3->SetVisible(false);
    constexpr int Shift = 90;
    // The controls hang on the bottom edge, which the lower frame moves as
    // well: they end up exactly 90 pixels higher.
    TControl* const moved[] = {Label1, CheckBox_HP, Label2, VrNumEdit_HP, Label_HPWarning, Label4};
    int tops[std::size(moved)];
    // The positions are noted before the height changes, because the anchors move the controls
    // with it. Setting them from the noted values gives one shift, not two: Label1 goes from 184
    // to 94 while a height of 284 becomes 194.
    for (std::size_t i = 0; i < std::size(moved); ++i)
        tops[i] = moved[i]->Top();
    SetHeight(Height() - Shift);
    for (std::size_t i = 0; i < std::size(moved); ++i)
        moved[i]->SetTop(tops[i] - Shift);
}

void TFrame_Config_Instrument::SetConfiguration(ConfigIOT& config) {
    multi_frames::ReadItemIndex(config, "FrequencyLimit", ComboBox_LimitFrequency);
    multi_frames::ReadCheckBox(config, "AlternativeHP", CheckBox_HP);
    multi_frames::ReadNumberEdit(config, "FrequencyHP", VrNumEdit_HP);
    // Written as the number 0 or 1.
    const double fir = config.Read("FIR2016", CheckBox_FIR2016->Checked() ? 1.0 : 0.0);
    // Another value, such as 0.5, leaves the check box as it is; its present state is also what
    // Read is given as the default.
    if (fir == 0.0 || fir == 1.0)
        CheckBox_FIR2016->SetChecked(fir == 1.0);
    // Called here as well, so that the edit field, the warning and the captions follow the values
    // just read.
    CheckBox_HPClick(nullptr);
    CheckBox_FIR2016Click(nullptr);
}
