#include "SharedMapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace {

// A name the creator has never seen: a random part, retried on a clash.
std::string RandomName(const std::string& prefix) {
    static std::random_device device;
    char part[24];
    std::snprintf(part, sizeof(part), "%08x%08x", device(), device());
    std::string clean;
    for (char c : prefix)
        clean += (c == '/' ? '_' : c);
    return "/" + clean + "-" + std::to_string(getuid()) + "-" + part;
}

} // namespace

SharedMappingT::~SharedMappingT() {
    Close();
}

bool SharedMappingT::Create(const std::string& prefix, std::size_t size) {
    Close();
    if (size == 0)
        return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = RandomName(prefix);
        // O_EXCL: a name somebody prepared in advance is never taken over.
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // The mode is exact whatever the umask says.
        void* view = MAP_FAILED;
        if (fchmod(fd, 0600) == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0)
            view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (view == MAP_FAILED) {
            shm_unlink(name.c_str());
            return false;
        }
        view_ = view;
        size_ = size;
        name_ = name;
        created_ = true;
        return true;
    }
    return false;
}

bool SharedMappingT::Open(const std::string& name) {
    Close();
    if (name.size() < 2 || name[0] != '/' || name.find('/', 1) != std::string::npos)
        return false;
    const int fd = shm_open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct stat st {};
    void* view = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_uid == getuid() && (st.st_mode & 077) == 0 && st.st_size > 0)
        view = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ | PROT_WRITE,
                    MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED)
        return false;
    view_ = view;
    size_ = static_cast<std::size_t>(st.st_size);
    name_ = name;
    created_ = false;
    return true;
}

void SharedMappingT::Close() {
    if (view_)
        munmap(view_, size_);
    if (created_ && !name_.empty())
        shm_unlink(name_.c_str());
    view_ = nullptr;
    size_ = 0;
    name_.clear();
    created_ = false;
}
