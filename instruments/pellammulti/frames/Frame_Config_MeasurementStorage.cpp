/*
 * Builds the storage page control by control and passes its edits' events on to the owning window.
 * After construction the page takes one of two shapes: Localize fills the two lists and lines up
 * the event-archiving controls, while ArrangeControls hides them and moves the remark option up.
 * SetConfiguration loads stored settings over the controls' values and belongs after Localize,
 * which sets the list selections itself. The choice between separation time and clock length is
 * handled inside the frame, by showing one of two edits that share a place.
 */
#include "Frame_Config_MeasurementStorage.h"

#include "Frame_Config_Read.h"
#include "MultiText.h"
#include "PellamMultiForm.h"

#include "Inihelper.h"
#include "Vr.h"

namespace {

// Reads the panel from the frame, so the panel must have been created before the first call. The
// height is fixed at 13, one line of text; labels that need two lines are enlarged afterwards.
TLabel* PlaceStorageLabel(TFrame_Config_MeasurementStorage* frame, const char* name, int left,
                          int top, int width, const char* caption) {
    return PlaceFixedLabel(frame, frame->Panel_Config_MeasurementStorage, name, left, top, width,
                           13, caption);
}

// Takes its limits in rising order (min, value, max), while SetupValues wants the maximum first. A
// call ending in 0.01, 1, 10 therefore becomes SetupValues(10, 1, 0.01). Keep the two orders apart
// when adding an edit.
VAzNumEdit* PlaceStorageNumber(TFrame_Config_MeasurementStorage* frame, const char* name, int left,
                               int top, int width, int decimals, double min, double value,
                               double max) {
    auto* edit = PlaceControl<VAzNumEdit>(frame, frame->Panel_Config_MeasurementStorage, name, left,
                                          top, width, 21);
    edit->SetDecimals(decimals);
    edit->SetupValues(max, value, min);
    edit->Alignment = taRightJustify;
    return edit;
}

// A pattern with a line break names no file: the window strips the one that
// Enter types, and a stored one is not taken.
bool IsPatternText(const UnicodeString& text) {
    // Pos counts from 1 and gives 0 for "not found", so both tests must be 0. "ab\r" gives 3 for
    // the first test and is refused; an empty text passes.
    return text.Pos("\r") == 0 && text.Pos("\n") == 0;
}

} // namespace

