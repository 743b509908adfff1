// Remote control: the WM_COPYDATA commands of a controlling program, the
// replies to its window and the status words in the shared mapping.
#include "korvelmain.h"

#include "Exceptions.h"
#include "Inihelper.h"
#include "SysUtils.h"
#include "daqmanager.h"

#include <algorithm>
#include <cstring>

namespace {

// The form in which a command's data is read.
UnicodeString TextPayload(const COPYDATASTRUCT& data) {
    const int chars = static_cast<int>(data.cbData / 2);
    if (chars < 1 || !data.lpData)
        return UnicodeString();
    std::u16string text(static_cast<std::size_t>(chars - 1), u'\0');
    std::memcpy(text.data(), data.lpData, text.size() * 2);
    return UnicodeString(std::move(text));
}

// Up to the first zero character, never beyond the data.
UnicodeString ZeroTerminatedPayload(const COPYDATASTRUCT& data) {
    std::u16string text;
    const auto* bytes = static_cast<const unsigned char*>(data.lpData);
    for (std::size_t i = 0; bytes && i + 1 < data.cbData; i += 2) {
        const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0)
            break;
        text += c;
    }
    return UnicodeString(std::move(text));
}

UnicodeString AnsiPayload(const COPYDATASTRUCT& data) {
    const auto* bytes = static_cast<const char*>(data.lpData);
    if (!bytes)
        return UnicodeString();
    const std::size_t length = strnlen(bytes, data.cbData);
    return UnicodeString(AnsiString(bytes, static_cast<int>(length)));
}

std::uint32_t WordPayload(const COPYDATASTRUCT& data) {
    std::uint32_t value = 0;
    if (data.lpData && data.cbData >= 4)
        std::memcpy(&value, data.lpData, 4);
    return value;
}

// A key's decimal value; a text that is not one is reported and stops the
// command.
bool KeyNumber(const UnicodeString& text, int& value) {
    try {
        value = StrToInt(text);
        return true;
    } catch (const EConvertError& e) {
        LogMaster(2, e.Message);
        return false;
    }
}

} // namespace

HWND TForm_Korvel_RT::GetRemoteAddress() const {
    return remoteAddress_;
}

std::uint32_t TForm_Korvel_RT::GetRemoteInstrumentID(TComInstrument* instrument) {
    if (!instrument)
        return 0;
    PruneRemoteInstruments();
    for (const auto& [id, entry] : remoteInstruments_)
        if (entry.Instrument == instrument)
            return id;
    const std::uint32_t id = nextRemoteID_++;
    remoteInstruments_[id] = RemoteInstrumentT{instrument, instrument->Handle()};
    return id;
}

TComInstrument* TForm_Korvel_RT::FindRemoteInstrument(std::uint32_t id) {
    PruneRemoteInstruments();
    auto it = remoteInstruments_.find(id);
    return it == remoteInstruments_.end() ? nullptr : it->second.Instrument;
}

void TForm_Korvel_RT::PruneRemoteInstruments() {
    const std::vector<TComInstrument*> forms =
        Form_InsManager ? Form_InsManager->GetInstrumentForms() : std::vector<TComInstrument*>();
    // An entry lives while its instrument is listed with the window handle
    // it had: a new instrument at a freed address has a handle of its own.
    for (auto it = remoteInstruments_.begin(); it != remoteInstruments_.end();) {
        const bool live =
            std::find(forms.begin(), forms.end(), it->second.Instrument) != forms.end() &&
            it->second.Instrument->Handle() == it->second.Handle;
        it = live ? std::next(it) : remoteInstruments_.erase(it);
    }
}

void TForm_Korvel_RT::SendReply(std::uint32_t code, const UnicodeString& text) {
    std::u16string data = text.u16();
    data.push_back(u'\0');
    COPYDATASTRUCT reply{code, static_cast<DWORD>(data.size() * 2), data.data()};
    SendCopyData(controllerWindow_, remoteAddress_, reply);
}

