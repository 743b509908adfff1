// The balancing window's files. The first byte chooses: bit 3 the window's
// settings section (cut into lines, handed over as a workspace does it:
// command 101 kinds 1 and 2 to a window on the instrument rig), else bit 0
// the reader (0 a rotor data set opened by the rotor list's open button, 1 a
// history file opened by LoadHistory), bit 1 the user's decimal comma, bit 2
// for rotor data sets: the file's first line is also the name typed into the
// rotor list's edit for saving, opening and deleting. The rest is the file,
// up to a few MB.
// What was read is written (settings through command 200, a history file as
// this version, a rotor data set under the name typed), read into a second
// window and written again: both texts are the same, nothing is written or
// deleted outside the rotor directory, and nothing crashes, hangs or grows
// without bound.
// The windows are built once per process; before each input every window
// reads what a new window wrote (its history file, its settings), which
// puts back every value those files hold.
#include "Buttons.h"
#include "Dialogs.h"
#include "EquonRig.h"
#include "FileCtrl.h"
#include "FuzzFiles.h"
#include "FuzzLines.h"
#include "PathRules.h"
#include "RunManager.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "TForm_Equon.h"
#include "ShortAllocationStacks.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using fuzz::Check;

// A window as the plug-in makes it, with the new job it starts with.
struct Window {
    Window() {
        form.SetMajorVersion(1);
        form.SetMinorVersion(9);
        form.Frame_RunManager->ResetRuns();
    }
    // Back to a new window's job and rotor (the load starts a new job), and
    // its edits.
    void Reset(const UnicodeString& fresh) {
        form.LoadHistory(fresh);
        Clear();
    }
    void Clear() {
        form.Edit_RotorFile->SetText("");
        form.Label_LastRDS->SetCaption("");
    }
    TForm_Equon form;
};

// The history file of a new window, written once.
const UnicodeString& FreshHistory() {
    static const UnicodeString path = [] {
        const UnicodeString p = fuzz::Folder().ufile("fresh.eqhist");
        Window().form.SaveHistory(p);
        return p;
    }();
    return path;
}

// The two windows of the file round trips, each reset for each input: what
// the second writes depends on its job as well as on what it read.
Window& FileWindow(int which) {
    static Window* windows = new Window[2];
    windows[which].Reset(FreshHistory());
    return windows[which];
}

using equontest::CrLfLines;

void HistoryFile(const std::uint8_t* data, std::size_t size) {
    const UnicodeString in = fuzz::WriteFile("in.eqhist", data, size);
    const UnicodeString out = fuzz::Folder().ufile("out.eqhist");
    const UnicodeString again = fuzz::Folder().ufile("again.eqhist");
    {
        Window& first = FileWindow(0);
        first.form.LoadHistory(in);
        Check(first.form.Frame_RunManager->Runs.size() <= 200);
        first.form.SaveHistory(out);
    }
    const auto written = CrLfLines(fuzz::Folder().read("out.eqhist"));
    Check(written.size() >= 5 && written[0] == "[General]" && written[1] == "Version=1.9");
    {
        Window& second = FileWindow(1);
        second.form.LoadHistory(out);
        second.form.SaveHistory(again);
    }
    auto read = CrLfLines(fuzz::Folder().read("again.eqhist"));
    Check(read.size() == written.size());
    // Only the time of writing may differ.
    read[2] = written[2];
    read[3] = written[3];
    Check(read == written);
    std::filesystem::remove(out.ToUtf8());
    std::filesystem::remove(again.ToUtf8());
}

// Names and bytes of everything in the fuzz folder outside the rotor
// directory.
std::map<std::string, std::string> Outside(const std::string& rotors) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(fuzz::Folder().path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string path = it->path().string();
        if (path == rotors) {
            it.disable_recursion_pending();
            continue;
        }
        files[path] = it->is_regular_file(ec) ? fuzz::Bytes(path) : std::string("<dir>");
    }
    return files;
}

// The rotor list of a window on the rotor directory.
struct RotorList {
    RotorList(int which, const UnicodeString& dir) : w(FileWindow(which)) {
        w.form.FileListBox_RotorData->SetDirectory(dir);
    }
    void Type(const UnicodeString& name) { w.form.Edit_RotorFile->SetText(name); }
    Window& w;
};

// The name a rotor data set is saved under: the one typed, with the
// extension added when it has another.
UnicodeString SavedName(const UnicodeString& typed) {
    return LowerCase(ExtractFileExt(typed)) == ".rds" ? typed : typed + ".rds";
}

