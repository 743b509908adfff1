/*
 * Checks the conversion between bytes and text, and how text files are loaded and saved. The
 * conversion tests work on byte strings alone; the file tests run in a directory of their own and
 * compare raw bytes on disk, so a load cannot hide a mistake of a save. The later tests pin down
 * how a save replaces a file: it writes a locked temporary beside the target and renames it over
 * the name. From that follow the checks on failed writes, links, file modes, leftovers of killed
 * saves and concurrent savers. Most of them end by counting directory entries, which shows any
 * stray temporary.
 */
#include "Exceptions.h"
#include "NonRegularFiles.h"
#include "ScopedUmask.h"
#include "TextFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

// gtest builds a new fixture object for each test, so no test sees the files of another and the
// entry counts can be exact numbers.
class TextFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return tmp_.file(name); }
    std::string Bytes(const std::string& name) const { return tmp_.read(name); }
    void Put(const std::string& name, const std::string& bytes) const { tmp_.write(name, bytes); }

    TempDirT tmp_{"pxrtl_textfile"};
    // Initialised from tmp_, so it has to stay declared after it: members are initialised in the
    // order of declaration.
    const std::string dir_ = tmp_.path();
};

} // namespace

// A mark selects the encoding and is dropped from the text. Literals are split after some hex
// escapes because "\xBFa" would be read as one longer escape, and the s suffix keeps zero bytes
// that would otherwise end the string. In the broken UTF-16LE case the bytes 61 00 give "a" and
// the single byte left over, 62, gives one U+FFFD.
TEST(TextEncodingTest, DecodeFollowsByteOrderMarkElseCodePage) {
    struct Case {
        std::string bytes;
        std::u16string text;
        TextEncoding enc;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "a\xE2\x82\xAC",
         u"a\u20AC", TextEncoding::Utf8},
        {"\xFF\xFE"
         "a\0\xAC\x20"s,
         u"a\u20AC", TextEncoding::Utf16LE},
        {"\xFE\xFF\0a\x20\xAC"s, u"a\u20AC", TextEncoding::Utf16BE},
        // Without a mark: Windows-1252, where 0x80 is the euro sign.
        {"a\x80\xE4", u"a\u20AC\u00E4", TextEncoding::Ansi},
        // UTF-8 without a mark is not guessed.
        {"\xC3\xA4", u"\u00C3\u00A4", TextEncoding::Ansi},
        // Broken input after a mark decodes without failing.
        {"\xEF\xBB\xBF"
         "a\xFF\xC3",
         u"a\uFFFD\uFFFD", TextEncoding::Utf8},
        {"\xFF\xFE"
         "a\0b"s,
         u"a\uFFFD", TextEncoding::Utf16LE},
        {"\xEF\xBB\xBF", u"", TextEncoding::Utf8},
    };
    for (const auto& c : cases) {
        // The old content shows that decoding replaces the text and does not append to it.
        std::u16string text = u"junk";
        TextEncoding enc = TextEncoding::Ansi;
        EXPECT_TRUE(DecodeText(c.bytes, text, enc));
        EXPECT_EQ(text, c.text) << c.bytes;
        EXPECT_EQ(enc, c.enc) << c.bytes;
    }
    // Empty input is reported as false, yet both outputs are still written: the text is cleared
    // and the encoding goes from Utf8 to the default, Ansi.
    std::u16string text = u"junk";
    TextEncoding enc = TextEncoding::Utf8;
    EXPECT_FALSE(DecodeText("", text, enc));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(enc, TextEncoding::Ansi);

    // The fourth argument replaces the code page for bytes without a mark, so C3 A4 is now one
    // character, where the table above got two from the same bytes.
    EXPECT_TRUE(DecodeText("\xC3\xA4", text, enc, TextEncoding::Utf8));
    EXPECT_EQ(text, u"\u00E4");
    // After the mark only the odd byte E4 is left, which does not stop the call from succeeding or
    // from reporting the encoding of the mark.
    EXPECT_TRUE(DecodeText("\xFF\xFE\xE4", text, enc, TextEncoding::Utf8));
    EXPECT_EQ(enc, TextEncoding::Utf16LE) << "a mark beats the fallback";
}

