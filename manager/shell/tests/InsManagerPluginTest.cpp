// Plug-in scan and the registry of instrument types.
#include "InsManagerFixture.h"

#include "SoftwareNumbers.h"
#include "SysUtils.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace insmanager_test {
namespace {

using Perms = fs::perms;
// Full access for the owner and none for group or others. The cases below add a single foreign bit
// to it, so a refusal or warning can be traced to that bit alone.
constexpr Perms OwnerOnly = Perms::owner_read | Perms::owner_write | Perms::owner_exec;

// Gives the bare file name, so a check does not depend on where the temporary folder lies. It
// reads through type.DLL, so the type must have its library record.
std::string FileNameOf(const InstrumentDataT& type) {
    return fs::path(type.DLL->FileName.ToUtf8()).filename().string();
}

// One file offers two types here. The keys are gathered by walking the registry, so the check
// covers the order as well as the numbers.
TEST_F(InsManagerTest, ScanRegistersTheTypesOfAPluginAscendingWithItsVersions) {
    plugins.Put(TestPluginFile(), "instruments.pxi");
    Scan();

    ASSERT_EQ(manager->Types.size(), 2u);
    std::vector<std::uint32_t> keys;
    for (const auto& [number, type] : manager->Types)
        keys.push_back(number);
    EXPECT_EQ(keys, (std::vector<std::uint32_t>{410, 450}));

    const InstrumentDataT& pro = Type(410);
    const InstrumentDataT& pro3d = Type(450);
    // Both types came from the same file, so they must share one library record. The pointers are
    // compared, not the contents.
    EXPECT_EQ(pro.DLL, pro3d.DLL);
    ASSERT_NE(pro.DLL, nullptr);
    EXPECT_TRUE(pro.DLL->Loaded);
    EXPECT_NE(pro.DLL->Module, nullptr);
    EXPECT_EQ(FileNameOf(pro), "instruments.pxi");
    EXPECT_EQ(pro.SoftwareNumber, 410u);
    // The expected name is built from the name table, not written out: the name for 410, a blank,
    // then major and minor version joined by a dot. Versions 1 and 9 give " 1.9", which the next
    // two lines check as numbers.
    EXPECT_EQ(pro.Name, UnicodeString(manager->SoftwareNames->GetSoftwareName(410u)) + " 1.9");
    EXPECT_EQ(pro.MajorVersion, 1);
    EXPECT_EQ(pro.MinorVersion, 9);
    // A scan only registers the type. Inputs and instances must still be empty, while Scanned
    // already reports that the scan took place.
    EXPECT_TRUE(pro.AnalogInputs.empty());
    EXPECT_TRUE(pro.Instances.empty());
    EXPECT_TRUE(manager->Scanned);
}

TEST_F(InsManagerTest, ALaterPluginReplacesTheRecordOfAnEarlierOneWhole) {
    // b.pxi is written before a.pxi on purpose. If the order of creation decided, a.pxi would win,
    // so the result below can only come from sorting by name.
    plugins.Put(TestPluginFile(), "b.pxi");
    plugins.Put(TestPluginFile(), "a.pxi");
    Scan();

    // Names are taken in sorted order, so b.pxi comes last and wins.
    EXPECT_EQ(FileNameOf(Type(410)), "b.pxi");
    EXPECT_EQ(FileNameOf(Type(450)), "b.pxi");
    // The same record for both types shows that nothing of a.pxi is left in either entry: a
    // mixture would give two different records.
    EXPECT_EQ(Type(410).DLL, Type(450).DLL);
}

// Runs one scan per case and checks two things: whether type 410 is registered, and what was
// logged. Level -1 demands an empty log, and any other level demands at least one line of that
// level with source 3. Files that are merely not candidates, such as hidden ones, are passed over
// silently, while refused ones leave a line.
TEST_F(InsManagerTest, OnlyVisibleRegularPluginFilesOfAPrivateFolderAreLoaded) {
    struct Case {
        const char* what;
        std::function<void(TempDir&)> prepare;
        bool loaded;
        int level; // expected log level, -1 none
    };
    const std::vector<Case> cases = {
        {"plain file", [](TempDir& d) { d.Put(TestPluginFile(), "p.pxi"); }, true, -1},
        {"upper-case extension", [](TempDir& d) { d.Put(TestPluginFile(), "P.PXI"); }, true, -1},
        {"hidden file", [](TempDir& d) { d.Put(TestPluginFile(), ".p.pxi"); }, false, -1},
        {"other extension", [](TempDir& d) { d.Put(TestPluginFile(), "p.so"); }, false, -1},
        {"directory named .pxi",
         [](TempDir& d) {
             fs::create_directory(d.Path() / "d.pxi");
             // A real plug-in lies inside the directory, so the case also fails if the scan
             // descends into subfolders: type 410 would then be found.
             fs::copy_file(TestPluginFile(), d.Path() / "d.pxi" / "inner.pxi");
         },
         false, -1},
        {"world-writable file",
         [](TempDir& d) { d.Put(TestPluginFile(), "p.pxi", OwnerOnly | Perms::others_write); },
         false, 2},
        {"group-writable file",
         [](TempDir& d) { d.Put(TestPluginFile(), "p.pxi", OwnerOnly | Perms::group_write); }, true,
         1},
        {"link to a world-writable file",
         [](TempDir& d) {
             // The target has no plug-in extension, so the link is the one candidate in the
             // folder. The link itself lies in a private folder, so the refusal has to come from
             // the mode of the file it points to.
             const fs::path target =
                 d.Put(TestPluginFile(), "target.bin", OwnerOnly | Perms::others_write);
             fs::create_symlink(target, d.Path() / "p.pxi");
         },
         false, 2},
        {"world-writable folder",
         [](TempDir& d) {
             d.Put(TestPluginFile(), "p.pxi");
             // The owner keeps full access, so the folder can still be read and the file in it is
             // acceptable by itself. What gets it refused is the write bit of the folder. The
             // replace option sets the mode exactly instead of adding bits to it.
             fs::permissions(d.Path(), OwnerOnly | Perms::others_write | Perms::others_exec,
                             fs::perm_options::replace);
         },
         false, 2},
        {"group-writable folder",
         [](TempDir& d) {
             d.Put(TestPluginFile(), "p.pxi");
             // The same with the group bit is tolerated: the plug-in loads, and a line of level 1
             // is logged instead of one of level 2.
             fs::permissions(d.Path(), OwnerOnly | Perms::group_write | Perms::group_exec,
                             fs::perm_options::replace);
         },
         true, 1},
        {"not a library",
         [](TempDir& d) {
             // The temporary stream is closed at the end of this statement, so the text is on disk
             // before the mode is set and the scan starts.
             std::ofstream(d.Path() / "text.pxi") << "no library";
             // A new file gets its mode from the umask. Setting it here makes sure the file is
             // refused for its content and not for a write bit.
             fs::permissions(d.Path() / "text.pxi", OwnerOnly, fs::perm_options::replace);
         },
         false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder and a new manager per case, so no type or file is carried over from the
        // case before.
        TempDir folder;
        c.prepare(folder);
        // Cleared after the preparation and before the manager is built, so lines logged by its
        // construction would count too.
        LogCaptureT::Lines().clear();
        TForm_InsManager scanner(nullptr, &host);
        scanner.SetPluginDirectory(folder.Text());
        // The scan answers 0 in the refused cases as well: a skipped file is no failure of the
        // scan.
        EXPECT_EQ(scanner.ScanPlugins(), 0);
        EXPECT_EQ(scanner.FindType(410) != nullptr, c.loaded);
        if (c.level < 0)
            EXPECT_TRUE(LogCaptureT::Lines().empty());
        else
            EXPECT_TRUE(std::any_of(
                LogCaptureT::Lines().begin(), LogCaptureT::Lines().end(),
                [&](const LoggedLineT& l) { return l.level == c.level && l.source == 3; }));
    }
}

// Each variant plug-in is scanned alone in its own folder. The return value stays 0 and the
// registry stays empty in all three cases. What differs is the log: variants 1 and 2 must leave
// exactly one line, variant 3 none.
TEST_F(InsManagerTest, PluginsThatBreakTheExportContractRegisterNothing) {
    // Without _CreateInstrument, without _GetInstrument (each logged with the
    // file and the missing export), and with no type (loaded, nothing to log).
    const std::vector<std::pair<int, std::string>> variants = {
        {1, "_CreateInstrument"}, {2, "_GetInstrument"}, {3, ""}};
    for (const auto& [variant, missing] : variants) {
        SCOPED_TRACE(variant);
        LogCaptureT::Lines().clear();
        TempDir folder;
        folder.Put(VariantFile(variant), "v.pxi");
        TForm_InsManager scanner(nullptr, &host);
        scanner.SetPluginDirectory(folder.Text());
        EXPECT_EQ(scanner.ScanPlugins(), 0);
        EXPECT_TRUE(scanner.Types.empty());
        if (missing.empty()) {
            EXPECT_TRUE(LogCaptureT::Lines().empty());
            // Nothing was logged for this variant, so there is no line for the checks below to
            // look at.
            continue;
        }
        // Must stop the test if it fails, because the next line takes the first element.
        ASSERT_EQ(LogCaptureT::Lines().size(), 1u);
        const LoggedLineT& line = LogCaptureT::Lines()[0];
        EXPECT_EQ(line.level, 2);
        EXPECT_NE(line.text.find(folder.path() + "/v.pxi"), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(missing), std::string::npos) << line.text;
    }
}

TEST_F(InsManagerTest, BrokenPluginFilesAreSkippedWithTheirNameAndReason) {
    // An interrupted copy, an empty file, text, a library of another machine:
    // each is named with why, never handed to the loader, and the good
    // plug-in beside them still loads.
    std::ifstream in(TestPluginFile(), std::ios::binary);
    const std::string real((std::istreambuf_iterator<char>(in)), {});
    // The cut below keeps 4000 bytes. With a shorter file, substr would return it whole and the
    // "truncated" case would test an intact plug-in.
    ASSERT_GT(real.size(), 4000u);
    std::string otherMachine = real;
    // Takes whichever of the two values the real file does not have: 0x3E becomes 0xB7, and
    // anything else becomes 0x3E. So the copy is foreign on whichever machine the test runs, and
    // differs from the good file in this byte alone.
    otherMachine[18] = static_cast<char>(otherMachine[18] == 0x3E ? 0xB7 : 0x3E); // e_machine
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Broken.pxi", real.substr(0, 4000)},
        {"Empty.pxi", ""},
        {"Notes.pxi", "just some text\n"},
        {"Foreign.pxi", otherMachine},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream(plugins.Path() / name, std::ios::binary) << bytes;
        // Without this the umask might leave a group write bit, which adds a log line of its own
        // and would upset the exact count below.
        fs::permissions(plugins.Path() / name, OwnerOnly, fs::perm_options::replace);
    }
    plugins.Put(TestPluginFile(), "Good.pxi");
    LogCaptureT::Lines().clear();
    Scan();

    EXPECT_EQ(FileNameOf(Type(410)), "Good.pxi");
    // In the sorted order of the file names, not in the order they were written: Foreign.pxi was
    // written last but is reported third. Good.pxi would come between Foreign.pxi and Notes.pxi
    // and must leave no line.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Broken.pxi", "truncated"},
        {"Empty.pxi", "empty file"},
        {"Foreign.pxi", "another machine"},
        {"Notes.pxi", "not an ELF file"},
    };
    // The exact count guards the index access in the loop and shows that each bad file is reported
    // once.
    ASSERT_EQ(LogCaptureT::Lines().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const LoggedLineT& line = LogCaptureT::Lines()[i];
        EXPECT_EQ(line.level, 2);
        EXPECT_EQ(line.source, 3);
        EXPECT_NE(line.text.find(plugins.path() + "/" + expected[i].first), std::string::npos)
            << line.text;
        EXPECT_NE(line.text.find(expected[i].second), std::string::npos) << line.text;
    }
}

