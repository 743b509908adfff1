// The timeline's workspace section read from outside text: which file a full
// name opens, and what a read restores when no recording could be opened.
#include "TimelineRig.h"

#include "Dialogs.h"
#include "IniFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using timelinetest::TimelineRigT;

class TimelineWorkspaceTest : public TimelineRigT {
protected:
    // An in-memory workspace holding the text (its file never exists).
    std::unique_ptr<TMemIniFile> Store(const std::string& text) const {
        auto store = std::make_unique<TMemIniFile>(dir.ufile("never/written.pws"));
        TStringList lines;
        lines.SetText(UnicodeString::FromUtf8(text));
        store->SetStrings(&lines);
        return store;
    }
    std::string Saved(const std::string& workspace) {
        auto store = Store("");
        window->SaveWorkspace(store.get(), dir.ufile(workspace));
        TStringList lines;
        store->GetStrings(&lines);
        return lines.Text().ToUtf8();
    }
    std::string OpenedName() {
        if (!window->IsRecordingOpen())
            return std::string();
        return window->GetStreamer()->GetCurrentFile()->GetName().ToUtf8();
    }
};

struct FullNameCaseT {
    const char* fullName;
    // Below the rig's folder; empty: nothing opens.
    const char* opens;
};

TEST_F(TimelineWorkspaceTest, AFullNameThatIsNotRootedIsTakenBelowTheWorkspaceFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("ws"));
    fs::create_directories(dir.file("cwd"));
    SmallRecording("ws/rec");
    // The same names in the current directory, which the section never names.
    SmallRecording("cwd/rec");
    fs::create_directories(dir.file("cwd/C:"));
    fs::copy_file(dir.file("cwd/rec-0.hvk"), dir.file("cwd/C:/rec-0.hvk"));
    ScopedCurrentDirT cwd(dir.file("cwd"));

    const FullNameCaseT cases[] = {
        {"rec-0.hvk", "ws/rec-0.hvk"},
        {"./sub/../rec-0.hvk", "ws/rec-0.hvk"},
        // ".." never climbs above the workspace's folder.
        {"../../rec-0.hvk", "ws/rec-0.hvk"},
        // A drive name is no file of this system.
        {"C:\\rec-0.hvk", ""},
        {"C:/rec-0.hvk", ""},
    };
    for (const FullNameCaseT& c : cases) {
        SCOPED_TRACE(c.fullName);
        window->CloseRecording();
        DialogService().Reset();
        DialogService().PushCancel();
        auto store = Store(std::string("[Replay]\nDataFileName=") + c.fullName + "\n");
        window->LoadWorkspace(store.get(), dir.ufile("ws/replay.pws"));
        EXPECT_EQ(OpenedName(), *c.opens ? dir.file(c.opens) : std::string());
    }

    // Without any name nothing is tried (not even the workspace's folder).
    window->CloseRecording();
    auto empty = Store("[Replay]\nDataFileName=\nDataFileRelative=\n");
    window->LoadWorkspace(empty.get(), dir.ufile("ws/replay.pws"));
    EXPECT_EQ(window->GetStreamer(), nullptr);
}

struct NulNameCaseT {
    std::string section;
    // A relative name was given, so the dialog is asked for the file.
    bool dialog;
};

TEST_F(TimelineWorkspaceTest, ANameHoldingANulOpensNoFile) {
    SmallRecording("rec");
    const std::string nul(1, '\0');
    // Each would open "rec-0.hvk" if the name were cut at the NUL.
    const NulNameCaseT cases[] = {
        {"DataFileName=" + dir.file("rec-0.hvk") + nul + ".old\n", false},
        {"DataFileName=rec-0.hvk" + nul + "x\n", false},
        {"DataFileRelative=rec-0.hvk" + nul + "x\n", true},
        {"DataFileRelative=sub/../rec-0.hvk" + nul + "x\n", true},
        {"DataFileName=gone.hvk\nDataFileRelative=rec-0.hvk" + nul + "x\n", true},
    };
    for (const NulNameCaseT& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.section));
        window->CloseRecording();
        DialogService().Reset();
        DialogService().PushCancel();
        auto store = Store("[Replay]\n" + c.section + "ReplayPosition=0.001\n");
        window->LoadWorkspace(store.get(), dir.ufile("replay.pws"));
        EXPECT_EQ(OpenedName(), std::string());
        EXPECT_EQ(DialogService().PendingAnswers(), c.dialog ? 0 : 1);
    }
}

TEST_F(TimelineWorkspaceTest, AFileFromTheDialogThatCannotBeReadRestoresNothing) {
    ASSERT_FALSE(window->IsWallClockAxis());
    // The box that names the lost recording, then the file chosen.
    DialogService().PushAnswer(IDOK);
    DialogService().PushFile(dir.ufile("gone.hvk"));
    auto store = Store("[Replay]\nDataFileRelative=lost.hvk\nReplayPosition=0.25\nWallClock=1\n");
    window->LoadWorkspace(store.get(), dir.ufile("replay.pws"));
    EXPECT_EQ(DialogService().PendingAnswers(), 0);
    ASSERT_EQ(DialogService().Asked().size(), 2u);
    EXPECT_NE(DialogService().Asked()[0].Text.ToUtf8().find("\nDie Datei \"" +
                                                            dir.file("lost.hvk") +
                                                            "\" kann nicht erfolgreich gelesen "
                                                            "werden: Datei nicht gefunden.\n"),
              std::string::npos)
        << DialogService().Asked()[0].Text.ToUtf8();
    EXPECT_FALSE(window->IsRecordingOpen());
    EXPECT_FALSE(window->IsWallClockAxis());
    EXPECT_EQ(Message(), "Die Datei \"" + dir.file("gone.hvk") +
                             "\" kann nicht erfolgreich gelesen werden: Datei nicht gefunden.");

    // What it writes then reads back to the same.
    const std::string saved = Saved("replay.pws");
    window->CloseRecording();
    DialogService().Reset();
    auto again = Store(saved);
    window->LoadWorkspace(again.get(), dir.ufile("replay.pws"));
    EXPECT_EQ(Saved("replay.pws"), saved);
    EXPECT_TRUE(DialogService().Asked().empty());
}

} // namespace
