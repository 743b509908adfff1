#include "Frame_Config_WindEnergy.h"

#include "PellamMultiTypes.h"

#include "MaskEdit.h"
#include "StdCtrls.h"
#include "StorageExportPanel.h"
#include "Timehelper.h"
#include "Vr.h"

#include <cmath>

namespace {

constexpr const char* kWindDurationMask = "!90:00:00;1;";

TLabel* PlaceWindLabel(TFrame_Config_WindEnergy* frame, const char* name, int left, int top,
                       int width, const char* caption, TAlignment alignment = taLeftJustify,
                       int height = 16) {
    auto* label = PlaceFixedLabel(frame, frame, name, left, top, width, height, caption);
    label->Alignment = alignment;
    return label;
}

// The column headings take two rows: the plant's heading is wider than its
// column and breaks; the others stand on its lower row.
constexpr int kHeadingHeight = 30;
// Where the zones begin, below the headings.
constexpr int kZonesTop = 4 + kHeadingHeight + 2;

TLabel* PlaceHeading(TFrame_Config_WindEnergy* frame, const char* name, int left, int width,
                     const char* caption) {
    auto* label = PlaceWindLabel(frame, name, left, 4, width, caption, taCenter, kHeadingHeight);
    label->Layout = tlBottom;
    label->WordWrap = true;
    return label;
}

// A zone box: a coloured, disabled caption block.
TLabel* PlaceZoneBox(TFrame_Config_WindEnergy* frame, const char* name, int top, TColor color,
                     const char* caption) {
    auto* box = PlaceFixedLabel(frame, frame, name, 82, top, 65, 40, caption);
    box->Transparent = false;
    box->Alignment = taCenter;
    box->Layout = tlCenter;
    box->SetColor(color);
    box->Font().Style << fsBold;
    box->SetEnabled(false);
    return box;
}

VAzNumEdit* PlaceLimitEdit(TFrame_Config_WindEnergy* frame, const char* name, int left, int top,
                           bool plant) {
    auto* edit = PlaceControl<VAzNumEdit>(frame, frame, name, left, top, 66, 21);
    edit->SetDecimals(3);
    edit->SetupValues(999, 0, 0);
    // The standard's values are shown only.
    edit->SetColor(plant ? clWhite : clBtnFace);
    edit->SetEnabled(plant);
    return edit;
}

bool WindValueInLimits(const VAzNumEdit* edit) {
    const double v = edit->Value();
    return std::isfinite(v) && v >= edit->MinValue() && v <= edit->MaxValue();
}

} // namespace

