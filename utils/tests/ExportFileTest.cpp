/*
 * Exercises exports that reach their name only once they are complete, and that replace whatever
 * stands at that name. The tests share a fixture with a temporary folder, write into it through
 * WriteResultFile, WriteResultBytes or an ExportFileT, and read the folder back. An ExportFileT
 * goes through Create and Write, then either Commit to finish or Publish to take the name early
 * and keep writing. A listing of unexpected names at the end catches temporary files left behind.
 */
#include "ExportFile.h"

#include "Dirhelper.h"
#include "ScopedUmask.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture object for each test, so names such as a.txt can be used again
// without meeting files of another test.
class ExportFileTest : public ::testing::Test {
protected:
    // Names in the folder other than those given.
    std::vector<std::string> Others(std::initializer_list<std::string> known) const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(tmp_.path())) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                found.push_back(name);
        }
        return found;
    }

    TempDirT tmp_{"pxutils-export"};
};

TEST_F(ExportFileTest, NewExportsTakeTheModeTheUmaskGives) {
    struct Case {
        mode_t mask;
        int mode;
    };
    // A new file gets 0666 with the mask's bits cleared: 0666 without 027 is 0640, and mask 0
    // leaves 0666 whole.
    for (const Case c : {Case{027, 0640}, Case{022, 0644}, Case{077, 0600}, Case{0, 0666}}) {
        ScopedUmaskT mask(c.mask);
        const std::string text = "1\t2\n";
        ASSERT_EQ(WriteResultFile(tmp_.ufile("a.txt"), TextResultWriter(text)), 0);
        ASSERT_EQ(WriteResultBytes(tmp_.ufile("b.wav"), "RIFF"), 0);
        ExportFileT file;
        ASSERT_EQ(file.Create(tmp_.ufile("c.dat")), 0);
        ASSERT_EQ(file.Commit(), 0);
        for (const char* name : {"a.txt", "b.wav", "c.dat"}) {
            EXPECT_EQ(FileModeBits(tmp_.file(name)), c.mode) << std::oct << c.mask << " " << name;
            // Without the removal the next mask would meet existing files, and the round would
            // test replacement instead of creation.
            fs::remove(tmp_.file(name));
        }
    }
}

TEST_F(ExportFileTest, WhatIsPlantedAtTheNameIsReplacedNeverWrittenThrough) {
    // Planted after the name was checked, while the export is written.
    const std::string victim = tmp_.file("victim");
    // Creating a symlink throws when the name exists, so each round must end with a.txt and b.dat
    // removed.
    const auto plant = [&](const std::string& name, bool link) {
        if (link)
            fs::create_symlink(victim, tmp_.file(name));
        else
            tmp_.write(name, "planted");
    };
    for (const bool link : {true, false}) {
        tmp_.write("victim", "keep");
        const bool writer = WriteResultFile(tmp_.ufile("a.txt"), [&](const UnicodeString& path) {
                                plant("a.txt", link);
                                // The writer gets a path other than the final name. Only its last
                                // part is passed on, as tmp_.write takes names within the folder;
                                // this works because the temporary file lies there too.
                                tmp_.write(fs::path(path.ToUtf8()).filename().string(), "new");
                                return true;
                            }) == 0;
        EXPECT_TRUE(writer);

        ExportFileT file;
        ASSERT_EQ(file.Create(tmp_.ufile("b.dat")), 0);
        EXPECT_TRUE(file.Write("new", 3));
        plant("b.dat", link);
        EXPECT_EQ(file.Commit(), 0);

        for (const char* name : {"a.txt", "b.dat"}) {
            // Reading alone would not tell the cases apart: a link written through would also read
            // as "new". Hence the check for a link here and for the victim's text below.
            EXPECT_FALSE(fs::is_symlink(tmp_.file(name))) << name;
            EXPECT_EQ(tmp_.read(name), "new") << name;
            fs::remove(tmp_.file(name));
        }
        EXPECT_EQ(tmp_.read("victim"), "keep");
        EXPECT_TRUE(Others({"victim"}).empty());
    }
}