// One text of three characters goes through every row: U+20AC is 80 in the code page, E2 82 AC in
// UTF-8, AC 20 in UTF-16LE and 20 AC in UTF-16BE.
TEST(TextEncodingTest, EncodeWritesMarkOnlyWhenAsked) {
    struct Case {
        TextEncoding enc;
        bool bom;
        std::string bytes;
    } cases[] = {
        {TextEncoding::Ansi, true, "\x80\xE4?"}, // no mark for the code page; omega unmappable
        {TextEncoding::Ansi, false, "\x80\xE4?"},
        {TextEncoding::Utf8, true, "\xEF\xBB\xBF\xE2\x82\xAC\xC3\xA4\xCE\xA9"},
        {TextEncoding::Utf8, false, "\xE2\x82\xAC\xC3\xA4\xCE\xA9"},
        {TextEncoding::Utf16LE, true, "\xFF\xFE\xAC\x20\xE4\x00\xA9\x03"s},
        {TextEncoding::Utf16BE, true, "\xFE\xFF\x20\xAC\x00\xE4\x03\xA9"s},
        {TextEncoding::Utf16BE, false, "\x20\xAC\x00\xE4\x03\xA9"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeText(u"\u20AC\u00E4\u03A9", c.enc, c.bom), c.bytes)
            << static_cast<int>(c.enc) << " " << c.bom;
    }
}