TFrame_Config_WindEnergy::TFrame_Config_WindEnergy(TComponent* AOwner) : TFrame(AOwner) {
    SetBounds(0, 0, 229, 219);
    // The page is narrower than the frame: the frame takes the page's size
    // and everything in it stays within the page.
    SetAlign(alClient);
    Label_VDIValue = PlaceHeading(this, "Label_VDIValue", 4, 70, "Richtwert");
    Label_Area = PlaceHeading(this, "Label_Area", 82, 65, "Zone");
    Label_SpecificValue = PlaceHeading(this, "Label_SpecificValue", 150, 74, "spez. Anlagenwert");
    Label_RedBox1 = PlaceZoneBox(this, "Label_RedBox1", kZonesTop, clRed, "III");
    Label_YellowBox1 = PlaceZoneBox(this, "Label_YellowBox1", kZonesTop + 40, clYellow, "II");
    Label_GreenBox1 = PlaceZoneBox(this, "Label_GreenBox1", kZonesTop + 80, clLime, "I");
    // Each limit sits beside the border between two boxes.
    VrNumEdit_VDIValue2 = PlaceLimitEdit(this, "VrNumEdit_VDIValue2", 8, kZonesTop + 29, false);
    VrNumEdit_VDIValue1 = PlaceLimitEdit(this, "VrNumEdit_VDIValue1", 8, kZonesTop + 69, false);
    VrNumEdit_PlantValue2 =
        PlaceLimitEdit(this, "VrNumEdit_PlantValue2", 154, kZonesTop + 29, true);
    VrNumEdit_PlantValue1 =
        PlaceLimitEdit(this, "VrNumEdit_PlantValue1", 154, kZonesTop + 69, true);

    const int durationTop = kZonesTop + 124;
    Label_AveragingTime =
        PlaceWindLabel(this, "Label_AveragingTime", 4, durationTop, 120, "Geplante Messdauer");
    MaskEdit_Duration =
        PlaceControl<TMaskEdit>(this, this, "MaskEdit_Duration", 4, durationTop + 18, 64, 21);
    MaskEdit_Duration->SetEditMask(kWindDurationMask);
    MaskEdit_Duration->MaxLength = 8;
    Label1 = PlaceWindLabel(this, "Label1", 72, durationTop + 22, 58, "hh:mm:ss");
    Button_ISO =
        PlaceControl<TButton>(this, this, "Button_ISO", 154, durationTop + 16, 66, 25, "VDI");

    const int integrationTop = durationTop + 44;
    Label_IntegrationTimeConstant =
        PlaceWindLabel(this, "Label_IntegrationTimeConstant", 4, integrationTop + 2, 150,
                       "Integrationszeit für gleitenden Effektivwert");
    VrNumEdit_IntegrationTimeConstant = PlaceControl<VAzNumEdit>(
        this, this, "VrNumEdit_IntegrationTimeConstant", 156, integrationTop, 40, 21);
    VrNumEdit_IntegrationTimeConstant->SetupValues(30, 1, 1);
    Label_Seconds = PlaceWindLabel(this, "Label_Seconds", 198, integrationTop + 2, 30, "Sekunden");
    Label_IntegrationTimeConstant->SetVisible(false);
    VrNumEdit_IntegrationTimeConstant->SetVisible(false);
    Label_Seconds->SetVisible(false);

    VrNumEdit_PlantValue1->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
    VrNumEdit_PlantValue2->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
    VrNumEdit_IntegrationTimeConstant->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
    VrNumEdit_IntegrationTimeConstant->OnExit = [this](TObject* s) { VrNumEdit_Exit(s); };
    VrNumEdit_PlantValue1->OnExit = [this](TObject* s) { VrNumEdit_PlantValue1Exit(s); };
    VrNumEdit_PlantValue2->OnExit = [this](TObject* s) { VrNumEdit_PlantValue2Exit(s); };
    VrNumEdit_IntegrationTimeConstant->OnChange = [this](TObject* s) {
        VrNumEdit_IntegrationTimeConstantChange(s);
    };
    MaskEdit_Duration->OnEnter = [this](TObject* s) { MaskEdit_Enter(s); };
    MaskEdit_Duration->OnExit = [this](TObject* s) { MaskEdit_Exit(s); };
    MaskEdit_Duration->OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
        MaskEdit_KeyDown(s, k, sh);
    };
    Button_ISO->OnClick = [this](TObject* s) { Button_ISOClick(s); };

    // Built quietly: nothing is told to the window before a band is shown.
    MaskEdit_Duration->SetText("00:01:00");
    MaskEdit_DurationChange(nullptr);
    MaskEdit_Duration->OnChange = [this](TObject* s) { MaskEdit_DurationChange(s); };
}

WindPlantBandTarget* TFrame_Config_WindEnergy::Target() const {
    TComponent* holder = Owner();
    return holder != nullptr ? dynamic_cast<WindPlantBandTarget*>(holder->Owner()) : nullptr;
}

