// Byte file streams that open files by narrow or wide (UTF-16) names through
// the C library, then work as the standard streams do. Bytes pass unchanged
// (no byte-order mark, no character conversion); a file opened without
// binary gets the system's text mode: "\n" is written as CR LF and CR LF is
// read as "\n", while positions count file bytes. Narrow names are UTF-8, as
// the narrow literals of our sources are; "\" in a name reads as "/".
#pragma once

#include "UnicodeString.h"

#include <cstdio>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

namespace UTF {

// The C library's mode text for an open mode: "r", "w" or "a" from in, out,
// app and trunc, "+" when in and out are both set, "b" for binary. A
// combination without a letter (e.g. in + app) gives a text no open accepts.
std::string OpenModeText(std::ios_base::openmode mode);

// Holds the C library's handle; closes it when still held at destruction.
class FILECloserT {
public:
    FILECloserT() = default;
    FILECloserT(const FILECloserT&) = delete;
    FILECloserT& operator=(const FILECloserT&) = delete;
    ~FILECloserT();

    FILE* file = nullptr;
};

// Stream buffer on a handle it does not own.
class FileBufT : public std::streambuf {
public:
    FileBufT() = default;
    void attach(FILE* f, bool textMode);
    // Writes out pending bytes, forgets the handle; false when writing failed.
    bool detach();
    bool attached() const { return f_ != nullptr; }

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    static constexpr int kSize = 4096;
    bool WriteOut();
    bool LeaveReading();
    long long ReadPosition();

    FILE* f_ = nullptr;
    bool text_ = false;
    bool reading_ = false;
    char in_[kSize];
    // File bytes behind each character of in_: 2 for a "\n" read from CR LF.
    unsigned char inBytes_[kSize];
    char out_[kSize];
};

// What ifstream and ofstream share: Stream is std::istream or std::ostream,
// Dir the direction always added to the open mode.
template <class Stream, std::ios_base::openmode Dir>
class FileStreamT : public FILECloserT, public Stream {
public:
    FileStreamT();
    explicit FileStreamT(const char* fileName, std::ios_base::openmode mode = Dir);
    explicit FileStreamT(const char16_t* fileName, std::ios_base::openmode mode = Dir);
    explicit FileStreamT(const wchar_t* fileName, std::ios_base::openmode mode = Dir);
    explicit FileStreamT(const UnicodeString& fileName, std::ios_base::openmode mode = Dir);
    ~FileStreamT() override;

    void finish_init(std::ios_base::openmode mode);
    // Closes the current file and opens another; state, position and
    // formatting start afresh.
    void open(const UnicodeString& fileName, std::ios_base::openmode mode = Dir);
    // Writes out pending bytes and closes the file; the fail bit tells when
    // either failed.
    void close();
    bool is_open() const { return file != nullptr; }

private:
    void Open(const UnicodeString& fileName, std::ios_base::openmode mode);
    FileBufT buf_;
};

extern template class FileStreamT<std::istream, std::ios_base::in>;
extern template class FileStreamT<std::ostream, std::ios_base::out>;

class ifstream : public FileStreamT<std::istream, std::ios_base::in> {
public:
    using FileStreamT::FileStreamT;
};

class ofstream : public FileStreamT<std::ostream, std::ios_base::out> {
public:
    using FileStreamT::FileStreamT;
};

} // namespace UTF
