// The serial layer against pty pairs: line definitions, reads that end by
// count, end character, time-out or stop, a hung-up line, the sysfs listing
// and the D2XX calls that find a device by its USB product text.
#include "D2xx.h"
#include "FHZSimulator.h"
#include "PtyPair.h"
#include "SerialPort.h"
#include "SysfsTty.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot upset the limits checked
// below.
long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A failed ASSERT leaves only this helper, not the test that called it; it needs a function
// returning void.
void WriteMaster(int fd, const char* text) {
    ASSERT_EQ(::write(fd, text, std::strlen(text)), static_cast<ssize_t>(std::strlen(text)));
}

// Each text is parsed into a fresh line, so no case sees the result of the one before.
TEST(SerialPortTest, BuildLineParsesOrRefuses) {
    struct Case {
        const char* def;
        bool ok;
        int baud;
        char parity;
        int bits;
        int stop;
    };
    // The refused texts cover a part too few and too many, a rate without a speed constant, a
    // wrong parity letter, data and stop bits out of range, a sign and an empty text.
    const Case cases[] = {
        {"9600,n,8,1", true, 9600, 'n', 8, 1},
        {" 19200 , E , 7 , 2 ", true, 19200, 'e', 7, 2},
        {"115200,o,8,1", true, 115200, 'o', 8, 1},
        {"9600,n,8", false, 0, 0, 0, 0},
        {"9600,n,8,1,1", false, 0, 0, 0, 0},
        {"9601,n,8,1", false, 0, 0, 0, 0},
        {"9600,x,8,1", false, 0, 0, 0, 0},
        {"9600,n,9,1", false, 0, 0, 0, 0},
        {"9600,n,8,3", false, 0, 0, 0, 0},
        {"-9600,n,8,1", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SerialLineT line;
        // Differs from the default of -1, so the check below shows that BuildLine leaves it as it
        // was.
        line.eofChar = 13;
        ASSERT_EQ(SerialPortT::BuildLine(c.def, line), c.ok) << c.def;
        if (c.ok) {
            EXPECT_EQ(line.baud, c.baud) << c.def;
            EXPECT_EQ(line.parity, c.parity) << c.def;
            EXPECT_EQ(line.dataBits, c.bits) << c.def;
            EXPECT_EQ(line.stopBits, c.stop) << c.def;
            EXPECT_EQ(line.eofChar, 13) << c.def;
        } else {
            // 9600 is the default of a fresh SerialLineT. The case with 9601 tests this hardest:
            // that number parses and is refused only afterwards, so it must not have reached the
            // caller's line.
            EXPECT_EQ(line.baud, 9600) << c.def << ": a refused text changes nothing";
        }
    }
}

// Exclusion has to work within one process too: the lock belongs to each separate open of the tty,
// so b is refused while a holds it and gets it once a is closed.
TEST(SerialPortTest, OpenIsExclusiveAndRefusesNonTtys) {
    PtyPairT pty;
    SerialPortT a;
    ASSERT_TRUE(a.Open(pty.SlavePath()));
    SerialPortT b;
    EXPECT_FALSE(b.Open(pty.SlavePath()));
    a.Close();
    EXPECT_TRUE(b.Open(pty.SlavePath()));
    SerialPortT c;
    // /dev/null can be opened but is no tty, while the next path fails in the open itself. Both
    // leave c closed, which the write and SetLine below rely on.
    EXPECT_FALSE(c.Open("/dev/null"));
    EXPECT_FALSE(c.Open("/nonexistent/tty"));
    size_t n = 0;
    EXPECT_FALSE(c.Write("x", 1, n));
    EXPECT_FALSE(c.SetLine(SerialLineT{}));
}

// The parts build on each other: one text is sent once, and three reads take it in turn, each
// ending for another reason.
TEST(SerialPortTest, ReadEndsAtEndCharacterCountOrTimeout) {
    PtyPairT pty;
    SerialPortT port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    SerialLineT line;
    line.eofChar = '\r';
    ASSERT_TRUE(port.SetLine(line));
    ASSERT_TRUE(port.SetTimeouts(300, 100));

    // Eight bytes go out at once; the first read must return the four up to and including '\r' and
    // leave "rest" waiting in the tty.
    WriteMaster(pty.MasterFd(), "!01\rrest");
    char buf[64] = {};
    size_t got = 0;
    ASSERT_TRUE(port.Read(buf, sizeof buf, got));
    EXPECT_EQ(std::string(buf, got), "!01\r");

    // "rest" has no end character: up to the count asked for...
    ASSERT_TRUE(port.Read(buf, 2, got));
    EXPECT_EQ(std::string(buf, got), "re");
    // ...then the time-out ends the read with what arrived.
    const auto start = Clock::now();
    ASSERT_TRUE(port.Read(buf, sizeof buf, got));
    EXPECT_EQ(std::string(buf, got), "st");
    // The read time-out is 300 ms; the lower limit of 250 leaves some room for rounding and
    // scheduling.
    EXPECT_GE(ElapsedMs(start), 250);

    // Raw bytes pass unchanged (no line discipline on either side).
    size_t written = 0;
    const unsigned char raw[] = {0x81, 0x0D, 0x0A, 0x00, 0x11, 0x03};
    ASSERT_TRUE(port.Write(raw, sizeof raw, written));
    EXPECT_EQ(written, sizeof raw);
    unsigned char back[16] = {};
    ssize_t r = 0;
    for (int i = 0; i < 100 && r < static_cast<ssize_t>(sizeof raw); ++i)
        r += ::read(pty.MasterFd(), back + r, sizeof back - static_cast<size_t>(r));
    ASSERT_EQ(r, static_cast<ssize_t>(sizeof raw));
    EXPECT_EQ(std::memcmp(back, raw, sizeof raw), 0);

    ASSERT_TRUE(port.PurgeRx());
}

// The stop function turns true after 100 ms while the time-out is 5000. Read asks it about every
// 50 ms, so the call should end at some 100 to 150 ms, and the limit of 300 leaves room for a busy
// machine.
TEST(SerialPortTest, StopEndsALongReadQuickly) {
    PtyPairT pty;
    SerialPortT port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    ASSERT_TRUE(port.SetTimeouts(5000, 100));
    const auto start = Clock::now();
    char buf[8];
    size_t got = 0;
    EXPECT_TRUE(port.Read(buf, sizeof buf, got, [&] { return ElapsedMs(start) >= 100; }));
    // A stopped read counts as a success with no bytes.
    EXPECT_EQ(got, 0u);
    EXPECT_LT(ElapsedMs(start), 300);
}

// A read that merely times out returns true, so the false expected here shows that the hang-up was
// told apart from a silent line.
TEST(SerialPortTest, HungUpLineFailsReadsAndWrites) {
    PtyPairT pty;
    SerialPortT port;
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    ASSERT_TRUE(port.SetTimeouts(200, 100));
    pty.CloseMaster();
    char buf[8];
    size_t got = 0;
    EXPECT_FALSE(port.Read(buf, sizeof buf, got));
    size_t written = 0;
    EXPECT_FALSE(port.Write("abc", 3, written));
}

TEST(SysfsTtyTest, ListsPortsWithDriverAndUsbProduct) {
    TempDirT dir;
    FakeSerialTreeT tree(dir.path());
    // Added in reverse order, so the checks by index below also prove the sorting by name.
    tree.AddUsbSerial("ttyUSB1", "ELV FHZ 1300 PC", "/dev/null");
    tree.AddUsbSerial("ttyUSB0", "USB-RS485 Adapter", "/dev/null", "pl2303");
    // A virtual tty without a device directory is not a port.
    std::filesystem::create_directories(dir.path() + "/sys/class/tty/tty0");

    const auto ttys = ListSysfsTtys(tree.SysfsRoot());
    ASSERT_EQ(ttys.size(), 2u);
    EXPECT_EQ(ttys[0].name, "ttyUSB0");
    EXPECT_EQ(ttys[0].driver, "pl2303");
    EXPECT_EQ(ttys[0].product, "USB-RS485 Adapter");
    EXPECT_EQ(ttys[1].name, "ttyUSB1");
    EXPECT_EQ(ttys[1].driver, "ftdi_sio");
    EXPECT_EQ(ttys[1].product, "ELV FHZ 1300 PC");

    // A root that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListSysfsTtys(dir.path() + "/missing").empty());
}

// The roots are settings of the whole process, so they are pointed at the fake tree before each
// test and put back after it; otherwise later tests would look in a directory that is gone.
class D2xxTest : public ::testing::Test {
protected:
    void SetUp() override { D2xxSetRoots(tree.SysfsRoot(), tree.DevDir()); }
    void TearDown() override { D2xxSetRoots("/sys", "/dev"); }
    // Must stay ahead of tree, which is built from its path: members are set up in the order they
    // are declared.
    TempDirT dir;
    FakeSerialTreeT tree{dir.path()};
};

// Goes through a handle's whole life: refused opens, settings, a block written to the simulator at
// the pty's other end, a second open, and use after the close.
TEST_F(D2xxTest, OpensByProductTextAndWritesBlocks) {
    PtyPairT pty;
    FHZSimulatorT sim(pty.MasterFd());
    // Comes first in the listing, so the open below has to pass over it by its product text.
    tree.AddUsbSerial("ttyUSB0", "Other Device", "/dev/null");
    tree.AddUsbSerial("ttyUSB3", "ELV FHZ 1300 PC", pty.SlavePath());

    FT_HANDLE h = nullptr;
    EXPECT_EQ(FT_OpenEx(const_cast<char*>("ELV FHZ 1000 PC"), FT_OPEN_BY_DESCRIPTION, &h),
              FT_DEVICE_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
    // The adapter is there, but other flags are refused before any lookup.
    EXPECT_EQ(FT_OpenEx(const_cast<char*>("ELV FHZ 1300 PC"), 1, &h), FT_INVALID_PARAMETER);
    ASSERT_EQ(FT_OpenEx(const_cast<char*>("ELV FHZ 1300 PC"), FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(FT_SetBaudRate(h, 9600), FT_OK);
    // No speed constant exists for 12345, so the port refuses it and the device stays at 9600.
    EXPECT_EQ(FT_SetBaudRate(h, 12345), FT_INVALID_BAUD_RATE);
    EXPECT_EQ(FT_SetDataCharacteristics(h, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE), FT_OK);
    EXPECT_EQ(FT_SetDataCharacteristics(h, 9, FT_STOP_BITS_1, FT_PARITY_NONE),
              FT_INVALID_PARAMETER);
    EXPECT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);

    const unsigned char telegram[] = {0x81, 0x09, 0x04, 0x93, 0x02, 0x01,
                                      0x01, 0x20, 0x4E, 0x10, 0x11};
    std::uint32_t written = 0;
    ASSERT_EQ(FT_Write(h, telegram, sizeof telegram, &written), FT_OK);
    EXPECT_EQ(written, sizeof telegram);
    // ASSERT, as the next line reads the first telegram and needs the list to hold one.
    ASSERT_TRUE(sim.WaitForTelegrams(1, 1000));
    EXPECT_TRUE(sim.Telegrams()[0].checksumOk);
    EXPECT_EQ(sim.Socket(0x20, 0x4E, 0x10), 1);

    // The adapter is held exclusively while open.
    FT_HANDLE second = nullptr;
    // Not FT_DEVICE_NOT_FOUND: the product text matched, but the port could not be opened a second
    // time.
    EXPECT_EQ(FT_OpenEx(const_cast<char*>("ELV FHZ 1300 PC"), FT_OPEN_BY_DESCRIPTION, &second),
              FT_DEVICE_NOT_OPENED);

    EXPECT_EQ(FT_Close(h), FT_OK);
    // The old handle is only compared with the table's keys, so using it after the close gives a
    // status and touches no freed device.
    EXPECT_EQ(FT_Close(h), FT_INVALID_HANDLE);
    EXPECT_EQ(FT_Write(h, telegram, sizeof telegram, &written), FT_INVALID_HANDLE);
    EXPECT_EQ(FT_SetBaudRate(nullptr, 9600), FT_INVALID_HANDLE);
}

// The failure may come from the write or from the wait after it, so any status but FT_OK will do.
// The close still succeeds, as FT_Close fails only for an unknown handle.
TEST_F(D2xxTest, WriteOnAHungUpLineFails) {
    PtyPairT pty;
    tree.AddUsbSerial("ttyUSB0", "ELV FHZ 1000 PC", pty.SlavePath());
    FT_HANDLE h = nullptr;
    ASSERT_EQ(FT_OpenEx(const_cast<char*>("ELV FHZ 1000 PC"), FT_OPEN_BY_DESCRIPTION, &h), FT_OK);
    ASSERT_EQ(FT_SetTimeouts(h, 100, 100), FT_OK);
    pty.CloseMaster();
    const unsigned char b[] = {1, 2, 3};
    std::uint32_t written = 0;
    EXPECT_NE(FT_Write(h, b, sizeof b, &written), FT_OK);
    EXPECT_EQ(FT_Close(h), FT_OK);
}

} // namespace
