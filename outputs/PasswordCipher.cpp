/*
 * Turns a password into hexadecimal AES text and back, and supplies the key for it.
 * LoadOrCreatePasswordKey makes the key file when none exists, then reads it through
 * LoadPasswordKey; the key and IV it returns belong in a PasswordCipherT, which is passed to
 * EncipherPasswordText or DecipherPasswordText. Both of these go through Run, which handles whole
 * blocks only. Enciphering stores a CRC-32 behind the password, and deciphering uses it to
 * recognise a text of the same key. A box has a separate key for each direction but one IV, so a
 * round trip needs both keys set alike.
 */
#include "PasswordCipher.h"

#include "Dirhelper.h"
#include "Filehelper.h"
#include "RegularFile.h"
#include "SysUtils.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BlockSize = 16;
constexpr off_t MaxKeyFileSize = 4096;

// Built once per process; the table-driven form keeps one byte per look-up.
const std::uint32_t* CrcTable() {
    // C++ guarantees that the lambda runs once even when several threads make the first call
    // together. The array then lives until the process ends, so the returned pointer stays valid.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                // Bits are taken lowest first, so the polynomial is in its reflected form. For i =
                // 1 the first step gives 0xEDB88320, and the other seven shift on from there.
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    return table.data();
}

// Lets unique_ptr free the OpenSSL context on each return path of Run.
struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// On false, out may already be partly overwritten, so a caller must not use it.
bool ParseHexBlock(std::string_view text, PasswordCipherT::Block& out) {
    if (text.size() != 32) {
        return false;
    }
    for (std::size_t i = 0; i < 16; ++i) {
        const int hi = HexDigit(static_cast<unsigned char>(text[2 * i]));
        const int lo = HexDigit(static_cast<unsigned char>(text[2 * i + 1]));
        if (hi < 0 || lo < 0) {
            return false;
        }
        // The pair "2F" gives 2 * 16 + 15 = 47.
        out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return true;
}

// Strips spaces and control characters at both ends, including the carriage return of a CRLF line.
// The casts keep bytes from 0x80 up from turning negative where char is signed and being stripped
// too. The result is a view and lives only as long as the text behind it.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') {
        s.remove_suffix(1);
    }
    return s;
}

// Printable characters of Latin-1: all a password deciphered from a text
// without a check value may hold, so that a text of another key (random
// bytes once deciphered) is not taken for one.
bool IsPrintableLatin1(char16_t unit) {
    return (unit >= 0x20 && unit < 0x7F) || (unit >= 0xA0 && unit <= 0xFF);
}

bool AllZero(const std::string& bytes, std::size_t from) {
    // The offset is capped at the size, so one at or past the end gives an empty range, which
    // counts as all zero.
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(std::min(from, bytes.size())),
                       bytes.end(), [](char c) { return c == 0; });
}

void PutCrc(std::string& out, std::uint32_t crc) {
    // Lowest byte first: 0x12345678 is appended as 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    }
}

std::uint32_t Crc(const std::string& bytes, std::size_t length) {
    return PasswordCipherT::CalculateCRC32(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           static_cast<std::uint32_t>(length));
}

