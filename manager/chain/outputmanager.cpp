#include "outputmanager.h"
#include "dialogbuild.h"
#include "MasterText.h"

#include "ADAM4000.h"
#include "Buttons.h"
#include "Classes.h"
#include "ComCtrls.h"
#include "FormADAM4000.h"
#include "FormEmailGlobal.h"
#include "FormFHZ1000PC.h"
#include "Gettext.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "Logger.h"
#include "Menus.h"
#include "OutputADAM_D.h"
#include "OutputEmail.h"
#include "OutputExports.h"
#include "OutputFS20.h"
#include "OutputLight.h"
#include "SysUtils.h"
#include "Translate.h"
#include "Windows.h"

#include <algorithm>
#include <set>

TForm_OutManager* Form_OutManager = nullptr;

namespace {

// Requests of WM_USER+1.
constexpr WPARAM kRequestDialogClosed = 2;
constexpr WPARAM kRequestOnOff = 3;
constexpr WPARAM kRequestComResult = 18;
constexpr WPARAM kRequestAdamUpdate = 19;

// Commands to the instruments.
constexpr int kCommandFreeOutputs = 107;
constexpr int kCommandOutputsStarted = 318;

constexpr int kBadArgument = -100;
constexpr int kNotReady = -105;
constexpr int kUnknownRequest = -107;

constexpr int kBusScanEnded = 255;
constexpr int kNewAdamChannels = 8;

using master::Tr;

void LogError(const UnicodeString& text) {
    MsgToLogger(3, 2, text);
}

// Display names and icons of the kinds 1 to 4.
struct KindDesign {
    const char* name;
    int image;
};
constexpr KindDesign kKinds[TForm_OutManager::KindCount] = {
    {"", -1},
    {"E-Mail", 6},
    {"Großanzeige", 7},
    {"Funk-Schaltsteckdose", 8},
    {"Digitalausgang", 10},
};

} // namespace