TEST_F(ExportFileTest, AnIncompleteExportLeavesTheNameAsItWas) {
    tmp_.write("a.txt", "old");
    // The writers fail in turn by returning false, by throwing, by removing the file they were to
    // fill, and by being empty. The third shows that a writer's own success is not enough if no
    // file is left.
    const ResultFileWriter failing[] = {
        [](const UnicodeString&) { return false; },
        [](const UnicodeString&) -> bool { throw std::runtime_error("full"); },
        [](const UnicodeString& path) { return DeleteFile(path); },
        nullptr,
    };
    for (const ResultFileWriter& write : failing) {
        EXPECT_NE(WriteResultFile(tmp_.ufile("a.txt"), write), 0);
        EXPECT_EQ(tmp_.read("a.txt"), "old");
    }
    // A folder that is not there: nothing to create in.
    EXPECT_EQ(WriteResultBytes(tmp_.ufile("missing/a.txt"), "x"), -102);
    // An empty name and a drive path are refused as names with -100, unlike the missing folder
    // above, which gives -102.
    EXPECT_EQ(WriteResultBytes(UnicodeString(), "x"), -100);
    EXPECT_EQ(WriteResultBytes("C:\\a.txt", "x"), -100);
    {
        // Destroyed without Commit or Publish, the export must take its temporary file with it and
        // leave "old" in place.
        ExportFileT dropped;
        ASSERT_EQ(dropped.Create(tmp_.ufile("a.txt")), 0);
        EXPECT_TRUE(dropped.Write("new", 3));
    }
    EXPECT_EQ(tmp_.read("a.txt"), "old");
    EXPECT_TRUE(Others({"a.txt"}).empty());
}

TEST_F(ExportFileTest, AFileWrittenOverTimeHoldsItsNameFromTheStart) {
    tmp_.write("victim", "keep");
    {
        ExportFileT file;
        ASSERT_EQ(file.Create(tmp_.ufile("record.dat")), 0);
        EXPECT_TRUE(file.Write("head,", 5));
        // The link appears after Create, so Publish has to replace it rather than open it.
        fs::create_symlink(tmp_.file("victim"), tmp_.file("record.dat"));
        ASSERT_EQ(file.Publish(), 0);
        EXPECT_FALSE(fs::is_symlink(tmp_.file("record.dat")));
        EXPECT_TRUE(file.Write("rows", 4));
        // Read while the export is still open: after Publish, written bytes can be seen under the
        // name without a Commit.
        EXPECT_EQ(tmp_.read("record.dat"), "head,rows");
        // Dropped unfinished: what was written stays.
    }
    EXPECT_EQ(tmp_.read("record.dat"), "head,rows");
    EXPECT_EQ(tmp_.read("victim"), "keep");
    EXPECT_TRUE(Others({"victim", "record.dat"}).empty());
}

TEST_F(ExportFileTest, RelativeExportNamesStayInsideTheDataFolder) {
    // The default folders outlive a test, so they are kept here and put back on the last line.
    const DefaultDirsT kept = GetDefaultDirs();
    SetDefaultBaseDir(tmp_.ufile("base"));
    const UnicodeString data = tmp_.ufile("base/Data");
    // The current folder is elsewhere; it must not matter.
    ScopedCurrentDirT cwd(tmp_.path());
    struct Case {
        UnicodeString name, expected;
    };
    // A ".." that would climb above the data folder is dropped: in "sub/../../../x.txt" the first
    // one cancels "sub" and the other two have nothing left to remove. Absolute and drive names
    // come back untouched, even with ".." inside.
    const Case cases[] = {
        {"x.txt", data + "/x.txt"},
        {"sub/x.txt", data + "/sub/x.txt"},
        {"sub\\x.txt", data + "/sub/x.txt"},
        {"../x.txt", data + "/x.txt"},
        {"sub/../../../x.txt", data + "/x.txt"},
        {"./a/./b/../x.txt", data + "/a/x.txt"},
        {"sub/", data + "/sub/"},
        {"/abs/../x.txt", "/abs/../x.txt"},
        {"C:\\x.txt", "C:\\x.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportPathBelowData(c.name), c.expected) << c.name.ToUtf8();
    // With empty default folders there is no data folder to put in front, so the name comes back
    // as given.
    RestoreDefaultDirs(DefaultDirsT{});
    EXPECT_EQ(ExportPathBelowData("sub/x.txt"), "sub/x.txt");
    RestoreDefaultDirs(kept);
}

TEST_F(ExportFileTest, TheTemporaryFileKeepsTheExtensionBesideTheName) {
    ExportFileT file;
    ASSERT_EQ(file.Create(tmp_.ufile("spectrum.png")), 0);
    // Copied before Commit, because the last check needs the old temporary name to show that it is
    // gone.
    const std::string temporary = file.TemporaryName().ToUtf8();
    EXPECT_EQ(fs::path(temporary).parent_path().string(), tmp_.path());
    EXPECT_EQ(fs::path(temporary).extension().string(), ".png");
    EXPECT_NE(fs::path(temporary).filename().string(), "spectrum.png");
    ASSERT_EQ(file.Commit(), 0);
    EXPECT_TRUE(fs::is_regular_file(tmp_.file("spectrum.png")));
    EXPECT_FALSE(fs::exists(temporary));
}

} // namespace