// Upper-case hexadecimal text of n bytes, two digits each.
std::string HexText(const std::uint8_t* bytes, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < n; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

// Writes a new key file with a random key and IV: owner-only from its
// creation (a temporary file of mode 0600), put in place by a hard link, so
// the name never shows a part-written file and a file another process made
// meanwhile is never replaced. Returns 0, EEXIST when the file came to exist
// meanwhile, or another errno value.
int CreatePasswordKeyFile(const std::string& path) {
    PasswordKeyT key;
    // RAND_bytes reports success with 1; on any other answer no file is made, since the bytes
    // could be predictable.
    if (RAND_bytes(key.Key.data(), static_cast<int>(key.Key.size())) != 1 ||
        RAND_bytes(key.IV.data(), static_cast<int>(key.IV.size())) != 1) {
        return EIO;
    }
    std::string text = "; Key of the stored mail password of this installation. Workspaces\n"
                       "; keep the password only for the installation that holds this file.\n"
                       "PasswordKey=" +
                       HexText(key.Key.data(), key.Key.size()) +
                       "\nPasswordIV=" + HexText(key.IV.data(), key.IV.size()) + "\n";
    key = PasswordKeyT{};
    // mkstemp replaces the six X in place, so temp then holds the real name. The file lies in the
    // same directory as path because a hard link cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int err = errno;
        std::fill(text.begin(), text.end(), '\0');
        return err;
    }
    // From here err keeps the first failure. Later steps run only while it is 0, but the
    // descriptor is closed and the temporary name removed in either case.
    int err = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? 0 : errno;
    if (err == 0) {
        err = WriteAllBytes(fd, text);
    }
    std::fill(text.begin(), text.end(), '\0');
    // The contents are flushed before the final name appears, so that a crash does not leave the
    // name on an incomplete file.
    if (err == 0 && ::fsync(fd) != 0) {
        err = errno;
    }
    if (::close(fd) != 0 && err == 0) {
        err = errno;
    }
    // Both names now lead to the same file, so removing the temporary one leaves the key file in
    // place. A rename would replace an existing file, whereas link fails with EEXIST.
    if (err == 0 && ::link(temp.c_str(), path.c_str()) != 0) {
        err = errno;
    }
    ::unlink(temp.c_str());
    return err;
}

} // namespace

PasswordCipherT::PasswordCipherT() = default;

// key must point to 16 readable bytes; unlike SetIV, this method has no meaning for null.
int PasswordCipherT::SetEncryptKey(const std::uint8_t* key) {
    std::memcpy(EncryptKey.data(), key, BlockSize);
    return 1;
}

int PasswordCipherT::SetDecryptKey(const std::uint8_t* key) {
    std::memcpy(DecryptKey.data(), key, BlockSize);
    return 1;
}

int PasswordCipherT::SetIV(const std::uint8_t* iv) {
    if (iv) {
        std::memcpy(IV.data(), iv, BlockSize);
    } else {
        IV.fill(0);
    }
    return 0;
}

int PasswordCipherT::Encrypt(const std::uint8_t* source, int length,
                             std::uint8_t* destination) const {
    return Run(true, source, length, destination);
}

int PasswordCipherT::Decrypt(const std::uint8_t* source, int length,
                             std::uint8_t* destination) const {
    return Run(false, source, length, destination);
}

int PasswordCipherT::Run(bool encrypt, const std::uint8_t* source, int length,
                         std::uint8_t* destination) const {
    if (!source || !destination || length <= 0) {
        return 0;
    }
    // Integer division drops the partial block: a length of 40 gives 40 / 16 * 16 = 32, and 15
    // gives 0.
    const int whole = length / static_cast<int>(BlockSize) * static_cast<int>(BlockSize);
    if (whole == 0) {
        return 0;
    }
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        return 0;
    }
    const std::uint8_t* key = encrypt ? EncryptKey.data() : DecryptKey.data();
    // The context takes its own copy of the key and IV, so chaining leaves the box unchanged and
    // the method can be const. Padding must be off: otherwise OpenSSL would hold back the last
    // block when deciphering, written would fall short of whole, and Decrypt would return 0.
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, IV.data(), encrypt ? 1 : 0) !=
            1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
        return 0;
    }
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), destination, &written, source, whole) != 1 ||
        written != whole) {
        return 0;
    }
    return whole;
}

std::uint32_t PasswordCipherT::CalculateCRC32(const std::uint8_t* data, std::uint32_t length) {
    return UpdateCRC32(data, length, 0);
}

std::uint32_t PasswordCipherT::UpdateCRC32(const std::uint8_t* data, std::uint32_t length,
                                           std::uint32_t crc) {
    const std::uint32_t* table = CrcTable();
    // The inversions here and at the return cancel out between calls: continuing with "b" from the
    // CRC of "a" gives the CRC of "ab". A start value of 0 becomes the usual register of all ones.
    std::uint32_t c = ~crc;
    // With null data the loop is skipped and crc comes back unchanged.
    for (std::uint32_t i = 0; data && i < length; ++i) {
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    }
    return ~c;
}

