/*
 * Runs the folder chooser without a window: a test queues an answer in the shared DialogService,
 * calls SelectDirectory_HVK and checks the return code, the directory and, in places, the recorded
 * question. Answers must be queued before the call. A result of 0 means the directory was written,
 * -105 that it kept its old value.
 */
#include "Dirchooser.h"

#include "Dialogs.h"
#include "Dirhelper.h"
#include "SysUtils.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class FolderChooser : public ::testing::Test {
protected:
    void SetUp() override {
        DialogService().Reset();
        // Collects a line for each dialog that found no queued answer.
        DialogService().OnUnanswered = [this](const UnicodeString& line) {
            unanswered.push_back(line);
        };
    }
    void TearDown() override {
        // The hook captures this fixture, which is destroyed after the test; left in place it
        // would dangle.
        DialogService().OnUnanswered = nullptr;
        DialogService().Reset();
    }
    std::vector<UnicodeString> unanswered;
};

TEST_F(FolderChooser, ChosenFolderIsWrittenAndTheChooserOpensOnTheStart) {
    auto owner = std::make_unique<TForm>(nullptr);
    DialogService().PushFolder("/data/meas");
    UnicodeString dir = "unchanged";
    EXPECT_EQ(SelectDirectory_HVK(owner.get(), "/data/start", dir, true, "Verzeichnis wählen"), 0);
    EXPECT_EQ(dir, UnicodeString("/data/meas"));
    // Must be an ASSERT, because the next line indexes the first question.
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    const TDialogQuestion& q = DialogService().Asked()[0];
    EXPECT_EQ(q.Kind, UnicodeString("FolderBrowser"));
    EXPECT_EQ(q.Caption, UnicodeString("Verzeichnis wählen"));
    EXPECT_EQ(q.Initial, UnicodeString("/data/start"));
    EXPECT_TRUE(unanswered.empty());
}

TEST_F(FolderChooser, CancelKeepsTheDirectory) {
    DialogService().PushCancel();
    UnicodeString dir = "/kept";
    EXPECT_EQ(SelectDirectory_HVK(nullptr, "/data/start", dir, false, ""), -105);
    EXPECT_EQ(dir, UnicodeString("/kept"));
}

TEST_F(FolderChooser, UnansweredTakesTheStartFolderOrCancels) {
    UnicodeString dir = "/kept";
    EXPECT_EQ(SelectDirectory_HVK(nullptr, "/data/start", dir, false, "Wahl"), 0);
    EXPECT_EQ(dir, UnicodeString("/data/start"));
    // Without a start folder the default button is cancel.
    EXPECT_EQ(SelectDirectory_HVK(nullptr, "", dir, false, "Wahl"), -105);
    // Still the value from the first call, so the cancel wrote nothing.
    EXPECT_EQ(dir, UnicodeString("/data/start"));
    EXPECT_EQ(unanswered.size(), 2u);
}

TEST_F(FolderChooser, AChoiceWithoutAPathCountsAsCancel) {
    DialogService().PushFolder("");
    UnicodeString dir = "/kept";
    EXPECT_EQ(SelectDirectory_HVK(nullptr, "", dir, true, "Wahl"), -105);
    EXPECT_EQ(dir, UnicodeString("/kept"));
}

// The callback uses the start folder remembered from the latest SelectDirectory_HVK call, even a
// cancelled one, so that call has to come first.
TEST_F(FolderChooser, CallbackSelectsTheLastStartFolderOnInitialisationOnly) {
    DialogService().PushCancel();
    UnicodeString dir;
    SelectDirectory_HVK(nullptr, "/last/start", dir, false, "");
    UnicodeString selection = "before";
    EXPECT_EQ(BrowseCallbackProc(BFFM_INITIALIZED + 1, selection), 0);
    EXPECT_EQ(selection, UnicodeString("before"));
    EXPECT_EQ(BrowseCallbackProc(BFFM_INITIALIZED, selection), 0);
    EXPECT_EQ(selection, UnicodeString("/last/start"));
}

// What a choose-folder button does: the folder of the file-name field, made
// to exist, is where the chooser opens.
TEST_F(FolderChooser, OpensOnTheStartDirectoryOfAFileField) {
    TempDirT temp("dirchooser");
    const UnicodeString file = UnicodeString(temp.path().c_str()) + "/Out/Report.txt";
    UnicodeString start;
    ASSERT_EQ(GetStartDirectory(file, start, true), 0);
    EXPECT_TRUE(DirectoryExists(start));
    UnicodeString dir;
    // Confirms without naming a folder, so the chooser returns its start folder.
    DialogService().PushAnswer(IDOK);
    EXPECT_EQ(SelectDirectory_HVK(nullptr, start, dir, true, ""), 0);
    EXPECT_EQ(dir, start);
}

} // namespace
