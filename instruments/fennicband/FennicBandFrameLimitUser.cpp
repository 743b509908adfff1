#include "FennicBandFrameLimitUser.h"

#include "Buttons.h"
#include "Dialogs.h"
#include "FennicBandChannel.h"
#include "FennicBandForm.h"
#include "Inihelper.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TreeList.h"

namespace {

using fennicband::T;

// The suffix without the "=" that the channel adds for writing; the shared
// table adds its own.
UnicodeString KeySuffix(const UnicodeString& suffix) {
    std::u16string s = suffix.u16();
    if (!s.empty() && s.back() == u'=')
        s.pop_back();
    return UnicodeString(s);
}

} // namespace

TFrame_LimitFyxB::TFrame_LimitFyxB(TComponent* AOwner, FennicBandChannelT* channel)
    : TFrame_LimitBase(AOwner, channel) {
    SetBounds(0, 0, 487, 245);
    Table = new TFrame_LimitFyx(this, static_cast<FennicLimitHost*>(this));
    Table->SetName("Frame_LimitTable");
    Table->SetParent(this);
    Table->SetAlign(alClient);
    Table->TextDomain = BandDomain;
    Table->SwitchKey = "ShowLimits";
    Table->AcceptedFileTypes = {kLimitFileTypeFennic, FileType};
    Table->MaxAbscissa = EndFrequency;
    Table->CheckBox_LimitsOn->SetName("CheckBox_ShowLimits");
    Table->PopupMenu_Limits->SetName("PopupMenu_TreeList");

    CheckBox_ShowLimits = Table->CheckBox_LimitsOn;
    CheckBox_CheckLimits = Table->CheckBox_CheckLimits;
    BitBtn_NewLimit = Table->BitBtn_NewLimit;
    BitBtn_SaveLimits = Table->BitBtn_SaveLimits;
    BitBtn_OpenLimits = Table->BitBtn_OpenLimits;
    cxTreeList_Limits = Table->cxTreeList_Limits;
    cxCol_Limits_x1 = Table->cxCol_Limits_x1;
    cxCol_Limits_y1 = Table->cxCol_Limits_y1;
    cxCol_Limits_x2 = Table->cxCol_Limits_x2;
    cxCol_Limits_y2 = Table->cxCol_Limits_y2;
    cxCol_Limits_on = Table->cxCol_Limits_on;
    Delete_Node = Table->Delete_Node;
    SaveDialog_Limits = Table->SaveDialog_Limits;
    OpenDialog_Limits = Table->OpenDialog_Limits;

    // Translates the captions in the band's domain; the curve starts off.
    Table->Init(false);
    Table->SetMaxFrequency(EndFrequency);
    CheckState = 0;
    EndLoading();
}

TFrame_LimitFyxB::~TFrame_LimitFyxB() {
    // The table calls back into this frame; it goes while the frame is whole.
    delete Table;
    Table = nullptr;
}

void TFrame_LimitFyxB::SetKeyWord(const UnicodeString& word) {
    Table->KeyWord = word;
}

const UnicodeString& TFrame_LimitFyxB::GetKeyWord() const {
    return Table->KeyWord;
}

void TFrame_LimitFyxB::SwitchOff() {
    CheckBox_ShowLimits->SetChecked(false);
    CheckBox_ShowLimitsClick(CheckBox_ShowLimits);
    CheckState = 0;
}

void TFrame_LimitFyxB::ReadLimitFile() {
    Table->ReadLimitFile();
}

UnicodeString TFrame_LimitFyxB::GetLimitFileName() const {
    return Table->LimitFileName;
}

void TFrame_LimitFyxB::SetLimitFileName(const UnicodeString& name) {
    Table->LimitFileName = name;
}

void TFrame_LimitFyxB::FocusTreeNode(TcxTreeListNode* node) {
    Table->FocusTreeNode(node);
}

void TFrame_LimitFyxB::FocusRow(int row) {
    Table->FocusTreeNode(Table->RowNode(row));
}

int TFrame_LimitFyxB::RowCount() const {
    return Table->RowCount();
}

LimitRowT TFrame_LimitFyxB::GetRow(int index) const {
    return Table->GetRow(index);
}

std::vector<LimitRowT> TFrame_LimitFyxB::GetRows() const {
    return Table->GetRows();
}

void TFrame_LimitFyxB::SetRowStart(int index, double x, double y) {
    Table->SetRowStart(index, x, y);
}

