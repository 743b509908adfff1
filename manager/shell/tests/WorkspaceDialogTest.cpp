// The open-workspace dialog and its file list frames: the three modes, file
// names and extensions, descriptions, the keys of the name field and the
// failures that keep the dialog open.
#include "WorkspaceFixture.h"

namespace korvel_test {
namespace {

// Gives workspaces and templates a directory each, so that the place where a file turns up shows
// which page of the dialog wrote it.
class WorkspaceDialogTest : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        fs::create_directories(tmp.file("ws"));
        fs::create_directories(tmp.file("tpl"));
    }
    // The templates box is switched off so that the dialog opens on the workspace page; a test
    // that wants the template page switches it on again before opening.
    void StartDialogWindow() {
        StartWithPlugin();
        window->SetWorkspaceDirs(File("ws"), File("tpl"));
        window->CheckBox_Templates->SetChecked(false);
    }
    // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. Callers
    // therefore check the pointer themselves before using it.
    TForm_OpenWorkspace* Open(TButton* button) {
        button->Click();
        EXPECT_NE(window->OpenWorkspaceDialog, nullptr);
        return window->OpenWorkspaceDialog;
    }
    // Save as on the page with the typed name.
    void SaveAs(const std::string& name, bool templatePage = false) {
        TForm_OpenWorkspace* dialog = Open(window->Button_SaveWorkspaceAs);
        ASSERT_NE(dialog, nullptr);
        TFrame_KorvelWorkspace* frame =
            templatePage ? dialog->Frame_Template : dialog->Frame_Workspace;
        // The page is switched as well as the frame, because OK acts on the active page and would
        // otherwise read the name field of the other one.
        dialog->PageControl_FileType->SetActivePage(templatePage ? dialog->TabSheet_Template
                                                                 : dialog->TabSheet_Workspace);
        frame->VrStrEdit_FileName->SetText(UnicodeString::FromUtf8(name));
        dialog->Button_OK->Click();
        // Messages are processed before returning, so callers see the dialog and the files after
        // any work the click has posted.
        ProcessMessages();
    }
    std::vector<std::string> Files(const std::string& dir) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(tmp.file(dir)))
            names.push_back(e.path().filename().string());
        // A directory iterator gives its entries in no fixed order; sorting makes the list
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(WorkspaceDialogTest, SaveAsAppendsThePagesExtensionOnlyWhenMissing) {
    StartDialogWindow();
    // The extension is compared without regard to case, so "Pumpe 4.PWS" stays as typed. Another
    // extension counts as part of the name: "Pumpe 5.txt" becomes "Pumpe 5.txt.pws".
    const struct {
        const char* typed;
        bool templatePage;
        const char* dir;
        const char* file;
    } cases[] = {
        {"Pumpe 3", false, "ws", "Pumpe 3.pws"},
        {"Pumpe 4.PWS", false, "ws", "Pumpe 4.PWS"},
        {"Pumpe 5.txt", false, "ws", "Pumpe 5.txt.pws"},
        {"Pumpe 6", true, "tpl", "Pumpe 6.px_wst"},
    };
    for (const auto& c : cases) {
        SaveAs(c.typed, c.templatePage);
        EXPECT_TRUE(fs::exists(tmp.file(std::string(c.dir) + "/" + c.file))) << c.typed;
        EXPECT_EQ(Utf8(window->CurrentWorkspace()), c.file);
        EXPECT_EQ(window->OpenWorkspaceDialog, nullptr) << c.typed;
        // The main window is disabled while the dialog is open, so it must be usable again after
        // each save.
        EXPECT_TRUE(window->Enabled());
    }
    // The template page writes a template.
    EXPECT_NE(Read("tpl/Pumpe 6.px_wst").find("[UsedChannels]"), std::string::npos);
    EXPECT_EQ(Read("ws/Pumpe 3.pws").find("[UsedChannels]"), std::string::npos);
}

