// The order analyzer window's own controls: start and stop, the view, the
// channel count, the status bars, the channel tabs, the speed source, factor
// and range, the method and the storage-clock edit. Changes that shape the
// chains restart a running measurement; display changes apply in place.
#include "FennicSpeedChannel.h"
#include "FennicSpeedForm.h"

#include "InstrumentChannel.h"
#include "StorageExportPanel.h"

namespace {

using fennicspeed::T;

// Status panels with a colour rule of their own; the rest are plain.
constexpr int kPanelSensor = 0;
constexpr int kPanelDevice = 1;
constexpr int kPanelUnderload = 5;
constexpr int kPanelOverload = 6;

constexpr std::uint16_t kEnterKey = 13;

} // namespace

void TForm_FennicSpeed::FormShow(TObject* Sender) {
    TForm_VAZInstrument::FormShow(Sender);
}

void TForm_FennicSpeed::FormClose(TObject* Sender, TCloseAction& Action) {
    if (SwitchedOn)
        SwitchOff();
    TForm_VAZInstrument::FormClose(Sender, Action);
}

void TForm_FennicSpeed::VrPowerButton1Click(TObject* /*Sender*/) {
    if (SwitchedOn)
        SwitchOff();
    else
        SwitchOn();
}

void TForm_FennicSpeed::Button_SettingsClick(TObject* /*Sender*/) {
    if (Expanded)
        CompressView();
    else
        ExpandView();
}

void TForm_FennicSpeed::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}

void TForm_FennicSpeed::BitBtn_CopyClick(TObject* /*Sender*/) {
    if (RadioButton_Bitmap->Checked() || RadioButton_PNG->Checked())
        ExportPicture();
    else if (RadioButton_Metafile->Checked())
        ExportMetafile();
    else
        ExportText();
}

// ---------------------------------------------------------------- channel count

void TForm_FennicSpeed::Button_AddChannelClick(TObject* Sender) {
    if (NumChannels >= 4)
        return;
    FennicSpeedChannel* added = Channels[static_cast<std::size_t>(NumChannels)].get();
    if (ActivateInput(added->GetInput24()) != 0)
        return;
    const bool restart = SwitchedOn && Sender != nullptr;
    if (restart)
        SwitchOff();
    ++NumChannels;
    if (Sender != nullptr)
        added->CopySettingsFrom(*Channels[static_cast<std::size_t>(NumChannels - 2)]);
    Button_RemoveChannel->SetEnabled(true);
    if (NumChannels == 4)
        Button_AddChannel->SetEnabled(false);
    UpdateReportVariables();
    UpdatePixelStep();
    added->Show();
    // Margins and axis offsets follow the number of channels; the split
    // below places the axis buttons by them.
    ArrangeChartMargins();
    ComboBox_PhaseSizeChange(nullptr);
    if (restart)
        SwitchOn();
    Panel_NumChannels->SetCaption(IntToStr(NumChannels) + T(" Kanäle"));
}

void TForm_FennicSpeed::Button_RemoveChannelClick(TObject* Sender) {
    if (NumChannels <= 1)
        return;
    Button_AddChannel->SetEnabled(true);
    --NumChannels;
    if (NumChannels == 1) {
        Button_RemoveChannel->SetEnabled(false);
        Panel_NumChannels->SetCaption(IntToStr(NumChannels) + T(" Kanal"));
    } else {
        Panel_NumChannels->SetCaption(IntToStr(NumChannels) + T(" Kanäle"));
    }
    FennicSpeedChannel* removed = Channels[static_cast<std::size_t>(NumChannels)].get();
    // The other channels measure on; only the removed one's chain goes.
    if (SwitchedOn && Sender != nullptr)
        removed->ReleaseChain();
    UpdateReportVariables();
    removed->Hide();
    DeactivateInput(removed->GetInput24());
    ArrangeChartMargins();
    Chart1Resize(nullptr);
    UpdatePixelStep();
    RedrawCurves();
}

// ---------------------------------------------------------------- status bars

void TForm_FennicSpeed::StatusBar_DrawPanel(TStatusBar* bar, TStatusPanel* panel,
                                            const TRect& rect) {
    if (bar == nullptr || panel == nullptr)
        return;
    FennicSpeedChannel* channel = GetChannel(static_cast<int>(bar->Tag));
    if (channel == nullptr)
        return;
    const InstrumentInputT* input = channel->GetInput24();
    const bool running = SwitchedOn;
    TCanvas& canvas = bar->Canvas();
    canvas.Brush.Style = bsSolid;
    // Stopped, the sensor and device panels keep the canvas colours.
    TColor back = canvas.Brush.Color;
    TColor text = canvas.Font.Color;
    const TColor barText = bar->Font().Color;
    switch (panel->Index()) {
    case kPanelUnderload: {
        const bool lit = running && input->IsUnderload();
        back = lit ? clYellow : clWindow;
        text = lit ? clBlack : clGrayText;
        break;
    }
    case kPanelOverload: {
        const bool lit = running && input->IsOverload();
        back = lit ? clRed : clWindow;
        text = lit ? clWhite : clGrayText;
        break;
    }
    case kPanelSensor:
        if (running) {
            const bool sensor = input->IsSensorConnected();
            back = sensor ? clWindow : clRed;
            text = sensor ? barText : clWhite;
        }
        break;
    case kPanelDevice:
        if (channel->FlashPhase) {
            back = clYellow;
            text = barText;
        } else if (running) {
            back = channel->IsValid() ? clWindow : clRed;
            text = channel->IsValid() ? barText : clWhite;
        }
        break;
    default:
        back = clBtnFace;
        text = barText;
        break;
    }
    DrawStatusPanelText(canvas, rect, bar, back, text, panel->Text());
}

