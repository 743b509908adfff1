#include "HVKCipher.h"
#include "StreamKeys.h"

#include "Dirhelper.h"
#include "Logger.h"
#include "SysUtils.h"
#include "NonRegularFiles.h"
#include "PacketTestKit.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace packettest;

namespace {

const char* HeaderHex = "00112233445566778899aabbccddeeff";
const char* AuthHex = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const char* ConfigHex = "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf";

std::string GoodFile() {
    return std::string("HeaderKey=") + HeaderHex + "\nAuthenticationKey=" + AuthHex +
           "\nConfigurationKey=" + ConfigHex + "\n";
}

StreamKeysT GoodKeys() {
    StreamKeysT k;
    const Bytes h = FromHex(HeaderHex), a = FromHex(AuthHex), c = FromHex(ConfigHex);
    std::copy(h.begin(), h.end(), k.Header.begin());
    std::copy(a.begin(), a.end(), k.Authentication.begin());
    std::copy(c.begin(), c.end(), k.Configuration.begin());
    return k;
}

class KeyFileTest : public ::testing::Test {
protected:
    UnicodeString Write(const std::string& text, mode_t mode = 0600) {
        dir.write("StreamKeys.ini", text);
        ::chmod(dir.file("StreamKeys.ini").c_str(), mode);
        return dir.ufile("StreamKeys.ini");
    }
    // The message of a refused file names no key material.
    static void ExpectNoKeyIn(const UnicodeString& message) {
        const std::string m = message.ToUtf8();
        for (const char* hex : {HeaderHex, AuthHex, ConfigHex}) {
            EXPECT_EQ(m.find(std::string(hex).substr(0, 8)), std::string::npos) << m;
        }
    }
    TempDirT dir{"pxkeys"};
};

std::vector<std::string> LoggedErrors;
void CaptureLog(int /*source*/, int level, wchar_t* text) {
    if (level == 2) {
        LoggedErrors.push_back(UnicodeString(text).ToUtf8());
    }
}

} // namespace

TEST_F(KeyFileTest, MissingFileGivesTheShippedKeys) {
    StreamKeysT keys = GoodKeys();
    UnicodeString message;
    EXPECT_EQ(ReadStreamKeyFile(dir.ufile("nothing.ini"), keys, message), 1);
    EXPECT_EQ(keys, ShippedStreamKeys());
    EXPECT_EQ(ReadStreamKeyFile(UnicodeString(), keys, message), 1);
    // Three different keys, none of them blank.
    const StreamKeysT s = ShippedStreamKeys();
    EXPECT_NE(s.Header, s.Authentication);
    EXPECT_NE(s.Authentication, s.Configuration);
    EXPECT_NE(s.Header, (std::array<std::uint8_t, 16>{}));
}

TEST_F(KeyFileTest, AcceptedLayouts) {
    const std::string cases[] = {
        GoodFile(),
        // Byte-order mark, CR LF, comments, blanks, any letter case.
        std::string("\xEF\xBB\xBF; stream keys\r\n\r\n# written by hand\r\n") +
            "  headerkey = 00112233445566778899AABBCCDDEEFF \r\n" +
            "CONFIGURATIONKEY=" + ConfigHex + "\r\nAuthenticationKey=" + AuthHex,
    };
    for (const auto& text : cases) {
        StreamKeysT keys;
        UnicodeString message;
        EXPECT_EQ(ReadStreamKeyFile(Write(text), keys, message), 0) << text;
        EXPECT_EQ(keys, GoodKeys());
        EXPECT_TRUE(message.IsEmpty());
    }
}

