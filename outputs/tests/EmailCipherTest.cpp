// The password cipher box, the password text of the settings lines and the
// key file.
#include "PasswordCipher.h"

#include "NonRegularFiles.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// Turns two digits at a time into one byte, so "69c4" gives 0x69, 0xC4. A single digit left at the
// end is dropped, and std::stoi throws when a pair does not start with a number.
std::vector<std::uint8_t> Hex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// All fields but the name are hexadecimal text. Key and IV are 16 bytes each; plain and cipher
// have the same length, a multiple of 16, because the cipher adds no padding.
struct KnownAnswer {
    const char* name;
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
};

class CipherKnownAnswerTest : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(CipherKnownAnswerTest, EnciphersAndDeciphers) {
    const KnownAnswer& k = GetParam();
    PasswordCipherT box;
    const auto key = Hex(k.key);
    const auto iv = Hex(k.iv);
    const auto plain = Hex(k.plain);
    // The two directions have separate keys, so both must be set. The IV is set once and serves
    // both calls: Decrypt only gives the plain text back if Encrypt has left the stored IV
    // unchanged.
    box.SetEncryptKey(key.data());
    box.SetDecryptKey(key.data());
    box.SetIV(iv.data());
    std::vector<std::uint8_t> out(plain.size());
    ASSERT_EQ(box.Encrypt(plain.data(), static_cast<int>(plain.size()), out.data()),
              static_cast<int>(plain.size()));
    EXPECT_EQ(out, Hex(k.cipher));
    std::vector<std::uint8_t> back(out.size());
    ASSERT_EQ(box.Decrypt(out.data(), static_cast<int>(out.size()), back.data()),
              static_cast<int>(out.size()));
    EXPECT_EQ(back, plain);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, CipherKnownAnswerTest,
    ::testing::Values(
        // The AES-128 example of FIPS-197 (one block, zero IV).
        KnownAnswer{"fips197", "009e604a6e419cd6a010ed980eea3d8a",
                    "00000000000000000000000000000000", "00112233445566778899aabbccddeeff",
                    "69c4e0d86a7b0430d8cdb78070b4c55a"},
        // CBC-AES128 of SP 800-38A, the first two blocks.
        KnownAnswer{"sp800_38a_cbc", "2b7e151628aed2a6abf7158809cf4f3c",
                    "009e604a6e419cd6a010ed980eea3d8a",
                    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
                    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordCipher, WholeBlocksOnlyAndNoCarriedIv) {
    PasswordCipherT box;
    const auto key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    box.SetEncryptKey(key.data());
    std::uint8_t in[20] = {1, 2, 3};
    std::uint8_t out[20];
    std::fill(std::begin(out), std::end(out), 0xEE);
    // 15 bytes hold no whole block, so the result is 0 and the 0xEE filling stays. With 20 bytes
    // one block is written and the last 4 output bytes are left alone.
    EXPECT_EQ(box.Encrypt(in, 15, out), 0);
    EXPECT_EQ(out[0], 0xEE);
    EXPECT_EQ(box.Encrypt(in, 20, out), 16);
    for (int i = 16; i < 20; ++i) {
        EXPECT_EQ(out[i], 0xEE);
    }
    std::uint8_t again[16];
    EXPECT_EQ(box.Encrypt(in, 16, again), 16);
    // The same 16 input bytes give the same cipher text a second time. If the chain went on from
    // the last cipher block of the earlier call, the two would differ.
    EXPECT_TRUE(std::equal(again, again + 16, out));
    // Null input and a length of 0 both count as nothing to do and return 0.
    EXPECT_EQ(box.Encrypt(nullptr, 16, out), 0);
    EXPECT_EQ(box.Decrypt(in, 0, out), 0);
}

TEST(PasswordCipher, Crc32CheckValueAndContinuation) {
    const std::string text = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // 0xCBF43926 is the published check value of the common CRC-32 for the digits 1 to 9.
    EXPECT_EQ(PasswordCipherT::CalculateCRC32(bytes, 9), 0xCBF43926u);
    // Splits the text into 4 and 5 bytes. UpdateCRC32 takes the finished checksum of the first
    // part and returns the finished one of the whole, so a caller needs no inversion of its own
    // between the parts.
    EXPECT_EQ(PasswordCipherT::UpdateCRC32(bytes + 4, 5, PasswordCipherT::CalculateCRC32(bytes, 4)),
              0xCBF43926u);
}

// Gives each test a box loaded with the built-in key and IV, so results are the same on every run
// and do not depend on a key file.
class PasswordTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        const PasswordKeyT k = DefaultPasswordKey();
        box.SetEncryptKey(k.Key.data());
        box.SetDecryptKey(k.Key.data());
        box.SetIV(k.IV.data());
    }
    PasswordCipherT box;
};

