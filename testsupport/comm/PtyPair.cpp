/*
 * Provides the pty that replaces a serial line, and a directory tree in which such a line looks
 * like a USB adapter. A test passes the pair's slave path to AddUsbSerial as the node, so a search
 * through the tree ends at the pty.
 */
#include "PtyPair.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

PtyPairT::PtyPairT() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // A throwing constructor runs no destructor, so the master is closed here by hand.
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        if (master_ >= 0)
            ::close(master_);
        throw std::runtime_error("no pseudo-terminal");
    }
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        throw std::runtime_error("no pseudo-terminal name");
    }
    slavePath_ = name;
    slaveKeep_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slaveKeep_ >= 0 && tcgetattr(slaveKeep_, &tio) == 0) {
        // Raw mode stops the terminal layer from echoing, translating carriage returns or holding
        // input back until a line ends.
        cfmakeraw(&tio);
        tcsetattr(slaveKeep_, TCSANOW, &tio);
    }
}

PtyPairT::~PtyPairT() {
    CloseMaster();
    if (slaveKeep_ >= 0)
        ::close(slaveKeep_);
}

void PtyPairT::CloseMaster() {
    if (master_ >= 0)
        ::close(master_);
    // Makes a second call harmless, such as the destructor's after a test closed the master.
    master_ = -1;
}

FakeSerialTreeT::FakeSerialTreeT(const std::string& root) : root_(root) {
    fs::create_directories(root_ + "/sys/class/tty");
    fs::create_directories(root_ + "/dev");
}

void FakeSerialTreeT::AddUsbSerial(const std::string& ttyName, const std::string& product,
                                   const std::string& nodePath, const std::string& driver) {
    // The counter gives each adapter a USB directory of its own: "1-1", then "1-2".
    const std::string usb = "1-" + std::to_string(next_++);
    const fs::path usbDir = fs::path(root_) / "sys/devices/pci0000:00/usb1" / usb;
    const fs::path port = usbDir / (usb + ":1.0") / ttyName;
    fs::create_directories(port);
    fs::create_directories(fs::path(root_) / "sys/bus/usb-serial/drivers" / driver);
    fs::create_symlink(fs::path(root_) / "sys/bus/usb-serial/drivers" / driver, port / "driver");
    std::ofstream(usbDir / "product") << product << "\n";
    const fs::path cls = fs::path(root_) / "sys/class/tty" / ttyName;
    fs::create_directories(cls);
    // create_symlink throws when the link exists, so a name must be removed before it is added
    // again.
    fs::create_symlink(port, cls / "device");
    fs::create_symlink(nodePath, fs::path(root_) / "dev" / ttyName);
}

void FakeSerialTreeT::Remove(const std::string& ttyName) {
    std::error_code ec;
    // Deletes the links, not their targets, so the USB directory stays. With ec, an absent name is
    // no error.
    fs::remove_all(fs::path(root_) / "sys/class/tty" / ttyName, ec);
    fs::remove(fs::path(root_) / "dev" / ttyName, ec);
}
