// The handlers the window binds to its own controls, and the rotor data
// sets of the rotor list: small text files in the configuration directory
// that keep a rotor's whole setup for the next job.
#include "TForm_Equon.h"

#include "BalancerText.h"
#include "BalancerValues.h"
#include "Buttons.h"
#include "CategoryPanels.h"
#include "Classes.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "EquonChannel.h"
#include "Exceptions.h"
#include "FileCtrl.h"
#include "Heartbeat.h"
#include "Inihelper.h"
#include "ListCtrls.h"
#include "Menus.h"
#include "PathRules.h"
#include "RunManager.h"
#include "Runs.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TFrame_CorrectionSum.h"
#include "TFrame_Journey.h"
#include "TFrame_Rotor.h"
#include "TFrame_SignalSource.h"
#include "TFrame_Speed.h"
#include "TFrame_Tolerance.h"
#include "TreeList.h"
#include "Vr.h"

#include <cstdlib>
#include <sys/stat.h>
#include <type_traits>
#include <utility>

namespace {

// Builds a control with the window as its owner and gives it its name. With a null parent the
// control stays without one until other code sets it. The SetParent call is compiled only for
// types derived from TControl, so the same helper can also make components that have no parent,
// such as the file dialogs.
template <class C> C* MakeControl(TForm_Equon* window, TWinControl* parent, const char* name) {
    C* control = new C(window);
    control->SetName(name);
    if constexpr (std::is_base_of_v<TControl, C>)
        if (parent)
            control->SetParent(parent);
    return control;
}

// A regular file (no folder, FIFO or device) of that name exists.
bool IsRegularFile(const UnicodeString& path) {
    struct stat st {};
    // The empty path is refused before the system is asked. stat follows symbolic links, so a link
    // to a regular file counts as one, while a dangling link or a missing file gives false.
    return !path.IsEmpty() && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

// Needs MainParams and the main parameters' controls in place. The order inside matters: the rotor
// file list and its edit are wired to their handlers before the three file buttons exist, so
// UpdateRotorFileButtons has to cope with null buttons, and the call near the end sets their state
// once everything is made.
bool TForm_Equon::CreateFileControls() {
    // Turns a member function into an event handler that runs on this window. The closure keeps
    // the bare window pointer, so the window has to outlive every control that can still fire the
    // event.
    auto bind = [this](auto handler) {
        return [this, handler](TObject* sender) { (this->*handler)(sender); };
    };

    FileListBox_RotorData = MakeControl<TFileListBox>(this, nullptr, "FileListBox_RotorData");
    Edit_RotorFile = MakeControl<TEdit>(this, nullptr, "Edit_RotorFile");
    Edit_RotorFile->OnChange = bind(&TForm_Equon::Edit_RotorFileChange);
    FileListBox_RotorData->SetMask("*.rds");
    FileListBox_RotorData->SetFileEdit(Edit_RotorFile);
    FileListBox_RotorData->OnChange = bind(&TForm_Equon::FileListBox_RotorDataChange);
    FileListBox_RotorData->OnDblClick = bind(&TForm_Equon::FileListBox_RotorDataDblClick);
    BitBtn_Open = MakeControl<TBitBtn>(this, nullptr, "BitBtn_Open");
    BitBtn_Open->SetCaption(BalancerTr("Öffnen"));
    BitBtn_Open->OnClick = bind(&TForm_Equon::BitBtn_OpenClick);
    BitBtn_Save = MakeControl<TBitBtn>(this, nullptr, "BitBtn_Save");
    BitBtn_Save->SetCaption(BalancerTr("Speichern"));
    BitBtn_Save->OnClick = bind(&TForm_Equon::BitBtn_SaveClick);
    BitBtn_Delete = MakeControl<TBitBtn>(this, nullptr, "BitBtn_Delete");
    BitBtn_Delete->SetCaption(BalancerTr("Löschen"));
    BitBtn_Delete->OnClick = bind(&TForm_Equon::BitBtn_DeleteClick);
    Label_LastRDS = MakeControl<TLabel>(this, nullptr, "Label_LastRDS");
    Label_LastRDS->SetCaption("");

    BitBtn_SaveHistory = MakeControl<TBitBtn>(this, nullptr, "BitBtn_SaveHistory");
    BitBtn_SaveHistory->OnClick = bind(&TForm_Equon::BitBtn_SaveHistoryClick);
    BitBtn_OpenHistory = MakeControl<TBitBtn>(this, nullptr, "BitBtn_OpenHistory");
    BitBtn_OpenHistory->OnClick = bind(&TForm_Equon::BitBtn_OpenHistoryClick);
    const UnicodeString filter = "Equon" + BalancerTr(" Auswuchtverlauf|*.eqhist");
    SaveDialog_History = MakeControl<TSaveDialog>(this, nullptr, "SaveDialog_History");
    SaveDialog_History->DefaultExt = "eqhist";
    SaveDialog_History->FileName = "Verlauf";
    SaveDialog_History->Filter = filter;
    OpenDialog_History = MakeControl<TOpenDialog>(this, nullptr, "OpenDialog_History");
    OpenDialog_History->DefaultExt = "eqhist";
    OpenDialog_History->Filter = filter;

    Panel_PlaneChoice = MakeControl<TPanel>(this, nullptr, "Panel_PlaneChoice");
    RadioButton_OnePlane =
        MakeControl<TRadioButton>(this, Panel_PlaneChoice, "RadioButton_OnePlane");
    RadioButton_TwoPlanes =
        MakeControl<TRadioButton>(this, Panel_PlaneChoice, "RadioButton_TwoPlanes");
    RadioButton_OnePlane->SetCaption(BalancerTr("Ein-Ebenen- Auswuchten"));
    // Checked before OnClick is bound, so building the window does not run BalanceMethodChange,
    // which needs channels and other controls to work on.
    RadioButton_OnePlane->SetChecked(true);
    RadioButton_OnePlane->OnClick = bind(&TForm_Equon::BalanceMethodChange);
    RadioButton_TwoPlanes->OnClick = bind(&TForm_Equon::BalanceMethodChange);
    Image_OnePlane = MakeControl<TImage>(this, Panel_PlaneChoice, "Image_OnePlane");
    Image_OnePlane->OnClick = bind(&TForm_Equon::Image_OnePlaneClick);
    Image_TwoPlanes = MakeControl<TImage>(this, Panel_PlaneChoice, "Image_TwoPlanes");
    Image_TwoPlanes->OnClick = bind(&TForm_Equon::Image_TwoPlanesClick);

    // The main parameters' controls exist already: they start with the
    // parameters' defaults (before any handler is bound), then get their
    // handlers and the unit labels beside them.
    CheckBox_RotorMassKnown->SetChecked(MainParams.RotorMassKnown);
    CheckBox_OperationSpeedKnown->SetChecked(MainParams.OperationSpeedKnown);
    CheckBox_VibMassKnown->SetChecked(MainParams.VibMassKnown);
    CheckBox_Pause->SetChecked(MainParams.AllowPause);
    CheckBox_UseCorrectionForOpt->SetChecked(MainParams.UseCorrectionForOpt);
    CheckBox_SwitchPanels->SetChecked(MainParams.SwitchPanels);
    CheckBox_ClearInterrupted->SetChecked(MainParams.ClearInterrupted);
    CheckBox_ForceInputs->SetChecked(MainParams.ForceInputs);
    {
        TRadioButton* aims[6] = {RadioButton_AimQuality, RadioButton_AimUnbalance,
                                 RadioButton_AimMass,    RadioButton_AimDisp,
                                 RadioButton_AimVel,     RadioButton_AimAcc};
        TSpeedButton* journey[6] = {SpeedButton_Q, SpeedButton_U, SpeedButton_m,
                                    SpeedButton_x, SpeedButton_v, SpeedButton_a};
        // The aim indexes both arrays, so a value outside 0 to 5 falls back to 2, the mass aim: a
        // stored 7 checks RadioButton_AimMass and presses SpeedButton_m. Only the display falls
        // back here; MainParams.BalanceAim keeps its value.
        const int aim =
            MainParams.BalanceAim >= 0 && MainParams.BalanceAim <= 5 ? MainParams.BalanceAim : 2;
        aims[aim]->SetChecked(true);
        journey[aim]->SetDown(true);
    }
    (MainParams.SupportFlexibility == 1 ? SpeedButton_soft : SpeedButton_rigid)->SetDown(true);
    (MainParams.AngleDirMath ? RadioButton_AnglePos : RadioButton_AngleNeg)->SetChecked(true);
    ComboBox_FixPosStartIndex->SetItemIndex(MainParams.FixPosStartIndex);
    ComboBox_VibParameter->SetItemIndex(MainParams.VibMagParameter);
    CheckBox_RotorMassKnown->OnClick = bind(&TForm_Equon::CheckBox_RotorMassKnownClick);
    CheckBox_OperationSpeedKnown->OnClick = bind(&TForm_Equon::CheckBox_OperationSpeedKnownClick);
    Label_mRot_Unit = MakeControl<TLabel>(this, nullptr, "Label_mRot_Unit");
    Label_OpSpeedUnit = MakeControl<TLabel>(this, nullptr, "Label_OpSpeedUnit");
    // Both editors and their unit labels start disabled. CheckBox_RotorMassKnownClick and
    // CheckBox_OperationSpeedKnownClick switch them along with their check boxes.
    for (TControl* c : std::initializer_list<TControl*>{VrNumEdit_mRot, Label_mRot_Unit,
                                                        VrNumEdit_OpSpeed, Label_OpSpeedUnit})
        c->SetEnabled(false);

    for (TRadioButton* r : {RadioButton_AimQuality, RadioButton_AimUnbalance, RadioButton_AimMass,
                            RadioButton_AimDisp, RadioButton_AimVel, RadioButton_AimAcc})
        r->OnClick = bind(&TForm_Equon::RadioButton_AimClick);
    RadioButton_AimQuality->SetEnabled(false);
    SpeedButton_Q->SetEnabled(false);

    ComboBox_VibParameter->OnChange = bind(&TForm_Equon::ComboBox_VibParameterChange);
    VrNumEdit_SpeedDeviation->OnExit = bind(&TForm_Equon::VrNumEdit_SpeedDeviationExit);
    VrNumEdit_MinSpeed->OnExit = bind(&TForm_Equon::VrNumEdit_MinSpeedExit);
    VrNumEdit_mRot->OnExit = bind(&TForm_Equon::VrNumEdit_mRotExit);
    VrNumEdit_OpSpeed->OnExit = bind(&TForm_Equon::VrNumEdit_OpSpeedExit);
    VrNumEdit_mVib->OnExit = bind(&TForm_Equon::VrNumEdit_mVibExit);
    VrNumEdit_VectorSeparation->OnExit = bind(&TForm_Equon::VrNumEdit_VectorSeparationExit);
    VrNumEdit_Rounds->OnExit = bind(&TForm_Equon::VrNumEdit_RoundsExit);
    VrNumEdit_VectorSeparation->SetEnabled(MainParams.OwnVectorSeparation);
    CheckBox_Pause->OnClick = bind(&TForm_Equon::CheckBox_PauseClick);

    CheckBox_VibMassKnown->OnClick = bind(&TForm_Equon::CheckBox_VibMassKnownClick);
    Label_mVib_Unit = MakeControl<TLabel>(this, nullptr, "Label_mVib_Unit");
    VrNumEdit_mVib->SetEnabled(false);
    Label_mVib_Unit->SetEnabled(false);
    SpeedButton_rigid->OnClick = bind(&TForm_Equon::SpeedButton_FlexibilityClick);
    SpeedButton_soft->OnClick = bind(&TForm_Equon::SpeedButton_FlexibilityClick);

    RadioButton_AnglePos->OnClick = bind(&TForm_Equon::RadioButton_AngleDirClick);
    RadioButton_AngleNeg->OnClick = bind(&TForm_Equon::RadioButton_AngleDirClick);
    Image_AngleMath = MakeControl<TImage>(this, Panel_AngleDirButtons, "Image_AngleMath");
    Image_AngleMath->OnClick = bind(&TForm_Equon::Image_AngleMathClick);
    Image_AngleClockwise = MakeControl<TImage>(this, Panel_AngleDirButtons, "Image_AngleClockwise");
    Image_AngleClockwise->OnClick = bind(&TForm_Equon::Image_AngleClockwiseClick);
    ComboBox_FixPosStartIndex->OnChange = bind(&TForm_Equon::ComboBox_FixPosStartIndexChange);
    for (TRadioButton* r :
         {RadioButton_Zero0, RadioButton_Zero45, RadioButton_Zero90, RadioButton_Zero135,
          RadioButton_Zero180, RadioButton_Zero225, RadioButton_Zero270, RadioButton_Zero315})
        r->OnClick = bind(&TForm_Equon::RadioButton_AngleScalingClick);
    for (TSpeedButton* b :
         {SpeedButton_Q, SpeedButton_U, SpeedButton_m, SpeedButton_x, SpeedButton_v, SpeedButton_a})
        b->OnClick = bind(&TForm_Equon::SpeedButton_HistoryMeasurandClick);

    CheckBox_UseCorrectionForOpt->OnClick = bind(&TForm_Equon::CheckBox_UseCorrectionForOptClick);
    CheckBox_SwitchPanels->OnClick = bind(&TForm_Equon::CheckBox_SwitchPanelsClick);
    CheckBox_ClearInterrupted->OnClick = bind(&TForm_Equon::CheckBox_ClearInterruptedClick);
    CheckBox_ForceInputs->OnClick = bind(&TForm_Equon::CheckBox_ForceInputsClick);
    CheckBox_OwnVectorSeparation->OnClick = bind(&TForm_Equon::CheckBox_OwnVectorSeparationClick);
    CheckBox_SingleCatPanel = MakeControl<TCheckBox>(this, nullptr, "CheckBox_SingleCatPanel");
    CheckBox_SingleCatPanel->SetCaption(BalancerTr("Immer nur einen Eingabebereich öffnen"));
    CheckBox_SingleCatPanel->OnClick = bind(&TForm_Equon::CheckBox_SingleCatPanelClick);
    cxButton_EditFinished = MakeControl<TBitBtn>(this, nullptr, "cxButton_EditFinished");
    cxButton_EditFinished->OnClick = bind(&TForm_Equon::cxButton_EditFinishedClick);
    Button_Reset = MakeControl<TButton>(this, nullptr, "Button_Reset");
    Button_Reset->OnClick = bind(&TForm_Equon::Button_ResetClick);
    Button_Clone = MakeControl<TButton>(this, nullptr, "Button_Clone");
    Button_Clone->SetCaption(BalancerTr("Klonen"));
    Button_Clone->OnClick = bind(&TForm_Equon::Button_CloneClick);
    // Splits the one wheel event by the sign of its delta. A delta of 0 reaches neither handler
    // and leaves handled as it came in.
    OnMouseWheel = [this](TObject* sender, TShiftState shift, int delta, TPoint pos,
                          bool& handled) {
        if (delta < 0)
            FormMouseWheelDown(sender, shift, pos, handled);
        else if (delta > 0)
            FormMouseWheelUp(sender, shift, pos, handled);
    };

    PopupMenu_MoreActions = new TPopupMenu(this);
    PopupMenu_MoreActions->SetName("PopupMenu_MoreActions");
    // Each entry holds the address of the window's own menu item pointer, so the loop below can
    // create the item and store it in the member in one go. The entries for continuing with plane
    // A or B share a handler, which tells them apart by its Sender; the pointers must therefore be
    // the ones stored here.
    const struct {
        TMenuItem** item;
        const char* name;
        const char* caption;
        void (TForm_Equon::*handler)(TObject*);
    } entries[] = {
        {&MenuItem_ContinueA, "MenuItem_ContinueA", "Nur Ebene A weiter auswuchten",
         &TForm_Equon::MenuItem_ContinueOnePlaneClick},
        {&MenuItem_ContinueB, "MenuItem_ContinueB", "Nur Ebene B weiter auswuchten",
         &TForm_Equon::MenuItem_ContinueOnePlaneClick},
        {&MenuItem_ContinueAB, "MenuItem_ContinueAB", "Ebene A und B weiter auswuchten",
         &TForm_Equon::MenuItem_ContinueTwoPlanesClick},
        {&MenuItem_WholeCircA, "MenuItem_WholeCircA",
         "Festorte Ebene A abschalten, ganzen Umfang nutzen",
         &TForm_Equon::MenuItem_WholeCircAClick},
        {&MenuItem_WholeCircB, "MenuItem_WholeCircB",
         "Festorte Ebene B abschalten, ganzen Umfang nutzen",
         &TForm_Equon::MenuItem_WholeCircBClick},
    };
    for (const auto& e : entries) {
        *e.item = new TMenuItem(this);
        (*e.item)->SetName(e.name);
        (*e.item)->SetCaption(BalancerTr(e.caption));
        (*e.item)->OnClick = bind(e.handler);
        // Items are added in table order, which is the order the user sees.
        // BitBtn_MoreActionsClick decides at each opening which of them show.
        PopupMenu_MoreActions->Items()->Add(*e.item);
    }

    // The directory is created before the list is pointed at it. Without a configuration directory
    // the list keeps the one it already has.
    const UnicodeString configDir = GetDefaultConfigDir();
    if (!configDir.IsEmpty()) {
        ForceDirectories(configDir);
        FileListBox_RotorData->SetDirectory(configDir);
    }
    const UnicodeString dataDir = GetDefaultDataDir();
    if (!dataDir.IsEmpty())
        ForceDirectories(dataDir);
    // Brings the buttons in line with the list and the edit. Calls made through the change events
    // while the buttons were still missing returned without effect.
    UpdateRotorFileButtons();
    return true;
}

// ---------------------------------------------------------------------------
// Rotor data sets

UnicodeString TForm_Equon::RotorFilePath() const {
    // Joins the typed name to the list's directory, but only if it is a bare file name; otherwise
    // the result is empty, which the callers take as "no file". This keeps opening and deleting
    // inside the list's directory. The name is used as typed, with no extension added.
    const UnicodeString name = Edit_RotorFile->Text();
    if (!PathRules::IsBareFileName(name))
        return UnicodeString();
    return IncludeTrailingPathDelimiter(FileListBox_RotorData->Directory()) + name;
}

// The single place that decides the three buttons. Opening and deleting need a file to work on,
// while saving needs just a usable name, since it may create the file. It runs after a change of
// the list or the edit and after saving or deleting.
void TForm_Equon::UpdateRotorFileButtons() {
    // The list tells its edit while the controls are still being made.
    if (!BitBtn_Open || !BitBtn_Save || !BitBtn_Delete)
        return;
    const UnicodeString path = RotorFilePath();
    // A list selection counts only while the edit names a file of the list's
    // directory: the edit may have been typed over since.
    const bool exists =
        !path.IsEmpty() && (FileListBox_RotorData->ItemIndex() >= 0 || IsRegularFile(path));
    BitBtn_Open->SetEnabled(exists);
    BitBtn_Delete->SetEnabled(exists);
    BitBtn_Save->SetEnabled(PathRules::IsBareFileName(Edit_RotorFile->Text()));
}

// The section lines have to come first, as the settings are appended under the last one written.
// BitBtn_OpenClick reads the version back and hands it to ReadBalancingSettings, so that older
// data sets can be told from newer ones.
void TForm_Equon::WriteRotorDataSet(TStringList* lines) {
    lines->Add("[General]");
    lines->Add("Version=" + VersionText());
    lines->Add("[Data]");
    WriteBalancingSettings(lines);
}

void TForm_Equon::BitBtn_SaveClick(TObject* /*Sender*/) {
    UnicodeString name = Edit_RotorFile->Text();
    if (!PathRules::IsBareFileName(name))
        return;
    TStringList lines;
    // The whole data set is collected in memory before any file is touched, so the settings are
    // complete when the writing starts.
    WriteRotorDataSet(&lines);
    const UnicodeString dir = FileListBox_RotorData->Directory();
    ForceDirectories(dir);
    // The test ignores case and looks at the last extension: "fan" becomes "fan.rds", "fan.v2"
    // becomes "fan.v2.rds", and "fan.RDS" stays as it is. Without the extension the file would not
    // match the list's mask and would not be offered again.
    if (LowerCase(ExtractFileExt(name)) != ".rds")
        name += ".rds";
    const UnicodeString path = IncludeTrailingPathDelimiter(dir) + name;
    try {
        lines.SaveToFile(path);
    } catch (const Exception&) {
        // The old file stays as it was.
        ShowFileError("Der Rotordatensatz konnte nicht gespeichert werden:", path);
        return;
    }
    // The list is read again first so that it knows the new file; the label then shows the name
    // with any extension added above.
    FileListBox_RotorData->Update();
    Label_LastRDS->SetCaption(name);
    UpdateRotorFileButtons();
}

void TForm_Equon::BitBtn_OpenClick(TObject* /*Sender*/) {
    const UnicodeString path = RotorFilePath();
    if (path.IsEmpty())
        return;
    // Stays null both when there is no regular file and when reading it throws, so both cases end
    // in the one message below and the current settings are left untouched.
    std::unique_ptr<ConfigIOT> config;
    // Asked before reading because opening a FIFO, for one, could block the window until something
    // writes to it.
    if (IsRegularFile(path)) {
        try {
            config = std::make_unique<ConfigIOT>(path);
        } catch (const Exception&) {
            config.reset();
        }
    }
    if (!config) {
        ShowFileError("Der Rotordatensatz konnte nicht gelesen werden:", path);
        return;
    }
    // A file without a version entry counts as version 1.
    const int version = GetIntVersion(config->Read("Version", UnicodeString("1")));
    ReadBalancingSettings(config.get(), version);
    Label_LastRDS->SetCaption(ExtractFileName(path));
}

void TForm_Equon::FileListBox_RotorDataDblClick(TObject* Sender) {
    BitBtn_OpenClick(Sender);
}

void TForm_Equon::BitBtn_DeleteClick(TObject* /*Sender*/) {
    const UnicodeString path = RotorFilePath();
    if (path.IsEmpty())
        return;
    if (IsRegularFile(path))
        DeleteFile(path);
    // Done whether or not a file was there to delete, so a file that has vanished in the meantime
    // also leaves the list and the buttons.
    FileListBox_RotorData->Update();
    UpdateRotorFileButtons();
}

void TForm_Equon::FileListBox_RotorDataChange(TObject* /*Sender*/) {
    UpdateRotorFileButtons();
}

void TForm_Equon::Edit_RotorFileChange(TObject* /*Sender*/) {
    UpdateRotorFileButtons();
}

// ---------------------------------------------------------------------------
// Rotor, plane mode and aim

void TForm_Equon::Image_OnePlaneClick(TObject* /*Sender*/) {
    // Checking the button runs its OnClick, BalanceMethodChange, so a click on the picture does
    // the same as a click on the button.
    RadioButton_OnePlane->SetChecked(true);
}

void TForm_Equon::Image_TwoPlanesClick(TObject* /*Sender*/) {
    RadioButton_TwoPlanes->SetChecked(true);
}

// Switches the job between one plane (BalanceMethod 0) and two (1). The channel in slot 1 is the
// one that is dropped or added, whichever plane it measures; slot 0 stays in use. Both slots must
// be filled. The input is settled first, then the runs, then the report and layout that depend on
// the plane count.
void TForm_Equon::BalanceMethodChange(TObject* Sender) {
    const int wanted = RadioButton_OnePlane->Checked() ? 0 : 1;
    // A click that changes nothing ends here. A null Sender goes through all the steps even with
    // the method unchanged, which lets a caller bring the window in line with the buttons.
    if (Sender != nullptr && wanted == BalanceMethod)
        return;
    // Stored before the input is activated, because the refusal below relies on it. Going from one
    // plane to two sets 1 here; if the input is refused, the nested call wants 0, finds 1 and does
    // its work. With the old 0 still stored it would return at once and leave the second plane
    // half switched on.
    BalanceMethod = wanted;
    EquonChannel* other = Channels[1].get();
    if (wanted == 0) {
        DeactivateInput(other->GetInput24());
        other->HidePlane();
    } else {
        InstrumentInputT* input = other->GetInput24();
        // ActivatePlaneInput, when set, takes the place of the window's own ActivateInput. Of the
        // results, just -105 turns the change back; any other goes on to show the plane.
        const int result = ActivatePlaneInput ? ActivatePlaneInput(input) : ActivateInput(input);
        if (result == -105) {
            // The manager keeps the input: checking one plane runs this
            // handler again and settles the one-plane job.
            RadioButton_OnePlane->SetChecked(true);
            // The nested call has already done the updates at the end for the one-plane job, so
            // they must not be repeated here for two planes.
            return;
        }
        // The first plane's input choice again, as the user's: with forced
        // inputs plane B gets its partner input.
        if (TFrame_SignalSource* source = SignalSourceOfPlane(Channels[0]->GetPlane()))
            source->ComboBox_InputsChange(source->ComboBox_Inputs);
        other->ShowPlane();
        // A one-plane job on plane B leaves that plane in slot 0. With two planes the order goes
        // back to plane A first. The swap comes after ShowPlane, since the pointer taken above
        // means the channel that was in slot 1 before it.
        if (Channels[0]->GetPlane() != 0)
            std::swap(Channels[0], Channels[1]);
    }
    if (Frame_RunManager) {
        // The method counts from 0 and the run manager from 1: method 0 gives one plane, method 1
        // gives two. The count is set even while a file is being read; only the changes to the
        // runs are held back.
        Frame_RunManager->SetPlaneCount(BalanceMethod + 1);
        // While a run file is read its runs are the file's: none is deleted
        // or built anew under the reading.
        if (!Frame_RunManager->LoadingFile) {
            ConfirmOverwriteHiddenRuns();
            RebuildTestRunForPlane();
        }
    }
    SelectReportForPlanes();
    UpdateJourneyLayout();
    UpdateAimPanelHeight(false);
    UpdateRotorPanelHeight();
    UpdateFixPosStartVisibility();
    // Both the number of planes and the active inputs may have changed above, so the colour of the
    // input lists has to be judged anew, including taking an old mark away.
    MarkSharedInput();
    // Moving on to the other plane's corrections needs two planes.
    for (int i = 0; i < GetVibChannelCount(); ++i)
        if (const EquonChannel* channel = GetVibChannel(i); channel && channel->Frame_CorrectionSum)
            channel->Frame_CorrectionSum->cxButton_NextPlane->SetVisible(BalanceMethod == 1);
}

void TForm_Equon::CheckBox_RotorMassKnownClick(TObject* /*Sender*/) {
    const bool known = CheckBox_RotorMassKnown->Checked();
    MainParams.RotorMassKnown = known;
    VrNumEdit_mRot->SetEnabled(known);
    Label_mRot_Unit->SetEnabled(known);
    UpdateAimChoices();
}

void TForm_Equon::CheckBox_OperationSpeedKnownClick(TObject* /*Sender*/) {
    const bool known = CheckBox_OperationSpeedKnown->Checked();
    MainParams.OperationSpeedKnown = known;
    VrNumEdit_OpSpeed->SetEnabled(known);
    Label_OpSpeedUnit->SetEnabled(known);
    UpdateAimChoices();
}

void TForm_Equon::VrNumEdit_mRotExit(TObject* Sender) {
    // A call with a null Sender does not read the editor back into the parameter, but still
    // refreshes the test runs below. The operating speed and vibrating mass handlers keep the same
    // rule.
    if (Sender != nullptr)
        GUIParamT<double>::FromEdit(MainParams.FindGUIParam(MainParams.mRot), VrNumEdit_mRot);
    // Only the quality aim's test-mass advice depends on the rotor mass.
    if (MainParams.BalanceAim == 0)
        UpdateTestRuns();
}

void TForm_Equon::VrNumEdit_OpSpeedExit(TObject* Sender) {
    if (Sender != nullptr)
        GUIParamT<double>::FromEdit(MainParams.FindGUIParam(MainParams.OpSpeed), VrNumEdit_OpSpeed);
    // As with the rotor mass, only the quality aim needs this: a balance quality grade turns into
    // a permissible unbalance through the rotor's mass and its operating speed.
    if (MainParams.BalanceAim == 0)
        UpdateTestRuns();
}

void TForm_Equon::UpdateTestRuns() {
    if (Frame_RunManager)
        Frame_RunManager->UpdateTestRuns();
}

// Carries a newly chosen aim to everything that follows it: the journey's measurand, the
// tolerances, the captions, the target panel and the vibration quantity. The aim is the button's
// place in the array, so the order here must match that in CreateFileControls and in
// SpeedButton_HistoryMeasurandClick: 0 to 2 are quality, unbalance and mass, 3 to 5 displacement,
// velocity and acceleration.
void TForm_Equon::RadioButton_AimClick(TObject* /*Sender*/) {
    const TRadioButton* aims[6] = {RadioButton_AimQuality, RadioButton_AimUnbalance,
                                   RadioButton_AimMass,    RadioButton_AimDisp,
                                   RadioButton_AimVel,     RadioButton_AimAcc};
    TSpeedButton* journey[6] = {SpeedButton_Q, SpeedButton_U, SpeedButton_m,
                                SpeedButton_x, SpeedButton_v, SpeedButton_a};
    int aim = -1;
    for (int i = 0; i < 6 && aim < 0; ++i)
        if (aims[i]->Checked())
            aim = i;
    // With no button checked, the former aim and the runs stay as they are.
    if (aim < 0)
        return;
    MainParams.BalanceAim = aim;
    journey[aim]->SetDown(true);
    // Set before the captions are updated below, because UpdateVibrationCaptions goes by this
    // measurand and returns early when it is out of range.
    MainParams.HistoryMeasurand = aim;
    MainParams.AimUnitRow = AimUnitRow(aim);
    for (TFrame_Tolerance* tolerance : {Frame_Tolerance_1, Frame_Tolerance_2})
        if (tolerance)
            tolerance->ApplyBalanceAim();
    UpdateVibrationCaptions();
    // A target unbalance means nothing for a vibration aim.
    if (CategoryPanel_Target)
        CategoryPanel_Target->SetVisible(aim <= 2);
    // A vibration aim fixes the quantity to measure, so the choice is set and locked. Aim 3 gives
    // item 2, which the change handler turns into unit row 6; aim 5 gives item 0 and row 8.
    if (aim >= 3) {
        // Displacement, velocity and acceleration are the items 2, 1 and 0.
        ComboBox_VibQuantity->SetItemIndex(5 - aim);
        ComboBox_VibQuantity->SetEnabled(false);
        // Called directly because setting the item index in code does not raise the combo box's
        // change event; VibQuantity and the units would otherwise keep the former quantity.
        ComboBox_VibQuantityChange(ComboBox_VibQuantity);
    } else {
        ComboBox_VibQuantity->SetEnabled(true);
    }
    UpdateAimPanelHeight(true);
    // Runs measured for another aim are dropped. The null Sender makes the reset skip its question
    // and delete all runs, so code that changes the aim without wanting that must hold
    // jobResetHeld_ while it does so.
    if (!jobResetHeld_)
        Button_ResetClick(nullptr);
}

// ---------------------------------------------------------------------------
// Measurement, test-mass and polar options

void TForm_Equon::ComboBox_VibQuantityChange(TObject* /*Sender*/) {
    const int index = ComboBox_VibQuantity->ItemIndex();
    if (index < 0 || index > 2)
        return;
    // Acceleration, velocity and displacement are the unit rows 8, 7 and 6.
    MainParams.VibQuantity = 8 - index;
    RefreshUnits();
}

void TForm_Equon::ComboBox_TriggerChange(TObject* Sender) {
    const int index = ComboBox_Trigger->ItemIndex();
    if (index < 0 || TriggerInput == nullptr)
        return;
    // The input has to change before SwitchOn, which would otherwise build the chains on the
    // former source. A null Sender changes the input alone and leaves a running measurement as it
    // is.
    TriggerInput->ChangeInput(index);
    // A user's change while measuring rebuilds the chains on the new
    // speed source.
    if (Sender != nullptr && SwitchedOn)
        SwitchOn();
}

void TForm_Equon::ComboBox_VibParameterChange(TObject* /*Sender*/) {
    const int index = ComboBox_VibParameter->ItemIndex();
    if (index < 0 || index > 2)
        return;
    MainParams.VibMagParameter = index;
    RefreshUnits();
}

void TForm_Equon::VrNumEdit_SpeedDeviationExit(TObject* /*Sender*/) {
    MainParams.SpeedDeviation = VrNumEdit_SpeedDeviation->Value();
    if (Frame_Speed)
        Frame_Speed->SetDeviationRange(MainParams.SpeedDeviation);
}

void TForm_Equon::VrNumEdit_MinSpeedExit(TObject* /*Sender*/) {
    // Also when showing the parameters: the minimum speed takes the editor's
    // value at once (a value the editor cannot show keeps its unrounded mark).
    GUIParamT<double>::FromEdit(MainParams.FindGUIParam(MainParams.MinSpeed), VrNumEdit_MinSpeed);
    // Two revolutions at the minimum speed; a speed of 0 keeps the last time.
    if (MainParams.MinSpeed > 0.0)
        MainParams.SpeedTimeout = 2.0 / MainParams.MinSpeed;
    // The speed view judges the next speed against the new minimum.
    if (Frame_Speed)
        Frame_Speed->MinSpeed = MainParams.MinSpeed;
}

void TForm_Equon::VrNumEdit_RoundsExit(TObject* Sender) {
    if (Sender != nullptr)
        GUIParamT<double>::FromEdit(MainParams.FindGUIParam(MainParams.Rounds), VrNumEdit_Rounds);
}

void TForm_Equon::CheckBox_PauseClick(TObject* /*Sender*/) {
    MainParams.AllowPause = CheckBox_Pause->Checked();
}

void TForm_Equon::CheckBox_VibMassKnownClick(TObject* /*Sender*/) {
    const bool known = CheckBox_VibMassKnown->Checked();
    MainParams.VibMassKnown = known;
    VrNumEdit_mVib->SetEnabled(known);
    Label_mVib_Unit->SetEnabled(known);
    UpdateTestRuns();
}

void TForm_Equon::VrNumEdit_mVibExit(TObject* Sender) {
    if (Sender != nullptr)
        GUIParamT<double>::FromEdit(MainParams.FindGUIParam(MainParams.mVib), VrNumEdit_mVib);
    // Unlike the rotor mass and the operating speed, the vibrating mass refreshes the test runs
    // whatever the aim is.
    UpdateTestRuns();
}

void TForm_Equon::SpeedButton_FlexibilityClick(TObject* /*Sender*/) {
    // 0 stands for rigid and 1 for soft, as CreateFileControls shows them. Only the rigid button
    // is asked, so soft is what results when it is not down.
    MainParams.SupportFlexibility = SpeedButton_rigid->Down() ? 0 : 1;
    UpdateTestRuns();
}

void TForm_Equon::RadioButton_AngleDirClick(TObject* /*Sender*/) {
    MainParams.AngleDirMath = RadioButton_AnglePos->Checked();
    // Both channels are told, the hidden one too, so a plane that is shown again later already has
    // the right angle direction.
    for (const auto& channel : Channels)
        if (channel)
            channel->UpdateZeroAngle();
}

void TForm_Equon::RadioButton_AngleScalingClick(TObject* /*Sender*/) {
    // The buttons belong to their panel, so they are asked directly.
    const std::pair<const TRadioButton*, int> zero[] = {
        {RadioButton_Zero0, 0},     {RadioButton_Zero45, 45},   {RadioButton_Zero90, 90},
        {RadioButton_Zero135, 135}, {RadioButton_Zero180, 180}, {RadioButton_Zero225, 225},
        {RadioButton_Zero270, 270}, {RadioButton_Zero315, 315}};
    // The first checked button wins. With none checked the rotation keeps its value, and the
    // channels below are refreshed all the same.
    for (const auto& [button, angle] : zero)
        if (button && button->Checked()) {
            MainParams.AngleRotation = angle;
            break;
        }
    for (const auto& channel : Channels)
        if (channel)
            channel->UpdateZeroAngle();
}

void TForm_Equon::Image_AngleMathClick(TObject* /*Sender*/) {
    RadioButton_AnglePos->SetChecked(true);
}

void TForm_Equon::Image_AngleClockwiseClick(TObject* /*Sender*/) {
    RadioButton_AngleNeg->SetChecked(true);
}

void TForm_Equon::ComboBox_FixPosStartIndexChange(TObject* /*Sender*/) {
    const int index = ComboBox_FixPosStartIndex->ItemIndex();
    // A combo box without a selection reports -1, which must not reach the parameter as a
    // position.
    if (index < 0)
        return;
    MainParams.FixPosStartIndex = index;
    for (const auto& channel : Channels)
        if (channel)
            channel->ApplyFixedPosition();
}

void TForm_Equon::CheckBox_UseCorrectionForOptClick(TObject* /*Sender*/) {
    MainParams.UseCorrectionForOpt = CheckBox_UseCorrectionForOpt->Checked();
}

void TForm_Equon::CheckBox_SwitchPanelsClick(TObject* /*Sender*/) {
    MainParams.SwitchPanels = CheckBox_SwitchPanels->Checked();
}

void TForm_Equon::CheckBox_ClearInterruptedClick(TObject* /*Sender*/) {
    MainParams.ClearInterrupted = CheckBox_ClearInterrupted->Checked();
}

void TForm_Equon::CheckBox_ForceInputsClick(TObject* /*Sender*/) {
    MainParams.ForceInputs = CheckBox_ForceInputs->Checked();
}

void TForm_Equon::CheckBox_OwnVectorSeparationClick(TObject* Sender) {
    const bool own = CheckBox_OwnVectorSeparation->Checked();
    MainParams.OwnVectorSeparation = own;
    VrNumEdit_VectorSeparation->SetEnabled(own);
    // The user giving up an own value gets the standard one back; settings
    // being shown keep what they hold.
    if (!own && Sender != nullptr) {
        // Parameter and editor are reset together. VrNumEdit_VectorSeparationExit copies the
        // editor into the parameter, so an old number left in the editor would come back on
        // leaving it.
        MainParams.VectorSeparation = 5.0;
        VrNumEdit_VectorSeparation->SetValue(5.0);
    }
    ApplyVectorSeparation();
}

void TForm_Equon::VrNumEdit_VectorSeparationExit(TObject* /*Sender*/) {
    MainParams.VectorSeparation = VrNumEdit_VectorSeparation->Value();
    ApplyVectorSeparation();
}

// The stored separation and the one in use can differ: with a stored 8 and no own value the run
// manager works with 5, and checking the box brings the 8 into use. Callers therefore change
// MainParams first and then call this.
void TForm_Equon::ApplyVectorSeparation() {
    // The run manager tells runs apart by this distance; without an own
    // value the standard one.
    if (Frame_RunManager)
        Frame_RunManager->VectorSeparation =
            MainParams.OwnVectorSeparation ? MainParams.VectorSeparation : 5.0;
}

// ---------------------------------------------------------------------------
// Journey measurand and the settings page's areas

void TForm_Equon::SpeedButton_HistoryMeasurandClick(TObject* /*Sender*/) {
    // Same order as the aims, so the index can be stored as the measurand. This changes just what
    // the journey shows; the balance aim and the runs stay, unlike in RadioButton_AimClick.
    const TSpeedButton* journey[6] = {SpeedButton_Q, SpeedButton_U, SpeedButton_m,
                                      SpeedButton_x, SpeedButton_v, SpeedButton_a};
    for (int i = 0; i < 6; ++i)
        if (journey[i] && journey[i]->Down()) {
            MainParams.HistoryMeasurand = i;
            break;
        }
    UpdateVibrationCaptions();
    UpdatePolarText();
}

void TForm_Equon::UpdateVibrationCaptions() {
    // A measurand the journey does not know keeps the captions.
    if (MainParams.HistoryMeasurand < 0 || MainParams.HistoryMeasurand > 5)
        return;
    // A hidden plane too: showing it again does not refresh its captions.
    for (const auto& channel : Channels)
        if (channel)
            channel->UpdateVibrationCaption();
    if (cxTreeList_Journey)
        cxTreeList_Journey->Invalidate();
}

// Keeps a single panel of the settings page open while the user has asked for that. It does
// nothing for a Sender that is no category panel or belongs to another group, and it tests the
// check box for null, since a panel may expand before CreateFileControls has made it.
void TForm_Equon::CategoryPanel_Expand(TObject* Sender) {
    auto* expanded = dynamic_cast<TCategoryPanel*>(Sender);
    if (!expanded || !CheckBox_SingleCatPanel || !CheckBox_SingleCatPanel->Checked() ||
        !CategoryPanelGroup_Setup || expanded->PanelGroup() != CategoryPanelGroup_Setup)
        return;
    for (int i = 0; i < CategoryPanelGroup_Setup->PanelCount(); ++i)
        if (TCategoryPanel* panel = CategoryPanelGroup_Setup->Panels(i); panel != expanded)
            panel->Collapse();
    // Scrolled last, because collapsing the panels above moves the expanded one.
    CategoryPanelGroup_Setup->ScrollInView(expanded);
}

// Reaches just the panels that are in the group at the time of the call. Calling it again replaces
// each handler with an equal one, so CheckBox_SingleCatPanelClick can repeat it to catch panels
// added since.
void TForm_Equon::BindSetupPanels() {
    if (!CategoryPanelGroup_Setup)
        return;
    for (int i = 0; i < CategoryPanelGroup_Setup->PanelCount(); ++i)
        CategoryPanelGroup_Setup->Panels(i)->OnExpand = [this](TObject* sender) {
            CategoryPanel_Expand(sender);
        };
}

void TForm_Equon::CheckBox_SingleCatPanelClick(TObject* /*Sender*/) {
    BindSetupPanels();
    if (!CheckBox_SingleCatPanel->Checked() || !CategoryPanel_Misc)
        return;
    // Applies the new option at once instead of at the next expansion: all setup panels but this
    // one are collapsed. The scroll that follows overrides the one made in the call and brings the
    // rotor panel into view.
    CategoryPanel_Expand(CategoryPanel_Misc);
    CategoryPanelGroup_Setup->ScrollInView(CategoryPanel_Rotor);
}

// ---------------------------------------------------------------------------
// Inputs, runs and the history buttons

void TForm_Equon::cxButton_EditFinishedClick(TObject* /*Sender*/) {
    // The same button ends the setup and opens it again. The flag has to be set before the page is
    // switched, because TabSheet_MeasurementShow goes by it when choosing what to display.
    SetupFinished = !SetupFinished;
    ApplyEditFinished();
    if (SetupFinished && MainParams.SwitchPanels)
        ShowMeasurementPage();
}

// With a Sender the user is asked first; a null Sender, as from RadioButton_AimClick, resets all
// runs without a question. Cancel leaves everything as it is.
void TForm_Equon::Button_ResetClick(TObject* Sender) {
    if (!Frame_RunManager)
        return;
    if (Sender != nullptr) {
        const int answer =
            MessageDlg(BalancerTr("Läufe ab dem aktuell ausgewählten Lauf werden "
                                  "gelöscht oder alle Läufe löschen?"),
                       mtInformation, TMsgDlgButtons{mbYes, mbCancel, mbYesToAll}, 0);
        if (answer == mrCancel)
            return;
        // "Yes" works from the selected run on and prepares the next run, then leaves. The full
        // reset below is thus reached by "yes to all" and by calls without a Sender.
        if (answer == mrYes) {
            Frame_RunManager->DeleteRunsAfter(Frame_RunManager->GetSelectedBalanceRun());
            Frame_RunManager->CreateNextRun();
            return;
        }
    }
    Frame_RunManager->ResetRuns();
    // The deleted runs' path would stay drawn.
    for (int i = 0; i < GetVibChannelCount(); ++i)
        if (EquonChannel* channel = GetVibChannel(i); channel && channel->Frame_Journey)
            channel->Frame_Journey->Rebuild();
    UpdateCategoryPanels();
}

// The entries are chosen anew at each opening. With two planes in use the menu offers to go on
// with A or B alone, with one plane to go on with both, and with neither if there is no run
// manager or it does not allow the change.
void TForm_Equon::BitBtn_MoreActionsClick(TObject* /*Sender*/) {
    const bool canChange = Frame_RunManager && Frame_RunManager->CanChangePlaneChoice();
    const int planes = GetVibChannelCount();
    MenuItem_ContinueA->Visible = canChange && planes == 2;
    MenuItem_ContinueB->Visible = canChange && planes == 2;
    MenuItem_ContinueAB->Visible = canChange && planes == 1;
    // A plane's entry while it is in use with fixed positions.
    const auto fixedInUse = [this, planes](int plane) {
        // Looks for the plane, not the slot, as the channels may be swapped. If one channel is in
        // use and it measures plane 1, the entry for A is hidden and the one for B follows that
        // channel's FixedPositions.
        for (int i = 0; i < planes; ++i)
            if (const EquonChannel* c = GetVibChannel(i); c && c->GetPlane() == plane)
                return c->FixedPositions;
        return false;
    };
    MenuItem_WholeCircA->Visible = fixedInUse(0);
    MenuItem_WholeCircB->Visible = fixedInUse(1);
    // The popup takes screen coordinates, so the button's lower left corner is converted and the
    // menu opens right below the button.
    const TPoint corner =
        BitBtn_MoreActions->ClientToScreen(TPoint{0, BitBtn_MoreActions->Height()});
    PopupMenu_MoreActions->Popup(corner.X, corner.Y);
}

void TForm_Equon::MenuItem_ContinueOnePlaneClick(TObject* Sender) {
    if (Sender != MenuItem_ContinueA && Sender != MenuItem_ContinueB)
        return;
    if (!Frame_RunManager || !Frame_RunManager->CanChangePlaneChoice())
        return;
    const int first = Sender == MenuItem_ContinueA ? 0 : 1;
    // The wanted plane must be in slot 0 before one plane is checked, since BalanceMethodChange
    // switches off whatever is in slot 1. Continuing with B from the usual order puts plane 1 in
    // slot 0 and plane 0 in slot 1, and the latter is then deactivated and hidden.
    if (Channels[0]->GetPlane() != first)
        std::swap(Channels[0], Channels[1]);
    RadioButton_OnePlane->SetChecked(true);
}

void TForm_Equon::MenuItem_ContinueTwoPlanesClick(TObject* /*Sender*/) {
    // The work is left to BalanceMethodChange, which also puts plane A back into slot 0 after a
    // job on B alone and returns to one plane if the second input is refused.
    RadioButton_TwoPlanes->SetChecked(true);
}

void TForm_Equon::MenuItem_WholeCircAClick(TObject* /*Sender*/) {
    if (Frame_Rotor_1)
        Frame_Rotor_1->RadioButton_AllPositions->SetChecked(true);
}

void TForm_Equon::MenuItem_WholeCircBClick(TObject* /*Sender*/) {
    if (Frame_Rotor_2)
        Frame_Rotor_2->RadioButton_AllPositions->SetChecked(true);
}

void TForm_Equon::BitBtn_SaveHistoryClick(TObject* /*Sender*/) {
    if (SaveDialog_History->Execute())
        SaveHistory(SaveDialog_History->FileName);
}

void TForm_Equon::BitBtn_OpenHistoryClick(TObject* /*Sender*/) {
    if (OpenDialog_History->Execute())
        LoadHistory(OpenDialog_History->FileName);
}

namespace {

// The category group of the shown page when it scrolls with the wheel.
TCategoryPanelGroup* WheelGroup(TForm_Equon& w) {
    // The result is null on any other page, and the wheel handlers then leave Handled alone, so
    // the event can take its normal course there.
    if (!w.PageControl_Main)
        return nullptr;
    const TTabSheet* page = w.PageControl_Main->ActivePage();
    if (page == w.TabSheet_Setup)
        return w.CategoryPanelGroup_Setup;
    if (page == &w.TabSheet_Measurement)
        return w.CategoryPanelGroup_Measurement;
    return nullptr;
}

} // namespace

void TForm_Equon::FormMouseWheelDown(TObject* /*Sender*/, TShiftState /*Shift*/,
                                     TPoint /*MousePos*/, bool& Handled) {
    if (TCategoryPanelGroup* group = WheelGroup(*this)) {
        // Wheel down moves the view towards the end by raising the scroll position;
        // FormMouseWheelUp lowers it by the same step. Setting Handled stops the default wheel
        // handling from following.
        group->SetVertScrollPosition(group->VertScrollPosition() + WheelScrollIncrement);
        Handled = true;
    }
}

void TForm_Equon::FormMouseWheelUp(TObject* /*Sender*/, TShiftState /*Shift*/, TPoint /*MousePos*/,
                                   bool& Handled) {
    if (TCategoryPanelGroup* group = WheelGroup(*this)) {
        group->SetVertScrollPosition(group->VertScrollPosition() - WheelScrollIncrement);
        Handled = true;
    }
}

// Adjusts the dragged size in three zones. In a panel 1000 wide, 80 snaps to the splitter's
// minimum, 950 to the full width less the splitter itself, and 450 to 550 to the middle at 500,
// while 300 stays. The first match wins, which settles panels so narrow that the zones overlap.
void TForm_Equon::Splitter_VertCanResize(TObject* /*Sender*/, int& NewSize, bool& /*Accept*/) {
    if (!Panel_JourneyPolar || !Splitter_Vert)
        return;
    const int width = Panel_JourneyPolar->Width();
    const int half = width / 2;
    if (NewSize < 100)
        NewSize = Splitter_Vert->MinSize;
    else if (NewSize > width - 100)
        NewSize = width - Splitter_Vert->Width();
    else if (std::abs(NewSize - half) <= 50)
        NewSize = half;
}

void TForm_Equon::Label_LinkToInputClick(TObject* /*Sender*/) {
    if (PageControl_Main && TabSheet_Setup)
        PageControl_Main->SetActivePage(TabSheet_Setup);
}

// The two parts are complements: the measurement panels once the setup is finished, the notice
// until then. Both are set each time the page is shown, so a setup reopened in between is noticed.
void TForm_Equon::TabSheet_MeasurementShow(TObject* /*Sender*/) {
    if (CategoryPanelGroup_Measurement)
        CategoryPanelGroup_Measurement->SetVisible(SetupFinished);
    if (Panel_SetupNotFinished)
        Panel_SetupNotFinished->SetVisible(!SetupFinished);
}

void TForm_Equon::FormShow(TObject* Sender) {
    // Called on a hidden window, showing it runs this handler.
    if (!Visible()) {
        Show();
        // The rest has run already in the handler nested in Show; going on would do it a second
        // time.
        return;
    }
    TForm_VAZInstrument::FormShow(Sender);
    if (CategoryPanelGroup_Setup)
        CategoryPanelGroup_Setup->SetVertScrollPosition(0);
}

// Sizes the program sets itself, with ProgramResize on, pass unchanged. Otherwise the width is
// pinned to the present one and a height below DefaultHeight refuses the whole resize, so the user
// can only change the height, from the default upwards.
void TForm_Equon::FormCanResize(TObject* /*Sender*/, int& NewWidth, int& NewHeight, bool& Resize) {
    if (ProgramResize)
        return;
    NewWidth = Width();
    if (NewHeight < DefaultHeight)
        Resize = false;
}

void TForm_Equon::CategoryPanel_ToleranceSizeChange(TObject* /*Sender*/) {
    UpdateAimPanelHeight(false);
}

void TForm_Equon::Button_CloneClick(TObject* /*Sender*/) {
    Clone();
}
