#include "RuntimeDir.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr const char* HomeFolderName = "/.px-runtime";

// Each refused folder is told once per process, not at every use.
void Report(const std::string& dir, const std::string& reason, std::string* refusal) {
    const std::string line = "Folder not used: " + dir + ": " + reason;
    if (refusal) {
        if (!refusal->empty())
            *refusal += "; ";
        *refusal += line;
    }
    static std::mutex lock;
    static std::set<std::string> told;
    const std::lock_guard<std::mutex> guard(lock);
    if (told.insert(line).second)
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return std::string();
}

} // namespace

bool IsPrivateDirectory(const std::string& dir, bool create, std::string& reason) {
    reason.clear();
    if (dir.empty() || dir[0] != '/') {
        reason = "not an absolute path";
        return false;
    }
    if (create && mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = std::string("cannot be created (") + std::strerror(errno) + ")";
        return false;
    }
    // The checks go to what is opened, so a swap after them changes nothing.
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat st {};
        if (lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            reason = "is a symbolic link";
        else if (error == ENOTDIR)
            reason = "is not a directory";
        else if (error == ENOENT)
            reason = "does not exist";
        else
            reason = std::string("cannot be opened (") + std::strerror(error) + ")";
        return false;
    }
    struct stat st {};
    const bool stated = fstat(fd, &st) == 0;
    close(fd);
    if (!stated || !S_ISDIR(st.st_mode)) {
        reason = "is not a directory";
        return false;
    }
    if (st.st_uid != getuid()) {
        reason = "belongs to user " + std::to_string(st.st_uid);
        return false;
    }
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof(mode), "%04o", static_cast<unsigned>(st.st_mode & 07777));
        reason = std::string("others have access (mode ") + mode + ")";
        return false;
    }
    return true;
}

std::string UserRuntimeDirectory(std::string* refusal) {
    std::string reason;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        if (IsPrivateDirectory(runtime, false, reason))
            return runtime;
        Report(runtime, reason, refusal);
    }
    const std::string home = HomeDirectory();
    if (home.empty()) {
        Report(std::string("~").append(HomeFolderName), "no home folder", refusal);
        return std::string();
    }
    const std::string dir = home + HomeFolderName;
    if (IsPrivateDirectory(dir, true, reason))
        return dir;
    Report(dir, reason, refusal);
    return std::string();
}

std::string UserRuntimeSubdirectory(const std::string& name, std::string* refusal) {
    const std::string base = UserRuntimeDirectory(refusal);
    if (base.empty())
        return std::string();
    const std::string dir = base + "/" + name;
    std::string reason;
    if (IsPrivateDirectory(dir, true, reason))
        return dir;
    Report(dir, reason, refusal);
    return std::string();
}
