#include "FennicFrameLimit.h"

#include "Buttons.h"
#include "Dialogs.h"
#include "Dirhelper.h"
#include "Heartbeat.h"
#include "Inihelper.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Translate.h"
#include "TreeList.h"

#include <algorithm>

namespace {

using fennic::T;

// Settings older than this carry no channel index in the limit keys.
constexpr int kIndexedKeysVersion = 109;
constexpr int kIndexedKeysBuild = 6690;

constexpr double kInitialMaxAbscissa = 40000.0;
constexpr double kMaxLevel = 10000.0;

const char* const kValueFormat = "#0.000";

template <class C> C* MakeControl(TComponent* owner, TWinControl* parent, const char* name) {
    auto* control = new C(owner);
    control->SetName(name);
    control->SetParent(parent);
    return control;
}

TcxTreeListColumn* MakeColumn(TcxTreeList* tree, TcxTreeListBand* band, const char* caption,
                              bool readOnly) {
    TcxTreeListColumn* column = tree->CreateColumn(band);
    column->Caption = caption;
    column->Kind = ckSpinFloat;
    column->DisplayFormat = kValueFormat;
    column->ReadOnly = readOnly;
    if (readOnly)
        column->ContentColor = clBtnFace;
    return column;
}

// The FFT analyzer's channel and window as the table sees them.
class ChannelLimitHostT : public FennicLimitHost {
public:
    explicit ChannelLimitHostT(FennicChannelHost* channel) : channel(channel) {}

    void DrawLimitCurve() override {
        if (channel != nullptr)
            channel->DrawLimitCurve();
    }
    void HideLimitCurve() override {
        if (channel != nullptr)
            channel->HideLimitCurve();
    }
    void ShowLimitSeries(bool visible) override {
        if (channel != nullptr)
            channel->ShowLimitSeries(visible);
    }
    bool IsRunning() const override { return Window() != nullptr && Window()->IsRunning(); }
    void ClearOutputStatesSent() override {
        if (Window() != nullptr)
            Window()->ClearOutputStatesSent();
    }
    void UpdateAllLimitCurves() override {
        if (Window() != nullptr)
            Window()->UpdateAllLimitCurves();
    }
    int GetLimitFileType() const override {
        return Window() != nullptr ? Window()->GetLimitFileType() : kLimitFileTypeFennic;
    }
    double GetOrderFactor() const override {
        return Window() != nullptr ? Window()->GetOrderFactor() : 1.0;
    }
    double GetFrequencyUnitFactor() const override {
        return Window() != nullptr ? Window()->GetFrequencyUnitFactor() : 1.0;
    }
    double GetHzToUnit() const override {
        return Window() != nullptr ? Window()->GetHzToUnit() : 1.0;
    }
    UnicodeString GetFrequencyUnitText() const override {
        return Window() != nullptr ? Window()->GetFrequencyUnitText() : UnicodeString("Hz");
    }
    double GetOrderLimitMaximum() const override {
        return Window() != nullptr ? Window()->GetOrderLimitMaximum() : 0.0;
    }

private:
    FennicWindowHost* Window() const {
        return channel != nullptr ? channel->GetWindowHost() : nullptr;
    }
    FennicChannelHost* channel;
};

} // namespace

TFrame_LimitFyx::TFrame_LimitFyx(TComponent* AOwner, FennicChannelHost* channel)
    : TFennicFrame(AOwner), channel(channel), ownHost(std::make_unique<ChannelLimitHostT>(channel)),
      host(ownHost.get()) {
    Build();
}

TFrame_LimitFyx::TFrame_LimitFyx(TComponent* AOwner, FennicLimitHost* host)
    : TFennicFrame(AOwner), host(host) {
    Build();
}