TForm_OutManager::TForm_OutManager(TComponent* AOwner, OutManagerHostT* host)
    : TForm(AOwner), GetConfigFn(&GetOutputConfig), SetConfigFn(&SetOutputConfig), host_(host) {
    SetName("Form_OutManager");
    SetCaption("Ereignismelder");
    BorderStyle = bsToolWindow;
    SetBounds(0, 0, 200, 300);

    TreeView_Outputs = new TTreeView(this);
    TreeView_Outputs->SetName("TreeView_Outputs");
    TreeView_Outputs->SetParent(this);
    TreeView_Outputs->SetBounds(0, 0, 200, 272);
    TreeView_Outputs->SetAnchors({akLeft, akTop, akRight, akBottom});
    TreeView_Outputs->ReadOnly = true;
    TreeView_Outputs->HideSelection = false;
    TreeView_Outputs->OnContextPopup = [this](TObject* s, TPoint p, bool& h) {
        TreeView_OutputsContextPopup(s, p, h);
    };
    TreeView_Outputs->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x,
                                           int y) { TreeView_OutputsMouseDown(s, b, sh, x, y); };
    TreeView_Outputs->OnDblClick = [this](TObject* s) { TreeView_OutputsDblClick(s); };
    TreeView_Outputs->OnCollapsing = [this](TObject* s, TTreeNode* n, bool& a) {
        TreeView_OutputsCollapsing(s, n, a);
    };
    TreeView_Outputs->OnExpanding = [this](TObject* s, TTreeNode* n, bool& a) {
        TreeView_OutputsExpanding(s, n, a);
    };
    TreeView_Outputs->OnCustomDrawItem = [this](TTreeView* s, TTreeNode* n, TCustomDrawState st,
                                                bool& d) {
        TreeView_OutputsCustomDrawItem(s, n, st, d);
    };

    auto filterButton = [this](const char* name, int left, const char* hint) {
        return dialogbuild::AddFilterButton(this, name, left, 274, 24, 24, 1, hint,
                                            [this](TObject* s) { SpeedButton_Click(s); });
    };
    SpeedButton_AllOn =
        filterButton("SpeedButton_AllOn", 2, "Offline / online / aktive Instrumente anzeigen.");
    SpeedButton_OnlineOnly =
        filterButton("SpeedButton_OnlineOnly", 28, "Nur online / aktive Instrumente anzeigen.");
    SpeedButton_ActiveOnly =
        filterButton("SpeedButton_ActiveOnly", 54, "Nur aktive Instrumente anzeigen.");
    dialogbuild::SetFilterGlyph(SpeedButton_AllOn, dialogbuild::fgAllStates);
    dialogbuild::SetFilterGlyph(SpeedButton_OnlineOnly, dialogbuild::fgOnlineAndActive);
    dialogbuild::SetFilterGlyph(SpeedButton_ActiveOnly, dialogbuild::fgActiveOnly);
    SpeedButton_AllOn->SetDown(true);

    PopupMenu_Outputs = new TPopupMenu(this);
    PopupMenu_Outputs->SetName("PopupMenu_Outputs");
    auto menuItem = [this](const char* name, const char* caption) {
        return dialogbuild::AddPopupItem(this, PopupMenu_Outputs, name, caption);
    };
    MenuItem_Props = menuItem("MenuItem_Props", "Eigenschaften");
    MenuItem_NewOutput = menuItem("MenuItem_NewOutput", "Neuer Melder");
    MenuItem_NewOutputFrom = menuItem("MenuItem_NewOutputFrom", "Neuer Melder von ...");
    MenuItem_DeleteOutput = menuItem("MenuItem_DeleteOutput", "Melder löschen");
    MenuItem_Props->OnClick = [this](TObject* s) { MenuItem_PropsClick(s); };
    MenuItem_NewOutput->OnClick = [this](TObject* s) { MenuItem_NewOutputClick(s); };
    MenuItem_DeleteOutput->OnClick = [this](TObject* s) { MenuItem_DeleteOutputClick(s); };

    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    for (int k = 0; k < KindCount; ++k)
        types_[k].ImageIndex = kKinds[k].image;
    TranslateForm();
    TTreeNodes* nodes = TreeView_Outputs->Items();
    nodes->BeginUpdate();
    for (int k = 1; k < KindCount; ++k) {
        TTreeNode* node = nodes->AddChildObject(nullptr, types_[k].Name, nullptr);
        node->SetImageIndex(types_[k].ImageIndex);
        node->SetSelectedIndex(types_[k].ImageIndex);
        types_[k].Node = node;
    }
    nodes->EndUpdate();
    TranslateForm();

    running_ = false;
    missed_ = false;
    expanding_ = false;
    refreshAllowed_ = true;
    SetBounds(Left(), Top(), 200, Height());
    OpenDialog = nullptr;
    adamMap_ = std::make_unique<std::uint32_t[]>(AdamAddresses);
    std::fill_n(adamMap_.get(), AdamAddresses, 0u);
    DoCreate();
    StartAllOutputs();
}

TForm_OutManager::~TForm_OutManager() {
    DestroyAllOutputs();
    if (OpenDialog) {
        TForm* dialog = OpenDialog;
        dialog->Close();
        OpenDialog = nullptr;
    }
    adamOffers_.clear();
    if (Form_OutManager == this)
        Form_OutManager = nullptr;
}

void TForm_OutManager::Start() {}

int TForm_OutManager::OnInputsAdded(const std::vector<VAZInput*>&) {
    return 0;
}

void TForm_OutManager::TranslateForm() {
    if (host_ && host_->IsLanguageChosen())
        RetranslateComponent(this, MasterDomain);
    else
        TranslateComponent(this, MasterDomain);
    for (int k = 1; k < KindCount; ++k) {
        types_[k].Name = Tr(kKinds[k].name);
        if (types_[k].Node)
            types_[k].Node->SetText(types_[k].Name);
    }
}

void TForm_OutManager::SetStayOnTop(TFormStyle style) {
    FormStyle = style;
    if (!Enabled() && OpenDialog)
        OpenDialog->FormStyle = style;
}

void TForm_OutManager::CloseDialogWhenDisabled() {
    if (!Enabled() && OpenDialog)
        OpenDialog->Close();
}

// ------------------------------------------------------------ start and stop

void TForm_OutManager::SetPowerButton(bool active, const char* caption) {
    if (host_)
        host_->SetOutputsButton(active, Tr(caption));
}

void TForm_OutManager::TellTransmitterDialog(bool teachAllowed) {
    if (auto* dialog = dynamic_cast<TForm_FHZ1000PC*>(OpenDialog))
        dialog->SetTeachAllowed(teachAllowed);
}