TEST_F(WorkspaceDialogTest, SaveAsStartsFromTheCurrentWorkspaceAndItsDescription) {
    StartDialogWindow();
    tmp.write("ws/a.pws",
              "[General]\r\nMajorVersion=1\r\n\r\n[Description]\r\nLineCount=1\r\nL0=erste\r\n");
    tmp.write("ws/b.pws", "[General]\r\nMajorVersion=1\r\n\r\n[Description]\r\nLineCount=2\r\nL0="
                          "Halle\r\nL1=Pumpe\r\n");
    // The second file by name is loaded, so the "b.pws" expected in the name field can only come
    // from the current workspace and not from the first list entry.
    ASSERT_EQ(window->LoadWorkspace(File("ws/b.pws")), 0);

    TForm_OpenWorkspace* dialog = Open(window->Button_SaveWorkspaceAs);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(window->Enabled());
    TFrame_KorvelWorkspace* frame = dialog->Frame_Workspace;
    EXPECT_EQ(Utf8(frame->VrStrEdit_FileName->Text()), "b.pws");
    EXPECT_EQ(Utf8(frame->Memo_NewDescription->Text()), "Halle\r\nPumpe");
    EXPECT_TRUE(frame->BitBtn_Apply->Visible());
    EXPECT_EQ(frame->HelpContexts[frame->VrStrEdit_FileName], 1958);
    // Apply adds to the text already in the memo and does not replace it: two lines become four.
    frame->BitBtn_Apply->Click();
    EXPECT_EQ(frame->Memo_NewDescription->Lines.Count(), 4);
    // Replaces all four lines, so the saved file must hold exactly one.
    frame->Memo_NewDescription->SetText("Neu");
    frame->VrStrEdit_FileName->SetText("c");
    dialog->Button_OK->Click();
    ProcessMessages();
    EXPECT_NE(Read("ws/c.pws").find("[Description]\r\nLineCount=1\r\nL0=Neu\r\n"),
              std::string::npos);

    // Open mode shows the first file's description, read-only, no name.
    dialog = Open(window->Button_OpenWorkspace);
    ASSERT_NE(dialog, nullptr);
    frame = dialog->Frame_Workspace;
    EXPECT_FALSE(frame->VrStrEdit_FileName->Visible());
    // By now a, b and c exist. The text belongs to a.pws, the first in the list, not to the
    // workspace saved last.
    EXPECT_EQ(Utf8(frame->Memo_FileDescription->Text()), "erste");
    EXPECT_EQ(dialog->HelpContexts[dialog], 1889);
    // A count beyond the stored lines is damage (2147483647 looped for ever).
    tmp.write("ws/a.pws",
              "[General]\r\nMajorVersion=1\r\n\r\n[Description]\r\nLineCount=3\r\nL0=erste\r\n");
    // The file was changed behind the open dialog, so it has to be read again. Three lines are
    // announced and one is stored, and the description is then dropped as a whole instead of
    // showing the one line.
    frame->ShowDescription();
    EXPECT_EQ(Utf8(frame->Memo_FileDescription->Text()), "Keine Beschreibung vorhanden.");
    dialog->Button_Esc->Click();
    ProcessMessages();
    EXPECT_EQ(window->OpenWorkspaceDialog, nullptr);
}

