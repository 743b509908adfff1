#include "Library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr unsigned OwnMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned OwnMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned OwnMachine = EM_386;
#elif defined(__arm__)
constexpr unsigned OwnMachine = EM_ARM;
#elif defined(__riscv)
constexpr unsigned OwnMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned OwnMachine = EM_PPC64;
#elif defined(__s390x__)
constexpr unsigned OwnMachine = EM_S390;
#else
#error "the ELF machine of this build is not known"
#endif

constexpr unsigned char OwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char OwnData = ELFDATA2LSB;
#else
constexpr unsigned char OwnData = ELFDATA2MSB;
#endif

// Reads exactly size bytes at offset; false on a short read.
bool ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = pread(fd, p, size, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The range [offset, offset + size) lies inside a file of fileSize bytes.
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

bool Check(int fd, std::string& reason) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return false;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    if (fileSize == 0) {
        reason = "empty file";
        return false;
    }
    unsigned char ident[EI_NIDENT] = {};
    if (fileSize < SELFMAG || !ReadAt(fd, ident, SELFMAG, 0) ||
        std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
        reason = "not an ELF file";
        return false;
    }
    ElfW(Ehdr) header{};
    if (fileSize < sizeof(header) || !ReadAt(fd, &header, sizeof(header), 0)) {
        reason = "truncated: the ELF header is incomplete";
        return false;
    }
    if (header.e_ident[EI_CLASS] != OwnClass) {
        reason = "wrong ELF class (32/64 bit)";
        return false;
    }
    if (header.e_ident[EI_DATA] != OwnData) {
        reason = "wrong byte order";
        return false;
    }
    if (header.e_ident[EI_VERSION] != EV_CURRENT || header.e_version != EV_CURRENT) {
        reason = "unknown ELF version";
        return false;
    }
    if (header.e_type != ET_DYN) {
        reason = "not a shared library";
        return false;
    }
    if (header.e_machine != OwnMachine) {
        reason = "built for another machine (ELF machine " + std::to_string(header.e_machine) + ")";
        return false;
    }
    // An extended count (PN_XNUM) is not used by shared libraries.
    if (header.e_phnum == 0 || header.e_phnum == PN_XNUM ||
        header.e_phentsize != sizeof(ElfW(Phdr))) {
        reason = "no usable program header table";
        return false;
    }
    const std::uint64_t tableSize = static_cast<std::uint64_t>(header.e_phnum) * sizeof(ElfW(Phdr));
    if (!Inside(header.e_phoff, tableSize, fileSize)) {
        reason = "truncated: the program header table ends past the end of the file";
        return false;
    }
    std::vector<ElfW(Phdr)> table(header.e_phnum);
    if (!ReadAt(fd, table.data(), tableSize, header.e_phoff)) {
        reason = "the program header table cannot be read";
        return false;
    }
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!Inside(table[i].p_offset, table[i].p_filesz, fileSize)) {
            reason = "truncated: program header " + std::to_string(i) + " needs " +
                     std::to_string(table[i].p_offset + table[i].p_filesz) +
                     " bytes, the file has " + std::to_string(fileSize);
            return false;
        }
    }
    return true;
}

} // namespace

bool CheckSharedObjectFile(const std::string& path, std::string& reason) {
    reason.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = "cannot be opened";
        return false;
    }
    const bool ok = Check(fd, reason);
    close(fd);
    return ok;
}

void* OpenLibrary(const std::string& path, std::string& reason) {
    if (!CheckSharedObjectFile(path, reason))
        return nullptr;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        reason = error ? error : "the loader refused it";
    }
    return module;
}
