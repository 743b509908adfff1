// The key files and the enciphered password text: the raw recording's stream
// key file, the mail sender's "MailKey.ini" and the password text that
// workspaces carry. A refused file must leave the keys as they were.
//
// Input: byte 0 picks the reader (modulo 3), the rest is the file or text.
#include "FuzzFiles.h"

#include "PasswordCipher.h"
#include "StreamKeys.h"

#include <string>

namespace {

void StreamKeyFile(const UnicodeString& path) {
    StreamKeysT keys = ShippedStreamKeys();
    UnicodeString message;
    const int rc = ReadStreamKeyFile(path, keys, message);
    if (rc < -1 || rc > 1 || (rc != 0 && !(keys == ShippedStreamKeys()))) {
        __builtin_trap();
    }
}

void MailKeyFile(const UnicodeString& path) {
    std::string error;
    const PasswordKeyT key = LoadPasswordKey(path.ToUtf8(), &error);
    const PasswordKeyT shipped = DefaultPasswordKey();
    if (!error.empty() && (key.Key != shipped.Key || key.IV != shipped.IV)) {
        __builtin_trap();
    }
}

void PasswordText(const std::uint8_t* data, std::size_t size) {
    static PasswordCipherT box;
    static const bool keyed = [] {
        const PasswordKeyT key = DefaultPasswordKey();
        box.SetEncryptKey(key.Key.data());
        box.SetDecryptKey(key.Key.data());
        box.SetIV(key.IV.data());
        return true;
    }();
    (void)keyed;
    const UnicodeString text =
        UnicodeString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    UnicodeString password = "unchanged";
    if (!DecipherPasswordText(box, text, password)) {
        if (password != UnicodeString("unchanged")) {
            __builtin_trap();
        }
        return;
    }
    // What deciphers enciphers back to a text that deciphers the same.
    if (password.IsEmpty()) {
        return;
    }
    UnicodeString again;
    if (!DecipherPasswordText(box, EncipherPasswordText(box, password), again) ||
        again != password) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    switch (data[0] % 3) {
    case 0:
        StreamKeyFile(fuzz::WriteFile("StreamKeys.ini", data + 1, size - 1));
        break;
    case 1:
        MailKeyFile(fuzz::WriteFile("MailKey.ini", data + 1, size - 1));
        break;
    default:
        PasswordText(data + 1, size - 1);
        break;
    }
    return 0;
}
