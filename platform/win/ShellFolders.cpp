#include "ShellFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

UnicodeString WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return UnicodeString::FromUtf8(path);
}

// Directory part of a "/" path, "/" for a file at the root.
std::string ParentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string ExecutablePath() {
    std::vector<char> buf(4096);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buf.size())
            return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

} // namespace

UnicodeString GetHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return WithoutTrailingSlash(home);
    // No $HOME (services, cron): the account database still knows it.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir)
        return WithoutTrailingSlash(found->pw_dir);
    return GetTempFolder();
}

UnicodeString GetSharedDocumentsFolder() {
    UnicodeString home = GetHomeFolder();
    return home == "/" ? UnicodeString("/Documents") : home + "/Documents";
}

UnicodeString GetProgramFilesFolder() {
    const std::string exe = ExecutablePath();
    if (exe.empty())
        return "/usr/local";
    return WithoutTrailingSlash(ParentOf(ParentOf(exe)));
}

UnicodeString GetTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    if (tmp && *tmp == '/')
        return WithoutTrailingSlash(tmp);
    return "/tmp";
}

UnicodeString GetExecutableFileName() {
    return UnicodeString::FromUtf8(ExecutablePath());
}
