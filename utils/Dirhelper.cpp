#include "Dirhelper.h"

#include "PathRules.h"
#include "Printers.h"
#include "ShellFolders.h"
#include "SysUtils.h"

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

void SetDefaultBaseDir(const UnicodeString& baseDir) {
    // An empty base would put everything at the file system root.
    const UnicodeString base = baseDir.IsEmpty() ? GetSharedDocumentsFolder() + "/Pexaro" : baseDir;
    SetOneDir(DataDir(), base + "/Data");
    SetOneDir(ConfigDir(), base + "/1.9.0/Config");
    SetOneDir(ResourcesDir(), base + "/Resources");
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
