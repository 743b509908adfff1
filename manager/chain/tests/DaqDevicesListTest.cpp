// The device list file "Devices.ini": creation, version repair with a kept
// copy, and the entries of front ends that are listed but not plugged in.
#include "DaqDevicesFixture.h"

#include "SysUtils.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Writes a Devices.ini into the test's own directory, makes a manager on it and checks what the
// manager knows and what the file then holds. The manager reads, repairs or creates the list in
// its constructor, so the file has to be in place before Make(). Contents are compared in two
// ways: as parsed keys through ListOnDisk, and byte for byte through ReadFile where a kept copy
// must equal the old file.
class DaqDevicesListTest : public DaqDevicesTest {
protected:
    // Binary mode keeps the \r\n line ends for the byte comparisons. A file that cannot be opened
    // gives an empty string.
    std::string ReadFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Looks up without inserting and returns null for an unknown section. The manager must exist,
    // and the pointer lasts no longer than its map entry.
    const DeviceInfo* Known(const char* section) const {
        const auto& known = manager->GetKnownDevices();
        auto it = known.find(section);
        return it == known.end() ? nullptr : &it->second;
    }
};

TEST_F(DaqDevicesListTest, MissingFileIsCreatedAtVersionOne) {
    Make();
    ASSERT_TRUE(std::filesystem::exists(ListPath()));
    auto list = ListOnDisk();
    EXPECT_EQ(list->ReadInteger("General", "MajorVersion", 0), 1);
    // The default of -1 differs from the expected 0, so a missing key cannot pass for a written
    // one.
    EXPECT_EQ(list->ReadInteger("General", "MinorVersion", -1), 0);
    EXPECT_TRUE(manager->GetKnownDevices().empty());
    // Nothing to keep aside from a file that held nothing.
    EXPECT_FALSE(std::filesystem::exists(tmp.file("Devices.Backup.ini")));
}

