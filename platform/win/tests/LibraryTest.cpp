// Libraries are checked before the loader maps them.
#include "Library.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

// The bytes of this process's PxWin library, a real shared object built
// for this machine.
std::string OwnLibraryBytes(std::string& path) {
    // dladdr maps an address inside a loaded object to that object's file, so the address of
    // CheckSharedObjectFile leads to the library that holds its code. Zero means no object
    // contains the address.
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&CheckSharedObjectFile), &info), 0);
    // A null dli_fname gives an empty path. Opening it then fails and the returned string is
    // empty, which the first test's size assertion would catch.
    path = info.dli_fname ? info.dli_fname : "";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns a reference into the string's own buffer, so an assignment through it patches the bytes
// in place. The string must hold at least a whole header and must not be resized while the
// reference is in use.
ElfW(Ehdr) & Header(std::string& bytes) {
    return *reinterpret_cast<ElfW(Ehdr)*>(bytes.data());
}

// The end of the file range of the program header that reaches furthest.
std::size_t SegmentsEnd(const std::string& bytes) {
    // The headers are copied out with memcpy, so they may lie at any offset in the file without
    // regard to alignment.
    ElfW(Ehdr) header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    std::size_t end = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) ph;
        std::memcpy(&ph, bytes.data() + header.e_phoff + i * sizeof(ph), sizeof(ph));
        // p_filesz counts the bytes present in the file; p_memsz may be larger, as for zero-filled
        // data. With ranges 0x1000+0x200 and 0x1800+0x100 the result is 0x1900, whatever the order
        // of the entries.
        end = std::max<std::size_t>(end, ph.p_offset + ph.p_filesz);
    }
    return end;
}

