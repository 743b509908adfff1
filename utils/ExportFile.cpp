/*
 * Writes an export to a randomly tagged sibling of the target and moves it onto the target by
 * rename. An ExportFileT runs through Create, Write and Commit, with Publish as an optional early
 * rename. From Create until Commit or Discard fd_ stays non-negative, even once the descriptor is
 * closed, and so marks that there is a file to look after. The free functions run this sequence
 * around a callback or a block of bytes.
 */
#include "ExportFile.h"

#include "Dirhelper.h"
#include "PathRules.h"
#include "SysUtils.h"
#include "UTFStreams.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;

std::string RandomTag() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // Both bounds are inclusive: the array holds 62 characters and a terminating zero, so 63 - 2 =
    // 61 is the last index that yields a letter or digit.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string tag(6, ' ');
    for (char& c : tag)
        c = letters[pick(generator)];
    return tag;
}

} // namespace

ExportFileT::~ExportFileT() {
    Discard();
}

int ExportFileT::Create(const UnicodeString& fileName) {
    Discard();
    if (fileName.IsEmpty() || PathRules::IsDrivePath(fileName))
        return -100;
    path_ = NativePath(fileName);
    const UnicodeString ext = ExtractFileExt(fileName);
    const std::string suffix = ext.ToUtf8();
    const std::string stem = path_.substr(0, path_.size() - suffix.size());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = stem + ".~" + RandomTag() + suffix;
        // O_EXCL with O_NOFOLLOW: only a file this call made is written;
        // 0666 lets the umask decide the mode, as for any new file.
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            failed_ = false;
            closed_ = false;
            published_ = false;
            temp_ = std::move(candidate);
            temporary_ = UnicodeString::FromUtf8(temp_);
            return 0;
        }
        // Only a name clash is worth another tag; a missing folder or a refused permission would
        // fail the same way each time.
        if (errno != EEXIST)
            break;
    }
    path_.clear();
    return -102;
}

bool ExportFileT::Write(const void* data, std::size_t bytes) {
    if (fd_ < 0 || closed_ || failed_)
        return false;
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::write(fd_, p, bytes);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as a failure too, since retrying it could loop forever. A short
        // write goes on from the first byte not taken.
        if (n <= 0) {
            failed_ = true;
            return false;
        }
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

int ExportFileT::Publish() {
    if (fd_ < 0 || closed_)
        return -102;
    if (published_)
        return 0;
    // The descriptor refers to the file and not to its name, so Write keeps working after the
    // rename.
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        Discard();
        return -102;
    }
    published_ = true;
    return 0;
}

int ExportFileT::Commit() {
    if (fd_ < 0)
        return -102;
    if (!closed_ && ::close(fd_) != 0)
        failed_ = true;
    // Set even after a failed close, so that Discard does not close the same descriptor number
    // again.
    closed_ = true;
    if (published_) {
        // Read before Discard, which resets failed_. With closed_ and published_ both set, Discard
        // neither closes nor unlinks here.
        const bool ok = !failed_;
        Discard();
        return ok ? 0 : -102;
    }
    if (failed_ || std::rename(temp_.c_str(), path_.c_str()) != 0) {
        Discard();
        return -102;
    }
    // The file now stands at its final name; -1 makes the destructor's Discard return at once.
    fd_ = -1;
    temp_.clear();
    temporary_ = UnicodeString();
    return 0;
}

void ExportFileT::Discard() {
    if (fd_ < 0)
        return;
    if (!closed_)
        ::close(fd_);
    if (!published_)
        ::unlink(temp_.c_str());
    fd_ = -1;
    closed_ = false;
    failed_ = false;
    published_ = false;
    temp_.clear();
    temporary_ = UnicodeString();
}

int WriteResultFile(const UnicodeString& fileName, const ResultFileWriter& write) {
    if (fileName.IsEmpty() || !write)
        return -100;
    ExportFileT file;
    const int created = file.Create(fileName);
    if (created != 0)
        return created == -100 ? -100 : -102;
    // The writer opens the file by its name; ours stays out of its way.
    bool complete = false;
    try {
        complete = write(file.TemporaryName()) && FileExists(file.TemporaryName());
    } catch (...) {
        complete = false;
    }
    if (!complete) {
        file.Discard();
        return -102;
    }
    return file.Commit();
}

ResultFileWriter TextResultWriter(const std::string& text) {
    return [&text](const UnicodeString& path) {
        UTF::ofstream file(path, std::ios_base::out | std::ios_base::trunc);
        if (!file.is_open())
            return false;
        file.write("\xEF\xBB\xBF", 3);
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        // Closing flushes the buffer and sets failbit on an error, so this also catches bytes that
        // write had only buffered.
        return !file.fail();
    };
}

ResultFileWriter SavingResultWriter(std::function<void(const UnicodeString& path)> save) {
    // Exceptions not derived from Exception pass through this writer and end in the catch-all of
    // WriteResultFile.
    return [save = std::move(save)](const UnicodeString& path) {
        try {
            save(path);
            return true;
        } catch (const Exception&) {
            return false;
        }
    };
}

UnicodeString ExportPathBelowData(const UnicodeString& name) {
    return PathRules::ExpandBelow(GetDefaultDataDir(), name);
}

int WriteResultBytes(const UnicodeString& fileName, const std::string& bytes) {
    ExportFileT file;
    const int created = file.Create(fileName);
    if (created != 0)
        return created;
    // On the early return the destructor removes the temporary file.
    if (!file.Write(bytes.data(), bytes.size()))
        return -102;
    return file.Commit();
}