TEST_F(DaqDevicesListTest, ListOfAnotherVersionIsKeptAsideAndStartedAnew) {
    struct Case {
        const char* name;
        const char* general;
    };
    // Major version 1 is the one that is accepted. Lower, higher and absent ones all lead to a new
    // list, even where the device section itself is well formed.
    const Case cases[] = {
        {"no version", "[General]\r\nMinorVersion=3\r\n"},
        {"version 0", "[General]\r\nMajorVersion=0\r\n"},
        {"newer version", "[General]\r\nMajorVersion=2\r\n"},
        {"no General", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy left by the previous turn would push the next one to "Devices.Backup(1).ini", and
        // the comparison below would read the old file.
        std::filesystem::remove(tmp.file("Devices.Backup.ini"));
        const std::string old =
            std::string(c.general) + "[ZDQ7 #5]\r\nSN=5\r\nType=3\r\nNumCh=2\r\n";
        WriteList(old);
        Make();
        EXPECT_TRUE(manager->GetKnownDevices().empty());
        EXPECT_EQ(manager->GetTypeTable()[1].ListedCount, 0);
        auto list = ListOnDisk();
        EXPECT_FALSE(list->SectionExists("ZDQ7 #5"));
        EXPECT_EQ(list->ReadInteger("General", "MajorVersion", 0), 1);
        EXPECT_EQ(list->ReadInteger("General", "MinorVersion", -1), 0);
        EXPECT_EQ(ReadFile(tmp.file("Devices.Backup.ini")), old);
        manager.reset();
    }
}

TEST_F(DaqDevicesListTest, KeptCopyHoldsTheOldBytesAndNeverOverwritesAnEarlierOne) {
    const std::string old = "[General]\r\nMajorVersion=7\r\n\r\n[ZDQ7 #5]\r\nSN=5\r\nType=3\r\n";
    WriteList(old);
    {
        std::ofstream earlier(tmp.file("Devices.Backup.ini"), std::ios::binary);
        earlier << "earlier";
    }
    Make();
    EXPECT_EQ(ReadFile(tmp.file("Devices.Backup.ini")), "earlier");
    // The plain name is taken, so the copy moves on to the number 1 and the earlier file keeps its
    // contents.
    EXPECT_EQ(ReadFile(tmp.file("Devices.Backup(1).ini")), old);
    EXPECT_GE(LogCount("Devices.Backup(1).ini"), 1);
}

TEST_F(DaqDevicesListTest, FailedWriteOnAFullDiskCreatesNothingAndKeepsTheOldFile) {
    // These 27 bytes set the size limit below. The new list needs at least 37 characters for its
    // section line and two version keys, so the copy fits and the list does not.
    const std::string old = "[General]\r\nMajorVersion=7\r\n";
    struct Case {
        const char* what;
        bool existed;
    };
    for (const Case& c : {Case{"no list yet", false}, Case{"a list of another version", true}}) {
        SCOPED_TRACE(c.what);
        // Empties the directory between the turns, so that the file count below covers this turn
        // alone.
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
            std::filesystem::remove(entry.path());
        if (c.existed)
            WriteList(old);
        {
            // Room for the kept copy of the old list, not for the new one.
            ScopedFileSizeLimitT limit(old.size());
            // If the limit could not be set, the write would succeed and the test would prove
            // nothing. The limit ends with this block, which gives the later write its room.
            ASSERT_TRUE(limit.ok());
            Make();
        }
        EXPECT_GE(LogCount("Devices.ini"), 1);
        if (c.existed) {
            EXPECT_EQ(ReadFile(ListPath()), old);
            EXPECT_EQ(ReadFile(tmp.file("Devices.Backup.ini")), old);
        }
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
            names.push_back(entry.path().filename().string());
        // The old list and its copy, or nothing at all: a failed write leaves no partial or
        // temporary file behind.
        EXPECT_EQ(names.size(), c.existed ? 2u : 0u);
        // With room again the list is written whole.
        EXPECT_TRUE(manager->WriteDeviceList());
        // The same manager wrote this: it kept the new list in memory through the failed write,
        // and nothing had to be loaded again.
        EXPECT_EQ(ListOnDisk()->ReadInteger("General", "MajorVersion", 0), 1);
        manager.reset();
    }
}

TEST_F(DaqDevicesListTest, CurrentListFillsTheKnownDevices) {
    WriteList("[General]\nMajorVersion=1\nMinorVersion=0\n"
              "[ZDQ7 #10]\nSN=10\nType=3\nNumCh=2\n"
              "[ZDK6 #11]\nSN=11\nType=5\n"
              "[ZDR5 #12]\nSN=12\nType=2\nNumCh=8\n"
              "[ZDQ7 #13]\nSN=13\nType=3\nNumCh=2\n");
    Make();
    const auto& known = manager->GetKnownDevices();
    EXPECT_EQ(known.size(), 4u);
    // The version section shares the file with the front ends but must not be taken for one.
    EXPECT_EQ(known.count("General"), 0u);
    ASSERT_NE(Known("ZDK6 #11"), nullptr);
    // No "NumCh": two offline channels.
    EXPECT_EQ(Known("ZDK6 #11")->inputs.size(), 2u);
    EXPECT_EQ(Known("ZDK6 #11")->name, UnicodeString("ZDK6 #11"));
    EXPECT_EQ(Known("ZDK6 #11")->device, nullptr);
    EXPECT_EQ(Known("ZDR5 #12")->inputs.size(), 8u);
    const auto& table = manager->GetTypeTable();
    // Rows are the type less 2: the ZDR5 of type 2 counts in row 0, the two ZDQ7 of type 3 in row
    // 1, the ZDK6 of type 5 in row 3.
    EXPECT_EQ(table[0].ListedCount, 1);
    EXPECT_EQ(table[1].ListedCount, 2);
    EXPECT_EQ(table[3].ListedCount, 1);
    EXPECT_EQ(table[1].OpenCount, 0);
    // The file stays as it was.
    EXPECT_TRUE(ListOnDisk()->SectionExists("ZDQ7 #13"));
}

TEST_F(DaqDevicesListTest, ReadDeviceEntryChecksEveryKey) {
    struct Case {
        const char* name;
        const char* keys;
        int result;
        int slots; // -1: not entered
        int row;   // type row counted, or -1
        bool logged;
    };
    // A missing serial number skips the entry but still returns 0, while a type that is missing or
    // outside 2 to 8 returns -105. A channel count outside 1 to 255 falls back to two channels
    // with a log line; a missing or non-numeric one does so silently.
    const Case cases[] = {
        {"complete", "SN=1\nType=3\nNumCh=4\n", 0, 4, 1, false},
        {"no serial number", "Type=3\nNumCh=4\n", 0, -1, -1, false},
        {"no type", "SN=1\nNumCh=4\n", -105, -1, -1, false},
        {"type below the table", "SN=1\nType=1\n", -105, -1, -1, true},
        {"type above the table", "SN=1\nType=9\n", -105, -1, -1, true},
        {"last row", "SN=1\nType=8\n", 0, 2, 6, false},
        {"no channel count", "SN=1\nType=2\n", 0, 2, 0, false},
        {"no channels", "SN=1\nType=3\nNumCh=0\n", 0, 2, 1, true},
        {"negative channels", "SN=1\nType=3\nNumCh=-3\n", 0, 2, 1, true},
        {"too many channels", "SN=1\nType=3\nNumCh=256\n", 0, 2, 1, true},
        {"most channels", "SN=1\nType=3\nNumCh=255\n", 0, 255, 1, false},
        {"channel count not a number", "SN=1\nType=3\nNumCh=x\n", 0, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteList(std::string("[General]\nMajorVersion=1\n[Dev]\n") + c.keys);
        // Each case must see its own log lines only.
        LogCaptureT::Lines().clear();
        Make();
        const DeviceInfo* info = Known("Dev");
        EXPECT_EQ(info != nullptr, c.slots >= 0);
        if (info) {
            EXPECT_EQ(static_cast<int>(info->inputs.size()), c.slots);
        }
        for (int row = 0; row < TForm_DAQManager::TypeRows; ++row)
            EXPECT_EQ(manager->GetTypeTable()[row].ListedCount, row == c.row ? 1 : 0) << row;
        // The constructor has read the entry once already and passes no result on, so the code is
        // taken from this second read.
        EXPECT_EQ(manager->ReadDeviceEntry("Dev"), c.result);
        // The search is for part of a line, so a line that names Devices.ini would count here too.
        // The cases without logging therefore also need a load that says nothing of the file.
        EXPECT_EQ(LogCount("Dev") > 0, c.logged);
        // A second read replaces the entry without counting it again.
        for (int row = 0; row < TForm_DAQManager::TypeRows; ++row)
            EXPECT_EQ(manager->GetTypeTable()[row].ListedCount, row == c.row ? 1 : 0) << row;
        manager.reset();
    }
}

TEST_F(DaqDevicesListTest, UnreadableListIsNeverOverwritten) {
    // A directory where the file should be cannot be read as a list.
    std::filesystem::create_directory(ListPath());
    // The training edition gives the manager four devices to enter, so there is something to write
    // and the refusal is really put to the test.
    TForm_DAQManager& m = MakeTraining();
    EXPECT_GE(LogCount("Devices.ini"), 1);
    EXPECT_TRUE(m.GetKnownDevices().empty());
    m.StartDevices();
    EXPECT_EQ(m.GetDeviceCount(), 4);
    EXPECT_FALSE(m.WriteDeviceList());
    // Destroying the manager must not replace the directory either.
    manager.reset();
    EXPECT_TRUE(std::filesystem::is_directory(ListPath()));
}

TEST_F(DaqDevicesListTest, ListWithoutConfigurationDirectoryStaysInMemory) {
    host.ConfigDir = "";
    TForm_DAQManager& m = Make();
    // Without a directory there is still a list object to work with; only writing it reports
    // failure.
    ASSERT_NE(m.GetDeviceList(), nullptr);
    EXPECT_FALSE(m.WriteDeviceList());
    EXPECT_FALSE(std::filesystem::exists(ListPath()));
}

TEST_F(DaqDevicesListTest, WriteFailureIsReportedNotThrown) {
    TForm_DAQManager& m = Make();
    // The directory goes away: the list cannot be written any more.
    std::filesystem::remove_all(tmp.path());
    EXPECT_FALSE(m.WriteDeviceList());
    EXPECT_GE(LogCount("Devices.ini"), 1);
    // Destroyed while the directory is still missing, so the destructor has to get by without it
    // as well. The directory is put back only afterwards.
    manager.reset();
    std::filesystem::create_directories(tmp.path());
}

} // namespace