PasswordKeyT DefaultPasswordKey() {
    // Settings written with these must stay readable: never change them.
    PasswordKeyT k;
    k.Key = {0x3A, 0x91, 0x5E, 0xC7, 0x08, 0x6D, 0xB2, 0x14,
             0xF9, 0x47, 0xA0, 0x2B, 0xD6, 0x73, 0x1C, 0x88};
    k.IV = {0x65, 0x0F, 0xE3, 0x29, 0x9C, 0x51, 0x7A, 0xB4,
            0x12, 0xCD, 0x86, 0x3E, 0xF0, 0x5B, 0x27, 0x99};
    return k;
}

std::string PasswordKeyFilePath() {
    const UnicodeString dir = GetDefaultConfigDir();
    if (dir.IsEmpty()) {
        // Both load functions answer an empty path with the defaults and no error.
        return std::string();
    }
    return NativePath(dir + "/MailKey.ini");
}

PasswordKeyT LoadPasswordKey(const std::string& path, std::string* error) {
    const PasswordKeyT defaults = DefaultPasswordKey();
    // A refusal returns the same defaults as a missing file, so only the error text tells the two
    // apart.
    const auto refuse = [&](const char* why) {
        if (error) {
            *error = std::string(why) + " (" + path + ")";
        }
        return defaults;
    };
    if (error) {
        error->clear();
    }
    if (path.empty()) {
        return defaults;
    }
    // A FIFO or device in place of the file would hang the open or the read.
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return defaults;
        }
        return refuse("the key file cannot be read");
    }
    struct stat st {};
    // The checks use the open descriptor instead of the path, so they apply to the very file that
    // is read. The size limit also bounds the buffer allocated below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxKeyFileSize) {
        ::close(fd);
        return refuse("the key file is not a valid file");
    }
    // One permission bit for group or others is enough to refuse the file: 0600 and 0400 pass,
    // 0640 does not.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        return refuse("the key file must be readable by its owner only");
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    // A file that shrank after fstat gives fewer bytes than expected, and a partial text must not
    // be parsed.
    if (n != static_cast<ssize_t>(bytes.size())) {
        return refuse("the key file cannot be read");
    }

    PasswordKeyT read;
    bool haveKey = false;
    bool haveIV = false;
    std::string_view rest(bytes);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // A last line without a newline has end at npos; substr then takes all that is left, and
        // rest becomes empty, which ends the loop.
        std::string_view line = Trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            return refuse("the key file is malformed");
        }
        const std::string_view name = Trimmed(line.substr(0, eq));
        const std::string_view value = Trimmed(line.substr(eq + 1));
        bool* seen = name == "PasswordKey" ? &haveKey : name == "PasswordIV" ? &haveIV : nullptr;
        PasswordCipherT::Block* slot = name == "PasswordKey"  ? &read.Key
                                       : name == "PasswordIV" ? &read.IV
                                                              : nullptr;
        // An unknown name, a repeated name and a bad value are all refused. The null test comes
        // first because seen and slot are both null for an unknown name.
        if (!seen || *seen || !ParseHexBlock(value, *slot)) {
            return refuse("the key file is malformed");
        }
        *seen = true;
    }
    // Half a pair is refused, as the other block would still be all zeros.
    if (!haveKey || !haveIV) {
        return refuse("the key file is malformed");
    }
    return read;
}

PasswordKeyT LoadOrCreatePasswordKey(const std::string& path, std::string* error) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // missing, and no file is made in that case.
    if (!path.empty() && ::lstat(path.c_str(), &st) != 0) {
        // A folder on the way that is a file (ENOTDIR) leaves no place for one either.
        const int err = errno == ENOENT ? CreatePasswordKeyFile(path) : errno;
        // EEXIST means that another process made the file after the lstat; its key is then read
        // below, so both processes use the same one.
        if (err != 0 && err != EEXIST) {
            if (error) {
                *error = std::string("the key file cannot be created: ") + std::strerror(err) +
                         " (" + path + ")";
            }
            return DefaultPasswordKey();
        }
    }
    return LoadPasswordKey(path, error);
}

