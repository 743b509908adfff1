// The instrument manager's tree events, its named views and the instrument
// and view sections of a workspace.
#include "insmanager.h"
#include "MasterText.h"

#include "Classes.h"
#include "Devicenames.h"
#include "Dialogs.h"
#include "Gettext.h"
#include "Graphics.h"
#include "IniFiles.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "VAZInput.h"

#include <algorithm>
#include <map>

namespace {

using master::Tr;

UnicodeString InstrumentSection(int k) {
    return "Instrument " + IntToStr(k);
}

UnicodeString ViewSection(int j) {
    return "View " + IntToStr(j);
}

// "Instrument" i "_" field: one field of the i-th entry of a view section.
UnicodeString EntryKey(int i, const char* field) {
    return "Instrument" + IntToStr(i) + "_" + field;
}

// Why the stored inputs of an instrument cannot be those it measured on:
// none stored, or the first one the channel manager does not have is no
// channel name (a file cut inside it). Empty when they can: a missing front
// end is named by the creation.
UnicodeString StoredInputDefect(const TStringList& settings, InsManagerHostT& host) {
    if (settings.Values("Input 0").IsEmpty())
        return Tr("ohne gespeicherten Eingang (Input 0), nicht wiederhergestellt");
    for (int n = 0; !settings.Values("Input " + IntToStr(n)).IsEmpty(); ++n) {
        const UnicodeString text = settings.Values("Input " + IntToStr(n));
        if (host.FindInputByChannelID(text))
            continue;
        UnicodeString devType, serial, inputType, channel;
        if (SplitChannelDescription(text, devType, serial, inputType, channel) != 0)
            return "Input " + IntToStr(n) + "=" + text +
                   Tr(" ist kein vollständiger Kanalname, nicht wiederhergestellt");
        break;
    }
    return UnicodeString();
}

TWindowState ToWindowState(int state) {
    return state == 1 ? wsMinimized : state == 2 ? wsMaximized : wsNormal;
}

} // namespace

// --------------------------------------------------------------- tree events

void TForm_InsManager::TreeView_InsMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    LastPressOffItem = !TreeView_Ins->GetHitTestInfoAt(X, Y).Contains(htOnItem);
}

void TForm_InsManager::TreeView_InsDblClick(TObject* Sender) {
    if (TreeView_Ins->Selected() && !LastPressOffItem)
        MenuItem_NewClick(Sender);
}

void TForm_InsManager::TreeView_InsContextPopup(TObject*, TPoint MousePos, bool& Handled) {
    // The menu is built and shown here, never by the tree itself.
    Handled = true;
    TTreeNode* node = LastPressOffItem ? nullptr : TreeView_Ins->GetNodeAt(MousePos.X, MousePos.Y);
    if (node) {
        TreeView_Ins->SetSelected(node);
        const auto* type = static_cast<const InstrumentDataT*>(node->Data());
        if (!type || type->AnalogInputs.empty()) {
            MenuItem_New->Visible = false;
            MenuItem_NewAtChannel->Visible = false;
            return;
        }
        MenuItem_New->Visible = true;
        MenuItem_NewAtChannel->Visible = true;
        MenuItem_NewAtChannel->Clear();
        for (VAZInput* input : type->AnalogInputs) {
            auto* item = new TMenuItem(this);
            const UnicodeString description = input->GetChannelDescr();
            const UnicodeString channelID = input->GetChannelID();
            item->SetCaption(description.IsEmpty() ? channelID : description);
            // The text, not the input: the input may be gone by the click.
            item->OnClick = [this, channelID](TObject*) {
                TTreeNode* selected = TreeView_Ins->Selected();
                if (!selected || !selected->Data())
                    return;
                const auto* chosen = static_cast<const InstrumentDataT*>(selected->Data());
                TStringList settings;
                settings.Add("Input 0=" + channelID);
                TComInstrument* out = nullptr;
                CreateInstrument(chosen->SoftwareNumber, &settings, out, false);
            };
            MenuItem_NewAtChannel->Add(item);
        }
    } else {
        MenuItem_New->Visible = false;
        MenuItem_NewAtChannel->Visible = false;
    }
    const TPoint screen = TreeView_Ins->ClientToScreen(MousePos);
    PopupMenu_InsTree->Popup(screen.X, screen.Y);
}

void TForm_InsManager::TreeView_InsCustomDrawItem(TTreeView* Sender, TTreeNode*,
                                                  TCustomDrawState State, bool& DefaultDraw) {
    TCanvas& canvas = Sender->Canvas();
    if (State.Contains(cdsSelected))
        canvas.Brush.Color = Sender->Focused() ? clActiveCaption : clInactiveCaption;
    else
        canvas.Brush.Color = clWindow;
    DefaultDraw = true;
}

