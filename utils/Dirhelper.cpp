#include "Dirhelper.h"

#include "PathRules.h"
#include "Printers.h"
#include "ShellFolders.h"
#include "SysUtils.h"

#include <filesystem>
#include <system_error>

namespace {

// Process-wide, written at start-up and only read afterwards.
UnicodeString& DataDir() {
    static UnicodeString dir;
    return dir;
}
UnicodeString& ConfigDir() {
    static UnicodeString dir;
    return dir;
}
UnicodeString& ResourcesDir() {
    static UnicodeString dir;
    return dir;
}

void SetOneDir(UnicodeString& target, const UnicodeString& path) {
    target =
        PathRules::IsRootedPath(path) ? PathRules::SlashPath(path) : PathRules::ExpandPath(path);
    // A directory that cannot be made is still kept; later file operations in
    // it fail where they happen.
    ForceDirectories(target);
}

} // namespace

void AddDeliveredResources(const UnicodeString& from, const UnicodeString& to) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path source(from.ToUtf8());
    const fs::path target(to.ToUtf8());
    if (from.IsEmpty() || to.IsEmpty() || fs::equivalent(source, target, ec))
        return;
    fs::directory_iterator it(source, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code each;
        if (!it->is_regular_file(each))
            continue;
        const fs::path dest = target / it->path().filename();
        // Whatever stands there already (the user's own logo, a link) stays.
        if (fs::symlink_status(dest, each).type() != fs::file_type::not_found)
            continue;
        fs::copy_file(it->path(), dest, fs::copy_options::none, each);
    }
}

void SetDefaultBaseDir(const UnicodeString& baseDir) {
    // An empty base would put everything at the file system root.
    const UnicodeString base = baseDir.IsEmpty() ? GetSharedDocumentsFolder() + "/Pexaro" : baseDir;
    SetOneDir(DataDir(), base + "/Data");
    SetOneDir(ConfigDir(), base + "/1.9.0/Config");
    SetOneDir(ResourcesDir(), base + "/Resources");
    // The report templates look for their pictures in the base.
    AddDeliveredResources(GetExeDir() + "/Resources", ResourcesDir());
    // Print jobs land in the data directory.
    SetDefaultSpoolFolder(DataDir() + "/Spool");
}

DefaultDirsT GetDefaultDirs() {
    return DefaultDirsT{DataDir(), ConfigDir(), ResourcesDir()};
}

void RestoreDefaultDirs(const DefaultDirsT& dirs) {
    DataDir() = dirs.data;
    ConfigDir() = dirs.config;
    ResourcesDir() = dirs.resources;
    SetDefaultSpoolFolder(dirs.data.IsEmpty() ? UnicodeString() : dirs.data + "/Spool");
}

UnicodeString GetDefaultDataDir() {
    return DataDir();
}
UnicodeString GetDefaultConfigDir() {
    return ConfigDir();
}
UnicodeString GetDefaultResourcesDir() {
    return ResourcesDir();
}

UnicodeString GetExeDir() {
    return ExtractFileDir(GetExecutableFileName());
}

UnicodeString GetDefaultPxDir() {
    return GetProgramFilesFolder() + "/brannok/Pexaro/1.8.0";
}

int GetStartDirectory(const UnicodeString& path, UnicodeString& dir, bool isFile) {
    UnicodeString result = path;
    if (!result.IsEmpty() && isFile)
        result = ExtractFileDir(result);
    if (!result.IsEmpty() && !DirectoryExists(result) && !ForceDirectories(result))
        result = UnicodeString();
    if (result.IsEmpty())
        result = GetDefaultDataDir();
    dir = result;
    return dir.IsEmpty() ? -102 : 0;
}