void TFrame_LimitFyx::Build() {
    SetBounds(0, 0, 420, 300);

    CheckBox_LimitsOn = MakeControl<TCheckBox>(this, this, "CheckBox_LimitsOn");
    CheckBox_LimitsOn->SetCaption("Einschalten");
    CheckBox_LimitsOn->SetBounds(8, 8, 100, 17);
    CheckBox_CheckLimits = MakeControl<TCheckBox>(this, this, "CheckBox_CheckLimits");
    CheckBox_CheckLimits->SetCaption("Melden");
    CheckBox_CheckLimits->SetBounds(116, 8, 80, 17);

    BitBtn_NewLimit = MakeControl<TBitBtn>(this, this, "BitBtn_NewLimit");
    BitBtn_NewLimit->SetCaption("Neuer Punkt");
    BitBtn_NewLimit->SetBounds(8, 32, 100, 25);
    BitBtn_SaveLimits = MakeControl<TBitBtn>(this, this, "BitBtn_SaveLimits");
    BitBtn_SaveLimits->SetCaption("Speichern");
    BitBtn_SaveLimits->SetBounds(116, 32, 90, 25);
    BitBtn_OpenLimits = MakeControl<TBitBtn>(this, this, "BitBtn_OpenLimits");
    BitBtn_OpenLimits->SetCaption("Öffnen");
    BitBtn_OpenLimits->SetBounds(214, 32, 90, 25);

    cxTreeList_Limits = MakeControl<TcxTreeList>(this, this, "cxTreeList_Limits");
    cxTreeList_Limits->SetBounds(8, 64, 404, 228);
    Band_From = cxTreeList_Limits->CreateBand("Von");
    Band_To = cxTreeList_Limits->CreateBand("Bis (automatisch)");
    Band_On = cxTreeList_Limits->CreateBand();
    cxCol_Limits_x1 = MakeColumn(cxTreeList_Limits, Band_From, "f in Hz", false);
    cxCol_Limits_y1 = MakeColumn(cxTreeList_Limits, Band_From, "Y-Wert", false);
    cxCol_Limits_x2 = MakeColumn(cxTreeList_Limits, Band_To, "f in Hz", true);
    cxCol_Limits_y2 = MakeColumn(cxTreeList_Limits, Band_To, "Y-Wert", true);
    cxCol_Limits_on = cxTreeList_Limits->CreateColumn(Band_On);
    cxCol_Limits_on->Caption = "an";
    cxCol_Limits_on->Kind = ckCheckBox;
    cxCol_Limits_on->Width = 40;
    cxCol_Limits_y1->MaxValue = kMaxLevel;
    SetAbscissaLimit(MaxAbscissa);
    cxCol_Limits_x1->SetSortOrder(soAscending);

    PopupMenu_Limits = new TPopupMenu(this);
    PopupMenu_Limits->SetName("PopupMenu_Limits");
    Delete_Node = new TMenuItem(this);
    Delete_Node->SetName("Delete_Node");
    Delete_Node->SetCaption("Zeile löschen");
    PopupMenu_Limits->Items()->Add(Delete_Node);
    cxTreeList_Limits->PopupMenu = PopupMenu_Limits;

    SaveDialog_Limits = new TSaveDialog(this);
    SaveDialog_Limits->SetName("SaveDialog_Limits");
    OpenDialog_Limits = new TOpenDialog(this);
    OpenDialog_Limits->SetName("OpenDialog_Limits");
    for (TOpenDialog* dialog : {static_cast<TOpenDialog*>(SaveDialog_Limits), OpenDialog_Limits}) {
        dialog->DefaultExt = "pxlim";
        dialog->Filter = "Pexaro Limits|*.pxlim";
    }
    SaveDialog_Limits->Title = "Grenzwertkurve speichern";
    OpenDialog_Limits->Title = "Grenzwertkurve laden";

    CheckBox_LimitsOn->OnClick = [this](TObject* s) { CheckBox_LimitsOnClick(s); };
    CheckBox_CheckLimits->OnClick = [this](TObject* s) { CheckBox_CheckLimitsClick(s); };
    BitBtn_NewLimit->OnClick = [this](TObject* s) { BitBtn_NewLimitClick(s); };
    BitBtn_SaveLimits->OnClick = [this](TObject* s) { BitBtn_SaveLimitsClick(s); };
    BitBtn_OpenLimits->OnClick = [this](TObject* s) { BitBtn_OpenLimitsClick(s); };
    Delete_Node->OnClick = [this](TObject* s) { Delete_NodeClick(s); };
    cxTreeList_Limits->OnEditing = [this](TcxTreeList* t, TcxTreeListColumn* c, bool& allow) {
        cxTreeList_LimitsEditing(t, c, allow);
    };
    cxTreeList_Limits->OnEditValueChanged = [this](TcxTreeList* t, TcxTreeListColumn* c) {
        cxTreeList_LimitsEditValueChanged(t, c);
    };
    cxCol_Limits_on->OnEditValueChanged = [this](TObject* s) {
        cxCol_Limits_onPropertiesEditValueChanged(s);
    };
    InstallSortHandler(true);
    ShowEditControls(false);
    EndLoading();
}