// Ansi can take part in the round trip because each character of the text exists in Windows-1252.
// The line ends are in the text to show that CR LF passes both ways unchanged.
TEST_F(TextFileTest, SaveAndLoadKeepEncodingAndMark) {
    const UnicodeString text(u"Kanal \u20AC\u00E4\r\nzwei\r\n");
    for (auto enc :
         {TextEncoding::Ansi, TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        SaveTextFile(Path("t.txt"), text, enc, true);
        // Ties the file to EncodeText, whose exact bytes are tested above; loading alone would not
        // notice an error made alike in both directions.
        EXPECT_EQ(Bytes("t.txt"), EncodeText(text.u16(), enc, true));
        TextEncoding found = TextEncoding::Ansi;
        EXPECT_EQ(LoadTextFile(Path("t.txt"), &found), text);
        EXPECT_EQ(found, enc);
    }
    // A mark is asked for, but the code page has none, so the file is the single byte 80.
    SaveTextFile(Path("e.txt"), UnicodeString(u"\u20AC"), TextEncoding::Ansi, true);
    EXPECT_EQ(Bytes("e.txt"), "\x80");
}

// The name mixes the slashes of dir_ with backslashes; only the backslashes change. Save and load
// both have to convert it, or the save would create one file with backslashes in its name instead
// of writing into sub.
TEST_F(TextFileTest, BackslashesInNamesAreSeparators) {
    std::filesystem::create_directory(Path("sub"));
    UnicodeString name = UnicodeString(dir_) + "\\sub\\f.txt";
    EXPECT_EQ(NativePath(name), Path("sub/f.txt"));
    SaveTextFile(name, "x", TextEncoding::Utf8, false);
    EXPECT_EQ(Bytes("sub/f.txt"), "x");
    EXPECT_EQ(LoadTextFile(name), "x");
}

TEST_F(TextFileTest, OpenFailuresNameTheFile) {
    const UnicodeString missing = UnicodeString(Path("missing.txt"));
    // FAIL() returns from the test, so a load that wrongly succeeds is reported there and never
    // reaches the checks below.
    try {
        LoadTextFile(missing);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        // Pos counts from one and gives 0 for text not found, so a result above 0 means that the
        // message contains the whole path.
        EXPECT_GT(e.Message.Pos(missing), 0) << e.Message;
    }
    // A directory can be opened for reading on POSIX systems, so a failing open() is not enough to
    // detect this case.
    EXPECT_THROW(LoadTextFile(UnicodeString(dir_)), EFOpenError) << "a directory";
    EXPECT_THROW(LoadTextFile(""), EFOpenError);
    EXPECT_THROW(SaveTextFile(UnicodeString(Path("nodir/x.txt")), "x", TextEncoding::Utf8, true),
                 EFOpenError);
    // A save onto a directory reports the same exception type as one into a missing folder, so
    // callers need one handler for both.
    EXPECT_THROW(SaveTextFile(UnicodeString(dir_), "x", TextEncoding::Utf8, true), EFOpenError);
}

TEST_F(TextFileTest, NonRegularFilesAreRefusedWithTheirName) {
    for (const auto& f : NonRegularFiles(tmp_)) {
        SCOPED_TRACE(f.what);
        const UnicodeString name(f.path);
        try {
            // The raw loader is tested for the message, the text loader below for the same
            // exception type.
            LoadFileBytes(name);
            FAIL() << "no exception";
        } catch (const EFOpenError& e) {
            EXPECT_GT(e.Message.Pos(name), 0) << e.Message;
            EXPECT_GT(e.Message.Pos("not a regular file"), 0) << e.Message;
        }
        EXPECT_THROW(LoadTextFile(name), EFOpenError);
    }
    // What is refused is the file, not a link to a regular one.
    Put("real.txt", "x");
    std::filesystem::create_symlink(Path("real.txt"), Path("link.txt"));
    EXPECT_EQ(LoadTextFile(UnicodeString(Path("link.txt"))), "x");
}

TEST_F(TextFileTest, FailedWriteLeavesOldFileAndNoTempFile) {
    Put("keep.txt", "old content");
    // A file size limit makes the write itself fail.
    bool threw = false;
    {
        // The new text has 23 bytes and the limit is 4, so the write cannot complete. The catch is
        // reached only while SIGXFSZ does not end the process, which is its default action. The
        // result goes into a flag so that it is checked after the block, when the limit is gone.
        ScopedFileSizeLimitT limit(4);
        ASSERT_TRUE(limit.ok());
        try {
            SaveTextFile(UnicodeString(Path("keep.txt")), "much longer new content",
                         TextEncoding::Ansi, false);
        } catch (const EWriteError&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    // The old bytes survive because the failing write went to the temporary and the rename was not
    // reached.
    EXPECT_EQ(Bytes("keep.txt"), "old content");
    // The one entry is keep.txt; a temporary left behind would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(TextFileTest, SaveKeepsModeOfReplacedFile) {
    Put("m.txt", "a");
    // Mode 0640 differs from the 0644 that a new file gets under a umask of 022, so a save that
    // did not carry the mode over would show there.
    std::filesystem::permissions(Path("m.txt"), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::group_read);
    SaveTextFile(UnicodeString(Path("m.txt")), "b", TextEncoding::Ansi, false);
    EXPECT_EQ(std::filesystem::status(Path("m.txt")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(Bytes("m.txt"), "b");
}

// In a shared folder a link may point anywhere: a save replaces the name
// itself, never what the link points to.
TEST_F(TextFileTest, SaveReplacesOwnLinkNotItsTarget) {
    namespace fs = std::filesystem;
    // The three links cover a file, a directory and a missing target. A save onto a real directory
    // fails, but a link to one is only a name and is replaced like the others.
    fs::create_directory(Path("elsewhere"));
    Put("elsewhere/target.txt", "target content");
    fs::create_symlink(Path("elsewhere/target.txt"), Path("link.txt"));
    fs::create_symlink(Path("elsewhere"), Path("dirlink"));
    fs::create_symlink(Path("elsewhere/missing.txt"), Path("dangling.txt"));
    for (const char* name : {"link.txt", "dirlink", "dangling.txt"}) {
        SaveTextFile(UnicodeString(Path(name)), "new", TextEncoding::Ansi, false);
        // symlink_status looks at the name itself. Following the link would report a regular file
        // for link.txt even if the link were still there.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Path(name)))) << name;
        EXPECT_EQ(Bytes(name), "new") << name;
    }
    EXPECT_EQ(Bytes("elsewhere/target.txt"), "target content");
    // The one entry is target.txt. A save that followed dangling.txt would have created
    // missing.txt here.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("elsewhere")), {}), 1)
        << "nothing created beside the target";
}

TEST_F(TextFileTest, SaveRefusesLinkOfAnotherUser) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user needs root";
    }
    Put("target.txt", "target content");
    fs::create_symlink(Path("target.txt"), Path("theirs.txt"));
    // lchown changes the owner of the link itself, where chown would follow it and change
    // target.txt. The id only has to differ from that of root, who runs this test.
    ASSERT_EQ(::lchown(Path("theirs.txt").c_str(), 4242, 4242), 0);
    const UnicodeString name(Path("theirs.txt"));
    try {
        SaveTextFile(name, "new", TextEncoding::Ansi, false);
        FAIL() << "no exception";
    } catch (const EFOpenError& e) {
        EXPECT_GT(e.Message.Pos(name), 0) << e.Message;
        EXPECT_GT(e.Message.Pos("another user"), 0) << e.Message;
    }
    // The refusal comes before anything is replaced: the link is still a link, and the two entries
    // counted below are it and its target.
    EXPECT_TRUE(fs::is_symlink(Path("theirs.txt")));
    EXPECT_EQ(Bytes("target.txt"), "target content");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 2) << "no temporary file left";
}

namespace {

// The names in dir that a save of base leaves as temporaries ("base." and
// six letters or digits).
std::vector<std::string> TemporariesOf(const std::string& dir, const std::string& base) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The 7 is the dot and six characters, so "k.txt" of 5 bytes matches names of 12 that
        // start with "k.txt.". The six characters themselves are not checked.
        if (name.size() == base.size() + 7 && name.rfind(base + ".", 0) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace

// A save killed while it writes (here by the file size limit, whose signal
// ends the process) leaves its temporary; the next save of that file takes it
// away.
TEST_F(TextFileTest, NextSaveRemovesTheTemporaryOfAKilledSave) {
    Put("k.txt", "old");
    const UnicodeString name(Path("k.txt"));
    // The save runs in a child because the signal ends the whole process, which would otherwise be
    // the test program.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // A disposition is inherited through fork; if the signal were ignored, the write would
        // fail with an error and the save could clean up after itself.
        std::signal(SIGXFSZ, SIG_DFL);
        // The child must not leave this block, or it would run the remaining tests and the
        // fixture's destructor a second time. Exceptions are therefore swallowed, and _exit ends
        // it without running destructors.
        try {
            SaveTextFile(name, UnicodeString(std::string(100, 'x')), TextEncoding::Ansi, false);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // With WNOHANG, waitpid gives 0 while the child still runs. Polling against a deadline turns a
    // save that hangs into a failed test rather than a hanging one.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the save did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // An exit through _exit(0) would mean that the limit did not strike and that the checks below
    // prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    const std::vector<std::string> left = TemporariesOf(dir_, "k.txt");
    ASSERT_EQ(left.size(), 1u);
    // Of the 100 bytes the kernel accepted the 4 within the limit before the signal came.
    EXPECT_EQ(Bytes(left[0]), "xxxx");
    EXPECT_EQ(Bytes("k.txt"), "old");

    // The lock of the killed save went away with its process, which is how this save can tell an
    // abandoned temporary from one in use.
    SaveTextFile(name, "new", TextEncoding::Ansi, false);
    EXPECT_EQ(Bytes("k.txt"), "new");
    EXPECT_TRUE(TemporariesOf(dir_, "k.txt").empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// Only what the save's own pattern names is taken, only this user's regular
// files with no second name, and never one that a running save holds.
TEST_F(TextFileTest, OnlyOwnUnheldTemporariesOfTheSavedNameAreRemoved) {
    namespace fs = std::filesystem;
    enum Kind { Regular, Link, Directory, Fifo, HardLink, Held, OtherUser };
    // The near misses each break one part of the pattern: the length, the alphabet, the dot, the
    // case or the base name. "xa.txt.Ab3xY" has the same 12 bytes as a real temporary of a.txt, so
    // a check of the length alone would take it.
    const struct {
        const char* name;
        Kind kind;
        bool removed;
    } cases[] = {
        // clang-format off
        {"a.txt.Ab3xYz", Regular, true},
        {"a.txt.000000", Regular, true},
        {"a.txt.zzzzzz", Held, false},
        {"a.txt.Ab3xY", Regular, false},
        {"a.txt.Ab3xYz1", Regular, false},
        {"a.txt.Ab-xYz", Regular, false},
        {"a.txt.Ab3x\xC3\xA4", Regular, false}, // six bytes, not six letters
        {"a.txtXAb3xYz", Regular, false},
        {"A.TXT.Ab3xYz", Regular, false},
        {"b.txt.Ab3xYz", Regular, false},
        {"xa.txt.Ab3xY", Regular, false},
        {"a.txt.LinkTo", Link, false},
        {"a.txt.SubDir", Directory, false},
        {"a.txt.Fifo00", Fifo, false},
        {"a.txt.Hard00", HardLink, false},
        {"a.txt.Others", OtherUser, false},
        // clang-format on
    };
    const bool root = ::geteuid() == 0;
    Put("a.txt", "old");
    // Both the symbolic link and the hard link lead to this file, so its content at the end shows
    // that neither was written through.
    Put("target.dat", "target");
    fs::create_directory(Path("sub"));
    // This name fits the pattern but lies one level down; only the directory of the saved file may
    // be cleaned.
    Put("sub/a.txt.Ab3xYz", "elsewhere");
    std::vector<int> held;
    for (const auto& c : cases) {
        const std::string path = Path(c.name);
        switch (c.kind) {
        case Regular:
        case Held:
        case OtherUser:
            Put(c.name, "left");
            break;
        case Link:
            fs::create_symlink(Path("target.dat"), path);
            break;
        case Directory:
            fs::create_directory(path);
            break;
        case Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case HardLink:
            fs::create_hard_link(Path("target.dat"), path);
            break;
        }
        if (c.kind == Held) {
            // As a save holds its temporary until the rename.
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // A flock belongs to the open file, not to the process, so the save's own open of this
            // file conflicts with it even though the same process holds both. LOCK_NB makes a
            // failure show at once instead of blocking.
            ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            held.push_back(fd);
        }
        if (c.kind == OtherUser && root) {
            ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0);
        }
    }

    SaveTextFile(UnicodeString(Path("a.txt")), "new", TextEncoding::Ansi, false);
    // The descriptors stay open until the save is over; closing one earlier would drop its lock
    // and make the file look abandoned.
    for (int fd : held) {
        ::close(fd);
    }
    EXPECT_EQ(Bytes("a.txt"), "new");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == OtherUser && !root) {
            continue; // without root the file is ours: nothing to tell
        }
        // symlink_status asks about the entry itself, so the answer for the link does not depend
        // on its target.
        EXPECT_EQ(fs::exists(fs::symlink_status(Path(c.name))), !c.removed);
    }
    EXPECT_EQ(Bytes("target.dat"), "target");
    EXPECT_EQ(Bytes("sub/a.txt.Ab3xYz"), "elsewhere");
}

// Two threads saving one file again and again: the cleaning of one never
// takes the other's temporary while it is written, so every save succeeds.
TEST_F(TextFileTest, ConcurrentSavesOfOneFileKeepTheirTemporaries) {
    const UnicodeString name(Path("c.txt"));
    // The texts differ in letter and in length, so a file mixed from both savers equals neither.
    const std::string texts[2] = {std::string(20000, 'a'), std::string(30000, 'b')};
    std::atomic<int> failures{0};
    // Exceptions are counted here because one that leaves a thread's function ends the program.
    // The counter is atomic since both threads may raise it.
    auto saver = [&](int t) {
        for (int i = 0; i < 50; ++i) {
            try {
                SaveTextFile(name, UnicodeString(texts[t]), TextEncoding::Ansi, false);
            } catch (const Exception&) {
                ++failures;
            }
        }
    };
    std::thread a(saver, 0);
    std::thread b(saver, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    const std::string last = Bytes("c.txt");
    // Which thread saves last is up to the scheduler; the file must be one text in full, 20000 or
    // 30000 bytes.
    EXPECT_TRUE(last == texts[0] || last == texts[1]) << last.size();
    EXPECT_TRUE(TemporariesOf(dir_, "c.txt").empty());
}

// The mode of a new file is 0666 less the umask, as for any file made.
TEST_F(TextFileTest, NewFileTakesTheUmaskAndAReplacedOneKeepsItsMode) {
    // For example 0666 without the bits of 022 is 0644. The last row gives 0400, a file its owner
    // cannot write; the second save still works because replacing a name needs write permission on
    // the directory, not on the file.
    const struct {
        mode_t mask;
        int mode;
    } cases[] = {{0, 0666}, {022, 0644}, {027, 0640}, {077, 0600}, {0277, 0400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // Each round needs a new file, or the save would keep the mode of the round before.
        std::filesystem::remove(Path("u.txt"));
        {
            ScopedUmaskT mask(c.mask);
            SaveTextFile(UnicodeString(Path("u.txt")), "x", TextEncoding::Ansi, false);
            // umask() can only be read by setting it. Passing the expected value returns the
            // current mask and leaves it unchanged.
            EXPECT_EQ(::umask(c.mask), c.mask) << "the umask stays";
        }
        EXPECT_EQ(FileModeBits(Path("u.txt")), c.mode);
        // Saved again under another umask: the mode stays.
        ScopedUmaskT other(0);
        // A new file would get 0666 under this mask, so in the rows with another mode the result
        // shows that the old mode was carried over.
        SaveTextFile(UnicodeString(Path("u.txt")), "y", TextEncoding::Ansi, false);
        EXPECT_EQ(FileModeBits(Path("u.txt")), c.mode);
        EXPECT_EQ(Bytes("u.txt"), "y");
    }
}
