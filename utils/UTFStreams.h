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

class ifstream : public FILECloserT, public std::istream {
public:
    ifstream();
    explicit ifstream(const char* fileName, std::ios_base::openmode mode = std::ios_base::in);
    explicit ifstream(const char16_t* fileName, std::ios_base::openmode mode = std::ios_base::in);
    explicit ifstream(const wchar_t* fileName, std::ios_base::openmode mode = std::ios_base::in);
    explicit ifstream(const UnicodeString& fileName,
                      std::ios_base::openmode mode = std::ios_base::in);
    ~ifstream() override;

    void finish_init(std::ios_base::openmode mode);
    // Closes the current file and opens another; state, position and
    // formatting start afresh.
    void open(const UnicodeString& fileName, std::ios_base::openmode mode = std::ios_base::in);
    void close();
    bool is_open() const { return file != nullptr; }

private:
    void Open(const UnicodeString& fileName, std::ios_base::openmode mode);
    FileBufT buf_;
};

class ofstream : public FILECloserT, public std::ostream {
public:
    ofstream();
    explicit ofstream(const char* fileName, std::ios_base::openmode mode = std::ios_base::out);
    explicit ofstream(const char16_t* fileName, std::ios_base::openmode mode = std::ios_base::out);
    explicit ofstream(const wchar_t* fileName, std::ios_base::openmode mode = std::ios_base::out);
    explicit ofstream(const UnicodeString& fileName,
                      std::ios_base::openmode mode = std::ios_base::out);
    ~ofstream() override;

    void finish_init(std::ios_base::openmode mode);
    void open(const UnicodeString& fileName, std::ios_base::openmode mode = std::ios_base::out);
    // Writes out pending bytes and closes the file; the fail bit tells when
    // either failed.
    void close();
    bool is_open() const { return file != nullptr; }

private:
    void Open(const UnicodeString& fileName, std::ios_base::openmode mode);
    FileBufT buf_;
};

} // namespace UTF
