// The D2XX calls of the radio transmitter, over the tty the kernel's
// USB-serial driver makes of the adapter. A device is found by its USB
// product text in sysfs; its node is <dev dir>/<tty name>. Both roots are
// settings, so tests point them at a tree of their own whose node leads to a
// pty.
//
// Any status other than FT_OK is a failure. Handles are valid from FT_OpenEx
// until FT_Close; an unknown handle gives FT_INVALID_HANDLE.
#pragma once

#include <cstdint>
#include <string>

using FT_HANDLE = void*;
using FT_STATUS = std::uint32_t;

constexpr FT_STATUS FT_OK = 0;
constexpr FT_STATUS FT_INVALID_HANDLE = 1;
constexpr FT_STATUS FT_DEVICE_NOT_FOUND = 2;
constexpr FT_STATUS FT_DEVICE_NOT_OPENED = 3;
constexpr FT_STATUS FT_IO_ERROR = 4;
constexpr FT_STATUS FT_INVALID_PARAMETER = 6;
constexpr FT_STATUS FT_INVALID_BAUD_RATE = 7;

constexpr std::uint32_t FT_OPEN_BY_DESCRIPTION = 2;

constexpr unsigned char FT_BITS_7 = 7;
constexpr unsigned char FT_BITS_8 = 8;
constexpr unsigned char FT_STOP_BITS_1 = 0;
constexpr unsigned char FT_STOP_BITS_2 = 2;
constexpr unsigned char FT_PARITY_NONE = 0;
constexpr unsigned char FT_PARITY_ODD = 1;
constexpr unsigned char FT_PARITY_EVEN = 2;
constexpr unsigned char FT_PARITY_MARK = 3;
constexpr unsigned char FT_PARITY_SPACE = 4;

// Opens the first device whose USB product text equals the description
// (flags FT_OPEN_BY_DESCRIPTION, arg a NUL-terminated text).
FT_STATUS FT_OpenEx(void* arg, std::uint32_t flags, FT_HANDLE* handle);
FT_STATUS FT_SetBaudRate(FT_HANDLE handle, std::uint32_t baudRate);
FT_STATUS FT_SetDataCharacteristics(FT_HANDLE handle, unsigned char wordLength,
                                    unsigned char stopBits, unsigned char parity);
// Read and write time-outs in milliseconds.
FT_STATUS FT_SetTimeouts(FT_HANDLE handle, std::uint32_t readTimeout, std::uint32_t writeTimeout);
// Writes the block within the write time-out; written tells how many bytes left.
FT_STATUS FT_Write(FT_HANDLE handle, const void* buffer, std::uint32_t bytesToWrite,
                   std::uint32_t* bytesWritten);
FT_STATUS FT_Close(FT_HANDLE handle);

// Where devices are looked up: the sysfs root ("/sys") and the directory of
// the device nodes ("/dev").
void D2xxSetRoots(const std::string& sysfsRoot, const std::string& devDir);
std::string D2xxSysfsRoot();
std::string D2xxDevDir();