TEST_F(WorkspaceDialogTest, ANameThatCannotBeCreatedOrAnUnwantedOverwriteKeepsTheDialogOpen) {
    StartDialogWindow();
    tmp.write("ws/da.pws", "[General]\r\nMajorVersion=1\r\nMarker=1\r\n");
    // An empty name, a colon and a directory that does not exist. Each must give an error and
    // leave the same dialog open; Esc then closes it so that the next round starts with a new one.
    for (const char* name : {"", "a:b", "sub/x"}) {
        TForm_OpenWorkspace* dialog = Open(window->Button_SaveWorkspaceAs);
        ASSERT_NE(dialog, nullptr);
        dialog->Frame_Workspace->VrStrEdit_FileName->SetText(name);
        dialog->Button_OK->Click();
        ProcessMessages();
        EXPECT_EQ(window->OpenWorkspaceDialog, dialog) << name;
        EXPECT_TRUE(dialog->Visible()) << name;
        // Must be fatal, since back() on an empty list is undefined.
        ASSERT_FALSE(DialogService().Asked().empty());
        EXPECT_EQ(Utf8(DialogService().Asked().back().Caption), "Fehler");
        dialog->Button_Esc->Click();
        ProcessMessages();
    }
    // The failed attempts may not leave anything behind, not even an empty file.
    EXPECT_EQ(Files("ws"), std::vector<std::string>{"da.pws"});

    // An existing file is overwritten only after a Yes.
    TForm_OpenWorkspace* dialog = Open(window->Button_SaveWorkspaceAs);
    ASSERT_NE(dialog, nullptr);
    dialog->Frame_Workspace->VrStrEdit_FileName->SetText("da");
    // The answer is queued before the click because the question is asked while the click is
    // handled. Marker is a key that saving does not write, so its presence shows whether the old
    // file is still there.
    DialogService().PushAnswer(IDNO);
    dialog->Button_OK->Click();
    EXPECT_NE(Read("ws/da.pws").find("Marker"), std::string::npos);
    EXPECT_EQ(window->OpenWorkspaceDialog, dialog);
    DialogService().PushAnswer(IDYES);
    dialog->Button_OK->Click();
    ProcessMessages();
    EXPECT_EQ(Read("ws/da.pws").find("Marker"), std::string::npos);
    EXPECT_EQ(window->OpenWorkspaceDialog, nullptr);
}

TEST_F(WorkspaceDialogTest, EnterSavesAndRemovesOnlyALineBreakItPutIn) {
    StartDialogWindow();
    // The field puts a line break in at the caret on Enter, except while
    // read-only: then nothing may be taken out.
    const struct {
        const char* text;
        int caret;
        bool readOnly;
        const char* file;
    } cases[] = {{"eins", 4, false, "eins.pws"},
                 {"zwei", 2, false, "zwei.pws"},
                 {"drei", 4, true, "drei.pws"}};
    for (const auto& c : cases) {
        TForm_OpenWorkspace* dialog = Open(window->Button_SaveWorkspaceAs);
        ASSERT_NE(dialog, nullptr);
        VrStrEdit* edit = dialog->Frame_Workspace->VrStrEdit_FileName;
        edit->SetText(c.text);
        edit->ReadOnly = c.readOnly;
        // Set after the text, so that the caret position refers to the new text when Enter
        // arrives.
        edit->SetSelStart(c.caret);
        edit->UserKey(13);
        ProcessMessages();
        EXPECT_TRUE(fs::exists(tmp.file(std::string("ws/") + c.file))) << c.file;
        EXPECT_EQ(window->OpenWorkspaceDialog, nullptr);
    }
    TForm_OpenWorkspace* dialog = Open(window->Button_SaveWorkspaceAs);
    ASSERT_NE(dialog, nullptr);
    dialog->Frame_Workspace->VrStrEdit_FileName->SetText("vier");
    // 27 is Esc: the dialog closes and the typed name is not used.
    dialog->Frame_Workspace->VrStrEdit_FileName->UserKey(27);
    ProcessMessages();
    EXPECT_EQ(window->OpenWorkspaceDialog, nullptr);
    EXPECT_FALSE(fs::exists(tmp.file("ws/vier.pws")));
}

