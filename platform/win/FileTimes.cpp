#include "FileTimes.h"

#include "TextFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/vfs.h>

bool GetFileWriteDateTime(const UnicodeString& fileName, TDateTime& localTime) {
    if (fileName.IsEmpty())
        return false;
    struct stat st {};
    if (stat(NativePath(fileName).c_str(), &st) != 0)
        return false;
    const std::int64_t us =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000 + st.st_mtim.tv_nsec / 1000;
    localTime = UnixMicrosecondsToDateTime(us);
    return true;
}

namespace {

struct FsMagicT {
    unsigned long magic;
    const char* name;
};

// Magic numbers as <linux/magic.h> and the file systems' own headers give them.
constexpr FsMagicT kFileSystems[] = {
    {0xEF53, "ext4"},         {0x58465342, "xfs"},     {0x9123683E, "btrfs"},
    {0x01021994, "tmpfs"},    {0x794C7630, "overlay"}, {0x4D44, "vfat"},
    {0x5346544E, "ntfs"},     {0x2011BAB0, "exfat"},   {0x65735546, "fuse"},
    {0x6969, "nfs"},          {0xFF534D42, "cifs"},    {0xFE534D42, "smb2"},
    {0x2FC12FC1, "zfs"},      {0xF2F52010, "f2fs"},    {0x3153464A, "jfs"},
    {0x52654973, "reiserfs"}, {0x15013346, "udf"},     {0x9660, "iso9660"},
    {0x9FA0, "proc"},         {0x62656572, "sysfs"},   {0x858458F6, "ramfs"},
    {0x73717368, "squashfs"}, {0x137F, "minix"},       {0x7366746E, "ntfs"},
};

} // namespace

bool GetVolumeFileSystemName(const UnicodeString& path, UnicodeString& name) {
    if (path.IsEmpty() || (path.Length() >= 2 && path[2] == u':'))
        return false;
    std::string p = NativePath(path);
    struct statfs fs {};
    // The volume of a path yet to be made is the one of its nearest parent.
    while (statfs(p.c_str(), &fs) != 0) {
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
        const auto slash = p.find_last_of('/');
        if (p == "/" || p == ".")
            return false;
        p = slash == std::string::npos ? std::string(".") : (slash == 0 ? "/" : p.substr(0, slash));
    }
    const auto magic = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
    for (const auto& f : kFileSystems) {
        if (f.magic == magic) {
            name = f.name;
            return true;
        }
    }
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", magic);
    name = hex;
    return true;
}
