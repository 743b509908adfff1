#include "Rawstream.h"

#include "DateUtils.h" // Sleep
#include "RegularFile.h"
#include "SysUtils.h" // NativePath

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// RawByteStreamT

int RawByteStreamT::Read(void* buffer, int n) {
    if (state_ != 0) {
        return state_;
    }
    if (n < 0 || (n > 0 && !buffer)) {
        state_ |= StateFailed;
        return 0;
    }
    auto* out = static_cast<char*>(buffer);
    int got = 0;
    while (got < n) {
        const ssize_t r = ::read(handle_, out + got, static_cast<std::size_t>(n - got));
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            state_ |= StateFailed;
            return 0;
        }
        if (r == 0) {
            break;
        }
        got += static_cast<int>(r);
    }
    if (got == n) {
        position_ += static_cast<std::uint64_t>(n);
        return n;
    }
    if (got == 0) {
        state_ |= StateEof;
        return 1;
    }
    state_ |= StateFailed;
    return got;
}

void RawByteStreamT::Skip(int n) {
    char scratch[1024];
    while (n > 0 && state_ == 0) {
        const int chunk = std::min(n, static_cast<int>(sizeof(scratch)));
        Read(scratch, chunk);
        n -= chunk;
    }
}

// ---------------------------------------------------------------------------
// RawByteFileT

RawByteFileT::~RawByteFileT() {
    Close();
}

int RawByteFileT::Open(const UnicodeString& name, int mode) {
    Close();
    name_ = name;
    sizeCache_ = -1;
    if (name.IsEmpty()) {
        state_ |= StateFailed;
        return -1;
    }
    if (mode & (ModeWrite8 | ModeWrite16)) {
        mode |= ModeWrite;
    }
    const bool read = (mode & ModeRead) != 0;
    const bool write = (mode & ModeWrite) != 0;
    // A handle with neither right still names the file; reads and writes on
    // it fail, as they would on the original platform.
    int flags = O_CLOEXEC;
    if (read && write) {
        flags |= O_RDWR;
    } else if (write) {
        flags |= O_WRONLY;
    } else if (read) {
        flags |= O_RDONLY;
    } else {
        flags |= O_PATH;
    }
    if (write) {
        flags |= O_CREAT; // never O_TRUNC: the replay build writes comments back into a recording
        if (mode & ModeEmpty) {
            flags |= O_TRUNC; // export files: nothing of an older file may remain behind
        }
    }
    const std::string path = NativePath(name);
    // Reading takes regular files only: a FIFO or device named as a
    // recording would block or never end.
    auto openOnce = [&]() {
        if (read && !write) {
            return OpenRegularFile(path);
        }
        int fd = ::open(path.c_str(), flags, 0666);
        struct stat st {};
        if (fd >= 0 && read && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            errno = ENotRegularFile;
            fd = -1;
        }
        return fd;
    };
    int fd = openOnce();
    if (fd < 0 && errno != ENotRegularFile && errno != EISDIR) {
        // A file just released by another program may need a moment.
        Sleep(20);
        fd = openOnce();
    }
    handle_ = fd;
    position_ = 0;
    bytesWritten_ = 0;
    state_ = fd >= 0 ? 0 : StateFailed;
    return fd >= 0 ? 0 : -1;
}

int RawByteFileT::Close() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
    handle_ = -1;
    state_ |= StateFailed;
    sizeCache_ = -1;
    return 0;
}

int RawByteFileT::Write(const void* buffer, int n) {
    if (state_ != 0 || n < 0 || (n > 0 && !buffer)) {
        return -1;
    }
    const auto* in = static_cast<const char*>(buffer);
    int done = 0;
    while (done < n) {
        const ssize_t w = ::write(handle_, in + done, static_cast<std::size_t>(n - done));
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            position_ += static_cast<std::uint64_t>(done);
            bytesWritten_ += static_cast<std::uint64_t>(done);
            state_ |= StateFailed;
            return -1;
        }
        done += static_cast<int>(w);
    }
    position_ += static_cast<std::uint64_t>(n);
    bytesWritten_ += static_cast<std::uint64_t>(n);
    return 0;
}

int RawByteFileT::Flush() {
    if (handle_ < 0) {
        return -1;
    }
    if (::fsync(handle_) != 0) {
        state_ |= StateFailed;
        return -1;
    }
    return 0;
}

int RawByteFileT::Seek(std::int64_t offset, int origin) {
    // Seeking forgets end of file and failures, but a closed file stays closed.
    state_ = handle_ >= 0 ? 0 : StateFailed;
    int whence;
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    const off_t at = ::lseek(handle_, static_cast<off_t>(offset), whence);
    if (at < 0) {
        state_ |= StateFailed;
    } else {
        position_ = static_cast<std::uint64_t>(at);
    }
    return 0;
}

void RawByteFileT::Skip(int n) {
    Seek(n, 1);
}

std::int64_t RawByteFileT::GetSize() {
    if (sizeCache_ >= 0 || handle_ < 0) {
        return sizeCache_;
    }
    struct stat st {};
    sizeCache_ = ::fstat(handle_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    return sizeCache_;
}

void RawByteFileT::Truncate(std::int64_t position) {
    if (position < 0 || GetSize() <= position) {
        return;
    }
    if (position_ != static_cast<std::uint64_t>(position)) {
        ClearErrorAndSeek(position);
    }
    if (handle_ < 0 || ::ftruncate(handle_, static_cast<off_t>(position)) != 0) {
        state_ |= StateFailed;
    }
}

void RawByteFileT::ClearErrorAndSeek(std::int64_t position) {
    Seek(position, 0);
}