TEST_F(PasswordTextTest, LengthFollowsWholeBlocksAndTextRoundTrips) {
    // An empty password gives an empty text, not an enciphered block.
    EXPECT_EQ(EncipherPasswordText(box, ""), UnicodeString());
    // The units, a zero unit and the 4 bytes of the check value.
    EXPECT_EQ(EncipherPasswordText(box, "12345").Length(), 32);
    // Six units take 12 bytes, and with the zero unit and check value 18, which is padded to two
    // blocks: 32 bytes or 64 digits. Five units come to exactly 16 bytes and still fit one block.
    EXPECT_EQ(EncipherPasswordText(box, "123456").Length(), 64);
    EXPECT_EQ(EncipherPasswordText(box, "12345678").Length(), 64);
    for (const char* pw :
         {"a", "12345678", "Grüße €uro ß", "ganz langes Passwort mit 40 Zeichen!!"}) {
        const UnicodeString coded = EncipherPasswordText(box, pw);
        // The coded text consists of upper-case hexadecimal digits alone, also for passwords with
        // umlauts or the euro sign.
        for (char16_t c : coded.u16()) {
            EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
        }
        UnicodeString back;
        ASSERT_TRUE(DecipherPasswordText(box, coded, back)) << pw;
        EXPECT_EQ(back, UnicodeString(pw));
        // Lower-case digits are accepted too.
        UnicodeString lower;
        ASSERT_TRUE(DecipherPasswordText(box, coded.LowerCase(), lower));
        EXPECT_EQ(lower, UnicodeString(pw));
    }
}

TEST_F(PasswordTextTest, TextsThatDoNotDecipherLeaveThePasswordAlone) {
    // "geheim" has six units, so its text is 64 digits long and the cuts below come from a valid
    // text. SubString counts from 1.
    const UnicodeString good = EncipherPasswordText(box, "geheim");
    const UnicodeString bad[] = {
        good.SubString(1, 31),                       // odd length
        good.SubString(1, 30),                       // not whole blocks
        good.SubString(1, 30) + "G1",                // not hexadecimal
        UnicodeString("0x") + good.SubString(3, 30), // not hexadecimal either
    };
    // The output parameter starts with a known value, because a refused text must leave the
    // caller's password as it was and not empty or half written.
    for (const UnicodeString& text : bad) {
        UnicodeString password = "alt";
        EXPECT_FALSE(DecipherPasswordText(box, text, password)) << text.ToUtf8();
        EXPECT_EQ(password, UnicodeString("alt"));
    }
}