// The test goes on after the scan, so the aborting load must have taken place in another process.
// The rest checks what remains of it: one log line with the signal, no type, and no entry in the
// remembered list.
TEST_F(InsManagerTest, APluginThatCrashesWhileLoadingIsSkippedWithItsReason) {
    // The file passes every header check; loading it aborts the process.
    plugins.Put(VariantFile(5), "Crash.pxi");
    plugins.Put(TestPluginFile(), "Good.pxi");
    // The list lies in the plug-in folder itself. Its extension keeps it from being taken for a
    // plug-in.
    manager->SetPluginPassedFile(UnicodeString::FromUtf8(plugins.path() + "/passed.txt"));
    LogCaptureT::Lines().clear();
    Scan();

    EXPECT_EQ(FileNameOf(Type(410)), "Good.pxi");
    EXPECT_EQ(manager->FindType(710), nullptr);
    ASSERT_EQ(LogCaptureT::Lines().size(), 1u);
    const LoggedLineT& line = LogCaptureT::Lines()[0];
    EXPECT_EQ(line.level, 2);
    EXPECT_NE(line.text.find(plugins.path() + "/Crash.pxi"), std::string::npos) << line.text;
    // The number comes from the platform's SIGABRT, so with a value of 6 the line has to contain
    // "crashed (signal 6".
    EXPECT_NE(line.text.find("crashed (signal " + std::to_string(SIGABRT)), std::string::npos)
        << line.text;
    // Only the file that passed is remembered; the crashing one is tried again.
    std::ifstream in(plugins.Path() / "passed.txt");
    const std::string passed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(passed.find(plugins.path() + "/Good.pxi"), std::string::npos) << passed;
    EXPECT_EQ(passed.find("Crash.pxi"), std::string::npos) << passed;

    // A second manager stands for the next start. It reads the same list, finds Good.pxi there and
    // does not try it, so Crash.pxi is the one entry in ProbedPlugins.
    TForm_InsManager again(nullptr, &host);
    again.SetPluginDirectory(plugins.Text());
    again.SetPluginPassedFile(manager->PluginPassedFile);
    EXPECT_EQ(again.ScanPlugins(), 0);
    ASSERT_EQ(again.ProbedPlugins.size(), 1u);
    EXPECT_EQ(again.ProbedPlugins[0].ToUtf8(), plugins.path() + "/Crash.pxi");
}