TEST_F(WorkspaceDialogTest, FailedTemplateLoadShowsTheCourseAndStaysOpen) {
    StartDialogWindow();
    tmp.write(
        "tpl/k6.px_wst",
        "[General]\r\nMajorVersion=1\r\n\r\n[UsedChannels]\r\nCh_0=K6-0-In24-0\r\nCount=1\r\n");
    // This file has no [General] section, which is enough for the workspace loader to report it as
    // unreadable.
    tmp.write("ws/broken.pws", "[Instrument 1]\r\nIDNr=450\r\n");
    window->CheckBox_Templates->SetChecked(true);
    TForm_OpenWorkspace* dialog = Open(window->Button_OpenWorkspace);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->PageControl_FileType->ActivePage(), dialog->TabSheet_Template);
    dialog->Button_OK->Click();
    ProcessMessages();
    // The same object must still be there, not a new dialog opened in its place.
    EXPECT_EQ(window->OpenWorkspaceDialog, dialog);
    EXPECT_TRUE(dialog->Visible());
    ASSERT_EQ(DialogService().Asked().size(), 1u);
    // The text is the loader's message list, one message per line, so the user sees at which step
    // the template failed.
    EXPECT_EQ(Utf8(DialogService().Asked()[0].Text),
              "Das Laden der Vorlage schlug fehl.\nDer Verlauf war wie folgt:\n\n"
              "Erforderliche Messkanäle: 1\nZu wenig Messkanäle vorhanden.\n");

    // A workspace that cannot be read brings the dialog back after the
    // loader said so.
    dialog->PageControl_FileType->SetActivePage(dialog->TabSheet_Workspace);
    dialog->Button_OK->Click();
    ProcessMessages();
    EXPECT_EQ(window->OpenWorkspaceDialog, dialog);
    // Nothing resets the list in between, so the new message is the second entry.
    ASSERT_EQ(DialogService().Asked().size(), 2u);
    EXPECT_EQ(DialogService().Asked()[1].Caption, "Info");
    EXPECT_NE(Utf8(DialogService().Asked()[1].Text).find("konnte nicht gelesen werden"),
              std::string::npos);
    dialog->Button_Esc->Click();
    ProcessMessages();
}

TEST_F(WorkspaceDialogTest, DoubleClickOpensOnlyInOpenMode) {
    StartDialogWindow();
    tmp.write("ws/a.pws", "[General]\r\nMajorVersion=1\r\nUpdateSpeed=0\r\n");
    TForm_OpenWorkspace* dialog = Open(window->Button_DeleteWorkspace);
    ASSERT_NE(dialog, nullptr);
    // In delete mode a double click must not act as OK, or it would remove a file by accident. The
    // file is therefore checked before OK is clicked.
    dialog->Frame_Workspace->FileListBox->DblClick();
    ProcessMessages();
    EXPECT_EQ(window->OpenWorkspaceDialog, dialog);
    EXPECT_TRUE(fs::exists(tmp.file("ws/a.pws")));
    dialog->Button_OK->Click(); // delete mode: OK deletes
    ProcessMessages();
    EXPECT_FALSE(fs::exists(tmp.file("ws/a.pws")));

    tmp.write("ws/b.pws", "[General]\r\nMajorVersion=1\r\nUpdateSpeed=0\r\n");
    dialog = Open(window->Button_OpenWorkspace);
    ASSERT_NE(dialog, nullptr);
    // In open mode the double click does what OK does. The stored UpdateSpeed=0 reaching the track
    // bar shows that the file was loaded and not merely selected.
    dialog->Frame_Workspace->FileListBox->DblClick();
    ProcessMessages();
    EXPECT_EQ(window->OpenWorkspaceDialog, nullptr);
    EXPECT_EQ(Utf8(window->CurrentWorkspace()), "b.pws");
    EXPECT_EQ(window->TrackBar_ActSpeed->Position(), 0);
}

