/*
 * Checks what message boxes, choosers and modal forms return when no person is there to answer. A
 * test pushes answers into DialogService() first, and each question takes the front one if it
 * fits. A question without a fitting answer falls back to a default and is recorded in the
 * fixture's unanswered list, while Asked() keeps the answered ones too. The tests compare exact
 * counts and positions, so they rely on the queue and both lists being empty at the start.
 */
#include "UiCoreTestSupport.h"

#include "Graphics.h"

#include <fstream>

namespace {

using DialogsTest = UiCoreTest;

TEST_F(DialogsTest, UnansweredMessageBoxTakesTheDefaultButtonAndIsLogged) {
    // The default is the button the MB_DEFBUTTON flag points at, counted in the order of the set:
    // the second of Yes and No is No. Without a flag it is the first.
    struct Case {
        UINT type;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY}, // no third button: the first
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {0xF, IDOK}, // unknown button set
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBox(0, "Text", "Titel", c.type), c.expected) << c.type;
    ASSERT_EQ(unanswered.size(), std::size(cases));
    // The number after the arrow is the returned result, here IDOK, which is 1.
    EXPECT_EQ(unanswered[0], "Unanswered MessageBox \"Titel\": Text -> 1");
    EXPECT_EQ(DialogService().Asked().size(), std::size(cases));
}

TEST_F(DialogsTest, WithAScreenFolderUnansweredQuestionsGoToStandardErrorAndToPictures) {
    // The test only names this folder and does not create it; the first picture has to bring it
    // into being.
    const std::filesystem::path screens = TempDir() / "screens";
    const std::string folder = screens.string();
    // The environment belongs to the whole process, so the variable is removed again below, before
    // the quiet case at the end and before other tests run.
    setenv("PX_SCREEN_DIR", folder.c_str(), 1);
    TForm form(nullptr);
    form.SetCaption("Kanal einstellen");
    form.SetBounds(0, 0, 200, 120);

    testing::internal::CaptureStderr();
    // Used up by the first box, which therefore leaves neither a line nor a picture. Numbering
    // starts at 001 with the second box.
    DialogService().PushAnswer(IDYES);
    EXPECT_EQ(MessageBox(0, "Beantwortet?", "Frage", MB_YESNO), IDYES);
    // Carriage return and line feed each become a blank in the log, hence the two blanks expected
    // below, and the entry stays on one line.
    EXPECT_EQ(MessageBox(0, "Datei fehlt.\r\nZweite Zeile", "Fehler", MB_OKCANCEL), IDOK);
    EXPECT_EQ(MessageDlg("Speichern?", mtConfirmation, mbYesNoCancel, 0), mrYes);
    EXPECT_EQ(form.ShowModal(), mrCancel);
    const std::string err = testing::internal::GetCapturedStderr();
    unsetenv("PX_SCREEN_DIR");

    // One line each, the answered one not at all.
    EXPECT_EQ(err, "Unanswered MessageBox \"Fehler\": Datei fehlt.  Zweite Zeile -> 1\n"
                   "Unanswered MessageDlg \"Confirm\": Speichern? -> 6\n"
                   "Unanswered ShowModal \"Kanal einstellen\" -> 2\n");
    EXPECT_EQ(unanswered.size(), 3u);
    // A running number of three digits, then the caption with its blank turned into an underscore.
    const char* const files[] = {"Dialog_001_Fehler.png", "Dialog_002_Confirm.png",
                                 "Dialog_003_Kanal_einstellen.png"};
    std::size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(screens)) {
        static_cast<void>(entry);
        ++pictures;
    }
    // Counting the folder's entries shows that nothing was drawn beyond the three files checked by
    // name below.
    EXPECT_EQ(pictures, std::size(files));
    for (const char* name : files) {
        SCOPED_TRACE(name);
        std::ifstream in(screens / name, std::ios::binary);
        // Zeroed first, so that a missing or short file fails the comparison instead of leaving
        // undefined bytes in it.
        char signature[8] = {};
        in.read(signature, sizeof(signature));
        // The length is given because the eight bytes fill the array and leave no room for a
        // terminating zero.
        EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");
    }
    // The modal form is drawn as it is: its own size.
    TBitmap picture;
    ASSERT_TRUE(LoadBitmapFromPng(picture, UnicodeString((screens / files[2]).string().c_str())));
    EXPECT_EQ(picture.Width(), 200);
    EXPECT_EQ(picture.Height(), 120);

    // Without the setting nothing is printed or drawn.
    testing::internal::CaptureStderr();
    MessageBox(0, "Leise", "Still", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The name a fourth picture would have had.
    EXPECT_FALSE(std::filesystem::exists(screens / "Dialog_004_Still.png"));
}

