// Remote windows of an instrument, and how instrument windows place
// themselves next to each other.
#include "RemoteInstrument.h"

#include "Classes.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "VAZInstrument.h"

#include <algorithm>

namespace {

LPARAM AsParam(TForm_VAZInstrument* instrument) {
    return reinterpret_cast<LPARAM>(static_cast<TComInstrument*>(instrument));
}

TForm_VAZInstrument* AsInstrument(LRESULT answer) {
    return dynamic_cast<TForm_VAZInstrument*>(reinterpret_cast<TComInstrument*>(answer));
}

} // namespace

RemoteInstrumentManagerT::RemoteInstrumentManagerT(TForm_VAZInstrument* mainInstrument,
                                                   TControl* managerWindow)
    : mainInstrument_(mainInstrument), managerWindow_(managerWindow) {}

RemoteInstrumentManagerT::~RemoteInstrumentManagerT() {
    // Each window forgets its main first, so its destructor does not call
    // back. It leaves the manager's lists whatever the remote-control state:
    // the refusal to close applies only to the user. A window that closed
    // itself already told the manager.
    for (TForm_VAZInstrument* window : AllWindows()) {
        // A window that has taken another main instrument is no longer ours.
        if (window->MainInstrument && window->MainInstrument != mainInstrument_)
            continue;
        window->UnSetMI();
        if (!window->Releasing())
            SendInstrumentRequest(managerWindow_, InstrumentRequest::Remove, AsParam(window));
        window->Free();
    }
    windows_.clear();
}