TFrame_LimitFyx::~TFrame_LimitFyx() = default;

// ---------------------------------------------------------------------------
// Set-up and units

UnicodeString TFrame_LimitFyx::Tr(const char* text) const {
    return dgettext(TextDomain, text);
}

UnicodeString TFrame_LimitFyx::KeyInfix() const {
    return OrderMode ? UnicodeString("_o") : KeyWord;
}

void TFrame_LimitFyx::Init(bool orderMode) {
    TranslateComponent(this, TextDomain);
    for (TcxTreeListBand* band : {Band_From, Band_To})
        band->Caption = Tr(band == Band_From ? "Von" : "Bis (automatisch)");
    cxCol_Limits_y1->Caption = Tr("Y-Wert");
    cxCol_Limits_y2->Caption = Tr("Y-Wert");
    cxCol_Limits_on->Caption = Tr("an");
    SaveDialog_Limits->Title = Tr("Grenzwertkurve speichern");
    OpenDialog_Limits->Title = Tr("Grenzwertkurve laden");

    CheckBox_LimitsOn->SetChecked(false);
    CheckBox_LimitsOnClick(CheckBox_LimitsOn);
    LimitViolated = false;
    OrderMode = orderMode;
    cxCol_Limits_x1->Caption = Tr(OrderMode ? "Ordnung" : "f in Hz");
    cxCol_Limits_x2->Caption = cxCol_Limits_x1->Caption;
    if (OrderMode) {
        // Without a known highest order the initial end stays.
        if (host != nullptr && host->GetOrderLimitMaximum() > 0)
            MaxAbscissa = host->GetOrderLimitMaximum();
        SetAbscissaLimit(MaxAbscissa);
    }
}

void TFrame_LimitFyx::SetMaxFrequency(double fmaxHz) {
    if (OrderMode)
        return;
    MaxAbscissa = fmaxHz;
    SetAbscissaLimit(fmaxHz * (host != nullptr ? host->GetHzToUnit() : 1.0));
}

void TFrame_LimitFyx::RescaleFrequencies(double k) {
    if (OrderMode)
        return;
    const UnicodeString unit = host != nullptr ? host->GetFrequencyUnitText() : UnicodeString("Hz");
    cxCol_Limits_x1->Caption = unit;
    cxCol_Limits_x2->Caption = unit;
    SetAbscissaLimit(MaxAbscissa * (host != nullptr ? host->GetHzToUnit() : 1.0));
    // The sort at the end of the update chains the end columns in the new
    // unit too.
    cxTreeList_Limits->BeginUpdate();
    for (int i = 0; i < cxTreeList_Limits->Count(); ++i) {
        TcxTreeListNode* node = cxTreeList_Limits->Items(i);
        node->SetValues(LimitColumn::X1, node->Values(LimitColumn::X1).AsFloat() * k);
    }
    cxTreeList_Limits->EndUpdate();
}

double TFrame_LimitFyx::OrderFactor() const {
    return OrderMode || host == nullptr ? 1.0 : host->GetOrderFactor();
}

double TFrame_LimitFyx::FrequencyUnitFactor() const {
    return OrderMode || host == nullptr ? 1.0 : host->GetFrequencyUnitFactor();
}

void TFrame_LimitFyx::SetAbscissaLimit(double maximum) {
    for (TcxTreeListColumn* column : {cxCol_Limits_x1, cxCol_Limits_x2}) {
        column->MinValue = 0;
        column->MaxValue = maximum;
    }
}

// ---------------------------------------------------------------------------
// Rows

int TFrame_LimitFyx::RowCount() const {
    return cxTreeList_Limits->Count();
}

TcxTreeListNode* TFrame_LimitFyx::RowNode(int index) const {
    return index >= 0 && index < RowCount() ? cxTreeList_Limits->Items(index) : nullptr;
}

LimitRowT TFrame_LimitFyx::GetRow(int index) const {
    LimitRowT row{0, 0, 0, 0, 0};
    if (TcxTreeListNode* node = RowNode(index)) {
        row.x1 = node->Values(LimitColumn::X1).AsFloat();
        row.y1 = node->Values(LimitColumn::Y1).AsFloat();
        row.x2 = node->Values(LimitColumn::X2).AsFloat();
        row.y2 = node->Values(LimitColumn::Y2).AsFloat();
        row.on = node->Values(LimitColumn::On).AsInteger();
    }
    return row;
}