int TForm_OutManager::StartAllOutputs() {
    refreshAllowed_ = false;
    running_ = true;
    for (auto& info : outputs_)
        info.Output->GlobalActivate();
    if (host_)
        host_->SendToAllInstruments(kCommandOutputsStarted, nullptr);
    SetPowerButton(true, "Alle Melder stoppen");
    refreshAllowed_ = true;
    RefreshTree();
    TellTransmitterDialog(false);
    return 0;
}

int TForm_OutManager::StopAllOutputs() {
    refreshAllowed_ = false;
    running_ = false;
    for (auto& info : outputs_)
        info.Output->GlobalDeactivate();
    SetPowerButton(false, "Alle Melder starten");
    refreshAllowed_ = true;
    RefreshTree();
    TellTransmitterDialog(true);
    return 0;
}

// ------------------------------------------------------------ the reporters

int TForm_OutManager::CreateOutput(int kind, TStringList* settings) {
    std::unique_ptr<OutputGenericT> output;
    switch (kind) {
    case OutputKind::Email:
        output = std::make_unique<OutputEmailT>(this);
        break;
    case OutputKind::Light:
        output = std::make_unique<OutputLightT>(this);
        break;
    case OutputKind::FS20:
        output = std::make_unique<OutputFS20T>(this);
        break;
    case OutputKind::AdamDO: {
        auto adam = std::make_unique<OutputADAM_DT>(this);
        adam->GetAdamForm()->SetMap(adamMap_.get());
        output = std::move(adam);
        break;
    }
    default:
        return kBadArgument;
    }
    OutputGenericT* created = output.get();
    outputs_.push_back(OutputInfo{std::move(output), nullptr});
    RenumberOutputs();
    created->Init();
    if (settings) {
        ConfigIOT config(settings);
        created->SetConfiguration(config, 1);
    }
    created->CheckValidity();
    if (running_)
        created->GlobalActivate();
    SendOutputList();
    return 0;
}

int TForm_OutManager::DeleteOutput(TTreeNode* node) {
    OutputGenericT* output = OutputOfNode(node);
    if (!output)
        return kBadArgument;
    ReleaseAdamChannel(output);
    // Out of the list and the tree before it goes: a reporter may still send
    // its window requests while it is destroyed.
    std::unique_ptr<OutputGenericT> doomed;
    for (auto it = outputs_.begin(); it != outputs_.end(); ++it)
        if (it->Output.get() == output) {
            doomed = std::move(it->Output);
            outputs_.erase(it);
            break;
        }
    node->Delete();
    doomed.reset();
    RenumberOutputs();
    for (auto& info : outputs_)
        if (auto* adam = dynamic_cast<OutputADAM_DT*>(info.Output.get()))
            adam->GetAdamForm()->NotifyNewMap();
    SendOutputList();
    return 0;
}

void TForm_OutManager::ReleaseAdamChannel(OutputGenericT* output) {
    // The panels mark their channel in the map but never clear it when they
    // go: without this a deleted or reloaded output keeps its channel taken.
    auto* adam = dynamic_cast<OutputADAM_DT*>(output);
    if (!adam)
        return;
    const int address = adam->GetAdamForm()->GetAddress();
    const int channel = adam->GetAdamForm()->GetChannel();
    if (address >= 0 && address < AdamAddresses && channel >= 0 && channel < 32)
        adamMap_[address] &= ~(std::uint32_t{1} << channel);
}

void TForm_OutManager::DestroyAllOutputs() {
    std::list<OutputInfo> doomed;
    doomed.swap(outputs_);
    for (auto& info : doomed)
        ReleaseAdamChannel(info.Output.get());
    for (int k = 1; k < KindCount; ++k)
        if (types_[k].Node)
            types_[k].Node->DeleteChildren();
    doomed.clear();
}

int TForm_OutManager::GetOutputList(std::vector<OutputGenericT*>& outputs) {
    for (auto& info : outputs_)
        if (info.Output->GetType() != 0 && !info.Output->IsInUse())
            outputs.push_back(info.Output.get());
    return 0;
}

void TForm_OutManager::SendOutputList() {
    std::vector<OutputGenericT*> list;
    GetOutputList(list);
    if (host_)
        host_->SendToAllInstruments(kCommandFreeOutputs, &list);
}

