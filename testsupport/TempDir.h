// Fixtures shared by tests: a temp directory of their own, the current
// directory, environment variables and the file size limit, each put back
// when the fixture goes.
#pragma once

#include "UnicodeString.h"

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

// Whole file bytes, empty when the file cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A unique directory under base, /tmp unless given (its canonical path),
// removed with all it holds at destruction.
class TempDirT {
public:
    explicit TempDirT(const std::string& prefix = "pxtest", const std::string& base = "/tmp") {
        std::string pattern = base + "/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot create a temp directory");
        }
        path_ = std::filesystem::canonical(pattern).string();
    }
    ~TempDirT() {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Tests take rights away; give them back so that everything can go.
        for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_symlink(ec)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
            }
        }
        fs::remove_all(path_, ec);
    }
    TempDirT(const TempDirT&) = delete;
    TempDirT& operator=(const TempDirT&) = delete;

    const std::string& path() const { return path_; }
    UnicodeString upath() const { return UnicodeString(path_); }
    // rel below the directory.
    std::string file(const std::string& rel) const { return path_ + "/" + rel; }
    UnicodeString ufile(const std::string& rel) const { return UnicodeString(file(rel)); }

    // Whole file bytes, empty when the file cannot be read.
    std::string read(const std::string& rel) const { return ReadFileBytes(file(rel)); }
    void write(const std::string& rel, const std::string& bytes) const {
        WriteFileBytes(file(rel), bytes);
    }

private:
    std::string path_;
};

// Makes dir the current directory for its lifetime.
class ScopedCurrentDirT {
public:
    explicit ScopedCurrentDirT(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~ScopedCurrentDirT() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    ScopedCurrentDirT(const ScopedCurrentDirT&) = delete;
    ScopedCurrentDirT& operator=(const ScopedCurrentDirT&) = delete;

private:
    std::filesystem::path old_;
};

// Sets an environment variable (value nullptr removes it) until restore()
// or destruction puts back what was there.
class ScopedEnvT {
public:
    ScopedEnvT(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvT() { restore(); }
    ScopedEnvT(const ScopedEnvT&) = delete;
    ScopedEnvT& operator=(const ScopedEnvT&) = delete;

    void restore() {
        if (restored_) {
            return;
        }
        restored_ = true;
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
    bool restored_ = false;
};

// TZ for one test; POSIX zone rules need no zone database.
class ScopedTimeZoneT {
public:
    explicit ScopedTimeZoneT(const char* tz) : env_("TZ", tz) { tzset(); }
    ~ScopedTimeZoneT() {
        env_.restore();
        tzset();
    }

private:
    ScopedEnvT env_;
};

// Caps the size of files this process may write, so a write fails part way
// as on a full disk (works for root too). ok() tells whether the cap holds.
class ScopedFileSizeLimitT {
public:
    explicit ScopedFileSizeLimitT(rlim_t bytes) {
        ok_ = getrlimit(RLIMIT_FSIZE, &old_) == 0;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ScopedFileSizeLimitT() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    ScopedFileSizeLimitT(const ScopedFileSizeLimitT&) = delete;
    ScopedFileSizeLimitT& operator=(const ScopedFileSizeLimitT&) = delete;

    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};