std::vector<LimitRowT> TFrame_LimitFyx::GetRows() const {
    std::vector<LimitRowT> rows;
    rows.reserve(static_cast<std::size_t>(RowCount()));
    for (int i = 0; i < RowCount(); ++i)
        rows.push_back(GetRow(i));
    return rows;
}

void TFrame_LimitFyx::SetRowStart(int index, double x, double y) {
    if (TcxTreeListNode* node = RowNode(index)) {
        node->SetValues(LimitColumn::X1, x);
        node->SetValues(LimitColumn::Y1, y);
    }
}

void TFrame_LimitFyx::SetRowEnd(int index, double x, double y) {
    if (TcxTreeListNode* node = RowNode(index)) {
        node->SetValues(LimitColumn::X2, x);
        node->SetValues(LimitColumn::Y2, y);
    }
}

void TFrame_LimitFyx::SelectRow(int index) {
    cxTreeList_Limits->SetFocusedNode(RowNode(index));
}

void TFrame_LimitFyx::ChainRows() {
    const int n = RowCount();
    for (int i = 0; i < n; ++i) {
        TcxTreeListNode* node = cxTreeList_Limits->Items(i);
        if (i + 1 < n) {
            TcxTreeListNode* next = cxTreeList_Limits->Items(i + 1);
            node->SetValues(LimitColumn::X2, next->Values(LimitColumn::X1).AsFloat());
            node->SetValues(LimitColumn::Y2, next->Values(LimitColumn::Y1).AsFloat());
        } else {
            node->SetValues(LimitColumn::X2, MaxAbscissa * OrderFactor());
            node->SetValues(LimitColumn::Y2, node->Values(LimitColumn::Y1).AsFloat());
        }
    }
}

void TFrame_LimitFyx::AddRow(double x, double y, int on) {
    TcxTreeListNode* node = cxTreeList_Limits->Add();
    node->SetValues(LimitColumn::X1, x);
    node->SetValues(LimitColumn::Y1, y);
    node->SetValues(LimitColumn::X2, MaxAbscissa);
    node->SetValues(LimitColumn::Y2, 0.0);
    node->SetValues(LimitColumn::On, on != 0 ? 1 : 0);
}

void TFrame_LimitFyx::UpdateNewPointButton() {
    BitBtn_NewLimit->SetEnabled(RowCount() < kMaxLimitRows);
}

void TFrame_LimitFyx::InstallSortHandler(bool installed) {
    if (installed)
        cxTreeList_Limits->OnSorted = [this](TObject* s) { cxTreeList_LimitsSorted(s); };
    else
        cxTreeList_Limits->OnSorted = nullptr;
}

void TFrame_LimitFyx::RedrawCurve() {
    if (host != nullptr)
        host->DrawLimitCurve();
}

void TFrame_LimitFyx::ShowEditControls(bool visible) {
    for (TControl* control :
         std::initializer_list<TControl*>{CheckBox_CheckLimits, BitBtn_NewLimit, BitBtn_SaveLimits,
                                          BitBtn_OpenLimits, cxTreeList_Limits})
        control->SetVisible(visible);
}

void TFrame_LimitFyx::FocusTreeNode(TcxTreeListNode* node) {
    if (node == nullptr || node->TreeList() != cxTreeList_Limits)
        return;
    node->MakeVisible();
    node->SetFocused(true);
    if (cxTreeList_Limits->CanFocus())
        cxTreeList_Limits->SetFocus();
    cxTreeList_Limits->SetFocusedColumn(nullptr);
}

bool TFrame_LimitFyx::IsReportingViolation() const {
    return LimitsOn && LimitViolated && CheckBox_CheckLimits->Checked();
}

// ---------------------------------------------------------------------------
// Editing

