#include "UTFStreams.h"

#include "PathRules.h"
#include "RegularFile.h"
#include "TextFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace UTF {

std::string OpenModeText(std::ios_base::openmode mode) {
    using std::ios_base;
    const bool in = (mode & ios_base::in) != 0;
    const bool out = (mode & ios_base::out) != 0;
    const auto key = mode & (ios_base::in | ios_base::out | ios_base::app | ios_base::trunc);
    std::string text;
    if (key == ios_base::in || key == (ios_base::in | ios_base::out))
        text.push_back('r');
    else if (key == ios_base::out || key == ios_base::trunc ||
             key == (ios_base::out | ios_base::trunc) ||
             key == (ios_base::in | ios_base::out | ios_base::trunc))
        text.push_back('w');
    else if (key == ios_base::app || key == (ios_base::out | ios_base::app))
        text.push_back('a');
    if (in && out)
        text += '+';
    if (mode & ios_base::binary)
        text += 'b';
    return text;
}

namespace {

FILE* OpenFile(const UnicodeString& fileName, const std::string& modeText) {
    // No open call accepts a mode without its letter; drive-letter names
    // belong to another system.
    if (fileName.IsEmpty() || modeText.empty() || modeText[0] == '+' ||
        PathRules::IsDrivePath(fileName))
        return nullptr;
    const std::string path = NativePath(fileName);
    FILE* f = nullptr;
    if (modeText[0] == 'r') {
        // Reading takes regular files only: a FIFO or device would block or
        // never end. Read and write opens do not block, so they check after.
        const bool update = modeText.find('+') != std::string::npos;
        if (update) {
            f = std::fopen(path.c_str(), modeText.c_str());
        } else {
            const int fd = OpenRegularFile(path);
            f = fd < 0 ? nullptr : fdopen(fd, modeText.c_str());
            if (!f && fd >= 0)
                close(fd);
        }
        struct stat st {};
        if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
            std::fclose(f);
            f = nullptr;
        }
    } else {
        f = std::fopen(path.c_str(), modeText.c_str());
        // A directory is no file.
        struct stat st {};
        if (f && (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode))) {
            std::fclose(f);
            f = nullptr;
        }
    }
    if (!f)
        return nullptr;
    // The stream buffer does the buffering (and the text mode); the handle
    // itself stays unbuffered so nothing lingers below it.
    std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

// Standard formatting, as a freshly made stream has it.
void ResetFormatting(std::ios& stream) {
    std::ios fresh(nullptr);
    stream.copyfmt(fresh);
}

} // namespace

FILECloserT::~FILECloserT() {
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
}

// ---------------------------------------------------------------------------

void FileBufT::attach(FILE* f, bool textMode) {
    f_ = f;
    text_ = textMode;
    reading_ = false;
    setg(in_, in_, in_);
    setp(nullptr, nullptr);
}

bool FileBufT::detach() {
    const bool ok = sync() == 0;
    f_ = nullptr;
    reading_ = false;
    setg(in_, in_, in_);
    setp(nullptr, nullptr);
    return ok;
}

bool FileBufT::WriteOut() {
    const size_t n = static_cast<size_t>(pptr() - pbase());
    bool ok = true;
    if (n > 0) {
        if (text_) {
            char wide[2 * kSize];
            size_t m = 0;
            for (const char* p = pbase(); p != pptr(); ++p) {
                if (*p == '\n')
                    wide[m++] = '\r';
                wide[m++] = *p;
            }
            ok = std::fwrite(wide, 1, m, f_) == m;
        } else {
            ok = std::fwrite(pbase(), 1, n, f_) == n;
        }
    }
    setp(out_, out_ + kSize);
    return ok;
}

long long FileBufT::ReadPosition() {
    long long pos = ftello(f_);
    if (pos < 0)
        return -1;
    for (const char* p = gptr(); p != egptr(); ++p)
        pos -= inBytes_[p - eback()];
    return pos;
}

bool FileBufT::LeaveReading() {
    if (!reading_)
        return true;
    const long long pos = ReadPosition();
    setg(in_, in_, in_);
    reading_ = false;
    // The C library wants a seek between reading and writing anyway.
    return pos >= 0 && fseeko(f_, pos, SEEK_SET) == 0;
}

FileBufT::int_type FileBufT::underflow() {
    if (!f_)
        return traits_type::eof();
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (pbase()) {
        const bool ok = pptr() == pbase() || WriteOut();
        std::fflush(f_);
        // Later writes come through overflow, which leaves reading first.
        setp(nullptr, nullptr);
        if (!ok)
            return traits_type::eof();
    }
    std::clearerr(f_);
    const size_t n = std::fread(in_, 1, kSize, f_);
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = in_[i];
        unsigned char bytes = 1;
        if (text_ && c == '\r') {
            if (i + 1 < n) {
                if (in_[i + 1] == '\n') {
                    c = '\n';
                    bytes = 2;
                    ++i;
                }
            } else {
                // CR at the end of the chunk: its partner may follow.
                const int next = std::fgetc(f_);
                if (next == '\n') {
                    c = '\n';
                    bytes = 2;
                } else if (next != EOF) {
                    std::ungetc(next, f_);
                }
            }
        }
        in_[m] = c;
        inBytes_[m] = bytes;
        ++m;
    }
    setg(in_, in_, in_ + m);
    reading_ = m > 0;
    if (m == 0)
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

