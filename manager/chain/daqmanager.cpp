// The channel manager window: its controls, lifetime, message dispatch and
// the small operations the other managers call.
#include "daqmanager.h"
#include "dialogbuild.h"
#include "MasterText.h"

#include "Buttons.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "IniFiles.h"
#include "Logger.h"
#include "Menus.h"
#include "OutStreamer.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"
#include "VAZInput.h"
#include "VAZSync.h"
#include "ZDUSB.h"

#include <string>
#include <utility>

// Builds the manager window in code and wires its tree, buttons, menu and two timers to handler
// methods through lambdas that capture the manager. The constructor resets the loop state, then
// publishes the manager and its DeviceMap globally before the device list and the synchronisation
// service start. The destructor takes this down in a fixed order: timers, USB notifications,
// devices, device list, tree nodes and finally the global pointers. In between, Dispatch routes
// window messages to the host, the USB layer or HandleRequest. The host pointer may be null, so
// its uses here are guarded.
TForm_DAQManager* Form_DAQManager = nullptr;

namespace {

int programEdition = 0;

// Type codes begin at 2, so code 2 is row 0 ("Zondar R5") and code 8 is row 6 ("Sontrel X"). The
// order of kTypeNames must follow the codes.
constexpr int kFirstTypeCode = 2;

// The tree's full height, and where the no-device hint begins in it.
constexpr int kTreeHeight = 212;
// The hint fills the rest of the tree's height: 212 - 120 = 92 pixels, ending at the tree's lower
// edge.
constexpr int kNoDeviceHintTop = 120;

// Rows of the type table by type code - kFirstTypeCode.
const char* const kTypeNames[TForm_DAQManager::TypeRows] = {
    "Zondar R5", "Zondar Q7", "Zondar R7", "Zondar K6", "Zondar P3", "Zondar W8", "Sontrel X"};

} // namespace

int ProgramEdition() {
    return programEdition;
}
void SetProgramEdition(int edition) {
    programEdition = edition;
}

// Code 5 gives row 3 ("Zondar K6"); code 1 gives -1. Callers must test for -1 before they index
// the type table.
int TForm_DAQManager::TypeRow(int typeCode) {
    const int row = typeCode - kFirstTypeCode;
    return row >= 0 && row < TypeRows ? row : -1;
}

// Channels count from 0 in the program but from 1 in the key: channel 0 with suffix "Descr" gives
// "Ch1Descr".
UnicodeString TForm_DAQManager::ChannelKey(int channel, const char* suffix) {
    return "Ch" + IntToStr(channel + 1) + suffix;
}

void TForm_DAQManager::LogLine(int source, int level, const UnicodeString& text) {
    MsgToLogger(source, level, text);
}

