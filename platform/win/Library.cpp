#include "Library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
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

ProbeResultT ProbeLibrary(const std::string& path, const std::vector<std::string>& exports,
                          int limitMs) {
    ProbeResultT result;
    int channel[2] = {-1, -1};
    if (pipe2(channel, O_CLOEXEC) != 0) {
        result.reason = "the trial load could not be started (no pipe)";
        return result;
    }
    // Everything the child needs is prepared before the fork.
    std::vector<const char*> names;
    names.reserve(exports.size());
    for (const std::string& name : exports)
        names.push_back(name.c_str());
    const char* file = path.c_str();

    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        result.reason = "the trial load could not be started (fork failed)";
        return result;
    }
    if (child == 0) {
        // Only the loader runs here; _exit skips the parent's exit handlers.
        close(channel[0]);
        void* module = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = dlerror();
            if (error)
                (void)!write(channel[1], error, std::strlen(error));
            _exit(1);
        }
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!dlsym(module, names[i]))
                _exit(static_cast<int>(2 + std::min<std::size_t>(i, 100)));
        _exit(0);
    }
    close(channel[1]);

    int status = 0;
    bool ended = false;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            ended = true;
            break;
        }
        if (done < 0 && errno != EINTR)
            break;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsedMs =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000LL;
        if (elapsedMs >= limitMs)
            break;
        const timespec pause{0, 2 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    if (!ended) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        close(channel[0]);
        result.reason = "a trial load did not finish within " + std::to_string(limitMs) + " ms";
        return result;
    }

    std::string message;
    char buffer[512];
    ssize_t n = 0;
    while (message.size() < 4096 && (n = read(channel[0], buffer, sizeof(buffer))) > 0)
        message.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);

    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = strsignal(sig);
        result.reason = "a trial load crashed (signal " + std::to_string(sig) +
                        (name ? std::string(", ") + name : std::string()) + ")";
        return result;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0) {
        result.outcome = ProbeOutcomeT::Passed;
    } else if (code == 1) {
        result.outcome = ProbeOutcomeT::LoaderRefused;
        result.reason = message.empty() ? "the loader refused it" : message;
    } else if (code >= 2 && static_cast<std::size_t>(code - 2) < exports.size()) {
        result.outcome = ProbeOutcomeT::MissingExport;
        result.missingIndex = static_cast<std::size_t>(code - 2);
        result.reason = "the export " + exports[result.missingIndex] + " is missing";
    } else {
        // A sanitizer or the library itself ended the child.
        result.reason = "a trial load ended with status " + std::to_string(code);
    }
    return result;
}
