// The main window in the replay edition: the timeline window takes the place
// of the raw-data writer, and its settings go to the program settings.
#include "korvelmain.h"

#include "HVKCipher.h"
#include "IniFiles.h"
#include "timelinereplay.h"

namespace {

// The main window's side of the timeline window.
class MainWindowTimelineHostT : public TimelineHostT {
public:
    MainWindowTimelineHostT(TForm_Korvel_RT& window, ReplayHostT* readerHost)
        : window_(window), readerHost_(readerHost) {}

    bool IsReplayPageShown() override {
        return window_.Button_Settings->Tag == 1 &&
               window_.PageControl_Settings->ActivePage() == window_.TabSheet_RawData;
    }
    void ShowReplayPage() override {
        if (window_.Button_Settings->Tag != 1)
            window_.Button_SettingsClick(window_.Button_Settings);
        window_.PageControl_Settings->SetActivePage(window_.TabSheet_RawData);
    }
    UnicodeString GetLanguage() override {
        return window_.ComboBox_Lang->ItemIndex() > 0 ? window_.GetLanguageCode() : UnicodeString();
    }
    void StopRunningInstruments() override { window_.StopRunningInstruments(); }
    void RestartStoppedInstruments() override { window_.RestartStoppedInstruments(); }
    ReplayHostT* GetReaderHost() override { return readerHost_; }

private:
    TForm_Korvel_RT& window_;
    ReplayHostT* readerHost_;
};

} // namespace

void TForm_Korvel_RT::CreateReplayTimeline() {
    for (TControl* c : {static_cast<TControl*>(Label_LoadCaption), static_cast<TControl*>(Label_Load),
                        static_cast<TControl*>(VrLevelBar_Load)})
        c->SetVisible(false);
    for (int i = 0; i < TabSheet_RawData->ControlCount(); ++i)
        TabSheet_RawData->Controls(i)->SetVisible(false);
    // Nothing to react to: the replay loop never overruns.
    CheckBox_AutoRestart->SetVisible(false);
    CheckBox_Throttle->SetVisible(false);

    // Recordings are read with the keys of the key file in the default
    // configuration directory (known from here on), or the shipped ones; a
    // refused file is logged and leaves every recording unreadable.
    BuildStreamKeys();

    replayWindowsHost_ = std::make_unique<ReplayWindowsHostT>();
    timelineHost_ = std::make_unique<MainWindowTimelineHostT>(*this, replayWindowsHost_.get());
    Form_TimeLine = new TForm_TimeLine(nullptr);
    Form_TimeLine->SetHost(timelineHost_.get());
    if (HVKInStreamerT* reader = Form_TimeLine->GetStreamer())
        reader->SetHost(replayWindowsHost_.get());
    replayWindowsHost_->ChannelLabelChanged = [](VAZInput* input) {
        if (Form_TimeLine)
            Form_TimeLine->UpdateChannelLabel(input);
    };
    Form_TimeLine->Panel_TimeLine->SetParent(TabSheet_RawData);
    // The export's channel choice lies over the timeline where the user
    // sees it; the timeline window itself is never shown here.
    Form_TimeLine->GroupBox_ExportChannelChoice->SetParent(TabSheet_RawData);
    // The transport bar takes a row of its own above the chain buttons; the
    // settings pages move down with them, so the collapsed and expanded
    // heights follow.
    const int barHeight = Form_TimeLine->Panel_ReplayControl->Height();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        control->SetTop(control->Top() + barHeight);
    }
    Form_TimeLine->Panel_ReplayControl->SetParent(this);
}

void TForm_Korvel_RT::FreeReplayTimeline() {
    if (!Form_TimeLine)
        return;
    // The panels live on this window but belong to the timeline's.
    Form_TimeLine->GroupBox_ExportChannelChoice->SetParent(Form_TimeLine);
    Form_TimeLine->Panel_TimeLine->SetParent(Form_TimeLine);
    Form_TimeLine->Panel_ReplayControl->SetParent(Form_TimeLine);
    Form_TimeLine->Free();
    Form_TimeLine = nullptr;
    if (replayWindowsHost_)
        replayWindowsHost_->ChannelLabelChanged = nullptr;
}

void TForm_Korvel_RT::ReadReplaySettings(TMemIniFile& ini) {
    if (!Form_TimeLine)
        return;
    Form_TimeLine->CheckBox_ShowTimeLine->SetChecked(
        ini.ReadBool("Workspace", "ShowReplayGraph", true));
    Form_TimeLine->SetBlankedRangeBehavior(ini.ReadInteger("Workspace", "ReplayBlankedBehavior", 0));
}

void TForm_Korvel_RT::WriteReplaySettings(TMemIniFile& ini) {
    if (!Form_TimeLine)
        return;
    ini.WriteBool("Workspace", "ShowReplayGraph", Form_TimeLine->CheckBox_ShowTimeLine->Checked());
    ini.WriteInteger("Workspace", "ReplayBlankedBehavior",
                     Form_TimeLine->GetBlankedRangeBehavior());
}