// ---------------------------------------------------------------- channel tabs

void TForm_FennicSpeed::PageControl_SignalUpdateTabColor(int index) {
    if (index >= 0 && index < NumChannels)
        Channels[static_cast<std::size_t>(index)]->ApplyColor();
    BringToFront();
}

void TForm_FennicSpeed::PageControl_SignalCopySettings(int index) {
    if (index < 0 || index >= NumChannels)
        return;
    // Stopped while the channels take over the settings, so that their
    // frames do not restart the measurement once per change.
    const bool restart = SwitchedOn;
    if (restart)
        SwitchOff();
    FennicSpeedChannel& source = *Channels[static_cast<std::size_t>(index)];
    for (int i = 0; i < NumChannels; ++i)
        if (i != index)
            Channels[static_cast<std::size_t>(i)]->CopySettingsFrom(source);
    if (restart)
        SwitchOn();
}

// ---------------------------------------------------------------- speed

void TForm_FennicSpeed::ComboBox_TriggerChange(TObject* Sender) {
    // The selection itself: the base's ChangeInput would restart a running
    // measurement of its own, and this handler restarts it once below.
    InstrumentInputT* source = Channels[0]->GetInput1();
    const VAZInput* before = source->GetCurrentInput();
    source->ChangeInput(ComboBox_Trigger->ItemIndex());
    // The list reports a pick of the source already chosen too; that keeps
    // the run and its data.
    if (Sender != nullptr && SwitchedOn && source->GetCurrentInput() != before)
        SwitchOn();
}

void TForm_FennicSpeed::VrNumEdit_SpeedFactorExit(TObject* Sender) {
    const double denominator = VrNumEdit_SpeedDenom->Value();
    // The edit keeps 1 to 1000; a zero never reaches the factor.
    if (!(denominator > 0.0))
        return;
    SpeedFactor = VrNumEdit_SpeedNom->Value() / denominator;
    // A restart starts new data sets: an edit left as it was must not throw
    // away the run measured so far.
    const auto* edit = dynamic_cast<const VrNumEdit*>(Sender);
    if (edit != nullptr && !edit->Changed())
        return;
    if (SwitchedOn)
        SwitchOn();
}

void TForm_FennicSpeed::CheckBox_IgnoreSpeedArtefactsClick(TObject* /*Sender*/) {
    Panel_MaxSpeedChange->SetVisible(CheckBox_IgnoreSpeedArtefacts->Checked());
}

void TForm_FennicSpeed::VrNumEdit_RotFminExit(TObject* /*Sender*/) {
    SpeedRangeEditLeft(true);
}

void TForm_FennicSpeed::VrNumEdit_RotFmaxExit(TObject* /*Sender*/) {
    SpeedRangeEditLeft(false);
}

void TForm_FennicSpeed::SpeedRangeEditLeft(bool lower) {
    // Only a real, valid change goes on; the range input restores the rest.
    if ((lower ? SpeedRangeInput->ChangeLo() : SpeedRangeInput->ChangeHi()) != 1)
        return;
    SpeedRangeInput->FillValues();
    if (lower)
        MinSpeedHz = VrNumEdit_RotFmin->Value() * UnitScale;
    else
        MaxSpeedHz = VrNumEdit_RotFmax->Value() * UnitScale;
    UpdateRampSuggestion();
    ApplySpeedRange();
    if (SwitchedOn)
        SwitchOn();
}

void TForm_FennicSpeed::TrackBar_NumRevChange(TObject* /*Sender*/) {
    UpdateRampSuggestion();
}

void TForm_FennicSpeed::ComboBox_ModeChange(TObject* /*Sender*/) {
    const int method = ComboBox_Mode->GetValue();
    if (method < 0 || method > 4)
        return;
    Method = method;
    // Running, the next cycle draws by the new method.
    if (!SwitchedOn)
        RedrawCurves();
}

// ---------------------------------------------------------------- storage clock

void TForm_FennicSpeed::MaskEdit_Enter(TObject* /*Sender*/) {
    StorageClockText = MaskEdit_StorageClock->Text();
}

void TForm_FennicSpeed::MaskEdit_Exit(TObject* /*Sender*/) {
    storage_panel::ValidateClock(MaskEdit_StorageClock, StorageClockText);
}

void TForm_FennicSpeed::MaskEdit_KeyDown(TObject* Sender, std::uint16_t& Key,
                                         TShiftState /*Shift*/) {
    if (Key != kEnterKey)
        return;
    MaskEdit_Exit(Sender);
    // Moving the focus away and back lets the edit's exit handling run.
    if (VrPowerButton1->CanFocus())
        VrPowerButton1->SetFocus();
    if (MaskEdit_StorageClock->CanFocus())
        MaskEdit_StorageClock->SetFocus();
}
