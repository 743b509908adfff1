// The cipher box of the e-mail sender: AES-128 in CBC mode (through OpenSSL)
// for the stored SMTP password, and the standard CRC-32.
//
// Whole 16-byte blocks only: a trailing partial block is neither read nor
// written. Every call starts from the box's IV (it is not carried from call
// to call), so the same input always gives the same output.
//
// The key and IV the sender uses come from an owner-only key file in the
// user's configuration directory, shared by every build, made with a random
// key and IV on first use: a workspace's password text is of use only to the
// installation that wrote it. Where that file cannot be made or is refused
// the shipped defaults only read texts written with them before.
#pragma once

#include "UnicodeString.h"

#include <array>
#include <cstdint>
#include <string>

class PasswordCipherT {
public:
    using Block = std::array<std::uint8_t, 16>;

    PasswordCipherT();
    PasswordCipherT(const PasswordCipherT&) = delete;
    PasswordCipherT& operator=(const PasswordCipherT&) = delete;

    // 16 key bytes; 1.
    int SetEncryptKey(const std::uint8_t* key);
    int SetDecryptKey(const std::uint8_t* key);
    // 16 bytes, or null for zeros; 0.
    int SetIV(const std::uint8_t* iv);

    // Whole blocks of length enciphered (deciphered) into destination; the
    // number of bytes processed, 0 for no source or a length below 1.
    int Encrypt(const std::uint8_t* source, int length, std::uint8_t* destination) const;
    int Decrypt(const std::uint8_t* source, int length, std::uint8_t* destination) const;

    // CRC-32 of ISO-HDLC; UpdateCRC32 continues from a previous result.
    static std::uint32_t CalculateCRC32(const std::uint8_t* data, std::uint32_t length);
    static std::uint32_t UpdateCRC32(const std::uint8_t* data, std::uint32_t length,
                                     std::uint32_t crc);

private:
    int Run(bool encrypt, const std::uint8_t* source, int length, std::uint8_t* destination) const;

    Block IV{};
    Block EncryptKey{};
    Block DecryptKey{};
};

// Key material of the password cipher.
struct PasswordKeyT {
    PasswordCipherT::Block Key{};
    PasswordCipherT::Block IV{};
};

// The shipped key and IV.
PasswordKeyT DefaultPasswordKey();

// Where the key file lives: MailKey.ini in the configuration directory;
// empty while that is not set.
std::string PasswordKeyFilePath();

// Reads the key file: the lines "PasswordKey=" and "PasswordIV=", each with
// 32 hexadecimal digits (blank lines and lines starting with ";" or "#" are
// skipped). A missing file gives the shipped defaults. A file that others may read or
// write, or that does not parse, is not used: the defaults hold and error
// tells why (empty otherwise).
PasswordKeyT LoadPasswordKey(const std::string& path, std::string* error = nullptr);

// The key file of the installation: read as LoadPasswordKey reads it; when
// it does not exist, first made with a random key and IV from the system's
// random source (owner-only from the start, never replacing a file another
// process made meanwhile). When it cannot be made (or its folder cannot be
// reached), the defaults hold and error tells why: they are for reading
// earlier texts only, never for enciphering a new password.
PasswordKeyT LoadOrCreatePasswordKey(const std::string& path, std::string* error = nullptr);

// The password form of the settings lines: UTF-16 code units little-endian,
// a zero unit, the CRC-32 of the units' bytes (4 bytes little-endian),
// zero-padded to whole blocks, enciphered, upper-case hex; empty for an empty
// password. Readers that stop at the first zero unit read the password.
UnicodeString EncipherPasswordText(const PasswordCipherT& box, const UnicodeString& password);
// The reverse; false (and password untouched) for a text that does not
// decipher: odd length, not whole blocks, a pair that is not hex, or a text
// of another key: its check value does not match, or (a text without one)
// it is not zero-padded printable Latin-1.
bool DecipherPasswordText(const PasswordCipherT& box, const UnicodeString& text,
                          UnicodeString& password);