TEST_F(KeyFileTest, MalformedFilesAreRefused) {
    const std::string h = std::string("HeaderKey=") + HeaderHex + "\n";
    const std::string a = std::string("AuthenticationKey=") + AuthHex + "\n";
    const std::string c = std::string("ConfigurationKey=") + ConfigHex + "\n";
    const std::string cases[] = {
        "",
        h + a,                                                           // a key missing
        h + a + c + h,                                                   // a key twice
        h + a + "ConfigurationKey=a0a1a2a3a4a5a6a7a8a9aaabacadae\n",     // too short
        h + a + "ConfigurationKey=a0a1a2a3a4a5a6a7a8a9aaabacadaeaf00\n", // too long
        h + a + "ConfigurationKey=g0a1a2a3a4a5a6a7a8a9aaabacadaeaf\n",   // not hex
        h + a + c + "ExtraKey=" + ConfigHex + "\n",                      // unknown name
        h + a + c + "just text\n",                                       // no "="
    };
    for (const auto& text : cases) {
        StreamKeysT keys = ShippedStreamKeys();
        UnicodeString message;
        EXPECT_EQ(ReadStreamKeyFile(Write(text), keys, message), -1) << text;
        EXPECT_EQ(keys, ShippedStreamKeys()) << "keys touched by a refused file";
        EXPECT_FALSE(message.IsEmpty());
        ExpectNoKeyIn(message);
    }
}

TEST_F(KeyFileTest, FilesOthersCanReachAndNonFilesAreRefused) {
    for (mode_t mode : {0640, 0604, 0660, 0606}) {
        StreamKeysT keys;
        UnicodeString message;
        EXPECT_EQ(ReadStreamKeyFile(Write(GoodFile(), mode), keys, message), -1) << mode;
        ExpectNoKeyIn(message);
    }
    StreamKeysT keys;
    UnicodeString message;
    EXPECT_EQ(ReadStreamKeyFile(Write(GoodFile(), 0400), keys, message), 0);
    ::mkdir(dir.file("adir").c_str(), 0700);
    EXPECT_EQ(ReadStreamKeyFile(dir.ufile("adir"), keys, message), -1);
}

TEST_F(KeyFileTest, FifoAndDeviceAreRefusedWithTheirName) {
    for (const auto& f : NonRegularFiles(dir)) {
        SCOPED_TRACE(f.what);
        StreamKeysT keys = ShippedStreamKeys();
        UnicodeString message;
        EXPECT_EQ(ReadStreamKeyFile(UnicodeString(f.path), keys, message), -1);
        EXPECT_GT(message.Pos(UnicodeString(f.path)), 0) << message;
        EXPECT_EQ(keys, ShippedStreamKeys());
    }
}

// The process keys come from the configuration directory's key file; a bad
// file builds no keys at all and says why in the log (without the keys).
TEST_F(KeyFileTest, ProcessKeysFromTheConfigurationDirectory) {
    FreeStreamKeys();
    SetDefaultBaseDir(dir.upath());
    ASSERT_FALSE(StreamKeyFileName().IsEmpty());
    const std::string keyFile = NativePath(StreamKeyFileName());
    { std::ofstream(keyFile) << "HeaderKey=" << HeaderHex << "\n"; }
    ::chmod(keyFile.c_str(), 0600);

    LoggedErrors.clear();
    InitLogger(reinterpret_cast<void*>(&CaptureLog));
    UnicodeString message;
    EXPECT_EQ(BuildStreamKeys(&message), -1);
    InitLogger(nullptr);
    EXPECT_FALSE(StreamKeysBuilt());
    ASSERT_EQ(LoggedErrors.size(), 1u);
    EXPECT_EQ(LoggedErrors[0], message.ToUtf8());
    ExpectNoKeyIn(message);

    { std::ofstream(keyFile) << GoodFile(); }
    EXPECT_EQ(BuildStreamKeys(&message), 0);
    ASSERT_TRUE(StreamKeysBuilt());
    EXPECT_EQ(StreamCrypto()->ConfigurationKey(), GoodKeys().Configuration);
    // The headers are enciphered under the file's header key.
    std::uint8_t block[16] = {}, expect[16] = {};
    StreamCryptoT(GoodKeys()).EncipherHeader(expect);
    EXPECT_TRUE(EncipherHeader(block));
    EXPECT_EQ(ToHex(block, 16), ToHex(expect, 16));

    std::filesystem::remove(keyFile);
    FreeStreamKeys();
    EXPECT_EQ(BuildStreamKeys(), 0);
    EXPECT_EQ(StreamCrypto()->ConfigurationKey(), ShippedStreamKeys().Configuration);
    FreeStreamKeys();
}
