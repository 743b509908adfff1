/*
 * Keeps one plane's tolerance in step between its edit field, the settings and the channel. Values
 * entered, loaded or reinterpreted for a new aim all go through VrNumEdit_ToleranceExit, which
 * reads the edit back and notifies the channel. The edit must therefore hold the wanted number
 * before that handler runs.
 */
#include "TFrame_Tolerance.h"

#include "BalancerText.h"
#include "Classes.h"
#include "EquonChannel.h"
#include "Inihelper.h"
#include "TForm_Equon.h"
#include "TFrame_Unit.h"

TFrame_Tolerance::TFrame_Tolerance(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 281, 57);
    GroupBox = PlaceControl<TGroupBox>(this, this, "GroupBox", 0, 0, 281, 57, " Toleranz Ebene ");
    GroupBox->SetAlign(alNone);
    Label_Tolerance = PlaceControl<TLabel>(this, GroupBox, "Label_Tolerance", 8, 24, 150, 13, "");
    Image_Tolerance = PlaceControl<TImage>(this, GroupBox, "Image_Tolerance", 160, 16, 28, 28);
    VrNumEdit_Tolerance =
        PlaceControl<VrNumEdit>(this, GroupBox, "VrNumEdit_Tolerance", 192, 20, 49, 21);
    Label_ToleranceUnit =
        PlaceControl<TLabel>(this, GroupBox, "Label_ToleranceUnit", 246, 24, 32, 13, "");
    VrNumEdit_Tolerance->OnExit = [this](TObject* s) { VrNumEdit_ToleranceExit(s); };

    Tolerance.Key = "Tolerance";
    Tolerance.Value = 1.0;
    // The range starts just above 0, so it covers neither zero nor negative tolerances.
    Tolerance.Lower = 1e-24;
    Tolerance.Upper = 1e9;
    Tolerance.Unit = nullptr;
    // The edit holds the default, so that the first aim applied takes 1 in
    // its unit rather than an empty edit's 0.
    GUIParamT<double>::ToEdit(&Tolerance, VrNumEdit_Tolerance);
}

void TFrame_Tolerance::SetChannel(EquonChannel* channel) {
    Channel = channel;
    Units = channel ? channel->Frame_Unit : nullptr;
    if (!channel)
        return;
    GroupBox->SetCaption(BalancerTr(" Toleranz Ebene ") + PlaneLetter(channel->GetPlane()));
    GroupBox->Font().Color = channel->GetPlaneColor();
}

void TFrame_Tolerance::ApplyBalanceAim() {
    if (!Channel)
        return;
    // Without a window the aim falls back to 1, the unbalance aim.
    const int aim = Channel->Window ? Channel->Window->MainParams.BalanceAim : 1;
    aimRow_ = ToleranceAimRow(aim);
    Label_Tolerance->SetCaption(BalancerTr(ToleranceAimLabel(aim)));
    Label_ToleranceUnit->SetCaption(Units ? Units->GetUnitName(aimRow_) : UnicodeString());
    // The unit has to be replaced before the edit is read below. An edit showing 5 still shows 5
    // after a change of aim, but now means 5 of the new unit.
    Tolerance.Unit = Units ? Units->FindQuantity(aimRow_) : nullptr;
    VrNumEdit_ToleranceExit(nullptr);
}

// Works the other way round from ApplyBalanceAim: the stored value stays and the edit is
// rewritten, so the channel is not notified.
void TFrame_Tolerance::UnitsChanged() {
    GUIParamT<double>::ToEdit(&Tolerance, VrNumEdit_Tolerance);
    Label_ToleranceUnit->SetCaption(Units ? Units->GetUnitName(aimRow_) : UnicodeString());
}

void TFrame_Tolerance::WriteConfig(TStringList* lines, const UnicodeString& suffix) {
    Tolerance.WriteConfig(lines, suffix, "");
}

void TFrame_Tolerance::ReadConfig(ConfigIOT* config, const UnicodeString& suffix) {
    if (!config)
        return;
    Tolerance.ReadConfig(config, suffix, "");
    // Without this step the handler below would read the old edit text and overwrite the value
    // just loaded.
    GUIParamT<double>::ToEdit(&Tolerance, VrNumEdit_Tolerance);
    VrNumEdit_ToleranceExit(nullptr);
}

void TFrame_Tolerance::VrNumEdit_ToleranceExit(TObject*) {
    // The value is taken even when no channel is bound; only the notification is left out.
    GUIParamT<double>::FromEdit(&Tolerance, VrNumEdit_Tolerance);
    if (!Channel)
        return;
    Channel->ToleranceChanged();
}
