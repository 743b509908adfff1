// The program settings "Pexaro.ini" as the main window takes their meaning,
// beyond the ini parser: the settings of the configuration folder (version,
// log and restart options, workspace options, the remembered folders and
// workspace, the language) read at the start and written at the end, and
// the program folder's file with the base folder.
//
// Input: byte 0 bit 0 chooses the program folder's file (its base folder is
// looked up), else the configuration folder's; the rest is the file.
// Whatever the file holds, nothing crashes or hangs; the base folder is an
// absolute path of this system without control characters or a trailing
// "/"; settings read and written once are read and written again to the
// same text; a file of a newer version is never written over.
#include "KorvelHarness.h"

#include "Dialogs.h"
#include "IniFiles.h"
#include "PathRules.h"
#include "SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The whole file at the path, as the harness's folder reads it.
std::string Bytes(const UnicodeString& path) {
    return fuzz::Bytes(path.ToUtf8());
}

void Write(const UnicodeString& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(path.ToUtf8().c_str(), "wb");
    if (!f)
        __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        __builtin_trap();
    std::fclose(f);
}

// A whole number above 1 as the file's version: such a file is refused.
bool Newer(const UnicodeString& path) {
    try {
        TMemIniFile ini(path);
        int version = 0;
        return TryStrToInt(ini.ReadString("General", "MajorVersion", UnicodeString()), version) &&
               version > 1;
    } catch (const Exception&) {
        return false;
    }
}

void BaseFolder(TForm_Korvel_RT& window, const UnicodeString& programIni, const std::uint8_t* data,
                std::size_t size) {
    const std::string kept = Bytes(programIni);
    Write(programIni, data, size);
    const UnicodeString base = window.GetBaseDir(true);
    Check(!base.IsEmpty() && base[1] == u'/');
    Check(!PathRules::HasControlCharacters(base));
    Check(base.Length() == 1 || base[base.Length()] != u'/');
    Write(programIni, reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size());
}

void Settings(TForm_Korvel_RT& window, const UnicodeString& settings, const std::uint8_t* data,
              std::size_t size) {
    const std::string fresh = Bytes(settings);
    Write(settings, data, size);
    const bool newer = Newer(settings);
    window.ReadSettings();
    window.WriteSettings();
    const std::string written = Bytes(settings);
    if (newer) {
        Check(written == std::string(reinterpret_cast<const char*>(data), size));
    } else {
        window.ReadSettings();
        window.WriteSettings();
        Check(Bytes(settings) == written);
    }
    // Back to the settings of the start, and no copies kept aside.
    Write(settings, reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size());
    window.ReadSettings();
    std::error_code ec;
    const std::string folder = window.GetConfigDir().ToUtf8();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind("Pexaro.Backup", 0) == 0)
            std::filesystem::remove(entry.path(), ec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    fuzz::KorvelHarness& harness = fuzz::KorvelHarness::Get();
    TForm_Korvel_RT& window = *harness.Window();
    static const UnicodeString settings = [&] {
        const UnicodeString path = window.GetConfigDir() + "/Pexaro.ini";
        // The settings the window writes at its first end.
        window.WriteSettings();
        return path;
    }();
    static const UnicodeString programIni =
        UnicodeString::FromUtf8(fuzz::Folder().file("prog/Pexaro.ini"));
    DialogService().Reset();
    DialogService().OnUnanswered = [](const UnicodeString&) {};
    if (data[0] & 1)
        BaseFolder(window, programIni, data + 1, size - 1);
    else
        Settings(window, settings, data + 1, size - 1);
    harness.Settle();
    DialogService().Reset();
    DialogService().OnUnanswered = [](const UnicodeString&) {};
    return 0;
}