// --------------------------------------------------------------------- views

int TForm_InsManager::SaveView(const UnicodeString& name) {
    if (name.IsEmpty())
        return -105;
    Views.erase(name);
    auto& entries = Views[name];
    const std::vector<TComInstrument*> forms = GetInstrumentForms();
    if (forms.empty())
        return -105;
    for (TComInstrument* window : forms) {
        InsFormAppearance entry;
        entry.Window = window;
        entry.State = static_cast<std::uint8_t>(window->WindowState());
        entry.Left = window->Left();
        entry.Top = window->Top();
        entry.Expanded = static_cast<std::int32_t>(window->InternalF(202, nullptr));
        entries.push_back(entry);
    }
    return 0;
}

int TForm_InsManager::ShowView(const UnicodeString& name) {
    auto view = Views.find(name);
    if (view == Views.end())
        return -100;
    // The commands may close instruments (and so change the view): each
    // entry is looked up again before it is used.
    const std::list<InsFormAppearance> snapshot = view->second;
    for (const InsFormAppearance& entry : snapshot) {
        view = Views.find(name);
        if (view == Views.end())
            break;
        const auto& live = view->second;
        if (std::none_of(live.begin(), live.end(),
                         [&](const InsFormAppearance& e) { return e.Window == entry.Window; }))
            continue;
        TComInstrument* window = entry.Window;
        window->SetBounds(entry.Left, entry.Top, window->Width(), window->Height());
        window->SetWindowState(ToWindowState(entry.State));
        if (entry.State != 1) {
            window->BringToFront();
            if (window->Visible())
                window->Show();
        }
        window->VirtF(entry.Expanded != 0 ? 402 : 403, nullptr);
    }
    return 0;
}

int TForm_InsManager::DeleteView(const UnicodeString& name) {
    return Views.erase(name) ? 0 : -100;
}

// -------------------------------------------------------- workspace sections

int TForm_InsManager::SaveInstruments(TCustomIniFile* ini) {
    if (!ini)
        return -100;
    const std::vector<TComInstrument*> forms = GetInstrumentForms();
    ini->WriteInteger("General", "OpenInstruments", static_cast<int>(forms.size()));
    for (std::size_t k = 0; k < forms.size(); ++k) {
        TStringList settings;
        forms[k]->VirtF(200, &settings);
        const UnicodeString section = InstrumentSection(static_cast<int>(k) + 1);
        for (int line = 0; line < settings.Count(); ++line) {
            const UnicodeString key = settings.Names(line);
            // A line without a name has nothing to be stored under.
            if (!key.IsEmpty())
                ini->WriteString(section, key, settings.Values(key));
        }
    }
    return 0;
}

int TForm_InsManager::SaveViews(TCustomIniFile* ini) {
    if (!ini)
        return -100;
    ini->WriteInteger("General", "Views", static_cast<int>(Views.size()));
    ini->WriteInteger("General", "ViewIndex", host_->GetViewIndex());
    const std::vector<TComInstrument*> forms = GetInstrumentForms();
    int j = 0;
    for (const auto& [name, entries] : Views) {
        const UnicodeString section = ViewSection(++j);
        ini->WriteString(section, "Name", name);
        int i = 0;
        for (const InsFormAppearance& entry : entries) {
            auto at = std::find(forms.begin(), forms.end(), entry.Window);
            if (at == forms.end())
                continue;
            ++i;
            ini->WriteInteger(section, EntryKey(i, "Index"),
                              static_cast<int>(at - forms.begin()) + 1);
            ini->WriteInteger(section, EntryKey(i, "State"), entry.State);
            ini->WriteInteger(section, EntryKey(i, "Left"), entry.Left);
            ini->WriteInteger(section, EntryKey(i, "Top"), entry.Top);
            ini->WriteInteger(section, EntryKey(i, "Expanded"), entry.Expanded);
        }
        ini->WriteInteger(section, "Instruments", i);
    }
    return 0;
}