TFrame_Config_MeasurementStorage::TFrame_Config_MeasurementStorage(TComponent* AOwner)
    : TFrame(AOwner) {
    // The cast gives null when the owner is of another class. The page then still works as a set
    // of controls, and the forwarding handlers test the pointer before using it.
    window = dynamic_cast<TForm_PellamMulti*>(AOwner);
    SetBounds(0, 0, 265, 292);
    Panel_Config_MeasurementStorage =
        PlaceControl<TPanel>(this, this, "Panel_Config_MeasurementStorage", 0, 0, 265, 292);
    Panel_Config_MeasurementStorage->SetCaption("");
    Panel_Config_MeasurementStorage->BevelOuter = bvLowered;
    Panel_Config_MeasurementStorage->SetAlign(alClient);

    Label_Autosave_Name = PlaceStorageLabel(this, "Label_Autosave_Name", 8, 8, 120, "Name");
    VrStrEdit_Autosave_File = PlaceControl<VrStrEdit>(this, Panel_Config_MeasurementStorage,
                                                      "VrStrEdit_Autosave_File", 8, 24, 223, 21);
    VrStrEdit_Autosave_File->SetText("");
    VrStrEdit_Autosave_File->Hint = "%i Kanal-ID %k Kanalname  %n Kanalnummer  %J Jahr  %M Monat  "
                                    " %d Tag  %h Stunde  %m Minute  %s Sekunde";
    VrStrEdit_Autosave_File->ShowHint = true;
    Button_Autosave_ChoosePath =
        PlaceControl<TBitBtn>(this, Panel_Config_MeasurementStorage, "Button_Autosave_ChoosePath",
                              235, 23, 23, 23, "...");
    Bevel3 = PlaceControl<TBevel>(this, Panel_Config_MeasurementStorage, "Bevel3", 8, 52, 249, 2);
    Bevel3->Shape = bsTopLine;

    Label_ArchiveMode = PlaceStorageLabel(this, "Label_ArchiveMode", 8, 64, 110, "Speichermethode");
    ComboBox_EventArchiving = PlaceControl<TComboBox>(this, Panel_Config_MeasurementStorage,
                                                      "ComboBox_EventArchiving", 120, 60, 137, 21);
    // A drop-down list accepts no typed text, so the selection is an item's index or -1, which is
    // what the change handler relies on.
    ComboBox_EventArchiving->SetStyle(csDropDownList);
    // The DIN 4150 window's Localize moves the labels beside their edits
    // (tops 86 and 117); no other window shows them.
    Label_TimeConstant_4150 = PlaceStorageLabel(this, "Label_TimeConstant_4150", 8, 94, 146,
                                                "Trennzeit für Ereignistrennung");
    // The lower limit 0.01 is also the smallest step that two decimals can show.
    VrNumEdit_TimeConstant_4150 =
        PlaceStorageNumber(this, "VrNumEdit_TimeConstant_4150", 156, 82, 42, 2, 0.01, 1, 10);
    Label_IntervalConstant = PlaceStorageLabel(this, "Label_IntervalConstant", 8, 122, 146,
                                               "Taktdauer für Ereignistrennung");
    // Has the same position and size as the separation time edit. Both are visible after
    // construction, so one has to be hidden before the page is shown, by
    // ComboBox_EventArchivingChange or by ArrangeControls.
    VrNumEdit_IntervalConstant =
        PlaceStorageNumber(this, "VrNumEdit_IntervalConstant", 156, 82, 42, 0, 3, 60, 99);
    // One unit label serves both edits at this place, so it stays visible whichever of them is
    // shown.
    Label_TimeUnit = PlaceStorageLabel(this, "Label_TimeUnit", 202, 86, 60, "Sekunden");
    Label_WarnPercent1 =
        PlaceStorageLabel(this, "Label_WarnPercent1", 8, 150, 146, "Gelbe Warnschwelle");
    VrNumEdit_WarnPercent =
        PlaceStorageNumber(this, "VrNumEdit_WarnPercent", 156, 113, 42, 0, 0, 50, 100);
    Label_WarnPercent2 = PlaceStorageLabel(this, "Label_WarnPercent2", 202, 117, 60, "% Grenzwert");
    // These captions can be wider than their labels, so they wrap; a height of 28 holds two lines
    // of 13.
    for (TLabel* label : {Label_TimeConstant_4150, Label_IntervalConstant, Label_WarnPercent1,
                          Label_WarnPercent2}) {
        label->WordWrap = true;
        label->SetHeight(28);
    }
    Label_AnalyseData =
        PlaceStorageLabel(this, "Label_AnalyseData", 8, 150, 249, "Zeitsignal wird aufgezeichnet");
    ComboBox_AnalyseData = PlaceControl<TComboBox>(this, Panel_Config_MeasurementStorage,
                                                   "ComboBox_AnalyseData", 8, 166, 249, 21);
    ComboBox_AnalyseData->SetStyle(csDropDownList);
    Bevel8 = PlaceControl<TBevel>(this, Panel_Config_MeasurementStorage, "Bevel8", 8, 198, 249, 2);
    Bevel8->Shape = bsTopLine;
    // The box has no caption of its own and is just 17 wide; its text is the separate label beside
    // it, which can wrap. Whoever moves one must move the other.
    CheckBox_SetRemark = PlaceControl<TCheckBox>(this, Panel_Config_MeasurementStorage,
                                                 "CheckBox_SetRemark", 8, 208, 17, 17);
    CheckBox_SetRemark->SetChecked(true);
    Label_SetRemark =
        PlaceFixedLabel(this, Panel_Config_MeasurementStorage, "Label_SetRemark", 28, 208, 229, 30,
                        "Messhinweise automatisch ins Bemerkungsfeld aufnehmen.");
    Label_SetRemark->WordWrap = true;

    // The handlers are attached last, so the start values set above do not reach the window as if
    // the user had entered them.
    VrStrEdit_Autosave_File->OnChange = [this](TObject* s) { VrStrEdit_Autosave_FileChange(s); };
    VrStrEdit_Autosave_File->OnEnter = [this](TObject* s) { VrStrEdit_Autosave_FileEnter(s); };
    VrStrEdit_Autosave_File->OnExit = [this](TObject* s) { VrStrEdit_Autosave_FileExit(s); };
    // The key is taken by reference and handed on as such, so a change made to it further on can
    // get back to the edit.
    VrStrEdit_Autosave_File->OnKeyUp = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
        VrStrEdit_Autosave_FileKeyUp(s, k, sh);
    };
    Button_Autosave_ChoosePath->OnClick = [this](TObject* s) {
        Button_Autosave_ChoosePathClick(s);
    };
    ComboBox_EventArchiving->OnChange = [this](TObject* s) { ComboBox_EventArchivingChange(s); };
    VrNumEdit_TimeConstant_4150->OnChange = [this](TObject* s) {
        VrNumEdit_TimeConstant_4150Change(s);
    };
    VrNumEdit_IntervalConstant->OnChange = [this](TObject* s) {
        VrNumEdit_IntervalConstantChange(s);
    };
    // The three number edits share one enter and one exit handler; Sender tells the window which
    // edit is meant.
    for (VAzNumEdit* edit :
         {VrNumEdit_TimeConstant_4150, VrNumEdit_IntervalConstant, VrNumEdit_WarnPercent}) {
        edit->OnEnter = [this](TObject* s) { VrNumEdit_Enter(s); };
        edit->OnExit = [this](TObject* s) { VrNumEdit_Exit(s); };
    }
}

