/*
 * Keeps the time-stamped limit values from which the alarm state is read, and builds the controls
 * of the limit, storage and acoustic frames. Start empties both limit records and, in edition 2,
 * opens them again at the form's axis time; GetState then weighs their Exceeded flags against the
 * message check boxes. The storage frame takes its list of methods from the form's edition, so the
 * edition must be set before Init runs. The acoustic frame writes straight into the channel handed
 * to it, so SetChannel has to come before ConnectWeighting.
 */
#include "RivloFrames.h"

#include "RivloChannel.h"
#include "RivloForm.h"

// Appends without sorting: entries must come in rising time order, because ForgetBefore looks only
// at the front of the queue.
void Rivlo_TresholdT::Add(double value, double time) {
    History.push_back(YtValueT<double>{value, time});
}

void Rivlo_TresholdT::Clear() {
    History.clear();
    Exceeded = false;
}

void Rivlo_TresholdT::ForgetBefore(double time) {
    // The last entry before the cut still holds at the cut.
    while (History.size() > 1 && History[1].Time < time)
        History.pop_front();
    // The surviving entry is moved up to the cut. With entries at 1, 4 and 9 and a cut at 6, the
    // entry at 1 goes, the one at 4 now starts at 6, and 9 stays.
    if (!History.empty() && History.front().Time < time)
        History.front().Time = time;
}

// ---- limits ----

TFrame_Alarm::TFrame_Alarm(TForm_Rivlo* owner) : TFrame(owner), Form(owner) {
    CheckBox_AlarmVisible = new TCheckBox(this);
    CheckBox_WarningVisible = new TCheckBox(this);
    CheckBox_AlarmMessages = new TCheckBox(this);
    CheckBox_WarningMessages = new TCheckBox(this);
    Label_AlarmUnit = new TLabel(this);
    for (TControl* c : {static_cast<TControl*>(CheckBox_AlarmVisible),
                        static_cast<TControl*>(CheckBox_WarningVisible),
                        static_cast<TControl*>(CheckBox_AlarmMessages),
                        static_cast<TControl*>(CheckBox_WarningMessages),
                        static_cast<TControl*>(Label_AlarmUnit)})
        c->SetParent(this);
}

void TFrame_Alarm::SetChannel(RivloChannelT* channel) {
    Channel = channel;
}

// No limit lines are drawn in this edition.
void TFrame_Alarm::ApplyColour() {}

void TFrame_Alarm::Start() {
    // Comes before the edition check, so entries and flags of an earlier run go in every edition.
    Reset();
    if (Form == nullptr || Form->Edition != 2)
        return;
    Alarm.Add(AlarmValue, Form->AxisTimeNow);
    Warning.Add(GetWarningValue(), Form->AxisTimeNow);
}

void TFrame_Alarm::Reset() {
    Alarm.Clear();
    Warning.Clear();
}

void TFrame_Alarm::Clear() {
    Reset();
}

void TFrame_Alarm::Evaluate(double) {}

// An alarm outranks a warning. An exceeded alarm with its messages switched off does not end the
// check: a warning that is exceeded and switched on still gives 1.
int TFrame_Alarm::GetState() const {
    if (Alarm.Exceeded && CheckBox_AlarmMessages->Checked())
        return 2;
    if (Warning.Exceeded && CheckBox_WarningMessages->Checked())
        return 1;
    return 0;
}

// Derived on each call and not stored: an alarm value of 200 at 80 percent gives 160.
double TFrame_Alarm::GetWarningValue() const {
    return AlarmValue * WarningPercent * 0.01;
}

void TFrame_Alarm::GetConfiguration(TStringList*, int) {}

void TFrame_Alarm::SetConfiguration(ConfigIOT&, int) {}

// ---- storage ----

TFrame_ExportRvl::TFrame_ExportRvl(TForm_Rivlo* owner) : TFrame(owner), Form(owner) {
    ComboBox_StorageMethod = new TComboBox(this);
    ComboBox_StorageMethod->SetParent(this);
    CheckBox_ExportLimits = new TCheckBox(this);
    CheckBox_ExportLimits->SetParent(this);
    Timer_Storage = new TTimer(this);
    Timer_Storage->SetEnabled(false);
}

void TFrame_ExportRvl::Init() {
    SetEdition(Form != nullptr ? Form->Edition : 0);
    CheckBox_ExportLimits->SetChecked(false);
}

void TFrame_ExportRvl::SetEdition(int edition) {
    TListItems* items = ComboBox_StorageMethod->Items();
    // Emptied first, so that a repeated call does not list the methods twice.
    items->Clear();
    items->Add(rivlo::T("Nur manuell speichern"));
    items->Add(rivlo::T("Periodisch speichern"));
    // StorageMethod returns the bare list index, so the order of the entries is their meaning: 0
    // manual, 1 periodic, and 2 to 4 exist in edition 2 only.
    if (edition == 2) {
        items->Add(rivlo::T("Ereignisgesteuert speichern"));
        items->Add(rivlo::T("Steigende Flanke speichern"));
        items->Add(rivlo::T("Fallende Flanke speichern"));
    }
    ComboBox_StorageMethod->SetItemIndex(0);
    CheckBox_ExportLimits->SetVisible(false);
}

void TFrame_ExportRvl::Export(int) {}

void TFrame_ExportRvl::ExportNow() {}

UnicodeString TFrame_ExportRvl::GetFileName() {
    return UnicodeString();
}

bool TFrame_ExportRvl::EventStorageAllowed() const {
    return false;
}

void TFrame_ExportRvl::StartStorage() {}

void TFrame_ExportRvl::UpdateStorageTimer() {}

void TFrame_ExportRvl::StopStorage() {
    Timer_Storage->SetEnabled(false);
}

int TFrame_ExportRvl::StorageMethod() const {
    return ComboBox_StorageMethod->ItemIndex();
}

void TFrame_ExportRvl::GetConfiguration(TStringList*) {}

void TFrame_ExportRvl::SetConfiguration(ConfigIOT&, int) {}

// ---- acoustics ----

TFrame_Acoustic_Rvl::TFrame_Acoustic_Rvl(TComponent* owner) : TFrame(owner) {
}

void TFrame_Acoustic_Rvl::SetChannel(RivloChannelT* channel) {
    Channel = channel;
}

void TFrame_Acoustic_Rvl::FillParameters() {}

void TFrame_Acoustic_Rvl::ConnectWeighting() {
    if (Channel != nullptr)
        Channel->SettlingTime = 0.25;
}

void TFrame_Acoustic_Rvl::ConnectDetector() {}

void TFrame_Acoustic_Rvl::GetConfiguration(TStringList*, const UnicodeString&) {}

void TFrame_Acoustic_Rvl::SetConfiguration(ConfigIOT&, const UnicodeString&) {}