// The form older versions wrote: the units, zero-padded, without check value.
UnicodeString OlderPasswordText(const PasswordCipherT& box, const std::u16string& password) {
    std::string plain;
    // Each UTF-16 unit is stored low byte first, whatever the byte order of the machine.
    for (char16_t unit : password) {
        plain += static_cast<char>(unit & 0xFF);
        plain += static_cast<char>(unit >> 8);
    }
    // Rounds up to whole blocks: "geheim" has 12 bytes and grows to 16, while 16 units already
    // fill 32 bytes and get no padding at all. A reader therefore cannot count on a closing zero
    // unit.
    plain.resize((plain.size() + 15) / 16 * 16, '\0');
    std::string coded(plain.size(), '\0');
    box.Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()), static_cast<int>(plain.size()),
                reinterpret_cast<std::uint8_t*>(coded.data()));
    std::string hex;
    // The high half of each byte comes first. The cast to unsigned char matters where char is
    // signed: a byte such as 0xE4 would otherwise be negative and give an index outside the
    // digits.
    for (char c : coded) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return UnicodeString(hex.c_str());
}

TEST_F(PasswordTextTest, TextOfAnotherKeyLeavesThePasswordAlone) {
    PasswordCipherT other;
    const PasswordCipherT::Block key = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    other.SetEncryptKey(key.data());
    other.SetDecryptKey(key.data());
    // The IV is the same in both boxes, so the key is the only difference between them. As all
    // values are fixed, every run deciphers the same wrong bytes.
    other.SetIV(DefaultPasswordKey().IV.data());
    // Lengths around the block size, and text beyond Latin-1.
    const char16_t* passwords[] = {u"a",       u"geheim",          u"12345678", u"1234567890123456",
                                   u"Grüße €", u"密码密码密码密码"};
    for (const char16_t* pw : passwords) {
        SCOPED_TRACE(UnicodeString(pw).ToUtf8());
        // Each password is tried in both forms. The newer one carries a check value that exposes a
        // wrong key; the older one has none, so a refusal has to rest on the deciphered content
        // itself.
        for (const UnicodeString& coded :
             {EncipherPasswordText(box, UnicodeString(pw)), OlderPasswordText(box, pw)}) {
            UnicodeString password = "alt";
            EXPECT_FALSE(DecipherPasswordText(other, coded, password));
            EXPECT_EQ(password, UnicodeString("alt"));
        }
    }
    // Texts of older versions under the right key still read when they hold
    // printable Latin-1.
    for (const char16_t* pw : {u"geheim", u"12345678", u"Grüße 1;2", u"1234567890123456"}) {
        UnicodeString password;
        EXPECT_TRUE(DecipherPasswordText(box, OlderPasswordText(box, pw), password));
        EXPECT_EQ(password, UnicodeString(pw));
    }
}

TEST(PasswordKeyFile, FirstUseMakesARandomOwnerOnlyKeyThatStays) {
    TempDirT dir("pxmailkey");
    std::string error;
    const std::string path = dir.file("MailKey.ini");
    const PasswordKeyT made = LoadOrCreatePasswordKey(path, &error);
    EXPECT_EQ(error, "");
    // Key and IV must both differ from the built-in pair, which shows that a new pair was made and
    // returned.
    EXPECT_NE(made.Key, DefaultPasswordKey().Key);
    EXPECT_NE(made.IV, DefaultPasswordKey().IV);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask 07777 cuts the file type out of st_mode and keeps the permission bits together with
    // set-uid, set-gid and sticky, so none of those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Reads the file through the plain loader: the key returned on creation has to be the one that
    // was stored, or passwords enciphered now could not be read after a restart.
    EXPECT_EQ(LoadPasswordKey(path, &error).Key, made.Key);
    // Later uses read it; nothing is left beside it.
    const std::string content = dir.read("MailKey.ini");
    EXPECT_EQ(LoadOrCreatePasswordKey(path, &error).IV, made.IV);
    EXPECT_EQ(dir.read("MailKey.ini"), content);
    int files = 0;
    // A leftover temporary file from writing the key would show up here as a second entry.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "MailKey.ini");
    }
    EXPECT_EQ(files, 1);
    // Another installation has a key of its own.
    TempDirT second("pxmailkey");
    EXPECT_NE(LoadOrCreatePasswordKey(second.file("MailKey.ini"), &error).Key, made.Key);

    // A refused file stays as it is; where none can be made the defaults hold.
    chmod(path.c_str(), 0644);
    // The file is now readable by others and is refused. It must not be replaced by a new key, as
    // that would make the texts enciphered with the old one unreadable; the built-in key is used
    // and the reason reported.
    EXPECT_EQ(LoadOrCreatePasswordKey(path, &error).Key, DefaultPasswordKey().Key);
    EXPECT_NE(error, "");
    EXPECT_EQ(dir.read("MailKey.ini"), content);
    // The directory "gone" does not exist and is not created for the key file.
    EXPECT_EQ(LoadOrCreatePasswordKey(dir.file("gone/MailKey.ini"), &error).Key,
              DefaultPasswordKey().Key);
    EXPECT_NE(error.find("cannot be created"), std::string::npos);
    // Nor below a regular file, which stops root as well.
    error.clear();
    EXPECT_EQ(LoadOrCreatePasswordKey(path + "/MailKey.ini", &error).Key, DefaultPasswordKey().Key);
    // Counts as proof only because error was cleared before the call; the preceding failure left
    // the same words in it.
    EXPECT_NE(error.find("cannot be created"), std::string::npos);
}