UnicodeString EncipherPasswordText(const PasswordCipherT& box, const UnicodeString& password) {
    if (password.IsEmpty()) {
        return UnicodeString();
    }
    std::string plain;
    for (char16_t unit : password.u16()) {
        // Low byte first, whatever the machine's byte order: the unit 0x20AC is stored as AC 20.
        plain += static_cast<char>(unit & 0xFF);
        plain += static_cast<char>(unit >> 8);
    }
    // A zero unit ends the password for every reader; the check value behind
    // it tells a text of this key from one of another.
    const std::uint32_t check = Crc(plain, plain.size());
    plain.append(2, '\0');
    PutCrc(plain, check);
    // Rounds up to whole blocks, as Encrypt would drop a partial one. Three units need 6 + 2 + 4 =
    // 12 bytes and are padded to 16; six units need 18 and are padded to 32.
    plain.resize((plain.size() + BlockSize - 1) / BlockSize * BlockSize, '\0');
    std::string coded(plain.size(), '\0');
    const int done =
        box.Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()),
                    static_cast<int>(plain.size()), reinterpret_cast<std::uint8_t*>(coded.data()));
    // The clear text must not linger in freed memory.
    std::fill(plain.begin(), plain.end(), '\0');
    // When Encrypt fails it returns 0, and the result is an empty text, the same as for an empty
    // password.
    return UnicodeString(HexText(reinterpret_cast<const std::uint8_t*>(coded.data()),
                                 static_cast<std::size_t>(std::max(done, 0))));
}

bool DecipherPasswordText(const PasswordCipherT& box, const UnicodeString& text,
                          UnicodeString& password) {
    const std::u16string& hex = text.u16();
    if (hex.size() % 2 != 0) {
        return false;
    }
    const std::size_t count = hex.size() / 2;
    // Two digits make one byte, so the shortest text accepted has 32 digits.
    if (count == 0 || count % BlockSize != 0) {
        return false;
    }
    std::string coded(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const int hi = HexDigit(hex[2 * i]);
        const int lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        coded[i] = static_cast<char>(hi * 16 + lo);
    }
    std::string plain(count, '\0');
    if (box.Decrypt(reinterpret_cast<const std::uint8_t*>(coded.data()), static_cast<int>(count),
                    reinterpret_cast<std::uint8_t*>(plain.data())) != static_cast<int>(count)) {
        return false;
    }
    std::u16string units;
    std::size_t end = 0; // byte offset of the ending zero unit, count without one
    // count is a multiple of 16 and therefore even, so without a zero unit the loop ends with end
    // equal to count.
    for (end = 0; end + 1 < count; end += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(plain[end]) |
                                                (static_cast<unsigned char>(plain[end + 1]) << 8));
        if (unit == 0) {
            break;
        }
        units += unit;
    }
    // With its check value (this program's form) any text is taken; without
    // one (texts of older versions) only zero padding and printable Latin-1.
    bool valid = false;
    // The zero unit and the check value take 6 bytes from end. For three units end is 6, the check
    // value lies at bytes 8 to 11 and the padding at 12 to 15.
    if (end + 6 <= count && plain[end] == 0 && plain[end + 1] == 0) {
        std::string check;
        PutCrc(check, Crc(plain, end));
        valid = plain.compare(end + 2, 4, check) == 0 && AllZero(plain, end + 6);
    }
    if (!valid) {
        // Eight units that fill a block leave end at 16, where AllZero sees an empty range, so the
        // printable test alone decides.
        valid = AllZero(plain, end) && std::all_of(units.begin(), units.end(),
                                                   [](char16_t u) { return IsPrintableLatin1(u); });
    }
    std::fill(plain.begin(), plain.end(), '\0');
    if (valid) {
        password = UnicodeString(units);
    }
    std::fill(units.begin(), units.end(), u'\0');
    return valid;
}