TEST_F(WorkspaceDialogTest, DeletingTheCurrentWorkspaceKeepsItsDescription) {
    StartDialogWindow();
    tmp.write("ws/cur.pws",
              "[General]\r\nMajorVersion=1\r\n\r\n[Description]\r\nLineCount=1\r\nL0=Halle\r\n");
    ASSERT_EQ(window->LoadWorkspace(File("ws/cur.pws")), 0);
    TForm_OpenWorkspace* dialog = Open(window->Button_DeleteWorkspace);
    ASSERT_NE(dialog, nullptr);
    // OK deletes whatever the list has selected, so the test stops here if that is not the current
    // workspace.
    ASSERT_EQ(Utf8(dialog->Frame_Workspace->FileListBox->FileName()), tmp.file("ws/cur.pws"));
    dialog->Button_OK->Click();
    ProcessMessages();
    EXPECT_FALSE(fs::exists(tmp.file("ws/cur.pws")));
    // With its file gone, the open workspace goes on under the standard name in the same directory
    // and takes the description along.
    EXPECT_NE(Read("ws/Standard Arbeitsplatz.pws").find("LineCount=1\r\nL0=Halle\r\n"),
              std::string::npos);
}

TEST_F(WorkspaceDialogTest, AnotherDirectoryKeepsTheTypedNameAndIsRemembered) {
    StartDialogWindow();
    fs::create_directories(tmp.file("other"));
    TForm_OpenWorkspace* dialog = Open(window->Button_SaveWorkspaceAs);
    ASSERT_NE(dialog, nullptr);
    // An unknown mode is refused with -100 and leaves the open dialog as it was; the rest of the
    // test goes on using it.
    EXPECT_EQ(dialog->ShowForMode(3, false), -100);
    TFrame_KorvelWorkspace* frame = dialog->Frame_Workspace;
    frame->VrStrEdit_FileName->SetText("behalten");
    // Queued before the click, which asks for the folder straight away.
    DialogService().PushFolder(File("other"));
    frame->Button_OpenDir->Click();
    EXPECT_EQ(Utf8(frame->VrStrEdit_FileName->Text()), "behalten");
    EXPECT_EQ(Utf8(frame->Label_Dir->Caption()), tmp.file("other"));
    dialog->Button_OK->Click();
    ProcessMessages();
    EXPECT_TRUE(fs::exists(tmp.file("other/behalten.pws")));
    UnicodeString workspaceDir, templateDir;
    window->GetWorkspaceDirs(workspaceDir, templateDir);
    // Only the directory of the page that was used changes; the template directory keeps its
    // value.
    EXPECT_EQ(Utf8(workspaceDir), tmp.file("other"));
    EXPECT_EQ(Utf8(templateDir), tmp.file("tpl"));
}

TEST_F(WorkspaceDialogTest, AFailedSaveAfterTheCloseQuestionDoesNotClose) {
    StartDialogWindow();
    window->CheckBox_OfferSaving->SetChecked(true);
    auto inputs = AddDevice("a", 1234);
    ASSERT_NE(CreateOn(inputs[0]), nullptr);
    // Starts with a value other than caNone, so the caNone checked below can only have been set by
    // FormClose.
    TCloseAction action = caHide;
    // Yes leads to the save dialog, as this workspace has no file name yet. The close is put off
    // until the save has succeeded.
    DialogService().PushAnswer(IDYES);
    window->FormClose(window, action);
    EXPECT_EQ(action, caNone);
    TForm_OpenWorkspace* dialog = window->OpenWorkspaceDialog;
    ASSERT_NE(dialog, nullptr);
    // The bar is not allowed in a Windows file name, so the save fails and the dialog stays. Esc
    // then gives up the save, and with it the pending close.
    dialog->Frame_Workspace->VrStrEdit_FileName->SetText("a|b");
    dialog->Button_OK->Click();
    EXPECT_EQ(window->OpenWorkspaceDialog, dialog);
    dialog->Button_Esc->Click();
    ProcessMessages();
    // The window is still there and asks again on the next close.
    EXPECT_FALSE(window->SaveAnswered());
    EXPECT_EQ(window->OpenWorkspaceDialog, nullptr);
}

} // namespace
} // namespace korvel_test