TEST(PasswordKeyFile, MissingFileGivesDefaultsAndOnlyAnOwnerOnlyFileCounts) {
    TempDirT dir("pxmailkey");
    std::string error;
    PasswordKeyT k = LoadPasswordKey(dir.file("none.ini"), &error);
    EXPECT_EQ(k.Key, DefaultPasswordKey().Key);
    // For the plain loader a missing file is a normal case: it returns the defaults and reports no
    // error.
    EXPECT_EQ(error, "");

    // Covers what the format allows: a comment line starting with a semicolon, blanks around the
    // equals sign, and digits in either case.
    const std::string good = "; mail password key\nPasswordKey=009e604a6e419cd6a010ed980eea3d8a\n"
                             "PasswordIV = FFEEDDCCBBAA99887766554433221100\n";
    dir.write("key.ini", good);
    chmod(dir.file("key.ini").c_str(), 0600);
    k = LoadPasswordKey(dir.file("key.ini"), &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(k.Key[1], 0x01);
    EXPECT_EQ(k.IV[0], 0xFF);

    // One reason for refusal per row: right content but readable by the group, a key of a single
    // byte, and a key without its IV. The last two have mode 0600, so it is their content that
    // fails.
    struct Refused {
        const char* content;
        mode_t mode;
    };
    for (const Refused& r : {Refused{good.c_str(), 0640}, Refused{"PasswordKey=00\n", 0600},
                             Refused{"PasswordKey=009e604a6e419cd6a010ed980eea3d8a\n", 0600}}) {
        dir.write("bad.ini", r.content);
        chmod(dir.file("bad.ini").c_str(), r.mode);
        k = LoadPasswordKey(dir.file("bad.ini"), &error);
        EXPECT_NE(error, "") << r.content;
        EXPECT_EQ(k.Key, DefaultPasswordKey().Key);
        // The message may reach the user, so it must not quote key digits from the file. The first
        // and third rows contain the digits searched for.
        EXPECT_EQ(error.find("0102030405"), std::string::npos);
    }
}

TEST(PasswordKeyFile, FifoOrDeviceIsRefusedWithItsName) {
    TempDirT dir("pxmailkey");
    // Opening a FIFO for reading normally blocks until a writer appears, so a loader that did not
    // refuse it could hang here. The message has to name the path so that the user can find the
    // file.
    for (const auto& f : NonRegularFiles(dir)) {
        SCOPED_TRACE(f.what);
        std::string error;
        const PasswordKeyT k = LoadPasswordKey(f.path, &error);
        EXPECT_NE(error.find(f.path), std::string::npos) << error;
        EXPECT_EQ(k.Key, DefaultPasswordKey().Key);
    }
}

} // namespace
