// The C library's gettext declarations come first, as they do wherever <locale>
// is read before our header: calls below must still reach our catalogues.
#include <libintl.h>

#include "Gettext.h"
#include "MoCatalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes a .mo file from (original, translation) pairs, in either byte order.
// Entries must already be sorted as msgfmt sorts them; the reader does not
// rely on the order.
std::vector<unsigned char> BuildMo(const std::vector<std::pair<std::string, std::string>>& entries,
                                   bool bigEndian) {
    const std::string mo = MoCatalogue(entries, bigEndian);
    return {mo.begin(), mo.end()};
}

void Patch32(std::vector<unsigned char>& mo, std::size_t pos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        mo[pos + i] = static_cast<unsigned char>(v >> (8 * i));
}

class GettextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "px_i18n_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        UseLanguage("de");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Places a catalogue for domain/lang under root (default: the temp dir).
    void WriteMo(const std::string& lang, const std::string& domain,
                 const std::vector<unsigned char>& bytes, const fs::path& root = {}) {
        fs::path d = (root.empty() ? dir_ : root) / lang / "LC_MESSAGES";
        fs::create_directories(d);
        std::ofstream(d / (domain + ".mo"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    UnicodeString Dir(const fs::path& p) const { return UnicodeString(p.string()); }

    fs::path dir_;
};

// The catalogues compiled by msgfmt at build time, found beside the executable.
TEST_F(GettextTest, CompiledCataloguesFollowTheLanguageSwitch) {
    struct Case {
        const char* lang;
        const char* msgid;
        const char* expected;
    } cases[] = {
        {"de", "Größe", "Größe"},
        {"en", "Größe", "Size"},
        {"en", "Kanal %d von %s", "Channel %d of %s"},
        {"en", "Weg", "Weg"},             // empty translation
        {"en", "Druck", "Druck"},         // fuzzy entries are not compiled
        {"en", "Unbekannt", "Unbekannt"}, // no entry
        {"en", "", ""},                   // never the catalogue header
        {"zh", "Größe", "尺寸"},
        {"zh", "Kanal %d von %s", "通道 %d / %s"},
        {"en", "Größe", "Size"}, // and back again
        {"de", "Kanal %d von %s", "Kanal %d von %s"},
    };
    for (const Case& c : cases) {
        UseLanguage(c.lang);
        EXPECT_EQ(dgettext("PxTest", c.msgid), UnicodeString(c.expected))
            << c.lang << " " << c.msgid;
    }
}

TEST_F(GettextTest, LanguageCodes) {
    struct Case {
        const char* code;
        const char* current;
        const char* translation;
    } cases[] = {
        {"en", "en", "Size"},     {"zh", "zh", "尺寸"},   {"EN", "en", "Size"},
        {"de", "de", "Größe"},    {"fr", "de", "Größe"},  {"", "de", "Größe"},
        {"en_US", "de", "Größe"}, {" en", "de", "Größe"},
    };
    for (const Case& c : cases) {
        UseLanguage("zh"); // something other than the expected fallback
        UseLanguage(c.code);
        EXPECT_EQ(GetCurrentLanguage(), UnicodeString(c.current)) << '"' << c.code << '"';
        EXPECT_EQ(dgettext("PxTest", "Größe"), UnicodeString(c.translation)) << c.code;
    }
}

TEST_F(GettextTest, UnknownDomainOrMissingCatalogueStaysUntranslated) {
    UseLanguage("en");
    EXPECT_EQ(dgettext("PxNoSuchDomain", "Größe"), UnicodeString("Größe"));
    EXPECT_EQ(dgettext(nullptr, "Größe"), UnicodeString("Größe"));
    // A bound directory without the language's catalogue.
    WriteMo("zh", "PxOnlyZh", BuildMo({{"Größe", "尺寸"}}, false));
    BindTextDomain("PxOnlyZh", Dir(dir_));
    EXPECT_EQ(dgettext("PxOnlyZh", "Größe"), UnicodeString("Größe"));
    UseLanguage("zh");
    EXPECT_EQ(dgettext("PxOnlyZh", "Größe"), UnicodeString("尺寸"));
}

TEST_F(GettextTest, ReadsBothByteOrders) {
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"Beschleunigung", "Acceleration"},
        {"K", "Ch"},
        {"Schalldruck", "Sound pressure"},
        {"Wechselspannung", "AC voltage"},
    };
    UseLanguage("en");
    for (bool bigEndian : {false, true}) {
        std::string domain = bigEndian ? "PxBig" : "PxLittle";
        WriteMo("en", domain, BuildMo(entries, bigEndian));
        BindTextDomain(domain.c_str(), Dir(dir_));
        for (const auto& [original, translation] : entries) {
            if (original.empty())
                continue;
            EXPECT_EQ(dgettext(domain.c_str(), original.c_str()),
                      UnicodeString(translation.c_str()))
                << domain << " " << original;
        }
        EXPECT_EQ(dgettext(domain.c_str(), "Kraft"), UnicodeString("Kraft"));
    }
}

