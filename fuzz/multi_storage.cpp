// The multichannel meter's storage files and history files. The first byte
// chooses: bit 0 a history file (else a storage file), bits 1-2 the window
// (whole-body, hand-arm, the two ship windows) and so its layout family,
// bits 3-4 the user's date settings (German, US, ISO), bit 5 a
// building-vibration window instead (bit 1: DIN 4150-3, else DIN 4150-2)
// and a storage file, which is also the form of its event list. The rest is
// the file.
// A storage file must read with 0, 2, 4 or 5 and leave the store as it was
// unless it read whole; what read whole is written and must read back to as
// many results. A history file keeps at most 15 entries and writes back to
// what it read.
#include "Din4150Rig.h"
#include "FuzzFiles.h"
#include "ModeWindowRig.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A window whose history file lies in the fuzz folder.
template <class Base> class FuzzWindowT : public Base {
public:
    using Base::Base;
    int GetHistoryFileName(UnicodeString& name) override {
        name = UnicodeString(fuzz::Folder().file("History.ini"));
        return 0;
    }
};

struct WindowsT {
    mode_rig::ModeRig<FuzzWindowT<TForm_Pellam2631>> wholeBody{mode_rig::ModeRigOptions(160)};
    mode_rig::ModeRig<FuzzWindowT<TForm_Pellam5349>> handArm{mode_rig::ModeRigOptions(140)};
    mode_rig::ModeRig<FuzzWindowT<TForm_Pellam6954>> ship6954{mode_rig::ModeRigOptions(152)};
    mode_rig::ModeRig<FuzzWindowT<TForm_Pellam20283>> ship20283{mode_rig::ModeRigOptions(154)};
    din4150_rig::Rig people{din4150_rig::Options(129)};
    din4150_rig::Rig structures{din4150_rig::Options(131)};

    TForm_PellamMulti& Building(bool part3) {
        return part3 ? static_cast<TForm_PellamMulti&>(*structures.form)
                     : static_cast<TForm_PellamMulti&>(*people.form);
    }

    TForm_PellamMulti& Window(int which) {
        switch (which) {
        case 0:
            return *wholeBody.form;
        case 1:
            return *handArm.form;
        case 2:
            return *ship6954.form;
        default:
            return *ship20283.form;
        }
    }
};

WindowsT& Windows() {
    static std::unique_ptr<WindowsT> windows = std::make_unique<WindowsT>();
    return *windows;
}

TFormatSettings DateSettings(int which) {
    TFormatSettings fs = which == 1 ? TFormatSettings::English() : TFormatSettings::German();
    switch (which) {
    case 1:
        fs.ShortDateFormat = "M/d/yyyy";
        fs.LongTimeFormat = "h:mm:ss AMPM";
        fs.DateSeparator = u'/';
        break;
    case 2:
        fs.ShortDateFormat = "yyyy-MM-dd";
        fs.LongTimeFormat = "HH:mm:ss";
        fs.DateSeparator = u'-';
        break;
    default:
        fs.ShortDateFormat = "dd.MM.yyyy";
        fs.LongTimeFormat = "hh:mm:ss";
        fs.DateSeparator = u'.';
        break;
    }
    fs.TimeSeparator = u':';
    return fs;
}

void StorageFile(TForm_PellamMulti& w, const UnicodeString& path) {
    w.storageFolder = fuzz::Folder().upath() + "/";
    const std::size_t before = w.measurementStorage.size();
    const int r = w.LoadStorageFile(path);
    Check(r == 0 || r == 2 || r == 4 || r == 5);
    if (r != 0) {
        Check(w.measurementStorage.size() == before);
        return;
    }
    const std::size_t read = w.measurementStorage.size();
    Check(read > before);
    UnicodeString again(fuzz::Folder().file("again.csv"));
    Check(w.ExportStorageCsv(again, 2) == 0);
    w.ClearStorage();
    Check(w.LoadStorageFile(again) == 0);
    Check(w.measurementStorage.size() == read);
    w.ClearStorage();
}

void HistoryFile(TForm_PellamMulti& w) {
    w.ComboBox_History->Items()->Clear();
    if (w.historyList)
        w.historyList->Clear();
    w.LoadHistory();
    const int count = w.historyList ? w.historyList->Count() : 0;
    Check(count <= 15);
    Check(w.ComboBox_History->Items()->Count() <= count);
    if (count == 0)
        return;
    // Written once, the list reads back the same from then on.
    w.SaveHistory();
    w.ComboBox_History->Items()->Clear();
    w.historyList->Clear();
    w.LoadHistory();
    TStringList first;
    first.Assign(*w.historyList);
    w.SaveHistory();
    w.ComboBox_History->Items()->Clear();
    w.historyList->Clear();
    w.LoadHistory();
    Check(w.historyList->Count() == first.Count());
    for (int i = 0; i < first.Count(); ++i)
        Check((*w.historyList)[i] == first[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    TForm_PellamMulti& w = (choice & 0x20) ? Windows().Building((choice >> 1) & 1)
                                           : Windows().Window((choice >> 1) & 3);
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings(DateSettings(((choice >> 3) & 3) % 3));
    // The building-vibration windows read storage files only.
    if ((choice & 1) && !(choice & 0x20)) {
        fuzz::WriteFile("History.ini", data + 1, size - 1);
        HistoryFile(w);
    } else {
        StorageFile(w, fuzz::WriteFile("storage.csv", data + 1, size - 1));
    }
    SetUserFormatSettings(saved);
    return 0;
}