void TForm_Korvel_RT::SendValueReply(std::uint32_t code, std::int32_t value) {
    COPYDATASTRUCT reply{code, 4, &value};
    SendCopyData(controllerWindow_, remoteAddress_, reply);
}

void TForm_Korvel_RT::WriteStatusWords(const std::vector<std::int32_t>& values) {
    auto* view = static_cast<char*>(mappedView_);
    if (!view)
        return;
    const std::int32_t head[3] = {2, 1, static_cast<std::int32_t>(values.size())};
    std::memcpy(view, head, sizeof(head));
    std::memcpy(view + sizeof(head), values.data(), values.size() * 4);
}

// The live instrument a command's key names. Null without changing result
// for a missing or malformed key (KeyNumber logs the latter); null with -100
// for an id that names no live instrument.
TComInstrument* TForm_Korvel_RT::InstrumentOfKey(const UnicodeString& id, LRESULT& result) {
    int number = 0;
    if (id.IsEmpty() || !KeyNumber(id, number))
        return nullptr;
    TComInstrument* instrument = FindRemoteInstrument(static_cast<std::uint32_t>(number));
    if (!instrument)
        result = -100;
    return instrument;
}

void TForm_Korvel_RT::HandleCopyData(WPARAM sender, const COPYDATASTRUCT* data, LRESULT& result) {
    result = 0;
    if (!data)
        return;
    const std::uintptr_t code = data->dwData;
    if (code == 1000) {
        // Without its handle the message names nobody.
        if (data->cbData >= 4 && data->lpData)
            controllerWindow_ = WordPayload(*data);
        return;
    }
    if (code == 10) {
        Show();
        SetWindowState(wsNormal);
        Application->BringToFront();
        return;
    }
    if (controllerWindow_ == 0 || sender != controllerWindow_) {
        result = -100;
        return;
    }
    TForm_InsManager* ins = Form_InsManager;
    if (!ins)
        return;

    // Commands on one instrument: an identifier that names none is refused.
    if (code >= 1100 && code <= 1112 && code != 1103 && code != 1108) {
        TComInstrument* instrument = FindRemoteInstrument(WordPayload(*data));
        if (!instrument) {
            result = -100;
            return;
        }
        switch (code) {
        case 1100:
            instrument->VirtF(400, nullptr);
            break;
        case 1101:
            instrument->VirtF(401, nullptr);
            break;
        case 1102:
            ins->RemoveInstrument(instrument);
            instrument->Free();
            PruneRemoteInstruments();
            break;
        case 1104:
            instrument->BringToFront();
            break;
        case 1105:
            instrument->SetWindowState(wsNormal);
            break;
        case 1106:
            instrument->SetWindowState(wsMinimized);
            break;
        case 1107:
            WriteStatusWords({instrument->Left(), instrument->Top(),
                              instrument->Left() + instrument->Width(),
                              instrument->Top() + instrument->Height()});
            break;
        case 1109:
            instrument->Show();
            break;
        case 1110:
            instrument->Hide();
            break;
        case 1111:
            WriteStatusWords({instrument->InternalF(203, nullptr) ? 1 : 0});
            break;
        case 1112: {
            TStringList settings;
            instrument->VirtF(200, &settings);
            settings.Add("ConfiguredInstrument=" +
                         IntToStr(static_cast<int>(GetRemoteInstrumentID(instrument))));
            SendReply(1112, settings.Text());
            break;
        }
        default:
            break;
        }
        return;
    }

    TStringList list;
    switch (code) {
    case 1001:
        if (Form_DAQManager)
            Form_DAQManager->ListChannelIDs(&list);
        SendReply(1001, list.Text());
        break;
    case 1002:
        ins->GetTypeNames(&list);
        SendReply(1002, list.Text());
        break;
    case 1003:
        if (const auto* inputs = ins->GetAnalogInputsOfType(TextPayload(*data)))
            for (VAZInput* input : *inputs)
                list.Add(input->GetChannelID());
        SendReply(1003, list.Text());
        break;
    case 1004: {
        VAZInput* input =
            Form_DAQManager ? Form_DAQManager->FindInputByChannelID(AnsiPayload(*data)) : nullptr;
        if (input)
            ins->GetTypeNamesForInput(input, &list);
        SendReply(1004, list.Text());
        break;
    }
    case 1005:
        LoadWorkspace(TextPayload(*data));
        break;
    case 1006:
        ComboBox_Views->SetText(TextPayload(*data));
        if (ComboBox_Views->OnChange)
            ComboBox_Views->OnChange(ComboBox_Views);
        break;
    case 1008: {
        list.SetText(ZeroTerminatedPayload(*data));
        if (list.Count() < 2)
            break;
        TStringList settings;
        settings.Add("Input 0=" + list[1]);
        TComInstrument* created = nullptr;
        const int rc = ins->CreateInstrumentByName(list[0], &settings, created);
        SendValueReply(1008, rc == 0 && created
                                 ? static_cast<std::int32_t>(GetRemoteInstrumentID(created))
                                 : 0);
        break;
    }
    case 1009:
        SendReply(1009, mappingName_);
        break;
    case 1010:
        controllerWindow_ = 0;
        closedByController_ = true;
        Close();
        break;
    case 1012: {
        const std::uint16_t number = ins->GetSoftwareNumberOfName(ZeroTerminatedPayload(*data));
        std::vector<TComInstrument*> instances;
        if (ins->FindType(number) && ins->GetInstancesOfType(number, instances) == 0)
            for (TComInstrument* instrument : instances)
                list.Add(IntToStr(static_cast<int>(GetRemoteInstrumentID(instrument))));
        SendReply(1012, list.Text());
        break;
    }
    case 1013:
        ins->StartAllInstruments();
        break;
    case 1014:
        ins->StopAllInstruments();
        break;
    case 1015:
        VrStrEdit_OutStream_File->SetText(TextPayload(*data));
        break;
    case 1016:
        if (!CheckBox_OutStream->Checked())
            CheckBox_OutStream->SetChecked(true);
        break;
    case 1017:
        if (CheckBox_OutStream->Checked())
            CheckBox_OutStream->SetChecked(false);
        break;
    case 1018:
        SendValueReply(1018, Form_DAQManager ? Form_DAQManager->GetState() : 0);
        break;
    case 1103: {
        list.SetText(ZeroTerminatedPayload(*data));
        const UnicodeString id = list.Values("Instrument");
        const UnicodeString destination = list.Values("Destination");
        // Without a mapping nothing may reach the instruments' export.
        if (id.IsEmpty() || destination.IsEmpty() || !mappedView_) {
            result = -100;
            break;
        }
        TComInstrument* instrument = InstrumentOfKey(id, result);
        if (!instrument)
            break;
        int target = 0;
        if (KeyNumber(destination, target))
            instrument->VirtF(406, &target);
        break;
    }
    case 1108: {
        list.SetText(ZeroTerminatedPayload(*data));
        TComInstrument* instrument = InstrumentOfKey(list.Values("Instrument"), result);
        if (!instrument)
            break;
        int value = 0;
        const UnicodeString left = list.Values("Left");
        if (!left.IsEmpty()) {
            if (!KeyNumber(left, value))
                break;
            instrument->SetLeft(value);
        }
        const UnicodeString top = list.Values("Top");
        if (!top.IsEmpty() && KeyNumber(top, value))
            instrument->SetTop(value);
        break;
    }
    case 1113: {
        list.SetText(ZeroTerminatedPayload(*data));
        TComInstrument* instrument = InstrumentOfKey(list.Values("ConfiguredInstrument"), result);
        if (!instrument)
            break;
        ConfigIOT reader(&list);
        unsigned pass = 3;
        ConfigPassArgT arg{&reader, &pass};
        instrument->VirtF(101, &arg);
        break;
    }
    default:
        // Every other code does nothing.
        break;
    }
}