void TFrame_LimitFyxB::SetRowEnd(int index, double x, double y) {
    Table->SetRowEnd(index, x, y);
}

// ---- TFrame_LimitBase ----

void TFrame_LimitFyxB::GetConfiguration(TStringList* lines, const UnicodeString& suffix) {
    Table->WriteConfig(lines, KeySuffix(suffix));
}

void TFrame_LimitFyxB::SetConfiguration(ConfigIOT& reader, const UnicodeString& suffix) {
    Table->ReadConfig(reader, suffix);
}

bool TFrame_LimitFyxB::IsShown() const {
    return CheckBox_ShowLimits->Checked();
}

bool TFrame_LimitFyxB::IsCheckEnabled() const {
    return CheckBox_CheckLimits->Checked();
}

UnicodeString TFrame_LimitFyxB::GetStatusText() const {
    return T(IsShown() ? "Anwender" : "aus");
}

void TFrame_LimitFyxB::GetSections(std::vector<LimitSectionT>& sections) {
    for (const LimitRowT& row : Table->GetRows())
        sections.push_back({row.x1, row.y1, row.x2, row.y2, row.on != 0 ? 1 : 0});
    StoreCurrentSections(sections);
}

// ---- Event handlers ----

void TFrame_LimitFyxB::BitBtn_NewLimitClick(TObject* Sender) {
    Table->BitBtn_NewLimitClick(Sender);
}

void TFrame_LimitFyxB::cxTreeList_LimitsSorted(TObject* Sender) {
    Table->cxTreeList_LimitsSorted(Sender);
}

void TFrame_LimitFyxB::cxTreeList_LimitsEditValueChanged(TcxTreeList* Sender,
                                                          TcxTreeListColumn* AColumn) {
    Table->cxTreeList_LimitsEditValueChanged(Sender, AColumn);
}

void TFrame_LimitFyxB::cxTreeList_LimitsEditing(TcxTreeList* Sender, TcxTreeListColumn* AColumn,
                                                 bool& Allow) {
    Table->cxTreeList_LimitsEditing(Sender, AColumn, Allow);
}

void TFrame_LimitFyxB::cxCol_Limits_onPropertiesEditValueChanged(TObject* Sender) {
    Table->cxCol_Limits_onPropertiesEditValueChanged(Sender);
}

void TFrame_LimitFyxB::BitBtn_SaveLimitsClick(TObject* Sender) {
    Table->BitBtn_SaveLimitsClick(Sender);
}

void TFrame_LimitFyxB::BitBtn_OpenLimitsClick(TObject* Sender) {
    Table->BitBtn_OpenLimitsClick(Sender);
}

void TFrame_LimitFyxB::CheckBox_ShowLimitsClick(TObject* Sender) {
    Table->CheckBox_LimitsOnClick(Sender);
}

void TFrame_LimitFyxB::CheckBox_CheckLimitsClick(TObject* Sender) {
    Table->CheckBox_CheckLimitsClick(Sender);
}

void TFrame_LimitFyxB::Delete_NodeClick(TObject* Sender) {
    Table->Delete_NodeClick(Sender);
}

// ---- What the shared table asks of the channel ----

void TFrame_LimitFyxB::DrawLimitCurve() {
    if (channel != nullptr)
        channel->DrawLimitLine();
}

void TFrame_LimitFyxB::HideLimitCurve() {
    if (channel != nullptr)
        channel->EndLimitEdit();
}

void TFrame_LimitFyxB::ShowLimitSeries(bool /*visible*/) {
    // "Einschalten" changed: the old verdict no longer holds. The channel
    // switches its line with the current frame's IsShown.
    CheckState = 0;
    if (channel != nullptr)
        channel->DrawLimitLine();
}

bool TFrame_LimitFyxB::IsRunning() const {
    return window != nullptr && window->IsRunning();
}

void TFrame_LimitFyxB::ClearOutputStatesSent() {
    if (window != nullptr)
        window->ResetOutputStates();
}

void TFrame_LimitFyxB::UpdateAllLimitCurves() {
    if (window != nullptr)
        window->RedrawLimitCurves();
    else if (channel != nullptr)
        channel->DrawLimitLine();
}

int TFrame_LimitFyxB::GetLimitFileType() const {
    const int type = window != nullptr ? window->GetTypeNumber() : -1;
    return type > 0 ? type : FileType;
}