int TForm_InsManager::LoadInstruments(TMemIniFile* ini, const std::vector<UnicodeString>& skipped) {
    OpenErrors.Clear();
    if (!ini)
        return -100;
    OpenErrors.SetFileName(ini->FileName());
    for (const UnicodeString& what : skipped)
        OpenErrors.AddSkipped(what);
    // Counts the instruments refuse while they read their sections.
    RefusedCountsT refusedCounts;
    const auto nameRefusedCounts = [&](int k) {
        for (const UnicodeString& line : refusedCounts.Take())
            OpenErrors.AddSkipped("[" + InstrumentSection(k) + "] " + line);
    };

    const int n = ini->ReadInteger("General", "OpenInstruments", 0);
    const int readOnly = ini->ReadInteger("General", "SettingsReadOnly", 0);
    std::map<int, TComInstrument*> slots;
    const std::vector<int> stored = NumberedSections(*ini, "Instrument ", n);
    // A file cut short lost the sections of its last instruments.
    if (const auto missing = MissingNumbers(stored, n); !missing.empty())
        OpenErrors.AddSkipped(Tr("gespeicherte Instrumente ohne ihren Abschnitt [Instrument n]: ") +
                              NumberRangesText(missing));
    for (const int k : stored) {
        const UnicodeString section = InstrumentSection(k);
        const int number = ini->ReadInteger(section, "IDNr", -1);
        if (number == -1)
            continue;
        TStringList settings;
        ini->ReadSectionValues(section, &settings);
        if (const InstrumentDataT* type = FindType(static_cast<std::uint32_t>(number))) {
            const UnicodeString defect = StoredInputDefect(settings, *host_);
            if (!defect.IsEmpty()) {
                OpenErrors.AddSkipped("[" + section + "] " + type->Name + ": " + defect);
                continue;
            }
        }
        // The workspace's lock wins over what each instrument stored.
        settings.SetValue("SettingsReadOnly", IntToStr(readOnly));
        TComInstrument* created = nullptr;
        if (CreateInstrument(static_cast<std::uint32_t>(number), &settings, created, false) == 0 &&
            created)
            slots[k] = created;
        nameRefusedCounts(k);
    }

    // Settings that refer to other instruments need all of them to exist.
    auto alive = [this](TComInstrument* window) {
        const std::vector<TComInstrument*> forms = GetInstrumentForms();
        return std::find(forms.begin(), forms.end(), window) != forms.end();
    };
    for (auto slot = slots.begin(); slot != slots.end();) {
        if (!alive(slot->second)) {
            slot = slots.erase(slot);
            continue;
        }
        ConfigIOT reader(ini, InstrumentSection(slot->first));
        unsigned pass = 2;
        ConfigPassArgT arg{&reader, &pass};
        slot->second->VirtF(101, &arg);
        nameRefusedCounts(slot->first);
        ++slot;
    }
    // An instrument closed by another's second pass takes no view entry.
    for (auto slot = slots.begin(); slot != slots.end();)
        slot = alive(slot->second) ? std::next(slot) : slots.erase(slot);

    Views.clear();
    host_->ClearViewNames();
    const int v = ini->ReadInteger("General", "Views", 0);
    const std::vector<int> views = NumberedSections(*ini, "View ", v);
    if (const auto missing = MissingNumbers(views, v); !missing.empty())
        OpenErrors.AddSkipped(Tr("Ansichten ohne ihren Abschnitt [View n]: ") +
                              NumberRangesText(missing));
    for (const int j : views) {
        const UnicodeString section = ViewSection(j);
        int c = ini->ReadInteger(section, "Instruments", 0);
        // No entry can have more keys than the section holds.
        TStringList keys;
        ini->ReadSection(section, &keys);
        c = std::min(c, keys.Count());
        std::list<InsFormAppearance> entries;
        for (int i = 1; i <= c; ++i) {
            const int m = ini->ReadInteger(section, EntryKey(i, "Index"), 1);
            auto slot = slots.find(m);
            if (m < 1 || m > n || slot == slots.end())
                continue;
            InsFormAppearance entry;
            entry.Window = slot->second;
            entry.State =
                static_cast<std::uint8_t>(ini->ReadInteger(section, EntryKey(i, "State"), 0));
            entry.Left = ini->ReadInteger(section, EntryKey(i, "Left"), 0);
            entry.Top = ini->ReadInteger(section, EntryKey(i, "Top"), 0);
            entry.Expanded = ini->ReadInteger(section, EntryKey(i, "Expanded"), 0);
            entries.push_back(entry);
        }
        if (entries.empty())
            continue;
        UnicodeString name = ini->ReadString(section, "Name", UnicodeString());
        if (name.IsEmpty())
            name = Tr("Ansicht ") + IntToStr(j);
        const bool known = Views.count(name) != 0;
        Views[name] = std::move(entries);
        // A name stands in the view box once.
        if (!known)
            host_->AddViewName(name);
    }

    const int x = ini->ReadInteger("General", "ViewIndex", 0);
    if (x >= 0 && x < static_cast<int>(Views.size()))
        host_->SelectViewIndex(x);

    if (OpenErrors.Count() != 0)
        Application->MessageBox(OpenErrors.GetText(), "Info", MB_OK);

    FillInstrumentTree();
    return 0;
}
