#include "TextFile.h"

#include "Exceptions.h"
#include "RegularFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        ThrowCreate(fileName, errno);
    }
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        ThrowWrite(fileName, err);
    };
    // mkstemp creates owner-only; keep the old file's mode, or the usual one.
    mode_t mode = existed ? (old.st_mode & 07777) : 0666;
    if (!existed) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);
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
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        ThrowWrite(fileName, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        ThrowWrite(fileName, err);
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
