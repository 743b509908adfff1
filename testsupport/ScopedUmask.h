// A process umask set for a test and put back when the fixture goes, and the
// permission bits of a file.
#pragma once

#include <string>
#include <sys/stat.h>

class ScopedUmaskT {
public:
    explicit ScopedUmaskT(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmaskT() { ::umask(old_); }
    ScopedUmaskT(const ScopedUmaskT&) = delete;
    ScopedUmaskT& operator=(const ScopedUmaskT&) = delete;

private:
    mode_t old_;
};

// Permission bits of path itself (a link is not followed); -1 when missing.
inline int FileModeBits(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int>(st.st_mode & 07777);
}