// The remembered list's text.
std::string ReadText(const fs::path& file) {
    // A file that cannot be opened gives an empty string, not an error, so a missing list reads
    // like an empty one.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The remembered list as an older version wrote it: no content hash
// between the nanoseconds and the tab.
void DropContentHashes(const fs::path& file) {
    const std::string text = ReadText(file);
    std::string old;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // Moves the end past the line break, so that each piece keeps its own. A last line without
        // a break ends at the end of the text.
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, end - start);
        const size_t tab = line.find('\t');
        // Searches backwards from the tab, so blanks in the path behind it do not matter.
        const size_t blank = line.rfind(' ', tab);
        // 65 is one blank plus the 64 digits of the hash. In "2000 17 5 <64 digits>", tab, path,
        // the last blank is at 9 and the tab at 74; 74 - 9 = 65, and erasing from 9 leaves "2000
        // 17 5", tab, path. A line without a hash has a shorter gap and stays as it is.
        if (tab != std::string::npos && blank != std::string::npos && tab - blank == 65)
            line.erase(blank, 65);
        old += line;
        start = end;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << old;
}

// Three managers stand for three starts. The first tries the plug-in and remembers it, then the
// case changes the file or the list. The second must try it again just when the case says so. The
// third must find everything remembered, whatever happened before.
TEST_F(InsManagerTest, APassedPluginIsTriedAgainOnlyWhenItsSizeTimeOrContentRecordChanged) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool probed;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](const fs::path&) {}, false},
        {"newer time",
         [](const fs::path& f) {
             // Size and content stay the same, so the time alone must be enough to cause a new
             // trial.
             fs::last_write_time(f, fs::last_write_time(f) + std::chrono::seconds(5));
         },
         true},
        {"other size",
         [](const fs::path& f) {
             // Appending would also change the time. It is saved here and put back after the
             // stream has closed, so the time cannot be what causes the trial. The extra byte at
             // the end does not keep the library from loading.
             const auto time = fs::last_write_time(f);
             std::ofstream(f, std::ios::binary | std::ios::app) << '\0';
             fs::last_write_time(f, time);
         },
         true},
        {"replaced by another file",
         [](const fs::path& f) {
             // Removed first because copy_file fails on an existing target. It also leaves the old
             // file's data untouched for the module this process has mapped, where overwriting
             // would change it underneath.
             fs::remove(f);
             fs::copy_file(VariantFile(3), f);
         },
         true},
        {"remembered list damaged",
         [](const fs::path& f) { std::ofstream(f.parent_path() / "passed.txt") << "x\t\n"; }, true},
        {"remembered without a content hash, as an older version did",
         [](const fs::path& f) {
             const fs::path list = f.parent_path() / "passed.txt";
             DropContentHashes(list);
             // Size, seconds and nanoseconds alone before the path.
             const std::string text = ReadText(list);
             // Makes sure the hash is really gone: three numbers have two blanks between them, and
             // with a hash there would be three.
             ASSERT_EQ(std::count(text.begin(), text.begin() + text.find('\t'), ' '), 2) << text;
         },
         true},
        {"remembered with a hash that is no hash",
         [](const fs::path& f) {
             const fs::path list = f.parent_path() / "passed.txt";
             std::string text = ReadText(list);
             // 'g' is no hexadecimal digit. The length stays 64, so the entry cannot be refused
             // for its length, and size and time still match the file.
             text.replace(text.find('\t') - 64, 64, std::string(64, 'g'));
             std::ofstream(list, std::ios::binary | std::ios::trunc) << text;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        const fs::path file = folder.Put(TestPluginFile(), "p.pxi");
        const UnicodeString passed = UnicodeString::FromUtf8(folder.path() + "/passed.txt");
        {
            // The block ends the first manager before the change is made, as a new start would
            // find it.
            TForm_InsManager first(nullptr, &host);
            first.SetPluginDirectory(folder.Text());
            first.SetPluginPassedFile(passed);
            EXPECT_EQ(first.ScanPlugins(), 0);
            EXPECT_EQ(first.ProbedPlugins.size(), 1u);
        }
        c.change(file);
        TForm_InsManager next(nullptr, &host);
        next.SetPluginDirectory(folder.Text());
        next.SetPluginPassedFile(passed);
        EXPECT_EQ(next.ScanPlugins(), 0);
        // ProbedPlugins lists what was tried in this scan, not what was loaded. For the unchanged
        // file it is empty although the type is registered below.
        EXPECT_EQ(next.ProbedPlugins.size(), c.probed ? 1u : 0u);
        // Loaded either way (a replaced file keeps the module this process
        // already holds under its name).
        EXPECT_NE(next.FindType(410), nullptr);
        // Tried again and passed: remembered as this version remembers it,
        // so the start after that tries nothing.
        TForm_InsManager third(nullptr, &host);
        // Also covers the unchanged case, where the second start must have kept the entry it did
        // not need to renew.
        third.SetPluginDirectory(folder.Text());
        third.SetPluginPassedFile(passed);
        EXPECT_EQ(third.ScanPlugins(), 0);
        EXPECT_TRUE(third.ProbedPlugins.empty());
    }
}