TEST_F(DialogsTest, ScriptedAnswersAreTakenInOrderWhenTheyFit) {
    DialogService().PushAnswer(IDNO);
    DialogService().PushAnswer(IDRETRY);
    DialogService().PushAnswer(IDCANCEL);
    EXPECT_EQ(MessageBox(0, "Speichern?", "", MB_YESNO), IDNO);
    // IDRETRY is not offered: default, logged, and the answer stays queued.
    EXPECT_EQ(Application->MessageBox("Weiter?", "", MB_OKCANCEL), IDOK);
    EXPECT_EQ(unanswered.size(), 1u);
    // IDRETRY and IDCANCEL are left: an answer that does not fit blocks the queue and is neither
    // dropped nor skipped.
    EXPECT_EQ(DialogService().PendingAnswers(), 2);
    EXPECT_EQ(MessageBox(0, "Nochmal?", "", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(MessageBox(0, "Abbrechen?", "", MB_OKCANCEL), IDCANCEL);
    // Questions are kept in the order asked, whether answered or not, so the third one has index
    // 2.
    EXPECT_EQ(DialogService().Asked()[2].Text, "Nochmal?");
}

TEST_F(DialogsTest, MessageDlgDefaultsAndResults) {
    // With no default named, Yes or OK is taken where offered. Retry goes before Abort even though
    // Abort comes first in the set's name, and an empty set counts as OK alone.
    struct Case {
        TMsgDlgButtons buttons;
        int expected;
    } cases[] = {
        {mbYesNo, mrYes},
        {mbOKCancel, mrOk},
        {TMsgDlgButtons{mbYes, mbCancel, mbYesToAll}, mrYes},
        {mbAbortRetryIgnore, mrRetry},
        {mbAbortIgnore, mrAbort},
        {TMsgDlgButtons{}, mrOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageDlg("Frage", mtConfirmation, c.buttons, 0), c.expected);
    // The last argument names the default and overrides the usual choice of Yes.
    EXPECT_EQ(MessageDlg("Frage", mtWarning, mbYesNo, 0, mbNo), mrNo);
    EXPECT_EQ(DialogService().Asked().back().Caption, "Warning");
    DialogService().PushAnswer(mrYesToAll);
    EXPECT_EQ(MessageDlg("Alle?", mtConfirmation, mbYesAllNoAllCancel, 0), mrYesToAll);
    ShowMessage("Fertig");
    // ShowMessage is recorded like any other question, with OK as its single button.
    EXPECT_EQ(DialogService().Asked().back().Buttons, std::vector<int>{mrOk});
}

// A placed box keeps its corner with the question and answers as the
// centred one does; the centred one has no place.
TEST_F(DialogsTest, APlacedMessageDlgCarriesItsCorner) {
    EXPECT_EQ(MessageDlgPos("Frage", mtConfirmation, mbYesNo, 0, 120, -30), mrYes);
    // Copied, so that the checks below do not depend on the list, which grows with later
    // questions.
    const TDialogQuestion placed = DialogService().Asked().back();
    ASSERT_TRUE(placed.Position.has_value());
    EXPECT_EQ(placed.Position->X, 120);
    // A negative coordinate is kept as given and not moved to 0.
    EXPECT_EQ(placed.Position->Y, -30);
    EXPECT_EQ(placed.Kind, "MessageDlg");
    EXPECT_EQ(placed.Caption, "Confirm");
    EXPECT_EQ(placed.Buttons, (std::vector<int>{mrYes, mrNo}));
    DialogService().PushAnswer(mrNo);
    EXPECT_EQ(MessageDlgPos("Frage", mtConfirmation, mbYesNo, 0, 0, 0), mrNo);
    MessageDlg("Frage", mtConfirmation, mbYesNo, 0);
    EXPECT_FALSE(DialogService().Asked().back().Position.has_value());
}

TEST_F(DialogsTest, FolderChooserOpensOnTheSelectionItsCallbackSets) {
    auto start = [](UnicodeString& selection) { selection = "/data/start"; };
    UnicodeString folder = "unchanged";
    // A scripted cancel counts as an answer, so it does not appear among the unanswered questions
    // counted at the end.
    DialogService().PushCancel();
    EXPECT_FALSE(BrowseForFolder(0, "Ordner", false, start, folder));
    // Cancelling must leave the caller's variable alone, even though the callback had set an
    // opening selection.
    EXPECT_EQ(folder, "unchanged");
    EXPECT_EQ(DialogService().Asked().back().Initial, "/data/start");

    DialogService().PushFolder("/data/chosen");
    EXPECT_TRUE(BrowseForFolder(0, "Ordner", true, start, folder));
    EXPECT_EQ(folder, "/data/chosen");

    // Unanswered: OK on the opening selection; cancel when there is none.
    EXPECT_TRUE(BrowseForFolder(0, "Ordner", true, start, folder));
    EXPECT_EQ(folder, "/data/start");
    EXPECT_FALSE(BrowseForFolder(0, "Ordner", true, nullptr, folder));
    // Just the last two calls: the first two took their answers from the queue.
    EXPECT_EQ(unanswered.size(), 2u);
}

TEST_F(DialogsTest, ColourAndFontDialogsReturnTheScriptedChoice) {
    TComponent owner(nullptr);
    auto* colour = new TColorDialog(&owner);
    colour->Color = clRed;
    // Unlike a message box, this dialog has no default button to fall back on, so it cancels and
    // the colour stays as it was.
    EXPECT_FALSE(colour->Execute()); // unanswered: cancel
    EXPECT_EQ(colour->Color, clRed);
    DialogService().PushColor(clBlue);
    EXPECT_TRUE(colour->Execute());
    EXPECT_EQ(colour->Color, clBlue);

    auto* font = new TFontDialog(&owner);
    TFont chosen;
    chosen.Name = "Arial";
    chosen.Size = 16;
    chosen.Style << fsBold;
    DialogService().PushFont(chosen);
    EXPECT_TRUE(font->Execute());
    // The scripted font replaces the one the dialog held, so the caller reads the choice from the
    // dialog after Execute returns true.
    EXPECT_EQ(font->Font, chosen);
    DialogService().PushCancel();
    EXPECT_FALSE(font->Execute());
}

} // namespace