void TFrame_Config_WindEnergy::ShowMode(const MeasurementModeT* mode) {
    if (mode == nullptr)
        return;
    VrNumEdit_VDIValue1->SetValue(mode->defaultLimitValue1);
    VrNumEdit_VDIValue2->SetValue(mode->defaultLimitValue2);
    VrNumEdit_PlantValue1->SetValue(mode->limitValue1);
    VrNumEdit_PlantValue2->SetValue(mode->limitValue2);
    standardDuration = mode->defaultDuration;
    // Shown, not chosen: the change handler runs without a sender.
    const TNotifyEvent change = MaskEdit_Duration->OnChange;
    MaskEdit_Duration->OnChange = nullptr;
    MaskEdit_Duration->SetText(SecondsToTimeString(mode->duration));
    MaskEdit_Duration->OnChange = change;
    MaskEdit_DurationChange(nullptr);
    // A value from code runs no change handler: shown, not handed back.
    VrNumEdit_IntegrationTimeConstant->SetValue(mode->timeConstant);
}

// ------------------------------------------------------------ number edits

void TFrame_Config_WindEnergy::VrNumEdit_Enter(TObject* Sender) {
    if (auto* edit = dynamic_cast<VAzNumEdit*>(Sender))
        savedEditValue = edit->Value();
}

void TFrame_Config_WindEnergy::VrNumEdit_Exit(TObject* Sender) {
    auto* edit = dynamic_cast<VAzNumEdit*>(Sender);
    if (edit != nullptr && !WindValueInLimits(edit))
        edit->SetValue(savedEditValue);
}

void TFrame_Config_WindEnergy::RestorePlantValue(VAzNumEdit* edit) {
    const bool ordered = VrNumEdit_PlantValue1->Value() <= VrNumEdit_PlantValue2->Value();
    if (!WindValueInLimits(edit) || !ordered)
        edit->SetValue(savedEditValue);
}

void TFrame_Config_WindEnergy::SendPlantLimits() {
    if (WindPlantBandTarget* target = Target())
        target->SetBandPlantLimits(Band(), VrNumEdit_PlantValue2->Value(),
                                   VrNumEdit_PlantValue1->Value());
}

void TFrame_Config_WindEnergy::VrNumEdit_PlantValue1Exit(TObject* /*Sender*/) {
    RestorePlantValue(VrNumEdit_PlantValue1);
    SendPlantLimits();
}

void TFrame_Config_WindEnergy::VrNumEdit_PlantValue2Exit(TObject* /*Sender*/) {
    RestorePlantValue(VrNumEdit_PlantValue2);
    SendPlantLimits();
}

void TFrame_Config_WindEnergy::VrNumEdit_IntegrationTimeConstantChange(TObject* /*Sender*/) {
    if (WindPlantBandTarget* target = Target())
        target->SetBandTimeConstant(Band(), VrNumEdit_IntegrationTimeConstant->Value());
}

// ---------------------------------------------------------------- duration

void TFrame_Config_WindEnergy::MaskEdit_Enter(TObject* /*Sender*/) {
    savedDurationText = MaskEdit_Duration->Text();
}

void TFrame_Config_WindEnergy::MaskEdit_Exit(TObject* /*Sender*/) {
    storage_panel::ValidateClock(MaskEdit_Duration, savedDurationText);
}

void TFrame_Config_WindEnergy::MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key,
                                                TShiftState /*Shift*/) {
    if (Key != VK_RETURN)
        return;
    MaskEdit_Exit(Sender);
    // Away and back: the edit's leave and enter handling run, the caret stays.
    SetFocus();
    MaskEdit_Duration->SetFocus();
}

void TFrame_Config_WindEnergy::MaskEdit_DurationChange(TObject* Sender) {
    if (normalisingDuration)
        return;
    const int seconds = TimeStringToSeconds(MaskEdit_Duration->Text());
    const UnicodeString normal = SecondsToTimeString(seconds);
    if (normal != MaskEdit_Duration->Text()) {
        normalisingDuration = true;
        MaskEdit_Duration->SetText(normal);
        normalisingDuration = false;
    }
    Button_ISO->SetEnabled(seconds != standardDuration);
    if (Sender == nullptr)
        return;
    if (WindPlantBandTarget* target = Target())
        target->SetBandDuration(Band(), seconds);
}

void TFrame_Config_WindEnergy::Button_ISOClick(TObject* /*Sender*/) {
    MaskEdit_Duration->SetText(SecondsToTimeString(standardDuration));
}