int TForm_OutManager::OutputStateChanged(OutputGenericT* output) {
    SendOutputList();
    UpdateOutputNode(output);
    return 0;
}

void TForm_OutManager::RenumberOutputs() {
    for (auto& type : types_)
        type.Counter = 0;
    for (auto& info : outputs_) {
        const int kind = info.Output->GetType();
        if (kind <= 0 || kind >= KindCount)
            continue;
        info.Output->SetEnumIndex(++types_[kind].Counter);
        if (info.Node)
            info.Node->SetText(info.Output->GetFullName());
    }
}

// ------------------------------------------------------------------ the tree

int TForm_OutManager::StateLevel(OutputGenericT* output) {
    if (!output->IsValid())
        return 3;
    if (!output->IsInUse())
        return 0;
    return output->IsRunning() ? 2 : 1;
}

int TForm_OutManager::FilterLevel() const {
    if (SpeedButton_ActiveOnly->Down())
        return 2;
    if (SpeedButton_OnlineOnly->Down())
        return 1;
    return 0;
}

TForm_OutManager::OutputInfo* TForm_OutManager::FindInfo(const OutputGenericT* output) {
    for (auto& info : outputs_)
        if (info.Output.get() == output)
            return &info;
    return nullptr;
}

OutputGenericT* TForm_OutManager::OutputOfNode(const TTreeNode* node) const {
    if (!node || KindOfNode(node) != 0)
        return nullptr;
    for (const auto& info : outputs_)
        if (info.Node == node)
            return info.Output.get();
    return nullptr;
}

int TForm_OutManager::KindOfNode(const TTreeNode* node) const {
    if (!node)
        return 0;
    for (int k = 1; k < KindCount; ++k)
        if (types_[k].Node == node)
            return k;
    return 0;
}

int TForm_OutManager::RefreshTree() {
    if (!refreshAllowed_)
        return kNotReady;
    for (int k = 1; k < KindCount; ++k)
        types_[k].Node->DeleteChildren();
    TTreeNodes* nodes = TreeView_Outputs->Items();
    nodes->BeginUpdate();
    for (auto& info : outputs_) {
        OutputGenericT* output = info.Output.get();
        const int level = StateLevel(output);
        const int kind = output->GetType();
        if (level >= FilterLevel() && kind > 0 && kind < KindCount) {
            TTreeNode* node =
                nodes->AddChildObject(types_[kind].Node, output->GetFullName(), output);
            node->SetImageIndex(level + 2);
            node->SetSelectedIndex(level + 2);
            info.Node = node;
        } else {
            info.Node = nullptr;
        }
    }
    nodes->EndUpdate();
    expanding_ = true;
    TreeView_Outputs->FullExpand();
    expanding_ = false;
    return 0;
}

int TForm_OutManager::UpdateOutputNode(OutputGenericT* output) {
    OutputInfo* info = FindInfo(output);
    if (!info)
        return kBadArgument;
    const int level = StateLevel(output);
    const bool shown = level >= FilterLevel();
    if (shown != (info->Node != nullptr)) {
        RefreshTree();
    } else if (info->Node) {
        info->Node->SetImageIndex(level + 2);
        info->Node->SetSelectedIndex(level + 2);
    }
    return 0;
}

// ------------------------------------------------------------- ADAM channels

int TForm_OutManager::FindFreeAdamChannel(int count, int& address, int& channel) const {
    if (count >= 32)
        return kBadArgument;
    for (int a = 0; a < AdamAddresses; ++a)
        for (int c = 0; c < count; ++c)
            if ((adamMap_[a] & (std::uint32_t{1} << c)) == 0) {
                address = a;
                channel = c;
                return 0;
            }
    return kNotReady;
}

void TForm_OutManager::ClearNewFromMenu() {
    MenuItem_NewOutputFrom->Clear();
    adamOffers_.clear();
}