void TFrame_Config_MeasurementStorage::Localize() {
    // A top of 86 sets a text line of 13 about midway beside the edit of height 21 at 82. The two
    // time labels may share it because one of them is visible at a time.
    Label_IntervalConstant->SetTop(86);
    Label_IntervalConstant->SetCaption(MultiTr("Takt fuer Ereignisarchivierung"));
    Label_TimeConstant_4150->SetTop(86);
    Label_TimeConstant_4150->SetCaption(MultiTr("Zeitfenster fuer Ereignistrennung"));
    Label_WarnPercent1->SetTop(117);
    Label_WarnPercent1->SetCaption(MultiTr("Warnschwelle (gelbe Anzeige)"));

    // The order of the items is their meaning: index 0 and 1 are tested in
    // ComboBox_EventArchivingChange and are also what the setting stores. New kinds can go at the
    // end only, and need a case there.
    auto* kinds = ComboBox_EventArchiving->Items();
    kinds->Clear();
    kinds->Add(MultiTr("pegelgesteuert"));
    kinds->Add(MultiTr("taktgesteuert"));
    // Clearing the list drops the selection, so it is set again here. The handler is called
    // directly to make the edits match without relying on a change event.
    ComboBox_EventArchiving->SetItemIndex(0);
    ComboBox_EventArchivingChange(ComboBox_EventArchiving);

    auto* levels = ComboBox_AnalyseData->Items();
    levels->Clear();
    levels->Add(MultiTr("nie"));
    levels->Add(MultiTr("bei Grenzwertueberschreitungen"));
    levels->Add(MultiTr("bei Warnungen und Grenzwertueberschreitungen"));
    ComboBox_AnalyseData->SetItemIndex(2);
}

void TFrame_Config_MeasurementStorage::ArrangeControls() {
    for (TControl* c :
         {static_cast<TControl*>(Label_ArchiveMode),
          static_cast<TControl*>(ComboBox_EventArchiving),
          static_cast<TControl*>(Label_TimeConstant_4150),
          static_cast<TControl*>(Label_IntervalConstant),
          static_cast<TControl*>(VrNumEdit_TimeConstant_4150),
          static_cast<TControl*>(VrNumEdit_IntervalConstant),
          static_cast<TControl*>(Label_TimeUnit), static_cast<TControl*>(Label_WarnPercent1),
          static_cast<TControl*>(VrNumEdit_WarnPercent), static_cast<TControl*>(Label_WarnPercent2),
          static_cast<TControl*>(Label_AnalyseData), static_cast<TControl*>(ComboBox_AnalyseData),
          static_cast<TControl*>(Bevel8)})
        c->SetVisible(false);
    // Takes the place of the hidden "Speichermethode" label, just below the bevel at 52. Box and
    // text get the same top, as at construction.
    Label_SetRemark->SetTop(64);
    CheckBox_SetRemark->SetTop(64);
}

