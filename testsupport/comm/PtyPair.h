// A pseudo-terminal pair standing in for a serial line: the program under
// test opens the slave path like a serial device, a simulator serves the
// master side. The pair keeps a slave descriptor of its own, so the master
// does not see a hang-up while the program has the line closed.
#pragma once

#include <string>

class PtyPairT {
public:
    // Throws std::runtime_error when no pty can be had.
    PtyPairT();
    ~PtyPairT();
    PtyPairT(const PtyPairT&) = delete;
    PtyPairT& operator=(const PtyPairT&) = delete;

    int MasterFd() const { return master_; }
    const std::string& SlavePath() const { return slavePath_; }
    // Closes the master side: the line hangs up, writes on the slave fail.
    void CloseMaster();

private:
    int master_ = -1;
    int slaveKeep_ = -1;
    std::string slavePath_;
};

// A fake sysfs tree and device directory under root: each added adapter is
// root/sys/class/tty/<name>/device leading into a USB device directory with
// its "product" file, and root/dev/<name> a link to the given node (a pty's
// slave path).
class FakeSerialTreeT {
public:
    explicit FakeSerialTreeT(const std::string& root);
    void AddUsbSerial(const std::string& ttyName, const std::string& product,
                      const std::string& nodePath, const std::string& driver = "ftdi_sio");
    void Remove(const std::string& ttyName);
    std::string SysfsRoot() const { return root_ + "/sys"; }
    std::string DevDir() const { return root_ + "/dev"; }

private:
    std::string root_;
    int next_ = 1;
};