void TForm_OutManager::BuildAdamOffers() {
    ClearNewFromMenu();
    ADAM4000T* bus = nullptr;
    GetADAM(bus);
    if (!bus)
        return;
    TStringList addresses;
    TStringList types;
    bus->GetMap(&addresses, &types);
    const int modules = std::min(addresses.Count(), types.Count());
    for (int i = 0; i < modules; ++i) {
        int address = -1;
        if (!TryStrToInt(addresses[i], address) || address < 0 || address >= AdamAddresses)
            continue;
        const AnsiString type(types[i]);
        const int channels = std::min(bus->GetTypeNumChannels(type), 32);
        if (channels < 1)
            continue;
        std::vector<int> free;
        for (int c = 0; c < channels; ++c)
            if ((adamMap_[address] & (std::uint32_t{1} << c)) == 0)
                free.push_back(c);
        if (free.empty())
            continue;
        auto* module = new TMenuItem(nullptr);
        module->SetCaption("ADAM-" + types[i] + Tr(" auf Adresse ") + IntToStr(address));
        MenuItem_NewOutputFrom->Add(module);
        for (int c : free) {
            auto* item = new TMenuItem(nullptr);
            item->SetCaption(Tr("Kanal ") + IntToStr(c));
            item->Tag = static_cast<std::intptr_t>(adamOffers_.size());
            item->OnClick = [this](TObject* s) { MenuItem_NewOutputClick(s); };
            adamOffers_.push_back(AdamOutputInfoT{type, address, c});
            module->Add(item);
        }
    }
}

void TForm_OutManager::CreateAdamOutput(const AnsiString& type, int address, int channel) {
    TStringList settings;
    settings.Add("Address=" + IntToStr(address));
    settings.Add("Channel=" + IntToStr(channel));
    settings.Add("AdamType=" + UnicodeString(type));
    CreateOutput(OutputKind::AdamDO, &settings);
    RefreshTree();
    for (auto& info : outputs_)
        if (auto* adam = dynamic_cast<OutputADAM_DT*>(info.Output.get()))
            adam->GetAdamForm()->NotifyNewMap();
}

int TForm_OutManager::CheckValidityOfKind(int kind) {
    for (auto& info : outputs_)
        if (info.Node && info.Output->GetType() == kind)
            info.Output->CheckValidity();
    return 0;
}

int TForm_OutManager::CheckAdamModule(int address) {
    for (auto& info : outputs_) {
        if (!info.Node)
            continue;
        auto* adam = dynamic_cast<OutputADAM_DT*>(info.Output.get());
        if (adam && adam->GetAdamForm()->GetAddress() == address)
            adam->CheckValidity();
    }
    if (auto* dialog = dynamic_cast<TForm_ADAM4000*>(OpenDialog))
        dialog->FormShow(dialog);
    return 0;
}

int TForm_OutManager::NotifyAdamPanels() {
    for (auto& info : outputs_) {
        if (!info.Node)
            continue;
        if (auto* adam = dynamic_cast<OutputADAM_DT*>(info.Output.get()))
            adam->GetAdamForm()->NotifyNewMap();
    }
    return 0;
}

// ---------------------------------------------------------------- requests

LRESULT TForm_OutManager::HandleRequest(WPARAM code, LPARAM argument) {
    switch (code) {
    case kRequestDialogClosed:
        OpenDialog = nullptr;
        return 0;
    case kRequestOnOff:
        RefreshTree();
        return 0;
    case kRequestComResult: {
        if (argument < 0 || argument > static_cast<LPARAM>(0xFFFFFFFF))
            return kBadArgument;
        const int kind = static_cast<int>((argument >> 16) & 0xFFFF);
        const int detail = static_cast<int>(argument & 0xFFFF);
        switch (kind) {
        case OutputKind::Email:
        case OutputKind::FS20:
            CheckValidityOfKind(kind);
            break;
        case OutputKind::AdamDO:
            if (detail < AdamAddresses)
                CheckAdamModule(detail);
            else if (detail == kBusScanEnded)
                CheckValidityOfKind(kind);
            else
                return kBadArgument;
            break;
        default:
            return kBadArgument;
        }
        RefreshTree();
        return 0;
    }
    case kRequestAdamUpdate:
        if (argument != OutputKind::AdamDO)
            return kBadArgument;
        NotifyAdamPanels();
        return 0;
    default:
        return kUnknownRequest;
    }
}

void TForm_OutManager::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_MOVE) {
        if (host_)
            host_->ManagerWindowMoved(this);
        result = 0;
        return;
    }
    if (msg == WM_USER + 1) {
        result = HandleRequest(wParam, lParam);
        return;
    }
    TForm::Dispatch(msg, wParam, lParam, result);
}

// --------------------------------------------------------------- workspaces