TForm_DAQManager::TForm_DAQManager(TComponent* AOwner, DAQManagerHostT* host)
    : TForm(AOwner), host_(host) {
    SetName("Form_DAQManager");
    SetCaption("Messkanäle");
    BorderStyle = bsToolWindow;
    SetClientWidth(192);
    SetClientHeight(238);

    TreeView_Devs = new TTreeView(this);
    TreeView_Devs->SetName("TreeView_Devs");
    TreeView_Devs->SetParent(this);
    TreeView_Devs->SetBounds(0, 0, 192, kTreeHeight);
    TreeView_Devs->SetAnchors({akLeft, akTop, akRight, akBottom});
    TreeView_Devs->ReadOnly = true;
    TreeView_Devs->HideSelection = false;
    TreeView_Devs->Images = host_ ? host_->GetNodeImages() : nullptr;
    TreeView_Devs->OnContextPopup = [this](TObject* s, TPoint p, bool& h) {
        TreeView_DevsContextPopup(s, p, h);
    };
    TreeView_Devs->OnDragOver = [this](TObject* s, TObject* src, int x, int y, TDragState st,
                                       bool& a) { TreeView_DevsDragOver(s, src, x, y, st, a); };
    TreeView_Devs->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) {
        TreeView_DevsDragDrop(s, src, x, y);
    };
    TreeView_Devs->OnDblClick = [this](TObject* s) { TreeView_DevsDblClick(s); };
    TreeView_Devs->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TreeView_DevsMouseDown(s, b, sh, x, y);
    };
    TreeView_Devs->OnExpanding = [this](TObject* s, TTreeNode* n, bool& a) {
        TreeView_DevsExpanding(s, n, a);
    };
    TreeView_Devs->OnCollapsing = [this](TObject* s, TTreeNode* n, bool& a) {
        TreeView_DevsCollapsing(s, n, a);
    };
    TreeView_Devs->OnCustomDrawItem = [this](TTreeView* s, TTreeNode* n, TCustomDrawState st,
                                             bool& d) { TreeView_DevsCustomDrawItem(s, n, st, d); };
    TreeView_Devs->OnCompare = [this](TObject* s, TTreeNode* a, TTreeNode* b, int data, int& c) {
        TreeView_DevsCompare(s, a, b, data, c);
    };
    TreeView_Devs->OnDeletion = [this](TObject* s, TTreeNode* n) { TreeView_DevsDeletion(s, n); };
    // Set after OnCompare is assigned, so that sorting already goes through the manager's own
    // comparison.
    TreeView_Devs->SetSortType(stBoth);

    Label_NoDevice = PlaceFixedLabel(this, this, "Label_NoDevice", 4, kNoDeviceHintTop, 184,
                                     kTreeHeight - kNoDeviceHintTop,
                                     "Es wurde kein Messgerät gefunden. Bitte schließen Sie ein "
                                     "Messgerät über sein USB-Kabel an, die Gerätesuche findet es "
                                     "dann selbst.");
    // Without akTop the hint keeps its height and its distance from the bottom edge when the
    // window grows.
    Label_NoDevice->SetAnchors({akLeft, akRight, akBottom});
    Label_NoDevice->WordWrap = true;
    Label_NoDevice->Layout = tlCenter;
    Label_NoDevice->Hide();

    // Buttons with the same group number release each other. The three state filters share group
    // 1, while the digital channel button has group 2 and so combines with any of them.
    auto filterButton = [this](const char* name, int left, int group, const char* hint) {
        return dialogbuild::AddFilterButton(this, name, left, 214, 23, 22, group, hint,
                                            [this](TObject* s) { SpeedButton_Click(s); });
    };
    SpeedButton_AllOn =
        filterButton("SpeedButton_AllOn", 2, 1, "Offline / online / aktive Kanäle anzeigen.");
    SpeedButton_OnlineOnly =
        filterButton("SpeedButton_OnlineOnly", 26, 1, "Nur online / aktive Kanäle anzeigen.");
    SpeedButton_ActiveOnly =
        filterButton("SpeedButton_ActiveOnly", 50, 1, "Nur aktive Kanäle anzeigen.");
    SpeedButton_DigChannel =
        filterButton("SpeedButton_DigChannel", 80, 2, "Digitalkanäle anzeigen");
    // A button alone in its group could not be released by a click without this.
    SpeedButton_DigChannel->SetAllowAllUp(true);
    dialogbuild::SetFilterGlyph(SpeedButton_AllOn, dialogbuild::fgAllStates);
    dialogbuild::SetFilterGlyph(SpeedButton_OnlineOnly, dialogbuild::fgOnlineAndActive);
    dialogbuild::SetFilterGlyph(SpeedButton_ActiveOnly, dialogbuild::fgActiveOnly);
    dialogbuild::SetFilterGlyph(SpeedButton_DigChannel, dialogbuild::fgDigital);

    PopupMenu_DevTree = new TPopupMenu(this);
    PopupMenu_DevTree->SetName("PopupMenu_DevTree");
    auto menuItem = [this](const char* name, const char* caption) {
        return dialogbuild::AddPopupItem(this, PopupMenu_DevTree, name, caption);
    };
    MenuItem_DeleteDevice = menuItem("MenuItem_DeleteDevice", "Löschen");
    MenuItem_Props = menuItem("MenuItem_Props", "Eigenschaften");
    MenuItem_RemoveSensor = menuItem("MenuItem_RemoveSensor", "Sensor lösen");
    MenuItem_DeleteDevice->OnClick = [this](TObject* s) { MenuItem_DeleteDeviceClick(s); };
    MenuItem_Props->OnClick = [this](TObject* s) { MenuItem_PropsClick(s); };
    MenuItem_RemoveSensor->OnClick = [this](TObject* s) { MenuItem_RemoveSensorClick(s); };

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    // Both timers stay off during construction, so no tick can meet a half-built manager. The
    // interval of Timer1 is provisional: StartLoopClock sets it to 1000 / display rate, for
    // example 40 ms at 25 frames per second.
    Timer1->SetEnabled(false);
    Timer1->SetInterval(1000);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    Timer2 = new TTimer(this);
    Timer2->SetName("Timer2");
    Timer2->SetEnabled(false);
    Timer2->SetInterval(200);
    Timer2->OnTimer = [this](TObject* s) { Timer2Timer(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    for (int row = 0; row < TypeRows; ++row)
        typeTable_[row] = ZDTypeT{kTypeNames[row], nullptr, 0, 0};

    TranslateForm();
    SetWidth(200);
    // Applies to the whole application, not just this window: hints stay for 4 seconds.
    Application->HintHidePause = 4000;

    OpenDialog = nullptr;
    syncGroupCounter_ = 0;
    droppingInput_ = nullptr;
    familyType_ = -1;
    familyRow_ = -1;
    loopBusy_ = false;
    loopPaused_ = false;
    throttled_ = false;
    // Holds until ApplyThrottle reads the host's setting; without a host it stays on.
    throttleEnabled_ = true;
    rebuildExpanding_ = false;
    SpeedButton_OnlineOnly->SetDown(true);
    // The training build has no trigger channels to show.
    if (IsTrainingEdition())
        SpeedButton_DigChannel->Hide();
    started_ = false;
    // The manager and its map are published before the calls below, so that code reached from them
    // can already find both.
    Form_DAQManager = this;
    SetOpenDeviceMap(&DeviceMap);

    // The replay build keeps no device list.
    if (!IsReplayEdition())
        UpdateDeviceList();
    counterPeriod_ = kCounterPeriod;
    SyncManagerT::StartUp();
    DoCreate();
}

TForm_DAQManager::~TForm_DAQManager() {
    // Everything runs on the main thread: a tick that is still on the stack
    // cannot end while we wait, so the timers are stopped and we go on.
    Timer1->SetEnabled(false);
    Timer2->SetEnabled(false);
    // Timer1 is stopped by now, so no new tick can write a cycle to the streamer after it is
    // closed.
    if (!IsTrainingEdition() && !IsReplayEdition())
        GetOutStreamer()->Close();

    // Device change callbacks go before the devices do, so that a plug event cannot reach a
    // manager that is being dismantled.
    ZDUSB::ClearDeviceChangeCallbacks();
    ZDUSB::UnregisterDeviceNotification();
    started_ = false;
    if (host_)
        host_->SetInstrumentsReady(false);

    while (!DeviceMap.empty()) {
        // A copy, not a reference: the key dies with its map entry. The loop relies on
        // OnDeviceRemoved erasing that entry, otherwise it would not end.
        const UnicodeString path = DeviceMap.begin()->first;
        OnDeviceRemoved(path);
    }

    if (deviceList_)
        WriteDeviceList();
    deviceList_.reset();
    SyncManagerT::ShutDown();

    // The node records go with their nodes while the handlers still exist.
    TreeView_Devs->Items()->Clear();
    // Clearing the tree has freed the type nodes, so the pointers kept in the table would dangle.
    for (auto& row : typeTable_)
        row.Node = nullptr;
    // Both globals are withdrawn only if they still point to this manager, so a registration made
    // by another one survives.
    if (GetOpenDeviceMap() == &DeviceMap)
        SetOpenDeviceMap(nullptr);
    if (Form_DAQManager == this)
        Form_DAQManager = nullptr;
}

// Can run again after a language change. The constructor calls it while DeviceMap is still empty,
// so the input loop has work only on later calls.
void TForm_DAQManager::TranslateForm() {
    if (host_ && host_->IsLanguageChosen())
        RetranslateComponent(this, MasterDomain);
    else
        TranslateComponent(this, MasterDomain);
    for (auto& [path, info] : DeviceMap)
        for (auto& input : info.inputs)
            if (input)
                input->CreateDummySensor();
}

// Properties dialogs disable the manager while shown and free themselves when closed. Enabled() is
// therefore tested first: OpenDialog is used only while the manager is disabled, as it may
// otherwise point to a freed dialog.
void TForm_DAQManager::SetStayOnTop(TFormStyle style) {
    FormStyle = style;
    if (!Enabled() && OpenDialog)
        OpenDialog->FormStyle = style;
}

void TForm_DAQManager::CloseDialogWhenDisabled() {
    if (!Enabled() && OpenDialog)
        OpenDialog->Close();
}

// The loop walks inputList_ directly, so DisconnectSensor must not add or remove inputs.
void TForm_DAQManager::DisconnectAllSensors() {
    for (VAZInput* input : inputList_)
        input->DisconnectSensor();
}

int TForm_DAQManager::CountDevicesOfModel(const UnicodeString& model) const {
    const UnicodeString code = "ZD" + model;
    int count = 0;
    // Matches anywhere in the short description, since Pos returns 0 when nothing is found. Model
    // "Q7" counts descriptions containing "ZDQ7"; a shorter "Q" would count "ZDQ7" as well.
    // Entries without an open device are skipped.
    for (const auto& [path, info] : DeviceMap)
        if (info.device && UnicodeString(info.device->GetShortDescr()).Pos(code) > 0)
            ++count;
    return count;
}

// The three handled messages end here and do not reach TForm::Dispatch. For WM_USER + 1 the return
// value of HandleRequest becomes the message result, which a sender using SendMessage receives.
void TForm_DAQManager::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (msg) {
    case WM_MOVE:
        if (host_)
            host_->ManagerWindowMoved(this);
        result = 0;
        return;
    case WM_DEVICECHANGE:
        ZDUSB::OnDeviceChange(msg, wParam, lParam, result);
        return;
    case WM_USER + 1:
        result = HandleRequest(wParam, lParam);
        return;
    default:
        TForm::Dispatch(msg, wParam, lParam, result);
    }
}

void TForm_DAQManager::FormShow(TObject*) {
    if (host_)
        host_->PlaceManagerWindow(this, false);
}

// The close action is left as the form set it; the host is merely told.
void TForm_DAQManager::FormClose(TObject*, TCloseAction&) {
    if (host_)
        host_->ChannelsWindowClosed();
}

// Remembers the two separators for the lifetime of the object, so code in that scope may change
// them freely.
TransientNumFormatT::TransientNumFormatT()
    : decimal_(UserFormatSettings().DecimalSeparator),
      thousands_(UserFormatSettings().ThousandSeparator) {}

// Starts from the current settings and puts back just the two separators, so other format changes
// made in the meantime are kept. Nested objects must end in reverse order to restore the outermost
// values.
TransientNumFormatT::~TransientNumFormatT() {
    TFormatSettings settings = UserFormatSettings();
    settings.DecimalSeparator = decimal_;
    settings.ThousandSeparator = thousands_;
    SetUserFormatSettings(settings);
}
