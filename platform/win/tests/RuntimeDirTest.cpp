// The user's run-time folder is one that nobody else can own.
#include "CopyData.h"
#include "RuntimeDir.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Mode bits of a folder, 0 when missing.
unsigned ModeOf(const std::string& dir) {
    struct stat st {};
    // lstat reports a symbolic link itself and not its target. The mask keeps the sticky and
    // set-id bits too, so a folder made with 01777 reads back in full.
    return lstat(dir.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The umask trims the mode create_directory gives, so chmod sets the exact bits afterwards. With a
// umask of 022, a mode of 0777 would otherwise end up as 0755. An existing folder is kept and just
// gets the new mode.
void MakeDir(const std::string& dir, unsigned mode) {
    fs::create_directory(dir);
    chmod(dir.c_str(), mode);
}

// Folders a user must not take: the ways another user could have made it.
struct ForeignCase {
    const char* what;
    // Creates the entry at dir. The temporary folder is passed as well for cases that need a
    // second entry beside it, as the link case does.
    std::function<void(const std::string& dir, const TempDirT& tmp)> make;
    const char* reason;
};

// The entries differ in what is wrong with them, so the expected reason points at one check. They
// serve both for the runtime directory and for the folder below the home directory.
std::vector<ForeignCase> ForeignCases() {
    return {
        {"open to everyone", [](const std::string& d, const TempDirT&) { MakeDir(d, 01777); },
         "others have access"},
        {"open to the group", [](const std::string& d, const TempDirT&) { MakeDir(d, 0750); },
         "others have access"},
        {"owned by another user",
         [](const std::string& d, const TempDirT&) {
             // The mode is private, so the owner is the one thing wrong here.
             MakeDir(d, 0700);
             // A group of -1 leaves the group unchanged. Giving a folder to another user needs
             // root rights or the matching capability; without them this assertion fails.
             ASSERT_EQ(chown(d.c_str(), getuid() + 4711, static_cast<gid_t>(-1)), 0);
         },
         "belongs to user"},
        {"a link to a private folder",
         [](const std::string& d, const TempDirT& tmp) {
             // The target is private and our own, so the refusal can come from nothing but the
             // link.
             MakeDir(tmp.file("elsewhere"), 0700);
             fs::create_directory_symlink(tmp.file("elsewhere"), d);
         },
         "symbolic link"},
        {"a plain file", [](const std::string& d, const TempDirT&) { std::ofstream(d) << "x"; },
         "not a directory"},
    };
}

TEST(RuntimeDir, ThePrivateRuntimeDirectoryIsUsedAsItIs) {
    TempDirT tmp("pxrun");
    MakeDir(tmp.file("run"), 0700);
    // A usable home is present, so a wrong turn to the fallback would succeed and show up in the
    // check for .px-runtime below.
    MakeDir(tmp.file("home"), 0755);
    ScopedEnvT runtime("XDG_RUNTIME_DIR", tmp.file("run").c_str());
    ScopedEnvT home("HOME", tmp.file("home").c_str());
    std::string refusal;
    EXPECT_EQ(UserRuntimeDirectory(&refusal), tmp.file("run"));
    EXPECT_EQ(refusal, "");
    EXPECT_FALSE(fs::exists(tmp.file("home/.px-runtime")));
    EXPECT_EQ(CopyDataDirectory(), tmp.file("run/px-copydata"));
    // Nothing in this test makes the subfolder, and ModeOf gives 0 for a missing one, so 0700
    // shows that it was made and made private.
    EXPECT_EQ(ModeOf(tmp.file("run/px-copydata")), 0700u);
}

TEST(RuntimeDir, WithoutARuntimeDirectoryAPrivateFolderBelowHomeIsMade) {
    TempDirT tmp("pxrun");
    // The home directory itself may be readable by others; privacy is demanded of the folder below
    // it.
    MakeDir(tmp.file("home"), 0755);
    ScopedEnvT runtime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnvT home("HOME", tmp.file("home").c_str());
    std::string refusal;
    EXPECT_EQ(UserRuntimeDirectory(&refusal), tmp.file("home/.px-runtime"));
    // Having no runtime directory is an ordinary case and not a refusal, so no reason is reported.
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(ModeOf(tmp.file("home/.px-runtime")), 0700u);
    // The remote-control sockets live below it.
    EXPECT_EQ(CopyDataDirectory(), tmp.file("home/.px-runtime/px-copydata"));
    EXPECT_EQ(ModeOf(tmp.file("home/.px-runtime/px-copydata")), 0700u);
}

TEST(RuntimeDir, ARuntimeDirectoryThatIsNotOursIsRefusedForTheOneBelowHome) {
    for (const ForeignCase& c : ForeignCases()) {
        SCOPED_TRACE(c.what);
        TempDirT tmp("pxrun");
        MakeDir(tmp.file("home"), 0755);
        c.make(tmp.file("run"), tmp);
        ScopedEnvT runtime("XDG_RUNTIME_DIR", tmp.file("run").c_str());
        ScopedEnvT home("HOME", tmp.file("home").c_str());
        std::string refusal;
        EXPECT_EQ(UserRuntimeDirectory(&refusal), tmp.file("home/.px-runtime"));
        // The refusal has to name the rejected folder as well as the cause, although a usable
        // directory was returned.
        EXPECT_NE(refusal.find(tmp.file("run")), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
        // Nothing was made in it.
        EXPECT_FALSE(fs::exists(tmp.file("run/px-copydata")));
        EXPECT_EQ(CopyDataDirectory(), tmp.file("home/.px-runtime/px-copydata"));
    }
    // A runtime directory that does not exist is not made either.
    TempDirT tmp("pxrun");
    MakeDir(tmp.file("home"), 0755);
    ScopedEnvT runtime("XDG_RUNTIME_DIR", tmp.file("gone").c_str());
    ScopedEnvT home("HOME", tmp.file("home").c_str());
    std::string refusal;
    EXPECT_EQ(UserRuntimeDirectory(&refusal), tmp.file("home/.px-runtime"));
    // A missing directory counts as a refusal with its own reason, unlike an unset variable, which
    // leaves the reason empty.
    EXPECT_NE(refusal.find("does not exist"), std::string::npos) << refusal;
    EXPECT_FALSE(fs::exists(tmp.file("gone")));
}

TEST(RuntimeDir, AFolderBelowHomeThatIsNotOursIsNeverUsedNorRepaired) {
    for (const ForeignCase& c : ForeignCases()) {
        SCOPED_TRACE(c.what);
        TempDirT tmp("pxrun");
        MakeDir(tmp.file("home"), 0755);
        c.make(tmp.file("home/.px-runtime"), tmp);
        // Taken before the first call and compared after it, so a chmod meant to repair the folder
        // would be noticed. For the link case this is the mode of the link itself.
        const unsigned before = ModeOf(tmp.file("home/.px-runtime"));
        ScopedEnvT runtime("XDG_RUNTIME_DIR", nullptr);
        ScopedEnvT home("HOME", tmp.file("home").c_str());
        std::string refusal;
        // There is no further place to fall back to, so the path is empty and the caller must do
        // without a directory.
        EXPECT_EQ(UserRuntimeDirectory(&refusal), "");
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
        EXPECT_EQ(ModeOf(tmp.file("home/.px-runtime")), before);
        // Remote control is off, with the same reason on standard error.
        EXPECT_EQ(CopyDataDirectory(), "");
        // A live window is used so that the 0 from publishing comes from the missing directory and
        // not from a bad handle.
        const HWND window = AllocateHWnd([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        EXPECT_EQ(PublishCopyDataWindow(window), 0u);
        DeallocateHWnd(window);
        // Matters for the link case: nothing may have been written through the link into its
        // target.
        EXPECT_FALSE(fs::exists(tmp.file("elsewhere/px-copydata")));
    }
}

TEST(RuntimeDir, APrivateFolderIsCheckedForItsOwnSubfolderToo) {
    TempDirT tmp("pxrun");
    MakeDir(tmp.file("run"), 0700);
    // The parent is private and passes, so the open subfolder alone causes the refusal. Its mode
    // is reported in octal.
    MakeDir(tmp.file("run/px-copydata"), 0777);
    chmod(tmp.file("run/px-copydata").c_str(), 0777);
    ScopedEnvT runtime("XDG_RUNTIME_DIR", tmp.file("run").c_str());
    std::string refusal;
    EXPECT_EQ(UserRuntimeSubdirectory("px-copydata", &refusal), "");
    EXPECT_NE(refusal.find("others have access (mode 0777)"), std::string::npos) << refusal;
}

} // namespace