int TForm_OutManager::SaveOutputs(TMemIniFile* ini) {
    if (!ini)
        return kBadArgument;
    ini->WriteInteger("General", "Outputs", static_cast<int>(outputs_.size()));
    TStringList lines;
    int i = 0;
    for (auto& info : outputs_) {
        const UnicodeString section = "Output_" + IntToStr(i++);
        lines.Clear();
        info.Output->GetConfiguration(&lines);
        ini->EraseSection(section);
        for (int j = 0; j < lines.Count(); ++j)
            ini->WriteString(section, lines.Names(j), lines.ValueFromIndex(j));
    }
    lines.Clear();
    const int result = GetConfigFn ? GetConfigFn(&lines) : 0;
    if (result < 0)
        LogError(Tr("Die E-Mail-Einstellungen konnten nicht in den Arbeitsplatz geschrieben "
                    "werden, Fehler ") +
                 IntToStr(result));
    for (int j = 0; j < lines.Count(); ++j)
        ini->WriteString("Outputs", lines.Names(j), lines.ValueFromIndex(j));
    return 0;
}

int TForm_OutManager::LoadOutputs(TMemIniFile* ini, std::vector<UnicodeString>* skipped) {
    if (!ini)
        return kBadArgument;
    DestroyAllOutputs();

    RefusedCountsT refusedCounts;
    const auto nameRefusedCounts = [&](const UnicodeString& section) {
        for (const UnicodeString& line : refusedCounts.Take())
            if (skipped)
                skipped->push_back("[" + section + "] " + line);
    };
    TStringList lines;
    ini->ReadSectionValues("Outputs", &lines);
    const int result = SetConfigFn ? SetConfigFn(&lines) : 0;
    nameRefusedCounts("Outputs");
    if (result < 0)
        LogError(Tr("Die E-Mail-Einstellungen des Arbeitsplatzes konnten nicht übernommen "
                    "werden, Fehler ") +
                 IntToStr(result));

    const int count = ini->ReadInteger("General", "Outputs", 0);
    // Only sections that exist can hold a reporter: walking them instead of
    // every number below the count keeps a damaged count from stalling.
    std::set<int> present;
    TStringList sections;
    ini->ReadSections(&sections);
    for (int s = 0; s < sections.Count(); ++s) {
        const UnicodeString name = sections[s];
        if (name.Length() <= 7 || !SameText(name.SubString(1, 7), "Output_"))
            continue;
        int index = -1;
        if (TryStrToInt(name.SubString(8, name.Length() - 7), index) && index >= 0 &&
            index < count && SameText(name, "Output_" + IntToStr(index)))
            present.insert(index);
    }
    for (int index : present) {
        const UnicodeString section = "Output_" + IntToStr(index);
        const int kind = ini->ReadInteger(section, "Type", 0);
        if (kind <= 0)
            continue;
        ini->ReadSectionValues(section, &lines);
        CreateOutput(kind, &lines);
        nameRefusedCounts(section);
    }
    RefreshTree();
    return 0;
}

// ------------------------------------------------------------ window events

void TForm_OutManager::FormShow(TObject*) {
    if (host_)
        host_->PlaceManagerWindow(this, false);
}

void TForm_OutManager::FormClose(TObject*, TCloseAction&) {
    if (host_)
        host_->OutputsWindowClosed();
}

void TForm_OutManager::SpeedButton_Click(TObject*) {
    RefreshTree();
}

bool TForm_OutManager::TextMissed(int x, int y) const {
    TTreeNode* node = TreeView_Outputs->GetNodeAt(x, y);
    if (!node)
        return true;
    const TRect text = node->DisplayRect(true);
    return x < text.Left || x > text.Right;
}

void TForm_OutManager::TreeView_OutputsMouseDown(TObject*, TMouseButton, TShiftState, int X,
                                                 int Y) {
    pressPoint_ = TPoint{X, Y};
    missed_ = TextMissed(X, Y);
}

void TForm_OutManager::TreeView_OutputsDblClick(TObject*) {
    if (!missed_)
        MenuItem_PropsClick(TreeView_Outputs);
}

void TForm_OutManager::TreeView_OutputsCollapsing(TObject*, TTreeNode* Node, bool& AllowCollapse) {
    AllowCollapse = Node && pressPoint_.X < Node->DisplayRect(true).Left;
}