FileBufT::int_type FileBufT::overflow(int_type c) {
    if (!f_ || !LeaveReading())
        return traits_type::eof();
    if (!pbase())
        setp(out_, out_ + kSize);
    else if (pptr() == epptr() && !WriteOut())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FileBufT::sync() {
    if (!f_ || !pbase())
        return 0;
    int result = 0;
    if (pptr() > pbase() && !WriteOut())
        result = -1;
    if (std::fflush(f_) != 0)
        result = -1;
    return result;
}

FileBufT::pos_type FileBufT::seekoff(off_type off, std::ios_base::seekdir dir,
                                     std::ios_base::openmode) {
    const pos_type failed = pos_type(off_type(-1));
    if (!f_)
        return failed;
    if (pbase() && pptr() > pbase() && !WriteOut())
        return failed;
    long long base = 0;
    int whence = SEEK_SET;
    if (dir == std::ios_base::cur) {
        base = reading_ ? ReadPosition() : ftello(f_);
        if (base < 0)
            return failed;
        if (off == 0)
            return pos_type(base); // only asking: buffers stay as they are
    } else if (dir == std::ios_base::end) {
        whence = SEEK_END;
    }
    setg(in_, in_, in_);
    reading_ = false;
    if (fseeko(f_, base + off, whence) != 0)
        return failed;
    const long long pos = ftello(f_);
    return pos < 0 ? failed : pos_type(pos);
}

FileBufT::pos_type FileBufT::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// ---------------------------------------------------------------------------

template <class Stream, std::ios_base::openmode Dir>
FileStreamT<Stream, Dir>::FileStreamT() : Stream(nullptr) {
    this->rdbuf(&buf_);
}

template <class Stream, std::ios_base::openmode Dir>
FileStreamT<Stream, Dir>::FileStreamT(const char* fileName, std::ios_base::openmode mode)
    : Stream(nullptr) {
    this->rdbuf(&buf_);
    Open(fileName ? UnicodeString(fileName) : UnicodeString(), mode);
}

template <class Stream, std::ios_base::openmode Dir>
FileStreamT<Stream, Dir>::FileStreamT(const char16_t* fileName, std::ios_base::openmode mode)
    : Stream(nullptr) {
    this->rdbuf(&buf_);
    Open(fileName ? UnicodeString(fileName) : UnicodeString(), mode);
}

template <class Stream, std::ios_base::openmode Dir>
FileStreamT<Stream, Dir>::FileStreamT(const wchar_t* fileName, std::ios_base::openmode mode)
    : Stream(nullptr) {
    this->rdbuf(&buf_);
    Open(fileName ? UnicodeString(fileName) : UnicodeString(), mode);
}

template <class Stream, std::ios_base::openmode Dir>
FileStreamT<Stream, Dir>::FileStreamT(const UnicodeString& fileName, std::ios_base::openmode mode)
    : Stream(nullptr) {
    this->rdbuf(&buf_);
    Open(fileName, mode);
}

template <class Stream, std::ios_base::openmode Dir> FileStreamT<Stream, Dir>::~FileStreamT() {
    close();
}

template <class Stream, std::ios_base::openmode Dir>
void FileStreamT<Stream, Dir>::Open(const UnicodeString& fileName, std::ios_base::openmode mode) {
    file = OpenFile(fileName, OpenModeText(mode | Dir));
    buf_.attach(file, !(mode & std::ios_base::binary));
    this->clear();
    finish_init(mode);
}

template <class Stream, std::ios_base::openmode Dir>
void FileStreamT<Stream, Dir>::finish_init(std::ios_base::openmode mode) {
    if (!file) {
        this->setstate(std::ios_base::badbit);
        return;
    }
    if (mode & std::ios_base::ate) {
        if constexpr (Dir == std::ios_base::in)
            this->seekg(0, std::ios_base::end);
        else
            this->seekp(0, std::ios_base::end);
    }
}

template <class Stream, std::ios_base::openmode Dir>
void FileStreamT<Stream, Dir>::open(const UnicodeString& fileName, std::ios_base::openmode mode) {
    close();
    ResetFormatting(*this);
    Open(fileName, mode);
}

template <class Stream, std::ios_base::openmode Dir> void FileStreamT<Stream, Dir>::close() {
    if (!file)
        return;
    const bool written = buf_.detach();
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (!written || !closed)
        this->setstate(std::ios_base::failbit);
}

template class FileStreamT<std::istream, std::ios_base::in>;
template class FileStreamT<std::ostream, std::ios_base::out>;

} // namespace UTF
