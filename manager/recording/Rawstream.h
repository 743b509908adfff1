// Thin byte file for raw streams: a file handle with a 64-bit byte position
// and a state word that keeps failures until the file is opened again or
// repositioned.
#pragma once

#include "UnicodeString.h"

#include <cstdint>

class RawByteStreamT {
public:
    // State flags.
    static constexpr int StateEof = 1;
    static constexpr int StateFailed = 4;

    RawByteStreamT() = default;
    virtual ~RawByteStreamT() = default;
    RawByteStreamT(const RawByteStreamT&) = delete;
    RawByteStreamT& operator=(const RawByteStreamT&) = delete;

    // Reads and discards n bytes (stops at the first failure or end of file).
    virtual void Skip(int n);

    // Reads n bytes: n when all were read; the state without reading when it
    // is not 0; 1 at end of file (end-of-file flag set); the number of bytes
    // read when fewer came (failed state, position unchanged); 0 on failure.
    int Read(void* buffer, int n);

    int GetState() const { return state_; }
    std::uint64_t GetPosition() const { return position_; }
    // The file descriptor, -1 when closed.
    int GetHandle() const { return handle_; }

protected:
    int handle_ = -1;
    std::uint64_t position_ = 0;
    int state_ = StateFailed;
};

class RawByteFileT : public RawByteStreamT {
public:
    // Open mode bits.
    static constexpr int ModeRead = 1;
    static constexpr int ModeWrite = 2; // creates a missing file, never truncates
    static constexpr int ModeWrite8 = 8;
    static constexpr int ModeWrite16 = 16;
    // With write access: the file starts empty (an existing one is cut).
    static constexpr int ModeEmpty = 128;

    RawByteFileT() = default;
    ~RawByteFileT() override;

    // Closes the current file and opens name; 0, or -1 when no handle was
    // obtained (an empty name, or a second try 20 ms later failed too).
    int Open(const UnicodeString& name, int mode);
    int Close();
    // Writes all n bytes, retrying partial writes: 0, or -1 when the state
    // was not 0 or the system refused (the failed state is then set).
    int Write(const void* buffer, int n);
    // Forces the written bytes to the disk: 0, or -1 (failed state set).
    int Flush();
    // origin 0 begin, 1 current, 2 end. Clears the state; 0, or -1 for
    // another origin. A refused move sets the failed state.
    int Seek(std::int64_t offset, int origin);
    // Seek(n, 1).
    void Skip(int n) override;

    const UnicodeString& GetName() const { return name_; }
    // Bytes written since the file was opened (the export's progress).
    std::uint64_t GetBytesWritten() const { return bytesWritten_; }
    // File size cache for readers: -1 until filled; every Open and Close
    // resets it.
    std::int64_t GetSizeCache() const { return sizeCache_; }
    void SetSizeCache(std::int64_t size) { sizeCache_ = size; }
    // The file's size, asked of the system once and kept; the kept value
    // when the file is not open; 0 (kept) when the system refuses.
    std::int64_t GetSize();
    // Cuts the file at position when it is longer (moving there first); a
    // refused cut sets the failed state. The kept size is not updated.
    void Truncate(std::int64_t position);
    // Forgets end of file and failures, then moves to position.
    void ClearErrorAndSeek(std::int64_t position);

private:
    UnicodeString name_;
    std::int64_t sizeCache_ = -1;
    std::uint64_t bytesWritten_ = 0;
};
