// One serial line on a tty, opened exclusively in raw mode.
//
// Time-outs are totals per call. Reads end when the buffer is full, the
// end-of-line character (when set) arrived, the read time-out ran out, or a
// stop function returns true (checked at least every 100 ms), so a worker
// that owns the port always ends soon after it is told to.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct SerialLineT {
    int baud = 9600;
    int dataBits = 8;  // 5..8
    char parity = 'n'; // 'n', 'e', 'o', 'm', 's'
    int stopBits = 1;  // 1 or 2
    int eofChar = -1;  // 0..255: a read ends after this byte; -1: none
};

class SerialPortT {
public:
    SerialPortT() = default;
    ~SerialPortT();
    SerialPortT(const SerialPortT&) = delete;
    SerialPortT& operator=(const SerialPortT&) = delete;

    // false when the path cannot be opened as a tty or another process
    // holds it exclusively.
    bool Open(const std::string& devicePath);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    const std::string& Path() const { return path_; }

    // "9600,n,8,1" (baud, parity, data bits, stop bits; blanks allowed) into
    // line parameters; false for text that does not parse or values out of
    // range. The eof character is left as it is.
    static bool BuildLine(const std::string& def, SerialLineT& line);
    // Applies the line; false for a closed port, an unsupported baud rate or
    // a refused tcsetattr.
    bool SetLine(const SerialLineT& line);
    // Totals in milliseconds; negative values are refused.
    bool SetTimeouts(int readTotalMs, int writeTotalMs);

    // Discard what was received / what waits to be sent.
    bool PurgeRx();
    bool PurgeTx();

    // Writes n bytes, waiting at most the write time-out; written tells how
    // many left. false for a closed port, an I/O error or a time-out before
    // everything was written.
    bool Write(const void* data, std::size_t n, std::size_t& written);
    // Reads up to max bytes (see above); false only for a closed port or an
    // I/O error (EIO when the far side hung up).
    bool Read(void* buf, std::size_t max, std::size_t& got, const std::function<bool()>& stop = {});

private:
    int fd_ = -1;
    std::string path_;
    int eofChar_ = -1;
    int readTimeoutMs_ = 0;
    int writeTimeoutMs_ = 0;
};
