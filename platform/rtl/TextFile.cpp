#include "TextFile.h"

#include "Exceptions.h"
#include "RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

UnicodeString SystemError(int err) {
    return UnicodeString(OpenErrorText(err));
}

[[noreturn]] void ThrowOpen(const UnicodeString& fileName, int err) {
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + SystemError(err));
}

[[noreturn]] void ThrowCreate(const UnicodeString& fileName, int err) {
    throw EFOpenError("Cannot create file \"" + fileName + "\". " + SystemError(err));
}

[[noreturn]] void ThrowWrite(const UnicodeString& fileName, int err) {
    throw EWriteError("Cannot write file \"" + fileName + "\". " + SystemError(err));
}

std::u16string DecodeUtf16(const std::string& bytes, size_t start, bool bigEndian) {
    std::u16string out;
    out.reserve((bytes.size() - start) / 2);
    size_t i = start;
    for (; i + 1 < bytes.size(); i += 2) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        out += static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0);
    }
    if (i < bytes.size()) {
        out += u'\uFFFD'; // odd trailing byte
    }
    return out;
}

std::string EncodeUtf16(const std::u16string& text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        char hi = static_cast<char>(c >> 8);
        char lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

bool StartsWith(const std::string& bytes, const char* prefix, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

std::u16string DecodeAs(const std::string& bytes, size_t start, TextEncoding enc) {
    std::string_view rest(bytes.data() + start, bytes.size() - start);
    switch (enc) {
    case TextEncoding::Utf8:
        return Utf8ToUtf16(rest);
    case TextEncoding::Utf16LE:
        return DecodeUtf16(bytes, start, false);
    case TextEncoding::Utf16BE:
        return DecodeUtf16(bytes, start, true);
    case TextEncoding::Ansi:
        break;
    }
    return Cp1252ToUtf16(rest);
}

// A save writes "NAME.XXXXXX" beside the file, X being letters and digits as
// mkstemp makes them, and renames it to NAME at the end.
constexpr char kTempLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kTempSuffix = 6;

bool IsTempLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsTemporaryOf(std::string_view name, std::string_view base) {
    if (name.size() != base.size() + 1 + kTempSuffix || name.substr(0, base.size()) != base ||
        name[base.size()] != '.') {
        return false;
    }
    for (char c : name.substr(base.size() + 1)) {
        if (!IsTempLetter(c)) {
            return false;
        }
    }
    return true;
}

// Removes what an earlier save of base in dir left when it was killed while
// writing. Only names of that pattern that are this user's regular files with
// no other name are taken, and only when no save holds them locked: a save
// locks its temporary until the rename, so one running elsewhere keeps its own.
void RemoveStaleTemporaries(const std::string& dir, const std::string& base) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        return;
    }
    const int dirFd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        if (!IsTemporaryOf(e->d_name, base) || (e->d_type != DT_REG && e->d_type != DT_UNKNOWN)) {
            continue;
        }
        // Not blocking on a FIFO, never following a link.
        const int fd =
            ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        struct stat now {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            ::unlinkat(dirFd, e->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(d);
}

// Creates a new temporary path + "." + six letters or digits with the mode
// (the umask applies as to any new file) and locks it. Returns the descriptor
// and its name, or -1 with errno.
int CreateTemporary(const std::string& path, mode_t mode, std::string& temp) {
    std::random_device seed;
    std::minstd_rand pick(seed());
    std::uniform_int_distribution<size_t> letter(0, sizeof kTempLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + '.';
        for (size_t i = 0; i < kTempSuffix; ++i) {
            temp += kTempLetters[letter(pick)];
        }
        const int fd =
            ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // Where the file system has no locks the save goes on without one;
        // no stale temporary is then ever taken away there either.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool cleanerHasIt = !locked && errno == EWOULDBLOCK;
        struct stat st {};
        // A save of the same file that cleans up may have taken it between
        // the open and the lock: it is gone then, or just going.
        if (cleanerHasIt || (::fstat(fd, &st) == 0 && st.st_nlink == 0)) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool DecodeText(const std::string& bytes, std::u16string& text, TextEncoding& enc) {
    return DecodeText(bytes, text, enc, TextEncoding::Ansi);
}

bool DecodeText(const std::string& bytes, std::u16string& text, TextEncoding& enc,
                TextEncoding fallback) {
    text.clear();
    if (bytes.empty()) {
        enc = TextEncoding::Ansi;
        return false;
    }
    size_t start = 0;
    if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
        enc = TextEncoding::Utf8;
        start = 3;
    } else if (StartsWith(bytes, "\xFF\xFE", 2)) {
        enc = TextEncoding::Utf16LE;
        start = 2;
    } else if (StartsWith(bytes, "\xFE\xFF", 2)) {
        enc = TextEncoding::Utf16BE;
        start = 2;
    } else {
        enc = fallback;
    }
    text = DecodeAs(bytes, start, enc);
    return true;
}

std::string EncodeText(const std::u16string& text, TextEncoding enc, bool withBom) {
    switch (enc) {
    case TextEncoding::Utf8:
        return (withBom ? std::string("\xEF\xBB\xBF") : std::string()) + Utf16ToUtf8(text);
    case TextEncoding::Utf16LE:
        return (withBom ? std::string("\xFF\xFE") : std::string()) + EncodeUtf16(text, false);
    case TextEncoding::Utf16BE:
        return (withBom ? std::string("\xFE\xFF") : std::string()) + EncodeUtf16(text, true);
    case TextEncoding::Ansi:
        break;
    }
    return Utf16ToCp1252(text);
}

std::string LoadFileBytes(const UnicodeString& fileName) {
    std::string path = NativePath(fileName);
    int fd = path.empty() ? -1 : OpenRegularFile(path);
    if (fd < 0) {
        ThrowOpen(fileName, path.empty() ? ENOENT : errno);
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            int err = errno;
            ::close(fd);
            ThrowOpen(fileName, err);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void SaveFileBytes(const UnicodeString& fileName, const std::string& bytes) {
    std::string path = NativePath(fileName);
    if (path.empty()) {
        ThrowCreate(fileName, ENOENT);
    }
    // The name itself is replaced, never what a link points to: in a shared
    // folder a link can point at anyone's file. rename() does not follow it.
    struct stat old {};
    bool existed = ::lstat(path.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode)) {
        ThrowCreate(fileName, EISDIR);
    }
    if (existed && S_ISLNK(old.st_mode)) {
        // Another user's link is theirs to keep, not ours to replace.
        if (old.st_uid != ::geteuid()) {
            throw EFOpenError("Cannot create file \"" + fileName +
                              "\". It is a symbolic link owned by another user.");
        }
        existed = false; // the new file gets the usual mode, not the link's
    }

    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!base.empty()) {
        // Before the new temporary is made: leftovers may be what filled the disk.
        RemoveStaleTemporaries(slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash),
                               base);
    }

    // A new file is created with the usual 0666, from which the kernel takes
    // the umask (or a default ACL of the folder) as for any file: the process
    // umask is never touched, other threads may be creating files meanwhile.
    // A replaced file's mode is kept; until then its temporary is owner-only.
    std::string temp;
    int fd = CreateTemporary(path, existed ? 0600 : 0666, temp);
    if (fd < 0) {
        ThrowCreate(fileName, errno);
    }
    auto fail = [&](int err) {
        ::unlink(temp.c_str());
        ::close(fd);
        ThrowWrite(fileName, err);
    };
    if (existed) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 && errno != EINVAL) {
        fail(errno);
    }
    // The lock lasts until the rename (a duplicate of the descriptor holds it),
    // so that a save of the same file elsewhere never takes the finished
    // temporary for a leftover; the close still reports a late write error.
    const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const int closed = ::close(fd);
    fd = lockFd;
    if (closed != 0) {
        const int err = errno;
        fail(err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        fail(errno);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

UnicodeString LoadTextFile(const UnicodeString& fileName, TextEncoding* enc) {
    std::string bytes = LoadFileBytes(fileName);
    std::u16string text;
    TextEncoding found;
    DecodeText(bytes, text, found);
    if (enc) {
        *enc = found;
    }
    return UnicodeString(std::move(text));
}

void SaveTextFile(const UnicodeString& fileName, const UnicodeString& text, TextEncoding enc,
                  bool withBom) {
    SaveFileBytes(fileName, EncodeText(text.u16(), enc, withBom));
}