void TFrame_Config_MeasurementStorage::SetConfiguration(ConfigIOT& config) {
    multi_frames::ReadItemIndex(config, "RawDataSavingLevel", ComboBox_AnalyseData);
    // The edit's own text is the default, so a configuration without this key leaves the pattern
    // as it was.
    const UnicodeString pattern = config.Read("Protocol_File", VrStrEdit_Autosave_File->Text());
    if (IsPatternText(pattern))
        VrStrEdit_Autosave_File->SetText(pattern);
    multi_frames::ReadCheckBox(config, "SetRemark", CheckBox_SetRemark);
    multi_frames::ReadItemIndex(config, "EventArchiving", ComboBox_EventArchiving);
    // Brings the two stacked edits in line with the index just read. Where Localize has not run
    // the list is empty and the index is -1, so the call changes nothing and controls hidden by
    // ArrangeControls stay hidden.
    ComboBox_EventArchivingChange(ComboBox_EventArchiving);
    multi_frames::ReadNumberEdit(config, "TimeConstant_4150", VrNumEdit_TimeConstant_4150);
    multi_frames::ReadNumberEdit(config, "IntervalConstant", VrNumEdit_IntervalConstant);
    // The key is called "WarnLevel", but the number is a percentage of the limit, 0 to 100.
    multi_frames::ReadNumberEdit(config, "WarnLevel", VrNumEdit_WarnPercent);
}

// ---------------------------------------------------------------- handlers

void TFrame_Config_MeasurementStorage::VrStrEdit_Autosave_FileChange(TObject* Sender) {
    if (window)
        window->VrStrEdit_Autosave_FileChange(Sender);
}

void TFrame_Config_MeasurementStorage::VrStrEdit_Autosave_FileEnter(TObject* Sender) {
    if (window)
        window->VrStrEdit_Autosave_FileEnter(Sender);
}

void TFrame_Config_MeasurementStorage::VrStrEdit_Autosave_FileExit(TObject* Sender) {
    if (window)
        window->VrStrEdit_Autosave_FileExit(Sender);
}

void TFrame_Config_MeasurementStorage::VrStrEdit_Autosave_FileKeyUp(TObject* Sender,
                                                                    std::uint16_t& Key,
                                                                    TShiftState Shift) {
    if (window)
        window->VrStrEdit_Autosave_FileKeyUp(Sender, Key, Shift);
}

void TFrame_Config_MeasurementStorage::Button_Autosave_ChoosePathClick(TObject* /*Sender*/) {
    // The window's method takes no sender, as there is a single button for choosing the path.
    if (window)
        window->Button_Autosave_ChoosePath_Click();
}

void TFrame_Config_MeasurementStorage::ComboBox_EventArchivingChange(TObject* /*Sender*/) {
    const int index = ComboBox_EventArchiving->ItemIndex();
    // Without a selection the visibility stays as it is. This must come before the lines below,
    // which would take -1 for clock control and show its controls.
    if (index != 0 && index != 1)
        return;
    const bool levelControlled = index == 0;
    Label_TimeConstant_4150->SetVisible(levelControlled);
    VrNumEdit_TimeConstant_4150->SetVisible(levelControlled);
    Label_IntervalConstant->SetVisible(!levelControlled);
    VrNumEdit_IntervalConstant->SetVisible(!levelControlled);
}

void TFrame_Config_MeasurementStorage::VrNumEdit_TimeConstant_4150Change(TObject* Sender) {
    if (window)
        window->VrNumEdit_TimeConstant_4150Change(Sender);
}

void TFrame_Config_MeasurementStorage::VrNumEdit_IntervalConstantChange(TObject* Sender) {
    if (window)
        window->VrNumEdit_IntervalConstantChange(Sender);
}

void TFrame_Config_MeasurementStorage::VrNumEdit_Enter(TObject* Sender) {
    if (window)
        window->VrNumEdit_Enter(Sender);
}

void TFrame_Config_MeasurementStorage::VrNumEdit_Exit(TObject* Sender) {
    // Leaving an edit goes to the window's VrNumEdit_kManualExit, unlike entering, where the names
    // on both sides agree.
    if (window)
        window->VrNumEdit_kManualExit(Sender);
}