void RotorDataSet(const std::uint8_t* data, std::size_t size, bool typedName) {
    const std::string rotors = fuzz::Folder().file("rotors");
    std::filesystem::remove_all(rotors);
    std::filesystem::create_directory(rotors);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::FILE* f = std::fopen((rotors + "/in.rds").c_str(), "wb");
        if (!f)
            __builtin_trap();
        if (size > 0 && std::fwrite(data, 1, size, f) != size)
            __builtin_trap();
        std::fclose(f);
    }
    UnicodeString name = "out";
    if (typedName) {
        const std::size_t end = bytes.find_first_of("\r\n");
        name = UnicodeString::FromUtf8(bytes.substr(0, end));
    }
    const auto outside = Outside(rotors);
    const UnicodeString dir = UnicodeString::FromUtf8(rotors);

    RotorList first(0, dir);
    first.Type("in.rds");
    first.w.form.BitBtn_OpenClick(first.w.form.BitBtn_Open);
    first.Type(name);
    const std::size_t asked = DialogService().Asked().size();
    first.w.form.BitBtn_SaveClick(first.w.form.BitBtn_Save);
    const bool reported = DialogService().Asked().size() > asked;
    // Whatever name was typed, only the rotor directory changed.
    Check(Outside(rotors) == outside);
    // A refused name leaves the label at the file opened, and so does a
    // save the file system refuses (a name too long for it), which is
    // reported.
    const UnicodeString saved = first.w.form.Label_LastRDS->Caption();
    Check(PathRules::IsBareFileName(name) || saved.IsEmpty() || saved == "in.rds");
    const UnicodeString named = SavedName(name);
    const bool written = PathRules::IsBareFileName(name) && saved == named;
    Check(written || !PathRules::IsBareFileName(name) || reported);
    if (written) {
        const std::string path = rotors + "/" + saved.ToUtf8();
        Check(std::filesystem::is_regular_file(path));
        const std::string text = fuzz::Bytes(path);
        Check(text.rfind("[General]\r\nVersion=1.9\r\n[Data]\r\n", 0) == 0);
        RotorList second(1, dir);
        second.Type(saved);
        second.w.form.BitBtn_OpenClick(second.w.form.BitBtn_Open);
        second.Type("again");
        second.w.form.BitBtn_SaveClick(second.w.form.BitBtn_Save);
        Check(fuzz::Bytes(rotors + "/again.rds") == text);
    }
    first.Type(name);
    first.w.form.BitBtn_DeleteClick(first.w.form.BitBtn_Delete);
    Check(Outside(rotors) == outside);
    // The file opened changed only when saved over or deleted by name.
    Check(fuzz::Bytes(rotors + "/in.rds") == bytes || (written && named == "in.rds") ||
          name == "in.rds");
    std::filesystem::remove_all(rotors);
}

// The rig of the window's own settings tests: two inputs, each also a
// trigger input.
using Rig = equontest::RigT<2, 64>;

// The window of the settings round trips, with the settings it wrote new.
struct SettingsWindow {
    SettingsWindow() : fresh(equontest::Utf8Lines(rig.Written())) {}
    Rig rig;
    const std::vector<std::string> fresh;
};

// The window reads the section in both of a workspace's passes, first back
// to its settings when new unless the section is what it wrote itself; a
// section that switched it on is measured no further. What it then writes.
std::vector<std::string> ReadAndWrite(const std::vector<std::string>& section, bool reset) {
    static SettingsWindow* window = new SettingsWindow;
    Rig& rig = window->rig;
    if (reset)
        rig.Apply(window->fresh, 1);
    rig.Apply(section, 1);
    rig.Apply(section, 2);
    if (rig.form->SwitchedOn)
        Check(rig.SwitchOff() == 0);
    Check(!rig.form->SwitchedOn);
    Check(rig.form->GetVibChannelCount() >= 1 && rig.form->GetVibChannelCount() <= 2);
    TStringList written;
    Check(rig.form->VirtF(200, &written) == 0);
    return equontest::Utf8Lines(written);
}

void Settings(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> written = ReadAndWrite(fuzz::InputLines(data, size), true);
    Check(!written.empty() && written.size() <= 4096);
    // The report variables of a section without report keys write no font
    // lines; read once, they carry the reader's default font: from the
    // second writing on the text stays the same.
    const std::vector<std::string> again = ReadAndWrite(written, false);
    Check(again.size() <= 4096);
    Check(ReadAndWrite(again, false) == again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Files of up to a few MB, as big as the fuzzer's -max_len lets them grow.
    if (size < 1 || size > 4 * 1024 * 1024)
        return 0;
    // Written before the first snapshot of the folder.
    FreshHistory();
    const std::uint8_t mode = data[0];
    const TFormatSettings saved = UserFormatSettings();
    SetUserFormatSettings((mode & 2) ? TFormatSettings::German() : TFormatSettings::English());
    // The messages about refused files are not kept from one input to the
    // next.
    DialogService().Reset();
    if (mode & 8)
        Settings(data + 1, size - 1);
    else if (mode & 1)
        HistoryFile(data + 1, size - 1);
    else
        RotorDataSet(data + 1, size - 1, (mode & 4) != 0);
    DialogService().Reset();
    SetUserFormatSettings(saved);
    return 0;
}
