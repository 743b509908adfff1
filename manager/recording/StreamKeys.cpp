#include "StreamKeys.h"

#include "Dirhelper.h"
#include "Gettext.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The shipped keys are picked byte by byte from this table, so that they do
// not stand in the program as three plain runs of bytes.
constexpr std::uint8_t KeyTable[64] = {
    0x3a, 0x91, 0x5e, 0xc7, 0x08, 0xf2, 0x6d, 0xb4, 0x27, 0x83, 0xe9, 0x1c, 0x55, 0xaf, 0x70, 0xd6,
    0x4b, 0x02, 0x98, 0xe3, 0x36, 0xcd, 0x7f, 0x14, 0xa8, 0x61, 0xfb, 0x0e, 0xb9, 0x42, 0x8c, 0xd5,
    0x19, 0x7a, 0xe4, 0x33, 0xc0, 0x5b, 0x96, 0x2f, 0x6e, 0xd1, 0x04, 0xab, 0x87, 0x3c, 0xf8, 0x50,
    0xbe, 0x25, 0x69, 0xc2, 0x13, 0x9d, 0x74, 0xea, 0x0b, 0x5f, 0xa3, 0x38, 0xdc, 0x81, 0x46, 0xf7,
};
constexpr std::uint8_t HeaderIndex[16] = {7,  19, 42, 3,  58, 26, 11, 49,
                                          34, 0,  61, 15, 22, 53, 38, 9};
constexpr std::uint8_t AuthIndex[16] = {44, 2,  31, 56, 17, 63, 28, 5,
                                        50, 13, 39, 24, 60, 8,  47, 20};
constexpr std::uint8_t ConfigIndex[16] = {33, 55, 1,  46, 12, 29, 62, 18,
                                          6,  41, 52, 25, 36, 14, 59, 27};

void Pick(std::array<std::uint8_t, 16>& key, const std::uint8_t (&index)[16]) {
    for (int i = 0; i < 16; ++i) {
        key[i] = KeyTable[index[i]];
    }
}

UnicodeString Tr(const char* text) {
    return dgettext("Master", UnicodeString(text));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool ParseKey(std::string_view text, std::array<std::uint8_t, 16>& key) {
    if (text.size() != 32) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        const int hi = HexDigit(text[2 * i]);
        const int lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A key file is a few hundred bytes; anything much larger is not one.
constexpr off_t MaxKeyFileSize = 64 * 1024;

} // namespace

StreamKeysT ShippedStreamKeys() {
    StreamKeysT keys;
    Pick(keys.Header, HeaderIndex);
    Pick(keys.Authentication, AuthIndex);
    Pick(keys.Configuration, ConfigIndex);
    return keys;
}

UnicodeString StreamKeyFileName() {
    const UnicodeString dir = GetDefaultConfigDir();
    if (dir.IsEmpty()) {
        return UnicodeString();
    }
    return dir + "/StreamKeys.ini";
}

int ReadStreamKeyFile(const UnicodeString& fileName, StreamKeysT& keys, UnicodeString& message) {
    message = UnicodeString();
    if (fileName.IsEmpty()) {
        keys = ShippedStreamKeys();
        return 1;
    }
    const std::string path = NativePath(fileName);
    const UnicodeString shown = UnicodeString(" (") + fileName + ")";

    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            keys = ShippedStreamKeys();
            return 1;
        }
        message = errno == ENotRegularFile || errno == EISDIR
                      ? Tr("Die Schlüsseldatei der Rohdaten ist keine gültige Datei") + shown
                      : Tr("Die Schlüsseldatei der Rohdaten kann nicht gelesen werden") + shown;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > MaxKeyFileSize) {
        ::close(fd);
        message = Tr("Die Schlüsseldatei der Rohdaten ist keine gültige Datei") + shown;
        return -1;
    }
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        message =
            Tr("Die Schlüsseldatei der Rohdaten darf nur für ihren Besitzer lesbar sein") + shown;
        return -1;
    }
    std::string bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            message = Tr("Die Schlüsseldatei der Rohdaten kann nicht gelesen werden") + shown;
            return -1;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buf, static_cast<std::size_t>(n));
        if (bytes.size() > static_cast<std::size_t>(MaxKeyFileSize)) {
            break;
        }
    }
    ::close(fd);

    std::string_view rest(bytes);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") {
        rest.remove_prefix(3);
    }
    struct Slot {
        const char* name;
        std::array<std::uint8_t, 16>* key;
        bool seen;
    };
    StreamKeysT read;
    Slot slots[3] = {{"HeaderKey", &read.Header, false},
                     {"AuthenticationKey", &read.Authentication, false},
                     {"ConfigurationKey", &read.Configuration, false}};
    int lineNo = 0;
    const auto malformed = [&](int line) {
        message = Tr("Die Schlüsseldatei der Rohdaten ist fehlerhaft") + shown +
                  (line > 0 ? UnicodeString(", Zeile ") + IntToStr(line) : UnicodeString());
        return -1;
    };
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string_view line = Trim(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        ++lineNo;
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return malformed(lineNo);
        }
        const std::string_view name = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        Slot* slot = nullptr;
        for (auto& s : slots) {
            if (SameName(name, s.name)) {
                slot = &s;
            }
        }
        if (slot == nullptr || slot->seen || !ParseKey(value, *slot->key)) {
            return malformed(lineNo);
        }
        slot->seen = true;
    }
    for (const auto& s : slots) {
        if (!s.seen) {
            return malformed(0);
        }
    }
    keys = read;
    return 0;
}