std::vector<TForm_VAZInstrument*> RemoteInstrumentManagerT::AllWindows() const {
    std::vector<TForm_VAZInstrument*> all;
    for (const auto& [type, list] : windows_)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

bool RemoteInstrumentManagerT::Holds(const TForm_VAZInstrument* window) const {
    for (const auto& [type, list] : windows_)
        if (std::find(list.begin(), list.end(), window) != list.end())
            return true;
    return false;
}

TForm_VAZInstrument* RemoteInstrumentManagerT::CreateRI(unsigned typeNumber) {
    SendInstrumentRequest(managerWindow_, InstrumentRequest::HoldTick, 1);
    const LRESULT answer = SendInstrumentRequest(managerWindow_, InstrumentRequest::CreateOfType,
                                                 static_cast<LPARAM>(typeNumber));
    SendInstrumentRequest(managerWindow_, InstrumentRequest::HoldTick, 0);
    return AsInstrument(answer);
}

int RemoteInstrumentManagerT::AddRI(unsigned typeNumber, TForm_VAZInstrument* window) {
    if (!window)
        return -100;
    windows_[typeNumber].push_back(window);
    return 0;
}

void RemoteInstrumentManagerT::RemoveRI(unsigned typeNumber, TForm_VAZInstrument* window) {
    auto entry = windows_.find(typeNumber);
    if (entry == windows_.end())
        return;
    auto& list = entry->second;
    auto at = std::find(list.begin(), list.end(), window);
    if (at == list.end())
        return;
    list.erase(at);
    if (list.empty())
        windows_.erase(entry);
}

void RemoteInstrumentManagerT::ForgetRI(TForm_VAZInstrument* window) {
    for (auto entry = windows_.begin(); entry != windows_.end();) {
        auto& list = entry->second;
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
        entry = list.empty() ? windows_.erase(entry) : std::next(entry);
    }
}

int RemoteInstrumentManagerT::GetNumRIsOfType(unsigned typeNumber) const {
    auto entry = windows_.find(typeNumber);
    return entry == windows_.end() ? 0 : static_cast<int>(entry->second.size());
}

TForm_VAZInstrument* RemoteInstrumentManagerT::GetRI(unsigned typeNumber, int position) const {
    auto entry = windows_.find(typeNumber);
    if (entry == windows_.end() || position < 0 ||
        position >= static_cast<int>(entry->second.size()))
        return nullptr;
    return entry->second[position];
}

TForm_VAZInstrument* RemoteInstrumentManagerT::GetFirstRI() const {
    // Types whose list became empty are removed, so the first list has one.
    return windows_.empty() ? nullptr : windows_.begin()->second.front();
}

void RemoteInstrumentManagerT::SendMessageToRIs(int code, void* arg) {
    // A command may make a window leave; only those still listed get it.
    for (TForm_VAZInstrument* window : AllWindows())
        if (Holds(window))
            window->VirtF(code, arg);
}

int RemoteInstrumentManagerT::AddChannelAtRIs(unsigned typeNumber) {
    auto entry = windows_.find(typeNumber);
    if (entry == windows_.end())
        return 0;
    const std::vector<TForm_VAZInstrument*> snapshot = entry->second;
    for (TForm_VAZInstrument* window : snapshot)
        if (Holds(window))
            window->VirtF(8, nullptr);
    return 0;
}

int RemoteInstrumentManagerT::UpdateCaptions() {
    for (TForm_VAZInstrument* window : AllWindows())
        window->UpdateCaption();
    return 0;
}

int RemoteInstrumentManagerT::CloseRIs() {
    for (TForm_VAZInstrument* window : AllWindows())
        if (Holds(window))
            window->Close();
    return 0;
}

void RemoteInstrumentManagerT::GetConfiguration(TStringList* list) {
    if (!list)
        return;
    int i = 0;
    for (const auto& [type, windows] : windows_) {
        for (TForm_VAZInstrument* window : windows) {
            const UnicodeString n = IntToStr(i++);
            list->Add("RI_Type_" + n + "=" + IntToStr(type));
            list->Add("RI_Index_" + n + "=" + IntToStr(window->EnumIndex));
        }
    }
    list->Add("NumRI=" + IntToStr(i));
}

void RemoteInstrumentManagerT::SetConfiguration(ConfigIOT* config) {
    if (!config)
        return;
    // A count the section cannot hold is damage: no window is looked for.
    const int count = config->ReadCount("NumRI", MaxRemoteInstruments);
    for (int i = 0; i < count; ++i) {
        const UnicodeString n = IntToStr(i);
        const int type = config->Read("RI_Type_" + n, -1);
        int index = config->Read("RI_Index_" + n, -1);
        if (type == -1 || index == -1)
            continue;
        unsigned typeNumber = static_cast<unsigned>(type);
        InstanceRequestT request{&typeNumber, &index};
        TForm_VAZInstrument* window = AsInstrument(SendInstrumentRequest(
            managerWindow_, InstrumentRequest::FindInstance, reinterpret_cast<LPARAM>(&request)));
        // A window listed twice, or one that serves another main instrument,
        // would be freed twice: it is taken only when it accepts this main.
        if (!window || Holds(window) || window->SetMI(mainInstrument_) != 0)
            continue;
        AddRI(typeNumber, window);
    }
}

// ------------------------------------------ TForm_VAZInstrument: remote side

int TForm_VAZInstrument::SetMI(TForm_VAZInstrument* main) {
    if (MainInstrument)
        return -105;
    // A main instrument that is this window or one of its own mains would
    // make the two free each other.
    for (TForm_VAZInstrument* m = main; m; m = m->MainInstrument)
        if (m == this)
            return -100;
    if (!main)
        return -100;
    MainInstrument = main;
    return 0;
}

int TForm_VAZInstrument::UnSetMI() {
    MainInstrument = nullptr;
    return 0;
}

int TForm_VAZInstrument::NotifyRIClose(TForm_VAZInstrument* remote) {
    if (!remote || !RemoteInstruments)
        return 0;
    const auto type = static_cast<unsigned>(remote->InternalF(201, nullptr));
    RemoteInstruments->RemoveRI(type, remote);
    // A window registered under another number than its own must not stay
    // listed once it is gone.
    RemoteInstruments->ForgetRI(remote);
    return 0;
}

// --------------------------------------------------------------- placement

int TForm_VAZInstrument::AlignToInstrument(TForm_VAZInstrument* other) {
    if (!other)
        return -100;
    const TRect desktop = Screen->DesktopRect();
    int left = other->Left() + other->Width();
    if (left + Width() > desktop.Left + desktop.Width())
        left = desktop.Left + desktop.Width() - Width();
    SetBounds(left, other->Top(), Width(), Height());
    return 0;
}

int TForm_VAZInstrument::AlignToRemoteInstrument(TForm_VAZInstrument* other) {
    if (!other)
        return -100;
    const TRect desktop = Screen->DesktopRect();
    int left = Left();
    if (other->Left() - Width() >= desktop.Left)
        left = other->Left() - Width();
    SetBounds(left, other->Top(), Width(), Height());
    return 0;
}

int TForm_VAZInstrument::DockToInstrument() {
    const int d = DockDistance;
    const int width = Width();
    const int height = Height();
    const int L = Left();
    const int R = L + width;
    const int T = Top();
    const int B = T + height;
    auto near = [d](int x, int y) { return y - d < x && x < y + d; };

    bool docked = false;
    int left = L;
    int top = T;
    for (TComInstrument* form : Forms) {
        if (!form || form == this)
            continue;
        const int OL = form->Left();
        const int OR = OL + form->Width();
        const int OT = form->Top();
        const int OB = OT + form->Height();
        if ((near(L, OR) || near(R, OL)) &&
            (near(T, OT) || near(B, OB) || near(T, OB) || near(B, OT))) {
            left = near(L, OR) ? OR : OL - width;
            top = near(T, OT) ? OT : near(B, OB) ? OB - height : near(T, OB) ? OB : OT - height;
            docked = true;
        } else if ((near(B, OT) || near(T, OB)) &&
                   (near(L, OL) || near(R, OR) || near(R, OL) || near(L, OR))) {
            top = near(T, OB) ? OB : OT - height;
            left = near(L, OL) ? OL : near(R, OR) ? OR - width : near(R, OL) ? OL - width : OR;
            docked = true;
        }
        if (docked)
            break;
    }
    if (!docked)
        return 0;

    // Keep the window on the desktop.
    const TRect desktop = Screen->DesktopRect();
    if (left < desktop.Left)
        left = desktop.Left;
    if (top < desktop.Top)
        top = desktop.Top;
    if (left + width > desktop.Width())
        left = desktop.Width() - width;
    if (top + height > desktop.Height())
        top = desktop.Height() - height;
    SetBounds(left, top, width, height);
    return 0;
}