void TForm_OutManager::TreeView_OutputsExpanding(TObject*, TTreeNode* Node, bool& AllowExpansion) {
    AllowExpansion = expanding_ || (Node && pressPoint_.X < Node->DisplayRect(true).Left);
}

void TForm_OutManager::TreeView_OutputsCustomDrawItem(TTreeView* Sender, TTreeNode* Node,
                                                      TCustomDrawState State, bool& DefaultDraw) {
    TCanvas& canvas = Sender->Canvas();
    if (State.Contains(cdsSelected) || (Node && Node->Selected()))
        canvas.Brush.Color = Sender->Focused() ? clActiveCaption : clInactiveCaption;
    else
        canvas.Brush.Color = clWindow;
    DefaultDraw = true;
}

void TForm_OutManager::TreeView_OutputsContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    Handled = true;
    TTreeNode* node = TreeView_Outputs->GetNodeAt(MousePos.X, MousePos.Y);
    if (!node || missed_)
        return;
    TreeView_Outputs->SetSelected(node);
    ClearNewFromMenu();
    const int kind = KindOfNode(node);
    if (kind != 0) {
        MenuItem_Props->Visible = kind != OutputKind::Light;
        MenuItem_NewOutput->Visible = true;
        if (kind == OutputKind::AdamDO)
            BuildAdamOffers();
        MenuItem_NewOutputFrom->Visible =
            kind == OutputKind::AdamDO && MenuItem_NewOutputFrom->Count() > 0;
        MenuItem_DeleteOutput->Visible = false;
    } else {
        OutputGenericT* output = OutputOfNode(node);
        MenuItem_Props->Visible = true;
        MenuItem_NewOutput->Visible = false;
        MenuItem_NewOutputFrom->Visible = false;
        MenuItem_DeleteOutput->Visible = true;
        MenuItem_DeleteOutput->Enabled = output && !output->IsInUse();
    }
    const TPoint screen = TreeView_Outputs->ClientToScreen(MousePos);
    PopupMenu_Outputs->Popup(screen.X, screen.Y);
}

void TForm_OutManager::OpenLastOutput() {
    if (outputs_.empty())
        return;
    TTreeNode* node = outputs_.back().Node;
    TreeView_Outputs->SetSelected(node);
    MenuItem_PropsClick(MenuItem_NewOutput);
}

void TForm_OutManager::MenuItem_NewOutputClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    const bool fromOffer =
        item && item->Parent() && item->Parent()->Parent() == MenuItem_NewOutputFrom;
    const int kind = KindOfNode(TreeView_Outputs->Selected());
    if (fromOffer) {
        const auto index = static_cast<std::size_t>(item->Tag);
        if (item->Tag < 0 || index >= adamOffers_.size())
            return;
        const AdamOutputInfoT offer = adamOffers_[index];
        CreateAdamOutput(offer.Type, offer.Address, offer.Channel);
    } else if (kind == OutputKind::Email || kind == OutputKind::Light || kind == OutputKind::FS20) {
        CreateOutput(kind, nullptr);
        RefreshTree();
    } else if (kind == OutputKind::AdamDO) {
        int address = 0;
        int channel = 0;
        if (FindFreeAdamChannel(kNewAdamChannels, address, channel) != 0)
            return;
        CreateAdamOutput("4068", address, channel);
    } else {
        return;
    }
    OpenLastOutput();
}

void TForm_OutManager::MenuItem_PropsClick(TObject*) {
    TTreeNode* node = TreeView_Outputs->Selected();
    if (!node || OpenDialog)
        return;
    const int kind = KindOfNode(node);
    if (kind == OutputKind::Light)
        return;
    if (kind == 0) {
        if (OutputGenericT* output = OutputOfNode(node))
            output->ShowSettings();
        return;
    }
    SetEnabled(false);
    TForm* dialog = nullptr;
    if (kind == OutputKind::Email)
        dialog = new TForm_EmailGlobal(this);
    else if (kind == OutputKind::FS20)
        dialog = new TForm_FHZ1000PC(this, running_);
    else
        dialog = new TForm_ADAM4000(this);
    OpenDialog = dialog;
    dialog->FormStyle = FormStyle;
    dialog->Show();
}

void TForm_OutManager::MenuItem_DeleteOutputClick(TObject*) {
    DeleteOutput(TreeView_Outputs->Selected());
}