void TFrame_LimitFyx::BitBtn_NewLimitClick(TObject* /*Sender*/) {
    if (RowCount() >= kMaxLimitRows)
        return;
    double x = 0, y = 0;
    int on = 1;
    if (TcxTreeListNode* last = cxTreeList_Limits->LastNode()) {
        x = last->Values(LimitColumn::X1).AsFloat();
        y = last->Values(LimitColumn::Y1).AsFloat();
        on = last->Values(LimitColumn::On).AsInteger();
    }
    cxTreeList_Limits->BeginUpdate();
    InstallSortHandler(false);
    AddRow(x, y, on);
    TcxTreeListNode* added = cxTreeList_Limits->LastNode();
    UpdateNewPointButton();
    InstallSortHandler(true);
    cxTreeList_Limits->EndUpdate();

    cxTreeList_Limits->SetFocusedNode(added);
    cxTreeList_Limits->SetFocusedColumn(cxCol_Limits_x1);
    added->MakeVisible();
    if (cxTreeList_Limits->CanFocus())
        cxTreeList_Limits->SetFocus();
    cxTreeList_Limits->ShowEditor();
    if (host != nullptr)
        host->UpdateAllLimitCurves();
}

void TFrame_LimitFyx::cxTreeList_LimitsSorted(TObject* /*Sender*/) {
    ChainRows();
    RedrawCurve();
}

void TFrame_LimitFyx::cxTreeList_LimitsEditValueChanged(TcxTreeList* Sender,
                                                        TcxTreeListColumn* AColumn) {
    if (Sender == nullptr || AColumn == nullptr)
        return;
    Sender->PostEditValue();
    const int index = AColumn->ItemIndex();
    if (index == LimitColumn::X1 || index == LimitColumn::Y1)
        Sender->Sort(); // a changed level moves the end of the row before too
    else if (index == LimitColumn::On)
        RedrawCurve();
}

void TFrame_LimitFyx::cxTreeList_LimitsEditing(TcxTreeList* /*Sender*/,
                                               TcxTreeListColumn* /*AColumn*/, bool& /*Allow*/) {
    if (host != nullptr)
        host->HideLimitCurve();
}

void TFrame_LimitFyx::cxCol_Limits_onPropertiesEditValueChanged(TObject* /*Sender*/) {
    if (host != nullptr)
        host->HideLimitCurve();
}

void TFrame_LimitFyx::Delete_NodeClick(TObject* /*Sender*/) {
    TcxTreeListNode* node = cxTreeList_Limits->FocusedNode();
    if (node == nullptr)
        return;
    cxTreeList_Limits->CancelEdit();
    cxTreeList_Limits->Delete(node);
    UpdateNewPointButton();
    // The row before now ends where the deleted one ended.
    ChainRows();
    RedrawCurve();
}

// ---------------------------------------------------------------------------
// Switches

void TFrame_LimitFyx::CheckBox_LimitsOnClick(TObject* /*Sender*/) {
    LimitsOn = CheckBox_LimitsOn->Checked();
    LimitViolated = false;
    if (host != nullptr && host->IsRunning())
        host->ClearOutputStatesSent();
    ShowEditControls(LimitsOn);
    if (host != nullptr)
        host->ShowLimitSeries(LimitsOn);
    RedrawCurve();
}

void TFrame_LimitFyx::CheckBox_CheckLimitsClick(TObject* /*Sender*/) {
    if (host != nullptr && host->IsRunning())
        host->ClearOutputStatesSent();
}

// ---------------------------------------------------------------------------
// Files

bool TFrame_LimitFyx::LoadLimitFile() {
    std::vector<LimitRowT> rows;
    if (::ReadLimitFile(LimitFileName, AcceptedFileTypes, rows) != 0)
        return false;
    const double factor = OrderFactor();
    cxTreeList_Limits->BeginUpdate();
    cxTreeList_Limits->CancelEdit();
    cxTreeList_Limits->Clear();
    for (const LimitRowT& row : rows)
        AddRow(cxCol_Limits_x1->Clamp(row.x1 * factor), cxCol_Limits_y1->Clamp(row.y1), row.on);
    UpdateNewPointButton();
    cxTreeList_Limits->EndUpdate();
    return true;
}

void TFrame_LimitFyx::ReadLimitFile() {
    LoadLimitFile();
}

UnicodeString TFrame_LimitFyx::DialogFolder() const {
    const UnicodeString folder = ExtractFileDir(LimitFileName);
    return folder.IsEmpty() ? GetDefaultConfigDir() : folder;
}