TEST_F(GettextTest, PluralEntryGivesItsSingularForm) {
    std::string original("Datei\0Dateien", 13), translation("file\0files", 10);
    WriteMo("en", "PxPlural", BuildMo({{original, translation}}, false));
    BindTextDomain("PxPlural", Dir(dir_));
    UseLanguage("en");
    EXPECT_EQ(dgettext("PxPlural", "Datei"), UnicodeString("file"));
}

// Every malformed file is refused as a whole; nothing is read out of bounds
// (the sanitizers watch) and the domain stays untranslated.
TEST_F(GettextTest, CorruptCataloguesAreRejected) {
    const std::vector<unsigned char> good = BuildMo({{"Größe", "Size"}, {"Weg", "Path"}}, false);
    // Layout of good: header 28 bytes, originals at 28, translations at 44,
    // strings from 60.
    using Mutation = std::function<void(std::vector<unsigned char>&)>;
    struct Case {
        const char* name;
        Mutation mutate;
    } cases[] = {
        {"empty file", [](auto& mo) { mo.clear(); }},
        {"shorter than the header", [](auto& mo) { mo.resize(20); }},
        {"bad magic", [](auto& mo) { Patch32(mo, 0, 0x12345678); }},
        {"unknown major revision", [](auto& mo) { Patch32(mo, 4, 0x20000); }},
        {"count beyond the tables", [](auto& mo) { Patch32(mo, 8, 0xffffffff); }},
        {"original table past the end", [](auto& mo) { Patch32(mo, 12, 0xfffffff0); }},
        {"translation table past the end",
         [](auto& mo) { Patch32(mo, 16, static_cast<std::uint32_t>(mo.size()) - 8); }},
        {"string offset past the end", [](auto& mo) { Patch32(mo, 28 + 4, 0xffffff00); }},
        {"string length past the end", [](auto& mo) { Patch32(mo, 44 + 8, 0x1000); }},
        {"offset plus length wraps",
         [](auto& mo) {
             Patch32(mo, 44, 0xffffffff);
             Patch32(mo, 44 + 4, 2);
         }},
        {"truncated in the strings", [](auto& mo) { mo.resize(mo.size() - 6); }},
        {"truncated in the tables", [](auto& mo) { mo.resize(50); }},
    };
    UseLanguage("en");
    int n = 0;
    for (const Case& c : cases) {
        std::vector<unsigned char> mo = good;
        c.mutate(mo);
        std::string domain = "PxCorrupt" + std::to_string(n++);
        WriteMo("en", domain, mo);
        BindTextDomain(domain.c_str(), Dir(dir_));
        EXPECT_EQ(dgettext(domain.c_str(), "Größe"), UnicodeString("Größe")) << c.name;
        EXPECT_EQ(dgettext(domain.c_str(), "Weg"), UnicodeString("Weg")) << c.name;
    }
    // The unmodified file is read, so the cases above fail for their fault.
    WriteMo("en", "PxIntact", good);
    BindTextDomain("PxIntact", Dir(dir_));
    EXPECT_EQ(dgettext("PxIntact", "Weg"), UnicodeString("Path"));
    // A directory in place of the file.
    fs::create_directories(dir_ / "en" / "LC_MESSAGES" / "PxDir.mo");
    BindTextDomain("PxDir", Dir(dir_));
    EXPECT_EQ(dgettext("PxDir", "Weg"), UnicodeString("Weg"));
}

TEST_F(GettextTest, RebindingReadsTheNewDirectory) {
    fs::path a = dir_ / "a", b = dir_ / "b";
    WriteMo("en", "PxRebind", BuildMo({{"Weg", "from a"}}, false), a);
    WriteMo("en", "PxRebind", BuildMo({{"Weg", "from b"}}, false), b);
    UseLanguage("en");
    BindTextDomain("PxRebind", Dir(a));
    EXPECT_EQ(dgettext("PxRebind", "Weg"), UnicodeString("from a"));
    BindTextDomain("PxRebind", Dir(b));
    EXPECT_EQ(dgettext("PxRebind", "Weg"), UnicodeString("from b"));

    // An empty directory goes back to the one beside the executable.
    BindTextDomain("PxTest", Dir(a));
    EXPECT_EQ(dgettext("PxTest", "Größe"), UnicodeString("Größe"));
    BindTextDomain("PxTest", "");
    EXPECT_EQ(dgettext("PxTest", "Größe"), UnicodeString("Size"));
}

TEST_F(GettextTest, LookupsFromWorkerThreadsWhileTheLanguageChanges) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                UnicodeString s = dgettext("PxTest", "Größe");
                if (!(s == "Größe" || s == "Size" || s == "尺寸"))
                    ++wrong;
            }
        });
    const char* langs[] = {"en", "zh", "de"};
    for (int i = 0; i < 300; ++i) {
        UseLanguage(langs[i % 3]);
        if (i % 50 == 0)
            BindTextDomain("PxTest", ""); // drops the loaded catalogues
    }
    stop = true;
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
