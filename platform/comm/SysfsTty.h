// Serial ttys as the kernel lists them under <sysfs>/class/tty, with the USB
// product text of the device behind each (searched upwards from the tty's
// device directory, as an adapter's interface sits below its USB device).
// The root is a parameter so tests point it at a tree of their own.
#pragma once

#include <string>
#include <vector>

struct SysfsTtyT {
    std::string name;       // "ttyUSB0"
    std::string driver;     // the tty device's driver ("ftdi_sio"), or ""
    std::string product;    // the USB product text, or "" when none
    std::string devicePath; // the tty's device directory, resolved
};

// Only ttys with a device directory (real ports), sorted by name; an
// unreadable root gives an empty list.
std::vector<SysfsTtyT> ListSysfsTtys(const std::string& sysfsRoot = "/sys");