void TFrame_LimitFyx::BitBtn_SaveLimitsClick(TObject* /*Sender*/) {
    SaveDialog_Limits->InitialDir = DialogFolder();
    if (!SaveDialog_Limits->Execute())
        return;
    LimitFileName = SaveDialog_Limits->FileName;
    std::vector<LimitRowT> rows = GetRows();
    const double factor = FrequencyUnitFactor();
    for (LimitRowT& row : rows)
        row.x1 *= factor;
    const int type = host != nullptr ? host->GetLimitFileType() : kLimitFileTypeFennic;
    if (WriteLimitFile(LimitFileName, type, rows) != 0)
        ShowMessage(Tr("Die Grenzwertkurve konnte nicht gespeichert werden:") + " " +
                    LimitFileName);
}

void TFrame_LimitFyx::BitBtn_OpenLimitsClick(TObject* /*Sender*/) {
    OpenDialog_Limits->InitialDir = DialogFolder();
    if (!OpenDialog_Limits->Execute())
        return;
    LimitFileName = OpenDialog_Limits->FileName;
    if (!LoadLimitFile())
        ShowMessage(Tr("Die Datei ist keine lesbare Grenzwertkurve:") + " " + LimitFileName);
}

// ---------------------------------------------------------------------------
// Settings

void TFrame_LimitFyx::WriteConfig(TStringList* lines, const UnicodeString& suffix) {
    if (lines == nullptr)
        return;
    const UnicodeString s = KeyInfix() + suffix + "=";
    lines->Add(SwitchKey + s + (CheckBox_LimitsOn->Checked() ? "1" : "0"));
    lines->Add("CheckLimits" + s + (CheckBox_CheckLimits->Checked() ? "1" : "0"));
    lines->Add("LimitFileName" + s + LimitFileName);
    lines->Add("LimitCount" + s + IntToStr(RowCount()));
    const double factor = FrequencyUnitFactor();
    for (int i = 0; i < RowCount(); ++i) {
        const LimitRowT row = GetRow(i);
        const UnicodeString point = IntToStr(i) + s;
        lines->Add("xLimit_" + point + FloatToStr(row.x1 * factor));
        lines->Add("yLimit_" + point + FloatToStr(row.y1));
        lines->Add("LimitOn_" + point + IntToStr(row.on));
    }
}

void TFrame_LimitFyx::ReadConfig(ConfigIOT& reader, const UnicodeString& suffix) {
    const int version = GetIntVersion(reader.Read("Version", "99.99"));
    const int build = reader.Read("Build", 0);
    const UnicodeString index =
        version < kIndexedKeysVersion || build < kIndexedKeysBuild ? UnicodeString() : suffix;
    const UnicodeString s = KeyInfix() + index;

    CheckBox_CheckLimits->SetChecked(
        reader.Read("CheckLimits" + s, CheckBox_CheckLimits->Checked()));
    LimitFileName = reader.Read("LimitFileName" + s, LimitFileName);
    ReadLimitFile();

    const int count = std::min(reader.Read("LimitCount" + s, 0), kMaxLimitRows);
    if (count > 0) {
        // Stored in Hz: into the shown unit, as the file points are.
        const double factor = OrderFactor();
        cxTreeList_Limits->BeginUpdate();
        InstallSortHandler(false);
        cxTreeList_Limits->CancelEdit();
        cxTreeList_Limits->Clear();
        for (int i = 0; i < count; ++i) {
            const UnicodeString point = IntToStr(i) + s;
            AddRow(reader.Read("xLimit_" + point, 0.0) * factor,
                   reader.Read("yLimit_" + point, 0.0), reader.Read("LimitOn_" + point, 0));
        }
        UpdateNewPointButton();
        InstallSortHandler(true);
        cxTreeList_Limits->EndUpdate();
    }

    // The box's own click would touch the channel's curve also for the
    // hidden frame; only the shown frame acts on the chart.
    const bool on = reader.Read(SwitchKey + s, CheckBox_LimitsOn->Checked());
    const TNotifyEvent click = CheckBox_LimitsOn->OnClick;
    CheckBox_LimitsOn->OnClick = nullptr;
    CheckBox_LimitsOn->SetChecked(on);
    CheckBox_LimitsOn->OnClick = click;
    if (Visible()) {
        CheckBox_LimitsOnClick(CheckBox_LimitsOn);
    } else {
        LimitsOn = on;
        LimitViolated = false;
        ShowEditControls(on);
    }
}