TEST(Library, OnlyCompleteSharedObjectsOfThisMachinePassTheCheck) {
    std::string ownPath;
    const std::string real = OwnLibraryBytes(ownPath);
    // These two bounds give the cut cases their meaning: the first 4000 bytes must end before the
    // last segment does, and half the file must still be at least that long.
    ASSERT_GT(real.size(), 8000u);
    const std::size_t segmentsEnd = SegmentsEnd(real);
    ASSERT_GT(segmentsEnd, 4000u);

    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        // The text is searched for inside the reported reason, so the wording around it may vary.
        const char* reason; // part of the reason; null: passes
    };
    // Builds a maker of damaged copies. The change is captured by value because the parameter ends
    // with this call, while the original bytes outlive the whole table. Starting from a fresh copy
    // keeps one case's damage out of the next.
    const auto changed = [&](std::function<void(std::string&)> change) {
        return [&real, change] {
            std::string b = real;
            change(b);
            return b;
        };
    };
    // The wrap-around case sets an offset of 2^64 - 9 on a 64-bit machine. Adding one 56-byte
    // program header gives 47, so a plain "offset plus size fits in the file" comparison would
    // accept it. The cut at segmentsEnd - 1 tests the exact boundary of the range check.
    const std::vector<Case> cases = {
        {"complete library", [&] { return real; }, nullptr},
        {"empty file", [] { return std::string(); }, "empty"},
        {"text", [] { return std::string("no library, just text\n"); }, "not an ELF"},
        {"magic only", [&] { return real.substr(0, 4); }, "ELF header"},
        {"half a header", [&] { return real.substr(0, sizeof(ElfW(Ehdr)) / 2); }, "ELF header"},
        {"header only", [&] { return real.substr(0, sizeof(ElfW(Ehdr))); }, "program header table"},
        {"first 4000 bytes", [&] { return real.substr(0, 4000); }, "truncated: program header"},
        {"half the file", [&] { return real.substr(0, real.size() / 2); }, "truncated"},
        {"one byte short of the last segment", [&] { return real.substr(0, segmentsEnd - 1); },
         "truncated: program header"},
        {"another machine", changed([](std::string& b) {
             // Picks a value that differs from the host's on any machine: AArch64 becomes x86-64,
             // everything else becomes AArch64.
             Header(b).e_machine = Header(b).e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
         }),
         "another machine"},
        {"other class", changed([](std::string& b) {
             // The pointer size tells which class this build has, so a 64-bit build gets the
             // 32-bit mark and the reverse.
             b[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
         }),
         "class"},
        {"other byte order", changed([](std::string& b) {
             b[EI_DATA] = b[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
         }),
         "byte order"},
        {"executable, not shared", changed([](std::string& b) { Header(b).e_type = ET_EXEC; }),
         "not a shared library"},
        {"program header table past the end",
         changed([](std::string& b) { Header(b).e_phoff = b.size() - 8; }), "program header table"},
        {"program header offset that wraps around",
         changed([](std::string& b) { Header(b).e_phoff = ~static_cast<ElfW(Off)>(0) - 8; }),
         "program header table"},
        {"no program headers", changed([](std::string& b) { Header(b).e_phnum = 0; }),
         "program header table"},
    };

    TempDirT dir("pxlib");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("lib.so", c.bytes());
        // A leftover text makes the passing case meaningful: the check has to clear the reason
        // itself for it to end up empty.
        std::string reason = "stale";
        const bool ok = CheckSharedObjectFile(dir.file("lib.so"), reason);
        EXPECT_EQ(ok, c.reason == nullptr) << reason;
        if (c.reason)
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        else
            EXPECT_EQ(reason, "");
    }

    std::string reason;
    // A missing file needs some reason, of any wording; the directory below must be refused with
    // an exact one.
    EXPECT_FALSE(CheckSharedObjectFile(dir.file("missing.so"), reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(CheckSharedObjectFile(dir.path(), reason));
    EXPECT_EQ(reason, "not a regular file");
}

TEST(Library, OpenLibraryLoadsAfterTheCheckAndSaysWhyNot) {
    std::string ownPath;
    const std::string real = OwnLibraryBytes(ownPath);
    std::string reason;
    // Already loaded: only a reference is taken.
    void* module = OpenLibrary(ownPath, reason);
    ASSERT_NE(module, nullptr) << reason;
    EXPECT_EQ(reason, "");
    // Drops just the reference taken by OpenLibrary. The process's own reference keeps the library
    // mapped.
    dlclose(module);

    TempDirT dir("pxlib");
    dir.write("cut.so", real.substr(0, 4000));
    EXPECT_EQ(OpenLibrary(dir.file("cut.so"), reason), nullptr);
    EXPECT_NE(reason.find("truncated"), std::string::npos) << reason;

    // Passes the check, but the loader refuses it (no dynamic section,
    // segments with an impossible alignment) before it runs any of its
    // code: the loader's message is the reason.
    std::string odd = real;
    // The reference stays valid through the loop because the entries are changed in place and the
    // string keeps its size.
    ElfW(Ehdr)& header = Header(odd);
    for (int i = 0; i < header.e_phnum; ++i) {
        auto* ph =
            reinterpret_cast<ElfW(Phdr)*>(odd.data() + header.e_phoff + i * sizeof(ElfW(Phdr)));
        // An alignment must be a power of two, which 3 is not. The file ranges stay as they were,
        // so the check still passes.
        if (ph->p_type == PT_LOAD)
            ph->p_align = 3;
        // Loaders ignore PT_NULL entries, so the dynamic section disappears without moving the
        // other entries.
        if (ph->p_type == PT_DYNAMIC)
            ph->p_type = PT_NULL;
    }
    dir.write("odd.so", odd);
    EXPECT_TRUE(CheckSharedObjectFile(dir.file("odd.so"), reason)) << reason;
    EXPECT_EQ(OpenLibrary(dir.file("odd.so"), reason), nullptr);
    // The loader's wording belongs to the system, so no particular text is expected.
    EXPECT_FALSE(reason.empty());
}

} // namespace

namespace {

TEST(Library, ATrialLoadInAChildSaysWhetherTheLibraryAndItsExportsLoad) {
    std::string ownPath;
    // Called for the path alone; the bytes are dropped.
    OwnLibraryBytes(ownPath);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&CheckSharedObjectFile), &info), 0);
    // dli_sname is null when no exported symbol covers the address. The name found is the one in
    // the symbol table, in mangled form for a C++ function, and that is the form an export lookup
    // needs.
    ASSERT_NE(info.dli_sname, nullptr);
    const std::string symbol = info.dli_sname;
    TempDirT dir("probe");
    const std::string text = dir.path() + "/text.so";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // probe opens it.
    std::ofstream(text) << "no library";

    struct Case {
        const char* what;
        std::string path;
        std::vector<std::string> exports;
        ProbeOutcomeT outcome;
        // Position in exports of the name that was not found. It is expected to be 0 in the other
        // outcomes too, so it means something only together with MissingExport.
        std::size_t missingIndex;
        const char* reason; // part of the reason
    };
    const std::vector<Case> cases = {
        {"library with its export", ownPath, {symbol}, ProbeOutcomeT::Passed, 0, ""},
        {"second export missing",
         ownPath,
         {symbol, "NoSuchExport"},
         ProbeOutcomeT::MissingExport,
         1,
         "NoSuchExport"},
        {"not a library", text, {symbol}, ProbeOutcomeT::LoaderRefused, 0, "text.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeResultT result = ProbeLibrary(c.path, c.exports, 5000);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.missingIndex, c.missingIndex);
        // An empty expected text is found at position 0 of any string, so the passing case puts no
        // condition on the reason.
        EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    }
}

} // namespace