// The file's SHA-256 as coreutils computes it.
std::string Sha256Sum(const fs::path& file) {
    std::string out;
    // A tool outside the program computes the sum, so an error in the manager's own hashing cannot
    // hide by being used on both sides.
    if (FILE* p = popen(("sha256sum '" + file.string() + "'").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    // The tool prints the digest, blanks and the file name, so the text up to the first blank is
    // the digest. If the tool cannot be started the result is empty, and the check for 64
    // characters at the caller fails.
    return out.substr(0, out.find(' '));
}

// Shows that the content hash decides when size and time cannot. A child does the first start and
// writes the list, the parent damages the file without changing its size or times, and then scans
// it for the first time itself.
TEST_F(InsManagerTest, APluginDamagedInPlaceWithItsSizeAndTimeRestoredIsTriedInAChildAgain) {
    const fs::path file = plugins.Put(TestPluginFile(), "Pellam.pxi");
    const fs::path list = plugins.Path() / "passed.txt";
    const UnicodeString listText = UnicodeString::FromUtf8(list.string());
    // The start that tries and remembers it runs in a child: this process
    // must not hold the file mapped when it is overwritten in place.
    std::fflush(nullptr);
    // The output buffers were flushed just before, so the child does not inherit pending text that
    // could appear twice.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        TForm_InsManager first(nullptr, &host);
        first.SetPluginDirectory(plugins.Text());
        first.SetPluginPassedFile(listText);
        const bool passed = first.ScanPlugins() == 0 && first.ProbedPlugins.size() == 1 &&
                            first.FindType(410) != nullptr;
        // _exit runs no destructors and no exit handlers, so the child neither removes the plug-in
        // folder nor goes on with the remaining tests. The manager is not destroyed either, so the
        // list must already be written when ScanPlugins returns.
        _exit(passed ? 0 : 1);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG the call returns at once, so the loop can keep its own limit of 60 seconds. A
    // plain waitpid would block the whole test run if the child hung.
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            // After the kill this waits without WNOHANG, so that no dead child is left behind.
            waitpid(pid, &status, 0);
            FAIL() << "the first start hung";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // WIFEXITED comes first because the exit code has a meaning only for a child that ended by
    // itself.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // Remembered with its size, time and content.
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const std::string hash = Sha256Sum(file);
    ASSERT_EQ(hash.size(), 64u);
    // Compares the whole file, so it fixes the format of a line: size, seconds, nanoseconds and
    // hash separated by blanks, then a tab, the path and a line break. The nanoseconds are not
    // padded with zeros.
    EXPECT_EQ(ReadText(list), std::to_string(before.st_size) + " " +
                                  std::to_string(before.st_mtim.tv_sec) + " " +
                                  std::to_string(before.st_mtim.tv_nsec) + " " + hash + "\t" +
                                  file.string() + "\n");

    // Bit rot, or a damaged copy whose time a copy tool restored: zeros
    // after byte 4000, written in place, and the times put back.
    ASSERT_GT(before.st_size, 4000);
    {
        // Opening for both reading and writing does not cut the file to zero length, so it stays
        // the same file with the same size.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4000);
        // Writes exactly up to the old end: a file of 16000 bytes gets 12000 zeros. The check of
        // the size above keeps the subtraction from going below zero.
        f << std::string(static_cast<size_t>(before.st_size) - 4000, '\0');
        ASSERT_TRUE(f.good());
    }
    // utimensat expects the access time first and the modification time second. It is called after
    // the stream's block has ended, since a later flush would set a new time.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // These checks prove the setup: same file, same size, same time to the nanosecond. The hash
    // check after them proves that the zeros did change something.
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    ASSERT_NE(Sha256Sum(file), hash);

    // The next start tries it in a child again; it fails there, so it is
    // neither loaded here nor remembered any more.
    manager->SetPluginPassedFile(listText);
    LogCaptureT::Lines().clear();
    Scan();
    ASSERT_EQ(manager->ProbedPlugins.size(), 1u);
    EXPECT_EQ(manager->ProbedPlugins[0].ToUtf8(), file.string());
    EXPECT_EQ(manager->FindType(410), nullptr);
    ASSERT_EQ(LogCaptureT::Lines().size(), 1u);
    EXPECT_EQ(LogCaptureT::Lines()[0].level, 2);
    EXPECT_NE(LogCaptureT::Lines()[0].text.find(file.string()), std::string::npos)
        << LogCaptureT::Lines()[0].text;
    EXPECT_EQ(ReadText(list).find(file.string()), std::string::npos) << ReadText(list);
}

TEST_F(InsManagerTest, APluginIsAskedForAtMost65535Types) {
    const fs::path file = plugins.Put(VariantFile(4), "endless.pxi");
    Scan();
    EXPECT_EQ(manager->Types.size(), 65535u);
    // RTLD_NOLOAD gives a handle only for a library that is already loaded, so this cannot load a
    // second copy. The counter read below is then the one the scan increased.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto asked = reinterpret_cast<std::int32_t (*)()>(dlsym(module, "_TimesAsked"));
    ASSERT_NE(asked, nullptr);
    // The plug-in counts the questions itself. The size of the registry alone would not show
    // whether the manager went on asking after the last type it kept.
    EXPECT_EQ(asked(), 65535);
    dlclose(module); // only the reference NOLOAD took
    // Without version exports the names end in 0.0.
    EXPECT_EQ(Type(5000).Name, "5000 0.0");
}

TEST_F(InsManagerTest, AnEmptyOrMissingFolderGivesAnEmptyRegistryAndTree) {
    Scan();
    EXPECT_TRUE(manager->Types.empty());
    EXPECT_EQ(manager->TreeView_Ins->Items()->Count(), 0);

    TForm_InsManager missing(nullptr, &host);
    // This folder was never created. The answer is the same as for an empty one, so a missing
    // folder is not an error.
    missing.SetPluginDirectory(plugins.Text() + "/nothing-here");
    EXPECT_EQ(missing.ScanPlugins(), 0);
    EXPECT_TRUE(missing.Types.empty());
}

// Walks the three filters on the same two types. A type appears under "online" once it has an
// input, under "active" not before an instrument runs, and under "all" in any state.
TEST_F(InsManagerTest, TheTreeShowsTypesByFilterSortedByName) {
    EXPECT_EQ(manager->FillInstrumentTree(), -105); // before the scan
    plugins.Put(TestPluginFile(), "instruments.pxi");
    Scan();
    // Both types are offline (no inputs): the default filter hides them.
    EXPECT_TRUE(manager->SpeedButton_OnlineOnly->Down());
    EXPECT_EQ(manager->TreeView_Ins->Items()->Count(), 0);

    manager->SpeedButton_AllOn->SetDown(true);
    manager->SpeedButton_AllOn->Click();
    // Kept across the refills below, so the tree must reuse this object and replace only the nodes
    // in it.
    TTreeNodes* items = manager->TreeView_Ins->Items();
    ASSERT_EQ(items->Count(), 2);
    EXPECT_LT(CompareText(items->Item(0)->Text(), items->Item(1)->Text()), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(items->Item(i)->ImageIndex(), 0);
        // Node and type point at each other. Both directions must agree, because the menu goes
        // from the node to the type while other code goes from the type to its node.
        auto* type = static_cast<InstrumentDataT*>(items->Item(i)->Data());
        EXPECT_EQ(type->Node, items->Item(i));
    }

    // An input makes a type online; the active-only filter hides it again.
    Type(410).AnalogInputs = {A1()};
    manager->SpeedButton_ActiveOnly->SetDown(true);
    manager->SpeedButton_ActiveOnly->Click();
    EXPECT_EQ(items->Count(), 0);
    // A refill must clear the pointer of a type it does not show, or it would still point to a
    // node that is gone.
    EXPECT_EQ(Type(410).Node, nullptr);
    manager->SpeedButton_OnlineOnly->SetDown(true);
    manager->SpeedButton_OnlineOnly->Click();
    ASSERT_EQ(items->Count(), 1);
    EXPECT_EQ(items->Item(0)->Text(), Type(410).Name);
    EXPECT_EQ(items->Item(0)->ImageIndex(), 1);

    // "Neu" creates an instrument of the selected node's type.
    manager->TreeView_Ins->SetSelected(items->Item(0));
    manager->MenuItem_New->Click();
    EXPECT_EQ(Instances(410).size(), 1u);
}

TEST_F(InsManagerTest, ConstructionSetsTheButtonAndTheFilter) {
    EXPECT_EQ(manager->Caption(), "Instrumente");
    // Shows that the constructor already reports to the host: the start button is set before
    // anything was scanned or created.
    EXPECT_FALSE(host.buttonActive);
    EXPECT_EQ(host.buttonCaption, "Alle Instrumente starten");
    EXPECT_EQ(manager->Width(), 200);
    EXPECT_EQ(Application->HintHidePause, 4000);
    EXPECT_TRUE(manager->SpeedButton_OnlineOnly->Down());
    EXPECT_FALSE(manager->SpeedButton_AllOn->Down());
    EXPECT_FALSE(manager->Scanned);

    // Closing the window only hides it and tells the main window.
    manager->Show();
    // The manager is used again right after Close, so closing must not destroy it.
    manager->Close();
    EXPECT_FALSE(manager->Visible());
    EXPECT_EQ(host.windowClosed, 1);
}

} // namespace
} // namespace insmanager_test
