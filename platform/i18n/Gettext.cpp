#include "Gettext.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Catalogues of our own are a few kilobytes; anything far beyond that is not
// a catalogue and is not read into memory.
constexpr std::uintmax_t MaxCatalogueSize = 64u * 1024u * 1024u;
constexpr std::uint32_t MoMagic = 0x950412de;
constexpr std::size_t MoHeaderSize = 28;

// A loaded catalogue never changes, so lookups read it without a lock.
using Catalogue = std::unordered_map<std::string, std::u16string>;
using CataloguePtr = std::shared_ptr<const Catalogue>;

class MoReader {
public:
    explicit MoReader(const std::vector<unsigned char>& data) : data_(data) {}

    // Null when the data is not a well-formed catalogue.
    CataloguePtr Parse() {
        if (data_.size() < MoHeaderSize)
            return nullptr;
        std::uint32_t magicLe = ReadLe(0);
        if (magicLe == MoMagic)
            bigEndian_ = false;
        else if (Swap(magicLe) == MoMagic)
            bigEndian_ = true;
        else
            return nullptr;
        // Only the major revision changes the layout we rely on.
        if ((Read(4) >> 16) > 1)
            return nullptr;
        std::uint64_t count = Read(8);
        std::uint64_t originals = Read(12);
        std::uint64_t translations = Read(16);
        if (!TableFits(originals, count) || !TableFits(translations, count))
            return nullptr;

        auto catalogue = std::make_shared<Catalogue>();
        for (std::uint64_t i = 0; i < count; ++i) {
            std::string_view original, translation;
            if (!String(originals + i * 8, original) || !String(translations + i * 8, translation))
                return nullptr;
            // The entry for the empty text is the catalogue header, not a
            // translation; an empty translation means "not translated".
            if (original.empty() || translation.empty())
                continue;
            catalogue->emplace(std::string(original), Utf8ToUtf16(translation));
        }
        return catalogue;
    }

private:
    static std::uint32_t Swap(std::uint32_t v) {
        return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    }
    // Callers have checked that the four bytes at pos lie inside the data.
    std::uint32_t ReadLe(std::uint64_t pos) const {
        return std::uint32_t(data_[pos]) | std::uint32_t(data_[pos + 1]) << 8 |
               std::uint32_t(data_[pos + 2]) << 16 | std::uint32_t(data_[pos + 3]) << 24;
    }
    std::uint32_t Read(std::uint64_t pos) const {
        std::uint32_t v = ReadLe(pos);
        return bigEndian_ ? Swap(v) : v;
    }
    bool TableFits(std::uint64_t offset, std::uint64_t count) const {
        // 64-bit arithmetic: 32-bit counts and offsets cannot overflow it.
        return offset + count * 8 <= data_.size();
    }
    // Reads the length/offset descriptor at pos. Plural entries hold several
    // NUL-separated texts; only the first (singular) one is used.
    bool String(std::uint64_t pos, std::string_view& out) const {
        std::uint64_t length = Read(pos);
        std::uint64_t offset = Read(pos + 4);
        if (offset > data_.size() || length > data_.size() - offset)
            return false;
        out = std::string_view(reinterpret_cast<const char*>(data_.data()) + offset, length);
        out = out.substr(0, out.find('\0'));
        return true;
    }

    const std::vector<unsigned char>& data_;
    bool bigEndian_ = false;
};

CataloguePtr LoadCatalogue(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return nullptr;
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > MaxCatalogueSize)
        return nullptr;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return nullptr;
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
        return nullptr;
    return MoReader(data).Parse();
}

fs::path ExecutableDir() {
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) {
        std::error_code ec;
        return fs::current_path(ec);
    }
    buf.resize(static_cast<std::size_t>(n));
    return fs::path(buf).parent_path();
}

const fs::path& DefaultLocaleDir() {
    static const fs::path dir = ExecutableDir() / "locale";
    return dir;
}

const char16_t* const Languages[] = {u"de", u"en", u"zh"};
constexpr int Untranslated = 0;

struct Domain {
    fs::path dir; // empty: the default directory
    // Per language index; a null entry records that there is no usable
    // catalogue, so a missing file is looked for only once.
    std::map<int, CataloguePtr> loaded;
};

struct State {
    std::shared_mutex lock;
    int language = Untranslated;
    std::unordered_map<std::string, Domain> domains;
};

State& GetState() {
    // Never destroyed: lookups may still come from other libraries' static
    // destructors at exit.
    static State* state = new State;
    return *state;
}

CataloguePtr Load(const Domain& domain, const std::string& name, int language) {
    const fs::path& dir = domain.dir.empty() ? DefaultLocaleDir() : domain.dir;
    fs::path lang = Utf16ToUtf8(Languages[language]);
    return LoadCatalogue(dir / lang / "LC_MESSAGES" / (name + ".mo"));
}

} // namespace

UnicodeString PxDgettext(const char* domain, const UnicodeString& msgid) {
    if (!domain || msgid.IsEmpty())
        return msgid;
    State& state = GetState();
    std::string name(domain);
    std::optional<CataloguePtr> catalogue;
    {
        std::shared_lock read(state.lock);
        if (state.language == Untranslated)
            return msgid;
        auto d = state.domains.find(name);
        if (d != state.domains.end()) {
            auto c = d->second.loaded.find(state.language);
            if (c != d->second.loaded.end())
                catalogue = c->second;
        }
    }
    if (!catalogue) {
        // First lookup of this domain in this language: load it once.
        std::unique_lock write(state.lock);
        if (state.language == Untranslated)
            return msgid;
        Domain& d = state.domains[name];
        auto [c, inserted] = d.loaded.try_emplace(state.language);
        if (inserted)
            c->second = Load(d, name, state.language);
        catalogue = c->second;
    }
    if (!*catalogue)
        return msgid;
    auto t = (*catalogue)->find(msgid.ToUtf8());
    return t == (*catalogue)->end() ? msgid : UnicodeString(t->second);
}

void UseLanguage(const UnicodeString& code) {
    int language = Untranslated;
    for (int i = 0; i < int(std::size(Languages)); ++i)
        if (SameText(code, Languages[i]))
            language = i;
    State& state = GetState();
    std::unique_lock write(state.lock);
    state.language = language;
}

UnicodeString GetCurrentLanguage() {
    State& state = GetState();
    std::shared_lock read(state.lock);
    return Languages[state.language];
}

void BindTextDomain(const char* domain, const UnicodeString& localeDir) {
    if (!domain)
        return;
    State& state = GetState();
    std::unique_lock write(state.lock);
    Domain& d = state.domains[domain];
    d.dir = localeDir.IsEmpty() ? fs::path() : fs::path(localeDir.ToUtf8());
    d.loaded.clear();
}
